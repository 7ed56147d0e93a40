// The application's input state, clipboard text, settings and language operations, on doubles.
#include <gtest/gtest.h>

#include <vector>

#include "framework/platform/Clipboard.h"
#include "framework/platform/Settings.h"
#include "framework/shell/CWinWindow.h"
#include "tests/framework/shell/ShellDoubles.h"

using tztest::ShellServices;
using tztest::TestApp;

namespace {

// Members are built in the order written, so the fake clipboard and settings are installed before
// app exists and removed after it is destroyed. The TearDown loop ends only because deleting a
// window takes it off gWindowList. It deletes from the end so the remaining indexes stay valid.
struct ServicesFixture : ::testing::Test {
    ShellServices services;
    platform::FakeClipboard clipboard;
    platform::ScopedService<platform::Clipboard> clipboardScope{clipboard};
    platform::FakeSettings settings;
    platform::ScopedService<platform::Settings> settingsScope{settings};
    TestApp app;

    void TearDown() override
    {
        while (gWindowList().Count() > 0) delete gWindowList()[gWindowList().Count() - 1];
    }
};

// One key path written in both hives, so the user and machine values under it can be told apart.
const gCString kKey(u"Software\\Quillmoor Labs\\Tintora 2");

} // namespace

// With swapped set, the right button is primary. So in the third row, left down and swapped gives
// primary false and secondary true. Held equals Down while no button message waits. Each row has
// one button down, so IsAnyButtonHeld is true in all four.
TEST_F(ServicesFixture, ButtonsFollowTheSwapAndHeldWaitsForTheQueue)
{
    struct Case {
        bool left, right, swapped;
        bool primary, secondary;
    };
    const Case cases[] = {
        {true, false, false, true, false},
        {false, true, false, false, true},
        {true, false, true, false, true},
        {false, true, true, true, false},
    };
    for (const Case& c : cases) {
        services.input.buttons[platform::kButtonLeft] = c.left;
        services.input.buttons[platform::kButtonRight] = c.right;
        services.input.swapped = c.swapped;
        EXPECT_EQ(app.IsPrimaryButtonDown(), c.primary);
        EXPECT_EQ(app.IsSecondaryButtonDown(), c.secondary);
        EXPECT_EQ(app.IsPrimaryButtonHeld(), c.primary);
        EXPECT_TRUE(app.IsAnyButtonHeld());
    }
    // A waiting button message (up to the middle double-click, 0x0209) means "not held".
    services.queue.PostMessage(0x0209, 0, 0, 0);
    // A waiting button message leaves the buttons down but makes every Held query false.
    EXPECT_TRUE(app.HasPendingButtonMessage());
    EXPECT_TRUE(app.IsAnyButtonDown());
    EXPECT_FALSE(app.IsAnyButtonHeld());
    EXPECT_FALSE(app.IsPrimaryButtonHeld());
    services.queue.Clear();
    // A wheel message waiting in the queue does not count as a button message.
    services.queue.PostMessage(platform::kMsgMouseWheel, 0, 0, 0);
    EXPECT_FALSE(app.HasPendingButtonMessage());

    services.input.buttons[platform::kButtonMiddle] = true;
    EXPECT_TRUE(app.IsMiddleButtonHeld());
}

// Only messages addressed to the main window's native id count. The id plus one names a different
// window, so that message is ignored.
TEST_F(ServicesFixture, OnlyTheMainWindowsButtonMessagesCount)
{
    ASSERT_EQ(app.CreateMainWindow(new tztest::RecordingRoot(nullptr), -1, 100, 100, gCString(u"Main"), true), 0);
    auto* main = static_cast<CWinWindow*>(CAppBase::GetMainWindow());
    services.queue.Clear();
    services.queue.PostMessage(platform::kMsgLButtonDown, 0, 0, main->NativeId() + 1);
    EXPECT_FALSE(app.HasPendingButtonMessage());
    services.queue.PostMessage(platform::kMsgRButtonUp, 0, 0, main->NativeId());
    EXPECT_TRUE(app.HasPendingButtonMessage());
}

// From each starting count in {-5, -1, 0, 3}, hiding ends at -1 and showing at 0, and
// systemCursorShown follows as 0 and 1. For example, start 3 ends at -1 after hiding, not 2.
TEST_F(ServicesFixture, HidingAndShowingThePointerSettleOnItsCount)
{
    for (int32_t start : {-5, -1, 0, 3}) {
        services.windows.cursorCount = start;
        app.HideSystemCursor();
        EXPECT_EQ(services.windows.cursorCount, -1);
        EXPECT_EQ(app.systemCursorShown, 0);
        services.windows.cursorCount = start;
        app.ShowSystemCursor();
        EXPECT_EQ(services.windows.cursorCount, 0);
        EXPECT_EQ(app.systemCursorShown, 1);
    }
}

// An empty clipboard gives 2 and leaves out unchanged. The round-trip text mixes accented, non-BMP
// (a UTF-16 surrogate pair) and CJK characters, compared as UTF-8. With the fake failing, both
// directions give 24.
TEST_F(ServicesFixture, ClipboardTextRoundTripAndFailures)
{
    gCString out(u"unchanged");
    EXPECT_EQ(app.GetClipboardText(&out), 2);
    EXPECT_EQ(out.ToUtf8(), gCString(u"unchanged").ToUtf8());

    const gCString text(u"Stra\u00DFe \U0001F3A8 \u6F22");
    ASSERT_EQ(app.SetClipboardText(text), 0);
    ASSERT_EQ(app.GetClipboardText(&out), 0);
    EXPECT_EQ(out.ToUtf8(), text.ToUtf8());

    clipboard.fail = true;
    EXPECT_EQ(app.SetClipboardText(text), 24);
    EXPECT_EQ(app.GetClipboardText(&out), 24);
}

// Reading a registered format that was never set gives 2. Setting a block after text leaves only
// the block. Format 0 is refused with 6. A failing clipboard gives 24 for both set and get.
TEST_F(ServicesFixture, PrivateFormatBlocksReplaceTheClipboard)
{
    const uint32_t format = clipboard.RegisterFormat("TZ25LayerClipboardFormat");
    std::vector<uint8_t> out{9};
    EXPECT_EQ(app.GetClipboardBlock(format, &out), 2);
    ASSERT_EQ(app.SetClipboardText(gCString(u"words")), 0);
    ASSERT_EQ(app.SetClipboardBlock(format, {1, 2, 3}), 0);
    EXPECT_TRUE(app.IsClipboardFormatAvailable(format));
    ASSERT_EQ(app.GetClipboardBlock(format, &out), 0);
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
    gCString text;
    EXPECT_EQ(app.GetClipboardText(&text), 2); // the block replaced the text
    EXPECT_EQ(app.SetClipboardBlock(0, {1}), 6);
    clipboard.fail = true;
    EXPECT_EQ(app.SetClipboardBlock(format, {4}), 24);
    EXPECT_EQ(app.GetClipboardBlock(format, &out), 24);
}

// Count holds -3 in the user hive and 9 in the machine hive under the same key and name, so the
// two hives keep separate values.
TEST_F(ServicesFixture, SettingsTypesHivesAndErrors)
{
    ASSERT_EQ(app.SetUserRegString(kKey, gCString(u"Folder"), gCString(u"/home/ann/Bilder \u00E9")), 0);
    ASSERT_EQ(app.SetUserRegValue(kKey, gCString(u"Count"), -3), 0);
    ASSERT_EQ(app.SetMachineRegValue(kKey, gCString(u"Count"), 9), 0);

    gCString s;
    int32_t n = 0;
    ASSERT_EQ(app.GetUserRegString(kKey, gCString(u"Folder"), &s), 0);
    EXPECT_EQ(s.ToUtf8(), gCString(u"/home/ann/Bilder \u00E9").ToUtf8());
    ASSERT_EQ(app.GetUserRegValue(kKey, gCString(u"Count"), &n), 0);
    EXPECT_EQ(n, -3);
    ASSERT_EQ(app.GetMachineRegValue(kKey, gCString(u"Count"), &n), 0);
    EXPECT_EQ(n, 9);

    // Failures give 11 and leave the out argument alone.
    settings.hives[platform::kHiveUser].Put(kKey.ToUtf8(), "Short", {platform::kSettingNumber, {1, 0}});
    settings.hives[platform::kHiveUser].Put(kKey.ToUtf8(), "Long", {platform::kSettingNumber, {1, 0, 0, 0, 0}});
    s = gCString(u"kept");
    n = 77;
    EXPECT_EQ(app.GetUserRegValue(kKey, gCString(u"Short"), &n), 11);
    EXPECT_EQ(app.GetUserRegValue(kKey, gCString(u"Long"), &n), 11);
    EXPECT_EQ(app.GetUserRegValue(kKey, gCString(u"Folder"), &n), 11);   // a string, not a number
    EXPECT_EQ(app.GetUserRegString(kKey, gCString(u"Count"), &s), 11);    // a number, not a string
    EXPECT_EQ(app.GetUserRegString(kKey, gCString(u"Missing"), &s), 11);
    // Folder was written only to the user hive, so the machine hive has no such value.
    EXPECT_EQ(app.GetMachineRegString(kKey, gCString(u"Folder"), &s), 11); // the other hive
    EXPECT_EQ(app.GetUserRegValue(gCString(u"Software\\Nobody"), gCString(u"Count"), &n), 11);
    EXPECT_EQ(s.ToUtf8(), gCString(u"kept").ToUtf8());
    EXPECT_EQ(n, 77);

    // With writes failing, setting a number or a string in either hive gives 11.
    settings.failWrites = true;
    EXPECT_EQ(app.SetUserRegValue(kKey, gCString(u"Count"), 1), 11);
    EXPECT_EQ(app.SetMachineRegString(kKey, gCString(u"Folder"), gCString(u"x")), 11);
}

// Only the language and territory before '.' or '@' decide the index. es_ES gives 4, but es_MX and
// bare "es" give 14. zh_TW and zh_HK share 8, and pt_PT and pt_BR differ. Unsupported languages,
// C, POSIX, the empty string, one letter and a full word all give -1.
TEST(UserLanguage, LocaleNamesMapToTheLanguageIndexes)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"en_GB.UTF-8", 0}, {"fr_CA", 1},         {"de_DE.UTF-8@euro", 2}, {"it_IT", 3},   {"es_ES.UTF-8", 4},
        {"es_MX.UTF-8", 14}, {"es", 14},          {"nl_BE", 5},            {"ru_RU", 6},   {"zh_CN.UTF-8", 7},
        {"zh_TW.UTF-8", 8},  {"zh_HK", 8},        {"ja_JP.eucJP", 9},      {"el_GR", 10},  {"tr_TR", 11},
        {"pt_PT", 12},       {"pt_BR.UTF-8", 13}, {"ko_KR", 15},           {"sv_SE", -1},  {"C", -1},
        {"POSIX", -1},       {"", -1},            {"e", -1},               {"english", -1},
    };
    // The locale is streamed so a failure names its case.
    for (const auto& [locale, index] : cases) EXPECT_EQ(gLanguageIndexFromLocale(locale), index) << locale;
}
