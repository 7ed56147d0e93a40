#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/paint/CPaintCellNav.h"
#include "app/tools/engine/CToolBase.h"
#include "app/tools/engine/CToolColourSource.h"
#include "tests/support/DabCellProbe.h"
#include "tests/support/PaintCells.h"
#include "tests/support/ToolCanvasDouble.h"

namespace {

using testsupport::MakeCell;
using testsupport::ToolCanvasDouble;

// Packed cell fields are copied out before they are compared.
template <class T> T Field(T value) { return value; }

struct Pickup {
    int32_t index = 0;
    bool onCanvas = false;
    CPaintCell sample;
};

// A tool that picks up paint and records what each head slot was offered.
class PickupProbe : public testsupport::DabCellProbe {
public:
    PickupProbe() { picksUp = 1; }
    void OnPickupSample(const CPaintCell* sample, CHeadSample* slot, int32_t index) override
    {
        seen.push_back({index, sample != nullptr, sample ? *sample : CPaintCell{}});
        if (sample) slot->colour = sample->colour;
    }
    std::vector<Pickup> seen;
};

struct Canvas {
    CPaintCellMap map;
    std::unique_ptr<CPaintCellNav> nav;
    CStrokeContext context;
    ToolCanvasDouble canvas{64, 48};
    PickupProbe tool;

    Canvas()
    {
        EXPECT_EQ(map.SetSize(64, 48), 0);
        nav = std::make_unique<CPaintCellNav>(&map, nullptr);
        context.cells = nav.get();
    }
    void Head(gCFPoint left, gCFPoint right)
    {
        tool.Current().mLeftEdge = left;
        tool.Current().mRightEdge = right;
    }
    const Pickup* Slot(int32_t index) const
    {
        for (const Pickup& p : tool.seen)
            if (p.index == index) return &p;
        return nullptr;
    }
};

TEST(HeadPickup, ShortHeadSamplesNothingButPassesItsPaintOn)
{
    Canvas c;
    c.tool.Current().mHead[3].colour = 0xFF112233u;
    c.Head({10.0f, 10.0f}, {10.9f, 10.0f});
    c.tool.PickupCycle(&c.canvas, &c.context);
    EXPECT_TRUE(c.tool.seen.empty());
    EXPECT_EQ(c.tool.Previous().mHead[3].colour, 0xFF112233u);
    EXPECT_EQ(c.tool.pickups, 1);

    // A tool that does not pick up leaves both heads as they are.
    Canvas d;
    d.tool.picksUp = 0;
    d.tool.Current().mHead[3].colour = 0xFF112233u;
    d.Head({10.0f, 10.0f}, {40.0f, 10.0f});
    d.tool.PickupCycle(&d.canvas, &d.context);
    EXPECT_TRUE(d.tool.seen.empty());
    EXPECT_EQ(d.tool.Previous().mHead[3].colour, 0u);
}

TEST(HeadPickup, SlotsOffTheCanvasOrOnItsLastRowGetNothing)
{
    // The head runs from x = -12 to x = 108 at y = 20: one slot per cell, 12 before the canvas, and
    // the slots at x >= 63 (the last column and beyond) off it too.
    Canvas c;
    ASSERT_TRUE(testsupport::PutCell(c.map, 20, 20, MakeCell(0xFF00FF00u)));
    c.Head({-12.0f, 20.0f}, {108.0f, 20.0f});
    c.tool.PickupCycle(&c.canvas, &c.context);
    ASSERT_EQ(c.tool.seen.size(), 120u);
    for (const Pickup& p : c.tool.seen) {
        const int32_t x = p.index - 12;
        EXPECT_EQ(p.onCanvas, x >= 0 && x < 63) << p.index;
    }
    EXPECT_EQ(Field(c.Slot(32)->sample.colour), 0xFF00FF00u);

    // On the last row the whole head is off the canvas.
    c.tool.seen.clear();
    c.Head({0.0f, 47.0f}, {60.0f, 47.0f});
    c.tool.PickupCycle(&c.canvas, &c.context);
    for (const Pickup& p : c.tool.seen) EXPECT_FALSE(p.onCanvas);
}

TEST(HeadPickup, ReversedHeadFillsItsSlotsFromTheOtherEnd)
{
    Canvas c;
    ASSERT_TRUE(testsupport::PutCell(c.map, 2, 5, MakeCell(0xFFFF0000u)));
    ASSERT_TRUE(testsupport::PutCell(c.map, 3, 5, MakeCell(0xFFFF0000u)));
    c.Head({2.0f, 5.0f}, {62.0f, 5.0f});
    c.tool.HeadReversed() = 1;
    c.tool.PickupCycle(&c.canvas, &c.context);
    ASSERT_EQ(c.tool.seen.size(), 120u);
    EXPECT_EQ(c.tool.seen[0].index, 119); // the first position sampled, at the left edge point
    EXPECT_EQ(Field(c.Slot(119)->sample.colour), 0xFFFF0000u);
    EXPECT_EQ(Field(c.Slot(0)->sample.colour), 0u);
}

TEST(HeadPickup, BilinearSampleThinsTransparentCornersWithoutDarkening)
{
    const struct {
        uint32_t c00, c10, c01, c11;
        uint32_t expected; // sampled half way between the four cells
    } cases[] = {
        {0, 0, 0, 0, 0},
        {0xFF804020u, 0xFF804020u, 0xFF804020u, 0xFF804020u, 0xFF804020u},
        {0x00000000u, 0xFF804020u, 0xFF804020u, 0xFF804020u, 0xBF804020u},
        {0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFF7F7F7Fu},
    };
    for (const auto& t : cases) {
        Canvas c;
        (void)testsupport::PutCell(c.map, 10, 10, MakeCell(t.c00, 100, 0, 10, 20));
        (void)testsupport::PutCell(c.map, 11, 10, MakeCell(t.c10, 200, 0, 30, 40));
        (void)testsupport::PutCell(c.map, 10, 11, MakeCell(t.c01, 100, 0, 10, 20));
        (void)testsupport::PutCell(c.map, 11, 11, MakeCell(t.c11, 200, 0, 30, 40));
        c.Head({10.5f, 10.5f}, {130.5f, 10.5f});
        c.tool.PickupCycle(&c.canvas, &c.context);
        const Pickup* p = c.Slot(0);
        ASSERT_TRUE(p && p->onCanvas);
        EXPECT_EQ(Field(p->sample.colour), t.expected) << std::hex << t.c00;
        EXPECT_EQ(Field(p->sample.thickness), 150);
        EXPECT_EQ(Field(p->sample.shine), 20);
        EXPECT_EQ(Field(p->sample.colourValue), 30);
    }
}

TEST(HeadPickup, SmoothingSpreadsPaintToItsNeighbours)
{
    PickupProbe tool;
    CHeadSample* head = tool.Current().mHead;
    head[10] = {0xFF808080u, 7, 100, 50, 60};
    head[20] = {0xFF000000u, 7, 80, 8, 4};
    head[21] = {0xFFFFFFFFu, 7, 40, 4, 8};
    head[0] = {0xFF102030u, 7, 30, 6, 9};
    tool.ProcessHead();
    // A painted slot between two empty ones keeps its amounts; its colour keeps the hue at half alpha.
    EXPECT_EQ(head[10].load, 100);
    EXPECT_EQ(head[10].shine, 50u);
    EXPECT_EQ(head[10].colour, 0x7F808080u);
    EXPECT_EQ(head[10].thickness, 7);
    // An empty slot beside one painted slot takes half the load, all the shine and colour value.
    EXPECT_EQ(head[9].load, 50);
    EXPECT_EQ(head[9].shine, 50u);
    EXPECT_EQ(head[9].colourValue, 60u);
    EXPECT_EQ(head[9].colour >> 24, 0x3Fu);
    // Two painted neighbours: (q + 2 cur) / 3 with one, [1 2 1] / 4 on premultiplied colour.
    EXPECT_EQ(head[20].load, (40 + 2 * 80) / 3);
    EXPECT_EQ(head[20].colour, 0xBF555555u);
    // The first slot counts itself as its left neighbour.
    EXPECT_EQ(head[0].load, (30 + 2 * 30) / 3);
    EXPECT_EQ(head[0].colour, 0xBF102030u);
}

TEST(HeadPickup, ReadOutBlendsTheStartAndEndHeads)
{
    PickupProbe tool;
    for (int32_t k = 0; k < kHeadSlots; ++k) {
        tool.Previous().mHead[k] = {0xFF000000u, 100, 0, 10, 200};
        tool.Current().mHead[k] = {0xFFFFFFFFu, 300, 0, 30, 100};
        tool.Profile()[k] = {float(k), 0.0f};
    }
    CPaintCell out;
    float profile = 0.0f;
    // A long head interpolates; along 1 gives 255/256 of the end head, not the end head itself.
    tool.CellFromHead(&out, &profile, 1.0f, 0.5f, 240.0f);
    EXPECT_EQ(Field(out.colour), 0xFFFEFEFEu);
    EXPECT_EQ(Field(out.thickness), 299);
    EXPECT_EQ(Field(out.shine), 29);
    EXPECT_NEAR(profile, 59.0f, 0.01f);
    tool.CellFromHead(&out, &profile, 0.0f, 0.5f, 240.0f);
    EXPECT_EQ(Field(out.colour), 0xFF000000u);
    EXPECT_EQ(Field(out.thickness), 100);

    // A short head averages each head over the cell's window and blends by along.
    tool.CellFromHead(&out, &profile, 0.25f, 0.5f, 20.0f);
    EXPECT_EQ(Field(out.colour), 0xFF404040u);
    EXPECT_EQ(Field(out.thickness), 150);
    EXPECT_EQ(Field(out.shine), 15);
    EXPECT_EQ(Field(out.colourValue), 175);

    // Only one head carrying paint: its paint thinned by the share of the other.
    for (CHeadSample& s : tool.Previous().mHead) s.colour = 0;
    tool.CellFromHead(&out, &profile, 0.25f, 0.5f, 20.0f);
    EXPECT_EQ(Field(out.colour) >> 24, 64u);
    EXPECT_EQ(Field(out.colour) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(Field(out.thickness), 75);
    for (CHeadSample& s : tool.Current().mHead) s.colour = 0;
    tool.CellFromHead(&out, &profile, 0.25f, 0.5f, 20.0f);
    EXPECT_EQ(Field(out.colour), 0u);
    EXPECT_EQ(Field(out.thickness), 0);
}

class FixedColour : public CToolColourSource {
public:
    void GetColour(uint32_t* colour) override { *colour = 0x00ABCDEFu; }
    float GetColourValue() override { return 0.0f; }
};

TEST(HeadPickup, BaseHeadFillCopiesTheToolColourAlphaIncluded)
{
    FixedColour colour;
    CToolColourSource* previous = gSetToolColourSource(&colour);
    testsupport::DabCellProbe tool;
    tool.Current().mHead[7].load = 9;
    tool.FillHeadColour();
    (void)gSetToolColourSource(previous);
    for (const CHeadSample& s : tool.Current().mHead) {
        EXPECT_EQ(s.colour, 0x00ABCDEFu); // alpha 0: the slots carry nothing
        EXPECT_EQ(s.thickness, 5);
        EXPECT_EQ(s.load, 0);
        EXPECT_EQ(s.shine, 0u);
        EXPECT_EQ(s.colourValue, 0u);
    }
}

} // namespace
