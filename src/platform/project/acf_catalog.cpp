/*
 * Answers questions about assignment variables from a table of rows, and converts variables,
 * section types and enumerated values to and from text. A variable's properties are read through
 * acf_get_catalog_row, which uses an index built on first use and raises an internal error for a
 * variable without a row. Words for the settings file are the identifiers with their prefix cut
 * off, so renaming an enumerator changes the file format. acf_check_value joins the two halves:
 * the row gives the kind of value, and the parsers here decide whether the text fits it.
 */
#include "platform/project/acf_catalog.h"

#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/project/acf_catalog_rows.h"

#include <algorithm>

namespace {

// Both prefixes serve in two directions: they are skipped when a name is printed, and handed to
// id_from_name when one is read.
constexpr std::string_view k_variable_prefix = "ACF_";
constexpr std::string_view k_value_prefix = "ACF_VALUE_";

// Searched in both directions, by type and by name. A section type without an entry cannot be
// printed and its name is not recognised; ACF_SECTION_INVALID is left out on purpose of that rule.
constexpr std::pair<ACF_SECTION_TYPE_ENUM, const char*> k_section_names[] = {
    {ACF_SECTION_CHIP, "chip"},
    {ACF_SECTION_PROJECT_INFO, "project_info"},
    {ACF_SECTION_DEFAULT_LOGIC_OPTIONS, "default_logic_options"},
    {ACF_SECTION_DEFAULT_DEVICE_OPTIONS, "default_device_options"},
    {ACF_SECTION_ACTION_POINT, "action_point"},
    {ACF_SECTION_DEBUG_HUB, "debug_hub"},
    {ACF_SECTION_INSTANCE_OPTIONS, "instance_options"},
    {ACF_SECTION_REGION, "region"},
    {ACF_SECTION_PARTITION, "partition"},
};

/// The values whose text is not simply their word in sentence case.
constexpr std::pair<ACF_ENUM_VALUE_ENUM, const char*> k_irregular_value_texts[] = {
    {ACF_VALUE_LVDS, "LVDS"},
    {ACF_VALUE_REGULAR_IO, "Regular I/O"},
    {ACF_VALUE_IO_PATHS, "I/O paths"},
    {ACF_VALUE_CVP_INITIALIZATION, "Core initialization"},
    {ACF_VALUE_CVP_UPDATE, "Core update"},
    {ACF_VALUE_INIT_OSCILLATOR, "Internal oscillator"},
    {ACF_VALUE_INIT_USER_CLOCK, "User clock pin"},
    {ACF_VALUE_INIT_DCLK, "DCLK pin"},
    {ACF_VALUE_SERIAL_USER_CLOCK, "User clock pin"},
    {ACF_VALUE_SERIAL_12_MHZ, "12 MHz oscillator"},
    {ACF_VALUE_SERIAL_20_MHZ, "20 MHz oscillator"},
    {ACF_VALUE_SERIAL_25_MHZ, "25 MHz oscillator"},
    {ACF_VALUE_SERIAL_40_MHZ, "40 MHz oscillator"},
    {ACF_VALUE_SERIAL_50_MHZ, "50 MHz oscillator"},
    {ACF_VALUE_SERIAL_100_MHZ, "100 MHz oscillator"},
    {ACF_VALUE_POST_SYNTHESIS, "Post-synthesis"},
    {ACF_VALUE_POST_FIT, "Post-fit"},
};

// Variables are numbered densely enough for a table that the variable indexes, and rows are looked up for every
// option of every name that a run resolves.
const std::vector<const ACF_CATALOG_ROW*>& rows_by_variable()
{
    // Built on the first call and kept. It holds pointers into the vector of rows, so that vector
    // must not change or move afterwards.
    static const auto s_index = [] {
        std::vector<const ACF_CATALOG_ROW*> index;
        for (const ACF_CATALOG_ROW& row : acf_get_catalog_rows()) {
            const auto slot = static_cast<std::size_t>(row.variable);
            if (slot >= index.size())
                index.resize(slot + 1);
            // The first row of a variable wins; numbers without a row stay null.
            if (!index[slot])
                index[slot] = &row;
        }
        return index;
    }();
    return s_index;
}

bool has_trait(ACF_VARIABLE_TYPE_ENUM variable, ACF_PLACE::TRAIT trait)
{
    // Traits are bits: a row with 5 is INHERITED (1) and MULTI_VALUED (4), and a test for
    // TAKES_SOURCE gives 5 & 2 = 0.
    return (acf_get_catalog_row(variable).place.traits & trait) != 0;
}

bool accepts(ACF_VARIABLE_TYPE_ENUM variable, ACF_ENUM_VALUE_ENUM value)
{
    // A row that lists no values accepts none, which is the default for rows of other kinds.
    return std::ranges::count(acf_get_catalog_row(variable).values, value) != 0;
}

std::string list_values(ACF_VARIABLE_TYPE_ENUM variable)
{
    std::string list;
    for (const ACF_ENUM_VALUE_ENUM value : acf_get_catalog_row(variable).values)
        list.append(list.empty() ? "" : ", ").append(acf_enum_type_to_string(value));
    return list;
}

} // namespace

const ACF_CATALOG_ROW& acf_get_catalog_row(ACF_VARIABLE_TYPE_ENUM variable)
{
    const std::vector<const ACF_CATALOG_ROW*>& rows = rows_by_variable();
    const auto slot = static_cast<std::size_t>(variable);
    // Gaps in the numbering are null slots, so being within the index is not enough for a variable
    // to be known.
    if (variable < 0 || slot >= rows.size() || !rows[slot])
        INTERNAL_ERROR_FMT("Assignment variable {} is not in the catalogue", id_text(variable));
    return *rows[slot];
}

std::span<const ACF_VARIABLE_TYPE_ENUM> acf_get_variables()
{
    // Walking the index instead of the rows gives the ascending order, whatever the order of the
    // table. The span that is returned stays valid because the vector is static.
    static const auto s_variables = [] {
        std::vector<ACF_VARIABLE_TYPE_ENUM> variables;
        for (const ACF_CATALOG_ROW* row : rows_by_variable())
            if (row)
                variables.push_back(row->variable);
        return variables;
    }();
    return s_variables;
}

const char* acf_variable_type_to_string(ACF_VARIABLE_TYPE_ENUM variable)
{
    const char* name = id_name(variable);
    INTERNAL_ASSERT(name != nullptr);
    // Skips 4 characters, so "ACF_IO_STANDARD" becomes "IO_STANDARD". The result points into the
    // same string and needs no freeing.
    return name + k_variable_prefix.size();
}

ACF_VARIABLE_TYPE_ENUM acf_string_to_variable_type(std::string_view name)
{
    return id_from_name<ACF_VARIABLE_TYPE_ENUM>(name, k_variable_prefix).value_or(ACF_VARIABLE_INVALID);
}

const char* acf_get_variable_ui_name_string(ACF_VARIABLE_TYPE_ENUM variable)
{
    return acf_get_catalog_row(variable).label;
}

ACF_VALUE_KIND acf_get_value_kind(ACF_VARIABLE_TYPE_ENUM variable)
{
    return acf_get_catalog_row(variable).kind;
}

ACF_FILE_CATEGORY_ENUM acf_get_file_category(ACF_VARIABLE_TYPE_ENUM variable)
{
    return acf_get_catalog_row(variable).place.category;
}

const char* acf_get_default_value(ACF_VARIABLE_TYPE_ENUM variable)
{
    return acf_get_catalog_row(variable).default_value;
}

bool acf_variable_is_multi_valued(ACF_VARIABLE_TYPE_ENUM variable)
{
    return has_trait(variable, ACF_PLACE::MULTI_VALUED);
}

bool acf_variable_is_inherited(ACF_VARIABLE_TYPE_ENUM variable)
{
    return has_trait(variable, ACF_PLACE::INHERITED);
}

ACF_SECTION_TYPE_ENUM acf_get_home_section(ACF_VARIABLE_TYPE_ENUM variable, bool has_target)
{
    const ACF_PLACE& place = acf_get_catalog_row(variable).place;
    return has_target ? place.section_with_target : place.section_without_target;
}

std::vector<ACF_SECTION_TYPE_ENUM> acf_get_variable_section_types(ACF_VARIABLE_TYPE_ENUM variable)
{
    const ACF_SECTION_TYPE_ENUM home = acf_get_home_section(variable, false);
    // For a variable at home in the chip section that also takes a target in the instance options,
    // this gives instance options, default device options, chip. Forms that are not allowed enter
    // as ACF_SECTION_INVALID and are erased below, which keeps the project-wide section last.
    std::vector<ACF_SECTION_TYPE_ENUM> types = {
        acf_get_home_section(variable, true),
        home == ACF_SECTION_CHIP ? ACF_SECTION_DEFAULT_DEVICE_OPTIONS : ACF_SECTION_INVALID, home};
    std::erase(types, ACF_SECTION_INVALID);
    return types;
}

bool acf_variable_takes_target(ACF_VARIABLE_TYPE_ENUM variable, ACF_SECTION_TYPE_ENUM section)
{
    // Without the first test, a variable that takes no target would seem to take one in
    // ACF_SECTION_INVALID, as both sides would be equal.
    return section != ACF_SECTION_INVALID && acf_get_home_section(variable, true) == section;
}

bool acf_variable_takes_src_dest(ACF_VARIABLE_TYPE_ENUM variable, ACF_SECTION_TYPE_ENUM section)
{
    // A source is only possible where a target is, so the trait alone does not decide.
    return acf_variable_takes_target(variable, section) && has_trait(variable, ACF_PLACE::TAKES_SOURCE);
}

const char* acf_get_section_name(ACF_SECTION_TYPE_ENUM section)
{
    for (const auto& [type, name] : k_section_names) {
        if (type == section)
            return name;
    }
    INTERNAL_ERROR("Unknown section type");
}

ACF_SECTION_TYPE_ENUM acf_string_to_section_type(std::string_view text)
{
    for (const auto& [type, name] : k_section_names) {
        if (gen_stricmp(name, text) == 0)
            return type;
    }
    // "project" ends here too, since it names no section type; the reader of section headers
    // handles that word itself.
    return ACF_SECTION_INVALID;
}

const char* acf_enum_type_to_string(ACF_ENUM_VALUE_ENUM value)
{
    const char* name = id_name(value);
    INTERNAL_ASSERT(name != nullptr);
    // Skips 10 characters, so "ACF_VALUE_AUTO_FIT" becomes "AUTO_FIT".
    return name + k_value_prefix.size();
}

std::string acf_enum_type_to_user_string(ACF_ENUM_VALUE_ENUM value)
{
    for (const auto& [irregular, text] : k_irregular_value_texts) {
        if (irregular == value)
            return text;
    }
    const std::string_view word = acf_enum_type_to_string(value);
    // Keeps the first letter and lowers the rest: "AUTO_FIT" becomes "Auto_fit", and then "Auto
    // fit". The irregular texts must be tried first, or "LVDS" would come out as "Lvds".
    std::string text = word.front() + gen_tolower(word.substr(1));
    std::ranges::replace(text, '_', ' ');
    return text;
}

std::string acf_variable_enum_to_ui_string(ACF_VARIABLE_TYPE_ENUM variable, ACF_ENUM_VALUE_ENUM value)
{
    // A value outside the variable's row is a mistake of the caller, not of the user, so it must
    // have been checked before.
    INTERNAL_ASSERT(accepts(variable, value));
    return acf_enum_type_to_user_string(value);
}

ACF_ENUM_VALUE_ENUM acf_string_to_enum_type(std::string_view text)
{
    std::string word(text);
    // "post-fit" becomes "post_fit" and finds POST_FIT. Report texts do not all read back this
    // way: the slash of "Regular I/O" is in no identifier.
    std::ranges::replace(word, ' ', '_');
    std::ranges::replace(word, '-', '_');
    return id_from_name<ACF_ENUM_VALUE_ENUM>(word, k_value_prefix).value_or(ACF_VALUE_INVALID);
}

std::optional<bool> acf_parse_on_off_value(std::string_view text)
{
    if (gen_stricmp(text, "ON") == 0)
        return true;
    if (gen_stricmp(text, "OFF") == 0)
        return false;
    // Other spellings, such as "1", "TRUE" or an empty text, are no value at all rather than
    // false.
    return std::nullopt;
}

std::string acf_check_value(ACF_VARIABLE_TYPE_ENUM variable, std::string_view text)
{
    // Gives messages such as: IO_STANDARD takes one line, not "...". It captures by reference and
    // is used only within this call.
    const auto expected = [&](std::string_view what) {
        return fmt::format("{} takes {}, not \"{}\"", acf_variable_type_to_string(variable), what, text);
    };
    switch (acf_get_value_kind(variable)) {
    case ACF_VALUE_KIND::BOOL: return acf_parse_on_off_value(text) ? "" : expected("ON or OFF");
    case ACF_VALUE_KIND::INT: return gen_parse_int(text) ? "" : expected("a 32-bit integer");
    case ACF_VALUE_KIND::ENUM:
        // An unknown word turns into ACF_VALUE_INVALID, which is refused like a known value that
        // the row does not list.
        return accepts(variable, acf_string_to_enum_type(text)) ? "" : expected("one of " + list_values(variable));
    case ACF_VALUE_KIND::LOCATION: return text.empty() ? expected("a location") : "";
    case ACF_VALUE_KIND::STRING:
    case ACF_VALUE_KIND::FILENAME: break;
    }
    // Strings and file names may be empty, but a line break would split the assignment in two when
    // the settings file is read again.
    return text.find_first_of("\r\n") == std::string_view::npos ? "" : expected("one line");
}
