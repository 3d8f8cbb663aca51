// The package ::palvor::asm2: the commands that open devices and programming files, assemble the host's project and
// print what the assembler knows.

#include "comp/asm2/asm2_commands.h"
#include "platform/asmm/asmm_types.h"
#include "platform/base/ztl_hash.h"
#include "platform/tcl/ktcl_command.h"
#include "platform/tcl/ktcl_names.h"
#include "platform/tcl/ktcl_package.h"
#include "platform/tcl/tcl_glue.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

extern "C" int Asm2_Init(Tcl_Interp* interp);
extern "C" int Asm2_Unload(Tcl_Interp* interp, int flags);

int asm2_asm2_register_tcl();
void asm2_asm2_unregister_tcl();

namespace {

enum ASM2_AUTO_ARGUMENT_ENUM : int {
    ASM2_ARG_H = KTCL_OPTION_H,
    ASM2_ARG_HELP = KTCL_OPTION_HELP,
    ASM2_ARG_LONG_HELP = KTCL_OPTION_LONG_HELP,
    ASM2_ARG_NAME = KTCL_OPTION_FIRST_OWN,
    ASM2_ARG_STR_LIST,
    ASM2_ARG_NONE, // an empty name
};

constexpr const char* k_argument_names[] = {"h", "help", "long_help", "Name", "str list"};

const char* asm2_auto_argument_enum_to_name(int argument)
{
    static_assert(ASM2_ARG_H == 1 && std::size(k_argument_names) == ASM2_ARG_STR_LIST);
    return ktcl_name_of_id(k_argument_names, argument, "ASM2_AUTO_ARGUMENT_ENUM");
}

using NAME_TABLE = ZTL_HASH<std::string, int>;

// Every option by its full name.
const NAME_TABLE& asm2_auto_argument_names()
{
    static const NAME_TABLE s_names = [] {
        NAME_TABLE names;
        for (int argument = ASM2_ARG_H; argument <= ASM2_ARG_STR_LIST; ++argument)
            names.insert(asm2_auto_argument_enum_to_name(argument), argument);
        return names;
    }();
    return s_names;
}

// The shortened names that a command takes for its help options. "h" is the full name of an option of its own.
constexpr std::pair<const char*, int> k_help_prefixes[] = {
    {"he", ASM2_ARG_HELP},           {"hel", ASM2_ARG_HELP},
    {"l", ASM2_ARG_LONG_HELP},       {"lo", ASM2_ARG_LONG_HELP},
    {"lon", ASM2_ARG_LONG_HELP},     {"long", ASM2_ARG_LONG_HELP},
    {"long_", ASM2_ARG_LONG_HELP},   {"long_h", ASM2_ARG_LONG_HELP},
    {"long_he", ASM2_ARG_LONG_HELP}, {"long_hel", ASM2_ARG_LONG_HELP},
};

// What a command's one positional argument is, if it has one.
enum class ARGUMENT { NONE, NAME, LIST };

struct COMMAND {
    const char* name;
    ARGUMENT argument;
    // Sets the interpreter's result, or leaves it.
    void (*work)(Tcl_Interp* interp, const KTCL_ARGS& args);
};

void set_int_result(Tcl_Interp* interp, int value)
{
    Tcl_SetIntObj(Tcl_GetObjResult(interp), value);
}

const char* name_of(const KTCL_ARGS& args)
{
    return args.get_one_arg_pos_option(ASM2_ARG_NAME);
}

std::vector<std::string> list_of(const KTCL_ARGS& args)
{
    return args.get_mult_arg_pos_option(ASM2_ARG_STR_LIST);
}

// What the script has written must come out before what a command prints.
void flush_script_output()
{
    if (Tcl_Channel channel = Tcl_GetStdChannel(TCL_STDOUT))
        Tcl_Flush(channel);
}

// The handlers: each does its command's work once the framework has parsed the words (run_command, below).
void asm2_on_tcl_open_device(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    set_int_result(interp, asm2_open_device(name_of(args)));
}

void asm2_on_tcl_open_sof(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    set_int_result(interp, asm2_open_sof(name_of(args)));
}

void asm2_on_tcl_open_project_data(Tcl_Interp* interp, const KTCL_ARGS& args)
{
    set_int_result(interp, asm2_open_project_data(name_of(args)));
}

void asm2_on_tcl_assemble_project(Tcl_Interp* interp, const KTCL_ARGS&)
{
    set_int_result(interp, asm2_assemble_project());
}

void asm2_on_tcl_close(Tcl_Interp*, const KTCL_ARGS& args)
{
    asm2_close(std::atoi(name_of(args)));
}

void asm2_on_tcl_print(Tcl_Interp*, const KTCL_ARGS& args)
{
    flush_script_output();
    asm2_print_path(name_of(args));
}

void asm2_on_tcl_load_devices(Tcl_Interp*, const KTCL_ARGS& args)
{
    asm2_load_devices(list_of(args));
}

void asm2_on_tcl_dump_re_network(Tcl_Interp*, const KTCL_ARGS& args)
{
    flush_script_output();
    asm2_dump_re_network(list_of(args));
}

const COMMAND k_commands[] = {
    {"open_device", ARGUMENT::NAME, asm2_on_tcl_open_device},
    {"open_sof", ARGUMENT::NAME, asm2_on_tcl_open_sof},
    {"open_project_data", ARGUMENT::NAME, asm2_on_tcl_open_project_data},
    {"assemble_project", ARGUMENT::NONE, asm2_on_tcl_assemble_project},
    {"close", ARGUMENT::NAME, asm2_on_tcl_close},
    {"print", ARGUMENT::NAME, asm2_on_tcl_print},
    {"load_devices", ARGUMENT::LIST, asm2_on_tcl_load_devices},
    {"dump_re_network", ARGUMENT::LIST, asm2_on_tcl_dump_re_network},
};

constexpr size_t k_command_count = std::size(k_commands);

// Each command's shortened option names, made at the first name that the command reads.
const NAME_TABLE& asm2_tcl_option_prefix_table(size_t command)
{
    static std::array<std::optional<NAME_TABLE>, k_command_count> s_tables;
    std::optional<NAME_TABLE>& table = s_tables.at(command);
    if (!table) {
        table.emplace();
        for (const auto& [prefix, argument] : k_help_prefixes)
            table->insert(prefix, argument);
    }
    return *table;
}

// Only the help options are taken by name; the others are positional. A name found nowhere is 0.
int asm2_option_name_to_enum(size_t command, const char* name)
{
    if (!name || !*name)
        return ASM2_ARG_NONE;
    if (const int* argument = asm2_auto_argument_names().find(name);
        argument && (*argument == ASM2_ARG_H || *argument == ASM2_ARG_HELP || *argument == ASM2_ARG_LONG_HELP))
        return *argument;
    const int* argument = asm2_tcl_option_prefix_table(command).find(name);
    return argument ? *argument : KTCL_OPTION_UNKNOWN;
}

// The reading of option names of the command in row COMMAND of the table.
template <size_t COMMAND>
int asm2_command_option_name_to_enum(const char* name)
{
    return asm2_option_name_to_enum(COMMAND, name);
}

template <size_t... COMMANDS>
constexpr std::array<int (*)(const char*), k_command_count> readings_of_names(std::index_sequence<COMMANDS...>)
{
    return {asm2_command_option_name_to_enum<COMMANDS>...};
}

constexpr std::array<int (*)(const char*), k_command_count> k_option_name_to_enum =
    readings_of_names(std::make_index_sequence<k_command_count>());

KTCL_CMD_DEFINITION definition_of(const COMMAND& command)
{
    std::vector<KTCL_OPTION_ENTRY> options;
    if (command.argument == ARGUMENT::NAME)
        options.push_back({ASM2_ARG_NAME, KTCL_TEXT, KTCL_POSITIONAL | KTCL_OPTIONAL});
    else if (command.argument == ARGUMENT::LIST)
        options.push_back({ASM2_ARG_STR_LIST, KTCL_LIST, KTCL_POSITIONAL | KTCL_OPTIONAL});
    return {"asm2",
            command.name,
            asm2_auto_argument_enum_to_name,
            nullptr,
            std::move(options),
            {},
            {},
            k_option_name_to_enum.at(&command - k_commands)};
}

// Each command's definition is made ready at its first call, and kept until the library is unloaded.
std::array<std::unique_ptr<KTCL_CMD>, k_command_count>& asm2_tcl_cmds()
{
    static std::array<std::unique_ptr<KTCL_CMD>, k_command_count> s_commands;
    return s_commands;
}

const KTCL_CMD& command_object(const COMMAND& command)
{
    std::unique_ptr<KTCL_CMD>& slot = asm2_tcl_cmds()[&command - k_commands];
    if (!slot)
        slot = std::make_unique<KTCL_CMD>(definition_of(command));
    return *slot;
}

int run_command(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    const COMMAND& command = *static_cast<const COMMAND*>(row);
    return ktcl_run_command(interp, command_object(command), objc, objv, [&](const KTCL_ARGS& args) {
        // A device's database that the suite cannot read fails the command that needed it, with the file at fault.
        try {
            command.work(interp, args);
        } catch (const ASMM_DATABASE_ERROR& error) {
            Tcl_SetObjResult(interp, Tcl_NewStringObj(error.what(), -1));
            return TCL_ERROR;
        }
        return TCL_OK;
    });
}

const KTCL_CALLBACK* get_callbacks()
{
    static const std::vector<KTCL_CALLBACK> callbacks = ktcl_make_callbacks(k_commands, run_command);
    return callbacks.data();
}

constexpr KTCL_PACKAGE k_package = {"::palvor::asm2", "1.0", "Asm2", Asm2_Init, get_callbacks};

const KTCL_STATIC_PACKAGE s_static_package(k_package);

} // namespace

int asm2_asm2_register_tcl()
{
    return k_package.register_tcl();
}

void asm2_asm2_unregister_tcl()
{
    k_package.unregister_tcl();
}

// The package's result: an error when it could not be provided.
int Asm2_Init(Tcl_Interp*)
{
    return asm2_asm2_register_tcl();
}

int Asm2_Unload(Tcl_Interp*, int)
{
    asm2_asm2_unregister_tcl();
    return TCL_OK;
}
