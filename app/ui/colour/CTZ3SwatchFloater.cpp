/*
 * Runs the swatch floater, a pane that shows the document's swatches in a scrolling list, either
 * as a grid of chips or as named rows. Swatch data is asked of the backbone, first kMsgSwatchCount
 * and then kMsgSwatch with a CSwatchInfo per index, and changes go back the same way.
 * RebuildSwatches turns the answers into widgets, each with a CTZ2Button in swatchControls whose
 * id is the swatch's index, while the pane's own buttons live in controls. Presses on any of them
 * come back to HandleMessage as control messages and go on to OnButtonClick, OpenSwatchMenu or
 * ResizeDrag. Renaming places a shared-captured edit field over a row, and ownChange keeps the
 * floater's own rename from causing a rebuild.
 */
#include "app/ui/colour/CTZ3SwatchFloater.h"

#include <cmath>

#include "app/document/CSwatchInfo.h"
#include "app/ui/panes/CTZ2PanelHost.h"
#include "app/ui/panes/CTZ2Button.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "app/ui/panes/CTZ2TextEdit.h"
#include "framework/core/CTimeStep.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gImageResourceCache.h"
#include "framework/imaging/gScaleNav.h"
#include "framework/imaging/gSliceDraw.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CWindowBase.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxEdWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/core/CCoWidget.h"
#include "framework/widgets/effects/CWidgetEffectGradient.h"

namespace {

// Turns a callback's user value, registered as gMessageValue(this), back into the floater.
CTZ3SwatchFloater* FloaterOf(int64_t user) { return gMessagePointer<CTZ3SwatchFloater>(user); }

// The widget messages of a press outside the captured widget.
constexpr uint32_t kPressOutsideLeft = 0xF0000005u;
constexpr uint32_t kPressOutsideMiddle = 0xF0000006u;
constexpr uint32_t kPressOutsideRight = 0xF0000007u;

// The add button's hover highlight: the overlay's opacity over it, and how fast it fades.
constexpr float kAddHoverOpacity = 80.0f;
constexpr float kAddFadeIn = 2.6f;  // ms per step
constexpr float kAddFadeOut = 3.6f; // ms per step
// A name is shown clearly; the default name of an unnamed swatch faintly.
constexpr int32_t kNameOpacity = 180;
constexpr int32_t kDefaultNameOpacity = 50;

// Only an exact match with CSwatchInfo::kNoName counts; callers check the empty name separately.
bool IsUnnamed(const gCString& name) { return name.View() == std::u16string_view(CSwatchInfo::kNoName); }

gCString DefaultName() { return CTZ2PanelHost::AppText(kTextUnnamedSwatch); }

// True for a grid chip or a list row, the two kinds of widget that stand for a swatch; null gives
// false.
bool IsSwatchWidget(const CWidget* w)
{
    return w && (w->GetID() == CTZ3SwatchFloater::kRowId || w->GetID() == CTZ3SwatchFloater::kChipId);
}

} // namespace

// Centres a button's two parts side by side, 3 pixels apart, about half the button's width, or
// centres a lone part by itself. With a width of 100 and parts 30 and 20 wide, total is 53, a goes
// to x = 24, and b goes 3 pixels right of a's new frame.
void gLayoutButtonPair(CWidget* button, int32_t aId, int32_t bId)
{
    if (!button) return;
    CWidget* a = button->FindById(aId);
    CWidget* b = button->FindById(bId);
    const int32_t half = button->GetWidth() / 2;
    if (a && b) {
        const int32_t total = a->GetWidth() + b->GetWidth() + 3;
        (void)a->SetX(half - total / 2, 0);
        (void)b->SetX(a->frameRect.right + 3, 0);
    } else if (CWidget* one = a ? a : b) {
        (void)one->SetX(half - one->GetWidth() / 2, 0);
    }
}

CTZ3SwatchFloater::CTZ3SwatchFloater()
{
    resourceId = kRootId;
    tabId = kTabId;
    widgetKind = kPaneImWidget;
    // The two places differ so that the pane base makes its slide animators; OnCreate forgets them.
    collapsedY = 0.0f;
}

// The floater owns every control in both lists and the thumb picture.
CTZ3SwatchFloater::~CTZ3SwatchFloater()
{
    for (CTZ2Control* control : controls) delete control;
    for (CTZ2Button* control : swatchControls) delete control;
    delete thumbImage;
}

// ---- Creation ----------------------------------------------------------------------------------

int32_t CTZ3SwatchFloater::AddButton(CWidget* widget, int32_t controlId, CTZ2Button** made)
{
    // The button joins controls, which owns it. When it can be neither attached nor listed, it is
    // deleted and creation fails. made, when given, receives the button for further setup.
    auto* button = new CTZ2Button();
    if (!button) return kResultCreateFailed;
    if (button->Attach(widget, this, nullptr, controlId) != kResultSuccess || controls.Add(button) != kResultSuccess) {
        delete button;
        return kResultCreateFailed;
    }
    if (made) *made = button;
    return kResultSuccess;
}

int32_t CTZ3SwatchFloater::OnCreate()
{
    expandedX = expandedY = collapsedX = collapsedY = -1.0f;
    list = root->FindById(kListId);
    if (!list) return kResultResourceNotFound;
    (void)list->SetRButtonDownHandler(&CTZ3SwatchFloater::DragScrollList, gMessageValue(this));
    thumb = dynamic_cast<CImWidget*>(root->FindById(kThumbId));
    if (!thumb) return kResultResourceNotFound;
    (void)thumb->SetLButtonDownHandler(&CTZ3SwatchFloater::DragThumb, gMessageValue(this));
    thumbImage = CImage::CreateByID(kThumbImageId, nullptr, nullptr);
    if (!thumbImage) return kResultResourceNotFound;

    // A soft light from the top over the whole pane; without memory the pane goes without it.
    if (auto* shade = new CWidgetEffectGradient()) {
        (void)shade->SetOpacity(25, 0);
        (void)shade->gradient.SetPoint(0xFFFFFFFFu, 0.0f);
        (void)shade->gradient.SetPoint(0xFF000000u, 1.0f);
        if (root->AttachEffectOver(shade, 0, 0) != kResultSuccess) delete shade;
    }

    for (int32_t id : {kSwatchMenuHolderId, kFloaterMenuHolderId}) {
        CWidget* holder = root->FindById(id);
        if (!holder || holder->GetChildCount() == 0) continue;
        if (int32_t rc = AddButton(holder->GetChild(0), kSwatchMenuHolderId, nullptr)) return rc;
    }
    for (int32_t id : {kGridButtonId, kListButtonId}) {
        CWidget* w = root->FindById(id);
        if (!w) continue;
        CTZ2Button* button = nullptr;
        if (int32_t rc = AddButton(w, -1, &button)) return rc;
        if (auto* co = dynamic_cast<CCoWidget*>(w)) (void)co->SetBlendMode(5, 1);
        // The view buttons light to 110 under the pointer, and the list button's two parts are
        // centred inside it.
        button->hoverOpacity = 110.0f;
        if (id == kListButtonId) gLayoutButtonPair(w, kListButtonLeftId, kListButtonRightId);
    }
    CWidget* add = root->FindById(kAddId);
    if (!add) return kResultResourceNotFound;
    if (int32_t rc = AddButton(add, -1, nullptr)) return rc;
    gLayoutButtonPair(add, kAddLeftId, kAddRightId);
    // The add button's hover tween lives in its user object 0, where AddButtonHeartbeat retargets
    // it on each beat.
    auto* hover = new CTimeStep(0.0f, 0.0f, 0.5f, 1.0f, 1);
    if (!hover) return kResultCreateFailed;
    if (!add->SetUserObject(0, hover)) {
        delete hover;
        return kResultCreateFailed;
    }
    (void)add->SetHeartbeatHandler(&CTZ3SwatchFloater::AddButtonHeartbeat, gMessageValue(this));
    (void)PlaceHoverOverlay(add);
    if (tab) (void)tab->SetLButtonDownHandler(&CTZ3SwatchFloater::DragByTab, gMessageValue(this));

    // HandleMessage finds the grips again by their widget ids, and a press on one starts
    // ResizeDrag.
    for (int32_t id : {kGripTopId, kGripBottomId}) {
        CWidget* w = root->FindById(id);
        if (!w) continue;
        CTZ2Button* button = nullptr;
        if (int32_t rc = AddButton(w, -1, &button)) return rc;
        button->hoverOpacity = 128.0f;
    }
    SetSlideTargets(root->GetPosition());

    // The rename field's edit control goes into controls too, and its text widget gets the
    // outside-press and key handlers that end a rename. Without the field, or when the control
    // cannot be set up, the floater cannot rename.
    if (CWidget* field = root->FindById(kRenameId)) {
        auto* edit = new CTZ2TextEdit();
        if (edit && edit->Attach(field, this, nullptr, -1) == kResultSuccess && controls.Add(edit) == kResultSuccess) {
            if (CWidget* text = edit->GetLabelWidget()) {
                (void)text->SetMessageHandler(&CTZ3SwatchFloater::RenameOutsidePress, gMessageValue(this));
                (void)text->SetKeyDownHandler(&CTZ3SwatchFloater::RenameKeyDown, gMessageValue(this));
            }
        } else {
            delete edit;
        }
    }
    // Frame and thumb are laid out before the view mode is set; SetViewMode builds the swatches
    // only if the pane is already shown.
    if (int32_t rc = LayoutFrame(0)) return rc;
    if (int32_t rc = SetViewMode(kSwatchList, 0)) return rc;
    (void)root->SetUserValue(kPlacedValue, 0);
    return kResultSuccess;
}

int32_t CTZ3SwatchFloater::LayoutFrame(int32_t flush)
{
    // Redraws the pane's frame from the cached nine-slice picture, marks the body opaque, redraws
    // the scroll track, and resizes and places the thumb. A root that is not an image widget fails
    // with kResultCreateFailed.
    CImage* frame = gGetCachedImageResource<CImage>(kFrameImageId, nullptr, nullptr);
    auto* panel = dynamic_cast<CImWidget*>(root);
    if (!frame || !panel) return kResultCreateFailed;
    if (panel->GetImage()) {
        (void)panel->DecompressImage();
        if (int32_t rc = gDrawNineSlice(panel->GetImage(), frame, true)) return rc;
    }
    (void)panel->RefreshEffects(0);
    // The body between the frame's bands hides what lies under the pane.
    root->ClearOpaqueRects();
    const gCRect body{0, kFrameBand, root->GetWidth(), root->GetHeight() - kFrameBand};
    (void)root->AddOpaqueRect(&body);

    auto* track = dynamic_cast<CImWidget*>(root->FindById(kTrackId));
    CImage* trackLook = gGetCachedImageResource<CImage>(kTrackImageId, nullptr, nullptr);
    if (track && trackLook && track->GetImage()) {
        (void)track->DecompressImage();
        (void)gDrawThreeSlice(track->GetImage(), trackLook, false, true);
        (void)track->RefreshEffects(0);
    }
    // Without a track there is nothing to scroll along: the thumb stays hidden.
    trackLength = track ? track->GetHeight() - 2 * kTrackMargin : 0;
    // The thumb's size is worked out before its position, after trackLength is set.
    if (int32_t rc = UpdateThumbSize(0)) return rc;
    if (int32_t rc = UpdateThumbPosition(0)) return rc;
    if (flush) root->Flush();
    return kResultSuccess;
}

int32_t CTZ3SwatchFloater::PlaceHoverOverlay(CWidget* widget)
{
    // Without a widget, the add button is used. The glow is root overlay 1; a pane with no
    // gradient there goes without the glow and still succeeds.
    if (!widget) widget = root->FindById(kAddId);
    if (!widget) return kResultResourceNotFound;
    auto* glow = dynamic_cast<CWidgetEffectGradient*>(root->GetEffectOverlay(1));
    if (!glow) return kResultSuccess;
    glow->blend = 1;
    (void)root->PrepareEffect(glow, 0);
    glow->Invalidate(0);
    (void)glow->InvalidateRect({0, 0, root->GetWidth(), root->GetHeight() - widget->GetHeight()}, 1);
    return kResultSuccess;
}

int32_t CTZ3SwatchFloater::AddButtonHeartbeat(int64_t user, CWidget* widget)
{
    CTZ3SwatchFloater* floater = FloaterOf(user);
    // Each beat compares the tween's target with what the hover state wants, and restarts the
    // tween only when they differ.
    auto* tween = dynamic_cast<CTimeStep*>(widget->GetUserObject(0));
    if (!tween) return kResultSuccess;
    CBackdrop* backdrop = floater->GetBackdrop();
    const bool over = backdrop && backdrop->GetRolloverWidget() == widget;
    const float target = over ? kAddHoverOpacity : 0.0f;
    if (tween->GetTarget() != target) {
        // A running tween restarts from where it is, one at rest from its old target. A hover that
        // ends at 40 therefore fades from 40 toward 0 at kAddFadeOut ms per step.
        const float from = tween->IsRunning() ? tween->GetValue() : tween->GetTarget();
        *tween = CTimeStep(from, target, over ? kAddFadeIn : kAddFadeOut, 1.0f, 1);
    }
    // Rounded to the nearest whole opacity, and set only when it differs from the glow's.
    const int32_t value = int32_t(std::lrintf(tween->GetValue()));
    if (CWidgetEffectBase* glow = floater->root->GetEffectOverlay(1); glow && glow->GetOpacity() != value)
        glow->SetOpacityForward(value, 1);
    return kResultSuccess;
}

// ---- Messages ----------------------------------------------------------------------------------

int32_t CTZ3SwatchFloater::HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    // For the control messages the sender is a control; for anything else control may be null.
    auto* control = dynamic_cast<CTZ2Control*>(sender);
    switch (message) {
    case kMsgControlPressed:
        // Only the grips react to a press, and the point of the press is carried in value as a
        // pointer.
        if (control && control->GetWidget() &&
            (control->GetWidget()->GetID() == kGripTopId || control->GetWidget()->GetID() == kGripBottomId))
            return ResizeDrag(control->GetWidget(), gMessagePointer<const gCPoint>(value));
        return kResultSuccess;
    case kMsgControlReleased:
        if (control) (void)OnButtonClick(control);
        return kResultSuccess;
    case kMsgControlRightReleased:
        if (control) (void)OpenSwatchMenu(control);
        return kResultSuccess;
    case kMsgPopupItemChosen:
        // The menus' items are carried out elsewhere.
        return sender ? int32_t(kPaneVeto) : int32_t(kResultSuccess);
    // While ownChange is set, changes the floater made itself do not rebuild.
    case kMsgOpenDocument:
    case kMsgSwatchesChanged:
        if (!ownChange) (void)RebuildSwatches(0);
        return kResultSuccess;
    case kMsgSwatch:
        // A kMsgSwatch that is not a command does not rebuild.
        if (isCommand && !ownChange) (void)RebuildSwatches(0);
        return kResultSuccess;
    case kMsgRemoveSwatch:
        // A removal rebuilds with a flush, and a rebuild that fails there ends in a fatal message.
        if (!ownChange && RebuildSwatches(1) != kResultSuccess)
            CTZ2PanelHost::ShowFatalMessage(kResultCreateFailed, kTextSwatchesNotShown);
        return kResultSuccess;
    default:
        return kResultSuccess;
    }
}

// The show and hide parameters are dropped; both pass 1 on to Show and Hide.
int32_t CTZ3SwatchFloater::ShowAnimated(int32_t animate, int32_t redraw, int64_t, gCCmdTarget* newOwner)
{
    return Show(animate, redraw, 1, newOwner);
}

int32_t CTZ3SwatchFloater::HideAnimated(int32_t animate, int32_t redraw, int64_t)
{
    return Hide(animate, redraw, 1);
}

// ---- Swatch widgets ----------------------------------------------------------------------------

CTZ2Button* CTZ3SwatchFloater::SwatchControl(int32_t index) const
{
    // Linear search by control id, which RebuildSwatches sets to the swatch's index through id.
    for (CTZ2Button* control : swatchControls)
        if (control->GetControlId() == index) return control;
    return nullptr;
}

CTZ2Control* CTZ3SwatchFloater::RenameControl() const
{
    for (CTZ2Control* control : controls)
        if (control->GetControlId() == kRenameId) return control;
    return nullptr;
}

int32_t CTZ3SwatchFloater::ResetChipImage(CWidget* chip, int32_t redraw)
{
    // Puts the cached untinted chip picture back over the chip's own. A widget that is no image
    // widget, or has no picture, is left alone and counts as success.
    auto* image = dynamic_cast<CImWidget*>(chip);
    if (!image || !image->GetImage()) return kResultSuccess;
    CImage* base = gGetCachedImageResource<CImage>(kChipImageId, nullptr, nullptr);
    if (!base) return kResultCreateFailed;
    (void)image->DecompressImage();
    if (int32_t rc = gCopyImage(image->GetImage(), base)) return rc;
    (void)image->RefreshEffects(0);
    chip->Redraw(redraw);
    return kResultSuccess;
}

int32_t CTZ3SwatchFloater::TintChip(CWidget* chip, uint32_t colour, int32_t redraw)
{
    auto* image = dynamic_cast<CImWidget*>(chip);
    if (!image || !image->GetImage()) return kResultSuccess;
    (void)image->DecompressImage();
    {
        CImNav nav(image->GetImage(), nullptr);
        if (!nav.Row(0)) return kResultSuccess;
        const uint32_t rgb = colour & 0x00FFFFFFu;
        for (int32_t y = 0; y < nav.height; ++y) {
            uint32_t* row = nav.Row(y);
            // Keeps each pixel's alpha and takes the colour's RGB: a pixel 0x80123456 tinted with
            // 0xFFAABBCC becomes 0x80AABBCC. The chip's shape survives, and ResetChipImage must
            // run first so that an old tint is not carried over.
            for (int32_t x = 0; x < nav.width; ++x) row[x] = (row[x] & 0xFF000000u) | rgb;
        }
    }
    (void)chip->SetUserValue(kChipTintedValue, 1);
    (void)chip->SetUserValue(kChipColourValue, int64_t(colour));
    chip->Redraw(redraw);
    return kResultSuccess;
}

void CTZ3SwatchFloater::ShowRowName(CWidget* row, const gCString& name) const
{
    auto* text = row ? dynamic_cast<CTxWidget*>(row->FindById(kRowNameId)) : nullptr;
    if (!text) return;
    // An empty name is treated as unnamed and shows the default name too.
    const bool unnamed = IsUnnamed(name) || name.IsEmpty();
    (void)text->SetText(unnamed ? DefaultName() : name, 1, 0);
    text->SetOpacity(unnamed ? kDefaultNameOpacity : kNameOpacity, 0);
}

// Makes the next swatch widget for the current view at next and inserts it into the list with its
// button. It then moves next, and column in the grid, on to where the following one goes; n is the
// count being built up to. Answers null when a step fails, after undoing the insertion.
CWidget* CTZ3SwatchFloater::MakeSwatchWidget(gCPoint* next, int32_t* column, int32_t n)
{
    CWidget* made = nullptr;
    if (viewMode == kSwatchGrid) made = CImWidget::CreateByID(kChipId, nullptr, nullptr);
    else made = CCoWidget::CreateByID(kRowId, nullptr, nullptr);
    if (!made) return nullptr;
    if (viewMode == kSwatchGrid) {
        // The chip's resource is passive (a row's chip leaves the presses to its row).
        (void)made->EnableEvents(eLButtonEvent | eRButtonEvent);
        (void)made->SetPosition(next->x, next->y, 0);
    } else {
        if (auto* co = dynamic_cast<CCoWidget*>(made)) (void)co->SetBlendMode(5, 1);
        (void)made->SetY(next->y, 0);
    }
    (void)made->SetActive(1);
    // A widget that cannot join the list is deleted here. Once it is in, a failed button takes it
    // back out with DeleteChild.
    if (list->InsertChild(made, 0) != kResultSuccess) {
        delete made;
        return nullptr;
    }
    auto* button = new CTZ2Button();
    if (viewMode == kSwatchList && button) button->hoverOpacity = 100.0f;
    if (!button || button->Attach(made, this, nullptr, 0) != kResultSuccess ||
        swatchControls.Add(button) != kResultSuccess) {
        delete button;
        (void)list->DeleteChild(made, 0);
        return nullptr;
    }
    // In the grid the next chip goes right of this one. After kChipsPerRow chips, or after the
    // nth, next wraps to kGridLeft one row further down. In the list, each row starts at the
    // previous row's bottom.
    if (viewMode == kSwatchGrid) {
        next->x = made->frameRect.right + kChipGap;
        ++*column;
        if (*column == kChipsPerRow || swatchControls.Count() == n) {
            *column = 0;
            next->x = kGridLeft;
            next->y = made->frameRect.bottom + kChipGap;
        }
    } else {
        next->y = made->frameRect.bottom;
    }
    return made;
}

int32_t CTZ3SwatchFloater::RebuildSwatches(int32_t flush)
{
    int32_t n = 0;
    // The backbone writes the swatch count into n; a failed query leaves the widgets as they are.
    if (int32_t rc = QueryBackbone(kMsgSwatchCount, this, gMessageValue(&n))) return rc;
    // Fewer swatches than widgets clears all of them and starts again. Otherwise the existing
    // widgets are kept and only the missing ones are added.
    if (n < swatchControls.Count()) (void)ClearSwatchWidgets(0);
    int32_t k = swatchControls.Count();
    const CWidget* first = k > 0 ? swatchControls.GetAt(0)->GetWidget() : nullptr;
    const int32_t w = first ? first->GetWidth() : 0;
    const int32_t h = first ? first->GetHeight() : 0;

    gCPoint next{kGridLeft, kGridTop};
    int32_t column = 0;
    if (viewMode == kSwatchGrid) {
        if (k > 0) {
            // Resumes the grid at widget k using the first widget's size: k = kChipsPerRow + 1
            // lands in column 1 of the second row, at kGridLeft + (w + kChipGap) and kGridTop + (h
            // + kChipGap).
            next = {kGridLeft + (w + kChipGap) * (k % kChipsPerRow), kGridTop + (h + kChipGap) * (k / kChipsPerRow)};
            column = k % kChipsPerRow;
        }
    } else {
        // The list resumes at the last row's bottom, or at 0 when it is empty.
        next = {0, k > 0 ? swatchControls.GetAt(k - 1)->GetWidget()->frameRect.bottom : 0};
    }
    // A widget that cannot be made ends the growing: the rebuild shows what it has, once.
    while (k < n && MakeSwatchWidget(&next, &column, n)) k = swatchControls.Count();

    // Every widget is refreshed, old and new: its control id becomes the index, list rows get
    // their names, and chips are reset and retinted. A swatch the backbone will not describe keeps
    // its old look.
    for (int32_t i = 0; i < swatchControls.Count(); ++i) {
        CTZ2Button* control = swatchControls.GetAt(i);
        CSwatchInfo info;
        info.index = i;
        if (QueryBackbone(kMsgSwatch, this, gMessageValue(&info)) != kResultSuccess) continue;
        control->id = i;
        CWidget* widget = control->GetWidget();
        CWidget* chip = viewMode == kSwatchGrid ? widget : widget->FindById(kChipId);
        if (viewMode == kSwatchList) ShowRowName(widget, info.name);
        if (!chip) continue;
        if (int32_t rc = ResetChipImage(chip, 0)) return rc;
        if (int32_t rc = TintChip(chip, info.colour, 0)) return rc;
    }

    const int32_t count = swatchControls.Count();
    int32_t height = 0;
    if (count > 0) {
        const CWidget* last = swatchControls.GetAt(count - 1)->GetWidget();
        if (viewMode == kSwatchGrid) {
            // Rows are rounded up: kChipsPerRow + 1 chips need two rows, each one chip high plus
            // kChipGap.
            const int32_t rows = (count + kChipsPerRow - 1) / kChipsPerRow;
            height = rows * (last->GetHeight() + kChipGap);
        } else {
            height = last->frameRect.bottom + kListBottomMargin;
        }
    }
    if (int32_t rc = SetListHeight(height, 0)) return rc;
    (void)list->SetY(0, 0);
    (void)UpdateThumbPosition(0);
    if (flush) root->Flush();
    return kResultSuccess;
}

int32_t CTZ3SwatchFloater::ClearSwatchWidgets(int32_t flush)
{
    for (CTZ2Button* control : swatchControls) {
        CWidget* widget = control->GetWidget();
        if (widget && widget->parent) {
            if (widget->parent->DeleteChild(widget, 1) == kResultSuccess) delete control;
            // A widget that stays keeps its control alive: its callbacks still point at it.
            else widget->SetShown(0, 1);
        } else {
            // A widget with no parent is not in the list, and is deleted here along with its
            // control.
            delete widget;
            delete control;
        }
    }
    // The list is emptied either way, so the next rebuild starts counting from zero.
    swatchControls.Release();
    (void)list->SetY(0, 0);
    (void)SetListHeight(0, 0);
    if (flush) root->Flush();
    return kResultSuccess;
}

int32_t CTZ3SwatchFloater::SetViewMode(int32_t mode, int32_t flush)
{
    // Asking for the current mode does nothing, not even a flush.
    if (mode == viewMode) return kResultSuccess;
    viewMode = mode;
    int32_t rc = kResultSuccess;
    {
        // Updates are held back until the swap is done, so the cleared swatches, the button states
        // and the new swatches reach the screen together.
        gCUpdateSuspender suspend(GetBackdrop());
        (void)ClearSwatchWidgets(0);
        for (CTZ2Control* control : controls) {
            // The new mode's button is shown pressed and the other one released.
            if (control->GetControlId() == (mode == kSwatchGrid ? kGridButtonId : kListButtonId))
                (void)control->AnimatePress(1, 1, 0);
            else if (control->GetControlId() == (mode == kSwatchGrid ? kListButtonId : kGridButtonId))
                (void)control->ClearPress();
        }
        // A hidden pane only clears; its swatches wait for a later rebuild.
        if (root->IsShown()) rc = RebuildSwatches(0);
    }
    if (flush) root->Flush();
    return rc;
}

// ---- Clicks ------------------------------------------------------------------------------------

int32_t CTZ3SwatchFloater::OnButtonClick(CTZ2Control* control)
{
    CWidget* widget = control->GetWidget();
    if (!widget) return kResultSuccess;
    // Clicking a swatch picks its colour, or removes the swatch when Alt is held. A swatch whose
    // colour is CSwatchInfo::kEmptyColour picks nothing.
    if (IsSwatchWidget(widget)) {
        CAppBase* app = CAppBase::Get();
        if (app && app->IsAltDown()) return SendToBackbone(kMsgRemoveSwatch, this, control->GetControlId());
        CSwatchInfo info;
        info.index = control->GetControlId();
        if (int32_t rc = QueryBackbone(kMsgSwatch, this, gMessageValue(&info))) return rc;
        if (info.colour == CSwatchInfo::kEmptyColour) return kResultSuccess;
        return SendToBackbone(kMsgColourChanged, this, int64_t(info.colour));
    }
    switch (widget->GetID()) {
    case kAddId: {
        CSwatchInfo info;
        // The new swatch takes the current colour; when that cannot be had, the click does
        // nothing.
        if (QueryBackbone(kMsgGetColour, this, gMessageValue(&info.colour)) != kResultSuccess) return kResultSuccess;
        info.index = -1;
        int32_t rc = kResultSuccess;
        {
            // The send and the rename it leads to are drawn together under the suspender and
            // flushed once.
            gCUpdateSuspender suspend(GetBackdrop());
            rc = SendToBackbone(kMsgSwatch, this, gMessageValue(&info));
            // Only in the list view, the swatch widget that is last when the send returns is
            // renamed at once.
            if (rc == kResultSuccess && viewMode == kSwatchList && swatchControls.Count() > 0)
                (void)BeginRename(swatchControls.GetAt(swatchControls.Count() - 1)->GetControlId(), 0);
        }
        root->Flush();
        return rc;
    }
    case kMenuButtonId:
        return OpenFloaterMenu();
    case kGridButtonId:
        return SetViewMode(kSwatchGrid, 1);
    case kListButtonId:
        return SetViewMode(kSwatchList, 1);
    case kCloseId:
        return Hide(1, 1, 0);
    default:
        return kResultSuccess;
    }
}

int32_t CTZ3SwatchFloater::OpenSwatchMenu(CTZ2Control* control)
{
    // Only swatch widgets have a menu. It opens at the cursor, in backdrop coordinates, and
    // unfolds left and down.
    if (!IsSwatchWidget(control->GetWidget())) return kResultSuccess;
    CTZ2PanelHost* backdrop = PanelHost();
    CBackdrop* window = GetBackdrop();
    if (!backdrop || !backdrop->GetPopupManager() || !window) return kResultSuccess;
    gCPoint at{};
    if (CAppBase* app = CAppBase::Get()) app->GetCursorPosition(&at);
    window->ScreenToLocalPoint(at);
    CMenuIdList disabled;
    // Renaming is offered only in the list view.
    if (viewMode == kSwatchGrid) (void)disabled.Add(kTextRenameSwatch);
    COpenMenuRequest request;
    request.owner = this;
    request.resourceId = kSwatchMenuId;
    request.x = at.x;
    request.y = at.y;
    request.direction = kPopupLeftDown;
    request.disabledIds = &disabled;
    return backdrop->GetPopupManager()->OpenMenu(request);
}

int32_t CTZ3SwatchFloater::OpenFloaterMenu()
{
    CTZ2PanelHost* backdrop = PanelHost();
    CWidget* button = root->FindById(kMenuButtonId);
    if (!backdrop || !backdrop->GetPopupManager() || !button) return kResultSuccess;
    int32_t used = 0;
    CMenuIdList disabled;
    // With no swatch in use, saving and deleting all are disabled; when the count cannot be had,
    // both stay enabled.
    if (QueryBackbone(kMsgUsedSwatchCount, this, gMessageValue(&used)) == kResultSuccess && used == 0) {
        (void)disabled.Add(kTextSaveSwatches);
        (void)disabled.Add(kTextDeleteAllSwatches);
    }
    gCPoint at = button->GetPosition();
    // The button's position is carried into root coordinates, and the menu opens at at.x - 3, at.y
    // - 7.
    if (button->parent) button->parent->LocalToRootPoint(at);
    COpenMenuRequest request;
    request.owner = this;
    request.resourceId = kFloaterMenuId;
    request.x = at.x - 3;
    request.y = at.y - 7;
    request.direction = kPopupLeftDown;
    request.disabledIds = &disabled;
    return backdrop->GetPopupManager()->OpenMenu(request);
}

// ---- Renaming ----------------------------------------------------------------------------------

int32_t CTZ3SwatchFloater::BeginRename(int32_t index, int32_t flush)
{
    CTZ2Button* swatch = SwatchControl(index);
    // An index with no widget does nothing; a missing rename control fails.
    if (!swatch) return kResultSuccess;
    CTZ2Control* rename = RenameControl();
    if (!rename) return kResultResourceNotFound;
    CWidget* row = swatch->GetWidget();
    CWidget* field = rename->GetWidget();
    // The row is scrolled into view first, so its position is final before the field is placed
    // over it.
    if (int32_t rc = ScrollIntoView(row, 0)) return rc;
    // Centres the field on the row: a row 24 high at top 48 with a field 18 high gives y = 3 + 48
    // = 51 in list coordinates. That point is then carried through the root into the field's
    // parent.
    gCPoint middle{0, (row->GetHeight() - field->GetHeight()) / 2 + row->frameRect.top};
    list->LocalToRootPoint(middle);
    if (field->parent) field->parent->RootToLocalPoint(middle);
    (void)field->SetY(middle.y, 0);
    field->SetShown(1, 0);

    CSwatchInfo info;
    info.index = index;
    const bool known = QueryBackbone(kMsgSwatch, this, gMessageValue(&info)) == kResultSuccess;
    auto* text = dynamic_cast<CTxEdWidget*>(rename->GetLabelWidget());
    // A swatch that cannot be read or has no name starts with the default name, which is then
    // fully selected so that typing replaces it.
    if (text) (void)text->SetText(!known || IsUnnamed(info.name) ? DefaultName() : info.name, 1, 0);
    if (flush) root->Flush();
    if (text) {
        text->ClaimFocus(0);
        (void)text->SelectAll(1);
    }
    // Captured so that a press elsewhere reaches the field as a message; the rest of the window keeps
    // its heartbeat meanwhile.
    if (CBackdrop* backdrop = GetBackdrop()) (void)backdrop->CaptureWidgetShared(field);
    (void)field->SetUserValue(kRenameIndexValue, index);
    return kResultSuccess;
}

int32_t CTZ3SwatchFloater::EndRename(int32_t commit, int32_t flush)
{
    CTZ2Control* rename = RenameControl();
    if (!rename) return kResultResourceNotFound;
    CWidget* field = rename->GetWidget();
    CBackdrop* backdrop = GetBackdrop();
    if (backdrop) {
        // Only the field's own capture goes; a rename already ended leaves the stack alone.
        if (backdrop->captureStack.Count() > 0 &&
            backdrop->captureStack.GetAt(backdrop->captureStack.Count() - 1) == field)
            backdrop->ReleaseCapture();
        // Focus goes back to the backdrop whether or not a capture was released.
        backdrop->ClaimFocus(0);
    }
    field->SetShown(0, 0);
    if (commit) {
        CSwatchInfo info;
        info.index = int32_t(field->GetUserValue(kRenameIndexValue));
        if (QueryBackbone(kMsgSwatch, this, gMessageValue(&info)) == kResultSuccess) {
            gCString name;
            if (auto* text = dynamic_cast<CTxEdWidget*>(rename->GetLabelWidget())) (void)text->GetTextString(name);
            // An empty name, or the unchanged default name, is stored as kNoName, so the default
            // never becomes a real name.
            if (name.IsEmpty() || name.View() == DefaultName().View()) name = CSwatchInfo::kNoName;
            info.name = name;
            // ownChange is set only around the send, so messages it may bring do not rebuild the
            // swatches; the row's name is updated here instead.
            ownChange = 1;
            const int32_t rc = SendToBackbone(kMsgSwatch, this, gMessageValue(&info));
            ownChange = 0;
            if (rc != kResultSuccess) CTZ2PanelHost::ReportError(rc, kTextSwatchRenameFailed);
            else if (CTZ2Button* swatch = SwatchControl(info.index)) ShowRowName(swatch->GetWidget(), name);
        }
    }
    if (flush) root->Flush();
    return kResultSuccess;
}

int32_t CTZ3SwatchFloater::RenameKeyDown(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key)
{
    // Enter commits and Escape drops the edit; every other key goes to the field's own key
    // handling.
    if (key == 13) return FloaterOf(user)->EndRename(1, 1);
    if (key == 27) return FloaterOf(user)->EndRename(0, 1);
    return widget->OnKeyDown(handledBy, key);
}

int32_t CTZ3SwatchFloater::RenameOutsidePress(int64_t user, CWidget*, uint32_t message, int64_t, int64_t)
{
    if (message != kPressOutsideLeft && message != kPressOutsideMiddle && message != kPressOutsideRight)
        return kResultSuccess;
    // The backdrop is taken before EndRename releases the field's capture, and the cursor is put
    // in its coordinates for the replayed press.
    CTZ3SwatchFloater* floater = FloaterOf(user);
    CBackdrop* backdrop = floater->GetBackdrop();
    (void)floater->EndRename(1, 1);
    CWindowBase* window = CAppBase::GetMainWindow();
    CAppBase* app = CAppBase::Get();
    if (!window || !app || !backdrop) return kResultSuccess;
    gCPoint p{};
    app->GetCursorPosition(&p);
    backdrop->ScreenToLocalPoint(p);
    // The press that ended the rename still does what it was meant to.
    if (message == kPressOutsideLeft) window->OnLButtonDown(p);
    else if (message == kPressOutsideMiddle) window->OnMButtonDown(p);
    else window->OnRButtonDown(p);
    return kResultSuccess;
}
