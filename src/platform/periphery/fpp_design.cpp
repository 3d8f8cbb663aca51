/*
 * Holds the placement that the periphery placer changes and answers which device blocks a cell may
 * sit on. The cells are built once from the netlist, and a checkpoint records their locations by
 * position, so the list of cells must keep its order and length while a checkpoint is open.
 * Checkpoints form a stack, and an id is a depth in it. Region checks and searches inside a block
 * both climb the parents of a location.
 */
#include "platform/periphery/fpp_design.h"

#include "platform/base/internal_error.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_pad_info.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"

#include <algorithm>

namespace {

// A block lies within itself, and a null location or block gives false.
bool lies_within(const FPP_LOCATION* location, const FPP_LOCATION* block)
{
    while (location && location != block)
        location = location->get_parent();
    return location != nullptr;
}

std::vector<const FPP_LOCATION*> placement_of(const FPP_DESIGN& design)
{
    std::vector<const FPP_LOCATION*> locations;
    for (const FPP_CELL& cell : design.cells())
        locations.push_back(cell.location);
    return locations;
}

} // namespace

std::string FPP_BBOX::describe(const std::vector<FPP_BBOX>& bboxes)
{
    std::vector<std::string> texts;
    for (const FPP_BBOX& box : bboxes)
        texts.push_back(fmt::format("({}, {}) to ({}, {})", box.x0, box.y0, box.x1, box.y1));
    return fmt::format("{}", fmt::join(texts, ", "));
}

bool FPP_REGION_CONSTRAINT::allows(const FPP_LOCATION& candidate) const
{
    // A fixed location takes precedence over the boxes, and blocks inside it are allowed too.
    if (location)
        return lies_within(&candidate, location);
    return bboxes.empty() || std::ranges::any_of(bboxes, [&](const FPP_BBOX& box) {
               return box.contains(candidate.get_x(), candidate.get_y());
           });
}

int FPP_CELL::get_atom_id() const
{
    return atom ? atom->get_id() : -1;
}

std::string FPP_CELL::get_alternative_name() const
{
    const CDB_ATOM_OTERM* oterm = atom ? atom->get_preferred_oterm() : nullptr;
    return oterm ? oterm->get_string_hpath() : name;
}

// Keeps bare pointers to the device and its place information, so the device must outlive this
// object.
FPP_DEVICE::FPP_DEVICE(const DEV_DEVICE* device)
    : m_device(device), m_place_info(device->get_die_info()->get_ddkn_die_info()->get_place_info())
{}

const FPP_LOCATION* FPP_DEVICE::get_location(DEV_GLOBAL_ID gid) const
{
    return m_place_info->get_place_block(gid);
}

std::string FPP_DEVICE::get_name(const FPP_LOCATION& location) const
{
    return m_device->get_die_info()->get_location_name(location.get_global_id());
}

bool FPP_DEVICE::is_usable(const FPP_LOCATION& location) const
{
    if (!m_device->get_die_info()->is_global_id_enabled(location.get_global_id()))
        return false;
    const DEV_PAD_INFO* pads = m_device->get_pad_info();
    const DEV_PAD* pad = pads ? pads->get_pad_by_global_id(location.get_global_id()) : nullptr;
    // A block that is no pad needs only to be enabled, while a pad must also be bonded and be an
    // I/O pad.
    return !pad || (pad->get_bool_data(DEV_PAD_BOOL_IS_BONDED) && pad->get_bool_data(DEV_PAD_BOOL_IS_IO_PAD));
}

std::vector<const FPP_LOCATION*> FPP_DEVICE::get_locations(FPP_SYMBOL symbol, const FPP_LOCATION* within) const
{
    std::vector<const FPP_LOCATION*> locations;
    // Sharing coordinates with `within` does not prove that a block lies inside it, so the loop
    // below checks the parents as well.
    const auto gids = within ? m_place_info->get_blocks_at_coordinate(symbol, within->get_x(), within->get_y())
                             : m_device->get_die_info()->get_global_ids(symbol);
    for (const DEV_GLOBAL_ID gid : gids) {
        const FPP_LOCATION* location = get_location(gid);
        if (location && is_usable(*location) && (!within || lies_within(location, within)))
            locations.push_back(location);
    }
    return locations;
}

FPP_DESIGN::FPP_DESIGN(const CDB_ATOM_NETLIST& netlist)
{
    for (CDB_ATOM_NODE* atom : netlist)
        if (atom->is_peripheral())
            m_cells.push_back({atom, atom->get_string_hpath(), atom->get_default_dev_element()});
}

void FPP_DESIGN::commit_placement()
{
    // The whole constraint is replaced, boxes and message location included. A cell without a
    // location keeps the constraint it had.
    for (FPP_CELL& cell : m_cells)
        if (cell.location)
            cell.constraint = {cell.location, {}, "periphery placement"};
}

void FPP_DESIGN::clear_placement()
{
    // Constraints and previous locations stay, so a placement committed before this call still
    // binds the next search.
    for (FPP_CELL& cell : m_cells)
        cell.location = nullptr;
}

FPP_MEMENTO_MANAGER& FPP_MEMENTO_MANAGER::get_instance()
{
    static FPP_MEMENTO_MANAGER s_instance;
    return s_instance;
}

int FPP_MEMENTO_MANAGER::open_checkpoint(FPP_DESIGN* design)
{
    m_checkpoints.push_back({design, placement_of(*design)});
    // The id is the depth after the push: with two checkpoints open, the next one gets 3. Ids of
    // closed checkpoints are used again.
    return static_cast<int>(m_checkpoints.size());
}

const FPP_MEMENTO_MANAGER::CHECKPOINT& FPP_MEMENTO_MANAGER::get_checkpoint(int id) const
{
    INTERNAL_ASSERT(id >= 1 && std::cmp_less_equal(id, m_checkpoints.size()));
    return m_checkpoints[id - 1];
}

bool FPP_MEMENTO_MANAGER::has_changed_since(int id) const
{
    const CHECKPOINT& checkpoint = get_checkpoint(id);
    // Compares only the end state, so a cell moved away and back counts as unchanged.
    return placement_of(*checkpoint.design) != checkpoint.locations;
}

void FPP_MEMENTO_MANAGER::roll_back_to(int id)
{
    const CHECKPOINT& checkpoint = get_checkpoint(id);
    for (std::size_t i = 0; i < checkpoint.locations.size(); ++i)
        checkpoint.design->cells()[i].location = checkpoint.locations[i];
    // Closing comes last because `checkpoint` refers to an element that this call destroys.
    close_checkpoint(id);
}

void FPP_MEMENTO_MANAGER::close_checkpoint(int id)
{
    // With three open, closing 2 keeps only the first, and closing 3 afterwards does nothing.
    if (id >= 1 && std::cmp_less_equal(id, m_checkpoints.size()))
        m_checkpoints.resize(id - 1);
}
