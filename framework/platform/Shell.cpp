#include "framework/platform/Shell.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <thread>

#include "framework/platform/FileDialogs.h"
#include "framework/platform/SharedLibrary.h"

extern char** environ;

namespace platform {
namespace {

bool IsFolder(const std::string& path)
{
    struct stat info{};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Changes to the file system take absolute paths only: a relative one would land wherever the
// process's current folder happens to be.
bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

void SleepMilliseconds(int ms)
{
    timespec ts{ms / 1000, long(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

int32_t SpawnErrorResult(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return Shell::kOpenFileNotFound;
    case EACCES:
    case EPERM:
        return Shell::kOpenAccessDenied;
    case ENOMEM:
    case EAGAIN:
        return Shell::kOpenNoMemory;
    case ENOEXEC:
    case ELIBBAD:
        return Shell::kOpenBadFormat;
    default:
        return Shell::kOpenNoAssociation;
    }
}

// A relative name must never look like an option to the program that receives it.
std::string AsArgument(const std::string& path) { return path[0] == '/' ? path : "./" + path; }

// The opener's exit status: 0 done, 2 the target does not exist; anything else (3 no program for
// it, 4 the program failed, a bad argument or a signal) is the opener's own failure, which the user
// is told as such, not as a request that was wrong.
int32_t OpenerExitResult(int status)
{
    if (!WIFEXITED(status)) return Shell::kOpenOpenerFailed;
    switch (WEXITSTATUS(status)) {
    case 0:
        return Shell::kOpenDone;
    case 2:
        return Shell::kOpenFileNotFound;
    default:
        return Shell::kOpenOpenerFailed;
    }
}

} // namespace

Shell& Shell::Real()
{
    static LinuxShell shell;
    return shell;
}

// ---- folders ------------------------------------------------------------------------------------------

std::string LinuxShell::ExecutableFolder()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // As the TIFF helper is found: by the kernel's name of the program, never by the current folder,
    // which may be anyone's (its resources, strings and stencils would be read from there).
    if (executableFolder_.empty()) executableFolder_ = KernelProgramFolder();
    return executableFolder_;
}

std::string LinuxShell::KernelProgramFolder() { return RunningProgramFolder(); }

std::string LinuxShell::Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string LinuxShell::HomeFolder()
{
    std::string home = Environment("HOME");
    if (home.empty()) {
        if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) home = entry->pw_dir;
    }
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return home;
}

bool LinuxShell::AppDataFolder(std::string* out)
{
    // $XDG_DATA_HOME when it is absolute (the rule of the base-directory convention), else
    // ~/.local/share. This is the folder every program keeps its data below: callers add the
    // maker's and the product's folders themselves, so the program's own data ends up in
    // ~/.local/share/Quillmoor Labs/Tintora 2/. Made on demand, as the data home always is.
    std::string base = Environment("XDG_DATA_HOME");
    if (base.empty() || base[0] != '/') {
        const std::string home = HomeFolder();
        if (home.empty()) return false;
        base = home + "/.local/share";
    }
    const std::string folder = WithSlash(base);
    if (!MakeFolderPath(folder)) return false;
    *out = folder;
    return true;
}

bool LinuxShell::DocumentsFolder(std::string* out)
{
    const std::string home = HomeFolder();
    if (home.empty()) return false;

    std::string config = Environment("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') config = home + "/.config";
    std::ifstream dirs(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(dirs, line)) {
        // XDG_DOCUMENTS_DIR="$HOME/Documents" or an absolute path in quotes; nothing is expanded but
        // a leading $HOME.
        static constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, kKey.size(), kKey) != 0) continue;
        std::string value = line.substr(start + kKey.size());
        if (value.size() < 2 || value.front() != '"') continue;
        const size_t close = value.find('"', 1);
        if (close == std::string::npos) continue;
        value = value.substr(1, close - 1);
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        if (!value.empty() && value[0] == '/' && IsFolder(value)) {
            *out = WithSlash(value);
            return true;
        }
    }
    if (IsFolder(home + "/Documents")) {
        *out = home + "/Documents/";
        return true;
    }
    *out = WithSlash(home);
    return true;
}

// ---- files and folders --------------------------------------------------------------------------------

bool LinuxShell::PathExists(const std::string& path)
{
    struct stat info{};
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

bool LinuxShell::FolderExists(const std::string& path) { return IsFolder(path); }

bool LinuxShell::MakeFolder(const std::string& path)
{
    if (!IsAbsolute(path)) return false;
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    return IsFolder(path);
}

bool LinuxShell::MakeFolderPath(const std::string& path)
{
    if (!IsAbsolute(path)) return false;
    // Every prefix that ends before a '/' (and the whole path), outermost first.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        if (path[i - 1] == '/') continue; // doubled separator
        const std::string prefix = path.substr(0, i);
        if (!IsFolder(prefix) && ::mkdir(prefix.c_str(), 0777) != 0 && !IsFolder(prefix)) return false;
    }
    return true;
}

bool LinuxShell::DeleteFile(const std::string& path)
{
    struct stat info{};
    if (!IsAbsolute(path) || ::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
    return ::unlink(path.c_str()) == 0;
}

bool LinuxShell::ListFolder(const std::string& path, std::vector<Entry>* entries)
{
    DIR* dir = path.empty() ? nullptr : ::opendir(path.c_str());
    if (!dir) return false;
    const std::string folder = WithSlash(path);
    std::vector<Entry> found;
    while (const dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        if (name == "." || name == "..") continue;
        Entry entry;
        entry.name = name;
        struct stat info{};
        if (::lstat((folder + name).c_str(), &info) != 0) continue; // vanished meanwhile
        entry.link = S_ISLNK(info.st_mode);
        entry.folder = S_ISDIR(info.st_mode);
        found.push_back(std::move(entry));
    }
    ::closedir(dir);
    // Byte order, so that menus built from a folder and tests are the same on every machine.
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    for (Entry& entry : found) entries->push_back(std::move(entry));
    return true;
}

bool LinuxShell::ResolveShortcut(const std::string& path, std::string* target, bool* folder)
{
    struct stat info{};
    if (path.empty() || ::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return false;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return false; // broken link
    std::string text = resolved;
    std::free(resolved);
    const bool isFolder = IsFolder(text);
    *target = isFolder ? WithSlash(text) : text;
    *folder = isFolder;
    return true;
}

bool LinuxShell::MakeShortcut(const std::string& target, const std::string& linkPath)
{
    return !target.empty() && IsAbsolute(linkPath) && ::symlink(target.c_str(), linkPath.c_str()) == 0;
}

// ---- opening ------------------------------------------------------------------------------------------

bool LinuxShell::LooksLikeAddress(const std::string& target)
{
    // scheme ":" with a scheme of two or more characters (a single letter is a drive).
    size_t i = 0;
    if (target.empty() || !std::isalpha(static_cast<unsigned char>(target[0]))) return false;
    while (i < target.size() &&
           (std::isalnum(static_cast<unsigned char>(target[i])) || target[i] == '+' || target[i] == '-' || target[i] == '.'))
        ++i;
    return i >= 2 && i < target.size() && target[i] == ':';
}

bool LinuxShell::IsAllowedAddress(const std::string& target)
{
    if (!LooksLikeAddress(target)) return false;
    std::string scheme = target.substr(0, target.find(':'));
    for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    // Control characters never belong in an address and could reach the opener's own parsing.
    for (unsigned char c : target)
        if (c < 0x20 || c == 0x7F) return false;
    if (scheme == "mailto") return target.size() > 7;
    if (scheme == "http" || scheme == "https") return target.compare(scheme.size(), 3, "://") == 0 && target.size() > scheme.size() + 3;
    return false;
}

std::vector<std::string> LinuxShell::SplitParameters(const std::string& parameters)
{
    std::vector<std::string> arguments;
    std::string current;
    bool inQuotes = false;
    bool any = false;
    for (char c : parameters) {
        if (c == '"') {
            inQuotes = !inQuotes;
            any = true;
        } else if ((c == ' ' || c == '\t') && !inQuotes) {
            if (any) arguments.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any) arguments.push_back(current);
    return arguments;
}

void LinuxShell::ReapChildren()
{
    std::lock_guard<std::mutex> lock(mutex_);
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [](int pid) {
                                       int status = 0;
                                       return ::waitpid(pid_t(pid), &status, WNOHANG) != 0;
                                   }),
                    children_.end());
}

int32_t LinuxShell::Spawn(const std::vector<std::string>& argv, bool opener) { return SpawnIn(argv, opener, std::string()); }

int32_t LinuxShell::SpawnIn(const std::vector<std::string>& argv, bool opener, const std::string& workingFolder)
{
    if (argv.empty()) return kOpenFileNotFound;
    std::vector<char*> args;
    for (const std::string& argument : argv) args.push_back(const_cast<char*>(argument.c_str()));
    args.push_back(nullptr);

    // The started program gets no terminal input of ours.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return kOpenNoMemory;
    (void)posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!workingFolder.empty() && posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str()) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return kOpenNoMemory;
    }
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        // A missing opener means no program is associated with anything.
        if (opener && error == ENOENT) return kOpenNoAssociation;
        return SpawnErrorResult(error);
    }

    if (opener) {
        for (int32_t waited = 0; waited < openerWaitMilliseconds; waited += 5) {
            int status = 0;
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid) return OpenerExitResult(status);
            if (done < 0) return kOpenDone;
            SleepMilliseconds(5);
        }
        WatchOpener(int(pid), argv.size() > 1 ? argv[1] : argv[0]);
        return kOpenDone;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    children_.push_back(int(pid));
    return kOpenDone;
}

std::string LinuxShell::PlainMailAddress(const std::string& address)
{
    const size_t query = address.find('?');
    if (query == std::string::npos) return address;
    std::string plain = address.substr(0, query);
    const std::string fields = address.substr(query + 1);
    char separator = '?';
    size_t start = 0;
    while (start <= fields.size()) {
        size_t end = fields.find('&', start);
        if (end == std::string::npos) end = fields.size();
        const std::string field = fields.substr(start, end - start);
        std::string key = field.substr(0, field.find('='));
        for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (key == "subject" || key == "body") {
            plain += separator;
            plain += field;
            separator = '&';
        }
        start = end + 1;
    }
    return plain;
}

void LinuxShell::SetLateOpenerAnswer(LateOpenerAnswer notice)
{
    std::lock_guard<std::mutex> lock(mutex_);
    lateOpenerAnswer_ = std::move(notice);
}

void LinuxShell::WatchOpener(int pid, const std::string& target)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!lateOpenerAnswer_) {
        children_.push_back(pid);
        return;
    }
    // The thread owns copies of all it uses: the shell may be gone when the opener ends. It waits in
    // waitpid, never polling, and ends with the opener.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOpenerAnswerMilliseconds);
    try {
        std::thread([pid, target, deadline, notice = lateOpenerAnswer_] {
            int status = 0;
            pid_t done = -1;
            while ((done = ::waitpid(pid_t(pid), &status, 0)) < 0 && errno == EINTR) {
            }
            if (done == pid_t(pid) && std::chrono::steady_clock::now() <= deadline)
                notice(target, OpenerExitResult(status));
        }).detach();
    } catch (...) {
        children_.push_back(pid); // no thread to be had: reaped later, unheard
    }
}

bool LinuxShell::HasOpener() { return !DesktopFileDialogs::FindProgram("xdg-open", Environment("PATH")).empty(); }

int32_t LinuxShell::Open(const std::string& target, const std::string& /*parameters*/)
{
    ReapChildren();
    if (target.empty()) return kOpenFileNotFound;

    if (target[0] != '/' && LooksLikeAddress(target)) {
        if (!IsAllowedAddress(target)) return kOpenNoAssociation;
        const bool mail = target.size() > 7 && ::strncasecmp(target.c_str(), "mailto:", 7) == 0;
        return Spawn({"xdg-open", mail ? PlainMailAddress(target) : target}, true);
    }

    struct stat info{};
    if (::stat(target.c_str(), &info) != 0) return errno == ENOENT ? kOpenFileNotFound : kOpenPathNotFound;
    return Spawn({"xdg-open", AsArgument(target)}, true);
}

int32_t LinuxShell::StartProgram(const std::string& program, const std::string& parameters)
{
    ReapChildren();
    if (program.empty()) return kOpenFileNotFound;
    struct stat info{};
    if (::stat(program.c_str(), &info) != 0) return errno == ENOENT ? kOpenFileNotFound : kOpenPathNotFound;
    if (!S_ISREG(info.st_mode) || ::access(program.c_str(), X_OK) != 0) return kOpenAccessDenied;
    std::vector<std::string> argv{AsArgument(program)};
    for (std::string& parameter : SplitParameters(parameters)) argv.push_back(std::move(parameter));
    return Spawn(argv, false);
}

int32_t LinuxShell::StartProgramArgv(const std::string& program, const std::vector<std::string>& arguments,
                                     const std::string& workingFolder)
{
    ReapChildren();
    if (program.empty()) return kOpenFileNotFound;
    struct stat info{};
    if (::stat(program.c_str(), &info) != 0) return errno == ENOENT ? kOpenFileNotFound : kOpenPathNotFound;
    if (!S_ISREG(info.st_mode) || ::access(program.c_str(), X_OK) != 0) return kOpenAccessDenied;
    std::vector<std::string> argv{AsArgument(program)};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return SpawnIn(argv, false, workingFolder);
}

bool LinuxShell::MakeExecutable(const std::string& path)
{
    struct stat info{};
    if (path.empty() || path[0] != '/' || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return ::chmod(path.c_str(), (info.st_mode & 07777) | S_IXUSR) == 0;
}

} // namespace platform
