// Whether the Tcl-driven flow serves a family.

#include "comp/fit2/fit2_commands.h"
#include "comp/fit2/fit2_env.h"
#include "comp/fit2/fit2_msgs.h"
#include "platform/base/ini_settings.h"
#include "platform/device/dev_family_manager.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dstr_text.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_cmp_entry.h"
#include "platform/project/pjc_project.h"

#include <optional>

namespace {

// The base family of the active revision's compile, in memory or on disk; nothing when it has none. A revision holds
// no compile action point of its own that could be initialised again: the compile in memory is the fitter netlist's,
// and any other is read from the databases of the revision's last fit or synthesis.
std::optional<DEV_FAMILY_ENUM> find_compiled_family()
{
    if (const CDB_CHIP_DB_ENTRY* chip_entry = fit2_env_get_chip_entry())
        return chip_entry->get_base_family_enum();
    const std::shared_ptr<PJC_PROJECT> project = PJC_PROJECT::get_current_project();
    if (!project || !project->get_active_revision())
        return std::nullopt;

    const std::string& revision = project->get_active_revision()->get_name();
    CMP_FACADE reader(project->get_name(), revision);
    for (CMP_STAGE_ENUM stage : {CMP_STAGE_FITTED, CMP_STAGE_SYNTHESIZED})
        if (const CDB_CHIP_DB_ENTRY* chip_entry =
                CDB_CMP_ENTRY::get_chip_entry(reader.load_cap_instance(revision, stage)))
            return chip_entry->get_base_family_enum();
    return std::nullopt;
}

DEV_FAMILY_ENUM find_family(const KTCL_ARGS& args)
{
    const DEV_PART_ENUM part = dstr_get_dev_part_enum_by_string(args.get_one_arg_option(FIT2_ARG_PART));
    if (const DEV_FAMILY_ENUM family = DEV_PART_MANAGER().get_family_of(part); family && part != DEV_PART_GENERIC)
        return family;

    const bool prefers_compile = args.is_option_specified_by_user(FIT2_ARG_READ_SETTINGS_FILES) &&
                                 !fit2_is_off(args, FIT2_ARG_READ_SETTINGS_FILES);
    if (const std::optional<DEV_FAMILY_ENUM> family = prefers_compile ? find_compiled_family() : std::nullopt) {
        if (*family != DEV_FAMILY_INVALID)
            fit2_debug_print("Using chip_entry base family of %s", dstr_get_debug_string(*family).c_str());
        return *family;
    }
    const DEV_FAMILY_ENUM family = dstr_get_dev_family_enum_by_string(args.get_one_arg_option(FIT2_ARG_FAMILY));
    if (family != DEV_FAMILY_INVALID)
        fit2_debug_print("Using TCL parameter family of %s", dstr_get_debug_string(family).c_str());
    return family;
}

} // namespace

bool fit2_supports_tcl_fitter_flow(const KTCL_ARGS& args)
{
    const DEV_FAMILY_ENUM family = find_family(args);
    if (family == DEV_FAMILY_INVALID) {
        fit2_debug_print("Cannnot determine TCL fitter support as family is invalid");
        return false;
    }
    const DEV_FAMILY_MANAGER families;
    if (families.test_trait_of(family, DEV_FAMILY_TRAIT_HAS_TCL_FITTER))
        return cfg_is_on("zfit2_enable_tcl_fitter_flow", true);
    return families.test_trait_of(family, DEV_FAMILY_TRAIT_HAS_OPTIONAL_TCL_FITTER) &&
           cfg_is_on("zfit2_force_tcl_fitter_flow");
}
