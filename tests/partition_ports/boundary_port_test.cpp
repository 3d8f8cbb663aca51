/*
 * Checks how the boundary port manager derives, edits, saves and reloads the ports through which a
 * net crosses from one partition to another. A fixture builds a small netlist with one net and
 * three partitions, and the tests follow the chain of ports from a load back to the driver. Most
 * edits to atoms, names or partitions show in the ports once update_ports() has run, whereas the
 * calls that edit ports by hand take effect at once. Saved state comes back in two steps,
 * load_bp_info() and then apply_bp_info(), usually in a newly made manager.
 */
#include "platform/partition_ports/bpm_boundary_port_manager.h"
#include "platform/persist/dbm_info.h"
#include "platform/persist/pdb_segment.h"
#include "platform/project/hdb_action_point.h"
#include "support/compile/test_compile.h"
#include "support/netlist/test_netlist.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Partitions 1 "left", 2 "inner" inside it, and 3 "right". One net runs from "inner" to "right" and to "left".
class BoundaryPorts : public testing::Test {
protected:
    // Members are initialised before this body runs, so the atoms and the manager exist already.
    // The assignments must come before initialize(), which reads the partitions from them. The
    // paths are listed in the order of the ids 1, 2 and 3, which several tests write as plain
    // numbers.
    BoundaryPorts()
    {
        for (const char* path : {"left", "left|inner", "right"})
            compile.assign({.variable = ACF_PARTITION_INSTANCE,
                            .value = "ON",
                            .target = path,
                            .section = std::string(compile.name(path)->get_unit_name())});
        manager->initialize();
    }
    // Deletes whichever manager the member points to at the end, so a test that deletes the first
    // one must store its replacement in the same member. The netlist is still there at this point,
    // because members are destroyed after this body.
    ~BoundaryPorts() override { bpm_drl_boundary_port_manager_delete(manager); }

    // From the input back to the driver.
    std::string trace(const CDB_ATOM_NODE* atom) const
    {
        // Indexed by the port's type, so the order of the names must be that of the enum's values.
        constexpr const char* k_types[] = {"in", "out", "bidir", "source"};
        std::string text;
        // Starts at the port that the first data input sits on and goes from parent to parent
        // until there is none. Each step adds a word and a space, which is why the expected texts
        // end in a space. An input that is on no port gives an empty text.
        for (int id = manager->get_iterm_boundary_port(atom->get_input_term_by_type(DB_DATA_A)); id != BPM_OPEN;
             id = manager->get_port(id).parent)
            text += fmt::format("{}.{} ", manager->get_partition_name(manager->get_port(id).partition),
                                k_types[manager->get_port(id).type]);
        return text;
    }

    // The order of these members matters, since each initialiser uses earlier ones: the netlist
    // needs the compile, the loads need the net, and the manager is made when the atoms are there.
    TEST_COMPILE compile;
    TEST_NETLIST design{compile.cap()};
    CDB_ATOM_OTERM* net = design.out(design.ff("left|inner|q"));
    CDB_ATOM_NODE* far = design.lut("right|sub|a", {net});
    CDB_ATOM_NODE* near = design.lut("left|a", {net});
    CDB_ATOM_NODE* beside = design.lut("left|inner|a", {net});
    BPM_BOUNDARY_PORT_MANAGER* manager = bpm_drl_boundary_port_manager_factory(compile.facade());
};

} // namespace

TEST_F(BoundaryPorts, ANetHasOnePortAtEachBoundary)
{
    EXPECT_EQ(bpm_drl_get_active_boundary_port_manager(), manager);
    EXPECT_EQ(trace(far), "right.in left.out inner.out inner.source ");
    EXPECT_EQ(trace(near), "inner.out inner.source ");
    EXPECT_EQ(trace(beside), "");
    // The seven steps of the traces above share ports: "near" sits on the same inner.out that
    // left.out has as its parent. That leaves right.in, left.out, inner.out and inner.source.
    EXPECT_EQ(manager->get_num_boundary_ports(), 4);
}

// Loads of the net that follow one another, in one partition or by turns in two, reach the ports of the first load
// of their partition.
TEST_F(BoundaryPorts, LoadsOfANetInOnePartitionShareItsWayIn)
{
    const std::string into_right = "right.in left.out inner.out inner.source ";
    const std::string into_left = "inner.out inner.source ";
    const CDB_ATOM_NODE* loads_by_turns[] = {design.lut("right|sub|b", {net}), design.lut("left|b", {net}),
                                             design.lut("right|sub|c", {net}), design.lut("right|sub|d", {net})};
    // The new loads have no ports until this update, as they were made after the fixture had
    // initialised the manager.
    manager->update_ports();
    EXPECT_EQ(trace(loads_by_turns[0]), into_right);
    EXPECT_EQ(trace(loads_by_turns[1]), into_left);
    EXPECT_EQ(trace(loads_by_turns[2]), into_right);
    EXPECT_EQ(trace(loads_by_turns[3]), into_right);
    EXPECT_EQ(trace(far), into_right);
    EXPECT_EQ(manager->get_num_boundary_ports(), 4);
}

// Port ids must stay valid for whoever holds them, so a port that is no longer needed is marked as
// excluded and keeps its id, and the others are not renumbered.
TEST_F(BoundaryPorts, KeepTheirIdsWhenTheNetlistChanges)
{
    const int gone = manager->get_iterm_boundary_port(far->get_input_term_by_type(DB_DATA_A));
    const int kept = manager->get_iterm_boundary_port(near->get_input_term_by_type(DB_DATA_A));
    CDB_ATOM_NODE::delete_node(far);
    // "beside" now counts as lying in "left" although its name is inside "inner", so its input
    // crosses the boundary of "inner" and joins the port that "near" uses.
    manager->set_node_partition(beside->get_id(), 1);
    manager->update_ports();
    EXPECT_TRUE(manager->get_port(gone).is_excluded);
    // The fanouts of a port are other ports, not the inputs of atoms. Both "near" and "beside" sit
    // on this port, yet the list is empty once left.out has gone with the load in "right".
    EXPECT_TRUE(manager->get_port(kept).fanouts.empty());
    EXPECT_EQ(manager->get_iterm_boundary_port(beside->get_input_term_by_type(DB_DATA_A)), kept);
}

// The ports of all of an atom's inputs, found at once, are those of each input, for atoms whose neighbours by id have
// ports of their own and for one whose inputs come from inside its partition and from outside it; and an atom has
// ports where one of its inputs has.
TEST_F(BoundaryPorts, OfAnAtomsInputsAreThoseOfEachInput)
{
    CDB_ATOM_OTERM* local = design.out(design.ff("right|sub|q"));
    // Inputs of both kinds alternate, so that a result shifted by one place would show. The two
    // fed by "local" stay inside "right" and have no port.
    CDB_ATOM_NODE* mixed = design.lut("right|sub|m", {local, net, local, net});
    CDB_ATOM_NODE* after = design.lut("left|b", {net});
    manager->update_ports();
    // The same vector is passed for every atom without being cleared, so the call has to replace
    // what the previous atom left in it.
    std::vector<int> ports;
    for (const CDB_ATOM_NODE* atom : {far, near, beside, mixed, after, net->get_my_node(), local->get_my_node()}) {
        manager->get_iterm_boundary_ports(atom, &ports);
        std::vector<int> each;
        for (const CDB_ATOM_ITERM* input : atom->iterms())
            each.push_back(manager->get_iterm_boundary_port(input));
        EXPECT_EQ(ports, each) << atom->get_string_hpath();
        // An atom has ports when fewer of its inputs are open than it has inputs. An atom without
        // inputs gives 0 < 0 and so has none.
        EXPECT_EQ(manager->has_iterm_boundary_ports(atom), std::ranges::count(each, BPM_OPEN) < std::ssize(each))
            << atom->get_string_hpath();
    }
    manager->get_iterm_boundary_ports(mixed, &ports);
    EXPECT_EQ(std::ranges::count(ports, BPM_OPEN), 2);
}

// The ports of an atom's inputs found at once follow the edits by hand made since they were last asked for, also for
// an atom made after them.
TEST_F(BoundaryPorts, OfAnAtomsInputsFollowTheEditsSinceTheyWereAsked)
{
    manager->update_ports();
    const int port = manager->get_iterm_boundary_port(far->get_input_term_by_type(DB_DATA_A));
    std::vector<int> ports;
    // Both atoms exist before the first pass, as the list is built first. The new one loads the
    // net from within "right", but no update follows, so it starts on no port like "beside".
    for (const CDB_ATOM_NODE* atom : {beside, design.lut("right|sub|new", {net})}) {
        const CDB_ATOM_ITERM* input = atom->get_input_term_by_type(DB_DATA_A);
        manager->get_iterm_boundary_ports(atom, &ports);
        EXPECT_EQ(std::ranges::count(ports, port), 0) << atom->get_string_hpath();
        manager->set_iterm_boundary_port(input, port);
        manager->get_iterm_boundary_ports(atom, &ports);
        EXPECT_EQ(std::ranges::count(ports, port), 1) << atom->get_string_hpath() << " put on the port";
        EXPECT_TRUE(manager->has_iterm_boundary_ports(atom)) << atom->get_string_hpath() << " put on the port";
        // Setting BPM_OPEN is how an input is taken off its port.
        manager->set_iterm_boundary_port(input, BPM_OPEN);
        manager->get_iterm_boundary_ports(atom, &ports);
        EXPECT_EQ(std::ranges::count(ports, port), 0) << atom->get_string_hpath() << " taken off it";
    }
}

// The sources of the ports follow the edits made since the inputs were last asked for, also for an atom made after
// them, and an output that drives no port has none.
TEST_F(BoundaryPorts, OfOutputsFollowTheEditsSinceTheInputsWereAsked)
{
    manager->update_ports();
    const int source = manager->get_oterm_boundary_port(net);
    ASSERT_NE(source, BPM_OPEN);
    CDB_ATOM_OTERM* later = design.out(design.ff("right|sub|later"));
    // The new port carries the name of the output but is not yet tied to it, so the lookup further
    // down still finds no port for "later". Attaching the source is a separate step.
    const int port = manager->create_virtual_port(3, BPM_BOUNDARY_PORT_TYPE_SOURCE, later->get_instance_name_id());
    // Asking about an input here places that query before the edit that follows; the same is done
    // again before the replacement below.
    EXPECT_TRUE(manager->has_iterm_boundary_ports(far));
    EXPECT_EQ(manager->get_oterm_boundary_port(net), source);
    EXPECT_EQ(manager->get_oterm_boundary_port(design.out(far)), BPM_OPEN);
    EXPECT_EQ(manager->get_oterm_boundary_port(later), BPM_OPEN);

    manager->attach_virtual_port_source(port, later);
    EXPECT_EQ(manager->get_oterm_boundary_port(later), port);

    EXPECT_TRUE(manager->has_iterm_boundary_ports(far));
    // The port moves from one output to the other: it keeps its id, the second output takes it
    // over and the first is left with none.
    manager->replace_boundary_port_oterm(later, design.out(far));
    EXPECT_EQ(manager->get_oterm_boundary_port(design.out(far)), port);
    EXPECT_EQ(manager->get_oterm_boundary_port(later), BPM_OPEN);
}

// An update derives the ports again only when what they come from has changed, and each such change shows.
TEST_F(BoundaryPorts, FollowEachChangeOfTheNetlistOrThePartitionsBetweenUpdates)
{
    manager->update_ports();
    EXPECT_EQ(trace(far), "right.in left.out inner.out inner.source ");

    // A partition given by hand outweighs the one that the name tells: this atom is still called
    // left|inner|a but is now reached like a load in "right".
    manager->set_node_partition(beside->get_id(), manager->get_partition_id("right"));
    manager->update_ports();
    EXPECT_EQ(trace(beside), "right.in left.out inner.out inner.source ") << "an atom given a partition";

    far->get_input_term_by_type(DB_DATA_A)->insert_fanin(design.out(design.lut("right|sub|b")));
    manager->update_ports();
    EXPECT_EQ(trace(far), "") << "an input moved to a source of its own partition";

    // Giving "inner" the parent of "left" makes the two neighbours. The net then has to enter
    // "left" to reach "near", so its trace gains left.in, where before it merely had to leave
    // "inner".
    const int around_left = manager->get_partition(manager->get_partition_id("left")).parent;
    manager->edit_partition(manager->get_partition_id("inner")).parent = around_left;
    manager->update_ports();
    EXPECT_EQ(trace(near), "left.in inner.out inner.source ") << "a partition taken from the one around it";
}

// The ports are derived again where their netlist's count moves, also for an edit of a source that another netlist
// lists, and where a partition's record is given another parent; another field of the record leaves them as they are.
TEST_F(BoundaryPorts, FollowASourceThatAnotherNetlistListsAndThePartitionsParents)
{
    CDB_ATOM_NODE* source = design.ff("left|inner|s");
    CDB_ATOM_NODE* load = design.lut("right|sub|c", {design.out(source)});
    CDB_ATOM_NETLIST elsewhere;
    elsewhere.add_node(source);
    // This takes the atom out of the netlist's list without destroying it. The test goes on using
    // it and deletes it by hand at the end, while "elsewhere" still exists.
    design.netlist()->delete_node(source);
    const std::string crossing = "right.in left.out inner.out inner.source ";
    manager->update_ports();
    EXPECT_EQ(trace(load), crossing);

    manager->edit_partition(manager->get_partition_id("inner")).level = BPM_PRESERVE_ROUTING;
    manager->update_ports();
    EXPECT_EQ(trace(load), crossing) << "a record's level";

    // The atom takes over the very name that "far" has, which lies in "right" as the load does, so
    // the net no longer crosses a boundary.
    source->set_instance_name(far->get_instance_name());
    manager->update_ports();
    EXPECT_EQ(trace(load), "") << "the source renamed into the load's partition";

    source->set_instance_name(beside->get_instance_name());
    manager->update_ports();
    EXPECT_EQ(trace(load), crossing) << "and back";

    const int around_left = manager->get_partition(manager->get_partition_id("left")).parent;
    manager->edit_partition(manager->get_partition_id("inner")).parent = around_left;
    manager->update_ports();
    // The load is in "right", so left.out drops out of the chain: a net that leaves "inner" is no
    // longer inside "left".
    EXPECT_EQ(trace(load), "right.in inner.out inner.source ") << "a partition taken from the one around it";
    CDB_ATOM_NODE::delete_node(source);
}

// The partitions of atoms that were given none come from their names, so the ports are derived again where an atom is
// given another name by its id, and where the tree moves, takes out or destroys the name of an atom or one around it.
TEST_F(BoundaryPorts, FollowTheNamesOfTheAtomsByTheirIdsAndTheTreeThatTheyLieIn)
{
    const std::string crossing = "right.in left.out inner.out inner.source ";
    CDB_ATOM_NODE* source = net->get_my_node();
    HDB_INSTANCE_NAME* source_name = source->get_instance_name();
    HDB_INSTANCE_NAME* inner = compile.name("left|inner");
    HDB_CMP_ACTION_PT_INSTANCE& names = *compile.cap();
    // Works on a copy of the name vector and sets it back whole. The slot is found through the
    // name object, which is held by pointer and so still tells its id while the vector has null in
    // its place.
    const auto with_source_name = [&](HDB_INSTANCE_NAME* name) {
        std::vector<HDB_INSTANCE_NAME*> vector = names.get_name_vector();
        vector[source_name->get_id()] = name;
        names.set_name_vector(vector);
    };
    // One change and the trace of "far" that must follow it. An ASSERT that fails inside one of
    // these functions returns from that function alone, so the loop still updates and compares
    // after it.
    struct EDIT {
        const char* name;
        std::function<void()> make;
        std::string far_trace;
    };
    // The edits build on one another and must run in this order: a row that breaks the chain is
    // followed by one that restores it. Destroying the name around the load has no such
    // counterpart and therefore comes last.
    const EDIT edits[] = {
        {"the source given the id of a name in the load's partition",
         [&] { source->set_instance_name_id(far->get_instance_name_id()); }, ""},
        {"and its own again", [&] { source->set_instance_name_id(source_name->get_id()); }, crossing},
        {"the source's name moved into the load's partition",
         [&] { ASSERT_TRUE(compile.name("right")->insert_child(source_name)); }, ""},
        {"and back", [&] { ASSERT_TRUE(inner->insert_child(source_name)); }, crossing},
        {"the source's name taken from its parent", [&] { ASSERT_TRUE(inner->remove_child(source_name)); }, ""},
        {"and put back", [&] { ASSERT_TRUE(inner->insert_child(source_name)); }, crossing},
        {"the source's name taken out of the name vector", [&] { with_source_name(nullptr); }, ""},
        {"and put back", [&] { with_source_name(source_name); }, crossing},
        {"the name around the load destroyed", [&] { names.destroy_name(compile.name("right|sub")); }, ""},
    };
    manager->update_ports();
    EXPECT_EQ(trace(far), crossing);
    for (const EDIT& edit : edits) {
        edit.make();
        manager->update_ports();
        EXPECT_EQ(trace(far), edit.far_trace) << edit.name;
    }
}

TEST_F(BoundaryPorts, AreSavedAndComparedWithNewAssignments)
{
    // Nothing has been saved yet, and loading reports that by its result.
    EXPECT_FALSE(manager->load_bp_info("top", DBM_TYPE_MAP));
    // No update follows before the ports are written, yet the trace after the reload must already
    // show "near" as a load in "right".
    manager->set_node_partition(near->get_id(), 3);
    manager->write_bp_info("top", DBM_TYPE_MAP);
    // Deleting the manager also ends its role as the active one. The member dangles until the next
    // factory call, which gives the fixture's destructor a live manager to delete.
    bpm_drl_boundary_port_manager_delete(manager);
    EXPECT_EQ(bpm_drl_get_active_boundary_port_manager(), nullptr);

    manager = bpm_drl_boundary_port_manager_factory(compile.facade());
    // The new manager is not initialised: its ports and partitions come from the saved file, and
    // the comparison below sets those partitions against the current assignments.
    ASSERT_TRUE(manager->load_bp_info("top", DBM_TYPE_MAP));
    manager->apply_bp_info("top", DBM_TYPE_MAP);
    EXPECT_EQ(trace(near), "right.in left.out inner.out inner.source ");
    EXPECT_TRUE(manager->partition_assignments_unchanged(true));

    CAPTURED_MESSAGES messages;
    // A fourth partition, inside "right", is unknown to the saved state, so the assignments no
    // longer agree with it.
    compile.assign({.variable = ACF_PARTITION_INSTANCE, .value = "ON", .target = "right|sub", .section = "sub"});
    EXPECT_FALSE(manager->partition_assignments_unchanged(true));

    // A file of the first version, which kept no ports, is one of another version.
    pdb_write_segment(dbm_get_segment_file("top", DBM_TYPE_MAP, DBM_SEGMENT::BOUNDARY_PORTS),
                      {"partition boundaries", ".bpm", 1}, [](PDB_SEGMENT_WRITER& out) { out(0); });
    EXPECT_FALSE(manager->load_bp_info("top", DBM_TYPE_MAP));
    EXPECT_THAT(messages.text(), testing::HasSubstr("an older version of the software (format 1, expected 3)"));
}

// The atoms' partitions are saved as a map of ids, in their order, whether the ids lie in the range of the netlist's or
// outside it, and read back as they were given; an atom given its partition twice is saved once.
TEST_F(BoundaryPorts, SaveTheAtomsPartitionsInTheOrderOfTheirIds)
{
    constexpr int k_beyond = (1 << 24) + 3;
    // Atom 7 is given twice, first partition 3 and then 1, and the later one holds. The order is
    // mixed on purpose of the check: -2 and 16777219 must end up at the two ends.
    const std::vector<std::pair<int, int>> given = {{7, 3}, {k_beyond, 2}, {2, 1}, {-2, 3}, {7, 1}};
    for (const auto& [atom_id, partition] : given)
        manager->set_node_partition(atom_id, partition);
    manager->write_bp_info("top", DBM_TYPE_MAP);

    const std::string file = dbm_get_segment_file("top", DBM_TYPE_MAP, DBM_SEGMENT::BOUNDARY_PORTS);
    PDB_SEGMENT_WRITER map;
    map(std::map<int, int>{{-2, 3}, {2, 1}, {7, 1}, {k_beyond, 2}});
    // The expected bytes come from writing an ordinary sorted map with the segment writer. They
    // are looked for within the file, since other data is saved beside them.
    EXPECT_THAT(pdb_read_file(file, {"partition boundaries", ".bpm", 3}), testing::HasSubstr(std::string(map.bytes())));

    bpm_drl_boundary_port_manager_delete(manager);
    manager = bpm_drl_boundary_port_manager_factory(compile.facade());
    ASSERT_TRUE(manager->load_bp_info("top", DBM_TYPE_MAP));
    manager->apply_bp_info("top", DBM_TYPE_MAP);
    for (const auto& [atom_id, partition] : std::vector<std::pair<int, int>>{{-2, 3}, {2, 1}, {7, 1}, {k_beyond, 2}})
        EXPECT_EQ(manager->get_stored_node_partition(atom_id, HDB_NO_NAME_ID), partition) << atom_id;
    // The neighbours of saved ids must have no partition, so the ids in between are not filled in
    // when the map is read back.
    for (const int none : {6, 8, k_beyond + 1, -1})
        EXPECT_EQ(manager->get_stored_node_partition(none, HDB_NO_NAME_ID), BPM_OPEN) << none;
}

namespace {

// Every port and every terminal that sits on one, as text, so that two managers can be compared.
std::string dump(const BPM_BOUNDARY_PORT_MANAGER& manager, const CDB_ATOM_NETLIST& netlist)
{
    // The text depends on the order of the netlist and on the port ids, so two dumps are
    // comparable when both are made over the same netlist. Open terminals are written as well, so
    // a terminal that gained or lost a port changes the text.
    std::string text;
    for (int id = 0; id < manager.get_num_boundary_ports(); ++id) {
        const BPM_PORT& port = manager.get_port(id);
        text += fmt::format("port {}: {} {} outer {} parent {} fanouts {} name {} virtual {} excluded {} pair {}\n", id,
                            port.partition, static_cast<int>(port.type), port.outer_partition, port.parent,
                            fmt::join(port.fanouts, ","), port.name_id, port.is_virtual, port.is_excluded,
                            port.counterpart);
    }
    for (const CDB_ATOM_NODE* atom : netlist) {
        for (const CDB_ATOM_ITERM* input : atom->iterms())
            text += fmt::format("{}.{} on {}\n", atom->get_string_hpath(), static_cast<int>(input->get_port_type()),
                                manager.get_iterm_boundary_port(input));
        for (const CDB_ATOM_OTERM* output : atom->oterms())
            text += fmt::format("{} source of {}\n", atom->get_string_hpath(), manager.get_oterm_boundary_port(output));
    }
    return text;
}

} // namespace

TEST_F(BoundaryPorts, EditsByHandSurviveUpdatesAndASaveLoadInAnotherProcess)
{
    CDB_ATOM_ITERM* far_input = far->get_input_term_by_type(DB_DATA_A);
    CDB_ATOM_ITERM* near_input = near->get_input_term_by_type(DB_DATA_A);
    const int right_in = manager->get_iterm_boundary_port(far_input);
    const int inner_out = manager->get_iterm_boundary_port(near_input);
    const int left_out = manager->get_parent_boundary_port(right_in);

    const int virtual_in = manager->create_virtual_port(3, BPM_BOUNDARY_PORT_TYPE_INPUT, net->get_instance_name_id());
    const int virtual_out = manager->create_virtual_port(1, BPM_BOUNDARY_PORT_TYPE_OUTPUT, net->get_instance_name_id());
    // Puts the virtual port below right_in, making the chain virtual_in, right_in, left_out,
    // inner_out. The opposite request would close this chain into a loop, so it is refused.
    EXPECT_TRUE(manager->reparent_virtual_port(virtual_in, right_in));
    EXPECT_FALSE(manager->reparent_virtual_port(right_in, virtual_in)) << "a port cannot feed its own parent";
    manager->attach_virtual_port(virtual_in, far_input);
    manager->set_virtual_port_counterpart(virtual_in, virtual_out);
    EXPECT_EQ(manager->get_virtual_port_counterpart(virtual_out), virtual_in);
    const int unused = manager->create_virtual_port(2, BPM_BOUNDARY_PORT_TYPE_INPUT, 0, virtual_in);
    // The deleted port stays in the numbering as an excluded one, which the check after the update
    // relies on.
    manager->delete_virtual_port(unused);

    const int far_port = manager->get_iterm_boundary_port(far_input);
    // Inserts a LUT into the net at inner_out. The LUT's input takes over inner_out, while "near"
    // and left_out move to a new port, read below as "lower", whose own parent is a source port.
    // The loads beyond the split are then driven by the LUT.
    CDB_ATOM_NODE* wire = manager->create_boundary_wire_lut(net, -1, inner_out, "WIRE");
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(wire->get_string_hpath(), "left|inner|q~WIRE");
    EXPECT_EQ(manager->get_node_partition(wire), 2) << "the partition that the port leaves";
    const int lower = manager->get_iterm_boundary_port(near_input);
    EXPECT_NE(lower, inner_out);
    EXPECT_EQ(near_input->get_source(), wire->get_output_term_by_type(DB_COMB_OUT));
    EXPECT_EQ(manager->get_iterm_boundary_port(wire->get_input_term_by_type(DB_DATA_A)), inner_out);
    EXPECT_EQ(manager->get_parent_boundary_port(left_out), lower) << "the chain is split at the wire";
    EXPECT_EQ(manager->get_boundary_port_type(manager->get_parent_boundary_port(lower)), BPM_BOUNDARY_PORT_TYPE_SOURCE);
    EXPECT_EQ(far_input->get_source(), wire->get_output_term_by_type(DB_COMB_OUT))
        << "a terminal on a port below the split one is driven by the wire too";
    EXPECT_EQ(manager->get_iterm_boundary_port(far_input), far_port);
    EXPECT_TRUE(manager->check_bp_info());

    // Taken before the update, so that an edit undone by deriving the ports again would show as a
    // difference.
    const std::string edited = dump(*manager, *compile.netlist());
    manager->update_ports();
    EXPECT_EQ(dump(*manager, *compile.netlist()), edited);
    EXPECT_TRUE(manager->is_boundary_port_excluded(unused));
    manager->write_bp_info("top", DBM_TYPE_CMP);

    // The child inherits the netlist with its ids unchanged, so the two dumps can be compared. It
    // makes a manager of its own, whose ports come from the file.
    const pid_t child = ::fork();
    if (child == 0) {
        BPM_BOUNDARY_PORT_MANAGER* loaded = bpm_drl_boundary_port_manager_factory(compile.facade());
        const bool is_read = loaded->load_bp_info("top", DBM_TYPE_CMP);
        if (is_read) {
            loaded->apply_bp_info("top", DBM_TYPE_CMP);
            write_text_file("loaded.txt", dump(*loaded, *compile.netlist()));
        }
        ::_exit(is_read ? 0 : 1);
    }
    // Starts as a failure. If fork() fails, it returns -1, and waitpid(-1) with no child to wait
    // for returns -1 too, so the first check would pass; the untouched 1 then fails the second.
    int status = 1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(read_text_file("loaded.txt"), edited);
}

TEST_F(BoundaryPorts, TellWhatChangedSinceTheFit)
{
    // Sets the state that later statuses are measured against, so it has to come before the new
    // load is added.
    manager->mark_boundary_ports_fitted();
    const int right_in = manager->get_iterm_boundary_port(far->get_input_term_by_type(DB_DATA_A));
    const int inner_out = manager->get_iterm_boundary_port(near->get_input_term_by_type(DB_DATA_A));
    CDB_ATOM_NODE* added = design.lut("right|b", {net});
    manager->update_ports();
    EXPECT_EQ(manager->get_boundary_port_status(right_in), BPM_PORT_STATUS_CHANGED) << "it feeds one more";
    // A change is recorded at the port where it happens: the new load joins right_in, and a port
    // further up the same chain stays unchanged.
    EXPECT_EQ(manager->get_boundary_port_status(inner_out), BPM_PORT_STATUS_UNCHANGED);
    EXPECT_EQ(manager->get_iterm_boundary_port(added->get_input_term_by_type(DB_DATA_A)), right_in);
    const int partition_of_right = manager->get_partition_id("right");
    EXPECT_EQ(manager->get_net_partition("left|inner|q"), manager->get_partition_id("inner"));
    EXPECT_EQ(manager->get_net_partition("nothing"), BPM_OPEN);
    EXPECT_EQ(manager->get_boundary_port_outer_partition(right_in), BPM_TOP_PARTITION);
    EXPECT_EQ(manager->get_boundary_port_outer_partition(inner_out), manager->get_partition_id("left"));
    // BPM_OPEN as the previous port starts the walk through a partition's ports, and as a result
    // it ends the walk. "right" has a single port here.
    EXPECT_EQ(manager->get_next_boundary_port(partition_of_right, BPM_OPEN), right_in);
    EXPECT_EQ(manager->get_next_boundary_port(partition_of_right, right_in), BPM_OPEN);

    std::vector<CDB_ATOM_ITERM*> fanouts;
    // Starts from the source port, so it gathers the atom inputs at the end of all branches below
    // it. "beside" is not among them, as its input sits on no port.
    manager->get_boundary_port_fanouts(net, manager->get_parent_boundary_port(inner_out), &fanouts);
    EXPECT_EQ(fanouts.size(), 3u) << "near, far and the added one";

    manager->move_boundary_port(right_in, 1);
    EXPECT_EQ(manager->get_boundary_port_partition(right_in), 1);
    manager->set_boundary_port_mapping(right_in, 12);
    manager->set_partition_reuse(1, true);
    manager->save_comparison_information({.placer_slack = {{right_in, -0.5}},
                                          .tiles_by_partition = {{1, {3, 4}}},
                                          .pwr_tile_settings = {0, 1, 1},
                                          .pwr_tile_used = {0b101}});
    manager->write_bp_info("top", DBM_TYPE_CMP);
    // Made without a facade, so the names have to be supplied through set_cap_inst() before
    // anything is loaded. It lives beside the fixture's manager and is deleted here.
    BPM_BOUNDARY_PORT_MANAGER* loaded = bpm_drl_boundary_port_manager_factory(nullptr);
    loaded->set_cap_inst(compile.cap());
    ASSERT_TRUE(loaded->load_bp_info("top", DBM_TYPE_CMP));
    loaded->apply_bp_info("top", DBM_TYPE_CMP);
    EXPECT_EQ(loaded->get_boundary_port_mapping(right_in), 12);
    EXPECT_TRUE(loaded->get_partition(1).is_reused);
    EXPECT_EQ(loaded->get_comparison_information().placer_slack.at(right_in), -0.5);
    EXPECT_THAT(loaded->get_comparison_information().tiles_by_partition.at(1), testing::ElementsAre(3, 4));
    EXPECT_THAT(loaded->get_comparison_information().pwr_tile_settings, testing::ElementsAre(0, 1, 1));
    EXPECT_THAT(loaded->get_comparison_information().pwr_tile_used, testing::ElementsAre(0b101u));
    // The fitted state is saved too: this manager was not marked itself and still tells that the
    // port has not changed.
    EXPECT_EQ(loaded->get_boundary_port_status(inner_out), BPM_PORT_STATUS_UNCHANGED);
    bpm_drl_boundary_port_manager_delete(loaded);
}

TEST_F(BoundaryPorts, TakeTheSourceOfEveryKindOfPartition)
{
    // Once imported, a partition stays so for the rows below.
    const struct {
        const char* netlist;
        bool is_strict;
        bool is_imported;
        BPM_PARTITION_SOURCE source;
    } cases[] = {
        {"SOURCE", false, false, BPM_PARTITION_SOURCE_DESIGN_FILES},
        {"POST_FIT", false, false, BPM_PARTITION_SOURCE_POST_FIT},
        {"POST_FIT", true, false, BPM_PARTITION_SOURCE_POST_FIT_STRICT},
        {"EMPTY", false, false, BPM_PARTITION_SOURCE_EMPTY},
        {"POST_FIT", false, true, BPM_PARTITION_SOURCE_IMPORTED_POST_FIT},
        {"POST_SYNTHESIS", false, true, BPM_PARTITION_SOURCE_IMPORTED},
    };
    for (const auto& row : cases) {
        compile.assign({.variable = ACF_PARTITION_NETLIST, .value = row.netlist, .section = "right"});
        // Written in every row, so "OFF" takes back the "ON" of an earlier row. The import file is
        // not taken back, which is why the imported rows stand at the end of the table.
        compile.assign({.variable = ACF_PARTITION_IGNORE_SOURCE_CHANGES,
                        .value = row.is_strict ? "ON" : "OFF",
                        .section = "right"});
        if (row.is_imported)
            compile.assign({.variable = ACF_PARTITION_IMPORT_FILE, .value = "right.zxp", .section = "right"});
        // Reads the assignments again; the source of a partition is settled here.
        manager->initialize();
        EXPECT_EQ(manager->get_partition(manager->get_partition_id("right")).source, row.source) << row.netlist;
    }
    EXPECT_TRUE(manager->get_partition(manager->get_partition_id("right")).db_path.ends_with("top.right"));
}

TEST_F(BoundaryPorts, ARemovedAtomTakesOnlyItsOwnTerminalsOffThePorts)
{
    const int kept = manager->get_iterm_boundary_port(near->get_input_term_by_type(DB_DATA_A));
    // The partition given differs from the one in the atom's name, so the last checks can tell
    // whether it was dropped.
    manager->set_node_partition(far->get_id(), manager->get_partition_id("left"));
    manager->remove_node(far);
    // remove_node() makes the manager forget the atom but leaves the atom itself alive, so its
    // terminals can still be asked about.
    EXPECT_EQ(manager->get_iterm_boundary_port(far->get_input_term_by_type(DB_DATA_A)), BPM_OPEN);
    EXPECT_EQ(manager->get_iterm_boundary_port(near->get_input_term_by_type(DB_DATA_A)), kept);
    EXPECT_NE(manager->get_oterm_boundary_port(net), BPM_OPEN);
    // The partition that it was given goes with it; its name tells the partition again.
    EXPECT_EQ(manager->get_node_partition(far), manager->get_partition_id("right"));
    EXPECT_EQ(manager->get_node_partition(far->get_id()), manager->get_partition_id("right"));
}

TEST_F(BoundaryPorts, AVirtualPortIsPairedWithOneOtherAtATime)
{
    const std::uint32_t name = net->get_instance_name_id();
    const int a = manager->create_virtual_port(1, BPM_BOUNDARY_PORT_TYPE_OUTPUT, name);
    const int b = manager->create_virtual_port(3, BPM_BOUNDARY_PORT_TYPE_INPUT, name);
    const int c = manager->create_virtual_port(2, BPM_BOUNDARY_PORT_TYPE_INPUT, name);
    manager->set_virtual_port_counterpart(a, b);
    // Pairs are mutual, so giving b to c must also clear the entry in a. Otherwise a would still
    // name a port that is paired elsewhere.
    manager->set_virtual_port_counterpart(c, b);
    EXPECT_EQ(manager->get_virtual_port_counterpart(b), c);
    EXPECT_EQ(manager->get_virtual_port_counterpart(a), BPM_OPEN) << "b has left it";
    manager->delete_virtual_port(b);
    // Deleting one half of a pair frees the other, which must not go on pointing at an excluded
    // port.
    EXPECT_EQ(manager->get_virtual_port_counterpart(c), BPM_OPEN);
    EXPECT_TRUE(manager->check_bp_info());
}
