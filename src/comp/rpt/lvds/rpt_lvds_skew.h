// The pieces of the package-skew compensation panels: a channel's pin and pad, the package trace delays averaged over
// the migration chain, one channel row with the deviations of its group, and the group's summary row.
#pragma once

#include "platform/device/dev_types.h"
#include "platform/netlist/cdb_atom_node.h"

#include <cstdint>
#include <string>
#include <vector>

class DEV_PKG_INFO;
class RDB_TABLE_OBJECT;
class RPT_COLLECTOR;

// What a panel keeps for the rows of a group: the delays of the group's reference pin, and the largest deviations from
// them so far, before and after compensation. All in picoseconds.
struct RPT_LVDS_SKEW_ACCUMULATORS {
    std::int32_t reference_delay = 0;
    std::int32_t reference_compensated_delay = 0;
    std::int32_t largest_raw_deviation = 0;
    std::int32_t largest_compensated_deviation = 0;
    // Whether a row has set the two reference delays yet. The first row whose pin has a package pin does that, as the
    // reference channel may get no row or have no pad, and then the deviations would be measured against nothing.
    bool has_reference = false;
};

// The name of the pin that a transmitter drives, or "--". Sets the pad of every pin found; of several, the last counts.
std::string rpt_get_lvds_tx_skew_pin_text(const CDB_ATOM_NODE* atom, DEV_GLOBAL_ID& pad_id);
// The name of the pin that drives a receiver, a double-data-rate input register or a PLL, or "--". A PLL's LVDS
// output is followed to the reference-clock select of its fractional PLL. Sets the pad of the pin found.
std::string rpt_get_lvds_rx_skew_pin_text(const CDB_ATOM_NODE* atom, DEV_GLOBAL_ID& pad_id);

// The largest trace delay of the package's pins that have one; 0 for none.
int rpt_get_largest_package_pin_delay(const DEV_PKG_INFO& package);
// Whether two pins of the current device's package have different trace delays.
bool rpt_package_pin_delays_differ();
// The parts of the current device's migration chain.
std::vector<DEV_PART_ENUM> rpt_get_migration_part_list();
int rpt_count_migration_parts();

// Adds the row of `atom`: its name, its pin and the trace delay to add on the board at that pin, and raises the
// group's largest deviations from its reference pin. The flags say which way the channel goes. Answers the table.
RDB_TABLE_OBJECT& rpt_add_lvds_skew_row(const RPT_COLLECTOR& collector, const CDB_ATOM_NODE* atom,
                                        const CDB_ATOM_NODE* ref_tccs_node, RDB_TABLE_OBJECT& table, bool is_rx,
                                        bool is_tx, RPT_LVDS_SKEW_ACCUMULATORS& accumulators);
// The group's gain: by how much compensation shrinks its largest deviation.
std::vector<std::string> rpt_make_lvds_skew_summary_row(int largest_raw_deviation, int largest_compensated_deviation,
                                                        const std::string& unit);

// Whether the clock period of a channel, or twice that of a clock buffer, is above the limit under which the
// package skew does not count.
bool rpt_lvds_channel_period_above_limit(const CDB_ATOM_NODE* atom);
