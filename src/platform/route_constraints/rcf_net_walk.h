// The walk of a fit's routing trees, net by net, that both the set's collect() and the database of the collected
// routing take their steps from: one walk, so that both give each net the same steps in the same order. Only the
// library's own sources include it.
#pragma once

#include "platform/base/ztl_text_store.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_types.h"
#include "platform/ids/dev_element.h"
#include "platform/netlist/cdb_atom_map.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_short_paths.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

/// The die that the process works on; null without a device.
const DEV_DIE_INFO* rcf_current_die();

/// Where the die places an element, as a choice of exactly that element names it.
struct RCF_ELEMENT_PLACE {
    DEV_ELEMENT_ENUM type = DEV_ELEMENT_INVALID;
    int x = 0;
    int y = 0;
    int sub_location = 0;
    int index = 0;
};
RCF_ELEMENT_PLACE rcf_element_place(const DEV_DIE_INFO& die, DEV_GLOBAL_ID gid);

/// rcf_element_place() of many elements of one die, whose graph of routing elements is found once: the store of a
/// fit's routing asks it of every wire of every net.
class RCF_ELEMENT_PLACES {
public:
    explicit RCF_ELEMENT_PLACES(const DEV_DIE_INFO& die)
        : m_die(die), m_graph(die.get_ddkn_die_info() ? die.get_ddkn_die_info()->get_route_info() : nullptr)
    {}

    RCF_ELEMENT_PLACE of(DEV_GLOBAL_ID gid) const
    {
        // A routing element is no block, so its sub-location is its z; this is the way of every wire of a fit.
        if (const DDKN_ROUTE_ELEMENT* element = m_graph ? m_graph->get_route_element(gid) : nullptr;
            element && m_die.is_router_id(gid))
            return {element->get_element_enum(), element->get_x(), element->get_y(), element->get_z(),
                    element->get_index()};
        return of_block(gid);
    }

private:
    RCF_ELEMENT_PLACE of_block(DEV_GLOBAL_ID gid) const;

    const DEV_DIE_INFO& m_die;
    const DDKN_ROUTE_INFO* m_graph; // null for a die without one
};

/// Walks the routing trees of a netlist's outputs, and names each atom once.
class RCF_NET_WALKER {
public:
    explicit RCF_NET_WALKER(const CDB_ATOM_NETLIST& netlist) : RCF_NET_WALKER(static_cast<std::size_t>(netlist.size()))
    {}
    /// For the nets of about so many atoms, and their destinations.
    explicit RCF_NET_WALKER(std::size_t atoms) { m_names.reserve(atoms); }

    /// The atom's instance name, which holds as long as the walker. The walks name the atoms in the order of the
    /// netlist, a block at a time from one parent, whose path is kept; the names lie in one store rather than each in
    /// a text of its own.
    std::string_view name_of(const CDB_ATOM_NODE* atom)
    {
        // Most calls are for an atom named before, at a destination of a net, which a look-up answers.
        if (const char* const* known = m_names.find(atom->get_id()); known && *known)
            return ZTL_TEXT_STORE::view(*known);
        m_paths.write(atom->get_instance_name(), m_atom_name);
        const char* name = m_texts.add(m_atom_name);
        m_names[atom->get_id()] = name;
        return ZTL_TEXT_STORE::view(name);
    }

    /// The name of the net that the output drives: its own, or its atom's for an output without one. Most outputs
    /// bear their atom's name or none, and take the atom's as it was made once. The text holds until the next call of
    /// either, and a net's name is copied into room that the last net's left, without a text made for each net.
    std::string_view net_name_of(const CDB_ATOM_OTERM* output)
    {
        const CDB_ATOM_NODE* atom = output->get_my_node();
        const HDB_NAME_ID name_id = output->get_instance_name_id();
        if (name_id == HDB_NO_NAME_ID || name_id == atom->get_instance_name_id())
            return name_of(atom);
        m_output_name = output->get_string_hpath();
        return m_output_name.empty() ? name_of(atom) : std::string_view(m_output_name);
    }

    /// Hands the tree below `root` to the sink depth first, so that each step follows the one that drives it:
    /// `sink.add_wire(gid, from)` for each routing element and `sink.add_destination(input, from)` for each input of
    /// an atom, where `from` is the id that the sink gave the step that drives it (-1 for the source). add_wire answers
    /// the wire's own id.
    template <class SINK>
    void walk(const CDB_RE_OBJECT* root, SINK& sink)
    {
        push_fanouts(root, -1);
        while (!m_stack.empty()) {
            const auto [input, from] = m_stack.back();
            m_stack.pop_back();
            const CDB_RE_NODE* node = input->get_my_node();
            if (node->is_routing_resource())
                push_fanouts(node->get_single_oterm(), sink.add_wire(node->get_global_id(), from));
            else if (const CDB_ATOM_ITERM* atom_input = input->get_equivalent_atom_iterm())
                sink.add_destination(atom_input, from);
        }
    }

private:
    // Branches are taken in an order of their own, so that one routing always gives one set: wires by their id, then
    // destinations by their atom and port.
    static std::tuple<bool, DEV_GLOBAL_ID, int, int, int> fanout_order(const CDB_RE_OBJECT* input)
    {
        const CDB_RE_NODE* node = input->get_my_node();
        if (node->is_routing_resource())
            return {false, node->get_global_id(), 0, 0, 0};
        const CDB_ATOM_ITERM* atom_input = input->get_equivalent_atom_iterm();
        if (!atom_input)
            return {true, DEV_ILLEGAL_GLOBAL_ID, 0, 0, 0};
        return {true, 0, atom_input->get_my_node()->get_id(), atom_input->get_port_type(),
                atom_input->get_literal_index()};
    }

    // Whether `later` is taken after `earlier`, as fanout_order() orders them. Two wires, as most fan-outs that
    // branch are, are told apart by their ids alone.
    static bool is_taken_after(const CDB_RE_OBJECT* later, const CDB_RE_OBJECT* earlier)
    {
        const CDB_RE_NODE* later_node = later->get_my_node();
        const CDB_RE_NODE* earlier_node = earlier->get_my_node();
        if (later_node->is_routing_resource() && earlier_node->is_routing_resource())
            return later_node->get_global_id() > earlier_node->get_global_id();
        return fanout_order(later) > fanout_order(earlier);
    }

    // In reverse, so that the fan-outs are taken in the order of fanout_order(). A branch in two, as most are, is
    // put in order by one comparison.
    void push_fanouts(const CDB_RE_OBJECT* driver, int from)
    {
        const std::size_t first = m_stack.size();
        for (const CDB_RE_OBJECT* input : driver->fanouts())
            m_stack.emplace_back(input, from);
        const auto pushed = std::ranges::subrange(m_stack.begin() + static_cast<std::ptrdiff_t>(first), m_stack.end());
        if (pushed.size() == 2) {
            if (is_taken_after(pushed[1].first, pushed[0].first))
                std::swap(pushed[0], pushed[1]);
        } else if (pushed.size() > 2) {
            std::ranges::sort(pushed, [](const auto& later, const auto& earlier) {
                return is_taken_after(later.first, earlier.first);
            });
        }
    }

    // By atom id, each name from m_texts; null until the atom is named.
    CDB_ATOM_MAP<const char*> m_names{nullptr};
    ZTL_TEXT_STORE m_texts;
    HDB_SHORT_PATHS m_paths;                                   // of the atoms' names
    std::string m_atom_name;                                   // the last atom's name as it is written
    std::string m_output_name;                                 // of the last output named apart from its atom
    std::vector<std::pair<const CDB_RE_OBJECT*, int>> m_stack; // inputs, with the step that drives them
};
