/*
 * Helpers for panes that follow progress reports: picking reports by mode, finding a title, and a
 * window picture that is inserted into the backdrop and later removed.
 */
#include "app/ui/panes/gProgressPanes.h"

#include "app/ui/panes/CTZ2Pane.h"
#include "framework/core/gCProgress.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/classes/CStaticWidget.h"
#include "framework/widgets/core/CBackdrop.h"

void gShowForProgress(CTZ2Pane& pane, int64_t report, int32_t mode)
{
    const auto* progress = gMessagePointer<const gCProgress>(report);
    if (!progress || progress->GetMode() != mode) return;
    // The title lives only for this call, so the pane must copy it while it is showing.
    gCString title;
    (void)title.Assign(progress->GetTitle());
    (void)pane.Show(0, 1, gMessageValue(&title), nullptr);
}

gCString gProgressPaneTitle(int64_t param)
{
    gCString title;
    // A given, non-empty title wins; otherwise the application's working text, or an empty string
    // when there is no application or that text is missing.
    if (const auto* given = gMessagePointer<const gCString>(param)) (void)title.Assign(*given);
    if (!title.IsEmpty()) return title;
    CAppBase* app = CAppBase::Get();
    gCString text = app ? app->GetString(int32_t(uint32_t(kTextWorking)), 0) : gCString();
    return gIsMissingText(text) ? gCString() : text;
}

CStaticWidget* gTakeWindowSnapshot(CBackdrop* backdrop)
{
    if (!backdrop) return nullptr;
    auto* shot = new CStaticWidget;
    // When insertion fails the picture is freed and null is answered; it is sized to the backdrop
    // only once it has been inserted.
    if (backdrop->InsertChild(shot, 0) != kResultSuccess) {
        delete shot;
        return nullptr;
    }
    (void)shot->SetSize(backdrop->GetWidth(), backdrop->GetHeight(), 0);
    shot->SetShown(1, 0);
    (void)shot->Capture();
    return shot;
}

void gDropWindowSnapshot(CStaticWidget*& snapshot)
{
    if (!snapshot) return;
    // In a tree the parent deletes it; loose, it is deleted directly.
    if (snapshot->parent)
        (void)snapshot->parent->DeleteChild(snapshot, 0);
    else
        delete snapshot;
    snapshot = nullptr;
}
