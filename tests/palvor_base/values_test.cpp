/*
 * Pins down exact results of the base hash table, bit vector, time, text and MD5 helpers. The
 * tests build their own values and share no state, so their order does not matter. The hash tests
 * depend on the walk order, which follows from the bucket count and the order of insertion. The
 * others compare conversions, orderings and digests, and check the input that must be refused.
 */
#include "platform/base/big_time.h"
#include "platform/base/text.h"
#include "platform/base/ztl_bool_vector.h"
#include "platform/base/ztl_hash.h"
#include "platform/base/ztl_md5.h"
#include "support/base/test_support.h"

using testing::ElementsAre;

namespace {

std::vector<int> keys_of(const ZTL_HASH<int, int>& table)
{
    std::vector<int> keys;
    for (const auto& [key, value] : table)
        keys.push_back(key);
    return keys;
}

} // namespace

TEST(Hash, WalksBucketsUpwardWithNewKeysFirst)
{
    ZTL_HASH<int, int> table;
    for (const int key : {5, 60, 66, 61, 127})
        table[key] = 1;

    EXPECT_FALSE(table.insert(66, 2));
    EXPECT_EQ(*table.find(66), 1);
    // With 61 buckets, 61 falls in bucket 0, then 5, 66 and 127 share bucket 5, newest first, and
    // 60 comes last. The refused insert moved nothing.
    EXPECT_THAT(keys_of(table), ElementsAre(61, 127, 66, 5, 60));
    EXPECT_EQ(ztl_hash_value("ab"), 97u ^ ((97u << 5) + (97u >> 2) + 98u));
    // The byte counts as a signed char: -1 widens to all ones before it is mixed into the zero
    // start value.
    EXPECT_EQ(ztl_hash_value("\xff"), 0xffffffffu);
}

TEST(Hash, GrowthReversesKeysThatStayTogether)
{
    // A multiple of both bucket counts, 61 and 97, so this key shares bucket 0 with key 0 before
    // and after the growth.
    constexpr int same_bucket = 61 * 97;
    ZTL_HASH<int, int> table;
    table[0];
    table[same_bucket];
    for (int key = 1; table.size() < 52; ++key)
        table[key];
    EXPECT_EQ(table.bucket_count(), 61u);
    EXPECT_EQ(keys_of(table)[0], same_bucket);

    // The 53rd key makes the table grow. Moving a chain from its front and putting each key in
    // front again reverses it, so 0 now precedes 5917.
    table[60];
    EXPECT_EQ(table.bucket_count(), 97u);
    EXPECT_EQ(keys_of(table)[0], 0);
    EXPECT_EQ(keys_of(table).size(), 53u);
}

TEST(BoolVector, KeepsBitsAcrossWordsAndResizes)
{
    ZTL_BOOL_VECTOR bits = *ZTL_BOOL_VECTOR::from_string("110");
    EXPECT_EQ(bits.to_uint(), 6u);
    bits.resize(34, true);
    EXPECT_THAT(bits.get_words(), ElementsAre(0xfffffffe, 3));
    // Bits 2 and 3 were ones before the cut; growing again must bring them back as zeros.
    bits.resize(2);
    bits.resize(4);
    EXPECT_EQ(bits.to_string(), "0010");
    EXPECT_FALSE(ZTL_BOOL_VECTOR::from_string("012").has_value());
    EXPECT_INTERNAL_ERROR(bits.set(4), "BASE", "index < size()");
    // 36 bits use four bits of the second word, so 0xff is trimmed to 0xf.
    EXPECT_THAT(ZTL_BOOL_VECTOR::from_words({0xffffffff, 0xff}, 36).get_words(), ElementsAre(0xffffffff, 0xf));
    EXPECT_INTERNAL_ERROR(ZTL_BOOL_VECTOR::from_words({0}, 33), "BASE", "words.size()");
}

TEST(BigTime, ConvertsBetweenPeriodsAndRates)
{
    EXPECT_EQ(BIG_TIME(400).to_string(TIME_UNIT_MHZ, 0), "2500 MHz");
    EXPECT_EQ(BIG_TIME(3000).to_string(TIME_UNIT_MHZ, 2), "333.33 MHz");
    // A zero period has no rate, yet it prints as zero instead of dividing by it.
    EXPECT_EQ(BIG_TIME().to_string(TIME_UNIT_MHZ, 1), "0.0 MHz");
    EXPECT_EQ((*BIG_TIME::parse("50.00 MHz") * 5 / 2).to_string(), "125 MHz");
    EXPECT_EQ(BIG_TIME::parse("3.125Gbps")->get_storage_number(), 3'125'000'000);
    EXPECT_EQ(BIG_TIME::parse("250", TIME_UNIT_MHZ)->convert_to_tsm_delay(), 4000);
    EXPECT_EQ(BIG_TIME::parse("1 ns"), BIG_TIME::parse("1000 ps"));
    // Rates order by frequency, although the period of 900 MHz is the longer one.
    EXPECT_LT(BIG_TIME::parse("900 MHz"), BIG_TIME::parse("2.7 GHz"));
    for (const char* text : {"", "fast", "1 parsec", "1e30 s", "nan"})
        EXPECT_FALSE(BIG_TIME::parse(text).has_value()) << text;
}

TEST(Text, ComparesNumbersInNamesByValue)
{
    std::vector<std::string> pins = {"EPAD", "a10", "AA1", "A2", "a1", "B1"};
    std::ranges::sort(pins, [](auto& a, auto& b) { return gen_ilexcmp(a, b) < 0; });
    EXPECT_THAT(pins, ElementsAre("a1", "A2", "a10", "AA1", "B1", "EPAD"));
}

TEST(Text, MatchesWildcards)
{
    // Brackets are literal, and a star must be able to try again: in "aab" it has to take the
    // first "a" before "ab" fits.
    const struct {
        const char* pattern;
        const char* text;
        bool matches;
    } cases[] = {{"*", "", true},          {"a*b*c", "abxbc", true}, {"q[?]", "q[3]", true},
                 {"q[?]", "q[12]", false}, {"*ab", "aab", true},     {"a*b", "abc", false}};
    for (const auto& c : cases)
        EXPECT_EQ(gen_wildcard_match(c.pattern, c.text), c.matches) << c.pattern << " on " << c.text;
}

TEST(Text, ParsesOnlyWholeIntegersInRange)
{
    EXPECT_EQ(gen_parse_int("+12"), 12);
    EXPECT_EQ(gen_atoi(" -12 ps"), -12);
    // The last text is one more than the largest 32-bit int.
    for (const char* text : {"", "12 ps", "+-1", "2147483648"})
        EXPECT_FALSE(gen_parse_int(text).has_value()) << text;
}

TEST(Md5, ACopyGoesOnFromTheSameState)
{
    ZTL_MD5 digest;
    ZTL_MD5 copy = digest.update("a");
    EXPECT_EQ(digest.hex_digest(), "0cc175b9c0f1b6a831c399e269772661");
    EXPECT_EQ(copy.update("bc").hex_digest(), "900150983cd24fb0d6963f7d28e17f72");
    // The same digest as bytes, after which more may still be added.
    const ZTL_MD5::DIGEST bytes = copy.digest();
    EXPECT_EQ(std::vector(bytes.begin(), bytes.end()),
              (std::vector<std::uint8_t>{0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0, 0xd6, 0x96, 0x3f, 0x7d, 0x28,
                                         0xe1, 0x7f, 0x72}));
    // Taking a digest leaves the state open: this is the digest of "abcd", not of "d" alone.
    EXPECT_EQ(copy.update("d").hex_digest(), "e2fc714c4727ee9395f324cd2e7f331f");
}

TEST(Text, AJsonTextIsFaultedForDeepNestingAndNulBytesOutsideItsStringsAndComments)
{
    const std::string deep = std::string(4, '[') + std::string(4, ']');
    // The limit is four levels, so an outer bracket around the deep text makes five. Lines are
    // counted inside strings and comments too, even after a backslash, while the brackets there
    // are not.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"{\"a\": [[[]]]}", std::nullopt},
        {"{\"a\":\n" + deep + "}", "line 2: lists and objects nest deeper than 4 levels"},
        {"[[[\"[[[[ \\\" [[\"]]]", std::nullopt},
        {"[\"\\\\\", " + deep + "]", "line 1: lists and objects nest deeper than 4 levels"},
        {"[\"\\\n\",\n" + deep + "]", "line 3: lists and objects nest deeper than 4 levels"},
        {"// [[[[[\n[/* [[[[[\n */ []]", std::nullopt},
        {"[]\n\n/* [[[[\n*/[" + deep + "]", "line 4: lists and objects nest deeper than 4 levels"},
        {std::string("{}\0{", 4), "line 1: a NUL byte"},
        {"[\"unterminated", std::nullopt},
        {"[] /* unterminated", std::nullopt},
    };
    for (const auto& [text, fault] : cases)
        EXPECT_EQ(gen_find_json_text_fault(text, 4), fault) << text;
}
