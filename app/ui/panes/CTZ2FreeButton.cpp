/*
 * Builds a button's normal and highlighted looks at run time by drawing two cached images
 * three-sliced at the widget's current size, and shows a blend between them from the widget's
 * image list. Setup installs the press and heartbeat handlers and gives the widget a CTimeStep
 * tween as user object 0. Each heartbeat moves the tween toward hoverBlend or restBlend and
 * applies its value. User value 7 caches the blend last shown, so an unchanged fraction skips the
 * redraw. A longer label widens the widget, and the looks are rebuilt to the new width.
 */
#include "app/ui/panes/CTZ2FreeButton.h"

#include <memory>

#include "framework/core/CTimeStep.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gImageResourceCache.h"
#include "framework/imaging/gSliceDraw.h"
#include "framework/shell/gCImageList.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxWidget.h"

namespace {
constexpr int32_t kLabelMargin = 20;
// Fractions from 0 to 1 become 0 to 65000 in the cached value, so changes finer than 1/65000 count
// as unchanged.
constexpr float kBlendScale = 65000.0f;
constexpr int32_t kBlendValueSlot = 7;
} // namespace

CImWidget* CTZ2FreeButton::ImageWidget() const { return dynamic_cast<CImWidget*>(widget); }

CTxWidget* CTZ2FreeButton::Label() const
{
    return widget ? dynamic_cast<CTxWidget*>(widget->FindById(kFreeButtonLabelId)) : nullptr;
}

int32_t CTZ2FreeButton::Setup(const void* setup)
{
    // A null setup keeps the resource ids already in the fields.
    if (const auto* images = static_cast<const CTZ2FreeButtonImages*>(setup)) {
        normalImageId = images->normalImageId;
        highlightImageId = images->highlightImageId;
    }
    // Both handlers get this button back from this message value.
    const int64_t self = gMessageValue(this);
    widget->SetLButtonDownHandler(OnLeftPress, self);

    restBlend = 0.0f;
    // A full fade takes ten steps of stepInterval.
    if (auto* tween = new CTimeStep(0.0f, 0.0f, stepInterval, 0.1f, 1)) {
        // The heartbeat handler is installed only when the widget accepts the tween; otherwise the
        // tween is deleted here.
        if (widget->SetUserObject(0, tween)) widget->SetHeartbeatHandler(OnHeartbeat, self);
        else delete tween;
    }

    if (CTxWidget* label = Label()) {
        gCString text;
        // The label takes the widget's text when it has one; the width check runs either way.
        if (WidgetText(&text)) (void)label->SetText(text, 1, 0);
        (void)WidenToLabel(label);
    }
    // The looks are built last, after any widening, so they match the final width.
    return BuildImages(0);
}

bool CTZ2FreeButton::WidenToLabel(CTxWidget* label)
{
    // Example: a label 80 wide wants 100, so a 90-wide button becomes 100 and a 120-wide one is
    // left alone.
    const int32_t wanted = label->GetWidth() + kLabelMargin;
    if (widget->GetWidth() >= wanted) return false;
    (void)widget->SetWidth(wanted, 0);
    return true;
}

int32_t CTZ2FreeButton::SetLabel(const gCString& text, int32_t flush)
{
    if (!widget) return kResultBadParameter;
    CTxWidget* label = Label();
    if (!label) return kResultResourceNotFound;
    if (int32_t rc = label->SetText(text, 1, 0)) return rc;
    // Only a width change makes the looks stale, since they are drawn at the widget's size.
    if (WidenToLabel(label)) {
        if (int32_t rc = BuildImages(0)) return rc;
    }
    if (flush) widget->Flush();
    return kResultSuccess;
}

int32_t CTZ2FreeButton::BuildImages(int32_t flush)
{
    CImWidget* target = ImageWidget();
    if (!target) return kResultBadParameter;
    // Both sources come from the image cache and are not deleted here.
    CImageBase* sources[2] = {gGetCachedImageResource<CImage>(normalImageId, nullptr, nullptr),
                              gGetCachedImageResource<CImage>(highlightImageId, nullptr, nullptr)};
    if (!sources[0] || !sources[1]) return kResultResourceNotFound;

    // The unique_ptr owns the list until the widget accepts it, so each early return below deletes
    // it.
    std::unique_ptr<gCImageList> list(new gCImageList(1));
    if (!list.get()) return kResultCreateFailed;
    for (CImageBase* source : sources) {
        auto* look = new CImage(target->GetWidth(), target->GetHeight());
        // A look whose pixels could not be allocated counts as a failed creation.
        if (!look || !look->allocated) {
            delete look;
            return kResultCreateFailed;
        }
        // The source is stretched three-sliced over the whole look; if drawing or adding fails,
        // the look is deleted unless it reports being shared.
        int32_t rc = gDrawThreeSlice(look, source, true, true);
        if (rc == kResultSuccess) rc = list->AddImage(look);
        if (rc != kResultSuccess) {
            if (!look->GetShared()) delete look;
            return rc;
        }
    }
    // Ownership moves to the widget only once SetImageList succeeds; release then stops the
    // unique_ptr from deleting it.
    if (int32_t rc = target->SetImageList(list.get())) return rc;
    list.release();
    // The cache is reset to match the fraction-0 blend drawn next, which shows the normal look.
    target->SetUserValue(kBlendValueSlot, 0);
    if (int32_t rc = target->BlendListImages(0, 1, 0.0f, 0, 0)) return rc;
    if (flush) target->Flush();
    return kResultSuccess;
}

void CTZ2FreeButton::ApplyBlend(float fraction, int32_t flush)
{
    CImWidget* target = ImageWidget();
    if (!target) return;
    // Example: fraction 0.25 gives 16250; if that is already cached and no flush is asked, nothing
    // is redrawn.
    const int64_t shown = int64_t(fraction * kBlendScale);
    // A flush request always redraws, even at an unchanged fraction.
    if (shown == target->GetUserValue(kBlendValueSlot) && !flush) return;
    (void)target->BlendListImages(0, 1, fraction, 0, flush);
    target->SetUserValue(kBlendValueSlot, shown);
}

int32_t CTZ2FreeButton::AnimatePress(int32_t highlight, int32_t apply, int32_t flush)
{
    CTimeStep* tween = GetTween();
    if (!tween) return kResultSuccess;
    // The tween jumps straight to its target without fading; the state records which look the held
    // press shows.
    state = highlight ? kPressHeldHighlighted : kPressHeldAtRest;
    tween->JumpTo(highlight ? hoverBlend : restBlend);
    if (apply) ApplyBlend(tween->GetCurrentValue(), flush);
    return kResultSuccess;
}

int32_t CTZ2FreeButton::ResetState()
{
    CTimeStep* tween = GetTween();
    if (!tween) return kResultSuccess;
    state = kPressIdle;
    tween->JumpTo(restBlend);
    // The tween and the shown look both return to restBlend at once.
    ApplyBlend(restBlend, 0);
    return kResultSuccess;
}

int32_t CTZ2FreeButton::ClearPress()
{
    // Without a tween, the state is left unchanged.
    if (GetTween()) state = kPressIdle;
    return kResultSuccess;
}

int32_t CTZ2FreeButton::IsEnabled() const { return widget ? widget->IsActive() : 0; }

int32_t CTZ2FreeButton::SetEnabled(int32_t enabled, int32_t apply, int32_t flush)
{
    if (!widget || (enabled != 0) == (IsEnabled() != 0)) return kResultSuccess;
    widget->SetActive(enabled ? 1 : 0);
    // A disabled button is drawn faded and shows its normal look.
    widget->SetOpacity(enabled ? 255 : 128, 0);
    // Enabling only clears the press state; disabling jumps to the rest look and flushes once at
    // the end instead of in the blend.
    if (enabled) (void)ClearPress();
    else (void)AnimatePress(0, apply, 0);
    if (flush) widget->Flush();
    return kResultSuccess;
}

int32_t CTZ2FreeButton::OnLeftPress(int64_t user, CWidget*, CWidget** handledBy, const gCPoint* local)
{
    // Passes the press to ClickPress, naming the messages sent on press and release and the
    // primary button.
    return gMessagePointer<CTZ2FreeButton>(user)->ClickPress(kMsgControlPressed, kMsgControlReleased, kPrimaryButton,
                                                             handledBy, local);
}

int32_t CTZ2FreeButton::OnHeartbeat(int64_t user, CWidget*)
{
    // user is the value Setup registered, so it converts back to this button.
    auto* self = gMessagePointer<CTZ2FreeButton>(user);
    CTimeStep* tween = self->GetTween();
    if (!tween) return kResultSuccess;
    // Leaving sends nothing: only the push button reports it.
    if (self->FollowPointer(tween, self->hoverBlend, self->restBlend, true) > 0)
        (void)self->SendToOwner(kMsgControlHoverBegin, int64_t(0));
    // The tween's value is applied on every beat; ApplyBlend skips the redraw when the cached
    // fraction matches.
    self->ApplyBlend(TweenValue(tween), 0);
    return kResultSuccess;
}
