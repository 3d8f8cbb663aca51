// The panels that go through the pins of the package, and the links to the files that a fit writes.
#include "comp/rpt/pins/rpt_pin_file_writer.h"
#include "comp/rpt/rpt_collector_settings_tables.h"
#include "platform/base/file_path.h"
#include "platform/base/ini_settings.h"
#include "platform/device/dev_basic_info.h"
#include "platform/device/dev_part_manager.h"
#include "platform/facade/cmp_facade.h"

namespace {

using CHIP = CDB_CHIP_DB_ENTRY;

// Used both for a function that is switched off and for a pad whose mode is "Unreserved", so that
// the two read alike in the table.
constexpr char k_regular_io[] = "Use as regular IO";

// The tables that ask this read the pad and package information afterwards without testing them
// again. A null device is allowed here.
bool has_pins(const DEV_DEVICE* device)
{
    return device && device->get_pad_info() && device->get_pkg_info();
}

std::unique_ptr<RDB_OBJECT> make_link(const char* name, RDB_EMBEDDED_OBJECT_EMBEDDED_TYPE_ENUM type, std::string path)
{
    auto link = std::make_unique<RDB_EMBEDDED_OBJECT>(name, type);
    link->set_info_str(std::move(path));
    return link;
}

// What the settings make of a dual-purpose pad once the device is configured.
std::string get_reserved_type(const DEV_PAD& pad, const CHIP& chip)
{
    const auto mode = rpt_get_reserve_mode_text;
    const auto flag = [](bool is_set) { return is_set ? "Reserved as secondary function" : k_regular_io; };
    // The order of this list decides, because the loop below returns the text of the first
    // function that the pad has. A pad that is both DCLK and DATA0 shows the DCLK mode, since that
    // entry comes earlier.
    const std::pair<DEV_PAD_BOOL_DATA_ENUM, std::string> types[] = {
        {DEV_PAD_BOOL_IS_NWS, mode(chip.get_unused_pins_reserved_mode())},
        {DEV_PAD_BOOL_IS_NCEO, "Use as programming pin"},
        {DEV_PAD_BOOL_IS_INIT_DONE, flag(chip.is_init_done())},
        {DEV_PAD_BOOL_IS_DEV_CLRN, flag(chip.is_dev_clr())},
        {DEV_PAD_BOOL_IS_DEV_OE, flag(chip.is_dev_oe())},
        {DEV_PAD_BOOL_IS_DCLK, mode(chip.get_dclk_reserved_mode())},
        {DEV_PAD_BOOL_IS_CLKUSR, flag(chip.is_user_start_up_clock())},
        {DEV_PAD_BOOL_IS_RUNLU, mode(chip.get_unused_pins_reserved_mode())},
        {DEV_PAD_BOOL_IS_PGM, mode(chip.get_unused_pins_reserved_mode())},
        {DEV_PAD_BOOL_IS_RDYNBSY, mode(chip.get_rdynbusy_reserved_mode())},
        {DEV_PAD_BOOL_IS_FLASH_NCE, mode(chip.get_flash_nce_reserved_mode())},
        {DEV_PAD_BOOL_IS_DATA1, mode(chip.get_data1_reserved_mode())},
        {DEV_PAD_BOOL_IS_DATA7TO1, mode(chip.get_data7to1_reserved_mode())},
        {DEV_PAD_BOOL_IS_DATA7TO2, mode(chip.get_data7to2_reserved_mode())},
        {DEV_PAD_BOOL_IS_DATA0, mode(chip.get_data0_reserved_mode())},
        {DEV_PAD_BOOL_IS_CRC_ERROR, flag(chip.is_crc_error())},
        {DEV_PAD_BOOL_IS_OTHER_APF, mode(chip.get_other_apf_reserved_mode())},
    };
    for (const auto& [function, text] : types)
        if (pad.get_bool_data(function))
            return text;
    // Reached by a pad with none of the functions above, so a function that is missing from the
    // list is shown with the SDO setting.
    return mode(chip.get_sdo_reserved_mode());
}

std::string remove_first(std::string text, std::string_view part)
{
    const std::size_t position = text.find(part);
    return position == text.npos ? text : text.erase(position, part.size());
}

// The five values must stay in the order of the headers in collect_dual_purpose_pin_table. The
// atom must not be null; the caller tests that.
RDB_ROW make_dual_purpose_row(const DEV_PIN& pin, const DEV_PAD& pad, const CDB_ATOM_NODE* atom, const CHIP& chip)
{
    const std::string signal = CUT_RPT_UTILITY::get_atom_name(atom);
    std::string name;
    std::string reserved_type = "-";
    // An atom without an instance name keeps the dash as its reserved type, and the "Unreserved"
    // test below leaves the dash alone.
    if (atom->get_instance_name()) {
        INTERNAL_ASSERT_TEXT(pad.is_valid_string_enum(DEV_PAD_STRING_AUXILIARY_FUNCTION_NAME),
                             "Unable to look up the auxiliary function name.");
        name = pad.get_string_data(DEV_PAD_STRING_AUXILIARY_FUNCTION_NAME);
        reserved_type = get_reserved_type(pad, chip);
    }
    const bool is_config_only = pin.get_bool_data(DEV_PIN_BOOL_IS_CONFIG_ONLY);
    // The longer prefix has to go first, for it holds a tilde itself. "~CORVANI_ABC~" becomes
    // "ABC~" and then "ABC"; the other way round the first step would leave "CORVANI_ABC~", in
    // which the prefix is no longer found.
    if (is_config_only && CUT_ATOM_IO::is_reserved_pin(atom))
        name = remove_first(remove_first(signal, "~CORVANI_"), "~");
    // This compares with the wording that rpt_get_reserve_mode_text returns, so a new wording
    // there has to be followed here. Configuration-only pins keep the text as it came.
    if (!is_config_only && reserved_type == "Unreserved")
        reserved_type = k_regular_io;
    return {CUT_RPT_UTILITY::get_atom_location_name(atom), name, reserved_type, signal,
            is_config_only ? "Configuration Only Pin" : "Dual Purpose Pin"};
}

} // namespace

bool RPT_COLLECTOR::is_hssi_migrated_design() const
{
    for (const CDB_ATOM_NODE* atom : get_atoms_besides_logic())
        if (atom->get_atom_type() == CDB_ATOM_HALVERNIIJW_CMU_ENUM && atom->get_or(CGA_BOOL_HSSI_MIGRATED, false))
            return true;
    return false;
}

// Reads the device without a test, so callers check it first. The pin file setting overrules the
// rest; otherwise the chosen part and the parts of its migration chain are tested for the trait,
// and a migrated HSSI design needs a setting of its own.
bool RPT_COLLECTOR::may_show_pin_out() const
{
    if (cfg_is_on("rpt_dump_pin_file"))
        return true;
    DEV_PART_LIST parts = m_dev_device->get_migration_info()->get_part_enum_list_in_migration_chain();
    parts.push_back(m_facade->get_part());
    return DEV_PART_MANAGER().trait_matches_test_value_for_all_parts_in_list(DEV_PART_TRAIT_NO_PIN_OUT, false, parts) &&
           (!is_hssi_migrated_design() || cfg_is_on("enable_pinout_for_hssi_migrated_design"));
}

RPT_TABLE RPT_COLLECTOR::collect_all_package_pin_table()
{
    if (!has_pins(m_dev_device) || !may_show_pin_out())
        return nullptr;
    RPT_TABLE table = RPT_PIN_FILE_WRITER(*this).write_pin_file();
    table->set_footer(fmt::format("Note: {}", RDB_PIN_DIRECTIONS_IN_USER_MODE_NOTICE));
    return table;
}

// Follows the same may_show_pin_out rule as the package pin table, so that the link does not
// appear where the pin-out is withheld.
std::unique_ptr<RDB_OBJECT> RPT_COLLECTOR::collect_pin_file_link()
{
    // The file of a fit that failed is that of the last good compile, which this report is not of.
    if (!m_dev_device || m_routing_netlist_empty || !m_fit_succeeded || !may_show_pin_out())
        return nullptr;
    return make_link(RDB_PINFILE, RDB_EMBEDDED_PIN_FILE, rpt_get_pin_file_path(*m_facade));
}

std::unique_ptr<RDB_OBJECT> RPT_COLLECTOR::collect_equations_file_link()
{
    // Without a chip, or with an empty routing netlist, the link goes to the mapped equations: a
    // base name of "top" becomes "top.map" instead of "top.fit".
    const bool is_fitted = m_cdb_chip && !m_cdb_chip->is_re_netlist_empty();
    FIO_PATH path = m_facade->get_output_directory();
    path.base(m_facade->get_output_base_name() + (is_fitted ? ".fit" : ".map")).extension(FIO_TYPE_EQUATIONS);
    return make_link(RDB_EQUATIONS, RDB_EMBEDDED_EQUATIONS_FILE, path.fullpath());
}

RPT_TABLE RPT_COLLECTOR::collect_nonsocket_pin_mapping_table()
{
    if (!has_pins(m_dev_device) || !m_dev_device->get_migration_info()->has_nonsocket_migration())
        return nullptr;
    RPT_TABLE table = new_table(RDB_NONSOCKET_PIN_MAPPING_TABLE_NAME,
                                {RDB_TBLHDR_PIN_NAME, RDB_TBLHDR_PIN_ID, RDB_TBLHDR_MIGRATION_PIN_ID});
    const RPT_PIN_FILE_WRITER writer(*this);
    const auto get_usage = [&](const DEV_PIN& pin) {
        // Has to come before the two uses of front(), which an empty list does not allow. A pin
        // with several pads is described by its first one alone.
        if (pin.pad_ids.empty())
            return pin.get_string_data(DEV_PIN_STRING_TYPE_NAME);
        const CDB_ATOM_NODE* atom = writer.get_pad_atoms().find(pin.pad_ids.front());
        return atom ? CUT_RPT_UTILITY::get_atom_name(atom)
                    : writer.get_unused_pad_usage(pin, *rpt_get_pads(*m_dev_device->get_pad_info(), pin).front());
    };

    const DEV_MIGRATION_INFO& migration = *m_dev_device->get_migration_info();
    const DEV_PKG_INFO& package = *m_dev_device->get_pkg_info();
    for (int pin_id = 0; pin_id < package.get_number_of_pins(); ++pin_id) {
        // A pin gets a row for each other part that it maps to: with three parts, one of them the
        // current device, it has up to two rows.
        for (int member = 0; member < migration.get_number_of_migratable_parts(); ++member) {
            const int counterpart = migration.get_pin_mapping(member, pin_id);
            // The illegal id must be sorted out here, as the counterpart is used below as a pin
            // number in the other part's package.
            if (counterpart == DEV_ILLEGAL_PIN_ID ||
                migration.get_part_enum_of(member) == m_dev_device->get_basic_info()->get_part_enum())
                continue;
            table->add_row(
                {get_usage(package.get_pin(pin_id)), package.get_pin_string_data(pin_id, DEV_PIN_STRING_USER_PIN_NAME),
                 migration.get_pkg_info_of(member)->get_pin_string_data(counterpart, DEV_PIN_STRING_USER_PIN_NAME)});
        }
    }
    return table;
}

RPT_TABLE RPT_COLLECTOR::collect_dual_purpose_pin_table()
{
    if (!has_pins(m_dev_device))
        return nullptr;
    RPT_TABLE table = new_table(RDB_DUAL_PURPOSE_PIN_TABLE_NAME,
                                {RDB_TBLHDR_DUAL_PURPOSE_PIN_LOCATION, RDB_TBLHDR_DUAL_PURPOSE_PIN_NAME,
                                 RDB_TBLHDR_DUAL_PURPOSE_RESERVED_TYPE, RDB_TBLHDR_DUAL_PURPOSE_USER_SIGNAL_NAME,
                                 RDB_TBLHDR_DUAL_PURPOSE_PIN_TYPE});
    const DEV_PAD_INFO& pad_info = *m_dev_device->get_pad_info();
    const DEV_PKG_INFO& package = *m_dev_device->get_pkg_info();
    const RPT_PAD_ATOMS pad_atoms(get_atoms_besides_logic(), pad_info);
    for (int pin_id = 0; pin_id < package.get_number_of_pins(); ++pin_id) {
        const DEV_PIN& pin = package.get_pin(pin_id);
        for (const DEV_PAD* pad : rpt_get_pads(pad_info, pin)) {
            if (!pin.get_bool_data(DEV_PIN_BOOL_IS_BONDED_TO_IO) || !pad->get_bool_data(DEV_PAD_BOOL_IS_BONDED))
                continue;
            const CDB_ATOM_NODE* atom = pad_atoms.find(pad->get_id());
            const std::string& function = pad->get_string_data(DEV_PAD_STRING_AUXILIARY_FUNCTION_NAME);
            const std::string& location = pin.get_string_data(DEV_PIN_STRING_USER_PIN_NAME);
            // Comes first and needs no atom, so a dedicated programming pad is listed even if no
            // atom sits on it, provided that it has a location and a function name. Such a pad
            // does not reach the branches below, whatever other flags it has.
            if (pad->get_bool_data(DEV_PAD_BOOL_IS_DEDICATED_PROGRAMMING)) {
                if (!location.empty() && !function.empty())
                    table->add_row({location, function, "-", "-", RDB_DEDICATED_PROG_IO});
            } else if (atom && rpt_pad_has_any(*pad, {DEV_PAD_BOOL_IS_DUAL_PURPOSE, DEV_PAD_BOOL_IS_DCLK})) {
                // DCLK pads are treated as dual-purpose pads even where that flag is not set. A
                // pad that has the JTAG flag as well is listed here and not a second time.
                table->add_row(make_dual_purpose_row(pin, *pad, atom, *m_cdb_chip));
            } else if (atom && pad->get_bool_data(DEV_PAD_BOOL_IS_JTAG)) {
                table->add_row({CUT_RPT_UTILITY::get_atom_location_name(atom), function, "-",
                                CUT_RPT_UTILITY::get_atom_name(atom), RDB_JTAG_IO});
            }
        }
    }
    return table;
}
