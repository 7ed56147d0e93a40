// The application object's run and end: the files its initialisation reads, the save question before
// quitting or closing, dropped files, the restart painting, the ink notice, the tablet notice and the
// support folder.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/canvas/CCanvas.h"
#include "app/document/CEKXBackbone.h"
#include "app/paint/CProjectInfo.h"
#include "app/startup/CEKXApp.h"
#include "app/ui/backdrop/CEKXBackdrop.h"
#include "app/document/gUserSupportFolder.h"
#include "app/startup/gStartupTexts.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/platform/EventQueue.h"
#include "framework/platform/InputState.h"
#include "framework/platform/NativeWindow.h"
#include "framework/platform/TabletSource.h"
#include "framework/shell/CWinWindow.h"
#include "framework/shell/gCTablet.h"
#include "tests/framework/shell/ShellDoubles.h"
#include "tests/support/BundledFonts.h"
#include "tests/support/DocumentPaintingFile.h"
#include "tests/support/StartupKit.h"
#include "tests/support/WidgetTrees.h"

namespace {

using tztest::Bytes;
using tztest::StringFile;

// The application with its error boxes recorded as (code, detail).
class RecordingApp : public tztest::StartupApp {
public:
    int32_t ShowErrorMessage(int32_t code, gCString detail) override
    {
        errors.push_back(std::to_string(code) + " " + detail.ToUtf8());
        return 0;
    }
    std::vector<std::string> errors;
};

// A resource file of font chunks {id, name}, each holding the bundled regular face.
Bytes FontFile(const std::vector<std::pair<int32_t, std::u16string>>& fonts)
{
    const Bytes face = tztest::ReadWholeFile(std::string(TINTORA_SOURCE_DIR) + "/resources/fonts/LiberationSans-Regular.ttf");
    tztest::GrfBuilder grf;
    grf.Version(2);
    for (const auto& [id, name] : fonts) {
        Bytes data;
        tztest::PutU32(data, uint32_t(face.size()));
        data.insert(data.end(), face.begin(), face.end());
        grf.Chunk(tztest::FourCC("font"), id, name, data);
    }
    return grf.bytes;
}

// ---- Initialise: the files it reads and the order it looks for them ---------------------------------

// A program folder with a system resource file and one installed language, the user's own (so the
// choice settles on it), and an application to initialise.
struct StartupRun {
    StartupRun()
    {
        tztest::GrfBuilder system;
        system.Version(2);
        folders.PutResource("system.grf", system.bytes);
        std::filesystem::create_directories(folders.ResourcesFolder() / "Languages" / "EN");
        app.userLanguage = 0;
    }
    std::string Text(int64_t id) const { return app.GetString(gStartupTextId(id), 0).ToUtf8(); }
    // The language's system string file, which the base's initialisation loads, with a copy in the
    // Resources folder for when no language is chosen.
    void PutSystemStrings(const std::vector<tztest::StringRecord>& records) const
    {
        folders.PutResource("Languages/EN/system.gsf", StringFile(records));
        folders.PutResource("system.gsf", StringFile(records));
    }

    tztest::StartupFolders folders;
    RecordingApp app;
};

TEST(Initialise, VersionAndSystemStringFilesAreBothRequired)
{
    struct Case {
        const char* what;
        bool version;
        bool systemStrings;
        int32_t result;
    };
    const Case cases[] = {
        {"both present", true, true, kResultSuccess},
        {"no version file", false, true, kResultResourceNotFound},
        {"no system.gsf anywhere", true, false, kResultResourceNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartupRun run;
        // Everything else is there: the text-support font and the second font.
        run.folders.PutResource("TextSupport.grf", FontFile({{1, u"VO2_Vazid"}}));
        run.folders.PutResource("Second.grf", FontFile({{kSecondFontId, u"Second"}}));
        if (c.version) run.folders.PutResource("version.gsf", StringFile({{7, u"", u"version"}}));
        if (c.systemStrings) run.PutSystemStrings({{uint32_t(kTextSecondFontFile), u"", u"Second.grf"}});
        EXPECT_EQ(run.app.Initialise(), c.result);
    }
}

TEST(Initialise, SystemTextsReplaceVersionTextsThatTheyShare)
{
    // The language folder has no system.gsf: the Resources copy is read over the version texts.
    StartupRun run;
    run.folders.PutResource("version.gsf", StringFile({{7, u"", u"version"}, {9, u"", u"build"}}));
    run.folders.PutResource("system.gsf", StringFile({{7, u"", u"system"}}));
    ASSERT_EQ(run.app.Initialise(), kResultSuccess);
    EXPECT_EQ(run.Text(7), "system");
    EXPECT_EQ(run.Text(9), "build");
}

TEST(Initialise, LanguageFolderCopiesComeFirst)
{
    StartupRun run;
    run.folders.PutResource("version.gsf", StringFile({{9, u"", u"build"}}));
    run.folders.PutResource("system.gsf", StringFile({{7, u"", u"resources"}}));
    run.folders.PutResource("Languages/EN/system.gsf", StringFile({{7, u"", u"language"}}));
    // The Resources copy of the text-support file lacks the font: taking it would fail.
    run.folders.PutResource("TextSupport.grf", FontFile({{1, u"Other"}}));
    run.folders.PutResource("Languages/EN/TextSupport.grf", FontFile({{1, u"VO2_Vazid"}}));
    const int32_t rc = run.app.Initialise();
    if (run.app.GetLanguageCode().IsEmpty()) GTEST_SKIP() << "no language was chosen: only the Resources folder counts";
    ASSERT_EQ(rc, kResultSuccess);
    EXPECT_EQ(run.Text(7), "language");
    EXPECT_NE(run.app.FindResourceByName(kPoolFonts, gCString(u"VO2_Vazid")), nullptr);
}

TEST(Initialise, FontsAreOptionalButMustLoadWhenNamed)
{
    struct Case {
        const char* what;
        Bytes textSupport;          // empty: no TextSupport.grf
        const char16_t* secondName; // text 4054; null: no such text
        Bytes second;               // empty: no Second.grf
        bool succeeds;
        bool textSupportLoaded;
        bool secondLoaded;
    };
    const Case cases[] = {
        {"no font files, no text 4054", {}, nullptr, {}, true, false, false},
        {"both fonts", FontFile({{1, u"VO2_Vazid"}}), u"Second.grf", FontFile({{kSecondFontId, u"S"}}), true, true, true},
        {"text 4054 names a missing file", {}, u"Second.grf", {}, true, false, false},
        {"text-support file without its font", FontFile({{1, u"Other"}}), nullptr, {}, false, false, false},
        {"second file without font 4050", {}, u"Second.grf", FontFile({{4051, u"S"}}), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartupRun run;
        run.folders.PutResource("version.gsf", StringFile({{7, u"", u"version"}}));
        std::vector<tztest::StringRecord> system{{8, u"", u"system"}};
        if (c.secondName) system.push_back({uint32_t(kTextSecondFontFile), u"", c.secondName});
        run.PutSystemStrings(system);
        if (!c.textSupport.empty()) run.folders.PutResource("TextSupport.grf", c.textSupport);
        if (!c.second.empty()) run.folders.PutResource("Second.grf", c.second);
        const int32_t rc = run.app.Initialise();
        EXPECT_EQ(rc == kResultSuccess, c.succeeds) << rc;
        EXPECT_EQ(run.app.FindResourceByName(kPoolFonts, gCString(u"VO2_Vazid")) != nullptr, c.textSupportLoaded);
        EXPECT_EQ(run.app.FindResourceByID(kPoolFonts, kSecondFontId) != nullptr, c.secondLoaded);
    }
}

// ---- The end: quit, close, dropped files, restart, ink and tablet notices -----------------------------

// Records what reaches the document target; keeps the modified flag as the backbone does (a save that
// succeeds clears it), answers its document record and copies the record of a save command.
class DocumentDouble : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t isCommand) override
    {
        sent.push_back(message);
        if (message == kMsgDocumentModified) {
            if (int32_t* p = gMessagePointer<int32_t>(value)) {
                if (isCommand)
                    modified = *p;
                else
                    *p = modified;
            }
            return kResultSuccess;
        }
        if (message == kMsgTabletInk) {
            if (int32_t* p = gMessagePointer<int32_t>(value)) tabletFlag = *p;
        }
        if (message == kMsgGetDocumentRecord && !isCommand) {
            if (auto** p = gMessagePointer<CProjectInfo*>(value)) *p = &record;
            return kResultSuccess;
        }
        if (message == kMsgSaveDocument) {
            if (auto* request = gMessagePointer<CProjectInfo>(value)) {
                savedFile = request->file.GetFullPath().ToUtf8();
                savedName = request->name.ToUtf8();
            }
            if (saveResult == kResultSuccess) modified = 0;
            return saveResult;
        }
        return message == kMsgInkPenDown ? inkAnswer : kResultSuccess;
    }
    int32_t Count(uint32_t message) const { return int32_t(std::count(sent.begin(), sent.end(), message)); }

    std::vector<uint32_t> sent;
    int32_t modified = 0;
    int32_t tabletFlag = -1;
    int32_t saveResult = kResultSuccess;
    int32_t inkAnswer = kResultSuccess;
    std::string savedFile;
    std::string savedName;
    CProjectInfo record;
};

// The user-interface target: counts the save questions and answers them as the test says (0: the
// prompt is up).
class BackdropDouble : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t, int32_t) override
    {
        if (message != kMsgSaveFirst) return kMessageNotMine;
        ++asked;
        if (onAsk) onAsk();
        return answer;
    }
    int32_t asked = 0;
    int32_t answer = kResultSuccess;
    std::function<void()> onAsk;
};

// What the main window's backdrop did; it outlives the window, which deletes the backdrop on closing.
struct BackdropLog {
    int32_t preferencesSaved = 0;
    std::vector<std::string> opened;
    int32_t openResult = kResultSuccess;
};

// The main window's root: a backdrop whose interface is empty and whose preferences and openings are
// logged. A modal pane can hold its input.
class MainRoot : public CEKXBackdrop {
public:
    explicit MainRoot(BackdropLog* log) : log_(log) {}
    ~MainRoot() override { captureStack.Release(); }
    int32_t BuildInterface() override { return kResultSuccess; }
    int32_t SavePreferences() override
    {
        ++log_->preferencesSaved;
        return kResultSuccess;
    }
    int32_t OpenPainting(const gCFRef* path, int32_t flag) override
    {
        log_->opened.push_back((path ? path->GetFullPath().ToUtf8() : std::string("<ask>")) + " " + std::to_string(flag));
        return log_->openResult;
    }
    void HoldInput(CWidget* holder) { (void)captureStack.Add(holder); }

private:
    BackdropLog* log_ = nullptr;
};

struct EndFixture : ::testing::Test {
    tztest::StartupFolders folders;
    tztest::ShellServices services;
    platform::FakeTabletSource tabletSource;
    platform::ScopedService<platform::TabletSource> tabletScope{tabletSource};
    RecordingApp app;
    DocumentDouble document;
    BackdropDouble backdrop;
    BackdropLog log;
    MainRoot* root = nullptr;
    CWidget pane;

    void SetUp() override
    {
        // The two details the error boxes carry, as the string files would give them.
        folders.PutResource("texts.gsf", StringFile({{uint32_t(kTextPaintingNotSaved), u"", u"cannot ask"},
                                                     {uint32_t(kTextFileNotOpened), u"", u"open failed"}}));
        ASSERT_EQ(app.stringTable.MergeFile(gCString(u"Resources:texts.gsf"), 1), 0);
        gSetBackboneTarget(&document);
        gSetBackdropTarget(&backdrop);
        OpenMainWindow();
    }
    void TearDown() override
    {
        gSetBackboneTarget(nullptr);
        gSetBackdropTarget(nullptr);
        CloseWindows();
    }
    void OpenMainWindow()
    {
        root = new MainRoot(&log);
        ASSERT_EQ(app.CreateMainWindow(root, -1, 400, 300, gCString(u"Main"), true), 0);
    }
    static void CloseWindows()
    {
        while (gWindowList().Count() > 0) delete gWindowList()[gWindowList().Count() - 1];
    }
    // A running program again for the next case: a fresh main window, nothing asked or reported.
    void Rerun()
    {
        CloseWindows();
        app.quit = 0;
        app.errors.clear();
        log = BackdropLog();
        document.sent.clear();
        document.savedFile.clear();
        document.savedName.clear();
        backdrop.asked = 0;
        gSetBackdropTarget(&backdrop);
        OpenMainWindow();
    }
    CWinWindow* Main() const { return dynamic_cast<CWinWindow*>(CAppBase::GetMainWindow()); }
    platform::FakeNativeWindow& Native() const { return *static_cast<platform::FakeNativeWindow*>(Main()->Native()); }
    // The window's own close button.
    void Close() const
    {
        platform::Event close;
        close.message = platform::kMsgClose;
        close.window = Main()->NativeId();
        (void)gClassWindowProc(close);
    }
    bool Running() const { return Main() != nullptr && app.IsQuitting() == 0; }
};

TEST_F(EndFixture, UnchangedPaintingQuitsWithoutAsking)
{
    (void)app.Quit();
    EXPECT_EQ(backdrop.asked, 0);
    EXPECT_FALSE(Running());
    EXPECT_EQ(Main(), nullptr); // the close request went through
    EXPECT_EQ(log.preferencesSaved, 1);
    EXPECT_TRUE(app.errors.empty());
}

TEST_F(EndFixture, ChangedPaintingIsOfferedForSavingOnce)
{
    document.modified = 1;
    (void)app.Quit();
    // The prompt is up: nothing ends yet, the preferences wait.
    EXPECT_EQ(backdrop.asked, 1);
    EXPECT_TRUE(Running());
    EXPECT_EQ(log.preferencesSaved, 0);

    // Cancelled: the painting stays changed, and the window's close button asks again.
    Close();
    EXPECT_EQ(backdrop.asked, 2);
    EXPECT_TRUE(Running());
    EXPECT_EQ(document.modified, 1);

    // Not saved: the backdrop clears the flag and quits again, which asks no more.
    document.modified = 0;
    (void)app.Quit();
    EXPECT_EQ(backdrop.asked, 2);
    EXPECT_FALSE(Running());
    EXPECT_EQ(log.preferencesSaved, 1);
    EXPECT_TRUE(app.errors.empty());
}

TEST_F(EndFixture, ClosingAMinimisedWindowRestoresItBeforeAsking)
{
    document.modified = 1;
    (void)app.Minimise();
    ASSERT_TRUE(Native().minimised);
    bool minimisedWhenAsked = true;
    backdrop.onAsk = [&] { minimisedWhenAsked = Native().minimised; };
    Close();
    EXPECT_EQ(backdrop.asked, 1);
    EXPECT_FALSE(minimisedWhenAsked);
    EXPECT_TRUE(Running());
}

TEST_F(EndFixture, BackdropThatCannotAskIsReportedOnceAndTheProgramQuits)
{
    struct Case {
        const char* what;
        bool closeButton;
        bool noTarget;
    };
    const Case cases[] = {
        {"quit, the backdrop refuses", false, false},
        {"quit, no user-interface target", false, true},
        {"close button, the backdrop refuses", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rerun();
        document.modified = 1;
        backdrop.answer = kResultCreateFailed;
        if (c.noTarget) gSetBackdropTarget(nullptr);
        if (c.closeButton)
            Close();
        else
            (void)app.Quit();
        EXPECT_EQ(app.errors, std::vector<std::string>{"6 cannot ask"});
        EXPECT_EQ(Main(), nullptr);
        EXPECT_EQ(log.preferencesSaved, 1);
        EXPECT_EQ(document.modified, 1); // quits without saving
        EXPECT_EQ(document.Count(kMsgSaveDocument), 0);
    }
}

TEST_F(EndFixture, DroppedFilesOpenTheFirstThatExists)
{
    const std::string a = folders.Dir().Put("a.tzp", {1});
    const std::string b = folders.Dir().Put("b.tzp", {1});
    const std::string missing = (folders.Dir().Path() / "missing.tzp").string();
    struct Case {
        const char* what;
        std::vector<std::string> paths;
        int32_t openResult;
        std::vector<std::string> opened;
        size_t errors;
    };
    const Case cases[] = {
        {"only the last exists", {missing, missing + "2", b}, 0, {b + " 0"}, 0},
        {"two exist", {a, b}, 0, {a + " 0"}, 0},
        {"none exists", {missing, missing + "2"}, 0, {}, 1},
        {"nothing dropped", {}, 0, {}, 1},
        {"the open fails", {a}, kResultReadWriteFailed, {a + " 0"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.opened.clear();
        log.openResult = c.openResult;
        app.errors.clear();
        gCArray<gCString> paths;
        for (const std::string& p : c.paths) ASSERT_EQ(paths.Add(gCString::FromUtf8(p)), 0);
        EXPECT_EQ(app.OpenFiles(std::move(paths)), 0);
        EXPECT_EQ(log.opened, c.opened);
        EXPECT_EQ(app.errors, std::vector<std::string>(c.errors, "6 open failed"));
    }
}

TEST_F(EndFixture, RestartSaveKeepsAChangedPaintingWithItsOriginAndQuitsWithoutAsking)
{
    // A painting that the save left changed (the save failed, or there was no folder to save in)
    // must not hold up the end of the session with a question; an unchanged one is not written.
    struct Case {
        const char* what;
        int32_t modified;
        int32_t saveResult;
        bool supportFolder;
        bool saved; // the restart painting is written, with its note
    };
    const Case cases[] = {
        {"changed", 1, 0, true, true},
        {"the save fails", 1, kResultReadWriteFailed, true, false},
        {"no support folder", 1, 0, false, false},
        {"unchanged", 0, 0, true, false},
    };
    const std::filesystem::path note = folders.Support() / "TZRestart.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rerun();
        std::filesystem::remove(note);
        document.modified = c.modified;
        document.saveResult = c.saveResult;
        document.record.name = gCString(u"Harbour");
        document.record.file = gCFRef(gCString(u"/home/u/Harbour.tzp"));
        folders.Shell().appDataFolder = c.supportFolder ? (folders.Dir().Path() / "data").string() + "/" : "";
        EXPECT_EQ(app.SaveRestartState(0), 0);
        EXPECT_EQ(backdrop.asked, 0);
        EXPECT_EQ(Main(), nullptr);
        EXPECT_EQ(log.preferencesSaved, 1);
        EXPECT_TRUE(app.errors.empty());
        EXPECT_EQ(document.Count(kMsgSaveDocument), c.modified && c.supportFolder ? 1 : 0);
        if (document.Count(kMsgSaveDocument)) {
            EXPECT_EQ(document.savedFile, (folders.Support() / "TZRestart.tzp").string());
            EXPECT_EQ(document.savedName, "Harbour");
        }
        EXPECT_EQ(std::filesystem::exists(note), c.saved);
        if (c.saved) {
            std::ifstream in(note);
            std::string name, path;
            std::getline(in, name);
            std::getline(in, path);
            EXPECT_EQ(name, "Harbour");
            EXPECT_EQ(path, "/home/u/Harbour.tzp");
        }
    }
}

TEST_F(EndFixture, InkNoticeBecomesAPenDownUnlessInputIsHeld)
{
    struct Case {
        const char* what;
        uint32_t message;
        uint64_t wParam;
        bool captured;   // the capture stack has an entry
        CWidget* holder; // its top entry
        bool sent;
    };
    const Case cases[] = {
        {"ink notice", platform::kMsgPenButton, 1, false, nullptr, true},
        {"wParam 0", platform::kMsgPenButton, 0, false, nullptr, false},
        {"another message", platform::kMsgKeyDown, 1, false, nullptr, false},
        {"a modal pane holds the input", platform::kMsgPenButton, 1, true, &pane, false},
        {"an empty capture entry holds nothing", platform::kMsgPenButton, 1, true, nullptr, true},
    };
    document.inkAnswer = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        document.sent.clear();
        root->captureStack.Release();
        if (c.captured) root->HoldInput(c.holder);
        platform::Event m;
        m.message = c.message;
        m.wParam = c.wParam;
        EXPECT_EQ(app.PreTranslateMessage(m), c.sent ? 7 : 0);
        EXPECT_EQ(document.Count(kMsgInkPenDown), c.sent ? 1 : 0);
    }
    root->captureStack.Release();

    // Without a main window nothing is sent.
    CloseWindows();
    document.sent.clear();
    platform::Event ink;
    ink.message = platform::kMsgPenButton;
    ink.wParam = 1;
    EXPECT_EQ(app.PreTranslateMessage(ink), 0);
    EXPECT_TRUE(document.sent.empty());
}

TEST_F(EndFixture, TabletNoticeCarriesTheInkFlag)
{
    const int32_t saved = gPenUseInk;
    for (int32_t ink : {1, 0}) {
        SCOPED_TRACE(ink);
        gPenUseInk = ink;
        document.tabletFlag = -1;
        EXPECT_EQ(app.CreateTabletInput(), 0);
        ASSERT_NE(app.GetTabletInput(), nullptr);
        EXPECT_EQ(document.tabletFlag, ink);
    }
    gPenUseInk = saved;
}

// ---- The restart painting with a real backbone ------------------------------------------------------

TEST(RestartPainting, WrittenInTheSupportFolderAndReadBack)
{
    tztest::StartupFolders folders;
    tztest::ShellServices services;
    testsupport::PaintingCodecs codecs;
    // The canvas view outlives the application, whose backbone's canvas points at it.
    ::RecordingRoot root{200, 150};
    CWidget* view = AddWidget(&root, gCRect{0, 0, 200, 150});
    tztest::StartupApp app;
    app.backbone.reset(new CEKXBackbone());
    gSetBackboneTarget(app.backbone.get());
    ASSERT_EQ(app.SendToBackbone(kMsgInitialiseBackbone, &app, 0), 0);
    app.backbone->GetCanvas()->view = view;
    CProjectInfo fresh(96, 64, gCString(u"fresh"), gCString(), nullptr);
    ASSERT_EQ(app.SendToBackbone(kMsgNewPainting, &app, gMessageValue(&fresh)), 0);
    ASSERT_EQ(app.SendToBackbone(kMsgMarkModified, &app, 0), 0);

    EXPECT_EQ(app.SaveRestartState(0), 0);
    EXPECT_NE(app.IsQuitting(), 0);
    EXPECT_TRUE(folders.Boxes().shown.empty());
    const std::filesystem::path restart = folders.Support() / "TZRestart.tzp";
    ASSERT_TRUE(std::filesystem::exists(restart));
    int32_t modified = 1;
    EXPECT_EQ(app.QueryBackbone(kMsgDocumentModified, &app, gMessageValue(&modified)), 0);
    EXPECT_EQ(modified, 0);

    // The next start's "-rm" opens it.
    CProjectInfo reopen;
    reopen.file = gCFRef(gCString::FromUtf8(restart.string()));
    EXPECT_EQ(app.SendToBackbone(kMsgOpenDocument, &app, gMessageValue(&reopen)), 0);
    EXPECT_EQ(app.backbone->GetCanvas()->GetWidth(), 96);
    gSetBackboneTarget(nullptr);
}

// ---- The support folder ----------------------------------------------------------------------------

TEST(SupportFolder, MadeWithMissingParents)
{
    struct Case {
        const char* what;
        const char* existing; // below the application-data folder, made before the call
        bool appData;
        int32_t result;
    };
    const Case cases[] = {
        {"nothing yet", nullptr, true, kResultSuccess},
        {"the maker's folder only", "Quillmoor Labs", true, kResultSuccess},
        {"already there", "Quillmoor Labs/Tintora 2", true, kResultSuccess},
        {"no application-data folder", nullptr, false, kResultCreateFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tztest::StartupFolders folders;
        const std::filesystem::path data = folders.Dir().Path() / "data";
        if (c.existing) std::filesystem::create_directories(data / c.existing);
        if (!c.appData) folders.Shell().appDataFolder.clear();
        gCFolderRef folder;
        EXPECT_EQ(GetSupportFolder(&folder), c.result);
        if (c.result != kResultSuccess) continue;
        EXPECT_TRUE(std::filesystem::is_directory(folders.Support()));
        EXPECT_EQ(std::filesystem::path(folder.GetFullPath().ToUtf8()), folders.Support() / "");
    }

    // A file where the maker's folder belongs: the folder cannot be made.
    tztest::StartupFolders folders;
    folders.Dir().Put("data/Quillmoor Labs", {1});
    gCFolderRef folder;
    EXPECT_EQ(GetSupportFolder(&folder), kResultCreateFailed);
}

TEST(SupportFolder, ThePaperListsAndPresetsUseTheApplicationsLookupWhileItRuns)
{
    tztest::StartupFolders folders;
    const auto lookedUp = [] {
        gCFolderRef folder;
        EXPECT_EQ(gGetUserSupportFolder(&folder), kResultSuccess);
        return std::filesystem::path(folder.GetFullPath().ToUtf8());
    };
    {
        tztest::StartupApp app;
        // The application's lookup makes the folder on the way.
        EXPECT_EQ(lookedUp(), folders.Support() / "");
        EXPECT_TRUE(std::filesystem::is_directory(folders.Support()));
    }
    // Without the application the default names the same place but makes nothing.
    std::filesystem::remove_all(folders.Support());
    EXPECT_EQ(lookedUp(), folders.Support() / "");
    EXPECT_FALSE(std::filesystem::exists(folders.Support()));
}

} // namespace
