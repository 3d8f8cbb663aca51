// A database of a million atoms holds hundreds of megabytes, which zlib's CRC-32 takes a few instructions a byte to
// sum. Where the processor multiplies without carries, the bytes are folded 64 at a time into four 128-bit remainders
// instead, which are then reduced to the same 32 bits; the last bytes of the contents, and processors without the
// instruction, go to zlib. Where it multiplies the four 128-bit lanes of a 512-bit register at once, the bytes are
// folded 256 at a time into sixteen remainders first, in a quarter of the instructions. The constants are powers of x
// modulo the polynomial, bit-reflected as the CRC is.
#include "platform/persist/pdb_checksum.h"

#include "platform/base/run_beside.h"

#include <zlib.h>

#include <algorithm>
#include <future>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

std::uint32_t zlib_crc(std::uint32_t crc, const char* bytes, std::size_t size)
{
    return static_cast<std::uint32_t>(crc32_z(crc, reinterpret_cast<const Bytef*>(bytes), size));
}

#if defined(__x86_64__)

// The instructions that the folds need, which the processor is asked for before they are used. With the three-operand
// forms of the vector extensions a fold keeps its remainder where it is and takes the next bytes straight from memory.
#define FOLDING __attribute__((target("pclmul,sse4.1,avx")))

constexpr std::size_t k_lane_bytes = 16;
constexpr std::size_t k_lanes = 4;
constexpr std::size_t k_block_bytes = k_lanes * k_lane_bytes;

// The multipliers that move a lane on by a block, and by a lane.
constexpr std::uint64_t k_fold_block[] = {0x154442bd4, 0x1c6e41596};
constexpr std::uint64_t k_fold_lane[] = {0x1751997d0, 0x0ccaa009e};
// The multipliers that move a lane of the wide registers on by a wide block.
constexpr std::uint64_t k_fold_wide_block[] = {0x11542778a, 0x1322d1430};
// The multiplier of the fold from 64 bits to 32; then the polynomial and the quotient of Barrett's reduction.
constexpr std::uint64_t k_fold_half = 0x163cd6124;
constexpr std::uint64_t k_barrett[] = {0x1db710641, 0x1f7011641};

FOLDING __m128i load(const char* bytes)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

FOLDING __m128i constants(const std::uint64_t (&pair)[2])
{
    return _mm_set_epi64x(static_cast<long long>(pair[1]), static_cast<long long>(pair[0]));
}

// The remainder moved on by the constant's distance, added to the bytes that lie there.
FOLDING __m128i fold(__m128i remainder, __m128i constant, __m128i next)
{
    const __m128i low = _mm_clmulepi64_si128(remainder, constant, 0x00);
    const __m128i high = _mm_clmulepi64_si128(remainder, constant, 0x11);
    return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

// The byte shifts of a whole register take their count as an immediate, which an unoptimised build does not give them;
// these are the same shifts, by 8 and by 4 bytes, made of shifts that take any count.
FOLDING __m128i high_half(__m128i value)
{
    return _mm_unpackhi_epi64(value, _mm_setzero_si128());
}

FOLDING __m128i down_a_word(__m128i value)
{
    return _mm_or_si128(_mm_srli_epi64(value, 32), _mm_slli_epi64(high_half(value), 32));
}

// The wide folds: four registers of four lanes each, a block of 256 bytes.
#define WIDE_FOLDING __attribute__((target("pclmul,sse4.1,avx,avx2,avx512f,vpclmulqdq")))

constexpr std::size_t k_wide_lanes = 4;
constexpr std::size_t k_wide_lane_bytes = 64;
constexpr std::size_t k_wide_block_bytes = k_wide_lanes * k_wide_lane_bytes;
// Joining the sixteen remainders into four costs about as much as folding a wide block, so fewer bytes than this are
// folded in narrow blocks alone.
constexpr std::size_t k_least_wide_bytes = 2 * k_wide_block_bytes;

// A processor that valgrind emulates has no 512-bit registers, so that a profile under it sums every database in narrow
// blocks and does not show what the wide ones save.
bool can_fold_wide()
{
    static const bool s_can_fold_wide = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("vpclmulqdq");
    return s_can_fold_wide;
}

WIDE_FOLDING __m512i wide_load(const char* bytes)
{
    return _mm512_loadu_si512(bytes);
}

// The pair in each lane.
WIDE_FOLDING __m512i wide_constants(const std::uint64_t (&pair)[2])
{
    const auto low = static_cast<long long>(pair[0]);
    const auto high = static_cast<long long>(pair[1]);
    return _mm512_set_epi64(high, low, high, low, high, low, high, low);
}

// fold() in each of the four lanes of the registers.
WIDE_FOLDING __m512i wide_fold(__m512i remainder, __m512i constant, __m512i next)
{
    const __m512i low = _mm512_clmulepi64_epi128(remainder, constant, 0x00);
    const __m512i high = _mm512_clmulepi64_epi128(remainder, constant, 0x11);
    return _mm512_xor_si512(_mm512_xor_si512(high, low), next);
}

// Folds the wide blocks that start the bytes, at least two, continuing from `crc`, into the four lanes of a narrow
// block that stand for them, as the narrow folds would have left them after the last of those bytes. Answers how many
// bytes that is.
WIDE_FOLDING std::size_t fold_wide(std::uint32_t crc, const char* bytes, std::size_t size, __m128i (&lanes)[k_lanes])
{
    __m512i wide_lanes[k_wide_lanes];
#pragma GCC unroll 4
    for (std::size_t lane = 0; lane < k_wide_lanes; ++lane)
        wide_lanes[lane] = wide_load(bytes + lane * k_wide_lane_bytes);
    wide_lanes[0] = _mm512_xor_si512(wide_lanes[0], _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(crc))));
    std::size_t folded = k_wide_block_bytes;

    const __m512i over_wide_block = wide_constants(k_fold_wide_block);
    for (; size - folded >= k_wide_block_bytes; folded += k_wide_block_bytes)
#pragma GCC unroll 4
        for (std::size_t lane = 0; lane < k_wide_lanes; ++lane)
            wide_lanes[lane] =
                wide_fold(wide_lanes[lane], over_wide_block, wide_load(bytes + folded + lane * k_wide_lane_bytes));

    // Each register lies a narrow block before the next.
    const __m512i over_block = wide_constants(k_fold_block);
    __m512i remainder = wide_lanes[0];
#pragma GCC unroll 4
    for (std::size_t lane = 1; lane < k_wide_lanes; ++lane)
        remainder = wide_fold(remainder, over_block, wide_lanes[lane]);
    _mm512_storeu_si512(lanes, remainder);
    return folded;
}

// The CRC of whole 16-byte lanes, at least a block of them, continuing from `crc` (not yet inverted, as zlib keeps it
// between its steps).
FOLDING std::uint32_t folded_crc(std::uint32_t crc, const char* bytes, std::size_t size)
{
    __m128i lanes[k_lanes];
    std::size_t folded = k_block_bytes;
    if (size >= k_least_wide_bytes && can_fold_wide()) {
        folded = fold_wide(crc, bytes, size, lanes);
    } else {
#pragma GCC unroll 4
        for (std::size_t lane = 0; lane < k_lanes; ++lane)
            lanes[lane] = load(bytes + lane * k_lane_bytes);
        lanes[0] = _mm_xor_si128(lanes[0], _mm_cvtsi32_si128(static_cast<int>(crc)));
    }
    bytes += folded;
    size -= folded;

    // Unrolled, the lanes stay in registers from block to block; as a loop they went through the stack at every fold.
    const __m128i over_block = constants(k_fold_block);
    for (; size >= k_block_bytes; bytes += k_block_bytes, size -= k_block_bytes)
#pragma GCC unroll 4
        for (std::size_t lane = 0; lane < k_lanes; ++lane)
            lanes[lane] = fold(lanes[lane], over_block, load(bytes + lane * k_lane_bytes));

    const __m128i over_lane = constants(k_fold_lane);
    __m128i remainder = lanes[0];
#pragma GCC unroll 4
    for (std::size_t lane = 1; lane < k_lanes; ++lane)
        remainder = fold(remainder, over_lane, lanes[lane]);
    for (; size >= k_lane_bytes; bytes += k_lane_bytes, size -= k_lane_bytes)
        remainder = fold(remainder, over_lane, load(bytes));

    // From 128 bits to 64, then to 32 by the low half's product with x^64, and Barrett's reduction of what is left.
    const __m128i low_words = _mm_setr_epi32(~0, 0, ~0, 0);
    remainder = _mm_xor_si128(high_half(remainder), _mm_clmulepi64_si128(remainder, over_lane, 0x10));
    const __m128i half = _mm_cvtsi64_si128(static_cast<long long>(k_fold_half));
    remainder =
        _mm_xor_si128(down_a_word(remainder), _mm_clmulepi64_si128(_mm_and_si128(remainder, low_words), half, 0x00));
    const __m128i barrett = constants(k_barrett);
    __m128i quotient = _mm_clmulepi64_si128(_mm_and_si128(remainder, low_words), barrett, 0x10);
    quotient = _mm_clmulepi64_si128(_mm_and_si128(quotient, low_words), barrett, 0x00);
    return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(remainder, quotient), 1));
}

bool can_fold()
{
    static const bool s_can_fold =
        __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("avx");
    return s_can_fold;
}

#endif

// The bytes summed on the caller's thread, from the start.
std::uint32_t checksum_here(std::string_view bytes)
{
    const char* data = bytes.data();
    std::size_t size = bytes.size();
    std::uint32_t crc = 0;
#if defined(__x86_64__)
    if (size >= k_block_bytes && can_fold()) {
        const std::size_t folded = size - size % k_lane_bytes;
        crc = ~folded_crc(~crc, data, folded);
        data += folded;
        size -= folded;
    }
#endif
    return zlib_crc(crc, data, size);
}

// Below two parts of this size the contents are summed on the caller's thread alone, sooner than a thread would start
// and end; a large database is summed in as many parts as a few threads take side by side, which the memory feeds.
constexpr std::size_t k_least_part_bytes = std::size_t{4} << 20;
constexpr std::size_t k_most_parts = 4;

} // namespace

// The parts after the first are summed on threads of their own while the caller sums the first, and the sums are
// joined as a sum of the whole would have come: the checksum is the one that one pass gives.
std::uint32_t pdb_checksum(std::string_view bytes)
{
    const std::size_t parts = std::min(k_most_parts, bytes.size() / k_least_part_bytes);
    if (parts < 2)
        return checksum_here(bytes);
    const std::size_t part_bytes = bytes.size() / parts;
    const auto part = [&](std::size_t number) {
        return bytes.substr(number * part_bytes, number + 1 == parts ? std::string_view::npos : part_bytes);
    };
    std::vector<std::future<std::uint32_t>> others;
    others.reserve(parts - 1);
    for (std::size_t number = 1; number < parts; ++number)
        others.push_back(gen_start_beside([bytes = part(number)] { return checksum_here(bytes); }));
    std::uint32_t crc = checksum_here(part(0));
    for (std::size_t number = 1; number < parts; ++number)
        crc = pdb_checksum_of_both(crc, others[number - 1].get(), part(number).size());
    return crc;
}

std::uint32_t pdb_checksum_of_both(std::uint32_t first, std::uint32_t second, std::uint64_t second_size)
{
    return static_cast<std::uint32_t>(crc32_combine(first, second, static_cast<z_off_t>(second_size)));
}
