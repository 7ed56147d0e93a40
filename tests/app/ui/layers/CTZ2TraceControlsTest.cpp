#include "app/ui/layers/CTZ2TraceControls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/paint/CLayer.h"
#include "app/paint/CProjectInfo.h"
#include "app/ui/layers/CTZ2TraceMiniature.h"
#include "app/ui/panes/CTZ2Control.h"
#include "app/ui/panes/CTZ2RadialControl.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/core/CCoWidget.h"
#include "tests/app/ui/backdrop/BackdropKit.h"

namespace {

// A w x h image whose pixel (x, y) is opaque with red x and green y, so that any pixel names its place.
CImage* Numbered(int32_t w, int32_t h)
{
    auto* image = new CImage(w, h);
    CImNav nav(image, nullptr);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) nav.Row(y)[x] = 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8;
    return image;
}

uint32_t PixelAt(CImage* image, int32_t x, int32_t y)
{
    CImNav nav(image, nullptr);
    return nav.Row(y)[x];
}

int32_t Wrap(int32_t v, int32_t n) { return ((v % n) + n) % n; }

TEST(TraceMiniatureTest, ScaleFactorAndDraggedScale)
{
    struct Case {
        float value;
        float factor;
    };
    for (const Case c : {Case{0.0f, 0.5f}, Case{0.5f, 1.0f}, Case{1.0f, 4.0f}, Case{0.001f, 0.500002f}})
        EXPECT_NEAR(CTZ2TraceMiniature::ScaleFactor(c.value), c.factor, 1e-6f) << c.value;
    // A drag of 600 px from 0.5 stops at 1, far to the left at 0.001.
    EXPECT_EQ(CTZ2TraceControls::DraggedScale(0.5f, 600), 1.0f);
    EXPECT_EQ(CTZ2TraceControls::DraggedScale(0.5f, -5000), 0.001f);
    EXPECT_NEAR(CTZ2TraceControls::DraggedScale(0.5f, 100), 0.6f, 1e-6f);
}

TEST(TraceMiniatureTest, FitRectPerMode)
{
    struct Case {
        int32_t mode;
        gCRect rect;
    };
    // An area of 120 x 90 and an image of 60 x 20.
    for (const Case& c : {Case{kTracingStretch, {0, 0, 120, 90}}, Case{kTracingFit, {0, 25, 120, 65}},
                          Case{kTracingCover, {-75, 0, 195, 90}}}) {
        const gCRect r = CTZ2TraceMiniature::FitRect(c.mode, 120, 90, 60, 20);
        EXPECT_EQ(r.left, c.rect.left) << c.mode;
        EXPECT_EQ(r.top, c.rect.top) << c.mode;
        EXPECT_EQ(r.right, c.rect.right) << c.mode;
        EXPECT_EQ(r.bottom, c.rect.bottom) << c.mode;
    }
}

TEST(TraceMiniatureTest, NothingIsPlacedBeforeAPaintingOrAreaExists)
{
    CTZ2TraceMiniature::CPlacement at;
    EXPECT_FALSE(CTZ2TraceMiniature::Place(0, 40, 30, 8, 8, 1.0f, {0, 0}, &at));   // no painting
    EXPECT_FALSE(CTZ2TraceMiniature::Place(400, 0, 30, 8, 8, 1.0f, {0, 0}, &at));  // area not sized
    EXPECT_FALSE(CTZ2TraceMiniature::Place(-5, 40, 30, 8, 8, 1.0f, {0, 0}, &at));
    ASSERT_TRUE(CTZ2TraceMiniature::Place(400, 40, 30, 8, 8, 1.0f, {20, -10}, &at));
    EXPECT_DOUBLE_EQ(at.k, 0.1);
    EXPECT_DOUBLE_EQ(at.left, (40 - 0.8) / 2 + 2);
    EXPECT_DOUBLE_EQ(at.top, (30 - 0.8) / 2 - 1);
}

// In the tiled mode at the image's own size every pixel is the image's pixel at its place wrapped into
// the image, to the left of and above the copy as well as to the right and below.
TEST(TraceMiniatureTest, TiledModeWrapsBothWays)
{
    struct Case {
        gCPoint offset;
    };
    for (const Case c : {Case{{0, 0}}, Case{{7, 5}}, Case{{-7, -5}}, Case{{-13, 22}}}) {
        std::unique_ptr<CImage> src(Numbered(5, 3));
        CImage dst(17, 11);
        CTZ2TraceMiniature::CPlacement at;
        // The canvas is as wide as the miniature and the scale value 0.5: one pixel per pixel.
        ASSERT_TRUE(CTZ2TraceMiniature::Place(17, 17, 11, 5, 3, 1.0f, c.offset, &at));
        const int32_t left = 6 + c.offset.x; // (17 - 5) / 2
        const int32_t top = 4 + c.offset.y;  // (11 - 3) / 2
        ASSERT_EQ(at.left, double(left));
        ASSERT_EQ(at.top, double(top));
        ASSERT_EQ(CTZ2TraceMiniature::DrawTiled(&dst, src.get(), at), 0);
        for (int32_t y = 0; y < 11; ++y)
            for (int32_t x = 0; x < 17; ++x)
                ASSERT_EQ(PixelAt(&dst, x, y), PixelAt(src.get(), Wrap(x - left, 5), Wrap(y - top, 3)))
                    << c.offset.x << "," << c.offset.y << " at " << x << "," << y;
    }
}

TEST(TraceMiniatureTest, TiledModeMixesNeighboursAndKeepsClearAreasClear)
{
    // Half a pixel between columns 0 and 1 (wrapping from the last to the first column).
    auto* src = new CImage(2, 1);
    std::unique_ptr<CImage> owned(src);
    {
        CImNav nav(src, nullptr);
        nav.Row(0)[0] = 0xFF000000u;
        nav.Row(0)[1] = 0xFFC8C8C8u;
    }
    CImage dst(4, 1);
    const CTZ2TraceMiniature::CPlacement half{0.5, 0.0, 1.0};
    ASSERT_EQ(CTZ2TraceMiniature::DrawTiled(&dst, src, half), 0);
    // x = 0 samples -0.5: between column 1 and column 0 (wrapped), half way.
    EXPECT_EQ(PixelAt(&dst, 0, 0), 0xFF646464u);
    EXPECT_EQ(PixelAt(&dst, 1, 0), 0xFF646464u);

    // A transparent neighbour takes its partner's colour, not black; all four clear give 0.
    {
        CImNav nav(src, nullptr);
        nav.Row(0)[0] = 0x00000000u;
        nav.Row(0)[1] = 0xFFC8C8C8u;
    }
    ASSERT_EQ(CTZ2TraceMiniature::DrawTiled(&dst, src, half), 0);
    EXPECT_EQ(PixelAt(&dst, 0, 0), 0x7FC8C8C8u);
    {
        CImNav nav(src, nullptr);
        nav.Row(0)[1] = 0x00FFFFFFu;
    }
    ASSERT_EQ(CTZ2TraceMiniature::DrawTiled(&dst, src, half), 0);
    EXPECT_EQ(PixelAt(&dst, 2, 0), 0u);
}

TEST(TraceMiniatureTest, PlacedModeClipsTheCopyAndKeepsTheRest)
{
    struct Case {
        gCPoint offset;
    };
    for (const Case c : {Case{{0, 0}}, Case{{-9, 0}}, Case{{8, -6}}, Case{{40, 40}}}) {
        std::unique_ptr<CImage> src(Numbered(6, 4));
        CImage dst(12, 8);
        {
            CImNav nav(&dst, nullptr);
            nav.Fill(0xFF0000FFu);
        }
        CTZ2TraceMiniature::CPlacement at;
        ASSERT_TRUE(CTZ2TraceMiniature::Place(12, 12, 8, 6, 4, 1.0f, c.offset, &at));
        ASSERT_EQ(CTZ2TraceMiniature::DrawPlaced(&dst, src.get(), at), 0);
        const int32_t left = 3 + c.offset.x;
        const int32_t top = 2 + c.offset.y;
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 12; ++x) {
                const bool inside = x >= left && x < left + 6 && y >= top && y < top + 4;
                const uint32_t want = inside ? PixelAt(src.get(), x - left, y - top) : 0xFF0000FFu;
                ASSERT_EQ(PixelAt(&dst, x, y), want) << c.offset.x << "," << c.offset.y << " at " << x << "," << y;
            }
    }
}

// ---- The pane in the main window ----------------------------------------------------------------

// The canvas's tracing settings as the document target answers them.
struct TracingModel {
    CImage* image = nullptr;
    CProjectInfo document;
    int32_t mode = kTracingTiled;
    float scale = 0.5f;
    int32_t offset[2] = {0, 0};
    ThumbnailSize thumbnail{40, 30};
    std::vector<float> scalesSent;
    std::vector<std::pair<int32_t, int32_t>> offsetsSent;
    std::vector<uint32_t> commands;

    int32_t Answer(uint32_t message, int64_t value, int32_t isCommand)
    {
        if (isCommand) commands.push_back(message);
        switch (message) {
        case kMsgGetTracingImage: *gMessagePointer<CImage*>(value) = image; return 0;
        case kMsgGetDocumentRecord: *gMessagePointer<CProjectInfo*>(value) = &document; return 0;
        case kMsgLayerThumbnailSize: *gMessagePointer<ThumbnailSize>(value) = thumbnail; return 0;
        case kMsgTracingFit:
            if (isCommand) mode = *gMessagePointer<int32_t>(value);
            else *gMessagePointer<int32_t>(value) = mode;
            return 0;
        case kMsgTracingScale:
            if (isCommand) scalesSent.push_back(*gMessagePointer<float>(value));
            else *gMessagePointer<float>(value) = scale;
            return 0;
        case kMsgTracingOffset: {
            int32_t* p = gMessagePointer<int32_t>(value);
            if (isCommand) offsetsSent.emplace_back(p[0], p[1]);
            else p[0] = offset[0], p[1] = offset[1];
            return 0;
        }
        default: return 0;
        }
    }
};

struct TraceStage {
    TraceStage()
    {
        s.backbone.onMessage = [this](uint32_t m, int64_t v, int32_t c) { return model.Answer(m, v, c); };
        EXPECT_EQ(s.Build(), 0);
        pane = dynamic_cast<CTZ2TraceControls*>(s.backdrop->traceControls);
        EXPECT_NE(pane, nullptr);
        s.backdrop->paneFadesOn = 0;
    }
    ~TraceStage() { delete model.image; }
    CTZ2Control* Control(int32_t id) const
    {
        for (int32_t i = 0; i < pane->controls.Count(); ++i)
            if (pane->controls[i]->GetControlId() == id) return pane->controls[i];
        return nullptr;
    }
    CImWidget* Miniature() const { return dynamic_cast<CImWidget*>(pane->root->FindById(CTZ2TraceControls::kPreviewImageId)); }
    // Shows the pane afresh with the tracing image in that mode; the miniature is drawn on showing.
    [[nodiscard]] int32_t ShowInMode(int32_t mode)
    {
        model.mode = mode;
        if (pane->IsShown()) {
            if (int32_t rc = pane->Hide(0, 0, 0)) return rc;
        }
        return pane->Show(0, 0, 0, nullptr);
    }

    TracingModel model;
    backdropkit::BackdropStage s;
    CTZ2TraceControls* pane = nullptr;
};

// On the pane's dark background the opacity dial's name and read-out are in the light colour of the
// pane's other labels (its move caption), not the shared dial's dark texts.
TEST(TraceControlsTest, TheDialReadsInThePanesLabelColour)
{
    TraceStage t;
    ASSERT_NE(t.pane, nullptr);
    CWidget* dial = t.pane->root->FindById(CTZ2TraceControls::kOpacityDialId);
    auto* caption = dynamic_cast<CCoWidget*>(t.pane->root->FindById(CTZ2TraceControls::kMoveLabelId));
    auto* background = dynamic_cast<CCoWidget*>(t.pane->root->FindById(CTZ2TraceControls::kBackgroundId));
    ASSERT_NE(dial, nullptr);
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(background, nullptr);
    // Each channel of the caption stands well clear of the pane's.
    const auto lightness = [](uint32_t c) { return int32_t((c >> 16) & 0xFF) + int32_t((c >> 8) & 0xFF) + int32_t(c & 0xFF); };
    EXPECT_GT(lightness(caption->colour) - lightness(background->colour), 300);
    for (int32_t id : {kDialNameId, kDialReadoutId}) {
        auto* text = dynamic_cast<CCoWidget*>(dial->FindById(id));
        ASSERT_NE(text, nullptr) << id;
        EXPECT_EQ(text->colour, caption->colour) << id;
    }
}

TEST(TraceControlsTest, ShowingDrawsTheMiniatureAndSetsTheDragButtonsPerMode)
{
    TraceStage t;
    ASSERT_NE(t.pane, nullptr);
    t.model.image = Numbered(8, 6);
    t.model.document.width = 80;
    struct Case {
        int32_t mode;
        bool dragButtons;
    };
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, false}, Case{3, true}, Case{4, true}}) {
        ASSERT_EQ(t.ShowInMode(c.mode), 0) << c.mode;
        CImWidget* mini = t.Miniature();
        ASSERT_NE(mini, nullptr);
        EXPECT_TRUE(mini->IsShown());
        EXPECT_EQ(t.pane->root->FindById(CTZ2TraceControls::kPreviewAreaId)->GetWidth(), 40);
        EXPECT_EQ(t.Control(CTZ2TraceControls::kMoveButtonId)->IsEnabled(), c.dragButtons ? 1 : 0) << c.mode;
        EXPECT_EQ(t.Control(CTZ2TraceControls::kScaleButtonId)->IsEnabled(), c.dragButtons ? 1 : 0) << c.mode;
    }
    // The tiled miniature at 40 px for an 80 px canvas: the 8 x 6 image repeats at half size.
    CImage* drawn = dynamic_cast<CImage*>(t.Miniature()->GetImage());
    ASSERT_NE(drawn, nullptr);
    ASSERT_EQ(drawn->width, 40);
    EXPECT_EQ(PixelAt(drawn, 0, 0), PixelAt(drawn, 4, 0));
    EXPECT_EQ(PixelAt(drawn, 0, 0), PixelAt(drawn, 0, 3));
    EXPECT_EQ(t.pane->dragKind, kTraceDragMove);
}

// An 8 x 4 image in the 40 x 30 miniature: stretched over it, fitted inside (centred), or covering it.
TEST(TraceControlsTest, TheMiniatureTakesThePlaceOfEachFittingMode)
{
    TraceStage t;
    ASSERT_NE(t.pane, nullptr);
    t.model.image = Numbered(8, 4);
    t.model.document.width = 80;
    struct Case {
        int32_t mode;
        gCRect frame;
    };
    for (const Case c : {Case{kTracingStretch, {0, 0, 40, 30}}, Case{kTracingFit, {0, 5, 40, 25}},
                         Case{kTracingCover, {-10, 0, 50, 30}}}) {
        ASSERT_EQ(t.ShowInMode(c.mode), 0) << c.mode;
        CImWidget* mini = t.Miniature();
        ASSERT_NE(mini, nullptr);
        EXPECT_EQ(mini->frameRect.left, c.frame.left) << c.mode;
        EXPECT_EQ(mini->frameRect.top, c.frame.top) << c.mode;
        EXPECT_EQ(mini->frameRect.right, c.frame.right) << c.mode;
        EXPECT_EQ(mini->frameRect.bottom, c.frame.bottom) << c.mode;
        // The whole image is scaled in: its first column on the left, its last on the right.
        CImage* drawn = dynamic_cast<CImage*>(mini->GetImage());
        ASSERT_NE(drawn, nullptr);
        ASSERT_EQ(drawn->width, c.frame.right - c.frame.left);
        const int32_t mid = drawn->height / 2;
        EXPECT_EQ(PixelAt(drawn, 0, mid) >> 16 & 0xFF, 0u) << c.mode;
        EXPECT_EQ(PixelAt(drawn, drawn->width - 1, mid) >> 16 & 0xFF, 7u) << c.mode;
    }
}

TEST(TraceControlsTest, NoPaintingYetAndNoImage)
{
    TraceStage t;
    ASSERT_NE(t.pane, nullptr);
    t.model.image = Numbered(8, 6);
    t.model.document.width = 0; // before a painting exists
    for (int32_t mode : {kTracingPlaced, kTracingTiled}) {
        t.model.mode = mode;
        if (t.pane->IsShown()) {
            ASSERT_EQ(t.pane->Hide(0, 0, 0), 0);
        }
        ASSERT_EQ(t.pane->Show(0, 0, 0, nullptr), 0);
        EXPECT_EQ(t.pane->DrawPreview(0), 0);
        EXPECT_TRUE(t.Miniature()->IsShown());
    }
    delete t.model.image;
    t.model.image = nullptr;
    EXPECT_EQ(t.pane->DrawPreview(0), 0);
    EXPECT_FALSE(t.Miniature()->IsShown());
}

TEST(TraceControlsTest, ResetItemSendsScaleThenOffset)
{
    TraceStage t;
    ASSERT_NE(t.pane, nullptr);
    t.model.commands.clear();
    EXPECT_EQ(t.pane->OnPopupChoice(kTextResetTracing), 0);
    EXPECT_EQ(t.model.commands, (std::vector<uint32_t>{kMsgTracingScale, kMsgTracingOffset}));
    EXPECT_EQ(t.model.scalesSent, std::vector<float>{0.5f});
    EXPECT_EQ(t.model.offsetsSent, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));
    EXPECT_EQ(t.s.backdrop->GetGuardValue(), 0);
    // A mode item sends the mode.
    EXPECT_EQ(t.pane->OnPopupChoice(kTextTracingModeFirst + 2), 0);
    EXPECT_EQ(t.model.mode, 2);
}

TEST(TraceControlsTest, ScaleDragFollowsThePointerWithinItsLimits)
{
    struct Case {
        int32_t endX;
        float last;
    };
    for (const Case c : {Case{700, 1.0f}, Case{-9000, 0.001f}, Case{150, 0.55f}}) {
        TraceStage t;
        ASSERT_NE(t.pane, nullptr);
        t.model.scale = 0.5f;
        t.s.stage.app.steps = {{100, 100, true}, {100, 100, true}, {c.endX, 100, true}};
        t.s.stage.app.index = 0;
        EXPECT_EQ(t.pane->TrackScaleDrag(), 0);
        ASSERT_FALSE(t.model.scalesSent.empty()) << c.endX;
        EXPECT_NEAR(t.model.scalesSent.back(), c.last, 1e-6f) << c.endX;
    }
}

// A drag of the tracing image on the canvas runs from where the press went down, though the pointer's
// first move came before the press was handled, to where the button came up: the image moves, or its
// scale grows, by the whole way.
TEST(TraceControlsTest, DragsRunFromThePressToTheRelease)
{
    for (int32_t kind : {kTraceDragMove, kTraceDragScale}) {
        SCOPED_TRACE(kind);
        TraceStage t;
        ASSERT_NE(t.pane, nullptr);
        t.model.image = Numbered(8, 6);
        t.model.document.width = 80;
        ASSERT_EQ(t.ShowInMode(kTracingPlaced), 0);
        t.pane->dragKind = kind;
        // A press outside the pane, as the window hands it to the backdrop (the window lies at the
        // screen's origin).
        const gCPoint press{500, 500};
        const gCRect pane = t.pane->root->frameRect;
        ASSERT_FALSE(press.x >= pane.left && press.x < pane.right && press.y >= pane.top && press.y < pane.bottom);
        t.s.stage.app.steps = {{540, 524, true}, {550, 530, true}, {560, 536, false}};
        t.s.stage.app.index = 0;
        CWidget* handled = nullptr;
        EXPECT_EQ(t.s.backdrop->DispatchLButtonDown(&handled, &press), 0);
        if (kind == kTraceDragMove) {
            ASSERT_FALSE(t.model.offsetsSent.empty());
            EXPECT_EQ(t.model.offsetsSent.back(), (std::pair<int32_t, int32_t>{60, 36}));
        } else {
            ASSERT_FALSE(t.model.scalesSent.empty());
            EXPECT_NEAR(t.model.scalesSent.back(), 0.5f + 60 * CTZ2TraceControls::kScalePerPixel, 1e-6f);
        }
    }
}

TEST(TraceControlsTest, EscapeClosesAndBringsThePanesBack)
{
    TraceStage t;
    ASSERT_NE(t.pane, nullptr);
    ASSERT_EQ(t.pane->Show(0, 0, 0, nullptr), 0);
    ASSERT_TRUE(t.pane->IsShown());
    CWidget* handledBy = nullptr;
    (void)t.s.backdrop->DispatchKeyDown(&handledBy, 27);
    t.s.stage.Run(600);
    EXPECT_FALSE(t.pane->IsShown());
    EXPECT_EQ(t.s.backdrop->hiddenPanes.Count(), 0);
}

} // namespace
