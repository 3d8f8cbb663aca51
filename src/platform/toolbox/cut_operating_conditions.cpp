#include "platform/toolbox/cut_operating_conditions.h"

#include "platform/base/message.h"
#include "platform/device/dev_part_manager.h"
#include "platform/device/dstr_text.h"
#include "platform/facade/cmp_facade.h"
#include "platform/netlist/cdb_chip_db_entry.h"
#include "platform/project/hdb_action_point.h"

#include <fmt/format.h>

bool CUT_OPERATING_CONDITIONS::read_operating_conditions_from_chip_entry()
{
    const CDB_CHIP_DB_ENTRY* chip = m_facade ? m_facade->get_chip_entry() : nullptr;
    if (!chip || chip->get_nominal_core_voltage() == 0)
        return false;
    m_millivolts = chip->get_nominal_core_voltage();
    m_min_celsius = chip->get_min_junction_temperature();
    m_max_celsius = chip->get_max_junction_temperature();
    return true;
}

bool CUT_OPERATING_CONDITIONS::read_and_verify_operating_conditions_from_acf(bool lenient)
{
    const HDB_CMP_ACTION_PT_INSTANCE* cap = m_facade->get_cap_instance();
    const DEV_PART_ENUM part = m_facade->get_part();
    bool all_allowed = true;
    const auto refuse = [&](const HDB_OPTION* option, const std::string& allowed) {
        const std::string text = fmt::format("{} is {}, but part {} allows {}", option->get_name(),
                                             option->get_value_str(), dstr_get_user_string(part), allowed);
        lenient ? msg_post_warning(text) : msg_post_error(text);
        all_allowed = false;
    };
    const auto read_temperature = [&](ACF_VARIABLE_TYPE_ENUM variable, int lowest, int highest, int unassigned) {
        const HDB_INT_OPTION* option = HDB_INT_OPTION::get_int_option(cap, variable);
        if (option && option->get_value() >= lowest && option->get_value() <= highest)
            return option->get_value();
        if (option)
            refuse(option, fmt::format("{} to {} degrees", lowest, highest));
        return unassigned;
    };

    const DEV_VOLTAGE_ENUM voltage = DEV_OPERATING_CONDITIONS::get_default_voltage(part);
    const HDB_STRING_OPTION* assigned = HDB_STRING_OPTION::get_string_option(cap, ACF_NOMINAL_CORE_VOLTAGE);
    if (assigned && dstr_get_dev_voltage_enum_by_string(assigned->get_value()) != voltage)
        refuse(assigned, "only " + dstr_get_user_string(voltage));
    m_millivolts = DEV_OPERATING_CONDITIONS::voltage_enum_to_mv(voltage);

    const auto [coldest, hottest] = DEV_OPERATING_CONDITIONS::get_temperature_range(part);
    m_min_celsius = read_temperature(ACF_MIN_JUNCTION_TEMPERATURE, coldest, hottest, coldest);
    m_max_celsius = read_temperature(ACF_MAX_JUNCTION_TEMPERATURE, m_min_celsius, hottest, hottest);
    return all_allowed || lenient;
}

void CUT_OPERATING_CONDITIONS::store_operating_conditions_in_chip_entry() const
{
    CDB_CHIP_DB_ENTRY* chip = m_facade->get_chip_entry();
    chip->set_nominal_core_voltage(m_millivolts);
    chip->set_min_junction_temperature(m_min_celsius);
    chip->set_max_junction_temperature(m_max_celsius);
}
