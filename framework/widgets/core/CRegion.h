#pragma once
// CRegion: a set of pixels as a list of pairwise disjoint, non-empty rectangles and their bounds.
// Rectangles are never merged; their order is the order in which they were added or split, which
// the dirty-area and scrolling code relies on.
#include <cstdint>

#include "framework/core/gCArray.h"
#include "framework/core/gCBaseObject.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gCRect.h"

class CRegion : public gCBaseObject {
public:
    CRegion();
    explicit CRegion(const gCRect& rect);
    // Without memory for the list the copy keeps the bounds and no rectangles.
    CRegion(const CRegion& other);
    CRegion& operator=(const CRegion& other);
    virtual ~CRegion();

    void Empty();
    // Each returns 0, or 5 when the list cannot grow (the region stays disjoint).
    [[nodiscard]] int32_t AddRect(const gCRect& rect);
    [[nodiscard]] int32_t AddRegion(const CRegion& other);
    [[nodiscard]] int32_t SubtractRect(const gCRect& rect);
    [[nodiscard]] int32_t Subtract(const CRegion& other);
    // Keeps the area inside rect: 1 when some area remains, else 0 (an empty rect or region: 0 and
    // the region is left as it was).
    int32_t IntersectRect(const gCRect& rect);
    void Offset(const gCPoint& delta);
    void RecomputeBounds();
    gCRect GetRect(int32_t index) const { return rects.GetAt(index); }
    [[nodiscard]] int32_t GetRects(gCArray<gCRect>& out) const;

    int32_t Count() const { return rects.Count(); }
    bool IsEmpty() const { return rects.Count() == 0; }

    gCRect bounds{};
    gCArray<gCRect> rects; // grows by the default rule

private:
    [[nodiscard]] int32_t CutRect(const gCRect& rect, bool* changed);
};

// Whether two rectangles share pixels (touching along an edge is not meeting).
inline bool gRectsMeet(const gCRect& a, const gCRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

inline bool gRectIsEmpty(const gCRect& r) { return r.left >= r.right || r.top >= r.bottom; }
