#include "comp/asmpll/asmpll_groups.h"
#include "comp/h/asmcc_chip_model_export.h"
#include "platform/netlist/cdb_atom_node.h"

using namespace asmpll;

namespace {

constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_imsysclk_block = block_type(293);
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_lvds_vcoph_block = block_type(377);

// The current atom's index among the IM_SYSCLK blocks; -1 without one.
int32_t converted_index()
{
    if (ASM_MODEL::s_atom_asm_index == -1)
        return -1;
    return ASM_MODEL::s_chip_model->convert_index(ASM_MODEL::s_atom_asm_index, ASM_MODEL::s_atom_block_type,
                                                  k_imsysclk_block);
}

} // namespace

void ASMPLL_IMSYSCLK_LVDS_VCOPH::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (s_atom_block_type != k_lvds_vcoph_block)
        return;
    const int32_t index = converted_index();
    if (index == -1)
        return;
    const ASMDB_ARCH_GROUP_TYPE type = m_asmdb_arch_group->get_type();
    INTERNAL_ASSERT_TEXT(type == 2758 || type == 2768, "unknown arch_type for ASMPLL_IMSYSCLK_LVDS_VCOPH archgroup");
    write_records(get_records(atom->get_location_index()), index, streams);
}

void ASMPLL_AT_IMSYSCLK_LVDSCLK::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (s_atom_block_type != 374 && s_atom_block_type != 134)
        return;
    const int32_t index = converted_index();
    if (index == -1)
        return;
    const ASMDB_ARCH_GROUP_TYPE type = m_asmdb_arch_group->get_type();
    INTERNAL_ASSERT_TEXT(type >= 2760 && type <= 2767, "unknown arch_type for ASMPLL_AT_IMSYSCLK_LVDSCLK archgroup");
    for (const ASMPLL_AG_INDEX_AND_SETTING* record : get_records(atom->get_location_index())) {
        if (record->index_kind != ASMPLL_AG_INDEX_AND_SETTING::CONVERTED_LVDS_RECORD) {
            mux_select(index, record->setting, streams);
            continue;
        }
        const int32_t twice = s_chip_model->convert_index(index, k_imsysclk_block, k_imsysclk_block);
        // A failed conversion is no block index: it writes nothing, as a failed first conversion does.
        if (twice == -1)
            continue;
        INTERNAL_ASSERT_TEXT(twice != 1, "index != 1");
        mux_select(twice, record->setting, streams);
    }
}
