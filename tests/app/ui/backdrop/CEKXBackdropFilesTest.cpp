#include "app/ui/backdrop/CEKXBackdrop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/paint/CProjectInfo.h"
#include "framework/core/gCFile.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"
#include "framework/core/gCProgress.h"
#include "framework/imaging/gDecodeWork.h"
#include "framework/platform/Clock.h"
#include "framework/platform/DecodeBudget.h"
#include "framework/platform/FileDialogs.h"
#include "framework/platform/MessageBoxes.h"
#include "tests/app/ui/backdrop/BackdropReportKit.h"
#include "tests/framework/widgets/core/PresentingWindow.h"
#include "tests/support/CountingImageCodecs.h"
#include "tests/support/CraftedImages.h"
#include "tests/support/ForeignPictures.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/PngHeader.h"
#include "tests/support/ResourceBytes.h"
#include "tests/support/ThumbnailFiles.h"

namespace {

using platform::FileDialogAnswer;

// The document controller as the flows see it: one record, its modified flag and scripted answers.
class FakeBackbone : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t isCommand) override
    {
        sent.push_back(message);
        const int32_t answer = answers.count(message) ? answers[message] : 0;
        switch (message) {
        case kMsgDocumentModified:
            if (!isCommand) *gMessagePointer<int32_t>(value) = document.modified;
            return answer;
        case kMsgGetDocumentRecord:
            *gMessagePointer<CProjectInfo*>(value) = hasRecord ? &document : nullptr;
            return answer;
        case kMsgSaveDocument:
        case kMsgOpenDocument: {
            const auto* info = gMessagePointer<CProjectInfo>(value);
            files.push_back(info->file.FullPath().ToUtf8());
            names.push_back(info->name.ToUtf8());
            if (answer == 0) {
                document.modified = 0;
                document.file = info->file;
                document.name = info->name;
            }
            return answer;
        }
        case kMsgExportImage:
        case kMsgLoadTracingImage:
            files.push_back(gMessagePointer<gCFRef>(value)->FullPath().ToUtf8());
            return answer;
        case kMsgNewPainting: {
            const auto* info = gMessagePointer<CProjectInfo>(value);
            created = *info;
            if (answer == 0) document.modified = 0;
            return answer;
        }
        case kMsgImportImageIntoLayer:
            imported = {gMessagePointer<CImage>(value)->width, gMessagePointer<CImage>(value)->height};
            document.modified = 1;
            return answer;
        case kMsgRedrawAll:
            if (value == 1) document.modified = 0;
            return answer;
        case kMsgTracingScale:
            tracingScale = *gMessagePointer<float>(value);
            return answer;
        case kMsgTracingOffset:
            tracingOffset = {gMessagePointer<int32_t>(value)[0], gMessagePointer<int32_t>(value)[1]};
            return answer;
        case kMsgShowTracing:
            tracingShown = int32_t(value);
            return answer;
        default:
            return answer;
        }
    }
    int32_t Count(uint32_t message) const { return int32_t(std::count(sent.begin(), sent.end(), message)); }

    CProjectInfo document;
    bool hasRecord = true;
    std::map<uint32_t, int32_t> answers;
    std::vector<uint32_t> sent;
    std::vector<std::string> files;
    std::vector<std::string> names;
    CProjectInfo created;
    std::pair<int32_t, int32_t> imported{0, 0};
    float tracingScale = 0.8f;
    std::pair<int32_t, int32_t> tracingOffset{5, 7};
    int32_t tracingShown = 0;
};

// The user-interface target: records what the flows send it.
class RecordingTarget : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t) override
    {
        sent.push_back({message, value});
        senders.push_back(sender);
        return 0;
    }
    std::vector<std::pair<uint32_t, int64_t>> sent;
    std::vector<gCCmdTarget*> senders;
};

// A built backdrop as the main window's root, the document controller and the user-interface target
// faked, dialogs scripted, both kinds of error box recorded and the codec tables of the program.
class BackdropFiles : public imagefiles::ImageFiles {
protected:
    BackdropFiles()
    {
        window.SetRootWidget(backdrop, false);
        CAppBase::SetMainWindow(&window);
        gSetBackboneTarget(&backbone);
        gSetBackdropTarget(&ui);
        backdrop->paintingFileType.id = 23;
        backdrop->paintingFileType.name = gCString(u"Painting");
        backdrop->paintingFileType.extension = gCString(u"tzp");
        backdrop->paintingFileType.typeCode = 0x454B504Au;
        for (const auto& [id, text] : std::vector<std::pair<int64_t, const char16_t*>>{
                 {3000000013, u"open failed"}, {3000000014, u"not a painting"}, {3000000019, u"no tracing"},
                 {3000000020, u"not written"}, {3000000303, u"save failed"}, {3000000306, u"tracing dialog"},
                 {3000000308, u"export failed"}, {3000000309, u"image failed"}, {3100024000, u"cut short"},
                 {3100024100, u"too large: %1 x %2"}, {3100024101, u"not pasted"}, {3100024102, u"export not saved"},
                 {3100031000, u"damaged"}, {3100031001, u"too slow"}, {3100031002, u"too much memory"}})
            tztest::SetAppText(app, id, gCString(text));
        backbone.document.name = gCString(u"Harbour");
    }
    ~BackdropFiles() override
    {
        gSetBackboneTarget(nullptr);
        gSetBackdropTarget(nullptr);
        CAppBase::SetMainWindow(nullptr);
        window.SetRootWidget(nullptr, false);
    }

    static FileDialogAnswer Chosen(const std::string& path)
    {
        FileDialogAnswer answer;
        answer.outcome = FileDialogAnswer::kChosen;
        answer.path = path;
        answer.filterIndex = 1;
        answer.extensionOffset = int32_t(path.rfind('.') + 1);
        return answer;
    }
    static FileDialogAnswer Failed()
    {
        FileDialogAnswer answer;
        answer.outcome = FileDialogAnswer::kFailed;
        answer.error = FileDialogAnswer::kDialogFailure;
        return answer;
    }
    // Messages sent to the document controller that act on the painting or a file.
    int32_t FileActions() const
    {
        int32_t n = 0;
        for (uint32_t m : {kMsgSaveDocument, kMsgOpenDocument, kMsgNewPainting, kMsgExportImage, kMsgLoadTracingImage})
            n += backbone.Count(m);
        return n;
    }
    std::vector<uint32_t> UiMessages() const
    {
        std::vector<uint32_t> ids;
        for (const auto& sent : ui.sent) ids.push_back(sent.first);
        return ids;
    }
    std::string WritePng(const std::string& name, int32_t w, int32_t h)
    {
        CImage picture(w, h);
        imagefiles::Paint(picture, false);
        const std::string path = (folder.Path() / name).string();
        gCFile file;
        const gCFRef ref(gCString::FromUtf8(path));
        EXPECT_EQ(file.Open(&ref, gCFile::kAccessWrite), kResultSuccess);
        EXPECT_EQ(gSaveImage(&file, &picture, gCString(u"PNG"), gDefaultImageSaveParams), kResultSuccess);
        return path;
    }

    tztest::ShellServices services;
    tztest::ReportingApp app;
    platform::ScriptedFileDialogs dialogs;
    platform::ScopedService<platform::FileDialogs> dialogScope{dialogs};
    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> boxScope{boxes};
    tztest::TempDir folder{"backdrop_files"};
    tztest::PresentingWindow window;
    CEKXBackdrop* backdrop = new CEKXBackdrop; // owned by the window
    FakeBackbone backbone;
    RecordingTarget ui;
};

TEST_F(BackdropFiles, CancelledDialogsReturnQuietlyAndTouchNothing)
{
    using Flow = int32_t (*)(CEKXBackdrop*);
    const Flow flows[] = {
        [](CEKXBackdrop* b) { return b->OpenPainting(nullptr, 0); },
        [](CEKXBackdrop* b) { return b->SavePainting(1); },
        [](CEKXBackdrop* b) { return b->NewPaintingFromImage(0); },
        [](CEKXBackdrop* b) { return b->ExportImage(); },
        [](CEKXBackdrop* b) { return b->LoadTracingImage(); },
    };
    for (Flow flow : flows) {
        EXPECT_EQ(flow(backdrop), 0);
        EXPECT_EQ(backdrop->GetGuardValue(), 0);
    }
    EXPECT_EQ(dialogs.requests.size(), std::size(flows));
    EXPECT_EQ(FileActions(), 0);
    EXPECT_TRUE(app.errors.empty());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(ui.sent.empty());
}

TEST_F(BackdropFiles, FailedDialogsAreReportedWithTheFlowsTexts)
{
    struct Case {
        int32_t (*flow)(CEKXBackdrop*);
        int32_t code;
        const char* text;
    };
    // A failed open dialog answers 24, a failed save dialog 1.
    const Case cases[] = {
        {[](CEKXBackdrop* b) { return b->OpenPainting(nullptr, 0); }, kResultCreateFailed, "open failed"},
        {[](CEKXBackdrop* b) { return b->NewPaintingFromImage(0); }, kResultReadWriteFailed, "image failed"},
        {[](CEKXBackdrop* b) { return b->ExportImage(); }, kResultReadWriteFailed, "export failed"},
        {[](CEKXBackdrop* b) { return b->LoadTracingImage(); }, kResultCreateFailed, "tracing dialog"},
    };
    for (const Case& c : cases) {
        app.errors.clear();
        dialogs.answers.push_back(Failed());
        EXPECT_EQ(c.flow(backdrop), 0);
        ASSERT_EQ(app.errors.size(), 1u) << c.text;
        EXPECT_EQ(app.errors[0], std::make_pair(c.code, std::string(c.text)));
    }
    // Save goes through the framework's box.
    app.errors.clear();
    dialogs.answers.push_back(Failed());
    EXPECT_EQ(backdrop->SavePainting(1), 0);
    EXPECT_TRUE(app.errors.empty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find("save failed"), std::string::npos);
    EXPECT_EQ(FileActions(), 0);
}

TEST_F(BackdropFiles, OpenReportsTheDocumentsAnswerAndNamesThePaintingByItsFile)
{
    struct Case {
        int32_t answer;
        int32_t code; // 0: nothing shown
        const char* text;
    };
    const Case cases[] = {
        {kResultSuccess, 0, ""},
        {kResultHandled, 0, ""},
        {kResultBadParameter, kResultReadWriteFailed, "image failed"},
        {kResultNotWritten, kResultNotWritten, "not written"},
        {kResultInvalidFile, kResultInvalidFile, "not a painting"},
        {kResultDamaged, kResultDamaged, "open failed"},
        {kResultOpenFailed, kResultOpenFailed, "open failed"},
    };
    const gCFRef file(gCString::FromUtf8((folder.Path() / "Sunset.tzp").string()));
    for (const Case& c : cases) {
        app.errors.clear();
        backbone.answers[kMsgOpenDocument] = c.answer;
        EXPECT_EQ(backdrop->OpenPainting(&file, 0), 0);
        EXPECT_EQ(backbone.names.back(), "Sunset");
        if (c.code == 0) {
            EXPECT_TRUE(app.errors.empty()) << c.answer;
        } else {
            // The report names the file on a line of its own.
            ASSERT_EQ(app.errors.size(), 1u) << c.answer;
            EXPECT_EQ(app.errors[0], std::make_pair(c.code, std::string(c.text) + "\n" + file.GetFullPath().ToUtf8()));
        }
    }
    EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(BackdropFiles, AModifiedPaintingPutsNewOpenAndNewFromImageBehindTheSavePrompt)
{
    backbone.document.modified = 1;
    EXPECT_EQ(backdrop->NewPainting(0), 0);
    EXPECT_EQ(backdrop->OpenPainting(nullptr, 0), 0);
    EXPECT_EQ(backdrop->NewPaintingFromImage(0), 0);
    ASSERT_EQ(ui.sent.size(), 3u);
    const int64_t codes[] = {2, 1, 3};
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(ui.sent[i], std::make_pair(kMsgSaveFirst, codes[i]));
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_EQ(FileActions(), 0);

    // Forced (the don't-save answer) they run: the two dialogs come up.
    EXPECT_EQ(backdrop->OpenPainting(nullptr, 1), 0);
    EXPECT_EQ(backdrop->NewPaintingFromImage(1), 0);
    EXPECT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(ui.sent.size(), 3u);

    // A failing modified query is handed back and nothing else happens.
    backbone.answers[kMsgDocumentModified] = kResultInvalidObject;
    EXPECT_EQ(backdrop->NewPaintingFromImage(0), kResultInvalidObject);
    EXPECT_EQ(dialogs.requests.size(), 2u);
}

TEST_F(BackdropFiles, AFileHandedOverWhileModifiedWaitsAndOpensWithoutADialog)
{
    backbone.document.modified = 1;
    const std::string path = (folder.Path() / "Waiting.tzp").string();
    const gCFRef file(gCString::FromUtf8(path));
    EXPECT_EQ(backdrop->OpenPainting(&file, 0), 0);
    EXPECT_EQ(backbone.Count(kMsgOpenDocument), 0);
    EXPECT_EQ(backdrop->pendingPaintingFile.FullPath().ToUtf8(), path);

    // The prompt's answer runs the open again without a file.
    EXPECT_EQ(backdrop->OpenPainting(nullptr, 1), 0);
    ASSERT_EQ(backbone.files.size(), 1u);
    EXPECT_EQ(backbone.files[0], path);
    EXPECT_FALSE(backdrop->pendingPaintingFile.IsSet());
    EXPECT_TRUE(dialogs.requests.empty());

    // A deferred open without a file forgets an older pending one.
    backbone.document.modified = 1;
    backdrop->pendingPaintingFile = file;
    EXPECT_EQ(backdrop->OpenPainting(nullptr, 0), 0);
    EXPECT_FALSE(backdrop->pendingPaintingFile.IsSet());
}

TEST_F(BackdropFiles, SaveAsksOnlyForSaveAsOrAPaintingNeverSaved)
{
    const std::string saved = (folder.Path() / "Harbour.tzp").string();
    // Never saved, unchanged: asked, proposing the painting's name with the painting extension.
    dialogs.answers.push_back(Chosen(saved));
    EXPECT_EQ(backdrop->SavePainting(0), 0);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].kind, platform::FileDialogRequest::kSave);
    EXPECT_TRUE(dialogs.requests[0].initialFile.ends_with("/Harbour.tzp") ||
                dialogs.requests[0].initialFile == "Harbour.tzp")
        << dialogs.requests[0].initialFile;
    ASSERT_EQ(backbone.files.size(), 1u);
    EXPECT_EQ(backbone.files[0], saved);
    EXPECT_EQ(backbone.names[0], "Harbour");

    // Saved and unchanged: nothing at all.
    EXPECT_EQ(backdrop->SavePainting(0), 0);
    EXPECT_EQ(backbone.Count(kMsgSaveDocument), 1);

    // Saved and changed: written to its own file without a dialog.
    backbone.document.modified = 1;
    EXPECT_EQ(backdrop->SavePainting(0), 0);
    EXPECT_EQ(backbone.files.back(), saved);
    EXPECT_EQ(dialogs.requests.size(), 1u);

    // Save as always asks, under the painting's name.
    EXPECT_EQ(backdrop->SavePainting(1), 0);
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_TRUE(dialogs.requests[1].initialFile.ends_with("Harbour.tzp")) << dialogs.requests[1].initialFile;
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(BackdropFiles, SaveWithoutARecordOrWithAFailedQuery)
{
    backbone.hasRecord = false;
    EXPECT_EQ(backdrop->SavePainting(0), kResultBadParameter);
    EXPECT_TRUE(boxes.shown.empty());

    backbone.answers[kMsgGetDocumentRecord] = kResultCreateFailed;
    EXPECT_EQ(backdrop->SavePainting(0), 0);
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(BackdropFiles, AFailedSaveBeforeANewPaintingLosesNothing)
{
    // The save answer of the prompt saves, then runs the new painting again unforced.
    backbone.document.modified = 1;
    (void)backbone.document.file.SetPath(gCString::FromUtf8((folder.Path() / "Harbour.tzp").string()));
    backbone.answers[kMsgSaveDocument] = kResultReadWriteFailed;
    EXPECT_EQ(backdrop->SavePainting(0), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The report names the file that was not written, on a line of its own.
    EXPECT_NE(boxes.shown[0].text.find("save failed\n" + (folder.Path() / "Harbour.tzp").string()), std::string::npos)
        << boxes.shown[0].text;
    EXPECT_EQ(backdrop->NewPainting(0), 0);

    EXPECT_EQ(backbone.document.modified, 1);
    EXPECT_EQ(backbone.Count(kMsgNewPainting), 0);
    EXPECT_EQ(UiMessages(), std::vector<uint32_t>{kMsgSaveFirst});
    EXPECT_EQ(ui.sent[0].second, int64_t(ePendingAction::kNew));
}

// The file chosen for a save as that failed is named whole, whatever its letters.
TEST_F(BackdropFiles, AFailedSaveAsNamesTheChosenFileWhateverItsLetters)
{
    const std::string chosen = (folder.Path() / "Hafenbr\u00FCcke \u6E2F.tzp").string();
    dialogs.answers.push_back(Chosen(chosen));
    backbone.answers[kMsgSaveDocument] = kResultReadWriteFailed;
    EXPECT_EQ(backdrop->SavePainting(1), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find("save failed\n" + chosen), std::string::npos) << boxes.shown[0].text;
}

TEST_F(BackdropFiles, ASmallImageBecomesAnUnchangedPaintingOfAtLeastFiftyPixels)
{
    const std::string path = WritePng("Pebble.png", 20, 10);
    dialogs.answers.push_back(Chosen(path));
    EXPECT_EQ(backdrop->NewPaintingFromImage(0), 0);
    EXPECT_EQ(backbone.created.width, 50);
    EXPECT_EQ(backbone.created.height, 50);
    EXPECT_EQ(backbone.created.name.ToUtf8(), "Pebble");
    EXPECT_EQ(backbone.created.resolution, 72.0f);
    EXPECT_EQ(backbone.imported, std::make_pair(20, 10));
    EXPECT_EQ(backbone.document.modified, 0);
    // The stencils leave the view before the painting is replaced, with no sender.
    EXPECT_EQ(UiMessages(), std::vector<uint32_t>{kMsgRemoveStencilsFromView});
    EXPECT_EQ(ui.senders[0], nullptr);
    EXPECT_TRUE(app.errors.empty());

    // A failing step of making the painting is reported with its code, as is an unreadable file.
    for (uint32_t step : {kMsgNewPainting, kMsgImportImageIntoLayer, kMsgRedrawAll}) {
        app.errors.clear();
        backbone.answers.clear();
        backbone.answers[step] = kResultNoMemory;
        backbone.document.modified = 0;
        dialogs.answers.push_back(Chosen(path));
        EXPECT_EQ(backdrop->NewPaintingFromImage(0), 0);
        EXPECT_EQ(app.errors, (tztest::ReportingApp::Errors{{kResultNoMemory, "image failed\n" + path}})) << step;
    }
    backbone.answers.clear();
    app.errors.clear();
    const std::string text = folder.Put("Notes.png", tztest::Bytes{'n', 'o', 't', 'e'});
    dialogs.answers.push_back(Chosen(text));
    backbone.document.modified = 0;
    boxes.shown.clear();
    EXPECT_EQ(backdrop->NewPaintingFromImage(0), 0);
    // No picture at all: refused as damaged or of a kind not read, the file named.
    EXPECT_TRUE(app.errors.empty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "image failed\ndamaged\n" + text);
}

// A JPEG whose file ends early still opens (its missing part grey), and the painter is told so, the
// file named; the whole file opens without a word.
TEST_F(BackdropFiles, APictureCutShortOpensAndSaysSo)
{
    CImage picture(64, 48);
    imagefiles::Paint(picture, false);
    const std::string written = (folder.Path() / "Written.jpg").string();
    {
        gCFile file;
        const gCFRef ref(gCString::FromUtf8(written));
        ASSERT_EQ(file.Open(&ref, gCFile::kAccessWrite), kResultSuccess);
        ASSERT_EQ(gSaveImage(&file, &picture, gCString(u"JPG"), gDefaultImageSaveParams), kResultSuccess);
    }
    std::ifstream in(written, std::ios::binary);
    const tztest::Bytes whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 300u);
    const tztest::Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() * 2 / 3));
    struct Case {
        const char* name;
        const tztest::Bytes* bytes;
        bool told;
    };
    for (const Case& c : {Case{"Whole.jpg", &whole, false}, Case{"Cut.jpg", &cut, true}}) {
        SCOPED_TRACE(c.name);
        app.errors.clear();
        backbone.document.modified = 0;
        const std::string path = folder.Put(c.name, *c.bytes);
        dialogs.answers.push_back(Chosen(path));
        EXPECT_EQ(backdrop->NewPaintingFromImage(0), 0);
        EXPECT_EQ(backbone.imported, std::make_pair(64, 48));
        const tztest::ReportingApp::Errors told = {{kResultInvalidFile, "cut short\n" + path}};
        EXPECT_EQ(app.errors, c.told ? told : tztest::ReportingApp::Errors{});
    }
}

TEST_F(BackdropFiles, LoadingATracingImageResetsItsScaleAndOffsetAndShowsIt)
{
    const std::string path = WritePng("Trace.png", 8, 8);
    dialogs.answers.push_back(Chosen(path));
    EXPECT_EQ(backdrop->LoadTracingImage(), 0);
    EXPECT_EQ(backbone.files, std::vector<std::string>{path});
    EXPECT_EQ(backbone.tracingScale, 0.5f);
    EXPECT_EQ(backbone.tracingOffset, std::make_pair(0, 0));
    EXPECT_EQ(backbone.tracingShown, 1);
    EXPECT_EQ(backdrop->GetGuardValue(), 0);

    // A tracing image that does not load is reported, with why, and nothing else is set.
    backbone.tracingScale = 0.8f;
    backbone.answers[kMsgLoadTracingImage] = kResultInvalidFile;
    dialogs.answers.push_back(Chosen(path));
    EXPECT_EQ(backdrop->LoadTracingImage(), 0);
    EXPECT_TRUE(app.errors.empty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "no tracing\ndamaged\n" + path);
    EXPECT_EQ(backbone.tracingScale, 0.8f);
    EXPECT_EQ(backdrop->GetGuardValue(), 0);
}

// A picture the canvas refuses as larger than a tracing image may be (12) is told with its sides, read
// from its header, and the limits, as a refusal: the report's box and caption, not the code's.
TEST_F(BackdropFiles, ATracingImageTooLargeIsToldWithItsSides)
{
    tztest::SetAppText(app, 3100021002, gCString(u"tracing too large: %1 x %2"));
    const std::string path = folder.Put("wide.png", testsupport::PngHeaderOnly(40000, 100));
    backbone.answers[kMsgLoadTracingImage] = kResultOutOfRange;
    dialogs.answers.push_back(Chosen(path));
    EXPECT_EQ(backdrop->LoadTracingImage(), 0);
    EXPECT_TRUE(app.errors.empty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "tracing too large: 40000 x 100\n" + path);
    EXPECT_EQ(boxes.shown[0].caption, "Error.");
    EXPECT_EQ(backbone.tracingShown, 0);
}

// An export that was not written (a folder that does not exist or cannot be written) is told as the
// save's failure is, through the framework's box, naming the file: the picture was not saved there.
TEST_F(BackdropFiles, ExportOffersJpegAndReportsAFileNotWritten)
{
    const std::string path = (folder.Path() / "Out.jpg").string();
    dialogs.answers.push_back(Chosen(path));
    backbone.answers[kMsgExportImage] = kResultNotWritten;
    EXPECT_EQ(backdrop->ExportImage(), 0);
    EXPECT_TRUE(app.errors.empty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find("export not saved\n" + path), std::string::npos) << boxes.shown[0].text;
    EXPECT_EQ(boxes.shown[0].text.find("export failed"), std::string::npos) << boxes.shown[0].text;
    EXPECT_EQ(backbone.files, std::vector<std::string>{path});
    ASSERT_EQ(dialogs.requests.size(), 1u);
    const auto& request = dialogs.requests[0];
    ASSERT_GE(request.filterIndex, 1);
    std::string pattern = request.filters[size_t(request.filterIndex - 1)].pattern;
    for (char& ch : pattern) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_NE(pattern.find("jpg"), std::string::npos) << pattern;
}

// The image codecs, counting the decodes they are asked for; each decode walks its picture in four
// charges, the clock moving on before each, as a long decode does.
class SlowCountingCodecs : public platform::BuiltinImageCodecs {
public:
    explicit SlowCountingCodecs(platform::FakeClock* moving) : clock(moving) {}
    [[nodiscard]] int32_t Decode(platform::CodecStream& stream, platform::PixelFormat want,
                                 platform::CodecImage& out) override
    {
        ++decodes;
        int32_t w = 0, h = 0;
        if (clock && ReadSize(stream, &w, &h) == 0)
            for (int32_t i = 0; i < 4; ++i) {
                clock->Advance(300);
                (void)platform::ChargeDecodeWork(gTiledPixels(w, h) / 4);
            }
        return ImageCodecs::Decode(stream, want, out);
    }
    platform::FakeClock* clock = nullptr;
    int32_t decodes = 0;
};

// A picture whose header gives sides no painting can have (wider or taller than 32000, or more
// pixels than the canvas and the decoders take) is refused from its header, in every format the road
// reads: no decoder is asked for it, no painting is made, and the message names the sides and the
// file. A TIFF of 51712 x 2051 and one of 134 Mpx hold a few hundred bytes.
TEST_F(BackdropFiles, APictureTooLargeForAPaintingIsRefusedFromItsHeader)
{
    SlowCountingCodecs codecs(nullptr);
    platform::ScopedService<platform::ImageCodecs> scope{codecs};
    using testsupport::CraftedBytes;
    const auto tiff = [](uint32_t w, uint32_t h) {
        const CraftedBytes strip(64, 0);
        return testsupport::TiffOf({{256, 4, 1, w}, {257, 4, 1, h}, {258, 3, 1, 8}, {259, 3, 1, 8}, {262, 3, 1, 1},
                                    {273, 4, 1, testsupport::kTiffData}, {277, 3, 1, 1}, {278, 4, 1, h},
                                    {279, 4, 1, uint32_t(strip.size())}},
                                   strip);
    };
    const auto patched = [](std::vector<uint8_t> bytes, size_t at, int n, bool bigEndian, uint32_t value) {
        for (int i = 0; i < n; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * (bigEndian ? n - 1 - i : i)));
        return bytes;
    };
    const uint32_t grey = 0xFF808080u;
    std::vector<uint8_t> bmp = patched(testsupport::EncodedAs("BMP", 16, 16, grey), 18, 4, false, 40000);
    std::vector<uint8_t> gif = patched(testsupport::EncodedAs("GIF", 16, 16, grey), 6, 2, false, 40000);
    std::vector<uint8_t> psd = patched(testsupport::PsdOf(16, 16, grey), 14, 4, true, 33000);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* sides;
    };
    const Case cases[] = {
        {"wide.tif", tiff(51712, 2051), "51712 x 2051"},
        {"many.tif", tiff(16385, 8193), "16385 x 8193"},
        {"wide.jpg", testsupport::ProgressiveJpeg(40000, 16, 1, 1), "40000 x 16"},
        {"wide.png", testsupport::PngClaiming(40000, 16), "40000 x 16"},
        {"wide.gif", gif, "40000 x 16"},
        {"wide.bmp", bmp, "40000 x 16"},
        {"tall.psd", psd, "16 x 33000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.bytes.size(), 8u);
        app.errors.clear();
        const std::string path = folder.Put(c.name, c.bytes);
        dialogs.answers.push_back(Chosen(path));
        boxes.shown.clear();
        EXPECT_EQ(backdrop->NewPaintingFromImage(0), 0);
        // A refusal, not a failure: the report's own box and caption, no result code's text or caption.
        EXPECT_TRUE(app.errors.empty());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, std::string("too large: ") + c.sides + "\n" + path);
        EXPECT_EQ(boxes.shown[0].caption, "Error.");
        EXPECT_EQ(backbone.Count(kMsgNewPainting), 0);
        EXPECT_EQ(codecs.decodes, 0);
    }
    EXPECT_TRUE(ui.sent.empty());

    // The largest sides a painting has, and a sound picture in each of those formats, still open.
    const std::string largest = folder.Put("largest.tif", testsupport::EncodedAs("TIFF", 32000, 2, grey));
    dialogs.answers.push_back(Chosen(largest));
    app.errors.clear();
    EXPECT_EQ(backdrop->NewPaintingFromImage(0), 0);
    EXPECT_TRUE(app.errors.empty());
    EXPECT_EQ(backbone.created.width, 32000);
    EXPECT_EQ(backbone.imported, std::make_pair(32000, 2));
    std::vector<testsupport::EncodedPicture> sound = testsupport::ForeignPictures(64, 48, grey);
    sound.push_back({"PNG", testsupport::PngPicture(64, 48, grey)});
    for (const testsupport::EncodedPicture& picture : sound) {
        SCOPED_TRACE(picture.format);
        app.errors.clear();
        backbone.imported = {0, 0};
        backbone.document.modified = 0;
        dialogs.answers.push_back(Chosen(folder.Put("sound." + picture.format, picture.bytes)));
        EXPECT_EQ(backdrop->NewPaintingFromImage(0), 0);
        EXPECT_EQ(backbone.imported, std::make_pair(64, 48));
        EXPECT_TRUE(app.errors.empty());
    }
}

// The built-in codecs; the first size read of a picture puts another file in its place (a new file
// renamed over the path, as a program that saves whole does).
class SwappingCodecs : public platform::BuiltinImageCodecs {
public:
    [[nodiscard]] int32_t ReadSize(platform::CodecStream& stream, int32_t* width, int32_t* height) override
    {
        const int32_t rc = ImageCodecs::ReadSize(stream, width, height);
        if (!swapped) {
            swapped = true;
            std::filesystem::rename(replacement, path);
        }
        return rc;
    }
    std::string path;
    std::string replacement;
    bool swapped = false;
};

// The picture made into a painting is the one whose sides were checked: both come from one open of
// the file, so a file put in its place meanwhile is not read.
TEST_F(BackdropFiles, ThePictureDecodedIsTheOneWhoseSidesWereChecked)
{
    SwappingCodecs codecs;
    platform::ScopedService<platform::ImageCodecs> scope{codecs};
    codecs.path = WritePng("Checked.png", 64, 48);
    codecs.replacement = WritePng("Other.png", 80, 60);
    dialogs.answers.push_back(Chosen(codecs.path));
    EXPECT_EQ(backdrop->NewPaintingFromImage(0), 0);
    EXPECT_TRUE(codecs.swapped);
    EXPECT_TRUE(app.errors.empty());
    EXPECT_EQ(backbone.created.width, 64);
    EXPECT_EQ(backbone.imported, std::make_pair(64, 48));
}

// Stands in for the application-wide road: the fractions a progress report shows, in order, and
// when the painting was asked for.
class ProgressRoad : public gCCmdTarget {
public:
    int32_t OnCommand(uint32_t message, int64_t, int64_t b) override
    {
        if (message == kMsgProgressUpdate) updates.push_back(float(b) / float(0xFFFFFF));
        return 0;
    }
    std::vector<float> updates;
};

// The progress moves while the picture is decoded, before the painting is made.
TEST_F(BackdropFiles, TheProgressMovesWhileThePictureIsDecoded)
{
    platform::FakeClock clock{1000};
    platform::ScopedService<platform::Clock> useClock{clock};
    SlowCountingCodecs codecs(&clock);
    platform::ScopedService<platform::ImageCodecs> scope{codecs};
    ProgressRoad road;
    gSetCommandRoad(&road);
    const std::string path = WritePng("Slow.png", 64, 48);
    dialogs.answers.push_back(Chosen(path));
    EXPECT_EQ(backdrop->NewPaintingFromImage(0), 0);
    gSetCommandRoad(nullptr);
    EXPECT_EQ(codecs.decodes, 1);
    EXPECT_EQ(backbone.imported, std::make_pair(64, 48));
    // Shown after the first step, then moved on by the others, all before the decode's end.
    std::vector<float> decoding;
    for (float f : road.updates)
        if (f > 0.0f && f < 0.2f) decoding.push_back(f);
    ASSERT_GE(decoding.size(), 2u) << testing::PrintToString(road.updates);
    EXPECT_TRUE(std::is_sorted(decoding.begin(), decoding.end()));
    EXPECT_LT(decoding.front(), decoding.back());
}

// What the clipboard held and could not be pasted as a layer is told, by the menu and by the key
// alike; a paste that worked, or one the document told itself (2), is not.
// A paste that failed is told, with why where the picture is to blame: its own text says damaged or
// of a kind not read; a picture too large to take (12) or whose decode reached its memory limit needs
// more memory than a picture may take; one whose read took too long says so. Those are refusals; a
// failure of the program's own (a read that failed) is the framework's box.
TEST_F(BackdropFiles, APasteThatFailedIsTold)
{
    struct Case {
        int32_t answer;
        std::string refusal; // empty: no refusal
        tztest::ReportingApp::Errors errors;
    };
    const Case cases[] = {
        {kResultInvalidFile, "not pasted", {}},
        {kResultOutOfRange, "not pasted\ntoo much memory", {}},
        {kResultBusy, "not pasted\ntoo slow", {}},
        {kResultReadWriteFailed, "", {{kResultReadWriteFailed, "not pasted"}}},
        {kResultSuccess, "", {}},
        {kResultHandled, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        backbone.answers[kMsgPasteLayer] = c.answer;
        for (int32_t road = 0; road < 2; ++road) {
            app.errors.clear();
            boxes.shown.clear();
            if (road == 0) {
                EXPECT_EQ(backdrop->PasteLayer(), 0);
            } else {
                EXPECT_EQ(backdrop->OnKeyDown(nullptr, 22), 0);
            }
            EXPECT_EQ(app.errors, c.errors) << road;
            if (c.refusal.empty()) {
                EXPECT_TRUE(boxes.shown.empty()) << road;
            } else {
                ASSERT_EQ(boxes.shown.size(), 1u) << road;
                EXPECT_EQ(boxes.shown[0].text, c.refusal) << road;
                EXPECT_EQ(boxes.shown[0].caption, "Error.") << road;
            }
        }
    }
    EXPECT_EQ(backbone.Count(kMsgPasteLayer), 12);
}

// Decodes end with the code a test gives them; sizes are read as the program's codecs read them.
class FailingDecodes : public platform::BuiltinImageCodecs {
public:
    [[nodiscard]] int32_t Decode(platform::CodecStream&, platform::PixelFormat, platform::CodecImage&) override
    {
        return code;
    }
    int32_t code = platform::kCodecBadData;
};

// A picture chosen for a tracing image or a new painting that could not be decoded is told with why,
// as its decode ended: damaged or of a kind not read, its read taking too long (a helper that stopped
// making progress), needing more memory than a picture may take; the file on a line of its own, as a
// refusal under the report's caption. A failed read stays the framework's box.
TEST_F(BackdropFiles, APictureThatCouldNotBeUsedIsToldWhy)
{
    FailingDecodes codecs;
    platform::ScopedService<platform::ImageCodecs> scope{codecs};
    const std::string path = WritePng("Harbour.png", 64, 48);
    struct Case {
        int32_t code;
        const char* why; // null: the framework's box
    };
    const Case cases[] = {
        {kResultInvalidFile, "damaged"},
        {kResultBadParameter, "damaged"},
        {kResultBusy, "too slow"},
        {kResultNoMemory, "too much memory"},
        {kResultReadWriteFailed, nullptr},
    };
    for (const Case& c : cases) {
        for (const bool tracing : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.code << (tracing ? " tracing" : " new painting"));
            const std::string lead = tracing ? "no tracing" : "image failed";
            app.errors.clear();
            boxes.shown.clear();
            dialogs.answers.push_back(Chosen(path));
            if (tracing) {
                backbone.answers[kMsgLoadTracingImage] = c.code;
                EXPECT_EQ(backdrop->LoadTracingImage(), 0);
                EXPECT_EQ(backbone.tracingShown, 0);
            } else {
                codecs.code = c.code;
                EXPECT_EQ(backdrop->NewPaintingFromImage(0), 0);
                EXPECT_EQ(backbone.Count(kMsgNewPainting), 0);
            }
            if (!c.why) {
                EXPECT_EQ(app.errors, (tztest::ReportingApp::Errors{{c.code, lead + "\n" + path}}));
                continue;
            }
            EXPECT_TRUE(app.errors.empty());
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].text, lead + "\n" + c.why + "\n" + path);
            EXPECT_EQ(boxes.shown[0].caption, "Error.");
        }
    }
}

} // namespace
