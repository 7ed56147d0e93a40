/*
 * These tests check the undo manager at two levels. First, CEKXUndoManager::ExchangeBlock is
 * called directly: it swaps a stored block of paint cells with the same cells of a CPaintCellMap
 * and returns the changed area. Second, ReplayDocument runs strokes and layer and stencil changes
 * on a real canvas, and DocumentState snapshots show that each undo and redo restores the recorded
 * state exactly. Further cases cover a process file-size limit that stands in for a full disk,
 * history records damaged in place on disk, a step that crosses into a second history file, and a
 * document left with no layers.
 */
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/resource.h>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "app/document/CEKXUndoManager.h"
#include "app/paint/CPaintCellMap.h"
#include "framework/core/gCProgress.h"
#include "framework/core/gMessages.h"
#include "framework/shell/CApp.h"
#include "tests/support/DocumentUndoReplay.h"
#include "tests/support/PaintCells.h"

using namespace testsupport;

namespace {

// A stored cell block: i32 column, i32 row, cells packed in rows as wide as the block's part of the map.
struct StoredBlock {
    // A block is kBlockBytes long and zero-filled, so every cell not set reads as blank.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(CEKXUndoManager::kBlockBytes, 0);
    // The column and row are written as native int32 values at offsets 0 and 4; block (c, r)
    // covers map cells from (16c, 16r).
    StoredBlock(int32_t column, int32_t row)
    {
        std::memcpy(bytes.data(), &column, 4);
        std::memcpy(bytes.data() + 4, &row, 4);
    }
    // Each cell has a 10-byte stored form at offset 8 + 10 × packed index. The packed index is row
    // × block width + column within the block, where the width is 16 unless the map clips it.
    CPaintCell Cell(int32_t packedIndex) const
    {
        CPaintCell c;
        std::memcpy(&c, bytes.data() + 8 + packedIndex * 10, 10);
        return c;
    }
    void SetCell(int32_t packedIndex, const CPaintCell& c) { std::memcpy(bytes.data() + 8 + packedIndex * 10, &c, 10); }
};

// A 1000 x 600 map holds block columns 0 to 62 and block rows 0 to 37; the last column and row are
// only 8 cells deep.
class ExchangeBlockTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(map.SetSize(1000, 600), 0); }
    CPaintCellMap map;
};

TEST_F(ExchangeBlockTest, TheCornerBlockExchangesItsClippedCellsPackedInShortRows)
{
    // 1000 x 600: the corner block holds 8 x 8 cells, rows of 8.
    StoredBlock block(62, 37);
    const CPaintCell stored = MakeCell(0xFF00FF00u, 1234, 4321, 7, 99);
    const CPaintCell current = MakeCell(0x80102030u, 5, 6, 7, 8);
    // Packed index 29 in rows of 8 is cell (5, 3) of block (62, 37), which is map cell (992 + 5,
    // 592 + 3) = (997, 595).
    block.SetCell(3 * 8 + 5, stored);
    ASSERT_TRUE(PutCell(map, 997, 595, current));
    // (999, 599) is packed index 7 × 8 + 7 = 63, where the block stores a blank cell, so the
    // exchange clears the map there.
    ASSERT_TRUE(PutCell(map, 999, 599, current));

    // The returned area is the block's rectangle clipped to the map: x 992 to 1000, y 592 to 600.
    const gCRect area = CEKXUndoManager::ExchangeBlock(block.bytes.data(), map);
    EXPECT_EQ(area, (gCRect{992, 592, 1000, 600}));
    EXPECT_TRUE(SameCell(CellAt(map, 997, 595), stored)) << Describe(CellAt(map, 997, 595));
    EXPECT_TRUE(SameCell(block.Cell(3 * 8 + 5), current));
    EXPECT_TRUE(SameCell(block.Cell(7 * 8 + 7), current));
    EXPECT_TRUE(CellAt(map, 999, 599).IsBlank());
    // Nothing beyond the 64 packed cells belongs to the block.
    for (int32_t i = 64; i < 256; ++i) EXPECT_TRUE(block.Cell(i).IsBlank()) << i;
}

TEST_F(ExchangeBlockTest, MissingTilesAreMadeOnlyForStoredCellsThatHoldSomething)
{
    struct Case {
        const char* name;
        CPaintCell stored;
        int32_t tilesAfter;
    };
    // The map has no tiles when each case starts. Any stored cell that is not blank, even a fully
    // transparent colour or wetness alone, makes a tile; a blank one makes none.
    const Case cases[] = {
        {"empty against no tile", CPaintCell{}, 0},
        {"transparent colour", MakeCell(0x00ABCDEFu), 1},
        {"wetness only", MakeCell(0, 0, 900), 1},
        {"paint", MakeCell(0xFF000001u, 3), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        map.FreeTiles();
        // Block (2, 1) covers x 32 to 48 and y 16 to 32. Packed index 17 in rows of 16 is cell (1,
        // 1), which is map cell (33, 17).
        StoredBlock block(2, 1);
        block.SetCell(17, c.stored);
        const gCRect area = CEKXUndoManager::ExchangeBlock(block.bytes.data(), map);
        EXPECT_EQ(area, (gCRect{32, 16, 48, 32}));
        EXPECT_EQ(PresentTiles(map), c.tilesAfter);
        EXPECT_TRUE(SameCell(CellAt(map, 33, 17), c.stored));
        // The block receives what the map held there, and a missing tile counts as blank.
        EXPECT_TRUE(block.Cell(17).IsBlank());
    }
}

TEST_F(ExchangeBlockTest, BlocksOutsideTheMapChangeNothing)
{
    // The positions are one block past the right and bottom edges, negative coordinates, and the
    // largest int32 values.
    for (const auto& [column, row] : {std::pair{63, 0}, std::pair{0, 38}, std::pair{-1, 0}, std::pair{0, -1},
                                      std::pair{0x7FFFFFFF, 0x7FFFFFFF}}) {
        StoredBlock block(column, row);
        block.SetCell(0, MakeCell(0xFFFFFFFFu, 1));
        const std::vector<uint8_t> before = block.bytes;
        const gCRect area = CEKXUndoManager::ExchangeBlock(block.bytes.data(), map);
        // An empty rectangle, with left ≥ right or top ≥ bottom, means nothing was touched.
        EXPECT_TRUE(area.left >= area.right || area.top >= area.bottom);
        EXPECT_EQ(block.bytes, before);
        EXPECT_EQ(PresentTiles(map), 0);
    }
}

// Two exchanges must be an identity: the map gets its own cells back and the block gets its stored
// bytes back.
TEST_F(ExchangeBlockTest, ExchangingTwiceRestoresBothSidesCellForCell)
{
    std::mt19937 rng(7);
    PaintRandom(map, rng, true);
    CPaintCellMap original;
    ASSERT_EQ(original.CopyFrom(map), 0);
    // Blocks inside, on a tile edge and in the corner, each with random stored bytes.
    for (const auto& [column, row] : {std::pair{0, 0}, std::pair{7, 7}, std::pair{8, 8}, std::pair{62, 37}}) {
        StoredBlock block(column, row);
        // Only the cell bytes are randomised; the 8-byte header keeps the block's coordinates.
        for (size_t i = 8; i < block.bytes.size(); ++i) block.bytes[i] = uint8_t(rng());
        const std::vector<uint8_t> stored = block.bytes;
        (void)CEKXUndoManager::ExchangeBlock(block.bytes.data(), map);
        (void)CEKXUndoManager::ExchangeBlock(block.bytes.data(), map);
        // Only the bytes that map cells cover are compared. For the corner block (62, 37), w = h =
        // 8, so 8 + 8 × 8 × 10 = 648 bytes.
        const int32_t w = std::min(16, 1000 - column * 16), h = std::min(16, 600 - row * 16);
        EXPECT_EQ(0, std::memcmp(block.bytes.data(), stored.data(), size_t(8 + w * h * 10)));
    }
    // Every third cell in each direction is sampled against the copy taken before the exchanges.
    for (int32_t y = 0; y < 600; y += 3)
        for (int32_t x = 0; x < 1000; x += 3)
            ASSERT_TRUE(SameCell(CellAt(map, x, y), CellAt(original, x, y))) << x << "," << y;
}

} // namespace

// ---- Replaying recorded steps on a real canvas ---------------------------------------------------

namespace {

using testsupport::DocumentState;
using testsupport::ReplayDocument;

void ExpectState(const DocumentState& actual, const DocumentState& expected, const char* when)
{
    // DifferenceFrom returns an empty text when the two states match; the label names the step
    // that failed.
    EXPECT_EQ(actual.DifferenceFrom(expected), "") << when;
}

TEST(UndoApply, PaintStepsUndoAndRedoCellForCell)
{
    ReplayDocument doc(300, 200);
    const DocumentState blank = doc.State();
    doc.Stroke(0, gCRect{10, 10, 150, 90}, MakeCell(0xFF336699u, 900, 40000, 12, 200));
    const DocumentState first = doc.State();
    // Over the first stroke and into the corner blocks of a size that is no multiple of 16.
    doc.Stroke(0, gCRect{100, 50, 300, 200}, MakeCell(0x80FF0000u, 5, 6, 7, 8));
    const DocumentState second = doc.State();
    ASSERT_NE(first.DifferenceFrom(second), "");

    // Two undos, two redos and one more undo make five applies, which the notice counts below must
    // match.
    ASSERT_EQ(doc.undo.Apply(kUndo), 0);
    ExpectState(doc.State(), first, "first undo");
    ASSERT_EQ(doc.undo.Apply(kUndo), 0);
    ExpectState(doc.State(), blank, "second undo");
    EXPECT_EQ(doc.undo.CanUndo(), 0);
    ASSERT_EQ(doc.undo.Apply(kRedo), 0);
    ExpectState(doc.State(), first, "first redo");
    ASSERT_EQ(doc.undo.Apply(kRedo), 0);
    ExpectState(doc.State(), second, "second redo");
    EXPECT_EQ(doc.undo.CanRedo(), 0);
    ASSERT_EQ(doc.undo.Apply(kUndo), 0);
    ExpectState(doc.State(), first, "undo after redo");

    // Every apply begins with its notice to the document and ends with the history's.
    EXPECT_EQ(doc.documentTarget.Count(kMsgUndoBegins), 5);
    EXPECT_EQ(doc.documentTarget.Count(0xFF001064), 5);
}

// An application whose error boxes the test reads.
class BoxRecordingApp : public CApp {
public:
    // Each error box is recorded as "code: detail" and the test reads them back from boxes.
    int32_t ShowErrorMessage(int32_t code, gCString detail) override
    {
        boxes.push_back(std::to_string(code) + ": " + detail.ToUtf8());
        return 0;
    }
    std::vector<std::string> boxes;
};

// A limit on the size of every file the process writes, as a full disk sets one on the history.
class FileSizeLimit {
public:
    // The limit is set and undone around a scope. Only the soft limit changes; the hard limit and
    // the earlier SIGXFSZ handler are put back by the destructor.
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit()
    {
        (void)::setrlimit(RLIMIT_FSIZE, &previous);
        (void)std::signal(SIGXFSZ, previousHandler);
    }

private:
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
};

TEST(UndoApply, AStepThatCannotBeWrittenClearsTheHistoryAndSaysSoOnce)
{
    BoxRecordingApp app;
    ReplayDocument doc(300, 200);
    const gCRect block{20, 20, 30, 30};
    doc.Stroke(0, block, MakeCell(0xFF000001u, 1));
    ASSERT_EQ(doc.undo.CanUndo(), 1);
    {
        // 1000 bytes is already less than the history file holds, so the next recorded step fails
        // to write.
        const FileSizeLimit full(1000); // below what the history holds already
        // Clearing what the stencils received lets the count below see only the notices from this
        // step.
        doc.stencils.received.clear();
        doc.Stroke(0, block, MakeCell(0xFF000002u, 2));
        // No step is announced that was not recorded, and nothing older is left to undo over it.
        EXPECT_EQ(doc.undo.CanUndo(), 0);
        EXPECT_EQ(doc.undo.CanRedo(), 0);
        EXPECT_TRUE(doc.undo.GetFileNames().empty());
        EXPECT_GE(doc.stencils.Count(kMsgHistoryChanged), 1);
        ASSERT_EQ(app.boxes.size(), 1u);
        EXPECT_NE(app.boxes[0].find("Undo is off until space is freed"), std::string::npos) << app.boxes[0];
        // Told once: the next step that fails says nothing more.
        doc.Stroke(0, block, MakeCell(0xFF000003u, 3));
        EXPECT_EQ(doc.undo.CanUndo(), 0);
        EXPECT_EQ(app.boxes.size(), 1u);
        // Apply still returns 0 with nothing to undo, but StepApplied reports that no step was
        // applied.
        ASSERT_EQ(doc.undo.Apply(kUndo), 0);
        EXPECT_FALSE(doc.undo.StepApplied());
    }
    // Space again: steps are recorded, and undo reaches back to the first of them only.
    const DocumentState third = doc.State();
    doc.Stroke(0, block, MakeCell(0xFF000004u, 4));
    ASSERT_EQ(doc.undo.CanUndo(), 1);
    ASSERT_EQ(doc.undo.Apply(kUndo), 0);
    EXPECT_TRUE(doc.undo.StepApplied());
    ExpectState(doc.State(), third, "undo after space was freed");
    EXPECT_EQ(doc.undo.CanUndo(), 0);
    EXPECT_EQ(app.boxes.size(), 1u);
}

TEST(UndoApply, StepsCrossFromOneHistoryFileToTheNextBothWays)
{
    // A full-canvas step of 104 x 80 blocks passes the 20 MiB a file takes before the next begins.
    ReplayDocument doc(1664, 1280);
    const DocumentState blank = doc.State();
    doc.Stroke(0, gCRect{0, 0, 1664, 1280}, MakeCell(0xFF00FF00u, 100, 200, 3, 4));
    const DocumentState painted = doc.State();
    doc.Stroke(0, gCRect{40, 40, 90, 70}, MakeCell(0xFF0000FFu, 7));
    const DocumentState touched = doc.State();
    // The large step fills the first file, so the small stroke after it is recorded in a second
    // one.
    ASSERT_EQ(doc.undo.GetFileNames().size(), 2u);

    ASSERT_EQ(doc.undo.Apply(kUndo), 0);
    ExpectState(doc.State(), painted, "undo in the second file");
    ASSERT_EQ(doc.undo.Apply(kUndo), 0);
    ExpectState(doc.State(), blank, "undo back into the first file");
    ASSERT_EQ(doc.undo.Apply(kRedo), 0);
    ExpectState(doc.State(), painted, "redo in the first file");
    ASSERT_EQ(doc.undo.Apply(kRedo), 0);
    ExpectState(doc.State(), touched, "redo on into the second file");
    EXPECT_EQ(doc.undo.CanRedo(), 0);
}

// The byte offset of record n (0 first) of a history file.
int64_t RecordOffset(std::FILE* file, int32_t n)
{
    // Each record is a 16-byte header and a 16-byte trailer around its data. For type 0 the size
    // counts blocks of kBlockBytes; for other types it counts bytes. For example, a type-0 record
    // with size 3 ends at 32 + 3 × kBlockBytes.
    int64_t at = 0;
    for (int32_t i = 0; i < n; ++i) {
        uint32_t type = 0;
        uint64_t size = 0;
        std::fseek(file, long(at), SEEK_SET);
        EXPECT_EQ(std::fread(&type, 4, 1, file), 1u);
        std::fseek(file, long(at + 8), SEEK_SET);
        EXPECT_EQ(std::fread(&size, 8, 1, file), 1u);
        at += 32 + int64_t(type == 0 ? size * CEKXUndoManager::kBlockBytes : size);
    }
    return at;
}

TEST(UndoApply, ADamagedRecordEndsTheHistoryInsteadOfBeingRead)
{
    struct Case {
        const char* name;
        int32_t direction;
        bool trailer;      // the second record's trailer, else its header
        int32_t offset;    // of the damaged field in the frame
        uint64_t value;
    };
    // Each case writes one field of the second record's header or trailer: the type at offset 0,
    // the field at offset 4 or the size at offset 8.
    const Case cases[] = {
        {"trailer of another type", kUndo, true, 0, 5},
        {"trailer size beyond the file", kUndo, true, 8, uint64_t(1) << 40},
        {"header that differs from the trailer", kUndo, false, 4, 3},
        {"header size beyond the file", kRedo, false, 8, uint64_t(1) << 40},
        {"header of no paint blocks", kRedo, false, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayDocument doc(64, 48);
        doc.Stroke(0, gCRect{0, 0, 20, 20}, MakeCell(0xFF112233u, 1));
        doc.Stroke(0, gCRect{10, 10, 64, 48}, MakeCell(0xFF445566u, 2));
        // A redo case first undoes, so the damaged second record is the one that redo would read.
        if (c.direction == kRedo) {
            ASSERT_EQ(doc.undo.Apply(kUndo), 0);
        }
        const DocumentState before = doc.State();

        // The file is opened for update in place, so the damage lands in the history that the
        // manager reads next.
        std::FILE* file = std::fopen(doc.undo.GetFileNames()[0].c_str(), "r+b");
        ASSERT_NE(file, nullptr);
        const int64_t second = RecordOffset(file, 1);
        // A trailer ends its record, so it starts 16 bytes before the third record.
        const int64_t frame = c.trailer ? RecordOffset(file, 2) - 16 : second;
        std::fseek(file, long(frame + c.offset), SEEK_SET);
        // The size at offset 8 is 8 bytes wide; the other fields are 4.
        const size_t width = c.offset == 8 ? 8 : 4;
        ASSERT_EQ(std::fwrite(&c.value, width, 1, file), 1u);
        std::fclose(file);

        const int32_t histories = doc.stencils.Count(kMsgHistoryChanged);
        // The damaged step is refused quietly: Apply still returns 0, the canvas keeps its state,
        // no history notice goes out and that direction is left with nothing to apply.
        EXPECT_EQ(doc.undo.Apply(c.direction), 0);
        ExpectState(doc.State(), before, "after the damaged step");
        EXPECT_EQ(doc.stencils.Count(kMsgHistoryChanged), histories);
        EXPECT_EQ(c.direction == kUndo ? doc.undo.CanUndo() : doc.undo.CanRedo(), 0);
        // The history goes on from here.
        doc.Stroke(0, gCRect{30, 0, 40, 10}, MakeCell(0xFF778899u, 3));
        ASSERT_EQ(doc.undo.Apply(kUndo), 0);
        ExpectState(doc.State(), before, "a later step undone");
    }
}

// A stack with a group: L0, L1, end marker, L3, start marker, L5, every paint layer painted, and two
// stencils.
void BuildStack(ReplayDocument& doc)
{
    CLayerManager& layers = doc.Layers();
    // Together these calls give the stack the comment above names. Indices 2 and 4 are the group
    // markers, and 0, 1, 3 and 5 are the paint layers.
    ASSERT_EQ(layers.AddLayer(0, 0, kLayerKindPaint, 1), 0);
    ASSERT_EQ(layers.AddLayer(0, 0, kLayerKindGroupEnd, 2), 0);
    ASSERT_EQ(layers.AddLayer(0, 0, kLayerKindPaint, 3), 0);
    ASSERT_EQ(layers.AddLayer(0, 0, kLayerKindGroupOpen, 4), 0);
    ASSERT_EQ(layers.AddLayer(0, 0, kLayerKindPaint, 5), 0);
    const char16_t* names[] = {u"ground", u"one", u"", u"three", u"", u"five"};
    for (int32_t i : {0, 1, 3, 5}) {
        CLayer* layer = doc.Paint(i);
        ASSERT_NE(layer, nullptr);
        layer->SetName(names[i]);
        // Each paint layer gets its own offset rectangle and cell value. For i = 5 that is (20,
        // 15)–(50, 35), colour 0xFF60C120 and a first number of 501, so every layer differs from
        // the others.
        const gCRect area{4 * i, 3 * i, 4 * i + 30, 3 * i + 20};
        const CPaintCell value = MakeCell(0xFF000000u | uint32_t(0x102030 * (i + 1)), uint16_t(100 * i + 1), 300, 5, 9);
        CPaintCellNav nav(&layer->cells, &area);
        nav.Fill(&value);
    }
    // The current layer is part of the state that each undo and redo must restore.
    layers.currentIndex = 1;
    doc.stencils.Add(7, "first");
    doc.stencils.Add(9, "second, longer");
}

TEST(UndoApply, EveryKindOfStepUndoesToTheStateBeforeAndRedoesToTheStateAfter)
{
    using Change = void (*)(ReplayDocument&);
    struct Case {
        const char* name;
        Change change;
    };
    // Declared static so that the capture-free lambdas below, which become plain function
    // pointers, can still use it.
    static const float turn[6] = {0.25f, 1.0f, 3.0f, -2.0f, 0, 0};
    const Case cases[] = {
        {"add a layer", [](ReplayDocument& d) { ASSERT_EQ(d.Layers().AddLayer(1, 1, kLayerKindPaint, 2), 0); }},
        {"remove a layer", [](ReplayDocument& d) { ASSERT_EQ(d.Layers().RemoveLayer(1), 0); }},
        {"move a layer", [](ReplayDocument& d) {
             int32_t pair[2] = {1, 5};
             ASSERT_EQ(d.Layers().MoveLayer(pair, 1), 0);
         }},
        {"merge two layers", [](ReplayDocument& d) {
             int32_t pair[2] = {0, 1};
             ASSERT_EQ(d.Layers().MergeRange(pair, 1), 0);
         }},
        {"add a group on top", [](ReplayDocument& d) {
             ASSERT_EQ(d.Layers().AddLayer(0, 1, kLayerKindGroupEnd, 6), 0);
             ASSERT_EQ(d.Layers().AddLayer(1, 1, kLayerKindGroupOpen, 7), 0);
         }},
        {"add a group between layers", [](ReplayDocument& d) {
             ASSERT_EQ(d.Layers().AddLayer(0, 1, kLayerKindGroupEnd, 1), 0);
             ASSERT_EQ(d.Layers().AddLayer(1, 1, kLayerKindGroupClosed, 2), 0);
         }},
        {"remove a group", [](ReplayDocument& d) { ASSERT_EQ(d.Layers().RemoveLayer(4), 0); }},
        {"merge a group", [](ReplayDocument& d) { ASSERT_EQ(d.Layers().MergeGroup(4, 1), 0); }},
        {"flatten", [](ReplayDocument& d) { ASSERT_EQ(d.Layers().FlattenAll(1), 0); }},
        {"resize the canvas", [](ReplayDocument& d) {
             const int32_t size[2] = {80, 40};
             ASSERT_EQ(d.canvas.Resize(size, 1), 0);
         }},
        {"rename a layer", [](ReplayDocument& d) {
             // The old properties are recorded before they change; passing -1, as in the next
             // case, records them for every layer.
             d.Layers().RecordLayerProperties(1);
             d.Paint(1)->SetName(u"a much longer name than the layer had");
             d.Paint(1)->SetOpacity(0.25f);
         }},
        {"hide every layer", [](ReplayDocument& d) {
             d.Layers().RecordLayerProperties(-1);
             for (int32_t i = 0; i < d.Layers().GetCount(); ++i) d.Layers().GetLayer(i)->SetVisible(0);
         }},
        {"hide a layer, held", [](ReplayDocument& d) {
             // The group starts at index 4 and layer 3 is the paint layer inside it, so recording
             // the group and then transforming layer 3 are one step.
             ASSERT_EQ(d.undo.HoldLayerPropertiesUndo(3, d.Layers().layers), 0);
             d.Paint(3)->SetVisible(0);
         }},
        {"change every stencil", [](ReplayDocument& d) {
             // Each case records its step before changing anything. A null stencil stands for
             // every stencil, and the second argument picks a change (0) or a removal (1).
             ASSERT_EQ(d.undo.WriteUndoStencils(nullptr, 0), 0);
             d.stencils.stencils[0]->label = "the first stencil, renamed to something longer";
             d.stencils.stencils[1]->label = "2";
         }},
        {"change one stencil", [](ReplayDocument& d) {
             ASSERT_EQ(d.undo.WriteUndoStencils(d.stencils.stencils[1].get(), 0), 0);
             d.stencils.stencils[1]->label = "second, longer still and longer";
         }},
        {"remove every stencil", [](ReplayDocument& d) {
             ASSERT_EQ(d.undo.WriteUndoStencils(nullptr, 1), 0);
             d.stencils.stencils.clear();
         }},
        {"remove one stencil", [](ReplayDocument& d) {
             ASSERT_EQ(d.undo.WriteUndoStencils(d.stencils.stencils[0].get(), 1), 0);
             d.stencils.stencils.erase(d.stencils.stencils.begin());
         }},
        {"add a stencil", [](ReplayDocument& d) { ASSERT_EQ(d.undo.WriteUndoType17(d.stencils.Add(11, "third")), 0); }},
        {"transform every layer", [](ReplayDocument& d) {
             gCProgress progress(100, gCString(), 1);
             ASSERT_EQ(d.undo.WriteUndoType11(d.Layers().layers, turn, &progress), 0);
             for (int32_t i = 0; i < d.Layers().GetCount(); ++i)
                 if (CLayer* layer = d.Paint(i)) {
                     ASSERT_EQ(layer->Transform(turn, d.canvas.width, d.canvas.height), 0);
                 }
         }},
        {"transform a group", [](ReplayDocument& d) {
             gCProgress progress(100, gCString(), 1);
             ASSERT_EQ(d.undo.WriteUndoType10(d.Layers().layers, 4, turn, &progress), 0);
             ASSERT_EQ(d.Paint(3)->Transform(turn, d.canvas.width, d.canvas.height), 0);
         }},
    };
    // Every case starts from a fresh document with the same stack, so no case depends on another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayDocument doc(64, 48);
        BuildStack(doc);
        const DocumentState before = doc.State();
        c.change(doc);
        const DocumentState after = doc.State();
        // Each case reports on its own: a failing one does not hide the ones after it.
        EXPECT_NE(before.DifferenceFrom(after), "") << "the change changed nothing";
        EXPECT_EQ(doc.undo.CanUndo(), 1);
        EXPECT_EQ(doc.undo.Apply(kUndo), 0);
        ExpectState(doc.State(), before, "undo");
        EXPECT_EQ(doc.undo.CanRedo(), 1);
        EXPECT_EQ(doc.undo.Apply(kRedo), 0);
        ExpectState(doc.State(), after, "redo");
        // After a redo, the same step can be undone again.
        EXPECT_EQ(doc.undo.Apply(kUndo), 0);
        ExpectState(doc.State(), before, "undo again");
    }
}

TEST(UndoApply, RemovedStencilsComeBackOnlyWhereNoStencilIsLeft)
{
    ReplayDocument doc(64, 48);
    BuildStack(doc);
    // The undo of a removal must not replace a stencil made after it: only the stencil with id 20
    // remains.
    ASSERT_EQ(doc.undo.WriteUndoStencils(nullptr, 1), 0);
    doc.stencils.stencils.clear();
    doc.stencils.Add(20, "made since");
    ASSERT_EQ(doc.undo.Apply(kUndo), 0);
    ASSERT_EQ(doc.stencils.stencils.size(), 1u);
    EXPECT_EQ(doc.stencils.stencils[0]->id, 20u);
}

TEST(UndoApply, NothingHappensWithoutLayers)
{
    ReplayDocument doc(64, 48);
    doc.Stroke(0, gCRect{0, 0, 10, 10}, MakeCell(0xFF000001u, 1));
    while (doc.Layers().GetCount() > 0) doc.Layers().DeleteLayer(0);
    const int32_t histories = doc.stencils.Count(kMsgHistoryChanged);
    EXPECT_EQ(doc.undo.Apply(kUndo), 0);
    EXPECT_EQ(doc.documentTarget.Count(kMsgUndoBegins), 0);
    EXPECT_EQ(doc.stencils.Count(kMsgHistoryChanged), histories);
    // No begin notice and no history notice go out, and the step is still there to undo.
    EXPECT_EQ(doc.undo.CanUndo(), 1);
}

} // namespace
