// CTxEdWidget: typing, deleting, caret moves, presses, selection and the clipboard.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CText.h"
#include "framework/shell/CWindowBase.h"
#include "framework/widgets/classes/CTxEdWidget.h"
#include "framework/widgets/core/gWhileButtonHeld.h"

namespace {

// Word scans in key moves and multiple presses treat only this character as a separator, so tabs
// and other blanks count as part of a word.
constexpr char16_t kSpace = u' ';

// The nearest integer (halves to even) of a text that passes gCString::IsFloat, kept within int32.
int32_t RoundedNumber(const gCString& text)
{
    // Narrowing each unit to a char is exact only because a text that passes IsFloat holds ASCII
    // digits, '-' and '.'; from_chars then parses it in the C locale.
    std::string ascii;
    for (char16_t c : text.View()) ascii.push_back(char(c)); // digits, '-' and '.' only
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    (void)end;
    // The overflow test looks for a nonzero digit before the '.', or anywhere when there is no
    // '.'. For example, forty 9s saturate to INT32_MAX, a leading '-' gives INT32_MIN, and
    // "0.000…01" with too many zeros gives 0.
    if (ec == std::errc::result_out_of_range) {
        // Too small for a float rounds to 0; too large saturates.
        const bool large = ascii.find_first_of("123456789") < ascii.find('.');
        if (!large) return 0;
        return ascii[0] == '-' ? INT32_MIN : INT32_MAX;
    }
    // nearbyint follows the current rounding mode, so in the default mode "2.5" gives 2 and "3.5"
    // gives 4; the NaN check and the two clamps keep the int32 cast defined.
    const float r = std::nearbyint(value);
    if (!(r == r)) return 0;
    if (r >= 2147483648.0f) return INT32_MAX;
    if (r <= -2147483648.0f) return INT32_MIN;
    return int32_t(r);
}

// Printable ASCII and every code from 128 up to 0xFFFF count as characters to insert; control
// codes and 127 fall through to the edit and move keys.
bool IsTyped(int32_t key) { return (key >= 32 && key <= 126) || (key >= 128 && key <= 0xFFFF); }

bool IsMove(int32_t key) { return key >= kKeyLeft && key <= kKeyPageDown; }

} // namespace

bool CTxEdWidget::PassesNumeric(const gCString& text) const
{
    // With decimals at 0 only integers pass; any nonzero decimals value also admits floats.
    return text.IsInteger() || (decimals && text.IsFloat());
}

// ---- Setting the text ----

int32_t CTxEdWidget::SetText(const gCString& text, int32_t relayout, int32_t flush)
{
    // The old caret is erased before any check, so a rejected text still leaves the caret area
    // invalidated.
    InvalidateCaret(0);
    gCString shown(text);
    // With decimals off, a float that is not an integer is rounded rather than rejected; for
    // example, "7.6" is shown as "7". With decimals on, anything that fails PassesNumeric is
    // refused with kResultHandled.
    if (numeric) {
        if (decimals) {
            if (!PassesNumeric(text)) return kResultHandled;
        } else if (!text.IsInteger()) {
            if (!text.IsFloat()) return kResultHandled;
            const std::string number = std::to_string(RoundedNumber(text));
            if (shown.SetNarrow(number.c_str())) return kResultNoMemory;
        }
    }
    if (maxLength >= 0 && shown.Length() > maxLength) return kResultHandled;
    // The base is asked not to flush; the flush request is passed to SelectAll as its restart flag
    // instead.
    if (int32_t rc = CTxImWidget::SetText(shown, relayout, 0)) return rc;
    // The old indices may lie past the end of the new text, so they are cleared before SelectAll
    // rebuilds the positions and spans the whole text.
    caret = anchor = 0;
    if (int32_t rc = SelectAll(flush)) return rc;
    ScrollToCaret(0);
    return kResultSuccess;
}

int32_t CTxEdWidget::ShowText(const gCString& text, int32_t flush)
{
    if (int32_t rc = CTxImWidget::SetText(text, 1, flush)) return rc;
    return RebuildPositions();
}

// ---- Selection ----

int32_t CTxEdWidget::SelectAll(int32_t restart)
{
    if (int32_t rc = RebuildPositions()) return rc;
    InvalidateCaret(0);
    anchor = 0;
    // Positions hold one entry per boundary, so a text of n characters gives caret n; with no
    // positions at all the caret stays at 0.
    caret = std::max(positions.Count() - 1, 0);
    (void)OnHeartbeat();
    InvalidateCaret(restart);
    return kResultSuccess;
}

int32_t CTxEdWidget::CollapseSelection(int32_t restart)
{
    InvalidateCaret(0);
    anchor = caret;
    (void)OnHeartbeat();
    InvalidateCaret(restart);
    return kResultSuccess;
}

int32_t CTxEdWidget::SetCaret(int32_t index, int32_t keepAnchor, int32_t redraw)
{
    // A field with no text or no positions accepts any index silently; otherwise the index must be
    // a boundary from 0 to the text length.
    if (!CurrentText() || positions.Count() == 0) return kResultSuccess;
    if (index < 0 || index >= positions.Count()) return kResultHandled;
    caret = index;
    if (!keepAnchor) anchor = index;
    ScrollToCaret(index);
    Redraw(redraw);
    return kResultSuccess;
}

// ---- Editing ----

int32_t CTxEdWidget::BuildInsertion(char16_t character, gCString& out, int32_t apply)
{
    const gCString* text = CurrentText();
    if (!text) {
        // With no text yet, the result is the character alone and the caret lands after it.
        if (out.SetUnits(&character, 1)) return kResultNoMemory;
        if (apply) caret = anchor = 1;
        return kResultSuccess;
    }
    const int32_t n = text->Length();
    const int32_t start = std::clamp(SelectionStart(), 0, n);
    const int32_t end = std::clamp(SelectionEnd(), 0, n);
    if (out.Assign(*text)) return kResultNoMemory;
    // The selection is cut out first and the character goes in at its start; for example, "abcd"
    // with "bc" selected and 'x' gives "axd" with the caret at 2.
    out.Delete(start, end - start);
    if (out.InsertChar(character, start)) return kResultNoMemory;
    if (apply) caret = anchor = start + 1;
    return kResultSuccess;
}

int32_t CTxEdWidget::InsertChar(char16_t character)
{
    gCString text;
    if (int32_t rc = BuildInsertion(character, text, 0)) return rc;
    // The insertion point is read from the old text before SetText replaces it.
    const int32_t at = CurrentText() ? std::clamp(SelectionStart(), 0, CurrentText()->Length()) + 1 : 1;
    if (int32_t rc = CTxImWidget::SetText(text, 1, 0)) return rc;
    // The caret moves only once the new text is shown, so it never points past the old positions.
    caret = anchor = at;
    if (int32_t rc = RebuildPositions()) return rc;
    ScrollToCaret(caret);
    return kResultSuccess;
}

int32_t CTxEdWidget::DeleteChar(int32_t backward)
{
    const gCString* current = CurrentText();
    if (!current) return kResultSuccess;
    gCString text(*current);
    // A copy shorter than its source means the allocation failed.
    if (text.Length() != current->Length()) return kResultNoMemory;
    const int32_t n = text.Length();
    if (HasSelection()) {
        const int32_t start = std::clamp(SelectionStart(), 0, n);
        text.Delete(start, std::clamp(SelectionEnd(), 0, n) - start);
        caret = start;
    } else if (n == 0) {
        caret = anchor = 0;
        return kResultSuccess;
    } else if (backward) {
        if (caret <= 0) return kResultSuccess;
        // Backspace removes the character before the caret and Delete the one after it. For
        // example, "abc" with the caret at 2 becomes "ac" with the caret at 1, or "ab" with the
        // caret unchanged.
        text.Delete(caret - 1, 1);
        --caret;
    } else {
        if (caret >= n) return kResultSuccess;
        text.Delete(caret, 1);
    }
    anchor = caret;
    if (int32_t rc = ShowText(text, 0)) return rc;
    ScrollToCaret(caret);
    return kResultSuccess;
}

int32_t CTxEdWidget::RemoveSelection(int32_t emptyWithoutSelection, int32_t flush)
{
    const gCString* current = CurrentText();
    if (!current) {
        if (flush) Flush();
        return kResultSuccess;
    }
    gCString text(*current);
    if (text.Length() != current->Length()) return kResultNoMemory;
    if (HasSelection()) {
        const int32_t n = text.Length();
        const int32_t start = std::clamp(SelectionStart(), 0, n);
        text.Delete(start, std::clamp(SelectionEnd(), 0, n) - start);
        caret = anchor = start;
    } else {
        // With no selection the caret goes to the start, and the text is emptied only when
        // emptyWithoutSelection is set.
        caret = anchor = 0;
        if (emptyWithoutSelection) text.Free();
    }
    return ShowText(text, flush);
}

int32_t CTxEdWidget::InsertText(const gCString* insert, int32_t flush)
{
    // A null text acts as deleting the selection without emptying the field.
    if (!insert) return RemoveSelection(0, flush);
    const gCString* current = CurrentText();
    gCString text;
    int32_t at = 0;
    if (current) {
        if (text.Assign(*current)) return kResultNoMemory;
        const int32_t n = text.Length();
        at = std::clamp(SelectionStart(), 0, n);
        text.Delete(at, std::clamp(SelectionEnd(), 0, n) - at);
        if (text.Insert(*insert, at)) return kResultNoMemory;
    } else if (text.Assign(*insert)) {
        return kResultNoMemory;
    }
    if (int32_t rc = CTxImWidget::SetText(text, 1, flush)) return rc;
    // The caret lands after the inserted text; for example, pasting "xyz" at 1 puts it at 4.
    caret = anchor = at + insert->Length();
    if (int32_t rc = RebuildPositions()) return rc;
    ScrollToCaret(caret);
    return kResultSuccess;
}

// ---- Clipboard ----

int32_t CTxEdWidget::CopySelection(const char* failure)
{
    const gCString* text = CurrentText();
    CAppBase* app = CAppBase::Get();
    // Copying without text, without a selection or without an application object is a silent
    // success.
    if (!text || !HasSelection() || !app) return kResultSuccess;
    const int32_t n = text->Length();
    const int32_t start = std::clamp(SelectionStart(), 0, n);
    const gCString selected = text->Mid(start, std::clamp(SelectionEnd(), 0, n) - start);
    if (int32_t rc = app->SetClipboardText(selected)) {
        gReportError(rc, failure);
        return rc;
    }
    return kResultSuccess;
}

int32_t CTxEdWidget::Copy() { return CopySelection("Failed to copy the requested text."); }

int32_t CTxEdWidget::Cut()
{
    if (!HasSelection()) return kResultSuccess; // nothing was copied, so nothing is removed
    if (int32_t rc = CopySelection("Failed to cut the requested text.")) return rc;
    return RemoveSelection(0, 1);
}

int32_t CTxEdWidget::Paste()
{
    CAppBase* app = CAppBase::Get();
    if (!app) return kResultSuccess;
    gCString clip;
    const int32_t rc = app->GetClipboardText(&clip);
    // kResultHandled from the clipboard means it holds no text, which is not reported as a
    // failure.
    if (rc == kResultHandled) return kResultSuccess; // no text on the clipboard
    if (rc) {
        gReportError(rc, "Failed to paste clipboard text.");
        return rc;
    }
    if (numeric && !PassesNumeric(clip)) return kResultSuccess;
    const gCString* text = CurrentText();
    const int32_t length = text ? text->Length() : 0;
    // The length after pasting is the clip plus the text minus the selection. With maxLength 5,
    // "abc" with "b" selected and a clip of "xyz" gives 3+3-1 = 5 and is allowed. The int64 sums
    // cannot overflow.
    if (maxLength >= 0 && int64_t(maxLength) < int64_t(clip.Length()) + length - (SelectionEnd() - SelectionStart()))
        return kResultSuccess;
    return InsertText(&clip, 1);
}

// ---- Keys ----

int32_t CTxEdWidget::OnKeyDown(CWidget** handledBy, int32_t key)
{
    // Only the field that is its parent's focus child and the main focus takes keys, and only when
    // no other widget has claimed the key.
    if (*handledBy || (parent && parent->focusChild != this) || !IsMainFocus()) return kResultSuccess;
    InvalidateCaret(0);
    CAppBase* app = CAppBase::Get();
    int32_t rc = kResultSuccess;
    bool listed = true;
    // Ctrl with a movement key moves by words (below); with anything else it is a shortcut or nothing.
    if (app && app->IsControlDown() && !IsMove(key)) {
        switch (key) {
        case 1: case 33: rc = SelectAll(1); break;
        case 3: case 35: rc = Copy(); break;
        case 22: case 54: rc = Paste(); break;
        case 24: case 56: rc = Cut(); break;
        default: return kResultSuccess;
        }
    } else if (IsTyped(key)) {
        const char16_t c = char16_t(key);
        bool swallow = false;
        if (numeric) {
            gCString candidate;
            rc = BuildInsertion(c, candidate, 0);
            // A '0' is appended before the numeric test so an unfinished entry such as "-" is
            // judged as "-0".
            if (!rc) rc = candidate.Append(gCString(u"0"));
            swallow = !rc && !PassesNumeric(candidate);
        }
        if (!rc && !swallow && maxLength >= 0) {
            const gCString* text = CurrentText();
            const int32_t length = text ? text->Length() : 0;
            // The new length is the text minus the selection plus one. With maxLength 3, "abc"
            // with no selection gives 4 and the character is dropped; with one character selected
            // it gives 3 and is typed.
            swallow = maxLength < length - (SelectionEnd() - SelectionStart()) + 1;
        }
        if (!rc && !swallow) rc = InsertChar(c);
    } else {
        switch (key) {
        case 8: case kKeyDelete: rc = DeleteChar(key == 8); break;
        case 9: return kResultSuccess; // the owner moves the focus
        case 11: case 13:
            *handledBy = this;
            return app ? app->SendCommand(kMsgEditEnter, gMessageValue(this), 0) : kResultSuccess;
        case kKeyEscape:
            *handledBy = this;
            return app ? app->SendCommand(kMsgEditEscape, gMessageValue(this), 0) : kResultSuccess;
        default:
            // Keys that are neither moves nor edit keys stay unclaimed, so the caller can pass
            // them on.
            if (IsMove(key)) MoveCaret(key);
            else listed = false;
            break;
        }
    }
    if (rc) return rc;
    if (listed) *handledBy = this;
    InvalidateCaret(1);
    return kResultSuccess;
}

void CTxEdWidget::MoveCaret(int32_t key)
{
    const gCString* text = CurrentText();
    if (!text || positions.Count() == 0) return;
    CAppBase* app = CAppBase::Get();
    const bool shift = app && app->IsShiftDown();
    const bool control = app && app->IsControlDown();
    const int32_t n = text->Length();
    const char16_t* t = text->Text();
    switch (key) {
    case kKeyLeft: case kKeyUp:
        // Without Shift, Left or Up on a selection collapses it to its start instead of stepping.
        if (!shift && HasSelection()) caret = SelectionStart();
        else caret = std::max(caret - 1, 0);
        if (control) {
            // To the start of the word: back over spaces, then over the word's characters.
            while (caret > 0 && t[caret] == kSpace) --caret;
            while (caret > 0 && t[caret - 1] != kSpace) --caret;
        }
        break;
    case kKeyRight: case kKeyDown:
        if (!shift && HasSelection()) caret = SelectionEnd();
        else caret = std::min(caret + 1, n);
        if (control) {
            // To the start of the next word.
            while (caret < n && t[caret] != kSpace) ++caret;
            while (caret < n && t[caret] == kSpace) ++caret;
        }
        break;
    case kKeyHome: case kKeyPageUp: caret = 0; break;
    case kKeyEnd: case kKeyPageDown: caret = n; break;
    default: return;
    }
    ScrollToCaret(caret);
    // Shift keeps the anchor where it was, so the selection grows or shrinks from it.
    if (!shift) anchor = caret;
}

// ---- Presses ----

int32_t CTxEdWidget::HitBoundary(int32_t x)
{
    const int32_t n = positions.Count() - 1;
    if (n <= 0) return 0;
    // Presses at or past the text child's right edge go to the last boundary, and presses left of
    // x=1 go to the first.
    if (x >= TextChild().GetWidth()) return n;
    if (x < 1) return 0;
    // A press in the left 60 % of a character puts the caret before it.
    for (int32_t i = 1; i <= n; ++i)
        if (float(x) + float(positions[i] - positions[i - 1]) * 0.4f < float(positions[i])) return i - 1;
    return n;
}

int32_t CTxEdWidget::OnLButtonDown(CWidget** handledBy, const gCPoint* local)
{
    *handledBy = this;
    if (int32_t rc = RebuildPositions()) return rc;
    if (positions.Count() == 0) {
        caret = anchor = 0;
        return kResultSuccess;
    }
    // Presses closer together than doubleClickTime count up: 0 places the caret and drags, 1
    // selects a word and 2 selects all. Higher counts only place the caret until a slow press
    // resets the count.
    if (int64_t(clickTimer.ElapsedMilliseconds()) < int64_t(doubleClickTime)) ++clickCount;
    else clickCount = 0;
    clickTimer.Reset();
    InvalidateCaret(0);

    const int32_t left = TextChild().frameRect.left;
    caret = anchor = HitBoundary(local->x - left);
    const gCString* text = CurrentText();
    const char16_t* t = text->Text();
    const int32_t n = text->Length();
    if (clickCount == 1) {
        int32_t start = caret;
        while (start > 0 && t[start - 1] != kSpace) --start;
        int32_t end = caret;
        while (end < n && t[end] != kSpace) ++end;
        anchor = start;
        caret = end;
        InvalidateCaret(1);
    } else if (clickCount == 2) {
        anchor = 0;
        caret = n;
        InvalidateCaret(1);
    } else if (clickCount == 0) {
        ScrollToCaret(caret);
        // Drag selection, from the press's own point to where the button came up: the heartbeat
        // keeps running while the button is held; other input waits.
        (void)gFollowHeldPointer({}, gPressOnScreen(this, local), [&](gCPoint now, gCPoint) {
            TextChild().ScreenToLocalPoint(now);
            InvalidateCaret(0);
            // The anchor stays at the press point while the caret follows the pointer, converted
            // into the text child's coordinates.
            caret = HitBoundary(now.x);
            ScrollToCaret(caret);
            InvalidateCaret(1);
            return true;
        });
    }
    InvalidateCaret(1);
    return kResultSuccess;
}
