// The transceiver plug-in of the assembler: the base of its setting writers, the interface of the transceiver family
// models that they read, and the factory that answers the driver for every transceiver arch group.
#pragma once

#include "comp/h/asmcc_arch_group_export.h"
#include "comp/h/asmcc_subspace_czar_export.h"
#include "platform/ids/asmdb_arch_group_type.h"
#include "platform/ids/db_input_port_type.h"
#include "platform/ids/db_output_port_type.h"
#include "platform/ids/dev_element.h"

#include <map>
#include <optional>
#include <vector>

class DEV_DIE_INFO;
class DEV_LOCATION;
struct ASMJW_FACTOR_CHECK;
struct ASMJW_FAMILY_TABLES;
struct ASMJW_INPUT_ANSWER;
struct ASMJW_INPUT_ENTRY;
enum class ASMJW_LITERAL : uint8_t;

class ASMJW_28NM_BASE_MODEL;
class ASMJW_CLXIV_MODEL;
class ASMJW_HALVERNIIJW_MODEL;
class ASMJW_MODEL_BASE_SHARED;
class ASMJW_WJW_MODEL;

// The facts of one transceiver family that the setting writers need. Exactly one concrete family model exists in a
// run; it registers itself as ASM_MODEL::s_jw_model. Every operation added here is a down-cast to one branch of the
// family tree or a question that only a concrete family answers, so each body here stops the run with
// "Illegal function call".
class ASMJW_MODEL_BASE : public ASM_MODEL {
public:
    // The data-path mode of one channel: its width, and for 16 and 20 bits whether the channel runs double width.
    enum ASMJW_CHANNEL_MODE : int32_t {
        ASMJW_CHANNEL_MODE_UNSET = 0,
        ASMJW_CHANNEL_MODE_8 = 1,
        ASMJW_CHANNEL_MODE_10 = 2,
        ASMJW_CHANNEL_MODE_16 = 3,
        ASMJW_CHANNEL_MODE_16_DOUBLE = 4,
        ASMJW_CHANNEL_MODE_20 = 5,
        ASMJW_CHANNEL_MODE_20_DOUBLE = 6,
        ASMJW_CHANNEL_MODE_32 = 7,
        ASMJW_CHANNEL_MODE_40 = 8,
    };
    // Global id to block index, by ascending global id; one for each block type.
    using GID_TO_INDEX_MAP = std::map<uint32_t, uint32_t>;

    ASMJW_MODEL_BASE() = default;
    // The interface has no state: copying it copies nothing.
    ASMJW_MODEL_BASE(const ASMJW_MODEL_BASE&) : ASM_MODEL() {}
    ASMJW_MODEL_BASE& operator=(const ASMJW_MODEL_BASE&) { return *this; }
    ~ASMJW_MODEL_BASE() override = default;

    // Each answers the object itself on its own branch.
    virtual ASMJW_HALVERNIIJW_MODEL* get_halverniijw_model();
    virtual ASMJW_WJW_MODEL* get_wjw_model();
    virtual ASMJW_CLXIV_MODEL* get_clxiv_model();
    virtual ASMJW_MODEL_BASE_SHARED* get_base_shared_model();
    virtual ASMJW_28NM_BASE_MODEL* get_28nm_base_model();

    // The arch-group index and block type of the block that holds the atom.
    virtual void get_index_and_type(const CDB_ATOM_NODE* atom, long* index,
                                    ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type) const;
    // The block of type `to` that corresponds to block `index` of type `from`.
    virtual long convert_index(long index, ASMDB_ARCH_GROUP_BLOCK_TYPE from, ASMDB_ARCH_GROUP_BLOCK_TYPE to) const;
    // The index, among the blocks of the type, of the block with the global id; get_global_id is the reverse.
    virtual long get_index(uint32_t gid, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const;
    virtual const GID_TO_INDEX_MAP* get_block_gid_map(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const;
    virtual uint32_t get_global_id(long index, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const;
    virtual void get_channel_mode(CDB_ATOM_NODE* atom, ASMJW_CHANNEL_MODE& mode) const;
    // The clock-management-unit atom that serves the atom's channel.
    virtual CDB_ATOM_NODE* get_corresponding_cmu_atom(CDB_ATOM_NODE* atom) const;
    // The device element of that kind that contains the element with the global id.
    virtual uint32_t get_container_device_gid(uint32_t gid, DEV_ELEMENT_ENUM element) const;
    // The atom's port that an arch group (block type, type and two indexes) stands for; the input form also gives
    // three flags.
    virtual void find_input_port_type(CDB_ATOM_NODE* atom, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                      ASMDB_ARCH_GROUP_TYPE type, long first_index, long second_index,
                                      DB_INPUT_PORT_TYPE& port, long& port_index, bool& first_flag, bool& second_flag,
                                      bool& third_flag) const;
    virtual void find_output_port_type(CDB_ATOM_NODE* atom, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                       ASMDB_ARCH_GROUP_TYPE type, long first_index, long second_index,
                                       DB_OUTPUT_PORT_TYPE& port, long& port_index) const;
};

// The common base of the models of the families 32, 42, 44 and 50: the global-id map of each block type from the
// device's index cache, the index conversions derived from the placement graph, the IQTXRX clock segments of each quad,
// the translation of physical port indexes to the atoms' literal indexes, and the relations between channel atoms.
//
// A family constructor builds it in this order: construct, register the model, load the gid map of every block type
// it models (with every container, paired and neighbour type that the conversions need), build the conversion maps,
// then the segment cache. Its atom visit fills the CMU cache.
class ASMJW_MODEL_BASE_SHARED : public ASMJW_MODEL_BASE {
public:
    // The states of an IQTXRX clock segment, and the direction of a quad's unused lines. The setting writers store the
    // used states; the model starts every segment unused.
    enum ASMJW_SEGMENT_ENUM : int32_t {
        ASMJW_SEGMENT_INVALID = -1,
        ASMJW_SEGMENT_BUFFER_INVALID = -1,
        ASMJW_SEGMENT_USED_UPWARD = 1,   // the clock's first line node lies below its second
        ASMJW_SEGMENT_USED_DOWNWARD = 2, // the first line node lies above the second
        ASMJW_SEGMENT_STATE_UNUSED = 4,
        ASMJW_SEGMENT_USED_ALONE = 5, // the first line node of a clock that reaches no second one
    };
    // The unused direction of a quad whose IQCMU drives the lines' lower segments, or their upper ones.
    static constexpr ASMJW_SEGMENT_ENUM ASMJW_SEGMENT_BUFFER_LOWER_DRIVEN = ASMJW_SEGMENT_USED_UPWARD;
    static constexpr ASMJW_SEGMENT_ENUM ASMJW_SEGMENT_BUFFER_UPPER_DRIVEN = ASMJW_SEGMENT_USED_DOWNWARD;

    // The two segments of each IQTXRX clock line of one quad, by the line's index on the die: the lower segment (0)
    // and the upper one (1).
    struct ASMJW_IQTXRX_SEGMENT_USAGE {
        explicit ASMJW_IQTXRX_SEGMENT_USAGE(uint32_t lines);

        std::vector<ASMJW_SEGMENT_ENUM> segment0_state;
        std::vector<ASMJW_SEGMENT_ENUM> segment1_state;
        std::vector<uint32_t> segment0_gid;
        std::vector<uint32_t> segment1_gid;
        ASMJW_SEGMENT_ENUM unused_dxn = ASMJW_SEGMENT_BUFFER_INVALID;
    };

    using CONVERSION_MAP = std::map<int32_t, int32_t>;
    // Target block type to the conversion map into it.
    using CONVERSION_MAP_CACHE = std::map<ASMDB_ARCH_GROUP_BLOCK_TYPE, CONVERSION_MAP>;
    // Container index to the CMU atom that serves the container.
    using CMU_MAP = std::map<int32_t, CDB_ATOM_NODE*>;

    ASMJW_MODEL_BASE_SHARED() = default;
    ~ASMJW_MODEL_BASE_SHARED() override = default;

    ASMJW_MODEL_BASE_SHARED* get_base_shared_model() override { return this; }

    // Every family model answers these two itself.
    void get_index_and_type(const CDB_ATOM_NODE* atom, long* index,
                            ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type) const override;
    void find_input_port_type(CDB_ATOM_NODE* atom, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, ASMDB_ARCH_GROUP_TYPE type,
                              long arch_index, long atom_index, DB_INPUT_PORT_TYPE& port, long& port_index,
                              bool& allow_global_connection, bool& set_when_unconnected,
                              bool& unconnected_value) const override;

    // -1 when no map leads from the index of `from` to `to`.
    long convert_index(long index, ASMDB_ARCH_GROUP_BLOCK_TYPE from, ASMDB_ARCH_GROUP_BLOCK_TYPE to) const override;
    // The loaded map of the block type; an unloaded one is an internal error.
    const GID_TO_INDEX_MAP* get_block_gid_map(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const override;
    // DEV_ILLEGAL_GLOBAL_ID for an index that no gid has, or a block type that was never loaded.
    uint32_t get_global_id(long index, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const override;
    void get_channel_mode(CDB_ATOM_NODE* atom, ASMJW_CHANNEL_MODE& mode) const override;
    // The CMU atom that the family's atom visit recorded for the atom's container; null for an atom without an index
    // and for a PCI Express hard IP.
    CDB_ATOM_NODE* get_corresponding_cmu_atom(CDB_ATOM_NODE* atom) const override;
    // The element of that kind that directly contains the element; DEV_ILLEGAL_GLOBAL_ID when the direct container is
    // of another kind.
    uint32_t get_container_device_gid(uint32_t gid, DEV_ELEMENT_ENUM element) const override;
    // The output port of the atom that an output-mux arch group of a PMA, clock divider or CMU PLL stands for.
    void find_output_port_type(CDB_ATOM_NODE* atom, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, ASMDB_ARCH_GROUP_TYPE type,
                               long port_index, long atom_index, DB_OUTPUT_PORT_TYPE& port,
                               long& literal_index) const override;

    // The block type of the blocks that contain blocks of the type.
    static ASMDB_ARCH_GROUP_BLOCK_TYPE get_container_block_type(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type);

    // The clock divider that feeds a transmitter PMA from the same place of the same quad, and the reverse; null when
    // there is none.
    CDB_ATOM_NODE* get_clkdiv_atom_from_tx_pma(CDB_ATOM_NODE* tx_pma_atom) const;
    CDB_ATOM_NODE* get_tx_pma_atom_from_clkdiv(CDB_ATOM_NODE* clkdiv_atom) const;

    // The IQTXRX segment cache.
    unsigned long get_total_num_iqtxrxclk() const { return m_total_num_iqtxrxclk; }
    // The quad whose column and rows hold the element.
    uint32_t get_container_quad_for_re(uint32_t gid) const;
    ASMJW_SEGMENT_ENUM get_segment_state(uint32_t quad_gid, unsigned long line, unsigned long segment) const;
    ASMJW_SEGMENT_ENUM get_unused_dxn(uint32_t quad_gid) const;
    // Overwrites the state of the segment that the line element is.
    void use_segment(uint32_t quad_gid, uint32_t segment_gid, ASMJW_SEGMENT_ENUM state);

protected:
    void load_gid_map(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type);
    // For every loaded block type, the maps to its container, its channel number, its CMU PLL (unless the family has
    // none) and its neighbour.
    void build_conversion_maps(bool with_cmu_pll_maps = true);
    void build_segment_usage_cache();
    void insert_into_segment_cache(uint32_t quad_gid, uint32_t iqtxrx_gid, const DEV_LOCATION& iqtxrx_loc,
                                   const DEV_DIE_INFO* die_info);
    void update_cntrl_segment_in_segment_cache(uint32_t quad_gid, const std::vector<uint32_t>& fanouts);

    // Physical port indexes of a transmitter to the literal indexes of the atom's ports, in a channel mode; -1 for a
    // port that the mode does not use.
    void translate_TXD_control_2_logical_port_index(ASMJW_CHANNEL_MODE mode, long physical, long& logical) const;
    void translate_TXD_datain_2_logical_port_index(ASMJW_CHANNEL_MODE mode, long physical, long& logical) const;
    void translate_tx_pma_datain_logical_port_index(ASMJW_CHANNEL_MODE mode, long physical, long& logical) const;
    // The input of a CMU PLL that its clock comes in on: a PLD clock of the CMU's mapping, or the feedback clock.
    void translate_clk_logical_2_physical_port_index(CDB_ATOM_NODE* pll_atom, DB_INPUT_PORT_TYPE& port,
                                                     long& literal_index) const;
    // The literal of the CMU's clock output that reaches the channel at the physical index; `logical` is left alone
    // when none does.
    void translate_phy_2_logical_port_index(CDB_ATOM_NODE* cmu_atom, DB_INPUT_PORT_TYPE port, long physical,
                                            long literals, long& logical) const;

    // What the family models share: the loaded gid map of a block type, null when it was never loaded; the index of a
    // gid in its block type's map, which must hold it; the record of a CMU atom under its container, where the first
    // one visited stays.
    const GID_TO_INDEX_MAP* find_gid_map(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const;
    long index_in_gid_map(uint32_t gid, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const;
    // The atom's index in the map of the block type; -1 and BLOCK_NO_TYPE when there is no map or it lacks the atom.
    void look_up_index(const CDB_ATOM_NODE* atom, long* index, ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type) const;
    void record_cmu_atom(CDB_ATOM_NODE* cmu_atom);
    // The atom visit of the families: records a CMU, checks a PCS against its PMA.
    void visit_channel_atom(CDB_ATOM_NODE* atom, const ASMJW_FACTOR_CHECK& rx_check,
                            const ASMJW_FACTOR_CHECK& tx_check);

    // The conversion maps from a block type, for a family's own conversions; null before they are built.
    CONVERSION_MAP_CACHE* find_conversion_cache(ASMDB_ARCH_GROUP_BLOCK_TYPE from);

    // Writes the answer of an entry of the family's input-port table: its port, literal index and flags.
    void write_input_entry(const ASMJW_INPUT_ENTRY& entry, CDB_ATOM_NODE* atom, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                           long arch_index, const ASMJW_INPUT_ANSWER& answer) const;

    // The recorded CMU atoms, by container block type; the family's atom visit adds to it.
    std::map<ASMDB_ARCH_GROUP_BLOCK_TYPE, CMU_MAP> m_cmu_atom_cache;

private:
    // The line and segment (0 or 1) of a quad that a segment element is.
    void convert_gid_to_iqtxrxclk_index(uint32_t quad_gid, uint32_t segment_gid, unsigned long& line,
                                        unsigned long& segment) const;
    const ASMJW_IQTXRX_SEGMENT_USAGE& segment_usage(uint32_t quad_gid, const char* unset_text) const;
    void add_conversion_map_to_container(ASMDB_ARCH_GROUP_BLOCK_TYPE source, const GID_TO_INDEX_MAP& gid_map,
                                         CONVERSION_MAP_CACHE& cache) const;
    void add_conversion_map_to_channel(ASMDB_ARCH_GROUP_BLOCK_TYPE source, const GID_TO_INDEX_MAP& gid_map,
                                       CONVERSION_MAP_CACHE& cache) const;
    void add_conversion_map_to_paired(ASMDB_ARCH_GROUP_BLOCK_TYPE paired_type, int z_offset,
                                      DEV_ELEMENT_ENUM paired_element, const GID_TO_INDEX_MAP& gid_map,
                                      CONVERSION_MAP_CACHE& cache) const;

    std::map<ASMDB_ARCH_GROUP_BLOCK_TYPE, GID_TO_INDEX_MAP> m_gidmap_block_cache;
    // The reverse of each gid map: the gid of each block index.
    std::map<ASMDB_ARCH_GROUP_BLOCK_TYPE, std::vector<uint32_t>> m_gid_by_index;
    std::map<ASMDB_ARCH_GROUP_BLOCK_TYPE, CONVERSION_MAP_CACHE> m_index_conversion_master;
    std::map<uint32_t, ASMJW_IQTXRX_SEGMENT_USAGE> m_iqtxrx_cache;
    uint32_t m_total_num_iqtxrxclk = 0;
    // The quads of each column of the die, in the die's order, for get_container_quad_for_re.
    mutable std::map<int, std::vector<uint32_t>> m_quads_by_column;
};

// What the models of the families 50, 42, 44 and 32 answer alike, each from tables of its own (ASMJW_FAMILY_TABLES):
// the block type of an atom by the family's block rules, the atom visit that records the CMU atoms of the quads and
// checks each PCS against its PMA with the family's factor checks, and the input port behind every input-mux arch
// group from the family's input-port tables. The four family classes keep their names and their place in the family
// tree below ASMJW_MODEL_BASE_SHARED; this class only gives them these bodies once instead of four times.
class ASMJW_FAMILY_TABLE_MODEL : public ASMJW_MODEL_BASE_SHARED {
public:
    ~ASMJW_FAMILY_TABLE_MODEL() override = default;

    int query_atom() override { return 1; }
    int query_end_of_phase() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
    void process_end_of_phase(ASMDB_SETTING_STREAMS&) override {}

    void get_index_and_type(const CDB_ATOM_NODE* atom, long* index,
                            ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type) const override;
    long get_index(uint32_t gid, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const override;
    void find_input_port_type(CDB_ATOM_NODE* atom, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, ASMDB_ARCH_GROUP_TYPE type,
                              long arch_index, long atom_index, DB_INPUT_PORT_TYPE& port, long& literal_index,
                              bool& allow_global_connection, bool& set_when_unconnected,
                              bool& unconnected_value) const override;

protected:
    // The tables live as long as the run.
    explicit ASMJW_FAMILY_TABLE_MODEL(const ASMJW_FAMILY_TABLES& tables) : m_tables(&tables) {}

    // Writes the answer of the table entry of the arch group and gives the entry's kind of literal; nothing when the
    // tables have no entry for it.
    std::optional<ASMJW_LITERAL> write_input_from_tables(CDB_ATOM_NODE* atom, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                                         ASMDB_ARCH_GROUP_TYPE type, long arch_index, long atom_index,
                                                         const ASMJW_INPUT_ANSWER& answer) const;

private:
    const ASMJW_FAMILY_TABLES* m_tables;
};

// The models of the families 50, 42 and 44. Each loads the gid maps of its block types, builds the conversions and the
// segment cache, and answers through its tables what ASMJW_FAMILY_TABLE_MODEL answers.
//
// A stand-in for the family in a test constructs the model WITHOUT_DEVICE_MAPS: it reads no device and answers what
// the stand-in gives it.
struct ASMJW_WITHOUT_DEVICE_MAPS {};

class ASMJW_WJW_MODEL : public ASMJW_FAMILY_TABLE_MODEL {
public:
    // Registers the model and reads the device: its gid maps and the facts of its part.
    ASMJW_WJW_MODEL();
    ~ASMJW_WJW_MODEL() override = default;

    ASMJW_WJW_MODEL* get_wjw_model() override { return this; }

    // The facts of the part, which decide the silicon workarounds that the writers write. An engineering sample of
    // the first base device of the family needs the changes of its errata; one of family variant 13, and one of
    // device 443 or 456, needs those of its calibration band gap; one of base device 456 those of its PMA clock
    // buffers. Every part that is no engineering sample is of revision B.
    bool check_to_include_es_related_code_change() const { return m_es_code_change; }
    bool check_to_include_kw_es_related_code_change() const { return m_kw_es_code_change; }
    bool check_to_include_jw_es_related_code_change() const { return m_jw_es_code_change; }
    bool is_wjw_rev_b() const { return m_wjw_rev_b; }
    bool is_wjwp5_rev_a() const { return m_wjwp5_rev_a; }

    // No port (9224) for an atom whose PMA-direct parameter equals `flag`.
    void translate_rx_pcs_pma_atom(CDB_ATOM_NODE* atom, bool flag, DB_INPUT_PORT_TYPE& port_type) const;

protected:
    explicit ASMJW_WJW_MODEL(ASMJW_WITHOUT_DEVICE_MAPS);

    bool m_es_code_change = false;
    bool m_kw_es_code_change = false;
    bool m_jw_es_code_change = false;
    bool m_wjw_rev_b = false;
    bool m_wjwp5_rev_a = false;
};

class ASMJW_GALTOR_MODEL : public ASMJW_FAMILY_TABLE_MODEL {
public:
    ASMJW_GALTOR_MODEL();
    ~ASMJW_GALTOR_MODEL() override = default;

    // From the family's output-port table.
    void find_output_port_type(CDB_ATOM_NODE* atom, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, ASMDB_ARCH_GROUP_TYPE type,
                               long arch_index, long atom_index, DB_OUTPUT_PORT_TYPE& port,
                               long& literal_index) const override;
};

// The subspace czar of family 50: every quad whose CMU is used has a register space of its own, into which the
// settings of its channels go.
class ASMJW_SUBSPACE_CZAR_WJW : public ASMCC_SUBSPACE_CZAR {
public:
    // Registers itself; reads the switch that prints registers backwards.
    ASMJW_SUBSPACE_CZAR_WJW();
    ~ASMJW_SUBSPACE_CZAR_WJW() override = default;

    int query_atom() override { return 1; }
    // A used CMU creates the subspace of its quad.
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

    void set_bits(uint32_t index, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, std::vector<DB_BIT_SETTING>& bits) override;
    // The block's channel number in its quad, relative to which the database addresses its bits.
    uint32_t get_subspace_index(uint32_t index, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) override;
    // The used registers of every page, one line of sixteen bits each.
    void print(std::ostream* stream, std::vector<std::string>* lines, uint32_t index,
               ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const override;
    // The default bits of the quad's blocks.
    void initialize_subspaces(const ASMDB_DIE* die) override;
    uint32_t get_gid_for_subspace(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, uint32_t index) const override;

private:
    bool m_print_dprio_reg_backwards = false;
};

// Family 44 has no separate PLL and clock-divider blocks, and thus no conversions to CMU PLLs.
class ASMJW_QUILLON_MODEL : public ASMJW_FAMILY_TABLE_MODEL {
public:
    ASMJW_QUILLON_MODEL();
    ~ASMJW_QUILLON_MODEL() override = default;

    // From the family's input-port tables, then the family's own data and control translations.
    void find_input_port_type(CDB_ATOM_NODE* atom, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, ASMDB_ARCH_GROUP_TYPE type,
                              long arch_index, long atom_index, DB_INPUT_PORT_TYPE& port, long& literal_index,
                              bool& allow_global_connection, bool& set_when_unconnected,
                              bool& unconnected_value) const override;
    void find_output_port_type(CDB_ATOM_NODE* atom, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, ASMDB_ARCH_GROUP_TYPE type,
                               long arch_index, long atom_index, DB_OUTPUT_PORT_TYPE& port,
                               long& literal_index) const override;

    // The family's control ports: two, used in the 8-bit modes only.
    void translate_TXD_control_2_logical_port_index(ASMJW_CHANNEL_MODE mode, long asmdb_index_port,
                                                    long& logical_index) const;

protected:
    void build_conversion_maps();
};

// The model of family 6. It keeps no gid maps: the driver publishes the visited atom's index in each transceiver block
// kind, and the model records every transceiver atom in the list of its kind at that index.
class ASMJW_HALVERNIIJW_MODEL : public ASMJW_MODEL_BASE {
public:
    using ATOM_LIST = std::vector<CDB_ATOM_NODE*>;

    // Registers the model and sizes the lists by the die's elements of each kind.
    ASMJW_HALVERNIIJW_MODEL();
    ~ASMJW_HALVERNIIJW_MODEL() override = default;

    ASMJW_HALVERNIIJW_MODEL* get_halverniijw_model() override { return this; }

    int query_atom() override { return 1; }
    int query_end_of_phase() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
    // Every recorded receiver must be a receiver atom.
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;

    // Any atom: the data width and the double-width flag.
    void get_channel_mode(CDB_ATOM_NODE* atom, ASMJW_CHANNEL_MODE& mode) const override;
    // The CMU of the quad of the atom that the driver visits now, which must lie within six rows of it.
    CDB_ATOM_NODE* get_corresponding_cmu_atom(CDB_ATOM_NODE* atom) const override;
    void find_input_port_type(CDB_ATOM_NODE* atom, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, ASMDB_ARCH_GROUP_TYPE type,
                              long arch_index, long atom_index, DB_INPUT_PORT_TYPE& port, long& literal_index,
                              bool& allow_global_connection, bool& set_when_unconnected,
                              bool& unconnected_value) const override;

    ATOM_LIST* get_jw_tx_atom_list() { return &m_jw_tx_atom_list; }
    ATOM_LIST* get_jw_rx_atom_list() { return &m_jw_rx_atom_list; }
    ATOM_LIST* get_jw_cmu_atom_list() { return &m_jw_cmu_atom_list; }
    ATOM_LIST* get_jw_cmu_pll_atom_list() { return &m_jw_cmu_pll_atom_list; }
    ATOM_LIST* get_jw_cmu_clk_div_atom_list() { return &m_jw_cmu_clk_div_atom_list; }
    ATOM_LIST* get_jw_cal_atom_list() { return &m_jw_cal_atom_list; }

    // The clock input of the receiver's clock-recovery unit: the physical selection that the quad's CMU maps the
    // receiver's logical choice to, nine choices per channel.
    int get_cru_clock_input(const CDB_ATOM_NODE* atom) const;

    // The translations of the shared base, with the same tables.
    void translate_TXD_control_2_logical_port_index(ASMJW_CHANNEL_MODE mode, long physical, long& logical) const;
    void translate_TXD_datain_2_logical_port_index(ASMJW_CHANNEL_MODE mode, long physical, long& logical) const;
    // The literal of the atom's input that comes from the channel at the physical index; `logical` starts as the
    // physical index.
    void translate_phy_2_logical_port_index(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, long physical, long literals,
                                            long& logical) const;

protected:
    explicit ASMJW_HALVERNIIJW_MODEL(ASMJW_WITHOUT_DEVICE_MAPS) {}

private:
    void check_quad_connections() const;
    void assert_quad_connection(const CDB_ATOM_NODE* dest_atom, DB_INPUT_PORT_TYPE port, long literal,
                                const CDB_ATOM_NODE* source_atom, DB_OUTPUT_PORT_TYPE output,
                                long output_literal) const;

    ATOM_LIST m_jw_tx_atom_list;
    ATOM_LIST m_jw_rx_atom_list;
    ATOM_LIST m_jw_cmu_atom_list;
    ATOM_LIST m_jw_cmu_pll_atom_list;
    ATOM_LIST m_jw_cmu_clk_div_atom_list;
    ATOM_LIST m_jw_cal_atom_list;
};

// What the CLXIV model tells of a transceiver element: its kind and implementation, its quad and the kind of quad, its
// channel or CMU channel, and the half of the die it lies in.
struct ASMJW_ATOM_INFO {
    enum ASMJW_QUAD_TYPE : int32_t {
        ASMJW_DQ = 0,            // the lower quad of a pair
        ASMJW_UQ = 1,            // the upper quad of a pair
        ASMJW_UNPAIRED_QUAD = 2, // a quad without pairing data
        ASMJW_NOT_IN_QUAD = 3,
    };

    int32_t element = 1802;
    int32_t phys_impl = 573;
    int32_t quad_type = ASMJW_NOT_IN_QUAD;
    int32_t quad = -1;
    int32_t channel = -1;     // of a channel that is no CMU channel
    int32_t cmu_channel = -1; // of a CMU channel
    bool is_right_half = false;
};

// The model of the structured-ASIC family CLXIV: the shared base with the physical view of the transceiver strip.
class ASMJW_CLXIV_MODEL : public ASMJW_FAMILY_TABLE_MODEL {
public:
    // Registers the model, loads the gid maps and builds the conversions to the physical blocks.
    ASMJW_CLXIV_MODEL();
    ~ASMJW_CLXIV_MODEL() override = default;

    ASMJW_CLXIV_MODEL* get_clxiv_model() override { return this; }

    // A CMU is recorded under the container that the family's own conversion gives; the other atoms are visited as
    // in the other families.
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
    using ASMJW_MODEL_BASE_SHARED::convert_index;
    // Into the physical PMA quads, LC tanks and IQTXRX lines through the database's named tables; the hard IP's
    // PMA quad depends on the quad it sits by.
    virtual long convert_index(long index, ASMDB_ARCH_GROUP_BLOCK_TYPE from, ASMDB_ARCH_GROUP_BLOCK_TYPE to,
                               ASMJW_ATOM_INFO::ASMJW_QUAD_TYPE quad_type) const;

    // The record of the transceiver element with the global id.
    virtual void get_physical_hssi_information(uint32_t gid, ASMJW_ATOM_INFO& info) const;

    // The physical IQ tap that serves an IQ tap routing element: its global id, block index and block type.
    virtual void convert_iqtap_re_to_phys_iqtap(uint32_t re_gid, uint32_t* phys_gid, long* index,
                                                ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type) const;

    // The wiring of the strip: every logical port of an element kind and implementation, at a channel or CMU
    // channel, goes to a physical port, at the logical index or at the index that the record's rule gives.
    struct ASMJW_CLXIV_INPUT_PORT_MAP_INFO;
    struct ASMJW_CLXIV_OUTPUT_PORT_MAP_INFO;
    using INPUT_TRANSLATOR = bool (ASMJW_CLXIV_MODEL::*)(CDB_ATOM_NODE* atom,
                                                         const ASMJW_CLXIV_INPUT_PORT_MAP_INFO& record,
                                                         const int& logical_index, int& physical_index) const;
    using OUTPUT_TRANSLATOR = bool (ASMJW_CLXIV_MODEL::*)(CDB_ATOM_NODE* atom,
                                                          const ASMJW_CLXIV_OUTPUT_PORT_MAP_INFO& record,
                                                          const int& logical_index, int& physical_index) const;
    struct ASMJW_CLXIV_INPUT_PORT_MAP_INFO {
        int physical_port;
        int element;
        int phys_impl;
        DB_INPUT_PORT_TYPE port_type;
        DB_OUTPUT_PORT_TYPE observable_port; // 9983 when none
        int channel;
        int cmu_channel;
        INPUT_TRANSLATOR translate; // null: the physical index is the logical one
    };
    struct ASMJW_CLXIV_OUTPUT_PORT_MAP_INFO {
        int physical_port;
        int element;
        int phys_impl;
        DB_OUTPUT_PORT_TYPE port_type;
        int channel;
        int cmu_channel;
        OUTPUT_TRANSLATOR translate;
    };
    // The two lists end in a terminator of physical port 670, which the sizes count.
    static const ASMJW_CLXIV_INPUT_PORT_MAP_INFO* const ASMJW_CLXIV_INPUT_PORT_MAP_INFO_LIST;
    static const ASMJW_CLXIV_OUTPUT_PORT_MAP_INFO* const ASMJW_CLXIV_OUTPUT_PORT_MAP_INFO_LIST;
    static const int input_port_size;
    static const int output_port_size;

    // A position in a list; incrementing stops at the terminator.
    template <class RECORD>
    class PORT_MAP_ITERATOR {
    public:
        PORT_MAP_ITERATOR() = default;
        explicit PORT_MAP_ITERATOR(const RECORD* record) : m_record(record) {}
        PORT_MAP_ITERATOR& operator++()
        {
            if (m_record->physical_port != k_terminator_port)
                ++m_record;
            return *this;
        }
        PORT_MAP_ITERATOR operator++(int)
        {
            const PORT_MAP_ITERATOR old = *this;
            ++*this;
            return old;
        }
        bool operator==(const PORT_MAP_ITERATOR& other) const { return m_record == other.m_record; }
        // The negation of equality: records of other positions differ even when they share a physical port.
        bool operator!=(const PORT_MAP_ITERATOR& other) const { return !(*this == other); }
        const RECORD& operator*() const { return *m_record; }
        const RECORD* operator->() const { return m_record; }

    private:
        static constexpr int k_terminator_port = 670;
        const RECORD* m_record = nullptr;
    };
    using input_iterator = PORT_MAP_ITERATOR<ASMJW_CLXIV_INPUT_PORT_MAP_INFO>;
    using output_iterator = PORT_MAP_ITERATOR<ASMJW_CLXIV_OUTPUT_PORT_MAP_INFO>;
    static input_iterator input_begin();
    static input_iterator input_end();
    static output_iterator output_begin();
    static output_iterator output_end();

    // Whether the record at the iterator applies to the atom's logical port, and the physical index it gets.
    bool physical_port_lookup_match(input_iterator& it, CDB_ATOM_NODE* atom, const ASMJW_ATOM_INFO& info,
                                    DB_INPUT_PORT_TYPE port_type, int logical_index, int& physical_index) const;
    bool physical_port_lookup_match(output_iterator& it, CDB_ATOM_NODE* atom, const ASMJW_ATOM_INFO& info,
                                    DB_OUTPUT_PORT_TYPE port_type, int logical_index, int& physical_index) const;
    // No port (9224) for an atom whose PMA-direct parameter equals `flag`.
    void translate_rx_pcs_pma_atom(CDB_ATOM_NODE* atom, bool flag, DB_INPUT_PORT_TYPE& port_type) const;
    // Only the first literal of the observable ports 43, 853 and 864 is observed.
    bool observable_port_lookup_match(CDB_ATOM_NODE* atom, const ASMJW_ATOM_INFO& info, DB_INPUT_PORT_TYPE port_type,
                                      int logical_index, DB_OUTPUT_PORT_TYPE observable) const;

    // The feedback muxes that the writers used, in their order; a mux used twice is listed twice.
    virtual void add_fb_mux_to_used(long index) { m_used_fb_mux.push_back(static_cast<int32_t>(index)); }
    unsigned get_num_used_fb_mux() const { return static_cast<unsigned>(m_used_fb_mux.size()); }
    // -1 beyond the list.
    long get_used_fb_mux_at(unsigned i) const { return i < m_used_fb_mux.size() ? m_used_fb_mux[i] : -1; }

protected:
    explicit ASMJW_CLXIV_MODEL(ASMJW_WITHOUT_DEVICE_MAPS);

    virtual void build_iqtap_conversion_maps();
    // The logical PCS blocks, by location, in groups served by an octal and then an orphan.
    virtual void build_pcs_to_physical_pcs_conversion_map();

private:
    void set_quad_of(uint32_t gid, ASMJW_ATOM_INFO& info) const;

    // The translation rules of the port-map records, which the lists name.
    friend struct ASMJW_CLXIV_PORT_RULES;
    using IN_RECORD = ASMJW_CLXIV_INPUT_PORT_MAP_INFO;
    using OUT_RECORD = ASMJW_CLXIV_OUTPUT_PORT_MAP_INFO;
    bool translate_TXD_control_logical_2_phy_port_index(CDB_ATOM_NODE*, const IN_RECORD&, const int&, int&) const;
    bool translate_TXD_datain_logical_2_phy_port_index(CDB_ATOM_NODE*, const IN_RECORD&, const int&, int&) const;
    bool translate_RXD_datain_logical_2_phy_port_index(CDB_ATOM_NODE*, const OUT_RECORD&, const int&, int&) const;
    bool translate_RXD_control_logical_2_phy_port_index(CDB_ATOM_NODE*, const OUT_RECORD&, const int&, int&) const;
    bool translate_RXD_pipe_status_logical_2_phy_port_index(CDB_ATOM_NODE*, const OUT_RECORD&, const int&, int&) const;
    bool translate_tx_pma_datain_logical_2_phy_port_index(CDB_ATOM_NODE*, const IN_RECORD&, const int&, int&) const;
    bool enable_only_in_pma_direct_mode(CDB_ATOM_NODE*, const IN_RECORD&, const int&, int&) const;
    bool enable_only_in_pma_direct_mode(CDB_ATOM_NODE*, const OUT_RECORD&, const int&, int&) const;
    bool ref_clk_output_to_pcs(CDB_ATOM_NODE*, const OUT_RECORD&, const int&, int&) const;
    bool translate_rx_pcs_pma_2_physical(CDB_ATOM_NODE*, const IN_RECORD&, const int&, int&) const;
    bool translate_rx_pcs_pma_2_physical(CDB_ATOM_NODE*, const OUT_RECORD&, const int&, int&) const;
    bool translate_rx_pcs_a1a2_k1k2_flag(CDB_ATOM_NODE*, const OUT_RECORD&, const int&, int&) const;
    bool check_pll_type(CDB_ATOM_NODE*, const IN_RECORD&, const int&, int&) const;
    bool handle_pll_clock_logical_2_physical(CDB_ATOM_NODE*, const IN_RECORD&, const int&, int&) const;
    bool translate_logical_2_phy_port_index(CDB_ATOM_NODE*, const IN_RECORD&, const int&, int&) const;
    bool wiring_matches(bool direct_port, bool known_port, CDB_ATOM_NODE* atom, int logical_index, int& physical) const;
    // The PMA-direct flag of the atom.
    bool is_pma_direct(const CDB_ATOM_NODE* atom) const;
    ASMJW_CHANNEL_MODE channel_mode_of(CDB_ATOM_NODE* atom) const;

    std::map<uint32_t, uint32_t> m_iqtap_map;
    std::vector<int32_t> m_used_fb_mux;
};

// The base of the transceiver setting writers: it maps a transceiver atom to the block index and block type that an
// arch group addresses.
class ASMJW_ARCH_GROUP : public ASM_ARCH_GROUP {
public:
    // Constructing an arch group starts a new design, so the resolution remembered from the last one is dropped.
    explicit ASMJW_ARCH_GROUP(const ASMDB_ARCH_GROUP_BASE* arch_group,
                              ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE);
    ~ASMJW_ARCH_GROUP() override = default;

protected:
    // The atom's index and block type when the block type is this group's, else -1 and BLOCK_NO_TYPE. The last
    // answer is remembered, since the driver shows one atom to all arch groups of a block type in a row.
    void resolve_index(const CDB_ATOM_NODE* atom, int32_t* index,
                       ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type) const override;
    // Whether the global id lies in the left half of the die.
    static bool is_left_side(uint32_t gid);

    struct RESOLUTION {
        int32_t index = -1;
        ASMDB_ARCH_GROUP_BLOCK_TYPE block_type = BLOCK_NO_TYPE;
    };
    // What resolve_index gives, as one value.
    RESOLUTION resolved(const CDB_ATOM_NODE* atom) const
    {
        RESOLUTION found;
        resolve_index(atom, &found.index, &found.block_type);
        return found;
    }

private:
    RESOLUTION classify(const CDB_ATOM_NODE* atom) const;
    RESOLUTION ask_family_model(const CDB_ATOM_NODE* atom) const;
    RESOLUTION resolve_cmu(const CDB_ATOM_NODE* atom) const;
    bool is_cmu_side_group() const;

    struct CACHE_ENTRY {
        int atom_id = -1;
        ASMDB_ARCH_GROUP_BLOCK_TYPE key_block_type = BLOCK_NO_TYPE;
        bool is_cmu_side_group = false;
        RESOLUTION answer;
    };
    static CACHE_ENTRY s_cache; // shared by all arch groups: the last resolution
};

// The factory of the plug-in: a new writer for an arch group of this plug-in, null for any other. The chip entry and
// the path are those of the common factory signature and are not read.
ASM_ARCH_GROUP* asmjw_search_for_arch_groups(const ASMDB_ARCH_GROUP_BASE* arch_group, const CDB_CHIP_DB_ENTRY* chip,
                                             const FIO_PATH* path);
