/*
 * Tests for how CEKXBackdrop handles its panes: hide-all and restore, the hidden-interface mode
 * and its notice, widgets hidden under a stroke, the fading notices, the full-screen toggle, and
 * the about, update, download and stencil picker panes it builds on first use. Stage puts a
 * backdrop at the root of a PlacingWindow registered as the main window, behind a fake clock and
 * an app that records error reports. Fades are driven by calling NoticeFadeHeartbeat once per
 * simulated millisecond. The pane-building tests compile resource text into a temporary file, set
 * it as the application resource fallback, and clear it before the file goes out of scope.
 */
#include "app/ui/backdrop/CEKXBackdrop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ui/backdrop/CTZ2About.h"
#include "app/ui/panes/CTZ2Pane.h"
#include "app/ui/update/CTZ2Download.h"
#include "app/ui/update/CTZ2Update.h"
#include "framework/core/CTimeStep.h"
#include "framework/core/gCResIndex.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gImageResourceCache.h"
#include "tests/app/ui/panes/ShippedResources.h"
#include "app/document/gUserSupportFolder.h"
#include "framework/core/gCFolderRef.h"
#include "app/ui/stencils/CTZ3FrisketPicker.h"
#include "tests/app/ui/backdrop/BackdropKit.h"
#include "tests/support/PaneKit.h"

namespace {

// A main window that remembers how it was last asked to place itself.
class PlacingWindow : public tztest::PresentingWindow {
public:
    // Records each placement request and returns 0, so ToggleFullScreen carries on as if it
    // succeeded; the tests read the arguments back from asked.
    int32_t SetFullScreen(int32_t f, float w, float h, float x, float y, bool r) override
    {
        asked.push_back({f, w, h, x, y, r});
        return 0;
    }
    // One SetFullScreen call's arguments, in call order.
    struct Placement {
        int32_t flags;
        float width, height, x, y;
        bool redraw;
    };
    std::vector<Placement> asked;
};

// Collects the codes given to ShowErrorMessage, so the tests can count failed pane builds and
// check their codes.
class ReportingApp : public tztest::TestApp {
public:
    int32_t ShowErrorMessage(int32_t code, gCString) override
    {
        reports.push_back(code);
        return 0;
    }
    std::vector<int32_t> reports;
};

// A pane whose root is a plain widget of the backdrop, shown at the start.
class TestPane : public CTZ2Pane {
public:
    // The root goes in at child index 0 and is shown, so a fresh pane counts as shown to the
    // hide-all and the hidden-interface toggle.
    explicit TestPane(CWidget* parent)
    {
        root = new CWidget;
        EXPECT_EQ(parent->InsertChild(root, 0), 0);
        root->SetShown(1, 0);
    }
    // With veto set, the hide-all leaves the pane shown but still remembers it. With canShow
    // cleared, the pane stays away when the hidden-interface mode ends.
    int32_t OnHidingVeto(int32_t, int32_t, int64_t) override { return veto ? kPaneVeto : 0; }
    int32_t CanShow() override { return canShow; }
    int32_t veto = 0;
    int32_t canShow = 1;
};

struct Stage {
    explicit Stage(int32_t w = 800, int32_t h = 600)
    {
        // The backdrop must be the window's root before it is sized.
        window.SetRootWidget(backdrop, false);
        // Registers the window as the main window, so the backdrop's placement requests reach this
        // PlacingWindow.
        CAppBase::SetMainWindow(&window);
        // The size stands for the screen size that ToggleFullScreen works from; the full-screen
        // cases pass it in through the constructor.
        EXPECT_EQ(backdrop->SetSize(w, h, 0), 0);
        // Fades are off, so the tests can read IsShown straight after each hide or show.
        backdrop->paneFadesOn = 0;
    }
    ~Stage()
    {
        // Unregisters the main window before the backdrop is detached. Clearing the image cache
        // stops images cached by one test from reaching the next.
        CAppBase::SetMainWindow(nullptr);
        window.SetRootWidget(nullptr, false);
        gClearImageResourceCache();
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // n panes, listed (with their roots as the auto-hide widgets) like the interface builder does.
    void ListPanes(int32_t n)
    {
        // The index pairs matter: pane i's root is auto-hide widget i, which pairs with the stroke
        // test's autoHideRects entry i.
        for (int32_t i = 0; i < n; ++i) {
            panes.push_back(std::make_unique<TestPane>(backdrop));
            ASSERT_EQ(backdrop->allPanes.Add(panes.back().get()), 0);
            ASSERT_EQ(backdrop->autoHideWidgets.Add(panes.back()->root), 0);
        }
    }
    // A notice widget with its fade standing at value, as the interface builder makes it.
    CWidget* Notice(float value)
    {
        auto* notice = new CWidget;
        EXPECT_EQ(backdrop->InsertChild(notice, 0), 0);
        // NoticeFadeHeartbeat reads the fade from the CTimeStep in user slot 0, starting at value.
        // A widget without one is left alone.
        EXPECT_EQ(notice->SetUserObject(0, new CTimeStep(value, value, 1.0f, 1.0f, 1)), 1);
        return notice;
    }
    std::vector<bool> Shown() const
    {
        std::vector<bool> shown;
        for (const auto& p : panes) shown.push_back(p->IsShown() != 0);
        return shown;
    }

    tztest::ShellServices services;
    // The clock starts at 1000, and the tests move it forward with Advance.
    platform::FakeClock clock{1000};
    // Declared after clock, so it is built after it and released before it; the clock serves the
    // whole Stage's life.
    platform::ScopedService<platform::Clock> clockScope{clock};
    ReportingApp app;
    PlacingWindow window;
    CEKXBackdrop* backdrop = new CEKXBackdrop; // the window's
    std::vector<std::unique_ptr<TestPane>> panes;
};

using Shown = std::vector<bool>;

TEST(CEKXBackdropPanes, HideAllTwiceThenRestoreOnceBringsBackWhatTheFirstHidePutAway)
{
    Stage s;
    s.ListPanes(4);
    s.panes[2]->root->SetShown(0, 0); // not shown: not the hide's business
    s.panes[3]->veto = 1;             // stays shown, but is remembered
    ASSERT_EQ(s.backdrop->allPanes.Add(nullptr), 0);

    // A first argument of 0 hides and 1 restores. The three remembered panes are panes 0 and 1
    // plus the vetoed pane 3. Pane 2 was not shown, and the null entry is skipped.
    EXPECT_EQ(s.backdrop->HideOrRestorePanes(0, 0, 1), 0);
    EXPECT_EQ(s.Shown(), (Shown{false, false, false, true}));
    EXPECT_EQ(s.backdrop->hiddenPanes.Count(), 3);
    // A second hide neither adds to nor replaces the remembered list.
    EXPECT_EQ(s.backdrop->HideOrRestorePanes(0, 0, 0), 0);
    EXPECT_EQ(s.backdrop->hiddenPanes.Count(), 3);

    // Only the remembered panes come back, and the list is emptied; pane 2 stays hidden.
    EXPECT_EQ(s.backdrop->HideOrRestorePanes(1, 0, 1), 0);
    EXPECT_EQ(s.Shown(), (Shown{true, true, false, true}));
    EXPECT_EQ(s.backdrop->hiddenPanes.Count(), 0);
}

TEST(CEKXBackdropPanes, HiddenInterfaceKeepsAwayFromPanesTheHideAllCommandHolds)
{
    Stage s;
    s.ListPanes(3);
    s.panes[1]->root->SetShown(0, 0);
    s.panes[2]->canShow = 0;
    // Uses the same fade start as the interface case in the fade test.
    CWidget* notice = s.Notice(2255.0f);
    notice->SetShown(0, 0);
    s.backdrop->interfaceNotice = notice;

    // While panes wait for the hide-all command's restore, the toggle does nothing.
    EXPECT_EQ(s.backdrop->HideOrRestorePanes(0, 0, 0), 0);
    // While the hide-all still holds panes, the toggle refuses to start the mode.
    EXPECT_EQ(s.backdrop->ToggleHiddenInterface(1), 0);
    EXPECT_EQ(s.backdrop->hiddenInterface, 0);
    EXPECT_FALSE(notice->IsShown());
    EXPECT_EQ(s.backdrop->HideOrRestorePanes(1, 0, 0), 0);

    // Turning the mode on hides panes 0 and 2, which were shown, and shows the notice fully
    // opaque.
    EXPECT_EQ(s.backdrop->ToggleHiddenInterface(1), 0);
    EXPECT_EQ(s.backdrop->hiddenInterface, 1);
    EXPECT_EQ(s.Shown(), (Shown{false, false, false}));
    EXPECT_TRUE(notice->IsShown());
    EXPECT_EQ(notice->GetOpacity(), 255);
    // A pane that asks to appear while the mode is on waits for its end, once.
    EXPECT_EQ(s.backdrop->AddHiddenPane(s.panes[1].get()), 0);
    EXPECT_EQ(s.backdrop->AddHiddenPane(s.panes[1].get()), 0);
    // Panes 0 and 2 were put away by the toggle, and pane 1 is added once despite two calls: 2 + 1
    // = 3.
    EXPECT_EQ(s.backdrop->showLater.Count(), 3);
    // The hide-all command finds nothing shown, so the toggle still ends the mode.
    EXPECT_EQ(s.backdrop->HideOrRestorePanes(0, 0, 0), 0);

    EXPECT_EQ(s.backdrop->ToggleHiddenInterface(1), 0);
    EXPECT_EQ(s.backdrop->hiddenInterface, 0);
    EXPECT_EQ(s.Shown(), (Shown{true, true, false})) << "a pane that cannot show stays away";
    EXPECT_FALSE(notice->IsShown());
    // Ending the mode shows the waiting panes that can show and empties the list.
    EXPECT_EQ(s.backdrop->showLater.Count(), 0);
    EXPECT_EQ(s.backdrop->AddHiddenPane(s.panes[2].get()), 0);
    EXPECT_EQ(s.backdrop->showLater.Count(), 0) << "only while the mode is on";
}

TEST(CEKXBackdropPanes, AStrokeHidesTheWidgetsItCrossesUntilItEnds)
{
    Stage s;
    s.ListPanes(2);
    // Edges count as inside. (10,10) and (50,50) fall in the first rect, (50,50) and (90,90) in
    // the second. (9,30) and (91,90) fall in neither.
    ASSERT_EQ(s.backdrop->autoHideRects.Add(gCRect{10, 10, 50, 50}), 0);
    ASSERT_EQ(s.backdrop->autoHideRects.Add(gCRect{40, 40, 90, 90}), 0);

    struct Case {
        int32_t x, y;
        Shown shown;
    };
    const Case cases[] = {
        {9, 30, {true, true}},  {10, 10, {false, true}}, {50, 50, {false, false}},
        {90, 90, {true, false}}, {91, 90, {true, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.backdrop->AutoHideWidgetsAt(c.x, c.y), 0);
        EXPECT_EQ(s.Shown(), c.shown) << c.x << "," << c.y;
        EXPECT_EQ(s.backdrop->RestoreAutoHiddenWidgets(), 0);
        EXPECT_EQ(s.Shown(), (Shown{true, true}));
        EXPECT_EQ(s.backdrop->strokeHidden.Count(), 0);
    }

    // The whole path of one stroke; a widget the stroke left hidden is remembered once.
    for (int32_t x : {20, 45, 45, 60}) EXPECT_EQ(s.backdrop->AutoHideWidgetsAt(x, x), 0);
    EXPECT_EQ(s.backdrop->strokeHidden.Count(), 2);
    EXPECT_EQ(s.backdrop->RestoreAutoHiddenWidgets(), 0);

    // With the interface hidden, a stroke hides and remembers nothing.
    s.backdrop->hiddenInterface = 1;
    EXPECT_EQ(s.backdrop->AutoHideWidgetsAt(45, 45), 0);
    EXPECT_EQ(s.backdrop->strokeHidden.Count(), 0);
}

// The notice's opacity after each millisecond of its fade, until it is hidden (-1).
std::vector<int32_t> FadeOpacities(Stage& s, CWidget* notice, int32_t milliseconds)
{
    std::vector<int32_t> opacities;
    for (int32_t t = 0; t <= milliseconds; ++t) {
        // One heartbeat per millisecond: it samples first, then advances the clock.
        EXPECT_EQ(CEKXBackdrop::NoticeFadeHeartbeat(notice), 0);
        opacities.push_back(notice->IsShown() ? notice->GetOpacity() : -1);
        s.clock.Advance(1);
    }
    return opacities;
}

TEST(CEKXBackdropPanes, NoticesStayOpaqueThenFadeAlongTheCurveAndHide)
{
    struct Case {
        bool interfaceNotice;
        int32_t from;
        int32_t opaqueUntil; // the last millisecond at which the eased value is 255 or more
    };
    // Smoothstep from `from` to 0: value(t) = from * (1 - (3 - 2u) u^2), u = t / from.
    const Case cases[] = {{true, 2255, 1783}, {false, 1755, 1334}};
    for (const Case& c : cases) {
        Stage s;
        CWidget* notice = s.Notice(float(c.from));
        notice->SetShown(0, 0);
        if (c.interfaceNotice) {
            s.backdrop->interfaceNotice = notice;
            EXPECT_EQ(s.backdrop->BeginHiddenInterface(0), 0);
        } else {
            s.backdrop->hiddenLayerNotice = notice;
            EXPECT_EQ(s.backdrop->ShowHiddenLayerNotice(), 0);
        }
        const std::vector<int32_t> o = FadeOpacities(s, notice, c.from + 2);
        // Opacity is the eased value capped at 255. Three milliseconds past the last opaque one it
        // has dropped below 255 but stays above 240, so the fade starts smoothly.
        EXPECT_EQ(o[c.opaqueUntil], 255) << c.from;
        EXPECT_LT(o[c.opaqueUntil + 3], 255) << c.from;
        EXPECT_GT(o[c.opaqueUntil + 3], 240) << c.from;
        // Along the curve, not a straight line: 200 ms before the end the value is about 50.
        EXPECT_NEAR(o[c.from - 200], 200.0 * 200.0 * (3.0 - 400.0 / c.from) / c.from, 2.0) << c.from;
        EXPECT_GT(o[c.from - 30], 0) << c.from;
        // At t = from the eased value reaches 0 and the notice is hidden.
        EXPECT_EQ(o[c.from], -1) << c.from;
        for (size_t t = 1; t < o.size(); ++t) EXPECT_LE(o[t], o[t - 1]) << t;

        // Again: back at full opacity, the whole fade ahead.
        if (c.interfaceNotice) {
            // Ending and beginning the mode again, or showing the layer notice after its fade
            // ended, restarts the time step at full opacity.
            EXPECT_EQ(s.backdrop->EndHiddenInterface(0), 0);
            EXPECT_EQ(s.backdrop->BeginHiddenInterface(0), 0);
        } else {
            EXPECT_EQ(s.backdrop->ShowHiddenLayerNotice(), 0);
        }
        EXPECT_TRUE(notice->IsShown());
        EXPECT_EQ(notice->GetOpacity(), 255);
        EXPECT_EQ(FadeOpacities(s, notice, c.from + 1)[c.from], -1);
    }
}

TEST(CEKXBackdropPanes, EndingTheModeStopsTheNoticeAndAWidgetWithoutFadeIsLeftAlone)
{
    Stage s;
    CWidget* notice = s.Notice(2255.0f);
    s.backdrop->interfaceNotice = notice;
    EXPECT_EQ(s.backdrop->BeginHiddenInterface(0), 0);
    s.clock.Advance(500);
    // After 500 ms the fade is still in its opaque stretch. Ending the mode hides the notice at
    // once and stops its time step, so a later heartbeat cannot show it again.
    EXPECT_EQ(s.backdrop->EndHiddenInterface(0), 0);
    EXPECT_FALSE(notice->IsShown());
    s.clock.Advance(5000);
    EXPECT_EQ(CEKXBackdrop::NoticeFadeHeartbeat(notice), 0);
    EXPECT_FALSE(notice->IsShown());
    EXPECT_EQ(dynamic_cast<CTimeStep*>(notice->GetUserObject(0))->IsRunning(), 0);

    CWidget bare;
    bare.SetShown(1, 0);
    bare.SetOpacity(100, 0);
    EXPECT_EQ(CEKXBackdrop::NoticeFadeHeartbeat(&bare), 0);
    EXPECT_TRUE(bare.IsShown());
    EXPECT_EQ(bare.GetOpacity(), 100);
}

TEST(CEKXBackdropPanes, AHiddenLayerNoticeStillShowingIsNotStartedAgain)
{
    Stage s;
    CWidget* notice = s.Notice(1755.0f);
    notice->SetShown(0, 0);
    s.backdrop->hiddenLayerNotice = notice;
    auto* other = new CWidget;
    ASSERT_EQ(s.backdrop->InsertChild(other, 0), 0);

    EXPECT_EQ(s.backdrop->ShowHiddenLayerNotice(), 0);
    // The notice was inserted before other, so only ShowHiddenLayerNotice can have moved it to
    // index 0.
    EXPECT_EQ(s.backdrop->GetChild(0), notice) << "in front of its siblings";
    s.clock.Advance(1700);
    EXPECT_EQ(CEKXBackdrop::NoticeFadeHeartbeat(notice), 0);
    const int32_t faded = notice->GetOpacity();
    ASSERT_LT(faded, 255);

    // Asked again while still fading, it keeps the running fade instead of restarting it.
    EXPECT_EQ(s.backdrop->ShowHiddenLayerNotice(), 0);
    EXPECT_EQ(notice->GetOpacity(), faded);
    // 1700 + 55 = 1755, the fade's full length, so the first fade has ended.
    s.clock.Advance(55);
    EXPECT_EQ(CEKXBackdrop::NoticeFadeHeartbeat(notice), 0);
    EXPECT_FALSE(notice->IsShown()) << "the first fade ran to its end";

    s.backdrop->hiddenLayerNotice = nullptr;
    // With no notice set, the call is a harmless no-op that returns 0.
    EXPECT_EQ(s.backdrop->ShowHiddenLayerNotice(), 0);
}

TEST(CEKXBackdropPanes, FullScreenGivesBackAWindowSizedByTheScreen)
{
    struct Case {
        int32_t width, height;
        float windowWidth, windowHeight;
    };
    // In these cases, a screen wider than 1024 gets a 1024 × 768 window at any height. Otherwise
    // each side is nine tenths of the screen, rounded (1024 × 600 gives 922 × 540), but never
    // below 640 × 480 (700 × 500 gives 640 × 480).
    const Case cases[] = {{1280, 1024, 1024, 768}, {1025, 600, 1024, 768}, {1024, 600, 922, 540},
                          {700, 500, 640, 480},    {800, 1000, 720, 900}};
    for (const Case& c : cases) {
        Stage s(c.width, c.height);
        // The window reports full screen, so the toggle asks for a centred window.
        s.window.fullScreen = 1;
        EXPECT_EQ(s.backdrop->ToggleFullScreen(), 0);
        ASSERT_EQ(s.window.asked.size(), 1u);
        const PlacingWindow::Placement& p = s.window.asked[0];
        EXPECT_EQ(p.flags, kPlaceCentreX | kPlaceCentreY);
        EXPECT_EQ(p.width, c.windowWidth) << c.width << "x" << c.height;
        EXPECT_EQ(p.height, c.windowHeight) << c.width << "x" << c.height;
        EXPECT_EQ(p.x, kPlaceOpen);
        EXPECT_EQ(p.y, kPlaceOpen);
        EXPECT_TRUE(p.redraw);

        // The window reports windowed, so the toggle asks for full screen with open sizes.
        s.window.fullScreen = 0;
        EXPECT_EQ(s.backdrop->ToggleFullScreen(), 0);
        ASSERT_EQ(s.window.asked.size(), 2u);
        const PlacingWindow::Placement& q = s.window.asked[1];
        EXPECT_EQ(q.flags, kPlaceFullScreen);
        EXPECT_EQ(q.width, kPlaceOpen);
        EXPECT_EQ(q.height, kPlaceOpen);
        EXPECT_TRUE(q.redraw);
    }
}

// The about pane's tree, reduced to its root.
constexpr const char* kAboutSource = R"(version 2
imwg 1100 "About"
    xsiz 100
    ysiz 100
    vsbl 0
    kydn 1
    colr 0xFF000000
)";

TEST(CEKXBackdropPanes, TheAboutPaneIsMadeOnceAndAFailedBuildIsReported)
{
    Stage s;
    // No resources: the pane cannot be built, is not kept, and the failure is reported.
    EXPECT_EQ(s.backdrop->ShowAbout(), 0);
    EXPECT_EQ(s.backdrop->aboutPane, nullptr);
    EXPECT_EQ(s.app.reports, (std::vector<int32_t>{24}));

    const tzres::CompileResult compiled = tzres::CompileResourceSource(kAboutSource, "about.res.txt", ".");
    ASSERT_TRUE(compiled.ok) << compiled.error;
    tztest::TempDir folder("about");
    const gCFRef ref(gCString::FromUtf8(folder.Put("about.grf", compiled.bytes)));
    gCFile file;
    ASSERT_EQ(file.Open(&ref, gCFile::kAccessRead), 0);
    // The compiled file becomes the application resource fallback that the pane build reads from.
    gSetResourceFallback(kResourceFallbackApplication, &file, nullptr);
    auto* frame = new CImage(12, 12);
    frame->SetID(CTZ2About::kFrameImageId); // the application's image pool keeps images by their own id
    ASSERT_EQ(gAddCachedImageResource(CTZ2About::kFrameImageId, frame), 0);

    EXPECT_EQ(s.backdrop->ShowAbout(), 0);
    CTZ2About* made = s.backdrop->aboutPane;
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsShown());
    (void)made->Hide(0, 0, 0);
    // Showing it again reuses the kept pane. Its root must not be inserted a second time, and no
    // new report is made.
    EXPECT_EQ(s.backdrop->ShowAbout(), 0);
    EXPECT_EQ(s.backdrop->aboutPane, made);
    EXPECT_TRUE(made->IsShown());
    int32_t roots = 0;
    for (int32_t i = 0; i < s.backdrop->GetChildCount(); ++i) roots += s.backdrop->GetChild(i) == made->root ? 1 : 0;
    EXPECT_EQ(roots, 1);
    EXPECT_EQ(s.app.reports.size(), 1u);

    (void)made->Hide(0, 0, 0);
    // The fallback points at the local file, so it is cleared before the file and its folder go
    // out of scope.
    gSetResourceFallback(kResourceFallbackApplication, nullptr, nullptr);
    // The backdrop deletes the panes it holds; this one goes here so the test owns what it made.
    std::unique_ptr<CTZ2About> owned(made);
    s.backdrop->aboutPane = nullptr;
}

// The update pane (the menu's and Ctrl+U's) and the download pane: each made on first use and kept,
// its root in the tree once; the download pane hears what the backdrop passes on. Without their
// resources each failure is reported.
TEST(CEKXBackdropPanes, TheUpdatePanesAreMadeOnceAndAFailedBuildIsReported)
{
    Stage s;
    EXPECT_EQ(s.backdrop->ShowUpdatePane(), 0);
    // Unlike ShowUpdatePane, a failed ShowDownloadPane returns a non-zero code.
    EXPECT_NE(s.backdrop->ShowDownloadPane(), 0);
    EXPECT_EQ(s.backdrop->updatePane, nullptr);
    EXPECT_EQ(s.backdrop->downloadPane, nullptr);
    EXPECT_EQ(s.app.reports, (std::vector<int32_t>{24, 24}));
    // A failed build leaves nothing in the backdrop's tree.
    EXPECT_EQ(s.backdrop->GetChildCount(), 0);

    platform::BuiltinImageCodecs codecs;
    platform::ScopedService<platform::ImageCodecs> codecScope{codecs};
    // The update panes' images need the image file type tables; they are freed at the end of the
    // test.
    ASSERT_EQ(gBuildImageFileTypes(), 0);
    const tzres::CompileResult compiled = tzres::CompileResourceSource(
        tztest::ShippedResourceSections({"Controls", "Update pane", "Download pane"}), "update.res.txt", ".");
    ASSERT_TRUE(compiled.ok) << compiled.error;
    tztest::TempDir folder("update");
    const gCFRef ref(gCString::FromUtf8(folder.Put("update.grf", compiled.bytes)));
    gCFile file;
    ASSERT_EQ(file.Open(&ref, gCFile::kAccessRead), 0);
    gSetResourceFallback(kResourceFallbackApplication, &file, nullptr);

    auto rootsOf = [&](CTZ2Pane* pane) {
        int32_t roots = 0;
        for (int32_t i = 0; i < s.backdrop->GetChildCount(); ++i) roots += s.backdrop->GetChild(i) == pane->root ? 1 : 0;
        return roots;
    };
    // The second round checks that both panes are reused, not built again.
    for (int32_t round = 0; round < 2; ++round) {
        EXPECT_EQ(s.backdrop->ShowUpdatePane(), 0);
        ASSERT_NE(dynamic_cast<CTZ2Update*>(s.backdrop->updatePane), nullptr);
        EXPECT_TRUE(s.backdrop->updatePane->IsShown());
        EXPECT_EQ(rootsOf(s.backdrop->updatePane), 1);
        (void)s.backdrop->updatePane->Hide(0, 0, 0);

        EXPECT_EQ(s.backdrop->ShowDownloadPane(), 0);
        auto* download = dynamic_cast<CTZ2Download*>(s.backdrop->downloadPane);
        ASSERT_NE(download, nullptr);
        EXPECT_TRUE(download->IsShown());
        EXPECT_EQ(rootsOf(download), 1);
        // A click on the close part goes through the backdrop, which passes it on to the pane.
        EXPECT_EQ(download->ClickButton(CTZ2Download::kPartDivide + 20), 0);
        EXPECT_FALSE(download->IsShown());
    }
    // Successful builds add no reports, so the count stays at the two failures.
    EXPECT_EQ(s.app.reports.size(), 2u);

    gSetResourceFallback(kResourceFallbackApplication, nullptr, nullptr);
    gFreeFileTypeTables();
}

// Holds the support folder path for the capture-free lambda given to gSetUserSupportFolderSource.
std::string gPickerSupport;

// The stencil picker from the shipped resources: made by its first request and listed once, then
// toggled; its folders live in a program folder and a support folder of the test's own.
TEST(CEKXBackdropPicker, ThePickerIsMadeOnceListedAndToggled)
{
    backdropkit::BackdropStage s;
    const tztest::TempDir program{"picker_program"};
    const tztest::TempDir support{"picker_support"};
    gCPathBases::SetProgramFolder(gCString::FromUtf8(program.Path().string() + "/"));
    gPickerSupport = support.Path().string() + "/";
    gSetUserSupportFolderSource([](gCFolderRef* out) { return out->SetFolder(gCString::FromUtf8(gPickerSupport)); });
    s.backdrop->paneFadesOn = 0;
    // Counts taken before the first show, to check the picker adds exactly one entry to each list.
    const int32_t panes = s.backdrop->allPanes.Count();
    const int32_t widgets = s.backdrop->autoHideWidgets.Count();

    EXPECT_EQ(s.backdrop->ShowFrisketPicker(), 0);
    auto* picker = dynamic_cast<CTZ3FrisketPicker*>(s.backdrop->stencilPicker);
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->IsShown());
    EXPECT_EQ(s.backdrop->allPanes.Count(), panes + 1);
    EXPECT_EQ(s.backdrop->allPanes.GetAt(panes), picker);
    EXPECT_EQ(s.backdrop->autoHideWidgets.GetAt(widgets), picker->root);
    // Showing it scanned the folders.
    EXPECT_GE(picker->folders.Count(), 1);
    // Each scanned folder has a matching entry in extraFolders.
    EXPECT_EQ(picker->folders.Count(), picker->extraFolders.Count());

    // A second request hides the picker and empties its folder list; a third shows the same picker
    // again without listing it twice.
    EXPECT_EQ(s.backdrop->ShowFrisketPicker(), 0);
    EXPECT_FALSE(picker->IsShown());
    EXPECT_EQ(picker->folders.Count(), 0);
    EXPECT_EQ(s.backdrop->ShowFrisketPicker(), 0);
    EXPECT_TRUE(picker->IsShown());
    EXPECT_EQ(s.backdrop->stencilPicker, picker);
    EXPECT_EQ(s.backdrop->allPanes.Count(), panes + 1);
    EXPECT_EQ(s.backdrop->autoHideWidgets.Count(), widgets + 1);

    // Puts the support folder source and path bases back, so later tests use the defaults.
    gSetUserSupportFolderSource(nullptr);
    gCPathBases::Reset();
}

} // namespace
