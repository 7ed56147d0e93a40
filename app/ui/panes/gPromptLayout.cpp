/*
 * Layout helpers for the prompts: button glows clipped beside their buttons, clamping a prompt
 * inside its window, sizing a prompt to its label, and a word-wrapping line breaker.
 * gBreakPromptLines uses gLongestFittingStart to cut words that are too wide, and both depend only
 * on the fits or measure callback they are given.
 */
#include "app/ui/panes/gPromptLayout.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "app/ui/panes/CPromptButtons.h"
#include "framework/core/gResult.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CWidget.h"
#include "framework/widgets/text/CTextRenderer.h"

int32_t gShapeButtonPairGlow(CPromptButtons& buttons, CWidget* root, int32_t leftId, int32_t rightId, int32_t update)
{
    const int32_t rw = root->GetWidth();
    const int32_t rh = root->GetHeight();
    // Each glow is hidden in the strip above the button across the whole root and in the area
    // beside the button from its top down: left of the left button, right of the right one. The
    // first error ends the call.
    if (CWidget* left = buttons.Button(leftId)) {
        const gCRect& b = left->frameRect;
        if (int32_t rc = buttons.ShapeGlow(leftId, {0, 0, rw, b.top}, {0, b.top, b.left, rh}, update)) return rc;
    }
    if (CWidget* right = buttons.Button(rightId)) {
        const gCRect& b = right->frameRect;
        if (int32_t rc = buttons.ShapeGlow(rightId, {0, 0, rw, b.top}, {b.right, b.top, rw, rh}, update)) return rc;
    }
    return kResultSuccess;
}

gCPoint gPlaceInside(const gCRect& box, gCPoint room)
{
    // The smaller of the asked place and space minus size, raised to 0: left 500 and width 300 in
    // a room of 700 give 400; a box 800 wide gives 0.
    const auto inside = [](int32_t at, int32_t size, int32_t space) { return std::max(std::min(at, space - size), 0); };
    return {inside(box.left, box.right - box.left, room.x), inside(box.top, box.bottom - box.top, room.y)};
}

void gKeepPromptInside(CWidget* root)
{
    if (!root || !root->parent) return;
    const gCPoint at = gPlaceInside(root->frameRect, {root->parent->GetWidth(), root->parent->GetHeight()});
    if (at.x != root->frameRect.left || at.y != root->frameRect.top) (void)root->SetPositionPoint(at, 0);
}

int32_t gFitPromptToLabel(CWidget* root, CWidget* label, int32_t room, const CPromptLabelFit& fit)
{
    auto* text = dynamic_cast<CTxWidget*>(label);
    CTextRenderer* renderer = text ? text->GetRenderer() : nullptr;
    gCString words;
    if (text) (void)text->GetTextString(words);
    const int32_t textWidth = renderer ? renderer->GetTextWidth(words) : 0;
    auto wrappedHeight = [&](int32_t width) { return renderer ? renderer->GetTextHeight(words, width) : 0; };

    // With the defaults (margin 20, minimum 240), text 150 wide wants 170 and gets a 240 by 96
    // prompt; text 400 wide in a room of 1000 gets 420; text 1200 wide in a room of 800 wraps to
    // 760 in a prompt 780 wide.
    const int32_t maxWidth = std::min(room - fit.margin, fit.maxWidth);
    const int32_t wanted = textWidth + fit.margin;
    if (wanted <= fit.minWidth) {
        if (int32_t rc = root->SetSize(fit.minWidth, fit.height, 0)) return rc;
        return label->SetSize(fit.minWidth - fit.margin, wrappedHeight(textWidth), 0);
    }
    if (wanted <= maxWidth) {
        if (int32_t rc = root->SetSize(wanted, fit.height, 0)) return rc;
        return label->SetSize(wanted, wrappedHeight(textWidth), 0);
    }
    const int32_t labelHeight = wrappedHeight(maxWidth - fit.margin);
    // A wrapped prompt is as tall as the label's top, plus the wrapped text, plus the space below
    // the label.
    if (int32_t rc = root->SetSize(maxWidth, label->frameRect.top + fit.belowLabel + labelHeight, 0)) return rc;
    return label->SetSize(maxWidth - fit.margin, labelHeight, 0);
}

size_t gLongestFittingStart(size_t count, const std::function<bool(size_t)>& fits)
{
    size_t low = 1;
    size_t high = count;
    while (low < high) {
        // The middle rounds up so that low always moves: with count 10 and starts fitting up to 6,
        // the tries are 6, 8 and 7, giving 6; count 0 answers 1 without a try.
        const size_t mid = low + (high - low + 1) / 2;
        if (fits(mid)) low = mid;
        else high = mid - 1;
    }
    return low;
}

gCString gBreakPromptLines(const gCString& text, int32_t width, const std::function<int32_t(const gCString&)>& measure)
{
    const int32_t limit = width - kPromptLineSlack;
    const auto fits = [&](const std::u16string& line) { return measure(gCString(line.c_str())) <= limit; };
    std::u16string out;
    std::u16string line;
    const auto endLine = [&]() {
        out += line;
        out += u'\n';
        line.clear();
    };
    const std::u16string_view all = text.View();
    size_t at = 0;
    while (at <= all.size()) {
        size_t end = all.find_first_of(u"\r\n", at);
        if (end == std::u16string_view::npos) end = all.size();
        const std::u16string_view paragraph = all.substr(at, end - at);
        size_t word = 0;
        // Runs of spaces are skipped, so the words are joined again with a single space.
        while (word < paragraph.size()) {
            if (paragraph[word] == u' ') {
                ++word;
                continue;
            }
            size_t wordEnd = paragraph.find(u' ', word);
            if (wordEnd == std::u16string_view::npos) wordEnd = paragraph.size();
            std::u16string_view piece = paragraph.substr(word, wordEnd - word);
            word = wordEnd;
            std::u16string joined = line.empty() ? std::u16string(piece) : line + u' ' + std::u16string(piece);
            if (fits(joined)) {
                line = std::move(joined);
                continue;
            }
            // A word that does not fit ends the line built so far and starts the next one.
            if (!line.empty()) endLine();
            // A word wider than a whole line: cut where it stops fitting.
            while (piece.size() > 1 && !fits(std::u16string(piece))) {
                const size_t n =
                    gLongestFittingStart(piece.size(), [&](size_t k) { return fits(std::u16string(piece.substr(0, k))); });
                line = std::u16string(piece.substr(0, n));
                endLine();
                piece.remove_prefix(n);
            }
            // What is left of the word either fits or is a single unit, and it opens the next
            // line.
            line = std::u16string(piece);
        }
        out += line;
        line.clear();
        if (end == all.size()) break;
        out += u'\n';
        // CR LF counts as one break, so "a\r\nb" gives "a\nb"; an empty paragraph still ends with
        // a line feed, so blank lines are kept.
        at = end + (all[end] == u'\r' && end + 1 < all.size() && all[end + 1] == u'\n' ? 2 : 1);
    }
    return gCString(out.c_str());
}
