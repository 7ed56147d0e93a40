// The stencil's popup menu commands: the shipped menu's rows, the areas a mode switch refreshes, the typed-rotation prompt's
// text, saving an image stencil's source as PNG through the save dialog, and the failures of a save and
// of a removal reaching the user while a cancel stays silent.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/gCBasePath.h"
#include "framework/platform/FileDialogs.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/platform/Shell.h"
#include "tests/app/ui/stencils/FrisketOwnerDouble.h"
#include "tests/app/ui/stencils/FrisketPointerDesk.h"
#include "tests/support/DocumentPaintingFile.h"
#include "tests/support/ResourceBytes.h"

namespace {

using frisket::PointerDesk;

// The item ids of the shipped stencil menu (txlt 51200 of the system resources), in order; a
// separator reads as 0.
std::vector<int64_t> ShippedStencilMenu()
{
    std::ifstream in(std::filesystem::path(TINTORA_SOURCE_DIR) / "resources" / "system.res.txt");
    std::vector<int64_t> rows;
    std::string line;
    bool inMenu = false;
    while (std::getline(in, line)) {
        if (line.rfind("txlt ", 0) == 0) {
            inMenu = line.rfind("txlt 51200 ", 0) == 0;
            continue;
        }
        if (!inMenu) continue;
        std::istringstream words(line);
        std::string word, id;
        if (!(words >> word) || word != "item") break;
        // The label is quoted; the id follows it.
        const size_t close = line.rfind('"');
        std::istringstream rest(line.substr(close + 1));
        rest >> id;
        const bool separator = line.find("\"-\"") != std::string::npos;
        // Ten-digit ids are written in hexadecimal.
        rows.push_back(separator ? 0 : int64_t(std::stoull(id, nullptr, 16)));
    }
    return rows;
}

TEST(FrisketMenu, TheShippedMenuOffersOnlyRowsThatDoSomething)
{
    const std::vector<int64_t> rows = ShippedStencilMenu();
    ASSERT_FALSE(rows.empty());
    // Every command with an effect is offered once; the option flags, which nothing applies, are not.
    const std::set<int64_t> working = {CFrisketWidget::kItemDelete,     CFrisketWidget::kItemModeBoth,
                                       CFrisketWidget::kItemModeMaskPaint, CFrisketWidget::kItemModeGuide,
                                       CFrisketWidget::kItemSaveImage,  CFrisketWidget::kItemHidden,
                                       CFrisketWidget::kItemResetPivot, CFrisketWidget::kItemRotation};
    std::multiset<int64_t> offered;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == 0) {
            // Separators stand between rows, never at an end or two together.
            EXPECT_TRUE(i > 0 && i + 1 < rows.size() && rows[i - 1] != 0) << "separator at row " << i;
            continue;
        }
        offered.insert(rows[i]);
    }
    EXPECT_EQ(std::set<int64_t>(offered.begin(), offered.end()), working);
    EXPECT_EQ(offered.size(), working.size());
}

TEST(FrisketMenu, ModeSwitchRefreshesTheAreaTheStencilLeaves)
{
    const struct {
        int32_t from;
        int64_t item;
        int32_t modeSent; // -1: no mode command sent
        int32_t viewRefreshes, canvasRefreshes;
    } cases[] = {
        {1, CFrisketWidget::kItemModeMaskPaint, 0, 1, 0}, // leaves the stroke mask
        {1, CFrisketWidget::kItemModeGuide, 2, 0, 1},     // leaves the paint mask
        {2, CFrisketWidget::kItemModeMaskPaint, 0, 1, 0},
        {0, CFrisketWidget::kItemModeBoth, 1, 0, 0},      // joins, leaves nothing
        {1, CFrisketWidget::kItemModeBoth, -1, 0, 0},     // the present mode: nothing at all
    };
    for (const auto& c : cases) {
        frisket::RecordingTarget backbone;
        gSetBackboneTarget(&backbone);
        frisket::OwnerDouble owner;
        CFrisketWidget stencil;
        stencil.manager = &owner;
        ASSERT_EQ(stencil.SetKind(CFrisketWidget::kKindRuler), 0);
        ASSERT_EQ(stencil.SetMode(c.from, 0), 0);
        owner.viewRebuilds = owner.canvasRebuilds = 0;
        EXPECT_EQ(stencil.OnPopupCommand(CFrisketWidget::kMenuId, c.item), 0);
        EXPECT_EQ(backbone.Count(kMsgStencilMode), c.modeSent < 0 ? 0 : 1) << c.from << " " << c.item;
        EXPECT_EQ(owner.viewRebuilds, c.viewRefreshes) << c.from << " " << c.item;
        EXPECT_EQ(owner.canvasRebuilds, c.canvasRefreshes) << c.from << " " << c.item;
        // Another menu, or a stencil without manager, changes nothing.
        EXPECT_EQ(stencil.OnPopupCommand(51201, c.item), 0);
        stencil.manager = nullptr;
        EXPECT_EQ(stencil.OnPopupCommand(CFrisketWidget::kMenuId, c.item), 0);
        EXPECT_EQ(backbone.Count(kMsgStencilMode), c.modeSent < 0 ? 0 : 1);
        gSetBackboneTarget(nullptr);
    }
}

TEST(FrisketMenu, RotationPromptShowsWholeDegrees)
{
    const struct {
        float turns;
        const char* text;
    } cases[] = {{0.999f, "360"}, {0.25f, "90"}, {0.0f, "0"}};
    for (const auto& c : cases) {
        PointerDesk d;
        CFrisketWidget* st = d.desk.Ruler(1, 500, 400);
        ASSERT_NE(st, nullptr);
        ASSERT_EQ(st->SetRotation(c.turns, 0, 1), 0);
        ASSERT_EQ(st->OnPopupCommand(CFrisketWidget::kMenuId, CFrisketWidget::kItemRotation), 0);
        ASSERT_EQ(d.menuHost.prompt.shown.size(), 1u);
        const frisket::PromptDouble::Shown& shown = d.menuHost.prompt.shown[0];
        EXPECT_EQ(shown.text, c.text);
        EXPECT_EQ(shown.asker, static_cast<gCCmdTarget*>(st));
        EXPECT_EQ(shown.textId, 0);
        EXPECT_EQ(shown.at, st->frameRect.Centre());
    }
}

// An image stencil on the desk, with the user's folders in a temporary folder and scripted dialogs.
struct SaveDesk {
    SaveDesk()
    {
        shell.appDataFolder = folder.Path().string();
        image = d.Image(40, 30, 0, 500, 400);
        // A picture worth keeping: a diagonal ramp.
        if (CImage8* source = image ? image->GetSourceImage() : nullptr) {
            CImNav8 nav(source, nullptr);
            for (int32_t y = 0; y < 30; ++y)
                for (int32_t x = 0; x < 40; ++x) nav.Row(y)[x] = uint8_t((x * 5 + y * 3) & 0xFF);
        }
    }
    void Answer(const std::string& path)
    {
        platform::FileDialogAnswer answer;
        answer.outcome = platform::FileDialogAnswer::kChosen;
        answer.path = path;
        answer.extensionOffset = int32_t(path.size()) - 3;
        dialogs.answers.push_back(answer);
    }
    // Chooses the save item through the popup's message, as the popup manager sends it.
    int32_t ChooseSave()
    {
        return image->OnMessage(kMsgPopupItemChosen, &menu, CFrisketWidget::kItemSaveImage, kMessageCommand);
    }

    testsupport::PaintingCodecs codecs;
    tztest::TempDir folder{"frisketsave"};
    platform::FakeShell shell;
    platform::ScopedService<platform::Shell> shellScope{shell};
    platform::ScriptedFileDialogs dialogs;
    platform::ScopedService<platform::FileDialogs> dialogScope{dialogs};
    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> boxScope{boxes};
    PointerDesk d;
    gCCmdTarget menu; // the popup menu the choice comes from
    CFrisketWidget* image = nullptr;
};

TEST(FrisketMenu, ImageStencilIsSavedAsPngInTheStencilFolder)
{
    SaveDesk s;
    ASSERT_NE(s.image, nullptr);
    const std::filesystem::path out = s.folder.Path() / "saved.png";
    s.Answer(out.string());
    EXPECT_EQ(s.ChooseSave(), 0);
    ASSERT_EQ(s.dialogs.requests.size(), 1u);
    // The dialog opened in the support folder, which the save made.
    const std::filesystem::path support = s.folder.Path() / "Quillmoor Labs" / "Tintora 2";
    EXPECT_TRUE(std::filesystem::is_directory(support));
    const platform::FileDialogRequest& asked = s.dialogs.requests[0];
    const std::string& start = asked.initialFile.empty() ? asked.initialFolder : asked.initialFile;
    EXPECT_EQ(start.rfind(support.string(), 0), 0u) << start;
    EXPECT_EQ(s.dialogs.requests[0].defaultExtension, "png");
    EXPECT_TRUE(s.boxes.shown.empty());

    CImage8 back(1, 1);
    ASSERT_EQ(gLoadImageFromFile(gCFRef(gCString::FromUtf8(out.string())), &back, nullptr), 0);
    const testsupport::FileBytes bytes = testsupport::ReadFileBytes(out);
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes[1], 'P');
    ASSERT_EQ(back.width, 40);
    ASSERT_EQ(back.height, 30);
    CImNav8 a(s.image->GetSourceImage(), nullptr);
    CImNav8 b(&back, nullptr);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(a.Row(y)[x], b.Row(y)[x]) << x << "," << y;
    // A ruler has no image to save: the dialog is not asked.
    CFrisketWidget* ruler = s.d.desk.Ruler(1, 300, 300);
    ASSERT_NE(ruler, nullptr);
    EXPECT_EQ(ruler->OnPopupCommand(CFrisketWidget::kMenuId, CFrisketWidget::kItemSaveImage), 0);
    EXPECT_EQ(s.dialogs.requests.size(), 1u);
}

TEST(FrisketMenu, AFailedSaveIsReportedAndACancelIsNot)
{
    SaveDesk s;
    ASSERT_NE(s.image, nullptr);
    EXPECT_EQ(s.ChooseSave(), 0); // no answer scripted: cancelled
    EXPECT_TRUE(s.boxes.shown.empty());
    s.Answer((s.folder.Path() / "no such folder" / "saved.png").string());
    EXPECT_EQ(s.ChooseSave(), 0);
    EXPECT_EQ(s.boxes.shown.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(s.folder.Path() / "no such folder"));
}

TEST(FrisketMenu, AFailedRemovalIsReportedAndASuccessfulOneIsNot)
{
    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> boxScope{boxes};
    PointerDesk d;
    CFrisketWidget* kept = d.desk.Ruler(1, 300, 300);
    CFrisketWidget* st = d.desk.Ruler(1, 500, 400);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(st, nullptr);
    gCCmdTarget menu;
    EXPECT_EQ(st->OnMessage(kMsgPopupItemChosen, &menu, CFrisketWidget::kItemDelete, kMessageCommand), 0);
    EXPECT_EQ(d.desk.manager.GetStencilCount(), 2); // not inside the popup's message
    ASSERT_EQ(d.RunPosted(), 1);
    EXPECT_EQ(d.desk.manager.IndexOf(st), -1);
    EXPECT_TRUE(boxes.shown.empty());
    // A stencil taken out of the widget tree cannot be deleted: the user hears of it.
    ASSERT_EQ(d.desk.hostLayer->DetachChild(kept, 0), 0);
    EXPECT_EQ(kept->OnMessage(kMsgPopupItemChosen, &menu, CFrisketWidget::kItemDelete, kMessageCommand), 0);
    ASSERT_EQ(d.RunPosted(), 1);
    EXPECT_EQ(d.desk.manager.IndexOf(kept), 0);
    EXPECT_EQ(boxes.shown.size(), 1u);
    delete kept;
    EXPECT_EQ(d.desk.manager.GetStencilCount(), 0);
}

TEST(FrisketMenu, HiddenItemRecordsAndTogglesTheStencil)
{
    PointerDesk d;
    CFrisketWidget* st = d.desk.Ruler(0, 500, 400);
    ASSERT_NE(st, nullptr);
    d.backbone.sent.clear();
    ASSERT_EQ(st->OnPopupCommand(CFrisketWidget::kMenuId, CFrisketWidget::kItemHidden), 0);
    EXPECT_EQ(st->IsShown(), 0);
    ASSERT_EQ(st->OnPopupCommand(CFrisketWidget::kMenuId, CFrisketWidget::kItemHidden), 0);
    EXPECT_EQ(st->IsShown(), 1);
    EXPECT_EQ(d.backbone.Count(kMsgRecordStencils), 2);
    // An option toggles through the document target with the opposite of its state.
    ASSERT_EQ(st->OnPopupCommand(CFrisketWidget::kMenuId, CFrisketWidget::kItemOption2), 0);
    EXPECT_EQ(d.backbone.Count(kMsgStencilOption2), 1);
}

} // namespace
