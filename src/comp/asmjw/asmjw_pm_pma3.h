// The setting writers of the 28-nm transceiver blocks: the PMA3 triplets with their sub-blocks and ATT variants, the
// PMA auxiliary block, the hard interfaces beside them, and the clock networks of the 28-nm family models.
#pragma once

#include "comp/asmjw/asmjw_28nm_common.h"
#include "platform/base/internal_error.h"
#include "platform/base/ztl_enum.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <span>

class ASMJW_HALVERNV_MODEL;

// What every 28-nm writer asks of its arch group and of the atom being visited.
class ASMJW_PM_PMA3_GROUP : public ASMJW_ARCH_GROUP {
public:
    using ASMJW_ARCH_GROUP::ASMJW_ARCH_GROUP;

protected:
    // The PMA3 triplet block types; each is followed by its eleven sub-blocks.
    static constexpr int k_pma3_groups[] = {305, 317, 329, 341};
    static constexpr int k_pendrowv_triplets[] = {491, 492};

    int arch_type() const { return static_cast<int>(m_asmdb_arch_group->get_type()); }
    ASMDB_ARCH_GROUP_BLOCK_TYPE group_block_type() const { return m_asmdb_arch_group->get_block_type(); }
    int32_t group_index() const { return m_asmdb_arch_group->get_index(); }
    // The visited atom has a block, of this group's block type.
    bool atom_matches() const;
    // Whether the block type is the sub-block of one of the offsets in a PMA3 triplet. The offsets that the writers
    // ask for run from 1 to 9, so that the block types beyond a triplet's last sub-block, such as the periphery clock
    // buffer's BLOCK_PCLK_315 ten above the first bottom triplet, are never taken for one of its sub-blocks.
    static bool is_pma3_sub_block(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type, std::span<const int> offsets);
    // A PMA3 triplet block of any family.
    static bool is_pma3_triplet_block(ASMDB_ARCH_GROUP_BLOCK_TYPE block_type);
    // Writes at the visited atom's block.
    void write(uint32_t value, ASMDB_SETTING_STREAMS& streams) const;
    void write_at_each(const std::vector<int32_t>& indexes, uint32_t value, ASMDB_SETTING_STREAMS& streams) const;
    // The end of a phase is visited unless a netlist-questions object says that the periphery is not prewired.
    static int end_of_phase_rule();
    static ASMJW_28NM_BASE_MODEL& model() { return *ASM_MODEL::s_jw_model->get_28nm_base_model(); }
    static ASMJW_HALVERNV_MODEL& halvernv_model();
    // The block index and type of the element of that kind with the gid.
    static std::pair<int32_t, ASMDB_ARCH_GROUP_BLOCK_TYPE> index_and_type(DEV_ELEMENT_ENUM element, uint32_t gid);
    // The same, but the block of this group's type when the element lies in one.
    std::pair<int32_t, ASMDB_ARCH_GROUP_BLOCK_TYPE> group_block_of(DEV_ELEMENT_ENUM element, uint32_t gid) const
    {
        return asmjw_index_and_type(element, gid, group_block_type());
    }
};

// What the atoms of receive buffers set, kept until the end of the phase. There the buffer of a channel whose
// reference clock comes from a pin takes the setting that the pin asks for; a receive buffer of the design in that
// channel would otherwise set the same bits to its own, which is a conflict. Every other buffer takes its atom's.
template <class VALUE>
class ASMJW_RX_BUFFER_ATOM_SETTINGS {
public:
    void keep(int32_t block_index, VALUE value) { m_settings.insert_or_assign(block_index, std::move(value)); }
    // Writes those of the blocks outside `taken`, by block index, and forgets them all.
    template <class WRITE>
    void write_except(const std::vector<int32_t>& taken, WRITE write)
    {
        for (const auto& [block_index, value] : m_settings)
            if (std::ranges::find(taken, block_index) == taken.end())
                write(block_index, value);
        m_settings.clear();
    }

private:
    std::map<int32_t, VALUE> m_settings;
};

// An atom parameter written as the setting, for the ATT blocks: the factory gives the parameter to read.
class ASMJW_PM_ATT_CGA_ENUM_TO_ENUM : public ASMJW_PM_PMA3_GROUP {
public:
    // Owns the value object, which may be null until the first atom.
    ASMJW_PM_ATT_CGA_ENUM_TO_ENUM(const ASMDB_ARCH_GROUP_BASE* arch_group, ZTL_ENUM_BASE* enum_base, uint32_t parameter)
        : ASMJW_PM_PMA3_GROUP(arch_group), m_enum_base(enum_base), m_parameter(parameter)
    {}
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

private:
    std::unique_ptr<ZTL_ENUM_BASE> m_enum_base;
    uint32_t m_parameter;
};

// The three other parameter kinds of the ATT blocks.
class ASMJW_PM_ATT_CGA_VALUE : public ASMJW_PM_PMA3_GROUP {
public:
    ASMJW_PM_ATT_CGA_VALUE(const ASMDB_ARCH_GROUP_BASE* arch_group, uint32_t parameter)
        : ASMJW_PM_PMA3_GROUP(arch_group), m_parameter(parameter)
    {}
    int query_atom() override { return 1; }

protected:
    uint32_t m_parameter;
};

class ASMJW_PM_ATT_CGA_BOOL_TO_ENUM : public ASMJW_PM_ATT_CGA_VALUE {
public:
    using ASMJW_PM_ATT_CGA_VALUE::ASMJW_PM_ATT_CGA_VALUE;
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
};

class ASMJW_PM_ATT_CGA_INT_TO_ENUM : public ASMJW_PM_ATT_CGA_VALUE {
public:
    using ASMJW_PM_ATT_CGA_VALUE::ASMJW_PM_ATT_CGA_VALUE;
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
};

class ASMJW_PM_ATT_CGA_BITVEC_TO_BITVEC : public ASMJW_PM_ATT_CGA_VALUE {
public:
    using ASMJW_PM_ATT_CGA_VALUE::ASMJW_PM_ATT_CGA_VALUE;
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
};

// The PMA3 converters: one class over the rows of an arch-group type each, which name the parameter, its kind, its
// enumeration and the rule of the type.
class ASMJW_PM_PMA3_CGA_CONVERTER : public ASMJW_PM_PMA3_GROUP {
public:
    enum class KIND { INT, BOOL, UINT, ENUM, BITVEC };
    struct CLASS;

    ASMJW_PM_PMA3_CGA_CONVERTER(const ASMDB_ARCH_GROUP_BASE* arch_group, const CLASS& converter)
        : ASMJW_PM_PMA3_GROUP(arch_group), m_class(converter)
    {}
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
    int query_end_of_phase() override;
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;

    static const CLASS INT_TO_ENUM, BOOL_TO_ENUM, UINT_TO_ENUM, ENUM_TO_ENUM, BITVEC_TO_BITVEC;

private:
    const CLASS& m_class;
    ASMJW_RX_BUFFER_ATOM_SETTINGS<uint32_t> m_rx_buffer_atoms;
};

// The PMA auxiliary block's parameters.
class ASMJW_PMA_AUX_CGA : public ASMJW_PM_PMA3_GROUP {
public:
    struct CLASS;

    ASMJW_PMA_AUX_CGA(const ASMDB_ARCH_GROUP_BASE* arch_group, const CLASS& converter)
        : ASMJW_PM_PMA3_GROUP(arch_group), m_class(converter)
    {}
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

    static const CLASS BOOL, UINT, ENUM, BITVEC;

private:
    const CLASS& m_class;
};

// Enumerated parameters whose setting the database names by the value's text.
class ASMJW_PM_PMA3_CGA_ENUM_TO_NATIVE_CGA_BY_STR : public ASMJW_PM_PMA3_GROUP {
public:
    using ASMJW_PM_PMA3_GROUP::ASMJW_PM_PMA3_GROUP;
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
    int query_end_of_phase() override { return end_of_phase_rule(); }
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;

private:
    ASMJW_RX_BUFFER_ATOM_SETTINGS<std::string> m_rx_buffer_atoms;
};

// The clock selects, most of them read from the netlists' connectivity.

#define ASMJW_ATOM_WRITER(NAME)                                                                                        \
    class NAME : public ASMJW_PM_PMA3_GROUP {                                                                          \
    public:                                                                                                            \
        using ASMJW_PM_PMA3_GROUP::ASMJW_PM_PMA3_GROUP;                                                                \
        int query_atom() override { return 1; }                                                                        \
        void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;                               \
    }

ASMJW_ATOM_WRITER(ASMJW_PM_PMA3_LC_PLL_REFCLK_SEL);
ASMJW_ATOM_WRITER(ASMJW_PM_PMA3_LC_PLL_LC_IN_SEL);
ASMJW_ATOM_WRITER(ASMJW_PM_PMA3_LC_PLL_FBCLK_SEL);
ASMJW_ATOM_WRITER(ASMJW_PM_PMA3_LC_PLL_SEL_IQCLK);
ASMJW_ATOM_WRITER(ASMJW_PM_PMA3_CHNL_SEL_IQCLK);
ASMJW_ATOM_WRITER(ASMJW_PM_PMA3_PCLK_CLK_SEL);
ASMJW_ATOM_WRITER(ASMJW_PM_PMA3_CDR_CLOCK_ENABLE);
ASMJW_ATOM_WRITER(ASMJW_PMA_CDR_PLL_LTR_SEL);

// The fractional PLL's reference and receiver IQ-clock selects.
class ASMJW_PM_PMA3_FPLL_SEL_IQCLK : public ASMJW_PM_PMA3_GROUP {
public:
    enum class LINE { REFERENCE, RECEIVER };

    ASMJW_PM_PMA3_FPLL_SEL_IQCLK(const ASMDB_ARCH_GROUP_BASE* arch_group, LINE line);
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

private:
    LINE m_line;
    uint32_t m_family_flag; // 1 for Obrel V and Pendrow V, 0 for Halvern V
};

class ASMJW_PM_PMA3_TX_CGB_RX_IQCLK_SEL : public ASMJW_PM_PMA3_GROUP {
public:
    using ASMJW_PM_PMA3_GROUP::ASMJW_PM_PMA3_GROUP;
    int query_end_of_phase() override { return end_of_phase_rule(); }
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;
};

// The buffers of the IQ clock lines in each triplet, enabled where a used clock passes.
class ASMJW_PM_PMA3_IQCLK_BUF_EN : public ASMJW_PM_PMA3_GROUP {
public:
    struct CHAIN;

    ASMJW_PM_PMA3_IQCLK_BUF_EN(const ASMDB_ARCH_GROUP_BASE* arch_group, const CHAIN& chain);
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
    int query_end_of_phase() override { return end_of_phase_rule(); }
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;

    static const CHAIN REFERENCE, RECEIVER;

private:
    void mark_chain(const CDB_RE_NODE* node);
    std::vector<uint8_t>& buffers_of(uint32_t triplet_gid);

    const CHAIN& m_chain;
    std::map<uint32_t, std::vector<uint8_t>> m_gid_to_iqclk_buf_map; // triplet to its buffers
    uint32_t m_buffers;
};

// The settings of the four clock networks, one per element of a network's layout, at the end of a phase. A setting
// reads one word of the element's route record; ROW says which.
struct ASMJW_NETWK_SETTING_ROW {
    std::string_view name;
    uint32_t first_word;
    int32_t accepted; // sub-indexes 0 to accepted - 1; 0 accepts any and ignores it, -1 accepts only -1
    std::string_view range_text;
    uint32_t second_first_word = 0; // of the b side of the IQTXRX selects, else 0
    std::string_view second_name = {};
};

template <class NETWORK, class ROUTE_RECORD>
class ASMJW_PM_PMA3_NETWK : public ASMJW_PM_PMA3_GROUP {
public:
    using RECORD = ROUTE_RECORD;
    using NETWORK_TYPE = NETWORK;
    using ASMJW_PM_PMA3_GROUP::ASMJW_PM_PMA3_GROUP;
    int query_end_of_phase() override { return end_of_phase_rule(); }

protected:
    virtual uint32_t get_route_value(int32_t index, const RECORD* record) = 0;
    virtual void write_route_value(uint32_t block_index, uint32_t value, ASMDB_SETTING_STREAMS& streams)
    {
        mux_select(block_index, value, streams);
    }
    virtual const char* get_setting_name() const = 0;

    NETWORK* m_network = nullptr; // the registered model's
};

class ASMJW_PM_PMA3_XNCLK_NETWK
    : public ASMJW_PM_PMA3_NETWK<ASMJW_28NM_BASE_MODEL_XNCLK_NETWK, ASMJW_28NM_BASE_MODEL_XNCLK_NETWK::SIXPACK_t> {
public:
    explicit ASMJW_PM_PMA3_XNCLK_NETWK(const ASMDB_ARCH_GROUP_BASE* arch_group);
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;
};

class ASMJW_PM_PMA3_HCLK_NETWK
    : public ASMJW_PM_PMA3_NETWK<ASMJW_28NM_BASE_MODEL_HCLK_NETWK, ASMJW_28NM_BASE_MODEL_HCLK_NETWK::TRIPLET_t> {
public:
    explicit ASMJW_PM_PMA3_HCLK_NETWK(const ASMDB_ARCH_GROUP_BASE* arch_group);
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;
};

class ASMJW_PM_PMA3_FFPLL_CLK_NETWK : public ASMJW_PM_PMA3_NETWK<ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK,
                                                                 ASMJW_28NM_BASE_MODEL_FFPLL_CLK_NETWK::TRIPLET_t> {
public:
    explicit ASMJW_PM_PMA3_FFPLL_CLK_NETWK(const ASMDB_ARCH_GROUP_BASE* arch_group);
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;
};

class ASMJW_PM_PMA3_IQTXRXCLK_NETWK : public ASMJW_PM_PMA3_NETWK<ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK,
                                                                 ASMJW_28NM_BASE_MODEL_IQTXRXCLK_NETWK::TRIPLET_t> {
public:
    explicit ASMJW_PM_PMA3_IQTXRXCLK_NETWK(const ASMDB_ARCH_GROUP_BASE* arch_group);
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;
};

// One setting of a network: a word of the route record, at the position of the row plus the sub-index. The
// IQTXRX selects have a second position, for the b side.
template <class BASE, const ASMJW_NETWK_SETTING_ROW& ROW>
class ASMJW_PM_PMA3_NETWK_SETTING : public BASE {
public:
    using RECORD = typename BASE::RECORD;

    // The side flag matters only to a row with a second position: 1 chooses the first, 0 the second.
    explicit ASMJW_PM_PMA3_NETWK_SETTING(const ASMDB_ARCH_GROUP_BASE* arch_group, uint32_t side_flag = 1)
        : BASE(arch_group), m_side_flag(side_flag)
    {}

    uint32_t get_route_value(int32_t index, const RECORD* record) override
    {
        static_assert(sizeof(RECORD) % sizeof(uint32_t) == 0, "route records are read as words");
        if (ROW.accepted == -1)
            INTERNAL_ASSERT_TEXT(index == -1, ROW.range_text);
        else if (ROW.accepted > 0)
            INTERNAL_ASSERT_TEXT(static_cast<uint32_t>(index) < static_cast<uint32_t>(ROW.accepted), ROW.range_text);
        const uint32_t offset = ROW.accepted > 0 ? static_cast<uint32_t>(index) : 0;
        const uint32_t first = m_side_flag || ROW.second_first_word == 0 ? ROW.first_word : ROW.second_first_word;
        return reinterpret_cast<const uint32_t*>(record)[first + offset];
    }
    const char* get_setting_name() const override
    {
        return m_side_flag || ROW.second_name.empty() ? ROW.name.data() : ROW.second_name.data();
    }

private:
    uint32_t m_side_flag;
};

namespace asmjw_netwk_rows {
inline constexpr ASMJW_NETWK_SETTING_ROW xn_up_sel{"xn_up_sel", 1, 0, ""};
inline constexpr ASMJW_NETWK_SETTING_ROW xn_dn_sel{"xn_dn_sel", 2, 0, ""};
inline constexpr ASMJW_NETWK_SETTING_ROW x6_driver_enable{"x6_driver_enable", 3, 2, "(index >= 0) && (index < 2)"};
inline constexpr ASMJW_NETWK_SETTING_ROW hclk_top_out_driver{"hclk_top_out_driver", 1, -1, "index == -1"};
inline constexpr ASMJW_NETWK_SETTING_ROW hclk_pcs_driver{"hclk_pcs_driver", 6, 3, "((index >= 0) && (index < 3))"};
inline constexpr ASMJW_NETWK_SETTING_ROW ffpll_drv_en{"ffpll_drv_en", 1, -1, "index == -1"};
inline constexpr ASMJW_NETWK_SETTING_ROW ffpll_iqclk_direction{"ffpll_iqclk_direction", 2, 2,
                                                               "((index >= 0) && (index < 2))"};
inline constexpr ASMJW_NETWK_SETTING_ROW lc_fb{"lc_fb", 1, 0, ""};
inline constexpr ASMJW_NETWK_SETTING_ROW fpll_fb{"fpll_fb", 2, 0, ""};
inline constexpr ASMJW_NETWK_SETTING_ROW fpll_ref{"fpll_ref", 3, 0, ""};
inline constexpr ASMJW_NETWK_SETTING_ROW direction{"direction", 4, 9, "((index >= 0) && (index < 9))"};
inline constexpr ASMJW_NETWK_SETTING_ROW ch_fb{"ch_fb", 13, 3, "((index >= 0) && (index < 3))"};
inline constexpr ASMJW_NETWK_SETTING_ROW ab_sel{"a_sel", 16, 3, "((index >= 0) && (index < 3))", 19, "b_sel"};
} // namespace asmjw_netwk_rows

using ASMJW_PM_PMA3_XN_UP_SEL = ASMJW_PM_PMA3_NETWK_SETTING<ASMJW_PM_PMA3_XNCLK_NETWK, asmjw_netwk_rows::xn_up_sel>;
using ASMJW_PM_PMA3_XN_DN_SEL = ASMJW_PM_PMA3_NETWK_SETTING<ASMJW_PM_PMA3_XNCLK_NETWK, asmjw_netwk_rows::xn_dn_sel>;
using ASMJW_PM_PMA3_X6_DRIVER_ENABLE =
    ASMJW_PM_PMA3_NETWK_SETTING<ASMJW_PM_PMA3_XNCLK_NETWK, asmjw_netwk_rows::x6_driver_enable>;
using ASMJW_PM_PMA3_HCLK_TOP_OUT_DRIVER =
    ASMJW_PM_PMA3_NETWK_SETTING<ASMJW_PM_PMA3_HCLK_NETWK, asmjw_netwk_rows::hclk_top_out_driver>;
using ASMJW_PM_PMA3_HCLK_PCS_DRIVER =
    ASMJW_PM_PMA3_NETWK_SETTING<ASMJW_PM_PMA3_HCLK_NETWK, asmjw_netwk_rows::hclk_pcs_driver>;
using ASMJW_PM_PMA3_FFPLL_DRV_EN =
    ASMJW_PM_PMA3_NETWK_SETTING<ASMJW_PM_PMA3_FFPLL_CLK_NETWK, asmjw_netwk_rows::ffpll_drv_en>;
using ASMJW_PM_PMA3_FFPLL_IQCLK_DIRECTION =
    ASMJW_PM_PMA3_NETWK_SETTING<ASMJW_PM_PMA3_FFPLL_CLK_NETWK, asmjw_netwk_rows::ffpll_iqclk_direction>;
using ASMJW_PM_PMA3_IQTXRXCLK_TO_LC_FB =
    ASMJW_PM_PMA3_NETWK_SETTING<ASMJW_PM_PMA3_IQTXRXCLK_NETWK, asmjw_netwk_rows::lc_fb>;
using ASMJW_PM_PMA3_IQTXRXCLK_TO_FPLL_FB =
    ASMJW_PM_PMA3_NETWK_SETTING<ASMJW_PM_PMA3_IQTXRXCLK_NETWK, asmjw_netwk_rows::fpll_fb>;
using ASMJW_PM_PMA3_IQTXRXCLK_TO_FPLL_REFCLK =
    ASMJW_PM_PMA3_NETWK_SETTING<ASMJW_PM_PMA3_IQTXRXCLK_NETWK, asmjw_netwk_rows::fpll_ref>;
using ASMJW_PM_PMA3_IQTXRXCLK_DIRECTION =
    ASMJW_PM_PMA3_NETWK_SETTING<ASMJW_PM_PMA3_IQTXRXCLK_NETWK, asmjw_netwk_rows::direction>;
using ASMJW_PM_PMA3_IQTXRXCLK_TO_CHNL_FB =
    ASMJW_PM_PMA3_NETWK_SETTING<ASMJW_PM_PMA3_IQTXRXCLK_NETWK, asmjw_netwk_rows::ch_fb>;
using ASMJW_PM_PMA3_IQTXRXCLK_SEL =
    ASMJW_PM_PMA3_NETWK_SETTING<ASMJW_PM_PMA3_IQTXRXCLK_NETWK, asmjw_netwk_rows::ab_sel>;

// The power, regulator and mode settings.

class ASMJW_PM_PMA3_POWER_ENABLE : public ASMJW_PM_PMA3_GROUP {
public:
    using ASMJW_PM_PMA3_GROUP::ASMJW_PM_PMA3_GROUP;
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
    int query_end_of_phase() override { return end_of_phase_rule(); }
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;
};

class ASMJW_PM_PMA3_RX_REFCLK : public ASMJW_PM_PMA3_GROUP {
public:
    using ASMJW_PM_PMA3_GROUP::ASMJW_PM_PMA3_GROUP;
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE*, ASMDB_SETTING_STREAMS&) override {}
    int query_end_of_phase() override { return end_of_phase_rule(); }
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;
};

class ASMJW_PM_PMA3_VREG_BASE : public ASMJW_PM_PMA3_GROUP {
public:
    using ASMJW_PM_PMA3_GROUP::ASMJW_PM_PMA3_GROUP;
    int query_end_of_phase() override { return end_of_phase_rule(); }
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;

protected:
    virtual void write_element_setting(int32_t block_index, uint32_t triplet_gid, ASMDB_SETTING_STREAMS& streams) = 0;
};

class ASMJW_PM_PMA3_VREG_SETTINGS : public ASMJW_PM_PMA3_VREG_BASE {
public:
    using ASMJW_PM_PMA3_VREG_BASE::ASMJW_PM_PMA3_VREG_BASE;

protected:
    void write_element_setting(int32_t block_index, uint32_t triplet_gid, ASMDB_SETTING_STREAMS& streams) override;
};

class ASMJW_PM_PMA3_VREG_ATBSEL : public ASMJW_PM_PMA3_VREG_BASE {
public:
    using ASMJW_PM_PMA3_VREG_BASE::ASMJW_PM_PMA3_VREG_BASE;

protected:
    void write_element_setting(int32_t block_index, uint32_t triplet_gid, ASMDB_SETTING_STREAMS& streams) override;
};

class ASMJW_PM_PMA3_VREG_PD : public ASMJW_PM_PMA3_VREG_BASE {
public:
    explicit ASMJW_PM_PMA3_VREG_PD(const ASMDB_ARCH_GROUP_BASE* arch_group);
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

protected:
    void write_element_setting(int32_t block_index, uint32_t triplet_gid, ASMDB_SETTING_STREAMS& streams) override;

private:
    std::map<uint32_t, std::vector<uint8_t>> m_gid_to_vreg_buf_map; // triplet to the used transmitters
    uint32_t m_channels;
};

class ASMJW_PM_PMA3_CVP_MODE : public ASMJW_PM_PMA3_GROUP {
public:
    explicit ASMJW_PM_PMA3_CVP_MODE(const ASMDB_ARCH_GROUP_BASE* arch_group);
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

private:
    uint32_t m_family_flag; // 1 for Halvern V
};

class ASMJW_PM_PMA3_RTX_LOCAL_IB_EN : public ASMJW_PM_PMA3_GROUP {
public:
    using ASMJW_PM_PMA3_GROUP::ASMJW_PM_PMA3_GROUP;
    int query_end_of_phase() override;
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;
};

ASMJW_ATOM_WRITER(ASMJW_PM_PMA3_CLKBUF);

// The interface and ATT path settings.

class ASMJW_HI_6_C_X4_MODE : public ASMJW_PM_PMA3_GROUP {
public:
    explicit ASMJW_HI_6_C_X4_MODE(const ASMDB_ARCH_GROUP_BASE* arch_group);
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

private:
    uint32_t m_device_flag = 0;
};

// The data-in selects of the PLD and PMA interfaces, which differ in their atoms, element and value.
class ASMJW_HI_DATAIN_SEL : public ASMJW_PM_PMA3_GROUP {
public:
    struct PATH;

    ASMJW_HI_DATAIN_SEL(const ASMDB_ARCH_GROUP_BASE* arch_group, const PATH& path)
        : ASMJW_PM_PMA3_GROUP(arch_group), m_path(path)
    {}
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

    static const PATH PLD_DATAIN, PMA_DATAIN;

private:
    const PATH& m_path;
};

class ASMJW_HSSIIF_PMA_DIRECT_SEL : public ASMJW_PM_PMA3_GROUP {
public:
    explicit ASMJW_HSSIIF_PMA_DIRECT_SEL(const ASMDB_ARCH_GROUP_BASE* arch_group);
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;

private:
    uint32_t m_family_flag = 0;
};

// Derives from the plain arch group, unlike the others.
class ASMJW_PMA_INT_FFCLK_ENABLE : public ASM_ARCH_GROUP {
public:
    using ASM_ARCH_GROUP::ASM_ARCH_GROUP;
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
};

ASMJW_ATOM_WRITER(ASMJW_PM_ATT_TX_PATH_ATT_TERM_NTRI);
ASMJW_ATOM_WRITER(ASMJW_PM_RX_PATH_ATT_ENABLE_ATT_TXPATH);
ASMJW_ATOM_WRITER(ASMJW_PM_TX_PATH_ATT_ENABLE_ATT_TXPATH);
ASMJW_ATOM_WRITER(ASMJW_PM_TX_PATH_ATT_ENABLE_ICDR);
ASMJW_ATOM_WRITER(ASMJW_PM_ATT_PMA3_PPM_LOCK_SEL);
ASMJW_ATOM_WRITER(ASMJW_PM_ATT_CDR_DESER_ATT_VCOBYPASS);
ASMJW_ATOM_WRITER(ASMJW_PM_ATT_CDR_DESER_ATT_CLK_SEL);
ASMJW_ATOM_WRITER(ASMJW_PM_ATT_PMA3_LTR_SEL);
ASMJW_ATOM_WRITER(ASMJW_PM_CDR_ATT_EARLY_EIOS_SEL);

// Visited, with nothing to write.
class ASMJW_PM_RX_PATH_ATT_RX_POWERDOWN : public ASMJW_PM_PMA3_GROUP {
public:
    using ASMJW_PM_PMA3_GROUP::ASMJW_PM_PMA3_GROUP;
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE*, ASMDB_SETTING_STREAMS&) override {}
};

// The deserialiser's power-down of an ATT channel keeps the database's default, as the receiver's does.
class ASMJW_PM_DESER_ATT_DESER_POWERDOWN : public ASMJW_PM_RX_PATH_ATT_RX_POWERDOWN {
public:
    using ASMJW_PM_RX_PATH_ATT_RX_POWERDOWN::ASMJW_PM_RX_PATH_ATT_RX_POWERDOWN;
};

// Asks the Halvern V model for the PMA elements of the ATT channel, and writes nothing.
ASMJW_ATOM_WRITER(ASMJW_PM_ATT_PMA3_RX_BBPD_CAL_EN);

// The base addresses of the channels on the memory-mapped bus, and offset cancellation.

class ASMJW_TRMM_BASE_ADDR : public ASMJW_ARCH_GROUP {
public:
    explicit ASMJW_TRMM_BASE_ADDR(const ASMDB_ARCH_GROUP_BASE* arch_group);
    int query_end_of_phase() override;
    void process_end_of_phase(ASMDB_SETTING_STREAMS& streams) override;

private:
    using BASE_ADDRESSES = std::array<uint32_t, 3>;

    BASE_ADDRESSES read_base_addresses(ASMDB_ARCH_GROUP_BLOCK_TYPE dirt_block_type) const;
    void write_channel_base_addresses(ASMDB_SETTING_STREAMS& streams) const;
    void write_rx_buffer_base_addresses(ASMDB_SETTING_STREAMS& streams) const;

    bool m_single_container_kind;
};

class ASMJW_OFFSET_CANCELLATION_ENA : public ASMJW_ARCH_GROUP {
public:
    using ASMJW_ARCH_GROUP::ASMJW_ARCH_GROUP;
    int query_atom() override { return 1; }
    void process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams) override;
};

#undef ASMJW_ATOM_WRITER
