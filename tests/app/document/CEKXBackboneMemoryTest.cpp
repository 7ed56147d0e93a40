// A painting's cells against the memory there is: a plane ends at the first tile that cannot be made
// and the read is told as damaged; a painting whose cells would pass what the machine has free is
// refused as too large before it fills the memory; memory that runs out inside a command ends that
// command with a message, the painting as it was and the program alive.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/canvas/CCanvas.h"
#include "app/paint/CLayer.h"
#include "app/paint/CPaintCellMapBudget.h"
#include "framework/core/gAlloc.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/platform/AvailableMemory.h"
#include "tests/support/AddressSpaceLimit.h"
#include "tests/support/DocumentBackbone.h"
#include "tests/support/DocumentPaintingFile.h"
#include "tests/support/PaintCells.h"
#include "tests/support/ResourceBytes.h"

namespace {

using testsupport::FileBytes;
using testsupport::PaintingFileBytes;

constexpr uint32_t kPaint = 0xFF336699u;

// A paint layer's data chunk whose one plane (colour) paints every cell: one repeat run per row, the
// smallest file for the most cells.
FileBytes FullyPaintedLayer(int32_t w, int32_t h)
{
    PaintingFileBytes plane;
    plane.U32(uint32_t(w)).U32(uint32_t(h)).U32(0).U32(1);
    for (int32_t y = 0; y < h; ++y) plane.U32(uint32_t(w)).U32(kPaint);
    PaintingFileBytes inner;
    inner.Head(kChunkLayerPlaneCount, 4).U32(1).Chunk(kChunkLayerPlane, plane.bytes);
    return PaintingFileBytes().Chunk(kChunkLayerPaintData, inner.bytes).bytes;
}

FileBytes PaintingOfLayers(int32_t w, int32_t h, int32_t layers)
{
    PaintingFileBytes file;
    file.Header().Canvas(w, h);
    const FileBytes layer = FullyPaintedLayer(w, h);
    for (int32_t i = 0; i < layers; ++i) file.Raw(layer);
    return file.bytes;
}

// The tiles of a w x h map that lie in it.
int64_t TilesIn(int32_t w, int32_t h)
{
    return int64_t((w + CPaintCellMap::kTileSize - 1) / CPaintCellMap::kTileSize) *
           ((h + CPaintCellMap::kTileSize - 1) / CPaintCellMap::kTileSize);
}

int64_t PresentTilesOfStack(CLayerManager& layers)
{
    int64_t n = 0;
    for (int32_t i = 0; i < layers.GetCount(); ++i)
        if (CLayer* layer = CLayerManager::AsPaintLayer(layers.GetLayer(i))) n += testsupport::PresentTiles(layer->cells);
    return n;
}

// Tile buffers asked for, and how many of them are granted before every later one fails.
int64_t gTileAsks = 0;
int64_t gTilesGranted = 0;
void* CountingTileAlloc(size_t bytes)
{
    if (bytes == size_t(CPaintCellMap::kTileBytes) && gTileAsks++ >= gTilesGranted) return nullptr;
    return gDefaultAlloc(bytes);
}

class CellsAgainstMemory : public ::testing::Test {
protected:
    int32_t OpenCommand(const FileBytes& bytes)
    {
        testsupport::WriteFileBytes(path, bytes);
        return kit.OpenCommand(path);
    }
    CLayerManager& Layers() { return kit.backbone.GetCanvas()->GetLayers(); }

    testsupport::PaintingCodecs codecs;
    testsupport::BackboneKit kit{true, 96, 64};
    tztest::TempDir dir{"cellsmemory"};
    std::filesystem::path path = dir.Path() / "large.tzp";
};

// A tile that cannot be made ends its plane: the read asks for one tile past the last it got, not for
// every tile of the plane, and is told once as a painting read in part.
TEST_F(CellsAgainstMemory, APlaneEndsAtTheFirstTileThatCannotBeMade)
{
    constexpr int32_t kSide = 2048;
    const FileBytes file = PaintingOfLayers(kSide, kSide, 1);
    gTileAsks = 0;
    gTilesGranted = 10;
    int32_t rc = kResultSuccess;
    {
        const platform::ScopedAvailableMemory plenty(int64_t(1) << 50);
        gCScopedAllocHooks hooks(CountingTileAlloc, gDefaultRealloc, gDefaultFree);
        rc = OpenCommand(file);
    }
    EXPECT_EQ(rc, kResultHandled);
    EXPECT_EQ(gTileAsks, gTilesGranted + 1) << "of " << TilesIn(kSide, kSide) << " tiles";
    EXPECT_EQ(PresentTilesOfStack(Layers()), gTilesGranted + 1); // the last one has no cells
    ASSERT_EQ(kit.app.codes.size(), 1u);
    EXPECT_EQ(kit.app.codes[0], kResultNoMemory);
    EXPECT_NE(kit.app.texts[0].find(path.string()), std::string::npos) << kit.app.texts[0];
    EXPECT_FALSE(kit.backbone.GetDocument().file.IsSet());
}

// The cells a read may fill are what the machine has free less a margin: a painting whose tiles fit
// opens whole and untold; one tile more and the read stops at the budget, before allocating past it,
// and says the painting is too large for this machine.
TEST_F(CellsAgainstMemory, APaintingPastTheFreeMemoryIsTooLargeAndOneWithinOpensWhole)
{
    constexpr int32_t kSide = 1024;
    const int64_t tiles = TilesIn(kSide, kSide);
    const FileBytes file = PaintingOfLayers(kSide, kSide, 2);
    struct Case {
        const char* name;
        int64_t affordable;
        bool whole;
    };
    const Case cases[] = {
        {"every tile paid", 2 * tiles, true},
        {"one tile short", 2 * tiles - 1, false},
        {"nothing free past the margin", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gTileAsks = 0;
        gTilesGranted = INT64_MAX;
        int32_t rc = kResultSuccess;
        {
            // Below eight times the margin, the margin is what is kept.
            const platform::ScopedAvailableMemory machine(CPaintCellMapBudget::kDefaultMargin +
                                                       c.affordable * CPaintCellMapBudget::kTileCost);
            gCScopedAllocHooks hooks(CountingTileAlloc, gDefaultRealloc, gDefaultFree);
            rc = OpenCommand(file);
        }
        EXPECT_LE(gTileAsks, c.affordable);
        if (c.whole) {
            EXPECT_EQ(rc, kResultSuccess);
            EXPECT_TRUE(kit.app.texts.empty());
            EXPECT_EQ(PresentTilesOfStack(Layers()), 2 * tiles);
            EXPECT_TRUE(testsupport::SameCell(testsupport::CellAt(CLayerManager::AsPaintLayer(Layers().GetLayer(1))->cells,
                                                                  kSide - 1, kSide - 1),
                                              testsupport::MakeCell(kPaint)));
        } else {
            EXPECT_EQ(rc, kResultHandled);
            ASSERT_EQ(kit.app.texts.size(), 1u);
            EXPECT_EQ(kit.app.codes[0], kResultNoMemory);
            EXPECT_NE(kit.app.texts[0].find("too large"), std::string::npos) << kit.app.texts[0];
            EXPECT_EQ(PresentTilesOfStack(Layers()), c.affordable);
        }
    }
}

// What the system really has free: a painting of a few thousand cells a side opens whole.
TEST_F(CellsAgainstMemory, ALargeSoundPaintingOpensAgainstTheRealFreeMemory)
{
    constexpr int32_t kSide = 2048;
    ASSERT_GT(platform::AvailableMemoryBytes(), CPaintCellMapBudget::kDefaultMargin + TilesIn(kSide, kSide) * CPaintCellMapBudget::kTileCost)
        << "the machine has too little free for this test";
    EXPECT_EQ(OpenCommand(PaintingOfLayers(kSide, kSide, 1)), kResultSuccess);
    EXPECT_TRUE(kit.app.texts.empty());
    EXPECT_EQ(PresentTilesOfStack(Layers()), TilesIn(kSide, kSide));
}

// A canvas whose flatten runs out of memory inside a message it sends back through the backbone, as
// the actions' own messages do.
constexpr uint32_t kRunsOutOfMemory = 0xFF00ABCEu;
class ThrowingCanvas : public CCanvas {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override
    {
        if (message == kRunsOutOfMemory) throw std::bad_alloc();
        // Actions that fail with the memory code as they should.
        if (message == kMsgPasteLayer || message == kMsgClearLayer) return kResultNoMemory;
        if (message == kMsgFlattenLayers && armed) {
            ++reached;
            (void)SendToBackbone(kRunsOutOfMemory, this, 0);
            ++carriedOn; // the rest of an action that ran out of memory
            return kResultSuccess;
        }
        return CCanvas::OnMessage(message, sender, value, isCommand);
    }
    bool armed = true;
    int32_t reached = 0;
    int32_t carriedOn = 0;
};

TEST(BackboneCommandGuard, MemoryRunningOutEndsTheCommandNotTheProgram)
{
    testsupport::BackboneKit kit(false);
    auto* canvas = new ThrowingCanvas;
    kit.backbone.canvas.reset(canvas);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        kit.app.codes.clear();
        kit.app.texts.clear();
        // The whole command ends, not only the message inside it; told once, and answered as told.
        EXPECT_EQ(kit.Command(kMsgFlattenLayers, 0), kResultHandled);
        ASSERT_EQ(kit.app.codes.size(), 1u);
        EXPECT_EQ(kit.app.codes[0], kResultNoMemory);
        EXPECT_EQ(kit.app.texts[0], "Not enough memory to perform action.");
    }
    EXPECT_EQ(canvas->reached, 2);
    EXPECT_EQ(canvas->carriedOn, 0);
    // A layer action whose sender drops the answer is told here; an answer its sender reports is
    // passed on untold.
    kit.app.codes.clear();
    EXPECT_EQ(kit.Command(kMsgPasteLayer, 0), kResultHandled);
    EXPECT_EQ(kit.app.codes, std::vector<int32_t>{kResultNoMemory});
    kit.app.codes.clear();
    EXPECT_EQ(kit.Command(kMsgClearLayer, 0), kResultNoMemory);
    EXPECT_TRUE(kit.app.codes.empty());
    // The next command goes its way as ever.
    canvas->armed = false;
    kit.app.codes.clear();
    (void)kit.Command(kMsgFlattenLayers, 0);
    EXPECT_TRUE(kit.app.codes.empty());
}

#if !defined(__SANITIZE_ADDRESS__)
// Under a real address-space limit (not for the sanitizer builds, whose shadow memory needs far more
// address space than any limit would leave): a read that runs into the limit ends as damaged, the
// command that opens it says it is too large, and an action that needs more memory fails and leaves
// the painting as it was. The child process ends with 0 when all of that held.
int RunUnderAddressSpaceLimit()
{
    // A regression would spin for minutes making failed tiles: it shows as a killed child instead.
    alarm(300);
    testsupport::PaintingCodecs codecs;
    testsupport::BackboneKit kit{true, 96, 64};
    tztest::TempDir dir{"cellslimit"};
    const std::filesystem::path path = dir.Path() / "layers.tzp";
    // Twenty fully painted layers of 2048 x 2048: 820 MB of tiles from a file of a third of a megabyte.
    testsupport::WriteFileBytes(path, PaintingOfLayers(2048, 2048, 20));

    if (!testsupport::LimitAddressSpace(int64_t(320) << 20)) return 10;

    // Opened as the program does, the system's own figure (the room under the limit, less the margin)
    // refuses the painting as too large before its first tile.
    if (kit.OpenCommand(path) != kResultHandled) return 11;
    if (kit.app.texts.size() != 1 || kit.app.texts[0].find("too large") == std::string::npos) return 12;

    // With the budget out of the way (a figure that was wrong) the allocator fails the tiles: the plane
    // ends and the read is kept in part. Memory is then full to the limit, so the notice is told when
    // it can be built, and never as anything but memory.
    {
        const platform::ScopedAvailableMemory plenty(int64_t(1) << 50);
        if (kit.OpenCommand(path) != kResultHandled) return 13;
        if (kit.app.codes.size() > 1 || (kit.app.codes.size() == 1 && kit.app.codes[0] != kResultNoMemory)) {
            for (size_t i = 0; i < kit.app.codes.size(); ++i)
                std::fprintf(stderr, "told %d: %s\n", kit.app.codes[i], kit.app.texts[i].c_str());
            return 14;
        }
        if (kit.backbone.GetDocument().file.IsSet()) return 17;
    }
    CLayerManager& layers = kit.backbone.GetCanvas()->GetLayers();
    const int32_t count = layers.GetCount();
    const int64_t tiles = PresentTilesOfStack(layers);
    if (count < 2 || tiles < 1) return 15;

    // Flattening needs tiles of its own, which the limit has no room for: it fails, the stack as it was.
    (void)kit.Command(kMsgFlattenLayers, 0);
    if (layers.GetCount() != count || PresentTilesOfStack(layers) != tiles) return 16;
    return 0;
}
#endif

TEST(CellsUnderAnAddressSpaceLimit, ReadsAndActionsFailWithoutEndingTheProgram)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory cannot run under an address-space limit";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(RunUnderAddressSpaceLimit()), ::testing::ExitedWithCode(0), "");
#endif
}

} // namespace
