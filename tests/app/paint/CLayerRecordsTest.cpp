/*
 * Tests how paint layers and group markers are written as chunked records and read back. Layers go
 * out through Write or WriteShort to memory or disk files and come back through Read, often via
 * ReadAll from bytes assembled by hand. Builder lays out little-endian chunks (a 4-byte id, an
 * 8-byte length, then the payload), so a test can compare an exact layout or feed damaged, hostile
 * or truncated input. The checks cover round trips, clamping of read values, refusal of bad sizes
 * and kinds, and limits on decoding grain images. MergeOver then runs the compositor on what was
 * read, so sanitizer builds report any overflow.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/paint/CCanvasInfo.h"
#include "app/paint/CLayer.h"
#include "app/paint/CLayerBase.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gChunks.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gResult.h"
#include "framework/imaging/gImageFile.h"
#include "framework/platform/DecodeBudget.h"
#include "tests/app/paint/LayerTestDoubles.h"
#include "tests/support/CountingImageCodecs.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/PaintCells.h"

using testsupport::CellAt;
using testsupport::MakeCell;
using testsupport::MakeGrain;
using testsupport::PaintRandom;
using testsupport::PutCell;
using testsupport::RecordingDocument;
using testsupport::SameCell;

namespace {

// The PNG codec tables are built for every test.
class LayerRecords : public imagefiles::ImageFiles {};

// Copies exactly the written bytes of a memory file: the block may be larger, so only the first
// f.size bytes are taken.
std::vector<uint8_t> Bytes(gCMemFile& f) { return std::vector<uint8_t>(f.block->data, f.block->data + f.size); }

// Whether the planes keep the colour of a transparent cell depends on their coding; it never counts.
CPaintCell AsKept(CPaintCell c)
{
    // Setting colour to zero for alpha 0 lets two transparent cells compare equal even when one
    // stream kept stray colour bits.
    if (c.Alpha() == 0) c.colour = 0;
    return c;
}

// ASSERT inside this void helper returns from the helper only, at the first differing cell; the
// test itself goes on. A rect mismatch stops the helper before any cell is read.
void ExpectSameCells(CPaintCellMap& a, CPaintCellMap& b)
{
    ASSERT_EQ(a.rect, b.rect);
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < a.Width(); ++x)
            ASSERT_TRUE(SameCell(AsKept(CellAt(a, x, y)), AsKept(CellAt(b, x, y))))
                << x << "," << y << " " << testsupport::Describe(CellAt(a, x, y)) << " vs "
                << testsupport::Describe(CellAt(b, x, y));
}

// Bytes assembled by hand.
struct Builder {
    std::vector<uint8_t> bytes;
    // Writes the value least significant byte first, matching how the records store integers; for
    // example U32(0x0102) pushes 02 01 00 00.
    Builder& U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Builder& U64(uint64_t v)
    {
        for (int i = 0; i < 8; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    // Copies the float's bit pattern unchanged, so NaN, infinity and 1e10 reach the reader exactly
    // as given.
    Builder& F32(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return U32(v);
    }
    // One 4-byte-value chunk is 16 bytes: id 4, length 8 (always 4 here), value 4. The byte counts
    // later in this file rely on this.
    Builder& Chunk(uint32_t id, uint32_t v) { return U32(id).U64(4).U32(v); }
    Builder& Raw(const std::vector<uint8_t>& more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
};

// Stages the bytes in a memory file, rewinds it, then reads with no length limit. It returns -1
// when the bytes cannot be staged, so the caller never mistakes a staging failure for a read
// result.
int32_t ReadAll(CLayerBase& layer, const std::vector<uint8_t>& bytes)
{
    gCMemFile in;
    if (in.WriteBytes(bytes.data(), uint32_t(bytes.size()))) return -1;
    (void)in.Rewind();
    return layer.Read(&in, UINT64_MAX, nullptr);
}

// Merges a 16 x 16 layer with a painted cell over bottom (16 x 16): the row compositor runs on the
// values bottom read, where the sanitizer catches any overflow they cause.
void MergeOver(CLayer& bottom)
{
    // The top cell at (2,2) has alpha 0x80, so the merge has to blend it with bottom's paper and
    // cells instead of simply copying it.
    CLayer top;
    ASSERT_EQ(top.SetSize(16, 16), kResultSuccess);
    ASSERT_TRUE(PutCell(top.cells, 2, 2, MakeCell(0x8000FF00u, 300)));
    CLayerList list;
    ASSERT_EQ(list.Add(&bottom), kResultSuccess);
    ASSERT_EQ(list.Add(&top), kResultSuccess);
    CLayer target;
    ASSERT_EQ(target.SetSize(16, 16), kResultSuccess);
    // Indices 0 and 1 cover both entries of the list, with bottom first, so bottom's read values
    // feed the compositor.
    EXPECT_EQ(target.MergeLayers(list, 0, 1, nullptr), kResultSuccess);
}

// Every property is set away from its default, so a round trip that drops or mixes up a field
// shows as a mismatch. The seed makes the random paint reproducible.
std::unique_ptr<CLayer> PaintedLayer(int32_t w, int32_t h, uint32_t seed)
{
    auto layer = std::make_unique<CLayer>();
    EXPECT_EQ(layer->SetSize(w, h), kResultSuccess);
    std::mt19937 rng(seed);
    PaintRandom(layer->cells, rng, false);
    layer->SetName(u"Layer one");
    layer->SetOpacity(0.625f);
    layer->SetBlendMode(7);
    layer->SetReliefCombine(1);
    layer->SetPaperColour(0xFF8090A0u);
    layer->SetPaperOpacity(0.25f);
    // A negative strength exercises the sign handling: the full record stores its magnitude plus a
    // separate inverted-grain chunk.
    layer->SetGrainStrength(-0.3f);
    layer->SetGrainScale(0.75f);
    layer->SetPaperShine(0.4f);
    layer->SetPaperColourValue(0.1f);
    layer->SetPaperReserved(0.05f);
    layer->SetPaperInThumbnail(0);
    return layer;
}

} // namespace

TEST_F(LayerRecords, FullRoundTripInMemoryIsByteExact)
{
    // Created before any grain is set, since the tests treat grains as pooled by the document.
    RecordingDocument doc(true);
    auto layer = PaintedLayer(300, 140, 7);
    layer->SetPaperTexture(MakeGrain(5, 3, [](int x, int y) { return 40 * x + y; }));
    gCMemFile out;
    ASSERT_EQ(layer->Write(&out, 0, nullptr), kResultSuccess);
    const std::vector<uint8_t> first = Bytes(out);

    CLayer back;
    ASSERT_EQ(ReadAll(back, first), kResultSuccess);
    EXPECT_EQ(back.GetName().View(), u"Layer one");
    EXPECT_EQ(back.GetOpacity(), 0.625f);
    EXPECT_EQ(back.GetBlendMode(), 7);
    EXPECT_EQ(back.GetReliefCombine(), 1);
    EXPECT_EQ(back.GetPaperColour(), 0xFF8090A0u);
    EXPECT_EQ(back.GetPaperOpacity(), 0.25f);
    EXPECT_EQ(back.GetGrainStrength(), -0.3f); // written as 0.3 plus the inverted-grain chunk
    EXPECT_EQ(back.GetGrainScale(), 0.75f);
    EXPECT_EQ(back.GetPaperInThumbnail(), 0);
    ASSERT_NE(back.GetPaperTexture(), nullptr);
    EXPECT_EQ(back.GetPaperTexture()->width, 5);
    // Index 5 + 4 is x = 4, y = 1 in a 5-wide image, so the expected value is 40 * 4 + 1 = 161.
    EXPECT_EQ(back.GetPaperTexture()->pixels[5 + 4], 161);
    ExpectSameCells(layer->cells, back.cells);

    gCMemFile again;
    ASSERT_EQ(back.Write(&again, 0, nullptr), kResultSuccess);
    // Writing the read-back layer must give identical bytes, which shows that read and write agree
    // on every field, including the split sign of grain strength.
    EXPECT_EQ(Bytes(again), first);
}

// The records byte for byte, assembled from the layout: an 8 x 8 paint layer (raw planes) and a
// group marker, both written to a memory stream (names end with a zero unit there).
TEST_F(LayerRecords, FullRecordsMatchTheLayoutByteForByte)
{
    CLayer layer;
    ASSERT_EQ(layer.SetSize(8, 8), kResultSuccess);
    // Each field of the cell is distinct and nonzero, so a swapped plane or a wrong byte width
    // would change the bytes.
    const CPaintCell cell = MakeCell(0xFF112233u, 0x0102, 0x0304, 5, 6);
    ASSERT_TRUE(PutCell(layer.cells, 1, 0, cell));
    layer.SetName(u"ab");
    layer.SetOpacity(0.5f);
    layer.SetVisible(1);
    layer.SetBlendMode(7);
    layer.SetReliefCombine(2);
    layer.SetPaperColour(0xFF8090A0u);
    layer.SetPaperShine(0.25f);
    layer.SetGrainStrength(0.5f);
    layer.SetPaperColourValue(0.125f);
    layer.SetGrainScale(2.0f);
    layer.SetPaperReserved(0.0f);
    layer.SetPaperOpacity(1.0f);
    layer.SetPaperInThumbnail(1);
    gCMemFile out;
    ASSERT_EQ(layer.Write(&out, 0, nullptr), kResultSuccess);

    // Bytes per plane in plane order: colour 4, thickness 2, wetness 2, shine 1, colourValue 1,
    // for 10 bytes per cell in total.
    const int32_t bpc[5] = {4, 2, 2, 1, 1};
    const uint32_t field[5] = {cell.colour, cell.thickness, cell.wetness, cell.shine, cell.colourValue};
    Builder want;
    // Paper 12 + 40, count 12 + 4, planes 12 + 16 + 64 x bpc each.
    want.U32(0xFF003086).U64(52 + 16 + (5 * 28 + 64 * 10));
    want.U32(0xFF003087).U64(40).U32(0xFF8090A0u).F32(0.25f).F32(0.5f).F32(0.125f).F32(2.0f).F32(0.0f);
    want.F32(0.5f).F32(1.0f).U32(1).U32(1);
    want.Chunk(0xFF003089, 5);
    for (int32_t ch = 0; ch < 5; ++ch) {
        // Each plane header holds width 8, height 8, the plane index and a zero word; for colour
        // the payload is 16 + 64 * 4 = 272.
        want.U32(0xFF00308A).U64(16 + 64 * uint64_t(bpc[ch])).U32(8).U32(8).U32(uint32_t(ch)).U32(0);
        for (int32_t i = 0; i < 64; ++i) {
            // Cell (1, 0) is index 1 in row-major order, so it is the only nonzero cell in each
            // plane.
            const uint32_t v = i == 1 ? field[ch] : 0;
            for (int32_t b = 0; b < bpc[ch]; ++b) want.bytes.push_back(uint8_t(v >> (8 * b)));
        }
    }
    // Properties: name 2 x (2 + 2) + 2, then five 4-byte chunks.
    want.U32(0xFF003302).U64(2 * 2 + 16 + 2 + 80);
    want.U32(0xFF003300).U64(10);
    for (const char16_t c : {u'a', u'b', u'\r', u'\n', u'\0'}) want.bytes.insert(want.bytes.end(), {uint8_t(c), 0});
    // Opacity is written as a float chunk whose length is set by hand, since Chunk only takes
    // integers.
    want.Chunk(0xFF003201, 7).Chunk(0xFF003304, 2).Chunk(0xFF003307, 1).U32(0xFF003308).U64(4).F32(0.5f);
    want.Chunk(0xFF003303, 0);
    EXPECT_EQ(Bytes(out), want.bytes);

    CLayerBase marker;
    marker.SetKind(kLayerKindGroupOpen);
    marker.SetName(u"G");
    marker.SetBlendMode(26);
    marker.SetOpacity(1.0f);
    marker.SetVisible(0);
    gCMemFile m;
    ASSERT_EQ(marker.Write(&m, 0, nullptr), kResultSuccess);
    Builder group;
    // The name "G" plus CR, LF and NUL is 8 bytes, so the payload is 20 + 80 = 100; this marker's
    // record carries no paper or planes.
    group.U32(0xFF003301).U64(2 * 1 + 16 + 2 + 80).U32(0xFF003300).U64(8);
    for (const char16_t c : {u'G', u'\r', u'\n', u'\0'}) group.bytes.insert(group.bytes.end(), {uint8_t(c), 0});
    group.Chunk(0xFF003201, 26).Chunk(0xFF003304, 0).Chunk(0xFF003307, 0).U32(0xFF003308).U64(4).F32(1.0f);
    group.Chunk(0xFF003303, 1);
    EXPECT_EQ(Bytes(m), group.bytes);
}

TEST_F(LayerRecords, FullRoundTripThroughAFile)
{
    auto layer = PaintedLayer(130, 129, 3);
    // 130 x 129 is an odd, non-square size, so row and column handling are both exercised through
    // a real file.
    const std::string path = std::string(TINTORA_BINARY_DIR) + "/h14_layer_record.bin";
    {
        gCFile file;
        gCFRef ref(gCString::FromUtf8(path));
        ASSERT_EQ(file.Open(&ref, gCFile::kAccessWrite), kResultSuccess);
        ASSERT_EQ(layer->Write(&file, 0, nullptr), kResultSuccess);
        ASSERT_EQ(file.Close(), kResultSuccess);
    }
    CLayer back;
    {
        gCFile file;
        gCFRef ref(gCString::FromUtf8(path));
        ASSERT_EQ(file.Open(&ref, gCFile::kAccessRead), kResultSuccess);
        // The name chunk in a file has no terminator: the property payload is 2n + 16 + 80.
        ASSERT_EQ(back.Read(&file, UINT64_MAX, nullptr), kResultSuccess);
    }
    // The file is removed before the checks, so a failed expectation does not leave it behind.
    std::remove(path.c_str());
    EXPECT_EQ(back.GetName().View(), u"Layer one");
    EXPECT_EQ(back.GetGrainStrength(), -0.3f);
    ExpectSameCells(layer->cells, back.cells);
}

TEST_F(LayerRecords, ShortRecords)
{
    RecordingDocument doc(true);
    CImage8* grain = MakeGrain(2, 2, [](int, int) { return 3; });
    auto layer = PaintedLayer(20, 20, 1);
    layer->SetPaperTexture(grain); // pooled by the document
    gCMemFile out;
    // The short form writes paper, a grain reference and fixed-size properties, but no cell
    // planes.
    ASSERT_EQ(layer->WriteShort(&out), kResultSuccess);
    // Paper 12 + 40, grain reference 12 + 8, properties 12 + 608.
    EXPECT_EQ(out.size, 52 + 20 + 620);
    // The same bytes in a file: a stored state is swapped in place, never grown.
    {
        const std::string path = std::string(TINTORA_BINARY_DIR) + "/h45_short_record.bin";
        gCFRef ref(gCString::FromUtf8(path));
        gCFile file;
        ASSERT_EQ(file.Open(&ref, gCFile::kAccessWrite), kResultSuccess);
        ASSERT_EQ(layer->WriteShort(&file), kResultSuccess);
        ASSERT_EQ(file.Close(), kResultSuccess);
        gCFile in;
        ASSERT_EQ(in.Open(&ref, gCFile::kAccessRead), kResultSuccess);
        std::vector<uint8_t> onDisk(size_t(in.GetLength()));
        ASSERT_EQ(in.ReadBytes(onDisk.data(), uint32_t(onDisk.size())), kResultSuccess);
        (void)in.Close();
        std::remove(path.c_str());
        EXPECT_EQ(onDisk, Bytes(out));
    }
    float strength;
    // Byte 20 is past the 12-byte chunk header, the 4-byte colour and the 4-byte shine, which is
    // where grain strength sits.
    std::memcpy(&strength, out.block->data + 12 + 8, 4);
    EXPECT_EQ(strength, -0.3f); // signed in the short form

    CLayer back;
    // Sized to match first, since a sized layer refuses planes of another size and the short form
    // brings none.
    ASSERT_EQ(back.SetSize(20, 20), kResultSuccess);
    ASSERT_EQ(ReadAll(back, Bytes(out)), kResultSuccess);
    EXPECT_EQ(back.GetPaperTexture(), grain); // the pool vouches for the address
    EXPECT_EQ(back.GetGrainStrength(), -0.3f);
    EXPECT_EQ(back.GetName().View(), u"Layer one");

    // Group markers: a fixed size whatever the name, also for the longest name.
    for (const int32_t n : {0, 17, 250, 300}) {
        CLayerBase marker;
        marker.SetKind(kLayerKindGroupClosed);
        marker.SetName(std::u16string(size_t(n), u'x').c_str());
        gCMemFile m;
        ASSERT_EQ(marker.WriteShort(&m), kResultSuccess);
        EXPECT_EQ(m.size, 12 + 608) << n;
        CLayerBase readBack;
        ASSERT_EQ(ReadAll(readBack, Bytes(m)), kResultSuccess) << n;
        EXPECT_EQ(readBack.GetName().Length(), n > 250 ? 250 : n);
        EXPECT_EQ(readBack.GetKind(), kLayerKindGroupClosed);
    }
}

TEST_F(LayerRecords, AddressNoPoolHoldsLeavesTheGrain)
{
    RecordingDocument doc(true);
    CImage8* mine = MakeGrain(1, 1, [](int, int) { return 1; });
    CLayer layer;
    layer.SetPaperTexture(mine);
    CImage8 stranger(1, 1);
    // Neither a zero address nor an address the pool does not hold may replace the layer's grain,
    // and the read still succeeds.
    for (const uint64_t address : {uint64_t(0), uint64_t(reinterpret_cast<uintptr_t>(&stranger))}) {
        Builder b;
        b.U32(kChunkLayerGrainRef).U64(8).U64(address);
        ASSERT_EQ(ReadAll(layer, b.bytes), kResultSuccess);
        EXPECT_EQ(layer.GetPaperTexture(), mine);
    }
}

TEST_F(LayerRecords, NameIsCutTo250)
{
    CLayer layer;
    ASSERT_EQ(layer.SetSize(40, 40), kResultSuccess);
    layer.SetName(std::u16string(300, u'n').c_str());
    gCMemFile out;
    ASSERT_EQ(layer.Write(&out, 0, nullptr), kResultSuccess);
    // Writing shortens the layer's own name as well, not just the copy in the record.
    EXPECT_EQ(layer.GetName().Length(), 250);
    CLayer back;
    ASSERT_EQ(ReadAll(back, Bytes(out)), kResultSuccess);
    EXPECT_EQ(back.GetName().Length(), 250);
}

TEST_F(LayerRecords, ReadClampsValues)
{
    struct Case {
        uint32_t id;
        uint32_t raw;
        int32_t blend, relief, visible;
        float opacity;
    };
    auto bits = [](float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return v;
    };
    // Each case sends one chunk and lists what all four fields should then hold. Out-of-range
    // values are clamped: blend 40 becomes 26, relief 7 becomes 2, opacity 1.7 becomes 1.0,
    // negative and NaN opacity become 0, and any nonzero visible flag becomes 1.
    const Case cases[] = {
        {kChunkLayerBlendMode, 40, 26, 0, 1, 1.0f},
        {kChunkLayerBlendMode, uint32_t(-3), 0, 0, 1, 1.0f},
        {kChunkLayerReliefCombine, 7, 0, 2, 1, 1.0f},
        {kChunkLayerReliefCombine, uint32_t(-1), 0, 0, 1, 1.0f},
        {kChunkLayerOpacity, bits(1.7f), 0, 0, 1, 1.0f},
        {kChunkLayerOpacity, bits(-0.2f), 0, 0, 1, 0.0f},
        {kChunkLayerOpacity, bits(NAN), 0, 0, 1, 0.0f},
        {kChunkLayerVisible, 5, 0, 0, 1, 1.0f},
        {kChunkLayerVisible, 0, 0, 0, 0, 1.0f},
    };
    for (const Case& c : cases) {
        CLayerBase marker;
        marker.SetBlendMode(12); // a record without a blend mode chunk gives mode 0
        Builder b;
        b.Chunk(c.id, c.raw);
        ASSERT_EQ(ReadAll(marker, b.bytes), kResultSuccess);
        EXPECT_EQ(marker.GetBlendMode(), c.blend) << std::hex << c.id;
        EXPECT_EQ(marker.GetReliefCombine(), c.relief) << std::hex << c.id;
        EXPECT_EQ(marker.IsVisible(), c.visible) << std::hex << c.id;
        EXPECT_EQ(marker.GetOpacity(), c.opacity) << std::hex << c.id;
    }
}

TEST_F(LayerRecords, KindMustMatchTheClass)
{
    // No kind but paint is accepted by a paint layer, so each of these is refused and the kind
    // stays unchanged.
    for (const int32_t k : {1, 2, 3, -1, 9}) {
        CLayer paint;
        Builder b;
        b.Chunk(kChunkLayerKind, uint32_t(k));
        EXPECT_EQ(ReadAll(paint, b.bytes), kResultInvalidFile) << k; // a damaged file, not a failed read
        EXPECT_EQ(paint.GetKind(), kLayerKindPaint);
    }
    CLayerBase marker;
    marker.SetKind(kLayerKindGroupOpen);
    Builder zero;
    zero.Chunk(kChunkLayerKind, 0);
    // A marker refuses kind 0, which the paint layer above reports as its own kind.
    EXPECT_EQ(ReadAll(marker, zero.bytes), kResultInvalidFile);
    EXPECT_EQ(marker.GetKind(), kLayerKindGroupOpen);
    Builder end;
    end.Chunk(kChunkLayerKind, 3);
    // A marker accepts kind 3 and takes it as the group end.
    EXPECT_EQ(ReadAll(marker, end.bytes), kResultSuccess);
    EXPECT_EQ(marker.GetKind(), kLayerKindGroupEnd);
}

TEST_F(LayerRecords, MalformedInput)
{
    CLayer layer;
    // Chunk length below 1 or beyond the stream.
    Builder zero;
    // Length 0 is below the minimum chunk length and is refused even though payload bytes follow.
    zero.U32(kChunkLayerBlendMode).U64(0).U32(1);
    EXPECT_EQ(ReadAll(layer, zero.bytes), kResultInvalidFile);
    Builder huge;
    // 1000 bytes are promised but only 4 follow.
    huge.U32(kChunkLayerBlendMode).U64(1000).U32(1);
    EXPECT_EQ(ReadAll(layer, huge.bytes), kResultInvalidFile);
    // More planes than a cell has fields.
    Builder planes;
    // A cell has five fields, so a count of 6, or of -1 read as unsigned, fails with a read error
    // rather than an invalid file.
    planes.Chunk(kChunkLayerPlaneCount, 6);
    EXPECT_EQ(ReadAll(layer, planes.bytes), kResultReadWriteFailed);
    Builder negative;
    negative.Chunk(kChunkLayerPlaneCount, uint32_t(-1));
    EXPECT_EQ(ReadAll(layer, negative.bytes), kResultReadWriteFailed);
    // A plane whose length is absurd.
    Builder plane;
    // The plane promises 2^40 bytes with nothing after it, so it is refused as an invalid file.
    plane.Chunk(kChunkLayerPlaneCount, 1).U32(kChunkLayerPlane).U64(uint64_t(1) << 40);
    EXPECT_EQ(ReadAll(layer, plane.bytes), kResultInvalidFile);
}

TEST_F(LayerRecords, GrainPngIsCheckedBeforeDecoding)
{
    RecordingDocument doc(true);
    CImage8* keep = MakeGrain(1, 1, [](int, int) { return 77; });
    CLayer layer;
    layer.SetPaperTexture(keep);
    auto pngOf = [](int32_t w, int32_t h) {
        // Signature and an IHDR that names the size; the rest is never reached.
        Builder b;
        b.bytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
        for (int32_t v : {w, h})
            for (int s = 24; s >= 0; s -= 8) b.bytes.push_back(uint8_t(uint32_t(v) >> s));
        b.bytes.insert(b.bytes.end(), {8, 0, 0, 0, 0, 0, 0, 0, 0});
        return b.bytes;
    };
    // Zero and very large sides are refused from the header alone; the read still succeeds and the
    // old grain stays.
    for (const auto& size : {std::pair{0, 0}, std::pair{9000, 4}, std::pair{4, 100000}}) {
        const std::vector<uint8_t> png = pngOf(size.first, size.second);
        Builder b;
        b.U32(kChunkLayerGrainPng).U64(png.size()).Raw(png);
        ASSERT_EQ(ReadAll(layer, b.bytes), kResultSuccess);
        EXPECT_EQ(layer.GetPaperTexture(), keep);
    }
    Builder garbage;
    // Bytes that are not an image at all also leave the grain unchanged without failing the read.
    garbage.U32(kChunkLayerGrainPng).U64(5).Raw({1, 2, 3, 4, 5});
    ASSERT_EQ(ReadAll(layer, garbage.bytes), kResultSuccess);
    EXPECT_EQ(layer.GetPaperTexture(), keep);
}

TEST_F(LayerRecords, LimitStopsAtTheContainer)
{
    auto layer = PaintedLayer(40, 40, 9);
    gCMemFile out;
    ASSERT_EQ(layer->Write(&out, 0, nullptr), kResultSuccess);
    const std::vector<uint8_t> bytes = Bytes(out);
    uint64_t dataLength = 0;
    // Reads the container's 8-byte length, which follows its 4-byte id.
    std::memcpy(&dataLength, bytes.data() + 4, 8);

    CLayer paperOnly;
    paperOnly.SetName(u"untouched");
    gCMemFile in;
    ASSERT_EQ(in.WriteBytes(bytes.data(), uint32_t(bytes.size())), kResultSuccess);
    ASSERT_EQ(in.Rewind(), kResultSuccess);
    // A limit of header plus payload covers only the first record, so the name record after it is
    // never read.
    ASSERT_EQ(paperOnly.Read(&in, dataLength + 12, nullptr), kResultSuccess);
    EXPECT_EQ(paperOnly.GetName().View(), u"untouched");
    // The paper colour and the cells come from that first record, while the name keeps its earlier
    // value.
    EXPECT_EQ(paperOnly.GetPaperColour(), 0xFF8090A0u);
    ExpectSameCells(layer->cells, paperOnly.cells);

    CLayer both;
    ASSERT_EQ(ReadAll(both, bytes), kResultSuccess);
    EXPECT_EQ(both.GetName().View(), u"Layer one");
}

// A sized layer keeps its size: a plane of another size is refused and changes nothing, so a record
// cannot grow a layer away from the canvas. Only a layer made for the read takes the plane's size,
// up to the largest side a plane may have.
TEST_F(LayerRecords, PlanesDoNotResizeASizedLayer)
{
    CLayer wide;
    ASSERT_EQ(wide.SetSize(600, 9), kResultSuccess);
    ASSERT_TRUE(PutCell(wide.cells, 599, 8, MakeCell(0xFF102030u, 4)));
    gCMemFile out;
    ASSERT_EQ(wide.Write(&out, 0, nullptr), kResultSuccess);
    const std::vector<uint8_t> bytes = Bytes(out);

    CLayer sized;
    ASSERT_EQ(sized.SetSize(16, 16), kResultSuccess);
    ASSERT_TRUE(PutCell(sized.cells, 3, 3, MakeCell(0xFF0000FFu)));
    // Refused with a read error; the size and the painted cell at (3, 3) are unchanged.
    EXPECT_EQ(ReadAll(sized, bytes), kResultReadWriteFailed);
    EXPECT_EQ(sized.GetWidth(), 16);
    EXPECT_EQ(sized.GetHeight(), 16);
    EXPECT_EQ(CellAt(sized.cells, 3, 3).colour, 0xFF0000FFu);

    CLayer fresh; // as made for an undo replay
    ASSERT_EQ(ReadAll(fresh, bytes), kResultSuccess);
    EXPECT_EQ(fresh.GetWidth(), 600);
    EXPECT_EQ(fresh.GetHeight(), 9);
    EXPECT_EQ(CellAt(fresh.cells, 599, 8).colour, 0xFF102030u);

    // Both sides exceed the largest plane side an unsized layer may take, so the layer keeps width
    // 0.
    for (const uint32_t side : {32001u, 65536u}) {
        Builder huge;
        huge.Chunk(kChunkLayerPlaneCount, 1).U32(kChunkLayerPlane).U64(16).U32(side).U32(8).U32(0).U32(0);
        CLayer unsized;
        EXPECT_EQ(ReadAll(unsized, huge.bytes), kResultReadWriteFailed) << side;
        EXPECT_EQ(unsized.GetWidth(), 0) << side;
    }
}

// A layer narrower or lower than a plane's minimum would write a record that cannot be read back.
TEST_F(LayerRecords, TooSmallLayersAreNotSaved)
{
    // A side of 7 fails while the 8 x 8 layer above is written, so 8 is the smallest side these
    // writes accept. Each refusal writes no bytes.
    for (const auto& size : {std::pair{7, 20}, std::pair{20, 7}, std::pair{0, 0}}) {
        CLayer small;
        ASSERT_EQ(small.SetSize(size.first, size.second), kResultSuccess);
        gCMemFile out;
        EXPECT_EQ(small.Write(&out, 0, nullptr), kResultBadParameter) << size.first << "x" << size.second;
        EXPECT_EQ(out.size, 0) << size.first << "x" << size.second;
    }
}

// Paper values of a record are brought into range (NaN gives the default), so the merge that uses
// them stays within its integer arithmetic (the sanitizers would report an overflow).
TEST_F(LayerRecords, HostilePaperValuesAreClampedBeforeTheyAreUsed)
{
    RecordingDocument doc(true);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float shine, strength, colourValue, scale, opacity, paperOpacity;
        float expect[6];
    } cases[] = {
        {1e10f, 1e10f, 1e10f, 1e10f, 1e10f, 1e10f, {1, kMaxGrainStrength, 1, 1, 1, 1}},
        {-1e10f, -inf, -5, -5, -5, -1e10f, {0, -kMaxGrainStrength, 0, 0, 0, 0}},
        {nan, nan, nan, nan, nan, nan, {0.2f, 0.5f, 0.0f, 0.5f, 0.0f, 1.0f}},
        {0.4f, -0.7f, 0.3f, 0.9f, 0.5f, 0.6f, {0.4f, -0.7f, 0.3f, 0.9f, 0.5f, 0.6f}},
    };
    for (const Case& c : cases) {
        CLayer bottom;
        ASSERT_EQ(bottom.SetSize(16, 16), kResultSuccess);
        bottom.SetPaperTexture(MakeGrain(4, 4, [](int x, int y) { return 60 * x + y; }));
        ASSERT_TRUE(PutCell(bottom.cells, 2, 2, MakeCell(0x80FF0000u, 500)));
        Builder b;
        // Field order in the paper payload: colour, shine, strength, colourValue, scale, a
        // reserved float, layer opacity, paper opacity, then two integers.
        b.U32(kChunkLayerPaper).U64(40).U32(0xFF808080u).F32(c.shine).F32(c.strength).F32(c.colourValue);
        b.F32(c.scale).F32(0.0f).F32(c.opacity).F32(c.paperOpacity).U32(1).U32(1);
        ASSERT_EQ(ReadAll(bottom, b.bytes), kResultSuccess);
        const float got[6] = {bottom.GetPaperShine(), bottom.GetGrainStrength(), bottom.GetPaperColourValue(),
                              bottom.GetGrainScale(), bottom.GetOpacity(), bottom.GetPaperOpacity()};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], c.expect[i]) << "field " << i << " of " << c.shine;

        MergeOver(bottom);
    }
}

TEST_F(LayerRecords, APaperRecordCutShortLeavesTheLayerAsItWas)
{
    // 44 bytes: the paper chunk promises 40 bytes and holds 32, ending after a huge opacity.
    Builder b;
    // Worked size: 12-byte header, colour 4, five floats 20 and two more 8, giving 44 bytes, 32 of
    // them payload.
    b.U32(kChunkLayerPaper).U64(40).U32(0xFF808080u).F32(1e10f).F32(1e10f).F32(1e10f).F32(1e10f).F32(0.0f);
    b.F32(1e10f).F32(1e10f);
    ASSERT_EQ(b.bytes.size(), 44u);
    CLayer bottom;
    ASSERT_EQ(bottom.SetSize(16, 16), kResultSuccess);
    bottom.SetOpacity(0.5f);
    bottom.SetPaperShine(0.4f);
    bottom.SetPaperOpacity(0.6f);
    ASSERT_TRUE(PutCell(bottom.cells, 2, 2, MakeCell(0x80FF0000u, 500)));
    EXPECT_NE(ReadAll(bottom, b.bytes), kResultSuccess);
    EXPECT_EQ(bottom.GetOpacity(), 0.5f);
    EXPECT_EQ(bottom.GetPaperShine(), 0.4f);
    EXPECT_EQ(bottom.GetPaperOpacity(), 0.6f);
    // The colour in the first payload bytes is not applied either, so nothing from the cut record
    // reaches the layer.
    EXPECT_EQ(bottom.GetPaperColour(), kDefaultPaperColour);

    // The compositor's integer arithmetic stays in range (the sanitizer would stop an overflow).
    MergeOver(bottom);
}

// A record brings one grain: a second grain chunk in it is passed over undecoded, and the next record
// brings its own. Once the read's decode budget is spent no grain is decoded.
TEST_F(LayerRecords, OneGrainPerRecordAndNoneOnceTheBudgetIsSpent)
{
    RecordingDocument doc(true);
    testsupport::CountingImageCodecs counting;
    platform::ScopedService<platform::ImageCodecs> scope{counting};
    // Encodes a 3 x 2 grain of one value as an image and wraps it in a grain chunk; the source
    // image is freed once encoded.
    const auto grainChunk = [](uint8_t value) {
        CImage8* grain = MakeGrain(3, 2, [value](int, int) { return value; });
        gCMemFile png;
        EXPECT_EQ(gSaveImage(&png, grain, gCString(u"PNG"), gDefaultImageSaveParams), kResultSuccess);
        delete grain;
        Builder b;
        b.U32(kChunkLayerGrainPng).U64(uint64_t(png.size)).Raw(Bytes(png));
        return b.bytes;
    };
    const auto twoGrains = [&](uint8_t first, uint8_t second) {
        Builder b;
        b.Raw(grainChunk(first)).Raw(grainChunk(second));
        return b.bytes;
    };
    CLayer layer;
    counting.decodes = 0;
    // Only the first of the two grains is decoded, so the texture holds 11 and the count rises by
    // exactly 1.
    ASSERT_EQ(ReadAll(layer, twoGrains(11, 22)), kResultSuccess);
    EXPECT_EQ(counting.decodes, 1);
    ASSERT_NE(layer.GetPaperTexture(), nullptr);
    EXPECT_EQ(layer.GetPaperTexture()->pixels[0], 11);
    // The next read decodes its own first grain, 33, and passes over 44.
    ASSERT_EQ(ReadAll(layer, twoGrains(33, 44)), kResultSuccess);
    EXPECT_EQ(counting.decodes, 2);
    EXPECT_EQ(layer.GetPaperTexture()->pixels[0], 33);

    // With a zero budget no decode can be charged, so the grain chunks are passed over, the count
    // stays 2 and the texture keeps 33.
    const platform::DecodeBudget spent(0);
    ASSERT_FALSE(platform::ChargeDecodeWork(1));
    ASSERT_EQ(ReadAll(layer, twoGrains(55, 66)), kResultSuccess);
    EXPECT_EQ(counting.decodes, 2);
    EXPECT_EQ(layer.GetPaperTexture()->pixels[0], 33);
}
