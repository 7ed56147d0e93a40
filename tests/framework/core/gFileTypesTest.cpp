/*
 * Tests the file-type tables: a fixed built-in table of small ids, and three image tables built
 * from the platform codec lists, with readable ids from 0x10000, writable ids from 0x20000 and
 * read-write ids from 0x30000. ScopedCodecTables installs fake decoder and encoder lists and
 * builds the tables, so lookups by id, extension and name see them; gFreeFileTypeTables empties
 * them again. Lookups return 0 on success and 6 when nothing matches, and the build returns 5 when
 * an allocation fails. Name lookups reduce names with gMakeFormatKey before comparing.
 */
#include "framework/core/gFileTypes.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/gAlloc.h"
#include "framework/platform/ImageCodecs.h"
#include "tests/support/CodecTypeTables.h"

using platform::ImageCodecInfo;
using testsupport::ClassIdOf;
using testsupport::Codec;
using testsupport::ScopedCodecTables;
using testsupport::Utf8;

namespace {

// Flag for a vector codec; such codecs are kept out of the image tables, as
// BuildFillsTheThreeTables shows.
constexpr uint32_t kVector = ImageCodecInfo::kSupportVector;

// Six decoders with common extension lists and MIME types; their order fixes the table indexes the
// tests expect, for example JPEG at index 1 and PNG at index 4.
std::vector<ImageCodecInfo> MachineDecoders()
{
    return {Codec(1, "BMP", "*.BMP;*.DIB;*.RLE", "image/bmp"), Codec(2, "JPEG", "*.JPG;*.JPEG;*.JPE;*.JFIF", "image/jpeg"),
            Codec(3, "GIF", "*.GIF", "image/gif"),            Codec(4, "TIFF", "*.TIF;*.TIFF", "image/tiff"),
            Codec(5, "PNG", "*.PNG", "image/png"),            Codec(6, "ICO", "*.ICO", "image/x-icon")};
}

std::vector<ImageCodecInfo> MachineEncoders()
{
    std::vector<ImageCodecInfo> list = MachineDecoders();
    // Drops ICO, the last entry, so ICO stays readable but gets no writable type or extension
    // mapping.
    list.pop_back(); // ICO is read only
    return list;
}

TEST(gFileTypes, BuiltInTablesHoldTheFixedTextsAndCodes)
{
    struct Row {
        int32_t id;
        const char* name;
        const char* extension;
        uint32_t code;
    };
    // Samples of the built-in table: flag rows such as 7, 10 and 20 have names but no extension
    // and code 0, while rows 0, 1 and 21 carry kTypeCodeAny.
    const Row rows[] = {
        {0, "", "", kTypeCodeAny},
        {1, "All Files (*.*)", ".*", kTypeCodeAny},
        {5, "All Image Files.", "", 0x4A504547},
        {7, "Image Files Flag.", "", 0},
        {8, "Photoshop PSD (*.psd)", ".psd", 0x38425053},
        {10, "Text Files Flag", "", 0},
        {12, "Header File (*.h)", ".h", 0x54455854},
        {15, "Tarrok Res File (*.grf)", ".grf", 0x47524553},
        {16, "Tarrok Res Script (*.txt)", ".txt", 0x54455854},
        {19, "WAV Audio (*.wav)", ".wav", 0x2E574156},
        {20, "Last Audio File Flag.", "", 0},
        {21, "Unknown File Type.", "", kTypeCodeAny},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(Utf8(gFileTypeDefaultName(row.id)), row.name);
        EXPECT_EQ(Utf8(gFileTypeDefaultExtension(row.id)), row.extension);
        EXPECT_EQ(gFileTypeDefaultCode(row.id), row.code);
    }
    // The first character lands in the high byte: '8' is 0x38 and 'S' is 0x53.
    EXPECT_EQ(gFourCC('8', 'B', 'P', 'S'), 0x38425053u);
    // Outside the table: nothing, never a read past it.
    for (int32_t id : {-1, 22, 0x10000}) {
        // A negative id, one past the last row and the base of the codec range all give an empty
        // extension and code 0.
        EXPECT_EQ(Utf8(gFileTypeDefaultExtension(id)), "");
        EXPECT_EQ(gFileTypeDefaultCode(id), 0u);
    }
}

TEST(gFileTypes, FormatKeys)
{
    // Names containing an image word are trimmed, lowercased and cut down, so "All Image Files."
    // gives "all" and "Image Files Flag." gives an empty key; a bare "JPG" becomes "jpeg" and the
    // Photoshop name becomes "psd"; other names are only lowercased.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"JPG", "jpeg"},
        {u"JPEG Image", "jpeg"},
        {u"PNG Image", "png"},
        {u" \tTIFF\r\nIMAGE", "tiff"},
        {u"All Image Files.", "all"},
        {u"Image Files Flag.", ""},
        {u"Photoshop PSD (*.psd)", "psd"},
        {u"Text File (*.txt)", "text file (*.txt)"},
        {u" jpg ", " jpg "}, // no "image": neither trimmed nor renamed
        {u"", ""},
    };
    for (const auto& [name, key] : cases) {
        gCString text(name);
        gMakeFormatKey(text);
        EXPECT_EQ(Utf8(text), key) << Utf8(name);
        // gSameFormatKey must match each raw name against the key computed from it.
        EXPECT_TRUE(gSameFormatKey(name, text.View())) << Utf8(name);
    }
}

TEST(gFileTypes, TypeCodeFromExtension)
{
    // Only built-in extensions map to a code, ignoring case and a leading dot. Image extensions,
    // empty text, a lone dot or star, and a full file name give kTypeCodeAny.
    const std::pair<const char16_t*, uint32_t> cases[] = {
        {u"wav", 0x2E574156}, {u".WAV", 0x2E574156}, {u"psd", 0x38425053}, {u".Psd", 0x38425053},
        {u".h", 0x54455854},  {u"txt", 0x54455854},  {u"grf", 0x47524553}, {u"png", kTypeCodeAny},
        {u"", kTypeCodeAny},  {u".", kTypeCodeAny},  {u"*", kTypeCodeAny},  {u"x.psd", kTypeCodeAny},
    };
    for (const auto& [extension, code] : cases)
        EXPECT_EQ(gTypeCodeFromExtension(extension), code) << Utf8(extension);
}

TEST(gFileTypes, TypeFromExtension)
{
    ScopedCodecTables tables(MachineDecoders(), MachineEncoders());
    // Built-in extensions give small ids, and ".txt" gives the first text row, 11. Image
    // extensions are found in the writable table against every pattern in a codec's list, so "rle"
    // finds BMP at 0x20000. A file name such as "x.jpg" also finds JPEG.
    const std::pair<const char16_t*, int32_t> cases[] = {
        {u"PSD", 8},        {u"h", 12},         {u"*", 1},          {u".txt", 11}, // not 16
        {u"wav", 19},       {u"GRF", 15},       {u"", 0},           {u"zzz", 0},
        {u"JPG", 0x20001},  {u".jpg", 0x20001}, {u"x.jpg", 0x20001}, {u"jfif", 0x20001},
        {u"rle", 0x20000},  {u"TIFF", 0x20003}, {u"png", 0x20004},
        {u"ico", 0}, // readable only: extensions name writable types
    };
    for (const auto& [extension, id] : cases) EXPECT_EQ(gFileTypeFromExtension(extension), id) << Utf8(extension);
}

TEST(gFileTypes, TypeFromExtensionSplitsAndTrimsCodecLists)
{
    // The list mixes commas, semicolons, spaces, tabs and line breaks, has patterns with and
    // without the star, and ends in an empty entry.
    ScopedCodecTables tables({}, {Codec(1, "Odd", " *.AB , *.Cd;\t.EF\r\n;")});
    EXPECT_EQ(gFileTypeFromExtension(u"ab"), 0x20000);
    EXPECT_EQ(gFileTypeFromExtension(u"CD"), 0x20000);
    EXPECT_EQ(gFileTypeFromExtension(u"ef"), 0x20000);
    EXPECT_EQ(gFileTypeFromExtension(u""), 0); // the stray ";" is no extension
}

TEST(gFileTypes, NoCodecTypesBeforeTheTablesAreBuilt)
{
    // With the tables freed, ids in all three codec ranges and all codec name lookups give 6,
    // while built-in extensions such as psd still resolve.
    gFreeFileTypeTables();
    EXPECT_EQ(gReadableImageTypes.Count(), 0);
    gCFileType type;
    for (int32_t id : {0x10000, 0x20000, 0x30000}) EXPECT_EQ(gGetFileTypeInfo(id, &type), 6) << id;
    EXPECT_EQ(gFileTypeFromExtension(u"jpg"), 0);
    EXPECT_EQ(gFileTypeFromExtension(u"psd"), 8);
    EXPECT_EQ(gFindFileTypeByName(u"PNG", &type), 6);
    EXPECT_EQ(gFindImageFileType(u"PNG", &type), 6);
}

TEST(gFileTypes, BuildFillsTheThreeTables)
{
    // Decoders include a vector EMF and a differently cased "Bmp"; encoders include a vector WMF;
    // ICO is decoder-only.
    ScopedCodecTables tables(
        {Codec(1, "BMP", "*.BMP", "image/bmp"), Codec(2, "EMF", "*.EMF", "image/x-emf", kVector),
         Codec(3, "JPEG", "*.JPG;*.JPEG", "image/jpeg"), Codec(4, "Bmp", "*.BMX"), Codec(5, "ICO", "*.ICO")},
        {Codec(11, "BMP", "*.BMP", "image/bmp"), Codec(12, "PNG", "*.PNG", "image/png"),
         Codec(13, "JPEG", "*.JPG;*.JPEG", "image/jpeg"), Codec(14, "WMF", "*.WMF", "image/x-wmf", kVector)});

    // Readable: bitmap decoders only, in list order.
    ASSERT_EQ(gReadableImageTypes.Count(), 4);
    // Index 1 is JPEG because the vector EMF was skipped. Its name gets an " Image" suffix, it
    // carries only the decoder class id, and typeCode stays 0.
    const gCFileType& jpeg = gReadableImageTypes[1];
    EXPECT_EQ(jpeg.id, 0x10001);
    EXPECT_EQ(Utf8(jpeg.name), "JPEG Image");
    EXPECT_EQ(Utf8(jpeg.extension), "*.JPG;*.JPEG");
    EXPECT_EQ(Utf8(jpeg.mimeType), "image/jpeg");
    EXPECT_EQ(jpeg.typeCode, 0u);
    EXPECT_TRUE(jpeg.decoderClsid == ClassIdOf(Codec(3, "", "")));
    EXPECT_TRUE(jpeg.encoderClsid.IsZero());
    // "Bmp" keeps its own spelling and so stays a separate readable type from "BMP".
    EXPECT_EQ(Utf8(gReadableImageTypes[2].name), "Bmp Image");
    EXPECT_EQ(gReadableImageTypes[3].id, 0x10003);

    // BMP, PNG and JPEG remain after WMF is skipped; PNG carries only an encoder class id.
    ASSERT_EQ(gWritableImageTypes.Count(), 3);
    EXPECT_EQ(gWritableImageTypes[1].id, 0x20001);
    EXPECT_EQ(Utf8(gWritableImageTypes[1].name), "PNG Image");
    EXPECT_TRUE(gWritableImageTypes[1].decoderClsid.IsZero());
    EXPECT_TRUE(gWritableImageTypes[1].encoderClsid == ClassIdOf(Codec(12, "", "")));

    // Read-write: writable types with a readable type of exactly the same name (so not "Bmp").
    ASSERT_EQ(gReadWriteImageTypes.Count(), 2);
    const gCFileType& bmp = gReadWriteImageTypes[0];
    // The read-write entry takes its decoder id from the readable BMP and its encoder id from the
    // writable BMP.
    EXPECT_EQ(bmp.id, 0x30000);
    EXPECT_EQ(Utf8(bmp.name), "BMP Image");
    EXPECT_TRUE(bmp.decoderClsid == ClassIdOf(Codec(1, "", "")));
    EXPECT_TRUE(bmp.encoderClsid == ClassIdOf(Codec(11, "", "")));
    EXPECT_EQ(gReadWriteImageTypes[1].id, 0x30001);
    EXPECT_EQ(Utf8(gReadWriteImageTypes[1].name), "JPEG Image");

    // Id ranges: each base names its own table; an index past the count names nothing.
    gCFileType type;
    // 0x10003 is ICO, the fourth readable entry; 0x20002 is JPEG, the third writable one.
    const std::pair<int32_t, const char*> ids[] = {{0x10003, "ICO Image"}, {0x20002, "JPEG Image"},
                                                   {0x30001, "JPEG Image"}};
    for (const auto& [id, name] : ids) {
        ASSERT_EQ(gGetFileTypeInfo(id, &type), 0) << id;
        EXPECT_EQ(type.id, id);
        EXPECT_EQ(Utf8(type.name), name);
    }
    // One past each table's count, a huge id, one just below the first base and a negative id all
    // name nothing.
    for (int32_t id : {0x10004, 0x20003, 0x30002, 0x7FFFFFFF, 0xFFFF, -5}) {
        EXPECT_EQ(gCodecFileType(id), nullptr) << id;
        EXPECT_EQ(gGetFileTypeInfo(id, &type), 6) << id;
    }
}

TEST(gFileTypes, BuildWithEmptyFailingAndReadOnlyLists)
{
    {
        ScopedCodecTables tables({}, {});
        EXPECT_EQ(gReadableImageTypes.Count() + gWritableImageTypes.Count() + gReadWriteImageTypes.Count(), 0);
    }
    {
        // A decoder-only codec gives a readable type but no extension mapping, because extensions
        // are looked up among writable types.
        ScopedCodecTables tables({Codec(1, "ICO", "*.ICO")}, {});
        EXPECT_EQ(gReadableImageTypes.Count(), 1);
        EXPECT_EQ(gWritableImageTypes.Count(), 0);
        EXPECT_EQ(gReadWriteImageTypes.Count(), 0);
        EXPECT_EQ(gFileTypeFromExtension(u"ico"), 0);
    }
    {
        // A decoder list that cannot be had leaves the readable table empty; encoders still come.
        platform::FakeImageCodecs codecs;
        // With failDecoders set, the decoder list cannot be had, yet the build still returns 0.
        codecs.decoders = {Codec(1, "PNG", "*.PNG")};
        codecs.encoders = {Codec(2, "PNG", "*.PNG")};
        codecs.failDecoders = true;
        platform::ScopedService<platform::ImageCodecs> scope(codecs);
        EXPECT_EQ(gBuildImageFileTypes(), 0);
        EXPECT_EQ(gReadableImageTypes.Count(), 0);
        EXPECT_EQ(gWritableImageTypes.Count(), 1);
        EXPECT_EQ(gReadWriteImageTypes.Count(), 0);
        // A second build replaces the tables rather than adding to them.
        codecs.failDecoders = false;
        // The rebuild, now with decoders, keeps one writable PNG rather than two and pairs it into
        // the read-write table.
        EXPECT_EQ(gBuildImageFileTypes(), 0);
        EXPECT_EQ(gWritableImageTypes.Count(), 1);
        EXPECT_EQ(gReadWriteImageTypes.Count(), 1);
        gFreeFileTypeTables();
        EXPECT_EQ(gReadWriteImageTypes.Count(), 0);
    }
}

// Allocation budget shared by the two hooks: the first budget calls go through, and every later
// call returns null. With a budget of 2, the third call fails.
int gAllocationsLeft = 0;
void* FailingAlloc(size_t bytes) { return gAllocationsLeft-- > 0 ? gDefaultAlloc(bytes) : nullptr; }
void* FailingRealloc(void* block, size_t bytes) { return gAllocationsLeft-- > 0 ? gDefaultRealloc(block, bytes) : nullptr; }

TEST(gFileTypes, BuildOutOfMemoryReturns5AndKeepsAConsistentPrefix)
{
    platform::FakeImageCodecs codecs;
    codecs.decoders = MachineDecoders();
    codecs.encoders = MachineEncoders();
    platform::ScopedService<platform::ImageCodecs> scope(codecs);
    bool completed = false;
    // Each round raises the budget by one, so the build fails at each allocation in turn until a
    // run completes; 400 caps the search.
    for (int budget = 0; budget < 400 && !completed; ++budget) {
        int32_t rc = 0;
        {
            gAllocationsLeft = budget;
            // Scoped to this block so only the build sees failing allocations; the checks below
            // allocate normally.
            gCScopedAllocHooks hooks(FailingAlloc, FailingRealloc, gDefaultFree);
            rc = gBuildImageFileTypes();
        }
        ASSERT_TRUE(rc == 0 || rc == 5) << rc;
        completed = rc == 0;
        const std::pair<const gCArray<gCFileType>*, int32_t> tables[] = {
            {&gReadableImageTypes, 0x10000}, {&gWritableImageTypes, 0x20000}, {&gReadWriteImageTypes, 0x30000}};
        // After any failure, each table must still be a dense prefix with ids base, base+1 and so
        // on, and every entry named.
        for (const auto& [table, base] : tables)
            for (int32_t i = 0; i < table->Count(); ++i) {
                EXPECT_EQ((*table)[i].id, base + i);
                EXPECT_FALSE((*table)[i].name.IsEmpty());
            }
        // Freed every round so that the next build starts from empty tables.
        gFreeFileTypeTables();
    }
    EXPECT_TRUE(completed);
}

TEST(gFileTypes, GetFileTypeInfoOfBuiltInIds)
{
    gCFileType type;
    // Prefilled fields show what gets written: the decoder id is cleared for a built-in type, and
    // the MIME type is left as it was.
    type.mimeType = u"image/jpeg";
    type.decoderClsid.bytes[3] = 1;
    ASSERT_EQ(gGetFileTypeInfo(8, &type), 0);
    EXPECT_EQ(type.id, 8);
    EXPECT_EQ(Utf8(type.name), "Photoshop PSD (*.psd)");
    EXPECT_EQ(Utf8(type.extension), ".psd");
    EXPECT_EQ(type.typeCode, 0x38425053u);
    EXPECT_TRUE(type.decoderClsid.IsZero());
    EXPECT_EQ(Utf8(type.mimeType), "image/jpeg"); // left as it was
    EXPECT_EQ(gGetFileTypeInfo(20, &type), 0);
    // Rows 0 and 21 exist by name but are not types, while flag row 20 succeeds; a null output
    // gives 6.
    for (int32_t id : {0, 21, 22, -1}) EXPECT_EQ(gGetFileTypeInfo(id, &type), 6) << id;
    EXPECT_EQ(gGetFileTypeInfo(8, nullptr), 6);
}

TEST(gFileTypes, FindFileTypeByName)
{
    ScopedCodecTables tables(MachineDecoders(), MachineEncoders());
    // Codec names resolve to writable ids and other names to built-in rows, so "JPG" finds JPEG at
    // 0x20001 and "Photoshop" finds PSD at 8.
    const std::pair<const char16_t*, int32_t> cases[] = {
        {u"JPG", 0x20001}, {u"jpeg", 0x20001}, {u"JPEG Image", 0x20001}, {u"PNG", 0x20004}, {u"psd", 8},
        {u"Photoshop", 8}, {u"Image", 7}, // empty key: the image group marker
    };
    gCFileType type;
    for (const auto& [name, id] : cases) {
        ASSERT_EQ(gFindFileTypeByName(name, &type), 0) << Utf8(name);
        EXPECT_EQ(type.id, id) << Utf8(name);
    }
    // type holds the last match, built-in row 7, whose encoder id is zero.
    EXPECT_TRUE(type.encoderClsid.IsZero());
    // ICO is readable only and txt names no built-in format here, so both give 6.
    EXPECT_EQ(gFindFileTypeByName(u"ico", &type), 6);
    EXPECT_EQ(gFindFileTypeByName(u"txt", &type), 6);
}

TEST(gFileTypes, FindImageFileType)
{
    ScopedCodecTables tables(MachineDecoders(), MachineEncoders());
    // Only the readable table is searched. A bare format name in any case, or the exact stored
    // name, matches; "ico image", "jpeg IMAGE", "Image" alone, a leading space and the "JPG" alias
    // all fail.
    const std::pair<const char16_t*, int32_t> found[] = {
        {u"PNG", 0x10004}, {u"png", 0x10004}, {u"PNG Image", 0x10004}, {u"ico image", 0}, {u"ICO", 0x10005},
        {u"jpeg IMAGE", 0}, {u"Image", 0}, {u" PNG", 0}, {u"JPG", 0},
    };
    gCFileType type;
    for (const auto& [name, id] : found) { // id 0: not found
        const int32_t rc = gFindImageFileType(name, &type);
        if (id == 0) {
            EXPECT_EQ(rc, 6) << Utf8(name);
        } else {
            ASSERT_EQ(rc, 0) << Utf8(name);
            EXPECT_EQ(type.id, id) << Utf8(name);
        }
    }
}

} // namespace
