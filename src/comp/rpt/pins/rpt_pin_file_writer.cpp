/*
 * Builds the pin-out report in two forms from one pass over the package pins: aligned text
 * gathered in m_text, and rows of m_table. The constructor settles what stays fixed for the run,
 * above all which optional columns are shown, so that the titles, the rule and the rows agree.
 * write_pin_file() then sets the order: legend, heading, the pins sorted by name, and the save
 * last. write_pin_row() turns one row into both forms. The disk is not touched before save(), and
 * the caller gets the table whether or not that succeeds.
 */
#include "comp/rpt/pins/rpt_pin_file_writer.h"

#include "platform/base/environment.h"
#include "platform/base/file_path.h"
#include "platform/base/file_system.h"
#include "platform/base/ini_settings.h"
#include "platform/base/message.h"
#include "platform/base/text.h"
#include "platform/base/version_info.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_part_manager.h"
#include "platform/facade/cmp_facade.h"
#include "platform/persist/dbm_transaction.h"
#include "platform/project/hdb_action_point.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

// The columns that are always shown, with their separators: 28 + 3 + 9 for usage and location,
// then 9, 20, 10, 12 and 18 for direction to user assignment, each with a separator of 3, make
// 109. A changed width has to be carried over by hand.
constexpr int k_rule_length = 109;
// Not a sum of widths: the migration cell has 16 characters when its text fits, but three of them
// are tabs, which take up more room.
constexpr int k_migration_rule_length = 32;
// The separator's 3 and the cell's 13.
constexpr int k_package_delay_rule_length = 16;

// The least width of each column of the file, which a longer text overruns.
constexpr std::size_t k_usage_width = 28;
constexpr std::size_t k_location_width = 9;
constexpr std::size_t k_migration_width = 8;
constexpr std::size_t k_direction_width = 6;
constexpr std::size_t k_io_standard_width = 17;
constexpr std::size_t k_voltage_width = 7;
constexpr std::size_t k_bank_width = 9;
constexpr std::size_t k_user_assignment_width = 15;
constexpr std::size_t k_package_delay_width = 13;
constexpr std::string_view k_separator = " : ";

// The text, then spaces up to the width. A character of plain ASCII takes one column; any other text is measured as the
// format library measures it, whose parsing of a format for each cell cost a row some 7,000 instructions.
void append_cell(std::string& line, std::string_view text, std::size_t width)
{
    // size() counts bytes, so a character stored in two of them would get one space too few. The
    // cast is needed where char is signed, as such bytes are negative there and would never reach
    // 0x80.
    if (std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        fmt::format_to(std::back_inserter(line), "{:{}}", text, width);
        return;
    }
    line += text;
    // The sizes are unsigned, so without this test a text wider than its column would turn the
    // difference into a huge count. "NC" in the 28 columns of usage gets 26 spaces.
    if (text.size() < width)
        line.append(width - text.size(), ' ');
}

// The constructor calls this once and keeps the text in m_unused_pin_text, so a mode without a
// case here reaches INTERNAL_ERROR before any row is written.
const char* get_unused_pin_text(CDB_CHIP_DB_ENTRY::RESERVED_MODE mode)
{
    switch (mode) {
    case CDB_CHIP_DB_ENTRY::RESERVED_AS_INPUT_TRI_STATED: return "RESERVED_INPUT";
    case CDB_CHIP_DB_ENTRY::RESERVED_AS_OUTPUT_DRIVING_GROUND: return "GND*";
    case CDB_CHIP_DB_ENTRY::RESERVED_AS_INPUT_TRI_STATED_WITH_BUS_HOLD: return "RESERVED_INPUT_WITH_BUS_HOLD";
    case CDB_CHIP_DB_ENTRY::RESERVED_AS_INPUT_TRI_STATED_WITH_WEAK_PULL_UP: return "RESERVED_INPUT_WITH_WEAK_PULLUP";
    case CDB_CHIP_DB_ENTRY::RESERVED_AS_OUTPUT_DRIVING_UNSPECIFIED:
    case CDB_CHIP_DB_ENTRY::NOT_RESERVED: return "RESERVED";
    default: INTERNAL_ERROR("Unknown programming mode");
    }
}

// Stops a row that calls its pin NC and yet gives electrical details for it. The bank counts as a
// detail unless it is empty: RDB_NONE, its default, gets no exception here as it does in the text
// of write_pin_row().
void check_unconnected_pin(const RPT_PIN_ROW& row)
{
    const bool has_details =
        !row.direction.empty() || !row.io_standard.empty() || !row.voltage.empty() || !row.bank.empty();
    // A user assignment exempts an NC pin. The setting is looked up last, so just for a row that
    // would otherwise be reported.
    if (row.usage != "NC" || !row.user_assignment.empty() || !has_details || cfg_is_on("rpt_disable_nc_pin_checking"))
        return;
    // The text of the internal error names no pin, so the location and the offending values have
    // to be logged ahead of it.
    rpt_debug_message("Pin:%s is %s and has direction:%s iostd:%s voltage:%s iobank:%s", row.location.c_str(),
                      row.usage.c_str(), row.direction.c_str(), row.io_standard.c_str(), row.voltage.c_str(),
                      row.bank.c_str());
    rpt_debug_message(
        "NC pins are to be left unconnected on the board so we should not report any power information for them.");
    INTERNAL_ERROR("NC pin reporting problem found.");
}

// The titles take the shape of a row so that they pass through write_pin_row() and get the same
// optional columns as the pins below them. The initializers have to follow the order in which
// RPT_PIN_ROW declares its fields.
RPT_PIN_ROW make_header_row()
{
    return {.pad_id = RDB_PIN_PAD_ID,
            .usage = RDB_PIN_NAME_USAGE,
            .location = RDB_PIN_LOCATION,
            .migration_location = RDB_PIN_MIGRATION_LOCATION,
            .direction = RDB_PIN_DIRECTION,
            .io_standard = RDB_PIN_IO_STANDARD,
            .voltage = RDB_PIN_VOLTAGE,
            .bank = RDB_PIN_IO_BANK,
            .user_assignment = RDB_PIN_USER_ASSIGNMENT,
            .location_type = RDB_PIN_LOCATION_TYPE,
            .termination = RDB_TERMINATION,
            .bus_hold = RDB_PIN_BUS_HOLD,
            .weak_pull_up = RDB_PIN_WEAK_PULL_UP,
            .package_delay = RDB_PIN_PACKAGE_DELAY};
}

} // namespace

std::string rpt_get_pin_file_path(const CMP_FACADE& facade)
{
    FIO_PATH path;
    path.cd(gen_get_project_output_directory()).base(facade.get_output_base_name()).extension(FIO_TYPE_PIN_OUT);
    return path.fullpath();
}

// The device, its pad and package info and the chip are dereferenced without a test, so the
// collector must have them all. has_sided_pads() runs while the object is still being built, and
// may read m_pad_info and m_pkg_info because both are set by then.
RPT_PIN_FILE_WRITER::RPT_PIN_FILE_WRITER(const RPT_COLLECTOR& collector)
    : m_collector(collector), m_device(*collector.get_device()), m_pad_info(*m_device.get_pad_info()),
      m_pkg_info(*m_device.get_pkg_info()), m_cdb_chip(*collector.get_chip()),
      m_base_device_family(collector.get_base_family()),
      m_user_device_family(m_device.get_basic_info()->get_family_enum()),
      m_part(m_device.get_basic_info()->get_part_enum()),
      m_default_voltage(DEV_OPERATING_CONDITIONS::get_default_voltage(m_part)),
      m_pad_atoms(collector.get_atoms_besides_logic(), m_pad_info),
      m_unused_pin_text(get_unused_pin_text(m_cdb_chip.get_unused_pins_reserved_mode())),
      m_options(collector.get_device_info().pin_out_option_bits()), m_show_migration(collector.shows_migration_pins()),
      m_show_location_type(has_sided_pads()),
      m_show_termination(m_user_device_family == DEV_FAMILY_DASKIN || m_user_device_family == DEV_FAMILY_HALVERNJW),
      m_show_bus_hold(collector.is_device_bool_set(DEV_BASIC_INFO_BOOL_HAS_BUS_HOLD)),
      m_show_weak_pull_up(collector.is_device_bool_set(DEV_BASIC_INFO_BOOL_HAS_WEAK_PULL_UP)),
      m_table(rdb_create_table(RDB_ALL_PACKAGE_PIN_TABLE_NAME))
{
    INTERNAL_ASSERT(m_base_device_family != DEV_FAMILY_INVALID && m_user_device_family != DEV_FAMILY_INVALID);
    INTERNAL_ASSERT_TEXT(collector.get_device_info().skip_pin_out_family_variant_check() ||
                             DEV_PART_MANAGER().get_family_variant_of(m_part) != DEV_FAMILY_VARIANT_JW,
                         "Illegal family while initializing options");
    // One pin with the option on is enough to show the column in all rows. This has to be known
    // before the heading, whose rule grows with the column.
    for (const CDB_ATOM_NODE* atom : collector.get_atoms_besides_logic())
        if (atom->is_pin() && atom->get_instance_name())
            m_show_package_delay |= HDB_BOOL_OPTION::is_on(atom->get_instance_name(), ACF_SHOW_PACKAGE_DELAY);
}

// Shifts the option's bit down to the lowest place and masks off the rest. opt_rref_pins has the
// value 3, so options of binary 1000 become 1, which is true.
bool RPT_PIN_FILE_WRITER::has(RPT_PIN_OUT_OPTION option) const
{
    return m_options >> static_cast<int>(option) & 1;
}

// Decides whether the table gets the location type column. Pins not bonded to I/O are passed over,
// and the first pad found with one of the four sides ends the search.
bool RPT_PIN_FILE_WRITER::has_sided_pads() const
{
    for (int pin_id = 0; pin_id < m_pkg_info.get_number_of_pins(); ++pin_id) {
        if (!m_pkg_info.get_pin_bool_data(pin_id, DEV_PIN_BOOL_IS_BONDED_TO_IO))
            continue;
        for (const DEV_PAD* pad : rpt_get_pads(m_pad_info, m_pkg_info.get_pin(pin_id)))
            for (auto side : {DEV_PAD_BOOL_IS_TOP, DEV_PAD_BOOL_IS_BOTTOM, DEV_PAD_BOOL_IS_LEFT, DEV_PAD_BOOL_IS_RIGHT})
                if (pad->is_valid_bool_enum(side))
                    return true;
    }
    return false;
}

RPT_TABLE RPT_PIN_FILE_WRITER::write_pin_file()
{
    write_legend();
    write_heading();

    const std::vector<int> pin_ids = collect_package_pins();
    // Gets the whole list ahead of the first row, so that what it finds is known to each row,
    // whichever pin sorts first.
    find_powered_rref_sides(pin_ids);
    for (const int pin_id : pin_ids) {
        const DEV_PIN& pin = m_pkg_info.get_pin(pin_id);
        // The order of the tests matters: a pin that is bonded to I/O is written as an I/O pin
        // even if it also counts as a supply or VREF pin.
        if (pin.get_bool_data(DEV_PIN_BOOL_IS_BONDED_TO_IO))
            write_io_pin_rows(pin_id);
        else if (pin.get_bool_data(DEV_PIN_BOOL_IS_VCC) || pin.get_bool_data(DEV_PIN_BOOL_IS_OTHER_SUPPLY) ||
                 rpt_is_dedicated_vref_pin(m_pad_info, pin))
            write_power_pin_row(pin_id);
        else
            write_other_pin_row(pin_id);
    }
    // The exposed pad gets its own row after the sorted pins. Bank and termination are emptied
    // because RPT_PIN_ROW would start them at RDB_NONE, which the table would show.
    if (m_pkg_info.get_bool_data(DEV_PKG_INFO_BOOL_HAS_EXPOSED_PAD))
        write_pin_row({.usage = "GND", .location = "EPAD", .bank = "", .termination = ""});

    save();
    // A member is not moved from implicitly, hence the std::move. The table is given away here and
    // m_text keeps its contents, so a second call would not start afresh.
    return std::move(m_table);
}

void RPT_PIN_FILE_WRITER::write_heading()
{
    m_text += fmt::format("{} {}\n", ver_get_corvani_product_name(), ver_get_full_version());
    m_text += fmt::format("CHIP  \"{}\"  ASSIGNED TO AN: {}\n\n",
                          m_collector.get_facade()->get_cap_instance()->get_name(), m_cdb_chip.get_device_name());
    if (m_collector.is_device_migration_on()) {
        const std::set<std::string>& targets = m_collector.get_migration_target_devices();
        m_text +=
            fmt::format("Device Migration List: \"{}\"\n", rpt_join_distinct_strings({targets.begin(), targets.end()}));
    }
    // The titles go into the table too, ahead of the pins.
    write_pin_row(make_header_row());
    // With both optional columns the rule is 109 + 32 + 16 = 157 dashes long.
    m_text.append(k_rule_length + (m_show_migration ? k_migration_rule_length : 0) +
                      (m_show_package_delay ? k_package_delay_rule_length : 0),
                  '-');
    m_text += '\n';
}

// In the order of their names, whatever their case.
std::vector<int> RPT_PIN_FILE_WRITER::collect_package_pins() const
{
    // The fallback is a literal, so the view of it stays valid after the return. Pins without a
    // name all get it and end up side by side.
    const auto name_of = [&](int pin_id) -> std::string_view {
        if (!m_pkg_info.is_valid_pin_string_enum(pin_id, DEV_PIN_STRING_USER_PIN_NAME))
            return "Unable to get pin name from dev";
        return m_pkg_info.get_pin_string_data(pin_id, DEV_PIN_STRING_USER_PIN_NAME);
    };
    // Each name is looked up once, rather than twice in each of the sort's comparisons.
    const int pin_count = m_pkg_info.get_number_of_pins();
    // Stays in the order of the pin ids while pin_ids alone is sorted, so names[a] is still the
    // name of pin a during the sort.
    std::vector<std::string_view> names;
    std::vector<int> pin_ids;
    names.reserve(pin_count);
    pin_ids.reserve(pin_count);
    for (int pin_id = 0; pin_id < pin_count; ++pin_id) {
        names.push_back(name_of(pin_id));
        pin_ids.push_back(pin_id);
    }
    // Stable, so that pins whose names compare equal keep the order of their ids and the report
    // comes out the same from run to run.
    std::ranges::stable_sort(pin_ids, [&](int a, int b) { return gen_ilexcmp(names[a], names[b]) < 0; });
    return pin_ids;
}

void RPT_PIN_FILE_WRITER::write_pin_row(const RPT_PIN_ROW& row, bool to_file)
{
    check_unconnected_pin(row);
    if (to_file) {
        append_cell(m_text, row.usage, k_usage_width);
        m_text += k_separator;
        append_cell(m_text, row.location, k_location_width);
        if (m_show_migration) {
            m_text += " (\t\t";
            append_cell(m_text, row.migration_location, k_migration_width);
            m_text += "\t  )";
        }
        // The file leaves the cell blank where the table below keeps RDB_NONE.
        const std::string_view bank = row.bank == RDB_NONE ? std::string_view() : row.bank;
        // The first pair spells out its type, and the braced ones after it take theirs from it.
        // The order has to match the titles' columns, which it does as the header row runs through
        // this same loop.
        for (const auto& [text, width] : {std::pair{std::string_view(row.direction), k_direction_width},
                                          {row.io_standard, k_io_standard_width},
                                          {row.voltage, k_voltage_width},
                                          {bank, k_bank_width},
                                          {row.user_assignment, k_user_assignment_width}}) {
            m_text += k_separator;
            append_cell(m_text, text, width);
        }
        if (m_show_package_delay) {
            m_text += k_separator;
            append_cell(m_text, row.package_delay, k_package_delay_width);
        }
        m_text += '\n';
    }

    // The prefix goes into the table alone; the file shows the bare usage. The joined text needs a
    // name because the cells below hold views, which would dangle on a temporary.
    const std::string usage = row.prefix + row.usage;
    // The table has its own order, with location and pad first and bank ahead of usage, and has
    // columns that the file lacks: pad, location type, termination, bus hold and weak pull-up. The
    // flags do not change between rows, so the titles and the pins get equally many cells.
    const std::pair<bool, std::string_view> cells[] = {
        {true, row.location},
        {true, row.pad_id},
        {m_show_migration, row.migration_location},
        {true, row.bank},
        {true, usage},
        {true, row.direction},
        {true, row.io_standard},
        {true, row.voltage},
        {m_show_location_type, row.location_type},
        {m_show_termination, row.termination},
        {true, row.user_assignment},
        {m_show_bus_hold, row.bus_hold},
        {m_show_weak_pull_up, row.weak_pull_up},
        {m_show_package_delay, row.package_delay},
    };
    RDB_ROW table_row;
    table_row.reserve(std::size(cells));
    for (const auto& [is_shown, text] : cells)
        if (is_shown)
            table_row.emplace_back(text);
    m_table->add_row(std::move(table_row));
}

// The report is complete without the file, so a failure here does not fail the run.
void RPT_PIN_FILE_WRITER::save() const
{
    // A fit that failed puts back the databases of the last good compile; the pin-out file stays the one that goes with
    // them, and with the programming file that the assembler makes from them.
    if (!m_collector.is_fit_succeeded())
        return;
    const std::string path = rpt_get_pin_file_path(*m_collector.get_facade());
    // A pin-out file that is missing, or left from an earlier fit, would mislead whoever wires the board. It changes
    // with the databases, so that a fit killed before they are kept leaves the one of the last good compile.
    if (m_collector.get_facade()->writes_no_pin_file()) {
        // The text was composed all the same and is dropped here; the table still carries the
        // rows.
        if (!dbm_remove_output(path, nullptr))
            msg_post_error(fmt::format("Can't remove the pin-out file \"{}\" of an earlier fit", path));
    } else if (std::string error; !dbm_write_output(path, m_text, &error)) {
        msg_post_error(error);
    }
}
