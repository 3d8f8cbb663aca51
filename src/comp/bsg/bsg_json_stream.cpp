// Reads the text of a netlist without holding all of it as a tree: each node's object is read into flat fields, which
// go to the reader as soon as it ends and are then reused for the next, and only the rest of the document, which is
// small in any sound file, stays as a tree until the end.
//
// The text is read a block at a time by a reader of our own that sends the same events as the JSON library's parser,
// which spends most of its time on each character of the text.
#include "comp/bsg/bsg_json.h"
#include "comp/bsg/bsg_json_fields.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <istream>

namespace {

// Reads one JSON value from a stream, and nothing after it but white space, telling a handler of its parts as they
// come. A fault in the text is the JSON library's `parse_error`.
template <class HANDLER>
class EVENT_READER {
public:
    EVENT_READER(std::istream& text, HANDLER& handler) : m_text(text), m_handler(handler) {}

    void read_document();

private:
    static constexpr int k_end = -1;
    static constexpr std::size_t k_block_size = 1 << 16;
    static constexpr int k_first_printable = 0x20;
    static constexpr int k_first_non_ascii = 0x80;
    static constexpr std::string_view k_byte_order_mark = "\xEF\xBB\xBF";
    static constexpr std::size_t k_unknown_size = std::size_t(-1);
    // The ids that the JSON library gives a syntax error and a number too large for a float.
    static constexpr int k_parse_error_id = 101;
    static constexpr int k_number_overflow_id = 406;
    // A \\u escape has four hex digits; a character beyond the first plane is two of them, a high and a low surrogate
    // of ten bits each.
    static constexpr int k_hex_digits_of_escape = 4;
    static constexpr char32_t k_high_surrogates = 0xD800;
    static constexpr char32_t k_low_surrogates = 0xDC00;
    static constexpr char32_t k_surrogates_end = 0xE000;
    static constexpr char32_t k_supplementary_planes = 0x10000;
    static constexpr int k_bits_per_surrogate = 10;

    enum class CONTAINER { OBJECT, ARRAY };

    static bool is_digit(int c) { return c >= '0' && c <= '9'; }
    // What a string holds as it is, by byte: a table, as a string's every byte is looked up.
    static constexpr std::array<bool, 256> k_plain_bytes = [] {
        std::array<bool, 256> plain{};
        for (int c = k_first_printable; c < k_first_non_ascii; ++c)
            plain[c] = c != '"' && c != '\\';
        return plain;
    }();
    static bool is_plain(unsigned char c) { return k_plain_bytes[c]; }

    int peek() { return m_next != m_end || fill() ? static_cast<unsigned char>(*m_next) : k_end; }
    int next()
    {
        const int c = peek();
        m_next += c != k_end;
        return c;
    }
    bool fill();
    int next_after_white_space();
    [[noreturn]] void fail(std::string_view what) const;

    void skip_byte_order_mark();
    bool open(CONTAINER container);
    void read_key();
    void read_scalar(int first);
    void read_literal(std::string_view rest);
    void read_string(std::string& into);
    void read_escape(std::string& into);
    char32_t read_hex_digits();
    void read_multibyte(int lead, std::string& into);
    void read_number(int first);
    void read_digits(std::string& token, bool at_least_one);
    static void append_utf8(char32_t code, std::string& into);

    std::istream& m_text;
    HANDLER& m_handler;
    std::vector<char> m_block = std::vector<char>(k_block_size);
    const char* m_next = nullptr;
    const char* m_end = nullptr;
    std::size_t m_position = 0;    // of the end of the block in hand
    std::vector<CONTAINER> m_open; // outermost first
    std::string m_string;          // the string or number in hand
};

template <class HANDLER>
bool EVENT_READER<HANDLER>::fill()
{
    const std::streamsize count = m_text.rdbuf() ? m_text.rdbuf()->sgetn(m_block.data(), std::ssize(m_block)) : 0;
    if (count <= 0) {
        m_text.setstate(std::ios::eofbit);
        return false;
    }
    m_next = m_block.data();
    m_end = m_next + count;
    m_position += static_cast<std::size_t>(count);
    return true;
}

template <class HANDLER>
void EVENT_READER<HANDLER>::fail(std::string_view what) const
{
    const std::size_t byte = m_position - static_cast<std::size_t>(m_end - m_next);
    throw BSG_JSON::parse_error::create(k_parse_error_id, byte, fmt::format("syntax error: {}", what), nullptr);
}

template <class HANDLER>
int EVENT_READER<HANDLER>::next_after_white_space()
{
    for (;;) {
        const int c = next();
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return c;
    }
}

template <class HANDLER>
void EVENT_READER<HANDLER>::read_document()
{
    skip_byte_order_mark();
    bool wants_value = true;
    for (;;) {
        if (wants_value) {
            const int first = next_after_white_space();
            if (first != '{' && first != '[')
                read_scalar(first);
            else if (open(first == '{' ? CONTAINER::OBJECT : CONTAINER::ARRAY))
                continue;
        }
        wants_value = false;
        const int c = next_after_white_space();
        if (m_open.empty()) {
            if (c != k_end)
                fail("end of input expected");
            return;
        }
        const bool in_object = m_open.back() == CONTAINER::OBJECT;
        if (c == ',') {
            if (in_object)
                read_key();
            wants_value = true;
        } else if (c == (in_object ? '}' : ']')) {
            m_open.pop_back();
            in_object ? m_handler.end_object() : m_handler.end_array();
        } else {
            fail(in_object ? "',' or '}' expected" : "',' or ']' expected");
        }
    }
}

template <class HANDLER>
void EVENT_READER<HANDLER>::skip_byte_order_mark()
{
    if (peek() != static_cast<unsigned char>(k_byte_order_mark.front()))
        return;
    for (const char byte : k_byte_order_mark)
        if (next() != static_cast<unsigned char>(byte))
            fail("invalid byte order mark");
}

// Begins an object or a list, and answers whether a value follows as its first item; an empty one has ended already.
template <class HANDLER>
bool EVENT_READER<HANDLER>::open(CONTAINER container)
{
    const bool is_object = container == CONTAINER::OBJECT;
    is_object ? m_handler.start_object(k_unknown_size) : m_handler.start_array(k_unknown_size);
    const int c = next_after_white_space();
    if (c == (is_object ? '}' : ']')) {
        is_object ? m_handler.end_object() : m_handler.end_array();
        return false;
    }
    m_open.push_back(container);
    if (c != k_end)
        --m_next; // the byte is still in the block in hand, and begins the first item
    if (is_object)
        read_key();
    return true;
}

template <class HANDLER>
void EVENT_READER<HANDLER>::read_key()
{
    if (next_after_white_space() != '"')
        fail("object key expected");
    m_string.clear();
    read_string(m_string);
    m_handler.key(m_string);
    if (next_after_white_space() != ':')
        fail("':' expected");
}

template <class HANDLER>
void EVENT_READER<HANDLER>::read_scalar(int first)
{
    switch (first) {
    case '"':
        m_string.clear();
        read_string(m_string);
        m_handler.string(m_string);
        return;
    case 't':
        read_literal("rue");
        m_handler.boolean(true);
        return;
    case 'f':
        read_literal("alse");
        m_handler.boolean(false);
        return;
    case 'n':
        read_literal("ull");
        m_handler.null();
        return;
    default:
        if (first == '-' || is_digit(first))
            read_number(first);
        else
            fail(first == k_end ? "unexpected end of input" : "value expected");
    }
}

template <class HANDLER>
void EVENT_READER<HANDLER>::read_literal(std::string_view rest)
{
    for (const char c : rest)
        if (next() != c)
            fail("invalid literal");
}

// After the opening quote. Runs of plain characters are copied from the block at once.
template <class HANDLER>
void EVENT_READER<HANDLER>::read_string(std::string& into)
{
    for (;;) {
        const char* run = m_next;
        while (m_next != m_end && is_plain(static_cast<unsigned char>(*m_next)))
            ++m_next;
        into.append(run, m_next);
        const int c = next();
        if (c == '"')
            return;
        if (c == '\\')
            read_escape(into);
        else if (c == k_end)
            fail("unterminated string");
        else if (c < k_first_printable)
            fail("control character in a string");
        else if (c >= k_first_non_ascii)
            read_multibyte(c, into);
        else
            into += static_cast<char>(c); // the first of the next block
    }
}

template <class HANDLER>
void EVENT_READER<HANDLER>::read_escape(std::string& into)
{
    static constexpr std::pair<char, char> k_escapes[] = {{'"', '"'},  {'\\', '\\'}, {'/', '/'},  {'b', '\b'},
                                                          {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'}};
    const int c = next();
    for (const auto& [escape, character] : k_escapes) {
        if (c == escape) {
            into += character;
            return;
        }
    }
    if (c != 'u')
        fail("invalid escape");

    char32_t code = read_hex_digits();
    if (code >= k_low_surrogates && code < k_surrogates_end)
        fail("a low surrogate without a high one");
    if (code >= k_high_surrogates && code < k_low_surrogates) {
        if (next() != '\\' || next() != 'u')
            fail("a high surrogate without a low one");
        const char32_t low = read_hex_digits();
        if (low < k_low_surrogates || low >= k_surrogates_end)
            fail("a high surrogate without a low one");
        code = k_supplementary_planes + ((code - k_high_surrogates) << k_bits_per_surrogate) + (low - k_low_surrogates);
    }
    append_utf8(code, into);
}

template <class HANDLER>
char32_t EVENT_READER<HANDLER>::read_hex_digits()
{
    char32_t code = 0;
    for (int digit = 0; digit < k_hex_digits_of_escape; ++digit) {
        const int c = next();
        const int value = is_digit(c)            ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (value < 0)
            fail("invalid \\u escape");
        code = code * 16 + static_cast<char32_t>(value);
    }
    return code;
}

// The well-formed sequences of UTF-8, by their first byte: how many bytes follow, and the range of the second.
template <class HANDLER>
void EVENT_READER<HANDLER>::read_multibyte(int lead, std::string& into)
{
    struct SEQUENCE {
        int lead_min, lead_max, continuations, second_min, second_max;
    };
    static constexpr SEQUENCE k_sequences[] = {
        {0xC2, 0xDF, 1, 0x80, 0xBF}, {0xE0, 0xE0, 2, 0xA0, 0xBF}, {0xE1, 0xEC, 2, 0x80, 0xBF},
        {0xED, 0xED, 2, 0x80, 0x9F}, {0xEE, 0xEF, 2, 0x80, 0xBF}, {0xF0, 0xF0, 3, 0x90, 0xBF},
        {0xF1, 0xF3, 3, 0x80, 0xBF}, {0xF4, 0xF4, 3, 0x80, 0x8F},
    };
    constexpr int k_continuation_min = 0x80, k_continuation_max = 0xBF;

    const auto sequence = std::ranges::find_if(
        k_sequences, [&](const SEQUENCE& row) { return lead >= row.lead_min && lead <= row.lead_max; });
    if (sequence == std::end(k_sequences))
        fail("invalid UTF-8");
    into += static_cast<char>(lead);
    for (int i = 0; i < sequence->continuations; ++i) {
        const int c = next();
        const int min = i == 0 ? sequence->second_min : k_continuation_min;
        const int max = i == 0 ? sequence->second_max : k_continuation_max;
        if (c < min || c > max)
            fail("invalid UTF-8");
        into += static_cast<char>(c);
    }
}

// As the JSON library reads a number: an integer of the one or the other kind where it fits, else a float, which must
// be finite.
template <class HANDLER>
void EVENT_READER<HANDLER>::read_number(int first)
{
    std::string& token = m_string;
    token.assign(1, static_cast<char>(first));
    if (first == '-') {
        first = next();
        if (!is_digit(first))
            fail("invalid number");
        token += static_cast<char>(first);
    }
    if (first != '0')
        read_digits(token, false);
    bool is_integer = true;
    if (peek() == '.') {
        token += static_cast<char>(next());
        read_digits(token, true);
        is_integer = false;
    }
    if (peek() == 'e' || peek() == 'E') {
        token += static_cast<char>(next());
        if (peek() == '+' || peek() == '-')
            token += static_cast<char>(next());
        read_digits(token, true);
        is_integer = false;
    }

    const char* const begin = token.c_str();
    char* end = nullptr;
    errno = 0;
    if (is_integer && token.front() == '-') {
        const long long value = std::strtoll(begin, &end, 10);
        if (errno == 0 && end == begin + token.size())
            return void(m_handler.number_integer(value));
    } else if (is_integer) {
        const unsigned long long value = std::strtoull(begin, &end, 10);
        if (errno == 0 && end == begin + token.size())
            return void(m_handler.number_unsigned(value));
    }
    const double value = std::strtod(begin, nullptr);
    if (!std::isfinite(value))
        throw BSG_JSON::out_of_range::create(k_number_overflow_id, fmt::format("number overflow parsing '{}'", token),
                                             nullptr);
    m_handler.number_float(value, token);
}

template <class HANDLER>
void EVENT_READER<HANDLER>::read_digits(std::string& token, bool at_least_one)
{
    const std::size_t before = token.size();
    while (is_digit(peek()))
        token += static_cast<char>(next());
    if (at_least_one && token.size() == before)
        fail("invalid number");
}

template <class HANDLER>
void EVENT_READER<HANDLER>::append_utf8(char32_t code, std::string& into)
{
    constexpr char32_t k_one_byte_end = 0x80, k_two_bytes_end = 0x800, k_three_bytes_end = 0x10000;
    const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
    if (code < k_one_byte_end) {
        into += byte(code);
    } else if (code < k_two_bytes_end) {
        into += byte(0xC0 | (code >> 6));
        into += byte(0x80 | (code & 0x3F));
    } else if (code < k_three_bytes_end) {
        into += byte(0xE0 | (code >> 12));
        into += byte(0x80 | ((code >> 6) & 0x3F));
        into += byte(0x80 | (code & 0x3F));
    } else {
        into += byte(0xF0 | (code >> 18));
        into += byte(0x80 | ((code >> 12) & 0x3F));
        into += byte(0x80 | ((code >> 6) & 0x3F));
        into += byte(0x80 | (code & 0x3F));
    }
}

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
    bool string(const BSG_JSON::string_t& value);
    bool start_object(std::size_t) { return open(BSG_JSON::value_t::object); }
    bool start_array(std::size_t) { return open(BSG_JSON::value_t::array); }
    void key(const BSG_JSON::string_t& key);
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

bool NODE_READER::string(const BSG_JSON::string_t& value)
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
void NODE_READER::key(const BSG_JSON::string_t& key)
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
        EVENT_READER(text, *this).read_document();
        return std::move(m_document);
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
    bool string(BSG_JSON::string_t& value)
    {
        return reads_node() ? pass(m_node_reader.string(value)) : place(BSG_JSON(std::move(value)));
    }
    bool start_object(std::size_t size)
    {
        return reads_node() ? pass(m_node_reader.start_object(size)) : open(bsg_json::new_object());
    }
    bool start_array(std::size_t size)
    {
        return reads_node() ? pass(m_node_reader.start_array(size)) : open(BSG_JSON::array());
    }
    bool key(BSG_JSON::string_t& key);
    bool end_object() { return m_in_node ? pass(m_node_reader.end_object()) : close(); }
    bool end_array() { return m_in_node ? pass(m_node_reader.end_array()) : close(); }

private:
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

bool NETLIST_PARSER::key(BSG_JSON::string_t& key)
{
    if (m_in_node) {
        m_node_reader.key(key);
        return true;
    }
    BSG_JSON::object_t& members = m_open.back()->get_ref<BSG_JSON::object_t&>();
    if (m_open.size() == 1)
        m_key_names_node_list = key == k_node_list_key;
    const auto found = members.find(key);
    m_member = found != members.end() ? &found->second : &members.emplace_back(std::move(key), BSG_JSON()).second;
    return true;
}

} // namespace

BSG_JSON bsg_json::parse_streaming(std::istream& text, const std::function<void(const NODE_FIELDS&)>& read_node)
{
    return NETLIST_PARSER(read_node).parse(text);
}
