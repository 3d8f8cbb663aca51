// The buffers of the IQ clock lines and the settings of the four clock networks that the 28-nm model routed.
#include "comp/asmjw/asmjw_pm_pma3.h"
#include "comp/asmjw/asmjw_re_path.h"
#include "comp/h/asmcc_chip_model_export.h"
#include "comp/h/asmcc_proxy_export.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_node.h"

namespace {

// The triplet that holds a routing element.
uint32_t triplet_at(const CDB_RE_NODE* node)
{
    const uint32_t gid = node->get_global_id();
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    const DEV_DIE_INFO& die = *ASM_MODEL::s_ddb_proxy->get_die_info();
    const DEV_LOCATION location = die.get_location(gid);
    // Only X and Y are carried over, which drops the element's position within that location. The
    // die must therefore have a triplet at the same X and Y, or the assertion below stops.
    const uint32_t triplet = die.get_global_id(DEV_ELEMENT_HSSI_PMA_TRIPLET,
                                               DEV_LOCATION(location[DEV_LOCATION_X], location[DEV_LOCATION_Y]));
    INTERNAL_ASSERT_TEXT(triplet != DEV_ILLEGAL_GLOBAL_ID, "gid != DEV_ILLEGAL_GLOBAL_ID");
    return triplet;
}

// The node that the routing output's only fan-out belongs to.
const CDB_RE_NODE* only_fanout(const CDB_RE_OBJECT* oterm, std::string_view text)
{
    // The text comes from the caller so that the message names the caller's condition. A missing
    // terminal fails in the same way as a fan-out count other than one.
    INTERNAL_ASSERT_TEXT(oterm && oterm->fanouts().size() == 1, text);
    return oterm->fanouts().front()->get_my_node();
}

// The tolerant counterpart of only_fanout: a missing output or an empty fan-out list gives null,
// and further fan-outs beyond the first are ignored.
const CDB_RE_NODE* first_fanout(const CDB_RE_NODE* node)
{
    const CDB_RE_OBJECT* oterm = node->get_single_oterm();
    return oterm && !oterm->fanouts().empty() ? oterm->fanouts().front()->get_my_node() : nullptr;
}

// This type and the next one tell which routing elements process_atom follows from a source: the
// channel's for receiver clocks, the triplet's for the others.
constexpr CDB_RE_TYPE k_channel_re = CDB_RE_HSSI_CHANNEL_ENUM;
constexpr CDB_RE_TYPE k_triplet_re = CDB_RE_HSSI_PMA_TRIPLET_RE_ENUM;
// The clock sources sit at offset 9 from a triplet's base type, as is_pma3_sub_block counts it.
constexpr int k_buffer_offset[] = {9};

} // namespace

// How the reference and the receiver IQ clocks run from triplet to triplet.
struct ASMJW_PM_PMA3_IQCLK_BUF_EN::CHAIN {
    DEV_ELEMENT_ENUM source_container; // the source's own block
    DB_OUTPUT_PORT_TYPE source_output;
    std::string_view stop;       // the chain ends here
    std::string_view line;       // the buffered line of a triplet
    std::string_view outputs[2]; // towards the neighbouring triplets
    // Selects the route in process_atom: false expects the triplet's line directly behind the
    // source, true passes through the channel's output and select first.
    bool is_receiver;
};

// Both chains start from the same output port type; what differs at the source is the container, a
// triplet here and a channel for the receiver clocks.
const ASMJW_PM_PMA3_IQCLK_BUF_EN::CHAIN ASMJW_PM_PMA3_IQCLK_BUF_EN::REFERENCE{DEV_ELEMENT_HSSI_PMA_TRIPLET,
                                                                              DB_PMA_CLOCK_OUTPUT_7752,
                                                                              "LC_PLL_REFCLK_RE",
                                                                              "REF_IQCLK_RE",
                                                                              {"REF_IQCLK_B_OUT", "REF_IQCLK_T_OUT"},
                                                                              false};
const ASMJW_PM_PMA3_IQCLK_BUF_EN::CHAIN ASMJW_PM_PMA3_IQCLK_BUF_EN::RECEIVER{DEV_ELEMENT_HSSI_PMA_CHANNEL,
                                                                             DB_PMA_CLOCK_OUTPUT_7752,
                                                                             "LC_PLL_IQCLK_RE",
                                                                             "RX_IQCLK_RE",
                                                                             {"RX_IQCLK_B_OUT", "RX_IQCLK_T_OUT"},
                                                                             true};

// Gives each triplet a row of cleared marks, one for each buffer. process_atom sets marks through
// mark_chain, and process_end_of_phase turns them into settings.
ASMJW_PM_PMA3_IQCLK_BUF_EN::ASMJW_PM_PMA3_IQCLK_BUF_EN(const ASMDB_ARCH_GROUP_BASE* arch_group, const CHAIN& chain)
    : ASMJW_PM_PMA3_GROUP(arch_group), m_chain(chain)
{
    INTERNAL_ASSERT_TEXT(ASM_MODEL::s_ddb_proxy->get_basic_info()->get_element_by_enum(DEV_ELEMENT_HSSI_PMA_TRIPLET),
                         "pma3_elem_desc != NULL");
    if (ASM_MODEL::s_base_family == DEV_FAMILY_OBRELV) {
        INTERNAL_ASSERT_TEXT(ASM_MODEL::s_user_family == DEV_FAMILY_OBRELV ||
                                 ASM_MODEL::s_user_family == DEV_FAMILY_PENDROWV,
                             "Unsupported user family");
        // The count is the length of a triplet's row, and so the limit for line indexes and for
        // group_index(): with 4 buffers the valid indexes are 0 to 3.
        m_buffers = ASM_MODEL::s_user_family == DEV_FAMILY_OBRELV ? 6 : 4;
    } else {
        INTERNAL_ASSERT_TEXT(ASM_MODEL::s_base_family == DEV_FAMILY_HALVERNV, "Unsupported base family");
        m_buffers = 11;
    }
    // The only place where rows are created. Later access goes through find, so a triplet not
    // listed here is reported instead of gaining an empty row.
    for (const uint32_t gid : asmjw_pma_triplets())
        m_gid_to_iqclk_buf_map[gid].assign(m_buffers, 0);
}

// Returns a reference into the map so that mark_chain can set marks in place.
std::vector<uint8_t>& ASMJW_PM_PMA3_IQCLK_BUF_EN::buffers_of(uint32_t triplet_gid)
{
    const auto gid_to_iqclk_iter = m_gid_to_iqclk_buf_map.find(triplet_gid);
    INTERNAL_ASSERT(gid_to_iqclk_iter != m_gid_to_iqclk_buf_map.end());
    return gid_to_iqclk_iter->second;
}

// Marks the buffered line at the given node and those it reaches in neighbouring triplets. No
// visited nodes are recorded, so the walk relies on the routed lines forming no loop.
void ASMJW_PM_PMA3_IQCLK_BUF_EN::mark_chain(const CDB_RE_NODE* node)
{
    // Each step goes on to the next triplet, so an explicit stack keeps deep columns off the call stack.
    std::vector<const CDB_RE_NODE*> pending{node};
    while (!pending.empty()) {
        node = pending.back();
        pending.pop_back();
        const ASMJW_BLC_NAME blc = asmjw_blc_name(node);
        // Only the node handed in by process_atom can bear this name, because later nodes are
        // pushed only when they bear the line's name. Such a node has no buffer to mark, so it
        // must leave before the assertion below.
        if (blc.name == m_chain.stop)
            continue;
        INTERNAL_ASSERT_TEXT(blc.name == m_chain.line,
                             fmt::format("gen_strcmp(blc_name.c_str(), \"{}\") == 0", m_chain.line));
        std::vector<uint8_t>& buffers = buffers_of(triplet_at(node));
        // A line beyond the triplet's buffers has none to enable; writing there would corrupt other data.
        INTERNAL_ASSERT_TEXT(blc.index < buffers.size(), "blc_index < iqclk_buf_count");
        // Setting 1 again is harmless, so clocks from several atoms may mark the same row in any
        // order. A line with index 3 sets entry 3, which the group with index 3 writes at the end
        // of the phase.
        buffers[blc.index] = 1;
        const CDB_RE_OBJECT* output = node->get_single_oterm();
        // A line that drives nothing still keeps its mark; only the walk along this branch ends.
        if (!output)
            continue;
        // Gathered apart from the stack so that the order can be turned round before pushing.
        std::vector<const CDB_RE_NODE*> next;
        for (const CDB_RE_OBJECT* fanout : output->fanouts()) {
            const CDB_RE_NODE* out = fanout->get_my_node();
            const std::string name = asmjw_blc_name(out).name;
            // Fan-outs other than the two outputs towards neighbouring triplets do not extend the
            // chain.
            if (name != m_chain.outputs[0] && name != m_chain.outputs[1])
                continue;
            // Two steps lead from the output to the neighbour's line, and each must have exactly
            // one fan-out; a branch in between would leave it open which triplet comes next.
            const CDB_RE_NODE* hop = only_fanout(out->get_single_oterm(), "temp_oterm->get_number_of_fanout() == 1");
            hop = only_fanout(hop->get_single_oterm(), "temp_oterm->get_number_of_fanout() == 1");
            // A neighbour of another name is dropped silently, which is how the chain ends at its
            // last triplet.
            if (asmjw_blc_name(hop).name == m_chain.line)
                next.push_back(hop);
        }
        // The stack pops from the back, so pushing in reverse visits the fan-outs in their routed
        // order: for a then b, b is pushed first and a is popped first.
        pending.insert(pending.end(), next.rbegin(), next.rend());
    }
}

// Only marks buffers and writes nothing, which is why the stream has no name. All atoms must have
// passed through before process_end_of_phase reads the marks.
void ASMJW_PM_PMA3_IQCLK_BUF_EN::process_atom(CDB_ATOM_NODE* atom, ASMDB_SETTING_STREAMS&)
{
    // atom_matches would be wrong here: the source lies in a block at offset 9, while the group
    // belongs to the triplet whose buffers are set.
    if (ASM_MODEL::s_atom_asm_index == -1 || !is_pma3_sub_block(ASM_MODEL::s_atom_block_type, k_buffer_offset))
        return;
    const uint32_t container =
        ASM_MODEL::s_chip_model->get_container_device_gid(atom->get_location_index(), m_chain.source_container, 1);
    // Without the chain's container around it, the atom is no source for this chain and is left
    // alone.
    if (container == DEV_ILLEGAL_GLOBAL_ID)
        return;
    const CDB_ATOM_OTERM* output = atom->get_output_term_by_type(m_chain.source_output, 0);
    // Every reference-clock divider of a triplet is a block of this kind, also that of a channel whose pin's clock
    // stays in its own channel: a divider that puts no clock on the IQ lines has none to mark, where the rule that
    // its output must be routed to one line would stop the assembler on a sound design.
    if (!cdb_is_connected(output))
        return;
    // Crosses from the atom netlist to the routing netlist. The walk below uses routing nodes
    // only.
    const CDB_RE_OBJECT* re_oterm = output->get_equivalent_re_oterm();
    INTERNAL_ASSERT_TEXT(re_oterm && re_oterm->fanouts().size() == 1, "re_oterm->get_number_of_fanout() == 1");
    const CDB_RE_OBJECT* source_output = re_oterm->fanouts().front()->get_my_node()->get_single_oterm();
    // A routing node without an output drives no line, so there is no buffer to enable.
    if (!source_output)
        return;
    for (const CDB_RE_OBJECT* fanout : source_output->fanouts()) {
        const CDB_RE_NODE* node = fanout->get_my_node();
        if (!m_chain.is_receiver) {
            if (node->get_re_type() == k_triplet_re)
                mark_chain(node);
            // The steps below concern receiver clocks only, so the reference chain goes on to its
            // next fan-out.
            continue;
        }
        // A receiver clock leaves its channel and passes the channel's select before it reaches the triplet.
        if (node->get_re_type() != k_channel_re || asmjw_blc_name(node).name != "RX_IQCLK_OUT")
            continue;
        // Follows the channel's output to its select. A clock that is not routed that far gives
        // null and is skipped without an error.
        const CDB_RE_NODE* select = first_fanout(node);
        if (!select || asmjw_blc_name(select).name != "RX_IQCLK_SEL_RE")
            continue;
        const CDB_RE_NODE* triplet = first_fanout(select);
        // The element type is checked before the walk, since mark_chain asserts on names it does
        // not know instead of ignoring them.
        if (triplet && triplet->get_re_type() == k_triplet_re)
            mark_chain(triplet);
    }
}

// One group stands for one buffer position, given by group_index(), in the triplets of one block
// type. It goes through them and enables that buffer where a mark was set.
void ASMJW_PM_PMA3_IQCLK_BUF_EN::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    for (const uint32_t gid : asmjw_pma_triplets()) {
        const auto [index, type] = group_block_of(DEV_ELEMENT_HSSI_PMA_TRIPLET, gid);
        // Triplets of another block type are left to the groups of that type.
        if (type != group_block_type())
            continue;
        const std::vector<uint8_t>& buffers = buffers_of(gid);
        // A group beyond the triplet's buffers stands for none of them.
        INTERNAL_ASSERT_TEXT(static_cast<uint32_t>(group_index()) < buffers.size(), "arch_index < iqclk_buf_count");
        // A clear mark writes nothing, so the element's setting is then left to whatever the
        // stream already holds.
        if (buffers[static_cast<size_t>(group_index())])
            mux_select(static_cast<uint32_t>(index), 1, streams);
    }
}

// The clock networks of the registered model, by family.

namespace {

// Picks one of three accessors by family and calls only that one. Each takes its own family's
// model, and the results may differ in pointer type, which is why they are cast to the common
// NETWORK here.
template <class NETWORK, class HALVERNV, class OBRELV, class PENDROWV>
NETWORK* network_of_family(HALVERNV halvernv, OBRELV obrelv, PENDROWV pendrowv, std::string_view unknown)
{
    ASMJW_28NM_BASE_MODEL& model = *ASM_MODEL::s_jw_model->get_28nm_base_model();
    if (ASM_MODEL::s_base_family == DEV_FAMILY_OBRELV) {
        // The Obrelv base serves two user families, so the base alone does not determine the
        // network; the user family chooses between them.
        INTERNAL_ASSERT_TEXT(ASM_MODEL::s_user_family == DEV_FAMILY_OBRELV ||
                                 ASM_MODEL::s_user_family == DEV_FAMILY_PENDROWV,
                             "Unsupported user family");
        if (ASM_MODEL::s_user_family == DEV_FAMILY_OBRELV)
            return static_cast<NETWORK*>(obrelv(*model.get_obrelv_model()));
        // Pendrow V has no down-cast of its own on the 28-nm base.
        auto* pendrowv_model = dynamic_cast<ASMJW_PENDROWV_MODEL*>(&model);
        // The cast gives null when the registered model is not a Pendrow V model, which must stop
        // here before the pointer is used.
        INTERNAL_ASSERT(pendrowv_model != nullptr);
        return static_cast<NETWORK*>(pendrowv(*pendrowv_model->get_pendrowv_model()));
    }
    // After the Obrelv branch only Halvernv remains, and the caller's text names the network class
    // that met another base family.
    INTERNAL_ASSERT_TEXT(ASM_MODEL::s_base_family == DEV_FAMILY_HALVERNV, unknown);
    return static_cast<NETWORK*>(halvernv(*model.get_halvernv_model()));
}

// The layout entry's block, by its element and gid, of the group's type where the entry has one.
std::pair<int32_t, ASMDB_ARCH_GROUP_BLOCK_TYPE> block_of(const ASMJW_28NM_RCLAYOUT& layout,
                                                         const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t& entry,
                                                         ASMDB_ARCH_GROUP_BLOCK_TYPE group_type)
{
    return asmjw_index_and_type(layout.get_element_type(), entry.gid, group_type);
}

// The triplet that holds a layout entry, and its block, of the group's type where the triplet has one.
std::pair<uint32_t, std::pair<int32_t, ASMDB_ARCH_GROUP_BLOCK_TYPE>>
triplet_of(const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t& entry, ASMDB_ARCH_GROUP_BLOCK_TYPE group_type)
{
    const uint32_t container_gid = asmjw_container_gid(entry.gid, DEV_ELEMENT_HSSI_PMA_TRIPLET);
    // Each entry must lie in a triplet. IQTXRXCLK relies on this, because it uses the illegal id
    // to mean that no triplet has been seen yet.
    INTERNAL_ASSERT(container_gid != DEV_ILLEGAL_GLOBAL_ID);
    // The container's id is returned with its block so that a caller can recognise entries that
    // share a triplet.
    return {container_gid, asmjw_index_and_type(DEV_ELEMENT_HSSI_PMA_TRIPLET, container_gid, group_type)};
}

// The block types allowed for entries in odd rows; the list below holds those for even rows.
constexpr int k_top_triplets[] = {317, 341, 491};
constexpr int k_bottom_triplets[] = {305, 329, 492};
// The only arch group type for which bottom triplets are written at all.
constexpr ASMDB_ARCH_GROUP_TYPE k_x6_driver_enable = static_cast<ASMDB_ARCH_GROUP_TYPE>(3163);

} // namespace

// The network is looked up once, at construction, so the model has to be registered and the
// families set before the group is created.
ASMJW_PM_PMA3_XNCLK_NETWK::ASMJW_PM_PMA3_XNCLK_NETWK(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_PM_PMA3_NETWK(arch_group)
{
    m_network = network_of_family<NETWORK_TYPE>([](ASMJW_HALVERNV_MODEL& m) { return m.get_halvernv_xnclk_netwk(); },
                                                [](ASMJW_OBRELV_MODEL& m) { return m.get_obrelv_xnclk_netwk(); },
                                                [](ASMJW_PENDROWV_MODEL& m) { return m.get_pendrowv_xnclk_netwk(); },
                                                "unknown family for ASMJW_PM_PMA3_XNCLK_NETWK");
}

void ASMJW_PM_PMA3_XNCLK_NETWK::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    const ASMJW_28NM_RCLAYOUT& layout = m_network->get_pma();
    for (const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t& entry : layout) {
        const RECORD* sixpack = m_network->get_sixpack(&entry);
        // This check precedes the block type filter, so an entry without a record stops the run
        // even if it belongs to another group.
        INTERNAL_ASSERT(sixpack != NULL);
        const auto [index, arch_block_type] = block_of(layout, entry, group_block_type());
        if (arch_block_type != group_block_type())
            continue;
        // Row 3 gives a remainder of 1 and is a top triplet; row 4 gives 0 and is a bottom one.
        const bool is_top = entry.row % 2 == 1;
        const int type = static_cast<int>(arch_block_type);
        // The row and the block type describe the same thing from two sources, and the assertions
        // stop when they disagree, before a route of the wrong half is written.
        if (is_top)
            INTERNAL_ASSERT_TEXT(std::ranges::find(k_top_triplets, type) != std::end(k_top_triplets),
                                 "(arch_block_type == BLOCK_PM_PMA3_TOP) || (arch_block_type == "
                                 "BLOCK_PM_PMA3_TOP_ATT) || (arch_block_type == BLOCK_PM_PMA3_TOP_P5)");
        else
            INTERNAL_ASSERT_TEXT(std::ranges::find(k_bottom_triplets, type) != std::end(k_bottom_triplets),
                                 "(arch_block_type == BLOCK_PM_PMA3_BOT) || (arch_block_type == "
                                 "BLOCK_PM_PMA3_BOT_ATT) || (arch_block_type == BLOCK_PM_PMA3_BOT_P5)");
        // Top triplets are written for whatever arch group type reaches here, bottom ones only for
        // 3163. Row 3 thus takes route 1 of its sixpack, and row 4 takes route 0 if the type is
        // 3163 and is otherwise skipped.
        if (is_top || m_asmdb_arch_group->get_type() == k_x6_driver_enable)
            write_route_value(static_cast<uint32_t>(index), get_route_value(is_top ? 1 : 0, sixpack), streams);
    }
}

ASMJW_PM_PMA3_HCLK_NETWK::ASMJW_PM_PMA3_HCLK_NETWK(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_PM_PMA3_NETWK(arch_group)
{
    m_network = network_of_family<NETWORK_TYPE>([](ASMJW_HALVERNV_MODEL& m) { return m.get_halvernv_hclk_netwk(); },
                                                [](ASMJW_OBRELV_MODEL& m) { return m.get_obrelv_hclk_netwk(); },
                                                [](ASMJW_PENDROWV_MODEL& m) { return m.get_pendrowv_hclk_netwk(); },
                                                "unknown family for ASMJW_PM_PMA3_HCLK_NETWK");
}

// The entries are walked one by one, but the setting belongs to the triplet around each entry, so
// the index written is the container's and not the entry's.
void ASMJW_PM_PMA3_HCLK_NETWK::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    for (const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t& entry : m_network->get_pma()) {
        const RECORD* triplet = m_network->get_triplet(&entry);
        INTERNAL_ASSERT(triplet != NULL);
        // The channel's position within the triplet. Row 6 gives 0 and belongs to group index 2,
        // row 7 gives 1 and group index 1, row 8 gives 2 and group index 0. Group index -1 matches
        // only at position 0, so it is written once for a triplet whose three rows are listed, and
        // it asks for route -1.
        const int32_t k = static_cast<int32_t>(entry.row % 3);
        const auto [container_gid, block] = triplet_of(entry, group_block_type());
        if (block.second != group_block_type())
            continue;
        // Each channel's group counts from the bottom of the triplet; the group of no channel takes the top one.
        if (group_index() == 2 - k || (group_index() == -1 && k == 0))
            write_route_value(static_cast<uint32_t>(block.first),
                              get_route_value(group_index() == -1 ? -1 : k, triplet), streams);
    }
}

ASMJW_PM_PMA3_FFPLL_CLK_NETWK::ASMJW_PM_PMA3_FFPLL_CLK_NETWK(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_PM_PMA3_NETWK(arch_group)
{
    // As with the other networks, only the accessor for the current family is called, and the
    // chosen network is kept for the end of the phase.
    m_network =
        network_of_family<NETWORK_TYPE>([](ASMJW_HALVERNV_MODEL& m) { return m.get_halvernv_ffpll_clk_netwk(); },
                                        [](ASMJW_OBRELV_MODEL& m) { return m.get_obrelv_ffpll_clk_netwk(); },
                                        [](ASMJW_PENDROWV_MODEL& m) { return m.get_pendrowv_ffpll_clk_netwk(); },
                                        "unknown family for ASMJW_PM_PMA3_FFPLL_CLK_NETWK");
}

// Here the layout entry has a block of its own to write to, so no containing triplet is looked up,
// and the group index is used unchanged as the route.
void ASMJW_PM_PMA3_FFPLL_CLK_NETWK::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    const ASMJW_28NM_RCLAYOUT& layout = m_network->get_pma();
    for (const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t& entry : layout) {
        const RECORD* triplet = m_network->get_triplet(&entry);
        INTERNAL_ASSERT(triplet != NULL);
        const auto [index, type] = block_of(layout, entry, group_block_type());
        // An entry whose block is of another type belongs to another group and is passed over.
        if (type == group_block_type())
            write_route_value(static_cast<uint32_t>(index), get_route_value(group_index(), triplet), streams);
    }
}

ASMJW_PM_PMA3_IQTXRXCLK_NETWK::ASMJW_PM_PMA3_IQTXRXCLK_NETWK(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_PM_PMA3_NETWK(arch_group)
{
    m_network =
        network_of_family<NETWORK_TYPE>([](ASMJW_HALVERNV_MODEL& m) { return m.get_halvernv_iqtxrxclk_netwk(); },
                                        [](ASMJW_OBRELV_MODEL& m) { return m.get_obrelv_iqtxrxclk_netwk(); },
                                        [](ASMJW_PENDROWV_MODEL& m) { return m.get_pendrowv_iqtxrxclk_netwk(); },
                                        "unknown family for ASMJW_PM_PMA3_IQTXRXCLK_NETWK");
}

void ASMJW_PM_PMA3_IQTXRXCLK_NETWK::process_end_of_phase(ASMDB_SETTING_STREAMS& streams)
{
    // triplet_of never returns the illegal id, so the first entry cannot be mistaken for a repeat.
    uint32_t previous_triplet = DEV_ILLEGAL_GLOBAL_ID;
    // This network is listed by channel, unlike the others, although the setting belongs to the
    // triplet. Three successive channels in one triplet therefore lead to one write.
    for (const ASMJW_28NM_RCLAYOUT::RCLAYOUT_t& entry : m_network->get_pma_channel()) {
        const RECORD* triplet = m_network->get_triplet(&entry);
        INTERNAL_ASSERT(triplet != NULL);
        const auto [container_gid, block] = triplet_of(entry, group_block_type());
        // The channels of a triplet follow each other; the triplet is written once.
        if (container_gid == previous_triplet)
            continue;
        // Remembered before the type test, so the remaining channels of a triplet are skipped
        // whether or not it was written. Only the previous triplet is kept, so the check depends
        // on its channels being adjacent in the layout.
        previous_triplet = container_gid;
        if (block.second == group_block_type())
            write_route_value(static_cast<uint32_t>(block.first), get_route_value(group_index(), triplet), streams);
    }
}
