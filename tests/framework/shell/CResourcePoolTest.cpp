// Resource pools, image lists and text lists read from resource files built by the test.
#include <gtest/gtest.h>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gFileTypes.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gImageFile.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/shell/CText.h"
#include "framework/shell/CTextList.h"
#include "framework/shell/gCImageList.h"
#include "tests/framework/shell/ShellDoubles.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ResourceBytes.h"

namespace {

// Each test gets fresh shell services, message boxes that record their text, an application and a
// temporary directory. The box scope is declared before app, so it is built first and torn down
// after it; file and index live as long as the test.
struct ResourceFixture : ::testing::Test {
    tztest::ShellServices services;
    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> boxScope{boxes};
    tztest::TestApp app;
    tztest::TempDir dir{"resourcelists"};
    // Numbers the built files r0.grf, r1.grf and so on, so a later Open in the same test writes a
    // new file instead of reusing the name of the one it just closed.
    int serial = 0;
    gCFile file;
    gCResIndex index;

    // The image codecs' type tables (the application frees them).
    void SetUp() override { ASSERT_EQ(gBuildImageFileTypes(), 0); }

    // Opens the built file and indexes it.
    void Open(const tztest::GrfBuilder& grf)
    {
        // Closing first lets one test open several built files in turn, as TextListsOfEachVersion
        // does once per case.
        if (file.IsOpen()) {
            ASSERT_EQ(file.Close(), 0);
        }
        // The index outlives each file the fixture opens, so it is emptied before being rebuilt
        // from the new one.
        index.RemoveAll();
        const std::string path = dir.Put("r" + std::to_string(serial++) + ".grf", grf.bytes);
        const gCFRef ref(gCString::FromUtf8(path));
        ASSERT_EQ(file.Open(&ref, gCFile::kAccessRead), 0);
        ASSERT_EQ(index.Build(&file), 0);
    }

    // Body of an "imlt" resource: the exclusive flag, the count of names, then one line per image
    // name. For example, ImageListData(0, {u"dot", u"bar"}) gives 0, 2, "dot", "bar".
    static tztest::Bytes ImageListData(int32_t exclusive, const std::vector<std::u16string>& names)
    {
        tztest::Bytes data;
        tztest::PutU32(data, uint32_t(exclusive));
        tztest::PutU32(data, uint32_t(names.size()));
        for (const auto& n : names) tztest::PutLine(data, n);
        return data;
    }
};

} // namespace

TEST_F(ResourceFixture, PoolSearchesAndOwnership)
{
    auto* text = new CText();
    text->SetID(5);
    auto* font = new CText();
    font->SetID(5);
    // Nothing in the test deletes the resources made with new; they are left with the
    // application's pools and the local pool.
    ASSERT_EQ(app.AddResource(kPoolFonts, font), 0);
    EXPECT_EQ(app.FindResourceByID(kPoolAny, 5), nullptr); // pool 5 is only searched by number
    EXPECT_EQ(app.FindResourceByID(kPoolFonts, 5), font);
    ASSERT_EQ(app.AddResource(3, text), 0);
    // Once the same id sits in pool 3, a kPoolAny search finds it, while the font with id 5 was
    // passed over just above.
    EXPECT_EQ(app.FindResourceByID(kPoolAny, 5), text);
    // Adding to the application's pool is what marks the text shared.
    EXPECT_EQ(text->GetShared(), kResourceShared);

    // The first resource with the id, whatever its type.
    CResourcePool pool;
    auto* list = new CTextList();
    list->SetID(9);
    auto* other = new CText();
    other->SetID(9);
    ASSERT_EQ(pool.Add(list), 0);
    ASSERT_EQ(pool.Add(other), 0);
    EXPECT_EQ(pool.FindByID(9), list);
}

TEST_F(ResourceFixture, SharedListsShareOneImageExclusiveListsOwnTheirs)
{
    tztest::GrfBuilder grf;
    grf.Version(1);
    grf.Chunk(tztest::FourCC("imag"), 1, u"dot", imagefiles::PngResource(3, 2));
    grf.Chunk(tztest::FourCC("imag"), 2, u"bar", imagefiles::PngResource(5, 1));
    grf.Chunk(tztest::FourCC("imlt"), 10, u"shared a", ImageListData(0, {u"dot", u"bar"}));
    grf.Chunk(tztest::FourCC("imlt"), 11, u"shared b", ImageListData(0, {u"bar"}));
    // List 12 is the only exclusive one (flag 1), and it names "missing", which no chunk provides.
    grf.Chunk(tztest::FourCC("imlt"), 12, u"own", ImageListData(1, {u"dot", u"missing", u"bar"}));
    Open(grf);

    gCImageList* a = gCImageList::CreateByID(10, &file, &index);
    ASSERT_NE(a, nullptr);
    gCImageList* b = gCImageList::CreateByName(gCString(u"shared b"), &file, &index);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->Count(), 2);
    // Both shared lists hold the very same "bar" object, so pointer equality holds across lists.
    EXPECT_EQ(a->GetImage(1), b->GetImage(0));
    // Three names across the two shared lists, but only two distinct images, so the images pool
    // holds two entries.
    EXPECT_EQ(app.pools[kPoolImages].Count(), 2);
    CImageBase* bar = b->GetImage(0);
    delete a;
    EXPECT_EQ(app.FindResourceByName(kPoolImages, gCString(u"bar")), bar); // still alive in the pool
    delete b;

    // Exclusive: the second image is missing; the first stays, 23 comes back, 22 was reported.
    gCImageList own(1);
    // Loading stops at the missing name, so "bar", listed after it, is never reached and Count is
    // 1.
    EXPECT_EQ(own.LoadById(12, &file, &index), kResultResourceRead);
    EXPECT_EQ(own.Count(), 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find("missing"), std::string::npos);
    // The exclusive list adds nothing to the pool: the count is still the two images the shared
    // lists put there.
    EXPECT_EQ(app.pools[kPoolImages].Count(), 2);
    // Given the same broken list, CreateByID returns nullptr rather than a partial list.
    EXPECT_EQ(gCImageList::CreateByID(12, &file, &index), nullptr);

    // Loads by id share the same pool: the image a list pooled is the one handed out by id.
    EXPECT_EQ(gGetImageResource(2, &file, &index), bar);
    // "dot" was pooled by list a through its name. Asking for id 1 returns that pooled object and
    // keeps it shared.
    CImage* dot = gGetImageResource(1, &file, &index);
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(app.FindResourceByID(kPoolImages, 1), dot);
    EXPECT_EQ(dot->GetShared(), kResourceShared);
}

TEST_F(ResourceFixture, TextListsOfEachVersion)
{
    struct Case {
        int32_t version; // 0: no version chunk
        std::vector<std::string> texts;
        std::vector<int32_t> ids;
    };
    const Case cases[] = {
        {0, {"Open", "Save"}, {-1, -1}},
        {1, {"Open", "Save"}, {-1, -1}},
        {2, {"Open", "Save"}, {101, 102}},
        {3, {"Third", "%%String Table Error"}, {7, 8}},
        {4, {}, {}},
    };
    (void)app.stringTable.texts.Add(gCString(u"First|Second|Third"));
    (void)app.stringTable.ids.Add(7);
    for (const Case& c : cases) {
        tztest::GrfBuilder grf;
        if (c.version) grf.Version(c.version);
        tztest::Bytes data;
        tztest::PutU32(data, 0);
        tztest::PutU32(data, 2);
        // Version 3 rows are number pairs, not lines. (7, 2) picks piece 2, counting from zero, of
        // string table 7, "First|Second|Third", giving "Third". (8, 0) names a table that does not
        // exist and yields the error text.
        if (c.version == 3) {
            tztest::PutU32(data, 7);
            tztest::PutU32(data, 2);
            tztest::PutU32(data, 8);
            tztest::PutU32(data, 0);
        } else {
            tztest::PutLine(data, u"Open");
            // Only version 2 follows each line with its id. Versions 0 and 1 give -1 for every
            // row, and version 4 loads no rows at all.
            if (c.version == 2) tztest::PutU32(data, 101);
            tztest::PutLine(data, u"Save");
            if (c.version == 2) tztest::PutU32(data, 102);
        }
        grf.Chunk(tztest::FourCC("txlt"), 40, u"menu", data);
        Open(grf);
        CTextList* list = CTextList::CreateByID(40, &file, &index);
        ASSERT_NE(list, nullptr) << c.version;
        ASSERT_EQ(list->Count(), int32_t(c.texts.size())) << c.version;
        for (size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(list->GetText(int32_t(i)).ToUtf8(), c.texts[i]);
            EXPECT_EQ(list->GetID(int32_t(i)), c.ids[i]);
        }
        // CreateByID hands the list to the caller, so each case frees its own.
        delete list;
    }
}

TEST_F(ResourceFixture, TextListRowsAcquireAndBounds)
{
    tztest::GrfBuilder grf;
    grf.Version(2);
    tztest::Bytes data;
    tztest::PutU32(data, 0);
    tztest::PutU32(data, 1);
    tztest::PutLine(data, u"Only");
    tztest::PutU32(data, 3);
    grf.Chunk(tztest::FourCC("txlt"), 50, u"one", data);
    tztest::Bytes huge;
    tztest::PutU32(huge, 0);
    tztest::PutU32(huge, 0x7FFFFFFF); // far more entries than the file holds
    grf.Chunk(tztest::FourCC("txlt"), 51, u"huge", huge);
    Open(grf);

    CTextList* first = CTextList::Acquire(50, &file, &index);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CTextList::Acquire(50, nullptr, nullptr), first); // from pool 0, nothing read
    // Set to 0 so the check below shows that out-of-range reads leave current untouched.
    first->current = 0;
    // With a single row, -1 and 1 are both out of range and give empty text rather than failing.
    EXPECT_EQ(first->GetText(-1).ToUtf8(), "");
    EXPECT_EQ(first->GetText(1).ToUtf8(), "");
    EXPECT_EQ(first->current, 0);
    EXPECT_EQ(first->RemoveAt(1), kResultBadParameter);

    CTextList list;
    // The declared count of 0x7FFFFFFF is refused: the list stays empty and one report names the
    // entry count.
    EXPECT_EQ(list.LoadById(51, &file, &index), kResultResourceRead);
    EXPECT_EQ(list.Count(), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find("Error reading number of entries"), std::string::npos);
}

TEST_F(ResourceFixture, TextEndsAtNulOrKeepsItsLineFeed)
{
    tztest::GrfBuilder grf;
    grf.Version(1);
    tztest::Bytes nul;
    tztest::PutUtf16(nul, u"Hello");
    // Two zero bytes make a UTF-16 NUL, which ends the text.
    nul.push_back(0);
    nul.push_back(0);
    grf.Chunk(tztest::FourCC("text"), 60, u"nul", nul);
    tztest::Bytes crlf;
    // PutLine ends the text with CR LF. The loaded text keeps only the line feed.
    tztest::PutLine(crlf, u"World");
    grf.Chunk(tztest::FourCC("text"), 61, u"line", crlf);
    Open(grf);
    CText a;
    ASSERT_EQ(a.LoadById(60, &file, &index), 0);
    EXPECT_EQ(a.text.ToUtf8(), "Hello");
    CText b;
    ASSERT_EQ(b.LoadByName(gCString(u"line"), &file, &index), 0);
    EXPECT_EQ(b.text.ToUtf8(), "World\n");
}
