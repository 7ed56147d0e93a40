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
// Creates a new empty file with a name no other file has, in the folder of target, with the access
// rights of target when it is a regular file (rights < 0; a link there lends none), or exactly the
// rights given (0644 say), and opens it for reading and writing. The open stream (its name in *path),
// or null when none can be made. The file is written through this stream only, never reopened by name.
[[nodiscard]] std::FILE* CreateFileBeside(const std::string& target, int32_t rights, std::string* path);
// Forces the data of the open file made by CreateFileBeside onto the disk and renames it (from) over
// target in one step, only while from still names that very file: readers see the old file or the
// new one, never a part. false on failure; the two names are then as they were. The caller closes
// the file afterwards.
[[nodiscard]] bool ReplaceFileWith(std::FILE* file, const std::string& from, const std::string& target);

} // namespace platform
