// The input, output and bidirectional pin tables: one list of columns, of which each table shows its own.
#include "comp/rpt/pins/rpt_pin_cells.h"
#include "platform/base/ini_settings.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_die_info.h"
#include "platform/netlist/astr_text.h"
#include "platform/project/acf_catalog.h"

#include <functional>

namespace {

using PIN = const CDB_ATOM_NODE*;
using CELL = std::function<std::string(PIN)>;
using TERMINATIONS = std::unordered_map<std::string, std::string>;

// A hidden column is dropped before any row is made, so its cell is not called. A cell may
// therefore count on whatever its is_shown condition has tested.
struct COLUMN {
    std::string header;
    bool is_shown;
    CELL cell;
};
using COLUMNS = std::vector<COLUMN>;

// The test is copied into the cell, which outlives this call. It may also be a pointer to a member
// function without arguments, which is then called on the pin.
CELL yes_or_no(std::function<bool(PIN)> test)
{
    return [=](PIN pin) { return rpt_yes_or_no(test(pin)); };
}

// One standard with the datum is enough, so a column that depends on this is shown or hidden for
// the whole device and not pin by pin.
bool rpt_any_io_standard_has_2d_data(const DEV_PAD_INFO& pad_info, DEV_IO_STANDARD_DESC_2D_INT_DATA_ENUM datum)
{
    return std::ranges::any_of(pad_info.get_io_standard_descs(),
                               [&](const auto* standard) { return standard->is_valid_2d_int_enum(datum); });
}

// A datum that the device does not define counts as yes; the answer is no only where it is defined
// and false.
bool is_not_denied(const DEV_PAD_INFO& pad_info, DEV_PAD_INFO_BOOL_DATA_ENUM datum)
{
    return !pad_info.is_valid_bool_enum(datum) || pad_info.get_bool_data(datum);
}

// The answer is simply whether the I/O element is composite. The device must have an I/O element,
// or the assertion stops the report.
bool rpt_io_element_has_termination_control(const RPT_COLLECTOR& collector)
{
    const DEV_ELEMENT_DESC* io_elem_desc = collector.find_element(DEV_ELEMENT_IO);
    INTERNAL_ASSERT(io_elem_desc != 0);
    return io_elem_desc->get_bool_data(DEV_ELEMENT_DESC_BOOL_IS_COMPOSITE);
}

// Null for a divider that may be fed by something else, and is not fed at all.
PIN find_reference_clock_pin(const RPT_COLLECTOR& collector, const CDB_ATOM_NODE* divider)
{
    const bool is_brindle = collector.get_base_family() == DEV_FAMILY_BRINDLE_LITE;
    PIN pin_atom = divider->get_source_node(DB_IN_CLOCK);
    if (is_brindle || rpt_families::HV_JWB.contains(collector.get_internal_family())) {
        pin_atom = divider->get_source_node(is_brindle ? DB_DIVIDER_PIN_IN : DB_REF_CLOCK_IN);
        // On this route a null is handed back as it is, and an atom other than an input buffer is
        // taken for the pin itself. Only a buffer needs the further step to what feeds it.
        if (!pin_atom || !pin_atom->is_io_ibuf())
            return pin_atom;
        pin_atom = pin_atom->get_source_node(DB_BUFFER_IN);
    }
    // Reached from the plain clock input or from behind an input buffer. In both cases something
    // must be connected, unlike on the route that returns early above.
    INTERNAL_ASSERT(pin_atom != NULL);
    return pin_atom;
}

// A transceiver's reference clock is terminated by its divider. By pin name.
TERMINATIONS find_reference_clock_terminations(const RPT_COLLECTOR& collector)
{
    TERMINATIONS terminations;
    for (const CDB_ATOM_NODE* atom : collector.get_atoms_besides_logic()) {
        PIN pin = atom->is_hssi_refclk_divider() ? find_reference_clock_pin(collector, atom) : nullptr;
        if (!pin)
            continue;
        const int value = atom->get_or(CGA_ENUM_REFCLK_COUPLING_TERMINATION, 0);
        std::string text;
        // A value without a user string is shown as its number, so a 3 that has no name becomes
        // "3". An atom that lacks the setting is looked up as 0.
        if (!astr_get_enum_data_user_string(CGA_ENUM_REFCLK_COUPLING_TERMINATION, value, &text))
            text = std::to_string(value);
        terminations[CUT_RPT_UTILITY::get_atom_name(pin)] = text;
        // The other half of a differential pair gets the same text, since the divider leads back
        // to one pin of the pair only.
        PIN companion = CUT_ATOM_IO::get_complement_pad(pin);
        if (companion && collector.get_device_info().enable_display_input_pin_companion_reporting())
            terminations[CUT_RPT_UTILITY::get_atom_name(companion)] = text;
    }
    return terminations;
}

// Empty for a pin that is not placed or whose element is unknown. The two functions below rely on
// this to leave the location index of an unplaced pin unread.
std::vector<DEV_LOCATION_ENUM> get_coordinates(const DEV_DEVICE& device, PIN pin)
{
    const DEV_ELEMENT_DESC* element =
        pin->is_placed() ? device.get_basic_info()->get_element_by_enum(pin->get_location_element()) : nullptr;
    return element ? element->get_location_enums() : std::vector<DEV_LOCATION_ENUM>{};
}

// The column is a position in the pin's own list of coordinates. A pin with two coordinates shows
// RDB_NONE in a third column, and an unplaced pin shows it in all of them.
std::string get_coordinate_text(const DEV_DEVICE& device, PIN pin, std::size_t column)
{
    const std::vector<DEV_LOCATION_ENUM> coordinates = get_coordinates(device, pin);
    if (column >= coordinates.size())
        return RDB_NONE;
    const DEV_LOCATION location = device.get_die_info()->get_location(pin->get_location_index());
    return location.location_exists(coordinates[column]) ? std::to_string(location[coordinates[column]]) : RDB_NONE;
}

std::string get_debug_location_text(const DEV_DEVICE& device, PIN pin)
{
    std::string text;
    for (const DEV_LOCATION_ENUM coordinate : get_coordinates(device, pin)) {
        const DEV_LOCATION location = device.get_die_info()->get_location(pin->get_location_index());
        // Names and values are joined by underscores. If the coordinates are called X and Y, with
        // values 3 and 7, the text is "X3_Y7"; a coordinate that the location lacks leaves its
        // bare name, as in "X3_Y".
        text += (text.empty() ? "" : "_") + dstr_get_debug_string(coordinate);
        if (location.location_exists(coordinate))
            text += std::to_string(location[coordinate]);
    }
    return text.empty() ? RDB_NONE : fmt::format("GID({}) = {}", pin->get_location_index(), text);
}

// The first placed pin decides which coordinates there are.
void rpt_add_pin_location_columns(const RPT_COLLECTOR& collector, COLUMNS& columns)
{
    const DEV_DEVICE& device = *collector.get_device();
    if (!device.get_die_info())
        return;
    std::vector<DEV_LOCATION_ENUM> shown;
    for (PIN pin : collector.get_atoms_besides_logic()) {
        if (!rpt_is_reportable_pin(pin))
            continue;
        const std::vector<DEV_LOCATION_ENUM> coordinates = get_coordinates(device, pin);
        // Unplaced pins give an empty list, so this goes on trying until a pin has coordinates.
        // With no such pin there are no coordinate columns, and the debug column is hidden too.
        if (shown.empty())
            shown = coordinates;
        // Fewer coordinates than columns are fine, as the cells fill the gap. More would leave a
        // value without a column, so a pin with three coordinates after a first one with two stops
        // the report.
        if (coordinates.size() > shown.size()) {
            rpt_debug_message("Created: (%d) columns, Found atom(%s) with requiring (%d) columns", int(shown.size()),
                              CUT_RPT_UTILITY::get_atom_name(pin).c_str(), int(coordinates.size()));
            INTERNAL_ERROR("loc_enums.size() <= col_created");
        }
    }
    for (std::size_t column = 0; column < shown.size(); ++column) {
        const DEV_LOCATION_ENUM loc_enum = shown[column];
        INTERNAL_ASSERT(loc_enum != DEV_LOCATION_INVALID);
        const DEV_LOCATION_DESC* coordinate = device.get_basic_info()->get_location_by_enum(loc_enum);
        const bool is_named = coordinate && coordinate->is_valid_string_enum(DEV_LOCATION_DESC_STRING_USER_NAME);
        // The column number is captured by value because it changes with each turn of the loop.
        // The device is held by reference and has to live until the rows are built.
        columns.push_back({is_named ? coordinate->get_string_data(DEV_LOCATION_DESC_STRING_USER_NAME)
                                    : fmt::format("DEV_LOCATION_ENUM({})", int(loc_enum)),
                           true, [&device, column](PIN pin) { return get_coordinate_text(device, pin, column); }});
    }
    columns.push_back({RDB_DEBUG_PIN_LOCATION, !shown.empty() && rpt_shows_debug_pin_location(),
                       [&device](PIN pin) { return get_debug_location_text(device, pin); }});
}

// Chooses the columns for one direction when constructed and fills the rows in build(). Some cells
// hold a pointer to this object, so it must stay where it is until build() has returned;
// collect_pin_table uses a temporary that lasts just that long.
class PIN_TABLE {
public:
    // The device and its pad information must exist, as the initialisers go straight through both.
    // For a bidirectional table both flags are false, so conditions written as "not input" and
    // "not output" both let a column in. The order of the calls below is the order of the columns.
    PIN_TABLE(const RPT_COLLECTOR& collector, CDB_ATOM_BITS_ENUM direction)
        : m_collector(collector), m_pad_info(*collector.get_device()->get_pad_info()), m_direction(direction),
          m_is_input(direction == CDB_ATOM_BITS_INPUT), m_is_output(direction == CDB_ATOM_BITS_OUTPUT)
    {
        add_leading_columns();
        add_register_columns();
        add_electrical_columns();
        if (has(DEV_BASIC_INFO_BOOL_HAS_TERMINATION))
            add_termination_columns();
        if (!m_is_input)
            add_output_buffer_columns();
        add_closing_columns();
        std::erase_if(m_columns, [](const COLUMN& column) { return !column.is_shown; });
    }

    RPT_TABLE build(const char* name) const
    {
        std::vector<std::string> header;
        for (const COLUMN& column : m_columns)
            header.push_back(column.header);
        RPT_TABLE table = RPT_COLLECTOR::new_table(name, header);
        for (PIN pin : m_collector.get_atoms_besides_logic()) {
            // Tap pins are let in even when they would not count as reportable, but they must
            // still have the direction of this table.
            if (!pin->is_pin() || !pin->test_bit(m_direction) ||
                !(rpt_is_reportable_pin(pin) || CUT_ATOM_IO::is_tap_pin(pin)))
                continue;
            RDB_ROW row;
            // All cells of a pin are filled before the next pin is begun. The output enable
            // columns depend on this, since they remember one pin at a time.
            for (const COLUMN& column : m_columns)
                row.emplace_back(column.cell(pin));
            table->add_row(std::move(row));
        }
        RPT_COLLECTOR::sort_table_by_column(*table, RDB_TBLHDR_PIN_NAME);
        return table;
    }

private:
    bool has(DEV_BASIC_INFO_BOOL_DATA_ENUM datum) const { return m_collector.is_device_bool_set(datum); }
    void add(const char* header, bool is_shown, CELL cell) { m_columns.push_back({header, is_shown, std::move(cell)}); }
    // Ties the base family to the function now, so that a function of two arguments fits a cell,
    // which is given only the pin.
    CELL by_family(std::string (*cell)(PIN, DEV_FAMILY_ENUM)) const
    {
        return [cell, family = m_collector.get_base_family()](PIN pin) { return cell(pin, family); };
    }

    void add_leading_columns()
    {
        add(RDB_TBLHDR_PIN_NAME, true, CUT_RPT_UTILITY::get_atom_name);
        add(RDB_TBLHDR_PIN_ID, true, [](PIN pin) { return CUT_RPT_UTILITY::get_atom_location_name(pin); });
        add(RDB_BANK_ID, true, [this](PIN pin) { return rpt_get_pin_bank_text(m_pad_info, pin); });
        add(RDB_TBLHDR_MIGRATION_PIN_ID, m_collector.shows_migration_pins(), RPT_COLLECTOR::get_migration_pin_id);
        rpt_add_pin_location_columns(m_collector, m_columns);
        add(RDB_TBLHDR_COMBINATIONAL_FANOUT, !m_is_output, rpt_get_pin_combinational_fanout_text);
        add(RDB_TBLHDR_REGISTERED_FANOUT, !m_is_output, rpt_get_pin_registered_fanout_text);
        add(RDB_TBLHDR_GLOBAL, !m_is_output, rpt_get_pin_global_text);
    }

    void add_register_columns()
    {
        add(RDB_TBLHDR_INPUT_REG, !m_is_output && has(DEV_BASIC_INFO_BOOL_HAS_INPUT_REGISTERS),
            by_family(rpt_get_pin_input_register_text));
        add(RDB_TBLHDR_OUTPUT_REG, !m_is_input, rpt_get_pin_output_register_text);
        add(RDB_TBLHDR_OE_REG, !m_is_input && has(DEV_BASIC_INFO_BOOL_HAS_OE_REGISTERS),
            yes_or_no(CUT_ATOM_IO::uses_oe_register));
        add(RDB_TBLHDR_POWERS_UP, has(DEV_BASIC_INFO_BOOL_HAS_POWER_UP_LEVEL), by_family(rpt_get_pin_powers_up_text));
    }

    void add_electrical_columns()
    {
        const bool has_slew_rates = rpt_any_io_standard_has_2d_data(m_pad_info, DEV_IO_STANDARD_DESC_2D_INT_SLEW_RATES);
        // The heading changes with the device but the cell function does not: it gives the setting
        // of the output buffer for an I/O pad and yes or no for other pins.
        add(has_slew_rates ? RDB_TBLHDR_SLEW_RATE : RDB_TBLHDR_SLOW_SLEW_RATE,
            !m_is_input && is_not_denied(m_pad_info, DEV_PAD_INFO_BOOL_HAS_SLEW_RATE_CONTROL),
            rpt_get_pin_slew_rate_text);
        add(RDB_TBLHDR_PCI_IO, has(DEV_BASIC_INFO_BOOL_HAS_PCI_IO), yes_or_no(&CDB_ATOM_NODE::is_pci_io_enabled));
        add(RDB_OPEN_DRAIN, !m_is_input, yes_or_no(CUT_ATOM_IO::get_open_drain));
        add("TRI Primitive", m_is_output, rpt_get_pin_tri_primitive_text);
        add(RDB_BUS_HOLD, has(DEV_BASIC_INFO_BOOL_HAS_BUS_HOLD), yes_or_no(CUT_ATOM_IO::uses_bus_hold));
        add(RDB_WEAK_PULL_UP, has(DEV_BASIC_INFO_BOOL_HAS_WEAK_PULL_UP),
            [](PIN pin) { return CUT_ATOM_IO::uses_weak_pull_up(pin) ? "On" : "Off"; });
        add(RDB_TBLHDR_TURBO_BIT, has(DEV_BASIC_INFO_BOOL_HAS_TURBO_BIT), by_family(rpt_get_pin_turbo_bit_text));
        add(RDB_IO_STANDARD, true, rpt_get_pin_io_standard_text);
        add(RDB_CURRENT_STRENGTH, !m_is_input && has(DEV_BASIC_INFO_BOOL_HAS_CURRENT_STRENGTH),
            rpt_get_pin_current_strength_text);
    }

    void add_termination_columns()
    {
        const bool has_control = rpt_io_element_has_termination_control(m_collector);
        // A device without termination control shows the column without a look at the pad
        // information; otherwise the column goes only if the datum is there and false.
        const bool at_input = !has_control || is_not_denied(m_pad_info, DEV_PAD_INFO_BOOL_HAS_INPUT_TERMINATION);
        const bool at_output = !has_control || is_not_denied(m_pad_info, DEV_PAD_INFO_BOOL_HAS_OUTPUT_TERMINATION);
        const auto input = [](PIN pin) { return rpt_get_pin_oct_text(pin, RPT_PIN_SIDE::INPUT); };
        const auto output = [](PIN pin) { return rpt_get_pin_oct_text(pin, RPT_PIN_SIDE::OUTPUT); };
        if (m_is_input) {
            // The terminations are collected once, while the columns are set up, and kept in the
            // cell. A pin that feeds a reference clock divider shows the divider's setting in
            // place of that of its own input buffer.
            add(RDB_TBLHDR_OCT_IMPEDANCE_MATCHING, at_input,
                [input, clocks = find_reference_clock_terminations(m_collector)](PIN pin) {
                    const auto found = clocks.find(CUT_RPT_UTILITY::get_atom_name(pin));
                    return found == clocks.end() ? input(pin) : found->second;
                });
        } else if (m_is_output || !has_control) {
            // A bidirectional pin comes here only on a device without termination control, and
            // then shows its output side alone. With control it gets the two separate columns
            // below.
            add(RDB_TBLHDR_OCT_IMPEDANCE_MATCHING, at_output, output);
        } else {
            add(RDB_INPUT_TERMINATION, at_input, input);
            add(RDB_OUTPUT_TERMINATION, at_output, output);
        }
        add(RDB_TERMINATION_CONTROL_BLOCK, has_control, rpt_get_pin_termination_control_block_text);
    }

    void add_output_buffer_columns()
    {
        const DEV_FAMILY_ENUM family = m_collector.get_internal_family();
        add(RDB_TBLHDR_IO_BYPASS_OUT, has(DEV_BASIC_INFO_BOOL_HAS_IO_BYPASS_OUT), rpt_get_pin_io_bypass_out_text);
        // The cells for pre-emphasis and differential voltage assert an I/O pad with an output
        // buffer. Both columns are left out for bidirectional pins.
        add(RDB_TBLE_HDR_OUTPUT_BUFFER_PRE_EMPHASIS,
            m_is_output && rpt_any_io_standard_has_2d_data(m_pad_info, DEV_IO_STANDARD_DESC_2D_INT_PRE_EMPHASIS),
            rpt_get_pin_pre_emphasis_text);
        add(RDB_TBLE_HDR_OUTPUT_BUFFER_DIFFERENTIAL_VOLTAGE,
            m_is_output && rpt_any_io_standard_has_2d_data(m_pad_info, DEV_IO_STANDARD_DESC_2D_INT_VOD),
            rpt_get_pin_differential_voltage_text);
        // These conditions go by the internal family, whereas by_family hands the cells the base
        // family.
        add(RDB_OUTPUT_BUFFER_DUTY_CYCLE_DELAY, acf_variable_includes_family(ACF_OUTPUT_DUTY_CYCLE_DELAY, family),
            rpt_get_pin_duty_cycle_delay_text);
        add(RDB_OUTPUT_BUFFER_DUTY_CYCLE_CONTROL,
            acf_variable_includes_family(ACF_OUTPUT_DUTY_CYCLE_CONTROL, family) ||
                cfg_is_on("enable_output_duty_cycle_control_report"),
            rpt_get_pin_duty_cycle_control_text);
    }

    void add_closing_columns()
    {
        add(RDB_TBLHDR_LOCATION_ASSIGNED_BY, true,
            [](PIN pin) { return rpt_has_location_assignment(pin) ? RDB_USER : RDB_FITTER; });
        add(RDB_TBLE_HDR_LOAD, !m_is_input, [this](PIN pin) { return rpt_get_pin_load_text(m_pad_info, pin); });
        // Both columns come from one look-up for each pin.
        struct OUTPUT_ENABLE {
            PIN pin = nullptr;
            std::string source, group;
        };
        // Each of the two cells holds its own copy of the look-up function, so the result has to
        // be shared through a pointer; otherwise each cell would remember its own pin and look it
        // up again.
        const auto output_enable = std::make_shared<OUTPUT_ENABLE>();
        const auto texts_of = [this, output_enable](PIN pin) -> const OUTPUT_ENABLE& {
            // The remembered pin starts as null, so the first row always does the look-up. The
            // cells return copies of the texts, so overwriting them for the next pin leaves
            // finished rows alone.
            if (output_enable->pin != pin) {
                output_enable->pin = pin;
                m_collector.get_pin_output_enable_texts(pin, output_enable->source, output_enable->group);
            }
            return *output_enable;
        };
        add(RDB_TBLHDR_OUTPUT_ENABLE_SOURCE, !m_is_input, [texts_of](PIN pin) { return texts_of(pin).source; });
        add(RDB_TBLHDR_OUTPUT_ENABLE_GROUP, !m_is_input, [texts_of](PIN pin) { return texts_of(pin).group; });
    }

    const RPT_COLLECTOR& m_collector;
    const DEV_PAD_INFO& m_pad_info;
    CDB_ATOM_BITS_ENUM m_direction;
    bool m_is_input;
    bool m_is_output;
    COLUMNS m_columns;
};

// The test must come before PIN_TABLE is made, because its constructor reads the device and the
// pad information without asking. Null means that there is no table.
RPT_TABLE collect_pin_table(const RPT_COLLECTOR& collector, CDB_ATOM_BITS_ENUM direction, const char* name)
{
    if (!collector.get_device() || !collector.get_device()->get_pad_info())
        return nullptr;
    return PIN_TABLE(collector, direction).build(name);
}

} // namespace

RPT_TABLE RPT_COLLECTOR::collect_input_pin_table()
{
    return collect_pin_table(*this, CDB_ATOM_BITS_INPUT, RDB_INPUT_PIN_TABLE_NAME);
}

RPT_TABLE RPT_COLLECTOR::collect_output_pin_table()
{
    return collect_pin_table(*this, CDB_ATOM_BITS_OUTPUT, RDB_OUTPUT_PIN_TABLE_NAME);
}

RPT_TABLE RPT_COLLECTOR::collect_bidir_pin_table()
{
    return collect_pin_table(*this, CDB_ATOM_BITS_BIDIR, RDB_BIDIR_PIN_TABLE_NAME);
}
