/*
 * Keeps the single live periphery environment and carries data between the atom netlist and the
 * cells of the design. refresh_fpp_design() makes the cells, the load functions give them
 * constraints and previous locations, and annotate_fpp_placement_to_netlist() turns the locations
 * found into locks on atoms. Modules of the family take part through run_step(), in the order in
 * which they were added. Much of this reaches the netlist and its constraints through
 * PFLOW_ENV::get(), so that environment must be live and have its callbacks set first.
 */
#include "platform/periphery/pcc_env.h"

#include "platform/base/developer_file.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/base/message.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/periphery/fpp_placer.h"

#include <algorithm>

namespace {

std::unique_ptr<PCC_ENV> s_env;

// Ties the buffers and registers of each pin to its pad, and forgets a placement that failed.
class IO_BLOCK_MODULE : public PCC_MODULE {
public:
    bool run_step(PCC_STEP step, PCC_ENV& env) override
    {
        // The design is used unchecked here because PCC_ENV::run_step() asserts that there is one.
        if (step == PCC_STEP_PREPARE)
            return fpp_group_cells_by_pad(*env.get_fpp_design());
        if (step == PCC_STEP_CLEAN_UP)
            env.get_fpp_design()->clear_placement();
        // Steps that need nothing must report success, since a false would keep the later modules
        // from running.
        return true;
    }
};

void write_cells(const std::string& file_name)
{
    PCC_ENV* env = PCC_ENV::get();
    std::string text;
    // Without an environment or a design the text stays empty, and is still handed to the writer.
    if (env && env->get_fpp_design())
        for (const FPP_CELL& cell : env->get_fpp_design()->cells())
            text += fmt::format("{}\t{}\n", cell.name,
                                cell.location ? env->get_fpp_device()->get_name(*cell.location) : "unplaced");
    gen_write_developer_file(file_name, text);
}

} // namespace

PCC_ENV::PCC_ENV()
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    // The device stays empty when there is none or its die data is missing, so get_fpp_device()
    // may be null even after create() has succeeded.
    if (device && device->get_die_info() && device->get_die_info()->get_ddkn_die_info())
        m_device.emplace(device);
}

PCC_ENV* PCC_ENV::create()
{
    INTERNAL_ASSERT(!s_env && PFLOW_ENV::get());
    // The constructor is private, so std::make_unique could not call it.
    s_env.reset(new PCC_ENV);
    return s_env.get();
}

PCC_ENV* PCC_ENV::get()
{
    return s_env.get();
}

void PCC_ENV::destroy()
{
    s_env.reset();
}

bool PCC_ENV::refresh_fpp_design()
{
    const CDB_ATOM_NETLIST* netlist = PFLOW_ENV::get()->get_atom_netlist();
    // The old design goes before a new one is made, which happens only when none is left. A design
    // that is still current is therefore kept, placement included.
    if (m_design_is_stale || !netlist)
        release_fpp_design();
    if (netlist && !m_design)
        m_design = std::make_unique<FPP_DESIGN>(*netlist);
    // Cleared without a netlist too: the design is gone by then, so the next call with a netlist
    // makes one anyway.
    m_design_is_stale = false;
    return netlist != nullptr;
}

void PCC_ENV::release_fpp_design()
{
    // Closed while the design still exists, so that the first checkpoint does not outlive it.
    FPP_MEMENTO_MANAGER::get_instance().close_checkpoint(FPP_MEMENTO_MANAGER::FIRST_CHECKPOINT);
    m_design.reset();
}

void PCC_ENV::update()
{
    if (m_design)
        PCC::load_cell_constraints_from_netlist(m_design.get(), PFLOW_ENV::get());
}

bool PCC_ENV::run_step(PCC_STEP step)
{
    INTERNAL_ASSERT(m_design);
    // With no modules, as for a family without the pre-fitter trait, each step succeeds.
    return std::ranges::all_of(m_modules, [&](const auto& module) { return module->run_step(step, *this); });
}

void PCC_ENV::finish()
{
    // The environment itself stays live until destroy(), and its mode and duplication flag keep
    // their values.
    m_modules.clear();
    release_fpp_design();
}

bool PCC::cleanup_tessel_membership_for_periphery_atoms(bool* changed)
{
    PFLOW_LOCATION_CONSTRAINTS* constraints = PFLOW_ENV::get()->get_location_constraints();
    // `changed` is left untouched here and is only ever set to true below, so the caller has to
    // initialise it.
    if (!constraints->tessel_regions_exist())
        return true;
    for (const FPP_CELL& cell : PCC_ENV::get()->get_fpp_design()->cells()) {
        if (!constraints->is_in_tessel_region(cell.atom) || constraints->is_in_absolutely_locked_region(cell.atom))
            continue;
        // The text is fetched before the removal, while the atom still has a region to describe.
        const std::string region = constraints->get_tessel_location_text(cell.atom);
        // Cells handled before this one stay removed, and `*changed` already tells of them when
        // false is returned.
        if (!constraints->remove_from_tessel_region(cell.atom))
            return false;
        msg_post_warning(fmt::format("Node \"{}\" was removed from {}: a periphery node can only be in a locked region",
                                     cell.name, region));
        *changed = true;
    }
    return true;
}

void PCC::load_cell_constraints_from_netlist(FPP_DESIGN* design, const PFLOW_ENV* flow_env)
{
    for (FPP_CELL& cell : design->cells())
        flow_env->get_location_constraints()->get_region_constraint(cell, &cell.constraint);
}

bool PCC::load_cell_constraints_from_previous_compile(FPP_DESIGN* design)
{
    const PFLOW_LOCATION_CONSTRAINTS* constraints = PFLOW_ENV::get()->get_location_constraints();
    // The cells are not touched on this path and keep whatever previous location they had.
    if (!constraints->has_previous_placement())
        return false;
    bool found_any = false;
    for (FPP_CELL& cell : design->cells()) {
        cell.previous_location = constraints->get_previous_location(cell);
        // The loop doesn't stop at the first hit, because each cell has to get its own location,
        // or null.
        found_any |= cell.previous_location != nullptr;
    }
    return found_any;
}

void PCC::annotate_fpp_placement_to_netlist(const PFLOW_ENV* flow_env, const FPP_DESIGN* design, bool also_unplaced)
{
    if (!design)
        return;
    for (const FPP_CELL& cell : design->cells()) {
        if (cell.location)
            flow_env->get_location_constraints()->try_to_lock(cell.atom, {cell.location});
        else if (also_unplaced && cell.constraint.bboxes.size() == 1)
            flow_env->get_location_constraints()->try_to_lock(cell.atom, cell.constraint);
    }
}

void PCC::dump_atom_netlist(const char* switch_name, const std::string& file_name, unsigned index)
{
    if (cfg_is_on(switch_name))
        write_cells(fmt::format("{}.{}", file_name, index));
}

void PCC::dump_atm_netlist(const char* switch_name, const std::string& file_name, unsigned index)
{
    // The environment and its netlist utilities are needed only when the switch is on.
    if (cfg_is_on(switch_name))
        PFLOW_ENV::get()->get_netlist_utils()->dump_atom_netlist(fmt::format("{}.{}", file_name, index));
}

void PCC::dump_fpp_netlists(const std::string& tag)
{
    if (cfg_is_on("fpp_dump_netlists"))
        write_cells(fmt::format("fpp_{}.echo", tag));
}

void PFAM::create_modules(DEV_FAMILY_ENUM family)
{
    // Each call adds another module, so a second call for the same environment would make the
    // module run twice in each step.
    if (DEV_FAMILY_MANAGER().test_trait_of(family, DEV_FAMILY_TRAIT_HAS_PRE_FITTER_FPP_SUPPORT))
        PCC_ENV::get()->add_module(std::make_unique<IO_BLOCK_MODULE>());
}
