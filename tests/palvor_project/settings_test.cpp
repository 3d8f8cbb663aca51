#include "platform/base/environment.h"
#include "support/base/test_support.h"
#include "support/project/test_project.h"

using testing::ElementsAre;
using testing::HasSubstr;

TEST(Catalogue, HasARowForEveryVariable)
{
    EXPECT_EQ(acf_get_variables().size(), id_list(ACF_VARIABLE_INVALID).size() - 1);
    for (const ACF_VARIABLE_TYPE_ENUM variable : acf_get_variables()) {
        if (const char* value = acf_get_default_value(variable)) {
            EXPECT_EQ(acf_check_value(variable, value), "");
        }
    }
    EXPECT_TRUE(std::ranges::is_sorted(acf_get_variables()));
}

TEST(CatalogueDeathTest, AVariableWithoutARowIsAnInternalError)
{
    const ACF_VARIABLE_TYPE_ENUM last = acf_get_variables().back();
    for (const ACF_VARIABLE_TYPE_ENUM variable :
         {ACF_VARIABLE_INVALID, static_cast<ACF_VARIABLE_TYPE_ENUM>(last + 1), static_cast<ACF_VARIABLE_TYPE_ENUM>(-1)})
        EXPECT_DEATH(acf_get_value_kind(variable), "not in the catalogue") << variable;
}

TEST(SettingsFile, ReadsEveryFormOfLine)
{
    const ACF_SETTINGS settings = parse_test_settings("# A comment\r\n"
                                                      "fitter_effort=Fast Fit   # another\r\n"
                                                      "IO_STANDARD led[*] = 2.5 V\n"
                                                      "DUPLICATE_ATOM a|q -> \"b c\" = \"copy #\"\"1\"\"\"\n"
                                                      "[region \"left half\"]\n"
                                                      "  XR_MEMBER counter:low\n"
                                                      "  XR_RESERVED\n"
                                                      "[project]\n"
                                                      "SEED = -4");
    EXPECT_THAT(
        settings.get_assignments(),
        ElementsAre(ACF_ASSIGNMENT{ACF_FITTER_EFFORT, "Fast Fit"}, ACF_ASSIGNMENT{ACF_IO_STANDARD, "2.5 V", "led[*]"},
                    ACF_ASSIGNMENT{ACF_DUPLICATE_ATOM, "copy #\"1\"", "b c", "a|q"},
                    ACF_ASSIGNMENT{ACF_XR_MEMBER, "", "counter:low", "", "left half"},
                    ACF_ASSIGNMENT{ACF_XR_RESERVED, "ON", "", "", "left half"}, ACF_ASSIGNMENT{ACF_SEED, "-4"}));

    ACF_SETTINGS rewritten;
    for (const ACF_ASSIGNMENT& assignment : settings.get_assignments())
        rewritten.set(assignment);
    EXPECT_THAT(parse_test_settings(rewritten.to_text()).get_assignments(),
                testing::UnorderedElementsAreArray(settings.get_assignments()));
}

TEST(SettingsFile, NamesTheLineOfAFault)
{
    const std::pair<const char*, const char*> cases[] = {
        {"\nSEEED = 1", ":2: unknown assignment \"SEEED\""},
        {"SEED = 99999999999", ":1: SEED takes a 32-bit integer, not \"99999999999\""},
        {"SEED", ":1: SEED needs \"= <value>\""},
        {"SEED clk = 1", ":1: SEED takes no name"},
        {"LOCATION = PIN_A1", ":1: LOCATION needs the name that it applies to"},
        {"LOCATION a -> b = PIN_A1", ":1: LOCATION takes no source"},
        {"LOCATION a||b = PIN_A1", ":1: the name \"a||b\" has an empty level"},
        {"FITTER_EFFORT = HIGH", ":1: FITTER_EFFORT takes one of STANDARD_FIT, FAST_FIT, AUTO_FIT, not \"HIGH\""},
        {"AUTO_RESTART = maybe", ":1: AUTO_RESTART takes ON or OFF"},
        {"TOP_ENTITY = \"top", ":1: a closing quote is missing"},
        {"TOP_ENTITY = \"top\" level", ":1: unexpected \"level\""},
        {"FAMILY = Nonesuch", ":1: unknown family \"Nonesuch\""},
        {"DEVICE = X1", ":1: unknown part \"X1\""},
        {"IO_STANDARD a = 7 V", ":1: unknown I/O standard \"7 V\""},
        {"[chip x]", ":1: a section starts with [region <name>]"},
        {"[partition p]\nXR_WIDTH = 2", ":2: XR_WIDTH belongs in a [region <name>] section"},
        {"[region r]\nSEED = 2", ":2: SEED belongs before the first section or after [project]"},
        {"[region r]\nXR_WIDTH = 0", ":2: XR_WIDTH must be between 1 and 10000, not 0"},
        {"[region r]\nXR_ORIGIN = 3,4", ":2: XR_ORIGIN takes a place such as X3_Y4"},
        {"[region r]\nXR_PARENT = s", ":2: there is no region \"s\""},
        {"[region r]\nXR_PARENT = s\n[region s]\nXR_PARENT = r", ":2: region \"r\" lies inside itself"},
        {"[region r]\nXR_MEMBER e:a\n[region s]\nXR_MEMBER a", ":4: \"a\" belongs to region \"r\" already"},
        {"[partition p]\nPARTITION_NETLIST = EMPTY", ":2: partition \"p\" has no PARTITION_INSTANCE"},
        {"[partition p]\nPARTITION_INSTANCE a*", ":2: PARTITION_INSTANCE takes no wildcards"},
    };
    for (const auto& [text, expected] : cases) {
        std::string error;
        EXPECT_FALSE(ACF_SETTINGS::parse(text, "top.zsf", &error)) << text;
        EXPECT_THAT(error, testing::StartsWith(std::string("top.zsf") + expected));
    }
}

TEST(Project, WritesChangedSettingsAndKeepsTheUsersText)
{
    TEMP_FOLDER folder;
    write_text_file("fast.zsf", "# Mine\nseed  = 1  # lucky\n\n[region r]\nXR_WIDTH = 2\n");
    std::string error;
    const auto project = PJC_PROJECT::open(".", "demo", "fast", &error);
    ASSERT_TRUE(project) << error;
    EXPECT_THAT(gen_get_db_dir_full_name(), testing::EndsWith("db/fast"));

    ACF_SETTINGS& settings = project->get_active_revision()->get_settings();
    settings.set({ACF_SEED, "1"});
    EXPECT_FALSE(settings.is_modified());
    settings.set({ACF_SEED, "2"});
    settings.set({ACF_DEVICE, "AUTO"});
    settings.set({.variable = ACF_XR_HEIGHT, .value = "3", .section = "r"});
    ASSERT_TRUE(project->get_active_revision()->write_settings(&error));
    EXPECT_EQ(read_text_file("fast.zsf"),
              "# Mine\nSEED = 2 # lucky\nDEVICE = AUTO\n\n[region r]\nXR_WIDTH = 2\nXR_HEIGHT = 3\n");

    EXPECT_FALSE(PJC_PROJECT::open(".", "demo", "", &error));
    EXPECT_THAT(error, HasSubstr("demo.zsf"));
    EXPECT_FALSE(project->set_active_revision("../fast", &error));
    EXPECT_EQ(PJC_PROJECT::get_current_project(), project);
}
