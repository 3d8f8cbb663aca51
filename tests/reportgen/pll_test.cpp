/*
 * Builds small netlists around PLL atoms and checks the text that the report generator shows for
 * them, cell by cell. Each test makes a REPORT_FIXTURE for a device family, sets attributes or
 * connects ports, and then asks the fixture for a panel or calls a getter on the atom. A panel is
 * built when it is asked for, so attributes, configuration values and log entries have to be in
 * place first. The log database and the configuration are reached through static or free
 * functions, not through the fixture, so the tests that use them also end their use.
 */
#include "comp/rpt/pll/rpt_pll_cells.h"
#include "comp/rpt/rpt_device_info.h"
#include "comp/rpt/signals/rpt_signals.h"
#include "comp/rpt/transceivers/rpt_collector_util.h"
#include "platform/base/ini_settings.h"
#include "platform/project/logdb_database.h"
#include "platform/toolbox/cut_pll_util.h"
#include "reportgen/report_fixture.h"

#include <functional>

namespace {

// 50 MHz in, the VCO at 1000 MHz, and 125 and 1000 MHz out.
CDB_ATOM_NODE* add_pll(REPORT_FIXTURE& f, const std::string& name)
{
    // The figures have to agree with each other: 20000 ps is 50 MHz, and times M = 20 that is the
    // VCO's 1000 MHz, which the counters 8 and 1 divide into 125 and 1000 MHz, the same as 50 * 5
    // / 2 and 50 * 20 / 1.
    CDB_ATOM_NODE* pll = f.design.add(CDB_ATOM_PLL_ENUM, name);
    f.design.connect(f.design.input_pin(name + "_in").signal, pll, DB_CLOCK);
    pll->set(CGA_TIME_INCLK0_PERIOD, BIG_TIME(20000));
    pll->set(CGA_INT_M, 20);
    pll->set(CGA_INT_VEC_PLL_MULTIPLY_BY, {5, 20});
    pll->set(CGA_INT_VEC_PLL_DIVIDE_BY, {2, 1});
    pll->set(CGA_INT_VEC_PLL_COUNTER_VALUES, {8, 1});
    // At 1000 MHz the period is 1000 ps, so -250 ps is a quarter of it, or -90 degrees.
    pll->set(CGA_INT_VEC_PLL_PHASE_SHIFTS, {0, -250});
    // A register on each output gives it a load; the third counter that some tests add has none
    // and is listed as a bare counter.
    for (const int clock : {0, 1})
        f.design.ff(name + "_ff" + std::to_string(clock), nullptr, f.design.out(pll, DB_OPORT_CLOCK_OUT, clock));
    return pll;
}

TEST(PllPanels, UsageShowsOutputsAndThenTheOtherCounters)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    add_pll(f, "pll")->set(CGA_INT_VEC_PLL_COUNTER_VALUES, {8, 1, 5});
    const RDB_OBJECT* table = f.panel(RPT_PANEL_PLL_USAGE);
    EXPECT_EQ(column_of(table, RDB_NAME).back(), "(Counter C2)");
    EXPECT_EQ(column_of(table, "Output Frequency"), (TEXT_ROW{"125.00 MHz", "1000.00 MHz", "--"}));
    EXPECT_EQ(column_of(table, "Phase Shift"), (TEXT_ROW{"0 (0 ps)", "-90 (-250 ps)", "--"}));
    // A counter value of 1 divides by nothing and is shown as bypass, not as 1.
    EXPECT_EQ(column_of(table, RDB_MODULO), (TEXT_ROW{"8", RDB_PLL_BYPASS, "5"}));
}

// A counter that only feeds the next one's cascade input is named after that one.
TEST(PllPanels, ACounterOfACascadeIsNamedAfterTheCounterItFeeds)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    CDB_ATOM_NODE* pll = add_pll(f, "pll");
    pll->set(CGA_INT_VEC_PLL_COUNTER_VALUES, {8, 1, 5, 4});
    // The nonzero entry at index 3 makes C3 take its input from the counter before it, C2.
    pll->set(CGA_INT_VEC_PLL_COUNTER_CASCADE_INS, {0, 0, 0, 1});
    const RDB_OBJECT* table = f.panel(RPT_PANEL_PLL_USAGE);
    const TEXT_ROW names = column_of(table, RDB_NAME), cascades = column_of(table, RDB_COUNTER_CASCADE_IN);
    ASSERT_EQ(names.size(), 4u);
    // The row of C3 comes ahead of that of C2, which has no clock of its own and borrows the name
    // of C3 with a suffix. The cascade column of C3 says where its input comes from.
    EXPECT_EQ((TEXT_ROW{names[2], names[3]}), (TEXT_ROW{"(Counter C3)", "(Counter C3)~cascade_in"}));
    EXPECT_EQ((TEXT_ROW{cascades[2], cascades[3]}), (TEXT_ROW{"C2", RDB_NONE}));
}

// An enable output stands for the clock output of its number; a serial clock output runs at the rate of the VCO.
TEST(PllPanels, EnableAndSerialClockOutputsOfAFastPll)
{
    REPORT_FIXTURE f(DEV_FAMILY_LOWBECK);
    CDB_ATOM_NODE* pll = add_pll(f, "pll");
    pll->set(CGA_ENUM_PLL_TYPE, CDB_PLL_TYPE_FAST);
    for (const DB_OUTPUT_PORT_TYPE port : {DB_ENABLE_OUT0, DB_VCO_CLOCK_OUT})
        f.design.ff(std::string("ff_") + std::to_string(port), nullptr, f.design.out(pll, port));
    const RDB_OBJECT* table = f.panel(RPT_PANEL_PLL_USAGE);
    // Keeps the four output rows and leaves out whatever follows. The min keeps the end iterator
    // inside a shorter column, so that the comparison fails instead of reading past it.
    const auto first_rows = [&](const char* header) {
        const TEXT_ROW column = column_of(table, header);
        return TEXT_ROW(column.begin(), column.begin() + std::min<std::size_t>(column.size(), 4));
    };
    EXPECT_EQ(first_rows("Output Clock"), (TEXT_ROW{"clock0", "clock1", "enable0", "sclkout0"}));
    EXPECT_EQ(first_rows("Mult"), (TEXT_ROW{"5", "20", "5", "20"}));
    EXPECT_EQ(first_rows("Output Frequency"), (TEXT_ROW{"125.00 MHz", "1000.00 MHz", "125.00 MHz", "1000.00 MHz"}));
    EXPECT_EQ(first_rows("Duty Cycle"), (TEXT_ROW{"50/50", "50/50", RDB_NONE, "50/50"}));
    // The serial clock shows no modulus or initial value, as it takes the VCO without a counter;
    // enable0 shows those of the counter of clock0, but no duty cycle.
    EXPECT_EQ(first_rows(RDB_MODULO), (TEXT_ROW{"8", RDB_PLL_BYPASS, "8", RDB_NONE}));
    EXPECT_EQ(first_rows("Initial"), (TEXT_ROW{"1", "1", "1", RDB_NONE}));
}

TEST(PllPanels, AnUnknownPeriodGivesNoPhase)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    // A default BIG_TIME replaces the 20000 ps. Degrees need the period of the output, so they
    // fall back to 0, while the shift in picoseconds comes from the attribute and stays.
    add_pll(f, "pll")->set(CGA_TIME_INCLK0_PERIOD, BIG_TIME());
    EXPECT_EQ(column_of(f.panel(RPT_PANEL_PLL_USAGE), "Phase Shift").back(), "0 (-250 ps)");
}

TEST(PllPanels, SummaryHasAColumnForEachPll)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    LOGDB_DATABASE::initialize("pll_panels", LOGDB_TYPE_FITTER);
    ASSERT_TRUE(LOGDB_DATABASE::load_database());
    LOGDB_DATABASE::get_database()->add_entry(LOGDB_PLL_COMPENSATED_INPUT, {"pll0", "a;b"});
    for (int i = 0; i < 50; ++i)
        add_pll(f, "pll" + std::to_string(i));
    const RDB_OBJECT* table = f.panel(RPT_PANEL_PLL_SUMMARY);
    EXPECT_EQ(rows_of(table).at(0).size(), 51u);
    EXPECT_EQ(value_of(table, RDB_VCO_FREQ), "1000.0 MHz");
    EXPECT_EQ(value_of(table, RDB_COMPENSATED_INPUTS), "a,b");
    EXPECT_EQ(value_of(table, RDB_PLL_INCLK0_SOURCE), "pll0_in");
    EXPECT_EQ(value_of(table, RDB_PLL_INCLK0_SOURCE_TYPE), RDB_DEDICATED_PIN);
    // value_of answers this text for a heading that the table lacks: this family has no scan chain
    // row at all, rather than a row of placeholders.
    EXPECT_EQ(value_of(table, RDB_PLL_SCAN_CHAIN), "<no row>");
    LOGDB_DATABASE::unload_database();
}

// A family that shows a PLL setting must have PLLs that have it, or the cells would be "--" under the heading.
TEST(PllPanels, TheSettingsOfEachFamilysPllsAreTheColumnsThatItShows)
{
    using FEATURE = bool (*)(const CDB_ATOM_NODE*);
    using SWITCH = bool (RPT_DEVICE_INFO::*)() const;
    // Each pair ties a question about the PLL atom to the switch that shows its column. They are
    // compared for equality, so a column without its feature fails too. A switch listed twice,
    // such as the feedback source one, forces its two features to agree, and the time delay
    // feature has to match three switches.
    const std::pair<FEATURE, SWITCH> k_pairs[] = {
        {CUT_PLL_UTIL::is_multiple_pll_types_supported, &RPT_DEVICE_INFO::enable_display_pll_type_reporting},
        {CUT_PLL_UTIL::is_external_feedback_mode_supported,
         &RPT_DEVICE_INFO::enable_display_pll_feedback_source_reporting},
        {CUT_PLL_UTIL::is_feedback_source_specification_supported,
         &RPT_DEVICE_INFO::enable_display_pll_feedback_source_reporting},
        {CUT_PLL_UTIL::is_multiple_switch_over_types_supported,
         &RPT_DEVICE_INFO::enable_display_pll_switchover_type_reporting},
        {CUT_PLL_UTIL::is_auto_switch_over_supported,
         &RPT_DEVICE_INFO::enable_display_pll_switchover_lossclk_reporting},
        {CUT_PLL_UTIL::is_self_reset_supported, &RPT_DEVICE_INFO::enable_display_pll_self_reset_reporting},
        {CUT_PLL_UTIL::is_gated_lock_supported, &RPT_DEVICE_INFO::enable_display_pll_gate_lock_counter_reporting},
        {CUT_PLL_UTIL::is_primary_clock_specification_supported,
         &RPT_DEVICE_INFO::enable_display_pll_prime_clock_reporting},
        {CUT_PLL_UTIL::is_vco_post_scale_supported, &RPT_DEVICE_INFO::enable_display_pll_vco_post_scale_reporting},
        {CUT_PLL_UTIL::is_dpa_programmability_supported, &RPT_DEVICE_INFO::enable_display_pll_dpa_divider_reporting},
        {CUT_PLL_UTIL::is_time_delay_supported, &RPT_DEVICE_INFO::enable_display_pll_mn_delay_reporting},
        {CUT_PLL_UTIL::is_time_delay_supported, &RPT_DEVICE_INFO::enable_display_pll_delay_reporting},
        {CUT_PLL_UTIL::is_time_delay_supported, &RPT_DEVICE_INFO::enable_display_pll_counter_delay_reporting},
        {CUT_PLL_UTIL::is_spread_spectrum_supported, &RPT_DEVICE_INFO::enable_display_pll_spread_spectrum_reporting},
        {CUT_PLL_UTIL::is_scan_reconfig_supported, &RPT_DEVICE_INFO::enable_display_pll_real_time_reconfig_reporting},
        {CUT_PLL_UTIL::is_counter_cascading_supported, &RPT_DEVICE_INFO::enable_display_pll_cascade_in_reporting},
    };
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    const CDB_ATOM_NODE* pll = add_pll(f, "pll");
    for (const ID_ENTRY& family : id_list(DEV_FAMILY_ENUM{})) {
        // Both sides of a pair must be given the same family: the features see it through the
        // chip, the switches through info.
        f.compile.chip()->set_base_family_enum(static_cast<DEV_FAMILY_ENUM>(family.value));
        RPT_DEVICE_INFO info;
        info.init_for_family(DEV_FAMILY_SORREL, static_cast<DEV_FAMILY_ENUM>(family.value));
        for (std::size_t i = 0; i < std::size(k_pairs); ++i)
            EXPECT_EQ(k_pairs[i].first(pll), (info.*k_pairs[i].second)()) << family.name << ", pair " << i;
    }
}

TEST(PllPanels, APllWithoutASettingOfItsFamilyShowsNoneUnderItsHeading)
{
    REPORT_FIXTURE f(DEV_FAMILY_DASKIN);
    LOGDB_DATABASE::initialize("pll_settings", LOGDB_TYPE_FITTER);
    add_pll(f, "plain");
    // Of the two PLLs only this one has a scan chain setting, so the row must exist and show none
    // for the other.
    add_pll(f, "reconfigured")->set(CGA_ENUM_PLL_SCAN_CHAIN, CDB_PLL_SCAN_CHAIN_LONG);
    const RDB_OBJECT* table = f.panel(RPT_PANEL_PLL_SUMMARY);
    EXPECT_EQ(rows_of(table).at(0).size(), 3u);
    const auto row = [&](const char* header) { return values_of(table, header); };
    EXPECT_EQ(row(RDB_PLL_SCAN_CHAIN), (TEXT_ROW{RDB_NONE, RDB_PLL_SCAN_LONG_UNUSED}));
    EXPECT_EQ(row(RDB_PLL_MODE), (TEXT_ROW{RDB_NORMAL_MODE, RDB_NORMAL_MODE}));
    EXPECT_EQ(row(RDB_SWITCHOVER_LOSSCLK), (TEXT_ROW{RDB_NONE, RDB_NONE}));
    LOGDB_DATABASE::unload_database();
}

TEST(PllPanels, SummaryCellsOfTheFirstGeneration)
{
    struct CASE {
        std::function<void(REPORT_FIXTURE&, CDB_ATOM_NODE*)> set;
        const char* header;
        std::string shown;
    };
    const auto with = [](auto id, auto value) {
        return [=](REPORT_FIXTURE&, CDB_ATOM_NODE* pll) { pll->set(id, value); };
    };
    // The bandwidth attribute is a period in picoseconds, shown as a frequency: 500000 ps gives 1
    // / 0.5 us = 2 MHz, and 1500000 ps gives 666.7 kHz, shown in two digits as 670 KHz. Zero is
    // shown as 0 MHz instead of being inverted. The spellings Mhz and KHz are part of the expected
    // text.
    const CASE k_cases[] = {
        {with(CGA_ENUM_PLL_TYPE, CDB_PLL_TYPE_GENERAL), RDB_PLL_TYPE, "-"},
        {with(CGA_TIME_INCLK0_PERIOD, BIG_TIME()), RDB_VCO_FREQ, "0 Mhz"},
        {with(CGA_INT_PLL_MAX_LOCK_PERIOD, 0), RDB_PLL_MIN_LOCK, "0"},
        {[](REPORT_FIXTURE&, CDB_ATOM_NODE* pll) {
             // A minimum above the maximum leaves an empty range, which the row of the maximum
             // reports in words instead of a number.
             pll->set(CGA_INT_PLL_MIN_LOCK_PERIOD, 2000);
             pll->set(CGA_INT_PLL_MAX_LOCK_PERIOD, 1000);
         },
         RDB_PLL_MAX_LOCK, RDB_PLL_NEVER_LOCKED},
        {with(CGA_INT_PLL_BANDWIDTH, 500000), RDB_BANDWIDTH, "2 MHz"},
        {with(CGA_INT_PLL_BANDWIDTH, 1500000), RDB_BANDWIDTH, "670 KHz"},
        {with(CGA_INT_PLL_BANDWIDTH, 0), RDB_BANDWIDTH, "0 MHz"},
        {with(CGA_STRING_PLL_TAU_ZERO, std::string("0")), RDB_TAU_ZERO, "0 MHz"},
        {[](REPORT_FIXTURE& f, CDB_ATOM_NODE* pll) { f.design.tie(false, pll, DB_CLOCK); }, RDB_PLL_INCLK0_SOURCE,
         "GND"},
        {[](REPORT_FIXTURE& f, CDB_ATOM_NODE* pll) { f.design.tie(true, pll, DB_CLOCK); }, RDB_PLL_INCLK0_SOURCE_TYPE,
         RDB_NONE},
    };
    for (const CASE& c : k_cases) {
        REPORT_FIXTURE f(DEV_FAMILY_DASKIN);
        LOGDB_DATABASE::initialize("pll_cells", LOGDB_TYPE_FITTER);
        // The case changes the PLL after add_pll has filled it in, so it overrides the usual
        // values; the tie cases put a constant on the clock port.
        c.set(f, add_pll(f, "pll"));
        EXPECT_EQ(value_of(f.panel(RPT_PANEL_PLL_SUMMARY), c.header), c.shown) << c.header;
        LOGDB_DATABASE::unload_database();
    }
}

TEST(PllPanels, AFractionalPllListsItsSelectBlockAndCounters)
{
    REPORT_FIXTURE f(DEV_FAMILY_OBRELV);
    CDB_ATOM_NODE* select = f.design.add(CDB_ATOM_OBRELV_PLL_REFCLK_SELECT_ENUM, "select");
    // Sources 0 and 1 are set and source 3 is not, which is why CLKIN(3) reads N/A below.
    select->set(CGA_ENUM_PLL_CLKIN_0_SRC, 0);
    select->set(CGA_ENUM_PLL_CLKIN_1_SRC, 0);
    CDB_ATOM_NODE* pll = f.design.add(CDB_ATOM_OBRELV_FRACTIONAL_PLL_ENUM, "pll");
    pll->set(CGA_ENUM_MIMIC_FBCLK_TYPE, 0);
    pll->set(CGA_BOOL_PLL_ENABLE, true);
    pll->set(CGA_TIME_REFERENCE_CLOCK_FREQUENCY, BIG_TIME(100, TIME_UNIT_MHZ));
    CDB_ATOM_NODE* counter = f.design.add(CDB_ATOM_OBRELV_PLL_OUTPUT_COUNTER_ENUM, "counter");
    counter->set(CGA_BOOL_DPRIO0_CNT_ODD_DIV_EVEN_DUTY_EN, false);
    counter->set(CGA_INT_C_CNT_PH_MUX_PRST, 0);
    counter->set(CGA_INT_C_CNT_PRST, 3);
    f.design.connect(f.design.out(select, DB_REFCLK_SELECT_OUT), pll, DB_REF_CLOCK_IN);
    f.design.connect(f.design.out(pll, DB_VCO_PHASES_OUT), counter, DB_VCO1_PHASES_IN);

    EXPECT_EQ(f.panel(RPT_PANEL_PLL_AND_COUNTER_SUMMARY, false), nullptr);
    const RDB_OBJECT* table = f.panel(RPT_PANEL_PLL_AND_COUNTER_SUMMARY);
    // The indentation is part of the label and shows the nesting, so value_of has to be given the
    // exact number of spaces.
    EXPECT_EQ(value_of(table, "    -- PLL Enable"), "On");
    EXPECT_EQ(value_of(table, "            -- CLKIN(3) source"), "N/A");
    EXPECT_EQ(value_of(table, "        -- counter"), "");
    EXPECT_EQ(value_of(table, "            -- C Counter PRST"), "3");

    // A PLL whose counter outputs feed other atoms opens the block of counters and lists none.
    CDB_ATOM_NODE* other = f.design.add(CDB_ATOM_OBRELV_FRACTIONAL_PLL_ENUM, "other");
    other->set(CGA_ENUM_MIMIC_FBCLK_TYPE, 0);
    other->set(CGA_BOOL_PLL_ENABLE, true);
    other->set(CGA_TIME_REFERENCE_CLOCK_FREQUENCY, BIG_TIME(100, TIME_UNIT_MHZ));
    f.design.connect(f.design.out(other, DB_VCO_PHASES_OUT), f.design.add(CDB_ATOM_OBRELV_PLL_LVDS_OUTPUT_ENUM, "lvds"),
                     DB_VCO0_PHASES_IN);
    const TEXT_ROW labels = column_of(f.panel(RPT_PANEL_PLL_AND_COUNTER_SUMMARY), "");
    // The block of the other PLL ends the table, so the last four labels show it: the heading of
    // the output counters is followed straight by a blank label.
    EXPECT_EQ(TEXT_ROW(labels.end() - 4, labels.end()),
              (TEXT_ROW{"    -- M Counter", "    -- N Counter", "    -- PLL Output Counter", ""}));
}

} // namespace

// Getters called by name, on the cases where a cell differs from the obvious one.
TEST(PllPanels, SummaryGettersOfTheSettingsThatMayBeAbsent)
{
    struct CASE {
        // The kind of atom decides how an attribute reads: a feedback source of 1 is
        // RDB_PLL_EXTCLK1 on CDB_ATOM_DKN_PLL_ENUM, while 2 is RDB_PLL_CLK2 on CDB_ATOM_PLL_ENUM.
        CDB_ATOM_TYPE type;
        std::function<void(REPORT_FIXTURE&, CDB_ATOM_NODE*)> set;
        std::function<std::string(const CDB_ATOM_NODE*)> get;
        std::string shown;
    };
    const auto with = [](auto id, auto value) {
        return [=](REPORT_FIXTURE&, CDB_ATOM_NODE* pll) { pll->set(id, value); };
    };
    // Leaving an attribute unset is not the same as giving it a value out of range: an unset
    // feedback source shows none, and 7 shows Illegal.
    const auto nothing = [](REPORT_FIXTURE&, CDB_ATOM_NODE*) {};
    const auto bandwidth = [](const CDB_ATOM_NODE* pll) { return rpt_get_pll_bandwidth_text(pll, DEV_FAMILY_SORREL); };
    // The parameter hides the lambda of the same name above; 0 leaves the nominal bandwidth unset,
    // and the text is then the range alone.
    const auto range = [](int bandwidth) {
        return [=](REPORT_FIXTURE&, CDB_ATOM_NODE* pll) {
            if (bandwidth)
                pll->set(CGA_INT_PLL_BANDWIDTH, bandwidth);
            // Both limits are periods in picoseconds: the 1500000 of the high attribute is 667 kHz
            // and the 2000000 of the low one is 500 kHz, so the text starts with the high
            // attribute. With a nominal 1000000, or 1 MHz, the same range is written in MHz with
            // two decimals.
            pll->set(CGA_INT_PLL_BANDWIDTH_LOW, 2000000);
            pll->set(CGA_INT_PLL_BANDWIDTH_HIGH, 1500000);
        };
    };
    const auto enable = [](CDB_PLL_TYPE_ENUM type) {
        return [=](REPORT_FIXTURE& f, CDB_ATOM_NODE* pll) {
            pll->set(CGA_ENUM_PLL_TYPE, type);
            f.design.ff("enabled", nullptr, f.design.out(pll, DB_ENABLE_OUT0));
        };
    };
    const CASE k_cases[] = {
        {CDB_ATOM_PLL_ENUM, nothing, rpt_get_pll_feedback_source_text, RDB_NONE},
        {CDB_ATOM_PLL_ENUM, with(CGA_INT_PLL_FEEDBACK_SOURCE, 2), rpt_get_pll_feedback_source_text, RDB_PLL_CLK2},
        {CDB_ATOM_PLL_ENUM, with(CGA_INT_PLL_FEEDBACK_SOURCE, 7), rpt_get_pll_feedback_source_text, "Illegal"},
        {CDB_ATOM_DKN_PLL_ENUM, with(CGA_INT_PLL_FEEDBACK_SOURCE, 1), rpt_get_pll_feedback_source_text,
         RDB_PLL_EXTCLK1},
        {CDB_ATOM_DKN_PLL_ENUM, nothing, rpt_get_pll_feedback_source_text, RDB_NONE},
        {CDB_ATOM_PLL_ENUM, range(0), bandwidth, "667 kHz to 500 kHz"},
        {CDB_ATOM_PLL_ENUM, range(1000000), bandwidth, "1.00 MHz (0.67 MHz to 0.50 MHz)"},
        {CDB_ATOM_PLL_ENUM, enable(CDB_PLL_TYPE_FAST),
         [](const CDB_ATOM_NODE* pll) { return rpt_get_pll_enable_counter_text(pll, DB_ENABLE_OUT0); }, "C0"},
        {CDB_ATOM_PLL_ENUM, enable(CDB_PLL_TYPE_ENHANCED),
         [](const CDB_ATOM_NODE* pll) { return rpt_get_pll_enable_counter_text(pll, DB_ENABLE_OUT0); }, RDB_NONE},
        {CDB_ATOM_PLL_ENUM, with(CGA_ENUM_PLL_TYPE, CDB_PLL_TYPE_FAST),
         [](const CDB_ATOM_NODE* pll) { return rpt_get_pll_input_frequency_text(pll, 1, DEV_FAMILY_DASKIN); },
         RDB_NONE},
    };
    for (const CASE& c : k_cases) {
        REPORT_FIXTURE f(DEV_FAMILY_SORREL);
        CDB_ATOM_NODE* pll = f.design.add(c.type, "pll");
        // Both clock inputs are connected, so the case that asks for the frequency of input 1 gets
        // none despite a connected clock.
        for (const int input : {0, 1})
            f.design.connect(f.design.input_pin("in" + std::to_string(input)).signal, pll, DB_CLOCK, input);
        c.set(f, pll);
        EXPECT_EQ(c.get(pll), c.shown) << &c - k_cases;
    }

    // Turned on before the getter runs, as it adds the margin and the peaks to the text. No
    // bandwidth is set, so the text starts with 0 MHz; the strings are read as numbers and written
    // with two decimals, 0.1 as 0.10.
    cfg_set_value("pll_rpt_show_hidden_bandwidth_info", "on");
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    CDB_ATOM_NODE* pll = f.design.add(CDB_ATOM_PLL_ENUM, "pll");
    pll->set(CGA_STRING_PLL_PHASE_MARGIN, std::string("45"));
    pll->set(CGA_STRING_PLL_JITTER_PEAK_LOW, std::string("0.1"));
    pll->set(CGA_STRING_PLL_JITTER_PEAK_HIGH, std::string("0.25"));
    EXPECT_EQ(bandwidth(pll), "0 MHz (phase_margin: 45.00 degrees) (jitter_peak:  ( 0.10 dB to  0.25 dB))");
    cfg_set_value("pll_rpt_show_hidden_bandwidth_info", "");
}

// A clock input behind a pure clock buffer names the buffer's own source; a global input names its kind of network.
TEST(PllPanels, TheSourceOfAClockInputBehindAClockBuffer)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    CDB_ATOM_NODE* pll = f.design.add(CDB_ATOM_PLL_ENUM, "pll");
    const TEST_PIN pin = f.design.input_pin("ref");
    CDB_ATOM_NODE* buffer = f.design.clock_buffer("buffer", pin.signal);
    // The global type is set on the input terminal of the PLL, which connect returns. The source
    // type comes from that connection, while the source name is followed back through the buffer
    // to the pin.
    f.design.connect(f.design.out(buffer), pll, DB_CLOCK)->set_global(CDB_GLOBAL_TYPE_GLOBAL_CLOCK);
    EXPECT_EQ(rpt_get_pll_inclk_source_text(pll, 0), "ref");
    EXPECT_EQ(rpt_get_pll_inclk_source_type_text(pll, 0), rpt_get_global_type_text(CDB_GLOBAL_TYPE_GLOBAL_CLOCK));
    // An open input is a normal case and gives none, while the null atom in the next check breaks
    // a precondition and raises an internal error.
    EXPECT_EQ(rpt_get_pll_inclk_source_text(pll, 1), RDB_NONE);
    EXPECT_INTERNAL_ERROR(rpt_get_pll_inclk_source_text(nullptr, 0), "RPT", "atom");

    // An input buffer names its pad, and one that no pad drives names itself.
    CDB_ATOM_NODE* direct = f.design.add(CDB_ATOM_PLL_ENUM, "direct");
    f.design.connect(pin.signal, direct, DB_CLOCK);
    EXPECT_EQ(rpt_get_pll_inclk_source_text(direct, 0), "ref");
    CDB_ATOM_NODE* unpadded = f.design.add(CDB_ATOM_PLL_ENUM, "unpadded");
    // No pad is connected to this input buffer, so the search ends at it and its own name is used.
    f.design.connect(f.design.out(f.design.add(CDB_ATOM_IO_IBUF_ENUM, "loose~input")), unpadded, DB_CLOCK);
    EXPECT_EQ(rpt_get_pll_inclk_source_text(unpadded, 0), "loose~input");
}

// Each switch of the even counters brings its column to the heading and to every row.
TEST(PllPanels, TheEvenCounterColumnsFollowTheirSwitches)
{
    // Switched on before the panel is built. The mode column has a switch of its own, which this
    // test leaves alone, so that column must be absent.
    cfg_set_value("pll_enable_use_even_counter_value", "on");
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    add_pll(f, "pll")->set(CGA_INT_VEC_PLL_COUNTER_VALUES, {8, 1, 5});
    const RDB_OBJECT* table = f.panel(RPT_PANEL_PLL_USAGE);
    const TEXT_ROWS rows = rows_of(table);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(std::ranges::count(rows[0], std::string(RDB_USE_EVEN_COUNTER_MODE)), 0);
    EXPECT_EQ(column_of(table, RDB_USE_EVEN_COUNTER_VALUE), (TEXT_ROW{"Off", "Off", RDB_NONE}));
    for (const TEXT_ROW& row : rows)
        EXPECT_EQ(row.size(), rows[0].size());
    cfg_set_value("pll_enable_use_even_counter_value", "");
}

TEST(PllPanels, WithoutPllDisplayThePanelsAreDropped)
{
    REPORT_FIXTURE f(DEV_FAMILY_HALVERNV);
    add_pll(f, "pll");
    EXPECT_EQ(f.panel(RPT_PANEL_PLL_SUMMARY), nullptr);
    EXPECT_EQ(f.panel(RPT_PANEL_PLL_USAGE), nullptr);
}

// Each cascaded PLL joins the list of each of its sources; the cascade columns read the map.
TEST(PllPanels, TheCascadeMapOfTheNetlist)
{
    REPORT_FIXTURE f(DEV_FAMILY_HALVERNV);
    CDB_ATOM_NODE* source = f.design.add(CDB_ATOM_HSSI_PLL_ENUM, "source");
    CDB_ATOM_NODE* first = f.design.add(CDB_ATOM_HSSI_PLL_ENUM, "first");
    CDB_ATOM_NODE* second = f.design.add(CDB_ATOM_PLL_ENUM, "second");
    f.design.connect(f.design.out(source, DB_OPORT_CLOCK_OUT), first, DB_CLOCK);
    // This PLL takes a clock from both of the others, on inputs 0 and 1, so it appears in two
    // lists; it feeds no PLL and has no entry of its own.
    f.design.connect(f.design.out(source, DB_OPORT_CLOCK_OUT), second, DB_CLOCK);
    f.design.connect(f.design.out(first, DB_OPORT_CLOCK_OUT), second, DB_CLOCK, 1);
    RPT_PLL_CASCADE_MAP cascades;
    rpt_fill_pll_cascade_map(*f.design.netlist(), cascades);
    EXPECT_EQ(cascades, (RPT_PLL_CASCADE_MAP{{source, {first, second}}, {first, {second}}}));

    TEXT_ROW cells, titles;
    // The cells come in pairs of a PLL and the kind of connection, first for the PLL that feeds
    // this one and then for the one that it feeds.
    RPT_COLLECTOR_UTIL::get_cascaded_pll_columns(first, cells, titles, &cascades);
    EXPECT_EQ(cells, (TEXT_ROW{"source", RDB_DEDICATED, "second", RDB_DEDICATED}));
}

// The log marks a PLL whose MIF file disagrees with its settings, even where it names no file; a PLL that the log does
// not name shows no compensated inputs, and of two entries for one PLL the later holds.
TEST(PllPanels, WhatTheLogSaysOfAPll)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    LOGDB_DATABASE::initialize("pll_log", LOGDB_TYPE_FITTER);
    ASSERT_TRUE(LOGDB_DATABASE::load_database());
    LOGDB_DATABASE* log = LOGDB_DATABASE::get_database();
    // This entry is keyed by the hierarchy path taken from the atom. It has no further fields:
    // being there is enough to mark the PLL.
    log->add_entry(LOGDB_PLL_MIF_MISMATCH, {add_pll(f, "marked")->get_instance_name()->get_hierarchy_path()});
    log->add_entry(LOGDB_PLL_COMPENSATED_INPUT, {"marked", "a"});
    // This replaces the entry before it instead of adding to it, so the cell reads b,c,d and not
    // a,b,c,d.
    log->add_entry(LOGDB_PLL_COMPENSATED_INPUT, {"marked", "b;c;d"});
    add_pll(f, "plain");
    RDB_OBJECT* table = f.panel(RPT_PANEL_PLL_SUMMARY);
    const std::string mismatch = " (mismatches detected between MIF file settings and PLL settings)";
    EXPECT_EQ(values_of(table, RDB_SCAN_CHAIN_MIF_FILE), (TEXT_ROW{RDB_NONE + mismatch, RDB_NONE}));
    EXPECT_EQ(values_of(table, RDB_COMPENSATED_INPUTS), (TEXT_ROW{"b,c,d", RDB_NONE}));

    const RDB_TABLE_OBJECT* cells = table->dynamic_cast_to_RDB_TABLE_OBJECT();
    int marked_rows = 0;
    for (int row = 0; row < cells->get_number_of_rows(); ++row) {
        // Cell 0 holds the label; marked is in cell 1 and plain in cell 2, in the order in which
        // they were added.
        if (cells->get_row(row).at(0).get_string() != RDB_SCAN_CHAIN_MIF_FILE)
            continue;
        ++marked_rows;
        EXPECT_EQ(cells->get_row(row).at(1).get_foreground(), RDB_COLOR_RED);
        EXPECT_EQ(cells->get_row(row).at(2).get_foreground(), RDB_COLOR_BLACK);
    }
    // Without this count the colour checks would pass silently if no row had the label.
    EXPECT_EQ(marked_rows, 1);
    LOGDB_DATABASE::unload_database();
}
