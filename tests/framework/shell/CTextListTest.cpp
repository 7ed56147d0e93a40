// Rows of text lists whose ids are command text ids show the running language's texts, keeping the
// markers the menus read from the row.
#include <gtest/gtest.h>

#include <string>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCResIndex.h"
#include "framework/core/gCStringTable.h"
#include "framework/shell/CTextList.h"
#include "tests/framework/shell/ShellDoubles.h"
#include "tests/support/ResourceBytes.h"

namespace {

constexpr uint32_t kNewPainting = 3000000097u;
constexpr uint32_t kSeparator = 3000000083u;
constexpr uint32_t kUnits = 3000000023u;
constexpr uint32_t kUntranslated = 3000000999u; // no text in the table
constexpr uint32_t kOpenRecent = 3100000010u;   // a label named by its line

struct Row {
    const char16_t* line;
    uint32_t id;
    const char* shown;
};

// One list holding every kind of row, loaded through a version 2 file with a German table.
TEST(CTextListRows, CommandTextIdsShowTheTablesTextWithTheLinesMarkers)
{
    tztest::ShellServices services;
    tztest::TestApp app;
    for (auto [id, text] : {std::pair{kNewPainting, u"Neues Bild"}, std::pair{kSeparator, u"-"},
                            std::pair{kUnits, u"Pixel|Pixel|px"}, std::pair{104u, u"Tintora"},
                            std::pair{kOpenRecent, u"Zuletzt ge\u00F6ffnet"}, std::pair{3100000030u, u"\u00D6lfarbe"}}) {
        ASSERT_EQ(app.stringTable.ids.Add(int32_t(id)), 0);
        ASSERT_EQ(app.stringTable.texts.Add(gCString(text)), 0);
    }
    const Row rows[] = {
        {u"New painting", kNewPainting, "Neues Bild"},                 // plain label
        {u"New painting~CN", kNewPainting, "Neues Bild~CN"},           // shortcut kept
        {u"New painting~CN>Recent", kNewPainting, "Neues Bild~CN>Recent"}, // shortcut and submenu
        {u"New painting>Recent", kNewPainting, "Neues Bild>Recent"},   // submenu kept
        {u"~Tilde first", kNewPainting, "Neues Bild"},                 // a leading marker is label
        {u"-", kSeparator, "-"},                                       // separator stays one
        {u"Pixels", kUnits, "Pixel"},                                  // part 0 of a parted text
        {u"Untranslated~CU", kUntranslated, "Untranslated~CU"},        // miss: the line stays
        {u"Open recent>RecentPaintings", 0, "Open recent>RecentPaintings"}, // no id
        {u"Oil paint~1", 4900, "Oil paint~1"},                         // a tool id, not a text id
        {u"Name", 104, "Name"},                                        // text below the command range
        {u"No id", 0xFFFFFFFFu, "No id"},                              // -1: a row without an id
        {u"$3100000010>RecentPaintings", 0, "Zuletzt ge\xC3\xB6" "ffnet>RecentPaintings"}, // named label
        {u"$3100000030~1", 4900, "\xC3\x96lfarbe~1"},                  // a tool keeps its id
        {u"$3100000030", 8040, "\xC3\x96lfarbe"},                      // label only
        {u"$3100000011>Options", 0, "$3100000011>Options"},            // miss: the line stays
        {u"$104", 0, "$104"},                                          // below the command range
        {u"$31000000100", 0, "$31000000100"},                          // beyond 32 bits
        {u"$3100000010x", 0, "$3100000010x"},                          // not a number up to a marker
    };

    tztest::GrfBuilder grf;
    grf.Version(2);
    tztest::Bytes data;
    tztest::PutU32(data, 0);
    tztest::PutU32(data, uint32_t(std::size(rows)));
    for (const Row& row : rows) {
        tztest::PutLine(data, row.line);
        tztest::PutU32(data, row.id);
    }
    grf.Chunk(tztest::FourCC("txlt"), 40, u"menu", data);
    tztest::TempDir dir{"textlistrows"};
    const gCFRef ref(gCString::FromUtf8(dir.Put("rows.grf", grf.bytes)));
    gCFile file;
    ASSERT_EQ(file.Open(&ref, gCFile::kAccessRead), 0);
    gCResIndex index;
    ASSERT_EQ(index.Build(&file), 0);

    CTextList list;
    ASSERT_EQ(list.LoadById(40, &file, &index), 0);
    ASSERT_EQ(list.Count(), int32_t(std::size(rows)));
    for (int32_t i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.GetText(i).ToUtf8(), rows[i].shown) << "row " << i;
        EXPECT_EQ(uint32_t(list.GetID(i)), rows[i].id) << "row " << i;
    }
    EXPECT_EQ(file.Close(), 0);
}

TEST(CTextListRows, EmptyOrMissingTableTextKeepsTheLine)
{
    const gCString line(u"Save~CS");
    const int32_t id = int32_t(3000000099u);
    EXPECT_EQ(CTextList::RowText(line, id, gCString()).ToUtf8(), "Save~CS");
    EXPECT_EQ(CTextList::RowText(line, id, gCString(kStringTableMiss)).ToUtf8(), "Save~CS");
    EXPECT_EQ(CTextList::RowText(line, id, gCString(u"Sichern")).ToUtf8(), "Sichern~CS");
    EXPECT_EQ(CTextList::RowText(line, -1, gCString(u"Sichern")).ToUtf8(), "Save~CS");
    EXPECT_EQ(CTextList::LabelTextId(gCString(u"$")), -1);
    EXPECT_EQ(CTextList::LabelTextId(gCString(u"$3100000001~CZ")), int32_t(3100000001u));
}

} // namespace
