// The toolkit's command definitions: option ids, the definition of every command, and the processing of a call's
// words against its definition.
#pragma once

#include "platform/tcl/ktcl_command.h"

#include <tcl.h>

/// Option ids: 1 to 98 are option names, 0 a word that is no option of the command, 99 an empty option word.
enum ZTK_AUTO_ARGUMENT_ENUM : int {
    ZTK_ARG_NONE = KTCL_OPTION_UNKNOWN,
    ZTK_ARG_H = KTCL_OPTION_H,
    ZTK_ARG_HELP = KTCL_OPTION_HELP,
    ZTK_ARG_LONG_HELP = KTCL_OPTION_LONG_HELP,
    ZTK_ARG_ALLOW_MULTIPLE_PERSONAS = KTCL_OPTION_FIRST_OWN,
    ZTK_ARG_ALSO_DELETE_IMPORTED_ZXPS,
    ZTK_ARG_AUTO_SIZE,
    ZTK_ARG_BASE_FILENAME,
    ZTK_ARG_CLEAR_CACHES,
    ZTK_ARG_CLOCK_BUF,
    ZTK_ARG_COLOR,
    ZTK_ARG_CONTENTS,
    ZTK_ARG_CREATE_ASSIGNMENTS,
    ZTK_ARG_DELETE_MEMBER_OF,
    ZTK_ARG_DISABLE,
    ZTK_ARG_DONT_FLATTEN,
    ZTK_ARG_DSP_ELEMENTS,
    ZTK_ARG_DSP_MAX,
    ZTK_ARG_DSP_MIN,
    ZTK_ARG_ENABLE,
    ZTK_ARG_ENABLED,
    ZTK_ARG_EXCEPTIONS,
    ZTK_ARG_EXCLUDE_COMPILED_PARTITIONS,
    ZTK_ARG_EXCLUDE_FROM,
    ZTK_ARG_EXCLUDE_NODE,
    ZTK_ARG_EXCLUDE_RESOURCES,
    ZTK_ARG_EXCLUDE_TO,
    ZTK_ARG_FILE,
    ZTK_ARG_FLIP,
    ZTK_ARG_FLOATING,
    ZTK_ARG_FROM,
    ZTK_ARG_FULL_FILENAME,
    ZTK_ARG_HEIGHT,
    ZTK_ARG_IGNORE_SOURCE_FILE_CHANGES,
    ZTK_ARG_INCLUDE_PIN_ASSIGNMENTS,
    ZTK_ARG_INPUT_PERSONA,
    ZTK_ARG_IO,
    ZTK_ARG_LARGE_RAM,
    ZTK_ARG_LE_COMB,
    ZTK_ARG_LIST_LEGAL,
    ZTK_ARG_LIST_SUPPORTED,
    ZTK_ARG_LOGIC_MAX,
    ZTK_ARG_LOGIC_MIN,
    ZTK_ARG_TESSEL_NAME,
    ZTK_ARG_MAC_OUT,
    ZTK_ARG_MAX_PARTITIONS,
    ZTK_ARG_MEDIUM_RAM,
    ZTK_ARG_MEM_BIT_MAX,
    ZTK_ARG_MEM_BIT_MIN,
    ZTK_ARG_MEMBER_LIST_NAME,
    ZTK_ARG_NETLIST_TYPE,
    ZTK_ARG_NODE_NAME,
    ZTK_ARG_NODE_ID,
    ZTK_ARG_NODE_LOCATIONS,
    ZTK_ARG_NUM_CONNECTIONS,
    ZTK_ARG_NUM_INPUT_CONNECTIONS,
    ZTK_ARG_NUM_OUTPUT_CONNECTIONS,
    ZTK_ARG_NUM_REG_CONNECTIONS,
    ZTK_ARG_NUM_REG_INPUT_CONNECTIONS,
    ZTK_ARG_NUM_REG_OUTPUT_CONNECTIONS,
    ZTK_ARG_OPTIMIZATIONS,
    ZTK_ARG_ORIGIN,
    ZTK_ARG_ORIGIN_X,
    ZTK_ARG_ORIGIN_Y,
    ZTK_ARG_PARENT,
    ZTK_ARG_PARTITION,
    ZTK_ARG_PARTITION_NAME,
    ZTK_ARG_PARTITIONS,
    ZTK_ARG_PERCENT_TO_PARTITION,
    ZTK_ARG_PERSONAS,
    ZTK_ARG_POST_FIT,
    ZTK_ARG_POST_SYNTH,
    ZTK_ARG_PRESERVATION_LEVEL,
    ZTK_ARG_PRESERVE_HIGH_SPEED_TILES,
    ZTK_ARG_PRIORITY,
    ZTK_ARG_PROMOTE_ASSIGNMENTS,
    ZTK_ARG_ZXP,
    ZTK_ARG_ZXP_FILE,
    ZTK_ARG_RANDOM_MODE,
    ZTK_ARG_RECONFIGURABLE,
    ZTK_ARG_REG,
    ZTK_ARG_REGION,
    ZTK_ARG_REPORT_FILE,
    ZTK_ARG_RESERVED,
    ZTK_ARG_ROOT_REGION,
    ZTK_ARG_ROOTS,
    ZTK_ARG_ROUTING,
    ZTK_ARG_SMALL_RAM,
    ZTK_ARG_STATE,
    ZTK_ARG_STDOUT,
    ZTK_ARG_SUPPORTS,
    ZTK_ARG_TO,
    ZTK_ARG_TOP_LEVEL,
    ZTK_ARG_UPDATE_ASSIGNMENTS,
    ZTK_ARG_UPDATE_TESSEL,
    ZTK_ARG_USE_PLACEHOLDERS,
    ZTK_ARG_USE_TIMING,
    ZTK_ARG_USE_TIMING_WITHOUT_EXPORT,
    ZTK_ARG_WIDTH,
    ZTK_ARG_EMPTY_WORD,
};

/// The name of an option id from 1 to 98.
const char* ztk_auto_argument_enum_to_name(int argument);

/// What a command's handler does once its words fit the definition: TCL_OK or TCL_ERROR.
using ZTK_TCL_HANDLER = int (*)(Tcl_Interp* interp, const KTCL_ARGS& args);

/// One command definition, with the handler shared by the command and its aliases.
struct ZTK_TCL_COMMAND {
    const char* category;
    const char* name;
    bool takes_objects; ///< registered as a Tcl object procedure, else as a string procedure
    ZTK_TCL_HANDLER handler;
    std::vector<KTCL_OPTION_ENTRY> options;
    std::vector<std::vector<int>> exclusive_groups = {};
    std::vector<std::vector<int>> required_groups = {};
};

/// The definition of a command by its main name; null for a name that has none.
const ZTK_TCL_COMMAND* ztk_tcl_find_command(std::string_view name);
/// The command object of a definition, made at the command's first call and kept until the library is unloaded.
const KTCL_CMD& ztk_tcl_get_cmd(const ZTK_TCL_COMMAND& command);
/// The option id that an option word, without its dash, stands for in the command: the option of that very name,
/// else the one option that begins with it; 0 for a word that is neither, 99 for an empty word.
int ztk_auto_argument_name_to_enum(const ZTK_TCL_COMMAND& command, const char* word);

/// The frame of every handler: checks the words against the definition and runs the handler, unless that fails or
/// the call asked for help.
int ztk_tcl_process_arguments(KTCL_ARGS* args, const ZTK_TCL_COMMAND& command, bool* answered, int objc,
                              Tcl_Obj* const objv[]);
int ztk_tcl_process_arguments(KTCL_ARGS* args, const ZTK_TCL_COMMAND& command, bool* answered, int argc,
                              const char* argv[]);
/// The procedures that every command is registered with; the client data is its ZTK_TCL_COMMAND.
int ztk_tcl_run_object_command(ClientData command, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);
int ztk_tcl_run_string_command(ClientData command, Tcl_Interp* interp, int argc, const char* argv[]);
