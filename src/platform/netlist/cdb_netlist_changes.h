// A count of the edits of atom netlists, so that what is derived from a netlist can tell whether it still holds.
#pragma once

#include <atomic>
#include <cstdint>

class CDB_ATOM_NETLIST;

namespace cdb_changes {
// Inline where it is counted, as a connection made or broken counts too; read through the functions below. Threads
// that edit netlists of their own beside each other count into it alike: the count tells only whether an edit was
// made, and each netlist is edited and read on one thread at a time.
extern std::atomic<std::uint64_t> g_count;
// The count at the last edit that names no netlist, which every netlist's count of changes takes as its own.
extern std::atomic<std::uint64_t> g_last_unattributed;
extern std::atomic<bool> g_is_watched;
void tell_watchers(const CDB_ATOM_NETLIST* destroyed);

/// Counts an edit, before it is made, for the watchers; the caller stamps what it touched with the new count.
inline void count()
{
    if (g_is_watched.load(std::memory_order_relaxed)) [[unlikely]]
        tell_watchers(nullptr);
    g_count.fetch_add(1, std::memory_order_relaxed);
}

inline std::uint64_t current()
{
    return g_count.load(std::memory_order_relaxed);
}
} // namespace cdb_changes

/// Grows with every edit of an atom netlist in the process: an atom listed or unlisted, made or destroyed, given a new
/// id or name, given or losing a terminal, a terminal renamed or moved to another port, and a connection made or
/// broken. One count serves every netlist, as terminals connect across netlists and an atom may be listed in several:
/// while it stands where it stood, no netlist has changed in any of these ways.
inline std::uint64_t cdb_netlist_change_count()
{
    return cdb_changes::current();
}

/// Calls `watcher` once, just before the next of these edits of any netlist, which it sees as it still stands; what it
/// derives from a netlist thus need not be derived until it is read. The watcher may read netlists but not edit them.
/// `destroyed` is the CDB_ATOM_NETLIST whose atoms are all about to be destroyed, when the edit is that: nothing
/// derived from them alone can be read after it, and what they refer to may be gone already. Otherwise it is null.
void cdb_watch_next_netlist_change(void (*watcher)(void* context, const void* destroyed), void* context);
void cdb_stop_watching_netlist_changes(const void* context);
/// Whether a watcher waits for the next edit: one that another thread makes then calls it on that thread.
inline bool cdb_is_netlist_change_watched()
{
    return cdb_changes::g_is_watched.load(std::memory_order_relaxed);
}

/// Counts an edit, before it is made, for the watchers, as one that may touch any netlist: code that sets a name's id
/// in place, which the atom and the terminal do inline, calls it first. The netlist's own edits name the netlists that
/// they touch instead (CDB_ATOM_NETLIST::get_change_count).
inline void cdb_note_netlist_change()
{
    cdb_changes::count();
    cdb_changes::g_last_unattributed.store(cdb_changes::current(), std::memory_order_relaxed);
}
