/*
 * These tests check how CTZ2MenuBarDropDown prepares a title's drop-down, and how
 * CTZ2MenuBar::BuildDropDown presses the title and opens the menu. Prepare asks the backbone and
 * backdrop targets, both FakeTarget here, and the host switches for state. From the answers it
 * fills disabledIds and checkedIds and an open-menu request placed under the title. The fixture
 * sets a healthy program state, which each case then changes. Later tests open real menus through
 * a popup manager and read each row's state. ShippedMenus walks the shipped text-list resources to
 * prove every item with a state is reachable from the title that computes it.
 */
#include "app/ui/panes/CTZ2MenuBarDropDown.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/paint/CLayerManager.h"
#include "app/ui/panes/CTZ2Control.h"
#include "app/ui/panes/CTZ2MenuBar.h"
#include "app/ui/panes/gInterfaceLanguage.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/shell/CTextList.h"
#include "framework/widgets/core/CWidget.h"
#include "tests/app/ui/panes/PopupKit.h"

namespace {

using IdSet = std::set<int64_t>;

// The ids of menu items n.
IdSet Items(std::initializer_list<int32_t> numbers)
{
    // Maps menu item numbers through gMenuItemId so expectations can be written as bare numbers.
    IdSet ids;
    for (int32_t n : numbers) ids.insert(gMenuItemId(n));
    return ids;
}

// Converting to a set makes comparisons ignore order and duplicates in the list.
IdSet SetOf(const CMenuIdList& list)
{
    IdSet ids;
    for (int32_t i = 0; i < list.Count(); ++i) ids.insert(list[i]);
    return ids;
}

// Set union. The left set is taken by value, so expressions like kToolsLayingNoPaint + Items(...)
// leave the constant unchanged.
IdSet operator+(IdSet a, const IdSet& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// The tools rows that are never offered: their strokes change no cell.
const IdSet kToolsLayingNoPaint{4908, 4913, 4914, 4915};

// One layer-stack entry as the fake program answers about it.
struct Entry {
    // The defaults describe a plain paint layer that belongs to no group.
    int32_t kind = kLayerKindPaint;
    int32_t groupStart = -1;
};

// The backbone or the backdrop: answers int queries from a table and the layer records from its
// stack; remembers who asked.
class FakeTarget : public gCCmdTarget {
public:
    // Every sender is recorded before anything else, commands included, so one test can check that
    // all queries come from the bar. Commands are never handled. A kMessageNotMine reply stands
    // for an unanswered query, and the tests expect unanswered items to be unavailable.
    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override
    {
        senders.push_back(sender);
        if (isCommand) return kMessageNotMine;
        const int32_t count = int32_t(layers.size());
        switch (message) {
        case kMsgGetLayerCount:
            *gMessagePointer<int32_t>(value) = count;
            return kMessageHandled;
        case kMsgGetTracingImage:
            *gMessagePointer<CImage*>(value) = tracing;
            return kMessageHandled;
        case kMsgGetLayerGroupState: {
            auto* query = gMessagePointer<LayerGroupStateQuery>(value);
            // An out-of-range index gets the same not-mine answer as a query nobody handles.
            if (query->index < 0 || query->index >= count) return kMessageNotMine;
            query->state.kind = layers[query->index].kind;
            query->state.groupStart = layers[query->index].groupStart;
            return kMessageHandled;
        }
        case kMsgHasOtherPaintLayer:
        case kMsgLayerBlendMode:
        case kMsgLayerReliefCombine: {
            auto* record = gMessagePointer<LayerValueRecord>(value);
            if (record->index < 0 || record->index >= count) return kMessageNotMine;
            // Gives each layer a distinct, predictable answer. Layer 2 answers blend mode
            // 3000000212 and relief 3000000371 + 2 % 3 = 3000000373, which the View tests expect
            // among the checked ids.
            record->intValue = message == kMsgHasOtherPaintLayer ? removable
                               : message == kMsgLayerBlendMode   ? 3000000210 + record->index
                                                                 : 3000000371 + record->index % 3;
            return kMessageHandled;
        }
        default:
            break;
        }
        // Any other message is answered only if the table holds it. Erasing a key is how a case
        // makes a query go unanswered.
        const auto it = ints.find(message);
        if (it == ints.end()) return kMessageNotMine;
        *gMessagePointer<int32_t>(value) = it->second;
        return kMessageHandled;
    }

    std::map<uint32_t, int32_t> ints;
    std::vector<Entry> layers;
    int32_t removable = 1;
    CImage* tracing = nullptr;
    std::vector<gCCmdTarget*> senders;
};

// A menu-bar title that records the looks it is asked for.
class TitleDouble : public CTZ2Control {
public:
    // Records each (highlight, apply, flush) triple, so the press test can check that exactly {1,
    // 1, 0} is asked of the pressed title.
    int32_t AnimatePress(int32_t highlight, int32_t apply, int32_t flush) override
    {
        presses.push_back({highlight, apply, flush});
        return 0;
    }
    int32_t ClearPress() override
    {
        ++clears;
        return 0;
    }
    std::vector<std::vector<int32_t>> presses;
    int32_t clears = 0;
};

// Read through the lambda on every call, so the Help test can change it between Prepare calls. It
// must be reset afterwards, because it outlives each test.
int64_t gLanguage = kTextLanguageEnglish;

struct DropDownTest : ::testing::Test {
    DropDownTest()
    {
        // These global targets are cleared again in the destructor, so no later test sees pointers
        // into this dead fixture.
        gSetBackboneTarget(&doc);
        gSetBackdropTarget(&ui);
        gSetInterfaceLanguageSource([] { return gLanguage; });
        // The titles hang in a strip of the bar at (100, 4).
        Place(stage.backdrop, strip, {100, 4, 700, 34});
        // Title() indexes titles by id - kMenuFile, and each position is computed from the same
        // offset, so this list must stay in that order.
        for (int32_t id : {int32_t(kMenuFile), int32_t(kMenuEdit), int32_t(kMenuView), int32_t(kMenuTools), 8044,
                           int32_t(kMenuHelp)}) {
            auto* widget = new CWidget();
            // The k-th title spans x 12 + 70k to 82 + 70k and y 3 to 23 inside the strip.
            Place(strip, widget, {12 + 70 * (id - kMenuFile), 3, 82 + 70 * (id - kMenuFile), 23});
            titles.push_back(std::make_unique<TitleDouble>());
            EXPECT_EQ(titles.back()->Attach(widget, &bar, nullptr, id), kResultSuccess);
            // The bar gets raw pointers to titles that the unique_ptrs own. The destructor empties
            // this list because titles, declared after bar, is destroyed first.
            EXPECT_EQ(bar.titles.Add(titles.back().get()), kResultSuccess);
        }
        HealthyProgram();
    }
    ~DropDownTest() override
    {
        // The titles belong to this test, not to the bar.
        (void)bar.titles.SetCount(0);
        // Closes any menu left open before the targets and language source it could query are
        // removed.
        popup.manager.DeleteAllMenus();
        gSetInterfaceLanguageSource(nullptr);
        gSetBackboneTarget(nullptr);
        gSetBackdropTarget(nullptr);
    }

    // Nothing unavailable: three paint layers with the top one current, a tracing image, a stencil,
    // a step to undo and redo, a layer on the clipboard, a recent painting, pencil in hand.
    void HealthyProgram()
    {
        doc.ints = {{kMsgRecentCount, 1}, {kMsgPenPositionSource, 1}, {kMsgCanUndo, 1}, {kMsgCanRedo, 1},
                    {kMsgLayerClipboardAvailable, 1}, {kMsgCurrentLayer, 2}, {kMsgGetToolId, 4901},
                    {kMsgShowTracing, 0}, {kMsgTracingPickColour, 0}};
        doc.layers = {{}, {}, {}};
        doc.removable = 1;
        // Only the pointer's being non-null matters here; someImage stands for the tracing image
        // and is never read.
        doc.tracing = reinterpret_cast<CImage*>(&someImage);
        ui.ints = {{kMsgPlainPointer, 0}, {kMsgAlternatePointer, 0}, {kMsgStencilCount, 1}};
        tztest::PaneBackdrop& host = *stage.backdrop;
        // With sounds and animations on, items 111 and 112 are checked in the healthy Edit menu.
        host.sounds = host.animations = 1;
        host.tabletInk = host.wheelScrolls = host.gestures = host.colourPickerMode = host.wholeMonitor = 0;
    }

    static void Place(CWidget* parent, CWidget* w, const gCRect& frame)
    {
        w->placement.xpos = float(frame.left);
        w->placement.ypos = float(frame.top);
        w->placement.xsiz = float(frame.right - frame.left);
        w->placement.ysiz = float(frame.bottom - frame.top);
        EXPECT_EQ(parent->InsertChild(w, 0), kResultSuccess);
        w->frameRect = frame;
    }

    // Valid only for the six ids placed in the constructor, and only while titles holds them in
    // that order.
    TitleDouble* Title(int32_t id) { return titles[id - kMenuFile].get(); }

    // The item ids the open popup shows unavailable and checked, in every loaded menu or only in
    // the menu of one resource id; the resource ids of the loaded menus.
    void OpenedStates(IdSet* disabled, IdSet* checked, std::set<int32_t>* menus, int32_t only = 0)
    {
        // Row user value 0 holds the item id. A row counts as checked when its kPopupCheckId child
        // is shown. The resource ids of all loaded menus are collected even when only one menu's
        // rows are read.
        for (int32_t m = 0; m < popup.manager.GetLoadedCount(); ++m) {
            const CTZ2PopupMenu* menu = popup.manager.GetLoadedMenu(m);
            if (menus) menus->insert(menu->GetResourceId());
            if (only && menu->GetResourceId() != only) continue;
            for (int32_t i = 0; i < menu->GetItemCount(); ++i) {
                CWidget* row = menu->GetItem(i)->GetWidget();
                if (!menu->GetItem(i)->IsEnabled()) disabled->insert(row->GetUserValue(0));
                if (CWidget* mark = row->FindById(kPopupCheckId); mark && mark->IsShown())
                    checked->insert(row->GetUserValue(0));
            }
        }
    }

    // The shipped resources (menus and popup widgets) and a popup manager in the backdrop.
    popuptest::PopupStage popup;
    tztest::PaneStage& stage = popup.stage;
    FakeTarget doc;
    FakeTarget ui;
    CTZ2MenuBar bar;
    CWidget* strip = new CWidget();
    std::vector<std::unique_ptr<TitleDouble>> titles;
    // Stands for the tracing image; never looked into.
    alignas(16) char someImage[16] = {};
};

// A state the fake program is put in, and the lists the title's drop-down must get.
struct StateCase {
    const char* name;
    std::function<void(DropDownTest&)> arrange;
    IdSet disabled;
    IdSet checked;
};

// Every case starts again from HealthyProgram with a fresh drop-down, so each arrangement differs
// from the healthy state in just what it sets.
void RunCases(DropDownTest& t, int32_t title, const std::vector<StateCase>& cases)
{
    for (const StateCase& c : cases) {
        t.HealthyProgram();
        c.arrange(t);
        CTZ2MenuBarDropDown dropDown(&t.bar);
        ASSERT_EQ(dropDown.Prepare(t.Title(title)), kResultSuccess) << c.name;
        EXPECT_EQ(SetOf(dropDown.disabledIds), c.disabled) << c.name;
        EXPECT_EQ(SetOf(dropDown.checkedIds), c.checked) << c.name;
    }
}

TEST_F(DropDownTest, FileMenuOffersClearingTheRecentListOnlyWithRecentPaintings)
{
    // An unanswered recent count disables item 320 just as a count of zero does.
    RunCases(*this, kMenuFile,
             {
                 {"no recent painting", [](DropDownTest& t) { t.doc.ints[kMsgRecentCount] = 0; }, Items({320}), {}},
                 {"one", [](DropDownTest&) {}, {}, {}},
                 {"unanswered", [](DropDownTest& t) { t.doc.ints.erase(kMsgRecentCount); }, Items({320}), {}},
             });
}

TEST_F(DropDownTest, EditMenuChecksEverySwitchAndDisablesWhatCannotBeDone)
{
    // Tablet PC ink and touch gestures have no source on Linux: always unavailable, never ticked.
    const IdSet kNoInk = Items({516, 518});
    // Items 516 and 518 stay unavailable in every case. With undo, redo and paste unavailable,
    // 106, 107 and 364 join them.
    RunCases(*this, kMenuEdit,
             {
                 {"all off", [](DropDownTest& t) { t.stage.backdrop->sounds = t.stage.backdrop->animations = 0; },
                  kNoInk, {}},
                 {"sounds", [](DropDownTest& t) { t.stage.backdrop->animations = 0; }, kNoInk, Items({111})},
                 {"animations", [](DropDownTest& t) { t.stage.backdrop->sounds = 0; }, kNoInk, Items({112})},
                 {"switches of the host",
                  [](DropDownTest& t) {
                      t.stage.backdrop->wholeMonitor = t.stage.backdrop->tabletInk = 1;
                      t.stage.backdrop->wheelScrolls = t.stage.backdrop->gestures = 1;
                  },
                  kNoInk,
                  Items({111, 112, 115, 517})},
                 {"pointers",
                  [](DropDownTest& t) { t.ui.ints[kMsgPlainPointer] = t.ui.ints[kMsgAlternatePointer] = 1; },
                  kNoInk,
                  Items({111, 112, 113, 114})},
                 {"pen position from the tablet", [](DropDownTest& t) { t.doc.ints[kMsgPenPositionSource] = 0; }, kNoInk,
                  Items({111, 112, 314})},
                 {"no undo, redo or paste",
                  [](DropDownTest& t) {
                      t.doc.ints[kMsgCanUndo] = t.doc.ints[kMsgCanRedo] = 0;
                      t.doc.ints[kMsgLayerClipboardAvailable] = 0;
                  },
                  Items({106, 107, 364, 516, 518}),
                  Items({111, 112})},
             });
}

TEST_F(DropDownTest, ViewMenuFollowsTheLayerStack)
{
    // Group start markers have groupStart -1. The end marker and its member point at index 3,
    // where the start lies.
    constexpr Entry kPaint{};
    constexpr Entry kOpenStart{kLayerKindGroupOpen, -1};
    constexpr Entry kClosedStart{kLayerKindGroupClosed, -1};
    constexpr Entry kEnd{kLayerKindGroupEnd, 3};
    constexpr Entry kMember{kLayerKindPaint, 3};
    // Besides the layer items: the pencil, the first slider mode, and the blend mode and relief
    // setting of the current layer.
    const auto usual = [](int32_t current) {
        return IdSet{4901, 3000000210 + current, 3000000371 + current % 3} + Items({87});
    };
    const auto stack = [](std::vector<Entry> layers, int32_t current) {
        return [=](DropDownTest& t) {
            t.doc.layers = layers;
            t.doc.ints[kMsgCurrentLayer] = current;
        };
    };
    // The layer items that are disabled depend on where the current layer sits. A single layer
    // disables 200, 202, 203, 204 and 397. The bottom of three frees 203, and the top of three
    // leaves only 397. A last paint layer (removable 0) disables 200. Group positions decide 202
    // and 397, and a current group marker disables none of them.
    RunCases(*this, kMenuView,
             {
                 {"one layer", stack({kPaint}, 0), kToolsLayingNoPaint + Items({200, 202, 203, 204, 397}), usual(0)},
                 {"bottom of several", stack({kPaint, kPaint, kPaint}, 0), kToolsLayingNoPaint + Items({200, 202, 204, 397}), usual(0)},
                 {"top of several", stack({kPaint, kPaint, kPaint}, 2), kToolsLayingNoPaint + Items({397}), usual(2)},
                 {"last paint layer", [&](DropDownTest& t) {
                      stack({kPaint, kPaint}, 1)(t);
                      t.doc.removable = 0;
                  },
                  kToolsLayingNoPaint + Items({200, 397}), usual(1)},
                 {"in an open group above its end", stack({kPaint, kEnd, kMember, kOpenStart}, 2), kToolsLayingNoPaint + Items({202}), usual(2)},
                 {"in a closed group", stack({kPaint, kEnd, kMember, kClosedStart}, 2), kToolsLayingNoPaint + Items({202, 397}), usual(2)},
                 {"group marker current", stack({kPaint, kEnd, kMember, kOpenStart}, 3), kToolsLayingNoPaint, usual(3)},
                 {"above a closed start", stack({kPaint, kEnd, kMember, kClosedStart, kPaint}, 4), kToolsLayingNoPaint + Items({202, 397}),
                  usual(4)},
                 {"above an open start", stack({kPaint, kEnd, kMember, kOpenStart, kPaint}, 4), kToolsLayingNoPaint + Items({202, 397}),
                  usual(4)},
             });
}

TEST_F(DropDownTest, ViewMenuFollowsToolTracingColourPickerAndStencils)
{
    const IdSet layer{3000000212, 3000000373}; // of the current layer 2
    std::vector<StateCase> cases = {
        {"no tracing image", [](DropDownTest& t) { t.doc.tracing = nullptr; }, kToolsLayingNoPaint + Items({146, 147, 261, 397}),
         IdSet{4901} + layer + Items({87})},
        {"tracing shown, its colours picked",
         [](DropDownTest& t) { t.doc.ints[kMsgShowTracing] = t.doc.ints[kMsgTracingPickColour] = 1; }, kToolsLayingNoPaint + Items({397}),
         IdSet{4901} + layer + Items({87, 147, 148})},
        {"no tool", [](DropDownTest& t) { t.doc.ints[kMsgGetToolId] = 0; }, kToolsLayingNoPaint + Items({397}), layer + Items({87})},
        {"no stencil", [](DropDownTest& t) { t.ui.ints[kMsgStencilCount] = 0; }, kToolsLayingNoPaint + Items({347, 348, 352, 397}),
         IdSet{4901} + layer + Items({87})},
    };
    // Slider modes run from -1 to 6. Only 0 to 5 tick an item, 87 + mode; mode 3, for example,
    // ticks item 90. Modes -1 and 6 tick none.
    for (int32_t mode = -1; mode <= 6; ++mode) {
        const IdSet slider = mode >= 0 && mode <= 5 ? Items({87 + mode}) : IdSet{};
        cases.push_back({mode < 0 ? "slider mode -1" : mode > 5 ? "slider mode 6" : "slider modes 0 to 5", [mode](DropDownTest& t) { t.stage.backdrop->colourPickerMode = mode; },
                         kToolsLayingNoPaint + Items({397}), IdSet{4901} + layer + slider});
    }
    RunCases(*this, kMenuView, cases);
}

TEST_F(DropDownTest, UnansweredQueriesLeaveItemsUnavailable)
{
    // With neither target set, every query is unanswered and only the host switches answer. Edit
    // still ticks 111 and 112 from sounds and animations, and ticks 314 as if the pen source
    // answered 0. View ticks 87 from slider mode 0 but not the tool 4901.
    gSetBackboneTarget(nullptr);
    gSetBackdropTarget(nullptr);
    const struct {
        int32_t title;
        IdSet disabled;
        IdSet checked;
    } cases[] = {
        {kMenuFile, Items({320}), {}},
        {kMenuEdit, Items({106, 107, 364, 516, 518}), Items({111, 112, 314})},
        {kMenuView, kToolsLayingNoPaint + Items({146, 147, 261, 200, 202, 203, 204, 347, 348, 352, 397}), Items({87})},
    };
    for (const auto& c : cases) {
        CTZ2MenuBarDropDown dropDown(&bar);
        ASSERT_EQ(dropDown.Prepare(Title(c.title)), kResultSuccess) << c.title;
        EXPECT_EQ(SetOf(dropDown.disabledIds), c.disabled) << c.title;
        EXPECT_EQ(SetOf(dropDown.checkedIds), c.checked) << c.title;
    }
}

TEST_F(DropDownTest, HelpMenuChecksTheInterfaceLanguage)
{
    const struct {
        int64_t language;
        int32_t item;
    } cases[] = {{3000000039, 409}, {3000000040, 410}, {kTextLanguageEnglish, 408}, {kTextLanguageJapanese, 408}};
    for (const auto& c : cases) {
        gLanguage = c.language;
        CTZ2MenuBarDropDown dropDown(&bar);
        ASSERT_EQ(dropDown.Prepare(Title(kMenuHelp)), kResultSuccess);
        EXPECT_EQ(SetOf(dropDown.checkedIds), Items({c.item})) << c.language;
    }
    gLanguage = kTextLanguageEnglish;
}

TEST_F(DropDownTest, TheRequestOpensTheTitlesMenuBelowItWithTheListsOfTheTitle)
{
    const struct {
        int32_t title;
        bool disabled;
        bool checked;
    } cases[] = {
        {kMenuFile, true, false}, {kMenuEdit, true, true}, {kMenuView, true, true}, {kMenuHelp, false, true}};
    for (const auto& c : cases) {
        doc.senders.clear();
        ui.senders.clear();
        CTZ2MenuBarDropDown dropDown(&bar);
        ASSERT_EQ(dropDown.Prepare(Title(c.title)), kResultSuccess);
        const COpenMenuRequest& r = dropDown.request;
        EXPECT_EQ(r.owner, &bar);
        EXPECT_EQ(r.resourceId, c.title);
        EXPECT_EQ(r.openerId, c.title);
        EXPECT_EQ(r.direction, kPopupRightDown);
        // The title's bottom left (12 + 70 k, 23) in the strip at (100, 4), 5 below.
        EXPECT_EQ(r.x, 100 + 12 + 70 * (c.title - kMenuFile)) << c.title;
        EXPECT_EQ(r.y, 4 + 23 + 5) << c.title;
        EXPECT_EQ(r.disabledIds, c.disabled ? &dropDown.disabledIds : nullptr) << c.title;
        EXPECT_EQ(r.checkedIds, c.checked ? &dropDown.checkedIds : nullptr) << c.title;
        // Every query Prepare sends, to either target, names the bar as its sender.
        for (gCCmdTarget* sender : doc.senders) EXPECT_EQ(sender, &bar) << c.title;
        for (gCCmdTarget* sender : ui.senders) EXPECT_EQ(sender, &bar) << c.title;
    }
}

TEST_F(DropDownTest, PressingATitleShowsOnlyItPressedAndOpensOnlyTheFourMenus)
{
    bar.SetPopupManager(&popup.manager);
    const struct {
        int32_t title;
        int32_t answer;
    } cases[] = {{kMenuFile, 2}, {kMenuEdit, 2}, {kMenuView, 2}, {kMenuTools, 0}, {8044, 0}, {kMenuHelp, 2}};
    for (const auto& c : cases) {
        popup.manager.DeleteAllMenus(); // so the next popup does not end this one through the bar
        for (auto& t : titles) t->presses.clear(), t->clears = 0;
        EXPECT_EQ(bar.BuildDropDown(Title(c.title)), c.answer) << c.title;
        if (c.answer) {
            EXPECT_EQ(popup.manager.GetOpenerId(), c.title);
        }
        for (auto& t : titles) {
            const bool pressed = t.get() == Title(c.title);
            const std::vector<std::vector<int32_t>> looks = pressed ? std::vector<std::vector<int32_t>>{{1, 1, 0}}
                                                                    : std::vector<std::vector<int32_t>>{};
            // Only the pressed title gets an AnimatePress, and each of the other titles gets
            // exactly one ClearPress.
            EXPECT_EQ(t->presses, looks) << c.title;
            EXPECT_EQ(t->clears, pressed ? 0 : 1) << c.title;
        }
    }

    for (auto& t : titles) t->clears = 0;
    // A null title opens nothing and clears no title.
    EXPECT_EQ(bar.BuildDropDown(nullptr), 0);
    for (auto& t : titles) EXPECT_EQ(t->clears, 0);

    // Without a popup manager nothing opens; the title then tracks its own press. An empty slot
    // among the titles is passed over.
    popup.manager.DeleteAllMenus();
    bar.SetPopupManager(nullptr);
    (void)bar.titles.Add(nullptr);
    Title(kMenuFile)->presses.clear();
    EXPECT_EQ(bar.BuildDropDown(Title(kMenuFile)), 0);
    // Without a manager the pressed title still gets its single press look.
    EXPECT_EQ(Title(kMenuFile)->presses.size(), 1u);
}

TEST_F(DropDownTest, TheOpenedMenuShowsTheStatesInEveryMenuOfItsTree)
{
    bar.SetPopupManager(&popup.manager);
    doc.ints[kMsgCanUndo] = 0;
    // Switching tablet ink on neither enables items 516 and 518 nor ticks anything, as the checks
    // below show.
    stage.backdrop->tabletInk = 1;
    ASSERT_EQ(bar.BuildDropDown(Title(kMenuEdit)), 2);
    ASSERT_TRUE(popup.manager.IsOpen());
    EXPECT_EQ(popup.manager.GetOpenerId(), kMenuEdit);
    ASSERT_EQ(popup.Menu(0)->GetResourceId(), kMenuEdit);
    // The opened menu's top left is the request's point for Edit, (182, 32).
    EXPECT_EQ(popuptest::PopupStage::LayerRect(popup.Menu(0)).TopLeft(), (gCPoint{100 + 12 + 70, 4 + 23 + 5}));

    IdSet disabled;
    IdSet checked;
    std::set<int32_t> menus;
    OpenedStates(&disabled, &checked, &menus);
    // Opening Edit also loads its submenus, the options list and the language list, and the states
    // reach rows in each of them.
    EXPECT_EQ(menus, (std::set<int32_t>{kMenuEdit, kMenuOptions, 54200})); // 54200: the languages
    EXPECT_EQ(disabled, Items({106, 516, 518}));
    EXPECT_EQ(checked, Items({111, 112}));
}

TEST_F(DropDownTest, TheOpenedToolsMenuShowsTheToolsThatLayNoPaintUnavailable)
{
    bar.SetPopupManager(&popup.manager);
    ASSERT_EQ(bar.BuildDropDown(Title(kMenuView)), 2);
    IdSet disabled;
    IdSet checked;
    // Only the Tools menu, opened from View, is read. Exactly the tools laying no paint are
    // disabled, and only the pencil is checked.
    OpenedStates(&disabled, &checked, nullptr, kMenuTools);
    EXPECT_EQ(disabled, kToolsLayingNoPaint);
    EXPECT_EQ(checked, IdSet{4901});
}

// ---- The shipped menus ----

struct ShippedMenus : DropDownTest {
    struct Row {
        std::string text;
        int64_t id = 0;
        std::string submenu;
    };
    struct Menu {
        std::string name;
        std::vector<Row> rows;
    };
    // The menu's rows (item ids as their 32 bits), or nothing when it does not load.
    bool Load(int32_t id, Menu* menu)
    {
        // A list that does not exist yields null, and Load returns false.
        std::unique_ptr<CTextList> list(CTextList::CreateByID(id, &file, &index));
        if (!list) return false;
        menu->name = list->GetName().ToUtf8();
        for (int32_t i = 0; i < list->Count(); ++i) {
            // The 32-bit row id passes through uint32_t, so an id above INT32_MAX such as
            // 3000000210 is read as that positive value rather than as a negative one.
            Row row{list->GetText(i).ToUtf8(), int64_t(uint32_t(list->GetID(i))), {}};
            const size_t arrow = row.text.find('>');
            // Text after a '>' names a submenu. A '>' at the very start does not count.
            if (arrow != std::string::npos && arrow > 0) row.submenu = row.text.substr(arrow + 1);
            menu->rows.push_back(row);
        }
        return true;
    }
    // The item ids of the menu and of every menu it opens.
    void Reach(int32_t id, IdSet* items, std::set<int32_t>* lists)
    {
        Menu menu;
        ASSERT_TRUE(Load(id, &menu)) << id;
        // A list already reached is not walked again, which stops repeated and cyclic submenus. It
        // is still loaded and checked first.
        if (!lists->insert(id).second) return;
        for (const Row& row : menu.rows) {
            items->insert(row.id);
            if (row.submenu.empty()) continue;
            std::unique_ptr<CTextList> sub(CTextList::CreateByName(gCString::FromUtf8(row.submenu), &file, &index));
            ASSERT_TRUE(sub) << menu.name << " names " << row.submenu;
            // The submenu is found by name, then walked by its resource id.
            Reach(static_cast<gCResourceObject*>(sub.get())->GetID(), items, lists);
        }
    }

    gCFile& file = popup.file;
    gCResIndex& index = popup.index;
};

TEST_F(ShippedMenus, EveryItemLivesInItsCommandListAndIsReachedFromTheTitleThatComputesIt)
{
    IdSet tools;
    for (int64_t tool = 4900; tool <= 4915; ++tool)
        if (tool != 4907) tools.insert(tool); // 4907 names no tool
    // Item 369 and items 210 to 235, 27 ids in all; every one must be reachable from the View
    // title.
    IdSet blendModes = Items({369});
    for (int32_t n = 210; n <= 235; ++n) blendModes.insert(gMenuItemId(n));
    const struct {
        int32_t title;
        std::vector<std::pair<int32_t, IdSet>> lists; // the command list of each item with a state
    } cases[] = {
        {kMenuFile, {{kMenuRecent, Items({320})}}},
        {kMenuEdit,
         {{kMenuEdit, Items({106, 107, 364})},
          {kMenuOptions, Items({111, 112, 113, 114, 115, 314, 516, 517, 518})},
          // The language list is filled at start; reaching it is what lets the user choose a language.
          {54200, {}}}},
        {kMenuView,
         {{kMenuTools, tools},
          {9036, Items({200, 201, 202, 203, 204, 397})},
          {9037, Items({210, 369})},
          {9038, Items({235})},
          {9039, Items({371, 372, 373})},
          {50510, Items({87, 88, 89, 90, 91, 92, 148})},
          {51790, Items({146, 147, 148, 261})},
          {50296, Items({347, 348, 352})}}},
        {kMenuHelp, {{kMenuHelp, Items({408, 409, 410})}}},
    };
    for (const auto& c : cases) {
        IdSet reached;
        std::set<int32_t> lists;
        Reach(c.title, &reached, &lists);
        // Each listed command list must be reached from the title and must hold every id given for
        // it. The language list, with an empty set, only has to be reached.
        for (const auto& [list, ids] : c.lists) {
            EXPECT_TRUE(lists.count(list)) << c.title << " does not reach " << list;
            Menu menu;
            ASSERT_TRUE(Load(list, &menu)) << list;
            IdSet rows;
            for (const Row& row : menu.rows) rows.insert(row.id);
            for (int64_t id : ids) EXPECT_TRUE(rows.count(id)) << id << " missing from " << list;
        }
        if (c.title == kMenuView) {
            for (int64_t id : blendModes) EXPECT_TRUE(reached.count(id)) << id;
        }
    }
}

} // namespace
