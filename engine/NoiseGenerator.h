#pragma once

#include <cstdint>

// A small lock-free uniform generator over 0..2^31-1 (a 64-bit linear congruential generator
// whose top 31 bits are returned). Safe on the audio thread: no locks, no allocation, and the
// same seed always yields the same sequence, so renders repeat bit-for-bit.
class NoiseGenerator
{
public:
    static constexpr std::uint32_t maxValue = 0x7fffffffu;

    explicit NoiseGenerator (std::uint64_t seed) noexcept : state (seed) {}

    // The next value, 0..2^31-1.
    std::uint32_t next() noexcept
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t> (state >> 33);
    }

private:
    std::uint64_t state;
};
