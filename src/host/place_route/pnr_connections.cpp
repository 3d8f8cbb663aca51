/*
 * Answers questions about single connections from the port types, modes and atoms at their two
 * ends, looking no further than a few steps along the netlist. The tests keep nothing between
 * calls, so their answers follow the netlist as it stands. Carry chains need a pass over the whole
 * netlist, so they are held in one static object, which a watch on netlist changes empties and the
 * next request fills again.
 */
#include "host/place_route/pnr_connections.h"

#include "platform/device/ddkn_place_info.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_map.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_netlist_changes.h"

namespace {

bool is_dedicated(const WYS_PORT* port)
{
    return port && port->has(WYS_PORT::DEDICATED);
}

bool is_io_register(const CDB_ATOM_NODE* atom)
{
    return atom->is_ff() && !atom->is_core_ff();
}

// A carry source takes precedence, and the share input counts only when the carry input has no
// source. A source of another atom type gives null, which makes this atom the start of its chain.
const CDB_ATOM_NODE* previous_in_chain(const CDB_ATOM_NODE* atom)
{
    const CDB_ATOM_NODE* carry = atom->get_source_node(DB_CARRY_IN);
    const CDB_ATOM_NODE* previous = carry ? carry : atom->get_source_node(DB_SHARE_IN);
    return previous && previous->get_atom_type() == atom->get_atom_type() ? previous : nullptr;
}

// The first pass notes one follower for each atom, the first in netlist order; the second walks
// from each start. If A feeds B and C, in that order, and C feeds D, the result is the chain A, B.
// C has a predecessor and so starts nothing, which leaves C and D in no chain.
PNR_CARRY_CHAINS find_carry_chains(const CDB_ATOM_NETLIST& netlist)
{
    CDB_ATOM_MAP<const CDB_ATOM_NODE*> next(nullptr); // by atom id
    next.reserve(static_cast<std::size_t>(netlist.size()));
    for (const CDB_ATOM_NODE* atom : netlist.nodes())
        if (const CDB_ATOM_NODE* previous = previous_in_chain(atom); previous && !next.at(previous->get_id()))
            next[previous->get_id()] = atom;

    PNR_CARRY_CHAINS chains;
    for (const CDB_ATOM_NODE* atom : netlist.nodes()) {
        // An atom without a follower makes no chain of its own. In a closed loop each atom has a
        // predecessor, so none starts a walk, and the walk below cannot run for ever.
        if (!next.at(atom->get_id()) || previous_in_chain(atom))
            continue;
        std::vector<const CDB_ATOM_NODE*>& chain = chains.emplace_back();
        for (const CDB_ATOM_NODE* link = atom; link; link = next.at(link->get_id()))
            chain.push_back(link);
    }
    return chains;
}

// The chains last found, of one netlist, until the next edit of any netlist: the chains follow from the atoms, their
// order, their types and their connections, which no netlist changes without that edit, and the chains point at atoms
// that the edit may destroy.
class KEPT_CARRY_CHAINS {
public:
    static std::shared_ptr<const PNR_CARRY_CHAINS> of(const CDB_ATOM_NETLIST& netlist)
    {
        if (s_kept.m_chains && s_kept.m_netlist == &netlist)
            return s_kept.m_chains;
        // Ends the watch that belongs to the old chains before a new one is registered for the
        // same object.
        s_kept.forget();
        s_kept.m_chains = std::make_shared<const PNR_CARRY_CHAINS>(find_carry_chains(netlist));
        s_kept.m_netlist = &netlist;
        cdb_watch_next_netlist_change(&on_netlist_change, &s_kept);
        return s_kept.m_chains;
    }

    ~KEPT_CARRY_CHAINS() { forget(); } // the watchers outlive it

private:
    static void on_netlist_change(void* kept, const void* /*destroyed*/)
    {
        static_cast<KEPT_CARRY_CHAINS*>(kept)->forget();
    }

    // Set chains stand for a registered watch, so an empty object returns at once and repeated
    // calls do no harm. Callers' shared pointers keep the old list alive.
    void forget()
    {
        if (!m_chains)
            return;
        cdb_stop_watching_netlist_changes(this);
        m_chains.reset();
        m_netlist = nullptr;
    }

    static KEPT_CARRY_CHAINS s_kept;

    const CDB_ATOM_NETLIST* m_netlist = nullptr;
    std::shared_ptr<const PNR_CARRY_CHAINS> m_chains;
};

KEPT_CARRY_CHAINS KEPT_CARRY_CHAINS::s_kept;

} // namespace

bool pnr_is_global_line(DEV_ELEMENT_ENUM element)
{
    return element == DEV_ELEMENT_GLOBAL_CLOCK || element == DEV_ELEMENT_GLOBAL_CLOCK_WIRE;
}

bool pnr_takes_global_from_source(const CDB_ATOM_ITERM* input)
{
    // In an I/O only the clock multiplexers reach the global lines. Most such inputs are clocks, which need no look
    // at their atom.
    if (!input->is_used_as(DB_CLOCK) && is_io_register(input->get_my_node()))
        return false;
    const CDB_ATOM_OTERM* source = input->get_source();
    // An unconnected input has no source and counts as not global.
    return source && source->is_used_as(DB_OPORT_CLOCK_OUT) && source->get_my_node()->is_clkbuf();
}

std::span<const DEV_GLOBAL_ID> pnr_input_selects(const DDKN_ROUTE_INFO& graph, const CDB_ATOM_ITERM* input)
{
    if (input->get_port_type() != DB_IN_CLOCK)
        return {};
    return graph.get_clock_input_selects(input->get_my_node()->get_location_index());
}

// The id must belong to a place block or a routing element: whatever has no place block is looked
// up as the latter and dereferenced.
std::pair<int, int> pnr_line_cell_of(const DDKN_DIE_INFO& die, DEV_GLOBAL_ID gid)
{
    if (const DDKN_PLACE_BLOCK* block = die.get_place_info()->get_place_block(gid)) {
        const DDKN_PLACE_BLOCK* outermost = block->get_top_level_block();
        return {outermost->get_x(), outermost->get_y()};
    }
    const DDKN_ROUTE_ELEMENT& element = *die.get_route_info()->get_route_element(gid);
    return {element.get_x(), element.get_y()};
}

bool pnr_is_negative_pad(const CDB_ATOM_NODE* pad)
{
    // An output pad shows by what drives it, an input pad by what it feeds, so both directions are
    // searched.
    for (const CDB_ATOM_ITERM* input : pad->iterms())
        if (input->get_source() && input->get_source()->is_used_as(DB_BUFFER_OUT_BAR))
            return true;
    for (const CDB_ATOM_OTERM* output : pad->oterms())
        for (const CDB_ATOM_ITERM* input : output->fanouts())
            if (input->is_used_as(DB_BUFFER_IN_BAR))
                return true;
    return false;
}

bool pnr_is_clock_pin(const CDB_ATOM_NODE* pad)
{
    if (!pad->is_io_pad())
        return false;
    for (const CDB_ATOM_OTERM* output : pad->oterms())
        for (const CDB_ATOM_ITERM* to_buffer : output->fanouts())
            if (const CDB_ATOM_NODE* buffer = to_buffer->get_my_node(); buffer->is_io_ibuf())
                for (const CDB_ATOM_OTERM* buffered : buffer->oterms())
                    for (const CDB_ATOM_ITERM* input : buffered->fanouts())
                        if (const CDB_ATOM_NODE* sink = input->get_my_node();
                            sink->is_clkbuf() || sink->is_pll_refclk_select())
                            return true;
    return false;
}

bool pnr_is_dedicated(const CDB_ATOM_ITERM* input)
{
    const CDB_ATOM_OTERM* source = input->get_source();
    if (!source)
        return false;
    const CDB_ATOM_NODE* driver = source->get_my_node();
    const CDB_ATOM_NODE* sink = input->get_my_node();
    // A dedicated port at either end is enough, whatever the atoms are.
    if (is_dedicated(sink->get_type_info().find_port(input->get_port_type())) ||
        is_dedicated(driver->get_type_info().find_port(source->get_port_type())))
        return true;
    // An input buffer has a dedicated way only to the data input of an input register; its other
    // connections, such as those to core logic, are general.
    if (driver->is_io_ibuf())
        return is_io_register(sink) && sink->get_mode() == DEV_PHYS_IMPL_IO_IN_FF && input->is_used_as(DB_DATA_IN);
    // Output of an I/O register in any other mode stays within the I/O, while an input register's
    // output takes general routing.
    return is_io_register(driver) && driver->get_mode() != DEV_PHYS_IMPL_IO_IN_FF;
}

std::shared_ptr<const PNR_CARRY_CHAINS> pnr_find_carry_chains(const CDB_ATOM_NETLIST& netlist)
{
    return KEPT_CARRY_CHAINS::of(netlist);
}

std::string pnr_name_of(const CDB_ATOM_NODE* atom)
{
    const std::string name = atom->get_string_hpath();
    return name.empty() ? atom->get_type_info().name + " " + std::to_string(atom->get_id()) : name;
}
