/*
 * Builds small netlists by hand and compares rows of the control, global and high fan-out signal
 * tables with exact expected text. A test shapes the device, connects the atoms, places or routes
 * them where the text depends on it, and then asks for a panel; some change the design and ask
 * again. Two rules run through the expectations: loads behind a router-created wire belong to the
 * signal that feeds the wire, and the control table counts atoms while the high fan-out table
 * counts inputs. Two tests ask one collector for both the survey and the tables.
 */
#include "comp/rpt/rpt_collector.h"
#include "comp/rpt/summary/rpt_survey.h"
#include "reportgen/report_fixture.h"

using testing::ElementsAre;

namespace {

// Adds a register with no data input and marks its clock input as a global load. The input is
// returned rather than the register, because routing, moving the clock and reaching the atom can
// all start from it.
CDB_ATOM_ITERM* add_global_load(const TEST_NETLIST& d, const char* name, CDB_ATOM_OTERM* clock,
                                CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM type = CDB_GLOBAL_TYPE_GLOBAL_CLOCK)
{
    CDB_ATOM_ITERM* input = d.ff(name, nullptr, clock)->get_input_term_by_type(DB_CLOCK);
    input->set_global(type);
    return input;
}

// The bit marks the lookup table as one that the router put in. Such a wire is expected to have no
// row of its own: what it drives is credited to the source.
CDB_ATOM_OTERM* add_router_wire(const TEST_NETLIST& d, const char* name, CDB_ATOM_OTERM* source)
{
    CDB_ATOM_NODE* wire = d.lut(name, {source}, 0xAAAA);
    wire->set_bit(CDB_ATOM_BITS_ROUTER_CREATED);
    return d.out(wire);
}

// Each signal is named after its number of loads, so signal5 drives five inputs. Loads here are
// inputs, packed 64 to an atom, which works because the high fan-out table counts inputs and not
// atoms.
void add_signals_with_fanouts(const TEST_NETLIST& d, int highest, int lowest)
{
    CDB_ATOM_NODE* load = nullptr;
    constexpr int inputs_per_load = 64;
    // Starting on a multiple of 64 makes the first pass create an atom before anything is
    // connected to it.
    int input = inputs_per_load;
    for (int fanout = highest; fanout >= lowest; --fanout) {
        CDB_ATOM_OTERM* signal = d.out(d.lut("signal" + std::to_string(fanout)));
        for (int i = 0; i < fanout; ++i, ++input) {
            // The counter runs on from signal to signal, so atoms are shared. From 20 loads
            // downwards, the first three signals fill inputs 0 to 56 of the first atom, and
            // signal17 takes its last seven inputs and then 0 to 9 of the next.
            if (input % inputs_per_load == 0)
                load = d.netlist()->create_node(CDB_ATOM_TOLLAN_MCELL_ENUM, nullptr);
            d.connect(signal, load, DB_DATA_IN, input % inputs_per_load);
        }
    }
}

// The pin, its input buffer and the clock buffer lie on one path. The single row takes its name
// and location from the pin, but its loads from the output of the clock buffer.
TEST(SignalTables, ABufferedClockIsOneRowUnderTheNameOfItsPin)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    f.device.add_fabric();
    f.device.set_traits({DEV_FAMILY_TRAIT_HAS_DELAYED_CLOCKS});
    const TEST_NETLIST& d = f.design;
    const TEST_PIN pin = d.input_pin("clk");
    f.place(pin, f.device.ios()[0]);
    CDB_ATOM_OTERM* clock = d.out(f.place(d.clock_buffer("buffer", pin.signal), 1, 0, 2));
    CDB_ATOM_ITERM* prompt = add_global_load(d, "a", clock);
    CDB_ATOM_ITERM* delayed = add_global_load(d, "b", clock);
    // The input buffer drives no input marked global itself; it counts as driving one through the
    // clock buffer.
    EXPECT_TRUE(RPT_COLLECTOR::node_drives_global(pin.input_buffer));
    // Asked before any route exists, so the line has no name yet. Once the loads are routed the
    // same column holds GCLK2, in keeping with the buffer's sub-location 2.
    EXPECT_EQ(record_of(f.panel(RPT_PANEL_GLOBAL_SIGNALS), "clk")["Global Line Name"], "Not available");

    const TEST_HOP line = {CDB_RE_GLOBAL_CLOCK_ENUM, f.device.add_wire({DEV_ELEMENT_GLOBAL_CLOCK, 1, 0})};
    d.route(prompt, {line});
    // This load takes one more hop after the clock line, which makes it the one delayed load that
    // the global table shows beside the fan-out of 2.
    d.route(delayed, {line, {CDB_RE_WIRE_ENUM, f.device.add_wire({DEV_ELEMENT_DIRECT_LINK, 1, 1})}});
    EXPECT_EQ(rows_of(f.panel(RPT_PANEL_CONTROL_SIGNALS)),
              (TEXT_ROWS{{"Name", "Location", "Fan-Out", "Usage", "Global", "Global Resource Used", "Global Line Name",
                          "Enable Source"},
                         {"clk", "PIN_P1", "2", "Clock", "yes", "Global Clock", "GCLK2", "--"}}));
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_GLOBAL_SIGNALS)),
              (TEXT_ROWS{{"clk", "PIN_P1", "2", "1", "Global Clock", "GCLK2", "--"}}));
}

// The register is reached on two inputs through the wire and the first latch directly, so the
// signal has two atoms as loads. The signal named data reaches just a data input and gets no row.
TEST(SignalTables, ControlsAreFoundBehindRouterWiresAndDataInputsAreNotControls)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    const TEST_NETLIST& d = f.design;
    CDB_ATOM_OTERM* control = d.out(d.lut("control"));
    CDB_ATOM_OTERM* wire = add_router_wire(d, "wire", control);
    CDB_ATOM_NODE* ff = d.ff("ff", d.out(d.lut("data")));
    d.connect(wire, ff, DB_SCLEAR);
    d.connect(wire, ff, DB_CLOCK_ENABLE);
    // The attribute names the data input that acts as the latch's enable; without it this would be
    // an ordinary data connection.
    d.lut("latch", {control})->set(CGA_INT_LATCH_ENABLE_PORT, DB_DATA_A);
    // A signal whose one control load is a latch's enable, reached directly.
    d.lut("other latch", {d.out(d.lut("enable"))})->set(CGA_INT_LATCH_ENABLE_PORT, DB_DATA_A);
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_CONTROL_SIGNALS)),
              (TEXT_ROWS{{"control", "Unassigned", "2", "Clock enable, Latch enable, Sync. clear", "no", "--", "--"},
                         {"enable", "Unassigned", "1", "Latch enable", "no", "--", "--"}}));
}

TEST(SignalTables, AnAtomThatASignalReachesTwiceIsOneLoadWhereverTheLoadsIdsLie)
{
    // Loads whose ids lie close together are told apart by their ids, and loads far apart by a sort.
    for (const int atoms_between : {0, 300}) {
        REPORT_FIXTURE f(DEV_FAMILY_SORREL);
        const TEST_NETLIST& d = f.design;
        CDB_ATOM_OTERM* clock = d.out(d.lut("clock"));
        d.ff("first", nullptr, clock);
        for (int i = 0; i < atoms_between; ++i)
            d.lut("between" + std::to_string(i));
        // The last register is reached by its clock and by its enable. That makes three inputs but
        // two atoms, so 2 is expected in both passes.
        d.connect(clock, d.ff("last", nullptr, clock), DB_CLOCK_ENABLE);
        EXPECT_EQ(record_of(f.panel(RPT_PANEL_CONTROL_SIGNALS), "clock")["Fan-Out"], "2") << atoms_between;
    }
}

// The loads of a signal of more than a thousand are gathered once into a list for every table that walks them, and
// gathered again when they change; the atoms of more than four thousand are told apart by their addresses.
TEST(SignalTables, ASignalOfManyLoadsCountsAlikeInEveryTableAndAfterItsLoadsChange)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    const TEST_NETLIST& d = f.design;
    CDB_ATOM_OTERM* clock = d.out(d.lut("clock"));
    constexpr int k_loads = 4200;
    // Kept because this register later gives up its clock and yet stays a load through its enable.
    CDB_ATOM_ITERM* first_load = add_global_load(d, "ff0", clock);
    for (int load = 1; load < k_loads; ++load)
        add_global_load(d, ("ff" + std::to_string(load)).c_str(), clock);
    // One atom reached twice, and one behind a wire.
    d.connect(clock, first_load->get_my_node(), DB_CLOCK_ENABLE);
    d.connect(add_router_wire(d, "wire", clock), d.ff("behind wire"), DB_CLOCK_ENABLE);

    const RPT_DEVICE_INFO info;
    RPT_COLLECTOR collector(f.compile.facade(), &info);
    const RPT_SURVEY survey(collector);
    // The 4,200 clock inputs, the second input of ff0 and the branch through the wire make 4,202.
    // The total below is also 4,202, but by atoms: 4,200 registers and the wire on the clock, and
    // one register on the wire.
    EXPECT_EQ(survey.fanouts().max_fanout, k_loads + 2);
    EXPECT_EQ(survey.fanouts().total_fanout, k_loads + 2); // the wire's own load is counted with the wire's output
    EXPECT_EQ(survey.fanouts().global_signals, 1);
    EXPECT_EQ(survey.clock_regions().global_outputs, 1);
    const std::map<std::string, std::string> control =
        record_of(collector.collect_control_signal_table().get(), "clock");
    // The wire is passed through here and is no load itself: 4,200 registers, with ff0 counted
    // once, and the one behind the wire make 4,201.
    EXPECT_EQ(control.at("Fan-Out"), std::to_string(k_loads + 1));
    EXPECT_EQ(control.at("Usage"), "Clock, Clock enable");
    EXPECT_EQ(control.at("Global Resource Used"), "Global Clock");

    // Moving the clock of ff0 loses no atom, since its enable still hangs on the signal, and the
    // two late registers raise 4,201 to 4,203. The same collector is asked again, so a list of
    // loads kept from before would give the old figure.
    first_load->insert_fanin(d.out(d.lut("other clock")));
    add_global_load(d, "late0", clock);
    add_global_load(d, "late1", clock);
    EXPECT_EQ(record_of(collector.collect_global_signal_table().get(), "clock").at("Fan-Out"),
              std::to_string(k_loads + 3));
}

TEST(SignalTables, AClockSelectNamesItsSourcesAndAConstantClockItsLevel)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    f.device.add_clock_buffer(1, 0);
    const TEST_NETLIST& d = f.design;
    CDB_ATOM_NODE* select = d.clock_buffer("select", d.input_pin("slow").signal);
    d.connect(d.input_pin("fast").signal, select, DB_IN_CLOCK, 1);
    d.connect(add_router_wire(d, "wire", d.out(d.lut("choice"))), select, DB_CLOCK_SELECT, 0);
    d.tie(true, select, DB_CLOCK_ENABLE);
    add_global_load(d, "a", d.out(select));
    CDB_ATOM_NODE* stopped = d.add(CDB_ATOM_CLKCTRL_ENUM, "stopped");
    // With a constant at its clock input the buffer has no signal to be named by, so its row is
    // called GND after the level. The input is kept to be disconnected below.
    CDB_ATOM_ITERM* constant = d.tie(false, stopped, DB_IN_CLOCK);
    add_global_load(d, "b", d.out(stopped));

    const TEXT_ROWS rows = data_rows_of(f.panel(RPT_PANEL_GLOBAL_SIGNALS));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0], "GND");
    // The last seven columns hold the source of the enable, the clock inputs and the select
    // inputs. The enable tied high reads VCC, unused inputs read as dashes, and the select is
    // named choice, past the wire.
    EXPECT_THAT(std::span(rows[1]).last(7), ElementsAre("VCC", "slow", "fast", "--", "--", "choice", "--"));

    // With not even a constant left, the table stops with an internal error instead of listing a
    // row without a source.
    constant->remove_fanin();
    EXPECT_INTERNAL_ERROR(f.panel(RPT_PANEL_GLOBAL_SIGNALS), "RPT", "Found CLKBUF atom with disconnected inclk port");
}

TEST(SignalTables, WithoutClockBuffersALineIsNamedByItsPlaceOrItsType)
{
    REPORT_FIXTURE f(DEV_FAMILY_DASKIN);
    f.device.add_lab(1, 1);
    for (const GEN_RECT half : {GEN_RECT{0, 0, 6, 8}, GEN_RECT{6, 0, 6, 8}})
        f.device.place().get_clock_region_info()->add_clock_region(DDKN_CLOCK_REGION_INFO::FCLK_REGIONS, half, 4);
    const TEST_NETLIST& d = f.design;
    CDB_ATOM_OTERM* clock = d.out(f.place(d.lut("clock"), 1, 1, 0));
    d.route(add_global_load(d, "a", clock),
            {{CDB_RE_GLOBAL_CLOCK_ENUM, f.device.add_wire({.element = DEV_ELEMENT_GLOBAL_CLOCK, .index = 5})}});
    d.route(
        add_global_load(d, "b", clock, CDB_GLOBAL_TYPE_DUAL_FAST_REGIONAL_CLOCK),
        {{CDB_RE_CL_GLOBAL_CLOCK_ENUM, f.device.add_wire({.element = DEV_ELEMENT_FAST_CLOCK, .x = 7, .index = 3})}});
    // Each call asks for the panel again, so later changes to the device and the switches take
    // effect.
    const auto lines_in = [&](RPT_COLLECTOR_PANEL_ENUM id) {
        return record_of(f.panel(id), "clock")["Global Line Name"];
    };
    EXPECT_EQ(lines_in(RPT_PANEL_CONTROL_SIGNALS), "FCLK3_1, GCLK5");
    // Just the global line is named here, though the same signal also has a load on a fast
    // regional one.
    EXPECT_EQ(lines_in(RPT_PANEL_GLOBAL_SIGNALS), "GCLK5");
    EXPECT_EQ(value_of(f.panel(RPT_PANEL_RESOURCE_USAGE), "FAST_CLOCKs"), "1 / 5 ( 20 % )");

    // With this flag set, the place and index of a wire no longer suffice to name its line. The
    // error has to be checked before the switch is made, because the switch holds to the end of
    // the test and turns the error into placeholders.
    f.device.basic().set_bool_data(DEV_BASIC_INFO_BOOL_HAS_TYPED_GLOBAL_LINES);
    EXPECT_INTERNAL_ERROR(lines_in(RPT_PANEL_CONTROL_SIGNALS), "RPT", "Unable to identify clock signal index");
    const SCOPED_SWITCH tolerant("halvern_castline_allow_no_globals_file");
    EXPECT_EQ(lines_in(RPT_PANEL_CONTROL_SIGNALS), "--, GCLK??");
}

TEST(SignalTables, AStrobeIsListedWithItsBus)
{
    REPORT_FIXTURE f(DEV_FAMILY_DASKIN);
    f.device.element(DEV_ELEMENT_DQS_BUS_X16, 1, "DQS x16 bus");
    const TEST_NETLIST& d = f.design;
    CDB_ATOM_NODE* pin = d.add(CDB_ATOM_DKN_IO_ENUM, "dqs");
    pin->set_bit(CDB_ATOM_BITS_BIDIR);
    pin->set(CGA_BOOL_IS_DQS, true);
    // The row is expected under this name of the pad's signal, not under the pin's own name, dqs.
    d.out(pin, DB_PAD_IO)->set_instance_name(d.name("strobe"));
    // The hop over the bus is what links the strobe to it. The chain below has a group width but
    // no route, and its bus reads as not available.
    d.route(d.ff("a", nullptr, d.out(pin, DB_COMB_OUT))->get_input_term_by_type(DB_CLOCK),
            {{CDB_RE_WIRE_ENUM}, {CDB_RE_DQS_BUS_X16_ENUM}});
    CDB_ATOM_NODE* chain = d.add(CDB_ATOM_DQS_DELAY_CHAIN_ENUM, "chain");
    chain->set(CGA_INT_DQS_GROUP_WIDTH, 10);
    d.ff("b", nullptr, d.out(chain, DB_DQS_BUS_OUT));
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_GLOBAL_SIGNALS)),
              (TEXT_ROWS{{"chain", "Unassigned", "1", "not available", "--"},
                         {"strobe", "Unassigned", "1", "DQS x16 bus", "--"}}));
}

TEST(HighFanout, LeavesOutGlobalSignalsAndPadConnections)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    const TEST_NETLIST& d = f.design;
    CDB_ATOM_OTERM *first = d.out(d.lut("first")), *second = d.out(d.lut("second")), *clock = d.out(d.lut("clock"));
    d.lut("load", {first, add_router_wire(d, "wire1", first), second, second});
    d.lut("clock_load", {clock});
    add_global_load(d, "ff", add_router_wire(d, "wire2", clock));
    d.clock_buffer("buffer", d.input_pin("pin").signal);
    // Inputs count here: second has two on one atom, and first has two with one of them behind a
    // wire. The clock drops out together with its ordinary load, because its branch through wire2
    // ends at a global input. Of equal counts, the signal made later comes first.
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_HIGH_FANOUT_SIGNALS)), (TEXT_ROWS{{"second", "2"}, {"first", "2"}}));
}

// The summary's fan-outs and the table share one walk over the loads, which either may take first.
TEST(HighFanout, TheSummaryCountsTheSameLoadsWhicheverAsksFirst)
{
    for (const bool table_first : {false, true}) {
        SCOPED_TRACE(table_first ? "table first" : "summary first");
        REPORT_FIXTURE f(DEV_FAMILY_SORREL);
        const TEST_NETLIST& d = f.design;
        CDB_ATOM_OTERM *first = d.out(d.lut("first")), *second = d.out(d.lut("second")), *clock = d.out(d.lut("clock"));
        d.lut("load", {first, add_router_wire(d, "wire1", first), second, second});
        add_global_load(d, "ff", add_router_wire(d, "wire2", clock));
        d.lut("clock_load", {clock});
        add_global_load(d, "global_ff", d.out(d.lut("global")));
        const TEST_PIN pin = d.input_pin("pin");
        d.lut("pin_load", {d.out(d.clock_buffer("buffer", pin.signal)), pin.signal});

        const RPT_DEVICE_INFO info;
        RPT_COLLECTOR collector(f.compile.facade(), &info);
        TEXT_ROWS rows;
        if (table_first)
            rows = data_rows_of(collector.collect_non_global_high_fanout_signals_table().get());
        // The summary's walk runs beside, and the table may ask while it does.
        const RPT_SURVEY survey(collector);
        if (!table_first)
            rows = data_rows_of(collector.collect_non_global_high_fanout_signals_table().get());

        // The clock buffer is no load, nor is the buffer of the pin's own pad, nor the wire of a global signal.
        EXPECT_EQ(rows, (TEXT_ROWS{{"second", "2"}, {"first", "2"}, {"buffer", "1"}, {"pin~input", "1"}}));
        const RPT_FANOUT_SURVEY& fanouts = survey.fanouts();
        // Atoms count here, wires included: first 2, wire1 1, second 1, clock 2, wire2 1, global
        // 1, the pad 1, the pin's signal 2 and buffer 1 make 12. The two inputs that second drives
        // on one atom count once here but twice in the table.
        EXPECT_EQ(fanouts.total_fanout, 12);
        EXPECT_EQ(fanouts.max_fanout, 2);
        EXPECT_EQ(fanouts.highest_nonglobal_fanout, 2);
        EXPECT_EQ(fanouts.global_signals, 1);
    }
}

TEST(HighFanout, GoesBeyondTheRowLimitOnlyForHeavyLoads)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    const SCOPED_SWITCH rows("rpt_non_global_high_fanout_signals_max_rows", "10");
    const SCOPED_SWITCH fanout("rpt_non_global_high_fanout_signals_min_fanouts", "5");
    add_signals_with_fanouts(f.design, 20, 1);
    // Ten rows, signal20 to signal11, come within the limit. The six from signal10 to signal5
    // follow because they have at least five loads, which makes 16.
    const TEXT_ROWS listed = data_rows_of(f.panel(RPT_PANEL_HIGH_FANOUT_SIGNALS));
    EXPECT_EQ(listed.size(), 16);
    EXPECT_EQ(listed.back(), (TEXT_ROW{"signal5", "5"}));
}

TEST(HighFanout, ByDefaultAThousandRowsAreAlwaysListed)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    // The tables form a chain: the first gets a null input and the last drives nothing. So 1,009
    // signals have one load each, more than the row limit, and none is heavy enough to go beyond
    // it.
    CDB_ATOM_OTERM* signal = nullptr;
    for (int i = 0; i < 1010; ++i)
        signal = f.design.out(f.design.lut("lut" + std::to_string(i), {signal}));
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_HIGH_FANOUT_SIGNALS)).size(), 1000);
}

TEST(HighFanout, ByDefaultFurtherRowsNeedFiveHundredLoads)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    // With no rows granted by the limit, each row has to reach the default least fan-out: 501 and
    // 500 do, 499 does not.
    const SCOPED_SWITCH rows("rpt_non_global_high_fanout_signals_max_rows", "0");
    add_signals_with_fanouts(f.design, 501, 499);
    EXPECT_THAT(column_of(f.panel(RPT_PANEL_HIGH_FANOUT_SIGNALS), "Fan-Out"), ElementsAre("501", "500"));
}

} // namespace
