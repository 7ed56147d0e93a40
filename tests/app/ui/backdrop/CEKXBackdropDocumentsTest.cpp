#include "app/ui/backdrop/CEKXBackdrop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/paint/CProjectInfo.h"
#include "app/ui/backdrop/CTZ2About.h"
#include "framework/core/gCFolderRef.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/platform/FileDialogs.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/platform/Shell.h"
#include "framework/shell/CWinWindow.h"
#include "tests/app/ui/backdrop/BackdropReportKit.h"
#include "tests/framework/widgets/core/PresentingWindow.h"
#include "tests/support/CountingImageCodecs.h"
#include "tests/support/DocumentUndoReplay.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/PngHeader.h"
#include "tests/support/ResourceBytes.h"

namespace {

constexpr int64_t kManualName = 3000000405;
constexpr int64_t kSupportAddress = 3000000028;
constexpr int64_t kHelpDocument = 3000000406;

class TitleWindow : public tztest::PresentingWindow {
public:
    int32_t SetTitle(gCString text) override
    {
        title = text.ToUtf8();
        return 0;
    }
    std::string title;
};

class FlushCountingBackdrop : public CEKXBackdrop {
public:
    void Flush() override
    {
        ++flushes;
        CEKXBackdrop::Flush();
    }
    int32_t flushes = 0;
};

// The document controller: the record (or none) and the messages it was sent.
class RecordBackbone : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t) override
    {
        sent.emplace_back(message, value);
        if (message == kMsgGetDocumentRecord) *gMessagePointer<CProjectInfo*>(value) = hasRecord ? &document : nullptr;
        return 0;
    }
    CProjectInfo document;
    bool hasRecord = false;
    std::vector<std::pair<uint32_t, int64_t>> sent;
};

gCString gLanguageFolder;

// The program folder with its Resources and the language folder, the shell's opening recorded.
class BackdropDocuments : public ::testing::Test {
protected:
    BackdropDocuments()
    {
        program = folder.Path().string() + "/";
        shell.executableFolder = program;
        gCPathBases::SetProgramFolder(gCString::FromUtf8(program));
        gLanguageFolder = gCString::FromUtf8(program + "Resources/Languages/EN/");
        std::filesystem::create_directories(program + "Resources/Languages/EN");
        CTZ2About::SetLanguageFolderSource([](gCFolderRef* out) { return out->SetPath(gLanguageFolder); });
        window.SetRootWidget(backdrop, false);
        CAppBase::SetMainWindow(&window);
        gSetBackboneTarget(&backbone);
        gSetBackdropTarget(&stencils);
        SetText(3000000305, u"no document");
        SetText(3000000307, u"no support page");
        SetText(3000000308, u"not an image");
        SetText(3100031000, u"damaged or unknown");
    }
    ~BackdropDocuments() override
    {
        gSetBackboneTarget(nullptr);
        gSetBackdropTarget(nullptr);
        CAppBase::SetMainWindow(nullptr);
        window.SetRootWidget(nullptr, false);
        CTZ2About::SetLanguageFolderSource(nullptr);
        gCPathBases::Reset();
    }
    void SetText(int64_t id, const char16_t* text) { tztest::SetAppText(app, id, gCString(text)); }
    std::string Put(const std::string& name) { return folder.Put(name, tztest::Bytes{'%', 'P'}); }
    struct OpenCase {
        const char16_t* text; // null: the text is missing
        std::string opened;   // what the opener is given; empty: refused
    };
    // Each text in turn: opened as expected, or refused with the command's failure text.
    void CheckOpens(int64_t textId, int32_t (CEKXBackdrop::*command)(), const char* failure,
                    const std::vector<OpenCase>& cases)
    {
        for (const OpenCase& c : cases) {
            SetText(textId, c.text ? c.text : u"%%");
            shell.opened.clear();
            app.errors.clear();
            EXPECT_EQ((backdrop->*command)(), 0);
            const std::string label = c.text ? gCString(c.text).ToUtf8() : "(missing)";
            if (!c.opened.empty()) {
                EXPECT_EQ(Opened(), std::vector<std::string>{c.opened}) << label;
                EXPECT_TRUE(app.errors.empty()) << label;
            } else {
                EXPECT_TRUE(shell.opened.empty()) << label;
                EXPECT_EQ(app.errors, (tztest::ReportingApp::Errors{{kResultBadParameter, failure}})) << label;
            }
        }
    }
    std::vector<std::string> Opened() const
    {
        std::vector<std::string> targets;
        for (const auto& o : shell.opened) targets.push_back(o.target);
        return targets;
    }

    tztest::TempDir folder{"backdrop_documents"};
    std::string program;
    tztest::ShellServices services;
    platform::FakeShell shell;
    platform::ScopedService<platform::Shell> shellScope{shell};
    platform::ScriptedFileDialogs dialogs;
    platform::ScopedService<platform::FileDialogs> dialogScope{dialogs};
    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> boxScope{boxes};
    tztest::ReportingApp app;
    TitleWindow window;
    FlushCountingBackdrop* backdrop = new FlushCountingBackdrop; // owned by the window
    RecordBackbone backbone;
    testsupport::FakeStencilManager stencils;
};

TEST_F(BackdropDocuments, TitleNamesThePaintingOrTheProduct)
{
    EXPECT_EQ(backdrop->UpdateTitle(), 0);
    EXPECT_EQ(window.title, "Tintora");
    SetText(3000000001, u"Tintora 2");
    EXPECT_EQ(backdrop->UpdateTitle(), 0);
    EXPECT_EQ(window.title, "Tintora 2");

    SetText(104, u"Studio");
    backbone.hasRecord = true;
    backbone.document.name = gCString(u"Harbour");
    EXPECT_EQ(backdrop->UpdateTitle(), 0);
    EXPECT_EQ(window.title, "Studio - Harbour");
}

TEST_F(BackdropDocuments, ManualIsTakenFromTheLanguageFolderThenTheResources)
{
    struct Case {
        std::vector<std::string> files;
        std::string opened; // empty: none, the missing fallback reported
    };
    const std::string inLanguage = "Resources/Languages/EN/Guide.pdf";
    const std::string inResources = "Resources/Guide.pdf";
    const std::string fallback = "Resources/Tintora 2 Manual.pdf";
    const Case cases[] = {
        {{inLanguage, inResources, fallback}, inLanguage},
        {{inResources, fallback}, inResources},
        {{fallback}, fallback},
        {{}, ""},
    };
    SetText(kManualName, u"Guide.pdf");
    for (const Case& c : cases) {
        for (const std::string& f : {inLanguage, inResources, fallback}) std::filesystem::remove(folder.Path() / f);
        for (const std::string& f : c.files) Put(f);
        shell.opened.clear();
        app.errors.clear();
        EXPECT_EQ(backdrop->OpenManual(), 0);
        if (c.opened.empty()) {
            EXPECT_TRUE(shell.opened.empty());
            ASSERT_EQ(app.errors.size(), 1u);
            EXPECT_EQ(app.errors[0].first, kResultReadWriteFailed);
            EXPECT_TRUE(app.errors[0].second.ends_with("Tintora 2 Manual.pdf")) << app.errors[0].second;
        } else {
            EXPECT_EQ(Opened(), std::vector<std::string>{program + c.opened});
            EXPECT_TRUE(app.errors.empty());
        }
    }

    // A failure that is not the opener's is the caller's to tell, naming the file.
    Put(fallback);
    shell.openResult = platform::Shell::kOpenNoMemory;
    app.errors.clear();
    EXPECT_EQ(backdrop->OpenManual(), 0);
    EXPECT_EQ(app.errors, (tztest::ReportingApp::Errors{{kResultNoMemory, program + fallback}}));

    // Without the opener the message says what is missing, not only that the request failed, under
    // the caption of code 10 ("Not available") rather than the shell's "Invalid request".
    SetText(3100020300, u"install xdg-open");
    shell.hasOpener = false;
    app.errors.clear();
    EXPECT_EQ(backdrop->OpenManual(), 0);
    EXPECT_EQ(app.errors, (tztest::ReportingApp::Errors{{kResultNotWritten, "install xdg-open\n\n" + program + fallback}}));
}

TEST_F(BackdropDocuments, ManualWithoutItsLanguageFolderOrAPlainNameIsNotLookedFor)
{
    Put("Resources/Guide.pdf");
    Put("Resources/Tintora 2 Manual.pdf");
    Put("Guide.pdf");
    struct Case {
        const char16_t* name; // null: the text is missing
        bool languageFolder;
    };
    const Case cases[] = {
        {u"Guide.pdf", false},       {nullptr, true},           {u"../Guide.pdf", true},
        {u"..:..:Guide.pdf", true},  {u"/etc/passwd", true},    {u"-Guide.pdf", true},
    };
    for (const Case& c : cases) {
        SetText(kManualName, c.name ? c.name : u"%%");
        gLanguageFolder = gCString::FromUtf8(program + (c.languageFolder ? "Resources/Languages/EN/" : "Resources/Languages/XX/"));
        app.errors.clear();
        EXPECT_EQ(backdrop->OpenManual(), 0);
        EXPECT_EQ(app.errors, (tztest::ReportingApp::Errors{{kResultReadWriteFailed, "no document"}}))
            << (c.name ? gCString(c.name).ToUtf8() : "(missing)");
    }
    EXPECT_TRUE(shell.opened.empty());
}

TEST_F(BackdropDocuments, SupportPageOpensOnlyAWebAddress)
{
    CheckOpens(kSupportAddress, &CEKXBackdrop::OpenSupportPage, "no support page",
               {
                   {u"https://support.example.com/tintora", "https://support.example.com/tintora"},
                   {u"http://example.org/help?lang=en", "http://example.org/help?lang=en"},
                   {u"HTTPS://EXAMPLE.COM", "HTTPS://EXAMPLE.COM"},
                   {nullptr, ""},
                   {u"file:///etc/passwd", ""},
                   {u"mailto:help@example.com?attach=/home/user/.ssh/id_rsa", ""},
                   {u"/usr/bin/xterm", ""},
                   {u"javascript:alert(1)", ""},
                   {u"https://", ""},
                   {u"https://example.com/a b", ""},
                   {u"https://example.com/\nx", ""},
                   {u"--help", ""},
               });
    shell.openResult = platform::Shell::kOpenNoMemory;
    SetText(kSupportAddress, u"https://example.com");
    app.errors.clear();
    EXPECT_EQ(backdrop->OpenSupportPage(), 0);
    EXPECT_EQ(app.errors, (tztest::ReportingApp::Errors{{kResultNoMemory, "no support page"}}));
}

TEST_F(BackdropDocuments, HelpDocumentOpensOnlyBelowTheProgramFolder)
{
    CheckOpens(kHelpDocument, &CEKXBackdrop::OpenHelpDocument, "no document",
               {
                   {u"Resources:Help:index.html", program + "Resources/Help/index.html"},
                   {u"Help.html", program + "Help.html"},
                   {nullptr, ""},
                   {u"..:secret.txt", ""},
                   {u"Resources:..:..:etc:passwd", ""},
                   {u"Resources/../../etc/passwd", ""},
                   {u"/etc/passwd", ""},
                   {u":etc:passwd", ""},
                   {u"\\etc\\passwd", ""},
               });
    shell.openResult = platform::Shell::kOpenFileNotFound;
    SetText(kHelpDocument, u"Help.html");
    app.errors.clear();
    EXPECT_EQ(backdrop->OpenHelpDocument(), 0);
    EXPECT_EQ(app.errors, (tztest::ReportingApp::Errors{{kResultFileNotFound, "no document"}}));
}

TEST_F(BackdropDocuments, ShowingAllStencilsStopsAtTheFirstMissingOneWithoutFlushing)
{
    // Index 2 gives no stencil.
    testsupport::FakeStencil* a = stencils.Add(1, "a");
    testsupport::FakeStencil* b = stencils.Add(2, "b");
    stencils.stencils.push_back(nullptr);
    testsupport::FakeStencil* c = stencils.Add(3, "c");
    for (auto* s : {a, b, c}) s->shown = 0;
    EXPECT_EQ(backdrop->ApplyToAllStencils(1), 0);
    EXPECT_EQ(a->shown, 1);
    EXPECT_EQ(b->shown, 1);
    EXPECT_EQ(c->shown, 0);
    EXPECT_EQ(backdrop->flushes, 0);
    EXPECT_EQ(backdrop->GetGuardValue(), 0);
    // Their states went to the undo history first, all at once.
    ASSERT_FALSE(backbone.sent.empty());
    EXPECT_EQ(backbone.sent[0], std::make_pair(kMsgRecordStencils, int64_t(0)));

    stencils.Remove(nullptr);
    EXPECT_EQ(backdrop->ApplyToAllStencils(0), 0);
    EXPECT_EQ(a->shown + b->shown + c->shown, 0);
    EXPECT_EQ(backdrop->flushes, 1);
    EXPECT_EQ(backdrop->GetGuardValue(), 0);
}

TEST_F(BackdropDocuments, StencilFromAFileThatCannotBeReadOrLoaded)
{
    // Missing file and cancelled dialog: nothing, silently.
    const gCFRef missing(gCString::FromUtf8(program + "missing.png"));
    EXPECT_EQ(backdrop->AddStencilFromFile(&missing, 0, -1, -1), nullptr);
    EXPECT_EQ(backdrop->AddStencilFromFile(nullptr, 0, -1, -1), nullptr);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].kind, platform::FileDialogRequest::kOpen);
    EXPECT_TRUE(boxes.shown.empty());

    // A file that holds no image: a refusal with the image text, why, and the file named.
    const std::string notesPath = Put("notes.png");
    const gCFRef notes(gCString::FromUtf8(notesPath));
    EXPECT_EQ(backdrop->AddStencilFromFile(&notes, 0, -1, -1), nullptr);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "not an image\ndamaged or unknown\n" + notesPath);
    EXPECT_TRUE(app.errors.empty());
    EXPECT_TRUE(backbone.sent.empty());
}

// A stencil's picture past what a stencil takes is refused from its header, by the file handed over
// and by the one the dialog chose alike: nothing is decoded, and the refusal names the sides and the
// file, in the report's box rather than the code-captioned one.
TEST_F(BackdropDocuments, AStencilPictureTooLargeIsRefusedFromItsHeaderNamingItsSidesAndFile)
{
    testsupport::ScopedCodecTables tables{imagefiles::Listed(true), imagefiles::Listed(false)};
    testsupport::CountingImageCodecs counting;
    platform::ScopedService<platform::ImageCodecs> codecScope{counting};
    SetText(kTextStencilPictureTooLarge, u"side %1 x %2");
    const std::string path = folder.Put("wide.png", testsupport::PngHeaderOnly(9000, 10));
    const gCFRef wide(gCString::FromUtf8(path));
    platform::FileDialogAnswer chosen;
    chosen.outcome = platform::FileDialogAnswer::kChosen;
    chosen.path = path;
    chosen.filterIndex = 1;
    chosen.extensionOffset = int32_t(path.rfind('.') + 1);
    dialogs.answers.push_back(chosen);
    for (const gCFRef* file : {&wide, static_cast<const gCFRef*>(nullptr)}) {
        SCOPED_TRACE(file ? "handed over" : "chosen");
        boxes.shown.clear();
        EXPECT_EQ(backdrop->AddStencilFromFile(file, 0, -1, -1), nullptr);
        EXPECT_EQ(counting.decodes, 0);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "side 9000 x 10\n" + path);
        EXPECT_TRUE(app.errors.empty());
    }
    EXPECT_TRUE(backbone.sent.empty());
}

// Every help road that hands a file or an address to the desktop tells what the desktop could not
// do the same way, under the caption of code 10 instead of the shell's "Invalid request": a missing
// opener with the text that names it, an opener that ran and failed with the one text that names the
// target. The support page adds where help is (its address and the e-mail address) in both.
TEST_F(BackdropDocuments, EveryHelpDocumentTheDesktopCannotOpenIsTold)
{
    Put("Resources/Languages/EN/Guide.pdf");
    SetText(kManualName, u"Guide.pdf");
    SetText(kSupportAddress, u"https://example.com/help");
    SetText(kHelpDocument, u"Help.html");
    SetText(3000000307, u"help is at https://example.com/help or help@example.com");
    SetText(3100020300, u"manual: install xdg-open");
    SetText(3100020301, u"getting started: install xdg-open");
    SetText(3100020302, u"web page: install xdg-open");
    SetText(3100020303, u"the desktop could not open %1");
    const std::string manual = program + "Resources/Languages/EN/Guide.pdf";
    const std::string help = program + "Help.html";
    const std::string whereHelpIs = "help is at https://example.com/help or help@example.com";
    struct Case {
        std::function<int32_t()> command;
        bool hasOpener;
        std::string told;
    };
    const Case cases[] = {
        {[this] { return backdrop->OpenManual(); }, false, "manual: install xdg-open\n\n" + manual},
        {[this] { return backdrop->OpenHelpDocument(); }, false, "getting started: install xdg-open\n\n" + help},
        {[this] { return backdrop->OpenSupportPage(); }, false, "web page: install xdg-open\n\n" + whereHelpIs},
        {[this] { return backdrop->OpenManual(); }, true, "the desktop could not open " + manual},
        {[this] { return backdrop->OpenHelpDocument(); }, true, "the desktop could not open " + help},
        {[this] { return backdrop->OpenSupportPage(); }, true,
         "the desktop could not open https://example.com/help\n\n" + whereHelpIs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        shell.hasOpener = c.hasOpener;
        // The real shell answers a missing opener as a document without a program.
        shell.openResult = c.hasOpener ? platform::Shell::kOpenOpenerFailed : platform::Shell::kOpenNoAssociation;
        app.errors.clear();
        EXPECT_EQ(c.command(), 0);
        EXPECT_EQ(app.errors, (tztest::ReportingApp::Errors{{kResultNotWritten, c.told}}));
    }
}

// An opener still busy when the open returned (a cold desktop) is heard out without holding the
// window up: a failure it answers later, on a thread of its own, is told once the message loop turns,
// naming the target (and where help is) as an early one does; a late success tells nothing.
TEST_F(BackdropDocuments, AnOpenersLateFailureIsToldWhenItComes)
{
    Put("Resources/Languages/EN/Guide.pdf");
    SetText(kManualName, u"Guide.pdf");
    SetText(kSupportAddress, u"https://example.com/help");
    SetText(3000000307, u"help is at https://example.com/help");
    SetText(3100020303, u"the desktop could not open %1");
    const std::string manual = program + "Resources/Languages/EN/Guide.pdf";
    gSetBackdropTarget(backdrop);
    shell.openResult = platform::Shell::kOpenDone;
    EXPECT_EQ(backdrop->OpenManual(), 0);
    EXPECT_EQ(backdrop->OpenSupportPage(), 0);
    ASSERT_TRUE(shell.lateOpenerAnswer);
    const auto answerLate = [this](const std::string& target, int32_t result) {
        std::thread([&] { shell.lateOpenerAnswer(target, result); }).join();
    };
    answerLate(manual, platform::Shell::kOpenDone);
    answerLate(manual, platform::Shell::kOpenOpenerFailed);
    answerLate("https://example.com/help", platform::Shell::kOpenOpenerFailed);
    EXPECT_TRUE(app.errors.empty()); // told on the user-interface thread, not the one that heard it
    platform::Event e;
    while (platform::EventQueue::Get().Peek({}, &e, true)) (void)gClassWindowProc(e);
    const std::string address = "the desktop could not open https://example.com/help\n\nhelp is at https://example.com/help";
    EXPECT_EQ(app.errors, (tztest::ReportingApp::Errors{{kResultNotWritten, "the desktop could not open " + manual},
                                                        {kResultNotWritten, address}}));
    gSetBackdropTarget(&stencils);
}

} // namespace
