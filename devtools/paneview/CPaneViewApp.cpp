/*
 * Runs the viewer's application life. Initialise opens and indexes the mode's resource file, makes
 * it both resource fallbacks, and reads the string table when present. OnStart makes the backdrop
 * and window and builds the scene into them. The scene reports into report_ and is destroyed when
 * the window goes or at stop, whichever comes first. OnStop writes report_ to the file the
 * environment names.
 */
#include "devtools/paneview/CPaneViewApp.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "devtools/paneview/CPaneViewBackdrop.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/shell/CWindowBase.h"

namespace {

constexpr uint32_t kBackgroundColour = 0xFF3C4650u;

// The separator is always "/"; for example, folder R and system.grf give R/system.grf.
gCString InFolder(const gCString& folder, const char* name)
{
    gCString path = folder;
    (void)path.Append(gCString(u"/"));
    (void)path.Append(gCString::FromUtf8(name));
    return path;
}

} // namespace

CPaneViewApp::CPaneViewApp(gCString resourcesFolder, const CPaneViewMode& mode)
    : resourcesFolder_(std::move(resourcesFolder)), mode_(mode)
{
}

CPaneViewApp::~CPaneViewApp() = default;

int32_t CPaneViewApp::Initialise()
{
    // The image types and whatever else the framework sets up; the viewer's folder has no Resources.
    if (int32_t rc = CApp::Initialise()) return rc;
    scene_ = mode_.make();
    if (!scene_) return kResultNoMemory;

    gCString path = InFolder(resourcesFolder_, "system.grf");
    // A scene with its own file loads it from the program's folder instead: path is replaced by
    // that folder's text and the name is appended with no separator added here.
    if (const std::string own = scene_->ResourceFile(); !own.empty()) {
        if (int32_t rc = gGetProgramFolderText(&path)) return rc;
        (void)path.Append(gCString::FromUtf8(own));
    }
    const gCFRef file(path);
    int32_t rc = systemResourceFile.Open(&file, gCFile::kAccessRead);
    // The index is built only after a successful open; either failure is reported with the path
    // and returned.
    if (rc == kResultSuccess) rc = systemResourceIndex.Build(&systemResourceFile);
    if (rc != kResultSuccess) {
        gReportError(rc, (path.ToUtf8() + ": no readable resource file.").c_str());
        return rc;
    }
    // Resources and fonts both come from it.
    gSetResourceFallback(kResourceFallbackApplication, &systemResourceFile, &systemResourceIndex);
    gSetResourceFallback(kResourceFallbackSecond, &systemResourceFile, &systemResourceIndex);

    // The program's texts, when the folder has them (labels keep their resource texts otherwise).
    gCFile strings;
    const gCFRef stringsRef(InFolder(resourcesFolder_, "system.gsf"));
    // A missing or unopenable strings file leaves rc at success from the steps above, so only a
    // failed read fails Initialise.
    if (stringsRef.Exists() && strings.Open(&stringsRef, gCFile::kAccessRead) == kResultSuccess)
        rc = stringTable.ReadFromStream(&strings, 1);
    return rc;
}

int32_t CPaneViewApp::OnStart(gCString)
{
    if (!scene_) return kResultCreateFailed;
    const gCPoint size = scene_->Size();
    auto* backdrop = new CPaneViewBackdrop(size.x, size.y, kBackgroundColour);
    gCString title(u"Pane viewer: ");
    (void)title.Append(gCString::FromUtf8(mode_.name));
    const int32_t made = CreateMainWindow(backdrop, -1, 0, 0, title, true);
    // The window owns the backdrop only when it became the root. Otherwise it is deleted here,
    // before the result is checked, so it is not leaked on failure.
    if (!GetMainWindow() || GetMainWindow()->root != backdrop) delete backdrop;
    if (made) return made;
    gSetBackdropTarget(backdrop);
    SetModeFlag();
    return scene_->Build(backdrop);
}

void CPaneViewApp::EndScene()
{
    // Report runs before the reset, while the widgets exist; once scene_ is null, later calls do
    // nothing.
    if (!scene_) return;
    scene_->Report(&report_);
    scene_.reset();
}

void CPaneViewApp::OnMainWindowDestroyed()
{
    EndScene();
    gSetBackdropTarget(nullptr);
    CApp::OnMainWindowDestroyed();
}

int32_t CPaneViewApp::OnStop()
{
    EndScene();
    // With the variable unset or empty, no file is written and the stop succeeds.
    const char* path = std::getenv("TINTORA_TEST_REPORT");
    if (!path || !*path) return kResultSuccess;
    FILE* file = std::fopen(path, "w");
    if (!file) return kResultOpenFailed;
    const bool written = std::fwrite(report_.data(), 1, report_.size(), file) == report_.size();
    // The file is always closed; both a full write and a clean close are needed for success.
    return std::fclose(file) == 0 && written ? kResultSuccess : kResultCloseFailed;
}
