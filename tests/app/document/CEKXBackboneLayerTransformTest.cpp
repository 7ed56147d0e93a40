#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "app/canvas/CCanvas.h"
#include "app/canvas/CTZ3Renderer.h"
#include "app/document/CEKXBackbone.h"
#include "app/paint/CLayer.h"
#include "app/paint/CLayerManager.h"
#include "app/paint/CPaintCellNav.h"
#include "tests/support/DocumentBackbone.h"
#include "tests/support/DocumentUndoReplay.h"
#include "tests/support/PaintCells.h"

namespace {

using testsupport::DocumentState;
using testsupport::MakeCell;
using testsupport::ReplayDocument;

constexpr int32_t kWidth = 96;
constexpr int32_t kHeight = 64;

// A stack with a group: L0, L1, end marker, L3, start marker, L5, every paint layer painted in its
// own colour at its own place.
void BuildStack(ReplayDocument& doc)
{
    CLayerManager& layers = doc.Layers();
    ASSERT_EQ(layers.AddLayer(0, 0, kLayerKindPaint, 1), 0);
    ASSERT_EQ(layers.AddLayer(0, 0, kLayerKindGroupEnd, 2), 0);
    ASSERT_EQ(layers.AddLayer(0, 0, kLayerKindPaint, 3), 0);
    ASSERT_EQ(layers.AddLayer(0, 0, kLayerKindGroupOpen, 4), 0);
    ASSERT_EQ(layers.AddLayer(0, 0, kLayerKindPaint, 5), 0);
    for (int32_t i : {0, 1, 3, 5}) {
        CLayer* layer = doc.Paint(i);
        ASSERT_NE(layer, nullptr);
        const gCRect area{6 * i + 3, 4 * i + 2, 6 * i + 40, 4 * i + 21};
        const CPaintCell value = MakeCell(0xFF000000u | uint32_t(0x102030 * (i + 1)), uint16_t(100 * i + 1), 300, 5, 9);
        CPaintCellNav nav(&layer->cells, &area);
        nav.Fill(&value);
        // A diagonal of another colour, so that turns and flips show.
        const CPaintCell mark = MakeCell(0xFFFF0000u, 7);
        for (int32_t d = 0; d < 12; ++d) {
            const gCRect cell{area.left + d, area.top + d, area.left + d + 1, area.top + d + 1};
            CPaintCellNav one(&layer->cells, &cell);
            one.Fill(&mark);
        }
    }
}

// The cells of a layer copied into a layer of its own and transformed there.
std::vector<CPaintCell> TransformedCopy(CLayer* layer, const float record[6])
{
    CLayer copy;
    EXPECT_EQ(copy.SetSize(layer->GetWidth(), layer->GetHeight()), 0);
    CPaintCellNav from(&layer->cells, nullptr);
    for (int32_t y = 0; y < from.height; ++y) {
        from.SeekRow(y);
        for (int32_t x = 0; x < from.width; ++x) {
            const CPaintCell* c = from.NextCell();
            if (!c || c->IsBlank()) continue;
            const gCRect one{x, y, x + 1, y + 1};
            CPaintCellNav to(&copy.cells, &one);
            to.Fill(c);
        }
    }
    EXPECT_EQ(copy.Transform(record, kWidth, kHeight), 0);
    std::vector<CPaintCell> cells;
    CPaintCellNav nav(&copy.cells, nullptr);
    for (int32_t y = 0; y < nav.height; ++y) {
        nav.SeekRow(y);
        for (int32_t x = 0; x < nav.width; ++x) {
            const CPaintCell* c = nav.NextCell();
            cells.push_back(c ? *c : CPaintCell{});
        }
    }
    return cells;
}

std::vector<CPaintCell> CellsOf(CPaintCellMap* map)
{
    std::vector<CPaintCell> cells;
    CPaintCellNav nav(map, nullptr);
    for (int32_t y = 0; y < nav.height; ++y) {
        nav.SeekRow(y);
        for (int32_t x = 0; x < nav.width; ++x) {
            const CPaintCell* c = nav.NextCell();
            cells.push_back(c ? *c : CPaintCell{});
        }
    }
    return cells;
}

// A turn of a fifth, half again as large, moved and mirrored left to right.
void MakeRecord(float record[6])
{
    record[0] = 0.2f;
    record[1] = 1.5f;
    record[2] = 7.0f;
    record[3] = -3.0f;
    record[4] = std::bit_cast<float>(int32_t(1));
    record[5] = 0.0f;
}

TEST(LayerManagerTransform, PreviewApplyUndoAndRedoOfALayerAGroupAndEveryLayer)
{
    struct Case {
        const char* name;
        int32_t target;
        std::vector<int32_t> moved; // the paint layers that change
    };
    const Case cases[] = {
        {"a paint layer", 1, {1}},
        {"a group", 4, {3}},
        {"every layer", -1, {0, 1, 3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayDocument doc(kWidth, kHeight);
        BuildStack(doc);
        const DocumentState before = doc.State();
        float record[6];
        MakeRecord(record);

        // The renderer keeps the angle the way round the rotate drag does; the layers turn by its
        // negation.
        CTZ3Renderer renderer;
        std::memcpy(&renderer.transform, record, sizeof(record));
        float layerRecord[6];
        renderer.GetLayerRecord(layerRecord);
        EXPECT_EQ(layerRecord[0], -record[0]);
        EXPECT_EQ(std::memcmp(layerRecord + 1, record + 1, sizeof(float) * 5), 0);

        // What a copy of each moved layer becomes.
        std::vector<std::vector<CPaintCell>> expected(6);
        for (int32_t i : c.moved) expected[size_t(i)] = TransformedCopy(doc.Paint(i), layerRecord);

        // The preview shows exactly that, and leaves the layers alone.
        const gCRect whole{0, 0, kWidth, kHeight};
        ASSERT_EQ(renderer.OnTransformChanged(nullptr, &doc.canvas, whole, c.target, 0), 0);
        EXPECT_EQ(renderer.transformTarget, c.target);
        for (int32_t i : {0, 1, 3, 5}) {
            const bool moves = !expected[size_t(i)].empty();
            CPaintCellMap* shown = renderer.CellsToRender(doc.Paint(i));
            EXPECT_EQ(shown != &doc.Paint(i)->cells, moves) << i;
            if (moves) EXPECT_TRUE(testsupport::SameCells(CellsOf(shown), expected[size_t(i)])) << i;
        }
        EXPECT_EQ(doc.State().DifferenceFrom(before), "");

        // Applied: the moved layers hold the transformed copy's cells, the others are unchanged.
        ASSERT_EQ(doc.Layers().ApplyTransform(layerRecord, c.target), 0);
        const DocumentState after = doc.State();
        for (int32_t i : {0, 1, 3, 5}) {
            const auto& cells = after.entries[size_t(i)].cells;
            if (!expected[size_t(i)].empty()) EXPECT_TRUE(testsupport::SameCells(cells, expected[size_t(i)])) << i;
            else EXPECT_TRUE(testsupport::SameCells(cells, before.entries[size_t(i)].cells)) << i;
        }
        EXPECT_NE(after.DifferenceFrom(before), "");

        // One step back gives the stack as it was, one step forward the transformed one.
        ASSERT_EQ(doc.undo.Apply(kUndo), 0);
        EXPECT_EQ(doc.State().DifferenceFrom(before), "");
        ASSERT_EQ(doc.undo.Apply(kRedo), 0);
        EXPECT_EQ(doc.State().DifferenceFrom(after), "");
        ASSERT_EQ(doc.undo.Apply(kUndo), 0);
        EXPECT_EQ(doc.State().DifferenceFrom(before), "");
    }
}

TEST(LayerManagerTransform, IdentityViewAndBadRecordsChangeAndRecordNothing)
{
    ReplayDocument doc(kWidth, kHeight);
    BuildStack(doc);
    const DocumentState before = doc.State();
    float identity[6] = {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    float moved[6] = {0.0f, 1.0f, 5.0f, 0.0f, 0.0f, 0.0f};
    float flat[6] = {0.0f, 0.0f, 5.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_EQ(doc.Layers().ApplyTransform(identity, 1), 0);
    EXPECT_EQ(doc.Layers().ApplyTransform(moved, -2), 0);
    EXPECT_EQ(doc.Layers().ApplyTransform(moved, 2), 0); // an end marker
    EXPECT_EQ(doc.Layers().ApplyTransform(flat, 1), kResultBadParameter);
    EXPECT_EQ(doc.Layers().ApplyTransform(nullptr, 1), kResultBadParameter);
    EXPECT_EQ(doc.State().DifferenceFrom(before), "");
    EXPECT_FALSE(doc.undo.CanUndo());

    // The renderer shows the layers themselves for an identity record and for the view.
    CTZ3Renderer renderer;
    ASSERT_EQ(renderer.OnTransformChanged(nullptr, &doc.canvas, {}, 1, 0), 0);
    EXPECT_EQ(renderer.CellsToRender(doc.Paint(1)), &doc.Paint(1)->cells);
    std::memcpy(&renderer.transform, moved, sizeof(moved));
    ASSERT_EQ(renderer.OnTransformChanged(nullptr, &doc.canvas, {}, -2, 0), 0);
    EXPECT_EQ(renderer.CellsToRender(doc.Paint(1)), &doc.Paint(1)->cells);
    ASSERT_EQ(renderer.OnTransformChanged(nullptr, &doc.canvas, {}, 1, 0), 0);
    EXPECT_NE(renderer.CellsToRender(doc.Paint(1)), &doc.Paint(1)->cells);
    renderer.ResetTransform();
    EXPECT_EQ(renderer.CellsToRender(doc.Paint(1)), &doc.Paint(1)->cells);
}

TEST(LayerManagerTransform, FlipsMirrorAboutTheCanvasCentre)
{
    // On a layer the canvas's size, a flip alone sends column x to width - 1 - x (row y to
    // height - 1 - y), and two flips are half a turn.
    CLayer layer;
    ASSERT_EQ(layer.SetSize(8, 6), 0);
    const CPaintCell paint = MakeCell(0xFF112233u, 5);
    const gCRect one{1, 2, 2, 3};
    CPaintCellNav nav(&layer.cells, &one);
    nav.Fill(&paint);
    struct Case {
        int32_t h, v;
        gCPoint expected;
    };
    const Case cases[] = {{1, 0, {6, 2}}, {0, 1, {1, 3}}, {1, 1, {6, 3}}};
    for (const Case& c : cases) {
        float record[6] = {0.0f, 1.0f, 0.0f, 0.0f, std::bit_cast<float>(c.h), std::bit_cast<float>(c.v)};
        CPaintCellMap out;
        ASSERT_EQ(CLayer::TransformCells(layer.cells, &out, record, 8, 6), 0);
        const std::vector<CPaintCell> flipped = CellsOf(&out);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                const bool painted = x == c.expected.x && y == c.expected.y;
                EXPECT_EQ(testsupport::SameCell(flipped[size_t(y * 8 + x)], paint), painted) << x << "," << y;
            }
        float half[6] = {0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        if (c.h && c.v) {
            CPaintCellMap turned;
            ASSERT_EQ(CLayer::TransformCells(layer.cells, &turned, half, 8, 6), 0);
            EXPECT_TRUE(testsupport::SameCells(CellsOf(&turned), flipped));
        }
    }
}

// The controller's end of a transform: OK applies the renderer's record to its target (one undo
// step), any other close drops it; either way the record is the identity again and the view redrawn.
TEST(BackboneLayerTransform, TheEndOfATransformAppliesOrDropsTheRecord)
{
    for (const int64_t apply : {int64_t(1), int64_t(0)}) {
        SCOPED_TRACE(apply);
        testsupport::BackboneKit kit(true, kWidth, kHeight);
        CCanvas* canvas = kit.backbone.GetCanvas();
        CTZ3Renderer* renderer = kit.backbone.GetRenderer();
        ASSERT_NE(canvas, nullptr);
        ASSERT_NE(renderer, nullptr);
        CLayer* layer = CLayerManager::AsPaintLayer(canvas->GetLayers().GetLayer(0));
        ASSERT_NE(layer, nullptr);
        const gCRect area{10, 10, 30, 20};
        const CPaintCell paint = MakeCell(0xFF3040C0u, 40);
        CPaintCellNav nav(&layer->cells, &area);
        nav.Fill(&paint);
        const std::vector<CPaintCell> before = CellsOf(&layer->cells);

        float record[6];
        MakeRecord(record);
        std::memcpy(&renderer->transform, record, sizeof(record));
        ASSERT_EQ(renderer->OnTransformChanged(canvas->image, canvas, {0, 0, kWidth, kHeight}, 0, 0), 0);
        const std::vector<CPaintCell> preview = CellsOf(renderer->CellsToRender(layer));
        int32_t canUndo = 0;
        ASSERT_EQ(kit.Query(kMsgCanUndo, &canUndo), 0);
        const int32_t stepsBefore = canUndo;
        kit.ui.sent.clear();

        EXPECT_EQ(kit.Command(kMsgEndLayerTransform, apply), 0);
        const TransformState identity;
        EXPECT_EQ(std::memcmp(&renderer->transform, &identity, sizeof(TransformState)), 0);
        EXPECT_EQ(renderer->transformTarget, kTransformTargetView);
        EXPECT_EQ(renderer->CellsToRender(layer), &layer->cells);
        EXPECT_TRUE(testsupport::SameCells(CellsOf(&layer->cells), apply ? preview : before));
        if (apply) {
            ASSERT_EQ(kit.Query(kMsgCanUndo, &canUndo), 0);
            EXPECT_NE(canUndo, 0);
            ASSERT_EQ(kit.Command(kMsgUndo, 0), 0);
            EXPECT_TRUE(testsupport::SameCells(CellsOf(&layer->cells), before));
        } else {
            EXPECT_EQ(stepsBefore, 0);
        }
    }
}

} // namespace
