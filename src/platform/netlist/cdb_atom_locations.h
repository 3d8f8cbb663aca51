// The die's locations of a netlist's placed atoms, read once in the atoms' order. The die answers by global id, which
// the atoms of a large design reach in no order, so each pass that asks for every atom's location waits on the
// memory for each; a pass over this table reads it in order instead.
#pragma once

#include "platform/device/dev_location.h"
#include "platform/device/dev_types.h"
#include "platform/ids/dev_element.h"
#include "platform/netlist/cdb_id_table.h"

#include <cstdint>
#include <memory>
#include <optional>

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class DEV_DEVICE;
class DEV_DIE_INFO;

class CDB_ATOM_LOCATIONS {
public:
    /// Reads the location of every placed atom of the netlist from the die.
    CDB_ATOM_LOCATIONS(const CDB_ATOM_NETLIST& netlist, std::shared_ptr<const DEV_DIE_INFO> die);

    /// What the die answers for the atom's location index (DEV_DIE_INFO::get_location). An atom that has moved since
    /// the table was read, or that it does not hold, is asked of the die.
    DEV_LOCATION get_location(const CDB_ATOM_NODE& atom) const;
    /// The kind of element at the atom's location index (DEV_DIE_INFO::get_element_enum), asked alike.
    DEV_ELEMENT_ENUM get_element_enum(const CDB_ATOM_NODE& atom) const;
    /// The kind of the block at the atom's location index (DDKN_PLACE_BLOCK::get_element_enum), or none where the
    /// index is of no block, asked alike: what the checks of a site's type ask, and the die's blocks lie as far apart
    /// as its elements.
    std::optional<DEV_ELEMENT_ENUM> get_block_element_enum(const CDB_ATOM_NODE& atom) const;

    /// Whether the table was read from this die, which is alive.
    bool is_of(const std::shared_ptr<const DEV_DIE_INFO>& die) const;

private:
    // What block_element holds for a global id that is of no block.
    static constexpr std::int16_t k_no_block = -1;

    // A location in the widths that the die keeps it: its element's coordinates and line, and the sub-location of a
    // block, with the kinds of its element and block. A row holds the global id that it was read for, so that a row
    // of an atom that has moved since, or of another atom with the same id, is never taken for the atom's.
    struct ROW {
        DEV_GLOBAL_ID gid = DEV_ILLEGAL_GLOBAL_ID;
        std::int16_t x, y, z, index, sub_location, element, block_element;
    };

    // What the die answers for one atom, apart from the table and from the other atoms: its row, where the row can
    // give its location back whole, and what tells the die's numbering of LABs.
    struct READ {
        ROW row{}; // of no global id where the atom has none
        bool has_coordinates = false;
        bool has_lab_number = false;
        bool is_whole = false; // given back whole by a table without LAB numbers
        bool is_whole_with_lab_numbers = false;
    };
    READ read_atom(const CDB_ATOM_NODE& atom) const;

    const ROW* row_of(const CDB_ATOM_NODE& atom) const;
    DEV_LOCATION location_of(const ROW& row) const { return location_of(row, m_has_lab_numbers); }
    static DEV_LOCATION location_of(const ROW& row, bool has_lab_numbers);

    std::weak_ptr<const DEV_DIE_INFO> m_die;
    const DEV_DIE_INFO* m_die_info;
    bool m_has_lab_numbers = false; // the numbered LABs of a macrocell device stand in a row, by their x
    // By atom id, from the lowest that the table holds, as the netlist keeps its atoms: a recompile numbers its atoms
    // above those of the compiles before it, and an atom whose id lies far from the others is left to the die.
    CDB_ID_TABLE<ROW> m_rows;
};

/// The netlist's table of its atoms' locations on the device's die: made when it is first asked for, and again when
/// the device has another die. The table answers for atoms that move or are added later too, by asking the die.
const CDB_ATOM_LOCATIONS& cdb_get_atom_locations(const CDB_ATOM_NETLIST& netlist, const DEV_DEVICE& device);
