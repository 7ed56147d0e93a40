/*
 * Tests for the two layer types: CLayerBase used as a group marker (kind, group state, copying
 * properties) and CLayer as a paint layer carrying paper settings, a grain texture, cells and a
 * dirty rectangle. In most tests a RecordingDocument records the messages a layer sends, and its
 * constructor flag decides whether a texture handed to a layer goes to a shared pool or stays with
 * the layer. gLayerAppearanceChanged is a global counter, so tests reset it to 0 right before the
 * setter they check. Several tests end a scope to destroy layers first, then read the texture to
 * show who still holds it.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/paint/CCanvasInfo.h"
#include "app/paint/CLayer.h"
#include "app/paint/CLayerBase.h"
#include "framework/core/gAlloc.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/widgets/core/CRegion.h"
#include "tests/app/paint/LayerTestDoubles.h"
#include "tests/support/PaintCells.h"

using testsupport::MakeCell;
using testsupport::MakeGrain;
using testsupport::PutCell;
using testsupport::RecordingDocument;

namespace {

// Returns a heap marker of the given kind, sized width by 7, that the caller must own. A failed
// SetSize is reported through EXPECT_EQ, but the marker is still returned.
CLayerBase* MakeMarker(int32_t kind, int32_t width)
{
    auto* m = new CLayerBase();
    m->SetKind(kind);
    EXPECT_EQ(m->SetSize(width, 7), kResultSuccess);
    return m;
}

} // namespace

// Setters store values unchecked: opacity 1.5 lies outside 0..1 and visible is 5, yet both read
// back as given. Opacity and visibility bump the appearance counter once each. SetName(nullptr)
// leaves the name empty rather than keeping the earlier one.
TEST(CLayerBase, SettersStoreUncheckedAndMarkAppearance)
{
    CLayerBase marker;
    EXPECT_EQ(marker.GetKind(), -1);
    EXPECT_TRUE(marker.GetName().IsEmpty());
    gLayerAppearanceChanged = 0;
    marker.SetOpacity(1.5f);
    EXPECT_EQ(marker.GetOpacity(), 1.5f);
    EXPECT_EQ(gLayerAppearanceChanged, 1);
    gLayerAppearanceChanged = 0;
    marker.SetBlendMode(40);
    marker.SetReliefCombine(9);
    EXPECT_EQ(gLayerAppearanceChanged, 0); // blend mode changes do not force thumbnails
    EXPECT_EQ(marker.GetBlendMode(), 40);
    marker.SetVisible(5);
    EXPECT_EQ(marker.IsVisible(), 5);
    EXPECT_EQ(gLayerAppearanceChanged, 1);
    marker.SetName(u"abc");
    marker.SetName(nullptr);
    EXPECT_TRUE(marker.GetName().IsEmpty());
}

// SetGroupState takes depth, groupStart, effectiveOpacity, listed and effectiveVisible from the
// record, but the kind read back stays the marker's own GroupOpen even though GroupEnd was passed.
// Width and height are stored as 640 by 7, while GetSize reports 0 by 0 for a marker.
TEST(CLayerBase, GroupStateNeverChangesKindAndMarkerSizeIsZero)
{
    std::unique_ptr<CLayerBase> marker(MakeMarker(kLayerKindGroupOpen, 640));
    LayerGroupState s{kLayerKindGroupEnd, 2, 5, 0.25f, 0, 0};
    marker->SetGroupState(&s);
    LayerGroupState out;
    marker->GetGroupState(&out);
    EXPECT_EQ(out.kind, kLayerKindGroupOpen);
    EXPECT_EQ(out.depth, 2);
    EXPECT_EQ(out.groupStart, 5);
    EXPECT_EQ(out.effectiveOpacity, 0.25f);
    EXPECT_EQ(out.listed, 0);
    EXPECT_EQ(out.effectiveVisible, 0);
    EXPECT_EQ(marker->GetWidth(), 640);
    EXPECT_EQ(marker->GetHeight(), 7);
    EXPECT_EQ(marker->GetSize().x, 0);
    EXPECT_EQ(marker->GetSize().y, 0);
}

// Between two markers, CopyProperties takes width, opacity, blend mode, relief combine and
// visibility from the source but keeps the target's own name.
TEST(CLayerBase, CopyPropertiesKindRules)
{
    std::unique_ptr<CLayerBase> start(MakeMarker(kLayerKindGroupOpen, 32));
    std::unique_ptr<CLayerBase> other(MakeMarker(kLayerKindGroupOpen, 64));
    other->SetOpacity(0.5f);
    other->SetBlendMode(26);
    other->SetReliefCombine(2);
    other->SetVisible(0);
    other->SetName(u"source");
    start->SetName(u"keep me");
    ASSERT_EQ(start->CopyProperties(*other), kResultSuccess);
    EXPECT_EQ(start->GetWidth(), 64);
    EXPECT_EQ(start->GetOpacity(), 0.5f);
    EXPECT_EQ(start->GetBlendMode(), 26);
    EXPECT_EQ(start->GetReliefCombine(), 2);
    EXPECT_EQ(start->IsVisible(), 0);
    EXPECT_EQ(start->GetName().View(), u"keep me");

    CLayer paint;
    ASSERT_EQ(paint.SetSize(10, 10), kResultSuccess);
    paint.SetOpacity(0.75f);
    // Marker to paint layer and paint layer to marker are both refused, nothing changes.
    EXPECT_EQ(paint.CopyProperties(*start), kResultBadParameter);
    EXPECT_EQ(paint.GetOpacity(), 0.75f);
    EXPECT_EQ(paint.GetWidth(), 10);
    // The reverse direction is refused too, and start keeps the 0.5 opacity it copied earlier.
    EXPECT_EQ(start->CopyProperties(paint), kResultBadParameter);
    EXPECT_EQ(start->GetOpacity(), 0.5f);
}

// Between paint layers, every paper value, opacity, visibility, blend mode, relief combine, size
// and the cells are copied, while both the layer name and the paper name stay the target's. After
// the copy the dirty rect spans the whole new 20 by 10 area.
TEST(CLayer, CopyPropertiesTakesPaperSettingsAndCellsButNoNames)
{
    RecordingDocument doc(true);
    CLayer source;
    ASSERT_EQ(source.SetSize(20, 10), kResultSuccess);
    source.SetPaperColour(0xFF123456u);
    source.SetPaperShine(0.9f);
    source.SetGrainStrength(-0.3f);
    source.SetPaperColourValue(0.4f);
    source.SetGrainScale(0.8f);
    source.SetPaperReserved(2.5f);
    source.SetOpacity(0.25f);
    source.SetPaperOpacity(0.6f);
    source.SetVisible(0);
    source.SetPaperInThumbnail(0);
    source.SetBlendMode(7);
    source.SetReliefCombine(2);
    source.SetName(u"source");
    source.SetPaperName(gCString(u"rough.png"));
    ASSERT_TRUE(PutCell(source.cells, 3, 4, MakeCell(0xFF00FF00u, 77)));

    CLayer copy;
    copy.SetName(u"mine");
    copy.SetPaperName(gCString(u"fine.png"));
    ASSERT_EQ(copy.CopyProperties(source), kResultSuccess);
    EXPECT_EQ(copy.GetWidth(), 20);
    EXPECT_EQ(copy.GetHeight(), 10);
    EXPECT_EQ(copy.GetPaperColour(), 0xFF123456u);
    EXPECT_EQ(copy.GetPaperShine(), 0.9f);
    EXPECT_EQ(copy.GetGrainStrength(), -0.3f);
    EXPECT_EQ(copy.GetPaperColourValue(), 0.4f);
    EXPECT_EQ(copy.GetGrainScale(), 0.8f);
    EXPECT_EQ(copy.GetPaperReserved(), 2.5f);
    EXPECT_EQ(copy.GetOpacity(), 0.25f);
    EXPECT_EQ(copy.GetPaperOpacity(), 0.6f);
    EXPECT_EQ(copy.IsVisible(), 0);
    EXPECT_EQ(copy.GetPaperInThumbnail(), 0);
    EXPECT_EQ(copy.GetBlendMode(), 7);
    EXPECT_EQ(copy.GetReliefCombine(), 2);
    EXPECT_EQ(copy.GetName().View(), u"mine");
    EXPECT_EQ(copy.GetPaperName().View(), u"fine.png");
    EXPECT_EQ(testsupport::CellAt(copy.cells, 3, 4).thickness, 77);
    EXPECT_EQ(copy.dirtyRect, (gCRect{0, 0, 20, 10}));
}

// A fresh paint layer has no texture and an empty paper name, and is fully opaque and visible.
TEST(CLayer, Defaults)
{
    CLayer layer;
    EXPECT_EQ(layer.GetKind(), kLayerKindPaint);
    EXPECT_EQ(layer.GetPaperColour(), 0xFFFFFFFAu);
    EXPECT_EQ(layer.GetPaperShine(), 0.2f);
    EXPECT_EQ(layer.GetGrainStrength(), 0.5f);
    EXPECT_EQ(layer.GetPaperColourValue(), 0.0f);
    EXPECT_EQ(layer.GetGrainScale(), 0.5f);
    EXPECT_EQ(layer.GetPaperReserved(), 0.0f);
    EXPECT_EQ(layer.GetPaperTexture(), nullptr);
    EXPECT_EQ(layer.GetPaperOpacity(), 1.0f);
    EXPECT_EQ(layer.GetPaperInThumbnail(), 1);
    EXPECT_TRUE(layer.GetPaperName().IsEmpty());
    EXPECT_EQ(layer.GetOpacity(), 1.0f);
    EXPECT_EQ(layer.IsVisible(), 1);
    EXPECT_EQ(layer.GetBlendMode(), 0);
    EXPECT_EQ(layer.GrainStep(), 65536); // grain scale 0.5: one grain pixel per cell
}

TEST(CLayer, PaperAlphaAsDrawn)
{
    // Top byte of 0x00FFFFFF x 129.
    EXPECT_EQ(gScalePaperAlpha(0xFFFFFFFAu, 0.5f) >> 24, 128u);
    // At opacity 1.0 the colour comes back unchanged. The magnification is 0.5 at grain scale 0
    // and 4 at scale 1.
    EXPECT_EQ(gScalePaperAlpha(0xFFFFFFFAu, 1.0f), 0xFFFFFFFAu);
    EXPECT_EQ(gGrainMagnification(0.0f), 0.5f);
    EXPECT_EQ(gGrainMagnification(1.0f), 4.0f);
}

// ApplyPaper takes shine and grain amount from the record without counting an appearance change
// while colour and opacity match the layer's. Setting opacity to 128 then counts exactly once and
// stores 128/255 as the paper opacity.
TEST(CLayer, ApplyPaperWithSameColourAndOpacityKeepsAppearance)
{
    RecordingDocument doc(true);
    CLayer layer;
    CCanvasInfo info;
    info.shine = 0.7f;
    info.grainAmount = -0.25f;
    gLayerAppearanceChanged = 0;
    ASSERT_EQ(layer.ApplyPaper(info), kResultSuccess);
    EXPECT_EQ(gLayerAppearanceChanged, 0);
    EXPECT_EQ(layer.GetPaperShine(), 0.7f);
    EXPECT_EQ(layer.GetGrainStrength(), -0.25f);
    info.opacity = 128;
    ASSERT_EQ(layer.ApplyPaper(info), kResultSuccess);
    EXPECT_EQ(gLayerAppearanceChanged, 1);
    EXPECT_EQ(layer.GetPaperOpacity(), 128.0f / 255.0f);
}

TEST(CLayer, TextureHeldAgainIsNotFreed)
{
    RecordingDocument doc(false); // no pool: the layer owns what it receives
    CLayer layer;
    CImage8* grain = MakeGrain(4, 4, [](int x, int y) { return x + y; });
    layer.SetPaperTexture(grain);
    layer.SetPaperTexture(grain); // must not free it
    ASSERT_EQ(layer.GetPaperTexture(), grain);
    EXPECT_EQ(grain->pixels[5], 2); // still alive (ASan reports a use after free otherwise)
    // Only the first of the two identical calls sends an adopt message, even with no pool in the
    // document.
    EXPECT_EQ(doc.Count(kMsgAdoptPaperTexture), 1);
}

// Without a pool, CopyProperties gives b its own copy of the pixels: pixel 2 is x = 2, times 10,
// so 20. Each layer then deletes only its own image.
TEST(CLayer, UnpooledTextureSharedByCopyIsNotFreedTwice)
{
    RecordingDocument doc(false);
    CImage8* grain = MakeGrain(3, 3, [](int x, int) { return x * 10; });
    {
        CLayer a;
        ASSERT_EQ(a.SetSize(8, 8), kResultSuccess);
        a.SetPaperTexture(grain);
        CLayer b;
        ASSERT_EQ(b.CopyProperties(a), kResultSuccess);
        ASSERT_NE(b.GetPaperTexture(), nullptr);
        EXPECT_NE(b.GetPaperTexture(), grain); // a private copy
        EXPECT_EQ(b.GetPaperTexture()->pixels[2], 20);
    } // both layers delete their own image; ASan catches a double free
}

// With a pool, the texture is marked shared and the copy holds the same pointer. Exactly one
// message is recorded, and a sent it, so copying a pooled texture sends nothing more. Copying from
// a layer without grain clears c's texture.
TEST(CLayer, PooledTextureIsSharedAndOutlivesLayers)
{
    RecordingDocument doc(true);
    CImage8* grain = MakeGrain(2, 2, [](int, int) { return 9; });
    {
        CLayer a;
        ASSERT_EQ(a.SetSize(4, 4), kResultSuccess);
        a.SetPaperTexture(grain);
        EXPECT_EQ(grain->GetShared(), kResourceShared);
        CLayer b;
        ASSERT_EQ(b.CopyProperties(a), kResultSuccess);
        EXPECT_EQ(b.GetPaperTexture(), grain);
        ASSERT_EQ(doc.messages.size(), 1u);
        EXPECT_EQ(doc.messages[0].sender, &a);
        CLayer c;
        c.SetPaperTexture(MakeGrain(1, 1, [](int, int) { return 1; }));
        ASSERT_EQ(c.CopyProperties(CLayer()), kResultSuccess); // source without grain drops it
        EXPECT_EQ(c.GetPaperTexture(), nullptr);
    }
    EXPECT_EQ(grain->pixels[0], 9); // the pool still holds it
}

// With grainShared set to 1, ApplyPaper gives the layer its own copy of the image, marked owned,
// and no adopt message goes out. With grainShared at 0, the next ApplyPaper sends one adopt
// message. The layer never takes held, so the test deletes it itself.
TEST(CLayer, KeepTextureMakesTheLayerSoleOwner)
{
    RecordingDocument doc(true);
    CImage8* held = MakeGrain(2, 1, [](int x, int) { return 100 + x; });
    CCanvasInfo info;
    info.grainImage = held; // empty grain name: LoadGrain copies this image
    info.grainShared = 1;
    {
        CLayer layer;
        ASSERT_EQ(layer.ApplyPaper(info), kResultSuccess);
        ASSERT_NE(layer.GetPaperTexture(), nullptr);
        EXPECT_NE(layer.GetPaperTexture(), held);
        EXPECT_EQ(layer.GetPaperTexture()->GetShared(), kResourceOwned);
        EXPECT_EQ(doc.Count(kMsgAdoptPaperTexture), 0);
        info.grainShared = 0;
        ASSERT_EQ(layer.ApplyPaper(info), kResultSuccess); // the first copy is freed, the next pooled
        EXPECT_EQ(doc.Count(kMsgAdoptPaperTexture), 1);
    }
    delete held;
}

// A query fills the record from the layer: opacity 0.5 x 255 = 127.5, stored as 128. A command
// writes the record into the layer: the fresh record's opacity leaves the paper opacity at 1.0,
// and one kMsgRedrawAll is sent.
TEST(CLayer, ExchangePaperQueryAndCommand)
{
    RecordingDocument doc(true);
    CLayer layer;
    ASSERT_EQ(layer.SetSize(16, 16), kResultSuccess);
    layer.SetPaperOpacity(0.5f);
    layer.SetPaperColour(0xFF102030u);
    layer.SetPaperName(gCString(u"grain.png"));
    CCanvasInfo info;
    ASSERT_EQ(layer.OnMessage(kMsgExchangePaper, nullptr, gMessageValue(&info), kMessageQuery), kResultSuccess);
    EXPECT_EQ(info.opacity, 128); // round(127.5) ties to even
    EXPECT_EQ(uint32_t(info.colour), 0xFF102030u);
    EXPECT_EQ(info.grainName.View(), u"grain.png");
    EXPECT_EQ(info.shine, 0.2f);

    CCanvasInfo apply;
    apply.colour = int32_t(0xFF445566u);
    ASSERT_EQ(layer.OnMessage(kMsgExchangePaper, nullptr, gMessageValue(&apply), kMessageCommand), kResultSuccess);
    EXPECT_EQ(layer.GetPaperColour(), 0xFF445566u);
    EXPECT_EQ(layer.GetPaperOpacity(), 1.0f);
    EXPECT_EQ(doc.Count(kMsgRedrawAll), 1);
    EXPECT_EQ(layer.OnMessage(kMsgExchangePaper, nullptr, 0, kMessageCommand), kResultSuccess); // null record
}

// AddDirtyRect unions rects written as left, top, right, bottom: {10,10,20,20} with {5,15,12,40}
// gives {5,10,20,40}. Occupied tiles are 128-pixel squares: the cell at (5,140) falls in
// {0,128,128,256} and the cell at (200,150) in {128,128,256,256}. Tiles may reach past the 300 by
// 200 layer, and the leftmost tile comes first.
TEST(CLayer, DirtyRectUnionAndTiles)
{
    CLayer layer;
    ASSERT_EQ(layer.SetSize(300, 200), kResultSuccess);
    layer.dirtyRect = {};
    layer.AddDirtyRect({10, 10, 20, 20});
    layer.AddDirtyRect({5, 15, 12, 40});
    EXPECT_EQ(layer.dirtyRect, (gCRect{5, 10, 20, 40}));
    ASSERT_TRUE(PutCell(layer.cells, 200, 150, MakeCell(0xFF000000u)));
    ASSERT_TRUE(PutCell(layer.cells, 5, 140, MakeCell(0xFF000000u)));
    CRegion region;
    ASSERT_EQ(layer.AddOccupiedTiles(region), kResultSuccess);
    ASSERT_EQ(region.Count(), 2);
    EXPECT_EQ(region.GetRect(0), (gCRect{0, 128, 128, 256}));
    EXPECT_EQ(region.GetRect(1), (gCRect{128, 128, 256, 256}));
    EXPECT_EQ(region.bounds, (gCRect{0, 128, 256, 256}));

    // A region that cannot grow is an error for the caller, not a silently short area.
    CRegion full;
    // The hooks stay in force until the test ends, and every allocation fails while they do.
    gCScopedAllocHooks fail([](size_t) -> void* { return nullptr; }, [](void*, size_t) -> void* { return nullptr; },
                            gDefaultFree);
    EXPECT_EQ(layer.AddOccupiedTiles(full), kResultNoMemory);
}

// The canvas's names for the paper and the relief factor: round(grain strength x 512), ties to even,
// saturating; setting the paper strength marks the document modified.
TEST(CLayer, CanvasAccessorsAndPaperFactor)
{
    RecordingDocument doc(false);
    CLayer layer;
    // Traced through round(strength x 512): 0.5 gives 256, and -0.3 gives -153.6, so -154. 1/1024
    // gives 0.5, so 0; 3/1024 gives 1.5, so 2; 5/1024 gives 2.5, so 2. Plus or minus 1e10 clamps
    // to the int32 limits.
    struct Case {
        float strength;
        int32_t factor;
    } cases[] = {{0.5f, 256}, {-0.3f, -154}, {1.0f / 1024.0f, 0}, {3.0f / 1024.0f, 2}, {5.0f / 1024.0f, 2},
                 {1e10f, INT32_MAX}, {-1e10f, INT32_MIN}};
    for (const Case& c : cases) {
        layer.SetGrainStrength(c.strength);
        EXPECT_EQ(layer.PaperFactor(), c.factor) << c.strength;
        EXPECT_EQ(layer.GetGrainDepth(), c.strength);
    }
    layer.SetPaperColourValue(0.25f);
    EXPECT_EQ(layer.GetPaperMaterial2(), 0.25f);
    EXPECT_EQ(layer.GetCells(), &layer.cells);
    // Paper strength reads and writes the paper opacity, which starts at 1.0. Only the setter
    // sends a message: one kMsgMarkModified.
    EXPECT_EQ(layer.GetPaperStrength(), 1.0f);
    layer.SetPaperStrength(0.4f);
    EXPECT_EQ(layer.GetPaperOpacity(), 0.4f);
    EXPECT_EQ(doc.Count(kMsgMarkModified), 1);
    // On this layer the dirty rect after the union equals exactly the given rect.
    layer.UnionChangedRect({2, 3, 4, 5});
    EXPECT_EQ(layer.dirtyRect, (gCRect{2, 3, 4, 5}));

    // On a marker, GetReliefMode returns what SetReliefCombine stored. The pass factor and the
    // saved target pointer read back unchanged.
    CLayerBase marker;
    marker.SetReliefCombine(2);
    EXPECT_EQ(marker.GetReliefMode(), 2);
    marker.SetPassFactor(0.75f);
    EXPECT_EQ(marker.GetPassFactor(), 0.75f);
    uint32_t row[4] = {};
    marker.SetSavedTarget(row);
    EXPECT_EQ(marker.GetSavedTarget(), row);
}
