// Stencils through the real undo history: added and removed stencils come back by their serial with
// their place, every stencil the painter could make comes back, and a painting file holding stencil
// blocks opens with their stencils, decoding masks only within the read's budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <cstring>
#include <vector>

#include "app/document/CEKXUndoManager.h"
#include "app/paint/CProjectInfo.h"
#include "tests/app/ui/stencils/FrisketManagerDesk.h"
#include "tests/app/ui/stencils/ShippedSystemResources.h"
#include "app/document/gPaintingFile.h"
#include "tests/support/CountingImageCodecs.h"
#include "tests/support/DocumentBackbone.h"
#include "tests/support/DocumentPaintingFile.h"
#include "tests/support/DocumentUndoReplay.h"
#include "tests/support/ForeignPictures.h"
#include "tests/support/ResourceBytes.h"
#include "framework/platform/Clock.h"
#include "framework/platform/EventQueue.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/shell/CWinWindow.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

using frisket::Desk;

// The document target as the controller is for stencils: the three stencil records go to the history.
class HistoryTarget : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override
    {
        switch (message) {
        case kMsgGetDocumentRecord:
            *gMessagePointer<CProjectInfo*>(value) = record;
            return 0;
        case kMsgRecordStencils:
        case kMsgRecordStencilsRemoved:
            return undo->WriteUndoStencils(gMessagePointer<CUndoStencil>(value), message == kMsgRecordStencilsRemoved);
        case kMsgRecordStencilAdded:
            return undo->WriteUndoType17(gMessagePointer<CUndoStencil>(value));
        default:
            return canvas ? canvas->OnMessage(message, sender, value, isCommand) : 0;
        }
    }
    CEKXUndoManager* undo = nullptr;
    CProjectInfo* record = nullptr;
    CCanvas* canvas = nullptr;
};

struct StencilState {
    int32_t serial;
    float x, y, rotation;
    int32_t mode;
    bool operator==(const StencilState&) const = default;
    bool operator<(const StencilState& o) const { return serial < o.serial; }
};

struct UndoDesk {
    UndoDesk() : host(&undo), record(400, 300, u"test", u"", nullptr)
    {
        target.undo = &undo;
        target.record = &record;
        target.canvas = &desk.Canvas();
        gSetBackboneTarget(&target);
        gSetBackdropTarget(&desk.manager);
        desk.Canvas().SetHost(&host);
        undo.SetDocument(&record);
        EXPECT_EQ(undo.Initialise(400, 300, &desk.Canvas()), 0);
    }
    ~UndoDesk()
    {
        undo.Clear();
        desk.Canvas().SetHost(nullptr);
    }
    std::vector<StencilState> State()
    {
        std::vector<StencilState> s;
        for (int32_t i = 0; i < desk.manager.GetStencilCount(); ++i) {
            CFrisketWidget* st = desk.manager.GetStencil(i);
            s.push_back({st->serial, st->position.x, st->position.y, st->rotation, st->mode});
        }
        std::sort(s.begin(), s.end());
        return s;
    }
    CFrisketWidget* AddRecorded(int32_t mode, int32_t x, int32_t y)
    {
        CFrisketWidget* st = desk.Ruler(mode, x, y);
        EXPECT_NE(st, nullptr);
        // As the main window does after each addition.
        (void)gGetBackboneTarget()->OnMessage(kMsgRecordStencilAdded, nullptr,
                                             gMessageValue(static_cast<CUndoStencil*>(st)), 1);
        return st;
    }

    Desk desk{400, 300, 1000, 800};
    CEKXUndoManager undo;
    testsupport::UndoForwardingHost host;
    CProjectInfo record;
    HistoryTarget target;
};

TEST(FrisketUndo, AddRemoveUndoAndRedoBringTheSameStencilsBack)
{
    UndoDesk d;
    CFrisketWidget* a = d.AddRecorded(1, 150, 120);
    CFrisketWidget* b = d.AddRecorded(2, 250, 200);
    ASSERT_NE(b, nullptr);
    CFrisketWidget::RotationRecord turn{b, 0.125f};
    ASSERT_EQ(d.desk.manager.OnMessage(kMsgStencilRotation, nullptr, gMessageValue(&turn), 1), 0);
    const std::vector<StencilState> both = d.State();
    ASSERT_EQ(both.size(), 2u);
    const int32_t serialA = a->serial;

    (void)d.desk.manager.OnMessage(kMsgRemoveAllStencils, nullptr, gMessageValue(static_cast<CUndoStencil*>(b)), 1);
    const std::vector<StencilState> onlyA = d.State();
    ASSERT_EQ(onlyA.size(), 1u);
    EXPECT_EQ(onlyA[0].serial, serialA);

    ASSERT_EQ(d.undo.Apply(kUndo), 0); // the removal
    EXPECT_EQ(d.State(), both);
    ASSERT_EQ(d.undo.Apply(kUndo), 0); // the rotation
    std::vector<StencilState> unturned = both;
    for (StencilState& s : unturned)
        if (s.serial != serialA) s.rotation = 0.0f;
    EXPECT_EQ(d.State(), unturned);
    ASSERT_EQ(d.undo.Apply(kUndo), 0); // b's addition
    EXPECT_EQ(d.State(), onlyA);

    ASSERT_EQ(d.undo.Apply(kRedo), 0);
    EXPECT_EQ(d.State(), unturned);
    ASSERT_EQ(d.undo.Apply(kRedo), 0);
    EXPECT_EQ(d.State(), both);
    ASSERT_EQ(d.undo.Apply(kRedo), 0);
    EXPECT_EQ(d.State(), onlyA);
    // The stencils the history made live in the host like any other.
    EXPECT_EQ(d.desk.manager.GetStencil(0)->parent, d.desk.hostLayer);
}

TEST(FrisketUndo, DeletingFromTheStencilMenuIsUndoneAndRedone)
{
    platform::LocalEventQueue queue;
    platform::ScopedService<platform::EventQueue> queueScope{queue};
    UndoDesk d;
    (void)d.AddRecorded(1, 150, 120);
    CFrisketWidget* b = d.AddRecorded(2, 250, 200);
    ASSERT_NE(b, nullptr);
    CFrisketWidget::RotationRecord turn{b, 0.125f};
    ASSERT_EQ(d.desk.manager.OnMessage(kMsgStencilRotation, nullptr, gMessageValue(&turn), 1), 0);
    const std::vector<StencilState> both = d.State();
    const int32_t serialB = b->serial;

    ASSERT_EQ(b->OnPopupCommand(CFrisketWidget::kMenuId, CFrisketWidget::kItemDelete), 0);
    // The stencil outlives the menu's message; the message loop removes it afterwards.
    EXPECT_EQ(d.State(), both);
    platform::Event posted;
    ASSERT_TRUE(queue.Peek({}, &posted, true));
    (void)gClassWindowProc(posted);
    const std::vector<StencilState> withoutB = d.State();
    ASSERT_EQ(withoutB.size(), 1u);
    EXPECT_NE(withoutB[0].serial, serialB);

    ASSERT_EQ(d.undo.Apply(kUndo), 0);
    EXPECT_EQ(d.State(), both);
    ASSERT_EQ(d.undo.Apply(kRedo), 0);
    EXPECT_EQ(d.State(), withoutB);
    ASSERT_EQ(d.undo.Apply(kUndo), 0);
    EXPECT_EQ(d.State(), both);
}

TEST(FrisketUndo, RemovingAllComesBackWhole)
{
    UndoDesk d;
    (void)d.AddRecorded(1, 150, 120);
    (void)d.AddRecorded(0, 250, 200);
    const std::vector<StencilState> before = d.State();
    (void)d.desk.manager.OnMessage(kMsgRemoveAllStencils, nullptr, 0, 1);
    EXPECT_TRUE(d.State().empty());
    ASSERT_EQ(d.undo.Apply(kUndo), 0);
    EXPECT_EQ(d.State(), before);
    ASSERT_EQ(d.undo.Apply(kRedo), 0);
    EXPECT_TRUE(d.State().empty());
}

// The stencil block a stencil writes.
testsupport::FileBytes BlockOf(CFrisketWidget* stencil)
{
    gCMemFile out;
    EXPECT_EQ(stencil->Write(&out, 1), 0);
    testsupport::FileBytes block(size_t(out.GetLength()));
    EXPECT_EQ(out.Seek(0), 0);
    EXPECT_EQ(out.ReadBytes(block.data(), uint32_t(block.size())), 0);
    return block;
}

// A saved painting with copies of a stencil block among its chunks, after the layers.
void WritePaintingWithBlocks(const std::filesystem::path& path, const testsupport::FileBytes& block, int32_t copies)
{
    testsupport::BackboneKit writer{true, 96, 64};
    CProjectInfo saveRequest;
    (void)saveRequest.file.SetPath(gCString::FromUtf8(path.string()));
    ASSERT_EQ(SavePaintingFile(&writer.backbone, &saveRequest), 0);
    testsupport::FileBytes bytes = testsupport::ReadFileBytes(path);
    size_t at = 0;
    for (const testsupport::FileChunk& c : testsupport::ChunksOf(bytes, 46))
        if (c.id == kChunkCurrentLayer) at = c.offset;
    ASSERT_GT(at, 0u);
    for (int32_t i = 0; i < copies; ++i) bytes.insert(bytes.begin() + std::ptrdiff_t(at), block.begin(), block.end());
    testsupport::WriteFileBytes(path, bytes);
}

// The program around the painting reader: the stencil manager hears what the controller passes on.
struct ReaderDesk {
    ReaderDesk()
    {
        hostLayer->SetID(CTZ3FrisketManager::kHostLayerId);
        hostLayer->SetShown(1, 0);
        EXPECT_EQ(reader.root.InsertChild(hostLayer, 0), 0);
        hostLayer->frameRect = {0, 0, 800, 600};
        manager.SetHost(&maskHost);
        manager.SetCanvas(reader.backbone.GetCanvas());
        reader.ui.forwardTo = &counter;
    }
    ~ReaderDesk() { reader.ui.forwardTo = nullptr; }
    int32_t Open(const std::filesystem::path& path)
    {
        CProjectInfo openRequest;
        (void)openRequest.file.SetPath(gCString::FromUtf8(path.string()));
        return OpenPaintingFile(&reader.backbone, &openRequest);
    }

    testsupport::BackboneKit reader{true, 96, 64};
    CWidget* hostLayer = new CWidget; // owned by the root
    frisket::MaskHost maskHost{&reader.root, 800, 600};
    CTZ3FrisketManager manager;
    testsupport::CountingWhileStencilBlocks counter{&manager}; // counts nothing until given codecs
    // The notices of what the read left out.
    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> boxScope{boxes};
};

TEST(FrisketUndo, APaintingFileHoldingAStencilBlockOpensWithThatStencil)
{
    testsupport::PaintingCodecs codecs;
    tztest::TempDir dir{"frisketfile"};
    const std::filesystem::path path = dir.Path() / "painting.tzp";

    // The stencil block as a stencil writes it.
    testsupport::FileBytes block;
    float rotation = 0.0f;
    gCFPoint position{};
    {
        Desk desk(400, 300, 1000, 800);
        CFrisketWidget* ruler = desk.Ruler(2, 250, 180);
        ASSERT_NE(ruler, nullptr);
        CFrisketWidget::RotationRecord turn{ruler, 0.375f};
        ASSERT_EQ(desk.manager.OnMessage(kMsgStencilRotation, nullptr, gMessageValue(&turn), 1), 0);
        rotation = ruler->rotation;
        position = ruler->position;
        block = BlockOf(ruler);
    }
    WritePaintingWithBlocks(path, block, 1);

    ReaderDesk r;
    ASSERT_EQ(r.Open(path), 0);
    ASSERT_EQ(r.manager.GetStencilCount(), 1);
    CFrisketWidget* read = r.manager.GetStencil(0);
    EXPECT_EQ(read->kind, CFrisketWidget::kKindRuler);
    EXPECT_EQ(read->mode, 2);
    EXPECT_EQ(read->rotation, rotation);
    EXPECT_EQ(read->position, position);
    EXPECT_EQ(read->parent, r.hostLayer);
}

TEST(FrisketUndo, APaintingFileWithTooManyStencilsOpensWithTheRestAndOneNotice)
{
    testsupport::PaintingCodecs codecs;
    tztest::TempDir dir{"frisketlimit"};
    const std::filesystem::path path = dir.Path() / "painting.tzp";
    testsupport::FileBytes block;
    {
        Desk desk(400, 300, 1000, 800);
        CFrisketWidget* ruler = desk.Ruler(2, 250, 180);
        ASSERT_NE(ruler, nullptr);
        block = BlockOf(ruler);
    }
    WritePaintingWithBlocks(path, block, CTZ3FrisketManager::kMaxStencils + 8);

    ReaderDesk r;
    ASSERT_EQ(r.Open(path), 0);
    EXPECT_EQ(r.manager.GetStencilCount(), CTZ3FrisketManager::kMaxStencils);
    // The rest of the painting opened: the file is the document's, and one notice told of the rest, a
    // refusal under the report's caption (no result code's).
    EXPECT_EQ(r.reader.backbone.GetDocument().file.FullPath().ToUtf8(), path.string());
    EXPECT_TRUE(r.reader.app.codes.empty());
    ASSERT_EQ(r.boxes.shown.size(), 1u);
    EXPECT_EQ(r.boxes.shown[0].caption, "Error.");
}

// The limits hold where stencils are made: the 33rd is refused with a message and nothing is
// recorded. What the program let the painter make, the history brings back whole.
TEST(FrisketUndo, UndoAndRedoBringBackEveryStencilThePainterCouldMake)
{
    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> boxScope{boxes};
    UndoDesk d;
    const int32_t limit = CTZ3FrisketManager::kMaxStencils;
    for (int32_t i = 0; i < limit; ++i) ASSERT_NE(d.AddRecorded(1, 100 + 4 * i, 120), nullptr);
    EXPECT_EQ(d.desk.Ruler(1, 300, 300), nullptr);
    EXPECT_EQ(boxes.shown.size(), 1u);
    const std::vector<StencilState> all = d.State();
    ASSERT_EQ(all.size(), size_t(limit));

    // Remove all, undo: all of them.
    (void)d.desk.manager.OnMessage(kMsgRemoveAllStencils, nullptr, 0, 1);
    ASSERT_EQ(d.desk.manager.GetStencilCount(), 0);
    ASSERT_EQ(d.undo.Apply(kUndo), 0);
    EXPECT_EQ(d.State(), all);

    // One deleted, one added in its place, the next refused: two undos bring the deleted one back.
    (void)d.desk.manager.OnMessage(kMsgRemoveAllStencils, nullptr,
                                   gMessageValue(static_cast<CUndoStencil*>(d.desk.manager.GetStencil(5))), 1);
    ASSERT_NE(d.AddRecorded(2, 300, 300), nullptr);
    EXPECT_EQ(d.desk.Ruler(1, 310, 310), nullptr);
    EXPECT_EQ(boxes.shown.size(), 2u);
    ASSERT_EQ(d.undo.Apply(kUndo), 0);
    ASSERT_EQ(d.undo.Apply(kUndo), 0);
    EXPECT_EQ(d.State(), all);

    // A stencil the history never saw (as the default ruler is made) takes the deleted one's place:
    // the history's own stencil still comes back, and no message is shown for it.
    (void)d.desk.manager.OnMessage(kMsgRemoveAllStencils, nullptr,
                                   gMessageValue(static_cast<CUndoStencil*>(d.desk.manager.GetStencil(0))), 1);
    ASSERT_NE(d.desk.Ruler(1, 320, 320), nullptr);
    ASSERT_EQ(d.undo.Apply(kUndo), 0);
    EXPECT_EQ(d.desk.manager.GetStencilCount(), limit + 1);
    EXPECT_EQ(boxes.shown.size(), 2u);
    ASSERT_EQ(d.undo.Apply(kRedo), 0);
    EXPECT_EQ(d.desk.manager.GetStencilCount(), limit);
}

// A stencil block as an image stencil with a 64 x 64 mask writes it: the block head and its chunks.
testsupport::FileBytes MaskedBlock()
{
    CFrisketWidget stencil;
    EXPECT_EQ(stencil.SetImage(new CImage8(64, 64)), 0);
    return BlockOf(&stencil);
}

// The block with more chunks after its own, its head's size made to cover them.
testsupport::FileBytes WithChunks(testsupport::FileBytes block, const testsupport::FileBytes& more)
{
    block.insert(block.end(), more.begin(), more.end());
    const uint64_t size = block.size() - 12;
    std::memcpy(block.data() + 4, &size, 8);
    return block;
}

// The stencil blocks of a painting decode their masks only while nothing of the block is damaged:
// a block with a second mask chunk, or with a damaged chunk after its mask, decodes nothing, makes
// no stencil and is told in the read's one notice.
TEST(FrisketUndo, DamagedMaskBlocksOfAPaintingDecodeNothingAndAreToldOnce)
{
    tztest::TempDir dir{"frisketdamage"};
    const std::filesystem::path damagedPath = dir.Path() / "damaged.tzp";
    const std::filesystem::path soundPath = dir.Path() / "sound.tzp";
    {
        testsupport::PaintingCodecs codecs;
        const testsupport::FileBytes block = MaskedBlock();
        const testsupport::FileBytes mask(
            block.end() - std::ptrdiff_t(testsupport::ChunksOf(block, 12).back().payload.size() + 12), block.end());
        const testsupport::FileBytes damaged = testsupport::PaintingFileBytes().Head(0xFF003801, 0).bytes;
        testsupport::FileBytes blocks = WithChunks(block, mask);
        const testsupport::FileBytes second = WithChunks(block, damaged);
        blocks.insert(blocks.end(), second.begin(), second.end());
        WritePaintingWithBlocks(damagedPath, blocks, 4);
        // The writer's end takes the image file types with it.
        testsupport::PaintingCodecs again;
        WritePaintingWithBlocks(soundPath, block, 1);
    }

    ReaderDesk r;
    testsupport::PaintingCodecs codecs;
    testsupport::CountingImageCodecs counting;
    platform::ScopedService<platform::ImageCodecs> scope{counting};
    counting.counting = false;
    r.counter.codecs = &counting;
    ASSERT_EQ(r.Open(damagedPath), 0);
    EXPECT_EQ(counting.decodes, 0);
    EXPECT_EQ(r.manager.GetStencilCount(), 0);
    EXPECT_TRUE(r.reader.app.codes.empty());
    EXPECT_EQ(r.boxes.shown.size(), 1u);
    // The sound block decodes its mask and makes its stencil.
    ASSERT_EQ(r.Open(soundPath), 0);
    EXPECT_EQ(counting.decodes, 1);
    EXPECT_EQ(r.manager.GetStencilCount(), 1);
    EXPECT_TRUE(r.reader.app.codes.empty());
    EXPECT_EQ(r.boxes.shown.size(), 1u); // nothing more told
}

// The block with its mask chunk (its last) holding picture in place of the PNG the stencil wrote.
testsupport::FileBytes WithMask(testsupport::FileBytes block, const testsupport::FileBytes& picture)
{
    const size_t mask = testsupport::ChunksOf(block, 12).back().offset;
    block.resize(mask + 12);
    block.insert(block.end(), picture.begin(), picture.end());
    const uint64_t chunk = picture.size();
    const uint64_t whole = block.size() - 12;
    std::memcpy(block.data() + mask + 4, &chunk, 8);
    std::memcpy(block.data() + 4, &whole, 8);
    return block;
}

// Masks are stored as PNG alone: a stencil block of a painting whose mask is any other picture is
// damage that no decoder sees, so the read ends damaged (not with stencils left out) and makes no
// stencil. The same block with a PNG mask makes its stencil.
TEST(FrisketUndo, AMaskOtherThanPngIsThePaintingsDamage)
{
    tztest::TempDir dir{"frisketforeign"};
    std::vector<testsupport::EncodedPicture> pictures;
    {
        testsupport::PaintingCodecs codecs;
        pictures = testsupport::ForeignPictures(16, 16, 0xFF808080u);
        pictures.push_back({"PNG", testsupport::PngPicture(16, 16, 0xFF808080u)});
    }
    for (const testsupport::EncodedPicture& picture : pictures) {
        testsupport::PaintingCodecs codecs;
        ASSERT_FALSE(picture.bytes.empty()) << picture.format;
        WritePaintingWithBlocks(dir.Path() / (picture.format + ".tzp"), WithMask(MaskedBlock(), picture.bytes), 1);
    }

    ReaderDesk r;
    testsupport::PaintingCodecs codecs;
    testsupport::PngOnlyWatch watch;
    platform::ScopedService<platform::ImageCodecs> scope{watch};
    for (const testsupport::EncodedPicture& picture : pictures) {
        SCOPED_TRACE(picture.format);
        const bool png = picture.format == "PNG";
        watch.foreign = 0;
        r.reader.app.codes.clear();
        EXPECT_EQ(r.Open(dir.Path() / (picture.format + ".tzp")), png ? kResultSuccess : kResultInvalidFile);
        EXPECT_EQ(r.manager.GetStencilCount(), png ? 1 : 0);
        EXPECT_TRUE(r.reader.app.codes.empty());
        EXPECT_EQ(watch.foreign, 0);
    }
}

// Every mask a read decodes is counted against what the read may decode, kept or not: past it,
// no more masks are decoded and the stencils are left out, told once.
TEST(FrisketUndo, AReadDecodesMasksOnlyWithinItsBudget)
{
    testsupport::PaintingCodecs codecs;
    testsupport::CountingImageCodecs counting;
    platform::ScopedService<platform::ImageCodecs> scope{counting};
    ReaderDesk r;
    const testsupport::FileBytes block = MaskedBlock();
    const testsupport::FileBytes payload(block.begin() + 12, block.end());
    counting.pixels = 0;
    PaintingReadState state;
    state.maskPixelsLeft = 2 * 64 * 64 + 64 * 64 - 1;
    for (int32_t i = 0; i < 5; ++i) {
        gCMemFile stream;
        ASSERT_EQ(stream.WriteBytes(payload.data(), uint32_t(payload.size())), 0);
        ASSERT_EQ(stream.Rewind(), 0);
        ASSERT_EQ(ReadPaintingChunk(&r.reader.backbone, &stream, kChunkStencilBlock, payload.size(), nullptr, &state), 0);
    }
    EXPECT_EQ(counting.pixels, 2 * 64 * 64);
    EXPECT_EQ(r.manager.GetStencilCount(), 2);
    EXPECT_EQ(state.maskPixelsLeft, 64 * 64 - 1);
    EXPECT_TRUE(state.stencilsLeftOut);
}

// The masks of a painting share the masks' part of the read's budget, not the whole of it: here every
// mask costs half that part (the codecs charge it as if it walked its pixels that many times). Two
// open whole; a third spends the part, so it is damage and makes no stencil, though the read's whole
// budget would have held it.
TEST(FrisketUndo, MasksPastTheirShareOfTheReadAreDamage)
{
    testsupport::PaintingCodecs codecs;
    testsupport::ChargingImageCodecs charging(kPaintingMaskWork / 2 / gTiledPixels(64, 64));
    platform::ScopedService<platform::ImageCodecs> scope{charging};
    static_assert(3 * (kPaintingMaskWork / 2) < kPaintingTracingWork + kPaintingMaskWork + kPaintingGrainWork);
    tztest::TempDir dir{"frisketshare"};
    const std::filesystem::path path = dir.Path() / "painting.tzp";
    const testsupport::FileBytes block = MaskedBlock();
    ReaderDesk r;
    for (const int32_t masks : {2, 3}) {
        SCOPED_TRACE(masks);
        testsupport::PaintingFileBytes file;
        file.Header().Canvas(60, 60);
        for (int32_t i = 0; i < masks; ++i) file.Raw(block);
        testsupport::WriteFileBytes(path, file.bytes);
        charging.decodes = 0;
        EXPECT_EQ(r.Open(path), masks == 2 ? kResultSuccess : kResultInvalidFile);
        EXPECT_EQ(charging.decodes, masks);
        EXPECT_EQ(r.manager.GetStencilCount(), 2);
    }
}

} // namespace

// The pivot pin comes back with every undo and redo of a ruler laid, moved and turned, also when a
// record was taken while the stencils were out of sight for a change of the view: that hide is not
// the ruler's state, and a record that kept it left the ruler shown (its fade brings it back) with
// its pin gone until the next touch.
TEST(FrisketUndo, ThePivotPinComesBackWithEveryUndoAndRedo)
{
    frisket::ShippedSystemResources shipped;
    if (!shipped.Built()) GTEST_SKIP() << "resources not built (the pivot handle is one)";
    ASSERT_TRUE(shipped.Opened());
    {
        UndoDesk d;
        // The stencil now listed (undo and redo may make it anew), after a heartbeat.
        const auto ruler = [&]() -> CFrisketWidget* {
            CFrisketWidget* st = d.desk.manager.GetStencilCount() == 1 ? d.desk.manager.GetStencil(0) : nullptr;
            if (st) (void)st->OnHeartbeat();
            return st;
        };
        const auto record = [&](CFrisketWidget* st) {
            (void)gGetBackboneTarget()->OnMessage(kMsgRecordStencils, nullptr,
                                                 gMessageValue(static_cast<CUndoStencil*>(st)), 1);
        };
        const auto viewChange = [&](int32_t ends) { (void)d.desk.manager.OnMessage(kMsgViewChange, nullptr, ends, 1); };
        // Where the pin stands in each state: shown, opaque, at its place.
        std::vector<gCPoint> pins;
        const auto pinAt = [&](const char* when) {
            SCOPED_TRACE(when);
            CFrisketWidget* st = ruler();
            EXPECT_NE(st, nullptr);
            CImWidget* pin = st ? st->GetPivotHandle() : nullptr;
            EXPECT_NE(pin, nullptr);
            if (!pin) return gCPoint{};
            EXPECT_TRUE(st->IsShown());
            EXPECT_TRUE(pin->IsShown());
            EXPECT_GT(pin->GetOpacity(), 0);
            return pin->GetPosition();
        };

        CFrisketWidget* st = d.AddRecorded(1, 150, 120);
        ASSERT_NE(st, nullptr);
        pins.push_back(pinAt("laid"));
        // Moved, its pivot off its centre so that the turn moves the pin.
        record(st);
        const gCFPoint pivot{60.0f, 0.0f};
        ASSERT_EQ(st->SetPivotOffset(&pivot, 0), 0);
        const gCFPoint moved{40.0f, 30.0f};
        ASSERT_EQ(st->SetPosition(&moved, 1), 0);
        pins.push_back(pinAt("moved"));
        // The turn's record is taken while the view changes (the stencils are out of sight then).
        viewChange(0);
        record(st);
        ASSERT_EQ(st->SetRotation(0.1f, 1, 1), 0);
        viewChange(1);
        pins.push_back(pinAt("turned")); // about the pin: the pin stays

        ASSERT_EQ(d.undo.Apply(kUndo), 0);
        EXPECT_EQ(pinAt("the turn undone"), pins[1]);
        // The move is undone while the view changes: the redo's record is taken then.
        viewChange(0);
        ASSERT_EQ(d.undo.Apply(kUndo), 0);
        viewChange(1);
        EXPECT_EQ(pinAt("the move undone"), pins[0]);
        ASSERT_EQ(d.undo.Apply(kUndo), 0);
        EXPECT_EQ(d.desk.manager.GetStencilCount(), 0);
        ASSERT_EQ(d.undo.Apply(kRedo), 0);
        EXPECT_EQ(pinAt("laid again"), pins[0]);
        ASSERT_EQ(d.undo.Apply(kRedo), 0);
        EXPECT_EQ(pinAt("moved again"), pins[1]);
        ASSERT_EQ(d.undo.Apply(kRedo), 0);
        EXPECT_EQ(pinAt("turned again"), pins[2]);
    }
}

namespace {

// The pivot pin as the window shows it, with the heartbeat reaching the stencils only through the
// window's tree and the shipped host layer (as the program runs, not by calling a stencil's own
// heartbeat): the pin's pixels reach the window after the ruler is laid, moved, after a Page Up (a
// change of the view hides the stencils while it happens), after Ctrl+Z and Ctrl+Y of the move; its
// fade then takes it away 3.5 s after the last touch, and a view change after that does not bring
// it back.
TEST(FrisketUndo, ThePivotPinsPixelsFollowItsFadeThroughTheWindowsHeartbeat)
{
    frisket::ShippedSystemResources shipped;
    if (!shipped.Built()) GTEST_SKIP() << "resources not built (the pivot handle and host layer are)";
    ASSERT_TRUE(shipped.Opened());
    platform::FakeClock clock{1000};
    platform::ScopedService<platform::Clock> clockScope{clock};
    UndoDesk d;
    CBackdrop& root = d.desk.paintable.root;
    // The host layer takes the events the shipped one takes.
    std::unique_ptr<CWidget> host(CWidget::CreateByID(CTZ3FrisketManager::kHostLayerId, nullptr, nullptr));
    ASSERT_NE(host, nullptr);
    d.desk.hostLayer->eventMask = host->eventMask;
    d.desk.manager.SetHost(&d.desk.host);

    const auto tick = [&](uint32_t ms) {
        clock.Advance(ms);
        (void)root.DispatchHeartbeat();
    };
    const auto record = [&](CFrisketWidget* st) {
        (void)gGetBackboneTarget()->OnMessage(kMsgRecordStencils, nullptr, gMessageValue(static_cast<CUndoStencil*>(st)), 1);
    };
    const auto pageUp = [&] {
        (void)d.desk.manager.OnMessage(kMsgViewChange, nullptr, 0, 1);
        (void)d.desk.manager.OnMessage(kMsgViewChange, nullptr, 1, 1);
    };
    // The pin's pixels that reach the window: its picture's opaque pixels while it is shown and not
    // faded out, none otherwise.
    const auto pinPixels = [&]() {
        CFrisketWidget* st = d.desk.manager.GetStencilCount() == 1 ? d.desk.manager.GetStencil(0) : nullptr;
        CImWidget* pin = st ? st->GetPivotHandle() : nullptr;
        if (!pin) return -1;
        if (!pin->IsShown() || pin->GetOpacity() == 0 || pin->parent != d.desk.hostLayer) return 0;
        auto* picture = dynamic_cast<CImage*>(pin->GetImage());
        if (!picture) return -1;
        CImNav nav(picture, nullptr);
        int32_t n = 0;
        for (int32_t y = 0; y < nav.height; ++y)
            for (int32_t x = 0; x < nav.width; ++x) n += (nav.Row(y)[x] >> 24) > 128 ? 1 : 0;
        return n;
    };
    // The pin's picture covers a good part of its frame when it shows.
    constexpr int32_t kShown = 40;

    CFrisketWidget* st = d.AddRecorded(1, 150, 120);
    ASSERT_NE(st, nullptr);
    tick(10);
    EXPECT_GT(pinPixels(), kShown) << "laid";
    record(st);
    const gCFPoint moved{40.0f, 30.0f};
    ASSERT_EQ(st->SetPosition(&moved, 1), 0);
    st->StartAnimation(); // as the move's drag does
    tick(10);
    EXPECT_GT(pinPixels(), kShown) << "moved";
    pageUp();
    EXPECT_GT(pinPixels(), kShown) << "at once after Page Up";
    tick(10);
    EXPECT_GT(pinPixels(), kShown) << "after Page Up";
    ASSERT_EQ(d.undo.Apply(kUndo), 0);
    tick(10);
    EXPECT_GT(pinPixels(), kShown) << "after Ctrl+Z";
    ASSERT_EQ(d.undo.Apply(kRedo), 0);
    tick(10);
    EXPECT_GT(pinPixels(), kShown) << "after Ctrl+Y";

    for (int32_t t = 0; t < 3600; t += 40) tick(40);
    EXPECT_EQ(pinPixels(), 0) << "3.6 s after the last touch";
    pageUp();
    tick(10);
    EXPECT_EQ(pinPixels(), 0) << "Page Up after the fade";
}

} // namespace
