// The main window's keyboard shortcuts: which keys the backdrop takes, what each sends to the
// document, the language variants, the clamps of the arrow keys and the view keys, the coalesced
// scroll keys, the collapse key and the hold-to-mirror keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/ui/panes/gInterfaceLanguage.h"
#include "framework/core/gTextIds.h"
#include "framework/shell/CWindowBase.h"
#include "framework/widgets/overlay/CDebugInfoWidget.h"
#include "tests/app/ui/backdrop/BackdropInputKit.h"

namespace {

using tztest::BackdropStage;
using tztest::RecordingPane;
using V = std::vector<std::string>;

// Chooses which source LanguageScope installs; English installs none.
enum class Lang { kEnglish, kGerman, kJapanese };

// Language sources handed to gSetInterfaceLanguageSource.
int64_t German() { return 3000000040; }
int64_t Japanese() { return kTextLanguageJapanese; }

struct LanguageScope {
    // Installs the source for the given language; a null source gives English.
    explicit LanguageScope(Lang l)
    {
        gSetInterfaceLanguageSource(l == Lang::kGerman ? &German : l == Lang::kJapanese ? &Japanese : nullptr);
    }
    // Removes the source again, so the next case starts in English.
    ~LanguageScope() { gSetInterfaceLanguageSource(nullptr); }
};

struct KeyStage : BackdropStage {
    CWidget* handledBy = nullptr;
    // Sets the modifier state, then presets handledBy to the non-null value 1 so a case can tell
    // whether OnKeyDown wrote it. Keys that are not taken must reset it to nullptr, and keys that
    // are taken set it to the backdrop.
    int32_t Press(int32_t key, bool ctrl = false, bool shift = false, bool alt = false)
    {
        SetKeys(ctrl, shift, alt);
        handledBy = reinterpret_cast<CWidget*>(1);
        return backdrop.OnKeyDown(&handledBy, key);
    }
};

// Maps a function-key number to its key code, so F(4) is kKeyF1 + 3.
constexpr int32_t F(int32_t n) { return kKeyF1 + n - 1; }

TEST(CEKXBackdropKeys, TheShortcutTable)
{
    struct Case {
        int32_t key;
        bool ctrl, shift, alt;
        Lang lang;
        bool taken;
        V sent;
    };
    const Lang en = Lang::kEnglish, de = Lang::kGerman, ja = Lang::kJapanese;
    // Some rows pair a control character with its letter under Ctrl: 3 and 'c', 22 and 'V', 25 and
    // 'y'. Those pairs expect the same messages. Language changes the answer: '+' alone sends
    // nothing in Japanese but zooms in English, and 223 is taken in both but sends only in German.
    const Case cases[] = {
        {kKeyPageUp, 0, 0, 0, en, true, {"24"}},
        {kKeyPageDown, 0, 0, 0, en, true, {"23"}},
        {F(1), 0, 0, 0, en, true, {}},
        {F(4), 0, 0, 0, en, false, {}},
        {F(7), 0, 0, 0, en, true, {}},
        {F(8), 0, 0, 0, en, true, {}},
        {F(11), 0, 0, 0, en, true, {}},
        {F(12), 0, 0, 0, en, true, {}},
        {F(15), 0, 0, 0, en, true, {}},
        {F(13), 0, 0, 0, en, true, {}},
        {kKeyHome, 0, 0, 0, en, false, {}},
        {kKeyEnd, 0, 0, 0, en, false, {}},
        {kKeyLeft, 1, 0, 0, en, true, {}},
        {kKeyUp, 1, 0, 0, en, true, {}},
        {'4', 0, 0, 0, en, false, {}},
        {'6', 0, 0, 0, en, false, {}},
        {'7', 0, 0, 0, en, false, {}},
        {'8', 0, 0, 0, en, false, {}},
        {'x', 0, 0, 0, en, false, {}},
        {17, 1, 0, 1, en, false, {}},
        {17, 0, 0, 0, en, false, {}},
        {'s', 0, 0, 0, en, true, {}},
        {'d', 0, 0, 0, en, true, {"104E"}},
        {'?', 0, 0, 0, en, true, {"104D"}},
        {'/', 0, 0, 0, en, true, {"104D"}},
        {'t', 0, 0, 0, en, true, {"2B=2"}},
        {'T', 1, 1, 0, en, true, {"?1004"}},
        {20, 1, 1, 0, en, true, {"?1004"}},
        {3, 1, 0, 0, en, true, {"?1004", "101C=2"}},
        {'c', 1, 0, 0, en, true, {"?1004", "101C=2"}},
        {22, 1, 0, 0, en, true, {"101D"}},
        {'V', 1, 0, 0, en, true, {"101D"}},
        {16, 1, 0, 0, en, true, {"9"}},
        {'p', 0, 0, 0, en, true, {}},
        {25, 1, 0, 0, en, true, {"8"}},
        {'y', 1, 0, 0, en, true, {"8"}},
        {'y', 0, 0, 0, en, true, {}},
        {26, 1, 0, 0, en, true, {"7"}},
        {26, 1, 1, 0, en, true, {"8"}},
        {'Z', 1, 1, 0, en, true, {"8"}},
        {'z', 0, 0, 0, en, true, {"34=4912"}},
        {'M', 0, 0, 0, en, true, {"34=4910"}},
        {'m', 1, 0, 0, en, true, {}},
        {'r', 0, 0, 0, en, true, {"34=4911"}},
        {'0', 0, 0, 0, en, true, {"34=4904"}},
        {'1', 0, 0, 0, en, true, {"34=4900"}},
        {'1', 1, 0, 0, en, true, {}},
        {'2', 0, 0, 0, en, true, {"34=4901"}},
        {'3', 0, 0, 0, en, true, {"34=4905"}},
        {'5', 0, 0, 0, en, true, {"34=4903"}},
        {'9', 0, 0, 0, en, true, {"34=4909"}},
        {'\'', 0, 0, 0, en, true, {}},
        {'\'', 0, 0, 0, de, true, {"34=4906"}},
        {'+', 0, 0, 0, en, true, {"24"}},
        {'+', 0, 0, 0, ja, true, {}},
        {'+', 1, 0, 0, ja, true, {"24"}},
        {'-', 0, 0, 0, en, true, {"34=4902"}},
        {'-', 1, 0, 0, en, true, {"23"}},
        {'-', 0, 0, 0, de, true, {"23"}},
        {';', 1, 0, 0, ja, true, {"24"}},
        {';', 1, 0, 0, en, true, {}},
        {'=', 0, 0, 0, en, true, {"34=4906"}},
        {'=', 1, 0, 0, en, true, {"24"}},
        {'=', 1, 0, 0, de, true, {}},
        {'=', 0, 0, 0, ja, true, {"34=4906"}},
        {'=', 0, 1, 0, ja, true, {"34=4902"}},
        {'^', 0, 0, 0, ja, true, {"34=4906"}},
        {'~', 0, 0, 0, en, true, {}},
        {223, 0, 0, 0, de, true, {"34=4902"}},
        {223, 0, 0, 0, en, true, {}},
    };
    for (const Case& c : cases) {
        KeyStage s;
        LanguageScope language(c.lang);
        // Layer 2 is what appears as the "=2" in the entries for 't' and for copy.
        s.document.currentLayer = 2;
        EXPECT_EQ(s.Press(c.key, c.ctrl, c.shift, c.alt), kResultSuccess) << c.key;
        EXPECT_EQ(s.handledBy, c.taken ? &s.backdrop : nullptr) << c.key << " ctrl " << c.ctrl;
        EXPECT_EQ(s.document.log, c.sent) << c.key << " ctrl " << c.ctrl << " lang " << int(c.lang);
        // No key in the table may quit; the quitting keys are covered by the next test.
        EXPECT_EQ(s.app.quit, 0) << c.key;
    }
}

TEST(CEKXBackdropKeys, ZoomKeysReturnTheDocumentsAnswerAndQuitKeysQuit)
{
    KeyStage s;
    // Maps messages to the values the recording document returns for them. The zoom keys and the
    // arrow keys hand these values back from OnKeyDown unchanged.
    s.document.answers[kMsgZoomIn] = 3;
    s.document.answers[kMsgZoomOut] = 4;
    s.document.answers[kMsgToolSettingsChanged] = 6;
    EXPECT_EQ(s.Press(kKeyPageUp), 3);
    EXPECT_EQ(s.Press('=', true), 3);
    EXPECT_EQ(s.Press('-', true), 4);
    EXPECT_EQ(s.Press(kKeyUp), 6);
    // The arrow key reached the document with a null sender.
    EXPECT_EQ(s.document.senders.back(), nullptr);
    // The paste goes without a sender.
    (void)s.Press(22, true);
    EXPECT_EQ(s.document.senders.back(), nullptr);

    (void)s.Press(F(4), false, false, true);
    EXPECT_EQ(s.app.quit, 1);
    s.app.quit = 0;
    (void)s.Press(17, true);
    EXPECT_EQ(s.app.quit, 1);
}

TEST(CEKXBackdropKeys, PlainPointerAndFootprints)
{
    KeyStage s;
    (void)s.Press('c');
    // Lower-case 'c' turns the plain pointer on and upper-case 'C' turns it off.
    EXPECT_EQ(s.backdrop.cursorManager.GetPlainPointer(), 1);
    (void)s.Press('C');
    EXPECT_EQ(s.backdrop.cursorManager.GetPlainPointer(), 0);

    (void)s.Press('k');
    EXPECT_EQ(s.backdrop.footprintState, eFootprintState::kOff);
    (void)s.Press(11, true);
    EXPECT_EQ(s.backdrop.footprintState, eFootprintState::kArmed);
    // Armed or walking, the next key of any kind only stops the footprints.
    for (eFootprintState state : {eFootprintState::kArmed, eFootprintState::kWalking}) {
        s.backdrop.footprintState = state;
        s.document.log.clear();
        // 'M' would otherwise send a message, but while footprints are armed or walking the key is
        // taken and only stops them, so the log stays empty.
        EXPECT_EQ(s.Press('M'), kResultSuccess);
        EXPECT_EQ(s.handledBy, &s.backdrop);
        EXPECT_EQ(s.backdrop.footprintState, eFootprintState::kOff);
        EXPECT_TRUE(s.document.log.empty());
    }
    (void)s.Press('k', true);
    EXPECT_EQ(s.backdrop.footprintState, eFootprintState::kArmed);
}

TEST(CEKXBackdropKeys, ArrowKeysStepTheToolSizeWithinItsRangeAndThePropertyWithinZeroToOne)
{
    // The size steps by a share of itself (a twentieth, with Shift a quarter; at least 1 %, with Shift
    // 10 %) within the tool's own range of 1 % to 1000 %.
    const struct {
        int32_t key;
        bool shift;
        uint32_t message;
        float before, after;
    } cases[] = {
        {kKeyLeft, false, kMsgToolSize, 0.005f, 0.01f},
        {kKeyLeft, false, kMsgToolSize, 0.01f, 0.01f},
        {kKeyRight, true, kMsgToolSize, 0.95f, 1.19f},
        {kKeyRight, false, kMsgToolSize, 0.1f, 0.11f},
        {kKeyRight, false, kMsgToolSize, 3.0f, 3.15f},
        {kKeyRight, false, kMsgToolSize, 9.9f, 10.0f},
        {kKeyLeft, true, kMsgToolSize, 0.2f, 0.1f},
        {kKeyLeft, true, kMsgToolSize, 4.0f, 3.0f},
        {kKeyUp, false, kMsgToolProperty, 0.995f, 1.0f},
        {kKeyDown, true, kMsgToolProperty, 0.05f, 0.0f},
        {kKeyUp, true, kMsgToolProperty, 0.2f, 0.3f},
    };
    for (const auto& c : cases) {
        KeyStage s;
        s.document.floats[c.message] = c.before;
        (void)s.Press(c.key, false, c.shift);
        ASSERT_EQ(s.document.sent[c.message].size(), 1u) << c.key;
        EXPECT_FLOAT_EQ(s.document.sent[c.message][0], c.after) << c.key << " " << c.before;
        // A property change also asks for the property id twice and ends with the document's
        // "1038" entry.
        if (c.message == kMsgToolProperty) {
            EXPECT_EQ(s.document.propertyIds, (std::vector<uint32_t>{3000000160u, 3000000160u}));
            EXPECT_EQ(s.document.log.back(), "1038");
        }
    }
}

TEST(CEKXBackdropKeys, AltFunctionKeysZoomWithinLimitsAndTurnTheView)
{
    const struct {
        int32_t key;
        uint32_t message;
        float before, after;
    } cases[] = {
        {F(16), kMsgZoom, 7.99f, 8.0f},
        {F(15), kMsgZoom, 0.06f, 0.05f},
        {F(16), kMsgZoom, 1.0f, 1.04f},
        {F(13), kMsgRotation, 0.25f, 0.25f + 1.0f / 72.0f},
        {F(14), kMsgRotation, 0.0f, -1.0f / 72.0f},
    };
    for (const auto& c : cases) {
        KeyStage s;
        s.backdrop.SetGuardValue(0);
        s.document.floats[c.message] = c.before;
        EXPECT_EQ(s.Press(c.key, false, false, true), kResultSuccess);
        ASSERT_EQ(s.document.sent[c.message].size(), 1u);
        EXPECT_FLOAT_EQ(s.document.sent[c.message][0], c.after);
        const std::string id = c.message == kMsgZoom ? "1048" : "1049";
        // The change is wrapped: the id is asked for first, then the "107A" entry goes to 0 before
        // the change and to 1 after it. The guard value is back at 0 when the key returns.
        EXPECT_EQ(s.document.log, (V{"?" + id, "107A=0", id, "107A=1"}));
        EXPECT_EQ(s.backdrop.GetGuardValue(), 0);
    }
}

// The canvas view's wheel handling, as the canvas installs it.
std::vector<gCPoint> gWheelDeltas;
// Matches the canvas view's wheel-handler signature. The backdrop must call it with a null
// handledBy and the point (0, 0); only the deltas are recorded.
int32_t RecordWheel(int64_t, CWidget*, CWidget** handledBy, const gCPoint* at, int32_t dx, int32_t dy)
{
    EXPECT_EQ(handledBy, nullptr);
    EXPECT_EQ(*at, (gCPoint{0, 0}));
    gWheelDeltas.push_back({dx, dy});
    return 0;
}

TEST(CEKXBackdropKeys, QueuedScrollMessagesJoinIntoOneScroll)
{
    KeyStage s;
    gWheelDeltas.clear();
    CWidget view;
    s.backdrop.canvasView = &view;
    // Without the canvas's wheel handling there is nothing to scroll.
    (void)s.Press(kKeyScrollVertical);
    // With no wheel handler on the view, the scroll key is not even kept as pending.
    EXPECT_EQ(s.backdrop.pendingScroll, (gCPoint{0, 0}));
    view.SetWheelHandler(&RecordWheel, 0);

    // Three scroll-down messages back to back: the first two wait for the ones behind them.
    s.services.queue.PostMessage(platform::kMsgVScroll, 1, 0);
    s.services.queue.PostMessage(platform::kMsgVScroll, 1, 0);
    platform::Event next;
    for (int32_t i = 0; i < 3; ++i) {
        (void)s.Press(kKeyScrollVertical);
        EXPECT_EQ(s.handledBy, &s.backdrop);
        if (i < 2) {
            EXPECT_TRUE(gWheelDeltas.empty());
            // After each of the first two presses, the next queued message is taken off, so the
            // third press finds the queue empty and sends the joined scroll.
            ASSERT_TRUE(s.services.queue.Peek(platform::EventFilter{}, &next, true));
        }
    }
    // Each vertical step is 10 pixels, so three queued steps join into the single delta 3 × -10 =
    // -30.
    EXPECT_EQ(gWheelDeltas, (std::vector<gCPoint>{{0, -30}}));

    // Each key alone scrolls at once, by its own direction.
    gWheelDeltas.clear();
    // F17 to F20 scroll left, right, up and down by 10 each, and each scrolls at once because
    // nothing is queued behind it.
    for (int32_t key : {F(17), F(18), F(19), F(20)}) (void)s.Press(key);
    EXPECT_EQ(gWheelDeltas, (std::vector<gCPoint>{{-10, 0}, {10, 0}, {0, -10}, {0, 10}}));
    s.backdrop.canvasView = nullptr;
}

TEST(CEKXBackdropKeys, TabCollapsesThenExpandsTheListedPanes)
{
    KeyStage s;
    RecordingPane* panes[3];
    for (RecordingPane*& p : panes) {
        p = s.Own<RecordingPane>(nullptr, "pane");
        ASSERT_EQ(s.backdrop.allPanes.Add(p), kResultSuccess);
    }
    // Pane 2 starts collapsed, and one Tab still collapses all three.
    panes[2]->collapsed = 1;
    auto states = [&] { return std::vector<int32_t>{panes[0]->collapsed, panes[1]->collapsed, panes[2]->collapsed}; };

    (void)s.Press(9);
    EXPECT_EQ(states(), (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(s.backdrop.panesCollapsed, 1);
    panes[1]->collapsed = 0; // opened by its own tab meanwhile
    (void)s.Press('i');
    EXPECT_EQ(states(), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(s.backdrop.panesCollapsed, 0);

    // Ctrl+Tab is new from image; in hidden-interface mode Tab does nothing.
    (void)s.Press(9, true);
    s.backdrop.hiddenInterface = 1;
    (void)s.Press(9);
    EXPECT_EQ(states(), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(s.handledBy, &s.backdrop);
    s.backdrop.hiddenInterface = 0;
}

TEST(CEKXBackdropKeys, HoldingHOrVChangesTheViewOnlyWhileHeld)
{
    const struct {
        int32_t key;
        int32_t virtualKey;
        uint32_t flag, other;
        std::string id;
        int32_t before;
    } cases[] = {
        {'h', 0x48, kMsgFlipX, kMsgFlipY, "104B", 1},
        {'H', 0x48, kMsgFlipX, kMsgFlipY, "104B", 0},
        {'v', 0x56, kMsgFlipY, kMsgFlipX, "104C", 0},
    };
    for (const auto& c : cases) {
        KeyStage s;
        s.document.flips[c.flag] = {c.before};
        // The virtual key reads as held until the third pump clears it, so the key-down loop pumps
        // the app four times.
        s.services.input.keys[size_t(c.virtualKey)] = true;
        s.app.onPump = [&] {
            // Another hold key inside the loop does nothing.
            if (s.app.pumps == 1) (void)s.backdrop.OnKeyDown(nullptr, c.key == 'v' ? 'h' : 'v');
            if (s.app.pumps == 3) s.services.input.keys[size_t(c.virtualKey)] = false;
        };
        EXPECT_EQ(s.Press(c.key), kResultSuccess);
        EXPECT_EQ(s.app.pumps, 4);
        // The flip value is read, then set to the other value, then restored when the key is
        // released.
        EXPECT_EQ(s.document.flips[c.flag], (std::vector<int32_t>{c.before, 1 - c.before, c.before}));
        EXPECT_TRUE(s.document.flips[c.other].empty());
        EXPECT_EQ(s.document.log, (V{"?" + c.id, c.id, "107A=0", c.id, "107A=1"}));
        // After release the busy flag is clear and nothing is left on the capture stack.
        EXPECT_EQ(s.backdrop.holdKeyBusy, 0);
        EXPECT_EQ(s.backdrop.captureStack.Count(), 0);
    }
}

} // namespace

namespace {

// The developer key, Ctrl+Shift+D (Control makes D the character 4), opens the widget overlay over
// the widget under the pointer and lets it take the input; Ctrl+D alone is no key of the window.
TEST(CEKXBackdropKeys, ControlShiftDOpensTheWidgetOverlayOverTheWidgetUnderThePointer)
{
    KeyStage s;
    // Owned by the backdrop once inserted, so the test never deletes it.
    auto* under = new CWidget();
    ASSERT_EQ(s.backdrop.InsertChild(under, 0), kResultSuccess);
    s.backdrop.rolloverEnabled = 1;
    s.backdrop.rolloverWidget = under;
    s.app.heartbeatEnabled = 1;
    auto overlay = [&s] { return dynamic_cast<CDebugInfoWidget*>(s.backdrop.FindById(kDebugInfoWidgetId)); };

    // Ctrl with character 4 but without Shift is not taken, so handledBy is reset to nullptr and
    // no overlay appears.
    EXPECT_EQ(s.Press(4, true, false, false), kResultSuccess);
    EXPECT_EQ(s.handledBy, nullptr);
    EXPECT_EQ(overlay(), nullptr);

    EXPECT_EQ(s.Press(4, true, true, false), kResultSuccess);
    EXPECT_EQ(s.handledBy, &s.backdrop);
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(overlay()->currentWidget, under);
    // The new overlay is pushed onto the capture stack as its only entry, so it receives the input
    // that follows.
    ASSERT_EQ(s.backdrop.captureStack.Count(), 1);
    EXPECT_EQ(s.backdrop.captureStack.GetAt(0), overlay());
    EXPECT_TRUE(s.document.log.empty());
}

} // namespace
