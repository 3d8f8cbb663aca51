/*
 * Builds the Tcl commands of two packages from one table, fit2_command_definitions. Registration
 * turns the rows into callbacks to run_command(), which takes its row as client data, reads the
 * arguments against the row's command object and then calls the row's work or query function.
 * Option words are read by a resolver instantiated for the row, whose table of shortened names is
 * built at the first word. What one command leaves for the next is kept in FIT2_STATE_ENV, which
 * most queries read directly. The Init functions register their own package and offer the other
 * one.
 */
#include "comp/fit2/fit2_tcl.h"

#include "comp/fit2/fit2_commands.h"
#include "comp/fit2/fit2_msgs.h"
#include "comp/fit2_rpt/fit2_report_manager.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/base/ztl_hash.h"
#include "platform/fit_state/fit2_state_env.h"
#include "platform/frame/tool_names.h"
#include "platform/tcl/ktcl_names.h"
#include "platform/tcl/ktcl_package.h"
#include "platform/tcl/tcl_glue.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace {

// A command either does something, which may fail, or answers a question with 1 or 0.
struct COMMAND {
    const char* name;
    std::vector<KTCL_OPTION_ENTRY> options = {};
    // A function that returns false turns the call into TCL_ERROR with the interpreter's result as
    // it left it, so it should have put its message there, for instance through fit2_refuse().
    bool (*work)(Tcl_Interp*, const KTCL_ARGS&) = nullptr;
    // It is given no interpreter, so it has no way to report an error; its answer becomes 1 or 0.
    bool (*query)(const KTCL_ARGS&) = nullptr;
    // The name is logged once the arguments have been read, even if they were refused.
    bool is_logged = false;
    // The result is 0 even after a refused call or a help request.
    bool always_answers = false;
    const char* category = "fitter";
};

KTCL_OPTION_ENTRY flag(FIT2_AUTO_ARGUMENT_ENUM id)
{
    return {id, KTCL_FLAG, KTCL_OPTIONAL};
}

// An empty list sets no fixed values, as for FIT2_ARG_PART, whose text is free.
KTCL_OPTION_ENTRY value(FIT2_AUTO_ARGUMENT_ENUM id, std::vector<int> allowed = {})
{
    return {id, KTCL_TEXT, KTCL_OPTIONAL, std::move(allowed)};
}

// Makes a plain function for a flag of the state, which is what COMMAND::query can hold. The state
// is created if no command has done so yet, so the question can be asked first.
template <bool FIT2_STATE_ENV::*FLAG>
bool read_state(const KTCL_ARGS&)
{
    return FIT2_STATE_ENV::get_or_create()->*FLAG;
}

// The commands of ::palvor::fitter, then the one of ::palvor::fitter_internal.
// clang-format off
const COMMAND fit2_command_definitions[] = {
    {.name = "create_fitter_netlist", .options = {value(FIT2_ARG_PART), value(FIT2_ARG_READ_SETTINGS_FILES)},
     .work = fit2_cmd_create_fitter_netlist, .is_logged = true},
    {.name = "commit_fitter_netlist", .options = {value(FIT2_ARG_WRITE_SETTINGS_FILES)},
     .work = fit2_cmd_commit_fitter_netlist, .is_logged = true},
    {.name = "delete_fitter_netlist", .work = fit2_cmd_delete_fitter_netlist, .is_logged = true},
    {.name = "fit_place_periphery",
     .options = {value(FIT2_ARG_MODE, {FIT2_VALUE_INTERACTIVE, FIT2_VALUE_COMMIT_PLACEMENT})},
     .work = fit2_cmd_fit_place_periphery},
    {.name = "fit_core_place_and_route", .work = fit2_cmd_fit_core_place_and_route},
    {.name = "fit_delete_timing_netlist", .work = fit2_cmd_fit_delete_timing_netlist},
    {.name = "fit_create_timing_netlist",
     .options = {flag(FIT2_ARG_FORCE_POST_MAP_ROUTING),
                 flag(FIT2_ARG_FORCE_TDB_NETLIST_BUILDS_FROM_SCRATCH),
                 flag(FIT2_ARG_FORCE_TIMING_NETLIST_CREATION),
                 value(FIT2_ARG_INVOKE_MODE, {FIT2_VALUE_AUTO, FIT2_VALUE_POST_SYNTHESIS, FIT2_VALUE_POST_FITTING,
                                              FIT2_VALUE_POST_FITTING_NO_UNLOAD, FIT2_VALUE_SIGNOFF}),
                 value(FIT2_ARG_MODE, {FIT2_VALUE_SLOW, FIT2_VALUE_FAST, FIT2_VALUE_DEFAULT, FIT2_VALUE_CURRENT,
                                       FIT2_VALUE_ALL}),
                 value(FIT2_ARG_REQUEST_TYPE, {FIT2_VALUE_MUST_REFLECT_CHANGES, FIT2_VALUE_CAN_IGNORE_CHANGES}),
                 flag(FIT2_ARG_SKIP_DELAY_ANNOTATION)},
     .work = fit2_cmd_fit_create_timing_netlist},
    {.name = "fit_process_regtest_mode", .work = fit2_cmd_fit_process_regtest_mode},
    {.name = "fitter_netlist_exists",
     .query = read_state<&FIT2_STATE_ENV::fitter_netlist_created_successfully>, .always_answers = true},
    {.name = "fit_place_periphery_in_interactive_mode",
     .query = read_state<&FIT2_STATE_ENV::fit_place_periphery_in_interactive_mode>},
    {.name = "fit_place_periphery_completed_successfully",
     .query = read_state<&FIT2_STATE_ENV::fit_place_periphery_completed_successfully>},
    {.name = "fit_core_place_and_route_completed_successfully",
     .query = read_state<&FIT2_STATE_ENV::fit_core_place_and_route_completed_successfully>},
    {.name = "fit_supports_tcl_fitter_flow",
     .options = {value(FIT2_ARG_FAMILY), value(FIT2_ARG_PART), value(FIT2_ARG_READ_SETTINGS_FILES)},
     .query = fit2_supports_tcl_fitter_flow, .always_answers = true, .category = "fitter_internal"},
};
// clang-format on
constexpr std::size_t k_commands = std::size(fit2_command_definitions);
// The rows before this index belong to ::palvor::fitter and the rest to ::palvor::fitter_internal.
// A new public command therefore goes before fit_supports_tcl_fitter_flow, and this number goes up
// by one.
constexpr std::size_t k_fitter_commands = 12;

using NAME_TABLE = ZTL_HASH<std::string, int>;

// Every name of a table of names, by the number that the table gives it.
NAME_TABLE make_name_table(const char* (*enum_to_name)(int), int last)
{
    NAME_TABLE names;
    // Numbering starts at 1 and includes the last number, so callers pass the one before their
    // EMPTY enumerator.
    for (int number = 1; number <= last; ++number)
        names.insert(enum_to_name(number), number);
    return names;
}

const NAME_TABLE& fit2_auto_argument_names()
{
    // Built at the first call and shared by the resolvers of all commands and by
    // fit2_auto_argument_name_to_enum().
    static const NAME_TABLE s_names = make_name_table(fit2_auto_argument_enum_to_name, FIT2_ARG_EMPTY - 1);
    return s_names;
}

const NAME_TABLE& fit2_auto_value_names()
{
    static const NAME_TABLE s_names = make_name_table(fit2_auto_value_enum_to_name, FIT2_VALUE_EMPTY - 1);
    return s_names;
}

// These are added to the options of each command, so they also compete for shortened names.
constexpr int k_help_options[] = {KTCL_OPTION_H, KTCL_OPTION_HELP, KTCL_OPTION_LONG_HELP};

// The options that a command takes by name: the help options and its own.
std::vector<int> options_of(const COMMAND& command)
{
    std::vector<int> options(std::begin(k_help_options), std::end(k_help_options));
    for (const KTCL_OPTION_ENTRY& option : command.options)
        options.push_back(option.id);
    return options;
}

bool takes_option(const COMMAND& command, int option)
{
    const std::vector<int> options = options_of(command);
    return std::ranges::find(options, option) != options.end();
}

// Every shortened name that stands for one option of the command alone. A full name is no shortened one, even where
// it begins another option's name ("h" and "help"), and a prefix that two options share stands for neither.
NAME_TABLE make_prefix_table(const COMMAND& command)
{
    // The marker has to differ from the id of any option a command takes, or that option's
    // prefixes would be dropped as shared.
    constexpr int k_shared = KTCL_OPTION_UNKNOWN;
    NAME_TABLE prefixes;
    for (int option : options_of(command)) {
        const std::string name = fit2_auto_argument_enum_to_name(option);
        // Stopping short of the full length leaves full names out. For fit_create_timing_netlist,
        // "force_t" begins two names and ends up shared, while "force_ti" stands for
        // force_timing_netlist_creation and "force_td" for force_tdb_netlist_builds_from_scratch.
        for (size_t length = 1; length < name.size(); ++length) {
            const std::string prefix = name.substr(0, length);
            if (int* found = prefixes.find(prefix))
                *found = k_shared;
            else
                prefixes.insert(prefix, option);
        }
    }
    NAME_TABLE unique;
    for (const auto& [prefix, option] : prefixes) {
        const int* named = fit2_auto_argument_names().find(prefix);
        // "h" was entered as a prefix of "help" but is itself an option of the command, so it is
        // left out here; "he" stays and means help.
        if (option != k_shared && !(named && takes_option(command, *named)))
            unique.insert(prefix, option);
    }
    return unique;
}

// An option of the command's by its full name, else by a shortened one; a word that is no name is no option.
int resolve_option(const COMMAND& command, const NAME_TABLE& prefixes, const char* word)
{
    if (!word || !*word)
        return FIT2_ARG_EMPTY;
    // A full name that belongs to another command falls through to the prefixes: "family" given to
    // create_fitter_netlist matches none of them and comes back as KTCL_OPTION_UNKNOWN.
    if (const int* option = fit2_auto_argument_names().find(word); option && takes_option(command, *option))
        return *option;
    const int* option = prefixes.find(word);
    return option ? *option : KTCL_OPTION_UNKNOWN;
}

// The reading of option words of the command in row ROW of the table; its prefixes are made at its first word.
template <size_t ROW>
int fit2_command_option_resolver(const char* word)
{
    // A resolver is a bare function pointer that receives nothing but the word, so the row is a
    // template argument, and each row gets its own static table.
    static const NAME_TABLE s_prefixes = make_prefix_table(fit2_command_definitions[ROW]);
    return resolve_option(fit2_command_definitions[ROW], s_prefixes, word);
}

template <size_t... ROWS>
constexpr auto resolvers_of(std::index_sequence<ROWS...>)
{
    // The pack expands in row order, so the element at an index is the resolver of the row with
    // that index.
    return std::array<int (*)(const char*), sizeof...(ROWS)>{fit2_command_option_resolver<ROWS>...};
}

constexpr auto k_resolvers = resolvers_of(std::make_index_sequence<k_commands>());

// The difference of addresses holds only for a reference into the table itself; a copy of a
// COMMAND would give a meaningless index. For fit_place_periphery, the fourth row, the result is
// 3.
size_t row_of(const COMMAND& command)
{
    return static_cast<size_t>(&command - fit2_command_definitions);
}

// A command's definition; only the commands whose options have lists of values read value names.
KTCL_CMD_DEFINITION definition_of(const COMMAND& command)
{
    const bool has_values = std::ranges::any_of(
        command.options, [](const KTCL_OPTION_ENTRY& option) { return !option.allowed_values.empty(); });
    return {command.category,
            command.name,
            fit2_auto_argument_enum_to_name,
            has_values ? fit2_auto_value_enum_to_name : nullptr,
            command.options,
            {},
            {},
            k_resolvers.at(row_of(command))};
}

// Each command's object is made from its definition at its first call and kept until the library is unloaded.
const KTCL_CMD& command_object(const COMMAND& command)
{
    static std::array<std::unique_ptr<KTCL_CMD>, k_commands> fit2_fitter_commands;
    std::unique_ptr<KTCL_CMD>& slot = fit2_fitter_commands.at(row_of(command));
    // The unique_ptr keeps the object at one address, so the reference returned stays valid for
    // later calls.
    if (!slot)
        slot = std::make_unique<KTCL_CMD>(definition_of(command));
    return *slot;
}

// ROW must point at an element of fit2_command_definitions, because command_object() derives the
// table index from its address.
int run_command(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    const COMMAND& command = *static_cast<const COMMAND*>(row);
    const KTCL_CMD& definition = command_object(command);
    KTCL_ARGS args(interp);
    bool answered = false;
    const int status = args.process_tcl_command_arguments(definition, &answered, objc, objv);
    if (command.is_logged)
        fit2_debug_print("FIT2_TCL : %s", command.name);

    // A call can be finished although its status is TCL_OK, as when help was asked for; then
    // neither function of the row may run.
    const bool may_work = status == TCL_OK && !answered;
    // The && keeps the query from running on refused arguments and makes the answer 0 instead. So
    // fitter_netlist_exists still leaves 0 after a help request, while
    // fit_place_periphery_in_interactive_mode leaves the result alone.
    if (command.query && (may_work || command.always_answers))
        Tcl_SetObjResult(interp, Tcl_NewIntObj(may_work && command.query(args)));
    // Queries leave here too, with TCL_OK and the answer already set.
    if (!may_work || !command.work)
        return status;
    if (!command.work(interp, args))
        return TCL_ERROR;
    // The work may have run other Tcl commands that left text in the result; clearing it makes a
    // successful command return an empty string.
    Tcl_ResetResult(interp);
    return TCL_OK;
}

// The callbacks of the rows [FIRST, END) of the table.
template <size_t FIRST, size_t END>
const KTCL_CALLBACK* get_callbacks()
{
    // Static, so that the pointer handed out stays valid after the return. The two instantiations
    // cover the rows [0, 12) and [12, 13), each with its own vector.
    static const std::vector<KTCL_CALLBACK> callbacks =
        ktcl_make_callbacks(std::span(fit2_command_definitions).subspan(FIRST, END - FIRST), run_command);
    return callbacks.data();
}

// The function get_callbacks is passed and not called, so the callbacks are not built while this
// constant is set up.
constexpr KTCL_PACKAGE k_fitter = {"::palvor::fitter", "1.0", "Fitter", Fitter_Init,
                                   get_callbacks<0, k_fitter_commands>};
constexpr KTCL_PACKAGE k_fitter_internal = {"::palvor::fitter_internal", "1.0", "Fitter_internal", Fitter_internal_Init,
                                            get_callbacks<k_fitter_commands, k_commands>};
// These two objects stand below the command table on purpose of order: within one source file,
// objects are initialised from top to bottom, so the table is filled before their constructors
// run.
const KTCL_STATIC_PACKAGE s_static_fitter(k_fitter);
const KTCL_STATIC_PACKAGE s_static_fitter_internal(k_fitter_internal);

} // namespace

const char* fit2_auto_argument_enum_to_name(int argument)
{
    // A name's place in the list ties it to its number, so the list has to keep the order of the
    // enumerators, with the help options first.
    constexpr const char* names[] = {"h",
                                     "help",
                                     "long_help",
                                     "family",
                                     "force_post_map_routing",
                                     "force_tdb_netlist_builds_from_scratch",
                                     "force_timing_netlist_creation",
                                     "invoke_mode",
                                     "mode",
                                     "part",
                                     "read_settings_files",
                                     "request_type",
                                     "skip_delay_annotation",
                                     "write_settings_files"};
    return ktcl_name_of_id(names, argument, "FIT2_AUTO_ARGUMENT_ENUM");
}

const char* fit2_auto_value_enum_to_name(int value)
{
    constexpr const char* names[] = {"all",
                                     "auto",
                                     "can_ignore_changes",
                                     "commit_placement",
                                     "current",
                                     "default",
                                     "fast",
                                     "interactive",
                                     "must_reflect_changes",
                                     "post_fitting",
                                     "post_fitting_no_unload",
                                     "post_synthesis",
                                     "signoff",
                                     "slow"};
    return ktcl_name_of_id(names, value, "FIT2_AUTO_VALUE_ENUM");
}

// Takes full names alone and does not ask which command the option belongs to, unlike
// fit2_command_option_resolver(), which accepts shortened names for one command.
int fit2_auto_argument_name_to_enum(const char* name)
{
    if (!name || !*name)
        return FIT2_ARG_EMPTY;
    const int* argument = fit2_auto_argument_names().find(name);
    return argument ? *argument : KTCL_OPTION_UNKNOWN;
}

// Values are taken only in full.
int fit2_auto_value_name_to_enum(const char* name)
{
    if (!name || !*name)
        return FIT2_VALUE_EMPTY;
    const int* value = fit2_auto_value_names().find(name);
    // An unknown value gives FIT2_VALUE_NONE, whereas an empty one gives FIT2_VALUE_EMPTY, so a
    // caller can tell the two apart.
    return value ? *value : FIT2_VALUE_NONE;
}

int fit2_command_option_resolver(const char* command, const char* word)
{
    const auto row = std::ranges::find_if(fit2_command_definitions, [&](const COMMAND& candidate) {
        // The string_view makes this a comparison of text and not of pointers; COMMAND must not be
        // null.
        return std::string_view(candidate.name) == command;
    });
    INTERNAL_ASSERT_TEXT(row != std::end(fit2_command_definitions), "No such command of the fitter's Tcl packages");
    return k_resolvers.at(row_of(*row))(word);
}

// Returning false lets a caller refuse and leave in one statement. The text goes in as an argument
// of "%s", so a percent sign in it is not read as a format.
bool fit2_refuse(Tcl_Interp* interp, const char* text)
{
    ktcl_error_msg(interp, "ERROR: %s", text);
    return false;
}

bool fit2_is_off(const KTCL_ARGS& args, FIT2_AUTO_ARGUMENT_ENUM option)
{
    return gen_stricmp(args.get_one_arg_option(option), "off") == 0;
}

void fit2_reload_fitter_report()
{
    fit2_reload_report(fstr_get_app_name(FSTR_EXE_FITTER));
}

int fit2_fitter_register_tcl()
{
    return k_fitter.register_tcl();
}

void fit2_fitter_unregister_tcl()
{
    k_fitter.unregister_tcl();
}

int Fitter_Init(Tcl_Interp*)
{
    // Fitter_internal_Init() does the same the other way round, so loading either package also
    // offers its partner.
    k_fitter_internal.offer_statically();
    fit2_fitter_register_tcl();
    return TCL_OK;
}

int Fitter_Unload(Tcl_Interp*, int)
{
    fit2_fitter_unregister_tcl();
    return TCL_OK;
}

int fit2_fitter_internal_register_tcl()
{
    return k_fitter_internal.register_tcl();
}

void fit2_fitter_internal_unregister_tcl()
{
    k_fitter_internal.unregister_tcl();
}

int Fitter_internal_Init(Tcl_Interp*)
{
    k_fitter.offer_statically();
    fit2_fitter_internal_register_tcl();
    return TCL_OK;
}

int Fitter_internal_Unload(Tcl_Interp*, int)
{
    fit2_fitter_internal_unregister_tcl();
    return TCL_OK;
}
