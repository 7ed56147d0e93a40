#include "framework/widgets/classes/gBlendQuad.h"

namespace {

constexpr uint32_t kColourMask = 0x00FFFFFFu;

bool Transparent(uint32_t p) { return (p >> 24) == 0; }

// The colour bytes of from, the alpha of to.
uint32_t TakeColour(uint32_t to, uint32_t from) { return (to & ~kColourMask) | (from & kColourMask); }

// Fills a transparent member of a pair with the other's colour.
void FillPair(uint32_t& a, uint32_t& b)
{
    if (Transparent(a)) a = TakeColour(a, b);
    else if (Transparent(b)) b = TakeColour(b, a);
}

} // namespace

uint32_t gLerpPixel(uint32_t a, uint32_t b, int32_t w)
{
    // Two channels per word. A negative channel difference borrows from the one above it; the
    // borrow lands in bits the masks drop, so each channel gets its own floor exactly.
    const uint32_t uw = uint32_t(w);
    const uint32_t rbA = a & 0x00FF00FFu;
    const uint32_t rbB = b & 0x00FF00FFu;
    const uint32_t rb = (rbA + (((rbB - rbA) * uw) >> 8)) & 0x00FF00FFu;
    const uint32_t agA = (a & 0xFF00FF00u) >> 8;
    const uint32_t agB = (b & 0xFF00FF00u) >> 8;
    const uint32_t ag = ((agA + (((agB - agA) * uw) >> 8)) << 8) & 0xFF00FF00u;
    return rb | ag;
}

uint32_t gBlendPair(uint32_t a, uint32_t b, int32_t w)
{
    if (Transparent(a) && Transparent(b)) return a;
    FillPair(a, b);
    return gLerpPixel(a, b, w);
}

uint32_t gBlendQuad(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int32_t wx, int32_t wy)
{
    const bool upperClear = Transparent(tl) && Transparent(tr);
    const bool lowerClear = Transparent(bl) && Transparent(br);
    if (upperClear && lowerClear) return 0;
    FillPair(tl, tr);
    FillPair(bl, br);
    if (upperClear) {
        tl = TakeColour(tl, bl);
        tr = TakeColour(tr, br);
    } else if (lowerClear) {
        bl = TakeColour(bl, tl);
        br = TakeColour(br, tr);
    }
    return gLerpPixel(gLerpPixel(tl, tr, wx), gLerpPixel(bl, br, wx), wy);
}
