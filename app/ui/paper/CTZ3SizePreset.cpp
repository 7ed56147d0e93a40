/*
 * Reads and writes painting-size presets as small files: a header line carrying the format
 * version, then tagged chunks for width, height, resolution and unit. Read opens a file by path,
 * takes the preset's name from the file's base name and passes the stream to ReadFrom. ReadFrom
 * checks the header and fills the fields chunk by chunk. PromptForName makes the user's preset
 * folder if needed, asks for a file name with the save dialog, and writes WriteHeader then
 * WriteChunks through a safe-save file. The header text, folder name, file type and extension all
 * come from the application's string table through AppText.
 */
#include "app/ui/paper/CTZ3SizePreset.h"

#include <string>

#include "app/document/gUserSupportFolder.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFTypeList.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCFolderRef.h"
#include "framework/core/gCSafeSaveFile.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gChunks.h"
#include "framework/core/gFileSystem.h"
#include "framework/core/gPlainFileName.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/gCFileDlg.h"

namespace {

// The text of a string id of the application's table (ten-digit ids by their low 32 bits); empty
// without an application.
gCString AppText(int64_t id)
{
    const CAppBase* app = CAppBase::Get();
    return app ? app->GetString(int32_t(uint32_t(id)), 0) : gCString();
}

void ShowSaveFailure(int32_t code)
{
    if (CAppBase* app = CAppBase::Get()) (void)app->ShowErrorMessage(code, AppText(kTextSizePresetNotSaved));
}

gCString HeaderLine()
{
    gCString line = AppText(kTextSizePresetHeader);
    (void)line.Append(gCString::FromNarrow(std::to_string(CTZ3SizePreset::kFormatVersion).c_str()));
    return line;
}

// The file name the save dialog proposes: the default name text and the extension, reduced to a
// plain name (a language file must not steer the save out of the folder).
gCString DefaultFileName()
{
    gCString base = AppText(kTextNewSizeName);
    // A default text that is missing, or that begins with "%", is replaced by kFallbackName.
    if (base.IsEmpty() || base.View().starts_with(u"%")) base = gCString(CTZ3SizePreset::kFallbackName);
    gCString name = base;
    (void)name.Append(AppText(kTextSizePresetExtension));
    gCString plain;
    // If the reduced name is refused, the fallback name with the extension is tried next, and the
    // bare fallback name last.
    if (gPlainFileName(name, &plain) == kResultSuccess) return plain;
    name = gCString(CTZ3SizePreset::kFallbackName);
    (void)name.Append(AppText(kTextSizePresetExtension));
    return gPlainFileName(name, &plain) == kResultSuccess ? plain : gCString(CTZ3SizePreset::kFallbackName);
}

} // namespace

bool CTZ3SizePreset::IsValid() const
{
    // Every field starts at -1, so a preset is valid only once all four values have been set, for
    // example by reading all four chunks.
    return !(width == -1.0f || height == -1.0f || resolution == -1.0f || unit == -1);
}

int32_t CTZ3SizePreset::Read(gCFPath* path)
{
    gCFile file;
    if (int32_t rc = gOpenFileAskOpen(&file, path, nullptr, gCFile::kAccessRead)) return rc;
    name = path->GetBaseName();
    return ReadFrom(&file);
}

int32_t CTZ3SizePreset::ReadFrom(gCStream* stream)
{
    if (!stream) return kResultBadParameter;
    gCString line;
    if (int32_t rc = stream->ReadLine(&line)) return rc;
    // Trimming tabs, spaces, CR and LF lets a line ending in CR LF still match the header text.
    line.Trim(gCString(u"\t \n\r"));
    const gCString header = AppText(kTextSizePresetHeader);
    // Only the header is compared; any version digits behind it are accepted.
    if (!line.View().starts_with(header.View())) return kResultBadParameter;

    return gReadChunks(*stream, [this](gCChunk& chunk) -> int32_t {
        const bool known = chunk.type == kChunkWidth || chunk.type == kChunkHeight ||
                           chunk.type == kChunkResolution || chunk.type == kChunkUnit;
        // Chunks of other types are skipped without error, so a file may carry extra chunks.
        if (!known) return kResultSuccess;
        // A value is never made of bytes of the next chunk.
        if (chunk.size < 4) return kResultInvalidFile;
        gCStream& payload = chunk.Payload();
        switch (chunk.type) {
        case kChunkWidth: return payload.ReadFloat(&width);
        case kChunkHeight: return payload.ReadFloat(&height);
        case kChunkResolution: return payload.ReadFloat(&resolution);
        // Only kChunkUnit reaches the default case, since unknown types returned above.
        default: return payload.ReadInt32(&unit);
        }
    });
}

int32_t CTZ3SizePreset::WriteHeader(gCStream* stream) const
{
    if (!stream) return kResultBadParameter;
    return stream->WriteString(HeaderLine(), true);
}

int32_t CTZ3SizePreset::WriteChunks(gCStream* stream) const
{
    if (!stream) return kResultBadParameter;
    // Chunks are written in the order width, height, resolution, unit. The first failing write
    // stops the rest and gives its code.
    if (int32_t rc = gWriteChunkFloat(stream, kChunkWidth, width)) return rc;
    if (int32_t rc = gWriteChunkFloat(stream, kChunkHeight, height)) return rc;
    if (int32_t rc = gWriteChunkFloat(stream, kChunkResolution, resolution)) return rc;
    return gWriteChunkInt(stream, kChunkUnit, unit);
}

int32_t CTZ3SizePreset::GetProgramFolder(gCFolderRef* folder)
{
    if (!folder) return kResultBadParameter;
    return folder->SetRelative(AppText(kTextSizePresetFolder), kPathBaseProgram);
}

int32_t CTZ3SizePreset::GetUserFolder(gCFolderRef* folder, bool create)
{
    if (!folder) return kResultBadParameter;
    if (int32_t rc = gGetUserSupportFolder(folder)) return rc;
    if (int32_t rc = folder->AppendFolder(AppText(kTextSizePresetFolder))) return rc;
    // The folder is made only when create is set and the folder is missing. An existing folder is
    // left as it is.
    if (create && !gFolderExists(folder)) return folder->Create();
    return kResultSuccess;
}

int32_t CTZ3SizePreset::PromptForName()
{
    gCFolderRef folder;
    // A folder failure is shown to the user, and the call still answers success.
    if (int32_t rc = GetUserFolder(&folder, true)) {
        ShowSaveFailure(rc);
        return kResultSuccess;
    }

    gCFRef path;
    folder.GetFileRef(DefaultFileName(), &path);
    gCFTypeList types;
    types.AddCustomType(0, AppText(kTextSizePresetType), AppText(kTextSizePresetExtension));
    // Cancelling the dialog shows nothing. Any other dialog failure is shown.
    if (int32_t rc = gAskSaveFile(&path, &types)) {
        if (rc != kResultDialogCancelled) ShowSaveFailure(rc);
        return kResultSuccess;
    }

    // Written beside the target and put in its place only when complete, so a failed save keeps an
    // older preset of that name.
    gCSafeSaveFile file;
    if (int32_t rc = file.Open(&path)) {
        ShowSaveFailure(rc);
        return kResultSuccess;
    }
    // A failing header write is the only error returned to the caller, and it is returned without
    // a message.
    if (int32_t rc = WriteHeader(&file)) return rc;
    if (int32_t rc = WriteChunks(&file)) {
        ShowSaveFailure(rc);
        return kResultSuccess;
    }
    // A failed Commit is shown with the save-failure text.
    if (int32_t rc = file.Commit()) ShowSaveFailure(rc);
    return kResultSuccess;
}
