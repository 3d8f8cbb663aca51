// Whether a list of gids ascends, as the die lists the elements of each kind.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

/// Whether each gid is greater than the one before it: then the list holds no gid twice and may be searched where it
/// lies. The lists of the largest die hold hundreds of thousands of gids, which are compared four pairs at a time where
/// the processor has vector registers, rather than pair by pair.
inline bool asmdb_gids_ascend(std::span<const std::uint32_t> gids)
{
    std::size_t next = 1;
    bool ascends = true;
#if defined(__SSE2__)
    constexpr std::size_t k_pairs_at_once = 4;
    // The registers compare signed numbers, which order as the gids do with their top bits turned over.
    const __m128i top_bits = _mm_set1_epi32(INT_MIN);
    const auto load = [&](std::size_t at) {
        return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(gids.data() + at)), top_bits);
    };
    __m128i rises = _mm_set1_epi32(-1);
    for (; next + k_pairs_at_once <= gids.size(); next += k_pairs_at_once)
        rises = _mm_and_si128(rises, _mm_cmpgt_epi32(load(next), load(next - 1)));
    ascends = _mm_movemask_epi8(rises) == 0xFFFF;
#endif
    for (; ascends && next < gids.size(); ++next)
        ascends = gids[next] > gids[next - 1];
    return ascends;
}
