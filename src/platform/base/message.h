// User messages. Libraries define theirs in a catalogue (message_catalog.h) and seldom name these classes directly.
#pragma once

#include "platform/base/message_location.h"

#include <functional>
#include <map>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

enum MSG_POST_TYPE { MSG_POST_ERROR = 0, MSG_POST_INFO = 1, MSG_POST_WARNING = 2, MSG_POST_DEBUG = 3 };

// A warning of this severity level is shown as a "Critical Warning".
inline constexpr int MSG_SEVERITY_CRITICAL = 1;

class MSG_POST;
class MSG_REPORT;
using MSG_PTR = std::unique_ptr<MSG_POST>;

class MSG_POST {
public:
    // `definition` is the English text with its "%1!s!" placeholders, then a slash and the message id. A text that
    // does not end in an id is taken whole.
    MSG_POST(MSG_POST_TYPE type, std::string_view definition);
    MSG_POST(const MSG_POST& other); // with copies of the sub-messages and locations
    MSG_POST& operator=(const MSG_POST&) = delete;
    virtual ~MSG_POST() = default;

    // The do-nothing twin of a suppressed message: it accepts every operation and posts nothing.
    static MSG_PTR make_null(MSG_POST_TYPE type);
    // A message with this very text, which may be a user's: it is searched for neither placeholders nor an id.
    static MSG_PTR make_text(MSG_POST_TYPE type, std::string text, unsigned number = 0);

    // Replaces the placeholders in one pass, so that an argument is never searched for placeholders itself.
    void fill_args(std::span<const std::string> args);
    void set_id(unsigned number) { m_number = number; }
    void set_severity_level(int level) { m_severity_level = level; }
    void set_report(MSG_REPORT* report) { m_report = report; } // null: the default report
    void set_hierarchy_path(std::string path) { m_hierarchy_path = std::move(path); }
    void set_enabled(bool enabled) { m_is_null = !enabled; }
    void add_msg(MSG_PTR sub_message);
    // Stores a copy of the schema and answers that copy.
    MSG_LOCATION_SCHEMA* add_location(std::string name, const MSG_LOCATION_SCHEMA& schema);

    // Shows the message with its sub-messages and counts it. False for a null twin.
    bool post() const;

    MSG_POST_TYPE get_type() const { return m_type; }
    bool is_null() const { return m_is_null; }
    unsigned get_id() const { return m_number; }
    const std::string& get_id_name() const { return m_id_name; }
    const std::string& get_text() const { return m_text; }
    int get_severity_level() const { return m_severity_level; }
    const std::string& get_hierarchy_path() const { return m_hierarchy_path; }
    const std::vector<MSG_PTR>& get_sub_messages() const { return m_sub_messages; }
    const std::vector<MSG_LOCATION>& get_locations() const { return m_locations; }
    // The schema of the last location of that type, or null; takes the same time however many locations there are.
    MSG_LOCATION_SCHEMA* find_last_location(MSG_LOCATION_TYPE type) const;

    // The lines that the user sees, each ending in a newline.
    std::string to_display_text(int depth = 0) const;

private:
    MSG_POST_TYPE m_type;
    bool m_is_null = false;
    unsigned m_number = 0;
    int m_severity_level = 0;
    std::string m_text;
    std::string m_id_name;
    std::string m_hierarchy_path;
    MSG_REPORT* m_report = nullptr;
    std::vector<MSG_PTR> m_sub_messages;
    std::vector<MSG_LOCATION> m_locations;
    std::map<MSG_LOCATION_TYPE, MSG_LOCATION_SCHEMA*> m_last_location;
};

template <MSG_POST_TYPE TYPE>
struct MSG_OF_TYPE : MSG_POST {
    explicit MSG_OF_TYPE(std::string_view definition) : MSG_POST(TYPE, definition) {}
};

using MSG_E = MSG_OF_TYPE<MSG_POST_ERROR>;
using MSG_W = MSG_OF_TYPE<MSG_POST_WARNING>;
using MSG_I = MSG_OF_TYPE<MSG_POST_INFO>;
using MSG_D = MSG_OF_TYPE<MSG_POST_DEBUG>;

// Where posted messages go. It counts them, and shows them on the console: errors on the standard error stream.
class MSG_REPORT {
public:
    using LISTENER = std::function<void(const MSG_POST&)>;

    static MSG_REPORT& get_default_report();

    void accept(const MSG_POST& message);
    int get_error_count() const { return m_error_count; }
    int get_warning_count() const { return m_warning_count; }
    void reset_counts() { m_error_count = m_warning_count = 0; }

    // Answers the previous setting.
    bool set_console_output(bool shown) { return std::exchange(m_console_output, shown); }
    // Answers the key for remove_listener.
    int add_listener(LISTENER listener);
    void remove_listener(int key) { m_listeners.erase(key); }

private:
    int m_error_count = 0;
    int m_warning_count = 0;
    bool m_console_output = true;
    int m_next_listener_key = 0;
    std::map<int, LISTENER> m_listeners;
};

// Which message numbers exist, and which the user has switched off.
class MSG_INDEX {
public:
    static MSG_INDEX& get_default_index();

    bool is_suppressed(unsigned number) const { return m_suppressed.contains(number); }
    void set_suppressed(unsigned number, bool suppressed = true);
    void clear_suppressed() { m_suppressed.clear(); }

    void register_id(unsigned number, MSG_POST_TYPE type) { m_registered.try_emplace(number, type); }
    bool is_registered(unsigned number) const { return m_registered.contains(number); }
    MSG_POST_TYPE get_post_type(unsigned number) const;
    std::size_t get_registered_count() const { return m_registered.size(); }

private:
    std::unordered_set<unsigned> m_suppressed;
    std::unordered_map<unsigned, MSG_POST_TYPE> m_registered;
};

// Unnumbered messages of the platform and the host, with a text that is shown as it is.
void msg_post_error(std::string text);
void msg_post_warning(std::string text);
void msg_post_info(std::string text);
