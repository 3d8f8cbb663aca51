/*
 * Answers the parser's questions about one command's options and writes its usage and help texts.
 * The constructor merges the help options and the command's named options into one table sorted by
 * name, which both match_option and get_option_label search. The positional option is left out of
 * that table, so it can't be matched by name and gets a different label. Nothing changes after
 * construction.
 */
#include "platform/tcl/ktcl_command.h"

#include <algorithm>
#include <fmt/format.h>

namespace {

constexpr std::pair<int, const char*> k_help_options[] = {
    {KTCL_OPTION_H, "h"}, {KTCL_OPTION_HELP, "help"}, {KTCL_OPTION_LONG_HELP, "long_help"}};

const char* placeholder_of(KTCL_VALUE_KIND kind)
{
    switch (kind) {
    case KTCL_UNSIGNED: return "number";
    case KTCL_LIST: return "list";
    default: return "value";
    }
}

} // namespace

KTCL_CMD::KTCL_CMD(KTCL_CMD_DEFINITION definition) : m_definition(std::move(definition))
{
    // The help names go in first, and emplace keeps an existing entry, so an option of the same
    // name can't displace them.
    for (const auto& [id, name] : k_help_options)
        m_named_options.emplace(name, id);
    for (const KTCL_OPTION_ENTRY& option : m_definition.options)
        if (!option.is_positional())
            m_named_options.emplace(m_definition.option_enum_to_name(option.id), option.id);
}

const KTCL_OPTION_ENTRY* KTCL_CMD::find_option(int id) const
{
    // Gives null for the help ids, which the definition does not list. The pointer leads into
    // m_definition and is valid as long as this command.
    const auto found = std::ranges::find(m_definition.options, id, &KTCL_OPTION_ENTRY::id);
    return found == m_definition.options.end() ? nullptr : &*found;
}

const KTCL_OPTION_ENTRY* KTCL_CMD::find_positional_option() const
{
    const auto found = std::ranges::find_if(m_definition.options, &KTCL_OPTION_ENTRY::is_positional);
    return found == m_definition.options.end() ? nullptr : &*found;
}

std::string KTCL_CMD::get_option_label(int id) const
{
    for (const auto& [name, named_id] : m_named_options)
        if (named_id == id)
            return "-" + name;
    // An id that is missing from the name table is taken to be the positional one.
    return fmt::format("<{}>", m_definition.option_enum_to_name(id));
}

std::vector<int> KTCL_CMD::match_option(std::string_view word) const
{
    std::vector<int> ids;
    if (word.empty())
        return ids;
    if (m_definition.option_name_to_enum) {
        // The view need not end in a null character, so a string is made for the C-style function.
        // Its answer counts only if it is the id of a named option; a positional id gives an empty
        // list.
        const int id = m_definition.option_name_to_enum(std::string(word).c_str());
        for (const auto& [name, named_id] : m_named_options)
            if (named_id == id)
                return {id};
        return ids;
    }
    // In a sorted table the names that begin with the word stand together, starting at
    // lower_bound. Among "file", "fit" and "format", the word "fi" yields the first two and the
    // loop stops at "format".
    for (auto it = m_named_options.lower_bound(word); it != m_named_options.end() && it->first.starts_with(word);
         ++it) {
        // A full name sorts before the longer names that begin with it, so it is met first: "h"
        // gives its own option and is not ambiguous with "help".
        if (it->first == word)
            return {it->second};
        ids.push_back(it->second);
    }
    return ids;
}

int KTCL_CMD::resolve_value(const KTCL_OPTION_ENTRY& option, std::string_view word) const
{
    // The name function is called only for options with allowed values, so a definition without
    // such options can leave it null.
    for (int value : option.allowed_values)
        if (word == m_definition.value_enum_to_name(value))
            return value;
    return 0;
}

std::string KTCL_CMD::list_values(const KTCL_OPTION_ENTRY& option, std::string_view separator) const
{
    std::vector<const char*> names;
    for (int value : option.allowed_values)
        names.push_back(m_definition.value_enum_to_name(value));
    return fmt::to_string(fmt::join(names, separator));
}

std::string KTCL_CMD::list_options(const std::vector<int>& ids) const
{
    std::vector<std::string> labels;
    for (int id : ids)
        labels.push_back(get_option_label(id));
    return fmt::to_string(fmt::join(labels, ", "));
}

std::string KTCL_CMD::describe_option(const KTCL_OPTION_ENTRY& option) const
{
    const std::string label = get_option_label(option.id);
    if (option.is_positional())
        return option.kind == KTCL_LIST ? label + "..." : label;
    if (option.kind == KTCL_FLAG)
        return label;
    // Gives for example "-mode <fast|slow>" when values are listed, and "-seed <number>" for an
    // unsigned option without them.
    return fmt::format("{} <{}>", label,
                       option.allowed_values.empty() ? placeholder_of(option.kind) : list_values(option, "|"));
}

std::string KTCL_CMD::get_usage() const
{
    // The help options are written out here because the definition's options don't include them.
    // Optional entries follow in square brackets and required ones bare, in the order of the
    // definition.
    std::string usage = fmt::format("Usage: {} [-h | -help] [-long_help]", m_definition.name);
    for (const KTCL_OPTION_ENTRY& option : m_definition.options)
        usage += option.is_optional() ? " [" + describe_option(option) + "]" : " " + describe_option(option);
    return usage;
}

std::string KTCL_CMD::get_long_help() const
{
    std::string help = fmt::format("{}\nCategory: {}", get_usage(), m_definition.category);
    for (const KTCL_OPTION_ENTRY& option : m_definition.options)
        help += fmt::format("\n    {} ({})", describe_option(option), option.is_optional() ? "optional" : "required");
    for (const std::vector<int>& group : m_definition.exclusive_groups)
        help += "\nAt most one of: " + list_options(group);
    for (const std::vector<int>& group : m_definition.required_groups)
        help += "\nAt least one of: " + list_options(group);
    return help;
}
