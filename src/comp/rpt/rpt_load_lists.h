// The loads of the signals that have many, gathered once for the tables that walk them all.
#pragma once

#include "platform/netlist/cdb_atom_term.h"

#include <cstddef>
#include <span>
#include <unordered_map>
#include <vector>

// A clock or a reset of a large design has hundreds of thousands of loads, each found from the one before and far from
// it in memory, and the summary, the clock regions and the tables of control and global signals each walk all of
// them. The loads of such an output are gathered into a list on its first walk, and every walk reads the list with the
// loads asked of the memory ahead, as their places are known. An output of fewer loads is walked as it stands.
class RPT_LOAD_LISTS {
public:
    // Visits each of the output's fan-outs in their order.
    template <class VISIT>
    void for_each_load(const CDB_ATOM_OTERM* output, VISIT&& visit) const
    {
        if (!output->has_fanout_greater_than(k_many_loads)) {
            for (const CDB_ATOM_ITERM* input : output->fanouts())
                visit(input);
            return;
        }
        const std::span<const CDB_ATOM_ITERM* const> loads = get_list(*output);
        for (std::size_t place = 0; place < loads.size(); ++place) {
            if (place + k_loads_ahead < loads.size()) {
                // A terminal may straddle two lines of the cache.
                const CDB_ATOM_ITERM* ahead = loads[place + k_loads_ahead];
                __builtin_prefetch(ahead);
                __builtin_prefetch(reinterpret_cast<const char*>(ahead + 1) - 1);
            }
            visit(loads[place]);
        }
    }

    // Keeps the lists of `other` for the outputs that have none here.
    void keep_lists_of(RPT_LOAD_LISTS&& other) const { m_lists.merge(other.m_lists); }

private:
    static constexpr int k_many_loads = 1024;
    static constexpr std::size_t k_loads_ahead = 16;

    // Gathered again when the output's count of loads or its first load has changed.
    std::span<const CDB_ATOM_ITERM* const> get_list(const CDB_ATOM_OTERM& output) const
    {
        std::vector<const CDB_ATOM_ITERM*>& list = m_lists[&output];
        if (list.size() != static_cast<std::size_t>(output.get_number_of_fanout()) ||
            list.front() != output.get_first_fanout()) {
            list.clear();
            list.reserve(static_cast<std::size_t>(output.get_number_of_fanout()));
            for (const CDB_ATOM_ITERM* input : output.fanouts())
                list.push_back(input);
        }
        return list;
    }

    mutable std::unordered_map<const CDB_ATOM_OTERM*, std::vector<const CDB_ATOM_ITERM*>> m_lists;
};
