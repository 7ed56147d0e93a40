// The desktop file dialogs: the argument vectors of both programs, the finishing of a chosen name, and
// real runs against fake programs on a search path of the test's own.
#include "framework/platform/FileDialogs.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/platform/MessageBoxes.h"
#include "tests/support/FakeProgram.h"

using platform::DesktopFileDialogs;
using platform::FileDialogAnswer;
using platform::FileDialogRequest;
using platform::FileFilter;
using tztest::FakeProgram;

namespace {

// A save request with four filters, the second requested; the index counts from one, since the
// finishing cases below give 1 for ".pre", 3 for ".JPEG" and 4 for ".txt", and 0 means none
// requested. The default extension is given without its dot.
FileDialogRequest SaveRequest()
{
    FileDialogRequest request;
    request.kind = FileDialogRequest::kSave;
    request.title = "Save As";
    request.filters = {{"Preset", "*.pre"}, {"Photoshop PSD (*.psd)", "*.psd"},
                       {"JPEG Image (*.jpg;*.jpeg)", "*.jpg;*.jpeg"}, {"All Files (*.*)", "*.*"}};
    request.filterIndex = 2;
    request.defaultExtension = "psd";
    return request;
}

// Each test gets a temporary folder as the only search path, so just the fake programs made in it
// are found. Boxes is declared before boxScope so it is built first and outlives the scope that
// hands it out; any box shown lands in boxes.shown for the tests to check.
struct DesktopDialogs : ::testing::Test {
    tztest::TempDir dir{"dialogs"};
    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> boxScope{boxes};
    DesktopFileDialogs dialogs;
    void SetUp() override { dialogs.searchPath = dir.Path().string(); }
};

} // namespace

TEST(DesktopFileDialogsArguments, ZenityShowsTheRequestedFilterFirst)
{
    // Zenity lists the requested entry first and the rest in their order. A ';' between patterns
    // becomes a space, and an initial folder is passed as a --filename ending in '/'.
    FileDialogRequest request = SaveRequest();
    request.initialFolder = "/home/u/Pictures";
    const std::vector<std::string> expected{"/bin/zenity",
                                            "--file-selection",
                                            "--title=Save As",
                                            "--save",
                                            "--confirm-overwrite",
                                            "--filename=/home/u/Pictures/",
                                            "--file-filter=Photoshop PSD (*.psd) | *.psd",
                                            "--file-filter=Preset | *.pre",
                                            "--file-filter=JPEG Image (*.jpg;*.jpeg) | *.jpg *.jpeg",
                                            "--file-filter=All Files (*.*) | *.*"};
    EXPECT_EQ(DesktopFileDialogs::ZenityArguments("/bin/zenity", request), expected);

    FileDialogRequest open;
    open.title = "Open";
    // A '|' in the initial file is kept as it is, while the one in the filter's name below becomes
    // '/', because " | " separates name from patterns in --file-filter.
    open.initialFile = "/home/u/a|b.png";
    open.filters = {{"A|B", "*.a"}};
    open.filterIndex = 0; // none requested: the list keeps its order
    const std::vector<std::string> openArgs{"z", "--file-selection", "--title=Open", "--filename=/home/u/a|b.png",
                                            "--file-filter=A/B | *.a"};
    EXPECT_EQ(DesktopFileDialogs::ZenityArguments("z", open), openArgs);
    // The title is the caller's, in the user's language; without one the program's own shows.
    open.title = "\xC3\x96" "ffnen";
    EXPECT_EQ(DesktopFileDialogs::ZenityArguments("z", open).at(2), "--title=\xC3\x96" "ffnen");
    open.title.clear();
    // With no title there is no --title argument, so the filename moves up to index 2.
    EXPECT_EQ(DesktopFileDialogs::ZenityArguments("z", open).at(2), "--filename=/home/u/a|b.png");
}

TEST(DesktopFileDialogsArguments, Kdialog)
{
    // Kdialog takes the title as two arguments, then the mode, then the start path ("." when the
    // request has none). The filters come last as one argument: "patterns|label" lines joined by
    // newlines, the requested entry first.
    FileDialogRequest request = SaveRequest();
    const std::vector<std::string> expected{
        "k", "--title", "Save As", "--getsavefilename", ".",
        "*.psd|Photoshop PSD (*.psd)\n*.pre|Preset\n*.jpg *.jpeg|JPEG Image (*.jpg;*.jpeg)\n*.*|All Files (*.*)"};
    EXPECT_EQ(DesktopFileDialogs::KdialogArguments("k", request), expected);
    FileDialogRequest open;
    open.title = "Open";
    open.initialFile = "/x/y.png";
    EXPECT_EQ(DesktopFileDialogs::KdialogArguments("k", open),
              (std::vector<std::string>{"k", "--title", "Open", "--getopenfilename", "/x/y.png"}));
    open.title.clear();
    EXPECT_EQ(DesktopFileDialogs::KdialogArguments("k", open),
              (std::vector<std::string>{"k", "--getopenfilename", "/x/y.png"}));
    open.title = "Open";
    // An initial file starting with '-' gets "./" in front, so kdialog reads it as a path and not
    // as an option.
    open.initialFile = "-rf";
    EXPECT_EQ(DesktopFileDialogs::KdialogArguments("k", open).at(4), "./-rf");
}

// The extension offset is the length up to and including the extension's dot, 0 when there is
// none. For example, "/d/picture" becomes "/d/picture.psd", and "/d/picture." is 11 characters, so
// the offset is 11. In "/d.e/name.psd" the prefix "/d.e/name." gives 10. An open adds no extension
// and keeps the requested entry.
TEST(DesktopFileDialogsFinish, ExtensionAndFilterOfTheChosenName)
{
    struct Case {
        FileDialogRequest::Kind kind;
        std::string chosen;
        std::string path;
        int32_t extensionOffset;
        int32_t filterIndex;
    };
    const Case cases[] = {
        // A save without extension gets the default one; the requested entry stays.
        {FileDialogRequest::kSave, "/d/picture", "/d/picture.psd", 11, 2},
        // A final '.' asks for no extension: the caller completes it.
        {FileDialogRequest::kSave, "/d/picture.", "/d/picture.", 0, 2},
        // An extension of another entry picks that entry, whatever the case.
        {FileDialogRequest::kSave, "/d/photo.JPEG", "/d/photo.JPEG", 9, 3},
        {FileDialogRequest::kSave, "/d/notes.txt", "/d/notes.txt", 9, 4},
        {FileDialogRequest::kSave, "/d/x.psd", "/d/x.psd", 5, 2},
        // A dot in a folder name is no extension.
        {FileDialogRequest::kSave, "/d.e/name", "/d.e/name.psd", 10, 2},
        {FileDialogRequest::kOpen, "/d/name", "/d/name", 0, 2},
        {FileDialogRequest::kOpen, "/d/a.pre", "/d/a.pre", 5, 1},
    };
    for (const Case& c : cases) {
        FileDialogRequest request = SaveRequest();
        request.kind = c.kind;
        const FileDialogAnswer answer = DesktopFileDialogs::Finish(request, c.chosen);
        EXPECT_EQ(answer.outcome, FileDialogAnswer::kChosen);
        EXPECT_EQ(answer.path, c.path) << c.chosen;
        EXPECT_EQ(answer.extensionOffset, c.extensionOffset) << c.chosen;
        EXPECT_EQ(answer.filterIndex, c.filterIndex) << c.chosen;
    }
}

// Zenity is taken before kdialog when both are on the path. The answer's trailing newline is
// dropped and the default extension added. The fake records the arguments after the program's own
// path, so the first element is removed before the comparison.
TEST_F(DesktopDialogs, ZenityRunsWithTheArgumentVectorAndAnswersThePath)
{
    FakeProgram zenity(dir, "zenity", "/home/u/my picture\n", 0);
    FakeProgram kdialog(dir, "kdialog", "/wrong\n", 0);
    const FileDialogRequest request = SaveRequest();
    const FileDialogAnswer answer = dialogs.Run(request);
    EXPECT_EQ(answer.outcome, FileDialogAnswer::kChosen);
    EXPECT_EQ(answer.path, "/home/u/my picture.psd");
    EXPECT_EQ(answer.filterIndex, 2);
    std::vector<std::string> expected = DesktopFileDialogs::ZenityArguments("", request);
    expected.erase(expected.begin());
    EXPECT_EQ(zenity.Arguments(), expected);
    EXPECT_TRUE(kdialog.Arguments().empty());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(DesktopDialogs, KdialogWhenThereIsNoZenity)
{
    // With no zenity, kdialog runs. An open keeps "b.jpg" as chosen, and its extension picks the
    // third entry.
    FakeProgram kdialog(dir, "kdialog", "/home/u/b.jpg\n", 0);
    FileDialogRequest request = SaveRequest();
    request.kind = FileDialogRequest::kOpen;
    const FileDialogAnswer answer = dialogs.Run(request);
    EXPECT_EQ(answer.outcome, FileDialogAnswer::kChosen);
    EXPECT_EQ(answer.path, "/home/u/b.jpg");
    EXPECT_EQ(answer.filterIndex, 3);
    EXPECT_EQ(kdialog.Arguments().at(2), "--getopenfilename");
}

TEST_F(DesktopDialogs, ExitCodesGiveCancelOrFailure)
{
    struct Case {
        std::string output;
        int exitCode;
        FileDialogAnswer::Outcome outcome;
        int32_t error;
    };
    // Exit code 1 cancels even with a path printed, and exit code 0 with no output cancels too.
    // Any other code fails with kDialogFailure, whatever was printed.
    const Case cases[] = {
        {"", 1, FileDialogAnswer::kCancelled, 0},
        {"/x/y\n", 1, FileDialogAnswer::kCancelled, 0},
        {"", 0, FileDialogAnswer::kCancelled, 0},
        {"", 5, FileDialogAnswer::kFailed, FileDialogAnswer::kDialogFailure},
        {"/x/y", 255, FileDialogAnswer::kFailed, FileDialogAnswer::kDialogFailure},
    };
    for (const Case& c : cases) {
        FakeProgram zenity(dir, "zenity", c.output, c.exitCode);
        const FileDialogAnswer answer = dialogs.Run(SaveRequest());
        EXPECT_EQ(answer.outcome, c.outcome) << c.exitCode;
        EXPECT_EQ(answer.error, c.error) << c.exitCode;
    }
}

TEST_F(DesktopDialogs, NoProgramCancelsAndTellsTheUserOnce)
{
    // A program that is not executable does not count.
    std::ofstream((dir.Path() / "zenity").string()) << "#!/bin/sh\n";
    // Three runs on the same dialogs object each cancel, yet one message box is shown, and its
    // text names the program in quotes.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(dialogs.Run(SaveRequest()).outcome, FileDialogAnswer::kCancelled);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find("\"zenity\""), std::string::npos);
}

TEST(DesktopFileDialogsSearch, OnlyAbsoluteFoldersAreSearched)
{
    tztest::TempDir dir("search");
    // Empty and missing folders are skipped, and a trailing '/' gives no doubled separator. A
    // relative folder is not searched, and a program absent from every folder gives "".
    FakeProgram zenity(dir, "zenity", "", 0);
    const std::string folder = dir.Path().string();
    EXPECT_EQ(DesktopFileDialogs::FindProgram("zenity", "/nonexistent::" + folder + "/"), folder + "/zenity");
    EXPECT_EQ(DesktopFileDialogs::FindProgram("zenity", "relative:"), "");
    EXPECT_EQ(DesktopFileDialogs::FindProgram("kdialog", folder), "");
}

namespace {

// The dialogs with an owner window of a given X11 id.
class OwnedDialogs : public DesktopFileDialogs {
protected:
    // Any non-null owner maps to window 77, and a null owner to 0, meaning no owner.
    uint64_t OwnerWindow(const void* owner) override { return owner ? 77 : 0; }
};

// A zenity that lists the options of its help text when asked (counting the questions), and
// otherwise records its arguments, waits a little and answers a path.
void PutWaitingZenity(const tztest::TempDir& dir, const std::string& help)
{
    const std::string folder = dir.Path().string();
    const std::string path = folder + "/zenity";
    // The script's help reply goes through printf, so "\n" escapes in the help text become
    // newlines. Each help query appends a line to "helps", so its line count is the number of
    // times the program was asked. The arguments are written one per line to zenity.args, and the
    // sleep keeps the dialog open long enough for the caller to be served.
    std::ofstream(path) << "#!/bin/sh\n"
                           "if [ \"$1\" = --help-general ]; then echo x >> '" << folder << "/helps'; printf '"
                        << help << "'; exit 0; fi\n"
                                   "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                        << folder << "/zenity.args'\nsleep 0.3\nprintf '/home/u/a.pre'\n";
    ::chmod(path.c_str(), 0755);
}

std::vector<std::string> Lines(const std::string& path)
{
    // A file that cannot be opened gives no lines.
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

} // namespace

TEST(DesktopFileDialogsArguments, TiedToTheParentWindow)
{
    FileDialogRequest request = SaveRequest();
    const std::vector<std::string> plain = DesktopFileDialogs::ZenityArguments("/z", request);
    // The ties go right after the title: --modal only when asked for, then --attach with the
    // window id. Kdialog below takes "--attach" and the id as two arguments directly after the
    // program, and without a parent no ties are added.
    std::vector<std::string> tied = DesktopFileDialogs::ZenityArguments("/z", request, {77, true});
    ASSERT_EQ(tied.size(), plain.size() + 2);
    EXPECT_EQ(tied[3], "--modal");
    EXPECT_EQ(tied[4], "--attach=77");
    tied = DesktopFileDialogs::ZenityArguments("/z", request, {77, false});
    EXPECT_EQ(tied.size(), plain.size() + 1);
    EXPECT_EQ(tied[3], "--attach=77");

    const std::vector<std::string> kdialog = DesktopFileDialogs::KdialogArguments("/k", request, {77, false});
    ASSERT_GE(kdialog.size(), 5u);
    EXPECT_EQ(kdialog[1], "--attach");
    EXPECT_EQ(kdialog[2], "77");
    EXPECT_EQ(kdialog[3], "--title");
    EXPECT_EQ(DesktopFileDialogs::KdialogArguments("/k", request)[1], "--title");

    struct Case {
        const char* help;
        bool zenity;
        bool attach;
        bool modal;
    };
    // Zenity's help must list "--attach=" for attaching and "--modal" for the modal hint.
    // Kdialog's "--attach <winid>" gives attaching, but never modal.
    const Case cases[] = {
        {"  --attach=WINDOW   Set the parent window\n  --modal   Set the modal hint\n", true, true, true},
        {"  --modal\n", true, false, true},
        {"Usage: zenity [OPTION]\n", true, false, false},
        {"  --attach <winid>   Makes the dialog transient\n", false, true, false},
    };
    for (const Case& c : cases) {
        const platform::DialogParent ties = DesktopFileDialogs::SupportedTies(c.help, c.zenity);
        EXPECT_EQ(ties.attachTo != 0, c.attach) << c.help;
        EXPECT_EQ(ties.modal, c.modal) << c.help;
    }
}

// The dialog is tied to the owner when the program takes it (asked once), and the caller is served
// while it is open.
TEST_F(DesktopDialogs, AnOwnedDialogIsTiedAndTheCallerServedWhileItIsOpen)
{
    struct Case {
        const char* help;
        std::vector<std::string> ties;
    };
    // The doubled backslashes reach the script as "\n", which its printf turns into line breaks.
    // The second help lists neither option, so no ties are added.
    const Case cases[] = {
        {"  --attach=WINDOW\\n  --modal\\n", {"--modal", "--attach=77"}},
        {"  --file-selection\\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.help);
        // The record of help queries is removed so that each case counts only its own.
        std::filesystem::remove(dir.Path() / "helps");
        PutWaitingZenity(dir, c.help);
        // Each case uses a new object, and it runs twice, so the single line in "helps" shows the
        // answer is kept across runs of one object.
        OwnedDialogs owned;
        owned.searchPath = dir.Path().string();
        FileDialogRequest request = SaveRequest();
        int served = 0;
        request.whileOpen = [&served] { ++served; };
        int owner = 0;
        request.owner = &owner;
        for (int run = 0; run < 2; ++run) {
            const FileDialogAnswer answer = owned.Run(request);
            EXPECT_EQ(answer.outcome, FileDialogAnswer::kChosen);
            EXPECT_EQ(answer.path, "/home/u/a.pre");
        }
        // Each run sleeps 0.3 s, during which whileOpen is called again and again.
        EXPECT_GT(served, 5);
        EXPECT_EQ(Lines((dir.Path() / "helps").string()).size(), 1u);
        std::vector<std::string> expected = DesktopFileDialogs::ZenityArguments("", request);
        expected.erase(expected.begin());
        // The supported ties go after "--file-selection" and the title, matching what the script
        // recorded.
        expected.insert(expected.begin() + 2, c.ties.begin(), c.ties.end());
        EXPECT_EQ(Lines((dir.Path() / "zenity.args").string()), expected);
    }
    // Without an owner the program is not asked.
    std::filesystem::remove(dir.Path() / "helps");
    OwnedDialogs owned;
    owned.searchPath = dir.Path().string();
    EXPECT_EQ(owned.Run(SaveRequest()).outcome, FileDialogAnswer::kChosen);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "helps"));
}
