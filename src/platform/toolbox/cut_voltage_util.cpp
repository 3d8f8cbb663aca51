/*
 * Reads the supply levels that a design assigns to its transceivers into the caller's map. The
 * reader walks a table that ties each voltage type to an assignment variable, and turns the text
 * found there into a level.
 */
#include "platform/toolbox/cut_voltage_util.h"

#include "platform/facade/cmp_facade.h"
#include "platform/ids/acf_variable_type.h"
#include "platform/project/hdb_action_point.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

struct OPTION_ASSIGNMENT {
    DEV_VOLTAGE_OPTION_TYPE_ENUM type;
    ACF_VARIABLE_TYPE_ENUM variable;
};

constexpr OPTION_ASSIGNMENT k_assignments[] = {
    {DEV_VOLTAGE_OPTION_TYPE_LEFT_TRANSCEIVERS, ACF_TRANSCEIVER_LEFT_SIDE_VOLTAGE},
    {DEV_VOLTAGE_OPTION_TYPE_RIGHT_TRANSCEIVERS, ACF_TRANSCEIVER_RIGHT_SIDE_VOLTAGE},
};

bool option_of(std::string text, DEV_VOLTAGE_OPTION_ENUM* option)
{
    // Case is ignored but blanks are not trimmed: "low" is taken, "LOW " is refused. The unsigned
    // char parameter matters, since toupper is undefined for negative values.
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (text == "LOW")
        *option = DEV_VOLTAGE_OPTION_LOW;
    else if (text == "HIGH")
        *option = DEV_VOLTAGE_OPTION_HIGH;
    else
        return false;
    return true;
}

} // namespace

bool CUT_VOLTAGE_UTIL::read_voltage_options_from_acf(
    const CMP_FACADE* facade, std::unordered_map<DEV_VOLTAGE_OPTION_TYPE_ENUM, DEV_VOLTAGE_OPTION_ENUM>* options)
{
    const HDB_CMP_ACTION_PT_INSTANCE* cap = facade ? facade->get_cap_instance() : nullptr;
    if (cap == nullptr || options == nullptr)
        return false;
    for (const OPTION_ASSIGNMENT& assignment : k_assignments) {
        const HDB_STRING_OPTION* assigned = HDB_STRING_OPTION::get_string_option(cap, assignment.variable);
        // An unassigned type leaves the map untouched, so a default that the caller put there
        // survives.
        if (assigned == nullptr)
            continue;
        DEV_VOLTAGE_OPTION_ENUM option = DEV_VOLTAGE_OPTION_LOW;
        if (!option_of(assigned->get_value(), &option))
            return false;
        (*options)[assignment.type] = option;
    }
    return true;
}
