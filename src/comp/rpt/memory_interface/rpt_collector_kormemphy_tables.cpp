// The pins of the external memory interfaces: under each capture clock its strobes, and under each strobe its data
// pins.
#include "comp/rpt/rpt_collector.h"
#include "comp/rpt/transceivers/rpt_atom_cells.h"
#include "platform/base/ztl_hash.h"
#include "platform/device/dev_device.h"
#include "platform/device/dev_die_info.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dstr_text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/hdb_option.h"
#include "platform/report/rdb_texts.h"
#include "platform/toolbox/cut_acf_assignment_util.h"
#include "platform/toolbox/cut_atom_io.h"
#include "platform/toolbox/cut_dev_resource_util.h"

namespace {

using ATOM = const CDB_ATOM_NODE*;
using TEXT = std::string;

// Keys of the device's timing tables.
enum TIMING_KEY {
    // These numbers go into integer keys together with I/O standards, current strengths and delay
    // settings, so they must stay as the device's tables have them. With a changed number a lookup
    // would miss or find some other delay.
    OUTPUT = 8,
    ROW_IO = 46,
    COLUMN_IO = 47,
    DQS_DELAY_CHAIN = 103,
    TOTAL_DELAY = 111,
    HYBRID_IO = 204,
    MAX_MHZ = 205,
    // A pin keeps this value until a device pad gives it a side. It is no key of the tables, and
    // rpt_set_memphy_maximum_frequencies drops what was looked up with it.
    NO_SIDE = 0
};

// Ties a yes-or-no fact about a pad to the text of its side and to the key for its maximum
// frequency. Top and bottom share one key, left and right the other, so an interface that spans
// top and bottom still has one kind of side.
struct SIDE {
    DEV_PAD_BOOL_DATA_ENUM datum;
    const char* text;
    TIMING_KEY key;
};
// The first entry whose fact holds wins, so the order decides for a pad that answers to more than
// one.
constexpr SIDE k_sides[] = {
    {DEV_PAD_BOOL_IS_TOP, RDB_VALUE_KORMEMPHY_IO_SIDE_TOP, COLUMN_IO},
    {DEV_PAD_BOOL_IS_BOTTOM, RDB_VALUE_KORMEMPHY_IO_SIDE_BOTTOM, COLUMN_IO},
    {DEV_PAD_BOOL_IS_LEFT, RDB_VALUE_KORMEMPHY_IO_SIDE_LEFT, ROW_IO},
    {DEV_PAD_BOOL_IS_RIGHT, RDB_VALUE_KORMEMPHY_IO_SIDE_RIGHT, ROW_IO},
};

// A row of the table.
struct RPT_KORMEMPHY_PIN_DATA {
    // The columns take their cells from these texts. A text left empty gives an empty cell, which
    // is how a clock row omits what is not filled in for a clock.
    TEXT m_pin_name, m_pin_type, m_direction, m_pad_location, m_location_x, m_location_y, m_location_z, m_dq_group;
    TEXT m_io_side, m_io_bank, m_frequency, m_maximum_frequency, m_io_standard, m_current_strength, m_oct, m_dqs_delay,
        m_delay_chain;
    TEXT m_atom_name;
    // Set for data pins alone, and null where the input path does not lead to an I/O register.
    // find_captured_pin relies on strobes having none.
    const CDB_ATOM_OTERM* m_capture_source = nullptr;
    std::uint32_t m_capture_source_id = 0; // the instance-name id of the capture source, which keys its interface
    // The enum values are kept beside their texts because the maximum-frequency lookup needs them
    // later, once the sides of the whole interface are known.
    DEV_IO_STANDARD_ENUM m_standard = {};
    DEV_CURRENT_STRENGTH_ENUM m_strength = {};
    TIMING_KEY m_side = NO_SIDE;
};
using PIN = RPT_KORMEMPHY_PIN_DATA;
using GROUP = std::vector<PIN>; // the strobe first
using INTERFACE = std::vector<GROUP>;

// Headers and cells are both drawn from this list, so they stay aligned when a column is added,
// moved or dropped here. The pin name must stay first, because add_row indents the first cell.
constexpr std::pair<const char*, TEXT PIN::*> k_columns[] = {
    {RDB_TBLHDR_KORMEMPHY_IO_PAD_NAME, &PIN::m_pin_name},
    {RDB_TBLHDR_KORMEMPHY_DQ_TYPE, &PIN::m_pin_type},
    {RDB_TBLHDR_KORMEMPHY_IO_PAD_DIR, &PIN::m_direction},
    {RDB_TBLHDR_KORMEMPHY_IO_PAD_LOCATION, &PIN::m_pad_location},
    {RDB_TBLHDR_KORMEMPHY_LOCATION_X, &PIN::m_location_x},
    {RDB_TBLHDR_KORMEMPHY_LOCATION_Y, &PIN::m_location_y},
    {RDB_TBLHDR_KORMEMPHY_LOCATION_Z, &PIN::m_location_z},
    {RDB_TBLHDR_KORMEMPHY_DQ_GROUP_VALUE, &PIN::m_dq_group},
    {RDB_TBLHDR_KORMEMPHY_IO_SIDE, &PIN::m_io_side},
    {RDB_TBLHDR_KORMEMPHY_IO_BANK, &PIN::m_io_bank},
    {RDB_TBLHDR_KORMEMPHY_FREQUENCY, &PIN::m_frequency},
    {RDB_TBLHDR_KORMEMPHY_MAX_FREQUENCY, &PIN::m_maximum_frequency},
    {RDB_TBLHDR_KORMEMPHY_IO_STANDARD, &PIN::m_io_standard},
    {RDB_TBLHDR_KORMEMPHY_CURRENT_STRENGTH, &PIN::m_current_strength},
    {RDB_TBLHDR_KORMEMPHY_OCT, &PIN::m_oct},
    {RDB_TBLHDR_KORMEMPHY_DQS_DELAY, &PIN::m_dqs_delay},
    {RDB_TBLHDR_KORMEMPHY_DELAY_CHAIN, &PIN::m_delay_chain},
};

// Follows one output to the atom of its first fanout and ignores further ones. A null atom is not
// dereferenced but treated like an atom without the port, which lets find_capture_source chain the
// calls.
ATOM get_first_sink(ATOM atom, DB_OUTPUT_PORT_TYPE port)
{
    const CDB_ATOM_OTERM* output = atom ? atom->get_output_term_by_type(port) : nullptr;
    return cdb_is_connected(output) ? output->get_first_fanout()->get_my_node() : nullptr;
}

// Walks from the pad through its input buffer to the register that takes the data, and returns the
// output that drives the register's clock. One logic cell may stand in between: buffer, cell,
// register is followed, whereas buffer, cell, cell, register gives null.
const CDB_ATOM_OTERM* find_capture_source(ATOM pad)
{
    ATOM sink = get_first_sink(CUT_ATOM_IO::get_input_buffer(pad), DB_BUFFER_OUT);
    if (sink && sink->get_atom_type() == CDB_ATOM_DKN_LCELL_ENUM)
        sink = get_first_sink(sink, DB_COMB_OUT);
    const bool is_register = sink && sink->get_atom_type() == CDB_ATOM_DKN_IO_REGISTER_ENUM;
    const CDB_ATOM_ITERM* clock = is_register ? sink->get_input_term_by_type(DB_CLOCK) : nullptr;
    return clock ? clock->get_source() : nullptr;
}

// Empty unless both timing models know the delay.
TEXT get_dqs_delay_text(ATOM pad, const DEV_DEVICE& device)
{
    const auto setting = pad->get(CGA_UINT_DQS_DELAY_SETTING);
    // A setting counts only together with the flag that the delay is used, so a pad with a setting
    // but no flag shows an empty cell.
    if (!setting || !pad->get_or(CGA_BOOL_USES_DQS_DELAY, false))
        return "";
    // The setting itself is the middle part of the key: for a setting of 2 both models are asked
    // for {103, 2, 111}.
    const std::vector<int> key = {DQS_DELAY_CHAIN, static_cast<int>(*setting), TOTAL_DELAY};
    const int slow = device.get_delays(DEV_TIMING_MODEL_SLOW).get_delay(key),
              fast = device.get_delays(DEV_TIMING_MODEL_FAST).get_delay(key);
    return slow < 0 || fast < 0 ? "" : BIG_TIME(slow).to_string(2) + ", " + BIG_TIME(fast).to_string(2);
}

// The minimum and the maximum stand for the weakest and the strongest current that the standard has on the pad.
DEV_CURRENT_STRENGTH_ENUM get_effective_strength(const PIN& pin, const DEV_PAD& pad)
{
    const DEV_IO_STANDARD_DESC* standard = pad.get_io_standard_desc_by_enum(pin.m_standard);
    std::vector<DEV_CURRENT_STRENGTH_ENUM> offered;
    // The loop goes up through the enum, so front() is the weakest and back() the strongest only
    // while the enum values rise with the current. If the standard allows 4, 8 and 12 mA, a
    // minimum becomes 4 mA and a maximum 12 mA, and a plain 8 mA passes unchanged. Without a
    // description of the standard nothing is offered, and the pin keeps the strength it came with.
    for (int value = DEV_CURRENT_STRENGTH_2MA; standard && value <= DEV_CURRENT_STRENGTH_24MA; ++value)
        if (const auto strength = static_cast<DEV_CURRENT_STRENGTH_ENUM>(value);
            standard->is_valid_current_enum(strength))
            offered.push_back(strength);
    if (!offered.empty() && pin.m_strength == DEV_CURRENT_STRENGTH_MINIMUM)
        return offered.front();
    return !offered.empty() && pin.m_strength == DEV_CURRENT_STRENGTH_MAXIMUM ? offered.back() : pin.m_strength;
}

// Both callers make sure of a location first: one has found the device pad, the other has asked
// is_placed.
void fill_coordinates(PIN& pin, ATOM atom, const DEV_DEVICE& device)
{
    const DEV_LOCATION location = device.get_die_info()->get_location(atom->get_location_index());
    pin.m_location_x = std::to_string(location[DEV_LOCATION_X]);
    pin.m_location_y = std::to_string(location[DEV_LOCATION_Y]);
    pin.m_location_z = std::to_string(location[DEV_LOCATION_Z]);
}

// The standard and the assigned strength must already be in the pin, since the effective strength
// is worked out from them and the pad.
void fill_from_device_pad(PIN& pin, const DEV_PAD& pad)
{
    if (pad.is_valid_int_enum(DEV_PAD_INT_IO_BANK_ID))
        pin.m_io_bank = CUT_DEV_RESOURCE_UTIL::get_user_io_bank_name(pad.get_int_data(DEV_PAD_INT_IO_BANK_ID));
    pin.m_pad_location = pad.get_string_data(DEV_PAD_STRING_USER_NAME);
    pin.m_strength = get_effective_strength(pin, pad);
    const SIDE* side = std::ranges::find_if(k_sides, [&](const SIDE& s) { return pad.get_bool_data(s.datum); });
    // A pad on none of the four sides leaves the text empty and the key at NO_SIDE.
    if (side != std::end(k_sides)) {
        pin.m_io_side = side->text;
        pin.m_side = side->key;
    }
}

// `pin` brings what the group's assignments say.
PIN rpt_fill_memphy_pin_data(ATOM atom, PIN pin, const DEV_DEVICE& device)
{
    // An assignment may name a buffer, but name, settings and location are read from the pad
    // behind it.
    ATOM io_pad = atom->is_pin() ? atom : CUT_ATOM_IO::get_pad_from_buffer(atom);
    INTERNAL_ASSERT(io_pad != NULL);
    pin.m_atom_name = atom->get_string_hpath();
    const RPT_ATOM pad_settings(io_pad, "io_pad");
    const auto chain0 = pad_settings.read(CGA_UINT_PAD_TO_CORE_DELAY_CHAIN0, "delay_chain0_value"),
               chain1 = pad_settings.read(CGA_UINT_PAD_TO_CORE_DELAY_CHAIN1, "delay_chain1_value");
    // Two equal settings are shown once: 3 and 3 give "3", whereas 2 and 5 give "2, 5".
    pin.m_delay_chain = chain0 == chain1 ? std::to_string(chain0) : fmt::format("{}, {}", chain0, chain1);
    if (io_pad->get_or(CGA_BOOL_IS_DQS, false)) { // a pad without the flag is no strobe
        pin.m_pin_type = RDB_VALUE_KORMEMPHY_DQS_TYPE;
        pin.m_dqs_delay = get_dqs_delay_text(io_pad, device);
    } else {
        pin.m_pin_type = RDB_VALUE_KORMEMPHY_DQ_TYPE;
        // A strobe skips this search and is placed by the data pins of its group. The id 0 stands
        // for no capture source.
        pin.m_capture_source = find_capture_source(io_pad);
        pin.m_capture_source_id = pin.m_capture_source ? pin.m_capture_source->get_instance_name_id() : 0;
    }
    pin.m_direction = io_pad->is_bidir() ? RDB_BIDIR_PIN : io_pad->is_input() ? RDB_INPUT_PIN : RDB_OUTPUT_PIN;
    pin.m_pin_name =
        io_pad->get_preferred_oterm() ? io_pad->get_preferred_oterm()->get_string_hpath() : io_pad->get_string_hpath();
    pin.m_standard = io_pad->get_io_standard();
    // The fitter gives the output buffer the strength that the pin is assigned.
    pin.m_strength = CUT_ATOM_IO::get_current_strength(io_pad);
    // Without a device pad the location, bank and side stay empty, and NO_SIDE later keeps the pin
    // from getting a maximum frequency unless its interface is hybrid.
    if (const DEV_PAD* pad = device.get_pad_info()->get_pad_by_global_id(io_pad->get_location_index())) {
        fill_from_device_pad(pin, *pad);
        fill_coordinates(pin, io_pad, device);
    }
    // The texts wait until the device pad has been consulted, because that step can replace a
    // minimum or maximum strength by a concrete one.
    pin.m_io_standard = dstr_get_user_string(pin.m_standard);
    pin.m_current_strength = dstr_get_user_string(pin.m_strength);
    if (const RPT_ATOM buffer(CUT_ATOM_IO::get_output_buffer(io_pad), "io_output_buffer");
        buffer && io_pad->is_output())
        pin.m_oct = dstr_get_user_string(static_cast<DEV_OCT_IMPEDANCE_MATCHING_ENUM>(
            buffer.read(CGA_ENUM_OCT_TYPE, "oct_imedance_matching_autil")));
    return pin;
}

// The first pin with a known capture source speaks for its group. The result points into the group
// and holds only while the group stays unchanged.
const PIN* find_captured_pin(const GROUP& group)
{
    const auto found = std::ranges::find_if(group, [](const PIN& pin) { return pin.m_capture_source != nullptr; });
    return found == group.end() ? nullptr : &*found;
}

// The I/O atoms that may carry a DQ-group assignment. One without a preferred output term carries none.
void rpt_collect_memphy_pin_oterms(std::span<const CDB_ATOM_NODE* const> atoms,
                                   std::vector<const CDB_ATOM_OTERM*>& oterms)
{
    constexpr CDB_ATOM_TYPE k_io_types[] = {CDB_ATOM_IO_IBUF_ENUM, CDB_ATOM_IO_OBUF_ENUM, CDB_ATOM_IO_PAD_ENUM};
    oterms.clear();
    for (ATOM atom : atoms)
        if (std::ranges::count(k_io_types, atom->get_atom_type()) != 0 && atom->get_preferred_oterm())
            oterms.push_back(atom->get_preferred_oterm());
}

// Works in two stages: pins are gathered by strobe, then finished groups are filed by capture
// source. The stages cannot be merged, since the strobe in front has no capture source and the
// first pin to have one may come late in its group.
ZTL_HASH<unsigned, INTERFACE> rpt_group_memphy_pins(std::span<const CDB_ATOM_NODE* const> atoms,
                                                    const DEV_DEVICE& device)
{
    std::vector<const CDB_ATOM_OTERM*> candidates;
    rpt_collect_memphy_pin_oterms(atoms, candidates);

    const CUT_ACF_ASSIGNMENT_UTIL assignments(candidates);
    ZTL_HASH<unsigned, GROUP> groups;
    for (const CDB_ATOM_OTERM* candidate : candidates) {
        const auto strobes = assignments.get_acf_assignments(ACF_DQ_GROUP, candidate);
        if (strobes.empty() || !strobes[0].source)
            continue;
        PIN shared;
        shared.m_dq_group = fmt::format("x{}", strobes[0].option->get_int_value());
        // The frequency is assigned to the strobe, not to the data pin. If it is missing or cannot
        // be parsed, the cell stays empty and the pin is still listed.
        if (const auto frequencies = assignments.get_acf_assignments(ACF_MEMORY_INTERFACE_FREQUENCY, strobes[0].source);
            !frequencies.empty())
            if (const auto frequency = BIG_TIME::parse(frequencies[0].option->get_value_str(), TIME_UNIT_MHZ))
                shared.m_frequency = frequency->to_string(2);
        ATOM strobe = strobes[0].source->get_my_node();
        GROUP& group = groups[strobe->get_id()];
        // The first data pin of a strobe also brings in the strobe itself, once and in front;
        // rpt_add_memphy_rows indents by that position.
        if (group.empty())
            group.push_back(rpt_fill_memphy_pin_data(strobe, shared, device));
        group.push_back(rpt_fill_memphy_pin_data(candidate->get_my_node(), shared, device));
    }

    ZTL_HASH<unsigned, INTERFACE> interfaces;
    for (const auto& [id, group] : groups) {
        // One captured pin places the whole group, so its pins stay together. Groups without any
        // share the entry under 0, which gets no clock row.
        const PIN* captured = find_captured_pin(group);
        interfaces[captured ? captured->m_capture_source_id : 0].push_back(group);
    }
    return interfaces;
}

void rpt_set_memphy_maximum_frequencies(INTERFACE& interface, const DEV_DEVICE& device)
{
    std::set<TIMING_KEY> sides;
    for (const GROUP& group : interface)
        for (const PIN& pin : group)
            sides.insert(pin.m_side);
    // Pins on the top and left sides bring in both keys, so the whole interface is looked up as
    // hybrid. Pins on the top and bottom bring in one key and keep it.
    const bool is_hybrid = sides.contains(ROW_IO) && sides.contains(COLUMN_IO);
    for (GROUP& group : interface) {
        for (PIN& pin : group) {
            const TIMING_KEY side = is_hybrid ? HYBRID_IO : pin.m_side;
            const int mhz = device.get_delays(DEV_TIMING_MODEL_SLOW)
                                .get_delay({pin.m_standard, pin.m_strength, OUTPUT, side, MAX_MHZ});
            if (side != NO_SIDE && mhz >= 0)
                pin.m_maximum_frequency = BIG_TIME(mhz, TIME_UNIT_MHZ).to_string(2);
        }
    }
}

// A depth of 2 puts 10 spaces before the pin name; the other cells are not shifted.
void add_row(RDB_TABLE_OBJECT& table, const PIN& pin, std::size_t depth)
{
    constexpr std::size_t k_indent = 5;
    std::vector<TEXT> cells;
    for (const auto& [header, field] : k_columns)
        cells.push_back(pin.*field);
    cells.front().insert(0, depth * k_indent, ' ');
    table.add_row(
        rpt_make_colored_text_row(cells, std::vector<RPT_COLORS>(cells.size(), {RDB_COLOR_BLACK, RDB_COLOR_DEFAULT})));
}

// The captured pin must have a capture source. The clock takes over its frequency, and an unplaced
// clock source leaves the coordinates empty.
PIN make_clock_row(const PIN& captured, const DEV_DEVICE& device)
{
    PIN clock;
    clock.m_pin_name = captured.m_capture_source->get_string_hpath();
    clock.m_pin_type = RDB_VALUE_KORMEMPHY_CLOCK_TYPE;
    clock.m_frequency = captured.m_frequency;
    if (ATOM source = captured.m_capture_source->get_my_node(); source->is_placed())
        fill_coordinates(clock, source, device);
    return clock;
}

void rpt_add_memphy_header_row(RDB_TABLE_OBJECT& table)
{
    std::vector<TEXT> headers;
    for (const auto& [header, field] : k_columns)
        headers.push_back(header);
    table.add_row(rpt_make_text_row(headers));
}

// Each interface opens with the clock that captures its data, when one is found, and its pins stand indented under it.
void rpt_add_memphy_rows(std::span<const CDB_ATOM_NODE* const> atoms, RDB_TABLE_OBJECT& table, const DEV_DEVICE& device)
{
    for (auto& [clock, interface] : rpt_group_memphy_pins(atoms, device)) {
        rpt_set_memphy_maximum_frequencies(interface, device);
        // Groups in one entry were filed under the same id, so the first group answers for the
        // rest. An entry is created by adding a group, hence front() exists.
        const PIN* captured = find_captured_pin(interface.front());
        if (captured)
            add_row(table, make_clock_row(*captured, device), 0);
        // Under a clock row the strobe has depth 1 and its data pins depth 2; without one they
        // have 0 and 1. The strobe is known by its address, so the loops must go by reference.
        for (const GROUP& group : interface)
            for (const PIN& pin : group)
                add_row(table, pin, (captured ? 1 : 0) + (&pin == &group.front() ? 0 : 1));
    }
}

} // namespace

// Without a device there are no pads to read the pins from.
RPT_TABLE RPT_COLLECTOR::collect_memphy_summary_table()
{
    if (!m_device_info->enable_display_kormemphy_reporting() || !m_dev_device)
        return nullptr;
    RPT_TABLE table = new_table(RDB_TABLE_KORMEMPHY_SUMMARY);
    rpt_add_memphy_header_row(*table);
    rpt_add_memphy_rows(get_atoms_besides_logic(), *table, *m_dev_device);
    return table;
}
