// What the three 28-nm transceiver family models share: the row and column layout of one kind of element, the four
// clock networks between the transceiver blocks, and the 28-nm model base. The family models give the layouts and
// networks their work; the bases here fix what they hold and which operations a family must replace.
#pragma once

#include "comp/h/asmjw_export.h"

#include <map>
#include <vector>

class ASMCC_CHIP_MODEL;
class ASMDB_DIE;
class ASMJW_HALVERNV_MODEL;
class ASMJW_OBRELV_MODEL;

// The elements of one kind in rows and columns. The index holds positions in the records, so that a copy's index
// refers to the copy's own records.
class ASMJW_28NM_RCLAYOUT {
public:
    enum ORIGIN_TYPE_t : int32_t {
        ORIGIN_TOP = 0,    // row 0 has the largest y
        ORIGIN_BOTTOM = 1, // row 0 has the smallest y
    };
    struct RCLAYOUT_t {
        uint32_t gid;
        uint32_t x;
        uint32_t y;
        uint32_t row;
        uint32_t col; // 0 is the smaller x
    };
    using RECORDS = std::vector<RCLAYOUT_t>;

    explicit ASMJW_28NM_RCLAYOUT(ORIGIN_TYPE_t origin = ORIGIN_TOP) : m_origin_type(origin) {}
    virtual ~ASMJW_28NM_RCLAYOUT() = default;
    ASMJW_28NM_RCLAYOUT(const ASMJW_28NM_RCLAYOUT&) = default;
    ASMJW_28NM_RCLAYOUT& operator=(const ASMJW_28NM_RCLAYOUT&) = default;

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
    uint32_t m_num_rows = 0;
    uint32_t m_num_cols = 0;
    RECORDS m_records;
    std::map<uint32_t, size_t> m_record_index; // global id to position in m_records
};

// The XN clock lines, which run through the PMA triplets of a side two rows at a time.
class ASMJW_28NM_BASE_MODEL_XNCLK_NETWK {
public:
    struct SIXPACK_t {}; // one pair of triplet rows of a side; its fields belong to the family models

    ASMJW_28NM_BASE_MODEL_XNCLK_NETWK() : m_pma(ASMJW_28NM_RCLAYOUT::ORIGIN_BOTTOM) {}
    virtual ~ASMJW_28NM_BASE_MODEL_XNCLK_NETWK() = default;
    ASMJW_28NM_BASE_MODEL_XNCLK_NETWK(const ASMJW_28NM_BASE_MODEL_XNCLK_NETWK&) = default;
    ASMJW_28NM_BASE_MODEL_XNCLK_NETWK& operator=(const ASMJW_28NM_BASE_MODEL_XNCLK_NETWK&) = default;

    virtual void process_atom(CDB_ATOM_NODE* atom, const ASMCC_CHIP_MODEL* chip_model, long index,
                              ASMDB_ARCH_GROUP_BLOCK_TYPE block_type);
    virtual void process_end_of_phase() {}
    virtual void init_layouts(const ASMCC_CHIP_MODEL* chip_model, const ASM_DDB_PROXY* ddb_proxy);

    const ASMJW_28NM_RCLAYOUT& get_pma() const { return m_pma; }

protected:
    virtual void init_sides(unsigned long rows, unsigned long columns);

    ASMJW_28NM_RCLAYOUT m_pma;
    std::vector<SIXPACK_t> m_sides[2]; // with one column only side 1 is used
};

// The H clock lines between the PMA and PCS channels of the triplets.
class ASMJW_28NM_BASE_MODEL_HCLK_NETWK {
public:
    struct TRIPLET_t {}; // one triplet row of a side; its fields belong to the family models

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

protected:
    virtual void init_triplet(TRIPLET_t& triplet) const;
    virtual void init_sides(unsigned long rows, unsigned long columns);

    ASMJW_28NM_RCLAYOUT m_pma_triplet{ASMJW_28NM_RCLAYOUT::ORIGIN_TOP};
    ASMJW_28NM_RCLAYOUT m_pma{ASMJW_28NM_RCLAYOUT::ORIGIN_TOP};
    ASMJW_28NM_RCLAYOUT m_pcs{ASMJW_28NM_RCLAYOUT::ORIGIN_TOP};
    std::vector<TRIPLET_t> m_sides[2];
};

// The clock lines of the fractional PLLs beside the triplets.
class ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK {
public:
    struct TRIPLET_t {};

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
    // The PLLs alternate between the two buses: an even PLL drives bus 1.
    static unsigned long get_bus(unsigned long n) { return n % 2 == 0 ? 1 : 0; }

protected:
    virtual void init_sides(unsigned long rows, unsigned long columns);

    ASMJW_28NM_RCLAYOUT m_pma{ASMJW_28NM_RCLAYOUT::ORIGIN_BOTTOM};
    ASMJW_28NM_RCLAYOUT m_fpll{ASMJW_28NM_RCLAYOUT::ORIGIN_BOTTOM};
    std::vector<TRIPLET_t> m_sides[2];
};

// The IQ transmit and receive clock lines, which pass from triplet to triplet through a/b selectors.
class ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK {
public:
    struct TRIPLET_t {};
    enum SEL_MUX_t : int32_t {
        SEL_MUX_0 = 0,
        SEL_MUX_1 = 1,
        SEL_MUX_2 = 2,
        SEL_MUX_3 = 3,
        SEL_MUX_4 = 4,
        TRISTAGE_OUT = 5, // the atom drives no line of the network
    };
    enum DST_PATH_t : int32_t {
        DST_PATH_0 = 0,
        DST_PATH_1 = 1,
        DST_PATH_2 = 2,
        DST_PATH_3 = 3,
        DST_PATH_4 = 4,
        ILLEGAL_DST_PATH = 5, // the atom takes no line of the network
    };

    ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK() = default;
    virtual ~ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK() = default;
    ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK(const ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK&) = default;
    ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK& operator=(const ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK&) = default;

    virtual void process_atom(CDB_ATOM_NODE* atom, const ASM_DDB_PROXY* ddb_proxy, const ASMCC_CHIP_MODEL* chip_model,
                              const ASMDB_DIE* die, long index, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type);
    virtual void process_end_of_phase();
    virtual void init_layouts(const ASMCC_CHIP_MODEL* chip_model, const ASM_DDB_PROXY* ddb_proxy);
    virtual void set_side_state(std::vector<TRIPLET_t>& side, int triplet, int channel, SEL_MUX_t source, int a, int b,
                                DST_PATH_t destination, int line);

    const ASMJW_28NM_RCLAYOUT& get_pma_channel() const { return m_pma_channel; }
    const ASMJW_28NM_RCLAYOUT& get_pma_triplet() const { return m_pma_triplet; }
    const ASMJW_28NM_RCLAYOUT& get_pcs_channel() const { return m_pcs_channel; }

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

    ASMJW_28NM_RCLAYOUT m_pma_channel{ASMJW_28NM_RCLAYOUT::ORIGIN_BOTTOM};
    ASMJW_28NM_RCLAYOUT m_pma_triplet{ASMJW_28NM_RCLAYOUT::ORIGIN_BOTTOM};
    ASMJW_28NM_RCLAYOUT m_pcs_channel{ASMJW_28NM_RCLAYOUT::ORIGIN_BOTTOM};
    std::vector<TRIPLET_t> m_sides[2];
};

// The base of the 28-nm family models: the channel layouts and the maps from a PMA channel to its receiver buffer and
// transmitter clock generator. It does not register itself; its families do.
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

protected:
    // Maps every enabled element of the kind to its PMA channel, and makes room in the list for one per element.
    void populate_hssi_element_gids(DEV_ELEMENT_ENUM element, GID_MAP& channel_map, std::vector<uint32_t>& gids);

    ASMJW_28NM_RCLAYOUT m_pma_channel_rclayout{ASMJW_28NM_RCLAYOUT::ORIGIN_TOP};
    ASMJW_28NM_RCLAYOUT m_pcs_channel_rclayout{ASMJW_28NM_RCLAYOUT::ORIGIN_TOP};
    GID_MAP m_pcs_to_pma_channel_gid_map;
    GID_MAP m_channel_rx_buf_gid_map;
    GID_MAP m_channel_tx_cgb_gid_map;
    std::map<uint32_t, CDB_ATOM_NODE*> m_pma_rx_buf_gid_refclk_divider_atom_map; // not owned
    std::vector<uint32_t> m_rx_pin_refclk_rx_buf_gids;
    std::vector<uint32_t> m_rx_pin_refclk_tx_cgb_gids;
};
