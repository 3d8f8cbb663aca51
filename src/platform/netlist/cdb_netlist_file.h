// An atom netlist in files of its own.
#pragma once

#include "platform/device/dev_types.h"
#include "platform/netlist/cdb_types.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>

class HDB_CMP_ACTION_PT_INSTANCE;
class PDB_SEALED_SEGMENT;
class PDB_WRITTEN_SEGMENT;

/// A database of the netlist alone, with its ids, order and name ids. Connections to atoms that the netlist does not
/// list are left out. Both throw PDB_DATABASE_EXCEPTION; loading changes neither the current netlist nor the next id.
void cdb_save_atom_netlist(const std::string& path, const CDB_ATOM_NETLIST& netlist);
std::unique_ptr<CDB_ATOM_NETLIST> cdb_load_atom_netlist(const std::string& path);

/// The contents of a chip database of the entry as if its netlist's other atoms had been deleted and the routing
/// cleared, for a write to come. `atoms` are those that the part keeps, atoms of the entry's netlist in the netlist's
/// order. Nothing of the entry is changed, so the contents of several parts can be made at once, on threads of their
/// own, while nothing changes the entry or its netlist. `room` is taken for the contents at once (PDB_SEALED_SEGMENT).
PDB_SEALED_SEGMENT cdb_seal_chip_part(const CDB_CHIP_DB_ENTRY& chip, std::span<CDB_ATOM_NODE* const> atoms,
                                      std::size_t room = 0);

/// The chip database of the entry, as CDB_CHIP_DB_ENTRY::save() writes it, but in its place only once committed.
/// Throws PDB_DATABASE_EXCEPTION.
PDB_WRITTEN_SEGMENT cdb_save_chip_uncommitted(const std::string& path, const CDB_CHIP_DB_ENTRY& chip);

/// A chip entry with its netlist as bytes, for files of other kinds to carry. Reading throws PDB_DATABASE_EXCEPTION,
/// naming the file, for bytes of another layout or damaged ones.
std::string cdb_write_chip_bytes(const CDB_CHIP_DB_ENTRY& chip);
std::unique_ptr<CDB_CHIP_DB_ENTRY> cdb_read_chip_bytes(std::string_view bytes, const std::string& path);

/// The part that a chip database names, from the head of the file alone: not checked, so a guess that a whole read
/// may contradict, for a caller that gets the part's device ready while the file is read. DEV_PART_INVALID where the
/// head can't be read.
DEV_PART_ENUM cdb_read_chip_part(const std::string& path);

/// Reads and checks a netlist in the JSON form of docs/formats.md, creating its names below the action point's root.
/// Initialisation files are looked for beside it. On the first fault the answer is null, and `error` a sentence that
/// names the file and the line or the atom.
std::unique_ptr<CDB_ATOM_NETLIST> cdb_read_json_netlist(const std::string& path, HDB_CMP_ACTION_PT_INSTANCE* cap_inst,
                                                        std::string* error);
/// The same for the text of such a file.
std::unique_ptr<CDB_ATOM_NETLIST> cdb_parse_json_netlist(std::string_view text, const std::string& path,
                                                         HDB_CMP_ACTION_PT_INSTANCE* cap_inst, std::string* error);
