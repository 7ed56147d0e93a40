/*
 * Implements one per-pixel procedure for each blend mode and the table that gGetBlendFunction
 * indexes by mode. Each procedure takes a source pixel s and a destination pixel d packed as ARGB,
 * writes the result through out and returns out. Most modes apply a rule to red, green and blue,
 * then move only part of the way from the destination when the source alpha is below 255. The
 * result keeps the destination alpha, except in the modes that force 255. Dissolve draws from one
 * generator kept at file scope, so its output depends on the order of calls.
 */
#include "framework/imaging/gBlendFunction.h"

#include <algorithm>
#include <cstdlib>

#include "framework/imaging/gPixelProc.h"

namespace {

// BlendDissolve steps this generator, and gDissolveGenerator also hands it out, so any other
// caller that steps it changes which pixels the next dissolve keeps.
gCDissolveGenerator sDissolve;

inline int32_t Alpha(uint32_t p) { return int32_t(p >> 24); }
inline int32_t Red(uint32_t p) { return int32_t((p >> 16) & 0xFF); }
inline int32_t Green(uint32_t p) { return int32_t((p >> 8) & 0xFF); }
inline int32_t Blue(uint32_t p) { return int32_t(p & 0xFF); }

inline uint32_t Pack(int32_t a, int32_t r, int32_t g, int32_t b)
{
    // Alpha is not masked, so callers pass 0..255. The colour channels are masked to 8 bits, so a
    // value outside that range wraps; for example, 256 packs as 0.
    return (uint32_t(a) << 24) | (uint32_t(r & 0xFF) << 16) | (uint32_t(g & 0xFF) << 8) | uint32_t(b & 0xFF);
}

inline int32_t Clamp255(int32_t x) { return x < 0 ? 0 : (x > 255 ? 255 : x); }

// Floor division by a power of two: an arithmetic shift rounds toward minus infinity.
inline int32_t FloorShift(int32_t x, int shift) { return x >> shift; }

// The partial-coverage step: only a source that is not fully opaque moves part of the way.
inline int32_t Partial(int32_t x, int32_t d, int32_t a)
{
    // When alpha is below 255, the result moves from d toward x by a / 256. Example: x 200, d 100,
    // a 128 gives 100 + (100 x 128 >> 8) = 150.
    if (a >= 255) return x;
    return d + FloorShift((x - d) * a, 8);
}

// The over rule of the compositing procedures, with the given source alpha a.
inline uint32_t Over(uint32_t d, uint32_t s, int32_t a) { return gOverRule(d, uint32_t(a), s); }

// Applies a channel rule to red, green and blue; the result carries the given alpha.
template <class Rule>
inline uint32_t* PerChannel(uint32_t* out, uint32_t s, uint32_t d, int32_t alpha, Rule rule)
{
    // The rules receive the source alpha. The packed alpha is the caller's choice: the destination
    // alpha for most modes, and 255 for dodge, burn, hue, saturation, brightness and colour.
    const int32_t a = Alpha(s);
    *out = Pack(alpha, rule(Red(s), Red(d), a), rule(Green(s), Green(d), a), rule(Blue(s), Blue(d), a));
    return out;
}

uint32_t* BlendOver(uint32_t* out, uint32_t s, uint32_t d)
{
    *out = Over(d, s, Alpha(s));
    return out;
}

uint32_t* BlendBehind(uint32_t* out, uint32_t s, uint32_t d)
{
    *out = Over(s, d, Alpha(d));
    return out;
}

uint32_t* BlendOverClipped(uint32_t* out, uint32_t s, uint32_t d)
{
    // s >> 8 puts the source alpha in bits 16..23, so the product >> 24 is about As x (Ad + 1) /
    // 256. The red and green bits below it add less than 1. Example: As 255 gives 0 over Ad 0 and
    // 255 over Ad 255.
    const uint32_t a = ((s >> 8) * (uint32_t(Alpha(d)) + 1u)) >> 24;
    if (a == 0) {
        *out = d;
        return out;
    }
    *out = Over(d, (s & 0x00FFFFFFu) | (a << 24), int32_t(a));
    return out;
}

uint32_t* BlendCopy(uint32_t* out, uint32_t s, uint32_t)
{
    *out = s;
    return out;
}

uint32_t* BlendDissolve(uint32_t* out, uint32_t s, uint32_t d)
{
    const uint32_t r = sDissolve.Step();
    *out = r > uint32_t(Alpha(s)) ? d : (d & 0xFF000000u) | (s & 0x00FFFFFFu);
    return out;
}

uint32_t* BlendMultiply(uint32_t* out, uint32_t s, uint32_t d)
{
    return PerChannel(out, s, d, Alpha(d), [](int32_t sc, int32_t dc, int32_t a) {
        // Dividing by 256 rather than 255 makes white over white give 254.
        return Partial((sc * dc) >> 8, dc, a);
    });
}

uint32_t* BlendDoubleMultiply(uint32_t* out, uint32_t s, uint32_t d)
{
    return PerChannel(out, s, d, Alpha(d), [](int32_t sc, int32_t dc, int32_t a) {
        int32_t m = (sc * dc) >> 7;
        // m reaches 508 when opaque and is then capped. With partial coverage the step uses a / 2
        // over 128, and & 0x1FF keeps 9 bits before the cap. Example: sc 255, dc 200 gives 398,
        // capped to 255.
        if (a < 255) m = (dc + FloorShift((m - dc) * (a >> 1), 7)) & 0x1FF;
        return std::min(m, 255);
    });
}

uint32_t* BlendScreen(uint32_t* out, uint32_t s, uint32_t d)
{
    return PerChannel(out, s, d, Alpha(d), [](int32_t sc, int32_t dc, int32_t a) {
        return Partial(255 - (((255 - sc) * (255 - dc)) >> 8), dc, a);
    });
}

uint32_t* BlendDoubleScreen(uint32_t* out, uint32_t s, uint32_t d)
{
    return PerChannel(out, s, d, Alpha(d), [](int32_t sc, int32_t dc, int32_t a) {
        const int32_t x = 511 - (((255 - sc) * (255 - dc)) >> 7);
        const int32_t y = (dc + FloorShift((x - dc - 255) * (a >> 1), 7)) & 0x1FF;
        // x reaches 511. After the 9-bit mask, a result above 255 becomes 0.
        return y <= 255 ? y : 0;
    });
}

uint32_t* BlendLighten(uint32_t* out, uint32_t s, uint32_t d)
{
    return PerChannel(out, s, d, Alpha(d),
                      [](int32_t sc, int32_t dc, int32_t a) { return Partial(std::max(sc, dc), dc, a); });
}

uint32_t* BlendDarken(uint32_t* out, uint32_t s, uint32_t d)
{
    return PerChannel(out, s, d, Alpha(d),
                      [](int32_t sc, int32_t dc, int32_t a) { return Partial(std::min(sc, dc), dc, a); });
}

uint32_t* BlendColourDodge(uint32_t* out, uint32_t s, uint32_t d)
{
    if (Alpha(s) == 0) {
        *out = d;
        return out;
    }
    return PerChannel(out, s, d, 255, [](int32_t sc, int32_t dc, int32_t a) {
        // sc = 255 is handled first because 255 - sc would be a zero divisor. Example: dc 100, sc
        // 155 gives 25600 / 100 = 256, capped to 255.
        const int32_t x = sc == 255 ? 255 : std::min(255, (256 * dc) / (255 - sc));
        return Partial(x, dc, a);
    });
}

uint32_t* BlendColourBurn(uint32_t* out, uint32_t s, uint32_t d)
{
    if (Alpha(s) == 0) {
        *out = d;
        return out;
    }
    return PerChannel(out, s, d, 255, [](int32_t sc, int32_t dc, int32_t a) {
        // sc = 0 is handled first to avoid dividing by zero. Example: dc 200, sc 128 gives 255 -
        // 14080 / 128 = 145.
        const int32_t x = sc == 0 ? 0 : std::max(0, 255 - (256 * (255 - dc)) / sc);
        return Partial(x, dc, a);
    });
}

uint32_t* BlendSoftLight(uint32_t* out, uint32_t s, uint32_t d)
{
    return PerChannel(out, s, d, Alpha(d), [](int32_t sc, int32_t dc, int32_t a) {
        // This mode has no Partial step; alpha enters k directly. q = dc - dc(dc + 1) / 256 peaks
        // at mid-grey. k is positive below sc 128, which darkens, and negative above it, which
        // lightens. At sc 128, k = 1, and since q stays far below 2^15, dc is unchanged.
        const int32_t k = (128 - sc) * (a + 1) + 1;
        const int32_t q = dc - ((dc * (dc + 1)) >> 8);
        return dc - FloorShift(k * q, 15);
    });
}

uint32_t* BlendHardLightRounded(uint32_t* out, uint32_t s, uint32_t d)
{
    if (Alpha(s) == 0) {
        *out = d;
        return out;
    }
    return PerChannel(out, s, d, Alpha(d), [](int32_t sc, int32_t dc, int32_t a) {
        // Using sc + 1 makes sc 127 leave dc unchanged: (128 x dc) >> 7 = dc.
        const int32_t x = sc < 128 ? ((sc + 1) * dc) >> 7 : 255 - (((256 - sc) * (255 - dc)) >> 7);
        return Partial(x, dc, a);
    });
}

uint32_t* BlendOverlay(uint32_t* out, uint32_t s, uint32_t d)
{
    return PerChannel(out, s, d, Alpha(d), [](int32_t sc, int32_t dc, int32_t a) {
        // The branch follows the destination, whereas in hard light it follows the source; the
        // formulas are otherwise the same.
        const int32_t x = dc <= 127 ? (sc * dc) >> 7 : 255 - (((255 - sc) * (255 - dc)) >> 7);
        return Partial(x, dc, a);
    });
}

uint32_t* BlendHardLight(uint32_t* out, uint32_t s, uint32_t d)
{
    return PerChannel(out, s, d, Alpha(d), [](int32_t sc, int32_t dc, int32_t a) {
        const int32_t x = sc <= 127 ? (sc * dc) >> 7 : 255 - (((255 - sc) * (255 - dc)) >> 7);
        return Partial(x, dc, a);
    });
}

uint32_t* BlendPushAway(uint32_t* out, uint32_t s, uint32_t d)
{
    return PerChannel(out, s, d, Alpha(d), [](int32_t sc, int32_t dc, int32_t a) {
        // Moves d away from s by half the alpha over 128, then clamps. Example: sc 200, dc 100, a
        // 255 gives 100 - (100 x 127 >> 7) = 1.
        return Clamp255(dc - FloorShift((sc - dc) * (a >> 1), 7));
    });
}

uint32_t* BlendDoubleMix(uint32_t* out, uint32_t s, uint32_t d)
{
    return PerChannel(out, s, d, Alpha(d), [](int32_t sc, int32_t dc, int32_t a) {
        // Moves toward s at twice the alpha rate, so it can pass s before the clamp. Example: sc
        // 200, dc 100, a 255 gives 100 + 199, clamped to 255.
        return Clamp255(dc + FloorShift(2 * (sc - dc) * a, 8));
    });
}

uint32_t* BlendOverlayRounded(uint32_t* out, uint32_t s, uint32_t d)
{
    if (Alpha(s) == 0) {
        *out = d;
        return out;
    }
    return PerChannel(out, s, d, Alpha(d), [](int32_t sc, int32_t dc, int32_t a) {
        // As in the rounded hard light, but the branch follows the destination, so dc below 128
        // with sc 127 stays unchanged.
        const int32_t x = dc < 128 ? ((sc + 1) * dc) >> 7 : 255 - (((256 - sc) * (255 - dc)) >> 7);
        return Partial(x, dc, a);
    });
}

uint32_t* BlendDifference(uint32_t* out, uint32_t s, uint32_t d)
{
    return PerChannel(out, s, d, Alpha(d),
                      [](int32_t sc, int32_t dc, int32_t a) { return Partial(std::abs(sc - dc), dc, a); });
}

uint32_t* BlendInvertedDifference(uint32_t* out, uint32_t s, uint32_t d)
{
    return PerChannel(out, s, d, Alpha(d), [](int32_t sc, int32_t dc, int32_t a) {
        return Partial(255 - std::abs(sc - dc), dc, a);
    });
}

uint32_t* BlendDifferenceOfInverse(uint32_t* out, uint32_t s, uint32_t d)
{
    return PerChannel(out, s, d, Alpha(d), [](int32_t sc, int32_t dc, int32_t a) {
        // The source channel is inverted before the difference is taken.
        return Partial(std::abs((255 - sc) - dc), dc, a);
    });
}

uint32_t* BlendInvertedDifferenceOfInverse(uint32_t* out, uint32_t s, uint32_t d)
{
    return PerChannel(out, s, d, Alpha(d), [](int32_t sc, int32_t dc, int32_t a) {
        return Partial(255 - std::abs((255 - sc) - dc), dc, a);
    });
}

inline int32_t Max3(uint32_t p) { return std::max(Red(p), std::max(Green(p), Blue(p))); }
inline int32_t Min3(uint32_t p) { return std::min(Red(p), std::min(Green(p), Blue(p))); }

uint32_t* BlendHue(uint32_t* out, uint32_t s, uint32_t d)
{
    const int32_t sMax = Max3(s), sMin = Min3(s);
    // A grey source has no hue and would make the divisor sMax - sMin zero, so the destination is
    // kept.
    if (Alpha(s) == 0 || sMax == sMin) {
        *out = d;
        return out;
    }
    const int32_t dMax = Max3(d), dMin = Min3(d);
    return PerChannel(out, s, d, 255, [=](int32_t sc, int32_t dc, int32_t a) {
        // Maps the source channel's place between the source minimum and maximum onto the
        // destination's range: sMax lands on dMax and sMin on dMin.
        const int32_t x = Clamp255(dMax - ((sMax - sc) * (dMax - dMin)) / (sMax - sMin));
        return Partial(x, dc, a);
    });
}

uint32_t* BlendSaturation(uint32_t* out, uint32_t s, uint32_t d)
{
    const int32_t dMax = Max3(d), dMin = Min3(d);
    // A grey destination would make dMax - dMin zero, so it is kept unchanged.
    if (Alpha(s) == 0 || dMax == dMin) {
        *out = d;
        return out;
    }
    const int32_t sMax = Max3(s), sMin = Min3(s);
    return PerChannel(out, s, d, 255, [=](int32_t, int32_t dc, int32_t a) {
        // Keeps the destination maximum and scales each channel's distance below it by the source
        // spread over the destination spread. Example: d (200, 100, 0) with a source spread of 50
        // gives (200, 175, 150).
        const int32_t x = Clamp255(dMax - ((dMax - dc) * (sMax - sMin)) / (dMax - dMin));
        return Partial(x, dc, a);
    });
}

uint32_t* BlendBrightness(uint32_t* out, uint32_t s, uint32_t d)
{
    if (Alpha(s) == 0) {
        *out = d;
        return out;
    }
    // Shifting every channel by the difference of the maxima gives an opaque result whose maximum
    // equals the source maximum.
    const int32_t shift = Max3(s) - Max3(d);
    return PerChannel(out, s, d, 255, [=](int32_t, int32_t dc, int32_t a) {
        return Clamp255(Partial(dc + shift, dc, a));
    });
}

uint32_t* BlendColour(uint32_t* out, uint32_t s, uint32_t d)
{
    if (Alpha(s) == 0) {
        *out = d;
        return out;
    }
    // Shifting the source channels the other way keeps their relations and puts their maximum at
    // the destination maximum.
    const int32_t shift = Max3(s) - Max3(d);
    return PerChannel(out, s, d, 255, [=](int32_t sc, int32_t dc, int32_t a) {
        return Clamp255(Partial(sc - shift, dc, a));
    });
}

// The position of each entry is its mode number, so inserting an entry renumbers every later mode.
constexpr gWidgetBlendProc kBlendFunctions[kBlendModeCount] = {
    BlendOver,          BlendBehind,           BlendOverClipped,         BlendCopy,
    BlendDissolve,      BlendMultiply,         BlendDoubleMultiply,      BlendScreen,
    BlendDoubleScreen,  BlendLighten,          BlendDarken,              BlendColourDodge,
    BlendColourBurn,    BlendSoftLight,        BlendHardLightRounded,    BlendOverlay,
    BlendHardLight,     BlendPushAway,         BlendDoubleMix,           BlendOverlayRounded,
    BlendDifference,    BlendInvertedDifference, BlendDifferenceOfInverse, BlendInvertedDifferenceOfInverse,
    BlendHue,           BlendSaturation,       BlendBrightness,          BlendColour,
};

} // namespace

gWidgetBlendProc gGetBlendFunction(int32_t mode)
{
    // An out-of-range mode yields null instead of reading past the table.
    if (mode < 0 || mode >= kBlendModeCount) return nullptr;
    return kBlendFunctions[mode];
}

gCDissolveGenerator& gDissolveGenerator() { return sDissolve; }
