#include "platform/atom_mod_mgr/amm_preserve_levels.h"

#include "platform/persist/pdb_segment.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

const AMM_PRESERVE_LEVELS::ENTRY* AMM_PRESERVE_LEVELS::find(int id) const
{
    if (m_entries.empty())
        return nullptr;
    // The ids are unique and sorted, so an id lies no further from the first than it would if they ran without gaps,
    // and no nearer than it would if every id missing from the range lay before it. A design of partitions, whose
    // changed partition's atoms have no level, mostly leaves one gap, which an id lies either before or after.
    const std::int64_t gapless = std::int64_t{id} - m_entries.front().id;
    if (gapless < 0)
        return nullptr;
    const std::int64_t size = std::ssize(m_entries);
    const auto is_at = [&](std::int64_t place) { return m_entries[static_cast<std::size_t>(place)].id == id; };
    if (gapless < size && is_at(gapless))
        return &m_entries[static_cast<std::size_t>(gapless)];
    const std::int64_t missing = std::int64_t{m_entries.back().id} - m_entries.front().id + 1 - size;
    const std::int64_t first = std::max<std::int64_t>(gapless - missing, 0);
    if (first < size && is_at(first))
        return &m_entries[static_cast<std::size_t>(first)];
    const auto begin = m_entries.begin() + std::min(first, size);
    const auto end = m_entries.begin() + std::min(gapless + 1, size);
    const auto found = std::ranges::lower_bound(begin, end, id, {}, &ENTRY::id);
    return found != end && found->id == id ? &*found : nullptr;
}

void AMM_PRESERVE_LEVELS::set(int id, LEVEL level)
{
    const bool held = level != AMM_PRESERVE_NOTHING;
    if (m_entries.empty() || id > m_entries.back().id) {
        if (held) {
            m_entries.push_back({id, level});
            ++m_held;
        }
        return;
    }
    if (ENTRY* entry = find(id)) {
        m_held += static_cast<std::size_t>(held);
        m_held -= static_cast<std::size_t>(entry->level != AMM_PRESERVE_NOTHING);
        entry->level = level;
        return;
    }
    if (held) {
        m_entries.insert(std::ranges::lower_bound(m_entries, id, {}, &ENTRY::id), {id, level});
        ++m_held;
    }
}

void AMM_PRESERVE_LEVELS::take_sorted(std::vector<ENTRY> entries, bool last_holds)
{
    // The entries of one id stay in the order given.
    if (!std::ranges::is_sorted(entries, std::ranges::less_equal{}, &ENTRY::id))
        std::ranges::stable_sort(entries, {}, &ENTRY::id);
    std::size_t kept = 0;
    for (std::size_t first = 0; first < entries.size();) {
        std::size_t last = first;
        while (last + 1 < entries.size() && entries[last + 1].id == entries[first].id)
            ++last;
        const ENTRY& holds = entries[last_holds ? last : first];
        if (holds.level != AMM_PRESERVE_NOTHING)
            entries[kept++] = holds;
        first = last + 1;
    }
    entries.resize(kept);
    m_entries = std::move(entries);
    m_held = kept;
}

void AMM_PRESERVE_LEVELS::save(PDB_SEGMENT_WRITER& out) const
{
    out(static_cast<std::uint64_t>(m_held));
    for (const ENTRY& entry : m_entries)
        if (entry.level != AMM_PRESERVE_NOTHING)
            out.save_fixed(entry.id, static_cast<int>(entry.level));
}

void AMM_PRESERVE_LEVELS::load(PDB_SEGMENT_READER& in)
{
    const std::uint64_t count = in.load_count();
    std::vector<ENTRY> entries;
    entries.reserve(in.reservable<ENTRY>(count));
    for (std::uint64_t read = 0; read < count; ++read) {
        int id = 0;
        int level = 0;
        in.load_fixed(id, level);
        entries.push_back({id, static_cast<LEVEL>(level)});
    }
    take_sorted(std::move(entries), false);
}
