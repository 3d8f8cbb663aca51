// The refit preparation, what the earlier compile measured and decided, and the pins that configuration takes.
#include "db/ztk/rapid_recompile/ztk_rr_utility.h"
#include "db/ztk/zic_report/ztk_zic_rpt.h"
#include "db/ztk/ztk_empty_util.h"
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/device/fitcc_device.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_eco.h"
#include "fitter/fitcc/incremental/fitcc_empty_utility.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "fitter/fitcc/incremental/fitcc_rr_utility.h"
#include "fitter/fitcc/incremental/fitcc_zic_utility.h"
#include "platform/atom_mod_mgr/amm_atom_mod_manager.h"
#include "platform/atom_mod_mgr/amm_types.h"
#include "platform/base/debug_print.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_location.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/dbm_info.h"
#include "platform/project/idu_partition.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"

namespace {

// Carries what an earlier compile left behind into the next fit. prepare_postfit_nodes_for_refit()
// drives the flow: it makes the helper utilities, lifts locations off atoms that are not post-fit
// into a local hint list, lets the partition utility process the post-fit locations, and then
// offers the hints to atoms that are still unconstrained. The slack queries read an object made by
// a library loaded at run time, so load_previous_compilation_connection_info() must run before
// them. The gid queries read the placement records reached through m_zic_util, which the
// preparation creates. Without their source, the queries answer with null, a no-value slack or
// false. The programming-pin query stands apart and depends only on chip settings and pad data.
constexpr std::int32_t k_no_value_slack = AMM_ITERM_INFO::k_no_value_slack;

// Returns false in every case, so that a refusal can log its reason and leave the caller in one
// statement.
bool soft_preservation_refused(const char* reason)
{
    DEBUG_PRINTF("load_gids_from_previous_compilation(): %s", reason);
    return false;
}

} // namespace

// ---- What the earlier compile measured

bool FITCC_INCREMENTAL_UTILITY::load_previous_compilation_connection_info()
{
    // The library handle also marks that loading was tried. A later call does not read the disk
    // again but repeats the first outcome: if the first call got no object, each further call
    // returns false.
    if (m_amm_lib)
        return m_previous_compilation_util != nullptr;
    // A library or entry point that cannot be found counts as an internal error; a false return is
    // kept for the case where the library works but yields no object.
    m_amm_lib = thr_drl_load("atom_mod_mgr");
    INTERNAL_ASSERT_TEXT(m_amm_lib != nullptr, thr_drl_get_error().c_str());
    // The function is looked up by name at run time. decltype only borrows the declared signature
    // and needs no link to the library, but the string must be kept in step with the function's
    // name by hand.
    const auto create_from_disk =
        reinterpret_cast<decltype(&amm_create_from_disk)>(thr_drl_find_function(m_amm_lib, "amm_create_from_disk"));
    INTERNAL_ASSERT_TEXT(create_from_disk != nullptr, thr_drl_get_error().c_str());
    // This object belongs to the library that made it: the destructor gives it back through that
    // library's amm_free and does not delete it, so the handle must stay valid as long as the
    // object.
    m_previous_compilation_util = create_from_disk(DBM_TYPE_MAP);
    return m_previous_compilation_util != nullptr;
}

bool FITCC_INCREMENTAL_UTILITY::have_previous_compilation_connection_info() const
{
    // Stricter than the result of the load: an object may exist and still hold no connection
    // records.
    return m_previous_compilation_util && m_previous_compilation_util->has_iterm_info();
}

const AMM_ITERM_INFO*
FITCC_INCREMENTAL_UTILITY::get_previous_compilation_connection_info(const CDB_ATOM_ITERM* iterm) const
{
    INTERNAL_ASSERT_TEXT(iterm != nullptr, "iterm");
    // Null is a normal answer here, and it is the answer for every iterm while nothing is loaded,
    // so callers must test the pointer.
    return m_previous_compilation_util ? m_previous_compilation_util->get_iterm_info(iterm) : nullptr;
}

int FITCC_INCREMENTAL_UTILITY::get_previous_compilation_slack(const CDB_ATOM_ITERM* iterm, bool hold) const
{
    const AMM_ITERM_INFO* info = get_previous_compilation_connection_info(iterm);
    // A connection without a record gives the sentinel k_no_value_slack, which callers must
    // compare against before they use the result as a slack.
    if (!info)
        return k_no_value_slack;
    return hold ? info->hold_slack : info->slack;
}

bool FITCC_INCREMENTAL_UTILITY::get_name_at_gid_from_previous_compilation(unsigned gid, std::string* name) const
{
    const RCF_INTERFACE_WRAPPER* rcf = m_zic_util ? m_zic_util->get_map_rcf() : nullptr;
    if (!rcf || rcf->get_placement_records().empty())
        return false;
    // A linear search through the records on each call, in which the first record with the gid
    // wins. *name is written only on a match, so after a false return it still holds what the
    // caller had in it.
    for (const RCF_PLACEMENT_RECORD& record : rcf->get_placement_records())
        if (record.gid == gid) {
            *name = record.instance_name;
            return true;
        }
    return false;
}

// The earlier locations of the atoms that no partition keeps in place become soft constraints of the periphery
// placer.
bool FITCC_INCREMENTAL_UTILITY::load_gids_from_previous_compilation(GEN_STRING_MAP<unsigned>* gids) const
{
    // Cleared before the first check, so that a refusal leaves an empty map and not the entries of
    // an earlier call.
    gids->clear();
    if (!cfg_is_on("fitcc_zic_soft_constraints", true))
        return soft_preservation_refused("disabled via INI");
    const BPM_BOUNDARY_PORT_MANAGER* partitions = m_env->get_boundary_port_manager();
    if (!partitions)
        return soft_preservation_refused("no BPM");
    if (!m_zic_util)
        return soft_preservation_refused("no ZIC_UTIL");
    const RCF_INTERFACE_WRAPPER* rcf = m_zic_util->get_map_rcf();
    if (!rcf)
        return soft_preservation_refused("no RCF");
    const std::vector<RCF_PLACEMENT_RECORD>& records = rcf->get_placement_records();
    if (records.empty())
        return soft_preservation_refused("no RCF_MAP contents");

    const auto is_post_fit = [&](int partition) {
        return partitions->get_partition(partition).source == BPM_PARTITION_SOURCE_POST_FIT;
    };
    // Both conditions count: a post-fit partition at another preservation level is not fully kept,
    // and its atoms still qualify for soft constraints.
    const auto is_fully_kept = [&](int partition) {
        return is_post_fit(partition) && partitions->get_partition(partition).level == BPM_PRESERVE_NETLIST;
    };
    int num_post_fit = 0;
    int num_fully_kept = 0;
    // Each bool adds 0 or 1. With three partitions, two of them post-fit and one of these fully
    // kept, the counts end at 2 and 1, and neither refusal below applies.
    for (int partition = 0; partition < partitions->get_num_partitions(); ++partition) {
        num_post_fit += is_post_fit(partition);
        num_fully_kept += is_fully_kept(partition);
    }
    if (num_post_fit == 0 && !ZTK_RR_UTILITY::is_fitter_rapid_recompile_enabled())
        return soft_preservation_refused("nothing post-fit and not using Rapid Recompile");
    // This also catches a design without partitions under Rapid Recompile, since 0 equals 0.
    if (num_fully_kept == partitions->get_num_partitions())
        return soft_preservation_refused("no partitions qualified for soft-preservation");
    const CDB_ATOM_NETLIST* netlist = m_env->get_atom_netlist();
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
    if (netlist->size() == 0)
        return soft_preservation_refused("no nodes qualified for soft-preservation");

    // Keyed by hierarchical name because the placement records identify their atoms by name. Only
    // the presence of a key is used below; the stored id is not read.
    GEN_STRING_MAP<int> excluded;
    int num_qualified = 0;
    for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
        const int partition = partitions->get_node_partition(atom);
        const bool keeps_previous_fit = m_design->get_atom_location_constraint(atom->get_id())
                                            .get_source()
                                            .is_source(CONSTRAINT_SOURCE_PREVIOUS_FIT);
        // BPM_OPEN has to be ruled out first, because is_fully_kept() uses the number to look up a
        // partition. An atom outside all partitions therefore qualifies, unless its location
        // constraint already comes from the previous fit.
        if ((partition != BPM_OPEN && is_fully_kept(partition)) || keeps_previous_fit)
            excluded.emplace(atom->get_string_hpath(), atom->get_id());
        else
            ++num_qualified;
    }
    if (num_qualified == 0)
        return soft_preservation_refused("no nodes qualified for soft-preservation");
    // Only excluded names are barred, so a record whose name matches no atom of the current
    // netlist gets through as well. The map can also end up empty although atoms qualified, so a
    // true return does not promise entries. For example, with 6 qualified atoms and 7 records, 3
    // of them excluded, the map gets up to 4 entries.
    for (const RCF_PLACEMENT_RECORD& record : records)
        if (!excluded.contains(record.instance_name))
            gids->emplace(record.instance_name, record.gid);
    DEBUG_PRINTF("load_gids_from_previous_compilation: Found previous placement info for %d nodes from RCF of %d "
                 "qualified for soft preservation",
                 static_cast<int>(gids->size()), num_qualified);
    return true;
}

// ---- The refit preparation

void FITCC_INCREMENTAL_UTILITY::create_owned_utilities()
{
    // Both pointers are owned and freed in the destructor. The asserts hold the preparation to one
    // run per object, as a second one would overwrite the pointers and leak the first utilities.
    INTERNAL_ASSERT_TEXT(m_zic_util == nullptr, "m_zic_util == NULL");
    m_zic_util = new FITCC_ZIC_UTILITY(m_env);
    INTERNAL_ASSERT_TEXT(m_rr_util == nullptr, "m_rr_util == NULL");
    m_rr_util = new FITCC_RR_UTILITY(m_env);
}

bool FITCC_INCREMENTAL_UTILITY::prepare_postfit_nodes_for_refit()
{
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "FITCC_INCREMENTAL_UTILITY::prepare_postfit_nodes_for_refit");
    // In a rapid recompile the netlist holds the previous fit with the change merged in: the atoms that the change
    // replaced come with their previous locations, which become hints below.
    create_owned_utilities();
    m_zic_util->start_reading_map_rcf();
    // The previous compile's connection information is loaded by the hold fix-up, its one reader, when it runs: the
    // records of nearly every connection of the design would otherwise lie unread through the whole fit.
    const bool need_to_process_partitions = m_zic_util->need_to_process_partitions();
    // The pointer is kept so that the destructor can tell whether the current report is still the
    // one made here.
    if (need_to_process_partitions && cfg_is_on("zid_enable_reports", true) && m_env->get_boundary_port_manager())
        m_zic_report = ZTK_ZIC_RPT::create_zic_report(m_cmp);

    // The hints live only for this call. They are taken before the post-fit locations are
    // processed and applied after it, so that a constraint set in between takes precedence over a
    // hint. In an engineering-change compile the list stays empty and applying it does nothing.
    HINTS hints;
    const FITCC_ECO* eco = m_env->get_eco();
    if (!eco->is_eco_compile())
        collect_hints_for_postmap_nodes(&hints);
    // The empty-partition flow hides the preserved partitions from placement and routing; its utility decides
    // whether this compile may run it.
    if (ZTK_EMPTY_UTIL::is_empty_flow_enabled()) {
        INTERNAL_ASSERT_TEXT(m_empty_util == nullptr, "m_empty_util == NULL");
        m_empty_util = new FITCC_EMPTY_UTILITY(m_zic_util);
    }

    // Collects the outcome of the steps that can fail. A failure does not stop the preparation;
    // the remaining steps still run, and the caller learns of it at the end.
    bool result = true;
    if (!eco->eco_skip_vpr()) {
        const IDU_PARTITION_MANAGER* manager = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
        INTERNAL_ASSERT_TEXT(manager != nullptr, "idu_manager");
        const IDU_PROJECT_INFO* project_info = manager->get_project_info();
        INTERNAL_ASSERT_TEXT(project_info != nullptr, "idu_project_info");
        if (IDU_PROJECT_INFO::get_support_level_for_feature(IDU_FEATURE_ROUTING_PRESERVATION,
                                                            m_cmp->get_base_family()) != IDU_SUPPORTED)
            clear_re_network(true);
        if (need_to_process_partitions)
            result = m_zic_util->process_partitions();
    }
    // The call stands left of && on purpose: with result first, an earlier failure would
    // short-circuit and the locations would not be processed. The cleanup below follows the same
    // pattern.
    result = m_zic_util->process_postfit_locations(CONSTRAINT_SOURCE_PREVIOUS_FIT) && result;
    if (m_empty_util) {
        m_empty_util->cache_postfit_gids();
        if (cfg_is_on("zic_empty_preload_hide_set"))
            m_empty_util->determine_hide_set(nullptr);
    }
    // Must follow process_postfit_locations(), because a hint is dropped for an atom that already
    // has a constraint from any source.
    apply_hints_for_postmap_nodes(&hints);
    m_zic_util->load_map_rcf(nullptr, nullptr);
    if (eco->is_eco_compile()) {
        re_to_rcf();
        m_zic_util->constrain_tiles();
    }
    result = m_zic_util->cleanup_postfit_properties() && result;
    m_zic_util->debug_print_partition_info();
    if (const BPM_BOUNDARY_PORT_MANAGER* partitions = m_env->get_boundary_port_manager();
        partitions && cfg_is_on("zid_debug_ini"))
        INTERNAL_ASSERT_TEXT(partitions->check_bp_info(), "bp_manager->check_bp_info()");
    return result;
}

bool FITCC_INCREMENTAL_UTILITY::collect_hints_for_postmap_nodes(HINTS* hints)
{
    // With this switch on, the list stays empty and the atoms keep their locations, since the
    // clearing below is not reached.
    if (cfg_is_on("rapid_recompile_use_hints_as_hard_constraints"))
        return true;
    INTERNAL_ASSERT_TEXT(hints != nullptr, "hint_constraints");
    GEN_PROFILER profile(PALVOR_MODULE_TAG, "FITCC_INCREMENTAL_UTILITY::collect_hints_for_postmap_node");
    const CMP_FACADE* facade = m_env->get_cmp();
    INTERNAL_ASSERT_TEXT(facade != nullptr, "facade");
    const CDB_CHIP_DB_ENTRY* chip = facade->get_chip_entry();
    INTERNAL_ASSERT_TEXT(chip != nullptr, "chip_entry");
    const CDB_ATOM_NETLIST* netlist = chip->get_atom_netlist();
    INTERNAL_ASSERT_TEXT(netlist != nullptr, "netlist");
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT_TEXT(device != nullptr, "dev_device");
    const DEV_DIE_INFO* die = device->get_die_info();
    INTERNAL_ASSERT_TEXT(die != nullptr, "die_info");

    // The third coordinate differs between devices, so it is asked for and not fixed. A site needs
    // all three: X 12, Y 7 and third 3 give the site (12, 7, 3).
    const DEV_LOCATION_ENUM third = m_env->get_device()->get_third_coordinate_enum();
    for (CDB_ATOM_NODE* atom : netlist->nodes()) {
        if (ZTK_RR_UTILITY::is_post_fit_atom(atom) || atom->get_location_index() == CDB_NO_LOCATION)
            continue;
        const DEV_LOCATION location = die->get_location(atom->get_location_index());
        // An atom with an incomplete location is passed over before anything is changed, so it
        // keeps the location index it had.
        if (!location.location_exists(DEV_LOCATION_X) || !location.location_exists(DEV_LOCATION_Y) ||
            !location.location_exists(third))
            continue;
        const FMAIN_LOCKED_CONSTRAINT site(location[DEV_LOCATION_X], location[DEV_LOCATION_Y], location[third]);
        hints->emplace_back(atom, FMAIN_LOCATION_CONSTRAINT(site, CONSTRAINT_SOURCE_PREFERRED_LOCATION));
        // The location moves from the atom to the list; from here on the hint is its only record
        // in this flow.
        atom->clear_location();
    }
    DEBUG_PRINTF("Rapid Recompile Hints: There are %d potential location hints", static_cast<int>(hints->size()));
    return true;
}

// A hint becomes the atom's preferred location only where nothing else constrains the atom.
bool FITCC_INCREMENTAL_UTILITY::apply_hints_for_postmap_nodes(const HINTS* hints)
{
    if (!ZTK_RR_UTILITY::is_fitter_rapid_recompile_enabled())
        return true;
    INTERNAL_ASSERT_TEXT(m_env != nullptr, "m_env");
    FITCC_DESIGN* design = m_env->get_design();
    INTERNAL_ASSERT_TEXT(design != nullptr, "fitcc_design");
    int num_applied = 0;
    for (const auto& [atom, hint] : *hints) {
        INTERNAL_ASSERT_TEXT(atom != nullptr, "atom");
        INTERNAL_ASSERT_TEXT(!ZTK_RR_UTILITY::is_post_fit_atom(atom), "!ZTK_RR_UTILITY::is_post_fit_atom( atom )");
        // Any existing source blocks the hint, so running this twice over the same list would not
        // add a second constraint to an atom.
        if (!design->get_atom_location_constraint(atom->get_id()).get_source().is_none())
            continue;
        design->add_atom_location_constraint(atom->get_id(), &hint, CONSTRAINT_SOURCE_PREFERRED_LOCATION);
        ++num_applied;
    }
    DEBUG_PRINTF("Rapid Recompile Hints: Applied %d location hints as preferred constraints", num_applied);
    return true;
}

// ---- The pins that configuration takes

std::string FITCC_INCREMENTAL_UTILITY::is_pin_needed_for_programming(const DEV_PAD* pad) const
{
    using CHIP = CDB_CHIP_DB_ENTRY;
    // The answer is a text and not a flag: USABLE_PIN means that the pad is free, and any other
    // text is the reason why it is taken, worded to continue a sentence about the pin.
    const CHIP* chip = m_env->get_chip_db_entry();
    const auto is_reserved = [](CHIP::RESERVED_MODE mode) { return mode != CHIP::NOT_RESERVED; };
    const auto part_has = [&](DEV_PART_TRAIT_ENUM trait) {
        return DEV_PART_MANAGER().test_part_trait_of(chip->get_part_enum(), trait);
    };
    const bool has_active_parallel = part_has(DEV_PART_TRAIT_HAS_ACTIVE_PARALLEL_CONFIG);
    // Active parallel support implies this flag, so a part with only the active scheme still
    // reports its DATA[7..2] pads as taken.
    const bool has_parallel = has_active_parallel || part_has(DEV_PART_TRAIT_HAS_PASSIVE_PARALLEL_CONFIG);
    const bool updates = chip->get_update_mode() != CHIP::UPDATE_STANDARD;
    // Either condition alone is enough to claim both SPI pads in the last two rows.
    const bool uses_spi = is_reserved(chip->get_sdo_reserved_mode()) ||
                          chip->get_programming_mode() == CDB_PROGRAMMING_PASSIVE_PARALLEL_X16;

    // The first row that is in use and fits the pad decides.
    const struct {
        // Computed for every row on each call, before the pad is looked at, so these expressions
        // must not depend on the pad.
        bool is_in_use;
        DEV_PAD_BOOL_DATA_ENUM function;
        // Only a view, so the text behind it must outlive the table. String literals do, and the
        // return below copies the text into a string that the caller owns.
        std::string_view answer;
    } rows[] = {
        {chip->is_dev_clr(), DEV_PAD_BOOL_IS_DEV_CLRN, "is programming pin DEV_CLRn"},
        {chip->is_dev_oe(), DEV_PAD_BOOL_IS_DEV_OE, "is programming pin DEV_OE"},
        {chip->is_user_start_up_clock(), DEV_PAD_BOOL_IS_CLKUSR, "is programming pin CLKUSR"},
        {chip->is_init_done(), DEV_PAD_BOOL_IS_INIT_DONE, "is programming pin INIT_DONE"},
        {chip->is_crc_error(), DEV_PAD_BOOL_IS_CRC_ERROR, "is programming pin CRC Error"},
        {is_reserved(chip->get_nws_reserved_mode()), DEV_PAD_BOOL_IS_NWS, "is a nWS, nRS, nCS or CS programming pin"},
        {is_reserved(chip->get_rdynbusy_reserved_mode()), DEV_PAD_BOOL_IS_RDYNBSY, "is programming pin RDYnBSY"},
        {is_reserved(chip->get_data0_reserved_mode()), DEV_PAD_BOOL_IS_DATA0, "is programming pin DATA[0]"},
        {is_reserved(chip->get_data1_reserved_mode()), DEV_PAD_BOOL_IS_DATA1, "is programming pin DATA[1]"},
        {is_reserved(chip->get_data7to2_reserved_mode()), DEV_PAD_BOOL_IS_DATA7TO2,
         has_parallel ? "is a DATA[7..2] programming pin" : FITCC_INCREMENTAL_UTILITY::USABLE_PIN},
        {is_reserved(chip->get_data7to1_reserved_mode()), DEV_PAD_BOOL_IS_DATA7TO1, "is a DATA[7..1] programming pin"},
        {updates, DEV_PAD_BOOL_IS_RUNLU, "is programming pin Local Update"},
        {updates, DEV_PAD_BOOL_IS_PGM, "is programming pin Local Update"},
        {is_reserved(chip->get_other_apf_reserved_mode()), DEV_PAD_BOOL_IS_ACTIVE_PARALLEL_FLASH,
         has_active_parallel ? "is programming pin for active parallel flash" : FITCC_INCREMENTAL_UTILITY::USABLE_PIN},
        {is_reserved(chip->get_flash_nce_reserved_mode()), DEV_PAD_BOOL_IS_FLASH_NCE, "is programming pin FLASH_NCE"},
        {is_reserved(chip->get_dclk_reserved_mode()), DEV_PAD_BOOL_IS_DCLK, "is programming pin DCLK"},
        {is_reserved(chip->get_nceo_reserved_mode()), DEV_PAD_BOOL_IS_NCEO, "is programming pin nCEO"},
        {uses_spi, DEV_PAD_BOOL_IS_SPI_SCE, "is SPI Flash SCE programming pin"},
        {uses_spi, DEV_PAD_BOOL_IS_SPI_SDO, "is SPI Flash SDO programming pin"},
    };
    // Row order matters when a pad has several functions. A pad that is both DATA[1] and one of
    // DATA[7..1], with both reserved, is reported as DATA[1]. A row that answers USABLE_PIN ends
    // the search too: on a part without a parallel scheme, a reserved DATA[7..2] pad is reported
    // usable and the later rows are not consulted.
    for (const auto& row : rows)
        if (row.is_in_use && pad->get_bool_data(row.function))
            return std::string(row.answer);
    // Reached when no row in use fits the pad, including a pad whose programming function is not
    // enabled in this design.
    return std::string(FITCC_INCREMENTAL_UTILITY::USABLE_PIN);
}
