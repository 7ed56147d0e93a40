#include <gtest/gtest.h>

#include <string>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gCResIndex.h"
#include "framework/core/gCResourceObject.h"
#include "framework/core/gResult.h"
#include "tests/support/ResourceBytes.h"

using tztest::Bytes;
using tztest::FourCC;
using tztest::GrfBuilder;

namespace {

constexpr uint32_t kImag = FourCC("imag");
constexpr uint32_t kText = FourCC("text");

Bytes Data(std::initializer_list<uint8_t> bytes) { return Bytes(bytes); }

class ResFileTest : public testing::Test {
protected:
    // Opens the bytes as a read-only file.
    gCFile& Open(const Bytes& bytes)
    {
        const std::string path = dir_.Put("f" + std::to_string(serial_++) + ".grf", bytes);
        const gCFRef ref(gCString::FromUtf8(path));
        EXPECT_EQ(file_.Open(&ref, gCFile::kAccessRead), kResultSuccess);
        return file_;
    }
    int64_t Position() { return file_.GetPosition(); }

    tztest::TempDir dir_{"resindex"};
    gCFile file_;
    int serial_ = 0;
};

// A resource of any type: only the base is needed to seek.
struct Res : gCResourceObject {
    explicit Res(uint32_t type) { SetTypeCode(type); }
};

// ---------------------------------------------------------------------------------------------------

TEST_F(ResFileTest, BuildListsEveryResourceInFileOrderWithTheLastVersion)
{
    GrfBuilder grf;
    grf.Version(2);
    const size_t a = grf.Chunk(kImag, 7, u"splash", Data({1, 2, 3}));
    const size_t b = grf.Chunk(kText, 7, u"");        // same id, other type; empty name
    grf.Version(3);                                    // the last version read wins
    const size_t c = grf.Chunk(kText, 9, u"greeting", Data({0, 0}));
    gCResIndex index;
    ASSERT_EQ(index.Build(&Open(grf.bytes)), kResultSuccess);
    EXPECT_EQ(index.version, 3);
    ASSERT_EQ(index.Count(), 3);
    EXPECT_EQ(index.entries[0]->offset, int32_t(a));
    EXPECT_EQ(index.entries[1]->offset, int32_t(b));
    EXPECT_EQ(index.entries[2]->offset, int32_t(c));
    EXPECT_EQ(index.entries[0]->name.View(), u"splash");
    EXPECT_EQ(index.OffsetOfID(7), int32_t(a)); // the first entry with the id
    EXPECT_EQ(index.OffsetOfID(8), -1);
    EXPECT_EQ(index.OffsetOfName(gCString(u"greeting")), int32_t(c));
    EXPECT_EQ(index.OffsetOfName(gCString(u"")), int32_t(b)); // an empty name is a name
    EXPECT_EQ(index.OffsetOfName(gCString()), -1);            // a null one is not
    EXPECT_EQ(index.OffsetOfName(gCString(u"Greeting")), -1); // exact case
    index.RemoveAll();
    EXPECT_EQ(index.Count(), 0);
    EXPECT_EQ(index.entries.Capacity(), 0);
}

TEST_F(ResFileTest, BuildOfVersionOnlyEmptyAndMissingFiles)
{
    GrfBuilder only;
    only.Version(2);
    gCResIndex index;
    ASSERT_EQ(index.Build(&Open(only.bytes)), kResultSuccess);
    EXPECT_EQ(index.Count(), 0);
    EXPECT_EQ(index.version, 2);

    gCResIndex plain;
    ASSERT_EQ(plain.Build(&Open(Bytes{})), kResultSuccess);
    EXPECT_EQ(plain.version, 1);

    gCFile closed;
    EXPECT_EQ(plain.Build(&closed), kResultBadParameter);
    EXPECT_EQ(plain.Build(nullptr), kResultBadParameter);
}

// Sizes come from the file: each bad one ends the walk and the scan instead of looping or reading
// data as headers. A chunk that runs past the end of the file is the last one a walk sees: the index
// keeps it and the file still opens.
TEST_F(ResFileTest, BadAndTruncatedSizesEndEveryWalk)
{
    struct Case {
        const char* what;
        Bytes bytes;
        int32_t build;
        int32_t entries;
        int32_t seek;
    };
    auto withBad = [](uint32_t type, int32_t size, Bytes record) {
        GrfBuilder grf;
        grf.Chunk(kImag, 1, u"a", Data({9}));
        grf.Raw(type, size, record);
        grf.Chunk(kImag, 2, u"b");
        return grf.bytes;
    };
    Bytes idAndName;
    tztest::PutU32(idAndName, 5);
    tztest::PutLine(idAndName, u"name");
    Bytes truncated = withBad(kImag, 100, idAndName);
    truncated.erase(truncated.end() - 14, truncated.end()); // the last chunk lost, the bad one runs past the end
    Bytes loneWordAfterBad = withBad(kImag, -1, {});
    const Case cases[] = {
        {"size -8 points back at the same header", withBad(kImag, -8, idAndName), 23, 1, 17},
        {"negative size", withBad(kImag, -100, idAndName), 23, 1, 17},
        {"size below id plus empty name", withBad(kImag, 6, idAndName), 23, 1, 17},
        // The seek reads no name of a chunk it passes over: it lands inside that name and takes what
        // it finds there for a chunk that runs past the end.
        {"size shorter than its name", withBad(kImag, 10, idAndName), 23, 1, 22},
        {"size past the end of the file", withBad(kText, 1000, idAndName), 0, 2, 22},
        {"version size other than 4", withBad(FourCC("vers"), 8, Data({3, 0, 0, 0, 0, 0, 0, 0})), 23, 1, 17},
        {"version size 0", withBad(FourCC("vers"), 0, {}), 23, 1, 17},
        {"chunk cut short by the end", truncated, 0, 2, 22},
        {"lone header word", loneWordAfterBad, 23, 1, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gCFile& file = Open(c.bytes);
        gCResIndex index;
        EXPECT_EQ(index.Build(&file), c.build);
        EXPECT_EQ(index.Count(), c.entries); // the chunk before the bad one stays
        ASSERT_EQ(file.Rewind(), kResultSuccess);
        Res res(kImag);
        EXPECT_EQ(res.SeekResource(kImag, 2, &file), c.seek);
        EXPECT_EQ(file.Close(), kResultSuccess);
    }
}

// A file cut short inside its last chunk: the index lists it, the resources before it load from any
// position (a seek that meets the cut chunk wraps instead of failing), and the cut one is found, its
// loader then meeting the end of the file itself.
TEST_F(ResFileTest, AFileCutShortStillOpensAndItsWholeResourcesLoad)
{
    GrfBuilder grf;
    const size_t a = grf.Chunk(kImag, 1, u"a", Data({1}));
    const size_t b = grf.Chunk(kText, 2, u"b", Data({2}));
    const size_t cut = grf.Chunk(kImag, 3, u"cut", Bytes(64, 7));
    grf.bytes.resize(grf.bytes.size() - 40);
    gCFile& file = Open(grf.bytes);
    gCResIndex index;
    ASSERT_EQ(index.Build(&file), kResultSuccess);
    ASSERT_EQ(index.Count(), 3);
    EXPECT_EQ(index.OffsetOfID(3), int32_t(cut));
    EXPECT_EQ(index.entries[2]->name.View(), u"cut");

    Res res(kImag);
    for (const size_t from : {a, b, cut, cut + 20, grf.bytes.size()}) {
        SCOPED_TRACE(from);
        ASSERT_EQ(file.Seek(int64_t(from)), kResultSuccess);
        ASSERT_EQ(res.SeekResource(kImag, 1, &file), kResultSuccess);
        uint8_t data = 0;
        ASSERT_EQ(file.ReadUInt8(&data), kResultSuccess);
        EXPECT_EQ(data, 1);
        ASSERT_EQ(file.Seek(int64_t(from)), kResultSuccess);
        EXPECT_EQ(res.SeekResource(kImag, 9, &file), kResultResourceNotFound);
    }
    ASSERT_EQ(res.SeekResourceByName(kImag, gCString(u"cut"), &file), kResultSuccess);
    EXPECT_EQ(res.GetID(), 3);
    uint8_t rest[64] = {};
    EXPECT_EQ(file.ReadBytes(rest, sizeof rest), kResultSuccess); // short: the loader's own check
    EXPECT_TRUE(file.IsAtEnd());
}

// A loader that fails half-way leaves the stream inside its chunk; the next seek on that stream reads
// data as a header there, and must still find a resource that lies behind that chunk.
TEST_F(ResFileTest, SeekFromInsideAChunkScansTheFileFromItsStart)
{
    struct Case {
        const char* what;
        Bytes data; // the data of the chunk the failed load stopped in; the stream stops at its byte 4
    };
    Bytes pastTheEnd = Data({3, 0, 0, 0, 0x64, 0x61, 0x72, 0x67});
    tztest::PutU32(pastTheEnd, 0x3F000000u); // a float read as a size: far past the end
    tztest::PutU32(pastTheEnd, 0);
    Bytes tooSmall = Data({3, 0, 0, 0, 0x64, 0x61, 0x72, 0x67});
    tztest::PutU32(tooSmall, 2);
    tztest::PutU32(tooSmall, 0);
    Bytes negative = Data({3, 0, 0, 0, 0x64, 0x61, 0x72, 0x67});
    tztest::PutU32(negative, 0xFFFFFF00u);
    tztest::PutU32(negative, 0);
    const Case cases[] = {{"a size past the end", pastTheEnd}, {"a size too small", tooSmall}, {"a negative size", negative}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GrfBuilder grf;
        grf.Chunk(kImag, 1, u"first");
        const size_t grad = grf.Chunk(FourCC("grad"), 5, u"ramp", c.data);
        grf.Chunk(kText, 6, u"next", Data({0x2A}));
        gCFile& file = Open(grf.bytes);
        const int64_t dataStart = int64_t(grad) + 12 + 2 * 6;
        ASSERT_EQ(file.Seek(dataStart + 4), kResultSuccess);
        Res text(kText);
        ASSERT_EQ(text.SeekResource(kText, 6, &file), kResultSuccess);
        uint8_t data = 0;
        ASSERT_EQ(file.ReadUInt8(&data), kResultSuccess);
        EXPECT_EQ(data, 0x2A);
        ASSERT_EQ(file.Seek(dataStart + 4), kResultSuccess);
        EXPECT_EQ(text.SeekResource(kText, 7, &file), kResultResourceNotFound);
    }
}

TEST_F(ResFileTest, HeaderCutShortOrNameWithoutLineEndIsAReadFailure)
{
    GrfBuilder grf;
    grf.Chunk(kImag, 1, u"a");
    Bytes shortHeader = grf.bytes;
    tztest::PutU32(shortHeader, kImag); // a lone type word at the end
    gCResIndex index;
    EXPECT_EQ(index.Build(&Open(shortHeader)), kResultReadWriteFailed);
    EXPECT_EQ(index.Count(), 1);

    // The chunk fits, but its name line has no line end before the file ends.
    Bytes record;
    tztest::PutU32(record, 2);
    tztest::PutUtf16(record, u"abc");
    GrfBuilder cut;
    cut.Raw(kImag, int32_t(record.size()), record);
    gCResIndex other;
    EXPECT_EQ(other.Build(&Open(cut.bytes)), kResultReadWriteFailed);
    EXPECT_EQ(other.Count(), 0);
}

// ---------------------------------------------------------------------------------------------------
// Seeks

TEST_F(ResFileTest, SeekLeavesTheFileAtTheDataAndTakesIdAndName)
{
    GrfBuilder grf;
    grf.Chunk(kImag, 5, u"first", Data({0xAA}));
    grf.Chunk(kText, 6, u"second", Data({0xBB}));
    gCFile& file = Open(grf.bytes);
    Res res(kText);
    ASSERT_EQ(res.SeekResource(kText, 6, &file), kResultSuccess);
    EXPECT_EQ(res.GetID(), 6);
    EXPECT_EQ(res.GetName().View(), u"second");
    uint8_t data = 0;
    ASSERT_EQ(file.ReadUInt8(&data), kResultSuccess);
    EXPECT_EQ(data, 0xBB);

    // By name: the wanted name is kept, the id comes from the chunk.
    Res byName(kImag);
    ASSERT_EQ(byName.SeekResourceByName(kImag, gCString(u"first"), &file), kResultSuccess);
    EXPECT_EQ(byName.GetID(), 5);
    ASSERT_EQ(file.ReadUInt8(&data), kResultSuccess);
    EXPECT_EQ(data, 0xAA);
}

TEST_F(ResFileTest, SeekWrapsOnceFromWhereTheStreamStands)
{
    GrfBuilder grf;
    const size_t a = grf.Chunk(kImag, 1, u"a", Data({1}));
    const size_t b = grf.Chunk(kImag, 2, u"b", Data({2}));
    const size_t c = grf.Chunk(kImag, 3, u"c", Data({3}));
    gCFile& file = Open(grf.bytes);
    Res res(kImag);

    // The wanted chunk lies before the position: the scan reaches the end, wraps and finds it.
    ASSERT_EQ(file.Seek(int64_t(c)), kResultSuccess);
    ASSERT_EQ(res.SeekResource(kImag, 1, &file), kResultSuccess);
    EXPECT_EQ(Position(), int64_t(b) - 1);

    // Nothing matches: 22 after exactly one pass, the stream back where the pass began.
    ASSERT_EQ(file.Seek(int64_t(b)), kResultSuccess);
    EXPECT_EQ(res.SeekResource(kImag, 99, &file), kResultResourceNotFound);
    EXPECT_EQ(Position(), int64_t(b));
    EXPECT_EQ(res.SeekResource(kText, 1, &file), kResultResourceNotFound);

    // A stream at its end is rewound and scanned once.
    ASSERT_EQ(file.SeekToEnd(), kResultSuccess);
    ASSERT_EQ(res.SeekResource(kImag, 3, &file), kResultSuccess);
    ASSERT_EQ(file.SeekToEnd(), kResultSuccess);
    EXPECT_EQ(res.SeekResource(kImag, 99, &file), kResultResourceNotFound);
    (void)a;
}

TEST_F(ResFileTest, SeekWrapsAtALoneTypeWord)
{
    GrfBuilder grf;
    grf.Chunk(kImag, 1, u"a", Data({1}));
    const size_t tail = grf.bytes.size();
    tztest::PutU32(grf.bytes, kImag);
    gCFile& file = Open(grf.bytes);
    Res res(kImag);
    ASSERT_EQ(file.Seek(int64_t(tail)), kResultSuccess);
    ASSERT_EQ(res.SeekResource(kImag, 1, &file), kResultSuccess);
    ASSERT_EQ(file.Seek(int64_t(tail)), kResultSuccess);
    EXPECT_EQ(res.SeekResource(kImag, 2, &file), kResultResourceNotFound);
    // Standing inside the lone word: still one pass.
    ASSERT_EQ(file.Seek(int64_t(tail) + 2), kResultSuccess);
    EXPECT_EQ(res.SeekResource(kImag, 2, &file), kResultResourceNotFound);
}

TEST_F(ResFileTest, SeekByEmptyAndNullNames)
{
    GrfBuilder grf;
    grf.Chunk(kImag, 1, u"named");
    grf.Chunk(kImag, 2, u"");
    gCFile& file = Open(grf.bytes);
    Res res(kImag);
    ASSERT_EQ(res.SeekResourceByName(kImag, gCString(u""), &file), kResultSuccess);
    EXPECT_EQ(res.GetID(), 2);
    EXPECT_EQ(res.SeekResourceByName(kImag, gCString(), &file), kResultResourceNotFound);

    gCFile closed;
    EXPECT_EQ(res.SeekResource(kImag, 1, &closed), kResultInvalidFile);
}

// The index hit for an id shared with an earlier chunk of another type puts the scan there; it passes
// over that chunk and finds the wanted one further on.
TEST_F(ResFileTest, LoadProtocolUsesTheFallbackFileAndItsIndex)
{
    GrfBuilder grf;
    grf.Chunk(kImag, 1, u"x");
    grf.Chunk(kText, 40, u"shared id");
    const size_t wanted = grf.Chunk(kImag, 40, u"image", Data({7}));
    gCFile& file = Open(grf.bytes);
    gCResIndex index;
    ASSERT_EQ(index.Build(&file), kResultSuccess);
    ASSERT_EQ(file.Rewind(), kResultSuccess);

    Res res(kImag);
    gCStream* used = nullptr;
    gCResIndex* usedIndex = nullptr;
    EXPECT_EQ(res.LocateById(40, used, usedIndex), kResultBadParameter); // no file anywhere

    gSetResourceFallback(kResourceFallbackApplication, &file, &index);
    ASSERT_EQ(res.LocateById(40, used, usedIndex), kResultSuccess);
    EXPECT_EQ(used, &file);
    EXPECT_EQ(usedIndex, &index);
    EXPECT_EQ(res.GetName().View(), u"image");
    EXPECT_GT(Position(), int64_t(wanted));

    // Fonts fall back to the second file; the application's file given explicitly is redirected.
    gSetResourceFallback(kResourceFallbackSecond, &file, nullptr);
    gCStream* given = &file;
    gCResIndex* none = nullptr;
    ASSERT_EQ(res.LocateByName(gCString(u"x"), given, none, kResourceFallbackSecond), kResultSuccess);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(res.GetID(), 1);
    gSetResourceFallback(kResourceFallbackApplication, nullptr, nullptr);
    gSetResourceFallback(kResourceFallbackSecond, nullptr, nullptr);

    // An explicit file without index scans from where it stands.
    Res missing(kImag);
    gCStream* explicitFile = &file;
    gCResIndex* noIndex = nullptr;
    EXPECT_EQ(missing.LocateById(41, explicitFile, noIndex), kResultResourceNotFound);
}

TEST_F(ResFileTest, LineReaderKeepsTheLastCharacterOfAnUnendedLine)
{
    Bytes bytes;
    tztest::PutLine(bytes, u"one");
    tztest::PutUtf16(bytes, u"two");
    bytes.push_back(0);
    bytes.push_back(0);
    tztest::PutUtf16(bytes, u"cut");
    gCFile& file = Open(bytes);
    gCString line;
    ASSERT_EQ(gReadResourceLine(&file, &line), kResultSuccess);
    EXPECT_EQ(line.View(), u"one");
    ASSERT_EQ(gReadResourceLine(&file, &line), kResultSuccess);
    EXPECT_EQ(line.View(), u"two"); // ended by a zero unit: nothing dropped
    EXPECT_EQ(gReadResourceLine(&file, &line), kResultReadWriteFailed);
    EXPECT_EQ(line.View(), u"cut");
}

} // namespace
