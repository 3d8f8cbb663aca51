/*
 * Builds, resizes and reads bit vectors packed in 32-bit words. Resizing and taking in whole words
 * both clear the unused bits of the last word, and count, to_uint and the defaulted comparison
 * rely on those zeros. The text and integer factories size the vector first, then set it bit by
 * bit.
 */
#include "platform/base/ztl_bool_vector.h"

#include "platform/base/internal_error.h"

#include <bit>

namespace {

constexpr std::size_t k_uint_bits = 64;
constexpr std::uint32_t k_all_ones = ~std::uint32_t{0};

// The bits of its last word that a vector of this size does not use.
std::uint32_t unused_bits(std::size_t size)
{
    // Size 40 uses 8 bits of its last word, so the result is 0xFFFFFF00; at a multiple of 32 that
    // word is full.
    const std::size_t used = size % ZTL_BOOL_VECTOR::BITS_PER_WORD;
    return used == 0 ? 0 : k_all_ones << used;
}

} // namespace

std::optional<ZTL_BOOL_VECTOR> ZTL_BOOL_VECTOR::from_string(std::string_view bits)
{
    if (bits.find_first_not_of("01") != bits.npos)
        return std::nullopt;
    ZTL_BOOL_VECTOR vector(bits.size());
    // Text has its highest bit first: "110" sets bits 1 and 2.
    for (std::size_t i = 0; i < bits.size(); ++i)
        vector.set(i, bits[bits.size() - 1 - i] == '1');
    return vector;
}

ZTL_BOOL_VECTOR ZTL_BOOL_VECTOR::from_uint(std::uint64_t value, std::size_t size)
{
    ZTL_BOOL_VECTOR vector(size);
    // Shifting a 64-bit value by 64 or more is undefined, so higher bits keep their 0.
    for (std::size_t i = 0; i < std::min(size, k_uint_bits); ++i)
        vector.set(i, (value >> i) & 1);
    return vector;
}

ZTL_BOOL_VECTOR ZTL_BOOL_VECTOR::from_words(std::vector<std::uint32_t> words, std::size_t size)
{
    INTERNAL_ASSERT(words.size() == (size + BITS_PER_WORD - 1) / BITS_PER_WORD);
    ZTL_BOOL_VECTOR vector;
    vector.m_words = std::move(words);
    vector.m_size = size;
    if (!vector.empty())
        vector.m_words.back() &= ~unused_bits(size);
    return vector;
}

void ZTL_BOOL_VECTOR::resize(std::size_t size, bool value)
{
    // New words arrive filled, but the old last word holds zeros past the old size. Growing from 5
    // to 40 with ones sets bits 5 to 31 here.
    if (value && !empty())
        m_words.back() |= unused_bits(m_size);
    m_words.resize((size + BITS_PER_WORD - 1) / BITS_PER_WORD, value ? k_all_ones : 0);
    m_size = size;
    // Clears what the fill or a shrink left past the new size.
    if (!empty())
        m_words.back() &= ~unused_bits(m_size);
}

bool ZTL_BOOL_VECTOR::test(std::size_t index) const
{
    INTERNAL_ASSERT(index < size());
    return (m_words[index / BITS_PER_WORD] >> (index % BITS_PER_WORD)) & 1;
}

void ZTL_BOOL_VECTOR::set(std::size_t index, bool value)
{
    INTERNAL_ASSERT(index < size());
    const std::uint32_t mask = std::uint32_t{1} << (index % BITS_PER_WORD);
    std::uint32_t& word = m_words[index / BITS_PER_WORD];
    word = value ? word | mask : word & ~mask;
}

std::size_t ZTL_BOOL_VECTOR::count() const
{
    std::size_t ones = 0;
    for (const std::uint32_t word : m_words)
        ones += std::popcount(word);
    return ones;
}

std::uint64_t ZTL_BOOL_VECTOR::to_uint() const
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < std::min(m_words.size(), k_uint_bits / BITS_PER_WORD); ++i)
        value |= std::uint64_t{m_words[i]} << (i * BITS_PER_WORD);
    return value;
}

std::string ZTL_BOOL_VECTOR::to_string() const
{
    std::string bits;
    // Comparing before the decrement lets the unsigned index end after bit 0.
    for (std::size_t i = m_size; i-- > 0;)
        bits += test(i) ? '1' : '0';
    return bits;
}
