#include "app/ui/panes/CTZ2Progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/ui/panes/CPromptButtons.h"
#include "app/ui/panes/gProgressPanes.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gScaleNav.h"
#include "framework/imaging/gSliceDraw.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CStaticWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

// The widest percentage, measured to keep the pane from changing width while it counts.
constexpr char16_t kWidestPercent[] = u"999%";
// The bar's user value that holds its full length.
constexpr uint32_t kFullLengthValue = 0;
// The update notice carries the fraction in 24 bits.
constexpr double kFractionUnits = 16777215.0;

// A text of the string table, empty when it is missing.
gCString Text(int64_t id)
{
    CAppBase* app = CAppBase::Get();
    gCString text = app ? app->GetString(int32_t(uint32_t(id)), 0) : gCString();
    return gIsMissingText(text) ? gCString() : text;
}

// Draws a picture three-sliced across an image widget's own image and shows it.
int32_t DrawAcross(CWidget* widget, CImage* picture)
{
    auto* face = dynamic_cast<CImWidget*>(widget);
    if (!face || !face->GetImage()) return kResultSuccess;
    (void)face->DecompressImage();
    if (int32_t rc = gDrawThreeSlice(face->GetImage(), picture, true, true)) return rc;
    return face->RefreshEffects(0);
}

} // namespace

CTZ2Progress::CTZ2Progress()
{
    resourceId = kResourceId;
    widgetKind = kPaneImWidget;
}

CTZ2Progress::~CTZ2Progress()
{
    if (registered)
        if (CAppBase* app = CAppBase::Get()) app->RemoveMessageTarget(this);
    delete fullBar;
}

int32_t CTZ2Progress::OnKey(int64_t, CWidget* widget, CWidget** handledBy, int32_t)
{
    if (handledBy) *handledBy = widget;
    return kResultSuccess;
}

// ---- The progress notices ----

int32_t CTZ2Progress::OnCommand(uint32_t message, int64_t a, int64_t b)
{
    switch (message) {
    case kMsgProgressBegin:
        gShowForProgress(*this, a, kShownMode);
        break;
    case kMsgProgressUpdate:
        if (IsShown()) (void)SetFraction(float(double(b) / kFractionUnits), 1);
        break;
    case kMsgProgressEnd:
        if (IsShown()) (void)Hide(0, 1, 0);
        break;
    default:
        break;
    }
    return kResultSuccess;
}

// ---- Creation ----

int32_t CTZ2Progress::OnCreate()
{
    (void)root->SetKeyDownHandler(&CTZ2Progress::OnKey, gMessageValue(this));
    percentLabel = root->FindById(kPercentId);
    bar = root->FindById(kBarId);
    if (!percentLabel || !bar) return kResultCreateFailed;
    barSource = gGetImageResource(kBarImageId, nullptr, nullptr);
    if (!barSource) return kResultCreateFailed;
    // Only a pane that can show listens for progress.
    if (!registered) {
        CAppBase* app = CAppBase::Get();
        if (app) {
            if (int32_t rc = app->AddMessageTarget(this)) return rc;
            registered = 1;
        }
    }
    return kResultSuccess;
}

// ---- Showing and hiding ----

int32_t CTZ2Progress::Resize(int32_t width, CWidget* track)
{
    if (int32_t rc = root->SetWidth(width, 0)) return rc;
    if (int32_t rc = CPromptButtons::DrawFrame(root)) return rc;

    // Without its picture the track is left out; the bar still shows.
    if (CImage* groove = gGetImageResource(kTrackImageId, nullptr, nullptr)) {
        track->SetShown(1, 0);
        if (int32_t rc = DrawAcross(track, groove)) return rc;
    } else {
        track->SetShown(0, 0);
    }

    if (!fullBar) {
        fullBar = new CImage();
        if (!fullBar) return kResultNoMemory;
    }
    const int32_t w = track->GetWidth() - kTrackInset;
    const int32_t h = track->GetHeight() - kTrackInset;
    if (w <= 0 || h <= 0) return kResultSuccess;
    if (int32_t rc = fullBar->SetSize(w, h)) return rc;
    return gDrawThreeSlice(fullBar, barSource, true, true);
}

int32_t CTZ2Progress::OnShowing(int32_t, int32_t, int64_t param)
{
    // The bar's length comes from the track: a resource without it cannot show progress.
    CWidget* track = root->FindById(kTrackId);
    auto* percent = dynamic_cast<CTxWidget*>(percentLabel);
    if (!track || !percent || !bar) return kResultResourceNotFound;
    fraction = -1.0f;
    if (!snapshot) snapshot = gTakeWindowSnapshot(GetBackdrop());
    // A pane that fails to show stays hidden, so no hide would take the snapshot away.
    const int32_t rc = Lay(track, param);
    if (rc) gDropWindowSnapshot(snapshot);
    return rc;
}

int32_t CTZ2Progress::Lay(CWidget* track, int64_t param)
{
    auto* percent = dynamic_cast<CTxWidget*>(percentLabel);
    const gCString title = gProgressPaneTitle(param);
    auto* titleLabel = dynamic_cast<CTxWidget*>(root->FindById(kTitleId));
    if (titleLabel) (void)titleLabel->SetText(title, 1, 0);

    (void)percent->SetText(gCString(kWidestPercent), 1, 0);
    const int32_t titleWidth = titleLabel ? titleLabel->GetWidth() : 0;
    const int32_t width = std::max(titleWidth + kTitleGap + percent->GetWidth(), kMinimumWidth);
    // The first showing always draws: the resource's width may already be the one wanted.
    if (root->GetWidth() != width || !fullBar)
        if (int32_t rc = Resize(width, track)) return rc;

    if (auto* face = dynamic_cast<CImWidget*>(bar); face && face->GetImage()) {
        (void)face->DecompressImage();
        CImNav(face->GetImage(), nullptr).Fill(0);
        (void)face->RefreshEffects(0);
    }
    (void)bar->SetWidth(0, 0);
    (void)bar->SetUserValue(kFullLengthValue, track->GetWidth() - kTrackInset);
    return SetFraction(0.0f, 0);
}

int32_t CTZ2Progress::OnHidingVeto(int32_t, int32_t, int64_t)
{
    gDropWindowSnapshot(snapshot);
    return kResultSuccess;
}

// ---- The fraction ----

int32_t CTZ2Progress::SetFraction(float value, int32_t flush)
{
    auto* percent = dynamic_cast<CTxWidget*>(percentLabel);
    if (!percent || !bar) return kResultSuccess;
    value = value > 0.0f ? std::min(value, 1.0f) : 0.0f; // NaN reads as nothing done
    if (value == fraction) return kResultSuccess;
    fraction = value;

    char digits[16] = {};
    std::snprintf(digits, sizeof digits, "%d", int32_t(std::lrintf(value * 100.0f)));
    gCString text = gCString::FromNarrow(digits);
    (void)text.Append(Text(kTextPercentSign));
    (void)percent->SetText(text, 1, 0);

    const auto fullLength = float(bar->GetUserValue(kFullLengthValue));
    if (int32_t rc = bar->SetWidth(int32_t(std::lrintf(fullLength * value)), 0)) return rc;
    auto* face = dynamic_cast<CImWidget*>(bar);
    if (fullBar && face && face->GetImage() && bar->GetWidth() > 0) {
        (void)face->DecompressImage();
        const gCRect part{0, 0, std::min(bar->GetWidth(), fullBar->width), std::min(bar->GetHeight(), fullBar->height)};
        CImNav to(face->GetImage(), &part);
        CImNav from(fullBar, &part);
        if (int32_t rc = gCopyNav(&to, &from)) return rc;
        (void)face->RefreshEffects(0);
    }
    if (flush) root->Flush();
    return kResultSuccess;
}
