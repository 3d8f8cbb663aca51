// The boundary atoms that a fit inserts where signals enter and leave a reconfigurable partition.
#include "fitcore/pr_test_project.h"

namespace {

const CDB_ATOM_NODE* source_of(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port)
{
    return atom->get_input_term_by_type(port)->get_source_node();
}

bool is_boundary_atom(const CDB_ATOM_NODE* atom)
{
    const auto bit = static_cast<CDB_ATOM_BITS_ENUM>(k_fitcc_pr_boundary_atom_bit);
    return atom->bit_is_legal(bit) && atom->test_bit(bit);
}

} // namespace

TEST(PrBoundaryPorts, EachDataPortOfAReconfigurablePartitionGetsOneWireAClockNoneAndASecondPassAddsNothing)
{
    PR_TEST_PROJECT project(true);
    CDB_ATOM_NODE* reader = project.fit.add_lut("plain|d");
    CDB_ATOM_NODE* clock = project.fit.add_atom("clkctrl", "plain|clock");
    CDB_ATOM_NODE* slot_register = project.fit.add_register("slot|r");
    TEST_FITTER::connect(project.plain_atom, project.slot_atom, DB_DATA_A);
    TEST_FITTER::connect(project.slot_atom, reader, DB_DATA_A);
    TEST_FITTER::connect(clock, slot_register, DB_CLOCK);
    FITCC_PR_UTILITY_IMPL* utility = project.start();
    CDB_ATOM_NETLIST* netlist = project.fit.compile.netlist();
    const int atoms_before = netlist->size();

    for (int pass = 1; pass <= 2; ++pass) {
        ASSERT_TRUE(utility->insert_pr_boundary_port_atoms(BPM_BOUNDARY_PORT_TYPE_INPUT)) << pass;
        ASSERT_TRUE(utility->insert_pr_boundary_port_atoms(BPM_BOUNDARY_PORT_TYPE_OUTPUT)) << pass;
        EXPECT_EQ(netlist->size(), atoms_before + 2) << "pass " << pass;

        const CDB_ATOM_NODE* entry = source_of(project.slot_atom, DB_DATA_A);
        EXPECT_EQ(entry->get_string_hpath(), "plain|c~PR_IPORT");
        EXPECT_TRUE(is_boundary_atom(entry));
        EXPECT_TRUE(utility->is_pr_partition_input_wirelut(entry));
        EXPECT_EQ(source_of(entry, DB_DATA_A), project.plain_atom);

        const CDB_ATOM_NODE* exit = source_of(reader, DB_DATA_A);
        EXPECT_EQ(exit->get_string_hpath(), "slot|a~PR_OPORT");
        EXPECT_TRUE(is_boundary_atom(exit));
        EXPECT_EQ(source_of(exit, DB_DATA_A), project.slot_atom);
        // Both wires belong to the logic around the partition, whose persona holds them.
        for (const CDB_ATOM_NODE* wire : {entry, exit})
            EXPECT_EQ(project.partitions->get_node_partition(wire),
                      project.partitions->get_partition_parent(project.pid("slot")))
                << wire->get_string_hpath();

        EXPECT_EQ(source_of(slot_register, DB_CLOCK), clock);
    }
}

// The ports of a signal into two reconfigurable partitions bear its name both: each partition gets a wire, and a
// gate, of its own, named with the partition, and a second pass finds them all again.
TEST(PrBoundaryPorts, ASignalIntoTwoReconfigurablePartitionsGetsAWireInFrontOfEach)
{
    for (const bool or_gates : {false, true}) {
        SCOPED_TRACE(or_gates ? "with OR gates" : "wires only");
        const SCOPED_SWITCH gates("fitcc_pr_create_gnd_lut_and_or_gate", or_gates ? "on" : "off");
        PR_TEST_PROJECT project(true);
        project.add_pr_region("r2", "X3_Y3_X4_Y4", "flex");
        TEST_FITTER::connect(project.plain_atom, project.slot_atom, DB_DATA_A);
        TEST_FITTER::connect(project.plain_atom, project.flex_atom, DB_DATA_A);
        FITCC_PR_UTILITY_IMPL* utility = project.start();
        CDB_ATOM_NETLIST* netlist = project.fit.compile.netlist();
        // A wire for each partition, and with gates a gate and a ground atom too.
        const int atoms_after = netlist->size() + (or_gates ? 6 : 2);

        for (int pass = 1; pass <= 2; ++pass) {
            SCOPED_TRACE(pass);
            ASSERT_TRUE(utility->insert_pr_boundary_port_atoms(BPM_BOUNDARY_PORT_TYPE_INPUT));
            EXPECT_EQ(netlist->size(), atoms_after);
            const struct {
                const CDB_ATOM_NODE* atom;
                const char* wire;
                const char* gate;
            } entries[] = {{project.slot_atom, "plain|c~slot~PR_IPORT", "~~top~plain~c~slot~PR_OR"},
                           {project.flex_atom, "plain|c~flex~PR_IPORT", "~~top~plain~c~flex~PR_OR"}};
            for (const auto& [atom, wire_name, gate_name] : entries) {
                const CDB_ATOM_NODE* wire = source_of(atom, DB_DATA_A);
                EXPECT_EQ(wire->get_string_hpath(), wire_name);
                EXPECT_TRUE(utility->is_pr_partition_input_wirelut(wire));
                const CDB_ATOM_NODE* before_wire = source_of(wire, DB_DATA_A);
                EXPECT_EQ(before_wire->get_string_hpath(), or_gates ? gate_name : "plain|c");
            }
            utility->reset();
        }
    }
}

// With the static region fitted, its signals leave it at the wire into the region and enter it at the wire out of
// the region, whether or not an OR gate stands in front of the first.
TEST(PrBoundaryPorts, WithVirtualPinsTheWireIntoTheRegionIsAnOutputOfTheStaticLogicAndTheWireOutAnInput)
{
    const SCOPED_SWITCH virtual_pins("fitcc_pr_create_virtual_ios");
    for (const bool or_gates : {false, true}) {
        SCOPED_TRACE(or_gates ? "with OR gates" : "wires only");
        const SCOPED_SWITCH gates("fitcc_pr_create_gnd_lut_and_or_gate", or_gates ? "on" : "off");
        PR_TEST_PROJECT project(true);
        CDB_ATOM_NODE* reader = project.fit.add_lut("plain|d");
        TEST_FITTER::connect(project.plain_atom, project.slot_atom, DB_DATA_A);
        TEST_FITTER::connect(project.slot_atom, reader, DB_DATA_A);
        FITCC_PR_UTILITY_IMPL* utility = project.start();
        ASSERT_TRUE(utility->is_static_region_compiled());
        ASSERT_TRUE(utility->insert_pr_boundary_port_atoms(BPM_BOUNDARY_PORT_TYPE_INPUT));
        ASSERT_TRUE(utility->insert_pr_boundary_port_atoms(BPM_BOUNDARY_PORT_TYPE_OUTPUT));

        const CDB_ATOM_NODE* entry = source_of(project.slot_atom, DB_DATA_A);
        const CDB_ATOM_NODE* exit = source_of(reader, DB_DATA_A);
        ASSERT_TRUE(utility->is_pr_partition_input_wirelut(entry));
        ASSERT_EQ(exit->get_string_hpath(), "slot|a~PR_OPORT");
        EXPECT_EQ(entry->get_preferred_oterm()->get_virtual_io(), CDB_VIRTUAL_IO_OUTPUT);
        EXPECT_EQ(exit->get_preferred_oterm()->get_virtual_io(), CDB_VIRTUAL_IO_INPUT);
        for (const CDB_ATOM_NODE* wire : {entry, exit})
            EXPECT_TRUE(wire->test_bit(CDB_ATOM_BITS_VIRTUAL_IO)) << wire->get_string_hpath();
        // Nothing else that the pass made is a pin.
        for (const CDB_ATOM_NODE* atom : *project.fit.compile.netlist()) {
            if (atom == entry || atom == exit)
                continue;
            for (const CDB_ATOM_OTERM* output : atom->oterms())
                EXPECT_EQ(output->get_virtual_io(), CDB_VIRTUAL_IO_NONE) << atom->get_string_hpath();
        }
    }
}

TEST(PrBoundaryPorts, APortTypeOtherThanInputOrOutputIsAnInternalError)
{
    PR_TEST_PROJECT project(true);
    TEST_FITTER::connect(project.plain_atom, project.slot_atom, DB_DATA_A);
    FITCC_PR_UTILITY_IMPL* utility = project.start();
    for (const int port_type : {int{BPM_BOUNDARY_PORT_TYPE_BIDIR}, 7})
        EXPECT_INTERNAL_ERROR(utility->insert_pr_boundary_port_atoms(port_type), "FITCC",
                              "bp_type_to_process==BPM_BOUNDARY_PORT_TYPE_INPUT");
}

// The ground atom that feeds the OR gates belongs to the netlist: once a rebuilt netlist no longer holds it, the next
// pass makes a new one instead of wiring gates to the atom that is gone.
TEST(PrBoundaryPorts, TheGroundAtomOfTheOrGatesIsMadeAgainWhenTheNetlistNoLongerHoldsIt)
{
    const SCOPED_SWITCH gates("fitcc_pr_create_gnd_lut_and_or_gate", "on");
    PR_TEST_PROJECT project(true);
    TEST_FITTER::connect(project.plain_atom, project.slot_atom, DB_DATA_A);
    FITCC_PR_UTILITY_IMPL* utility = project.start();
    CDB_ATOM_NETLIST* netlist = project.fit.compile.netlist();
    const auto ground_atoms = [netlist] {
        std::vector<CDB_ATOM_NODE*> found;
        for (CDB_ATOM_NODE* atom : netlist->nodes())
            if (atom && is_boundary_atom(atom) && atom->get_string_hpath().ends_with("~PR_GND"))
                found.push_back(atom);
        return found;
    };

    ASSERT_TRUE(utility->insert_pr_boundary_port_atoms(BPM_BOUNDARY_PORT_TYPE_INPUT));
    const std::vector<CDB_ATOM_NODE*> first = ground_atoms();
    ASSERT_EQ(first.size(), 1u);
    const int first_id = first.front()->get_id();
    first.front()->disconnect_all_terms();
    netlist->take_node(first.front()).reset();

    utility->reset();
    ASSERT_TRUE(utility->insert_pr_boundary_port_atoms(BPM_BOUNDARY_PORT_TYPE_INPUT));
    const std::vector<CDB_ATOM_NODE*> second = ground_atoms();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(second.front()->get_id(), first_id);

    // A pass over a netlist that still holds its ground atom finds it again by its name.
    utility->reset();
    ASSERT_TRUE(utility->insert_pr_boundary_port_atoms(BPM_BOUNDARY_PORT_TYPE_INPUT));
    EXPECT_EQ(ground_atoms(), second);
}
