#pragma once
// Turns the window system's raw input into the framework's messages: physical keys (USB usage
// numbers, the window system's scancodes) into virtual-key codes, letters as the keyboard layout
// names them, key presses into the character codes a text control expects (Backspace 8, Tab 9,
// Enter 13, Escape 27, Ctrl+A..Z 1..26), wheel notches into deltas of 120, sideways wheel notches into
// horizontal scroll messages, and dropped files into one message.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/platform/EventQueue.h"

namespace platform {

// Virtual-key codes the framework uses.
enum eVirtualKey : int32_t {
    kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12,
    kVkPause = 0x13, kVkCapital = 0x14, kVkEscape = 0x1B, kVkSpace = 0x20, kVkPrior = 0x21, kVkNext = 0x22,
    kVkEnd = 0x23, kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28,
    kVkInsert = 0x2D, kVkDelete = 0x2E, kVk0 = 0x30, kVkA = 0x41, kVkLWin = 0x5B, kVkApps = 0x5D,
    kVkNumpad0 = 0x60, kVkMultiply = 0x6A, kVkAdd = 0x6B, kVkSubtract = 0x6D, kVkDecimal = 0x6E,
    kVkDivide = 0x6F, kVkF1 = 0x70, kVkF4 = 0x73, kVkF10 = 0x79, kVkF24 = 0x87,
    kVkOemSemicolon = 0xBA, kVkOemPlus = 0xBB, kVkOemComma = 0xBC, kVkOemMinus = 0xBD,
    kVkOemPeriod = 0xBE, kVkOemSlash = 0xBF, kVkOemGrave = 0xC0, kVkOemOpenBracket = 0xDB,
    kVkOemBackslash = 0xDC, kVkOemCloseBracket = 0xDD, kVkOemQuote = 0xDE,
};

// Scancodes (USB keyboard usage numbers) that tests and the tables name.
enum eScancode : int32_t {
    kScanA = 4, kScanZ = 29, kScan1 = 30, kScan0 = 39, kScanReturn = 40, kScanEscape = 41,
    kScanBackspace = 42, kScanTab = 43, kScanSpace = 44, kScanMinus = 45, kScanEquals = 46,
    kScanGrave = 53, kScanF1 = 58, kScanF4 = 61, kScanF12 = 69, kScanHome = 74, kScanPageUp = 75,
    kScanDelete = 76, kScanEnd = 77, kScanPageDown = 78, kScanRight = 79, kScanLeft = 80,
    kScanDown = 81, kScanUp = 82, kScanKpPlus = 87, kScanKpEnter = 88, kScanKp1 = 89, kScanKp0 = 98,
    kScanF13 = 104, kScanF24 = 115, kScanLCtrl = 224, kScanLShift = 225, kScanLAlt = 226,
    kScanRCtrl = 228, kScanRShift = 229, kScanRAlt = 230,
};

enum eInputModifier : uint32_t { kModShift = 1, kModControl = 2, kModAlt = 4, kModLeftAlt = 8 };

struct RawInput {
    enum Kind { kKeyDown, kKeyUp, kText, kMotion, kButtonDown, kButtonUp, kWheel, kDrop };
    Kind kind = kKeyDown;
    uint32_t window = 0;
    int32_t scancode = 0;
    int32_t keycode = 0;    // what the keyboard layout puts on the key (lower-case letters), 0: unknown
    uint32_t modifiers = 0; // eInputModifier bits held at the time
    int32_t x = 0;          // client position (wheel: screen position)
    int32_t y = 0;
    int32_t button = 0;     // 1 left, 2 middle, 3 right
    int32_t wheelNotches = 0;   // away from the user positive
    int32_t wheelSideways = 0;  // to the right positive
    std::string text;       // UTF-8 text of a text event
    std::vector<std::string> files;
};

// 0 for a key the framework has no code for.
int32_t VirtualKeyFromScancode(int32_t scancode);
// The virtual key of a key with the layout's keycode: a Latin letter is the letter the layout puts on
// the key (Ctrl+Z undoes on German and French keyboards too); a layout without Latin letters keeps the
// letter of the key's place; a letter's place carrying punctuation is that punctuation's key.
int32_t VirtualKeyFromKey(int32_t scancode, int32_t keycode);
// The character a key press sends besides its virtual key, or 0.
int32_t SynthesizedCharacter(int32_t virtualKey, uint32_t modifiers);
constexpr int32_t kWheelDeltaPerNotch = 120;

// Appends the messages for one raw input.
void TranslateInput(const RawInput& input, std::vector<Event>* out);

// Feeds a raw input to the window system's own event queue, as if the user made it (tests under a
// headless video driver). False when the window system is not running.
bool InjectInput(const RawInput& input);

} // namespace platform
