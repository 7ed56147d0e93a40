/*
 * Checks that the span compositing routines give the same pixels as calling the matching per-pixel
 * procedure once per pixel, at each SIMD level the suite is instantiated with. PerPixel and Span
 * map one eRule to the same rule on both sides, so each test fills a buffer twice from equal
 * copies and compares the results. The parameterised fixture sets the global SIMD level before
 * each test and sets it back to kSimdAvx2 afterwards. A last test covers gPixelProcSpan, which
 * must call whatever the global gPixelProc points at.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/imaging/gCompositing.h"
#include "framework/imaging/gPixelProc.h"
#include "framework/imaging/gPixelSpan.h"
#include "framework/imaging/gSimdLevel.h"
#include "tests/support/RandomPixels.h"

namespace {

// The Alpha rules take the extra coverage value a; Mix and Over are called without it, so the a
// passed to them is ignored.
enum class eRule { Mix, MixAlpha, Over, OverAlpha };

// Reference result: one single-pixel call per index, in order. Here the coverage comes before the
// source pixel, while the span calls take it after the source. When n is 0 or less, nothing is
// written.
void PerPixel(eRule rule, uint32_t* d, const uint32_t* s, uint32_t a, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        switch (rule) {
        case eRule::Mix: gMixPixel(d + i, s[i]); break;
        case eRule::MixAlpha: gMixPixelAlpha(d + i, a, s[i]); break;
        case eRule::Over: gOverPixel(d + i, s[i]); break;
        case eRule::OverAlpha: gOverPixelAlpha(d + i, a, s[i]); break;
        }
    }
}

// The code under test: one span call covers all n pixels.
void Span(eRule rule, uint32_t* d, const uint32_t* s, uint32_t a, int32_t n)
{
    switch (rule) {
    case eRule::Mix: gMixSpan(d, s, n); break;
    case eRule::MixAlpha: gMixSpanAlpha(d, s, a, n); break;
    case eRule::Over: gOverSpan(d, s, n); break;
    case eRule::OverAlpha: gOverSpanAlpha(d, s, a, n); break;
    }
}

// The SIMD level is global state, so TearDown restores it. Otherwise a test run at kSimdNone would
// leave that level set for the tests that follow.
class gPixelSpan : public testing::TestWithParam<eSimdLevel> {
protected:
    void SetUp() override { gSetSimdLevel(GetParam()); }
    void TearDown() override { gSetSimdLevel(kSimdAvx2); }
};

// Every pair of source and destination alpha, with random colours, against the per-pixel procedures.
TEST_P(gPixelSpan, EveryAlphaPairEqualsThePixelProcedures)
{
    RandomPixels rnd;
    std::vector<uint32_t> src, dst;
    // This gives 256 x 256 = 65536 pixel pairs, with pair index sa * 256 + da. Each pair has
    // random colour channels under the given alphas.
    for (uint32_t sa = 0; sa < 256; ++sa)
        for (uint32_t da = 0; da < 256; ++da) {
            src.push_back(rnd.WithAlpha(sa));
            dst.push_back(rnd.WithAlpha(da));
        }
    for (eRule rule : {eRule::Mix, eRule::Over}) {
        // want and got start as equal copies of dst, and dst itself stays unchanged for the
        // failure message.
        std::vector<uint32_t> want = dst, got = dst;
        PerPixel(rule, want.data(), src.data(), 0, int32_t(src.size()));
        Span(rule, got.data(), src.data(), 0, int32_t(src.size()));
        for (size_t i = 0; i < src.size(); ++i)
            ASSERT_EQ(got[i], want[i]) << int(rule) << std::hex << " d " << dst[i] << " s " << src[i];
    }
    // Constant coverage: every coverage over every destination alpha.
    for (eRule rule : {eRule::MixAlpha, eRule::OverAlpha})
        for (uint32_t a : {0u, 1u, 2u, 77u, 128u, 200u, 253u, 254u, 255u, 256u, 1000u}) {
            // The coverage list includes 256 and 1000, which do not fit in a byte, so the span and
            // per-pixel routines must also agree there.
            std::vector<uint32_t> want = dst, got = dst;
            PerPixel(rule, want.data(), src.data(), a, int32_t(src.size()));
            Span(rule, got.data(), src.data(), a, int32_t(src.size()));
            for (size_t i = 0; i < src.size(); ++i)
                ASSERT_EQ(got[i], want[i]) << int(rule) << " a " << a << std::hex << " d " << dst[i] << " s " << src[i];
        }
}

// Odd lengths at every misaligned start, pixels beside the span untouched, and a span onto itself.
TEST_P(gPixelSpan, OddLengthsMisalignedStartsAndInPlace)
{
    RandomPixels rnd;
    for (eRule rule : {eRule::Mix, eRule::MixAlpha, eRule::Over, eRule::OverAlpha})
        for (int32_t start = 0; start < 9; ++start)
            for (int32_t n : {0, 1, 3, 7, 8, 9, 15, 17, 31, 33, 67}) {
                // The buffers hold 96 pixels, and the furthest span ends at 8 + 1 + 67 = 76.
                // Pixels always remain on both sides of the span, and comparing the whole vectors
                // proves they were left alone.
                std::vector<uint32_t> src(96), dst(96);
                for (auto& p : src) p = rnd.Pixel();
                for (auto& p : dst) p = rnd.Pixel();
                // The coverage is random in 0..255 for each case.
                const uint32_t a = rnd.Next() & 0xFF;
                std::vector<uint32_t> want = dst, got = dst;
                // The source starts one pixel after the destination, so the two pointers have
                // different alignment at every start.
                PerPixel(rule, want.data() + start, src.data() + start + 1, a, n);
                Span(rule, got.data() + start, src.data() + start + 1, a, n);
                ASSERT_EQ(got, want) << int(rule) << " start " << start << " n " << n;
                // In place: the destination and source are the same pointer, so each output pixel
                // overwrites its own input.
                std::vector<uint32_t> self = src, selfWant = src;
                PerPixel(rule, selfWant.data() + start, selfWant.data() + start, a, n);
                Span(rule, self.data() + start, self.data() + start, a, n);
                ASSERT_EQ(self, selfWant) << int(rule) << " in place, start " << start << " n " << n;
            }
}

// The multiply span against the per-pixel rule: every factor alpha, odd lengths, misaligned starts
// and the destination being either input.
TEST_P(gPixelSpan, MultiplyEqualsThePerPixelRule)
{
    RandomPixels rnd;
    std::vector<uint32_t> factor, base;
    // There are 4096 factors, 16 for each alpha; for example, fa = 37 gives alpha 37 / 16 = 2.
    for (uint32_t fa = 0; fa < 256 * 16; ++fa) {
        factor.push_back(rnd.WithAlpha(fa / 16));
        base.push_back(rnd.Pixel());
    }
    for (int32_t start = 0; start < 9; ++start)
        for (int32_t n : {0, 1, 7, 8, 9, 33, int32_t(factor.size()) - 9}) {
            // 0x12345678 marks pixels outside the span. Since the whole vector is compared, they
            // must keep that value.
            std::vector<uint32_t> want(factor.size(), 0x12345678u), got = want;
            for (int32_t i = 0; i < n; ++i) want[size_t(start + i)] = gMultiplyRule(factor[size_t(start + i)], base[size_t(start + i)]);
            gMultiplySpan(got.data() + start, factor.data() + start, base.data() + start, n);
            ASSERT_EQ(got, want) << "start " << start << " n " << n;
            std::vector<uint32_t> inPlace = base;
            // The destination is the base input itself, so each result must be computed before its
            // base pixel is overwritten.
            gMultiplySpan(inPlace.data() + start, factor.data() + start, inPlace.data() + start, n);
            for (int32_t i = 0; i < n; ++i) ASSERT_EQ(inPlace[size_t(start + i)], want[size_t(start + i)]) << i;
        }
}

// Every TEST_P above runs once with kSimdNone and once with kSimdAvx2.
INSTANTIATE_TEST_SUITE_P(Levels, gPixelSpan, testing::Values(kSimdNone, kSimdAvx2));

// The span through the global pointer follows whatever it points at.
TEST(gPixelProcSpan, FollowsThePointer)
{
    RandomPixels rnd;
    std::vector<uint32_t> src(41), dst(41);
    for (auto& p : src) p = rnd.Pixel();
    for (auto& p : dst) p = rnd.Pixel();
    // gPixelProc is global, so its value is saved here and restored at the end.
    const gPixelProcFn saved = gPixelProc;
    // The capture-less lambda converts to the function pointer type. XOR is not one of the
    // compositing rules, so a match shows the span routine really calls through the pointer.
    const gPixelProcFn procs[] = {gMixPixel, gOverPixel, [](uint32_t* p, uint32_t s) { *p ^= s; }};
    for (gPixelProcFn proc : procs) {
        gPixelProc = proc;
        std::vector<uint32_t> want = dst, got = dst;
        // The reference calls proc directly, one pixel at a time.
        for (size_t i = 0; i < src.size(); ++i) proc(&want[i], src[i]);
        gPixelProcSpan(got.data(), src.data(), int32_t(src.size()));
        EXPECT_EQ(got, want);
    }
    gPixelProc = saved;
}

} // namespace
