#include "framework/platform/FileHandles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace platform {

int64_t FileLength(std::FILE* file)
{
    if (!file) return -1;
    const int descriptor = fileno(file);
    if (descriptor < 0) return -1;
    struct stat info {};
    if (fstat(descriptor, &info) != 0) return -1;
    return int64_t(info.st_size);
}

int64_t FileTell(std::FILE* file)
{
    if (!file) return -1;
    const off_t position = ftello(file);
    return position < 0 ? -1 : int64_t(position);
}

bool FileSeek(std::FILE* file, int64_t position)
{
    if (!file || position < 0) return false;
    static_assert(sizeof(off_t) == 8, "64-bit file offsets");
    return fseeko(file, off_t(position), SEEK_SET) == 0;
}

bool IsRegularFile(std::FILE* file)
{
    if (!file) return false;
    const int descriptor = fileno(file);
    struct stat info {};
    return descriptor >= 0 && fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
}

bool RegularFileStatus(const std::string& path, int64_t* modifiedNanoseconds, int64_t* size)
{
    struct stat info {};
    if (!modifiedNanoseconds || !size || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    *modifiedNanoseconds = int64_t(info.st_mtim.tv_sec) * 1000000000 + int64_t(info.st_mtim.tv_nsec);
    *size = int64_t(info.st_size);
    return true;
}

std::FILE* OpenRegularFile(const std::string& path, bool alsoWrite)
{
    // Without blocking until the type is known; a regular file reads the same either way.
    const int descriptor =
        open(path.c_str(), (alsoWrite ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    struct stat info {};
    const int flags = fcntl(descriptor, F_GETFL);
    std::FILE* file = nullptr;
    if (fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && flags >= 0 &&
        fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0) {
        file = fdopen(descriptor, alsoWrite ? "rb+" : "rb");
    }
    if (!file) (void)close(descriptor);
    return file;
}

namespace {

// Folder part (up to and including the last '/') and name part of a path.
void SplitFolder(const std::string& path, std::string* folder, std::string* name)
{
    const size_t slash = path.rfind('/');
    *folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    *name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// The first bytes of name, at most limit, never ending inside a UTF-8 sequence.
std::string Shortened(const std::string& name, size_t limit)
{
    if (name.size() <= limit) return name;
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return name.substr(0, end);
}

// Whether the filesystem under the folder keeps no owners of its own: a FAT or exFAT drive, a
// network share or an NTFS drive (in the kernel or through FUSE) mounted without a user shows every
// entry with the one owner and mode its mount fixed.
bool KeepsNoOwners(int folder)
{
    struct statfs info {};
    if (fstatfs(folder, &info) != 0) return false;
    switch (static_cast<uint32_t>(info.f_type)) {
    case 0x4D44u:     // FAT
    case 0x2011BAB0u: // exFAT
    case 0xFF534D42u: // CIFS
    case 0xFE534D42u: // SMB2
    case 0x517Bu:     // SMB
    case 0x5346544Eu: // NTFS
    case 0x65735546u: // FUSE, the user-space drivers of FAT, exFAT and NTFS among them
        return true;
    default:
        return false;
    }
}

// Whether the folder held open is one where nobody else may change a name: this user's, and where
// the filesystem keeps access rights, closed to everyone else. A filesystem that fixes every
// folder's owner and rights (a USB stick's, a network share's) keeps none to narrow: the folder
// shows exactly the owner and mode of the folder it was made in, and the save goes on there, as any
// other program's would. Everywhere else a folder of another owner is one swapped in for ours.
bool IsPrivateFolder(int folder, const struct stat& parent)
{
    struct stat before {};
    if (fstat(folder, &before) != 0 || !S_ISDIR(before.st_mode)) return false;
    if (before.st_uid != geteuid() &&
        (before.st_dev != parent.st_dev || before.st_uid != parent.st_uid ||
         (before.st_mode & 07777) != (parent.st_mode & 07777) || !KeepsNoOwners(folder)))
        return false;
    if ((before.st_mode & 07777) == 0700) return true;
    // Refused or ignored where the filesystem fixes the mode; either way the mode read back tells.
    (void)fchmod(folder, 0700);
    struct stat after {};
    if (fstat(folder, &after) != 0 || after.st_uid != before.st_uid) return false;
    if ((after.st_mode & 022) == 0) return true;
    return (after.st_mode & 07777) == (before.st_mode & 07777);
}

} // namespace

std::string SaveTargetOf(const std::string& target)
{
    struct stat info {};
    if (target.empty() || lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return target;
    char* resolved = realpath(target.c_str(), nullptr);
    if (!resolved) return target; // a dangling link: the save replaces the link
    std::string path(resolved);
    std::free(resolved);
    return path;
}

FileBeside::StepHook FileBeside::stepHook = nullptr;

FileBeside::~FileBeside() { Remove(); }

std::FILE* FileBeside::Create(const std::string& target, int32_t rights)
{
    Remove();
    std::string folder, name;
    SplitFolder(target, &folder, &name);
    if (name.empty()) return nullptr;
    mode_t mode = 0666; // narrowed by the process's mask, as for any new file
    // Only a regular file at the target lends its rights: a link standing there lends nothing (the
    // rights of whatever it leads to are none of the new file's business).
    struct stat info {};
    bool exists = lstat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    if (exists) mode = info.st_mode & 07777;
    if (rights >= 0) {
        // Rights of the caller's choosing, exactly: set below as for an existing target.
        mode = mode_t(rights) & 0777;
        exists = true;
    }

    // Hidden, and short enough for the longest file name even with a long target name.
    const std::string shortName = Shortened(name, 200);
    std::string pattern = folder + "." + shortName + ".XXXXXX";
    if (!mkdtemp(pattern.data())) return nullptr;
    folderPath_ = pattern;
    folder_ = open(folderPath_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat parent {};
    // Only looked at, never read: a folder others may drop files in but not list is a target too.
    const int parentDescriptor = open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const bool parentKnown = parentDescriptor >= 0 && fstat(parentDescriptor, &parent) == 0;
    if (parentDescriptor >= 0) (void)close(parentDescriptor);
    if (folder_ < 0 || !parentKnown || !IsPrivateFolder(folder_, parent)) {
        Remove();
        return nullptr;
    }
    fileName_ = shortName;
    const int descriptor = openat(folder_, fileName_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                  exists ? 0600 : mode);
    if (descriptor < 0) {
        Remove();
        return nullptr;
    }
    made_ = true;
    // The old file's rights exactly, not narrowed by the mask; the file is private until then.
    if (exists) (void)fchmod(descriptor, mode);
    if (stepHook) stepHook(eStep::kFileMade, folderPath_, fileName_);
    std::FILE* file = fdopen(descriptor, "r+b");
    if (!file) {
        (void)close(descriptor);
        Remove();
    }
    return file;
}

bool FileBeside::ReplaceTarget(std::FILE* file, const std::string& target)
{
    if (!file || !made_ || folder_ < 0 || target.empty()) return false;
    // Renaming data that may not be on the disk could swap a good file for a damaged one.
    if (std::fflush(file) != 0 || fsync(fileno(file)) != 0) return false;
    struct stat written {};
    struct stat named {};
    if (fstat(fileno(file), &written) != 0 || fstatat(folder_, fileName_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(named.st_mode) || named.st_dev != written.st_dev || named.st_ino != written.st_ino)
        return false;
    if (stepHook) stepHook(eStep::kBeforeRename, folderPath_, fileName_);
    // From the folder held open, not by its name.
    if (renameat(folder_, fileName_.c_str(), AT_FDCWD, target.c_str()) != 0) return false;
    made_ = false;
    // The rename itself lasts once the folder is on the disk; the save has happened either way.
    std::string folder, name;
    SplitFolder(target, &folder, &name);
    if (folder.empty()) folder = ".";
    const int folderDescriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor >= 0) {
        (void)fsync(folderDescriptor);
        (void)close(folderDescriptor);
    }
    Remove();
    return true;
}

void FileBeside::Remove()
{
    if (made_ && folder_ >= 0) (void)unlinkat(folder_, fileName_.c_str(), 0);
    made_ = false;
    // Only an empty folder goes.
    if (!folderPath_.empty()) (void)rmdir(folderPath_.c_str());
    if (folder_ >= 0) (void)close(folder_);
    folder_ = -1;
    folderPath_.clear();
    fileName_.clear();
}

} // namespace platform
