/*
 * Checks the resource usage summary, and with it the table of entities, on devices made up by the
 * tests. One shared counter design is built for many families, and its table is flattened to text
 * that a test compares whole or searches for a part. Designs are placed, then routed, and then
 * reported; a summary asked for before routing is expected to hold estimates or missing figures.
 * Some figures live in stores of the process and not in the fixture, so the tests that fill those
 * stores empty them again at their end.
 */
#include "platform/project/idb_database.h"
#include "platform/toolbox/cut_rpt_logic_counts.h"
#include "reportgen/report_fixture.h"

using testing::HasSubstr;

namespace {

// One line for each row: "label = value | percentage".
std::string lines_of(const RDB_OBJECT* table)
{
    // The leading newline matches the one that opens the raw strings in the tests, whose text
    // starts on the line below the bracket.
    std::string text = "\n";
    for (const TEXT_ROW& row : rows_of(table)) {
        std::string line = row[0] + " = " + row[1] + (row.size() > 2 ? " | " + row[2] : "");
        // Drops the dangling separator of a heading that has no value. In an empty row nothing but
        // separator is found, the search gives npos, adding one wraps it to zero, and the whole
        // line is erased, which leaves a blank line.
        line.erase(line.find_last_not_of(" =") + 1);
        text += line + '\n';
    }
    return text;
}

// On the standard fabric: three LUTs and three registers in two LABs, on a global clock, with a RAM, a multiplier
// and a registered output.
void build_counter(REPORT_FIXTURE& f)
{
    f.device.add_fabric();
    // The 4 given for global clocks returns as the denominator in "1 / 4". The -1 for the RAM
    // blocks is no count: the summaries expect "1 / 3".
    f.device.element(DEV_ELEMENT_MEDIUM_EAB, -1, "RAM block");
    f.device.element(DEV_ELEMENT_GLOBAL_CLOCK, 4, "Global clock");
    f.device.pad(f.device.ios()[0]).set_bool_data(DEV_PAD_BOOL_IS_CLOCK_PAD);

    const TEST_NETLIST& d = f.design;
    const TEST_PIN clock_pin = d.input_pin("clk"), enable = d.input_pin("en");
    CDB_ATOM_OTERM* clock = d.out(f.place(d.clock_buffer("clk~buf", clock_pin.signal), 1, 0, 0));
    const auto add_register = [&](const char* name, CDB_ATOM_OTERM* data) {
        CDB_ATOM_NODE* ff = d.ff(name, data, clock);
        ff->get_input_term_by_type(DB_CLOCK)->set_global(CDB_GLOBAL_TYPE_GLOBAL_CLOCK);
        return ff;
    };
    // Sub-locations decide what is packed together. Where a logic element takes two, low at 0 and
    // q0 at 1 share one, high at 2 has its own, and so has q1 at 5. Where a module takes four,
    // low, q0 and high share the first and q1 is alone in the second. Moving an atom changes the
    // expected counts of several tests.
    CDB_ATOM_NODE* low = f.place(d.lut("count|low", {enable.signal}), 1, 1, 0);
    CDB_ATOM_OTERM* q0 = d.out(f.place(add_register("count|q0", d.out(low)), 1, 1, 1));
    CDB_ATOM_OTERM* q1 = d.out(f.place(add_register("count|q1", q0), 1, 1, 5));
    CDB_ATOM_NODE* high = f.place(d.lut("count|high", {enable.signal, q0, q1}), 1, 1, 2);
    // The carry is not counted as an input of the function: high stays a 3-input function, and the
    // connection gives one function in arithmetic mode.
    d.connect(d.out(low, DB_CARRY_OUT), high, DB_CARRY_IN);
    CDB_ATOM_NODE* mix = f.place(d.lut("mix", {enable.signal, q0, q1, d.out(high)}), 2, 1, 0);
    CDB_ATOM_NODE* output_register = add_register("out_reg", d.out(mix));
    // The mode and the place below put this register in the I/O block of the output pin. It counts
    // as an I/O register and takes no logic element.
    output_register->set_mode(DEV_PHYS_IMPL_IO_OUT_FF);
    TEST_NETLIST::place(output_register, DEV_ELEMENT_MP_DDIO_OUT, f.device.ios()[2].output_register);

    f.place(clock_pin, f.device.ios()[0]);
    f.place(enable, f.device.ios()[1]);
    f.place(d.output_pin("out", d.out(output_register)), f.device.ios()[2]);
    // Eight address bits and four data bits make 256 x 4 = 1,024 bits. The summaries charge a
    // whole block of 9,216 bits for them, hence two different lines for memory bits.
    f.place(d.ram("table", 8, 4), 3, 1, 0);
    d.add(CDB_ATOM_MAC_MULT_ENUM, "product");
}

// The counter's entities: the first register shares its logic element with the lookup table that feeds it, and is
// no logic cell of its own.
const TEXT_ROWS k_counter_entities = {
    {"|top", "4 (1)", "3 (1)", "1024 (1024)", "1 (1)", "3 (3)", "0 (0)", "|top"},
    {"   |count", "3 (3)", "2 (2)", "0 (0)", "0 (0)", "0 (0)", "0 (0)", "|top|count"}};

TEST(ResourceSummary, OfAPlacedDesignOfLogicElements)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    build_counter(f);
    f.design.route_all();
    const RDB_OBJECT* summary = f.panel(RPT_PANEL_RESOURCE_USAGE);
    // The four logic elements are low with q0, high alone, mix alone and q1 alone, which gives two
    // without a register, one with a register only and one with both. By inputs, mix has four,
    // high three and low one. Of the three registers, two are in logic elements and one is in the
    // I/O block, and the capacities add up likewise: 192 + 57 = 249.
    EXPECT_EQ(lines_of(summary), R"(
Resource = Usage
Total logic elements = 4 / 192 ( 2 % )
    -- Combinational with no register = 2
    -- Register only = 1
    -- Combinational with a register = 1

Logic elements by number of LUT inputs
    -- 4-input functions = 1
    -- 3-input functions = 1
    -- Functions of up to 2 inputs = 1
    -- Register only = 1

Logic elements by mode
    -- Normal mode = 2
    -- Arithmetic mode = 1

Total registers*   = 3 / 249 ( 1 % )
    -- Dedicated logic registers = 2 / 192 ( 1 % )
    -- I/O registers = 1 / 57 ( 2 % )

Total LABs: partly or fully used = 2 / 48 ( 4 % )
I/O pins = 3 / 12 ( 25 % )
    -- Clock pins = 1 / 1 ( 100 % )

Global signals = 1
RAM blocks = 1 / 3 ( 33 % )
Total block memory bits = 1,024 / 27,648 ( 4 % )
Total block memory implementation bits = 9,216 / 27,648 ( 33 % )
Multiplier 9-bit elements = 1 / 6 ( 17 % )
Global clocks = 1 / 4 ( 25 % )
Maximum fan-out = 3
Highest non-global fan-out = 3
Total fan-out = 20
Average fan-out = 1.33
)");
    // The footer explains the asterisk on the line of total registers.
    EXPECT_THAT(summary->get_footer(), testing::StartsWith("* Registers inside"));

    // Figures in brackets are an entity's own, and those before them include its children. The top
    // has just mix of its own, and count has three logic elements, which makes 4 (1).
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_ENTITY_UTILIZATION)), k_counter_entities);
}

// A whole run of the reports finds the registers that share a logic element with a lookup table from the placed logic
// that the summary found before the table of entities, where the table alone finds them itself.
TEST(ResourceSummary, AWholeRunCountsTheEntitiesAsTheirTableAlone)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    build_counter(f);
    f.design.route_all();
    // The table is taken from the results of the run by its title; asking the fixture for the
    // panel would make the table alone.
    f.run_all();
    EXPECT_EQ(data_rows_of(find_panel(f.results(), "Fitter Resource Utilization by Entity")), k_counter_entities);
}

TEST(ResourceSummary, OfAPlacedDesignOfAdaptiveModules)
{
    REPORT_FIXTURE f(DEV_FAMILY_OBRELV);
    build_counter(f);
    // Two modules in each of the 48 LABs give the 96 of the summary. Four registers to a module
    // give 384, which the summary splits into 192 primary and 192 secondary ones.
    f.device.basic().set_int_data(DEV_BASIC_INFO_INT_ALES_PER_LAB, 2);
    f.device.basic().set_int_data(DEV_BASIC_INFO_INT_SUB_LOCATIONS_PER_ALE, 4);
    f.device.basic().set_int_data(DEV_BASIC_INFO_INT_REGISTERS_PER_ALE, 4);
    f.design.route_all();
    // With four sub-locations to a module, low, q0 and high fill one with both kinds, mix is one
    // with LUTs only and q1 one with registers only, so A is 3. Nothing is recovered or lost, and
    // A - B + C stays 3.
    EXPECT_EQ(lines_of(f.panel(RPT_PANEL_RESOURCE_USAGE_FRACTIONAL)), R"(
Resource = Usage | %
Logic utilization (ALMs needed / ALMs on the device) = 3 / 96 | 3 %
ALMs needed [=A-B+C] = 3
    [A] ALMs in the final placement [=a+b+c+d] = 3 / 96 | 3 %
        [a] With LUTs and registers = 1
        [b] With LUTs only = 1
        [c] With registers only = 1
        [d] Used as memory (at most half of all) = 0
    [B] ALMs that denser packing would recover = 0 / 96 | 0 %
    [C] ALMs unavailable [=a+b+c+d] = 0 / 96 | 0 %
        [a] Because of location constraints = 0
        [b] Because of LAB-wide signal conflicts = 0
        [c] Because of LAB input limits = 0
        [d] Because of virtual I/Os = 0

Packing difficulty = Low

Total LABs: partly or fully used = 2 / 48 | 4 %
    -- Logic LABs = 2
    -- Memory LABs (at most half of all) = 0

Combinational ALUTs used for logic = 3
    -- 7-input functions = 0
    -- 6-input functions = 0
    -- 5-input functions = 0
    -- 4-input functions = 1
    -- Functions of up to 3 inputs = 2
Combinational ALUTs used as route-throughs = 0
Dedicated logic registers = 2
    -- By type
        -- Primary registers = 2 / 192 | 1 %
        -- Secondary registers = 0 / 192 | 0 %
    -- By function
        -- Registers of the design = 2
        -- Registers duplicated for routing = 0

I/O pins = 3 / 12 | 25 %
    -- Clock pins = 1 / 1 | 100 %
I/O registers = 1

Global signals = 1
RAM blocks = 1 / 3 | 33 %
Total block memory bits = 1,024 / 27,648 | 4 %
Total block memory implementation bits = 9,216 / 27,648 | 33 %
DSP blocks = 0 / 3 | 0 %
Global clocks = 1 / 4 | 25 %
Maximum fan-out = 3
Highest non-global fan-out = 3
Total fan-out = 20
Average fan-out = 1.33
)");
    // The module of low, q0 and high and the module of q1 belong to count. The top adds the one of
    // mix, which gives 3.0 (1.0).
    EXPECT_EQ(column_of(f.panel(RPT_PANEL_ENTITY_UTILIZATION_FRACTIONAL), "ALMs"),
              (TEXT_ROW{"3.0 (1.0)", "2.0 (2.0)"}));
}

TEST(ResourceSummary, OfAPlacedDesignOfWholeLogicCells)
{
    REPORT_FIXTURE f(DEV_FAMILY_DASKIN);
    const DEV_GLOBAL_ID lab = f.device.add_block({DEV_ELEMENT_LAB, 1, 1});
    for (int cell = 0; cell < 10; ++cell)
        f.device.add_block({DEV_ELEMENT_LE, 1, 1, cell, lab});
    const TEST_IO io = f.device.add_io(0, 1);

    const TEST_NETLIST& d = f.design;
    CDB_ATOM_NODE* pin = d.add(CDB_ATOM_DKN_IO_ENUM, "in");
    pin->set_bit(CDB_ATOM_BITS_INPUT);
    // Gives the pin an input register, which the summary lists under I/O elements and adds to the
    // one in delay for a total of 2.
    pin->set(CGA_ENUM_INPUT_REGISTER_MODE, 1);
    TEST_NETLIST::place(pin, io.io);
    CDB_ATOM_NODE* adder = f.place(d.add(CDB_ATOM_DKN_LCELL_ENUM, "adder"), 1, 1, 0);
    CDB_ATOM_NODE* delay = f.place(d.add(CDB_ATOM_DKN_LCELL_ENUM, "delay"), 1, 1, 1);
    adder->set_bit(CDB_ATOM_BITS_ARITHMETIC_MODE);
    d.connect(d.out(pin, DB_COMB_OUT), adder, DB_DATA_A);
    d.connect(d.out(delay, DB_REG_OUT), adder, DB_DATA_B);
    d.connect(d.out(adder, DB_CARRY_OUT), delay, DB_CARRY_IN);
    d.connect(d.out(pin, DB_COMB_OUT), delay, DB_CLEAR);
    // The cells are placed by now, yet without routing the summary gives no logic figures at all.
    EXPECT_THAT(lines_of(f.panel(RPT_PANEL_RESOURCE_USAGE)),
                HasSubstr("Total logic elements = Not available\n\nTotal LABs = Not available\n"));

    d.route_all();
    // The cell named adder is the arithmetic one with two inputs. The cell named delay has no data
    // input, since neither its carry nor its clear counts as one, and it is listed under both
    // normal mode and asynchronous clear, so the mode lines add up to more than the two cells. The
    // fan-out is 2 from the pin and 1 from each cell, 4 over three atoms, or 1.33.
    EXPECT_EQ(lines_of(f.panel(RPT_PANEL_RESOURCE_USAGE)), R"(
Resource = Usage
Total logic elements = 2 / 10 ( 20 % )
    -- Combinational with no register = 1
    -- Register only = 1
    -- Combinational with a register = 0

Logic elements by number of LUT inputs
    -- 4-input functions = 0
    -- 3-input functions = 0
    -- 2-input functions = 1
    -- 1-input functions = 0
    -- 0-input functions = 1

Logic elements by mode
    -- Normal mode = 1
    -- Arithmetic mode = 1
    -- Register feedback mode = 0
    -- Register cascade mode = 0
    -- Synchronous clear or load mode = 0
    -- Asynchronous clear or load mode = 1

Total registers = 2 / 16 ( 13 % )
Total LABs = 1 / 1 ( 100 % )
Logic elements in carry chains = 2
LEs in multiplier mode = 0 / 2 ( 0 % )
I/O pins = 1 / 1 ( 100 % )
Registers in I/O elements = 1

Global signals = 0
Maximum fan-out = 2
Highest non-global fan-out = 2
Total fan-out = 4
Average fan-out = 1.33
)");
}

TEST(ResourceSummary, EveryOtherKindOfFamilyHasItsOwnLogicSection)
{
    const struct {
        DEV_FAMILY_ENUM family;
        const char* lines;
    } cases[] = {
        {DEV_FAMILY_LOWBECK, "Usage\nCombinational ALUTs = 3 / 384 ( < 1 % )\nDedicated logic registers = 2 / 384"},
        {DEV_FAMILY_LOWBECK, "ALMs: partly or fully used = 4 / 192 | 2 %\n"},
        {DEV_FAMILY_BORELL, "    -- ALUTs used as registers = 0 / 384 ( 0 % )\n"},
        {DEV_FAMILY_BORELL, "pairs used in final Placement = 5\n        -- Combinational with no register = 3\n"},
        {DEV_FAMILY_BORELL, "    -- Logic LABs = 2 / 2 ( 100 % )\n"},
        {DEV_FAMILY_HALVERNV, "triples used in final Placement = 5\n    -- Estimated triples recoverable"},
        {DEV_FAMILY_PENDROWII, "    -- Dedicated logic registers = 2\n    -- I/O registers = 1 / 33 ( 3 % )\n"},
        {DEV_FAMILY_CLX, "Total CLEs = 6\nTotal CLE macros = 6\nCombinational logic\n    -- CLEs = 3\n"},
        {DEV_FAMILY_TOLLAN, "Usage\nRegisters = 3\nProduct terms used = 0\n"},
        {DEV_FAMILY_PENDROW, "Usage\nRegisters = 3 / 33 ( 9 % )\n"},
    };
    // Holds for every case below, since the switch lasts until the end of the test.
    const SCOPED_SWITCH classic("logic_util_rpt_style", "0");
    for (const auto& c : cases) {
        REPORT_FIXTURE f(c.family);
        // The same three lookup tables and three registers are counted by each family's own unit:
        // 4 modules where low and q0 share one, 5 pairs or triples where each table and each logic
        // register takes its own, and 6 CLEs where the output register counts too.
        build_counter(f);
        f.design.route_all();
        // Expected text that starts with "Usage" includes the end of the heading row, so it also
        // checks that the logic section comes first.
        EXPECT_THAT(lines_of(f.panel(RPT_PANEL_RESOURCE_USAGE)), HasSubstr(c.lines));
    }
}

TEST(ResourceSummary, TheSecondOfAModulesTwoRegistersIsItsSecondaryOne)
{
    REPORT_FIXTURE f(DEV_FAMILY_HALVERNV, {.les_per_lab = 2});
    f.device.add_lab(1, 1);
    f.device.basic().set_int_data(DEV_BASIC_INFO_INT_ALES_PER_LAB, 1);
    f.device.basic().set_int_data(DEV_BASIC_INFO_INT_SUB_LOCATIONS_PER_ALE, 4);
    f.device.basic().set_int_data(DEV_BASIC_INFO_INT_REGISTERS_PER_ALE, 2);
    // The inner register, a, goes to sub-location 1 and b to 3. Both lie in the one module of the
    // device, which has room for two registers, so each kind reads 1 / 1.
    f.place(f.design.ff("b", f.design.out(f.place(f.design.ff("a"), 1, 1, 1))), 1, 1, 3);
    f.design.route_all();
    f.run_all();
    EXPECT_THAT(lines_of(find_panel(f.results(), "Fitter Resource Usage Summary")),
                HasSubstr("Primary registers = 1 / 1 | 100 %\n        -- Secondary registers = 1 / 1 | 100 %"));
    // The run also leaves its finding on the atom in the netlist, not just in the table.
    EXPECT_EQ(f.design.find("b")->get(CGA_BOOL_SECONDARY_REGISTER), true);
}

TEST(ResourceSummary, OnlyAnEstimateMayNeedMoreThanTheDeviceHas)
{
    REPORT_FIXTURE f(DEV_FAMILY_HALVERNV, {.les_per_lab = 1});
    f.device.add_lab(1, 1);
    f.device.add_ram(2, 1);
    for (int i = 0; i < 5; ++i)
        f.design.lut("lut" + std::to_string(i));
    f.design.ram("big", 12, 4);
    // The panel is asked for on each call, so the settings and stored figures changed between the
    // checks take effect.
    const auto row = [&](const char* label) { return value_of(f.panel(RPT_PANEL_RESOURCE_USAGE_FRACTIONAL), label); };
    // Five unplaced functions are held to the one module that the device has, while the memory of
    // 4,096 x 4 bits may show two blocks out of one.
    EXPECT_EQ(row(RDB_LU_ALM_NEEDED), "1");
    EXPECT_EQ(row("MEDIUM_EABs"), "2 / 1");

    f.compile.facade()->set_check_ios(true);
    // With the flag set the figure is no longer held to the device: 3 matches five functions at
    // two to a module, rounded up.
    EXPECT_EQ(row(RDB_LU_ALM_NEEDED), "3");

    // The flag is cleared first, so that the next figure above the device's single module comes
    // from the stored clusterer's figures and not from the estimate.
    f.compile.facade()->set_check_ios(false);
    CUT_RPT_ATOM_LOCATIONS::store_clustered_block_locations({{f.design.find("lut0")->get_id(), {}}}, false);
    cut_rpt_whitespace_tracker.store_logic_utilization_statistics({.lab_input_limits = 6}, CUT_RPT_WHITESPACE::NO_FIT);
    // These checks have to stay EXPECT: an ASSERT that failed would leave the test before the
    // stored figures are invalidated below.
    EXPECT_EQ(row(RDB_LU_ALM_NEEDED), "4");
    EXPECT_EQ(row(RDB_LU_PACKING_DIFFICULTY), "No fit");
    // The clusterer's figures are the process's own until a fit starts: later summaries must not count these losses.
    cut_rpt_whitespace_tracker.invalidate_stored_logic_utilization_statistics();
}

TEST(ResourceSummary, CountsADifferentialClockOnceAndEachClockRegionThatASignalReaches)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    f.device.add_fabric();
    f.device.element(DEV_ELEMENT_LOCAL_CLOCK, 8, "Regional clock");
    for (const GEN_RECT half : {GEN_RECT{0, 0, 6, 8}, GEN_RECT{6, 0, 6, 8}})
        f.device.place().get_clock_region_info()->add_clock_region(DDKN_CLOCK_REGION_INFO::QUADRANT_REGIONS, half, 4);
    // The two pads name each other as partners and just the first is the positive one. This is
    // what makes two clock pads with two placed pins read as one clock pin of one.
    for (const int half : {0, 1}) {
        DEV_PAD& pad = f.device.pad(f.device.ios()[half]);
        pad.set_bool_data(DEV_PAD_BOOL_IS_CLOCK_PAD);
        pad.set_bool_data(DEV_PAD_BOOL_IS_LVDS_RX);
        pad.set_bool_data(DEV_PAD_BOOL_IS_DIFFERENTIAL_POSITIVE, half == 0);
        pad.set_int_data(DEV_PAD_INT_PARTNER_PAD_ID, f.device.ios()[1 - half].pad_id);
    }
    const TEST_PIN positive = f.design.input_pin("p");
    f.place(positive, f.device.ios()[0]);
    f.place(f.design.input_pin("n"), f.device.ios()[1]);
    // The registers at x = 1 and 2 lie in the first region and the one at 8 in the second. Three
    // loads thus reach two regions.
    for (const int x : {1, 2, 8}) {
        CDB_ATOM_NODE* ff = f.place(f.design.ff("ff" + std::to_string(x), nullptr, positive.signal), x, 1, 1);
        ff->get_input_term_by_type(DB_CLOCK)->set_global(CDB_GLOBAL_TYPE_REGIONAL_CLOCK);
    }
    // Before routing the signal counts once, whatever its loads reach; after routing each region
    // it reaches counts, and the figure becomes 2.
    EXPECT_EQ(value_of(f.panel(RPT_PANEL_RESOURCE_USAGE), "Regional clocks"), "1 / 8 ( 13 % )");

    f.design.route_all();
    const RDB_OBJECT* summary = f.panel(RPT_PANEL_RESOURCE_USAGE);
    EXPECT_EQ(value_of(summary, "Regional clocks"), "2 / 8 ( 25 % )");
    EXPECT_EQ(value_of(summary, "    -- Clock pins"), "1 / 1 ( 100 % )");
}

TEST(ResourceSummary, ListsHardBlocksInterconnectAndPowerTilesWhereTheDeviceHasThem)
{
    REPORT_FIXTURE f(DEV_FAMILY_CLX);
    f.device.set_traits({DEV_FAMILY_TRAIT_REPORTS_POWER_TILES});
    f.device.element(DEV_ELEMENT_HPS_PERIPHERAL_CAN, 2);
    f.device.element(DEV_ELEMENT_IR_FIFO_USERDES, 10);
    f.device.element(DEV_ELEMENT_HSSI_TX_PMA, 4, "Transmitter PMA");
    f.device.add_block({.element = DEV_ELEMENT_HSSI_PLL, .x = 0, .y = 0, .mode = DEV_PHYS_IMPL_HSSI_LC});
    f.design.add(CDB_ATOM_HPS_INTERFACE_PERIPHERAL_CAN_ENUM, "can");
    // These two atoms make up the 2 of the CAN line; the interface atom above adds nothing to it.
    for (const char* name : {"can1", "can2"})
        f.design.add(CDB_ATOM_HPS_PERIPHERAL_CAN_ENUM, name);
    f.design.add(CDB_ATOM_HSSI_PLL_ENUM, "atx")->set(CGA_ENUM_PLL_TYPE, 13);

    CDB_ATOM_NODE* ff = f.design.ff("ff", f.design.out(f.design.lut("lut")));
    // Segments add up by direction, in thousandths of a micron: 1,500 + 2,500 gives 4.00 microns
    // horizontally, and the vertical 10 gives 0.01.
    f.design.routing()->set_physical_path(
        f.design.route(ff->get_input_term_by_type(DB_DATA_IN), {{CDB_RE_CL_TURN_ENUM}})[0],
        {{1500}, {2500}, {10, CDB_RE_PHYSICAL_PATH_SEGMENT::VERTICAL}});
    // One tile of the device is set up here and in the chip's settings. It counts as high-speed,
    // which leaves no low-power tiles to divide by, so their shares read as dashes.
    f.device.place().get_back_bias_region_info()->add_tile({0, 0, 4, 4});
    f.compile.chip()->get_pwr_tile_setting_info()->init_tiles(1);
    IDB_DATABASE::set_default(IDB_DATABASE::create_new_db());
    // Each field gets a value of its own, so a swapped field would show. The expected text has the
    // peak and average figures alternating: 40, 60 and 80 against 50, 70 and 90.
    for (int field = IDB_PEAK_INTERCONNECT_USAGE; field <= IDB_AVERAGE_VERTICAL_USAGE; ++field)
        IDB_DATABASE::get_instance()->set_global_data(IDB_FIELD{field}, field * 10);

    EXPECT_THAT(lines_of(f.panel(RPT_PANEL_RESOURCE_USAGE)), HasSubstr(R"(
Hard processor system
    -- CAN = 2 / 2 ( 100 % )

Global signals = 0
SERDES Transmitters = 0 / 2 ( 0 % )
SERDES Receivers = 0 / 2 ( 0 % )
Transmitter PMAs = 0 / 4 ( 0 % )
HSSI ATX PLLs = 1 / 1 ( 100 % )
Average interconnect usage (total / horizontal / vertical) = 50% / 70% / 90%
Peak interconnect usage (total / horizontal / vertical) = 40% / 60% / 80%
Horizontal interconnect length = 4.00 microns
Vertical interconnect length = 0.01 microns

Low-power tiles = 0 / 1 ( 0 % )
    -- Low-power tiles in use = 0 / 0 ( -- )
    -- Low-power tiles unused = 0 / 0 ( -- )
High-speed tiles = 1 / 1 ( 100 % )
)"));
    // The results database is the process's own: the summaries of later tests must not show these usages.
    IDB_DATABASE::set_default(nullptr);
}

// A signal of more loads than are told apart as they come counts each atom that it reaches once, however many of its
// inputs the signal drives.
TEST(ResourceSummary, TotalFanOutCountsTheAtomsThatEachSignalReaches)
{
    // Makes a new design on each call, so the totals compared differ only in how many inputs of
    // each of the six tables the signal drives.
    const auto total_fanout = [](int inputs_of_each_lut) {
        REPORT_FIXTURE f(DEV_FAMILY_SORREL);
        f.device.add_fabric();
        CDB_ATOM_OTERM* shared = f.design.input_pin("a").signal;
        for (int lut = 0; lut < 6; ++lut)
            f.design.lut("lut" + std::to_string(lut),
                         std::vector<CDB_ATOM_OTERM*>(static_cast<std::size_t>(inputs_of_each_lut), shared));
        // Confirms that the signal really has 6, 12 or 18 loads, which the total is then expected
        // not to follow.
        EXPECT_EQ(shared->get_number_of_fanout(), 6 * inputs_of_each_lut);
        const std::string lines = lines_of(f.panel(RPT_PANEL_RESOURCE_USAGE));
        const std::size_t start = lines.find("Total fan-out = ");
        // A missing line gives an empty string, and the check below rules that out for one input,
        // so two missing lines cannot pass as equal totals.
        return start == std::string::npos ? std::string() : lines.substr(start, lines.find('\n', start) - start);
    };
    EXPECT_THAT(total_fanout(1), HasSubstr("Total fan-out = "));
    for (const int inputs : {2, 3})
        EXPECT_EQ(total_fanout(inputs), total_fanout(1)) << inputs;
}

} // namespace
