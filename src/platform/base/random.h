#pragma once

#include <cstdint>

// A repeatable generator (SplitMix64): the same seed gives the same numbers everywhere, and all their bits are good.
class GEN_RAND {
public:
    explicit GEN_RAND(std::uint64_t seed = 0) : m_state(seed) {}

    // Never negative.
    int get_rand()
    {
        std::uint64_t z = m_state += 0x9e3779b97f4a7c15;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
        z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
        return static_cast<int>((z ^ (z >> 31)) >> 33);
    }

private:
    std::uint64_t m_state;
};
