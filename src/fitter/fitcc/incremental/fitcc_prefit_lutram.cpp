// The RAMs that the previous fit had turned into LUT-RAMs become LUT-RAMs again before placement, so that the reused
// locations in logic blocks can hold them. The RAMs reused in one LAB form one group of the conversion.
#include "fitter/fitcc/incremental/fitcc_prefit_diff.h"

#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/placement/fmain_env.h"
#include "platform/placement/fmain_lut_ram_utility.h"
#include "platform/placement/fmain_ram_enable_conversion_util.h"
#include "platform/toolbox/cut_ram_util.h"

#include <unordered_map>
#include <vector>

namespace {

// The reused locations stand as they are: there is no going back to the RAMs, so no checkpoint is kept.
constexpr bool k_commit_conversion = true;

using LAB_GROUPS = std::unordered_map<std::uint32_t, int>;

} // namespace

std::uint32_t FITCC_PREFIT_DIFF::get_reused_lab_of(const CDB_ATOM_NODE* ram_atom) const
{
    const auto reused = m_reused_constraints.find(static_cast<std::uint32_t>(ram_atom->get_id()));
    INTERNAL_ASSERT_TEXT(reused != m_reused_constraints.end(),
                         "m_reused_constraints.exists(checked_ram_vec[i]->get_id())");
    const std::uint32_t gid = reused->second;
    INTERNAL_ASSERT_TEXT(gid != k_no_location, "gid != DEV_ILLEGAL_GLOBAL_ID");
    const std::uint32_t top_parent_gid = get_location_of_gid(gid);
    INTERNAL_ASSERT_TEXT(top_parent_gid != k_no_location, "top_parent_gid != DEV_ILLEGAL_GLOBAL_ID");
    return top_parent_gid;
}

void FITCC_PREFIT_DIFF::convert_lutram_candidates()
{
    FMAIN_LUT_RAM_UTILITY* lut_ram_util = FMAIN_ENV::get_lut_ram_utility();
    INTERNAL_ASSERT_TEXT(lut_ram_util != nullptr, "lut_ram_util != NULL");
    DEBUG_PRINTF("Found %d LUTRAM conversion candidates", static_cast<int>(m_lutram_conversion_candidates.size()));

    // The candidates that can still be converted.
    std::vector<const FITCC_LUTRAM_INFO*> checked;
    for (const FITCC_LUTRAM_INFO& candidate : m_lutram_conversion_candidates) {
        INTERNAL_ASSERT_TEXT(candidate.ram_atom != nullptr, "ram_atom!= NULL");
        if (CUT_RAM_UTIL::ram_slice_can_convert_to_lutram(candidate.ram_atom, nullptr, false))
            checked.push_back(&candidate);
    }
    DEBUG_PRINTF("%d LUTRAM conversion candidates passed initial checks", static_cast<int>(checked.size()));
    if (checked.empty())
        return;

    // The plug-in's values start at 0: its in-out value too, which it would otherwise read uninitialised.
    std::vector<FMAIN_LUT_RAM_UTILITY::RAM_REQUEST> requests;
    requests.reserve(checked.size());
    for (const FITCC_LUTRAM_INFO* candidate : checked)
        requests.push_back({.ram_atom = candidate->ram_atom, .value = 0, .param = 0, .group_key = 0});

    // Each LAB takes a group number in the order in which its first RAM comes. A ROM counts for the numbering but
    // is converted on its own: it keeps 0 as its criticality and its group.
    if (!cfg_is_on("fit_disable_lutram_shared_logic_duplication")) {
        LAB_GROUPS lab_groups;
        for (const FITCC_LUTRAM_INFO* candidate : checked)
            lab_groups.try_emplace(get_reused_lab_of(candidate->ram_atom), static_cast<int>(lab_groups.size()));
        for (std::size_t i = 0; i < checked.size(); ++i) {
            const CDB_ATOM_NODE* ram_atom = checked[i]->ram_atom;
            if (CUT_RAM_UTIL::ram_mode_is(ram_atom, CDB_RAM_PORT_A, CDB_RAM_ROM))
                continue;
            requests[i].param = static_cast<int>(checked[i]->critical);
            requests[i].group_key = lab_groups.at(get_reused_lab_of(ram_atom));
        }
    }

    FMAIN_LUT_RAM_UTILITY::ATOM_ID_MAP new_atom_ids;
    if (lut_ram_util->perform_lutram_conversion(requests, &new_atom_ids, k_commit_conversion)) {
        FMAIN_RAM_ENABLE_CONVERSION_UTIL* ram_enable_conversion_util = FMAIN_ENV::get_ram_enable_conversion_util();
        INTERNAL_ASSERT_TEXT(ram_enable_conversion_util != nullptr, "ram_enable_conversion_util != 0");
        ram_enable_conversion_util->run();
    }
}
