/*
 * Exercises the tzres resource compiler and dumper. Source text compiles into resource bytes,
 * dumps back to the same text plus the embedded files, and recompiles to identical bytes; the
 * program's own readers (gCResIndex, gCResourceObject, gCStringTable) then read the output. The
 * fixture puts small sample files into an art folder and compiles under the name "src.res.txt", so
 * refusals can be matched as "src.res.txt:<line>: message". Further tests pin widget chunk
 * encodings, per-class chunk refusals, string source files, damaged or unusual files built with
 * GrfBuilder, and the build's own resource outputs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <string>
#include <vector>

#include "devtools/ResCompiler.h"
#include "devtools/ResDump.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCResIndex.h"
#include "framework/core/gCResourceObject.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gResult.h"
#include "tests/support/ResourceBytes.h"

namespace fs = std::filesystem;
using tzres::Bytes;

namespace {

// The eight-byte PNG signature followed by the first chunk's length 13 and type "IHDR".
// art/text.png holds "hello" instead and is refused as an image.
Bytes Png() { return Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'}; }

// A tiny 8-bit mono wave the program's reader accepts.
Bytes Wave(uint16_t blockAlign = 1)
{
    Bytes w;
    auto put = [&w](const char* s) {
        for (int i = 0; i < 4; ++i) w.push_back(uint8_t(s[i]));
    };
    auto u32 = [&w](uint32_t v) { tzres::PutU32(w, v); };
    // Writes a 16-bit little-endian value, low byte first, as RIFF stores numbers.
    auto u16 = [&w](uint16_t v) {
        w.push_back(uint8_t(v));
        w.push_back(uint8_t(v >> 8));
    };
    put("RIFF");
    // RIFF size = 4 bytes of "WAVE" + 24 for the fmt chunk (8 header, 16 body) + 12 for the data
    // chunk (8 header, 4 samples) = 40.
    u32(36 + 4);
    put("WAVE");
    put("fmt ");
    u32(16);
    // Format 1 (PCM), then one channel.
    u16(1);
    u16(1);
    u32(22050);
    // Byte rate 22050 = sample rate 22050 × block align 1. Passing blockAlign 2 leaves the byte
    // rate unchanged, so the header no longer agrees with 8-bit mono, and badalign.wav built that
    // way is refused.
    u32(22050);
    u16(blockAlign);
    u16(8);
    put("data");
    u32(4);
    // Four samples of 0x80, the mid level of unsigned 8-bit PCM.
    u32(0x80808080u);
    return w;
}

// Starts with the TrueType version 0x00010000 followed by zeros. splash.png given as a font is
// refused, so the compiler checks the font's start.
Bytes Font() { return Bytes{0, 1, 0, 0, 0, 0, 0, 0}; }

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file in binary mode into one string, so embedded files can be compared byte
    // for byte.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ResourceCompilerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets every file the sources name on a file line, placed in art/, the base
        // folder that Compile passes.
        dir_.Put("art/splash.png", Png());
        dir_.Put("art/dot.png", Png());
        dir_.Put("art/click.wav", Wave());
        dir_.Put("art/Sans.ttf", Font());
        dir_.Put("art/text.png", Bytes{'h', 'e', 'l', 'l', 'o'});
        dir_.Put("art/badalign.wav", Wave(2));
    }
    tzres::CompileResult Compile(const std::string& source)
    {
        // "src.res.txt" is the name that every error message starts with, followed by the source
        // line.
        return tzres::CompileResourceSource(source, "src.res.txt", dir_.Path() / "art");
    }

    tztest::TempDir dir_{"rescompile"};
};

// One resource of every type, in the canonical form the dump writes.
const char* const kEveryType = R"(version 2

imag 1 "splash"
    file "splash.png"

imag 2 "dot"
    file "dot.png"

imlt 10 "buttons"
    exclusive 1
    image "splash"

iml8 11 "masks"
    exclusive 0
    image "dot"

txlt 20 "menu"
    flags 0
    item "Open \"file\"…" 5
    item "Ünïcödé \\ ☺ 𝄞 \u0007" -1

text 30 ""
    text "Hello|World"

audi 90000 "click"
    file "click.wav"

grad 40 "sky"
    point 0xFF000000 0
    point 0x80FF8000 0.1
    point 0xFFFFFFFF 1

font 4050 "Sans"
    file "Sans.ttf"

cowg 51 "child"
    vsbl 1

wdgt 50 "root"
    vsbl 1
    xpos 10.5
    usrd "3|real|0.5"
    hier "child" cowg
)";

TEST_F(ResourceCompilerTest, SourceCompilesAndDumpsBackToTheSameText)
{
    const tzres::CompileResult compiled = Compile(kEveryType);
    ASSERT_TRUE(compiled.ok) << compiled.error;
    // Four embedded inputs: the two images, the wave and the font.
    EXPECT_EQ(compiled.inputs.size(), 4u);

    const fs::path extracted = dir_.Path() / "out";
    // Given a folder, the dump writes each embedded file there under the name its file line shows.
    const tzres::DumpResult dumped = tzres::DumpResourceBytes(compiled.bytes, &extracted);
    ASSERT_TRUE(dumped.ok) << dumped.error;
    // The source is already in the dump's canonical form, so the dump reproduces it character for
    // character.
    EXPECT_EQ(dumped.text, kEveryType);
    for (const char* name : {"splash.png", "dot.png", "click.wav", "Sans.ttf"})
        EXPECT_EQ(ReadText(extracted / name), ReadText(dir_.Path() / "art" / name)) << name;

    // The dump compiles again to the same bytes.
    const tzres::CompileResult again = tzres::CompileResourceSource(dumped.text, "dump", extracted);
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.bytes, compiled.bytes);

    // The program's own readers find every resource.
    const std::string path = dir_.Put("every.grf", compiled.bytes);
    gCFile file;
    const gCFRef ref(gCString::FromUtf8(path));
    ASSERT_EQ(file.Open(&ref, gCFile::kAccessRead), kResultSuccess);
    gCResIndex index;
    ASSERT_EQ(index.Build(&file), kResultSuccess);
    EXPECT_EQ(index.version, 2);
    // Eleven records: every resource in kEveryType, counting both imag entries, both image lists
    // and the cowg child.
    EXPECT_EQ(index.Count(), 11);
    struct Want {
        const char* type;
        int32_t id;
    };
    for (const Want& want : {Want{"imag", 2}, Want{"txlt", 20}, Want{"text", 30}, Want{"grad", 40},
                             Want{"font", 4050}, Want{"audi", 90000}, Want{"wdgt", 50}}) {
        gCResourceObject res;
        ASSERT_EQ(file.Rewind(), kResultSuccess); // the last seek left the file inside a chunk
        // Packs the four type characters with the first in the high byte; for example, "imag"
        // becomes 0x696D6167.
        const uint32_t type = (uint32_t(uint8_t(want.type[0])) << 24) | (uint32_t(uint8_t(want.type[1])) << 16) |
                              (uint32_t(uint8_t(want.type[2])) << 8) | uint32_t(uint8_t(want.type[3]));
        EXPECT_EQ(res.SeekResource(type, want.id, &file), kResultSuccess) << want.type;
    }
    // A text resource reads back whole: it ends with a zero unit.
    gCResourceObject text;
    ASSERT_EQ(file.Rewind(), kResultSuccess);
    // After the seek the file is positioned at the text of resource 30.
    ASSERT_EQ(text.SeekResource(kResTypeText, 30, &file), kResultSuccess);
    gCString line;
    ASSERT_EQ(file.ReadLine(&line), kResultSuccess);
    // The '|' stays an ordinary character in the line that is read.
    EXPECT_EQ(line.View(), u"Hello|World");
}

TEST_F(ResourceCompilerTest, TextListEntriesFollowTheFileVersion)
{
    // Three forms: no version line with flags 7 and text items, version 1, and version 3, where an
    // item is a text id and a part. The ids 3000000001 and 4294967295 exceed INT32_MAX but are
    // accepted as 32-bit unsigned values. Each form dumps to its exact source, so an absent
    // version line stays absent.
    for (const char* source : {"txlt 1 \"a\"\n    flags 7\n    item \"one\"\n",
                               "version 1\n\ntxlt 1 \"a\"\n    flags 0\n    item \"one\"\n",
                               "version 3\n\ntxlt 1 \"a\"\n    flags 0\n    item 3000000001 0\n    item 4294967295 2\n"}) {
        const tzres::CompileResult compiled = Compile(source);
        ASSERT_TRUE(compiled.ok) << compiled.error;
        EXPECT_EQ(tzres::DumpResourceBytes(compiled.bytes, nullptr).text, source);
    }
}

// Everything the program's readers would refuse is refused, naming the line.
TEST_F(ResourceCompilerTest, RefusalsNameTheSourceLine)
{
    struct Case {
        const char* source;
        const char* expected; // "line: part of the message"
    };
    // Each expected text is "<source line>: <start of message>"; bare "2:" rows only pin where the
    // refusal lands. A reused id is reported where it reappears, the version must come before any
    // resource, and an image shared by an imlt and an iml8 is reported on the second list's image
    // line.
    const Case cases[] = {
        {"bogus 1 \"x\"\n", "1: unknown resource type bogus"},
        {"imag 1 \"a\"\n    file \"missing.png\"\n", "2: cannot read the file"},
        {"imag 1 \"a\"\n    file \"text.png\"\n", "2:"},
        {"imag 1 \"a\"\n", "1: the resource needs a file line"},
        {"audi 1 \"a\"\n    file \"badalign.wav\"\n", "2:"},
        {"font 1 \"a\"\n    file \"splash.png\"\n", "2:"},
        {"text 1 \"a\\u000Db\"\n    text \"x\"\n", "1: the name holds a character"},
        {"text 1 \"a\"\n    text \"two\\u000Alines\"\n", "2: the text holds a character"},
        {"text 1 \"a\"\n    text \"x\"\ntext 1 \"b\"\n    text \"y\"\n", "3: the id 1 is already used"},
        {"text 1 \"a\"\n    text \"x\"\n    text \"y\"\n", "3: the text is already given"},
        {"grad 1 \"g\"\n    point 0xFF000000 2\n", "2: the position must be from 0 to 1"},
        {"grad 1 \"g\"\n    point 0xFF000000 nan\n", "2: the position is not a number"},
        {"version 2\ntxlt 1 \"t\"\n    item \"no id\"\n", "3: expected: item \"<text>\" <id>"},
        {"version 3\ntxlt 1 \"t\"\n    item 5 -1\n", "3: the part must be 0 or more"},
        {"version 4\n", "1: the version must be 1, 2 or 3"},
        {"text 1 \"a\"\n    text \"x\"\nversion 2\n", "3: the version comes before the first resource"},
        {"imlt 1 \"l\"\n    image \"nowhere\"\n", "2: no imag resource named \"nowhere\""},
        {"imag 1 \"p\"\n    file \"dot.png\"\nimlt 2 \"l\"\n    image \"p\"\niml8 3 \"m\"\n    image \"p\"\n",
         "6: the image \"p\" is used by both"},
        {"wdgt 1 \"w\"\n", "1: a widget needs at least one chunk"},
        {"wdgt 1 \"w\"\n    zzzz 1\n", "2: the widget reader does not know the chunk zzzz"},
        {"wdgt 1 \"w\"\n    usrd \"8|int|1\"\n", "2: the user value index must be 0 to 7"},
        {"wdgt 1 \"w\"\n    usrd \"2|text|x\"\n", "2: the user value kind"},
        {"wdgt 1 \"w\"\n    hier \"kid\" xnwg\n", "2: the widget factory cannot make"},
        {"wdgt 1 \"w\"\n    hier \"kid\" cowg\n", "2: no cowg resource named \"kid\""},
        {"text 99999999999 \"a\"\n", "1: the id is not a 32-bit integer"},
        {"text 1 \"open\n", "1: the quoted text is not closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const tzres::CompileResult result = Compile(c.source);
        EXPECT_FALSE(result.ok);
        // The source-name prefix pins the line number exactly; "2:" cannot match the tail of
        // "12:".
        EXPECT_NE(result.error.find(std::string("src.res.txt:") + c.expected), std::string::npos) << result.error;
    }
}

// The chunks each widget class adds: the coloured widget's colour and effect items (on it and the
// classes built on it), the shadow and frame widgets' own codes, and the root's.
const char* const kWidgetClasses = R"(cowg 60 "panel"
    colr 0xFF102030
    shad layer 0 colour 0x80000000 radius 4 x 2 y 3 opacity 200 clip 0 overlay 0
    glow layer 1 colour 0xFFFFFF00 radius 10 x 0 y 0 opacity 100 clip 2 overlay 2
    ctot layer 2 colour 0xFF000000 radius 1 x 1 y -1 opacity 255 overlay 0
    brde layer 3 top 0xA0FFFFFF left 0xA0FFFFFF right 0x80000000 bottom 0x80000000 active 1 0 1 2 style 2 width 1.5 opacity 255 overlay 1
    grdf layer 0 angle 0.25 blend 0 type 1 cx 0.5 cy 0.5 point 0xFF000000 0 point 0xFFFFFFFF 1 opacity 255 overlay 1
    grdf layer 1 angle 0 blend 5 type 0 cx 0.5 cy 0.5 opacity 128 overlay 7

shwg 61 "shade"
    swrd 6.5
    swst 1
    swsb 0
    swsl 1
    swsr 1
    shad layer 0 colour 0x80000000 radius 7 x 8 y 8 opacity 200 clip 3 overlay 0

fmwg 62 "frame"
    frcl 0xFF00FF00
    colr 0x00000000

txwg 63 "label"
    colr 0xFFFFFFFF
    grdf layer 0 angle 0 blend 1 type 0 cx 0.5 cy 0.5 point 0xFF808080 0.5 opacity 255 overlay 0
    fbld 1
    fita 0
    fudl 1
    fjst "centre"
    font "Liberation Sans"
    fpsz 12.5
    fsiz 14
    text "100% %s %n"
    tex+ 7 1
    txls "choices"
    txlx 2
    txsz 0
    txwr 1

tewg 69 "field"
    imag "splash"
    txcl 0xFF102030
    font "Liberation Serif"
    tex+ 3 0
    fjst "left"

imwg 65 "picture"
    imag "splash"
    imcm 0
    imsh 1
    stim 1
    colr 0xFF000000

imwg 66 "states"
    imls "buttons"
    imlx 2
    shad layer 0 colour 0x80000000 radius 3 x 2 y 2 opacity 128 clip 0 overlay 0

rrwg 67 "rounded"
    rrad 12.5
    rbwd 2.5
    rtbh 25
    rbcl 0xFF000000
    rctl 1
    rctr 0
    rcbl 1
    rcbr 0
    colr 0xFFA0A0B8

sbwg 68 "glider"
    imag "splash"
    stim 1

bkdp 64 "root"
    colr 0xFF202020
    curs "arrow|3,4"
    curs "hand|10.5,-2"
    dcur "arrow"
    fscr 1
    grad "sky"
    grac 1
    gran 0.125
    grcx 0.5
    grcy 0.25
    grop 200
    imag "splash"
    whsb 0
    vsbl 1
    hier "panel" cowg
)";

TEST_F(ResourceCompilerTest, WidgetClassChunksRoundTrip)
{
    const tzres::CompileResult compiled = Compile(kWidgetClasses);
    ASSERT_TRUE(compiled.ok) << compiled.error;
    const tzres::DumpResult dumped = tzres::DumpResourceBytes(compiled.bytes, nullptr);
    ASSERT_TRUE(dumped.ok) << dumped.error;
    // Every widget class's chunks survive the full round trip: identical text, then identical
    // bytes.
    EXPECT_EQ(dumped.text, kWidgetClasses);
    const tzres::CompileResult again = Compile(dumped.text);
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.bytes, compiled.bytes);

    // A shadow item is its code and eight 4-byte fields; a gradient item stores its point count
    // before the points.
    const tzres::CompileResult one = Compile("cowg 1 \"c\"\n    shad layer 2 colour 0x80000000 radius 4 x 2 y -3 opacity 200 "
                                             "clip 1 overlay 7\n    grdf layer 0 angle 0 blend 0 type 0 cx 0.5 cy 1 "
                                             "point 0xFF0000FF 0.5 opacity 9 overlay 0\n");
    ASSERT_TRUE(one.ok) << one.error;
    Bytes block;
    // radius 4 is stored as the float 4.0 (0x40800000), while x 2 and y -3 stay 32-bit integers.
    // cx 0.5 and cy 1 become 0x3F000000 and 0x3F800000. The point count 1 comes before the point's
    // colour and its position 0.5.
    for (uint32_t v : {tztest::FourCC("shad"), 2u, 0x80000000u, 0x40800000u, 2u, uint32_t(-3), 200u, 1u, 7u,
                       tztest::FourCC("grdf"), 0u, 0u, 0u, 0u, 0x3F000000u, 0x3F800000u, 1u, 0xFF0000FFu, 0x3F000000u,
                       9u, 0u})
        tzres::PutU32(block, v);
    ASSERT_GE(one.bytes.size(), block.size());
    // Only the tail is compared; the header and the record's leading fields are not spelled out
    // here.
    EXPECT_TRUE(std::equal(block.begin(), block.end(), one.bytes.end() - std::ptrdiff_t(block.size())));
}

TEST_F(ResourceCompilerTest, WidgetClassChunksAreRefusedWhereNoReaderTakesThem)
{
    struct Case {
        const char* source;
        const char* expected;
    };
    // Besides chunks a class does not take, the rows fix the effect-item grammar. The layer runs
    // from 0 to 3, keywords come in a fixed order with no word missing or extra, brde needs four
    // active integers, and each grdf point needs a colour and a position. curs needs "name|x,y"
    // and dcur a quoted name.
    const Case cases[] = {
        {"cowg 1 \"c\"\n    txtr\n", "2: no widget reader takes the texture item txtr"},
        {"wdgt 1 \"w\"\n    colr 0xFF000000\n", "2: the widget reader does not know the chunk colr (in a wdgt record)"},
        {"bkdp 1 \"b\"\n    shad layer 0\n", "2: the widget reader does not know the chunk shad"},
        {"cowg 1 \"c\"\n    imls \"l\"\n", "2: the widget reader does not know the chunk imls (in a cowg record)"},
        {"cowg 1 \"c\"\n    swrd 2\n", "2: the widget reader does not know the chunk swrd"},
        {"shwg 1 \"s\"\n    frcl 0\n", "2: the widget reader does not know the chunk frcl"},
        {"rrwg 1 \"r\"\n    imls \"l\"\n", "2: the widget reader does not know the chunk imls (in a rrwg record)"},
        {"imwg 1 \"i\"\n    rrad 2\n", "2: the widget reader does not know the chunk rrad"},
        {"txwg 1 \"t\"\n    txcl 0\n", "2: the widget reader does not know the chunk txcl"},
        {"tewg 1 \"t\"\n    txwr 1\n", "2: the widget reader does not know the chunk txwr (in a tewg record)"},
        {"mkwg 1 \"m\"\n    fita 1\n", "2: the widget reader does not know the chunk fita (in a mkwg record)"},
        {"txwg 1 \"t\"\n    tex+ 7\n", "2: expected: tex+ <text id> <part>"},
        {"txwg 1 \"t\"\n    tex+ 7 \"1\"\n", "2: expected: tex+ <text id> <part>"},
        {"cowg 1 \"c\"\n    curs \"a|1,2\"\n", "2: the widget reader does not know the chunk curs"},
        {"cowg 1 \"c\"\n    shad layer 4 colour 0 radius 1 x 0 y 0 opacity 1 clip 0 overlay 0\n",
         "2: the layer must be 0 to 3"},
        {"cowg 1 \"c\"\n    shad layer -1 colour 0 radius 1 x 0 y 0 opacity 1 clip 0 overlay 0\n",
         "2: the layer must be 0 to 3"},
        {"cowg 1 \"c\"\n    shad colour 0 layer 0 radius 1 x 0 y 0 opacity 1 clip 0 overlay 0\n",
         "2: expected: shad layer <integer> colour <0xAARRGGBB>"},
        {"cowg 1 \"c\"\n    shad layer 0 colour 0 radius 1 x 0 y 0 opacity 1 clip 0\n", "2: expected: shad layer"},
        {"cowg 1 \"c\"\n    ctot layer 0 colour 0 radius 1 x 0 y 0 opacity 1 overlay 0 extra\n",
         "2: expected: ctot layer"},
        {"cowg 1 \"c\"\n    brde layer 0 top 0 left 0 right 0 bottom 0 active 1 1 style 0 width 1 opacity 1 overlay 0\n",
         "2: active is not a 32-bit integer: style"},
        {"cowg 1 \"c\"\n    grdf layer 0 angle 0 blend 0 type 0 cx 0.5 cy 0.5 point 0xFF000000 opacity 1 overlay 0\n",
         "2: not a number: opacity"},
        {"cowg 1 \"c\"\n    shad layer 0 colour red radius 1 x 0 y 0 opacity 1 clip 0 overlay 0\n",
         "2: the colour is not a 32-bit value: red"},
        {"cowg 1 \"c\"\n    colr \"white\"\n", "2: expected: <code> <0xAARRGGBB>"},
        {"bkdp 1 \"b\"\n    curs \"arrow|3\"\n", "2: a cursor is"},
        {"bkdp 1 \"b\"\n    curs \"arrow\"\n", "2: a cursor is"},
        {"bkdp 1 \"b\"\n    dcur 3\n", "2: expected: <code> \"<text>\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const tzres::CompileResult result = Compile(c.source);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(std::string("src.res.txt:") + c.expected), std::string::npos) << result.error;
    }
}

// Items the program's reader refuses are shown as problems: a layer outside 0 to 3, a cut item.
TEST(DumpTest, BadEffectItemsAreProblems)
{
    struct Case {
        std::vector<uint32_t> words;
        const char* expected;
    };
    // Row by row: a shad whose layer is 5; a ctot of four words where more are needed; a grdf
    // whose count word reads as -1; and a grdf claiming 1000 points with only two words after the
    // count.
    const Case cases[] = {
        {{tztest::FourCC("shad"), 5, 0, 0, 0, 0, 0, 0, 0}, "shad has the layer 5, not 0 to 3"},
        {{tztest::FourCC("ctot"), 0, 0, 0}, "ctot is cut short"},
        {{tztest::FourCC("grdf"), 0, 0, 0, 0, 0, 0, uint32_t(-1), 0, 0}, "grdf has the point count -1"},
        {{tztest::FourCC("grdf"), 0, 0, 0, 0, 0, 0, 1000, 0, 0}, "grdf is cut short"},
    };
    for (const Case& c : cases) {
        Bytes block;
        for (uint32_t w : c.words) tztest::PutU32(block, w);
        Bytes widget;
        // A widget resource is its block's byte size as a 32-bit word, followed by the block.
        tztest::PutU32(widget, uint32_t(block.size()));
        widget.insert(widget.end(), block.begin(), block.end());
        tztest::GrfBuilder grf;
        // The block goes in as cowg resource 1 named "c" without the compiler, so the dump meets
        // bytes the compiler would refuse to write.
        grf.Chunk(tztest::FourCC("cowg"), 1, u"c", widget);
        const tzres::DumpResult dumped = tzres::DumpResourceBytes(grf.bytes, nullptr);
        EXPECT_FALSE(dumped.ok) << c.expected;
        EXPECT_NE(dumped.error.find(c.expected), std::string::npos) << dumped.error;
    }
}

TEST(StringSourceTest, CompilesToStringFilesThatTheTableReads)
{
    // A line is an id followed by one quoted text, or by a quoted name and a quoted text. Lines
    // starting with '#' are comments, and the dump drops them.
    const char* source = "3000000001 \"Tintora 2\"\n"
                         "# a comment line\n"
                         "7 \"Provider\" \"a|b\"\n"
                         "8 \"\"\n";
    const tzres::CompileResult compiled = tzres::CompileStringSource(source, "s.str.txt");
    ASSERT_TRUE(compiled.ok) << compiled.error;
    const tzres::DumpResult dumped = tzres::DumpStringBytes(compiled.bytes);
    ASSERT_TRUE(dumped.ok) << dumped.error;
    EXPECT_EQ(dumped.text, "3000000001 \"Tintora 2\"\n7 \"Provider\" \"a|b\"\n8 \"\"\n");

    tztest::TempDir dir("strsource");
    const gCFRef ref(gCString::FromUtf8(dir.Put("s.gsf", compiled.bytes)));
    gCFile file;
    ASSERT_EQ(file.Open(&ref, gCFile::kAccessRead), kResultSuccess);
    gCStringTable table;
    ASSERT_EQ(table.ReadFromStream(&file, 1), kResultSuccess);
    // The id above INT32_MAX is looked up through its int32 value; part 0 of a text without '|' is
    // the whole text.
    EXPECT_EQ(table.GetStringPart(int32_t(3000000001u), 0).View(), u"Tintora 2");
    gCStringTable named; // with names kept, the two records named "" are one entry
    named.keepNames = kStringTableKeepNames;
    ASSERT_EQ(named.ReadFromStream(&file, 1), kResultSuccess);
    // Part 1 of "a|b" is "b", since parts are split at '|'.
    EXPECT_EQ(named.GetStringPartByName(gCString(u"Provider"), 1).View(), u"b");
    EXPECT_EQ(named.Count(), 2);

    struct Case {
        const char* source;
        const char* expected;
    };
    for (const Case& c : {Case{"3000000001 \"Tíntora\"\n", "s.str.txt:1: the product text"},
                          Case{"1 \"a\"\n2 \"b\"\n1 \"c\"\n", "s.str.txt:3: the id 1 is already given on line 1"},
                          Case{"1 a\n", "s.str.txt:1: expected"},
                          Case{"-1 \"ok\"\nx \"a\"\n", "s.str.txt:2: the id is not"}}) {
        const tzres::CompileResult result = tzres::CompileStringSource(c.source, "s.str.txt");
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(c.expected), std::string::npos) << result.error;
    }
}

TEST(DumpTest, BrokenFilesAreShownWithTheirOffset)
{
    tztest::GrfBuilder grf;
    // A valid text chunk followed by a chunk header claiming the size -8.
    grf.Chunk(kResTypeText, 1, u"t", Bytes{'x', 0, 0, 0});
    grf.Raw(kResTypeText, -8, {});
    const tzres::DumpResult dumped = tzres::DumpResourceBytes(grf.bytes, nullptr);
    EXPECT_FALSE(dumped.ok);
    // Resources read before the damage are still printed in the text.
    EXPECT_NE(dumped.text.find("text 1 \"t\"\n    text \"x\"\n"), std::string::npos) << dumped.text;
    // The error gives the broken chunk's byte offset in hex.
    EXPECT_NE(dumped.error.find("at 0x16: the chunk size -8"), std::string::npos) << dumped.error;

    Bytes cut;
    tztest::PutStringRecord(cut, 1, u"", u"whole");
    // Dropping the last two bytes cuts the record short, and the string dump refuses it.
    cut.erase(cut.end() - 2, cut.end());
    EXPECT_FALSE(tzres::DumpStringBytes(cut).ok);
}

// Forms the compiler never writes but the program reads without complaint are printed, not called
// damaged: a name ended by LF CR, a text ended by CR LF and a widget-block code that ends the block.
TEST(DumpTest, FormsTheProgramReadsArePrinted)
{
    tztest::GrfBuilder grf;
    Bytes record;
    // A record built by hand: the id, a name ended by LF CR rather than the compiler's order, the
    // text, then one zero UTF-16 unit.
    tztest::PutU32(record, 1);
    tztest::PutUtf16(record, u"swapped\n\r");
    tztest::PutUtf16(record, u"hi");
    record.insert(record.end(), {0, 0});
    // Raw writes the prepared record bytes with the given size instead of encoding an id and name
    // the way Chunk does.
    grf.Raw(kResTypeText, int32_t(record.size()), record);
    Bytes lineText;
    // A text ended by CR LF; the dump prints it and adds a comment about the ending.
    tztest::PutUtf16(lineText, u"line\r\n");
    grf.Chunk(kResTypeText, 2, u"t", lineText);
    Bytes widget;
    Bytes block;
    tztest::PutU32(block, tztest::FourCC("actv"));
    tztest::PutU32(block, 1);
    // The vsbl code with no value after it is the block's last word; the dump notes that it ends
    // the block.
    tztest::PutU32(block, tztest::FourCC("vsbl"));
    tztest::PutU32(widget, uint32_t(block.size()));
    widget.insert(widget.end(), block.begin(), block.end());
    grf.Chunk(tztest::FourCC("wdgt"), 3, u"w", widget);
    const tzres::DumpResult dumped = tzres::DumpResourceBytes(grf.bytes, nullptr);
    EXPECT_TRUE(dumped.ok) << dumped.error;
    EXPECT_NE(dumped.text.find("text 1 \"swapped\"\n    text \"hi\"\n"), std::string::npos) << dumped.text;
    EXPECT_NE(dumped.text.find("text 2 \"t\"\n    text \"line\"\n    # ended by CR LF"), std::string::npos)
        << dumped.text;
    EXPECT_NE(dumped.text.find("wdgt 3 \"w\"\n    actv 1\n    # vsbl ends the block"), std::string::npos) << dumped.text;

    Bytes strings;
    // A string record: id 5, a zero word, then a name ended by LF CR and a text ended by CR LF.
    // Both print in the normal quoted form.
    tztest::PutU32(strings, 5);
    tztest::PutU32(strings, 0);
    tztest::PutUtf16(strings, u"name\n\rtext\r\n");
    const tzres::DumpResult table = tzres::DumpStringBytes(strings);
    EXPECT_TRUE(table.ok) << table.error;
    EXPECT_EQ(table.text, "5 \"name\" \"text\"\n");
}

// The product text goes into every painting file: the same plain ASCII in every language.
TEST(BuiltResourcesTest, ProductTextIsTheSameInEveryLanguage)
{
    const fs::path resources = fs::path(TINTORA_BINARY_DIR) / "bin" / "Resources";
    ASSERT_TRUE(fs::is_regular_file(resources / "system.grf"));
    // The main system.gsf plus one per language folder; the size check below requires at least one
    // language.
    std::vector<fs::path> files{resources / "system.gsf"};
    for (const auto& language : fs::directory_iterator(resources / "Languages"))
        files.push_back(language.path() / "system.gsf");
    ASSERT_GE(files.size(), 2u);
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.string());
        const gCFRef ref(gCString::FromUtf8(path.string()));
        gCFile file;
        ASSERT_EQ(file.Open(&ref, gCFile::kAccessRead), kResultSuccess);
        gCStringTable table;
        ASSERT_EQ(table.ReadFromStream(&file, 1), kResultSuccess);
        // Every file must hold product text 3000000001 as exactly "Tintora 2".
        EXPECT_EQ(table.GetStringPart(int32_t(3000000001u), 0).View(), u"Tintora 2");
    }
}

// Every source the build compiles (the program's resources, the configured version file, the tests'
// provider files) dumps to text that compiles to the same bytes again, embedded files included.
TEST(BuiltResourcesTest, EverySourceDumpsToTextThatCompilesToTheSameBytes)
{
    // The configured version source sits in the build tree; the rest are found recursively under
    // the source tree's resources and tests/data/provider folders.
    std::vector<fs::path> sources{fs::path(TINTORA_BINARY_DIR) / "resources" / "version.str.txt"};
    for (const char* folder : {"resources", "tests/data/provider"})
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(TINTORA_SOURCE_DIR) / folder)) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".res.txt") || name.ends_with(".str.txt")) sources.push_back(entry.path());
        }
    // Fails if the search finds fewer sources than the build is known to have.
    ASSERT_GE(sources.size(), 9u);
    tztest::TempDir dir("roundtrip");
    int index = 0;
    for (const fs::path& source : sources) {
        SCOPED_TRACE(source.string());
        const tzres::CompileResult compiled = tzres::CompileSourceFile(source);
        ASSERT_TRUE(compiled.ok) << compiled.error;
        const bool strings = source.filename().string().ends_with(".str.txt");
        // A numbered folder per source keeps files extracted from different sources apart.
        const fs::path extracted = dir.Path() / std::to_string(index++);
        const tzres::DumpResult dumped =
            strings ? tzres::DumpStringBytes(compiled.bytes) : tzres::DumpResourceBytes(compiled.bytes, &extracted);
        ASSERT_TRUE(dumped.ok) << dumped.error;
        const tzres::CompileResult again = strings ? tzres::CompileStringSource(dumped.text, "dump")
                                                   : tzres::CompileResourceSource(dumped.text, "dump", extracted);
        ASSERT_TRUE(again.ok) << again.error;
        EXPECT_EQ(again.bytes, compiled.bytes);
    }
}

} // namespace
