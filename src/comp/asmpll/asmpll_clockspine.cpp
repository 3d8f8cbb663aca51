/*
 * Turns clock buffer, clock burst, clock select and pclk atoms into settings, with a class for
 * each family of arch group. The process_atom methods first test the shared s_atom_asm_index and
 * s_atom_block_type, which must already describe the atom passed in; an index of -1 or an
 * unsuitable block type ends the call with nothing written. The value then comes from the model's
 * records, an enum parameter, an input's inversion or the routing behind the clock input, and
 * mux_select puts it in the streams. The feedback class needs no atom: it walks the die's clkbuf
 * clusters when the phase ends.
 */
#include "comp/asmpll/asmpll_groups.h"
#include "comp/h/asmcc_chip_model_export.h"
#include "comp/h/asmcc_netlist_faq_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cga_interface.h"

using namespace asmpll;

namespace {

// Both ends belong to the range, so it covers the same five values as k_clkbuf_blocks further
// down; a change to one list calls for the same change to the other.
constexpr int k_first_clkbuf_block = 285, k_last_clkbuf_block = 289;

bool is_clkbuf_block(ASMDB_ARCH_GROUP_BLOCK_TYPE type)
{
    return type >= k_first_clkbuf_block && type <= k_last_clkbuf_block;
}

// Narrower than is_clkbuf_block: 285 and 287 fail here, so an atom of type 287 can write an input
// select but no premux select.
bool is_premux_block(ASMDB_ARCH_GROUP_BLOCK_TYPE type)
{
    return type == 286 || type == 288 || type == 289;
}

// Serves only an assertion, so a further input select type has to be added here before a group of
// that type can process a matching atom.
bool is_input_select_type(ASMDB_ARCH_GROUP_TYPE type)
{
    return (type >= 2718 && type <= 2721) || type == 2734;
}

} // namespace

// The key is the location plus this group's type and index, so two groups asking about one
// location can get different records. The base get_28nm_model raises an internal error, so the
// model in use has to supply its own.
ASMPLL_SETTING_LIST ASMPLL_MODEL_RECORD_GROUP::get_records(uint32_t gid) const
{
    return s_asmpll_model->get_28nm_model()->get_clkbuf_ag_index_and_setting(gid, m_asmdb_arch_group->get_type(),
                                                                             m_asmdb_arch_group->get_index());
}

// Applies the records in list order at one index, which the caller chooses: the atom's own or that
// of its cluster. An empty list writes nothing.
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
    // Checked only after the atom has matched, so a group of an unknown type goes unnoticed until
    // an atom of its block type arrives.
    INTERNAL_ASSERT_TEXT(is_input_select_type(m_asmdb_arch_group->get_type()),
                         "unknown arch_type for ASMPLL_CLKBUF_INPUT_SELECT archgroup");
    write_records(get_records(atom->get_location_index()), s_atom_asm_index, streams);
}

// The records are looked up by the atom's location but written at the index of the cluster that
// contains it. That is why the group's block type is compared with the cluster's and not, as in
// the plain input select, with the atom's.
void ASMPLL_CLKBUF_PREMUX_IQCLK_INPUT_SELECT::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (s_atom_asm_index == -1 || !is_premux_block(s_atom_block_type))
        return;
    const ASMPLL_SETTING_LIST records = get_records(atom->get_location_index());
    const uint32_t cluster =
        s_chip_model->get_container_device_gid(atom->get_location_index(), k_clkbuf_cluster_element, -1);
    INTERNAL_ASSERT_TEXT(cluster != k_illegal_gid, "gid != DEV_ILLEGAL_GLOBAL_ID");
    // A cluster may be a block of several types: the one of the group's type is the one that it writes.
    const auto [index, cluster_block] =
        s_chip_model->get_index_and_type_as(k_clkbuf_cluster_element, cluster, get_block_type());
    if (cluster_block == get_block_type())
        write_records(records, index, streams);
}

// Gives 1 when there is no netlist FAQ to ask; the short circuit also keeps the null pointer from
// being used. Otherwise the FAQ's answer comes back as 0 or 1.
int ASMPLL_CLKBUF_FPLL_FEEDBACK::query_end_of_phase()
{
    return s_netlist_faq == nullptr || s_netlist_faq->generate_netlist_with_prewired_periphery();
}

// Looks up the records by the cluster's own gid instead of an atom's location, so a cluster gets
// its feedback settings whether or not an atom uses it.
void ASMPLL_CLKBUF_FPLL_FEEDBACK::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    const DEV_ELEMENT_DESC* clusters = s_ddb_proxy->get_basic_info()->get_element_by_enum(k_clkbuf_cluster_element);
    INTERNAL_ASSERT_TEXT(clusters != nullptr, "clkbuf_cluster_elem_desc != NULL");
    const DEV_DIE_INFO& die = *s_ddb_proxy->get_die_info();
    for (int element = 0; element < die.get_num_elements(clusters); ++element) {
        const uint32_t gid = die.get_global_id(clusters, element);
        INTERNAL_ASSERT_TEXT(gid != k_illegal_gid, "gid != DEV_ILLEGAL_GLOBAL_ID");
        const auto [index, cluster_block] =
            s_chip_model->get_index_and_type_as(k_clkbuf_cluster_element, gid, get_block_type());
        // Clusters that are no block of this group's type are passed over, since the index
        // returned for them would not belong to this group.
        if (cluster_block == get_block_type())
            write_records(get_records(gid), index, streams);
    }
}

namespace {

// Looks at the shared statics, not at an atom, so it is valid only while they describe the current
// one. The type must equal the group's and also be listed: a 287 atom in a 287 group passes with
// k_clkbuf_blocks but fails with k_top_and_side_clkbuf_blocks.
bool passes_entry_test(const ASMPLL_ARCH_GROUP& group, std::initializer_list<int> block_types)
{
    const ASMDB_ARCH_GROUP_BLOCK_TYPE type = ASM_MODEL::s_atom_block_type;
    return ASM_MODEL::s_atom_asm_index != -1 && type == group.get_block_type() &&
           std::ranges::find(block_types, static_cast<int>(type)) != block_types.end();
}

const std::initializer_list<int> k_clkbuf_blocks = {285, 286, 287, 288, 289};
const std::initializer_list<int> k_top_and_side_clkbuf_blocks = {285, 286};
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_top_bottom_block = BLOCK_CLKBUF_TB;

// Ties an arch group type to the enum parameter it copies and to the kind of atom that carries it.
// Type 2737, for example, takes parameter 3517 from a clock burst and ignores clock buffers.
struct CGA_ENUM_ROW {
    int type;
    bool on_clock_buffer; // else on a clock burst
    int parameter;
};

constexpr CGA_ENUM_ROW k_clkbuf_enum_rows[] = {
    {2725, true, 42}, {2726, true, 132}, {2735, true, 205}, {2737, false, 3517}, {2738, false, 3518},
};

constexpr CGA_ENUM_DATA_ENUM k_switch_mode = static_cast<CGA_ENUM_DATA_ENUM>(206);
constexpr int k_switch_mode_dynamic = 1;
constexpr uint32_t k_switch_select_value = 4;
constexpr DB_OUTPUT_PORT_TYPE k_burst_output = DB_BURST_CLOCK_OUT;
constexpr DB_INPUT_PORT_TYPE k_burst_fanout_port = DB_CLOCK_ENABLE;

// The input whose inversion a type writes, and what the atom must be.
struct INVERSION_ROW {
    int type;
    // A pointer to member, so that the table itself picks the test which process_atom runs on the
    // atom.
    bool (CDB_ATOM_NODE::*is_kind)() const;
    int port;
    bool first_terminal; // terminal index 0 whatever the arch group's index
    bool checks_gckdrv;  // skipped unless a "GCKDRV" element on the path agrees with the index
};

// In rows 2741 and 2743 the group's index does not choose a terminal; it is compared with the
// parity of an index found on the input path.
const INVERSION_ROW k_inversion_rows[] = {
    {2739, &CDB_ATOM_NODE::is_clkburst, 3608, false, false}, {2740, &CDB_ATOM_NODE::is_clkburst, 3609, false, false},
    {2741, &CDB_ATOM_NODE::is_clkburst, 3610, true, true},   {2742, &CDB_ATOM_NODE::is_clkbuf, 8, false, false},
    {2743, &CDB_ATOM_NODE::is_clkbuf, 69, true, true},       {2744, &CDB_ATOM_NODE::is_clkselect, 272, false, false},
};
constexpr int k_burst_driven_inversion = 2742;

constexpr DEV_FAMILY_ENUM k_base_obrelv = DEV_FAMILY_OBRELV;
constexpr DEV_FAMILY_ENUM k_base_halvernv = DEV_FAMILY_HALVERNV;
const std::initializer_list<int> k_pclk_core_blocks = {327, 315, 328, 316, 351, 339, 352, 340};
// Not among k_pclk_core_blocks, so one atom never gets both a source kind and a pclk source.
constexpr ASMDB_ARCH_GROUP_BLOCK_TYPE k_pclk_spine_block = block_type(303);
constexpr CDB_RE_TYPE k_pclk_source_re = re_type(604);
constexpr CDB_RE_TYPE k_pclk_pass_re = CDB_RE_GLOBAL_LOCAL_SEL;
constexpr CDB_RE_TYPE k_pclk_internal_re = CDB_RE_CORE_BOUNDARY_ENUM;

// These numbers are written as settings, so their values matter and not just their order.
enum PCLK_SOURCE : uint32_t { FROM_CORE = 0, FROM_TRANSCEIVER = 1, FROM_OTHER = 2 };

// Steps one routing element back. An element without a driver is an internal error, so callers
// need not test for it.
CDB_RE_TYPE type_of_driver(const CDB_RE_NODE* node)
{
    const CDB_RE_NODE* driver = node->get_source_node();
    INTERNAL_ASSERT_TEXT(driver != nullptr, "re_source != NULL");
    return driver->get_re_type();
}

} // namespace

// An unconnected input yields no value, which callers take as "write nothing", as distinct from a
// 0 for "not inverted".
std::optional<uint32_t> asmpll_inversion(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, uint16_t index)
{
    const CDB_ATOM_ITERM* input = atom->get_input_term_by_type(port, index);
    if (!cdb_is_connected(input))
        return std::nullopt;
    // A tied input is expressed as the port's floating level, inverted or not. On a port that
    // floats high, VCC gives 0 and ground gives 1; on one that does not, VCC gives 1 and ground
    // gives 0.
    if (input->is_vcc_or_gnd())
        return input->is_vcc() != atom->floats_high(port) ? 1 : 0;
    return input->is_inverted() ? 1 : 0;
}

void ASMPLL_CLKBUF_CGA_ENUM::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (!(atom->is_clkbuf() || atom->is_clkburst()) || !passes_entry_test(*this, k_clkbuf_blocks))
        return;
    const auto* row =
        std::ranges::find(k_clkbuf_enum_rows, static_cast<int>(m_asmdb_arch_group->get_type()), &CGA_ENUM_ROW::type);
    INTERNAL_ASSERT_TEXT(row != std::end(k_clkbuf_enum_rows), "Unknown arch_type for ASMPLL_CLKBUF_CGA_ENUM archgroup");
    // The group's type is known but its parameter belongs to the other kind of atom, so this is a
    // normal skip and not an error.
    if (atom->is_clkbuf() != row->on_clock_buffer)
        return;
    int value = -1;
    // The read takes place inside the assertion, so value is filled only because the macro
    // evaluates its condition.
    INTERNAL_ASSERT_TEXT(s_cga_interface->get_enum_data(atom, static_cast<CGA_ENUM_DATA_ENUM>(row->parameter), &value),
                         "Illegal clock buffer state");
    mux_select(s_atom_asm_index, static_cast<uint32_t>(value), streams);
}

// Writes only when the mode is dynamic; an atom in another mode leaves the streams as they were.
void ASMPLL_CLKBUF_DYANMIC_SWITCH_CLK_SELECT::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (!atom->is_clkselect() || !passes_entry_test(*this, k_top_and_side_clkbuf_blocks))
        return;
    int mode = -1;
    INTERNAL_ASSERT_TEXT(s_cga_interface->get_enum_data(atom, k_switch_mode, &mode), "Illegal clock select state");
    // The top/bottom (285) and left/right (286) switch-select enumerations both call the dynamic switch 4.
    if (mode == k_switch_mode_dynamic)
        mux_select_cga_enum(s_atom_asm_index, k_switch_select_value, streams);
}

void ASMPLL_CLKBUF_BURST_ENABLE::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (!atom->is_clkburst() || !passes_entry_test(*this, k_top_and_side_clkbuf_blocks))
        return;
    const CDB_ATOM_OTERM* output = atom->get_output_term_by_type(k_burst_output, 0);
    // Only the first fanout decides. The connection test comes first because the fanout is asked
    // of the output itself, and a 0 is never written.
    if (cdb_is_connected(output) && output->get_first_fanout()->is_used_as(k_burst_fanout_port))
        mux_select(s_atom_asm_index, 1, streams);
}

void ASMPLL_CLKBUF_PROG_INV::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (!(atom->is_clkbuf() || atom->is_clkburst() || atom->is_clkselect()) ||
        !passes_entry_test(*this, k_clkbuf_blocks))
        return;
    // The group's type selects the row, and the row says which atoms, port and terminal count.
    const auto* row =
        std::ranges::find(k_inversion_rows, static_cast<int>(m_asmdb_arch_group->get_type()), &INVERSION_ROW::type);
    INTERNAL_ASSERT_TEXT(row != std::end(k_inversion_rows), "Unknown arch_type for ASMPLL_CLKBUF_PROG_INV archgroup");
    if (!(atom->*row->is_kind)())
        return;
    const int32_t group_index = m_asmdb_arch_group->get_index();
    // The whole "or" is the condition of the choice. Type 2739 with group index 3 reads terminal
    // 3, with index -1 terminal 0, and type 2741 reads terminal 0 in either case.
    const auto terminal = static_cast<uint16_t>(row->first_terminal || group_index == -1 ? 0 : group_index);
    const DB_INPUT_PORT_TYPE port = input_port(row->port);
    // For this type, a clock buffer input that a clock burst drives gets no inversion setting at
    // all, not even a 0.
    if (row->type == k_burst_driven_inversion) {
        const CDB_ATOM_ITERM* input = atom->get_input_term_by_type(port, terminal);
        if (is_driven(input) && input->get_source() != nullptr && input->get_source()->get_my_node()->is_clkburst())
            return;
    }
    // Only a GCKDRV element that is found can stop the write: with blc_index 5 the parity is 1, so
    // group index 0 returns and group index 1 goes on. When the search finds none, or the block is
    // the top/bottom one, the setting is written whatever the index.
    if (row->checks_gckdrv && s_atom_block_type != k_top_bottom_block) {
        uint32_t blc_index = k_no_index;
        if (asmcc_check_for_specific_re_on_input_path(atom, port, 0, k_clkbuf_cluster_re, "GCKDRV", -1, true,
                                                      &blc_index) &&
            static_cast<uint32_t>(group_index) != (blc_index & 1))
            return;
    }
    if (const std::optional<uint32_t> value = asmpll_inversion(atom, port, terminal))
        mux_select(s_atom_asm_index, *value, streams);
}

// The base family fixes the encoding used by write_source_kind: three source kinds for one family,
// a plain yes or no for the other. Another family stops here, before an atom is processed.
ASMPLL_PCLK_INTERNAL_GLOBAL_SELECT::ASMPLL_PCLK_INTERNAL_GLOBAL_SELECT(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMPLL_ARCH_GROUP(arch_group), m_check_source_kind(s_base_family == k_base_obrelv)
{
    INTERNAL_ASSERT_TEXT(s_base_family == k_base_obrelv || s_base_family == k_base_halvernv, "Unsupported Family");
}

void ASMPLL_PCLK_INTERNAL_GLOBAL_SELECT::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    if (s_atom_asm_index == -1 || s_atom_block_type != get_block_type())
        return;
    if (std::ranges::find(k_pclk_core_blocks, static_cast<int>(s_atom_block_type)) != k_pclk_core_blocks.end())
        write_source_kind(atom, streams);
    if (s_atom_block_type == k_pclk_spine_block)
        write_pclk_source(atom, streams);
}

// The two encodings disagree about the core: without the source kind check a core source is
// written as 1, with it as FROM_CORE, which is 0.
void ASMPLL_PCLK_INTERNAL_GLOBAL_SELECT::write_source_kind(const CDB_ATOM_NODE* atom,
                                                           ASMDB_SETTING_STREAMS& streams) const
{
    std::vector<CDB_RE_NODE*> core_elements;
    const bool from_core = asmcc_find_core_res_to_input(atom, k_clock_port, 0, core_elements);
    if (!m_check_source_kind) {
        mux_select(s_atom_asm_index, from_core ? 1 : 0, streams);
        return;
    }
    if (from_core) {
        mux_select(s_atom_asm_index, FROM_CORE, streams);
        return;
    }
    // Without a driven input there is no source kind to write: nothing, rather than a setting of all ones.
    const CDB_ATOM_ITERM* input = atom->get_input_term_by_type(k_clock_port, 0);
    if (!is_driven(input) || input->get_source() == nullptr)
        return;
    const CDB_ATOM_NODE* driver = input->get_source()->get_my_node();
    // Either direction counts: a transmit or a receive interface as driver gives FROM_TRANSCEIVER.
    const bool from_transceiver = driver->is_hssi_tx_pld_pcs_interface() || driver->is_hssi_rx_pld_pcs_interface();
    mux_select(s_atom_asm_index, from_transceiver ? FROM_TRANSCEIVER : FROM_OTHER, streams);
}

// Follows the routing back from the clock input. The first useful source must be of
// k_pclk_source_re; the type of the element driving it decides the setting.
void ASMPLL_PCLK_INTERNAL_GLOBAL_SELECT::write_pclk_source(const CDB_ATOM_NODE* atom,
                                                           ASMDB_SETTING_STREAMS& streams) const
{
    const CDB_ATOM_ITERM* input = atom->get_input_term_by_type(k_clock_port, 0);
    if (!is_driven(input))
        return;
    const CDB_RE_NODE* source = s_re_proxy->get_first_useful_re_source(input->get_equivalent_re_iterm());
    INTERNAL_ASSERT_TEXT(source != nullptr, "re_source != NULL");
    INTERNAL_ASSERT_TEXT(source->get_re_type() == k_pclk_source_re, "Illegal RE type");
    // At most one pass element is stepped over, in which case the type is taken from the driver
    // one step further back. The setting is 1 for k_pclk_internal_re and 0 for other types.
    CDB_RE_TYPE type = type_of_driver(source);
    if (type == k_pclk_pass_re)
        type = type_of_driver(source->get_source_node());
    mux_select(s_atom_asm_index, type == k_pclk_internal_re ? 1 : 0, streams);
}
