#include "platform/base/json_event_reader.h"
#include "support/base/test_support.h"

#include <fmt/format.h>

#include <sstream>
#include <stdexcept>

namespace {

// Writes down every event, and the fault that ends the reading, so that two readings can be compared.
struct EVENT_LOG {
    void null() { text += "null "; }
    void boolean(bool value) { text += value ? "true " : "false "; }
    void number_integer(std::int64_t value) { text += fmt::format("{} ", value); }
    void number_unsigned(std::uint64_t value) { text += fmt::format("{}u ", value); }
    void number_float(double, const std::string& token) { text += token + "f "; }
    void string(std::string_view value) { text += fmt::format("<{}> ", value); }
    void key(std::string_view key) { text += fmt::format("{}: ", key); }
    void start_object(std::size_t) { text += "{ "; }
    void end_object() { text += "} "; }
    void start_array(std::size_t) { text += "[ "; }
    void end_array() { text += "] "; }
    [[noreturn]] void syntax_error(std::size_t byte, std::string_view what)
    {
        throw std::runtime_error(fmt::format("{} at byte {}", what, byte));
    }
    [[noreturn]] void number_overflow(const std::string& token) { throw std::runtime_error("overflow of " + token); }

    std::string text;
};

template <class TEXT>
std::string read_events(TEXT&& text)
{
    EVENT_LOG log;
    try {
        GEN_JSON_EVENT_READER<EVENT_LOG>(text, log).read_document();
    } catch (const std::runtime_error& fault) {
        log.text += fault.what();
    }
    return log.text;
}

std::string read_from_stream(const std::string& text)
{
    std::istringstream stream(text);
    return read_events(stream);
}

std::string read_at_hand(const std::string& text)
{
    return read_events(std::string_view(text));
}

} // namespace

TEST(JsonEventReader, GivesStringsAndKeysAsTheyRead)
{
    const std::string text = R"({"plain": "unit:u0|reg1", "esc\u0061ped": ["\"q\"", "caf\u00e9 \ud83d\ude00", "tab\t"],
                                 "": ""})";
    const std::string events =
        "{ plain: <unit:u0|reg1> escaped: [ <\"q\"> <caf\xC3\xA9 \xF0\x9F\x98\x80> <tab\t> ] : <> } ";
    EXPECT_EQ(read_at_hand(text), events);
    EXPECT_EQ(read_from_stream(text), events);
}

// A stream is read a block at a time, so a string or key may begin in one block and end in the next, with escapes and
// characters of several bytes on either side. A long string fills the first block but for a few bytes, and padding
// before it moves each byte of the item and of the end of the text to the end of the block in turn. The faults come at
// the same bytes as in a text at hand.
TEST(JsonEventReader, ReadsAStreamAcrossItsBlocksAsATextAtHand)
{
    constexpr std::size_t k_block_size = 1 << 16;
    constexpr std::size_t k_room_left = 32;
    const std::string filler = '"' + std::string(k_block_size - k_room_left, 'x') + "\", ";
    const std::string item = R"({"pl\u0061in": "unit:u0|reg1", "\"k\"": ["caf\u00e9 \ud83d\ude00", "é"], "n": -1.5e3})";
    const std::string k_item_events = "[ <" + filler.substr(1, filler.size() - 4) +
                                      "> { plain: <unit:u0|reg1> \"k\": [ <caf\xC3\xA9 \xF0\x9F\x98\x80> <\xC3\xA9> ] "
                                      "n: -1.5e3f } ";
    const std::pair<std::string, std::string> ends[] = {
        {"null]", "null ] "},
        {R"("bad\q"])", "invalid escape at byte "},
        {R"("unterminated)", "unterminated string at byte "},
    };
    for (const auto& [end, last_event] : ends) {
        for (std::size_t padding = 0; padding <= k_room_left + item.size() + end.size(); ++padding) {
            const std::string text = "[" + std::string(padding, ' ') + filler + item + ", " + end;
            const std::string events = read_at_hand(text);
            ASSERT_EQ(read_from_stream(text), events) << end << " after a padding of " << padding;
            EXPECT_THAT(events, testing::StartsWith(k_item_events)) << end << " after a padding of " << padding;
            EXPECT_THAT(events.substr(events.rfind("} ") + 2), testing::StartsWith(last_event)) << end;
        }
    }
}

// A NUL byte is no token and no byte of a string, wherever it lies: the reader's own, which ends each block that it
// takes, is never taken for one of the text's.
TEST(JsonEventReader, RefusesANulByteOfTheText)
{
    const std::pair<std::string, std::string> cases[] = {
        {std::string("[\"a\0b\"]", 7), "[ control character in a string at byte 4"},
        {std::string("[1,\0 2]", 7), "[ 1u value expected at byte 4"},
        {std::string("[1 \0]", 5), "[ 1u ',' or ']' expected at byte 4"},
        {std::string("{\0}", 3), "{ object key expected at byte 2"},
        {std::string("[1]\0", 4), "[ 1u ] end of input expected at byte 4"},
    };
    for (const auto& [text, events] : cases) {
        EXPECT_EQ(read_at_hand(text), events);
        EXPECT_EQ(read_from_stream(text), events);
    }
}
