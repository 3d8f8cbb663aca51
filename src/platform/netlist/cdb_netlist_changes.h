// A count of the edits of atom netlists, so that what is derived from a netlist can tell whether it still holds.
#pragma once

#include <cstdint>

namespace cdb_changes {
// Inline where it is counted, as a connection made or broken counts too; read through the functions below.
extern std::uint64_t g_count;
} // namespace cdb_changes

/// Grows with every edit of an atom netlist in the process: an atom listed or unlisted, made or destroyed, given a new
/// id or name, given or losing a terminal, a terminal renamed or moved to another port, and a connection made or
/// broken. One count serves every netlist, as terminals connect across netlists and an atom may be listed in several:
/// while it stands where it stood, no netlist has changed in any of these ways.
inline std::uint64_t cdb_netlist_change_count()
{
    return cdb_changes::g_count;
}

/// Counts an edit. The netlist's own edits call it; code that sets a name's id in place, which the atom and the
/// terminal do inline, calls it as well.
inline void cdb_note_netlist_change()
{
    ++cdb_changes::g_count;
}
