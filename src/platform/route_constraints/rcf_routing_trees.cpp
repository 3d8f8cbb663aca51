// Between constraints and routing trees: collecting the routing of a fit, and building constraints back into routing.
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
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
#include "platform/route_constraints/rcf_net_walk.h"

#include <fmt/format.h>

namespace {

using CHOICE = RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE;
using STEP = RCF_INTERFACE_ROUTE_CONSTRAINT_STEP;
using SIGNAL = RCF_INTERFACE_SIGNAL_CONSTRAINT;

// The name of a net: its output's, or the atom's for an output without one.
std::string net_name_of(const CDB_ATOM_OTERM* output)
{
    // The fallback to the atom's name is the rule of RCF_NET_WALKER::net_name_of() too. restore()
    // looks nets up by this text, so a change to one of the two has to be made in the other.
    std::string name = output->get_string_hpath();
    return name.empty() ? output->get_my_node()->get_string_hpath() : name;
}

// Takes a net's steps into its constraint as the walk gives them.
class SIGNAL_SINK {
public:
    SIGNAL_SINK(const DEV_DIE_INFO& die, RCF_NET_WALKER& walker, SIGNAL& signal)
        : m_die(die), m_walker(walker), m_signal(signal)
    {}

    // The id that add_step() answers goes back to the walk, which hands it on as `from` for
    // whatever this wire drives.
    int add_wire(DEV_GLOBAL_ID gid, int from) { return m_signal.add_step({rcf_choice_of_element(m_die, gid)}, from); }
    void add_destination(const CDB_ATOM_ITERM* input, int from)
    {
        // Atom name, port name and literal index together are what restore() later needs to find
        // this input again.
        m_signal.add_destination(CHOICE::destination(m_walker.name_of(input->get_my_node()), rcf_port_name(input),
                                                     input->get_literal_index()),
                                 from);
    }

private:
    const DEV_DIE_INFO& m_die;
    RCF_NET_WALKER& m_walker;
    SIGNAL& m_signal;
};

CDB_RE_TYPE re_type_of(const DEV_DIE_INFO& die, DEV_GLOBAL_ID gid)
{
    // An element whose description holds no such type counts as a plain wire.
    return static_cast<CDB_RE_TYPE>(
        die.get_element_desc(gid)->get_int_data_or(DEV_ELEMENT_DESC_INT_CDB_RE_TYPE, CDB_RE_WIRE_ENUM));
}

} // namespace

const DEV_DIE_INFO* rcf_current_die()
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    return device ? device->get_die_info() : nullptr;
}

RCF_ELEMENT_PLACE rcf_element_place(const DEV_DIE_INFO& die, DEV_GLOBAL_ID gid)
{
    // Finds the routing graph anew for this one element; a loop over many elements does better to
    // keep one RCF_ELEMENT_PLACES.
    return RCF_ELEMENT_PLACES(die).of(gid);
}

RCF_ELEMENT_PLACE RCF_ELEMENT_PLACES::of_block(DEV_GLOBAL_ID gid) const
{
    const DEV_LOCATION location = m_die.get_location(gid);
    // Not every location has a sub-location; z stands in where there is none.
    const int sub_location =
        location.location_exists(DEV_LOCATION_SUB_LOC) ? location[DEV_LOCATION_SUB_LOC] : location[DEV_LOCATION_Z];
    return {m_die.get_element_enum(gid), location[DEV_LOCATION_X], location[DEV_LOCATION_Y], sub_location,
            location[DEV_LOCATION_INDEX]};
}

RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE rcf_choice_of_element(const DEV_DIE_INFO& die, DEV_GLOBAL_ID gid)
{
    const RCF_ELEMENT_PLACE place = rcf_element_place(die, gid);
    return CHOICE::element(place.type, place.x, place.y, place.sub_location, place.index, gid);
}

bool RCF_INTERFACE_WRAPPER::collect(const CDB_ATOM_NETLIST* netlist, int mode)
{
    // The move leaves the signal without a dependable content, which collect_each() allows for: it
    // sets the name and clears the steps before each net.
    return collect_each(netlist, mode, [this](SIGNAL& signal) { add_signal_constraint(std::move(signal)); });
}

bool RCF_INTERFACE_WRAPPER::collect_each(const CDB_ATOM_NETLIST* netlist, int mode,
                                         const std::function<void(RCF_INTERFACE_SIGNAL_CONSTRAINT&)>& take)
{
    INTERNAL_ASSERT(netlist);
    INTERNAL_ASSERT(mode == RCF_COLLECT_ROUTING || mode == RCF_COLLECT_ROUTING_AND_PLACEMENT);
    const DEV_DIE_INFO* die = rcf_current_die();
    if (!die)
        return fail("routing can be collected only on a device");
    bool found_routing = false;
    RCF_NET_WALKER walker(*netlist);
    SIGNAL net; // a signal kept from the net before keeps the room of its steps
    for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
        // Placement is recorded for a placed atom even if none of its outputs is routed, so
        // records may be added although the result is false.
        if (mode == RCF_COLLECT_ROUTING_AND_PLACEMENT && atom->get_location_index() != DEV_ILLEGAL_GLOBAL_ID)
            add_placement_record({atom->get_location_index(), std::string(walker.name_of(atom))});
        for (const CDB_ATOM_OTERM* output : atom->oterms()) {
            const CDB_RE_OBJECT* root = output->get_equivalent_re_oterm();
            if (!root || !root->has_fanout())
                continue;
            found_routing = true;
            // Copied into the signal, as the walker's view may lie in a text that the next net's
            // name overwrites.
            net.set_name(std::string(walker.net_name_of(output)));
            net.steps().clear();
            SIGNAL_SINK sink(*die, walker, net);
            // If the root drives wires 9 and 4, and wire 4 drives an input, the sink gets wire 4
            // from -1, the input from wire 4's step, then wire 9 from -1.
            walker.walk(root, sink);
            take(net);
        }
    }
    return found_routing;
}

bool RCF_INTERFACE_WRAPPER::restore(CDB_ATOM_NETLIST* netlist, CDB_RE_NETLIST* routing, bool replace)
{
    INTERNAL_ASSERT(netlist && routing);
    const DEV_DIE_INFO* die = rcf_current_die();
    if (!die)
        return fail("routing can be restored only on a device");
    // Done before anything is changed, so a failure here leaves the routing as it was.
    if (!resolve_resources(*die))
        return false;
    GEN_STRING_MAP<CDB_ATOM_NODE*> atoms;
    // emplace() keeps the first entry of a name: of two unnamed outputs of one atom, which both go
    // by the atom's name, only the first is found.
    std::unordered_map<std::string, CDB_ATOM_OTERM*> outputs;
    for (CDB_ATOM_NODE* atom : netlist->nodes()) {
        atoms.emplace(atom->get_string_hpath(), atom);
        for (CDB_ATOM_OTERM* output : atom->oterms())
            outputs.emplace(net_name_of(output), output);
    }
    for (const auto& signal : m_signals) {
        const auto output = outputs.find(std::string(signal->get_name()));
        if (output == outputs.end())
            continue; // the net's source is not among these atoms
        const CDB_RE_OBJECT* routed = output->second->get_equivalent_re_oterm();
        if (routed && routed->has_fanout()) {
            if (!replace)
                continue;
            // The old tree goes before the root term is asked for below, so that the new steps
            // hang on a term that is valid after the deletion.
            routing->delete_nodes(cdb_re_get_net_elements(output->second));
        }
        // The output term that each wire step built, by step id. It stays null for branches,
        // destinations and skipped steps.
        std::vector<CDB_RE_OBJECT*> taps(signal->steps().size(), nullptr);
        CDB_RE_OBJECT* root = routing->get_or_create_term(output->second);
        for (const STEP& step : signal->steps()) {
            if (step.get_bool_data(STEP::IS_BRANCH) || !step.has_routing_choice())
                continue;
            const int driver = signal->get_driver_step_id(step.get_id());
            // A driver has to come before what it drives. With step 0 a wire from the source, step
            // 1 a wire from 0 and step 2 a destination from 1, they attach to the root, taps[0]
            // and taps[1] in turn.
            CDB_RE_OBJECT* tap = driver < 0 ? root : taps[driver];
            const CHOICE& choice = *step.get_first_choice();
            if (step.is_destination()) {
                const auto atom = atoms.find(choice.get_dest_instance_name());
                CDB_ATOM_ITERM* input =
                    atom == atoms.end() ? nullptr : rcf_find_destination_input(atom->second, choice);
                // A destination whose atom or input is not found is passed over without failing,
                // and the rest of the net is still built.
                if (input && tap)
                    routing->connect(tap, input);
                continue;
            }
            // One wire can be built only from a choice that names exactly one element. Nets built
            // before this failure stay in the routing.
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
            // Later steps connect to the wire's output term, not to its node.
            taps[step.get_id()] = node->get_single_oterm();
        }
    }
    return true;
}
