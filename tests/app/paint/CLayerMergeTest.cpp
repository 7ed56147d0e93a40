// Row compositing of layers and group markers, and the merge of a run of entries into one layer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/paint/CGammaTable.h"
#include "app/paint/CLayerBlend.h"
#include "app/paint/CLayerManager.h"
#include "app/paint/CLayerMerge.h"
#include "framework/core/gAlloc.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "tests/support/LayerStackDoubles.h"
#include "tests/support/PaintCells.h"

using testsupport::CellAt;
using testsupport::Build;
using testsupport::LayerStackRig;
using testsupport::MakeCell;
using testsupport::PutCell;
using namespace testsupport::kinds;

namespace {

constexpr int32_t W = 8;

class LayerMergeTest : public ::testing::Test {
protected:
    void SetUp() override { gInitGammaTable(); }
    CLayer* Paint(int32_t i) { return CLayerManager::AsPaintLayer(rig.stack.GetLayer(i)); }
    // A paint layer that shows only its paint (no paper).
    CLayer* Bare(int32_t i)
    {
        CLayer* layer = Paint(i);
        layer->SetPaperOpacity(0.0f);
        return layer;
    }
    // Composites row 0 of the whole stack bottom-up into a transparent row, as the merge and the
    // renderer walk it.
    void CompositeStack(CPixel* row)
    {
        for (int32_t x = 0; x < W; ++x) row[x] = 0;
        CPixel* current = row;
        float opacity = 1.0f;
        for (int32_t i = 0; i < rig.stack.GetCount(); ++i) {
            CLayerBase* e = rig.stack.GetLayer(i);
            if (CLayer* layer = CLayerManager::AsPaintLayer(e)) (void)layer->CompositeRow(i, 0, current, opacity, W);
            else e->Composite(&rig.stack.layers, i, 0, &current, &opacity, W);
        }
        EXPECT_EQ(current, row);
    }
    // Merges the pair of entries and checks that row 0 shows what it showed before.
    void ExpectMergeKeepsTheComposite(int32_t first, int32_t last)
    {
        rig.stack.UpdateGroupStates();
        CPixel before[W];
        CompositeStack(before);
        const int32_t count = rig.stack.GetCount();
        int32_t pair[2] = {first, last};
        ASSERT_EQ(rig.stack.MergeRange(pair, 0), 0);
        ASSERT_EQ(rig.stack.GetCount(), count - 1);
        CPixel after[W];
        CompositeStack(after);
        ExpectRowsAgree(before, after);
    }
    // A merge keeps what the stack showed, within the rounding of compositing twice.
    static void ExpectRowsAgree(const CPixel* before, const CPixel* after)
    {
        for (int32_t x = 0; x < W; ++x)
            for (int32_t shift = 0; shift < 32; shift += 8)
                EXPECT_LE(std::abs(int32_t((before[x] >> shift) & 255) - int32_t((after[x] >> shift) & 255)), 3)
                    << "x " << x << " shift " << shift << std::hex << " " << before[x] << " " << after[x];
    }
    LayerStackRig rig{W, 1};
};

TEST_F(LayerMergeTest, CompositeRowSkipsInvisibleLayers)
{
    Build(rig, {P, E, P, S1});
    CLayer* layer = Paint(0);
    CPixel row[W] = {};
    struct Case {
        float opacity;
        int32_t visible;
        float groupOpacity;
    } cases[] = {{0.001f, 1, 1.0f}, {1.0f, 0, 1.0f}};
    for (const Case& c : cases) {
        layer->SetOpacity(c.opacity);
        layer->SetVisible(c.visible);
        rig.stack.UpdateGroupStates();
        EXPECT_EQ(layer->CompositeRow(0, 0, row, 1.0f, W), 0);
        EXPECT_EQ(row[0], 0u);
    }
    CLayer* member = Paint(2);
    rig.stack.GetLayer(3)->SetOpacity(0.0f);
    rig.stack.UpdateGroupStates();
    (void)member->CompositeRow(2, 0, row, 1.0f, W);
    EXPECT_EQ(row[3], 0u);
    member->SetPaperOpacity(0.0f);
    rig.stack.GetLayer(3)->SetOpacity(1.0f);
    rig.stack.UpdateGroupStates();
    (void)member->CompositeRow(2, 0, row, 1.0f, W); // no cells, no paper: nothing
    EXPECT_EQ(row[3], 0u);
}

TEST_F(LayerMergeTest, CompositeRowLaysTheOpaquePaperUnderAbsentCells)
{
    Build(rig, {P});
    CPixel row[W] = {};
    (void)Paint(0)->CompositeRow(0, 0, row, 1.0f, W);
    for (CPixel p : row) EXPECT_EQ(p, 0xFFFFFFFAu);
    ASSERT_TRUE(PutCell(Paint(0)->cells, 2, 0, MakeCell(0xFF204060u)));
    (void)Paint(0)->CompositeRow(0, 0, row, 1.0f, W);
    EXPECT_EQ(row[2], 0xFF204060u);
}

TEST_F(LayerMergeTest, GroupEndPointingAtAPaintLayerDoesNothing)
{
    Build(rig, {P, E, P});
    rig.stack.GetLayer(1)->groupStart = 0;
    CPixel row[W] = {};
    CPixel* current = row;
    float opacity = 1.0f;
    rig.stack.GetLayer(1)->Composite(&rig.stack.layers, 1, 0, &current, &opacity, W);
    EXPECT_EQ(current, row);
    EXPECT_EQ(opacity, 1.0f);
}

TEST_F(LayerMergeTest, PassThroughGroupScalesTheRunningOpacityAndRestoresIt)
{
    Build(rig, {P, E, P, S1});
    CLayerBase* start = rig.stack.GetLayer(3);
    start->SetOpacity(0.5f);
    rig.stack.UpdateGroupStates();
    CPixel row[W] = {};
    CPixel* current = row;
    float opacity = 0.8f;
    rig.stack.GetLayer(1)->Composite(&rig.stack.layers, 1, 0, &current, &opacity, W);
    EXPECT_FLOAT_EQ(opacity, 0.4f);
    EXPECT_EQ(current, row);
    start->Composite(&rig.stack.layers, 3, 0, &current, &opacity, W);
    EXPECT_FLOAT_EQ(opacity, 0.8f);
}

TEST_F(LayerMergeTest, HiddenGroupDropsItsMembersButRestoresTheRow)
{
    Build(rig, {P, E, P, S1});
    CLayerBase* start = rig.stack.GetLayer(3);
    start->SetBlendMode(kLayerBlendNormal);
    start->SetVisible(0);
    Bare(0);
    ASSERT_TRUE(PutCell(Bare(2)->cells, 1, 0, MakeCell(0xFFFF0000u)));
    rig.stack.UpdateGroupStates();
    CPixel row[W] = {};
    CompositeStack(row);
    EXPECT_EQ(row[1], 0u);
    start->SetVisible(1);
    rig.stack.UpdateGroupStates();
    CompositeStack(row);
    EXPECT_EQ(row[1], 0xFFFF0000u);
}

TEST_F(LayerMergeTest, TwoLayersOfOneModeKeepIt)
{
    Build(rig, {P, P, P});
    ASSERT_TRUE(PutCell(Paint(0)->cells, 0, 0, MakeCell(0xFF0000FFu)));
    CLayer* lower = Bare(1);
    CLayer* upper = Bare(2);
    lower->SetBlendMode(kLayerBlendMultiply);
    upper->SetBlendMode(kLayerBlendMultiply);
    ASSERT_TRUE(PutCell(lower->cells, 0, 0, MakeCell(0xFF808080u)));
    ASSERT_TRUE(PutCell(upper->cells, 0, 0, MakeCell(0xFFFFFFFFu)));
    CLayerMerge merge;
    ASSERT_EQ(merge.Prepare(upper, rig.stack.layers, 2, 1), 0);
    ASSERT_TRUE(merge.IsReady());
    EXPECT_EQ(merge.GetScopeStart(), 1); // the layers below are not the backdrop
    ASSERT_EQ(merge.Run(nullptr), 0);
    merge.Commit();
    EXPECT_EQ(upper->GetBlendMode(), kLayerBlendMultiply);
    // White multiplied over grey, without the blue bottom layer: still grey (linear-light rounding).
    const uint32_t grey = CellAt(upper->cells, 0, 0).colour;
    EXPECT_EQ(grey >> 24, 0xFFu);
    for (int32_t shift : {0, 8, 16}) EXPECT_NEAR(int32_t((grey >> shift) & 255), 0x80, 1);
    EXPECT_TRUE(rig.log.Has("backdrop:FF00108A"));

    upper->SetBlendMode(kLayerBlendScreen);
    CLayerMerge mixed;
    ASSERT_EQ(mixed.Prepare(upper, rig.stack.layers, 1, 2), 0);
    EXPECT_EQ(mixed.GetResultMode(), kLayerBlendNormal);
    EXPECT_EQ(mixed.GetScopeStart(), 0);
}

TEST_F(LayerMergeTest, MergeLayersMergesIntoAnEntryOfTheRun)
{
    Build(rig, {P, P});
    CLayer* lower = Bare(0);
    CLayer* upper = Bare(1);
    ASSERT_TRUE(PutCell(lower->cells, 1, 0, MakeCell(0xFFFF0000u)));
    ASSERT_TRUE(PutCell(upper->cells, 2, 0, MakeCell(0xFF0000FFu)));
    EXPECT_EQ(upper->MergeLayers(rig.stack.layers, 1, 1, nullptr), 0); // a run of one: nothing to do
    EXPECT_EQ(CellAt(upper->cells, 1, 0).colour, 0u);
    ASSERT_EQ(upper->MergeLayers(rig.stack.layers, 1, 0, nullptr), 0);
    EXPECT_EQ(CellAt(upper->cells, 1, 0).colour, 0xFFFF0000u);
    EXPECT_EQ(CellAt(upper->cells, 2, 0).colour, 0xFF0000FFu);
    EXPECT_EQ(CellAt(lower->cells, 1, 0).colour, 0xFFFF0000u); // the other entries stay the caller's
    EXPECT_EQ(rig.stack.GetCount(), 2);
}

TEST_F(LayerMergeTest, OneGroupTakesTheGroupModeAndBadStructuresAreRefused)
{
    Build(rig, {P, E, P, S1});
    CLayerMerge pass;
    ASSERT_EQ(pass.Prepare(Paint(2), rig.stack.layers, 1, 3), 0);
    EXPECT_EQ(pass.GetResultMode(), kLayerBlendNormal); // pass-through gives 0
    rig.stack.GetLayer(3)->SetBlendMode(kLayerBlendScreen);
    CLayerMerge screen;
    ASSERT_EQ(screen.Prepare(Paint(2), rig.stack.layers, 1, 3), 0);
    EXPECT_EQ(screen.GetResultMode(), kLayerBlendScreen);

    rig.stack.GetLayer(2)->groupStart = 2; // names a start at the run's top index
    CLayerMerge bad;
    EXPECT_EQ(bad.Prepare(Paint(2), rig.stack.layers, 1, 2), 1);
    rig.stack.GetLayer(2)->groupStart = 3;
    rig.stack.GetLayer(3)->SetBlendMode(kLayerBlendNormal);
    rig.stack.GetLayer(3)->groupStart = 0; // an enclosing start below the run
    CLayerMerge chain;
    EXPECT_EQ(chain.Prepare(Paint(2), rig.stack.layers, 1, 2), 1);
}

// Rows are as wide as the target: an entry of another width is refused as a bad parameter, and a row
// compositor handed a row of another width writes nothing.
TEST_F(LayerMergeTest, WidthMismatchIsRefused)
{
    Build(rig, {P, P});
    ASSERT_EQ(Paint(0)->SetSize(W + 4, 1), 0);
    CLayerMerge merge;
    EXPECT_EQ(merge.Prepare(Paint(1), rig.stack.layers, 0, 1), kResultBadParameter);
    EXPECT_FALSE(merge.IsReady());

    CPixel row[W + 4] = {};
    EXPECT_EQ(Paint(0)->CompositeRow(0, 0, row, 1.0f, W), kResultBadParameter);
    for (CPixel p : row) EXPECT_EQ(p, 0u);
    LayerStackRig groups{W, 1};
    Build(groups, {E, P, S1});
    ASSERT_EQ(groups.stack.GetLayer(2)->SetSize(W + 4, 1), 0); // the start marker's group row is wider
    CPixel* current = row;
    float opacity = 1.0f;
    groups.stack.GetLayer(2)->SetBlendMode(kLayerBlendNormal);
    groups.stack.GetLayer(0)->Composite(&groups.stack.layers, 0, 0, &current, &opacity, W);
    EXPECT_EQ(current, row); // not redirected into a row of another width
}

TEST_F(LayerMergeTest, FlattenKeepsTheBottomPaperWhenNothingCoversIt)
{
    Build(rig, {P, P});
    CLayer* bottom = Paint(0);
    CImage8* grain = new CImage8(2, 2);
    ASSERT_EQ(rig.stack.texturePool.Add(grain), 0);
    bottom->SetPaperTexture(grain);
    bottom->SetPaperColour(0xFFE0D0C0u);
    ASSERT_TRUE(PutCell(bottom->cells, 4, 0, MakeCell(0x80FF0000u)));
    CLayer* top = Bare(1);
    ASSERT_TRUE(PutCell(top->cells, 5, 0, MakeCell(0xFF00FF00u)));

    ASSERT_EQ(rig.stack.FlattenAll(1), 0);
    CLayer* flat = Paint(0);
    EXPECT_EQ(flat->GetPaperTexture(), grain);
    EXPECT_EQ(flat->GetPaperColour(), 0xFFE0D0C0u);
    EXPECT_EQ(flat->GetPaperOpacity(), 1.0f);
    EXPECT_EQ(CellAt(flat->cells, 4, 0).colour, 0x80FF0000u); // the paper is not baked in
    EXPECT_EQ(CellAt(flat->cells, 5, 0).colour, 0xFF00FF00u);
    EXPECT_EQ(CellAt(flat->cells, 0, 0).colour, 0u);
}

TEST_F(LayerMergeTest, FlattenBakesThePaperWhenALayerCoversIt)
{
    Build(rig, {P, P});
    Paint(0)->SetPaperColour(0xFF102030u);
    CLayer* top = Paint(1);
    top->SetPaperOpacity(0.5f);
    ASSERT_EQ(rig.stack.FlattenAll(0), 0);
    CLayer* flat = Paint(0);
    EXPECT_EQ(flat->GetPaperOpacity(), 0.0f);
    EXPECT_EQ(CellAt(flat->cells, 0, 0).colour >> 24, 0xFFu);
}

TEST_F(LayerMergeTest, MergePreservesTheCompositeWithinRounding)
{
    Build(rig, {P, P, P});
    Paint(0)->SetPaperColour(0xFFF0E8D0u);
    const uint32_t colours[W] = {0x40FF0000u, 0xFF00FF00u, 0x800000FFu, 0x00000000u,
                                 0xC0808080u, 0x20FFFFFFu, 0xFF102030u, 0x60ABCDEFu};
    for (int32_t x = 0; x < W; ++x) (void)PutCell(Paint(0)->cells, x, 0, MakeCell(colours[x]));
    CLayer* middle = Bare(1);
    CLayer* top = Bare(2);
    middle->SetOpacity(0.75f);
    for (int32_t x = 0; x < W; x += 2) (void)PutCell(middle->cells, x, 0, MakeCell(colours[W - 1 - x]));
    for (int32_t x = 1; x < W; x += 3) (void)PutCell(top->cells, x, 0, MakeCell(colours[(x * 3) % W]));
    ExpectMergeKeepsTheComposite(1, 2);
}

// A Multiply layer merged down onto the bottom layer: the result shows what the two showed, bare
// paper and paint alike (the paper is baked into the colours, the result is a Normal layer).
TEST_F(LayerMergeTest, MergingAMultiplyLayerDownPreservesTheComposite)
{
    Build(rig, {P, P});
    Paint(0)->SetPaperColour(0xFFF0E8D0u);
    const uint32_t colours[W] = {0x40FF0000u, 0xFF00FF00u, 0x800000FFu, 0x00000000u,
                                 0xC0808080u, 0x20FFFFFFu, 0xFF102030u, 0x60ABCDEFu};
    for (int32_t x = 0; x < W; x += 2) (void)PutCell(Paint(0)->cells, x, 0, MakeCell(colours[x]));
    CLayer* top = Paint(1);
    top->SetBlendMode(kLayerBlendMultiply);
    top->SetPaperOpacity(0.5f);
    for (int32_t x = 0; x < W; x += 3) (void)PutCell(top->cells, x, 0, MakeCell(colours[W - 1 - x]));
    ExpectMergeKeepsTheComposite(0, 1);
    EXPECT_EQ(Paint(0)->GetBlendMode(), kLayerBlendNormal);
}

TEST_F(LayerMergeTest, MergingAGroupPreservesTheComposite)
{
    Build(rig, {P, E, P, P, S1});
    Paint(0)->SetPaperColour(0xFF203040u);
    CLayer* a = Bare(2);
    CLayer* b = Bare(3);
    CLayerBase* group = rig.stack.GetLayer(4);
    group->SetBlendMode(kLayerBlendNormal);
    group->SetOpacity(0.6f);
    for (int32_t x = 0; x < W; ++x) {
        ASSERT_TRUE(PutCell(a->cells, x, 0, MakeCell(0xFF000000u | uint32_t(x * 30) << 16, 5)));
        if (x % 2) {
            ASSERT_TRUE(PutCell(b->cells, x, 0, MakeCell(0x9000FF00u | uint32_t(x * 20), 9)));
        }
    }
    rig.stack.UpdateGroupStates();
    CPixel before[W];
    CompositeStack(before);
    ASSERT_EQ(rig.stack.MergeGroup(4, 1), 0);
    ASSERT_EQ(rig.stack.GetCount(), 2);
    EXPECT_EQ(rig.stack.GetLayer(1), a);
    EXPECT_FLOAT_EQ(a->GetOpacity(), 0.6f);
    CPixel after[W];
    CompositeStack(after);
    ExpectRowsAgree(before, after);
}

// A hidden pass-through group shows nothing, nor do the groups nested in it; merging and flattening
// must not bring their paint back.
TEST_F(LayerMergeTest, HiddenPassThroughGroupsStayHiddenInMergesAndFlattens)
{
    // 0 paint, 1 end of outer, 2 paint, 3 end of inner, 4 paint, 5 inner start (normal), 6 outer start
    // (pass-through, hidden), 7 paint.
    Build(rig, {P, E, P, E, P, S1, S1, P});
    Paint(0)->SetPaperColour(0xFF203040u);
    ASSERT_TRUE(PutCell(Bare(2)->cells, 1, 0, MakeCell(0xFFFF0000u, 9)));
    ASSERT_TRUE(PutCell(Bare(4)->cells, 2, 0, MakeCell(0xFF00FF00u, 7)));
    ASSERT_TRUE(PutCell(Bare(7)->cells, 3, 0, MakeCell(0x800000FFu, 3)));
    rig.stack.GetLayer(5)->SetBlendMode(kLayerBlendNormal);
    ASSERT_EQ(rig.stack.GetLayer(6)->GetBlendMode(), kLayerBlendPassThrough);
    rig.stack.GetLayer(6)->SetVisible(0);
    rig.stack.UpdateGroupStates();

    // A merge of the run from the outer end marker to the top layer into a new layer.
    CLayer target;
    ASSERT_EQ(target.SetSize(W, 1), 0);
    ASSERT_EQ(target.MergeLayers(rig.stack.layers, 1, 7, nullptr), 0);
    EXPECT_EQ(CellAt(target.cells, 1, 0).Alpha(), 0u);
    EXPECT_EQ(CellAt(target.cells, 2, 0).Alpha(), 0u);
    EXPECT_EQ(CellAt(target.cells, 2, 0).thickness, 0);
    EXPECT_EQ(CellAt(target.cells, 3, 0).colour, 0x800000FFu);

    // Flattening the whole stack agrees with the composite.
    CPixel before[W];
    CompositeStack(before);
    EXPECT_EQ(rig.stack.FlattenAll(0), 0);
    ASSERT_EQ(rig.stack.GetCount(), 1);
    CPixel after[W];
    CompositeStack(after);
    ExpectRowsAgree(before, after);
    EXPECT_EQ(CellAt(Paint(0)->cells, 1, 0).thickness, 0); // no material of the hidden members either
    EXPECT_EQ(CellAt(Paint(0)->cells, 2, 0).thickness, 0);
}

TEST_F(LayerMergeTest, MaterialsCombineByOpacityAndReliefSetting)
{
    Build(rig, {P, P, P});
    CLayer* lower = Bare(1);
    CLayer* upper = Bare(2);
    ASSERT_TRUE(PutCell(lower->cells, 0, 0, MakeCell(0xFF000000u, 1000, 100, 0, 0)));
    ASSERT_TRUE(PutCell(upper->cells, 0, 0, MakeCell(0xFF000000u, 400, 900, 200, 50)));
    struct Case {
        float opacity;
        int32_t relief;
        uint16_t thickness;
        uint16_t wetness;
    } cases[] = {
        {1.0f, kChannelOpMax, 1000, 900},
        {1.0f, kChannelOpLerp, 403, 900}, // 1000 + ((400 + 1 - 1000) x 255 >> 8)
        {1.0f, kChannelOpAdd, 1400, 900},
        {0.4f, kChannelOpAdd, 1159, 100}, // op 102: wetness kept
        {0.6f, kChannelOpAdd, 1240, 900}, // op 154: wetness replaced
        {0.001f, kChannelOpAdd, 1000, 100},
    };
    for (const Case& c : cases) {
        upper->SetOpacity(c.opacity);
        upper->SetReliefCombine(c.relief);
        rig.stack.UpdateGroupStates();
        CLayer target;
        ASSERT_EQ(target.SetSize(W, 1), 0);
        ASSERT_EQ(target.MergeLayers(rig.stack.layers, 1, 2, nullptr), 0);
        const CPaintCell m = CellAt(target.cells, 0, 0);
        EXPECT_EQ(m.thickness, c.thickness) << c.opacity << " " << c.relief;
        EXPECT_EQ(m.wetness, c.wetness) << c.opacity << " " << c.relief;
        if (c.opacity == 0.001f) {
            EXPECT_EQ(m.shine, 0);
        }
    }
}

TEST_F(LayerMergeTest, PaperGrainBecomesRelief)
{
    Build(rig, {P, P});
    Bare(0);
    CLayer* papered = Paint(1); // paper opacity 1, grain strength 0.5, scale 0.5 (one grain pixel a cell)
    CImage8* grain = new CImage8(2, 1);
    ASSERT_EQ(rig.stack.texturePool.Add(grain), 0);
    grain->pixels[0] = 0;
    grain->pixels[1] = 255;
    papered->SetPaperTexture(grain);
    rig.stack.UpdateGroupStates();
    CLayer target;
    ASSERT_EQ(target.SetSize(W, 1), 0);
    ASSERT_EQ(target.MergeLayers(rig.stack.layers, 0, 1, nullptr), 0);
    for (int32_t x = 0; x < W; ++x) {
        const CPaintCell m = CellAt(target.cells, x, 0);
        EXPECT_EQ(m.thickness, x % 2 ? 255 : 0) << x; // ((255 - 0) x 256 >> 8) x 256 >> 8 on odd cells
        EXPECT_EQ(m.shine, 50) << x;                  // round(0.2 x 255) moved by 255 / 256
        EXPECT_EQ(m.colour, 0xFFFFFFFAu) << x;
    }
    EXPECT_EQ(target.GetPaperOpacity(), 0.0f); // the paper is in the colours now
}

TEST_F(LayerMergeTest, TallLayersDoNotOverflowTheGrainRows)
{
    // Grain scale 0 steps two grain rows a cell: (y + 1) x step exceeds 32 bits past row 16383. A
    // grain one pixel wide and three high gives row y the grain value of row 2 (y + 1) mod 3.
    constexpr int32_t kTall = 20000;
    CLayer bare;
    CLayer papered;
    ASSERT_EQ(bare.SetSize(1, kTall), 0);
    ASSERT_EQ(papered.SetSize(1, kTall), 0);
    bare.SetPaperOpacity(0.0f);
    CImage8* grain = new CImage8(1, 3);
    {
        CImNav8 nav(grain, nullptr);
        ASSERT_NE(nav.pixels, nullptr);
        for (int32_t y = 0; y < 3; ++y) nav.Row(y)[0] = uint8_t(100 * y);
    }
    papered.SetPaperTexture(grain); // the layer's own
    papered.SetGrainScale(0.0f);
    CLayerList list;
    ASSERT_EQ(list.Add(&bare), 0);
    ASSERT_EQ(list.Add(&papered), 0);
    CLayer target;
    ASSERT_EQ(target.SetSize(1, kTall), 0);
    ASSERT_EQ(target.MergeLayers(list, 0, 1, nullptr), 0);
    const uint8_t values[3] = {0, 100, 200};
    for (int32_t y : {0, 1, 2, 16383, 16384, 19997, 19998, kTall - 1})
        EXPECT_EQ(CellAt(target.cells, 0, y).thickness, values[(2 * (y + 1)) % 3]) << y;
}

TEST(LayerMergeGrain, AnOwnGrainOfTheBottomLayerGetsNoSecondOwner)
{
    // Without a pool (no document target here) the bottom layer's grain is its own: the merged layer
    // keeping the bottom paper must not hold that same image, or removing the merged entries frees
    // it under the result.
    gInitGammaTable();
    auto bottom = std::make_unique<CLayer>();
    CLayer top;
    CLayer target;
    ASSERT_EQ(bottom->SetSize(W, 1), 0);
    ASSERT_EQ(top.SetSize(W, 1), 0);
    ASSERT_EQ(target.SetSize(W, 1), 0);
    CImage8* grain = new CImage8(2, 2);
    {
        CImNav8 nav(grain, nullptr);
        ASSERT_NE(nav.pixels, nullptr);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 2; ++x) nav.Row(y)[x] = uint8_t(7 + x + 2 * y);
    }
    bottom->SetPaperTexture(grain);
    ASSERT_EQ(grain->GetShared(), kResourceOwned);
    top.SetPaperOpacity(0.0f);
    CLayerList list;
    ASSERT_EQ(list.Add(bottom.get()), 0);
    ASSERT_EQ(list.Add(&top), 0);
    ASSERT_EQ(target.MergeLayers(list, 0, 1, nullptr), 0);
    EXPECT_EQ(target.GetPaperOpacity(), 1.0f); // the bottom paper stays a paper
    ASSERT_NE(target.GetPaperTexture(), nullptr);
    EXPECT_NE(target.GetPaperTexture(), grain);
    bottom.reset(); // the caller removes the merged entries
    CImNav8 kept(target.GetPaperTexture(), nullptr);
    ASSERT_NE(kept.pixels, nullptr);
    EXPECT_EQ(kept.Row(1)[1], 10);
}

TEST_F(LayerMergeTest, MergedLayersHoldNoBlankTiles)
{
    LayerStackRig wide(300, 2);
    for (int32_t i = 0; i < 2; ++i) ASSERT_EQ(wide.stack.InsertLayer(i, P), 0);
    wide.stack.UpdateGroupStates();
    CLayer* lower = CLayerManager::AsPaintLayer(wide.stack.GetLayer(0));
    CLayer* upper = CLayerManager::AsPaintLayer(wide.stack.GetLayer(1));
    lower->SetPaperOpacity(0.0f);
    upper->SetPaperOpacity(0.0f);
    // The upper layer's second tile turns blank, its third holds a wetness-only cell.
    ASSERT_TRUE(PutCell(upper->cells, 130, 0, MakeCell(0xFF000000u, 1)));
    ASSERT_TRUE(PutCell(upper->cells, 130, 0, MakeCell(0)));
    ASSERT_TRUE(PutCell(upper->cells, 260, 1, MakeCell(0xFF000000u, 1)));
    ASSERT_TRUE(PutCell(upper->cells, 260, 1, MakeCell(0x00000000u, 0, 500)));
    ASSERT_TRUE(PutCell(lower->cells, 5, 0, MakeCell(0xFF000000u, 3)));
    int32_t pair[2] = {0, 1};
    ASSERT_EQ(wide.stack.MergeRange(pair, 0), 0);
    CLayer* merged = CLayerManager::AsPaintLayer(wide.stack.GetLayer(0));
    EXPECT_EQ(merged, upper);
    EXPECT_EQ(testsupport::PresentTiles(merged->cells), 2); // the blank tile is gone
    EXPECT_EQ(CellAt(merged->cells, 260, 1).wetness, 500);
    EXPECT_EQ(CellAt(merged->cells, 5, 0).colour, 0xFF000000u);
}

} // namespace

namespace {

// Tile buffers fail once the budget of tile-sized allocations is spent.
int32_t gTileBudget = 0;
void* TileBudgetAlloc(size_t bytes)
{
    if (bytes == size_t(CPaintCellMap::kTileBytes) && gTileBudget-- <= 0) return nullptr;
    return gDefaultAlloc(bytes);
}

} // namespace

// Undo records hold the entries as they were before the change: the cells and properties of every
// merged entry are those from before the merge, not the merged result.
TEST_F(LayerMergeTest, UndoRecordsHoldTheEntriesAsTheyWereBefore)
{
    enum Op { kMergeDown, kMergeGroup, kFlatten };
    for (const Op op : {kMergeDown, kMergeGroup, kFlatten}) {
        LayerStackRig r{W, 1};
        // 0 paint, 1 end, 2 paint, 3 paint, 4 start (normal blend, opacity 0.5).
        Build(r, {P, E, P, P, S1});
        auto paint = [&r](int32_t i) { return CLayerManager::AsPaintLayer(r.stack.GetLayer(i)); };
        paint(0)->SetPaperColour(0xFF405060u);
        paint(2)->SetPaperOpacity(0.0f);
        paint(3)->SetPaperOpacity(0.0f);
        ASSERT_TRUE(PutCell(paint(2)->cells, 1, 0, MakeCell(0xFFFF0000u, 40)));
        ASSERT_TRUE(PutCell(paint(3)->cells, 5, 0, MakeCell(0xFF00FF00u, 20)));
        paint(3)->SetOpacity(0.5f);
        r.stack.GetLayer(4)->SetBlendMode(kLayerBlendNormal);
        r.stack.GetLayer(4)->SetOpacity(0.5f);
        r.stack.UpdateGroupStates();
        std::vector<testsupport::EntrySnapshot> before;
        for (int32_t i = 0; i < r.stack.GetCount(); ++i) before.push_back(testsupport::Snapshot(r.stack.GetLayer(i)));

        int32_t first = 0, last = 0, rc = -1;
        if (op == kMergeDown) {
            int32_t pair[2] = {3, 2};
            rc = r.stack.MergeRange(pair, 1);
            first = 2, last = 3; // recorded as {upper, lower}
        } else if (op == kMergeGroup) {
            rc = r.stack.MergeGroup(4, 1);
            first = 1, last = 4;
        } else {
            rc = r.stack.FlattenAll(1);
            first = 0, last = 4;
        }
        ASSERT_EQ(rc, 0) << op;
        std::vector<const testsupport::EntrySnapshot*> expected;
        if (op == kMergeDown) expected = {&before[3], &before[2]};
        else
            for (int32_t i = first; i <= last; ++i) expected.push_back(&before[size_t(i)]);
        ASSERT_EQ(r.undo.recorded.size(), expected.size()) << op;
        for (size_t k = 0; k < expected.size(); ++k) {
            const testsupport::EntrySnapshot& got = r.undo.recorded[k];
            const testsupport::EntrySnapshot& want = *expected[k];
            EXPECT_EQ(got.entry, want.entry) << op << " " << k;
            EXPECT_EQ(got.opacity, want.opacity) << op << " " << k;
            EXPECT_EQ(got.visible, want.visible) << op << " " << k;
            ASSERT_EQ(got.cells.size(), want.cells.size()) << op << " " << k;
            for (int32_t x = 0; x < want.width; ++x)
                EXPECT_TRUE(testsupport::SameCell(got.At(x, 0), want.At(x, 0))) << op << " entry " << k << " x " << x;
        }
    }
}

// A tile that cannot be allocated half way through a merge leaves the list, every layer and the
// undo log as they were.
TEST(LayerMergeFailure, FailedTileLeavesEverythingUnchanged)
{
    gInitGammaTable();
    for (const bool flatten : {false, true}) {
        bool merged = false;
        for (int32_t budget = 0; budget < 16 && !merged; ++budget) {
            LayerStackRig r{300, 2};
            Build(r, {P, P});
            CLayer* lower = CLayerManager::AsPaintLayer(r.stack.GetLayer(0));
            CLayer* upper = CLayerManager::AsPaintLayer(r.stack.GetLayer(1));
            for (int32_t x : {5, 140, 290}) {
                ASSERT_TRUE(PutCell(lower->cells, x, 1, MakeCell(0xFFFF0000u, 30)));
                ASSERT_TRUE(PutCell(upper->cells, x + 1, 0, MakeCell(0x8000FF00u, 10)));
            }
            upper->SetOpacity(0.5f);
            r.stack.UpdateGroupStates();
            const testsupport::EntrySnapshot lowerBefore = testsupport::Snapshot(lower);
            const testsupport::EntrySnapshot upperBefore = testsupport::Snapshot(upper);
            int32_t rc = 0;
            {
                gTileBudget = budget;
                gCScopedAllocHooks hooks(TileBudgetAlloc, gDefaultRealloc, gDefaultFree);
                int32_t pair[2] = {0, 1};
                rc = flatten ? r.stack.FlattenAll(1) : r.stack.MergeRange(pair, 1);
            }
            if (rc == kResultSuccess) {
                merged = true; // enough tiles: the merge went through
                EXPECT_GT(budget, 0);
                continue;
            }
            EXPECT_EQ(rc, kResultNoMemory) << budget << " " << flatten;
            ASSERT_EQ(r.stack.GetCount(), 2);
            EXPECT_EQ(r.stack.GetLayer(0), lower);
            EXPECT_EQ(r.stack.GetLayer(1), upper);
            EXPECT_EQ(upper->GetOpacity(), 0.5f);
            const testsupport::EntrySnapshot lowerAfter = testsupport::Snapshot(lower);
            const testsupport::EntrySnapshot upperAfter = testsupport::Snapshot(upper);
            for (size_t i = 0; i < lowerBefore.cells.size(); ++i) {
                EXPECT_TRUE(testsupport::SameCell(lowerBefore.cells[i], lowerAfter.cells[i])) << i;
                EXPECT_TRUE(testsupport::SameCell(upperBefore.cells[i], upperAfter.cells[i])) << i;
            }
            EXPECT_TRUE(r.undo.recorded.empty());
            for (const std::string& e : r.log.events) EXPECT_EQ(e.rfind("undo:", 0), std::string::npos) << e;
        }
        EXPECT_TRUE(merged) << flatten;
    }
}

namespace {

// Every block comes filled with a pattern, as a heap handing back freed tiles would.
void* GarbageAlloc(size_t bytes)
{
    void* p = gDefaultAlloc(bytes);
    if (p) std::memset(p, 0xA5, bytes);
    return p;
}

void* ClearedAlloc(size_t bytes)
{
    void* p = gDefaultAlloc(bytes);
    if (p) std::memset(p, 0, bytes);
    return p;
}

// The merged cells of every tile slot, whole tiles (the parts outside the map too), absent as empty.
std::vector<uint8_t> TileBytes(CPaintCellMap& map)
{
    std::vector<uint8_t> out;
    for (int32_t i = 0; i < map.TileCount(); ++i) {
        CPaintCellMap::CPaintCellTile* tile = map.GetTile(i, true);
        out.push_back(tile ? 1 : 0);
        if (!tile) continue;
        CPaintCellMap::CPaintCellTileNav nav(tile);
        if (!nav.pixels) continue;
        for (int32_t y = 0; y < CPaintCellMap::kTileSize; ++y) {
            const auto* row = reinterpret_cast<const uint8_t*>(nav.Row(y));
            out.insert(out.end(), row, row + CPaintCellMap::kTileRowBytes);
        }
    }
    return out;
}

} // namespace

// Tiles the merge makes are not cleared first; whatever the allocator hands out, the merged layer is
// the one a merge into cleared tiles gives, and cells before the first paint of a new tile stay empty.
TEST(LayerMergeTiles, UnclearedTilesNeverShowOldMemory)
{
    gInitGammaTable();
    constexpr int32_t kW = 301, kH = 259;
    // The paint goes into either layer, so that the merge target (whose present tiles the merge
    // takes over cleared) is once the sparse one.
    for (const int32_t painted : {0, 1}) {
        std::vector<uint8_t> results[2];
        for (const int32_t pass : {0, 1}) {
            LayerStackRig r{kW, kH};
            Build(r, {P, P});
            CLayer* layers[2] = {CLayerManager::AsPaintLayer(r.stack.GetLayer(0)),
                                 CLayerManager::AsPaintLayer(r.stack.GetLayer(1))};
            layers[0]->SetPaperOpacity(0.0f);
            layers[1]->SetPaperOpacity(0.0f);
            layers[1]->SetOpacity(0.75f);
            std::srand(7);
            auto next = [] { return uint32_t(std::rand()) ^ (uint32_t(std::rand()) << 16); };
            // Sparse random paint, often on tile edges, with alpha 0 and 255 and wetness-only cells;
            // tiles of the result come into being part way down and across.
            for (int32_t k = 0; k < 400; ++k) {
                const uint32_t v = next();
                const int32_t x = k % 3 == 0 ? int32_t(v % 3) * 128 - 1 + int32_t(v >> 28) % 3 : int32_t(v % kW);
                const int32_t y = int32_t((v >> 9) % kH);
                if (x < 0 || x >= kW) continue;
                const uint32_t alpha = (v >> 20) % 4 == 0 ? 0u : (v >> 20) % 4 == 1 ? 255u : (v >> 22) & 255u;
                const CPaintCell cell = (v >> 26) % 5 == 0
                                            ? MakeCell(next() & 0x00FFFFFFu, 0, uint16_t(v))
                                            : MakeCell((alpha << 24) | (next() & 0x00FFFFFFu), uint16_t(v >> 3),
                                                       uint16_t(v >> 7), uint8_t(v >> 11));
                (void)PutCell(layers[painted]->cells, x, y, cell); // wetness alone makes no tile
            }
            ASSERT_TRUE(PutCell(layers[1 - painted]->cells, 3, 3, MakeCell(0xFF405060u, 9)));
            r.stack.UpdateGroupStates();
            {
                gCScopedAllocHooks hooks(pass == 1 ? GarbageAlloc : ClearedAlloc, gDefaultRealloc, gDefaultFree);
                int32_t pair[2] = {1, 0};
                ASSERT_EQ(r.stack.MergeRange(pair, 0), 0);
            }
            CLayer* merged = CLayerManager::AsPaintLayer(r.stack.GetLayer(0));
            ASSERT_NE(merged, nullptr);
            results[pass] = TileBytes(merged->cells);
        }
        ASSERT_EQ(results[0].size(), results[1].size()) << painted;
        EXPECT_TRUE(results[0] == results[1]) << painted;
    }

    // A tile that comes into being at its first paint leaves the wetness-only cell before it empty.
    LayerStackRig r{300, 2};
    Build(r, {P, P});
    CLayer* lower = CLayerManager::AsPaintLayer(r.stack.GetLayer(0));
    lower->SetPaperOpacity(0.0f);
    CLayerManager::AsPaintLayer(r.stack.GetLayer(1))->SetPaperOpacity(0.0f);
    ASSERT_TRUE(PutCell(lower->cells, 160, 1, MakeCell(0xFF102030u, 5)));
    ASSERT_TRUE(PutCell(lower->cells, 150, 1, MakeCell(0, 0, 900)));
    ASSERT_TRUE(PutCell(lower->cells, 170, 1, MakeCell(0, 0, 800)));
    r.stack.UpdateGroupStates();
    {
        gCScopedAllocHooks hooks(GarbageAlloc, gDefaultRealloc, gDefaultFree);
        int32_t pair[2] = {1, 0};
        ASSERT_EQ(r.stack.MergeRange(pair, 0), 0);
    }
    CLayer* merged = CLayerManager::AsPaintLayer(r.stack.GetLayer(0));
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(CellAt(merged->cells, 150, 1).wetness, 0);
    EXPECT_EQ(CellAt(merged->cells, 170, 1).wetness, 800);
    EXPECT_EQ(CellAt(merged->cells, 160, 1).colour, 0xFF102030u);
}
