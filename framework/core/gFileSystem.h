#pragma once
// Shell and file-system helpers: existence tests, deletion, folder creation, the user's special
// folders, folder listings with shortcuts followed, opening documents, programs and web addresses, and
// the same tests for texts in the relative notation ("Resources:Languages", base 0 the program folder,
// any other base the support folder). Every path text reaches the file system through gNativePath, so
// '\\' and '/' both separate and ".." is resolved; the process's current folder is never changed.
//
// Texts that come from users or the network must be reduced to a plain name by the caller before
// they are joined to a folder here: a ".." component climbs out of the folder it was meant for.
#include <cstdint>

#include "framework/core/gCArray.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFolderRef.h"
#include "framework/core/gCString.h"

class gCFile;

// Opening with the associated program: a document, or an http, https or mailto address. A program
// file is opened as a document too, never started. 0, or 9 (not found), 6 (no program for it,
// refused, no access, no opener, or the desktop's opener ran and could not open it), 25 (the opener
// is not a program the system can run), 5 (no memory).
[[nodiscard]] int32_t gShellExecute(gCString file, gCString params);
[[nodiscard]] int32_t gShellOpen(gCString target);
// Whether the desktop's opener that the two above hand documents and addresses to is installed.
bool gShellHasOpener();
// A launch result of the shell (platform::Shell::OpenResult) as a result code: 0 for success and for
// the values no code stands for.
[[nodiscard]] int32_t gMapOpenResult(int32_t result);
// Starts a program file with parameters (split at spaces outside double quotes), the one explicit
// way to run one. 0, or 9 (not found), 6 (not a program file or no access), 5 (no memory), 25 (not
// a program the system can run).
[[nodiscard]] int32_t gStartProgram(gCString program, gCString params);

// Anything exists at the full path / a folder exists there.
bool gFileExists(const gCBasePath* path);
// The last modification (nanoseconds since the epoch) and the size of the regular file at a path
// text; false for a folder, anything else that is no regular file, or a file that cannot be read.
struct gFileStatus {
    int64_t modified = 0;
    int64_t size = 0;
};
[[nodiscard]] bool gReadFileStatus(const gCString& path, gFileStatus* out);
bool gFolderExists(const gCBasePath* path);
// Deletes a file: 0, or 16.
[[nodiscard]] int32_t gDeleteFile(gCString text);
[[nodiscard]] int32_t gDeletePath(const gCBasePath* path);
// Makes every missing folder of the full path: 0, or 16 at the first level that can be neither found
// as a folder nor made (the levels made stay).
[[nodiscard]] int32_t gCreateFolderPath(const gCBasePath* path);

// The user's documents folder and this program's application-data folder: 0, or 24 (out unchanged).
[[nodiscard]] int32_t gGetDocumentsFolder(gCFolderRef* out);
[[nodiscard]] int32_t gGetAppDataFolder(gCFolderRef* out);
[[nodiscard]] int32_t gGetUserDataFolder(gCFolderRef* out);

// Shortcuts: a name ending in ".lnk" (exact case), and symbolic links, which are the shortcuts here.
bool gIsShortcut(gCString name);
// Resolves a shortcut into a new file or folder reference (exactly one slot set) and returns 0; 1 when
// it is no shortcut or its target is missing, 5 when a reference cannot be made (both slots null).
[[nodiscard]] int32_t gResolveShortcut(gCString linkPath, gCFRef** fileOut, gCFolderRef** folderOut);
// Appends a new reference for every file and sub-folder of the folder, sorted by name; shortcuts land
// as their targets (a broken one is skipped). Either array may be null. The caller owns the
// references. 0, 16 when the folder cannot be read, 5 when memory runs out.
[[nodiscard]] int32_t gListFolder(const gCFolderRef* folder, gCArray<gCFRef*>* files, gCArray<gCFolderRef*>* folders);

// Relative files: opens the file (gCFile access) named by a relative text: 0, 6 for an empty text, or
// the open's code. The existence test is true when the file (not a folder) opens for reading.
[[nodiscard]] int32_t gOpenRelativeFile(gCFile* file, gCString text, int32_t access, int32_t base);
bool gRelativeFileExists(gCString text, int32_t base);

// Relative folders.
bool gRelativeFolderExists(gCString text, int32_t base);
[[nodiscard]] int32_t gCreateRelativeFolder(gCString text, int32_t base);
