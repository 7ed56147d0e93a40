// Creating the painting, cancelling, and the dialog's Enter and Escape keys.
#include "app/paint/CCanvasInfo.h"
#include "app/paint/CProjectInfo.h"
#include "app/ui/panes/CTZ2PanelHost.h"
#include "app/ui/paper/CNewFile.h"
#include "app/ui/paper/gParseDecimal.h"
#include "app/ui/paper/gSizeUnits.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeyEscape = 27;
// The interface sound of a closing dialog.
constexpr int64_t kCloseSound = 3;

gCString Text(int64_t id)
{
    const CAppBase* app = CAppBase::Get();
    return app ? app->GetString(int32_t(uint32_t(id)), 0) : gCString();
}

} // namespace

int32_t CNewFile::CreatePainting()
{
    if (!paper) return kResultSuccess;
    // The texts are read again: a value typed and not yet committed counts. The backbone holds the
    // resolution to range.
    const float typedResolution = gParseDecimal(FieldText(kResolutionFieldId));
    const int32_t w = ClampSide(UnitsToPixels(gParseDecimal(FieldText(kWidthFieldId)), typedResolution, unit));
    const int32_t h = ClampSide(UnitsToPixels(gParseDecimal(FieldText(kHeightFieldId)), typedResolution, unit));
    const gCString tracing = tracingImageFile ? tracingImageFile->FullPath() : gCString();

    CBackdrop* backdrop = GetBackdrop();
    gCUpdateSuspender suspended(backdrop);
    // The previews share their grain; the painting's first layer must own its own.
    paper->grainShared = 0;
    CProjectInfo request(w, h, Text(kTextNewPaintingName), tracing, paper);
    request.resolution = typedResolution;
    request.unit = unit;

    (void)SendToBackdrop(kMsgRemoveStencilsFromView, this, 0);
    const int32_t answer = SendToBackbone(kMsgNewPainting, this, gMessageValue(&request));
    if (answer != kResultSuccess) {
        // A tracing image that could not be read is the picture's fault, told with why and its file;
        // memory the painting itself could not have stays the program's failure.
        if (!tracing.IsEmpty() && answer != kResultNoMemory && !CTZ2PanelHost::PictureFailureReason(answer).IsEmpty())
            CTZ2PanelHost::ShowPictureNotUsed(answer, kTextNewPaintingFailed, tracing);
        else
            CTZ2PanelHost::ShowFatalMessage(answer, Text(kTextNewPaintingFailed));
        return kResultSuccess;
    }
    (void)Hide(0, 1, 0);
    suspended.Release();
    if (auto* main = PanelHost()) main->ClearPendingAction();
    (void)SendToBackdrop(kMsgPlayInterfaceSound, this, kCloseSound);
    if (backdrop) backdrop->Flush();
    return kResultSuccess;
}

int32_t CNewFile::Cancel()
{
    CTZ2PanelHost* main = PanelHost();
    int32_t modified = main ? main->GetModifiedAtSavePrompt() : 0;
    if (int32_t rc = SendToBackbone(kMsgDocumentModified, this, gMessageValue(&modified))) return rc;
    if (main) main->ClearPendingAction();
    (void)SendToBackdrop(kMsgPlayInterfaceSound, this, kCloseSound);
    (void)Hide(0, 1, 0);
    return kResultSuccess;
}

int32_t CNewFile::OnRootKeyDown(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key)
{
    auto* dialog = reinterpret_cast<CNewFile*>(user);
    if (handledBy) *handledBy = widget;
    if (!dialog) return kResultSuccess;
    if (key == kKeyEnter) return dialog->CreatePainting();
    if (key == kKeyEscape) return dialog->Cancel();
    return kResultSuccess;
}
