#include "comp/pks/pks_io_standards.h"

#include "comp/pks/pks_common.h"
#include "comp/pks/pks_dev_selector.h"
#include "platform/device/dev_pad_info.h"
#include "platform/device/dev_pkg_info.h"
#include "platform/project/hdb_option.h"

namespace {

struct IO_CHOICE {
    DEV_IO_STANDARD_ENUM standard = DEV_IO_STANDARD_NONE;
    DEV_VOLTAGE_ENUM voltage = DEV_VOLTAGE_INVALID;
};

DEV_IO_STANDARD_ENUM get_device_default_io_standard(const DEV_PAD_INFO& pads)
{
    if (!pads.is_valid_int_enum(DEV_PAD_INFO_INT_DEFAULT_IO_STANDARD))
        DEBUG_PRINTF("WARNING: PAD data misses DEV_PAD_INFO_INT_DEFAULT_IO_STANDARD. Defaulting to LVTTL");
    return static_cast<DEV_IO_STANDARD_ENUM>(
        pads.get_int_data_or(DEV_PAD_INFO_INT_DEFAULT_IO_STANDARD, DEV_IO_STANDARD_LVTTL));
}

int count_io_banks(const DEV_PAD_INFO& pads)
{
    if (pads.is_valid_int_enum(DEV_PAD_INFO_INT_IO_BANK_COUNT))
        return pads.get_int_data(DEV_PAD_INFO_INT_IO_BANK_COUNT);
    DEBUG_PRINTF("WARNING: PAD data misses DEV_PAD_INFO_INT_IO_BANK_COUNT. Trying to count");
    int last_bank = 0;
    for (int pad = 0; pad < pads.get_number_of_pads(); ++pad)
        last_bank = std::max(last_bank, pads.get_pad(pad)->get_int_data(DEV_PAD_INT_IO_BANK_ID));
    return last_bank + 1;
}

DEV_VOLTAGE_ENUM get_io_standard_voltage(const DEV_PAD_INFO& pads, DEV_IO_STANDARD_ENUM standard)
{
    const DEV_IO_STANDARD_DESC* description = pads.get_default_desc_for_io_standard(standard);
    if (!description)
        DEBUG_PRINTF("IO standard %d is not supported for this device", standard);
    else if (!description->is_valid_int_enum(DEV_IO_STANDARD_DESC_INT_VOLTAGE_TYPE))
        DEBUG_PRINTF("WARNING: PAD data misses DEV_IO_STANDARD_DESC_INT_VOLTAGE_TYPE");
    return description ? description->get_voltage_enum() : DEV_VOLTAGE_INVALID;
}

DEV_VOLTAGE_ENUM get_default_io_voltage(const DEV_PAD_INFO& pads)
{
    const DEV_IO_STANDARD_DESC* description =
        pads.get_default_desc_for_io_standard(pads.get_default_io_standard_enum());
    return description ? description->get_voltage_enum() : DEV_VOLTAGE_INVALID;
}

IO_CHOICE choose_assigned_standard(const DEV_PAD_INFO& pads, const std::string& text,
                                   DEV_IO_STANDARD_ENUM device_default)
{
    IO_CHOICE choice;
    choice.standard =
        PKS_DEV_SELECTOR::translate_iostd_if_unsupported(dstr_get_dev_io_standard_enum_by_string(text), true);
    choice.voltage = get_io_standard_voltage(pads, choice.standard);
    if (choice.voltage == DEV_VOLTAGE_INVALID) {
        EPKS_PKS_BAD_IO_STANDARD.post(dstr_get_user_string(choice.standard));
        DEBUG_PRINTF("ERROR: io_standard %s is not supported for this family", text.c_str());
        choice.voltage = get_io_standard_voltage(pads, device_default);
    }
    DEBUG_PRINTF("User chose io_standard ID %d with voltage_id %d", choice.standard, choice.voltage);
    return choice;
}

IO_CHOICE choose_device_default(const DEV_PAD_INFO& pads, DEV_IO_STANDARD_ENUM standard)
{
    const DEV_VOLTAGE_ENUM voltage = get_io_standard_voltage(pads, standard);
    if (voltage != DEV_VOLTAGE_INVALID)
        return {standard, voltage};
    DEBUG_PRINTF("PAD file has no voltage set for IO standard %d! Fix it, it must be there!", standard);
    DEBUG_PRINTF("Faking (!!!) initial IO banks voltage to be DEV_VOLTAGE_3_3_V.");
    return {standard, DEV_VOLTAGE_3_3_V};
}

void ground_all_pins(CDB_CHIP_DB_ENTRY* chip)
{
    const DEV_PKG_INFO* pkg_info = DMGR_UTILITY::get_current_device()->get_pkg_info();
    INTERNAL_ASSERT(pkg_info != 0);
    for (int pin = 0; pin < pkg_info->get_number_of_pins(); ++pin)
        chip->set_voltage_at_pin(pin, DEV_VOLTAGE_0_V);
}

} // namespace

void init_default_io_standard(CDB_CHIP_DB_ENTRY* chip, DEV_FAMILY_ENUM internal_family, const HDB_STRING_OPTION* option)
{
    INTERNAL_ASSERT(chip != 0);
    const DEV_PAD_INFO& pads = pks_get_pad_info();
    const DEV_IO_STANDARD_ENUM default_io_standard = get_device_default_io_standard(pads);
    const int num_iobanks = count_io_banks(pads);
    INTERNAL_ASSERT(default_io_standard != DEV_IO_STANDARD_NONE);

    IO_CHOICE choice;
    if (option && dstr_exists_dev_io_standard_enum_by_string(option->get_value()))
        choice = choose_assigned_standard(pads, option->get_value(), default_io_standard);
    if (choice.voltage == DEV_VOLTAGE_INVALID) {
        if (option)
            WPKS_PKS_ILLEGAL_CSF_SETTING.post(fmt::format("{} = {}", option->get_name(), option->get_value()),
                                              dstr_get_user_string(default_io_standard));
        choice = choose_device_default(pads, default_io_standard);
    }

    const auto [io_standard, voltage] = choice;
    INTERNAL_ASSERT(num_iobanks >= 0);
    INTERNAL_ASSERT(io_standard != DEV_IO_STANDARD_NONE);
    DEBUG_PRINTF("Setting io_standard ID %d with voltage ID %d for %d  IO banks", io_standard, voltage, num_iobanks);
    chip->set_default_io_standard(io_standard, num_iobanks, voltage);
    if (pks_family_has(internal_family, DEV_FAMILY_TRAIT_HAS_PER_PIN_VOLTAGES))
        ground_all_pins(chip);
}

void init_chip_bank_voltages(CDB_CHIP_DB_ENTRY* chip, const HDB_OPTION_INTERFACE* chip_options)
{
    const DEV_PAD_INFO& pads = pks_get_pad_info("Must select the device before setting chip bank voltages!");
    if (pads.get_int_data(DEV_PAD_INFO_INT_IO_BANK_COUNT) < 1)
        return;
    for (const auto& [bank, variable] : {std::pair(0, ACF_IO_BANK_0_VOLTAGE), std::pair(1, ACF_IO_BANK_1_VOLTAGE)}) {
        DEV_VOLTAGE_ENUM voltage = get_default_io_voltage(pads);
        if (const HDB_STRING_OPTION* option = HDB_STRING_OPTION::get_string_option(chip_options, variable)) {
            const std::string& voltage_string = option->get_value();
            INTERNAL_ASSERT(::dstr_exists_dev_voltage_enum_by_string(voltage_string.c_str()));
            voltage = dstr_get_dev_voltage_enum_by_string(voltage_string);
        }
        chip->set_dev_voltage_at_iobank(bank, voltage);
    }
}

void set_default_io_standard_on_pins(CDB_CHIP_DB_ENTRY* cdb_chip)
{
    INTERNAL_ASSERT(cdb_chip != 0);
    const DEV_IO_STANDARD_ENUM io_standard = cdb_chip->get_default_io_standard();
    INTERNAL_ASSERT_TEXT(io_standard != DEV_IO_STANDARD_NONE, "io_standard != DB_IO_STANDARD_NONE");
    for (CDB_ATOM_NODE* pin : pks_gather_atoms(cdb_chip->get_atom_netlist(), &CDB_ATOM_NODE::is_pin))
        if (!pin->test_bit(CDB_ATOM_BITS_POST_FIT))
            pin->set_io_standard(io_standard);
}
