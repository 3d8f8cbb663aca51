// The Halvern V sample with clocks on the IQ clock lines of its transceiver column: a pin's clock enters the
// reference-clock divider of a triplet, which puts it on the triplet's reference lines, or that of a channel, whose
// receiver pin it is, which puts it on the receiver lines; an output counter of a fractional PLL puts its clock on the
// lines of the fractional PLLs. Each reaches an LC PLL, or the reference-clock select of a fractional PLL, over them.
// The route, and the buffers and the select that the programming file then holds.

#include "flows/demo_fixture.h"
#include "flows/signal_walk.h"

#include <fmt/format.h>

#include <regex>
#include <set>

namespace {

// The lines that each triplet has, and the select of each reference and receiver line in the device's texts
// ("REF_IQCLK0" and "RX_IQCLK0" up).
constexpr int k_reference_lines = 11;
constexpr uint32_t k_first_reference_select = 5;
constexpr uint32_t k_first_receiver_select = 16;
// The divider of the upper triplet pma_r1 itself, and that of its channel 1.
constexpr const char* k_triplet_divider = "REFCLKDIV_X14_Y4_N24";
constexpr const char* k_channel_divider = "REFCLKDIV_X14_Y4_N7";

// A pin, a divider in the upper triplet pma_r1, which each test places, and an LC PLL that the divider's IQ clock
// drives.
struct Demo48IqClock : testing::Test, DEMO48 {
    Demo48IqClock()
    {
        edit("demo48.atoms.json", R"({"name": "hip",)", R"(
    {"name": "iq_refclk", "type": "io_pad", "bits": ["input"], "outputs": {"padout": "iq_refclk"}},
    {"name": "iq_refclk~input", "type": "io_ibuf", "inputs": {"i": "iq_refclk"}, "outputs": {"o": "iq_refclk~input"}},
    {"name": "iq_divider", "type": "halvernv_hssi_refclk_divider", "inputs": {"ref_clock_in": "iq_refclk~input"},
     "outputs": {"pma_clock_output_7752": "iq_clock"}, "parameters": {"refclk_coupling_termination": 1}},
    {"name": "lc_pll", "type": "halvernv_lc_pll", "inputs": {"lc_pll_input_9219": "iq_clock"},
     "outputs": {"h_clock_out": "lc_pll_clock"}},
    {"name": "hip",)");
    }

    void place_divider(std::string_view location) const
    {
        edit("demo48.zsf", "LOCATION refclk_divider",
             fmt::format("LOCATION iq_divider = {}\nLOCATION refclk_divider", location));
    }

    // The LC PLL of the triplet at that row of the column.
    void place_lc_pll(int row) const
    {
        edit("demo48.zsf", "LOCATION refclk_divider",
             fmt::format("LOCATION lc_pll = LCPLL_X14_Y{}_N25\nLOCATION refclk_divider", row));
    }

    // A second divider, in the lower triplet, clocks an LC PLL in the upper one while the first clocks the lower
    // triplet's. Both atoms are named within `instance` ("" for the top), and come before the first clock's in the
    // netlist when `comes_first`.
    void add_second_reference_clock(const std::string& instance = "", bool comes_first = false) const
    {
        place_lc_pll(1);
        const std::string before = comes_first ? R"({"name": "iq_refclk",)" : R"({"name": "hip",)";
        edit("demo48.atoms.json", before,
             fmt::format(R"(
    {{"name": "iq_refclk2", "type": "io_pad", "bits": ["input"], "outputs": {{"padout": "iq_refclk2"}}}},
    {{"name": "iq_refclk2~input", "type": "io_ibuf", "inputs": {{"i": "iq_refclk2"}},
     "outputs": {{"o": "iq_refclk2~input"}}}},
    {{"name": "{0}iq_divider2", "type": "halvernv_hssi_refclk_divider", "inputs": {{"ref_clock_in": "iq_refclk2~input"}},
     "outputs": {{"pma_clock_output_7752": "{0}iq_clock2"}}, "parameters": {{"refclk_coupling_termination": 1}}}},
    {{"name": "{0}lc_pll2", "type": "halvernv_lc_pll", "inputs": {{"lc_pll_input_9219": "{0}iq_clock2"}},
     "outputs": {{"h_clock_out": "{0}lc_pll_clock2"}}}},
    {1})",
                         instance, before));
        edit("demo48.zsf", "LOCATION refclk_divider",
             fmt::format("LOCATION {0}iq_divider2 = REFCLKDIV_X14_Y1_N24\nLOCATION {0}lc_pll2 = LCPLL_X14_Y4_N25\n"
                         "LOCATION refclk_divider",
                         instance));
    }

    // A pin's clock, rx_clock, from the divider of channel 0 of pma_r1, whose receiver pin it is.
    void add_receiver_clock() const
    {
        edit("demo48.atoms.json", R"({"name": "hip",)", R"(
    {"name": "rx_refclk", "type": "io_pad", "bits": ["input"], "outputs": {"padout": "rx_refclk"}},
    {"name": "rx_refclk~input", "type": "io_ibuf", "inputs": {"i": "rx_refclk"}, "outputs": {"o": "rx_refclk~input"}},
    {"name": "rx_divider", "type": "halvernv_hssi_refclk_divider", "inputs": {"ref_clock_in": "rx_refclk~input"},
     "outputs": {"pma_clock_output_7752": "rx_clock"}, "parameters": {"refclk_coupling_termination": 1}},
    {"name": "hip",)");
        edit("demo48.zsf", "LOCATION refclk_divider",
             "LOCATION rx_divider = REFCLKDIV_X14_Y4_N3\nLOCATION refclk_divider");
    }

    // The two LC PLLs' routes share no element, and each selects a line of its own.
    static void expect_lines_of_their_own(const FITTED_SAMPLE& fit, const std::string& instance = "")
    {
        std::set<DEV_GLOBAL_ID> taken;
        for (const std::string& pll : {std::string("lc_pll"), instance + "lc_pll2"})
            for (const CDB_RE_NODE* node :
                 route_to(*fit.atoms.at(pll)->get_input_term_by_type(DB_LC_PLL_INPUT_9219, 0)))
                EXPECT_TRUE(taken.insert(node->get_global_id()).second)
                    << pll << " takes " << fit.die.get_element_name(node->get_global_id()) << " too";
        const std::set<std::optional<uint32_t>> selects = {
            fit.setting(ASMDB_AT_PM_PMA3_LC_PLL_SEL_IQCLK, BLOCK_PM_PMA3_BOT_LC_PLL, -1, 0),
            fit.setting(ASMDB_AT_PM_PMA3_LC_PLL_SEL_IQCLK, BLOCK_PM_PMA3_TOP_LC_PLL, -1, 0)};
        EXPECT_EQ(selects, (std::set<std::optional<uint32_t>>{k_first_reference_select, k_first_reference_select + 1}));
    }

    // A second fractional PLL, the upper one of the block, which takes the pin's clock through its own
    // reference-clock select; its counter at the lower end of the block, the first, drives upper_clock. The sample's
    // select lies at the lower PLL.
    void add_upper_pll() const
    {
        std::string upper_pll = read_text_file(source_path("samples/demo48/demo48.atoms.json"));
        const std::size_t first = upper_pll.find(R"({"name": "pll", )");
        upper_pll = upper_pll.substr(first, upper_pll.find("\n    {", first) - first);
        const auto replace = [](std::string& text, std::string_view from, std::string_view to) {
            text.replace(text.find(from), from.size(), to);
        };
        for (const auto& [from, to] :
             {std::pair<std::string_view, std::string_view>{R"("name": "pll")", R"("name": "upper_pll")"},
              {R"("pll_refclk")", R"("upper_pll_refclk")"},
              {R"("pll_locked")", R"("upper_pll_locked")"},
              {R"("pll_vco")", R"("upper_pll_vco")"}})
            replace(upper_pll, from, to);
        std::string counter = counter_atom("upper_counter", "upper_clock");
        replace(counter, R"("vco0_phases_in": "pll_vco")", R"("vco1_phases_in": "upper_pll_vco")");
        edit("demo48.atoms.json", R"({"name": "hip",)", "\n    " + upper_pll + counter + R"(
    {"name": "upper_refclk_select", "type": "halvernv_pll_refclk_select",
     "inputs": {"refclk_select_clkin": "clk~input"}, "outputs": {"refclk_select_out": "upper_pll_refclk"},
     "parameters": {"fpll_refclk_switch_source": 0, "fpll_clkin0_source": 0, "pll_clkin_0_src": 0,
       "pll_clkin_1_src": 0}},
    {"name": "hip",)");
        edit("demo48.zsf", "LOCATION refclk_divider",
             "LOCATION upper_pll = FRACTIONALPLL_X13_Y2_N1\nLOCATION upper_counter = PLLOUTPUTCOUNTER_X13_Y1_N2\n"
             "LOCATION upper_refclk_select = REFCLKSEL_X13_Y2_N21\nLOCATION pll_refclk_select = REFCLKSEL_X13_Y1_N20\n"
             "LOCATION refclk_divider");
    }
};

struct IQ_CLOCK_CASE {
    const char* name;    // of the case: the lines, and where the LC PLL lies
    const char* divider; // where the divider lies
    int lc_pll_row;
    std::vector<std::string> route;  // from the LC PLL up to the divider
    ASMDB_ARCH_GROUP_TYPE buffers;   // of the lines that the clock takes
    ASMDB_ARCH_GROUP_TYPE untouched; // of the others, whose buffers stay off
    bool lower_triplet_buffer;       // line 0 of pma_r0, the bottom triplet of the six-pack; pma_r1's is always used
    uint32_t lc_pll_select_bottom;   // of pma_r0's LC PLL
    uint32_t lc_pll_select_top;      // of pma_r1's
    // The fit report's usage of the triplets' IQ clock routing: every element of the route but the LC PLL's input and
    // a channel's output.
    const char* iq_clock_usage;
};

// The usage that the fit report's routing summaries give a resource.
std::string usage_in_report(const std::string& report, const std::string& resource)
{
    std::smatch match;
    if (!std::regex_search(report, match, std::regex("\\| " + resource + " +\\| ([^|]*[^ |]) +\\|")))
        return "no row for " + resource;
    return match[1];
}

// An LC PLL in the triplet below takes the clock from the divider's triplet down into its own, over line 0 of both:
// each triplet enables that line's buffer, and the LC PLL selects the line. In the divider's own triplet the clock
// stays there. A channel's divider puts its clock on the receiver lines through the channel's output and select.
const IQ_CLOCK_CASE k_cases[] = {
    {"ReferenceBelow",
     k_triplet_divider,
     1,
     {"LC_PLL_IN_RE[0]_X14_Y1", "LC_PLL_IQCLK_COMPATABILITY_RE[0]_X14_Y1", "LC_PLL_IQCLK_RE[0]_X14_Y1",
      "REF_IQCLK_RE[0]_X14_Y1", "REF_IQCLK_T_IN[0]_X14_Y1", "REF_IQCLK_B_OUT[0]_X14_Y4", "REF_IQCLK_RE[0]_X14_Y4",
      "REFCLK_OUT[0]_X14_Y4"},
     ASMDB_AT_PM_PMA3_REF_IQCLK_BUF_EN,
     ASMDB_AT_PM_PMA3_RX_IQCLK_BUF_EN,
     true,
     k_first_reference_select,
     0,
     "7 / 242 ( 3 % )"},
    {"ReferenceInTheDividersTriplet",
     k_triplet_divider,
     4,
     {"LC_PLL_IN_RE[0]_X14_Y4", "LC_PLL_IQCLK_COMPATABILITY_RE[0]_X14_Y4", "LC_PLL_IQCLK_RE[0]_X14_Y4",
      "REF_IQCLK_RE[0]_X14_Y4", "REFCLK_OUT[0]_X14_Y4"},
     ASMDB_AT_PM_PMA3_REF_IQCLK_BUF_EN,
     ASMDB_AT_PM_PMA3_RX_IQCLK_BUF_EN,
     false,
     0,
     k_first_reference_select,
     "4 / 242 ( 2 % )"},
    {"ReceiverBelow",
     k_channel_divider,
     1,
     {"LC_PLL_IN_RE[0]_X14_Y1", "LC_PLL_IQCLK_COMPATABILITY_RE[0]_X14_Y1", "LC_PLL_IQCLK_RE[0]_X14_Y1",
      "RX_IQCLK_RE[0]_X14_Y1", "RX_IQCLK_T_IN[0]_X14_Y1", "RX_IQCLK_B_OUT[0]_X14_Y4", "RX_IQCLK_RE[0]_X14_Y4",
      "RX_IQCLK_SEL_RE[1]_X14_Y4", "RX_IQCLK_OUT[1]_X14_Y4", "RX_REFCLK_OUT[1]_X14_Y4"},
     ASMDB_AT_PM_PMA3_RX_IQCLK_BUF_EN,
     ASMDB_AT_PM_PMA3_REF_IQCLK_BUF_EN,
     true,
     k_first_receiver_select,
     0,
     "8 / 242 ( 3 % )"},
    {"ReceiverInTheChannelsTriplet",
     k_channel_divider,
     4,
     {"LC_PLL_IN_RE[0]_X14_Y4", "LC_PLL_IQCLK_COMPATABILITY_RE[0]_X14_Y4", "LC_PLL_IQCLK_RE[0]_X14_Y4",
      "RX_IQCLK_RE[0]_X14_Y4", "RX_IQCLK_SEL_RE[1]_X14_Y4", "RX_IQCLK_OUT[1]_X14_Y4", "RX_REFCLK_OUT[1]_X14_Y4"},
     ASMDB_AT_PM_PMA3_RX_IQCLK_BUF_EN,
     ASMDB_AT_PM_PMA3_REF_IQCLK_BUF_EN,
     false,
     0,
     k_first_receiver_select,
     "5 / 242 ( 2 % )"},
};

class Demo48IqClockCases : public Demo48IqClock, public testing::WithParamInterface<IQ_CLOCK_CASE> {};

TEST_P(Demo48IqClockCases, AClockTakesTheIqLinesToTheLcPll)
{
    const IQ_CLOCK_CASE& expected = GetParam();
    place_divider(expected.divider);
    place_lc_pll(expected.lc_pll_row);
    ASSERT_SUCCEEDS(compile());
    const FITTED_SAMPLE fit(*this, "demo48.sof");
    const CDB_ATOM_NODE& lc_pll = *fit.atoms.at("lc_pll");

    std::vector<std::string> route;
    for (const CDB_RE_NODE* node : route_to(*lc_pll.get_input_term_by_type(DB_LC_PLL_INPUT_9219, 0)))
        route.push_back(fit.die.get_element_name(node->get_global_id()));
    EXPECT_EQ(route, expected.route);

    // pma_r0 is the first bottom triplet, pma_r1 the first top one: instance 0 of each block type.
    for (int line = 0; line < k_reference_lines; ++line) {
        const bool on_line = line == 0;
        EXPECT_EQ(fit.setting(expected.buffers, BLOCK_PM_PMA3_TOP, line, 0), on_line ? 1U : 0U) << "line " << line;
        EXPECT_EQ(fit.setting(expected.buffers, BLOCK_PM_PMA3_BOT, line, 0),
                  on_line && expected.lower_triplet_buffer ? 1U : 0U)
            << "line " << line;
        for (const ASMDB_ARCH_GROUP_BLOCK_TYPE triplet : {BLOCK_PM_PMA3_BOT, BLOCK_PM_PMA3_TOP})
            EXPECT_EQ(fit.setting(expected.untouched, triplet, line, 0), 0U) << "line " << line;
    }
    EXPECT_EQ(fit.setting(ASMDB_AT_PM_PMA3_LC_PLL_SEL_IQCLK, BLOCK_PM_PMA3_BOT_LC_PLL, -1, 0),
              expected.lc_pll_select_bottom);
    EXPECT_EQ(fit.setting(ASMDB_AT_PM_PMA3_LC_PLL_SEL_IQCLK, BLOCK_PM_PMA3_TOP_LC_PLL, -1, 0),
              expected.lc_pll_select_top);

    // The periphery clock lines are those of the PLL and PHY clock blocks, which the clock does not take.
    const std::string report = read_text_file("demo48.fit.rpt");
    EXPECT_EQ(usage_in_report(report, "Transceiver IQ clock lines"), expected.iq_clock_usage);
    EXPECT_EQ(usage_in_report(report, "LC PLL inputs"), "1 / 2 ( 50 % )");
    EXPECT_EQ(usage_in_report(report, "Periphery clock lines"), "0 / 30 ( 0 % )");
}

// The PLL's reference-clock select takes the clock too, over the line of the triplet beside its block: that select is
// written at that triplet, one more than the line's number, and the buffers of both triplets are enabled.
TEST_F(Demo48IqClock, TheFractionalPllSelectsTheLineOfTheTripletBeside)
{
    place_divider(k_triplet_divider);
    place_lc_pll(4);
    edit("demo48.atoms.json", R"("inputs": {"refclk_select_clkin": "clk~input"},)",
         R"("inputs": {"refclk_select_clkin": "clk~input", "pll_iq_clock_in": "iq_clock"},)");
    ASSERT_SUCCEEDS(compile());
    const FITTED_SAMPLE fit(*this, "demo48.sof");
    const CDB_ATOM_NODE& select = *fit.atoms.at("pll_refclk_select");
    const std::vector<DEV_GLOBAL_ID>& selects = fit.die.get_global_ids(DEV_ELEMENT_PLL_REFCLK_SELECT);
    const auto place_in_block = std::ranges::find(selects, select.get_location_index()) - selects.begin();
    ASSERT_LT(place_in_block, 2);

    std::vector<std::string> route;
    for (const CDB_RE_NODE* node : route_to(*select.get_input_term_by_type(DB_PLL_IQ_CLOCK_IN, 0)))
        route.push_back(fit.die.get_element_name(node->get_global_id()));
    EXPECT_EQ(route, (std::vector<std::string>{fmt::format("PLL_IQCLK_IN[{}]_X13_Y1", place_in_block),
                                               "REF_IQCLK_RE[0]_X14_Y1", "REF_IQCLK_T_IN[0]_X14_Y1",
                                               "REF_IQCLK_B_OUT[0]_X14_Y4", "REF_IQCLK_RE[0]_X14_Y4",
                                               "REFCLK_OUT[0]_X14_Y4"}));
    EXPECT_EQ(fit.setting(ASMDB_AT_PM_PMA3_FPLL_SEL_REF_IQCLK, BLOCK_PM_PMA3_BOT, -1, 0), 1U);
    EXPECT_EQ(fit.setting(ASMDB_AT_PM_PMA3_FPLL_SEL_REF_IQCLK, BLOCK_PM_PMA3_TOP, -1, 0), 0U);
    for (const ASMDB_ARCH_GROUP_BLOCK_TYPE triplet : {BLOCK_PM_PMA3_BOT, BLOCK_PM_PMA3_TOP})
        EXPECT_EQ(fit.setting(ASMDB_AT_PM_PMA3_REF_IQCLK_BUF_EN, triplet, 0, 0), 1U);
}

// Each clock takes a line that the other does not, and each LC PLL selects its own.
TEST_F(Demo48IqClock, TwoReferenceClocksTakeLinesOfTheirOwn)
{
    place_divider(k_triplet_divider);
    add_second_reference_clock();
    ASSERT_SUCCEEDS(compile());
    const FITTED_SAMPLE fit(*this, "demo48.sof");

    expect_lines_of_their_own(fit);
    // Both clocks pass both triplets.
    for (const ASMDB_ARCH_GROUP_BLOCK_TYPE triplet : {BLOCK_PM_PMA3_BOT, BLOCK_PM_PMA3_TOP})
        for (int line = 0; line < k_reference_lines; ++line)
            EXPECT_EQ(fit.setting(ASMDB_AT_PM_PMA3_REF_IQCLK_BUF_EN, triplet, line, 0), line < 2 ? 1U : 0U)
                << "line " << line;
}

// The second clock, of a partition that keeps its placement and routing, took line 0 in the first compile and keeps
// it in the next; the first, fitted afresh, takes another line rather than the first that its fixed route reaches.
TEST_F(Demo48IqClock, AReferenceClockTakesNoLineThatAPreservedPartitionHolds)
{
    const std::string instance = "reference:second|";
    place_divider(k_triplet_divider);
    add_second_reference_clock(instance, true);
    write_text_file("demo48.zsf", read_text_file("demo48.zsf") +
                                      "\n[partition second]\nPARTITION_INSTANCE reference:second\n"
                                      "PARTITION_NETLIST = POST_FIT\nPARTITION_PRESERVATION = PLACEMENT_AND_ROUTING\n");
    synthesize();
    ASSERT_SUCCEEDS(run_tool("palvor_fit"));
    ASSERT_SUCCEEDS(run_tool("palvor_asm"));
    ASSERT_EQ(
        FITTED_SAMPLE(*this, "demo48.sof").setting(ASMDB_AT_PM_PMA3_LC_PLL_SEL_IQCLK, BLOCK_PM_PMA3_TOP_LC_PLL, -1, 0),
        k_first_reference_select);

    // A new netlist from synthesis, in which the first clock is a signal of another name, which no route keeps.
    for (int use = 0; use < 2; ++use)
        edit("demo48.atoms.json", R"("iq_clock")", R"("iq_clock_renamed")");
    synthesize();
    ASSERT_SUCCEEDS(run_tool("palvor_fit"));
    ASSERT_SUCCEEDS(run_tool("palvor_asm"));
    const FITTED_SAMPLE fit(*this, "demo48.sof");
    expect_lines_of_their_own(fit, instance);
    EXPECT_EQ(fit.setting(ASMDB_AT_PM_PMA3_LC_PLL_SEL_IQCLK, BLOCK_PM_PMA3_TOP_LC_PLL, -1, 0),
              k_first_reference_select);
}

// Two receiver clocks of the channels of pma_r1: the first clocks the LC PLL below, the second the reference-clock
// select of the fractional PLL beside pma_r0, which takes it over a line of that triplet. Each takes a line of its own,
// and the select's setting at pma_r0 is the number of its line.
TEST_F(Demo48IqClock, TheFractionalPllSelectsTheReceiverLineOfTheTripletBeside)
{
    place_divider(k_channel_divider);
    place_lc_pll(1);
    add_receiver_clock();
    edit("demo48.atoms.json", R"("inputs": {"refclk_select_clkin": "clk~input"},)",
         R"("inputs": {"refclk_select_clkin": "clk~input", "rx_iq_clock_in": "rx_clock"},)");
    ASSERT_SUCCEEDS(compile());
    const FITTED_SAMPLE fit(*this, "demo48.sof");
    const CDB_ATOM_NODE& select = *fit.atoms.at("pll_refclk_select");
    const std::vector<DEV_GLOBAL_ID>& selects = fit.die.get_global_ids(DEV_ELEMENT_PLL_REFCLK_SELECT);
    const auto place_in_block = std::ranges::find(selects, select.get_location_index()) - selects.begin();
    ASSERT_LT(place_in_block, 2);

    std::vector<std::string> route;
    for (const CDB_RE_NODE* node : route_to(*select.get_input_term_by_type(DB_RX_IQ_CLOCK_IN, 0)))
        route.push_back(fit.die.get_element_name(node->get_global_id()));
    ASSERT_EQ(route.size(), 8U);
    const uint32_t line = route[1] == "RX_IQCLK_RE[1]_X14_Y1" ? 1 : 0;
    EXPECT_EQ(route, (std::vector<std::string>{
                         fmt::format("PLL_IQCLK_IN[{}]_X13_Y1", place_in_block),
                         fmt::format("RX_IQCLK_RE[{}]_X14_Y1", line), fmt::format("RX_IQCLK_T_IN[{}]_X14_Y1", line),
                         fmt::format("RX_IQCLK_B_OUT[{}]_X14_Y4", line), fmt::format("RX_IQCLK_RE[{}]_X14_Y4", line),
                         "RX_IQCLK_SEL_RE[0]_X14_Y4", "RX_IQCLK_OUT[0]_X14_Y4", "RX_REFCLK_OUT[0]_X14_Y4"}));
    EXPECT_EQ(fit.setting(ASMDB_AT_PM_PMA3_FPLL_SEL_RX_IQCLK, BLOCK_PM_PMA3_BOT, -1, 0), line);
    EXPECT_EQ(fit.setting(ASMDB_AT_PM_PMA3_FPLL_SEL_RX_IQCLK, BLOCK_PM_PMA3_TOP, -1, 0), 0U);
    EXPECT_EQ(fit.setting(ASMDB_AT_PM_PMA3_FPLL_SEL_REF_IQCLK, BLOCK_PM_PMA3_BOT, -1, 0), 0U);
    EXPECT_EQ(fit.setting(ASMDB_AT_PM_PMA3_LC_PLL_SEL_IQCLK, BLOCK_PM_PMA3_BOT_LC_PLL, -1, 0),
              k_first_receiver_select + 1 - line);
    for (const ASMDB_ARCH_GROUP_BLOCK_TYPE triplet : {BLOCK_PM_PMA3_BOT, BLOCK_PM_PMA3_TOP})
        for (int buffer = 0; buffer < k_reference_lines; ++buffer)
            EXPECT_EQ(fit.setting(ASMDB_AT_PM_PMA3_RX_IQCLK_BUF_EN, triplet, buffer, 0), buffer < 2 ? 1U : 0U)
                << "line " << buffer;
}

// Both IQ clocks of the sample's select, from two pins: fixed connections lead to the select from each, but over its
// one IQ clock line, which the reference clock takes first. The fit fails, and says that the line carries another
// signal.
TEST_F(Demo48IqClock, TwoIqClocksOfOneSelectFailTheFitOnItsOneLine)
{
    place_divider(k_triplet_divider);
    place_lc_pll(4);
    add_receiver_clock();
    edit(
        "demo48.atoms.json", R"("inputs": {"refclk_select_clkin": "clk~input"},)",
        R"("inputs": {"refclk_select_clkin": "clk~input", "pll_iq_clock_in": "iq_clock", "rx_iq_clock_in": "rx_clock"},)");
    const PROGRAM_RESULT result = compile();
    EXPECT_EQ(result.status, EXIT_FAILURE) << result.output;
    EXPECT_THAT(result.output,
                testing::HasSubstr("port pma_clock_output_7752 of node \"rx_divider\" can't be connected to port "
                                   "rx_iq_clock_in of node \"pll_refclk_select\": only fixed connections reach that "
                                   "input, and the line that leads there from the source's location carries another "
                                   "signal"));
}

// The last output counter of the sample's PLL block, at the block's second row, puts its clock on line 0 of the
// fractional PLLs' lines at the triplet of that row, pma_r1, from where the line runs on into pma_r0. An LC PLL of
// either triplet takes it and selects that line (3).
struct FFPLL_CASE {
    const char* name; // where the LC PLL lies
    int lc_pll_row;
    std::vector<std::string> route; // from the LC PLL up to the counter's clock line
};

const FFPLL_CASE k_ffpll_cases[] = {
    {"Below",
     1,
     {"LC_PLL_IN_RE[0]_X14_Y1", "LC_PLL_IQCLK_COMPATABILITY_RE[0]_X14_Y1", "LC_PLL_IQCLK_RE[0]_X14_Y1",
      "FFPLL_REF_IQCLK_RE[0]_X14_Y1", "FFPLL_REF_IQCLK_RE[0]_X14_Y4", "FFPLL_CLK[17]_X13_Y1"}},
    {"WhereItEnters",
     4,
     {"LC_PLL_IN_RE[0]_X14_Y4", "LC_PLL_IQCLK_COMPATABILITY_RE[0]_X14_Y4", "LC_PLL_IQCLK_RE[0]_X14_Y4",
      "FFPLL_REF_IQCLK_RE[0]_X14_Y4", "FFPLL_CLK[17]_X13_Y1"}},
};

class Demo48FractionalPllLines : public Demo48IqClock, public testing::WithParamInterface<FFPLL_CASE> {};

TEST_P(Demo48FractionalPllLines, AnOutputCounterReachesAnLcPllOverThem)
{
    const FFPLL_CASE& expected = GetParam();
    place_divider(k_triplet_divider);
    place_lc_pll(expected.lc_pll_row);
    edit("demo48.atoms.json", R"({"name": "hip",)", counter_atom("iq_counter", "ffpll_clock") + R"(
    {"name": "hip",)");
    edit("demo48.atoms.json", R"("inputs": {"lc_pll_input_9219": "iq_clock"})",
         R"("inputs": {"lc_pll_input_9219": "ffpll_clock"})");
    edit("demo48.zsf", "LOCATION refclk_divider",
         "LOCATION iq_counter = PLLOUTPUTCOUNTER_X13_Y2_N19\nLOCATION refclk_divider");
    ASSERT_SUCCEEDS(compile());
    const FITTED_SAMPLE fit(*this, "demo48.sof");

    std::vector<std::string> route;
    for (const CDB_RE_NODE* node : route_to(*fit.atoms.at("lc_pll")->get_input_term_by_type(DB_LC_PLL_INPUT_9219, 0)))
        route.push_back(fit.die.get_element_name(node->get_global_id()));
    EXPECT_EQ(route, expected.route);
    constexpr uint32_t k_first_fractional_pll_line = 3;
    const bool is_bottom = expected.lc_pll_row == 1;
    EXPECT_EQ(fit.setting(ASMDB_AT_PM_PMA3_LC_PLL_SEL_IQCLK, BLOCK_PM_PMA3_BOT_LC_PLL, -1, 0),
              is_bottom ? k_first_fractional_pll_line : 0);
    EXPECT_EQ(fit.setting(ASMDB_AT_PM_PMA3_LC_PLL_SEL_IQCLK, BLOCK_PM_PMA3_TOP_LC_PLL, -1, 0),
              is_bottom ? 0 : k_first_fractional_pll_line);
    // The lines of the fractional PLLs have no buffers of the reference or receiver lines.
    for (const ASMDB_ARCH_GROUP_TYPE buffers : {ASMDB_AT_PM_PMA3_REF_IQCLK_BUF_EN, ASMDB_AT_PM_PMA3_RX_IQCLK_BUF_EN})
        for (const ASMDB_ARCH_GROUP_BLOCK_TYPE triplet : {BLOCK_PM_PMA3_BOT, BLOCK_PM_PMA3_TOP})
            EXPECT_EQ(fit.setting(buffers, triplet, 0, 0), 0U);
}

// The counter of the upper PLL puts its clock on line 1 of the fractional PLLs' lines at pma_r0. The sample's PLL, the
// lower one, takes that clock as its IQ clock over the line: its select is written at pma_r0, 12 for line 1.
TEST_F(Demo48IqClock, AFractionalPllTakesTheCounterOfAnotherOverTheLinesOfTheFractionalPlls)
{
    place_divider(k_triplet_divider);
    place_lc_pll(4);
    // The sample's select first, before the upper PLL's of the same inputs.
    edit("demo48.atoms.json", R"("inputs": {"refclk_select_clkin": "clk~input"},)",
         R"("inputs": {"refclk_select_clkin": "clk~input", "pll_iq_clock_in": "upper_clock"},)");
    add_upper_pll();
    ASSERT_SUCCEEDS(compile());
    const FITTED_SAMPLE fit(*this, "demo48.sof");

    const CDB_ATOM_ITERM* iq_clock = fit.atoms.at("pll_refclk_select")->get_input_term_by_type(DB_PLL_IQ_CLOCK_IN, 0);
    ASSERT_NE(iq_clock, nullptr);
    std::vector<std::string> route;
    for (const CDB_RE_NODE* node : route_to(*iq_clock))
        route.push_back(fit.die.get_element_name(node->get_global_id()));
    EXPECT_EQ(route, (std::vector<std::string>{"PLL_IQCLK_IN[0]_X13_Y1", "FFPLL_REF_IQCLK_RE[1]_X14_Y1",
                                               "FFPLL_CLK[0]_X13_Y1"}));
    constexpr uint32_t k_second_fractional_pll_line = 12;
    EXPECT_EQ(fit.setting(ASMDB_AT_PM_PMA3_FPLL_SEL_REF_IQCLK, BLOCK_PM_PMA3_BOT, -1, 0), k_second_fractional_pll_line);
    EXPECT_EQ(fit.setting(ASMDB_AT_PM_PMA3_FPLL_SEL_REF_IQCLK, BLOCK_PM_PMA3_TOP, -1, 0), 0U);
}

// The same counter's clock into the sample select's clock input 0 instead, which the counter's clock line reaches over
// the fractional PLLs' lines and the select's IQ clock line too: that line serves only the IQ clocks, so the clock
// input takes the general routing.
TEST_F(Demo48IqClock, TheClockInputOfASelectTakesNoIqClockLine)
{
    place_divider(k_triplet_divider);
    place_lc_pll(4);
    edit("demo48.atoms.json", R"("inputs": {"refclk_select_clkin": "clk~input"},)",
         R"("inputs": {"refclk_select_clkin": "upper_clock"},)");
    add_upper_pll();
    ASSERT_SUCCEEDS(compile());
    const FITTED_SAMPLE fit(*this, "demo48.sof");

    const CDB_ATOM_ITERM* clock_in =
        fit.atoms.at("pll_refclk_select")->get_input_term_by_type(DB_REFCLK_SELECT_CLKIN, 0);
    ASSERT_NE(clock_in, nullptr);
    const std::vector<const CDB_RE_NODE*> route = route_to(*clock_in);
    ASSERT_FALSE(route.empty());
    for (const CDB_RE_NODE* node : route)
        EXPECT_EQ(fit.die.get_element_name(node->get_global_id()).find("IQCLK"), std::string::npos)
            << fit.die.get_element_name(node->get_global_id());
}

// A source from which no fixed connections lead to the LC PLL's reference cannot clock it, even when it has an output
// into the core: general routing does not reach that input. The fit says so, and the assembler never sees the route.
TEST_F(Demo48IqClock, AReferenceThatNoFixedConnectionsReachFailsTheFit)
{
    const struct {
        const char* source;  // of the reference
        const char* counter; // where an output counter that drives "ffpll_clock" lies; none when null
        const char* error;
    } cases[] = {
        {"clk~input", nullptr,
         "Error: Can't route the design: port o of node \"clk~input\" can't be connected to port lc_pll_input_9219 of "
         "node \"lc_pll\": only fixed connections reach that input, and none leads there from the source's "
         "location"},
        // Of the counters, only the first and the last put their clocks on the triplets' lines.
        {"ffpll_clock", "PLLOUTPUTCOUNTER_X13_Y2_N12",
         "port counter_clock_out of node \"iq_counter\" can't be connected to port lc_pll_input_9219 of node "
         "\"lc_pll\": only fixed connections reach that input"},
    };
    place_divider(k_triplet_divider);
    place_lc_pll(4);
    const std::string atoms = read_text_file("demo48.atoms.json");
    const std::string settings = read_text_file("demo48.zsf");
    for (const auto& [source, counter, error] : cases) {
        SCOPED_TRACE(source);
        write_text_file("demo48.atoms.json", atoms);
        write_text_file("demo48.zsf", settings);
        edit("demo48.atoms.json", R"("inputs": {"lc_pll_input_9219": "iq_clock"})",
             fmt::format(R"("inputs": {{"lc_pll_input_9219": "{}"}})", source));
        if (counter) {
            edit("demo48.atoms.json", R"({"name": "hip",)", counter_atom("iq_counter", "ffpll_clock") + R"(
    {"name": "hip",)");
            edit("demo48.zsf", "LOCATION refclk_divider",
                 fmt::format("LOCATION iq_counter = {}\nLOCATION refclk_divider", counter));
        }
        const PROGRAM_RESULT result = compile();
        EXPECT_EQ(result.status, EXIT_FAILURE) << result.output;
        EXPECT_THAT(result.output, testing::HasSubstr(error));
        EXPECT_THAT(result.output, testing::Not(testing::HasSubstr("Internal Error")));
    }
}

// The sample's reference-clock select with a core clock pin as either IQ clock: only the select's IQ clock line reaches
// those inputs, and no fixed connections lead there from the pin, so the fit fails rather than leave the clock out of
// the programming file, and the assembler has no fit to assemble.
TEST(Demo48SelectIqClock, AnIqClockThatNoFixedConnectionsReachFailsTheFit)
{
    for (const char* port : {"pll_iq_clock_in", "rx_iq_clock_in"}) {
        SCOPED_TRACE(port);
        const DEMO48 sample;
        sample.edit("demo48.atoms.json", R"("inputs": {"refclk_select_clkin": "clk~input"},)",
                    fmt::format(R"("inputs": {{"refclk_select_clkin": "clk~input", "{}": "clk~input"}},)", port));
        sample.synthesize();
        const PROGRAM_RESULT fit = sample.run_tool("palvor_fit");
        EXPECT_EQ(fit.status, EXIT_FAILURE) << fit.output;
        EXPECT_THAT(fit.output,
                    testing::HasSubstr(fmt::format("Error: Can't route the design: port o of node \"clk~input\" can't "
                                                   "be connected to port {} of node \"pll_refclk_select\": only fixed "
                                                   "connections reach that input, and none leads there from the "
                                                   "source's location",
                                                   port)));
        const PROGRAM_RESULT assembly = sample.run_tool("palvor_asm");
        EXPECT_EQ(assembly.status, EXIT_FAILURE) << assembly.output;
        for (const PROGRAM_RESULT& result : {fit, assembly})
            EXPECT_THAT(result.output, testing::Not(testing::HasSubstr(" was successful")));
    }
}

INSTANTIATE_TEST_SUITE_P(LcPlls, Demo48FractionalPllLines, testing::ValuesIn(k_ffpll_cases),
                         [](const testing::TestParamInfo<FFPLL_CASE>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(LcPlls, Demo48IqClockCases, testing::ValuesIn(k_cases),
                         [](const testing::TestParamInfo<IQ_CLOCK_CASE>& info) { return info.param.name; });

} // namespace
