/*
 * Checks how a rapid recompile decides that two atoms are the same, and how a user's request
 * forces atoms to be fitted anew. The comparison tests match the inputs of a previous and a
 * current sink through maps keyed by name id, or hold the parameters of two atoms against each
 * other. The invalidation tests hand a string of tokens to an invalidator, which returns how many
 * atoms it newly affected; one kind leaves a mark on them, the other takes away their placement.
 */
#include "db/ztk/rapid_recompile/ztk_rr_compare_atoms.h"
#include "db/ztk/rapid_recompile/ztk_rr_force_recompile.h"
#include "db/ztk/rapid_recompile/ztk_rr_utility_impl.h"
#include "db_ztk/fitted_design.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/idu_partition.h"

namespace {

const IDU_PARTITION* root_partition()
{
    return IDU_PARTITION_MANAGER::get_instance(IDU_STORAGE_TYPE_COMPILED)->get_partition_by_id(0);
}

ZTK_RR_NAME_TO_NODE_MAP map_of(const std::vector<CDB_ATOM_NODE*>& nodes)
{
    ZTK_RR_NAME_TO_NODE_MAP map;
    // The first node of a name id stays, since try_emplace leaves an existing entry alone.
    for (CDB_ATOM_NODE* node : nodes)
        map.try_emplace(node->get_instance_name_id(), node);
    return map;
}

} // namespace

TEST(RapidRecompileCompare, InputsMustBeDrivenByTheNamesakesOfTheReferenceSources)
{
    TEST_NETLIST previous;
    CDB_ATOM_NODE* ref_a = previous.lut("a");
    CDB_ATOM_NODE* ref_b = previous.lut("b");
    CDB_ATOM_NODE* ref_sink = previous.lut("sink", {previous.out(ref_a)});
    const ZTK_RR_NAME_TO_NODE_MAP nodes = map_of({ref_a, ref_b, ref_sink});
    const ZTK_RR_NAME_TO_NODE_MAP no_ports;

    // Both netlists are built over one name tree, so that "a" has the same name id in each; the
    // maps could not pair the two otherwise.
    TEST_NETLIST current(previous.cap());
    CDB_ATOM_NODE* a = current.lut("a");
    // The reference map knows b as well, so the mismatch below comes from the wrong source and not
    // from a name that is missing.
    CDB_ATOM_NODE* b = current.lut("b");
    EXPECT_TRUE(
        are_atoms_iterms_connected_similarly(ref_sink, current.lut("sink", {current.out(a)}), &nodes, &no_ports));
    EXPECT_FALSE(
        are_atoms_iterms_connected_similarly(ref_sink, current.lut("sink", {current.out(b)}), &nodes, &no_ports));
    // One input more is a different atom.
    EXPECT_FALSE(are_atoms_iterms_connected_similarly(ref_sink, current.lut("sink", {current.out(a), current.out(b)}),
                                                      &nodes, &no_ports));
    // A source known only among ports is not found.
    EXPECT_FALSE(
        are_atoms_iterms_connected_similarly(ref_sink, current.lut("sink", {current.out(a)}), &no_ports, &nodes));
}

TEST(RapidRecompileCompare, ParametersDifferUnlessOnlyBookkeepingDiffers)
{
    TEST_NETLIST design;
    CDB_ATOM_NODE* ref = design.lut("x", {}, 0x5555);
    ZTK_RR_COMPARE_ATOMS comparator;
    EXPECT_TRUE(comparator.are_atoms_parameters_equivalent(ref, design.lut("y", {}, 0x5555)));
    EXPECT_FALSE(comparator.are_atoms_parameters_equivalent(ref, design.lut("z", {}, 0xAAAA)));
    EXPECT_FALSE(comparator.are_atoms_parameters_equivalent(ref, design.ff("r")));
    for (const unsigned id : {3u, 4u, 5u, 349u})
        EXPECT_FALSE(comparator.is_valid_for_compare(CDB_ATOM_LCELL_COMB_ENUM, static_cast<CGA_UINT_DATA_ENUM>(id)));
    EXPECT_TRUE(comparator.is_valid_for_compare(CDB_ATOM_LCELL_COMB_ENUM, static_cast<CGA_UINT_DATA_ENUM>(6)));
}

TEST(RapidRecompileForce, TokensSelectNodesOnceEach)
{
    const FITTED_DESIGN design;
    CDB_ATOM_NODE* lut = design.atoms.lut("l");
    CDB_ATOM_NODE* reg = design.atoms.ff("r", design.atoms.out(lut));
    // Blanks and commas both part the tokens. Naming one id twice counts one node, and a token
    // that selects no node adds nothing to the count.
    const struct {
        std::string value;
        int count;
    } cases[] = {
        {fmt::format("ID:{0}, ID:{0}", lut->get_id()), 1},
        {"REGION:core", 0},
        {"ID:x", 0},
        {"l r", 2},
        {"", 0},
        {"REGEXP:^r$", 1},
    };
    for (const auto& c : cases) {
        // Marks outlive the invalidator that set them, so without this a node marked by an earlier
        // case could not be told from one marked by this case.
        design.compile.netlist()->clear_all_flags(ZTK_RR_CHANGED_MARK);
        ZTK_RR_NODE_INVALIDATOR invalidator(root_partition(), design.compile.netlist());
        EXPECT_EQ(invalidator.invalidate_based_on_assignment(c.value), c.count) << c.value;
    }
    // The last case selects r, and its mark is still there because flags are cleared before a case
    // and not after it.
    EXPECT_TRUE(reg->test_flags(ZTK_RR_CHANGED_MARK));
}

TEST(RapidRecompileForce, UnplacingSpreadsThroughLogicUpToTheNextRegister)
{
    const FITTED_DESIGN design;
    TEST_NETLIST& atoms = const_cast<TEST_NETLIST&>(design.atoms);
    CDB_ATOM_NODE* clock = atoms.lut("clock");
    // A register on either side ends the spread: feed and load go with seed, before and after
    // stay, and so does clock, which reaches seed through its clock input.
    CDB_ATOM_NODE* before = atoms.ff("before");
    CDB_ATOM_NODE* feed = atoms.lut("feed", {atoms.out(before)});
    CDB_ATOM_NODE* seed = atoms.ff("seed", atoms.out(feed), atoms.out(clock));
    CDB_ATOM_NODE* load = atoms.lut("load", {atoms.out(seed)});
    CDB_ATOM_NODE* after = atoms.ff("after", atoms.out(load));
    std::uint32_t gid = 10;
    for (CDB_ATOM_NODE* atom : {clock, before, feed, seed, load, after})
        TEST_NETLIST::place(atom, DEV_ELEMENT_LCELL_COMB, gid++);

    ZTK_RR_PLACEMENT_INVALIDATOR invalidator(root_partition(), design.compile.netlist());
    EXPECT_EQ(invalidator.invalidate_based_on_assignment("seed"), 3);
    for (const CDB_ATOM_NODE* atom : {feed, seed, load})
        EXPECT_FALSE(atom->is_placed()) << atom->get_string_hpath();
    for (const CDB_ATOM_NODE* atom : {clock, before, after})
        EXPECT_TRUE(atom->is_placed()) << atom->get_string_hpath();
    // Unplaced nodes count no more.
    EXPECT_EQ(invalidator.invalidate_based_on_assignment("seed"), 0);
}
