// The I/O standards in use, and the current that the pins draw through each supply and ground group.
#include "comp/rpt/pins/rpt_pins.h"

namespace {

// What differs between the supply side and the ground side.
struct RAIL {
    const char* header;
    DEV_PAD_INFO_INT_DATA_ENUM group_count;
    DEV_PAD_INT_DATA_ENUM group;
    DEV_PAD_INT_DATA_ENUM current_limit;
    int (DEV_IO_STANDARD_DESC::*current)(DEV_CURRENT_STRENGTH_ENUM) const;
    const char* group_check;     // a pad of a group that the device does not count
    const char* pin_group_check; // the same of a placed pin's pad
};
constexpr RAIL k_iovcc = {RDB_TBLHDR_IOVCC,
                          DEV_PAD_INFO_INT_IOVCC_GROUP_COUNT,
                          DEV_PAD_INT_IOVCC_GROUP,
                          DEV_PAD_INT_IOVCC_CURRENT_LIMIT,
                          &DEV_IO_STANDARD_DESC::get_real_vcc_current,
                          "iovcc_grp_id < s_iovcc_row_vec.size()",
                          "iovcc_grp < s_iovcc_row_vec.size()"};
constexpr RAIL k_iognd = {RDB_TBLHDR_IOGND,
                          DEV_PAD_INFO_INT_IOGND_GROUP_COUNT,
                          DEV_PAD_INT_IOGND_GROUP,
                          DEV_PAD_INT_IOGND_CURRENT_LIMIT,
                          &DEV_IO_STANDARD_DESC::get_real_gnd_current,
                          "iognd_grp_id< s_iognd_row_vec.size()",
                          "iognd_grp < s_iognd_row_vec.size()"};

constexpr int k_no_bank = -1;

struct PLACED_PIN {
    const CDB_ATOM_NODE* atom;
    const DEV_PAD* pad;

    bool drives() const { return atom->is_output() || atom->is_bidir(); }
    // Null for an input.
    const DEV_IO_STANDARD_DESC* driver() const
    {
        return drives() ? pad->get_io_standard_desc_by_enum(rpt_get_pin_io_standard(atom)) : nullptr;
    }
    int current(const RAIL& rail) const
    {
        return driver() ? (driver()->*rail.current)(DEV_CURRENT_STRENGTH_DEFAULT) : 0;
    }
};

bool has_groups(const RPT_COLLECTOR& collector, const RAIL& rail)
{
    const DEV_PAD_INFO* pad_info = collector.get_device() ? collector.get_device()->get_pad_info() : nullptr;
    return pad_info && pad_info->is_valid_int_enum(rail.group_count);
}

std::vector<PLACED_PIN> get_placed_pins(const RPT_COLLECTOR& collector)
{
    std::vector<PLACED_PIN> pins;
    for (const CDB_ATOM_NODE* atom : collector.get_atoms_besides_logic())
        if (rpt_is_reportable_pin(atom))
            if (const DEV_PAD* pad = rpt_find_pad(*collector.get_device()->get_pad_info(), atom))
                pins.push_back({atom, pad});
    return pins;
}

std::string get_vccio_text(const DEV_IO_STANDARD_DESC* standard, const std::string& fallback)
{
    const bool has_voltage = standard && standard->is_valid_int_enum(DEV_IO_STANDARD_DESC_INT_VOLTAGE_TYPE);
    return has_voltage ? dstr_get_user_string(standard->get_voltage_enum()) : fallback;
}

const char* rpt_get_pin_type_text(const CDB_ATOM_NODE* atom)
{
    return atom->is_bidir()    ? RDB_BIDIR_PIN
           : atom->is_input()  ? RDB_INPUT_PIN
           : atom->is_output() ? RDB_OUTPUT_PIN
                               : "";
}

const char* rpt_get_pin_vref_text(const CDB_ATOM_NODE* atom, DEV_FAMILY_ENUM base_family)
{
    constexpr const char* k_groups[] = {"-", RDB_VREFA, RDB_VREFB};
    const unsigned group = base_family == DEV_FAMILY_TOLLAN ? atom->get_or(CGA_UINT_VREF_GROUP, 0) : 0;
    return group < std::size(k_groups) ? k_groups[group] : RDB_NO_SLACK_VAL;
}

// " A" to " Z", then "AA": the blank keeps the names in order.
std::string rpt_get_io_group_name(int number)
{
    constexpr int k_letters = 26;
    const int quotient = number / k_letters;
    INTERNAL_ASSERT(quotient < 26);
    return {quotient == 0 ? ' ' : char('A' + quotient - 1), char('A' + number % k_letters)};
}

std::string rpt_format_group_current(int sum, int limit)
{
    if (limit == 0)
        return fmt::format(" {} mA ", sum);
    const double percent = static_cast<double>(sum) / limit * 100;
    if (sum != 0 && percent < 1)
        return fmt::format(" {} mA / {} mA( < 1 % )", sum, limit);
    return fmt::format(" {} mA / {} mA ( {} % )", sum, limit, static_cast<int>(percent + 0.5));
}

struct RPT_IO_STANDARD_ROW {
    std::string io_standard;
    std::string vref;
    int dedicated_input_pins = 0;
    int bank1_pins = 0;
    int bank2_pins = 0;

    int total() const { return dedicated_input_pins + bank1_pins + bank2_pins; }
};

struct IO_GROUP {
    int used_pins = 0;
    int pad_count = 0;
    int current = 0;
    int current_limit = 0;
    int bank_id = k_no_bank;
};

std::string get_bank_voltage_text(const RPT_COLLECTOR& collector, int bank)
{
    if (bank != 0 && bank != 1)
        return "Invalid";
    if (collector.get_internal_family() != DEV_FAMILY_TOLLAN)
        return "";
    const DEV_VOLTAGE_ENUM voltage = collector.get_chip()->get_dev_voltage_at_iobank(bank);
    INTERNAL_ASSERT_TEXT(voltage != DEV_VOLTAGE_INVALID,
                         bank == 0 ? "vccio_in_b1 != DEV_VOLTAGE_INVALID" : "vccio_in_b2 != DEV_VOLTAGE_INVALID");
    return dstr_get_user_string(voltage);
}

void note_voltage_mismatch(const RPT_COLLECTOR& collector, const PLACED_PIN& pin)
{
    const int bank = pin.pad->get_int_data_or(DEV_PAD_INT_IO_BANK_ID, k_no_bank);
    if (!pin.drives() || (bank != 0 && bank != 1))
        return;
    const DEV_PAD_INFO& pad_info = *collector.get_device()->get_pad_info();
    const DEV_IO_STANDARD_DESC* fallback =
        pad_info.get_default_desc_for_io_standard(pad_info.get_default_io_standard_enum());
    const std::string needed = get_vccio_text(pin.driver(), get_vccio_text(fallback, ""));
    const std::string supplied = get_bank_voltage_text(collector, bank);
    if (needed != supplied)
        rpt_debug_message(" ~~~ Pin %s with VCCIO voltage %s is placed in IO Bank with VCCIO voltage %s ~~~ ",
                          CUT_RPT_UTILITY::get_atom_name(pin.atom).c_str(), needed.c_str(), supplied.c_str());
}

std::vector<IO_GROUP> survey_groups(const RPT_COLLECTOR& collector, const RAIL& rail)
{
    const DEV_PAD_INFO& pad_info = *collector.get_device()->get_pad_info();
    std::vector<IO_GROUP> groups(pad_info.get_int_data(rail.group_count));
    for (int pad_id = 0; pad_id < pad_info.get_number_of_pads(); ++pad_id) {
        const DEV_PAD& pad = *pad_info.get_pad(pad_id);
        if (!pad.is_valid_int_enum(rail.group))
            continue;
        const std::size_t group_id = pad.get_int_data(rail.group);
        INTERNAL_ASSERT_TEXT(group_id < groups.size(), rail.group_check);
        IO_GROUP& group = groups[group_id];
        ++group.pad_count;
        group.current_limit = pad.get_int_data_or(rail.current_limit, group.current_limit);
        if (&rail == &k_iovcc && pad.is_valid_int_enum(DEV_PAD_INT_IO_BANK_ID)) {
            group.bank_id = pad.get_int_data(DEV_PAD_INT_IO_BANK_ID);
            INTERNAL_ASSERT_TEXT(group.bank_id != k_no_bank, "bank_id != -1");
        }
    }
    for (const PLACED_PIN& pin : get_placed_pins(collector)) {
        if (!pin.pad->is_valid_int_enum(rail.group))
            continue;
        const std::size_t group_id = pin.pad->get_int_data(rail.group);
        INTERNAL_ASSERT_TEXT(group_id < groups.size(), rail.pin_group_check);
        IO_GROUP& group = groups[group_id];
        ++group.used_pins;
        group.current += pin.current(rail);
        if (&rail == &k_iovcc)
            note_voltage_mismatch(collector, pin);
    }
    return groups;
}

RPT_TABLE make_group_table(const RPT_COLLECTOR& collector, const RAIL& rail, const char* name,
                           const std::vector<std::string>& header)
{
    const std::vector<IO_GROUP> groups =
        has_groups(collector, rail) ? survey_groups(collector, rail) : std::vector<IO_GROUP>{};
    if (std::ranges::none_of(groups, &IO_GROUP::used_pins))
        return nullptr;
    RPT_TABLE table = RPT_COLLECTOR::new_table(name, header);
    for (int number = 0; const IO_GROUP& group : groups) {
        RDB_ROW row = {rpt_get_io_group_name(number++),
                       rpt_format_usage_with_percent(group.used_pins, group.pad_count)};
        if (&rail == &k_iovcc)
            row.emplace_back(get_bank_voltage_text(collector, group.bank_id));
        row.emplace_back(rpt_format_group_current(group.current, group.current_limit));
        table->add_row(std::move(row));
    }
    return table;
}

// The pins of the rail's groups; without a rail, those on dedicated input pads.
RPT_TABLE make_pin_list(const RPT_COLLECTOR& collector, const RAIL* rail, const char* name)
{
    if (!has_groups(collector, k_iovcc) || (!rail && !has_groups(collector, k_iognd)))
        return nullptr;
    const bool shows_migration = collector.shows_migration_pins();
    std::vector<std::string> header = {RDB_TBLHDR_PIN_NAME, RDB_TBLHDR_PIN_ID};
    if (rail)
        header.insert(header.begin(), rail->header);
    if (shows_migration)
        header.push_back(RDB_TBLHDR_MIGRATION_PIN_ID);
    header.insert(header.end(),
                  {RDB_TBLHDR_PIN_TYPE, RDB_TBLHDR_VCCIO, RDB_TBLHDR_IO_STANDARD, RDB_TBLHDR_VREF, RDB_TBLHDR_CURRENT});

    RPT_TABLE table = RPT_COLLECTOR::new_table(name, header);
    for (const PLACED_PIN& pin : get_placed_pins(collector)) {
        if (rail ? !pin.pad->is_valid_int_enum(rail->group) : !pin.pad->get_bool_data(DEV_PAD_BOOL_IS_DEDICATED_INPUT))
            continue;
        RDB_ROW row = {CUT_RPT_UTILITY::get_atom_name(pin.atom), CUT_RPT_UTILITY::get_atom_location_name(pin.atom)};
        if (rail)
            row.emplace(row.begin(), rpt_get_io_group_name(pin.pad->get_int_data(rail->group)));
        if (shows_migration)
            row.emplace_back(RPT_COLLECTOR::get_migration_pin_id(pin.atom));
        row.insert(row.end(), {rpt_get_pin_type_text(pin.atom), get_vccio_text(pin.driver(), RDB_NONE),
                               rpt_get_pin_io_standard_text(pin.atom),
                               rpt_get_pin_vref_text(pin.atom, collector.get_base_family()),
                               fmt::format("{} mA", pin.current(rail ? *rail : k_iognd))});
        table->add_row(std::move(row));
    }
    RPT_COLLECTOR::sort_table_by_column(*table, header.front());
    return table;
}

} // namespace

RPT_TABLE RPT_COLLECTOR::collect_io_standard_table()
{
    if (!has_groups(*this, k_iovcc) || !has_groups(*this, k_iognd))
        return nullptr;
    const bool has_vref_groups = m_base_device_family == DEV_FAMILY_TOLLAN;
    const bool shares_rows = has_vref_groups || m_base_device_family == DEV_FAMILY_DASKIN;
    std::vector<RPT_IO_STANDARD_ROW> rows;
    for (const PLACED_PIN& pin : get_placed_pins(*this)) {
        const std::string standard = rpt_get_pin_io_standard_text(pin.atom);
        const std::string vref =
            has_vref_groups ? rpt_get_pin_vref_text(pin.atom, m_base_device_family) : RDB_NO_SLACK_VAL;
        if (standard == RDB_NO_SLACK_VAL)
            continue;
        const auto is_same = [&](const auto& row) { return row.io_standard == standard && row.vref == vref; };
        const auto found = shares_rows ? std::ranges::find_if(rows, is_same) : rows.end();
        RPT_IO_STANDARD_ROW& row =
            found == rows.end() ? rows.emplace_back(RPT_IO_STANDARD_ROW{standard, vref}) : *found;
        const int bank = pin.pad->get_int_data_or(DEV_PAD_INT_IO_BANK_ID, k_no_bank);
        row.bank1_pins += bank == 0;
        row.bank2_pins += bank == 1;
        row.dedicated_input_pins += bank == k_no_bank && pin.pad->get_bool_data(DEV_PAD_BOOL_IS_DEDICATED_INPUT);
    }
    if (std::ranges::none_of(rows, &RPT_IO_STANDARD_ROW::total))
        return nullptr;

    RPT_TABLE table =
        new_table(RDB_IO_STANDARD_TABLE_NAME, {RDB_TBLHDR_IO_STANDARD, RDB_TBLHDR_VREF, RDB_TBLHDR_DEDICATED_INPUT_PINS,
                                               RDB_TBLHDR_BANK1_PINS, RDB_TBLHDR_BANK2_PINS, RDB_TBLHDR_TOTAL});
    for (const RPT_IO_STANDARD_ROW& row : rows)
        table->add_row({row.io_standard, row.vref, std::to_string(row.dedicated_input_pins),
                        std::to_string(row.bank1_pins), std::to_string(row.bank2_pins), std::to_string(row.total())});
    sort_table_by_column(*table, RDB_TBLHDR_IO_STANDARD);
    return table;
}

RPT_TABLE RPT_COLLECTOR::collect_iovcc_table()
{
    return make_group_table(*this, k_iovcc, RDB_IOVCC_TABLE_NAME,
                            {RDB_TBLHDR_IOVCC, RDB_TBLHDR_IO_PINS, RDB_TBLHDR_VCCIO_VOLTAGE, RDB_TBLHDR_VCCIO_CURRENT});
}

RPT_TABLE RPT_COLLECTOR::collect_iognd_table()
{
    return make_group_table(*this, k_iognd, RDB_IOGND_TABLE_NAME,
                            {RDB_TBLHDR_IOGND, RDB_TBLHDR_IO_PINS, RDB_TBLHDR_GNDIO_CURRENT});
}

RPT_TABLE RPT_COLLECTOR::collect_iovcc_group_table()
{
    return make_pin_list(*this, &k_iovcc, RDB_IOVCC_GROUP_TABLE_NAME);
}

RPT_TABLE RPT_COLLECTOR::collect_iognd_group_table()
{
    return make_pin_list(*this, &k_iognd, RDB_IOGND_GROUP_TABLE_NAME);
}

RPT_TABLE RPT_COLLECTOR::collect_dedicated_inputs_table()
{
    return make_pin_list(*this, nullptr, RDB_DEDICATED_INPUTS_TABLE_NAME);
}
