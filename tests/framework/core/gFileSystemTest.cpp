/*
 * Tests the path and file helpers against real folders under the system temp directory, and the
 * shell-open and special-folder helpers against a fake shell service. The fixture points the two
 * path bases at fresh prog and support folders, so relative texts such as "Presets:Mine" with base
 * 0 or 1 resolve below them. TearDown resets the bases and checks that no helper changed the
 * process's current folder. Each test builds the disk state with std::filesystem, then compares
 * each helper's result code with the state left on disk. Entries returned by listing and shortcut
 * resolution belong to the caller, which deletes each one.
 */
#include "framework/core/gFileSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/core/gCFile.h"
#include "framework/core/gResult.h"
#include "framework/platform/Shell.h"

namespace {

namespace fs = std::filesystem;

// Converters between gCString and UTF-8 std::string, so results can be compared with string
// literals and std::filesystem paths.
std::string U8(const gCString& text) { return text.ToUtf8(); }
gCString S(const std::string& utf8) { return gCString::FromUtf8(utf8); }

// A temporary program folder and support folder; the current folder must be the same afterwards.
class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the folder name keeps concurrent test processes apart, and remove_all
        // clears leftovers from an earlier aborted run with the same id.
        dir_ = fs::temp_directory_path() / ("tz_filesystem_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "prog");
        fs::create_directories(dir_ / "support");
        // Recorded before any helper runs, so TearDown can show that no helper changed the current
        // folder as a side effect.
        cwd_ = fs::current_path();
        // Base 0 is the program folder and base 1 the support folder, as the relative checks below
        // rely on; both texts end in a separator.
        gCPathBases::SetProgramFolder(S(dir_.string() + "/prog/"));
        gCPathBases::SetSupportFolder(S(dir_.string() + "/support/"));
    }
    void TearDown() override
    {
        EXPECT_EQ(fs::current_path(), cwd_);
        // Restores the default bases before the tree is removed, so no later test resolves paths
        // into a deleted folder.
        gCPathBases::Reset();
        fs::remove_all(dir_);
    }
    std::string Dir() const { return dir_.string(); }

    fs::path dir_;
    fs::path cwd_;
};

TEST_F(FileSystemTest, CreatingFolderPaths)
{
    // Backslashes in the folder text act as separators, so the folder checked on disk is A/B.
    gCFolderRef nested;
    (void)nested.SetFolder(S(Dir() + "\\A\\B"));
    EXPECT_FALSE(gFolderExists(&nested));
    // Every missing level is created, and a second call on a path that already exists still
    // succeeds.
    EXPECT_EQ(gCreateFolderPath(&nested), kResultSuccess);
    EXPECT_TRUE(fs::is_directory(dir_ / "A" / "B"));
    EXPECT_TRUE(gFolderExists(&nested));
    EXPECT_EQ(gCreateFolderPath(&nested), kResultSuccess);

    // A plain file named blocker sits where a folder level is needed, so creation must fail with
    // kResultReadWriteFailed rather than replace it; a null folder gives the same code.
    std::ofstream(dir_ / "blocker") << "x";
    gCFolderRef blocked;
    (void)blocked.SetFolder(S(Dir() + "/blocker/Sub/"));
    EXPECT_EQ(gCreateFolderPath(&blocked), kResultReadWriteFailed);
    EXPECT_EQ(gCreateFolderPath(nullptr), kResultReadWriteFailed);

    // Relative texts below the two base folders.
    EXPECT_EQ(gCreateRelativeFolder(S("Presets:Mine"), 1), kResultSuccess);
    // Colons separate components in relative texts, and base 1 puts Presets/Mine under the support
    // folder.
    EXPECT_TRUE(fs::is_directory(dir_ / "support" / "Presets" / "Mine"));
    // Creating Resources:Languages:EN also creates the Languages level, which then exists with or
    // without a trailing colon, but only under base 0.
    EXPECT_FALSE(gRelativeFolderExists(S("Resources:Languages"), 0));
    EXPECT_EQ(gCreateRelativeFolder(S("Resources:Languages:EN"), 0), kResultSuccess);
    EXPECT_TRUE(gRelativeFolderExists(S("Resources:Languages"), 0));
    EXPECT_TRUE(gRelativeFolderExists(S("Resources:Languages:EN:"), 0));
    EXPECT_FALSE(gRelativeFolderExists(S("Resources:Languages"), 1));
    // ".." components resolve lexically.
    EXPECT_TRUE(gRelativeFolderExists(S("Resources:..:Resources:Languages"), 0));
    // From the program folder, ".." steps up to the temp tree root, so this reaches the
    // support/Presets folder created above.
    EXPECT_TRUE(gRelativeFolderExists(S("..:support:Presets"), 0));
}

TEST_F(FileSystemTest, FilesExistOpenAndDelete)
{
    // A directory with a file-like name, used to show that file checks reject folders.
    fs::create_directories(dir_ / "prog" / "Resources" / "Folder.grf");
    // Four bytes, the length GetLength must report below.
    std::ofstream(dir_ / "prog" / "Resources" / "provider.grf") << "data";

    EXPECT_TRUE(gRelativeFileExists(S("Resources:provider.grf"), 0));
    EXPECT_FALSE(gRelativeFileExists(S("Resources:missing.grf"), 0));
    EXPECT_FALSE(gRelativeFileExists(S("Resources:provider.grf"), 1));
    EXPECT_FALSE(gRelativeFileExists(S("Resources:Folder.grf"), 0)); // a folder is no file
    // An empty relative text counts as no file rather than naming the base folder itself.
    EXPECT_FALSE(gRelativeFileExists(gCString(), 0));

    gCFile file;
    EXPECT_EQ(gOpenRelativeFile(&file, S("Resources:provider.grf"), gCFile::kAccessRead, 0), kResultSuccess);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetLength(), 4);
    (void)file.Close();
    // An empty name is refused as a bad parameter; a missing file fails with some other
    // non-success code.
    EXPECT_EQ(gOpenRelativeFile(&file, gCString(), gCFile::kAccessRead, 0), kResultBadParameter);
    EXPECT_NE(gOpenRelativeFile(&file, S("Resources:missing.grf"), gCFile::kAccessRead, 0), kResultSuccess);

    // A full path written with backslashes; after the delete the file is gone, and a second delete
    // of the missing file fails.
    gCFRef provider(S(Dir() + "\\prog\\Resources\\provider.grf"));
    EXPECT_TRUE(gFileExists(&provider));
    EXPECT_EQ(gDeletePath(&provider), kResultSuccess);
    EXPECT_FALSE(gFileExists(&provider));
    EXPECT_EQ(gDeletePath(&provider), kResultReadWriteFailed);
    // An empty name and a null ref fail or report absence rather than being dereferenced.
    EXPECT_EQ(gDeleteFile(gCString()), kResultReadWriteFailed);
    EXPECT_FALSE(gFileExists(nullptr));
}

// A file's status is its size and its last change, a link followed; only a regular file has one.
TEST_F(FileSystemTest, OnlyARegularFileHasAStatus)
{
    // "seven b" is 7 bytes, the size expected below.
    const fs::path file = dir_ / "support" / "star.png";
    std::ofstream(file) << "seven b";
    // The time is pinned to one hour past the clock epoch, so the later 3-second change gives an
    // exact difference.
    fs::last_write_time(file, fs::file_time_type(std::chrono::seconds(0)) + std::chrono::hours(1));
    // A symlink and a named pipe: the link must report its target's status and the pipe must
    // report none.
    fs::create_symlink(file, dir_ / "support" / "link.png");
    ASSERT_EQ(::mkfifo((dir_ / "support" / "pipe.png").c_str(), 0600), 0);

    gFileStatus status;
    ASSERT_TRUE(gReadFileStatus(S(file.string()), &status));
    EXPECT_EQ(status.size, 7);
    gFileStatus linked;
    ASSERT_TRUE(gReadFileStatus(S(Dir() + "/support/link.png"), &linked));
    EXPECT_EQ(linked.size, status.size);
    EXPECT_EQ(linked.modified, status.modified);

    // A change of the file's time is a change of its status.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(3));
    gFileStatus later;
    ASSERT_TRUE(gReadFileStatus(S(file.string()), &later));
    // modified counts nanoseconds, so a 3-second change is a difference of 3,000,000,000.
    EXPECT_EQ(later.modified - status.modified, int64_t(3000000000));

    // A folder, a pipe and a missing path each give false.
    for (const char* other : {"/support", "/support/pipe.png", "/support/missing.png"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(gReadFileStatus(S(Dir() + other), &status));
    }
    // A null output pointer also gives false.
    EXPECT_FALSE(gReadFileStatus(S(file.string()), nullptr));
}

TEST_F(FileSystemTest, ListingsAreSortedAndFollowShortcuts)
{
    gCFolderRef folder;
    (void)folder.SetFolder(S(Dir() + "/list"));
    // The folder gets plain files, a subfolder, a .lnk file that is not a link, and three
    // symlinks: one to a folder, one to a file and one to a missing target.
    fs::create_directories(dir_ / "list" / "b-folder");
    fs::create_directories(dir_ / "target-folder");
    std::ofstream(dir_ / "list" / "C.txt") << "x";
    std::ofstream(dir_ / "list" / "a.txt") << "x";
    std::ofstream(dir_ / "list" / "old.lnk") << "not a link";
    std::ofstream(dir_ / "target.txt") << "x";
    fs::create_symlink(dir_ / "target-folder", dir_ / "list" / "to-folder");
    fs::create_symlink(dir_ / "target.txt", dir_ / "list" / "to-file");
    fs::create_symlink(dir_ / "gone", dir_ / "list" / "broken");

    gCArray<gCFRef*> files;
    gCArray<gCFolderRef*> folders;
    // Each entry in the arrays is allocated for the caller; the loops below copy its path text and
    // delete it.
    ASSERT_EQ(gListFolder(&folder, &files, &folders), kResultSuccess);
    std::vector<std::string> fileNames, folderNames;
    for (int32_t i = 0; i < files.Count(); ++i) {
        fileNames.push_back(U8(files[i]->PathText()));
        delete files[i];
    }
    for (int32_t i = 0; i < folders.Count(); ++i) {
        folderNames.push_back(U8(folders[i]->PathText()));
        delete folders[i];
    }
    const std::string list = Dir() + "/list/";
    // Entries sort by full path text in byte order, so "C.txt" comes before "a.txt" and
    // "/list/..." before "/target...". File links are listed as their resolved targets, the broken
    // link is dropped, and old.lnk is left out.
    EXPECT_EQ(fileNames, (std::vector<std::string>{list + "C.txt", list + "a.txt", Dir() + "/target.txt"}));
    // Folder paths end in a separator, and the folder link is also listed as its target.
    EXPECT_EQ(folderNames, (std::vector<std::string>{list + "b-folder/", Dir() + "/target-folder/"}));

    // Null arrays take nothing; an empty folder gives nothing; a missing one fails.
    gCArray<gCFolderRef*> onlyFolders;
    // A null file array skips files; both folders, b-folder and the linked target, still come
    // back.
    ASSERT_EQ(gListFolder(&folder, nullptr, &onlyFolders), kResultSuccess);
    EXPECT_EQ(onlyFolders.Count(), 2);
    for (int32_t i = 0; i < onlyFolders.Count(); ++i) delete onlyFolders[i];

    gCFolderRef empty;
    (void)empty.SetFolder(S(Dir() + "/list/b-folder/"));
    gCArray<gCFRef*> none;
    EXPECT_EQ(gListFolder(&empty, &none, nullptr), kResultSuccess);
    EXPECT_EQ(none.Count(), 0);
    gCFolderRef missing;
    (void)missing.SetFolder(S(Dir() + "/missing/"));
    // A folder that does not exist fails with kResultReadWriteFailed.
    EXPECT_EQ(gListFolder(&missing, &none, nullptr), kResultReadWriteFailed);

    gCFRef* fileOut = nullptr;
    gCFolderRef* folderOut = nullptr;
    // A link to a folder fills only the folder output, which the caller owns and deletes.
    ASSERT_EQ(gResolveShortcut(S(list + "to-folder"), &fileOut, &folderOut), kResultSuccess);
    ASSERT_NE(folderOut, nullptr);
    EXPECT_EQ(fileOut, nullptr);
    delete folderOut;
    // A regular file is no shortcut: the result is kResultGenericFailure and both outputs are set
    // to null.
    EXPECT_EQ(gResolveShortcut(S(list + "a.txt"), &fileOut, &folderOut), kResultGenericFailure);
    EXPECT_EQ(fileOut, nullptr);
    EXPECT_EQ(folderOut, nullptr);

    // Only the name is checked: the ".lnk" suffix is case-sensitive, and a bare "lnk" without the
    // dot does not count.
    EXPECT_TRUE(gIsShortcut(S("Picture.lnk")));
    EXPECT_FALSE(gIsShortcut(S("Picture.LNK")));
    EXPECT_FALSE(gIsShortcut(S("lnk")));
}

TEST(gShellExecute, MapsLaunchResultsAndPassesResolvedTargets)
{
    // For this scope the fake replaces the platform shell service and records every open and start
    // request.
    platform::FakeShell shell;
    platform::ScopedService<platform::Shell> installed(shell);
    // Default bases, so the program folder comes from the program file's location.
    gCPathBases::Reset();

    // Each row pairs a raw launch result reported by the fake shell with the code gShellOpen must
    // return for it.
    const struct {
        int32_t launch;
        int32_t code;
    } cases[] = {{2, 9}, {3, 9}, {5, 6}, {26, 6}, {27, 6}, {31, 6}, {30, 6}, {8, 5}, {11, 25}, {0, 0}, {33, 0}, {42, 0}, {1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.launch);
        shell.openResult = c.launch;
        EXPECT_EQ(gShellOpen(S("/tmp/x.txt")), c.code);
    }

    shell.openResult = platform::Shell::kOpenDone;
    shell.opened.clear();
    // Relative paths resolve against the program folder, which defaults to the program file's folder.
    gCFRelative help(S("Resources:..:Help:index.html"), 0);
    // GetFullPath keeps the ".." component as text; the shell receives the normalised path, as
    // opened[0] shows.
    EXPECT_EQ(U8(help.GetFullPath()), "/opt/tintora/Resources/../Help/index.html");
    EXPECT_EQ(help.ShellOpen(), kResultSuccess);
    gCFRef tool(S("C:/Tools/run.sh"));
    EXPECT_EQ(gShellExecute(tool.GetFullPath(), S("-a b")), kResultSuccess);
    // ShellOpen passes no parameters, which opened[2] checks.
    EXPECT_EQ(tool.ShellOpen(), kResultSuccess);
    // A web address with a colon in its query is passed on unchanged and is not split as a
    // relative path.
    EXPECT_EQ(gShellOpen(S("https://example.com/?q=a:b")), kResultSuccess);
    ASSERT_EQ(shell.opened.size(), 4u);
    EXPECT_EQ(shell.opened[0].target, "/opt/tintora/Help/index.html");
    EXPECT_EQ(shell.opened[0].parameters, "");
    EXPECT_EQ(shell.opened[1].target, "C:/Tools/run.sh");
    EXPECT_EQ(shell.opened[1].parameters, "-a b");
    EXPECT_EQ(shell.opened[2].parameters, "");
    EXPECT_EQ(shell.opened[3].target, "https://example.com/?q=a:b");
    // An empty target gives kResultFileNotFound.
    EXPECT_EQ(gShellOpen(gCString()), kResultFileNotFound);

    // Starting a program is a call of its own; opening never starts one.
    EXPECT_TRUE(shell.started.empty());
    // Backslashes in the target become forward slashes, while the quoted parameters pass through
    // untouched.
    EXPECT_EQ(gStartProgram(S("C:\\Tools\\update.sh"), S("-q \"a b\"")), kResultSuccess);
    ASSERT_EQ(shell.started.size(), 1u);
    EXPECT_EQ(shell.started[0].target, "C:/Tools/update.sh");
    EXPECT_EQ(shell.started[0].parameters, "-q \"a b\"");
    // For a started program, the bad-format launch result maps to kResultDamaged.
    shell.openResult = platform::Shell::kOpenBadFormat;
    EXPECT_EQ(gStartProgram(S("/opt/tintora/broken"), gCString()), kResultDamaged);
    EXPECT_EQ(gStartProgram(gCString(), gCString()), kResultFileNotFound);
}

TEST(gShellExecute, RefusesAddressesOtherThanWebAndMail)
{
    // The real shell: a refused address never reaches a program.
    EXPECT_EQ(gShellOpen(S("javascript:alert(1)")), kResultBadParameter);
    // Schemes other than web and mail are refused with kResultBadParameter, and a missing local
    // file gives kResultFileNotFound.
    EXPECT_EQ(gShellOpen(S("file:///etc/passwd")), kResultBadParameter);
    EXPECT_EQ(gShellOpen(S("/nonexistent-tz-folder/missing.txt")), kResultFileNotFound);
}

TEST(SpecialFolders, ComeFromTheShellWithATrailingSeparator)
{
    // While the fake shell's folders are empty, the getters fail with kResultCreateFailed and
    // leave the output folder as it was.
    platform::FakeShell shell;
    platform::ScopedService<platform::Shell> installed(shell);
    gCFolderRef out;
    (void)out.SetFolder(S("/unchanged/"));
    EXPECT_EQ(gGetAppDataFolder(&out), kResultCreateFailed);
    EXPECT_EQ(gGetDocumentsFolder(&out), kResultCreateFailed);
    EXPECT_EQ(U8(out.PathText()), "/unchanged/");

    shell.appDataFolder = "/home/ann/.local/share";
    shell.documentsFolder = "/home/ann/Documents/";
    // A trailing separator is added to a folder that lacks one and is not doubled on one that
    // already has it.
    EXPECT_EQ(gGetUserDataFolder(&out), kResultSuccess);
    EXPECT_EQ(U8(out.PathText()), "/home/ann/.local/share/");
    EXPECT_EQ(gGetDocumentsFolder(&out), kResultSuccess);
    EXPECT_EQ(U8(out.PathText()), "/home/ann/Documents/");
}

} // namespace
