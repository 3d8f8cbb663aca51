/*
 * Collects edits to a netlist as operations and later carries them out in one commit. A recipe
 * keeps one list per kind of operation, and accept walks these lists in a fixed order of kinds,
 * handing each operation to a visitor. One visitor copies operations into another recipe, one
 * prints them and one changes the netlist. A commit merges the pending recipes first, so that the
 * order of kinds holds across them, then runs the result and clears the recipes. Operations refer
 * to nodes, ports and end points by plain pointer, so these must live until their operation has
 * run.
 */
#include "comp/bsg/bsg_recipe_export.h"

#include "comp/bsg/bsg_anonymous_net_name.h"
#include "comp/bsg/bsg_net_export.h"
#include "comp/bsg/bsg_netlist_export.h"
#include "comp/bsg/bsg_node_export.h"
#include "platform/base/internal_error.h"

#include <fmt/format.h>

#include <unordered_map>

namespace {

// Passes each visited operation on to another recipe, which sorts it into the list for its kind by
// overload. The target is not owned and must outlive the visitor.
class BSG_APPEND_RECIPE_VISITOR final : public BSG_RECIPE_VISITOR {
public:
    explicit BSG_APPEND_RECIPE_VISITOR(BSG_RECIPE* target) : m_target(target) {}

    void visit_create_net(const BSG_CREATE_NET_OP& op) override { m_target->add_operation(op); }
    void visit_change_node_type(const BSG_CHANGE_NODE_TYPE_OP& op) override { m_target->add_operation(op); }
    void visit_tie_off_unconnected_port(const BSG_TIE_OFF_UNCONNECTED_PORT_OP& op) override
    {
        m_target->add_operation(op);
    }
    void visit_invert_port(const BSG_INVERT_PORT_OP& op) override { m_target->add_operation(op); }
    void visit_delete_node(const BSG_DELETE_NODE_OP& op) override { m_target->add_operation(op); }
    void visit_disconnect_end_point(const BSG_DISCONNECT_END_POINT_OP& op) override { m_target->add_operation(op); }
    void visit_edge_port_map(const BSG_EDGE_PORT_MAP_OP& op) override { m_target->add_operation(op); }
    void visit_simple_port_map(const BSG_SIMPLE_PORT_MAP_OP& op) override { m_target->add_operation(op); }
    void visit_pin_port_map(const BSG_PIN_PORT_MAP_OP& op) override { m_target->add_operation(op); }

private:
    BSG_RECIPE* m_target;
};

// Appends one line of text per operation. It reads names from the live nodes and ports, so it must
// not be used on operations whose objects are already gone.
class BSG_RECIPE_OP_STRING_VISITOR final : public BSG_RECIPE_VISITOR {
public:
    const std::string& get_text() const { return m_text; }

    void visit_create_net(const BSG_CREATE_NET_OP& op) override
    {
        INTERNAL_ASSERT(op.get_endpoints().size() > 0);
        m_text += "CREATE_NET_OP ";
        for (const BSG_END_POINT* end_point : op.get_endpoints())
            m_text += end_point->debug_str() + ' ';
        m_text += '\n';
    }

    void visit_change_node_type(const BSG_CHANGE_NODE_TYPE_OP& op) override
    {
        // The text before the arrow has the node's current type, so printing before the commit
        // shows the old and the new one.
        m_text += fmt::format("CHANGE_NODE_TYPE_OP {} --> {}\n", describe(op.get_node()), op.get_node_type());
    }

    void visit_tie_off_unconnected_port(const BSG_TIE_OFF_UNCONNECTED_PORT_OP& op) override
    {
        m_text += fmt::format("TIE_OFF_OP {} {}\n", op.get_dst_port()->debug_str(),
                              BSG_PORT::connection_type_to_str(op.get_tie_off_setting()));
    }

    void visit_invert_port(const BSG_INVERT_PORT_OP& op) override
    {
        m_text += fmt::format("INVERT_PORT_OP {}\n", op.get_dst_port()->debug_str());
    }

    void visit_delete_node(const BSG_DELETE_NODE_OP& op) override
    {
        m_text += fmt::format("DELETE_NODE_OP {}\n", describe(op.get_node()));
    }

    void visit_disconnect_end_point(const BSG_DISCONNECT_END_POINT_OP& op) override
    {
        m_text += fmt::format("DISCONNECT_OP {}\n", op.get_dst_port()->debug_str());
    }

    void visit_edge_port_map(const BSG_EDGE_PORT_MAP_OP& op) override
    {
        m_text += fmt::format("EDGE_PORT_MAP_OP {}, {} --> {}\n", op.get_src_port()->debug_str(),
                              op.get_dst_port()->debug_str(), op.get_new_port()->debug_str());
    }

    void visit_simple_port_map(const BSG_SIMPLE_PORT_MAP_OP& op) override
    {
        m_text +=
            fmt::format("SIMPLE_PORT_MAP {} --> {}\n", op.get_src_port()->debug_str(), op.get_new_port()->debug_str());
    }

    void visit_pin_port_map(const BSG_PIN_PORT_MAP_OP& op) override
    {
        m_text +=
            fmt::format("PIN_PORT_MAP {} --> {}\n", op.get_src_port()->debug_str(), op.get_new_port()->debug_str());
    }

private:
    static std::string describe(const BSG_NODE* node) { return node->get_node_type() + ':' + node->get_name(); }

    std::string m_text;
};

// Returns the net's own set, not a snapshot: it changes as end points connect and disconnect.
const std::set<BSG_END_POINT*>& connections_of(const BSG_PORT* src_port)
{
    if (!src_port->get_net())
        INTERNAL_ERROR_FMT("Source port {} has no connection to a net", src_port->debug_str());
    return src_port->get_net()->get_connections();
}

// On a net that was renamed by a split: the name that all its splits derive theirs from.
constexpr const char* k_split_net_property = "split_net";

BSG_NET* net_of(const BSG_END_POINT* end_point)
{
    if (!end_point->get_net())
        INTERNAL_ERROR_FMT("Source port {} is not connected to a net", end_point->debug_str());
    return end_point->get_net();
}

// Disconnects the source port of a port map and returns the net that it was on.
BSG_NET* vacate(BSG_PORT* src_port)
{
    // The net has to be fetched before the disconnect, after which the port no longer leads to it.
    BSG_NET* net = src_port->get_net();
    if (!net)
        INTERNAL_ERROR_FMT("Source port {} has no connection to a net", src_port->debug_str());
    src_port->disconnect_net();
    return net;
}

// The port arrives as a plain SIGNAL.
void reconnect(BSG_PORT* port, BSG_NET* net)
{
    port->disconnect_net();
    port->set_net(net);
}

// Carries out the operations of one commit. Nothing is rolled back: an operation that cannot run is an internal error.
class BSG_RUN_RECIPE_VISITOR final : public BSG_RECIPE_VISITOR {
public:
    explicit BSG_RUN_RECIPE_VISITOR(BSG_NETLIST* netlist);
    ~BSG_RUN_RECIPE_VISITOR() override;

    void visit_create_net(const BSG_CREATE_NET_OP& op) override;
    void visit_change_node_type(const BSG_CHANGE_NODE_TYPE_OP& op) override;
    void visit_tie_off_unconnected_port(const BSG_TIE_OFF_UNCONNECTED_PORT_OP& op) override;
    void visit_invert_port(const BSG_INVERT_PORT_OP& op) override;
    void visit_delete_node(const BSG_DELETE_NODE_OP& op) override;
    void visit_disconnect_end_point(const BSG_DISCONNECT_END_POINT_OP& op) override;
    void visit_edge_port_map(const BSG_EDGE_PORT_MAP_OP& op) override;
    void visit_simple_port_map(const BSG_SIMPLE_PORT_MAP_OP& op) override;
    void visit_pin_port_map(const BSG_PIN_PORT_MAP_OP& op) override;

private:
    // Used when a source port must stay on its net while some of that net's end points move to a
    // new port.
    BSG_NET* split_net(BSG_NET* net);
    std::string free_split_name(const std::string& base);
    void delete_net(const BSG_NET* net);

    BSG_NETLIST* m_netlist;
    BSG_ANONYMOUS_NET_NAME m_namer;
    // For each base name, a number below which all its "_split_" names are taken.
    std::unordered_map<std::string, int> m_next_split;
};

} // namespace

BSG_SIMPLE_PORT_MAP_OP::BSG_SIMPLE_PORT_MAP_OP(BSG_PORT* src_port, BSG_PORT* new_port)
    : m_src_port(src_port), m_new_port(new_port)
{
    INTERNAL_ASSERT(m_src_port);
    INTERNAL_ASSERT(m_new_port);
}

BSG_PIN_PORT_MAP_OP::BSG_PIN_PORT_MAP_OP(BSG_PORT* src_port, BSG_PORT* new_port)
    : m_src_port(src_port), m_new_port(new_port)
{
    INTERNAL_ASSERT(m_src_port);
    INTERNAL_ASSERT(m_new_port);
    // The net must join exactly the source port and one pin. Moving the source port's place to the
    // new port then affects no other end point.
    if (connections_of(m_src_port).size() != 2)
        INTERNAL_ERROR_FMT("unexpected number of end point on port {}", m_src_port->debug_str());
    // The pin is remembered here, when the operation is recorded, so that the commit can compare
    // it with the pin that the new port has reached by then.
    m_pin = find_connected_pin(m_src_port);
    if (!m_pin)
        INTERNAL_ERROR_FMT("Source port {} has no connection to a pin", m_src_port->debug_str());
}

// Returns null when the net has no pin, and treats a second pin as an internal error. A port
// without a net is an error too, so callers that allow one must test for it first.
BSG_PIN* BSG_PIN_PORT_MAP_OP::find_connected_pin(const BSG_PORT* port)
{
    BSG_PIN* pin = nullptr;
    for (BSG_END_POINT* end_point : connections_of(port)) {
        if (BSG_PIN* candidate = end_point->cast_to_pin()) {
            INTERNAL_ASSERT(!pin);
            pin = candidate;
        }
    }
    return pin;
}

// Each accept picks the visitor's method for its own class. This lets a recipe walk its lists
// without knowing what the visitor does with an operation.
void BSG_CREATE_NET_OP::accept(BSG_RECIPE_VISITOR* visitor) const
{
    visitor->visit_create_net(*this);
}

void BSG_CHANGE_NODE_TYPE_OP::accept(BSG_RECIPE_VISITOR* visitor) const
{
    visitor->visit_change_node_type(*this);
}

void BSG_TIE_OFF_UNCONNECTED_PORT_OP::accept(BSG_RECIPE_VISITOR* visitor) const
{
    visitor->visit_tie_off_unconnected_port(*this);
}

void BSG_INVERT_PORT_OP::accept(BSG_RECIPE_VISITOR* visitor) const
{
    visitor->visit_invert_port(*this);
}

void BSG_DELETE_NODE_OP::accept(BSG_RECIPE_VISITOR* visitor) const
{
    visitor->visit_delete_node(*this);
}

void BSG_DISCONNECT_END_POINT_OP::accept(BSG_RECIPE_VISITOR* visitor) const
{
    visitor->visit_disconnect_end_point(*this);
}

void BSG_EDGE_PORT_MAP_OP::accept(BSG_RECIPE_VISITOR* visitor) const
{
    visitor->visit_edge_port_map(*this);
}

void BSG_SIMPLE_PORT_MAP_OP::accept(BSG_RECIPE_VISITOR* visitor) const
{
    visitor->visit_simple_port_map(*this);
}

void BSG_PIN_PORT_MAP_OP::accept(BSG_RECIPE_VISITOR* visitor) const
{
    visitor->visit_pin_port_map(*this);
}

void BSG_RECIPE::add_recipe(const BSG_RECIPE& other)
{
    // Adding a recipe to itself would grow the very vectors that accept is iterating over and
    // invalidate the iterators.
    INTERNAL_ASSERT(&other != this);
    BSG_APPEND_RECIPE_VISITOR appender(this);
    other.accept(&appender);
}

// The kinds in the order in which a commit applies them. It lets one commit move a node's connections away, remove
// what is left, delete the emptied node, make the new nets, and only then tie off the ports that are still unconnected.
namespace {
// An empty type that only carries a list of kinds. The order also matters for inversion: it comes
// after the maps, since a reconnected port arrives as a plain SIGNAL, and after the tie-offs, so
// that a port tied to VCC in the same commit can be inverted to GND.
template <class... OPS>
struct KIND_ORDER {};
using APPLICATION_ORDER = KIND_ORDER<BSG_EDGE_PORT_MAP_OP, BSG_SIMPLE_PORT_MAP_OP, BSG_DISCONNECT_END_POINT_OP,
                                     BSG_PIN_PORT_MAP_OP, BSG_DELETE_NODE_OP, BSG_CREATE_NET_OP,
                                     BSG_TIE_OFF_UNCONNECTED_PORT_OP, BSG_INVERT_PORT_OP, BSG_CHANGE_NODE_TYPE_OP>;
} // namespace

void BSG_RECIPE::accept(BSG_RECIPE_VISITOR* visitor) const
{
    // The tag argument lets the compiler deduce the kinds, and the comma fold visits their lists
    // from left to right. Each list is found by its type, so a kind that is missing from
    // APPLICATION_ORDER would never be visited.
    [&]<class... OPS>(KIND_ORDER<OPS...>) {
        const auto visit_list = [visitor](const auto& operations) {
            for (const auto& op : operations)
                op.accept(visitor);
        };
        (visit_list(std::get<std::vector<OPS>>(m_operations)), ...);
    }(APPLICATION_ORDER{});
}

// The lines follow the order in which a commit would apply the operations, not the order in which
// they were added.
std::string BSG_RECIPE::to_string() const
{
    BSG_RECIPE_OP_STRING_VISITOR printer;
    accept(&printer);
    return printer.get_text();
}

BSG_RECIPE* BSG_RECIPE_VECTOR::add_recipe(std::unique_ptr<BSG_RECIPE> recipe)
{
    // The returned pointer stays valid when the vector grows, because only the owning pointers are
    // relocated. It ends with the recipe, at the latest when the vector is cleared.
    return m_recipes.emplace_back(std::move(recipe)).get();
}

void BSG_RECIPE_VECTOR::accept(BSG_RECIPE_VISITOR* visitor) const
{
    // Visiting the recipes one by one would be wrong: if the first deletes a node and the second
    // moves that node's last connection away, the deletion would run too early and fail. Merged,
    // the move comes first.
    BSG_RECIPE merged;
    for (const auto& recipe : m_recipes)
        merged.add_recipe(*recipe);
    merged.accept(visitor);
}

BSG_RUN_RECIPE_VISITOR::BSG_RUN_RECIPE_VISITOR(BSG_NETLIST* netlist) : m_netlist(netlist), m_namer("net_", netlist) {}

BSG_RUN_RECIPE_VISITOR::~BSG_RUN_RECIPE_VISITOR()
{
    // The body runs before the members are destroyed, so m_namer is still usable here.
    m_namer.keep_nets();
}

// Several source ports may map to one new port if they share a net. With A and B both on net n,
// the first map puts the new port on n and the second only disconnects B; had B been on another
// net, it would be an error.
void BSG_RUN_RECIPE_VISITOR::visit_simple_port_map(const BSG_SIMPLE_PORT_MAP_OP& op)
{
    BSG_NET* src_net = vacate(op.get_src_port());
    BSG_PORT* new_port = op.get_new_port();
    if (!new_port->get_net())
        new_port->set_net(src_net);
    else if (new_port->get_net() != src_net)
        INTERNAL_ERROR_FMT("Trying to map multiple logical ports to one physical port.                              "
                           "However physical port {} does not share the same                              "
                           "net as the previous logical ports",
                           new_port->debug_str());
}

void BSG_RUN_RECIPE_VISITOR::visit_pin_port_map(const BSG_PIN_PORT_MAP_OP& op)
{
    BSG_NET* src_net = vacate(op.get_src_port());
    BSG_PORT* new_port = op.get_new_port();
    if (!new_port->get_net())
        new_port->set_net(src_net);
    else if (BSG_PIN_PORT_MAP_OP::find_connected_pin(new_port) != op.get_pin())
        INTERNAL_ERROR_FMT("Trying to map multiple logical ports to one physical port.                          "
                           "However physical port {} is not mapped to the same pin",
                           new_port->debug_str());
}

// Moves one edge, from source to destination port, over to the new port. Say S drives D1, D2 and
// D3 on net n, and all three edges go to P. The first map renames the old net to n_split_0 and
// puts P and D1 on a new n; the second moves D2. By the third only S and D3 are left, so S is
// disconnected, D3 moves and n_split_0 is deleted.
void BSG_RUN_RECIPE_VISITOR::visit_edge_port_map(const BSG_EDGE_PORT_MAP_OP& op)
{
    BSG_NET* src_net = net_of(op.get_src_port());
    INTERNAL_ASSERT(src_net->get_connections().size() >= 2);
    BSG_PORT* new_port = op.get_new_port();

    if (src_net->get_connections().size() > 2) {
        // The source port goes on serving the other end points.
        if (!new_port->get_net())
            new_port->set_net(split_net(src_net));
        reconnect(op.get_dst_port(), new_port->get_net());
        return;
    }

    op.get_src_port()->disconnect_net();
    // With only two end points on the net, the new port must not already be one of them.
    INTERNAL_ASSERT(op.get_new_port()->get_net() != src_net);
    if (new_port->get_net()) {
        reconnect(op.get_dst_port(), new_port->get_net());
        // Both end points have left by now, so the net is empty.
        delete_net(src_net);
    } else {
        // The destination port stays where it is: the new port simply takes the source port's
        // place, and the net keeps its name.
        new_port->set_net(src_net);
    }
}

// Gives `net` a derived name and returns a new, empty net under the name that it had.
BSG_NET* BSG_RUN_RECIPE_VISITOR::split_net(BSG_NET* net)
{
    // This must be a copy, because the rename below changes the net's name.
    const std::string dst_net_name = net->get_name();
    BSG_PROPERTY_SET* properties = net->get_properties();
    // Taking the base from the property keeps suffixes from piling up: splitting n_split_0 again
    // renames it to n_split_1, say, and not to n_split_0_split_0.
    const std::string base =
        properties->has_string_key(k_split_net_property) ? properties->get_string(k_split_net_property) : dst_net_name;

    m_netlist->rename_net(dst_net_name, free_split_name(base));
    properties->set_string(k_split_net_property, base);
    INTERNAL_ASSERT(m_netlist->lookup_net(dst_net_name) == NULL);
    return m_netlist->create_net(dst_net_name);
}

std::string BSG_RUN_RECIPE_VISITOR::free_split_name(const std::string& base)
{
    // A base seen for the first time starts at 0. The counter only saves lookups; the loop still
    // tests each candidate against the netlist.
    int& number = m_next_split[base];
    // The plain base is tried first, so it is used again if no net has that name any more.
    std::string name = base;
    while (m_netlist->lookup_net(name))
        name = fmt::format("{}_split_{}", base, number++);
    return name;
}

void BSG_RUN_RECIPE_VISITOR::delete_net(const BSG_NET* net)
{
    // A freed split name is to be used again, so its base counts from 0 once more.
    const std::string& name = net->get_name();
    // The last "_split_" is the one that counts, so a base that contains the text itself is still
    // cut correctly: a_split_b_split_3 gives a_split_b. Dropping a counter without need costs only
    // repeated lookups.
    if (const size_t suffix = name.rfind("_split_"); suffix != std::string::npos)
        m_next_split.erase(name.substr(0, suffix));
    m_netlist->delete_net(name);
}

void BSG_RUN_RECIPE_VISITOR::visit_disconnect_end_point(const BSG_DISCONNECT_END_POINT_OP& op)
{
    const BSG_NET* net = net_of(op.get_dst_port());
    // Counted before the disconnect: 1 means that this port is the last one on the net, which is
    // then deleted. With 2, the net stays with a single end point.
    const size_t num_connections = net->get_connections().size();
    INTERNAL_ASSERT(num_connections >= 1);
    op.get_dst_port()->disconnect_net();
    if (num_connections == 1)
        delete_net(net);
}

void BSG_RUN_RECIPE_VISITOR::visit_delete_node(const BSG_DELETE_NODE_OP& op)
{
    const BSG_NODE* node = op.get_node();
    // Port maps and disconnects of the same commit have run by now, so a connection found here is
    // one that no operation removed. Ports without a net, such as those tied to VCC or GND, do not
    // count.
    if (const int connections = node->get_num_connected_ports(); connections != 0)
        INTERNAL_ERROR_FMT("Node {} cannot be deleted because it has {} connections", node->get_name(), connections);
    m_netlist->delete_node(node->get_name());
}

void BSG_RUN_RECIPE_VISITOR::visit_create_net(const BSG_CREATE_NET_OP& op)
{
    INTERNAL_ASSERT(op.get_endpoints().size() > 0);
    BSG_NET* target = nullptr;
    // Looks for the one net that the end points may already share and changes nothing yet. With A
    // unconnected and B and C on n, the target is n; with A on n and B on m it is an error.
    for (const BSG_END_POINT* end_point : op.get_endpoints()) {
        if (!target)
            target = end_point->get_net();
        else if (end_point->get_net() && end_point->get_net() != target)
            INTERNAL_ERROR_FMT("Conflicting net on {}", end_point->debug_str());
    }
    if (!target)
        target = m_netlist->lookup_net(m_namer.next_name());

    for (BSG_END_POINT* end_point : op.get_endpoints()) {
        // Skips end points that are on the target already, including one that is listed twice.
        if (!end_point->get_net())
            end_point->set_net(target);
    }
}

void BSG_RUN_RECIPE_VISITOR::visit_tie_off_unconnected_port(const BSG_TIE_OFF_UNCONNECTED_PORT_OP& op)
{
    INTERNAL_ASSERT(op.get_dst_port()->get_direction() != BSG_END_POINT::OUTPUT);
    INTERNAL_ASSERT(op.get_tie_off_setting() == BSG_PORT::VCC || op.get_tie_off_setting() == BSG_PORT::GND);
    // A port that has a net is left alone without an error. It may have been connected by a
    // create-net operation of the same commit, as those run earlier.
    if (!op.get_dst_port()->get_net())
        op.get_dst_port()->set_connection_type(op.get_tie_off_setting());
}

void BSG_RUN_RECIPE_VISITOR::visit_invert_port(const BSG_INVERT_PORT_OP& op)
{
    BSG_PORT* port = op.get_dst_port();
    // Inverting swaps SIGNAL with INVERTED_SIGNAL, which need a net, and VCC with GND, which must
    // not have one. Two inversions of a port cancel out. Any other type, such as NO_CONNECT, has
    // no inverse and is an internal error.
    switch (const BSG_PORT::CONNECTION_TYPE type = port->get_connection_type()) {
    case BSG_PORT::SIGNAL:
    case BSG_PORT::INVERTED_SIGNAL:
        INTERNAL_ASSERT_TEXT(port->get_net(), "op.get_dst_port()->get_net() != NULL");
        port->set_connection_type(type == BSG_PORT::SIGNAL ? BSG_PORT::INVERTED_SIGNAL : BSG_PORT::SIGNAL);
        break;
    case BSG_PORT::VCC:
    case BSG_PORT::GND:
        INTERNAL_ASSERT_TEXT(!port->get_net(), "op.get_dst_port()->get_net() == NULL");
        port->set_connection_type(type == BSG_PORT::VCC ? BSG_PORT::GND : BSG_PORT::VCC);
        break;
    default:
        INTERNAL_ERROR_FMT("port connection type({}) on port {} is not compatible with inversion operation",
                           BSG_PORT::connection_type_to_str(type), port->debug_str());
    }
}

void BSG_RUN_RECIPE_VISITOR::visit_change_node_type(const BSG_CHANGE_NODE_TYPE_OP& op)
{
    // Only the type text changes; the ports stay as they are. Deletions have run by now, so the
    // node must not be one that the same commit deletes.
    op.get_node()->set_node_type(op.get_node_type());
}

void BSG_NETLIST::commit_recipes_to_netlist()
{
    BSG_RUN_RECIPE_VISITOR visitor(this);
    m_recipe_vector->accept(&visitor);
    // Cleared only after the run, since the visitor reads the operations. Afterwards they may
    // point to deleted nodes, and keeping them would apply them again at the next commit.
    m_recipe_vector->clear();
}
