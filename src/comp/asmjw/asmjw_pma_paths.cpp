// The writers of the data paths between the PMA, the PCS and the core, of the PMA's loopbacks, and of the counters
// copied from the core PLL that clocks a receiver.
#include "comp/asmjw/asmjw_msgs.h"
#include "comp/asmjw/asmjw_pma.h"
#include "comp/asmjw/asmjw_re_path.h"
#include "platform/base/ini_settings.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_option.h"
#include "platform/toolbox/cut_pll_util.h"

#include <algorithm>

namespace {

constexpr auto block = asmjw_block;
constexpr auto input_port = asmjw_input_port;
constexpr auto output_port = asmjw_output_port;
constexpr auto flag = asmjw_flag;

// Lets routing-element types known here by number be used as constants in the tables below. The
// cast does no range check, so a wrong number compiles and simply matches nothing or the wrong
// element.
constexpr CDB_RE_TYPE re_type(int type)
{
    return static_cast<CDB_RE_TYPE>(type);
}

// The routing elements on the PCS side of a PMA, and those that are neither PCS nor core for the parallel clock.
constexpr CDB_RE_TYPE k_pcs_types[] = {CDB_RE_PCS_SIDE_LINE_ENUM, re_type(1458), re_type(1461), re_type(1463)};
// Only the parallel clock's writer uses this list. The other writers treat any type outside
// k_pcs_types as core, so adding a type here doesn't change them.
constexpr CDB_RE_TYPE k_neutral_clock_types[] = {re_type(476), re_type(1456), re_type(1464)};
// The PCS types that an output which may not feed the PCS must not reach.
constexpr CDB_RE_TYPE k_forbidden_pcs_types[] = {re_type(1458), re_type(1461), re_type(1463)};

// The array is taken by reference so that its length is deduced; a list can grow without a count
// to keep in step.
template <size_t N>
bool is_one_of(CDB_RE_TYPE type, const CDB_RE_TYPE (&types)[N])
{
    return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

bool is_pcs_type(CDB_RE_TYPE type)
{
    return is_one_of(type, k_pcs_types);
}

// Serves as the "nothing found" mark: it is put into the port before the model's lookup, and
// finding it there afterwards means the index has no input.
constexpr auto k_no_input_port = DB_MAX_INPUT_PORT_TYPE;
constexpr int32_t k_bool_pma_direct = 371;

// The routing-element types of the routing fan-outs of an output.
std::vector<CDB_RE_TYPE> fanout_types(const CDB_ATOM_OTERM* oterm)
{
    // The list keeps duplicates and has one entry for each fan-out that has a node. An output
    // without a routing equivalent gives an empty list, which callers then see as reaching neither
    // the PCS nor the core.
    std::vector<CDB_RE_TYPE> types;
    const CDB_RE_OBJECT* re_oterm = oterm->get_equivalent_re_oterm();
    if (re_oterm == nullptr)
        return types;
    for (const CDB_RE_OBJECT* fanout : re_oterm->fanouts())
        if (fanout->get_my_node() != nullptr)
            types.push_back(fanout->get_my_node()->get_re_type());
    return types;
}

// A missing terminal counts as one without fan-out, so callers can pass the result of a port
// lookup straight in.
bool has_fanout(const CDB_ATOM_OTERM* oterm)
{
    return oterm != nullptr && oterm->has_fanout();
}

} // namespace

// Walks one step upstream from the given input. An unconnected input is a normal case and gives
// null, but a connected one must come from a PLL, or the assertions stop the run. So a null result
// means "not connected" and not "wrong kind of source".
const CDB_ATOM_NODE* asmjw_find_pll_source(DB_INPUT_PORT_TYPE port, const CDB_ATOM_NODE* atom, bool check,
                                           DB_OUTPUT_PORT_TYPE pll_port, uint16_t* literal)
{
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port);
    if (!cdb_is_connected(iterm))
        return nullptr;
    const CDB_ATOM_OTERM* pll_oterm = iterm->get_source();
    INTERNAL_ASSERT(pll_oterm != NULL);
    const CDB_ATOM_NODE* pll_atom = pll_oterm->get_my_node();
    INTERNAL_ASSERT(pll_atom != NULL);
    INTERNAL_ASSERT(pll_atom->is_pll());
    const DB_OUTPUT_PORT_TYPE pll_oport = pll_port;
    // The expected output port matters only under check; without it, any output of the PLL is
    // accepted.
    if (check)
        INTERNAL_ASSERT(pll_oterm->get_port_type() == pll_oport);
    // Written only when a PLL was found. A caller that passes a pointer must not read it after a
    // null result unless it set the value beforehand.
    if (literal != nullptr)
        *literal = pll_oterm->get_literal_index();
    return pll_atom;
}

// The PMA inputs.

std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE> ASMJW_PMA_INPUT_FROM_PCS::value_of(const ATOM_AT& at) const
{
    constexpr auto k_undriven_input = input_port(674);
    constexpr DB_INPUT_PORT_TYPE k_ports_that_may_bypass[] = {DB_SERIAL_LOOPBACK_ENABLE, input_port(221)};
    INTERNAL_ASSERT(s_jw_model != nullptr);
    DB_INPUT_PORT_TYPE port = k_no_input_port;
    long literal = -1;
    bool first_flag = false, second_flag = false, third_flag = true;
    // The model translates this group's type and index into a port and a literal of the atom. Both
    // start at impossible values, and if either is still there afterwards no value is written for
    // this index.
    s_jw_model->find_input_port_type(at.atom, at.block_type, type(), arch_index(), at.index, port, literal, first_flag,
                                     second_flag, third_flag);
    if (port == k_no_input_port || literal == -1)
        return std::nullopt;
    const CDB_ATOM_ITERM* atom_iterm = at.atom->get_input_term_by_type(port, static_cast<uint16_t>(literal));
    uint32_t value = 0;
    // This input must be unconnected or tied to a constant, and its value starts at 1. Other
    // inputs start at 0, which is also what they keep when nothing drives them.
    if (port == k_undriven_input) {
        INTERNAL_ASSERT(!::cdb_is_connected(atom_iterm) || atom_iterm->is_vcc_or_gnd());
        value = 1;
    }
    if (asmjw_is_driven(atom_iterm)) {
        // A driven input must have a routing equivalent with a source node, because the choice
        // between PCS and core rests on the type of that node alone.
        const CDB_RE_OBJECT* re_iterm = atom_iterm->get_equivalent_re_iterm();
        const CDB_RE_NODE* data_source = re_iterm != nullptr ? re_iterm->get_source_node() : nullptr;
        INTERNAL_ASSERT(data_source != NULL);
        const bool from_pcs = is_pcs_type(data_source->get_re_type());
        const bool may_bypass = std::ranges::find(k_ports_that_may_bypass, port) != std::end(k_ports_that_may_bypass);
        // For the two bypass ports the source decides only in PMA direct mode. With that mode off
        // the flag is true even if the source is a core line; with it on, a core source gives
        // false and a PCS source true. Other ports go by the source in either mode.
        value = flag(may_bypass ? !asmjw_read_bool(at.atom, k_bool_pma_direct) || from_pcs : from_pcs);
    }
    return at.at_own_index(value);
}

// The PMA outputs.

ASMJW_PMA_OUTPUT_TO_PCS::ASMJW_PMA_OUTPUT_TO_PCS(const ASMDB_ARCH_GROUP_BASE* arch_group)
    : ASMJW_ATOM_VALUE_WRITER(arch_group),
      m_check_pma_direct(s_base_family == DEV_FAMILY_CLXIV || s_base_family == DEV_FAMILY_WJW),
      m_debug_messages(cfg_is_on("asmjw_cdr_lockup_debug_message")),
      m_check_lockup_override(s_base_family == DEV_FAMILY_GALTOR)
{
    // The three accepted families split between the two switches set above: GALTOR turns on the
    // lock-up override check, the other two the PMA direct check. A new family needs a decision on
    // both before it is let in here.
    INTERNAL_ASSERT_TEXT(s_base_family == DEV_FAMILY_CLXIV || s_base_family == DEV_FAMILY_GALTOR ||
                             s_base_family == DEV_FAMILY_WJW,
                         "unknown family for ASMJW_PMA_OUTPUT_TO_PCS");
}

// The text goes through "%s" so that a percent sign in it can't be taken as a format.
void ASMJW_PMA_OUTPUT_TO_PCS::debug_message(const char* text) const
{
    if (m_debug_messages)
        xcvrgen_debug_print("%s", text);
}

// Finds the output behind this index, sorts its fan-outs into PCS and core, applies the rules of
// particular ports, and writes true for PCS. The port rules must run before the sharing check,
// since they can change either destination.
std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE> ASMJW_PMA_OUTPUT_TO_PCS::value_of(const ATOM_AT& at) const
{
    constexpr auto k_no_output_port = DB_MAX_OUTPUT_PORT_TYPE;
    constexpr DB_OUTPUT_PORT_TYPE k_core_only_ports[] = {output_port(672), output_port(673)};
    constexpr auto k_parallel_data = output_port(430);
    constexpr auto k_signal_detect = output_port(208);
    constexpr DB_OUTPUT_PORT_TYPE k_receiver_shared_ports[] = {DB_OPORT_CLOCK_OUT, k_signal_detect, k_parallel_data};
    constexpr DB_OUTPUT_PORT_TYPE k_divider_shared_ports[] = {output_port(393), output_port(668)};
    INTERNAL_ASSERT(s_jw_model != nullptr);
    DB_OUTPUT_PORT_TYPE port = k_no_output_port;
    long literal = -1;
    s_jw_model->find_output_port_type(at.atom, at.block_type, type(), arch_index(), at.index, port, literal);
    if (port == k_no_output_port || literal == -1)
        return std::nullopt;
    const CDB_ATOM_NODE* atom = at.atom;
    const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(port, static_cast<uint16_t>(literal));
    // These outputs get 1 with or without fan-out. Their fan-out is looked at only to assert that
    // it stays off the forbidden types, a shorter list than k_pcs_types: CDB_RE_PCS_SIDE_LINE_ENUM
    // passes.
    if (std::ranges::find(k_core_only_ports, port) != std::end(k_core_only_ports)) {
        const bool no_fanout = !has_fanout(oterm);
        const bool fanout_to_pcs = !no_fanout && std::ranges::any_of(fanout_types(oterm), [](CDB_RE_TYPE type) {
            return is_one_of(type, k_forbidden_pcs_types);
        });
        INTERNAL_ASSERT(no_fanout || !fanout_to_pcs);
        return at.at_own_index(1);
    }
    // An unused output gets the same value as one that goes to the core. Leaving here also
    // guarantees the signal-detect rule a first fan-out to follow.
    if (!has_fanout(oterm))
        return at.at_own_index(0);
    DESTINATIONS found;
    // Both flags can end up set. If the output has fan-outs but none with a routing node, neither
    // is set, and an assertion below fails unless the port is the parallel data.
    for (const CDB_RE_TYPE type : fanout_types(oterm))
        (is_pcs_type(type) ? found.to_pcs : found.to_core) = true;
    // Parallel data counts as going to the PCS unless the family checks PMA direct and the atom
    // has it on. On GALTOR, data routed just to core lines therefore sets both flags, and the
    // sharing step below settles it for the PCS.
    if (port == k_parallel_data)
        found.to_pcs = found.to_pcs || !m_check_pma_direct || !asmjw_read_bool(atom, k_bool_pma_direct);
    // Three cases: without a PCS destination there must be a core one; with the PCS alone the rule
    // may redirect the signal; with both, nothing happens here and the sharing step decides.
    if (port == k_signal_detect) {
        if (!found.to_pcs)
            INTERNAL_ASSERT_TEXT(found.to_core, "to_pcs^to_core");
        else if (!found.to_core)
            apply_signal_detect_rule(atom, oterm, found);
    }
    if (found.to_pcs && found.to_core) {
        // Only these outputs may feed both; the PCS then wins.
        const bool may_share =
            atom->is_hssi_rx_pma()
                ? std::ranges::find(k_receiver_shared_ports, port) != std::end(k_receiver_shared_ports)
                : atom->is_hssi_clock_divider() &&
                      std::ranges::find(k_divider_shared_ports, port) != std::end(k_divider_shared_ports);
        // Sharing depends on the atom as well as the port. A receiver PMA may share its clock,
        // signal detect and parallel data, a clock divider its two listed ports; any other pair of
        // destinations is an error.
        INTERNAL_ASSERT_TEXT(may_share, "can't drive core\t(PMA direct\tmode) and PCS simultaneously");
        found.to_core = false;
    }
    // Just one destination may be left, because the value written is a single flag in which false
    // stands for the core.
    INTERNAL_ASSERT_TEXT(found.to_pcs != found.to_core, "to_pcs^to_core");
    return at.at_own_index(flag(found.to_pcs));
}

// A receiver whose signal detect feeds only its PCS sends it to the core instead when the PCS cannot use it, unless
// the channel is a PCI Express one or its pin keeps the lock-up fix off.
void ASMJW_PMA_OUTPUT_TO_PCS::apply_signal_detect_rule(const CDB_ATOM_NODE* atom, const CDB_ATOM_OTERM* oterm,
                                                       DESTINATIONS& found) const
{
    constexpr int k_pcie_hints[] = {2, 3, 4, 9, 10};
    constexpr auto k_pcs_signal_detect = output_port(208);
    // The receiver PCS is found through the first fan-out alone. That is enough for the caller's
    // case, in which the routing reaches PCS types only; the assertions confirm that it is a
    // receiver PCS.
    const CDB_ATOM_ITERM* temp_iterm = oterm->get_first_fanout();
    INTERNAL_ASSERT((temp_iterm != NULL) && !temp_iterm->is_vcc_or_gnd());
    const CDB_ATOM_NODE* rx_pcs = temp_iterm->get_my_node();
    INTERNAL_ASSERT((rx_pcs != NULL) && rx_pcs->is_hssi_rx_pcs());
    INTERNAL_ASSERT(atom->is_hssi_rx_pma());
    // The protocol is a setting of the PCS atom, while the force flag read further down belongs to
    // the PMA atom; the two must not be swapped.
    const int protocol_hint =
        asmjw_read_enum(rx_pcs, CGA_ENUM_PROTOCOL_HINT,
                        "s_cga_interface->get_enum_data(rx_pcs, CGA_ENUM_PROTOCOL_HINT, &protocol_hint)");
    if (std::ranges::find(k_pcie_hints, protocol_hint) != std::end(k_pcie_hints)) {
        debug_message("PCIE channel found -- leaving RPMADIRECT35 intact");
        return;
    }
    const bool force_signal_detect =
        asmjw_read_bool(atom, CGA_BOOL_FORCE_SIGNAL_DETECT,
                        "s_cga_interface->get_bool_data(atom, CGA_BOOL_FORCE_SIGNAL_DETECT, &force_signal_detect)");
    const bool pcs_uses_signal_detect = has_fanout(rx_pcs->get_output_term_by_type(k_pcs_signal_detect));
    // The PCS keeps the signal when its own signal-detect output is used and detection isn't
    // forced. If it is forced, or if that output has no fan-out, the rule goes on towards the
    // override.
    if (!force_signal_detect && pcs_uses_signal_detect) {
        debug_message("Basic channel found using RX signal detect feature -- leaving RPMADIRECT35 intact");
        return;
    }
    // The family switch is tested first for a reason: has_lockup_override asserts that an input
    // buffer and a pad lie upstream, and other families must not be held to that.
    if (m_check_lockup_override && has_lockup_override(atom)) {
        debug_message("FOUND OBRELIIJW_RX_CDR_LOCKUP_FIX_OVERRIDE setting -- leaving RPMADIRECT35 unchanged");
        return;
    }
    debug_message("Overriding RPMADIRECT35 setting");
    // Both flags change together, so the caller still finds exactly one destination set and writes
    // false, for the core.
    found.to_pcs = false;
    found.to_core = true;
}

bool ASMJW_PMA_OUTPUT_TO_PCS::has_lockup_override(const CDB_ATOM_NODE* atom)
{
    constexpr auto k_serial_input = DB_DATA_IN;
    constexpr auto k_buffer_input = DB_BUFFER_IN;
    constexpr auto k_lockup_fix_override = ACF_OBRELIIJW_RX_CDR_LOCKUP_FIX_OVERRIDE;
    INTERNAL_ASSERT((atom != NULL) && (atom->is_hssi_rx_pma()));
    // Two steps upstream, through the input buffer to the pad.
    const auto source_of = [](const CDB_ATOM_NODE* sink, DB_INPUT_PORT_TYPE port) {
        const CDB_ATOM_ITERM* iterm = sink->get_input_term_by_type(port);
        INTERNAL_ASSERT((iterm != NULL) && cdb_is_connected(iterm));
        const CDB_ATOM_OTERM* oterm = iterm->get_source();
        INTERNAL_ASSERT(oterm != NULL);
        const CDB_ATOM_NODE* source = oterm->get_my_node();
        INTERNAL_ASSERT(source != NULL);
        // Returns the terminal and not its node, because the option lookup below needs the
        // instance name of the pad's terminal. The node is fetched above just to assert that it
        // exists.
        return oterm;
    };
    const CDB_ATOM_NODE* buffer = source_of(atom, k_serial_input)->get_my_node();
    INTERNAL_ASSERT_TEXT(buffer->is_io_ibuf(), "source->is_io_ibuf()");
    const CDB_ATOM_OTERM* pad_oterm = source_of(buffer, k_buffer_input);
    INTERNAL_ASSERT_TEXT(pad_oterm->get_my_node()->is_io_pad(), "source->is_io_pad()");
    // The option is looked up under the pad's name, not the receiver's. No name, no such option,
    // or an option set to off all give false, and the lock-up fix then stays in force.
    const HDB_OPTION_INTERFACE* options = pad_oterm->get_instance_name();
    if (options == nullptr)
        return false;
    const HDB_BOOL_OPTION* option = HDB_BOOL_OPTION::get_bool_option(options, k_lockup_fix_override);
    return option != nullptr && option->parse_on_off_value();
}

// The parallel clock.

std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE> ASMJW_PCLK_OUT_OUTPUT_TO_PCS::value_of(const ATOM_AT& at) const
{
    constexpr auto k_parallel_clock = DB_REF_CLOCK_OUT;
    constexpr auto k_pcs_clock = DB_CORE_CLOCK_OUT;
    constexpr auto k_tx_clock_divider = block(240);
    constexpr uint32_t k_own_type = 1852;
    INTERNAL_ASSERT(s_jw_model != nullptr);
    DB_OUTPUT_PORT_TYPE port = DB_MAX_OUTPUT_PORT_TYPE;
    long literal = -1;
    s_jw_model->find_output_port_type(at.atom, at.block_type, type(), arch_index(), at.index, port, literal);
    if (port == DB_MAX_OUTPUT_PORT_TYPE || literal == -1)
        return std::nullopt;
    const CDB_ATOM_OTERM* oterm = at.atom->get_output_term_by_type(port, static_cast<uint16_t>(literal));
    // The fan-out is examined for one combination only: the parallel clock output of this block
    // type under this group type. Any other output that the model maps here, or a missing
    // terminal, gets 0.
    if (oterm == nullptr || port != k_parallel_clock || at.block_type != k_tx_clock_divider ||
        static_cast<uint32_t>(type()) != k_own_type)
        return at.at_own_index(0);
    bool some_pcs = false, some_core = false;
    // Each fan-out is PCS, neutral or core. Neutral types set neither flag, so a clock that
    // reaches only those looks the same as one with no routed fan-out.
    for (const CDB_RE_TYPE type : fanout_types(oterm)) {
        some_pcs = some_pcs || is_pcs_type(type);
        some_core = some_core || (!is_pcs_type(type) && !is_one_of(type, k_neutral_clock_types));
    }
    bool to_pcs = false, to_core = false;
    // Fan-out on the separate PCS clock output counts as PCS use even if the parallel clock itself
    // reaches no PCS element.
    if (has_fanout(at.atom->get_output_term_by_type(k_pcs_clock)) || some_pcs) {
        to_pcs = true;
        // Unlike the data outputs, this clock has no sharing rule. If it counts as the PCS's and
        // also reaches a core line, both flags are set and the assertion below fails.
        to_core = some_core;
    } else {
        // Nothing of the PCS here; a clock that reaches no core line counts as the PCS's.
        INTERNAL_ASSERT_TEXT(!some_pcs, "Incorrect logic");
        to_core = some_core;
        // For example, fan-outs of type 1456 alone leave some_core false, so the PCS is chosen;
        // adding one core line turns the result to the core.
        to_pcs = !some_core;
    }
    INTERNAL_ASSERT_TEXT(to_pcs != to_core, "to_pcs^to_core");
    return at.at_own_index(flag(to_pcs));
}

// The loopbacks.

namespace {

constexpr const char* k_unknown_loopback = "unknown arch_type for ASMJW_ICDR_REVERSE_SERIAL_LOOPBACK archgroup";
constexpr int32_t k_bool_send_reverse_data = 464;
constexpr int32_t k_bool_send_reverse_clock = 463;

// Both reverse loopbacks at once are not possible.
std::pair<bool, bool> reverse_loopback_flags(const CDB_ATOM_NODE* atom)
{
    const bool data = asmjw_read_bool(atom, k_bool_send_reverse_data);
    const bool clock = asmjw_read_bool(atom, k_bool_send_reverse_clock);
    INTERNAL_ASSERT_TEXT(!(data && clock), "send_reverse_serial_loopback_data and "
                                           "send_reverse_serial_loopback_recovered_clk can't both by true!");
    return {data, clock};
}

} // namespace

// The same group type can occur in both blocks with different sources, as 2485 does, so the block
// is tested before the type. Other blocks get no value.
std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE> ASMJW_ICDR_LOOPBACK::value_of(const ATOM_AT& at) const
{
    if (at.block_type == BLOCK_JW_RX_PMA)
        return receiver_loopback(at);
    if (at.block_type == BLOCK_JW_TX_PMA)
        return transmitter_loopback(at);
    return std::nullopt;
}

std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE> ASMJW_ICDR_LOOPBACK::receiver_loopback(const ATOM_AT& at) const
{
    constexpr auto k_reverse_loopback_out = DB_REVERSE_LPBK_OUT;
    constexpr auto k_serial_loopback_in = DB_SERIAL_LPBK_IN;
    constexpr int32_t k_bool_allow_serial_loopback = 205;
    const CDB_ATOM_NODE* atom = at.atom;
    switch (static_cast<uint32_t>(type())) {
    case 2485: {
        const auto [data, clock] = reverse_loopback_flags(atom);
        const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(k_reverse_loopback_out);
        // If the reverse loopback output is used, its first fan-out must be a transmitter or a
        // transmitter PMA. This is checked even when neither loopback is on.
        const CDB_ATOM_ITERM* fanout = oterm != nullptr ? oterm->get_first_fanout() : nullptr;
        if (fanout != nullptr) {
            const CDB_ATOM_NODE* tx_atom = fanout->get_my_node();
            INTERNAL_ASSERT((tx_atom != NULL) && (tx_atom->is_hssi_tx() || tx_atom->is_hssi_tx_pma()));
        }
        // Only the data loopback needs the output connected; looping back the recovered clock is
        // accepted without it.
        INTERNAL_ASSERT_TEXT(
            !data || fanout != nullptr,
            "if send_reverse_serial_loopback_data == true then DB_REVERSE_LPBK_OUT must be connected!");
        // Either loopback turns this setting on. With both off no value is written at all, unlike
        // the two cases below, which write an explicit false.
        if (!data && !clock)
            return std::nullopt;
        return at.at_own_index(1);
    }
    case 2492: {
        const bool allowed = asmjw_read_bool(atom, k_bool_allow_serial_loopback);
        INTERNAL_ASSERT_TEXT(!allowed || cdb_is_connected(atom->get_input_term_by_type(k_serial_loopback_in)),
                             "if allow_serial_loopback == true then DB_SERIAL_LPBK_IN must be connected!");
        return at.at_own_index(flag(allowed));
    }
    case 2498: return at.at_own_index(flag(reverse_loopback_flags(atom).second));
    }
    // A type outside the cases is an error rather than a setting without a value, so a new
    // loopback type must get its own case.
    INTERNAL_ERROR(k_unknown_loopback);
}

std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE> ASMJW_ICDR_LOOPBACK::transmitter_loopback(const ATOM_AT& at) const
{
    constexpr auto k_diagnostic_loopback_in = DB_DIAGNOSTIC_LPBK_IN;
    constexpr int32_t k_bool_allow_diagnostic_loopback = 461;
    constexpr int32_t k_bool_reverse_loopback = 219;
    const CDB_ATOM_NODE* atom = at.atom;
    switch (static_cast<uint32_t>(type())) {
    case 2484: {
        const bool allowed = asmjw_read_bool(atom, k_bool_allow_diagnostic_loopback);
        INTERNAL_ASSERT_TEXT(!allowed || cdb_is_connected(atom->get_input_term_by_type(k_diagnostic_loopback_in)),
                             "if allow_serial_loopback == true then DIAGNOSTIC_LPBK_IN must be connected!");
        return at.at_own_index(flag(allowed));
    }
    // The transmitter's side of the type that the receiver also handles. It goes by one flag of
    // its own and, like the receiver, writes 1 or nothing.
    case 2485:
        if (!asmjw_read_bool(atom, k_bool_reverse_loopback))
            return std::nullopt;
        return at.at_own_index(1);
    }
    INTERNAL_ERROR(k_unknown_loopback);
}

// The counters of the core PLL.

namespace {

// One row for each setting derived from the M counter: which counter to read, how to turn its
// quotient by the DPA divider into the value, and what to report if the division leaves a
// remainder.
struct M_COUNTER_ROW {
    uint32_t type;
    bool from_preset; // the quotient of the M counter's preset rather than of the counter
    uint32_t (*value)(uint32_t quotient);
    const char* indivisible_text;
};

// Gives 3 for 5 and 2 for 4. A quotient of 1 gives 0 and not 1, so that it agrees with the other
// half, which is 0 as well.
uint32_t rounded_up_half_or_zero(uint32_t quotient)
{
    return quotient == 1 ? 0 : (quotient + 1) / 2;
}
// Gives 2 for 5 and 2 for 4. Except for a quotient of 1, where both are 0, the two halves add up
// to the quotient.
uint32_t rounded_down_half(uint32_t quotient)
{
    return quotient / 2;
}
uint32_t quotient_itself(uint32_t quotient)
{
    return quotient;
}
// Gives 0 for 1, 2 for other odd quotients such as 5, and 1 for even ones such as 4. The quotient
// 1 must be tested first, or it would be coded as odd.
uint32_t parity_code(uint32_t quotient)
{
    constexpr uint32_t k_odd = 2, k_even = 1;
    return quotient == 1 ? 0 : quotient % 2 == 1 ? k_odd : k_even;
}

constexpr const char* k_m_not_divisible =
    "The PLL connected to HSSI must have an M counter value that evenly divisible by the dpa_divider value";

constexpr M_COUNTER_ROW k_m_counter_rows[] = {
    {2520, false, rounded_up_half_or_zero,
     "The PLL connected to HSSI must have an M counter value that is evenly divisible by the dpa_divider value"},
    {2521, false, rounded_down_half, k_m_not_divisible},
    {2522, true, quotient_itself,
     "The PLL connected to HSSI must have an M counter preset value that is evenly divisible by the dpa_divider "
     "value"},
    {2523, false, parity_code, k_m_not_divisible},
};

} // namespace

std::optional<ASMJW_ATOM_VALUE_WRITER::WRITE> ASMJW_COPY_CORE_PLL_M_COUNTER::value_of(const ATOM_AT& at) const
{
    constexpr auto k_pll_clock_input = DB_CDR_DPA_CLOCK;
    constexpr auto k_pll_dpa_clock = DB_CDR_DPA_CLOCK_OUT;
    if (at.block_type != BLOCK_JW_RX_PMA)
        return std::nullopt;
    const M_COUNTER_ROW* row = nullptr;
    for (const M_COUNTER_ROW& candidate : k_m_counter_rows)
        if (candidate.type == static_cast<uint32_t>(type()))
            row = &candidate;
    // The type is checked before the PLL is looked for, so an unknown type is reported even for a
    // receiver that has no PLL connected.
    INTERNAL_ASSERT_TEXT(row != nullptr, "unknown arch_type for ASMJW_COPY_CORE_PLL_M_COUNTER archgroup");
    // Without a PLL on the input there is no counter to copy, and the setting keeps its default.
    const CDB_ATOM_NODE* pll = asmjw_find_pll_source(k_pll_clock_input, at.atom, true, k_pll_dpa_clock);
    if (pll == nullptr)
        return std::nullopt;
    const CDB_ATOM_PLL_INTERNAL_PARAMETERS parameters = CUT_PLL_UTIL::get_real_internal_parameters(pll);
    const int dpa_divider = parameters.get_dpa_divider();
    // A PLL without a DPA divider gives the receiver no clock to divide the counter by.
    INTERNAL_ASSERT_TEXT(dpa_divider > 0, "The PLL connected to HSSI must have a dpa_divider value above 0");
    // The preset is divided by the same DPA divider as the counter and must be divisible by it in
    // its own right.
    const int counter = row->from_preset ? parameters.get_m_initial() : parameters.get_m();
    INTERNAL_ASSERT_TEXT(counter % dpa_divider == 0, row->indivisible_text);
    // With a counter of 40, a preset of 8 and a divider of 8, the quotients are 5 and 1: type 2520
    // gets 3, 2521 gets 2, 2522 gets 1 and 2523 gets 2.
    return at.at_own_index(row->value(static_cast<uint32_t>(counter / dpa_divider)));
}
