/*
 * Turns one raw input into framework messages and appends them to the caller's vector.
 * TranslateInput branches on the input's kind. Keys resolve through VirtualKeyFromKey, which tries
 * the layout's Latin letter, then the scancode tables, then the punctuation table, and may add a
 * synthesized character. Text is decoded from UTF-8 into UTF-16 character messages. Wheel input
 * becomes horizontal scroll messages plus one wheel message. Keyboard and text messages then get
 * their modifiers stamped by MarkModifiers.
 */
#include "framework/platform/EventTranslation.h"

#include <algorithm>
#include <array>

#include "framework/platform/SdlSupport.h"

namespace platform {

namespace {

// A scancode s inside [firstScancode, lastScancode] maps to firstVirtualKey + (s - firstScancode):
// kScan1 + 2 (32) gives kVk0 + 3. Digit 0 is listed in kSingles because its scancode follows 9
// instead of preceding 1.
struct KeyRange {
    int32_t firstScancode;
    int32_t lastScancode;
    int32_t firstVirtualKey;
};

// Runs of scancodes whose virtual keys are consecutive too.
constexpr std::array<KeyRange, 5> kRanges{{
    {kScanA, kScanZ, kVkA},
    {kScan1, kScan1 + 8, kVk0 + 1},
    {kScanF1, kScanF12, kVkF1},
    {kScanF13, kScanF24, kVkF1 + 12},
    {kScanKp1, kScanKp1 + 8, kVkNumpad0 + 1},
}};

struct KeyPair {
    int32_t scancode;
    int32_t virtualKey;
};

// Searched only after kRanges misses, front to back. Several scancodes share one virtual key (both
// Enters, both Ctrls, Shifts and Alts), so a virtual key does not tell which physical key was
// pressed.
constexpr std::array<KeyPair, 44> kSingles{{
    {kScan0, kVk0},
    {kScanReturn, kVkReturn},
    {kScanKpEnter, kVkReturn},
    {kScanEscape, kVkEscape},
    {kScanBackspace, kVkBack},
    {kScanTab, kVkTab},
    {kScanSpace, kVkSpace},
    {kScanMinus, kVkOemMinus},
    {kScanEquals, kVkOemPlus},
    {47, kVkOemOpenBracket},
    {48, kVkOemCloseBracket},
    {49, kVkOemBackslash},
    {51, kVkOemSemicolon},
    {52, kVkOemQuote},
    {kScanGrave, kVkOemGrave},
    {54, kVkOemComma},
    {55, kVkOemPeriod},
    {56, kVkOemSlash},
    {57, kVkCapital},
    {72, kVkPause},
    {73, kVkInsert},
    {kScanHome, kVkHome},
    {kScanPageUp, kVkPrior},
    {kScanDelete, kVkDelete},
    {kScanEnd, kVkEnd},
    {kScanPageDown, kVkNext},
    {kScanRight, kVkRight},
    {kScanLeft, kVkLeft},
    {kScanDown, kVkDown},
    {kScanUp, kVkUp},
    {84, kVkDivide},
    {85, kVkMultiply},
    {86, kVkSubtract},
    {kScanKpPlus, kVkAdd},
    {kScanKp0, kVkNumpad0},
    {99, kVkDecimal},
    {101, kVkApps},
    {kScanLCtrl, kVkControl},
    {kScanRCtrl, kVkControl},
    {kScanLShift, kVkShift},
    {kScanRShift, kVkShift},
    {kScanLAlt, kVkMenu},
    {kScanRAlt, kVkMenu},
    {227, kVkLWin},
}};

// A sideways notch scrolls as far as a notch of the wheel does up and down (a delta of 120): the
// horizontal scroll message moves the view by 10 of those, so a notch sends 12 of them. A wheel event
// that claims more notches than kMostSidewaysNotches is cut to it, so no event floods the queue.
constexpr int64_t kScrollsPerNotch = 12;
// Caps one wheel event at 8 * 12 = 96 horizontal scroll messages.
constexpr int64_t kMostSidewaysNotches = 8;

struct CharacterKey {
    char character;
    int32_t virtualKey;
};

// The punctuation that some Latin layouts put on a letter's place.
constexpr std::array<CharacterKey, 11> kPunctuation{{
    {';', kVkOemSemicolon}, {'=', kVkOemPlus}, {',', kVkOemComma}, {'-', kVkOemMinus}, {'.', kVkOemPeriod},
    {'/', kVkOemSlash}, {'`', kVkOemGrave}, {'[', kVkOemOpenBracket}, {'\\', kVkOemBackslash},
    {']', kVkOemCloseBracket}, {'\'', kVkOemQuote},
}};

void AppendChar(std::vector<Event>* out, uint32_t window, uint32_t unit)
{
    Event e;
    e.message = kMsgChar;
    e.window = window;
    e.wParam = unit;
    out->push_back(std::move(e));
}

// UTF-8 to UTF-16 units; malformed bytes are skipped.
void AppendText(std::vector<Event>* out, uint32_t window, const std::string& text)
{
    // The lead byte gives the sequence length n and its payload bits, and each continuation byte
    // adds 6 bits. For "é" (C3 A9), cp = 0x03, then (0x03 << 6) | 0x29 = 0xE9, giving one unit. A
    // sequence cut short at the end stops decoding. A bad continuation advances only one byte, so
    // the next byte is read again as a lead.
    size_t i = 0;
    while (i < text.size()) {
        const uint8_t b = uint8_t(text[i]);
        uint32_t cp = 0;
        size_t n = 0;
        if (b < 0x80) { cp = b; n = 1; }
        else if ((b & 0xE0) == 0xC0) { cp = b & 0x1F; n = 2; }
        else if ((b & 0xF0) == 0xE0) { cp = b & 0x0F; n = 3; }
        else if ((b & 0xF8) == 0xF0) { cp = b & 0x07; n = 4; }
        else { ++i; continue; }
        if (i + n > text.size()) break;
        bool ok = true;
        for (size_t k = 1; k < n; ++k) {
            const uint8_t c = uint8_t(text[i + k]);
            if ((c & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (c & 0x3F);
        }
        i += ok ? n : 1;
        if (!ok || cp > 0x10FFFF) continue;
        // Code points past the BMP become a surrogate pair: U+1F600 gives 0xF600 after the
        // subtraction, then 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            AppendChar(out, window, 0xD800 + (cp >> 10));
            AppendChar(out, window, 0xDC00 + (cp & 0x3FF));
        } else {
            AppendChar(out, window, cp);
        }
    }
}

} // namespace

int32_t VirtualKeyFromScancode(int32_t scancode)
{
    for (const KeyRange& r : kRanges) {
        if (scancode >= r.firstScancode && scancode <= r.lastScancode)
            return r.firstVirtualKey + (scancode - r.firstScancode);
    }
    for (const KeyPair& p : kSingles) {
        if (p.scancode == scancode) return p.virtualKey;
    }
    return 0;
}

int32_t VirtualKeyFromKey(int32_t scancode, int32_t keycode)
{
    // A letter from the layout wins whatever key it sits on.
    if (keycode >= 'a' && keycode <= 'z') return kVkA + (keycode - 'a');
    if (keycode >= 'A' && keycode <= 'Z') return kVkA + (keycode - 'A');
    const int32_t vk = VirtualKeyFromScancode(scancode);
    const bool letterPlace = scancode >= kScanA && scancode <= kScanZ;
    // Off a letter's place, or with no ASCII keycode, the scancode tables decide. On a letter's
    // place with ASCII punctuation, only the listed punctuation maps; anything else gives 0, and
    // the key sends nothing.
    if (!letterPlace || keycode <= 0 || keycode >= 0x80) return vk;
    for (const CharacterKey& k : kPunctuation) {
        if (k.character == keycode) return k.virtualKey;
    }
    return 0;
}

int32_t SynthesizedCharacter(int32_t virtualKey, uint32_t modifiers)
{
    // These four return their control code whatever the modifiers. Ctrl+C without Alt gives (kVkA
    // + 2) - kVkA + 1 = 3.
    switch (virtualKey) {
    case kVkBack: return 8;
    case kVkTab: return 9;
    case kVkReturn: return 13;
    case kVkEscape: return 27;
    default: break;
    }
    // Control letters; with Alt the key is a system key and sends no character.
    if ((modifiers & kModControl) && !(modifiers & kModAlt) && virtualKey >= kVkA && virtualKey <= kVkA + 25)
        return virtualKey - kVkA + 1;
    return 0;
}

// The keyboard's messages carry the modifiers of their key: a busy program handles them after the
// user has let go of Ctrl or Shift.
void MarkModifiers(std::vector<Event>* out, size_t first, uint32_t modifiers)
{
    for (size_t i = first; i < out->size(); ++i) (*out)[i].modifiers = int32_t(modifiers);
}

void TranslateInput(const RawInput& in, std::vector<Event>* out)
{
    Event e;
    e.window = in.window;
    // MarkModifiers starts at this index, so messages already in the vector from earlier inputs
    // keep their own modifiers.
    const size_t first = out->size();
    switch (in.kind) {
    case RawInput::kKeyDown:
    case RawInput::kKeyUp: {
        const int32_t vk = VirtualKeyFromKey(in.scancode, in.keycode);
        // An unmapped key emits no key message and no character.
        if (vk == 0) return;
        // The Alt key itself, F10, or any key with Alt held is a system key. With Alt held no
        // character is synthesized below.
        const bool system = (in.modifiers & kModAlt) || vk == kVkF10 || vk == kVkMenu;
        if (in.kind == RawInput::kKeyDown) e.message = system ? kMsgSysKeyDown : kMsgKeyDown;
        else e.message = system ? kMsgSysKeyUp : kMsgKeyUp;
        e.wParam = uint64_t(vk);
        out->push_back(e);
        if (in.kind == RawInput::kKeyDown && !(in.modifiers & kModAlt)) {
            if (const int32_t c = SynthesizedCharacter(vk, in.modifiers)) AppendChar(out, in.window, uint32_t(c));
        }
        MarkModifiers(out, first, in.modifiers);
        return;
    }
    case RawInput::kText:
        // Alt+key is a system key: no character (the window's key-down handling maps it).
        if (in.modifiers & kModLeftAlt) return;
        AppendText(out, in.window, in.text);
        MarkModifiers(out, first, in.modifiers);
        return;
    case RawInput::kMotion:
        e.message = kMsgMouseMove;
        break;
    case RawInput::kButtonDown:
    case RawInput::kButtonUp: {
        const bool down = in.kind == RawInput::kButtonDown;
        switch (in.button) {
        case 1: e.message = down ? kMsgLButtonDown : kMsgLButtonUp; break;
        case 2: e.message = down ? kMsgMButtonDown : kMsgMButtonUp; break;
        case 3: e.message = down ? kMsgRButtonDown : kMsgRButtonUp; break;
        default: return;
        }
        break;
    }
    case RawInput::kWheel: {
        // Sideways notches are the window's horizontal scroll messages.
        const int64_t sideways = in.wheelSideways;
        // The sign sets the direction and the size is capped: wheelSideways = -3 gives 36 messages
        // with wParam 0.
        const int64_t notches = std::min<int64_t>(sideways < 0 ? -sideways : sideways, kMostSidewaysNotches);
        for (int64_t n = notches * kScrollsPerNotch; n > 0; --n) {
            Event scroll;
            scroll.message = kMsgHScroll;
            scroll.window = in.window;
            scroll.wParam = sideways < 0 ? 0 : 1;
            out->push_back(std::move(scroll));
        }
        if (in.wheelNotches == 0) return;
        e.message = kMsgMouseWheel;
        // A negative count is stored as the two's-complement bit pattern: -2 notches gives -240 in
        // the unsigned wParam.
        e.wParam = uint64_t(int64_t(in.wheelNotches) * kWheelDeltaPerNotch);
        break;
    }
    case RawInput::kDrop:
        // A drop with no paths emits nothing.
        if (in.files.empty()) return;
        e.message = kMsgDropFiles;
        e.files = in.files;
        break;
    }
    // The key and text cases returned above, so only mouse, wheel and drop messages carry a
    // position.
    e.x = in.x;
    e.y = in.y;
    out->push_back(std::move(e));
}

} // namespace platform
