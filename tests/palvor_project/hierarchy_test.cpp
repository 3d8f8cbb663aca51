#include "platform/base/file_system.h"
#include "platform/base/ztl_object_pool.h"
#include "platform/persist/pdb_checksum.h"
#include "platform/persist/pdb_file.h"
#include "platform/project/hdb_hpath.h"
#include "platform/project/idb_database.h"
#include "platform/project/logdb_database.h"
#include "support/base/test_support.h"
#include "support/project/test_project.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::string value_of(const HDB_OPTION_INTERFACE* place, ACF_VARIABLE_TYPE_ENUM variable, bool inherit = true)
{
    const HDB_OPTION* option = HDB_OPTION::get_option(place, variable, inherit);
    return option ? option->get_value_str() : "unset";
}

// Writes a database whose contents were edited with its checksum made right again, as a hand-made file has it.
void write_edited_database(const std::string& path, std::string bytes)
{
    // The envelope ends with the checksum of the contents, 8 bytes long.
    constexpr std::size_t k_checksum_offset = 24;
    const std::uint64_t checksum = pdb_checksum(std::string_view(bytes).substr(k_pdb_envelope_bytes));
    std::memcpy(bytes.data() + k_checksum_offset, &checksum, sizeof checksum);
    write_text_file(path, bytes);
}

} // namespace

TEST(InstanceName, IsOneObjectUnderEitherFormOfItsPath)
{
    TEST_PROJECT project;
    HDB_INSTANCE_NAME* name = project.name("cpu:core|alu:adder|sum[3:0]");
    EXPECT_EQ(project.name("core|adder|sum[3:0]"), name);
    EXPECT_EQ(name->get_short_hpath(), "cpu:core|alu:adder|sum[3:0]");
    EXPECT_EQ(name->get_short_hpath(HDB_HPATH_NO_ENTITIES), "core|adder|sum[3:0]");
    EXPECT_EQ(name->get_hpath_to_root(), "|top|cpu:core|alu:adder|sum[3:0]");
    EXPECT_EQ(name->get_hierarchy_path(project.name("core")), "alu:adder|sum[3:0]");
    EXPECT_EQ(name->get_hierarchy_depth(), 3);
    // Writers of many paths append each to their text, after what is there.
    std::string text = "q = ";
    name->append_short_hpath(text);
    EXPECT_EQ(text, "q = cpu:core|alu:adder|sum[3:0]");
    EXPECT_EQ(project.name("core||sum"), nullptr);
    // A level of one name, and levels of which only some name their entity.
    EXPECT_EQ(project.name("solo")->get_short_hpath(), "solo");
    EXPECT_EQ(project.name("bus|io:pad|q")->get_short_hpath(), "bus|io:pad|q");
    EXPECT_EQ(project.name("bus|io:pad|q")->get_hierarchy_path(project.name("bus")), "io:pad|q");

    HDB_INSTANCE_NAME* copy = name->create_synthesized_name("DUP");
    EXPECT_EQ(copy->get_short_hpath(), "cpu:core|alu:adder|sum[3:0]~DUP");
    EXPECT_EQ(copy->get_synthesis_source(), name);
    EXPECT_EQ(name->create_synthesized_name("DUP"), copy);
    EXPECT_FALSE(name->insert_child(project.name("core")));
}

// A level names its entity before its first colon, unless a bracket comes first: the colon is then a bus's range.
TEST(InstanceName, ALevelNamesItsEntityBeforeAColonOutsideBrackets)
{
    const std::tuple<std::string_view, std::string_view, std::string_view> cases[] = {
        {"lut5", "", "lut5"},
        {"unit:u0", "unit", "u0"},
        {"sum[3:0]", "", "sum[3:0]"},
        {"alu:sum[3:0]", "alu", "sum[3:0]"},
        {"a[1]:b", "", "a[1]:b"},
        {":x", "", "x"},
        {"x:", "x", ""},
        {"a:b:c", "a", "b:c"},
        {"", "", ""},
    };
    for (const auto& [level, entity, instance] : cases) {
        const HDB_HLEVEL parsed = HDB_HLEVEL::parse(level);
        EXPECT_EQ(parsed.entity, entity) << level;
        EXPECT_EQ(parsed.instance, instance) << level;
    }
}

// Enough children that a parent keeps an index of them, which grows, and names leaving from all over it.
TEST(InstanceName, FindsEachOfManyChildrenAsTheyComeAndGo)
{
    TEST_PROJECT project;
    HDB_INSTANCE_NAME* unit = project.name("unit:u");
    HDB_INSTANCE_NAME* other = project.name("other");
    std::vector<HDB_INSTANCE_NAME*> children;
    for (int number = 0; number < 300; ++number)
        children.push_back(unit->create_child("lut" + std::to_string(number)));

    const auto moves = [](int number) { return number % 3 == 0 || number % 7 == 0; };
    for (int number = 0; number < 300; ++number) {
        if (moves(number)) {
            ASSERT_TRUE(other->insert_child(children[number]));
        }
    }
    for (int number = 0; number < 300; ++number) {
        const std::string unit_name = "lut" + std::to_string(number);
        EXPECT_EQ(unit->find_in_children(unit_name), moves(number) ? nullptr : children[number]) << unit_name;
        EXPECT_EQ(other->find_in_children(unit_name), moves(number) ? children[number] : nullptr) << unit_name;
    }
    EXPECT_EQ(unit->get_children().size() + other->get_children().size(), 300u);
    EXPECT_EQ(unit->get_children().front(), children[1]);
    EXPECT_EQ(other->get_children()[2], children[6]);

    // A name that leaves and comes back is found again, and its unit name stays taken while it is there.
    ASSERT_TRUE(unit->insert_child(children[0]));
    EXPECT_EQ(project.name("u|lut0"), children[0]);
    EXPECT_EQ(unit->get_children().back(), children[0]);
    EXPECT_FALSE(unit->insert_child(other->create_child("lut1")));
    EXPECT_TRUE(unit->remove_child(children[5]));
    EXPECT_EQ(unit->find_in_children("lut5"), nullptr);
    EXPECT_EQ(unit->create_child("lut5")->get_parent(), unit);
    EXPECT_NE(unit->find_in_children("lut5"), children[5]);
}
// A parent read from a database has all its children before any search: one leaves before the first search, which
// then finds each of the others, and comes back.
TEST(InstanceName, FindsTheChildrenOfANameReadFromADatabase)
{
    TEMP_FOLDER folder;
    TEST_PROJECT project;
    HDB_INSTANCE_NAME* unit = project.name("unit:u");
    for (int number = 0; number < 300; ++number)
        unit->create_child("lut" + std::to_string(number));
    project.cap()->write_pdb("names.hdb");

    const auto loaded = HDB_CMP_ACTION_PT_INSTANCE::read_pdb("names.hdb");
    HDB_INSTANCE_NAME* read_unit = loaded->get_rooted_at()->find_in_children("u");
    ASSERT_NE(read_unit, nullptr);
    HDB_INSTANCE_NAME* leaving = read_unit->get_children()[7];
    HDB_INSTANCE_NAME* last = read_unit->get_children().back();
    ASSERT_TRUE(read_unit->remove_child(leaving));
    EXPECT_EQ(read_unit->get_children().back(), last);
    for (int number = 0; number < 300; ++number) {
        const std::string unit_name = "lut" + std::to_string(number);
        const HDB_INSTANCE_NAME* child = read_unit->find_in_children(unit_name);
        EXPECT_EQ(child ? child->get_unit_name() : "none", number == 7 ? "none" : unit_name);
    }
    EXPECT_TRUE(read_unit->insert_child(leaving));
    EXPECT_EQ(read_unit->find_in_children("lut7"), leaving);
}

// Two children of one parent with one unit name, which only a hand-made file holds, would leave one of them out of
// every search by its path.
TEST(InstanceName, ARepeatedChildOfAParentReadFromADatabaseIsRefused)
{
    TEMP_FOLDER folder;
    TEST_PROJECT project;
    for (const char* path : {"u|left", "u|rite", "v|rite"})
        project.name(path);
    project.cap()->write_pdb("names.hdb");
    ASSERT_NO_THROW(HDB_CMP_ACTION_PT_INSTANCE::read_pdb("names.hdb"));

    std::string bytes = read_text_file("names.hdb");
    const std::size_t second = bytes.find("rite");
    ASSERT_NE(second, std::string::npos);
    bytes.replace(second, 4, "left");
    write_edited_database("names.hdb", bytes);
    EXPECT_THAT([] { HDB_CMP_ACTION_PT_INSTANCE::read_pdb("names.hdb"); },
                testing::ThrowsMessage<PDB_DATABASE_EXCEPTION>(
                    testing::HasSubstr("is damaged: a name is repeated among the children of its parent")));

    // The same unit name under another parent is no repetition.
    bytes.replace(second, 4, "rite");
    bytes.replace(bytes.find("rite", second + 4), 4, "left");
    write_edited_database("names.hdb", bytes);
    const auto loaded = HDB_CMP_ACTION_PT_INSTANCE::read_pdb("names.hdb");
    EXPECT_NE(loaded->get_rooted_at()->find_in_descendants("v|left"), nullptr);
}

// A file is checked once it has settled, and then stands for every file of the same bytes after the netlist's stamp;
// one that differs from it, however little, is checked again.
TEST(InstanceName, ARepeatedChildIsRefusedInAFileThatDiffersFromOneFoundSound)
{
    TEMP_FOLDER folder;
    TEST_PROJECT project;
    for (const char* path : {"u|left", "u|rite", "v|rite"})
        project.name(path);
    project.cap()->write_pdb("names.hdb");
    std::filesystem::last_write_time("names.hdb",
                                     std::filesystem::last_write_time("names.hdb") - std::chrono::hours(1));
    ASSERT_NO_THROW(HDB_CMP_ACTION_PT_INSTANCE::read_pdb("names.hdb"));

    project.cap()->write_pdb("stamped.hdb", PDB_STAMP{1, 2});
    const auto alike = HDB_CMP_ACTION_PT_INSTANCE::read_pdb("stamped.hdb");
    EXPECT_NE(alike->get_rooted_at()->find_in_descendants("v|rite"), nullptr);

    std::string bytes = read_text_file("names.hdb");
    bytes.replace(bytes.find("rite"), 4, "left");
    write_edited_database("edited.hdb", bytes);
    EXPECT_THAT([] { HDB_CMP_ACTION_PT_INSTANCE::read_pdb("edited.hdb"); },
                testing::ThrowsMessage<PDB_DATABASE_EXCEPTION>(
                    testing::HasSubstr("is damaged: a name is repeated among the children of its parent")));
}

TEST(NameManager, ResolvesIdsInTheTopActionPointAndNeverReusesThem)
{
    TEST_PROJECT project("DUPLICATE_ATOM a|x -> y = copy");
    const HDB_NAME_ID id = project.name("a|x")->get_id();
    HDB_INSTANCE_NAME* target = project.name("y");
    {
        HDB_CMP_ACTION_PT_INSTANCE other("old", "top");
        HDB_NAME_MGR::open_cap_inst(&other);
        EXPECT_EQ(HDB_NAME_MGR::get_iname(id), nullptr);
    }
    EXPECT_EQ(project.cap()->get_pt_to_pt_assignments(ACF_DUPLICATE_ATOM, {HDB_NAME_MGR::get_iname(id)}, target).size(),
              1u);

    HDB_NAME_MGR::destroy_iname(project.name("a")->get_id());
    EXPECT_EQ(HDB_NAME_MGR::get_iname(id), nullptr);
    EXPECT_TRUE(target->get_options().empty());
    EXPECT_GT(project.name("a|x")->get_id(), id);
}

TEST(Options, TheMostSpecificAssignmentWins)
{
    TEST_PROJECT project("MAX_FANOUT = 1\n"
                         "MAX_FANOUT core = 2\n"
                         "MAX_FANOUT core|d[1] = 3\n"
                         "MAX_FANOUT core|d = 4\n"
                         "MAX_FANOUT core|d* = 5\n"
                         "MAX_FANOUT cpu:*|dz? = 6\n"
                         "IO_STANDARD core = 2.5 V");
    const std::pair<const char*, const char*> cases[] = {
        {"x", "1"}, {"cpu:core|x", "2"}, {"core|d[1]", "3"}, {"core|d[2]", "4"}, {"core|dy", "5"}, {"core|dz1", "6"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(value_of(project.name(path), ACF_MAX_FANOUT), expected) << path;
    EXPECT_EQ(value_of(project.name("core|x"), ACF_MAX_FANOUT, false), "unset");
    EXPECT_EQ(value_of(project.name("core|x"), ACF_IO_STANDARD), "unset");

    const auto conflicts = project.cap()->get_wildcard_conflicts_table().at(ACF_MAX_FANOUT);
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts.at(project.name("core|dz1")->get_id()).front()->get_target_str(), "cpu:*|dz?");
}

// Where no name holds a variable, a look-up from a name goes straight to the default logic options; an option that
// binding gives a name, and its going, count at once.
TEST(Options, ANameWithoutTheVariableInItsHierarchyReadsTheDefaults)
{
    TEST_PROJECT project("MAX_FANOUT = 1");
    const HDB_INSTANCE_NAME* deep = project.name("cpu:core|alu:adder|q");
    EXPECT_EQ(value_of(deep, ACF_MAX_FANOUT), "1");
    EXPECT_EQ(value_of(deep, ACF_MAX_FANOUT, false), "unset");
    EXPECT_EQ(value_of(deep, ACF_IO_STANDARD), "unset");

    project.cap()->assign({ACF_MAX_FANOUT, "2", "core|adder"});
    EXPECT_EQ(value_of(deep, ACF_MAX_FANOUT), "2");
    EXPECT_EQ(value_of(project.name("cpu:core|x"), ACF_MAX_FANOUT), "1");
    project.cap()->set_settings(parse_test_settings("MAX_FANOUT = 3"));
    EXPECT_EQ(value_of(deep, ACF_MAX_FANOUT), "3");

    // The answer is kept until the defaults change: an assignment that replaces one, its removal, and a new one.
    HDB_ASSIGNMENT* replacing = project.cap()->assign({ACF_MAX_FANOUT, "4"});
    EXPECT_EQ(value_of(deep, ACF_MAX_FANOUT), "4");
    replacing->get_section()->destroy_assignment(replacing);
    EXPECT_EQ(value_of(deep, ACF_MAX_FANOUT), "unset");
    EXPECT_EQ(value_of(deep, ACF_IGNORE_MAX_FANOUT), "unset");
    project.cap()->assign({ACF_IGNORE_MAX_FANOUT, "ON"});
    EXPECT_EQ(value_of(deep, ACF_IGNORE_MAX_FANOUT), "ON");
}

// Action points made, read and destroyed on threads beside each other count the options that their names hold alike:
// a name below one that holds an option finds it on each thread and on the tool's thread after them. Each holds a
// settings stamp that no other has.
TEST(Options, NamesOnThreadsBesideEachOtherFindTheirOptions)
{
    constexpr int k_threads = 4;
    constexpr int k_rounds = 200;
    const auto make_and_read = [](std::vector<std::uint64_t>& stamps) {
        HDB_CMP_ACTION_PT_INSTANCE cap("beside", "top");
        const HDB_INSTANCE_NAME* deep = HDB_INSTANCE_NAME::create_name(cap.get_rooted_at(), "core|adder|q");
        cap.assign({ACF_MAX_FANOUT, "2", "core"});
        stamps.push_back(cap.get_settings_stamp());
        return value_of(deep, ACF_MAX_FANOUT);
    };
    std::vector<std::thread> threads;
    std::vector<std::vector<std::uint64_t>> stamps_by_thread(k_threads + 1);
    std::atomic<int> found = 0;
    for (int thread = 0; thread < k_threads; ++thread)
        threads.emplace_back([&, &stamps = stamps_by_thread[thread]] {
            const ZTL_OBJECT_POOL::THREAD_SCOPE pool;
            for (int round = 0; round < k_rounds; ++round)
                found += make_and_read(stamps) == "2" ? 1 : 0;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(found, k_threads * k_rounds);
    EXPECT_EQ(make_and_read(stamps_by_thread.back()), "2");

    std::vector<std::uint64_t> stamps;
    for (const std::vector<std::uint64_t>& of_thread : stamps_by_thread)
        stamps.insert(stamps.end(), of_thread.begin(), of_thread.end());
    std::ranges::sort(stamps);
    EXPECT_EQ(std::ranges::adjacent_find(stamps), stamps.end());
}

TEST(Options, ReadingMarksOnlyTheAssignmentInForce)
{
    TEST_PROJECT project;
    HDB_INSTANCE_NAME* name = project.name("q");
    const HDB_ASSIGNMENT* hidden = project.cap()->assign({ACF_FAST_INPUT_REGISTER, "OFF", "*"});
    const HDB_ASSIGNMENT* used = project.cap()->assign({ACF_FAST_INPUT_REGISTER, "ON", "q"});
    EXPECT_TRUE(HDB_BOOL_OPTION::is_on(name, ACF_FAST_INPUT_REGISTER));
    EXPECT_TRUE(used->test_flag(HDB_ASSIGNMENT::VISITED));
    EXPECT_FALSE(hidden->test_flag(HDB_ASSIGNMENT::VISITED));
    EXPECT_INTERNAL_ERROR(HDB_INT_OPTION::get_int_option(name, ACF_FAST_INPUT_REGISTER), "HDB", "wrong kind");
}

TEST(Options, AMovedOptionDoesNotComeBack)
{
    TEST_PROJECT project("IO_STANDARD inner = 2.5 V");
    project.name("pin")->adopt_option(project.name("inner")->get_options().at(0));
    project.cap()->assign({ACF_LOCATION, "PIN_A1", "pin"});
    project.name("twin")->duplicate_options_of(project.name("pin"));
    EXPECT_EQ(value_of(project.name("inner"), ACF_IO_STANDARD), "unset");
    EXPECT_EQ(value_of(project.name("twin"), ACF_IO_STANDARD), "2.5 V");
    EXPECT_EQ(value_of(project.name("twin"), ACF_LOCATION), "PIN_A1");
}

TEST(Options, NewSettingsReplaceTheOldButNotThoseOfTheCompiler)
{
    TEST_PROJECT project("SEED = 3\nAUTO_RESTART = ON");
    HDB_CMP_ACTION_PT_INSTANCE* cap = project.cap();
    cap->assign({ACF_DEVICE, "SOME_PART"});
    cap->assign({ACF_TRANSCEIVER_GROUP, "7", "rx"})->set_flag(HDB_ASSIGNMENT::FROM_COMPILER);
    EXPECT_EQ(cap->get_chip()->get_device()->get_name(), "SOME_PART");
    EXPECT_EQ(value_of(cap, ACF_AUTO_RESTART), "ON");
    EXPECT_EQ(value_of(cap->get_chip(), ACF_SEED), "unset");

    cap->set_settings(parse_test_settings("FITTER_EFFORT = fast fit"));
    EXPECT_EQ(value_of(cap, ACF_SEED), "unset");
    EXPECT_EQ(cap->get_chip()->get_device()->get_name(), "AUTO");
    EXPECT_EQ(HDB_ENUM_OPTION::get_enum_option(cap, ACF_FITTER_EFFORT)->get_value(), ACF_VALUE_FAST_FIT);
    EXPECT_EQ(value_of(cap, ACF_MIGRATION_REPORT), "OFF");
    EXPECT_EQ(value_of(project.name("rx"), ACF_TRANSCEIVER_GROUP), "7");
}

TEST(ActionPoint, SurvivesASaveAndALoad)
{
    TEMP_FOLDER folder;
    TEST_PROJECT project("SEED = 3\nLOCATION p* = PIN_A1\nDQ_GROUP strobe -> data = 8\n[region r]\nXR_MEMBER core");
    project.cap()->destroy_name(project.name("gone"));
    HDB_INSTANCE_NAME* copy = project.name("cpu:core|q")->create_synthesized_name("DUP");
    copy->get_flags().set_flag(HDB_INSTANCE_NAME_FLAG::FITTER_GENERATED);
    copy->duplicate_options_of(project.name("p1"));
    project.name("strobe")->set_alternate_name(project.name("dqs"));
    project.name("data[0]");
    project.name("lane[0]")->set_group(project.name("lane"));
    project.name("lane")->get_next_suffix_number();
    project.name("lane")->get_next_suffix_number();
    project.cap()->set_compile_status(HDB_STATUS_FITTED);
    HDB_SOURCE_FILE* source = project.cap()->create_source_file("core.v");
    project.cap()->get_file_dependencies().add_dependent(project.name("cpu:core")->get_id(), source);
    project.cap()->get_file_dependencies().add_secure_dependent(project.name("strobe")->get_id(), source);
    project.cap()->set_partition_md5(HDB_PARTITION_STAGE_FIT, "cpu:core", "0123");
    project.cap()->write_pdb("first.hdb");

    const auto loaded = HDB_CMP_ACTION_PT_INSTANCE::read_pdb("first.hdb");
    loaded->write_pdb("second.hdb");
    EXPECT_EQ(read_text_file("second.hdb"), read_text_file("first.hdb"));

    HDB_INSTANCE_NAME* root = loaded->get_rooted_at();
    const HDB_INSTANCE_NAME* name = loaded->get_instance_name(copy->get_id());
    EXPECT_EQ(name->get_short_hpath(), "cpu:core|q~DUP");
    EXPECT_EQ(name->get_synthesis_source(), root->find_in_descendants("core|q"));
    EXPECT_TRUE(name->check_flag(HDB_INSTANCE_NAME_FLAG::FITTER_GENERATED));
    EXPECT_EQ(value_of(name, ACF_LOCATION), "PIN_A1");
    EXPECT_EQ(value_of(root->create_child("p2"), ACF_LOCATION), "PIN_A1");
    EXPECT_EQ(root->find_in_children("strobe")->get_source_options().size(), 1u);
    EXPECT_EQ(root->find_in_children("strobe")->get_alternate_name(), root->find_in_children("dqs"));
    EXPECT_EQ(root->find_in_children("lane[0]")->get_group(), root->find_in_children("lane"));
    EXPECT_EQ(root->find_in_children("lane")->get_next_suffix_number(), 3);
    EXPECT_EQ(root->find_in_children("lane")->get_group(), nullptr);
    EXPECT_EQ(value_of(loaded.get(), ACF_SEED), "3");
    EXPECT_TRUE(loaded->test_compile_status(HDB_STATUS_FITTED));
    const HDB_FILE_DEPENDENCIES& dependencies = loaded->get_file_dependencies();
    EXPECT_THAT(dependencies.get_direct_dependents(root->find_in_descendants("core")->get_id()),
                testing::ElementsAre(loaded->find_source_file("core.v")));
    EXPECT_EQ(dependencies.get_secure_dependents().size(), 1u);
    EXPECT_EQ(loaded->get_raw_partition_md5(HDB_PARTITION_STAGE_FIT)->at("cpu:core"), "0123");
    EXPECT_EQ(loaded->get_raw_partition_md5(HDB_PARTITION_STAGE_SYNTHESIS), nullptr);

    write_text_file("first.hdb", read_text_file("first.hdb").substr(0, 100));
    EXPECT_THROW(HDB_CMP_ACTION_PT_INSTANCE::read_pdb("first.hdb"), PDB_DATABASE_EXCEPTION);
}

namespace {

// A tree with a name of every kind, assignments of a section, a chip, a region and an entity, an option between two
// names and a source file.
void make_tree(const TEST_PROJECT& project)
{
    project.name("cpu:core|q");
    project.name("cpu:core|r")->set_group(project.name("cpu:core"));
    project.name("strobe");
    project.name("data");
    project.cap()->create_source_file("core.v");
    project.cap()->set_partition_md5(HDB_PARTITION_STAGE_SYNTHESIS, "cpu:core", "0123");
    project.cap()->set_compile_status(HDB_STATUS_SYNTHESIZED);
    // The assignments find their names, as a write has them do first: an option made by hand before that is the
    // assignment's only option.
    project.cap()->get_all_assignments().front()->get_generated_options();
}

// The last assignment of the variable, in whichever section it lies.
HDB_ASSIGNMENT* assignment_of(const TEST_PROJECT& project, ACF_VARIABLE_TYPE_ENUM variable)
{
    HDB_ASSIGNMENT* last = nullptr;
    for (HDB_ASSIGNMENT* assignment : project.cap()->get_all_assignments())
        if (assignment->get_acf_type() == variable)
            last = assignment;
    return last;
}

// Each change of what the file holds, made through the public interface in a tree made by make_tree().
const std::pair<const char*, std::function<void(const TEST_PROJECT&)>> k_changes[] = {
    {"a new name", [](const TEST_PROJECT& project) { project.name("cpu:core|added"); }},
    {"a name's flags",
     [](const TEST_PROJECT& project) { project.name("strobe")->get_flags().set_flag(HDB_INSTANCE_NAME_FLAG::PIN); }},
    {"a destroyed name", [](const TEST_PROJECT& project) { project.cap()->destroy_name(project.name("data")); }},
    {"a name moved", [](const TEST_PROJECT& project) { project.name("cpu:core")->insert_child(project.name("data")); }},
    {"a name taken from its parent",
     [](const TEST_PROJECT& project) { project.cap()->get_rooted_at()->remove_child(project.name("data")); }},
    {"a group", [](const TEST_PROJECT& project) { project.name("strobe")->set_group(project.name("data")); }},
    {"a group taken away", [](const TEST_PROJECT& project) { project.name("cpu:core|r")->set_group(nullptr); }},
    {"an alternate name",
     [](const TEST_PROJECT& project) { project.name("strobe")->set_alternate_name(project.name("data")); }},
    {"a synthesized name", [](const TEST_PROJECT& project) { project.name("strobe")->create_synthesized_name("DUP"); }},
    {"a suffix number", [](const TEST_PROJECT& project) { project.name("strobe")->get_next_suffix_number(); }},
    {"an entity",
     [](const TEST_PROJECT& project) {
         project.name("data")->set_source_component(project.cap()->create_source_component("bus"));
     }},
    {"an entity's file",
     [](const TEST_PROJECT& project) {
         project.cap()->find_source_component("cpu")->set_file(project.cap()->find_source_file("core.v"));
     }},
    {"an entity's section",
     [](const TEST_PROJECT& project) {
         project.cap()->find_source_component("cpu")->create_section(ACF_SECTION_REGION, "r");
     }},
    {"an assignment",
     [](const TEST_PROJECT& project) {
         project.cap()->assign({ACF_SEED, "4"});
     }},
    {"an assignment's value",
     [](const TEST_PROJECT& project) {
         project.cap()->assign({ACF_SEED, "4"})->set_value("5");
     }},
    {"an assignment's flag",
     [](const TEST_PROJECT& project) { assignment_of(project, ACF_SEED)->set_flag(HDB_ASSIGNMENT::FROM_FITTER); }},
    {"an assignment read",
     [](const TEST_PROJECT& project) { HDB_OPTION::get_option(project.name("strobe"), ACF_LOCATION); }},
    {"a destroyed assignment",
     [](const TEST_PROJECT& project) {
         HDB_ASSIGNMENT* seed = assignment_of(project, ACF_SEED);
         seed->get_section()->destroy_assignment(seed);
     }},
    {"an option made by hand",
     [](const TEST_PROJECT& project) { assignment_of(project, ACF_LOCATION)->create_option(project.name("data")); }},
    {"an option copied",
     [](const TEST_PROJECT& project) { project.name("data")->duplicate_options_of(project.name("strobe")); }},
    {"an option moved",
     [](const TEST_PROJECT& project) {
         project.name("data")->adopt_option(project.name("strobe")->get_options().front());
     }},
    {"a destroyed option",
     [](const TEST_PROJECT& project) {
         HDB_OPTION* option = project.name("strobe")->get_options().front();
         option->get_assignment()->destroy_option(option);
     }},
    {"new settings", [](const TEST_PROJECT& project) { project.cap()->set_settings(parse_test_settings("SEED = 9")); }},
    {"a source file", [](const TEST_PROJECT& project) { project.cap()->create_source_file("bus.v"); }},
    {"a destroyed source file",
     [](const TEST_PROJECT& project) {
         project.cap()->destroy_source_file(project.cap()->find_source_file("core.v"));
     }},
    {"a source file's flag",
     [](const TEST_PROJECT& project) {
         project.cap()->find_source_file("core.v")->set_flag(HDB_SOURCE_FILE::ENCRYPTED);
     }},
    {"a source file's type",
     [](const TEST_PROJECT& project) { project.cap()->find_source_file("core.v")->set_type(2); }},
    {"a source file's type for the user",
     [](const TEST_PROJECT& project) { project.cap()->find_source_file("core.v")->set_user_type(3); }},
    {"a source file's time",
     [](const TEST_PROJECT& project) { project.cap()->find_source_file("core.v")->set_time_stamp(7); }},
    {"a source file's digest",
     [](const TEST_PROJECT& project) { project.cap()->find_source_file("core.v")->set_md5_digest("89"); }},
    {"a dependency",
     [](const TEST_PROJECT& project) {
         project.cap()->get_file_dependencies().add_dependent(project.name("strobe")->get_id(),
                                                              project.cap()->find_source_file("core.v"));
     }},
    {"a partition's digest",
     [](const TEST_PROJECT& project) { project.cap()->set_partition_md5(HDB_PARTITION_STAGE_FIT, "cpu:core", "45"); }},
    {"the digests cleared",
     [](const TEST_PROJECT& project) { project.cap()->clear_partition_md5(HDB_PARTITION_STAGE_SYNTHESIS); }},
    {"a compile status", [](const TEST_PROJECT& project) { project.cap()->set_compile_status(HDB_STATUS_FITTED); }},
    {"a compile status cleared",
     [](const TEST_PROJECT& project) { project.cap()->clear_compile_status(HDB_STATUS_SYNTHESIZED); }},
    {"the smart action", [](const TEST_PROJECT& project) { project.cap()->set_smart_action(HDB_SMART_ACTION_FIT); }},
    {"the device", [](const TEST_PROJECT& project) { project.cap()->get_chip()->get_device()->set_name("SR720"); }},
    {"the short names", [](const TEST_PROJECT& project) { project.cap()->get_chip()->set_has_short_name_db(true); }},
};

constexpr const char* k_settings = "SEED = 3\nLOCATION strobe = PIN_A1\n[region r]\nXR_MEMBER cpu:core";

} // namespace

// A write keeps what it wrote for the next write of the same tree, which must still write every change made between:
// the second write of each change is what a tree with the change written once gives.
TEST(ActionPoint, AWriteAfterAChangeWritesTheChange)
{
    TEMP_FOLDER folder;
    for (const auto& [change, make_change] : k_changes) {
        SCOPED_TRACE(change);
        std::string once;
        {
            TEST_PROJECT project(k_settings);
            make_tree(project);
            make_change(project);
            project.cap()->write_pdb("once.hdb");
            once = read_text_file("once.hdb");
        }
        TEST_PROJECT project(k_settings);
        make_tree(project);
        project.cap()->write_pdb("before.hdb");
        project.cap()->write_pdb("again.hdb");
        EXPECT_EQ(read_text_file("again.hdb"), read_text_file("before.hdb"));
        make_change(project);
        project.cap()->write_pdb("after.hdb");
        EXPECT_NE(read_text_file("after.hdb"), read_text_file("before.hdb"));
        EXPECT_EQ(read_text_file("after.hdb"), once);
    }
}

// A tree read from a file is written as a second name of it while neither has changed since, and with the same
// netlist's stamp; otherwise it is written anew.
TEST(ActionPoint, AnUnchangedTreeIsWrittenAsASecondNameOfTheFileThatItWasReadFrom)
{
    TEMP_FOLDER folder;
    TEST_PROJECT project(k_settings);
    make_tree(project);
    project.cap()->write_pdb("first.hdb");
    const auto loaded = HDB_CMP_ACTION_PT_INSTANCE::read_pdb("first.hdb");
    const std::string first = read_text_file("first.hdb");

    loaded->write_pdb("copy.hdb");
    EXPECT_TRUE(FIO_FILE_SYSTEM::is_same_file("first.hdb", "copy.hdb"));
    loaded->write_pdb("stamped.hdb", {1, 2});
    EXPECT_FALSE(FIO_FILE_SYSTEM::is_same_file("first.hdb", "stamped.hdb"));

    project.name("added");
    project.cap()->write_pdb("first.hdb");
    loaded->write_pdb("replaced.hdb");
    EXPECT_FALSE(FIO_FILE_SYSTEM::is_same_file("first.hdb", "replaced.hdb"));
    EXPECT_EQ(read_text_file("replaced.hdb"), first);

    const auto again = HDB_CMP_ACTION_PT_INSTANCE::read_pdb("copy.hdb");
    again->get_rooted_at()->create_child("added");
    again->write_pdb("changed.hdb");
    EXPECT_FALSE(FIO_FILE_SYSTEM::is_same_file("copy.hdb", "changed.hdb"));
    EXPECT_EQ(read_text_file("changed.hdb"), read_text_file("first.hdb"));
}

// A tree read from a file holds, as written with a netlist's stamp, a file of the bytes that a write of it gives: the
// file that it was read from with that file's stamp, a copy of it, or one written with the stamp, whether or not the
// tree or the file that it was read from has changed since; a file with another stamp, another byte or a damaged
// envelope does not.
TEST(ActionPoint, ATreeReadFromAFileHoldsTheFilesThatAWriteOfItGives)
{
    TEMP_FOLDER folder;
    TEST_PROJECT project(k_settings);
    make_tree(project);
    project.cap()->write_pdb("first.hdb", {1, 2});
    project.cap()->write_pdb("restamped.hdb", {3, 4});
    ASSERT_TRUE(FIO_FILE_SYSTEM::share("first.hdb", "copy.hdb"));
    std::string edited = read_text_file("first.hdb");
    edited[edited.size() - 1] ^= 1;
    write_text_file("edited.hdb", edited);
    std::string resealed = read_text_file("first.hdb").substr(k_pdb_envelope_bytes);
    resealed[resealed.size() - 1] ^= 1;
    pdb_write_file("resealed.hdb", {"hierarchy", ".hdb", 3}, resealed);

    struct CASE {
        const char* file;
        PDB_STAMP stamp;
        bool is_held;
    };
    const CASE cases[] = {
        {"first.hdb", {1, 2}, true},      {"copy.hdb", {1, 2}, true},     {"restamped.hdb", {3, 4}, true},
        {"restamped.hdb", {1, 2}, false}, {"first.hdb", {3, 4}, false},   {"edited.hdb", {1, 2}, false},
        {"resealed.hdb", {1, 2}, false},  {"missing.hdb", {1, 2}, false},
    };
    const std::pair<const char*, std::function<void(HDB_CMP_ACTION_PT_INSTANCE&)>> befores[] = {
        {"as read", [](HDB_CMP_ACTION_PT_INSTANCE&) {}},
        {"after a write", [](HDB_CMP_ACTION_PT_INSTANCE& tree) { tree.write_pdb("written.hdb"); }},
        {"after its file was replaced",
         [&](HDB_CMP_ACTION_PT_INSTANCE&) {
             project.cap()->write_pdb("read.hdb", {1, 2});
         }},
    };
    for (const auto& [before, make] : befores) {
        ASSERT_TRUE(FIO_FILE_SYSTEM::share("first.hdb", "read.hdb"));
        const auto tree = HDB_CMP_ACTION_PT_INSTANCE::read_pdb("read.hdb");
        make(*tree);
        for (const CASE& test : cases)
            EXPECT_EQ(tree->holds_pdb_as_written(test.file, test.stamp), test.is_held)
                << before << ": " << test.file << " " << test.stamp.size;
        ASSERT_TRUE(FIO_FILE_SYSTEM::remove_if_exists("read.hdb"));
    }
    const auto tree = HDB_CMP_ACTION_PT_INSTANCE::read_pdb("copy.hdb");
    tree->get_rooted_at()->create_child("added");
    EXPECT_FALSE(tree->holds_pdb_as_written("first.hdb", {1, 2}));
}

// What a tree tells of the file that it was read from: the file while both are as they were, nothing after either
// changed, and nothing for a tree that was written but not read.
TEST(ActionPoint, AnUnchangedTreeNamesTheFileThatItWasReadFrom)
{
    TEMP_FOLDER folder;
    TEST_PROJECT project(k_settings);
    make_tree(project);
    project.cap()->write_pdb("first.hdb");
    EXPECT_EQ(project.cap()->get_unchanged_file(), std::nullopt);

    const auto loaded = HDB_CMP_ACTION_PT_INSTANCE::read_pdb("first.hdb");
    const std::optional<FIO_FILE_IDENTITY> first = FIO_FILE_SYSTEM::get_identity("first.hdb");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(loaded->get_unchanged_file(), first);
    loaded->write_pdb("copy.hdb");
    EXPECT_EQ(loaded->get_unchanged_file(), first);

    const auto changed = HDB_CMP_ACTION_PT_INSTANCE::read_pdb("copy.hdb");
    changed->get_rooted_at()->create_child("added");
    EXPECT_EQ(changed->get_unchanged_file(), std::nullopt);

    project.cap()->write_pdb("first.hdb");
    EXPECT_EQ(loaded->get_unchanged_file(), std::nullopt);
}

// Trees read from files that differ only in the netlist's stamp hold the same names while each is as it was read and
// a path still leads to its file, under the name that it was read by or another; a change of either tree, a file
// replaced, or other names in the file tell them apart. A change of the assignments alone leaves the names the same.
TEST(ActionPoint, TreesOfFilesThatDifferOnlyInTheirStampsHoldTheSameNames)
{
    TEMP_FOLDER folder;
    TEST_PROJECT project(k_settings);
    make_tree(project);
    project.cap()->write_pdb("first.hdb", {1, 2});
    project.cap()->write_pdb("second.hdb", {3, 4});
    const auto first = HDB_CMP_ACTION_PT_INSTANCE::read_pdb("first.hdb");
    const auto second = HDB_CMP_ACTION_PT_INSTANCE::read_pdb("second.hdb");
    EXPECT_TRUE(first->holds_same_names_as(*second, "first.hdb", "second.hdb"));
    EXPECT_TRUE(first->holds_same_names_as(*first, "first.hdb", "first.hdb"));

    ASSERT_TRUE(FIO_FILE_SYSTEM::share("second.hdb", "kept.hdb"));
    project.cap()->write_pdb("second.hdb", {5, 6});
    EXPECT_FALSE(first->holds_same_names_as(*second, "first.hdb", "second.hdb"));
    EXPECT_TRUE(first->holds_same_names_as(*second, "first.hdb", "kept.hdb"));

    project.name("added");
    project.cap()->write_pdb("third.hdb", {1, 2});
    const auto third = HDB_CMP_ACTION_PT_INSTANCE::read_pdb("third.hdb");
    EXPECT_FALSE(first->holds_same_names_as(*third, "first.hdb", "third.hdb"));

    // A change of the assignments alone, as the run's settings and the flags of their reads make, leaves the names the
    // same, though no longer the assignments.
    second->set_settings(parse_test_settings("MAX_FANOUT = 3"));
    second->assign({ACF_FAST_INPUT_REGISTER, "ON", "strobe"})->set_flag(HDB_ASSIGNMENT::VISITED);
    EXPECT_FALSE(first->holds_same_names_as(*second, "first.hdb", "kept.hdb"));
    EXPECT_TRUE(first->holds_names_of(*second, "first.hdb", "kept.hdb"));
    EXPECT_TRUE(second->holds_names_of(*first, "kept.hdb", "first.hdb"));
    EXPECT_FALSE(first->holds_names_of(*third, "first.hdb", "third.hdb"));

    second->get_rooted_at()->create_child("added");
    EXPECT_FALSE(first->holds_same_names_as(*second, "first.hdb", "kept.hdb"));
    EXPECT_FALSE(first->holds_names_of(*second, "first.hdb", "kept.hdb"));
}

// A tree that holds what a file holds, as one read from a file that differs from it only in the netlist's stamp does,
// is taken in place of a read of the file, with the file's stamp. A tree changed since its read, a file of other names,
// or a tree whose file was replaced is not, and stays with the caller; a damaged file is refused with its name.
TEST(ActionPoint, ATreeThatHoldsWhatAFileHoldsIsTakenInPlaceOfItsRead)
{
    TEMP_FOLDER folder;
    TEST_PROJECT project(k_settings);
    make_tree(project);
    project.cap()->write_pdb("first.hdb", {1, 2});
    project.cap()->write_pdb("second.hdb", {3, 4});
    const auto take_for_second = [](std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE>& alike) {
        PDB_STAMP netlist;
        const HDB_CMP_ACTION_PT_INSTANCE* offered = alike.get();
        std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> got =
            HDB_CMP_ACTION_PT_INSTANCE::read_pdb_or_take("second.hdb", netlist, alike);
        EXPECT_EQ(netlist, (PDB_STAMP{3, 4}));
        return got.get() == offered;
    };

    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> alike = HDB_CMP_ACTION_PT_INSTANCE::read_pdb("first.hdb");
    EXPECT_TRUE(alike->holds_pdb("second.hdb"));
    EXPECT_TRUE(take_for_second(alike));
    EXPECT_EQ(alike, nullptr);

    alike = HDB_CMP_ACTION_PT_INSTANCE::read_pdb("first.hdb");
    alike->get_rooted_at()->create_child("added");
    EXPECT_FALSE(take_for_second(alike));
    EXPECT_NE(alike, nullptr);

    alike = HDB_CMP_ACTION_PT_INSTANCE::read_pdb("first.hdb");
    project.cap()->write_pdb("first.hdb", {1, 2});
    EXPECT_FALSE(take_for_second(alike));

    project.name("added");
    project.cap()->write_pdb("first.hdb", {1, 2});
    alike = HDB_CMP_ACTION_PT_INSTANCE::read_pdb("first.hdb");
    EXPECT_FALSE(alike->holds_pdb("second.hdb"));
    EXPECT_FALSE(take_for_second(alike));

    // A stamp damaged behind a body of the same bytes.
    project.cap()->write_pdb("second.hdb", {3, 4});
    project.cap()->write_pdb("other stamp.hdb", {3, 5});
    std::string damaged = read_text_file("second.hdb");
    const std::string other_stamp = read_text_file("other stamp.hdb");
    std::size_t stamp_byte = k_pdb_envelope_bytes;
    while (damaged[stamp_byte] == other_stamp[stamp_byte])
        ++stamp_byte;
    damaged[stamp_byte] ^= 1;
    write_text_file("second.hdb", damaged);
    EXPECT_FALSE(alike->holds_pdb("second.hdb"));
    PDB_STAMP netlist;
    EXPECT_THAT([&] { HDB_CMP_ACTION_PT_INSTANCE::read_pdb_or_take("second.hdb", netlist, alike); },
                testing::ThrowsMessage<PDB_DATABASE_EXCEPTION>(testing::HasSubstr("second.hdb")));
    EXPECT_NE(alike, nullptr);
}

// A fit's tree holds the names of the tree of the synthesis that it was fitted from but for the flags that the fit set
// on them, and for its settings and status, which the fit changes in place: the synthesis's tree has the names of the
// fit's file. Other names, a tree changed since its read or another size tell them apart; a damaged file is refused
// with its name.
TEST(ActionPoint, ATreeHoldsTheNamesOfAFileThatDiffersInTheirFlagsAndItsSettings)
{
    TEMP_FOLDER folder;
    TEST_PROJECT project(k_settings);
    make_tree(project);
    project.cap()->write_pdb("synthesis.hdb", {1, 2});
    project.name("strobe")->get_flags().set_flag(HDB_INSTANCE_NAME_FLAG::PIN | HDB_INSTANCE_NAME_FLAG::POST_FITTING);
    project.cap()->get_all_assignments().front()->set_flag(HDB_ASSIGNMENT::VISITED);
    project.cap()->set_compile_status(HDB_STATUS_FITTED);
    project.cap()->write_pdb("fit.hdb", {3, 4});
    ASSERT_EQ(std::filesystem::file_size("fit.hdb"), std::filesystem::file_size("synthesis.hdb"));
    const auto synthesis = HDB_CMP_ACTION_PT_INSTANCE::read_pdb("synthesis.hdb");
    EXPECT_TRUE(synthesis->holds_names_but_flags_of("fit.hdb"));
    EXPECT_TRUE(synthesis->holds_names_but_flags_of("synthesis.hdb"));

    std::string damaged = read_text_file("fit.hdb");
    damaged.back() ^= 1;
    write_text_file("damaged.hdb", damaged);
    EXPECT_THAT([&] { synthesis->holds_names_but_flags_of("damaged.hdb"); },
                testing::ThrowsMessage<PDB_DATABASE_EXCEPTION>(testing::HasSubstr("damaged.hdb")));

    // A name of another text, of the same length.
    project.cap()->write_pdb("renamed.hdb", {3, 4});
    std::string renamed = read_text_file("renamed.hdb");
    const std::size_t name = renamed.find("strobe");
    ASSERT_NE(name, std::string::npos);
    renamed[name] = 'S';
    pdb_write_file("renamed.hdb", {"hierarchy", ".hdb", 3}, renamed.substr(k_pdb_envelope_bytes));
    EXPECT_NO_THROW(HDB_CMP_ACTION_PT_INSTANCE::read_pdb("renamed.hdb"));
    EXPECT_FALSE(synthesis->holds_names_but_flags_of("renamed.hdb"));

    project.name("added");
    project.cap()->write_pdb("more names.hdb", {3, 4});
    EXPECT_FALSE(synthesis->holds_names_but_flags_of("more names.hdb"));

    synthesis->get_rooted_at()->create_child("added");
    EXPECT_FALSE(synthesis->holds_names_but_flags_of("fit.hdb"));
}

TEST(SmallDatabases, LogAndIdFieldsSurviveASaveAndALoad)
{
    TEMP_FOLDER folder;
    EXPECT_FALSE(LOGDB_DATABASE::load_database());
    LOGDB_DATABASE::initialize("top", LOGDB_TYPE_SYNTHESIS);
    ASSERT_TRUE(LOGDB_DATABASE::load_database());
    LOGDB_DATABASE::get_database()->add_entry(LOGDB_DLL, {"dll", "200 MHz"});
    ASSERT_TRUE(LOGDB_DATABASE::commit_database());
    ASSERT_TRUE(LOGDB_DATABASE::copy_database_file("top", LOGDB_TYPE_SYNTHESIS, LOGDB_TYPE_FITTER));
    LOGDB_DATABASE::initialize("top", LOGDB_TYPE_FITTER);
    ASSERT_TRUE(LOGDB_DATABASE::load_database());
    EXPECT_THAT(LOGDB_DATABASE::get_database()->get_entries().at(0).strings, testing::ElementsAre("dll", "200 MHz"));

    EXPECT_EQ(IDB_DATABASE::create_from_disk("top"), nullptr);
    IDB_DATABASE fields;
    fields.set_data(5, IDB_CONSTRAINT_RECTANGLE, GEN_RECT{1, 2, 3, 4});
    fields.set_data(5, IDB_CONSTRAINT_SOURCE, std::string("user"));
    fields.set_data(6, IDB_CONSTRAINT_IS_SINGLE_TILE, true);
    fields.set_global_data(IDB_PEAK_INTERCONNECT_USAGE, 40);
    fields.write_to_disk("top");
    const auto loaded = IDB_DATABASE::create_from_disk("top");
    EXPECT_EQ(loaded->get_data<GEN_RECT>(5, IDB_CONSTRAINT_RECTANGLE), (GEN_RECT{1, 2, 3, 4}));
    EXPECT_EQ(loaded->get_data<std::string>(5, IDB_CONSTRAINT_SOURCE), "user");
    EXPECT_EQ(loaded->get_data<bool>(6, IDB_CONSTRAINT_IS_SINGLE_TILE), true);
    EXPECT_EQ(loaded->get_global_data<int>(IDB_PEAK_INTERCONNECT_USAGE), 40);
    EXPECT_EQ(loaded->get_data<int>(5, IDB_CONSTRAINT_RECTANGLE), std::nullopt);
}

// Fields mostly come in the order of their names; one that comes out of that order or again still holds its last value.
TEST(SmallDatabases, AnIdFieldSetOutOfOrderOrAgainHoldsItsLastValue)
{
    IDB_DATABASE fields;
    fields.set_data(7, IDB_CONSTRAINT_RECTANGLE, GEN_RECT{1, 2, 3, 4});
    fields.set_data(7, IDB_CONSTRAINT_SOURCE, std::string("user"));
    fields.set_data(3, IDB_CONSTRAINT_IS_SINGLE_TILE, true);
    fields.set_data(7, IDB_CONSTRAINT_RECTANGLE, GEN_RECT{5, 6, 1, 1});
    fields.set_data(3, IDB_CONSTRAINT_IS_SINGLE_TILE, false);
    EXPECT_EQ(fields.get_data<GEN_RECT>(7, IDB_CONSTRAINT_RECTANGLE), (GEN_RECT{5, 6, 1, 1}));
    EXPECT_EQ(fields.get_data<std::string>(7, IDB_CONSTRAINT_SOURCE), "user");
    EXPECT_EQ(fields.get_data<bool>(3, IDB_CONSTRAINT_IS_SINGLE_TILE), false);

    // The file lists each field once, in the order of the keys, as fields given in that order write it.
    const TEMP_FOLDER folder;
    fields.write_to_disk("top");
    const std::string written = read_text_file("db/top.cmp.idb");
    IDB_DATABASE in_order;
    in_order.set_data(3, IDB_CONSTRAINT_IS_SINGLE_TILE, false);
    in_order.set_data(7, IDB_CONSTRAINT_SOURCE, std::string("user"));
    in_order.set_data(7, IDB_CONSTRAINT_RECTANGLE, GEN_RECT{5, 6, 1, 1});
    in_order.write_to_disk("top");
    EXPECT_EQ(written, read_text_file("db/top.cmp.idb"));
}
