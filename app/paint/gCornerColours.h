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
