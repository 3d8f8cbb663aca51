// The separation flow's instance, its switch and the order of its checks.
#include "fitter/fitcc/regions/fitcc_fsda_utility.h"

#include "db/ztk/ztk_fsda.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_zic_utility.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "fitter/fitcc/regions/fitcc_fsda_utility_impl.h"
#include "platform/base/debug_print.h"
#include "platform/base/environment.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/facade/cmp_facade.h"

#include <memory>

namespace {

// Decides at construction whether the separation flow applies, and the two assignment checks
// return true at once when it does not. A check pass wipes the results of the one before, indexes
// the assignments by name, runs the region checks before the signal checks, and posts the
// collected errors near its end. The classification of the signals stays in
// m_oterm_properties_hash after the pass, and get_classified_interface_and_level reads it there,
// so that query needs a completed pass before it. The region and level helpers take the root
// region as unsecured.
std::unique_ptr<FITCC_FSDA_UTILITY_IMPL> s_instance;

// The region library answers the set of levels that the project's family supports; the flow needs the higher one.
constexpr int k_secured_support_bit = TSU_FSDA_LEVEL_2;

} // namespace

FITCC_FSDA_UTILITY* FITCC_FSDA_UTILITY::get_instance(bool recreate)
{
    if (s_instance && !recreate)
        return s_instance.get();
    // The old instance goes before the new one is built, so the two never exist side by side; the
    // assignment alone would construct first and destroy afterwards. Pointers handed out earlier
    // dangle after a recreate.
    s_instance.reset();
    s_instance = std::make_unique<FITCC_FSDA_UTILITY_IMPL>();
    return s_instance.get();
}

void FITCC_FSDA_UTILITY::destroy()
{
    s_instance.reset();
    ZTK_FSDA_UTILITY::destroy();
}

FITCC_FSDA_UTILITY_IMPL::FITCC_FSDA_UTILITY_IMPL()
{
    m_env = FITCC_ENV::get_env();
    INTERNAL_ASSERT_TEXT(m_env, "m_env");
    m_design = m_env->get_design();
    INTERNAL_ASSERT_TEXT(m_design, "m_design");
    m_region_manager = TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_COMPILED);
    // This return and the next leave m_is_fsda_compile at its default of false, which keeps the
    // flow off.
    if (!m_region_manager)
        return;
    const int support =
        m_region_manager->get_project_info()->get_support_level_for_feature(TSU_FEATURE_SECURED_REGIONS);
    // The answer is a set of bits, so a family that offers only the lower level fails this test
    // although its answer is not zero.
    if ((support & k_secured_support_bit) == 0)
        return;
    m_is_fsda_compile = m_region_manager->get_highest_fsda_level_used() != TSU_FSDA_UNSECURED;
    // The compile kind matters only once a secured level is in use, so an ECO compile of a design
    // without secured regions posts no warning.
    if (m_is_fsda_compile && m_env->get_cmp()->is_fitter_eco()) {
        DEBUG_PRINTF("WARNING: FSDA disabled for ECO compiles!");
        WFITCC_FITCC_FSDA_NO_ECO.post();
        m_is_fsda_compile = false;
    }
}

FITCC_FSDA_UTILITY_IMPL::~FITCC_FSDA_UTILITY_IMPL() = default;

bool FITCC_FSDA_UTILITY_IMPL::check_all_assignments(bool report_warnings)
{
    if (!m_is_fsda_compile)
        return true;
    DEBUG_PRINTF("Starting FSDA check_all_assignments()");
    const double start = gen_get_sec_wallclock();

    // One instance can be checked repeatedly. Names, region ids and classifications left from an
    // earlier pass would otherwise mix with those of this one.
    m_used_level_assignment_names.clear();
    m_used_interface_assignment_names.clear();
    m_invalid_region_ids.clear();
    m_pin_names.clear();
    m_oterm_properties_hash.clear();
    m_interface_abutting_regions.clear();
    m_all_assignments_ok = true;
    m_pin_names_loaded = false;
    // Swapping with an empty temporary also gives back the vector's memory, which clear() would
    // keep.
    std::vector<MSG_PTR>().swap(m_all_error_messages);
    index_signal_assignments();

    // Every check runs, so that one pass reports all that is wrong.
    check_region_overlaps();
    check_interface_abutment();
    check_fence_violations();
    check_region_properties();
    classify_signals(report_warnings);
    check_secure_pins_reach_top();
    // The delay-chain check is the exception to running everything: it waits until all the checks
    // above have passed. With report_warnings false only the warnings are left out, not that
    // check.
    if (m_all_assignments_ok) {
        if (report_warnings)
            warn_unused_assignments();
        if (m_all_assignments_ok)
            check_delay_chain_settings();
    }
    post_error_messages();
    clear_check_scratch();

    DEBUG_PRINTF("Spent %ld seconds FSDA check_all_assignments()", static_cast<long>(gen_get_sec_wallclock() - start));
    return m_all_assignments_ok;
}

bool FITCC_FSDA_UTILITY_IMPL::check_and_fixup_tlr_assignments(bool fixup)
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "FITCC_FSDA_UTILITY_IMPL::check_tlr_assignments");
    if (!m_is_fsda_compile)
        return true;
    // All four run, whatever an earlier one found.
    const bool leaves_ok = check_secure_partitions_are_leaves();
    const bool atoms_ok = check_secure_partition_atoms_in_region();
    const bool io_groups_ok = check_io_groups(fixup);
    const bool wires_ok = insert_wire_cells(fixup);
    return leaves_ok && atoms_ok && io_groups_ok && wires_ok;
}

// Levels and regions.

FITCC_FSDA_UTILITY_IMPL::REGION_KIND FITCC_FSDA_UTILITY_IMPL::kind_of(const TSU_REGION& region)
{
    // The interface test comes first, so a routing interface counts as one whatever level it
    // carries.
    if (region.get_is_fsda_routing_interface())
        return REGION_KIND::ROUTING_INTERFACE;
    return is_secured_fsda_level(region.get_fsda_level()) ? REGION_KIND::SECURED : REGION_KIND::UNSECURED;
}

// Takes only ids of existing regions. Callers must deal with the root id and with -1 for unsecured
// logic before they come here, or the assertion fires.
const TSU_REGION& FITCC_FSDA_UTILITY_IMPL::region_by_id(int region_id) const
{
    const TSU_REGION* region = m_region_manager->get_region_by_id(region_id);
    INTERNAL_ASSERT_TEXT(region, "tsu_region");
    return *region;
}

bool FITCC_FSDA_UTILITY_IMPL::is_secured_fsda_level(e_TSU_FSDA_LEVEL level)
{
    // There is no default case: a level added to the enumeration ends in the internal error below
    // instead of passing as unsecured.
    switch (level) {
    case TSU_FSDA_UNSECURED: return false;
    case TSU_FSDA_LEVEL_1:
    case TSU_FSDA_LEVEL_2: return true;
    }
    INTERNAL_ERROR("Unhandled type");
}

e_TSU_FSDA_LEVEL FITCC_FSDA_UTILITY_IMPL::get_fsda_level_for_region_id(std::uint32_t region_id) const
{
    if (region_id == TSU_ROOT_ID)
        return TSU_FSDA_UNSECURED;
    return region_by_id(static_cast<int>(region_id)).get_fsda_level();
}

std::uint32_t FITCC_FSDA_UTILITY_IMPL::get_tsu_region_id_for_node(const CDB_ATOM_NODE* node) const
{
    INTERNAL_ASSERT_TEXT(node, "node");
    return static_cast<std::uint32_t>(FITCC_ZIC_UTILITY::get_tsu_region_id_for_node(node));
}

e_TSU_FSDA_LEVEL FITCC_FSDA_UTILITY_IMPL::get_fsda_level_for_node(const CDB_ATOM_NODE* node) const
{
    INTERNAL_ASSERT_TEXT(node, "node");
    INTERNAL_ASSERT_TEXT(m_design, "m_design");
    return get_fsda_level_for_region_id(get_tsu_region_id_for_node(node));
}

void FITCC_FSDA_UTILITY_IMPL::get_region_display_name(int region_id, std::string* name) const
{
    *name = region_id == FITCC_FSDA_UNSECURED_REGION_ID ? "Unsecured Logic" : region_by_id(region_id).get_name();
}

// Fills the source fields and adds an entry for each destination across a secured boundary. An
// unsecured source keeps the region id -1 that the record starts with.
void FITCC_FSDA_UTILITY_IMPL::classify_oterm_net_topology(const CDB_ATOM_OTERM* oterm,
                                                          FITCC_FSDA_OTERM_PROPERTIES* props) const
{
    const CDB_ATOM_NODE* src_node = oterm->get_my_node();
    INTERNAL_ASSERT_TEXT(src_node, "src_node");
    const std::uint32_t src_region_id = get_tsu_region_id_for_node(src_node);
    const e_TSU_FSDA_LEVEL src_level = get_fsda_level_for_region_id(src_region_id);
    props->m_classified_source_level = src_level;
    if (is_secured_fsda_level(src_level))
        props->m_classified_source_region_id = static_cast<int>(src_region_id);

    for (const CDB_ATOM_ITERM* iterm : oterm->fanouts()) {
        if (!iterm || iterm->is_global())
            continue;
        const std::uint32_t dest_region_id = get_tsu_region_id_for_node(iterm->get_my_node());
        const e_TSU_FSDA_LEVEL dest_level = get_fsda_level_for_region_id(dest_region_id);
        const bool both_unsecured = src_level == TSU_FSDA_UNSECURED && dest_level == TSU_FSDA_UNSECURED;
        const bool same_secured_region =
            src_level != TSU_FSDA_UNSECURED && dest_level != TSU_FSDA_UNSECURED && dest_region_id == src_region_id;
        // With a source in secured region 5, a destination in region 5 is skipped, one in secured
        // region 7 is recorded with 7, and one in unsecured logic is recorded with -1. Two
        // different secured regions count as a crossing even at equal levels.
        if (both_unsecured || same_secured_region)
            continue;
        FITCC_FSDA_ITERM_INFO info;
        if (dest_level != TSU_FSDA_UNSECURED)
            info.m_classified_dest_region_id = static_cast<int>(dest_region_id);
        // The level stays 0 and the interface -1 in the new entry; this step settles only where
        // the destination lies.
        props->m_iterm_info_hash.emplace(iterm, info);
    }
}

void FITCC_FSDA_UTILITY_IMPL::get_classified_interface_and_level(const CDB_ATOM_OTERM* oterm,
                                                                 const CDB_ATOM_ITERM* iterm,
                                                                 std::uint32_t* interface_region_id,
                                                                 std::uint32_t* level) const
{
    INTERNAL_ASSERT_TEXT(!m_oterm_properties_hash.empty(), "m_oterm_properties_hash.size() != 0");
    const auto it = m_oterm_properties_hash.find(oterm);
    INTERNAL_ASSERT_TEXT(it != m_oterm_properties_hash.end(), "it != m_oterm_properties_hash.end()");
    const FITCC_FSDA_OTERM_PROPERTIES& props = it->second;
    // Only a recorded crossing of a valid net may be asked for. If no interface was chosen for it,
    // the stored -1 reaches the caller as 4294967295, because the result is unsigned.
    INTERNAL_ASSERT_TEXT(props.m_net_topology_is_valid, "props.m_net_topology_is_valid");
    const auto iterm_iter = props.m_iterm_info_hash.find(iterm);
    INTERNAL_ASSERT_TEXT(iterm_iter != props.m_iterm_info_hash.end(), "iterm_iter != props.m_iterm_info_hash.end()");
    *level = iterm_iter->second.m_classified_level;
    *interface_region_id = static_cast<std::uint32_t>(iterm_iter->second.m_classified_interface_region_id);
}
