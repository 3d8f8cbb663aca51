// Texts that last as long as the store that keeps them, for the short names that a design has by the hundred thousand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

/// Keeps each text that it is given in large blocks, with its length in front of it, so that a holder needs a single
/// pointer rather than a string of its own: a string takes four words, and a text longer than fits in them a block of
/// the general allocator besides. A text stays until the store goes, even when its holder goes first.
class ZTL_TEXT_STORE {
public:
    ZTL_TEXT_STORE() = default;
    ZTL_TEXT_STORE(const ZTL_TEXT_STORE&) = delete;
    ZTL_TEXT_STORE& operator=(const ZTL_TEXT_STORE&) = delete;

    /// A copy of the text; what it points at is what view() takes.
    const char* add(std::string_view text)
    {
        const std::size_t size = sizeof(LENGTH) + text.size();
        if (size > m_left) [[unlikely]]
            return add_elsewhere(text);
        char* at = m_next;
        m_next += size;
        m_left -= size;
        return put(at, text);
    }
    /// The text of a pointer that add() gave.
    static std::string_view view(const char* text)
    {
        LENGTH length = 0;
        std::memcpy(&length, text - sizeof length, sizeof length);
        return {text, length};
    }

private:
    using LENGTH = std::uint32_t;

    // Enough for a few thousand names at a time. A text of more than a quarter of it has a block of its own, so that
    // a block is never left mostly empty.
    static constexpr std::size_t k_block_bytes = std::size_t{64} << 10;
    static constexpr std::size_t k_largest_shared = k_block_bytes / 4;

    /// In a new block, or one of its own.
    const char* add_elsewhere(std::string_view text);
    static const char* put(char* at, std::string_view text)
    {
        const auto length = static_cast<LENGTH>(text.size());
        std::memcpy(at, &length, sizeof length);
        // An empty text may come as null.
        if (!text.empty())
            std::memcpy(at + sizeof length, text.data(), text.size());
        return at + sizeof length;
    }

    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_next = nullptr;
    std::size_t m_left = 0;
};
