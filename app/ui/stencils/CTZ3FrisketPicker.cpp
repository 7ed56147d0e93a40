// CTZ3FrisketPicker: the pane itself: its making, binding, background, moving, resizing and the list
// of recently used stencils.
#include "app/ui/stencils/CTZ3FrisketPicker.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "app/ui/panes/CTZ2Button.h"
#include "app/ui/panes/gPaneTabDrag.h"
#include "framework/widgets/core/gWhileButtonHeld.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFolderRef.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gSliceDraw.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/gCAppGuards.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/effects/CWidgetEffectShadow.h"

namespace {

// Handlers registered in OnCreate receive gMessageValue(this) as their user value; this turns that
// value back into the pane.
CTZ3FrisketPicker* PickerOf(int64_t user) { return gMessagePointer<CTZ3FrisketPicker>(user); }

// Pressed opacities: the grips, the fixed rows.
constexpr float kGripPressedOpacity = 128.0f;
constexpr float kRowPressedOpacity = 100.0f;

// The background band the frame leaves at the top and bottom.
constexpr int32_t kFrameBand = 10;

} // namespace

// Points the pane at its resource tree and its tab, as a pane that is not modal.
CTZ3FrisketPicker::CTZ3FrisketPicker()
{
    resourceId = kRootId;
    tabId = kTabId;
    widgetKind = kPaneImWidget;
    modal = 0;
}

// Every owned array is emptied here. thumbImage is left alone because it belongs to the resource
// pool.
CTZ3FrisketPicker::~CTZ3FrisketPicker()
{
    DeleteAll(buttons);
    DeleteAll(folders);
    DeleteAll(extraFolders);
    DeleteAll(items);
    DeleteAll(recentStencils);
    DeleteAll(folderButtons);
    DeleteAll(fixedButtons);
    DeleteAll(itemButtons);
    DeleteAll(stencilButtons);
}

// Without an application the result is an empty string.
gCString CTZ3FrisketPicker::Text(int64_t id, int32_t part)
{
    const CAppBase* app = CAppBase::Get();
    // Ten-digit ids are kept as the bit pattern of their low 32 bits.
    return app ? app->GetString(int32_t(uint32_t(id)), part) : gCString();
}

// Parts 0 .. parts-1 are joined with a line break between each pair and none at the end. For
// example, parts 3 gives "p0\np1\np2", and parts 0 gives an empty string.
gCString CTZ3FrisketPicker::JoinedText(int64_t id, int32_t parts)
{
    gCString joined;
    for (int32_t part = 0; part < parts; ++part) {
        if (part) joined = joined + gCString(u"\n");
        joined = joined + Text(id, part);
    }
    return joined;
}

// Without an application this stays at (0, 0).
gCPoint CTZ3FrisketPicker::CursorPosition()
{
    gCPoint p{};
    if (CAppBase* app = CAppBase::Get()) app->GetCursorPosition(&p);
    return p;
}

// The caller owns the result and must store it in one of the owned arrays. If the attach fails,
// the control is deleted here and null is returned.
CTZ2Button* CTZ3FrisketPicker::MakeButton(CWidget* widget, float pressedOpacity)
{
    auto* control = new CTZ2Button;
    if (!control) return nullptr;
    if (control->Attach(widget, this, nullptr, -1) != kResultSuccess) {
        delete control;
        return nullptr;
    }
    control->hoverOpacity = pressedOpacity;
    return control;
}

// The row is inserted as the parent's first child and placed at *nextY. *nextY then moves to one
// past the row's bottom, so the next row stacks under it. For example, a row at 0 whose bottom is
// 30 leaves *nextY at 31.
CWidget* CTZ3FrisketPicker::MakeRow(CWidget* parent, int32_t* nextY)
{
    CImWidget* row = CImWidget::CreateByID(kRowId, nullptr, nullptr);
    if (!row) return nullptr;
    if (parent->InsertChild(row, 0) != kResultSuccess) {
        delete row;
        return nullptr;
    }
    (void)row->SetY(*nextY, 0);
    *nextY = row->frameRect.bottom + 1;
    return row;
}

// ---- Creation -----------------------------------------------------------------------------------

int32_t CTZ3FrisketPicker::OnCreate()
{
    // 1. The tab drags the pane instead of collapsing it; its title takes no presses.
    if (tab) {
        // The tab handler finds the pane again through this user value.
        tab->SetLButtonDownHandler(OnTabDrag, gMessageValue(this));
        if (CWidget* inner = tab->FindById(kTabInnerId)) inner->SetActive(0);
    }
    // 2. Centred in the backdrop.
    if (CWidget* backdrop = root->parent)
        (void)root->SetPosition(backdrop->GetWidth() / 2 - root->GetWidth() / 2,
                                backdrop->GetHeight() / 2 - root->GetHeight() / 2, 0);
    // 3-7. The two lists, their thumbs and the thumbs' picture are required.
    itemStrip = root->FindById(kItemStripId);
    // An early return here leaves steps 1 and 2 already done.
    if (!itemStrip) return kResultResourceNotFound;
    CWidget* itemTrack = root->FindById(kItemTrackId);
    itemThumb = itemTrack ? dynamic_cast<CImWidget*>(itemTrack->FindById(kThumbId)) : nullptr;
    if (!itemThumb) return kResultResourceNotFound;
    itemThumb->SetLButtonDownHandler(OnThumbDrag, gMessageValue(this));
    // The picture comes from the resource pool, so the pane never frees it.
    thumbImage = gGetImageResource(kThumbImageId, nullptr, nullptr);
    if (!thumbImage) return kResultResourceNotFound;
    folderStrip = root->FindById(kFolderStripId);
    if (!folderStrip) return kResultResourceNotFound;
    CWidget* folderTrack = root->FindById(kFolderTrackId);
    folderThumb = folderTrack ? dynamic_cast<CImWidget*>(folderTrack->FindById(kThumbId)) : nullptr;
    if (!folderThumb) return kResultResourceNotFound;
    folderThumb->SetLButtonDownHandler(OnThumbDrag, gMessageValue(this));
    // 8. The hint over the empty grid.
    if (auto* hint = dynamic_cast<CTxWidget*>(root->FindById(kHintTextId))) {
        hint->SetFitToText(kHintFitsText);
        (void)hint->SetText(JoinedText(kHintTextId, 3), 1, 1);
    }
    // 9. Background and scroll bars.
    (void)LayoutPane(0);
    // 10. Close and menu buttons: the control sits on the holder's first child.
    for (int32_t id : {kCloseButtonId, kMenuButtonId}) {
        // A missing holder is skipped silently. A holder without children passes a null face to
        // Attach.
        CWidget* holder = root->FindById(id);
        if (!holder) continue;
        CWidget* face = holder->GetChildCount() > 0 ? holder->GetChild(0) : nullptr;
        auto* control = new CTZ2Button;
        if (!control) return kResultCreateFailed;
        if (control->Attach(face, this, nullptr, id) != kResultSuccess) {
            delete control;
            return kResultCreateFailed;
        }
        // The array takes ownership only when Add succeeds, so a failed Add deletes the control
        // here.
        if (buttons.Add(control) != kResultSuccess) {
            delete control;
            return kResultCreateFailed;
        }
    }
    // 11. The resize grips.
    for (int32_t id : {kGripTopId, kGripBottomId}) {
        // Unlike the close and menu buttons, grips are bound to the grip widget itself.
        CWidget* grip = root->FindById(id);
        if (!grip) continue;
        CTZ2Button* control = MakeButton(grip, kGripPressedOpacity);
        if (!control) return kResultCreateFailed;
        if (buttons.Add(control) != kResultSuccess) {
            delete control;
            return kResultCreateFailed;
        }
    }
    // 12. The two fixed rows: the stencils on the canvas, then the recent stencils.
    if (CWidget* holder = root->FindById(kFixedRowsId)) {
        // Starting at 0 puts the canvas row at the top and the recent row under it.
        int32_t nextY = 0;
        for (int32_t collection : {kCanvasCollection, kRecentCollection}) {
            CWidget* row = MakeRow(holder, &nextY);
            if (!row) continue;
            (void)row->SetUserValue(0, collection);
            CTZ2Button* control = MakeButton(row, kRowPressedOpacity);
            if (!control) continue;
            // Here a failure skips only that row, whereas a failure in steps 10 and 11 aborts
            // creation.
            if (fixedButtons.Add(control) != kResultSuccess) {
                delete control;
                continue;
            }
            if (auto* label = dynamic_cast<CTxWidget*>(row->FindById(kRowLabelId)))
                (void)label->SetText(Text(collection == kCanvasCollection ? kTextStencilsOnCanvas : kTextRecentStencils), 1, 1);
        }
    }
    return kResultSuccess;
}

// ---- Showing and hiding -------------------------------------------------------------------------

int32_t CTZ3FrisketPicker::OnHiding(int64_t param)
{
    // ShowAnimated and HideAnimated always pass kKeepLists, so only other callers release the
    // lists. recentStencils and the buttons survive either way.
    if (param == kKeepLists) return kResultSuccess;
    // No picker widget keeps the keyboard.
    if (CWidget* top = root ? root->GetRoot() : nullptr) top->ClaimFocus(0);
    DeleteAll(folders);
    DeleteAll(extraFolders);
    DeleteAll(items);
    return kResultSuccess;
}

int32_t CTZ3FrisketPicker::ShowAnimated(int32_t animate, int32_t redraw, int64_t, gCCmdTarget* newOwner)
{
    // The caller's param is ignored and replaced by kKeepLists.
    return Show(animate, redraw, kKeepLists, newOwner);
}

int32_t CTZ3FrisketPicker::HideAnimated(int32_t animate, int32_t redraw, int64_t)
{
    return Hide(animate, redraw, kKeepLists);
}

// ---- Background ---------------------------------------------------------------------------------

int32_t CTZ3FrisketPicker::LayoutPane(int32_t redraw)
{
    // The frame image is fetched before root is checked, so a missing image fails even when there
    // is no root.
    CImage* frame = gGetImageResource(kFrameImageId, nullptr, nullptr);
    if (!frame) return kResultCreateFailed;
    if (!root) return kResultSuccess;
    // The image is decompressed for the nine-slice draw and compressed again. Effects are
    // refreshed only when the draw succeeded.
    if (auto* panel = dynamic_cast<CImWidget*>(root); panel && panel->GetImage()) {
        (void)panel->DecompressImage();
        if (gDrawNineSlice(panel->GetImage(), frame, true) == kResultSuccess) (void)panel->RefreshEffects(0);
        (void)panel->CompressImage();
    }
    // The body between the frame's bands hides what lies under the pane.
    root->ClearOpaqueRects();
    // The body spans the full width and leaves kFrameBand at each end. For example, a height of
    // 400 gives rows 10 .. 390.
    const gCRect body{0, kFrameBand, root->GetWidth(), root->GetHeight() - kFrameBand};
    (void)root->AddOpaqueRect(&body);

    // Ties each list's track widget to its track image and to the length field that the thumb
    // calculations read.
    struct Track {
        int32_t id;
        int32_t imageId;
        int32_t* length;
    };
    for (const Track& t : {Track{kItemTrackId, kItemTrackImageId, &itemTrackLength},
                           Track{kFolderTrackId, kFolderTrackImageId, &folderTrackLength}}) {
        auto* track = dynamic_cast<CImWidget*>(root->FindById(t.id));
        if (!track) continue;
        CImage* look = gGetImageResource(t.imageId, nullptr, nullptr);
        if (look && track->GetImage()) {
            (void)track->DecompressImage();
            if (gDrawThreeSlice(track->GetImage(), look, false, true) == kResultSuccess) (void)track->RefreshEffects(0);
        }
        *t.length = track->GetHeight() - 2 * kTrackMargin;
        // The first failure returns at once, before the second list is laid out.
        if (int32_t rc = UpdateScrollThumbSize(t.id, 0)) return rc;
        if (int32_t rc = UpdateScrollThumbPosition(t.id, 0)) return rc;
    }
    if (redraw) root->Flush();
    return kResultSuccess;
}

// ---- Moving and resizing ------------------------------------------------------------------------

gCPoint CTZ3FrisketPicker::ClampPanePosition(gCPoint wanted, gCPoint rootSize, gCPoint parentSize)
{
    // The upper bound first, so that a pane wider than the backdrop stays at 0.
    return {std::max(std::min(wanted.x, parentSize.x - rootSize.x), 0),
            std::max(std::min(wanted.y, parentSize.y - kTabKeepVisible), 0)};
}

// Any request below 201 becomes 200, so 150 gives 200. The result is then cut so the pane ends at
// the backdrop's bottom, and this cut can go below 200. For example, top 500, backdrop 600 and a
// request of 300 give 100.
int32_t CTZ3FrisketPicker::ClampPaneHeight(int32_t wanted, int32_t rootTop, int32_t backdropHeight)
{
    int32_t height = wanted < kMinPaneHeight + 1 ? kMinPaneHeight : wanted;
    if (rootTop + height > backdropHeight) height = backdropHeight - rootTop;
    return height;
}

// The press counts as handled by the tab. gDragPaneByTab calls the lambda with each wanted
// position. Without a parent, the sizes are INT32_MAX, so in practice only the lower bound of 0
// applies.
int32_t CTZ3FrisketPicker::OnTabDrag(int64_t user, CWidget* tabWidget, CWidget** handledBy, const gCPoint* local)
{
    CTZ3FrisketPicker* picker = PickerOf(user);
    CWidget* root = picker->root;
    if (handledBy) *handledBy = tabWidget;
    return gDragPaneByTab(root, tabWidget, picker->GetBackdrop(), local, [root](gCPoint p) {
        const gCPoint parentSize = root->parent ? gCPoint{root->parent->GetWidth(), root->parent->GetHeight()}
                                                : gCPoint{INT32_MAX, INT32_MAX};
        (void)root->SetPositionPoint(ClampPanePosition(p, {root->GetWidth(), root->GetHeight()}, parentSize), 1);
    });
}

// Presses on other controls return success untouched. During a grip drag the height changes by
// each vertical step of the pointer since its last position, clamped against the backdrop, and the
// scroll strips are re-clamped after every change.
int32_t CTZ3FrisketPicker::OnResizeGrip(CTZ2Control* control, const gCPoint* press)
{
    CWidget* grip = control ? control->GetWidget() : nullptr;
    if (!grip || !root || (grip->GetID() != kGripTopId && grip->GetID() != kGripBottomId)) return kResultSuccess;
    const gCPoint start = gPressOnScreen(grip, press);
    gCCursorGuard hideCursors;
    CBackdrop* backdrop = GetBackdrop();
    const int32_t bottom = backdrop ? backdrop->GetHeight() : INT32_MAX;
    (void)gFollowHeldPointer({.backdrop = backdrop, .capture = grip}, start, [&](gCPoint p, gCPoint last) {
        // Horizontal moves and steps the clamp absorbs cause no relayout.
        if (p.y == last.y) return true;
        const int32_t height = ClampPaneHeight(root->GetHeight() + (p.y - last.y), root->frameRect.top, bottom);
        if (height == root->GetHeight()) return true;
        (void)root->SetHeight(height, 0);
        (void)ClampScrollStrips(1);
        return true;
    });
    // Returned after every grip drag, whether or not the height changed.
    return kPaneVeto;
}

// ---- Recent stencils ----------------------------------------------------------------------------

int32_t CTZ3FrisketPicker::RememberStencil(const gCFPath* path)
{
    // Duplicates are found by exact comparison of full path strings. A failure to make or add an
    // entry is dropped silently and still returns success.
    if (!path) return kResultSuccess;
    const gCString full = path->FullPath();
    for (const gCFRef* entry : recentStencils)
        if (entry && entry->FullPath().View() == full.View()) return kResultSuccess;
    auto* entry = new gCFRef;
    if (!entry) return kResultSuccess;
    if (entry->SetPathString(full) != kResultSuccess || recentStencils.Add(entry) != kResultSuccess) {
        delete entry;
        return kResultSuccess;
    }
    // New entries go at the end, so trimming removes from the front. For example, an 11th entry
    // deletes the oldest one.
    while (recentStencils.Count() > kMaxRecent) {
        delete recentStencils.GetAt(0);
        recentStencils.RemoveAt(0);
    }
    return kResultSuccess;
}

int32_t CTZ3FrisketPicker::GetStencilNames(std::vector<gCString>* names) const
{
    // Names are appended to whatever the vector already holds.
    if (!names) return kResultSuccess;
    for (const gCFRef* entry : recentStencils)
        if (entry) names->push_back(entry->FullPath());
    return kResultSuccess;
}

int32_t CTZ3FrisketPicker::GetStencilNames(gCArray<gCString>& names) const
{
    // A failed Add stops the copy at that point, yet the result is still success.
    for (const gCFRef* entry : recentStencils)
        if (entry && names.Add(entry->FullPath()) != kResultSuccess) break;
    return kResultSuccess;
}
