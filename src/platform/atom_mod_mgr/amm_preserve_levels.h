// The atoms' preservation levels by atom id.
#pragma once

#include "platform/atom_mod_mgr/amm_types.h"

#include <cstddef>
#include <utility>
#include <vector>

class PDB_SEGMENT_WRITER;
class PDB_SEGMENT_READER;

// A netlist's atoms are given their levels in one pass, mostly in the order of their ids, and then looked up and
// lowered one by one. So the levels lie in a vector sorted by id, where an id is first looked for at the place that it
// would have if the ids ran without gaps; an id beyond the last is appended, and a level lowered to nothing keeps its
// place, so that every other level stays where it is. Only the levels above nothing count as held.
class AMM_PRESERVE_LEVELS {
public:
    using LEVEL = e_AMM_ATOM_MOD_PRESERVE_LEVEL;
    struct ENTRY {
        int id;
        LEVEL level;
    };

    LEVEL get(int id) const
    {
        const ENTRY* entry = find(id);
        return entry ? entry->level : AMM_PRESERVE_NOTHING;
    }
    void set(int id, LEVEL level);
    /// Gives the ids their levels at once, in whatever order they come; of two levels of one id the last holds.
    void assign(std::vector<ENTRY> entries) { take_sorted(std::move(entries), true); }

    bool empty() const { return m_held == 0; }
    void clear()
    {
        m_entries.clear();
        m_held = 0;
    }

    /// The bytes of a map from id to level as the segment archives write one: the count of levels held, then each
    /// id and level in the order of the ids.
    void save(PDB_SEGMENT_WRITER& out) const;
    /// Reads what save() wrote, or a map written in any order; of two levels of one id the first holds, as it did
    /// when the map was read. Nothing changes when the read fails.
    void load(PDB_SEGMENT_READER& in);

private:
    const ENTRY* find(int id) const;
    ENTRY* find(int id) { return const_cast<ENTRY*>(static_cast<const AMM_PRESERVE_LEVELS*>(this)->find(id)); }
    // Sorts the entries by id, keeping of each id the first or the last of the order given, and drops those of
    // nothing.
    void take_sorted(std::vector<ENTRY> entries, bool last_holds);

    std::vector<ENTRY> m_entries; // by increasing id, each id once
    std::size_t m_held = 0;       // the entries above nothing
};
