#include "platform/device/description/dev_description_json.h"

#include "platform/base/file_system.h"
#include "platform/base/json_event_reader.h"
#include "platform/base/text.h"

#include <optional>
#include <utility>
#include <vector>

namespace dev_description_json {

namespace {

// That the platform's reader found a fault in the text, which the library's parser then tells in its own words.
struct TEXT_FAULT {};

// Builds the tree that the JSON library's own parser builds, from the bottom up: an object or a list is made once all
// its members are read, with room for them all. The library's parser adds each member to its parent as it comes, and an
// object of the tree, whose keys are constant, copies the members that it holds whenever it grows, subtrees and all.
// It takes the events of the platform's reader and of the library's parser alike.
class TREE_BUILDER {
public:
    using number_integer_t = JSON::number_integer_t;
    using number_unsigned_t = JSON::number_unsigned_t;
    using number_float_t = JSON::number_float_t;
    using string_t = JSON::string_t;
    using binary_t = JSON::binary_t;

    JSON take_root() { return std::move(m_root); }

    bool null() { return add(JSON()); }
    bool boolean(bool value) { return add(JSON(value)); }
    bool number_integer(number_integer_t value) { return add(JSON(value)); }
    bool number_unsigned(number_unsigned_t value) { return add(JSON(value)); }
    bool number_float(number_float_t value, const string_t&) { return add(JSON(value)); }
    // The library's parser hands its texts over to be moved from; the platform's reader lends them.
    bool string(string_t& value) { return add(JSON(std::move(value))); }
    bool string(std::string_view value) { return add(JSON(string_t(value))); }
    bool binary(binary_t& value) { return add(JSON::binary(std::move(value))); }
    bool key(string_t& key)
    {
        m_key = std::move(key);
        return true;
    }
    bool key(std::string_view key)
    {
        m_key.assign(key);
        return true;
    }
    bool start_object(std::size_t) { return open(); }
    bool start_array(std::size_t) { return open(); }

    // A key that comes twice keeps its first place and takes its last value, as with the library's parser.
    bool end_object()
    {
        JSON object = JSON::object();
        object.get_ref<JSON::object_t&>().reserve(m_members.size() - m_open.back());
        for (auto member = m_members.begin() + m_open.back(); member != m_members.end(); ++member)
            object[std::move(member->first)] = std::move(member->second);
        return close(std::move(object));
    }

    bool end_array()
    {
        JSON list = JSON::array();
        JSON::array_t& items = list.get_ref<JSON::array_t&>();
        items.reserve(m_members.size() - m_open.back());
        for (auto member = m_members.begin() + m_open.back(); member != m_members.end(); ++member)
            items.push_back(std::move(member->second));
        return close(std::move(list));
    }

    // The library's own exception, whose text tells the fault.
    [[noreturn]] bool parse_error(std::size_t, const std::string&, const JSON::exception& fault) { throw fault; }
    [[noreturn]] void syntax_error(std::size_t, std::string_view) { throw TEXT_FAULT{}; }
    [[noreturn]] void number_overflow(const std::string&) { throw TEXT_FAULT{}; }

private:
    bool open()
    {
        m_open.push_back(m_members.size());
        m_open_keys.push_back(std::move(m_key));
        return true;
    }

    bool close(JSON value)
    {
        m_members.erase(m_members.begin() + m_open.back(), m_members.end());
        m_open.pop_back();
        m_key = std::move(m_open_keys.back());
        m_open_keys.pop_back();
        return add(std::move(value));
    }

    bool add(JSON value)
    {
        if (m_open.empty())
            m_root = std::move(value);
        else
            m_members.emplace_back(std::move(m_key), std::move(value));
        return true;
    }

    JSON m_root;
    std::string m_key;                                   // of the value that comes next, in an object
    std::vector<std::pair<std::string, JSON>> m_members; // of the objects and lists still open, one after the other
    std::vector<std::size_t> m_open;                     // where the members of each open object or list begin
    std::vector<std::string> m_open_keys;                // the key of each open one in its parent, empty in a list
};

} // namespace

std::string_view json_fault(const JSON::exception& exception)
{
    const std::string_view what = exception.what();
    return what.substr(what.find(' ') + 1);
}

std::string read_text(const std::string& path)
{
    std::string error;
    std::optional<std::string> text = fio_read_file(path, &error);
    if (!text)
        throw FAULT{error};
    return std::move(*text);
}

JSON parse_text(const std::string& text)
{
    if (const std::optional<std::string> fault = gen_find_json_text_fault(text))
        throw FAULT{*fault};
    TREE_BUILDER builder;
    try {
        GEN_JSON_EVENT_READER<TREE_BUILDER>(std::string_view(text), builder,
                                            GEN_JSON_EVENT_READER<TREE_BUILDER>::COMMENTS::ALLOWED)
            .read_document();
    } catch (const TEXT_FAULT&) {
        constexpr bool k_strict = true, k_ignore_comments = true;
        builder = TREE_BUILDER();
        JSON::sax_parse(text, &builder, JSON::input_format_t::json, k_strict, k_ignore_comments);
    }
    return builder.take_root();
}

} // namespace dev_description_json
