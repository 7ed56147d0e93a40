/*
 * Shows the desktop's open and save dialogs by starting zenity, or kdialog when zenity is absent,
 * as a child program and turning its printed path into a FileDialogAnswer. Run finds the program
 * on the search path, asks TiesOf whether it can attach to the owner window, builds the argument
 * vector with ZenityArguments or KdialogArguments, and hands the trimmed output to Finish. TiesOf
 * caches each program's help-text probe in ties_, and told_ makes the missing-program message
 * appear at most once per object. Real hands out one static instance.
 */
#include "framework/platform/FileDialogs.h"

#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "framework/platform/ChildProgram.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/platform/SdlSupport.h"

namespace platform {
namespace {

// Splits a filter pattern at ';' and drops empty pieces, so "*.png;;*.jpg;" gives {"*.png",
// "*.jpg"} and an empty pattern gives none; the loop runs while start <= size so the piece after
// the last ';' is still taken.
std::vector<std::string> Patterns(const std::string& pattern)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= pattern.size()) {
        size_t end = pattern.find(';', start);
        if (end == std::string::npos) end = pattern.size();
        if (end > start) parts.push_back(pattern.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Joins the pieces with single spaces, e.g. "*.png;*.jpg" becomes "*.png *.jpg".
std::string JoinPatterns(const std::string& pattern)
{
    std::string joined;
    for (const std::string& part : Patterns(pattern)) {
        if (!joined.empty()) joined += ' ';
        joined += part;
    }
    return joined;
}

// The requested entry first (both programs preselect their first filter), then the others in order.
std::vector<const FileFilter*> FilterOrder(const FileDialogRequest& request)
{
    // A filterIndex of 0 or past the end adds no leading entry and keeps the original order; with
    // three filters and filterIndex 2 the order is 2, 1, 3.
    std::vector<const FileFilter*> order;
    const int32_t count = int32_t(request.filters.size());
    if (request.filterIndex >= 1 && request.filterIndex <= count) order.push_back(&request.filters[request.filterIndex - 1]);
    for (int32_t i = 0; i < count; ++i)
        if (i + 1 != request.filterIndex) order.push_back(&request.filters[i]);
    return order;
}

// Both programs split a filter at '|'; a name must not contain one.
std::string FilterName(std::string name)
{
    // '\n' is replaced as well, because KdialogArguments separates its filter entries with
    // newlines.
    for (char& c : name)
        if (c == '|' || c == '\n') c = '/';
    return name;
}

std::string StartPath(const FileDialogRequest& request)
{
    // A set initialFile wins over initialFolder.
    if (!request.initialFile.empty()) return request.initialFile;
    std::string folder = request.initialFolder;
    // The trailing '/' makes the path name the folder itself, with an empty file name.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

bool Matches(const FileFilter& filter, const std::string& name)
{
    // FNM_CASEFOLD lets "*.PNG" match "photo.png"; a filter with no patterns matches nothing.
    for (const std::string& part : Patterns(filter.pattern))
        if (::fnmatch(part.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
    return false;
}

} // namespace

FileDialogs& FileDialogs::Real()
{
    static DesktopFileDialogs dialogs;
    return dialogs;
}

// Walks a ':'-separated list and returns the first folder's entry that is a regular file the
// process may execute.
std::string DesktopFileDialogs::FindProgram(const std::string& name, const std::string& searchPath)
{
    size_t start = 0;
    while (start <= searchPath.size()) {
        size_t end = searchPath.find(':', start);
        if (end == std::string::npos) end = searchPath.size();
        // Only absolute folders: an empty or relative entry would run whatever lies in the current folder.
        if (end > start && searchPath[start] == '/') {
            std::string candidate = searchPath.substr(start, end - start);
            // "/usr/bin" and "/usr/bin/" both give "/usr/bin/zenity".
            if (candidate.back() != '/') candidate += '/';
            candidate += name;
            struct stat info{};
            if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return std::string();
}

std::vector<std::string> DesktopFileDialogs::ZenityArguments(const std::string& program, const FileDialogRequest& request,
                                                             const DialogParent& parent)
{
    const bool save = request.kind == FileDialogRequest::kSave;
    std::vector<std::string> argv{program, "--file-selection"};
    if (!request.title.empty()) argv.push_back("--title=" + request.title);
    // Both options appear only when an owner window was found and the program's help listed
    // --attach; --modal also needs its own help entry.
    if (parent.attachTo != 0) {
        if (parent.modal) argv.emplace_back("--modal");
        argv.push_back("--attach=" + std::to_string(parent.attachTo));
    }
    if (save) {
        argv.emplace_back("--save");
        argv.emplace_back("--confirm-overwrite");
    }
    const std::string start = StartPath(request);
    // Each filter becomes "name | patterns", the requested one first.
    if (!start.empty()) argv.push_back("--filename=" + start);
    for (const FileFilter* filter : FilterOrder(request))
        argv.push_back("--file-filter=" + FilterName(filter->name) + " | " + JoinPatterns(filter->pattern));
    return argv;
}

std::vector<std::string> DesktopFileDialogs::KdialogArguments(const std::string& program, const FileDialogRequest& request,
                                                              const DialogParent& parent)
{
    const bool save = request.kind == FileDialogRequest::kSave;
    std::vector<std::string> argv{program};
    if (parent.attachTo != 0) {
        argv.emplace_back("--attach");
        argv.push_back(std::to_string(parent.attachTo));
    }
    if (!request.title.empty()) argv.insert(argv.end(), {"--title", request.title});
    argv.emplace_back(save ? "--getsavefilename" : "--getopenfilename");
    std::string start = StartPath(request);
    // A positional argument here: a relative path must not read as an option.
    if (start.empty() || start[0] == '-') start.insert(0, "./");
    // An empty start became "./" above; it is passed as "." so kdialog opens in the current
    // folder.
    if (start == "./") start = ".";
    argv.push_back(start);
    std::string filter;
    for (const FileFilter* entry : FilterOrder(request)) {
        if (!filter.empty()) filter += '\n';
        // Entries take the form "patterns|name", one per line, the requested one first; no filter
        // argument is added when there are no filters.
        filter += JoinPatterns(entry->pattern) + "|" + FilterName(entry->name);
    }
    if (!filter.empty()) argv.push_back(filter);
    return argv;
}

FileDialogAnswer DesktopFileDialogs::Finish(const FileDialogRequest& request, std::string chosen)
{
    FileDialogAnswer answer;
    answer.outcome = FileDialogAnswer::kChosen;
    const size_t slash = chosen.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // A dot counts only when one lies in the name part, so "/a.b/file" has no extension, while
    // "/x/pic.tar.gz" takes its last dot.
    const size_t dot = chosen.find('.', nameStart) == std::string::npos ? std::string::npos : chosen.rfind('.');
    if (dot != std::string::npos && dot + 1 == chosen.size()) {
        // A name typed with a final '.' asks for no extension: the caller decides.
        answer.extensionOffset = 0;
    } else if (dot != std::string::npos) {
        // "/x/pic.tar.gz" gives an offset of 11, pointing at "gz".
        answer.extensionOffset = int32_t(dot + 1);
    } else if (request.kind == FileDialogRequest::kSave && !request.defaultExtension.empty()) {
        // For a save of "/x/pic" with default "png", the path becomes "/x/pic.png" and the offset
        // is 7.
        chosen += '.';
        answer.extensionOffset = int32_t(chosen.size());
        chosen += request.defaultExtension;
    }

    const std::string name = chosen.substr(nameStart);
    const int32_t count = int32_t(request.filters.size());
    // The requested index is passed back as given whenever filters exist, even when it is 0 or out
    // of range.
    answer.filterIndex = count > 0 ? request.filterIndex : 0;
    // A name without extension says nothing of its type: the requested entry stays.
    const bool requestedMatches =
        request.filterIndex >= 1 && request.filterIndex <= count && Matches(request.filters[request.filterIndex - 1], name);
    // With filters {PNG "*.png", JPEG "*.jpg"}, requested 1 and the name "a.jpg", the answer
    // becomes 2; if no filter matches, the requested index stays.
    if (answer.extensionOffset != 0 && !requestedMatches) {
        for (int32_t i = 0; i < count; ++i) {
            if (Matches(request.filters[i], name)) {
                answer.filterIndex = i + 1;
                break;
            }
        }
    }
    answer.path = std::move(chosen);
    return answer;
}

DialogParent DesktopFileDialogs::SupportedTies(const std::string& help, bool zenity)
{
    DialogParent ties;
    // Any non-zero window stands for "attaching is possible"; the caller puts the real one in.
    ties.attachTo = help.find("--attach") != std::string::npos ? 1 : 0;
    // kdialog's attached dialog is modal to its parent by itself.
    ties.modal = zenity ? help.find("--modal") != std::string::npos : false;
    return ties;
}

DialogParent DesktopFileDialogs::TiesOf(const std::string& program, bool zenity)
{
    // A probe is cached per program path, including a failed one, so each path's help runs at most
    // once per object.
    auto found = ties_.find(program);
    if (found != ties_.end()) return found->second;
    // A program that does not list an option would refuse it and show no dialog at all.
    const ProgramRun help = RunProgram({program, zenity ? "--help-general" : "--help"});
    const DialogParent ties = help.error == 0 ? SupportedTies(help.output, zenity) : DialogParent{};
    ties_[program] = ties;
    return ties;
}

uint64_t DesktopFileDialogs::OwnerWindow(const void* owner)
{
    // The owner pointer's value, cut to 32 bits, is handed to sdl::X11WindowId.
    return owner ? sdl::X11WindowId(uint32_t(reinterpret_cast<uintptr_t>(owner))) : 0;
}

void DesktopFileDialogs::TellMissingProgram(const void* owner)
{
    // Only the first call shows the message; the box's answer is ignored.
    if (told_) return;
    told_ = true;
    (void)MessageBoxes::Get().Show(owner,
                                   "Files are chosen in a dialog of the desktop, and no dialog program was found. "
                                   "Please install the package \"zenity\" (or \"kdialog\") and try again.",
                                   "File dialogs", MessageBoxes::kOk);
}

FileDialogAnswer DesktopFileDialogs::Run(const FileDialogRequest& request)
{
    // An empty searchPath stands for the process's PATH.
    const std::string search = ProgramSearchPath(searchPath);
    const uint64_t ownerWindow = OwnerWindow(request.owner);
    // The dialog is kept above the owner and modal to it: a click on the owner no longer raises the
    // owner over a dialog that waits for an answer.
    auto parentFor = [&](const std::string& program, bool zenity) {
        DialogParent parent;
        // Without an owner window the help probe is skipped altogether.
        if (ownerWindow == 0) return parent;
        parent = TiesOf(program, zenity);
        // Replaces the placeholder 1 from SupportedTies with the owner's real window.
        if (parent.attachTo != 0) parent.attachTo = ownerWindow;
        return parent;
    };
    std::vector<std::string> argv;
    if (std::string zenity = FindProgram("zenity", search); !zenity.empty()) {
        argv = ZenityArguments(zenity, request, parentFor(zenity, true));
    } else if (std::string kdialog = FindProgram("kdialog", search); !kdialog.empty()) {
        argv = KdialogArguments(kdialog, request, parentFor(kdialog, false));
    } else {
        TellMissingProgram(request.owner);
        // A default answer is kCancelled, the outcome the header promises when neither program is
        // installed.
        return FileDialogAnswer{};
    }

    const ProgramRun run = RunProgram(argv, request.whileOpen);
    FileDialogAnswer failed;
    failed.outcome = FileDialogAnswer::kFailed;
    if (run.error != 0) {
        // A nonzero error means the child program could not be run at all.
        failed.error = FileDialogAnswer::kInitialization;
        return failed;
    }
    std::string chosen = run.output;
    while (!chosen.empty() && (chosen.back() == '\n' || chosen.back() == '\r')) chosen.pop_back();
    // Both programs end with 1 when the user cancels.
    if (run.exitCode == 1 || (run.exitCode == 0 && chosen.empty())) return FileDialogAnswer{};
    if (run.exitCode != 0) {
        failed.error = FileDialogAnswer::kDialogFailure;
        return failed;
    }
    return Finish(request, std::move(chosen));
}

} // namespace platform
