// The start on the fake window system: the command line, the failure roads (the backdrop is never
// leaked nor left as a target), the splash and its logo, the first painting and the splash wait.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/canvas/CCanvas.h"
#include "app/document/CEKXBackbone.h"
#include "app/paint/CProjectInfo.h"
#include "app/startup/CEKXApp.h"
#include "app/ui/backdrop/CEKXBackdrop.h"
#include "app/ui/backdrop/CTZ2About.h"
#include "app/startup/gStartupTexts.h"
#include "devtools/ResCompiler.h"
#include "framework/core/gCResIndex.h"
#include "framework/core/gFileTypes.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/platform/Clipboard.h"
#include "framework/platform/Clock.h"
#include "framework/shell/CWindowBase.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "tests/framework/shell/ShellDoubles.h"
#include "tests/support/ImageFiles.h"
#include "tests/app/ui/panes/ShippedResources.h"
#include "tests/support/StartupKit.h"

namespace {

// The least system resource file a start needs: the backdrop with its canvas view and notices, and
// the splash with its two texts. The panes the backdrop makes come from the shipped source
// (PaneSections).
constexpr const char* kSystemSource = R"(version 2

cowg 5 "canvas_view"
    xsiz 0
    ysiz 0
    xszr 1
    yszr 1
    colr 0xFF3C4650

wdgt 3 "interface_notice"
    xsiz 10
    ysiz 10

wdgt 11 "hidden_layer_notice"
    xsiz 10
    ysiz 10

bkdp 1 "Tintora"
    xsiz 640
    ysiz 480
    colr 0xFF3C4650
    hier "hidden_layer_notice" wdgt "interface_notice" wdgt "canvas_view" cowg

txwg 108202 "splash_title"
    xpos 20
    ypos 100
    xsiz 200
    ysiz 30
    text "Tintora"

txwg 108203 "splash_line"
    xpos 20
    ypos 140
    xsiz 200
    ysiz 20
    text "Painting"

imwg 108201 "splash"
    xsiz 480
    ysiz 300
    colr 0xFF808890
    hier "splash_title" txwg "splash_line" txwg
)";

// The shipped trees of the panes the backdrop makes at start.
std::string PaneSections()
{
    return tztest::ShippedSections("system.res.txt", {"Controls", "Dial and radial selector", "Prompts: string and save prompts",
                                                      "Prompts: numeric entry, update prompt and progress pane",
                                                      "Popup menus", "Menu bar", "Busy pane",
                                                      "Layer information and tracing", "Tool controls and toolbox",
                                                      "Tool picker", "Layer stack",
                                                      "Clean brush and floating colour well", "Colour picker",
                                                      "Grain picker", "Paper panes", "Paper settings pane",
                                                      "New painting"});
}

tztest::Bytes Compile(const std::string& source)
{
    const tzres::CompileResult r = tzres::CompileResourceSource(source, "test.res.txt", ".");
    EXPECT_TRUE(r.ok) << r.error;
    return r.bytes;
}

// Counts the backdrops alive, so that every failure road can show it deleted its own.
class CountedBackdrop : public CEKXBackdrop {
public:
    CountedBackdrop() { ++live; }
    ~CountedBackdrop() override { --live; }
    static inline int live = 0;
};

// A backbone that records the paintings it is asked to open or make and answers opens as told; an
// open it answers with 0 binds the document to the request's name and file, as a read does.
class RecordingBackbone : public CEKXBackbone {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override
    {
        if (message == kMsgOpenDocument || message == kMsgNewPainting) {
            const auto* record = gMessagePointer<CProjectInfo>(value);
            requests.push_back(Request{message, record->file.GetFullPath().ToUtf8(), record->name.ToUtf8(),
                                       record->width, record->height, record->unit});
            if (message == kMsgOpenDocument) {
                if (openResult == kResultSuccess) {
                    GetDocument().name = record->name;
                    GetDocument().file = record->file;
                }
                return openResult;
            }
        }
        return CEKXBackbone::OnMessage(message, sender, value, isCommand);
    }
    struct Request {
        uint32_t message = 0;
        std::string file;
        std::string name;
        int32_t width = 0;
        int32_t height = 0;
        int32_t unit = 0;
    };
    std::vector<Request> requests;
    int32_t openResult = kResultSuccess;
};

class StartApp : public tztest::StartupApp {
public:
    using CEKXApp::AddProviderLogo;
    using CEKXApp::SizeSplashTexts;

    CEKXBackdrop* NewBackdrop() override
    {
        if (!makeBackdrop) return nullptr;
        auto* made = new CountedBackdrop();
        made->newPaintingUnit = unit;
        return made;
    }
    CEKXBackbone* NewBackbone() override
    {
        if (!makeBackbone) return nullptr;
        recording = new RecordingBackbone();
        recording->openResult = openResult;
        return recording;
    }
    // The resource file the backdrop and the splash come from.
    void OpenSystemResources(const std::string& path)
    {
        gCFRef file(gCString::FromUtf8(path));
        ASSERT_EQ(systemResourceFile.Open(&file, gCFile::kAccessRead), kResultSuccess);
        ASSERT_EQ(systemResourceIndex.Build(&systemResourceFile), kResultSuccess);
        // As the application's initialisation does: the panes load from the same file.
        gSetResourceFallback(kResourceFallbackApplication, &systemResourceFile, &systemResourceIndex);
    }

    bool IsPrimaryButtonHeld() override { return buttonHeld; }

    bool buttonHeld = false;
    bool makeBackdrop = true;
    bool makeBackbone = true;
    int32_t unit = 0;
    int32_t openResult = kResultSuccess;
    RecordingBackbone* recording = nullptr;
};

struct StartFixture : ::testing::Test {
    tztest::ShellServices services;
    platform::FakeClock clock{1000};
    platform::ScopedService<platform::Clock> clockScope{clock};
    platform::LocalClipboard clipboard;
    platform::ScopedService<platform::Clipboard> clipboardScope{clipboard};
    tztest::StartupFolders folders;
    StartApp app;

    void SetUp() override
    {
        ASSERT_EQ(gBuildImageFileTypes(), kResultSuccess);
        CountedBackdrop::live = 0;
        systemGrf = folders.PutResource("system.grf", Compile(kSystemSource + PaneSections()));
        (void)app.stringTable.ids.Add(gStartupTextId(kTextNewPaintingName));
        (void)app.stringTable.texts.Add(gCString(u"Untitled"));
        // Every result code has an error box caption.
        for (int32_t code = 0; code < kResultCodeCount; ++code) {
            (void)app.stringTable.ids.Add(gStartupTextId(kTextErrorCaptionBase + code));
            (void)app.stringTable.texts.Add(gCString(u"Caption"));
        }
    }
    void TearDown() override
    {
        while (gWindowList().Count() > 0) delete gWindowList()[gWindowList().Count() - 1];
        gSetBackdropTarget(nullptr);
        gSetResourceFallback(kResourceFallbackApplication, nullptr, nullptr);
        EXPECT_EQ(CountedBackdrop::live, 0);
    }
    std::vector<std::string> BoxTexts()
    {
        std::vector<std::string> texts;
        for (const auto& shown : folders.Boxes().shown) texts.push_back(shown.text);
        return texts;
    }
    std::string systemGrf;
};

TEST(CEKXAppStartText, CommandLineIsTrimmedToOnePath)
{
    const struct {
        const char16_t* given;
        const char16_t* path;
    } cases[] = {
        {u" \"/home/ann/My painting.tzp\"", u"/home/ann/My painting.tzp"},
        {u"\t\"/a.tzp\" \r\n", u"/a.tzp"},
        {u" \"/a.tzp\" \"/b.tzp\"", u"/a.tzp\" \"/b.tzp"}, // two paths stay one unusable text
        {u"", u""},
        {u" \"-rm\"", u"-rm"},
    };
    for (const auto& c : cases) EXPECT_EQ(CEKXApp::TrimCommandLine(gCString(c.given)).View(), std::u16string_view(c.path));
}

TEST(CEKXAppStartText, LogoIsFittedIntoItsBox)
{
    const struct {
        int32_t w, h, width, height, x, y;
    } cases[] = {
        {310, 55, 155, 28, 11, 24},
        {100, 100, 55, 55, 11, 11},
        {62, 22, 155, 55, 11, 11}, // smaller than the box: enlarged
    };
    for (const auto& c : cases) {
        const CEKXApp::CLogoPlacement p = CEKXApp::FitLogo(c.w, c.h);
        EXPECT_EQ(p.width, c.width) << c.w << "x" << c.h;
        EXPECT_EQ(p.height, c.height) << c.w << "x" << c.h;
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
}

TEST_F(StartFixture, FailureRoadsDeleteTheBackdropAndReport)
{
    // No backdrop object.
    app.makeBackdrop = false;
    EXPECT_EQ(app.OnStart(gCString()), kResultCreateFailed);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Error creating the Backdrop."});

    // A resource file without the backdrop: the loader's code, and the backdrop is gone again.
    app.makeBackdrop = true;
    const std::string other = folders.PutResource("other.grf", Compile("version 2\n\ncowg 7 \"lonely\"\n    xsiz 4\n"));
    app.OpenSystemResources(other);
    const int32_t loaded = app.OnStart(gCString());
    EXPECT_NE(loaded, kResultSuccess);
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts().back(), "Error getting Tintora Backdrop from resources.");
    EXPECT_EQ(CountedBackdrop::live, 0);
}

TEST_F(StartFixture, LaterFailuresLeaveNoBackdropBehind)
{
    app.OpenSystemResources(systemGrf);

    app.makeBackbone = false;
    EXPECT_EQ(app.OnStart(gCString()), kResultCreateFailed);
    EXPECT_EQ(CountedBackdrop::live, 0);
    EXPECT_TRUE(folders.Boxes().shown.empty());

    // The splash's file gone from the folder: 22, and no target names the deleted backdrop.
    app.makeBackbone = true;
    std::filesystem::rename(systemGrf, systemGrf + ".away");
    EXPECT_EQ(app.OnStart(gCString()), kResultResourceNotFound);
    EXPECT_EQ(CountedBackdrop::live, 0);
    EXPECT_EQ(gGetBackdropTarget(), nullptr);
    std::filesystem::rename(systemGrf + ".away", systemGrf);

    // A file without the splash widget.
    (void)folders.PutResource("system.grf", Compile("version 2\n\ncowg 9 \"nothing\"\n    xsiz 4\n"));
    EXPECT_EQ(app.OnStart(gCString()), kResultResourceNotFound);
    EXPECT_EQ(CountedBackdrop::live, 0);
}

TEST_F(StartFixture, MainWindowThatCannotBeMadeClearsTheTarget)
{
    app.OpenSystemResources(systemGrf);
    services.windows.refuseCreate = true;
    EXPECT_NE(app.OnStart(gCString()), kResultSuccess);
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts().back(), "Error creating a new Tintora window.");
    EXPECT_EQ(gGetBackdropTarget(), nullptr);
}

TEST_F(StartFixture, StartMakesAPaintingOfTheWindowsSizeAndWaits)
{
    app.OpenSystemResources(systemGrf);
    app.unit = 2;
    const uint32_t before = clock.Milliseconds();
    ASSERT_EQ(app.OnStart(gCString()), kResultSuccess);
    EXPECT_GE(clock.Milliseconds() - before, 2000u);

    CWindowBase* main = CAppBase::GetMainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main->root, nullptr);
    EXPECT_EQ(gGetBackdropTarget(), gBackdropOf(main));
    EXPECT_EQ(gGetBackboneTarget(), app.GetBackbone());
    EXPECT_EQ(main->touchFlag, 1);
    EXPECT_EQ(app.heartbeatEnabled, 1);
    EXPECT_NE(gBackdropOf(main)->FindById(5), nullptr);
    // The about pane reads the application's language.
    app.languageCode = gCString(u"DE");
    EXPECT_EQ(CTZ2About::LanguageCode().ToUtf8(), "DE");
    EXPECT_EQ(app.GetLayerClipboardFormat(), clipboard.RegisterFormat("TZ25LayerClipboardFormat"));
    EXPECT_NE(app.GetLayerClipboardFormat(), 0u);
    // The layer stack sees a layer on the clipboard in that format.
    int32_t available = -1;
    ASSERT_EQ(app.SendToBackbone(kMsgLayerClipboardAvailable, &app, gMessageValue(&available)), kResultSuccess);
    EXPECT_EQ(available, 0);
    ASSERT_EQ(clipboard.SetBlocks({{app.GetLayerClipboardFormat(), {1, 2, 3}}}), kResultSuccess);
    ASSERT_EQ(app.SendToBackbone(kMsgLayerClipboardAvailable, &app, gMessageValue(&available)), kResultSuccess);
    EXPECT_EQ(available, 1);

    ASSERT_EQ(app.recording->requests.size(), 1u);
    const RecordingBackbone::Request& made = app.recording->requests[0];
    EXPECT_EQ(made.message, kMsgNewPainting);
    EXPECT_EQ(made.width, main->root->GetWidth());
    EXPECT_EQ(made.height, main->root->GetHeight());
    EXPECT_EQ(made.name, "Untitled");
    EXPECT_EQ(made.unit, 2);
}

// The rest of a render that showed the view first is done a piece a tick, but not while a drag holds
// the button: the program then sleeps until the release instead of ticking for nothing.
TEST_F(StartFixture, PendingPiecesWaitForTheButtonWithoutTicking)
{
    app.OpenSystemResources(systemGrf);
    ASSERT_EQ(app.OnStart(gCString()), kResultSuccess);
    CCanvas* canvas = app.GetBackbone() ? app.GetBackbone()->GetCanvas() : nullptr;
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(canvas->image, nullptr);
    ASSERT_GT(canvas->width, 2);
    canvas->pendingStepPixels = 1;
    canvas->pendingRender.Set({0, 0, canvas->width, canvas->height}, {0, 0, canvas->width, 1});
    const int64_t pending = canvas->pendingRender.Pixels();
    ASSERT_GT(pending, 0);

    app.buttonHeld = true;
    EXPECT_EQ(app.OnNextTickDue(), CAppBase::kNoTickDue);
    ASSERT_EQ(app.OnIdle(), kResultSuccess);
    EXPECT_EQ(canvas->pendingRender.Pixels(), pending) << "a piece was rendered under the held button";

    app.buttonHeld = false;
    EXPECT_EQ(app.OnNextTickDue(), 0u);
    ASSERT_EQ(app.OnIdle(), kResultSuccess);
    EXPECT_LT(canvas->pendingRender.Pixels(), pending);
    canvas->pendingRender.Clear();
    EXPECT_EQ(app.OnNextTickDue(), CAppBase::kNoTickDue);
}

TEST_F(StartFixture, SplashWaitSurvivesTheCounterWrapping)
{
    app.OpenSystemResources(systemGrf);
    clock.Advance(0xFFFFFFFFu - 1000u - 500u); // 500 ms before the counter wraps
    const uint32_t before = clock.Milliseconds();
    ASSERT_EQ(app.OnStart(gCString()), kResultSuccess);
    const uint32_t waited = clock.Milliseconds() - before;
    EXPECT_GE(waited, 2000u);
    EXPECT_LT(waited, 2100u);
}

TEST_F(StartFixture, CommandLinePaintings)
{
    const std::string painting = folders.Dir().Path().string() + "/My painting.tzp";
    const std::string restart = folders.Support().string() + "/TZRestart.tzp";
    const struct {
        std::string commandLine;
        int32_t openResult;
        bool supportFolder;
        std::string opened; // empty: no open is tried
        bool reported;      // the failed open reaches the error reporter
    } cases[] = {
        {" \"" + painting + "\"", kResultSuccess, true, painting, false},
        {" \"" + painting.substr(0, painting.size() - 4) + ".TZP\"", kResultSuccess, true,
         painting.substr(0, painting.size() - 4) + ".TZP", false},
        // Read in part: the backbone kept what it read and said so; no new painting replaces it.
        {" \"" + painting + "\"", kResultHandled, true, painting, false},
        {" \"" + painting + "\" \"" + painting + "\"", kResultFileNotFound, true,
         painting + "\" \"" + painting, true},
        {" \"-rm\"", kResultFileNotFound, true, restart, false}, // a missing restart painting is silent
        {" \"-rm\"", kResultFileNotFound, false, "", false},     // no support folder: an ordinary argument
        {" \"-RM\"", kResultSuccess, true, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        app.OpenSystemResources(systemGrf);
        app.openResult = c.openResult;
        const std::string data = folders.Shell().appDataFolder;
        if (!c.supportFolder) folders.Shell().appDataFolder.clear();
        folders.Boxes().shown.clear();
        ASSERT_EQ(app.OnStart(gCString::FromUtf8(c.commandLine)), kResultSuccess);
        folders.Shell().appDataFolder = data;

        const auto& requests = app.recording->requests;
        ASSERT_FALSE(requests.empty());
        if (c.opened.empty()) {
            EXPECT_EQ(requests[0].message, kMsgNewPainting);
        } else {
            EXPECT_EQ(requests[0].message, kMsgOpenDocument);
            EXPECT_EQ(requests[0].file, c.opened);
            if (c.openResult == kResultSuccess) {
                EXPECT_EQ(requests[0].name, "My painting");
            }
            // A failed open is followed by a new painting.
            const bool kept = c.openResult == kResultSuccess || c.openResult == kResultHandled;
            EXPECT_EQ(requests.back().message, kept ? kMsgOpenDocument : kMsgNewPainting);
        }
        EXPECT_EQ(!folders.Boxes().shown.empty(), c.reported);
        // The report names the file that did not open.
        if (c.reported && !folders.Boxes().shown.empty())
            EXPECT_NE(folders.Boxes().shown[0].text.find(c.opened), std::string::npos) << folders.Boxes().shown[0].text;
        while (gWindowList().Count() > 0) delete gWindowList()[gWindowList().Count() - 1];
        CAppBase::SetMainWindow(nullptr);
    }
}

// A plain start opens the painting a session end left behind, under its own name and bound to its
// own file (or none), changed; the restart files then go. A failed open keeps them for the next start.
TEST_F(StartFixture, APlainStartTakesUpTheRestartPainting)
{
    const std::filesystem::path restart = folders.Support() / "TZRestart.tzp";
    const std::filesystem::path note = folders.Support() / "TZRestart.txt";
    const std::string painting = folders.Dir().Path().string() + "/Other.tzp";
    const struct {
        const char* what;
        std::string commandLine;
        const char* noteText; // null: no note
        int32_t openResult;
        std::string opened;   // the file of the first request
        std::string name;     // the request's and then the painting's name
        std::string file;     // the painting's file afterwards ("": none)
        bool kept;            // the restart files are still there
    } cases[] = {
        {"with its note", "", "Harbour\n/home/u/Harbour.tzp\n", kResultSuccess, restart.string(), "Harbour",
         "/home/u/Harbour.tzp", false},
        {"never saved", "", "Untitled\n\n", kResultSuccess, restart.string(), "Untitled", "", false},
        {"without a note", "", nullptr, kResultSuccess, restart.string(), "TZRestart", "", false},
        {"unreadable", "", "Harbour\n/home/u/Harbour.tzp\n", kResultInvalidFile, restart.string(), "Harbour", "",
         true},
        {"a painting named", painting, "Harbour\n/home/u/Harbour.tzp\n", kResultSuccess, painting, "Other",
         painting, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::create_directories(folders.Support());
        std::ofstream(restart) << "painting";
        std::filesystem::remove(note);
        if (c.noteText) std::ofstream(note) << c.noteText;
        app.OpenSystemResources(systemGrf);
        app.openResult = c.openResult;
        ASSERT_EQ(app.OnStart(gCString::FromUtf8(c.commandLine)), kResultSuccess);
        const auto& requests = app.recording->requests;
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests[0].message, kMsgOpenDocument);
        EXPECT_EQ(requests[0].file, c.opened);
        EXPECT_EQ(requests[0].name, c.name);
        EXPECT_TRUE(folders.Boxes().shown.empty() || c.openResult != kResultSuccess);
        if (c.openResult == kResultSuccess) {
            const CProjectInfo& document = app.recording->GetDocument();
            EXPECT_EQ(document.name.ToUtf8(), c.name);
            EXPECT_EQ(document.file.IsSet() ? document.file.FullPath().ToUtf8() : "", c.file);
            EXPECT_EQ(document.modified, c.commandLine.empty() ? 1 : 0);
        }
        EXPECT_EQ(std::filesystem::exists(restart), c.kept);
        while (gWindowList().Count() > 0) delete gWindowList()[gWindowList().Count() - 1];
        CAppBase::SetMainWindow(nullptr);
    }
}

TEST_F(StartFixture, SplashTextsTakeTheLanguagesSize)
{
    app.OpenSystemResources(systemGrf);
    const struct {
        int64_t language;
        float size; // 0: the resource's own size
    } cases[] = {
        {kTextLanguageFrench, 16.0f},
        {kTextLanguageGerman, 16.0f},
        {kTextLanguageJapanese, 14.0f},
        {kTextLanguageEnglish, 0.0f},
    };
    for (const auto& c : cases) {
        gCFile file;
        gCFRef path(gCString::FromUtf8(systemGrf));
        ASSERT_EQ(file.Open(&path, gCFile::kAccessRead), kResultSuccess);
        CImWidget* splash = CImWidget::CreateByID(108201, &file, nullptr);
        ASSERT_NE(splash, nullptr);
        auto* title = dynamic_cast<CTxWidget*>(splash->FindById(108202));
        auto* line = dynamic_cast<CTxWidget*>(splash->FindById(108203));
        ASSERT_TRUE(title && line);
        const float own = title->GetPointSize();
        StartApp::SizeSplashTexts(splash, c.language);
        EXPECT_EQ(title->GetPointSize(), c.size > 0.0f ? c.size : own) << c.language;
        EXPECT_EQ(line->GetPointSize(), c.size > 0.0f ? c.size : own) << c.language;
        delete splash;
    }
}

TEST_F(StartFixture, ProviderLogoSitsAtTheTopLeft)
{
    CWidget splash;
    ASSERT_EQ(splash.SetSize(480, 300, 0), kResultSuccess);
    // No provider file: no logo.
    StartApp::AddProviderLogo(&splash);
    EXPECT_EQ(splash.GetChildCount(), 0);

    // A wide logo of 310 x 55.
    tztest::TempDir art("logo");
    const std::vector<uint8_t> resource = imagefiles::PngResource(310, 55); // count, then the PNG
    (void)art.Put("logo.png", tztest::Bytes(resource.begin() + 4, resource.end()));
    const tzres::CompileResult provider =
        tzres::CompileResourceSource("imag 1 \"OEM_LogoIm\"\n    file \"logo.png\"\n", "provider.res.txt", art.Path());
    ASSERT_TRUE(provider.ok) << provider.error;
    (void)folders.PutResource("provider.grf", provider.bytes);
    StartApp::AddProviderLogo(&splash);
    ASSERT_EQ(splash.GetChildCount(), 1);
    CWidget* logo = splash.GetChild(0);
    EXPECT_EQ(logo->GetWidth(), 155);
    EXPECT_EQ(logo->GetHeight(), 28);
    EXPECT_EQ(logo->GetPosition().x, 11);
    EXPECT_EQ(logo->GetPosition().y, 24);
}

} // namespace
