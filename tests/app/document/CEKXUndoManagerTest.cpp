/*
 * Tests the undo manager's on-disk history by reading each history file back byte by byte and
 * checking its layout. The helpers decode little-endian 16-byte headers (type, value, size), and
 * every record is framed by one such header before its payload and an identical trailer after it.
 * TestUndoManager exposes the protected position, per-file ends, current file and spill limit, so
 * a test can pretend a long history already exists without writing it. Backdrop is registered as
 * the global target in SetUp; it counts history notifications and answers stencil queries. Each
 * test initialises a manager, records steps, then inspects the files, the HistoryMark and
 * CanUndo/CanRedo.
 */
#include "app/document/CEKXUndoManager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/document/CUndoStencil.h"
#include "app/paint/CLayer.h"
#include "app/tools/engine/CStrokeContext.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gMessages.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage8.h"
#include "framework/platform/TempFiles.h"
#include "framework/platform/WorkingFiles.h"
#include "tests/support/LayerStackDoubles.h"
#include "tests/support/PaintCells.h"

using namespace testsupport;

namespace {

// Returns the whole file as bytes; a path that cannot be opened yields an empty vector, because
// the stream hands back no characters.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Used to check that the manager has deleted a history file from disk, not just dropped it from
// its list.
bool FileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Little-endian read: bytes 02 00 00 00 give 2. b.at throws if the four bytes run past the end, so
// a short file fails the test instead of reading beyond the buffer.
uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(b.at(at + size_t(i))) << (8 * i);
    return v;
}

// Same little-endian decoding as U32, over eight bytes.
uint64_t U64(const std::vector<uint8_t>& b, size_t at)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(b.at(at + size_t(i))) << (8 * i);
    return v;
}

// Mirrors the 16-byte frame: type at +0, value at +4, size at +8. For paint-block records, size
// counts blocks; for all other types it counts payload bytes.
struct Header {
    uint32_t type;
    uint32_t value;
    uint64_t size;
};

Header HeaderAt(const std::vector<uint8_t>& b, size_t at) { return Header{U32(b, at), U32(b, at + 4), U64(b, at + 8)}; }

// Each mismatch is reported with the offset checked, so a failure shows which frame was wrong.
void ExpectHeader(const std::vector<uint8_t>& b, size_t at, Header want)
{
    const Header h = HeaderAt(b, at);
    EXPECT_EQ(h.type, want.type) << "at " << at;
    EXPECT_EQ(h.value, want.value) << "at " << at;
    EXPECT_EQ(h.size, want.size) << "at " << at;
}

// The records of one file, walked forward, each checked against its trailer.
std::vector<Header> Records(const std::vector<uint8_t>& b)
{
    std::vector<Header> out;
    size_t at = 0;
    // Stops when fewer than 32 bytes remain, which is the smallest record: a header and a trailer
    // with no payload.
    while (at + 32 <= b.size()) {
        const Header h = HeaderAt(b, at);
        // A paint record with size 6 therefore spans 6 * kBlockBytes payload bytes. The tests
        // below step through blocks at 2568 bytes each: 8 bytes of block position plus 256 cells
        // of 10 bytes.
        const uint64_t payload = h.type == UndoPaintBlocks ? h.size * CEKXUndoManager::kBlockBytes : h.size;
        const size_t trailer = at + 16 + size_t(payload);
        const Header t = HeaderAt(b, trailer);
        EXPECT_EQ(t.type, h.type);
        EXPECT_EQ(t.value, h.value);
        EXPECT_EQ(t.size, h.size);
        out.push_back(h);
        at = trailer + 16;
    }
    // The walk has to land exactly on the end of the file, so trailing bytes or a cut-off record
    // also fail.
    EXPECT_EQ(at, b.size());
    return out;
}

// Reaches the recording state the tests need to set up or check.
class TestUndoManager : public CEKXUndoManager {
public:
    using CEKXUndoManager::OpenTempFile;
    using CEKXUndoManager::WriteObject;
    // Setting the end as well as the position makes it look as if that much history had already
    // been written to the current file.
    void SetPosition(int64_t at)
    {
        position = at;
        fileEnds[size_t(currentFile)] = at;
    }
    // The spill limit is the number of pending block bytes at which the manager writes them before
    // the stroke ends.
    void SetSpillLimit(int64_t bytes) { spillLimit = bytes; }
    // Moves only the position and leaves the file end beyond it, which is how an undo leaves
    // things: steps remain after the position to redo.
    void MoveTo(int64_t at) { position = at; }
    // at throws for an index with no file, which fails the test.
    int64_t EndOf(int32_t index) const { return fileEnds.at(size_t(index)); }
    int32_t CurrentFile() const { return currentFile; }
};

// A stencil that writes a few bytes of its own.
class FakeStencil : public CUndoStencil {
public:
    // The id and bytes are public, so a test can build the expected record straight from them.
    FakeStencil(uint32_t stencilId, std::vector<uint8_t> state) : id(stencilId), bytes(std::move(state)) {}
    uint32_t GetStencilId() const override { return id; }
    void SetStencilId(uint32_t value) override { id = value; }
    // Returns the first non-zero stream error. When withMask is set it adds one 0xEE byte, so the
    // record shows whether the mask was requested.
    int32_t Write(gCStream* stream, int32_t withMask) override
    {
        if (int32_t rc = stream->WriteBytes(bytes.data(), uint32_t(bytes.size()))) return rc;
        return withMask ? stream->WriteUInt8(0xEE) : 0;
    }
    int32_t Read(gCStream*, uint64_t) override { return 0; }
    void SetShown(int32_t, int32_t) override {}
    int32_t IsShown() const override { return 1; }
    int32_t IsReady() const override { return 1; }
    void SetReady(int32_t) override {}
    void UpdateImage(int32_t) override {}
    void StartAnimation() override {}
    void HideShadow() override {}
    void RemoveFromParent(int32_t) override {}
    uint32_t id;
    std::vector<uint8_t> bytes;
};

// The user-interface target: counts history notifications and answers the stencil queries.
class Backdrop : public gCCmdTarget {
public:
    // For the two queries, value carries a pointer. The count query writes through an int32_t
    // pointer, and the index query gets nullptr for a key outside the list. The return is always
    // 0.
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t) override
    {
        if (message == kMsgHistoryChanged) ++notifications;
        if (message == kMsgStencilCount) *reinterpret_cast<int32_t*>(value) = int32_t(stencils.size());
        if (message == kMsgStencilAtIndex) {
            auto* query = reinterpret_cast<StencilQuery*>(value);
            query->stencil = query->key >= 0 && size_t(query->key) < stencils.size() ? stencils[size_t(query->key)] : nullptr;
        }
        return 0;
    }
    int32_t notifications = 0;
    std::vector<CUndoStencil*> stencils;
};

class UndoManagerTest : public ::testing::Test {
protected:
    // The manager sends its messages to the global backdrop target. TearDown resets it so the
    // global does not keep pointing at this fixture's member after the fixture is gone.
    void SetUp() override { gSetBackdropTarget(&backdrop); }
    void TearDown() override { gSetBackdropTarget(nullptr); }

    // at throws if the manager holds fewer files than index + 1.
    std::vector<uint8_t> File(int32_t index = 0) { return ReadFile(undo.GetFileNames().at(size_t(index))); }

    Backdrop backdrop;
    TestUndoManager undo;
};

// A canvas-sized cell map with a stroke context over it.
struct Cells {
    // The nav keeps &map and the context keeps the nav, so a Cells object has to be used where it
    // was built and never copied or moved.
    Cells(int32_t w, int32_t h)
    {
        EXPECT_EQ(map.SetSize(w, h), 0);
        nav = std::make_unique<CPaintCellNav>(&map, nullptr);
        context.cells = nav.get();
    }
    CPaintCellMap map;
    std::unique_ptr<CPaintCellNav> nav;
    CStrokeContext context;
};

// A block is 8 bytes of column and row, then 10-byte cells row by row. A cell's index is y times
// the block's width plus x.
CPaintCell CellInBlock(const std::vector<uint8_t>& b, size_t blockAt, int32_t index)
{
    CPaintCell c;
    std::memcpy(static_cast<void*>(&c), b.data() + blockAt + 8 + size_t(index) * 10, 10);
    return c;
}

// A group record holds 8 payload bytes (the index and the kind), while a paint layer record has an
// empty payload.
TEST_F(UndoManagerTest, TypedRecordsAreFramedByMatchingSixteenByteHeaders)
{
    static_assert(CEKXUndoManager::kHeaderBytes == 16);
    ASSERT_EQ(undo.Initialise(64, 64, nullptr), 0);
    ASSERT_EQ(undo.RecordLayerAdded(2, kLayerKindGroupClosed), 0);
    ASSERT_EQ(undo.RecordLayerAdded(5, kLayerKindPaint), 0);
    EXPECT_EQ(undo.RecordLayerAdded(6, kLayerKindGroupEnd), 0); // records nothing

    const std::vector<uint8_t> b = File();
    // Group record 16+8+16, layer record 16+0+16, 72 bytes in all; the group end added nothing.
    ASSERT_EQ(b.size(), size_t(16 + 8 + 16 + 16 + 16));
    ExpectHeader(b, 0, {UndoGroupAdded, 2, 8});
    EXPECT_EQ(U32(b, 16), 2u);
    EXPECT_EQ(U32(b, 20), uint32_t(kLayerKindGroupClosed));
    ExpectHeader(b, 24, {UndoGroupAdded, 2, 8});
    ExpectHeader(b, 40, {UndoLayerAdded, 5, 0});
    ExpectHeader(b, 56, {UndoLayerAdded, 5, 0});
    // After recording, the mark is at the end of file 0 and there is nothing to redo.
    EXPECT_EQ(undo.Mark(), (CEKXUndoManager::HistoryMark{0, int64_t(b.size())}));
    EXPECT_EQ(undo.CanUndo(), 1);
    EXPECT_EQ(undo.CanRedo(), 0);
}

// With 16-pixel blocks, column 62 spans x 992..1007 but the canvas stops at 999, so the block is 8
// wide, and row 37 is likewise 8 tall. Cell (x, y) is therefore at index y*8+x, not y*16+x.
TEST_F(UndoManagerTest, CornerBlockOfAnOddSizedCanvasIsPackedInRowsOfItsClippedWidth)
{
    Cells cells(1000, 600);
    for (int32_t y = 592; y < 600; ++y)
        for (int32_t x = 992; x < 1000; ++x)
            ASSERT_TRUE(PutCell(cells.map, x, y, MakeCell(0xFF000000u | uint32_t(x << 10) | uint32_t(y), 7, 3, 1, 2)));
    ASSERT_EQ(undo.Initialise(1000, 600, nullptr), 0);

    // The header's type and value apply to the blocks marked from here until FlushBlock writes
    // them as one record.
    undo.SetRecordHeader(UndoPaintBlocks, 3);
    // The rectangle runs past the canvas; only the one block inside it is saved.
    undo.MarkBlocksInRect(gCRect{995, 595, 1200, 700}, &cells.context);
    undo.FlushBlock();

    const std::vector<uint8_t> b = File();
    ASSERT_EQ(b.size(), size_t(16 + 2568 + 16));
    ExpectHeader(b, 0, {UndoPaintBlocks, 3, 1});
    EXPECT_EQ(U32(b, 16), 62u); // 992 / 16
    EXPECT_EQ(U32(b, 20), 37u); // 592 / 16
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            const CPaintCell want = MakeCell(0xFF000000u | uint32_t((992 + x) << 10) | uint32_t(592 + y), 7, 3, 1, 2);
            ASSERT_TRUE(SameCell(CellInBlock(b, 16, y * 8 + x), want)) << x << "," << y;
        }
    ExpectHeader(b, 16 + 2568, {UndoPaintBlocks, 3, 1});
}

// A block marked twice in one stroke is stored once, and a later stroke stores it again.
TEST_F(UndoManagerTest, ABlockIsSavedOncePerStrokeAndAgainInTheNext)
{
    Cells cells(100, 100);
    ASSERT_EQ(undo.Initialise(100, 100, nullptr), 0);

    undo.SetRecordHeader(UndoPaintBlocks, 0);
    // Columns run from 10/16 = 0 to 39/16 = 2 and rows from 0 to 19/16 = 1, which gives six
    // blocks.
    undo.MarkBlocksInRect(gCRect{10, 10, 40, 20}, &cells.context); // columns 0..2, rows 0..1
    undo.MarkBlocksInRect(gCRect{12, 12, 14, 14}, &cells.context); // block (0, 0) again
    undo.FlushBlock();
    undo.SetRecordHeader(UndoPaintBlocks, 0);
    undo.MarkBlocksInRect(gCRect{12, 12, 14, 14}, &cells.context);
    undo.FlushBlock();

    const std::vector<uint8_t> b = File();
    const std::vector<Header> records = Records(b);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].size, 6u);
    EXPECT_EQ(records[1].size, 1u);
    // Rows outer, columns inner.
    const uint32_t order[6][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
    for (size_t i = 0; i < 6; ++i) {
        // Each block starts 2568 bytes after the previous one, and its first two words are its
        // column and row.
        EXPECT_EQ(U32(b, 16 + i * 2568), order[i][0]);
        EXPECT_EQ(U32(b, 20 + i * 2568), order[i][1]);
    }
    EXPECT_EQ(backdrop.notifications, 1 + 2); // Initialise, two strokes
}

// Flushing a stroke with no marked blocks must not create a file, record a step, or notify.
TEST_F(UndoManagerTest, AnEmptyStrokeLeavesNoStepAndSendsNothing)
{
    ASSERT_EQ(undo.Initialise(100, 100, nullptr), 0);
    backdrop.notifications = 0;
    undo.SetRecordHeader(UndoPaintBlocks, 0);
    undo.FlushBlock();
    EXPECT_EQ(backdrop.notifications, 0);
    EXPECT_TRUE(undo.GetFileNames().empty());
    EXPECT_EQ(undo.CanUndo(), 0);
}

// The same stroke is recorded once normally and once with a three-block spill limit, so the second
// manager writes blocks while the stroke is still growing. Both files and marks must match.
TEST_F(UndoManagerTest, AStrokeLargerThanTheBufferLimitIsWrittenWholeAsItGrows)
{
    Cells cells(200, 200);
    // Each column gets one distinct cell, so the blocks differ in content and a misplaced block
    // would show.
    for (int32_t i = 0; i < 200; ++i) ASSERT_TRUE(PutCell(cells.map, i, (i * 7) % 200, MakeCell(0xFF000000u | uint32_t(i), uint16_t(i))));
    const auto stroke = [&](TestUndoManager& manager) {
        ASSERT_EQ(manager.Initialise(200, 200, nullptr), 0);
        ASSERT_EQ(manager.RecordLayerAdded(1, kLayerKindPaint), 0);
        manager.SetRecordHeader(UndoPaintBlocks, 1);
        // A one-pixel row every 16 pixels touches each of the 13 block rows across 13 columns,
        // which is 169 blocks.
        for (int32_t y = 0; y < 200; y += 16) manager.MarkBlocksInRect(gCRect{0, y, 200, y + 1}, &cells.context);
        manager.FlushBlock();
        // A record after the stroke checks that the spilled write leaves the position at the end
        // of the stroke record.
        ASSERT_EQ(manager.RecordLayerAdded(2, kLayerKindPaint), 0);
    };
    stroke(undo);
    TestUndoManager spilling;
    spilling.SetSpillLimit(3 * CEKXUndoManager::kBlockBytes);
    stroke(spilling);

    const std::vector<uint8_t> whole = File();
    const std::vector<uint8_t> spilled = ReadFile(spilling.GetFileNames().at(0));
    EXPECT_EQ(Records(whole).at(1).size, 13u * 13u);
    EXPECT_EQ(spilled, whole);
    EXPECT_EQ(spilling.Mark(), undo.Mark());
}

// A record written at exactly kFileRollOver stays in file 0; from one byte further on, it starts
// file 1.
TEST_F(UndoManagerTest, ARecordBeyondTwentyMebibytesStartsTheNextFile)
{
    struct Case {
        int64_t position;
        int32_t file;
    };
    for (const Case c : {Case{CEKXUndoManager::kFileRollOver, 0}, Case{CEKXUndoManager::kFileRollOver + 1, 1}}) {
        TestUndoManager manager;
        int32_t pair[2] = {1, 2};
        // Two int32 values make an 8-byte payload, so each of these records is 40 bytes.
        ASSERT_EQ(manager.WriteUndoType4(pair), 0);
        manager.SetPosition(c.position); // as if that much history lay before it
        ASSERT_EQ(manager.WriteUndoType4(pair), 0);
        EXPECT_EQ(manager.CurrentFile(), c.file) << c.position;
        EXPECT_EQ(manager.GetFileNames().size(), size_t(c.file + 1));
        // A new file holds only the one 40-byte record; otherwise the record ends 40 bytes after
        // the set position.
        EXPECT_EQ(manager.Mark().position, c.file ? 16 + 8 + 16 : c.position + 16 + 8 + 16);
    }
}

// File 0 has two 40-byte records and file 1 has a third. Moving back to offset 40 in file 0 leaves
// both the second record and file 1 to redo.
TEST_F(UndoManagerTest, RecordingAfterAnUndoDiscardsLaterFilesAndTheRestOfTheCurrentOne)
{
    int32_t pair[2] = {0, 1};
    ASSERT_EQ(undo.WriteUndoType4(pair), 0);
    ASSERT_EQ(undo.WriteUndoType4(pair), 0);
    undo.SetPosition(CEKXUndoManager::kFileRollOver + 1);
    ASSERT_EQ(undo.WriteUndoType4(pair), 0); // file 1
    const std::string second = undo.GetFileNames().at(1);
    // Back in file 0 after its first record, as undo leaves it.
    ASSERT_EQ(undo.OpenTempFile(0), 0);
    undo.SetPosition(40);
    EXPECT_EQ(undo.CanRedo(), 1);

    // A new 32-byte record at 40 discards everything after that point: file 1 is removed from the
    // chain and deleted, and the mark becomes 72.
    ASSERT_EQ(undo.RecordLayerAdded(4, kLayerKindPaint), 0);
    EXPECT_EQ(undo.CanRedo(), 0);
    EXPECT_EQ(undo.GetFileNames().size(), 1u);
    EXPECT_FALSE(FileExists(second));
    EXPECT_EQ(undo.Mark(), (CEKXUndoManager::HistoryMark{0, 40 + 32}));
}

// HoldLayerPropertiesUndo keeps a snapshot in memory instead of writing it, and CanUndo already
// counts the held step.
TEST_F(UndoManagerTest, HeldVisibilitySnapshots)
{
    LayerStackRig rig(32, 32);
    Build(rig, {kinds::P, kinds::P, kinds::P, kinds::P, kinds::P});
    gSetBackdropTarget(&backdrop);
    const CLayerList& layers = rig.stack.layers;

    // The same layer twice: the second toggle undoes the first.
    ASSERT_EQ(undo.HoldLayerPropertiesUndo(3, layers), 0);
    EXPECT_EQ(undo.CanUndo(), 1);
    EXPECT_EQ(undo.CanRedo(), 0);
    const int32_t before = backdrop.notifications;
    // A second toggle of the same layer cancels the held one; the menu is notified and nothing
    // reaches disk.
    ASSERT_EQ(undo.HoldLayerPropertiesUndo(3, layers), 0);
    EXPECT_EQ(backdrop.notifications, before + 1);
    EXPECT_EQ(undo.CanUndo(), 0);
    EXPECT_TRUE(undo.GetFileNames().empty());

    // 3 then 4: 3 is written when 4 is taken, 4 is held.
    layers[3]->SetName(u"A much longer name than before");
    ASSERT_EQ(undo.HoldLayerPropertiesUndo(3, layers), 0);
    // Taking a snapshot of another layer writes the held one first and holds the new one.
    ASSERT_EQ(undo.HoldLayerPropertiesUndo(4, layers), 0);
    EXPECT_EQ(undo.CanUndo(), 1);
    EXPECT_EQ(undo.CanRedo(), 0);
    const std::vector<uint8_t> b = File();
    ASSERT_EQ(Records(b).size(), 1u);
    // The payload is the layer count (4 bytes), the index (4), the state's length (8), then the
    // state.
    ExpectHeader(b, 0, {UndoLayerProperties, 0, b.size() - 32});
    EXPECT_EQ(U32(b, 16), 5u);
    EXPECT_EQ(U32(b, 20), 3u);
    gCMemFile shortRecord;
    ASSERT_EQ(layers[3]->WriteShort(&shortRecord), 0);
    EXPECT_EQ(U64(b, 24), uint64_t(shortRecord.size));
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 32, b.end() - 16),
              std::vector<uint8_t>(shortRecord.block->data, shortRecord.block->data + shortRecord.size));
}

TEST_F(UndoManagerTest, PropertiesOfAllLayersCarryTheirLengths)
{
    LayerStackRig rig(32, 32);
    Build(rig, {kinds::P, kinds::S1, kinds::P, kinds::E});
    gSetBackdropTarget(&backdrop);
    rig.stack.layers[2]->SetName(u"renamed");
    // A value of -1 in the header's place is written for all layers. Each layer follows as an
    // 8-byte length and then its state, with no separator.
    ASSERT_EQ(undo.WriteUndoType12(-1, rig.stack.layers), 0);
    const std::vector<uint8_t> b = File();
    EXPECT_EQ(U32(b, 16), 4u);
    EXPECT_EQ(int32_t(U32(b, 20)), -1);
    // Each state is found by its length alone.
    size_t at = 24;
    for (int32_t i = 0; i < 4; ++i) {
        const uint64_t length = U64(b, at);
        ASSERT_GT(length, 12u) << i;
        const uint32_t firstChunk = U32(b, at + 8);
        EXPECT_EQ(firstChunk, i % 2 ? 0xFF003301u : 0xFF003087u) << i; // paint layers begin with their paper
        // The next state is found only by skipping the length just read, so a wrong length throws
        // off every state after it.
        at += 8 + size_t(length);
    }
    EXPECT_EQ(at, b.size() - 16);
}

TEST_F(UndoManagerTest, RemovedLayerIsStoredAsATaggedObjectWithItsLength)
{
    LayerStackRig rig(40, 20);
    Build(rig, {kinds::P, kinds::P});
    gSetBackdropTarget(&backdrop);
    CLayer* layer = CLayerManager::AsPaintLayer(rig.stack.layers[1]);
    ASSERT_TRUE(PutCell(layer->cells, 5, 5, MakeCell(0xFF123456u, 9)));

    // The payload is a 4-byte tag, an 8-byte length, then the layer object; that accounts for the
    // 12 bytes subtracted below.
    ASSERT_EQ(undo.WriteUndoType3(1, layer, nullptr), 0);
    const std::vector<uint8_t> b = File();
    ExpectHeader(b, 0, {UndoLayerRemoved, 1, b.size() - 32});
    EXPECT_EQ(U32(b, 16), CEKXUndoManager::kLayerObjectTag);
    const uint64_t length = U64(b, 20);
    EXPECT_EQ(length, b.size() - 32 - 12);

    // The object reads back into a layer of its own.
    gCFile file;
    const gCFRef ref(gCString::FromUtf8(undo.GetFileNames().at(0)));
    ASSERT_EQ(file.Open(&ref, gCFile::kAccessRead), 0);
    // Offset 28 is the 16-byte header plus the tag and length, which is where the layer object
    // begins.
    ASSERT_EQ(file.Seek(28), 0);
    CLayer copy;
    ASSERT_EQ(copy.SetSize(40, 20), 0);
    ASSERT_EQ(copy.Read(&file, length, nullptr), 0);
    // The read must consume exactly the recorded length, no more and no less.
    EXPECT_EQ(file.GetPosition(), int64_t(28 + length));
    EXPECT_TRUE(SameCell(CellAt(copy.cells, 5, 5), MakeCell(0xFF123456u, 9)));
}

TEST_F(UndoManagerTest, StencilStatesCarryTheirLengths)
{
    FakeStencil a(7, {1, 2, 3}), b(9, {4, 5});
    backdrop.stencils = {&a, &b};
    // The full stencil record holds a count of 2, the key 0xFFFFFFFF, and then each stencil's id,
    // 8-byte length and bytes, written without the mask.
    ASSERT_EQ(undo.WriteUndoStencils(nullptr, 0), 0);
    ASSERT_EQ(undo.WriteUndoType17(&b), 0);
    const std::vector<uint8_t> f = File();
    const std::vector<uint8_t> all = {2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,       // n, every stencil
                                      7, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, // id, length, block
                                      9, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 4, 5};
    ExpectHeader(f, 0, {UndoStencilsChanged, 0, all.size()});
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 16, f.begin() + 16 + long(all.size())), all);
    const size_t second = 32 + all.size();
    // The single stencil record has count 1, id 9, and a length of 3 that includes the 0xEE mask
    // byte its Write adds.
    const std::vector<uint8_t> added = {1, 0, 0, 0, 9, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 4, 5, 0xEE}; // with its mask
    ExpectHeader(f, second, {UndoStencilAdded, 0, added.size()});
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + long(second) + 16, f.end() - 16), added);
}

// Worked example for the third case: at mask 128 the channels move half way, so 0x20 to 0x60 gives
// 0x40. Thickness 100 toward 300 by 129/256 gives 200, and 10 toward 50 gives 30, while wetness
// stays 500. In the fourth case, 300 toward 100 gives 199.2, which rounds down to 199.
TEST_F(UndoManagerTest, StrokesThroughTheStencilStoreCellsBlendedTowardTheWorkingLayer)
{
    struct Case {
        uint8_t mask;
        CPaintCell stored;
        CPaintCell working;
        CPaintCell want;
    };
    const Case cases[] = {
        {0, MakeCell(0xFF204060u, 100, 500, 10, 20), MakeCell(0xFF60A020u, 300, 900, 50, 60), MakeCell(0xFF204060u, 100, 500, 10, 20)},
        {255, MakeCell(0xFF204060u, 100, 500, 10, 20), MakeCell(0xFF60A020u, 300, 900, 50, 60), MakeCell(0xFF60A020u, 300, 900, 50, 60)},
        // Both coloured: every channel half way; thickness and the bytes by (m + 1) / 256; wetness kept.
        {128, MakeCell(0xFF204060u, 100, 500, 10, 20), MakeCell(0xFF60A020u, 300, 900, 50, 60), MakeCell(0xFF407040u, 200, 500, 30, 40)},
        // Only the stored cell coloured: it fades; a falling thickness rounds down.
        {128, MakeCell(0x80102030u, 300, 500, 0, 0), MakeCell(0x00FFFFFFu, 100, 0, 0, 0), MakeCell(0x40102030u, 199, 500, 0, 0)},
        // Only the working cell coloured: its colour comes in at part of its alpha.
        {128, MakeCell(0x00000000u, 0, 0, 0, 0), MakeCell(0xC0112233u, 0, 0, 0, 0), MakeCell(0x60112233u, 0, 0, 0, 0)},
        // The working layer has nothing there (an absent tile counts as empty).
        {255, MakeCell(0xFF010203u, 5, 6, 7, 8), CPaintCell{}, CPaintCell{}},
    };
    Cells cells(300, 16);
    CPaintCellMap working;
    ASSERT_EQ(working.SetSize(300, 16), 0);
    CImage8 mask(300, 16);
    ASSERT_NE(mask.pixels, nullptr);
    mask.Clear();
    // Case i sits at x = i; the last case lies in a tile of its own the working layer lacks.
    for (size_t i = 0; i < std::size(cases); ++i) {
        // x = 260 falls in block column 16, whose tile holds no working cell; the other cases sit
        // in block 0.
        const int32_t x = i + 1 == std::size(cases) ? 260 : int32_t(i);
        ASSERT_TRUE(PutCell(cells.map, x, 0, cases[i].stored));
        // An empty working cell is left unset, so a missing tile and an empty cell are both
        // covered.
        if (cases[i].working.CarriesPaint()) {
            ASSERT_TRUE(PutCell(working, x, 0, cases[i].working));
        }
        mask.pixels[x] = cases[i].mask;
    }
    CPaintCellNav workingNav(&working, nullptr);
    CImNav8 maskNav(&mask, nullptr);
    cells.context.workingCells = &workingNav;
    cells.context.mask = &maskNav;

    ASSERT_EQ(undo.Initialise(300, 16, nullptr), 0);
    undo.SetRecordHeader(UndoPaintBlocks, 0);
    undo.MarkBlocksInRect(gCRect{0, 0, 8, 1}, &cells.context);
    undo.MarkBlocksInRect(gCRect{260, 0, 261, 1}, &cells.context);
    undo.FlushBlock();

    const std::vector<uint8_t> b = File();
    // Two blocks are saved: block (0, 0) and block (16, 0).
    ASSERT_EQ(HeaderAt(b, 0).size, 2u);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const bool last = i + 1 == std::size(cases);
        // The last case sits at cell 4 of the second block, because that block starts at x 256.
        const CPaintCell got = last ? CellInBlock(b, 16 + 2568, 260 - 256) : CellInBlock(b, 16, int32_t(i));
        EXPECT_TRUE(SameCell(got, cases[i].want)) << i << ": " << Describe(got) << " want " << Describe(cases[i].want);
    }
}

TEST_F(UndoManagerTest, HistoryFilesArePrivateAndGoWithTheHistory)
{
    int32_t pair[2] = {0, 1};
    std::string path;
    {
        TestUndoManager manager;
        ASSERT_EQ(manager.WriteUndoType4(pair), 0);
        path = manager.GetFileNames().at(0);
        // In the user's cache, in this run's own folder: never a temporary folder that may be memory.
        const std::string folder = platform::WorkingFiles::RunFolder("history");
        // The history folder is named after this process id, so separate runs do not share files.
        EXPECT_EQ(folder, platform::WorkingFiles::Root() + "/history-" + std::to_string(::getpid()));
        EXPECT_EQ(path.rfind(folder + "/TZU", 0), 0u) << path;
        struct stat folderInfo {};
        ASSERT_EQ(::stat(folder.c_str(), &folderInfo), 0);
        // Only the owner may use the folder (0700) and its files (0600).
        EXPECT_EQ(folderInfo.st_mode & 0777, 0700u);
        EXPECT_EQ(path.substr(path.size() - 4), ".tmp");
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // Clear deletes the file from disk and empties the history; a later write then starts a
        // new file.
        manager.Clear();
        EXPECT_FALSE(FileExists(path));
        EXPECT_EQ(manager.CanUndo(), 0);
        EXPECT_EQ(manager.CanRedo(), 0);
        ASSERT_EQ(manager.WriteUndoType4(pair), 0);
        path = manager.GetFileNames().at(0);
        EXPECT_TRUE(FileExists(path));
    }
    EXPECT_FALSE(FileExists(path)); // the destructor deletes it too
}

TEST_F(UndoManagerTest, AStepThatCannotBeWrittenEndsTheHistory)
{
    int32_t pair[2] = {0, 1};
    TestUndoManager fresh;
    // The folder cannot exist, so the very first write fails and leaves no step behind.
    fresh.SetTempFolder("/nonexistent-folder/for/history");
    EXPECT_NE(fresh.WriteUndoType4(pair), 0);
    EXPECT_EQ(fresh.CanUndo(), 0);

    ASSERT_EQ(undo.WriteUndoType4(pair), 0);
    // The next record must create a new file in the bad folder, so it fails.
    undo.SetPosition(CEKXUndoManager::kFileRollOver + 1); // the next record needs a new file
    const std::string first = undo.GetFileNames().at(0);
    undo.SetTempFolder("/nonexistent-folder/for/history");
    backdrop.notifications = 0;
    // Nothing older may be applied over a change that was not recorded: the history goes, and the
    // menu hears of it.
    EXPECT_NE(undo.WriteUndoType4(pair), 0);
    EXPECT_EQ(undo.CanUndo(), 0);
    EXPECT_EQ(undo.CanRedo(), 0);
    EXPECT_TRUE(undo.GetFileNames().empty());
    EXPECT_FALSE(FileExists(first));
    EXPECT_GE(backdrop.notifications, 1);
    EXPECT_NE(undo.RecordLayerAdded(0, kLayerKindPaint), 0);
    EXPECT_EQ(undo.CanUndo(), 0);
    // The next record tries again.
    undo.SetTempFolder("");
    EXPECT_EQ(undo.WriteUndoType4(pair), 0);
    EXPECT_EQ(undo.Mark(), (CEKXUndoManager::HistoryMark{0, 40}));
}

TEST_F(UndoManagerTest, ANewFileTakesTheRedoSideOfTheCurrentOneAway)
{
    int32_t pair[2] = {0, 1};
    ASSERT_EQ(undo.WriteUndoType4(pair), 0);
    undo.SetPosition(CEKXUndoManager::kFileRollOver + 100);
    // As an undo leaves it: past the point where a file ends, with a step after it to redo.
    undo.MoveTo(CEKXUndoManager::kFileRollOver + 1);
    ASSERT_EQ(undo.CanRedo(), 1);
    ASSERT_EQ(undo.WriteUndoType4(pair), 0); // starts file 1
    EXPECT_EQ(undo.CurrentFile(), 1);
    // Starting file 1 cuts file 0's end back to the position, which removes the redo step.
    EXPECT_EQ(undo.EndOf(0), CEKXUndoManager::kFileRollOver + 1);
    EXPECT_EQ(undo.CanRedo(), 0);
}

TEST_F(UndoManagerTest, APastItsLimitHistoryDropsItsOldestFiles)
{
    Cells cells(100, 100);
    ASSERT_EQ(undo.Initialise(100, 100, nullptr), 0);
    // Each stroke is 49 blocks (7 by 7 over 100 by 100 pixels): 49*2568+32 = 125864 bytes, and
    // each lands in a new file. Two strokes take 251728 bytes, within 307200, but three take
    // 377592, so only the newest two files can stay.
    undo.SetSizeLimit(int64_t(300) << 10); // files of 64 KiB; each stroke of 49 blocks fills one
    std::vector<std::string> seen;
    for (int32_t i = 0; i < 8; ++i) {
        undo.SetRecordHeader(UndoPaintBlocks, 0);
        undo.MarkBlocksInRect(gCRect{0, 0, 100, 100}, &cells.context);
        undo.FlushBlock();
        for (const std::string& name : undo.GetFileNames())
            if (std::find(seen.begin(), seen.end(), name) == seen.end()) seen.push_back(name);
        // The limit must hold after every stroke, not only at the end.
        EXPECT_LE(undo.TotalBytes(), undo.GetSizeLimit()) << i;
        EXPECT_EQ(undo.CanUndo(), 1) << i;
    }
    // The newest steps stay, the oldest files are gone from the chain and from the disk.
    ASSERT_EQ(seen.size(), 8u);
    ASSERT_EQ(undo.GetFileNames().size(), 2u);
    EXPECT_EQ(undo.GetFileNames(), (std::vector<std::string>{seen[6], seen[7]}));
    // The six dropped files must be gone from disk as well as from the list.
    for (size_t i = 0; i < 6; ++i) EXPECT_FALSE(FileExists(seen[i])) << i;
    EXPECT_EQ(undo.CurrentFile(), 1);
}

} // namespace
