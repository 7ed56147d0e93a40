#pragma once
// The restart painting: when a session ends (the desktop logs out or asks the program to quit) with
// a changed painting, it is saved as "TZRestart.tzp" in the support folder with a note beside it,
// "TZRestart.txt", naming the painting and the file it belonged to. The next start takes it up again.
// The note is two UTF-8 lines: the painting's name, then its file's full path (empty for a painting
// that was never saved).
#include <cstdint>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCString.h"

class gCFolderRef;

inline constexpr const char16_t* kRestartPaintingFile = u"TZRestart.tzp";
inline constexpr const char16_t* kRestartNoteFile = u"TZRestart.txt";

struct CRestartOrigin {
    gCString name;
    gCString path; // empty: the painting had no file
};

// The restart painting's and its note's references in the support folder.
gCFRef gRestartPaintingRef(const gCFolderRef& support);
gCFRef gRestartNoteRef(const gCFolderRef& support);
// Writes the note: 0, or the failing step's code.
[[nodiscard]] int32_t gWriteRestartOrigin(const gCFolderRef& support, const CRestartOrigin& origin);
// Reads the note; false when there is none or it cannot be read (origin is then untouched). A note
// larger than two long paths is no note.
bool gReadRestartOrigin(const gCFolderRef& support, CRestartOrigin* origin);
// Removes the restart painting and its note.
void gRemoveRestartPainting(const gCFolderRef& support);
