/*
 * A modal pane that shows the paper grains and returns the one the user clicks. When it is
 * created, the pane frames its root with a nine-slice texture, draws each grain's image tiled into
 * its item, and binds a button whose widget name is the grain's name. A click on one of those
 * buttons hides the pane with a pointer to a copy of that name, and OnHiding forwards it to the
 * owner. Enter, Escape and the close area hide the pane without a choice. A tween kept as the
 * close area's user object 0 drives, on every heartbeat, the opacity of the root's hover light.
 */
#include "app/ui/paper/CTZ2GrainPicker.h"

#include <cmath>
#include <functional>
#include <memory>

#include "app/ui/panes/CTZ2Button.h"
#include "app/ui/panes/gDialLayout.h"
#include "app/ui/panes/gInterfaceLanguage.h"
#include "framework/core/CTimeStep.h"
#include "framework/core/gCString.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gScaleNav.h"
#include "framework/imaging/gSliceDraw.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/effects/CWidgetEffectBase.h"
#include "framework/widgets/effects/CWidgetEffectGradient.h"

namespace {

constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeyEscape = 27;
constexpr int64_t kOpeningSound = 2;
constexpr int64_t kClosingSound = 0;

// The widget callbacks get the picker back from the user value registered with them.
CTZ2GrainPicker* PickerOf(int64_t user) { return gMessagePointer<CTZ2GrainPicker>(user); }

// Draws the image into an image widget's own picture, made at the widget's size when it has none.
int32_t DrawIntoWidget(CImWidget* widget, const std::function<int32_t(CImageBase*)>& draw)
{
    // A widget without a picture gets one from Prepare, whose failure code is returned. The
    // picture is decompressed for drawing and compressed again, and draw's own code is the answer.
    if (!widget->GetImage()) {
        if (int32_t rc = widget->Prepare()) return rc;
    }
    if (!widget->GetImage()) return kResultCreateFailed;
    (void)widget->DecompressImage();
    const int32_t rc = draw(widget->GetImage());
    (void)widget->CompressImage();
    return rc;
}

} // namespace

CTZ2GrainPicker::CTZ2GrainPicker()
{
    resourceId = kResourceId;
    widgetKind = kPaneImWidget;
    modal = 1;
}

CTZ2GrainPicker::~CTZ2GrainPicker()
{
    for (CTZ2Control* control : controls) delete control;
    controls.Release();
}

CWidget* CTZ2GrainPicker::CloseArea() const { return root ? root->FindById(kCloseAreaId) : nullptr; }

CTimeStep* CTZ2GrainPicker::CloseAreaTween() const
{
    CWidget* area = CloseArea();
    return area ? dynamic_cast<CTimeStep*>(area->GetUserObject(0)) : nullptr;
}

CWidgetEffectBase* CTZ2GrainPicker::HoverLight() const { return root ? root->GetEffectOverlay(kHoverEffect) : nullptr; }

// ---- Creation ----

int32_t CTZ2GrainPicker::OnCreate()
{
    (void)root->SetKeyDownHandler(&CTZ2GrainPicker::OnRootKeyDown, gMessageValue(this));
    CWidget* area = CloseArea();
    if (!area) return kResultResourceNotFound;

    // Start and target are both 0, so the close area's light starts dark. Later tweens come from
    // the heartbeat.
    auto* tween = new CTimeStep(0.0f, 0.0f, 1.0f, 1.0f, 1);
    // If the area does not take the tween, it is deleted here. Tweens that are replaced later are
    // deleted by the heartbeat.
    if (!area->SetUserObject(0, tween)) {
        delete tween;
        return kResultCreateFailed;
    }
    (void)area->SetHeartbeatHandler(&CTZ2GrainPicker::OnCloseAreaHeartbeat, gMessageValue(this));
    (void)area->SetLButtonDownHandler(&CTZ2GrainPicker::OnCloseAreaPress, gMessageValue(this));

    if (gInterfaceLanguageTextId() == kTextLanguageJapanese) {
        // In the Japanese interface this text is moved down by kJapaneseShift pixels.
        if (CWidget* text = root->FindById(kShiftedTextId)) (void)text->SetY(text->GetPosition().y + kJapaneseShift, 0);
    }

    // The light covers only the band from the close area's top edge down.
    if (CWidgetEffectBase* light = HoverLight()) {
        if (auto* gradient = dynamic_cast<CWidgetEffectGradient*>(light)) gradient->blend = 1;
        (void)root->PrepareEffect(light, 0);
        (void)light->InvalidateRect({0, 0, root->GetWidth(), area->GetPosition().y}, 0);
    }

    CImage* texture = gGetImageResource(kPanelTextureId, nullptr, nullptr);
    if (!texture) return kResultCreateFailed;
    auto* panel = dynamic_cast<CImWidget*>(root);
    if (!panel) return kResultResourceNotFound;
    // The root's own picture gets the panel frame, drawn as a nine slice of the texture.
    if (int32_t rc = DrawIntoWidget(panel, [texture](CImageBase* image) { return gDrawNineSlice(image, texture, true); }))
        return rc;
    (void)panel->RefreshEffects(0);

    // Items whose widget is missing are skipped. The first failing item ends creation, and the
    // buttons bound before it stay in controls.
    for (int32_t i = 0; i < kItemCount; ++i) {
        CWidget* item = root->FindById(kFirstItemId + i);
        if (!item) continue;
        if (int32_t rc = BuildItem(item, i)) return rc;
    }
    return kResultSuccess;
}

int32_t CTZ2GrainPicker::BuildItem(CWidget* item, int32_t index)
{
    const int32_t itemId = kFirstItemId + index;
    // An item whose grain image is missing has no grain to give: it keeps its look but no button, so
    // it can never choose a nameless grain.
    std::unique_ptr<CImage> grain(CImage::CreateByID(kFirstGrainImage + index, nullptr, nullptr));
    // The unique_ptr frees the grain image on every return, after its name has been copied into
    // the widgets.
    if (!grain) return kResultSuccess;

    if (auto* picture = dynamic_cast<CImWidget*>(item->FindById(kPictureId))) {
        if (int32_t rc = DrawIntoWidget(picture, [&grain](CImageBase* image) { return gTileImage(image, grain.get(), 0); }))
            return rc;
        (void)picture->RefreshEffects(0);
    }
    (void)item->SetName(grain->GetName());

    if (auto* label = dynamic_cast<CTxWidget*>(item->FindById(kLabelId))) {
        if (const CAppBase* app = CAppBase::Get()) (void)label->SetText(app->GetString(itemId, 0), 1, 0);
    }

    auto* button = new CTZ2Button();
    // When Attach fails, for example because the item has no button widget, the button is deleted
    // and its code returned.
    if (int32_t rc = button->Attach(item->FindById(kButtonId), this, nullptr, itemId)) {
        delete button;
        return rc;
    }
    if (int32_t rc = controls.Add(button)) {
        delete button;
        return rc;
    }
    // This name is what OnControlClick hands to the owner as the grain.
    return button->GetWidget()->SetName(grain->GetName());
}

// ---- Choosing ----

int32_t CTZ2GrainPicker::HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t, int32_t)
{
    // Only a control's release is acted on. Presses and other messages get 0.
    if (message == kMsgControlReleased) return OnControlClick(dynamic_cast<CTZ2Control*>(sender));
    return kResultSuccess;
}

int32_t CTZ2GrainPicker::OnControlClick(CTZ2Control* control)
{
    if (!control || !control->GetWidget()) return kResultSuccess;
    const int32_t id = control->GetControlId();
    // Only ids from kFirstItemId to kFirstItemId + kItemCount - 1 are grain buttons.
    if (id < kFirstItemId || id >= kFirstItemId + kItemCount) return kResultSuccess;
    // The owner gets a copy that lives through the hide, not the widget's own name.
    const gCString grain = control->GetWidget()->GetName();
    return HideWithChoice(grain);
}

// The hide parameter points at the caller's string, so it is valid only while Hide runs. OnHiding
// reads it during that call.
int32_t CTZ2GrainPicker::HideWithChoice(const gCString& grain) { return Hide(1, 1, gMessageValue(&grain)); }

int32_t CTZ2GrainPicker::OnHiding(int64_t param)
{
    // A param of 0 means the picker closed without a choice, and the owner is told nothing.
    if (param != 0 && owner) (void)owner->OnMessage(kMsgGrainChosen, this, param, kMessageCommand);
    return kResultSuccess;
}

// ---- Showing ----

int32_t CTZ2GrainPicker::OnShowing(int32_t, int32_t, int64_t param)
{
    (void)SendToBackdrop(kMsgPlayInterfaceSound, this, kOpeningSound);
    ResetHighlights();
    // Without a point, the picker keeps its last position.
    if (const gCPoint* at = gMessagePointer<const gCPoint>(param)) (void)root->SetPositionPoint(*at, 0);
    return kResultSuccess;
}

void CTZ2GrainPicker::ResetHighlights()
{
    // The tween jumps to 0 and the light is made fully transparent, so a reopened picker never
    // shows a leftover highlight.
    if (CTimeStep* tween = CloseAreaTween()) tween->JumpTo(0.0f);
    if (CWidgetEffectBase* light = HoverLight()) light->SetOpacityForward(0, 0);
    for (CTZ2Control* control : controls) (void)control->ResetState();
}

// ---- Closing without a choice ----

int32_t CTZ2GrainPicker::OnRootKeyDown(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key)
{
    // The root claims every key, not only the two that close the picker.
    if (handledBy) *handledBy = widget;
    if (key != kKeyEnter && key != kKeyEscape) return kResultSuccess;
    return PickerOf(user)->Hide(1, 1, 0);
}

int32_t CTZ2GrainPicker::OnCloseAreaPress(int64_t user, CWidget* widget, CWidget** handledBy, const gCPoint*)
{
    if (handledBy) *handledBy = widget;
    diallayout::HoldUntilReleased(widget);
    CTZ2GrainPicker* picker = PickerOf(user);
    CBackdrop* backdrop = picker->GetBackdrop();
    // Released elsewhere, the press closes nothing.
    if (!backdrop || backdrop->GetRolloverWidget() != widget) return kResultSuccess;
    (void)picker->SendToBackdrop(kMsgPlayInterfaceSound, picker, kClosingSound);
    return picker->Hide(1, 1, 0);
}

// Each tick picks a target opacity from whether the pointer is over the close area. When that
// target changes, the tween is replaced, and its rounded value is applied to the light. For
// example, a pointer arriving at rest gives a tween from 0 to 80 at kRiseInterval, and leaving it
// at 40 gives one from 40 to 0 at kFallInterval.
int32_t CTZ2GrainPicker::OnCloseAreaHeartbeat(int64_t user, CWidget* widget)
{
    CTZ2GrainPicker* picker = PickerOf(user);
    auto* tween = dynamic_cast<CTimeStep*>(widget->GetUserObject(0));
    // The light is the hover overlay of the close area's parent.
    CWidgetEffectBase* light = widget->parent ? widget->parent->GetEffectOverlay(kHoverEffect) : nullptr;
    if (!tween || !light) return kResultSuccess;

    CBackdrop* backdrop = picker->GetBackdrop();
    const bool over = backdrop && backdrop->GetRolloverWidget() == widget;
    const float target = over ? kHoverOpacity : 0.0f;
    if (tween->GetTarget() != target) {
        // A tween's interval is fixed at construction: the rise and the fall each get a fresh one.
        auto* next = new CTimeStep(tween->GetCurrentValue(), target, over ? kRiseInterval : kFallInterval, 1.0f, 1);
        (void)widget->SetUserObject(0, next);
        delete tween;
        tween = next;
    }
    // A tween that has stopped holds its current value, so the light stays at the end value.
    const float value = tween->IsRunning() ? tween->GetValue() : tween->GetCurrentValue();
    // The value is rounded to the nearest integer, so 79.6 becomes 80. The light is set only when
    // that integer differs from its opacity.
    const int32_t opacity = int32_t(std::lrintf(value));
    if (opacity != light->GetOpacity()) (void)light->SetOpacity(opacity, 1);
    return kResultSuccess;
}
