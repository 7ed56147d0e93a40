/*
 * Tests path text handling: splitting a text into drive, folder, name and extension, composing it
 * back, and the length limits, then the path classes gCFRelative, gCFRef and gCFolderRef. A
 * relative path stores colon-separated text converted to backslashes plus a base number. Its full
 * path joins the program or support folder that gCPathBases holds, so the fixture sets both
 * folders in SetUp and resets them in TearDown. Copies between kinds carry the kind and the type
 * and creator codes, part edits replace one piece of the text, and a failed edit or allocation
 * leaves the old text in place.
 */
#include "framework/core/gCBasePath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "framework/core/gAlloc.h"
#include "framework/core/gCFolderRef.h"
#include "framework/core/gFileTypes.h"
#include "framework/core/gResult.h"

namespace {

// Bridges gCString and UTF-8 std::string so expectations can be written as plain literals.
std::string U8(const gCString& text) { return text.ToUtf8(); }
gCString S(const char* utf8) { return gCString::FromUtf8(utf8); }

// Allocation hooks that always fail, installed through gCScopedAllocHooks to run operations out of
// memory.
void* FailingAlloc(size_t) { return nullptr; }
void* FailingRealloc(void*, size_t) { return nullptr; }

// Relative paths resolve against a program folder and a support folder of the test's choosing.
class PathBases : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both folders end in a separator, so a relative text is joined directly after it in the
        // expected full paths below.
        gCPathBases::SetProgramFolder(S("D:\\Apps\\Paint\\"));
        gCPathBases::SetSupportFolder(S("E:\\Support\\"));
    }
    void TearDown() override { gCPathBases::Reset(); }
};

// ---- splitting and composing --------------------------------------------------------------------------

struct SplitCase {
    const char* path;
    const char* drive;
    const char* folder;
    const char* name;
    const char* extension;
};

TEST(gSplitPath, SplitsWindowsAndLinuxTextsIntoFourParts)
{
    const SplitCase cases[] = {
        {"C:\\Docs\\report.txt", "C:", "\\Docs\\", "report", ".txt"},
        {"C:\\a.b\\c", "C:", "\\a.b\\", "c", ""},                 // a dot in a folder is no extension
        {"C:report.tar.gz", "C:", "", "report.tar", ".gz"},       // the last dot starts the extension
        {"\\\\server\\share\\x.grf", "", "\\\\server\\share\\", "x", ".grf"}, // network path: no drive
        {"/home/ann/Pictures/cat.png", "", "/home/ann/Pictures/", "cat", ".png"},
        {"/home/ann/mixed\\sub/file", "", "/home/ann/mixed\\sub/", "file", ""},
        {"/home/ann/.config", "", "/home/ann/", "", ".config"},
        {"name", "", "", "name", ""},
        {"/", "", "/", "", ""},
        {"C:\\Docs\\", "C:", "\\Docs\\", "", ""},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.path);
        // Each out slot starts as old, so the checks prove gSplitPath overwrites every part,
        // including with empty text.
        gCString drive = S("old"), folder = S("old"), name = S("old"), extension = S("old");
        ASSERT_EQ(gSplitPath(S(c.path), &drive, &folder, &name, &extension), kResultSuccess);
        EXPECT_EQ(U8(drive), c.drive);
        EXPECT_EQ(U8(folder), c.folder);
        EXPECT_EQ(U8(name), c.name);
        EXPECT_EQ(U8(extension), c.extension);
        // Composing the parts gives the text back.
        EXPECT_EQ(U8(gMakePath(drive, folder, name, extension)), c.path);
    }
    gCString drive = S("kept");
    // The empty path is refused before anything is written, so the drive slot keeps its previous
    // text.
    EXPECT_EQ(gSplitPath(gCString(), &drive, nullptr, nullptr, nullptr), kResultBadParameter);
    EXPECT_EQ(U8(drive), "kept");
}

TEST(gMakePath, AddsTheSeparatorTheFolderUsesAndTheDot)
{
    const struct {
        const char* drive;
        const char* folder;
        const char* name;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"Cee", "\\Docs", "a", "txt", "C:\\Docs\\a.txt"}, // only the drive letter is taken
        {"", "/home/ann", "a", ".txt", "/home/ann/a.txt"},
        {"", "/home/ann/", "a", "", "/home/ann/a"},
        {"", "Docs", "a", "b", "Docs\\a.b"},
        {"", "", "", ".txt", ".txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // The separator added after the folder is the one the folder already uses. A folder with
        // none, like Docs, gets a backslash, and an extension without a dot gets one.
        EXPECT_EQ(U8(gMakePath(S(c.drive), S(c.folder), S(c.name), S(c.extension))), c.expected);
    }
}

TEST(gMakePath, RefusesPathsLongerThanTheFileSystemTakesButNeverCuts)
{
    // Each piece is 202 units and the loop stops at 19 pieces, 3838 units, so the composed text is
    // 3846 units and is kept whole.
    const std::string longFolder = "/" + std::string(200, 'f') + "/";
    std::string folder;
    while (folder.size() + longFolder.size() < 4000) folder += longFolder;
    // Far beyond the old 260-unit limit and still composed whole.
    const gCString composed = gMakePath(gCString(), S(folder.c_str()), S("name"), S("txt"));
    EXPECT_EQ(U8(composed), folder + "name.txt");

    // 3838 + 250 + 1 units of folder plus name.txt come to 4097 units, and the result is empty
    // rather than cut.
    std::string tooLong = folder + std::string(250, 'g') + "/";
    EXPECT_TRUE(gMakePath(gCString(), S(tooLong.c_str()), S("name"), S("txt")).IsEmpty());
    // A file name of 255 bytes is fine; 256 is not (counted in UTF-8: each "é" is two bytes).
    EXPECT_FALSE(gMakePath(gCString(), S("/tmp/"), S(std::string(251, 'n').c_str()), S("txt")).IsEmpty());
    // 251 + 4 = 255 bytes of name plus .txt passes; 252 + 4 = 256 fails.
    EXPECT_TRUE(gMakePath(gCString(), S("/tmp/"), S(std::string(252, 'n').c_str()), S("txt")).IsEmpty());
    std::string wide;
    // 128 two-byte characters make a 256-byte name, one too many even without an extension.
    for (int i = 0; i < 128; ++i) wide += "\xC3\xA9";
    EXPECT_TRUE(gMakePath(gCString(), S("/tmp/"), S(wide.c_str()), gCString()).IsEmpty());
}

// ---- kinds, construction, copying ---------------------------------------------------------------------

TEST_F(PathBases, RelativePathsConvertColonsAndJoinTheBaseFolder)
{
    // Base 0 selects the program folder; colons in the stored text become backslashes.
    gCFRelative provider(S("Resources:provider.grf"), 0);
    EXPECT_EQ(provider.Kind(), kPathKindRelative);
    EXPECT_EQ(U8(provider.PathText()), "Resources\\provider.grf");
    EXPECT_EQ(U8(provider.GetFullPath()), "D:\\Apps\\Paint\\Resources\\provider.grf");
    EXPECT_EQ(provider.TypeCode(), kUnsetTypeCode);
    EXPECT_EQ(provider.CreatorCode(), kUnsetTypeCode);

    // SetPath applies the same colon rule, and a trailing colon gives a trailing separator.
    EXPECT_EQ(provider.SetPath(S("Resources:Languages:")), kResultSuccess);
    EXPECT_EQ(U8(provider.PathText()), "Resources\\Languages\\");

    gCFRelative support(S(":Data:x"), 7); // any non-zero base is the support folder
    // The leading colon becomes a separator of its own, kept after the base's trailing one, so two
    // backslashes meet.
    EXPECT_EQ(U8(support.GetFullPath()), "E:\\Support\\\\Data\\x");

    // An empty text leaves the path unset, and an unset relative path has no full path.
    gCFRelative unset(gCString(), 1);
    EXPECT_FALSE(unset.IsSet());
    EXPECT_TRUE(unset.GetFullPath().IsEmpty());

    // Clear resets the base and the type code as well as the text.
    support.Clear();
    EXPECT_FALSE(support.IsSet());
    EXPECT_EQ(support.Base(), 0);
    EXPECT_EQ(support.TypeCode(), kUnsetTypeCode);

    // SetPathString and AssignPath store the text without the colon rule.
    EXPECT_EQ(provider.SetPathString(S("a:b")), kResultSuccess);
    EXPECT_EQ(U8(provider.PathText()), "a:b");
    EXPECT_EQ(provider.AssignPath(S("c:d")), kResultSuccess);
    EXPECT_EQ(U8(provider.PathText()), "c:d");
}

TEST_F(PathBases, RelativeTextsBelowALinuxFolderTakeItsSeparator)
{
    // The stored text keeps backslashes; only the full path switches to the base folder's forward
    // slashes.
    gCPathBases::SetProgramFolder(S("/opt/tintora/"));
    gCFRelative provider(S("Resources:provider.grf"), 0);
    EXPECT_EQ(U8(provider.PathText()), "Resources\\provider.grf");
    EXPECT_EQ(U8(provider.GetFullPath()), "/opt/tintora/Resources/provider.grf");
}

TEST_F(PathBases, CopyingFollowsTheRulesOfEachKind)
{
    // Base 1 picks the support folder, which shows in the absolute texts copied below.
    gCFRelative relative(S("Resources:provider.grf"), 1);
    relative.SetTypeCode(gFourCC('G', 'R', 'E', 'S'));
    relative.SetCreatorCode(gFourCC('T', 'Z', 'R', 'A'));

    // A relative path copied into a file reference: the absolute text, the kind and codes carried.
    gCFRef ref;
    // Assigning to a file reference resolves the relative text against its base at that moment.
    ref = relative;
    EXPECT_EQ(U8(ref.PathText()), "E:\\Support\\Resources\\provider.grf");
    EXPECT_EQ(ref.Kind(), kPathKindRelative);
    EXPECT_EQ(ref.TypeCode(), gFourCC('G', 'R', 'E', 'S'));
    EXPECT_EQ(ref.CreatorCode(), gFourCC('T', 'Z', 'R', 'A'));
    gCFRef constructed(relative);
    EXPECT_EQ(U8(constructed.PathText()), "E:\\Support\\Resources\\provider.grf");
    EXPECT_EQ(constructed.Kind(), kPathKindRelative);

    // A relative copy keeps the relative text and the base.
    gCFRelative copy(relative);
    EXPECT_EQ(U8(copy.PathText()), "Resources\\provider.grf");
    EXPECT_EQ(copy.Base(), 1);
    gCFRelative assigned;
    assigned = relative;
    EXPECT_EQ(U8(assigned.GetFullPath()), U8(relative.GetFullPath()));
    EXPECT_EQ(assigned.CreatorCode(), gFourCC('T', 'Z', 'R', 'A'));

    // The folder takes the full path as it is.
    gCFolderRef folder;
    folder = relative;
    EXPECT_EQ(U8(folder.PathText()), "E:\\Support\\Resources\\provider.grf");
    EXPECT_EQ(folder.Kind(), kPathKindRelative);

    gCFRef plain(S("C:\\x.txt"));
    EXPECT_EQ(plain.Kind(), kPathKindFileRef);
    plain.Clear();
    EXPECT_FALSE(plain.IsSet());
}

TEST_F(PathBases, ExistsAndCreateOfFilePaths)
{
    // A fresh folder under the system temp directory holds the one file the Exists checks look
    // for. It is removed first and last so that runs do not see each other's files.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tz_basepath_exists";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "Resources");
    std::ofstream(dir / "Resources" / "provider.grf") << "x";
    // The program folder now ends in a forward slash, so relative texts resolve into the temporary
    // folder.
    gCPathBases::SetProgramFolder(S((dir.string() + "/").c_str()));

    EXPECT_TRUE(gCFRelative(S("Resources:provider.grf"), 0).Exists());
    EXPECT_FALSE(gCFRelative(S("Resources:missing.grf"), 0).Exists());
    EXPECT_FALSE(gCFRelative().Exists());
    // The text switches to backslashes after the temp folder, and the file is still found.
    EXPECT_TRUE(gCFRef(S((dir.string() + "\\Resources\\provider.grf").c_str())).Exists());
    EXPECT_FALSE(gCFRef().Exists());
    gCFRef ref(S("/tmp/x"));
    EXPECT_EQ(ref.Create(), kResultNotWritten);
    std::filesystem::remove_all(dir);
}

// ---- name-part operations -----------------------------------------------------------------------------

TEST(gCFPathParts, QueriesOfAFilePath)
{
    const gCFRef windows(S("C:\\Docs\\report.txt"));
    EXPECT_EQ(U8(windows.GetDrive()), "C:");
    // The folder text includes the drive, unlike the folder part gSplitPath returns.
    EXPECT_EQ(U8(windows.GetFolderText()), "C:\\Docs\\");
    EXPECT_EQ(U8(windows.GetBaseName()), "report");
    EXPECT_EQ(U8(windows.GetTitle()), "report");
    EXPECT_EQ(U8(windows.GetExtension()), ".txt");
    EXPECT_EQ(U8(windows.GetFileName()), "report.txt");
    EXPECT_EQ(U8(windows.FullPath()), "C:\\Docs\\report.txt");
    // The dot sits in a folder, so there is no extension.
    EXPECT_EQ(U8(gCFRef(S("C:\\a.b\\c")).GetExtension()), "");

    const gCFRef linuxPath(S("/home/ann/cat.tzp"));
    EXPECT_EQ(U8(linuxPath.GetFolderText()), "/home/ann/");
    EXPECT_EQ(U8(linuxPath.GetFileName()), "cat.tzp");

    const gCFRef unset;
    EXPECT_TRUE(unset.GetFolderText().IsEmpty());
    EXPECT_TRUE(unset.GetFileName().IsEmpty());
    // An unset reference gives empty parts and file type 0.
    EXPECT_EQ(unset.GetFileType(), 0);
}

TEST(gCFPathParts, EditsReplaceOnePart)
{
    struct EditCase {
        const char* start;
        int32_t (*edit)(gCFRef&);
        int32_t code;
        const char* expected;
    };
    // In this table, SetName keeps the old extension, so a.b becomes a.b.txt. SetFolderText takes
    // only the folder part of its argument and keeps the drive when the argument has none.
    // SetExtension with addIfMissing 0 replaces an existing extension but adds none. Empty or
    // overlong arguments return one error code and an unset path returns another, and neither
    // touches the text.
    const EditCase cases[] = {
        {"C:\\Docs\\report.txt", [](gCFRef& p) { return p.SetName(S("a.b")); }, 0, "C:\\Docs\\a.b.txt"},
        {"/home/ann/report.txt", [](gCFRef& p) { return p.SetName(S("new")); }, 0, "/home/ann/new.txt"},
        {"C:\\Docs\\a.txt", [](gCFRef& p) { return p.SetFolderText(S("D:\\New\\")); }, 0, "D:\\New\\a.txt"},
        {"C:\\Docs\\a.txt", [](gCFRef& p) { return p.SetFolderText(S("\\New\\")); }, 0, "C:\\New\\a.txt"},
        {"C:\\Docs\\a.txt", [](gCFRef& p) { return p.SetFolderText(S("\\New\\ignored.txt")); }, 0, "C:\\New\\a.txt"},
        {"/home/ann/a.txt", [](gCFRef& p) { return p.SetFolderText(S("/srv/x/")); }, 0, "/srv/x/a.txt"},
        {"C:\\Docs\\a.txt", [](gCFRef& p) { return p.SetDrive(S("E")); }, 0, "E:\\Docs\\a.txt"},
        {"C:\\Docs\\report", [](gCFRef& p) { return p.SetExtension(S("tzp"), 1, kUnsetTypeCode); }, 0, "C:\\Docs\\report.tzp"},
        {"C:\\Docs\\report", [](gCFRef& p) { return p.SetExtension(S("tzp"), 0, kUnsetTypeCode); }, 0, "C:\\Docs\\report"},
        {"C:\\Docs\\report.txt", [](gCFRef& p) { return p.SetExtension(S(".psd"), 0, kUnsetTypeCode); }, 0, "C:\\Docs\\report.psd"},
        // errors leave the text as it was
        {"C:\\Docs\\a.txt", [](gCFRef& p) { return p.SetName(gCString()); }, 6, "C:\\Docs\\a.txt"},
        {"C:\\Docs\\a.txt", [](gCFRef& p) { return p.SetFolderText(gCString()); }, 6, "C:\\Docs\\a.txt"},
        {"C:\\Docs\\a.txt", [](gCFRef& p) { return p.SetDrive(gCString()); }, 6, "C:\\Docs\\a.txt"},
        {"C:\\Docs\\a.txt", [](gCFRef& p) { return p.SetExtension(gCString(), 1, 0); }, 6, "C:\\Docs\\a.txt"},
        {"C:\\Docs\\a.txt", [](gCFRef& p) { return p.SetName(S(std::string(300, 'n').c_str())); }, 6, "C:\\Docs\\a.txt"},
        {"", [](gCFRef& p) { return p.SetName(S("x")); }, 8, ""},
        {"", [](gCFRef& p) { return p.SetFileType(8, 1, gCString(), 0); }, 8, ""},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " -> " + c.expected);
        gCFRef path(S(c.start));
        // Each edit is a captureless lambda stored as a plain function pointer.
        EXPECT_EQ(c.edit(path), c.code);
        EXPECT_EQ(U8(path.PathText()), c.expected);
    }
}

TEST(gCFPathParts, ATooLongEditFailsWithoutChangingTheText)
{
    // 4082 units of folder plus a.txt, 4087 in all, fit. The longer name would make 4082 + 37 =
    // 4119 units and is refused whole.
    const std::string folder = "/" + std::string(4080, 'f') + "/";
    gCFRef path(S((folder + "a.txt").c_str()));
    EXPECT_EQ(path.SetName(S("a-longer-name-that-no-longer-fits")), kResultBadParameter);
    EXPECT_EQ(U8(path.PathText()), folder + "a.txt");
}

TEST(gCFPathParts, ExtensionsAndTypeCodes)
{
    gCFRef path(S("C:\\Docs\\report"));
    // Without addIfMissing the text stays but the code is set all the same.
    ASSERT_EQ(path.SetExtension(S("psd"), 0, kUnsetTypeCode), kResultSuccess);
    EXPECT_EQ(U8(path.PathText()), "C:\\Docs\\report");
    // The code comes from the extension table entry for psd.
    EXPECT_EQ(path.TypeCode(), gTypeCodeFromExtension(S("psd")));
    EXPECT_EQ(path.TypeCode(), gFourCC('8', 'B', 'P', 'S'));
    // A non-zero code argument takes the place of the table's code, and GetFileType still reports
    // PSD.
    ASSERT_EQ(path.SetExtension(S("psd"), 1, gFourCC('A', 'B', 'C', 'D')), kResultSuccess);
    EXPECT_EQ(path.TypeCode(), gFourCC('A', 'B', 'C', 'D'));
    EXPECT_EQ(path.GetFileType(), kFileTypePsd);

    // SetFileType: 0 means the table's code; ids outside 0..21 are id 0.
    gCFRef text(S("C:\\Docs\\notes.dat"));
    // notes.dat gets the table's extension and code for the text type.
    ASSERT_EQ(text.SetFileType(kFileTypeText, 0, gCString(), 0), kResultSuccess);
    EXPECT_EQ(U8(text.PathText()), "C:\\Docs\\notes.txt");
    EXPECT_EQ(text.TypeCode(), gFourCC('T', 'E', 'X', 'T'));
    // 99 counts as id 0: the extension is removed and the code unset.
    ASSERT_EQ(text.SetFileType(99, 0, gCString(), 0), kResultSuccess);
    EXPECT_EQ(U8(text.PathText()), "C:\\Docs\\notes");
    EXPECT_EQ(text.TypeCode(), kUnsetTypeCode);
    ASSERT_EQ(text.SetFileType(kFileTypePsd, 0, gCString(), 0), kResultSuccess);
    EXPECT_EQ(U8(text.PathText()), "C:\\Docs\\notes"); // no extension and none to add
    // With addIfMissing 1 the given extension pdd is added, and the given non-zero code replaces
    // the table's.
    ASSERT_EQ(text.SetFileType(kFileTypePsd, 1, S("pdd"), 0x1234), kResultSuccess);
    EXPECT_EQ(U8(text.PathText()), "C:\\Docs\\notes.pdd");
    EXPECT_EQ(text.TypeCode(), 0x1234u);
}

TEST(gCFPathParts, FolderRelations)
{
    gCFolderRef docs;
    (void)docs.SetFolder(S("C:\\DOCS\\"));
    // Folder comparison ignores letter case.
    EXPECT_TRUE(gCFRef(S("c:\\docs\\a.txt")).IsInFolder(docs));
    // A folder is not inside itself.
    EXPECT_FALSE(gCFRef(S("C:\\DOCS\\")).IsInFolder(docs));
    EXPECT_FALSE(gCFRef(S("C:\\Other\\a.txt")).IsInFolder(docs));

    gCFolderRef parent;
    (void)parent.SetFolder(S("C:\\Docs\\"));
    // The part below is what follows the folder text.
    EXPECT_EQ(U8(gCFRef(S("C:\\Docs\\Sub\\a.txt")).GetPathBelow(parent)), "Sub\\a.txt");
    gCFolderRef unrelated;
    (void)unrelated.SetFolder(S("X:\\Abcd\\"));
    // Both folder texts are eight units long, and the same tail comes back even though this folder
    // is unrelated.
    EXPECT_EQ(U8(gCFRef(S("C:\\Docs\\Sub\\a.txt")).GetPathBelow(unrelated)), "Sub\\a.txt");
    // A path shorter than the folder gives an empty text.
    EXPECT_TRUE(gCFRef(S("C:\\a")).GetPathBelow(parent).IsEmpty());

    gCFolderRef out;
    // GetFolderRef fills the given folder with the folder text, separator included.
    ASSERT_EQ(gCFRef(S("/home/ann/a.txt")).GetFolderRef(&out), kResultSuccess);
    EXPECT_EQ(U8(out.PathText()), "/home/ann/");
}

TEST_F(PathBases, EditsOfARelativePathKeepItRelative)
{
    gCFRelative path(S("Resources:provider.grf"), 0);
    // Renaming keeps the relative kind, the stored backslash text and the old extension.
    ASSERT_EQ(path.SetName(S("system")), kResultSuccess);
    EXPECT_EQ(U8(path.PathText()), "Resources\\system.grf");
    EXPECT_EQ(U8(path.GetFullPath()), "D:\\Apps\\Paint\\Resources\\system.grf");
    // The folder text is reported resolved against the base.
    EXPECT_EQ(U8(path.GetFolderText()), "D:\\Apps\\Paint\\Resources\\");
}

TEST_F(PathBases, OutOfMemoryKeepsTheOldText)
{
    gCFRelative relative(S("Resources:provider.grf"), 0);
    gCFolderRef folder;
    (void)folder.SetFolder(S("C:\\Docs\\"));
    gCFRef ref(S("C:\\Docs\\a.txt"));
    // Arguments are made before memory runs out and moved in, so only the operations allocate.
    gCString texts[4];
    for (gCString& text : texts) text = S("Resources:Languages:English:strings.gsf");
    gCString name = S("a-much-longer-name-than-before");
    {
        // Every allocation and reallocation fails until the block ends and the hooks are restored.
        gCScopedAllocHooks hooks(FailingAlloc, FailingRealloc, gDefaultFree);
        // These three calls report success while allocation fails, yet the checks after the block
        // find the old texts in place.
        EXPECT_EQ(relative.SetPath(std::move(texts[0])), kResultSuccess);
        EXPECT_EQ(folder.SetRelative(std::move(texts[1]), 0), kResultSuccess);
        EXPECT_EQ(folder.AppendFolder(std::move(texts[2])), kResultSuccess);
        // SetName has to build a longer text, and it reports failure.
        EXPECT_NE(ref.SetName(std::move(name)), kResultSuccess);
        gCFRelative made(std::move(texts[3]), 0);
        // A path constructed while allocation fails stays unset.
        EXPECT_FALSE(made.IsSet());
        gCString base = S("");
        // The base folder text cannot be fetched here either.
        EXPECT_EQ(gGetProgramFolderText(&base), kResultNoMemory);
        EXPECT_TRUE(relative.GetFullPath().IsEmpty()); // never a relative text without its base
    }
    // Once the hooks are gone, all three texts are as they were before the block.
    EXPECT_EQ(U8(relative.PathText()), "Resources\\provider.grf");
    EXPECT_EQ(U8(folder.PathText()), "C:\\Docs\\");
    EXPECT_EQ(U8(ref.PathText()), "C:\\Docs\\a.txt");
}

} // namespace
