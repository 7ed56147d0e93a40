// The tracing image of the new-painting dialog: choosing an image file, taking over its pixel size,
// and the row that shows it.
#include <new>

#include "app/canvas/gTracingImage.h"
#include "app/ui/panes/CTZ2PanelHost.h"
#include "app/ui/panes/CTZ2FreeButton.h"
#include "app/ui/paper/CNewFile.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFTypeList.h"
#include "framework/core/gFileTypes.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/gImageFile.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/gCFileDlg.h"
#include "framework/widgets/classes/CTxWidget.h"

namespace {

// Looks up an interface string by text id through the running application; without one, the string
// is empty.
gCString Text(int64_t id)
{
    const CAppBase* app = CAppBase::Get();
    return app ? app->GetString(int32_t(uint32_t(id)), 0) : gCString();
}

// Opacity of the file-name text when an image is chosen, and when none is.
constexpr int32_t kShownOpacity = 160;
constexpr int32_t kEmptyOpacity = 80;

} // namespace

// Asks for an image file of the read/write image types. Cancelling, a failed dialog, an unreadable
// header or a refused size all keep the current choice. Failures are reported in a message, and
// success is answered in every one of these cases.
int32_t CNewFile::ChooseTracingImage()
{
    gCFTypeList types;
    (void)types.AddTypeGroup(kReadWriteImageTypeBase);
    types.AddTypes({kFileTypeAllReadWriteImages, kFileTypeListEnd});
    (void)types.SetSelectedType(kFileTypeAllReadWriteImages);
    gCFRef chosen;
    const int32_t asked = gAskOpenFile(&chosen, &types);
    if (asked == kResultDialogCancelled) return kResultSuccess;
    if (asked != kResultSuccess) {
        CTZ2PanelHost::ShowFatalMessage(asked, Text(kTextTracingNotLoaded));
        return kResultSuccess;
    }

    // Only its size is needed here, from its header: the canvas loads it for the painting, with the
    // same limit. A refused image leaves the choice as it was.
    int32_t w = 0, h = 0;
    int32_t rc = gReadImageSizeFromFile(chosen, &w, &h);
    if (rc == kResultSuccess && !gTracingSizeAllowed(w, h)) rc = kResultOutOfRange;
    if (rc != kResultSuccess) {
        CTZ2PanelHost::ShowTracingNotLoaded(rc, chosen.GetFullPath(), w, h);
        return kResultSuccess;
    }
    // The old reference is replaced only here, so a failure at any earlier step never loses the
    // previous choice.
    auto* file = new gCFRef(chosen);
    if (!file) {
        CTZ2PanelHost::ShowFatalMessage(kResultNoMemory, Text(kTextTracingNotChosen));
        return kResultSuccess;
    }
    delete tracingImageFile;
    tracingImageFile = file;
    tracingImageSize[0] = w;
    tracingImageSize[1] = h;
    return ShowTracingImage(1);
}

int32_t CNewFile::DropTracingImage()
{
    delete tracingImageFile;
    tracingImageFile = nullptr;
    // -1 in both entries marks that no image is held.
    tracingImageSize[0] = tracingImageSize[1] = -1;
    return ShowTracingImage(1);
}

// Copies the chosen image's pixel size into the painting's size. With no image, both entries are
// -1 and nothing changes.
int32_t CNewFile::UseTracingImageSize()
{
    if (tracingImageSize[0] < 0 && tracingImageSize[1] < 0) return kResultSuccess;
    width = float(tracingImageSize[0]);
    height = float(tracingImageSize[1]);
    return ShowSize(1);
}

// Brings the row in line with tracingImageFile. The size button is enabled only while an image is
// held, the tracing button's label switches, and the name text shows the file name or the
// no-tracing text at its opacity. The buttons are updated before the name widget is looked up.
// Without that widget the answer is kResultResourceNotFound. A nonzero flush redraws the root.
int32_t CNewFile::ShowTracingImage(int32_t flush)
{
    const bool held = tracingImageFile != nullptr;
    for (int32_t i = 0; i < controls.Count(); ++i) {
        CTZ2Control* control = controls[i];
        if (control->GetControlId() == kTracingSizeButtonId) (void)control->SetEnabled(held ? 1 : 0, 1, 0);
        if (control->GetControlId() == kTracingButtonId) {
            if (auto* button = dynamic_cast<CTZ2FreeButton*>(control))
                (void)button->SetLabel(held ? Text(kTextTracingChosen) : Text(kTracingButtonId), 0);
        }
    }
    auto* name = tracingRow ? dynamic_cast<CTxWidget*>(tracingRow->FindById(kTracingTextId)) : nullptr;
    if (!name) return kResultResourceNotFound;
    (void)name->SetText(held ? tracingImageFile->GetFileName() : Text(kTextNoTracing), 0, 0);
    name->SetOpacity(held ? kShownOpacity : kEmptyOpacity, 0);
    if (flush && root) root->Flush();
    return kResultSuccess;
}
