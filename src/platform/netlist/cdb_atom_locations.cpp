#include "platform/netlist/cdb_atom_locations.h"

#include "platform/base/internal_error.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_netlist.h"

#include <algorithm>
#include <limits>

namespace {

bool fits_a_row(int value)
{
    return value >= std::numeric_limits<std::int16_t>::min() && value <= std::numeric_limits<std::int16_t>::max();
}

} // namespace

CDB_ATOM_LOCATIONS::CDB_ATOM_LOCATIONS(const CDB_ATOM_NETLIST& netlist, std::shared_ptr<const DEV_DIE_INFO> die)
    : m_die(die), m_die_info(die.get())
{
    // Room for a row of every id below the netlist's bound, or of twice as many ids as atoms where the bound lies
    // further: ids that run from zero with a few gaps then grow in place, and the room is touched only as rows are
    // filled.
    const auto atoms = static_cast<std::size_t>(netlist.size());
    m_rows.reserve(std::min(static_cast<std::size_t>(netlist.get_id_bound()), 2 * atoms));
    // Whether a location has the number of its LAB is the die's, told by the first location that has coordinates.
    bool is_lab_numbering_known = false;
    std::size_t atoms_before = 0;
    for (const CDB_ATOM_NODE* atom : netlist.nodes()) {
        const std::size_t atoms_seen = atoms_before++;
        const DEV_GLOBAL_ID gid = atom->get_location_index();
        if (gid == DEV_ILLEGAL_GLOBAL_ID)
            continue;
        const DEV_LOCATION at = m_die_info->get_location(gid);
        if (!is_lab_numbering_known && at.location_exists(DEV_LOCATION_X)) {
            m_has_lab_numbers = at.location_exists(DEV_LOCATION_LAB_NUMBER);
            is_lab_numbering_known = true;
        }
        // The location has read the block already, so its kind costs no further wait on the memory.
        const DDKN_PLACE_BLOCK* block = m_die_info->get_place_block(gid);
        const int values[] = {at[DEV_LOCATION_X],
                              at[DEV_LOCATION_Y],
                              at[DEV_LOCATION_Z],
                              at[DEV_LOCATION_INDEX],
                              at[DEV_LOCATION_SUB_LOC],
                              m_die_info->get_element_enum(gid),
                              block ? static_cast<int>(block->get_element_enum()) : k_no_block};
        if (!std::ranges::all_of(values, fits_a_row))
            continue;
        const auto narrow = [](int value) { return static_cast<std::int16_t>(value); };
        const ROW row{gid,
                      narrow(values[0]),
                      narrow(values[1]),
                      narrow(values[2]),
                      narrow(values[3]),
                      narrow(values[4]),
                      narrow(values[5]),
                      narrow(values[6])};
        // A location that a row does not give back whole, as that of a global id without an element, is left to the
        // die.
        if (location_of(row) == at)
            if (ROW* slot = m_rows.make_room(atom->get_id(), atoms_seen))
                *slot = row;
    }
}

const CDB_ATOM_LOCATIONS::ROW* CDB_ATOM_LOCATIONS::row_of(const CDB_ATOM_NODE& atom) const
{
    const DEV_GLOBAL_ID gid = atom.get_location_index();
    const ROW* row = m_rows.find(atom.get_id());
    return gid != DEV_ILLEGAL_GLOBAL_ID && row && row->gid == gid ? row : nullptr;
}

DEV_LOCATION CDB_ATOM_LOCATIONS::get_location(const CDB_ATOM_NODE& atom) const
{
    const ROW* row = row_of(atom);
    return row ? location_of(*row) : m_die_info->get_location(atom.get_location_index());
}

DEV_LOCATION CDB_ATOM_LOCATIONS::location_of(const ROW& row) const
{
    DEV_LOCATION location(row.x, row.y);
    location[DEV_LOCATION_INDEX] = row.index;
    location[DEV_LOCATION_Z] = row.z;
    location[DEV_LOCATION_SUB_LOC] = row.sub_location;
    if (m_has_lab_numbers)
        location[DEV_LOCATION_LAB_NUMBER] = row.x;
    return location;
}

DEV_ELEMENT_ENUM CDB_ATOM_LOCATIONS::get_element_enum(const CDB_ATOM_NODE& atom) const
{
    const ROW* row = row_of(atom);
    return row ? static_cast<DEV_ELEMENT_ENUM>(row->element) : m_die_info->get_element_enum(atom.get_location_index());
}

std::optional<DEV_ELEMENT_ENUM> CDB_ATOM_LOCATIONS::get_block_element_enum(const CDB_ATOM_NODE& atom) const
{
    if (const ROW* row = row_of(atom))
        return row->block_element == k_no_block ? std::nullopt
                                                : std::optional(static_cast<DEV_ELEMENT_ENUM>(row->block_element));
    const DDKN_PLACE_BLOCK* block = m_die_info->get_place_block(atom.get_location_index());
    return block ? std::optional(block->get_element_enum()) : std::nullopt;
}

bool CDB_ATOM_LOCATIONS::is_of(const std::shared_ptr<const DEV_DIE_INFO>& die) const
{
    return die && die.get() == m_die_info && !m_die.expired() && !m_die.owner_before(die) && !die.owner_before(m_die);
}

const CDB_ATOM_LOCATIONS& cdb_get_atom_locations(const CDB_ATOM_NETLIST& netlist, const DEV_DEVICE& device)
{
    std::shared_ptr<const DEV_DIE_INFO> die = device.share_die_info();
    INTERNAL_ASSERT(die != nullptr);
    if (!netlist.m_locations || !netlist.m_locations->is_of(die))
        netlist.m_locations = std::make_unique<CDB_ATOM_LOCATIONS>(netlist, std::move(die));
    return *netlist.m_locations;
}
