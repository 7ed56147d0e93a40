#include "app/ui/stencils/CTZ3FrisketPicker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/gCCmdTarget.h"
#include "framework/core/gResult.h"
#include "tests/app/ui/stencils/PickerDesk.h"

namespace {

using pickertest::PickerDesk;
namespace fs = std::filesystem;

TEST_F(PickerDesk, FirstScanMakesTheFoldersAndJoinsTheUserFolderToTheProgramOne)
{
    EXPECT_EQ(picker->ScanCollectionFolders(), 0);
    EXPECT_TRUE(fs::is_directory(ProgramCollections() + "/Basic Shapes"));
    EXPECT_TRUE(fs::is_directory(UserCollections()));
    EXPECT_EQ(Folders(), (std::vector<std::string>{ProgramCollections() + "/Basic Shapes", ProgramCollections()}));
    EXPECT_EQ(Extras(), (std::vector<std::string>{"-", UserCollections()}));
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(PickerDesk, SavedStencilImagesGoWhereThePickerLooks)
{
    // "Save stencil image..." asks in this folder (and makes it): the user's collection folder, whose
    // files join the program's collection folder in the picker.
    gCFolderRef saveFolder;
    ASSERT_EQ(CFrisketWidget::GetStencilFolder(&saveFolder), 0);
    EXPECT_TRUE(fs::is_directory(UserCollections()));
    EXPECT_EQ(Trimmed(saveFolder.GetFullPath().ToUtf8()), UserCollections());
    EXPECT_EQ(picker->ScanCollectionFolders(), 0);
    EXPECT_EQ(Extras(), (std::vector<std::string>{"-", UserCollections()}));
}

TEST_F(PickerDesk, ScanPairsFoldersByNameWithoutCaseAndPutsTheDefaultFirst)
{
    for (const char* sub : {"Animals", "Basic Shapes", "Zebra", "basic shapes x"})
        fs::create_directories(ProgramCollections() + "/" + sub);
    for (const char* sub : {"ANIMALS", "Mine", "animals"}) fs::create_directories(UserCollections() + "/" + sub);
    EXPECT_EQ(picker->ScanCollectionFolders(), 0);
    const std::string p = ProgramCollections();
    const std::string u = UserCollections();
    EXPECT_EQ(Folders(), (std::vector<std::string>{p + "/Basic Shapes", p, p + "/Animals", p + "/Zebra",
                                                   p + "/basic shapes x", u + "/Mine"}));
    // The later of two user folders that name the same collection is the one joined.
    EXPECT_EQ(Extras(), (std::vector<std::string>{"-", u, u + "/animals", "-", "-", "-"}));
}

TEST_F(PickerDesk, FailedListingKeepsTheTwoListsParallelAndReportsItsCode)
{
    // The program's collection folder is a file: it cannot be listed, the user's folder is fine.
    program.Put("Stencil Collections", tztest::Bytes{'x'});
    fs::create_directories(UserCollections() + "/Mine");
    EXPECT_EQ(picker->ScanCollectionFolders(), 0);
    EXPECT_EQ(picker->folders.Count(), picker->extraFolders.Count());
    EXPECT_EQ(Folders(), std::vector<std::string>{ProgramCollections()});
    EXPECT_EQ(Extras(), std::vector<std::string>{"-"});
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{Box(kResultReadWriteFailed, "folders unreadable")});
}

TEST_F(PickerDesk, NoUsableFolderReportsAReadFailureNotSuccess)
{
    // Neither place can hold the folders: a file stands where each should be made.
    program.Put("Stencil Collections", tztest::Bytes{'x'});
    support.Put("Stencil Collections", tztest::Bytes{'x'});
    EXPECT_EQ(picker->ScanCollectionFolders(), 0);
    EXPECT_TRUE(Folders().empty());
    EXPECT_TRUE(Extras().empty());
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{Box(kResultReadWriteFailed, "folders unreadable")});
}

TEST_F(PickerDesk, NewCollectionIsMadeInTheUserFolderAndCraftedNamesAreRefused)
{
    EXPECT_EQ(picker->ScanCollectionFolders(), 0);
    const size_t before = Folders().size();
    struct Case {
        const char16_t* name;
        const char* made; // below the user's collection folder; null: refused
    };
    const Case cases[] = {
        {u"Leaves", "Leaves"},
        {u"Trees:Oak", "Trees/Oak"},
        {u"../Escaped", nullptr},
        {u"..", nullptr},
        {u".", nullptr},
        {u"Trees:..:..:Out", nullptr},
        {u"a/b", nullptr},
        {u"a\\b", nullptr},
        {u"tab\there", nullptr},
        {u"line\nbreak", nullptr},
    };
    size_t made = 0;
    for (const Case& c : cases) {
        const std::string label = gCString(c.name).ToUtf8();
        EXPECT_EQ(picker->CreateCollectionFolder(gCString(c.name)), 0) << label;
        if (c.made) {
            ++made;
            EXPECT_TRUE(fs::is_directory(UserCollections() + "/" + c.made)) << label;
            EXPECT_EQ(Folders().back(), UserCollections() + "/" + c.made) << label;
            EXPECT_TRUE(TakeBoxes().empty()) << label;
        } else {
            EXPECT_EQ(TakeBoxes(), std::vector<std::string>{Box(kResultBadParameter, "collection not made")}) << label;
        }
        EXPECT_EQ(Folders().size(), before + made) << label;
        EXPECT_EQ(picker->folders.Count(), picker->extraFolders.Count()) << label;
    }
    // Nothing appeared outside the user's collection folder.
    std::vector<std::string> top;
    for (const auto& entry : fs::directory_iterator(support.Path())) top.push_back(entry.path().filename().string());
    EXPECT_EQ(top, std::vector<std::string>{"Stencil Collections"});
    EXPECT_FALSE(fs::exists(support.Path() / "Escaped"));
    EXPECT_FALSE(fs::exists(support.Path() / "Out"));
}

TEST_F(PickerDesk, UserFolderOpensInTheFileBrowserAndAFailureReports24OrTheMissingOpener)
{
    EXPECT_EQ(picker->OpenUserCollectionFolder(), 0);
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(PickerDesk::Trimmed(shell.opened[0].target), UserCollections());
    EXPECT_TRUE(fs::is_directory(UserCollections()));
    EXPECT_TRUE(TakeBoxes().empty());

    // The folder is there: a failed open is told with the open's code, not as a folder not made.
    shell.openResult = platform::Shell::kOpenFileNotFound;
    EXPECT_EQ(picker->OpenUserCollectionFolder(), 0);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{Box(kResultFileNotFound, "folder not opened")});
    EXPECT_TRUE(app.errors.empty());

    // An opener that ran and could not open it: the one text of every road, naming the folder, under
    // the caption of code 10 ("Not available"), and nothing else is said.
    const std::string folder = UserCollections() + "/";
    SetText(kTextDesktopCouldNotOpen, u"the desktop could not open %1");
    shell.openResult = platform::Shell::kOpenOpenerFailed;
    EXPECT_EQ(picker->OpenUserCollectionFolder(), 0);
    EXPECT_EQ(app.errors, (tztest::ReportingApp::Errors{{kResultNotWritten, "the desktop could not open " + folder}}));
    EXPECT_TRUE(TakeBoxes().empty());

    // Without the desktop's opener the box names what is missing, then the folder.
    app.errors.clear();
    SetText(kTextCollectionsNoOpener, u"install xdg-open");
    shell.openResult = platform::Shell::kOpenNoAssociation;
    shell.hasOpener = false;
    EXPECT_EQ(picker->OpenUserCollectionFolder(), 0);
    EXPECT_EQ(app.errors, (tztest::ReportingApp::Errors{{kResultNotWritten, "install xdg-open\n\n" + folder}}));
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(PickerDesk, FullShowSeedsTheRecentStencilsFromTheSavedNamesOnce)
{
    const std::string kept = program.Put("kept.png", tztest::Bytes{'x'});
    backdrop->savedStencilNames = {gCString::FromUtf8(kept), gCString::FromUtf8(program.Path().string() + "/gone.png"),
                                   gCString(pickertest::kRulerMarker)};
    EXPECT_EQ(picker->OnShowing(0, 1, 0), 0);
    std::vector<gCString> names;
    EXPECT_EQ(picker->GetStencilNames(&names), 0);
    std::vector<std::string> text;
    for (const gCString& n : names) text.push_back(n.ToUtf8());
    EXPECT_EQ(text, (std::vector<std::string>{kept, "<ruler>"}));
    // The lists were built; a show that keeps them changes nothing, and the backdrop saves the same.
    EXPECT_EQ(picker->folders.Count(), picker->extraFolders.Count());
    EXPECT_GT(picker->folders.Count(), 0);
    backdrop->savedStencilNames.clear();
    EXPECT_EQ(picker->OnShowing(0, 1, CTZ3FrisketPicker::kKeepLists), 0);
    std::vector<gCString> saved;
    EXPECT_TRUE(backdrop->GetPickerStencilNames(&saved));
    EXPECT_EQ(saved.size(), 2u);
}

} // namespace

namespace {

class QuietBackbone : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t, gCCmdTarget*, int64_t, int32_t) override { return 0; }
};

TEST_F(PickerDesk, RecentStencilsGoThroughThePreferencesFileAndBack)
{
    QuietBackbone backbone;
    gSetBackboneTarget(&backbone);
    shell.appDataFolder = support.Path().string() + "/appdata";
    const std::string a = program.Put("a.png", tztest::Bytes{'x'});
    const std::string b = program.Put("b.png", tztest::Bytes{'x'});
    for (const std::string& path : {a, b}) {
        const gCFRef file(gCString::FromUtf8(path));
        EXPECT_EQ(picker->RememberStencil(&file), 0);
    }
    EXPECT_EQ(backdrop->SavePreferences(), 0);

    // The next run reads the names and its picker, once shown, lists them in the same order.
    CEKXBackdrop next;
    EXPECT_EQ(next.LoadPreferences(), 0);
    std::vector<std::string> read;
    for (const gCString& name : next.savedStencilNames) read.push_back(name.ToUtf8());
    EXPECT_EQ(read, (std::vector<std::string>{a, b}));
    gSetBackboneTarget(nullptr);
}

} // namespace
