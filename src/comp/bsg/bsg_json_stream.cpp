// Reads the text of a netlist without holding all of it as a tree: each node's object goes to the reader as soon as it
// ends and is then dropped, and only the rest of the document, which is small in any sound file, stays until the end.
#include "comp/bsg/bsg_json.h"

namespace {

// The document is depth 0, its list of nodes depth 1, and each node depth 2.
constexpr std::size_t k_node_depth = 2;
constexpr std::string_view k_node_list_key = "m_nodes";

// Follows the parser's events in the manner of the library's own tree builder, which keeps the place of the first of
// two equal keys and the value of the last.
class NETLIST_PARSER {
public:
    explicit NETLIST_PARSER(const std::function<void(const BSG_JSON&)>& read_node) : m_read_node(read_node) {}

    BSG_JSON parse(std::istream& text)
    {
        BSG_JSON::sax_parse(text, this);
        return std::move(m_document);
    }

    // The events that the library sends.
    bool null() { return place(BSG_JSON()); }
    bool boolean(bool value) { return place(BSG_JSON(value)); }
    bool number_integer(BSG_JSON::number_integer_t value) { return place(BSG_JSON(value)); }
    bool number_unsigned(BSG_JSON::number_unsigned_t value) { return place(BSG_JSON(value)); }
    bool number_float(BSG_JSON::number_float_t value, const BSG_JSON::string_t&) { return place(BSG_JSON(value)); }
    bool string(BSG_JSON::string_t& value) { return place(BSG_JSON(std::move(value))); }
    bool binary(BSG_JSON::binary_t& value) { return place(BSG_JSON::binary(std::move(value))); }
    bool start_object(std::size_t) { return open(bsg_json::new_object()); }
    bool start_array(std::size_t) { return open(BSG_JSON::array()); }
    bool key(BSG_JSON::string_t& key);
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    template <class EXCEPTION>
    [[noreturn]] bool parse_error(std::size_t, const std::string&, const EXCEPTION& error)
    {
        throw error;
    }

private:
    // Puts a value where the parser has come to, and answers where it now is.
    BSG_JSON* put(BSG_JSON&& value)
    {
        if (m_open.empty()) {
            m_document = std::move(value);
            return &m_document;
        }
        BSG_JSON& container = *m_open.back();
        if (&container == m_node_list) {
            m_node = std::move(value);
            return &m_node;
        }
        if (container.is_array())
            return &container.get_ref<BSG_JSON::array_t&>().emplace_back(std::move(value));
        *m_member = std::move(value);
        return m_member;
    }

    bool place(BSG_JSON&& value)
    {
        if (put(std::move(value)) == &m_node)
            read_node();
        return true;
    }

    bool open(BSG_JSON&& container)
    {
        const bool is_node_list = container.is_array() && m_open.size() == 1 && m_key_names_node_list;
        m_open.push_back(put(std::move(container)));
        if (is_node_list)
            m_node_list = m_open.back();
        return true;
    }

    bool close()
    {
        const BSG_JSON* closed = m_open.back();
        m_open.pop_back();
        if (closed == &m_node)
            read_node();
        else if (closed == m_node_list)
            m_node_list = nullptr;
        return true;
    }

    void read_node()
    {
        m_read_node(m_node);
        m_node = BSG_JSON();
    }

    const std::function<void(const BSG_JSON&)>& m_read_node;
    BSG_JSON m_document;
    BSG_JSON m_node;                    // the one that is being parsed
    std::vector<BSG_JSON*> m_open;      // the objects and lists that have begun and not ended, outermost first
    BSG_JSON* m_member = nullptr;       // of the innermost open object, whose key came last
    BSG_JSON* m_node_list = nullptr;    // while it is open; it stays empty in the document
    bool m_key_names_node_list = false; // the document's last key
};

bool NETLIST_PARSER::key(BSG_JSON::string_t& key)
{
    BSG_JSON::object_t& members = m_open.back()->get_ref<BSG_JSON::object_t&>();
    if (m_open.size() == 1)
        m_key_names_node_list = key == k_node_list_key;
    const auto found = members.find(key);
    m_member = found != members.end() ? &found->second : &members.emplace_back(std::move(key), BSG_JSON()).second;
    return true;
}

} // namespace

BSG_JSON bsg_json::parse_streaming(std::istream& text, const std::function<void(const BSG_JSON&)>& read_node)
{
    return NETLIST_PARSER(read_node).parse(text);
}
