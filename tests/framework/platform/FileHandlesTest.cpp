// The safe save's private folder where a filesystem fixes every folder's rights (vfat and exfat give
// 0755, or 0777 with umask=000; a network share its dir_mode). Two shims over the C library stand in
// for such a filesystem: the folder a save makes gets the fixed mode, and a change of that folder's
// mode is refused (EPERM, as vfat answers) or ignored (as vfat mounted "quiet" does). Where the
// mount also fixes the owner (no uid=), the folder and the one it is made in show another user, and
// the filesystem's type tells whether owners are kept there at all.
#include "framework/platform/FileHandles.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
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

constexpr uid_t kNoOwnerShown = uid_t(-1);
constexpr uint32_t kExt4 = 0xEF53;

struct FixedFolder {
    bool active = false;
    mode_t mode = 0755;             // what every new folder gets, whatever was asked
    eChange change = eChange::kKept;
    dev_t device = 0;
    ino_t inode = 0;
    uid_t owner = kNoOwnerShown;        // the owner the new folder shows, when not the real one
    uid_t parentOwner = kNoOwnerShown;  // the owner the folder it is made in shows
    dev_t parentDevice = 0;
    ino_t parentInode = 0;
    uint32_t type = kExt4;              // the filesystem's type under the new folder
};
FixedFolder gFixed;

int RealFstat(int descriptor, struct stat* info)
{
    using Real = int (*)(int, struct stat*);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fstat"));
    return real(descriptor, info);
}

bool IsFixedFolder(int descriptor)
{
    struct stat info {};
    return gFixed.active && RealFstat(descriptor, &info) == 0 && info.st_dev == gFixed.device &&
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

extern "C" int fstat(int descriptor, struct stat* info) noexcept
{
    const int result = RealFstat(descriptor, info);
    if (result != 0 || !gFixed.active) return result;
    if (info->st_dev == gFixed.device && info->st_ino == gFixed.inode && gFixed.owner != kNoOwnerShown)
        info->st_uid = gFixed.owner;
    if (info->st_dev == gFixed.parentDevice && info->st_ino == gFixed.parentInode &&
        gFixed.parentOwner != kNoOwnerShown)
        info->st_uid = gFixed.parentOwner;
    return result;
}

extern "C" int fstatfs(int descriptor, struct statfs* info) noexcept
{
    using Real = int (*)(int, struct statfs*);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fstatfs"));
    const int result = real(descriptor, info);
    if (result == 0 && IsFixedFolder(descriptor)) info->f_type = decltype(info->f_type)(gFixed.type);
    return result;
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
        // Its own folder: ctest runs each test as a process of its own, side by side.
        folder = fs::path(TINTORA_BINARY_DIR) / ("file-beside-test-" + std::to_string(getpid()));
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

// A drive that fixes owners too (FAT or exFAT without uid=, a share with dir_mode=0777 and no uid=)
// shows every folder as another user's 0777: the save goes on there, and only there. Where the
// filesystem keeps owners, a folder of another owner is one swapped in between making it and opening
// it, and is refused; so is one whose owner or mode differs from the folder it was made in.
TEST_F(FileBesideTest, AFolderOfAnotherOwnerIsTakenOnlyWhereTheFilesystemFixesOwners)
{
    const uid_t other = geteuid() + 4242;
    struct Case {
        const char* what;
        uint32_t type;
        uid_t owner;
        uid_t parentOwner;
        mode_t parentMode;
        bool saves;
    } cases[] = {
        {"FAT, owner and 0777 fixed", 0x4D44, other, other, 0777, true},
        {"exFAT, owner and 0777 fixed", 0x2011BAB0, other, other, 0777, true},
        {"a network share, owner and dir_mode 0777 fixed", 0xFF534D42, other, other, 0777, true},
        {"NTFS through FUSE, owner and 0777 fixed", 0x65735546, other, other, 0777, true},
        {"a filesystem that keeps owners, another owner's folder", kExt4, other, other, 0777, false},
        {"FAT, the folder's owner is not its parent's", 0x4D44, other, geteuid(), 0777, false},
        {"FAT, the folder's mode is not its parent's", 0x4D44, other, other, 0755, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path target = folder / "picture.paper";
        std::ofstream(target, std::ios::binary) << "old";
        struct stat parent {};
        ASSERT_EQ(chmod(folder.c_str(), c.parentMode), 0);
        ASSERT_EQ(stat(folder.c_str(), &parent), 0);
        gFixed = FixedFolder{true, 0777, eChange::kRefused, 0, 0, c.owner, c.parentOwner, parent.st_dev,
                             parent.st_ino, c.type};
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
        EXPECT_EQ(Names(), std::set<std::string>{"picture.paper"});
    }
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
}

} // namespace
