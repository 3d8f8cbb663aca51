/*
 * Prepares the databases of a fitted project for the debug flows. asmdbg_init_debug_env sets the
 * project, calls post_check_arguments, creates the facade and then calls initialize_databases,
 * which needs that facade. From there control runs through opening the fit, reading the settings
 * file if asked, checking the part against the family, and setting the assignments. The steps
 * share the facade and its current action point, so the later ones rely on what the earlier ones
 * stored there. A false answer ends the chain, while broken preconditions raise internal errors.
 */
#include "comp/asmdbg/asmdbg.h"
#include "platform/base/internal_error.h"
#include "platform/base/profiler.h"
#include "platform/base/text.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dstr_text.h"
#include "platform/facade/cmp_stage_database.h"
#include "platform/frame/zcu_reports.h"
#include "platform/frame/zcu_utilities.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/netlist/cga_interface.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_name_mgr.h"
#include "platform/project/hdb_option.h"
#include "platform/project/hdb_section.h"

#include <iostream>

namespace {

// The family value that a chip entry has before a fit has set one.
constexpr DEV_FAMILY_ENUM k_unset_family = DEV_FAMILY_GENERIC;
// Parts with this trait cannot be compiled for.
constexpr DEV_PART_TRAIT_ENUM k_unusable_part_trait = DEV_PART_TRAIT_NOT_USABLE;

// The step that internal-error reports and the memory record name.
constexpr const char* k_substate = "ASMDBG_EXE";

// Zero and the generic family both count as unset, so a chip entry holding either is treated as
// one that no fit has filled.
bool is_set(DEV_FAMILY_ENUM family)
{
    return family != 0 && family != k_unset_family;
}

} // namespace

ZASMDBG_FRAMEWORK::ZASMDBG_FRAMEWORK() : ZCU_FRAMEWORK(FSTR_EXE_ASSEMBLER) {}

ZASMDBG_FRAMEWORK::~ZASMDBG_FRAMEWORK() = default;

ZASMDBG_FRAMEWORK& ZASMDBG_FRAMEWORK::instance()
{
    static ZASMDBG_FRAMEWORK frame;
    return frame;
}

bool ZASMDBG_FRAMEWORK::post_check_arguments()
{
    // A missing project name is accepted in Tcl mode only, and then the focus entity is not
    // checked either.
    if (get_project().empty()) {
        INTERNAL_ASSERT_TEXT(is_tcl_mode(), "PROJECT_NAME_REQUIRED");
        return true;
    }
    INTERNAL_ASSERT_TEXT(!zcu_get_design_name(get_project()).empty(), "INVALID_PROJECT_NAME");
    if (!get_cap().empty())
        INTERNAL_ASSERT_TEXT(!zcu_get_design_name(get_cap()).empty(), "INVALID_FOCUS_ENTITY_NAME");
    return true;
}

bool ZASMDBG_FRAMEWORK::open_fitted_databases()
{
    CMP_FACADE* facade = get_facade();
    INTERNAL_ASSERT_TEXT(facade != nullptr, "facade != NULL");
    if (!facade->open_databases())
        return false;
    HDB_CMP_ACTION_PT_INSTANCE* cap = facade->load_cap_instance(facade->get_output_base_name());
    INTERNAL_ASSERT_TEXT(cap != nullptr, "ZSYN_NOT_RUN\n");
    // An initialized name manager is kept as it is; check_name_manager below also initializes it
    // again when it has no action point.
    if (!HDB_NAME_MGR::is_initialized())
        HDB_NAME_MGR::init(cap);
    facade->set_cap_instance(cap);
    const CDB_CHIP_DB_ENTRY* chip = facade->get_chip_entry();
    // A fit leaves both families and a part in the chip entry, so a gap in any of them is reported
    // as a step that was not run.
    INTERNAL_ASSERT_TEXT(chip != nullptr && is_set(chip->get_base_family_enum()) &&
                             is_set(chip->get_user_family_enum()) && chip->get_part_enum() != DEV_PART_INVALID,
                         "ZSYN_NOT_RUN\n");
    // A synthesis copied over the fit passes for one, and the flows would dump a design that was never placed. That
    // is damage to the user's project, not a call out of order, so it is the user's error naming the file.
    if (const std::string no_fit = cmp_no_fit_error(*cap, facade->get_revision_name()); !no_fit.empty()) {
        msg_post_error(no_fit);
        return false;
    }
    cga_init_for(chip->get_user_family_enum());
    zcu_process_ini_vars(cap);
    check_name_manager(cap);
    return true;
}

void ZASMDBG_FRAMEWORK::check_name_manager(HDB_CMP_ACTION_PT_INSTANCE* cap) const
{
    if (!HDB_NAME_MGR::is_initialized() || HDB_NAME_MGR::get_cap_inst() == nullptr)
        HDB_NAME_MGR::init(cap);
    INTERNAL_ASSERT_TEXT(get_facade()->get_chip_entry() != nullptr, "chip_entry != 0");
}

bool ZASMDBG_FRAMEWORK::initialize_databases()
{
    if (!open_fitted_databases())
        return false;
    CMP_FACADE* facade = get_facade();
    const CDB_CHIP_DB_ENTRY& chip = *facade->get_chip_entry();
    // Taken before the settings file is read, whereas the family passed to check_part_and_family
    // is read from the chip afterwards.
    const std::string device_name = chip.get_device_name();
    if (!zcu_check_family_support(dstr_get_user_string(chip.get_user_family_enum())))
        return false;
    if (is_read_zsf() && !read_settings_file())
        return false;
    if (!check_part_and_family(chip.get_user_family_enum(), device_name))
        return false;
    zcu_require_ddb(facade);
    zcu_prep_report_folder(*this, false);
    return set_assignments();
}

bool ZASMDBG_FRAMEWORK::read_settings_file() const
{
    CMP_FACADE* facade = get_facade();
    if (!zcu_read_acf_assignment(facade, true))
        return false;
    HDB_CMP_ACTION_PT_INSTANCE* cap = facade->get_cap_instance();
    const HDB_STRING_OPTION* family_opt = HDB_STRING_OPTION::get_string_option(cap, ACF_FAMILY);
    INTERNAL_ASSERT_TEXT(family_opt != nullptr, "family_opt != 0");
    if (!zcu_check_family_support(family_opt->get_value()))
        return false;
    // Both steps already ran when the databases were opened; they run again on the facade's action
    // point now that the settings have been read.
    check_name_manager(cap);
    zcu_process_ini_vars(cap);
    return true;
}

// Compares two sources of the part, the chip entry's device name and the device assigned to the
// chip, then stores the agreed family in the facade and the chip entry. Mismatches raise internal
// errors, so the function has no path that returns false.
bool ZASMDBG_FRAMEWORK::check_part_and_family(DEV_FAMILY_ENUM family, const std::string& device_name)
{
    CDB_CHIP_DB_ENTRY* chip = get_facade()->get_chip_entry();
    INTERNAL_ASSERT_TEXT(chip != nullptr, "chip_entry != NULL");
    const DEV_PART_MANAGER parts;
    const std::string assigned = chip->get_chip() != nullptr ? chip->get_chip()->get_device()->get_name() : "";
    DEV_FAMILY_ENUM assigned_family = chip->get_user_family_enum();
    const bool device_is_part = parts.exists_part_enum_by_string(device_name);
    const bool assigned_is_part = parts.exists_part_enum_by_string(assigned);
    // A known part decides the family itself; the argument counts only when device_name is not a
    // part.
    if (device_is_part)
        family = parts.get_family_of(parts.get_part_enum_by_string(device_name));
    if (assigned_is_part) {
        const DEV_PART_ENUM part = parts.get_part_enum_by_string(assigned);
        assigned_family = parts.get_family_of(part);
        INTERNAL_ASSERT_TEXT(parts.device_is_installed(parts.get_device_of(part), part) &&
                                 !parts.test_part_trait_of(part, k_unusable_part_trait),
                             "PART_NOT_VALID\n");
    } else {
        // An assigned device that is not a known part passes only as "auto", in upper or lower
        // case. assigned_family then stays the chip's user family.
        INTERNAL_ASSERT_TEXT(gen_tolower(assigned) == "auto", "PART_NOT_VALID\n");
    }
    // Compared as part numbers and not as text, so two spellings that the part manager resolves to
    // one part agree.
    if (device_is_part && assigned_is_part)
        INTERNAL_ASSERT_TEXT(parts.get_part_enum_by_string(device_name) == parts.get_part_enum_by_string(assigned),
                             "RUN_WITH_PART\n");
    // Still needed with an "auto" device: if device_name is a part of another family than the
    // chip's user family, the check above is skipped and this one catches it.
    INTERNAL_ASSERT_TEXT(family == assigned_family, "RUN_WITH_FAMILY\n");
    get_facade()->set_family(assigned_family);
    // The base family is derived from the user family, so the two are set together to stay
    // consistent.
    chip->set_base_family_enum(DEV_FAMILY_MANAGER().get_base_family_enum(assigned_family));
    chip->set_user_family_enum(assigned_family);
    return true;
}

// Runs no flow itself, as those go through asmdbg_run_debug_flow; it prints one line between two
// memory records and succeeds unless errors were found.
bool ZASMDBG_FRAMEWORK::execute()
{
    zcu_trigger_substate_ie(k_substate);
    gen_meminfo_report_dll_usage(k_substate, "start");
    std::cout << " _____DBG_____ running asmDBG \n";
    gen_meminfo_report_dll_usage(k_substate, "end");
    return !zexe_found_errors();
}
