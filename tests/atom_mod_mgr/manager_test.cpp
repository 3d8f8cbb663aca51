#include "platform/atom_mod_mgr/amm_atom_mod_manager.h"
#include "platform/atom_mod_mgr/amm_connection_records.h"
#include "platform/base/environment.h"
#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/dbm_info.h"
#include "platform/persist/pdb_segment.h"
#include "platform/project/hdb_short_paths.h"
#include "support/base/test_support.h"
#include "support/compile/test_compile.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using testing::ElementsAre;

namespace {

class AtomModManager : public testing::Test, protected TEST_COMPILE {
protected:
    ~AtomModManager() override { amm_destroy(); }

    CDB_ATOM_NODE* add_register(const std::string& path, CDB_ATOM_NODE* clock = nullptr)
    {
        CDB_ATOM_NODE* atom = netlist()->create_node(CDB_ATOM_FF_ENUM, name(path));
        atom->create_output_term(DB_REG_OUT)->set_instance_name(name(path));
        if (clock)
            atom->create_input_term(DB_CLOCK)->insert_fanin(clock->get_preferred_oterm());
        return atom;
    }
};

struct RECORDER : AMM_UTILITY_CALLBACK {
    RECORDER(CDB_ATOM_NETLIST* netlist, std::vector<std::string>* log) : m_netlist(netlist), m_log(log) {}
    void on_atom_modified(CDB_ATOM_NODE* atom, CDB_ATOM_NODE* other, AMM_OPERATION_ENUM,
                          AMM_ATOM_MOD_ACTION_ENUM action, DB_OUTPUT_PORT_TYPE) override
    {
        m_log->push_back(atom->get_string_hpath() + (other ? " from " + other->get_string_hpath() : ""));
        if (action == AMM_ACTION_DUPLICATE)
            m_netlist->add_node(atom);
    }

    CDB_ATOM_NETLIST* m_netlist;
    std::vector<std::string>* m_log;
};

TEST_F(AtomModManager, DuplicatesARegisterAndMovesOneLoad)
{
    CDB_ATOM_NODE* clock = add_register("clock");
    CDB_ATOM_NODE* original = add_register("r", clock);
    CDB_ATOM_NODE* moved = add_register("moved", original);
    CDB_ATOM_NODE* stays = add_register("stays", original);
    AMM_ATOM_MOD_UTILITY* utility =
        amm_create(AMM_MODE_NORMAL, netlist(), nullptr)->create_utility(AMM_ALGORITHM_DUPLICATION);
    std::vector<std::string> log;
    utility->set_callback(std::make_unique<RECORDER>(netlist(), &log));

    utility->set_check_only(true);
    EXPECT_TRUE(utility->duplicate_atom(original, nullptr));
    utility->set_check_only(false);
    CDB_ATOM_NODE *copy = nullptr, *second = nullptr;
    ASSERT_TRUE(utility->duplicate_atom(original, &copy));
    ASSERT_TRUE(utility->duplicate_atom(original, &second));
    EXPECT_TRUE(utility->move_fanouts(original->get_preferred_oterm(), copy->get_preferred_oterm(), moved));
    EXPECT_FALSE(utility->move_fanouts(original->get_preferred_oterm(), copy->get_preferred_oterm(), clock));

    EXPECT_EQ(copy->get_source_node(DB_CLOCK), clock);
    EXPECT_EQ(moved->get_source_node(DB_CLOCK), copy);
    EXPECT_EQ(stays->get_source_node(DB_CLOCK), original);
    EXPECT_THAT(log, ElementsAre("r~_Duplicate from r", "r~_Duplicate_1 from r", "r", "r~_Duplicate", "moved"));
}

TEST_F(AtomModManager, TimingRulesProtectClockSourcesButNotFromTheUser)
{
    CDB_ATOM_NODE* divider = add_register("divider");
    add_register("r", divider);
    AMM_ATOM_MOD_MANAGER* manager = amm_create(AMM_MODE_NORMAL, netlist(), nullptr);
    manager->build(false);
    EXPECT_TRUE(manager->atom_mod_allowed(divider, AMM_OP_DUPLICATE_REGISTER));
    manager->build(true);
    EXPECT_FALSE(manager->atom_mod_allowed(divider, AMM_OP_DUPLICATE_REGISTER));
    EXPECT_TRUE(manager->atom_mod_allowed(divider, AMM_OP_MANUAL_DUPLICATION));
}

TEST_F(AtomModManager, AnOutputIsProtectedByTheSettingsOfItsOwnNameAndOfItsAtomsName)
{
    const struct {
        const char* atom;
        const char* output;
        const char* assigned_to;
        bool is_protected;
    } cases[] = {
        {"shared", "shared", "shared", true}, {"own", "own_q", "own_q", true}, {"whole", "whole_q", "whole", true},
        {"free", "free_q", "", false},        {"plain", "plain", "", false},
    };
    std::vector<const CDB_ATOM_OTERM*> outputs;
    for (const auto& c : cases) {
        CDB_ATOM_NODE* atom = netlist()->create_node(CDB_ATOM_FF_ENUM, name(c.atom));
        CDB_ATOM_OTERM* output = atom->create_output_term(DB_REG_OUT);
        output->set_instance_name(name(c.output));
        outputs.push_back(output);
        if (*c.assigned_to)
            assign(ACF_NETLIST_OPTIMIZATION, "NEVER_ALLOW", c.assigned_to);
    }
    AMM_ATOM_MOD_MANAGER* manager = amm_create(AMM_MODE_NORMAL, netlist(), nullptr);
    manager->build(false);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(manager->atom_mod_allowed(outputs[i], AMM_OP_ANY), !cases[i].is_protected) << cases[i].atom;
}

// The settings of each name are looked up once for the builds that follow, until they change.
TEST_F(AtomModManager, ABuildSeesTheSettingsAsTheyAreNow)
{
    const CDB_ATOM_NODE* atom = add_register("r");
    AMM_ATOM_MOD_MANAGER* manager = amm_create(AMM_MODE_NORMAL, netlist(), nullptr);
    manager->build(false);
    EXPECT_TRUE(manager->atom_mod_allowed(atom, AMM_OP_ANY));
    manager->build(true);
    EXPECT_TRUE(manager->atom_mod_allowed(atom, AMM_OP_ANY));

    assign(ACF_NETLIST_OPTIMIZATION, "NEVER_ALLOW", "r");
    manager->build(false);
    EXPECT_FALSE(manager->atom_mod_allowed(atom, AMM_OP_ANY));
}

// A build's rules see the design as it stood at the build, however late they are first read: each case changes what
// one rule reads between the build and the first read, which still answers as at the build; a build after the change
// sees it.
TEST_F(AtomModManager, TheRulesOfABuildSeeTheDesignAsItStoodAtTheBuild)
{
    struct MARKS_WHILE_ON : AMM_CUSTOM_RULE {
        bool process_atoms_with_lab_constraints(AMM_ATOM_MOD_MANAGER* amm) override
        {
            if (is_on)
                amm->mark_oterm(output, AMM_REASON_LOCKED_TO_LAB);
            return true;
        }
        const CDB_ATOM_OTERM* output = nullptr;
        bool is_on = false;
    };
    const struct {
        const char* atom;
        bool with_timing_rules;
        std::function<void(CDB_ATOM_NODE* atom, MARKS_WHILE_ON& rule)> change;
    } cases[] = {
        {"clocks_a_load", true, [this](CDB_ATOM_NODE* atom, MARKS_WHILE_ON&) { add_register("load", atom); }},
        {"given_a_setting", false,
         [this](CDB_ATOM_NODE*, MARKS_WHILE_ON&) {
             assign(ACF_NETLIST_OPTIMIZATION, "NEVER_ALLOW", "given_a_setting");
         }},
        {"marked_by_a_rule", false, [](CDB_ATOM_NODE*, MARKS_WHILE_ON& rule) { rule.is_on = true; }},
    };
    for (const auto& c : cases) {
        CDB_ATOM_NODE* atom = add_register(c.atom);
        MARKS_WHILE_ON rule;
        rule.output = atom->get_preferred_oterm();
        AMM_ATOM_MOD_MANAGER* manager = amm_create(AMM_MODE_NORMAL, netlist(), nullptr);
        manager->register_custom_rule(&rule);
        manager->build(c.with_timing_rules);

        c.change(atom, rule);
        EXPECT_TRUE(manager->atom_mod_allowed(atom, AMM_OP_DUPLICATE_REGISTER)) << c.atom;
        manager->build(c.with_timing_rules);
        EXPECT_FALSE(manager->atom_mod_allowed(atom, AMM_OP_DUPLICATE_REGISTER)) << c.atom;
        manager->withdraw_custom_rule(&rule);
    }
}

// An output made after a build is judged when it is first asked about, as the design stands then.
TEST_F(AtomModManager, AnOutputMadeAfterABuildIsJudgedWhenFirstAskedAbout)
{
    CDB_ATOM_NODE* divider = add_register("divider");
    AMM_ATOM_MOD_MANAGER* manager = amm_create(AMM_MODE_NORMAL, netlist(), nullptr);
    manager->build(true);
    CDB_ATOM_NODE* late = add_register("late");
    add_register("load", late);
    EXPECT_FALSE(manager->atom_mod_allowed(late, AMM_OP_DUPLICATE_REGISTER));
    EXPECT_TRUE(manager->atom_mod_allowed(divider, AMM_OP_DUPLICATE_REGISTER));
}

// A netlist that destroys its atoms leaves nothing for a build to judge, though what the build would read, as the
// partitions, may have gone first.
TEST_F(AtomModManager, ABuildThatNothingReadGoesWithItsNetlist)
{
    auto own = std::make_unique<CDB_ATOM_NETLIST>();
    CDB_ATOM_NODE* source = own->add_node(CDB_ATOM_NODE::create(CDB_ATOM_FF_ENUM, name("core:u|source")));
    source->create_output_term(DB_REG_OUT);
    CDB_ATOM_NODE* load = own->add_node(CDB_ATOM_NODE::create(CDB_ATOM_FF_ENUM, name("load")));
    load->create_input_term(DB_CLOCK)->insert_fanin(source->get_preferred_oterm());
    assign({.variable = ACF_PARTITION_INSTANCE, .value = "ON", .target = "core:u", .section = "core"});
    std::unique_ptr<BPM_BOUNDARY_PORT_MANAGER, void (*)(BPM_BOUNDARY_PORT_MANAGER*)> partitions(
        bpm_drl_boundary_port_manager_factory(facade()), bpm_drl_boundary_port_manager_delete);
    partitions->initialize();
    amm_create(AMM_MODE_NORMAL, own.get(), partitions.get())->build(true);

    partitions.reset();
    own.reset();
    EXPECT_TRUE(amm_get_instance()->is_valid());
}

// The reasons are kept for each output by its atom, port and index: outputs that share any two of the three keep their
// own, and a build after them adds to what each already has.
TEST_F(AtomModManager, EachOutputKeepsItsOwnProtection)
{
    CDB_ATOM_NODE* first = netlist()->create_node(CDB_ATOM_HALVERNV_RAM_ENUM, name("first"));
    CDB_ATOM_NODE* second = netlist()->create_node(CDB_ATOM_HALVERNV_RAM_ENUM, name("second"));
    const struct {
        CDB_ATOM_NODE* atom;
        DB_OUTPUT_PORT_TYPE port;
        std::uint16_t index;
        e_AMM_PROTECTION_REASON reason;
    } cases[] = {
        {first, DB_PORT_A_DATA_OUT, 0, AMM_REASON_DONT_TOUCH},
        {first, DB_PORT_A_DATA_OUT, 1, AMM_REASON_PLACEMENT_PRESERVED},
        {first, DB_PORT_B_DATA_OUT, 0, AMM_REASON_ROUTING_PRESERVED},
        {second, DB_PORT_A_DATA_OUT, 1, AMM_REASON_TILES_PRESERVED},
    };
    std::vector<const CDB_ATOM_OTERM*> outputs;
    for (const auto& c : cases)
        outputs.push_back(c.atom->create_output_term(c.port, c.index));
    AMM_ATOM_MOD_MANAGER* manager = amm_create(AMM_MODE_NORMAL, netlist(), nullptr);
    manager->build(false);
    std::vector<AMM_REASON_SET> built;
    for (const CDB_ATOM_OTERM* output : outputs)
        built.push_back(manager->get_protection(output));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        manager->mark_oterm(outputs[i], cases[i].reason);
    manager->rebuild_incrementally();
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(manager->get_protection(outputs[i]), built[i] | amm_reason_set({cases[i].reason})) << i;
}

TEST_F(AtomModManager, PartitionsProtectTheirBoundariesAndKeepTheirCopies)
{
    CDB_ATOM_NODE* inner = add_register("core:u|inner");
    CDB_ATOM_NODE* edge = add_register("core:u|edge", inner);
    CDB_ATOM_NODE* outside = add_register("outside", edge);
    assign({.variable = ACF_PARTITION_INSTANCE, .value = "ON", .target = "core:u", .section = "core"});
    const std::unique_ptr<BPM_BOUNDARY_PORT_MANAGER, void (*)(BPM_BOUNDARY_PORT_MANAGER*)> partitions(
        bpm_drl_boundary_port_manager_factory(facade()), bpm_drl_boundary_port_manager_delete);
    partitions->initialize();
    AMM_ATOM_MOD_MANAGER* manager = amm_create(AMM_MODE_NORMAL, netlist(), partitions.get());

    EXPECT_FALSE(manager->atom_mod_allowed(edge, AMM_OP_DUPLICATE_REGISTER));
    EXPECT_FALSE(manager->atoms_share_partition({edge, outside}, nullptr));
    CDB_ATOM_NODE* copy = nullptr;
    ASSERT_TRUE(manager->create_utility(AMM_ALGORITHM_DUPLICATION)->duplicate_atom(inner, &copy, name("at_top")));
    netlist()->add_node(copy);
    EXPECT_TRUE(manager->atoms_share_partition({inner, edge, copy}, nullptr));
}

TEST_F(AtomModManager, AReusedFitIsPreservedAndRememberedForTheNextCompile)
{
    CDB_ATOM_NODE* placed = add_register("placed");
    const CDB_ATOM_NODE* fresh = add_register("fresh");
    placed->set_location(DEV_ELEMENT_LAB, 4);
    AMM_ATOM_MOD_MANAGER* manager = amm_create(AMM_MODE_REUSE_FIT, netlist(), nullptr);
    EXPECT_FALSE(manager->atom_mod_allowed(placed, AMM_OP_MANUAL_DUPLICATION));
    EXPECT_TRUE(manager->atom_mod_allowed(fresh, AMM_OP_ANY));

    manager->write_cached_information("map");
    AMM_ATOM_MOD_MANAGER* previous = amm_create_from_disk("map");
    ASSERT_TRUE(previous);
    EXPECT_EQ(previous->get_preserve_level(placed->get_id()), AMM_PRESERVE_ROUTING);
    amm_free(previous);

    amm_create(AMM_MODE_NORMAL, netlist(), nullptr)->write_cached_information("map");
    EXPECT_EQ(amm_create_from_disk("map"), nullptr);
}

// The levels are stored as a map from atom id to level was, so that the databases of earlier compiles read as before
// and a compile writes the same bytes.
TEST_F(AtomModManager, PreserveLevelsAreStoredAsAMapOfThemByAtomId)
{
    using LEVELS = std::map<int, e_AMM_ATOM_MOD_PRESERVE_LEVEL>;
    const PDB_SEGMENT_INFO segment{"atom preservation levels", ".amm", 1};
    const std::string path = gen_get_db_dir_full_name() + "." + DBM_TYPE_CMP + ".amm";
    const auto write_map = [&](const LEVELS& levels) {
        pdb_write_segment(path, segment, [&](PDB_SEGMENT_WRITER& out) { out(levels); });
        return fio_read_file(path).value_or("");
    };

    // Ids with gaps, out of order, given again, and lowered to nothing, on a manager and on a map alike.
    const std::vector<std::pair<int, e_AMM_ATOM_MOD_PRESERVE_LEVEL>> changes = {
        {40, AMM_PRESERVE_ROUTING}, {41, AMM_PRESERVE_PLACEMENT},   {42, AMM_PRESERVE_TILES},
        {7, AMM_PRESERVE_ROUTING},  {90000, AMM_PRESERVE_TILES},    {41, AMM_PRESERVE_NOTHING},
        {12, AMM_PRESERVE_NOTHING}, {43, AMM_PRESERVE_PLACEMENT},   {40, AMM_PRESERVE_TILES},
        {8, AMM_PRESERVE_ROUTING},  {1 << 30, AMM_PRESERVE_ROUTING}};
    AMM_ATOM_MOD_MANAGER* manager = amm_create(AMM_MODE_NORMAL, netlist(), nullptr);
    LEVELS expected;
    for (const auto& [id, level] : changes) {
        manager->set_preserve_level(id, level);
        if (level == AMM_PRESERVE_NOTHING)
            expected.erase(id);
        else
            expected[id] = level;
    }
    for (const int id : {6, 7, 8, 9, 12, 40, 41, 42, 43, 44, 90000, 1 << 30})
        EXPECT_EQ(manager->get_preserve_level(id), expected.contains(id) ? expected[id] : AMM_PRESERVE_NOTHING) << id;
    manager->write_cached_information(DBM_TYPE_CMP);
    const std::string written = fio_read_file(path).value_or("");
    EXPECT_EQ(written, write_map(expected));

    // A map written in any order, with an id given twice of which the first holds, reads as the map did and is
    // written back in the order of the ids.
    pdb_write_segment(path, segment, [&](PDB_SEGMENT_WRITER& out) {
        out(std::uint64_t{4}, 43, AMM_PRESERVE_PLACEMENT, 8, AMM_PRESERVE_ROUTING, 40, AMM_PRESERVE_TILES, 8,
            AMM_PRESERVE_TILES);
    });
    AMM_ATOM_MOD_MANAGER* previous = amm_create_from_disk(DBM_TYPE_CMP);
    ASSERT_TRUE(previous);
    EXPECT_EQ(previous->get_preserve_level(8), AMM_PRESERVE_ROUTING);
    EXPECT_EQ(previous->get_preserve_level(40), AMM_PRESERVE_TILES);
    EXPECT_EQ(previous->get_preserve_level(42), AMM_PRESERVE_NOTHING);
    previous->write_cached_information(DBM_TYPE_CMP);
    EXPECT_EQ(fio_read_file(path).value_or(""),
              write_map({{8, AMM_PRESERVE_ROUTING}, {40, AMM_PRESERVE_TILES}, {43, AMM_PRESERVE_PLACEMENT}}));
    amm_free(previous);
}

// A level is found by its id before, inside and after the gaps of the ids, whether one gap or several: each id is
// looked for where it would lie with no gaps before it, then where it would with all of them.
TEST_F(AtomModManager, PreserveLevelsAreFoundWhereverTheGapsOfTheIdsLie)
{
    struct CASE {
        const char* shape;
        std::vector<std::pair<int, int>> runs; // of ids that have a level: the first and the end
    };
    const std::vector<CASE> cases = {
        {"one gap", {{3, 30}, {60, 100}}},
        {"several gaps", {{0, 10}, {12, 20}, {50, 51}, {70, 100}}},
        {"a gap at each end", {{20, 40}}},
        {"single ids", {{5, 6}, {9, 10}, {300, 301}}},
    };
    for (const CASE& shape : cases) {
        AMM_ATOM_MOD_MANAGER* manager = amm_create(AMM_MODE_NORMAL, netlist(), nullptr);
        std::set<int> held;
        for (const auto& [first, end] : shape.runs)
            for (int id = first; id < end; ++id) {
                manager->set_preserve_level(id, id % 2 == 0 ? AMM_PRESERVE_ROUTING : AMM_PRESERVE_PLACEMENT);
                held.insert(id);
            }
        for (int id = -1; id <= 320; ++id) {
            const e_AMM_ATOM_MOD_PRESERVE_LEVEL expected = !held.contains(id) ? AMM_PRESERVE_NOTHING
                                                           : id % 2 == 0      ? AMM_PRESERVE_ROUTING
                                                                              : AMM_PRESERVE_PLACEMENT;
            EXPECT_EQ(manager->get_preserve_level(id), expected) << shape.shape << " " << id;
        }
    }
}

// A caller that names the atoms one after another, keeping the path of the last parent, gets the names by which the
// records are kept, whether the atom before had the same parent, another or no name.
TEST_F(AtomModManager, AtomsNamedOneAfterAnotherGoByTheNamesOfTheirRecords)
{
    CDB_ATOM_NODE* clock = add_register("clock");
    std::vector<CDB_ATOM_NODE*> atoms;
    for (const char* path : {"core|a", "core|b", "core|inner|x", "other|y", "core|c", "top"})
        atoms.push_back(add_register(path, clock));
    CDB_ATOM_NODE* unnamed = netlist()->create_node(CDB_ATOM_FF_ENUM, nullptr);
    unnamed->create_input_term(DB_CLOCK)->insert_fanin(clock->get_preferred_oterm());
    atoms.insert(atoms.begin() + 2, unnamed);
    const AMM_ATOM_MOD_MANAGER* manager = amm_create(AMM_MODE_NORMAL, netlist(), nullptr);

    HDB_SHORT_PATHS paths;
    std::string name = "left over";
    for (const CDB_ATOM_NODE* atom : atoms) {
        const CDB_ATOM_ITERM* input = atom->get_input_term_by_type(DB_CLOCK);
        manager->get_iterm_atom_name(input, &name, paths);
        EXPECT_EQ(name, manager->get_iterm_atom_name(input));
    }
    EXPECT_EQ(name, "top");
}

TEST_F(AtomModManager, ConnectionRecordsOfAFitAreFoundByNameInTheNextCompile)
{
    CDB_ATOM_NODE* clock = add_register("clock");
    CDB_ATOM_NODE* sink = add_register("sink", clock);
    const CDB_ATOM_ITERM* input = sink->get_input_term_by_type(DB_CLOCK);
    AMM_ATOM_MOD_MANAGER* manager = amm_create(AMM_MODE_NORMAL, netlist(), nullptr);
    EXPECT_FALSE(manager->has_iterm_info());
    EXPECT_EQ(manager->get_iterm_info(input), nullptr);
    AMM_ITERM_INFO* record = manager->create_iterm_info(input);
    EXPECT_EQ(*record, AMM_ITERM_INFO{});
    *record = {-120, 35, 0.25, 1.5F, 9.5F};
    EXPECT_EQ(manager->create_iterm_info(input), record);
    // A caller that makes the atom's name once for all of its inputs finds the same record by it.
    EXPECT_EQ(manager->get_iterm_atom_name(input), "sink");
    EXPECT_EQ(manager->create_iterm_info(input, manager->get_iterm_atom_name(input)), record);
    // And one that finds the atom among the records by that name once.
    EXPECT_EQ(manager->create_iterm_info(input, manager->find_or_add_iterm_atom("sink")), record);
    // Named into the caller's text, the name replaces what the text held; an atom without a name goes by its id.
    std::string held = "a name longer than a short text holds in place";
    manager->get_iterm_atom_name(input, &held);
    EXPECT_EQ(held, "sink");
    CDB_ATOM_NODE* unnamed = netlist()->create_node(CDB_ATOM_FF_ENUM, nullptr);
    CDB_ATOM_ITERM* unnamed_input = unnamed->create_input_term(DB_CLOCK);
    unnamed_input->insert_fanin(clock->get_preferred_oterm());
    manager->get_iterm_atom_name(unnamed_input, &held);
    EXPECT_EQ(held, "#" + std::to_string(unnamed->get_id()));
    EXPECT_EQ(manager->get_iterm_atom_name(unnamed_input), held);
    ASSERT_TRUE(manager->write_iterm_info(DBM_TYPE_CMP));

    // The next compile: new atoms of the same names, loaded as the stage after synthesis.
    CDB_ATOM_NODE::delete_node(sink);
    CDB_ATOM_NODE* new_sink = add_register("sink", clock);
    AMM_ATOM_MOD_MANAGER* previous = amm_create_from_disk(DBM_TYPE_MAP);
    ASSERT_TRUE(previous);
    EXPECT_TRUE(previous->has_iterm_info());
    const AMM_ITERM_INFO* found = previous->get_iterm_info(new_sink->get_input_term_by_type(DB_CLOCK));
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (AMM_ITERM_INFO{-120, 35, 0.25, 1.5F, 9.5F}));
    EXPECT_EQ(previous->get_iterm_info(add_register("other", clock)->get_input_term_by_type(DB_CLOCK)), nullptr);
    amm_free(previous);

    AMM_ATOM_MOD_MANAGER* empty = amm_create_from_disk(nullptr);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->has_iterm_info());
    amm_free(empty);
}

TEST_F(AtomModManager, TheFileOfConnectionRecordsDoesNotDependOnTheOrderInWhichTheyWereMade)
{
    CDB_ATOM_NODE* clock = add_register("clock");
    CDB_ATOM_NODE* a = add_register("a", clock);
    // Several connections of one atom, on ports that sort apart from the order of their making.
    const CDB_ATOM_ITERM* a_enable = a->create_input_term(DB_CLOCK_ENABLE);
    const CDB_ATOM_ITERM* a_data = a->create_input_term(DB_DATA_IN);
    const std::vector<const CDB_ATOM_ITERM*> inputs = {
        add_register("b", clock)->get_input_term_by_type(DB_CLOCK), a_enable,
        add_register("a|z", clock)->get_input_term_by_type(DB_CLOCK), a->get_input_term_by_type(DB_CLOCK), a_data};
    // Each connection's own value: its place in the list.
    const auto slack_of = [&](const CDB_ATOM_ITERM* input) {
        return static_cast<int>(std::ranges::find(inputs, input) - inputs.begin());
    };
    const auto file_of = [&](const std::vector<const CDB_ATOM_ITERM*>& order) {
        AMM_ATOM_MOD_MANAGER* manager = amm_create(AMM_MODE_NORMAL, netlist(), nullptr);
        for (const CDB_ATOM_ITERM* input : order)
            manager->create_iterm_info(input)->slack = slack_of(input);
        EXPECT_TRUE(manager->write_iterm_info(DBM_TYPE_CMP));
        return fio_read_file(gen_get_db_dir_full_name() + "." + DBM_TYPE_CMP + ".amm_iterm").value_or("");
    };
    const std::string written = file_of(inputs);
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(file_of({inputs.rbegin(), inputs.rend()}), written);
    EXPECT_EQ(file_of({inputs[2], inputs[4], inputs[0], inputs[3], inputs[1]}), written);

    // Read back, each record is found again by its atom's name, port and bit.
    AMM_ATOM_MOD_MANAGER* previous = amm_create_from_disk(DBM_TYPE_CMP);
    ASSERT_TRUE(previous);
    for (const CDB_ATOM_ITERM* input : inputs) {
        const AMM_ITERM_INFO* found = previous->get_iterm_info(input);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->slack, slack_of(input));
    }
    EXPECT_EQ(previous->get_iterm_info(a->create_input_term(DB_CLEAR)), nullptr);
    amm_free(previous);
}

// Written ahead on another thread, the records' file keeps the old one in place until its commit, which leaves the
// bytes that a write gives; a stop before the commit leaves the old file alone, and no records remove it at the commit.
TEST_F(AtomModManager, ARecordsFileWrittenAheadTakesItsNameOnlyAtItsCommit)
{
    const CDB_ATOM_ITERM* input = add_register("sink", add_register("clock"))->get_input_term_by_type(DB_CLOCK);
    AMM_ATOM_MOD_MANAGER* manager = amm_create(AMM_MODE_NORMAL, netlist(), nullptr);
    const std::string path = gen_get_db_dir_full_name() + "." + DBM_TYPE_CMP + ".amm_iterm";
    const auto file = [&] { return fio_read_file(path).value_or(""); };
    manager->create_iterm_info(input)->slack = 1;
    ASSERT_TRUE(manager->write_iterm_info(DBM_TYPE_CMP));
    const std::string old_file = file();
    manager->create_iterm_info(input)->slack = 2;
    ASSERT_TRUE(manager->write_iterm_info(DBM_TYPE_CMP));
    const std::string new_file = file();
    ASSERT_TRUE(fio_write_file(path, old_file));

    EXPECT_INTERNAL_ERROR(
        {
            manager->write_iterm_info_ahead(DBM_TYPE_CMP);
            INTERNAL_ERROR("a check failed");
        },
        "TEST", "a check failed");
    EXPECT_EQ(file(), old_file);
    EXPECT_THAT(FIO_FILE_SYSTEM::find_files(path + ".*"), testing::IsEmpty());

    std::thread([manager] { manager->write_iterm_info_ahead(DBM_TYPE_CMP); }).join();
    EXPECT_EQ(file(), old_file);
    ASSERT_TRUE(manager->commit_iterm_info(DBM_TYPE_CMP));
    EXPECT_EQ(file(), new_file);
    EXPECT_THAT(FIO_FILE_SYSTEM::find_files(path + ".*"), testing::IsEmpty());

    amm_destroy();
    manager = amm_create(AMM_MODE_NORMAL, netlist(), nullptr);
    manager->write_iterm_info_ahead(DBM_TYPE_CMP);
    EXPECT_EQ(file(), new_file);
    ASSERT_TRUE(manager->commit_iterm_info(DBM_TYPE_CMP));
    EXPECT_FALSE(fio_read_file(path));
}

// So many atoms that the records find them through a table that grows, made in an order that is not their names'.
TEST_F(AtomModManager, EachOfManyAtomsKeepsItsOwnRecords)
{
    constexpr int k_atoms = 500;
    CDB_ATOM_NODE* clock = add_register("clock");
    std::vector<const CDB_ATOM_ITERM*> inputs;
    for (int number = 0; number < k_atoms; ++number)
        inputs.push_back(
            add_register("r" + std::to_string(number * 7919 % k_atoms), clock)->get_input_term_by_type(DB_CLOCK));

    AMM_ATOM_MOD_MANAGER* manager = amm_create(AMM_MODE_NORMAL, netlist(), nullptr);
    for (int number = 0; number < k_atoms; ++number)
        manager->create_iterm_info(inputs[number])->slack = number;
    for (int number = 0; number < k_atoms; number += 3)
        EXPECT_EQ(manager->create_iterm_info(inputs[number])->slack, number);
    ASSERT_TRUE(manager->write_iterm_info(DBM_TYPE_CMP));

    AMM_ATOM_MOD_MANAGER* previous = amm_create_from_disk(DBM_TYPE_CMP);
    ASSERT_TRUE(previous);
    for (int number = 0; number < k_atoms; ++number) {
        const AMM_ITERM_INFO* found = previous->get_iterm_info(inputs[number]);
        ASSERT_TRUE(found) << number;
        EXPECT_EQ(found->slack, number);
    }
    EXPECT_EQ(previous->get_iterm_info(add_register("r500", clock)->get_input_term_by_type(DB_CLOCK)), nullptr);
    amm_free(previous);
}

// The records are visited in the order of their atoms' names, byte by byte as unsigned, a name that ends before
// another that goes on, and the names here share long starts as hierarchy paths do.
TEST(ConnectionRecords, AreVisitedInTheOrderOfTheirAtomsNames)
{
    using namespace std::string_literals;
    // Also names that end within the bytes that the sort compares at once, or just after them, or go on with a zero.
    std::vector<std::string> names = {
        "",        "a",  "a|",    "a|b",    "a|b|c",   "b",          "B",        "\xc3\xa9",       "~",
        "a|b|c|d", "ab", "ab\0"s, "ab\0c"s, "abcdefg", "abcdefg\0"s, "abcdefgh", "abcdefghijklmn", "abcdefghijklmno"};
    for (int unit = 0; unit < 40; ++unit)
        for (const char* cell : {"lut", "reg", "lut1", "rom"})
            names.push_back("block:b" + std::to_string(unit % 3) + "|unit:u" + std::to_string(unit) + "|" + cell +
                            std::to_string(unit * 37 % 101));
    // More names that differ in their first bytes than a run is dealt out by, beside the long run of "block:b".
    for (int pin = 0; pin < 300; ++pin)
        names.push_back("p" + std::to_string(pin * 7919 % 1000));
    AMM_CONNECTION_RECORDS records;
    // Made in an order unlike that of the names, each with its bit as the count of the names made before it.
    for (std::size_t made = 0; made < names.size(); ++made) {
        const std::string& name = names[made * 7 % names.size()];
        records.find_or_add({name, 0, 0}).record.slack = static_cast<int>(made);
    }

    std::vector<std::string> visited;
    records.for_each(
        [&](std::string_view atom_name, int, int, const AMM_ITERM_INFO&) { visited.emplace_back(atom_name); });
    std::ranges::sort(names);
    EXPECT_EQ(visited, names);
}

// An order made ahead of the visit serves it with what the records hold by then; a record added after it, of a new
// atom or of one that has records, or records cleared and made anew, are visited in their places all the same.
TEST(ConnectionRecords, AnOrderMadeAheadServesTheVisitUntilARecordIsAdded)
{
    using VISITED = std::vector<std::pair<std::string, int>>;
    const auto visit = [](const AMM_CONNECTION_RECORDS& records) {
        VISITED visited;
        records.for_each([&](std::string_view name, int, int, const AMM_ITERM_INFO& info) {
            visited.emplace_back(name, info.slack);
        });
        return visited;
    };
    enum class AFTER { CHANGED, ADDED, ADDED_TO_ATOM, CLEARED };
    const struct {
        AFTER after;
        VISITED expected;
    } cases[] = {
        {AFTER::CHANGED, {{"top|a", 1}, {"top|b", 20}, {"top|c", 3}}},
        {AFTER::ADDED, {{"top|a", 1}, {"top|ab", 4}, {"top|b", 2}, {"top|c", 3}}},
        {AFTER::ADDED_TO_ATOM, {{"top|a", 1}, {"top|b", 2}, {"top|b", 7}, {"top|c", 3}}},
        {AFTER::CLEARED, {{"top|ab", 4}, {"top|d", 5}, {"top|e", 6}}},
    };
    for (const auto& [after, expected] : cases) {
        AMM_CONNECTION_RECORDS records;
        for (const auto& [name, slack] : {std::pair{"top|c", 3}, {"top|a", 1}, {"top|b", 2}})
            records.find_or_add({name, 0, 0}).record.slack = slack;
        records.order_for_each();
        switch (after) {
        case AFTER::CHANGED: records.find_or_add({"top|b", 0, 0}).record.slack = 20; break;
        case AFTER::ADDED: records.find_or_add({"top|ab", 0, 0}).record.slack = 4; break;
        case AFTER::ADDED_TO_ATOM: records.find_or_add({"top|b", 1, 0}).record.slack = 7; break;
        case AFTER::CLEARED:
            records.clear();
            for (const auto& [name, slack] : {std::pair{"top|ab", 4}, {"top|e", 6}, {"top|d", 5}})
                records.find_or_add({name, 0, 0}).record.slack = slack;
            break;
        }
        EXPECT_EQ(visit(records), expected) << static_cast<int>(after);
    }
}

// An order of the names started ahead and sorted beside the making of new atoms' records, few of them or many, gives
// the visit the whole order; an order started and then cleared, or never sorted, leaves it whole too.
TEST(ConnectionRecords, AnOrderOfNamesStartedAheadGivesTheWholeOrder)
{
    const auto name_of = [](int atom) { return "top|unit" + std::to_string(atom * 7919 % 1000) + "|lut"; };
    enum class AHEAD { SORTED, NOT_SORTED, CLEARED };
    const struct {
        int held;
        int added;
        AHEAD ahead;
    } cases[] = {
        {300, 0, AHEAD::SORTED}, {300, 3, AHEAD::SORTED},     {300, 200, AHEAD::SORTED},
        {0, 50, AHEAD::SORTED},  {300, 3, AHEAD::NOT_SORTED}, {300, 3, AHEAD::CLEARED},
    };
    for (const auto& [held, added, ahead] : cases) {
        AMM_CONNECTION_RECORDS records;
        std::vector<std::string> names;
        const auto add = [&](int atom) {
            names.push_back(name_of(atom));
            records.find_or_add({names.back(), 0, 0});
        };
        for (int atom = 0; atom < held; ++atom)
            add(atom);
        const std::function<void()> sort_ahead = records.start_name_order();
        // The sort runs beside the making of the new atoms' records.
        std::thread sorter(ahead == AHEAD::NOT_SORTED ? std::function<void()>([] {}) : sort_ahead);
        for (int atom = held; atom < held + added; ++atom)
            add(atom);
        sorter.join();
        if (ahead == AHEAD::CLEARED) {
            records.clear();
            names.clear();
            for (int atom = 0; atom < added; ++atom)
                add(atom + held);
        }
        records.order_for_each();

        std::vector<std::string> visited;
        records.for_each(
            [&](std::string_view atom_name, int, int, const AMM_ITERM_INFO&) { visited.emplace_back(atom_name); });
        std::ranges::sort(names);
        EXPECT_EQ(visited, names) << held << " " << added << " " << static_cast<int>(ahead);
    }
}

// An atom is found by its name whether it is asked for in the order in which the atoms were made, the other way, or
// skipping some.
TEST(ConnectionRecords, AreFoundInAnyOrderOfAsking)
{
    constexpr int k_atoms = 100;
    const auto name_of = [](int atom) { return "top|unit:u" + std::to_string(atom) + "|reg"; };
    const auto order_of = [](std::vector<int> atoms, bool reversed, int step) {
        if (reversed)
            std::ranges::reverse(atoms);
        std::vector<int> asked;
        for (std::size_t place = 0; place < atoms.size(); place += step)
            asked.push_back(atoms[place]);
        return asked;
    };
    std::vector<int> made(k_atoms);
    std::iota(made.begin(), made.end(), 0);
    const struct {
        bool reversed;
        int step;
    } orders[] = {{false, 1}, {true, 1}, {false, 2}, {true, 3}};
    for (const auto& order : orders) {
        AMM_CONNECTION_RECORDS records;
        for (const int atom : made)
            for (int bit = 0; bit < 2; ++bit)
                records.find_or_add({name_of(atom), 0, bit}).record.slack = atom * 2 + bit;
        for (const int atom : order_of(made, order.reversed, order.step))
            for (int bit = 0; bit < 2; ++bit) {
                const AMM_ITERM_INFO* found = records.find({name_of(atom), 0, bit});
                ASSERT_TRUE(found) << atom;
                EXPECT_EQ(found->slack, atom * 2 + bit);
                EXPECT_FALSE(records.find_or_add({name_of(atom), 0, bit}).is_new);
            }
        EXPECT_EQ(records.find({name_of(k_atoms), 0, 0}), nullptr);
        EXPECT_EQ(records.size(), std::size_t{2 * k_atoms});
    }
}

// A caller that finds an atom once makes and finds the records of its connections through it, as through the name.
TEST(ConnectionRecords, AnAtomFoundOnceTakesTheRecordsOfItsConnections)
{
    AMM_CONNECTION_RECORDS records;
    const AMM_RECORDED_ATOM atom = records.find_or_add_atom("top|a");
    records.find_or_add(atom, 0, 1).record.slack = 5;
    // An atom found for no connection has no record.
    records.find_or_add_atom("top|b");
    EXPECT_EQ(records.find_or_add_atom("top|a"), atom);
    EXPECT_FALSE(records.find_or_add(atom, 0, 1).is_new);
    EXPECT_TRUE(records.find_or_add(atom, 2, 0).is_new);
    ASSERT_TRUE(records.find({"top|a", 0, 1}));
    EXPECT_EQ(records.find({"top|a", 0, 1})->slack, 5);
    EXPECT_EQ(records.find({"top|b", 0, 0}), nullptr);
    EXPECT_EQ(records.size(), std::size_t{2});

    std::vector<std::tuple<std::string, int, int>> visited;
    records.for_each([&](std::string_view name, int port, int index, const AMM_ITERM_INFO&) {
        visited.emplace_back(name, port, index);
    });
    EXPECT_EQ(visited, (std::vector<std::tuple<std::string, int, int>>{{"top|a", 0, 1}, {"top|a", 2, 0}}));
}

// Atoms asked for one after the other are told apart by their whole names, also where the names end alike, as those of
// two blocks' atoms of one number do, or are shorter than a word.
TEST(ConnectionRecords, AtomsAskedForInTurnAreToldApartByTheirWholeNames)
{
    AMM_CONNECTION_RECORDS records;
    const std::vector<std::string> names = {"top|one|lut_000017", "top|two|lut_000017", "top|two|lut_000018", "a", "b"};
    std::vector<AMM_RECORDED_ATOM> atoms;
    for (const std::string& name : names)
        atoms.push_back(records.find_or_add_atom(name));
    for (std::size_t atom = 0; atom < names.size(); ++atom) {
        EXPECT_EQ(records.find_or_add_atom(names[atom]), atoms[atom]) << names[atom];
        for (std::size_t other = 0; other < atom; ++other)
            EXPECT_NE(atoms[atom], atoms[other]) << names[atom] << " and " << names[other];
    }
}

// A record stays where it was made, with what was written in it, however many are made after it.
TEST(ConnectionRecords, StayWhereTheyWereMadeAsMoreAreMade)
{
    constexpr int k_atoms = 2'500;
    constexpr int k_bits = 4;
    const auto name_of = [](int atom) { return "top|reg" + std::to_string(atom); };
    AMM_CONNECTION_RECORDS records;
    std::vector<const AMM_ITERM_INFO*> made;
    for (int atom = 0; atom < k_atoms; ++atom)
        for (int bit = 0; bit < k_bits; ++bit) {
            AMM_ITERM_INFO& record = records.find_or_add({name_of(atom), 0, bit}).record;
            record.slack = atom * k_bits + bit;
            made.push_back(&record);
        }
    ASSERT_EQ(records.size(), std::size_t{k_atoms * k_bits});
    for (int atom = 0; atom < k_atoms; ++atom)
        for (int bit = 0; bit < k_bits; ++bit) {
            const int number = atom * k_bits + bit;
            EXPECT_EQ(records.find({name_of(atom), 0, bit}), made[number]);
            EXPECT_EQ(made[number]->slack, number);
        }
}

} // namespace
