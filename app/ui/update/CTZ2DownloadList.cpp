// The download pane's entry list: a multi-line table of coloured entries, each with an optional web
// address it opens when clicked, and the pane's own scroll thumb that follows and drives the table.
#include <algorithm>
#include <cstring>

#include "app/ui/panes/CTZ2PanelHost.h"
#include "framework/widgets/core/gWhileButtonHeld.h"
#include "app/ui/update/CTZ2Download.h"
#include "app/ui/update/gUpdatePaneKit.h"
#include "framework/core/gAlloc.h"
#include "framework/core/gFileSystem.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/core/gWebAddress.h"
#include "framework/imaging/CImage.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/gCAppGuards.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/tables/CMLTableWidget.h"
#include "framework/widgets/tables/CTableRow.h"

namespace {

// Tabs, spaces and line breaks are trimmed from both ends of an entry's text and of its link.
const gCString kBlanks(u"\t \n\r");

// The link as a block the row owns (freed with the row): the units and a terminating zero.
char16_t* LinkBlock(const gCString& link)
{
    // Room for Length+1 units; if allocation fails, null comes back and AddEntry keeps the row
    // without a link.
    auto* block = static_cast<char16_t*>(gAlloc(sizeof(char16_t) * size_t(link.Length() + 1)));
    if (!block) return nullptr;
    std::memcpy(block, link.Text(), sizeof(char16_t) * size_t(link.Length()));
    block[link.Length()] = 0;
    return block;
}

} // namespace

void CTZ2Download::SplitEntry(const gCString& text, gCString* shown, gCString* link)
{
    const size_t bar = text.View().find(u'|');
    if (bar == std::u16string_view::npos) {
        *shown = text;
        *link = gCString();
    } else {
        *shown = text.Left(int32_t(bar));
        *link = text.Mid(int32_t(bar) + 1, text.Length() - int32_t(bar) - 1);
    }
    shown->Trim(kBlanks);
    link->Trim(kBlanks);
}

int32_t CTZ2Download::AddEntry(const gCString& text, uint32_t colour, int32_t flush)
{
    if (!table) return kResultResourceNotFound;
    gCString shown, link;
    SplitEntry(text, &shown, &link);
    // A failed AddRow returns its code before anything is set; on success the new row is the last
    // one.
    if (const int32_t rc = table->AddRow(0)) return rc;
    const int32_t row = table->GetRowCount() - 1;
    (void)table->SetRowTextColour(row, colour, 0);
    (void)table->SetCellText(row, 0, shown, 1);
    if (!link.IsEmpty()) {
        // The link block becomes item 0 of the row, which RowLink reads; if the row is missing or
        // refuses the item, the block is freed here instead.
        if (char16_t* block = LinkBlock(link)) {
            if (CTableRow* record = table->GetRow(row); !record || record->SetItemAt(0, block) != kResultSuccess)
                gFree(block);
        }
    }
    (void)table->ScrollRowIntoView(row, 0);
    if (flush) root->Flush();
    return kResultSuccess;
}

int32_t CTZ2Download::ResetList(int32_t flush)
{
    // The pending run is cleared even when there is no table.
    runPending = 0;
    if (table) {
        table->DeleteAllRows(1);
        (void)AddEntry(updatepane::Text(kTextDownloadReady, 0), kBlack, 0);
    }
    if (flush) root->Flush();
    return kResultSuccess;
}

const char16_t* CTZ2Download::RowLink(int32_t row) const
{
    CTableRow* record = table ? table->GetRow(row) : nullptr;
    // A row without items has no link, so RowLink gives null.
    if (!record || record->GetItemCount() < 1) return nullptr;
    return static_cast<const char16_t*>(record->GetItemAt(0));
}

int32_t CTZ2Download::OpenLink(const gCString* link)
{
    const gCString target = link ? *link : openTarget;
    // An empty target, such as an unset openTarget, returns success without opening anything.
    if (target.IsEmpty()) return kResultSuccess;
    // Whatever the entry says, only a web page is handed to the opener.
    if (!gIsWebAddress(target)) return kResultBadParameter;
    return CTZ2PanelHost::OpenOnDesktop(target, kTextWebNoOpener);
}

int32_t CTZ2Download::OnRowClick(int32_t, int32_t row)
{
    const int32_t n = table ? table->GetRowCount() : 0;
    // A row equal to the count (past the last row) is left to the table; any other row outside the
    // list is consumed without action.
    if (row == n) return kResultSuccess;
    if (row > n || row < 0) return kResultHandled;
    const char16_t* link = RowLink(row);
    if (link && *link) {
        const gCString address(link);
        (void)OpenLink(&address);
    }
    return kResultHandled;
}

int32_t CTZ2Download::SizeScrollThumb(int32_t flush)
{
    if (!thumb || !thumb->parent || !table) return kResultSuccess;
    // The track is the parent's height less 5 at each end; a parent 200 high gives 190.
    const int32_t track = thumb->parent->GetHeight() - 2 * kThumbMargin;
    int32_t size = table->GetScrollThumbSize(track);
    if (size <= kThumbLeast) size = kThumbLeast;
    // A thumb as long as the track means the whole list fits, so the thumb is hidden instead of
    // placed.
    if (size == track) {
        if (thumb->IsShown()) thumb->SetShown(0, 0);
        if (flush) root->Flush();
        return kResultSuccess;
    }
    if (!thumb->IsShown()) thumb->SetShown(1, 0);
    (void)thumb->SetHeight(size, 0);
    // The frame is drawn only when the thumb picture exists as a resource.
    if (gGetImageResource(kThumbImageId, nullptr, nullptr)) (void)updatepane::DrawFrame(thumb, kThumbImageId, true);
    return PlaceScrollThumb(flush);
}

int32_t CTZ2Download::PlaceScrollThumb(int32_t flush)
{
    if (!thumb || !thumb->parent || !table) return kResultSuccess;
    const int32_t track = thumb->parent->GetHeight() - 2 * kThumbMargin;
    (void)thumb->SetY(kThumbMargin + table->GetScrollThumbPos(track, thumb->GetHeight()), flush);
    return kResultSuccess;
}

int32_t CTZ2Download::OnThumbButtonDown(int64_t user, CWidget* widget, CWidget** handledBy, const gCPoint* local)
{
    auto* pane = gMessagePointer<CTZ2Download>(user);
    if (handledBy) *handledBy = widget;
    if (!pane || !pane->table || !widget->parent) return kResultSuccess;
    // The cursors stay hidden for the whole drag.
    const gCCursorGuard hideCursors;
    gCPoint p = widget->GetPosition();
    int32_t result = kResultSuccess;
    const CHeldLoop loop{.backdrop = dynamic_cast<CBackdrop*>(widget->GetRoot()),
                         .capture = widget,
                         .sharedCapture = true,
                         .firstRoundUnheld = true,
                         .tickAfterRound = true};
    // From the press's own point to where the button came up.
    (void)gFollowHeldPointer(loop, gPressOnScreen(widget, local), [&](gCPoint now, gCPoint last) {
        // p follows the pointer from the thumb's position at the press, and the table scrolls to
        // match; the first failure ends the drag and becomes the result.
        p.x += now.x - last.x;
        p.y += now.y - last.y;
        result = pane->table->ScrollToThumb(widget->parent->GetHeight() - 2 * kThumbMargin, widget->GetHeight(), &p, 1);
        return result == kResultSuccess;
    });
    return result;
}

int32_t CTZ2Download::DragScrollThumb()
{
    if (!CAppBase::Get() || !thumb || !table) return kResultSuccess;
    const int32_t thumbStart = thumb->GetPosition().y;
    const gCPoint start = gPressOnScreen(nullptr, nullptr);
    int32_t result = kResultSuccess;
    (void)gFollowHeldPointer({.tickAfterRound = true}, start, [&](gCPoint cursor, gCPoint) {
        // The thumb is moved by the pointer's vertical travel and laid out first, and the table is
        // then scrolled from the thumb's laid-out position.
        thumb->GetPlacement()->ypos = float(thumbStart + (cursor.y - start.y));
        if ((result = thumb->Layout(0)) != kResultSuccess) return false;
        const gCPoint at = thumb->GetPosition();
        result = table->ScrollToThumb(table->GetHeight(), thumb->GetHeight(), &at, 1);
        return result == kResultSuccess;
    });
    return result;
}
