// Reads the text of a netlist without holding all of it as a tree: each node's object is read into flat fields, which
// go to the reader as soon as it ends and are then reused for the next, and only the rest of the document, which is
// small in any sound file, stays as a tree until the end.
//
// The text is read a block at a time by a reader of our own that sends the same events as the JSON library's parser,
// which spends most of its time on each character of the text.
#include "comp/bsg/bsg_json.h"
#include "comp/bsg/bsg_json_fields.h"
#include "platform/base/json_event_reader.h"

#include <fmt/format.h>

#include <istream>

namespace {

using bsg_json::END_POINT_FIELDS;
using bsg_json::MEMBERS;
using bsg_json::NODE_FIELDS;
using bsg_json::VALUE;

// The members that a node's and a port's object hold, by key.
template <class FIELDS, class T>
using MEMBER_TABLE = std::pair<std::string_view, T FIELDS::*>[];

constexpr MEMBER_TABLE<NODE_FIELDS, VALUE> k_node_values = {{"m_type", &NODE_FIELDS::type},
                                                            {"m_name", &NODE_FIELDS::name}};
constexpr MEMBER_TABLE<NODE_FIELDS, MEMBERS> k_node_objects = {{"m_properties", &NODE_FIELDS::properties},
                                                               {"m_parameters", &NODE_FIELDS::parameters}};
constexpr std::string_view k_port_list_key = "m_ports";
constexpr MEMBER_TABLE<END_POINT_FIELDS, VALUE> k_port_values = {
    {"m_direction", &END_POINT_FIELDS::direction},
    {"m_name", &END_POINT_FIELDS::name},
    {"m_bus_index", &END_POINT_FIELDS::bus_index},
    {"m_net", &END_POINT_FIELDS::net},
    {"m_connection_type", &END_POINT_FIELDS::connection_type}};
constexpr MEMBER_TABLE<END_POINT_FIELDS, MEMBERS> k_port_objects = {{"m_properties", &END_POINT_FIELDS::properties}};

template <class T, class FIELDS, std::size_t N>
T* find_field(const std::pair<std::string_view, T FIELDS::*> (&table)[N], std::string_view key, FIELDS& fields)
{
    for (const auto& [name, field] : table) {
        if (name == key)
            return &(fields.*field);
    }
    return nullptr;
}

// Reads one node's value from the parser's events into its fields, with what the reading of its tree would find there.
// Members that the node does not read, and the items of any list or object of which a member needs only the kind, are
// passed over. Each event answers whether the node has ended with it.
class NODE_READER {
public:
    explicit NODE_READER(NODE_FIELDS& fields) : m_fields(fields) {}

    bool null() { return scalar(BSG_JSON::value_t::null); }
    bool boolean(bool) { return scalar(BSG_JSON::value_t::boolean); }
    bool number_integer(BSG_JSON::number_integer_t value) { return number(BSG_JSON::value_t::number_integer, value); }
    bool number_unsigned(BSG_JSON::number_unsigned_t value)
    {
        return number(BSG_JSON::value_t::number_unsigned, value);
    }
    bool number_float(BSG_JSON::number_float_t value, const BSG_JSON::string_t&)
    {
        return number(BSG_JSON::value_t::number_float, value);
    }
    bool string(std::string_view value);
    bool start_object(std::size_t) { return open(BSG_JSON::value_t::object); }
    bool start_array(std::size_t) { return open(BSG_JSON::value_t::array); }
    void key(std::string_view key);
    bool end_object() { return close(); }
    bool end_array() { return close(); }

private:
    // What an open list or object is to the node.
    enum class PLACE { NODE, PORT_LIST, PORT, MEMBERS, PASSED_OVER };

    // Where the next value goes, by the last key or the list that it is in.
    struct SLOT {
        enum { NOWHERE, INTO_VALUE, INTO_MEMBERS, INTO_PORT_LIST } kind = NOWHERE;
        VALUE* value = nullptr;
        MEMBERS* members = nullptr;
    };

    struct FRAME {
        PLACE place;
        MEMBERS* members = nullptr; // of PLACE::MEMBERS
    };

    SLOT take_slot();
    bool scalar(BSG_JSON::value_t kind);
    bool number(BSG_JSON::value_t kind, double value);
    bool open(BSG_JSON::value_t kind);
    bool close();
    void open_frame(PLACE place, MEMBERS* members = nullptr) { m_frames.push_back({place, members}); }

    NODE_FIELDS& m_fields;
    std::vector<FRAME> m_frames; // the node's own object first; empty before and after the node
    SLOT m_slot;
    END_POINT_FIELDS* m_port = nullptr; // the one in hand
};

// Where a value that begins now goes. The first value is the node's own.
NODE_READER::SLOT NODE_READER::take_slot()
{
    if (m_frames.empty()) {
        m_fields.clear();
        return {};
    }
    switch (m_frames.back().place) {
    case PLACE::PORT_LIST:
        m_port = &m_fields.ports.add(); // an item that is no object is a port all the same, with no members
        return {};
    case PLACE::PASSED_OVER: return {};
    default: return std::exchange(m_slot, SLOT{});
    }
}

bool NODE_READER::scalar(BSG_JSON::value_t kind)
{
    const SLOT slot = take_slot();
    if (slot.kind == SLOT::INTO_VALUE) {
        slot.value->clear();
        slot.value->kind = kind;
    }
    return m_frames.empty();
}

bool NODE_READER::number(BSG_JSON::value_t kind, double value)
{
    const SLOT slot = take_slot();
    if (slot.kind == SLOT::INTO_VALUE) {
        slot.value->clear();
        slot.value->kind = kind;
        slot.value->number = value;
    }
    return m_frames.empty();
}

bool NODE_READER::string(std::string_view value)
{
    const SLOT slot = take_slot();
    if (slot.kind == SLOT::INTO_VALUE) {
        slot.value->kind = BSG_JSON::value_t::string;
        slot.value->text.assign(value);
        slot.value->number = 0;
    }
    return m_frames.empty();
}

bool NODE_READER::open(BSG_JSON::value_t kind)
{
    const bool is_object = kind == BSG_JSON::value_t::object;
    if (m_frames.empty()) {
        m_fields.clear();
        open_frame(is_object ? PLACE::NODE : PLACE::PASSED_OVER);
        return false;
    }
    const bool in_port_list = m_frames.back().place == PLACE::PORT_LIST;
    const SLOT slot = take_slot();
    if (in_port_list && is_object)
        open_frame(PLACE::PORT);
    else if (slot.kind == SLOT::INTO_MEMBERS && is_object)
        open_frame(PLACE::MEMBERS, slot.members);
    else if (slot.kind == SLOT::INTO_PORT_LIST && !is_object)
        open_frame(PLACE::PORT_LIST);
    else
        open_frame(PLACE::PASSED_OVER);
    if (slot.kind == SLOT::INTO_VALUE) {
        slot.value->clear();
        slot.value->kind = kind;
    }
    return false;
}

// A key names the slot of its value. A member that holds an object or a list is cleared here, as its last value
// replaces the earlier ones.
void NODE_READER::key(std::string_view key)
{
    SLOT& slot = m_slot;
    slot = {};
    switch (m_frames.back().place) {
    case PLACE::NODE:
        if ((slot.value = find_field(k_node_values, key, m_fields)))
            slot.kind = SLOT::INTO_VALUE;
        else if ((slot.members = find_field(k_node_objects, key, m_fields)))
            slot.kind = SLOT::INTO_MEMBERS;
        else if (key == k_port_list_key)
            slot.kind = SLOT::INTO_PORT_LIST;
        break;
    case PLACE::PORT:
        if ((slot.value = find_field(k_port_values, key, *m_port)))
            slot.kind = SLOT::INTO_VALUE;
        else if ((slot.members = find_field(k_port_objects, key, *m_port)))
            slot.kind = SLOT::INTO_MEMBERS;
        break;
    case PLACE::MEMBERS:
        slot.value = &m_frames.back().members->value_at(key);
        slot.kind = SLOT::INTO_VALUE;
        break;
    default: break;
    }
    if (slot.kind == SLOT::INTO_MEMBERS)
        slot.members->clear();
    else if (slot.kind == SLOT::INTO_PORT_LIST)
        m_fields.ports.clear();
}

bool NODE_READER::close()
{
    m_frames.pop_back();
    return m_frames.empty();
}

// The document is depth 0 and its list of nodes depth 1.
constexpr std::string_view k_node_list_key = "m_nodes";

// Follows the parser's events in the manner of the library's own tree builder, which keeps the place of the first of
// two equal keys and the value of the last, except within a node, whose events go to the node reader.
class NETLIST_PARSER {
public:
    explicit NETLIST_PARSER(const std::function<void(const NODE_FIELDS&)>& read_node)
        : m_read_node(read_node), m_node_reader(m_fields)
    {}

    BSG_JSON parse(std::istream& text)
    {
        GEN_JSON_EVENT_READER(text, *this).read_document();
        return std::move(m_document);
    }

    // A fault in the text is the JSON library's, as its own parser would throw.
    [[noreturn]] static void syntax_error(std::size_t byte, std::string_view what)
    {
        throw BSG_JSON::parse_error::create(k_parse_error_id, byte, fmt::format("syntax error: {}", what), nullptr);
    }
    [[noreturn]] static void number_overflow(const std::string& token)
    {
        throw BSG_JSON::out_of_range::create(k_number_overflow_id, fmt::format("number overflow parsing '{}'", token),
                                             nullptr);
    }

    // The events that the library sends.
    bool null() { return reads_node() ? pass(m_node_reader.null()) : place(BSG_JSON()); }
    bool boolean(bool value) { return reads_node() ? pass(m_node_reader.boolean(value)) : place(BSG_JSON(value)); }
    bool number_integer(BSG_JSON::number_integer_t value)
    {
        return reads_node() ? pass(m_node_reader.number_integer(value)) : place(BSG_JSON(value));
    }
    bool number_unsigned(BSG_JSON::number_unsigned_t value)
    {
        return reads_node() ? pass(m_node_reader.number_unsigned(value)) : place(BSG_JSON(value));
    }
    bool number_float(BSG_JSON::number_float_t value, const BSG_JSON::string_t& token)
    {
        return reads_node() ? pass(m_node_reader.number_float(value, token)) : place(BSG_JSON(value));
    }
    bool string(std::string_view value)
    {
        return reads_node() ? pass(m_node_reader.string(value)) : place(BSG_JSON(BSG_JSON::string_t(value)));
    }
    bool start_object(std::size_t size)
    {
        return reads_node() ? pass(m_node_reader.start_object(size)) : open(bsg_json::new_object());
    }
    bool start_array(std::size_t size)
    {
        return reads_node() ? pass(m_node_reader.start_array(size)) : open(BSG_JSON::array());
    }
    bool key(std::string_view key);
    bool end_object() { return m_in_node ? pass(m_node_reader.end_object()) : close(); }
    bool end_array() { return m_in_node ? pass(m_node_reader.end_array()) : close(); }

private:
    // The ids that the JSON library gives a syntax error and a number too large for a float.
    static constexpr int k_parse_error_id = 101;
    static constexpr int k_number_overflow_id = 406;

    // Whether a value that begins now belongs to a node: one is being read, or the value is an item of the list.
    bool reads_node()
    {
        m_in_node = m_in_node || (!m_open.empty() && m_open.back() == m_node_list);
        return m_in_node;
    }

    bool pass(bool node_has_ended)
    {
        if (node_has_ended) {
            m_in_node = false;
            m_read_node(m_fields);
        }
        return true;
    }

    bool place(BSG_JSON&& value)
    {
        put(std::move(value));
        return true;
    }

    // Puts a value where the parser has come to, and answers where it now is.
    BSG_JSON* put(BSG_JSON&& value)
    {
        if (m_open.empty()) {
            m_document = std::move(value);
            return &m_document;
        }
        BSG_JSON& container = *m_open.back();
        if (container.is_array())
            return &container.get_ref<BSG_JSON::array_t&>().emplace_back(std::move(value));
        *m_member = std::move(value);
        return m_member;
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
        if (m_open.back() == m_node_list)
            m_node_list = nullptr;
        m_open.pop_back();
        return true;
    }

    const std::function<void(const NODE_FIELDS&)>& m_read_node;
    BSG_JSON m_document;
    std::vector<BSG_JSON*> m_open;      // the objects and lists that have begun and not ended, outermost first
    BSG_JSON* m_member = nullptr;       // of the innermost open object, whose key came last
    BSG_JSON* m_node_list = nullptr;    // while it is open; it stays empty in the document
    bool m_key_names_node_list = false; // the document's last key
    NODE_FIELDS m_fields;               // of the node in hand, and kept for the next
    NODE_READER m_node_reader;
    bool m_in_node = false;
};

bool NETLIST_PARSER::key(std::string_view key)
{
    if (m_in_node) {
        m_node_reader.key(key);
        return true;
    }
    BSG_JSON::object_t& members = m_open.back()->get_ref<BSG_JSON::object_t&>();
    if (m_open.size() == 1)
        m_key_names_node_list = key == k_node_list_key;
    const auto found = members.find(key);
    m_member =
        found != members.end() ? &found->second : &members.emplace_back(BSG_JSON::string_t(key), BSG_JSON()).second;
    return true;
}

} // namespace

BSG_JSON bsg_json::parse_streaming(std::istream& text, const std::function<void(const NODE_FIELDS&)>& read_node)
{
    return NETLIST_PARSER(read_node).parse(text);
}
