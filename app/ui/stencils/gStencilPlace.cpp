#include "app/ui/stencils/gStencilPlace.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/core/gCRandom.h"

namespace {

// Candidate centres are this far apart at most; a range holds at most this many steps.
constexpr float kGridStep = 8.0f;
constexpr int32_t kMaxSteps = 64;

struct Box {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// The range of centres along one axis that keeps a stencil of half size h, with room r, inside
// [lo, hi]; a stencil too long for it is centred.
void CentreRange(float lo, float hi, float h, float r, float* first, float* last)
{
    *first = lo + h + r;
    *last = hi - h - r;
    if (*first > *last) *first = *last = (lo + hi) * 0.5f;
}

// The area of a cover inside the stencil's box grown by the room.
float Overlap(const Box& b, const gCRect& c)
{
    const float w = std::min(b.right, float(c.right)) - std::max(b.left, float(c.left));
    const float h = std::min(b.bottom, float(c.bottom)) - std::max(b.top, float(c.top));
    return w > 0 && h > 0 ? w * h : 0.0f;
}

float Covered(const StencilPlaceRequest& q, gCFPoint c, float room)
{
    const Box b{c.x - q.size.x * 0.5f - room, c.y - q.size.y * 0.5f - room, c.x + q.size.x * 0.5f + room,
                c.y + q.size.y * 0.5f + room};
    float sum = 0;
    for (const gCRect& cover : q.covers) sum += Overlap(b, cover);
    return sum;
}

bool Inside(const StencilPlaceRequest& q, gCFPoint c, float room)
{
    const float hx = q.size.x * 0.5f + room, hy = q.size.y * 0.5f + room;
    return c.x - hx >= float(q.area.left) && c.x + hx <= float(q.area.right) && c.y - hy >= float(q.area.top) &&
           c.y + hy <= float(q.area.bottom);
}

// Evenly spread centres over the range that keeps the stencil (with room) in the area.
std::vector<gCFPoint> Candidates(const StencilPlaceRequest& q, float room)
{
    float x0, x1, y0, y1;
    CentreRange(float(q.area.left), float(q.area.right), q.size.x * 0.5f, room, &x0, &x1);
    CentreRange(float(q.area.top), float(q.area.bottom), q.size.y * 0.5f, room, &y0, &y1);
    const int32_t nx = std::clamp(int32_t((x1 - x0) / kGridStep), 0, kMaxSteps);
    const int32_t ny = std::clamp(int32_t((y1 - y0) / kGridStep), 0, kMaxSteps);
    std::vector<gCFPoint> out;
    out.reserve(size_t(nx + 1) * size_t(ny + 1));
    for (int32_t j = 0; j <= ny; ++j)
        for (int32_t i = 0; i <= nx; ++i)
            out.push_back({nx ? x0 + (x1 - x0) * float(i) / float(nx) : x0, ny ? y0 + (y1 - y0) * float(j) / float(ny) : y0});
    return out;
}

} // namespace

gCFPoint gChooseStencilCentre(const StencilPlaceRequest& q, gCRandom& random)
{
    if (q.area.right <= q.area.left || q.area.bottom <= q.area.top) return q.preferred;
    // With room first, then without; the manager's pick when it qualifies, else a random clear place.
    for (const float room : {kStencilPlaceRoom, 0.0f}) {
        if (Inside(q, q.preferred, room) && Covered(q, q.preferred, room) == 0.0f) return q.preferred;
        std::vector<gCFPoint> clear;
        for (const gCFPoint c : Candidates(q, room))
            if (Covered(q, c, room) == 0.0f) clear.push_back(c);
        if (!clear.empty()) {
            const size_t pick = std::min(clear.size() - 1, size_t(random.NextFloat() * float(clear.size())));
            return clear[pick];
        }
    }
    // Nowhere clear: the place inside the area that the panes cover least, nearest the pick on a tie.
    gCFPoint best = q.preferred;
    float bestCover = -1.0f, bestDistance = 0.0f;
    for (const gCFPoint c : Candidates(q, 0.0f)) {
        const float cover = Covered(q, c, 0.0f);
        const float dx = c.x - q.preferred.x, dy = c.y - q.preferred.y;
        const float distance = dx * dx + dy * dy;
        if (bestCover < 0.0f || cover < bestCover || (cover == bestCover && distance < bestDistance)) {
            best = c;
            bestCover = cover;
            bestDistance = distance;
        }
    }
    return best;
}
