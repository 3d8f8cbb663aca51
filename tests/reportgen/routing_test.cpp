/*
 * Places and connects a few cells by hand and checks the charts and tables that the report
 * generator derives from where they sit and how they are wired. The tests go from logic elements
 * and signals per LAB to macrocells with their expanders, and then to cascade chains and routing
 * wires. The expected figures follow from the coordinates and connections in each test, so moving
 * a cell or adding a connection can change them.
 */
#include "comp/rpt/rpt_collector.h"
#include "platform/toolbox/cut_mcell_util.h"
#include "reportgen/report_fixture.h"

namespace {

TEST(LabCharts, CountTheAtomsOfOneLogicElementOnce)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    f.device.add_fabric();
    // Positions 7 and 6 make one logic element and 3 and 2 another, so the four atoms at (1, 1)
    // count as two. With the single LUT at (2, 1) that is 3 elements in 2 LABs, an average of
    // 1.50.
    for (const int position : {7, 3})
        f.place(f.design.ff("ff" + std::to_string(position)), 1, 1, position);
    for (const int position : {6, 2})
        f.place(f.design.lut("lut" + std::to_string(position)), 1, 1, position);
    f.place(f.design.lut("alone"), 2, 1, 0);
    EXPECT_EQ(rows_of(f.panel(RPT_PANEL_LAB_LOGIC_ELEMENTS)),
              (TEXT_ROWS{{"Number of Logic Elements  (Average = 1.50)", "Number of LABs  (Total = 2)"},
                         {"1", "1"},
                         {"2", "1"},
                         {"3", "0"},
                         {"4", "0"}}));

    // One atom without a place is enough to drop the whole chart, though the placed ones are
    // unchanged.
    f.design.lut("unplaced");
    EXPECT_EQ(f.panel(RPT_PANEL_LAB_LOGIC_ELEMENTS), nullptr);
}

TEST(LabCharts, OrderTheAtomsOfALabFromTheHighestPositionDown)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    f.device.add_fabric();
    CDB_ATOM_NODE* low = f.place(f.design.lut("low"), 1, 1, 2);
    CDB_ATOM_NODE* high = f.place(f.design.ff("high"), 1, 1, 7);
    CDB_ATOM_NODE* elsewhere = f.place(f.design.lut("elsewhere"), 2, 1, 6);
    ASSERT_NE(f.panel(RPT_PANEL_LAB_LOGIC_ELEMENTS), nullptr); // makes the device current
    // Position 7 comes ahead of position 2. Comparing an atom with itself gives false, as a strict
    // ordering used for sorting must.
    EXPECT_TRUE(rpt_compare_lab_atoms_by_third_coordinate(high, low));
    EXPECT_FALSE(rpt_compare_lab_atoms_by_third_coordinate(low, high));
    EXPECT_FALSE(rpt_compare_lab_atoms_by_third_coordinate(low, low));

    EXPECT_INTERNAL_ERROR(rpt_compare_lab_atoms_by_third_coordinate(low, elsewhere), "RPT", "(x1 == x2) && (y1 == y2)");
    const CDB_ATOM_NODE* pad = f.design.input_pin("pin").pad;
    EXPECT_INTERNAL_ERROR(rpt_compare_lab_atoms_by_third_coordinate(low, pad), "RPT",
                          "(b->is_lcell_comb()) || (b->is_lcell_ff()) || (b->is_ff()) || (b->is_lutram())");
}

// LABs with as many signals of one usage share a row, whichever signals they are.
TEST(LabCharts, LabsWithAsManySignalsOfAUsageShareARow)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    f.device.add_fabric();
    const TEST_NETLIST& d = f.design;
    CDB_ATOM_OTERM *clock_a = d.input_pin("a").signal, *clock_b = d.input_pin("b").signal;
    // The LABs at (1, 1) and (2, 1) have one clock each, a different one, and still share a row
    // with a count of 2; the LAB at (4, 1) has both clocks.
    f.place(d.ff("first", nullptr, clock_a), 1, 1, 1);
    f.place(d.ff("second", nullptr, clock_b), 2, 1, 1);
    f.place(d.ff("both_a", nullptr, clock_a), 4, 1, 1);
    f.place(d.ff("both_b", nullptr, clock_b), 4, 1, 3);
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_LAB_WIDE_SIGNALS)), (TEXT_ROWS{{"1 Clock", "2"}, {"2 Clocks", "1"}}));
}

TEST(LabCharts, CountEachSignalOnceWhereItEntersOrLeaves)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    f.device.add_fabric();
    const TEST_NETLIST& d = f.design;
    CDB_ATOM_OTERM *clock_a = d.input_pin("a").signal, *clock_b = d.input_pin("b").signal;
    // This LUT drives two registers in its own LAB, so it is sourced there but does not leave; the
    // next atom feeds two registers in another LAB and counts as one signal going out.
    CDB_ATOM_NODE* inner = f.place(d.lut("inner"), 1, 1, 0);
    CDB_ATOM_NODE* leaving = f.place(d.ff("leaving", d.out(inner), clock_a), 1, 1, 1);
    f.place(d.ff("second", d.out(inner), clock_b), 1, 1, 3);
    f.place(d.ff("far1", d.out(leaving), clock_a), 2, 1, 1);
    f.place(d.ff("far2", d.out(leaving), clock_a), 2, 1, 3);
    f.place(d.lut("idle"), 4, 1, 0);

    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_LAB_WIDE_SIGNALS)), (TEXT_ROWS{{"1 Clock", "1"}, {"2 Clocks", "1"}}));
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_LAB_SIGNALS_SOURCED)), (TEXT_ROWS{{"0", "2"}, {"1", "0"}, {"2", "1"}}));
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_LAB_SIGNALS_SOURCED_OUT)), (TEXT_ROWS{{"0", "2"}, {"1", "1"}}));
    // The LAB at (1, 1) takes the two clocks, and the one at (2, 1) takes clock_a and the output
    // of leaving; with none for idle that is 4 inputs in 3 LABs, or 1.33.
    EXPECT_EQ(rows_of(f.panel(RPT_PANEL_LAB_DISTINCT_INPUTS)),
              (TEXT_ROWS{{"Number of Distinct Inputs  (Average = 1.33)", "Number of LABs  (Total = 3)"},
                         {"0", "0"},
                         {"1", "0"},
                         {"2", "2"}}));
}

// A design large enough to have its LABs grouped beside the first panels is charted as one grouped in its turn is: each
// LAB holds two to four logic elements, and each LUT is fed by the register before it.
TEST(LabCharts, ALargeDesignGroupedBesideTheFirstPanelsIsChartedAsInItsTurn)
{
    constexpr int k_side = 40;
    constexpr int k_positions_per_lab = 8;
    REPORT_FIXTURE f(DEV_FAMILY_SORREL, {.nx = k_side, .ny = k_side});
    f.device.add_fabric();
    const TEST_NETLIST& d = f.design;
    CDB_ATOM_OTERM* clock = d.input_pin("clock").signal;
    CDB_ATOM_OTERM* last = nullptr;
    int atoms = 0;
    for (int x = 1; x < k_side - 1; ++x) {
        for (int y = 1; y < k_side - 1; ++y) {
            if (f.device.place().get_global_id(DEV_ELEMENT_LCELL_COMB, x, y, 0) == DEV_ILLEGAL_GLOBAL_ID)
                continue;
            // The bound is 8, 6 or 4 as (x + y) % 3 is 0, 1 or 2. The step of 2 leaves room for a
            // LUT and its register, which gives 4, 3 or 2 logic elements.
            for (int position = 0; position < k_positions_per_lab - (x + y) % 3 * 2; position += 2) {
                const std::string name = fmt::format("x{}y{}p{}", x, y, position);
                // The very first LUT has no input, as last is still null; after that the chain
                // runs on from one LAB into the next.
                CDB_ATOM_NODE* lut = f.place(
                    d.lut("lut_" + name, last ? std::vector{last} : std::vector<CDB_ATOM_OTERM*>{}), x, y, position);
                last = d.out(f.place(d.ff("ff_" + name, d.out(lut), clock), x, y, position + 1));
                atoms += 2;
            }
        }
    }
    // Guards the premise of the test: 38 by 38 cells with about 6 atoms each give some 8660, less
    // the cells passed over. With a smaller design the comparisons below could pass without
    // covering the case.
    ASSERT_GE(atoms, 8'192);
    f.run_all();
    const TEXT_ROWS logic_elements =
        rows_of(find_panel(f.results(), fmt::format("{} {}", RDB_LAB_CHART_NAME, RDB_LCELL_COUNT)));
    const TEXT_ROWS inputs = rows_of(find_panel(f.results(), RDB_LAB_DISTINCT_INPUTS_CHART_NAME));

    // A panel alone groups the LABs in its turn.
    EXPECT_EQ(logic_elements.size(), 5U);
    EXPECT_EQ(rows_of(f.panel(RPT_PANEL_LAB_LOGIC_ELEMENTS)), logic_elements);
    EXPECT_EQ(rows_of(f.panel(RPT_PANEL_LAB_DISTINCT_INPUTS)), inputs);
}

TEST(MacrocellPanels, FollowTheNumberedLabsAndTheExpanderChains)
{
    REPORT_FIXTURE f(DEV_FAMILY_TOLLAN, {.nx = 32});
    f.device.basic().describe_location(DEV_LOCATION_LAB_NUMBER).set_int_data(DEV_LOCATION_DESC_INT_SIZE, 32);
    for (const auto element : {DEV_ELEMENT_MACROCELL, DEV_ELEMENT_SHAREABLE_EXPANDER, DEV_ELEMENT_PIA})
        f.device.element(element).set_int_data(DEV_ELEMENT_DESC_INT_LOCAL_COUNT, 16);
    const TEST_NETLIST& d = f.design;
    const auto add = [&](CDB_ATOM_TYPE type, const char* name, int lab, int position) {
        CDB_ATOM_NODE* atom = d.add(type, name);
        TEST_NETLIST::place(atom, f.device.add_block({atom->get_default_dev_element(), lab, 0, position}));
        return atom;
    };
    CDB_ATOM_NODE* m3 = add(CDB_ATOM_TOLLAN_MCELL_ENUM, "m3", 30, 0);
    CDB_ATOM_NODE* m1 = add(CDB_ATOM_TOLLAN_MCELL_ENUM, "m1", 0, 0);
    CDB_ATOM_NODE* m2 = add(CDB_ATOM_TOLLAN_MCELL_ENUM, "m2", 0, 1);
    add(CDB_ATOM_TOLLAN_SEXP_ENUM, "x", 31, 0);
    // The chain runs from m1 through m2 to m3 and has two links, which is the single entry under 2
    // in the parallel expander chart.
    d.connect(d.out(m1, DB_PEXP_OUT), m2, DB_PEXP_IN);
    CDB_ATOM_ITERM* borrowed = d.connect(d.out(m2, DB_PEXP_OUT), m3, DB_PEXP_IN);
    d.route(borrowed, {{CDB_RE_PIA_ENUM, f.device.add_wire({DEV_ELEMENT_PIA, 30, 0})}});

    // LAB 0 holds two macrocells and LAB 30 one. The average is over the 32 LABs, 3 / 32 = 0.09,
    // while the total counts the 2 LABs that hold any.
    EXPECT_EQ(rows_of(f.panel(RPT_PANEL_LAB_MACROCELLS)),
              (TEXT_ROWS{{"Number of Macrocells  (Average = 0.09)", "Number of LABs  (Total = 2)"},
                         {"0", "30"},
                         {"1", "1"},
                         {"2", "1"}}));
    // One LAB is in use in either chart: LAB 31 by the expander x, and LAB 30 by the PIA wire on
    // which the input of m3 is routed.
    for (const auto id : {RPT_PANEL_SHAREABLE_EXPANDERS, RPT_PANEL_PIA_INTERCONNECT})
        EXPECT_EQ(data_rows_of(f.panel(id)), (TEXT_ROWS{{"0", "31"}, {"1", "1"}}));
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_PARALLEL_EXPANDERS)), (TEXT_ROWS{{"0", "0"}, {"1", "0"}, {"2", "1"}}));
    const RDB_OBJECT* cells = f.panel(RPT_PANEL_LC_INTERCONNECTION);
    // LAB names run from A to Z and on from AA, which is number 26, so number 30 is AE. Single
    // letters are padded to two places.
    EXPECT_EQ(column_of(cells, "LAB"), (TEXT_ROW{" A", " A", "AE"}));
    EXPECT_EQ(column_of(cells, "Input"), (TEXT_ROW{"", "m1", "m2"}));
}

TEST(MacrocellPanels, ControlSignalsComeFromProductTerms)
{
    REPORT_FIXTURE f(DEV_FAMILY_TOLLAN);
    const TEST_NETLIST& d = f.design;
    CDB_ATOM_NODE* gate = d.add(CDB_ATOM_TOLLAN_MCELL_ENUM, "gate");
    CDB_ATOM_NODE* state = d.add(CDB_ATOM_TOLLAN_MCELL_ENUM, "state");
    d.connect(d.out(gate, DB_COMB_OUT), state, DB_PTERM_LITERAL, 0);
    d.connect(d.out(state, DB_DATA_OUT), gate, DB_PTERM_LITERAL, 0);
    // Two of the seven entries differ from -1, in agreement with the 2 product terms expected in
    // the usage panel.
    state->set(CGA_INT_VEC_PRODUCT_TERMS, {-1, -1, 0, -1, 0, -1, -1});
    state->set(CGA_UINT_PTERM_CONTROLS, CUT_MCELL_UTIL::PTERM_CLOCK | CUT_MCELL_UTIL::PTERM_CLEAR);

    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_CONTROL_SIGNALS)),
              (TEXT_ROWS{{"gate", "Unassigned", "1", "Async. clear, Clock", "no", "--", "--"}}));
    EXPECT_EQ(value_of(f.panel(RPT_PANEL_RESOURCE_USAGE), "Product terms used"), "2");
}

TEST(Interconnect, CascadeChainsAreCountedByLengthFromAnyOfTheirCells)
{
    REPORT_FIXTURE f(DEV_FAMILY_DASKIN);
    std::vector<CDB_ATOM_NODE*> cells;
    for (int i = 0; i < 8; ++i)
        cells.push_back(f.design.add(CDB_ATOM_DKN_LCELL_ENUM, "cell" + std::to_string(i)));
    // The chains are 2-0-1, 3-4 and 6-5, and cell 7 is in none. Cell 0 is in the middle of its
    // chain and cell 5 at the end, so starting from either one a chain has to be followed
    // backwards too.
    for (const auto& [from, to] : {std::pair(2, 0), {0, 1}, {3, 4}, {6, 5}})
        f.design.connect(f.design.out(cells[from], DB_REG_OUT), cells[to], DB_REG_CASCADE_IN);
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_REGISTER_CASCADE_CHAINS)), (TEXT_ROWS{{"3", "1"}, {"2", "2"}}));
}

TEST(Interconnect, WiresAreListedByClassWithDirectLinksAndRecountedClockLines)
{
    REPORT_FIXTURE f(DEV_FAMILY_DASKIN);
    // Each wire gets a count of 10, the total in its usage cell, and a singular name, which the
    // tables show in the plural.
    const auto describe = [&](DEV_ELEMENT_ENUM element, const char* name, CDB_RE_TYPE type, int routing_class) {
        DEV_ELEMENT_DESC& wire = f.device.element(element, 10, name);
        wire.set_bool_data(DEV_ELEMENT_DESC_BOOL_IS_ROUTABLE);
        wire.set_bool_data(DEV_ELEMENT_DESC_BOOL_IS_PLACEABLE, false);
        wire.set_int_data(DEV_ELEMENT_DESC_INT_CDB_RE_TYPE, type);
        wire.set_int_data(DEV_ELEMENT_DESC_INT_ROUTING_CLASS, routing_class);
    };
    describe(DEV_ELEMENT_ROW_WIRE, "Row bus", CDB_RE_WIRE_ENUM, 4);
    describe(DEV_ELEMENT_LOCAL_LINE, "LAB line", CDB_RE_DKN_LAB_LINE_ENUM, 7);
    describe(DEV_ELEMENT_LVDS_CLOCK_LINE, "LVDS clock", CDB_RE_FAST_CLOCK_ENUM, 3);
    f.device.element(DEV_ELEMENT_DIRECT_LINK, 4);
    // The LVDS clock row has a total of 2, in line with these two PLL blocks and not with the 10
    // described above; the receiver clocked by a PLL accounts for the 1 in use.
    for (const int x : {0, 1})
        f.device.add_block({.element = DEV_ELEMENT_PLL, .x = x, .mode = DEV_PHYS_IMPL_GENERAL_PURPOSE_PLL});

    const TEST_NETLIST& d = f.design;
    CDB_ATOM_NODE* sum = d.lut("sum", {d.out(d.lut("a")), d.out(d.lut("b"))});
    CDB_ATOM_NODE* receiver = d.add(CDB_ATOM_DKN_LVDS_RX_ENUM, "rx");
    receiver->set(CGA_BOOL_ENABLE_DPA, true);
    d.connect(d.out(d.add(CDB_ATOM_DKN_PLL_ENUM, "pll"), DB_OPORT_CLOCK_OUT), receiver, DB_CLOCK0);
    EXPECT_EQ(f.panel(RPT_PANEL_INTERCONNECT_USAGE), nullptr);

    // Each of the two inputs ends on its own LAB line, hence 2 / 10, with one row wire for the
    // first and one direct link for the second.
    d.route(sum->get_input_term_by_type(DB_DATA_A), {{CDB_RE_WIRE_ENUM}, {CDB_RE_DKN_LAB_LINE_ENUM}});
    d.route(sum->get_input_term_by_type(DB_DATA_B), {{CDB_RE_DIRECT_LINK_DRIVER_ENUM}, {CDB_RE_DKN_LAB_LINE_ENUM}});
    EXPECT_EQ(f.panel(RPT_PANEL_INTERCONNECT_USAGE, false), nullptr);
    const RDB_OBJECT* interconnect = f.panel(RPT_PANEL_INTERCONNECT_USAGE);
    EXPECT_EQ(data_rows_of(interconnect), (TEXT_ROWS{{"Row buses", "1 / 10 ( 10 % )"}}));
    EXPECT_EQ(interconnect->get_parent()->get_name(), "Logic and Routing Section");
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_OTHER_ROUTING_USAGE)), (TEXT_ROWS{{"Direct links", "1 / 4 ( 25 % )"},
                                                                               {"LAB lines", "2 / 10 ( 20 % )"},
                                                                               {"LVDS clocks", "1 / 2 ( 50 % )"}}));
}

} // namespace
