// CTxEdWidget: construction, caret geometry, blinking, drawing, focus and loading. Typing, caret
// moves, presses and the clipboard are in CTxEdWidgetEdit.cpp.
#include "framework/widgets/classes/CTxEdWidget.h"

#include <algorithm>
#include <cmath>

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImageBase.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CText.h"
#include "framework/shell/CTextList.h"
#include "framework/shell/CWindowBase.h"
#include "framework/shell/gCTablet.h"
#include "framework/widgets/classes/gImageContentLoad.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/core/gWidgetBlockRead.h"

namespace {

// The root's focus-lost command; a = the widget that lost the focus.
constexpr uint32_t kMsgWidgetFocusLost = 0xF0000001u;

// Every event kind the field handles; the constructor installs this as its event mask.
constexpr uint32_t kAllEvents = eKeyEvent | eTimerEvent | eHeartbeatEvent | eMouseMoveEvent | eLButtonEvent |
                                eMButtonEvent | eRButtonEvent | eMessageEvent | eWheelEvent | eGestureEvent;

// Left clears all three flags; right sets xpsd and xgrd; any other mode, such as centre, sets only
// xcnt. xpos is left to the caller.
void ApplyAlignment(CWidgetPlacement& p, int32_t mode)
{
    p.xcnt = mode == kEditAlignLeft || mode == kEditAlignRight ? 0 : 1;
    p.xpsd = mode == kEditAlignRight ? 1 : 0;
    p.xgrd = mode == kEditAlignRight ? 1 : 0;
}

void SetInputScope(bool numbers)
{
    CAppBase* app = CAppBase::Get();
    if (gCTablet* tablet = app ? app->GetTabletInput() : nullptr) tablet->SetInputScope(numbers);
}

} // namespace

CTxEdWidget::CTxEdWidget()
{
    SetTypeCode(kTxEdWidgetTypeCode);
    eventMask = kAllEvents;
    (void)SetTakesFocus(1);
    // The text starts 2 pixels in, the same margin that ScrollToCaret keeps around the caret.
    CWidgetPlacement& p = TextChild().placement;
    p.xpos = 2.0f;
    p.xcnt = 0;
}

CTxEdWidget::~CTxEdWidget() = default;

CTxEdWidget* CTxEdWidget::CreateByID(int32_t id, gCStream* file, gCResIndex* index)
{
    return MakeByID<CTxEdWidget>(id, file, index);
}

CTxEdWidget* CTxEdWidget::CreateByName(const gCString* name, gCStream* file, gCResIndex* index)
{
    return MakeByName<CTxEdWidget>(name, file, index);
}

// ---- Text and geometry ----

const gCString* CTxEdWidget::CurrentText() const
{
    CText* text = textChild.GetText();
    return text ? &text->text : nullptr;
}

bool CTxEdWidget::IsMainFocus() const
{
    const CBackdrop* root = gMainBackdrop();
    return root && root->focusedWidget == this;
}

int32_t CTxEdWidget::RebuildPositions()
{
    const gCString* text = CurrentText();
    // Without an image or text there is nothing to measure, so caret and anchor return to 0 and
    // the positions are dropped.
    if (!GetImage() || !text || text->IsEmpty()) {
        caret = anchor = 0;
        positions.Release();
        return kResultSuccess;
    }
    const int32_t n = text->Length();
    // There are n + 1 entries, one for each boundary including the one after the last character.
    // For "abc" there are four, and a caret of 7 is clamped to 3 below.
    if (positions.SetCount(n + 1)) return kResultNoMemory;
    if (int32_t rc = TextChild().GetRenderer()->GetCharPositions(*text, positions.Data(), 0)) {
        // Positions of another text would put the caret in the wrong place; keep none.
        positions.Release();
        caret = anchor = 0;
        return rc;
    }
    caret = std::clamp(caret, 0, n);
    anchor = std::clamp(anchor, 0, n);
    return kResultSuccess;
}

void CTxEdWidget::LineBand(int32_t* top, int32_t* bottom)
{
    // The line band is centred in the image height: an image of 20 and a line of 12 give top 4 and
    // bottom 16. Without an image, the band sits around 0.
    const CImageBase* image = GetImage();
    const float imageHeight = image ? float(image->height) : 0.0f;
    const float lineHeight = TextChild().GetRenderer()->lineHeight;
    *top = int32_t(std::nearbyint((imageHeight - lineHeight) / 2.0f));
    *bottom = int32_t(std::nearbyint((lineHeight + imageHeight) / 2.0f));
}

gCRect CTxEdWidget::CaretRect()
{
    int32_t top = 0;
    int32_t bottom = 0;
    LineBand(&top, &bottom);
    const int32_t left = TextChild().frameRect.left;
    // The caret is a 2-pixel bar that starts one pixel left of its boundary, measured from the
    // text child's left edge; positions[caret] 30 and left 2 give 31 to 33. A caret of 0, or one
    // with no positions, sits at the child's left edge.
    const int32_t e = caret > 0 && caret < positions.Count() ? positions[caret] - 1 : 0;
    return {left + e, top, left + e + 2, bottom};
}

gCRect CTxEdWidget::SelectionRect()
{
    const int32_t s = SelectionStart();
    const int32_t e = SelectionEnd();
    // s and e are boundary indexes; an empty selection, or one past the known positions, gives an
    // empty rect.
    if (s == e || s < 0 || e >= positions.Count()) return {};
    int32_t top = 0;
    int32_t bottom = 0;
    LineBand(&top, &bottom);
    const int32_t left = TextChild().frameRect.left;
    return {left + positions[s], top, left + positions[e], bottom};
}

void CTxEdWidget::PlaceChild(float x, bool layout)
{
    CTxWidget& child = TextChild();
    CWidgetPlacement& p = child.placement;
    // The alignment flags are cleared before xpos is set; the child is laid out only when layout
    // is true.
    p.xcnt = p.xpsd = p.xgrd = 0;
    p.xpos = x;
    if (layout) (void)child.Layout(0);
}

void CTxEdWidget::ScrollToCaret(int32_t index)
{
    const int32_t n = positions.Count();
    // index is clamped to 0..n-1 before any read. b and c are the boundaries either side of that
    // character, with c equal to b at the last one; with no positions, both are 0.
    if (n > 0) index = std::clamp(index, 0, n - 1);
    const int32_t b = n > 0 ? positions[index] : 0;
    const int32_t c = index + 1 < n ? positions[index + 1] : b;
    CTxWidget& child = TextChild();
    const int32_t w = GetWidth();
    const int32_t wc = child.GetWidth();
    const int32_t left = child.frameRect.left;

    // A centred text that fits (a caption) stays centred wherever the caret is; before its first
    // layout its left edge would otherwise read as out of view.
    if (alignment == kEditAlignCentre && wc + 4 <= w) {
        child.placement.xpos = 0.0f;
        ApplyAlignment(child.placement, alignment);
        (void)child.Layout(0);
        return;
    }
    // b + left is where the caret's left boundary sits in the field. Within 2 pixels of the left
    // edge, the text shifts so that b lands at 2. If c passes w - 2, the text shifts left instead:
    // w 100, c 120 and left 2 give xpos -22, which puts c at 98.
    if (b + left < 2) {
        PlaceChild(float(2 - b), true);
    } else if (w - 2 < c + left) {
        PlaceChild(float(w - c - 2), true);
    } else if (w < wc) {
        // Wider than the field: keep the right end from leaving a gap.
        if (child.frameRect.right < w) PlaceChild(float(w - wc), true);
        else if (left >= 1) PlaceChild(2.0f, true);
    } else if (wc < w) {
        // A text narrower than the field returns to its 2-pixel inset and alignment; this branch
        // calls no Layout.
        child.placement.xpos = 2.0f;
        ApplyAlignment(child.placement, alignment);
    }
}

int32_t CTxEdWidget::SetAlignment(int32_t mode, int32_t relayout, int32_t redraw)
{
    // xpos is reset to 0 before the flags are applied, which drops any offset that ScrollToCaret
    // set.
    alignment = mode;
    CWidgetPlacement& p = TextChild().placement;
    p.xpos = 0.0f;
    ApplyAlignment(p, mode);
    if (relayout) {
        if (int32_t rc = Layout(0)) return rc;
        // A field whose size stays does not lay its children out again; the text moves now.
        if (int32_t rc = TextChild().Layout(0)) return rc;
    }
    if (redraw && GetImage()) InvalidateCaret(1);
    return kResultSuccess;
}

void CTxEdWidget::SetCaretBlinkTime(int32_t milliseconds) { blinkTrack.duration = float(milliseconds); }

int32_t CTxEdWidget::GetCaretBlinkTime() const { return int32_t(blinkTrack.duration); }

void CTxEdWidget::SetNumeric(int32_t numeric_, int32_t decimals_)
{
    numeric = numeric_;
    decimals = decimals_;
}

// ---- Caret blink and invalidation ----

void CTxEdWidget::InvalidateCaret(int32_t restart)
{
    // A restart rewinds the blink timer and sets it running. The selection is invalidated too,
    // since it is drawn in place of the caret.
    if (restart) {
        blinkTrack.timer.Reset();
        blinkTrack.running = 1;
    }
    if (HasSelection()) {
        const gCRect r = SelectionRect();
        InvalidateChildRect(&r, 0);
    }
    const gCRect r = CaretRect();
    InvalidateChildRect(&r, restart);
}

int32_t CTxEdWidget::OnHeartbeat()
{
    if (!IsMainFocus()) return kResultSuccess;
    // A stopped track reads as its end value. caretHidden stores the whole part of the value, and
    // only 0 shows the caret: 0.9 shows it and 37.2 hides it. The caret area is invalidated only
    // when that whole part changes.
    const float value = blinkTrack.running ? blinkTrack.GetValue() : blinkTrack.to;
    const int32_t phase = int32_t(value); // the track stays within 0 to 100
    if (phase != caretHidden) {
        caretHidden = phase;
        const gCRect r = CaretRect();
        InvalidateChildRect(&r, 1);
    }
    return kResultSuccess;
}

// ---- Drawing ----

int32_t CTxEdWidget::DrawCaretAndSelection(const gCPoint& offset, CImageBase* target, const gCRect& clip)
{
    // With focusOnly set, nothing is drawn unless the field has the main focus. A selection is
    // drawn instead of the caret, never both.
    if (focusOnly && !IsMainFocus()) return kResultSuccess;
    gCRect r{};
    if (HasSelection()) r = SelectionRect();
    else if (caretHidden == 0) r = CaretRect();
    // r is in widget coordinates, cut to the widget and to the clip moved into those coordinates.
    r = r & gCRect{0, 0, GetWidth(), GetHeight()} & (clip - offset);
    if (gRectIsEmpty(r) || !target) return kResultSuccess;

    const gCPoint saved = target->origin;
    // Shifting the target's origin by offset lets the navigator address it in widget coordinates;
    // the origin is restored before returning.
    target->origin = saved + offset;
    int32_t rc = kResultSuccess;
    {
        CImNav nav(target, &r);
        // A null pixel pointer with an empty clip means there is nothing to draw. It is an error
        // only when the clip is not empty or the target has no pixels.
        if (!nav.pixels) {
            if (!gRectIsEmpty(nav.clip) || !target->allocated) rc = kResultNoMemory;
        } else if (!nav.Row(0)) {
            rc = kResultNoMemory; // only 32-bit targets are drawn on
        } else {
            for (int32_t y = 0; y < nav.height; ++y) {
                uint32_t* row = nav.Row(y);
                // XOR with 0x00FFFFFF inverts red, green and blue and leaves alpha unchanged.
                for (int32_t x = 0; x < nav.width; ++x) row[x] ^= 0x00FFFFFFu;
            }
        }
    }
    target->origin = saved;
    return rc;
}

// Each pass inverts only what it painted, so a pixel that two passes share is inverted once.
int32_t CTxEdWidget::RenderComposite(const gCRect* inParent, CImageBase* image, int32_t alpha, gCRect* covered)
{
    if (int32_t rc = CTxImWidget::RenderComposite(inParent, image, alpha, covered)) return rc;
    // covered is in the widget's coordinates. Adding the corner puts the clip in the parent's
    // coordinates, which DrawCaretAndSelection then removes again through offset.
    if (gRectIsEmpty(*covered)) return kResultSuccess;
    const gCPoint corner = frameRect.TopLeft();
    return DrawCaretAndSelection(corner, image, *covered + corner);
}

int32_t CTxEdWidget::RenderTree(const gCRect* inParent, CImageBase* image, int32_t alpha)
{
    if (int32_t rc = CTxImWidget::RenderTree(inParent, image, alpha)) return rc;
    if (!shown) return kResultSuccess;
    // The clip is the parent rect cut to the frame.
    return DrawCaretAndSelection(frameRect.TopLeft(), image, *inParent & frameRect);
}

// ---- Focus and messages ----

void CTxEdWidget::ClaimFocusForward(int32_t announce)
{
    // Taking the focus this way also selects the whole text.
    CWidget::ClaimFocus(announce);
    (void)SelectAll(1);
}

int32_t CTxEdWidget::DispatchMessage(uint32_t message, int64_t a, int64_t b)
{
    if (message == kMsgWidgetFocusLost) {
        // When this field loses the focus, focusOnly collapses the selection, the caret is hidden
        // and redrawn, and a numeric field resets the input scope. When another widget loses it
        // while a numeric field holds the main focus, the numeric scope is requested. The message
        // always goes on to the base class.
        if (gMessagePointer<CWidget>(a) == this) {
            if (focusOnly) (void)CollapseSelection(0);
            caretHidden = 1;
            Redraw(1);
            if (numeric) SetInputScope(false);
        } else if (numeric && IsMainFocus()) {
            SetInputScope(true);
        }
    }
    return CTxImWidget::DispatchMessage(message, a, b);
}

int32_t CTxEdWidget::OnMessage(uint32_t message, gCCmdTarget*, int64_t, int32_t)
{
    switch (message) {
    case kMsgEditCut: return Cut();
    case kMsgEditCopy: return Copy();
    case kMsgEditPaste: return Paste();
    default: return kResultSuccess;
    }
}

int32_t CTxEdWidget::SetTextList(CTextList* list)
{
    // The caller hands the list over; keeping none, the field frees it here.
    gDeleteUnlessPooled(list);
    return kResultSuccess;
}

// ---- Loading ----

int32_t CTxEdWidget::ReadFromStream(gCStream* file)
{
    // Chunks are read into the holder through ReadChunk, then the content is loaded, then the
    // holder's text colour is applied.
    CTxEdWidgetDataHolder holder;
    if (int32_t rc = ReadDataChunks(file, &holder, [](CWidget* self, uint32_t code, gCStream* block,
                                                      CWidgetDataHolder* h) {
            return static_cast<CTxEdWidget*>(self)->ReadChunk(code, block, h);
        }))
        return rc;
    if (int32_t rc = LoadContent(holder, file)) return rc;
    (void)SetTextColour(holder.textColour, 1);
    return kResultSuccess;
}

int32_t CTxEdWidget::ReadChunk(uint32_t code, gCStream* block, CWidgetDataHolder* base)
{
    if (code == gFourCC("fjst")) {
        // The field keeps the placement the justification gives: a centred caption stays centred
        // when its text is set.
        const int32_t rc = CTxImWidget::ReadChunk(code, block, base);
        // Any non-zero xcnt reads as centred; anything else reads as left.
        alignment = TextChild().placement.xcnt ? kEditAlignCentre : kEditAlignLeft;
        return rc;
    }
    // txcl carries the text colour, which is kept in the holder for ReadFromStream to apply after
    // the content; other codes go to the base class.
    if (code != gFourCC("txcl")) return CTxImWidget::ReadChunk(code, block, base);
    return gReadBlockUInt(block, &static_cast<CTxEdWidgetDataHolder*>(base)->textColour, "TxEdWidget txcl.");
}
