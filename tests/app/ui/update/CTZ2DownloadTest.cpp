#include "app/ui/update/CTZ2Download.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/updater/CTZUHTTPSession.h"
#include "app/updater/gUpdaterMessages.h"
#include "framework/core/CTimeStep.h"
#include "framework/core/gResult.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/effects/CWidgetEffectBase.h"
#include "framework/widgets/tables/CMLTableWidget.h"
#include "framework/widgets/tables/CTableRow.h"
#include "framework/widgets/tables/gTableMessages.h"
#include "tests/app/ui/update/UpdatePaneKit.h"

namespace {

using Pane = tztest::StagedPane<CTZ2Download>;

std::string TextOf(CWidget* widget)
{
    auto* text = dynamic_cast<CTxWidget*>(widget);
    gCString out;
    if (text) (void)text->GetTextString(out);
    return out.ToUtf8();
}

// The pixels of the middle line of an effect's owner that the effect draws on.
int32_t ShadedColumns(CWidgetEffectBase* effect)
{
    const int32_t w = effect->owner->GetWidth();
    const int32_t y = effect->owner->GetHeight() / 2;
    int32_t shaded = 0;
    for (int32_t x = 0; x < w; ++x) {
        bool hidden = false;
        for (int32_t i = 0; i < effect->hiddenRegion.Count(); ++i) {
            const gCRect r = effect->hiddenRegion.GetRect(i);
            hidden = hidden || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
        }
        shaded += hidden ? 0 : 1;
    }
    return shaded;
}

// The user-interface target: records what the pane sends it.
class Backdrop : public gCCmdTarget {
public:
    Backdrop() { gSetBackdropTarget(this); }
    ~Backdrop() override { gSetBackdropTarget(nullptr); }
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t) override
    {
        sent.push_back({message, value});
        return answer;
    }
    std::vector<std::pair<uint32_t, int64_t>> sent;
    int32_t answer = 0;
};

struct DownloadPaneTest : ::testing::Test {
    DownloadPaneTest()
    {
        stage.Stage().backdrop->animations = 0;
        EXPECT_EQ(pane.Create(nullptr, nullptr), kResultSuccess);
    }
    int32_t Rows() { return pane.table->GetRowCount(); }
    std::string Row(int32_t row) { return gCString(pane.table->GetCellText(row, 0)).ToUtf8(); }
    std::string LastRow() { return Row(Rows() - 1); }
    uint32_t RowColour(int32_t row)
    {
        auto* record = dynamic_cast<CMLTableRow*>(pane.table->GetRow(row));
        return record ? record->rowTextColour : 0;
    }
    std::string Link(int32_t row)
    {
        const char16_t* link = pane.RowLink(row);
        return link ? gCString(link).ToUtf8() : std::string("(none)");
    }
    int32_t Send(uint32_t message, int64_t value = 0) { return pane.OnMessage(message, nullptr, value, 1); }
    int32_t Line(uint32_t message, const char16_t* text, uint32_t colour)
    {
        const gCString line(text);
        const UpdateStatusLine status{&line, colour};
        return Send(message, gMessageValue(&status));
    }
    std::vector<uint32_t> BackboneMessages() const
    {
        std::vector<uint32_t> out;
        for (const auto& s : stage.backbone.sent) out.push_back(s.message);
        return out;
    }

    tztest::UpdateStage stage{{"Controls", "Download pane"}, {"Download pane", "Main window: paintings, images, help and panes"}};
    Backdrop ui;
    Pane pane;
};

TEST_F(DownloadPaneTest, AddEntrySplitsAtTheFirstBar)
{
    struct Case {
        const char16_t* text;
        const char* shown;
        const char* link;
    };
    const Case cases[] = {
        {u"plain", "plain", "(none)"},
        {u"text|https://a.test/", "text", "https://a.test/"},
        {u"ends in a bar|", "ends in a bar", "(none)"},
        {u"|https://a.test/", "", "https://a.test/"},
        {u"two|bars|here", "two", "bars|here"},
        {u" \t padded\r\n | \n https://a.test/ \t", "padded", "https://a.test/"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(pane.AddEntry(gCString(c.text), 0xFF112233u, 1), kResultSuccess);
        EXPECT_EQ(LastRow(), c.shown) << c.shown;
        EXPECT_EQ(Link(Rows() - 1), c.link) << c.shown;
        EXPECT_EQ(RowColour(Rows() - 1), 0xFF112233u);
    }
    // Every show starts the list again from its one first entry.
    ASSERT_EQ(pane.Show(0, 1, 0, nullptr), kResultSuccess);
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(Row(0), "Ready to download the update.");
}

// A click on an entry never selects it; one with a link opens the link, as a web address only.
TEST_F(DownloadPaneTest, RowClicksOpenWebLinksOnly)
{
    ASSERT_EQ(pane.Show(0, 1, 0, nullptr), kResultSuccess);
    ASSERT_EQ(pane.AddEntry(gCString(u"page|https://a.test/help"), 0xFF000000u, 0), 0);
    ASSERT_EQ(pane.AddEntry(gCString(u"file|file:///etc/passwd"), 0xFF000000u, 0), 0);
    struct Case {
        int32_t row;
        int32_t answer;
        size_t opened;
    };
    const Case cases[] = {{0, 2, 0}, {1, 2, 1}, {2, 2, 1}, {3, 0, 1}, {4, 2, 1}, {-1, 2, 1}};
    for (const Case& c : cases) {
        CTableCellHit hit{0, c.row};
        EXPECT_EQ(pane.OnMessage(kMsgTableClickBegins, pane.table, gMessageValue(&hit), 1), c.answer) << c.row;
        EXPECT_EQ(stage.shell.opened.size(), c.opened) << c.row;
        EXPECT_EQ(pane.table->GetSelectedCount(), 0);
    }
    EXPECT_EQ(stage.shell.opened[0].target, "https://a.test/help");
}

// A link goes to the desktop's opener: without it, or when it fails, the box says so and names the
// address; the list gets no entry of its own for that.
TEST_F(DownloadPaneTest, ALinkTheDesktopCannotOpenIsToldWithItsAddress)
{
    stage.AddOpenerTexts();
    ASSERT_EQ(pane.Show(0, 1, 0, nullptr), kResultSuccess);
    ASSERT_EQ(pane.AddEntry(gCString(u"page|https://a.test/help"), 0xFF000000u, 0), 0);
    struct Case {
        bool hasOpener;
        int32_t openResult;
        const char* told;
    };
    const Case cases[] = {
        {false, platform::Shell::kOpenNoAssociation, "web: install xdg-open\n\nhttps://a.test/help"},
        {true, platform::Shell::kOpenOpenerFailed, "desktop failed on https://a.test/help"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        const auto& boxes = stage.MeetOpener(c.hasOpener, c.openResult);
        const int32_t rows = Rows();
        CTableCellHit hit{0, 1};
        EXPECT_EQ(pane.OnMessage(kMsgTableClickBegins, pane.table, gMessageValue(&hit), 1), 2);
        const gCString link(u"https://a.test/help");
        EXPECT_EQ(pane.OpenLink(&link), kResultSuccess);
        EXPECT_EQ(boxes, (std::vector<std::pair<int32_t, std::string>>{{kResultNotWritten, c.told},
                                                                        {kResultNotWritten, c.told}}));
        EXPECT_EQ(Rows(), rows);
    }
}

// The notices the pane answers, shown and hidden.
TEST_F(DownloadPaneTest, TheNoticesTable)
{
    // Hidden: status lines add nothing, closing lines do.
    const int32_t first = Rows();
    EXPECT_EQ(Line(kMsgUpdateStatusLine, u"hidden line", 0xFF000000u), 0);
    EXPECT_EQ(Rows(), first);
    EXPECT_EQ(Line(kMsgUpdateClosingLine, u"closing line", kStatusLightRed), 0);
    EXPECT_EQ(LastRow(), "closing line");
    EXPECT_EQ(RowColour(Rows() - 1), kStatusLightRed);
    EXPECT_EQ(Send(kMsgUpdateNotice), 0);
    EXPECT_EQ(LastRow(), "closing line");

    ASSERT_EQ(pane.Show(0, 1, 0, nullptr), kResultSuccess);
    EXPECT_EQ(Line(kMsgUpdateStatusLine, u"shown line", kStatusGreen), 0);
    EXPECT_EQ(LastRow(), "shown line");
    EXPECT_EQ(Send(kMsgUpdateNotice), 0);
    EXPECT_EQ(LastRow(), "The update server is busy. Please try again in a few minutes.");
    EXPECT_EQ(RowColour(Rows() - 1), 0xFF800000u);

    struct Case {
        uint32_t message;
        int64_t value;
        int32_t interactive;
    };
    const Case cases[] = {
        {kMsgUpdateRefused, 2, 0}, {kMsgUpdateRefused, 1, 1}, {kMsgUpdateRefused, int64_t(2) << 32 | 2, 1},
        {kMsgUpdateBroken, 0, 1},  {kMsgUpdateButtonInteractive, 0, 0}, {kMsgUpdateButtonInteractive, 1, 1},
    };
    for (const Case& c : cases) {
        pane.SetInteractive(0);
        EXPECT_EQ(Send(c.message, c.value), 0);
        EXPECT_EQ(pane.interactive, c.interactive) << std::hex << c.message << " " << c.value;
        EXPECT_EQ(pane.buttonLabel->parent->GetOpacity(), c.interactive ? 255 : 100);
    }

    // The failure report: a red entry with the update page, which the action part now opens too.
    stage.backbone.sent.clear();
    EXPECT_EQ(Send(kMsgUpdateNotVerified), 0);
    EXPECT_EQ(LastRow(), "The update could not be verified, so it will not be started. Get it from the update page.");
    EXPECT_EQ(Link(Rows() - 1), "https://www.tintora.example/update/");
    EXPECT_EQ(RowColour(Rows() - 1), 0xFFFF0000u);
    EXPECT_EQ(pane.step, eDownloadStep::kOpen);
    EXPECT_EQ(TextOf(pane.buttonLabel), "Update page");
    EXPECT_EQ(BackboneMessages(), std::vector<uint32_t>{kMsgUpdateNotVerifiedShown});

    // 0xFF0F0009 closes: the session is marked finished and the full-window image given up.
    stage.backbone.sent.clear();
    EXPECT_EQ(Send(kMsgUpdateClosePane), 0);
    EXPECT_FALSE(pane.IsShown());
    EXPECT_EQ(pane.root->GetWidth(), 1);
    EXPECT_EQ(stage.backbone.Count(kMsgUpdateSessionFinished), 1);
}

// Download, downloaded, run: each click runs the step of the moment, only while the button takes
// clicks; with unsaved changes the run waits for the save prompt's answer (0xFF001072).
TEST_F(DownloadPaneTest, TheStepsFromDownloadToRun)
{
    struct Case {
        const char* what;
        int32_t modified;
        std::vector<uint32_t> toBackbone;
        std::vector<std::pair<uint32_t, int64_t>> toBackdrop;
        int64_t runValue;
    };
    const Case cases[] = {
        {"nothing unsaved", 0, {kMsgDocumentModified, kMsgRunUpdateCommand}, {}, 1},
        {"unsaved", 1, {kMsgDocumentModified}, {{kMsgSaveFirst, 4}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pane fresh;
        ASSERT_EQ(fresh.Create(nullptr, nullptr), kResultSuccess);
        ASSERT_EQ(fresh.Show(0, 1, 0, nullptr), kResultSuccess);
        stage.backbone.sent.clear();
        stage.backbone.modified = c.modified;
        ui.sent.clear();

        // 0xFF001072 without a pending run does nothing.
        EXPECT_EQ(fresh.OnMessage(kMsgRunUpdateAfterSave, nullptr, 0, 1), 0);
        EXPECT_TRUE(stage.backbone.sent.empty());

        ASSERT_EQ(fresh.step, eDownloadStep::kDownload);
        EXPECT_EQ(fresh.ClickButton(50), 0);
        EXPECT_EQ(fresh.interactive, 0);
        EXPECT_EQ(gCString(fresh.table->GetCellText(fresh.table->GetRowCount() - 1, 0)).ToUtf8(), "Asking for the update...");
        EXPECT_EQ(BackboneMessages(), std::vector<uint32_t>{kMsgStartUpdateDownload});
        // Not interactive: a second click does nothing.
        EXPECT_EQ(fresh.ClickButton(50), 0);
        EXPECT_EQ(stage.backbone.sent.size(), 1u);

        EXPECT_EQ(fresh.OnMessage(kMsgUpdateDownloaded, nullptr, 0, 1), 0);
        EXPECT_EQ(fresh.step, eDownloadStep::kRun);
        EXPECT_EQ(fresh.interactive, 1);
        EXPECT_EQ(TextOf(fresh.buttonLabel), "Install");
        EXPECT_FALSE(fresh.percentLabel->IsShown());
        EXPECT_EQ(ShadedColumns(fresh.progressBar->GetEffectOverlay(0)), fresh.progressBar->GetWidth());

        stage.backbone.sent.clear();
        EXPECT_EQ(fresh.ClickButton(50), 0);
        EXPECT_EQ(fresh.runPending, 1);
        EXPECT_EQ(fresh.interactive, 0);
        EXPECT_EQ(BackboneMessages(), c.toBackbone);
        EXPECT_EQ(ui.sent, c.toBackdrop);
        if (c.modified) {
            stage.backbone.sent.clear();
            EXPECT_EQ(fresh.OnMessage(kMsgRunUpdateAfterSave, nullptr, 0, 1), 0);
            EXPECT_EQ(BackboneMessages(), std::vector<uint32_t>{kMsgRunUpdateCommand});
        }
        EXPECT_EQ(stage.backbone.sent.back().value, c.runValue);
        // The next show clears the pending run but keeps the step.
        (void)fresh.Hide(0, 0, 0);
        ASSERT_EQ(fresh.Show(0, 1, 0, nullptr), kResultSuccess);
        EXPECT_EQ(fresh.runPending, 0);
        EXPECT_EQ(fresh.step, eDownloadStep::kRun);
        (void)fresh.Hide(0, 0, 0);
    }
}

// A show with a non-zero parameter: the download step asks the backbone for nothing.
TEST_F(DownloadPaneTest, NoAutoStartKeepsTheDownloadStepQuiet)
{
    ASSERT_EQ(pane.Show(0, 1, 1, nullptr), kResultSuccess);
    EXPECT_EQ(pane.noAutoStart, 1);
    stage.backbone.sent.clear();
    EXPECT_EQ(pane.ClickButton(10), 0);
    EXPECT_TRUE(stage.backbone.sent.empty());
    EXPECT_EQ(pane.interactive, 0);
}

// The part not under the pointer is shaded with 80 within 160 ms; hovering the action part shades the
// close part only while the action part takes clicks. x = 199 belongs to the action part.
TEST_F(DownloadPaneTest, HoverShadesThePartNotUnderThePointer)
{
    ASSERT_EQ(pane.Show(0, 1, 0, nullptr), kResultSuccess);
    CWidget* button = pane.button;
    CWidgetEffectBase* left = button->GetEffectOverlay(1);
    CWidgetEffectBase* right = button->GetEffectOverlay(2);
    struct Case {
        int32_t x;
        int32_t interactive;
        bool over;
        int32_t left, right;
    };
    const Case cases[] = {
        {199, 1, true, 0, 80}, {199, 0, true, 0, 0}, {200, 1, true, 80, 0}, {200, 0, true, 80, 0},
        {10, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        pane.SetInteractive(c.interactive);
        gCPoint at{c.x, button->GetHeight() / 2};
        button->LocalToRootPoint(at);
        stage.Stage().app.steps = {{at.x, at.y, false}};
        stage.Stage().app.index = 0;
        stage.Stage().backdrop->rolloverWidget = c.over ? button : nullptr;
        for (int32_t t = 0; t <= 160; t += 20) {
            EXPECT_EQ(CTZ2Download::OnButtonHeartbeat(gMessageValue(&pane), button), 0);
            stage.Stage().clock.Advance(20);
        }
        EXPECT_EQ(CTZ2Download::OnButtonHeartbeat(gMessageValue(&pane), button), 0);
        EXPECT_EQ(left->GetOpacity(), c.left) << c.x << " " << c.interactive;
        EXPECT_EQ(right->GetOpacity(), c.right) << c.x << " " << c.interactive;
    }
    // The shades cover their own parts: the action part up to x = 199, the close part beyond.
    EXPECT_EQ(ShadedColumns(left), 199);
    EXPECT_EQ(ShadedColumns(right), button->GetWidth() - 199);
}

// The bar's shade covers what is not done; a percentage above 100 (a server that sends more than it
// announced) fills the bar no further, while the label shows what came.
TEST_F(DownloadPaneTest, ProgressShadesWhatIsNotDoneAndClamps)
{
    ASSERT_EQ(pane.Show(0, 1, 0, nullptr), kResultSuccess);
    CWidgetEffectBase* shade = pane.progressBar->GetEffectOverlay(0);
    const int32_t w = pane.progressBar->GetWidth();
    EXPECT_EQ(ShadedColumns(shade), w);
    EXPECT_EQ(TextOf(pane.percentLabel), "%");
    struct Case {
        int64_t percent;
        const char* label;
        int32_t shaded;
    };
    const Case cases[] = {
        {0, "0%", w}, {50, "50%", w - w / 2}, {100, "100%", 0}, {250, "250%", 0}, {-20, "-20%", w},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Send(kMsgUpdateProgress, c.percent), 0);
        EXPECT_EQ(TextOf(pane.percentLabel), c.label);
        EXPECT_EQ(ShadedColumns(shade), c.shaded) << c.percent;
        EXPECT_TRUE(pane.percentLabel->IsShown());
    }
}

} // namespace
