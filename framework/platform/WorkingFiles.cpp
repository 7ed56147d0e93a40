#include "framework/platform/WorkingFiles.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgramFolder = "Tintora";
constexpr const char* kLockPrefix = "run-";
constexpr const char* kLockSuffix = ".lock";
// The mail program may read an attachment after the run has ended: its folder stays until the next start.
constexpr const char* kKeptKind = "mail";

std::mutex gLock;
std::string gRootOverride;
bool gOverridden = false;
int gLockFd = -1;
std::string gLockPath;
std::set<std::string> gMadeFolders; // this run's folders, by kind
bool gExitRegistered = false;

std::string RootLocked()
{
    if (gOverridden) return gRootOverride;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::string base;
    if (cache && *cache == '/') {
        base = cache;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || *home != '/') return std::string();
        base = std::string(home) + "/.cache";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/" + kProgramFolder;
}

std::string LockPath(const std::string& root, const std::string& pid) { return root + "/" + kLockPrefix + pid + kLockSuffix; }

// Makes every missing folder of the path (mode 0700); true when the path is a folder afterwards.
bool MakeFolders(const std::string& path)
{
    std::error_code error;
    for (fs::path part; const fs::path& piece : fs::path(path)) {
        part /= piece;
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return fs::is_directory(path, error);
}

// Takes the run's lock: the lock file open, locked, and still the file its name names (a cleaner may
// have removed the name between our open and our lock).
bool TakeRunLock(const std::string& root)
{
    if (gLockFd >= 0) return true;
    if (!MakeFolders(root)) return false;
    const std::string path = LockPath(root, std::to_string(::getpid()));
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return false;
        struct stat held {};
        struct stat named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
            held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
            gLockFd = fd;
            gLockPath = path;
            return true;
        }
        ::close(fd);
    }
    return false;
}

void RemoveAll(const std::string& path)
{
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

// At a normal end the run's folders go, except the mail folder, and so does its lock.
void EndRun()
{
    std::lock_guard<std::mutex> hold(gLock);
    const std::string root = RootLocked();
    for (const std::string& kind : gMadeFolders)
        if (kind != kKeptKind && !root.empty()) RemoveAll(root + "/" + kind + "-" + std::to_string(::getpid()));
    gMadeFolders.clear();
    if (gLockFd >= 0) {
        (void)::unlink(gLockPath.c_str());
        ::close(gLockFd);
        gLockFd = -1;
    }
}

// The kinds of run folders there are; nothing else in the cache folder is touched.
constexpr const char* kKinds[] = {"history", "mail"};

// "<kind>-<digits>" of a run's folder, or "run-<digits>.lock": the digits, else empty.
std::string RunNumber(const std::string& name, bool* isLock)
{
    std::string rest = name;
    *isLock = false;
    const std::string lockPrefix = kLockPrefix;
    const std::string lockSuffix = kLockSuffix;
    if (rest.size() > lockPrefix.size() + lockSuffix.size() && rest.compare(0, lockPrefix.size(), lockPrefix) == 0 &&
        rest.compare(rest.size() - lockSuffix.size(), lockSuffix.size(), lockSuffix) == 0) {
        *isLock = true;
        rest = rest.substr(lockPrefix.size(), rest.size() - lockPrefix.size() - lockSuffix.size());
    } else {
        const size_t dash = rest.rfind('-');
        if (dash == std::string::npos) return std::string();
        bool known = false;
        for (const char* kind : kKinds) known = known || rest.compare(0, dash, kind) == 0;
        if (!known) return std::string();
        rest = rest.substr(dash + 1);
    }
    if (rest.empty() || rest.size() > 10) return std::string();
    for (char c : rest)
        if (c < '0' || c > '9') return std::string();
    return rest;
}

} // namespace

std::string WorkingFiles::Root()
{
    std::lock_guard<std::mutex> hold(gLock);
    return RootLocked();
}

std::string WorkingFiles::RunFolder(const std::string& kind)
{
    std::lock_guard<std::mutex> hold(gLock);
    if (kind.empty() || kind.find('/') != std::string::npos) return std::string();
    const std::string root = RootLocked();
    if (root.empty() || !TakeRunLock(root)) return std::string();
    const std::string folder = root + "/" + kind + "-" + std::to_string(::getpid());
    if (!gMadeFolders.count(kind)) {
        // Whatever stands under this run's name was left by an earlier run with the same number.
        RemoveAll(folder);
        if (::mkdir(folder.c_str(), 0700) != 0) return std::string();
        gMadeFolders.insert(kind);
        if (!gExitRegistered) gExitRegistered = std::atexit(EndRun) == 0;
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::string();
    return folder;
}

int32_t WorkingFiles::RemoveStale()
{
    std::lock_guard<std::mutex> hold(gLock);
    const std::string root = RootLocked();
    if (root.empty()) return 0;
    const std::string self = std::to_string(::getpid());
    std::error_code error;
    std::set<std::string> numbers;
    for (const fs::directory_entry& entry : fs::directory_iterator(root, error)) {
        bool isLock = false;
        const std::string number = RunNumber(entry.path().filename().string(), &isLock);
        if (!number.empty()) numbers.insert(number);
    }
    int32_t removed = 0;
    for (const std::string& number : numbers) {
        const std::string lockPath = LockPath(root, number);
        int fd = -1;
        if (number == self) {
            if (gLockFd >= 0) {
                // Ours: only folders this run did not make are an earlier run's.
                for (const fs::directory_entry& entry : fs::directory_iterator(root, error)) {
                    bool isLock = false;
                    const std::string name = entry.path().filename().string();
                    if (RunNumber(name, &isLock) != number || isLock) continue;
                    if (!gMadeFolders.count(name.substr(0, name.size() - number.size() - 1))) {
                        RemoveAll(entry.path().string());
                        ++removed;
                    }
                }
                continue;
            }
        } else {
            fd = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
            // A lock someone holds is a run alive.
            if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                ::close(fd);
                continue;
            }
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(root, error)) {
            bool isLock = false;
            if (RunNumber(entry.path().filename().string(), &isLock) != number || isLock) continue;
            RemoveAll(entry.path().string());
            ++removed;
        }
        (void)::unlink(lockPath.c_str());
        if (fd >= 0) ::close(fd);
    }
    return removed;
}

void WorkingFiles::RemoveRunFolder(const std::string& kind)
{
    std::lock_guard<std::mutex> hold(gLock);
    const std::string root = RootLocked();
    if (root.empty() || !gMadeFolders.count(kind)) return;
    RemoveAll(root + "/" + kind + "-" + std::to_string(::getpid()));
    gMadeFolders.erase(kind);
}

void WorkingFiles::SetRootForTests(const std::string& root)
{
    std::lock_guard<std::mutex> hold(gLock);
    if (gLockFd >= 0) {
        (void)::unlink(gLockPath.c_str());
        ::close(gLockFd);
        gLockFd = -1;
    }
    gMadeFolders.clear();
    gRootOverride = root;
    gOverridden = !root.empty();
}

} // namespace platform
