#include "app/ui/update/CTZ2Update.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/CTimeStep.h"
#include "framework/core/gResult.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/effects/CWidgetEffectBase.h"
#include "tests/app/ui/update/UpdatePaneKit.h"

namespace {

using Pane = tztest::StagedPane<CTZ2Update>;

std::string TextOf(CWidget* widget)
{
    auto* text = dynamic_cast<CTxWidget*>(widget);
    gCString out;
    if (text) (void)text->GetTextString(out);
    return out.ToUtf8();
}

gCArray<gCString> Results(std::initializer_list<const char16_t*> items)
{
    gCArray<gCString> list;
    for (const char16_t* item : items) EXPECT_EQ(list.Add(gCString(item)), 0);
    return list;
}

struct UpdatePaneTest : ::testing::Test {
    UpdatePaneTest()
    {
        stage.AddText(3000000001, u"Tintora 2");
        stage.Stage().backdrop->animations = 0;
        EXPECT_EQ(pane.Create(nullptr, nullptr), kResultSuccess);
    }
    CWidget* Find(int32_t id) { return pane.root->FindById(id); }
    CWidgetEffectBase* Tint() { return Find(CTZ2Update::kContentId)->GetEffectOverlay(1); }
    std::vector<std::string> Opened() const
    {
        std::vector<std::string> out;
        for (const auto& o : stage.shell.opened) out.push_back(o.target);
        return out;
    }

    tztest::UpdateStage stage{{"Controls", "Update pane"}, {"Update pane", "File and wire constants"}};
    Pane pane;
};

// The four states: headline, message, state label, tint, the page button and the page it opens.
TEST_F(UpdatePaneTest, ShowStateDrawsEachState)
{
    struct Case {
        const char* what;
        std::vector<const char16_t*> results; // empty: none
        int32_t failed;
        const char* headline;
        bool messageShown;
        const char* label;
        int32_t tint;
        int32_t available;
        const char* url;
        int32_t news;
    };
    const Case cases[] = {
        {"checking", {}, 0, "Checking for updates...", true, "Update check", 0, 0, "", 0},
        {"failed", {}, 1, "The check for updates failed", true, "Update check", 120, 0, "", 0},
        {"one element is no results", {u"2.1, NO"}, 0, "Checking for updates...", true, "Update check", 0, 0, "", 0},
        {"up to date, any case", {u"2.0, yes", u"https://a.test/"}, 0, "Tintora is up to date", true,
         "News from Tintora", 0, 0, "https://a.test/", 0},
        {"an empty value is up to date", {u" 2.0 ,\t", u""}, 0, "Tintora is up to date", true, "News from Tintora", 0,
         0, "https://www.tintora.example/update/", 0},
        {"newer, with news", {u"2.1, NO", u"https://a.test/get", u"one", u"two"}, 0, "Tintora 2.1 is available",
         false, "News from Tintora", 120, 1, "https://a.test/get", 2},
        {"any other value is newer", {u"3.0, maybe", u"x"}, 0, "Tintora 2 3.0 is available", true,
         "News from Tintora", 120, 1, "x", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gCArray<gCString> list;
        for (const char16_t* item : c.results) ASSERT_EQ(list.Add(gCString(item)), 0);
        ASSERT_EQ(pane.ShowState(c.results.empty() ? nullptr : &list, 1, c.failed), kResultSuccess);
        EXPECT_EQ(TextOf(Find(CTZ2Update::kHeadlineId)), c.headline);
        EXPECT_EQ(pane.messageWidget->IsShown() != 0, c.messageShown);
        EXPECT_EQ(TextOf(Find(CTZ2Update::kStatusLabelId)), c.label);
        EXPECT_EQ(Tint()->GetOpacity(), c.tint);
        EXPECT_EQ(pane.updateAvailable, c.available);
        EXPECT_EQ(pane.updateUrl.ToUtf8(), c.url);
        EXPECT_EQ(pane.newsWidgets.Count(), c.news);
        // The page button is offered only when there is a page to open.
        EXPECT_EQ(Find(CTZ2Update::kUpdatePageButtonId)->IsShown() != 0, *c.url != 0);
        // The pane is as wide as the content plus its margins, never narrower than 380 + 102.
        EXPECT_GE(pane.root->GetWidth(), 482);
        EXPECT_EQ(Find(CTZ2Update::kContentId)->GetWidth(), pane.root->GetWidth() - 82);
    }
}

// The pane offers no option: nothing it could set is ever read.
TEST_F(UpdatePaneTest, NoOptionIsOffered)
{
    EXPECT_EQ(Find(CTZ2Update::kOptionId), nullptr);
    EXPECT_EQ(pane.optionCheckbox, nullptr);
}

// A reply may carry a megabyte of news: the pane shows a screenful of items, each cut short, and
// stays inside the window however many or long the items are.
TEST_F(UpdatePaneTest, AHugeReplyShowsAScreenfulInsideTheWindow)
{
    const std::u16string longText(50000, u'w');
    std::u16string spaced;
    for (int i = 0; i < 5000; ++i) spaced += u"word ";
    std::u16string lf, cr, crlf;
    for (int i = 0; i < 140; ++i) lf += u"a\n";
    for (int i = 0; i < 140; ++i) crlf += u"a\r\n";
    cr.assign(279, u'\r');
    struct Case {
        const char* what;
        int32_t items;
        std::u16string item;
        std::u16string version;
    };
    const Case cases[] = {
        {"300,000 short items", 300000, u"x", u"2.1"},
        {"one item of 50,000 characters", 1, longText, u"2.1"},
        {"items of many words", 1000, spaced, u"2.1"},
        {"a link too long to be one", 3, u"see {https://n.test/" + longText + u"}", u"2.1"},
        {"a version of 50,000 characters", 2, u"news", longText},
        {"one item of 140 short lines", 1, lf, u"2.1"},
        {"one item of 279 bare carriage returns", 1, cr, u"2.1"},
        {"items of 140 short CR LF lines", 30, crlf, u"2.1"},
    };
    const int32_t windowHeight = stage.Stage().backdrop->GetHeight();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gCArray<gCString> list;
        ASSERT_EQ(list.Add(gCString((c.version + u", NO").c_str())), 0);
        ASSERT_EQ(list.Add(gCString(u"https://a.test/")), 0);
        const gCString item(c.item.c_str());
        for (int32_t i = 0; i < c.items; ++i) ASSERT_EQ(list.Add(item), 0);
        ASSERT_EQ(pane.ShowState(&list, 1, 0), kResultSuccess);
        EXPECT_GE(pane.newsWidgets.Count(), 1);
        EXPECT_LE(pane.newsWidgets.Count(), CTZ2Update::kMaxNewsItems);
        for (int32_t i = 0; i < pane.newsWidgets.Count(); ++i) {
            CWidget* shown = pane.newsWidgets.GetAt(i);
            EXPECT_LE(gCString::FromUtf8(TextOf(shown)).Length(), CTZ2Update::kMaxNewsCharacters);
            EXPECT_LE(shown->GetName().Length(), CTZ2Update::kMaxLinkCharacters);
        }
        EXPECT_LE(gCString::FromUtf8(TextOf(Find(CTZ2Update::kHeadlineId))).Length(),
                  CTZ2Update::kMaxVersionCharacters + 40);
        EXPECT_GE(pane.root->GetPosition().y, 0);
        EXPECT_LE(pane.root->GetPosition().y + pane.root->GetHeight(), windowHeight);
        EXPECT_LE(pane.root->GetWidth(), stage.Stage().backdrop->GetWidth());
    }
    // However small the window, even the first item is cut to the room the window leaves.
    ASSERT_EQ(stage.Stage().backdrop->SetSize(stage.Stage().backdrop->GetWidth(), 330, 0), kResultSuccess);
    for (const std::u16string& item : {spaced, lf}) {
        gCArray<gCString> list = Results({u"2.1, NO", u"https://a.test/"});
        ASSERT_EQ(list.Add(gCString(item.c_str())), 0);
        ASSERT_EQ(pane.ShowState(&list, 1, 0), kResultSuccess);
        ASSERT_EQ(pane.newsWidgets.Count(), 1);
        EXPECT_GE(pane.root->GetPosition().y, 0);
        EXPECT_LE(pane.root->GetPosition().y + pane.root->GetHeight(), 330);
    }
    // CR LF, CR and LF are one line break each; an item keeps its first lines.
    EXPECT_EQ(CTZ2Update::FirstLines(gCString(u"a\r\nb\rc\nd"), 6).View(), std::u16string_view(u"a\nb\nc\nd"));
    EXPECT_EQ(CTZ2Update::FirstLines(gCString(u"a\r\nb\r\nc"), 2).View(), std::u16string_view(u"a\nb\u2026"));
    EXPECT_EQ(CTZ2Update::FirstLines(gCString(u"\r\r\r"), 2).View(), std::u16string_view(u"\n\u2026"));
    // A cut item ends in an ellipsis, a pair of surrogates is never split.
    EXPECT_EQ(CTZ2Update::Shortened(gCString(u"abcdef"), 4).View(), std::u16string_view(u"abc\u2026"));
    EXPECT_EQ(CTZ2Update::Shortened(gCString(u"ab\U0001F600cd"), 4).View(), std::u16string_view(u"ab\u2026"));
    EXPECT_EQ(CTZ2Update::Shortened(gCString(u"abcd"), 4).View(), std::u16string_view(u"abcd"));
}

// Each bound on an item holds on its own: the lines of its own in a window with room for many more,
// and the height in a window too small for an item of few lines.
TEST_F(UpdatePaneTest, AnItemIsCutToSixLinesAndToTheWindowEachOnItsOwn)
{
    CBackdrop* window = stage.Stage().backdrop;
    std::u16string lines;
    for (int i = 0; i < 20; ++i) lines += u"a\n";
    std::u16string words;
    while (words.size() + 5 <= size_t(CTZ2Update::kMaxNewsCharacters)) words += u"word ";
    struct Case {
        const char* what;
        int32_t windowHeight;
        std::u16string item;
        std::u16string shown;
    };
    const Case cases[] = {
        {"twenty short lines, a tall window", 1200, lines, u"a\na\na\na\na\na\u2026"},
        {"one line of words, a small window", 200, words, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(window->SetSize(window->GetWidth(), c.windowHeight, 0), kResultSuccess);
        gCArray<gCString> list = Results({u"2.1, NO", u"https://a.test/"});
        ASSERT_EQ(list.Add(gCString(c.item.c_str())), 0);
        ASSERT_EQ(pane.ShowState(&list, 1, 0), kResultSuccess);
        ASSERT_EQ(pane.newsWidgets.Count(), 1);
        const std::u16string shown = gCString::FromUtf8(TextOf(pane.newsWidgets.GetAt(0))).View().data();
        if (!c.shown.empty()) {
            EXPECT_EQ(shown, c.shown);
        } else {
            // Cut short of the whole item, at the room the smallest window leaves.
            EXPECT_LT(shown.size(), c.item.size());
            EXPECT_EQ(shown.back(), u'\u2026');
            CWidget* item = pane.newsWidgets.GetAt(0);
            EXPECT_LE(item->GetPosition().y + item->GetHeight(), 92); // the lowest the content may end
        }
    }
}

TEST(UpdatePaneHeadline, TheProductNameLosesItsNumberWhenTheVersionRepeatsIt)
{
    struct Case {
        const char16_t* received;
        const char16_t* version;
        const char16_t* product;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"2.1, NO", u"2.1", u"Tintora 2", u"Tintora 2.1 is available"},
        {u"3.0, NO", u"3.0", u"Tintora 2", u"Tintora 2 3.0 is available"},
        {u" 2.1, NO", u"2.1", u"Tintora 2", u"Tintora 2 2.1 is available"}, // the text as received counts
        {u"2", u"2", u"2", u" 2 is available"},                             // shorter than two: all of it
        {u"", u"", u"Tintora 2", u"Tintora 2  is available"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTZ2Update::NewerHeadline(gCString(c.received), gCString(c.version), gCString(), gCString(c.product),
                                            gCString(u" is available"))
                      .View(),
                  std::u16string_view(c.expected))
            << gCString(c.received).ToUtf8();
}

TEST(UpdatePaneNews, ItemsSplitIntoTextAndLink)
{
    struct Case {
        const char16_t* item;
        const char16_t* shown;
        const char16_t* link;
    };
    const Case cases[] = {
        {u"New brushes {https://n.test/b}", u"New brushes ", u"https://n.test/b"},
        {u"{https://n.test/b}", u"{https://n.test/b}", u""},        // a brace first: no link
        {u"Cut short {https://n.test/b", u"Cut short ", u"https://n.test/"}, // no closing brace
        {u"Plain news", u"Plain news", u""},
        {u"Two {a}{b}", u"Two ", u"a}{b"},
        {u"x{", u"x", u""},
    };
    for (const Case& c : cases) {
        gCString shown, link;
        CTZ2Update::SplitNewsItem(gCString(c.item), &shown, &link);
        EXPECT_EQ(shown.View(), std::u16string_view(c.shown)) << gCString(c.item).ToUtf8();
        EXPECT_EQ(link.View(), std::u16string_view(c.link)) << gCString(c.item).ToUtf8();
    }
}

// News are stacked 10 px apart at the headline's width or 380; links are coloured, active and named;
// the marker widgets show only when an item carries the marker in capitals.
TEST_F(UpdatePaneTest, NewsItemsAreStackedLinkedAndMarked)
{
    gCArray<gCString> list = Results({u"2.1, NO", u"https://a.test/", u"Brushes {https://n.test/b}",
                                      u"Get the DOWNLOAD now", u"no marker: download"});
    ASSERT_EQ(pane.ShowState(&list, 1, 0), kResultSuccess);
    ASSERT_EQ(pane.newsWidgets.Count(), 3);
    int32_t y = pane.messageWidget->GetPosition().y;
    for (int32_t i = 0; i < 3; ++i) {
        CWidget* item = pane.newsWidgets.GetAt(i);
        EXPECT_EQ(item->parent, Find(CTZ2Update::kContentId));
        EXPECT_EQ(item->GetPosition().y, y) << i;
        EXPECT_EQ(item->GetWidth(), 380) << i;
        y = item->GetPosition().y + item->GetHeight() + 10;
    }
    CWidget* linked = pane.newsWidgets.GetAt(0);
    EXPECT_EQ(linked->GetName().ToUtf8(), "https://n.test/b");
    EXPECT_EQ(TextOf(linked), "Brushes ");
    EXPECT_TRUE(linked->IsActive());
    EXPECT_FALSE(pane.newsWidgets.GetAt(1)->IsActive());
    EXPECT_TRUE(Find(CTZ2Update::kMarkerFirstId)->IsShown());
    EXPECT_TRUE(Find(CTZ2Update::kMarkerSecondId)->IsShown());

    // The next state removes them all.
    list = Results({u"2.1, NO", u"https://a.test/", u"no offer in this one"});
    ASSERT_EQ(pane.ShowState(&list, 1, 0), kResultSuccess);
    EXPECT_EQ(pane.newsWidgets.Count(), 1);
    EXPECT_EQ(Find(CTZ2Update::kContentId)->FindByName(gCString(u"https://n.test/b")), nullptr);
    EXPECT_FALSE(Find(CTZ2Update::kMarkerFirstId)->IsShown());
}

// Every text of the pane lies on its light sheet, clear of the status tint, a message or news item of
// two lines (its own line break, or wrapped) as much as one of one line, in each state.
TEST_F(UpdatePaneTest, EveryLineLiesOnTheSheet)
{
    const std::u16string longItem = u"The new version brings brushes, papers and a faster canvas to every painter who asks for them.";
    struct Case {
        const char* what;
        std::vector<std::u16string> results;
        int32_t failed;
    };
    const Case cases[] = {
        {"one line", {u"2.1, NO", u"https://a.test/", u"Short news."}, 0},
        {"a break", {u"2.1, NO", u"https://a.test/", u"First line\nSecond line"}, 0},
        {"wrapped", {u"2.1, NO", u"https://a.test/", longItem}, 0},
        {"two items of two lines", {u"2.1, NO", u"https://a.test/", u"One\nTwo", longItem}, 0},
        {"up to date with news", {u"2.0, YES", u"", u"First line\nSecond line"}, 0},
        {"failed", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gCArray<gCString> list;
        for (const std::u16string& r : c.results) ASSERT_EQ(list.Add(gCString(r.c_str())), 0);
        ASSERT_EQ(pane.ShowState(c.results.empty() ? nullptr : &list, 1, c.failed), kResultSuccess);
        CWidget* sheet = Find(107002);
        ASSERT_NE(sheet, nullptr);
        std::vector<CWidget*> texts;
        for (int32_t i = 0; i < pane.newsWidgets.Count(); ++i) texts.push_back(pane.newsWidgets.GetAt(i));
        if (pane.messageWidget->IsShown()) texts.push_back(pane.messageWidget);
        ASSERT_FALSE(texts.empty());
        // Each text's rows are kept clear of the status tint (its hidden region covers them).
        const CRegion& clear = Tint()->hiddenRegion;
        const auto cleared = [&](int32_t x, int32_t y) {
            for (int32_t i = 0; i < clear.Count(); ++i) {
                const gCRect r = clear.GetRect(i);
                if (r.left <= x && x < r.right && r.top <= y && y < r.bottom) return true;
            }
            return false;
        };
        for (CWidget* text : texts) {
            EXPECT_EQ(text->parent, sheet->parent);
            EXPECT_GE(text->frameRect.top, sheet->frameRect.top);
            EXPECT_LE(text->frameRect.bottom, sheet->frameRect.bottom);
            for (int32_t y = text->frameRect.top; y < text->frameRect.bottom; ++y)
                EXPECT_TRUE(cleared(text->frameRect.left + 4, y)) << "row " << y << " of a text under the tint";
        }
        // The label's band is tinted.
        EXPECT_FALSE(cleared(4, 10));
    }
}

// Only web addresses reach the opener: a news link and the update page button.
TEST_F(UpdatePaneTest, OnlyWebAddressesAreOpened)
{
    struct Case {
        const char16_t* address;
        bool opens;
    };
    const Case cases[] = {
        {u"https://n.test/b", true}, {u"HTTP://n.test/", true},  {u"file:///etc/passwd", false},
        {u"mailto:a@b.test", false}, {u"/usr/bin/xterm", false}, {u"javascript:alert(1)", false},
        {u"https://a b.test/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(gCString(c.address).ToUtf8());
        gCString news(u"Read this {");
        (void)news.Append(gCString(c.address));
        (void)news.Append(gCString(u"}"));
        gCArray<gCString> list;
        ASSERT_EQ(list.Add(gCString(u"2.1, NO")), 0);
        ASSERT_EQ(list.Add(gCString(c.address)), 0);
        ASSERT_EQ(list.Add(news), 0);
        ASSERT_EQ(pane.ShowState(&list, 1, 0), kResultSuccess);
        stage.shell.opened.clear();

        CWidget* item = pane.newsWidgets.GetAt(0);
        stage.PressOn(item);
        CWidget* handledBy = nullptr;
        EXPECT_EQ(CTZ2Update::OnNewsLinkDown(gMessageValue(&pane), item, &handledBy, nullptr), 0);
        CWidget* page = Find(CTZ2Update::kUpdatePageButtonId);
        stage.PressOn(page);
        EXPECT_EQ(CTZ2Update::OnButtonDown(gMessageValue(&pane), page, &handledBy, nullptr), 0);
        const std::string address = gCString(c.address).ToUtf8();
        const std::vector<std::string> expected = c.opens ? std::vector<std::string>{address, address}
                                                          : std::vector<std::string>{};
        EXPECT_EQ(Opened(), expected);
    }
    // A press released elsewhere opens nothing.
    stage.shell.opened.clear();
    CWidget* page = Find(CTZ2Update::kUpdatePageButtonId);
    stage.PressOn(page, false);
    CWidget* handledBy = nullptr;
    EXPECT_EQ(CTZ2Update::OnButtonDown(gMessageValue(&pane), page, &handledBy, nullptr), 0);
    EXPECT_TRUE(Opened().empty());
}

// The news link and the update page's button go to the desktop's opener: without it, or when it
// fails, the box says so and names the address, as every road to the desktop does.
TEST_F(UpdatePaneTest, TheDesktopsFailuresAreToldWithTheAddress)
{
    stage.AddOpenerTexts();
    gCArray<gCString> list = Results({u"2.1, NO", u"https://u.test/get", u"Read this {https://n.test/b}"});
    ASSERT_EQ(pane.ShowState(&list, 1, 0), kResultSuccess);
    struct Case {
        bool hasOpener;
        int32_t openResult;
        const char* news;
        const char* page;
    };
    const Case cases[] = {
        {false, platform::Shell::kOpenNoAssociation, "web: install xdg-open\n\nhttps://n.test/b",
         "web: install xdg-open\n\nhttps://u.test/get"},
        {true, platform::Shell::kOpenOpenerFailed, "desktop failed on https://n.test/b",
         "desktop failed on https://u.test/get"},
        {true, platform::Shell::kOpenNoMemory, "https://n.test/b", "https://u.test/get"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.news);
        const auto& boxes = stage.MeetOpener(c.hasOpener, c.openResult);
        CWidget* handledBy = nullptr;
        CWidget* item = pane.newsWidgets.GetAt(0);
        stage.PressOn(item);
        EXPECT_EQ(CTZ2Update::OnNewsLinkDown(gMessageValue(&pane), item, &handledBy, nullptr), 0);
        CWidget* page = Find(CTZ2Update::kUpdatePageButtonId);
        stage.PressOn(page);
        EXPECT_EQ(CTZ2Update::OnButtonDown(gMessageValue(&pane), page, &handledBy, nullptr), 0);
        const int32_t code = c.openResult == platform::Shell::kOpenNoMemory ? kResultNoMemory : kResultNotWritten;
        EXPECT_EQ(boxes, (std::vector<std::pair<int32_t, std::string>>{{code, c.news}, {code, c.page}}));
    }
}

// Shown from the menu the pane checks once; a reply while shown waits a second, then shows; closing
// cancels; a failure while closing, or while closed, changes nothing.
TEST_F(UpdatePaneTest, TheCheckFromShowToReplyAndClose)
{
    auto& sent = stage.backbone;
    ASSERT_EQ(pane.Show(0, 1, 0, nullptr), kResultSuccess);
    EXPECT_EQ(sent.Count(kMsgCheckForUpdate), 1);
    EXPECT_EQ(TextOf(Find(CTZ2Update::kHeadlineId)), "Checking for updates...");

    gCArray<gCString> list = Results({u"2.0, YES", u""});
    const uint32_t before = stage.Stage().clock.Milliseconds();
    EXPECT_EQ(pane.OnMessage(kMsgUpdateReply, nullptr, gMessageValue(&list), 1), 0);
    EXPECT_GE(stage.Stage().clock.Milliseconds() - before, CTZ2Update::kReplyPause);
    EXPECT_EQ(pane.replyArrived, 1);
    EXPECT_EQ(TextOf(Find(CTZ2Update::kHeadlineId)), "Tintora is up to date");

    // Closing: the cancel goes out, and a failure that arrives meanwhile is ignored.
    pane.closing = 1;
    EXPECT_EQ(pane.OnMessage(kMsgUpdateFailed, nullptr, 0, 1), 0);
    EXPECT_EQ(TextOf(Find(CTZ2Update::kHeadlineId)), "Tintora is up to date");
    pane.closing = 0;
    ASSERT_EQ(pane.Hide(0, 1, 0), kResultSuccess);
    EXPECT_EQ(sent.Count(kMsgCancelUpdateCheck), 1);
    EXPECT_EQ(pane.closing, 0);
    EXPECT_EQ(pane.OnMessage(kMsgUpdateFailed, nullptr, 0, 1), 0);
    EXPECT_FALSE(pane.IsShown());
}

// A reply that arrives while the pane is closed opens it with the answer and asks nothing more.
TEST_F(UpdatePaneTest, AReplyWhileClosedOpensThePane)
{
    gCArray<gCString> list = Results({u"2.1, NO", u"https://a.test/", u"news"});
    EXPECT_EQ(pane.OnMessage(kMsgUpdateReply, nullptr, gMessageValue(&list), 1), 0);
    EXPECT_TRUE(pane.IsShown());
    EXPECT_EQ(pane.shownWithResults, 1);
    EXPECT_EQ(stage.backbone.Count(kMsgCheckForUpdate), 0);
    EXPECT_EQ(TextOf(Find(CTZ2Update::kHeadlineId)), "Tintora 2.1 is available");
    EXPECT_EQ(pane.newsWidgets.Count(), 1);
}

// A reply that arrives while the close button is held abandons that click.
TEST_F(UpdatePaneTest, AReplyDuringAPressAbandonsTheClick)
{
    ASSERT_EQ(pane.Show(0, 1, 0, nullptr), kResultSuccess);
    CWidget* close = Find(CTZ2Update::kCloseButtonId);
    stage.PressOn(close);
    stage.Stage().app.onTick = [&] {
        stage.Stage().clock.Advance(20);
        pane.replyArrived = 1;
    };
    CWidget* handledBy = nullptr;
    EXPECT_EQ(CTZ2Update::OnButtonDown(gMessageValue(&pane), close, &handledBy, nullptr), 0);
    EXPECT_TRUE(pane.IsShown());
    // Without a reply the click closes.
    stage.Stage().app.onTick = [&] { stage.Stage().clock.Advance(20); };
    stage.PressOn(close);
    EXPECT_EQ(CTZ2Update::OnButtonDown(gMessageValue(&pane), close, &handledBy, nullptr), 0);
    EXPECT_FALSE(pane.IsShown());
}

// Enter and Escape close; every key stops at the pane.
TEST_F(UpdatePaneTest, EnterAndEscapeClose)
{
    for (int32_t key : {int32_t('a'), 13, 27}) {
        if (!pane.IsShown()) ASSERT_EQ(pane.Show(0, 1, 0, nullptr), kResultSuccess);
        CWidget* handledBy = nullptr;
        EXPECT_EQ(CTZ2Update::OnKeyDown(gMessageValue(&pane), pane.root, &handledBy, key), 0);
        EXPECT_EQ(handledBy, pane.root);
        EXPECT_EQ(pane.IsShown() != 0, key == 'a') << key;
    }
}

// Ctrl+Q quits from the open pane as from the window: the pane closes and the program is asked to
// end; a plain q stops at the pane.
TEST_F(UpdatePaneTest, CtrlQQuitsFromThePane)
{
    struct Case {
        int32_t key;
        bool quits;
    };
    for (const Case c : {Case{int32_t('q'), false}, Case{17, true}}) {
        stage.App().quit = 0;
        if (!pane.IsShown()) {
            ASSERT_EQ(pane.Show(0, 1, 0, nullptr), kResultSuccess);
        }
        CWidget* handledBy = nullptr;
        EXPECT_EQ(CTZ2Update::OnKeyDown(gMessageValue(&pane), pane.root, &handledBy, c.key), 0);
        EXPECT_EQ(handledBy, pane.root);
        EXPECT_EQ(stage.App().IsQuitting() != 0, c.quits) << c.key;
        EXPECT_EQ(pane.IsShown() == 0, c.quits) << c.key;
    }
    stage.App().quit = 0;
}

// The close button's glow rises to 80 in 208 ms under the pointer and falls in 288 ms after it.
TEST_F(UpdatePaneTest, TheCloseButtonGlowsIn208AndFadesIn288Milliseconds)
{
    ASSERT_EQ(pane.Show(0, 1, 0, nullptr), kResultSuccess);
    CWidget* close = Find(CTZ2Update::kCloseButtonId);
    CWidgetEffectBase* glow = close->parent->GetEffectOverlay(2);
    ASSERT_NE(glow, nullptr);
    auto& clock = stage.Stage().clock;
    auto beat = [&](uint32_t ms) {
        clock.Advance(ms);
        EXPECT_EQ(CTZ2Update::OnCloseButtonHeartbeat(gMessageValue(&pane), close), 0);
        return glow->GetOpacity();
    };
    stage.Stage().backdrop->rolloverWidget = close;
    (void)beat(0);
    EXPECT_LT(beat(150), 80);
    EXPECT_EQ(beat(58), 80); // 208 ms in all
    stage.Stage().backdrop->rolloverWidget = nullptr;
    (void)beat(0);
    EXPECT_GT(beat(250), 0);
    EXPECT_EQ(beat(38), 0); // 288 ms in all
    // Showing again starts from no glow.
    stage.Stage().backdrop->rolloverWidget = close;
    (void)beat(0);
    (void)beat(100);
    pane.ResetGlow();
    EXPECT_EQ(dynamic_cast<CTimeStep*>(close->GetUserObject(0))->GetCurrentValue(), 0.0f);
}

} // namespace
