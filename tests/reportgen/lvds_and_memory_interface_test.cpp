/*
 * Builds small netlists in memory, asks for a report panel and compares its cells with the
 * expected text, for the LVDS channel, package-skew and memory-interface panels. A REPORT_FIXTURE
 * joins a design, a device with its package, and the project's assignments. A test adds and
 * connects atoms, places pins where their trace delay matters, then calls f.panel, which reflects
 * the design as it stands at that call, so a test can change one attribute and ask again. Two
 * tests also use the shared log database, which they load before and unload after their checks. A
 * few call the row builder or the rate functions directly to see values the tables hide.
 */
#include "comp/rpt/lvds/rpt_lvds.h"
#include "comp/rpt/lvds/rpt_lvds_skew.h"
#include "comp/rpt/rpt_collector.h"
#include "comp/rpt/rpt_device_info.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_pkg_info.h"
#include "platform/device/dstr_text.h"
#include "platform/netlist/astr_text.h"
#include "platform/project/logdb_database.h"
#include "reportgen/report_fixture.h"

namespace {

// The one receiver is reported before and after its DPA clock input gets a source, so the second
// half proves that it leaves the plain table as well as entering the other. A panel with no rows
// comes back as null, not as a bare header. column_of gives the data cells without their heading,
// hence the single "serial".
TEST(LvdsPanels, AReceiverWithADpaClockIsInTheDpaTableOnly)
{
    REPORT_FIXTURE f(DEV_FAMILY_LOWBECK);
    CDB_ATOM_NODE* receiver = f.design.add(CDB_ATOM_LWB_LVDS_RX_ENUM, "rx");
    f.design.connect(f.design.input_pin("serial").signal, receiver, DB_DATA_IN);
    EXPECT_EQ(column_of(f.panel(RPT_PANEL_LVDS_RX), RDB_LVDS_POSITIVE_PIN), TEXT_ROW{"serial"});
    // A constant on this input is enough to make the receiver a DPA one; no clock net is needed.
    f.design.tie(true, receiver, DB_DPA_CORE_CLOCK);
    EXPECT_EQ(f.panel(RPT_PANEL_LVDS_RX), nullptr);
    EXPECT_EQ(column_of(f.panel(RPT_PANEL_LVDS_RX_DPA), RDB_LVDS_POSITIVE_PIN), TEXT_ROW{"serial"});
}

// A serial input tied to a constant has no pin, so its cell is "--" and the table is still built.
// An input with no source at all is a broken netlist for this panel and stops the run with an
// internal error from the RPT module whose text contains "oterm".
TEST(LvdsPanels, AReceiverInputMayBeTiedButNotLeftOpen)
{
    REPORT_FIXTURE f(DEV_FAMILY_LOWBECK);
    CDB_ATOM_NODE* receiver = f.design.add(CDB_ATOM_LWB_LVDS_RX_ENUM, "rx");
    CDB_ATOM_ITERM* serial = f.design.tie(false, receiver, DB_DATA_IN);
    EXPECT_EQ(column_of(f.panel(RPT_PANEL_LVDS_RX), RDB_LVDS_POSITIVE_PIN), TEXT_ROW{"--"});
    // The iterm returned by tie is kept for this step: the same input goes from a constant to
    // open, and nothing else in the design changes.
    serial->disconnect_from_source();
    EXPECT_INTERNAL_ERROR(f.panel(RPT_PANEL_LVDS_RX), "RPT", "oterm");
}

// The first LVDS generation names more inputs. Its cells follow the receiver layout even in the DPA table.
TEST(LvdsPanels, ReceiverInputsFollowTheLayoutOfTheBaseFamily)
{
    REPORT_FIXTURE f(DEV_FAMILY_DASKIN);
    CDB_ATOM_NODE* receiver = f.design.add(CDB_ATOM_DKN_LVDS_RX_ENUM, "rx");
    receiver->set(CGA_UINT_DATA_WIDTH, 4);
    f.design.connect(f.design.input_pin("serial").signal, receiver, DB_DATA_IN);
    f.design.tie(true, receiver, DB_CLOCK0);
    // Only the second enable gets a source. The first must then read RDB_NONE while "enable"
    // stands in the next cell, which would expose cells shifted by one column.
    f.design.connect(f.design.out(f.design.lut("enable")), receiver, DB_LVDS_ENABLE1);
    EXPECT_EQ(rows_of(f.panel(RPT_PANEL_LVDS_RX)),
              (TEXT_ROWS{{RDB_NAME, RDB_LVDS_CLOCK0, RDB_LVDS_ENABLE0, RDB_LVDS_ENABLE1, RDB_LVDS_DATA_WIDTH,
                          RDB_LVDS_POSITIVE_PIN, RDB_LVDS_DATA_RATE, RDB_LVDS_PLL},
                         {"rx", RDB_VCC, RDB_NONE, "enable", "4", "serial", "--", "--"}}));

    // The families change on the live fixture, so the receiver built above, with its width, serial
    // pin and tied clock, is rendered again under the new combination. Setting the DPA attribute
    // is what moves it here, without the DPA clock connection that the first test uses.
    f.compile.set_families(DEV_FAMILY_DASKIN, DEV_FAMILY_SORREL, DEV_FAMILY_SORREL);
    receiver->set(CGA_BOOL_ENABLE_DPA, true);
    f.design.tie(false, receiver, DB_SRESET);
    EXPECT_EQ(f.panel(RPT_PANEL_LVDS_RX), nullptr);
    // The empty first row means that this combination gives the table a header without cells,
    // while the data row keeps its eleven cells. RDB_GND is the reset tied just above, and RDB_VCC
    // is the clock tied before the first check.
    EXPECT_EQ(rows_of(f.panel(RPT_PANEL_LVDS_RX_DPA)),
              (TEXT_ROWS{{}, {"rx", RDB_VCC, RDB_NONE, RDB_NONE, RDB_GND, RDB_NONE, "4", "", "serial", "--", "--"}}));
}

// A recommended addition is the largest trace delay in the package minus the pin's own, so it is
// shared by all groups. The reduction in a group's last row is measured inside the group, from its
// first placed pin. The second group tells the two apart: its largest delay is 120, but its
// additions are taken from the 150 of the first group.
TEST(LvdsPanels, EachPllHasItsOwnGainFromItsFirstPlacedPin)
{
    REPORT_FIXTURE f(DEV_FAMILY_HALVERNV);
    constexpr int k_unplaced = -1;
    int count = 0;
    // The first element spells out its type because the list's element type is deduced from it;
    // the second can then be plain braces. count runs on across both groups, so the PLLs are
    // "pll0" and "pll3" and the transmitters "tx1" to "tx6", with no name used twice.
    for (const std::vector<int>& delays : {std::vector{100, 150, 130}, {k_unplaced, 110, 120}}) {
        CDB_ATOM_NODE* pll = f.design.add(CDB_ATOM_HALVERNV_PLL_LVDS_OUTPUT_ENUM, "pll" + std::to_string(count));
        for (const int delay : delays) {
            const std::string name = "tx" + std::to_string(++count);
            CDB_ATOM_NODE* transmitter = f.design.add(CDB_ATOM_HALVERNV_LVDS_TX_ENUM, name);
            f.design.connect(f.design.out(pll, DB_LVDS_CLOCK_OUT), transmitter, DB_CLOCK0);
            const TEST_PIN pin = f.design.output_pin(name + "_p", f.design.out(transmitter, DB_DATA_OUT));
            // The output pin already exists here and only its placement is skipped. The
            // transmitter therefore keeps its row, with "0ps", but it has no delay to serve as the
            // group's reference.
            if (delay == k_unplaced)
                continue;
            const TEST_IO io = f.device.add_io(0, count);
            f.device.package().edit_pin(io.pin_id).set_int_data(DEV_PIN_INT_TRACE_DELAY, delay);
            f.place(pin, io);
        }
    }
    // With 150 as the largest delay, pins of 100, 150 and 130 need 50, 0 and 20. In the second
    // group the unplaced pin shows 0, and 110 and 120 need 40 and 30. The blank cells belong to
    // the summary row that closes each group.
    const RDB_OBJECT* table = f.panel(RPT_PANEL_LVDS_TX_SKEW_COMPENSATION);
    EXPECT_EQ(column_of(table, RDB_LVDS_RECOMMENDED_TRACE_DELAY_ADDITION),
              (TEXT_ROW{"50ps", "0ps", "20ps", " ", "0ps", "40ps", "30ps", " "}));
    // The first group is measured from 100, and its farthest pin is 150, which gives 50. The
    // second skips its unplaced pin and is measured from 110, so 120 gives 10. Had it kept the
    // first group's reference or deviation, this value would be larger.
    EXPECT_EQ(column_of(table, RDB_LVDS_ESTIMATED_TCCS_REDUCTION),
              (TEXT_ROW{" ", " ", " ", "50ps", " ", " ", " ", "10ps"}));
}

// Each receiver group ends with the pin of its PLL's reference clock. A channel with DPA counts but has no row; when it
// comes first, the group's deviations are measured from the next pin, and no group sees those of the groups before it.
// A channel fed by logic has no pin to compensate.
TEST(LvdsPanels, ReceiverGroupsEndWithTheirReferenceClockPin)
{
    // Both markers are negative so that they cannot be mistaken for a trace delay. k_unplaced
    // still creates a pin, without a location; k_no_pin creates none and feeds the receiver from
    // logic.
    constexpr int k_unplaced = -1, k_no_pin = -2;
    struct CHANNEL {
        const char* name;
        int delay;
        bool uses_dpa = false;
    };
    // Each entry pairs the delay of the PLL's reference pin with the group's receivers in the
    // order they are added. That order matters, since the first pin that has both a row and a
    // location becomes the reference: rx1 in the first group, but rx6 in the third, because rx5
    // uses DPA.
    const std::vector<std::pair<int, std::vector<CHANNEL>>> k_groups = {
        {120, {{"rx1", 100}, {"rx2", 150, true}, {"rx3", 130}}},
        {k_unplaced, {{"rx4", 110}}},
        {115, {{"rx5", 140, true}, {"rx6", 110}, {"rx7", 125}, {"rx8", k_no_pin}}},
    };
    const auto build = [&](REPORT_FIXTURE& f, bool same_delays) {
        const auto add_pin = [&](const std::string& name, int delay) {
            const TEST_PIN pin = f.design.input_pin(name);
            if (delay != k_unplaced) {
                const TEST_IO io = f.device.add_io(0, 1);
                // With same_delays every placed pin gets a delay of 1, while placement and
                // connections stay as they are. The second build thus differs from the first in
                // the delay values alone.
                f.device.package().edit_pin(io.pin_id).set_int_data(DEV_PIN_INT_TRACE_DELAY, same_delays ? 1 : delay);
                f.place(pin, io);
            }
            return pin;
        };
        for (std::size_t group = 0; group < k_groups.size(); ++group) {
            const auto& [reference_delay, channels] = k_groups[group];
            CDB_ATOM_NODE* pll = f.design.add(CDB_ATOM_PLL_ENUM, "pll" + std::to_string(group));
            pll->set(CGA_TIME_INCLK0_PERIOD, BIG_TIME(20000));
            pll->set(CGA_INT_M, 20);
            // The reference pin is created before the group's receivers, yet its row is expected
            // after them, so the row order does not follow the order in which pins are created.
            f.design.connect(add_pin(pll->get_string_hpath() + "_ref", reference_delay).signal, pll, DB_CLOCK);
            for (const CHANNEL& channel : channels) {
                CDB_ATOM_NODE* receiver = f.design.add(CDB_ATOM_HALVERNV_LVDS_RX_ENUM, channel.name);
                receiver->set(CGA_BOOL_ENABLE_DPA, channel.uses_dpa);
                f.design.connect(f.design.out(pll, DB_OPORT_CLOCK_OUT), receiver, DB_CLOCK0);
                const std::string name = channel.name;
                // Just one branch of the conditional runs, so a channel without a pin leaves no
                // stray input pin in the design.
                f.design.connect(channel.delay == k_no_pin ? f.design.out(f.design.lut(name + "_logic"))
                                                           : add_pin(name + "_p", channel.delay).signal,
                                 receiver, DB_DATA_IN);
            }
        }
    };

    REPORT_FIXTURE f(DEV_FAMILY_HALVERNV);
    build(f, false);
    const RDB_OBJECT* table = f.panel(RPT_PANEL_LVDS_RX_SKEW_COMPENSATION);
    EXPECT_EQ(column_of(table, RDB_NAME),
              (TEXT_ROW{"rx1", "rx3", "pll0", " ", "rx4", "pll1", " ", "rx6", "rx7", "rx8", "pll2", " "}));
    // The largest delay is the 150 of rx2, which has no row itself. From it come 50 for rx1 (100),
    // 20 for rx3 (130) and 30 for the reference of pll0 (120). The unplaced reference of pll1 and
    // the logic-fed rx8 show "0ps", because neither has a delay to correct.
    EXPECT_EQ(column_of(table, RDB_LVDS_RECOMMENDED_TRACE_DELAY_ADDITION),
              (TEXT_ROW{"50ps", "20ps", "30ps", " ", "40ps", "0ps", " ", "40ps", "25ps", "0ps", "35ps", " "}));
    // In the first group, from rx1 at 100, rx3 deviates by 30 and the reference pin by 20, giving
    // 30; the 150 of rx2 would have made it 50. The second group has one placed pin and so no
    // deviation, shown as "-". The third is measured from rx6 at 110: rx7 gives 15 and the
    // reference pin 5. From rx5 at 140 it would have been 30.
    EXPECT_EQ(column_of(table, RDB_LVDS_ESTIMATED_SAMPLING_WINDOW_REDUCTION),
              (TEXT_ROW{" ", " ", " ", "30ps", " ", " ", "-", " ", " ", " ", " ", "15ps"}));

    // When no delay differs from another there is nothing to compensate, and the whole table,
    // header included, gives way to a single message row.
    REPORT_FIXTURE same(DEV_FAMILY_HALVERNV);
    build(same, true);
    EXPECT_EQ(rows_of(same.panel(RPT_PANEL_LVDS_RX_SKEW_COMPENSATION)),
              (TEXT_ROWS{{RDB_MESSAGES_STR}, {RDB_LVDS_PIN_DELAY_IS_NOT_AVAILABLE}}));
}

// Channels of double-data-rate registers behind a clock buffer. A transmitter that drives a pseudo-differential output
// is listed as that output.
TEST(LvdsPanels, RegisterChannelsBehindAClockBufferFormTheirOwnGroup)
{
    REPORT_FIXTURE f(DEV_FAMILY_HALVERNV);
    CDB_ATOM_NODE* pll = f.design.add(CDB_ATOM_PLL_ENUM, "pll");
    pll->set(CGA_TIME_INCLK0_PERIOD, BIG_TIME(20000));
    pll->set(CGA_INT_M, 20);
    // The registers take their clock from this buffer and not from the PLL itself, so the PLL's
    // group is complete only if the search for channels goes on through the buffer.
    CDB_ATOM_NODE* buffer = f.design.clock_buffer("buffer", f.design.out(pll, DB_OPORT_CLOCK_OUT));
    int count = 0;
    const auto place_pin = [&](const TEST_PIN& pin, int delay) {
        const TEST_IO io = f.device.add_io(0, ++count);
        f.device.package().edit_pin(io.pin_id).set_int_data(DEV_PIN_INT_TRACE_DELAY, delay);
        f.place(pin, io);
    };
    for (const auto& [name, delay, pseudo_differential] :
         std::initializer_list<std::tuple<std::string, int, bool>>{{"plain", 100, false}, {"paired", 160, true}}) {
        CDB_ATOM_NODE* ddio = f.design.add(CDB_ATOM_DDIO_OUT_ENUM, name);
        f.design.connect(f.design.out(buffer, DB_OPORT_CLOCK_OUT), ddio, DB_CLOCK_HIGH);
        CDB_ATOM_OTERM* data = f.design.out(ddio, DB_DATA_OUT);
        // The pin hangs on the pair's output here, not on the register's. The row is expected
        // under the name "paired_pair", which shows that the channel is named after the atom that
        // drives the pin.
        if (pseudo_differential) {
            CDB_ATOM_NODE* pair = f.design.add(CDB_ATOM_PSEUDO_DIFF_OUT_ENUM, name + "_pair");
            f.design.connect(data, pair, DB_DATA_IN);
            data = f.design.out(pair, DB_DATA_OUT);
        }
        place_pin(f.design.output_pin(name + "_p", data), delay);
    }
    const RDB_OBJECT* table = f.panel(RPT_PANEL_LVDS_TX_SKEW_COMPENSATION);
    EXPECT_EQ(column_of(table, RDB_NAME), (TEXT_ROW{"plain", "paired_pair", " "}));
    // The largest delay is 160, so "plain" at 100 needs 60 and the paired output needs none.
    // Measured from "plain", the raw deviation is also 60, and the additions remove all of it,
    // which is the gain in the summary row.
    EXPECT_EQ(column_of(table, RDB_LVDS_RECOMMENDED_TRACE_DELAY_ADDITION), (TEXT_ROW{"60ps", "0ps", " "}));
    EXPECT_EQ(column_of(table, RDB_LVDS_ESTIMATED_TCCS_REDUCTION), (TEXT_ROW{" ", " ", "60ps"}));
}

// A PLL that clocks only core logic leaves the table as it is, even while it holds no more than its header: the
// register channels of a later PLL, each behind its own clock buffer, stand under that header.
TEST(LvdsPanels, APllWithoutChannelsKeepsTheHeader)
{
    struct CASE {
        RPT_COLLECTOR_PANEL_ENUM panel;
        CDB_ATOM_TYPE channel_type;
        TEXT_ROWS rows;
    };
    // The two cases use the same pins and delays: 130 for the reference, 100 for "a" and 160 for
    // "b". The receiver table adds a row for the reference pin, with 160 - 130 = 30, and the
    // transmitter table has no such row. Both reductions are 60, the distance from "a" to "b".
    const CASE k_cases[] = {
        {RPT_PANEL_LVDS_RX_SKEW_COMPENSATION,
         CDB_ATOM_DDIO_IN_ENUM,
         {{RDB_NAME, RDB_PIN, RDB_LVDS_RECOMMENDED_TRACE_DELAY_ADDITION, RDB_LVDS_ESTIMATED_SAMPLING_WINDOW_REDUCTION},
          {"a", "a_p", "60ps", " "},
          {"b", "b_p", "0ps", " "},
          {"lvds_pll", "ref", "30ps", " "},
          {" ", " ", " ", "60ps"}}},
        {RPT_PANEL_LVDS_TX_SKEW_COMPENSATION,
         CDB_ATOM_DDIO_OUT_ENUM,
         {{RDB_NAME, RDB_PIN, RDB_LVDS_RECOMMENDED_TRACE_DELAY_ADDITION, RDB_LVDS_ESTIMATED_TCCS_REDUCTION},
          {"a", "a_p", "60ps", " "},
          {"b", "b_p", "0ps", " "},
          {" ", " ", " ", "60ps"}}},
    };
    for (const CASE& c : k_cases) {
        REPORT_FIXTURE f(DEV_FAMILY_HALVERNV);
        int count = 0;
        const auto place_pin = [&](const TEST_PIN& pin, int delay) {
            const TEST_IO io = f.device.add_io(0, ++count);
            f.device.package().edit_pin(io.pin_id).set_int_data(DEV_PIN_INT_TRACE_DELAY, delay);
            f.place(pin, io);
        };
        const auto add_pll = [&](const std::string& name) {
            CDB_ATOM_NODE* pll = f.design.add(CDB_ATOM_PLL_ENUM, name);
            pll->set(CGA_TIME_INCLK0_PERIOD, BIG_TIME(20000));
            pll->set(CGA_INT_M, 20);
            return pll;
        };
        // This PLL is added before the one with channels and clocks a single flip-flop through its
        // buffer. It must stay first, or the test no longer covers a PLL without channels that
        // meets a table holding only its header.
        CDB_ATOM_NODE* core_clock =
            f.design.clock_buffer("core_clock", f.design.out(add_pll("core_pll"), DB_OPORT_CLOCK_OUT));
        f.design.ff("core", f.design.input_pin("d").signal, f.design.out(core_clock, DB_OPORT_CLOCK_OUT));

        CDB_ATOM_NODE* pll = add_pll("lvds_pll");
        const TEST_PIN reference = f.design.input_pin("ref");
        f.design.connect(reference.signal, pll, DB_CLOCK);
        place_pin(reference, 130);
        for (const auto& [name, delay] : {std::pair{"a", 100}, {"b", 160}}) {
            CDB_ATOM_NODE* buffer =
                f.design.clock_buffer(std::string(name) + "_clock", f.design.out(pll, DB_OPORT_CLOCK_OUT));
            CDB_ATOM_NODE* channel = f.design.add(c.channel_type, name);
            const std::string pin = std::string(name) + "_p";
            // The two register kinds differ in direction and in clock port: an input register is
            // clocked on DB_CLOCK and fed by an input pin, an output register is clocked on
            // DB_CLOCK_HIGH and drives an output pin.
            if (c.channel_type == CDB_ATOM_DDIO_IN_ENUM) {
                f.design.connect(f.design.out(buffer, DB_OPORT_CLOCK_OUT), channel, DB_CLOCK);
                const TEST_PIN data = f.design.input_pin(pin);
                f.design.connect(data.signal, channel, DB_DATA_IN);
                place_pin(data, delay);
            } else {
                f.design.connect(f.design.out(buffer, DB_OPORT_CLOCK_OUT), channel, DB_CLOCK_HIGH);
                place_pin(f.design.output_pin(pin, f.design.out(channel, DB_DATA_OUT)), delay);
            }
        }
        // The panel value is printed on a mismatch, since the loop otherwise does not tell which
        // of the two cases failed.
        EXPECT_EQ(rows_of(f.panel(c.panel)), c.rows) << c.panel;
    }
}

// One group's rows, straight from the row builder: the first placed pin is the reference, and a channel without a pin
// recommends nothing and leaves the deviations as they are. With a migration chain only the chain's packages count:
// additions of 7 and 8 give 7, and the pin's delay is that of the last package.
TEST(LvdsPanels, SkewRowsMeasureTheGroupFromItsFirstPlacedPin)
{
    REPORT_FIXTURE f(DEV_FAMILY_HALVERNV);
    const auto add_transmitter = [&](const std::string& name, std::optional<int> delay) {
        CDB_ATOM_NODE* transmitter = f.design.add(CDB_ATOM_HALVERNV_LVDS_TX_ENUM, name);
        // The output of this transmitter feeds a LUT, so the channel has no pin to look up and its
        // pin cell is "--". An unplaced pin differs from this: it keeps its name in the table.
        if (name == "logic") {
            f.design.lut("core", {f.design.out(transmitter, DB_DATA_OUT)});
            return transmitter;
        }
        const TEST_PIN pin = f.design.output_pin(name + "_p", f.design.out(transmitter, DB_DATA_OUT));
        if (delay) {
            const TEST_IO io = f.device.add_io(0, static_cast<int>(f.device.ios().size()) + 1);
            f.device.package().edit_pin(io.pin_id).set_int_data(DEV_PIN_INT_TRACE_DELAY, *delay);
            f.place(pin, io);
        }
        return transmitter;
    };
    // A braced list is evaluated from left to right, so "a" is placed first and the first entry of
    // ios() is its pin, on which the migration part below relies. The channels without a delay
    // stand after "a" and before "b", where a wrongly reset reference would show up in the
    // deviations.
    const std::vector<CDB_ATOM_NODE*> channels = {add_transmitter("a", 130), add_transmitter("unplaced", std::nullopt),
                                                  add_transmitter("logic", std::nullopt), add_transmitter("b", 100),
                                                  add_transmitter("c", 160)};
    const RPT_DEVICE_INFO info;
    const RPT_COLLECTOR collector(f.compile.facade(), &info);
    // Every channel goes through the same accumulators, passed by reference, so the reference and
    // the largest deviations carry over from row to row. A new group needs fresh accumulators,
    // which is why the migration check below starts with its own.
    const auto build = [&](RPT_LVDS_SKEW_ACCUMULATORS& accumulators) {
        RPT_TABLE table = RPT_COLLECTOR::new_table("skew");
        for (CDB_ATOM_NODE* channel : channels)
            rpt_add_lvds_skew_row(collector, channel, channels.front(), *table, false, true, accumulators);
        return table;
    };

    RPT_LVDS_SKEW_ACCUMULATORS accumulators;
    EXPECT_EQ(rows_of(build(accumulators).get()), (TEXT_ROWS{{"a", "a_p", "30ps", " "},
                                                             {"unplaced", "unplaced_p", "0ps", " "},
                                                             {"logic", "--", "0ps", " "},
                                                             {"b", "b_p", "60ps", " "},
                                                             {"c", "c_p", "0ps", " "}}));
    // The reference "a" has 130 and an addition of 30, so 160 once compensated. "b" at 100 and "c"
    // at 160 both lie 30 from it, the raw maximum. With their additions of 60 and 0 both reach
    // 160, which leaves a compensated deviation of 0.
    EXPECT_EQ(std::tuple(accumulators.reference_delay, accumulators.reference_compensated_delay,
                         accumulators.largest_raw_deviation, accumulators.largest_compensated_deviation),
              std::tuple(130, 160, 30, 0));
    // The summary shows the raw deviation less the compensated one: 30 - 0 gives "30ps".
    EXPECT_EQ(rpt_make_lvds_skew_summary_row(30, 0, "ps"), (std::vector<std::string>{" ", " ", " ", "30ps"}));

    // Two packages of the chain: largest delays 20 and 30; the pin of "a" has 13 and 22.
    const int pin = f.device.ios().front().pin_id;
    // Each package gets pins up to one past that of "a", so that the extra pin can hold the
    // largest delay. The first then gives 20 - 13 = 7 and the second 30 - 22 = 8. The fixture's
    // own package, where "a" needs 30, must no longer have a say.
    for (const auto& [largest, delay] : {std::pair{20, 13}, {30, 22}}) {
        DEV_PKG_INFO package;
        for (int index = 0; index <= pin + 1; ++index)
            package.add_pin("P" + std::to_string(index));
        package.edit_pin(pin).set_int_data(DEV_PIN_INT_TRACE_DELAY, delay);
        package.edit_pin(pin + 1).set_int_data(DEV_PIN_INT_TRACE_DELAY, largest);
        f.device.device().get_migration_info()->add_part(f.device.part(), std::move(package), {});
    }
    EXPECT_EQ(rpt_count_migration_parts(), 2);
    RPT_LVDS_SKEW_ACCUMULATORS migrated;
    // This table comes straight from the row builder and has no header, so its first row is
    // already that of "a". The smaller addition, 7, wins, and the compensated delay mixes both
    // packages: 22 from the last one plus 7 makes 29.
    EXPECT_EQ(rows_of(build(migrated).get()).front(), (TEXT_ROW{"a", "a_p", "7ps", " "}));
    EXPECT_EQ(std::pair(migrated.reference_delay, migrated.reference_compensated_delay), std::pair(22, 29));
    // The node passed as the group's reference may not be null; the builder checks it and stops
    // the run.
    EXPECT_INTERNAL_ERROR(rpt_add_lvds_skew_row(collector, channels.front(), nullptr, *RPT_COLLECTOR::new_table("skew"),
                                                false, true, migrated),
                          "RPT", "ref_tccs_node !=0");
}

// The panels first show what the atoms say, then the rows of the log once one is loaded. The
// column set follows the design: a chain length on one DLL adds that column for both, and "dll_b",
// which has none, leaves the cell blank. Jitter reduction changes the cycles to lock from 256 to
// 1280.
TEST(MemoryInterfacePanels, CellsStandUnderTheirHeadersUntilTheLogReplacesThem)
{
    REPORT_FIXTURE f(DEV_FAMILY_LOWBECK);
    CDB_ATOM_NODE* dll = f.design.add(CDB_ATOM_LWB_DLL_ENUM, "dll_a");
    dll->set(CGA_UINT_DLL_DELAY_CHAIN_LENGTH, 8);
    f.design.add(CDB_ATOM_LWB_DLL_ENUM, "dll_b")->set(CGA_BOOL_JITTER_REDUCTION, true);
    for (const int tap_setting : {3, 9}) {
        CDB_ATOM_NODE* dqs = f.design.add(CDB_ATOM_LWB_IO_ENUM, "dqs" + std::to_string(tap_setting));
        dqs->set(CGA_BOOL_IS_DQS, true);
        dqs->set(CGA_ENUM_DQSOUT_MODE, tap_setting);
        f.design.connect(f.design.out(dll, DB_DATA_OUT), dqs, DB_DELAY_CTRL_IN);
    }
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_DLL_SUMMARY)),
              (TEXT_ROWS{{"dll_a", "--", "256", "8"}, {"dll_b", "--", "1280", ""}}));
    // Setting 3 stands for a chain length of 2, as the strobe test further down shows. Out of the
    // DLL's 8 stages that is 2 * 360 / 8 = 90 degrees. Setting 9 gives no phase shift.
    EXPECT_EQ(column_of(f.panel(RPT_PANEL_DQS_SUMMARY), RDB_TBLHDR_DQS_DLL_PHASE_SHIFT),
              (TEXT_ROW{"90.00 degrees", "0.00 degrees"}));

    LOGDB_DATABASE::initialize("memory_interface_panels", LOGDB_TYPE_FITTER);
    ASSERT_TRUE(LOGDB_DATABASE::load_database());
    LOGDB_DATABASE::get_database()->add_entry(LOGDB_DLL, {"logged dll"});
    LOGDB_DATABASE::get_database()->add_entry(LOGDB_DQS, {"logged dqs"});
    // The entry has two fields, yet the panel is expected to build three data rows from it, so a
    // short entry must not stop the report.
    LOGDB_DATABASE::get_database()->add_entry(LOGDB_TRANSCEIVER_RECONFIGURATION, {"1", "short entry"});
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_DLL_SUMMARY)), TEXT_ROWS{{"logged dll"}});
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_DQS_SUMMARY)), TEXT_ROWS{{"logged dqs"}});
    EXPECT_EQ(data_rows_of(f.panel(RPT_PANEL_HSSI_RECONFIG)).size(), 3u);
    // The atoms' table is built before the log replaces it, so a DLL that cannot be shown still stops the run.
    dll->set(CGA_ENUM_DLL_PHASE_SHIFT, 3);
    EXPECT_INTERNAL_ERROR(f.panel(RPT_PANEL_DLL_SUMMARY), "RPT", "Illegal DLL phase shift");
    // The database is shared and outlives the fixture, so logged rows would replace those of later
    // tests if it stayed loaded. The checks above it are EXPECT macros, which do not leave the
    // test on a mismatch, so this line is still reached.
    LOGDB_DATABASE::unload_database();
}

// One cell for each column: an offset mode other than the static one has no static offset.
TEST(MemoryInterfacePanels, AStaticOffsetIsShownOnlyInTheStaticMode)
{
    constexpr int k_static = 0, k_dynamic = 2;
    REPORT_FIXTURE f(DEV_FAMILY_LOWBECK);
    // The DLLs are added in reverse order of name, and the expected rows run from "a" to "c", so
    // the table is sorted by name. "b" carries an offset of 5 that its mode makes meaningless and
    // shows RDB_NOT_APPLICABLE; "c" is in the static mode without an offset and is left blank.
    const std::tuple<const char*, int, std::optional<int>> k_dlls[] = {
        {"c", k_static, std::nullopt}, {"b", k_dynamic, 5}, {"a", k_static, 5}};
    for (const auto& [name, mode, offset] : k_dlls) {
        CDB_ATOM_NODE* dll = f.design.add(CDB_ATOM_LWB_DLL_ENUM, name);
        dll->set(CGA_ENUM_DLL_OFFSETCTRLOUT_MODE, mode);
        if (offset)
            dll->set(CGA_INT_DLL_STATIC_OFFSET, *offset);
    }
    const std::string fixed = astr_get_user_string("CDB_LWB_DLL_OFFSETCTRLOUT_MODE_ENUM", k_static),
                      dynamic = astr_get_user_string("CDB_LWB_DLL_OFFSETCTRLOUT_MODE_ENUM", k_dynamic);
    EXPECT_EQ(rows_of(f.panel(RPT_PANEL_DLL_SUMMARY)),
              (TEXT_ROWS{{RDB_TBLHDR_DLL, RDB_TBLHDR_DLL_LOCATION, RDB_TBLHDR_DLL_CYCLES_NEEDED_TO_LOCK,
                          RDB_TBLHDR_DLL_OFFSETCTRLOUT_MODE, RDB_TBLHDR_DLL_STATIC_OFFSET},
                         {"a", RDB_NONE, "256", fixed, "5"},
                         {"b", RDB_NONE, "256", dynamic, RDB_NOT_APPLICABLE},
                         {"c", RDB_NONE, "256", fixed, ""}}));
}

TEST(MemoryInterfacePanels, AStrobeWithoutADelayChainHasNoPhase)
{
    REPORT_FIXTURE f(DEV_FAMILY_LOWBECK);
    CDB_ATOM_NODE* dll = f.design.add(CDB_ATOM_LWB_DLL_ENUM, "dll");
    // A length of zero would be the divisor when the phase is worked out, so the panel has to fall
    // back to "0.00 degrees". The strobe's own chain length comes from its setting and stays at 2.
    dll->set(CGA_UINT_DLL_DELAY_CHAIN_LENGTH, 0);
    CDB_ATOM_NODE* dqs = f.design.add(CDB_ATOM_LWB_IO_ENUM, "dqs");
    dqs->set(CGA_BOOL_IS_DQS, true);
    dqs->set(CGA_ENUM_DQSOUT_MODE, 3);
    f.design.connect(f.design.out(dll, DB_DATA_OUT), dqs, DB_DELAY_CTRL_IN);
    const auto record = record_of(f.panel(RPT_PANEL_DQS_SUMMARY), "dqs");
    EXPECT_EQ(record.at(RDB_TBLHDR_DQS_DLL_PHASE_SHIFT), "0.00 degrees");
    EXPECT_EQ(record.at(RDB_TBLHDR_DQS_DELAY_CHAIN_LENGTH), "2");
}

// One level is five spaces: the capture clock stands at the margin, the strobe under it, and the
// data pins at ten. The clock is found through the register that "dq_in" feeds. Without such a
// register the strobe itself moves to the margin, as the next test shows.
TEST(MemoryInterfacePanels, PinsAreIndentedUnderTheirCaptureClock)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    const TEST_PIN strobe = f.design.input_pin("dqs");
    strobe.pad->set(CGA_BOOL_IS_DQS, true);
    f.design.output_pin("dq_out", f.design.out(f.design.lut("data")));
    CDB_ATOM_NODE* capture = f.design.add(CDB_ATOM_DKN_IO_REGISTER_ENUM, "capture");
    f.design.connect(f.design.input_pin("dq_in").signal, capture, DB_CLOCK_ENABLE);
    f.design.connect(f.design.out(f.design.lut("clock")), capture, DB_CLOCK);
    for (const char* pin : {"dq_out", "dq_in"})
        f.compile.assign({.variable = ACF_DQ_GROUP, .value = "9", .target = pin, .source = "dqs"});
    EXPECT_EQ(column_of(f.panel(RPT_PANEL_MEMPHY_SUMMARY), RDB_TBLHDR_KORMEMPHY_IO_PAD_NAME),
              (TEXT_ROW{"clock", "     dqs", "          dq_out", "          dq_in"}));
}

// The delay chains and the termination are settings that every pad and buffer has; a strength assigned to a pin is held
// by its output buffer.
TEST(MemoryInterfacePanels, PinsShowTheSettingsOfTheirPadAndBuffers)
{
    constexpr auto k_termination = DEV_OCT_IMPEDANCE_MATCHING_SERIES_50_OHMS_WITH_CALIBRATION;
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    const TEST_PIN strobe = f.design.input_pin("dqs");
    strobe.pad->set(CGA_BOOL_IS_DQS, true);
    strobe.pad->set(CGA_UINT_PAD_TO_CORE_DELAY_CHAIN0, 3);
    strobe.pad->set(CGA_UINT_PAD_TO_CORE_DELAY_CHAIN1, 3);
    const TEST_PIN data = f.design.output_pin("dq", f.design.out(f.design.lut("data")));
    data.pad->set(CGA_UINT_PAD_TO_CORE_DELAY_CHAIN0, 3);
    data.pad->set(CGA_UINT_PAD_TO_CORE_DELAY_CHAIN1, 5);
    data.output_buffer->set(CGA_ENUM_CURRENT_STRENGTH_ENUM, DEV_CURRENT_STRENGTH_8MA);
    data.output_buffer->set(CGA_ENUM_OCT_TYPE, k_termination);
    f.compile.assign({.variable = ACF_DQ_GROUP, .value = "8", .target = "dq", .source = "dqs"});

    const RDB_OBJECT* table = f.panel(RPT_PANEL_MEMPHY_SUMMARY);
    EXPECT_EQ(column_of(table, RDB_TBLHDR_KORMEMPHY_IO_PAD_NAME), (TEXT_ROW{"dqs", "     dq"}));
    // Two equal chain settings are merged into one number, so 3 and 3 give "3", while 3 and 5 are
    // listed as "3, 5".
    EXPECT_EQ(column_of(table, RDB_TBLHDR_KORMEMPHY_DELAY_CHAIN), (TEXT_ROW{"3", "3, 5"}));
    EXPECT_EQ(
        column_of(table, RDB_TBLHDR_KORMEMPHY_CURRENT_STRENGTH),
        (TEXT_ROW{dstr_get_user_string(DEV_CURRENT_STRENGTH_DEFAULT), dstr_get_user_string(DEV_CURRENT_STRENGTH_8MA)}));
    // The strobe is an input pin with no termination set, so its cell is blank, and its strength
    // above falls back to the default text. An absent attribute is accepted there, but not on the
    // output buffer of a data pin, as the next step checks.
    EXPECT_EQ(column_of(table, RDB_TBLHDR_KORMEMPHY_OCT), (TEXT_ROW{"", dstr_get_user_string(k_termination)}));

    data.output_buffer->parameters().erase(CGA_ENUM_OCT_TYPE);
    EXPECT_INTERNAL_ERROR(
        f.panel(RPT_PANEL_MEMPHY_SUMMARY), "RPT",
        "cga_current_interface()->get_enum_data(io_output_buffer, CGA_ENUM_OCT_TYPE, &oct_imedance_matching_autil)");
    // The termination erased above is still missing, yet a different check is expected to fail
    // now: the strobe has the first row, and its delay chains are read before the settings of the
    // data pin below it.
    strobe.pad->parameters().erase(CGA_UINT_PAD_TO_CORE_DELAY_CHAIN1);
    EXPECT_INTERNAL_ERROR(
        f.panel(RPT_PANEL_MEMPHY_SUMMARY), "RPT",
        "cga_current_interface()->get_uint_data(io_pad, CGA_UINT_PAD_TO_CORE_DELAY_CHAIN1, &delay_chain1_value)");
}

TEST(MemoryInterfacePanels, ClockDelayControlsNameTheirPinAndSetting)
{
    REPORT_FIXTURE f(DEV_FAMILY_SORREL);
    EXPECT_EQ(f.panel(RPT_PANEL_CLK_DELAY_CTRL), nullptr);
    // A missing setting and -1 both read "N/A", while 0 is a real setting and reads "0". A test
    // for zero in place of a test for a negative value would merge the two.
    const std::pair<const char*, std::optional<int>> k_settings[] = {
        {"absent", std::nullopt}, {"unset", -1}, {"zero", 0}, {"five", 5}};
    for (const auto& [name, setting] : k_settings) {
        CDB_ATOM_NODE* control = f.design.add(CDB_ATOM_CLK_DELAY_CTRL_ENUM, name);
        const TEST_PIN pin = f.design.input_pin(std::string(name) + "_pin");
        f.design.connect(f.design.out(pin.pad, DB_PAD_OUT), control, DB_CLOCK);
        if (setting)
            control->set(CGA_INT_CLK_DELAY_CHAIN_SETTING, *setting);
    }
    const RDB_OBJECT* table = f.panel(RPT_PANEL_CLK_DELAY_CTRL);
    EXPECT_EQ(column_of(table, RDB_TBLHDR_CLK_DELAY_CTRL_DELAY_CHAIN_SETTING), (TEXT_ROW{"N/A", "N/A", "0", "5"}));
    EXPECT_EQ(column_of(table, RDB_TBLHDR_CLK_DELAY_CTRL_SOURCE_IO),
              (TEXT_ROW{"absent_pin", "unset_pin", "zero_pin", "five_pin"}));

    // The four controls above stay valid, so both errors below come from this one. Its clock must
    // lead back to a pin: a LUT fails that check, and the constant that then replaces it fails an
    // earlier one, on the connection itself.
    CDB_ATOM_NODE* from_logic = f.design.add(CDB_ATOM_CLK_DELAY_CTRL_ENUM, "from_logic");
    f.design.connect(f.design.out(f.design.lut("logic")), from_logic, DB_CLOCK);
    EXPECT_INTERNAL_ERROR(f.panel(RPT_PANEL_CLK_DELAY_CTRL), "RPT", "(src_atom != 0) && src_atom->is_pin()");
    f.design.tie(false, from_logic, DB_CLOCK);
    EXPECT_INTERNAL_ERROR(f.panel(RPT_PANEL_CLK_DELAY_CTRL), "RPT",
                          "::cdb_is_connected(iterm) && !iterm->is_vcc_or_gnd()");
}

// No atom contributes to this panel: with the log loaded but empty it is null. Logged rows keep
// the order in which they were added, "dq1" before "dq0", and a row of three fields stays at three
// cells under a header of thirteen.
TEST(MemoryInterfacePanels, TheDqTableIsTheLoggedRowsOnly)
{
    REPORT_FIXTURE f(DEV_FAMILY_LOWBECK);
    LOGDB_DATABASE::initialize("dq_panel", LOGDB_TYPE_FITTER);
    ASSERT_TRUE(LOGDB_DATABASE::load_database());
    EXPECT_EQ(f.panel(RPT_PANEL_DQ_SUMMARY), nullptr);
    for (const char* dq : {"dq1", "dq0"})
        LOGDB_DATABASE::get_database()->add_entry(LOGDB_DQ, {dq, "DQ", "x8"});
    const RDB_OBJECT* table = f.panel(RPT_PANEL_DQ_SUMMARY);
    EXPECT_EQ(rows_of(table).at(0).size(), 13u);
    EXPECT_EQ(data_rows_of(table), (TEXT_ROWS{{"dq1", "DQ", "x8"}, {"dq0", "DQ", "x8"}}));
    LOGDB_DATABASE::unload_database();
}

// A transmitter of the first LVDS generation, its clock from a PLL, or a FIFO channel that serializes by itself.
TEST(LvdsPanels, TransmittersShowTheirSourcesPinRateAndPll)
{
    struct CASE {
        DEV_FAMILY_ENUM family;
        bool is_fifo;
        TEXT_ROW header;
        TEXT_ROW row;
    };
    const TEXT_ROW k_header = {
        RDB_NAME,           RDB_LVDS_CLOCK0, RDB_LVDS_ENABLE0, RDB_LVDS_DATA_WIDTH, RDB_LVDS_POSITIVE_PIN,
        RDB_LVDS_DATA_RATE, RDB_LVDS_PLL};
    // The rate is the same in each case: an input period of 20000 ps divided by a multiplier of 20
    // is 1000 ps per bit, or 1000.0 Mbps. In the second case the header is empty and the clock,
    // enable and width cells are blank, though the netlist is built exactly as in the first.
    const CASE k_cases[] = {
        {DEV_FAMILY_DASKIN, false, k_header, {"tx", "pll[0]", RDB_NONE, "4", "tx_pin", "1000.0 Mbps", "pll"}},
        {DEV_FAMILY_SORREL, false, {}, {"tx", "", "", "", "tx_pin", "1000.0 Mbps", "pll"}},
        {DEV_FAMILY_OBRELV, true, k_header, {"tx", "pll[0]", "enable", "8", "tx_pin", "1000.0 Mbps", "pll"}},
    };
    for (const CASE& c : k_cases) {
        REPORT_FIXTURE f(c.family);
        CDB_ATOM_NODE* pll = f.design.add(CDB_ATOM_PLL_ENUM, "pll");
        pll->set(CGA_TIME_INCLK0_PERIOD, BIG_TIME(20000));
        pll->set(CGA_INT_M, 20);
        CDB_ATOM_NODE* tx = f.design.add(c.is_fifo ? CDB_ATOM_IR_FIFO_USERDES_ENUM : CDB_ATOM_DKN_LVDS_TX_ENUM, "tx");
        if (c.is_fifo) {
            tx->set(CGA_ENUM_A_RB_FIFO_MODE, CDB_A_RB_FIFO_MODE_SERIALIZER_MODE);
            tx->set(CGA_BOOL_IR_FIFO_USERDES_A_RB_TX_OUTCLK, false);
            tx->set(CGA_UINT_IR_FIFO_USERDES_A_RB_DATA_WIDTH, 8);
            f.design.connect(f.design.out(pll, DB_OPORT_CLOCK_OUT), tx, DB_IR_FIFO_LVDS_CLOCK);
            f.design.connect(f.design.out(f.design.lut("enable")), tx, DB_FIFO_ENABLE);
            f.design.output_pin("tx_pin", f.design.out(tx, DB_FIFO_DATA_OUT));
        } else {
            tx->set(CGA_UINT_DATA_WIDTH, 4);
            f.design.connect(f.design.out(pll, DB_OPORT_CLOCK_OUT), tx, DB_CLOCK0);
            f.design.output_pin("tx_pin", f.design.out(tx, DB_DATA_OUT));
        }
        const RDB_OBJECT* table = f.panel(RPT_PANEL_LVDS_TX);
        EXPECT_EQ(rows_of(table), (TEXT_ROWS{c.header, c.row})) << c.family;

        // This attribute turns the FIFO into a clock output, which is not a data channel, so the
        // table loses its only row and the panel is null. The other transmitters are given it too,
        // but nothing is checked for them.
        tx->set(CGA_BOOL_IR_FIFO_USERDES_A_RB_TX_OUTCLK, true);
        if (c.is_fifo) {
            EXPECT_EQ(f.panel(RPT_PANEL_LVDS_TX), nullptr);
        }
    }
}

} // namespace

// Receivers clocked through a fractional PLL end with the pin of its reference clock: the select's connected clock
// input of the lowest index.
TEST(LvdsPanels, AFractionalPllsReferencePinIsItsSelectsFirstConnectedInput)
{
    REPORT_FIXTURE f(DEV_FAMILY_HALVERNV);
    const auto add_pin = [&](const std::string& name, int delay) {
        const TEST_PIN pin = f.design.input_pin(name);
        const TEST_IO io = f.device.add_io(0, 1);
        f.device.package().edit_pin(io.pin_id).set_int_data(DEV_PIN_INT_TRACE_DELAY, delay);
        f.place(pin, io);
        return pin.signal;
    };
    CDB_ATOM_NODE* select = f.design.add(CDB_ATOM_HALVERNV_PLL_REFCLK_SELECT_ENUM, "select");
    // Input 2 is connected before input 1, so "first" can win only by its index and not by the
    // order of connection. Both pins have a delay of 100, so the pin column alone tells which was
    // taken.
    f.design.connect(add_pin("second", 100), select, DB_REFCLK_SELECT_CLKIN, 2);
    f.design.connect(add_pin("first", 100), select, DB_REFCLK_SELECT_CLKIN, 1);
    CDB_ATOM_NODE* pll = f.design.add(CDB_ATOM_HALVERNV_FRACTIONAL_PLL_ENUM, "pll");
    f.design.connect(f.design.out(select, DB_REFCLK_SELECT_OUT), pll, DB_REF_CLOCK_IN);
    CDB_ATOM_NODE* counter = f.design.add(CDB_ATOM_HALVERNV_PLL_OUTPUT_COUNTER_ENUM, "counter");
    counter->set(CGA_ENUM_PLL_C_CNT_FPLL_SRC, 0);
    f.design.connect(f.design.out(pll, DB_VCO_PHASES_OUT), counter, DB_VCO0_PHASES_IN);
    // The clock passes from the select through the PLL, a counter and this output to the
    // receivers. The reference row is named after this last atom, the one that drives the
    // receivers' clock inputs, while its pin is found by walking the whole path back.
    CDB_ATOM_NODE* output = f.design.add(CDB_ATOM_HALVERNV_PLL_LVDS_OUTPUT_ENUM, "lvds_clock");
    f.design.connect(f.design.out(counter, DB_COUNTER_CLOCK_OUT), output, DB_LVDS_COUNTER_IN);
    for (const auto& [name, delay] : {std::pair{"rx1", 120}, std::pair{"rx2", 150}}) {
        CDB_ATOM_NODE* receiver = f.design.add(CDB_ATOM_HALVERNV_LVDS_RX_ENUM, name);
        f.design.connect(f.design.out(output, DB_LVDS_CLOCK_OUT), receiver, DB_CLOCK0);
        f.design.connect(add_pin(std::string(name) + "_p", delay), receiver, DB_DATA_IN);
    }
    const RDB_OBJECT* table = f.panel(RPT_PANEL_LVDS_RX_SKEW_COMPENSATION);
    EXPECT_EQ(column_of(table, RDB_NAME), (TEXT_ROW{"rx1", "rx2", "lvds_clock", " "}));
    EXPECT_EQ(column_of(table, RDB_PIN), (TEXT_ROW{"rx1_p", "rx2_p", "first", " "}));
}

// A channel's data rate comes from its PLL's output period in whole picoseconds; the rate that the package-skew panels
// compare with their limit comes from the unrounded period.
TEST(LvdsPanels, TheDataRateAndTheClockRateOfAChannel)
{
    REPORT_FIXTURE f(DEV_FAMILY_HALVERNV);
    CDB_ATOM_NODE* pll = f.design.add(CDB_ATOM_BORELL_PLL_ENUM, "pll");
    pll->set(CGA_TIME_INCLK0_PERIOD, BIG_TIME(1000));
    pll->set(CGA_INT_VEC_PLL_MULTIPLY_BY, {3});
    pll->set(CGA_INT_VEC_PLL_DIVIDE_BY, {1});
    CDB_ATOM_NODE* receiver = f.design.add(CDB_ATOM_HALVERNV_LVDS_RX_ENUM, "rx");
    f.design.connect(f.design.out(pll, DB_OPORT_CLOCK_OUT), receiver, DB_CLOCK0);
    // The input period is 1000 ps and the ratio 3 to 1, so the output period is 333.333 ps. Cut to
    // 333 ps it gives 1000000 / 333 = 3003.0 Mbps; unrounded it gives 3000.0 Mbps. The two
    // functions are therefore not interchangeable when a rate is compared with a limit.
    EXPECT_EQ(rpt_get_lvds_data_rate_text(receiver, false), "3003.0 Mbps");
    BIG_TIME time;
    EXPECT_EQ(rpt_get_lvds_clock_rate(receiver, time), "3000.0 Mbps");
    EXPECT_EQ(time.to_string(TIME_UNIT_FS, 0), "333333 fs");

    // A source of another kind leaves the time as it was.
    CDB_ATOM_NODE* other = f.design.add(CDB_ATOM_HALVERNV_LVDS_RX_ENUM, "other");
    f.design.connect(f.design.out(f.design.lut("logic")), other, DB_CLOCK0);
    // The returned text is made from the time passed in, so it repeats the 3000.0 Mbps of the
    // receiver before it. A caller that reuses one variable for several channels carries the old
    // rate along.
    EXPECT_EQ(rpt_get_lvds_clock_rate(other, time), "3000.0 Mbps");

    CDB_ATOM_NODE* tied = f.design.add(CDB_ATOM_HALVERNV_LVDS_RX_ENUM, "tied");
    f.design.tie(false, tied, DB_CLOCK0);
    // A clock input tied to a constant has no driving output, and a LUT has no clock source to
    // start from. Both stop the run, each at its own check, in contrast to the channel clocked by
    // logic above.
    EXPECT_INTERNAL_ERROR(rpt_get_lvds_clock_rate(tied, time), "RPT", "oterm != 0");
    EXPECT_INTERNAL_ERROR(rpt_get_lvds_clock_rate(f.design.lut("unclocked"), time), "RPT", "source_atom != 0");
}
