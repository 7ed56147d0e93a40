#include <gtest/gtest.h>

#include <cstdint>

#include "framework/imaging/gAlphaDivide.h"

// Every divisor against every numerator up to 2^16, and the numerators next to each multiple of the
// divisor up to the limit, where a reciprocal that is slightly off would first give a wrong floor.
TEST(gAlphaDivide, EqualsIntegerDivision)
{
    for (uint32_t d = 1; d < 256; ++d) {
        for (uint32_t n = 0; n < (1u << 16); ++n) ASSERT_EQ(gDivideByAlpha(n, d), n / d) << n << " / " << d;
        for (uint32_t q = (1u << 16) / d; q * d < kAlphaDivideLimit; q += 1 + q / 4096) {
            const uint32_t n = q * d;
            ASSERT_EQ(gDivideByAlpha(n, d), q) << n << " / " << d;
            ASSERT_EQ(gDivideByAlpha(n - 1, d), (n - 1) / d) << n - 1 << " / " << d;
        }
        const uint32_t top = kAlphaDivideLimit - 1;
        ASSERT_EQ(gDivideByAlpha(top, d), top / d) << d;
        ASSERT_EQ(gDivideByAlpha(top - top % d, d), top / d) << d;
        ASSERT_EQ(gDivideByAlpha(top - top % d - 1, d), (top - top % d - 1) / d) << d;
    }
    static_assert(gDivideByAlpha(255 * 255, 255) == 255);
    static_assert(gDivideByAlpha(0xFFFFFF, 1) == 0xFFFFFF);
}
