#pragma once
// CTZ2Pane: the base of every panel and dialog of the main window. A pane draws nothing itself: it
// loads a widget tree from the application's resource file, hangs its top widget (the root) into the
// backdrop and drives it: fades it in and out through a transition snapshot, slides it between an
// expanded and a collapsed place when its tab is clicked, keeps it on the backdrop's capture stack
// while it is modal, and hands the backdrop's layout message to the subclass.
//
// Hooks answer 0 to go on; 2 vetoes (from HandleMessage: not this pane's message); 3 from OnHiding
// keeps Hide from calling OnHidden.
#include <cstdint>

#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gFourCC.h"

class CBackdrop;
class CTimeStep;
class CTZ2PanelHost;
class CTransitionWidget;
class CWidget;

// The class of a pane's root widget.
enum ePaneWidgetKind : uint32_t {
    kPaneWidget = gFourCC("wdgt"),
    kPaneImWidget = gFourCC("imwg"),
    kPaneCoWidget = gFourCC("cowg"),
    kPaneRoRectWidget = gFourCC("rrwg"),
};

// The show transition; any other value shows without one.
enum ePaneTransition : int32_t {
    kPaneDissolve = 0,
    kPaneTwist = 1,
    kPaneNoTransition = 2,
};

// Answers of the hooks with a fixed meaning.
enum ePaneAnswer : int32_t {
    kPaneVeto = 2,
    kPaneNoHidden = 3,
};

class CTZ2Pane : public gCCmdTarget {
public:
    CTZ2Pane() = default;
    // The root belongs to the widget tree: nothing is freed here.
    ~CTZ2Pane() override = default;
    CTZ2Pane(const CTZ2Pane&) = delete;
    CTZ2Pane& operator=(const CTZ2Pane&) = delete;

    // HandleMessage first; then the layout message goes to OnLayout.
    [[nodiscard]] int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;

    [[nodiscard]] virtual int32_t OnCreate() { return 0; }
    [[nodiscard]] virtual int32_t HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value,
                                                int32_t isCommand)
    {
        return 0;
    }
    // Moves the root 3 px away from its resting place (toward larger coordinates when expanded,
    // smaller when collapsed), on the coordinates that slide.
    [[nodiscard]] virtual int32_t PressNudge();
    [[nodiscard]] virtual int32_t ReleaseNudge();
    [[nodiscard]] virtual int32_t OnCollapsing(int32_t collapse, int32_t animate) { return 0; }
    [[nodiscard]] virtual int32_t OnCollapsed(int32_t collapse) { return 0; }
    [[nodiscard]] virtual int32_t OnSlideDone() { return 0; }
    // Whether the backdrop may show the pane again when it restores hidden panes.
    [[nodiscard]] virtual int32_t CanShow() { return 1; }
    // animate asks for the fade; redraw goes to the root on the immediate path; param goes unchanged
    // to the hooks; a non-null owner replaces the pane's owner. 2 without a root.
    [[nodiscard]] virtual int32_t Show(int32_t animate, int32_t redraw, int64_t param, gCCmdTarget* newOwner);
    [[nodiscard]] virtual int32_t Hide(int32_t animate, int32_t redraw, int64_t param);
    [[nodiscard]] virtual int32_t OnShowing(int32_t zero, int32_t redraw, int64_t param) { return 0; }
    [[nodiscard]] virtual int32_t OnHidingVeto(int32_t animate, int32_t redraw, int64_t param) { return 0; }
    [[nodiscard]] virtual int32_t OnHiding(int64_t param) { return 0; }
    [[nodiscard]] virtual int32_t OnHidden() { return 0; }
    [[nodiscard]] virtual int32_t OnShown() { return 0; }
    [[nodiscard]] virtual int32_t OnLayout(gCPoint size, int32_t flush) { return 0; }
    // The entry points other panels use; panes with work around showing or hiding override them.
    [[nodiscard]] virtual int32_t ShowAnimated(int32_t animate, int32_t redraw, int64_t param, gCCmdTarget* newOwner)
    {
        return Show(animate, redraw, param, newOwner);
    }
    [[nodiscard]] virtual int32_t HideAnimated(int32_t animate, int32_t redraw, int64_t param)
    {
        return Hide(animate, redraw, param);
    }

    // Loads the root and hangs it into parent (null: the main window's backdrop), hooks the tab and
    // the heartbeats, makes the slide animators, then runs OnCreate. 0, 22 (no resource id, unknown
    // kind, load failure, missing tab), 24 (animator), or the insertion's or OnCreate's code.
    [[nodiscard]] int32_t Create(gCCmdTarget* newOwner, CWidget* parent);
    int32_t IsShown() const;
    // Collapses (1) or expands (0) the pane, sliding when animate is set.
    [[nodiscard]] int32_t SetCollapsed(int32_t collapse, int32_t animate);
    // The root the pane hangs in (the main window's when the root is not in a tree).
    CBackdrop* GetBackdrop() const;
    // The main window that made the pane hands itself in before Create (not owned). Without one the
    // pane asks the root it hangs in, then the main window's root; null when neither is a host.
    void SetPanelHost(CTZ2PanelHost* host) { panelHost = host; }
    CTZ2PanelHost* PanelHost() const;

    // Widget handlers; the user value is the pane.
    static int32_t OnTabPress(int64_t user, CWidget* tab, CWidget** handledBy, const gCPoint* local);
    static int32_t OnModalTick(int64_t user, CWidget* widget);
    static int32_t OnSlideTick(int64_t user, CWidget* widget);
    static int32_t OnTransitionTick(int64_t user, CWidget* transition);
    static int32_t SwallowKey(int64_t user, CWidget* transition, CWidget** handledBy, int32_t key);

    int32_t resourceId = -1;
    int32_t tabId = -1;
    uint32_t widgetKind = kPaneWidget;
    CWidget* root = nullptr;
    CWidget* tab = nullptr;
    gCCmdTarget* owner = nullptr;
    CTZ2PanelHost* panelHost = nullptr; // not owned
    int32_t collapsed = 0;
    float expandedX = -1.0f;
    float expandedY = -1.0f;
    float collapsedX = -1.0f;
    float collapsedY = -1.0f;
    int32_t modal = 0;
    float fadeInTime = 0.4f;   // seconds
    float fadeOutTime = 0.25f; // seconds
    int32_t transitionKind = kPaneDissolve;

    // A slide moves one pixel per this many milliseconds.
    static constexpr float kSlideInterval = 1.5f;
    // The fade's snapshot reaches this far beyond the root's extent, for shadows and twists.
    static constexpr int32_t kTransitionMargin = 30;

protected:
    // The slide animators (user objects 0 and 1 of the root), null where the coordinate stays.
    CTimeStep* SlideAnimator(int32_t axis) const;
    // Whether the backdrop lets panes animate.
    int32_t AnimationsAllowed() const;
    // The end of a press on the tab that did not drag: released within 4 px of the tab (where the
    // button came up, though the pointer went on since) it toggles the collapse with animation,
    // elsewhere the root goes back from its nudge.
    [[nodiscard]] int32_t EndTabPress(CWidget* tabWidget);

private:
    // How far making a transition got; every failure has cleaned up after itself.
    enum class eTransitionStep : int32_t { kMade, kNoMemory, kNotInserted, kNotCaptured };

    // Starts a fade (showing 1: in, 0: out): a transition over the root, inserted into the backdrop
    // at the front, placed, holding the root's snapshot and its clock, captured shared for a modal
    // pane and ticking.
    eTransitionStep BeginFade(CBackdrop* backdrop, int32_t showing, CTransitionWidget** made);
    // Shows the root at once and takes the capture when modal.
    void ShowRootNow(CBackdrop* backdrop, int32_t redraw);
    // A modal pane shown while the backdrop's drawing is suspended is drawn at once all the same.
    void DrawModalNow(CBackdrop* backdrop) const;
    // Sets the placement coordinates that slide (every one when all is set) and lays the root out.
    void PlaceRoot(float x, float y, int32_t all, int32_t redraw);
    // The end of a fade: the transition goes, the root takes its final state, the last hook runs.
    int32_t FinishTransition(CTransitionWidget* transition, int32_t showing);
};
