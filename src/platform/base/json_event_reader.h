// A reader of JSON text that tells a handler of its parts as they come, in the events of the JSON library's parser,
// without building any value: the text is taken a block at a time, and the plain bytes of a string are found by table,
// where the library's parser spends most of its time on each character. Each block ends in a NUL byte of its own, which
// no token may hold, so the looks for the next token and along a string stop there without asking for the end.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Reads one JSON value, and nothing after it but white space, telling a handler of its parts as they come: `null()`,
// `boolean(bool)`, `number_integer(std::int64_t)`, `number_unsigned(std::uint64_t)`, `number_float(double, const
// std::string& token)`, `string(std::string_view)`, `key(std::string_view)`, `start_object(std::size_t)`,
// `end_object()`, `start_array(std::size_t)` and `end_array()`. A string or key lasts only for its event: most lie in
// the block in hand and are seen where they lie, so a handler that keeps one copies it. The first fault in the text
// goes to the handler's `syntax_error(std::size_t byte, std::string_view what)` or, for a number too large for a
// float, `number_overflow(const std::string& token)`; each must throw.
template <class HANDLER>
class GEN_JSON_EVENT_READER {
public:
    // With comments allowed, a comment of either kind stands where white space may, as the library allows when asked.
    enum class COMMENTS { REFUSED, ALLOWED };

    GEN_JSON_EVENT_READER(std::istream& text, HANDLER& handler, COMMENTS comments = COMMENTS::REFUSED)
        : m_text(&text), m_handler(handler), m_allows_comments(comments == COMMENTS::ALLOWED)
    {}
    // A text in memory is taken a block at a time too, so that each block ends in the reader's own NUL.
    GEN_JSON_EVENT_READER(std::string_view text, HANDLER& handler, COMMENTS comments = COMMENTS::REFUSED)
        : m_handler(handler), m_rest(text), m_allows_comments(comments == COMMENTS::ALLOWED)
    {}

    void read_document();

private:
    static constexpr int k_end = -1;
    static constexpr std::size_t k_block_size = 1 << 16;
    static constexpr int k_first_printable = 0x20;
    static constexpr int k_first_non_ascii = 0x80;
    static constexpr std::string_view k_byte_order_mark = "\xEF\xBB\xBF";
    static constexpr std::size_t k_unknown_size = std::size_t(-1);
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
#if defined(__SSE2__)
    // The bytes of a string are passed over this many at a time, and the block keeps as many after its NUL, so that
    // the last look within the block reads no byte outside it.
    static constexpr std::size_t k_scan_width = 16;
#else
    static constexpr std::size_t k_scan_width = 0;
#endif
    static const char* pass_plain_bytes(const char* next);
    // The end of the plain bytes of a string from `next` on, within the block in hand, whose end is no plain byte.
    static const char* end_of_plain_bytes(const char* next)
    {
        if constexpr (k_scan_width > 0)
            return pass_plain_bytes(next);
        while (is_plain(static_cast<unsigned char>(*next)))
            ++next;
        return next;
    }

    int peek()
    {
        return m_next != m_end || fill() ? static_cast<unsigned char>(*m_next) : k_end;
    }
    int next()
    {
        const int c = peek();
        m_next += c != k_end;
        return c;
    }
    bool fill();
    // Most tokens follow no white space, or one space: every byte above the space is none. This is asked before every
    // token, so it is kept short enough to be inlined, and the rest waits in a function of its own. The NUL at the
    // end of the block is neither, and leads there too.
    int next_after_white_space()
    {
        const char* const next = m_next + (*m_next == ' ');
        const auto c = static_cast<unsigned char>(*next);
        if (c <= ' ' || c == '/')
            return next_after_more_white_space();
        m_next = next + 1;
        return c;
    }
    int next_after_more_white_space();
    void skip_comment();
    [[noreturn]] void fail(std::string_view what) const;

    void skip_byte_order_mark();
    // Each of these is called in one place, where it is inlined: one comes for nearly every token.
    [[gnu::always_inline]] bool open(CONTAINER container);
    [[gnu::always_inline]] void read_key();
    [[gnu::always_inline]] void read_scalar(int first);
    void read_literal(std::string_view rest);
    // After the opening quote. A string that ends within the block in hand and holds only plain characters, as most
    // do, is seen where it lies; any other is put together in the reader's own text, which lasts until the next string.
    std::string_view read_string()
    {
        const char* const begin = m_next;
        const char* const end = end_of_plain_bytes(begin);
        if (end == m_end || *end != '"')
            return read_string_in_parts(begin, end);
        m_next = end + 1;
        return {begin, static_cast<std::size_t>(end - begin)};
    }
    std::string_view read_string_in_parts(const char* begin, const char* end_of_plain);
    void read_rest_of_string(std::string& into);
    void read_escape(std::string& into);
    char32_t read_hex_digits();
    void read_multibyte(int lead, std::string& into);
    void read_number(int first);
    void read_digits(std::string& token, bool at_least_one);
    static void append_utf8(char32_t code, std::string& into);

    std::istream* m_text = nullptr; // none for a text in memory
    HANDLER& m_handler;
    std::string_view m_rest; // of a text in memory, beyond the blocks taken
    // The bytes in hand and the NUL after them, then room for the last look along a string; the first block is empty
    // until the first is taken.
    std::vector<char> m_block = std::vector<char>(k_block_size + 1 + k_scan_width);
    const char* m_next = m_block.data();
    const char* m_end = m_block.data();
    std::size_t m_position = 0; // of the end of the block in hand
    bool m_allows_comments = false;
    std::vector<CONTAINER> m_open; // outermost first
    std::string m_string;          // the number in hand, or a string that could not be seen where it lies
};

template <class HANDLER>
bool GEN_JSON_EVENT_READER<HANDLER>::fill()
{
    std::size_t count = 0;
    if (m_text) {
        const std::streamsize read =
            m_text->rdbuf() ? m_text->rdbuf()->sgetn(m_block.data(), static_cast<std::streamsize>(k_block_size)) : 0;
        if (read <= 0) {
            m_text->setstate(std::ios::eofbit);
            return false;
        }
        count = static_cast<std::size_t>(read);
    } else {
        count = std::min(m_rest.size(), k_block_size);
        if (count == 0)
            return false;
        std::copy_n(m_rest.data(), count, m_block.data());
        m_rest.remove_prefix(count);
    }
    m_block[count] = '\0';
    m_next = m_block.data();
    m_end = m_next + count;
    m_position += count;
    return true;
}

template <class HANDLER>
void GEN_JSON_EVENT_READER<HANDLER>::fail(std::string_view what) const
{
    const std::size_t byte = m_position - static_cast<std::size_t>(m_end - m_next);
    m_handler.syntax_error(byte, what);
}

template <class HANDLER>
int GEN_JSON_EVENT_READER<HANDLER>::next_after_more_white_space()
{
    for (;;) {
        const int c = next();
        if (c == '/' && m_allows_comments)
            skip_comment();
        else if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return c;
    }
}

// After its first slash: a comment to the end of the line, or one between slashes and stars.
template <class HANDLER>
void GEN_JSON_EVENT_READER<HANDLER>::skip_comment()
{
    const int kind = next();
    if (kind == '/') {
        for (int c = next(); c != '\n' && c != '\r' && c != k_end; c = next()) {
        }
        return;
    }
    if (kind != '*')
        fail("invalid comment");
    for (int last = 0, c = next();; last = c, c = next()) {
        if (c == k_end)
            fail("unterminated comment");
        if (last == '*' && c == '/')
            return;
    }
}

template <class HANDLER>
void GEN_JSON_EVENT_READER<HANDLER>::read_document()
{
    skip_byte_order_mark();
    bool wants_key = false;
    bool wants_value = true;
    for (;;) {
        if (wants_key)
            read_key();
        if (wants_value) {
            const int first = next_after_white_space();
            if (first != '{' && first != '[') {
                read_scalar(first);
            } else if (const bool is_object = first == '{'; open(is_object ? CONTAINER::OBJECT : CONTAINER::ARRAY)) {
                wants_key = is_object;
                continue;
            }
        }
        wants_key = wants_value = false;
        const int c = next_after_white_space();
        if (m_open.empty()) {
            if (c != k_end)
                fail("end of input expected");
            return;
        }
        const bool in_object = m_open.back() == CONTAINER::OBJECT;
        if (c == ',') {
            wants_key = in_object;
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
void GEN_JSON_EVENT_READER<HANDLER>::skip_byte_order_mark()
{
    if (peek() != static_cast<unsigned char>(k_byte_order_mark.front()))
        return;
    for (const char byte : k_byte_order_mark)
        if (next() != static_cast<unsigned char>(byte))
            fail("invalid byte order mark");
}

// Begins an object or a list, and answers whether an item follows, which in an object begins with its key; an empty
// one has ended already.
template <class HANDLER>
inline bool GEN_JSON_EVENT_READER<HANDLER>::open(CONTAINER container)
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
    return true;
}

template <class HANDLER>
inline void GEN_JSON_EVENT_READER<HANDLER>::read_key()
{
    if (next_after_white_space() != '"')
        fail("object key expected");
    m_handler.key(read_string());
    if (next_after_white_space() != ':')
        fail("':' expected");
}

template <class HANDLER>
inline void GEN_JSON_EVENT_READER<HANDLER>::read_scalar(int first)
{
    switch (first) {
    case '"': m_handler.string(read_string()); return;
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
void GEN_JSON_EVENT_READER<HANDLER>::read_literal(std::string_view rest)
{
    for (const char c : rest)
        if (next() != c)
            fail("invalid literal");
}

template <class HANDLER>
std::string_view GEN_JSON_EVENT_READER<HANDLER>::read_string_in_parts(const char* begin, const char* end_of_plain)
{
    m_string.assign(begin, end_of_plain);
    m_next = end_of_plain;
    read_rest_of_string(m_string);
    return m_string;
}

// Runs of plain characters are copied from the block at once.
template <class HANDLER>
void GEN_JSON_EVENT_READER<HANDLER>::read_rest_of_string(std::string& into)
{
    for (;;) {
        const char* run = m_next;
        m_next = end_of_plain_bytes(m_next);
        into.append(run, static_cast<std::size_t>(m_next - run));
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

// Passes over the plain bytes of a string sixteen at a time, to the first byte that is not plain: a byte below the
// space, from 0x80 up (which as a signed byte is below the space too), a quote or a backslash. The NUL at the end of
// the block is one, so the pass ends within the block, and the sixteen bytes that hold it lie within the room after it.
template <class HANDLER>
const char* GEN_JSON_EVENT_READER<HANDLER>::pass_plain_bytes(const char* next)
{
#if defined(__SSE2__)
    const __m128i quotes = _mm_set1_epi8('"');
    const __m128i backslashes = _mm_set1_epi8('\\');
    const __m128i spaces = _mm_set1_epi8(k_first_printable);
    for (;; next += k_scan_width) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(next));
        const __m128i special =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quotes), _mm_cmpeq_epi8(bytes, backslashes)),
                         _mm_cmplt_epi8(bytes, spaces));
        if (const auto marks = static_cast<unsigned>(_mm_movemask_epi8(special)); marks != 0)
            return next + std::countr_zero(marks);
    }
#else
    return next;
#endif
}

template <class HANDLER>
void GEN_JSON_EVENT_READER<HANDLER>::read_escape(std::string& into)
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
char32_t GEN_JSON_EVENT_READER<HANDLER>::read_hex_digits()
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
void GEN_JSON_EVENT_READER<HANDLER>::read_multibyte(int lead, std::string& into)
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
void GEN_JSON_EVENT_READER<HANDLER>::read_number(int first)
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
        m_handler.number_overflow(token);
    m_handler.number_float(value, token);
}

template <class HANDLER>
void GEN_JSON_EVENT_READER<HANDLER>::read_digits(std::string& token, bool at_least_one)
{
    const std::size_t before = token.size();
    while (is_digit(peek()))
        token += static_cast<char>(next());
    if (at_least_one && token.size() == before)
        fail("invalid number");
}

template <class HANDLER>
void GEN_JSON_EVENT_READER<HANDLER>::append_utf8(char32_t code, std::string& into)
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
