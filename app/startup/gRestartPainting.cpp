/*
 * Finds the restart painting and its note in the support folder and writes, reads and removes
 * them. The note is written as two newline-ended lines and read back only when its size passes a
 * limit and both lines are present.
 */
#include "app/startup/gRestartPainting.h"

#include <fstream>
#include <string>

#include "framework/core/gFileSystem.h"
#include "framework/core/gResult.h"

namespace {

// Far more than a name and a path can be: anything larger is not a note this program wrote.
constexpr std::streamoff kMaxNoteBytes = 64 * 1024;

gCFRef InSupport(const gCFolderRef& support, const char16_t* name)
{
    gCFRef file;
    support.GetFileRef(gCString(name), &file);
    return file;
}

} // namespace

gCFRef gRestartPaintingRef(const gCFolderRef& support) { return InSupport(support, kRestartPaintingFile); }

gCFRef gRestartNoteRef(const gCFolderRef& support) { return InSupport(support, kRestartNoteFile); }

int32_t gWriteRestartOrigin(const gCFolderRef& support, const CRestartOrigin& origin)
{
    // Truncation keeps a shorter note from ending in bytes of an older, longer one.
    std::ofstream out(gRestartNoteRef(support).FullPath().ToUtf8(), std::ios::binary | std::ios::trunc);
    if (!out) return kResultCreateFailed;
    out << origin.name.ToUtf8() << '\n' << origin.path.ToUtf8() << '\n';
    out.close();
    // The stream is checked after close, so a failure while flushing counts as a write failure.
    return out ? kResultSuccess : kResultReadWriteFailed;
}

bool gReadRestartOrigin(const gCFolderRef& support, CRestartOrigin* origin)
{
    if (!origin) return false;
    // Opening at the end lets tellg give the size without reading.
    std::ifstream in(gRestartNoteRef(support).FullPath().ToUtf8(), std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxNoteBytes) return false;
    in.seekg(0);
    std::string name, path;
    // Both lines must be read before origin changes: "a\n\n" gives name "a" and an empty path,
    // while a note holding only "a" fails.
    if (!std::getline(in, name) || !std::getline(in, path)) return false;
    origin->name = gCString::FromUtf8(name);
    origin->path = gCString::FromUtf8(path);
    return true;
}

// Both deletions run whatever the first one returns.
void gRemoveRestartPainting(const gCFolderRef& support)
{
    (void)gDeleteFile(gRestartPaintingRef(support).FullPath());
    (void)gDeleteFile(gRestartNoteRef(support).FullPath());
}
