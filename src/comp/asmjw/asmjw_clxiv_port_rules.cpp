// The translation rules of the CLXIV port maps: the bit layout of the strip's PCS and PMA interfaces in each channel
// mode, the two wirings of a receiver PMA, the direction of clock outputs and the per-quad copies of CMU inputs.
#include "comp/h/asmcc_proxy_export.h"
#include "comp/h/asmjw_export.h"
#include "platform/base/internal_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/cdb_atom_term.h"
#include "platform/netlist/cdb_re_netlist.h"
#include "platform/netlist/cga_interface.h"

#include <algorithm>
#include <array>
#include <span>

namespace {

using MODEL = ASMJW_CLXIV_MODEL;
using IN_RECORD = MODEL::ASMJW_CLXIV_INPUT_PORT_MAP_INFO;
using OUT_RECORD = MODEL::ASMJW_CLXIV_OUTPUT_PORT_MAP_INFO;
using MODE = ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE;

// The netlist attribute is addressed by its raw number through a cast, so the compiler cannot
// check that 371 still names the intended flag; keep it in step with the enumeration.
constexpr auto k_pma_direct = static_cast<CGA_BOOL_DATA_ENUM>(371);
constexpr auto k_pll_type = CGA_ENUM_PLL_TYPE;
constexpr auto k_cmu_pll_inclk_map = static_cast<CGA_ENUM_VEC_DATA_ENUM>(5);

// The routing elements of the strip's PCS side; those that are neither PCS nor core.
constexpr std::array k_pcs_re_types = {1457, 1458, 1461, 1463};
// Only ref_clk_output_to_pcs() treats these types as neither side. The output overload of
// enable_only_in_pma_direct_mode() counts whatever is not in k_pcs_re_types as core, these three
// included.
constexpr std::array k_neutral_re_types = {476, 1456, 1464};
constexpr std::array k_core_feedback_re_types = {191, 217, 220, 395};

// The single-width modes whose lanes carry eight data bits each. The double-width mode 16_DOUBLE
// is left out because its second byte lands in another lane, so callers handle it separately.
bool is_8_bit_lanes(MODE mode)
{
    return mode == ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_8 || mode == ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_16 ||
           mode == ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_32;
}
bool is_10_bit_lanes(MODE mode)
{
    return mode == ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_10 || mode == ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_20 ||
           mode == ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_40;
}
bool is_known(MODE mode)
{
    // This is a range test, so it depends on the order of the enumerators: the modes handled here
    // must lie between CHANNEL_MODE_8 and CHANNEL_MODE_40, and a mode added inside that range is
    // accepted without further checks.
    return mode >= ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_8 && mode <= ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_40;
}

// The lanes of a data bus: in each lane of `lane_bits` physical bits the first `used` logical bits, `lanes` lanes.
// The double-width modes put their second byte into lane 2.
struct DATA_LAYOUT {
    // Distance between the starts of two lanes, which is larger than the number of data bits. With
    // 11 bits, a lane of eight data bits leaves bits 8 to 10 for the three control bits of
    // k_txd_control_bits.
    int lane_bits;
    // Exclusive upper bound of the logical index. It may exceed what a mode uses: an 8-bit mode
    // has 32 data bits, so index 35 passes the bound and is then turned down as lane group 4.
    int limit;
    // Text for the assertion in data_port(); it repeats the limit in words and has to be changed
    // together with it.
    const char* limit_text;
};
constexpr DATA_LAYOUT k_txd_layout = {11, 40, "logical_port_index < 40"};
constexpr DATA_LAYOUT k_rxd_layout = {16, 64, "logical_port_index < 64"};
constexpr int k_lanes = 4;
constexpr int k_double_width_lane = 2;

// Maps a logical data bit to its physical bit by splitting the index into a lane group and an
// offset. False with physical at -1 means that the mode has no such bit; an index at or above the
// limit or an unknown mode is an internal error instead.
bool data_port(MODE mode, const DATA_LAYOUT& layout, int logical, int& physical)
{
    physical = -1;
    INTERNAL_ASSERT_TEXT(logical < layout.limit, layout.limit_text);
    if (!is_known(mode))
        INTERNAL_ERROR("unsupported channel mode");
    if (logical < 0)
        return false;
    // Example with the 11-bit layout and eight used bits: logical 13 is group 1, offset 5, hence
    // physical 5 + 11 = 16. With ten used bits the same index has offset 3 and gives 14.
    const auto through_lanes = [&](int used, int lanes, const std::array<int, k_lanes>& lane_of_group) {
        const int group = logical / used;
        // This test must come before the table lookup, since it keeps the group inside
        // lane_of_group. In the double-width modes it also stops at two groups, so the zeros that
        // pad their tables are not read.
        if (group >= lanes)
            return false;
        physical = logical % used + layout.lane_bits * lane_of_group[static_cast<size_t>(group)];
        return true;
    };
    if (is_8_bit_lanes(mode))
        return through_lanes(8, k_lanes, {0, 1, 2, 3});
    if (is_10_bit_lanes(mode))
        return through_lanes(10, k_lanes, {0, 1, 2, 3});
    // The second byte skips lane 1: logical 8 becomes 0 + 11 * 2 = 22 on the transmit side and 0 +
    // 16 * 2 = 32 on the receive side.
    if (mode == ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE_16_DOUBLE)
        return through_lanes(8, 2, {0, k_double_width_lane, 0, 0});
    // The other modes have been dealt with above, so whatever known mode remains gets two groups
    // of ten bits in lanes 0 and 2.
    return through_lanes(10, 2, {0, k_double_width_lane, 0, 0});
}

// The control bit of a port type; null when the type has none.
const int* control_bit(std::span<const std::pair<int, int>> bits, int port_type)
{
    const auto found = std::ranges::find(bits, port_type, &std::pair<int, int>::first);
    return found == bits.end() ? nullptr : &found->second;
}
// Pairs of port type and bit, counted from the first control bit of a lane; k_control_offset is
// added later. In the receive table the types 188 and 207 share bit 0, so both translate to the
// same physical port.
constexpr std::array<std::pair<int, int>, 3> k_txd_control_bits = {{{223, 0}, {484, 1}, {485, 2}}};
constexpr std::array<std::pair<int, int>, 9> k_rxd_control_bits = {
    {{188, 0}, {207, 0}, {189, 1}, {186, 2}, {190, 3}, {187, 4}, {426, 5}, {425, 6}, {424, 7}}};
// Control bits follow the eight data bits of a lane, so control bit 0 is bit 8 of the lane.
constexpr int k_control_offset = 8;

// The physical ports of the receiver PMA's two wirings.
constexpr std::array k_direct_inputs = {103, 107, 117, 121, 295, 304, 311, 320, 327, 336, 343, 352};
constexpr std::array k_pcs_inputs = {134, 153, 173, 192, 212, 231, 251, 270};
constexpr std::array k_direct_outputs = {116, 130, 132, 146, 255, 267, 270, 282, 285, 297, 300, 312};
constexpr std::array k_pcs_outputs = {161, 185, 209, 233, 248, 249, 250, 251};

// The physical port of each literal of the per-quad copies of a CMU input.
struct L2P_ROW {
    int port_type;
    std::array<int, 6> physical_ports; // 0: none
};
// A row's position is the logical index. Where two entries repeat a port, as with 288 at indexes 4
// and 5 of type 251, the copies are successive bits of that one port.
constexpr std::array<L2P_ROW, 5> k_l2p = {{
    {249, {160, 199, 238, 277, 0, 0}},
    {250, {151, 190, 229, 268, 0, 0}},
    {251, {152, 191, 230, 269, 288, 288}},
    {456, {162, 201, 240, 279, 292, 292}},
    {460, {306, 322, 338, 354, 109, 123}},
}};
constexpr int k_per_channel_copies = 4;

template <class LIST>
bool holds(const LIST& list, int value)
{
    return std::ranges::find(list, value) != list.end();
}

// The routing-element types that an output drives.
std::vector<int> fanout_types(const CDB_ATOM_OTERM* oterm)
{
    // Stays empty both when the terminal has no routing-element counterpart and when that
    // counterpart drives nothing. Types may repeat, which does no harm as callers only ask whether
    // some type is present. The terminal itself must not be null.
    std::vector<int> types;
    if (const CDB_RE_OBJECT* re_oterm = oterm->get_equivalent_re_oterm())
        for (const CDB_RE_OBJECT* fanout : re_oterm->fanouts())
            types.push_back(fanout->get_my_node()->get_re_type());
    return types;
}

} // namespace

// Failure to read the attribute is reported as an illegal atom state rather than taken as false,
// so callers that may hold other kinds of atom test the atom's kind first.
bool MODEL::is_pma_direct(const CDB_ATOM_NODE* atom) const
{
    bool value = false;
    INTERNAL_ASSERT_TEXT(s_cga_interface->get_bool_data(atom, k_pma_direct, &value), "Illegal HSSI atom state");
    return value;
}

// The flag is the mode in which the port drops out: true removes it in PMA-direct mode, false
// removes it outside that mode. Removal means overwriting the type with DB_MAX_INPUT_PORT_TYPE;
// otherwise the caller's value is left untouched.
void MODEL::translate_rx_pcs_pma_atom(CDB_ATOM_NODE* atom, bool flag, DB_INPUT_PORT_TYPE& port_type) const
{
    if (is_pma_direct(atom) == flag)
        port_type = DB_MAX_INPUT_PORT_TYPE;
}

ASMJW_MODEL_BASE::ASMJW_CHANNEL_MODE MODEL::channel_mode_of(CDB_ATOM_NODE* atom) const
{
    // The preset value is what callers see if get_channel_mode() does not write a mode.
    ASMJW_CHANNEL_MODE mode = ASMJW_CHANNEL_MODE_UNSET;
    get_channel_mode(atom, mode);
    return mode;
}

bool MODEL::translate_TXD_control_logical_2_phy_port_index(CDB_ATOM_NODE* atom, const IN_RECORD& record,
                                                           const int& logical_port_index, int& physical) const
{
    const MODE mode = channel_mode_of(atom);
    const int* bit = control_bit(k_txd_control_bits, record.port_type);
    if (bit == nullptr)
        INTERNAL_ERROR("unknown input_port_type for TXD control logical 2 phy port index translation");
    physical = -1;
    INTERNAL_ASSERT(logical_port_index < 4);
    if (is_8_bit_lanes(mode)) {
        // Index 2 of port type 484 gives 11 * 2 + 1 + 8 = 31, which is bit 9 of lane 2.
        physical = k_txd_layout.lane_bits * logical_port_index + *bit + k_control_offset;
        return true;
    }
    // Ten data bits per lane occupy bits 8 and 9, where control bits would otherwise sit, so these
    // modes have no transmit control ports. This is a normal negative answer, not an error.
    if (is_10_bit_lanes(mode) || mode == ASMJW_CHANNEL_MODE_20_DOUBLE)
        return false;
    if (mode == ASMJW_CHANNEL_MODE_16_DOUBLE) {
        if (logical_port_index != 0 && logical_port_index != 1)
            return false;
        // The 30 is lane 2 of the transmit layout plus the control offset, 2 * 11 + 8, so control
        // index 1 follows the second data byte into the same lane.
        physical = *bit + (logical_port_index == 0 ? k_control_offset : 30);
        return true;
    }
    INTERNAL_ERROR("unsupported channel mode");
}

bool MODEL::translate_TXD_datain_logical_2_phy_port_index(CDB_ATOM_NODE* atom, const IN_RECORD&,
                                                          const int& logical_port_index, int& physical) const
{
    return data_port(channel_mode_of(atom), k_txd_layout, logical_port_index, physical);
}

bool MODEL::translate_RXD_datain_logical_2_phy_port_index(CDB_ATOM_NODE* atom, const OUT_RECORD&,
                                                          const int& logical_port_index, int& physical) const
{
    return data_port(channel_mode_of(atom), k_rxd_layout, logical_port_index, physical);
}

bool MODEL::translate_RXD_control_logical_2_phy_port_index(CDB_ATOM_NODE* atom, const OUT_RECORD& record,
                                                           const int& logical_port_index, int& physical) const
{
    // Start of the control bits in lane 2 of the receive layout: 2 * 16 + 8.
    constexpr int k_second_half = 40;
    const MODE mode = channel_mode_of(atom);
    const int* bit = control_bit(k_rxd_control_bits, record.port_type);
    if (bit == nullptr)
        INTERNAL_ERROR("unknown output_port_type for RXD control logical 2 phy port index translation");
    physical = -1;
    INTERNAL_ASSERT(logical_port_index < 4);
    // The double-width modes must be taken out before the is_known() branch below, because that
    // branch would place index 1 in lane 1 rather than lane 2.
    if (mode == ASMJW_CHANNEL_MODE_16_DOUBLE || mode == ASMJW_CHANNEL_MODE_20_DOUBLE) {
        if (logical_port_index != 0 && logical_port_index != 1)
            return false;
        physical = *bit + (logical_port_index == 0 ? k_control_offset : k_second_half);
        return true;
    }
    if (is_known(mode)) {
        // The largest result is index 3 of port type 424: 16 * 3 + 7 + 8 = 63, the last bit of the
        // 64-bit interface.
        physical = k_rxd_layout.lane_bits * logical_port_index + *bit + k_control_offset;
        return true;
    }
    INTERNAL_ERROR("unsupported channel mode");
}

bool MODEL::translate_RXD_pipe_status_logical_2_phy_port_index(CDB_ATOM_NODE* atom, const OUT_RECORD& record,
                                                               const int& logical_port_index, int& physical) const
{
    const MODE mode = channel_mode_of(atom);
    physical = -1;
    const DB_OUTPUT_PORT_TYPE output_port_type = record.port_type;
    INTERNAL_ASSERT((logical_port_index < 4) && (output_port_type == DB_PIPE_BUFFER_STAT));
    const bool pipe_mode =
        mode == ASMJW_CHANNEL_MODE_8 || mode == ASMJW_CHANNEL_MODE_16 || mode == ASMJW_CHANNEL_MODE_16_DOUBLE;
    if (!pipe_mode)
        INTERNAL_ERROR("unsupported channel mode for PIPE/PCIe mode");
    // Status bits come in pairs at bits 13 and 14 of a receive lane. Indexes 0 and 1 use lane 0 in
    // each of the three accepted modes.
    if (logical_port_index < 2) {
        physical = logical_port_index + 13;
        return true;
    }
    // With a single byte there is no second pair, so indexes 2 and 3 have no physical port.
    if (mode == ASMJW_CHANNEL_MODE_8)
        return false;
    // Index 2 becomes 29 in mode 16, bit 13 of lane 1, and 45 in mode 16_DOUBLE, bit 13 of lane 2.
    // The offsets 27 and 43 already allow for the index starting at 2.
    physical = logical_port_index + (mode == ASMJW_CHANNEL_MODE_16 ? 27 : 43);
    return true;
}

bool MODEL::translate_tx_pma_datain_logical_2_phy_port_index(CDB_ATOM_NODE* atom, const IN_RECORD&,
                                                             const int& logical_port_index, int& physical) const
{
    constexpr int k_direct_data_ports = 20;
    const MODE mode = channel_mode_of(atom);
    physical = -1;
    bool result = true;
    if (mode == ASMJW_CHANNEL_MODE_8 || mode == ASMJW_CHANNEL_MODE_10 || mode == ASMJW_CHANNEL_MODE_20) {
        physical = logical_port_index;
    } else if (mode == ASMJW_CHANNEL_MODE_16) {
        // The two bytes of mode 16 sit in ten-bit groups: 0 to 7 stay in place and 8 to 15 move to
        // 10 to 17, leaving 8 and 9 unused.
        if (logical_port_index >= 0 && logical_port_index <= 7)
            physical = logical_port_index;
        else if (logical_port_index >= 8 && logical_port_index <= 15)
            physical = logical_port_index + 2;
        else
            result = false;
    } else {
        INTERNAL_ERROR("unsupported channel mode");
    }
    // The mode is translated first, so an unsupported mode is an error even for an atom outside
    // PMA-direct mode. Outside that mode, or from index 20 on, the computed port is discarded.
    if (is_pma_direct(atom) && logical_port_index < k_direct_data_ports)
        return result;
    physical = -1;
    return false;
}

// Decides whether an input is mapped at all. The PMA-direct attribute gives the answer for an
// unfed port; once a real signal feeds the port, the type of its routing source decides instead,
// whatever the attribute says.
bool MODEL::enable_only_in_pma_direct_mode(CDB_ATOM_NODE* atom, const IN_RECORD& record, const int& logical_index,
                                           int& physical) const
{
    constexpr int k_never_from_core = 674;
    bool result = false;
    if (atom->is_hssi_rx_pma() || atom->is_hssi_tx_pma()) {
        result = is_pma_direct(atom);
        physical = result ? logical_index : -1;
    }
    const CDB_ATOM_ITERM* atom_iterm =
        atom->get_input_term_by_type(record.port_type, static_cast<uint16_t>(logical_index));
    // A tie to a constant counts as not fed, since there is no routing source to inspect.
    const bool fed = atom_iterm != nullptr && atom_iterm->is_connected() && !atom_iterm->is_vcc_or_gnd();
    if (record.port_type == k_never_from_core) {
        INTERNAL_ASSERT_TEXT(!fed, "!::cdb_is_connected(atom_iterm) || atom_iterm->is_vcc_or_gnd()");
        result = false;
    }
    if (!fed)
        return result;
    const CDB_RE_NODE* data_source =
        atom_iterm->get_equivalent_re_iterm() ? atom_iterm->get_equivalent_re_iterm()->get_source_node() : nullptr;
    INTERNAL_ASSERT(data_source != NULL);
    // A PCS source means that the signal arrives over the strip's own interface, so the port is
    // not mapped. Other sources map one to one, even on a PMA atom outside PMA-direct mode.
    if (holds(k_pcs_re_types, data_source->get_re_type())) {
        physical = -1;
        return false;
    }
    physical = logical_index;
    return true;
}

// Output counterpart, decided by what the output drives: true means that it goes to the core. If
// the terminal is missing, the PMA-direct attribute alone answers; a terminal without fanout gives
// false even in PMA-direct mode.
bool MODEL::enable_only_in_pma_direct_mode(CDB_ATOM_NODE* atom, const OUT_RECORD& record, const int& logical_index,
                                           int& physical) const
{
    constexpr std::array k_pll_outputs = {672, 673};
    constexpr std::array k_rx_pma_outputs_to_both = {22, 208, 430};
    constexpr std::array k_divider_outputs_to_both = {393, 668};
    constexpr int k_core_output_in_pcs_mode = 208;
    physical = logical_index;
    const bool is_pma = atom->is_hssi_rx_pma() || atom->is_hssi_tx_pma();
    bool result = false;
    if (is_pma) {
        result = is_pma_direct(atom);
        physical = result ? logical_index : -1;
    }
    const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(record.port_type, static_cast<uint16_t>(logical_index));
    if (oterm == nullptr)
        return result;
    const std::vector<int> fanouts = fanout_types(oterm);
    // These two outputs are not mapped whatever they drive; the check only confirms that they do
    // not reach PCS routing elements of type 1458, 1461 or 1463.
    if (holds(k_pll_outputs, record.port_type)) {
        const bool no_fanout = !oterm->has_fanout();
        const bool fanout_to_pcs =
            std::ranges::any_of(fanouts, [](int type) { return type == 1458 || type == 1461 || type == 1463; });
        INTERNAL_ASSERT(no_fanout || !fanout_to_pcs);
        return false;
    }
    if (!oterm->has_fanout())
        return false;
    const bool to_pcs = std::ranges::any_of(fanouts, [](int type) { return holds(k_pcs_re_types, type); });
    bool to_core = std::ranges::any_of(fanouts, [](int type) { return !holds(k_pcs_re_types, type); });
    // Outside PMA-direct mode a PMA output has to end in the PCS. Port type 208 is the exception:
    // it may go to the core, and then needs its index back because physical was set to -1 above.
    // The is_pma test precedes the attribute read on purpose.
    if (to_pcs != to_core && is_pma && !is_pma_direct(atom)) {
        if (record.port_type == k_core_output_in_pcs_mode && to_core)
            physical = logical_index;
        else
            INTERNAL_ASSERT(to_pcs);
    }
    if (to_pcs && to_core) {
        constexpr const char* k_both = "can't drive core\t(PMA direct\tmode) and PCS simultaneously";
        if (atom->is_hssi_rx_pma())
            INTERNAL_ASSERT_TEXT(holds(k_rx_pma_outputs_to_both, record.port_type), k_both);
        else
            INTERNAL_ASSERT_TEXT(atom->is_hssi_clock_divider() && holds(k_divider_outputs_to_both, record.port_type),
                                 k_both);
        // For the few outputs allowed to drive both sides the PCS wins, so the port is reported as
        // not going to the core. Clearing this also lets the exclusive test below hold.
        to_core = false;
    }
    INTERNAL_ASSERT(to_pcs ^ to_core);
    return to_core;
}

// Despite the name, true means that the reference clock goes to the core; a clock that goes to the
// PCS, a missing terminal and a port type other than 385 all give false.
bool MODEL::ref_clk_output_to_pcs(CDB_ATOM_NODE* atom, const OUT_RECORD& record, const int& logical_index,
                                  int& physical) const
{
    constexpr int k_reference_clock = 385;
    constexpr DB_OUTPUT_PORT_TYPE k_pcs_reference_clock = DB_CORE_CLOCK_OUT;
    physical = logical_index;
    const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(record.port_type, static_cast<uint16_t>(logical_index));
    if (oterm == nullptr || record.port_type != k_reference_clock)
        return false;
    const std::vector<int> fanouts = fanout_types(oterm);
    const auto has_core = std::ranges::any_of(
        fanouts, [](int type) { return !holds(k_pcs_re_types, type) && !holds(k_neutral_re_types, type); });
    const auto has_pcs = std::ranges::any_of(fanouts, [](int type) { return holds(k_pcs_re_types, type); });
    bool to_pcs = false, to_core = false;
    const CDB_ATOM_OTERM* pcs_clock = atom->get_output_term_by_type(k_pcs_reference_clock, 0);
    // Fanout on output 0 of the separate PCS clock type settles the destination as PCS even if
    // this output itself has none. Core fanout at the same time then fails the exclusive check
    // below.
    if ((pcs_clock != nullptr && pcs_clock->has_fanout()) || has_pcs) {
        to_pcs = true;
        to_core = has_core;
    } else if (fanouts.empty()) {
        to_pcs = true;
    } else {
        // When the fanout consists only of neutral types, has_core is false and the clock counts
        // as going to the PCS.
        to_core = has_core;
        to_pcs = !to_core;
    }
    INTERNAL_ASSERT(to_pcs ^ to_core);
    return to_core;
}

// Sorts the record's physical port into one of the two wirings and leaves the mode comparison to
// wiring_matches(). A port in neither list is an internal error, so a new port must be entered in
// a list.
bool MODEL::translate_rx_pcs_pma_2_physical(CDB_ATOM_NODE* atom, const IN_RECORD& record, const int& logical_index,
                                            int& physical) const
{
    const bool direct_port = holds(k_direct_inputs, record.physical_port);
    return wiring_matches(direct_port, direct_port || holds(k_pcs_inputs, record.physical_port), atom, logical_index,
                          physical);
}

bool MODEL::translate_rx_pcs_pma_2_physical(CDB_ATOM_NODE* atom, const OUT_RECORD& record, const int& logical_index,
                                            int& physical) const
{
    const bool direct_port = holds(k_direct_outputs, record.physical_port);
    return wiring_matches(direct_port, direct_port || holds(k_pcs_outputs, record.physical_port), atom, logical_index,
                          physical);
}

// A PMA-direct port of a receiver PMA applies in PMA-direct mode, a PCS port out of it.
bool MODEL::wiring_matches(bool direct_port, bool known_port, CDB_ATOM_NODE* atom, int logical_index,
                           int& physical) const
{
    physical = logical_index;
    if (!known_port)
        INTERNAL_ERROR("unknown physical port for the RX PMA wiring");
    // A port is valid exactly when its wiring equals the atom's mode. For example, input port 103
    // is direct, so it keeps its index in PMA-direct mode and yields -1 otherwise.
    if (is_pma_direct(atom) == direct_port)
        return true;
    physical = -1;
    return false;
}

bool MODEL::translate_rx_pcs_a1a2_k1k2_flag(CDB_ATOM_NODE*, const OUT_RECORD& record, const int& logical_index,
                                            int& physical) const
{
    physical = -1;
    // The flags of two port types are interleaved: 410 and 412 take the even bits 0 and 2, 411 and
    // 413 the odd bits 1 and 3. Any nonzero index counts as the second flag.
    switch (static_cast<int>(record.port_type)) {
    case 410:
    case 412: physical = logical_index != 0 ? 2 : 0; return true;
    case 411:
    case 413: physical = logical_index != 0 ? 3 : 1; return true;
    default:
        INTERNAL_ERROR("unknown output_port_type for logical 2 phy port index translation of rx pcs a1a2/k1k2 flag");
    }
}

bool MODEL::check_pll_type(CDB_ATOM_NODE* atom, const IN_RECORD& record, const int& logical_index, int& physical) const
{
    constexpr int k_rate_switch_input = 668;
    constexpr int k_rate_switch_pll = 14;
    int pll_type = -1;
    INTERNAL_ASSERT_TEXT(s_cga_interface->get_enum_data(atom, k_pll_type, &pll_type), "Illegal HSSI atom state");
    physical = -1;
    if (record.port_type != k_rate_switch_input)
        INTERNAL_ERROR("unknown input_port_type for check_pll_type()");
    // The input exists on one PLL type only; for the others the port is reported as absent,
    // whereas another port type is an error.
    if (pll_type != k_rate_switch_pll)
        return false;
    physical = logical_index;
    return true;
}

// Finds which logical clock input reaches the single physical port, either through the select
// vector of the CMU atom or through the feedback input. At most one of these may apply, and any
// match yields physical 0.
bool MODEL::handle_pll_clock_logical_2_physical(CDB_ATOM_NODE* atom, const IN_RECORD& record, const int& logical_index,
                                                int& physical) const
{
    constexpr int k_inclks_per_pll = 10;
    constexpr int k_pld_clock = 9;
    physical = -1;
    const DB_INPUT_PORT_TYPE input_port_type = record.port_type;
    INTERNAL_ASSERT((input_port_type == DB_CLOCK) || (input_port_type == DB_PFD_FB_CLOCK));
    const CDB_ATOM_NODE* cmu_atom = get_corresponding_cmu_atom(atom);
    INTERNAL_ASSERT(cmu_atom != NULL);
    uint32_t channel = 0;
    INTERNAL_ASSERT_TEXT(s_cga_interface->get_uint_data(atom, CGA_UINT_CHANNEL_NUM, &channel),
                         "Illegal HSSI PLL atom state");
    int size = 0;
    INTERNAL_ASSERT_TEXT(s_cga_interface->size_of_enum_vec(cmu_atom, k_cmu_pll_inclk_map, &size),
                         "Illegal HSSI atom state");
    INTERNAL_ASSERT_TEXT(size % k_inclks_per_pll == 0,
                         "Found inconsistent CMU_PLL physical <--> logical mapping vector size");
    bool cmu_pld_clk = false;
    int position = -1;
    // The vector holds ten entries per PLL, ordered by channel. Channel 2 reads entries 20 to 29;
    // if entry 23 is the first that selects 9, position becomes 3 and only logical index 3
    // matches.
    const int first = k_inclks_per_pll * static_cast<int>(channel);
    for (int i = first; i < first + k_inclks_per_pll && !cmu_pld_clk; ++i) {
        int select = 0;
        INTERNAL_ASSERT_TEXT(s_cga_interface->get_enum_vec_data(cmu_atom, k_cmu_pll_inclk_map, i, &select),
                             "Illegal HSSI atom state");
        if (select == k_pld_clock) {
            cmu_pld_clk = true;
            position = i % k_inclks_per_pll;
        }
    }
    bool pfd_fb_clock = false;
    const CDB_ATOM_ITERM* feedback = atom->get_input_term_by_type(DB_PFD_FB_CLOCK, 0);
    // Feedback counts only if its source, as found by the routing proxy, is one of the
    // k_core_feedback_re_types. An unconnected or constant input leaves the flag false.
    if (feedback != nullptr && feedback->is_connected() && !feedback->is_vcc_or_gnd()) {
        const CDB_RE_NODE* data_source = s_re_proxy->get_first_useful_re_source(feedback->get_equivalent_re_iterm());
        INTERNAL_ASSERT(data_source != NULL);
        pfd_fb_clock = holds(k_core_feedback_re_types, data_source->get_re_type());
    }
    INTERNAL_ASSERT(!(cmu_pld_clk && pfd_fb_clock));
    const bool match = (cmu_pld_clk && logical_index == position) || (pfd_fb_clock && logical_index == 0);
    if (match)
        physical = 0;
    return match;
}

bool MODEL::translate_logical_2_phy_port_index(CDB_ATOM_NODE*, const IN_RECORD& record, const int& logical_index,
                                               int& physical) const
{
    physical = -1;
    const auto row = std::ranges::find(k_l2p, static_cast<int>(record.port_type), &L2P_ROW::port_type);
    if (row == k_l2p.end())
        INTERNAL_ERROR("unknown input_port_type for logical 2 phy port index translation");
    // Several records share a port type, so an index belongs only to the record whose physical
    // port equals the table entry. For type 251, index 2 fits the record with port 230 and is
    // refused by the one with port 191.
    if (logical_index < 0 || static_cast<size_t>(logical_index) >= row->physical_ports.size() ||
        row->physical_ports[static_cast<size_t>(logical_index)] != record.physical_port)
        return false;
    // The first four copies, and all six of type 460, have a port of their own and use bit 0.
    // Otherwise indexes 4 and 5 share a port and become bits 0 and 1.
    const bool per_channel = logical_index < k_per_channel_copies || row->port_type == 460;
    physical = per_channel ? 0 : logical_index - k_per_channel_copies;
    return true;
}
