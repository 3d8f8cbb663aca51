// The databases of routing constraint sets: what a write keeps, what a load and a read ahead give, and the scratch
// copy that an unchanged set shares.
#include "platform/base/file_system.h"
#include "platform/persist/pdb_file.h"
#include "platform/route_constraints/rcf_db_manager.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"
#include "route_constraint_db/rcf_test_sets.h"
#include "support/base/test_support.h"

#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <set>

namespace {

// A cursor finds what the index finds, for atoms asked about in the records' order, out of it, or not recorded; where
// a database gives two records of one name, the later, as the index does, though the cursor stands at the earlier.
TEST(RoutingConstraintDatabases, ACursorFindsThePlacementRecordsThatTheIndexFinds)
{
    using CURSOR = RCF_INTERFACE_WRAPPER::PLACEMENT_CURSOR;
    RCF_INTERFACE_WRAPPER set;
    for (DEV_GLOBAL_ID record = 0; record < 6; ++record)
        set.add_placement_record({10 + record, "r" + std::to_string(record)});
    const std::pair<const char*, DEV_GLOBAL_ID> asked[] = {
        {"r0", 10}, {"r1", 11}, {"r2", 12}, {"r4", 14}, {"x", DEV_ILLEGAL_GLOBAL_ID},
        {"r5", 15}, {"r3", 13}, {"r4", 14}, {"r5", 15}, {"r0", 10},
    };
    CURSOR cursor;
    for (const auto& [name, gid] : asked)
        EXPECT_EQ(set.get_recorded_location(name, &cursor), gid) << name;

    TEMP_FOLDER folder;
    const std::string base = folder.path() + "/top.map";
    RCF_DB_MANAGER::write_scratch_pdb(base, RCF_INTERFACE_WRAPPER(),
                                      std::vector<RCF_PLACEMENT_RECORD>{{5, "u"}, {6, "v"}, {7, "u"}});
    std::unique_ptr<RCF_INTERFACE_WRAPPER> loaded(RCF_DB_MANAGER::load_pdb(base));
    ASSERT_TRUE(loaded);
    CURSOR from_the_first;
    EXPECT_EQ(loaded->get_recorded_location("u", &from_the_first), 7U);
    EXPECT_EQ(loaded->get_recorded_location("v", &from_the_first), 6U);
    EXPECT_EQ(loaded->get_recorded_location("u", &from_the_first), 7U);
}

// A loaded set's records are made only when they are asked for, which a few look-ups are not: on several threads at
// once, the look-ups find the same before the records are made, as they are made and after, the later of two records
// of a name, and the records are those of the file, in its order.
TEST(RoutingConstraintDatabases, ALoadedSetFindsItsPlacementRecordsAlikeBeforeAndAfterTheyAreMade)
{
    std::vector<RCF_PLACEMENT_RECORD> records;
    for (DEV_GLOBAL_ID record = 0; record < 40; ++record)
        records.push_back({100 + record, "top|cell" + std::to_string(record % 30)});
    TEMP_FOLDER folder;
    const std::string base = folder.path() + "/top.map";
    RCF_DB_MANAGER::write_scratch_pdb(base, RCF_INTERFACE_WRAPPER(), records);
    std::unique_ptr<const RCF_INTERFACE_WRAPPER> loaded(RCF_DB_MANAGER::load_pdb(base));
    ASSERT_TRUE(loaded);

    const auto expected = [](int cell) { return static_cast<DEV_GLOBAL_ID>(100 + (cell < 10 ? cell + 30 : cell)); };
    const auto ask_all = [&] {
        int wrong = 0;
        RCF_INTERFACE_WRAPPER::PLACEMENT_CURSOR cursor;
        for (int cell = 0; cell < 30; ++cell)
            wrong += loaded->get_recorded_location("top|cell" + std::to_string(cell), &cursor) != expected(cell);
        wrong += loaded->get_recorded_location("top|cell", &cursor) != DEV_ILLEGAL_GLOBAL_ID;
        wrong += loaded->get_recorded_location("top|cell300") != DEV_ILLEGAL_GLOBAL_ID;
        return wrong;
    };
    EXPECT_EQ(loaded->get_recorded_location("top|cell3"), 133U);
    std::vector<std::future<int>> askers;
    for (int thread = 0; thread < 4; ++thread)
        askers.push_back(std::async(std::launch::async, ask_all));
    for (std::future<int>& asker : askers)
        EXPECT_EQ(asker.get(), 0);
    EXPECT_EQ(loaded->get_placement_records(), records);
    EXPECT_EQ(ask_all(), 0);
}

// A loaded set indexes its nets by name when one is first looked up, or as a filter pass keeps them: either way it
// finds each kept net by the name it is kept under, the first of two that the filter names alike, and no other.
TEST(RoutingConstraintDatabases, ALoadedSetFindsItsNetsByNameBeforeAndAfterAFilterPass)
{
    TEMP_FOLDER folder;
    const std::string base = folder.path() + "/top.map";
    const RCF_INTERFACE_WRAPPER set = three_nets();
    ASSERT_TRUE(RCF_DB_MANAGER::save_pdb(base, &set));

    std::unique_ptr<RCF_INTERFACE_WRAPPER> looked_up(RCF_DB_MANAGER::load_pdb(base));
    ASSERT_TRUE(looked_up);
    ASSERT_NE(looked_up->get_signal_constraint("c"), nullptr);
    EXPECT_EQ(looked_up->get_signal_constraint("c")->steps(), set.get_signal_constraint("c")->steps());
    EXPECT_EQ(looked_up->get_signal_constraint("d"), nullptr);

    TABLE_FILTER filter;
    filter.nets = {{"a", {}}, {"b", {"z"}}};
    filter.renames = {{"c", "a"}};
    for (const bool look_up_first : {false, true}) {
        std::unique_ptr<RCF_INTERFACE_WRAPPER> loaded(RCF_DB_MANAGER::load_pdb(base));
        ASSERT_TRUE(loaded);
        if (look_up_first) {
            ASSERT_NE(loaded->get_signal_constraint("b"), nullptr);
        }
        loaded->apply_filter(nullptr, &filter);
        loaded->finish_postfit_constraints();
        EXPECT_EQ(shape_of(*loaded), (SHAPE{{"a", {"x", "y"}}, {"b", {"z"}}})) << look_up_first;
        ASSERT_NE(loaded->get_signal_constraint("a"), nullptr);
        EXPECT_EQ(loaded->get_signal_constraint("a")->steps(), set.get_signal_constraint("a")->steps());
        ASSERT_NE(loaded->get_signal_constraint("b"), nullptr);
        EXPECT_EQ(loaded->get_signal_constraint("b")->get_name(), "b");
        EXPECT_EQ(loaded->get_signal_constraint("c"), nullptr);
    }
}

TEST(RoutingConstraintDatabases, KeepASetWholeUnderItsBaseName)
{
    TEMP_FOLDER folder;
    const std::string base = folder.path() + "/db/top.map";
    RCF_INTERFACE_WRAPPER set = three_nets();
    set.add_placement_record({17, "u"});
    set.get_signal_constraints()[1]->steps()[0].set_bool_data(STEP::IS_HARD, true);
    ASSERT_TRUE(RCF_DB_MANAGER::save_pdb(base, &set));
    EXPECT_TRUE(RCF_DB_MANAGER::exists_pdb(base));

    std::unique_ptr<RCF_INTERFACE_WRAPPER> loaded(RCF_DB_MANAGER::load_pdb(base));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, set);
    EXPECT_NE(loaded->get_signal_constraint("b"), nullptr);

    ASSERT_TRUE(RCF_DB_MANAGER::copy_pdb(base, base + ".retry"));
    EXPECT_TRUE(RCF_DB_MANAGER::remove_pdb(base));
    EXPECT_FALSE(RCF_DB_MANAGER::exists_pdb(base));
    EXPECT_EQ(RCF_DB_MANAGER::load_pdb(base), nullptr);
    EXPECT_TRUE(RCF_DB_MANAGER::exists_pdb(base + ".retry"));
}

// A step of several choices and the fields of a destination, which lie apart from a choice's own, survive a copy, an
// assignment and a database, each copy its own; an input named on a choice of an element leaves it no destination.
TEST(RoutingConstraintDatabases, KeepEveryChoiceOfAStepAndTheFieldsOfEachDestination)
{
    SIGNAL signal("a");
    const int wire = signal.add_step(
        {CHOICE::box(DEV_ELEMENT_ROW_WIRE, 1, 1, 3, 1), CHOICE::element(DEV_ELEMENT_COLUMN_WIRE, 2, 1, CHOICE::ANY, 4)},
        -1);
    signal.add_destination(CHOICE::destination("top|a name longer than a string keeps in place", "DATAB", 3), wire);
    CHOICE named = CHOICE::element(DEV_ELEMENT_ROW_WIRE, 5, 5, CHOICE::ANY, 0);
    named.set_dest_instance_name("x");
    EXPECT_FALSE(named.is_destination());
    signal.add_step({named}, -1);
    RCF_INTERFACE_WRAPPER set;
    set.add_signal_constraint(signal);

    RCF_INTERFACE_WRAPPER copy(set);
    ASSERT_EQ(copy, set);
    SIGNAL& copied = *copy.get_signal_constraints()[0];
    copied.steps()[0].choices()[1].set_value(CHOICE::X, 9);
    copied.steps()[1].choices().front().set_dest_port_name("DATAC");
    EXPECT_NE(copy, set);
    STEP assigned;
    assigned = copied.steps()[0];
    EXPECT_EQ(assigned, copied.steps()[0]);
    EXPECT_EQ(signal.steps()[0].choices()[1].get_value(CHOICE::X), 2);
    EXPECT_EQ(signal.steps()[1].choices().front().get_dest_port_name(), "DATAB");
    EXPECT_EQ(copied.steps()[1].choices().front().get_dest_instance_name(),
              "top|a name longer than a string keeps in place");
    EXPECT_EQ(copied.steps()[1].choices().front().get_dest_port_index(), 3);

    TEMP_FOLDER folder;
    const std::string base = folder.path() + "/top.map";
    ASSERT_TRUE(RCF_DB_MANAGER::save_pdb(base, &set));
    std::unique_ptr<RCF_INTERFACE_WRAPPER> loaded(RCF_DB_MANAGER::load_pdb(base));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, set);
    const SIGNAL& read = *loaded->get_signal_constraint("a");
    ASSERT_EQ(read.steps().size(), 4U);
    EXPECT_EQ(read.steps()[0].choices().size(), 2U);
    const CHOICE& destination = read.steps()[1].choices().front();
    EXPECT_TRUE(destination.is_destination());
    EXPECT_EQ(destination.get_dest_instance_name(), "top|a name longer than a string keeps in place");
    EXPECT_EQ(destination.get_dest_port_index(), 3);
    const CHOICE& element = read.steps()[3].choices().front();
    EXPECT_FALSE(element.is_destination());
    EXPECT_EQ(element.get_dest_instance_name(), "x");
    EXPECT_EQ(element.get_dest_port_index(), -1);
}

// A loaded set keeps its nets, their steps and the fields of their destinations in room of its own, which goes with
// its nets to a set that takes them: the nets taken, a destination renamed after the load, a net that a filter pass
// rebuilt, one replaced by a net of the heap, and a copy of the set stay whole once it is gone.
TEST(RoutingConstraintDatabases, NetsTakenFromALoadedSetOutliveIt)
{
    TEMP_FOLDER folder;
    const std::string base = folder.path() + "/top.map";
    RCF_INTERFACE_WRAPPER written = three_nets();
    written.add_signal_constraint(fanout("d", 4, {"u", "v"}));
    ASSERT_TRUE(RCF_DB_MANAGER::save_pdb(base, &written));

    RCF_INTERFACE_WRAPPER taking;
    taking.add_signal_constraint(fanout("a", 1, {"w"}));
    std::optional<RCF_INTERFACE_WRAPPER> copy;
    {
        const std::unique_ptr<RCF_INTERFACE_WRAPPER> loaded(RCF_DB_MANAGER::load_pdb(base));
        ASSERT_TRUE(loaded);
        copy.emplace(*loaded);
        constexpr int k_destination_step = 2; // after the trunk and the hop
        loaded->get_signal_constraint("c")->steps()[k_destination_step].choices().front().set_dest_instance_name(
            "renamed");
        loaded->add_signal_constraint(fanout("b", 7, {"s"}));
        TABLE_FILTER filter;
        filter.nets = {{"a", {}}, {"b", {}}, {"c", {}}, {"d", {"v"}}};
        loaded->apply_filter(nullptr, &filter);
        taking.merge_taking(loaded.get());
    }
    EXPECT_EQ(shape_of(taking), (SHAPE{{"a", {"w"}}, {"b", {"s"}}, {"c", {"renamed"}}, {"d", {"v"}}}));
    EXPECT_EQ(*copy, written);
    taking.clear();
    EXPECT_EQ(taking.get_num_constraints(), 0U);
}

// The contents of a loaded set, taken whole, are the set as it was, nets of its arena and records alike, and they
// outlive the set that they leave empty; that set takes new nets as a new one would.
TEST(RoutingConstraintDatabases, TheContentsOfALoadedSetTakenWholeAreTheSetAsItWas)
{
    TEMP_FOLDER folder;
    const std::string base = folder.path() + "/top.map";
    RCF_INTERFACE_WRAPPER written = three_nets();
    written.add_placement_record({17, "u"});
    ASSERT_TRUE(RCF_DB_MANAGER::save_pdb(base, &written));
    std::unique_ptr<RCF_INTERFACE_WRAPPER> loaded(RCF_DB_MANAGER::load_pdb(base));
    ASSERT_TRUE(loaded);

    const std::unique_ptr<RCF_INTERFACE_WRAPPER> taken = loaded->take_contents();
    EXPECT_EQ(loaded->get_num_constraints(), 0U);
    EXPECT_TRUE(loaded->get_placement_records().empty());
    EXPECT_EQ(loaded->get_signal_constraint("a"), nullptr);
    EXPECT_EQ(loaded->get_unchanged_source(), nullptr);
    loaded->add_signal_constraint(fanout("e", 6, {"q"}));
    EXPECT_EQ(shape_of(*loaded), (SHAPE{{"e", {"q"}}}));
    loaded.reset();
    EXPECT_EQ(*taken, written);
    EXPECT_NE(taken->get_signal_constraint("b"), nullptr);
}

// A kept set is what the next load of its database gives, once; a database changed or removed since is read as it is.
TEST(RoutingConstraintDatabases, GiveAKeptSetToTheNextLoadOfTheirFile)
{
    TEMP_FOLDER folder;
    const std::string base = folder.path() + "/top.map";
    const std::string other = folder.path() + "/other.map";
    const RCF_INTERFACE_WRAPPER set = three_nets();
    RCF_INTERFACE_WRAPPER smaller;
    smaller.add_signal_constraint(fanout("e", 6, {"q"}));
    ASSERT_TRUE(RCF_DB_MANAGER::save_pdb(other, &smaller));

    auto kept = std::make_unique<RCF_INTERFACE_WRAPPER>(set);
    const RCF_INTERFACE_WRAPPER* kept_set = kept.get();
    ASSERT_TRUE(RCF_DB_MANAGER::save_pdb_and_keep(base, std::move(kept)));
    std::unique_ptr<RCF_INTERFACE_WRAPPER> first(RCF_DB_MANAGER::load_pdb(base));
    EXPECT_EQ(first.get(), kept_set);
    std::unique_ptr<RCF_INTERFACE_WRAPPER> second(RCF_DB_MANAGER::load_pdb(base));
    ASSERT_TRUE(second);
    EXPECT_NE(second.get(), kept_set);
    EXPECT_EQ(*second, set);

    // Replaced behind the manager's back: the file's own nets are read.
    ASSERT_TRUE(RCF_DB_MANAGER::save_pdb_and_keep(base, std::make_unique<RCF_INTERFACE_WRAPPER>(set)));
    std::filesystem::copy_file(RCF_DB_MANAGER::get_file_name(other), RCF_DB_MANAGER::get_file_name(base),
                               std::filesystem::copy_options::overwrite_existing);
    std::unique_ptr<RCF_INTERFACE_WRAPPER> replaced(RCF_DB_MANAGER::load_pdb(base));
    ASSERT_TRUE(replaced);
    EXPECT_EQ(*replaced, smaller);

    // Replaced by a file of its size and time of writing, as two writes within one tick of the file system's clock
    // are: that file's nets are read.
    RCF_INTERFACE_WRAPPER renamed;
    renamed.add_signal_constraint(fanout("a", 1, {"x", "y"}));
    renamed.add_signal_constraint(fanout("b", 2, {"x", "z"}));
    renamed.add_signal_constraint(fanout("d", 3, {"y"}));
    ASSERT_TRUE(RCF_DB_MANAGER::save_pdb(other, &renamed));
    ASSERT_TRUE(RCF_DB_MANAGER::save_pdb_and_keep(base, std::make_unique<RCF_INTERFACE_WRAPPER>(set)));
    const std::string file = RCF_DB_MANAGER::get_file_name(base);
    const std::filesystem::file_time_type written = std::filesystem::last_write_time(file);
    const std::string renamed_bytes = read_text_file(RCF_DB_MANAGER::get_file_name(other));
    ASSERT_EQ(renamed_bytes.size(), std::filesystem::file_size(file));
    ASSERT_TRUE(fio_write_file(file, renamed_bytes));
    std::filesystem::last_write_time(file, written);
    std::unique_ptr<RCF_INTERFACE_WRAPPER> same_stamp(RCF_DB_MANAGER::load_pdb(base));
    ASSERT_TRUE(same_stamp);
    EXPECT_EQ(*same_stamp, renamed);

    ASSERT_TRUE(RCF_DB_MANAGER::save_pdb_and_keep(base, std::make_unique<RCF_INTERFACE_WRAPPER>(set)));
    ASSERT_TRUE(RCF_DB_MANAGER::remove_pdb(base));
    EXPECT_EQ(RCF_DB_MANAGER::load_pdb(base), nullptr);
}

// A scratch copy is the database that save_pdb writes, byte for byte, and takes the place of a kept set of its file.
TEST(RoutingConstraintDatabases, WriteAScratchCopyAsTheSetsDatabase)
{
    TEMP_FOLDER folder;
    const std::string base = folder.path() + "/db/top.map";
    const std::string scratch = base + ".retry";
    RCF_INTERFACE_WRAPPER set = three_nets();
    set.add_placement_record({17, "u"});
    ASSERT_TRUE(RCF_DB_MANAGER::save_pdb(base, &set));
    ASSERT_TRUE(RCF_DB_MANAGER::save_pdb_and_keep(scratch, std::make_unique<RCF_INTERFACE_WRAPPER>()));

    ASSERT_TRUE(RCF_DB_MANAGER::save_scratch_pdb(scratch, &set));
    EXPECT_EQ(read_text_file(RCF_DB_MANAGER::get_file_name(scratch)),
              read_text_file(RCF_DB_MANAGER::get_file_name(base)));
    // So is one written from the nets of a set that let go of its records, and those records.
    RCF_INTERFACE_WRAPPER nets_only = set;
    const RCF_PLACEMENTS_LET_GO records = nets_only.keep_nets_only();
    const std::string parts = base + ".parts";
    RCF_DB_MANAGER::write_scratch_pdb(parts, nets_only, records);
    EXPECT_EQ(read_text_file(RCF_DB_MANAGER::get_file_name(parts)),
              read_text_file(RCF_DB_MANAGER::get_file_name(base)));
    // And from a loaded set, which lets its records go as they were read.
    std::unique_ptr<RCF_INTERFACE_WRAPPER> read_nets(RCF_DB_MANAGER::load_pdb(base));
    ASSERT_TRUE(read_nets);
    RCF_PLACEMENTS_LET_GO read_records = read_nets->keep_nets_only();
    EXPECT_TRUE(read_nets->get_placement_records().empty());
    const std::string read_parts = base + ".read";
    RCF_DB_MANAGER::write_scratch_pdb(read_parts, *read_nets, read_records);
    EXPECT_EQ(read_text_file(RCF_DB_MANAGER::get_file_name(read_parts)),
              read_text_file(RCF_DB_MANAGER::get_file_name(base)));
    EXPECT_EQ(std::move(read_records).take_records(), set.get_placement_records());
    std::unique_ptr<RCF_INTERFACE_WRAPPER> loaded(RCF_DB_MANAGER::load_pdb(scratch));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, set);
}

// Contents behind a sound envelope that end before the set does, within a net, a step or a choice, are damage, never a
// read past their end.
TEST(RoutingConstraintDatabases, RefuseContentsThatEndBeforeTheSet)
{
    TEMP_FOLDER folder;
    const std::string base = folder.path() + "/top.map";
    const std::string path = RCF_DB_MANAGER::get_file_name(base);
    const PDB_SEGMENT_INFO segment{"routing constraints", ".rcfdb", 1};
    RCF_INTERFACE_WRAPPER set;
    set.add_signal_constraint(fanout("a", 1, {"x"}));
    set.add_placement_record({17, "u"});
    ASSERT_TRUE(RCF_DB_MANAGER::save_pdb(base, &set));
    const std::string contents = pdb_read_file(path, segment);

    for (std::size_t size = 0; size < contents.size(); ++size) {
        pdb_write_file(path, segment, std::string_view(contents).substr(0, size));
        EXPECT_EQ(RCF_DB_MANAGER::load_pdb(base), nullptr) << size << " of " << contents.size() << " bytes";
    }
    pdb_write_file(path, segment, contents);
    std::unique_ptr<RCF_INTERFACE_WRAPPER> loaded(RCF_DB_MANAGER::load_pdb(base));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, set);
}

// A set read ahead is what a load gives at the moment that it is taken: the file's set, or the error that names a
// damaged file, told then and never by a read that nobody takes; a file replaced, removed or kept since is loaded as it
// stands.
TEST(RoutingConstraintDatabases, ASetReadAheadIsWhatALoadGivesWhenItIsTaken)
{
    using testing::HasSubstr;
    TEMP_FOLDER folder;
    const std::string base = folder.path() + "/top.map";
    const std::string path = RCF_DB_MANAGER::get_file_name(base);
    RCF_INTERFACE_WRAPPER set = three_nets();
    set.add_placement_record({17, "u"});
    RCF_INTERFACE_WRAPPER smaller;
    smaller.add_signal_constraint(fanout("e", 6, {"q"}));
    const auto read_then = [&](const std::function<void()>& meanwhile) {
        std::unique_ptr<RCF_DB_READ_AHEAD> read = RCF_DB_READ_AHEAD::start(base);
        EXPECT_TRUE(read);
        meanwhile();
        return std::unique_ptr<RCF_INTERFACE_WRAPPER>(read ? read->load(base) : nullptr);
    };
    EXPECT_EQ(RCF_DB_READ_AHEAD::start(base), nullptr);

    ASSERT_TRUE(RCF_DB_MANAGER::save_pdb(base, &set));
    const std::unique_ptr<RCF_INTERFACE_WRAPPER> read = read_then([] {});
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, set);
    const std::unique_ptr<RCF_INTERFACE_WRAPPER> replaced =
        read_then([&] { ASSERT_TRUE(RCF_DB_MANAGER::save_pdb(base, &smaller)); });
    ASSERT_TRUE(replaced);
    EXPECT_EQ(*replaced, smaller);
    const RCF_INTERFACE_WRAPPER* kept = nullptr;
    const std::unique_ptr<RCF_INTERFACE_WRAPPER> taken = read_then([&] {
        auto keep = std::make_unique<RCF_INTERFACE_WRAPPER>(set);
        kept = keep.get();
        ASSERT_TRUE(RCF_DB_MANAGER::save_pdb_and_keep(base, std::move(keep)));
    });
    EXPECT_EQ(taken.get(), kept);

    const PDB_SEGMENT_INFO segment{"routing constraints", ".rcfdb", 1};
    pdb_write_file(path, segment, "not a set");
    CAPTURED_MESSAGES messages;
    RCF_DB_READ_AHEAD::start(base).reset();
    EXPECT_TRUE(messages.all().empty());
    EXPECT_EQ(read_then([] {}), nullptr);
    ASSERT_EQ(messages.all().size(), 1U);
    EXPECT_THAT(messages.text(), HasSubstr("Database file \"" + path + "\" is damaged"));
    messages.clear();
    EXPECT_EQ(read_then([&] { ASSERT_TRUE(RCF_DB_MANAGER::remove_pdb(base)); }), nullptr);
    ASSERT_EQ(messages.all().size(), 1U);
    EXPECT_THAT(messages.text(), HasSubstr("Can't read file \"" + path + "\""));
}

// A read begun early is the one that the next start of the file takes, whatever starts meanwhile, and it is what a
// load gives then: a file replaced meanwhile is loaded as it stands. A read that nobody took goes with the set that the
// process keeps, and the next start reads the file anew.
TEST(RoutingConstraintDatabases, AReadBegunEarlyIsTakenByTheNextStartOfTheFile)
{
    TEMP_FOLDER folder;
    const std::string base = folder.path() + "/top.map";
    const RCF_INTERFACE_WRAPPER set = three_nets();
    RCF_INTERFACE_WRAPPER smaller;
    smaller.add_signal_constraint(fanout("e", 6, {"q"}));
    RCF_DB_READ_AHEAD::start_early(base); // no file: nothing to read
    ASSERT_TRUE(RCF_DB_MANAGER::save_pdb(base, &set));

    struct CASE {
        const char* meanwhile;
        std::function<void()> change;
        bool is_of_the_file;
        const RCF_INTERFACE_WRAPPER& loaded;
    };
    const CASE cases[] = {
        {"another file's start", [&] { EXPECT_EQ(RCF_DB_READ_AHEAD::start(folder.path() + "/other.map"), nullptr); },
         true, set},
        {"the file replaced", [&] { ASSERT_TRUE(RCF_DB_MANAGER::save_pdb(base, &smaller)); }, false, smaller},
        {"the read let go, then the file replaced",
         [&] {
             RCF_DB_MANAGER::forget_kept();
             ASSERT_TRUE(RCF_DB_MANAGER::save_pdb(base, &set));
         },
         true, set},
    };
    for (const CASE& test : cases) {
        RCF_DB_READ_AHEAD::start_early(base);
        test.change();
        const std::unique_ptr<RCF_DB_READ_AHEAD> read = RCF_DB_READ_AHEAD::start(base);
        ASSERT_TRUE(read) << test.meanwhile;
        EXPECT_EQ(read->is_of_the_file(base), test.is_of_the_file) << test.meanwhile;
        const std::unique_ptr<RCF_INTERFACE_WRAPPER> loaded(read->load(base));
        ASSERT_TRUE(loaded) << test.meanwhile;
        EXPECT_EQ(*loaded, test.loaded) << test.meanwhile;
    }
}

// A read ahead knows which of its nets stand as adding their steps in order makes them, and a filter pass that keeps
// every destination then gives each net what it gives a set loaded when it is wanted: those nets as they stand, with
// the destinations renamed or made wildcards that the filter tells, and the others made so.
TEST(RoutingConstraintDatabases, ASetReadAheadKnowsWhichNetsAFilterPassLeavesAsTheyStand)
{
    TEMP_FOLDER folder;
    const std::string base = folder.path() + "/top.map";
    const CHOICE trunk = CHOICE::element(DEV_ELEMENT_ROW_WIRE, 1, 1, CHOICE::ANY, 0);
    const CHOICE spur = CHOICE::element(DEV_ELEMENT_ROW_WIRE, 1, 2, CHOICE::ANY, 0);
    SIGNAL dangling("d");
    const int first = dangling.add_step({trunk}, -1);
    dangling.add_destination(CHOICE::destination("x", "DATAA", 0), first);
    dangling.add_step({spur}, first);
    RCF_INTERFACE_WRAPPER set = three_nets();
    set.add_signal_constraint(dangling);
    ASSERT_TRUE(RCF_DB_MANAGER::save_pdb(base, &set));

    const std::unique_ptr<RCF_INTERFACE_WRAPPER> loaded(RCF_DB_MANAGER::load_pdb(base));
    const std::unique_ptr<RCF_DB_READ_AHEAD> read = RCF_DB_READ_AHEAD::start(base);
    ASSERT_TRUE(loaded && read);
    const std::unique_ptr<RCF_INTERFACE_WRAPPER> read_ahead(read->load(base));
    ASSERT_TRUE(read_ahead);
    for (const char* net : {"a", "b", "c"})
        EXPECT_TRUE(read_ahead->get_signal_constraint(net)->is_known_as_rebuilt()) << net;
    EXPECT_FALSE(read_ahead->get_signal_constraint("d")->is_known_as_rebuilt());

    TABLE_FILTER filter;
    filter.nets = {{"a", {}}, {"b", {}}, {"c", {}}, {"d", {}}};
    filter.renames = {{"y", "y2"}};
    filter.wildcards = {"x"};
    loaded->apply_filter(nullptr, &filter);
    read_ahead->apply_filter(nullptr, &filter);
    EXPECT_EQ(shape_of(*read_ahead), (SHAPE{{"a", {"x~", "y2"}}, {"b", {"x~", "z"}}, {"c", {"y2"}}, {"d", {"x~"}}}));
    for (const char* net : {"a", "b", "c", "d"})
        EXPECT_EQ(read_ahead->get_signal_constraint(net)->steps(), loaded->get_signal_constraint(net)->steps()) << net;
    EXPECT_EQ(read_ahead->get_signal_constraint("d")->steps().size(), 2U);
}

// A read chosen while it is of the file gives, when it is taken later, the set of the file as it was chosen, whatever
// replaces the file meanwhile, and tells of a damaged file only then.
TEST(RoutingConstraintDatabases, AReadChosenWhileItIsOfTheFileIsTakenAsItWasRead)
{
    using testing::HasSubstr;
    TEMP_FOLDER folder;
    const std::string base = folder.path() + "/top.map";
    const std::string path = RCF_DB_MANAGER::get_file_name(base);
    RCF_INTERFACE_WRAPPER set = three_nets();
    RCF_INTERFACE_WRAPPER smaller;
    smaller.add_signal_constraint(fanout("e", 6, {"q"}));
    ASSERT_TRUE(RCF_DB_MANAGER::save_pdb(base, &set));

    std::unique_ptr<RCF_DB_READ_AHEAD> read = RCF_DB_READ_AHEAD::start(base);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->is_of_the_file(base));
    EXPECT_FALSE(read->is_of_the_file(folder.path() + "/other.map"));
    ASSERT_TRUE(RCF_DB_MANAGER::save_pdb(base, &smaller));
    const std::unique_ptr<RCF_INTERFACE_WRAPPER> taken(read->take());
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, set);

    const PDB_SEGMENT_INFO segment{"routing constraints", ".rcfdb", 1};
    pdb_write_file(path, segment, "not a set");
    CAPTURED_MESSAGES messages;
    read = RCF_DB_READ_AHEAD::start(base);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->is_of_the_file(base));
    ASSERT_TRUE(RCF_DB_MANAGER::save_pdb(base, &set));
    EXPECT_TRUE(messages.all().empty());
    EXPECT_EQ(read->take(), nullptr);
    ASSERT_EQ(messages.all().size(), 1U);
    EXPECT_THAT(messages.text(), HasSubstr("Database file \"" + path + "\" is damaged"));
}

// A set that still holds just what its database holds, after a filter pass that keeps all of it, is shared as its
// scratch copy: the bytes that a write gives, without the write. Any change to a net or to the set, and a file
// replaced since the read, has the copy written; a written copy is the bytes of the changed set.
TEST(RoutingConstraintDatabases, ShareTheDatabaseOfAnUnchangedSetAsItsScratchCopy)
{
    TEMP_FOLDER folder;
    const std::string base = folder.path() + "/top.map";
    const std::string copy = base + ".retry";
    const std::string written = base + ".written";
    RCF_INTERFACE_WRAPPER set = three_nets();
    set.add_placement_record({17, "u"});
    ASSERT_TRUE(RCF_DB_MANAGER::save_pdb(base, &set));
    // A filter pass that keeps the nets and destinations given, renames and makes wildcards as told.
    using CHANGE = std::function<void(RCF_INTERFACE_WRAPPER&)>;
    const auto pass = [](std::map<std::string, std::set<std::string>> nets,
                         std::map<std::string, std::string> renames = {}, std::set<std::string> wildcards = {}) {
        return CHANGE([=](RCF_INTERFACE_WRAPPER& loaded) {
            TABLE_FILTER filter;
            filter.nets = nets;
            filter.renames = renames;
            filter.wildcards = wildcards;
            loaded.apply_filter(nullptr, &filter);
        });
    };
    const std::map<std::string, std::set<std::string>> every_net = {{"a", {}}, {"b", {}}, {"c", {}}};
    struct CASE {
        const char* change;
        CHANGE make;
        bool is_shared;
    };
    const std::vector<CASE> cases = {
        {"none", [](RCF_INTERFACE_WRAPPER&) {}, true},
        {"a pass that keeps everything", pass(every_net), true},
        {"a pruning that keeps everything", [](RCF_INTERFACE_WRAPPER& loaded) { loaded.remove_unused_branches(); },
         true},
        {"a destination dropped", pass({{"a", {"x"}}, {"b", {}}, {"c", {}}}), false},
        {"a net dropped", pass({{"a", {}}, {"c", {}}}), false},
        {"a destination renamed", pass(every_net, {{"z", "w"}}), false},
        {"a destination made a wildcard", pass(every_net, {}, {"y"}), false},
        {"a net renamed", [](RCF_INTERFACE_WRAPPER& loaded) { loaded.get_signal_constraints()[1]->set_name("e"); },
         false},
        {"a step changed",
         [](RCF_INTERFACE_WRAPPER& loaded) {
             loaded.get_signal_constraints()[2]->steps()[0].set_bool_data(STEP::IS_HARD, true);
         },
         false},
        {"a net replaced by its copy",
         [](RCF_INTERFACE_WRAPPER& loaded) {
             loaded.add_signal_constraint(SIGNAL(*loaded.get_signal_constraints()[0]));
         },
         false},
        {"a placement record added",
         [](RCF_INTERFACE_WRAPPER& loaded) {
             loaded.add_placement_record({18, "v"});
         },
         false},
        {"the database replaced since",
         [&](RCF_INTERFACE_WRAPPER&) {
             RCF_INTERFACE_WRAPPER other = three_nets();
             ASSERT_TRUE(RCF_DB_MANAGER::save_pdb(base, &other));
         },
         false},
    };
    for (const bool reads_ahead : {false, true})
        for (const CASE& test : cases) {
            SCOPED_TRACE(std::string(test.change) + (reads_ahead ? ", read ahead" : ""));
            ASSERT_TRUE(RCF_DB_MANAGER::save_pdb(base, &set));
            std::unique_ptr<RCF_DB_READ_AHEAD> read = reads_ahead ? RCF_DB_READ_AHEAD::start(base) : nullptr;
            std::unique_ptr<RCF_INTERFACE_WRAPPER> loaded(read ? read->load(base) : RCF_DB_MANAGER::load_pdb(base));
            ASSERT_TRUE(loaded);
            test.make(*loaded);
            ASSERT_TRUE(RCF_DB_MANAGER::remove_pdb(copy));
            const bool is_shared = RCF_DB_MANAGER::share_unchanged_source(copy, *loaded);
            EXPECT_EQ(is_shared, test.is_shared);
            if (!is_shared) {
                ASSERT_TRUE(RCF_DB_MANAGER::save_scratch_pdb(copy, loaded.get()));
            }
            EXPECT_EQ(
                FIO_FILE_SYSTEM::is_same_file(RCF_DB_MANAGER::get_file_name(copy), RCF_DB_MANAGER::get_file_name(base)),
                test.is_shared);
            ASSERT_TRUE(RCF_DB_MANAGER::save_scratch_pdb(written, loaded.get()));
            EXPECT_EQ(read_text_file(RCF_DB_MANAGER::get_file_name(copy)),
                      read_text_file(RCF_DB_MANAGER::get_file_name(written)));
        }
}

} // namespace
