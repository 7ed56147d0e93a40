#pragma once
// Layer blend modes: the per-pixel functions of the 27 layer blend modes, the three base
// compositors every mode ends in, and the combine operations of the relief-height channel.
// Compositing loops select the functions of one layer into process-wide globals, then call
// gBlendFunction once per pixel. The globals make this family non-reentrant: UI thread only, one
// selection per pixel loop.
//
// These are not the widget blend functions of the imaging framework; the two tables are apart.
#include <cstdint>

#include "app/paint/CGammaTable.h"
#include "framework/imaging/CPixel.h"

// (destination, source, gamma tables) -> result; straight (not premultiplied) ARGB.
using BlendFunction = CPixel (*)(CPixel dst, CPixel src, const CGammaTable* gamma);
// The span form of a blend function: dst[i] = f(dst[i], src[i]) for i in 0..count - 1, bit for bit
// as the per-pixel function gives it. Dissolve takes gDissolveSeed + i as the seed of pixel i.
using BlendSpanFunction = void (*)(CPixel* dst, const CPixel* src, int32_t count, const CGammaTable* gamma);
// Combines two relief heights a (below) and b (above) with weight t.
using ChannelOp = int32_t (*)(int32_t a, int32_t b, int32_t t);

// Layer blend mode numbers. 23, 24 and 25 repeat 8, 17 and 7; 26 is the pass-through mode of group
// start markers and selects like 0.
enum LayerBlendMode : int32_t {
    kLayerBlendNormal = 0,
    kLayerBlendDarken = 1,
    kLayerBlendLighten = 2,
    kLayerBlendHue = 3,
    kLayerBlendSaturation = 4,
    kLayerBlendColour = 5,
    kLayerBlendLuminosity = 6,
    kLayerBlendMultiply = 7,
    kLayerBlendScreen = 8,
    kLayerBlendDissolve = 9,
    kLayerBlendOverlay = 10,
    kLayerBlendHardLight = 11,
    kLayerBlendSoftLight = 12,
    kLayerBlendDifference = 13,
    kLayerBlendExclusion = 14,
    kLayerBlendColourDodge = 15,
    kLayerBlendColourBurn = 16,
    kLayerBlendLinearBurn = 17,
    kLayerBlendLinearDodge = 18,
    kLayerBlendVividLight = 19,
    kLayerBlendLinearLight = 20,
    kLayerBlendPinLight = 21,
    kLayerBlendHardMix = 22,
    kLayerBlendScreen2 = 23,
    kLayerBlendLinearBurn2 = 24,
    kLayerBlendMultiply2 = 25,
    kLayerBlendPassThrough = 26,
};
constexpr int32_t kLayerBlendModeCount = 27;

// What the destination of a compositing loop is; picks the base compositor.
enum BlendDestinationKind : int32_t {
    kBlendKindReplace = 0,    // the result replaces the destination (merging)
    kBlendKindOpaque = 1,     // the destination is opaque
    kBlendKindTransparent = 2 // the destination may be transparent
};

// Relief combine settings of a layer (0..2).
enum ChannelOpKind : int32_t {
    kChannelOpMax = 0,
    kChannelOpLerp = 1,
    kChannelOpAdd = 2,
};

// The process-wide selection. Initially gBlendFunction and gBaseCompositor are
// CompositeOverOpaque, gChannelOp is ChannelMax and gDissolveSeed is 0.
extern BlendFunction gBlendFunction;
extern BlendFunction gBaseCompositor;
extern ChannelOp gChannelOp;
// One per thread: renders split into bands lay dissolve rows on several threads at once.
extern thread_local uint32_t gDissolveSeed;
// The span form of gBlendFunction, selected with it (compositing loops that walk rows use it).
extern BlendSpanFunction gBlendSpan;

// Sets gBaseCompositor by kind (a kind outside 0..2 keeps it), then gBlendFunction: the mode's
// function for modes 1..25, else the kind's compositor (a kind outside 0..2 keeps it). gBlendSpan
// follows gBlendFunction.
void SelectBlendMode(int32_t mode, int32_t kind);
// 1 ChannelLerp, 2 ChannelAdd, anything else ChannelMax.
void SelectChannelOp(int32_t op);

// The dissolve seed a loop stores before compositing pixel (column, row) of a layer with mode 9,
// so the pattern is fixed to pixel positions and differs between layers (all modulo 2^32).
constexpr uint32_t gDissolveSeedAt(int32_t column, int32_t row, int32_t layerWidth, int32_t layerIndex)
{
    return uint32_t(row) * uint32_t(layerWidth) + uint32_t(column) + uint32_t(layerIndex) * 0x9E3779B9u;
}

// Base compositors (mode 0 and the end of every other mode), in linear light through gamma.
CPixel CompositeCopy(CPixel dst, CPixel src, const CGammaTable* gamma);
CPixel CompositeOverOpaque(CPixel dst, CPixel src, const CGammaTable* gamma);
CPixel CompositeOver(CPixel dst, CPixel src, const CGammaTable* gamma);
void CompositeOverSpan(CPixel* dst, const CPixel* src, int32_t count, const CGammaTable* gamma);
// pixels[i] = CompositeOver(backdrop, pixels[i]): a row laid on one colour (paper under paint).
void CompositeOntoSpan(CPixel* pixels, int32_t count, CPixel backdrop, const CGammaTable* gamma);

// Mode functions. All but BlendDissolve end in gBaseCompositor; BlendDissolve reads gDissolveSeed
// and only tests which compositor is selected.
CPixel BlendDarken(CPixel dst, CPixel src, const CGammaTable* gamma);
CPixel BlendLighten(CPixel dst, CPixel src, const CGammaTable* gamma);
CPixel BlendHue(CPixel dst, CPixel src, const CGammaTable* gamma);
CPixel BlendSaturation(CPixel dst, CPixel src, const CGammaTable* gamma);
CPixel BlendColour(CPixel dst, CPixel src, const CGammaTable* gamma);
CPixel BlendLuminosity(CPixel dst, CPixel src, const CGammaTable* gamma);
CPixel BlendMultiply(CPixel dst, CPixel src, const CGammaTable* gamma);
CPixel BlendScreen(CPixel dst, CPixel src, const CGammaTable* gamma);
CPixel BlendDissolve(CPixel dst, CPixel src, const CGammaTable* gamma);
CPixel BlendOverlay(CPixel dst, CPixel src, const CGammaTable* gamma);
CPixel BlendHardLight(CPixel dst, CPixel src, const CGammaTable* gamma);
CPixel BlendSoftLight(CPixel dst, CPixel src, const CGammaTable* gamma);
CPixel BlendDifference(CPixel dst, CPixel src, const CGammaTable* gamma);
CPixel BlendExclusion(CPixel dst, CPixel src, const CGammaTable* gamma);
CPixel BlendColourDodge(CPixel dst, CPixel src, const CGammaTable* gamma);
CPixel BlendColourBurn(CPixel dst, CPixel src, const CGammaTable* gamma);
CPixel BlendLinearBurn(CPixel dst, CPixel src, const CGammaTable* gamma);
CPixel BlendLinearDodge(CPixel dst, CPixel src, const CGammaTable* gamma);
CPixel BlendVividLight(CPixel dst, CPixel src, const CGammaTable* gamma);
CPixel BlendLinearLight(CPixel dst, CPixel src, const CGammaTable* gamma);
CPixel BlendPinLight(CPixel dst, CPixel src, const CGammaTable* gamma);
CPixel BlendHardMix(CPixel dst, CPixel src, const CGammaTable* gamma);

// The mode function SelectBlendMode installs for 1..25; null for any other mode.
BlendFunction gLayerBlendFunctionOf(int32_t mode);
// The span form of a mode (0..26, anything else as 0) ending in the compositor of kind (0..2; null
// for any other kind).
BlendSpanFunction gLayerBlendSpanOf(int32_t mode, int32_t kind);

// Relief-height combines (32-bit signed, wrapping).
int32_t ChannelLerp(int32_t a, int32_t b, int32_t t); // a + (((b + 1 - a) x t) >> 8)
int32_t ChannelAdd(int32_t a, int32_t b, int32_t t);  // a + b
int32_t ChannelMax(int32_t a, int32_t b, int32_t t);  // the larger, signed
