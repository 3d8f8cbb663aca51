// On the Halvern V die with a clock-buffer cluster, a clock enters its buffer there only through the select in front
// of the buffer, whether the router finds the route or a routing constraint gives it.
#include "palvor_place_route/cluster_die_fit.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"
#include "support/base/test_support.h"
#include "support/design/test_design.h"

#include <fmt/format.h>

using testing::HasSubstr;

namespace {

class ClockSelect : public testing::Test, protected CLUSTER_DIE_FIT {
protected:
    ClockSelect() : CLUSTER_DIE_FIT({.logic_cells = 40, .clocks = 1}) {}

    static const DDKN_ROUTE_INFO& graph() { return *die().get_ddkn_die_info()->get_route_info(); }

    // The clock input of the design's clock buffer, which the placer puts in the cluster.
    CDB_ATOM_ITERM* clock_input() const
    {
        for (CDB_ATOM_NODE* atom : design.netlist()->nodes())
            if (atom->is_clkbuf())
                return atom->get_input_term_by_type(DB_IN_CLOCK);
        return nullptr;
    }

    static std::vector<DEV_GLOBAL_ID> route_of(const CDB_ATOM_ITERM* input)
    {
        std::vector<DEV_GLOBAL_ID> path;
        for (const CDB_RE_NODE* node = input->get_equivalent_re_iterm()->get_source_node(); node->is_routing_resource();
             node = node->get_source_node())
            path.insert(path.begin(), node->get_global_id());
        return path;
    }

    // A hard constraint for the route of the input.
    static std::string constraint(const CDB_ATOM_ITERM* input, const std::vector<DEV_GLOBAL_ID>& route)
    {
        std::string text = fmt::format("net \"{}\" hard\n", input->get_source()->get_string_hpath());
        for (const DEV_GLOBAL_ID gid : route) {
            const RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE choice = rcf_choice_of_element(die(), gid);
            text += fmt::format("  route {} X{} Y{} I{}\n", id_text(choice.get_element_type(), "DEV_ELEMENT_"),
                                choice.get_value(RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE::X),
                                choice.get_value(RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE::Y),
                                choice.get_value(RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE::INDEX));
        }
        return text + fmt::format("  dest \"{}\" {} 0\nend\n", input->get_my_node()->get_string_hpath(),
                                  input->get_wysiwyg_port_name());
    }
};

TEST_F(ClockSelect, TheRouteEntersTheSelectInputThatItsLineFeeds)
{
    ASSERT_EQ(fit(), "");
    const CDB_ATOM_ITERM* input = clock_input();
    ASSERT_NE(input, nullptr);
    const std::span<const DEV_GLOBAL_ID> selects =
        graph().get_clock_input_selects(input->get_my_node()->get_location_index());
    ASSERT_FALSE(selects.empty());

    const std::vector<DEV_GLOBAL_ID> route = route_of(input);
    ASSERT_GE(route.size(), 2U);
    EXPECT_NE(std::ranges::find(selects, route.back()), selects.end());
    const DEV_GLOBAL_ID line = route[route.size() - 2];
    EXPECT_EQ(die().get_element_enum(line), DEV_ELEMENT_BLOCK_INPUT_LINE);
    EXPECT_THAT(die().get_fanouts(line), testing::Contains(route.back()));
    EXPECT_EQ(test_find_layout_fault(design), "");
}

// A kept route that reaches the buffer's line but not the select would bypass it.
TEST_F(ClockSelect, AKeptRouteMustEndAtTheSelect)
{
    ASSERT_EQ(fit(), "");
    const CDB_ATOM_ITERM* input = clock_input();
    ASSERT_NE(input, nullptr);
    std::vector<DEV_GLOBAL_ID> path = route_of(input);

    RCF_INTERFACE_WRAPPER whole;
    ASSERT_TRUE(whole.read_text(constraint(input, path), "whole.rcf", false, false)) << whole.get_error();
    rules.constraints = &whole;
    ASSERT_EQ(route(), "");
    EXPECT_EQ(route_of(clock_input()), path);

    path.pop_back();
    RCF_INTERFACE_WRAPPER short_of_select;
    ASSERT_TRUE(short_of_select.read_text(constraint(input, path), "short.rcf", false, false))
        << short_of_select.get_error();
    rules.constraints = &short_of_select;
    EXPECT_THAT(route(), HasSubstr("can't be kept"));
}

} // namespace
