// Between constraints and routing trees: collecting the routing of a fit, and building constraints back into routing.
#include "platform/base/internal_error.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_map.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"

#include <fmt/format.h>

namespace {

using CHOICE = RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE;
using STEP = RCF_INTERFACE_ROUTE_CONSTRAINT_STEP;
using SIGNAL = RCF_INTERFACE_SIGNAL_CONSTRAINT;

const DEV_DIE_INFO* current_die()
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    return device ? device->get_die_info() : nullptr;
}

// The name of a net: its output's, or the atom's for an output without one.
std::string net_name_of(const CDB_ATOM_OTERM* output)
{
    std::string name = output->get_string_hpath();
    return name.empty() ? output->get_my_node()->get_string_hpath() : name;
}

// Branches are written in an order of their own, so that one routing always gives one text: wires by their id, then
// destinations by their atom and port.
std::tuple<bool, DEV_GLOBAL_ID, int, int, int> fanout_order(const CDB_RE_OBJECT* input)
{
    const CDB_RE_NODE* node = input->get_my_node();
    if (node->is_routing_resource())
        return {false, node->get_global_id(), 0, 0, 0};
    const CDB_ATOM_ITERM* atom_input = input->get_equivalent_atom_iterm();
    if (!atom_input)
        return {true, DEV_ILLEGAL_GLOBAL_ID, 0, 0, 0};
    return {true, 0, atom_input->get_my_node()->get_id(), atom_input->get_port_type(), atom_input->get_literal_index()};
}

// Walks routing trees, and names each atom once.
class NET_COLLECTOR {
public:
    NET_COLLECTOR(const DEV_DIE_INFO& die, const CDB_ATOM_NETLIST& netlist) : m_die(die)
    {
        m_names.reserve(static_cast<std::size_t>(netlist.size()));
    }

    // Fills `signal` anew; a signal kept from the net before keeps the room of its steps.
    void collect(const CDB_ATOM_OTERM* output, const CDB_RE_OBJECT* root, SIGNAL& signal);
    const std::string& name_of(const CDB_ATOM_NODE* atom);

private:
    void push_fanouts(const CDB_RE_OBJECT* driver, int from);

    const DEV_DIE_INFO& m_die;
    CDB_ATOM_MAP<std::optional<std::string>> m_names;          // by atom id
    std::vector<std::pair<const CDB_RE_OBJECT*, int>> m_stack; // inputs, with the step that drives them
};

const std::string& NET_COLLECTOR::name_of(const CDB_ATOM_NODE* atom)
{
    std::optional<std::string>& name = m_names[atom->get_id()];
    if (!name)
        name = atom->get_string_hpath();
    return *name;
}

// In reverse, so that the fan-outs are taken in the order of fanout_order().
void NET_COLLECTOR::push_fanouts(const CDB_RE_OBJECT* driver, int from)
{
    const std::size_t first = m_stack.size();
    for (const CDB_RE_OBJECT* input : driver->fanouts())
        m_stack.emplace_back(input, from);
    const auto pushed = std::ranges::subrange(m_stack.begin() + static_cast<std::ptrdiff_t>(first), m_stack.end());
    if (pushed.size() > 1)
        std::ranges::sort(pushed, std::greater<>(), [](const auto& entry) { return fanout_order(entry.first); });
}

// The routing tree of one output, walked depth first so that each step follows the one that drives it.
void NET_COLLECTOR::collect(const CDB_ATOM_OTERM* output, const CDB_RE_OBJECT* root, SIGNAL& signal)
{
    std::string name = output->get_string_hpath();
    signal.set_name(name.empty() ? name_of(output->get_my_node()) : std::move(name));
    signal.steps().clear();
    push_fanouts(root, -1);
    while (!m_stack.empty()) {
        const auto [input, from] = m_stack.back();
        m_stack.pop_back();
        const CDB_RE_NODE* node = input->get_my_node();
        if (node->is_routing_resource()) {
            push_fanouts(node->get_single_oterm(),
                         signal.add_step({rcf_choice_of_element(m_die, node->get_global_id())}, from));
        } else if (const CDB_ATOM_ITERM* atom_input = input->get_equivalent_atom_iterm()) {
            signal.add_destination(CHOICE::destination(name_of(atom_input->get_my_node()), rcf_port_name(atom_input),
                                                       atom_input->get_literal_index()),
                                   from);
        }
    }
}

CDB_RE_TYPE re_type_of(const DEV_DIE_INFO& die, DEV_GLOBAL_ID gid)
{
    return static_cast<CDB_RE_TYPE>(
        die.get_element_desc(gid)->get_int_data_or(DEV_ELEMENT_DESC_INT_CDB_RE_TYPE, CDB_RE_WIRE_ENUM));
}

} // namespace

RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE rcf_choice_of_element(const DEV_DIE_INFO& die, DEV_GLOBAL_ID gid)
{
    // A routing element is no block, so its sub-location is its z; this is the way of every wire of a fit.
    const DDKN_ROUTE_INFO* graph = die.get_ddkn_die_info() ? die.get_ddkn_die_info()->get_route_info() : nullptr;
    if (const DDKN_ROUTE_ELEMENT* element = graph ? graph->get_route_element(gid) : nullptr;
        element && die.is_router_id(gid))
        return CHOICE::element(element->get_element_enum(), element->get_x(), element->get_y(), element->get_z(),
                               element->get_index(), gid);
    const DEV_LOCATION location = die.get_location(gid);
    const int sub_location =
        location.location_exists(DEV_LOCATION_SUB_LOC) ? location[DEV_LOCATION_SUB_LOC] : location[DEV_LOCATION_Z];
    return CHOICE::element(die.get_element_enum(gid), location[DEV_LOCATION_X], location[DEV_LOCATION_Y], sub_location,
                           location[DEV_LOCATION_INDEX], gid);
}

bool RCF_INTERFACE_WRAPPER::collect(const CDB_ATOM_NETLIST* netlist, int mode)
{
    return collect_each(netlist, mode, [this](SIGNAL& signal) { add_signal_constraint(std::move(signal)); });
}

bool RCF_INTERFACE_WRAPPER::collect_each(const CDB_ATOM_NETLIST* netlist, int mode,
                                         const std::function<void(RCF_INTERFACE_SIGNAL_CONSTRAINT&)>& take)
{
    INTERNAL_ASSERT(netlist);
    INTERNAL_ASSERT(mode == RCF_COLLECT_ROUTING || mode == RCF_COLLECT_ROUTING_AND_PLACEMENT);
    const DEV_DIE_INFO* die = current_die();
    if (!die)
        return fail("routing can be collected only on a device");
    bool found_routing = false;
    NET_COLLECTOR collector(*die, *netlist);
    SIGNAL net;
    for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
        if (mode == RCF_COLLECT_ROUTING_AND_PLACEMENT && atom->get_location_index() != DEV_ILLEGAL_GLOBAL_ID)
            add_placement_record({atom->get_location_index(), collector.name_of(atom)});
        for (const CDB_ATOM_OTERM* output : atom->oterms()) {
            const CDB_RE_OBJECT* root = output->get_equivalent_re_oterm();
            if (!root || !root->has_fanout())
                continue;
            found_routing = true;
            collector.collect(output, root, net);
            take(net);
        }
    }
    return found_routing;
}

bool RCF_INTERFACE_WRAPPER::restore(CDB_ATOM_NETLIST* netlist, CDB_RE_NETLIST* routing, bool replace)
{
    INTERNAL_ASSERT(netlist && routing);
    const DEV_DIE_INFO* die = current_die();
    if (!die)
        return fail("routing can be restored only on a device");
    if (!resolve_resources(*die))
        return false;
    std::unordered_map<std::string, CDB_ATOM_NODE*> atoms;
    std::unordered_map<std::string, CDB_ATOM_OTERM*> outputs;
    for (CDB_ATOM_NODE* atom : netlist->nodes()) {
        atoms.emplace(atom->get_string_hpath(), atom);
        for (CDB_ATOM_OTERM* output : atom->oterms())
            outputs.emplace(net_name_of(output), output);
    }
    for (const auto& signal : m_signals) {
        const auto output = outputs.find(signal->get_name());
        if (output == outputs.end())
            continue; // the net's source is not among these atoms
        const CDB_RE_OBJECT* routed = output->second->get_equivalent_re_oterm();
        if (routed && routed->has_fanout()) {
            if (!replace)
                continue;
            routing->delete_nodes(cdb_re_get_net_elements(output->second));
        }
        std::vector<CDB_RE_OBJECT*> taps(signal->steps().size(), nullptr);
        CDB_RE_OBJECT* root = routing->get_or_create_term(output->second);
        for (const STEP& step : signal->steps()) {
            if (step.get_bool_data(STEP::IS_BRANCH) || !step.has_routing_choice())
                continue;
            const int driver = signal->get_driver_step_id(step.get_id());
            CDB_RE_OBJECT* tap = driver < 0 ? root : taps[driver];
            const CHOICE& choice = *step.get_first_choice();
            if (step.is_destination()) {
                const auto atom = atoms.find(choice.get_dest_instance_name());
                CDB_ATOM_ITERM* input =
                    atom == atoms.end() ? nullptr : rcf_find_destination_input(atom->second, choice);
                if (input && tap)
                    routing->connect(tap, input);
                continue;
            }
            if (!choice.is_single_element())
                return fail(fmt::format("{}net \"{}\" can be restored only from single wires, not {}",
                                        signal->locate(step.get_line()), signal->get_name(),
                                        rcf_resource_name(choice, die)));
            const DEV_GLOBAL_ID gid = choice.get_resource_id();
            CDB_RE_NODE* node = routing->add_element(re_type_of(*die, gid), gid, tap);
            CDB_RE_LOCATION_DATA& location = node->get_location_data();
            location.x = choice.get_value(CHOICE::X);
            location.y = choice.get_value(CHOICE::Y);
            location.index = choice.get_value(CHOICE::INDEX);
            taps[step.get_id()] = node->get_single_oterm();
        }
    }
    return true;
}
