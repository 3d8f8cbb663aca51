// Building and ending the environment, and what it knows of the run.
#include "fitter/fitcc/env/fitcc_env.h"

#include "fitter/fitcc/checkpoint/fitcc_save_restore.h"
#include "fitter/fitcc/clock_regions/fitcc_clock_region_checker.h"
#include "fitter/fitcc/design/fitcc_design.h"
#include "fitter/fitcc/env/fitcc_fmain_interface.h"
#include "fitter/fitcc/env/fitcc_netlist_utils.h"
#include "fitter/fitcc/incremental/fitcc_brackwen.h"
#include "fitter/fitcc/incremental/fitcc_cl_utility.h"
#include "fitter/fitcc/incremental/fitcc_constraint_reuse_manager.h"
#include "fitter/fitcc/incremental/fitcc_eco.h"
#include "fitter/fitcc/incremental/fitcc_incremental_utility.h"
#include "fitter/fitcc/legality/fitcc_atom_mod_drc.h"
#include "fitter/fitcc/messages/fitcc_msgs.h"
#include "fitter/fitcc/netlist_edits/fitcc_post_fit_directives.h"
#include "fitter/fitcc/regions/fitcc_fsda_utility.h"
#include "fitter/fitcc/reports/fitcc_kpt_utility.h"
#include "fitter/fitcc/timing/fitcc_tdc_utility.h"
#include "platform/base/debug_print.h"
#include "platform/base/dyn_loader.h"
#include "platform/base/ini_settings.h"
#include "platform/device/dev_family_manager.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/periphery/pcc_env.h"
#include "platform/placement/csyn_expert_interface.h"
#include "platform/placement/fmain_env.h"
#include "platform/placement/fmain_xacto_region_list.h"
#include "platform/project/idb_database.h"
#include "platform/toolbox/cut_atom_io.h"
#include "platform/toolbox/miu_keypoint_names.h"

#include <algorithm>

// The environment registers itself here in its constructor. Its destructor sets this pointer and
// the five registrations below back to null, so a host that runs several fits must register its
// helpers again before each one.
FITCC_ENV* FITCC_ENV::s_env = nullptr;
FITCC_FAMILY_EXPERT* FITCC_ENV::s_family_expert = nullptr;
FITCC_ATOM_DUP_UTILITY* FITCC_ENV::s_atom_dup_util = nullptr;
FITCC_FSYN_UTILITY* FITCC_ENV::s_fsyn_util = nullptr;
FITCC_ENV::DEVICE_FACTORY_FN FITCC_ENV::s_fitcc_device_factory_fn = nullptr;
FITCC_LUT_RAM_CONVERSION_UTIL* FITCC_ENV::s_lut_ram_conversion_util = nullptr;

namespace {

// Written early in the constructor, right after the netlist is looked up, so the dump shows the
// netlist before the device and design models are built.
constexpr FITCC_DUMP k_fit_entry_dump{"fitcc_dump_fit_entry_netlist", FITCC_DUMP_FORMAT::NETLIST, ".fit_entry",
                                      "Dump the netlist to .fit_entry"};

// Gives the phrase that goes into the early timing estimate message, article included. An unset
// option counts as realistic, and any value other than these three is an internal error.
const char* describe_early_timing_estimate(const HDB_CMP_ACTION_PT_INSTANCE* cap)
{
    switch (HDB_ENUM_OPTION::get_value_or(cap, ACF_EARLY_TIMING_ESTIMATE, ACF_VALUE_REALISTIC)) {
    case ACF_VALUE_REALISTIC: return "a realistic";
    case ACF_VALUE_OPTIMISTIC: return "an optimistic";
    case ACF_VALUE_PESSIMISTIC: return "a pessimistic";
    default: INTERNAL_ERROR("Invalid Early Timing Estimate settings");
    }
}

// True only when the option is set and has exactly this value. An absent option gives false
// whatever value is asked for, so callers must not expect a default: with no fitter effort set,
// neither the fast nor the auto test holds and the run is announced as a standard fit.
bool option_is(const HDB_CMP_ACTION_PT_INSTANCE* cap, ACF_VARIABLE_TYPE_ENUM variable, ACF_ENUM_VALUE_ENUM value)
{
    const HDB_ENUM_OPTION* option = HDB_ENUM_OPTION::get_enum_option(cap, variable);
    return option && option->get_value() == value;
}

// Looks at the global setting first, then at the single assignments, because the optimization can
// be off globally and still be on for one part of the design. One generated option that parses as
// on is enough.
bool clock_skew_is_used_anywhere(const HDB_CMP_ACTION_PT_INSTANCE* cap)
{
    return HDB_BOOL_OPTION::is_on(cap, ACF_ENABLE_CLOCK_SKEW_OPTIMIZATION) ||
           std::ranges::any_of(cap->get_all_assignments(), [](const HDB_ASSIGNMENT* assignment) {
               return assignment->get_acf_type() == ACF_ENABLE_CLOCK_SKEW_OPTIMIZATION &&
                      std::ranges::any_of(assignment->get_generated_options(), &HDB_OPTION::parse_on_off_value);
           });
}

} // namespace

// Unlike the three utility setters below, this one and the device factory setter accept a second
// call, and the last value given wins.
void FITCC_ENV::set_family_expert(FITCC_FAMILY_EXPERT* expert)
{
    s_family_expert = expert;
}

void FITCC_ENV::set_fitcc_device_factory_fn(DEVICE_FACTORY_FN factory)
{
    s_fitcc_device_factory_fn = factory;
}

void FITCC_ENV::set_atom_dup_util(FITCC_ATOM_DUP_UTILITY* utility)
{
    // Registering twice without a run ending in between is an internal error. The destructor
    // clears the pointer and so permits the next registration.
    INTERNAL_ASSERT(s_atom_dup_util == NULL);
    s_atom_dup_util = utility;
}

void FITCC_ENV::set_lut_ram_conversion_util(FITCC_LUT_RAM_CONVERSION_UTIL* utility)
{
    INTERNAL_ASSERT(s_lut_ram_conversion_util == NULL);
    s_lut_ram_conversion_util = utility;
}

void FITCC_ENV::set_fsyn_util(FITCC_FSYN_UTILITY* utility)
{
    INTERNAL_ASSERT(s_fsyn_util == NULL);
    s_fsyn_util = utility;
}

// The order matters throughout: the chip entry and netlist come first, then the provisional timing
// mode, the device, the design, and the utilities that take this environment. Each constructor
// called with `this` sees only the members set before it.
FITCC_ENV::FITCC_ENV(CMP_FACADE* cmp, int chip_index, DEVICE_FACTORY_FN factory) : m_cmp(cmp), m_chip_index(chip_index)
{
    // Set before anything else so that code reached from the constructors below can already find
    // this environment through get_env().
    s_env = this;
    DEBUG_PRINTF("Setting up FITCC_ENV...");
    INTERNAL_ASSERT(m_cmp != 0);
    if (factory)
        s_fitcc_device_factory_fn = factory;
    // The base family picks the atom I/O helper, while the internal family answers the trait
    // questions. The latter must be set before the first has_trait() call, which comes in
    // choose_tdc_mode().
    m_base_family_code = m_cmp->get_base_family();
    m_internal_family_code = m_cmp->get_internal_family();
    if (CUT_ATOM_IO::is_available(m_base_family_code)) {
        m_cut_atom_io = CUT_ATOM_IO::create_util(m_base_family_code);
        INTERNAL_ASSERT(m_cut_atom_io != 0);
    }

    look_up_chip_entry();
    fitcc_dump_if_requested(this, k_fit_entry_dump);
    fetch_boundary_port_manager();
    IDB_DATABASE::set_default(IDB_DATABASE::create_new_db());

    // Needed before the device and design are built, so that they can ask tdc_is_on(). The answer
    // is provisional until settle_tdc_mode() has run.
    choose_tdc_mode();
    announce_fit_mode();
    warn_of_hold_timing_risk();

    // Without a factory, given here or registered earlier, the plain FITCC_DEVICE is used. The
    // environment owns the result in either case.
    m_device.reset(s_fitcc_device_factory_fn ? s_fitcc_device_factory_fn(this) : new FITCC_DEVICE(this));
    INTERNAL_ASSERT(m_device != 0);
    m_design = std::make_unique<FITCC_DESIGN>(this);
    // Families without this trait leave m_pcc_env null, which also tells the destructor that there
    // is nothing to destroy.
    if (DEV_FAMILY_MANAGER().test_trait_of(m_internal_family_code, DEV_FAMILY_TRAIT_HAS_PRE_FITTER_FPP_SUPPORT)) {
        PFLOW_ENV::create(m_cmp);
        m_pcc_env = PCC_ENV::create();
    }
    // Must exist before create_region_list(), which hands its raw pointer to the region list. The
    // design above is built while there is no region list yet, so asking for the list from its
    // constructor would trip the assertion in get_xacto_region_list().
    m_fitcc_fmain_interface = std::make_unique<FITCC_FMAIN_INTERFACE>(this);
    create_region_list();
    create_flow_utilities();
    if (records_keypoints())
        FITCC_KPT_UTILITY::initialize_kpt_database(m_cmp->get_output_base_name());

    // Has to wait until create_flow_utilities() has made m_fitcc_eco, which it consults. It can
    // only turn timing-driven compilation off, never on.
    settle_tdc_mode();
    m_fitcc_atom_mod_drc = std::make_unique<FITCC_ATOM_MOD_DRC>(this);
    DEBUG_PRINTF("Finished setting up FITCC_ENV.");
}

// The parts go in an order of their own, because each may still use those that follow it.
FITCC_ENV::~FITCC_ENV()
{
    // Asks for the utility itself instead of repeating the test in records_keypoints(), so a
    // database is saved and freed only if one exists. This needs m_cmp for the output name.
    if (FITCC_KPT_UTILITY::get_kpt_utility()) {
        FITCC_KPT_UTILITY::save_kpt_database(m_cmp->get_output_base_name());
        FITCC_KPT_UTILITY::free_kpt_database();
    }
    FITCC_FSDA_UTILITY::destroy();
    m_tdc_utility.reset();
    free_clock_region_checker();
    // The member is cleared before the environments are destroyed, so get_fpp_env() already
    // returns null during their teardown. They go in the reverse of the order in which they were
    // created.
    if (std::exchange(m_pcc_env, nullptr)) {
        PCC_ENV::destroy();
        PFLOW_ENV::destroy();
    }
    m_design.reset();
    m_device.reset();
    // The placement layer holds a raw pointer to the region list, so it is withdrawn before the
    // list is freed. The list in turn holds the interface's pointer and therefore goes before the
    // interface.
    FMAIN_LOCATION_CONSTRAINT::set_fitter_environment(nullptr);
    m_xacto_region_list.reset();
    m_fitcc_fmain_interface.reset();
    m_fitcc_cl_utility.reset();
    m_fitcc_eco.reset();
    m_fitcc_brackwen.reset();
    m_netlist_reuse_utility.reset();
    m_constraint_reuse_manager.reset();
    m_fitcc_post_fit_directives_cache.reset();
    m_fitcc_atom_mod_drc.reset();
    clear_early_fsyn_netlist();
    free_fsyn_expert();

    // Cleared last, so that the destructors and cleanup calls above can still reach the
    // environment and the registered helpers.
    s_env = nullptr;
    s_family_expert = nullptr;
    s_atom_dup_util = nullptr;
    s_fsyn_util = nullptr;
    s_fitcc_device_factory_fn = nullptr;
    s_lut_ram_conversion_util = nullptr;
}

// The device, the flow utilities and the timing mode are kept. Pointers to the old design, region
// list or modification check are invalid after this call and must be fetched again.
void FITCC_ENV::recreate_design()
{
    FITCC_FSDA_UTILITY::destroy();
    INTERNAL_ASSERT(m_design != 0);
    m_design.reset();
    // Must come before the new design is built, since the chip entry and atom netlist pointers are
    // refreshed here and the design would otherwise see the replaced netlist.
    look_up_chip_entry();
    m_design = std::make_unique<FITCC_DESIGN>(this);
    create_region_list();
    m_fitcc_atom_mod_drc.reset();
    fetch_boundary_port_manager();
    m_fitcc_atom_mod_drc = std::make_unique<FITCC_ATOM_MOD_DRC>(this);
    // Atom ids mean other atoms now, so the timing netlist must not be mended in place.
    indicate_that_atom_netlist_is_modified();
}

HDB_CMP_ACTION_PT_INSTANCE* FITCC_ENV::get_cap() const
{
    HDB_CMP_ACTION_PT_INSTANCE* cmp_action_point_instance = m_cmp->get_cap_instance();
    INTERNAL_ASSERT(cmp_action_point_instance != 0);
    return cmp_action_point_instance;
}

// Both pointers are borrowed from the compiler database. They go stale when the netlist is
// replaced, which is why recreate_design() calls this again.
void FITCC_ENV::look_up_chip_entry()
{
    const CDB_DB_ENTRIES* db_entries = CDB_CMP_ENTRY::get_db_entries(get_cap());
    INTERNAL_ASSERT(db_entries != 0);
    m_chip_db_entry = db_entries->get_chip_db_entry(m_chip_index);
    INTERNAL_ASSERT_TEXT(m_chip_db_entry, "chip_db_entry != 0");
    m_atom_netlist = m_chip_db_entry->get_atom_netlist();
    INTERNAL_ASSERT(m_atom_netlist != 0);
}

void FITCC_ENV::fetch_boundary_port_manager()
{
    m_boundary_port_manager = DRL_BIND("partition_ports", bpm_drl_get_active_boundary_port_manager)();
}

// Every new list must also be registered with the placement layer, which keeps only a raw pointer.
// Replacing the member alone would leave that layer with a freed list.
void FITCC_ENV::create_region_list()
{
    m_xacto_region_list = std::make_unique<FMAIN_XACTO_REGION_LIST>(m_fitcc_fmain_interface.get());
    FMAIN_LOCATION_CONSTRAINT::set_fitter_environment(m_xacto_region_list.get());
}

// Each may use those before it.
void FITCC_ENV::create_flow_utilities()
{
    m_netlist_reuse_utility = std::make_unique<FITCC_INCREMENTAL_UTILITY>(this);
    m_fitcc_brackwen = std::make_unique<FITCC_BRACKWEN>(this);
    m_fitcc_eco = std::make_unique<FITCC_ECO>(this);
    m_constraint_reuse_manager = std::make_unique<FITCC_CONSTRAINT_REUSE_MANAGER>(this);
    m_fitcc_cl_utility = std::make_unique<FITCC_CL_UTILITY>(this);
    m_fitcc_post_fit_directives_cache = std::make_unique<FITCC_POST_FIT_DIRECTIVES_CACHE>(this);
}

bool FITCC_ENV::records_keypoints() const
{
    return miu_is_kpt_database_enabled(get_cap()) && !cfg_is_on("fitcc_disable_kpt");
}

bool FITCC_ENV::has_trait(DEV_FAMILY_TRAIT_ENUM trait) const
{
    return DEV_FAMILY_MANAGER().test_trait_of(m_internal_family_code, trait);
}

// Reads the project setting, with an unset option counting as normal, and then lets the
// configuration, the family and the kind of run turn it off.
void FITCC_ENV::choose_tdc_mode()
{
    switch (HDB_ENUM_OPTION::get_value_or(get_cap(), ACF_TIMING_DRIVEN_COMPILATION, ACF_VALUE_NORMAL_COMPILATION)) {
    case ACF_VALUE_OFF: m_tdc_mode = TDC_MODE::OFF; break;
    case ACF_VALUE_NORMAL_COMPILATION: m_tdc_mode = TDC_MODE::NORMAL; break;
    case ACF_VALUE_EXTRA_EFFORT: m_tdc_mode = TDC_MODE::EXTRA_EFFORT; break;
    default: INTERNAL_ERROR("FITCC_ENV::FITCC_ENV: Unrecognized TDC mode.");
    }
    // Overrides whatever the project asked for and posts its own warning. The mode is then off in
    // settle_tdc_mode() too, so a run that is not periphery-only also gets the general warning
    // there.
    if (cfg_is_on("fitcc_disallow_tdc") || !has_trait(DEV_FAMILY_TRAIT_HAS_TIMING_DRIVEN_COMPILATION)) {
        m_tdc_mode = TDC_MODE::OFF;
        WFITCC_FITCC_MISSING_TIMING_INFO.post();
    }

    // The placement layer learns what project and family allow, whatever this kind of run makes of it.
    FMAIN_ENV::set_tdc_is_on(tdc_is_on());
    // Comes after the placement layer was told, so the two can differ: in a periphery-only run
    // with the normal setting, FMAIN_ENV hears that timing is on while tdc_is_on() returns false
    // from here on.
    if (m_cmp->is_periphery_only() || (cfg_is_on("brackwen_tdc_off") && is_brackwen_run()))
        m_tdc_mode = TDC_MODE::OFF;
}

void FITCC_ENV::settle_tdc_mode()
{
    const HDB_SECTION* default_section = get_cap()->find_section(ACF_SECTION_DEFAULT_LOGIC_OPTIONS);
    INTERNAL_ASSERT(default_section != NULL);
    const bool is_off_for_eco = option_is(get_cap(), ACF_ECO_TIMING_DRIVEN, ACF_VALUE_OFF);
    // An ECO compile loses timing only if its option is explicitly off; an unset option leaves the
    // mode as it was. When the ECO utility says that VPR is skipped, the option does not matter.
    if (m_fitcc_eco->eco_skip_vpr() || (m_fitcc_eco->is_eco_compile() && is_off_for_eco)) {
        m_tdc_mode = TDC_MODE::OFF;
        DEBUG_PRINTF("Setting TDC = OFF for ECO compile");
    }
    // Posted here and not in choose_tdc_mode(), because only now is the mode final. Periphery-only
    // runs always have it off, so they are not warned.
    if (!tdc_is_on() && !m_cmp->is_periphery_only())
        WFITCC_FITCC_TIMING_DRIVEN_COMPILE_OFF.post();
}

void FITCC_ENV::announce_fit_mode()
{
    // Returns before m_fast_fit is set, so an early timing estimate leaves it false even if the
    // project asks for a fast fit.
    if (m_cmp->is_early_timing_estimate()) {
        IFITCC_FITCC_INFO_EARLY_TIMING_ESTIMATE_COMPILATION.post(describe_early_timing_estimate(get_cap()));
        return;
    }
    // Recorded before the periphery-only return below, so such a run posts no message but still
    // answers fast_fit_compilation_was_requested() correctly. A fast fit asked of a family without
    // the trait is announced as a standard fit.
    m_fast_fit =
        option_is(get_cap(), ACF_FITTER_EFFORT, ACF_VALUE_FAST_FIT) && has_trait(DEV_FAMILY_TRAIT_HAS_FAST_FIT);
    if (m_cmp->is_periphery_only())
        return;
    if (m_fast_fit)
        IFITCC_FITCC_INFO_FAST_FIT_COMPILATION_ON.post();
    else if (option_is(get_cap(), ACF_FITTER_EFFORT, ACF_VALUE_AUTO_FIT) && has_trait(DEV_FAMILY_TRAIT_HAS_AUTO_FIT))
        IFITCC_FITCC_INFO_AUTO_FIT_COMPILATION_ON.post();
    else
        IFITCC_FITCC_INFO_STANDARD_FIT_COMPILATION_ON.post();
}

// Warns only if all three hold: the family has delayed clocks, clock skew optimization is on
// somewhere, and hold optimization is not set to all paths. An unset hold option counts as not set
// to all paths.
void FITCC_ENV::warn_of_hold_timing_risk() const
{
    if (has_trait(DEV_FAMILY_TRAIT_HAS_DELAYED_CLOCKS) && clock_skew_is_used_anywhere(get_cap()) &&
        !option_is(get_cap(), ACF_OPTIMIZE_HOLD_TIMING, ACF_VALUE_ALL_PATHS))
        WFITCC_FITCC_WARNING_DANGEROUS_HOLD_TIMING_SCENARIO.post();
}

FMAIN_XACTO_REGION_LIST* FITCC_ENV::get_xacto_region_list() const
{
    INTERNAL_ASSERT(m_xacto_region_list);
    return m_xacto_region_list.get();
}

FITCC_ATOM_MOD_DRC* FITCC_ENV::get_atom_mod_drc() const
{
    INTERNAL_ASSERT(m_fitcc_atom_mod_drc);
    return m_fitcc_atom_mod_drc.get();
}

bool FITCC_ENV::is_brackwen_run() const
{
    return m_cmp->is_brackwen() || m_cmp->is_incremental_tapwell();
}

bool FITCC_ENV::is_io_smart_recompile() const
{
    return m_cmp->is_io_smart_recompile();
}

bool FITCC_ENV::is_castline_compile_using_post_fit_netlist() const
{
    return m_cmp->is_castline_atm();
}

// Also true for a brackwen or incremental tapwell run, whatever the fitter effort setting says, so
// it does not always match the mode that was announced.
bool FITCC_ENV::fast_fit_compilation_was_requested() const
{
    return m_fast_fit || is_brackwen_run();
}

std::string FITCC_ENV::get_project_name() const
{
    return m_cmp->get_project_name();
}

std::string FITCC_ENV::get_dir_name() const
{
    return m_cmp->get_project_directory().fullpath();
}
