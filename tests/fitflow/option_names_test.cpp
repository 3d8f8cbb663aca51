// How the fitter's Tcl commands read the names of their options and values.

#include "comp/fit2/fit2_commands.h"

#include <gtest/gtest.h>

namespace {

struct OPTION_WORD {
    const char* command;
    const char* word;
    int option;
};

// clang-format off
const OPTION_WORD k_option_words[] = {
    // The help options: "h" is one of its own, and the others are shortened from their second letter on.
    {"delete_fitter_netlist", "h", KTCL_OPTION_H},
    {"delete_fitter_netlist", "he", KTCL_OPTION_HELP},
    {"delete_fitter_netlist", "help", KTCL_OPTION_HELP},
    {"delete_fitter_netlist", "l", KTCL_OPTION_LONG_HELP},
    {"delete_fitter_netlist", "long_hel", KTCL_OPTION_LONG_HELP},
    {"delete_fitter_netlist", "helpx", KTCL_OPTION_UNKNOWN},
    // A shortened word stands for the option of the command that begins with it.
    {"create_fitter_netlist", "r", FIT2_ARG_READ_SETTINGS_FILES},
    {"create_fitter_netlist", "read_settings_file", FIT2_ARG_READ_SETTINGS_FILES},
    {"create_fitter_netlist", "par", FIT2_ARG_PART},
    {"fit_create_timing_netlist", "r", FIT2_ARG_REQUEST_TYPE},
    {"fit_supports_tcl_fitter_flow", "f", FIT2_ARG_FAMILY},
    {"commit_fitter_netlist", "w", FIT2_ARG_WRITE_SETTINGS_FILES},
    {"fit_place_periphery", "mo", FIT2_ARG_MODE},
    // A name of the library's that the command does not take is no option of the command's, in full or shortened.
    {"create_fitter_netlist", "mode", KTCL_OPTION_UNKNOWN},
    {"create_fitter_netlist", "m", KTCL_OPTION_UNKNOWN},
    {"fit_place_periphery", "part", KTCL_OPTION_UNKNOWN},
    // A prefix that two options share stands for neither.
    {"fit_create_timing_netlist", "f", KTCL_OPTION_UNKNOWN},
    {"fit_create_timing_netlist", "force", KTCL_OPTION_UNKNOWN},
    {"fit_create_timing_netlist", "force_t", KTCL_OPTION_UNKNOWN},
    {"fit_create_timing_netlist", "force_ti", FIT2_ARG_FORCE_TIMING_NETLIST_CREATION},
    {"fit_create_timing_netlist", "force_td", FIT2_ARG_FORCE_TDB_NETLIST_BUILDS_FROM_SCRATCH},
    {"fit_create_timing_netlist", "force_post_map_routing", FIT2_ARG_FORCE_POST_MAP_ROUTING},
    // No word at all.
    {"fit_create_timing_netlist", "", FIT2_ARG_EMPTY},
    {"fit_create_timing_netlist", nullptr, FIT2_ARG_EMPTY},
};
// clang-format on

} // namespace

TEST(FitterOptionNames, EachCommandTakesItsOwnOptionsInFullOrByAPrefixOfOneAlone)
{
    for (const auto& [command, word, option] : k_option_words)
        EXPECT_EQ(fit2_command_option_resolver(command, word), option) << command << " -" << (word ? word : "(null)");
}

TEST(FitterOptionNames, TheLibrarysNamesAreTakenOnlyInFull)
{
    EXPECT_EQ(fit2_auto_argument_name_to_enum("mode"), FIT2_ARG_MODE);
    EXPECT_EQ(fit2_auto_argument_name_to_enum("mod"), KTCL_OPTION_UNKNOWN);
    EXPECT_EQ(fit2_auto_argument_name_to_enum(""), FIT2_ARG_EMPTY);
    EXPECT_EQ(fit2_auto_value_name_to_enum("interactive"), FIT2_VALUE_INTERACTIVE);
    EXPECT_EQ(fit2_auto_value_name_to_enum("slow"), FIT2_VALUE_SLOW);
    EXPECT_EQ(fit2_auto_value_name_to_enum("inter"), FIT2_VALUE_NONE);
    EXPECT_EQ(fit2_auto_value_name_to_enum(nullptr), FIT2_VALUE_EMPTY);
    for (int number = 1; number < FIT2_ARG_EMPTY; ++number)
        EXPECT_EQ(fit2_auto_argument_name_to_enum(fit2_auto_argument_enum_to_name(number)), number);
    for (int number = 1; number < FIT2_VALUE_EMPTY; ++number)
        EXPECT_EQ(fit2_auto_value_name_to_enum(fit2_auto_value_enum_to_name(number)), number);
}
