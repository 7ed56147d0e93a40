#pragma once
// CPixel: one 32-bit ARGB pixel 0xAARRGGBB (alpha in the top byte, colours not premultiplied).
// Stored little-endian in memory as the bytes blue, green, red, alpha.
#include <cstdint>

using CPixel = uint32_t;

constexpr uint32_t gPixelAlpha(CPixel p) { return p >> 24; }
constexpr uint32_t gPixelRed(CPixel p) { return (p >> 16) & 0xFF; }
constexpr uint32_t gPixelGreen(CPixel p) { return (p >> 8) & 0xFF; }
constexpr uint32_t gPixelBlue(CPixel p) { return p & 0xFF; }
constexpr CPixel gMakePixel(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Where images of different depths meet: a grey byte becomes an opaque grey pixel, a pixel becomes
// the mean of its three colours (rounded down).
constexpr CPixel gGreyToPixel(uint8_t v) { return 0xFF000000u | uint32_t(v) * 0x010101u; }
constexpr uint8_t gPixelToGrey(CPixel p)
{
    return uint8_t((gPixelRed(p) + gPixelGreen(p) + gPixelBlue(p)) / 3);
}

// Pixel x of a row of 32-bit pixels (bytesPerPixel 4) or of grey bytes (any other), converted as above.
inline CPixel gGetARGB(int32_t bytesPerPixel, const uint8_t* row, int64_t x)
{
    return bytesPerPixel == 4 ? reinterpret_cast<const CPixel*>(row)[x] : gGreyToPixel(row[x]);
}

inline void gPutARGB(int32_t bytesPerPixel, uint8_t* row, int64_t x, CPixel v)
{
    if (bytesPerPixel == 4) reinterpret_cast<CPixel*>(row)[x] = v;
    else row[x] = gPixelToGrey(v);
}
