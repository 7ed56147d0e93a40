/*
 * Exercises gCStringTable, which loads records written by PutStringRecord into texts, ids and
 * optional names, and the free functions gStringPart and gLookupStringInFile, which split a text
 * on '|' or search a file without building a table. Each test writes its bytes to a fresh
 * temporary file through the fixture's Open and reads them back through gCFile. Reading takes a
 * replace flag: with 0 the first record for a key is kept, and with 1 the earlier entry is dropped
 * and the later one is appended at the end. Names take part in matching only once keepNames is
 * set.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gFileSystem.h"
#include "framework/core/gResult.h"
#include "tests/support/ResourceBytes.h"

using tztest::Bytes;
using tztest::PutStringRecord;

namespace {

class StringTableTest : public testing::Test {
protected:
    // Closes the previous file first because every call reuses the single file_ member, so a
    // reference returned earlier points at the newest file after the next call; the serial number
    // gives each call its own file name, as in s0.gsf and then s1.gsf.
    gCFile& Open(const Bytes& bytes)
    {
        (void)file_.Close();
        const std::string path = dir_.Put("s" + std::to_string(serial_++) + ".gsf", bytes);
        const gCFRef ref(gCString::FromUtf8(path));
        // EXPECT rather than ASSERT, since a fatal gtest assertion cannot be used in a function
        // that returns a reference.
        EXPECT_EQ(file_.Open(&ref, gCFile::kAccessRead), kResultSuccess);
        return file_;
    }
    // The table's texts in order, joined by '/'.
    static std::u16string Texts(const gCStringTable& table)
    {
        std::u16string out;
        for (int32_t i = 0; i < table.Count(); ++i) {
            // Separators go only between entries, so an empty last text shows as a trailing '/',
            // as in EIGHT/.
            if (i) out += u'/';
            out += table.texts[i].View();
        }
        return out;
    }

    // Temporary folder holding every file this fixture writes; Put returns the full path of the
    // file it wrote.
    tztest::TempDir dir_{"strtable"};
    gCFile file_;
    int serial_ = 0;
};

TEST_F(StringTableTest, ReplaceMovesTheLaterRecordToTheEndAndKeepSkipsIt)
{
    Bytes bytes;
    // This id does not fit in int32_t; the table keeps its bit pattern, so lookups must cast it
    // the same way.
    PutStringRecord(bytes, 3000000001u, u"", u"Tintora 2");
    PutStringRecord(bytes, 7, u"", u"old");
    PutStringRecord(bytes, 8, u"", u"eight");
    PutStringRecord(bytes, 7, u"", u"new");
    gCStringTable table;
    // With replace 1 the second record for id 7 removes "old" and appends "new" after "eight"
    // instead of overwriting it in place.
    ASSERT_EQ(table.ReadFromStream(&Open(bytes), 1), kResultSuccess);
    EXPECT_EQ(Texts(table), u"Tintora 2/eight/new");
    EXPECT_EQ(table.ids[0], int32_t(3000000001u)); // stored bit for bit
    EXPECT_EQ(table.GetStringPart(int32_t(3000000001u), 0).View(), u"Tintora 2");

    gCStringTable kept;
    // With replace 0 the first text per id stays and the later record for id 7 is ignored.
    ASSERT_EQ(kept.ReadFromStream(&Open(bytes), 0), kResultSuccess);
    EXPECT_EQ(Texts(kept), u"Tintora 2/old/eight");

    // Merging: replace 0 only adds what is missing; replace 1 takes over.
    Bytes more;
    PutStringRecord(more, 8, u"", u"EIGHT");
    PutStringRecord(more, 9, u"", u"nine");
    ASSERT_EQ(kept.ReadFromStream(&Open(more), 0), kResultSuccess);
    EXPECT_EQ(Texts(kept), u"Tintora 2/old/eight/nine");
    // Traced: id 8 is removed and "EIGHT" appended, giving Tintora 2/old/nine/EIGHT; then id 9 is
    // removed and "nine" appended, which gives the order checked below.
    ASSERT_EQ(kept.ReadFromStream(&Open(more), 1), kResultSuccess);
    EXPECT_EQ(Texts(kept), u"Tintora 2/old/EIGHT/nine");

    // Loading discards the existing entries instead of merging with them.
    ASSERT_EQ(kept.LoadFromStream(&Open(more)), kResultSuccess);
    EXPECT_EQ(Texts(kept), u"EIGHT/nine");
    // Setting an existing id to a bufferless string succeeds and leaves an empty text in its
    // place.
    EXPECT_EQ(kept.SetString(9, gCString()), kResultSuccess);
    EXPECT_EQ(Texts(kept), u"EIGHT/");
    // SetString changes only ids already present; it does not add id 10.
    EXPECT_EQ(kept.SetString(10, gCString(u"x")), kResultBadParameter);
}

TEST_F(StringTableTest, KeepNamesMatchesByNameToo)
{
    Bytes bytes;
    PutStringRecord(bytes, 1, u"Provider", u"first");
    PutStringRecord(bytes, 2, u"Provider", u"second"); // another id, the same name
    PutStringRecord(bytes, 3, u"", u"blank one");
    PutStringRecord(bytes, 4, u"", u"blank two"); // empty names are the same name
    gCStringTable named;
    // With names kept, a record matches an entry by its id or by its name.
    named.keepNames = kStringTableKeepNames;
    // Trace: record 2 matches record 1 by name and replaces it; record 4 matches record 3 because
    // both names are empty, so two entries remain.
    ASSERT_EQ(named.ReadFromStream(&Open(bytes), 1), kResultSuccess);
    EXPECT_EQ(Texts(named), u"second/blank two");
    EXPECT_EQ(named.GetStringByName(gCString(u"Provider")).View(), u"second");
    EXPECT_EQ(named.GetStringPartByName(gCString(u"Provider"), 0).View(), u"second");
    // Name lookup is case-sensitive.
    EXPECT_EQ(named.GetStringByName(gCString(u"provider")).View(), kStringTableMiss);
    // A bufferless name misses even though entries with empty names were read.
    EXPECT_EQ(named.GetStringByName(gCString()).View(), kStringTableMiss);

    gCStringTable plain;
    ASSERT_EQ(plain.ReadFromStream(&Open(bytes), 1), kResultSuccess);
    // Without keepNames every record stays, since ids 1 to 4 all differ, and no names are stored.
    EXPECT_EQ(plain.Count(), 4);
    EXPECT_EQ(plain.names.Count(), 0);
    EXPECT_EQ(plain.GetStringByName(gCString(u"Provider")).View(), kStringTableMiss);
    EXPECT_EQ(plain.GetStringPartByName(gCString(u"Provider"), 0).View(), kStringTableMiss);
}

// A record that shares its name with one entry and its id with a later one replaces the earlier of
// the two; entries loaded without names get empty ones once names are kept.
TEST_F(StringTableTest, TheEarliestMatchIsReplacedAndNamesStayInStep)
{
    Bytes first;
    PutStringRecord(first, 5, u"a", u"five");
    PutStringRecord(first, 1, u"w", u"one");
    gCStringTable table;
    ASSERT_EQ(table.ReadFromStream(&Open(first), 1), kResultSuccess);
    // Entries read before keepNames was set have no names at all.
    EXPECT_EQ(table.names.Count(), 0);
    table.keepNames = kStringTableKeepNames;
    Bytes more;
    PutStringRecord(more, 3, u"y", u"three");
    PutStringRecord(more, 4, u"q", u"four");
    PutStringRecord(more, 6, u"a", u"six"); // the plain entries' names were not kept: no match
    ASSERT_EQ(table.ReadFromStream(&Open(more), 1), kResultSuccess);
    EXPECT_EQ(Texts(table), u"five/one/three/four/six");
    // The two earlier entries receive empty names so that names keeps one entry per text; index 2
    // is "three".
    ASSERT_EQ(table.names.Count(), 5);
    EXPECT_EQ(table.names[2].View(), u"y");
    Bytes last;
    // This record matches "three" by name at index 2 and "four" by id at index 3; only the
    // earlier, "three", is removed, and "new" is appended.
    PutStringRecord(last, 4, u"y", u"new");
    ASSERT_EQ(table.ReadFromStream(&Open(last), 1), kResultSuccess);
    EXPECT_EQ(Texts(table), u"five/one/four/six/new");
    // Two entries now share id 4, and lookup by id returns the earlier one.
    EXPECT_EQ(table.GetStringPart(4, 0).View(), u"four");
    EXPECT_EQ(table.GetStringByName(gCString(u"y")).View(), u"new");
}

TEST(StringPartTest, PartRule)
{
    struct Case {
        const char16_t* text;
        int32_t part;
        const char16_t* expected;
    };
    // Parts are counted from 0 between '|' separators; an empty part before or between separators
    // is "", while a part past the last, an empty trailing part, any part of an empty text and a
    // negative index all miss.
    const Case cases[] = {
        {u"one|two|three", 0, u"one"},   {u"one|two|three", 1, u"two"},  {u"one|two|three", 2, u"three"},
        {u"one|two|three", 3, nullptr},  {u"one||two", 1, u""},          {u"one||two", 2, u"two"},
        {u"word|", 1, nullptr},          {u"|lead", 0, u""},             {u"|lead", 1, u"lead"},
        {u"", 0, nullptr},               {u"word", -1, nullptr},         {u"word", 0, u"word"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(gCString(c.text).ToUtf8()) + " part " + std::to_string(c.part));
        // A null expected text stands for the miss marker kStringTableMiss.
        EXPECT_EQ(gStringPart(gCString(c.text), c.part).View(), c.expected ? c.expected : kStringTableMiss);
    }
}

TEST_F(StringTableTest, EmptyTextMissesByIdButNotByName)
{
    Bytes bytes;
    PutStringRecord(bytes, 5, u"empty", u"");
    gCStringTable table;
    table.keepNames = kStringTableKeepNames;
    ASSERT_EQ(table.ReadFromStream(&Open(bytes), 1), kResultSuccess);
    // An empty text misses by id just like the absent id 6, while lookup by name returns it as "".
    EXPECT_EQ(table.GetStringPart(5, 0).View(), kStringTableMiss);
    EXPECT_EQ(table.GetStringByName(gCString(u"empty")).View(), u"");
    EXPECT_EQ(table.GetStringPart(6, 0).View(), kStringTableMiss);
}

// A record the file ends inside of is an error; the whole records before it stay.
TEST_F(StringTableTest, TruncatedRecordsAreErrorsNotPartialTexts)
{
    Bytes whole;
    PutStringRecord(whole, 1, u"a", u"kept");
    struct Case {
        const char* what;
        size_t cut; // bytes of the second record that remain
    };
    Bytes second;
    PutStringRecord(second, 2, u"b", u"lost text");
    // Cuts count bytes from the start of the second record; the last two remove 4 and 2 bytes from
    // its end.
    const Case cases[] = {
        {"inside the id", 2},
        {"inside the reserved word", 6},
        {"inside the name", 10},
        {"text without its line end", second.size() - 4},
        {"text without its line feed", second.size() - 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = whole;
        bytes.insert(bytes.end(), second.begin(), second.begin() + std::ptrdiff_t(c.cut));
        gCStringTable table;
        // The cut record makes the read fail, while the complete first record stays in the table.
        EXPECT_EQ(table.ReadFromStream(&Open(bytes), 1), kResultReadWriteFailed);
        EXPECT_EQ(Texts(table), u"kept");
        // The file lookup misses the cut record's name instead of returning a partial text.
        EXPECT_EQ(gLookupStringInFile(&Open(bytes), gCString(u"b"), 0).View(), kStringTableMiss);
    }
    // The same last record whole reads back with its last character.
    Bytes bytes = whole;
    bytes.insert(bytes.end(), second.begin(), second.end());
    gCStringTable table;
    ASSERT_EQ(table.ReadFromStream(&Open(bytes), 1), kResultSuccess);
    EXPECT_EQ(Texts(table), u"kept/lost text");
}

TEST_F(StringTableTest, LookupInFileAndStreamFailures)
{
    Bytes bytes;
    PutStringRecord(bytes, 1, u"first", u"a|b");
    PutStringRecord(bytes, 2, u"second", u"c|d");
    gCFile& file = Open(bytes);
    // Asks for the second '|' part of the record named "second".
    EXPECT_EQ(gLookupStringInFile(&file, gCString(u"second"), 1).View(), u"d");
    // The match is the last record, so the lookup leaves the file at its end.
    EXPECT_EQ(file.GetPosition(), int64_t(bytes.size()));
    // The earlier record is still found from that end position, so a lookup does not depend on
    // where the previous one left the file.
    EXPECT_EQ(gLookupStringInFile(&file, gCString(u"first"), 0).View(), u"a");
    EXPECT_EQ(gLookupStringInFile(&file, gCString(u"third"), 0).View(), kStringTableMiss);
    EXPECT_EQ(gLookupStringInFile(&Open(Bytes{}), gCString(u"first"), 0).View(), kStringTableMiss);

    gCFile closed;
    gCStringTable table;
    // A file that was never opened is refused the same way as a null stream.
    EXPECT_EQ(table.ReadFromStream(&closed, 1), kResultBadParameter);
    EXPECT_EQ(table.ReadFromStream(nullptr, 1), kResultBadParameter);
    EXPECT_EQ(gLookupStringInFile(&closed, gCString(u"first"), 0).View(), kStringTableMiss);
}

TEST_F(StringTableTest, LoadAndMergeFilesRelativeToTheProgramFolder)
{
    Bytes system;
    PutStringRecord(system, 1, u"", u"one");
    PutStringRecord(system, 2, u"", u"two");
    Bytes version;
    PutStringRecord(version, 2, u"", u"TWO");
    PutStringRecord(version, 3, u"", u"three");
    dir_.Put("Resources/system.gsf", system);
    dir_.Put("Resources/version.gsf", version);
    // The folder is given with a trailing '/'; "Resources:" names then resolve inside it, so
    // Resources/system.gsf in the temporary folder is found.
    gCPathBases::SetProgramFolder(gCString::FromUtf8(dir_.Path().string() + "/"));

    gCStringTable table;
    ASSERT_EQ(table.LoadFile(gCString(u"Resources:system.gsf")), kResultSuccess);
    // Merging with replace 0 keeps "two" from system.gsf and adds only id 3.
    ASSERT_EQ(table.MergeFile(gCString(u"Resources:version.gsf"), 0), kResultSuccess);
    EXPECT_EQ(Texts(table), u"one/two/three");
    // A file that does not open leaves the table as it was.
    EXPECT_NE(table.LoadFile(gCString(u"Resources:absent.gsf")), kResultSuccess);
    EXPECT_EQ(Texts(table), u"one/two/three");
    // MergeFile fails in the same way for an absent file.
    EXPECT_NE(table.MergeFile(gCString(u"Resources:absent.gsf"), 1), kResultSuccess);
    // Nor does a folder of that name, which the system would open but never read.
    std::filesystem::create_directories(dir_.Path() / "Resources" / "folder.gsf");
    EXPECT_EQ(table.LoadFile(gCString(u"Resources:folder.gsf")), kResultOpenFailed);
    EXPECT_EQ(Texts(table), u"one/two/three");
    EXPECT_EQ(table.MergeFile(gCString(u"Resources:folder.gsf"), 1), kResultOpenFailed);
    // gRelativeFileExists also reports the folder as absent.
    EXPECT_FALSE(gRelativeFileExists(gCString(u"Resources:folder.gsf"), kPathBaseProgram));
    // Restores the path bases so later tests do not resolve names against this test's temporary
    // folder.
    gCPathBases::Reset();
}

} // namespace
