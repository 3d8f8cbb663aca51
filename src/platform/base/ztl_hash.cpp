/*
 * Picks the next bucket count for ZTL_HASH, testing candidates upward by trial division.
 */
#include "platform/base/ztl_hash.h"

namespace {

bool is_prime(std::size_t number)
{
    for (std::size_t divisor = 2; divisor * divisor <= number; ++divisor)
        if (number % divisor == 0)
            return false;
    return number >= 2;
}

} // namespace

std::size_t ztl_hash_get_grown_size(std::size_t bucket_count)
{
    // 61 gives 91, which is 7 * 13, so the search ends at 97.
    std::size_t size = bucket_count + bucket_count / 2;
    while (!is_prime(size))
        ++size;
    return size;
}
