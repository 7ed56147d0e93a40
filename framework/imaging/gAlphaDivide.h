#pragma once
// Exact division by an alpha or count from 1 to 255 without a divide instruction: the quotient
// floor(n / d) is (n x m[d]) >> 32 with m[d] = floor(2^32 / d) + 1. The product overshoots n / d by
// less than n / 2^32, which stays below 1 / d (the distance from n / d to the next integer) for every
// n below 2^24; so every numerator a weighted channel sum can reach gives the same integer as n / d.
#include <array>
#include <cstdint>

// The largest numerator (exclusive) the table divides exactly.
constexpr uint32_t kAlphaDivideLimit = 1u << 24;

inline constexpr std::array<uint64_t, 256> kAlphaReciprocals = [] {
    std::array<uint64_t, 256> m{};
    for (uint64_t d = 1; d < 256; ++d) m[d] = (uint64_t(1) << 32) / d + 1;
    return m;
}();

// floor(n / d) for d in 1..255 and n below kAlphaDivideLimit.
constexpr uint32_t gDivideByAlpha(uint32_t n, uint32_t d)
{
    return uint32_t((uint64_t(n) * kAlphaReciprocals[d]) >> 32);
}
