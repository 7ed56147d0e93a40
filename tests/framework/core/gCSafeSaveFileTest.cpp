#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCSafeSaveFile.h"
#include "framework/core/gResult.h"
#include "framework/platform/FileHandles.h"

namespace fs = std::filesystem;

namespace {

class SafeSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = fs::path(TINTORA_BINARY_DIR) / ("safe-save-" + test);
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string PathOf(const char* name) const { return (folder / name).string(); }
    static gCFRef Ref(const std::string& path) { return gCFRef(gCString::FromUtf8(path)); }
    static void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    static std::string Get(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    }
    static int32_t Write(gCSafeSaveFile& file, const std::string& text)
    {
        return file.WriteBytes(text.data(), uint32_t(text.size()));
    }

    fs::path folder;
};

} // namespace

TEST_F(SafeSaveTest, CommitReplacesTheFileAndKeepsItsRights)
{
    const std::string target = PathOf("picture.paper");
    Put(target, "old contents");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const gCFRef ref = Ref(target);
    gCSafeSaveFile file;
    ASSERT_EQ(file.Open(&ref), kResultSuccess);
    ASSERT_EQ(Write(file, "new"), kResultSuccess);
    EXPECT_EQ(Get(target), "old contents"); // untouched until the commit
    EXPECT_EQ(Names().size(), 2u);
    ASSERT_EQ(file.Commit(), kResultSuccess);
    EXPECT_EQ(Get(target), "new");
    EXPECT_EQ(Names(), (std::set<std::string>{"picture.paper"}));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(file.Commit(), kResultReadWriteFailed); // nothing open any more

    // A new file; then a save through a symbolic link replaces the file and keeps the link.
    const std::string fresh = PathOf("fresh.paper");
    const gCFRef freshRef = Ref(fresh);
    ASSERT_EQ(file.Open(&freshRef), kResultSuccess);
    ASSERT_EQ(Write(file, "first"), kResultSuccess);
    ASSERT_EQ(file.Commit(), kResultSuccess);
    EXPECT_EQ(Get(fresh), "first");
    fs::create_symlink("fresh.paper", folder / "link.paper");
    const gCFRef linkRef = Ref(PathOf("link.paper"));
    ASSERT_EQ(file.Open(&linkRef), kResultSuccess);
    ASSERT_EQ(Write(file, "second"), kResultSuccess);
    ASSERT_EQ(file.Commit(), kResultSuccess);
    EXPECT_TRUE(fs::is_symlink(folder / "link.paper"));
    EXPECT_EQ(Get(fresh), "second");

    // Asked to, a save replaces the link itself and leaves the file it led to as it was.
    ASSERT_EQ(file.Open(&linkRef, gCSafeSaveFile::kReplaceLink), kResultSuccess);
    ASSERT_EQ(Write(file, "third"), kResultSuccess);
    ASSERT_EQ(file.Commit(), kResultSuccess);
    EXPECT_FALSE(fs::is_symlink(folder / "link.paper"));
    EXPECT_EQ(Get(PathOf("link.paper")), "third");
    EXPECT_EQ(Get(fresh), "second");
}

TEST_F(SafeSaveTest, AbandonedSaveLeavesTheOldFileAndNoTemporary)
{
    const std::string target = PathOf("picture.paper");
    Put(target, "old contents");
    const gCFRef ref = Ref(target);
    {
        gCSafeSaveFile file;
        ASSERT_EQ(file.Open(&ref), kResultSuccess);
        ASSERT_EQ(Write(file, "half"), kResultSuccess);
        ASSERT_EQ(file.Open(&ref), kResultSuccess); // a second open drops the first save
        EXPECT_EQ(Names().size(), 2u);
        ASSERT_EQ(Write(file, "half again"), kResultSuccess);
    }
    EXPECT_EQ(Get(target), "old contents");
    EXPECT_EQ(Names(), (std::set<std::string>{"picture.paper"}));

    gCSafeSaveFile file;
    const gCFRef unset;
    EXPECT_EQ(file.Open(&unset), kResultBadParameter);
    const gCFRef nowhere = Ref(PathOf("missing-folder/picture.paper"));
    EXPECT_EQ(file.Open(&nowhere), kResultOpenFailed);
    EXPECT_EQ(file.Commit(), kResultReadWriteFailed);
}

TEST_F(SafeSaveTest, FailedRenameKeepsTheOldFile)
{
    // A folder in the target's place cannot be replaced by a file.
    fs::create_directories(folder / "album" / "inside");
    const gCFRef album = Ref(PathOf("album"));
    gCSafeSaveFile file;
    ASSERT_EQ(file.Open(&album), kResultSuccess);
    ASSERT_EQ(Write(file, "data"), kResultSuccess);
    EXPECT_EQ(file.Commit(), kResultReadWriteFailed);
    EXPECT_TRUE(fs::is_directory(folder / "album" / "inside"));
    EXPECT_EQ(Names(), (std::set<std::string>{"album"}));

    // The temporary file vanished before the commit.
    const std::string target = PathOf("picture.paper");
    Put(target, "old contents");
    const gCFRef ref = Ref(target);
    ASSERT_EQ(file.Open(&ref), kResultSuccess);
    ASSERT_EQ(Write(file, "new"), kResultSuccess);
    for (const std::string& name : Names())
        if (name != "album" && name != "picture.paper") fs::remove_all(folder / name);
    EXPECT_EQ(file.Commit(), kResultReadWriteFailed);
    EXPECT_EQ(Get(target), "old contents");
    EXPECT_EQ(Names(), (std::set<std::string>{"album", "picture.paper"}));
}

// What someone else who may write to the target's folder can do at a step of a save: put a folder of
// their own, holding a link to another file, where the save's folder was.
struct SwapAt {
    static inline platform::FileBeside::eStep step = platform::FileBeside::eStep::kFileMade;
    static inline std::string victim;
    static inline int swaps = 0;
    static void Hook(platform::FileBeside::eStep now, const std::string& folder, const std::string& file)
    {
        if (now != step) return;
        ++swaps;
        fs::rename(folder, folder + ".moved");
        fs::create_directory(folder);
        fs::create_symlink(victim, fs::path(folder) / file);
    }
};

// The file written is the one made exclusively, and only it is renamed over the target: names
// swapped while the save runs, right after the file was made or right before the rename, redirect
// neither the data nor the rename.
TEST_F(SafeSaveTest, ASwappedTemporaryNameIsNeitherWrittenNorRenamed)
{
    using eStep = platform::FileBeside::eStep;
    for (const eStep step : {eStep::kFileMade, eStep::kBeforeRename}) {
        SCOPED_TRACE(int(step));
        const std::string target = PathOf("picture.paper");
        const std::string victim = PathOf("victim.txt");
        Put(target, "old contents");
        Put(victim, "secret");
        SwapAt::step = step;
        SwapAt::victim = victim;
        SwapAt::swaps = 0;
        {
            const platform::FileBeside::StepHookScope hook(&SwapAt::Hook);
            const gCFRef ref = Ref(target);
            gCSafeSaveFile file;
            ASSERT_EQ(file.Open(&ref), kResultSuccess);
            ASSERT_EQ(Write(file, "new"), kResultSuccess);
            EXPECT_EQ(file.Commit(), kResultSuccess);
        }
        EXPECT_EQ(SwapAt::swaps, 1);
        EXPECT_FALSE(fs::is_symlink(target));
        EXPECT_EQ(Get(target), "new");
        EXPECT_EQ(Get(victim), "secret");
        for (const std::string& name : Names())
            if (name != "picture.paper" && name != "victim.txt") fs::remove_all(folder / name);
    }
}

// A save whose file shows its descriptor to the test.
struct ShownSave : gCSafeSaveFile {
    using gCFile::Handle;
};

// Closes the save's descriptor at the rename step, so that the close after the rename fails.
struct CloseAtRename {
    static inline ShownSave* save = nullptr;
    static void Hook(platform::FileBeside::eStep now, const std::string&, const std::string&)
    {
        if (now == platform::FileBeside::eStep::kBeforeRename && save && save->Handle())
            (void)::close(::fileno(save->Handle()));
    }
};

// Once the rename is made the save has happened: a close that fails after it changes nothing.
TEST_F(SafeSaveTest, ACloseThatFailsAfterTheRenameIsASave)
{
    const std::string target = PathOf("picture.paper");
    Put(target, "old contents");
    const gCFRef ref = Ref(target);
    ShownSave file;
    CloseAtRename::save = &file;
    {
        const platform::FileBeside::StepHookScope hook(&CloseAtRename::Hook);
        ASSERT_EQ(file.Open(&ref), kResultSuccess);
        ASSERT_EQ(Write(file, "new"), kResultSuccess);
        EXPECT_EQ(file.Commit(), kResultSuccess);
    }
    CloseAtRename::save = nullptr;
    EXPECT_EQ(file.Handle(), nullptr);
    EXPECT_EQ(Get(target), "new");
    EXPECT_EQ(Names(), (std::set<std::string>{"picture.paper"}));
    EXPECT_EQ(file.Commit(), kResultReadWriteFailed); // nothing open any more
}

// A link replaced by a save lends the new file none of the rights of what it leads to.
TEST_F(SafeSaveTest, ALinkAtTheTargetLendsNoRights)
{
    const std::string program = PathOf("program");
    Put(program, "#!");
    fs::permissions(program, fs::perms(0700));
    fs::create_symlink(program, folder / "link.paper");
    const gCFRef ref = Ref(PathOf("link.paper"));
    gCSafeSaveFile file;
    const mode_t mask = ::umask(022);
    ASSERT_EQ(file.Open(&ref, gCSafeSaveFile::kReplaceLink), kResultSuccess);
    (void)::umask(mask);
    ASSERT_EQ(Write(file, "data"), kResultSuccess);
    ASSERT_EQ(file.Commit(), kResultSuccess);
    EXPECT_FALSE(fs::is_symlink(folder / "link.paper"));
    // A new file's rights: everyone may read and write, less the process's mask.
    EXPECT_EQ(fs::status(folder / "link.paper").permissions() & fs::perms::all, fs::perms(0644));
    EXPECT_EQ(fs::status(program).permissions() & fs::perms::all, fs::perms(0700));
}
