// Where a new stencil goes when the manager chooses: its own pick while that is clear, else a place
// drawn from the clear part of the visible canvas, with room around it where there is room.
#include "app/ui/stencils/gStencilPlace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/gCRandom.h"

namespace {

struct Placed {
    float left, top, right, bottom;
};

Placed Around(gCFPoint c, gCFPoint size, float room = 0.0f)
{
    return {c.x - size.x / 2 - room, c.y - size.y / 2 - room, c.x + size.x / 2 + room, c.y + size.y / 2 + room};
}

bool Inside(const Placed& p, const gCRect& area)
{
    return p.left >= float(area.left) && p.top >= float(area.top) && p.right <= float(area.right) &&
           p.bottom <= float(area.bottom);
}

bool Meets(const Placed& p, const gCRect& r)
{
    return p.left < float(r.right) && float(r.left) < p.right && p.top < float(r.bottom) && float(r.top) < p.bottom;
}

TEST(StencilPlace, APickThatIsClearStaysAndOneThatIsNotMovesIntoTheClear)
{
    // A window of 1024 x 768 with the panes of the main window and the stencil picker open.
    const gCRect area{0, 0, 1024, 768};
    const std::vector<gCRect> panes = {{0, 0, 157, 157},    {160, 0, 948, 30},  {426, 30, 685, 95},
                                       {0, 213, 81, 595},   {0, 598, 241, 768}, {869, 448, 1024, 567},
                                       {302, 194, 722, 574}};
    struct Case {
        const char* name;
        gCFPoint size;
        gCFPoint pick;
        bool kept;     // the pick is taken as it is
        bool withRoom; // the place keeps the room free around the stencil
    };
    const Case cases[] = {
        {"clear, but no room to the window's edge", {200, 100}, {800, 700}, false, true},
        {"half off the right edge", {373, 73}, {950, 300}, false, true},
        {"under the picker, room for it alone beside it", {280, 280}, {500, 400}, false, false},
        {"under the layer panel", {120, 90}, {940, 500}, false, true},
        {"well clear", {100, 60}, {820, 250}, true, true},
    };
    for (const Case& c : cases) {
        gCRandom random;
        random.s1 = 12345;
        random.s2 = 678;
        for (int32_t run = 0; run < 20; ++run) {
            StencilPlaceRequest q;
            q.area = area;
            q.size = c.size;
            q.preferred = c.pick;
            q.covers = panes;
            const gCFPoint at = gChooseStencilCentre(q, random);
            const Placed p = Around(at, c.size);
            EXPECT_TRUE(Inside(p, area)) << c.name;
            for (const gCRect& pane : panes) {
                EXPECT_FALSE(Meets(p, pane)) << c.name << " meets " << pane.left << "," << pane.top;
                if (c.withRoom) EXPECT_FALSE(Meets(Around(at, c.size, kStencilPlaceRoom), pane)) << c.name;
            }
            if (c.kept) EXPECT_TRUE(at == c.pick) << c.name;
        }
    }
}

TEST(StencilPlace, WithoutAClearPlaceTheLeastCoveredOneInsideTheCanvas)
{
    gCRandom random;
    struct Case {
        const char* name;
        gCRect area;
        gCFPoint size;
        std::vector<gCRect> covers;
        gCFPoint expected;
    };
    const Case cases[] = {
        // Too big for the canvas: centred on it.
        {"too big", {0, 0, 400, 300}, {500, 400}, {}, {200, 150}},
        // Room for the stencil only in the one free column beside a pane: without the room.
        {"no room to spare", {0, 0, 400, 300}, {300, 300}, {{300, 0, 400, 300}}, {150, 150}},
        // A pane over the whole canvas but its right 50 px: the stencil's right part is in the clear.
        {"covered everywhere", {0, 0, 400, 300}, {100, 140}, {{0, 0, 350, 300}}, {350, 150}},
    };
    for (const Case& c : cases) {
        StencilPlaceRequest q;
        q.area = c.area;
        q.size = c.size;
        q.preferred = {c.area.Centre().x + 0.0f, c.area.Centre().y + 0.0f};
        q.covers = c.covers;
        const gCFPoint at = gChooseStencilCentre(q, random);
        EXPECT_FLOAT_EQ(at.x, c.expected.x) << c.name;
        EXPECT_FLOAT_EQ(at.y, c.expected.y) << c.name;
    }
}

} // namespace
