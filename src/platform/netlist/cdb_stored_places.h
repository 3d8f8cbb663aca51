// What a stored netlist tells of its atoms' places and shapes, read without making the netlist.
#pragma once

#include "platform/ids/cdb_atom_type.h"
#include "platform/ids/db_input_port_type.h"
#include "platform/ids/dev_element.h"
#include "platform/netlist/cdb_types.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class PDB_SEALED_SEGMENT;

/// A placed atom of a stored netlist: what tells it apart, by its id and by its name and type, and its place.
struct CDB_STORED_PLACE {
    int id = 0;
    CDB_ATOM_TYPE type{};
    HDB_NAME_ID name_id = 0;
    DEV_ELEMENT_ENUM element{};
    std::uint32_t index = CDB_NO_LOCATION;
    /// Whether the atom came from the fit before the one that stored it (CDB_ATOM_BITS_POST_FIT).
    bool is_post_fit = false;
};

/// The place record of an atom of a netlist; the atom is placed.
CDB_STORED_PLACE cdb_stored_place_of(const CDB_ATOM_NODE& atom);

/// A chip database's entry without its netlist and routing, and the places of the netlist's placed atoms in the
/// netlist's order.
struct CDB_STORED_PLACES {
    std::unique_ptr<CDB_CHIP_DB_ENTRY> chip;
    bool has_netlist = false;
    std::vector<CDB_STORED_PLACE> places;

    CDB_STORED_PLACES();
    CDB_STORED_PLACES(CDB_STORED_PLACES&&) noexcept;
    CDB_STORED_PLACES& operator=(CDB_STORED_PLACES&&) noexcept;
    ~CDB_STORED_PLACES();
};

/// The same of an entry held whole, as `cdb_load_chip_places` would read them from a file that the entry was written
/// to: the entry, which keeps its netlist, and the places of the netlist's placed atoms. None for a null entry.
CDB_STORED_PLACES cdb_stored_places_of(std::unique_ptr<CDB_CHIP_DB_ENTRY> chip);

/// Reads what `CDB_CHIP_DB_ENTRY::load` would, as far as the places of the atoms: the entry's fields, and each atom's
/// record with the checks of a whole read, but for those that relate atoms to one another, such as the memories'
/// slices. The connections and the routing, which follow the atoms, are left unread; the whole file's checksum still
/// holds for them. Throws PDB_DATABASE_EXCEPTION, naming the file, as the whole read does.
CDB_STORED_PLACES cdb_load_chip_places(const std::string& path);

/// An input of an atom of a stored netlist: its port and bit, and the position among the netlist's atoms of the atom
/// that drives it, or -1 where none of them does.
struct CDB_STORED_INPUT {
    DB_INPUT_PORT_TYPE port{};
    std::uint16_t index = 0;
    std::int32_t source = -1;
};

/// An atom of a stored netlist, by its type and its name, with its inputs.
struct CDB_STORED_ATOM {
    CDB_ATOM_TYPE type{};
    HDB_NAME_ID name_id = 0;
    std::uint32_t first_input = 0; ///< among the netlist's inputs
    std::uint32_t input_count = 0;
};

/// The atoms of a chip database's netlist in its order, and their inputs atom by atom.
struct CDB_STORED_SHAPES {
    bool has_netlist = false;
    std::vector<CDB_STORED_ATOM> atoms;
    std::vector<CDB_STORED_INPUT> inputs;
};

/// Reads the atoms as `cdb_load_chip_places` does, and the connections between them, each refused as a whole read
/// refuses it where it leads to no input or to one that has a driver already; the routing is left unread. Throws
/// PDB_DATABASE_EXCEPTION, naming the file.
CDB_STORED_SHAPES cdb_load_chip_shapes(const std::string& path);

/// A chip database's netlist as its file holds it, from which the part of any of its atoms is written without making
/// the netlist: the entry's fields, each atom's record as its bytes, and the connections between the atoms.
class CDB_STORED_RECORDS {
public:
    /// An atom by its id, and the name by which it is known: its own, or where it has none that of the output that
    /// the netlist would prefer (CDB_ATOM_NODE::get_preferred_oterm), or none.
    struct ATOM {
        int id = 0;
        HDB_NAME_ID name_id = 0;
    };

    struct STORE;
    explicit CDB_STORED_RECORDS(std::unique_ptr<STORE> store);
    CDB_STORED_RECORDS(CDB_STORED_RECORDS&&) noexcept;
    CDB_STORED_RECORDS& operator=(CDB_STORED_RECORDS&&) noexcept;
    ~CDB_STORED_RECORDS();

    /// The entry without its netlist and routing.
    const CDB_CHIP_DB_ENTRY& get_chip() const;
    bool has_netlist() const;
    /// The netlist's atoms in its order.
    const std::vector<ATOM>& get_atoms() const;
    /// The name ids that the atom at that position and its terminals give, 0 for those without a name.
    std::span<const HDB_NAME_ID> get_name_ids(std::size_t atom) const;
    /// The contents that cdb_seal_chip_part makes of the whole entry for the atoms at these positions of the netlist,
    /// which rise. The records are only read, so threads can make the contents of several parts at once.
    PDB_SEALED_SEGMENT seal_part(std::span<const std::int32_t> atoms, std::size_t room = 0) const;
    /// Whether the chip database at `path` holds, as far as cdb_load_chip_shapes reads it, what seal_part() makes of
    /// the atoms at these positions, which rise, but for the atoms' ids: as many atoms, each with the bytes of the
    /// record of its own but for its id, and the same connections between them. Its atoms then have the shapes that
    /// these records give theirs. The file's fields and its atoms' ids are read with the checks of
    /// cdb_load_chip_shapes, which the rest passes as these records do; from the first difference on the file is left
    /// unread. Throws PDB_DATABASE_EXCEPTION, naming the file.
    bool holds_part(const std::string& path, std::span<const std::int32_t> atoms) const;

private:
    std::unique_ptr<STORE> m_store;
};

/// Reads the atoms as `cdb_load_chip_places` does and their connections as `cdb_load_chip_shapes` does, keeping the
/// bytes of the file; the checks that relate atoms to one another, such as the memories' slices, and the routing are
/// left to a whole read of the same file. Throws PDB_DATABASE_EXCEPTION, naming the file.
CDB_STORED_RECORDS cdb_load_chip_records(const std::string& path);

/// Reads the chip database whole, as `CDB_CHIP_DB_ENTRY::load` does, and into `records` what `cdb_load_chip_records`
/// would read of the same contents, which it keeps, where the file lends itself to both: a file without a netlist, or
/// whose netlist lists some atom's terminals out of their order, leaves `records` empty. Throws
/// PDB_DATABASE_EXCEPTION, naming the file.
std::unique_ptr<CDB_CHIP_DB_ENTRY> cdb_load_chip_and_records(const std::string& path,
                                                             std::optional<CDB_STORED_RECORDS>* records);
