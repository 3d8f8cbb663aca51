#include "comp/asmpll/asmpll_groups.h"
#include "comp/h/asmcc_chip_model_export.h"
#include "comp/h/asmcc_netlist_faq_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"

using namespace asmpll;

namespace {

constexpr int k_first_clkbuf_block = 285, k_last_clkbuf_block = 289;

bool is_clkbuf_block(ASMDB_ARCH_GROUP_BLOCK_TYPE type)
{
    return type >= k_first_clkbuf_block && type <= k_last_clkbuf_block;
}

bool is_premux_block(ASMDB_ARCH_GROUP_BLOCK_TYPE type)
{
    return type == 286 || type == 288 || type == 289;
}

bool is_input_select_type(ASMDB_ARCH_GROUP_TYPE type)
{
    return (type >= 2718 && type <= 2721) || type == 2734;
}

} // namespace

ASMPLL_SETTING_LIST ASMPLL_MODEL_RECORD_GROUP::get_records(uint32_t gid) const
{
    return s_asmpll_model->get_28nm_model()->get_clkbuf_ag_index_and_setting(gid, m_asmdb_arch_group->get_type(),
                                                                             m_asmdb_arch_group->get_index());
}

void ASMPLL_MODEL_RECORD_GROUP::write_records(const ASMPLL_SETTING_LIST& records, uint32_t index,
                                              ASMDB_SETTING_STREAMS& streams) const
{
    for (const ASMPLL_AG_INDEX_AND_SETTING* record : records)
        mux_select(index, record->setting, streams);
}

void ASMPLL_CLKBUF_INPUT_SELECT::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (s_atom_asm_index == -1 || s_atom_block_type != get_block_type() || !is_clkbuf_block(s_atom_block_type))
        return;
    INTERNAL_ASSERT_TEXT(is_input_select_type(m_asmdb_arch_group->get_type()),
                         "unknown arch_type for ASMPLL_CLKBUF_INPUT_SELECT archgroup");
    write_records(get_records(atom->get_location_index()), s_atom_asm_index, streams);
}

void ASMPLL_CLKBUF_PREMUX_IQCLK_INPUT_SELECT::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (s_atom_asm_index == -1 || !is_premux_block(s_atom_block_type))
        return;
    const ASMPLL_SETTING_LIST records = get_records(atom->get_location_index());
    const uint32_t cluster =
        s_chip_model->get_container_device_gid(atom->get_location_index(), k_clkbuf_cluster_element, -1);
    INTERNAL_ASSERT_TEXT(cluster != k_illegal_gid, "gid != DEV_ILLEGAL_GLOBAL_ID");
    int32_t index = -1;
    ASMDB_ARCH_GROUP_BLOCK_TYPE cluster_block = BLOCK_NO_TYPE;
    s_chip_model->get_index_and_type(k_clkbuf_cluster_element, cluster, &index, &cluster_block);
    if (cluster_block == get_block_type())
        write_records(records, index, streams);
}

int ASMPLL_CLKBUF_FPLL_FEEDBACK::query_end_of_phase()
{
    return s_netlist_faq == nullptr || s_netlist_faq->generate_netlist_with_prewired_periphery();
}

void ASMPLL_CLKBUF_FPLL_FEEDBACK::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    const DEV_ELEMENT_DESC* clusters = s_ddb_proxy->get_basic_info()->get_element_by_enum(k_clkbuf_cluster_element);
    INTERNAL_ASSERT_TEXT(clusters != nullptr, "clkbuf_cluster_elem_desc != NULL");
    const DEV_DIE_INFO& die = *s_ddb_proxy->get_die_info();
    for (int element = 0; element < die.get_num_elements(clusters); ++element) {
        const uint32_t gid = die.get_global_id(clusters, element);
        INTERNAL_ASSERT_TEXT(gid != k_illegal_gid, "gid != DEV_ILLEGAL_GLOBAL_ID");
        int32_t index = -1;
        ASMDB_ARCH_GROUP_BLOCK_TYPE cluster_block = BLOCK_NO_TYPE;
        s_chip_model->get_index_and_type(k_clkbuf_cluster_element, gid, &index, &cluster_block);
        if (cluster_block == get_block_type())
            write_records(get_records(gid), index, streams);
    }
}
