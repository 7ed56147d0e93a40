/*
 * Keeps a region as a list of disjoint rectangles plus their bounds. AddRect drops listed
 * rectangles that the new one covers, then cuts the new rectangle into fragments that no listed
 * rectangle covers and appends them. CutRect removes an area by splitting each listed rectangle it
 * meets, and SplitAt holds the split-in-place step both of them use. Bounds grow by union when a
 * rectangle is added and are recomputed after removals. The only failures come from growing an
 * array.
 */
#include "framework/widgets/core/CRegion.h"

#include "framework/core/gResult.h"
#include "framework/imaging/gCompositing.h"

namespace {

// Edges count as inside, so a rectangle contains itself.
bool Contains(const gCRect& outer, const gCRect& inner)
{
    return outer.left <= inner.left && outer.right >= inner.right && outer.top <= inner.top &&
           outer.bottom >= inner.bottom;
}

// Replaces list[index] by the parts of it outside cut: the first part takes its place, the others
// are appended. A rectangle inside cut is removed (index then names the next one). Room for the
// appended parts is made before anything changes, so a failure leaves the rectangle whole.
// Returns 0 or 5; *removed tells the caller whether index must stay where it is.
int32_t SplitAt(gCArray<gCRect>& list, int32_t index, const gCRect& cut, bool* removed)
{
    // parts has room for four pieces, which is what is left of a rectangle when a cut lies inside
    // it.
    gCRect parts[4];
    // source is a copy, so growing the list below cannot leave it dangling.
    const gCRect source = list[index];
    const int32_t n = gSubtractRect(source, cut, parts);
    *removed = n == 0;
    if (n == 0) {
        list.RemoveAt(index);
        return kResultSuccess;
    }
    const int32_t count = list.Count();
    if (n > 1) {
        // The list grows once for all n − 1 extra parts before anything is written. If growing
        // fails, the entry at index is still whole.
        if (int32_t rc = list.SetCount(count + n - 1)) return rc;
        for (int32_t k = 1; k < n; ++k) list[count + k - 1] = parts[k];
    }
    list[index] = parts[0];
    return kResultSuccess;
}

} // namespace

CRegion::CRegion() = default;
CRegion::CRegion(const gCRect& rect) { (void)AddRect(rect); }
CRegion::CRegion(const CRegion& other) { *this = other; }
CRegion& CRegion::operator=(const CRegion& other)
{
    // Self-assignment returns at once, before the list is resized.
    if (this == &other) return *this;
    bounds = other.bounds;
    if (rects.SetCount(other.rects.Count()) != 0) {
        rects.Release();
        return *this;
    }
    for (int32_t i = 0; i < other.rects.Count(); ++i) rects[i] = other.rects[i];
    return *this;
}
CRegion::~CRegion() = default;

void CRegion::Empty()
{
    bounds = gCRect{};
    rects.Release();
}

int32_t CRegion::AddRect(const gCRect& rect)
{
    if (gRectIsEmpty(rect)) return kResultSuccess;
    // Empty bounds mean an empty region, so the first rectangle is stored as it is.
    if (gRectIsEmpty(bounds)) {
        if (int32_t rc = rects.Add(rect)) return rc;
        bounds = rect;
        return kResultSuccess;
    }
    // The bounds grow first. If rect turns out to be already covered, it lay inside the bounds
    // anyway.
    bounds.Union(&bounds, rect);

    bool overlap = false;
    for (int32_t i = 0; i < rects.Count();) {
        const gCRect& q = rects[i];
        if (Contains(q, rect)) return kResultSuccess;
        // Listed rectangles inside the new one are dropped, because the new rectangle's fragments
        // will cover them.
        if (Contains(rect, q)) {
            rects.RemoveAt(i);
            continue;
        }
        if (!overlap && gRectsMeet(q, rect)) overlap = true;
        ++i;
    }
    // With no overlap, the rectangle is appended whole.
    if (!overlap) return rects.Add(rect);

    // Cut rect into the fragments that no listed rectangle covers.
    gCArray<gCRect> fragments;
    if (int32_t rc = fragments.Add(rect)) return rc;
    for (int32_t i = 0; i < rects.Count() && fragments.Count() > 0; ++i) {
        const gCRect q = rects[i];
        int32_t turn = fragments.Count(); // fragments appended during this turn wait for the next q
        for (int32_t j = 0; j < turn;) {
            bool removed = false;
            if (int32_t rc = SplitAt(fragments, j, q, &removed)) return rc;
            // RemoveAt shifts the next fragment into slot j, so j stays and turn shrinks.
            // Fragments appended in this turn stay beyond turn.
            if (removed) --turn;
            else ++j;
        }
    }
    const int32_t count = rects.Count();
    // Example: adding {0,0,10,10} while the list holds {5,0,15,10} leaves the single fragment
    // {0,0,5,10}.
    const int32_t added = fragments.Count();
    if (added == 0) return kResultSuccess;
    // One growth for all fragments, so a failure adds none of them.
    if (int32_t rc = rects.SetCount(count + added)) return rc;
    for (int32_t k = 0; k < added; ++k) rects[count + k] = fragments[k];
    return kResultSuccess;
}

int32_t CRegion::AddRegion(const CRegion& other)
{
    // Keeps adding after a failure and returns the first error code.
    int32_t first = kResultSuccess;
    for (int32_t i = 0; i < other.rects.Count(); ++i) {
        const int32_t rc = AddRect(other.rects[i]);
        if (rc != kResultSuccess && first == kResultSuccess) first = rc;
    }
    return first;
}

// Removes rect's area from the list without touching the bounds. *changed tells whether anything
// was removed or cut.
int32_t CRegion::CutRect(const gCRect& rect, bool* changed)
{
    bool overlap = false;
    for (int32_t i = 0; i < rects.Count();) {
        const gCRect& q = rects[i];
        // Rectangles that lie wholly inside the cut are removed before any splitting.
        if (Contains(rect, q)) {
            rects.RemoveAt(i);
            *changed = true;
            continue;
        }
        if (!overlap && gRectsMeet(q, rect)) overlap = true;
        ++i;
    }
    if (!overlap) return kResultSuccess;
    *changed = true;
    int32_t listed = rects.Count(); // parts appended here lie outside rect already
    for (int32_t i = 0; i < listed;) {
        bool removed = false;
        if (int32_t rc = SplitAt(rects, i, rect, &removed)) return rc;
        // A part that is wholly cut away shifts the next listed rectangle into slot i.
        if (removed) --listed;
        else ++i;
    }
    return kResultSuccess;
}

int32_t CRegion::SubtractRect(const gCRect& rect)
{
    if (gRectIsEmpty(rect) || IsEmpty()) return kResultSuccess;
    bool changed = false;
    const int32_t rc = CutRect(rect, &changed);
    // The bounds are recomputed only when something was removed or cut.
    if (changed) RecomputeBounds();
    return rc;
}

int32_t CRegion::Subtract(const CRegion& other)
{
    bool changed = false;
    int32_t rc = kResultSuccess;
    // Stops at the first failure. The bounds are still recomputed, so they match whatever was cut
    // so far.
    for (int32_t i = 0; i < other.rects.Count() && rc == kResultSuccess; ++i) {
        if (!gRectIsEmpty(other.rects[i])) rc = CutRect(other.rects[i], &changed);
    }
    RecomputeBounds();
    return rc;
}

int32_t CRegion::IntersectRect(const gCRect& rect)
{
    if (gRectIsEmpty(rect) || IsEmpty()) return 0;
    for (int32_t i = 0; i < rects.Count();) {
        gCRect& q = rects[i];
        // Rectangles already inside rect are kept as they are. The others are clipped, and clipped
        // ones that become empty are dropped. Clipping disjoint rectangles keeps them disjoint.
        if (!Contains(rect, q)) {
            q = q & rect;
            if (gRectIsEmpty(q)) {
                rects.RemoveAt(i);
                continue;
            }
        }
        ++i;
    }
    RecomputeBounds();
    return IsEmpty() ? 0 : 1;
}

void CRegion::Offset(const gCPoint& delta)
{
    if (IsEmpty()) return;
    // The bounds and every rectangle move by the same delta. An empty region is left untouched.
    bounds = bounds + delta;
    for (gCRect& r : rects) r = r + delta;
}

void CRegion::RecomputeBounds()
{
    if (IsEmpty()) {
        bounds = gCRect{};
        return;
    }
    // The union starts from the first rectangle, so empty default bounds never enter it.
    gCRect u = rects[0];
    for (int32_t i = 1; i < rects.Count(); ++i) u.Union(&u, rects[i]);
    bounds = u;
}

int32_t CRegion::GetRects(gCArray<gCRect>& out) const
{
    // out is resized to exactly the region's count, and its earlier contents are overwritten.
    if (int32_t rc = out.SetCount(rects.Count())) return rc;
    for (int32_t i = 0; i < rects.Count(); ++i) out[i] = rects[i];
    return kResultSuccess;
}
