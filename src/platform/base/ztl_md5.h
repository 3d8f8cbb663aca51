#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// An MD5 digest in the making, for fingerprints. A copy goes on from the same state.
class ZTL_MD5 {
public:
    /// The 16 bytes of a digest, for comparing fingerprints without writing their digits.
    using DIGEST = std::array<std::uint8_t, 16>;

    ZTL_MD5();

    ZTL_MD5& update(std::string_view bytes);
    // 32 lower-case digits for what has been added so far; more may be added afterwards.
    std::string hex_digest() const;
    // The same digest as bytes.
    DIGEST digest() const;

private:
    // Room for libmd's context, whose header stays out of ours.
    static constexpr std::size_t CONTEXT_SIZE = 96;
    alignas(8) std::array<std::byte, CONTEXT_SIZE> m_context{};
};
