#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"
#include "framework/widgets/classes/CImWidget.h"
#include "tests/app/ui/panes/PopupKit.h"

using popuptest::Answer;
using popuptest::PopupStage;

namespace {

constexpr int32_t kMain = 7001;
constexpr int32_t kRecent = 7002;
constexpr int32_t kEmpty = 7003;
constexpr int32_t kWide = 7005;

std::u16string U(const gCString& s) { return std::u16string(s.View()); }

} // namespace

TEST(CTZ2PopupMenu, RowGrammar)
{
    struct Case {
        const char16_t* text;
        ePopupRowKind kind;
        const char16_t* label;
        bool hasShortcut;
        const char16_t* spec;
        const char16_t* submenu;
    };
    const Case cases[] = {
        {u"", kPopupRowSkipped, u"", false, u"", u""},
        {u"%Hidden>Sub", kPopupRowSkipped, u"", false, u"", u""},
        {u"-", kPopupRowSeparator, u"", false, u"", u""},
        {u"Open", kPopupRowItem, u"Open", false, u"", u""},
        {u"Open~CO", kPopupRowItem, u"Open", true, u"CO", u""},
        {u"Recent>Sub", kPopupRowItem, u"Recent", false, u"", u"Sub"},
        {u"Save~CS>Sub", kPopupRowItem, u"Save", true, u"CS", u"Sub"},
        {u"Back~", kPopupRowItem, u"Back", true, u"", u""},
        // A marker in the first position is label text.
        {u">Sub", kPopupRowItem, u">Sub", false, u"", u""},
        {u"~K", kPopupRowItem, u"~K", false, u"", u""},
        {u"~A>B", kPopupRowItem, u"~A", false, u"", u"B"},
        // The first marker splits; what follows it is kept whole.
        {u"A>B>C", kPopupRowItem, u"A", false, u"", u"B>C"},
        {u"A~B~C", kPopupRowItem, u"A", true, u"B~C", u""},
        {u"A>B~C", kPopupRowItem, u"A", false, u"", u"B~C"},
    };
    for (const Case& c : cases) {
        const CPopupRow row = CTZ2PopupMenu::ParseRow(gCString(c.text), gCString(u"-"));
        SCOPED_TRACE(std::string(gCString(c.text).ToUtf8()));
        EXPECT_EQ(row.kind, c.kind);
        EXPECT_EQ(U(row.label), c.label);
        EXPECT_EQ(row.hasShortcut, c.hasShortcut);
        EXPECT_EQ(U(row.shortcutSpec), c.spec);
        EXPECT_EQ(U(row.submenu), c.submenu);
        // The manager follows the same submenu names, skipped rows included.
        if (c.kind != kPopupRowSkipped) {
            EXPECT_EQ(U(CTZ2PopupMenu::SubmenuNameOf(gCString(c.text))), c.submenu);
        }
    }
    EXPECT_EQ(U(CTZ2PopupMenu::SubmenuNameOf(gCString(u"%Hidden>Sub"))), u"Sub");
}

TEST(CTZ2PopupMenu, ShortcutTextNamesTheModifierInTheInterfaceLanguage)
{
    PopupStage s; // the English texts
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"CK", u"Ctrl + K"}, {u"SF5", u"Shift + F5"}, {u"AX", u"Alt + X"},
        {u"K", u"K"},         {u"", u""},              {u"XY", u"Y"},
        // Several modifiers in their order, each while a key follows.
        {u"CST", u"Ctrl + Shift + T"}, {u"CS", u"Ctrl + S"}, {u"CSA", u"Ctrl + Shift + A"},
        {u"CSAF4", u"Ctrl + Shift + Alt + F4"}, {u"SC", u"Shift + C"},
        // A key named by the string files (the English "=" of the Eraser), and one they lack.
        {u"$3100021302", u"="}, {u"$3100021399", u""},
    };
    for (const auto& [spec, shown] : cases)
        EXPECT_EQ(U(CTZ2PopupMenu::ShortcutText(gCString(spec))), shown) << gCString(spec).ToUtf8();
}

TEST(CTZ2PopupMenu, RowsLabelsShortcutsAndArrowsBuildThePanel)
{
    for (int32_t direction : {kPopupRightDown, kPopupLeftDown}) {
        PopupStage s;
        ASSERT_EQ(s.Open(kMain, 400, 300, direction), kResultSuccess);
        CTZ2PopupMenu* menu = s.Menu(0);
        // Separators, empty and "%" rows make no item.
        ASSERT_EQ(PopupStage::Labels(menu), (std::vector<std::u16string>{u"Open", u"Recent", u"Print..."}));
        EXPECT_EQ(PopupStage::TextOf(menu->GetItem(0), kPopupShortcutId), u"Ctrl + O");
        EXPECT_EQ(PopupStage::TextOf(menu->GetItem(2), kPopupShortcutId), u"Q");
        EXPECT_EQ(U(menu->GetSubmenuName(menu->GetItem(1))), u"TestRecent");
        EXPECT_EQ(U(menu->GetSubmenuName(menu->GetItem(0))), u"");
        // The arrow on the side the submenu opens.
        CWidget* recent = menu->GetItem(1)->GetWidget();
        EXPECT_EQ(recent->FindById(kPopupArrowRightId)->IsShown(), direction == kPopupRightDown);
        EXPECT_EQ(recent->FindById(kPopupArrowLeftId)->IsShown(), direction == kPopupLeftDown);
        EXPECT_FALSE(menu->GetItem(0)->GetWidget()->FindById(kPopupArrowRightId)->IsShown());

        // The labels are narrower than the panel's 120: the shortcut column adds its widest text + 15.
        const int32_t shortcut = menu->GetItem(0)->GetWidget()->FindById(kPopupShortcutId)->GetWidth();
        EXPECT_GT(shortcut, menu->GetItem(2)->GetWidget()->FindById(kPopupShortcutId)->GetWidth());
        CWidget* root = menu->GetRoot();
        EXPECT_EQ(root->GetWidth(), 120 + shortcut + 15);
        // 10 + three rows of 22 + a separator of 9 + 10.
        EXPECT_EQ(root->GetHeight(), 10 + 3 * 22 + 9 + 10);
        for (int32_t i = 0; i < root->GetChildCount(); ++i) EXPECT_EQ(root->GetChild(i)->GetWidth(), root->GetWidth());
        const std::vector<int32_t> tops = {menu->GetItem(0)->GetWidget()->frameRect.top, recent->frameRect.top,
                                           menu->GetItem(2)->GetWidget()->frameRect.top};
        EXPECT_EQ(tops, (std::vector<int32_t>{10, 10 + 22 + 9, 10 + 44 + 9}));
        // The panel holds the frame's picture at its size.
        auto* panel = dynamic_cast<CImWidget*>(root);
        ASSERT_TRUE(panel && panel->GetImage());
        EXPECT_EQ(panel->GetImage()->width, root->GetWidth());
        EXPECT_EQ(panel->GetImage()->height, root->GetHeight());
    }
}

TEST(CTZ2PopupMenu, PanelWidthFollowsTheWidestLabelAndNeverDropsBelowTheRootsOwn)
{
    PopupStage s;
    ASSERT_EQ(s.Open(kWide, 10, 10), kResultSuccess);
    const CTZ2PopupMenu* wide = s.Menu(0);
    const int32_t label = wide->GetItem(0)->GetWidget()->FindById(kPopupLabelId)->GetWidth();
    ASSERT_GT(label + 30, 120);
    EXPECT_EQ(wide->GetRoot()->GetWidth(), label + 30);
    // Nothing after ">" names no list: a leaf, and nothing more is loaded.
    EXPECT_EQ(U(wide->GetSubmenuName(wide->GetItem(1))), u"");
    EXPECT_EQ(s.manager.GetLoadedCount(), 1);

    // Only skipped rows: the margins alone, at the root's resource width (more than 100).
    ASSERT_EQ(s.Open(kEmpty, 10, 10), kResultSuccess);
    EXPECT_EQ(s.Menu(0)->GetItemCount(), 0);
    EXPECT_EQ(s.Menu(0)->GetRoot()->GetWidth(), 120);
    EXPECT_EQ(s.Menu(0)->GetRoot()->GetHeight(), 20);
}

TEST(CTZ2PopupMenu, DisabledAndCheckedItemsTheKeyboardStillWalksThrough)
{
    PopupStage s;
    CMenuIdList disabled, checked;
    ASSERT_EQ(disabled.Add(201), 0);
    ASSERT_EQ(checked.Add(201), 0);
    ASSERT_EQ(checked.Add(202), 0);
    ASSERT_EQ(s.Open(kRecent, 10, 10, kPopupRightDown, &disabled, &checked), kResultSuccess);
    CWidget* first = s.Menu(0)->GetItem(0)->GetWidget();
    CWidget* second = s.Menu(0)->GetItem(1)->GetWidget();
    EXPECT_FALSE(first->IsActive());
    EXPECT_TRUE(first->FindById(kPopupCheckId)->IsShown());
    EXPECT_EQ(first->FindById(kPopupLabelId)->GetOpacity(), 80);
    EXPECT_TRUE(second->IsActive());
    EXPECT_TRUE(second->FindById(kPopupCheckId)->IsShown());

    // Down lands on the disabled item, where Enter does nothing; the next one answers.
    EXPECT_EQ(s.Key(kPopupKeyDown), 0);
    EXPECT_EQ(s.Menu(0)->GetCurrentItem(), s.Menu(0)->GetItem(0));
    EXPECT_EQ(s.Key(kPopupKeyEnter), 0);
    EXPECT_TRUE(s.owner.answers.empty());
    EXPECT_EQ(s.Key(kPopupKeyDown), 0);
    CTZ2PopupMenu* menu = s.Menu(0);
    EXPECT_EQ(s.Key(kPopupKeyEnter), 0);
    EXPECT_EQ(s.owner.answers, (std::vector<Answer>{{menu, kRecent, 202}}));
}

namespace {

// The shipped menus show the keys the program takes: Ctrl+Shift+T at Edit > Transform layer, and the
// crayon's and eraser's keys in the tools menu, which differ between the languages.
TEST(CTZ2PopupMenu, ShippedMenusShowTheKeysOfTheLayerTransformCrayonAndEraserInEachLanguage)
{
    const struct {
        const char* language;
        const char16_t* transform;
        const char16_t* crayon;
        const char16_t* eraser;
    } cases[] = {
        {"EN", u"Ctrl + Shift + T", u"-", u"="},
        {"DE", u"Strg + Umschalt + T", u"\u00DF", u"'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        PopupStage s;
        const tzres::CompileResult texts =
            tzres::CompileSourceFile(popuptest::kResources / "Languages" / c.language / "system.str.txt");
        ASSERT_TRUE(texts.ok) << texts.error;
        const gCFRef ref(gCString::FromUtf8(s.dir.Put("language.gsf", texts.bytes)));
        gCFile file;
        ASSERT_EQ(file.Open(&ref, gCFile::kAccessRead), 0);
        ASSERT_EQ(s.stage.app.stringTable.ReadFromStream(&file, 1), 0);

        // The shortcut column of the row answering with that item id.
        auto shortcutOf = [&](int32_t menuId, int64_t itemId) {
            EXPECT_EQ(s.Open(menuId, 10, 10), kResultSuccess);
            std::u16string shown = u"(no row)";
            for (int32_t i = 0; s.Menu(0) && i < s.Menu(0)->GetItemCount(); ++i)
                if (s.Menu(0)->GetItem(i)->GetWidget()->GetUserValue(0) == itemId)
                    shown = PopupStage::TextOf(s.Menu(0)->GetItem(i), kPopupShortcutId);
            (void)s.manager.Finish(nullptr, -1);
            return shown;
        };
        EXPECT_EQ(shortcutOf(8041, 3000000318), c.transform);
        EXPECT_EQ(shortcutOf(8043, 4902), c.crayon);
        EXPECT_EQ(shortcutOf(8043, 4906), c.eraser);
    }
}

} // namespace
