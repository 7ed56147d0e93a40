#include "framework/widgets/core/CRegion.h"

CRegion::CRegion() = default;
CRegion::CRegion(const gCRect& rect) { (void)AddRect(rect); }
CRegion::CRegion(const CRegion& other) { *this = other; }
CRegion& CRegion::operator=(const CRegion& other)
{
    if (this == &other) return *this;
    bounds = other.bounds;
    if (rects.SetCount(other.rects.Count()) != 0) {
        rects.Release();
        return *this;
    }
    for (int32_t i = 0; i < other.rects.Count(); ++i) rects[i] = other.rects.GetAt(i);
    return *this;
}
CRegion::~CRegion() = default;

void CRegion::Empty()
{
    bounds = gCRect{};
    rects.Release();
}

int32_t CRegion::AddRect(const gCRect& rect) { return 0; }
int32_t CRegion::AddRegion(const CRegion& other) { return 0; }
int32_t CRegion::SubtractRect(const gCRect& rect) { return 0; }
int32_t CRegion::Subtract(const CRegion& other) { return 0; }
int32_t CRegion::IntersectRect(const gCRect& rect) { return 0; }
void CRegion::Offset(const gCPoint& delta) {}
void CRegion::RecomputeBounds() {}
int32_t CRegion::GetRects(gCArray<gCRect>& out) const { return 0; }
