#pragma once
// The layout rules the prompts share: the glows of two buttons that stand side by side at the foot
// of a prompt, and a prompt that takes the size its label needs.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "framework/core/gCPoint.h"
#include "framework/core/gCRect.h"
#include "framework/core/gCString.h"

class CPromptButtons;
class CWidget;

// Shapes the glow of the left button (hidden above the buttons and left of it) and of the right one
// (hidden above the buttons and right of it), in the coordinates of the prompt's root. A missing
// button or glow is left out. 0 or a code.
[[nodiscard]] int32_t gShapeButtonPairGlow(CPromptButtons& buttons, CWidget* root, int32_t leftId, int32_t rightId,
                                           int32_t update);

// How a prompt sizes itself to its label.
struct CPromptLabelFit {
    int32_t minWidth = 240;
    int32_t maxWidth = INT32_MAX; // the most the prompt takes, besides the room in the window
    int32_t margin = 20;          // around the label, and kept free at the window's edge
    int32_t height = 96;          // the prompt's height for a label on one line
    int32_t belowLabel = 76;      // what a wrapped prompt adds below its label
};

// Sizes root and label (a text widget) to the label's text in a window room pixels wide: one line
// in a prompt between the smallest and the largest width, else wrapped to the largest width and as
// tall as the wrapped text needs. Nothing is flushed. 0 or a code.
[[nodiscard]] int32_t gFitPromptToLabel(CWidget* root, CWidget* label, int32_t room, const CPromptLabelFit& fit);

// Where a box of a prompt (its frame, at its asked place) goes so that the whole of it lies inside a
// window of room: as near the asked place as that allows; a box larger than the window keeps its
// top-left corner in it.
[[nodiscard]] gCPoint gPlaceInside(const gCRect& box, gCPoint room);
// Moves a prompt's root into its parent (the window) by gPlaceInside; nothing is flushed.
void gKeepPromptInside(CWidget* root);

// Room a prompt's line keeps free at its right: the text renderer takes a line only while it stays
// 2 pixels short of the width, and a line that reaches the box's edge looks cramped.
inline constexpr int32_t kPromptLineSlack = 8;

// The longest start of a text of count units that fits, as n from 1 to count, where fits(n) holds
// for the shorter starts and fails from some length on: at least 1, whether or not that fits.
[[nodiscard]] size_t gLongestFittingStart(size_t count, const std::function<bool(size_t)>& fits);

// The prompts' line breaker: text in lines (ended by line feeds) each at most width - kPromptLineSlack
// wide as measure gives it. Lines break at spaces only and the space goes, so no line starts with
// one and a name such as a package or an e-mail address stays whole; only a word wider than a whole
// line is cut, where it stops fitting. The text's own line breaks stay (CR LF and CR become LF).
[[nodiscard]] gCString gBreakPromptLines(const gCString& text, int32_t width,
                                         const std::function<int32_t(const gCString&)>& measure);
