// The size menu of the new-painting dialog: the built-in sizes, the size presets of the program's and
// the user's preset folders, and saving the current size as a preset.
#include <new>

#include "app/paint/CProjectInfo.h"
#include "app/ui/paper/CNewFile.h"
#include "app/ui/paper/CTZ3SizePreset.h"
#include "app/ui/paper/gParseDecimal.h"
#include "app/ui/paper/gSizeUnits.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFolderRef.h"
#include "framework/core/gFileSystem.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CTextList.h"
#include "framework/widgets/core/CWidget.h"

namespace {

// Looks up an interface string by text id through the running application, or gives an empty
// string when there is none. The cast through uint32_t keeps only the low 32 bits of the id.
gCString Text(int64_t id)
{
    const CAppBase* app = CAppBase::Get();
    return app ? app->GetString(int32_t(uint32_t(id)), 0) : gCString();
}

// Deletes every file reference that the folder listings allocated and empties the array. Each exit
// after listing starts calls this, so none of the references leak.
void FreeFiles(gCArray<gCFRef*>& files)
{
    for (int32_t i = 0; i < files.Count(); ++i) delete files[i];
    files.Release();
}

} // namespace

// Deletes the presets this dialog owns and empties the list. A preset's menu id is its index here,
// so the list and the menu must be rebuilt together.
void CNewFile::ClearPresets()
{
    for (int32_t i = 0; i < presets.Count(); ++i) delete presets[i];
    presets.Release();
}

// Rebuilds the menu from nothing. Built-in sizes come first, each carrying its text id as menu id.
// Then, if any preset loads, a separator follows and every preset carries its index in presets as
// menu id. Answers kResultCreateFailed when a list cannot be made or the folder name text is
// missing.
int32_t CNewFile::BuildSizeMenu()
{
    if (!sizeMenu) sizeMenu = CTextList::Acquire(kSizeMenuId, nullptr, nullptr);
    if (!sizeMenu) return kResultCreateFailed;
    (void)sizeMenu->Clear();
    if (!builtInSizes) builtInSizes = CTextList::CreateByID(kBuiltInSizesId, nullptr, nullptr);
    if (!builtInSizes) return kResultCreateFailed;
    // Cleared before re-reading, so preset indices restart at 0 and line up with the menu ids
    // added below.
    ClearPresets();
    for (int32_t i = 0; i < builtInSizes->Count(); ++i)
        (void)sizeMenu->Add(builtInSizes->texts[i], builtInSizes->GetID(i));

    const gCString folderName = Text(kTextSizePresetFolder);
    // An empty text, or one still starting with '%', counts as unresolved, and no folder is looked
    // for.
    if (folderName.IsEmpty() || folderName.At(0) == u'%') return kResultCreateFailed;

    gCArray<gCFRef*> files;
    gCFolderRef programFolder;
    const bool relativeExists = gRelativeFolderExists(folderName, 0);
    const bool set = programFolder.SetRelative(folderName, 0) == kResultSuccess;
    // A missing or unresolved program folder is created, but it is listed only when it could be
    // set and exists. A folder made just now therefore adds no files.
    if (!relativeExists || !set || !programFolder.Exists()) (void)gCreateRelativeFolder(folderName, 0);
    if (set && programFolder.Exists()) (void)gListFolder(&programFolder, &files, nullptr);

    gCFolderRef userFolder;
    // The folder the preset prompt saves into, so that a saved preset is listed.
    if (CTZ3SizePreset::GetUserFolder(&userFolder, false) == kResultSuccess) {
        if (!userFolder.Exists()) {
            (void)userFolder.Create();
        } else if (int32_t rc = gListFolder(&userFolder, &files, nullptr)) {
            FreeFiles(files);
            return rc;
        }
    }

    for (int32_t i = 0; i < files.Count(); ++i) {
        auto* preset = new CTZ3SizePreset();
        if (!preset) {
            FreeFiles(files);
            gReportError(kResultNoMemory, Text(kTextPresetsNoMemory).ToUtf8().c_str());
            return kResultCreateFailed;
        }
        // A file that does not read as a preset, or cannot be stored, is dropped and the rest
        // still load. A preset's index can therefore differ from its file's position.
        if (preset->Read(files[i]) != kResultSuccess || presets.Add(preset) != kResultSuccess) delete preset;
    }
    FreeFiles(files);

    if (presets.Count() > 0) {
        (void)sizeMenu->Add(Text(kTextMenuSeparator), int32_t(uint32_t(kTextMenuSeparator)));
        for (int32_t i = 0; i < presets.Count(); ++i) (void)sizeMenu->Add(presets[i]->name, i);
    }
    return kResultSuccess;
}

// Sets the pixel size for a built-in menu id, then takes resolution and unit from a fresh
// CProjectInfo and refreshes the fields. For example, kText800x600 gives 800 by 600. Unknown ids,
// and the window size without a root widget, change nothing and answer success.
int32_t CNewFile::ApplyBuiltInSize(int64_t textId)
{
    switch (textId) {
    case kTextWindowSize: {
        CWidget* top = root ? root->GetRoot() : nullptr;
        if (!top) return kResultSuccess;
        width = float(top->GetWidth());
        height = float(top->GetHeight());
        break;
    }
    case kText640x480: width = 640.0f, height = 480.0f; break;
    case kText800x600: width = 800.0f, height = 600.0f; break;
    case kText1024x768: width = 1024.0f, height = 768.0f; break;
    default: return kResultSuccess;
    }
    const CProjectInfo defaults;
    resolution = defaults.resolution;
    unit = defaults.unit;
    ShowResolution();
    return ShowSize(1);
}

// index is the preset's menu id. An index out of range, or an invalid preset, leaves the size as
// it was.
int32_t CNewFile::ApplyPreset(int32_t index)
{
    if (index < 0 || index >= presets.Count()) return kResultSuccess;
    const CTZ3SizePreset* preset = presets[index];
    if (!preset || !preset->IsValid()) return kResultSuccess;
    resolution = preset->resolution;
    unit = preset->unit;
    // Unclamped: creating the painting holds the size to range.
    width = float(UnitsToPixels(preset->width, resolution, unit));
    height = float(UnitsToPixels(preset->height, resolution, unit));
    ShowResolution();
    return ShowSize(1);
}

// Fills a preset from the current settings and asks the user to name it. The prompt's result is
// discarded, and the answer is always success.
int32_t CNewFile::SavePreset()
{
    CTZ3SizePreset preset;
    if (unit != 0) {
        // As typed: a preset in a physical unit keeps the numbers of its fields.
        preset.width = gParseDecimal(FieldText(kWidthFieldId));
        preset.height = gParseDecimal(FieldText(kHeightFieldId));
    } else {
        preset.width = width;
        preset.height = height;
    }
    preset.resolution = resolution;
    preset.unit = unit;
    (void)preset.PromptForName();
    return kResultSuccess;
}
