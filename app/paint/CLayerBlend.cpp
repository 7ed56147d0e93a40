#include "app/paint/CLayerBlend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

BlendFunction gBlendFunction = CompositeOverOpaque;
BlendFunction gBaseCompositor = CompositeOverOpaque;
ChannelOp gChannelOp = ChannelMax;
uint32_t gDissolveSeed = 0;

namespace {

constexpr uint32_t kAlphaMask = 0xFF000000u;

struct Channels {
    int32_t r = 0;
    int32_t g = 0;
    int32_t b = 0;
};

Channels ChannelsOf(CPixel p)
{
    return {int32_t(gPixelRed(p)), int32_t(gPixelGreen(p)), int32_t(gPixelBlue(p))};
}

int32_t Clamp255(int32_t v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Steps 4 and 5 shared by every mode but dissolve: over a partly transparent destination the
// blended colour F fades back toward the source by (256 - dA) / 256, then the base compositor
// lays it on the destination.
[[gnu::always_inline]] inline CPixel FinishBlend(CPixel dst, CPixel src, Channels f, uint32_t dA,
                                                 const CGammaTable* gamma)
{
    if (dA < 255) {
        const int32_t w = int32_t(256 - dA);
        const Channels s = ChannelsOf(src);
        // >> of a negative product rounds toward minus infinity.
        f.r += ((s.r - f.r) * w) >> 8;
        f.g += ((s.g - f.g) * w) >> 8;
        f.b += ((s.b - f.b) * w) >> 8;
    }
    const CPixel blended = (src & kAlphaMask) | (uint32_t(f.r) << 16) | (uint32_t(f.g) << 8) | uint32_t(f.b);
    return gBaseCompositor(dst, blended, gamma);
}

// The frame of the per-channel modes: transparent source -> destination, transparent
// destination -> source, else Rule(s, d) per colour channel.
template <int32_t (*Rule)(int32_t s, int32_t d)>
CPixel BlendPerChannel(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    if ((src >> 24) == 0) return dst;
    const uint32_t dA = dst >> 24;
    if (dA == 0) return src;
    const Channels s = ChannelsOf(src);
    const Channels d = ChannelsOf(dst);
    const Channels f{Rule(s.r, d.r), Rule(s.g, d.g), Rule(s.b, d.b)};
    return FinishBlend(dst, src, f, dA, gamma);
}

int32_t RuleDarken(int32_t s, int32_t d) { return std::min(s, d); }
int32_t RuleLighten(int32_t s, int32_t d) { return std::max(s, d); }
int32_t RuleMultiply(int32_t s, int32_t d) { return (s * d) >> 8; }
int32_t RuleScreen(int32_t s, int32_t d) { return 255 - (((255 - d) * (255 - s)) >> 8); }
int32_t RuleOverlayBy(int32_t s, int32_t d, bool upper)
{
    return upper ? 255 - (((256 - s) * (255 - d)) >> 7) : ((s + 1) * d) >> 7;
}
int32_t RuleOverlay(int32_t s, int32_t d) { return RuleOverlayBy(s, d, d >= 128); }
int32_t RuleHardLight(int32_t s, int32_t d) { return RuleOverlayBy(s, d, s >= 128); }
int32_t RuleSoftLight(int32_t s, int32_t d)
{
    const int32_t t = d - (((d + 1) * d) >> 8);
    return d - ((t * (128 - s)) >> 7);
}
int32_t RuleDifference(int32_t s, int32_t d) { return std::abs(s - d); }
int32_t RuleExclusion(int32_t s, int32_t d) { return s + d - ((s * d) >> 7); }
int32_t RuleColourDodge(int32_t s, int32_t d) { return s == 255 ? 255 : std::min(255, (d * 256) / (255 - s)); }
int32_t RuleColourBurn(int32_t s, int32_t d) { return s == 0 ? 0 : std::max(0, 255 - ((255 - d) * 256) / s); }
int32_t RuleLinearBurn(int32_t s, int32_t d) { return Clamp255(d + s - 255); }
int32_t RuleLinearDodge(int32_t s, int32_t d) { return std::min(255, d + s); }
int32_t RuleVividLight(int32_t s, int32_t d)
{
    int32_t r = 0;
    if (s >= 128)
        r = s == 255 ? 255 : (d * 128) / (255 - s);
    else
        r = s == 0 ? 0 : 255 - ((255 - d) * 128) / s;
    return Clamp255(r);
}
int32_t RuleLinearLight(int32_t s, int32_t d) { return Clamp255(d + 2 * s - 255); }
int32_t RulePinLight(int32_t s, int32_t d) { return s < 128 ? std::min(d, 2 * s) : std::max(d, 2 * s - 255); }
int32_t RuleHardMix(int32_t s, int32_t d) { return s >= 255 - d ? 255 : 0; }

// ---- HSL, single precision throughout ----

struct Hsl {
    float h = 0.0f;
    float s = 0.0f;
    float l = 0.0f;
};

Hsl ToHsl(CPixel p)
{
    const float r = float(gPixelRed(p)) * 0.003921569f;
    const float g = float(gPixelGreen(p)) * 0.003921569f;
    const float b = float(gPixelBlue(p)) * 0.003921569f;
    const float mx = std::max(std::max(r, g), b);
    const float mn = std::min(std::min(r, g), b);
    Hsl out;
    out.l = (mx + mn) * 0.5f;
    if (mx == mn) return out;
    const float delta = mx - mn;
    out.s = out.l >= 0.5f ? delta / (2.0f - mx - mn) : delta / (mx + mn);
    float h = 0.0f;
    if (mx == r)
        h = (g - b) / delta;
    else if (mx == g)
        h = (b - r) / delta + 2.0f;
    else
        h = (r - g) / delta + 4.0f;
    h = h * 0.16666667f;
    if (h < 0.0f) h = h + 1.0f;
    out.h = h;
    return out;
}

int32_t RoundToChannel(float v)
{
    const float r = std::nearbyint(v);
    if (!(r >= 0.0f)) return 0;
    return r > 255.0f ? 255 : int32_t(r);
}

float HueToValue(float p, float q, float t)
{
    if (t > 1.0f)
        t = t - 1.0f;
    else if (t < 0.0f)
        t = t + 1.0f;
    if (t < 0.16666667f) return p + (q - p) * 6.0f * t;
    if (t < 0.5f) return q;
    if (t < 0.6666667f) return p + (q - p) * (0.6666667f - t) * 6.0f;
    return p;
}

Channels FromHsl(const Hsl& c)
{
    if (c.s == 0.0f) {
        const int32_t v = RoundToChannel(c.l * 255.0f);
        return {v, v, v};
    }
    const float q = c.l <= 0.5f ? c.l * (1.0f + c.s) : c.l + c.s - c.l * c.s;
    const float p = 2.0f * c.l - q;
    return {RoundToChannel(HueToValue(p, q, c.h + 0.33333334f) * 255.0f + 0.4f),
            RoundToChannel(HueToValue(p, q, c.h) * 255.0f + 0.4f),
            RoundToChannel(HueToValue(p, q, c.h - 0.33333334f) * 255.0f + 0.4f)};
}

// ---- YUV ----

struct Yuv {
    float y = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
};

// The forward matrix is evaluated in double precision; only the three components are kept as
// single-precision values. The inverse below works in single precision throughout.
Yuv ToYuv(CPixel p)
{
    const double r = double(gPixelRed(p));
    const double g = double(gPixelGreen(p));
    const double b = double(gPixelBlue(p));
    return {float((0.299 * r + 0.587 * g + 0.114 * b) / 255.0), float((-0.147 * r - 0.289 * g + 0.436 * b) / 255.0),
            float((0.615 * r - 0.515 * g - 0.1 * b) / 255.0)};
}

Channels FromYuv(float y, float u, float v)
{
    const float r = y - 0.00003945707f * u + 1.139828f * v;
    const float g = y - 0.39461017f * u - 0.5805003f * v;
    const float b = y + 2.0319996f * u - 0.00048137625f * v;
    return {RoundToChannel(r * 255.0f), RoundToChannel(g * 255.0f), RoundToChannel(b * 255.0f)};
}

uint32_t DissolveNoise(uint32_t x)
{
    const uint32_t h = (x * 214013u + 0x9E3779B9u) * 0x9E3779B9u * 257u * (x + 0x9E3779B9u);
    return ((h >> 16) ^ h) & 0xFFu;
}

uint32_t LinearMix(uint32_t s, uint32_t d, int32_t ws, const CGammaTable* gamma)
{
    const int32_t ls = gamma->toLinear[s];
    const int32_t ld = gamma->toLinear[d];
    return gamma->toGamma[ld + (((ls - ld) * ws) >> 16)];
}

} // namespace

// ---- base compositors ----

CPixel CompositeCopy(CPixel /*dst*/, CPixel src, const CGammaTable* /*gamma*/)
{
    return src;
}

CPixel CompositeOverOpaque(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    const int32_t ws = int32_t(src >> 24) * 257;
    if (ws == 0) return dst;
    if (ws == 65535) return src;
    return kAlphaMask | (LinearMix(gPixelRed(src), gPixelRed(dst), ws, gamma) << 16) |
           (LinearMix(gPixelGreen(src), gPixelGreen(dst), ws, gamma) << 8) |
           LinearMix(gPixelBlue(src), gPixelBlue(dst), ws, gamma);
}

CPixel CompositeOver(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    const uint32_t ws = (src >> 24) * 257u;
    const uint32_t wd = (dst >> 24) * 257u;
    if (ws == 0) return dst;
    if (ws == 65535 || wd == 0) return src;
    if (wd == 65535) return CompositeOverOpaque(dst, src, gamma);
    const uint32_t ao = 65535u - (((65535u - wd) * (65535u - ws)) >> 16);
    const uint32_t k = ((65536u - ws) * wd) >> 16;
    const auto mix = [&](uint32_t s, uint32_t d) {
        return uint32_t(gamma->toGamma[(gamma->toLinear[s] * ws + gamma->toLinear[d] * k) / ao]);
    };
    return ((ao >> 8) << 24) | (mix(gPixelRed(src), gPixelRed(dst)) << 16) |
           (mix(gPixelGreen(src), gPixelGreen(dst)) << 8) | mix(gPixelBlue(src), gPixelBlue(dst));
}

// ---- modes ----

CPixel BlendDarken(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleDarken>(dst, src, gamma);
}
CPixel BlendLighten(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleLighten>(dst, src, gamma);
}
CPixel BlendMultiply(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleMultiply>(dst, src, gamma);
}
CPixel BlendScreen(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleScreen>(dst, src, gamma);
}
CPixel BlendOverlay(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleOverlay>(dst, src, gamma);
}
CPixel BlendHardLight(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleHardLight>(dst, src, gamma);
}
CPixel BlendSoftLight(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleSoftLight>(dst, src, gamma);
}
CPixel BlendDifference(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleDifference>(dst, src, gamma);
}
CPixel BlendExclusion(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleExclusion>(dst, src, gamma);
}
CPixel BlendColourDodge(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleColourDodge>(dst, src, gamma);
}
CPixel BlendColourBurn(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleColourBurn>(dst, src, gamma);
}
CPixel BlendLinearBurn(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleLinearBurn>(dst, src, gamma);
}
CPixel BlendLinearDodge(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleLinearDodge>(dst, src, gamma);
}
CPixel BlendVividLight(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleVividLight>(dst, src, gamma);
}
CPixel BlendLinearLight(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleLinearLight>(dst, src, gamma);
}
CPixel BlendPinLight(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RulePinLight>(dst, src, gamma);
}
CPixel BlendHardMix(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    return BlendPerChannel<RuleHardMix>(dst, src, gamma);
}

CPixel BlendHue(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    if ((src >> 24) == 0) return dst;
    const uint32_t dA = dst >> 24;
    if (dA == 0) return src;
    const Hsl s = ToHsl(src);
    if (s.s == 0.0f) return dst; // a grey source has no hue to give
    const Hsl d = ToHsl(dst);
    return FinishBlend(dst, src, FromHsl({s.h, d.s, d.l}), dA, gamma);
}

CPixel BlendSaturation(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    if ((src >> 24) == 0) return dst;
    const uint32_t dA = dst >> 24;
    if (dA == 0) return src;
    const Hsl d = ToHsl(dst);
    if (d.s == 0.0f) return dst; // a grey destination has no hue to keep
    const Hsl s = ToHsl(src);
    return FinishBlend(dst, src, FromHsl({d.h, s.s, d.l}), dA, gamma);
}

CPixel BlendColour(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    if ((src >> 24) == 0) return dst;
    const uint32_t dA = dst >> 24;
    if (dA == 0) return src;
    const Yuv s = ToYuv(src);
    const Yuv d = ToYuv(dst);
    return FinishBlend(dst, src, FromYuv(d.y, s.u, s.v), dA, gamma);
}

CPixel BlendLuminosity(CPixel dst, CPixel src, const CGammaTable* gamma)
{
    if ((src >> 24) == 0) return dst;
    const uint32_t dA = dst >> 24;
    if (dA == 0) return src;
    const Yuv s = ToYuv(src);
    const Yuv d = ToYuv(dst);
    return FinishBlend(dst, src, FromYuv(s.y, d.u, d.v), dA, gamma);
}

CPixel BlendDissolve(CPixel dst, CPixel src, const CGammaTable* /*gamma*/)
{
    const uint32_t sA = src >> 24;
    if (sA == 255) return src;
    const bool shows = DissolveNoise(gDissolveSeed) + sA > 255;
    if (gBaseCompositor == CompositeCopy) {
        if (sA == 0) return 0;
        return shows ? (src | kAlphaMask) : 0;
    }
    if (sA == 0) return dst;
    return shows ? (src | kAlphaMask) : dst;
}

// ---- selection ----

BlendFunction gLayerBlendFunctionOf(int32_t mode)
{
    static constexpr BlendFunction kModes[kLayerBlendModeCount] = {
        nullptr,          BlendDarken,     BlendLighten,      BlendHue,          BlendSaturation,
        BlendColour,      BlendLuminosity, BlendMultiply,     BlendScreen,       BlendDissolve,
        BlendOverlay,     BlendHardLight,  BlendSoftLight,    BlendDifference,   BlendExclusion,
        BlendColourDodge, BlendColourBurn, BlendLinearBurn,   BlendLinearDodge,  BlendVividLight,
        BlendLinearLight, BlendPinLight,   BlendHardMix,      BlendScreen,       BlendLinearBurn,
        BlendMultiply,    nullptr,
    };
    if (mode < 0 || mode >= kLayerBlendModeCount) return nullptr;
    return kModes[mode];
}

void SelectBlendMode(int32_t mode, int32_t kind)
{
    BlendFunction compositor = nullptr;
    switch (kind) {
    case kBlendKindReplace: compositor = CompositeCopy; break;
    case kBlendKindOpaque: compositor = CompositeOverOpaque; break;
    case kBlendKindTransparent: compositor = CompositeOver; break;
    default: break;
    }
    if (compositor) gBaseCompositor = compositor;
    if (BlendFunction f = gLayerBlendFunctionOf(mode))
        gBlendFunction = f;
    else if (compositor)
        gBlendFunction = compositor;
}

void SelectChannelOp(int32_t op)
{
    gChannelOp = op == kChannelOpLerp ? ChannelLerp : (op == kChannelOpAdd ? ChannelAdd : ChannelMax);
}

// ---- relief channel ----

// 32-bit wrapping arithmetic done in unsigned so an overflow is defined; the shift of the signed
// product rounds toward minus infinity.
int32_t ChannelLerp(int32_t a, int32_t b, int32_t t)
{
    const int32_t product = int32_t((uint32_t(b) + 1u - uint32_t(a)) * uint32_t(t));
    return int32_t(uint32_t(a) + uint32_t(product >> 8));
}

int32_t ChannelAdd(int32_t a, int32_t b, int32_t /*t*/)
{
    return int32_t(uint32_t(a) + uint32_t(b));
}

int32_t ChannelMax(int32_t a, int32_t b, int32_t /*t*/)
{
    return a > b ? a : b;
}
