// The stencil's popup menu: its mode, options and visibility, deleting it, its pivot, a typed
// rotation and saving its source image. Changes the undo history records go to the document target,
// which hands them on to the stencil manager.
#include <cmath>
#include <string>

#include "app/ui/panes/CStringPromptSetup.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "app/ui/panes/CTZ2PopupMenu.h"
#include "app/ui/panes/CTZ2ValuePrompt.h"
#include "app/document/gUserSupportFolder.h"
#include "app/ui/stencils/CTZ3FrisketManager.h"
#include "app/ui/stencils/StencilRecords.h"
#include "framework/core/gCArray.h"
#include "framework/core/gCFTypeList.h"
#include "framework/core/gCFolderRef.h"
#include "framework/core/gCSafeSaveFile.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gFileSystem.h"
#include "framework/core/gFileTypes.h"
#include "framework/core/gMessages.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/gImageFile.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/gCFileDlg.h"

namespace {

// The image is written at quality 85 and 72 pixels per inch.
constexpr int32_t kSaveParams[3] = {85, 72, 72};

constexpr int64_t kModeItems[3] = {CFrisketWidget::kItemModeMaskPaint, CFrisketWidget::kItemModeBoth,
                                   CFrisketWidget::kItemModeGuide};

gCString AppText(int64_t id)
{
    const CAppBase* app = CAppBase::Get();
    // Ten-digit ids are kept as the bit pattern of their low 32 bits; a missing text reads as empty.
    gCString text = app ? app->GetString(int32_t(uint32_t(id)), 0) : gCString();
    return gIsMissingText(text) ? gCString() : text;
}

CTZ3FrisketManager::CHost* HostOf(CFrisketWidget::COwner* owner)
{
    auto* manager = dynamic_cast<CTZ3FrisketManager*>(owner);
    return manager ? manager->GetHost() : nullptr;
}

} // namespace

void CFrisketWidget::ReportFailure(int32_t code, int64_t textId)
{
    // A cancel is the user's own choice.
    if (code == kResultSuccess || code == kResultDialogCancelled) return;
    gReportError(code, AppText(textId).GetAscii());
}

int32_t CFrisketWidget::OnPopupChosen(gCCmdTarget* menu, int64_t item)
{
    if (!menu || !manager) return kResultSuccess;
    int32_t menuId = -1;
    if (CTZ3FrisketManager::CHost* host = HostOf(manager))
        if (CTZ3ChoiceMenus* menus = host->GetStencilMenus()) menuId = menus->MenuIdOf(menu);
    if (menuId < 0)
        if (auto* popup = dynamic_cast<CTZ2PopupMenu*>(menu)) menuId = popup->GetResourceId();
    const int32_t rc = OnPopupCommand(menuId, item);
    if (item == kItemSaveImage) ReportFailure(rc, kTextStencilImageNotSaved);
    // Reported here: the popup manager would show any other answer as an error of its own.
    return kResultSuccess;
}

namespace {

int32_t ToggleOption(CFrisketWidget& stencil, uint32_t message, int32_t option)
{
    StencilOptionRecord record{&stencil, option == 0 ? 1 : 0};
    const int32_t rc = stencil.SendToBackbone(message, &stencil, gMessageValue(&record));
    stencil.Redraw(1);
    return rc;
}

// The mode command: the manager applies the mode; the area the stencil leaves is refreshed here.
int32_t ChooseMode(CFrisketWidget& stencil, int32_t wanted)
{
    gCRect bounds{};
    (void)stencil.GetCanvasBounds(&bounds);
    const gCRect frame = stencil.frameRect;
    const int32_t old = stencil.mode;
    if (wanted == old) return kResultSuccess;
    StencilModeRecord record{&stencil, wanted};
    (void)stencil.SendToBackbone(kMsgStencilMode, &stencil, gMessageValue(&record));
    int32_t rc = kResultSuccess;
    if (wanted == CFrisketWidget::kModeMaskPaint && old != CFrisketWidget::kModeMaskPaint)
        rc = stencil.manager->RebuildViewMask(frame, frame);
    else if (wanted == CFrisketWidget::kModeGuide && old != CFrisketWidget::kModeGuide)
        rc = stencil.manager->RebuildCanvasMask(bounds, bounds);
    stencil.Redraw(1);
    return rc;
}

} // namespace

int32_t CFrisketWidget::OnPopupCommand(int32_t menuId, int64_t item)
{
    if (menuId != kMenuId || !manager) return kResultSuccess;
    switch (item) {
    case kItemDelete:
        // The stencil must outlive the popup's message to it: the manager removes it afterwards.
        if (auto* owner = dynamic_cast<CTZ3FrisketManager*>(manager)) owner->RemoveStencilLater(this);
        return kResultSuccess;
    case kItemModeBoth: return ChooseMode(*this, kModeBoth);
    case kItemModeMaskPaint: return ChooseMode(*this, kModeMaskPaint);
    case kItemModeGuide: return ChooseMode(*this, kModeGuide);
    case kItemOption1: return ToggleOption(*this, kMsgStencilOption1, option1);
    case kItemOption2: return ToggleOption(*this, kMsgStencilOption2, option2);
    case kItemOption3: return ToggleOption(*this, kMsgStencilOption3, option3);
    case kItemSaveImage: return SaveSourceImage();
    case kItemHidden:
        (void)SendToBackbone(kMsgRecordStencils, this, gMessageValue(static_cast<CUndoStencil*>(this)));
        SetShown(shown ? 0 : 1, 1, 1);
        return kResultSuccess;
    case kItemResetPivot:
        return SendToBackbone(kMsgResetStencilPivot, this, gMessageValue(static_cast<CWidget*>(this)));
    case kItemRotation: return OpenRotationPrompt();
    default: return kResultSuccess;
    }
}

int32_t CFrisketWidget::OpenPopupMenu(gCPoint at)
{
    CTZ3FrisketManager::CHost* host = HostOf(manager);
    CTZ3ChoiceMenus* menus = host ? host->GetStencilMenus() : nullptr;
    if (!menus) return kResultSuccess;
    CMenuIdList disabled;
    CMenuIdList checked;
    GetMenuMarks(disabled, checked);
    COpenMenuRequest request;
    request.owner = this;
    request.resourceId = kMenuId;
    request.x = at.x;
    request.y = at.y;
    request.disabledIds = &disabled;
    request.checkedIds = &checked;
    return menus->OpenMenu(request);
}

void CFrisketWidget::GetMenuMarks(gCArray<int64_t>& disabled, gCArray<int64_t>& checked) const
{
    // A ruler has no image to save.
    if (kind == kKindRuler) (void)disabled.Add(kItemSaveImage);
    if (!shown) (void)checked.Add(kItemHidden);
    if (mode >= kModeMaskPaint && mode <= kModeGuide) (void)checked.Add(kModeItems[mode]);
}

int32_t CFrisketWidget::OpenRotationPrompt()
{
    CTZ3FrisketManager::CHost* host = HostOf(manager);
    CTZ2ValuePrompt* prompt = host ? host->GetStencilPrompt() : nullptr;
    if (!prompt) return kResultSuccess;
    gCPoint at = frameRect.Centre();
    if (parent) parent->LocalToRootPoint(at);
    const int32_t degrees = int32_t(std::nearbyint(rotation * 360.0f));
    const CStringPromptSetup setup(0, at, gCString::FromUtf8(std::to_string(degrees)), 1, AppText(kTextRotationTitle));
    return prompt->ShowPrompt(setup, this);
}

// ---- Saving the source image ----

int32_t CFrisketWidget::GetUserCollectionFolder(gCFolderRef* out)
{
    if (!out) return kResultBadParameter;
    if (int32_t rc = gGetUserSupportFolder(out)) return rc;
    const CAppBase* app = CAppBase::Get();
    // Ten-digit ids are kept as the bit pattern of their low 32 bits.
    return out->AppendFolder(app ? app->GetString(int32_t(uint32_t(kTextStencilCollectionsFolder)), 0) : gCString());
}

int32_t CFrisketWidget::GetStencilFolder(gCFolderRef* out)
{
    if (int32_t rc = GetUserCollectionFolder(out)) return rc;
    if (out->Exists()) return kResultSuccess;
    return gCreateFolderPath(out);
}

int32_t CFrisketWidget::SaveSourceImage()
{
    CImage8* source = GetSourceImage();
    if (!source) return kResultSuccess;
    gCFTypeList types;
    if (int32_t rc = types.AddTypeGroup(kReadWriteImageTypeBase)) return rc;
    types.AddTypes({kFileTypeAllReadWriteImages, kFileTypeListEnd});
    (void)types.SelectTypeByName(gCString(u"PNG"));

    gCFolderRef folder;
    if (int32_t rc = GetStencilFolder(&folder)) return rc;
    gCFRef file(folder.GetFullPath() + AppText(kTextStencilFileName));
    if (int32_t rc = gAskSaveFile(&file, &types)) return rc;

    // The format the chosen name's extension names; PNG for a name without a known one.
    gCString key = types.GetFormatKey(gFileTypeFromExtension(file.GetFullPath()));
    if (key.IsEmpty()) key = gCString(u"PNG");
    gCSafeSaveFile out;
    if (int32_t rc = out.Open(&file)) return rc;
    if (int32_t rc = gSaveImage(&out, source, key, kSaveParams)) return rc;
    return out.Commit();
}
