// The trace delay to add on the board so that the pins which one PLL clocks all have the same delay.
#include "comp/rpt/lvds/rpt_lvds.h"
#include "comp/rpt/rpt_collector.h"
#include "platform/base/ini_settings.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dev_pkg_info.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_pll_util.h"
#include "platform/toolbox/cut_rpt_utility.h"

namespace {

using ATOM = const CDB_ATOM_NODE*;
enum DIRECTION { RX, TX };

std::set<int> get_trace_delays(const DEV_PKG_INFO& package)
{
    std::set<int> delays;
    for (int pin = 0; pin < package.get_number_of_pins(); ++pin)
        if (package.is_valid_pin_int_enum(pin, DEV_PIN_INT_TRACE_DELAY))
            delays.insert(package.get_pin_int_data(pin, DEV_PIN_INT_TRACE_DELAY));
    return delays;
}

// The packages of the migration chain, or without one the device's own.
class PACKAGES {
public:
    struct DELAY {
        int in_package, addition;
    };

    explicit PACKAGES(const DEV_DEVICE& device) : m_pads(*device.get_pad_info())
    {
        const DEV_MIGRATION_INFO* migration = device.get_migration_info();
        for (int i = 0; i < migration->get_number_of_migratable_parts(); ++i)
            add(migration->get_pkg_info_of(i));
        if (m_largest_delays.empty())
            add(device.get_pkg_info());
    }

    // Nothing for null, and for a pin without a pad or a package pin.
    std::optional<DELAY> get_delay(ATOM pin) const
    {
        const DEV_PAD* pad = pin ? m_pads.get_pad_by_global_id(pin->get_location_index()) : nullptr;
        const int pin_id = pad ? pad->get_int_data_or(DEV_PAD_INT_PIN_ID, DEV_ILLEGAL_PIN_ID) : DEV_ILLEGAL_PIN_ID;
        if (pin_id == DEV_ILLEGAL_PIN_ID)
            return std::nullopt;
        DELAY delay = {};
        for (const auto& [package, largest] : m_largest_delays) {
            delay.in_package = package->get_pin_int_data(pin_id, DEV_PIN_INT_TRACE_DELAY);
            delay.addition += largest - delay.in_package;
        }
        delay.addition /= static_cast<int>(m_largest_delays.size());
        return delay;
    }

private:
    void add(const DEV_PKG_INFO* package)
    {
        const std::set<int> delays = get_trace_delays(*package);
        m_largest_delays.emplace_back(package, delays.empty() ? 0 : *delays.rbegin());
    }

    const DEV_PAD_INFO& m_pads;
    std::vector<std::pair<const DEV_PKG_INFO*, int>> m_largest_delays;
};

ATOM get_tx_pin(ATOM atom)
{
    for (const DB_OUTPUT_PORT_TYPE port : {DB_BUFFER_OUT, DB_DATA_OUT, DB_SERDES_SERIAL_OUT, DB_FIFO_DATA_OUT})
        if (const CDB_ATOM_OTERM* output = atom->get_output_term_by_type(port))
            return rpt_get_driven_pin(output);
    return nullptr;
}

// Of a PLL, that is the pin of its reference clock.
ATOM get_rx_pin(ATOM atom)
{
    for (const DB_INPUT_PORT_TYPE port : {DB_DATA_IN, DB_SERDES_SERIAL_IN, DB_FIFO_DATA_IN, DB_CLOCK})
        if (atom->implements(port))
            return rpt_get_driving_pin(atom->get_input_term_by_type(port));
    if (!atom->implements(DB_LVDS_COUNTER_IN))
        return nullptr;
    ATOM pll_refclk_select_atom = rpt_get_refclk_select_of_fractional_pll(
        rpt_get_fractional_pll_of_counter(rpt_get_counter_of_pll_lvds_output(atom)));
    INTERNAL_ASSERT(pll_refclk_select_atom != NULL);
    INTERNAL_ASSERT_TEXT(pll_refclk_select_atom->is_pll_refclk_select(),
                         "pll_refclk_select_atom->get_atom_type() == CDB_ATOM_HALVERNV_PLL_REFCLK_SELECT_ENUM || "
                         "pll_refclk_select_atom->get_atom_type() == CDB_ATOM_OBRELV_PLL_REFCLK_SELECT_ENUM || "
                         "pll_refclk_select_atom->get_atom_type() == CDB_ATOM_PENDROWV_PLL_REFCLK_SELECT_ENUM");
    // The first connected clock input of the select, or else its last one.
    const int size = CUT_PLL_UTIL::get_input_port_size(pll_refclk_select_atom, DB_REFCLK_SELECT_CLKIN);
    const CDB_ATOM_ITERM* input = nullptr;
    for (int index = 0; index < size && !cdb_is_connected(input); ++index)
        input =
            pll_refclk_select_atom->get_input_term_by_type(DB_REFCLK_SELECT_CLKIN, static_cast<std::uint16_t>(index));
    return rpt_get_driving_pin(input);
}

bool rpt_lvds_channel_period_above_limit(ATOM atom)
{
    constexpr int k_limit_ps = 840;
    BIG_TIME time;
    rpt_get_lvds_clock_rate(atom, time);
    return time.convert_to_tsm_delay() * (atom->is_clkbuf() ? 2 : 1) > k_limit_ps;
}

// The channels of one PLL.
struct GROUP {
    std::vector<ATOM> rows;
    bool is_short = false; // too few channels for a gain
};

bool is_serdes_clock(const CDB_ATOM_ITERM* input, DIRECTION direction)
{
    if (!input->get_my_node()->is_serdes_dpa() ||
        !input->is_used_as(direction == RX ? DB_SERDES_RX_CLOCK : DB_SERDES_TX_CLOCK))
        return false;
    const std::optional<int> mode = input->get_my_node()->get(CGA_ENUM_SERDES_DPA_MODE);
    INTERNAL_ASSERT_TEXT(mode, "cga_interface->get_enum_data(fanout_atom, CGA_ENUM_SERDES_DPA_MODE, &autil_dpa_mode)");
    return mode == CDB_SERDES_MODE_BOTH || mode == (direction == RX ? CDB_SERDES_MODE_RX : CDB_SERDES_MODE_TX);
}

GROUP find_serdes_channels(const CDB_ATOM_OTERM* clock, DIRECTION direction, DEV_FAMILY_ENUM family)
{
    const bool from_pll = clock->get_my_node()->is_pll();
    GROUP group;
    int count = 0;
    for (const CDB_ATOM_ITERM* input : clock->fanouts()) {
        ATOM atom = input->get_my_node();
        bool listed = direction == TX || !rpt_uses_dpa(atom);
        if (direction == RX ? atom->is_lvds_rx() : atom->is_lvds_tx())
            listed &= from_pll ? rpt_lvds_channel_period_above_limit(atom)
                               : direction == RX || rpt_families::HALVERNV.contains(family);
        else if (!from_pll && atom->is_ir_fifo_userdes() &&
                 rpt_get_fifo_mode(atom, "cga_interface->get_enum_data(fanout_atom, CGA_ENUM_A_RB_FIFO_MODE, "
                                         "&autil_fifo_mode)") ==
                     (direction == RX ? CDB_A_RB_FIFO_MODE_BIT_SLIP_MODE : CDB_A_RB_FIFO_MODE_SERIALIZER_MODE))
            listed = true;
        else if (from_pll || !is_serdes_clock(input, direction))
            continue;
        ++count;
        if (listed)
            group.rows.push_back(atom);
    }
    group.is_short = count <= (direction == RX ? 1 : 2);
    return group;
}

// Channels that are built of double-data-rate registers, behind a clock buffer.
GROUP find_ddio_channels(const CDB_ATOM_OTERM* clock, DIRECTION direction, DEV_FAMILY_ENUM)
{
    GROUP group;
    for (const CDB_ATOM_ITERM* input : clock->fanouts()) {
        ATOM buffer = input->get_my_node();
        const CDB_ATOM_OTERM* buffered = buffer->get_output_term_by_type(DB_OPORT_CLOCK_OUT);
        if (!buffer->is_clkbuf() || !cdb_is_connected(buffered) ||
            (clock->get_my_node()->is_pll() && !rpt_lvds_channel_period_above_limit(buffer)))
            continue;
        if (ATOM first = buffered->get_first_fanout()->get_my_node();
            direction == RX && first->is_ddio_in() && first->implements(DB_DATA_IN))
            group.rows.push_back(first);
        for (const CDB_ATOM_ITERM* sink : buffered->fanouts()) {
            const CDB_ATOM_OTERM* data = sink->get_my_node()->get_output_term_by_type(DB_DATA_OUT);
            if (direction == RX || !data || !sink->get_my_node()->is_ddio_out() || !sink->is_used_as(DB_CLOCK_HIGH))
                continue;
            ATOM next = data->has_fanout() ? data->get_first_fanout()->get_my_node() : nullptr;
            group.rows.push_back(next && next->is_pseudo_diff_out() ? next : sink->get_my_node());
        }
    }
    return group;
}

// The gain is by how much the largest deviation from the group's first pin shrinks.
void add_group(RDB_TABLE_OBJECT& table, const GROUP& group, DIRECTION direction, const PACKAGES& packages)
{
    std::optional<PACKAGES::DELAY> reference;
    int largest_raw = 0, largest_compensated = 0;
    for (ATOM atom : group.rows) {
        ATOM pin = direction == RX ? get_rx_pin(atom) : get_tx_pin(atom);
        const std::optional<PACKAGES::DELAY> delay = packages.get_delay(pin);
        if (delay && reference) {
            const int raw = delay->in_package - reference->in_package;
            largest_raw = std::max(largest_raw, std::abs(raw));
            largest_compensated = std::max(largest_compensated, std::abs(raw + delay->addition - reference->addition));
        } else if (delay) {
            reference = delay;
        }
        table.add_row({CUT_RPT_UTILITY::get_atom_name(atom), rpt_get_lvds_atom_text(pin),
                       fmt::format("{}ps", delay ? delay->addition : 0), " "});
    }
    table.add_row({" ", " ", " ", group.is_short ? "-" : fmt::format("{}ps", largest_raw - largest_compensated)});
}

RPT_TABLE collect_skew_table(const RPT_COLLECTOR& collector, DIRECTION direction, const char* name, const char* gain)
{
    RPT_TABLE table =
        RPT_COLLECTOR::new_table(name, {RDB_NAME, RDB_PIN, RDB_LVDS_RECOMMENDED_TRACE_DELAY_ADDITION, gain});
    if (!collector.get_device_info().enable_display_package_skew_compensation_reporting())
        return table;

    std::optional<PACKAGES> packages;
    for (const auto find_channels : {find_serdes_channels, find_ddio_channels}) {
        for (ATOM atom : collector.get_netlist()->nodes()) {
            if (!atom->is_pll() && !atom->is_pll_lvds_output())
                continue;
            const CDB_ATOM_OTERM* clock =
                atom->get_output_term_by_type(atom->is_pll() ? DB_OPORT_CLOCK_OUT : DB_LVDS_CLOCK_OUT);
            GROUP group = clock ? find_channels(clock, direction, collector.get_internal_family()) : GROUP();
            if (group.rows.empty())
                continue;
            if (direction == RX)
                group.rows.push_back(atom);
            if (!packages)
                packages.emplace(*collector.get_device());
            add_group(*table, group, direction, *packages);
        }
    }
    if (packages && get_trace_delays(*collector.get_device()->get_pkg_info()).size() < 2 &&
        !cfg_is_on("enable_display_package_skew_compensation_reporting_using_prelim_pin_delay")) {
        table = RPT_COLLECTOR::new_table(name, {RDB_MESSAGES_STR});
        table->add_row({RDB_LVDS_PIN_DELAY_IS_NOT_AVAILABLE});
    }
    return table;
}

} // namespace

RPT_TABLE RPT_COLLECTOR::collect_lvds_rx_pkg_skew_compensation_table()
{
    return collect_skew_table(*this, RX, RDB_LVDS_RX_PKG_SKEW_COMPENSATION_TABLE_NAME,
                              RDB_LVDS_ESTIMATED_SAMPLING_WINDOW_REDUCTION);
}

RPT_TABLE RPT_COLLECTOR::collect_lvds_tx_pkg_skew_compensation_table()
{
    return collect_skew_table(*this, TX, RDB_LVDS_TX_PKG_SKEW_COMPENSATION_TABLE_NAME,
                              RDB_LVDS_ESTIMATED_TCCS_REDUCTION);
}
