#pragma once
// The open and save dialogs of the desktop. The real service runs zenity, else kdialog, as a child
// process (an argument vector, never a command interpreter) and waits for its answer, tied to the
// owner window where the program can be (kept above it, modal) and serving the caller meanwhile; when
// neither is installed every dialog answers "cancelled" and the user is told once which package to
// install. Tests install ScriptedFileDialogs. Texts and paths are UTF-8.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/platform/ServiceSlot.h"

namespace platform {

// One entry of a dialog's filter: the text the user sees and its patterns, separated by ';'.
struct FileFilter {
    std::string name;
    std::string pattern;
    bool operator==(const FileFilter&) const = default;
};

struct FileDialogRequest {
    enum Kind : int32_t { kOpen = 0, kSave = 1 };

    Kind kind = kOpen;
    const void* owner = nullptr; // the native window the dialog belongs to, or null
    std::string title;           // in the user's language; empty: the dialog program's own
    std::string initialFile;     // the dialog opens on this file, when set
    std::string initialFolder;   // else in this folder, when set
    std::vector<FileFilter> filters;
    int32_t filterIndex = 0;      // 1-based entry shown first; 0 for none
    std::string defaultExtension; // save: added (with its '.') to a chosen name without an extension
    // Called over and over on the caller's thread while the dialog is open, so that the owner window
    // keeps repainting and answering the window system; may be empty.
    std::function<void()> whileOpen;
};

// How a dialog program's window is tied to the owner window: kept above it (the owner's X11 window,
// 0 for none) and modal to it.
struct DialogParent {
    uint64_t attachTo = 0;
    bool modal = false;
};

struct FileDialogAnswer {
    enum Outcome : int32_t { kChosen = 0, kCancelled = 1, kFailed = 2 };
    // Why a dialog failed, numbered as the framework's callers map them.
    enum Error : int32_t { kNoError = 0, kInitialization = 2, kDialogFailure = 0xFFFF };

    Outcome outcome = kCancelled;
    int32_t error = kNoError;
    std::string path;
    int32_t filterIndex = 0;     // 1-based entry the chosen file belongs to; 0 without filters
    int32_t extensionOffset = 0; // byte offset of the extension (after its '.'); 0 when the name has none
};

class FileDialogs : public ServiceSlot<FileDialogs> {
public:
    virtual ~FileDialogs() = default;

    // Shows the dialog and returns when it closes (running request.whileOpen meanwhile).
    virtual FileDialogAnswer Run(const FileDialogRequest& request) = 0;
    // The folder of the system's own files, into which nothing is saved; false when there is none.
    [[nodiscard]] virtual bool SystemFolder(std::string* out) { return false; }

    static FileDialogs& Real();
};

// zenity or kdialog, found on the search path.
class DesktopFileDialogs : public FileDialogs {
public:
    FileDialogAnswer Run(const FileDialogRequest& request) override;

    // The argument vectors of the two programs (argv[0] is the program's path), tied to the parent.
    static std::vector<std::string> ZenityArguments(const std::string& program, const FileDialogRequest& request,
                                                    const DialogParent& parent = {});
    static std::vector<std::string> KdialogArguments(const std::string& program, const FileDialogRequest& request,
                                                     const DialogParent& parent = {});
    // Which ties a program's help text (zenity --help-general, kdialog --help) says it takes.
    static DialogParent SupportedTies(const std::string& help, bool zenity);
    // What a chosen name becomes: for a save, a name without extension gets the default one, and a
    // name ending with '.' keeps none; the filter is the requested one when it matches the name, else
    // the first that does, else the requested one.
    static FileDialogAnswer Finish(const FileDialogRequest& request, std::string chosen);
    // The full path of a program in the folders of a search path text; empty when it is in none.
    static std::string FindProgram(const std::string& name, const std::string& searchPath);

    // The folders searched for the programs; empty: the process's PATH.
    std::string searchPath;

protected:
    // Told once when neither program exists.
    virtual void TellMissingProgram(const void* owner);
    // The owner's X11 window; 0 when it has none.
    virtual uint64_t OwnerWindow(const void* owner);

private:
    // The ties the program takes, asked of it once per program.
    DialogParent TiesOf(const std::string& program, bool zenity);

    bool told_ = false;
    std::map<std::string, DialogParent> ties_;
};

// Test double: records every request and answers from a script (cancelled when it has run out).
class ScriptedFileDialogs : public FileDialogs {
public:
    FileDialogAnswer Run(const FileDialogRequest& request) override
    {
        requests.push_back(request);
        if (answers.empty()) return FileDialogAnswer{};
        FileDialogAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool SystemFolder(std::string* out) override
    {
        if (systemFolder.empty()) return false;
        *out = systemFolder;
        return true;
    }

    std::deque<FileDialogAnswer> answers;
    std::vector<FileDialogRequest> requests;
    std::string systemFolder;
};

} // namespace platform
