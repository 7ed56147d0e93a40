// Event routing through a widget tree: the frame test, masks and visibility, the focus step and the
// focus chain, key, timer, heartbeat, message, gesture and hover walks, and the point searches.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "framework/platform/NativeWindow.h"
#include "framework/shell/CApp.h"
#include "framework/shell/CWinWindow.h"
#include "framework/widgets/core/CWidget.h"

namespace {

// Low ten bits set; the tests treat this as enabling every event kind they use.
constexpr uint32_t kAllEvents = 0x3FF;

// What the handlers saw, and what each widget answers.
struct Probe {
    // Order in which handlers ran, shared by all handlers through the int64 user value. The maps
    // let a test choose, per widget, the return code and the widget written to the handled-by
    // pointer.
    std::vector<const CWidget*> calls;
    std::vector<gCPoint> points;
    std::vector<int64_t> values;
    std::map<const CWidget*, int32_t> results;
    std::map<const CWidget*, CWidget*> claims; // written to the handled-by pointer
    // Runs after the call is recorded and before the claim and result are applied, so it can
    // change the tree or the main window during a dispatch.
    std::function<void(CWidget*)> onCall;

    // A widget with no entry in results answers 0, and a claim is written only when the dispatcher
    // passed a handled-by pointer.
    int32_t Hit(CWidget* w, CWidget** handledBy, const gCPoint* local, int64_t value)
    {
        calls.push_back(w);
        if (local) points.push_back(*local);
        values.push_back(value);
        if (onCall) onCall(w);
        if (auto c = claims.find(w); c != claims.end() && handledBy) *handledBy = c->second;
        auto r = results.find(w);
        return r == results.end() ? 0 : r->second;
    }
};

// Reverses User(): the user value holds the Probe's address.
Probe* ProbeOf(int64_t user) { return reinterpret_cast<Probe*>(user); }

int32_t OnPoint(int64_t user, CWidget* w, CWidget** h, const gCPoint* p) { return ProbeOf(user)->Hit(w, h, p, 0); }
int32_t OnKey(int64_t user, CWidget* w, CWidget** h, int32_t key) { return ProbeOf(user)->Hit(w, h, nullptr, key); }
int32_t OnBeat(int64_t user, CWidget* w) { return ProbeOf(user)->Hit(w, nullptr, nullptr, 0); }
// Folds the message and both arguments into one value: message 100 with 20 and 3 records 123.
int32_t OnMessage(int64_t user, CWidget* w, uint32_t message, int64_t a, int64_t b)
{
    return ProbeOf(user)->Hit(w, nullptr, nullptr, int64_t(message) + a + b);
}
// Packs the delta pair as dx × 1000 + dy, so (0,-120) records -120.
int32_t OnWheel(int64_t user, CWidget* w, CWidget** h, const gCPoint* p, int32_t dx, int32_t dy)
{
    return ProbeOf(user)->Hit(w, h, p, dx * 1000 + dy);
}
int32_t OnGesture(int64_t user, CWidget* w, CWidget** h, const gCPoint* p, const gCGestureRecord*, int64_t phase)
{
    return ProbeOf(user)->Hit(w, h, p, phase);
}

// A 100 × 100 root widget, shown with every event enabled, plus helpers to add children and to
// send presses and keys to it.
class EventTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        Place(&top, {0, 0, 100, 100});
        top.SetShown(1, 0);
        (void)top.EnableEvents(kAllEvents);
    }

    // Size first, then position. An ASSERT here returns only from this helper, not from the
    // calling test.
    static void Place(CWidget* w, const gCRect& r)
    {
        ASSERT_EQ(w->SetSize(r.right - r.left, r.bottom - r.top, 0), 0);
        ASSERT_EQ(w->SetPosition(r.left, r.top, 0), 0);
    }
    // A shown widget in front of the parent's other children; threshold 1 makes it take the pointer.
    CWidget* Add(CWidget* parent, const gCRect& r, uint32_t mask = kAllEvents, int32_t threshold = 1)
    {
        // InsertChild at index 0 puts each new child first in the list, and the tests below show
        // index 0 as the front, searched first.
        auto* w = new CWidget();
        (void)w->EnableEvents(mask);
        (void)w->SetOpaqueThreshold(threshold);
        EXPECT_EQ(parent->InsertChild(w, 0), 0);
        Place(w, r);
        w->SetShown(1, 0);
        return w;
    }
    int64_t User() { return reinterpret_cast<int64_t>(&probe); }
    // Clears handledBy first, so a value left from an earlier dispatch cannot pass for this one's
    // result.
    int32_t Press(gCPoint p, CWidget** handledBy)
    {
        *handledBy = nullptr;
        return top.DispatchLButtonDown(handledBy, &p);
    }
    int32_t Key(int32_t key, CWidget** handledBy)
    {
        *handledBy = nullptr;
        return top.DispatchKeyDown(handledBy, key);
    }

    // probe is declared before top, so top, whose handlers point at probe, is destroyed first.
    Probe probe;
    CWidget top;
};

using PointSetter = CWidget* (CWidget::*)(CWidgetPointProc, int64_t);
using PointDispatch = int32_t (CWidget::*)(CWidget**, const gCPoint*);
// One row per pointer setter: the setter, the dispatcher it must feed and the event bit it
// enables. Both left-button kinds share eLButtonEvent.
struct PointerKind {
    PointSetter set;
    PointDispatch dispatch;
    uint32_t bit;
};
const PointerKind kPointerKinds[] = {
    {&CWidget::SetMouseMoveHandler, &CWidget::DispatchMouseMove, eMouseMoveEvent},
    {&CWidget::SetLButtonDownHandler, &CWidget::DispatchLButtonDown, eLButtonEvent},
    {&CWidget::SetLButtonUpHandler, &CWidget::DispatchLButtonUp, eLButtonEvent},
    {&CWidget::SetMButtonDownHandler, &CWidget::DispatchMButtonDown, eMButtonEvent},
    {&CWidget::SetMButtonUpHandler, &CWidget::DispatchMButtonUp, eMButtonEvent},
    {&CWidget::SetRButtonDownHandler, &CWidget::DispatchRButtonDown, eRButtonEvent},
    {&CWidget::SetRButtonUpHandler, &CWidget::DispatchRButtonUp, eRButtonEvent},
};

} // namespace

TEST_F(EventTree, EachPointerSetterFeedsOnlyItsOwnDispatchWithTheLocalPoint)
{
    for (const PointerKind& kind : kPointerKinds) {
        CWidget parent;
        Place(&parent, {0, 0, 100, 100});
        parent.SetShown(1, 0);
        (void)parent.EnableEvents(kAllEvents);
        CWidget* child = Add(&parent, {10, 20, 40, 50}, eMessageEvent);
        // The child starts with only eMessageEvent. The setter returns the widget itself and adds
        // just its own kind's bit to the mask.
        CWidget* const self = (child->*kind.set)(OnPoint, User());
        EXPECT_EQ(self, child);
        EXPECT_EQ(child->GetEventMask(), eMessageEvent | kind.bit);
        (void)child->EnableEvents(kAllEvents);
        probe = {};
        // Events are fully opened before this loop, so a second call could only come from another
        // dispatcher reaching this handler. All seven dispatchers run at (15,27); only the
        // matching one may call, with local point (15-10, 27-20) = (5,7).
        for (const PointerKind& other : kPointerKinds) {
            CWidget* handledBy = nullptr;
            const gCPoint p{15, 27};
            EXPECT_EQ((parent.*other.dispatch)(&handledBy, &p), 0);
        }
        ASSERT_EQ(probe.calls.size(), 1u) << kind.bit;
        EXPECT_EQ(probe.points[0], (gCPoint{5, 7}));
    }
}

TEST_F(EventTree, FrameEdgesAreInsideForDispatch)
{
    CWidget* child = Add(&top, {10, 10, 30, 30});
    (void)child->SetMouseMoveHandler(OnPoint, User());
    const struct {
        gCPoint p;
        bool inside;
    } cases[] = {{{10, 10}, true}, {{30, 30}, true}, {{30, 10}, true}, {{10, 30}, true},
                 {{31, 20}, false}, {{20, 31}, false}, {{9, 20}, false}, {{20, 9}, false}};
    // For dispatch and point search, the frame's right and bottom edges count as inside: (30,30)
    // hits the child at 10–30, while (31,20) does not.
    for (const auto& c : cases) {
        probe = {};
        CWidget* handledBy = nullptr;
        EXPECT_EQ(top.DispatchMouseMove(&handledBy, &c.p), 0);
        EXPECT_EQ(probe.calls.size(), c.inside ? 1u : 0u) << c.p.x << "," << c.p.y;
        if (c.inside && !probe.points.empty()) {
            EXPECT_EQ(probe.points[0], (c.p - gCPoint{10, 10}));
        }
        gCPoint hover = c.p;
        CWidget* found = nullptr;
        (void)top.DispatchHover(&found, &hover);
        EXPECT_EQ(found, c.inside ? child : nullptr);
        EXPECT_EQ(top.FindWidgetAt(&hover), c.inside ? child : nullptr);
    }
}

TEST_F(EventTree, HiddenOrInactiveParentWithholdsEveryEventFromItsSubtree)
{
    // hide 0 deactivates the parent and hide 1 hides it; either way, no kind of event may reach
    // the child.
    for (int hide = 0; hide < 2; ++hide) {
        CWidget* parent = Add(&top, {0, 0, 50, 50});
        CWidget* child = Add(parent, {0, 0, 50, 50});
        (void)child->SetTakesFocus(0);
        (void)child->SetLButtonDownHandler(OnPoint, User());
        (void)child->SetKeyDownHandler(OnKey, User());
        (void)child->SetTimerHandler(OnKey, User());
        (void)child->SetHeartbeatHandler(OnBeat, User());
        (void)child->SetMessageHandler(OnMessage, User());
        (void)child->SetGestureHandler(OnGesture, User());
        // The child holds the focus before its parent is closed, so a key would reach it along the
        // chain unless the parent stops it.
        child->ClaimFocus(0);
        if (hide)
            parent->SetShown(0, 0);
        else
            (void)parent->SetActive(0);
        probe = {};
        CWidget* handledBy = nullptr;
        const gCPoint p{5, 5};
        gCGestureRecord g;
        EXPECT_EQ(Press(p, &handledBy), 0);
        EXPECT_EQ(Key('a', &handledBy), 0);
        EXPECT_EQ(top.DispatchTimer(&handledBy, 1), 0);
        EXPECT_EQ(top.DispatchHeartbeat(), 0);
        EXPECT_EQ(top.DispatchMessage(7, 0, 0), 0);
        EXPECT_EQ(top.DispatchGesture(&handledBy, &p, &g, kGestureBegin), 0);
        CWidget* found = nullptr;
        (void)top.DispatchHover(&found, &p);
        EXPECT_TRUE(probe.calls.empty()) << hide;
        EXPECT_EQ(handledBy, nullptr);
        EXPECT_EQ(found, nullptr);
        EXPECT_EQ(top.FindWidgetAt(&p), nullptr);
        // gestureTarget is static and shared by all widgets; a begin that reaches nobody must
        // leave it null.
        EXPECT_EQ(CWidget::gestureTarget, nullptr);
        // Removes the parent at index 0, so the next round starts from an empty root.
        EXPECT_EQ(top.DeleteChildAt(0, 0), 0);
    }
}

TEST_F(EventTree, HandlerSettersDoNotOpenTheAncestors)
{
    // The parent has only eMessageEvent and threshold 0. The child's setter adds eLButtonEvent to
    // the child alone, so the press does not get past the parent.
    CWidget* parent = Add(&top, {0, 0, 50, 50}, eMessageEvent, 0);
    CWidget* child = Add(parent, {0, 0, 50, 50}, eMessageEvent);
    (void)child->SetLButtonDownHandler(OnPoint, User());
    CWidget* handledBy = nullptr;
    EXPECT_EQ(Press({5, 5}, &handledBy), 0);
    EXPECT_TRUE(probe.calls.empty());
    EXPECT_EQ(parent->GetEventMask(), uint32_t(eMessageEvent));

    // A second argument of 1 also sets the bit on each ancestor; here the call returns top.
    EXPECT_EQ(child->EnableEvents(eLButtonEvent, 1), &top);
    EXPECT_EQ(parent->GetEventMask(), uint32_t(eMessageEvent | eLButtonEvent));
    EXPECT_EQ(Press({5, 5}, &handledBy), 0);
    EXPECT_EQ(probe.calls, std::vector<const CWidget*>{child});

    // Drawing is no event: its setter leaves the mask alone.
    const uint32_t before = child->GetEventMask();
    EXPECT_EQ(child->SetDrawHandler(nullptr, 3), child);
    EXPECT_EQ(child->GetEventMask(), before);
    // Returns the mask that is left, eMessageEvent. The handler stays registered, as GetHandler
    // shows next.
    EXPECT_EQ(child->DisableEvents(eLButtonEvent), uint32_t(eMessageEvent));
    EXPECT_EQ(child->GetHandler(kLButtonDownHandler), reinterpret_cast<CWidgetAnyProc>(&OnPoint));
}

TEST_F(EventTree, TreeSettersSkipSubtreesWithoutTheBit)
{
    CWidget* open = Add(&top, {0, 0, 10, 10}, eTimerEvent);
    CWidget* openChild = Add(open, {0, 0, 10, 10}, eTimerEvent);
    CWidget* closed = Add(&top, {0, 0, 10, 10}, eKeyEvent);
    CWidget* closedChild = Add(closed, {0, 0, 10, 10}, eTimerEvent);
    // The tree setter goes only into children whose mask has the timer bit. closed lacks it, so
    // closedChild is skipped even though it has the bit, and top itself gets no handler.
    top.SetTimerHandlerTree(OnKey, User(), 1);
    EXPECT_EQ(top.GetHandler(kTimerHandler), nullptr);
    EXPECT_NE(open->GetHandler(kTimerHandler), nullptr);
    EXPECT_NE(openChild->GetHandler(kTimerHandler), nullptr);
    EXPECT_EQ(closed->GetHandler(kTimerHandler), nullptr);
    EXPECT_EQ(closedChild->GetHandler(kTimerHandler), nullptr);
}

TEST_F(EventTree, PlainWidgetLetsThePointerThroughButItsChildrenTakeIt)
{
    // Both are 60 × 60, and plain, with threshold 0, lies in front of behind.
    CWidget* behind = Add(&top, {0, 0, 60, 60});
    CWidget* plain = Add(&top, {0, 0, 60, 60}, kAllEvents, 0);
    CWidget* inner = Add(plain, {20, 20, 40, 40});
    for (CWidget* w : {behind, plain, inner}) (void)w->SetLButtonDownHandler(OnPoint, User());
    const struct {
        gCPoint p;
        CWidget* taker;
    } cases[] = {{{5, 5}, behind}, {{25, 25}, inner}};
    // At (5,5) plain has no child, and the press goes on to behind. At (25,25), inner, placed at
    // 20–40 inside plain, takes it. handledBy names the taker because a left press runs the focus
    // step.
    for (const auto& c : cases) {
        probe = {};
        CWidget* handledBy = nullptr;
        EXPECT_EQ(Press(c.p, &handledBy), 0);
        EXPECT_EQ(probe.calls, std::vector<const CWidget*>{c.taker});
        EXPECT_EQ(handledBy, c.taker);
    }
}

TEST_F(EventTree, AWidgetThatHoldsPressesEndsEveryButtonPressInsideItsFrame)
{
    CWidget* behind = Add(&top, {0, 0, 100, 100});
    CWidget* panel = Add(&top, {10, 10, 60, 60}, kAllEvents, 0);
    CWidget* button = Add(panel, {10, 10, 30, 30});
    // holdsPresses makes the panel the end of any button press inside its frame.
    panel->holdsPresses = 1;
    // Neither takes focus, so handledBy is set only by a claim or by the panel holding the press.
    for (CWidget* w : {behind, panel}) (void)w->SetTakesFocus(0);
    using Dispatch = int32_t (CWidget::*)(CWidget**, const gCPoint*);
    const struct {
        PointSetter set;
        Dispatch press;
        PointSetter setRelease;
        Dispatch release;
    } buttons[] = {
        {&CWidget::SetLButtonDownHandler, &CWidget::DispatchLButtonDown, &CWidget::SetLButtonUpHandler,
         &CWidget::DispatchLButtonUp},
        {&CWidget::SetMButtonDownHandler, &CWidget::DispatchMButtonDown, &CWidget::SetMButtonUpHandler,
         &CWidget::DispatchMButtonUp},
        {&CWidget::SetRButtonDownHandler, &CWidget::DispatchRButtonDown, &CWidget::SetRButtonUpHandler,
         &CWidget::DispatchRButtonUp},
    };
    for (const auto& b : buttons) {
        for (CWidget* w : {behind, button}) (void)(w->*b.set)(OnPoint, User());
        // The button claims itself, so a press on it ends there with handledBy set to it.
        probe.claims[button] = button;
        // An empty place of the panel (its edge included), a control inside it, and beside it.
        const struct {
            gCPoint p;
            CWidget* taker;
            const CWidget* called;
        } cases[] = {{{12, 12}, panel, nullptr}, {{60, 60}, panel, nullptr}, {{25, 25}, button, button},
                     {{61, 30}, nullptr, behind}, {{80, 80}, nullptr, behind}};
        // At (12,12), and on the edge at (60,60), the panel ends the press without calling anyone
        // and handledBy is the panel. (25,25) falls in the button at 20–40. (61,30) lies outside
        // the panel and reaches behind, whose call leaves handledBy null.
        for (const auto& c : cases) {
            probe.calls.clear();
            CWidget* handledBy = nullptr;
            EXPECT_EQ((top.*b.press)(&handledBy, &c.p), 0);
            EXPECT_EQ(handledBy, c.taker);
            EXPECT_EQ(probe.calls, c.called ? std::vector<const CWidget*>{c.called} : std::vector<const CWidget*>{});
        }
        // A release is no press: it passes on as before.
        (void)(behind->*b.setRelease)(OnPoint, User());
        probe.calls.clear();
        CWidget* handledBy = nullptr;
        const gCPoint empty{12, 12};
        EXPECT_EQ((top.*b.release)(&handledBy, &empty), 0);
        EXPECT_EQ(probe.calls, std::vector<const CWidget*>{behind});
    }
    // The pointer over an empty place is over the panel, not over what lies behind.
    const gCPoint empty{12, 12};
    CWidget* found = nullptr;
    (void)top.DispatchHover(&found, &empty);
    EXPECT_EQ(found, panel);
    EXPECT_EQ(top.FindWidgetAt(&empty), panel);
}

TEST_F(EventTree, OverlappingSiblingsFrontFirstThenTheNextOne)
{
    CWidget* back = Add(&top, {0, 0, 50, 50});
    CWidget* front = Add(&top, {25, 25, 75, 75});
    for (CWidget* w : {back, front}) {
        (void)w->SetTakesFocus(0);
        (void)w->SetLButtonDownHandler(OnPoint, User());
    }
    CWidget* handledBy = nullptr;
    // Neither sets handledBy or takes focus, so the press goes to front, then to back, and
    // handledBy stays null.
    EXPECT_EQ(Press({30, 30}, &handledBy), 0);
    EXPECT_EQ(probe.calls, (std::vector<const CWidget*>{front, back}));
    EXPECT_EQ(handledBy, nullptr);

    probe = {};
    // A claim by front ends the search before back.
    probe.claims[front] = front;
    EXPECT_EQ(Press({30, 30}, &handledBy), 0);
    EXPECT_EQ(probe.calls, std::vector<const CWidget*>{front});

    // An error travels back at once.
    probe = {};
    probe.results[front] = 9;
    // A non-zero result is returned at once, and back is not called.
    EXPECT_EQ(Press({30, 30}, &handledBy), 9);
    EXPECT_EQ(probe.calls, std::vector<const CWidget*>{front});
}

TEST_F(EventTree, LeftPressClaimsFocusAndTheWidgetConsumesIt)
{
    // With threshold 0, pane lets the pointer through except where its children lie.
    CWidget* pane = Add(&top, {0, 0, 50, 50}, kAllEvents, 0);
    CWidget* field = Add(pane, {10, 10, 30, 30});
    CWidget* other = Add(pane, {30, 30, 50, 50});
    CWidget* elsewhere = Add(&top, {60, 60, 90, 90});
    (void)field->SetLButtonDownHandler(OnPoint, User());
    (void)elsewhere->SetTakesFocus(0);

    CWidget* handledBy = nullptr;
    // The press reaches field, and the focus step then sets each focus child along the path top →
    // pane → field. field is its own focus child, which ends the chain.
    EXPECT_EQ(Press({15, 15}, &handledBy), 0);
    EXPECT_EQ(handledBy, field);
    EXPECT_EQ(top.GetFocusChild(), pane);
    EXPECT_EQ(pane->GetFocusChild(), field);
    EXPECT_EQ(field->GetFocusChild(), field);
    EXPECT_EQ(field->HasFocus(), 1);
    EXPECT_EQ(pane->HasFocus(), 1); // on the chain
    EXPECT_EQ(other->HasFocus(), 0);

    // A handler that names another widget keeps its choice.
    probe.claims[field] = other;
    // handledBy is other, not field: the focus step does not overwrite a widget the handler chose.
    EXPECT_EQ(Press({15, 15}, &handledBy), 0);
    EXPECT_EQ(handledBy, other);

    // A widget that does not take focus leaves the chain and the handled-by pointer alone.
    EXPECT_EQ(Press({70, 70}, &handledBy), 0);
    EXPECT_EQ(handledBy, nullptr);
    EXPECT_EQ(field->HasFocus(), 1);

    // A hidden widget cannot claim.
    other->SetShown(0, 0);
    // ClaimFocus on a hidden widget leaves the chain ending at field.
    other->ClaimFocus(1);
    EXPECT_EQ(field->HasFocus(), 1);
}

TEST_F(EventTree, KeysGoDownTheFocusChainAndClimbBack)
{
    CWidget* pane = Add(&top, {0, 0, 50, 50});
    CWidget* leaf = Add(pane, {0, 0, 10, 10});
    CWidget* sibling = Add(pane, {20, 20, 30, 30});
    for (CWidget* w : {&top, pane, leaf, sibling}) {
        (void)w->SetKeyDownHandler(OnKey, User());
        (void)w->SetKeyUpHandler(OnKey, User());
    }
    // The focus chain is now top → pane → leaf; sibling is off it and is never called.
    leaf->ClaimFocus(0);
    CWidget* handledBy = nullptr;
    EXPECT_EQ(Key('k', &handledBy), 0);
    // A key starts at the deepest widget on the chain and climbs to the root.
    EXPECT_EQ(probe.calls, (std::vector<const CWidget*>{leaf, pane, &top}));
    EXPECT_EQ(probe.values[0], 'k');
    probe = {};
    // Negative key codes pass through unchanged.
    EXPECT_EQ(top.DispatchKeyUp(&handledBy, -256), 0);
    EXPECT_EQ(probe.calls, (std::vector<const CWidget*>{leaf, pane, &top}));
    EXPECT_EQ(probe.values[0], -256);

    probe = {};
    probe.claims[pane] = pane;
    EXPECT_EQ(Key('k', &handledBy), 0);
    // pane's claim stops the climb before top and is reported in handledBy.
    EXPECT_EQ(probe.calls, (std::vector<const CWidget*>{leaf, pane}));
    EXPECT_EQ(handledBy, pane);

    probe = {};
    probe.results[leaf] = 4;
    // leaf's non-zero code returns at once.
    EXPECT_EQ(Key('k', &handledBy), 4);
    EXPECT_EQ(probe.calls, std::vector<const CWidget*>{leaf});

    // A chain that runs into a hidden widget stops above it.
    probe = {};
    leaf->SetShown(0, 0);
    // The chain now runs into the hidden leaf, so the walk starts at pane.
    EXPECT_EQ(Key('k', &handledBy), 0);
    EXPECT_EQ(probe.calls, (std::vector<const CWidget*>{pane, &top}));
}

TEST_F(EventTree, TimerReachesEveryChildInIndexOrderThenTheParent)
{
    CWidget* back = Add(&top, {0, 0, 10, 10});
    CWidget* front = Add(&top, {0, 0, 10, 10});
    CWidget* deaf = Add(&top, {0, 0, 10, 10}, eKeyEvent);
    for (CWidget* w : {&top, back, front, deaf}) (void)w->SetTimerHandler(OnKey, User());
    (void)deaf->DisableEvents(eTimerEvent);
    CWidget* handledBy = nullptr;
    EXPECT_EQ(top.DispatchTimer(&handledBy, 17), 0);
    // Each Add inserts at index 0, so the list is deaf, front, back. deaf has a handler, but its
    // timer bit is off and it is skipped. The others run in index order, the parent comes last,
    // and values[0] is the timer id 17.
    EXPECT_EQ(probe.calls, (std::vector<const CWidget*>{front, back, &top}));
    EXPECT_EQ(probe.values[0], 17);
}

TEST_F(EventTree, MessageTakesTheOwnHandlerFirst)
{
    CWidget* back = Add(&top, {0, 0, 10, 10});
    CWidget* front = Add(&top, {0, 0, 10, 10});
    for (CWidget* w : {&top, back, front}) (void)w->SetMessageHandler(OnMessage, User());
    // The parent's own handler runs before its children, front before back; 100 + 20 + 3 gives
    // 123.
    EXPECT_EQ(top.DispatchMessage(100, 20, 3), 0);
    EXPECT_EQ(probe.calls, (std::vector<const CWidget*>{&top, front, back}));
    EXPECT_EQ(probe.values[0], 123);

    probe = {};
    probe.results[front] = 2;
    // front's code 2 stops the walk before back.
    EXPECT_EQ(top.DispatchMessage(100, 0, 0), 2);
    EXPECT_EQ(probe.calls, (std::vector<const CWidget*>{&top, front}));

    probe = {};
    probe.results[&top] = 6;
    // A non-zero code from the parent keeps the message from its children.
    EXPECT_EQ(top.DispatchMessage(100, 0, 0), 6);
    EXPECT_EQ(probe.calls, std::vector<const CWidget*>{&top});
}

namespace {
// Without a handler the message goes to the widget's own command operation.
class CommandWidget : public CWidget {
public:
    // Called when the widget has no message handler; its return value is what DispatchMessage
    // passes back.
    int32_t OnCommand(uint32_t message, int64_t a, int64_t b) override
    {
        seen = message + a + b;
        return answer;
    }
    int64_t seen = 0;
    int32_t answer = 0;
};
} // namespace

TEST_F(EventTree, MessageWithoutHandlerGoesToOnCommand)
{
    // The widget gets no size, position or event mask here, and the message still reaches it.
    auto* w = new CommandWidget();
    ASSERT_EQ(top.InsertChild(w, 0), 0);
    w->SetShown(1, 0);
    w->answer = 5;
    // 40 + 2 + 0 = 42 is recorded, and answer 5 comes back.
    EXPECT_EQ(top.DispatchMessage(40, 2, 0), 5);
    EXPECT_EQ(w->seen, 42);
}

TEST_F(EventTree, WheelCarriesTheDeltaPair)
{
    CWidget* child = Add(&top, {10, 10, 30, 30});
    (void)child->SetWheelHandler(OnWheel, User());
    CWidget* handledBy = nullptr;
    // (12,30) lies on the child's bottom edge and maps to local (2,20).
    const gCPoint p{12, 30};
    EXPECT_EQ(top.DispatchMouseWheel(&handledBy, gCPoint{0, -120}, &p), 0);
    ASSERT_EQ(probe.calls, std::vector<const CWidget*>{child});
    EXPECT_EQ(probe.values[0], -120);
    EXPECT_EQ(probe.points[0], (gCPoint{2, 20}));
    EXPECT_EQ(handledBy, nullptr); // no focus step for the wheel
}

TEST_F(EventTree, GestureSearchSetsTheTargetAndLaterPhasesReachOnlyIt)
{
    (void)top.SetOpaqueThreshold(1);
    // top's threshold 1 lets the root itself take a gesture, which the last search relies on.
    CWidget* a = Add(&top, {0, 0, 40, 40});
    CWidget* b = Add(&top, {50, 50, 90, 90});
    for (CWidget* w : {&top, a, b}) (void)w->SetGestureHandler(OnGesture, User());
    probe.claims[b] = b;
    gCGestureRecord g;
    CWidget* handledBy = nullptr;
    gCPoint p{60, 60};
    // b claims itself, so the begin stops there and becomes the static gestureTarget. a lies
    // outside (60,60), and top is not called.
    EXPECT_EQ(top.DispatchGesture(&handledBy, &p, &g, kGestureBegin), 0);
    EXPECT_EQ(CWidget::gestureTarget, b);
    EXPECT_EQ(probe.calls, std::vector<const CWidget*>{b});

    // The continuation ignores bounds and masks and reaches only the target.
    (void)top.DisableEvents(eGestureEvent);
    probe = {};
    handledBy = nullptr;
    p = {5, 5};
    EXPECT_EQ(top.DispatchGesture(&handledBy, &p, &g, kGestureUpdate), 0);
    EXPECT_EQ(probe.calls, std::vector<const CWidget*>{b});
    EXPECT_EQ(probe.values[0], kGestureUpdate);
    // (5,5) is converted into b's frame at (50,50), giving (-45,-45).
    EXPECT_EQ(probe.points[0], (gCPoint{-45, -45}));

    // A new search that finds no taker clears the target; then nobody gets the continuation.
    (void)top.EnableEvents(eGestureEvent);
    probe = {};
    handledBy = nullptr;
    p = {45, 45};
    // (45,45) falls between a (0–40) and b (50–90), so only top's handler runs. It claims nothing,
    // and the target is cleared.
    EXPECT_EQ(top.DispatchGesture(&handledBy, &p, &g, kGestureBegin), 0);
    EXPECT_EQ(CWidget::gestureTarget, nullptr);
    EXPECT_EQ(probe.calls, std::vector<const CWidget*>{&top});
    probe = {};
    EXPECT_EQ(top.DispatchGesture(&handledBy, &p, &g, kGestureEnd), 0);
    EXPECT_TRUE(probe.calls.empty());
}

TEST_F(EventTree, HoverFindsTheDeepestWidgetWithoutHandlersOrMask)
{
    // pane has mask 0 and threshold 0. button has mask 0 and threshold 1, and its handler is set
    // and then all its events are disabled.
    CWidget* pane = Add(&top, {10, 10, 60, 60}, 0, 0);
    CWidget* button = Add(pane, {5, 5, 20, 20}, 0);
    (void)button->SetMouseMoveHandler(OnPoint, User());
    (void)button->DisableEvents(kAllEvents);
    const struct {
        gCPoint p;
        CWidget* found;
    } cases[] = {{{15, 15}, button}, {{30, 30}, button}, {{31, 31}, nullptr}, {{5, 5}, nullptr}};
    // button spans 15–30 in root coordinates, edges included. At (31,31) only pane lies under the
    // point, and its threshold 0 does not count; (5,5) is outside pane.
    for (const auto& c : cases) {
        CWidget* found = nullptr;
        (void)top.DispatchHover(&found, &c.p);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(top.FindWidgetAt(&c.p), c.found);
    }
    // The hover search calls no handler.
    EXPECT_TRUE(probe.calls.empty());
}

TEST_F(EventTree, DeletingTheFocusedWidgetLeavesTheChainUsable)
{
    CWidget* pane = Add(&top, {0, 0, 50, 50});
    CWidget* field = Add(pane, {0, 0, 10, 10});
    CWidget* other = Add(pane, {20, 20, 30, 30});
    field->ClaimFocus(0);
    ASSERT_EQ(pane->GetFocusChild(), field);
    // After the focused child is deleted, no sibling takes its place, pane stays on the chain, and
    // a key dispatch on the shortened chain returns 0.
    EXPECT_EQ(pane->DeleteChildAt(pane->IndexOfChild(field), 0), 0);
    EXPECT_EQ(other->HasFocus(), 0);
    EXPECT_EQ(pane->HasFocus(), 1);
    CWidget* handledBy = nullptr;
    EXPECT_EQ(Key('x', &handledBy), 0);
}

namespace {
// An application with a main window, as the heartbeat expects.
struct MainWindow : EventTree {
    // These members are built after the EventTree base. windows comes before scope, which installs
    // it as the NativeWindows service.
    platform::FakeNativeWindows windows;
    platform::ScopedService<platform::NativeWindows> scope{windows};
    CApp app;
    CWinWindow window;
    void SetUp() override
    {
        EventTree::SetUp();
        // The heartbeat walk needs a main window to run.
        CAppBase::SetMainWindow(&window);
    }
    // The main window is static state, so it is set back to null so that later tests do not see
    // this window.
    void TearDown() override { CAppBase::SetMainWindow(nullptr); }
};
} // namespace

TEST_F(MainWindow, HeartbeatVisitsChildrenLastFirstAndStopsWhenTheWindowCloses)
{
    CWidget* c = Add(&top, {0, 0, 10, 10});
    CWidget* c1 = Add(c, {0, 0, 10, 10});
    // Insertion at index 0 gives c the children c0, c1 and top the children a, b, c, in index
    // order.
    CWidget* c0 = Add(c, {0, 0, 10, 10});
    CWidget* b = Add(&top, {0, 0, 10, 10});
    CWidget* a = Add(&top, {0, 0, 10, 10});
    for (CWidget* w : {&top, a, b, c, c0, c1}) (void)w->SetHeartbeatHandler(OnBeat, User());
    ASSERT_EQ(CAppBase::GetMainWindow(), &window);
    EXPECT_EQ(top.DispatchHeartbeat(), 0);
    // The walk goes from the last child to the first, visiting each child's subtree before the
    // child itself, with the root last.
    EXPECT_EQ(probe.calls, (std::vector<const CWidget*>{c1, c0, c, b, a, &top}));

    probe = {};
    // Clearing the main window from c0's handler stops the walk right after c0.
    probe.onCall = [&](CWidget* w) {
        if (w == c0) CAppBase::SetMainWindow(nullptr);
    };
    EXPECT_EQ(top.DispatchHeartbeat(), 0);
    EXPECT_EQ(probe.calls, (std::vector<const CWidget*>{c1, c0}));
}

TEST_F(MainWindow, HeartbeatSurvivesAHandlerThatDeletesSiblings)
{
    // back is added first and ends up last in the list, so the heartbeat visits it first.
    CWidget* back = Add(&top, {0, 0, 10, 10});
    Add(&top, {0, 0, 10, 10});
    Add(&top, {0, 0, 10, 10});
    (void)back->SetHeartbeatHandler(OnBeat, User());
    (void)top.SetHeartbeatHandler(OnBeat, User());
    probe.onCall = [&](CWidget* w) {
        // The handler deletes every child of top, back included, while the walk is still on back;
        // the walk then goes on to top alone.
        if (w == back) (void)top.DeleteAllChildren(0);
    };
    EXPECT_EQ(top.DispatchHeartbeat(), 0);
    EXPECT_EQ(probe.calls, (std::vector<const CWidget*>{back, &top}));
}
