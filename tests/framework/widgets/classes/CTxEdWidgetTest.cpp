/*
 * Exercises CTxEdWidget, a one-line text field, the way a window drives it. Keys go through the
 * root's DispatchKeyDown, presses through OnLButtonDown, time through a fake clock, and clipboard
 * access through a fake clipboard service. The EditField fixture installs those services and makes
 * a RecordingRoot the main window's root. It then inserts a focused 120 x 20 field with a white
 * background at (10, 10), so painted checks add 10 to field coordinates. The tests cover caret
 * blinking and inverted drawing, numeric and length rules, word moves and selection, click series
 * and drags, clipboard commands, Enter and Escape reports, scrolling and alignment, and reading a
 * field from a stream.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/gCMemFile.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/platform/Clipboard.h"
#include "framework/platform/Clock.h"
#include "framework/platform/EventTranslation.h"
#include "framework/shell/CText.h"
#include "framework/shell/CTextList.h"
#include "framework/shell/CWinWindow.h"
#include "framework/widgets/classes/CTxEdWidget.h"
#include "tests/support/BundledFonts.h"
#include "tests/support/WidgetBlockBytes.h"
#include "tests/support/WidgetTrees.h"

namespace {

const std::filesystem::path kFonts = std::filesystem::path(TINTORA_SOURCE_DIR) / "resources/fonts";

// The field's background; kInverted is what that white becomes under the inverted caret or
// selection.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kInverted = 0xFF000000u;

// Records the application's commands.
class CommandRecorder : public gCCmdTarget {
public:
    // Records every command with its first argument and returns answer, so a test can see a key
    // handler hand the application's result back.
    int32_t OnCommand(uint32_t message, int64_t a, int64_t) override
    {
        seen.push_back({message, a});
        return answer;
    }
    struct Seen {
        uint32_t message;
        int64_t a;
        // Defaulted so that vectors of records compare whole with EXPECT_EQ.
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    int32_t answer = 0;
};

// A focused 120 x 20 field on a white background, in the main window's root; time on a fake clock.
struct EditField : ::testing::Test {
    tztest::BundledFonts fonts{kFonts};
    platform::FakeClock clock{1000};
    // Each ScopedService is declared after the fake it installs, so the fake is built before the
    // scope and destroyed after it.
    platform::ScopedService<platform::Clock> clockScope{clock};
    platform::FakeClipboard clipboard;
    platform::ScopedService<platform::Clipboard> clipboardScope{clipboard};
    tztest::CapturedReports reports;
    CommandRecorder commands;
    CWinWindow window;
    RecordingRoot* root = nullptr;
    CTxEdWidget* field = nullptr;

    void SetUp() override
    {
        root = new RecordingRoot(200, 40);
        // Root and window point at each other, and the window becomes the main one that key and
        // command routing in these tests go through.
        window.root = root;
        root->window = &window;
        CAppBase::SetMainWindow(&window);
        // Registered here and removed in TearDown, so Enter and Escape commands reach the recorder
        // only during a test.
        ASSERT_EQ(fonts.app.AddMessageTarget(&commands), 0);

        field = new CTxEdWidget();
        auto* background = new CImage(120, 20);
        Fill(background, kWhite);
        ASSERT_EQ(field->SetImage(background, 1, 0), kResultSuccess);
        ASSERT_EQ(field->SetPixelSize(12, 1, 0), kResultSuccess);
        field->SetShown(1, 0);
        field->placement.xpos = 10;
        // Painted pixels are therefore read at field coordinates plus 10 on both axes.
        field->placement.ypos = 10;
        ASSERT_EQ(root->InsertChild(field, 0), kResultSuccess);
        // Keys reach the field only while it holds the root's focus; later tests drop the focus to
        // show that.
        field->ClaimFocus(0);
        ASSERT_EQ(root->focusedWidget, field);
    }
    void TearDown() override
    {
        fonts.app.RemoveMessageTarget(&commands);
        CAppBase::SetMainWindow(nullptr);
    }

    static void Fill(CImageBase* image, uint32_t value)
    {
        CImNav nav(image, nullptr);
        nav.Fill(value);
    }

    std::string Text() const
    {
        CText* t = field->GetText();
        // Without a text object, the field reads as empty.
        return t ? t->text.ToUtf8() : std::string();
    }
    void Show(const char16_t* text) { ASSERT_EQ(field->SetText(text, 1, 0), kResultSuccess); }
    void Place(int32_t caret)
    {
        // Passing 0 as the second argument moves the anchor with the caret, so any selection
        // collapses; 1 would keep the anchor and select.
        ASSERT_EQ(field->SetCaret(caret, 0, 0), kResultSuccess);
    }
    // A key through the root, as the window delivers it; handledBy comes back.
    int32_t Key(int32_t key, CWidget** handledBy = nullptr)
    {
        CWidget* h = nullptr;
        // handledBy stays null when no widget takes the key, as with Tab.
        const int32_t rc = root->DispatchKeyDown(&h, key);
        if (handledBy) *handledBy = h;
        return rc;
    }
    void Type(const char* keys)
    {
        // Each character's code serves as its key code, and every key must be accepted.
        for (; *keys; ++keys) ASSERT_EQ(Key(*keys), kResultSuccess);
    }
    // Sets the fake input's key state, which the field reads as held Control or Shift.
    void Hold(int32_t vk, bool down) { fonts.services.input.keys[size_t(vk)] = down; }
    // A press at an x in the field's own coordinates.
    void Press(int32_t x)
    {
        CWidget* h = nullptr;
        const gCPoint at{x, 5};
        ASSERT_EQ(field->OnLButtonDown(&h, &at), kResultSuccess);
        EXPECT_EQ(h, field);
    }
    // Child 0 carries the text, and its left edge moves as the field scrolls or aligns.
    int32_t ChildLeft() const { return field->GetChild(0)->frameRect.left; }
    // x of a boundary in field coordinates plus a fraction of the next character's width.
    int32_t Within(int32_t boundary, float fraction) const
    {
        // positions holds the x of each character boundary in the child's coordinates, so the next
        // character's width is the difference of two entries; Within(5, 0.2f) is a fifth of the
        // way into "d" of "abc def".
        const int32_t p = field->positions[boundary];
        const int32_t w = field->positions[boundary + 1] - p;
        return ChildLeft() + p + int32_t(float(w) * fraction);
    }

    // The root painted into a fresh image, as its flush would.
    std::unique_ptr<CImage> Paint()
    {
        auto image = std::make_unique<CImage>(200, 40);
        const gCRect all{0, 0, 200, 40};
        // Renders the whole root, so pixel checks use root coordinates.
        EXPECT_EQ(root->RenderWidgetInto(&all, root, image.get()), kResultSuccess);
        return image;
    }
    static uint32_t At(const std::unique_ptr<CImage>& image, int32_t x, int32_t y)
    {
        CImNav nav(image.get(), nullptr);
        return nav.Row(y)[x];
    }
};

} // namespace

TEST_F(EditField, CaretBlinksWithTheTrackWhileFocused)
{
    Show(u"");
    field->InvalidateCaret(1);
    // Visible for 250 ms after a restart, then hidden for 500 ms, visible for 500 ms, and so on.
    struct Step {
        uint32_t at;
        int32_t hidden;
    };
    // Each step pairs a clock time with the caretHidden value the heartbeat must leave there.
    const Step steps[] = {{0, 0},    {249, 0},  {250, 50}, {500, 100}, {750, 50},
                          {751, 0},  {1249, 0}, {1250, 50}, {1999, 0}};
    uint32_t now = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        clock.Advance(s.at - now);
        now = s.at;
        // Clears what the root recorded, so each beat's repaints and flushes can be seen alone.
        root->Forget();
        ASSERT_EQ(field->OnHeartbeat(), kResultSuccess);
        EXPECT_EQ(field->caretHidden, s.hidden);
    }
    // A change of phase repaints the caret and flushes.
    clock.Advance(1250 + 2000 - now);
    root->Forget();
    // 3250 ms is two whole 1000 ms blink cycles after 1250, so the caret is hidden again.
    ASSERT_EQ(field->OnHeartbeat(), kResultSuccess);
    EXPECT_EQ(field->caretHidden, 50);
    EXPECT_FALSE(root->dirty.empty());
    EXPECT_GT(root->flushes, 0);

    // Typing restarts the blink: the caret shows again at the next beat.
    ASSERT_EQ(Key('7'), kResultSuccess);
    ASSERT_EQ(field->OnHeartbeat(), kResultSuccess);
    EXPECT_EQ(field->caretHidden, 0);

    // Without the focus the heartbeat leaves the phase alone.
    root->focusedWidget = nullptr;
    // Long enough that a focused field would have changed phase.
    clock.Advance(300);
    ASSERT_EQ(field->OnHeartbeat(), kResultSuccess);
    EXPECT_EQ(field->caretHidden, 0);
}

TEST_F(EditField, EmptyFieldShowsATwoPixelCaretDrawnInverted)
{
    Show(u"");
    for (int32_t opaque : {0, 1}) {
        SCOPED_TRACE(opaque);
        field->opaque = opaque; // the caret is inverted exactly once on either compositing road
        const int32_t left = 10 + ChildLeft();
        // The field sits at 10 and its text child 2 pixels inside it.
        EXPECT_EQ(left, 12);
        int32_t top = 0;
        int32_t bottom = 0;
        const gCRect caret = field->CaretRect();
        top = 10 + caret.top;
        bottom = 10 + caret.bottom;
        ASSERT_LT(top, bottom);
        const auto shown = Paint();
        for (int32_t x = left - 1; x <= left + 2; ++x) {
            const bool inside = x == left || x == left + 1;
            // Only the two columns left and left + 1 are inverted; the columns either side stay
            // white.
            EXPECT_EQ(At(shown, x, (top + bottom) / 2), inside ? kInverted : kWhite) << x;
        }
        EXPECT_EQ(At(shown, left, top - 1), kWhite);
        // The caret covers rows top to bottom - 1; bottom itself is outside.
        EXPECT_EQ(At(shown, left, top), kInverted);
        EXPECT_EQ(At(shown, left, bottom - 1), kInverted);
        EXPECT_EQ(At(shown, left, bottom), kWhite);

        // Hidden phase: nothing inverted. Another focus: nothing drawn.
        field->caretHidden = 50;
        // In the hidden phase nothing is inverted, and without focus nothing is drawn at all.
        const auto hidden = Paint();
        EXPECT_EQ(At(hidden, left, (top + bottom) / 2), kWhite);
        field->caretHidden = 0;
        root->focusedWidget = nullptr;
        const auto unfocused = Paint();
        EXPECT_EQ(At(unfocused, left, (top + bottom) / 2), kWhite);
        root->focusedWidget = field;
    }
}

TEST_F(EditField, SelectionIsDrawnInvertedInsteadOfTheCaret)
{
    Show(u"abc def"); // a new text comes up fully selected
    // The anchor stays at 0 and the caret sits at the end of the 7 characters.
    EXPECT_EQ(field->GetAnchor(), 0);
    EXPECT_EQ(field->GetCaret(), 7);
    const gCRect sel = field->SelectionRect();
    EXPECT_EQ(sel.left, ChildLeft() + field->positions[0]);
    EXPECT_EQ(sel.right, ChildLeft() + field->positions[7]);
    const auto shown = Paint();
    // Beyond the text and above the line band the background stays.
    const int32_t y = 10 + (sel.top + sel.bottom) / 2;
    EXPECT_EQ(At(shown, 10 + sel.right + 2, y), kWhite);
    EXPECT_EQ(At(shown, 10 + sel.left, 10 + sel.top - 1), kWhite);
    // Inside it, the white background between glyphs turns black somewhere.
    int32_t black = 0;
    // Counts inverted pixels across the middle row of the selection; more than a third must be
    // black for the white gaps between glyphs to have turned.
    for (int32_t x = 10 + sel.left; x < 10 + sel.right; ++x) black += At(shown, x, y) == kInverted;
    EXPECT_GT(black, (sel.right - sel.left) / 3);
}

TEST_F(EditField, NumericAndMaximumLengthRulesForTyping)
{
    struct Case {
        const char* what;
        int32_t numeric;
        int32_t decimals;
        int32_t maxLength;
        const char* typed;
        const char* expected;
    };
    const Case cases[] = {
        {"digits", 1, 0, -1, "123", "123"},
        {"full stop without decimals", 1, 0, -1, "123.", "123"},
        {"full stop with decimals", 1, 1, -1, "123.", "123."},
        {"second full stop", 1, 1, -1, "1.2.", "1.2"},
        {"minus first", 1, 0, -1, "-", "-"},
        {"second minus", 1, 0, -1, "--5", "-5"},
        {"letters in a numeric field", 1, 1, -1, "a1b", "1"},
        {"maximum length", 0, 1, 3, "abcd", "abc"},
        {"unlimited", 0, 1, -1, "abcd", "abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rules are reset to plain and unlimited before clearing, so the previous case's rules
        // never touch the empty start.
        field->SetNumeric(0, 1);
        field->maxLength = -1;
        Show(u"");
        field->SetNumeric(c.numeric, c.decimals);
        field->maxLength = c.maxLength;
        Type(c.typed);
        EXPECT_EQ(Text(), c.expected);
    }
    // With the maximum reached, a letter replaces a full selection and is swallowed without one.
    field->SetNumeric(0, 1);
    field->maxLength = 3;
    Show(u"abc");
    // Show selects everything, so the letter replaces the whole text despite the maximum.
    Type("x");
    EXPECT_EQ(Text(), "x");
    Show(u"abc");
    // With the selection collapsed, the field is full, and the next letter is dropped.
    Place(3);
    CWidget* h = nullptr;
    ASSERT_EQ(Key('y', &h), kResultSuccess);
    EXPECT_EQ(h, field); // swallowed, yet handled
    EXPECT_EQ(Text(), "abc");
}

TEST_F(EditField, SetTextFollowsTheNumericAndLengthRules)
{
    struct Case {
        const char16_t* text;
        int32_t decimals;
        int32_t result;
        const char* shown;
    };
    // With no decimals, a number is rounded as listed here. A value that is not a number, or has
    // two full stops, returns kResultHandled and leaves the previous "9". A value beyond the
    // 32-bit range is clamped to 2147483647.
    const Case cases[] = {
        {u"2.5", 0, kResultSuccess, "2"},       {u"3.7", 0, kResultSuccess, "4"},
        {u"-2.5", 0, kResultSuccess, "-2"},     {u"17", 0, kResultSuccess, "17"},
        {u"ab", 0, kResultHandled, "9"},        {u"2.5", 1, kResultSuccess, "2.5"},
        {u"1.2.3", 1, kResultHandled, "9"},     {u"99999999999.5", 0, kResultSuccess, "2147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(gCString(c.text).ToUtf8());
        field->SetNumeric(0, 1);
        Show(u"9");
        field->SetNumeric(1, c.decimals);
        EXPECT_EQ(field->SetText(c.text, 1, 0), c.result);
        EXPECT_EQ(Text(), c.shown);
    }
    field->SetNumeric(0, 1);
    field->maxLength = 2;
    // The length rule refuses the whole text, and what the last case left is kept.
    EXPECT_EQ(field->SetText(u"abc", 1, 0), kResultHandled);
    EXPECT_EQ(Text(), "2147483647");
}

TEST_F(EditField, CtrlMovesByWordsAndShiftExtendsTheSelection)
{
    Show(u"abc def");
    struct Case {
        const char* what;
        int32_t from;
        bool control;
        bool shift;
        std::vector<int32_t> keys;
        int32_t caret;
        int32_t anchor;
    };
    // Ctrl+Right from 0 lands on 4, the start of "def", and Ctrl+Left reaches a word's start or
    // the previous one. Up, Down and PageDown move as far as Left and Right allow, and
    // Shift+PageUp from 5 keeps the anchor at 5.
    const Case cases[] = {
        {"ctrl right to the next word", 0, true, false, {kKeyRight}, 4, 4},
        {"ctrl left to the word's start", 7, true, false, {kKeyLeft}, 4, 4},
        {"ctrl left inside a word", 5, true, false, {kKeyLeft}, 4, 4},
        {"ctrl left from a word start", 4, true, false, {kKeyLeft}, 0, 0},
        {"shift right twice", 0, false, true, {kKeyRight, kKeyRight}, 2, 0},
        {"home and end", 3, false, false, {kKeyEnd}, 7, 7},
        {"left stops at 0", 0, false, false, {kKeyLeft, kKeyUp}, 0, 0},
        {"right stops at the end", 7, false, false, {kKeyRight, kKeyDown, kKeyPageDown}, 7, 7},
        {"shift page up", 5, false, true, {kKeyPageUp}, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Placing first collapses whatever the last case selected.
        Place(c.from);
        Hold(platform::kVkControl, c.control);
        Hold(platform::kVkShift, c.shift);
        for (int32_t key : c.keys) {
            CWidget* h = nullptr;
            ASSERT_EQ(Key(key, &h), kResultSuccess);
            EXPECT_EQ(h, field);
        }
        EXPECT_EQ(field->GetCaret(), c.caret);
        EXPECT_EQ(field->GetAnchor(), c.anchor);
    }
    // After Shift+Right twice, Right alone collapses to the selection's end.
    Hold(platform::kVkControl, false);
    // Shift is held for the first two presses only.
    Hold(platform::kVkShift, true);
    Place(0);
    ASSERT_EQ(Key(kKeyRight), 0);
    ASSERT_EQ(Key(kKeyRight), 0);
    Hold(platform::kVkShift, false);
    ASSERT_EQ(Key(kKeyRight), 0);
    EXPECT_EQ(field->GetCaret(), 2);
    EXPECT_EQ(field->GetAnchor(), 2);
}

TEST_F(EditField, PressesPlaceTheCaretAndRepeatedClicksSelect)
{
    Show(u"abc def");
    clock.Advance(300); // a press soon after the field was made would count as a second click
    // A press in the left 60 % of a character puts the caret before it, in the right 40 % after it.
    Press(Within(0, 0.5f));
    EXPECT_EQ(field->GetCaret(), 0);
    clock.Advance(300);
    Press(Within(6, 0.7f)); // still inside the text child
    // Confirms that the press at 70 % of the last character lands inside the text child, not
    // beyond it.
    ASSERT_LT(Within(6, 0.7f) - ChildLeft(), field->GetChild(0)->GetWidth());
    EXPECT_EQ(field->GetCaret(), 7);
    clock.Advance(300);
    // A press past the end of the text puts the caret at the end.
    Press(ChildLeft() + field->GetChild(0)->GetWidth() + 5);
    EXPECT_EQ(field->GetCaret(), 7);
    clock.Advance(300);
    Press(ChildLeft());
    EXPECT_EQ(field->GetCaret(), 0);

    // Quick presses on the second word: word, everything, then only the caret.
    clock.Advance(300);
    // A fifth of the way into "d", character 5, so a single press puts the caret before it.
    const int32_t x = Within(5, 0.2f);
    Press(x);
    EXPECT_EQ(field->GetCaret(), 5);
    EXPECT_EQ(field->GetAnchor(), 5);
    // Presses 50 ms apart count as one series: the second selects the word 4..7, the third all,
    // and the fourth collapses back to the caret.
    clock.Advance(50);
    Press(x);
    EXPECT_EQ(field->GetAnchor(), 4);
    EXPECT_EQ(field->GetCaret(), 7);
    clock.Advance(50);
    Press(x);
    EXPECT_EQ(field->GetAnchor(), 0);
    EXPECT_EQ(field->GetCaret(), 7);
    clock.Advance(50);
    Press(x);
    EXPECT_EQ(field->GetAnchor(), 5);
    EXPECT_EQ(field->GetCaret(), 5);
    // A slow press starts a new series.
    clock.Advance(200);
    // A 200 ms gap ends the series, and the count starts over.
    Press(x);
    EXPECT_EQ(field->clickCount, 0);
}

TEST_F(EditField, DragSelectsFromThePressToThePointer)
{
    Show(u"abc def");
    clock.Advance(300);
    // While the button is held the heartbeat keeps running; the pointer moves, then the button goes up.
    CWidget* child = field->GetChild(0);
    // The point sits one pixel past boundary 5 in the child. It is converted to screen coordinates
    // because the fake input's cursor is read in those.
    gCPoint target{field->positions[5] + 1, 3};
    child->LocalToScreenPoint(target);
    auto& input = fonts.services.input;
    // The button is already down when the press arrives, so the field keeps tracking the pointer
    // while the idle hook runs.
    input.buttons[platform::kButtonLeft] = true;
    int32_t ticks = 0;
    fonts.app.SetModeFlag();
    // The first tick moves the pointer to the target and the second releases the button, which
    // ends the tracking after two ticks.
    fonts.app.onIdle = [&] {
        if (++ticks == 1) {
            input.cursorX = target.x;
            input.cursorY = target.y;
        } else {
            input.buttons[platform::kButtonLeft] = false;
        }
    };
    Press(Within(1, 0.2f));
    fonts.app.onIdle = nullptr;
    EXPECT_EQ(ticks, 2);
    // The press at 20 % of "b" anchors before it at 1, and the pointer's spot one pixel past
    // boundary 5 puts the caret at 5.
    EXPECT_EQ(field->GetAnchor(), 1);
    EXPECT_EQ(field->GetCaret(), 5);
}

TEST_F(EditField, ClipboardRules)
{
    Show(u"abc def");
    // Copy and cut take the selection.
    ASSERT_EQ(field->SetCaret(7, 0, 0), kResultSuccess);
    // Keeping the anchor at 7 selects "def".
    ASSERT_EQ(field->SetCaret(4, 1, 0), kResultSuccess);
    Hold(platform::kVkControl, true);
    // Code 3 is Control-C with Control held, and code 24 below is Control-X; both act on the
    // selection.
    ASSERT_EQ(Key(3), kResultSuccess);
    std::string held;
    ASSERT_EQ(clipboard.GetText(&held), platform::kClipboardOk);
    EXPECT_EQ(held, "def");
    ASSERT_EQ(Key(24), kResultSuccess);
    EXPECT_EQ(Text(), "abc ");
    Hold(platform::kVkControl, false);

    struct Case {
        const char* what;
        bool hasText;
        const char* clip;
        int32_t numeric;
        int32_t maxLength;
        const char* expected;
    };
    // A paste that breaks the numeric or length rule is refused whole rather than shortened, and
    // none of these refusals is reported.
    const Case cases[] = {
        {"no text on the clipboard", false, "", 0, -1, "12"},
        {"plain", true, "xy", 0, -1, "12xy"},
        {"numeric refuses letters", true, "xy", 1, -1, "12"},
        {"numeric takes a number", true, "34", 1, -1, "1234"},
        {"too long", true, "345", 0, 4, "12"},
        {"just fits", true, "34", 0, 4, "1234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        field->SetNumeric(0, 1);
        field->maxLength = -1;
        Show(u"12");
        Place(2);
        field->SetNumeric(c.numeric, 0);
        field->maxLength = c.maxLength;
        // A fresh clipboard serves only this case. Once its scope has ended, the failing fixture
        // clipboard below is reached again.
        platform::FakeClipboard fresh;
        platform::ScopedService<platform::Clipboard> scope{fresh};
        if (c.hasText) {
            ASSERT_EQ(fresh.SetText(c.clip), platform::kClipboardOk);
        }
        EXPECT_EQ(field->OnMessage(kMsgEditPaste, nullptr, 0, kMessageCommand), kResultSuccess);
        EXPECT_EQ(Text(), c.expected);
        EXPECT_EQ(reports.Count(), 0u) << reports.All();
    }

    // A clipboard that fails is reported and its code returned; the text stays.
    field->SetNumeric(0, 1);
    field->maxLength = -1;
    Show(u"12");
    clipboard.fail = true;
    // Each failure is reported with its own message and returns a failing code, and the text is
    // left as it was.
    EXPECT_NE(field->Paste(), kResultSuccess);
    EXPECT_TRUE(reports.Has("Failed to paste clipboard text.")) << reports.All();
    EXPECT_NE(field->Copy(), kResultSuccess);
    EXPECT_TRUE(reports.Has("Failed to copy the requested text.")) << reports.All();
    EXPECT_NE(field->Cut(), kResultSuccess);
    EXPECT_TRUE(reports.Has("Failed to cut the requested text.")) << reports.All();
    EXPECT_EQ(Text(), "12");
}

TEST_F(EditField, TabIsLeftToTheOwnerAndEnterAndEscapeAreReported)
{
    Show(u"abc");
    CWidget* h = nullptr;
    // Tab is accepted by nobody, so the key returns success with no handler and the text keeps no
    // tab.
    EXPECT_EQ(Key(9, &h), kResultSuccess);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(Text(), "abc");

    commands.seen.clear();
    EXPECT_EQ(Key(13, &h), kResultSuccess);
    EXPECT_EQ(h, field);
    EXPECT_EQ(Key(kKeyEscape, &h), kResultSuccess);
    // Both commands carry the field itself as their argument.
    const int64_t self = gMessageValue(field);
    EXPECT_EQ(commands.seen, (std::vector<CommandRecorder::Seen>{{kMsgEditEnter, self}, {kMsgEditEscape, self}}));
    // The application's answer is the key handler's result.
    commands.answer = 7;
    // The recorder's answer comes back as the key's result.
    EXPECT_EQ(Key(13, &h), 7);

    // Keys go nowhere while another widget has the focus.
    commands.answer = 0;
    // With the focus elsewhere, the key is dropped and the text is unchanged.
    root->focusedWidget = nullptr;
    EXPECT_EQ(Key('x', &h), kResultSuccess);
    EXPECT_EQ(Text(), "abc");
}

TEST_F(EditField, EditingKeysAndFocusLoss)
{
    Show(u"abcd");
    Place(2);
    struct Step {
        int32_t key;
        const char* text;
        int32_t caret;
    };
    // Starting with "abcd" and the caret at 2, backspace removes "b" and Delete removes "c".
    // Backspace at 0 and Delete at the end change nothing, and "!" is added at the end.
    const Step steps[] = {{8, "acd", 1}, {kKeyDelete, "ad", 1}, {kKeyHome, "ad", 0},
                          {8, "ad", 0},  {kKeyEnd, "ad", 2},    {kKeyDelete, "ad", 2}, {'!', "ad!", 3}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        ASSERT_EQ(Key(s.key), kResultSuccess);
        EXPECT_EQ(Text(), s.text);
        EXPECT_EQ(field->GetCaret(), s.caret);
    }

    // Another widget takes the focus: the selection collapses and the caret hides.
    ASSERT_EQ(field->SelectAll(0), kResultSuccess);
    ASSERT_TRUE(field->HasSelection());
    CWidget* other = AddWidget(root, {0, 30, 10, 40});
    // Handing the focus to another widget collapses the field's selection and sets caretHidden to
    // 1.
    other->ClaimFocus(1);
    ASSERT_EQ(root->focusedWidget, other);
    EXPECT_FALSE(field->HasSelection());
    EXPECT_EQ(field->caretHidden, 1);

    // Forwarded focus comes up fully selected.
    field->ClaimFocusForward(1);
    // Forwarded focus selects all three characters, 0 to 3.
    EXPECT_EQ(root->focusedWidget, field);
    EXPECT_EQ(field->GetAnchor(), 0);
    EXPECT_EQ(field->GetCaret(), 3);
}

TEST_F(EditField, CaretStaysInViewOfANarrowField)
{
    Show(u"a rather long text that cannot fit");
    Place(0);
    // At the start, the text child sits 2 pixels inside the field.
    EXPECT_EQ(ChildLeft(), 2);
    ASSERT_EQ(Key(kKeyEnd), kResultSuccess);
    const int32_t n = field->positions.Count() - 1;
    // The end of the text sits 2 pixels inside the right edge.
    EXPECT_EQ(ChildLeft() + field->positions[n], field->GetWidth() - 2);
    ASSERT_EQ(Key(kKeyHome), kResultSuccess);
    EXPECT_EQ(ChildLeft(), 2);
    // There are n + 1 boundaries, 0 to n, so n + 1 is out of range; the call returns
    // kResultHandled.
    EXPECT_EQ(field->SetCaret(n + 1, 0, 0), kResultHandled);

    // A short text sits where the alignment puts it as soon as the field is laid out.
    Show(u"ab");
    CWidget* child = field->GetChild(0);
    const int32_t w = field->GetWidth();
    ASSERT_EQ(field->SetAlignment(kEditAlignRight, 1, 0), kResultSuccess);
    // A right-aligned short text ends exactly at the field's width, and a centred one is allowed
    // one pixel for an odd remainder.
    EXPECT_EQ(child->frameRect.right, w);
    ASSERT_EQ(field->SetAlignment(kEditAlignCentre, 1, 0), kResultSuccess);
    EXPECT_NEAR(child->frameRect.left, (w - child->GetWidth()) / 2, 1);
    ASSERT_EQ(field->SetJustification(kEditAlignLeft, 1, 0), kResultSuccess);
    EXPECT_EQ(field->GetJustification(), kEditAlignLeft);
    EXPECT_EQ(child->frameRect.left, 0);
}

TEST_F(EditField, ReadsItsTextColourAndDropsATextList)
{
    CTxEdWidget loaded;
    gCMemFile stream;
    // The text colour block holds a 32-bit value that the field reports back as its text colour.
    tztest::FillStream(stream, tztest::WidgetBlock().Code("text").Str(u"hi").Code("txcl").U32(0xFF102030u).Payload());
    ASSERT_EQ(loaded.ReadFromStream(&stream), kResultSuccess) << reports.All();
    EXPECT_EQ(loaded.GetTextColour(), 0xFF102030u);
    EXPECT_EQ(loaded.GetTypeCode(), kTxEdWidgetTypeCode);

    CTxEdWidget plain;
    gCMemFile other;
    tztest::FillStream(other, tztest::WidgetBlock().Code("vsbl").I32(1).Payload());
    ASSERT_EQ(plain.ReadFromStream(&other), kResultSuccess) << reports.All();
    // A field read without a colour block reports opaque black.
    EXPECT_EQ(plain.GetTextColour(), 0xFF000000u);

    gCMemFile cut;
    // A colour block cut to two bytes makes the read fail and is reported under the field's name.
    tztest::FillStream(cut, tztest::WidgetBlock().Code("vsbl").I32(1).Code("txcl").Raw({1, 2}).Payload());
    EXPECT_NE(CTxEdWidget().ReadFromStream(&cut), kResultSuccess);
    EXPECT_TRUE(reports.Has("TxEdWidget txcl.")) << reports.All();

    // A list handed to the field is taken and freed (the sanitizer sees a leak otherwise).
    EXPECT_EQ(loaded.SetTextList(new CTextList()), kResultSuccess);
}

// A field whose resource centres its text (a caption on a button) keeps it centred when its text is
// set later, as the paper pane's page buttons are.
TEST_F(EditField, AFieldReadCentredKeepsItsTextCentred)
{
    auto* loaded = new CTxEdWidget();
    gCMemFile stream;
    // The justification block "centre" is read as the centre alignment, before any text is set.
    tztest::FillStream(stream, tztest::WidgetBlock().Code("fjst").Str(u"centre").Code("text").Str(u"Next").Payload());
    ASSERT_EQ(loaded->ReadFromStream(&stream), kResultSuccess) << reports.All();
    EXPECT_EQ(loaded->GetAlignment(), kEditAlignCentre);
    auto* background = new CImage(120, 20);
    Fill(background, kWhite);
    ASSERT_EQ(loaded->SetImage(background, 1, 0), kResultSuccess);
    ASSERT_EQ(loaded->SetPixelSize(12, 1, 0), kResultSuccess);
    loaded->SetShown(1, 0);
    ASSERT_EQ(root->InsertChild(loaded, 0), kResultSuccess);
    // Texts of two different widths each come out centred in the 120-pixel background, within one
    // pixel.
    for (const char16_t* text : {u"Previous", u"Next"}) {
        ASSERT_EQ(loaded->SetText(gCString(text), 1, 0), kResultSuccess);
        CWidget* child = loaded->GetChild(0);
        ASSERT_NE(child, nullptr);
        ASSERT_LT(child->GetWidth(), 100);
        EXPECT_NEAR(child->frameRect.left, (120 - child->GetWidth()) / 2, 1);
    }

    // Without a justification the field stays left-aligned.
    CTxEdWidget plain;
    gCMemFile other;
    // A width block alone leaves the alignment at left.
    tztest::FillStream(other, tztest::WidgetBlock().Code("xsiz").I32(120).Code("text").Str(u"ab").Payload());
    ASSERT_EQ(plain.ReadFromStream(&other), kResultSuccess) << reports.All();
    EXPECT_EQ(plain.GetAlignment(), kEditAlignLeft);
}
