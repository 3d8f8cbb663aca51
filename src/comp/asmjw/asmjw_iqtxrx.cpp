// The IQTXRX clock lines' selects and buffers, and the older inter-quad clock buffers.
#include "comp/asmjw/asmjw_iqtxrx.h"

#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmcc_util_export.h"
#include "platform/assembler/asmdb_dirt.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/netlist/cga_interface.h"

#include <functional>

namespace {

using BLOCK = ASMDB_ARCH_GROUP_BLOCK_TYPE;
using SHARED = ASMJW_MODEL_BASE_SHARED;
using STATE = ASMJW_MODEL_BASE_SHARED::ASMJW_SEGMENT_ENUM;

constexpr auto block = asmjw_block;
constexpr auto output_port = asmjw_output_port;

constexpr CDB_RE_TYPE k_line_node = CDB_RE_IQTXRX_LINE_ENUM;
// These four states describe one segment of a line in a quad. mark_line stores them while atoms
// are visited, and the end-of-phase methods of the selects and buffers read them back.
constexpr STATE k_unused = SHARED::ASMJW_SEGMENT_STATE_UNUSED;
constexpr STATE k_alone = SHARED::ASMJW_SEGMENT_USED_ALONE;
constexpr STATE k_upward = SHARED::ASMJW_SEGMENT_USED_UPWARD;
constexpr STATE k_downward = SHARED::ASMJW_SEGMENT_USED_DOWNWARD;

constexpr BLOCK k_cdr_pll = block(230);
constexpr BLOCK k_central_pll = block(234);
constexpr BLOCK k_central_divider = block(240);
constexpr auto k_pll_element = DEV_ELEMENT_HSSI_PLL;
constexpr auto k_cmu_element = DEV_ELEMENT_CMU;
constexpr auto k_row_offset = static_cast<ASMDB_DIRT_TYPE>(13);
constexpr auto k_setting = ASMDB_DIRT_SETTING;

// The segment states live in this shared model, so a mark made through one arch group can be read
// by another. It returns a reference to the one object because a copy would lose those marks.
SHARED& shared_model()
{
    INTERNAL_ASSERT(ASM_MODEL::s_jw_model != nullptr);
    SHARED* shared = ASM_MODEL::s_jw_model->get_base_shared_model();
    INTERNAL_ASSERT_TEXT(shared != NULL, "shared_model != NULL");
    return *shared;
}

// The text is passed in so that the assertion names the element the caller was looking for.
const DEV_ELEMENT_DESC* element_desc(DEV_ELEMENT_ENUM element, const char* text)
{
    const DEV_ELEMENT_DESC* desc = ASM_MODEL::s_ddb_proxy->get_basic_info()->get_element_by_enum(element);
    INTERNAL_ASSERT_TEXT(desc != NULL, text);
    return desc;
}

// Segment states are keyed by quad, so the global id of an element inside a quad is first turned
// into that of its container.
uint32_t quad_of(uint32_t gid)
{
    return shared_model().get_container_device_gid(gid, DEV_ELEMENT_HSSI_QUAD);
}

// A line node: its global id, row and line index.
struct LINE {
    const CDB_RE_NODE* node = nullptr;
    // An illegal id and an index of -1 mark a LINE that has not been filled in; line_of replaces
    // both or stops.
    uint32_t gid = DEV_ILLEGAL_GLOBAL_ID;
    int y = 0;
    int index = -1;
};

LINE line_of(const CDB_RE_NODE* node, const char* gid_text)
{
    // The row and index keep their defaults until the location is read. Both coordinates must
    // exist, since the row decides the direction of a clock and the index decides which line it
    // is.
    LINE line{node, node->get_global_id()};
    INTERNAL_ASSERT_TEXT(line.gid != DEV_ILLEGAL_GLOBAL_ID, gid_text);
    const DEV_LOCATION location = asmjw_die_info()->get_location(line.gid);
    INTERNAL_ASSERT(location.location_exists(DEV_LOCATION_Y));
    INTERNAL_ASSERT(location.location_exists(DEV_LOCATION_INDEX));
    line.y = location[DEV_LOCATION_Y];
    line.index = location[DEV_LOCATION_INDEX];
    return line;
}

// Calls `visit` with every node of the node's fan-outs, set by set, until it answers true.
void for_each_fanout(const CDB_RE_NODE* node, const std::function<bool(const CDB_RE_NODE*)>& visit)
{
    // The return inside the loops ends the whole walk, not just the current set. A fan-out without
    // a node is skipped and does not count as an answer.
    for (const auto& oterm : node->oterms())
        for (const CDB_RE_OBJECT* fanout : oterm->fanouts())
            if (fanout->get_my_node() != nullptr && visit(fanout->get_my_node()))
                return;
}

// The line node that a first line drives: from the first fan-out set that holds line nodes, the last of them of the
// first line's index, else the last of them.
std::optional<LINE> second_line(const LINE& first)
{
    for (const auto& oterm : first.node->oterms()) {
        // The candidate starts empty for each set, so line nodes of different sets are not weighed
        // against each other.
        std::optional<LINE> candidate;
        for (const CDB_RE_OBJECT* fanout : oterm->fanouts()) {
            const CDB_RE_NODE* node = fanout->get_my_node();
            if (node == nullptr || node->get_re_type() != k_line_node)
                continue;
            const LINE line = line_of(node, "gid != DEV_ILLEGAL_GLOBAL_ID");
            // Once a line of the first line's index is held, another index cannot displace it.
            // With first index 0 and fan-outs of index 1, 0, 1, the candidate goes to 1, then to
            // 0, and stays there; a later 0 would replace it.
            if (!candidate || candidate->index != first.index || line.index == first.index)
                candidate = line;
        }
        // The first set with a line node settles the answer, even if a later set holds a better
        // match on the index.
        if (candidate)
            return candidate;
    }
    return std::nullopt;
}

} // namespace

// The selects.

const CDB_RE_NODE* ASMJW_IQTXRX_SEL_STRATEGY::destination_of(const CDB_ATOM_NODE* atom,
                                                             DB_OUTPUT_PORT_TYPE output_port_type,
                                                             CDB_RE_TYPE dest_re_type, uint16_t port_index)
{
    INTERNAL_ASSERT(output_port_type != DB_MAX_OUTPUT_PORT_TYPE);
    INTERNAL_ASSERT(dest_re_type != CDB_RE_ILLEGAL_TYPE);
    const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(output_port_type, port_index);
    // An output that is absent or drives nothing is a normal case: the null result makes the
    // callers leave without a write.
    if (oterm == nullptr || !oterm->has_fanout())
        return nullptr;
    // Crosses from the atom netlist to the routing netlist, where the clock buffer and line nodes
    // are found.
    const CDB_RE_OBJECT* re_oterm = oterm->get_equivalent_re_oterm();
    INTERNAL_ASSERT(re_oterm != NULL);
    // The first fan-out node of the wanted type is taken; it must be a routing resource, or the
    // run stops.
    for (const CDB_RE_OBJECT* fanout : re_oterm->fanouts()) {
        const CDB_RE_NODE* dest_re_node = fanout->get_my_node();
        if (dest_re_node == nullptr || dest_re_node->get_re_type() != dest_re_type)
            continue;
        INTERNAL_ASSERT_TEXT(dest_re_node->is_routing_resource(), "dest_re_node->is_an_interconnect()");
        return dest_re_node;
    }
    return nullptr;
}

// A clock that goes on to a second line is used up or down; one that stops at its first line uses that line alone.
void ASMJW_IQTXRX_SEL_STRATEGY::mark_line(const CDB_ATOM_NODE* atom, const CDB_RE_NODE* first_line)
{
    // Shared by both select strategies. The states it stores are filed under the quad of the
    // driving atom, not under a quad derived from the line.
    const LINE first = line_of(first_line, "iqtxrx1_gid != DEV_ILLEGAL_GLOBAL_ID");
    const uint32_t gid = atom->get_location_index();
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    const uint32_t quad = quad_of(gid);
    INTERNAL_ASSERT_TEXT(first.index != -1, "iqtxrx1_index != ::NEG1");
    const std::optional<LINE> second = second_line(first);
    if (!second) {
        shared_model().use_segment(quad, first.gid, k_alone);
        return;
    }
    // The direction comes from comparing rows, so two joined lines in the same row would have
    // none.
    INTERNAL_ASSERT_TEXT(second->y != first.y, "iqtxrx2_y_location != iqtxrx1_y_location");
    // A first line in row 10 that drives a second in row 20 is used upward; the other way round it
    // is used downward.
    const STATE state = first.y < second->y ? k_upward : k_downward;
    shared_model().use_segment(quad, first.gid, state);
    // The second segment is marked just when it continues the same line index. A clock that
    // changes index leaves a mark on its first segment alone.
    if (second->index == first.index)
        shared_model().use_segment(quad, second->gid, state);
}

namespace {

// The clock output of each block that can drive a line, the clock-buffer node it passes, the select value and the
// error for a type other than the select's.
struct SOURCE_ROW {
    // The block type is the key that process_atom looks up; the port and node type then lead from
    // the atom to its clock buffer.
    BLOCK block_type;
    int port;
    int dest_re_type;
    // The value counts for the strategy of the CLXIV, GALTOR and WJW families. The QUILLON
    // strategy overwrites it with a mask of lines.
    uint32_t value;
    const char* unknown_text;
};

constexpr const char* k_rx_unknown = "unknown arch_type for IQTXRX archgroup";
constexpr const char* k_tx_unknown = "unknown arch_type for TX PMA IQTXRX archgroup";
constexpr const char* k_pcs_unknown = "unknown arch_type for TX/RX PCS IQTXRX archgroup";

constexpr SOURCE_ROW k_sources[] = {
    {BLOCK_JW_RX_PMA, 22, 557, 1, k_rx_unknown},
    {block(222), 22, 561, 1, k_rx_unknown},
    {BLOCK_JW_TX_PMA, 22, 556, 3, k_tx_unknown},
    {block(223), 22, 560, 3, k_tx_unknown},
    {BLOCK_JW_RX_PCS, 22, 559, 2, k_pcs_unknown},
    {BLOCK_JW_TX_PCS, 22, 558, 4, k_pcs_unknown},
    {k_central_divider, 398, 572, 2, "unknown arch_type for ENHANCED CLKDIV IQTXRX archgroup"},
    {BLOCK_JW_CMU, 398, 572, 0, "unknown arch_type for CMU IQTXRX archgroup"},
};

constexpr uint32_t k_select_type = 1173;

} // namespace

// The control flow common to both strategies: find the atom's row, let the virtual
// select_iqtxrx_lines follow the clock and mark the lines, then write the value if a line was
// found. The marks must be complete before process_end_of_phase looks for unused lines.
void ASMJW_IQTXRX_SEL_STRATEGY::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    const auto [index, block_type] = resolved(atom);
    if (index == -1)
        return;
    const SOURCE_ROW* row = nullptr;
    for (const SOURCE_ROW& candidate : k_sources)
        if (candidate.block_type == block_type)
            row = &candidate;
    // A CMU drives the lines only for the arch group of index 0.
    if (row == nullptr || (block_type == BLOCK_JW_CMU && m_asmdb_arch_group->get_index() != 0))
        return;
    // Checked after the row is found, so an atom that cannot drive a line does not trip it
    // whatever the group's type.
    INTERNAL_ASSERT_TEXT(static_cast<uint32_t>(m_asmdb_arch_group->get_type()) == k_select_type, row->unknown_text);
    bool set_bit = false;
    // Preset with the row's value, because a strategy may leave the result untouched.
    uint32_t result = row->value;
    select_iqtxrx_lines(atom, output_port(row->port), static_cast<CDB_RE_TYPE>(row->dest_re_type), 0, &set_bit,
                        &result);
    if (set_bit)
        mux_select(static_cast<uint32_t>(index), result, streams);
}

// The flag sets CLXIV apart, where is_quad_selected splits the quads between arch groups; the
// other two families accept each quad.
ASMJW_IQTXRX_SEL_WJW_STRATEGY::ASMJW_IQTXRX_SEL_WJW_STRATEGY(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_IQTXRX_SEL_STRATEGY(arch_group), m_is_clxiv(asmjw_flag(s_base_family == DEV_FAMILY_CLXIV))
{
    INTERNAL_ASSERT_TEXT(s_base_family == DEV_FAMILY_CLXIV || s_base_family == DEV_FAMILY_GALTOR ||
                             s_base_family == DEV_FAMILY_WJW,
                         "unknown family for ASMJW_IQTXRX_SEL_WJW_STRATEGY");
}

// The selects of these families lie in the PLL blocks: an atom belongs to the group of the PLL block of its place.
void ASMJW_IQTXRX_SEL_WJW_STRATEGY::resolve_index(const CDB_ATOM_NODE* atom, int32_t* index,
                                                  ASMDB_ARCH_GROUP_BLOCK_TYPE* block_type) const
{
    *index = -1;
    *block_type = BLOCK_NO_TYPE;
    const BLOCK group_block = get_block_type();
    const bool is_pma = atom->is_hssi_rx_pma() || atom->is_hssi_tx_pma();
    // An atom of another kind keeps the index -1 and the type BLOCK_NO_TYPE set above, which tells
    // the caller to skip it.
    if (!atom->is_hssi_clock_divider() && !atom->is_hssi_rx_pcs() && !atom->is_hssi_tx_pcs() && !is_pma)
        return;
    long atom_index = -1;
    BLOCK atom_type = BLOCK_NO_TYPE;
    s_jw_model->get_index_and_type(atom, &atom_index, &atom_type);
    bool belongs = false;
    // A divider that is not the central one is compared with BLOCK_NO_TYPE, so it does not belong
    // to a group of either PLL block.
    if (atom->is_hssi_clock_divider())
        belongs = group_block == (atom_type == k_central_divider ? k_central_pll : BLOCK_NO_TYPE);
    else if (atom->is_hssi_rx_pcs() || atom->is_hssi_tx_pcs())
        belongs = group_block == k_cdr_pll;
    else if (atom->is_hssi_rx_pma())
        belongs = group_block == (atom_type == BLOCK_JW_RX_PMA ? k_cdr_pll : k_central_pll);
    else
        belongs = group_block == (atom_type == BLOCK_JW_TX_PMA ? k_cdr_pll : k_central_pll);
    if (!belongs || !is_quad_selected(atom->get_location_index()))
        return;
    INTERNAL_ASSERT(atom_index != -1);
    // The atom's index counts blocks of its own type, but the mux lies in the PLL block, so the
    // index must be converted. The type handed back stays the atom's own, because process_atom
    // uses it to find the row in k_sources.
    const long converted = shared_model().convert_index(atom_index, atom_type, group_block);
    INTERNAL_ASSERT_TEXT(converted != -1, "Unable to convert index");
    *index = static_cast<int32_t>(converted);
    *block_type = atom_type;
}

// On the CLXIV family a quad of type 0 takes its lines from the arch groups of the upper indexes, the other quads
// from the lower ones.
bool ASMJW_IQTXRX_SEL_WJW_STRATEGY::is_quad_selected(uint32_t gid) const
{
    if (!m_is_clxiv)
        return true;
    constexpr int32_t k_groups = 4, k_first_upper = 2;
    const int32_t arch_index = m_asmdb_arch_group->get_index();
    INTERNAL_ASSERT((arch_index >= 0) && (arch_index < 4));
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    // The id may be that of an atom or of a PLL, as both callers' ids lie inside a quad; the quad
    // type is then asked for the quad itself.
    const uint32_t quad_gid = quad_of(gid);
    INTERNAL_ASSERT(quad_gid != DEV_ILLEGAL_GLOBAL_ID);
    ASMJW_ATOM_INFO info;
    s_jw_model->get_clxiv_model()->get_physical_hssi_information(quad_gid, info);
    static_assert(k_first_upper < k_groups);
    // Of the four arch groups, a DQ quad uses 2 and 3.
    if (info.quad_type == ASMJW_ATOM_INFO::ASMJW_DQ)
        return arch_index >= k_first_upper;
    // These two quad types use arch groups 0 and 1. A quad of yet another type is accepted by all
    // four.
    if (info.quad_type == ASMJW_ATOM_INFO::ASMJW_UQ || info.quad_type == ASMJW_ATOM_INFO::ASMJW_UNPAIRED_QUAD)
        return arch_index < k_first_upper;
    return true;
}

// Looks for the one line this arch group stands for. The last parameter is unnamed because the
// row's preset value is already the right one to write.
void ASMJW_IQTXRX_SEL_WJW_STRATEGY::select_iqtxrx_lines(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE output_port_type,
                                                        CDB_RE_TYPE dest_re_type, uint16_t port_index, bool* set_bit,
                                                        uint32_t*)
{
    INTERNAL_ASSERT(set_bit != NULL);
    *set_bit = false;
    const int wanted = m_asmdb_arch_group->get_index() % 2;
    // The start value is the largest unsigned number, so a channel number that was not filled in
    // fails the range check below.
    uint32_t channel_index = static_cast<uint32_t>(-1);
    s_cga_interface->get_uint_data(atom, CGA_UINT_CHANNEL_NUM, &channel_index);
    INTERNAL_ASSERT(channel_index < 6); // the four channels and the two CMU channels of a quad
    const CDB_RE_NODE* dest_re_node = destination_of(atom, output_port_type, dest_re_type, port_index);
    if (dest_re_node == nullptr)
        return;
    const CDB_RE_NODE* first = nullptr;
    // Answering true ends the walk at the first line node of the wanted index; nodes of other
    // types and lines of other indexes are passed over.
    for_each_fanout(dest_re_node, [&](const CDB_RE_NODE* node) {
        if (node->get_re_type() != k_line_node)
            return false;
        if (line_of(node, "iqtxrx1_gid != DEV_ILLEGAL_GLOBAL_ID").index != wanted)
            return false;
        first = node;
        return true;
    });
    // No line of this index means the clock does not concern this group: nothing is marked, and
    // the flag stays false so that nothing is written.
    if (first == nullptr)
        return;
    INTERNAL_ASSERT_TEXT(first != NULL, "iqtxrx_re_node != NULL");
    mark_line(atom, first);
    *set_bit = true;
}

// The lines of each central PLL that no clock uses.
void ASMJW_IQTXRX_SEL_WJW_STRATEGY::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    // The CDR PLL groups have no unused setting to write here, so one group type does the work for
    // the quad.
    if (get_block_type() != k_central_pll)
        return;
    const unsigned long line = m_asmdb_arch_group->get_index() % 2 != 0 ? 1 : 0;
    const DEV_ELEMENT_DESC* pll_elem_desc = element_desc(k_pll_element, "pll_elem_desc != NULL");
    SHARED& shared = shared_model();
    const DEV_DIE_INFO* die = asmjw_die_info();
    const int plls = die->get_num_elements(pll_elem_desc);
    for (int position = 0; position < plls; ++position) {
        const uint32_t pll_gid = die->get_global_id(pll_elem_desc, position);
        INTERNAL_ASSERT(pll_gid != DEV_ILLEGAL_GLOBAL_ID);
        // Starting from -1 makes a channel number that was not filled in fail the assertion.
        int channel_num = -1;
        die->get_int_data(pll_gid, DEV_DIE_INFO_INT_QUAD_CHANNEL_NUM_ID, &channel_num);
        INTERNAL_ASSERT((channel_num < 4) && (channel_num > -1));
        bool is_cmu_channel = false;
        die->get_bool_data(pll_gid, DEV_DIE_INFO_BOOL_IS_HSSI_CMU_CHANNEL, &is_cmu_channel);
        // Just CMU channels with channel number 0 go on, so the remaining PLLs of a quad do not
        // repeat the write. On CLXIV the quad must also belong to this arch group.
        if (!is_cmu_channel || !is_quad_selected(pll_gid) || channel_num != 0)
            continue;
        const uint32_t quad = quad_of(pll_gid);
        // Both segments of the line must be unused. A mark on either one means a clock of this
        // quad uses the line, and its select was written with the atom.
        if (shared.get_segment_state(quad, line, 0) == k_unused && shared.get_segment_state(quad, line, 1) == k_unused)
            mux_select(static_cast<uint32_t>(shared.get_index(pll_gid, k_central_pll)), k_unused, streams);
    }
}

// Every line that the clock reaches counts, whatever its index.
void ASMJW_IQTXRX_SEL_QUILLON_STRATEGY::select_iqtxrx_lines(const CDB_ATOM_NODE* atom,
                                                            DB_OUTPUT_PORT_TYPE output_port_type,
                                                            CDB_RE_TYPE dest_re_type, uint16_t port_index,
                                                            bool* set_bit, uint32_t* result)
{
    // The width of the 32-bit result; the remainder keeps the shift below inside it.
    constexpr int k_mask_bits = 32;
    INTERNAL_ASSERT(set_bit != NULL);
    INTERNAL_ASSERT(result != NULL);
    *set_bit = false;
    *result = 0;
    // The result was cleared above, so the row's value no longer counts. When no buffer node is
    // found the flag stays false and the zero is not written.
    const CDB_RE_NODE* dest_re_node = destination_of(atom, output_port_type, dest_re_type, port_index);
    if (dest_re_node == nullptr)
        return;
    // Only line nodes are lines: other fan-outs of the buffer would mark the line before them once more, with the
    // state of a second line that belongs to neither.
    for_each_fanout(dest_re_node, [&](const CDB_RE_NODE* node) {
        if (node->get_re_type() != k_line_node)
            return false;
        const LINE line = line_of(node, "iqtxrx1_gid != DEV_ILLEGAL_GLOBAL_ID");
        *result |= 1u << (static_cast<uint32_t>(line.index) % k_mask_bits);
        mark_line(atom, node);
        *set_bit = true;
        // Answering false keeps the walk going, as one clock may feed several lines and each must
        // be marked.
        return false;
    });
}

// The mask of the lines that no clock uses, for the CMU of each quad.
void ASMJW_IQTXRX_SEL_QUILLON_STRATEGY::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    // CMU atoms write through the arch group of index 0, while the unused mask goes through index
    // 1, so the two do not write through the same group.
    if (get_block_type() != BLOCK_JW_CMU || m_asmdb_arch_group->get_index() != 1)
        return;
    const DEV_ELEMENT_DESC* cmu_elem_desc = element_desc(k_cmu_element, "cmu_elem_desc != NULL");
    SHARED& shared = shared_model();
    const unsigned long lines = shared.get_total_num_iqtxrxclk();
    const DEV_DIE_INFO* die = asmjw_die_info();
    const int cmus = die->get_num_elements(cmu_elem_desc);
    for (int position = 0; position < cmus; ++position) {
        const uint32_t cmu_gid = die->get_global_id(cmu_elem_desc, position);
        INTERNAL_ASSERT(cmu_gid != DEV_ILLEGAL_GLOBAL_ID);
        const uint32_t quad = quad_of(cmu_gid);
        // A bit is set for a line whose two segments are both unused. With four lines of which 1
        // and 3 are free, the mask is 2 + 8 = 10; a quad with no free line still gets a write, of
        // 0.
        uint32_t mask = 0;
        for (unsigned long line = 0; line < lines; ++line)
            if (shared.get_segment_state(quad, line, 0) == k_unused &&
                shared.get_segment_state(quad, line, 1) == k_unused)
                mask |= 1u << line;
        mux_select(static_cast<uint32_t>(shared.get_index(cmu_gid, BLOCK_JW_CMU)), mask, streams);
    }
}

ASMJW_IQTXRX_SEL::ASMJW_IQTXRX_SEL(const ASMDB_ARCH_GROUP_BASE* arch_group) : ASMJW_ARCH_GROUP(arch_group)
{
    // The family picks the strategy once, at construction. A family outside the cases is an error
    // instead of a silent default.
    switch (s_base_family) {
    case DEV_FAMILY_QUILLON: m_strategy = std::make_unique<ASMJW_IQTXRX_SEL_QUILLON_STRATEGY>(arch_group); break;
    case DEV_FAMILY_CLXIV:
    case DEV_FAMILY_GALTOR:
    case DEV_FAMILY_WJW: m_strategy = std::make_unique<ASMJW_IQTXRX_SEL_WJW_STRATEGY>(arch_group); break;
    default: INTERNAL_ERROR("unknown family for ASMJW_IQTXRX_SEL");
    }
}

// Forwarded unchanged; the strategy holds the same arch group and does the writing itself.
void ASMJW_IQTXRX_SEL::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS& streams)
{
    m_strategy->process_atom(atom, streams);
}

// Must follow the last process_atom of the groups that mark lines, because the strategy reads the
// shared segment states.
void ASMJW_IQTXRX_SEL::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    m_strategy->process_end_of_phase(streams);
}

// The buffers.

namespace {

constexpr const char* k_illegal_configuration = "Illegal IQTXRX configuration.";

struct BUFFER_ROW {
    // The states of the line's segments 0 and 1 in one quad, in that order; the order matters,
    // since unused and alone gives 2 but alone and unused gives 1.
    STATE first, second;
    std::optional<uint32_t> value; // none: the quad's unused direction
};

// A pair that is not listed is an illegal configuration. Here that includes a mix of one directed
// and one unused segment, such as upward and unused.
constexpr BUFFER_ROW k_quillon_buffers[] = {
    {k_unused, k_unused, std::nullopt},
    {k_unused, k_alone, 2},
    {k_alone, k_unused, 1},
    {k_alone, k_alone, 0},
    {k_upward, k_upward, 1},
    {k_downward, k_downward, 2},
};

// These families allow more mixed pairs than QUILLON, such as downward and alone, which gives 0.
// Unused with downward and upward with unused are still missing and stop the run.
constexpr BUFFER_ROW k_wjw_buffers[] = {
    {k_unused, k_unused, std::nullopt},
    {k_unused, k_upward, 2},
    {k_unused, k_alone, 2},
    {k_alone, k_unused, 1},
    {k_alone, k_alone, 0},
    {k_alone, k_upward, 0},
    {k_upward, k_upward, 1},
    {k_downward, k_unused, 1},
    {k_downward, k_downward, 2},
    {k_downward, k_upward, 0},
    {k_downward, k_alone, 0},
};

// Turns the two segment states of a line into its buffer setting. It reads what the selects have
// marked, so calling it before the atoms are done would find segments still unused and give the
// wrong value.
uint32_t buffer_value(std::span<const BUFFER_ROW> rows, uint32_t quad, unsigned long line)
{
    SHARED& shared = shared_model();
    const STATE first = shared.get_segment_state(quad, line, 0);
    const STATE second = shared.get_segment_state(quad, line, 1);
    // A row without a value means that no clock uses the line, and the quad's unused direction is
    // written in its place.
    for (const BUFFER_ROW& row : rows)
        if (row.first == first && row.second == second)
            return row.value ? *row.value : static_cast<uint32_t>(shared.get_unused_dxn(quad));
    INTERNAL_ERROR(k_illegal_configuration);
}

// For each element of the kind that `keep` accepts, its position and the device's setting for its row: the first
// child of the arch group's table whose row offset is the element's Y.
std::vector<std::pair<uint32_t, uint32_t>> row_settings(const ASMDB_ARCH_GROUP_BASE* arch_group,
                                                        DEV_ELEMENT_ENUM element,
                                                        const std::function<bool(uint32_t)>& keep,
                                                        const char* missing_text)
{
    std::vector<std::pair<uint32_t, uint32_t>> settings;
    const DEV_ELEMENT_DESC* quad_elem_desc = element_desc(element, "quad_elem_desc != NULL");
    const ASMDB_DIRT* main_dirt = asm_get_dirt_for_arch_group(ASM_MODEL::s_dirt, arch_group);
    INTERNAL_ASSERT_TEXT((main_dirt != NULL) && main_dirt->is_list_node(),
                         "(main_dirt != NULL) && main_dirt->is_inner_node()");
    // Fetched once, since the same rows are searched again for each element.
    const std::vector<const ASMDB_DIRT*> rows = main_dirt->get_children();
    const DEV_DIE_INFO* die = asmjw_die_info();
    const int count = die->get_num_elements(quad_elem_desc);
    for (int position = 0; position < count; ++position) {
        const uint32_t gid = die->get_global_id(quad_elem_desc, position);
        INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
        // A rejected element is left out but still counts in the position. If the second of three
        // is rejected, the results carry positions 0 and 2, which remain valid as mux indexes.
        if (!keep(gid))
            continue;
        // The element's row is the key into the table; elements that share a Y therefore get the
        // same setting.
        const int y = die->get_location(gid)[DEV_LOCATION_Y];
        const ASMDB_DIRT* found = nullptr;
        for (const ASMDB_DIRT* iq_dirt : rows) {
            INTERNAL_ASSERT_TEXT((iq_dirt != NULL) && iq_dirt->is_list_node(),
                                 "(iq_dirt != NULL) && iq_dirt->is_inner_node()");
            const ASMDB_DIRT* row_offset_dirt = iq_dirt->get_element(k_row_offset);
            INTERNAL_ASSERT((row_offset_dirt != NULL) && row_offset_dirt->is_integer_node());
            // The first row with this offset wins, and a later duplicate would be ignored.
            if (row_offset_dirt->get_integer() == y) {
                found = iq_dirt;
                break;
            }
        }
        // Each accepted element must have a row in the device's table; a gap stops the run instead
        // of leaving the mux unset.
        INTERNAL_ASSERT_TEXT(found != nullptr, missing_text);
        const ASMDB_DIRT* settings_dirt = found->get_element(k_setting);
        INTERNAL_ASSERT((settings_dirt != NULL) && settings_dirt->is_integer_node());
        settings.emplace_back(static_cast<uint32_t>(position), static_cast<uint32_t>(settings_dirt->get_integer()));
    }
    return settings;
}

// The quads in the die's order, with the writer of a value at a quad's position.
template <class VISIT>
void for_each_quad(VISIT visit)
{
    const DEV_ELEMENT_DESC* quad_elem_desc = element_desc(DEV_ELEMENT_HSSI_QUAD, "quad_elem_desc != NULL");
    // Called for its assertions alone, so that a missing model stops the run before the first
    // visit.
    shared_model();
    const DEV_DIE_INFO* die = asmjw_die_info();
    const int quads = die->get_num_elements(quad_elem_desc);
    for (int position = 0; position < quads; ++position) {
        const uint32_t gid = die->get_global_id(quad_elem_desc, position);
        INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
        // The visitor gets the position, which serves as mux index, and the global id, which finds
        // the quad's segment states.
        visit(static_cast<uint32_t>(position), gid);
    }
}

} // namespace

// An index that gives no line of the quad would read segments that the cache does not have.
unsigned long ASMJW_INTERQUAD_TXRX_CLOCK_BUFFERS_STRATEGY::checked_line(int32_t line)
{
    // The test for a negative line comes first, because the cast would turn -1 into a huge
    // unsigned number.
    INTERNAL_ASSERT_TEXT(line >= 0 && static_cast<unsigned long>(line) < shared_model().get_total_num_iqtxrxclk(),
                         "IQTXRX buffer of a line that the quad does not have");
    return static_cast<unsigned long>(line);
}

ASMJW_INTERQUAD_TXRX_CLOCK_BUFFERS_WJW_STRATEGY::ASMJW_INTERQUAD_TXRX_CLOCK_BUFFERS_WJW_STRATEGY(
    const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_INTERQUAD_TXRX_CLOCK_BUFFERS_STRATEGY(arch_group), m_is_clxiv(asmjw_flag(s_base_family == DEV_FAMILY_CLXIV))
{
    INTERNAL_ASSERT_TEXT(s_base_family == DEV_FAMILY_CLXIV || s_base_family == DEV_FAMILY_GALTOR ||
                             s_base_family == DEV_FAMILY_WJW,
                         "unknown family for ASMJW_INTERQUAD_TXRX_CLOCK_BUFFERS_WJW_STRATEGY");
}

// The same split as for the selects, but over six arch groups: a DQ quad uses 3 to 5, the other
// two named types use 0 to 2, and any further type is accepted by each group.
bool ASMJW_INTERQUAD_TXRX_CLOCK_BUFFERS_WJW_STRATEGY::is_quad_selected(uint32_t gid) const
{
    if (!m_is_clxiv)
        return true;
    constexpr int32_t k_first_upper = 3;
    const int32_t arch_index = m_asmdb_arch_group->get_index();
    INTERNAL_ASSERT((arch_index >= 0) && (arch_index < 6));
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    // Both callers pass the id of a quad, which is used as it is; an element inside a quad is
    // first turned into its container.
    const uint32_t quad_gid = asmjw_die_info()->get_element_enum(gid) == DEV_ELEMENT_HSSI_QUAD ? gid : quad_of(gid);
    INTERNAL_ASSERT(quad_gid != DEV_ILLEGAL_GLOBAL_ID);
    ASMJW_ATOM_INFO info;
    s_jw_model->get_clxiv_model()->get_physical_hssi_information(quad_gid, info);
    if (info.quad_type == ASMJW_ATOM_INFO::ASMJW_DQ)
        return arch_index >= k_first_upper;
    if (info.quad_type == ASMJW_ATOM_INFO::ASMJW_UQ || info.quad_type == ASMJW_ATOM_INFO::ASMJW_UNPAIRED_QUAD)
        return arch_index < k_first_upper;
    return true;
}

// Indexes 0 and 3 take the device's setting; the others the direction of line 0 (indexes 1 and 4) or line 1.
void ASMJW_INTERQUAD_TXRX_CLOCK_BUFFERS_WJW_STRATEGY::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    constexpr int32_t k_per_line_group = 3;
    const int32_t arch_index = m_asmdb_arch_group->get_index();
    const auto selected = [this](uint32_t gid) { return is_quad_selected(gid); };
    // Just 0 and 3 pass. The bounds are needed because other multiples of three, such as 6 or -3,
    // also leave no remainder.
    if (arch_index % k_per_line_group == 0 && arch_index >= 0 && arch_index < 2 * k_per_line_group) {
        for (const auto& [position, value] : row_settings(m_asmdb_arch_group, DEV_ELEMENT_HSSI_QUAD, selected,
                                                          "failed to find QUAD data for IQTXRXCLK processing"))
            mux_select(position, value, streams);
        return;
    }
    // Index 4 gives 4 % 3 - 1 = 0 and index 5 gives 1. An index of 6 gives -1, and -1 gives -2, so
    // both stop at the check.
    const unsigned long line = checked_line(arch_index % k_per_line_group - 1);
    // A quad that belongs to the other half of the arch groups is skipped here and not even looked
    // up, so its segment states cannot raise an error in this group.
    for_each_quad([&](uint32_t position, uint32_t gid) {
        if (is_quad_selected(gid))
            mux_select(position, buffer_value(k_wjw_buffers, gid, line), streams);
    });
}

void ASMJW_INTERQUAD_TXRX_CLOCK_BUFFERS_QUILLON_STRATEGY::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    // Here the arch group's index is the line itself, with no group reserved for device settings,
    // and each quad gets a write.
    const unsigned long line = checked_line(m_asmdb_arch_group->get_index());
    for_each_quad([&](uint32_t position, uint32_t gid) {
        mux_select(position, buffer_value(k_quillon_buffers, gid, line), streams);
    });
}

ASMJW_INTERQUAD_TXRX_CLOCK_BUFFERS::ASMJW_INTERQUAD_TXRX_CLOCK_BUFFERS(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_ARCH_GROUP(arch_group)
{
    // The same family split as for the selects, so that the states marked there are read with the
    // table that fits them.
    switch (s_base_family) {
    case DEV_FAMILY_QUILLON:
        m_strategy = std::make_unique<ASMJW_INTERQUAD_TXRX_CLOCK_BUFFERS_QUILLON_STRATEGY>(arch_group);
        break;
    case DEV_FAMILY_CLXIV:
    case DEV_FAMILY_GALTOR:
    case DEV_FAMILY_WJW:
        m_strategy = std::make_unique<ASMJW_INTERQUAD_TXRX_CLOCK_BUFFERS_WJW_STRATEGY>(arch_group);
        break;
    default: INTERNAL_ERROR("unknown family for ASMJW_INTERQUAD_TXRX_CLOCK_BUFFERS");
    }
}

// Buffers depend on the marked lines and not on single atoms, so the work is done here, after the
// selects have seen the atoms.
void ASMJW_INTERQUAD_TXRX_CLOCK_BUFFERS::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    m_strategy->process_end_of_phase(streams);
}

// The older buffers.

ASMJW_INTERQUAD_CLOCK_BUFFERS::ASMJW_INTERQUAD_CLOCK_BUFFERS(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_ARCH_GROUP(arch_group), m_quad_element(DEV_ELEMENT_HSSI_QUAD)
{
    // Chooses which element's position numbers the muxes: the CMU for LOWBECK, the quad for the
    // other three. QUILLON is not among the cases and ends in the error.
    switch (s_base_family) {
    case DEV_FAMILY_LOWBECK: m_quad_element = k_cmu_element; break;
    case DEV_FAMILY_CLXIV:
    case DEV_FAMILY_GALTOR:
    case DEV_FAMILY_WJW: m_quad_element = DEV_ELEMENT_HSSI_QUAD; break;
    default: INTERNAL_ERROR("unknown family for ASMJW_INTERQUAD_CLOCK_BUFFERS");
    }
}

void ASMJW_INTERQUAD_CLOCK_BUFFERS::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    // Accepts each element, so there is no split by quad type as in the newer buffers.
    const auto every = [](uint32_t) { return true; };
    // The values come straight from the device's table by row; no segment state is read, so this
    // does not depend on what the selects have marked.
    for (const auto& [position, value] :
         row_settings(m_asmdb_arch_group, m_quad_element, every, "failed to find QUAD/CMU data for IQCLK processing"))
        mux_select(position, value, streams);
}
