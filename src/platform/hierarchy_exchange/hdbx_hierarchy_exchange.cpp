// The exchange form is text, one record on a line, fields split by tabs; a tab, a line break or a backslash in a field
// is written \t, \n or \\. Names are written by path, parents first, and assignments in the order in which they were
// made, so that a reader makes the same names and settings under ids of its own:
//
//     # Hierarchy exchange
//     version 1
//     revision	top
//     top	top
//     device	SR6KQ100C6
//     name	counter:low	0
//     assignment	IO_STANDARD	2.5 V	led			<- variable, value, target, source, section
//     end
#include "platform/hierarchy_exchange/hdbx_hierarchy_exchange.h"

#include "platform/base/file_system.h"
#include "platform/base/internal_error.h"
#include "platform/base/message.h"
#include "platform/project/acf_catalog.h"
#include "platform/project/hdb_action_point.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_section.h"

#include <charconv>
#include <sstream>

namespace {

// The reader compares the whole first line with this text, so one extra space or a trailing
// carriage return makes it refuse the file.
constexpr std::string_view k_header = "# Hierarchy exchange";
// A version record that holds any other text makes the reader report that line as damaged.
constexpr std::string_view k_version = "1";
// Name flags are written in lower-case hexadecimal without a prefix, so a flag word of 26 is
// written 1a and read back in this base.
constexpr int k_hex = 16;

// A new kind of record needs a row in k_records, a case in HDBX_READER::take and a call in
// write_text.
enum class HDBX_RECORD { REVISION, TOP, DEVICE, NAME, ASSIGNMENT, VERSION, END };

// One row ties a kind of record to its word and its field count. Writer and reader share the
// table, so a word cannot differ between them.
struct HDBX_RECORD_ROW {
    HDBX_RECORD record;
    std::string_view word;
    // The reader demands this count exactly: a name record has 2, so its line must split into 3
    // parts.
    std::size_t fields; // after the word
};

// The words must be unique, since the reader takes the first row that matches. The order of the
// rows does not set the order of the records in a file.
constexpr HDBX_RECORD_ROW k_records[] = {
    {HDBX_RECORD::VERSION, "version", 1}, {HDBX_RECORD::REVISION, "revision", 1},
    {HDBX_RECORD::TOP, "top", 1},         {HDBX_RECORD::DEVICE, "device", 1},
    {HDBX_RECORD::NAME, "name", 2},       {HDBX_RECORD::ASSIGNMENT, "assignment", 5},
    {HDBX_RECORD::END, "end", 0},
};

// The error is reached only when an enumerator has no row in k_records.
std::string_view word_of(HDBX_RECORD record)
{
    for (const auto& row : k_records)
        if (row.record == record)
            return row.word;
    INTERNAL_ERROR("Unknown hierarchy exchange record");
}

// After this no field holds a raw tab or line break, so the reader can cut lines and fields first
// and unescape afterwards. The backslash must be doubled too, or a field with a real backslash
// followed by t would come back as a tab.
std::string escape(std::string_view field)
{
    std::string text;
    for (const char c : field) {
        if (c == '\t')
            text += "\\t";
        else if (c == '\n')
            text += "\\n";
        else if (c == '\\')
            text += "\\\\";
        else
            text += c;
    }
    return text;
}

// Undoes escape, and answers nothing for a sequence that escape never writes, so that damage is
// reported instead of guessed at.
std::optional<std::string> unescape(std::string_view field)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            text += field[i];
            continue;
        }
        // Steps on to the character after the backslash; a backslash at the very end of the field
        // has none.
        if (++i == field.size())
            return std::nullopt;
        if (field[i] == 't')
            text += '\t';
        else if (field[i] == 'n')
            text += '\n';
        else if (field[i] == '\\')
            text += '\\';
        else
            return std::nullopt;
    }
    return text;
}

class HDBX_WRITER {
public:
    // The fields are views, which need to live only until the call returns, because escape copies
    // them. Callers may therefore pass temporaries. The number of fields is not compared with
    // k_records here, so a call must match its row or the reader will refuse the line.
    void record(HDBX_RECORD record, std::initializer_list<std::string_view> fields)
    {
        m_text += word_of(record);
        for (const std::string_view field : fields)
            m_text += '\t' + escape(field);
        m_text += '\n';
    }
    std::string text() const { return fmt::format("{}\n{}", k_header, m_text); }

private:
    std::string m_text;
};

// The path of a name below the root, relative to it; nothing for names outside it.
std::optional<std::string> relative_path(const HDB_INSTANCE_NAME* name, const HDB_INSTANCE_NAME* root)
{
    // The root itself has no record of its own: the top record stands for it, and the reader makes
    // it with the action point.
    if (!name->is_within(root) || name == root)
        return std::nullopt;
    return name->get_hierarchy_path(root);
}

// A target below the submodule's root, relative to it; a project-wide assignment keeps its empty target.
std::optional<std::string> relative_target(const std::string& target, const std::string& root_path)
{
    if (root_path.empty() || target.empty())
        return target;
    // The separator check keeps out siblings whose names merely begin alike. With root path a|b,
    // the target a|b|c gives c, while a|bc|d is refused because the character after the prefix is
    // c and not a bar.
    if (target.size() > root_path.size() && target.starts_with(root_path) && target[root_path.size()] == '|')
        return target.substr(root_path.size() + 1);
    return std::nullopt;
}

std::string write_text(const HDB_CMP_ACTION_PT_INSTANCE& cap_inst, const HDB_INSTANCE_NAME* root)
{
    // The order of the records matters to the reader: the revision is needed when top makes the
    // action point, and device, name and assignment records are refused before top.
    HDBX_WRITER out;
    const bool is_whole = root == cap_inst.get_rooted_at();
    // An empty root path makes relative_target hand back targets unchanged, which is what the
    // whole hierarchy needs.
    const std::string root_path = is_whole ? "" : root->get_short_hpath();
    out.record(HDBX_RECORD::VERSION, {k_version});
    out.record(HDBX_RECORD::REVISION, {cap_inst.get_name()});
    out.record(HDBX_RECORD::TOP, {std::string(root->get_unit_name())});
    out.record(HDBX_RECORD::DEVICE, {cap_inst.get_chip()->get_device()->get_name()});

    // The vector is both the result and the work queue: children are appended behind the names
    // still waiting, so the walk is breadth first and each parent is written before its children.
    std::vector<const HDB_INSTANCE_NAME*> names(root->begin_child(), root->end_child());
    // An index is used because insert may move the vector's storage, which would break iterators
    // and a range-based loop.
    for (std::size_t i = 0; i < names.size(); ++i) {
        names.insert(names.end(), names[i]->begin_child(), names[i]->end_child());
        const std::optional<std::string> path = relative_path(names[i], root);
        out.record(HDBX_RECORD::NAME, {*path, fmt::format("{:x}", names[i]->get_flags().get_word())});
    }
    for (const HDB_ASSIGNMENT* assignment : cap_inst.get_all_assignments()) {
        const ACF_ASSIGNMENT& setting = assignment->get_setting();
        const std::optional<std::string> target = relative_target(setting.target, root_path);
        const std::optional<std::string> source = relative_target(setting.source, root_path);
        // An assignment is left out when either end lies outside the submodule, as its path could
        // not be written relative to the root.
        if (!target || !source)
            continue;
        // HDBX_READER::take_assignment picks these five by position, so the order must be changed
        // in both places together.
        out.record(HDBX_RECORD::ASSIGNMENT,
                   {acf_variable_type_to_string(setting.variable), setting.value, *target, *source, setting.section});
    }
    // Without this record the reader takes the file as cut short and refuses it.
    out.record(HDBX_RECORD::END, {});
    return out.text();
}

bool write_file(const FIO_PATH& path, const std::string& text)
{
    std::string error;
    if (fio_write_file(path.fullpath(), text, &error))
        return true;
    msg_post_error(fmt::format("Can't write hierarchy exchange file {}: {}", path.fullpath(), error));
    return false;
}

// Reads the records into a new action point, or answers why the file is not such a file.
class HDBX_READER {
public:
    // Works for one text only, since the action point and the end mark stay in the members. Each
    // line passes through split and then take; the first failure gives up the whole file, and what
    // was built so far goes with the reader.
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> read(const std::string& text, std::string* problem)
    {
        std::istringstream lines(text);
        std::string line;
        if (!std::getline(lines, line) || line != k_header)
            return fail(problem, "it is not a hierarchy exchange file");
        for (int number = 2; std::getline(lines, line); ++number) {
            std::vector<std::string> fields;
            if (!split(line, &fields) || !take(fields)) {
                *problem = fmt::format("line {} is damaged", number);
                return nullptr;
            }
            // Lines after the end record are not looked at. The move is needed because a member is
            // not moved implicitly on return and a unique_ptr cannot be copied.
            if (m_ended)
                return std::move(m_cap_inst);
        }
        return fail(problem, "it ends too early");
    }

private:
    static std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> fail(std::string* problem, std::string reason)
    {
        *problem = std::move(reason);
        return nullptr;
    }

    // Always yields at least one field on success, even for an empty line, so take may use the
    // first field without a check.
    static bool split(const std::string& line, std::vector<std::string>* fields)
    {
        std::size_t start = 0;
        while (true) {
            const std::size_t tab = line.find('\t', start);
            // For the last field, tab is npos and the length is huge, and substr cuts it to the
            // end of the line. In a line of name, counter:low and 0 the tabs are at 4 and 16, so
            // the fields start at 0, 5 and 17.
            const std::optional<std::string> field = unescape(std::string_view(line).substr(start, tab - start));
            if (!field)
                return false;
            fields->push_back(*field);
            if (tab == std::string::npos)
                return true;
            start = tab + 1;
        }
    }

    bool take(const std::vector<std::string>& fields)
    {
        // The count is checked before any case runs, so the indexes used below are within range.
        // The added 1 is for the word itself: an assignment needs 6 parts.
        const auto* row = std::ranges::find(k_records, std::string_view(fields[0]), &HDBX_RECORD_ROW::word);
        if (row == std::end(k_records) || fields.size() != row->fields + 1)
            return false;
        switch (row->record) {
        case HDBX_RECORD::VERSION: return fields[1] == k_version;
        case HDBX_RECORD::REVISION: m_revision = fields[1]; return true;
        case HDBX_RECORD::TOP:
            m_cap_inst = std::make_unique<HDB_CMP_ACTION_PT_INSTANCE>(m_revision, fields[1]);
            return true;
        case HDBX_RECORD::DEVICE:
            // The comma expression turns the call into true; without an action point the right
            // side is not run and the record fails.
            return m_cap_inst && (m_cap_inst->get_chip()->get_device()->set_name(fields[1]), true);
        case HDBX_RECORD::NAME: return m_cap_inst && take_name(fields[1], fields[2]);
        case HDBX_RECORD::ASSIGNMENT: return m_cap_inst && take_assignment(fields);
        // An end record without a top before it leaves the mark false and is reported as damage.
        case HDBX_RECORD::END: return m_ended = m_cap_inst != nullptr;
        }
        return false;
    }

    bool take_name(const std::string& path, const std::string& flags) const
    {
        std::uint32_t word = 0;
        const auto [end, error] = std::from_chars(flags.data(), flags.data() + flags.size(), word, k_hex);
        HDB_INSTANCE_NAME* name = HDB_INSTANCE_NAME::create_name(m_cap_inst->get_rooted_at(), path);
        // The end pointer must reach the last character, as from_chars stops quietly at a foreign
        // one: 1g would read as 1. Empty text and values above 32 bits come back as an error.
        if (error != std::errc() || end != flags.data() + flags.size() || !name)
            return false;
        name->get_flags() = HDB_INSTANCE_NAME_FLAG(word);
        return true;
    }

    bool take_assignment(const std::vector<std::string>& fields) const
    {
        const ACF_ASSIGNMENT setting{acf_string_to_variable_type(fields[1]), fields[2], fields[3], fields[4],
                                     fields[5]};
        // A non-empty answer from check is a complaint, and one bad setting refuses the whole
        // file.
        if (!setting.check().empty())
            return false;
        m_cap_inst->assign(setting);
        return true;
    }

    std::string m_revision;
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> m_cap_inst;
    bool m_ended = false;
};

} // namespace

// The action point's own root is passed, which makes write_text keep targets as they are.
bool hdbx_drl_hdbx_write(const FIO_PATH& path, const HDB_CMP_ACTION_PT_INSTANCE* cap_inst, bool)
{
    INTERNAL_ASSERT(cap_inst != nullptr);
    return write_file(path, write_text(*cap_inst, cap_inst->get_rooted_at()));
}

bool hdbx_drl_hdbx_submodule_write(const FIO_PATH& path, const HDB_CMP_ACTION_PT_INSTANCE* cap_inst,
                                   const HDB_INSTANCE_NAME* root, bool)
{
    // A root from another action point would pair its names with foreign assignments, so this is
    // asserted.
    INTERNAL_ASSERT(cap_inst != nullptr && root != nullptr && root->get_cap_inst() == cap_inst);
    return write_file(path, write_text(*cap_inst, root));
}

bool hdbx_drl_hdbx_read(const FIO_PATH& path, HDB_CMP_ACTION_PT_INSTANCE** cap_inst)
{
    // The result is cleared first, so every failure below leaves null with the caller.
    INTERNAL_ASSERT(cap_inst != nullptr);
    *cap_inst = nullptr;
    std::string problem;
    const std::optional<std::string> text = fio_read_file(path.fullpath(), &problem);
    // The problem text is filled by whichever step fails, the file read or the parse, and one
    // message serves both.
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> read = text ? HDBX_READER().read(*text, &problem) : nullptr;
    if (!read) {
        msg_post_error(fmt::format("Can't read hierarchy exchange file {}: {}", path.fullpath(), problem));
        return false;
    }
    *cap_inst = read.release();
    // Ownership has passed to the caller through release by now.
    return true;
}
