/*
 * Reads, edits and writes a settings file line by line. Each line keeps its text next to its
 * section and the assignment parsed from it, so lines that are not edited are written back
 * unchanged, with their comments and blanks. Reading goes from parse through parse_line and the
 * line reader to a check of each assignment, and then to the consistency check of them all. set,
 * remove_if and rename_section change text and parsed form together, which must agree, because
 * to_text uses the text and queries use the parsed form.
 */
#include "platform/project/acf_settings.h"

#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/base/text.h"
#include "platform/project/acf_consistency.h"
#include "platform/project/hdb_hpath.h"

#include <algorithm>
#include <set>

namespace {

constexpr std::string_view k_arrow = "->";
constexpr std::string_view k_project_header = "project";

bool is_named_section(ACF_SECTION_TYPE_ENUM type)
{
    return type == ACF_SECTION_REGION || type == ACF_SECTION_PARTITION;
}

// An assignment starts with its variable and a comment with "#", so the bracket is enough to tell
// a header.
bool is_header(const auto& line)
{
    return gen_trim(line.text).starts_with('[');
}

/// The type of the named section that the assignment belongs in; invalid for all others.
ACF_SECTION_TYPE_ENUM named_section_of(const ACF_ASSIGNMENT& assignment)
{
    const ACF_SECTION_TYPE_ENUM type = acf_get_home_section(assignment.variable, !assignment.target.empty());
    return is_named_section(type) ? type : ACF_SECTION_INVALID;
}

// Thrown while a line is read and caught in ACF_SETTINGS::parse, which adds the file name and line
// number.
struct SYNTAX_ERROR {
    std::string text;
};

/// Reads the words of one line. A comment starts at a "#" that begins a word.
class LINE_READER {
public:
    explicit LINE_READER(std::string_view line) : m_rest(line) {}

    // Also drops the blanks in front, which the other methods rely on: after it, the rest starts
    // at a word. That is why a "#" at the front means a comment here, while the one in "A#B" does
    // not.
    bool at_end()
    {
        m_rest = gen_trim(m_rest);
        return m_rest.empty() || m_rest.front() == '#';
    }

    bool take(std::string_view mark)
    {
        if (at_end() || !m_rest.starts_with(mark))
            return false;
        m_rest.remove_prefix(mark.size());
        return true;
    }

    /// A quoted text, or the characters up to a blank or one of `stops`.
    std::string take_word(std::string_view stops = "=")
    {
        if (at_end())
            return {};
        if (take("\""))
            return take_quoted();
        // Finding neither gives npos, which takes the whole rest. In front of a stop the word is
        // empty and nothing is consumed; for "= 3" this is how a missing target shows.
        return take_prefix(std::min(m_rest.find_first_of(" \t"), m_rest.find_first_of(stops)));
    }

    /// A quoted text, or all up to the comment.
    std::string take_value()
    {
        if (at_end())
            return {};
        if (take("\""))
            return take_quoted();
        // Blanks inside are kept, and "#" counts only after a blank: "a b # note" gives "a b",
        // while "a#b" stays whole.
        return std::string(gen_trim(take_prefix(std::min(m_rest.find(" #"), m_rest.find("\t#")))));
    }

    /// The comment, if there is one.
    std::string_view finish()
    {
        // Text left over after a complete line is an error, so it cannot get lost unnoticed.
        if (!at_end())
            throw SYNTAX_ERROR{fmt::format("unexpected \"{}\"", m_rest)};
        return m_rest;
    }

private:
    std::string take_prefix(size_t length)
    {
        // The length may be npos; substr cuts it to what is there, and the size of the result is
        // then valid for remove_prefix.
        std::string prefix(m_rest.substr(0, length));
        m_rest.remove_prefix(prefix.size());
        return prefix;
    }

    // Expects the opening quote to be consumed. Two quotes in a row stand for one: from a""b" it
    // returns a"b.
    std::string take_quoted()
    {
        std::string text;
        for (size_t i = 0; i < m_rest.size(); ++i) {
            if (m_rest[i] == '"' && !m_rest.substr(i + 1).starts_with('"')) {
                m_rest.remove_prefix(i + 1);
                return text;
            }
            text += m_rest[i];
            // Steps over the second quote of a pair, which would otherwise be taken for the
            // closing one.
            i += m_rest[i] == '"';
        }
        throw SYNTAX_ERROR{"a closing quote is missing"};
    }

    std::string_view m_rest;
};

// The counterpart of the reader: quotes a text that would not come back the same, such as an empty
// one, one with blanks at its ends or one with a special character. A quote inside is doubled, so
// a"b becomes "a""b".
std::string quote_if_needed(const std::string& text, std::string_view special)
{
    if (!text.empty() && gen_trim(text) == text && text.find_first_of(special) == std::string::npos &&
        !text.starts_with(k_arrow))
        return text;
    std::string quoted = "\"";
    for (const char c : text)
        quoted.append(c == '"' ? 2 : 1, c);
    return quoted + '"';
}

std::string format_assignment(const ACF_ASSIGNMENT& assignment)
{
    // Names end at a blank or "=", so these need quotes there. A value runs up to the comment, so
    // blanks inside it do not.
    constexpr std::string_view k_special_in_names = " \t=#\"";
    std::string text = acf_variable_type_to_string(assignment.variable);
    if (!assignment.source.empty())
        text += fmt::format(" {} {}", quote_if_needed(assignment.source, k_special_in_names), k_arrow);
    if (!assignment.target.empty())
        text += ' ' + quote_if_needed(assignment.target, k_special_in_names);
    // A membership of a region needs no value, and is read back without one.
    if (assignment.variable == ACF_XR_MEMBER && assignment.value.empty())
        return text;
    return text + " = " + quote_if_needed(assignment.value, "#\"");
}

std::string format_header(ACF_SECTION_TYPE_ENUM type, const std::string& name)
{
    return fmt::format("[{} {}]", acf_get_section_name(type), quote_if_needed(name, " \t]#\""));
}

std::pair<ACF_SECTION_TYPE_ENUM, std::string> read_header(LINE_READER& reader)
{
    // Called after the "[" was taken. The words stop at "]" instead of "=", so a region's name may
    // contain an equals sign.
    const std::string word = reader.take_word("]");
    const ACF_SECTION_TYPE_ENUM type = acf_string_to_section_type(word);
    std::string name = reader.take_word("]");
    const bool is_project = gen_stricmp(word, k_project_header) == 0 && name.empty();
    if (!(is_project || (is_named_section(type) && !name.empty())) || !reader.take("]"))
        throw SYNTAX_ERROR{"a section starts with [region <name>], [partition <name>] or [project]"};
    // For [project] the type is ACF_SECTION_INVALID and the name is empty, which marks lines
    // outside named sections.
    return {type, std::move(name)};
}

ACF_ASSIGNMENT read_assignment(LINE_READER& reader)
{
    ACF_ASSIGNMENT assignment;
    const std::string name = reader.take_word();
    assignment.variable = acf_string_to_variable_type(name);
    if (assignment.variable == ACF_VARIABLE_INVALID)
        throw SYNTAX_ERROR{fmt::format("unknown assignment \"{}\"", name)};

    assignment.target = reader.take_word();
    // A first name is a target until an arrow follows it: in "a -> b", "a" is read as target, then
    // moved to the source while "b" takes its place. The arrow needs a blank before it, as "a->b"
    // reads as a single word.
    if (reader.take(k_arrow))
        assignment.source = std::exchange(assignment.target, reader.take_word());

    // Without "=", a BOOL variable is switched on and a region member gets an empty value; other
    // variables need one.
    if (reader.take("="))
        assignment.value = reader.take_value();
    else if (acf_get_value_kind(assignment.variable) == ACF_VALUE_KIND::BOOL)
        assignment.value = "ON";
    else if (assignment.variable != ACF_XR_MEMBER)
        throw SYNTAX_ERROR{fmt::format("{} needs \"= <value>\"", name)};
    return assignment;
}

} // namespace

bool ACF_ASSIGNMENT::replaces(const ACF_ASSIGNMENT& other) const
{
    // A multi-valued variable is replaced only by the same value, so different values for one
    // target stand side by side. For others the value does not matter.
    return variable == other.variable && target == other.target && source == other.source && section == other.section &&
           (value == other.value || !acf_variable_is_multi_valued(variable));
}

// Checks where the assignment stands and what it names, not its value. The home section depends on
// whether there is a target, so that is settled first and the later tests build on it.
std::string ACF_ASSIGNMENT::check_form() const
{
    const char* name = acf_variable_type_to_string(variable);
    const ACF_SECTION_TYPE_ENUM home = acf_get_home_section(variable, !target.empty());
    if (home == ACF_SECTION_INVALID)
        return fmt::format("{} {}", name, target.empty() ? "needs the name that it applies to" : "takes no name");
    if (!source.empty() && !acf_variable_takes_src_dest(variable, home))
        return fmt::format("{} takes no source", name);
    if (is_named_section(home) && section.empty())
        return fmt::format("{} belongs in a [{} <name>] section", name, acf_get_section_name(home));
    if (!is_named_section(home) && !section.empty())
        return fmt::format("{} belongs before the first section or after [project]", name);
    // Finds paths in which a separator has no name on one side.
    for (const std::string& path : {source, target}) {
        if (std::ranges::any_of(hdb_split_hpath(path), [](const HDB_HLEVEL& level) { return level.instance.empty(); }))
            return fmt::format("the name \"{}\" has an empty level", path);
    }
    return {};
}

std::string ACF_ASSIGNMENT::check() const
{
    const std::string fault = check_form();
    return fault.empty() ? acf_check_value(variable, value) : fault;
}

// A line belongs to the section of the line before it until a header changes that, so lines must
// be parsed in order. Blank and comment lines carry the section too.
ACF_SETTINGS::LINE ACF_SETTINGS::parse_line(const std::string& text, const LINE& previous)
{
    LINE line{text, previous.section, previous.section_type};
    LINE_READER reader(text);
    if (reader.take("[")) {
        std::tie(line.section_type, line.section) = read_header(reader);
    } else if (!reader.at_end()) {
        ACF_ASSIGNMENT& assignment = line.assignment.emplace(read_assignment(reader));
        const ACF_SECTION_TYPE_ENUM wanted = named_section_of(assignment);
        // A region variable inside a partition keeps an empty section, and check_form then says
        // that it belongs in a region. A project-wide variable does get the section's name, so
        // that check_form can refuse it there.
        if (wanted == ACF_SECTION_INVALID || wanted == line.section_type)
            assignment.section = line.section;
    }
    line.comment = reader.finish();
    if (std::string fault = line.assignment ? line.assignment->check() : ""; !fault.empty())
        throw SYNTAX_ERROR{std::move(fault)};
    return line;
}

std::optional<ACF_SETTINGS> ACF_SETTINGS::parse(std::string_view text, const std::string& file_name, std::string* error)
{
    ACF_SETTINGS settings;
    const auto fail = [&](size_t line_index, const std::string& fault) {
        *error = fmt::format("{}:{}: {}", file_name, line_index + 1, fault);
        return std::nullopt;
    };

    // Empty lines are kept, so that an index plus one is the line number in messages.
    std::vector<std::string> texts = gen_split(text, "\n", GEN_EMPTY_TOKENS::KEEP);
    // A final line break leaves an empty piece that is not a line: "a\nb\n" splits into three but
    // has two lines. to_text puts the break back.
    if (!texts.empty() && texts.back().empty())
        texts.pop_back();
    std::vector<size_t> line_of_assignment;
    for (size_t index = 0; index < texts.size(); ++index) {
        try {
            settings.m_lines.push_back(parse_line(texts[index], index ? settings.m_lines.back() : LINE{}));
        } catch (const SYNTAX_ERROR& fault) {
            return fail(index, fault.text);
        }
        if (settings.m_lines.back().assignment)
            line_of_assignment.push_back(index);
    }
    if (const std::optional<ACF_FAULT> fault = acf_check_consistency(settings.get_assignments()))
        return fail(line_of_assignment[fault->assignment_index], fault->text);
    return settings;
}

std::optional<ACF_SETTINGS> ACF_SETTINGS::read(const std::string& path, std::string* error)
{
    const std::optional<std::string> text = fio_read_file(path, error);
    return text ? parse(*text, path, error) : std::nullopt;
}

std::string ACF_SETTINGS::to_text() const
{
    std::string text;
    for (const LINE& line : m_lines)
        text += line.text + '\n';
    return text;
}

bool ACF_SETTINGS::write(const std::string& path, std::string* error)
{
    if (!fio_write_file(path, to_text(), error))
        return false;
    // Cleared only after a successful write, so a failed one leaves the change marked as unsaved.
    m_modified = false;
    return true;
}

std::vector<ACF_ASSIGNMENT> ACF_SETTINGS::get_assignments() const
{
    std::vector<ACF_ASSIGNMENT> assignments;
    for (const LINE& line : m_lines) {
        if (line.assignment)
            assignments.push_back(*line.assignment);
    }
    return assignments;
}

std::string ACF_SETTINGS::get_value(ACF_VARIABLE_TYPE_ENUM variable) const
{
    // With just a variable set, this matches assignments without target, source or section. The
    // search runs backwards because the last assignment counts. For a multi-valued variable only
    // an empty value would match, so the result is empty. The catalogue's default is not filled
    // in.
    const ACF_ASSIGNMENT project_wide{variable};
    for (auto line = m_lines.rbegin(); line != m_lines.rend(); ++line) {
        if (line->assignment && project_wide.replaces(*line->assignment))
            return line->assignment->value;
    }
    return {};
}

void ACF_SETTINGS::set(const ACF_ASSIGNMENT& assignment)
{
    // Callers have to check input from users first; a faulty assignment here is an internal error.
    if (const std::string fault = assignment.check(); !fault.empty())
        INTERNAL_ERROR(fault);

    // Searches from the end, to change the line that takes effect when several would be replaced.
    const auto replaced = std::find_if(m_lines.rbegin(), m_lines.rend(), [&](const LINE& line) {
        return line.assignment && assignment.replaces(*line.assignment);
    });
    // Setting what is there already does not mark the settings as modified or touch the user's
    // formatting.
    if (replaced != m_lines.rend() && replaced->assignment == assignment)
        return;
    LINE& line = replaced != m_lines.rend() ? *replaced : add_line(named_section_of(assignment), assignment.section);
    line.assignment = assignment;
    // Text and assignment are renewed together; the old comment stays at the end of the line.
    line.text = format_assignment(assignment) + (line.comment.empty() ? "" : " " + line.comment);
    m_modified = true;
}

// Finds the place for a new line, creating the section if needed, and returns the blank line to be
// filled. The reference holds only until lines are next inserted or removed.
ACF_SETTINGS::LINE& ACF_SETTINGS::add_line(ACF_SECTION_TYPE_ENUM section_type, const std::string& section)
{
    const LINE blank{"", section, section_type};
    const auto last = std::find_if(m_lines.rbegin(), m_lines.rend(), [&](const LINE& line) {
        return line.assignment && line.section_type == section_type && line.section == section;
    });
    // base() is the position just after the line found. If a project-wide assignment is the first
    // of its sort, the search ends at rend() and base() is the start of the file, ahead of any
    // section header.
    if (last != m_lines.rend() || section_type == ACF_SECTION_INVALID)
        return *m_lines.insert(last.base(), blank);
    // A section that has only comments left gets its first assignment below its header.
    const auto header = std::find_if(m_lines.begin(), m_lines.end(), [&](const LINE& line) {
        return is_header(line) && line.section_type == section_type && line.section == section;
    });
    if (header != m_lines.end())
        return *m_lines.insert(std::next(header), blank);
    // The separating blank line still belongs to the section before it, whose name and type it
    // therefore takes.
    if (!m_lines.empty() && !m_lines.back().text.empty())
        m_lines.push_back({"", m_lines.back().section, m_lines.back().section_type});
    m_lines.push_back({format_header(section_type, section), section, section_type});
    return m_lines.emplace_back(blank);
}

bool ACF_SETTINGS::is_in_section(const ACF_ASSIGNMENT& assignment, ACF_SECTION_TYPE_ENUM type, std::string_view name)
{
    return assignment.section == name && named_section_of(assignment) == type;
}

bool ACF_SETTINGS::has_section(ACF_SECTION_TYPE_ENUM type, const std::string& name) const
{
    return std::ranges::any_of(m_lines, [&](const LINE& line) {
        // Blank and comment lines also carry a section but do not make it exist; a header or an
        // assignment of its own does.
        return line.section_type == type && line.section == name &&
               (is_header(line) || (line.assignment && is_in_section(*line.assignment, type, name)));
    });
}

int ACF_SETTINGS::remove_if(const std::function<bool(const ACF_ASSIGNMENT&)>& is_removed)
{
    // Remembers the sections that lost a line and tidies them after the erasing, as m_lines must
    // not be changed from within it. The set handles each section once.
    std::set<std::pair<ACF_SECTION_TYPE_ENUM, std::string>> emptied;
    const size_t removed = std::erase_if(m_lines, [&](const LINE& line) {
        if (!line.assignment || !is_removed(*line.assignment))
            return false;
        emptied.emplace(line.section_type, line.section);
        return true;
    });
    for (const auto& [type, name] : emptied) {
        if (is_named_section(type))
            remove_empty_section(type, name);
    }
    m_modified |= removed > 0;
    return static_cast<int>(removed);
}

// Removes the header and the blank lines after it, provided that nothing else is left below. The
// blank line ahead of the header goes too, which undoes what add_line put there.
void ACF_SETTINGS::remove_empty_section(ACF_SECTION_TYPE_ENUM type, const std::string& name)
{
    const auto in_section = [&](const LINE& line) { return line.section_type == type && line.section == name; };
    const auto header =
        std::ranges::find_if(m_lines, [&](const LINE& line) { return is_header(line) && in_section(line); });
    if (header == m_lines.end())
        return;
    auto end = std::next(header);
    // Stops at the first line with content, at another section or at another header.
    while (end != m_lines.end() && in_section(*end) && !is_header(*end) && end->text.empty())
        ++end;
    if (end != m_lines.end() && in_section(*end) && !is_header(*end))
        return; // what is left is the user's
    auto begin = header;
    if (begin != m_lines.begin() && std::prev(begin)->text.empty())
        --begin;
    m_lines.erase(begin, end);
}

bool ACF_SETTINGS::rename_section(ACF_SECTION_TYPE_ENUM type, const std::string& name, const std::string& new_name)
{
    // Refuses a name in use, since two sections would merge and could not be told apart again.
    if (!has_section(type, name) || has_section(type, new_name))
        return false;
    for (LINE& line : m_lines) {
        if (line.section_type != type || line.section != name)
            continue;
        line.section = new_name;
        if (is_header(line)) {
            line.text = format_header(type, new_name) + (line.comment.empty() ? "" : " " + line.comment);
        } else if (line.assignment && line.assignment->section == name) {
            // The section's name is not part of an assignment's text, so only the parsed form
            // changes. Values that name the section, such as the parent of another region, are not
            // changed here.
            line.assignment->section = new_name;
        }
    }
    m_modified = true;
    return true;
}
