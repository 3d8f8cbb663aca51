// The questions that the fitter and the reports ask of rapid recompile without running it.
#include "db/ztk/rapid_recompile/ztk_rr_utility.h"

#include "db/ztk/ztk_debug.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/frame/zcu_framework.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/acf_catalog.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_option.h"
#include "platform/project/idu_partition.h"

namespace {

// Shared by the code that sets the switch and the code that prints it, so the value written and
// the value reported belong to the same setting.
constexpr const char* k_prevent_inverter_removal = "llis_prevent_mls_sweep_inverter_removal";

// Incremental synthesis must be asked for in the compile's default logic options and allowed by the developer switch,
// and the project must have partition settings to reuse.
void check_llis_preconditions()
{
    const CMP_FACADE* facade = ZCU_FRAMEWORK::get_zcu_instance()->get_facade();
    INTERNAL_ASSERT_TEXT(facade != nullptr, "facade");
    const HDB_CMP_ACTION_PT_INSTANCE* cap_inst = facade->get_cap_instance();
    INTERNAL_ASSERT_TEXT(cap_inst != nullptr, "cap_inst");
    const HDB_SECTION* default_logic_options = cap_inst->find_section(ACF_SECTION_DEFAULT_LOGIC_OPTIONS);
    INTERNAL_ASSERT_TEXT(default_logic_options != nullptr, "default_logic_options");
    const HDB_BOOL_OPTION* enable_llis = HDB_BOOL_OPTION::get_bool_option(default_logic_options, ACF_ENABLE_LLIS);
    INTERNAL_ASSERT_TEXT(enable_llis != nullptr, "enable_llis");
    INTERNAL_ASSERT(enable_llis->get_value() == true);
    INTERNAL_ASSERT_TEXT(cfg_is_on("llis_is_on", true), "cfg_is_on(\"llis_is_on\",true)");
}

// Reads the compiled storage. Both pointers are asserted on the way, so callers get a reference
// and need no null test.
const IDU_PROJECT_INFO& get_project_info()
{
    const IDU_PARTITION_MANAGER* partition_manager = IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED);
    INTERNAL_ASSERT_TEXT(partition_manager != nullptr, "partition_manager");
    const IDU_PROJECT_INFO* project_info = partition_manager->get_project_info();
    INTERNAL_ASSERT_TEXT(project_info != nullptr, "project_info");
    return *project_info;
}

void print_inverter_removal_switch()
{
    ztk_debug_print("%s=%s", k_prevent_inverter_removal, cfg_is_on(k_prevent_inverter_removal) ? "on" : "off");
}

// Incremental synthesis keeps the inverters that the sweep would remove, so that names stay comparable.
void keep_inverters_for_the_rest_of_the_run()
{
    cfg_set_value(k_prevent_inverter_removal, "on");
}

// Does more than answer: when reuse is on, it also changes the inverter setting. The first
// question about incremental synthesis can therefore affect code that runs later.
bool compute_llis_enabled()
{
    check_llis_preconditions();
    const bool is_enabled = get_project_info().get_effective_incremental_reuse_mode() != IDU_REUSE_MODE_OFF;
    ztk_debug_print("sutil_llis_enabled(): %s", is_enabled ? "true" : "false");
    if (is_enabled)
        keep_inverters_for_the_rest_of_the_run();
    // Printed after the setting may have been written, so the log shows the value left in force by
    // the decision above.
    print_inverter_removal_switch();
    return is_enabled;
}

bool compute_llis_compatibility_required()
{
    // is_llis_enabled() stands first, so its preconditions are asserted even when
    // llis_always_write_db is on. With reuse off and that switch on, the result is true although
    // is_llis_enabled() is false, and only this function turns the inverter setting on.
    const bool is_required = ZTK_RR_UTILITY::is_llis_enabled() || cfg_is_on("llis_always_write_db", false);
    if (is_required)
        keep_inverters_for_the_rest_of_the_run();
    print_inverter_removal_switch();
    return is_required;
}

} // namespace

bool ZTK_RR_UTILITY::is_fitter_rapid_recompile_enabled()
{
    return IDU_PROJECT_INFO::is_fitter_rapid_recompile_enabled();
}

bool ZTK_RR_UTILITY::is_fitter_rapid_recompile_fsyn_flow_enabled()
{
    static const CFG_READ_ONCE<bool> s_is_on("rr_fsyn_flow", false);
    return s_is_on;
}

bool ZTK_RR_UTILITY::is_fitter_rapid_recompile_hold_fixup_flow_enabled()
{
    static const CFG_READ_ONCE<bool> s_is_on("rr_hold_fixup_flow", false);
    return s_is_on;
}

bool ZTK_RR_UTILITY::is_post_fit_atom(const CDB_ATOM_NODE* atom)
{
    INTERNAL_ASSERT_TEXT(atom != nullptr, "atom");
    // Legality is tested first because the bit need not apply to each atom. An atom for which it
    // is not legal gives false and test_bit() is not reached.
    return atom->bit_is_legal(CDB_ATOM_BITS_POST_FIT) && atom->test_bit(CDB_ATOM_BITS_POST_FIT);
}

bool ZTK_RR_UTILITY::is_llis_enabled()
{
    // A function-local static is initialized once, even with several threads, so the assertions,
    // the setting and the debug lines happen a single time. The answer then stands until the
    // process ends, whatever happens to the reuse mode.
    static const bool s_is_enabled = compute_llis_enabled();
    return s_is_enabled;
}

bool ZTK_RR_UTILITY::is_llis_compatibility_required()
{
    // The initializer calls is_llis_enabled(), which fills a different static. That function must
    // not come to depend on this one, since re-entering the initialization of a static is
    // undefined behaviour.
    static const bool s_is_required = compute_llis_compatibility_required();
    return s_is_required;
}
