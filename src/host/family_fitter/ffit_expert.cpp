#include "host/family_fitter/ffit_expert.h"

#include "fitter/fitcc/clock_regions/fitcc_clock_region_checker.h"
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_env.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "fitter/fitcc/placement/fitcc_placement_director.h"
#include "fitter/fitcc/regions/fitcc_asd_utility.h"
#include "fitter/fitcc/regions/fitcc_fsda_utility.h"
#include "fitter/fitcc/regions/fitcc_pr_utility.h"
#include "host/family_fitter/ffit_io_options.h"
#include "host/family_fitter/ffit_io_rules.h"
#include "host/family_fitter/ffit_memories.h"
#include "host/fitter_router_api/fitapi.h"
#include "host/place_route/pnr_connections.h"
#include "platform/base/debug_print.h"
#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dstr_text.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/tsu_region.h"
#include "platform/toolbox/cut_atom_io.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

FITCC_ENV& env()
{
    return *FITCC_ENV::get_env();
}

// An assignment comes first, then the netlist, the project's default and the device's.
DEV_IO_STANDARD_ENUM choose_io_standard(const CDB_ATOM_NODE* pin)
{
    if (const HDB_OPTION* option = HDB_OPTION::get_option(pin->get_instance_name(), ACF_IO_STANDARD)) {
        const std::string& name = option->get_value_str();
        return dstr_exists_dev_io_standard_enum_by_string(name) ? dstr_get_dev_io_standard_enum_by_string(name)
                                                                : DEV_IO_STANDARD_NONE;
    }
    for (const DEV_IO_STANDARD_ENUM standard :
         {pin->get_io_standard(), env().get_chip_db_entry()->get_default_io_standard()})
        if (standard > DEV_IO_STANDARD_NONE)
            return standard;
    return env().get_device()->get_dev_device()->get_pad_info()->get_default_io_standard_enum();
}

// False when an assignment names no setting.
bool apply_io_assignments(bool post_errors)
{
    // The pins are few, and a large netlist is walked once to find them.
    std::vector<CDB_ATOM_NODE*> pins;
    for (CDB_ATOM_NODE* atom : env().get_atom_netlist()->nodes())
        if (atom->is_pin())
            pins.push_back(atom);
    for (CDB_ATOM_NODE* pin : pins)
        pin->set_io_standard(choose_io_standard(pin));
    // The negative pad of a differential pin follows the positive one, unless it has a standard of its own.
    for (CDB_ATOM_NODE* pin : pins) {
        const CDB_ATOM_NODE* positive = pnr_is_negative_pad(pin) ? CUT_ATOM_IO::get_complement_pad(pin) : nullptr;
        if (positive && !HDB_OPTION::get_option(pin->get_instance_name(), ACF_IO_STANDARD))
            pin->set_io_standard(positive->get_io_standard());
    }
    return ffit_apply_io_options(*env().get_atom_netlist(), *env().get_device()->get_dev_device()->get_pad_info(),
                                 post_errors);
}

// The marks must say what the router will do: the clock-region checker and the reports go by them.
void mark_global_signals()
{
    for (const CDB_ATOM_NODE* atom : env().get_atom_netlist()->nodes()) {
        for (CDB_ATOM_ITERM* input : atom->iterms()) {
            if (pnr_is_global(input) != input->is_global())
                input->set_global(input->is_global() ? CDB_GLOBAL_TYPE_NONE : CDB_GLOBAL_TYPE_GLOBAL_CLOCK);
        }
    }
}

bool prepare_periphery()
{
    const bool are_valid = apply_io_assignments(true);
    mark_global_signals();
    return FFIT_IO_RULES(env()).post_errors() && are_valid;
}

bool place_pins()
{
    if (!FITAPI(&env()).place_periphery())
        return false;
    FFIT_IO_RULES(env()).set_bank_voltages();
    return true;
}

bool share_region(const std::vector<const CDB_ATOM_NODE*>& atoms, FMAIN_CONSTRAINT_SOURCE source)
{
    FITCC_DESIGN& design = *env().get_design();
    std::vector<int> ids;
    for (const CDB_ATOM_NODE* atom : atoms)
        ids.push_back(atom->get_id());
    return !design.must_i_call_set_atoms_to_common_tlr_id(ids, source) ||
           design.set_atoms_to_common_tlr_id(ids, source, nullptr);
}

bool keep_rigid_groups_in_one_region()
{
    bool agreed = true;
    const std::shared_ptr<const PNR_CARRY_CHAINS> chains = pnr_find_carry_chains(*env().get_atom_netlist());
    for (const std::vector<const CDB_ATOM_NODE*>& chain : *chains)
        agreed &= share_region(chain, CONSTRAINT_SOURCE_CARRY_CHAIN);
    for (const CDB_ATOM_NODE* atom : env().get_atom_netlist()->nodes())
        if (const CDB_ATOM_NODE* multiplier = atom->is_mac_out() ? atom->get_source_node(DB_DATA_A) : nullptr)
            agreed &= share_region({multiplier, atom}, CONSTRAINT_SOURCE_DSP_BLOCK_SLICE);
    return agreed;
}

// A compile that compared its pre-fit netlist with the previous one left its own pair for the next compile, which
// reads it under the names of the previous compile together with this fit.
void keep_fit_for_next_comparison()
{
    const CMP_FACADE* facade = env().get_cmp();
    const std::string& base_name = facade->get_output_base_name();
    if (!FIO_FILE_SYSTEM::exists(gen_generate_pdb_filename(base_name, "tprefit")))
        return;
    for (const auto& [current, previous] : {std::pair{"tprefit", "oprefit"}, std::pair{"tpnames", "opnames"}}) {
        std::error_code failed;
        std::filesystem::rename(gen_generate_pdb_filename(base_name, current),
                                gen_generate_pdb_filename(base_name, previous), failed);
        if (failed)
            DEBUG_PRINTF("cannot keep the pre-fit %s for the next compile: %s", current, failed.message().c_str());
    }
    facade->save_cap_instance(CMP_STAGE_PREVIOUS_FIT);
}

// The router keeps the nets of a reconfigurable region inside the region's own polygon, so that polygon is also the
// area whose routing bits the region's mask holds. A retried fit keeps what it handed over before.
void hand_over_routing_polygons(FITCC_PR_UTILITY& reconfiguration)
{
    const TSU_REGION_MANAGER* regions = TSU_REGION_MANAGER::get_instance(TSU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT(regions);
    for (const auto& [id, region] : regions->get_region_map()) {
        if (!region->get_is_pr_region() || reconfiguration.get_polygon_for_tsu_id(id))
            continue;
        if (const TSU_POLYGON* polygon = region->get_polygon(TSU_POLYGON_REGION))
            reconfiguration.add_polygon_for_tsu_id(*polygon, id);
    }
}

// The atoms that the wire at a boundary of a reconfigurable partition joins: those that it feeds for a wire into the
// partition, the one that feeds it for a wire out of it.
std::vector<const CDB_ATOM_NODE*> joined_atoms(const FITCC_PR_UTILITY& reconfiguration, const CDB_ATOM_NODE& wire)
{
    std::vector<const CDB_ATOM_NODE*> joined;
    if (reconfiguration.is_pr_partition_input_wirelut(&wire)) {
        for (const CDB_ATOM_OTERM* output : wire.oterms())
            for (const CDB_ATOM_ITERM* input : output->fanouts())
                joined.push_back(input->get_my_node());
    } else if (reconfiguration.is_pr_partition_output_wirelut(&wire)) {
        for (const CDB_ATOM_ITERM* input : wire.iterms())
            if (const CDB_ATOM_NODE* source = input->get_source_node())
                joined.push_back(source);
    }
    return joined;
}

// A wire at a boundary of a reconfigurable partition is static logic, yet its net on the partition's side lies
// wholly in the region: it goes into the region of the partition that it joins, so that that routing is the region's.
void place_boundary_wires_in_their_regions(const FITCC_PR_UTILITY& reconfiguration)
{
    FITCC_DESIGN* design = env().get_design();
    for (const CDB_ATOM_NODE* wire : env().get_atom_netlist()->nodes()) {
        if (!wire)
            continue;
        const std::vector<const CDB_ATOM_NODE*> joined = joined_atoms(reconfiguration, *wire);
        const auto fed =
            std::ranges::find_if(joined, [&](const CDB_ATOM_NODE* atom) { return reconfiguration.is_pr_atom(atom); });
        const int region =
            fed != joined.end()
                ? design->get_atom_location_constraint((*fed)->get_id()).get_floating_constraint().get_tessel_id()
                : FMAIN_XACTO_OPEN;
        if (region == FMAIN_XACTO_OPEN)
            continue;
        // A wire's name derives from its port's, that of the signal it carries: where another partition's logic
        // drives that signal, the members of that partition's region name the wire too. The wire is not that
        // partition's, and only the region that it joins holds it.
        const int named_region =
            design->get_atom_location_constraint(wire->get_id()).get_floating_constraint().get_tessel_id();
        if (named_region != FMAIN_XACTO_OPEN && named_region != region)
            design->remove_this_atoms_constraint_in_a_dangerous_manner(wire->get_id());
        const FMAIN_LOCATION_CONSTRAINT membership(FMAIN_FLOATING_CONSTRAINT(region), CONSTRAINT_SOURCE_TESSEL_REGION);
        design->add_atom_location_constraint(wire->get_id(), &membership, CONSTRAINT_SOURCE_TESSEL_REGION);
    }
}

// The assignments of reconfigurable regions are checked, which reports every violation; then each signal that enters
// or leaves a reconfigurable partition passes a boundary atom, and each region hands over the area of its routing.
bool prepare_reconfigurable_regions()
{
    FITCC_PR_UTILITY* reconfiguration = FITCC_PR_UTILITY::get_instance();
    if (!reconfiguration->is_pr_compile())
        return true;
    if (!reconfiguration->check_pr_assignments() ||
        !reconfiguration->insert_pr_boundary_port_atoms(BPM_BOUNDARY_PORT_TYPE_INPUT) ||
        !reconfiguration->insert_pr_boundary_port_atoms(BPM_BOUNDARY_PORT_TYPE_OUTPUT))
        return false;
    place_boundary_wires_in_their_regions(*reconfiguration);
    hand_over_routing_polygons(*reconfiguration);
    return true;
}

} // namespace

bool FFIT_EXPERT::place_periphery()
{
    if (!prepare_periphery() || !place_pins())
        return false;
    for (const CDB_ATOM_NODE* atom : env().get_atom_netlist()->nodes()) {
        if (atom->is_placed()) {
            int x, y, sub_location;
            env().get_device()->get_placed_atom_position(atom->get_id(), &x, &y, &sub_location);
            m_periphery[atom->get_id()] = {x, y, sub_location};
        }
    }
    return true;
}

bool FFIT_EXPERT::fitter_preparation() const
{
    for (const auto& [atom_id, site] : m_periphery) {
        const FMAIN_LOCATION_CONSTRAINT constraint(site, CONSTRAINT_SOURCE_PERIPHERY_PLACER);
        env().get_design()->add_atom_location_constraint(atom_id, &constraint, CONSTRAINT_SOURCE_PERIPHERY_PLACER);
    }
    if (!prepare_periphery())
        return false;
    if (env().get_cmp()->is_periphery_only())
        return place_pins();
    if (!keep_rigid_groups_in_one_region() || !prepare_reconfigurable_regions())
        return false;
    // Secured regions are checked once their members have their constraints, and before anything is placed.
    if (!FITCC_FSDA_UTILITY::get_instance(false)->check_all_assignments(true))
        return false;
    ffit_prepare_memories(*env().get_device()->get_dev_device(), *env().get_atom_netlist());

    env().enable_fitting_retry();
    // The checker serves only the families whose clock regions it knows.
    if (env().get_base_family_code() == DEV_FAMILY_DASKIN ||
        DEV_FAMILY_MANAGER().test_trait_of(env().get_internal_family_code(),
                                           DEV_FAMILY_TRAIT_HAS_CLOCK_REGION_CHECKER_ENABLED))
        env().alloc_and_load_clock_region_checker();
    // The empty-partition flow decides what to hide once the preserved partitions' routing and the timing netlist
    // exist, which the first attempt would make only after it hides: both are made here.
    if (FITCC_INCREMENTAL_UTILITY* incremental = env().get_netlist_reuse_utility();
        incremental && incremental->is_empty_flow_enabled()) {
        if (!incremental->create_postfit_rcf())
            return false;
        env().get_tdc_utility_or_create_if_necessary();
    }
    FITCC_PLACEMENT_DIRECTOR::create_director(&env());
    const FITCC_CLOCK_REGION_CHECKER* checker = env().get_clock_region_checker();
    return !checker || checker->are_all_regions_within_capacity(true);
}

// A refusal posts no error, because a full fit may still find other places for the pins.
bool FFIT_EXPERT::io_smart_recompile() const
{
    if (!apply_io_assignments(false))
        return false;
    const FFIT_IO_RULES rules(env());
    if (!rules.hold_with_every_pin_placed())
        return false;
    rules.set_bank_voltages();
    return true;
}

void FFIT_EXPERT::fitter_post_operations() const
{
    FFIT_IO_RULES(env()).set_bank_voltages();
    FITCC_FSDA_UTILITY::get_instance(false)->create_security_report();
    // The design is routed: the region masks can be attributed, before the fitter commits them.
    FITCC_PR_UTILITY* reconfiguration = FITCC_PR_UTILITY::get_instance();
    reconfiguration->attribute_pr_bits();
    reconfiguration->set_hslp_region_ids();
    FITCC_ASD_UTILITY::get_instance(false)->create_asd_bitmasks();
    keep_fit_for_next_comparison();
}

void FFIT_EXPERT::fitter_post_check() const
{
    INTERNAL_ASSERT_TEXT(FFIT_IO_RULES(env()).hold_with_every_pin_placed(), "The placement breaks an I/O rule");
}

void FFIT_EXPERT::report_io_rules() const
{
    FFIT_IO_RULES(env()).write_log();
}

void FFIT_EXPERT::fitter_post_cleanup() const
{
    FITCC_PLACEMENT_DIRECTOR::destroy_director();
    env().free_clock_region_checker();
}
