/*
 * Shows one root record of a resource file in the main window. OnStart opens the file, indexes it,
 * builds the root from both and makes the window, stopping at the first failing step with that
 * step's code.
 */
#include "devtools/widgetview/CWidgetViewApp.h"

#include <utility>

#include "framework/core/gCBasePath.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/shell/CWindowBase.h"
#include "framework/widgets/core/CBackdrop.h"

CWidgetViewApp::CWidgetViewApp(gCString filePath, gCString rootName)
    : filePath_(std::move(filePath)), rootName_(std::move(rootName))
{
}

CWidgetViewApp::~CWidgetViewApp() = default;

int32_t CWidgetViewApp::OnStart(gCString)
{
    const gCFRef path(filePath_);
    if (int32_t rc = file_.Open(&path, gCFile::kAccessRead)) return rc;
    if (int32_t rc = index_.Build(&file_)) {
        // Only the index step reports its failure here; the other steps return their code
        // unreported.
        gReportError(rc, "The file is no resource file.");
        return rc;
    }
    CBackdrop* root = CBackdrop::CreateByName(&rootName_, &file_, &index_);
    if (!root) return kResultGenericFailure;
    if (int32_t rc = CreateMainWindow(root, -1, 0, 0, rootName_, true)) return rc;
    gSetBackdropTarget(gBackdropOf(GetMainWindow()));
    SetModeFlag();
    return kResultSuccess;
}
