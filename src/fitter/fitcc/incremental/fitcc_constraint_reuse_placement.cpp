// Constraint reuse before placement: the pre-fit difference, the previous sites of peripheral atoms, and the queries by
// which the family fitter reads and withdraws reusable locations.
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/device/fitcc_device.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_constraint_reuse_manager.h"
#include "fitter/fitcc/incremental/fitcc_prefit_diff.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/device/ddkn_place_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/placement/fmain_location_constraint.h"

#include <map>

namespace {

// Blocks of this element type keep no constraint of the previous compile.
constexpr DEV_ELEMENT_ENUM k_block_without_reuse = DEV_ELEMENT_LAB;

// Yields null while no device is current. Both callers assert on the result, so they may run only
// once a device has been chosen.
const DEV_DIE_INFO* get_current_die_info()
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    return device ? device->get_die_info() : nullptr;
}

// The top-level block of the die's place-block hierarchy that holds the site; DEV_ILLEGAL_GLOBAL_ID for none.
DEV_GLOBAL_ID get_top_level_block(const FITCC_PREFIT_DIFF* diff, DEV_GLOBAL_ID gid)
{
    // Without a hierarchy every site counts as having no block, which the callers treat the same
    // as a site that lies outside all blocks.
    const DDKN_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = diff->get_hierarchy_info();
    return hierarchy ? hierarchy->get_top_level_parent(gid) : DEV_ILLEGAL_GLOBAL_ID;
}

} // namespace

// ---- The two identification steps

void FITCC_CONSTRAINT_REUSE_MANAGER::identify_pre_fitter_constraints_for_potential_reuse()
{
    GEN_PROFILER profile("FITCC", "identify_pre_fitter_constraints_for_potential_reuse");
    // This cannot ask has_constraint_reuse_data() as the later step does, because on the first
    // attempt the difference is made only below.
    if (!m_reuse_supported || !m_reuse_enabled)
        return;
    if (m_env->get_num_fitting_attempts() == 0) {
        // The difference is made once per manager. A second call while the attempt count is still
        // zero stops here instead of leaking the first object.
        INTERNAL_ASSERT(m_prefit_diff == NULL);
        m_prefit_diff = new FITCC_PREFIT_DIFF(m_env);
        INTERNAL_ASSERT(m_prefit_diff);
        add_placement_constraints_for_periphery();
        m_prefit_diff->fitcc_prefit_verify_placement();
    } else if (m_prefit_diff && m_prefit_diff->is_valid()) {
        // A retry never reuses constraints.
        m_prefit_diff->invalidate_all_constraints();
    }
}

// Second half of the preparation, run after the family's own. It settles which previous sites
// survive before it constrains the periphery again, so the order of the calls on the difference
// matters.
void FITCC_CONSTRAINT_REUSE_MANAGER::identify_placement_constraints_for_potential_reuse()
{
    GEN_PROFILER profile("FITCC", "identify_placement_constraints_for_potential_reuse");
    if (!m_reuse_supported)
        return;
    // Loaded even when reuse is switched off, hence the separate test of m_reuse_enabled
    // afterwards. The result is ignored, as has_constraint_reuse_data() decides whether to go on.
    alloc_and_load_comparison_information();
    if (!m_reuse_enabled || !has_constraint_reuse_data())
        return;
    if (m_lutram_candidates)
        m_prefit_diff->convert_lutram_candidates();
    m_prefit_diff->update_and_print_unused_constraints(false);
    m_prefit_diff->find_invalid_locations();
    if (m_design_change_invalidation)
        m_prefit_diff->increase_invalidation_for_design_change();
    // Repeats the peripheral pass of the first step, now with the reusable locations as the
    // conversion and invalidation above have left them.
    add_placement_constraints_for_periphery();
    m_prefit_diff->fitcc_prefit_verify_placement();
    m_prefit_diff->print_constraint_statistics();
    m_prefit_diff->apply_delay_chain_assignments();
}

// ---- The previous sites of peripheral atoms

bool FITCC_CONSTRAINT_REUSE_MANAGER::add_placement_constraints_for_periphery()
{
    // Both identification steps must have a difference by now, so a missing one is a programming
    // error, while one that is not valid merely ends the pass with false.
    INTERNAL_ASSERT(m_prefit_diff != 0);
    if (!m_prefit_diff->is_valid()) {
        DEBUG_PRINTF("prefit diff failed, not doing prefit diff IWAP");
        return false;
    }
    FITCC_DESIGN* fitcc_design = m_env->get_design();
    INTERNAL_ASSERT(fitcc_design != NULL);
    const CDB_ATOM_NETLIST* netlist = m_env->get_atom_netlist();
    INTERNAL_ASSERT(netlist);
    DEBUG_PRINTF("reusable_constraints size = %d", static_cast<int>(m_prefit_diff->get_reused_constraints().size()));
    const DEV_DIE_INFO* die_info = get_current_die_info();
    INTERNAL_ASSERT(die_info != NULL);

    int num_constraints = 0;
    int num_non_io_constraints = 0;
    for (const CDB_ATOM_NODE* atom : netlist->nodes()) {
        if (!atom->is_peripheral() || !is_atom_part_of_incremental_reuse_partition(atom))
            continue;
        const unsigned gid = get_reusable_location_of_node(atom);
        if (gid == DEV_ILLEGAL_GLOBAL_ID)
            continue;
        // The element type is tested on the top-level block and not on the site itself, so an atom
        // whose site lies anywhere inside a LAB is skipped. Without a hierarchy no peripheral atom
        // gets a constraint.
        const DEV_GLOBAL_ID block = get_top_level_block(m_prefit_diff, gid);
        if (block == DEV_ILLEGAL_GLOBAL_ID || die_info->get_element_enum(block) == k_block_without_reuse)
            continue;
        const FMAIN_LOCATION_CONSTRAINT constraint = get_location_constraint(gid);
        const std::string name = atom->get_string_hpath();
        // The previous site gives way to a constraint that it conflicts with. The atom is logged
        // and left as it is, and it enters neither count.
        if (!fitcc_design->may_add_atom_location_constraint(atom->get_id(), &constraint,
                                                            CONSTRAINT_SOURCE_PREVIOUS_FIT)) {
            DEBUG_PRINTF("RR: node %s type %d has conflicting FMAIN_LOCATION_CONSTRAINT", name.c_str(),
                         static_cast<int>(atom->get_wysiwyg_type()));
            continue;
        }
        // A floating constraint that comes from a TLR also wins over the previous site, even
        // though the check above let the new constraint through. Both conditions must hold for the
        // atom to be skipped.
        const FMAIN_LOCATION_CONSTRAINT& current = fitcc_design->get_atom_location_constraint(atom->get_id());
        if (current.has_floating_constraint() && current.get_source().is_source(CONSTRAINT_SOURCE_TESSEL_REGION)) {
            DEBUG_PRINTF("RR: node %s type %d has conflicting TLR constraint", name.c_str(),
                         static_cast<int>(atom->get_wysiwyg_type()));
            continue;
        }
        fitcc_design->add_atom_location_constraint(atom->get_id(), &constraint, CONSTRAINT_SOURCE_PREVIOUS_FIT);
        ++num_constraints;
        // Pins and I/O pads count only towards the total. With 10 constraints applied, 7 of them
        // to pins or pads, the messages report 3 non-I/O constraints and 10 in total.
        if (!atom->is_pin() && !atom->is_io_pad())
            ++num_non_io_constraints;
    }
    DEBUG_PRINTF("PREFIT_DIFF: applied %d non io constraints!!!!", num_non_io_constraints);
    DEBUG_PRINTF("PREFIT_DIFF: applied %d constraints in total!!!!", num_constraints);
    // True means that the pass ran, even if it applied no constraint.
    return true;
}

// A block that is a composite of others is locked to its whole rectangle, any other to its site.
FMAIN_LOCATION_CONSTRAINT FITCC_CONSTRAINT_REUSE_MANAGER::get_location_constraint(unsigned gid) const
{
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    const DEV_DIE_INFO* die_info = get_current_die_info();
    INTERNAL_ASSERT(die_info != NULL);
    const FITCC_DEVICE* device = m_env->get_device();
    INTERNAL_ASSERT(device != NULL);
    const DEV_LOCATION location = die_info->get_location(gid);
    const int x = location[DEV_LOCATION_X];
    const int y = location[DEV_LOCATION_Y];
    // Every reusable site must have real coordinates, since a bad value would otherwise be locked
    // into the constraint.
    INTERNAL_ASSERT(x != DEV_LOCATION::BAD_LOCATION_VALUE && y != DEV_LOCATION::BAD_LOCATION_VALUE);
    const DEV_ELEMENT_DESC* element_desc = die_info->get_element_desc(gid);
    INTERNAL_ASSERT(element_desc != NULL);
    // Both corners of the rectangle are inclusive, hence the minus one: a composite block at (10,
    // 4) with width 3 and height 2 is locked to (10, 4) through (12, 5). For any other block the
    // device says which coordinate tells apart the sites at the same x and y.
    const FMAIN_LOCKED_CONSTRAINT locked =
        element_desc->get_bool_data(DEV_ELEMENT_DESC_BOOL_IS_COMPOSITE)
            ? FMAIN_LOCKED_CONSTRAINT(x, y, x + die_info->get_width(gid) - 1, y + die_info->get_height(gid) - 1)
            : FMAIN_LOCKED_CONSTRAINT(x, y, location[device->get_third_coordinate_enum()]);
    return FMAIN_LOCATION_CONSTRAINT(locked, CONSTRAINT_SOURCE_PREVIOUS_FIT);
}

// ---- Reusable locations

unsigned FITCC_CONSTRAINT_REUSE_MANAGER::get_reusable_location_of_node(const CDB_ATOM_NODE* node) const
{
    INTERNAL_ASSERT(node);
    // There is no difference before the first attempt or with reuse off, so callers may ask at any
    // time and get the illegal id.
    if (!m_prefit_diff)
        return DEV_ILLEGAL_GLOBAL_ID;
    const FITCC_PREFIT_DIFF::ID_TO_GID& reusable = m_prefit_diff->get_reused_constraints();
    const auto found = reusable.find(static_cast<std::uint32_t>(node->get_id()));
    return found == reusable.end() ? DEV_ILLEGAL_GLOBAL_ID : found->second;
}

// Only an atom that still has a site marks its block. try_emplace leaves the count of a block that
// is already listed unchanged, and without a hierarchy no block is marked at all.
void FITCC_CONSTRAINT_REUSE_MANAGER::invalidate_reusable_location_of_node(const CDB_ATOM_NODE* node)
{
    INTERNAL_ASSERT(node);
    if (!m_prefit_diff || !m_prefit_diff->is_valid())
        return;
    std::uint32_t gid = DEV_ILLEGAL_GLOBAL_ID;
    // The site's id has to come out of this call, because the block lookup below needs it after
    // the atom has lost its entry.
    if (!m_prefit_diff->take_reusable_location(node, &gid))
        return;
    // The block's other atoms lose theirs on the next removal pass.
    if (const DEV_GLOBAL_ID block = get_top_level_block(m_prefit_diff, gid); block != DEV_ILLEGAL_GLOBAL_ID)
        m_prefit_diff->get_invalid_locations().try_emplace(block, 1);
}

// Withdraws the site of this atom alone. Unlike invalidate_reusable_location_of_node(), it does
// not mark the block, so the other atoms there are not affected.
void FITCC_CONSTRAINT_REUSE_MANAGER::invalidate_constraint_reuse_data(const CDB_ATOM_NODE* node)
{
    if (m_prefit_diff && m_prefit_diff->is_valid())
        m_prefit_diff->take_reusable_location(node);
}

void FITCC_CONSTRAINT_REUSE_MANAGER::invalidate_constraint_reuse_data()
{
    if (m_prefit_diff && m_prefit_diff->is_valid())
        m_prefit_diff->invalidate_all_constraints();
}

// The removal pass that acts on the blocks marked by invalidate_reusable_location_of_node(). It
// asserts that the difference exists, where the other invalidation methods simply return.
void FITCC_CONSTRAINT_REUSE_MANAGER::remove_invalid_lab_constraints()
{
    INTERNAL_ASSERT(m_prefit_diff != 0);
    if (m_prefit_diff->is_valid())
        m_prefit_diff->invalidate_constraints_in_invalid_locations(false);
    else
        DEBUG_PRINTF("prefit diff failed, not doing prefit IWAP");
}

bool FITCC_CONSTRAINT_REUSE_MANAGER::set_reuseable_io_constraints(CDB_ATOM_NODE* node)
{
    if (m_prefit_diff && m_prefit_diff->is_valid())
        m_prefit_diff->restore_io_standard(node);
    return true;
}

// A recorded usage of 0 comes back as 0, so callers must compare with -1 to detect an atom without
// a record.
int FITCC_CONSTRAINT_REUSE_MANAGER::get_ram_port_usage_of_node(const CDB_ATOM_NODE* node) const
{
    if (!m_prefit_diff)
        return -1;
    const FITCC_PREFIT_DIFF::ID_TO_GID& usages = m_prefit_diff->get_reused_ram_usages();
    const auto found = usages.find(static_cast<std::uint32_t>(node->get_id()));
    return found == usages.end() ? -1 : static_cast<int>(found->second);
}

bool FITCC_CONSTRAINT_REUSE_MANAGER::load_gids_from_previous_compilation(GEN_STRING_MAP<unsigned>* gids) const
{
    if (!has_constraint_reuse_data())
        return false;
    std::map<std::string, std::uint32_t> constraints;
    m_prefit_diff->collect_pre_placement_constraints(&constraints);
    // A name that the caller's map already holds is overwritten with the earlier location.
    for (const auto& [name, gid] : constraints)
        (*gids)[name] = gid;
    // Looks at the whole map, including entries that were in it before the call.
    return !gids->empty();
}

bool FITCC_CONSTRAINT_REUSE_MANAGER::does_clock_routing_match_previous_compile(const CDB_ATOM_OTERM* oterm,
                                                                               unsigned gid) const
{
    // Both arguments are checked before the reuse data, so they must be valid even when reuse is
    // off.
    INTERNAL_ASSERT(oterm != NULL);
    INTERNAL_ASSERT(gid != DEV_ILLEGAL_GLOBAL_ID);
    if (!has_constraint_reuse_data())
        return false;
    // The comparison goes by the path name of the output terminal, so it does not depend on ids
    // from either compile.
    return m_prefit_diff->clock_control_matches_location(oterm->get_string_hpath(), gid);
}
