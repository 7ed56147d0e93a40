// The open and save dialogs through a scripted dialog service: what the dialog is asked, and what the
// caller's path and type list become for each answer.
#include "framework/shell/gCFileDlg.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "framework/core/gFileTypes.h"
#include "framework/core/gResult.h"
#include "framework/platform/FileDialogs.h"
#include "tests/framework/shell/ShellDoubles.h"
#include "tests/support/FakeProgram.h"

using platform::FileDialogAnswer;
using platform::FileDialogRequest;
using platform::FileFilter;

namespace {

FileDialogAnswer Chosen(const std::string& path, int32_t filterIndex, int32_t extensionOffset)
{
    FileDialogAnswer answer;
    answer.outcome = FileDialogAnswer::kChosen;
    answer.path = path;
    answer.filterIndex = filterIndex;
    // The offset is the index just past the final dot, 0 when no extension was typed:
    // "/home/u/notes.txt" gives 14, and "/d/picture." gives 0.
    answer.extensionOffset = extensionOffset;
    return answer;
}

FileDialogAnswer Failed(int32_t error)
{
    FileDialogAnswer answer;
    answer.outcome = FileDialogAnswer::kFailed;
    answer.error = error;
    return answer;
}

struct FileDialogFixture : ::testing::Test {
    platform::ScriptedFileDialogs dialogs;
    platform::ScopedService<platform::FileDialogs> scope{dialogs};
    // Selecting PSD makes it the second entry, which the tests expect as filter index 2.
    gCFTypeList types; // Preset (.pre), PSD, text, all files

    void SetUp() override
    {
        types.AddCustomType(40, u"Preset", u".pre");
        types.AddTypes({kFileTypePsd, kFileTypeText, kFileTypeListEnd});
        ASSERT_EQ(types.SetSelectedType(kFileTypePsd), 0);
    }
    // Valid only after at least one dialog request.
    const FileDialogRequest& Asked() const { return dialogs.requests.back(); }
};

} // namespace

TEST_F(FileDialogFixture, OpenDialogGetsTheListsFilterAndSelectsTheChosenType)
{
    dialogs.answers.push_back(Chosen("/home/u/notes.txt", 3, 14));
    gCString path(u"/home/u/Pictures/");
    ASSERT_EQ(gRunOpenDialog(&path, &types), 0);
    const std::vector<FileFilter> filters{{"Preset", "*.pre"}, {"Photoshop PSD (*.psd)", "*.psd"},
                                          {"Text File (*.txt)", "*.txt"}, {"All Files (*.*)", "*.*"}};
    EXPECT_EQ(Asked().kind, FileDialogRequest::kOpen);
    EXPECT_EQ(Asked().filters, filters);
    // Filter indices are one-based: PSD, second in the list, is 2, and the answer's 3 selects
    // text.
    EXPECT_EQ(Asked().filterIndex, 2);
    EXPECT_EQ(Asked().defaultExtension, "");
    EXPECT_EQ(path.ToUtf8(), "/home/u/notes.txt");
    EXPECT_EQ(types.selectedType, kFileTypeText);
}

TEST_F(FileDialogFixture, DialogStartsOnAFileOrInAFolder)
{
    struct Case {
        const char16_t* text;
        std::string file;
        std::string folder;
    };
    const Case cases[] = {
        {u"/home/u/Pictures/", "", "/home/u/Pictures"},
        {u"\\home\\u\\Pictures\\", "", "/home/u/Pictures"},
        {u"/home/u/Pictures/cat.png", "/home/u/Pictures/cat.png", ""},
        {u"", "", ""},
    };
    for (const Case& c : cases) {
        gCString path(c.text);
        // With no answer queued, the scripted dialog cancels, which returns kResultHandled.
        EXPECT_EQ(gRunOpenDialog(&path, nullptr), kResultHandled);
        EXPECT_EQ(Asked().initialFile, c.file);
        // Backslashes become slashes and the trailing separator is dropped. Only the prefix is
        // compared, plus whether the folder is empty, so a path ending in a name starts on that
        // file with no folder.
        EXPECT_EQ(Asked().initialFolder.substr(0, c.folder.size()), c.folder);
        EXPECT_EQ(Asked().initialFolder.empty(), c.folder.empty());
    }
}

TEST_F(FileDialogFixture, FiltersWithoutAList)
{
    gCString path;
    EXPECT_EQ(gRunOpenDialog(&path, nullptr), kResultHandled);
    // Without a list, the open dialog gets a lone all-files filter at index 0, and the save dialog
    // gets no filters.
    EXPECT_EQ(Asked().filters, (std::vector<FileFilter>{{"All Files (*.*)", "*.*"}}));
    EXPECT_EQ(Asked().filterIndex, 0);

    gCFRef target(u"/tmp/x.bin");
    EXPECT_EQ(gAskSaveFile(&target, nullptr), kResultHandled);
    EXPECT_TRUE(Asked().filters.empty());

    // No entries at all: an empty filter.
    gCFTypeList none;
    none.includeAllFiles = 0;
    EXPECT_EQ(gRunOpenDialog(&path, &none), kResultHandled);
    EXPECT_TRUE(Asked().filters.empty());
    // A list without entries still asks for index 1.
    EXPECT_EQ(Asked().filterIndex, 1);

    // Only the all-files entry: index 1 for type 0.
    gCFTypeList all;
    EXPECT_EQ(gRunOpenDialog(&path, &all), kResultHandled);
    EXPECT_EQ(Asked().filters, (std::vector<FileFilter>{{"All Files (*.*)", "*.*"}}));
    EXPECT_EQ(Asked().filterIndex, 1);
}

TEST_F(FileDialogFixture, CancelLeavesPathAndListAlone)
{
    gCFRef path(u"/home/u/old.psd");
    path.SetTypeCode(0x12345678u);
    // Both dialogs are cancelled, since nothing is queued, so the path, its type code and the
    // selection are untouched.
    EXPECT_EQ(gAskSaveFile(&path, &types), kResultHandled);
    EXPECT_EQ(gAskOpenFile(&path, &types), kResultHandled);
    EXPECT_EQ(path.FullPath().ToUtf8(), "/home/u/old.psd");
    EXPECT_EQ(path.TypeCode(), 0x12345678u);
    EXPECT_EQ(types.selectedType, kFileTypePsd);
    // The save request started on the full old path.
    EXPECT_EQ(Asked().initialFile, "/home/u/old.psd");
}

TEST_F(FileDialogFixture, SaveNameTypedWithAFinalDotGetsTheEntrysExtension)
{
    struct Case {
        std::string chosen;
        int32_t filterIndex;
        int32_t extensionOffset;
        std::string path;
        int32_t selected;
        uint32_t typeCode;
    };
    const uint32_t psdCode = types.GetTypeCodeAt(1);
    const Case cases[] = {
        // The dialog itself added the default extension.
        {"/d/picture.psd", 2, 11, "/d/picture.psd", kFileTypePsd, psdCode},
        {"/d/picture.", 2, 0, "/d/picture.psd", kFileTypePsd, psdCode},
        {"/d/notes.", 3, 0, "/d/notes.txt", kFileTypeText, types.GetTypeCodeAt(2)},
        // The all-files entry: the first entry's extension, the selection stays.
        {"/d/any.", 4, 0, "/d/any.pre", kFileTypePsd, kUnsetTypeCode},
        {"/d/any.xyz", 4, 7, "/d/any.xyz", kFileTypePsd, kUnsetTypeCode},
        {"/d/odd.", 0, 0, "/d/odd.pre", kFileTypePsd, 0},
    };
    for (const Case& c : cases) {
        // The selection is reset for each case, since a case may change it.
        ASSERT_EQ(types.SetSelectedType(kFileTypePsd), 0);
        dialogs.answers.push_back(Chosen(c.chosen, c.filterIndex, c.extensionOffset));
        gCFRef path(u"/d/");
        EXPECT_EQ(gAskSaveFile(&path, &types), 0);
        EXPECT_EQ(Asked().kind, FileDialogRequest::kSave);
        EXPECT_EQ(Asked().defaultExtension, "psd");
        // The request is the same in every case: PSD is selected, so its index and extension are
        // offered.
        EXPECT_EQ(Asked().filterIndex, 2);
        EXPECT_EQ(path.FullPath().ToUtf8(), c.path) << c.chosen;
        EXPECT_EQ(types.selectedType, c.selected) << c.chosen;
        EXPECT_EQ(path.TypeCode(), c.typeCode) << c.chosen;
    }
}

TEST_F(FileDialogFixture, UnlistedSelectionGivesNoIndexAndNoDefaultExtension)
{
    types.selectedType = 99;
    gCFRef path(u"/d/x.pre");
    EXPECT_EQ(gAskSaveFile(&path, &types), kResultHandled);
    // A selected type missing from the list gives index 0 and no default extension.
    EXPECT_EQ(Asked().filterIndex, 0);
    EXPECT_EQ(Asked().defaultExtension, "");
}

TEST_F(FileDialogFixture, SaveIntoTheSystemFolderIsRefused)
{
    dialogs.systemFolder = "/usr/share/system";
    const struct {
        std::string chosen;
        int32_t result;
    } cases[] = {
        {"/usr/share/system/x.psd", kResultReadWriteFailed},
        {"/USR/share/System2/x.psd", kResultReadWriteFailed}, // the leading characters only, without case
        {"/usr/share/syst.psd", 0},
    };
    for (const auto& c : cases) {
        dialogs.answers.push_back(Chosen(c.chosen, 2, 1));
        gCFRef path(u"/home/u/old.psd");
        path.SetTypeCode(0);
        EXPECT_EQ(gAskSaveFile(&path, &types), c.result) << c.chosen;
        // A refused save leaves the caller's path unchanged.
        EXPECT_EQ(path.FullPath().ToUtf8(), c.result ? "/home/u/old.psd" : c.chosen);
        EXPECT_EQ(path.TypeCode(), types.GetTypeCodeAt(1)); // written before the refusal
    }
}

TEST_F(FileDialogFixture, DialogFailuresMapToResultCodes)
{
    const struct {
        int32_t error;
        int32_t open;
        int32_t save;
    } cases[] = {
        {1, 9, 1},   {2, 24, 24}, {3, 9, 6},  {4, 9, 6},    {5, 9, 22},  {8, 9, 22},
        {9, 24, 5},  {10, 24, 5}, {11, 9, 6}, {12, 9, 1}, {0xFFFF, 24, 1}, {0x3001, 9, 1},
    };
    for (const auto& c : cases) {
        // Two failures per case: one for the open dialog and one for the save dialog.
        dialogs.answers.push_back(Failed(c.error));
        dialogs.answers.push_back(Failed(c.error));
        gCString text;
        gCFRef path;
        EXPECT_EQ(gRunOpenDialog(&text, &types), c.open) << c.error;
        gCFileDlg dialog;
        EXPECT_EQ(dialog.RunSaveDialog(&path, &types), c.save) << c.error;
    }
}

TEST_F(FileDialogFixture, OpeningAFileAsksOnlyWhenThePathIsNotSet)
{
    tztest::TempDir dir("filedlg");
    const std::string chosen = (dir.Path() / "new.pre").string();
    // A default-constructed answer is a cancel.
    dialogs.answers.push_back(FileDialogAnswer{}); // the open dialog is cancelled
    dialogs.answers.push_back(Chosen(chosen, 1, int32_t(chosen.size()) - 3));

    gCFRef path;
    gCFile file;
    // An unset path fails at once without asking.
    EXPECT_EQ(gOpenFileAt(&file, &path, gCFile::kAccessRead), kResultBadParameter);
    EXPECT_EQ(gOpenFileAskOpen(&file, &path, &types, gCFile::kAccessRead), kResultHandled);
    // The save answer names a file in the temp directory with filter 1 and the offset just past
    // its final dot; the file is created and opened for writing.
    EXPECT_EQ(gOpenFileAskSave(&file, &path, &types, gCFile::kAccessWrite), 0);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_TRUE(std::filesystem::exists(chosen));
    // Two requests: the failed gOpenFileAt asked nothing.
    EXPECT_EQ(dialogs.requests.size(), 2u);
    (void)file.Close();

    // A set path opens without a dialog.
    gCFile again;
    EXPECT_EQ(gOpenFileAskOpen(&again, &path, &types, gCFile::kAccessRead), 0);
    gCFile checked;
    EXPECT_EQ(gOpenFileAtChecked(&checked, &path, gCFile::kAccessRead), 0);
    // The count is still two, so neither call with a set path showed a dialog.
    EXPECT_EQ(dialogs.requests.size(), 2u);
}

TEST(gCFileDlgDesktop, SaveThroughAZenityOnThePath)
{
    tztest::TempDir dir("zenity");
    // The fake program prints the chosen name with a trailing newline and exits 0.
    tztest::FakeProgram zenity(dir, "zenity", "/home/u/drawing\n", 0);
    // The dialog's title is the string table's, in the running language.
    tztest::ShellServices services;
    tztest::TestApp app;
    ASSERT_EQ(app.stringTable.ids.Add(int32_t(3100000061u)), 0);
    // The title is given a text for the string table id, so the arguments below show that text.
    ASSERT_EQ(app.stringTable.texts.Add(gCString(u"Speichern unter")), 0);
    platform::DesktopFileDialogs desktop;
    platform::ScopedService<platform::FileDialogs> scope(desktop);
    const char* oldPath = std::getenv("PATH");
    const std::string saved = oldPath ? oldPath : "";
    ::setenv("PATH", dir.Path().c_str(), 1);

    gCFTypeList types;
    types.AddCustomType(40, u"Preset", u".pre");
    types.AddTypes({kFileTypePsd, kFileTypeListEnd});
    ASSERT_EQ(types.SetSelectedType(kFileTypePsd), 0);
    gCFRef path(u"/home/u/Pictures/");
    const int32_t rc = gAskSaveFile(&path, &types);
    ::setenv("PATH", saved.c_str(), 1);

    EXPECT_EQ(rc, 0);
    // The newline is stripped and, with no extension typed, the selected entry's ".psd" is
    // appended.
    EXPECT_EQ(path.FullPath().ToUtf8(), "/home/u/drawing.psd");
    EXPECT_EQ(path.TypeCode(), types.GetTypeCodeAt(1));
    // The list's filter with the selected type first, started in the path's folder.
    const std::vector<std::string> args = zenity.Arguments();
    ASSERT_EQ(args.size(), 8u);
    EXPECT_EQ(args[1], "--title=Speichern unter");
    EXPECT_EQ(args[2], "--save");
    EXPECT_EQ(args[4], "--filename=/home/u/Pictures/");
    // The selected PSD entry comes first, and the all-files entry comes last.
    EXPECT_EQ(args[5], "--file-filter=Photoshop PSD (*.psd) | *.psd");
    EXPECT_EQ(args[7], "--file-filter=All Files (*.*) | *.*");
}
