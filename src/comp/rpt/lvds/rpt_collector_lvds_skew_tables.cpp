// The trace delay to add on the board so that the pins which one PLL clocks all have the same delay.
#include "comp/rpt/lvds/rpt_lvds.h"
#include "comp/rpt/lvds/rpt_lvds_skew.h"
#include "comp/rpt/rpt_collector.h"
#include "platform/base/ini_settings.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dev_pkg_info.h"
#include "platform/device/dmgr_utility.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_atom_io.h"
#include "platform/toolbox/cut_pll_util.h"
#include "platform/toolbox/cut_rpt_utility.h"

#include <span>

namespace {

using ATOM = const CDB_ATOM_NODE*;

constexpr const char* k_unit = "ps";
// A pad id that no pad has: the row of a channel without a pin looks up no pad.
constexpr DEV_GLOBAL_ID k_no_pad = DEV_ILLEGAL_GLOBAL_ID;

// The trace delays of the package's pins that have one, in pin order.
std::vector<int> get_trace_delays(const DEV_PKG_INFO& package)
{
    std::vector<int> delays;
    for (int pin = 0; pin < package.get_number_of_pins(); ++pin)
        if (package.is_valid_pin_int_enum(pin, DEV_PIN_INT_TRACE_DELAY))
            delays.push_back(package.get_pin_int_data(pin, DEV_PIN_INT_TRACE_DELAY));
    return delays;
}

const DEV_DEVICE& get_current_device()
{
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    INTERNAL_ASSERT(device != 0);
    return *device;
}

const DEV_MIGRATION_INFO& get_migration_info()
{
    const DEV_MIGRATION_INFO* mig_info = get_current_device().get_migration_info();
    INTERNAL_ASSERT(mig_info != 0);
    return *mig_info;
}

// The output through which a transmitter drives its pin: an output buffer's own output counts before the others.
const CDB_ATOM_OTERM* get_tx_output(ATOM atom)
{
    if (atom->implements(DB_BUFFER_OUT))
        return atom->get_output_term_by_type(DB_BUFFER_OUT);
    for (const DB_OUTPUT_PORT_TYPE port : {DB_DATA_OUT, DB_SERDES_SERIAL_OUT, DB_FIFO_DATA_OUT})
        if (atom->implements(port))
            return atom->get_output_term_by_type(port);
    return nullptr;
}

// The first connected clock input of the reference-clock select behind a PLL's LVDS output, or else its last one.
const CDB_ATOM_ITERM* get_refclk_select_input(ATOM atom)
{
    ATOM pll_refclk_select_atom = rpt_get_refclk_select_of_fractional_pll(
        rpt_get_fractional_pll_of_counter(rpt_get_counter_of_pll_lvds_output(atom)));
    INTERNAL_ASSERT(pll_refclk_select_atom != NULL);
    INTERNAL_ASSERT_TEXT(pll_refclk_select_atom->is_pll_refclk_select(),
                         "pll_refclk_select_atom->get_atom_type() == CDB_ATOM_HALVERNV_PLL_REFCLK_SELECT_ENUM || "
                         "pll_refclk_select_atom->get_atom_type() == CDB_ATOM_OBRELV_PLL_REFCLK_SELECT_ENUM || "
                         "pll_refclk_select_atom->get_atom_type() == CDB_ATOM_PENDROWV_PLL_REFCLK_SELECT_ENUM");
    const int size = CUT_PLL_UTIL::get_input_port_size(pll_refclk_select_atom, DB_REFCLK_SELECT_CLKIN);
    const CDB_ATOM_ITERM* input = nullptr;
    for (int index = 0; index < size && !cdb_is_connected(input); ++index)
        input =
            pll_refclk_select_atom->get_input_term_by_type(DB_REFCLK_SELECT_CLKIN, static_cast<std::uint16_t>(index));
    return input;
}

// The input through which a pin drives a receiver, a register or, as its reference clock, a PLL; null for none.
const CDB_ATOM_ITERM* get_rx_input(ATOM atom)
{
    for (const DB_INPUT_PORT_TYPE port : {DB_DATA_IN, DB_SERDES_SERIAL_IN, DB_FIFO_DATA_IN, DB_CLOCK})
        if (atom->implements(port))
            return atom->get_input_term_by_type(port);
    return atom->implements(DB_LVDS_COUNTER_IN) ? get_refclk_select_input(atom) : nullptr;
}

std::string get_pin_text(ATOM pin, DEV_GLOBAL_ID& pad_id)
{
    if (pin)
        pad_id = pin->get_location_index();
    return rpt_get_lvds_atom_text(pin);
}

// A pin's trace delay, and the delay to add on the board at it. Without a migration chain the device's own package
// counts; with one, the addition is the average over the chain's packages and the delay that of the last of them.
struct PIN_DELAY {
    int delay = 0;
    int addition = 0;

    int compensated() const { return delay + addition; }
};

std::optional<PIN_DELAY> get_pin_delay(const DEV_DEVICE& device, const DEV_PAD_INFO& pad_info,
                                       const DEV_MIGRATION_INFO& mig_info, DEV_GLOBAL_ID pad_id)
{
    const DEV_PAD* pad = pad_id == k_no_pad ? nullptr : pad_info.get_pad_by_global_id(pad_id);
    const int pin = pad ? pad->get_int_data_or(DEV_PAD_INT_PIN_ID, DEV_ILLEGAL_PIN_ID) : DEV_ILLEGAL_PIN_ID;
    if (pin == DEV_ILLEGAL_PIN_ID)
        return std::nullopt;
    const DEV_PKG_INFO& own = *device.get_pkg_info();
    PIN_DELAY result;
    result.delay = own.get_pin_int_data(pin, DEV_PIN_INT_TRACE_DELAY);
    result.addition = rpt_get_largest_package_pin_delay(own) - result.delay;
    if (const int parts = rpt_count_migration_parts(); parts > 0) {
        int sum = 0;
        for (int part = 0; part < parts; ++part) {
            const DEV_PKG_INFO& package = *mig_info.get_pkg_info_of(part);
            result.delay = package.get_pin_int_data(pin, DEV_PIN_INT_TRACE_DELAY);
            sum += rpt_get_largest_package_pin_delay(package) - result.delay;
        }
        result.addition = sum / parts;
    }
    return result;
}

void raise_to(std::int32_t& largest, std::int32_t value)
{
    largest = std::max(largest, value);
}

} // namespace

std::string rpt_get_lvds_tx_skew_pin_text(ATOM atom, DEV_GLOBAL_ID& pad_id)
{
    INTERNAL_ASSERT(atom);
    const CDB_ATOM_OTERM* oterm = get_tx_output(atom);
    INTERNAL_ASSERT(oterm != 0);
    return get_pin_text(rpt_get_driven_pin(oterm), pad_id);
}

std::string rpt_get_lvds_rx_skew_pin_text(ATOM atom, DEV_GLOBAL_ID& pad_id)
{
    INTERNAL_ASSERT(atom);
    const CDB_ATOM_ITERM* iterm = get_rx_input(atom);
    return get_pin_text(iterm && !iterm->is_vcc_or_gnd() ? rpt_get_driving_pin(iterm) : nullptr, pad_id);
}

int rpt_get_largest_package_pin_delay(const DEV_PKG_INFO& package)
{
    int largest = 0;
    for (const int delay : get_trace_delays(package))
        largest = largest == 0 ? delay : std::max(largest, delay);
    return largest;
}

bool rpt_package_pin_delays_differ()
{
    const std::vector<int> delays = get_trace_delays(*get_current_device().get_pkg_info());
    return std::ranges::any_of(delays, [&](int delay) { return delay != delays.front(); });
}

std::vector<DEV_PART_ENUM> rpt_get_migration_part_list()
{
    return get_migration_info().get_part_enum_list_in_migration_chain();
}

int rpt_count_migration_parts()
{
    return static_cast<int>(rpt_get_migration_part_list().size());
}

RDB_TABLE_OBJECT& rpt_add_lvds_skew_row(const RPT_COLLECTOR& collector, ATOM atom, ATOM ref_tccs_node,
                                        RDB_TABLE_OBJECT& table, bool is_rx, bool is_tx,
                                        RPT_LVDS_SKEW_ACCUMULATORS& accumulators)
{
    INTERNAL_ASSERT_TEXT(ref_tccs_node != 0, "ref_tccs_node !=0");
    std::string pin_text;
    DEV_GLOBAL_ID pad_id = k_no_pad;
    if (is_tx)
        pin_text = rpt_get_lvds_tx_skew_pin_text(atom, pad_id);
    else if (is_rx)
        pin_text = rpt_get_lvds_rx_skew_pin_text(atom, pad_id);

    const DEV_DEVICE* device_tmp = collector.get_device();
    INTERNAL_ASSERT(device_tmp != 0);
    const DEV_MIGRATION_INFO* mig_info_tmp = device_tmp->get_migration_info();
    INTERNAL_ASSERT(mig_info_tmp != 0);
    const DEV_PAD_INFO* pad_info = device_tmp->get_pad_info();
    INTERNAL_ASSERT(pad_info != 0);

    // A channel without a pin looks up no pad, rather than pad 0, whose delay has nothing to do with it.
    const std::optional<PIN_DELAY> delay = get_pin_delay(*device_tmp, *pad_info, *mig_info_tmp, pad_id);
    if (delay && !accumulators.has_reference) {
        accumulators.reference_delay = delay->delay;
        accumulators.reference_compensated_delay = delay->compensated();
        accumulators.has_reference = true;
    } else if (delay) {
        raise_to(accumulators.largest_raw_deviation, std::abs(delay->delay - accumulators.reference_delay));
        raise_to(accumulators.largest_compensated_deviation,
                 std::abs(delay->compensated() - accumulators.reference_compensated_delay));
    }
    const int addition = delay ? delay->addition : 0;
    table.add_row(rpt_make_text_row(
        {CUT_RPT_UTILITY::get_atom_name(atom), pin_text, fmt::format("{}{}", addition, k_unit), " "}));
    return table;
}

std::vector<std::string> rpt_make_lvds_skew_summary_row(int largest_raw_deviation, int largest_compensated_deviation,
                                                        const std::string& unit)
{
    return {" ", " ", " ", fmt::format("{}{}", largest_raw_deviation - largest_compensated_deviation, unit)};
}

bool rpt_lvds_channel_period_above_limit(ATOM atom)
{
    constexpr long long k_limit = 840;
    BIG_TIME time;
    rpt_get_lvds_clock_rate(atom, time);
    const long long delay = time.convert_to_tsm_delay();
    return (atom->is_clkbuf() ? 2 * delay : delay) > k_limit;
}

namespace {

enum DIRECTION { RX, TX };

// Which fan-outs of a group's clock output are channels of the group, and which of those get a row. The first rule
// that fits the group's kind and the fan-out applies.
struct CHANNEL_RULE {
    bool from_pll; // the group is a PLL, else a PLL's LVDS output
    bool (*is_channel)(const CDB_ATOM_ITERM& fanout);
    bool (*gets_row)(const RPT_COLLECTOR& collector, ATOM channel);
};

int get_serdes_mode(ATOM fanout_atom)
{
    const std::optional<int> mode = fanout_atom->get(CGA_ENUM_SERDES_DPA_MODE);
    INTERNAL_ASSERT_TEXT(mode, "cga_interface->get_enum_data(fanout_atom, CGA_ENUM_SERDES_DPA_MODE, &autil_dpa_mode)");
    return *mode;
}

CDB_A_RB_FIFO_MODE_ENUM get_fifo_mode(ATOM fanout_atom)
{
    return rpt_get_fifo_mode(fanout_atom,
                             "cga_interface->get_enum_data(fanout_atom, CGA_ENUM_A_RB_FIFO_MODE, &autil_fifo_mode)");
}

// A SERDES with DPA that the clock reaches at its receiver's or transmitter's clock, in that mode or both.
template <DB_INPUT_PORT_TYPE clock_port, CDB_ATOM_SERDES_DPA_MODE_ENUM mode_of_direction>
bool is_serdes_channel(const CDB_ATOM_ITERM& fanout)
{
    ATOM atom = fanout.get_my_node();
    if (!atom->is_serdes_dpa() || fanout.get_port_type() != clock_port)
        return false;
    const int mode = get_serdes_mode(atom);
    return mode == mode_of_direction || mode == CDB_SERDES_MODE_BOTH;
}

bool is_lvds_rx(const CDB_ATOM_ITERM& fanout)
{
    return fanout.get_my_node()->is_lvds_rx();
}

bool is_lvds_tx(const CDB_ATOM_ITERM& fanout)
{
    return fanout.get_my_node()->is_lvds_tx();
}

template <CDB_A_RB_FIFO_MODE_ENUM mode>
bool is_fifo_channel(const CDB_ATOM_ITERM& fanout)
{
    return fanout.get_my_node()->is_ir_fifo_userdes() && get_fifo_mode(fanout.get_my_node()) == mode;
}

bool always(const RPT_COLLECTOR&, ATOM)
{
    return true;
}

bool without_dpa(const RPT_COLLECTOR&, ATOM channel)
{
    return !rpt_uses_dpa(channel);
}

bool above_limit(const RPT_COLLECTOR&, ATOM channel)
{
    return rpt_lvds_channel_period_above_limit(channel);
}

bool without_dpa_above_limit(const RPT_COLLECTOR& collector, ATOM channel)
{
    return without_dpa(collector, channel) && above_limit(collector, channel);
}

bool on_internal_halvernv(const RPT_COLLECTOR& collector, ATOM)
{
    return rpt_families::HALVERNV.contains(collector.get_internal_family());
}

const CHANNEL_RULE k_rx_rules[] = {
    {true, is_lvds_rx, without_dpa_above_limit},
    {false, is_lvds_rx, without_dpa},
    {false, is_serdes_channel<DB_SERDES_RX_CLOCK, CDB_SERDES_MODE_RX>, without_dpa},
    {false, is_fifo_channel<CDB_A_RB_FIFO_MODE_BIT_SLIP_MODE>, always},
};

const CHANNEL_RULE k_tx_rules[] = {
    {true, is_lvds_tx, above_limit},
    {false, is_lvds_tx, on_internal_halvernv},
    {false, is_serdes_channel<DB_SERDES_TX_CLOCK, CDB_SERDES_MODE_TX>, always},
    {false, is_fifo_channel<CDB_A_RB_FIFO_MODE_SERIALIZER_MODE>, always},
};

// The most channels that a group of the first pass may have without a gain to show.
constexpr int k_short_group_rx = 1;
constexpr int k_short_group_tx = 2;

// One panel: the header, then a pass over the groups of channels that a PLL's clock reaches directly, then one over
// the double-data-rate registers behind clock buffers.
class SKEW_PANEL {
public:
    SKEW_PANEL(const RPT_COLLECTOR& collector, DIRECTION direction, RDB_TABLE_OBJECT& table)
        : m_collector(collector), m_direction(direction), m_table(table)
    {}

    void run_first_pass();
    void run_second_pass();
    // Without distinct trace delays in the package the panel has nothing to recommend.
    void replace_by_message_when_delays_unknown();

private:
    template <class VISIT>
    void for_each_group(VISIT visit) const;
    void begin_group();
    void add_row(ATOM atom, ATOM reference);
    // A receiver group ends with the pin of its PLL's reference clock.
    void add_closing_row(ATOM group_atom, ATOM reference);
    void add_summary(bool is_short_group);
    void add_first_pass_channels(const CDB_ATOM_OTERM& clock, bool from_pll);
    void add_second_pass_channels(const CDB_ATOM_OTERM& clock, bool from_pll);

    const RPT_COLLECTOR& m_collector;
    const DIRECTION m_direction;
    RDB_TABLE_OBJECT& m_table;
    RPT_LVDS_SKEW_ACCUMULATORS m_accumulators;
    bool m_found = false; // a channel row was added since the last summary
    int m_count = 0;      // the counted channels of the group
};

template <class VISIT>
void SKEW_PANEL::for_each_group(VISIT visit) const
{
    const bool show = m_collector.get_device_info().enable_display_package_skew_compensation_reporting();
    for (ATOM atom : m_collector.get_atoms_besides_logic()) {
        INTERNAL_ASSERT(atom != 0);
        if (!show || (!atom->is_pll() && !atom->is_pll_lvds_output()))
            continue;
        const CDB_ATOM_OTERM* clock =
            atom->get_output_term_by_type(atom->is_pll() ? DB_OPORT_CLOCK_OUT : DB_LVDS_CLOCK_OUT);
        if (!cdb_is_connected(clock))
            continue;
        const CDB_ATOM_ITERM* clk_iterm_iter = clock->get_first_fanout();
        INTERNAL_ASSERT(clk_iterm_iter != 0);
        visit(atom, *clock);
    }
}

// Each group measures its deviations from its own reference pin. Were the largest deviations kept over a pass, the
// gain of a group would take in the deviations of the groups before it, between pins that no one PLL clocks.
void SKEW_PANEL::begin_group()
{
    m_accumulators = {};
    m_count = 0;
}

void SKEW_PANEL::add_row(ATOM atom, ATOM reference)
{
    rpt_add_lvds_skew_row(m_collector, atom, reference, m_table, m_direction == RX, m_direction == TX, m_accumulators);
    m_found = true;
}

void SKEW_PANEL::add_closing_row(ATOM group_atom, ATOM reference)
{
    if (m_direction == RX && m_found && reference)
        add_row(group_atom, reference);
}

void SKEW_PANEL::add_summary(bool is_short_group)
{
    if (!m_found || m_table.get_number_of_rows() <= 1)
        return;
    m_table.add_row(rpt_make_text_row(
        is_short_group ? std::vector<std::string>{" ", " ", " ", "-"}
                       : rpt_make_lvds_skew_summary_row(m_accumulators.largest_raw_deviation,
                                                        m_accumulators.largest_compensated_deviation, k_unit)));
    m_found = false;
}

// A group's first counted channel is its reference, whether or not it gets a row.
void SKEW_PANEL::add_first_pass_channels(const CDB_ATOM_OTERM& clock, bool from_pll)
{
    ATOM reference = nullptr;
    for (const CDB_ATOM_ITERM* fanout : clock.fanouts()) {
        ATOM channel = fanout->get_my_node();
        for (const CHANNEL_RULE& rule : m_direction == RX ? std::span(k_rx_rules) : std::span(k_tx_rules)) {
            if (rule.from_pll != from_pll || !rule.is_channel(*fanout))
                continue;
            ++m_count;
            if (!reference)
                reference = channel;
            if (rule.gets_row(m_collector, channel))
                add_row(channel, reference);
            break;
        }
    }
    add_closing_row(clock.get_my_node(), reference);
}

void SKEW_PANEL::add_second_pass_channels(const CDB_ATOM_OTERM& clock, bool from_pll)
{
    ATOM reference = nullptr;
    for (const CDB_ATOM_ITERM* fanout : clock.fanouts()) {
        ATOM buffer = fanout->get_my_node();
        if (!buffer->is_clkbuf())
            continue;
        const CDB_ATOM_OTERM* buffered = buffer->get_output_term_by_type(DB_OPORT_CLOCK_OUT);
        if ((from_pll && !rpt_lvds_channel_period_above_limit(buffer)) || !cdb_is_connected(buffered))
            continue;
        if (m_direction == RX) {
            ATOM register_atom = buffered->get_first_fanout()->get_my_node();
            if (!register_atom->is_ddio_in() || !register_atom->implements(DB_DATA_IN))
                continue;
            if (!reference)
                reference = register_atom;
            add_row(register_atom, reference);
            continue;
        }
        for (const CDB_ATOM_ITERM* sink : buffered->fanouts()) {
            ATOM dest_atom = sink->get_my_node();
            INTERNAL_ASSERT(dest_atom != 0);
            if (!dest_atom->is_ddio_out() || !dest_atom->implements(DB_DATA_OUT) || !sink->is_used_as(DB_CLOCK_HIGH))
                continue;
            if (!reference)
                reference = dest_atom;
            // A register that drives a pseudo-differential output is listed as that output.
            if (const CDB_ATOM_OTERM* data = dest_atom->get_output_term_by_type(DB_DATA_OUT)) {
                ATOM next = data->has_fanout() ? data->get_first_fanout()->get_my_node() : nullptr;
                add_row(next && next->is_pseudo_diff_out() ? next : dest_atom, reference);
            }
        }
    }
    add_closing_row(clock.get_my_node(), reference);
}

// After a group the table keeps its last row even when it has fewer than two: that count takes in the header, so
// removing the row would remove the header, or a later group's row.
void SKEW_PANEL::run_first_pass()
{
    m_found = false;
    for_each_group([&](ATOM atom, const CDB_ATOM_OTERM& clock) {
        begin_group();
        add_first_pass_channels(clock, atom->is_pll());
        add_summary(m_count <= (m_direction == RX ? k_short_group_rx : k_short_group_tx));
    });
}

void SKEW_PANEL::run_second_pass()
{
    m_found = false;
    for_each_group([&](ATOM atom, const CDB_ATOM_OTERM& clock) {
        begin_group();
        add_second_pass_channels(clock, atom->is_pll());
        add_summary(false);
    });
}

void SKEW_PANEL::replace_by_message_when_delays_unknown()
{
    if (m_table.get_number_of_rows() <= 1 || rpt_package_pin_delays_differ() ||
        cfg_is_on("enable_display_package_skew_compensation_reporting_using_prelim_pin_delay"))
        return;
    while (m_table.get_number_of_rows() > 0)
        m_table.remove_row();
    m_table.add_row(rpt_make_text_row({RDB_MESSAGES_STR}));
    m_table.add_row(rpt_make_text_row({RDB_LVDS_PIN_DELAY_IS_NOT_AVAILABLE}));
}

RPT_TABLE collect_skew_table(const RPT_COLLECTOR& collector, DIRECTION direction, const char* name, const char* gain)
{
    RPT_TABLE table = RPT_COLLECTOR::new_table(name);
    table->add_row(rpt_make_text_row({RDB_NAME, RDB_PIN, RDB_LVDS_RECOMMENDED_TRACE_DELAY_ADDITION, gain}));
    SKEW_PANEL panel(collector, direction, *table);
    panel.run_first_pass();
    panel.run_second_pass();
    panel.replace_by_message_when_delays_unknown();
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
