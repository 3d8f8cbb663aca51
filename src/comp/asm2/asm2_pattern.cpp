#include "comp/asm2/asm2_pattern.h"

#include "platform/base/internal_error.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

constexpr char k_token_mark = '~';

const ASM2_DTOKENIZER_MAP s_default_tokenizers;

bool is_digit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

} // namespace

void ASM2_MATCH::add_string(std::string text)
{
    m_strings.push_back(std::move(text));
    m_integers.push_back(-1);
}

void ASM2_MATCH::add_integer(int value)
{
    m_strings.emplace_back();
    m_integers.push_back(value);
}

void ASM2_MATCH::reset()
{
    m_length = -1;
    m_strings.clear();
    m_integers.clear();
}

bool ASM2_TOKENIZER_INTEGER::scan(ASM2_PATH_CURSOR& cursor, ASM2_MATCH& match) const
{
    const size_t digits = std::ranges::find_if_not(cursor.rest, is_digit) - cursor.rest.begin();
    if (digits == 0) {
        match.set_length(-1);
        return false;
    }
    // Digits beyond the range of an int keep the largest value.
    int value = 0;
    if (std::from_chars(cursor.rest.data(), cursor.rest.data() + digits, value).ec != std::errc())
        value = std::numeric_limits<int>::max();
    match.add_integer(value);
    cursor.advance(digits);
    return true;
}

bool ASM2_TOKENIZER_ALL::scan(ASM2_PATH_CURSOR& cursor, ASM2_MATCH& match) const
{
    match.add_string(std::string(cursor.rest));
    cursor.advance(cursor.rest.size());
    return true;
}

bool ASM2_TOKENIZER_ALL_BUT_SLASH::scan(ASM2_PATH_CURSOR& cursor, ASM2_MATCH& match) const
{
    const size_t length = std::min(cursor.rest.find('/'), cursor.rest.size());
    match.add_string(std::string(cursor.rest.substr(0, length)));
    cursor.advance(length);
    return true;
}

ASM2_MATCH& ASM2_TOKENIZER_MAP::match_pattern(std::string_view path, ASM2_IPATTERN& pattern) const
{
    ASM2_MATCH& match = pattern.match_record();
    const std::string& text = pattern.pattern_text();
    ASM2_PATH_CURSOR cursor{path};
    size_t position = 0;
    if (path.empty()) {
        if (text.empty())
            match.set_length(0);
        return match;
    }
    while (true) {
        if (position >= text.size())
            return match; // the path goes on where the pattern ends
        if (text[position] != k_token_mark) {
            if (text[position] != cursor.rest.front()) {
                match.set_length(-1);
                return match;
            }
            cursor.advance(1);
            ++position;
        } else {
            const auto tokenizer =
                position + 1 < text.size() ? m_tokenizers.find(text[position + 1]) : m_tokenizers.end();
            INTERNAL_ASSERT_TEXT(tokenizer != m_tokenizers.end(), fmt::format("Illegal Pattern: {}", text));
            position += 2;
            if (!tokenizer->second->scan(cursor, match))
                return match;
        }
        if (cursor.rest.empty()) {
            if (position >= text.size())
                match.set_length(static_cast<int>(cursor.consumed));
            return match;
        }
    }
}

ASM2_DTOKENIZER_MAP::ASM2_DTOKENIZER_MAP()
{
    add_tokenizer(m_integer);
    add_tokenizer(m_all);
    add_tokenizer(m_all_but_slash);
}

const ASM2_MATCH& ASM2_PATTERN::match(std::string_view path)
{
    m_match.reset();
    return m_tokenizers->match_pattern(path, *this);
}

void ASM2_PATTERN_SET::add_pattern(const std::string& text, ASM2_IACTION* action)
{
    m_patterns.emplace_back(text, action, s_default_tokenizers);
}

bool ASM2_PATTERN_SET::match_path(std::string_view path)
{
    ASM2_PATTERN* best = nullptr;
    int best_length = -1;
    for (ASM2_PATTERN& pattern : m_patterns) {
        const int length = pattern.match(path).get_length();
        if (length > best_length) {
            best = &pattern;
            best_length = length;
        }
    }
    if (!best) {
        if (m_no_match_action)
            m_no_match_action->execute(ASM2_MATCH());
        return false;
    }
    best->get_action()->execute(best->match_record());
    return true;
}

ASM2_PATTERN_SET* asm2_create_pattern_set()
{
    return new ASM2_PATTERN_SET;
}
