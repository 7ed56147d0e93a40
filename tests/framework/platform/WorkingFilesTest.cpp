/*
 * Tests WorkingFiles, which keeps per-run folders under a root in the user's cache folder. Each
 * folder is named for its kind and the process number, and the run holds an flock on
 * run-<pid>.lock. RemoveStale deletes the folders of runs that have no lock file or whose lock is
 * not held. The fixture points the root at a temporary folder before each test and drops that
 * override afterwards, so no test touches the real cache.
 */
#include "framework/platform/WorkingFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/ResourceBytes.h"

namespace fs = std::filesystem;
using platform::WorkingFiles;

namespace {

class WorkingFilesTest : public ::testing::Test {
protected:
    // SetRootForTests must come before any other WorkingFiles call in a test. The empty root in
    // TearDown stops the override from leaking into tests such as the Root() one, which read the
    // environment.
    void SetUp() override { WorkingFiles::SetRootForTests(root.string()); }
    void TearDown() override { WorkingFiles::SetRootForTests(""); }

    // Writes one byte so the file exists and is not empty. A folder that holds it can only be
    // removed recursively.
    static void Touch(const fs::path& path)
    {
        std::ofstream out(path);
        out << "x";
    }

    tztest::TempDir dir{"workingfiles"};
    fs::path root = dir.Path() / "cache" / "Tintora";
    // The process number as text, the suffix that RunFolder and the lock file name use for this
    // run.
    std::string self = std::to_string(::getpid());
};

// Root() is read from the environment. Here "/c/x/" gives "/c/x/" plus the folder name, with no
// doubled slash. An unset or relative XDG_CACHE_HOME falls back to HOME/.cache. With neither
// variable set, the root is empty.
TEST(WorkingFilesRoot, TheUsersCacheFolderNeverTheTemporaryOne)
{
    const char* savedCache = std::getenv("XDG_CACHE_HOME");
    const char* savedHome = std::getenv("HOME");
    // The values are copied because later setenv and unsetenv calls may invalidate the pointers
    // getenv returned. The originals are restored at the end because the environment is shared by
    // the whole process.
    const std::string cache = savedCache ? savedCache : "";
    const std::string home = savedHome ? savedHome : "";
    struct Case {
        const char* cache; // null: unset
        const char* home;
        std::string root;
    };
    const Case cases[] = {
        {"/c/x/", "/h", "/c/x/Tintora"},
        {nullptr, "/h", "/h/.cache/Tintora"},
        {"relative", "/h", "/h/.cache/Tintora"}, // only an absolute cache folder counts
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        if (c.cache) ::setenv("XDG_CACHE_HOME", c.cache, 1); else ::unsetenv("XDG_CACHE_HOME");
        if (c.home) ::setenv("HOME", c.home, 1); else ::unsetenv("HOME");
        // Streaming the cache value labels which case failed.
        EXPECT_EQ(WorkingFiles::Root(), c.root) << (c.cache ? c.cache : "-");
    }
    if (savedCache) ::setenv("XDG_CACHE_HOME", cache.c_str(), 1); else ::unsetenv("XDG_CACHE_HOME");
    if (savedHome) ::setenv("HOME", home.c_str(), 1); else ::unsetenv("HOME");
}

// A folder with this process's number already exists with an old file in it. RunFolder must empty
// it, return the same path on a second call, and leave it mode 0700.
TEST_F(WorkingFilesTest, ARunsFolderIsPrivateAndHeldByItsLock)
{
    // Left by an earlier run that had the same process number: not this run's.
    fs::create_directories(root / ("history-" + self));
    Touch(root / ("history-" + self) / "TZUold.tmp");

    const std::string folder = WorkingFiles::RunFolder("history");
    ASSERT_EQ(folder, (root / ("history-" + self)).string());
    EXPECT_FALSE(fs::exists(root / ("history-" + self) / "TZUold.tmp"));
    EXPECT_EQ(WorkingFiles::RunFolder("history"), folder);
    struct stat info {};
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // The lock is taken: another open of it cannot lock it.
    const std::string lock = (root / ("run-" + self + ".lock")).string();
    // flock locks belong to an open file description, so a second open in this same process is
    // refused while RunFolder's descriptor holds the lock.
    const int fd = ::open(lock.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);

    // A start removes nothing of a run alive, this one included.
    EXPECT_EQ(WorkingFiles::RemoveStale(), 0);
    EXPECT_TRUE(fs::exists(folder));
    WorkingFiles::RemoveRunFolder("history");
    EXPECT_FALSE(fs::exists(folder));
    // A kind containing "../" gives an empty path instead of a folder outside the root.
    EXPECT_EQ(WorkingFiles::RunFolder("../x"), "");
}

TEST_F(WorkingFilesTest, AStartRemovesTheFoldersOfRunsThatAreGone)
{
    fs::create_directories(root);
    // Each folder gets a file so that RemoveStale has to remove it recursively.
    const auto make = [&](const std::string& name) {
        fs::create_directories(root / name);
        Touch(root / name / "TZU1.tmp");
    };
    make("history-111111");  // crashed: no lock file
    make("mail-222222");     // ended: its lock file is there but nobody holds it
    Touch(root / "run-222222.lock");
    make("history-333333");  // alive: its lock is held
    make("mail-333333");
    Touch(root / "run-333333.lock");
    // This folder ends in a process number and has no lock file, yet it is kept, so a numeric
    // suffix alone does not mark a folder as a run's.
    make("grain-444444");    // not a run's folder
    Touch(root / "notes.txt");
    // Holding an exclusive lock from this process stands in for a live run with number 333333.
    const int alive = ::open((root / "run-333333.lock").c_str(), O_RDWR);
    ASSERT_GE(alive, 0);
    ASSERT_EQ(::flock(alive, LOCK_EX | LOCK_NB), 0);

    // The count is 2, for history-111111 and mail-222222. The ended run's lock file is removed too
    // but is not counted, so the result counts folders.
    EXPECT_EQ(WorkingFiles::RemoveStale(), 2);
    EXPECT_FALSE(fs::exists(root / "history-111111"));
    EXPECT_FALSE(fs::exists(root / "mail-222222"));
    EXPECT_FALSE(fs::exists(root / "run-222222.lock"));
    EXPECT_TRUE(fs::exists(root / "history-333333" / "TZU1.tmp"));
    EXPECT_TRUE(fs::exists(root / "mail-333333"));
    EXPECT_TRUE(fs::exists(root / "run-333333.lock"));
    EXPECT_TRUE(fs::exists(root / "grain-444444"));
    EXPECT_TRUE(fs::exists(root / "notes.txt"));

    // Once that run has ended, the next start removes its folders too.
    ::close(alive);
    EXPECT_EQ(WorkingFiles::RemoveStale(), 2);
    EXPECT_FALSE(fs::exists(root / "history-333333"));
    EXPECT_FALSE(fs::exists(root / "mail-333333"));
}

} // namespace
