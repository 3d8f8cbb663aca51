/*
 * Writes the settings of the PL_AUX blocks of the die. Most writers here act at the end of the
 * phase and put one value at every block through write_at_every_pl_aux; the band gap writer first
 * collects its value from the atoms it is shown. The CGA writer instead works when it meets an
 * auxiliary atom and copies a bit vector from it. The blocks come from the device data through
 * asmpll_die_elements, not from the netlist.
 */
#include "comp/asmpll/asmpll_groups.h"
#include "comp/h/asmcc_chip_model_export.h"
#include "comp/h/asmcc_netlist_faq_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/base/ztl_bool_vector.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_part_manager.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

using namespace asmpll;

namespace {

constexpr DEV_ELEMENT_ENUM k_pl_aux_element = DEV_ELEMENT_PL_AUX;
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_pl_aux_block = BLOCK_PL_AUX;
constexpr DEV_FAMILY_ENUM k_base_obrelv = DEV_FAMILY_OBRELV;
constexpr DEV_FAMILY_ENUM k_base_halvernv = DEV_FAMILY_HALVERNV;
constexpr DEV_FAMILY_ENUM k_user_obrelv = DEV_FAMILY_OBRELV;
constexpr DEV_FAMILY_ENUM k_user_pendrowv = DEV_FAMILY_PENDROWV;
// The parts that keep the older programming-file layout.
constexpr DEV_PART_TRAIT_ENUM k_pof_compatible_trait = DEV_PART_TRAIT_ENGINEERING_SAMPLE;

// Arch group type, then the bit vector of the atom that supplies its bits.
constexpr std::pair<int, int> k_pl_aux_vectors[] = {{4450, 1223}, {4451, 1224}, {4452, 1225}};

// The PL_AUX blocks of the die and their indexes (-1 for a block without one).
std::vector<std::pair<uint32_t, int32_t>> pl_aux_blocks()
{
    std::vector<std::pair<uint32_t, int32_t>> blocks;
    for (const uint32_t gid : asmpll_die_elements(k_pl_aux_element, "pl_aux_desc != NULL"))
        blocks.emplace_back(gid, ASM_MODEL::s_chip_model->get_index(gid, k_pl_aux_block));
    return blocks;
}

bool needs_band_gap(const CDB_ATOM_NODE* atom)
{
    return atom->is_fractional_pll() || atom->is_hssi_pma_rx_buf() || atom->is_hssi_pma_rx_att() ||
           atom->is_hssi_pma_tx_buf() || atom->is_hssi_pma_tx_att();
}

} // namespace

// Returns the global ids in the order of the die's own element numbers, and an empty list when the
// die has none. The check argument is only the message for a missing element descriptor.
std::vector<uint32_t> asmpll_die_elements(DEV_ELEMENT_ENUM element, const char* check)
{
    const DEV_ELEMENT_DESC* desc = ASM_MODEL::s_ddb_proxy->get_basic_info()->get_element_by_enum(element);
    INTERNAL_ASSERT_TEXT(desc != nullptr, check);
    const DEV_DIE_INFO& die = *ASM_MODEL::s_ddb_proxy->get_die_info();
    std::vector<uint32_t> gids;
    for (int i = 0; i < die.get_num_elements(desc); ++i) {
        const uint32_t gid = die.get_global_id(desc, i);
        INTERNAL_ASSERT_TEXT(gid != k_illegal_gid, "gid != DEV_ILLEGAL_GLOBAL_ID");
        gids.push_back(gid);
    }
    return gids;
}

int ASMPLL_PL_AUX_END_WRITER::query_end_of_phase()
{
    // Yields 1 only for a netlist with prewired periphery; without a netlist FAQ object the answer
    // is 0 and the object is not touched.
    return s_netlist_faq != nullptr && s_netlist_faq->generate_netlist_with_prewired_periphery();
}

void ASMPLL_PL_AUX_END_WRITER::write_at_every_pl_aux(uint32_t setting, ASMDB_SETTING_STREAMS& streams) const
{
    for (const auto& [gid, index] : pl_aux_blocks())
        mux_select(index, setting, streams);
}

void ASMPLL_PL_AUX_TRUE::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    write_at_every_pl_aux(1, streams);
}

void ASMPLL_PL_AUX_POF_COMPATIBILITY::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    // Other families and parts get no setting at all, rather than a 0. The trait is looked up only
    // once the family has matched.
    if (s_base_family == k_base_obrelv &&
        s_dev_part_manager->test_part_trait_of(s_ddb_proxy->get_basic_info()->get_part_enum(), k_pof_compatible_trait))
        write_at_every_pl_aux(1, streams);
}

// Decides whether the setting is fixed or depends on the design. It stays 1 for a HALVERNV base
// and for OBRELV used as itself; only PENDROWV on an OBRELV base starts at 0 and waits for
// process_atom. The static family and device data must therefore be set before construction.
ASMPLL_PL_AUX_BG_POWERDOWN::ASMPLL_PL_AUX_BG_POWERDOWN(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMPLL_PL_AUX_END_WRITER(arch_group), m_bg_setting(true)
{
    if (s_base_family == k_base_halvernv)
        return;
    INTERNAL_ASSERT_TEXT(s_base_family == k_base_obrelv, "Unsupported Family");
    if (s_user_family == k_user_obrelv)
        return;
    INTERNAL_ASSERT_TEXT(s_user_family == k_user_pendrowv, "Unsupported user family");
    const DEV_ELEMENT_DESC* desc = s_ddb_proxy->get_basic_info()->get_element_by_enum(k_pl_aux_element);
    INTERNAL_ASSERT_TEXT(desc != nullptr, "pl_aux_desc != NULL");
    // A single flag is kept for the whole die, so it could not tell the needs of several blocks
    // apart.
    INTERNAL_ASSERT_TEXT(s_ddb_proxy->get_die_info()->get_num_elements(desc) == 1,
                         "Currently code expects only one PL_AUX block. Please modify if there's more than one "
                         "PL_AUX block.");
    m_bg_setting = false;
}

void ASMPLL_PL_AUX_BG_POWERDOWN::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS&)
{
    // The flag only ever goes from false to true, so the order of the atoms does not matter, but
    // they must all be seen before process_end_of_phase writes it.
    if (!m_bg_setting && needs_band_gap(atom))
        m_bg_setting = true;
}

void ASMPLL_PL_AUX_BG_POWERDOWN::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    write_at_every_pl_aux(m_bg_setting ? 1 : 0, streams);
}

void ASMPLL_PL_AUX_CGA::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (!atom->is_pll_aux() && !atom->is_pl_aux())
        return;
    for (const auto& [gid, index] : pl_aux_blocks()) {
        if (index == -1)
            continue;
        // The lookup sits inside the loop, so an unknown type is reported only when the die has a
        // PL_AUX block with an index.
        const auto* row = std::ranges::find(k_pl_aux_vectors, static_cast<int>(m_asmdb_arch_group->get_type()),
                                            &std::pair<int, int>::first);
        INTERNAL_ASSERT_TEXT(row != std::end(k_pl_aux_vectors), "unknown arch_type for ASMPLL_PL_AUX_CGA archgroup");
        ZTL_BOOL_VECTOR bits;
        // The call that fills bits is itself the checked condition, so the macro has to evaluate
        // it for the loop below to have data.
        INTERNAL_ASSERT_TEXT(
            s_cga_interface->get_bitvec_data(atom, static_cast<CGA_BITVEC_DATA_ENUM>(row->second), &bits),
            "Failed to get bitvec data from atom.");
        // Each bit goes to the mux position of the same number, zeros included; an empty vector
        // writes nothing.
        for (uint32_t bit = 0; bit < bits.size(); ++bit)
            mux_select(index, bit, bits[bit], streams);
    }
}
