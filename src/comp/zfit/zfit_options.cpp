/*
 * Turns the options of a command into state for the run, driven by one table that gives for each
 * option the values it takes, the flags it raises and the function that handles its value.
 * zfit_apply_option checks a value, raises the flags and then calls that function, so a value that
 * fails the check changes nothing. The functions write either to the one ZFIT_FRAMEWORK of the
 * process or, by way of zfit_process_acf_option, to the assignments of the ZCU framework. The same
 * table answers lookups by name and is handed out for others to walk.
 */
#include "comp/zfit/zfit_options.h"

#include "comp/zfit/zfit_framework.h"
#include "platform/base/debug_print.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/frame/zcu_framework.h"
#include "platform/tcl/ktcl_names.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

using enum ZFIT_VALUE_KIND;
using STATE = ZFIT_FRAMEWORK;

// The handler name for entries that use zfit_process_acf_option directly. That function prints it
// itself, also when another handler calls it.
constexpr const char* k_acf_handler = "zfit_process_acf_option";

// Stores the value as an assignment, exactly as it is given, and always succeeds. The variable is
// looked up by the option's name, so the option has to be in k_options; any other name ends in the
// internal error of zfit_options_get_acf_variable.
bool zfit_process_acf_option(const ZFIT_OPTION& option, const std::string& value)
{
    DEBUG_PRINTF("%s", k_acf_handler);
    const ACF_VARIABLE_TYPE_ENUM variable = zfit_options_get_acf_variable(option.name);
    DEBUG_PRINTF("Processing ACF Option %s = %s", acf_get_variable_user_name(variable), value.c_str());
    ZCU_FRAMEWORK::get_zcu_instance()->add_assignment(variable, value);
    return true;
}

// Translates the short words, in any letter case, into the settings' own wording: "Fast" is stored
// as "FAST FIT". Any other text is passed on unchanged and is not rejected here, so the full
// wording works as well.
bool assign_effort(const ZFIT_OPTION& option, const std::string& value)
{
    constexpr std::pair<const char*, const char*> efforts[] = {
        {"standard", "STANDARD FIT"}, {"fast", "FAST FIT"}, {"auto", "AUTO FIT"}};
    for (const auto& [word, setting] : efforts)
        if (gen_stricmp(value, word) == 0)
            return zfit_process_acf_option(option, setting);
    return zfit_process_acf_option(option, value);
}

// Only "on" needs translating. The table marks this option ON_OFF, so the one other word that
// zfit_apply_option lets through is "off", which is stored as typed.
bool assign_tdc(const ZFIT_OPTION& option, const std::string& value)
{
    return zfit_process_acf_option(option, gen_stricmp(value, "on") == 0 ? "NORMAL_COMPILATION" : value);
}

// Adds only a trace line; m_check_ios has already been raised from the table's flags by the time
// this runs.
bool announce_check_ios(const ZFIT_OPTION&, const std::string&)
{
    DEBUG_PRINTF("Set check ios option");
    return true;
}

// The value is optional. Without one no assignment is made and an earlier assignment stands, while
// the flags from the table are raised either way.
bool assign_early_timing_estimate(const ZFIT_OPTION& option, const std::string& value)
{
    if (!value.empty())
        zfit_process_acf_option(option, value);
    DEBUG_PRINTF("Set early timing estimate option");
    return true;
}

// The member to write is a template argument, so each instance is a plain function with the
// signature that the table's apply field takes. A repeated option replaces the earlier text.
template <std::string STATE::*TEXT>
bool store(const ZFIT_OPTION&, const std::string& value)
{
    STATE::instance()->*TEXT = value;
    return true;
}

// Can only lower a flag: "on" leaves it as it stands. It suits the two settings-file flags, which
// start out true.
template <bool STATE::*FLAG>
bool clear_when_off(const ZFIT_OPTION&, const std::string& value)
{
    if (gen_stricmp(value, "off") == 0)
        STATE::instance()->*FLAG = false;
    return true;
}

// Either side may be empty, but not both: "=" names no partition and no level.
bool record_partition_level(const ZFIT_OPTION&, const std::string& value)
{
    const std::size_t equals = value.find('=');
    // Exactly one equals sign is required. "a=b=c" is refused because the first sign is at 1 and
    // the last at 3; an empty value has none and is refused too. The size test catches the lone
    // "=", while "a=" and "=b" pass.
    if (equals == std::string::npos || equals != value.rfind('=') || value.size() == 1) {
        DEBUG_PRINTF(equals == std::string::npos ? "Bad argument A: %s" : "Bad argument B: %s", value.c_str());
        return false;
    }
    auto& levels = STATE::instance()->m_partition_preserves;
    // Made by the first level given. process_partitions resets it after use, so the next option
    // starts an empty map.
    if (!levels)
        levels.emplace();
    // For "core=low" the sign is at 4, which gives the partition "core" and the level "low".
    const std::string partition = value.substr(0, equals);
    const std::string level = value.substr(equals + 1);
    DEBUG_PRINTF("Using one-time partition back annotation: %s = %s", partition.c_str(), level.c_str());
    // Does not overwrite: after "core=low" and then "core=high" the level stays "low".
    levels->emplace(partition, level);
    return true;
}

// A number written out in full; the placer uses no more effort than k_most_inner_num.
bool is_effort_factor(const std::string& value)
{
    constexpr double k_most_inner_num = 100;
    double factor = 0;
    // The conversion ignores the locale and takes no leading blank or plus sign. It stops at the
    // first character that does not fit, so "2.5x" converts to 2.5 and is refused only because the
    // end was not reached. An empty value gives an error.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), factor);
    // The finite test is needed because the conversion also accepts "inf" and "nan". Of the plain
    // numbers, 0 and 100.5 fail and 100 passes.
    return error == std::errc() && end == value.data() + value.size() && std::isfinite(factor) && factor > 0 &&
           factor <= k_most_inner_num;
}

// Letter case does not matter, but other spellings such as "1", "true" or an empty value are
// refused.
bool is_on_or_off(const std::string& value)
{
    return gen_stricmp(value, "on") == 0 || gen_stricmp(value, "off") == 0;
}

// clang-format off
const ZFIT_OPTION k_options[] = {
    {.name = "part", .command = "fit_process_device_option", .handler = "zfit_process_device_option",
     .help = "Fit into this part, or into the smallest that will do (AUTO)",
     .kind = REQUIRED, .argument = ZFIT_ARG_DEVICE, .value_text = "device part",
     .flags = {&STATE::m_options_given}, .apply = store<&STATE::m_part>},
    {.name = "seed", .command = "fit_process_seed_option", .handler = k_acf_handler,
     .help = "Start the placer from this seed",
     .kind = REQUIRED, .argument = ZFIT_ARG_SEED, .value_text = "value", .variable = ACF_SEED,
     .apply = zfit_process_acf_option},
    {.name = "effort", .command = "fit_process_effort_option", .handler = "zfit_process_effort_option",
     .help = "Trade the quality of the fit against its time",
     .kind = REQUIRED, .argument = ZFIT_ARG_EFFORT, .value_text = "standard|fast|auto", .variable = ACF_FITTER_EFFORT,
     .apply = assign_effort},
    {.name = "one_fit_attempt", .command = "fit_process_one_fit_option", .handler = k_acf_handler,
     .help = "Give up after the first attempt to fit",
     .kind = ON_OFF, .argument = ZFIT_ARG_ONE_FIT_ATTEMPT, .variable = ACF_ONE_FIT_ATTEMPT,
     .apply = zfit_process_acf_option},
    {.name = "pack_register", .command = "fit_process_packed_register_option",
     .handler = "zfit_process_packed_register_option", .help = "How eagerly registers share a cell with logic",
     .kind = REQUIRED, .argument = ZFIT_ARG_PACK_REGISTER,
     .value_text = "off|normal|minimize_area|minimize_area_with_chains|auto", .variable = ACF_REGISTER_PACKING,
     .flags = {&STATE::m_options_given}, .apply = store<&STATE::m_pack_register>},
    {.name = "tdc", .command = "fit_process_tdc_option", .handler = "zfit_process_tdc_option",
     .help = "Timing-driven compilation",
     .kind = ON_OFF, .argument = ZFIT_ARG_TDC, .variable = ACF_TIMING_DRIVEN_COMPILATION, .apply = assign_tdc},
    {.name = "optimize_io_register_for_timing", .command = "fit_process_opt_io_register_for_timing_option",
     .handler = k_acf_handler, .help = "Move registers into I/O cells where that helps the timing",
     .kind = ON_OFF, .argument = ZFIT_ARG_OPTIMIZE_IO_REGISTER_FOR_TIMING,
     .variable = ACF_OPTIMIZE_IO_REGISTER_FOR_TIMING, .apply = zfit_process_acf_option},
    {.name = "auto", .command = "fit_process_auto_option", .handler = "zfit_process_auto_option",
     .help = "Stop after the part is selected",
     .flags = {&STATE::m_auto, &STATE::m_options_given}},
    {.name = "pre_placement", .command = "fit_process_pre_placement_option",
     .handler = "zfit_process_pre_placement_option", .help = "Ask the placer to stop after packing",
     .flags = {&STATE::m_pre_placement, &STATE::m_options_given}},
    {.name = "check_ios", .command = "fit_process_check_ios_option", .handler = "zfit_process_check_ios_option",
     .help = "Only check the I/O assignments; needs no synthesis",
     .flags = {&STATE::m_check_ios, &STATE::m_options_given}, .apply = announce_check_ios},
    {.name = "early_timing_estimate", .command = "fit_process_early_timing_estimate_option",
     .handler = "zfit_process_early_timing_estimate_option", .help = "Fit only as far as a timing estimate needs",
     .kind = OPTIONAL, .argument = ZFIT_ARG_EARLY_TIMING_ESTIMATE, .value_text = "realistic|optimistic|pessimistic",
     .variable = ACF_EARLY_TIMING_ESTIMATE,
     .flags = {&STATE::m_early_timing_estimate, &STATE::m_options_given}, .apply = assign_early_timing_estimate},
    {.name = "resource_allocation", .command = "fit_process_resource_allocation_option",
     .handler = "zfit_process_resource_allocation_option", .help = "Ask the placer to stop after allocating resources",
     .flags = {&STATE::m_resource_allocation, &STATE::m_options_given}},
    {.name = "brackwen", .command = "fit_process_brackwen_option", .handler = "zfit_process_brackwen_option",
     .help = "Route internal signals of the last fit to spare pins",
     .flags = {&STATE::m_brackwen}},
    {.name = "eco", .command = "fit_process_eco_option", .handler = "zfit_process_eco_option",
     .help = "Fit the engineering changes made to the last fit",
     .flags = {&STATE::m_eco}},
    {.name = "incremental_tapwell", .command = "fit_process_incremental_tapwell_option",
     .handler = "zfit_process_incremental_tapwell_option", .help = "Add the embedded logic analyser to the last fit",
     .flags = {&STATE::m_incremental_tapwell}},
    {.name = "check_netlist", .command = "fit_process_check_netlist", .handler = "zfit_process_check_netlist",
     .help = "As --eco, but also when nothing was changed",
     .flags = {&STATE::m_eco, &STATE::m_eco_without_changes}},
    {.name = "inner_num", .command = "fit_process_inner_num_option", .handler = k_acf_handler,
     .help = "Scale the placer's effort by this factor",
     .kind = REQUIRED, .argument = ZFIT_ARG_INNER_NUM, .value_text = "factor in (0, 100]", .variable = ACF_INNER_NUM,
     .accepts = is_effort_factor, .apply = zfit_process_acf_option},
    {.name = "io_smart_recompile", .command = "fit_process_io_smart_recompile",
     .handler = "zfit_process_io_smart_recompile", .help = "Apply changed I/O assignments to the last fit",
     .flags = {&STATE::m_io_smart_recompile}},
    {.name = "compute_slack", .command = "fit_process_compute_slack", .handler = "zfit_process_compute_slack",
     .help = "Compute the slacks that the fitter would start from, in place of a fit",
     .flags = {&STATE::m_compute_slack}},
    {.name = "override_back_annotation_level", .command = "fit_process_partition_preserve",
     .handler = "zfit_process_partition_preserve", .help = "Give a partition another back-annotation level, once",
     .kind = REQUIRED, .argument = ZFIT_ARG_OVERRIDE_BACK_ANNOTATION_LEVEL, .value_text = "name=level",
     .apply = record_partition_level},
    {.name = "write_fitter_post_operations_database",
     .command = "fit_process_write_fitter_post_operations_database_option",
     .handler = "zfit_process_write_fitter_post_operations_database_option",
     .help = "Stop before the post-fit operations and store the fit so far",
     .flags = {&STATE::m_write_post_operations_database}},
    {.name = "fitter_post_operations_only", .command = "fit_process_fitter_post_operations_only_option",
     .handler = "zfit_process_fitter_post_operations_only_option", .help = "Finish a fit that was stored in that way",
     .flags = {&STATE::m_post_operations_only, &STATE::m_options_given}},
    {.name = "read_settings_files", .command = "fit_process_read_assignment_option",
     .handler = "zfit_process_read_assignment_option", .help = "Off: keep the settings that synthesis was run with",
     .kind = ON_OFF, .argument = ZFIT_ARG_READ_OPTION, .aliases = {"import_settings_files", "read_assignment"},
     .apply = clear_when_off<&STATE::m_read_settings_files>},
    {.name = "write_settings_files", .command = "fit_process_write_assignment_option",
     .handler = "zfit_process_write_assignment_option", .help = "Off: keep these options out of the settings file",
     .kind = ON_OFF, .argument = ZFIT_ARG_WRITE_OPTION, .aliases = {"export_settings_files", "write_assignment"},
     .apply = clear_when_off<&STATE::m_write_settings_files>},
};
// clang-format on

} // namespace

ZFIT_FRAMEWORK* ZFIT_FRAMEWORK::instance()
{
    // Built on the first call, so callers that run during static initialization also find it
    // ready. The pointer stays valid, and callers must not delete it.
    static ZFIT_FRAMEWORK s_instance;
    return &s_instance;
}

// These are the names of the arguments, not of the options, and the two can differ: the option
// "part" takes the argument "device", and "read_settings_files" takes "read_option".
const char* zfit_legacy_flow_auto_argument_enum_to_name(int argument)
{
    // The names have to stay in the order of the argument ids. A new one goes where its id puts
    // it, not simply at the end.
    constexpr const char* names[] = {"h",
                                     "help",
                                     "long_help",
                                     "device",
                                     "early_timing_estimate",
                                     "effort",
                                     "inner_num",
                                     "one_fit_attempt",
                                     "optimize_io_register_for_timing",
                                     "override_back_annotation_level",
                                     "pack_register",
                                     "read_option",
                                     "seed",
                                     "tdc",
                                     "write_option"};
    return ktcl_name_of_id(names, argument, "ZFIT_LEGACY_FLOW_AUTO_ARGUMENT_ENUM");
}

// Accepts an option's own name or one of its aliases, with letter case significant:
// "read_assignment" finds the entry of "read_settings_files". The first match in table order wins,
// so a name or alias must not appear twice. Entries that set no variable return the field's
// default.
ACF_VARIABLE_TYPE_ENUM zfit_options_get_acf_variable(std::string_view name)
{
    for (const ZFIT_OPTION& option : k_options)
        if (name == option.name || std::ranges::find(option.aliases, name) != option.aliases.end())
            return option.variable;
    // An unknown name is treated as a mistake in the program, not in the user's input, so callers
    // must pass a name that comes from the table.
    INTERNAL_ERROR_FMT("Cannot find option for {}", name);
}

// The span refers to the constant table itself, so it stays valid for the whole process and its
// entries may be kept by reference.
std::span<const ZFIT_OPTION> zfit_options()
{
    return k_options;
}

// The ON_OFF entries leave value_text unset because their words are supplied here. The others
// return their own text, for example "value" for the seed.
const char* zfit_option_values(const ZFIT_OPTION& option)
{
    return option.kind == ON_OFF ? "on|off" : option.value_text;
}

// False means that the value was refused, either by the checks here or by the option's own
// function.
bool zfit_apply_option(const ZFIT_OPTION& option, const std::string& value)
{
    // Tested before anything is written: "0" for inner_num returns here with no assignment made.
    // Only ON_OFF options and those with an accepts function are checked at this point; the rest
    // rely on their apply function.
    if ((option.kind == ON_OFF && !is_on_or_off(value)) || (option.accepts && !option.accepts(value)))
        return false;
    // zfit_process_acf_option traces its own call, so this avoids a second line for it. Functions
    // that wrap it, such as assign_effort, are traced here under their own handler name and then
    // again inside it.
    if (option.apply != zfit_process_acf_option)
        DEBUG_PRINTF("%s => %s", option.handler, value.c_str());
    // Raised before the value is applied and never lowered here, so giving an option twice does no
    // more than giving it once. "check_netlist", for example, raises both m_eco and
    // m_eco_without_changes.
    for (bool ZFIT_FRAMEWORK::*flag : option.flags)
        ZFIT_FRAMEWORK::instance()->*flag = true;
    // An option without a function, such as "eco", consists of its flags alone and is done at this
    // point.
    return !option.apply || option.apply(option, value);
}
