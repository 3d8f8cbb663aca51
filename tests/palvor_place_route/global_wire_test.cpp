// On the Halvern V die with a clock-buffer cluster, a clock from a buffer there reaches its registers over the
// buffer's global wire, a line of each clock region and the clock line of each cell, whether the router finds the
// route or a routing constraint keeps it.
#include "palvor_place_route/cluster_die_fit.h"
#include "platform/device/ddkn_route_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/route_constraints/rcf_interface_wrapper.h"
#include "support/base/test_support.h"
#include "support/design/test_design.h"

#include <fmt/format.h>

#include <set>

using testing::ElementsAre;

namespace {

using GIDS = std::vector<DEV_GLOBAL_ID>;

class GlobalWire : public testing::Test, protected CLUSTER_DIE_FIT {
protected:
    GlobalWire() : CLUSTER_DIE_FIT({.logic_cells = 40, .registered_percent = 100, .clocks = 1}) {}

    const CDB_ATOM_NODE* clock_buffer() const
    {
        for (const CDB_ATOM_NODE* atom : design.netlist()->nodes())
            if (atom->is_clkbuf())
                return atom;
        return nullptr;
    }

    // The clock inputs of the registers.
    std::vector<const CDB_ATOM_ITERM*> clock_inputs() const
    {
        std::vector<const CDB_ATOM_ITERM*> inputs;
        for (const CDB_ATOM_ITERM* input : clock_buffer()->get_output_term_by_type(DB_OPORT_CLOCK_OUT)->fanouts())
            inputs.push_back(input);
        return inputs;
    }

    static GIDS route_of(const CDB_ATOM_ITERM* input)
    {
        GIDS path;
        for (const CDB_RE_NODE* node = input->get_equivalent_re_iterm()->get_source_node(); node->is_routing_resource();
             node = node->get_source_node())
            path.insert(path.begin(), node->get_global_id());
        return path;
    }

    static std::vector<DEV_ELEMENT_ENUM> kinds_of(const GIDS& path)
    {
        std::vector<DEV_ELEMENT_ENUM> kinds;
        for (const DEV_GLOBAL_ID gid : path)
            kinds.push_back(die().get_element_enum(gid));
        return kinds;
    }

    // The routing of the fit as constraints, those of the clock hard.
    std::string kept_routing() const
    {
        RCF_INTERFACE_WRAPPER collected;
        EXPECT_TRUE(collected.collect(design.netlist(), RCF_COLLECT_ROUTING));
        std::string text = collected.to_text(false, nullptr, nullptr);
        const std::string clock_net =
            fmt::format("net \"{}\"", clock_buffer()->get_output_term_by_type(DB_OPORT_CLOCK_OUT)->get_string_hpath());
        const std::size_t net = text.find(clock_net + "\n");
        EXPECT_NE(net, std::string::npos) << text;
        if (net != std::string::npos)
            text.insert(net + clock_net.size(), " hard");
        return text;
    }

    std::vector<GIDS> clock_routes() const
    {
        std::vector<GIDS> routes;
        for (const CDB_ATOM_ITERM* input : clock_inputs())
            routes.push_back(route_of(input));
        return routes;
    }
};

TEST_F(GlobalWire, TheClockOfAClusterBufferReachesEachRegisterOverItsGlobalWire)
{
    ASSERT_EQ(fit(), "");
    const CDB_ATOM_NODE* buffer = clock_buffer();
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(die().get_enclosing_block(buffer->get_location_index()), die().find_element("clkbuf_cluster0"));
    GIDS wire;
    for (const DEV_GLOBAL_ID gid : die().get_fanouts(buffer->get_location_index()))
        if (die().get_element_enum(gid) == DEV_ELEMENT_GLOBAL_CLOCK_WIRE)
            wire.push_back(gid);
    ASSERT_EQ(wire.size(), 1U);

    ASSERT_GE(clock_inputs().size(), 40U);
    for (const CDB_ATOM_ITERM* input : clock_inputs()) {
        const GIDS route = route_of(input);
        EXPECT_THAT(kinds_of(route),
                    ElementsAre(DEV_ELEMENT_GLOBAL_CLOCK_WIRE, DEV_ELEMENT_ROW_CLOCK, DEV_ELEMENT_BLOCK_CLOCK_LINE));
        ASSERT_FALSE(route.empty());
        EXPECT_EQ(route.front(), wire.front());
    }
    EXPECT_EQ(test_find_layout_fault(design), "");
}

// The routing of an earlier fit, kept as a hard constraint, takes the same wire, region lines and clock lines again;
// the wire of another buffer of the cluster can't be kept.
TEST_F(GlobalWire, AKeptClockRouteKeepsItsGlobalWire)
{
    ASSERT_EQ(fit(), "");
    const std::vector<GIDS> routes = clock_routes();
    const std::string text = kept_routing();

    RCF_INTERFACE_WRAPPER kept;
    ASSERT_TRUE(kept.read_text(text, "kept.rcf", false, false)) << kept.get_error();
    rules.constraints = &kept;
    ASSERT_EQ(route(), "");
    EXPECT_EQ(clock_routes(), routes);

    const DEV_GLOBAL_ID wire = routes.front().front();
    const int number = die().get_location(wire)[DEV_LOCATION_INDEX];
    const std::string step = fmt::format("GLOBAL_CLOCK_WIRE X13 Y5 I{}", number);
    const std::size_t at = text.find(step);
    ASSERT_NE(at, std::string::npos) << text;
    std::string other = text;
    other.replace(at, step.size(), fmt::format("GLOBAL_CLOCK_WIRE X13 Y5 I{}", number == 10 ? 11 : 10));
    RCF_INTERFACE_WRAPPER elsewhere;
    ASSERT_TRUE(elsewhere.read_text(other, "elsewhere.rcf", false, false)) << elsewhere.get_error();
    rules.constraints = &elsewhere;
    EXPECT_THAT(route(), testing::HasSubstr("can't be kept"));
}

// Two clocks over the region lines: the lines that a kept route of one takes stay its own, so that the other, routed
// afresh, takes other lines in every region, whichever of the two keeps its route.
class TwoClocks : public testing::Test, protected CLUSTER_DIE_FIT {
protected:
    TwoClocks() : CLUSTER_DIE_FIT({.logic_cells = 40, .registered_percent = 100, .clocks = 2}) {}

    std::vector<const CDB_ATOM_OTERM*> clocks() const
    {
        std::vector<const CDB_ATOM_OTERM*> clocks;
        for (const CDB_ATOM_NODE* atom : design.netlist()->nodes())
            if (atom->is_clkbuf())
                clocks.push_back(atom->get_output_term_by_type(DB_OPORT_CLOCK_OUT));
        return clocks;
    }

    static std::set<DEV_GLOBAL_ID> region_lines_of(const CDB_ATOM_OTERM* clock)
    {
        std::set<DEV_GLOBAL_ID> lines;
        for (const CDB_RE_NODE* element : cdb_re_get_net_elements(clock))
            if (die().get_element_enum(element->get_global_id()) == DEV_ELEMENT_ROW_CLOCK)
                lines.insert(element->get_global_id());
        return lines;
    }

    // The routing of the fit as constraints for the one clock alone.
    std::string kept_routing_of(const CDB_ATOM_OTERM* clock) const
    {
        RCF_INTERFACE_WRAPPER collected;
        EXPECT_TRUE(collected.collect(design.netlist(), RCF_COLLECT_ROUTING));
        const std::string text = collected.to_text(false, nullptr, nullptr);
        const std::size_t first = text.find(fmt::format("net \"{}\"\n", clock->get_string_hpath()));
        const std::size_t last = text.find("\nend\n", first);
        EXPECT_NE(last, std::string::npos) << text;
        return last == std::string::npos ? std::string() : text.substr(first, last + 5 - first);
    }
};

TEST_F(TwoClocks, AKeptClockRouteKeepsItsRegionLinesFromAClockRoutedAfresh)
{
    ASSERT_EQ(fit(), "");
    const std::vector<const CDB_ATOM_OTERM*> both = clocks();
    ASSERT_EQ(both.size(), 2U);
    for (const CDB_ATOM_OTERM* kept : both) {
        const CDB_ATOM_OTERM* afresh = kept == both[0] ? both[1] : both[0];
        RCF_INTERFACE_WRAPPER constraints;
        ASSERT_TRUE(constraints.read_text(kept_routing_of(kept), "kept.rcf", false, false)) << constraints.get_error();
        rules.constraints = &constraints;
        ASSERT_EQ(route(), "");
        const std::set<DEV_GLOBAL_ID> kept_lines = region_lines_of(kept);
        ASSERT_FALSE(kept_lines.empty());
        for (const DEV_GLOBAL_ID line : region_lines_of(afresh))
            EXPECT_FALSE(kept_lines.contains(line)) << die().get_location_name(line);
        EXPECT_EQ(test_find_layout_fault(design), "");
    }
}

} // namespace
