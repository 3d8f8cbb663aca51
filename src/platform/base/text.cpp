/*
 * Formats, parses, compares, splits and matches text, and scans JSON text for deep nesting and NUL
 * bytes. Letter case and digits are handled for ASCII alone, by the helpers at the top, which the
 * comparisons and conversions share. The JSON scan is one pass with a single position that its
 * string and comment steps move forward.
 */
#include "platform/base/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

namespace {

constexpr std::string_view k_blanks = " \t\r\n\f\v";
constexpr std::string_view k_digits = "0123456789";

char to_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char to_upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The text must not be empty; `gen_ilexcmp` checks that before each call.
bool starts_with_digit(std::string_view text)
{
    return text.front() >= '0' && text.front() <= '9';
}

int compare_letters(char a, char b)
{
    // Compared as unsigned, so that bytes above 127 sort after ASCII even where `char` is signed.
    return static_cast<unsigned char>(to_lower(a)) - static_cast<unsigned char>(to_lower(b));
}

int compare_sizes(std::size_t a, std::size_t b)
{
    return (a > b) - (a < b);
}

// Removes the leading digits from the text and answers them without leading zeros.
std::string_view take_number(std::string_view& text)
{
    std::string_view number = text.substr(0, text.find_first_not_of(k_digits));
    text.remove_prefix(number.size());
    // "007" becomes "7". A run of zeros has no other digit to find, so the whole of it goes and
    // zero is the empty text.
    number.remove_prefix(std::min(number.find_first_not_of('0'), number.size()));
    return number;
}

std::string_view without_plus(std::string_view text)
{
    // `std::from_chars` accepts a minus but no plus. The plus of "+-5" stays, so that the text is
    // refused rather than read as -5.
    return text.starts_with('+') && !text.starts_with("+-") ? text.substr(1) : text;
}

} // namespace

std::string stl_vsprintf(const char* format, va_list args)
{
    // Measuring uses up an argument list, and `args` is still needed for the second pass.
    va_list measuring;
    va_copy(measuring, args);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    std::string text(std::max(length, 0), '\0');
    // The extra byte is the string's own terminator, which receives the closing NUL. A failed
    // measurement gives an empty text.
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

std::string stl_sprintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = stl_vsprintf(format, args);
    va_end(args);
    return text;
}

std::string gen_itoa(std::int64_t value, int radix)
{
    char digits[65]; // a sign and 64 binary digits
    return {digits, std::to_chars(std::begin(digits), std::end(digits), value, radix).ptr};
}

int gen_atoi(std::string_view text)
{
    text = without_plus(gen_trim(text));
    int value = 0;
    // Parsing stops at the first character that does not fit, so " 12ab" gives 12. A number out of
    // range leaves the 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::optional<int> gen_parse_int(std::string_view text, int radix)
{
    text = without_plus(text);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, radix);
    // The second test refuses leftovers: "12 " stops one character short of the end. Blanks are
    // not trimmed here, and an empty text is an error.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string gen_toupper(std::string_view text)
{
    std::string result(text);
    std::ranges::transform(result, result.begin(), to_upper);
    return result;
}

std::string gen_tolower(std::string_view text)
{
    std::string result(text);
    std::ranges::transform(result, result.begin(), to_lower);
    return result;
}

int gen_stricmp(std::string_view a, std::string_view b)
{
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (const int order = compare_letters(a[i], b[i]))
            return order;
    // When one text begins with the other, the shorter comes first.
    return compare_sizes(a.size(), b.size());
}

int gen_ilexcmp(std::string_view a, std::string_view b)
{
    while (!a.empty() && !b.empty()) {
        int order = 0;
        if (starts_with_digit(a) && starts_with_digit(b)) {
            const std::string_view left = take_number(a);
            const std::string_view right = take_number(b);
            // Without leading zeros the longer run is the greater number, and runs of one length
            // compare digit by digit. So "9" comes before "10" by size 1 against 2, and no number
            // is too long to compare. "01" and "1" come out equal.
            order = left.size() == right.size() ? left.compare(right) : compare_sizes(left.size(), right.size());
        } else {
            order = compare_letters(a.front(), b.front());
            a.remove_prefix(1);
            b.remove_prefix(1);
        }
        if (order != 0)
            return order;
    }
    return compare_sizes(a.size(), b.size());
}

std::string_view gen_trim(std::string_view text)
{
    text.remove_prefix(std::min(text.find_first_not_of(k_blanks), text.size()));
    // For a text of blanks alone, nothing is found and `npos + 1` wraps to 0, which gives an empty
    // view.
    return text.substr(0, text.find_last_not_of(k_blanks) + 1);
}

std::vector<std::string> gen_split(std::string_view text, std::string_view delimiters, GEN_EMPTY_TOKENS empty_tokens)
{
    std::vector<std::string> tokens;
    // The start may equal the size, so that the empty token after a last delimiter is seen: "a,b,"
    // kept whole gives "a", "b" and "". An empty text gives one empty token when they are kept,
    // else none.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find_first_of(delimiters, start), text.size());
        if (end > start || empty_tokens == GEN_EMPTY_TOKENS::KEEP)
            tokens.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return tokens;
}

bool gen_wildcard_match(std::string_view pattern, std::string_view text)
{
    // Only the latest star ever needs to take more characters, so one saved position serves for backtracking.
    std::size_t star = pattern.npos;
    std::size_t resume = 0;
    std::size_t p = 0;
    for (std::size_t t = 0; t < text.size();) {
        // The star is tested first, so a '*' in the pattern is a wildcard even where the text has
        // a '*' too. It takes no characters at first.
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (star != pattern.npos) {
            // The star takes one more character and the rest of the pattern is tried again after
            // it. With "*ab" on "aab", 'b' fails against the second 'a', so matching resumes at
            // position 1 and succeeds.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    // The text is used up, so what is left of the pattern may only be stars, which can stand for
    // nothing.
    return pattern.find_first_not_of('*', p) == pattern.npos;
}

namespace {

// What the scan below stops at: everything else of a JSON text is passed over.
constexpr std::array<bool, 256> k_json_bytes_that_matter = [] {
    std::array<bool, 256> matters{};
    // The length is given because the text starts with a NUL, at which a plain literal would end.
    for (const char c : std::string_view("\0\"/[]{}", 7))
        matters[static_cast<unsigned char>(c)] = true;
    return matters;
}();

// Follows a JSON text, with comments, far enough to tell its nesting: strings and comments are passed over whole.
// A whole file may pass through here, so the scan skips what cannot matter by table and finds the end of a string by
// a search, and counts lines only for the fault that it tells.
class JSON_NESTING_SCAN {
public:
    explicit JSON_NESTING_SCAN(std::string_view text) : m_text(text) {}

    std::optional<std::string> find_fault(std::size_t max_depth)
    {
        // Brackets are counted without matching their kinds, and a surplus closing one leaves the
        // depth at 0, since the unsigned count would wrap below it.
        std::size_t depth = 0;
        // The passing steps leave `m_at` on the last byte that they consumed, and the loop's own
        // step moves beyond it.
        for (; m_at < m_text.size(); ++m_at) {
            const char c = m_text[m_at];
            if (!k_json_bytes_that_matter[static_cast<unsigned char>(c)])
                continue;
            if (c == '\0')
                return fmt::format("line {}: a NUL byte", line_at(m_at));
            if (c == '"')
                pass_string();
            else if (c == '/' && m_at + 1 < m_text.size())
                pass_comment();
            else if ((c == '[' || c == '{') && ++depth > max_depth)
                return fmt::format("line {}: lists and objects nest deeper than {} levels", line_at(m_at), max_depth);
            else if ((c == ']' || c == '}') && depth > 0)
                --depth;
        }
        return std::nullopt;
    }

private:
    std::size_t line_at(std::size_t at) const
    {
        return 1 + static_cast<std::size_t>(
                       std::count(m_text.begin(), m_text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    }

    // Up to the closing quote, which is where the scan goes on from: the first quote after an even number of
    // backslashes, each of which escapes the character after it. A NUL byte inside is left to the parser.
    void pass_string()
    {
        const std::size_t first = m_at + 1;
        for (std::size_t quote = m_text.find('"', first); quote != std::string_view::npos;
             quote = m_text.find('"', quote + 1)) {
            std::size_t backslashes = 0;
            while (quote - backslashes > first && m_text[quote - backslashes - 1] == '\\')
                ++backslashes;
            // In `\"` the one backslash escapes the quote and the search goes on; in `\\"` the two
            // make a pair and the quote closes the string.
            if (backslashes % 2 == 0) {
                m_at = quote;
                return;
            }
        }
        // A string that is never closed takes the rest of the text, which ends the scan without a
        // fault.
        m_at = m_text.size();
    }

    void pass_comment()
    {
        const char kind = m_text[m_at + 1];
        if (kind == '/') {
            // Stops just before the line break, or on the last byte when there is none.
            m_at = std::min(m_text.find('\n', m_at), m_text.size()) - 1;
        } else if (kind == '*') {
            const std::size_t end = m_text.find("*/", m_at + 2);
            m_at = end == std::string_view::npos ? m_text.size() - 1 : end + 1;
        }
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

} // namespace

// The first fault ends the scan. Syntax is not judged beyond that: an unclosed bracket gives no
// answer.
std::optional<std::string> gen_find_json_text_fault(std::string_view text, std::size_t max_depth)
{
    return JSON_NESTING_SCAN(text).find_fault(max_depth);
}
