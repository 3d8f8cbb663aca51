#include "comp/bsg/bsg_recipe_export.h"

#include "comp/bsg/bsg_net_export.h"
#include "comp/bsg/bsg_node_export.h"
#include "platform/base/internal_error.h"

#include <fmt/format.h>

namespace {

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

const std::set<BSG_END_POINT*>& connections_of(const BSG_PORT* src_port)
{
    if (!src_port->get_net())
        INTERNAL_ERROR_FMT("Source port {} has no connection to a net", src_port->debug_str());
    return src_port->get_net()->get_connections();
}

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
    if (connections_of(m_src_port).size() != 2)
        INTERNAL_ERROR_FMT("unexpected number of end point on port {}", m_src_port->debug_str());
    m_pin = find_connected_pin(m_src_port);
    if (!m_pin)
        INTERNAL_ERROR_FMT("Source port {} has no connection to a pin", m_src_port->debug_str());
}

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
    INTERNAL_ASSERT(&other != this);
    BSG_APPEND_RECIPE_VISITOR appender(this);
    other.accept(&appender);
}

void BSG_RECIPE::accept(BSG_RECIPE_VISITOR* visitor) const
{
    const auto visit_list = [visitor](const auto& operations) {
        for (const auto& op : operations)
            op.accept(visitor);
    };
    std::apply([&](const auto&... lists) { (visit_list(lists), ...); }, m_operations);
}

std::string BSG_RECIPE::to_string() const
{
    BSG_RECIPE_OP_STRING_VISITOR printer;
    accept(&printer);
    return printer.get_text();
}

BSG_RECIPE* BSG_RECIPE_VECTOR::add_recipe(std::unique_ptr<BSG_RECIPE> recipe)
{
    return m_recipes.emplace_back(std::move(recipe)).get();
}

void BSG_RECIPE_VECTOR::accept(BSG_RECIPE_VISITOR* visitor) const
{
    BSG_RECIPE merged;
    for (const auto& recipe : m_recipes)
        merged.add_recipe(*recipe);
    merged.accept(visitor);
}
