/*
 * Checks how CFrisketWidget writes and reads its record: a block chunk holding inner chunks, each
 * with a 32-bit id, a 64-bit byte size and its payload, all little-endian. The helpers at the top
 * build such blocks byte by byte, and Written and ReadInto pass them through in-memory files. The
 * tests cover a hand-made ruler block read and rewritten byte for byte, bit-exact round trips,
 * what the reader tolerates, and damaged blocks it refuses while leaving the stencil clean. They
 * also cover values clamped or refused both by Read and through the stencil manager, and image
 * stencils whose image chunk is kept or, when it cannot be decoded, dropped.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "app/document/StreamBlockRecord.h"
#include "app/ui/stencils/CFrisketWidget.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/gChunkImage.h"
#include "tests/app/ui/stencils/FrisketManagerDesk.h"
#include "tests/support/ImageFiles.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends v least significant byte first, so 0x01020304 becomes 04 03 02 01.
void Put32(Bytes& out, uint32_t v)
{
    for (int32_t b = 0; b < 4; ++b) out.push_back(uint8_t(v >> (8 * b)));
}
void Put64(Bytes& out, uint64_t v)
{
    for (int32_t b = 0; b < 8; ++b) out.push_back(uint8_t(v >> (8 * b)));
}
// Gives the float's exact bit pattern, so the chunks carry floats unchanged and the tests can
// compare values bit for bit, telling -0.0 from 0.0.
uint32_t Bits(float f)
{
    uint32_t u = 0;
    std::memcpy(&u, &f, 4);
    return u;
}
// Writes a chunk as id, then the byte size (four per word, as a 64-bit value), then the words. A
// one-word chunk takes 4 + 8 + 4 = 16 bytes and a two-word chunk 20.
void Chunk(Bytes& out, uint32_t id, std::initializer_list<uint32_t> words)
{
    Put32(out, id);
    Put64(out, words.size() * 4);
    for (uint32_t w : words) Put32(out, w);
}

// The block of a ruler as written by hand: 13 chunks, 216 bytes after the block header.
Bytes RulerBlock(bool withShown = true)
{
    // Ten one-word chunks of 16 bytes (counting the shown chunk) and two two-word chunks of 20
    // make 216. Without the shown chunk the body is 200 and the block 212.
    Bytes body;
    Chunk(body, 0xFF003801, {Bits(1.5f)});
    Chunk(body, 0xFF003802, {Bits(0.125f)});
    Chunk(body, 0xFF003803, {Bits(3.0f), Bits(-4.0f)});
    Chunk(body, 0xFF003804, {Bits(-20.5f), Bits(7.25f)});
    Chunk(body, 0xFF003805, {1});
    Chunk(body, 0xFF003806, {0});
    Chunk(body, 0xFF003807, {1});
    Chunk(body, 0xFF003808, {1});
    Chunk(body, 0xFF003809, {2});
    Chunk(body, 0xFF00380A, {Bits(420.0f)});
    Chunk(body, 0xFF00380B, {3});
    Chunk(body, 0xFF00380C, {2});
    if (withShown) Chunk(body, 0xFF00380E, {0});
    // The outer block header has the same 12-byte shape as a chunk: its id, then the body's size.
    Bytes block;
    Put32(block, 0xFF003800);
    Put64(block, body.size());
    block.insert(block.end(), body.begin(), body.end());
    return block;
}

// Write's bytes are recovered by taking the file position as the length, rewinding and reading
// that many; a non-positive position gives an empty result.
Bytes Written(CFrisketWidget& stencil, int32_t withImage)
{
    gCMemFile file;
    EXPECT_EQ(stencil.Write(&file, withImage), kResultSuccess);
    const int64_t n = file.GetPosition();
    Bytes out(size_t(n > 0 ? n : 0));
    EXPECT_EQ(file.Rewind(), kResultSuccess);
    if (!out.empty()) EXPECT_EQ(file.ReadBytes(out.data(), uint32_t(out.size())), kResultSuccess);
    return out;
}

// Read gets a rewound file and a byte limit that may be shorter than the data, which lets tests
// show that the reader stops at the limit.
int32_t ReadInto(CFrisketWidget& stencil, const Bytes& bytes, uint64_t limit)
{
    gCMemFile file;
    if (!bytes.empty()) EXPECT_EQ(file.WriteBytes(bytes.data(), uint32_t(bytes.size())), kResultSuccess);
    EXPECT_EQ(file.Rewind(), kResultSuccess);
    return stencil.Read(&file, limit);
}

} // namespace

TEST(FrisketRecord, RulerBlockIs228BytesAndReadsBack)
{
    const Bytes fixture = RulerBlock();
    ASSERT_EQ(fixture.size(), 228u);

    CFrisketWidget stencil;
    // Cleared first so that IsDirty after the read shows that a successful Read marks the stencil
    // dirty.
    stencil.dirty = 0;
    ASSERT_EQ(ReadInto(stencil, fixture, fixture.size()), kResultSuccess);
    EXPECT_EQ(stencil.GetScale(), 1.5f);
    EXPECT_EQ(stencil.GetRotation(), 0.125f);
    EXPECT_EQ(stencil.GetPivotOffset(), (gCFPoint{3.0f, -4.0f}));
    EXPECT_EQ(stencil.GetStencilPosition(), (gCFPoint{-20.5f, 7.25f}));
    EXPECT_EQ(stencil.option1, 1);
    EXPECT_EQ(stencil.option3, 1);
    EXPECT_EQ(stencil.GetKind(), CFrisketWidget::kKindRuler);
    EXPECT_EQ(stencil.GetMode(), 2);
    EXPECT_EQ(stencil.GetTint(), 0xFF4CADFFu);
    EXPECT_EQ(stencil.GetRulerLength(), 420.0f);
    EXPECT_EQ(stencil.GetFirstEdgeUnit(), 3);
    EXPECT_EQ(stencil.GetSecondEdgeUnit(), 2);
    EXPECT_EQ(stencil.GetShownOnRead(), 0);
    EXPECT_EQ(stencil.IsDirty(), 1);

    // Written again (hidden, as the record said) it is the same block, byte for byte; a ruler never
    // carries an image.
    stencil.shown = 0;
    EXPECT_EQ(Written(stencil, 1), fixture);
}

TEST(FrisketRecord, RoundTripIsBitExact)
{
    CFrisketWidget source;
    source.scale = 0.1f + 0.2f;
    source.rotation = 0.7f;
    source.pivotOffset = {1.0f / 3.0f, -2.5e-7f};
    source.position = {12345.678f, -0.0f};
    source.option2 = 1;
    source.kind = CFrisketWidget::kKindShape;
    source.mode = 1;
    source.rulerLength = 999.99f;
    source.firstEdgeUnit = 4;
    source.secondEdgeUnit = 0;
    source.shown = 1;
    const Bytes block = Written(source, 0);
    ASSERT_EQ(block.size(), 228u);

    CFrisketWidget copy;
    ASSERT_EQ(ReadInto(copy, block, block.size()), kResultSuccess);
    EXPECT_EQ(Bits(copy.scale), Bits(source.scale));
    EXPECT_EQ(Bits(copy.rotation), Bits(source.rotation));
    EXPECT_EQ(Bits(copy.pivotOffset.x), Bits(source.pivotOffset.x));
    EXPECT_EQ(Bits(copy.pivotOffset.y), Bits(source.pivotOffset.y));
    EXPECT_EQ(Bits(copy.position.x), Bits(source.position.x));
    EXPECT_EQ(Bits(copy.position.y), Bits(source.position.y));
    EXPECT_EQ(Bits(copy.rulerLength), Bits(source.rulerLength));
    EXPECT_EQ(copy.option2, 1);
    EXPECT_EQ(copy.kind, CFrisketWidget::kKindShape);
    EXPECT_EQ(copy.mode, 1);
    EXPECT_EQ(copy.GetLevel(), 200);
    EXPECT_EQ(copy.firstEdgeUnit, 4);
    EXPECT_EQ(copy.secondEdgeUnit, 0);
    EXPECT_EQ(copy.GetShownOnRead(), 1);
    // The reader leaves showing to its caller.
    copy.shown = copy.GetShownOnRead();
    // Only after copying the shown value back does the second write match, since the shown chunk
    // holds the stencil's current showing state.
    EXPECT_EQ(Written(copy, 0), block);
}

TEST(FrisketRecord, ReaderToleratesWhatTheFormatAllows)
{
    // Without the shown chunk the stencil comes back shown.
    {
        const Bytes block = RulerBlock(false);
        CFrisketWidget stencil;
        stencil.SetShownOnRead(0);
        ASSERT_EQ(ReadInto(stencil, block, block.size()), kResultSuccess);
        EXPECT_EQ(stencil.GetShownOnRead(), 1);
    }
    // Inner chunks alone, in another order, with an unknown chunk and out-of-range values.
    {
        Bytes chunks;
        // uint32_t(-3) reads back as first edge unit 0 and 9 as second edge unit 4, so the units
        // are held within 0..4. The unknown chunk between them is skipped by its stated size of 12
        // bytes.
        Chunk(chunks, 0xFF00380B, {uint32_t(-3)});
        Chunk(chunks, 0x12345678, {7, 8, 9});
        Chunk(chunks, 0xFF00380C, {9});
        Chunk(chunks, 0xFF003809, {7});
        Chunk(chunks, 0xFF003801, {Bits(2.0f)});
        CFrisketWidget stencil;
        ASSERT_EQ(ReadInto(stencil, chunks, chunks.size()), kResultSuccess);
        EXPECT_EQ(stencil.GetFirstEdgeUnit(), 0);
        EXPECT_EQ(stencil.GetSecondEdgeUnit(), 4);
        EXPECT_EQ(stencil.GetMode(), 7);
        EXPECT_EQ(stencil.GetTint(), 0xFFFF0909u); // mode 7 changes nothing but the mode
        EXPECT_EQ(stencil.GetScale(), 2.0f);
    }
    // The limit stops the reader after the block even when more follows.
    {
        Bytes block = RulerBlock();
        Chunk(block, 0xFF003801, {Bits(9.0f)});
        CFrisketWidget stencil;
        // The limit is exactly the ruler block's 228 bytes, so the extra scale chunk of 9.0 behind
        // it is never read and the scale stays 1.5.
        ASSERT_EQ(ReadInto(stencil, block, 228), kResultSuccess);
        EXPECT_EQ(stencil.GetScale(), 1.5f);
    }
}

TEST(FrisketRecord, BadBlocksAreRefused)
{
    const Bytes good = RulerBlock();
    struct Case {
        const char* name;
        Bytes bytes;
        uint64_t limit;
    };
    std::vector<Case> cases;
    {
        Bytes b = good;
        // The scale chunk starts at 12, after the block header, and its size field is bytes 16 to
        // 23. Only the low byte was nonzero (4), so zeroing 16 to 19 makes the size 0.
        b[12 + 4] = 0, b[12 + 5] = 0, b[12 + 6] = 0, b[12 + 7] = 0; // the scale chunk's size 0
        cases.push_back({"a chunk of size 0", b, b.size()});
    }
    // The block header still says 216 bytes, but the stream ends 100 bytes in.
    cases.push_back({"cut inside a chunk", Bytes(good.begin(), good.begin() + 100), 228});
    // 12 + 16 + 5 ends five bytes into the rotation chunk's header, which runs from 28 to 39.
    cases.push_back({"cut inside a header", Bytes(good.begin(), good.begin() + 12 + 16 + 5), 228});
    {
        Bytes b = good;
        // Byte 32 is the low byte of the rotation chunk's size, so 4 becomes 255, which overruns
        // the block's 216 bytes.
        b[12 + 16 + 4] = 0xFF; // the rotation chunk claims 255 bytes, past the block
        cases.push_back({"a chunk larger than the block", b, b.size()});
    }
    {
        Bytes b = good;
        b.resize(b.size() + 300, 0);
        // 0x0100 little-endian is 256. The 300 zero bytes keep the chunk inside the stream, so
        // only the 228-byte limit can refuse it.
        b[12 + 16 + 4] = 0x00, b[12 + 16 + 5] = 0x01; // 256 bytes: inside the stream, past the limit
        cases.push_back({"a chunk past the limit", b, 228});
    }
    {
        Bytes b = good;
        // Bytes 4 to 7 are the low half of the block size, giving 0x7FFFFFFF while the stream
        // holds 228 bytes.
        b[4] = 0xFF, b[5] = 0xFF, b[6] = 0xFF, b[7] = 0x7F; // the block claims far more than the stream
        cases.push_back({"a block larger than the stream", b, b.size()});
    }
    {
        // The scale chunk says 2 bytes but a float needs 4; the valid rotation chunk behind it
        // must not rescue the block.
        Bytes b;
        Put32(b, 0xFF003801);
        Put64(b, 2);
        b.push_back(1), b.push_back(2);
        Chunk(b, 0xFF003802, {Bits(0.5f)});
        cases.push_back({"a field chunk too small for its value", b, b.size()});
    }
    for (const Case& c : cases) {
        CFrisketWidget stencil;
        stencil.dirty = 0;
        EXPECT_EQ(ReadInto(stencil, c.bytes, c.limit), kResultInvalidFile) << c.name;
        // A refused block must leave the stencil untouched, so the dirty flag cleared above stays
        // 0.
        EXPECT_EQ(stencil.IsDirty(), 0) << c.name;
    }
}

// Values no stencil can have: not numbers or infinite (damage: the block is refused) or finite but far
// beyond any canvas (kept within the ranges the setters keep). Each block is also placed on a canvas
// through the stencil manager, where no value may take the geometry out of range.
TEST(FrisketRecord, ValuesOutOfRangeAreRefusedOrKeptInRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // kMaxOffset is the bound that position and pivot coordinates are clamped to, in either sign.
    const float far = CFrisketWidget::kMaxOffset;
    using Get = gCFPoint (*)(const CFrisketWidget&);
    // Each getter puts its value into a point, with y at 0 for single floats, so one comparison
    // serves all cases.
    const Get scale = [](const CFrisketWidget& s) { return gCFPoint{s.GetScale(), 0.0f}; };
    const Get rotation = [](const CFrisketWidget& s) { return gCFPoint{s.GetRotation(), 0.0f}; };
    const Get pivot = [](const CFrisketWidget& s) { return s.GetPivotOffset(); };
    const Get position = [](const CFrisketWidget& s) { return s.GetStencilPosition(); };
    const Get length = [](const CFrisketWidget& s) { return gCFPoint{s.GetRulerLength(), 0.0f}; };
    struct Case {
        const char* name;
        uint32_t id;
        std::vector<float> values;
        int32_t result;
        Get get;
        gCFPoint kept;
    };
    // Rotation is kept to its fractional turn: -2.25 becomes 0.75, and 1e20 is a whole number as a
    // float, so it becomes 0. Negative scale comes back as 0.001 and negative ruler length as 0.
    const Case cases[] = {
        {"position NaN", 0xFF003804, {nan, 0.0f}, kResultInvalidFile, nullptr, {}},
        {"position infinite", 0xFF003804, {0.0f, inf}, kResultInvalidFile, nullptr, {}},
        {"pivot infinite", 0xFF003803, {-inf, 0.0f}, kResultInvalidFile, nullptr, {}},
        {"scale NaN", 0xFF003801, {nan}, kResultInvalidFile, nullptr, {}},
        {"scale infinite", 0xFF003801, {inf}, kResultInvalidFile, nullptr, {}},
        {"rotation NaN", 0xFF003802, {nan}, kResultInvalidFile, nullptr, {}},
        {"rotation infinite", 0xFF003802, {-inf}, kResultInvalidFile, nullptr, {}},
        {"ruler length NaN", 0xFF00380A, {nan}, kResultInvalidFile, nullptr, {}},
        {"ruler length infinite", 0xFF00380A, {inf}, kResultInvalidFile, nullptr, {}},
        {"position far outside", 0xFF003804, {1e20f, -3e38f}, kResultSuccess, position, {far, -far}},
        {"pivot far outside", 0xFF003803, {-1e30f, 5.0f}, kResultSuccess, pivot, {-far, 5.0f}},
        {"scale huge", 0xFF003801, {1e20f}, kResultSuccess, scale, {CFrisketWidget::kMaxScale, 0.0f}},
        {"scale negative", 0xFF003801, {-3.0f}, kResultSuccess, scale, {0.001f, 0.0f}},
        {"rotation huge", 0xFF003802, {1e20f}, kResultSuccess, rotation, {0.0f, 0.0f}},
        {"rotation negative", 0xFF003802, {-2.25f}, kResultSuccess, rotation, {0.75f, 0.0f}},
        {"ruler length huge", 0xFF00380A, {1e20f}, kResultSuccess, length, {CFrisketWidget::kMaxRulerLength, 0.0f}},
        {"ruler length negative", 0xFF00380A, {-1e20f}, kResultSuccess, length, {0.0f, 0.0f}},
    };
    frisket::Desk desk(400, 300, 1000, 800);
    const gCRect allowed{-200, -200, 1200, 1000};
    for (const Case& c : cases) {
        // A ruler (kind 1), then the value: the 36 bytes for the first case.
        Bytes b;
        // Setting the kind to ruler first makes the manager place a ruler, whose geometry is
        // bounded by the ruler length.
        Chunk(b, 0xFF003808, {1});
        Put32(b, c.id);
        Put64(b, c.values.size() * 4);
        for (float v : c.values) Put32(b, Bits(v));
        // 16 bytes for the kind chunk, 12 for the value chunk's header and 8 for two floats.
        if (c.id == 0xFF003804 && std::isnan(c.values[0])) EXPECT_EQ(b.size(), 36u);

        CFrisketWidget stencil;
        EXPECT_EQ(ReadInto(stencil, b, b.size()), c.result) << c.name;
        if (c.get) {
            EXPECT_EQ(c.get(stencil).x, c.kept.x) << c.name;
            EXPECT_EQ(c.get(stencil).y, c.kept.y) << c.name;
        }

        gCMemFile file;
        ASSERT_EQ(file.WriteBytes(b.data(), uint32_t(b.size())), kResultSuccess);
        ASSERT_EQ(file.Rewind(), kResultSuccess);
        // The manager gets the same bytes as a stream record with its length, so the message path
        // must give the same result as Read did directly.
        StreamBlockRecord block{&file, b.size()};
        EXPECT_EQ(desk.manager.OnMessage(kMsgStencilBlock, nullptr, gMessageValue(&block), 1), c.result) << c.name;
        if (c.result != kResultSuccess) {
            // A refused block must add no stencil to the manager.
            EXPECT_EQ(desk.manager.GetStencilCount(), 0) << c.name;
            continue;
        }
        ASSERT_EQ(desk.manager.GetStencilCount(), 1) << c.name;
        CFrisketWidget* placed = desk.manager.GetStencil(0);
        // Whatever value was clamped, the placed stencil's frame must be non-empty and lie inside
        // the allowed rectangle.
        const gCRect frame = placed->frameRect;
        EXPECT_TRUE(frame.left >= allowed.left && frame.top >= allowed.top && frame.right <= allowed.right &&
                    frame.bottom <= allowed.bottom && frame.right > frame.left && frame.bottom > frame.top)
            << c.name;
        gCRect bounds{};
        (void)placed->GetCanvasBounds(&bounds);
        (void)desk.manager.OnMessage(kMsgStencilChanged, nullptr, 0, 1);
        // Removing the stencil brings the count back to 0, so the next case's count checks start
        // clean.
        placed->RemoveFromParent(0);
        EXPECT_EQ(desk.manager.GetStencilCount(), 0) << c.name;
    }
}

// Gives the image tests the image-file support fixture.
class FrisketImageRecord : public imagefiles::ImageFiles {};

TEST_F(FrisketImageRecord, ImageStencilRoundTripsItsSource)
{
    auto* source = new CImage8(37, 21);
    {
        CImNav8 nav(source, nullptr);
        for (int32_t y = 0; y < nav.height; ++y)
            for (int32_t x = 0; x < nav.width; ++x) nav.Row(y)[x] = uint8_t((x * 7 + y * 13) & 0xFF);
    }
    CFrisketWidget stencil;
    ASSERT_EQ(stencil.SetImage(source), kResultSuccess);
    // A scale the setters allow for a 37-pixel source (at least 20 / 37).
    stencil.scale = 0.75f;
    const Bytes withImage = Written(stencil, 1);
    // Writing with the image adds an image chunk to the 228 bytes: at least its 12-byte header
    // plus the encoded image.
    EXPECT_GT(withImage.size(), 228u + 12u);
    // Without the image the same image stencil writes only the plain 228-byte block.
    EXPECT_EQ(Written(stencil, 0).size(), 228u);

    CFrisketWidget copy;
    ASSERT_EQ(ReadInto(copy, withImage, withImage.size()), kResultSuccess);
    EXPECT_EQ(copy.GetKind(), CFrisketWidget::kKindImage);
    EXPECT_EQ(copy.GetMaskBounds(), (gCRect{0, 0, 37, 21}));
    EXPECT_EQ(copy.GetScale(), 0.75f);
    CImage8* back = copy.GetSourceImage();
    ASSERT_NE(back, nullptr);
    CImNav8 a(source, nullptr), b(back, nullptr);
    for (int32_t y = 0; y < a.height; ++y) EXPECT_EQ(std::memcmp(a.Row(y), b.Row(y), size_t(a.width)), 0) << y;
    // Rewriting the copy must reproduce the first record exactly, encoded image included.
    EXPECT_EQ(Written(copy, 1), withImage);
}

TEST_F(FrisketImageRecord, BadImagesAreLeftOutAndTheRestStands)
{
    Bytes head = RulerBlock();
    // Chunks 05 to 07 start at 84, 100 and 116, so the kind chunk starts at 132 and its value at
    // 144; changing 1 to 0 turns the ruler into an image stencil.
    head[12 + 16 + 16 + 20 + 20 + 3 * 16 + 12] = 0; // kind 0: an image stencil
    const auto withImageChunk = [&head](const Bytes& payload) {
        // Drops the 12-byte block header and reads the inner chunks alone, then appends an image
        // chunk (0xFF00380D) with the given payload.
        Bytes b(head.begin() + 12, head.end());
        Put32(b, 0xFF00380D);
        Put64(b, payload.size());
        b.insert(b.end(), payload.begin(), payload.end());
        return b;
    };
    // A PNG whose header claims 100000 x 100000 pixels, and bytes that are no image at all.
    CImage small(3, 2);
    gCMemFile png;
    ASSERT_EQ(gWriteChunkImage(&png, 0, &small, gCString(u"PNG")), kResultSuccess);
    // Keeps everything gWriteChunkImage wrote after its first 12 bytes, and uses that as the image
    // chunk payload.
    Bytes encoded(size_t(png.GetPosition() - 12));
    ASSERT_EQ(png.Seek(12), kResultSuccess);
    ASSERT_EQ(png.ReadBytes(encoded.data(), uint32_t(encoded.size())), kResultSuccess);
    Bytes huge = encoded;
    // In a PNG the IHDR width and height are big-endian at offsets 16 and 20; 00 01 86 A0 is
    // 100000 for both.
    for (size_t at : {size_t(16), size_t(20)}) huge[at] = 0, huge[at + 1] = 1, huge[at + 2] = 0x86, huge[at + 3] = 0xA0;
    for (const Bytes& payload : {huge, Bytes{1, 2, 3, 4, 5}}) {
        const Bytes b = withImageChunk(payload);
        CFrisketWidget stencil;
        ASSERT_EQ(ReadInto(stencil, b, b.size()), kResultSuccess);
        // The bad image is dropped while Read still succeeds, and the ruler length read before it
        // (420) stays in place.
        EXPECT_EQ(stencil.GetSourceImage(), nullptr);
        EXPECT_EQ(stencil.GetRulerLength(), 420.0f);
    }
    // The good one is taken.
    const Bytes b = withImageChunk(encoded);
    CFrisketWidget stencil;
    ASSERT_EQ(ReadInto(stencil, b, b.size()), kResultSuccess);
    ASSERT_NE(stencil.GetSourceImage(), nullptr);
    // The mask bounds follow the decoded 3 x 2 image.
    EXPECT_EQ(stencil.GetMaskBounds(), (gCRect{0, 0, 3, 2}));
}
