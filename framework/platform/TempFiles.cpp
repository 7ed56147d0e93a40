/*
 * Makes one private folder per process on first request, reuses it for later calls, and removes it
 * at exit through a handler registered once. Unique files are created inside that folder or inside
 * one the caller names. The folder's path lives in gFolder under gFolderLock, so PrivateFolder and
 * RemovePrivateFolder can be called from any thread.
 */
#include "framework/platform/TempFiles.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex gFolderLock;
std::string gFolder;
bool gCleanupRegistered = false;

// A variable is used only when it holds an absolute path. A relative or empty value falls through
// to the next variable, and then to /tmp.
std::string BaseFolder()
{
    for (const char* name : {"TMPDIR", "TMP"}) {
        const char* value = std::getenv(name);
        if (value && *value == '/') return value;
    }
    return "/tmp";
}

void RemoveAtExit() { TempFiles::RemovePrivateFolder(); }

} // namespace

std::string TempFiles::PrivateFolder()
{
    std::lock_guard<std::mutex> hold(gFolderLock);
    if (!gFolder.empty()) return gFolder;
    std::string pattern = BaseFolder();
    while (pattern.size() > 1 && pattern.back() == '/') pattern.pop_back();
    pattern += "/tintora-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // On failure gFolder stays empty, so the next call tries again.
    if (!::mkdtemp(buffer.data())) return std::string(); // mkdtemp makes it 0700
    gFolder = buffer.data();
    // The exit handler is registered only once. After RemovePrivateFolder, a new folder made later
    // is still removed at exit.
    if (!gCleanupRegistered) gCleanupRegistered = std::atexit(RemoveAtExit) == 0;
    return gFolder;
}

int32_t TempFiles::CreateUnique(const std::string& folder, const std::string& prefix, const std::string& suffix,
                                std::string* path)
{
    if (!path) return 1;
    // An empty folder means the private folder; if that cannot be made, the call answers 1.
    const std::string where = folder.empty() ? PrivateFolder() : folder;
    if (where.empty() || prefix.find('/') != std::string::npos || suffix.find('/') != std::string::npos) return 1;
    std::string pattern = where + "/" + prefix + "XXXXXX" + suffix;
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkstemps opens with O_CREAT | O_EXCL and mode 0600, so an existing name or link is never used.
    const int fd = ::mkstemps(buffer.data(), int(suffix.size()));
    if (fd < 0) return 1;
    ::close(fd);
    *path = buffer.data();
    return 0;
}

void TempFiles::RemovePrivateFolder()
{
    std::lock_guard<std::mutex> hold(gFolderLock);
    if (gFolder.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(gFolder, ignored);
    // Clearing the path lets a later PrivateFolder make a fresh folder.
    gFolder.clear();
}

} // namespace platform
