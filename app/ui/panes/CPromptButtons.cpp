/*
 * Drives a prompt's buttons. Setup binds each button widget to an entry in a fixed array and gives
 * it an animator plus heartbeat and press handlers, whose user value is that entry's address. On
 * each heartbeat OnGlowTick aims the animator at the glow peak while the backdrop's rollover
 * widget is the button, else at 0, and copies the rounded value into the glow effect's opacity.
 * GlowOf finds that effect by the entry's effect number on the root or on the button's parent, as
 * the host setting says. DrawFrame and ShapeGlow are layout helpers the prompt calls while setting
 * up or showing.
 */
#include "app/ui/panes/CPromptButtons.h"

#include <cmath>

#include "app/ui/panes/CTZ2Control.h"
#include "app/ui/panes/CTZ2Pane.h"
#include "framework/core/CTimeStep.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gImageResourceCache.h"
#include "framework/imaging/gSliceDraw.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/effects/CWidgetEffectGradient.h"

namespace {
// AnimatorOf reads the same user-object slot that Setup fills.
constexpr uint32_t kAnimatorObject = 0; // button: the glow animator
constexpr int32_t kClickSound = 0;
} // namespace

int32_t CPromptButtons::Setup(std::initializer_list<CPromptButton> buttons)
{
    CWidget* root = pane->root;
    count = 0;
    for (const CPromptButton& spec : buttons) {
        // Specs past kMaxButtons (4) are dropped; the ones before stay set up.
        if (count == kMaxButtons) break;
        CWidget* button = root ? root->FindById(spec.id) : nullptr;
        if (!button) return kResultResourceNotFound;
        // Starts and aims at 0, so a new button shows no glow.
        auto* animator = new CTimeStep(0.0f, 0.0f, 1.0f, 1.0f, 1);
        if (!animator) return kResultCreateFailed;
        (void)button->SetUserObject(kAnimatorObject, animator);
        Entry& entry = entries[size_t(count++)];
        // The handlers get this entry's address, so entries must not be moved or reordered after
        // Setup.
        entry = Entry{this, spec, button};
        (void)button->SetHeartbeatHandler(&CPromptButtons::OnGlowTick, gMessageValue(&entry));
        (void)button->SetLButtonDownHandler(&CPromptButtons::OnPress, gMessageValue(&entry));
    }
    return kResultSuccess;
}

int32_t CPromptButtons::DrawFrame(CWidget* root)
{
    // Only an image widget can take the frame; any other root gives 24.
    auto* target = dynamic_cast<CImWidget*>(root);
    CImage* frame = gGetCachedImageResource<CImage>(kPromptFrameImageId, nullptr, nullptr);
    if (!frame || !target) return kResultCreateFailed;
    // A root without an image yet is prepared first, and must have one afterwards.
    if (!target->GetImage()) {
        if (int32_t rc = target->Prepare()) return rc;
        if (!target->GetImage()) return kResultCreateFailed;
    }
    (void)target->DecompressImage();
    if (int32_t rc = gDrawNineSlice(target->GetImage(), frame, true)) return rc;
    return target->RefreshEffects(0);
}

const CPromptButtons::Entry* CPromptButtons::Find(int32_t id) const
{
    for (int32_t i = 0; i < count; ++i) {
        if (entries[size_t(i)].spec.id == id) return &entries[size_t(i)];
    }
    return nullptr;
}

CWidget* CPromptButtons::Button(int32_t id) const
{
    const Entry* entry = Find(id);
    return entry ? entry->widget : nullptr;
}

CWidgetEffectBase* CPromptButtons::GlowOf(const Entry& entry) const
{
    // With kGlowOnRoot every glow sits on the prompt's root; otherwise each sits on its button's
    // parent.
    CWidget* holder = host == kGlowOnRoot ? pane->root : entry.widget->parent;
    return holder ? holder->GetEffectOverlay(entry.spec.effect) : nullptr;
}

CWidgetEffectBase* CPromptButtons::GlowOf(int32_t id) const
{
    const Entry* entry = Find(id);
    return entry ? GlowOf(*entry) : nullptr;
}

CTimeStep* CPromptButtons::AnimatorOf(CWidget* button)
{
    return dynamic_cast<CTimeStep*>(button->GetUserObject(kAnimatorObject));
}

void CPromptButtons::ResetGlow()
{
    for (int32_t i = 0; i < count; ++i) {
        const Entry& entry = entries[size_t(i)];
        if (CTimeStep* animator = AnimatorOf(entry.widget)) animator->JumpTo(0.0f);
        if (CWidgetEffectBase* glow = GlowOf(entry)) (void)glow->SetOpacity(0, 0);
    }
}

int32_t CPromptButtons::ShapeGlow(int32_t id, const gCRect& hiddenA, const gCRect& hiddenB, int32_t update)
{
    const Entry* entry = Find(id);
    auto* glow = entry ? dynamic_cast<CWidgetEffectGradient*>(GlowOf(*entry)) : nullptr;
    // A button without a gradient glow, or a glow without an owner, is not an error.
    if (!glow || !glow->owner) return kResultSuccess;
    (void)glow->SetType(kGradientRadial, 0);
    if (int32_t rc = glow->owner->PrepareEffect(glow, 0)) return rc;
    // The hidden area is these two rectangles alone, also when the prompt had another size before.
    glow->hiddenRegion.Empty();
    if (int32_t rc = glow->InvalidateRect(hiddenA, 0)) return rc;
    // Only the second call passes update, so the repaint, if asked for, comes once.
    return glow->InvalidateRect(hiddenB, update);
}

int32_t CPromptButtons::OnGlowTick(int64_t user, CWidget* button)
{
    const Entry& entry = *gMessagePointer<const Entry>(user);
    CTimeStep* animator = AnimatorOf(button);
    if (!animator) return kResultSuccess;
    auto* root = dynamic_cast<CBackdrop*>(button->GetRoot());
    const bool over = root && root->GetRolloverWidget() == button;
    const float peak = entry.owner->peak;
    // The animator is rebuilt only when its target changes, so a fade under way goes on rather
    // than restarting each tick, and it starts from the current value: a glow at 40 when the
    // pointer leaves falls from 40 to 0.
    if (over && animator->GetTarget() != peak)
        *animator = CTimeStep(animator->GetCurrentValue(), peak, kGlowRiseInterval, 1.0f, 1);
    else if (!over && animator->GetTarget() != 0.0f)
        *animator = CTimeStep(animator->GetCurrentValue(), 0.0f, kGlowFallInterval, 1.0f, 1);
    // Rounded to a whole opacity; the effect is touched only when that number changes.
    const int32_t opacity = int32_t(std::lrintf(animator->GetValue()));
    CWidgetEffectBase* glow = entry.owner->GlowOf(entry);
    if (glow && glow->GetOpacity() != opacity) (void)glow->SetOpacity(opacity, 1);
    return kResultSuccess;
}

int32_t CPromptButtons::OnPress(int64_t user, CWidget* button, CWidget** handledBy, const gCPoint*)
{
    const Entry& entry = *gMessagePointer<const Entry>(user);
    if (handledBy) *handledBy = button;
    // A press that TrackWidgetPress rejects changes nothing, though the click still stops at the
    // button.
    if (!CTZ2Control::TrackWidgetPress(button, CTZ2Control::kPrimaryButton)) return kResultSuccess;
    CTZ2Pane* pane = entry.owner->pane;
    (void)pane->SendToBackdrop(kMsgPlayInterfaceSound, pane, kClickSound);
    // A fading button hides with 1 as the first argument; the button's id reaches the prompt's
    // OnHiding.
    return pane->Hide(entry.spec.hide == kPromptHideFading ? 1 : 0, 1, entry.spec.id);
}
