// Conversions and comparisons of text. None of them depends on the locale.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// printf into a string of any length, for format texts that are fixed; fmt::format serves otherwise.
[[gnu::format(printf, 1, 2)]] std::string stl_sprintf(const char* format, ...);
[[gnu::format(printf, 1, 0)]] std::string stl_vsprintf(const char* format, va_list args);

// Digits above 9 are lower-case letters.
std::string gen_itoa(std::int64_t value, int radix = 10);
// The integer at the start of the text, after blanks and a sign; 0 when there is none.
int gen_atoi(std::string_view text);
// The whole text as an integer; nothing when it is none or out of range.
std::optional<int> gen_parse_int(std::string_view text, int radix = 10);

std::string gen_toupper(std::string_view text);
std::string gen_tolower(std::string_view text);
// Negative, zero or positive, without regard to case.
int gen_stricmp(std::string_view a, std::string_view b);
// Likewise, but runs of digits compare as numbers: "a1" < "A2" < "a10".
int gen_ilexcmp(std::string_view a, std::string_view b);

std::string_view gen_trim(std::string_view text);

enum class GEN_EMPTY_TOKENS { DROP, KEEP };
// Splits at every character of `delimiters`.
std::vector<std::string> gen_split(std::string_view text, std::string_view delimiters,
                                   GEN_EMPTY_TOKENS empty_tokens = GEN_EMPTY_TOKENS::DROP);

// '*' stands for any run of characters and '?' for one; every other character stands for itself.
bool gen_wildcard_match(std::string_view pattern, std::string_view text);

struct GEN_STRING_HASH {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

// How deep the lists and objects of any JSON file that the tools read may nest: several times what a sound file needs,
// and few enough for every walk of a document.
inline constexpr std::size_t GEN_JSON_MAX_NESTING = 64;

// What is wrong with a JSON text, which may have comments, that its parser would not say: a nesting deeper than
// `max_depth`, or a NUL byte, which the parser would take for the end of the text. The answer names the line.
std::optional<std::string> gen_find_json_text_fault(std::string_view text,
                                                    std::size_t max_depth = GEN_JSON_MAX_NESTING);

// A hash map that can be searched with any kind of string, without making a copy of it.
template <class VALUE>
using GEN_STRING_MAP = std::unordered_map<std::string, VALUE, GEN_STRING_HASH, std::equal_to<>>;
