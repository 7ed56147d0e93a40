#pragma once
// Bilinear sampling of four ARGB corners: transparent corners first take a neighbour's colour (keeping
// their zero alpha), so that no dark fringe creeps in from their meaningless colour bytes.
#include <cstdint>

// Corners in reading order: top-left, top-right, bottom-left, bottom-right. Returns true when all
// four are transparent (nothing to sample); otherwise fills the transparent corners' colours.
inline bool gBorrowTransparentCorners(uint32_t& topLeft, uint32_t& topRight, uint32_t& bottomLeft, uint32_t& bottomRight)
{
    const bool tl = (topLeft >> 24) == 0, tr = (topRight >> 24) == 0;
    const bool bl = (bottomLeft >> 24) == 0, br = (bottomRight >> 24) == 0;
    if (tl && tr && bl && br) return true;
    if (tl || tr || bl || br) {
        if (tl) topLeft = topRight & 0x00FFFFFFu;
        else if (tr) topRight = topLeft & 0x00FFFFFFu;
        if (bl) bottomLeft = bottomRight & 0x00FFFFFFu;
        else if (br) bottomRight = bottomLeft & 0x00FFFFFFu;
        if (tl && tr) {
            topLeft = bottomLeft & 0x00FFFFFFu;
            topRight = bottomRight & 0x00FFFFFFu;
        }
        if (bl && br) {
            bottomLeft = topLeft & 0x00FFFFFFu;
            bottomRight = topRight & 0x00FFFFFFu;
        }
    }
    return false;
}

// a moved toward b by w / 256 (w 0..256), rounded down: the one lerp of resampling, thumbnails and
// masked blends.
inline int32_t gLerp256(int32_t a, int32_t b, int32_t w)
{
    return a + (((b - a) * w) >> 8);
}

// gLerp256 on each 8-bit channel of two ARGB pixels.
[[gnu::always_inline]] inline uint32_t gLerpPixel(uint32_t a, uint32_t b, int32_t w)
{
    uint32_t out = 0;
    for (int32_t shift = 0; shift < 32; shift += 8)
        out |= uint32_t(gLerp256(int32_t((a >> shift) & 0xFF), int32_t((b >> shift) & 0xFF), w) & 0xFF) << shift;
    return out;
}

// Bilinear colour of four corners (reading order), transparent corners borrowing their neighbours'
// colours; 0 when all four are transparent.
[[gnu::always_inline]] inline uint32_t gInterpolateCorners(uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft,
                                                         uint32_t bottomRight, int32_t wx, int32_t wy)
{
    if (gBorrowTransparentCorners(topLeft, topRight, bottomLeft, bottomRight)) return 0;
    // Channel by channel (the same as lerping whole pixels twice, without packing the rows between).
    uint32_t out = 0;
    for (int32_t shift = 0; shift < 32; shift += 8) {
        const auto at = [shift](uint32_t c) { return int32_t((c >> shift) & 0xFF); };
        out |= uint32_t(gLerp256(gLerp256(at(topLeft), at(topRight), wx), gLerp256(at(bottomLeft), at(bottomRight), wx),
                                 wy))
               << shift;
    }
    return out;
}
