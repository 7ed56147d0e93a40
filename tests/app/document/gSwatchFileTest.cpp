// The swatch list block and swatch files: the byte layout, round trips through memory and files, the
// label's version, blocks cut short or with a damaged count, and header checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/document/gSwatchFile.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gResult.h"
#include "framework/platform/NativeWindow.h"
#include "framework/shell/CApp.h"
#include "tests/support/ResourceBytes.h"
#include "tests/support/TestBytes.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testsupport::Concat;
using testsupport::Utf16;

// These are the ids under which TextApp registers the header text and the label text that the
// swatch code looks up.
constexpr uint32_t kHeaderText = 3000000064u;
constexpr uint32_t kLabelText = 3000000282u;

// An application whose string table holds the two texts of swatch files.
class TextApp : public CApp {
public:
    TextApp(const char16_t* header, const char16_t* label)
    {
        Add(kHeaderText, header);
        Add(kLabelText, label);
    }
    // Appends the id and its text to two parallel arrays. The constructor adds the header first,
    // so its id sits at index 0, the slot HideHeader overwrites.
    void Add(uint32_t id, const char16_t* text)
    {
        (void)stringTable.ids.Add(int32_t(id));
        (void)stringTable.texts.Add(gCString(text));
    }
    void SetLabel(const char16_t* text) { (void)stringTable.SetString(int32_t(kLabelText), gCString(text)); }
    // Takes the header text out of the table, or puts it back.
    void HideHeader(bool hide) { stringTable.ids[0] = hide ? 1 : int32_t(kHeaderText); }
};

// Four little-endian bytes, as every number in the block is stored.
Bytes U32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
// A zero-terminated UTF-16 text as the block stores it.
Bytes Wide(std::u16string_view text) { return Concat(Utf16(text), {0, 0}); }

struct Swatch {
    uint32_t colour;
    std::u16string name;
    bool operator==(const Swatch&) const = default;
};

CSwatchList MakeList(const std::vector<Swatch>& swatches)
{
    CSwatchList list;
    for (const Swatch& s : swatches) {
        auto info = std::make_unique<CSwatchInfo>();
        info->colour = s.colour;
        info->name = gCString(s.name.c_str());
        list.push_back(std::move(info));
    }
    return list;
}

// Also checks that every swatch read back has index -1.
std::vector<Swatch> Contents(const CSwatchList& list)
{
    std::vector<Swatch> out;
    for (const auto& info : list) {
        EXPECT_EQ(info->index, -1);
        out.push_back(Swatch{info->colour, std::u16string(info->name.View())});
    }
    return out;
}

// The swatches a block's bytes give when read as colours only.
std::vector<Swatch> Unnamed(const Bytes& colours)
{
    // Each whole 4-byte group becomes one little-endian colour named %%, the name a swatch gets
    // when no names are read. One to three trailing bytes give nothing, so 01 00 00 FF alone gives
    // 0xFF000001.
    std::vector<Swatch> out;
    for (size_t i = 0; i + 4 <= colours.size(); i += 4)
        out.push_back(Swatch{uint32_t(colours[i]) | uint32_t(colours[i + 1]) << 8 | uint32_t(colours[i + 2]) << 16 |
                                 uint32_t(colours[i + 3]) << 24,
                             u"%%"});
    return out;
}

Bytes StreamBytes(const gCMemFile& stream) { return Bytes(stream.block->data, stream.block->data + stream.size); }

// Rewinds after writing so the reader starts at byte 0.
void Fill(gCMemFile& stream, const Bytes& bytes)
{
    ASSERT_EQ(stream.WriteBytes(bytes.data(), uint32_t(bytes.size())), 0);
    ASSERT_EQ(stream.Rewind(), 0);
}

class SwatchFiles : public ::testing::Test {
protected:
    // scope is declared after windows, so the fake is built before it is installed and destroyed
    // only after scope uninstalls it.
    platform::FakeNativeWindows windows;
    platform::ScopedService<platform::NativeWindows> scope{windows};
    TextApp app{u"Tintora Swatches", u"SwatchBlock"};
    // Three swatches: one named, one with an empty name, and one whose name starts with %%.
    const std::vector<Swatch> three{{0xFF102030u, u"Red"}, {0x80405060u, u""}, {0xFF0000FFu, u"%%x"}};
};

// The block is the chunk id, the payload size and a zero word. Then come the count, the colours,
// the label with 2 appended, and each name zero-terminated; the empty name is written as %%.
TEST_F(SwatchFiles, BlockLayoutWritesNoNameAsTheMarker)
{
    gCMemFile stream;
    ASSERT_EQ(WriteSwatches(MakeList(three), &stream), 0);
    Bytes payload = Concat(U32(3), Concat(U32(0xFF102030u), Concat(U32(0x80405060u), U32(0xFF0000FFu))));
    for (std::u16string_view text : {u"SwatchBlock2", u"Red", u"%%", u"%%x"}) payload = Concat(payload, Wide(text));
    Bytes expected = Concat(U32(kSwatchChunkId), Concat(U32(uint32_t(payload.size())), U32(0)));
    expected = Concat(expected, payload);
    EXPECT_EQ(StreamBytes(stream), expected);
}

TEST_F(SwatchFiles, FilesRoundTripAndReplaceTheWholeList)
{
    // Through a file and through memory: the header line ends differently in each.
    tztest::TempDir dir("swatches");
    const gCFRef path(gCString::FromUtf8((dir.Path() / "colours.swt").string()));
    for (bool onDisk : {true, false}) {
        SCOPED_TRACE(onDisk);
        gCFile file;
        gCMemFile memory;
        gCStream* stream = &memory;
        if (onDisk) {
            // The file is created empty and then reopened read-write, so the one stream is saved
            // to and then loaded from.
            ASSERT_EQ(file.OpenOrCreate(&path, gCFile::kAccessWrite), 0);
            ASSERT_EQ(file.Close(), 0);
            ASSERT_EQ(file.Open(&path, gCFile::kAccessReadWrite), 0);
            stream = &file;
        }
        ASSERT_EQ(SaveSwatchFile(MakeList(three), stream), 0);
        // Five swatches that the load must replace, not add to.
        CSwatchList list = MakeList({{1, u"a"}, {2, u"b"}, {3, u"c"}, {4, u"d"}, {5, u"e"}});
        ASSERT_EQ(LoadSwatchFile(list, stream), 0);
        // The empty name comes back as %%, while %%x is kept as written.
        EXPECT_EQ(Contents(list), (std::vector<Swatch>{three[0], {three[1].colour, u"%%"}, three[2]}));
    }
}

TEST_F(SwatchFiles, AnotherLanguagesLabelReadsAsVersionOne)
{
    gCMemFile stream;
    ASSERT_EQ(SaveSwatchFile(MakeList(three), &stream), 0);
    // Changing the label after saving means the stored label no longer matches, so the block reads
    // as version one: colours only, every name %%.
    app.SetLabel(u"Farbfelder");
    CSwatchList list;
    ASSERT_EQ(LoadSwatchFile(list, &stream), 0);
    EXPECT_EQ(Contents(list), (std::vector<Swatch>{{0xFF102030u, u"%%"}, {0x80405060u, u"%%"}, {0xFF0000FFu, u"%%"}}));
}

TEST_F(SwatchFiles, DamagedBlocksGiveWhatIsThereWithoutReadingPastTheEnd)
{
    const Bytes colours = Concat(U32(0xFF000001u), U32(0xFF000002u));
    const Bytes labelled = Concat(Wide(u"SwatchBlock2"), Concat(Wide(u"One"), Wide(u"Two")));
    // The label takes 26 bytes, One and Two take 8 each, and the empty text takes 2. Together they
    // make 44 bytes, eleven whole colours.
    const Bytes wrapped = Concat(labelled, Wide(u"")); // a whole number of colours
    const std::vector<Swatch> two = Unnamed(colours);
    struct Case {
        const char* what;
        Bytes block;
        int32_t result;
        std::vector<Swatch> swatches;
    };
    // Each case starts from three old swatches, which the read replaces with only what the block
    // holds. A short colour or short label ends reading without error, while names cut short give
    // kResultReadWriteFailed and keep the names already read.
    const Case cases[] = {
        {"cut after two colours", Concat(U32(5), colours), 0, two},
        {"a colour cut short is none", Concat(Concat(U32(5), colours), {7, 7}), 0, two},
        {"a label cut short is version 1", Concat(Concat(U32(2), colours), Utf16(u"SwatchBl")), 0, two},
        {"names cut short keep what was read",
         Concat(Concat(U32(2), colours), Concat(Wide(u"SwatchBlock2"), Concat(Wide(u"One"), Utf16(u"Tw")))),
         kResultReadWriteFailed, {{0xFF000001u, u"One"}, {0xFF000002u, u"%%"}}},
        {"a negative count holds nothing", Concat(U32(uint32_t(-1)), labelled), 0, {}},
        // 4 + 4n wraps to 4 in 32 bits: the label would be found right behind the count, and looked
        // for again where the colours end.
        {"a count whose label offset wraps", Concat(U32(0x40000000u), wrapped), 0, Unnamed(wrapped)},
        {"a huge count", Concat(U32(0x7FFFFFFFu), colours), 0, two},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gCMemFile stream;
        Fill(stream, c.block);
        CSwatchList list = MakeList({{9, u"old"}, {8, u"older"}, {7, u"oldest"}});
        EXPECT_EQ(ReadSwatches(list, &stream), c.result);
        EXPECT_EQ(Contents(list), c.swatches);
    }
}

TEST_F(SwatchFiles, NothingIsWrittenForAnEmptyListOrWithoutTheHeaderText)
{
    const Bytes before{1, 2, 3, 4, 5, 6};
    struct Case {
        const char* what;
        bool headerText;
        size_t swatches;
        int32_t result;
    };
    const Case cases[] = {{"empty list", true, 0, 0}, {"no header text", false, 3, kResultCreateFailed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // HideHeader(false) puts the header text back for the empty-list case.
        app.HideHeader(!c.headerText);
        gCMemFile stream;
        Fill(stream, before);
        // The stream already holds six bytes and is positioned at their end, so any write would
        // grow it.
        ASSERT_EQ(stream.Seek(6), 0);
        CSwatchList list = MakeList(std::vector<Swatch>(three.begin(), three.begin() + std::ptrdiff_t(c.swatches)));
        EXPECT_EQ(SaveSwatchFile(list, &stream), c.result);
        EXPECT_EQ(StreamBytes(stream), before);
        // An empty list through WriteSwatches adds no chunk either, even with the header text
        // hidden.
        EXPECT_EQ(WriteSwatches(CSwatchList{}, &stream), 0);
        EXPECT_EQ(StreamBytes(stream), before);
    }
}

TEST_F(SwatchFiles, AFileWithAnotherHeaderOrChunkLeavesTheListAlone)
{
    gCMemFile good;
    ASSERT_EQ(SaveSwatchFile(MakeList(three), &good), 0);
    const Bytes saved = StreamBytes(good);
    // This is the header line in UTF-16 with CR LF, plus two more bytes. Flipping the low bit
    // there changes a byte past the header text.
    const size_t headerBytes = Utf16(u"Tintora Swatches\r\n").size() + 2;
    Bytes otherHeader = saved;
    otherHeader[0] = 'X';
    Bytes otherChunk = saved;
    otherChunk[headerBytes] ^= 1;
    for (const Bytes& bytes : {otherHeader, otherChunk}) {
        gCMemFile stream;
        Fill(stream, bytes);
        CSwatchList list = MakeList({{9, u"kept"}});
        // Either change gives kResultInvalidFile, and the list keeps its one swatch.
        EXPECT_EQ(LoadSwatchFile(list, &stream), kResultInvalidFile);
        EXPECT_EQ(Contents(list), (std::vector<Swatch>{{9, u"kept"}}));
    }
}

} // namespace
