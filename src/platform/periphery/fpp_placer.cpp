/*
 * Joins each pad with the cells of its pin and places such a group as a unit. Grouping walks the
 * netlist from the pads and records the pad in each cell it claims; the groups are later built
 * from those records, so grouping has to come before placement. One search then serves two
 * callers: propagation fixes just the groups for which it finds a single place, and the placer
 * gives each group the first place found, without undoing earlier choices. The seed and the error
 * switch are shared by all placers.
 */
#include "platform/periphery/fpp_placer.h"

#include "platform/base/message.h"
#include "platform/base/random.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/periphery/pflow_env.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

unsigned s_seed = 0;
bool s_errors_suppressed = false;

// A pad with the cells of its pin, or one other cell. The first cell leads.
using GROUP = std::vector<FPP_CELL*>;
// A location for each cell of a group.
using PLACE = std::vector<const FPP_LOCATION*>;

void report_error(const std::string& text, const FPP_CELL& cell)
{
    // Suppression drops only the message; the callers still report failure through their return
    // values.
    if (s_errors_suppressed)
        return;
    const MSG_PTR error = MSG_POST::make_text(MSG_POST_ERROR, text);
    if (cell.constraint.is_constrained())
        error->add_msg(
            MSG_POST::make_text(MSG_POST_INFO, "The node is constrained by: " + cell.constraint.description));
    if (cell.constraint.message_location)
        error->add_location(cell.constraint.message_location->get_unmodified_source(),
                            *cell.constraint.message_location);
    error->post();
}

bool is_part_of_a_pin(const CDB_ATOM_NODE* atom)
{
    // The walk from a pad passes through atoms of these kinds alone, so other logic ends it.
    return atom->is_io_buf() || atom->is_ddio_in() || atom->is_ddio_out() || atom->is_ddio_oe() || atom->is_ff() ||
           atom->is_delay_chain();
}

// The atoms one step further from the pad: the loads on the way in, and the drivers on the way out.
std::vector<CDB_ATOM_NODE*> get_next_atoms(const CDB_ATOM_NODE* atom, bool inward)
{
    std::vector<CDB_ATOM_NODE*> next;
    if (inward) {
        // Output buffers are left out, so that the inward walk does not turn into the outward path
        // of the same pin. The outward branch leaves out input buffers likewise.
        for (const CDB_ATOM_OTERM* oterm : atom->oterms())
            for (const CDB_ATOM_ITERM* iterm : oterm->fanouts())
                if (!iterm->is_used_as(DB_BUFFER_IN_BAR) && !iterm->get_my_node()->is_io_obuf())
                    next.push_back(iterm->get_my_node());
    } else {
        for (const CDB_ATOM_ITERM* iterm : atom->iterms())
            if (iterm->get_source() && !iterm->get_source_node()->is_io_ibuf())
                next.push_back(iterm->get_source_node());
    }
    return next;
}

std::vector<GROUP> make_groups(FPP_DESIGN& design)
{
    std::vector<GROUP> groups;
    std::unordered_map<const FPP_CELL*, std::size_t> group_of_leader;
    // Leaders get their groups in a pass of their own, because a cell may come before its pad in
    // the design. The lookup with at() relies on a cell's pad having no pad itself.
    for (FPP_CELL& cell : design.cells()) {
        if (!cell.pad) {
            group_of_leader[&cell] = groups.size();
            groups.push_back({&cell});
        }
    }
    for (FPP_CELL& cell : design.cells())
        if (cell.pad)
            groups[group_of_leader.at(cell.pad)].push_back(&cell);
    return groups;
}

// Finds free places for groups, as the fitter and the placement so far allow.
class SEARCH {
public:
    SEARCH(const FPP_DESIGN& design, const FPP_DEVICE& device, bool keep_previous)
        : m_device(device), m_keep_previous(keep_previous)
    {
        // Unplaced cells put a null in the set, which matches no site, since the device lists no
        // null locations.
        for (const FPP_CELL& cell : design.cells())
            m_taken.insert(cell.location);
    }

    // At most `limit` of them, from the leader's location number `start` on and round.
    std::vector<PLACE> find_places(const GROUP& group, std::size_t limit, std::size_t start = 0)
    {
        const FPP_CELL& leader = *group.front();
        const std::vector<const FPP_LOCATION*>& sites = all_locations(leader.symbol);
        std::vector<PLACE> places;
        for (std::size_t i = 0; i < sites.size() && places.size() < limit; ++i) {
            // Wraps round the list: with 5 sites and a start of 7, the order is 2, 3, 4, 0, 1.
            // With no sites the loop does not run, so nothing is divided by zero.
            const FPP_LOCATION* site = sites[(start + i) % sites.size()];
            if (!accepts(leader, site))
                continue;
            // A place shorter than the group means that some cell found no room. The places
            // returned are alternatives and may share locations, as nothing is taken here.
            if (PLACE place = complete(group, site); place.size() == group.size())
                places.push_back(std::move(place));
        }
        return places;
    }

    void take(const GROUP& group, const PLACE& place)
    {
        // `place` must hold a location for each cell, in the group's order. Locations taken are
        // not released during the life of the search.
        for (std::size_t i = 0; i < group.size(); ++i) {
            group[i]->location = place[i];
            m_taken.insert(place[i]);
        }
    }

private:
    const std::vector<const FPP_LOCATION*>& all_locations(FPP_SYMBOL symbol)
    {
        const auto [entry, is_new] = m_locations.try_emplace(symbol);
        if (is_new)
            entry->second = m_device.get_locations(symbol);
        return entry->second;
    }

    bool accepts(const FPP_CELL& cell, const FPP_LOCATION* site) const
    {
        // This test must come before the one for taken sites: a placed cell's own location is in
        // that set, and the cell would otherwise be refused the place it holds.
        if (cell.location)
            return site == cell.location;
        if (m_taken.contains(site) || !cell.constraint.allows(*site))
            return false;
        if (m_keep_previous && cell.previous_location && cell.previous_location != site)
            return false;
        return PFLOW_ENV::get()->get_location_constraints()->may_lock(cell.atom, {site});
    }

    // Stops short at the first cell that finds no room beside the leader.
    PLACE complete(const GROUP& group, const FPP_LOCATION* leader_site) const
    {
        PLACE place{leader_site};
        // A leader contained in a block widens the search to its parent, so the other cells can
        // use the rest of that block.
        const FPP_LOCATION* block = leader_site->is_contained() ? leader_site->get_parent() : leader_site;
        for (const FPP_CELL* cell : std::span(group).subspan(1)) {
            const std::vector<const FPP_LOCATION*> sites = m_device.get_locations(cell->symbol, block);
            const auto site = std::ranges::find_if(sites, [&](const FPP_LOCATION* candidate) {
                // Sites chosen for this group are not yet in the taken set, so they are checked
                // apart.
                return std::ranges::count(place, candidate) == 0 && accepts(*cell, candidate);
            });
            if (site == sites.end())
                break;
            place.push_back(*site);
        }
        return place;
    }

    const FPP_DEVICE& m_device;
    bool m_keep_previous;
    std::unordered_set<const FPP_LOCATION*> m_taken;
    std::map<FPP_SYMBOL, std::vector<const FPP_LOCATION*>> m_locations;
};

// Lower for a group with less choice.
int freedom_of(const GROUP& group, bool keep_previous)
{
    // The scale is 0 for a group with a cell tied to one location, 1 for one limited by boxes and
    // 2 for one without limits. A single tied cell makes the whole group 0.
    int freedom = 2;
    for (const FPP_CELL* cell : group) {
        if (cell->location || cell->constraint.location || (keep_previous && cell->previous_location))
            return 0;
        if (cell->constraint.is_constrained())
            freedom = 1;
    }
    return freedom;
}

void report_no_place(const GROUP& group)
{
    report_error(fmt::format("Can't find a legal location for periphery node \"{}\"", group.front()->name),
                 *group.front());
}

} // namespace

void fpp_set_seed(unsigned seed)
{
    s_seed = seed;
}

bool fpp_group_cells_by_pad(FPP_DESIGN& design)
{
    std::unordered_map<const CDB_ATOM_NODE*, FPP_CELL*> cell_of;
    // Clears the pads of an earlier grouping, so the function can be run again on the same design.
    for (FPP_CELL& cell : design.cells()) {
        cell_of[cell.atom] = &cell;
        cell.pad = nullptr;
    }
    for (FPP_CELL& pad : design.cells()) {
        if (!pad.atom->is_io_pad())
            continue;
        for (const bool inward : {true, false}) {
            for (std::vector<CDB_ATOM_NODE*> pending = get_next_atoms(pad.atom, inward); !pending.empty();) {
                const auto found = cell_of.find(pending.back());
                pending.pop_back();
                // Skipping cells already claimed by this pad ends the walk on loops and keeps the
                // outward pass from repeating the inward one.
                if (found == cell_of.end() || !is_part_of_a_pin(found->first) || found->second->pad == &pad)
                    continue;
                FPP_CELL& cell = *found->second;
                // A pad found here is a different one, as this pad's own cells were skipped above.
                // For a buffer that is an error; another kind of cell stays with the pad that
                // reached it first.
                if (cell.pad && cell.atom->is_io_buf()) {
                    report_error(fmt::format("Buffer \"{}\" is connected to two pins", cell.name), cell);
                    return false;
                }
                if (cell.pad)
                    continue;
                cell.pad = &pad;
                std::ranges::copy(get_next_atoms(cell.atom, inward), std::back_inserter(pending));
            }
        }
    }
    return true;
}

// `report` governs only the message about a missing place; an error in grouping is posted
// regardless of it. On failure the groups fixed so far keep their locations.
bool fpp_propagate_constraints(FPP_DESIGN* design, const FPP_DEVICE* device, bool report)
{
    if (!fpp_group_cells_by_pad(*design))
        return false;
    SEARCH search(*design, *device, false);
    for (const GROUP& group : make_groups(*design)) {
        // Two places are enough to tell the cases apart: none is a failure, one is forced and
        // taken now, and two leave the choice to the placer.
        const std::vector<PLACE> places = search.find_places(group, 2);
        if (places.empty() && report)
            report_no_place(group);
        if (places.empty())
            return false;
        if (places.size() == 1)
            search.take(group, places.front());
    }
    return true;
}

void FPP_PLACER::suppress_error_msgs(bool suppress)
{
    s_errors_suppressed = suppress;
}

bool FPP_PLACER::place(MODE mode)
{
    const bool keep_previous = mode == KEEP_PREVIOUS_PLACEMENT;
    std::vector<GROUP> groups = make_groups(*m_design);
    // Groups with the least choice go first, before a freer group can occupy the one location they
    // accept. The stable sort keeps the design's order among equals, so the result is repeatable.
    std::ranges::stable_sort(groups, {}, [&](const GROUP& group) { return freedom_of(group, keep_previous); });

    SEARCH search(*m_design, *m_device, keep_previous);
    // Seed 0 begins at each element's first location. Otherwise one random number serves all
    // groups, reduced by the search to the length of each list.
    const std::size_t start = s_seed == 0 ? 0 : GEN_RAND(s_seed).get_rand();
    for (const GROUP& group : groups) {
        const std::vector<PLACE> places = search.find_places(group, 1, start);
        // The first group without a place ends the run, and those placed before it keep their
        // locations; a caller can restore the earlier state with a checkpoint.
        if (places.empty()) {
            report_no_place(group);
            return false;
        }
        search.take(group, places.front());
    }
    return true;
}
