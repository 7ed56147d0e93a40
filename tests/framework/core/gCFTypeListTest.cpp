/*
 * Tests gCFTypeList, which collects its own type records and file-type ids and turns them into a
 * file-dialog filter and position lookups. Records take the first positions, then the ids in
 * order, then an all-files entry when includeAllFiles is set; the position lookups all follow that
 * order. BuildFilter writes name and pattern pairs, each ended by a 0 unit, and then a closing 0.
 * Codec ids come from two tables that ScopedCodecTables installs for a test, and allocation hooks
 * check that failed appends leave nothing half made.
 */
#include "framework/core/gCFTypeList.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/gAlloc.h"
#include "tests/support/CodecTypeTables.h"

using testsupport::Codec;
using testsupport::ScopedCodecTables;
using testsupport::Utf8;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Copies the id list into a vector so whole lists compare in one expectation.
std::vector<int32_t> Ids(const gCFTypeList& list) { return {list.ids.begin(), list.ids.end()}; }

// Reads a filter run back as (name, pattern) pairs; fails the test when the run is not properly ended.
Entries ParseFilter(const char16_t* run, int32_t capacity)
{
    Entries entries;
    int32_t i = 0;
    // Reads one 0-ended text starting at i, steps past its 0, and reports whether that 0 lay
    // inside the buffer.
    auto next = [&](std::u16string& text) {
        while (i < capacity && run[i]) text += run[i++];
        ++i;
        return i <= capacity;
    };
    // A 0 where a name would start is the closing unit.
    while (i < capacity && run[i]) {
        std::u16string name, pattern;
        if (!next(name) || !next(pattern)) {
            ADD_FAILURE() << "filter run not ended";
            break;
        }
        entries.emplace_back(Utf8(gCString(name.c_str())), Utf8(gCString(pattern.c_str())));
    }
    // i stops on the closing 0, which must lie inside the buffer.
    EXPECT_LT(i, capacity) << "closing 0 unit missing";
    return entries;
}

Entries Filter(const gCFTypeList& list, int32_t* rc = nullptr)
{
    // Filled with # so that any unit the list does not write stays visible.
    std::vector<char16_t> run(kFileDialogFilterUnits, u'#');
    const int32_t result = list.BuildFilter(run.data(), int32_t(run.size()));
    if (rc) *rc = result;
    else EXPECT_EQ(result, 0);
    return ParseFilter(run.data(), int32_t(run.size()));
}

std::vector<platform::ImageCodecInfo> FiveCodecs()
{
    return {Codec(1, "BMP", "*.BMP;*.DIB"), Codec(2, "JPEG", "*.JPG;*.JPEG", "image/jpeg"), Codec(3, "GIF", "*.GIF"),
            Codec(4, "TIFF", "*.TIF;*.TIFF"), Codec(5, "PNG", "*.PNG", "image/png")};
}

TEST(gCFTypeList, NewListIsEmptyWithAllFiles)
{
    gCFTypeList list;
    EXPECT_EQ(list.selectedType, 0);
    EXPECT_EQ(list.includeAllFiles, 1);
    // With no records or ids, all files takes position 0.
    EXPECT_EQ(list.AllFilesPosition(), 0);
    EXPECT_EQ(Filter(list), (Entries{{"All Files (*.*)", "*.*"}}));
    // The dialog's filter index is one more than the position.
    EXPECT_EQ(list.GetPositionOfType(list.selectedType) + 1, 1); // the dialog's filter index

    list.includeAllFiles = 0;
    // Nothing is listed and all files is off, so only the closing 0 is written and run[1] keeps
    // its #.
    char16_t run[4] = {u'#', u'#', u'#', u'#'};
    EXPECT_EQ(list.BuildFilter(run, 4), 0);
    EXPECT_EQ(run[0], 0);
    EXPECT_EQ(run[1], u'#');
}

TEST(gCFTypeList, GroupsAndIdLists)
{
    ScopedCodecTables tables(FiveCodecs(), FiveCodecs());
    gCFTypeList list;
    // The group expands into five codec ids, 0x30000 to 0x30004, followed by 8.
    EXPECT_EQ(list.AddTypeGroup(0x30000), 0);
    // 22 ends an id list; the ids before it are appended in order.
    list.AddTypes({5, 22});
    EXPECT_EQ(list.SetSelectedType(5), 0);
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{0x30000, 0x30001, 0x30002, 0x30003, 0x30004, 8, 5}));

    gCFTypeList groups;
    // 9 and 0x30001 are not groups: the call answers 6 and adds nothing.
    EXPECT_EQ(groups.AddTypeGroup(9), 6);
    EXPECT_EQ(groups.AddTypeGroup(0x30001), 6);
    EXPECT_TRUE(Ids(groups).empty());
    // Traced: 9 stays, 10 becomes 11 and 12, 7 becomes 8, 14 becomes 15 and 16, 18 becomes 19,
    // 0x10000 becomes its five codec ids and 8, and 99 is kept as it is. 22 ends the list, so the
    // 11 after it is dropped.
    groups.AddTypes({9, 10, 7, 14, 18, 0x10000, 99, 22, 11});
    EXPECT_EQ(Ids(groups), (std::vector<int32_t>{9, 11, 12, 8, 15, 16, 19, 0x10000, 0x10001, 0x10002, 0x10003,
                                                 0x10004, 8, 99}));
}

TEST(gCFTypeList, CodecGroupsBeforeTheTablesAreBuiltHoldOnlyPsd)
{
    // With the tables freed, the codec group 0x20000 has no codecs and adds only 8.
    gFreeFileTypeTables();
    gCFTypeList list;
    EXPECT_EQ(list.AddTypeGroup(0x20000), 0);
    list.AddTypes({4, 22});
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{8, 4}));
    // Id 4 becomes an all-images entry whose pattern holds only *.psd when there are no codec
    // patterns.
    EXPECT_EQ(Filter(list), (Entries{{"Photoshop PSD (*.psd)", "*.psd"},
                                     {"All Image Files. (;*.psd)", ";*.psd"},
                                     {"All Files (*.*)", "*.*"}}));
}

// Two own records and three ids: positions 0-1 the records, 2-4 the ids, 5 the all-files entry.
class PositionsTest : public ::testing::Test {
protected:
    // Builds the layout described above: the record Preset, custom type 40 whose extension text
    // holds two extensions, then ids 8, 0x10001 and 11.
    PositionsTest()
    {
        gCFileType own;
        own.id = 0;
        own.name = u"Preset";
        own.extension = u".pre";
        own.typeCode = gFourCC('P', 'R', 'S', 'T');
        list.AddTypeRecord(own);
        list.AddCustomType(40, u"Brush", u".ab,.cd");
        list.AddTypes({8, 0x10001, 11, 22});
    }

    ScopedCodecTables tables{FiveCodecs(), FiveCodecs()};
    gCFTypeList list;
};

TEST_F(PositionsTest, EveryPositionOperationUsesTheSameOrder)
{
    struct Row {
        int32_t position;
        int32_t id;
        int32_t typeAt; // GetTypeAt's result
        uint32_t code;
        const char* extension;
        const char* bare;
    };
    // Past the end and -1 read like the all-files position except for the type code, which is
    // kTypeCodeAny only for the real all-files entry. The bare extension drops the first dot, or
    // takes the first codec extension in lower case, so *.JPG;*.JPEG gives jpg.
    const Row rows[] = {
        {0, 0, 0, gFourCC('P', 'R', 'S', 'T'), ".pre", "pre"},
        {1, 40, 0, 0, ".ab,.cd", "ab,.cd"},
        {2, 8, 0, 0x38425053, ".psd", "psd"},
        {3, 0x10001, 0, 0, "*.JPG;*.JPEG", "jpg"},
        {4, 11, 0, 0x54455854, ".txt", "txt"},
        {5, 1, 2, kTypeCodeAny, "", ""}, // all files
        {6, 1, 2, 0, "", ""},            // past the end
        {-1, 1, 2, 0, "", ""},           // no filter index
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.position);
        EXPECT_EQ(list.GetTypeIdAt(row.position), row.id);
        gCFileType type;
        EXPECT_EQ(list.GetTypeAt(row.position, &type), row.typeAt);
        if (row.typeAt == 0) {
            EXPECT_EQ(type.id, row.id);
        }
        EXPECT_EQ(list.GetTypeCodeAt(row.position), row.code);
        EXPECT_EQ(Utf8(list.GetExtensionAt(row.position, false)), row.extension);
        EXPECT_EQ(Utf8(list.GetExtensionAt(row.position, true)), row.bare);
    }
    // The custom extension text .ab,.cd becomes the pattern *.ab;*.cd, and codec names and
    // patterns come out in lower case.
    EXPECT_EQ(Filter(list), (Entries{{"Preset", "*.pre"},
                                     {"Brush", "*.ab;*.cd"},
                                     {"Photoshop PSD (*.psd)", "*.psd"},
                                     {"JPEG Image (*.jpg;*.jpeg)", "*.jpg;*.jpeg"},
                                     {"Text File (*.txt)", "*.txt"},
                                     {"All Files (*.*)", "*.*"}}));
}

TEST_F(PositionsTest, PositionOfType)
{
    // 0, -1 and 1 all map to the all-files position 5, even though the record Preset has id 0;
    // unlisted ids give -1.
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 5}, {-1, 5}, {1, 5}, {40, 1}, {8, 2}, {0x10001, 3}, {11, 4}, {12, -1}, {0x10000, -1},
    };
    for (const auto& [id, position] : cases) EXPECT_EQ(list.GetPositionOfType(id), position) << id;
    list.AddTypes({1, 22}); // a listed 1 is found where it is
    EXPECT_EQ(list.GetPositionOfType(1), 5);
    // The listed 1 takes position 5, which moves all files to 6.
    EXPECT_EQ(list.AllFilesPosition(), 6);
}

TEST_F(PositionsTest, SelectTypeByNameAndFormatKeys)
{
    // 7 is a group: it lists PSD, never the marker itself.
    list.AddTypes({0x10004, 7, 22});
    // 0x10004 is kept as it is, and 7 expands to 8.
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{8, 0x10001, 11, 0x10004, 8}));
    const std::pair<const char16_t*, int32_t> cases[] = {
        {u"PNG", 0x10004}, {u"JPG", 0x10001}, {u"psd", 8}, {u"Brush", 40}, {u"preset", 0},
        {u"Image", -7}, // empty key: no listed type has it, the selection stays
    };
    // selectedType is reset to -7 each time so that an unchanged selection is visible. Name
    // lookups ignore letter case and match record names, custom names and codec format names.
    for (const auto& [name, id] : cases) {
        list.selectedType = -7;
        EXPECT_EQ(list.SelectTypeByName(name), 0);
        EXPECT_EQ(list.selectedType, id) << Utf8(name);
    }
    list.selectedType = 11;
    EXPECT_EQ(list.SelectTypeByName(u"GIF"), 0); // not listed
    EXPECT_EQ(list.selectedType, 11);

    // Format keys are lower case. 0x30004 gets one from the codec table even though it is not
    // listed, while 0, 7, 41 and 0x10005 get empty text.
    const std::pair<int32_t, const char*> keys[] = {
        {8, "psd"}, {7, ""}, {11, "text file (*.txt)"}, {40, "brush"}, {0x10001, "jpeg"}, {0x30004, "png"},
        {0, ""}, {41, ""}, {0x10005, ""},
    };
    for (const auto& [id, key] : keys) EXPECT_EQ(Utf8(list.GetFormatKey(id)), key) << id;
}

TEST(gCFTypeList, TypeAtFillsBuiltInsAndRefusesIdsThatNameNoType)
{
    // The first table holds a single PNG codec and the second holds nothing, so 0x10000 is the
    // only codec id that exists.
    ScopedCodecTables tables({Codec(1, "PNG", "*.PNG", "image/png")}, {});
    gCFTypeList list;
    list.AddTypes({21, 0, 0x10001, 2, 0x10000, 22});
    gCFileType type;
    ASSERT_EQ(list.GetTypeAt(0, &type), 0); // 21 is a type here, unlike for gGetFileTypeInfo
    EXPECT_EQ(Utf8(type.name), "Unknown File Type.");
    EXPECT_EQ(type.typeCode, kTypeCodeAny);
    // Ids 0 and 0x10001 name no type, so GetTypeAt answers 2 for them.
    EXPECT_EQ(list.GetTypeAt(1, &type), 2);
    EXPECT_EQ(list.GetTypeAt(2, &type), 2);
    EXPECT_EQ(list.GetTypeCodeAt(2), 0u);
    EXPECT_EQ(list.GetTypeAt(3, &type), 0);
    ASSERT_EQ(list.GetTypeAt(4, &type), 0);
    EXPECT_EQ(Utf8(type.mimeType), "image/png");
    // A position that names no type has no bare extension.
    EXPECT_EQ(Utf8(list.GetExtensionAt(2, true)), "");

    // Ids that name no type, and the empty-named built-in 2, still make exactly one named entry each.
    EXPECT_EQ(Filter(list), (Entries{{"Unknown File Type.", "*"},
                                     {"Unknown File Type.", "*"},
                                     {"Unknown File Type.", "*"},
                                     {"Unknown File Type.", "*"},
                                     {"PNG Image (*.png)", "*.png"},
                                     {"Photoshop PSD (*.psd)", "*.psd"}, // 0x10000 is a group: PSD follows
                                     {"All Files (*.*)", "*.*"}}));
}

TEST(gCFTypeList, FilterOfCodecAndAllImagesEntries)
{
    // The first table holds three codecs and the second two, so the all-images entries differ in
    // their patterns.
    ScopedCodecTables tables({Codec(1, "BMP", "*.BMP"), Codec(2, "GIF", "*.GIF"), Codec(3, "ICO", "*.ICO")},
                             {Codec(4, "BMP", "*.BMP"), Codec(5, "GIF", "*.GIF")});
    gCFTypeList list;
    // includeAllFiles is off; the closing All Files entry comes from the listed id 1.
    list.includeAllFiles = 0;
    // 5 and 4 give the two-codec all-images pattern and 3 gives the three-codec one, each with
    // *.psd added; 0x30000 then adds BMP, GIF and PSD entries.
    list.AddTypes({5, 3, 4, 0x30000, 1, 22});
    EXPECT_EQ(Filter(list), (Entries{{"All Image Files. (*.bmp;*.gif;*.psd)", "*.bmp;*.gif;*.psd"},
                                     {"All Image Files. (*.bmp;*.gif;*.ico;*.psd)", "*.bmp;*.gif;*.ico;*.psd"},
                                     {"All Image Files. (*.bmp;*.gif;*.psd)", "*.bmp;*.gif;*.psd"},
                                     {"BMP Image (*.bmp)", "*.bmp"},
                                     {"GIF Image (*.gif)", "*.gif"},
                                     {"Photoshop PSD (*.psd)", "*.psd"},
                                     {"All Files (*.*)", "*.*"}}));
}

TEST(gCFTypeList, FilterNamesInTheUsersLanguage)
{
    ScopedCodecTables tables({Codec(1, "PNG", "*.PNG")}, {Codec(2, "PNG", "*.PNG")});
    // The name source is asked once per id. An empty answer falls back to the built-in name, and
    // %1 in the group name is replaced by the codec name, giving PNG-Bild.
    gSetFileTypeNameSource([](int32_t id) -> gCString {
        if (id == kFileTypeAllFiles) return gCString(u"Alle Dateien");
        if (id == kFileTypeAllReadWriteImages) return gCString(u"Alle Bilddateien");
        if (id == kFileTypeImageGroup) return gCString(u"%1-Bild");
        return gCString();
    });
    gCFTypeList list;
    list.AddTypes({5, 4, 0x30000, 22});
    const Entries german = Filter(list);
    // Removed before the checks so that a failing expectation cannot leave it installed for later
    // tests.
    gSetFileTypeNameSource(nullptr);
    EXPECT_EQ(german, (Entries{{"Alle Bilddateien (*.png;*.psd)", "*.png;*.psd"},
                               {"All Image Files. (*.png;*.psd)", "*.png;*.psd"}, // no answer: built-in
                               {"PNG-Bild (*.png)", "*.png"},
                               {"Photoshop PSD (*.psd)", "*.psd"},
                               {"Alle Dateien (*.*)", "*.*"}}));
}

TEST(gCFTypeList, FilterThatDoesNotFitKeepsWholeLeadingEntries)
{
    gCFTypeList list;
    list.AddTypes({8, 11, 22});
    // "Photoshop PSD (*.psd)" + 0 + "*.psd" + 0 is 28 units; the closing 0 needs one more.
    std::vector<char16_t> run(40, u'#');
    // The second entry does not fit in 40 units, so the build stops after the whole first entry
    // and answers non-zero.
    EXPECT_EQ(list.BuildFilter(run.data(), 40), 13);
    EXPECT_EQ(ParseFilter(run.data(), 40), (Entries{{"Photoshop PSD (*.psd)", "*.psd"}}));
    // 28 units leave no room for the closing 0 after the first entry, so nothing but a 0 is
    // written.
    EXPECT_EQ(list.BuildFilter(run.data(), 28), 13);
    EXPECT_EQ(run[0], 0);
    EXPECT_EQ(list.BuildFilter(run.data(), 29), 13);
    EXPECT_EQ(ParseFilter(run.data(), 29).size(), 1u);
    // A zero capacity or a null buffer answers a different non-zero code.
    EXPECT_EQ(list.BuildFilter(run.data(), 0), 6);
    EXPECT_EQ(list.BuildFilter(nullptr, 10), 6);
}

int gAllocationsLeft = 0;
// Lets gAllocationsLeft allocations through, then fails every later one.
void* FailingAlloc(size_t bytes) { return gAllocationsLeft-- > 0 ? gDefaultAlloc(bytes) : nullptr; }
void* FailingRealloc(void* block, size_t bytes) { return gAllocationsLeft-- > 0 ? gDefaultRealloc(block, bytes) : nullptr; }

TEST(gCFTypeList, FailedAppendsLeaveTheListAsItWas)
{
    gCFileType own;
    own.name = u"Preset";
    own.extension = u".pre";
    const gCString name(u"Brush"), extension(u".brs");
    // Budgets 0 to 3 make the appends run out of memory at different steps.
    for (int budget = 0; budget < 4; ++budget) {
        gCFTypeList list;
        {
            gAllocationsLeft = budget;
            gCScopedAllocHooks hooks(FailingAlloc, FailingRealloc, gDefaultFree);
            list.AddTypeRecord(own);
            list.AddCustomType(3, name, extension);
            list.AddTypes({10, 22});
        }
        // Whatever was added is whole.
        for (const gCFileType& type : list.records) EXPECT_FALSE(type.name.IsEmpty() || type.extension.IsEmpty());
    }
    gCFTypeList list;
    {
        gAllocationsLeft = 0;
        gCScopedAllocHooks hooks(FailingAlloc, FailingRealloc, gDefaultFree);
        list.AddTypeRecord(own);
        // With no allocation allowed, neither the record nor the ids are added.
        list.AddTypes({10, 22});
    }
    EXPECT_EQ(list.records.Count(), 0);
    EXPECT_EQ(list.ids.Count(), 0);
}

} // namespace
