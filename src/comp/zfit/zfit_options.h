// The options of the legacy fitter. Each has a name on the command line and a Tcl command that applies it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ZFIT_FRAMEWORK;
enum ACF_VARIABLE_TYPE_ENUM : int;

// The arguments of the package's commands.
enum ZFIT_LEGACY_FLOW_AUTO_ARGUMENT_ENUM : int {
    ZFIT_ARG_NONE = 0,
    ZFIT_ARG_DEVICE = 4,
    ZFIT_ARG_EARLY_TIMING_ESTIMATE,
    ZFIT_ARG_EFFORT,
    ZFIT_ARG_INNER_NUM,
    ZFIT_ARG_ONE_FIT_ATTEMPT,
    ZFIT_ARG_OPTIMIZE_IO_REGISTER_FOR_TIMING,
    ZFIT_ARG_OVERRIDE_BACK_ANNOTATION_LEVEL,
    ZFIT_ARG_PACK_REGISTER,
    ZFIT_ARG_READ_OPTION,
    ZFIT_ARG_SEED,
    ZFIT_ARG_TDC,
    ZFIT_ARG_WRITE_OPTION,
};

const char* zfit_legacy_flow_auto_argument_enum_to_name(int argument);

enum class ZFIT_VALUE_KIND { NONE, ON_OFF, OPTIONAL, REQUIRED };

struct ZFIT_OPTION {
    const char* name;
    const char* command;
    const char* handler; // as the debug channel calls it
    const char* help;
    ZFIT_VALUE_KIND kind = ZFIT_VALUE_KIND::NONE;
    ZFIT_LEGACY_FLOW_AUTO_ARGUMENT_ENUM argument = ZFIT_ARG_NONE;
    const char* value_text = nullptr;
    ACF_VARIABLE_TYPE_ENUM variable = {};
    std::vector<const char*> aliases = {};
    // The effect: these flags are set, and then the function is called, which may refuse the value.
    std::vector<bool ZFIT_FRAMEWORK::*> flags = {};
    // The option's set of values, beyond on|off for an ON_OFF option; a value outside it has no effect at all.
    bool (*accepts)(const std::string& value) = nullptr;
    bool (*apply)(const ZFIT_OPTION& option, const std::string& value) = nullptr;
};

// The variable that an option, or one of its other names, assigns; none for an option that is no assignment. An
// internal error for a name that is no option's.
ACF_VARIABLE_TYPE_ENUM zfit_options_get_acf_variable(std::string_view name);

// In the order of the package's commands.
std::span<const ZFIT_OPTION> zfit_options();
// What the option's values look like, for help and errors: "on|off" for an ON_OFF option.
const char* zfit_option_values(const ZFIT_OPTION& option);
// Records the option for the runs to come. False when the value is refused.
bool zfit_apply_option(const ZFIT_OPTION& option, const std::string& value);
