// Raw input to messages: the key table, synthesized characters, wheel deltas, text and drops.
#include <climits>
#include <tuple>

#include <gtest/gtest.h>

#include "framework/platform/EventTranslation.h"

using namespace platform;

namespace {

std::vector<Event> Translate(const RawInput& in)
{
    std::vector<Event> out;
    TranslateInput(in, &out);
    return out;
}

RawInput KeyDown(int32_t scancode, uint32_t modifiers = 0)
{
    RawInput in;
    in.kind = RawInput::kKeyDown;
    in.window = 7;
    in.scancode = scancode;
    in.modifiers = modifiers;
    return in;
}

} // namespace

TEST(EventTranslation, ScancodesToVirtualKeys)
{
    const std::pair<int32_t, int32_t> table[] = {
        {kScanA, 'A'}, {kScanZ, 'Z'}, {kScan1, '1'}, {kScan0, '0'}, {kScanF1, kVkF1}, {kScanF12, kVkF1 + 11},
        {kScanF13, kVkF1 + 12}, {kScanF24, kVkF24}, {kScanLeft, kVkLeft}, {kScanRight, kVkRight},
        {kScanUp, kVkUp}, {kScanDown, kVkDown}, {kScanPageUp, kVkPrior}, {kScanPageDown, kVkNext},
        {kScanHome, kVkHome}, {kScanEnd, kVkEnd}, {kScanDelete, kVkDelete}, {kScanKpPlus, kVkAdd},
        {kScanKp0, kVkNumpad0}, {kScanKp1, kVkNumpad0 + 1}, {kScanKpEnter, kVkReturn}, {kScanGrave, kVkOemGrave},
        {kScanEquals, kVkOemPlus}, {kScanMinus, kVkOemMinus}, {kScanLCtrl, kVkControl}, {kScanRCtrl, kVkControl},
        {kScanLShift, kVkShift}, {kScanRAlt, kVkMenu}, {0, 0}, {500, 0},
    };
    for (const auto& [scancode, vk] : table) EXPECT_EQ(VirtualKeyFromScancode(scancode), vk) << scancode;
}

TEST(EventTranslation, LettersFollowTheKeyboardLayout)
{
    // scancode, the layout's keycode, the virtual key
    const struct {
        int32_t scancode;
        int32_t keycode;
        int32_t vk;
    } table[] = {
        {kScanZ - 1, 'z', 'Z'},       // German: the key on the US Y place is Z
        {kScanZ, 'y', 'Y'},
        {kScanA + 16, 'a', 'A'},      // French: the US Q place is A, the US A place Q
        {kScanA, 'q', 'Q'},
        {51, 'm', 'M'},               // French: M where US keyboards have the semicolon
        {kScanA + 12, ',', kVkOemComma}, // French: the comma on the US M place
        {kScanA + 12, '!', 0},        // punctuation without a key code of its own
        {kScanZ, 0x44F, 'Z'},         // Cyrillic: the letter of the key's place
        {kScanA, 0, 'A'},             // no keycode known: the place
        {kScanMinus, 0xDF, kVkOemMinus}, // German sharp s keeps its key
        {kScan1, '&', '1'},           // French digits row: still the digits
        {kScanF1, 0x4000003A, kVkF1}, // keys without a character
        {kScanLeft, 0x40000050, kVkLeft},
    };
    for (const auto& t : table) EXPECT_EQ(VirtualKeyFromKey(t.scancode, t.keycode), t.vk) << t.scancode << " " << t.keycode;

    // On a German layout Ctrl on the US Y place sends Ctrl+Z (26) and Ctrl on the US Z place Ctrl+Y (25).
    const std::tuple<int32_t, int32_t, int32_t> german[] = {{kScanZ - 1, 'z', 26}, {kScanZ, 'y', 25}};
    for (const auto& [scancode, keycode, character] : german) {
        RawInput in = KeyDown(scancode, kModControl);
        in.keycode = keycode;
        const std::vector<Event> out = Translate(in);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].wParam, uint64_t(kVkA + (character - 1)));
        EXPECT_EQ(out[1].wParam, uint64_t(character));
    }
}

TEST(EventTranslation, KeyPressesSendTheirCharacters)
{
    struct Case {
        int32_t scancode;
        uint32_t modifiers;
        uint32_t message;
        int32_t character; // 0: none
    };
    const Case cases[] = {
        {kScanBackspace, 0, kMsgKeyDown, 8},
        {kScanTab, 0, kMsgKeyDown, 9},
        {kScanReturn, 0, kMsgKeyDown, 13},
        {kScanKpEnter, 0, kMsgKeyDown, 13},
        {kScanEscape, 0, kMsgKeyDown, 27},
        {kScanA, kModControl, kMsgKeyDown, 1},
        {kScanZ, kModControl | kModShift, kMsgKeyDown, 26},
        {kScan1, kModControl, kMsgKeyDown, 0}, // digits come from the window's key-down mapping
        {kScanA, 0, kMsgKeyDown, 0},           // letters come as text
        {kScanF4, kModAlt, kMsgSysKeyDown, 0},
        {kScanA, kModAlt | kModControl, kMsgSysKeyDown, 0},
    };
    for (const Case& c : cases) {
        const std::vector<Event> out = Translate(KeyDown(c.scancode, c.modifiers));
        ASSERT_EQ(out.size(), c.character ? 2u : 1u) << c.scancode;
        EXPECT_EQ(out[0].message, c.message);
        EXPECT_EQ(out[0].window, 7u);
        if (c.character) {
            EXPECT_EQ(out[1].message, uint32_t(kMsgChar));
            EXPECT_EQ(out[1].wParam, uint64_t(c.character));
        }
    }
}

TEST(EventTranslation, TextWheelPointerAndDrops)
{
    RawInput text;
    text.kind = RawInput::kText;
    text.text = "a\xC3\xA9\xF0\x9F\x8E\xA8"; // a, e-acute, a character beyond 16 bits
    std::vector<Event> out = Translate(text);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].wParam, uint64_t('a'));
    EXPECT_EQ(out[1].wParam, 0xE9u);
    EXPECT_EQ(out[2].wParam, 0xD83Cu);
    EXPECT_EQ(out[3].wParam, 0xDFA8u);
    text.modifiers = kModAlt | kModLeftAlt;
    EXPECT_TRUE(Translate(text).empty());

    RawInput wheel;
    wheel.kind = RawInput::kWheel;
    wheel.wheelNotches = -2;
    wheel.x = 40;
    out = Translate(wheel);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(int64_t(out[0].wParam), -240);
    EXPECT_EQ(out[0].x, 40);

    // Sideways notches: twelve horizontal scroll messages each (0 left, 1 right; each moves the view
    // a tenth of a notch's 120), before the turn's own.
    wheel.wheelSideways = 2;
    out = Translate(wheel);
    ASSERT_EQ(out.size(), 25u);
    for (size_t i = 0; i < 24; ++i) {
        EXPECT_EQ(out[i].message, uint32_t(kMsgHScroll));
        EXPECT_EQ(out[i].wParam, 1u);
        EXPECT_EQ(out[i].window, wheel.window);
    }
    EXPECT_EQ(out[24].message, uint32_t(kMsgMouseWheel));
    wheel.wheelNotches = 0;
    wheel.wheelSideways = -1;
    out = Translate(wheel);
    ASSERT_EQ(out.size(), 12u);
    EXPECT_EQ(out[0].message, uint32_t(kMsgHScroll));
    EXPECT_EQ(out[0].wParam, 0u);
    // A wild count is cut to eight notches, and the most negative one does not overflow.
    wheel.wheelSideways = INT32_MIN;
    out = Translate(wheel);
    EXPECT_EQ(out.size(), 96u);

    RawInput move;
    move.kind = RawInput::kMotion;
    move.x = -30;
    move.y = -1;
    out = Translate(move);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].x, -30);
    EXPECT_EQ(out[0].y, -1);

    RawInput drop;
    drop.kind = RawInput::kDrop;
    drop.files = {"/tmp/a.tzp", "/tmp/b.png"};
    out = Translate(drop);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, uint32_t(kMsgDropFiles));
    EXPECT_EQ(out[0].files, drop.files);
}
