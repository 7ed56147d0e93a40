#include "app/document/gImageExport.h"

#include "app/canvas/CCanvas.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFTypeList.h"
#include "framework/core/gCSafeSaveFile.h"
#include "framework/core/gResult.h"
#include "framework/shell/gCFileDlg.h"

namespace {

// The type group of the image formats the dialog offers.
constexpr int32_t kImageTypeGroup = 0x30000;

} // namespace

int32_t ExportImageFile(CCanvas* canvas, const gCFPath* target)
{
    if (!canvas) return kResultBadParameter;
    gCFRef path;
    if (target) {
        path = *target;
    } else {
        gCFTypeList types;
        if (int32_t rc = types.AddTypeGroup(kImageTypeGroup)) return rc;
        const int32_t rc = gAskSaveFile(&path, &types);
        if (rc == kResultDialogCancelled) return kResultSuccess;
        if (rc) return rc;
    }
    // Written beside the target and renamed over it only when complete, so a failed export leaves
    // the file that was there.
    gCSafeSaveFile file;
    if (int32_t rc = file.Open(&path)) return rc;
    if (int32_t rc = canvas->Export(&file, path.GetFileType())) return rc;
    return file.Commit();
}
