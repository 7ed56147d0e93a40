#pragma once
// File services the standard library alone cannot give: 64-bit length and position of C library file
// streams, and the steps of a save that replaces a file whole (a new file beside the old one, then a
// rename over it), so that a failed save never leaves a damaged file behind.
#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

// The length in bytes of the open file behind a stream (what has been flushed to it); -1 on failure.
[[nodiscard]] int64_t FileLength(std::FILE* file);
// The position of a stream; -1 on failure.
[[nodiscard]] int64_t FileTell(std::FILE* file);
// Moves a stream to an absolute position (clearing its end-of-file indicator); false on failure.
[[nodiscard]] bool FileSeek(std::FILE* file, int64_t position);
// Opens an existing regular file as a C library stream for reading (alsoWrite: reading and writing),
// not inherited by started programs; null for anything else. A pipe or device is refused without
// waiting: opening a named pipe for reading would otherwise block until a writer comes.
[[nodiscard]] std::FILE* OpenRegularFile(const std::string& path, bool alsoWrite);
// Whether the open stream is a regular file: a folder opens for reading too, but every read fails.
[[nodiscard]] bool IsRegularFile(std::FILE* file);
// The last modification (nanoseconds since the epoch) and the size of the regular file at path, a
// link followed; false for anything else or when it cannot be read.
[[nodiscard]] bool RegularFileStatus(const std::string& path, int64_t* modifiedNanoseconds, int64_t* size);

// The file a save to target replaces: for a symbolic link the file it leads to, so the link survives
// the save; otherwise target itself.
[[nodiscard]] std::string SaveTargetOf(const std::string& target);
// The new file of a save that replaces a file whole. It is made in a folder of its own beside the
// target, this user's and, where the filesystem keeps access rights, closed to everyone else (0700):
// nobody else can change a name in there. (A filesystem that fixes every folder's owner and rights,
// a USB stick's or a network share's, keeps none to narrow; the save goes on there.) The folder is held
// open, so the file written is the file renamed over the target even when the folder's own name is
// swapped. What is left of it (file and folder) goes when it is removed or destroyed.
class FileBeside {
public:
    FileBeside() = default;
    ~FileBeside();
    FileBeside(const FileBeside&) = delete;
    FileBeside& operator=(const FileBeside&) = delete;

    // Makes the folder and in it a new empty file with the access rights of target when that is a
    // regular file (rights < 0; a link there lends none), or exactly the rights given (0644 say), and
    // opens it for reading and writing. The open stream (the caller closes it), or null. The file is
    // written through this stream only, never reopened by name. A file made before is removed first.
    [[nodiscard]] std::FILE* Create(const std::string& target, int32_t rights);
    // Forces the data of file (the stream Create gave) onto the disk and renames it over target in
    // one step: readers see the old file or the new one, never a part. false on failure; the target
    // is then as it was. The caller closes the file afterwards.
    [[nodiscard]] bool ReplaceTarget(std::FILE* file, const std::string& target);
    // Removes the file, unless it has replaced its target, and the folder.
    void Remove();
    [[nodiscard]] bool IsMade() const { return made_; }

    // The steps between which a name could be swapped by someone else; tests act there, through a
    // StepHookScope.
    enum class eStep : int32_t { kFileMade, kBeforeRename };
    using StepHook = void (*)(eStep step, const std::string& folder, const std::string& file);
    static StepHook stepHook;
    // Sets stepHook for its lifetime and puts the one before back, however the scope is left.
    class StepHookScope {
    public:
        explicit StepHookScope(StepHook hook) : previous_(stepHook) { stepHook = hook; }
        ~StepHookScope() { stepHook = previous_; }
        StepHookScope(const StepHookScope&) = delete;
        StepHookScope& operator=(const StepHookScope&) = delete;

    private:
        StepHook previous_;
    };

private:
    int folder_ = -1;        // the private folder, held open
    std::string folderPath_; // its name beside the target
    std::string fileName_;   // the file's name inside it
    bool made_ = false;      // the file is there and has not replaced its target
};

} // namespace platform
