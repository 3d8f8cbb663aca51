#include "platform/netlist/cdb_atom_locations.h"

#include "platform/base/internal_error.h"
#include "platform/base/run_beside.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/cdb_atom_netlist.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Fewer atoms are read sooner than a thread starts.
constexpr std::size_t k_least_atoms_in_halves = 8'192;

bool fits_a_row(int value)
{
    return value >= std::numeric_limits<std::int16_t>::min() && value <= std::numeric_limits<std::int16_t>::max();
}

} // namespace

// A die that has made every element only reads as it answers, so a large netlist's atoms are read in halves side by
// side, and the table is filled from what they read in the netlist's order, as if each atom were read as it came.
CDB_ATOM_LOCATIONS::CDB_ATOM_LOCATIONS(const CDB_ATOM_NETLIST& netlist, std::shared_ptr<const DEV_DIE_INFO> die)
    : m_die(die), m_die_info(die.get())
{
    std::vector<const CDB_ATOM_NODE*> atoms;
    atoms.reserve(static_cast<std::size_t>(netlist.size()));
    for (const CDB_ATOM_NODE* atom : netlist.nodes())
        atoms.push_back(atom);
    std::vector<READ> reads(atoms.size());
    const auto read_atoms = [&](std::size_t first, std::size_t end) {
        for (std::size_t position = first; position < end; ++position)
            reads[position] = read_atom(*atoms[position]);
    };
    const std::size_t half = atoms.size() / 2;
    if (atoms.size() >= k_least_atoms_in_halves && m_die_info->has_every_element_made())
        gen_run_beside([&] { read_atoms(half, atoms.size()); }, [&] { read_atoms(0, half); });
    else
        read_atoms(0, atoms.size());

    // Room for a row of every id below the netlist's bound, or of twice as many ids as atoms where the bound lies
    // further: ids that run from zero with a few gaps then grow in place, and the room is touched only as rows are
    // filled.
    m_rows.reserve(std::min(static_cast<std::size_t>(netlist.get_id_bound()), 2 * atoms.size()));
    // Whether a location has the number of its LAB is the die's, told by the first location that has coordinates.
    bool is_lab_numbering_known = false;
    for (std::size_t position = 0; position < atoms.size(); ++position) {
        const READ& read = reads[position];
        if (!is_lab_numbering_known && read.has_coordinates) {
            m_has_lab_numbers = read.has_lab_number;
            is_lab_numbering_known = true;
        }
        // A location that a row does not give back whole, as that of a global id without an element, is left to the
        // die.
        const bool is_whole = m_has_lab_numbers ? read.is_whole_with_lab_numbers : read.is_whole;
        if (read.row.gid != DEV_ILLEGAL_GLOBAL_ID && is_whole)
            if (ROW* slot = m_rows.make_room(atoms[position]->get_id(), position))
                *slot = read.row;
    }
}

auto CDB_ATOM_LOCATIONS::read_atom(const CDB_ATOM_NODE& atom) const -> READ
{
    READ read;
    const DEV_GLOBAL_ID gid = atom.get_location_index();
    if (gid == DEV_ILLEGAL_GLOBAL_ID)
        return read;
    const DEV_LOCATION at = m_die_info->get_location(gid);
    read.has_coordinates = at.location_exists(DEV_LOCATION_X);
    read.has_lab_number = at.location_exists(DEV_LOCATION_LAB_NUMBER);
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
        return read;
    const auto narrow = [](int value) { return static_cast<std::int16_t>(value); };
    const ROW row{gid,
                  narrow(values[0]),
                  narrow(values[1]),
                  narrow(values[2]),
                  narrow(values[3]),
                  narrow(values[4]),
                  narrow(values[5]),
                  narrow(values[6])};
    read.is_whole = location_of(row, false) == at;
    read.is_whole_with_lab_numbers = location_of(row, true) == at;
    read.row = row;
    return read;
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

DEV_LOCATION CDB_ATOM_LOCATIONS::location_of(const ROW& row, bool has_lab_numbers)
{
    DEV_LOCATION location(row.x, row.y);
    location[DEV_LOCATION_INDEX] = row.index;
    location[DEV_LOCATION_Z] = row.z;
    location[DEV_LOCATION_SUB_LOC] = row.sub_location;
    if (has_lab_numbers)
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
