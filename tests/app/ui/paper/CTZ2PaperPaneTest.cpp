#include "app/ui/paper/CTZ2PaperPane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/paint/CCanvasInfo.h"
#include "app/paint/CLayerManager.h"
#include "app/ui/panes/CTZ2Control.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "app/ui/panes/CTZ3ChoiceMenus.h"
#include "app/document/gUserSupportFolder.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCFolderRef.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/gImageFile.h"
#include "framework/platform/FileDialogs.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/effects/CWidgetEffectBase.h"
#include "tests/app/ui/panes/ShippedResources.h"
#include "tests/support/RandomPixels.h"

namespace {

namespace fs = std::filesystem;

// The pane under test: the shared panels in a root of their own, with a row count of the test's
// choosing (or the paper settings pane's rule) and a record of the bar's answers.
class TestPaperPane : public CTZ2PaperPane {
public:
    // Sets the resource, widget kind and modal flag that Create uses to load the shared paper
    // panels into this pane's root.
    TestPaperPane()
    {
        resourceId = 100790;
        widgetKind = kPaneImWidget;
        modal = 1;
    }
    // Builds in a fixed order: the paper record, then the widget lookups, then the confirm bar,
    // the setting controls and the list buttons. The first nonzero code ends the build. The
    // preview widget stays null when the paper box is absent.
    int32_t OnCreate() override
    {
        paper = new CCanvasInfo();
        paperBox = root->FindById(kPaperBoxId);
        paperSettingsBox = root->FindById(kSettingsBoxId);
        paperPreviewWidget = paperBox ? paperBox->FindById(kCellThumbnailId) : nullptr;
        // The assignment inside each condition returns a failing step's code unchanged, so later
        // steps never see a half-built pane.
        if (int32_t rc = SetUpConfirmBar()) return rc;
        if (int32_t rc = BuildPaperSettingControls()) return rc;
        return BuildPaperListButtons();
    }
    // A negative rows value uses the height rule, where integer division truncates toward zero. A
    // height of 500 gives (500 - 153) / 108 = 3 rows. A height of 261 gives 1 row, and 260 gives
    // 0. A height of 30 gives -123 / 108 = -1.
    int32_t TargetPaperRows() override { return rows >= 0 ? rows : (paperBox->GetHeight() - 153) / 108; }
    // Records which half was pressed (0 left, 1 right) instead of acting on it, so the bar tests
    // can compare the sequence.
    int32_t OnConfirmBar(int32_t rightHalf) override
    {
        halves.push_back(rightHalf);
        return 0;
    }
    // Linear search of the pane's controls by widget id. Gives null when no control carries that
    // id, so callers assert before using the result.
    CTZ2Control* Control(int32_t id) const
    {
        for (int32_t i = 0; i < controls.Count(); ++i)
            if (controls.GetAt(i)->GetWidget()->GetID() == id) return controls.GetAt(i);
        return nullptr;
    }

    // Two rows of three cells make a page of six unless a test changes this value.
    int32_t rows = 2; // -1: from the paper box's height
    // One entry per confirm-bar press that reached OnConfirmBar, in order.
    std::vector<int32_t> halves;
};

// Remembers the popup it was asked for and gives back its user value.
class RecordingMenus : public CTZ3ChoiceMenus {
public:
    // Keeps every requested resource id and stores the request's user value, so GetUserValue later
    // returns the index the pane attached.
    int32_t OpenMenu(const COpenMenuRequest& request) override
    {
        opened.push_back(request.resourceId);
        value = request.userValue;
        return 0;
    }
    // -1 for every target, so no control is ever matched to a menu id.
    int32_t MenuIdOf(gCCmdTarget*) const override { return -1; }
    int64_t GetUserValue() const override { return value; }

    std::vector<int32_t> opened;
    int64_t value = -1;
};

// Kept global because SupportFolder is a plain function with no capture, and it is the callback
// handed to the support-folder source.
std::string gSupport; // the support folder the panes are pointed at

// Answers the pane's support-folder query with whatever path the current PaperStage stored. The
// trailing slash comes from the stage.
int32_t SupportFolder(gCFolderRef* out) { return out->SetFolder(gCString::FromUtf8(gSupport)); }

// The shipped paper panels on a pane stage, with a program folder and a support folder of their own.
struct PaperStage {
    // The program folder, support folder and menus are all set before Create, so the pane sees the
    // test's folders from its first call.
    PaperStage()
    {
        // The trailing slash is added here and on gSupport; the paper folders are built by
        // appending "Canvases" to these paths.
        gCPathBases::SetProgramFolder(gCString::FromUtf8(program.Path().string() + "/"));
        gSupport = support.Path().string() + "/";
        gSetUserSupportFolderSource(SupportFolder);
        pane->menus = &menus;
        // An EXPECT rather than an ASSERT, because an assertion cannot return from a constructor;
        // a failed Create is reported while the test goes on.
        EXPECT_EQ(pane->Create(nullptr, nullptr), kResultSuccess);
    }
    // Tears down in the reverse order of setup: the pane first, while the folder source and path
    // bases still point at the temp folders, then the hooks.
    ~PaperStage()
    {
        // An explicit reset, because member destruction would only run after the body has already
        // cleared the source.
        pane.reset();
        gSetUserSupportFolderSource(nullptr);
        gCPathBases::Reset();
    }
    fs::path ProgramPapers() const { return program.Path() / "Canvases"; }
    fs::path UserPapers() const { return support.Path() / "Canvases"; }
    // Writes a paper file called file into folder, naming the paper name.
    static void WritePaper(const fs::path& folder, const std::string& file, const std::string& name, float amount = 0.5f)
    {
        fs::create_directories(folder);
        CCanvasInfo record;
        record.name = gCString::FromUtf8(name);
        record.grainAmount = amount;
        ASSERT_EQ(record.SaveToFile(gCFRef(gCString::FromUtf8((folder / file).string()))), kResultSuccess);
    }
    // Reads the names from the pane's in-memory list, in list order, not from the files on disk.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < pane->paperList.Count(); ++i) names.push_back(pane->paperList.GetAt(i)->name.ToUtf8());
        return names;
    }
    // Clears and then loads, so each reload starts from an empty list and paperFiles, whatever was
    // listed before.
    void Reload()
    {
        ASSERT_EQ(pane->ClearPaperList(), kResultSuccess);
        ASSERT_EQ(pane->LoadPaperList(), kResultSuccess);
    }
    // Searches the whole pane root by widget id and gives null when nothing matches.
    CWidget* W(int32_t id) const { return pane->root->FindById(id); }

    tztest::TempDir program{"paper_program"};
    tztest::TempDir support{"paper_support"};
    tztest::PromptStage prompts{tztest::ShippedResourceSections({"Controls", "Dial and radial selector", "Paper panes"}),
                                {"Paper panes"}};
    RecordingMenus menus;
    // Declared last, so it is built after menus and the prompt stage that it depends on.
    std::unique_ptr<tztest::StagedPane<TestPaperPane>> pane = std::make_unique<tztest::StagedPane<TestPaperPane>>();
};

TEST(CTZ2PaperPaneTest, ListsPapersOfBothFoldersAndPassesOverOtherFiles)
{
    PaperStage s;
    PaperStage::WritePaper(s.ProgramPapers(), "b.tzpaper", "Bristol");
    PaperStage::WritePaper(s.ProgramPapers(), "a.tzpaper", "Acid free");
    PaperStage::WritePaper(s.UserPapers(), "a.tzpaper", "Acid free");
    PaperStage::WritePaper(s.UserPapers(), "c.tzpaper", "Cold press");
    // Files without the paper extension, an empty paper file and a directory with that extension
    // are put beside the real papers, to check the list passes over them.
    s.program.Put("Canvases/notes.txt", {'h', 'i', '\r', '\n'});
    s.support.Put("Canvases/grain.png", {0x89, 'P', 'N', 'G'});
    s.support.Put("Canvases/empty.tzpaper", {});
    fs::create_directories(s.UserPapers() / "folder.tzpaper");
    // A paper whose last chunk claims more bytes than the file has left (though fewer than the
    // whole file) is no paper.
    PaperStage::WritePaper(s.UserPapers(), "d.tzpaper", "Overrun");
    {
        std::fstream file(s.UserPapers() / "d.tzpaper", std::ios::in | std::ios::out | std::ios::binary);
        // Overwrites 8 bytes starting 12 before the end with the value 40, so the last chunk's
        // size overruns the bytes that remain.
        file.seekp(-12, std::ios::end);
        const char size[8] = {40, 0, 0, 0, 0, 0, 0, 0};
        file.write(size, 8);
    }
    // Both folders exist already, so this single load lists both.
    s.Reload();
    // The program's papers first, each folder sorted; a paper in both folders is listed twice.
    EXPECT_EQ(s.Names(), (std::vector<std::string>{"Acid free", "Bristol", "Acid free", "Cold press"}));
    // paperFiles keeps one path per listed entry, so its size matches the four names.
    EXPECT_EQ(s.pane->paperFiles.size(), 4u);
    EXPECT_EQ(s.pane->ClearPaperList(), kResultSuccess);
    EXPECT_EQ(s.pane->paperList.Count(), 0);
    EXPECT_TRUE(s.pane->paperFiles.empty());
}

TEST(CTZ2PaperPaneTest, AMissingProgramFolderIsMadeAndListsNothingUntilTheNextLoad)
{
    // Only the user folder is written; the program's Canvases folder does not exist yet.
    PaperStage s;
    PaperStage::WritePaper(s.UserPapers(), "c.tzpaper", "Cold press");
    // The first load creates the missing program folder and lists nothing, not even the user's
    // paper.
    s.Reload();
    EXPECT_TRUE(s.Names().empty());
    EXPECT_TRUE(fs::is_directory(s.ProgramPapers()));
    // With both folders now present, the second load lists the user's paper.
    s.Reload();
    EXPECT_EQ(s.Names(), std::vector<std::string>{"Cold press"});
}

TEST(CTZ2PaperPaneTest, CellRowsFollowTheBoxAndStopWhenNoCellsAreLeft)
{
    PaperStage s;
    // Switches TargetPaperRows to the height rule, so each SetHeight below changes the row count.
    s.pane->rows = -1;
    CWidget* box = s.pane->paperBox;
    struct Step {
        int32_t height;
        int32_t cells;
    };
    // 500 gives 3 rows, 260 none; a box lower than 46 asks for fewer than none.
    for (const Step step : {Step{500, 9}, Step{261 + 108, 6}, Step{261, 3}, Step{500, 9}, Step{260, 0}, Step{30, 0}}) {
        // Each step rebuilds from scratch, so growing back to 500 after 261 gives 9 cells again,
        // not more. Cells are rows times three: 369 gives (369 - 153) / 108 = 2 rows, so 6 cells.
        ASSERT_EQ(box->SetHeight(step.height, 0), kResultSuccess);
        ASSERT_EQ(s.pane->BuildPaperCells(), kResultSuccess);
        EXPECT_EQ(s.pane->paperCells.Count(), step.cells) << step.height;
    }
    // Three columns centred: a box 300 wide puts the first at -45, then 130 apart, rows 108 apart.
    ASSERT_EQ(box->SetSize(300, 500, 0), kResultSuccess);
    // A 300-wide box with 3 rows of 3 cells; cell 4 (row 1, column 1) is expected at (-45 + 130,
    // 18 + 108) = (85, 126).
    ASSERT_EQ(s.pane->BuildPaperCells(), kResultSuccess);
    for (int32_t i = 0; i < s.pane->paperCells.Count(); ++i) {
        CWidget* cell = s.pane->paperCells.GetAt(i);
        // User values 0 and 1 hold the row and the column, and user object 0 holds the cell's
        // button, which the later tests cast to CTZ2Control.
        EXPECT_EQ(cell->GetPosition(), (gCPoint{-45 + 130 * (i % 3), 18 + 108 * (i / 3)})) << i;
        EXPECT_EQ(cell->GetUserValue(0), i / 3);
        EXPECT_EQ(cell->GetUserValue(1), i % 3);
        EXPECT_NE(cell->GetUserObject(0), nullptr);
    }
}

TEST(CTZ2PaperPaneTest, DeletingRemovesTheListedEntrysOwnFileOnly)
{
    PaperStage s;
    PaperStage::WritePaper(s.ProgramPapers(), "a.tzpaper", "Acid free");
    PaperStage::WritePaper(s.UserPapers(), "a.tzpaper", "Acid free");
    PaperStage::WritePaper(s.ProgramPapers(), "b.tzpaper", "Bristol");
    // A link in the user's folder to a paper elsewhere is listed, but its target is not the folder's.
    PaperStage::WritePaper(s.support.Path() / "elsewhere", "kept.tzpaper", "Linked");
    fs::create_symlink(s.support.Path() / "elsewhere" / "kept.tzpaper", s.UserPapers() / "link.tzpaper");
    s.Reload();
    ASSERT_EQ(s.pane->BuildPaperCells(), kResultSuccess);
    ASSERT_EQ(s.Names(), (std::vector<std::string>{"Acid free", "Bristol", "Acid free", "Linked"}));

    // The right click on the first cell opens the cell menu with its index; delete takes that entry's
    // file, the program's, and leaves the user's namesake.
    auto* first = dynamic_cast<CTZ2Control*>(s.pane->paperCells.GetAt(0)->GetUserObject(0));
    // A right click opens the cell menu, and the recording menus store the cell's index (0) as the
    // user value the delete item later reads.
    ASSERT_EQ(s.pane->OnControlRightClick(first), kResultSuccess);
    EXPECT_EQ(s.menus.opened, std::vector<int32_t>{CTZ2PaperPane::kCellMenuId});
    EXPECT_EQ(s.menus.value, 0);
    ASSERT_EQ(s.pane->OnPaperMenuItem(CTZ2PaperPane::kCellMenuId, kTextDeletePaper), kResultSuccess);
    EXPECT_FALSE(fs::exists(s.ProgramPapers() / "a.tzpaper"));
    EXPECT_TRUE(fs::exists(s.UserPapers() / "a.tzpaper"));
    EXPECT_EQ(s.Names(), (std::vector<std::string>{"Bristol", "Acid free", "Linked"}));

    // After the first delete the list is {"Bristol", "Acid free", "Linked"}, so index 1 is now the
    // user's copy of the acid-free paper.
    ASSERT_EQ(s.pane->DeletePaper(1), kResultSuccess);
    EXPECT_FALSE(fs::exists(s.UserPapers() / "a.tzpaper"));
    EXPECT_EQ(s.Names(), (std::vector<std::string>{"Bristol", "Linked"}));

    // The linked paper, and a file gone since the listing: nothing deleted, the entry stays.
    ASSERT_EQ(s.pane->DeletePaper(1), kResultSuccess);
    // Deleting the linked entry leaves the link's target outside the folder in place.
    EXPECT_TRUE(fs::exists(s.support.Path() / "elsewhere" / "kept.tzpaper"));
    fs::remove(s.ProgramPapers() / "b.tzpaper");
    // Bristol's file was removed behind the pane's back, so this delete finds nothing and the list
    // keeps both names.
    ASSERT_EQ(s.pane->DeletePaper(0), kResultSuccess);
    EXPECT_EQ(s.Names(), (std::vector<std::string>{"Bristol", "Linked"}));
    // Out of range, nothing happens.
    for (int32_t index : {-1, 2, 7}) EXPECT_EQ(s.pane->DeletePaper(index), kResultSuccess);
    // With two entries, -1, 2 and 7 all fall outside 0..1, and each still returns success without
    // changing the list.
    EXPECT_EQ(s.Names(), (std::vector<std::string>{"Bristol", "Linked"}));
}

TEST(CTZ2PaperPaneTest, ACraftedPaperNameDeletesNothingOutsideItsFile)
{
    PaperStage s;
    fs::create_directories(s.ProgramPapers());
    // The name inside the file points two folders up, where a file of that name waits.
    PaperStage::WritePaper(s.UserPapers(), "innocent.tzpaper", "../../victim");
    // The target sits two levels above the user's Canvases folder, the place the name
    // "../../victim" would reach if it were joined to that folder.
    const fs::path victim = s.support.Path().parent_path() / "victim.tzpaper";
    // Put with a relative "../" path writes outside the support folder, beside it, where the
    // victim path points.
    s.support.Put("../victim.tzpaper", {'k', 'e', 'e', 'p'});
    ASSERT_TRUE(fs::exists(victim));
    PaperStage::WritePaper(s.UserPapers(), "other.tzpaper", "innocent");
    s.Reload();
    ASSERT_EQ(s.Names(), (std::vector<std::string>{"../../victim", "innocent"}));

    // Entry 0 is the paper whose stored name is "../../victim". Its own listed file goes, and the
    // file its name points at stays.
    ASSERT_EQ(s.pane->DeletePaper(0), kResultSuccess);
    EXPECT_TRUE(fs::exists(victim));
    EXPECT_FALSE(fs::exists(s.UserPapers() / "innocent.tzpaper"));
    EXPECT_TRUE(fs::exists(s.UserPapers() / "other.tzpaper"));
    EXPECT_EQ(s.Names(), std::vector<std::string>{"innocent"});
    fs::remove(victim);
}

TEST(CTZ2PaperPaneTest, DialsWriteThePaperAndShowItBack)
{
    PaperStage s;
    CTZ2PaperPane& pane = *s.pane;
    auto* mark = dynamic_cast<CImWidget*>(s.W(CTZ2PaperPane::kInvertMarkId));
    ASSERT_NE(mark, nullptr);
    struct Case {
        int32_t dial;
        float value;
        int32_t marked;
        float amount;
        int32_t opacity;
    };
    // Opacity is stored as dial value times 255, rounded: 0.5 gives 127.5, which becomes 128.
    // 0.502 gives about 128.01, which becomes 128. 1.0 gives 255. The grain dial stores its value
    // negated when the mark shows 1.
    const Case cases[] = {
        {CTZ2PaperPane::kOpacityDialId, 0.5f, 0, 0.5f, 128},   // 127.5 goes to the even 128
        {CTZ2PaperPane::kOpacityDialId, 0.502f, 0, 0.5f, 128},
        {CTZ2PaperPane::kOpacityDialId, 1.0f, 0, 0.5f, 255},
        {CTZ2PaperPane::kGrainAmountDialId, 0.7f, 1, -0.7f, 255},
        {CTZ2PaperPane::kGrainAmountDialId, 0.7f, 0, 0.7f, 255},
    };
    // Every case resets the amount to 0.5 and the opacity to 255, so each dial's effect is seen
    // alone.
    for (const Case& c : cases) {
        pane.paper->grainAmount = 0.5f;
        pane.paper->opacity = 255;
        ASSERT_EQ(mark->SelectListImage(c.marked, 0, 0), kResultSuccess);
        // Only the named dial's field may change; the other keeps its reset value, as each case's
        // expected pair shows.
        ASSERT_EQ(pane.OnDialChanged(s.pane->Control(c.dial), c.value), kResultSuccess);
        EXPECT_EQ(pane.paper->opacity, c.opacity) << c.value;
        EXPECT_FLOAT_EQ(pane.paper->grainAmount, c.amount) << c.value;
        // Pushes the record back into the controls so the dial's shown value can be read through a
        // message.
        ASSERT_EQ(pane.ShowPaperInControls(0), kResultSuccess);
        // The -1 start makes a control that never writes the value fail the check.
        float shown = -1.0f;
        (void)s.pane->Control(c.dial)->OnMessage(kMsgControlValue, &pane, gMessageValue(&shown), 0);
        // The grain dial shows the size of the amount, 0.7 for both -0.7 and 0.7. The mark carries
        // the sign: index 1 when the amount is negative.
        EXPECT_NEAR(shown, c.dial == CTZ2PaperPane::kOpacityDialId ? c.opacity / 255.0f : 0.7f, 1e-6f);
        EXPECT_EQ(mark->GetListIndex(), pane.paper->grainAmount < 0.0f ? 1 : 0);
    }
}

TEST(CTZ2PaperPaneTest, TheInvertMarkFlipsTheSignButNeverAZeroAmount)
{
    PaperStage s;
    auto* mark = dynamic_cast<CImWidget*>(s.W(CTZ2PaperPane::kInvertMarkId));
    CTZ2Control* invert = s.pane->Control(CTZ2PaperPane::kInvertButtonId);
    ASSERT_NE(invert, nullptr);
    struct Case {
        float before;
        int32_t markAfter;
        float after;
    };
    for (const Case c : {Case{0.4f, 1, -0.4f}, Case{-0.4f, 0, 0.4f}, Case{0.0f, 1, 0.0f}}) {
        // The mark is set opposite to the expected result, so a click that only copied the current
        // state would fail.
        s.pane->paper->grainAmount = c.before;
        // A zero amount still turns the mark on (0 to 1) but stays 0.0, since negating zero must
        // not change the stored amount.
        ASSERT_EQ(mark->SelectListImage(c.markAfter ? 0 : 1, 0, 0), kResultSuccess);
        int32_t handled = 0;
        EXPECT_EQ(s.pane->OnPaperControlClick(invert, &handled), kResultSuccess);
        EXPECT_EQ(handled, 1);
        EXPECT_EQ(mark->GetListIndex(), c.markAfter);
        EXPECT_EQ(s.pane->paper->grainAmount, c.after);
    }
    // Starts at 1 to show that a control other than the invert button clears the handled flag
    // rather than leaving it.
    int32_t handled = 1;
    EXPECT_EQ(s.pane->OnPaperControlClick(s.pane->Control(CTZ2PaperPane::kOpacityDialId), &handled), kResultSuccess);
    EXPECT_EQ(handled, 0);
}

TEST(CTZ2PaperPaneTest, SevenPapersMakeTwoPagesOfSix)
{
    PaperStage s;
    // Seven papers named Paper 0 to Paper 6 in sorted file order, so page 0 holds the first six
    // and page 1 holds only Paper 6.
    for (int32_t i = 0; i < 7; ++i)
        PaperStage::WritePaper(s.ProgramPapers(), "p" + std::to_string(i) + ".tzpaper", "Paper " + std::to_string(i));
    CTZ2Control* previous = s.pane->Control(CTZ2PaperPane::kPreviousPageId);
    CTZ2Control* next = s.pane->Control(CTZ2PaperPane::kNextPageId);
    ASSERT_TRUE(previous && next);
    // Counts cells whose button is shown, and checks the label and thumbnail are shown or hidden
    // together with the button.
    auto shownCells = [&] {
        int32_t n = 0;
        for (int32_t i = 0; i < s.pane->paperCells.Count(); ++i) {
            CWidget* cell = s.pane->paperCells.GetAt(i);
            const int32_t button = cell->FindById(CTZ2PaperPane::kCellButtonId)->IsShown();
            EXPECT_EQ(cell->FindById(CTZ2PaperPane::kCellLabelId)->IsShown(), button);
            EXPECT_EQ(cell->FindById(CTZ2PaperPane::kCellThumbnailId)->IsShown(), button);
            n += button;
        }
        return n;
    };

    // No papers: every cell hidden and both buttons off.
    ASSERT_EQ(s.pane->BuildPaperCells(), kResultSuccess);
    // Before any load the list is empty: no cell shows and both page buttons are disabled.
    ASSERT_EQ(s.pane->ShowPaperPage(0), kResultSuccess);
    EXPECT_EQ(shownCells(), 0);
    EXPECT_EQ(previous->IsEnabled() + next->IsEnabled(), 0);

    // Reload fills the list but does not show a page; the ShowPaperPage call after it does.
    s.Reload();
    ASSERT_EQ(s.pane->ShowPaperPage(0), kResultSuccess);
    EXPECT_EQ(shownCells(), 6);
    EXPECT_EQ(previous->IsEnabled(), 0);
    EXPECT_EQ(next->IsEnabled(), 1);

    int32_t handled = 0;
    // The next button turns to page 1, where one of the six cells shows, previous becomes enabled
    // and next disabled.
    ASSERT_EQ(s.pane->OnPaperControlClick(next, &handled), kResultSuccess);
    EXPECT_EQ(s.pane->paperPage, 1);
    EXPECT_EQ(shownCells(), 1);
    EXPECT_EQ(previous->IsEnabled(), 1);
    EXPECT_EQ(next->IsEnabled(), 0);
    // Forward from the last page stays; a click on a hidden cell's button picks nothing.
    ASSERT_EQ(s.pane->TurnPaperPage(1, 0), kResultSuccess);
    // Turning forward from the last page leaves the page number at 1.
    EXPECT_EQ(s.pane->paperPage, 1);
    s.pane->paper->name = u"mine";
    // Cell 3 is hidden on page 1, since only one paper remains there; choosing its button must
    // leave the current paper's name alone.
    auto* empty = dynamic_cast<CTZ2Control*>(s.pane->paperCells.GetAt(3)->GetUserObject(0));
    ASSERT_EQ(s.pane->ChooseListedPaper(empty), kResultSuccess);
    EXPECT_EQ(s.pane->paper->name.ToUtf8(), "mine");
    auto* listed = dynamic_cast<CTZ2Control*>(s.pane->paperCells.GetAt(0)->GetUserObject(0));
    ASSERT_EQ(s.pane->ChooseListedPaper(listed), kResultSuccess);
    EXPECT_EQ(s.pane->paper->name.ToUtf8(), "Paper 6");

    // Deleting the last entry closes the page up and leaves its cell empty.
    ASSERT_EQ(s.pane->DeletePaper(6), kResultSuccess);
    // Paper 6 was the only entry on page 1. With six papers left, page 1 shows no cells and next
    // stays disabled.
    EXPECT_EQ(shownCells(), 0);
    EXPECT_EQ(next->IsEnabled(), 0);
}

TEST(CTZ2PaperPaneTest, ASavedPaperIsListedAgainUnderItsPlainName)
{
    PaperStage s;
    fs::create_directories(s.ProgramPapers());
    platform::ScriptedFileDialogs dialogs;
    platform::ScopedService<platform::FileDialogs> installed{dialogs};
    platform::FileDialogAnswer chosen;
    chosen.outcome = platform::FileDialogAnswer::kChosen;
    chosen.path = (s.UserPapers() / "Rough.tzpaper").string();
    chosen.filterIndex = 1;
    // Points at the start of "tzpaper" in the chosen path, the offset where the extension begins.
    chosen.extensionOffset = int32_t(chosen.path.size() - std::string("tzpaper").size());
    dialogs.answers.push_back(chosen);
    s.pane->paper->grainAmount = -0.25f;

    // The dialog is offered "My paper.tzpaper" as its initial file. The chosen path is written,
    // and the paper takes the file's stem "Rough" as its name.
    ASSERT_EQ(s.pane->SavePaperAs(), kResultSuccess);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    // Compares only the file name, since the folder part of the initial path is not fixed by this
    // test.
    EXPECT_EQ(fs::path(dialogs.requests[0].initialFile).filename(), "My paper.tzpaper");
    EXPECT_TRUE(fs::exists(s.UserPapers() / "Rough.tzpaper"));
    EXPECT_EQ(s.pane->paper->name.ToUtf8(), "Rough");
    ASSERT_EQ(s.Names(), std::vector<std::string>{"Rough"});
    EXPECT_FLOAT_EQ(s.pane->paperList.GetAt(0)->grainAmount, -0.25f);
    // The list is reloaded and cells rebuilt after the save, giving 2 rows times 3 columns.
    EXPECT_EQ(s.pane->paperCells.Count(), 6);

    // A cancelled dialog changes nothing.
    ASSERT_EQ(s.pane->SavePaperAs(), kResultSuccess);
    // With no scripted answer left, the second SavePaperAs returns success and leaves the list as
    // it was.
    EXPECT_EQ(s.Names(), std::vector<std::string>{"Rough"});
}

// A cell's light (the pointer over it, or a press) tints the paper's picture and name, it does not
// cover them.
TEST(CTZ2PaperPaneTest, ACellsLightLetsItsPaperShowThrough)
{
    PaperStage s;
    // Cells are built with no papers listed; the light is checked on the buttons alone.
    ASSERT_EQ(s.pane->BuildPaperCells(), kResultSuccess);
    ASSERT_GT(s.pane->paperCells.Count(), 0);
    for (int32_t i = 0; i < s.pane->paperCells.Count(); ++i) {
        auto* button = dynamic_cast<CTZ2Control*>(s.pane->paperCells.GetAt(i)->GetUserObject(0));
        ASSERT_NE(button, nullptr);
        // The opacity is checked to be above 0 and at most 96 after a press animation, for every
        // cell.
        ASSERT_EQ(button->AnimatePress(1, 1, 0), kResultSuccess);
        EXPECT_GT(button->GetWidget()->GetOpacity(), 0) << i;
        EXPECT_LE(button->GetWidget()->GetOpacity(), 96) << i;
    }
}

TEST(CTZ2PaperPaneTest, TheFrostedCopyLeavesTheWindowImageAsItWas)
{
    // Fills the window with random colours whose alpha is forced to 0xFF, so every source pixel is
    // opaque.
    CImage window(64, 48);
    RandomPixels random;
    {
        CImNav nav(&window, nullptr);
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x) nav.Row(y)[x] = random.Pixel() | 0xFF000000u;
    }
    // A copy of the source pixels, to show that gDrawFrostedImage reads the window and never
    // writes it.
    const std::vector<uint32_t> before = ImagePixels(window);
    CImage frosted(64, 48);
    ASSERT_EQ(gDrawFrostedImage(&window, &frosted), kResultSuccess);
    EXPECT_EQ(ImagePixels(window), before);
    int32_t painted = 0;
    for (uint32_t p : ImagePixels(frosted)) painted += p != 0;
    // Every one of the 64 * 48 output pixels must be nonzero, so the whole target was painted.
    EXPECT_EQ(painted, 64 * 48);
    // Sizes must agree; a window too small to shrink is refused.
    CImage other(32, 48), tiny(1, 2), tinyOut(1, 2);
    // A 32-wide target against a 64-wide window, a null source and a 1 by 2 window all return
    // kResultBadParameter.
    EXPECT_EQ(gDrawFrostedImage(&window, &other), kResultBadParameter);
    EXPECT_EQ(gDrawFrostedImage(nullptr, &frosted), kResultBadParameter);
    EXPECT_EQ(gDrawFrostedImage(&tiny, &tinyOut), kResultBadParameter);
}

TEST(CTZ2PaperPaneTest, TheBarsRightHalfConfirmsAndEverythingElseCancels)
{
    PaperStage s;
    // The root is shown first, since the bar press is driven through the stage's scripted pointer
    // steps.
    s.pane->root->SetShown(1, 0);
    CWidget* bar = s.pane->confirmBar;
    ASSERT_NE(bar, nullptr);
    auto& app = s.prompts.stage.app;
    auto* backdrop = s.prompts.stage.backdrop;
    struct Case {
        int32_t x;
        bool releasedOver;
        std::vector<int32_t> halves;
    };
    const int32_t w = bar->GetWidth();
    // Points left of w / 2, and w / 2 itself, land in half 0; w / 2 + 1 and beyond land in half 1.
    // A release with the pointer off the bar records nothing.
    for (const Case& c : {Case{w / 4, true, {0}}, Case{w * 3 / 4, true, {1}}, Case{w / 2, true, {0}},
                          Case{w / 2 + 1, true, {1}}, Case{w * 3 / 4, false, {}}}) {
        s.pane->halves.clear();
        gCPoint at{c.x, 5};
        bar->LocalToRootPoint(at);
        // Two scripted steps at the same point, both marked true, stand for the press and the
        // release.
        app.steps = {{at.x, at.y, true}, {at.x, at.y, true}};
        app.index = 0;
        // The tick hook sets the backdrop's rollover before the release is read, which decides
        // whether the release counts as over the bar.
        app.onTick = [&, c] { backdrop->rolloverWidget = c.releasedOver ? bar : nullptr; };
        CWidget* handledBy = nullptr;
        // Called as a static handler with the pane passed as the message value. It always returns
        // 0 and reports the bar as the handler, even when nothing is recorded.
        EXPECT_EQ(CTZ2PaperPane::OnConfirmBarPress(gMessageValue(s.pane.get()), bar, &handledBy, nullptr), 0);
        app.onTick = nullptr;
        EXPECT_EQ(handledBy, bar);
        EXPECT_EQ(s.pane->halves, c.halves) << c.x;
    }

    // The half under the pointer lights up (overlay 1 over the right half), and resets at once.
    gCPoint right{w * 3 / 4, 5};
    // A single step with the button up keeps the pointer hovering over the right half.
    bar->LocalToRootPoint(right);
    app.steps = {{right.x, right.y, false}};
    app.index = 0;
    backdrop->rolloverWidget = bar;
    // Thirty heartbeats, 10 clock units apart, let overlay 1 (the right half) reach opacity 80
    // while overlay 2 stays at 0.
    for (int32_t t = 0; t < 30; ++t) {
        s.prompts.stage.clock.Advance(10);
        EXPECT_EQ(CTZ2PaperPane::OnConfirmBarHeartbeat(gMessageValue(s.pane.get()), bar), 0);
    }
    EXPECT_EQ(bar->GetEffectOverlay(1)->GetOpacity(), 80);
    EXPECT_EQ(bar->GetEffectOverlay(2)->GetOpacity(), 0);
    // ResetHighlights drops overlay 1 to 0 immediately, without waiting for further heartbeats.
    EXPECT_EQ(s.pane->ResetHighlights(), kResultSuccess);
    EXPECT_EQ(bar->GetEffectOverlay(1)->GetOpacity(), 0);
    backdrop->rolloverWidget = nullptr;
}

// Stands in for the document controller's answer with the layer's paper texture.
class TextureBackbone : public gCCmdTarget {
public:
    // Registers itself as the backbone target for its lifetime, so each case's instance starts
    // with an empty record of queries.
    TextureBackbone() { gSetBackboneTarget(this); }
    ~TextureBackbone() override { gSetBackboneTarget(nullptr); }
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t isCommand) override
    {
        // Only the paper-texture query, sent as a non-command, is answered; every other message
        // gets 0.
        if (message != kMsgGetPaperTexture || isCommand) return 0;
        auto* query = reinterpret_cast<LayerTextureQuery*>(value);
        asked.push_back(query->index);
        // Hands out the configured texture and returns the configured code. A nonzero code stands
        // for a failed query.
        query->texture = texture;
        return answer;
    }
    CImage8* texture = nullptr;
    int32_t answer = 0;
    std::vector<int32_t> asked;
};

TEST(CTZ2PaperPaneTest, TheGrainSwatchShowsTheGrainInColourOrGreyAndFallsBackToTheLayerThenWhite)
{
    PaperStage s;
    // A colour grain of 5 x 3 (odd against the 52 x 32 swatch, so the tiling shows) in a file.
    const auto grainPixel = [](int32_t x, int32_t y) {
        // i runs from 0 to 14 over the 5 by 3 tile, so each channel stays within 0 to 255. Pixel
        // (0,0) has red 0, green 250 and blue 3.
        const uint32_t i = uint32_t(y * 5 + x);
        return 0xFF000000u | (i * 16u) << 16 | (250u - i * 9u) << 8 | (i * 7u + 3u);
    };
    // The grain image is written outside the Canvases folders, as a path the user chose.
    const fs::path grainFile = s.support.Path() / "grain.png";
    {
        CImage picture(5, 3);
        CImNav nav(&picture, nullptr);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x) nav.Row(y)[x] = grainPixel(x, y);
        gCFile file;
        gCFRef ref(gCString::FromUtf8(grainFile.string()));
        ASSERT_EQ(file.Open(&ref, gCFile::kAccessWrite), kResultSuccess);
        ASSERT_EQ(gSaveImage(&file, &picture, gCString(u"PNG"), gDefaultImageSaveParams), kResultSuccess);
    }
    // The layer's texture: 3 x 2 grey levels.
    CImage8 layerTexture(3, 2);
    // Six grey levels, 5 to 205 in steps of 40, laid out row by row in a 3 by 2 texture.
    for (int32_t i = 0; i < 6; ++i) layerTexture.pixels[i] = uint8_t(40 * i + 5);
    // A zero-size texture, used to check the swatch is left as it was when the layer's texture is
    // empty.
    CImage8 emptyTexture(0, 0);

    auto* swatch = dynamic_cast<CImWidget*>(s.W(CTZ2PaperPane::kSwatchId));
    ASSERT_NE(swatch, nullptr);
    s.pane->paper->grainName = gCString();
    // The first call, with argument 0, creates the swatch image; the cases then redraw into it
    // with argument 1.
    ASSERT_EQ(s.pane->DrawGrainSwatch(0), kResultSuccess); // makes the swatch's image
    ASSERT_NE(swatch->GetImage(), nullptr);
    const int32_t w = swatch->GetWidth(), h = swatch->GetHeight();
    ASSERT_EQ(swatch->GetImage()->width, w);
    // Each pixel's alpha differs, so that a swatch that lost its outline shows.
    const auto alphaAt = [w](int32_t x, int32_t y) { return uint32_t((x + y * w) * 37 % 256) << 24; };
    // The colour bits the swatch holds before each draw; a case expecting no change finds them
    // unchanged.
    constexpr uint32_t kBefore = 0x00123456u;

    // A grain file the user chose is opened where it is; the same path read from a paper file is not.
    enum Grain { kNoGrain, kColourFile, kPathFromPaperFile };
    enum Expect { kTiledColour, kTiledGrey, kLayerGrey, kWhite, kUnchanged };
    struct Case {
        const char* what;
        eGrainSwatchStyle style;
        Grain grain;
        CImage8* texture;
        int32_t answer;
        Expect expect;
        bool asks;
    };
    // The grey style alone asks the layer: with no grain it uses the layer's texture, and falls
    // back to white when the query fails or returns no texture. A grain path read from a paper
    // file is not opened.
    const Case cases[] = {
        {"colour grain in colour", kGrainSwatchColour, kColourFile, nullptr, 0, kTiledColour, false},
        {"colour grain in grey", kGrainSwatchGreyLayerFallback, kColourFile, &layerTexture, 0, kTiledGrey, false},
        {"a path from a paper file", kGrainSwatchColour, kPathFromPaperFile, nullptr, 0, kWhite, false},
        {"the dialog never asks for the layer", kGrainSwatchColour, kNoGrain, &layerTexture, 0, kWhite, false},
        {"no grain, no layer texture", kGrainSwatchGreyLayerFallback, kNoGrain, nullptr, 0, kWhite, true},
        {"no grain, the query fails", kGrainSwatchGreyLayerFallback, kNoGrain, &layerTexture, 24, kWhite, true},
        {"no grain, the layer's texture", kGrainSwatchGreyLayerFallback, kNoGrain, &layerTexture, 0, kLayerGrey, true},
        {"no grain, an empty texture", kGrainSwatchGreyLayerFallback, kNoGrain, &emptyTexture, 0, kUnchanged, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh backbone per case, so the asked list only holds the queries from that case's
        // draw.
        TextureBackbone backbone;
        backbone.texture = c.texture;
        backbone.answer = c.answer;
        s.pane->swatchStyle = c.style;
        // Layer index 2 is the index a texture query must carry, as the asked check shows.
        s.pane->layerIndex = 2;
        // The same grain file path is used in both grain cases; only grainNameIsUserPath tells
        // them apart.
        s.pane->paper->grainName = c.grain != kNoGrain ? gCString::FromUtf8(grainFile.string()) : gCString();
        s.pane->paper->grainNameIsUserPath = c.grain == kColourFile ? 1 : 0;
        {
            // Refills the swatch with per-pixel alpha over kBefore, so both a lost alpha and an
            // untouched pixel can be detected.
            CImNav nav(swatch->GetImage(), nullptr);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) nav.Row(y)[x] = alphaAt(x, y) | kBefore;
        }
        // Redraws in place; the swatch keeps each pixel's alpha and replaces only the colour bits.
        ASSERT_EQ(s.pane->DrawGrainSwatch(1), kResultSuccess);
        EXPECT_EQ(backbone.asked, c.asks ? std::vector<int32_t>{2} : std::vector<int32_t>{});

        int32_t wrong = 0;
        CImNav nav(swatch->GetImage(), nullptr);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint32_t rgb = kBefore;
                // Tiling by x % 5 and y % 3 against the 52 by 32 swatch, so the edges cut the tile
                // partway.
                const uint32_t tile = grainPixel(x % 5, y % 3);
                switch (c.expect) {
                case kTiledColour: rgb = tile & 0x00FFFFFFu; break;
                case kTiledGrey:
                    // Grey is the integer mean of the three channels copied to all three. Pixel
                    // (0,0) gives (0 + 250 + 3) / 3 = 84.
                    rgb = (((tile >> 16) & 0xFFu) + ((tile >> 8) & 0xFFu) + (tile & 0xFFu)) / 3u * 0x010101u;
                    break;
                // Row y % 2 and column x % 3 of the layer texture. Pixel (4,1) reads index 3 + 1 =
                // 4, which holds 165.
                case kLayerGrey: rgb = layerTexture.pixels[(y % 2) * 3 + x % 3] * 0x010101u; break;
                case kWhite: rgb = 0x00FFFFFFu; break;
                case kUnchanged: break;
                }
                const uint32_t want = alphaAt(x, y) | rgb;
                // Only the first three wrong pixels are reported, to keep the output short. The
                // count still covers every pixel.
                if (nav.Row(y)[x] != want && wrong++ < 3)
                    ADD_FAILURE() << x << "," << y << ": " << std::hex << nav.Row(y)[x] << " not " << want;
            }
        EXPECT_EQ(wrong, 0);
    }
    // Without a paper record nothing is drawn.
    delete s.pane->paper;
    // With the record deleted and cleared, the draw must return success without touching the
    // swatch.
    s.pane->paper = nullptr;
    // Leaves the pane's paper null for the rest of teardown.
    EXPECT_EQ(s.pane->DrawGrainSwatch(1), kResultSuccess);
}

} // namespace
