/*
 * Tests the menu executor, CEKXMenuCommands, against fakes: each menu and item pair is run through
 * Execute, and the test compares what reached the document target, the interface target, the
 * backdrop, the app's error boxes and the language callback. The fixture installs the fake
 * document as backbone target, the fake interface as backdrop target, and the backdrop as root of
 * a presenting window set as the main window. Its destructor uninstalls the executor and clears
 * these globals, so no test leaves a target pointing at a dead fixture. The fakes answer queries
 * from their fields and log each command as hex message plus value text, so expected logs read
 * like "ff000007 0". The last test goes through the menu bar's message after Install instead of
 * calling Execute directly.
 */
#include "app/ui/backdrop/CEKXMenuCommands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/document/CEKXBackbone.h"
#include "app/paint/CLayerManager.h"
#include "app/paint/CProjectInfo.h"
#include "app/ui/backdrop/CEKXBackdrop.h"
#include "app/ui/layers/CTZ2LayerStack.h"
#include "app/ui/panes/CTZ2MenuBar.h"
#include "framework/core/gMessages.h"
#include "tests/framework/shell/ShellDoubles.h"
#include "tests/framework/widgets/core/PresentingWindow.h"
#include "tests/support/ResourceBytes.h"

namespace {

// Lowercase hex with no leading zeros, matching the expected strings; 16 chars hold the 8 digits
// of any uint32_t plus the terminator.
std::string Hex(uint32_t message)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", message);
    return text;
}

// The document target: answers the executor's queries from its fields, takes the options that are
// toggled through it, and logs every command with what its value carries.
class FakeDocument : public gCCmdTarget {
public:
    // A zero isCommand is a query whose value points at the storage to fill; anything else is a
    // command, logged and answered with commandAnswer.
    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override
    {
        // Looked up once for both paths: the three options are read by queries and written by
        // commands.
        int32_t* option = Option(message);
        if (!isCommand) {
            switch (message) {
            case kMsgCurrentLayer: *gMessagePointer<int32_t>(value) = currentLayer; break;
            case kMsgZoom: *gMessagePointer<float>(value) = zoom; break;
            case kMsgGetDocumentRecord:
                // A nonzero documentAnswer makes the record query fail and leaves the caller's
                // pointer untouched; the centring test uses 6 to take the no-record path.
                if (documentAnswer) return documentAnswer;
                *gMessagePointer<CProjectInfo*>(value) = &document;
                break;
            case kMsgRecentEntry: {
                auto* entry = gMessagePointer<RecentEntryRecord>(value);
                // at() throws if the executor asks for an index past the recent list, so a wrong
                // index fails the test loudly instead of reading garbage.
                entry->path = gCString::FromUtf8(recent.at(size_t(entry->index)));
                break;
            }
            default:
                if (option) *gMessagePointer<int32_t>(value) = *option;
                break;
            }
            return 0;
        }
        // The log text depends on how each message's value is shaped, so the expected strings
        // encode the payload type: an int for options, a float in to_string's six-decimal form
        // ("1.000000"), two ints joined by a comma, or index:intValue.
        std::string entry = Hex(message) + " ";
        if (option) {
            *option = *gMessagePointer<int32_t>(value);
            entry += std::to_string(*option);
        } else if (message == kMsgZoom || message == kMsgRotation) {
            entry += std::to_string(*gMessagePointer<float>(value));
        } else if (message == kMsgCanvasPlacement || message == kMsgMergeLayerDown || message == kMsgMoveLayer ||
                   message == kMsgMoveLayerUp) {
            const int32_t* at = gMessagePointer<int32_t>(value);
            entry += std::to_string(at[0]) + "," + std::to_string(at[1]);
        } else if (message == kMsgLayerBlendMode || message == kMsgLayerReliefCombine) {
            const auto* record = gMessagePointer<LayerValueRecord>(value);
            entry += std::to_string(record->index) + ":" + std::to_string(record->intValue);
        } else if (message == kMsgRemoveRecentPainting) {
            entry += gMessagePointer<gCString>(value)->ToUtf8();
        } else {
            entry += std::to_string(value);
        }
        // Marks commands the executor sends without itself as sender, such as the paste-layer
        // command in the first test's "ff00101d 0 null".
        if (!sender) entry += " null";
        log.push_back(entry);
        // Every command gets the same answer, so a test sets commandAnswer to see which items pass
        // the document's result back to Execute's caller.
        return commandAnswer;
    }

    int32_t* Option(uint32_t message)
    {
        switch (message) {
        case kMsgPenPositionSource: return &penFromPointer;
        case kMsgWheelScrolls: return &wheelScrolls;
        case kMsgTracingPickColour: return &tracingColour;
        default: return nullptr;
        }
    }

    // Index 2 is the layer every layer command is expected to name; 0 would be the bottom layer,
    // which the settings menus skip.
    int32_t currentLayer = 2;
    float zoom = 1.0f;
    int32_t documentAnswer = 0;
    CProjectInfo document;
    std::vector<std::string> recent;
    int32_t penFromPointer = 0;
    int32_t wheelScrolls = 0;
    int32_t tracingColour = 0;
    int32_t commandAnswer = 0;
    std::vector<std::string> log;
};

// The user-interface target: the cursor manager's two pointer options and a log of the rest.
class FakeInterface : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t isCommand) override
    {
        // Only these two messages are options; every other command is just logged, and other
        // queries are answered 0 without touching value.
        int32_t* option = message == kMsgPlainPointer ? &plainPointer
                          : message == kMsgAlternatePointer ? &alternatePointer
                                                             : nullptr;
        if (option) {
            int32_t* p = gMessagePointer<int32_t>(value);
            if (isCommand) *option = *p;
            else *p = *option;
            return 0;
        }
        if (isCommand) log.push_back(Hex(message) + " " + std::to_string(value));
        return 0;
    }
    int32_t plainPointer = 0;
    int32_t alternatePointer = 0;
    std::vector<std::string> log;
};

// The backdrop's painting flow stands in for opening a file.
class TestBackdrop : public CEKXBackdrop {
public:
    TestBackdrop(int32_t w, int32_t h) { frameRect = {0, 0, w, h}; }
    // A null file means the executor asked for the open dialog, recorded as "dialog"; openAnswer
    // lets a test make the open fail.
    int32_t OpenPainting(const gCFRef* file, int32_t) override
    {
        opened.push_back(file ? file->PathText().ToUtf8() : "dialog");
        return openAnswer;
    }
    std::vector<std::string> opened;
    int32_t openAnswer = 0;
};

// Error boxes are recorded as "code text".
class RecordingApp : public tztest::TestApp {
public:
    // The detail text is the string-table entry the executor picked, so "16 text 13" means code 16
    // with id 3000000013.
    int32_t ShowErrorMessage(int32_t code, gCString detail) override
    {
        errors.push_back(std::to_string(code) + " " + detail.ToUtf8());
        return 0;
    }
    std::vector<std::string> errors;
};

// Globals because RecordLanguage is passed as a plain function pointer and cannot capture the
// fixture.
std::vector<int32_t> gLanguages;
std::vector<int32_t> gLanguageMenus;
int32_t RecordLanguage(int32_t menu, int32_t item)
{
    gLanguageMenus.push_back(menu);
    gLanguages.push_back(item);
    return 0;
}

class MenuCommandsTest : public ::testing::Test {
protected:
    MenuCommandsTest()
    {
        // The error details, in a table of the test's own.
        for (uint32_t n : {13u, 20u, 73u, 74u}) {
            // Ids 3000000013, 3000000020, 3000000073 and 3000000074 map to "text 13" and so on,
            // letting error expectations name the chosen detail without the shipped texts.
            EXPECT_EQ(app.stringTable.ids.Add(int32_t(3000000000u + n)), 0);
            EXPECT_EQ(app.stringTable.texts.Add(gCString::FromUtf8("text " + std::to_string(n))), 0);
            EXPECT_EQ(app.stringTable.names.Add(gCString()), 0);
        }
        // Made the main window so the full-screen option and Install's menu bar path reach this
        // window and its backdrop.
        window.SetRootWidget(backdrop, false);
        CAppBase::SetMainWindow(&window);
        gSetBackboneTarget(&document);
        gSetBackdropTarget(&ui);
        gLanguages.clear();
    }
    ~MenuCommandsTest() override
    {
        // Removes the executor Install registered before the targets go, so a later test starts
        // with none.
        CEKXMenuCommands::Uninstall();
        gSetBackboneTarget(nullptr);
        gSetBackdropTarget(nullptr);
        CAppBase::SetMainWindow(nullptr);
    }

    int32_t Run(int32_t menu, int64_t item)
    {
        // A fresh executor per call keeps no state between cases; anything remembered must live in
        // the fakes or the backdrop.
        return CEKXMenuCommands(backdrop, &bar, &RecordLanguage).Execute(menu, item);
    }

    tztest::ShellServices services;
    RecordingApp app;
    tztest::PresentingWindow window;
    TestBackdrop* backdrop = new TestBackdrop(100, 400); // owned by the window
    FakeDocument document;
    FakeInterface ui;
    CTZ2MenuBar bar;
};

TEST_F(MenuCommandsTest, ItemsSendTheirMessagesAndHandBackOnlyTheResultsTheyReturn)
{
    struct Case {
        int32_t menu;
        int64_t item;
        std::vector<std::string> document;
        std::vector<std::string> ui;
        int32_t result;
    };
    // Every command the document answers with 9.
    const Case cases[] = {
        {8040, 3000000103, {"ff000009 0"}, {}, 9},
        {8041, 3000000106, {"ff000007 0"}, {}, 9},
        {8041, 3000000107, {"ff000008 0"}, {}, 9},
        {8041, 3000000207, {"ff001010 2"}, {}, 0},
        {9035, 3000000207, {"ff001010 2"}, {}, 0},
        {8041, 3000000363, {"ff00101c 2"}, {}, 0},
        {8041, 3000000364, {"ff00101d 0 null"}, {}, 0},
        {8042, 3000000118, {"ff001052 0", "ff001038 0 null"}, {}, 0},
        {8042, 3000000156, {"ff00107a 0", "ff001049 0.000000", "ff00107a 1"}, {}, 0},
        {8042, 3000000157, {"ff00107a 0", "ff001048 1.000000", "ff00107a 1"}, {}, 0},
        {8043, 4903, {"ff000034 4903"}, {}, 9},
        {8045, 3000000122, {}, {"ff000020 0"}, 0},
        {8045, 3000000125, {}, {"ff001073 0"}, 0},
        {8045, 3000000126, {}, {"ff001074 0"}, 0},
        {9034, 3000000320, {"ff001098 0"}, {}, 0},
        {9037, 3000000215, {"ff001019 2:3000000215"}, {}, 0},
        {9038, 3000000369, {"ff001019 2:3000000369"}, {}, 0},
        {9039, 3000000372, {"ff00101a 2:3000000372"}, {}, 0},
        {51790, 3000000146, {"ff00002e 0"}, {}, 9},
        {51790, 3000000147, {"ff00002b 2"}, {}, 9},
        {51790, 3000000263, {"ff000038 0"}, {}, 0},
        {50296, 3000000352, {"ff00107c 0"}, {}, 0},
        // An item id travels as a 32-bit text id, which a 32-bit value carries sign-extended.
        {8041, int64_t(int32_t(3000000106u)), {"ff000007 0"}, {}, 9},
        // Items no table lists, and a menu without commands.
        {8040, 3000000104, {}, {}, 0},
        {8042, 3000000097, {}, {}, 0},
        {8044, 3000000097, {}, {}, 0},
        {9034, 3000000299, {}, {}, 0},
        {12345, 3000000106, {}, {}, 0},
    };
    // With every command answered 9, a case expecting 0 shows the executor dropped the document's
    // result for that item.
    document.commandAnswer = 9;
    for (const Case& c : cases) {
        document.log.clear();
        ui.log.clear();
        EXPECT_EQ(Run(c.menu, c.item), c.result) << c.menu << " " << c.item;
        EXPECT_EQ(document.log, c.document) << c.menu << " " << c.item;
        EXPECT_EQ(ui.log, c.ui) << c.menu << " " << c.item;
        // Paste layer alone tells its failure: what the clipboard held did not become a layer.
        EXPECT_EQ(app.errors.size(), c.item == 3000000364 ? 1u : 0u) << c.menu << " " << c.item;
        if (!app.errors.empty()) {
            // The error box carries the document's answer as its code, so it must start with "9 ".
            EXPECT_EQ(app.errors[0].rfind("9 ", 0), 0u) << app.errors[0];
        }
        app.errors.clear();
    }
    EXPECT_TRUE(gLanguages.empty());
    EXPECT_EQ(app.IsQuitting(), 0);
    // The quit item sends nothing checked here; its only visible effect is the app's quitting
    // flag.
    EXPECT_EQ(Run(8040, 3000000105), 0);
    EXPECT_EQ(app.IsQuitting(), 1);
}

TEST_F(MenuCommandsTest, EachOptionToggleInvertsAndASecondChoiceRestores)
{
    struct Case {
        int32_t menu;
        int64_t item;
        std::function<int32_t()> option;
    };
    const Case cases[] = {
        {8091, 3000000111, [&] { return backdrop->interfaceSoundsOn; }},
        {8091, 3000000112, [&] { return backdrop->paneFadesOn; }},
        {8091, 3000000113, [&] { return ui.plainPointer; }},
        {8091, 3000000114, [&] { return ui.alternatePointer; }},
        {8091, 3000000115, [&] { return window.coversWholeMonitor; }},
        {8091, 3000000314, [&] { return document.penFromPointer; }},
        {8091, 3000000516, [&] { return backdrop->tabletInkOn; }},
        {8091, 3000000517, [&] { return document.wheelScrolls * 2 + backdrop->wheelScrolls; }},
        {8091, 3000000518, [&] { return backdrop->gesturesOn; }},
        {50510, 3000000148, [&] { return document.tracingColour; }},
        {51790, 3000000148, [&] { return document.tracingColour; }},
    };
    for (const Case& c : cases) {
        // Each option is run twice from its current value: the first run must change it, the
        // second must bring back exactly the starting value.
        const int32_t before = c.option();
        EXPECT_EQ(Run(c.menu, c.item), 0) << c.item;
        const int32_t after = c.option();
        EXPECT_NE(after, before) << c.item;
        EXPECT_EQ(Run(c.menu, c.item), 0) << c.item;
        EXPECT_EQ(c.option(), before) << c.item;
    }
    // The wheel option lands in the canvas and in the backdrop alike.
    EXPECT_EQ(Run(8091, 3000000517), 0);
    // From both at 0, the extra toggle sets each to 1; the case lambda above weights the
    // document's value by 2 so a change in either counts.
    EXPECT_EQ(document.wheelScrolls, 1);
    EXPECT_EQ(backdrop->wheelScrolls, 1);
}

TEST_F(MenuCommandsTest, CentringRoundsTheSpareRoomAndHalvesItTowardZero)
{
    // 100 x 400 backdrop, zoom 0.5: x = 100 - 151 = -51 halves to -25 (not -26); y = 400 - 148.5 rounds
    // to 252 (not 251) and halves to 126.
    document.zoom = 0.5f;
    // With zoom 0.5 these give a 151 by 148.5 painting, which the comment above traces to -25,126.
    document.document.width = 302;
    document.document.height = 297;
    EXPECT_EQ(Run(8042, 3000000158), 0);
    EXPECT_EQ(document.log, (std::vector<std::string>{"ff00107a 0", "ff003023 -25,126", "ff00107a 1"}));

    // Without the document record the painting goes to (0, 0), still inside the bracket.
    document.log.clear();
    // The failed record query makes the executor use (0, 0) while still sending both bracket
    // messages with 0 and 1.
    document.documentAnswer = 6;
    EXPECT_EQ(Run(8042, 3000000158), 0);
    EXPECT_EQ(document.log, (std::vector<std::string>{"ff00107a 0", "ff003023 0,0", "ff00107a 1"}));
}

TEST_F(MenuCommandsTest, LayerSettingsLeaveTheBottomLayerAlone)
{
    // Layer 0 is the bottom layer; the three setting menus must send nothing for it, not even the
    // blend or relief record.
    document.currentLayer = 0;
    for (int32_t menu : {9037, 9038, 9039}) EXPECT_EQ(Run(menu, 3000000210), 0);
    EXPECT_TRUE(document.log.empty());
}

TEST_F(MenuCommandsTest, RecentPaintingsOpenOrReportAndDropAMissingFile)
{
    tztest::TempDir folder("recent");
    const std::string present = folder.Put("here.tzp", std::vector<uint8_t>{1, 2, 3});
    // Strips the 8 characters of "here.tzp" and appends "gone.tzp": a path in the same folder that
    // was never created.
    const std::string missing = present.substr(0, present.size() - 8) + "gone.tzp";
    document.recent = {present, missing};

    // A file that was deleted: the error, its entry leaves the list, nothing opens.
    EXPECT_EQ(Run(9034, 3000000290), 0);
    // Item 3000000290 maps to the second recent entry, the missing file, which is reported with
    // code 16 and detail text 13 and then removed by path.
    EXPECT_EQ(app.errors, (std::vector<std::string>{"16 text 13"}));
    EXPECT_EQ(document.log, (std::vector<std::string>{"ff001094 " + missing}));
    EXPECT_TRUE(backdrop->opened.empty());

    // A file that is there opens; one that fails to open is reported.
    app.errors.clear();
    document.log.clear();
    // Item 3000000289 maps to the first entry, which exists and goes to OpenPainting with its
    // path.
    EXPECT_EQ(Run(9034, 3000000289), 0);
    EXPECT_EQ(backdrop->opened, (std::vector<std::string>{present}));
    EXPECT_TRUE(app.errors.empty());
    backdrop->openAnswer = 17;
    EXPECT_EQ(Run(9034, 3000000289), 0);
    // An open failure of 17 is reported as code 6 with text 20, and the entry stays in the list,
    // so the document log stays empty.
    EXPECT_EQ(app.errors, (std::vector<std::string>{"6 text 20"}));
    EXPECT_TRUE(document.log.empty());
}

TEST_F(MenuCommandsTest, LayerItemsRunOnTheCurrentLayerAsThePanelRunsThem)
{
    const struct {
        int32_t menu;
        int64_t item;
        std::vector<std::string> document;
    } cases[] = {
        {9036, 3000000206, {"ff00100e 0", "ff001001 0"}},
        {9035, 3000000200, {"ff00100f 2"}},
        {9035, 3000000201, {"ff001013 2,3"}},
        {9035, 3000000204, {"ff001012 2,1"}},
        {9035, 3000000202, {"ff001011 2,1"}},
        {9036, 3000000203, {"ff001014 0"}},
    };
    // The layer items run only while the backdrop holds a layer panel; a default-built stack is
    // enough for them to act on layer 2.
    CTZ2LayerStack stack;
    backdrop->layerStack = &stack;
    for (const auto& c : cases) {
        document.log.clear();
        EXPECT_EQ(Run(c.menu, c.item), 0) << c.menu << " " << c.item;
        EXPECT_EQ(document.log, c.document) << c.menu << " " << c.item;
    }
    // Cleared before the local stack goes out of scope, since the backdrop outlives this test
    // body.
    backdrop->layerStack = nullptr;
    // Without the panel the items do nothing.
    document.log.clear();
    EXPECT_EQ(Run(9036, 3000000206), 0);
    EXPECT_TRUE(document.log.empty());
}

TEST_F(MenuCommandsTest, PaneThatCannotShowIsReported)
{
    // Neither pane exists yet, which counts as a failed showing (24).
    EXPECT_EQ(Run(9035, 3000000205), 0);
    EXPECT_EQ(Run(51790, 3000000261), 0);
    EXPECT_EQ(app.errors, (std::vector<std::string>{"24 text 74", "24 text 73"}));

    // A pane without its widgets answers 2: the paper controls report 24 whatever the cause, the
    // tracing controls the pane's own code.
    app.errors.clear();
    CTZ2Pane paper;
    CTZ2Pane tracing;
    backdrop->paperControls = &paper;
    backdrop->traceControls = &tracing;
    EXPECT_EQ(Run(9035, 3000000205), 0);
    EXPECT_EQ(Run(51790, 3000000261), 0);
    // Reset for the same reason as the layer stack: these panes are locals the backdrop must not
    // keep.
    backdrop->paperControls = nullptr;
    backdrop->traceControls = nullptr;
    EXPECT_EQ(app.errors, (std::vector<std::string>{"24 text 74", "2 text 73"}));
}

TEST_F(MenuCommandsTest, TheMenuBarRunsTheInstalledExecutor)
{
    // Registers an executor the menu bar runs for kMsgExecuteMenuCommand; the fixture's destructor
    // uninstalls it.
    CEKXMenuCommands::Install(&RecordLanguage);
    document.commandAnswer = 9;
    CMenuCommand undo{8041, 3000000106};
    EXPECT_EQ(bar.OnMessage(kMsgExecuteMenuCommand, nullptr, gMessageValue(&undo), kMessageCommand), 9);
    EXPECT_EQ(document.log, (std::vector<std::string>{"ff000007 0"}));
    // The language menu hands its item on as it is.
    CMenuCommand language{54200, 3000000040};
    EXPECT_EQ(bar.OnMessage(kMsgExecuteMenuCommand, nullptr, gMessageValue(&language), kMessageCommand), 0);
    // The item id is passed on unchanged, so the 32-bit cast of 3000000040 is what the callback
    // records.
    EXPECT_EQ(gLanguages, (std::vector<int32_t>{int32_t(3000000040u)}));
    EXPECT_EQ(gLanguageMenus, (std::vector<int32_t>{54200}));
    // So do the help menu's language rows, English to German; its other rows do not.
    gLanguages.clear();
    gLanguageMenus.clear();
    // Rows 408 to 410 are forwarded to the language callback while 407 and 411 are not, giving
    // three recorded calls in order.
    for (const uint32_t n : {408u, 409u, 410u, 407u, 411u}) {
        CMenuCommand row{8045, 3000000000 + n};
        EXPECT_EQ(bar.OnMessage(kMsgExecuteMenuCommand, nullptr, gMessageValue(&row), kMessageCommand), 0);
    }
    EXPECT_EQ(gLanguages, (std::vector<int32_t>{int32_t(3000000408u), int32_t(3000000409u), int32_t(3000000410u)}));
    EXPECT_EQ(gLanguageMenus, (std::vector<int32_t>{8045, 8045, 8045}));
    // The options reach the main window's backdrop.
    CMenuCommand sounds{8091, 3000000111};
    EXPECT_EQ(bar.OnMessage(kMsgExecuteMenuCommand, nullptr, gMessageValue(&sounds), kMessageCommand), 0);
    // Sound starts on in a new backdrop, so one toggle through the bar leaves it at 0 on the main
    // window's backdrop.
    EXPECT_EQ(backdrop->interfaceSoundsOn, 0);
}

} // namespace
