/*
 * Tests CWidgetEffectBase::CreateFromChunk, which reads an effect's fields from a stream in a
 * fixed order and builds the effect named by a four-character code. It then attaches the effect to
 * the owner, with the overlay field choosing the group and the layer field choosing the slot.
 * RecordingOwner stands in for a widget: it stores each effect, records the group and index used,
 * and can return a chosen error after taking the effect. Make fills a memory stream with a
 * WidgetBlock's chunks and passes the code separately. Later tests cover cut or out-of-range
 * input, the defaults used without a stream, and the rectangles and setters of prepared effects.
 */
#include <gtest/gtest.h>

#include <memory>

#include "framework/core/gCMemFile.h"
#include "framework/core/gResult.h"
#include "framework/widgets/core/CWidget.h"
#include "framework/widgets/effects/CWidgetEffectBorder.h"
#include "framework/widgets/effects/CWidgetEffectCutout.h"
#include "framework/widgets/effects/CWidgetEffectGradient.h"
#include "framework/widgets/effects/CWidgetEffectShadow.h"
#include "framework/widgets/effects/CWidgetEffectTexture.h"
#include "tests/support/WidgetBlockBytes.h"

using tztest::Bytes;
using tztest::CapturedReports;
using tztest::FourCC;
using tztest::WidgetBlock;

namespace {

// An owner that records where the factory attaches, and can refuse after taking the effect into
// the slot (as a widget may when its preparation fails).
class RecordingOwner : public CWidget {
public:
    // Each attach override ignores flush and hands Place its own group array and group constant.
    int32_t AttachEffectUnder(CWidgetEffectBase* effect, int32_t index, int32_t flush) override
    {
        return Place(effectsUnder, kEffectUnder, effect, index);
    }
    int32_t AttachEffectOver(CWidgetEffectBase* effect, int32_t index, int32_t flush) override
    {
        return Place(effectsOver, kEffectOver, effect, index);
    }
    int32_t AttachEffectOverlay(CWidgetEffectBase* effect, int32_t index, int32_t flush) override
    {
        return Place(effectsOverlay, kEffectOverlay, effect, index);
    }
    // Deletes every slot of all three groups, so effects attached by the factory are freed with
    // the owner; tests that keep a raw returned pointer rely on this.
    ~RecordingOwner() override
    {
        for (CWidgetEffectBase** group : {effectsUnder, effectsOver, effectsOverlay})
            for (int32_t i = 0; i < kEffectPlaces; ++i) {
                delete group[i];
                group[i] = nullptr;
            }
    }

    // Returned by every attach; a nonzero value makes the factory treat the attach as failed, as
    // in FailedAttachLeavesNoSlotHoldingTheDeletedEffect.
    int32_t refuseWith = 0;
    // Stays -1 until an attach happens, which lets a test tell that no attach was attempted.
    int32_t lastGroup = -1;
    int32_t lastIndex = -1;

private:
    // The effect is stored, given its owner and group, and only then is refuseWith returned, so a
    // refusal leaves the effect sitting in the slot. Index is not checked here; the layer tests
    // show the factory refuses -1 and 4 before attaching.
    int32_t Place(CWidgetEffectBase** group, int32_t which, CWidgetEffectBase* effect, int32_t index)
    {
        lastGroup = which;
        lastIndex = index;
        // Deleting the old occupant first means a repeated slot does not leak; in
        // WithoutStreamDefaultsGoUnderAtSlotZero each new effect replaces the previous one in
        // under slot 0.
        delete group[index];
        group[index] = effect;
        effect->owner = this;
        effect->SetGroup(which);
        return refuseWith;
    }
};

// Runs the factory over the item's fields (the code itself is passed, not read).
CWidgetEffectBase* Make(const char (&code)[5], const WidgetBlock& fields, CWidget* owner)
{
    gCMemFile stream;
    tztest::FillStream(stream, fields.chunks);
    // The stream holds only the fields; the type code never comes from it.
    return CWidgetEffectBase::CreateFromChunk(FourCC(code), owner, &stream);
}

WidgetBlock ShadowFields(int32_t layer, int32_t clip, int32_t overlay)
{
    // Eight 4-byte fields in order: layer, colour, radius, x offset, y offset, opacity, clip,
    // overlay. They match the eight report texts in TruncatedItemsReportTheFirstMissingField.
    return WidgetBlock().I32(layer).U32(0x12345678u).F32(4.0f).I32(2).I32(-3).I32(150).I32(clip).I32(overlay);
}

TEST(EffectFactory, ShadowAndGlowReadTheirFields)
{
    CapturedReports reports;
    std::unique_ptr<CWidgetEffectBase> made(Make("shad", ShadowFields(0, 0, 0), nullptr));
    auto* shadow = dynamic_cast<CWidgetEffectShadow*>(made.get());
    ASSERT_NE(shadow, nullptr) << reports.All();
    EXPECT_EQ(shadow->GetTypeCode(), gFourCC("shfx"));
    EXPECT_EQ(shadow->GetColour(), 0xFF345678u); // the stored alpha stays
    EXPECT_EQ(shadow->GetRadius(), 4.0f);
    EXPECT_EQ(shadow->GetOffset().x, 2);
    EXPECT_EQ(shadow->GetOffset().y, -3);
    EXPECT_EQ(shadow->GetOpacity(), 150);

    std::unique_ptr<CWidgetEffectBase> glow(Make("glow", ShadowFields(0, 1, 0), nullptr));
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->GetTypeCode(), gFourCC("glfx"));
    // The glow reads the same fields and keeps the same full alpha over the stored colour.
    EXPECT_EQ(static_cast<CWidgetEffectShadow*>(glow.get())->GetColour(), 0xFF345678u);
    EXPECT_EQ(reports.Count(), 0u);

    struct Clip {
        int32_t value;
        int32_t clipToWidget;
        int32_t keepOutside;
    };
    // Clip value 1 sets clip-to-widget and 2 sets keep-outside; any other value, 0, 3 or -1 here,
    // sets neither.
    for (const Clip& c : {Clip{0, 0, 0}, Clip{1, 1, 0}, Clip{2, 0, 1}, Clip{3, 0, 0}, Clip{-1, 0, 0}}) {
        std::unique_ptr<CWidgetEffectBase> e(Make("shad", ShadowFields(0, c.value, 0), nullptr));
        auto* s = static_cast<CWidgetEffectShadow*>(e.get());
        EXPECT_EQ(s->GetClipToWidget(), c.clipToWidget) << c.value;
        EXPECT_EQ(s->GetKeepOutside(), c.keepOutside) << c.value;
    }
}

TEST(EffectFactory, CutoutReadsItsFields)
{
    std::unique_ptr<CWidgetEffectBase> made(
        Make("ctot", WidgetBlock().I32(1).U32(0x00FF0000u).F32(2.5f).I32(3).I32(4).I32(77).I32(0), nullptr));
    auto* cutout = dynamic_cast<CWidgetEffectCutout*>(made.get());
    ASSERT_NE(cutout, nullptr);
    EXPECT_EQ(cutout->GetColour(), 0xFFFF0000u);
    EXPECT_EQ(cutout->GetRadius(), 2.5f);
    EXPECT_EQ(cutout->GetOffset().x, 3);
    EXPECT_EQ(cutout->GetOffset().y, 4);
    EXPECT_EQ(cutout->GetOpacity(), 77);
}

TEST(EffectFactory, BorderEdgesTakeTheStylePatternOnlyWhereActiveIsOne)
{
    struct Case {
        int32_t style;
        uint32_t pattern;
    };
    for (const Case& c : {Case{1, 0x55555555u}, Case{2, 0xCCCCCCCCu}, Case{3, 0xF0F0F0F0u}, Case{4, 0xFCCCFCCCu},
                          Case{0, 0xFFFFFFFFu}, Case{5, 0xFFFFFFFFu}}) {
        SCOPED_TRACE(c.style);
        // The edge-active values are 1, 0, 1, 2, so only top and right (value 1) take the style's
        // pattern; left and bottom stay solid, as do all edges for styles 0 and 5.
        const WidgetBlock fields = WidgetBlock()
                                       .I32(0)
                                       .U32(0x11111111u).U32(0x22222222u).U32(0x33333333u).U32(0x44444444u)
                                       .I32(1).I32(0).I32(1).I32(2) // top, left, right, bottom
                                       .I32(c.style).F32(3.0f).I32(200).I32(0);
        std::unique_ptr<CWidgetEffectBase> made(Make("brde", fields, nullptr));
        auto* border = dynamic_cast<CWidgetEffectBorder*>(made.get());
        ASSERT_NE(border, nullptr);
        EXPECT_EQ(border->topColour, 0x11111111u);
        EXPECT_EQ(border->leftColour, 0x22222222u);
        EXPECT_EQ(border->rightColour, 0x33333333u);
        EXPECT_EQ(border->bottomColour, 0x44444444u);
        EXPECT_EQ(border->topPattern, c.pattern);
        EXPECT_EQ(border->rightPattern, c.pattern);
        EXPECT_EQ(border->leftPattern, 0xFFFFFFFFu);
        EXPECT_EQ(border->bottomPattern, 0xFFFFFFFFu);
        EXPECT_EQ(border->GetWidth(), 3.0f);
        EXPECT_EQ(border->GetOpacity(), 200);
    }
}

TEST(EffectFactory, GradientPointsAddToTheDefaults)
{
    // Fields: layer, angle, blend, type, centre x, centre y, point count, one colour and position
    // per point, opacity, overlay. Type 2 reads back as kGradientAngular, and a count of 0 leaves
    // the two default points.
    const WidgetBlock none = WidgetBlock().I32(0).F32(0.25f).I32(1).I32(2).F32(0.1f).F32(0.9f).I32(0).I32(99).I32(1);
    std::unique_ptr<CWidgetEffectBase> made(Make("grdf", none, nullptr));
    auto* gradient = dynamic_cast<CWidgetEffectGradient*>(made.get());
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->angle, 0.25f);
    EXPECT_EQ(gradient->blend, 1);
    EXPECT_EQ(gradient->type, kGradientAngular);
    EXPECT_EQ(gradient->centreX, 0.1f);
    EXPECT_EQ(gradient->centreY, 0.9f);
    EXPECT_EQ(gradient->GetOpacity(), 99);
    const auto& defaults = gradient->GetGradient().GetPoints();
    ASSERT_EQ(defaults.Count(), 2);
    EXPECT_EQ(defaults[0].colour, 0xFF000000u);
    EXPECT_EQ(defaults[1].colour, 0xFFFFFFFFu);

    const WidgetBlock two =
        WidgetBlock().I32(0).F32(0).I32(0).I32(0).F32(0.5f).F32(0.5f).I32(2).U32(0xFFFF0000u).F32(0.0f).U32(0xFF00FF00u).F32(0.5f).I32(255).I32(0);
    std::unique_ptr<CWidgetEffectBase> withPoints(Make("grdf", two, nullptr));
    ASSERT_NE(withPoints, nullptr);
    const auto& points = static_cast<CWidgetEffectGradient*>(withPoints.get())->GetGradient().GetPoints();
    ASSERT_EQ(points.Count(), 3);
    EXPECT_EQ(points[0].colour, 0xFFFF0000u);
    EXPECT_EQ(points[1].colour, 0xFF00FF00u);
    EXPECT_EQ(points[1].position, 0.5f);
}

// A cut item yields no effect and reports the stream's code with the first field that failed.
TEST(EffectFactory, TruncatedItemsReportTheFirstMissingField)
{
    struct Case {
        const char (&code)[5];
        WidgetBlock full;
        // texts[i] is the report expected when the stream ends inside or before field i.
        std::vector<const char*> texts; // by 4-byte field, in order
    };
    const Case cases[] = {
        {"shad", ShadowFields(0, 0, 0),
         {"Shadow layer.", "Shadow colour.", "Shadow Radius.", "Shadow XOff.", "Shadow YOff.", "Shadow Opacity.",
          "Shadow Clip to Widget.", "Shadow Overlay."}},
        {"glow", ShadowFields(0, 0, 0), {"Glow layer.", "Glow colour.", "Glow Radius."}},
        {"ctot", WidgetBlock().I32(0).U32(0).F32(1).I32(1).I32(1).I32(1).I32(0),
         {"Cutout layer.", "Cutout colour.", "Cutout Radius.", "Cutout XOff.", "Cutout YOff.", "Cutout Opacity.",
          "Cutout Overlay."}},
        {"brde", WidgetBlock().I32(0).U32(0).U32(0).U32(0).U32(0).I32(1).I32(1).I32(1).I32(1).I32(0).F32(1).I32(1).I32(0),
         {"Border layer.", "Border top colour.", "Border left colour.", "Border right colour.", "Border bottom colour.",
          "Border top edge active.", "Border left edge active.", "Border right edge active.",
          "Border bottom edge active.", "Border edge style.", "Border Width.", "Border Opacity.", "Border Overlay."}},
        {"grdf", WidgetBlock().I32(0).F32(0).I32(0).I32(0).F32(0).F32(0).I32(1).U32(0).F32(0.5f).I32(1).I32(0),
         {"Gradient layer.", "Gradient Effect angle.", "Gradient Effect blend.", "Gradient Effect type.",
          "Gradient Effect centre x.", "Gradient Effect centre y.", "Gradient Effect Num Points.",
          "Gradient Effect Point colour.", "Gradient Effect Point loc.", "Gradient Opacity.", "Gradient Overlay."}},
    };
    for (const Case& c : cases) {
        for (size_t field = 0; field < c.texts.size(); ++field) {
            SCOPED_TRACE(std::string(c.code) + " cut at field " + std::to_string(field));
            CapturedReports reports;
            WidgetBlock cut;
            // The cut length is field times 4, plus field % 4 % 3 stray bytes. Field 0 cuts at 0
            // bytes, field 1 at 5, field 2 at 10, field 3 at 12 and field 5 at 21. Cuts both on a
            // field boundary and partway into a field must name the same field.
            cut.chunks.assign(c.full.chunks.begin(), c.full.chunks.begin() + std::ptrdiff_t(field * 4 + field % 4 % 3));
            RecordingOwner owner;
            EXPECT_EQ(Make(c.code, cut, &owner), nullptr);
            ASSERT_EQ(reports.Count(), 1u) << reports.All();
            EXPECT_TRUE(reports.Has(c.texts[field])) << reports.All();
            EXPECT_TRUE(reports.Has("read/write")) << reports.All(); // the stream's code, 16
            // A cut item fails before any attach is attempted.
            EXPECT_EQ(owner.lastGroup, -1);
        }
    }
}

TEST(EffectFactory, OverlayChoosesTheGroupAndLayerTheSlot)
{
    struct Case {
        int32_t overlay;
        int32_t group;
    };
    // Overlay 0 selects the under group and 1 the overlay group; every other value, including 7
    // and -1, selects the over group.
    for (const Case& c : {Case{0, kEffectUnder}, Case{1, kEffectOverlay}, Case{2, kEffectOver}, Case{7, kEffectOver},
                          Case{-1, kEffectOver}}) {
        RecordingOwner owner;
        CWidgetEffectBase* effect = Make("shad", ShadowFields(3, 0, c.overlay), &owner);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(owner.lastGroup, c.group) << c.overlay;
        // The layer field, 3 here, becomes the slot index in every group.
        EXPECT_EQ(owner.lastIndex, 3);
        EXPECT_EQ(effect->GetGroup(), c.group);
    }
}

TEST(EffectFactory, LayerOutsideTheGroupIsRejected)
{
    // A layer below zero or past the group's slots fails before any attach.
    for (int32_t layer : {-1, 4, 1000}) {
        CapturedReports reports;
        RecordingOwner owner;
        EXPECT_EQ(Make("shad", ShadowFields(layer, 0, 0), &owner), nullptr) << layer;
        EXPECT_EQ(owner.lastGroup, -1);
        EXPECT_TRUE(reports.Has("Shadow layer.")) << reports.All();
        EXPECT_TRUE(reports.Has("binary resource file")) << reports.All(); // code 23
    }
}

TEST(EffectFactory, FailedAttachLeavesNoSlotHoldingTheDeletedEffect)
{
    CapturedReports reports;
    RecordingOwner owner;
    owner.refuseWith = kResultNoMemory;
    // Glow with overlay 1 and layer 2 goes to overlay slot 2. The report names the shadow even for
    // a glow.
    EXPECT_EQ(Make("glow", ShadowFields(2, 0, 1), &owner), nullptr);
    EXPECT_EQ(owner.lastGroup, kEffectOverlay);
    // After deleting the refused effect the factory must clear the slot; a stale pointer there
    // would be deleted again by the owner's destructor.
    EXPECT_EQ(owner.effectsOverlay[2], nullptr);
    EXPECT_TRUE(reports.Has("Shadow add to parent failed.")) << reports.All();
}

TEST(EffectFactory, WithoutStreamDefaultsGoUnderAtSlotZero)
{
    CapturedReports reports;
    RecordingOwner owner;
    for (const char* code : {"shad", "glow", "ctot", "grdf", "brde", "txtr"}) {
        // With no stream, each code builds its defaults and attaches under at slot 0, each
        // replacing the one before.
        CWidgetEffectBase* effect = CWidgetEffectBase::CreateFromChunk(
            gFourCC(code[0], code[1], code[2], code[3]), &owner, nullptr);
        ASSERT_NE(effect, nullptr) << code;
        EXPECT_EQ(owner.lastGroup, kEffectUnder);
        EXPECT_EQ(owner.lastIndex, 0);
    }
    // The glow's constructor defaults.
    std::unique_ptr<CWidgetEffectBase> glow(CWidgetEffectBase::CreateFromChunk(gFourCC("glow"), nullptr, nullptr));
    auto* g = static_cast<CWidgetEffectGlow*>(glow.get());
    EXPECT_EQ(g->GetRadius(), 10.0f);
    EXPECT_EQ(g->GetColour(), 0xFFFFFF00u);
    EXPECT_EQ(g->GetOffset().x, 0);
    EXPECT_EQ(g->GetOpacity(), 100);
    EXPECT_EQ(reports.Count(), 0u);

    // The texture item is its code alone, even with a stream.
    std::unique_ptr<CWidgetEffectBase> texture(Make("txtr", WidgetBlock(), nullptr));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetTypeCode(), gFourCC("txtr"));

    // An unknown code yields no effect, even with valid fields in the stream.
    EXPECT_EQ(Make("zzzz", ShadowFields(0, 0, 0), &owner), nullptr);
    EXPECT_TRUE(reports.Has("Unrecognised type in widget constructor.")) << reports.All();
}

// Every effect covers its owner's own rectangle; the shadows cover it grown by their margin and moved
// by their offset; drawing into no target fails.
TEST(EffectData, PreparationCoversTheOwnerRectangle)
{
    RecordingOwner owner;
    // A 100 by 50 owner at (5, 6); the effect rectangles are in the owner's own coordinates, so
    // non-shadow effects get (0, 0, 100, 50).
    owner.frameRect = gCRect{5, 6, 105, 56};
    struct Case {
        const char* code;
        gCRect rect;
    };
    // The shadow's rectangle is moved by its offset (8, 8) and grown by 15 on each side: 8 - 15 =
    // -7, 100 + 8 + 15 = 123. The glow has offset 0 and grows by 22, giving -22 to 122.
    const Case cases[] = {{"shad", {-7, -7, 123, 73}}, {"glow", {-22, -22, 122, 72}}, {"ctot", {0, 0, 100, 50}},
                          {"grdf", {0, 0, 100, 50}},   {"brde", {0, 0, 100, 50}},     {"txtr", {0, 0, 100, 50}}};
    for (const Case& c : cases) {
        const char* code = c.code;
        SCOPED_TRACE(code);
        CWidgetEffectBase* effect = CWidgetEffectBase::CreateFromChunk(
            gFourCC(code[0], code[1], code[2], code[3]), &owner, nullptr);
        ASSERT_NE(effect, nullptr);
        effect->rect = gCRect{};
        EXPECT_EQ(effect->Prepare(), 0);
        EXPECT_EQ(effect->rect, c.rect);
        effect->rect = gCRect{};
        EXPECT_EQ(effect->PrepareFromImage(nullptr), 0);
        EXPECT_EQ(effect->rect, c.rect);
        // Rendering with no target fails with 5 for every effect type.
        EXPECT_EQ(effect->Render(&effect->rect, nullptr, 255), 5);
    }
    // An empty owner leaves the rect alone.
    RecordingOwner empty;
    // The empty owner has no frame, so Prepare leaves the rectangle as it was set.
    CWidgetEffectBase* effect = CWidgetEffectBase::CreateFromChunk(gFourCC("brde"), &empty, nullptr);
    effect->rect = gCRect{1, 2, 3, 4};
    EXPECT_EQ(effect->Prepare(), 0);
    EXPECT_EQ(effect->rect.right, 3);
}

TEST(EffectData, SettersKeepWhatTheyMust)
{
    CWidgetEffectShadow shadow;
    shadow.rect = gCRect{-7, -7, 123, 73};
    // Moving the offset from (8, 8) to (10, 5) shifts the rectangle by (2, -3): left -7 + 2 = -5,
    // top -7 - 3 = -10, right 123 + 2 = 125.
    EXPECT_EQ(shadow.SetOffset(gCPoint{10, 5}, 0), 0); // from (8, 8)
    EXPECT_EQ(shadow.rect.left, -5);
    EXPECT_EQ(shadow.rect.top, -10);
    EXPECT_EQ(shadow.rect.right, 125);
    shadow.colour = 0x40000000u;
    // SetColour takes only the red, green and blue; the current alpha 0x40 stays.
    EXPECT_EQ(shadow.SetColour(0xFF112233u, 0), 0);
    EXPECT_EQ(shadow.GetColour(), 0x40112233u);

    CWidgetEffectBorder border;
    // The light colour goes to the top and left edges and the dark colour to the bottom and right
    // edges; a new border's width is 1.
    EXPECT_EQ(border.SetLightColour(0x11111111u, 0), 0);
    EXPECT_EQ(border.SetDarkColour(0x22222222u, 0), 0);
    EXPECT_EQ(border.topColour, 0x11111111u);
    EXPECT_EQ(border.leftColour, 0x11111111u);
    EXPECT_EQ(border.bottomColour, 0x22222222u);
    EXPECT_EQ(border.rightColour, 0x22222222u);
    EXPECT_EQ(border.GetWidth(), 1.0f);
}

} // namespace
