#pragma once
// The desktop shell and the file system as the framework sees them: the program's own folder, the
// user's special folders, existence tests, folder creation, deletion and listing, shortcuts (symbolic
// links) and opening documents, web addresses and programs. Every path is UTF-8 and absolute (the
// framework resolves its own path texts before they get here); creating, deleting and linking refuse
// relative paths. Nothing here changes the process's current folder, and nothing is ever handed to a
// command interpreter.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "framework/platform/ServiceSlot.h"

namespace platform {

class Shell : public ServiceSlot<Shell> {
public:
    // Results of Open, numbered as the framework's callers expect launch results.
    enum OpenResult : int32_t {
        kOpenFileNotFound = 2,
        kOpenPathNotFound = 3,
        kOpenAccessDenied = 5,
        kOpenNoMemory = 8,
        kOpenBadFormat = 11,
        // The desktop's opener ran and could not open the target: it found no program for it, or
        // that program failed.
        kOpenOpenerFailed = 30,
        kOpenNoAssociation = 31,
        kOpenDone = 33, // anything above 32 is success
    };

    struct Entry {
        std::string name;   // the entry's own name, never "." or ".."
        bool folder = false; // a folder (for a link: the link itself is no folder)
        bool link = false;   // a symbolic link (a shortcut)
    };

    virtual ~Shell() = default;

    // The folder of the program file, ending with '/'; empty when the system cannot tell it. Nothing
    // is then looked for beside the program: the current folder is never taken for it.
    virtual std::string ExecutableFolder() = 0;
    // The user's application-data folder (the data home that programs keep their folders in, not
    // this program's own folder below it) and the documents folder, ending with '/'; false when
    // there is none.
    [[nodiscard]] virtual bool AppDataFolder(std::string* out) = 0;
    [[nodiscard]] virtual bool DocumentsFolder(std::string* out) = 0;

    // Anything (file or folder) exists at the path.
    virtual bool PathExists(const std::string& path) = 0;
    virtual bool FolderExists(const std::string& path) = 0;
    // Makes one folder; true when it is there afterwards.
    [[nodiscard]] virtual bool MakeFolder(const std::string& path) = 0;
    // Makes the folder and every missing parent; false at the first level that can be neither found
    // as a folder nor made (the levels made so far stay).
    [[nodiscard]] virtual bool MakeFolderPath(const std::string& path) = 0;
    // Removes a file (not a folder); true on success.
    [[nodiscard]] virtual bool DeleteFile(const std::string& path) = 0;
    // The entries of a folder sorted by name in byte order; false when it cannot be read.
    [[nodiscard]] virtual bool ListFolder(const std::string& path, std::vector<Entry>* entries) = 0;
    // The target of a shortcut (symbolic link), made absolute, and whether it is a folder; false when
    // the path is no link or its target does not exist.
    [[nodiscard]] virtual bool ResolveShortcut(const std::string& path, std::string* target, bool* folder) = 0;
    // Makes a shortcut at linkPath that points to target.
    [[nodiscard]] virtual bool MakeShortcut(const std::string& target, const std::string& linkPath) = 0;

    // Opens a document with its associated program, or a web address (http, https and mailto only)
    // in the user's browser or mail program, through the desktop's opener; the parameters are not
    // used. A document is never started itself, whatever its access rights say (files on some
    // drives all look executable, and a script sent as a document would run). A mail address carries
    // only its recipients, subject and body. Returns an OpenResult: kOpenNoAssociation for an
    // address it refuses and without an opener, kOpenOpenerFailed when the opener answers that it
    // could not open the target.
    [[nodiscard]] virtual int32_t Open(const std::string& target, const std::string& parameters) = 0;
    // Starts a program file with the parameters (split into arguments at spaces outside double
    // quotes). Returns an OpenResult.
    [[nodiscard]] virtual int32_t StartProgram(const std::string& program, const std::string& parameters) = 0;
    // Starts a program file with exactly these arguments after it (argv[1]...), in the working folder
    // when one is given. Returns an OpenResult.
    [[nodiscard]] virtual int32_t StartProgramArgv(const std::string& program, const std::vector<std::string>& arguments,
                                                   const std::string& workingFolder)
    {
        (void)program, (void)arguments, (void)workingFolder;
        return kOpenNoAssociation;
    }
    // Gives the file its owner's execute right (the others' rights stay); false when it cannot.
    [[nodiscard]] virtual bool MakeExecutable(const std::string& path)
    {
        (void)path;
        return false;
    }
    // Whether the desktop's opener (xdg-open) is installed, so that a failed Open can name the
    // missing program rather than leave the user with a bare failure.
    virtual bool HasOpener() { return true; }

    // An opener still running when Open returned answers later: a cold desktop takes its time, and
    // its failure must still be told. The notice hears the target as the opener got it and the
    // OpenResult of its answer, on a thread of its own; it is kept for every later Open. None set:
    // a late answer is not heard (the opener is only reaped).
    using LateOpenerAnswer = std::function<void(const std::string& target, int32_t result)>;
    virtual void SetLateOpenerAnswer(LateOpenerAnswer notice) { (void)notice; }

    static Shell& Real();
};

// The Linux shell. Doubles derive from it to replace single answers.
class LinuxShell : public Shell {
public:
    std::string ExecutableFolder() override;
    [[nodiscard]] bool AppDataFolder(std::string* out) override;
    [[nodiscard]] bool DocumentsFolder(std::string* out) override;
    bool PathExists(const std::string& path) override;
    bool FolderExists(const std::string& path) override;
    [[nodiscard]] bool MakeFolder(const std::string& path) override;
    [[nodiscard]] bool MakeFolderPath(const std::string& path) override;
    [[nodiscard]] bool DeleteFile(const std::string& path) override;
    [[nodiscard]] bool ListFolder(const std::string& path, std::vector<Entry>* entries) override;
    [[nodiscard]] bool ResolveShortcut(const std::string& path, std::string* target, bool* folder) override;
    [[nodiscard]] bool MakeShortcut(const std::string& target, const std::string& linkPath) override;
    [[nodiscard]] int32_t Open(const std::string& target, const std::string& parameters) override;
    [[nodiscard]] int32_t StartProgram(const std::string& program, const std::string& parameters) override;
    [[nodiscard]] int32_t StartProgramArgv(const std::string& program, const std::vector<std::string>& arguments,
                                           const std::string& workingFolder) override;
    [[nodiscard]] bool MakeExecutable(const std::string& path) override;
    bool HasOpener() override;
    void SetLateOpenerAnswer(LateOpenerAnswer notice) override;

    // Whether a target text is a web address (a scheme followed by ':'), and whether its scheme is
    // one the shell opens.
    static bool LooksLikeAddress(const std::string& target);
    static bool IsAllowedAddress(const std::string& target);
    // Splits parameters into arguments: spaces separate, double quotes group, nothing else is special.
    static std::vector<std::string> SplitParameters(const std::string& parameters);
    // A mail address with only its recipients and its subject and body fields: other fields (files
    // to attach among them, which some mail programs honour) are dropped.
    static std::string PlainMailAddress(const std::string& address);

    // How long the UI thread waits for an early verdict of the opener (xdg-open): a missing file or
    // program shows within this; an opener still running then is heard out later (SetLateOpenerAnswer).
    static constexpr int32_t kOpenerWaitMilliseconds = 200;
    int32_t openerWaitMilliseconds = kOpenerWaitMilliseconds; // tests on a busy machine allow more
    // How long after its start an opener's answer is still the answer to the request: a cold desktop
    // under load takes about half a second to fail. An opener that runs the program itself ends when
    // that program does, perhaps hours later; its exit status then says nothing about the request.
    static constexpr int32_t kOpenerAnswerMilliseconds = 20000;

protected:
    // Starts a program by name (searched on PATH when it has no '/') with the argument vector and
    // returns an OpenResult. For the opener (xdg-open), an early exit status (within a moment) is
    // mapped too; an opener still running is heard out or reaped later (WatchOpener).
    [[nodiscard]] virtual int32_t Spawn(const std::vector<std::string>& argv, bool opener);
    // Home folder from $HOME (ending without '/'); empty when unknown.
    virtual std::string HomeFolder();
    // A variable of the environment, empty when unset.
    virtual std::string Environment(const char* name);
    // The program's folder as the kernel names it (RunningProgramFolder); empty when it cannot.
    virtual std::string KernelProgramFolder();

private:
    // Spawn, with the child's working folder (none: ours).
    [[nodiscard]] int32_t SpawnIn(const std::vector<std::string>& argv, bool opener, const std::string& workingFolder);
    // Collects the children that have ended, without waiting (no signal handler is involved).
    void ReapChildren();
    // An opener still running: heard out on a thread of its own when a notice is set, else reaped
    // later as started programs are.
    void WatchOpener(int pid, const std::string& target);

    std::mutex mutex_;
    std::string executableFolder_;
    std::vector<int> children_; // started programs not yet reaped
    LateOpenerAnswer lateOpenerAnswer_;
};

// Test double: fixed folders and a record of every Open; the file-system calls stay real (tests point
// them at a temporary folder).
class FakeShell : public LinuxShell {
public:
    struct Opened {
        std::string target;
        std::string parameters;
    };

    std::string ExecutableFolder() override { return executableFolder; }
    bool AppDataFolder(std::string* out) override
    {
        if (appDataFolder.empty()) return false;
        *out = appDataFolder;
        return true;
    }
    bool DocumentsFolder(std::string* out) override
    {
        if (documentsFolder.empty()) return false;
        *out = documentsFolder;
        return true;
    }
    int32_t Open(const std::string& target, const std::string& parameters) override
    {
        opened.push_back(Opened{target, parameters});
        return openResult;
    }
    int32_t StartProgram(const std::string& program, const std::string& parameters) override
    {
        started.push_back(Opened{program, parameters});
        return openResult;
    }
    int32_t StartProgramArgv(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& workingFolder) override
    {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        startedArgv.push_back(StartedArgv{argv, workingFolder});
        return openResult;
    }
    bool MakeExecutable(const std::string& path) override
    {
        madeExecutable.push_back(path);
        return makeExecutableResult;
    }
    bool HasOpener() override { return hasOpener; }
    void SetLateOpenerAnswer(LateOpenerAnswer notice) override { lateOpenerAnswer = std::move(notice); }

    std::string executableFolder = "/opt/tintora/";
    std::string appDataFolder;
    std::string documentsFolder;
    std::vector<Opened> opened;
    std::vector<Opened> started;
    struct StartedArgv {
        std::vector<std::string> argv; // the program first
        std::string workingFolder;
    };
    std::vector<StartedArgv> startedArgv;
    std::vector<std::string> madeExecutable;
    bool makeExecutableResult = true;
    bool hasOpener = true;
    int32_t openResult = kOpenDone;
    LateOpenerAnswer lateOpenerAnswer; // the notice set, for tests to answer late through
};

} // namespace platform
