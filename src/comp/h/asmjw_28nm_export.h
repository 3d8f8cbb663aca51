// What the three 28-nm transceiver family models share: the row and column layout of one kind of element, the four
// clock networks between the transceiver blocks, the 28-nm model base and the three family models. The networks
// record during the atom visit which source drives which line between the blocks, and complete the lines at the end
// of each phase; the network setting writers then read the records.
#pragma once

#include "comp/h/asmjw_export.h"

#include <map>
#include <span>
#include <string>
#include <vector>

class ASMCC_CHIP_MODEL;
class ASMDB_DIE;
class ASMJW_HALVERNV_MODEL;
class ASMJW_OBRELV_MODEL;
class CDB_ATOM_ITERM;

// The elements of one kind in rows and columns. The index holds positions in the records, so that a copy's index
// refers to the copy's own records.
class ASMJW_28NM_RCLAYOUT {
public:
    enum ORIGIN_TYPE_t : int32_t {
        TOP_LEFT = 0,    // row 0 has the largest y
        BOTTOM_LEFT = 1, // row 0 has the smallest y
    };
    struct RCLAYOUT_t {
        uint32_t gid;
        uint32_t x;
        uint32_t y;
        uint32_t row;
        uint32_t col; // 0 is the smaller x
    };
    using RECORDS = std::vector<RCLAYOUT_t>;
    // Answers 0 to leave the element out.
    using FILTER = int (*)(const ASMCC_CHIP_MODEL* chip_model, const ASM_DDB_PROXY* ddb_proxy, uint32_t gid);

    explicit ASMJW_28NM_RCLAYOUT(ORIGIN_TYPE_t origin = TOP_LEFT) : m_origin_type(origin) {}
    virtual ~ASMJW_28NM_RCLAYOUT() = default;
    ASMJW_28NM_RCLAYOUT(const ASMJW_28NM_RCLAYOUT&) = default;
    ASMJW_28NM_RCLAYOUT& operator=(const ASMJW_28NM_RCLAYOUT&) = default;

    // The elements of the kind on the die, in the die's order, that the filter keeps. The chip model only reaches the
    // filter. Always 1.
    int layout(DEV_ELEMENT_ENUM element, const ASMCC_CHIP_MODEL* chip_model, const ASM_DDB_PROXY* ddb_proxy,
               FILTER filter = nullptr);
    // Replaces the contents: the records are sorted into columns and rows, and numbered. Always 1.
    int layout(const RECORDS& records);

    ORIGIN_TYPE_t get_origin_type() const { return m_origin_type; }
    DEV_ELEMENT_ENUM get_element_type() const { return m_element_type; }
    uint32_t get_num_rows() const { return m_num_rows; }
    uint32_t get_num_cols() const { return m_num_cols; }
    RECORDS::const_iterator begin() const { return m_records.begin(); }
    RECORDS::const_iterator end() const { return m_records.end(); }
    // Null for an element that is not laid out here.
    const RCLAYOUT_t* get_rclayout(uint32_t gid) const
    {
        const auto position = m_record_index.find(gid);
        return position == m_record_index.end() ? nullptr : &m_records[position->second];
    }

protected:
    ORIGIN_TYPE_t m_origin_type;
    DEV_ELEMENT_ENUM m_element_type{};
    // Both 0 until laid out, so that asking before then reads no stray value.
    uint32_t m_num_rows = 0;
    uint32_t m_num_cols = 0;
    RECORDS m_records;
    std::map<uint32_t, size_t> m_record_index; // global id to position in m_records
};

// The state of one line segment between two neighbouring records of a side.
enum ASMJW_28NM_SEGMENT_STATE : uint32_t {
    TRI_STATE = 0, // undriven
    UP = 1,
    DN = 2,
};

// The XN clock lines, which run through the PMA triplets of a side two rows at a time.
class ASMJW_28NM_BASE_MODEL_XNCLK_NETWK {
public:
    // One pair of triplet rows of a side, read by the setting writers as words.
    struct SIXPACK_t {
        uint32_t sixpack_num; // 0 is the lowest
        // 0 nothing, 1 the lower triplet, 2 the upper triplet, 3 the upward line from the six-pack below
        uint32_t xn_up_sel;
        // 0 nothing, 1 and 2 the lower and upper triplet of the six-pack above, 3 the downward line from above
        uint32_t xn_dn_sel;
        uint32_t x6_driver_enable[2]; // of the lower and the upper triplet
    };
    using SIDE = std::vector<SIXPACK_t>;

    ASMJW_28NM_BASE_MODEL_XNCLK_NETWK() = default;
    virtual ~ASMJW_28NM_BASE_MODEL_XNCLK_NETWK() = default;
    ASMJW_28NM_BASE_MODEL_XNCLK_NETWK(const ASMJW_28NM_BASE_MODEL_XNCLK_NETWK&) = default;
    ASMJW_28NM_BASE_MODEL_XNCLK_NETWK& operator=(const ASMJW_28NM_BASE_MODEL_XNCLK_NETWK&) = default;

    virtual void process_atom(CDB_ATOM_NODE* atom, const ASMCC_CHIP_MODEL* chip_model, long index,
                              ASMDB_ARCH_GROUP_BLOCK_TYPE block_type);
    virtual void process_end_of_phase() {}
    virtual void init_layouts(const ASMCC_CHIP_MODEL* chip_model, const ASM_DDB_PROXY* ddb_proxy);

    const ASMJW_28NM_RCLAYOUT& get_pma() const { return m_pma; }
    SIDE& get_side(const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* rclayout);
    SIXPACK_t* get_sixpack(const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* rclayout);

protected:
    virtual void init_sides(unsigned long rows, unsigned long columns);
    // Between two triplet rows of the side.
    void add_route(SIDE& side, unsigned long source_row, unsigned long destination_row);
    // The source block types of the family; the family's process_atom routes through here.
    void route_atom(CDB_ATOM_NODE* atom, const ASMCC_CHIP_MODEL* chip_model, long index,
                    ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, std::span<const ASMDB_ARCH_GROUP_BLOCK_TYPE> sources);

    ASMJW_28NM_RCLAYOUT m_pma{ASMJW_28NM_RCLAYOUT::BOTTOM_LEFT};
    SIDE m_sides[2]; // with one column only side 1 is used
    // As the die groups the triplets; a six-pack's record has room for two.
    uint32_t m_triplets_per_sixpack = std::size(SIXPACK_t{}.x6_driver_enable);
};

// The H clock lines from the channel and triplet PLLs to the PCS channels, counted from the top of a side.
class ASMJW_28NM_BASE_MODEL_HCLK_NETWK {
public:
    struct TRIPLET_t {
        uint32_t triplet_num;    // 0 is the topmost
        uint32_t top_out_driver; // the segment to the triplet above
        uint32_t lc_pll_source;
        uint32_t cdr_pll_source[3]; // of the three channels
        uint32_t pcs_driver[3];
    };
    using SIDE = std::vector<TRIPLET_t>;

    ASMJW_28NM_BASE_MODEL_HCLK_NETWK() = default;
    virtual ~ASMJW_28NM_BASE_MODEL_HCLK_NETWK() = default;
    ASMJW_28NM_BASE_MODEL_HCLK_NETWK(const ASMJW_28NM_BASE_MODEL_HCLK_NETWK&) = default;
    ASMJW_28NM_BASE_MODEL_HCLK_NETWK& operator=(const ASMJW_28NM_BASE_MODEL_HCLK_NETWK&) = default;

    virtual void process_atom(CDB_ATOM_NODE* atom, const ASMCC_CHIP_MODEL* chip_model, long index,
                              ASMDB_ARCH_GROUP_BLOCK_TYPE block_type);
    virtual void process_end_of_phase();
    virtual void init_layouts(const ASMCC_CHIP_MODEL* chip_model, const ASM_DDB_PROXY* ddb_proxy);

    const ASMJW_28NM_RCLAYOUT& get_pma() const { return m_pma; }
    const ASMJW_28NM_RCLAYOUT& get_pcs() const { return m_pcs; }
    TRIPLET_t* get_triplet(const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* rclayout);

protected:
    // Where an atom's H clock comes from; no_source for an atom that is not one.
    struct SOURCE {
        const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* record = nullptr;
        unsigned long row = 0; // in channel rows
        bool is_triplet = false;
    };

    virtual void init_triplet(TRIPLET_t& triplet) const;
    virtual void init_sides(unsigned long rows, unsigned long columns);
    SIDE& get_side(const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* rclayout);
    void add_route(SIDE& side, bool source_is_triplet, unsigned long source_row, unsigned long destination_row);
    int is_driven(const SIDE& side, unsigned long triplet) const;
    void make_driven(SIDE& side, unsigned long from, unsigned long to);
    void end_routes(SIDE& side);
    // The family's process_atom: whether the family's H clock sources lie in blocks of the type, and the routes of
    // one source to the PCS channels that its clock reaches.
    static bool is_accepted(long index, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                            std::span<const ASMDB_ARCH_GROUP_BLOCK_TYPE> accepted);
    void route_atom(CDB_ATOM_NODE* atom, const SOURCE& source);
    // The record of the element of the layout's kind that holds the atom; errors name the container and the record.
    const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* source_record(const CDB_ATOM_NODE* atom,
                                                         const ASMJW_28NM_RCLAYOUT& layout) const;

    ASMJW_28NM_RCLAYOUT m_pma_triplet{ASMJW_28NM_RCLAYOUT::TOP_LEFT};
    ASMJW_28NM_RCLAYOUT m_pma{ASMJW_28NM_RCLAYOUT::TOP_LEFT};
    ASMJW_28NM_RCLAYOUT m_pcs{ASMJW_28NM_RCLAYOUT::TOP_LEFT};
    SIDE m_sides[2];
};

// The clock lines of the fractional PLLs beside the triplets: two buses per side.
class ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK {
public:
    struct TRIPLET_t {
        uint32_t triplet_num;        // 0 is the lowest
        uint32_t drv_en;             // a clock enters here, on the bus of the row
        uint32_t iqclk_direction[2]; // of each bus, the segment to the triplet below
    };
    using SIDE = std::vector<TRIPLET_t>;

    ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK() = default;
    virtual ~ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK() = default;
    ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK(const ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK&) = default;
    ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK& operator=(const ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK&) = default;

    virtual void process_atom(CDB_ATOM_NODE* atom, const ASM_DDB_PROXY* ddb_proxy, const ASMCC_CHIP_MODEL* chip_model,
                              const ASMDB_DIE* die, long index, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type);
    virtual void process_end_of_phase();
    virtual void init_layouts(const ASMCC_CHIP_MODEL* chip_model, const ASM_DDB_PROXY* ddb_proxy);

    const ASMJW_28NM_RCLAYOUT& get_pma() const { return m_pma; }
    const ASMJW_28NM_RCLAYOUT& get_fpll() const { return m_fpll; }
    // The PLLs alternate between the two buses: a clock entering at an even row takes bus 1.
    static unsigned long get_bus(unsigned long n) { return n % 2 == 0 ? 1 : 0; }
    TRIPLET_t* get_triplet(const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* rclayout);

protected:
    // How the family checks the row counts of its triplets against those of its PLLs.
    enum class PLL_ROWS { SAME, SAME_OR_ONE_FEWER };

    virtual void init_sides(unsigned long rows, unsigned long columns);
    SIDE& get_side(const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* rclayout);
    void add_route(SIDE& side, unsigned long source_row, unsigned long destination_row);
    int is_driven(const SIDE& side, unsigned long bus, unsigned long triplet) const;
    void make_driven(SIDE& side, unsigned long bus, unsigned long from, unsigned long to);
    void end_routes(SIDE& side);
    // The family's init_layouts.
    void lay_out(const ASMCC_CHIP_MODEL* chip_model, const ASM_DDB_PROXY* ddb_proxy, ASMJW_28NM_RCLAYOUT::FILTER filter,
                 PLL_ROWS rows);

    ASMJW_28NM_RCLAYOUT m_pma{ASMJW_28NM_RCLAYOUT::BOTTOM_LEFT};
    ASMJW_28NM_RCLAYOUT m_fpll{ASMJW_28NM_RCLAYOUT::BOTTOM_LEFT};
    SIDE m_sides[2];
};

// The IQ transmit and receive clock lines: nine per triplet, which the channels drive through their a and b selects.
class ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK {
public:
    enum SEL_MUX_t : int32_t {
        SEL_MUX_0 = 0,
        SEL_MUX_1 = 1,
        SEL_MUX_2 = 2,
        SEL_MUX_3 = 3,
        SEL_MUX_4 = 4,
        TRISTAGE_OUT = 5, // the atom drives no line of the network
    };
    enum DST_PATH_t : int32_t {
        CHANNEL_FEEDBACK = 0,
        FPLL_REFERENCE_CLOCK = 1,
        FPLL_FEEDBACK = 2,
        LC_PLL_FEEDBACK = 3,
        UNRECORDED_DESTINATION = 4,
        ILLEGAL_DST_PATH = 5, // the atom takes no line of the network
    };
    static constexpr uint32_t k_lines = 9;
    static constexpr uint32_t k_channels = 3;
    struct TRIPLET_t {
        uint32_t triplet_num; // 0 is the lowest
        uint32_t to_lc_fb;
        uint32_t to_fpll_fb;
        uint32_t to_fpll_refclk;
        uint32_t direction[k_lines]; // of each line, the segment to the triplet below
        uint32_t to_chnl_fb[k_channels];
        uint32_t iqtxrxclk_a_sel[k_channels]; // a SEL_MUX_t: what each channel puts on lines 0 to 2
        uint32_t iqtxrxclk_b_sel[k_channels]; // and on lines 3 to 8
    };
    using SIDE = std::vector<TRIPLET_t>;

    ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK() = default;
    virtual ~ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK() = default;
    ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK(const ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK&) = default;
    ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK& operator=(const ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK&) = default;

    virtual void process_atom(CDB_ATOM_NODE* atom, const ASM_DDB_PROXY* ddb_proxy, const ASMCC_CHIP_MODEL* chip_model,
                              const ASMDB_DIE* die, long index, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type);
    virtual void process_end_of_phase();
    virtual void init_layouts(const ASMCC_CHIP_MODEL* chip_model, const ASM_DDB_PROXY* ddb_proxy);
    virtual void set_side_state(std::vector<TRIPLET_t>& side, int triplet, int channel, SEL_MUX_t source,
                                int destination_triplet, int destination_channel, DST_PATH_t destination, int line);

    const ASMJW_28NM_RCLAYOUT& get_pma_channel() const { return m_pma_channel; }
    const ASMJW_28NM_RCLAYOUT& get_pma_triplet() const { return m_pma_triplet; }
    const ASMJW_28NM_RCLAYOUT& get_pcs_channel() const { return m_pcs_channel; }
    TRIPLET_t* get_triplet(const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* rclayout);
    // The record of the layout's element that holds the atom, or that lies where the routing element lies; null when
    // there is none.
    const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* get_rclayout(CDB_ATOM_NODE* atom, const ASMCC_CHIP_MODEL* chip_model,
                                                        const ASMJW_28NM_RCLAYOUT& layout) const;
    const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* get_rclayout(CDB_RE_NODE* re_node, const ASM_DDB_PROXY* ddb_proxy,
                                                        const ASMJW_28NM_RCLAYOUT& layout) const;
    // Walks the routing into the input back to its source: the IQTXRX line it uses and the triplet and channel rows
    // of the clock line's last triplet and channel elements; each -1 when the path has none.
    void get_bus_line(const ASM_DDB_PROXY* ddb_proxy, CDB_ATOM_ITERM* iterm, int& line, int& destination_triplet,
                      int& destination_channel);

protected:
    virtual DB_OUTPUT_PORT_TYPE get_iqtxrxclk_src_oport(CDB_ATOM_NODE* atom);
    virtual DB_INPUT_PORT_TYPE get_iqtxrxclk_dst_iport(CDB_ATOM_NODE* atom);
    virtual SEL_MUX_t get_iqtxrxclk_src_sel(CDB_ATOM_NODE* atom);
    virtual DST_PATH_t get_iqtxrxclk_dst_mux(CDB_ATOM_NODE* atom);
    virtual void init_sides(unsigned long rows, unsigned long columns);
    virtual void end_routes(std::vector<TRIPLET_t>& side);
    virtual void verify_side(int side);
    virtual void verify_ab_sel(int side, int triplet, int channel, SEL_MUX_t a_sel, SEL_MUX_t b_sel);
    virtual void fixup_ab_sel(SEL_MUX_t& a_sel, SEL_MUX_t& b_sel);

    SIDE& get_side(const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t* rclayout);

    ASMJW_28NM_RCLAYOUT m_pma_channel{ASMJW_28NM_RCLAYOUT::BOTTOM_LEFT};
    ASMJW_28NM_RCLAYOUT m_pma_triplet{ASMJW_28NM_RCLAYOUT::BOTTOM_LEFT};
    ASMJW_28NM_RCLAYOUT m_pcs_channel{ASMJW_28NM_RCLAYOUT::BOTTOM_LEFT};
    SIDE m_sides[2];
};

// The base of the 28-nm family models: the channel layouts, the maps from a PMA channel to its receiver buffer and
// transmitter clock generator, and what the atoms told of the reference clocks that come from I/O pins. It does not
// register itself; its families do.
class ASMJW_28NM_BASE_MODEL : public ASMJW_MODEL_BASE {
public:
    using GID_MAP = std::map<uint32_t, uint32_t>;

    // Reads the device and chip models, so both are registered first.
    ASMJW_28NM_BASE_MODEL();
    ~ASMJW_28NM_BASE_MODEL() override = default;
    ASMJW_28NM_BASE_MODEL(const ASMJW_28NM_BASE_MODEL&) = default;
    ASMJW_28NM_BASE_MODEL& operator=(const ASMJW_28NM_BASE_MODEL&) = default;

    ASMJW_28NM_BASE_MODEL* get_28nm_base_model() override { return this; }
    virtual ASMJW_HALVERNV_MODEL* get_halvernv_model();
    virtual ASMJW_OBRELV_MODEL* get_obrelv_model();

    // 1 and the PMA channel at the PCS channel's place, or 0 with the output left alone.
    int find_pma_channel_gid(uint32_t pcs_channel_gid, uint32_t* pma_channel_gid) const;
    // The number that ends the name of the channel that holds the element, or of the channel itself.
    unsigned long get_hssi_channel_index(uint32_t gid) const;
    int enable_pma_tx_cgb(uint32_t gid) const;
    int tx_cgb_used_in_rx_pin_as_refclk(uint32_t triplet_gid, unsigned long channel_index) const;
    int cmu_pll_and_rx_pin_as_refclk_in_same_channel(CDB_ATOM_NODE* atom) const;
    // Records the channel of a reference-clock divider that an I/O input buffer feeds.
    void process_refclk_dividers_driven_by_io(CDB_ATOM_NODE* atom);
    int is_part_of_lc_pll_atb_workaround(uint32_t gid) const;
    // Adds the indexes of the LC PLLs of the block type that need the workaround bit, and gives the value.
    int set_lc_pll_atb_workaround_bit(ASMDB_ARCH_GROUP_TYPE arch_type, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                      std::vector<int32_t>& indexes, unsigned long& value) const;
    // The indexes of the recorded receiver buffers of the block type, and the value that the arch group writes there.
    void collect_pma_rx_buf_cga_enum_settings(ASMDB_ARCH_GROUP_TYPE arch_type, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                              std::vector<int32_t>& indexes, std::string& value) const;
    void collect_pma_rx_buf_enum_settings(ASMDB_ARCH_GROUP_TYPE arch_type, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type,
                                          std::vector<int32_t>& indexes, unsigned long& value) const;
    void collect_dev_element_enum_settings(DEV_ELEMENT_ENUM element, ASMDB_ARCH_GROUP_TYPE arch_type,
                                           ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, std::vector<int32_t>& indexes,
                                           bool& value) const;

protected:
    // Maps every enabled element of the kind to its PMA channel, and makes room in the list for one per element.
    void populate_hssi_element_gids(DEV_ELEMENT_ENUM element, GID_MAP& channel_map, std::vector<uint32_t>& gids);
    static void save_elem_gid_in_vec(const GID_MAP& channel_map, std::vector<uint32_t>& gids, uint32_t channel_gid);
    // Lays out the family's PMA and PCS channels and pairs each PCS channel with the PMA channel at its place.
    void lay_out_channels(ASMJW_28NM_RCLAYOUT& pma_channels, ASMJW_28NM_RCLAYOUT& pcs_channels);

    ASMJW_28NM_RCLAYOUT m_pma_channel_rclayout{ASMJW_28NM_RCLAYOUT::TOP_LEFT};
    ASMJW_28NM_RCLAYOUT m_pcs_channel_rclayout{ASMJW_28NM_RCLAYOUT::TOP_LEFT};
    GID_MAP m_pcs_to_pma_channel_gid_map;
    GID_MAP m_rx_buf_channel_gid_map;
    GID_MAP m_tx_cgb_channel_gid_map;
    std::map<uint32_t, CDB_ATOM_NODE*> m_pma_rx_buf_gid_refclk_divider_atom_map; // not owned
    std::vector<uint32_t> m_used_rx_buf_gids;
    std::vector<uint32_t> m_used_tx_cgb_gids;
};

// The family networks replace what their base leaves to them.

class ASMJW_HALVERNV_MODEL_XNCLK_NETWK : public ASMJW_28NM_BASE_MODEL_XNCLK_NETWK {
public:
    void process_atom(CDB_ATOM_NODE* atom, const ASMCC_CHIP_MODEL* chip_model, long index,
                      ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) override;
};

class ASMJW_OBRELV_MODEL_XNCLK_NETWK : public ASMJW_28NM_BASE_MODEL_XNCLK_NETWK {
public:
    void process_atom(CDB_ATOM_NODE* atom, const ASMCC_CHIP_MODEL* chip_model, long index,
                      ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) override;
};

class ASMJW_HALVERNV_MODEL_HCLK_NETWK : public ASMJW_28NM_BASE_MODEL_HCLK_NETWK {
public:
    void process_atom(CDB_ATOM_NODE* atom, const ASMCC_CHIP_MODEL* chip_model, long index,
                      ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) override;
};

class ASMJW_OBRELV_MODEL_HCLK_NETWK : public ASMJW_28NM_BASE_MODEL_HCLK_NETWK {
public:
    void process_atom(CDB_ATOM_NODE* atom, const ASMCC_CHIP_MODEL* chip_model, long index,
                      ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) override;
};

class ASMJW_HALVERNV_MODEL_FFPLL_CLK_NETWK : public ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK {
public:
    void init_layouts(const ASMCC_CHIP_MODEL* chip_model, const ASM_DDB_PROXY* ddb_proxy) override;
};

class ASMJW_OBRELV_MODEL_FFPLL_CLK_NETWK : public ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK {
public:
    void init_layouts(const ASMCC_CHIP_MODEL* chip_model, const ASM_DDB_PROXY* ddb_proxy) override;
};

class ASMJW_PENDROWV_MODEL_FFPLL_CLK_NETWK : public ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK {
public:
    void init_layouts(const ASMCC_CHIP_MODEL* chip_model, const ASM_DDB_PROXY* ddb_proxy) override;
};

// What differs between the IQTXRX networks of the two families: their atom types, the highest line, the legal select
// pairs and whether a line may run to another triplet. Both families share the end of the phase and the side checks.
class ASMJW_28NM_IQTXRXCLK_FAMILY_NETWK : public ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK {
public:
    struct FAMILY;

    void process_atom(CDB_ATOM_NODE* atom, const ASM_DDB_PROXY* ddb_proxy, const ASMCC_CHIP_MODEL* chip_model,
                      const ASMDB_DIE* die, long index, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) override;
    void process_end_of_phase() override;
    void set_side_state(std::vector<TRIPLET_t>& side, int triplet, int channel, SEL_MUX_t source,
                        int destination_triplet, int destination_channel, DST_PATH_t destination, int line) override;

protected:
    explicit ASMJW_28NM_IQTXRXCLK_FAMILY_NETWK(const FAMILY& family) : m_family(&family) {}

    DB_OUTPUT_PORT_TYPE get_iqtxrxclk_src_oport(CDB_ATOM_NODE* atom) override;
    DB_INPUT_PORT_TYPE get_iqtxrxclk_dst_iport(CDB_ATOM_NODE* atom) override;
    SEL_MUX_t get_iqtxrxclk_src_sel(CDB_ATOM_NODE* atom) override;
    DST_PATH_t get_iqtxrxclk_dst_mux(CDB_ATOM_NODE* atom) override;
    void verify_side(int side) override;
    void verify_ab_sel(int side, int triplet, int channel, SEL_MUX_t a_sel, SEL_MUX_t b_sel) override;

private:
    const FAMILY* m_family;
};

class ASMJW_HALVERNV_MODEL_IQTXRXCLK_NETWK : public ASMJW_28NM_IQTXRXCLK_FAMILY_NETWK {
public:
    ASMJW_HALVERNV_MODEL_IQTXRXCLK_NETWK();
};

class ASMJW_OBRELV_MODEL_IQTXRXCLK_NETWK : public ASMJW_28NM_IQTXRXCLK_FAMILY_NETWK {
public:
    ASMJW_OBRELV_MODEL_IQTXRXCLK_NETWK();
};

// The transceiver model of Halvern V: it also maps each ATT triplet element to the PMA elements of its triplet.
class ASMJW_HALVERNV_MODEL : public ASMJW_28NM_BASE_MODEL {
public:
    // Registers itself as the run's transceiver model and lays out its networks.
    ASMJW_HALVERNV_MODEL();
    ~ASMJW_HALVERNV_MODEL() override = default;
    ASMJW_HALVERNV_MODEL(const ASMJW_HALVERNV_MODEL&) = delete;
    ASMJW_HALVERNV_MODEL& operator=(const ASMJW_HALVERNV_MODEL&) = delete;

    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;
    int query_atom() override { return 1; }
    int query_end_of_phase() override { return 1; }
    ASMJW_HALVERNV_MODEL* get_halvernv_model() override { return this; }

    // The assembler indexes of the PMA elements that serve the ATT element, for an ATT block type.
    void get_pma_interface_indexes(uint32_t att_gid, std::vector<int32_t>& indexes,
                                   ASMDB_ARCH_GROUP_BLOCK_TYPE block_type) const;

    ASMJW_HALVERNV_MODEL_XNCLK_NETWK* get_halvernv_xnclk_netwk() { return &m_xnclk_netwk; }
    ASMJW_HALVERNV_MODEL_HCLK_NETWK* get_halvernv_hclk_netwk() { return &m_hclk_netwk; }
    ASMJW_HALVERNV_MODEL_FFPLL_CLK_NETWK* get_halvernv_ffpll_clk_netwk() { return &m_ffpll_clk_netwk; }
    ASMJW_HALVERNV_MODEL_IQTXRXCLK_NETWK* get_halvernv_iqtxrxclk_netwk() { return &m_iqtxrxclk_netwk; }

private:
    using ATT_MAP = std::map<uint32_t, std::vector<int32_t>>;

    void build_triplet_index_map_for_att(DEV_ELEMENT_ENUM pma_element, DEV_ELEMENT_ENUM att_element,
                                         ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, ATT_MAP& att_map,
                                         unsigned short skipped_channel);

    ATT_MAP m_rx_att_to_pma_map;
    ATT_MAP m_tx_att_to_pma_map;
    ASMJW_HALVERNV_MODEL_XNCLK_NETWK m_xnclk_netwk;
    ASMJW_HALVERNV_MODEL_HCLK_NETWK m_hclk_netwk;
    ASMJW_HALVERNV_MODEL_FFPLL_CLK_NETWK m_ffpll_clk_netwk;
    ASMJW_HALVERNV_MODEL_IQTXRXCLK_NETWK m_iqtxrxclk_netwk;
};

// The transceiver model of the families of Obrel V's networks, with channel layouts of their own: Obrel V, and Pendrow
// V, which has a fractional-PLL network of its own. The two are otherwise one model, laid out and visited alike.
template <class FFPLL_CLK_NETWK>
class ASMJW_OBRELV_FAMILY_MODEL : public ASMJW_28NM_BASE_MODEL {
public:
    // Registers itself as the run's transceiver model and lays out its networks.
    ASMJW_OBRELV_FAMILY_MODEL();
    ~ASMJW_OBRELV_FAMILY_MODEL() override = default;
    ASMJW_OBRELV_FAMILY_MODEL(const ASMJW_OBRELV_FAMILY_MODEL&) = delete;
    ASMJW_OBRELV_FAMILY_MODEL& operator=(const ASMJW_OBRELV_FAMILY_MODEL&) = delete;

    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;
    int query_atom() override { return 1; }
    int query_end_of_phase() override { return 1; }

protected:
    ASMJW_28NM_RCLAYOUT m_pma_channel_rclayout{ASMJW_28NM_RCLAYOUT::TOP_LEFT};
    ASMJW_28NM_RCLAYOUT m_pcs_channel_rclayout{ASMJW_28NM_RCLAYOUT::TOP_LEFT};
    ASMJW_OBRELV_MODEL_XNCLK_NETWK m_xnclk_netwk;
    ASMJW_OBRELV_MODEL_HCLK_NETWK m_hclk_netwk;
    FFPLL_CLK_NETWK m_ffpll_clk_netwk;
    ASMJW_OBRELV_MODEL_IQTXRXCLK_NETWK m_iqtxrxclk_netwk;
};

extern template class ASMJW_OBRELV_FAMILY_MODEL<ASMJW_OBRELV_MODEL_FFPLL_CLK_NETWK>;
extern template class ASMJW_OBRELV_FAMILY_MODEL<ASMJW_PENDROWV_MODEL_FFPLL_CLK_NETWK>;

// The transceiver model of Obrel V.
class ASMJW_OBRELV_MODEL : public ASMJW_OBRELV_FAMILY_MODEL<ASMJW_OBRELV_MODEL_FFPLL_CLK_NETWK> {
public:
    ASMJW_OBRELV_MODEL* get_obrelv_model() override { return this; }

    ASMJW_OBRELV_MODEL_XNCLK_NETWK* get_obrelv_xnclk_netwk() { return &m_xnclk_netwk; }
    ASMJW_OBRELV_MODEL_HCLK_NETWK* get_obrelv_hclk_netwk() { return &m_hclk_netwk; }
    ASMJW_OBRELV_MODEL_FFPLL_CLK_NETWK* get_obrelv_ffpll_clk_netwk() { return &m_ffpll_clk_netwk; }
    ASMJW_OBRELV_MODEL_IQTXRXCLK_NETWK* get_obrelv_iqtxrxclk_netwk() { return &m_iqtxrxclk_netwk; }
};

// The transceiver model of Pendrow V: the Obrel V networks but for its own fractional-PLL network.
class ASMJW_PENDROWV_MODEL : public ASMJW_OBRELV_FAMILY_MODEL<ASMJW_PENDROWV_MODEL_FFPLL_CLK_NETWK> {
public:
    virtual ASMJW_PENDROWV_MODEL* get_pendrowv_model() { return this; }

    ASMJW_OBRELV_MODEL_XNCLK_NETWK* get_pendrowv_xnclk_netwk() { return &m_xnclk_netwk; }
    ASMJW_OBRELV_MODEL_HCLK_NETWK* get_pendrowv_hclk_netwk() { return &m_hclk_netwk; }
    ASMJW_PENDROWV_MODEL_FFPLL_CLK_NETWK* get_pendrowv_ffpll_clk_netwk() { return &m_ffpll_clk_netwk; }
    ASMJW_OBRELV_MODEL_IQTXRXCLK_NETWK* get_pendrowv_iqtxrxclk_netwk() { return &m_iqtxrxclk_netwk; }
};
