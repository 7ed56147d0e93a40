#pragma once
// CPromptButtons: the buttons of a modal prompt and the looks they share. The prompt's root shows
// the panel frame nine-sliced into its image; each button glows as the pointer rests on it (a
// gradient overlay effect whose opacity follows an eased animator), and a press that is released
// over the button plays the click sound and hides the prompt with the button's id as the parameter.
// The prompt keeps one of these as a member and calls it from its hooks.
#include <array>
#include <cstdint>
#include <initializer_list>

#include "framework/core/gCPoint.h"
#include "framework/core/gCRect.h"

class CTZ2Pane;
class CTimeStep;
class CWidget;
class CWidgetEffectBase;

// How a click on a button closes its prompt.
enum ePromptButtonHide : int32_t { kPromptHideAtOnce = 0, kPromptHideFading = 1 };

// Where the glow effects of the buttons live.
enum ePromptGlowHost : int32_t { kGlowOnButtonParent = 0, kGlowOnRoot = 1 };

// One button of a prompt: its widget id, the number of the overlay effect that is its glow, and how
// a click closes the prompt.
struct CPromptButton {
    int32_t id = -1;
    int32_t effect = 0;
    ePromptButtonHide hide = kPromptHideFading;
};

constexpr int32_t kPromptFrameImageId = 4151;

class CPromptButtons {
public:
    static constexpr int32_t kMaxButtons = 4;
    // The glow rises at this many milliseconds per opacity step and falls at the other.
    static constexpr float kGlowRiseInterval = 2.6f;
    static constexpr float kGlowFallInterval = 3.6f;

    CPromptButtons(CTZ2Pane* prompt, float glowPeak, ePromptGlowHost glowHost)
        : pane(prompt), peak(glowPeak), host(glowHost)
    {
    }
    CPromptButtons(const CPromptButtons&) = delete;
    CPromptButtons& operator=(const CPromptButtons&) = delete;

    // Finds each button below the prompt's root and gives it its glow animator (the widget's user
    // object 0, owned by the widget), the glow heartbeat and the press handler. 22 for a missing
    // button, 24 when an animator cannot be had.
    [[nodiscard]] int32_t Setup(std::initializer_list<CPromptButton> buttons);
    // Draws the panel frame into the root's image and refreshes its effects. 24 without the frame
    // image (or without an image root), else the drawing's code.
    [[nodiscard]] static int32_t DrawFrame(CWidget* root);

    // Puts every glow at rest: the animators stand at 0 and the glow effects are transparent (no
    // repaint).
    void ResetGlow();
    // Makes a button's glow radial, has its owner prepare it and hides it inside the two rectangles
    // (owner coordinates). Nothing when the button or its effect is missing. 0 or a code.
    [[nodiscard]] int32_t ShapeGlow(int32_t id, const gCRect& hiddenA, const gCRect& hiddenB, int32_t update);

    // The button widget of that id, found by Setup, or null.
    CWidget* Button(int32_t id) const;
    // The glow effect of the button of that id, or null.
    CWidgetEffectBase* GlowOf(int32_t id) const;

    // Widget handlers; the user value is the button's entry.
    static int32_t OnGlowTick(int64_t user, CWidget* button);
    static int32_t OnPress(int64_t user, CWidget* button, CWidget** handledBy, const gCPoint* local);

private:
    struct Entry {
        CPromptButtons* owner = nullptr;
        CPromptButton spec;
        CWidget* widget = nullptr;
    };
    const Entry* Find(int32_t id) const;
    CWidgetEffectBase* GlowOf(const Entry& entry) const;
    static CTimeStep* AnimatorOf(CWidget* button);

    CTZ2Pane* pane = nullptr;
    float peak = 80.0f;
    ePromptGlowHost host = kGlowOnButtonParent;
    // The handlers point into this array: it never moves while the prompt lives.
    std::array<Entry, kMaxButtons> entries{};
    int32_t count = 0;
};
