#include <gtest/gtest.h>

#include <initializer_list>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/document/CEKXBackbone.h"
#include "app/ui/panes/CTZ2Button.h"
#include "app/ui/panes/CTZ2MenuBar.h"
#include "app/ui/panes/gInterfaceLanguage.h"
#include "framework/core/gMessages.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/gImageResourceCache.h"
#include "framework/core/gFileTypes.h"
#include "framework/platform/ImageCodecs.h"
#include "framework/platform/SystemFonts.h"
#include "framework/shell/CTextList.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxEdWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/text/CTextRenderer.h"
#include "framework/widgets/text/gCFont.h"
#include "tests/support/PaneKit.h"

namespace {

const std::filesystem::path kResources = std::filesystem::path(TINTORA_SOURCE_DIR) / "resources";

// The shipped face and the shipped "Menu bar" section of the system resources, with the files
// they name found in the source tree; a recent-paintings list to fill; edits replace text.
std::string BarSource(const std::vector<std::pair<std::string, std::string>>& edits = {})
{
    std::ifstream in(kResources / "system.res.txt");
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    // The labels use the regular face only.
    const size_t fonts = text.find("font 5001");
    const size_t fontsEnd = text.find("font 5002");
    const size_t begin = text.find("# ---- Menu bar ----");
    const size_t end = text.find("# ---- end of menu bar ----");
    EXPECT_NE(begin, std::string::npos);
    std::string source = "version 2\n" + text.substr(fonts, fontsEnd - fonts) + text.substr(begin, end - begin) +
                         "\ntxlt 9034 \"RecentPaintings\"\n    flags 0\n";
    // No string table is loaded here: the titles show plain labels instead of their text ids.
    for (const auto& [from, to] : std::initializer_list<std::pair<std::string, std::string>>{
             {"item \"$3100000000\" 8040  # File", "item \"File\" 8040"},
             {"item \"$3100000001\" 8041  # Edit", "item \"Edit\" 8041"},
             {"item \"$3100000002\" 8042  # Tools", "item \"Tools\" 8042"},
             {"item \"$3100000003\" 8045  # Help", "item \"Help\" 8045"}}) {
        const size_t at = source.find(from);
        if (at != std::string::npos) source.replace(at, from.size(), to);
    }
    const std::string relative = "file \"";
    const std::string absolute = relative + kResources.string() + "/";
    for (size_t at = source.find(relative); at != std::string::npos; at = source.find(relative, at + absolute.size()))
        source.replace(at, relative.size(), absolute);
    for (const auto& [from, to] : edits) {
        const size_t at = source.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) source.replace(at, from.size(), to);
    }
    return source;
}

// The document target: answers the bar's queries from its fields and records its commands.
class FakeDocument : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t isCommand) override
    {
        if (!isCommand) {
            switch (message) {
            case kMsgZoom: *gMessagePointer<float>(value) = zoom; break;
            case kMsgCanUndo: *gMessagePointer<int32_t>(value) = canUndo; break;
            case kMsgCanRedo: *gMessagePointer<int32_t>(value) = canRedo; break;
            case kMsgRecentCount: *gMessagePointer<int32_t>(value) = int32_t(recent.size()); break;
            case kMsgRecentEntry: {
                auto* entry = gMessagePointer<RecentEntryRecord>(value);
                entry->path = gCString::FromUtf8(recent.at(size_t(entry->index)));
                break;
            }
            default: break;
            }
            return queryAnswer;
        }
        std::string entry = std::to_string(message);
        if (message == kMsgZoom) entry += " " + std::to_string(*gMessagePointer<float>(value));
        else entry += " " + std::to_string(value);
        commands.push_back(entry);
        return 0;
    }
    static std::string Command(uint32_t message, int64_t value) { return std::to_string(message) + " " + std::to_string(value); }
    static std::string ZoomCommand(float zoom) { return std::to_string(kMsgZoom) + " " + std::to_string(zoom); }

    float zoom = 1.0f;
    int32_t queryAnswer = 0;
    int32_t canUndo = 0;
    int32_t canRedo = 0;
    std::vector<std::string> recent;
    std::vector<std::string> commands;
};

std::vector<std::pair<int32_t, int64_t>> gExecuted;
int32_t RecordCommand(CTZ2MenuBar*, int32_t listId, int64_t itemId)
{
    gExecuted.emplace_back(listId, itemId);
    return 0;
}

// FreeType for the labels and the image readers for the background pieces, started before the
// stage loads the bar.
struct MediaSetup {
    MediaSetup()
    {
        (void)gInitFreeType();
        gBuildTextGammaTables(1.0f);
        EXPECT_EQ(gBuildImageFileTypes(), 0);
    }
    ~MediaSetup() { gFreeFileTypeTables(); }
    MediaSetup(const MediaSetup&) = delete;
    MediaSetup& operator=(const MediaSetup&) = delete;

    platform::FakeSystemFonts systemFonts;
    platform::ScopedService<platform::SystemFonts> installedFonts{systemFonts};
    platform::BuiltinImageCodecs codecs;
    platform::ScopedService<platform::ImageCodecs> codecScope{codecs};
};

// The bar on a 1000 x 600 window, created from source, with the document target answering.
struct BarRig {
    explicit BarRig(const std::string& source, int32_t windowWidth = 1000) : stage(source, windowWidth, 600)
    {
        // The program reads its resource file through an index, which gives text lists their ids.
        const tzres::CompileResult compiled = tzres::CompileResourceSource(source, "bar.res.txt", ".");
        const gCFRef ref(gCString::FromUtf8(folder.Put("bar.grf", compiled.bytes)));
        EXPECT_EQ(file.Open(&ref, gCFile::kAccessRead), 0);
        EXPECT_EQ(index.Build(&file), 0);
        gSetResourceFallback(kResourceFallbackApplication, &file, &index);
        gClearImageResourceCache();
        gSetBackboneTarget(&document);
        gExecuted.clear();
    }
    ~BarRig()
    {
        gSetMenuCommandExecutor(nullptr);
        gSetBackboneTarget(nullptr);
        // The widgets go before the controllers their handlers name.
        if (bar.root && bar.root->parent) (void)bar.root->parent->DeleteChild(bar.root, 0);
        gClearImageResourceCache();
    }
    BarRig(const BarRig&) = delete;
    BarRig& operator=(const BarRig&) = delete;

    CTZ2Control* Button(int32_t id)
    {
        for (int32_t i = 0; i < bar.buttons.Count(); ++i)
            if (bar.buttons[i]->GetControlId() == id) return bar.buttons[i];
        return nullptr;
    }
    CWidget* Widget(int32_t id) { return bar.root->FindById(id); }
    std::string Readout()
    {
        gCString text;
        EXPECT_EQ(static_cast<CTxWidget*>(bar.zoomReadout)->GetTextString(text), 0);
        return text.ToUtf8();
    }
    CTxEdWidget* Field() { return static_cast<CTxEdWidget*>(bar.zoomEditField); }
    std::string FieldText()
    {
        gCString text;
        EXPECT_EQ(Field()->GetTextString(text), 0);
        return text.ToUtf8();
    }
    int32_t Send(uint32_t message, gCCmdTarget* sender, int64_t value)
    {
        return bar.OnMessage(message, sender, value, kMessageCommand);
    }
    // The widths of the title labels after creation.
    int32_t WidestLabel()
    {
        int32_t widest = 0;
        for (int32_t i = 0; i < bar.titles.Count(); ++i)
            widest = std::max(widest, bar.titles[i]->GetWidget()->FindById(8023)->GetWidth());
        return widest;
    }

    MediaSetup media;
    tztest::PaneStage stage;
    tztest::TempDir folder{"bar"};
    gCFile file;
    gCResIndex index;
    FakeDocument document;
    CTZ2MenuBar bar;
};

class MenuBarTest : public ::testing::Test, public BarRig {
protected:
    MenuBarTest() : BarRig(BarSource()) {}
    void Create() { ASSERT_EQ(bar.Create(nullptr, nullptr), 0); }
};

TEST_F(MenuBarTest, CreationLaysTheBarOutFromTheShippedResource)
{
    Create();
    ASSERT_EQ(bar.titles.Count(), 4);
    const std::vector<int32_t> ids = {8040, 8041, 8042, 8045};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(bar.titles[i]->GetControlId(), ids[size_t(i)]);
        EXPECT_EQ(bar.titles[i]->GetWidget()->GetUserValue(0), ids[size_t(i)]);
    }
    const int32_t widest = WidestLabel();
    ASSERT_GT(widest, 0);
    const int32_t w = std::max(widest + 10, 56);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(bar.titles[i]->GetWidget()->GetWidth(), w);
        EXPECT_EQ(bar.titles[i]->GetWidget()->frameRect.left, 12 + i * (w + 2));
    }
    // Twice the title area around the centre piece (300 wide, room for the toolbox), centred in the
    // 1000-wide window.
    constexpr int32_t centre = 300;
    const int32_t width = 2 * (12 + 4 * w + 8) + centre;
    EXPECT_EQ(bar.root->GetWidth(), width);
    EXPECT_EQ(bar.root->frameRect.left, 500 - width / 2);
    EXPECT_EQ(bar.expandedX, float(500 - width / 2));
    EXPECT_EQ(bar.collapsedX, bar.expandedX);
    // Window buttons from the right end, 2 px apart; the zoom group at the centre piece's right end.
    EXPECT_EQ(Widget(8047)->frameRect.left, width - 32);
    EXPECT_EQ(Widget(8048)->frameRect.left, width - 54);
    EXPECT_EQ(Widget(8049)->frameRect.left, width - 76);
    const int32_t right = (width - centre) / 2 + centre;
    EXPECT_EQ(Widget(8060)->frameRect.left, right);
    // Undo and redo centred between the zoom group's end + 2 and the minimise group - 2.
    const int32_t a = right + 100 + 2;
    const int32_t limit = width - 78;
    EXPECT_EQ(Widget(8080)->frameRect.left, a + (limit - a) / 2 - 20);
    EXPECT_EQ(bar.buttons.Count(), 8);
    for (int32_t id : {8051, 8052, 8053, 8062, 8063, 8070, 8083, 8084}) EXPECT_NE(Button(id), nullptr) << id;
    EXPECT_EQ(static_cast<CTZ2Button*>(Button(8062))->hoverOpacity, 64.0f);
    EXPECT_EQ(static_cast<CTZ2Button*>(bar.titles[0])->hoverOpacity, 64.0f);
    EXPECT_EQ(Readout(), "100%");
    EXPECT_FALSE(Field()->IsShown());
    // The background: the shipped pieces are opaque along the bar.
    auto* face = static_cast<CImWidget*>(bar.root);
    ASSERT_EQ(face->DecompressImage(), 0);
    CImNav nav(face->GetImage(), nullptr);
    ASSERT_NE(nav.Row(0), nullptr);
    for (int32_t x : {0, 12, width / 2, width - 13, width - 1}) EXPECT_EQ(nav.Row(20)[x] >> 24, 0xFFu) << x;
}

TEST(MenuBar, TitlesAreAsWideAsTheWidestLabelPlusTenAndAtLeast56)
{
    const struct {
        const char* items;
        int32_t count;
    } cases[] = {
        {"    item \"A\" 8040\n", 1},
        {"    item \"I\" 8040\n    item \"Preferences and settings\" 8041\n    item \"Mid length\" 8042\n", 3},
    };
    for (const auto& c : cases) {
        const std::string original = "    item \"File\" 8040\n    item \"Edit\" 8041\n    item \"Tools\" 8042\n"
                                     "    item \"Help\" 8045\n";
        // A window wide enough for the bar at its full title width.
        BarRig rig(BarSource({{original, c.items}}), 1600);
        CTZ2MenuBar& b = rig.bar;
        ASSERT_EQ(b.Create(nullptr, nullptr), 0);
        ASSERT_EQ(b.titles.Count(), c.count);
        const int32_t widest = rig.WidestLabel();
        const int32_t w = c.count == 1 ? 56 : widest + 10;
        if (c.count > 1) {
            EXPECT_GT(widest + 10, 56);
        }
        for (int32_t i = 0; i < c.count; ++i) {
            EXPECT_EQ(b.titles[i]->GetWidget()->GetWidth(), w) << c.items;
            EXPECT_EQ(b.titles[i]->GetWidget()->frameRect.left, 12 + i * (w + 2)) << c.items;
        }
    }
    // The rule by itself: labels of 30, 60 and 40 give 70 (titles at 12, 84 and 156).
    EXPECT_EQ(CTZ2MenuBar::TitleWidth(60), 70);
    EXPECT_EQ(CTZ2MenuBar::TitleWidth(46), 56);
    EXPECT_EQ(CTZ2MenuBar::TitleWidth(47), 57);
}

// Long titles in a window too narrow for the bar right of the corner pane (the German titles at
// 1024 pixels): the titles give up padding until the bar fits, never more than their labels need.
TEST(MenuBar, TitlesNarrowUntilTheBarFitsRightOfTheCornerPane)
{
    const struct {
        const char* name;
        int32_t widest, room, width;
    } cases[] = {
        {"no window yet", 57, 0, 67},
        {"room enough", 57, 2000, 67},
        {"exactly enough", 57, 2 * (12 + 4 * 67 + 8) + 300, 67},
        {"German at 1024 x 768", 57, 1024 - 161, 65},
        {"short titles keep the minimum", 30, 1024 - 161, 56},
        {"no room at all: the labels stay whole", 57, 400, 59},
    };
    for (const auto& c : cases) {
        const int32_t w = CTZ2MenuBar::TitleWidthWithin(c.widest, 4, 300, c.room);
        EXPECT_EQ(w, c.width) << c.name;
        if (c.room > 0 && w > c.widest + 2) {
            EXPECT_LE(2 * (12 + 4 * w + 8) + 300, c.room) << c.name;
        }
    }
}

TEST(MenuBar, TheZoomFieldLowersItsTextForTheJapaneseInterface)
{
    const struct {
        gInterfaceLanguageSource language;
        float drop;
    } cases[] = {
        {nullptr, -1.0f},
        {[]() -> int64_t { return kTextLanguageJapanese; }, 8.0f},
    };
    for (const auto& c : cases) {
        gSetInterfaceLanguageSource(c.language);
        BarRig rig(BarSource());
        ASSERT_EQ(rig.bar.Create(nullptr, nullptr), 0);
        const float drop = rig.Field()->GetTextRenderer()->offsetY;
        if (c.drop < 0.0f) {
            EXPECT_NE(drop, 8.0f);
        } else {
            EXPECT_EQ(drop, c.drop);
        }
        gSetInterfaceLanguageSource(nullptr);
    }
}

TEST(MenuBar, CreationFailsForAMissingPieceWithItsCode)
{
    const struct {
        const char* from;
        const char* to;
        int32_t code;
    } cases[] = {
        {"imag 8003", "imag 18003", 24},
        {"txlt 8020", "txlt 18020", 22},
        {"cowg 8022", "cowg 18022", 24},
        {"wdgt 8060", "wdgt 18060", 24},
        {"wdgt 8049", "wdgt 18049", 24},
        {"tewg 8072", "tewg 18072", 24},
    };
    for (const auto& c : cases) {
        BarRig rig(BarSource({{c.from, c.to}}));
        EXPECT_EQ(rig.bar.Create(nullptr, nullptr), c.code) << c.from;
    }
}

TEST_F(MenuBarTest, TheReadoutShowsTheZoomAsAWholePercentage)
{
    Create();
    const struct {
        float zoom;
        const char* readout;
    } cases[] = {{1.0f, "100%"}, {0.333f, "33%"}, {0.125f, "12%"}, {0.135f, "14%"}, {8.0f, "800%"}, {0.05f, "5%"}};
    for (const auto& c : cases) {
        float zoom = c.zoom;
        EXPECT_EQ(Send(kMsgZoom, nullptr, gMessageValue(&zoom)), 0);
        EXPECT_EQ(Readout(), c.readout) << c.zoom;
    }
    // A new painting asks the document.
    document.zoom = 0.5f;
    EXPECT_EQ(Send(kMsgNewPainting, nullptr, 0), 0);
    EXPECT_EQ(Readout(), "50%");
}

TEST_F(MenuBarTest, TheZoomEditAppliesWhatWasTypedOnEnterOrTab)
{
    Create();
    const struct {
        const char* typed;
        int32_t key; // 0: a press outside the field
        bool applies;
        float zoom;
    } cases[] = {
        {"2500", 13, true, 8.0f},
        {"1", 13, true, 0.05f},
        {"12.5", 13, true, 0.125f},
        {"50", 9, true, 0.5f},
        {".5", 13, true, 0.05f},
        {"99999999999999999999999999999999999999999999999", 13, true, 8.0f},
        {"0.000000000000000000000000000000000000000000000001", 13, true, 0.05f},
        {"-20", 13, true, 0.05f},
        {"abc", 13, false, 0.0f},
        {"1,5", 13, false, 0.0f},
        {"", 13, false, 0.0f},
        {"50", 27, false, 0.0f},
        {"50", 0, false, 0.0f},
    };
    for (const auto& c : cases) {
        document.zoom = 1.0f;
        document.commands.clear();
        ASSERT_EQ(bar.BeginZoomEdit(), 0);
        EXPECT_TRUE(Field()->IsShown());
        EXPECT_EQ(FieldText(), "100");
        EXPECT_EQ(stage.backdrop->CaptureTopWidget(), Field());
        // Typing replaces the selected text.
        CWidget* handledBy = nullptr;
        if (*c.typed == 0) {
            ASSERT_EQ(Field()->DeleteChar(1), 0);
        }
        for (const char* p = c.typed; *p; ++p) {
            handledBy = nullptr;
            ASSERT_EQ(stage.backdrop->DispatchKeyDown(&handledBy, *p), 0);
        }
        EXPECT_EQ(FieldText(), c.typed);
        handledBy = nullptr;
        if (c.key) {
            ASSERT_EQ(stage.backdrop->DispatchKeyDown(&handledBy, c.key), 0);
        } else {
            const gCPoint far{5, 500};
            ASSERT_EQ(stage.backdrop->DispatchLButtonDown(&handledBy, &far), 0);
        }
        EXPECT_FALSE(Field()->IsShown()) << c.typed;
        EXPECT_EQ(stage.backdrop->captureStack.Count(), 0) << c.typed;
        std::vector<std::string> expected;
        if (c.applies)
            expected = {FakeDocument::Command(kMsgViewChange, 0), FakeDocument::ZoomCommand(c.zoom),
                        FakeDocument::Command(kMsgViewChange, 1)};
        EXPECT_EQ(document.commands, expected) << c.typed << " " << c.key;
    }
}

TEST_F(MenuBarTest, ClosingTheFieldLeavesOtherCapturesAlone)
{
    Create();
    CWidget other;
    ASSERT_EQ(stage.backdrop->CaptureWidget(&other), 0);
    EXPECT_EQ(bar.EndZoomEdit(1), 0);
    EXPECT_EQ(stage.backdrop->CaptureTopWidget(), &other);
    stage.backdrop->ReleaseCapture();
}

TEST_F(MenuBarTest, UndoAndRedoFollowTheHistory)
{
    Create();
    CTZ2Control* undo = Button(8083);
    CTZ2Control* redo = Button(8084);
    EXPECT_FALSE(undo->IsEnabled());
    EXPECT_FALSE(redo->IsEnabled());
    EXPECT_EQ(undo->GetWidget()->GetOpacity(), 48);
    EXPECT_EQ(redo->GetWidget()->GetOpacity(), 48);

    document.canUndo = 1;
    EXPECT_EQ(Send(kMsgHistoryChanged, nullptr, 0), 0);
    EXPECT_TRUE(undo->IsEnabled());
    EXPECT_FALSE(redo->IsEnabled());
    stage.Run(1000);
    EXPECT_EQ(undo->GetWidget()->GetOpacity(), 200);
    EXPECT_EQ(redo->GetWidget()->GetOpacity(), 48);

    document.canUndo = 0;
    EXPECT_EQ(Send(kMsgHistoryChanged, nullptr, 0), 0);
    EXPECT_FALSE(undo->IsEnabled());
    EXPECT_EQ(undo->GetWidget()->GetOpacity(), 48);
}

TEST_F(MenuBarTest, TheBarKeepsItsRelativePlaceWhenTheWindowIsResized)
{
    Create();
    const int32_t width = bar.root->GetWidth();
    const struct {
        int32_t startX;
        int32_t from;
        int32_t to;
        int32_t x;
    } cases[] = {
        {500 - width / 2, 1000, 2000, 1000 - width / 2}, // centred stays centred
        {1000 - width, 1000, 900, 900 - width},          // at the right end: kept inside
        {0, 1000, 2000, width - width / 2},
        {100, 1000, width - 50, 0}, // narrower than the bar: at the left end
        {100, 0, 1200, 600 - width / 2},
    };
    for (const auto& c : cases) {
        stage.backdrop->frameRect = {0, 0, c.from, 600};
        ASSERT_EQ(bar.root->SetX(c.startX, 0), 0);
        stage.backdrop->frameRect = {0, 0, c.to, 600};
        const gCPoint previous{c.from, 600};
        EXPECT_EQ(Send(kMsgPaneLayout, nullptr, gMessageValue(&previous)), 0);
        EXPECT_EQ(bar.root->frameRect.left, c.x) << c.startX << " " << c.to;
        EXPECT_EQ(bar.expandedX, float(c.x));
        EXPECT_EQ(bar.collapsedX, float(c.x));
    }
}

TEST_F(MenuBarTest, TheRecentListShowsAtMostTenPaintingsThenClearing)
{
    Create();
    const struct {
        std::vector<std::string> paths;
        std::vector<std::pair<std::string, int64_t>> rows; // before the separator and the clear item
    } cases[] = {
        {{}, {}},
        {{"/home/a/Sea.tzp", "/home/a/ \t", "rel/Sky.tzp"}, {{"Sea.tzp", 3000000289}, {"Sky.tzp", 3000000291}}},
        {std::vector<std::string>(15, "/p/x.tzp"), {}},
    };
    for (const auto& c : cases) {
        document.recent = c.paths;
        EXPECT_EQ(bar.BuildRecentFilesList(), int32_t(c.paths.size()));
        CTextList* list = CTextList::Acquire(9034, nullptr, nullptr);
        ASSERT_NE(list, nullptr);
        auto rows = c.rows;
        if (c.paths.size() == 15)
            for (int64_t i = 0; i < 10; ++i) rows.emplace_back("x.tzp", 3000000289 + i);
        ASSERT_EQ(list->Count(), int32_t(rows.size()) + 2);
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(list->GetText(int32_t(i)).ToUtf8(), rows[i].first);
            EXPECT_EQ(int64_t(uint32_t(list->GetID(int32_t(i)))), rows[i].second);
        }
        EXPECT_EQ(int64_t(uint32_t(list->GetID(int32_t(rows.size())))), 3000000083);
        EXPECT_EQ(int64_t(uint32_t(list->GetID(int32_t(rows.size()) + 1))), 3000000320);
    }
}

TEST_F(MenuBarTest, MessagesReachTheirOperations)
{
    Create();
    // Clicks of the bar's buttons.
    const struct {
        int32_t button;
        std::vector<std::string> commands;
    } clicks[] = {
        {8062, {FakeDocument::Command(kMsgZoomOut, 0)}},
        {8063, {FakeDocument::Command(kMsgZoomIn, 0)}},
        {8083, {FakeDocument::Command(kMsgUndo, 0)}},
        {8084, {FakeDocument::Command(kMsgRedo, 0)}},
    };
    for (const auto& c : clicks) {
        document.commands.clear();
        gCPoint at{1, 1};
        EXPECT_EQ(Send(kMsgControlReleased, Button(c.button), gMessageValue(&at)), 0);
        EXPECT_EQ(document.commands, c.commands) << c.button;
    }
    gCPoint at{1, 1};
    EXPECT_EQ(Send(kMsgControlReleased, Button(8051), gMessageValue(&at)), 0);
    EXPECT_EQ(stage.app.IsQuitting(), 1);
    EXPECT_EQ(Send(kMsgControlReleased, Button(8052), gMessageValue(&at)), 0);
    EXPECT_EQ(stage.backdrop->fullScreenToggles, 1);
    EXPECT_EQ(Send(kMsgControlReleased, Button(8070), gMessageValue(&at)), 0);
    EXPECT_TRUE(Field()->IsShown());
    ASSERT_EQ(bar.EndZoomEdit(0), 0);

    // Chosen items go to the program's executor; none installed answers 0.
    CMenuCommand command{8041, 3000000100};
    EXPECT_EQ(Send(kMsgExecuteMenuCommand, nullptr, gMessageValue(&command)), 0);
    gSetMenuCommandExecutor(&RecordCommand);
    EXPECT_EQ(Send(kMsgExecuteMenuCommand, nullptr, gMessageValue(&command)), 0);
    EXPECT_EQ(Send(kMsgExecuteMenuCommand, nullptr, 0), 0);
    // A popup that closed without a choice carries nothing out but lets go of the pressed title.
    bar.titles[1]->AnimatePress(1, 1, 0);
    EXPECT_EQ(Send(kMsgPopupItemChosen, nullptr, -1), 0);
    EXPECT_EQ(bar.titles[1]->GetState(), kPressIdle);
    EXPECT_EQ(gExecuted, (std::vector<std::pair<int32_t, int64_t>>{{8041, 3000000100}}));
    // A press on a title goes to the drop-down builder, which leaves other buttons to finish.
    EXPECT_EQ(Send(kMsgControlPressed, Button(8062), gMessageValue(&at)), 0);
    // Other messages are not the bar's, and the layout still follows.
    EXPECT_EQ(Send(0xFF00FFFF, nullptr, 0), 0);
}

TEST_F(MenuBarTest, NoticesAnswerZeroEvenWhenTheRefreshFails)
{
    Create();
    // A refresh that cannot ask the document must not pass for the bar's own answer (2 would end
    // the pane's handling).
    document.queryAnswer = 2;
    const float zoom = 2.0f;
    EXPECT_EQ(Send(kMsgNewPainting, nullptr, 0), 0);
    EXPECT_EQ(Send(kMsgZoom, nullptr, gMessageValue(&zoom)), 0);
    EXPECT_EQ(Send(kMsgHistoryChanged, nullptr, 0), 0);
    // A command carried out directly lets go of a pressed title as a chosen item does.
    bar.titles[2]->AnimatePress(1, 1, 0);
    CMenuCommand command{8042, 3000000158};
    EXPECT_EQ(Send(kMsgExecuteMenuCommand, nullptr, gMessageValue(&command)), 0);
    EXPECT_EQ(bar.titles[2]->GetState(), kPressIdle);
}

TEST_F(MenuBarTest, TitleAtFindsTheTitleUnderAPointOfTheWindow)
{
    Create();
    const gCRect frame = [&] {
        gCRect r = bar.titles[2]->GetWidget()->frameRect;
        bar.root->LocalToRootRect(r);
        return r;
    }();
    const struct {
        gCPoint point;
        int32_t id;
    } cases[] = {
        {{frame.left, frame.top}, 8042},
        {{(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2}, 8042},
        {{frame.right, frame.bottom}, 8042}, // edges count
        {{frame.right + 1, frame.top}, -1},  // the gap before the next title
        {{frame.left, frame.bottom + 1}, -1},
        {{-100, -100}, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(bar.TitleAt(c.point), c.id) << c.point.x << "," << c.point.y;
}

TEST_F(MenuBarTest, TheTabTogglesOnAClickAndDragsTheBarSideways)
{
    Create();
    ASSERT_EQ(bar.SetCollapsed(0, 0), 0);
    const gCRect tab = [&] {
        gCRect r = bar.tab->frameRect;
        bar.root->LocalToRootRect(r);
        return r;
    }();
    const int32_t x = bar.root->frameRect.left;
    const int32_t px = (tab.left + tab.right) / 2;
    const int32_t py = tab.top + 2;
    const int32_t width = bar.root->GetWidth();
    const struct {
        std::vector<int32_t> path; // pointer x while held, the last one where it is released
        bool toggles;
        int32_t x;
    } cases[] = {
        {{px + 4, px - 4, px + 3}, true, x},
        {{px + 5, px + 15, px + 35}, false, x + 30},       // the drag begins at +5
        {{px - 5, px - 2005, px - 2005}, false, 0}, // held at the left end
        {{px + 5, px + 2005, px + 2005}, false, 1000 - width},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(bar.root->SetX(x, 0), 0);
        ASSERT_EQ(bar.SetCollapsed(0, 0), 0);
        stage.app.index = 0;
        stage.app.steps.clear();
        stage.app.steps.push_back({px, py, true});
        for (size_t i = 0; i < c.path.size(); ++i)
            stage.app.steps.push_back({c.path[i], py, i + 1 < c.path.size()});
        CWidget* handledBy = nullptr;
        const gCPoint press{px, py};
        ASSERT_EQ(stage.backdrop->DispatchLButtonDown(&handledBy, &press), 0);
        EXPECT_EQ(handledBy, bar.tab);
        EXPECT_EQ(stage.backdrop->captureStack.Count(), 0);
        EXPECT_EQ(bar.collapsed, c.toggles ? 1 : 0);
        EXPECT_EQ(bar.root->frameRect.left, c.x);
    }
}

// The tab from its press to where the button came up, as a busy program finds it: a drag keeps its
// whole way past the slack (the bar does not jump, however far the first move the program saw went),
// and a press without a drag toggles by where the button came up, though the pointer went on since.
TEST_F(MenuBarTest, TheTabRunsFromItsPressToWhereTheButtonCameUp)
{
    Create();
    tztest::QueuedPointerWindow window(stage.app, stage.services);
    ASSERT_TRUE(window.made);
    const int32_t x = 100;
    ASSERT_LE(x + 55, 1000 - bar.root->GetWidth());
    bar.expandedX = bar.collapsedX = float(x); // where the bar rests
    ASSERT_EQ(bar.SetCollapsed(0, 0), 0);
    // The window lies at the screen's origin.
    gCRect tab = bar.tab->frameRect;
    bar.root->LocalToRootRect(tab);
    const gCPoint press{(tab.left + tab.right) / 2, tab.top + 2};
    const int32_t below = tab.bottom - press.y + 10; // off the tab, though it is nudged down 3
    const struct {
        const char* what;
        std::vector<gCPoint> way; // from the press, the last one where the button came up
        gCPoint beyond;           // where the pointer has gone on to, from the press
        bool toggles;
        int32_t x;
    } cases[] = {
        {"a drag right", {{0, 0}, {40, 0}, {50, 0}, {60, 0}}, {90, 0}, false, x + 55},
        {"a drag left", {{0, 0}, {-40, 0}, {-60, 0}}, {-90, 0}, false, x - 55},
        {"a click, the pointer gone off the tab", {{0, 0}, {2, 0}, {3, 0}}, {3, 300}, true, x},
        {"released off the tab, the pointer back on it", {{0, 0}, {2, 0}, {3, below}}, {0, 0}, false, x},
    };
    for (const auto& c : cases) {
        for (bool queued : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (queued ? ", all queued" : ", first move taken"));
            ASSERT_EQ(bar.root->SetX(x, 0), 0);
            ASSERT_EQ(bar.SetCollapsed(0, 0), 0);
            std::vector<gCPoint> way;
            for (gCPoint d : c.way) way.push_back(press + d);
            const gCPoint beyond = press + c.beyond;
            tztest::ScriptBusyDrag(stage.app, window, way, beyond, queued);
            CWidget* handledBy = nullptr;
            ASSERT_EQ(stage.backdrop->DispatchLButtonDown(&handledBy, &press), 0);
            EXPECT_EQ(handledBy, bar.tab);
            EXPECT_EQ(bar.collapsed, c.toggles ? 1 : 0);
            EXPECT_EQ(bar.root->frameRect.left, c.x);
        }
    }
    window.Drain();
}

} // namespace
