#include "db/ztk_tcl/ztk_tcl_args.h"

#include "db/ztk_tcl/ztk_tcl_handlers.h"
#include "platform/base/internal_error.h"
#include "platform/tcl/ktcl_names.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

constexpr const char* k_argument_names[] = {
    "h",
    "help",
    "long_help",
    "allow_multiple_personas",
    "also_delete_imported_zxps",
    "auto_size",
    "base_filename",
    "clear_caches",
    "clock_buf",
    "color",
    "contents",
    "create_assignments",
    "delete_member_of",
    "disable",
    "dont_flatten",
    "dsp_elements",
    "dsp_max",
    "dsp_min",
    "enable",
    "enabled",
    "exceptions",
    "exclude_compiled_partitions",
    "exclude_from",
    "exclude_node",
    "exclude_resources",
    "exclude_to",
    "file",
    "flip",
    "floating",
    "from",
    "full_filename",
    "height",
    "ignore_source_file_changes",
    "include_pin_assignments",
    "input_persona",
    "io",
    "large_ram",
    "le_comb",
    "list_legal",
    "list_supported",
    "logic_max",
    "logic_min",
    "tessel_name",
    "mac_out",
    "max_partitions",
    "medium_ram",
    "mem_bit_max",
    "mem_bit_min",
    "member_list name",
    "netlist_type",
    "node name",
    "node_id",
    "node_locations",
    "num_connections",
    "num_input_connections",
    "num_output_connections",
    "num_reg_connections",
    "num_reg_input_connections",
    "num_reg_output_connections",
    "optimizations",
    "origin",
    "origin_x",
    "origin_y",
    "parent",
    "partition",
    "partition_name",
    "partitions",
    "percent_to_partition",
    "personas",
    "post_fit",
    "post_synth",
    "preservation_level",
    "preserve_high_speed_tiles",
    "priority",
    "promote_assignments",
    "zxp",
    "zxp_file",
    "random_mode",
    "reconfigurable",
    "reg",
    "region",
    "report_file",
    "reserved",
    "root_region",
    "roots",
    "routing",
    "small_ram",
    "state",
    "stdout",
    "supports",
    "to",
    "top_level",
    "update_assignments",
    "update_tessel",
    "use_placeholders",
    "use_timing",
    "use_timing_without_export",
    "width",
};
static_assert(std::size(k_argument_names) == ZTK_ARG_WIDTH && ZTK_ARG_EMPTY_WORD == 99);

// The kinds of option that the definitions use.
KTCL_OPTION_ENTRY flag(ZTK_AUTO_ARGUMENT_ENUM id)
{
    return {id, KTCL_FLAG, KTCL_OPTIONAL};
}

KTCL_OPTION_ENTRY text(ZTK_AUTO_ARGUMENT_ENUM id)
{
    return {id, KTCL_TEXT, KTCL_OPTIONAL};
}

KTCL_OPTION_ENTRY required_text(ZTK_AUTO_ARGUMENT_ENUM id)
{
    return {id, KTCL_TEXT, KTCL_REQUIRED};
}

KTCL_OPTION_ENTRY text_or_empty(ZTK_AUTO_ARGUMENT_ENUM id)
{
    return {id, KTCL_TEXT_OR_EMPTY, KTCL_OPTIONAL};
}

KTCL_OPTION_ENTRY number(ZTK_AUTO_ARGUMENT_ENUM id)
{
    return {id, KTCL_UNSIGNED, KTCL_OPTIONAL};
}

KTCL_OPTION_ENTRY required_number(ZTK_AUTO_ARGUMENT_ENUM id)
{
    return {id, KTCL_UNSIGNED, KTCL_REQUIRED};
}

KTCL_OPTION_ENTRY required_list(ZTK_AUTO_ARGUMENT_ENUM id)
{
    return {id, KTCL_LIST, KTCL_REQUIRED};
}

KTCL_OPTION_ENTRY positional_text(ZTK_AUTO_ARGUMENT_ENUM id)
{
    return {id, KTCL_TEXT, KTCL_POSITIONAL};
}

KTCL_OPTION_ENTRY optional_positional_list(ZTK_AUTO_ARGUMENT_ENUM id)
{
    return {id, KTCL_LIST, KTCL_POSITIONAL | KTCL_OPTIONAL};
}

const std::vector<int> k_partition_statistics = {ZTK_ARG_CLOCK_BUF,
                                                 ZTK_ARG_CONTENTS,
                                                 ZTK_ARG_DSP_ELEMENTS,
                                                 ZTK_ARG_IO,
                                                 ZTK_ARG_LARGE_RAM,
                                                 ZTK_ARG_LE_COMB,
                                                 ZTK_ARG_MAC_OUT,
                                                 ZTK_ARG_MEDIUM_RAM,
                                                 ZTK_ARG_NUM_CONNECTIONS,
                                                 ZTK_ARG_NUM_INPUT_CONNECTIONS,
                                                 ZTK_ARG_NUM_OUTPUT_CONNECTIONS,
                                                 ZTK_ARG_NUM_REG_CONNECTIONS,
                                                 ZTK_ARG_NUM_REG_INPUT_CONNECTIONS,
                                                 ZTK_ARG_NUM_REG_OUTPUT_CONNECTIONS,
                                                 ZTK_ARG_REG,
                                                 ZTK_ARG_SMALL_RAM};
const std::vector<int> k_region_geometry = {ZTK_ARG_HEIGHT, ZTK_ARG_ORIGIN, ZTK_ARG_ORIGIN_X, ZTK_ARG_ORIGIN_Y,
                                            ZTK_ARG_WIDTH};

std::vector<KTCL_OPTION_ENTRY> flags_of(const std::vector<int>& ids)
{
    std::vector<KTCL_OPTION_ENTRY> options;
    for (int id : ids)
        options.push_back(flag(static_cast<ZTK_AUTO_ARGUMENT_ENUM>(id)));
    return options;
}

std::vector<KTCL_OPTION_ENTRY> with_positional(std::vector<KTCL_OPTION_ENTRY> options, KTCL_OPTION_ENTRY positional)
{
    options.push_back(positional);
    return options;
}

constexpr bool k_objects = true;
constexpr bool k_strings = false;

// clang-format off
const ZTK_TCL_COMMAND k_commands[] = {
    // Category "zic_toolkit".
    {"zic_toolkit", "create_partition", k_strings, ztk_on_tcl_create_partition,
     {required_text(ZTK_ARG_CONTENTS), required_text(ZTK_ARG_PARTITION)}},
    {"zic_toolkit", "delete_all_partitions", k_strings, ztk_on_tcl_delete_all_partitions, {}},
    {"zic_toolkit", "delete_all_tessel", k_strings, ztk_on_tcl_delete_all_tessel, {}},
    {"zic_toolkit", "delete_partition", k_strings, ztk_on_tcl_delete_partition, {required_text(ZTK_ARG_PARTITION)}},
    {"zic_toolkit", "export_partition", k_strings, ztk_on_tcl_export_partition,
     {required_text(ZTK_ARG_PARTITION), required_text(ZTK_ARG_ZXP), text(ZTK_ARG_NETLIST_TYPE), text(ZTK_ARG_POST_FIT),
      text(ZTK_ARG_POST_SYNTH), text(ZTK_ARG_ROUTING), flag(ZTK_ARG_DONT_FLATTEN)}},
    {"zic_toolkit", "export_zic_database", k_strings, ztk_on_tcl_export_zic_database, {}},
    {"zic_toolkit", "generate_zxp_report", k_strings, ztk_on_tcl_generate_zxp_report,
     {required_text(ZTK_ARG_ZXP_FILE), text(ZTK_ARG_REPORT_FILE), flag(ZTK_ARG_STDOUT)}},
    {"zic_toolkit", "get_partition", k_strings, ztk_on_tcl_get_partition,
     {text(ZTK_ARG_PARTITION), flag(ZTK_ARG_NETLIST_TYPE), flag(ZTK_ARG_PRESERVATION_LEVEL),
      flag(ZTK_ARG_IGNORE_SOURCE_FILE_CHANGES), flag(ZTK_ARG_PRESERVE_HIGH_SPEED_TILES),
      flag(ZTK_ARG_ALLOW_MULTIPLE_PERSONAS), flag(ZTK_ARG_COLOR), flag(ZTK_ARG_ZXP), flag(ZTK_ARG_BASE_FILENAME),
      flag(ZTK_ARG_FULL_FILENAME), flag(ZTK_ARG_INPUT_PERSONA), flag(ZTK_ARG_PERSONAS), flag(ZTK_ARG_CONTENTS),
      flag(ZTK_ARG_ROOTS), flag(ZTK_ARG_PARENT)}},
    {"zic_toolkit", "get_partition_file_list", k_strings, ztk_on_tcl_get_partition_file_list,
     {flag(ZTK_ARG_EXCLUDE_COMPILED_PARTITIONS), flag(ZTK_ARG_USE_PLACEHOLDERS)}},
    {"zic_toolkit", "get_partition_stat", k_objects, ztk_on_tcl_get_partition_stat,
     with_positional(flags_of(k_partition_statistics), positional_text(ZTK_ARG_PARTITION_NAME)),
     {k_partition_statistics}, {k_partition_statistics}},
    {"zic_toolkit", "get_region_input_signals", k_objects, ztk_on_tcl_get_region_input_signals,
     {positional_text(ZTK_ARG_TESSEL_NAME)}},
    {"zic_toolkit", "get_region_output_signals", k_objects, ztk_on_tcl_get_region_output_signals,
     {positional_text(ZTK_ARG_TESSEL_NAME)}},
    {"zic_toolkit", "get_tessel_resource_availability", k_objects, ztk_on_tcl_get_tessel_resource_availability,
     {positional_text(ZTK_ARG_TESSEL_NAME)}},
    {"zic_toolkit", "get_tessel_stat", k_objects, ztk_on_tcl_get_tessel_stat,
     {flag(ZTK_ARG_ORIGIN), flag(ZTK_ARG_ORIGIN_X), flag(ZTK_ARG_ORIGIN_Y), flag(ZTK_ARG_WIDTH), flag(ZTK_ARG_HEIGHT),
      positional_text(ZTK_ARG_TESSEL_NAME)},
     {k_region_geometry}, {k_region_geometry}},
    {"zic_toolkit", "import_partition", k_strings, ztk_on_tcl_import_partition,
     {required_text(ZTK_ARG_PARTITION), required_text(ZTK_ARG_ZXP), text(ZTK_ARG_CREATE_ASSIGNMENTS),
      text(ZTK_ARG_UPDATE_ASSIGNMENTS), text(ZTK_ARG_UPDATE_TESSEL), text(ZTK_ARG_INCLUDE_PIN_ASSIGNMENTS),
      text(ZTK_ARG_PROMOTE_ASSIGNMENTS)}},
    {"zic_toolkit", "internal_pr_setup", k_strings, ztk_on_tcl_internal_pr_setup, {}},
    {"zic_toolkit", "internal_test_statistics", k_strings, ztk_on_tcl_internal_test_statistics, {}},
    {"zic_toolkit", "merge_partitions", k_strings, ztk_on_tcl_merge_partitions,
     {required_text(ZTK_ARG_PARTITION), required_list(ZTK_ARG_PARTITIONS)}},
    {"zic_toolkit", "partition_delete_netlists", k_strings, ztk_on_tcl_partition_delete_netlists,
     {flag(ZTK_ARG_ALSO_DELETE_IMPORTED_ZXPS), text(ZTK_ARG_NETLIST_TYPE), required_text(ZTK_ARG_PARTITION)}},
    {"zic_toolkit", "partition_is_top_level", k_strings, ztk_on_tcl_partition_is_top_level,
     {positional_text(ZTK_ARG_PARTITION)}},
    {"zic_toolkit", "partition_netlist_exists", k_strings, ztk_on_tcl_partition_netlist_exists,
     {required_text(ZTK_ARG_NETLIST_TYPE), required_text(ZTK_ARG_PARTITION)}},
    {"zic_toolkit", "partition_supports_multiple_persona", k_strings, ztk_on_tcl_partition_supports_multiple_persona,
     {required_text(ZTK_ARG_PARTITION)}},
    {"zic_toolkit", "set_partition", k_strings, ztk_on_tcl_set_partition,
     {required_text(ZTK_ARG_PARTITION), text(ZTK_ARG_NETLIST_TYPE), text(ZTK_ARG_PRESERVATION_LEVEL),
      text(ZTK_ARG_IGNORE_SOURCE_FILE_CHANGES), text(ZTK_ARG_PRESERVE_HIGH_SPEED_TILES),
      text(ZTK_ARG_ALLOW_MULTIPLE_PERSONAS), text(ZTK_ARG_COLOR), text(ZTK_ARG_ZXP), text_or_empty(ZTK_ARG_INPUT_PERSONA)}},
    {"zic_toolkit", "split_partition", k_strings, ztk_on_tcl_split_partition, {required_text(ZTK_ARG_PARTITION)}},

    // Category "incremental_compilation".
    {"incremental_compilation", "auto_partition_design", k_strings, ztk_on_tcl_auto_partition_design,
     {number(ZTK_ARG_DSP_MAX), number(ZTK_ARG_DSP_MIN), number(ZTK_ARG_LOGIC_MAX), number(ZTK_ARG_LOGIC_MIN),
      number(ZTK_ARG_MAX_PARTITIONS), number(ZTK_ARG_MEM_BIT_MAX), number(ZTK_ARG_MEM_BIT_MIN),
      number(ZTK_ARG_PERCENT_TO_PARTITION), flag(ZTK_ARG_RANDOM_MODE), text(ZTK_ARG_TOP_LEVEL),
      flag(ZTK_ARG_USE_TIMING), flag(ZTK_ARG_USE_TIMING_WITHOUT_EXPORT)},
     {{ZTK_ARG_RANDOM_MODE, ZTK_ARG_USE_TIMING, ZTK_ARG_USE_TIMING_WITHOUT_EXPORT}}, {}},
    {"incremental_compilation", "auto_partition_export_timing_data", k_strings,
     ztk_on_tcl_auto_partition_export_timing_data, {}},
    {"incremental_compilation", "boundary_optimizations", k_objects, ztk_on_tcl_boundary_optimizations,
     {flag(ZTK_ARG_DISABLE), flag(ZTK_ARG_ENABLE), flag(ZTK_ARG_LIST_LEGAL), flag(ZTK_ARG_LIST_SUPPORTED),
      required_text(ZTK_ARG_PARTITION), flag(ZTK_ARG_SUPPORTS), optional_positional_list(ZTK_ARG_OPTIMIZATIONS)}},
    {"incremental_compilation", "generate_cookies", k_strings, ztk_on_tcl_generate_cookies,
     {required_text(ZTK_ARG_FILE)}},
    {"incremental_compilation", "get_constraint_of_node", k_strings, ztk_on_tcl_get_constraint_of_node,
     {required_number(ZTK_ARG_NODE_ID)}},
    {"incremental_compilation", "get_partition_of_node", k_strings, ztk_on_tcl_get_partition_of_node,
     {required_number(ZTK_ARG_NODE_ID)}},
    {"incremental_compilation", "get_tessel_of_node", k_strings, ztk_on_tcl_get_tessel_of_node,
     {required_number(ZTK_ARG_NODE_ID)}},
    {"incremental_compilation", "get_unconstrained_nodes", k_strings, ztk_on_tcl_get_unconstrained_nodes, {}},
    {"incremental_compilation", "test_tessel_correctness", k_strings, ztk_on_tcl_test_tessel_correctness, {}},
    {"incremental_compilation", "test_tessel_utilization", k_strings, ztk_on_tcl_test_tessel_utilization,
     {flag(ZTK_ARG_CLEAR_CACHES), required_text(ZTK_ARG_REGION)}},
    {"incremental_compilation", "test_zic_correctness", k_strings, ztk_on_tcl_test_zic_correctness, {}},
    {"incremental_compilation", "ztk_get_palvor_path", k_strings, ztk_on_tcl_ztk_get_palvor_path, {}},

    // Category "tessel".
    {"tessel", "delete_tessel", k_strings, ztk_on_tcl_delete_tessel, {required_text(ZTK_ARG_REGION)}},
    {"tessel", "get_tessel", k_strings, ztk_on_tcl_get_tessel,
     {flag(ZTK_ARG_AUTO_SIZE), flag(ZTK_ARG_ENABLED), flag(ZTK_ARG_FLOATING), flag(ZTK_ARG_HEIGHT),
      flag(ZTK_ARG_ORIGIN), flag(ZTK_ARG_PARENT), flag(ZTK_ARG_RECONFIGURABLE), text(ZTK_ARG_REGION),
      flag(ZTK_ARG_RESERVED), flag(ZTK_ARG_STATE), flag(ZTK_ARG_WIDTH)}},
    {"tessel", "get_tessel_contents", k_strings, ztk_on_tcl_get_tessel_contents,
     {flag(ZTK_ARG_NODE_LOCATIONS), text(ZTK_ARG_REGION), flag(ZTK_ARG_ROOT_REGION)}},
    {"tessel", "get_tessel_member_priority", k_strings, ztk_on_tcl_get_tessel_member_priority, {}},
    {"tessel", "initialize_tessel", k_strings, ztk_on_tcl_initialize_tessel, {}},
    {"tessel", "list_nodes", k_strings, ztk_on_tcl_list_nodes,
     {flag(ZTK_ARG_EXCLUDE_FROM), text(ZTK_ARG_EXCLUDE_NODE), flag(ZTK_ARG_EXCLUDE_TO), text(ZTK_ARG_FROM),
      required_text(ZTK_ARG_TO)}},
    {"tessel", "set_tessel", k_strings, ztk_on_tcl_set_tessel,
     {text(ZTK_ARG_AUTO_SIZE), text(ZTK_ARG_ENABLED), flag(ZTK_ARG_FLIP), text(ZTK_ARG_FLOATING), text(ZTK_ARG_HEIGHT),
      text(ZTK_ARG_ORIGIN), text(ZTK_ARG_PARENT), text(ZTK_ARG_RECONFIGURABLE), required_text(ZTK_ARG_REGION),
      text(ZTK_ARG_RESERVED), text(ZTK_ARG_STATE), text(ZTK_ARG_WIDTH)}},
    {"tessel", "set_tessel_contents", k_strings, ztk_on_tcl_set_tessel_contents,
     {flag(ZTK_ARG_DELETE_MEMBER_OF), text(ZTK_ARG_EXCEPTIONS), text(ZTK_ARG_EXCLUDE_FROM),
      text(ZTK_ARG_EXCLUDE_NODE), text(ZTK_ARG_EXCLUDE_RESOURCES), text(ZTK_ARG_EXCLUDE_TO), text(ZTK_ARG_FROM),
      text(ZTK_ARG_PRIORITY), text(ZTK_ARG_REGION), flag(ZTK_ARG_ROOT_REGION), text(ZTK_ARG_TO)}},
    {"tessel", "set_tessel_member_priority", k_strings, ztk_on_tcl_set_tessel_member_priority,
     {positional_text(ZTK_ARG_MEMBER_LIST_NAME)}},
    {"tessel", "uninitialize_tessel", k_strings, ztk_on_tcl_uninitialize_tessel, {}},

    // Category "rapid_recompile".
    {"rapid_recompile", "delete_rapid_recompile_database", k_strings, ztk_on_tcl_delete_rapid_recompile_database,
     {text(ZTK_ARG_NETLIST_TYPE), text(ZTK_ARG_PARTITION)}},
    {"rapid_recompile", "rapid_recompile_database_exists", k_strings, ztk_on_tcl_rapid_recompile_database_exists,
     {required_text(ZTK_ARG_NETLIST_TYPE), text(ZTK_ARG_PARTITION)}},

    // Category "ztk_timing".
    {"ztk_timing", "ztk_get_node_id", k_strings, ztk_on_tcl_ztk_get_node_id, {positional_text(ZTK_ARG_NODE_NAME)}},
    {"ztk_timing", "ztk_get_slack", k_strings, ztk_on_tcl_ztk_get_slack, {positional_text(ZTK_ARG_NODE_NAME)}},
    {"ztk_timing", "ztk_get_slack_ratio", k_strings, ztk_on_tcl_ztk_get_slack_ratio,
     {positional_text(ZTK_ARG_NODE_NAME)}},
};
// clang-format on

constexpr size_t k_command_count = std::size(k_commands);
static_assert(k_command_count == 51);

// One slot per definition, filled at the command's first call.
std::array<std::unique_ptr<KTCL_CMD>, k_command_count>& command_objects()
{
    static std::array<std::unique_ptr<KTCL_CMD>, k_command_count> s_objects;
    return s_objects;
}

template <typename WORDS>
int run_command(ClientData row, Tcl_Interp* interp, int count, WORDS words)
{
    const ZTK_TCL_COMMAND& command = *static_cast<const ZTK_TCL_COMMAND*>(row);
    KTCL_ARGS args(interp);
    bool answered = false;
    const int status = ztk_tcl_process_arguments(&args, command, &answered, count, words);
    if (status != TCL_OK || answered)
        return status;
    return command.handler(interp, args);
}

} // namespace

const char* ztk_auto_argument_enum_to_name(int argument)
{
    static_assert(ZTK_ARG_NONE == 0 && std::size(k_argument_names) == ZTK_ARG_EMPTY_WORD - 1);
    return ktcl_name_of_id(k_argument_names, argument, "ZTK_AUTO_ARGUMENT_ENUM");
}

const ZTK_TCL_COMMAND* ztk_tcl_find_command(std::string_view name)
{
    const auto found = std::ranges::find(k_commands, name, &ZTK_TCL_COMMAND::name);
    return found == std::end(k_commands) ? nullptr : &*found;
}

const KTCL_CMD& ztk_tcl_get_cmd(const ZTK_TCL_COMMAND& command)
{
    std::unique_ptr<KTCL_CMD>& slot = command_objects()[&command - k_commands];
    if (!slot)
        slot = std::make_unique<KTCL_CMD>(KTCL_CMD_DEFINITION{command.category, command.name,
                                                              ztk_auto_argument_enum_to_name, nullptr, command.options,
                                                              command.exclusive_groups, command.required_groups});
    return *slot;
}

int ztk_auto_argument_name_to_enum(const ZTK_TCL_COMMAND& command, const char* word)
{
    if (!word || !*word)
        return ZTK_ARG_EMPTY_WORD;
    // The framework's matcher gives the option of that very name alone, and otherwise every option that begins
    // with the word: a prefix stands for an option only when no other one shares it.
    const std::vector<int> ids = ztk_tcl_get_cmd(command).match_option(word);
    return ids.size() == 1 ? ids.front() : ZTK_ARG_NONE;
}

int ztk_tcl_process_arguments(KTCL_ARGS* args, const ZTK_TCL_COMMAND& command, bool* answered, int objc,
                              Tcl_Obj* const objv[])
{
    INTERNAL_ASSERT_TEXT(args != nullptr, "args != 0");
    return args->process_tcl_command_arguments(ztk_tcl_get_cmd(command), answered, objc, objv);
}

int ztk_tcl_process_arguments(KTCL_ARGS* args, const ZTK_TCL_COMMAND& command, bool* answered, int argc,
                              const char* argv[])
{
    INTERNAL_ASSERT_TEXT(args != nullptr, "args != 0");
    return args->process_tcl_command_arguments(ztk_tcl_get_cmd(command), answered, argc, argv);
}

int ztk_tcl_run_object_command(ClientData command, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    return run_command(command, interp, objc, objv);
}

int ztk_tcl_run_string_command(ClientData command, Tcl_Interp* interp, int argc, const char* argv[])
{
    return run_command(command, interp, argc, argv);
}
