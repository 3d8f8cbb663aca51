/*
 * Turns the values of netlist enumerations into texts and texts back into values. A parameter is
 * first sought in a small table of device enumerations; any other leads through the registry to
 * the name of its enumeration, whose texts come from the registry and then from the current
 * device's family. The registry is built once, on first use, while the family is asked for on each
 * call, so answers can change with the current device. Names of parameters and ports come from
 * their enumerators instead.
 */
#include "platform/netlist/astr_text.h"

#include "platform/base/text.h"
#include "platform/device/dev_catalog.h"
#include "platform/device/dmgr_utility.h"
#include "platform/device/dstr_text.h"
#include "platform/netlist/cdb_atom_type.h"

#include <algorithm>
#include <map>

namespace {

// Both maps are keyed or filled with views of names that the # operator makes into string
// literals, which last as long as the program, so no name is copied.
struct REGISTRY {
    std::map<std::string_view, std::map<int, std::string_view>> texts;
    std::map<CGA_ENUM_DATA_ENUM, std::string_view> enumeration_of;
};

const REGISTRY& get_registry()
{
    static const REGISTRY s_registry = [] {
        REGISTRY registry;
        // The list is read in order: an ENUMERATION line sets the name under which the PARAMETER
        // and TEXT lines after it are filed, up to the next ENUMERATION. Moving a line past such a
        // heading therefore moves it to another enumeration.
        std::string_view current;
#define ENUMERATION(name) current = #name;
#define PARAMETER(id) registry.enumeration_of[id] = current;
#define TEXT(value, text) registry.texts[current][value] = text;
#include "platform/netlist/astr_values.def"
#undef ENUMERATION
#undef PARAMETER
#undef TEXT
        return registry;
    }();
    return s_registry;
}

// An unknown name gives a shared empty map, not null, so callers can keep the reference and search
// it without a test.
const std::map<int, std::string_view>& get_texts(std::string_view enumeration)
{
    static const std::map<int, std::string_view> s_none;
    const auto found = get_registry().texts.find(enumeration);
    return found == get_registry().texts.end() ? s_none : found->second;
}

// Those that the current device's family gives; null without a device or texts. The catalogue has them, so a device
// that was only chosen stays so.
const std::map<int, std::string>* get_family_texts(std::string_view enumeration)
{
    const DEV_FAMILY_ENUM current = DMGR_UTILITY::get_current_family();
    // Must come before the catalogue is asked, which needs a real family.
    if (current == DEV_FAMILY_INVALID)
        return nullptr;
    const DEV_FAMILY_RECORD& family = DEV_CATALOG::get().get_family(current);
    const auto found = family.enumeration_texts.find(enumeration);
    return found == family.enumeration_texts.end() ? nullptr : &found->second;
}

// The registry's text first, then the family's.
std::optional<std::string> find_text(std::string_view enumeration, int value)
{
    const auto& texts = get_texts(enumeration);
    if (const auto found = texts.find(value); found != texts.end())
        return std::string(found->second);
    const std::map<int, std::string>* family_texts = get_family_texts(enumeration);
    if (!family_texts)
        return std::nullopt;
    const auto found = family_texts->find(value);
    return found == family_texts->end() ? std::nullopt : std::optional(found->second);
}

// A parameter that the registry lacks gives an empty name, which callers look up like any other.
std::string_view get_enumeration_of(CGA_ENUM_DATA_ENUM parameter)
{
    const auto found = get_registry().enumeration_of.find(parameter);
    return found == get_registry().enumeration_of.end() ? std::string_view() : found->second;
}

// A parameter whose values are those of an enumeration of the device.
struct DEVICE_PARAMETER {
    CGA_ENUM_DATA_ENUM parameter;
    ID_ENTRIES values;
    // A plain function pointer, which the lambda in of_device converts to because it captures
    // nothing.
    std::string (*get_text)(int value);
};

// The requires test picks the text at compile time: the user string where the enumeration has an
// overload for it, otherwise the debug string.
template <class ENUM>
DEVICE_PARAMETER of_device(CGA_ENUM_DATA_ENUM parameter)
{
    return {parameter, id_list(ENUM{}), [](int value) {
                if constexpr (requires { dstr_get_user_string(ENUM{}); })
                    return dstr_get_user_string(static_cast<ENUM>(value));
                else
                    return dstr_get_debug_string(static_cast<ENUM>(value));
            }};
}

// Null means that the parameter's texts are to be sought through the registry. An enumeration of
// the device becomes known to all the functions below by one more line in this table.
const DEVICE_PARAMETER* find_device_parameter(CGA_ENUM_DATA_ENUM parameter)
{
    static const DEVICE_PARAMETER s_parameters[] = {
        of_device<DEV_IO_STANDARD_ENUM>(CGA_ENUM_IO_STANDARD),
        of_device<DEV_OUTPUT_DUTY_CYCLE_ENUM>(CGA_ENUM_OUTPUT_DUTY_CYCLE),
        of_device<DEV_OCT_IMPEDANCE_MATCHING_ENUM>(CGA_ENUM_OCT_TYPE),
        of_device<DEV_VOLTAGE_ENUM>(CGA_ENUM_VCCEH_VOLTAGE),
        of_device<DEV_PHYS_IMPL_ENUM>(CGA_ENUM_MODE),
    };
    const auto* found = std::ranges::find(s_parameters, parameter, &DEVICE_PARAMETER::parameter);
    return found == std::end(s_parameters) ? nullptr : found;
}

constexpr std::string_view k_port_prefix = "DB_";

} // namespace

std::string astr_get_user_string(std::string_view enumeration, int value)
{
    return find_text(enumeration, value).value_or(std::to_string(value));
}

// Texts are compared in ascending order of value, so of two values with the same text the lower is
// found. If the registry calls 2 "Off" and the family calls it "Disabled", "Disabled" does not
// lead to 2, just as 2 is never shown as "Disabled".
std::optional<int> astr_find_value(std::string_view enumeration, std::string_view text)
{
    const auto& texts = get_texts(enumeration);
    for (const auto& [value, known] : texts)
        if (gen_stricmp(known, text) == 0)
            return value;
    // A value that the registry names keeps that name only.
    if (const std::map<int, std::string>* family_texts = get_family_texts(enumeration))
        for (const auto& [value, known] : *family_texts)
            if (!texts.contains(value) && gen_stricmp(known, text) == 0)
                return value;
    // Digits are not parsed: a value shown as "7" for want of a text is not found again by "7".
    return std::nullopt;
}

// For a device parameter, whether the value has an enumerator decides, and the registry is not
// asked. On false, the caller's text is left as it was.
bool astr_get_enum_data_user_string(CGA_ENUM_DATA_ENUM parameter, int value, std::string* text)
{
    const DEVICE_PARAMETER* device = find_device_parameter(parameter);
    const std::string_view enumeration = get_enumeration_of(parameter);
    if (device ? !id_find_name(device->values, value) : !find_text(enumeration, value))
        return false;
    *text = device ? device->get_text(value) : astr_get_user_string(enumeration, value);
    return true;
}

// "Series 50 Ohm" becomes "SERIES_50_OHM". Like the user string, the text is not touched on
// failure.
bool astr_get_enum_data_debug_string(CGA_ENUM_DATA_ENUM parameter, int value, std::string* text)
{
    if (!astr_get_enum_data_user_string(parameter, value, text))
        return false;
    *text = gen_toupper(*text);
    std::ranges::replace(*text, ' ', '_');
    return true;
}

// For a device parameter the text of each value is made anew and compared until one matches, so a
// look-up costs as many strings as there are values before the match.
std::optional<int> astr_find_enum_data_value(CGA_ENUM_DATA_ENUM parameter, std::string_view text)
{
    const DEVICE_PARAMETER* device = find_device_parameter(parameter);
    if (!device)
        return astr_find_value(get_enumeration_of(parameter), text);
    for (const ID_ENTRY& entry : device->values)
        if (gen_stricmp(device->get_text(entry.value), text) == 0)
            return entry.value;
    return std::nullopt;
}

// Tells about the parameter as a whole: a single value of it may still lack a text.
bool astr_enum_data_has_texts(CGA_ENUM_DATA_ENUM parameter)
{
    const std::string_view enumeration = get_enumeration_of(parameter);
    return find_device_parameter(parameter) || !get_texts(enumeration).empty() || get_family_texts(enumeration);
}

// The literal has to match the ENUMERATION name in the registry, or the values would show as
// numbers.
std::string astr_get_user_string(CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM type)
{
    return astr_get_user_string("CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM", type);
}

// An id without an enumerator gives its number, which lower case leaves as it is.
std::string astr_get_user_string(CGA_UINT_DATA_ENUM parameter)
{
    return gen_tolower(id_text(parameter, "CGA_UINT_"));
}

std::string astr_get_user_string(CGA_ENUM_DATA_ENUM parameter)
{
    return gen_tolower(id_text(parameter, "CGA_ENUM_"));
}

std::string astr_get_user_string(CGA_INT_DATA_ENUM parameter)
{
    return gen_tolower(id_text(parameter, "CGA_INT_"));
}

// "io_standard" is sought as CGA_ENUM_IO_STANDARD. The prefix is always put in front, so the text
// must come without it.
std::optional<CGA_ENUM_DATA_ENUM> astr_get_cga_enum_data_enum_by_string(std::string_view text)
{
    return id_from_name<CGA_ENUM_DATA_ENUM>(text, "CGA_ENUM_");
}

std::optional<CGA_BITVEC_DATA_ENUM> astr_get_cga_bitvec_data_enum_by_string(std::string_view text)
{
    return id_from_name<CGA_BITVEC_DATA_ENUM>(text, "CGA_BITVEC_");
}

std::string DBS_TRANSLATOR::get_debug_string_name(DB_INPUT_PORT_TYPE port)
{
    return id_text(port, k_port_prefix);
}

std::string DBS_TRANSLATOR::get_debug_string_name(DB_OUTPUT_PORT_TYPE port)
{
    return id_text(port, k_port_prefix);
}

// A name without the prefix keeps its start and loses just the suffix:
// CDB_MAXIMUM_WYSIWYG_TYPE_ENUM gives "CDB_MAXIMUM_WYSIWYG_TYPE".
std::string DBS_TRANSLATOR::get_debug_string_name(CDB_ATOM_TYPE type)
{
    constexpr std::string_view suffix = "_ENUM";
    const std::string name = id_text(type, "CDB_ATOM_");
    return name.ends_with(suffix) ? name.substr(0, name.size() - suffix.size()) : name;
}

// The bound stands for "not found", so "MAX_INPUT_PORT_TYPE" counts as unknown too, whether or not
// the list holds it.
DB_INPUT_PORT_TYPE DBS_TRANSLATOR::get_input_port_type_by_string(std::string_view text)
{
    return id_from_name<DB_INPUT_PORT_TYPE>(text, k_port_prefix).value_or(DB_MAX_INPUT_PORT_TYPE);
}

DB_OUTPUT_PORT_TYPE DBS_TRANSLATOR::get_output_port_type_by_string(std::string_view text)
{
    return id_from_name<DB_OUTPUT_PORT_TYPE>(text, k_port_prefix).value_or(DB_MAX_OUTPUT_PORT_TYPE);
}

// Goes by the table of atom types, not by the enumerators as the ports do, and puts the text in
// lower case for that search.
CDB_ATOM_TYPE DBS_TRANSLATOR::get_atom_type_by_string(std::string_view text)
{
    const CDB_ATOM_TYPE_INFO* info = cdb_find_atom_type_info(gen_tolower(text));
    return info ? info->type : CDB_MAXIMUM_WYSIWYG_TYPE_ENUM;
}

bool DBS_TRANSLATOR::exists_input_port_type_by_string(std::string_view text)
{
    return get_input_port_type_by_string(text) != DB_MAX_INPUT_PORT_TYPE;
}

bool DBS_TRANSLATOR::exists_output_port_type_by_string(std::string_view text)
{
    return get_output_port_type_by_string(text) != DB_MAX_OUTPUT_PORT_TYPE;
}

bool DBS_TRANSLATOR::exists_atom_type_by_string(std::string_view text)
{
    return get_atom_type_by_string(text) != CDB_MAXIMUM_WYSIWYG_TYPE_ENUM;
}
