/*
 * Checks the backbone's two lists: the colour swatches and the recently opened paintings. The
 * fixture wraps the backbone's get, set, add and remove calls. Swatch reads start from a record
 * that is already filled in, so each expectation shows that GetSwatch wrote every field. Modified
 * marks are counted on the document target that CanvasTargets records. Recent paths are compared
 * as UTF-8 lists, newest first, and the table-driven cases reset the list before each run so that
 * no case leaks into the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/document/CEKXBackbone.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "tests/support/CanvasDoubles.h"

namespace {

using testsupport::CanvasTargets;

class BackboneLists : public ::testing::Test {
protected:
    // The default colour and the name "%%" are the same values the tests expect back from an empty
    // or missing swatch.
    CSwatchInfo Swatch(int32_t index, uint32_t colour = CSwatchInfo::kEmptyColour, const char16_t* name = u"%%")
    {
        CSwatchInfo info;
        info.index = index;
        info.colour = colour;
        info.name = name;
        return info;
    }
    CSwatchInfo Read(int32_t index)
    {
        // Filled with a colour and name that no test stores, so a read that left the record
        // untouched would show "stale" instead of passing.
        CSwatchInfo info = Swatch(index, 0x12345678u, u"stale");
        EXPECT_EQ(backbone.GetSwatch(&info), kResultSuccess);
        return info;
    }
    void Store(int32_t index, uint32_t colour, const char16_t* name)
    {
        CSwatchInfo info = Swatch(index, colour, name);
        ASSERT_EQ(backbone.SetSwatch(&info), kResultSuccess);
    }
    // Counts the kMsgMarkModified messages the document target has seen, so tests can check which
    // calls mark the document and how often.
    int32_t Marks() const { return targets.backbone.Count(kMsgMarkModified); }

    void Add(const char16_t* path)
    {
        const gCString text(path);
        backbone.AddRecentPainting(&text);
    }
    void Remove(const char16_t* path)
    {
        const gCString text(path);
        backbone.RemoveRecentPainting(&text);
    }
    std::vector<std::string> Recent() const
    {
        std::vector<std::string> list;
        for (int32_t i = 0; i < backbone.RecentCount(); ++i) list.push_back(backbone.GetRecentPainting(i).ToUtf8());
        return list;
    }

    CanvasTargets targets; // the document target records the modified marks
    // Declared after targets, so by language rules the targets are constructed before the backbone
    // and destroyed after it.
    CEKXBackbone backbone;
};

TEST_F(BackboneLists, SettingBeyondTheEndFillsTheGapWithEmptySwatches)
{
    // Index 5 on an empty list raises the count to 6 and fills indices 0 to 4 with empty swatches.
    // Only one of the six counts as used, and the whole store sends a single mark.
    Store(5, 0xFF102030u, u"Rust");
    EXPECT_EQ(backbone.SwatchCount(), 6);
    EXPECT_EQ(backbone.UsedSwatchCount(), 1);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Read(i).colour, CSwatchInfo::kEmptyColour) << i;
        EXPECT_EQ(Read(i).name.ToUtf8(), "%%") << i;
    }
    EXPECT_EQ(Read(5).colour, 0xFF102030u);
    EXPECT_EQ(Read(5).name.ToUtf8(), "Rust");
    EXPECT_EQ(Marks(), 1);
}

TEST_F(BackboneLists, IndexMinusOneAppendsAndWritesTheIndexBack)
{
    for (int32_t i = 0; i < 3; ++i) Store(i, 0xFF000000u + uint32_t(i), u"x");
    // With three entries stored, -1 appends the swatch at index 3 and SetSwatch writes 3 back into
    // info.index.
    CSwatchInfo info = Swatch(-1, 0xFFABCDEFu, u"Sky");
    ASSERT_EQ(backbone.SetSwatch(&info), kResultSuccess);
    EXPECT_EQ(info.index, 3);
    EXPECT_EQ(backbone.SwatchCount(), 4);
    EXPECT_EQ(Read(3).colour, 0xFFABCDEFu);
    EXPECT_EQ(Read(3).name.ToUtf8(), "Sky");
    // Storing the empty colour counts as an entry but not as a used swatch.
    Store(1, CSwatchInfo::kEmptyColour, u"gone");
    EXPECT_EQ(backbone.SwatchCount(), 4);
    EXPECT_EQ(backbone.UsedSwatchCount(), 3);
}

TEST_F(BackboneLists, ReadingWhereNoSwatchIsGivesTheEmptySwatch)
{
    for (int32_t i = 0; i < 3; ++i) Store(i, 0xFF000011u, u"kept");
    // Resetting slot 1 empties it but keeps its place: the count stays 3 and the used count drops
    // to 2.
    backbone.GetSwatches()[1].reset(); // a missing entry
    EXPECT_EQ(backbone.SwatchCount(), 3);
    EXPECT_EQ(backbone.UsedSwatchCount(), 2);
    // Indices past the end (10, 3), the emptied slot (1) and negatives (-1, -7) all read as the
    // empty swatch, replacing Read's stale values.
    for (int32_t index : {10, 3, 1, -1, -7}) {
        const CSwatchInfo info = Read(index);
        EXPECT_EQ(info.colour, CSwatchInfo::kEmptyColour) << index;
        EXPECT_EQ(info.name.ToUtf8(), "%%") << index;
    }
    // Setting the missing entry creates it again.
    Store(1, 0xFF0000AAu, u"new");
    EXPECT_EQ(Read(1).name.ToUtf8(), "new");
    EXPECT_EQ(backbone.UsedSwatchCount(), 3);
}

TEST_F(BackboneLists, AnIndexBelowMinusOneChangesNothing)
{
    // -2 is neither an index nor the append value. SetSwatch still reports success but leaves the
    // list, info.index and the marks alone, and a null record is handled the same way.
    CSwatchInfo info = Swatch(-2, 0xFF000001u, u"no");
    EXPECT_EQ(backbone.SetSwatch(&info), kResultSuccess);
    EXPECT_EQ(backbone.SetSwatch(nullptr), kResultSuccess);
    EXPECT_EQ(backbone.SwatchCount(), 0);
    EXPECT_EQ(info.index, -2);
    EXPECT_EQ(Marks(), 0);
}

TEST_F(BackboneLists, RemovingSwatches)
{
    struct Case {
        int32_t value;
        std::vector<std::string> left;
    };
    // -1 clears everything and 0 to 2 remove that one entry. An index past the end (3) or below -1
    // (-2) leaves all three.
    const Case cases[] = {
        {-1, {}},
        {0, {"b", "c"}},
        {1, {"a", "c"}},
        {2, {"a", "b"}},
        {3, {"a", "b", "c"}},
        {-2, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        // Removing with -1 first means every case starts from the same three swatches a, b, c.
        backbone.RemoveSwatches(-1);
        Store(0, 0xFF000001u, u"a");
        Store(1, 0xFF000002u, u"b");
        Store(2, 0xFF000003u, u"c");
        const int32_t before = Marks();
        backbone.RemoveSwatches(c.value);
        std::vector<std::string> left;
        for (int32_t i = 0; i < backbone.SwatchCount(); ++i) left.push_back(Read(i).name.ToUtf8());
        EXPECT_EQ(left, c.left) << c.value;
        // Every remove marks the document modified, also one that removed nothing.
        EXPECT_EQ(Marks(), before + 1) << c.value;
    }
}

TEST_F(BackboneLists, AddingRecentPaintings)
{
    struct Case {
        const char* what;
        std::vector<const char16_t*> added;
        std::vector<std::string> list;
    };
    // For example, adding a, b, c and then a again moves a to the top and drops its older copy,
    // giving a, c, b.
    const Case cases[] = {
        {"most recent first", {u"/p/a.tzp", u"/p/b.tzp"}, {"/p/b.tzp", "/p/a.tzp"}},
        {"blanks trimmed", {u" \t/p/a.tzp\r\n"}, {"/p/a.tzp"}},
        {"names differing in case are two files",
         {u"/p/Sketch.tzp", u"/p/other.tzp", u"  /p/sketch.tzp\n"},
         {"/p/sketch.tzp", "/p/other.tzp", "/p/Sketch.tzp"}},
        {"an older duplicate further down goes", {u"/p/a.tzp", u"/p/b.tzp", u"/p/c.tzp", u"/p/a.tzp"},
         {"/p/a.tzp", "/p/c.tzp", "/p/b.tzp"}},
        {"no letters are folded", {u"/p/\u00e9.tzp", u"/p/\u00c9.tzp"}, {"/p/\xC3\x89.tzp", "/p/\xC3\xA9.tzp"}},
        {"a sixth path drops the oldest",
         {u"/1", u"/2", u"/3", u"/4", u"/5", u"/6"},
         {"/6", "/5", "/4", "/3", "/2"}},
        {"an empty or blank path is refused", {u"/p/a.tzp", u"/p/b.tzp", u"", u" \t\r\n"}, {"/p/b.tzp", "/p/a.tzp"}},
    };
    for (const Case& c : cases) {
        backbone.ClearRecentPaintings();
        for (const char16_t* path : c.added) Add(path);
        EXPECT_EQ(Recent(), c.list) << c.what;
    }
    // A null path is ignored: the last case left two entries, and two remain.
    backbone.AddRecentPainting(nullptr);
    EXPECT_EQ(backbone.RecentCount(), 2);
}

TEST_F(BackboneLists, RemovingRecentPaintings)
{
    // Paths differing only in case are kept apart, so the newest-first list is b, c, B, a.
    for (const char16_t* path : {u"/p/a.tzp", u"/p/B.tzp", u"/p/c.tzp", u"/p/b.tzp"}) Add(path);
    ASSERT_EQ(Recent(), (std::vector<std::string>{"/p/b.tzp", "/p/c.tzp", "/p/B.tzp", "/p/a.tzp"}));
    // Removal trims blanks but matches case exactly: the padded "/p/B.tzp" removes B, while the
    // upper-cased path matches nothing.
    Remove(u"\t/p/B.tzp ");
    Remove(u"/P/B.TZP");
    EXPECT_EQ(Recent(), (std::vector<std::string>{"/p/b.tzp", "/p/c.tzp", "/p/a.tzp"}));
    Remove(u"/p/b.tzp");
    EXPECT_EQ(Recent(), (std::vector<std::string>{"/p/c.tzp", "/p/a.tzp"}));
    // An empty path names no painting: it must not empty the list.
    Remove(u"");
    Remove(u" \n");
    backbone.RemoveRecentPainting(nullptr);
    EXPECT_EQ(Recent(), (std::vector<std::string>{"/p/c.tzp", "/p/a.tzp"}));
}

TEST_F(BackboneLists, TheMaximumIsClampedAndCutsTheList)
{
    // A fresh backbone's maximum is 5.
    EXPECT_EQ(backbone.GetRecentMaximum(), 5);
    for (const char16_t* path : {u"/1", u"/2", u"/3", u"/4", u"/5"}) Add(path);
    struct Case {
        int32_t set;
        int32_t stored;
        int32_t count;
    };
    // 150 is clamped to 100 and keeps all five entries, and 2 cuts the list to the two newest.
    // Raising back to 5 does not bring back the cut entries, and -3 is clamped to 0, which empties
    // the list.
    const Case cases[] = {{150, 100, 5}, {2, 2, 2}, {5, 5, 2}, {-3, 0, 0}};
    for (const Case& c : cases) {
        backbone.SetRecentMaximum(c.set);
        EXPECT_EQ(backbone.GetRecentMaximum(), c.stored) << c.set;
        EXPECT_EQ(backbone.RecentCount(), c.count) << c.set;
    }
    backbone.SetRecentMaximum(2);
    // With the maximum at 2, adding /1, /2 and /3 keeps only the two newest.
    for (const char16_t* path : {u"/1", u"/2", u"/3"}) Add(path);
    EXPECT_EQ(Recent(), (std::vector<std::string>{"/3", "/2"}));
    // Clearing keeps the maximum.
    backbone.ClearRecentPaintings();
    EXPECT_EQ(backbone.RecentCount(), 0);
    EXPECT_EQ(backbone.GetRecentMaximum(), 2);
}

TEST_F(BackboneLists, ReadingAnEntryOutsideTheListGivesNoText)
{
    for (const char16_t* path : {u"/1", u"/2", u"/3", u"/4", u"/5"}) Add(path);
    // Five entries fill indices 0 to 4, so -1, 5 and 100 give empty text, while index 4 holds the
    // first path added.
    for (int32_t index : {-1, 5, 100}) EXPECT_TRUE(backbone.GetRecentPainting(index).IsEmpty()) << index;
    EXPECT_EQ(backbone.GetRecentPainting(4).ToUtf8(), "/1");
}

} // namespace
