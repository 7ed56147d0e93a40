/*
 * Builds and keeps the layer panel: one list row per paint layer, group header or group end, each
 * filled from answers the backbone gives to query messages. OnCreate finds the fixed widgets and
 * loads images; OnShowing and Rebuild clear the rows and make new ones from the highest layer
 * index down, and LayoutEntries then stacks the listed rows from y 0 so that the highest index
 * stands at the top. HandleMessage turns backbone notices and button presses into the narrower
 * refresh methods, which find a row again by the layer index stored in its kRowIndexSlot user
 * value. The panel owns every CTZ2Button in its three arrays; ClearEntries frees the row and entry
 * buttons, and the destructor frees all three.
 */
#include "app/ui/layers/CTZ2LayerStack.h"

#include <algorithm>
#include <cmath>

#include "app/paint/CLayer.h"
#include "app/paint/CLayerBase.h"
#include "app/paint/CLayerManager.h"
#include "app/paint/CProjectInfo.h"
#include "app/ui/layers/CLayerThumbnailView.h"
#include "app/ui/panes/CTZ2Button.h"
#include "app/ui/panes/CTZ2PopupMenu.h"
#include "app/ui/panes/gInterfaceLanguage.h"
#include "app/ui/panes/gPromptLayout.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gScaleNav.h"
#include "framework/imaging/gSliceDraw.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/core/CCoWidget.h"
#include "framework/widgets/effects/CWidgetEffectGradient.h"
#include "framework/widgets/text/CTextRenderer.h"

namespace {

// Advance scale given to every entry name and group name label.
constexpr float kLetterSpacing = 1.15f;
constexpr float kJapaneseFontSize = 10.0f;
// Y the entry name label is moved to when the interface language is Japanese, together with the
// smaller point size.
constexpr int32_t kJapaneseNameY = -6;
// A group row is this many pixels taller than its header or end image; the back widget inside it
// gets only the image height.
constexpr int32_t kGroupRowExtraHeight = 6;
constexpr int32_t kEntryButtonHoverOpacity = 50;
// Opacity of the white-to-black gradient laid over the panel in OnCreate.
constexpr int32_t kGradientOpacity = 25;
// Pixels left between the new panel and the colour picker when OnCreate places it.
constexpr int32_t kPickerGap = 40;
// The blend-mode names the indicator has a picture of; any other non-normal mode shows the last one.
constexpr int64_t kIndicatorModes[] = {kTextBlendScreenClassic, kTextBlendLinearBurnClassic,
                                       kTextBlendMultiplyClassic};
// Picture index used when no entry of kIndicatorModes matches; pictures 0 to 2 follow that array's
// order.
constexpr int32_t kIndicatorOtherImage = 3;

// A widget of the tree as an image widget, or null.
CImWidget* AsIm(CWidget* w) { return dynamic_cast<CImWidget*>(w); }
// The text-widget counterpart of AsIm: null for a null or non-text widget.
CTxWidget* AsTx(CWidget* w) { return dynamic_cast<CTxWidget*>(w); }

// Calls SetShown only when the shown state really changes, so an unchanged widget is not touched
// or flushed; a null widget is ignored.
void ShowWidget(CWidget* w, bool shown, int32_t flush)
{
    if (w && (w->IsShown() != 0) != shown) w->SetShown(shown ? 1 : 0, flush);
}

} // namespace

// Sets the pane's resource, tab and image-widget kind, and the x offsets the pane takes when
// expanded (-6) and collapsed (-29).
CTZ2LayerStack::CTZ2LayerStack()
{
    resourceId = kPaneId;
    tabId = kTabId;
    widgetKind = kPaneImWidget;
    expandedX = -6.0f;
    expandedY = 0.0f;
    collapsedX = -29.0f;
    collapsedY = 0.0f;
    modal = 0;
}

CTZ2LayerStack::~CTZ2LayerStack()
{
    // The buttons are owned by these arrays, not by their widgets: each is deleted before its
    // array is released, panelControls included.
    for (gCArray<CTZ2Button*>* array : {&entryControls, &rowControls, &panelControls}) {
        for (int32_t i = 0; i < array->Count(); ++i) delete array->GetAt(i);
        array->Release();
    }
}

// ---- Queries ----

int32_t CTZ2LayerStack::Count(int32_t* count) const
{
    *count = 0;
    // QueryBackbone is not const, hence the casts; count is set to 0 first so it reads 0 if
    // nothing writes it.
    return const_cast<CTZ2LayerStack*>(this)->QueryBackbone(kMsgGetLayerCount, const_cast<CTZ2LayerStack*>(this),
                                                            gMessageValue(count));
}

int32_t CTZ2LayerStack::Current(int32_t* current) const
{
    *current = -1;
    // Starts at -1 so "no current layer" is what a caller sees when the backbone leaves it
    // unwritten.
    return const_cast<CTZ2LayerStack*>(this)->QueryBackbone(kMsgCurrentLayer, const_cast<CTZ2LayerStack*>(this),
                                                            gMessageValue(current));
}

int32_t CTZ2LayerStack::LayerState(int32_t index, LayerGroupState* state) const
{
    LayerGroupStateQuery query;
    query.index = index;
    auto* self = const_cast<CTZ2LayerStack*>(this);
    // The query carries the index in and the state out.
    const int32_t rc = self->QueryBackbone(kMsgGetLayerGroupState, self, gMessageValue(&query));
    *state = query.state;
    return rc;
}

gCPoint CTZ2LayerStack::PointerPosition()
{
    gCPoint p{};
    // Without an application the position stays (0, 0).
    if (CAppBase* app = CAppBase::Get()) app->GetCursorPosition(&p);
    return p;
}

// ---- Creation ----

int32_t CTZ2LayerStack::OnCreate()
{
    // Top and bottom images are loaded only once and kept across repeated calls; both are needed
    // by PaintBackground.
    if (!topImage) topImage = gGetImageResource(kTopImageId, nullptr, nullptr);
    if (!bottomImage) bottomImage = gGetImageResource(kBottomImageId, nullptr, nullptr);
    if (!topImage || !bottomImage) return kResultCreateFailed;
    if (!root) return kResultResourceNotFound;

    // Right presses on the list go to OnListRightPressed with this panel as the handler value.
    list = root->FindById(kListId);
    if (!list) return kResultResourceNotFound;
    (void)list->SetRButtonDownHandler(&CTZ2LayerStack::OnListRightPressed, gMessageValue(this));

    // The scroll thumb must be an image widget; its left presses start OnScrollThumbPressed.
    scrollThumb = AsIm(root->FindById(kThumbId));
    if (!scrollThumb) return kResultResourceNotFound;
    (void)scrollThumb->SetLButtonDownHandler(&CTZ2LayerStack::OnScrollThumbPressed, gMessageValue(this));

    thumbImage = gGetImageResource(kThumbImageId, nullptr, nullptr);
    if (!thumbImage) return kResultResourceNotFound;

    // The panel's shading; without it the panel still works.
    if (auto* gradient = new CWidgetEffectGradient()) {
        (void)gradient->SetOpacity(kGradientOpacity, 0);
        (void)gradient->GetGradient().SetPoint(0xFFFFFFFFu, 0.0f);
        (void)gradient->GetGradient().SetPoint(0xFF000000u, 1.0f);
        // The gradient is deleted here only when attaching it fails.
        if (root->AttachEffectOver(gradient, 0, 0) != kResultSuccess) delete gradient;
    }

    // The tab is optional; without one the panel simply has no tab handler.
    if (tab) (void)tab->SetLButtonDownHandler(&CTZ2LayerStack::OnTabPressed, gMessageValue(this));

    // Only the menu holder's first child gets a button, kept in panelControls so it survives
    // ClearEntries.
    if (CWidget* holder = root->FindById(kMenuHolderId); holder && holder->GetChildCount() > 0) {
        CWidget* first = holder->GetChild(0);
        // Any error from attaching ends creation with that code.
        if (int32_t rc = AttachButton(first, first->GetID(), &panelControls, nullptr)) return rc;
    }

    // A new panel stands a little above the colour picker.
    if (CWidget* picker = ColourPickerRoot())
        PlaceTop(WindowHeight() - picker->GetHeight() - root->GetHeight() - kPickerGap, 0);
    // With a window 800 high, a picker 200 high and a panel 300 high, the new panel's top goes to
    // 800 - 200 - 300 - 40 = 260.
    return kResultSuccess;
}

int32_t CTZ2LayerStack::AttachButton(CWidget* widget, int32_t id, gCArray<CTZ2Button*>* array, CTZ2Button** made)
{
    // Cleared first so a caller sees null on every failure path.
    if (made) *made = nullptr;
    if (!widget) return kResultCreateFailed;
    auto* button = new CTZ2Button();
    if (!button) return kResultCreateFailed;
    // The button is deleted here if it cannot attach or cannot join the array; once added, the
    // array owns it.
    if (button->Attach(widget, this, nullptr, id) != kResultSuccess || array->Add(button) != kResultSuccess) {
        delete button;
        return kResultCreateFailed;
    }
    if (made) *made = button;
    return kResultSuccess;
}

// ---- Messages ----

gCPoint CTZ2LayerStack::ThumbnailSizeFor(int32_t width, int32_t height)
{
    // A painting without a height would divide by zero: it gets the narrowest thumbnail.
    int64_t w = kMinThumbnailWidth;
    // Keeps the painting's aspect ratio at the fixed thumbnail height: a 1600 x 1200 painting gets
    // 4/3 of kThumbnailHeight, rounded to the nearest integer.
    if (height > 0 && width > 0)
        w = std::llrint(double(width) * double(kThumbnailHeight) / double(height));
    // Clamped both ways, so a very wide or very tall painting, or one with no size, still gets a
    // usable width.
    w = std::clamp<int64_t>(w, kMinThumbnailWidth, kMaxThumbnailWidth);
    return {int32_t(w), kThumbnailHeight};
}

int32_t CTZ2LayerStack::HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    // Most cases answer success whatever the helper they call returns; only new paintings,
    // presses, menu choices and previews pass a failure on.
    switch (message) {
    case kMsgNewPainting: {
        const auto* info = gMessagePointer<const CProjectInfo>(value);
        if (!info) return kResultBadParameter;
        const gCPoint size = ThumbnailSizeFor(info->width, info->height);
        ThumbnailSize record{size.x, size.y};
        // The backbone learns the new size first; the panel keeps it only if the backbone accepted
        // it.
        if (int32_t rc = SendToBackbone(kMsgLayerThumbnailSize, this, gMessageValue(&record))) return rc;
        thumbnailWidth = size.x;
        thumbnailHeight = size.y;
        // A hidden panel rebuilds later, in OnShowing.
        if (IsShown()) (void)Rebuild(0);
        return kResultSuccess;
    }
    case kMsgRedrawAll:
        // A zero value asks for no panel rebuild.
        if (value != 0) (void)Rebuild(0);
        return kResultSuccess;
    // These three carry the layer index in the value; RefreshThumbnail reads -1 as the current
    // layer.
    case kMsgStrokeEnded:
    case kMsgLayerCellsRestored:
    case kMsgClearLayer:
        (void)RefreshThumbnail(int32_t(value), 1);
        return kResultSuccess;
    case kMsgApplyTracingToLayer:
        (void)RefreshThumbnail(-1, 1);
        return kResultSuccess;
    case kMsgCurrentLayerChanged:
        // Hidden panels skip this; OnShowing's rebuild sets the highlight anyway.
        if (IsShown()) (void)UpdateSelection(int32_t(value));
        return kResultSuccess;
    case kMsgLayerOpacity:
        if (const auto* record = gMessagePointer<const LayerValueRecord>(value))
            (void)RefreshThumbnail(record->index, 1);
        return kResultSuccess;
    case kMsgLayerVisibility:
        if (const auto* record = gMessagePointer<const LayerValueRecord>(value))
            (void)UpdateVisibilityIcons(record->floatValue == -1.0f ? -1 : record->index, 1);
        return kResultSuccess;
    case kMsgAddLayer: {
        int32_t current = -1;
        // After a layer is added the list scrolls to whichever layer is now current.
        if (int32_t rc = Current(&current)) return rc;
        (void)ScrollToLayer(current, 0, 1);
        return kResultSuccess;
    }
    case kMsgLayerBlendMode:
        // Only commands update the indicator; mere notices of the same message are ignored.
        if (!isCommand) return kResultSuccess;
        if (const auto* record = gMessagePointer<const LayerValueRecord>(value))
            (void)UpdateBlendIndicator(record->index, 1, nullptr);
        return kResultSuccess;
    case kMsgLayerName:
        if (const auto* record = gMessagePointer<const LayerNameRecord>(value)) {
            // A null name pointer counts as an empty name, which hides the label.
            const gCString name = record->name ? *record->name : gCString();
            (void)SetEntryName(record->index, name, 1, nullptr);
        }
        return kResultSuccess;
    case kMsgLayerGroupOpen:
        // As with blend modes, only the command form relayouts, from that group's row downwards.
        if (!isCommand) return kResultSuccess;
        if (const auto* record = gMessagePointer<const LayerValueRecord>(value))
            (void)LayoutEntries(record->index, 1);
        return kResultSuccess;
    case kMsgControlPressed: {
        auto* button = dynamic_cast<CTZ2Button*>(sender);
        const auto* press = gMessagePointer<const gCPoint>(value);
        // Only the press widget of a group header starts a group drag; presses on anything else
        // are answered with success and otherwise ignored.
        if (!button || !press || !button->GetWidget() || button->GetWidget()->GetID() != kGroupPressId)
            return kResultSuccess;
        return DragGroup(button, *press);
    }
    case kMsgControlReleased: {
        auto* button = dynamic_cast<CTZ2Button*>(sender);
        if (!button) return kResultSuccess;
        // A release on a paint entry selects its layer; the button's control id is the layer index
        // AttachButton gave it.
        if (button->GetWidget() && button->GetWidget()->GetID() == kEntryId)
            return OnEntryClicked(button->GetControlId(), 1);
        return OnControlClicked(button);
    }
    case kMsgPopupItemChosen: {
        auto* menu = dynamic_cast<CTZ2PopupMenu*>(sender);
        if (!menu) return kResultSuccess;
        return OnMenuChoice(menu, value);
    }
    case kMsgLayerPreviewReady:
        // The value is a layer index; a negative one copies previews for every entry.
        return CopyLayerPreview(int32_t(value), 1);
    default:
        return kResultSuccess;
    }
}

// ---- Showing ----

int32_t CTZ2LayerStack::OnShowing(int32_t, int32_t, int64_t)
{
    // Any failure while clearing, rebuilding or reading the current layer stops the showing with
    // that code before the backdrop is told.
    if (int32_t rc = ClearEntries()) return rc;
    if (int32_t rc = Rebuild(0)) return rc;
    int32_t current = -1;
    if (int32_t rc = Current(&current)) return rc;
    (void)ScrollToLayer(current, 0, 1);
    (void)SendToBackdrop(kMsgLayerPanelShown, this, 1);
    return kResultSuccess;
}

int32_t CTZ2LayerStack::OnHidingVeto(int32_t, int32_t, int64_t)
{
    (void)SendToBackdrop(kMsgLayerPanelShown, this, 0);
    // Answers success whatever the backdrop does with the notice.
    return kResultSuccess;
}

// ---- The entry list ----

int32_t CTZ2LayerStack::ClearEntries()
{
    // panelControls is left alone: the menu button lives outside the list.
    for (gCArray<CTZ2Button*>* array : {&entryControls, &rowControls}) {
        for (int32_t i = 0; i < array->Count(); ++i) delete array->GetAt(i);
        array->Release();
    }
    // Buttons are freed before the list's children, the widgets they were attached to.
    if (list) return list->DeleteAllChildren(0);
    return kResultSuccess;
}

int32_t CTZ2LayerStack::Rebuild(int32_t flush)
{
    // Screen updates stay suspended until Rebuild returns, early error returns included.
    gCUpdateSuspender suspend(GetBackdrop());
    if (int32_t rc = ClearEntries()) return rc;
    int32_t current = -1, count = 0;
    if (int32_t rc = Current(&current)) return rc;
    if (int32_t rc = Count(&count)) return rc;
    // Before the first painting the sizes are -1; an entry is never narrower than its frame.
    const gCPoint size{ThumbWidth() + kEntryExtraWidth, ThumbHeight() + kEntryExtraHeight};
    if (!list) return kResultResourceNotFound;

    // Rows are made from the highest index down; LayoutEntries later stacks them from the top in
    // the same order.
    for (int32_t i = count - 1; i >= 0; --i) {
        LayerGroupState state;
        if (LayerState(i, &state) != kResultSuccess) return kResultCreateFailed;
        int32_t rc = kResultSuccess;
        // A kind outside paint and the group range gets no row at all.
        if (state.kind == kLayerKindPaint) rc = AddPaintEntry(i, current, size);
        else if (state.kind >= kLayerKindGroupOpen && state.kind <= kLayerKindGroupEnd)
            rc = AddGroupRow(i, state.kind, size);
        // Rows made before a failure stay in the list.
        if (rc) return rc;
    }
    (void)list->SetWidth(size.x, 0);
    (void)LayoutEntries(-1, 0);
    if (flush && root) root->Flush();
    return kResultSuccess;
}

int32_t CTZ2LayerStack::AddPaintEntry(int32_t i, int32_t current, gCPoint size)
{
    // The entry is sized before insertion so the list gets it at its final size.
    CCoWidget* entry = CCoWidget::CreateByID(kEntryId, nullptr, nullptr);
    if (!entry) return kResultCreateFailed;
    (void)entry->SetSize(size.x, size.y, 0);
    if (list->InsertChild(entry, 0) != kResultSuccess) {
        delete entry;
        return kResultCreateFailed;
    }
    // From here the entry belongs to the list: a failure leaves it there.
    (void)entry->SetUserValue(kRowIndexSlot, i);
    CTZ2Button* button = nullptr;
    // The control id is the layer index, read back by HandleMessage and UpdateSelection.
    if (AttachButton(entry, i, &entryControls, &button)) return kResultCreateFailed;
    button->hoverEnabled = 0;
    button->hoverOpacity = float(kEntryButtonHoverOpacity);

    // Only the current layer's entry shows its highlight.
    ShowWidget(entry->FindById(kHighlightId), i == current, 0);

    CImWidget* thumbnail = AsIm(entry->FindById(kThumbnailId));
    if (!thumbnail) return kResultCreateFailed;
    (void)thumbnail->SetSize(ThumbWidth(), ThumbHeight(), 0);
    // The image must exist before the backbone draws the thumbnail into it.
    if (thumbnail->Prepare() != kResultSuccess) return kResultCreateFailed;
    (void)thumbnail->SetRButtonDownHandler(&CTZ2LayerStack::OnThumbnailRightPressed, gMessageValue(this));
    (void)thumbnail->SetUserValue(kThumbnailIndexSlot, i);
    // The view lives on the stack, so it serves only for the duration of the send below.
    CLayerThumbnailView view(thumbnail);
    LayerThumbnailUpdate update;
    update.widget = &view;
    update.layerIndex = i;
    (void)SendToBackbone(kMsgUpdateLayerThumbnail, this, gMessageValue(&update));
    if (CWidget* frame = entry->FindById(kThumbnailFrameId)) (void)frame->SetSize(ThumbWidth(), ThumbHeight(), 0);

    CWidget* toggle = entry->FindById(kVisibilityId);
    if (AttachButton(toggle, i, &rowControls, nullptr)) return kResultCreateFailed;
    LayerValueRecord visible;
    visible.index = i;
    // Preset to 1 so an unanswered query counts as visible; only an answer of exactly 0 selects
    // the hidden picture.
    visible.floatValue = 1.0f;
    (void)QueryBackbone(kMsgLayerVisibility, this, gMessageValue(&visible));
    if (visible.floatValue == 0.0f)
        if (CImWidget* im = AsIm(toggle)) (void)im->SelectListImage(1, 0, 0);
    if (AttachButton(entry->FindById(kInfoId), i, &rowControls, nullptr)) return kResultCreateFailed;

    if (CTxWidget* name = AsTx(entry->FindById(kNameId))) {
        (void)name->SetAdvanceScale(kLetterSpacing, 0, 0);
        if (gInterfaceLanguageTextId() == kTextLanguageJapanese) {
            (void)name->SetPointSize(kJapaneseFontSize, 0, 0);
            (void)name->SetY(kJapaneseNameY, 0);
        }
    }
    // The indicator is optional and a failure to give it a button is ignored.
    if (CWidget* indicator = entry->FindById(kBlendIndicatorId)) {
        (void)AttachButton(indicator, i, &rowControls, nullptr);
        (void)UpdateBlendIndicator(i, 0, indicator);
    }
    gCString text;
    LayerNameRecord name{i, &text};
    // The name is set only when the backbone answers; otherwise the label keeps its resource
    // state.
    if (QueryBackbone(kMsgLayerName, this, gMessageValue(&name)) == kResultSuccess)
        (void)SetEntryName(i, text, 0, entry);
    return kResultSuccess;
}

int32_t CTZ2LayerStack::AddGroupRow(int32_t i, int32_t kind, gCPoint size)
{
    // End rows and header rows differ in image, resource and which child takes the press.
    const bool end = kind == kLayerKindGroupEnd;
    CImage* image = gGetImageResource(end ? kGroupEndImageId : kGroupHeaderImageId, nullptr, nullptr);
    if (!image) return kResultCreateFailed;
    CWidget* row = CWidget::CreateByID(end ? kGroupEndId : kGroupHeaderId, nullptr, nullptr);
    if (!row) return kResultCreateFailed;
    (void)row->SetSize(size.x, image->height + kGroupRowExtraHeight, 0);
    // Deleted here only while the list does not yet own it.
    if (list->InsertChild(row, 0) != kResultSuccess) {
        delete row;
        return kResultCreateFailed;
    }
    (void)row->SetUserValue(kRowIndexSlot, i);
    CImWidget* back = AsIm(row->FindById(end ? kGroupEndBackId : kGroupPressId));
    if (!back) return kResultCreateFailed;
    (void)back->SetSize(size.x, image->height, 0);
    // The header image is drawn three-sliced across the back widget's full width.
    if (back->Prepare() == kResultSuccess && back->GetImage())
        (void)gDrawThreeSlice(back->GetImage(), image, true, true);
    (void)back->CompressImage();

    // An end row has just one button, on its press widget, carrying the row index.
    if (end) {
        CWidget* press = row->FindById(kGroupEndPressId);
        if (!press) return kResultCreateFailed;
        (void)press->SetUserValue(kRowIndexSlot, i);
        return AttachButton(press, i, &rowControls, nullptr);
    }
    (void)back->SetUserValue(kRowIndexSlot, i);
    CTZ2Button* pressButton = nullptr;
    // The header's back widget is kGroupPressId, the press HandleMessage turns into a group drag.
    if (AttachButton(back, i, &rowControls, &pressButton)) return kResultCreateFailed;
    pressButton->hoverEnabled = 0;
    // An open group's arrow shows picture 1, as in LayoutEntries.
    if (kind == kLayerKindGroupOpen)
        if (CImWidget* arrow = AsIm(row->FindById(kGroupArrowId))) (void)arrow->SelectListImage(1, 0, 0);
    CWidget* info = row->FindById(kGroupInfoId);
    gCString text;
    LayerNameRecord name{i, &text};
    if (QueryBackbone(kMsgLayerName, this, gMessageValue(&name)) == kResultSuccess) {
        if (CTxWidget* label = AsTx(row->FindById(kGroupNameId))) {
            (void)label->SetAdvanceScale(kLetterSpacing, 0, 0);
            (void)label->SetText(text, 0, 0);
            // A name starting left of the info widget's right edge is moved to that edge so the
            // two do not overlap.
            if (info && label->frameRect.left < info->frameRect.right) (void)label->SetX(info->frameRect.right, 0);
        }
    }
    // The info widget is required even though the name above was set without it.
    if (!info) return kResultCreateFailed;
    (void)info->SetUserValue(kRowIndexSlot, i);
    return AttachButton(info, i, &rowControls, nullptr);
}

int32_t CTZ2LayerStack::LayoutEntries(int32_t first, int32_t flush)
{
    if (!list) return kResultSuccess;
    int32_t count = 0;
    // A failed count is not reported: the layout is simply left as it is.
    if (Count(&count) != kResultSuccess) return kResultSuccess;
    // An index out of range relayouts the whole list from the top row.
    if (first < 0 || first >= count) first = count - 1;
    int32_t y = 0;
    // Relaying from row 5 of 8 starts y at the bottom of row 6, so rows above keep their places.
    if (first + 1 < count)
        if (CWidget* above = FindEntryWidget(first + 1)) y = above->frameRect.bottom;
    for (int32_t i = first; i >= 0; --i) {
        CWidget* entry = FindEntryWidget(i);
        if (!entry) continue;
        LayerGroupState state;
        if (LayerState(i, &state) != kResultSuccess) continue;
        // Rows the backbone does not list are hidden and take no height.
        if (state.listed) {
            if (state.kind == kLayerKindGroupOpen || state.kind == kLayerKindGroupClosed)
                if (CImWidget* arrow = AsIm(entry->FindById(kGroupArrowId)))
                    (void)arrow->SelectListImage(state.kind == kLayerKindGroupOpen ? 1 : 0, 0, 0);
            if (!entry->IsShown()) entry->SetShown(1, 0);
            (void)entry->SetY(y, 0);
            // Each shown row starts where the previous one ended.
            y = entry->frameRect.bottom;
        } else if (entry->IsShown()) {
            entry->SetShown(0, 0);
        }
    }
    (void)list->SetHeight(y, 0);
    (void)FitToContent(0);
    if (flush && root) root->Flush();
    return kResultSuccess;
}

CWidget* CTZ2LayerStack::FindEntryWidget(int32_t index) const
{
    if (!list) return nullptr;
    // A linear scan; the marker child is skipped and the first child carrying the index wins.
    for (int32_t i = 0; i < list->GetChildCount(); ++i) {
        CWidget* child = list->GetChild(i);
        if (child && child->GetID() != kMarkerId && child->GetUserValue(kRowIndexSlot) == index) return child;
    }
    return nullptr;
}

int32_t CTZ2LayerStack::ShownEntryWidth(int32_t entryWidth) const
{
    // The panel is as wide as the list and kPanelExtraWidth; its scroll track, kept to the panel's
    // right edge, stands over the last pixels of the view: an entry shows only left of the track.
    CWidget* view = root ? root->FindById(kViewId) : nullptr;
    CWidget* track = root ? root->FindById(kTrackId) : nullptr;
    if (!view || !track) return entryWidth;
    // With xpsd set the track is placed from the right: a panel width of 230, xpos 4 and a 10
    // pixel track with xgrd set put its left at 216; with a view at x 8 an entry 200 wide shows
    // 208 pixels, clamped to 200.
    const CWidgetPlacement& at = *track->GetPlacement();
    const int32_t panelWidth = entryWidth + kPanelExtraWidth;
    int32_t trackLeft = track->frameRect.left;
    if (at.xpsd) trackLeft = panelWidth - int32_t(at.xpos) - (at.xgrd ? track->GetWidth() : 0);
    return std::clamp(trackLeft - view->frameRect.left, 0, entryWidth);
}

int32_t CTZ2LayerStack::SetEntryName(int32_t index, const gCString& name, int32_t flush, CWidget* entry)
{
    if (!entry) entry = FindEntryWidget(index);
    if (!entry) return kResultSuccess;
    LayerGroupState state;
    // End rows have no name to show.
    if (LayerState(index, &state) != kResultSuccess || state.kind == kLayerKindGroupEnd) return kResultSuccess;
    const bool paint = state.kind == kLayerKindPaint;
    CTxWidget* label = AsTx(entry->FindById(paint ? kNameId : kGroupNameId));
    if (!label) return kResultSuccess;
    // An empty name hides the label and gives a paint entry the shorter unnamed height.
    if (name.IsEmpty()) {
        ShowWidget(label, false, 0);
        if (paint && entry->GetHeight() != ThumbHeight() + kEntryExtraHeight)
            (void)entry->SetHeight(ThumbHeight() + kEntryExtraHeight, 0);
    } else {
        if (paint) {
            // The label comes from its resource without text, at the few pixels a text widget gets
            // without one: it takes the name's size, and a name longer than the entry shows to the
            // eye is cut after its last whole letter before the scroll track.
            const int32_t room = std::max(ShownEntryWidth(entry->GetWidth()) - label->frameRect.left, 0);
            label->SetFitToText(1);
            (void)label->SetText(name, 1, 0);
            if (label->GetWidth() > room) {
                CTextRenderer* renderer = label->GetRenderer();
                // Each try measures the first n characters at the label's own font against the
                // room.
                const size_t kept = gLongestFittingStart(size_t(name.Length()), [&](size_t n) {
                    return renderer->GetTextWidth(name.Left(int32_t(n))) <= room;
                });
                (void)label->SetText(name.Left(int32_t(kept)), 1, 0);
                // With fitting off the label keeps exactly the room's width instead of shrinking
                // to the cut text.
                label->SetFitToText(0);
                (void)label->SetWidth(room, 0);
            }
        } else {
            (void)label->SetText(name, 0, 0);
        }
        ShowWidget(label, true, 0);
        if (paint) {
            // A named entry is taller by the label's space.
            if (entry->GetHeight() != ThumbHeight() + kNamedEntryExtraHeight)
                (void)entry->SetHeight(ThumbHeight() + kNamedEntryExtraHeight, 0);
        } else {
            // A group name is centred on the row when it fits between the info widget and the
            // arrow, else it fills that gap from the info widget's edge.
            CWidget* info = entry->FindById(kGroupInfoId);
            CWidget* arrow = entry->FindById(kGroupArrowId);
            const int32_t left = info ? info->frameRect.right : 0;
            const int32_t gap = (arrow ? arrow->frameRect.left : entry->GetWidth()) - left;
            const int32_t width = label->GetRenderer()->GetTextWidth(name);
            // For a row 200 wide and a name 60 wide the label goes to x 100 - 30 = 70.
            if (width <= gap) {
                label->SetFitToText(1);
                (void)label->SetText(name, 1, 0);
                (void)label->SetX(entry->GetWidth() / 2 - label->GetWidth() / 2, 0);
            } else {
                label->SetFitToText(0);
                (void)label->SetWidth(std::max(gap, 0), 0);
                (void)label->SetPosition(left, 0, 0);
            }
        }
    }
    // A paint entry's height may have changed, so the rows from it downwards move.
    if (paint && flush) (void)LayoutEntries(index, flush);
    if (flush && root) root->Flush();
    return kResultSuccess;
}

int32_t CTZ2LayerStack::RefreshThumbnail(int32_t index, int32_t flush)
{
    // -1 means the current layer; an unanswered query leaves it unchanged.
    if (index == -1 && Current(&index) != kResultSuccess) return kResultSuccess;
    CWidget* entry = FindEntryWidget(index);
    CImWidget* thumbnail = entry ? AsIm(entry->FindById(kThumbnailId)) : nullptr;
    if (!thumbnail) return kResultSuccess;
    CLayerThumbnailView view(thumbnail);
    LayerThumbnailUpdate update;
    update.widget = &view;
    update.layerIndex = index;
    (void)SendToBackbone(kMsgUpdateLayerThumbnail, this, gMessageValue(&update));
    // Only the entry itself is flushed, not the panel.
    if (flush) entry->Flush();
    return kResultSuccess;
}

int32_t CTZ2LayerStack::CopyLayerPreview(int32_t index, int32_t flush)
{
    int32_t count = 0;
    if (int32_t rc = Count(&count)) return rc;
    // An index past the last layer copies nothing.
    if (index >= count) return kResultSuccess;
    // Entries are also bounded by the number of entry buttons, one per paint row.
    for (int32_t i = 0; i < count && i < entryControls.Count(); ++i) {
        if (index >= 0 && i != index) continue;
        CWidget* entry = FindEntryWidget(i);
        if (!entry) continue;
        LayerThumbnailQuery query;
        query.index = i;
        (void)QueryBackbone(kMsgGetLayerThumbnail, this, gMessageValue(&query));
        CImWidget* thumbnail = AsIm(entry->FindById(kThumbnailId));
        if (!query.thumbnail || !thumbnail || !thumbnail->GetImage()) continue;
        // The backbone's thumbnail is scaled into the widget's image; hidden entries get the
        // pixels but no redraw.
        if (gScaleImage(thumbnail->GetImage(), query.thumbnail, true) == kResultSuccess && entry->IsShown())
            thumbnail->Redraw(0);
    }
    if (flush && root) root->Flush();
    return kResultSuccess;
}

int32_t CTZ2LayerStack::UpdateVisibilityIcons(int32_t index, int32_t flush)
{
    // A negative index covers indices 0 up to the number of entry buttons minus one.
    const int32_t first = index < 0 ? 0 : index;
    const int32_t last = index < 0 ? entryControls.Count() - 1 : index;
    for (int32_t i = first; i <= last; ++i) {
        CWidget* entry = FindEntryWidget(i);
        // The walk stops at the first index with no row.
        if (!entry) break;
        CImWidget* toggle = AsIm(entry->FindById(kVisibilityId));
        if (!toggle) continue;
        LayerValueRecord record;
        record.index = i;
        if (QueryBackbone(kMsgLayerVisibility, this, gMessageValue(&record)) != kResultSuccess) continue;
        (void)toggle->SelectListImage(record.floatValue == 1.0f ? 0 : 1, 0, 0);
    }
    if (flush && root) root->Flush();
    return kResultSuccess;
}

int32_t CTZ2LayerStack::UpdateBlendIndicator(int32_t index, int32_t flush, CWidget* indicator)
{
    if (!indicator) {
        CWidget* entry = FindEntryWidget(index);
        indicator = entry ? entry->FindById(kBlendIndicatorId) : nullptr;
    }
    if (!indicator) return kResultSuccess;
    // Layer 0 never shows a blend indicator.
    if (index == 0) {
        ShowWidget(indicator, false, flush);
        return kResultSuccess;
    }
    LayerValueRecord record;
    record.index = index;
    (void)QueryBackbone(kMsgLayerBlendMode, this, gMessageValue(&record));
    // The first blend mode shows no indicator either.
    if (record.intValue == kTextBlendModeFirst) {
        ShowWidget(indicator, false, flush);
        return kResultSuccess;
    }
    int32_t picture = kIndicatorOtherImage;
    for (int32_t n = 0; n < int32_t(std::size(kIndicatorModes)); ++n)
        if (record.intValue == kIndicatorModes[n]) picture = n;
    // The picture is chosen on the indicator's first child, which must be an image widget.
    if (indicator->GetChildCount() > 0)
        if (CImWidget* im = AsIm(indicator->GetChild(0))) (void)im->SelectListImage(picture, 0, 0);
    ShowWidget(indicator, true, flush);
    return kResultSuccess;
}

int32_t CTZ2LayerStack::UpdateSelection(int32_t index)
{
    if (!IsShown()) return kResultSuccess;
    for (int32_t i = 0; i < entryControls.Count(); ++i) {
        CTZ2Button* button = entryControls.GetAt(i);
        if (!button || !button->GetWidget()) continue;
        // Each entry button's control id is its layer index, so exactly the matching entry is
        // highlighted.
        ShowWidget(button->GetWidget()->FindById(kHighlightId), button->GetControlId() == index, 0);
    }
    return kResultSuccess;
}

int32_t CTZ2LayerStack::PaintBackground()
{
    CImWidget* im = AsIm(root);
    if (!im || !topImage || !bottomImage) return kResultResourceNotFound;
    if (int32_t rc = im->Prepare()) return rc;
    CImageBase* image = im->GetImage();
    if (!image) return kResultResourceNotFound;
    // The image is decompressed for drawing and compressed again at the end.
    if (image->Decompress() != kResultSuccess) return kResultCreateFailed;
    image->Clear();
    const int32_t w = image->width, h = image->height;
    const int32_t topH = std::min(topImage->height, h);
    const int32_t bottomH = std::min(bottomImage->height, h);
    auto copy = [&](CImage* from, int32_t y, int32_t rows) -> int32_t {
        const gCRect dst{0, y, std::min(from->width, w), y + rows};
        // Source rows are taken from the bottom of each image, so a panel shorter than an image
        // shows that image's lower part.
        const gCRect src{0, from->height - rows, std::min(from->width, w), from->height};
        CImNav to(image, &dst);
        CImNav in(from, &src);
        if (!to.pixels || !in.pixels) return kResultCreateFailed;
        return gCopyNav(&to, &in);
    };
    if (topH > 0 && copy(topImage, 0, topH)) return kResultCreateFailed;
    if (bottomH > 0 && copy(bottomImage, h - bottomH, bottomH)) return kResultCreateFailed;
    // The gap between top and bottom images is tiled from the top image's last row: for a panel
    // 500 high with images 120 and 80 high, rows 120 to 419 repeat row 119.
    if (topImage->height + bottomImage->height < h && topImage->height > 0) {
        const int32_t tw = std::min(topImage->width, w);
        const gCRect band{0, topImage->height, tw, h - bottomImage->height};
        const gCRect lastRow{0, topImage->height - 1, tw, topImage->height};
        CImNav to(image, &band);
        CImNav in(topImage, &lastRow);
        if (!to.pixels || !in.pixels || gTileNav(&to, &in, 0)) return kResultCreateFailed;
    }
    // The area right of the top image repeats the panel's own last painted column, so this must
    // run after the vertical steps.
    if (topImage->width < w && topImage->width > 0) {
        const gCRect band{topImage->width, 0, w, h};
        const gCRect column{topImage->width - 1, 0, topImage->width, h};
        CImNav to(image, &band);
        CImNav in(image, &column);
        if (!to.pixels || !in.pixels || gTileNav(&to, &in, 0)) return kResultCreateFailed;
    }
    (void)im->RefreshEffects(0);
    (void)image->Compress();
    return kResultSuccess;
}

int32_t CTZ2LayerStack::ShowCurrentLayer(int32_t flush)
{
    // The send's result is returned after the optional flush.
    const int32_t rc = SendToBackbone(kMsgAddLayer, this, kAddLayerScrollEcho);
    if (flush && root) root->Flush();
    return rc;
}

// A click on an entry makes its layer the current one.
int32_t CTZ2LayerStack::OnEntryClicked(int32_t index, int32_t flush)
{
    // The backbone receives the index by address, and its answer is not used: the click always
    // reports success.
    int32_t layer = index;
    (void)SendToBackbone(kMsgCurrentLayer, this, gMessageValue(&layer));
    if (flush && root) root->Flush();
    return kResultSuccess;
}
