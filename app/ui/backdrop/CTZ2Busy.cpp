/*
 * Shows a small busy pane for progress reports of busy mode, with a title and a spinner that turns
 * only as reports arrive. OnCreate joins the application's message road once, builds the spinner
 * from its picture and hangs a looping time track and a drop shadow on it. OnCommand maps begin,
 * update and end notices to showing, Turn and hiding. OnShowing takes a window snapshot before Lay
 * sizes and frames the root, and OnHidingVeto drops it again.
 */
#include "app/ui/backdrop/CTZ2Busy.h"

#include <numbers>

#include "app/ui/panes/CPromptButtons.h"
#include "app/ui/panes/CTZ2Progress.h"
#include "app/ui/panes/gProgressPanes.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/classes/CRotaterWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/effects/CTimeTrack.h"
#include "framework/widgets/effects/CWidgetEffectShadow.h"

namespace {

// The spinner's user-object slot that holds its CSpinnerTrack; Turn reads it back from the same
// slot.
constexpr uint32_t kTrackObject = 0; // spinner: its CTimeTrack
constexpr float kSpinnerScale = 0.97f;
constexpr float kSpinnerRight = 10.0f; // from the root's right edge
constexpr float kShadowRadius = 4.0f;
constexpr int32_t kShadowOpacity = 100;

// The spinner turns when progress is reported, never on the heartbeat: its track asks for no ticks.
class CSpinnerTrack : public CTimeTrack {
public:
    // Runs from 0 to 1 over one turn and loops, so its value is the fraction of a full turn.
    CSpinnerTrack(float turnMilliseconds, float turnSteps)
        : CTimeTrack(0.0f, 1.0f, turnMilliseconds, turnSteps, kTrackLoop, 1)
    {
    }
    // Answering false keeps the heartbeat from advancing or redrawing the spinner.
    [[nodiscard]] bool IsMoving(uint32_t) const override { return false; }
};

} // namespace

CTZ2Busy::CTZ2Busy()
{
    resourceId = kResourceId;
    widgetKind = kPaneImWidget;
}

CTZ2Busy::~CTZ2Busy()
{
    // Only a pane that OnCreate actually added is removed from the road.
    if (registered)
        if (CAppBase* app = CAppBase::Get()) app->RemoveMessageTarget(this);
}

// ---- The progress notices ----

int32_t CTZ2Busy::OnCommand(uint32_t message, int64_t a, int64_t)
{
    switch (message) {
    // gShowForProgress is given kShownMode, so that only busy-mode reports bring this pane up.
    case kMsgProgressBegin:
        gShowForProgress(*this, a, kShownMode);
        break;
    case kMsgProgressUpdate:
        Turn();
        break;
    case kMsgProgressEnd:
        if (IsShown()) (void)Hide(0, 1, 0);
        Turn();
        break;
    default:
        break;
    }
    return kResultSuccess;
}

// ---- Creation ----

int32_t CTZ2Busy::OnCreate()
{
    (void)root->SetKeyDownHandler(&CTZ2Progress::OnKey, gMessageValue(this));
    // Registers once across repeated creations; without an application object the pane builds but
    // hears no notices.
    if (!registered) {
        if (CAppBase* app = CAppBase::Get()) {
            if (int32_t rc = app->AddMessageTarget(this)) return rc;
            registered = 1;
        }
    }

    auto* made = new CRotaterWidget;
    CImage* picture = CImage::CreateByID(kSpinnerImageId, nullptr, nullptr);
    // On any failure before insertion, the widget is not in the tree yet, so it is deleted here.
    if (!picture) {
        delete made;
        return kResultResourceNotFound;
    }
    if (int32_t rc = made->SetImage(picture, 0)) {
        delete made;
        return rc;
    }
    (void)made->SetSize(picture->width + 1, picture->height + 1, 0);
    made->scale = kSpinnerScale;
    made->dirty = 1;
    made->Redraw(0);
    CWidgetPlacement* place = made->GetPlacement();
    // Ten pixels in from the root's right edge and centred vertically.
    place->xpos = kSpinnerRight;
    place->xpsd = 1;
    place->xgrd = 1;
    place->ycnt = 1;
    made->SetShown(1, 0);
    if (root->InsertChild(made, 0) != kResultSuccess) {
        delete made;
        return kResultCreateFailed;
    }
    // Set only after insertion succeeds, so Turn sees null until the root owns the spinner.
    spinner = made;

    auto* track = new CSpinnerTrack(kTurnMilliseconds, kTurnSteps);
    track->shape = kEaseLinear; // an even turn
    (void)spinner->SetUserObject(kTrackObject, track);

    auto* shadow = new CWidgetEffectShadow;
    (void)shadow->SetRadius(kShadowRadius, 0);
    (void)shadow->SetOffset(gCPoint{2, 2}, 0);
    (void)shadow->SetOpacity(kShadowOpacity, 0);
    // A shadow that fails to attach is freed here; an attached one stays with the spinner.
    if (spinner->AttachEffectUnder(shadow, 0, 0) != kResultSuccess) delete shadow;
    return kResultSuccess;
}

// ---- The spinner ----

void CTZ2Busy::Turn()
{
    if (!spinner || !IsShown()) return;
    auto* track = dynamic_cast<CTimeTrack*>(spinner->GetUserObject(kTrackObject));
    if (!track) return;
    // A stopped track gives its end value: with to = 1 the angle is 2π, a full turn, and a running
    // track at 0.5 gives π.
    const float fraction = track->running ? track->GetValue() : track->to;
    // The track gives the fraction of a turn.
    const float angle = fraction * 2.0f * std::numbers::pi_v<float>;
    // No redraw when the angle is unchanged.
    if (angle == spinner->angle) return;
    spinner->angle = angle;
    spinner->dirty = 1;
    spinner->Redraw(1);
}

// ---- Showing and hiding ----

int32_t CTZ2Busy::OnShowing(int32_t, int32_t, int64_t param)
{
    // A snapshot left from an earlier showing is reused rather than taken again.
    if (!snapshot) snapshot = gTakeWindowSnapshot(GetBackdrop());
    // A pane that fails to show stays hidden, so no hide would take the snapshot away.
    const int32_t rc = Lay(param);
    if (rc) gDropWindowSnapshot(snapshot);
    return rc;
}

int32_t CTZ2Busy::Lay(int64_t param)
{
    auto* titleLabel = dynamic_cast<CTxWidget*>(root->FindById(kTitleId));
    if (!titleLabel) return kResultResourceNotFound;
    (void)titleLabel->SetText(gProgressPaneTitle(param), 1, 0);

    // For example, a 200-pixel title with a 33-pixel spinner gives 200 + 30 + 33 = 263.
    const int32_t width = titleLabel->GetWidth() + kTitleGap + (spinner ? spinner->GetWidth() : 0);
    // The first showing always draws: the resource's width may already be the one wanted.
    if (root->GetWidth() == width && framed) return kResultSuccess;
    if (int32_t rc = root->SetWidth(width, 0)) return rc;
    // The frame is redrawn for each new width and recorded as matching it.
    if (int32_t rc = CPromptButtons::DrawFrame(root)) return rc;
    framed = 1;
    return kResultSuccess;
}

int32_t CTZ2Busy::OnHidingVeto(int32_t, int32_t, int64_t)
{
    // Answers success, so hiding always goes on once the snapshot is released.
    gDropWindowSnapshot(snapshot);
    return kResultSuccess;
}
