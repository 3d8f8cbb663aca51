// The records of global signals: a dense numbering of their driving terminals, the locations where each is seen,
// and what is known of each global clock network, with a dump of the latter for developers.
#include "fitter/fitcc/regions/fitcc_pr_utility_impl.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"

#include <cstdio>
#include <fmt/format.h>

// Gives a terminal the same number on each call, and a new terminal the next free one: the first
// gets 0, the second 1. The number is also the index into m_global_signal_id_to_oterm_map, which
// get_global_oterm() uses to go back.
int FITCC_PR_UTILITY_IMPL::get_global_signal_id(const CDB_ATOM_OTERM* output)
{
    INTERNAL_ASSERT(m_global_signal_id_to_oterm_map.size() == m_oterm_to_global_signal_id_map.size());
    const FITCC_PR_OTERM_DESCRIPTOR descriptor{
        output->get_my_node()->get_id(), static_cast<int>(output->get_any_usage_as()), output->get_literal_index()};
    // The size is read before the push, so the new number equals the position the descriptor is
    // about to take.
    const auto [it, inserted] = m_oterm_to_global_signal_id_map.try_emplace(
        descriptor, static_cast<int>(m_global_signal_id_to_oterm_map.size()));
    if (inserted)
        m_global_signal_id_to_oterm_map.push_back(descriptor);
    return it->second;
}

// Numbers the terminal if it is new. Recording it twice at one location changes nothing, because
// the ids are kept in a set.
void FITCC_PR_UTILITY_IMPL::add_global_oterm_at_location(int x, int y, const CDB_ATOM_OTERM* output)
{
    m_location_to_global_oterm[{x, y}].insert(get_global_signal_id(output));
}

// The first call for a network creates its record; later calls add to it and must name the same
// driving terminal. Boxes accumulate, while the feeding network is the one given last.
void FITCC_PR_UTILITY_IMPL::add_region_for_gid(std::uint32_t gid, std::uint32_t from_gid, CDB_ATOM_OTERM* output,
                                               const FPP_BBOX* box, bool static_fanout)
{
    FITCC_PR_GLOBAL_GID_INFO* info = nullptr;
    if (const auto it = m_gid_to_region_info.find(gid); it != m_gid_to_region_info.end()) {
        info = &it->second;
        INTERNAL_ASSERT_TEXT(output == info->m_oterm, "oterm == info->m_oterm");
        info->m_from_gid = from_gid;
    } else {
        info = &m_gid_to_region_info.emplace(gid, FITCC_PR_GLOBAL_GID_INFO{output, {}, from_gid, false}).first->second;
        INTERNAL_ASSERT_TEXT(info->m_oterm != nullptr, "info->m_oterm != NULL");
    }
    if (box)
        info->m_boxes.insert(*box);
    // The flag is only ever raised here: a later call with false leaves it set.
    if (static_fanout)
        info->m_static_fanout = true;
}

// Does nothing unless the debug setting is on, and gives up silently if the file cannot be opened.
// Network 7 fed by network 3 is headed "GID-->GID 3-->7:", followed by its boxes.
void FITCC_PR_UTILITY_IMPL::dump_region_for_gid(const char* file_name) const
{
    if (!cfg_is_on("fitcc_pr_debug"))
        return;
    DEBUG_PRINTF("CLOCKS: dump_region_for_gid %s", file_name);
    std::FILE* file = std::fopen(file_name, "w");
    if (!file)
        return;
    for (const auto& [gid, info] : m_gid_to_region_info) {
        fmt::print(file, "GID-->GID {}-->{}:\n", info.m_from_gid, gid);
        if (info.m_static_fanout)
            fmt::print(file, "\tstatic_fanout\n");
        for (const FPP_BBOX& box : info.m_boxes)
            fmt::print(file, "\t({},{})-->({},{})\n", box.x0, box.y0, box.x1, box.y1);
    }
    std::fclose(file);
}
