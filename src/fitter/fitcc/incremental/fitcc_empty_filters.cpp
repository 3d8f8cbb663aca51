// What the empty-partition flow keeps visible in any case, and whether hiding the rest pays off.
#include "fitter/fitcc/incremental/fitcc_empty_utility_impl.h"

#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/device/fitcc_device.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_constraint_reuse_manager.h"
#include "fitter/fitcc/incremental/fitcc_zic_utility.h"
#include "platform/base/debug_print.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_family_manager.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/placement/fmain_env.h"
#include "platform/placement/fmain_gnd_lcell_manager.h"
#include "platform/placement/fmain_xacto_region_list.h"
#include "platform/toolbox/cut_tv2_zic_info.h"
#include "platform/toolbox/cut_util.h"

#include <algorithm>
#include <utility>

namespace {

// The threshold defaults, in percent; -1 switches a test off.
constexpr int k_default_initial_keep_set = 25;
// With 1000 atoms and 300 of them hidden, 70 percent stay visible, which passes this default;
// hiding only 200 leaves 80 and fails.
constexpr int k_default_final_keep_set = 75;
// The share of taken locations cannot exceed 100, so this default lets the test pass until a
// setting lowers it.
constexpr int k_default_unfloorplanned = 100;
constexpr int k_default_fullness = -1;

// The limit itself still passes: with a threshold of 25, a value of 25 is accepted and 26 is
// refused. Any negative threshold accepts every value.
bool passes(int value, int threshold, const char* name)
{
    const bool result = threshold < 0 || value <= threshold;
    DEBUG_PRINTF("ZIC_EMPTY_THRESHOLD[%s]: %d < %d => %d", name, value, threshold, result ? 1 : 0);
    return result;
}

bool is_post_fit_atom(const CDB_ATOM_NODE* atom)
{
    return atom->bit_is_legal(CDB_ATOM_BITS_POST_FIT) && atom->test_bit(CDB_ATOM_BITS_POST_FIT);
}

const FMAIN_LOCKED_CONSTRAINT& soft_lock_of(const FMAIN_LOCATION_CONSTRAINT& constraint)
{
    return constraint.get_locked_for_set(FMAIN_LOCATION_CONSTRAINT::SOFT_SET);
}

// The previous fit's netlist kinds and the preservation levels that keep a placement.
bool is_post_fit_source(BPM_PARTITION_SOURCE source)
{
    return source == BPM_PARTITION_SOURCE_POST_FIT || source == BPM_PARTITION_SOURCE_POST_FIT_STRICT;
}
bool keeps_placement(BPM_PRESERVATION_LEVEL level)
{
    return level == BPM_PRESERVE_ROUTING || level == BPM_PRESERVE_ROUTING_AND_TILES;
}

// A rectangle of the device grid, inclusive; empty when a bound crosses the other.
struct GRID_BOX {
    int xmin, ymin, xmax, ymax;
    // Both bounds belong to the box, so equal bounds describe one column or row and not an empty
    // box.
    bool is_empty() const { return xmax < xmin || ymax < ymin; }
};

} // namespace

// ---- FITCC_EMPTY_FILTER

FITCC_EMPTY_FILTER::FITCC_EMPTY_FILTER(const FITCC_EMPTY_UTIL_IMPL::GID_MAP* gid_map,
                                       const FITCC_ZIC_PARTITION_INFO* partition_info)
    : m_partition_info(partition_info), m_gid_map(gid_map), m_bp_manager(CUT_UTIL::get_boundary_port_manager()),
      m_env(FITCC_ENV::get_env())
{
    // The filter keeps plain pointers to the location map and the partition table, so both must
    // outlive it. The boundary-port manager is not asserted, as accept copes without one.
    INTERNAL_ASSERT(m_gid_map);
    INTERNAL_ASSERT(m_partition_info);
    INTERNAL_ASSERT(m_env);
    // In families with power tiles, preserved placement alone does not make an atom hideable; its
    // partition's routing must be preserved too.
    m_require_routing =
        DEV_FAMILY_MANAGER().test_trait_of(m_env->get_internal_family_code(), DEV_FAMILY_TRAIT_HAS_POWER_TILES);
}

// True keeps the atom visible, false allows it to be hidden. The tests run from the atom's own
// output and constraint to its partition, and each doubt is settled in favour of keeping it, so an
// atom must pass them all to become hideable.
bool FITCC_EMPTY_FILTER::accept(const CDB_ATOM_NODE* atom)
{
    INTERNAL_ASSERT_TEXT(atom, "node");
    // An atom that drives a boundary port of its own stays.
    if (atom->implements(DB_COMB_OUT) && m_bp_manager) {
        if (const CDB_ATOM_OTERM* output = atom->get_output_term_by_type(DB_COMB_OUT)) {
            const int port = m_bp_manager->get_oterm_boundary_port(output);
            // Only a port that is not excluded and has no alias counts as the atom's own; an
            // aliased port does not keep its driver visible here.
            if (port != BPM_OPEN && !m_bp_manager->is_boundary_port_excluded(port) &&
                m_bp_manager->get_port(port).alias == BPM_OPEN)
                return true;
        }
    }
    const FITCC_DESIGN* design = m_env->get_design();
    INTERNAL_ASSERT_TEXT(design, "d");
    const FMAIN_LOCATION_CONSTRAINT& constraint = design->get_atom_location_constraint(atom->get_id());
    // Some soft lock is enough at this point. Unlike FITCC_ZIC_EMPTY_FILTER, this filter does not
    // ask for an exact location.
    if (!fitcc_empty_has_constraint(constraint) || !soft_lock_of(constraint).has_constraint())
        return true;
    // Without a cached post-fit location there is nothing from the previous fit to return the atom
    // to, so it stays.
    if (!m_gid_map->find(static_cast<unsigned>(atom->get_id())))
        return true;
    // Without a manager the partition is BPM_OPEN, which skips the partition tests and then makes
    // the atom hideable at the reuse test.
    const int partition = m_bp_manager ? m_bp_manager->get_node_partition(atom) : BPM_OPEN;
    if (partition != BPM_OPEN) {
        const FITCC_ZIC_PARTITION_INFO& info = m_partition_info[partition];
        // One invalid aspect is enough to keep the whole partition visible: placement, routing or
        // tiles. An imported partition is kept even when all of these are valid.
        if (!info.preserve_placement || (m_require_routing && !info.preserve_routing) || info.invalid_placement ||
            info.routing_invalid || info.tiles_invalid || info.imported)
            return true;
    }
    // An atom of a partition that reuses the previous placement by name stays visible when that reuse takes the
    // routing too; every other preserved atom may be hidden. An atom outside every partition reuses nothing.
    const FITCC_CONSTRAINT_REUSE_MANAGER* reuse = m_env->get_constraint_reuse_manager();
    if (!reuse || partition == BPM_OPEN || !reuse->is_atom_part_of_incremental_reuse_partition(atom))
        return false;
    return reuse->get_incremental_reuse_level() == FITCC_INCREMENTAL_REUSE_PLACEMENT_AND_ROUTING;
}

// ---- FITCC_ZIC_EMPTY_FILTER

FITCC_ZIC_EMPTY_FILTER::FITCC_ZIC_EMPTY_FILTER(FITCC_ENV* env) : m_env(env)
{
    // The whole decision is taken here, in one pass over the netlist, so atoms added afterwards
    // are not judged. An atom left out of the keep set is a post-fit atom other than a RAM or
    // LUT-RAM, in a placement-keeping post-fit partition, with an exact soft lock.
    INTERNAL_ASSERT(m_env);
    const CDB_ATOM_NETLIST* netlist = m_env->get_atom_netlist();
    const BPM_BOUNDARY_PORT_MANAGER* bp_manager = CUT_UTIL::get_boundary_port_manager();
    const FITCC_DESIGN* design = m_env->get_design();
    INTERNAL_ASSERT(netlist);
    INTERNAL_ASSERT(bp_manager);
    INTERNAL_ASSERT(design);
    const bool debug = cfg_is_on("zic_empty_debug_hide");
    for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
        // This test has to precede the partition lookup: the assertion below demands a partition,
        // and only atoms that get past this line have to have one.
        if (!is_post_fit_atom(atom) || atom->is_ram() || atom->is_lutram()) {
            m_keep_set.insert(atom);
            continue;
        }
        const int pid = bp_manager->get_node_partition(atom);
        INTERNAL_ASSERT_TEXT(pid != BPM_OPEN, "pid != BPM_OPEN");
        const BPM_PARTITION& partition = bp_manager->get_partition(pid);
        if (!is_post_fit_source(partition.source) || !keeps_placement(partition.level)) {
            m_keep_set.insert(atom);
            continue;
        }
        // A lock to a region leaves the placer a choice, so only an exactly specified location
        // lets the atom be left out of the keep set.
        if (soft_lock_of(design->get_atom_location_constraint(atom->get_id())).is_specified_exactly())
            continue;
        if (debug)
            DEBUG_PRINTF("Unlocked node found in post-fit partition %d: %d (%s)", pid, atom->get_id(),
                         atom->get_string_hpath().c_str());
        m_keep_set.insert(atom);
    }
}

// ---- The thresholds

FITCC_EMPTY_THRESHOLDS::FITCC_EMPTY_THRESHOLDS(FITCC_ENV* environment)
    : env(environment),
      initial_keep_set_threshold(cfg_get_int_value("zic_empty_threshold_initial_keep_set", k_default_initial_keep_set)),
      final_keep_set_threshold(cfg_get_int_value("zic_empty_threshold_final_keep_set", k_default_final_keep_set)),
      unfloorplanned_threshold(cfg_get_int_value("zic_empty_threshold_unfloorplanned", k_default_unfloorplanned)),
      fullness_threshold(cfg_get_int_value("zic_empty_threshold_fullness", k_default_fullness))
{
    // The limits are read from the settings once per object. The object also carries
    // initial_keep_percentage from check_initial_keep_set to check_final_keep_set, so the two must
    // share one object and run in that order.
    INTERNAL_ASSERT(env);
}

// A cheap first estimate that asks the filter about each atom, before any temporary placement or
// timing work is spent on the hide set.
bool check_initial_keep_set(FITCC_EMPTY_THRESHOLDS* thresholds, ZTK_EMPTY_FILTER* filter)
{
    INTERNAL_ASSERT(filter);
    const CDB_ATOM_NETLIST* netlist = thresholds->env->get_atom_netlist();
    INTERNAL_ASSERT(netlist);
    int num_atoms = 0;
    int num_kept = 0;
    for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
        ++num_atoms;
        if (filter->accept(atom))
            ++num_kept;
    }
    // Integer division rounds down: 26 kept atoms of 101 give 25 and pass a limit of 25. An empty
    // netlist leaves the percentage as it was and avoids a division by zero.
    if (num_atoms > 0)
        thresholds->initial_keep_percentage = num_kept * 100 / num_atoms;
    return passes(thresholds->initial_keep_percentage, thresholds->initial_keep_set_threshold, "INITIAL_KEEP_SET");
}

// Judges the hide set by three figures: the share of atoms left visible, the share of the visible
// atoms' area that hidden atoms occupy, and the crowding of what remains. All three are computed
// even after one has failed, so that each is logged and recorded.
bool check_final_keep_set(FITCC_EMPTY_THRESHOLDS* thresholds, const std::vector<CDB_ATOM_NODE*>* hide_set)
{
    INTERNAL_ASSERT(hide_set);
    FITCC_ENV* env = thresholds->env;
    CDB_ATOM_NETLIST* netlist = env->get_atom_netlist();
    INTERNAL_ASSERT(netlist);
    const bool debug = cfg_is_on("zic_empty_debug");
    // Old marks would make visible atoms look hidden in the loop below. The marks set here remain
    // on the hidden atoms after the return.
    netlist->clear_all_flags(CDB_NODE_FLAG_MARKED);
    const int num_atoms = netlist->size();
    const int final_keep_percentage =
        num_atoms > 0 ? (num_atoms - static_cast<int>(hide_set->size())) * 100 / num_atoms : 0;
    const bool final_ok = passes(final_keep_percentage, thresholds->final_keep_set_threshold, "FINAL_KEEP_SET");

    const FITCC_DESIGN* design = env->get_design();
    INTERNAL_ASSERT(design);
    for (CDB_ATOM_NODE* atom : *hide_set) {
        INTERNAL_ASSERT_TEXT(atom, "node");
        atom->set_flags(CDB_NODE_FLAG_MARKED);
    }

    // The box that the visible atoms may use.
    const int nx = env->get_device()->get_nx();
    const int ny = env->get_device()->get_ny();
    // The box starts inverted so that the first region replaces it. On a 40 by 30 grid it starts
    // as (39,29)-(0,0), and a region (5,6)-(10,12) turns it into exactly (5,6)-(10,12).
    GRID_BOX keep_box{nx - 1, ny - 1, 0, 0};
    const FMAIN_GND_LCELL_MANAGER* ground = FMAIN_ENV::get_fmain_gnd_lcell_manager();
    for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
        // A partition's constant-ground cell goes wherever there is room, so it widens no box.
        if (atom->test_flags(CDB_NODE_FLAG_MARKED) || (ground && ground->is_gnd_lcell(atom)))
            continue;
        // An atom without a soft lock may go anywhere, so a single one stretches the box over the
        // whole device.
        GRID_BOX region{0, 0, nx - 1, ny - 1};
        const FMAIN_LOCATION_CONSTRAINT& constraint = design->get_atom_location_constraint(atom->get_id());
        const FMAIN_LOCKED_CONSTRAINT& lock = soft_lock_of(constraint);
        if (fitcc_empty_has_constraint(constraint) && lock.has_constraint()) {
            // Atoms fixed to one spot or held by the previous fit need no free room, so they do
            // not widen the box.
            if (lock.is_specified_exactly() || constraint.get_source().is_source(CONSTRAINT_SOURCE_PREVIOUS_FIT))
                continue;
            region = {lock.get_xmin(), lock.get_ymin(), lock.get_xmax(), lock.get_ymax()};
        }
        keep_box = {std::min(keep_box.xmin, region.xmin), std::min(keep_box.ymin, region.ymin),
                    std::max(keep_box.xmax, region.xmax), std::max(keep_box.ymax, region.ymax)};
        if (debug)
            DEBUG_PRINTF("Free node %d locked to (%d,%d)-(%d,%d) expands keep box to (%d,%d)-(%d,%d)", atom->get_id(),
                         region.xmin, region.ymin, region.xmax, region.ymax, keep_box.xmin, keep_box.ymin,
                         keep_box.xmax, keep_box.ymax);
        // The box already covers the device and cannot grow, so the remaining atoms need no look.
        if (keep_box.xmin <= 0 && keep_box.ymin <= 0 && keep_box.xmax >= nx - 1 && keep_box.ymax >= ny - 1)
            break;
    }

    // If no visible atom needs room, the box stays empty and both counts stay 0, which gives 0 for
    // the two figures derived from them.
    int range = 0;
    int num_unavailable = 0;
    if (!keep_box.is_empty()) {
        // Bounds are inclusive, so (5,6)-(10,12) holds 6 times 7, or 42 locations.
        range = (keep_box.xmax - keep_box.xmin + 1) * (keep_box.ymax - keep_box.ymin + 1);
        // One bit per grid location, all clear at first, lets locations shared by several hidden
        // atoms count once.
        std::vector<bool> taken(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
        const FMAIN_XACTO_REGION_LIST* regions = env->get_xacto_region_list();
        for (const CDB_ATOM_NODE* atom : *hide_set) {
            const FMAIN_LOCATION_CONSTRAINT& constraint = design->get_atom_location_constraint(atom->get_id());
            INTERNAL_ASSERT_TEXT(fitcc_empty_has_constraint(constraint),
                                 "loc.has_constraint(CONSTRAINT_SOURCE_ASSIGNMENT_CHECKING)");
            // An atom whose floating region is reserved takes nothing away from the box, so its
            // lock is not counted.
            if (regions && constraint.has_floating_constraint() &&
                regions->is_reserved(constraint.get_floating_constraint().get_tessel_id()))
                continue;
            const FMAIN_LOCKED_CONSTRAINT& lock = soft_lock_of(constraint);
            INTERNAL_ASSERT_TEXT(lock.has_constraint(), "lloc.has_constraint()");
            // The lock is clipped to the box. A lock (1,1)-(3,3) against a box (5,6)-(10,12) gives
            // x from 5 to 3, so the loops do not run.
            const GRID_BOX area = {std::max(lock.get_xmin(), keep_box.xmin), std::max(lock.get_ymin(), keep_box.ymin),
                                   std::min(lock.get_xmax(), keep_box.xmax), std::min(lock.get_ymax(), keep_box.ymax)};
            for (int x = area.xmin; x <= area.xmax; ++x) {
                for (int y = area.ymin; y <= area.ymax; ++y) {
                    // For a vector of bool this is a proxy, not a copy, so the assignment below
                    // reaches the vector. Declaring it as bool would lose the mark and count
                    // shared locations repeatedly.
                    auto bit = taken[static_cast<std::size_t>(y) * static_cast<std::size_t>(nx) + x];
                    if (!bit) {
                        bit = true;
                        ++num_unavailable;
                    }
                    if (debug)
                        DEBUG_PRINTF("Hide node %d locked to (%d,%d)-(%d,%d) in keep box (%d,%d)-(%d,%d): %d",
                                     atom->get_id(), lock.get_xmin(), lock.get_ymin(), lock.get_xmax(), lock.get_ymax(),
                                     keep_box.xmin, keep_box.ymin, keep_box.xmax, keep_box.ymax, num_unavailable);
                }
            }
        }
    }
    INTERNAL_ASSERT_TEXT(num_unavailable <= range, "num_unavail <= unfloorplanned_range");
    // With 21 of 42 locations taken this is 50 percent.
    const int unfloorplanned = range > 0 ? num_unavailable * 100 / range : 0;
    const bool unfloorplanned_ok = passes(unfloorplanned, thresholds->unfloorplanned_threshold, "UNFLOORPLANNED");
    const int free = range - num_unavailable;
    // Continuing with 21 free locations and 20 percent initially kept, this is 2000 / 1050,
    // rounded down to 1. A box without a free location gives 0 instead of dividing by zero.
    const int fullness = free > 0 ? (thresholds->initial_keep_percentage * 100) / (free * 50) : 0;
    const bool fullness_ok = passes(fullness, thresholds->fullness_threshold, "FULLNESS");

    // The figures are recorded for a refused hide set as well as for an accepted one.
    if (CUT_TV2_ZIC_INFO* usage = CUT_TV2_ZIC_INFO::get_instance()) {
        const std::pair<CUT_TV2_ZIC_INFO::INT_ITEM, int> items[] = {
            {CUT_TV2_ZIC_INFO::EMPTY_INITIAL_KEEP_PERCENTAGE, thresholds->initial_keep_percentage},
            {CUT_TV2_ZIC_INFO::EMPTY_FINAL_KEEP_PERCENTAGE, final_keep_percentage},
            {CUT_TV2_ZIC_INFO::EMPTY_UNFLOORPLANNED_PERCENTAGE, unfloorplanned},
            {CUT_TV2_ZIC_INFO::EMPTY_FULLNESS, fullness},
        };
        for (const auto& [item, value] : items)
            usage->set_int(item, value);
    }
    return final_ok && unfloorplanned_ok && fullness_ok;
}
