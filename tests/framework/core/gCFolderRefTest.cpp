/*
 * Exercises gCFolderRef path building and folder creation on disk. SetUp fixes the program and
 * support base folders before each test and TearDown resets them, so relative paths resolve
 * against known text. The Folder helper builds references through SetFolder. The cases check
 * trailing separators, the joining of colon-separated relative paths to a base, appending
 * subfolders, names, parents, drive splitting, file references, and creation.
 */
#include "framework/core/gCFolderRef.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "framework/core/gResult.h"

namespace {

namespace fs = std::filesystem;

std::string U8(const gCString& text) { return text.ToUtf8(); }
gCString S(const std::string& utf8) { return gCString::FromUtf8(utf8); }

// SetFolder's result is discarded so that any input, even an empty one, yields a reference to
// inspect.
gCFolderRef Folder(const std::string& text)
{
    gCFolderRef folder;
    (void)folder.SetFolder(S(text));
    return folder;
}

class FolderRefTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The two bases use different separators, so the expected paths show that joined parts
        // take the separator of their base.
        gCPathBases::SetProgramFolder(S("D:\\Apps\\Paint\\"));
        gCPathBases::SetSupportFolder(S("/home/ann/.local/share/Quillmoor Labs/Tintora 2/"));
    }
    void TearDown() override { gCPathBases::Reset(); }
};

TEST_F(FolderRefTest, SettersKeepATrailingSeparator)
{
    const struct {
        const char* text;
        const char* stored;
    } cases[] = {
        {"C:\\Docs", "C:\\Docs\\"}, {"C:/Docs/", "C:/Docs/"}, {"", ""}, {"/home/ann", "/home/ann/"}, {"Docs\\", "Docs\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A missing trailing separator is added in the style already in the text, '\' for
        // "C:\Docs" and '/' for "/home/ann"; an empty path stays empty.
        EXPECT_EQ(U8(Folder(c.text).PathText()), c.stored);
    }
    EXPECT_EQ(Folder("x").Kind(), kPathKindFolder);
}

TEST_F(FolderRefTest, RelativeFoldersJoinTheBaseFolderWithOneSeparator)
{
    const struct {
        const char* text;
        int32_t base;
        const char* full;
    } cases[] = {
        {"Resources:Languages", 0, "D:\\Apps\\Paint\\Resources\\Languages\\"},
        {"Resources:Languages:", 0, "D:\\Apps\\Paint\\Resources\\Languages\\"},
        {":Resources", 0, "D:\\Apps\\Paint\\Resources\\"},
        {"Presets", 1, "/home/ann/.local/share/Quillmoor Labs/Tintora 2/Presets/"},
        {":Presets:Mine", 1, "/home/ann/.local/share/Quillmoor Labs/Tintora 2/Presets/Mine/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        gCFolderRef folder;
        EXPECT_EQ(folder.SetRelative(S(c.text), c.base), kResultSuccess);
        EXPECT_EQ(U8(folder.PathText()), c.full);
    }
}

TEST_F(FolderRefTest, AppendingSubFolders)
{
    gCFolderRef docs = Folder("C:\\Docs\\");
    EXPECT_EQ(docs.AppendFolder(S(":Sub:Deeper:")), kResultSuccess);
    EXPECT_EQ(U8(docs.PathText()), "C:\\Docs\\Sub\\Deeper\\");
    // Appending an empty string leaves the path unchanged.
    EXPECT_EQ(docs.AppendFolder(gCString()), kResultSuccess);
    EXPECT_EQ(U8(docs.PathText()), "C:\\Docs\\Sub\\Deeper\\");

    gCFolderRef home = Folder("/home/ann/");
    EXPECT_EQ(home.AppendFolder(S("Pictures:Old")), kResultSuccess);
    EXPECT_EQ(U8(home.PathText()), "/home/ann/Pictures/Old/");
}

TEST_F(FolderRefTest, NamesParentsAndFiles)
{
    EXPECT_EQ(U8(Folder("C:\\Docs\\Sub\\").GetName()), "Sub");
    EXPECT_EQ(U8(Folder("/home/ann/").GetName()), "ann");
    EXPECT_EQ(U8(Folder("/home").GetName()), "home");
    EXPECT_EQ(U8(Folder("C:\\").GetName()), "");
    EXPECT_EQ(U8(Folder("Docs\\").GetName()), "");
    // A drive root, a relative single folder and a backslash-rooted folder all give an empty name.
    EXPECT_EQ(U8(Folder("\\Docs\\").GetName()), ""); // only a '/' root starts a name
    EXPECT_EQ(U8(gCFolderRef().GetName()), "");

    const struct {
        const char* folder;
        int32_t code;
        const char* parent;
    } parents[] = {
        {"C:\\Docs\\Sub\\", 0, "C:\\Docs\\"}, {"C:\\Docs\\", 0, "C:\\"}, {"C:\\", 2, "untouched\\"},
        {"/home/ann/", 0, "/home/"},          {"/home/", 0, "/"},         {"/", 2, "untouched\\"},
        {"Docs\\", 0, ""},                    {"", 2, "untouched\\"},
    };
    for (const auto& c : parents) {
        SCOPED_TRACE(c.folder);
        gCFolderRef out = Folder("untouched");
        EXPECT_EQ(Folder(c.folder).GetParentFolder(&out), c.code);
        EXPECT_EQ(U8(out.PathText()), c.parent);
    }

    gCString drive = S("x"), parent = S("x");
    // "C:\Docs\Sub\" splits into drive "C:" and the rest "\Docs\", without the last folder.
    EXPECT_EQ(gSplitFolderPath(S("C:\\Docs\\Sub\\"), &drive, &parent), kResultSuccess);
    EXPECT_EQ(U8(drive), "C:");
    EXPECT_EQ(U8(parent), "\\Docs\\");
    EXPECT_EQ(gSplitFolderPath(gCString(), &drive, &parent), kResultBadParameter);

    gCFRef file;
    Folder("C:\\Docs\\").GetFileRef(S("report.txt"), &file);
    EXPECT_EQ(U8(file.PathText()), "C:\\Docs\\report.txt");
}

TEST_F(FolderRefTest, CreateMakesMissingParentsAndRefusesWhatCannotBeMade)
{
    const fs::path dir = fs::temp_directory_path() / "tz_folderref_create";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path cwd = fs::current_path();

    // Backslashes in a POSIX path still act as separators here: A, B and C become nested
    // directories, and a second Create of an existing folder succeeds.
    gCFolderRef deep = Folder(dir.string() + "\\A\\B\\C");
    EXPECT_FALSE(deep.Exists());
    EXPECT_EQ(deep.Create(), kResultSuccess);
    EXPECT_TRUE(fs::is_directory(dir / "A" / "B" / "C"));
    EXPECT_TRUE(deep.Exists());
    EXPECT_EQ(deep.Create(), kResultSuccess);

    std::ofstream(dir / "file") << "x";
    // A regular file in the path gives kResultCreateFailed; a root with no parent or an empty
    // reference gives kResultHandled; "/" already exists, so it succeeds.
    EXPECT_EQ(Folder(dir.string() + "/file/Sub").Create(), kResultCreateFailed);
    EXPECT_EQ(Folder("Q:\\").Create(), kResultHandled); // a root without a parent
    EXPECT_EQ(gCFolderRef().Create(), kResultHandled);
    EXPECT_EQ(Folder("/").Create(), kResultSuccess); // exists

    // Create must leave the process's working directory unchanged.
    EXPECT_EQ(fs::current_path(), cwd);
    fs::remove_all(dir);
}

} // namespace
