/*
 * Sets fixed levels on unconnected block ports and strips pass-through nodes from a netlist. For
 * tie-off, the node type selects a rule; its table is applied straight to the node's ports, and
 * for some types the inputs driven from the routing fabric are added to the recipe as well. The
 * simplifier makes one pass over the nodes, reporting open inputs if asked, deleting marked nodes
 * without connections and joining the nets on both sides of buffers. A separate step renames the
 * netlist's pins and makes them bidirectional.
 */
#include "comp/bsgi/bsgi_tie_off.h"

#include "comp/bsg/bsg_net_export.h"
#include "comp/bsg/bsg_netlist_export.h"
#include "comp/bsg/bsg_node_export.h"
#include "comp/bsg/bsg_recipe_export.h"
#include "comp/bsgi/bsgi_compiler_proxy.h"
#include "comp/bsgi/bsgi_ddkn_proxy.h"
#include "comp/h/bsgi_flow_tracker_export.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"

#include <iostream>

namespace {

constexpr BSG_PORT::CONNECTION_TYPE VCC = BSG_PORT::VCC;
constexpr BSG_PORT::CONNECTION_TYPE GND = BSG_PORT::GND;
constexpr BSG_PORT::CONNECTION_TYPE UNKNOWN_X = BSG_PORT::UNKNOWN_X;
// SHARE sets the level alone; OWN also marks the port with the property that asks for a separate
// net.
constexpr bool SHARE = true;
constexpr bool OWN = false;

// A row names a port without its bit, so it covers every unconnected bit of a bus. Names must
// match whole: "tverify" does not cover "tverify_opbit", which has a row of its own.
constexpr BSGI_TIE_OFF k_lab_table[] = {
    {"labclka", VCC, SHARE},      {"labclkb", VCC, SHARE},     {"labclkc", VCC, SHARE},     {"labclkd", VCC, SHARE},
    {"leima", VCC, SHARE},        {"leimb", VCC, SHARE},       {"leimdc0_", VCC, SHARE},    {"leimdc1_", VCC, SHARE},
    {"leime0_", VCC, SHARE},      {"leime1_", VCC, SHARE},     {"leimf0_", VCC, SHARE},     {"leimf1_", VCC, SHARE},
    {"lsima", VCC, SHARE},        {"lsimb", VCC, SHARE},       {"lsimc", VCC, SHARE},       {"lsimd", VCC, SHARE},
    {"lsime", VCC, SHARE},        {"lsimf", VCC, SHARE},       {"labnccin", VCC, SHARE},    {"labatscin", GND, SHARE},
    {"frzlogic", GND, OWN},       {"frzreg", GND, OWN},        {"nfrzdrv", VCC, OWN},       {"tverify", GND, OWN},
    {"tverify_opbii", GND, OWN},  {"tverify_opbit", GND, OWN}, {"clk0regscan", GND, SHARE}, {"regscan", GND, SHARE},
    {"regscanclken", GND, SHARE}, {"regscanin_l", GND, SHARE}, {"regscanin_r", GND, SHARE}, {"vcchg_la", VCC, SHARE},
    {"vccl_la", VCC, SHARE},
};

// The cascade and chain rows give UNKNOWN_X instead of a fixed level, which apply_tie_off_table
// admits next to VCC, GND and HI_Z.
constexpr BSGI_TIE_OFF k_dsp_table[] = {
    {"leim", VCC, SHARE},
    {"labclk", VCC, SHARE},
    {"cascadein", UNKNOWN_X, SHARE},
    {"chainin", UNKNOWN_X, SHARE},
    {"redcascadein", UNKNOWN_X, SHARE},
    {"redchainin", UNKNOWN_X, SHARE},
};

constexpr BSGI_TIE_OFF k_memory_block_table[] = {
    {"leiml", VCC, SHARE},
    {"clkmx", VCC, SHARE},
};

constexpr BSGI_TIE_OFF k_io_tile_table[] = {
    {"frzlogic", GND, OWN},
    {"frzreg", GND, OWN},
    {"nfrzdrv", VCC, OWN},
    {"csren", VCC, SHARE},
};

// Each channel has its rows written out, because the names are compared whole and a row cannot
// stand for several ports.
constexpr BSGI_TIE_OFF k_transceiver_interface_table[] = {
    {"ch0_pcs_chnl_hip_frzreg", GND, OWN},
    {"ch0_pld_chnl_hip_frzreg", GND, OWN},
    {"ch1_pcs_chnl_hip_frzreg", GND, OWN},
    {"ch1_pld_chnl_hip_frzreg", GND, OWN},
    {"ch2_pcs_chnl_hip_frzreg", GND, OWN},
    {"ch2_pld_chnl_hip_frzreg", GND, OWN},
    {"ch3_pcs_chnl_hip_frzreg", GND, OWN},
    {"ch3_pld_chnl_hip_frzreg", GND, OWN},
    {"ch4_pcs_chnl_hip_frzreg", GND, OWN},
    {"ch4_pld_chnl_hip_frzreg", GND, OWN},
    {"ch5_pcs_chnl_hip_frzreg", GND, OWN},
    {"ch5_pld_chnl_hip_frzreg", GND, OWN},
    {"frzlogic", GND, OWN},
    {"nfrzdrv", VCC, OWN},
    {"nfrzdrv__tfthru", VCC, OWN},
    {"nfrzlogic", VCC, OWN},
    {"nfrzlogic__tfthru", VCC, OWN},
    {"ch0_pcs_chnl_hip_nfrzdrv", VCC, OWN},
    {"ch0_pld_chnl_hip_nfrzdrv", VCC, OWN},
    {"ch1_pcs_chnl_hip_nfrzdrv", VCC, OWN},
    {"ch1_pld_chnl_hip_nfrzdrv", VCC, OWN},
    {"ch2_pcs_chnl_hip_nfrzdrv", VCC, OWN},
    {"ch2_pld_chnl_hip_nfrzdrv", VCC, OWN},
    {"ch3_pcs_chnl_hip_nfrzdrv", VCC, OWN},
    {"ch3_pld_chnl_hip_nfrzdrv", VCC, OWN},
    {"ch4_pcs_chnl_hip_nfrzdrv", VCC, OWN},
    {"ch4_pld_chnl_hip_nfrzdrv", VCC, OWN},
    {"ch5_pcs_chnl_hip_nfrzdrv", VCC, OWN},
    {"ch5_pld_chnl_hip_nfrzdrv", VCC, OWN},
    {"csr_en", VCC, SHARE},
    {"tregscanclk0_b", GND, SHARE},
    {"tregscanclk0_t", GND, SHARE},
};

// Serves any type that contains "hssi" and is not listed elsewhere. A row whose port a node lacks
// has no effect there.
constexpr BSGI_TIE_OFF k_transceiver_table[] = {
    {"ch0_pld_partial_reconfig", VCC, SHARE},
    {"ch1_pld_partial_reconfig", VCC, SHARE},
    {"ch2_pld_partial_reconfig", VCC, SHARE},
    {"ch3_pld_partial_reconfig", VCC, SHARE},
    {"ch4_pld_partial_reconfig", VCC, SHARE},
    {"ch5_pld_partial_reconfig", VCC, SHARE},
    {"ch0_pld_pma_nrpi_freeze", VCC, SHARE},
    {"ch1_pld_pma_nrpi_freeze", VCC, SHARE},
    {"ch2_pld_pma_nrpi_freeze", VCC, SHARE},
    {"ch3_pld_pma_nrpi_freeze", VCC, SHARE},
    {"ch4_pld_pma_nrpi_freeze", VCC, SHARE},
    {"ch5_pld_pma_nrpi_freeze", VCC, SHARE},
    {"ch0_pld_scan_mode_n", VCC, SHARE},
    {"ch1_pld_scan_mode_n", VCC, SHARE},
    {"ch2_pld_scan_mode_n", VCC, SHARE},
    {"ch3_pld_scan_mode_n", VCC, SHARE},
    {"ch4_pld_scan_mode_n", VCC, SHARE},
    {"ch5_pld_scan_mode_n", VCC, SHARE},
    {"ch0_pld_scan_shift_n", VCC, SHARE},
    {"ch1_pld_scan_shift_n", VCC, SHARE},
    {"ch2_pld_scan_shift_n", VCC, SHARE},
    {"ch3_pld_scan_shift_n", VCC, SHARE},
    {"ch4_pld_scan_shift_n", VCC, SHARE},
    {"ch5_pld_scan_shift_n", VCC, SHARE},
    {"pcs_frzreg_in_bot", GND, OWN},
    {"pcs_nfrzdrv_in_bot", VCC, OWN},
    {"pcs_plniotri_in_bot", VCC, SHARE},
    {"pcs_usermode_in_bot", VCC, SHARE},
    {"iocsr_rdy_dly_in_bot", VCC, SHARE},
    {"iocsr_rdy_in_bot", VCC, SHARE},
    {"pcs_npor_in_bot", VCC, OWN},
    {"csrin", GND, SHARE},
};

// Which table a node type takes, and whether its inputs from the routing fabric are tied off too. A type that no row
// names, but that contains "hssi", is a transceiver.
struct TIE_OFF_RULE {
    // Both spans refer to the constant arrays of this file, so a rule owns nothing and takes in a
    // new array entry without a change of its own.
    std::span<const char* const> node_types;
    std::span<const BSGI_TIE_OFF> table;
    bool ties_routed_inputs;
};

constexpr const char* k_lab_types[] = {"la_lab", "la_memlab"};
constexpr const char* k_dsp_types[] = {"ds_dsp"};
constexpr const char* k_memory_block_types[] = {"mm_medium_ram"};
constexpr const char* k_io_tile_types[] = {"io_48_ddr_tile", "io_48_lvds_tile"};
constexpr const char* k_transceiver_interface_types[] = {
    "cc_dcm_io_t",     "cc_dcm_io_t_lpmux", "cc_dcm_io_m",           "cc_dcm_io_b_1",
    "cc_dcm_io_b_2",   "cc_dcm_io_b_lpmux", "cc_dcm_io_t_lpmux_hip", "cc_dcm_io_t_hip",
    "cc_dcm_io_m_hip", "cc_dcm_io_b_hip_0", "cc_dcm_io_b",
};
constexpr const char* k_transceiver_type_part = "hssi";

// These lists are compared whole and searched before the "hssi" test, so a type listed here would
// keep its own table even if its name held that part.
const TIE_OFF_RULE k_tie_off_rules[] = {
    {k_lab_types, k_lab_table, false},
    {k_dsp_types, k_dsp_table, false},
    {k_memory_block_types, k_memory_block_table, false},
    {k_io_tile_types, k_io_tile_table, true},
    {k_transceiver_interface_types, k_transceiver_interface_table, true},
};
// The type list is empty, so the loop in find_rule could not choose this rule; it is returned by
// the part of the name instead.
const TIE_OFF_RULE k_transceiver_rule = {{}, k_transceiver_table, true};

const TIE_OFF_RULE* find_rule(const std::string& node_type)
{
    for (const TIE_OFF_RULE& rule : k_tie_off_rules)
        if (std::ranges::find(rule.node_types, node_type) != rule.node_types.end())
            return &rule;
    if (node_type.find(k_transceiver_type_part) != std::string::npos)
        return &k_transceiver_rule;
    return nullptr;
}

// The assertion in apply_tie_off_table spells this key out again, so a change of the text belongs
// in both places.
constexpr const char* k_separate_net_key = "needs_separate_net";
constexpr const char* k_report_switch = "bsgi_report_unconnected_input_ports";
constexpr const char* k_remove_buffers_switch = "bsgi_remove_tied_off_io_buffers";
// Looked for in node names and, for nodes with a lab name, in the text of their properties.
constexpr const char* k_created_gnd_mark = "PALVOR_CREATED_GND";
constexpr const char* k_lab_name_parts[] = {"la_lab", "la_memlab"};

// Nodes that only pass a signal on, by a part of their type, and the ports through which they do.
struct BYPASS_RULE {
    const char* type_part;
    const char* input_port;
    const char* output_port;
};
// The first row whose part occurs anywhere in the type wins, so the order matters just for a type
// that holds two of the parts.
constexpr BYPASS_RULE k_bypass_rules[] = {
    {"io_ibuf", "i", "o"},
    {"io_obuf", "i", "o"},
    {"_clkena", "inclk", "outclk"},
};

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// A pin that the input net reaches as its bidirectional net goes to the output net by itself: merging nets moves only
// ordinary connections.
void move_bidir_pins(BSG_NET* from, const BSG_NET* to)
{
    // The pins are gathered first and changed afterwards, since disconnecting them can alter the
    // connections that the loop walks over.
    std::vector<BSG_PIN*> pins;
    for (BSG_END_POINT* end_point : from->get_connections())
        if (BSG_PIN* pin = end_point->cast_to_pin(); pin != nullptr && pin->get_bidir_net() == from)
            pins.push_back(pin);
    for (BSG_PIN* pin : pins) {
        pin->disconnect_bidir_net();
        pin->set_bidir_net(to->get_name());
    }
}

} // namespace

void BSGI_TIE_OFF_MANAGER::tie_off_node(BSG_NODE* node, BSG_RECIPE* recipe) const
{
    // A type without a rule is left as it is and is no error.
    const TIE_OFF_RULE* rule = find_rule(node->get_node_type());
    if (rule == nullptr)
        return;
    // The table changes the ports at once, while the routed inputs become operations in the
    // recipe.
    apply_tie_off_table(node, rule->table.data(), rule->table.size());
    if (rule->ties_routed_inputs)
        tie_off_routed_inputs(node, recipe);
}

void BSGI_TIE_OFF_MANAGER::apply_tie_off_table(BSG_NODE* node, const BSGI_TIE_OFF* table, std::size_t entry_count) const
{
    for (const BSGI_TIE_OFF& tie_off : std::span(table, entry_count)) {
        // A row may hold a fixed or undriven level; SIGNAL and NO_CONNECT are no tie-offs and fail
        // here.
        INTERNAL_ASSERT(tie_off.setting == BSG_PORT::VCC || tie_off.setting == BSG_PORT::GND ||
                        tie_off.setting == BSG_PORT::UNKNOWN_X || tie_off.setting == BSG_PORT::HI_Z);
        std::vector<BSG_PORT*> ports;
        // A port that has a net keeps it. If no port of the row's name is open, the row does
        // nothing.
        for (BSG_PORT* port : node->get_ports())
            if (port->get_name() == tie_off.port && port->get_net() == nullptr)
                ports.push_back(port);
        for (std::size_t i = 0; i < ports.size(); ++i) {
            ports[i]->set_connection_type(tie_off.setting);
            if (tie_off.may_share_net)
                continue;
            // The mark must not be there yet: a port named by two OWN rows, or a node tied off
            // twice while the port has no net, fails here.
            INTERNAL_ASSERT(!ports[i]->get_properties()->has_int_key("needs_separate_net"));
            ports[i]->get_properties()->set_int(k_separate_net_key, 1);
        }
    }
}

void BSGI_TIE_OFF_MANAGER::tie_off_routed_inputs(BSG_NODE* node, BSG_RECIPE* recipe) const
{
    std::vector<std::string> names;
    BSGI_DEV_PROXY::get_instance()->m_route_proxy->get_crf_driven_port_names(node->get_name(), names);
    for (const std::string& name : names) {
        // The names come from the device's routing data and are looked up in the netlist node, so
        // both must spell them alike; a name that the node lacks is an internal error.
        BSG_PORT* port = node->lookup_full_port_string(name);
        INTERNAL_ASSERT(port);
        // Bidirectional ports pass this test, outputs do not.
        INTERNAL_ASSERT(port->get_direction() != BSG_END_POINT::OUTPUT);
        recipe->add_operation(BSG_TIE_OFF_UNCONNECTED_PORT_OP(port, BSG_PORT::VCC));
    }
}

void BSGI_NETLIST_SIMPLIFIER::simplify() const
{
    for (BSG_NODE* node : m_netlist->get_nodes()) {
        // The report comes before the removals, so it also covers nodes that this pass then
        // deletes.
        if (m_report_unconnected_inputs)
            report_unconnected_inputs(node);
        // Both conditions are needed: a marked node that still has a connection stays, and so does
        // an unconnected node without the mark.
        if (node->get_num_connected_ports() == 0 && is_created_gnd_node(node)) {
            m_netlist->delete_node(node->get_name());
            // The node has been deleted, so the bypass rules below must not read its type.
            continue;
        }
        for (const BYPASS_RULE& rule : k_bypass_rules) {
            if (contains(node->get_node_type(), rule.type_part)) {
                bypass_node(node, rule.input_port, rule.output_port);
                // bypass_node may have deleted the node, so no further rule may look at it.
                break;
            }
        }
    }
}

void BSGI_NETLIST_SIMPLIFIER::report_unconnected_inputs(const BSG_NODE* node) const
{
    // Bidirectional ports count as inputs here. A tied-off port may have no net either, but its
    // connection type is no longer NO_CONNECT, so it is not reported.
    for (const BSG_PORT* port : node->get_ports())
        if (port->get_direction() != BSG_END_POINT::OUTPUT && port->get_net() == nullptr &&
            port->get_connection_type() == BSG_PORT::NO_CONNECT)
            std::cout << "INFO: unconnected input: " << BSG_END_POINT::direction_to_str(port->get_direction()) << " "
                      << port->debug_str() << "\n";
}

bool BSGI_NETLIST_SIMPLIFIER::is_created_gnd_node(const BSG_NODE* node)
{
    if (contains(node->get_name(), k_created_gnd_mark))
        return true;
    // The properties are turned into text just for lab nodes, which are recognized by their name
    // and not by their type.
    if (std::ranges::none_of(k_lab_name_parts, [&](const char* part) { return contains(node->get_name(), part); }))
        return false;
    std::string properties;
    node->get_properties()->convert_to_string(properties);
    // The mark counts wherever it stands in the text, whichever property holds it.
    return contains(properties, k_created_gnd_mark);
}

void BSGI_NETLIST_SIMPLIFIER::bypass_node(BSG_NODE* node, const char* input_name, const char* output_name) const
{
    BSG_PORT* input = node->lookup_port(input_name, 0);
    BSG_PORT* output = node->lookup_port(output_name, 0);
    // A type can contain the part of a rule without having these ports at bit 0; such a node
    // stays.
    if (input == nullptr || output == nullptr)
        return;
    // Counted before anything is disconnected. With input and output both on signals, 2 means that
    // no other port is in use. A third connected port makes it 3 and the node stays, because that
    // port may influence the output.
    const int connected_ports = node->get_num_connected_ports();
    if (connected_ports == 2 && input->get_connection_type() == BSG_PORT::SIGNAL &&
        output->get_connection_type() == BSG_PORT::SIGNAL) {
        // Both nets are fetched first, because the ports lose them with the disconnect. The ports
        // let go before the merge, so that the joined net keeps no end point of the node about to
        // be deleted.
        BSG_NET* input_net = input->get_net();
        BSG_NET* output_net = output->get_net();
        input->disconnect_net();
        output->disconnect_net();
        // Has to come before the merge, while these pins can still be found on the input net.
        move_bidir_pins(input_net, output_net);
        // The output net is the one that stays. With input net "a" and output net "b", the
        // connections of "a" end up on "b".
        output_net->merge(m_netlist, input_net->get_name());
        m_netlist->delete_node(node->get_name());
    } else if (connected_ports == 1 && m_remove_tied_off_io_buffers) {
        // With one connected port the node has no signal to pass from input to output. Without the
        // switch it stays, and a node with no connected port is not removed here in either case.
        m_netlist->delete_node(node->get_name());
    }
}

void bsgi_optimize_bsg_netlist(BSG_NETLIST* netlist)
{
    const BSGI_NETLIST_SIMPLIFIER simplifier(netlist, cfg_is_on(k_report_switch), cfg_is_on(k_remove_buffers_switch));
    simplifier.simplify();
}

void bsgi_rename_pins_to_icd_names(BSG_NETLIST* netlist)
{
    for (BSG_PIN* pin : netlist->get_pins()) {
        // The property's value in lower case replaces the name, and the pin becomes bit 0 whatever
        // bit it was before.
        pin->set_name(gen_tolower(pin->get_properties()->get_string(k_bsgi_icd_name_key)));
        pin->set_bus_index(0);
        // Pins of other directions keep their ordinary net; just their name, bit and direction
        // change.
        if (pin->get_direction() == BSG_END_POINT::INPUT) {
            // An input pin without a net drives nothing into the design, and keeps no bidirectional net.
            if (BSG_NET* net = pin->get_net()) {
                // The name is copied before the disconnect, because the same net is then attached
                // again by its name, as the bidirectional one.
                const std::string net_name = net->get_name();
                pin->disconnect_net();
                pin->set_bidir_net(net_name);
            }
        }
        // This comes last, because the test above needs the direction that the pin came with. A
        // second call would find no input pins left to move.
        pin->set_direction(BSG_END_POINT::INOUT);
    }
}
