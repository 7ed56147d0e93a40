// The safe save's private folder where a filesystem fixes every folder's rights (vfat and exfat give
// 0755, or 0777 with umask=000; a network share its dir_mode). Two shims over the C library stand in
// for such a filesystem: the folder a save makes gets the fixed mode, and a change of that folder's
// mode is refused (EPERM, as vfat answers) or ignored (as vfat mounted "quiet" does).
#include "framework/platform/FileHandles.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// What the filesystem under the save's folder does with a change of the folder's mode.
enum class eChange { kKept, kRefused, kIgnored, kWidened };

struct FixedFolder {
    bool active = false;
    mode_t mode = 0755;             // what every new folder gets, whatever was asked
    eChange change = eChange::kKept;
    dev_t device = 0;
    ino_t inode = 0;
};
FixedFolder gFixed;

bool IsFixedFolder(int descriptor)
{
    struct stat info {};
    return gFixed.active && fstat(descriptor, &info) == 0 && info.st_dev == gFixed.device &&
           info.st_ino == gFixed.inode;
}

} // namespace

extern "C" char* mkdtemp(char* pattern) noexcept
{
    using Real = char* (*)(char*);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "mkdtemp"));
    char* made = real(pattern);
    if (!made || !gFixed.active) return made;
    struct stat info {};
    if (chmod(made, gFixed.mode) != 0 || stat(made, &info) != 0) std::abort();
    gFixed.device = info.st_dev;
    gFixed.inode = info.st_ino;
    return made;
}

extern "C" int fchmod(int descriptor, mode_t mode) noexcept
{
    using Real = int (*)(int, mode_t);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fchmod"));
    if (IsFixedFolder(descriptor)) {
        switch (gFixed.change) {
        case eChange::kKept:
            break;
        case eChange::kRefused:
            errno = EPERM;
            return -1;
        case eChange::kIgnored:
            return 0;
        case eChange::kWidened:
            return real(descriptor, mode | 070);
        }
    }
    return real(descriptor, mode);
}

namespace {

// The folder's mode when the file in it was made.
mode_t gFolderMode = 0;
void RecordFolderMode(platform::FileBeside::eStep step, const std::string& folder, const std::string&)
{
    struct stat info {};
    if (step == platform::FileBeside::eStep::kFileMade && stat(folder.c_str(), &info) == 0)
        gFolderMode = info.st_mode & 07777;
}

class FileBesideTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::path(TINTORA_BINARY_DIR) / "file-beside-test";
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        gFixed = FixedFolder();
        fs::remove_all(folder);
    }
    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    }
    static std::string Get(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path folder;
};

// Where the filesystem keeps rights the folder is narrowed to this user's, and a folder that stays
// open to others after that is refused; where it fixes them, the save goes on as it allows.
TEST_F(FileBesideTest, ASaveGoesOnWhereTheFilesystemFixesTheFolderRights)
{
    struct Case {
        const char* what;
        mode_t made;
        eChange change;
        bool saves;
        mode_t folderMode; // while the file is written
    } cases[] = {
        {"rights kept, made open to all", 0777, eChange::kKept, true, 0700},
        {"rights kept, made open to the group", 0770, eChange::kKept, true, 0700},
        {"fixed 0755, a change refused", 0755, eChange::kRefused, true, 0755},
        {"fixed 0755, a change ignored", 0755, eChange::kIgnored, true, 0755},
        {"fixed 0777, a change refused", 0777, eChange::kRefused, true, 0777},
        {"fixed 0777, a change ignored", 0777, eChange::kIgnored, true, 0777},
        {"a change that leaves the group writing", 0777, eChange::kWidened, false, 0},
    };
    const platform::FileBeside::StepHookScope hook(&RecordFolderMode);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path target = folder / "picture.paper";
        std::ofstream(target, std::ios::binary) << "old";
        gFixed = FixedFolder{true, c.made, c.change, 0, 0};
        gFolderMode = 0;
        bool saved = false;
        {
            platform::FileBeside beside;
            std::FILE* file = beside.Create(target.string(), -1);
            if (file) {
                saved = std::fputs("new", file) >= 0 && beside.ReplaceTarget(file, target.string());
                std::fclose(file);
            }
        }
        gFixed.active = false;
        EXPECT_EQ(saved, c.saves);
        EXPECT_EQ(Get(target), c.saves ? "new" : "old");
        if (c.saves) {
            EXPECT_EQ(gFolderMode, c.folderMode);
        }
        EXPECT_EQ(Names(), std::set<std::string>{"picture.paper"});
    }
}

} // namespace
