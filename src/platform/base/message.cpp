/*
 * Builds user messages, fills their placeholders, renders them as text and delivers them to a
 * report. A message starts from a definition or from plain text, gathers sub-messages and
 * locations, and on posting hands itself to its own report or to the default one. The report
 * counts it, prints it with its indented sub-messages and then calls its listeners. Arguments must
 * be filled in before posting, since the text is printed as it stands. Posting checks only the
 * null flag and does not ask the index of suppressed numbers.
 */
#include "platform/base/message.h"

#include "platform/base/internal_error.h"
#include "platform/base/progress_line.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace {

constexpr int k_indent_per_level = 4;

// An id is a severity letter and a module, then a name: "EFITCC_FITCC_FAIL".
bool is_message_id(std::string_view text)
{
    const auto is_id_character = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; };
    // An empty text fails, as find_first_of then gives npos. In "Bad I/O" the part after the
    // slash, "O", fails on its first letter.
    return text.find_first_of("EWI") == 0 && text.find('_') != text.npos && std::ranges::all_of(text, is_id_character);
}

struct PLACEHOLDER {
    std::size_t argument; // counted from 1
    std::size_t length;
};

// Reads "%<number>!<conversion>!" at the start of the text.
std::optional<PLACEHOLDER> read_placeholder(std::string_view text)
{
    if (!text.starts_with('%'))
        return std::nullopt;
    std::size_t argument = 0;
    // from_chars skips no spaces, so "% 1!s!" is not a placeholder.
    const auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), argument);
    // For "%12!s! left" the argument is 12, `open` is 3, `close` is 5 and the length is 6.
    const std::size_t open = end - text.data();
    if (error != std::errc() || !text.substr(open).starts_with('!'))
        return std::nullopt;
    const std::size_t close = text.find('!', open + 1);
    if (close == text.npos)
        return std::nullopt;
    return PLACEHOLDER{argument, close + 1};
}

const char* severity_word(MSG_POST_TYPE type, int severity_level)
{
    switch (type) {
    case MSG_POST_ERROR: return "Error";
    case MSG_POST_WARNING: return severity_level == MSG_SEVERITY_CRITICAL ? "Critical Warning" : "Warning";
    case MSG_POST_INFO: return "Info";
    case MSG_POST_DEBUG: return "Debug";
    }
    // Reached only by a value outside the enumeration, as each enumerator returns above.
    INTERNAL_ERROR("Unknown message type");
}

} // namespace

MSG_POST::MSG_POST(MSG_POST_TYPE type, std::string_view definition) : m_type(type)
{
    // Only the last slash can separate the id, so "Read/write failed/EIO_FAIL" keeps its first
    // slash in the text.
    const std::size_t slash = definition.rfind('/');
    if (slash != definition.npos && is_message_id(definition.substr(slash + 1))) {
        m_id_name = definition.substr(slash + 1);
        definition = definition.substr(0, slash);
    }
    m_text = definition;
}

MSG_POST::MSG_POST(const MSG_POST& other)
    : m_type(other.m_type), m_is_null(other.m_is_null), m_number(other.m_number),
      m_severity_level(other.m_severity_level), m_text(other.m_text), m_id_name(other.m_id_name),
      m_hierarchy_path(other.m_hierarchy_path), m_report(other.m_report)
{
    for (const MSG_PTR& sub_message : other.m_sub_messages)
        add_msg(std::make_unique<MSG_POST>(*sub_message));
    // Goes through add_location to rebuild m_last_location. Copying that map would leave pointers
    // to the other message's schemas.
    for (const MSG_LOCATION& location : other.m_locations)
        add_location(location.name, *location.schema);
}

MSG_PTR MSG_POST::make_null(MSG_POST_TYPE type)
{
    auto message = std::make_unique<MSG_POST>(type, "");
    message->m_is_null = true;
    return message;
}

MSG_PTR MSG_POST::make_text(MSG_POST_TYPE type, std::string text, unsigned number)
{
    // The text is assigned after construction because the constructor would cut an ending that
    // looks like an id: "see a/E_1" would become "see a".
    auto message = std::make_unique<MSG_POST>(type, "");
    message->m_text = std::move(text);
    message->m_number = number;
    return message;
}

void MSG_POST::fill_args(std::span<const std::string> args)
{
    std::string filled;
    // `rest` is a view into m_text, so the result grows in `filled` and replaces m_text only after
    // the loop.
    for (std::string_view rest = m_text; !rest.empty();) {
        if (const auto placeholder = read_placeholder(rest)) {
            // "%0!s!" parses as a placeholder, so the lower bound matters: the subtraction below
            // would wrap around.
            INTERNAL_ASSERT_TEXT(placeholder->argument >= 1 && placeholder->argument <= args.size(),
                                 "Too few arguments for message: " + m_text);
            filled += args[placeholder->argument - 1];
            rest.remove_prefix(placeholder->length);
        } else {
            // A doubled percent sign yields one: "50%% of %1!s!" with the argument "X" becomes
            // "50% of X".
            filled += rest.front();
            rest.remove_prefix(rest.starts_with("%%") ? 2 : 1);
        }
    }
    m_text = std::move(filled);
}

void MSG_POST::add_msg(MSG_PTR sub_message)
{
    INTERNAL_ASSERT(sub_message != nullptr);
    m_sub_messages.push_back(std::move(sub_message));
}

MSG_LOCATION_SCHEMA* MSG_POST::add_location(std::string name, const MSG_LOCATION_SCHEMA& schema)
{
    m_locations.push_back({std::move(name), schema.clone()});
    // The pointer leads to the heap-held clone, which stays put when m_locations grows. A later
    // location of the same type replaces the entry.
    return m_last_location[schema.get_location_type()] = m_locations.back().schema.get();
}

MSG_LOCATION_SCHEMA* MSG_POST::find_last_location(MSG_LOCATION_TYPE type) const
{
    const auto found = m_last_location.find(type);
    return found == m_last_location.end() ? nullptr : found->second;
}

bool MSG_POST::post() const
{
    if (m_is_null)
        return false;
    (m_report ? *m_report : MSG_REPORT::get_default_report()).accept(*this);
    return true;
}

std::string MSG_POST::to_display_text(int depth) const
{
    if (m_is_null)
        return {};
    // At depth 1, an error numbered 171000 starts with four spaces and "Error (171000): ". Number
    // 0 drops the parentheses.
    std::string lines =
        fmt::format("{:{}}{}{}: {}\n", "", depth * k_indent_per_level, severity_word(m_type, m_severity_level),
                    m_number != 0 ? fmt::format(" ({})", m_number) : "", m_text);
    // A null sub-message adds no lines, and its own sub-messages vanish with it.
    for (const MSG_PTR& sub_message : m_sub_messages)
        lines += sub_message->to_display_text(depth + 1);
    return lines;
}

MSG_REPORT& MSG_REPORT::get_default_report()
{
    static MSG_REPORT& report = *new MSG_REPORT; // outlives the exit-time destructors, which may post
    return report;
}

void MSG_REPORT::accept(const MSG_POST& message)
{
    // Only the outer message is counted, whatever the types of its sub-messages. Its type also
    // picks the stream for the whole tree.
    const bool is_error = message.get_type() == MSG_POST_ERROR;
    m_error_count += is_error;
    m_warning_count += message.get_type() == MSG_POST_WARNING;
    if (m_console_output) {
        msg_clear_progress();
        // The two streams often share one terminal or log, where the lines must stay in order.
        std::fflush(stdout);
        std::fputs(message.to_display_text().c_str(), is_error ? stderr : stdout);
        std::fflush(stdout);
    }
    for (const auto& [key, listener] : m_listeners)
        listener(message);
}

int MSG_REPORT::add_listener(LISTENER listener)
{
    // Keys count up from 0 and are not reused after a removal. As the map is ordered by key,
    // listeners are called in the order they were added.
    m_listeners.emplace(m_next_listener_key, std::move(listener));
    return m_next_listener_key++;
}

MSG_INDEX& MSG_INDEX::get_default_index()
{
    static MSG_INDEX& index = *new MSG_INDEX;
    return index;
}

void MSG_INDEX::set_suppressed(unsigned number, bool suppressed)
{
    if (suppressed)
        m_suppressed.insert(number);
    else
        m_suppressed.erase(number);
}

MSG_POST_TYPE MSG_INDEX::get_post_type(unsigned number) const
{
    INTERNAL_ASSERT(is_registered(number));
    return m_registered.at(number);
}

// This and the next two functions leave the number at 0 and the report null, so the line shows no
// number and goes to the default report.
void msg_post_error(std::string text)
{
    MSG_POST::make_text(MSG_POST_ERROR, std::move(text))->post();
}

void msg_post_warning(std::string text)
{
    MSG_POST::make_text(MSG_POST_WARNING, std::move(text))->post();
}

void msg_post_info(std::string text)
{
    MSG_POST::make_text(MSG_POST_INFO, std::move(text))->post();
}
