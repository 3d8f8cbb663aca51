#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmjw_export.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"

namespace {

// The families whose model answers for the atoms of their clock-management units and calibration blocks.
bool asks_model_for_cmu(DEV_FAMILY_ENUM family)
{
    return family == DEV_FAMILY_CLXIV || family == DEV_FAMILY_GALTOR || family == DEV_FAMILY_QUILLON ||
           family == DEV_FAMILY_WJW;
}

// The families that have no transceiver PCLK block of this kind, and no answer for it.
bool has_no_pclk_block(DEV_FAMILY_ENUM family)
{
    return family == DEV_FAMILY_LOWBECK || family == DEV_FAMILY_CLXIV || family == DEV_FAMILY_QUILLON ||
           family == DEV_FAMILY_WJW;
}

// The kinds of atom whose block every family model knows.
bool is_model_resolved_kind(const CDB_ATOM_NODE* atom)
{
    return atom->is_hssi_pcie_hip() || atom->is_hssi_clock_divider() || atom->is_hssi_pll() || atom->is_hssi_rx_pcs() ||
           atom->is_hssi_tx_pcs() || atom->is_hssi_rx_pma() || atom->is_hssi_tx_pma();
}

} // namespace

ASMJW_ARCH_GROUP::CACHE_ENTRY ASMJW_ARCH_GROUP::s_cache;

ASMJW_ARCH_GROUP::ASMJW_ARCH_GROUP(const ASMDB_ARCH_GROUP_BASE* arch_group, ASMDB_ARCH_GROUP_BLOCK_TYPE block_type)
    : ASM_ARCH_GROUP(arch_group, block_type)
{
    // Atom ids start again with each design, so an answer kept from an earlier run in this process would be taken
    // for the new design's atom of the same id.
    s_cache = CACHE_ENTRY();
}

void ASMJW_ARCH_GROUP::resolve_index(const CDB_ATOM_NODE* atom, int32_t* index,
                                     ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type) const
{
    INTERNAL_ASSERT(atom != nullptr);
    INTERNAL_ASSERT(index != nullptr);
    INTERNAL_ASSERT(block_type != nullptr);
    const ASMDB_ARCH_GROUP_BLOCK_TYPE key_block_type = get_block_type();
    // The two CMU-side arch groups resolve a CMU atom by die side, the others of their block type do not, so the
    // key tells them apart: without it one group would take the other's answer.
    const bool cmu_side_group = is_cmu_side_group();
    const bool is_cached = s_cache.atom_id == atom->get_id() && s_cache.key_block_type == key_block_type &&
                           s_cache.is_cmu_side_group == cmu_side_group;
    if (!is_cached) {
        const RESOLUTION found = classify(atom);
        RESOLUTION answer;
        if (found.block_type == key_block_type) {
            INTERNAL_ASSERT_TEXT(found.index != -1, "atom_index != -1");
            answer = found;
        }
        s_cache = {atom->get_id(), key_block_type, cmu_side_group, answer};
    }
    *index = s_cache.answer.index;
    *block_type = s_cache.answer.block_type;
}

bool ASMJW_ARCH_GROUP::is_cmu_side_group() const
{
    const ASMDB_ARCH_GROUP_TYPE type = m_asmdb_arch_group->get_type();
    return get_block_type() == BLOCK_HSSI_CMU_SIDE &&
           (type == ASMDB_AT_HSSI_CMU_SIDE_INPUT_MUX || type == ASMDB_AT_HSSI_CMU_SIDE_FAST_MUX);
}

// The block that holds the atom, by its kind; the first kind that the atom has decides.
ASMJW_ARCH_GROUP::RESOLUTION ASMJW_ARCH_GROUP::classify(const CDB_ATOM_NODE* atom) const
{
    const DEV_FAMILY_ENUM family = s_base_family;
    const bool is_halverniijw = family == DEV_FAMILY_LOWBECK;
    if (atom->is_hssi_cmu_pll())
        return {s_jw_cmu_pll_index, BLOCK_JW_CMU_PLL};
    if (atom->is_hssi_cmu_clock_divider())
        return {s_jw_cmu_clk_div_index, BLOCK_JW_CMU_CLK_DIV};
    if (atom->is_hssi_tx())
        return {s_jw_tx_index, BLOCK_JW_TX};
    if (atom->is_hssi_rx())
        return {s_jw_rx_index, BLOCK_JW_RX};
    if (atom->is_hssi_cmu()) {
        if (is_halverniijw)
            return {s_jw_cmu_index, BLOCK_JW_CMU};
        INTERNAL_ASSERT_TEXT(asks_model_for_cmu(family), "unknown family for HSSI_CMU");
        return resolve_cmu(atom);
    }
    if (atom->is_hssi_calibration_block()) {
        if (is_halverniijw)
            return {s_jw_cal_index, BLOCK_JW_CALIBRATION};
        INTERNAL_ASSERT_TEXT(asks_model_for_cmu(family), "unknown family for HSSI_CALIBRATION_BLOCK");
        return ask_family_model(atom);
    }
    if (atom->is_hssi_refclk_divider()) {
        if (is_halverniijw)
            return {s_jw_refclk_div_index, BLOCK_JW_REFCLK_DIV};
        INTERNAL_ASSERT_TEXT(asks_model_for_cmu(family) && family != DEV_FAMILY_QUILLON,
                             "unknown family for HSSI_REFCLK_DIVIDER");
        return ask_family_model(atom);
    }
    if (is_model_resolved_kind(atom))
        return ask_family_model(atom);
    if (atom->is_clkbuf()) {
        if (family == DEV_FAMILY_GALTOR)
            return ask_family_model(atom);
        INTERNAL_ASSERT_TEXT(has_no_pclk_block(family), "unknown family for HSSI_PCLK_BLOCK");
    }
    return RESOLUTION();
}

ASMJW_ARCH_GROUP::RESOLUTION ASMJW_ARCH_GROUP::ask_family_model(const CDB_ATOM_NODE* atom) const
{
    INTERNAL_ASSERT(s_jw_model != nullptr);
    long index = -1;
    RESOLUTION found;
    s_jw_model->get_index_and_type(atom, &index, &found.block_type);
    found.index = static_cast<int32_t>(index);
    return found;
}

// A CMU-side arch group takes the CMU of the atom's half of the die: 0 on the left, 1 on the right.
ASMJW_ARCH_GROUP::RESOLUTION ASMJW_ARCH_GROUP::resolve_cmu(const CDB_ATOM_NODE* atom) const
{
    const RESOLUTION found = ask_family_model(atom);
    if (!is_cmu_side_group())
        return found;
    constexpr int32_t k_left_cmu = 0;
    constexpr int32_t k_right_cmu = 1;
    return {is_left_side(atom->get_location_index()) ? k_left_cmu : k_right_cmu, BLOCK_HSSI_CMU_SIDE};
}

bool ASMJW_ARCH_GROUP::is_left_side(uint32_t gid)
{
    INTERNAL_ASSERT(s_ddb_proxy != nullptr);
    const DEV_LOCATION_DESC* loc_desc = s_ddb_proxy->get_basic_info()->get_location_by_enum(DEV_LOCATION_X);
    INTERNAL_ASSERT(loc_desc != NULL);
    const int half_width = loc_desc->get_int_data(DEV_LOCATION_DESC_INT_SIZE) / 2;
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    return s_ddb_proxy->get_die_info()->get_location(gid)[DEV_LOCATION_X] < half_width;
}
