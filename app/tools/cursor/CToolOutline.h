#pragma once
// CToolOutline: the geometry of the tool outline drawn under the pen (view pixels), the rectangles
// that cover it for invalidation and the painting of its glass-tube band into the view image.
// Stateless apart from the geometry it is made from; the cursor manager keeps the shape points.
#include <cstdint>

#include "framework/core/gCPoint.h"
#include "framework/core/gCRect.h"
#include "framework/imaging/CPixel.h"

class CImageBase;

// Lights one pixel of the band: the colour is replaced by the lit colour, its alpha kept.
class COutlineShader {
public:
    virtual ~COutlineShader() = default;
    virtual void ShadePixel(const float normal[3], CPixel* colour, int32_t specularLevel) = 0;
};

// Receives the rectangles an outline covers.
class COutlineSink {
public:
    virtual ~COutlineSink() = default;
    virtual void AddRect(const gCRect& rect) = 0;
};

// Half-width of the painted band and the widened half-widths that invalidation covers.
constexpr float kOutlineBandHalfWidth = 2.75f;
constexpr float kOutlineRingCover = 3.25f;
constexpr float kOutlineCover = 3.75f;

struct CToolOutline {
    gCFPoint centre{}; // the pen in view pixels
    float radius = 0.0f;
    float radius2 = 0.0f; // radius x the tool's dab scale
    float angle = 0.0f;   // radians in [0, 2 pi)
    float tilt = 1.0f;

    // Shape points.
    void BladePoints(float k, gCFPoint out[2]) const;
    void RollerRectPoints(gCFPoint out[4]) const;
    void EllipseBoxPoints(gCFPoint out[4]) const;
    void SprayBoxPoints(gCFPoint out[4]) const;

    // Invalidation: every pixel of the widened band goes to the sink in some rectangle. The ellipse and
    // the spray shape are found by scanning their box, which is limited to clip (the view) so that a
    // huge outline at a high zoom costs no more than the view holds.
    void InvalidateRing(float ringRadius, COutlineSink& sink) const;
    void InvalidateEllipse(COutlineSink& sink, const gCRect& clip) const;
    void InvalidateSpray(const gCFPoint box[4], COutlineSink& sink, const gCRect& clip) const;
    static void InvalidateSegment(gCFPoint a, gCFPoint b, COutlineSink& sink);

    // Painting into a 32-bit image, limited to dirty.
    void PaintRing(CImageBase* target, const gCRect& dirty, float ringRadius, COutlineShader& shader) const;
    void PaintEllipse(CImageBase* target, const gCRect& dirty, COutlineShader& shader) const;
    void PaintSpray(CImageBase* target, const gCRect& dirty, const gCFPoint box[4], COutlineShader& shader) const;
    static void PaintSegment(CImageBase* target, const gCRect& dirty, gCFPoint a, gCFPoint b, COutlineShader& shader);

    // Sine and cosine from the shared table; a negative angle gets a full turn added first.
    static void TableSinCos(float a, float* sine, float* cosine);

private:
    // The ellipse's band test for half-width w at offset (dx, dy); e and d out.
    bool EllipseBand(float dx, float dy, float w, float* e, float* d) const;
    // The spray shape's band test.
    bool SprayBand(float dx, float dy, float w, float* e, float* d) const;
};
