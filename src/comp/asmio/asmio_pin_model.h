#pragma once

#include "comp/asmio/asmio_usage.h"
#include "comp/h/asmcc_model_export.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"

#include <iosfwd>
#include <optional>
#include <span>
#include <unordered_map>

class DEV_PAD;
class DEV_PAD_INFO;

enum ASM_IO_PIN_MODE_TYPE : uint32_t {
    ASM_IO_PIN_MODE_INPUT = 0,
    ASM_IO_PIN_MODE_OUTPUT = 1,
    ASM_IO_PIN_MODE_TRISTATE_OUTPUT = 2,
    ASM_IO_PIN_MODE_OPEN_DRAIN = 3,
    ASM_IO_PIN_MODE_TRISTATE_OPEN_DRAIN = 4,
    ASM_IO_PIN_MODE_REG_TRISTATE_OUTPUT = 5,
    ASM_IO_PIN_MODE_REG_TRISTATE_OPEN_DRAIN = 6,
};

// Which single-ended receiver of an input buffer is on.
enum ASM_IOCSR_INB_STD_ENUM : uint32_t {
    ASM_IOCSR_INB_STD_HIGH_VOLTAGE = 0,
    ASM_IOCSR_INB_STD_LOW_VOLTAGE = 1,
    ASM_IOCSR_INB_STD_REFERENCED = 2,
    ASM_IOCSR_INB_STD_OFF = 3,
};

enum class IO_PIN_TYPE {
    UNBONDED = 0,
    UNUSED = 1,
    USED = 2,
    VREF = 3, // carries a reference voltage, or is set aside for one
};

// The polarity that a connection must have.
enum ASMIO_INVERSION_STATUS { ASMIO_INV_ANY, ASMIO_INV_POS, ASMIO_INV_NEG };

// How output phase-alignment atoms use a clock of their DQS group.
struct ASMIO_OUTPUT_PHASE_ALIGNMENT_CLOCK_USAGE {
    bool use_phasectrl_clock = false;
    bool use_primary_clock = true;
    bool use_phasectrlin = false;
    bool locked_to_dqs_clock = false;
    bool locked = false; // it is decided which of the two clocks this is
    uint32_t phase_setting = 0;
    bool use_delayed_clock = false;
    uint32_t phase_setting_for_delayed_clock = 2;
    int invert_phase = CDB_ATOM_CYCLE_DELAY_MODE_VALUE_FALSE;
};

// What the atoms of a Halvern V DQS group take from its leveling multiplexers.
struct ASMIO_H5_LEVELING_MUX_USAGE {
    bool hr_rsc_clk_from_core = true;
    bool dqsena_hr_clk_inverted = false;
    bool clock_divider_clk_inverted = false;
    bool fifo_clk_not_hr_rsc = false;
};

// What every I/O block of the chip is used for. It must see each atom that it acts on exactly once before the first
// writer asks.
// Look-ups answer -1 for "none"; a conversion table may also hold -2.
class ASMIO_MODULAR_IO_PIN_MODEL : public ASM_MODEL {
public:
    using BLOCK_TYPE = ASMDB_ARCH_GROUP_BLOCK_TYPE;
    using UNUSED_PINS_RESERVED_MODE = CDB_CHIP_DB_ENTRY::RESERVED_MODE;

    // Registers the model as s_modular_io_pin_model.
    ASMIO_MODULAR_IO_PIN_MODEL(const CDB_CHIP_DB_ENTRY* chip, const DEV_DIE_INFO* die, const DEV_PAD_INFO* pad_info);

    int query_atom() override { return 1; }
    int query_atom_kinds() override { return 1; }
    int query_end_of_phase() override { return 1; }
    // The atoms in the I/O blocks that it records, and those of the kinds whose design rules it checks.
    bool acts_on(const CDB_ATOM_NODE* atom) override;
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;
    void print(std::ostream& os, int indent) const;

    // Pins without an atom.
    ASM_IO_PIN_MODE_TYPE get_unbonded_pin_mode() const { return m_unbonded_pin_mode; }
    ASM_IO_PIN_MODE_TYPE get_unused_pin_mode() const { return m_unused_pin_mode; }
    UNUSED_PINS_RESERVED_MODE get_unused_pins_reserved_mode() const { return m_unused_pins_reserved_mode; }

    // Blocks. The `get` forms require that something was recorded.
    void put_atom_in_mask(BLOCK_TYPE block_type, int32_t index, CDB_ATOM_NODE* atom);
    bool exists_io_mask(BLOCK_TYPE block_type, int32_t index) const;
    const ASMIO_USAGE_MASK& get_io_mask(BLOCK_TYPE block_type, int32_t index) const;
    bool exists_io_pad_pointer(BLOCK_TYPE block_type, int32_t index) const;
    CDB_ATOM_NODE* get_io_pad_pointer(BLOCK_TYPE block_type, int32_t index) const;
    const std::vector<IO_PIN_TYPE>& get_pin_types(BLOCK_TYPE block_type) const; // by index
    uint32_t get_pin_type_list_size(BLOCK_TYPE block_type) const { return get_pin_types(block_type).size(); }

    // Indexes.
    int32_t look_up_io_block_type_and_index(DEV_GLOBAL_ID gid, BLOCK_TYPE& block_type) const;
    int32_t look_up_io_index(DEV_GLOBAL_ID gid) const; // the same, for a caller that needs no block type
    DEV_GLOBAL_ID look_up_io_gid(BLOCK_TYPE block_type, int32_t index) const;
    int32_t look_up_advanced_io_index(DEV_GLOBAL_ID gid, BLOCK_TYPE block_type) const;
    int32_t convert_index(int32_t index, BLOCK_TYPE from, BLOCK_TYPE to) const;
    // The I/O that stands for a DQS group, which must have one.
    std::pair<BLOCK_TYPE, int32_t> get_io_of_dqs_group(int32_t dqs_index) const;
    // The variant of BLOCK_IO_MODULE or BLOCK_IOREGDQS16 that holds a GPIO; BLOCK_NO_TYPE when none does.
    BLOCK_TYPE get_bcm_block_type_for_io(int32_t index, BLOCK_TYPE block_type) const;
    static void construct_gid_to_pin_index_map(std::map<DEV_GLOBAL_ID, int32_t>& gid_to_pin_index_map,
                                               BLOCK_TYPE block_type);

    // Atoms.
    ASMIO_IO_USAGE_ENUM get_io_type(const CDB_ATOM_NODE* atom) const;
    // The output drives nothing but that input of an atom of that usage, with no routing between them.
    bool is_single_direct_connect(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE out_port, uint16_t out_index,
                                  ASMIO_IO_USAGE_ENUM usage, DB_INPUT_PORT_TYPE in_port, uint16_t in_index,
                                  ASMIO_INVERSION_STATUS inversion) const;
    // The same through block-level connections. The two T11 delay chains may share an output.
    bool is_single_or_2_fanout(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE out_port, uint16_t out_index,
                               ASMIO_IO_USAGE_ENUM usage, DB_INPUT_PORT_TYPE in_port, uint16_t in_index,
                               ASMIO_INVERSION_STATUS inversion) const;
    // Appends the nodes through which the output's net enters the core to `feeders`, and to `atom_feeders` the
    // predecessor of each element that drives an atom before that.
    static void find_res_from_output(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, uint16_t port_index,
                                     std::vector<CDB_RE_NODE*>& feeders, std::vector<CDB_RE_NODE*>& atom_feeders);
    static void search_for_nodes(CDB_RE_NODE* element, CDB_RE_NODE* predecessor, std::vector<CDB_RE_NODE*>& feeders,
                                 std::vector<CDB_RE_NODE*>& atom_feeders);

    // DQS groups.
    bool out_phase_align_uses_dqs_clk(const CDB_ATOM_NODE* atom, int32_t dqs_index) const;
    // Null for a group without an atom that is clocked from a leveling multiplexer.
    const ASMIO_H5_LEVELING_MUX_USAGE* get_h5_leveling_mux_usage(int32_t dqs_index) const;

    // I/O standards.
    static ASM_IOCSR_INB_STD_ENUM get_io_input_buffer_control_setting(DEV_IO_STANDARD_ENUM standard);
    static bool get_PCI_switch_control_setting(DEV_IO_STANDARD_ENUM standard);
    static bool get_LVDS_SSTL_input_option_setting(DEV_IO_STANDARD_ENUM standard, BLOCK_TYPE block_type);
    static bool check_for_xstl_standard(DEV_IO_STANDARD_ENUM standard);
    static bool check_for_diff_xstl_standard(DEV_IO_STANDARD_ENUM standard);
    // What stands in for an SSTL or HSTL standard during boundary scan.
    static DEV_IO_STANDARD_ENUM get_lvttl_io_standard(DEV_IO_STANDARD_ENUM standard);
    // Of a differential standard: its single-ended twin when the pad's input buffer has no complement input.
    static DEV_IO_STANDARD_ENUM get_correct_io_standard(const CDB_ATOM_NODE* io_pad, DEV_IO_STANDARD_ENUM standard);

private:
    using GID_MAP = std::map<DEV_GLOBAL_ID, int32_t>;
    using CONVERSION_MAP = std::map<int32_t, int32_t>;
    using CLOCK_USAGE = ASMIO_OUTPUT_PHASE_ALIGNMENT_CLOCK_USAGE;
    template <class VALUE>
    using BY_BLOCK = std::map<BLOCK_TYPE, std::unordered_map<int32_t, VALUE>>;
    // By DQS group; a group has none until an atom uses the clock.
    using CLOCK_USAGES = std::map<int32_t, std::optional<CLOCK_USAGE>>;
    class TABLE_MAP_BUILDER;
    class PAD_MAP_BUILDER;

    void init_pin_modes_from_chip(const CDB_CHIP_DB_ENTRY* chip);
    void read_gidmap_block_cache_from_dirt();
    void read_clx_dqs_clock_tree_from_dirt();
    void init_pin_types(const CDB_CHIP_DB_ENTRY* chip, const DEV_PAD_INFO* pad_info);
    IO_PIN_TYPE& find_pin_type(const DEV_PAD* pad);
    const GID_MAP& get_gid_map(BLOCK_TYPE block_type) const;
    const GID_MAP& get_advanced_gid_map(BLOCK_TYPE block_type) const;

    void build_conversion_maps(const CDB_CHIP_DB_ENTRY* chip);
    void build_conversion_maps_for_halvern5();
    void build_conversion_maps_for_obrel5();
    void build_conversion_maps_for_pendrow5();
    void build_conversion_maps_for_galtor();
    void build_conversion_maps_for_borell();
    void build_conversion_maps_for_clx();

    void record_atom(CDB_ATOM_NODE* atom);
    int32_t find_dqs_group_of_current_atom() const;
    void process_output_phase_alignment(const CDB_ATOM_NODE* atom, int32_t dqs_index);
    void compute_h5_leveling_mux_usage_cache(const CDB_ATOM_NODE* atom);

    void write_dump(const std::string& base_name) const;
    void print_ios(std::ostream& os, const std::string& margin) const;
    void print_clock_usages(std::ostream& os, const std::string& margin) const;
    void print_conversion_maps(std::ostream& os, const std::string& margin) const;

    ASM_IO_PIN_MODE_TYPE m_unbonded_pin_mode{};
    ASM_IO_PIN_MODE_TYPE m_unused_pin_mode = ASM_IO_PIN_MODE_INPUT;
    UNUSED_PINS_RESERVED_MODE m_unused_pins_reserved_mode{};
    std::map<BLOCK_TYPE, std::vector<IO_PIN_TYPE>> m_pin_type_list;
    std::map<BLOCK_TYPE, GID_MAP> m_gidmap_block_cache;          // pads
    std::map<BLOCK_TYPE, GID_MAP> m_advanced_gidmap_block_cache; // DQS groups, leveling blocks and clock trees
    BY_BLOCK<DEV_GLOBAL_ID> m_index_to_gid;
    BY_BLOCK<ASMIO_USAGE_MASK> m_index_to_atom;
    BY_BLOCK<CDB_ATOM_NODE*> m_index_to_pad;
    std::map<std::pair<BLOCK_TYPE, BLOCK_TYPE>, CONVERSION_MAP> m_index_conversion_maps; // by (from, to)
    CLOCK_USAGES m_dqs_clock_usage;
    CLOCK_USAGES m_dq_clock_usage;
    std::map<int32_t, ASMIO_H5_LEVELING_MUX_USAGE> m_h5_leveling_mux_usage_cache;
    mutable std::unordered_map<const CDB_ATOM_NODE*, ASMIO_IO_USAGE_ENUM> m_io_types;
    // The fifth-generation families clock their DDIO output atoms; the others must leave DB_CLOCK open.
    bool m_ddio_out_clock_forbidden = true;
};
