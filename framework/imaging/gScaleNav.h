#pragma once
// Scaling and copying between navigators and images. Navigators with 4 bytes per pixel hold ARGB,
// any other size is read and written as one byte; between the two a grey byte v becomes
// 0xFF000000 | v x 0x010101 and a pixel becomes (R + G + B) / 3. Positions and steps are 16.16.
// Results: 6 for null or unlocked navigators and mismatched sizes, 5 from the image wrappers when
// an image cannot be locked; 0 otherwise. Nothing is reported.
#include <cstdint>

#include "framework/imaging/CImNav.h"

class CImage;

[[nodiscard]] int32_t gCopyNav(CImNavBase* dst, CImNavBase* src);
[[nodiscard]] int32_t gCopyNavRows(CImNavBase* dst, CImNavBase* src);
[[nodiscard]] int32_t gGreyNavToARGB(CImNav* dst, CImNav8* src);
[[nodiscard]] int32_t gARGBNavToGrey(CImNav8* dst, CImNav* src);
// Bilinear resample; with boxWhenHalving a reduction of 2 or more in both directions box-averages.
[[nodiscard]] int32_t gScaleNav(CImNav* dst, CImNavBase* src, bool boxWhenHalving);
[[nodiscard]] int32_t gBoxScaleNav(CImNav* dst, CImNavBase* src);
// Transparency-aware resample of ARGB: transparent texels borrow their neighbours' colours, and
// reductions average colours weighted by alpha.
[[nodiscard]] int32_t gScaleNavMasked(CImNav* dst, CImNav* src);
// The same as gScaleNav / gBoxScaleNav, read from the run-length copy of a compressed image.
[[nodiscard]] int32_t gScaleNavFromImage(CImNav* dst, CImage* src, bool boxWhenHalving);
[[nodiscard]] int32_t gBoxScaleRLE(CImNav* dst, CImage* src);
[[nodiscard]] int32_t gCopyRLEToNav(CImNavBase* dst, CImage* src);
// Fills dst by repeating src; anchor 0 top-left, 1 right, 2 bottom, 3 bottom-right, 4 centre.
[[nodiscard]] int32_t gTileNav(CImNavBase* dst, CImNavBase* src, int32_t anchor);
[[nodiscard]] int32_t gCopyImage(CImageBase* dst, CImageBase* src);
[[nodiscard]] int32_t gScaleImage(CImageBase* dst, CImage* src, bool boxWhenHalving);
[[nodiscard]] int32_t gTileImage(CImageBase* dst, CImageBase* src, int32_t anchor);

// Scaling steps and the first sample position (16.16), shared with the transformed draws.
inline int64_t gScaleStep(int64_t srcExtent, int64_t dstExtent) { return srcExtent * 65536 / dstExtent; }
inline int64_t gScaleStart(int64_t step) { return step >= 32768 ? step - 65536 : -32768; }

// The bilinear value of four ARGB texels after transparent texels borrowed their neighbours'
// colours (the rule of gScaleNavMasked); 0 when all four are transparent.
uint32_t gMaskedBilinear(uint32_t l0, uint32_t r0, uint32_t l1, uint32_t r1, int32_t fx, int32_t fy);
