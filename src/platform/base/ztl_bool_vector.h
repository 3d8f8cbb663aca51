#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A bit vector in 32-bit words: bit i is bit (i mod 32) of word i / 32. Bits beyond the size are always 0.
class ZTL_BOOL_VECTOR {
public:
    static constexpr std::size_t BITS_PER_WORD = 32;

    ZTL_BOOL_VECTOR() = default;
    explicit ZTL_BOOL_VECTOR(std::size_t size, bool value = false) { resize(size, value); }
    // From '0' and '1' characters, of which the last is bit 0; nothing when the text holds another character.
    static std::optional<ZTL_BOOL_VECTOR> from_string(std::string_view bits);
    static ZTL_BOOL_VECTOR from_uint(std::uint64_t value, std::size_t size);
    // From the words that hold its bits, as get_words() gives them; the bits beyond the size are cleared.
    static ZTL_BOOL_VECTOR from_words(std::vector<std::uint32_t> words, std::size_t size);

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void resize(std::size_t size, bool value = false);
    void push_back(bool value) { resize(m_size + 1, value); }

    // An index beyond the size is an internal error.
    bool test(std::size_t index) const;
    bool operator[](std::size_t index) const { return test(index); }
    void set(std::size_t index, bool value = true);
    void fill(bool value) { *this = ZTL_BOOL_VECTOR(m_size, value); }

    std::size_t count() const;
    bool any() const { return count() != 0; }
    const std::vector<std::uint32_t>& get_words() const { return m_words; }
    std::uint64_t to_uint() const; // the lowest 64 bits
    std::string to_string() const;

    bool operator==(const ZTL_BOOL_VECTOR&) const = default;

    template <class ARCHIVE>
    void serialize(ARCHIVE& archive)
    {
        archive(m_size, m_words);
    }

private:
    std::uint64_t m_size = 0;
    std::vector<std::uint32_t> m_words;
};
