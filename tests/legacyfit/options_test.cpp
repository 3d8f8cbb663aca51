/*
 * Sets fitter options through their Tcl commands and follows the values from parsing to the
 * framework, the compile and the settings file. Refused values have to leave the framework as it
 * was. Accepted ones stay in the process-wide ZFIT_FRAMEWORK, so within a test each call adds to
 * what the earlier ones set, and several tests depend on that.
 */
#include "comp/zfit/zfit_framework.h"
#include "comp/zfit/zfit_options.h"
#include "platform/frame/zcu_framework.h"
#include "support/flows/test_flow.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pair;

TEST(LegacyOptions, AssignmentsReachTheCompileAndTheSettingsFile)
{
    TEST_FLOW flow("demo", "::palvor::legacy_fitter");
    flow.synthesize();
    // The seed is given twice, and the later 7 has to win over 3. The line breaks inside the
    // strings separate Tcl commands just as the semicolons do, so they cannot be dropped.
    flow.run(
        "fit_process_effort_option FAST; fit_process_tdc_option On; fit_process_seed_option 3\n"
        "fit_process_seed_option 7; fit_process_one_fit_option on; fit_process_packed_register_option minimize_area\n"
        "fit_process_device_option SR6KQ100C6; fit_process_auto_option; run_legacy_fitter_flow");

    const auto facade = flow.load();
    const auto value_of = [&](ACF_VARIABLE_TYPE_ENUM variable) {
        return HDB_OPTION::get_option(facade->get_cap_instance(), variable)->get_value_str();
    };
    // Some words are translated on the way: FAST is stored as FAST FIT and On as
    // NORMAL_COMPILATION, while minimize_area arrives unchanged.
    EXPECT_EQ(value_of(ACF_FITTER_EFFORT), "FAST FIT");
    EXPECT_EQ(value_of(ACF_TIMING_DRIVEN_COMPILATION), "NORMAL_COMPILATION");
    EXPECT_EQ(value_of(ACF_REGISTER_PACKING), "minimize_area");
    EXPECT_EQ(facade->get_chip_entry()->get_device_name(), "SR6KQ100C6");
    EXPECT_THAT(read_text_file("demo.zsf"), AllOf(HasSubstr("SEED = 7"), HasSubstr("DEVICE = SR6KQ100C6")));
}

TEST(LegacyOptions, TheSettingsFileIsNeitherReadNorWrittenWhenSwitchedOff)
{
    TEST_FLOW flow("demo", "::palvor::legacy_fitter");
    flow.synthesize();
    // Changed after synthesis, so the stored compile and the settings file name different parts.
    // The part of the fitted chip then tells which of the two a run has used.
    flow.edit("demo.zsf", "SR1K5Q64C6", "SR6KQ100C6");
    flow.open();
    const std::string settings = read_text_file("demo.zsf");
    flow.run("fit_process_auto_option; fit_process_seed_option 3; fit_process_write_assignment_option OFF\n"
             "fit_process_read_assignment_option on; run_legacy_fitter_flow");
    EXPECT_EQ(flow.load()->get_chip_entry()->get_device_name(), "SR6KQ100C6");

    // Only reading is switched off here. Writing is still off from the run before, so the file has
    // to be unchanged after both runs, without the seed of 3.
    flow.run("fit_process_read_assignment_option Off; run_legacy_fitter_flow");
    EXPECT_EQ(flow.load()->get_chip_entry()->get_device_name(), "SR1K5Q64C6");
    EXPECT_EQ(read_text_file("demo.zsf"), settings);
}

TEST(LegacyOptions, APartitionKeepsItsFirstLevelAndAValueNeedsOneEqualsSign)
{
    const TEST_FLOW flow("demo", "::palvor::legacy_fitter");
    // Either side of the sign may be empty: top= gives an empty level and =2 an empty name. For
    // a=1 followed by a=2 the first level stays, so the map holds a with 1.
    flow.run("foreach value {top= =2 a=1 a=2} {fit_process_partition_preserve $value}");
    // These have two signs, no sign and, as {} is an empty word in Tcl, no text at all. None of
    // them may add an entry to the map.
    for (const std::string value : {"a=b=c", "ab", "{}"})
        EXPECT_THAT(flow.run_failing("fit_process_partition_preserve " + value), HasSubstr("name=level"));
    EXPECT_THAT(*ZFIT_FRAMEWORK::instance()->m_partition_preserves,
                ElementsAre(Pair("", "2"), Pair("a", "1"), Pair("top", "")));
}

TEST(LegacyOptions, AValueOutsideTheOptionsSetIsAnErrorThatNamesBoth)
{
    const TEST_FLOW flow("demo", "::palvor::legacy_fitter");
    struct CASE {
        const char* command;
        const char* value;
        bool is_taken;
    };
    // Switches ignore case and take only on and off. The inner number has to be finite, above zero
    // and not too large: 0.5 and 100 pass, while 0, -2, inf and 1e300 do not.
    constexpr CASE k_cases[] = {
        {"fit_process_write_assignment_option", "On", true}, {"fit_process_write_assignment_option", "2", false},
        {"fit_process_read_assignment_option", "off", true}, {"fit_process_read_assignment_option", "", false},
        {"fit_process_one_fit_option", "yes", false},        {"fit_process_inner_num_option", "0.5", true},
        {"fit_process_inner_num_option", "100", true},       {"fit_process_inner_num_option", "NaN", false},
        {"fit_process_inner_num_option", "inf", false},      {"fit_process_inner_num_option", "1e300", false},
        {"fit_process_inner_num_option", "0", false},        {"fit_process_inner_num_option", "-2", false},
        {"fit_process_inner_num_option", "2x", false},       {"fit_process_partition_preserve", "top=", true},
        {"fit_process_partition_preserve", "=", false},
    };
    for (const auto& [command, value, is_taken] : k_cases) {
        // The doubled braces print as single ones, giving for example fit_process_inner_num_option
        // {2x}. They keep an empty value as an argument of its own, which would otherwise vanish
        // from the call.
        const std::string call = fmt::format("{} {{{}}}", command, value);
        if (is_taken) {
            flow.run(call);
            continue;
        }
        const std::string error = flow.run_failing(call);
        EXPECT_THAT(error, HasSubstr(fmt::format("\"{}\" for ", value))) << call;
        // Looks the option up by its command to learn the name that the error must contain. The
        // result is used without a check, so each refused command in the table has to exist in
        // zfit_options().
        const auto option = std::ranges::find(zfit_options(), std::string_view(command), &ZFIT_OPTION::command);
        EXPECT_THAT(error, HasSubstr(option->name)) << call;
    }
    EXPECT_THAT(*ZFIT_FRAMEWORK::instance()->m_partition_preserves, ElementsAre(Pair("top", "")));
}

TEST(LegacyOptions, HelpAndRefusedCallsDoNothing)
{
    const TEST_FLOW flow("demo", "::palvor::legacy_fitter");
    // The count covers all commands with this prefix, so adding or removing an option means
    // changing it.
    EXPECT_EQ(flow.run("llength [info commands fit_process_*]"), "24");
    flow.run("run_legacy_fitter_flow -h; fit_process_eco_option -long");
    // One command takes no value and is given one, the other needs a value and gets none. Both
    // calls must fail before they set anything.
    flow.run_failing("fit_process_eco_option now");
    flow.run_failing("fit_process_device_option");
    EXPECT_FALSE(ZFIT_FRAMEWORK::instance()->m_eco);
    EXPECT_TRUE(flow.messages.all().empty());
}

TEST(LegacyOptions, AnOptionIsFoundByAnyOfItsNames)
{
    EXPECT_EQ(zfit_options_get_acf_variable("seed"), ACF_SEED);
    // A known name without an assignment variable gives the zero value, whereas an unknown name
    // ends the process. The device option goes by the name part here, so device itself is unknown.
    EXPECT_EQ(zfit_options_get_acf_variable("part"), ACF_VARIABLE_TYPE_ENUM{});
    EXPECT_EQ(zfit_options_get_acf_variable("export_settings_files"), ACF_VARIABLE_TYPE_ENUM{});
    EXPECT_DEATH(zfit_options_get_acf_variable("device"), "Cannot find option for device");
}

TEST(LegacyOptions, AnOptionHoldsForEveryLaterRunOfTheProcess)
{
    TEST_FLOW flow("demo", "::palvor::legacy_fitter");
    flow.synthesize();
    flow.run("fit_process_auto_option; run_legacy_fitter_flow");
    flow.messages.clear();
    ZCU_FRAMEWORK* framework = ZCU_FRAMEWORK::get_zcu_instance();
    framework->set_project("elsewhere/demo.zsf");
    // No option is given this time. Message 119006 can therefore only come from the automatic
    // device choice set for the first run, which still holds.
    flow.run("run_legacy_fitter_flow");
    EXPECT_EQ(framework->get_project(), "demo");
    EXPECT_TRUE(flow.messages.has(119006));
    EXPECT_FALSE(flow.messages.has(171004));
}
