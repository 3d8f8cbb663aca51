#include "db/ztk/ztk_rcf_util.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"
#include "support/netlist/test_netlist.h"

namespace {

using CHOICE = RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE;
using STEP = RCF_INTERFACE_ROUTE_CONSTRAINT_STEP;

CHOICE wire(int x, int index = 0)
{
    return CHOICE::element(DEV_ELEMENT_LAB, x, 1, 0, index);
}

struct RESERVED {
    ~RESERVED()
    {
        for (ZTK_EMPTY_UTIL_RESERVED_RR_NODE* node : nodes)
            delete node;
    }

    /// Each node as "x.index", each edge as "x.index>x.index".
    std::vector<std::string> texts() const
    {
        std::vector<std::string> result;
        const auto text = [](const ZTK_EMPTY_UTIL_RESERVED_RR_NODE* node) {
            DEV_ELEMENT_ENUM type;
            short x, y, sub_loc, ptc;
            node->get_data(&type, &x, &y, &sub_loc, &ptc);
            return fmt::format("{}.{}", x, ptc);
        };
        for (const ZTK_EMPTY_UTIL_RESERVED_RR_NODE* node : nodes)
            result.push_back(text(node));
        for (const auto& [to, from] : edges)
            result.push_back(text(to) + ">" + text(from));
        return result;
    }

    ZTK_RESERVED_RR_NODE_VEC nodes;
    ZTK_RESERVED_RR_EDGE_VEC edges;
};

} // namespace

/// Appends a step as it stands, without the branch steps that add_step() puts in.
STEP& append(RCF_INTERFACE_SIGNAL_CONSTRAINT& net, RCF_CHOICE_LIST choices)
{
    const int id = static_cast<int>(net.steps().size());
    return net.steps().emplace_back(id, std::move(choices));
}

STEP& append_branch(RCF_INTERFACE_SIGNAL_CONSTRAINT& net, RCF_CHOICE_LIST choices, int from)
{
    STEP& step = append(net, std::move(choices));
    step.set_bool_data(STEP::IS_BRANCH, true);
    step.set_int_data(STEP::SOURCE_STEP_ID, from);
    return step;
}

TEST(ReservedRouting, PinnedElementsOfEachNetBecomeNodesJoinedByTheirHops)
{
    TEST_NETLIST atoms;
    atoms.lut("a");
    RCF_INTERFACE_WRAPPER rcf;
    RCF_INTERFACE_SIGNAL_CONSTRAINT net("a");
    append(net, {wire(1)});
    // A box, and an element outside the routing elements, pin nothing down and leave the chain where it was.
    append(net, {CHOICE::box(DEV_ELEMENT_LAB, 1, 1, 2, 1), CHOICE::element(DEV_ELEMENT_INVALID, 9, 9, 0, 0)});
    STEP& branch_point = append(net, {wire(2), wire(2, 1)});
    branch_point.set_bool_data(STEP::IS_BRANCH_POINT, true);
    append(net, {CHOICE::destination("b", "DATAA", -1)}).set_bool_data(STEP::IS_DESTINATION, true);
    // After a destination a step starts a new chain ...
    append(net, {wire(3)});
    // ... and a branch goes on from the first record of its branch point.
    append_branch(net, {wire(4)}, 2);
    // A branch from nowhere is left out whole.
    append_branch(net, {wire(5)}, STEP::NO_SOURCE_STEP);
    rcf.add_signal_constraint(net);

    RESERVED reserved;
    ZTK_RCF_UTIL::reserve_rcf_steps(&rcf, &reserved.nodes, &reserved.edges);
    EXPECT_THAT(reserved.texts(),
                testing::ElementsAre("1.0", "2.0", "2.1", "3.0", "4.0", "2.0>1.0", "2.1>2.0", "4.0>2.0"));
    EXPECT_EQ(reserved.nodes.front()->get_net_name(), "a");
}

TEST(ReservedRouting, WithoutListsTheNodesAreOnlyCounted)
{
    TEST_NETLIST atoms;
    atoms.lut("a");
    RCF_INTERFACE_WRAPPER rcf;
    RCF_INTERFACE_SIGNAL_CONSTRAINT net("a");
    net.add_step({wire(1)}, -1);
    net.add_step({wire(2)}, 0);
    rcf.add_signal_constraint(net);

    // Edges alone hold their records, which then belong to the caller.
    ZTK_RESERVED_RR_EDGE_VEC edges;
    ZTK_RCF_UTIL::reserve_rcf_steps(&rcf, nullptr, &edges);
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_EQ(edges.front().second->get_net_name(), "a");
    delete edges.front().first;
    delete edges.front().second;
    ZTK_RCF_UTIL::reserve_rcf_steps(&rcf, nullptr, nullptr);
}

TEST(ReservedRoutingDeathTest, ABranchFromAStepThatTheNetLacksIsAFault)
{
    TEST_NETLIST atoms;
    atoms.lut("a");
    RCF_INTERFACE_WRAPPER rcf;
    RCF_INTERFACE_SIGNAL_CONSTRAINT net("a");
    append_branch(net, {wire(1)}, 7);
    rcf.add_signal_constraint(net);
    EXPECT_DEATH(ZTK_RCF_UTIL::reserve_rcf_steps(&rcf, nullptr, nullptr), "branch_step");
    EXPECT_DEATH(ZTK_RCF_UTIL::reserve_rcf_steps(nullptr, nullptr, nullptr), "rcf");
}
