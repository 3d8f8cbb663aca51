/*
 * Checks how an index built from routing constraints tells whether an input, an output or a whole
 * node has its routing constrained. The fixture places a source and two sinks and lets a test add
 * routes to a constraint set; each test adds its routes before it makes the index from the netlist
 * and that set. A positive answer can also yield two values, which the tests compare with the
 * coordinates of the last wire before the destination. Further cases cover placement, replaced
 * inputs, split RAMs, switches, device families and pruning.
 */
#include "db/ztk/ztk_rcf_util.h"
#include "db_ztk/fitted_design.h"
#include "platform/base/ini_settings.h"
#include "platform/netlist/astr_text.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"

namespace {

// A source LUT that drives two LUTs, and a set of constraints to which a test adds routes.
struct CONSTRAINED_DESIGN : FITTED_DESIGN {
    // The near sink shares the source's position, while the far sink lies one column away. The
    // test of the one-hop switch depends on this difference. The partition "core" stays empty
    // unless a test adds an atom below that name.
    CONSTRAINED_DESIGN() : FITTED_DESIGN("[partition core]\nPARTITION_INSTANCE core")
    {
        source = atoms.lut("source");
        near_sink = atoms.lut("near", {atoms.out(source)});
        far_sink = atoms.lut("far", {atoms.out(source)});
        place(source, 1, 1);
        place(near_sink, 1, 1);
        place(far_sink, 2, 1);
    }

    // Gives the port name that constrain() writes into a destination when its caller passes none.
    static std::string port_name_of(const CDB_ATOM_ITERM* input)
    {
        return DBS_TRANSLATOR::get_debug_string_name(input->get_port_type());
    }

    // A route from the source to the input through one wire with the two values given.
    void constrain(const CDB_ATOM_ITERM* input, int x, int y, const std::string& port_name = {})
    {
        // A second call finds the record that the first one added, so the routes to both sinks
        // belong to one signal and not to two of the same name.
        RCF_INTERFACE_SIGNAL_CONSTRAINT* signal = rcf.get_signal_constraint(atoms.out(source)->get_string_hpath());
        if (!signal)
            signal = &rcf.add_signal_constraint(RCF_INTERFACE_SIGNAL_CONSTRAINT(atoms.out(source)->get_string_hpath()));
        // A parent of -1 makes the wire a first step, with no step before it. The returned index
        // ties the destination below to this wire, so x and y become the values of its last hop.
        const int wire =
            signal->add_step({RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE::element(DEV_ELEMENT_ROW_WIRE, x, y, 0, 0)}, -1);
        signal->add_destination(RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE::destination(
                                    input->get_my_node()->get_string_hpath(),
                                    port_name.empty() ? port_name_of(input) : port_name, input->get_port_index()),
                                wire);
    }

    CDB_ATOM_ITERM* near_input() const { return near_sink->get_input_term_by_type(DB_DATA_A); }
    CDB_ATOM_ITERM* far_input() const { return far_sink->get_input_term_by_type(DB_DATA_A); }
    // The result is given the address of the design's own constraint set, so the design must
    // outlive it.
    ZTK_RCF_UTIL utility(bool require_placement = false) { return {compile.netlist(), &rcf, require_placement}; }

    RCF_INTERFACE_WRAPPER rcf;
    CDB_ATOM_NODE* source = nullptr;
    CDB_ATOM_NODE* near_sink = nullptr;
    CDB_ATOM_NODE* far_sink = nullptr;
};

} // namespace

TEST(RoutingConstraintInformation, ANetWithOneOfTwoSinksConstrainedDoesNotFullyConstrainItsDriver)
{
    CONSTRAINED_DESIGN design;
    design.constrain(design.near_input(), 3, 4);
    const ZTK_RCF_UTIL rcf_util = design.utility();

    int value_0 = 0;
    int value_1 = 0;
    EXPECT_TRUE(rcf_util.is_iterm_routing_constrained(design.near_input(), &value_0, &value_1));
    // The values are those of the single wire that leads to the near input, not the position of
    // the sink, which is (1, 1).
    EXPECT_EQ(std::pair(value_0, value_1), std::pair(3, 4));
    EXPECT_FALSE(rcf_util.is_iterm_routing_constrained(design.far_input()));
    EXPECT_EQ(rcf_util.get_constrained_iterm_info(design.far_input()), nullptr);

    // The far sink of the same net has no route. One free sink is enough to deny the output, and
    // with it the node.
    EXPECT_FALSE(rcf_util.is_oterm_fully_routing_constrained(design.atoms.out(design.source)));
    EXPECT_FALSE(rcf_util.is_node_fully_routing_constrained(design.source));
    // Its input is constrained and its output drives nothing.
    EXPECT_TRUE(rcf_util.is_oterm_fully_routing_constrained(design.atoms.out(design.near_sink)));
    EXPECT_TRUE(rcf_util.is_node_fully_routing_constrained(design.near_sink));
    // Its only input has no route, so this node falls short where the near sink passes.
    EXPECT_FALSE(rcf_util.is_node_fully_routing_constrained(design.far_sink));
}

TEST(RoutingConstraintInformation, BothSinksConstrainedFullyConstrainTheDriver)
{
    CONSTRAINED_DESIGN design;
    design.constrain(design.near_input(), 3, 4);
    // The destination may name the port by the primitive's own name.
    design.constrain(design.far_input(), 5, 6, design.far_input()->get_wysiwyg_port_name());
    const ZTK_RCF_UTIL rcf_util = design.utility();
    EXPECT_TRUE(rcf_util.is_iterm_routing_constrained(design.far_input()));
    // With a route to each of the two loads, the answer for the same driver turns from false to
    // true.
    EXPECT_TRUE(rcf_util.is_oterm_fully_routing_constrained(design.atoms.out(design.source)));
    EXPECT_TRUE(rcf_util.is_node_fully_routing_constrained(design.source));
}

TEST(RoutingConstraintInformation, AValueIsWrittenOnlyThroughTwoPointers)
{
    CONSTRAINED_DESIGN design;
    design.constrain(design.near_input(), 3, 4);
    const ZTK_RCF_UTIL rcf_util = design.utility();
    // The two values are written as a pair or not at all. With one pointer null the answer is
    // still true, but the 7 must survive both calls.
    int value = 7;
    EXPECT_TRUE(rcf_util.is_iterm_routing_constrained(design.near_input(), &value, nullptr));
    EXPECT_TRUE(rcf_util.is_iterm_routing_constrained(design.near_input(), nullptr, &value));
    EXPECT_EQ(value, 7);
}

TEST(RoutingConstraintInformation, TheRecordTakesTheDestinationsPlacementFromTheConstraints)
{
    CONSTRAINED_DESIGN design;
    design.constrain(design.near_input(), 3, 4);
    // The record gives the near sink the location of the far sink. The near sink itself sits at
    // (1, 1), so the (2, 1) expected below can only come from the constraints, not from the
    // netlist.
    design.rcf.add_placement_record({design.far_sink->get_location_index(), design.near_sink->get_string_hpath()});
    const ZTK_RCF_UTIL rcf_util = design.utility();
    const ZTK_RCF_ITERM_INFO* info = rcf_util.get_constrained_iterm_info(design.near_input());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::tuple(info->dest_location_13, info->dest_location_14), std::tuple(2, 1));
    EXPECT_NE(info->dest_location_third, -1);
}

TEST(RoutingConstraintInformation, WithPlacementRequiredAnUnplacedSinkIsNotConstrained)
{
    CONSTRAINED_DESIGN design;
    design.constrain(design.near_input(), 3, 4);
    // The route still exists after this. The index that does not require placement keeps its
    // answer, and the one that requires it drops the input.
    design.near_sink->clear_location();
    EXPECT_TRUE(design.utility(false).is_iterm_routing_constrained(design.near_input()));
    cfg_set_value("zic_rcf_check_gids", "off");
    EXPECT_FALSE(design.utility(true).is_iterm_routing_constrained(design.near_input()));
    cfg_set_value("zic_rcf_check_gids", "");
}

TEST(RoutingConstraintInformation, AReplacedInputKeepsTheOldOnesRecord)
{
    CONSTRAINED_DESIGN design;
    design.constrain(design.near_input(), 3, 4);
    ZTK_RCF_UTIL rcf_util = design.utility();
    // This LUT is made after the index, so its input has no record until one is handed over.
    CDB_ATOM_NODE* copy = design.atoms.lut("copy", {design.atoms.out(design.source)});
    const CDB_ATOM_ITERM* new_input = copy->get_input_term_by_type(DB_DATA_A);
    // The far input has no record, so there is nothing to hand over and the new input stays
    // unconstrained. This has to come before the next update, which does give it a record.
    rcf_util.update_iterm_routing_preservation_info(design.far_input(), new_input);
    EXPECT_FALSE(rcf_util.is_iterm_routing_constrained(new_input));
    rcf_util.update_iterm_routing_preservation_info(design.near_input(), new_input);
    int value_0 = 0;
    int value_1 = 0;
    EXPECT_TRUE(rcf_util.is_iterm_routing_constrained(new_input, &value_0, &value_1));
    // The new input takes over the whole record, including the wire values 3 and 4 of the input it
    // replaces.
    EXPECT_EQ(std::pair(value_0, value_1), std::pair(3, 4));
}

TEST(RoutingConstraintInformation, ASplitRamInputIsFoundAtBitZeroOnlyWhenTryingHarder)
{
    CONSTRAINED_DESIGN design;
    CDB_ATOM_NODE* ram = design.atoms.ram("ram", 4, 1);
    // Two address bits of one RAM hang on the same net, but only bit 0 gets a route.
    CDB_ATOM_ITERM* bit_0 = design.atoms.connect(design.atoms.out(design.source), ram, DB_PORT_A_ADDRESS, 0);
    CDB_ATOM_ITERM* bit_3 = design.atoms.connect(design.atoms.out(design.source), ram, DB_PORT_A_ADDRESS, 3);
    design.constrain(bit_0, 3, 4);
    ZTK_RCF_UTIL rcf_util = design.utility();
    EXPECT_FALSE(rcf_util.is_iterm_routing_constrained(bit_3));
    // The mode acts on later queries of an existing index. While it is on, bit 3 is answered by
    // the record of bit 0; once it is off, bit 3 has no answer of its own again.
    rcf_util.enable_try_harder_mode_for_split_rams(true);
    EXPECT_TRUE(rcf_util.is_iterm_routing_constrained(bit_3));
    rcf_util.enable_try_harder_mode_for_split_rams(false);
    EXPECT_FALSE(rcf_util.is_iterm_routing_constrained(bit_3));
}

TEST(RoutingConstraintInformation, ThePreservedRamsInputsAreConstrainedByTheRamSwitch)
{
    CONSTRAINED_DESIGN design;
    // The prefix "core|" puts the RAM into the fixture's partition, which is then marked below as
    // taken from a post-fit result.
    CDB_ATOM_NODE* ram = design.atoms.ram("core|ram", 4, 1);
    CDB_ATOM_ITERM* address = design.atoms.connect(design.atoms.out(design.source), ram, DB_PORT_A_ADDRESS, 0);
    design.activate_partitions();
    design.partitions->edit_partition(1).source = BPM_PARTITION_SOURCE_POST_FIT;
    // No route was added, so the input is free by the constraints alone. A new index is made for
    // each query, one before the switch is set and one after.
    EXPECT_FALSE(design.utility().is_iterm_routing_constrained(address));
    cfg_set_value("zic_rcf_util_ram_hack", "on");
    EXPECT_TRUE(design.utility().is_iterm_routing_constrained(address));
    cfg_set_value("zic_rcf_util_ram_hack", "");
}

TEST(RoutingConstraintInformation, AStructuredAsicFamilyNeverKeepsRoutingConstraints)
{
    struct CASE {
        DEV_FAMILY_ENUM family;
        std::set<DEV_FAMILY_TRAIT_ENUM> traits;
        bool supported;
    };
    // One family is supported without traits, while the other needs the pre-fitter trait. The
    // structured-ASIC trait overrides both: it refuses the first family, and also the second when
    // that has the trait it needs.
    const std::vector<CASE> cases = {
        {DEV_FAMILY_SORREL, {}, true},
        {DEV_FAMILY_PENDROWII, {}, false},
        {DEV_FAMILY_PENDROWII, {DEV_FAMILY_TRAIT_HAS_PRE_FITTER_FPP_SUPPORT}, true},
        {DEV_FAMILY_SORREL, {DEV_FAMILY_TRAIT_IS_STRUCTURED_ASIC}, false},
        {DEV_FAMILY_PENDROWII,
         {DEV_FAMILY_TRAIT_HAS_PRE_FITTER_FPP_SUPPORT, DEV_FAMILY_TRAIT_IS_STRUCTURED_ASIC},
         false},
    };
    for (const CASE& c : cases) {
        // The query takes only the family, so the traits have to be set on a live device of that
        // family before it is asked.
        const TEST_DEVICE device(c.family);
        device.set_traits(c.traits);
        EXPECT_EQ(ZTK_RCF_UTIL::family_supports_rcf_util(c.family), c.supported) << c.family;
    }
}

// Without any constraint, the one-hop switch counts an input in its source's LAB as constrained, with no last hop.
TEST(RoutingConstraintInformation, TheOneHopSwitchConstrainsTheInputsBesideTheirSource)
{
    CONSTRAINED_DESIGN design;
    cfg_set_value("zic_rcf_util_one_hop_hack", "on");
    // The switch is on only while the index is made, yet the answers below still follow it: they
    // do not depend on its value at the time of the query.
    const ZTK_RCF_UTIL rcf_util = design.utility();
    cfg_set_value("zic_rcf_util_one_hop_hack", "");
    // Starting from 0 shows that the pair of -1 is really written and not just left over.
    int value_0 = 0;
    int value_1 = 0;
    EXPECT_TRUE(rcf_util.is_iterm_routing_constrained(design.near_input(), &value_0, &value_1));
    EXPECT_EQ(std::pair(value_0, value_1), std::pair(-1, -1));
    EXPECT_FALSE(rcf_util.is_iterm_routing_constrained(design.far_input()));
}

// A net's destinations are looked up by their keys, among few of them or more than most nets have; of two destinations
// with the same key, the one added first gives the record.
TEST(RoutingConstraintInformation, EachInputFindsItsOwnDestinationAndTheFirstOfTwoAlike)
{
    // With 0 more sinks the net has two destinations, both for the near input. With 20 it has 22,
    // enough to leave the range of a small net.
    for (const int more_sinks : {0, 20}) {
        CONSTRAINED_DESIGN design;
        std::vector<const CDB_ATOM_ITERM*> inputs;
        // The sinks are made in falling order and each gets its own wire, so a mixed-up lookup
        // shows in the values. Sink 20 comes first with (20, 120) and sink 1 last with (1, 101).
        for (int sink = more_sinks; sink > 0; --sink) {
            const CDB_ATOM_NODE* lut =
                design.atoms.lut("sink" + std::to_string(sink), {design.atoms.out(design.source)});
            inputs.push_back(lut->get_input_term_by_type(DB_DATA_A));
            design.constrain(inputs.back(), sink, 100 + sink);
        }
        // Both destinations name the same input. The pair (3, 4) must be found again below, and
        // (5, 6) must not replace it.
        design.constrain(design.near_input(), 3, 4);
        design.constrain(design.near_input(), 5, 6);
        const ZTK_RCF_UTIL rcf_util = design.utility();

        int value_0 = 0;
        int value_1 = 0;
        EXPECT_TRUE(rcf_util.is_iterm_routing_constrained(design.near_input(), &value_0, &value_1));
        EXPECT_EQ(std::pair(value_0, value_1), std::pair(3, 4)) << more_sinks;
        for (std::size_t input = 0; input < inputs.size(); ++input) {
            // Undoes the falling order: with 20 sinks, inputs[0] belongs to sink 20 and inputs[19]
            // to sink 1.
            const int sink = more_sinks - static_cast<int>(input);
            EXPECT_TRUE(rcf_util.is_iterm_routing_constrained(inputs[input], &value_0, &value_1));
            EXPECT_EQ(std::pair(value_0, value_1), std::pair(sink, 100 + sink)) << "sink" << sink;
        }
    }
}

// The fitter makes its index only when asked, after the constraints are pruned; it must answer as one made before.
TEST(RoutingConstraintInformation, PruningTheConstraintsLeavesTheAnswersAsTheyWere)
{
    using CHOICE = RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE;
    CONSTRAINED_DESIGN design;
    design.constrain(design.near_input(), 3, 4);
    RCF_INTERFACE_SIGNAL_CONSTRAINT* signal =
        design.rcf.get_signal_constraint(design.atoms.out(design.source)->get_string_hpath());
    ASSERT_NE(signal, nullptr);
    // The first step that constrain() added has index 0. The two steps below branch off from it.
    const int trunk = 0;
    signal->add_step({CHOICE::element(DEV_ELEMENT_ROW_WIRE, 5, 6, 0, 0)}, trunk); // leads nowhere
    const int far_wire = signal->add_step({CHOICE::element(DEV_ELEMENT_ROW_WIRE, 7, 8, 0, 0)}, trunk);
    const CDB_ATOM_ITERM* far = design.far_input();
    signal->add_destination(
        CHOICE::destination(far->get_my_node()->get_string_hpath(), CONSTRAINED_DESIGN::port_name_of(far), 0),
        far_wire);
    // This net has a step but no destination, so pruning must remove the whole signal and not just
    // a branch.
    design.rcf.add_signal_constraint(RCF_INTERFACE_SIGNAL_CONSTRAINT("nowhere"))
        .add_step({CHOICE::element(DEV_ELEMENT_ROW_WIRE, 1, 1, 0, 0)}, -1);

    // Collects the last-hop values of the near and the far input, in that order, so the answers
    // before and after pruning can be compared as a whole.
    const auto answers = [&](const ZTK_RCF_UTIL& rcf_util) {
        std::vector<std::pair<int, int>> hops;
        for (const CDB_ATOM_ITERM* input : {design.near_input(), design.far_input()}) {
            int value_0 = -1;
            int value_1 = -1;
            EXPECT_TRUE(rcf_util.is_iterm_routing_constrained(input, &value_0, &value_1));
            hops.emplace_back(value_0, value_1);
        }
        return hops;
    };
    const std::vector<std::pair<int, int>> before = answers(design.utility());
    EXPECT_EQ(before, (std::vector<std::pair<int, int>>{{3, 4}, {7, 8}}));
    // The signal has three steps here: the trunk, the branch that leads nowhere and the wire to
    // the far input.
    const std::size_t steps = signal->steps().size();
    design.rcf.finish_postfit_constraints();
    // The signal is looked up again instead of relying on the pointer from before the pruning.
    signal = design.rcf.get_signal_constraint(design.atoms.out(design.source)->get_string_hpath());
    ASSERT_NE(signal, nullptr);
    EXPECT_LT(signal->steps().size(), steps);
    EXPECT_EQ(design.rcf.get_signal_constraint("nowhere"), nullptr);
    // A new index is made from the pruned set. The shorter list of steps must still lead to (3, 4)
    // and (7, 8).
    EXPECT_EQ(answers(design.utility()), before);
}
