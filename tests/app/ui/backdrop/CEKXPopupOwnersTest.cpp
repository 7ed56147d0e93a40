// Every popup owner of the program, each with the menus it opens (the classes that fill a
// COpenMenuRequest: the menu bar, colour picker, swatch floater, toolbox, layer stack, layer
// information, tracing controls, layer transform panel, paper controls, new painting pane, stencil
// picker, a stencil, and a choice selector of the tool controls): no row chosen and no Escape brings
// a message box. The rows are chosen with the keys as the window hands them to its root, so each
// answer ends where the window reports a handler's failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/canvas/CCanvas.h"
#include "app/ui/backdrop/CEKXBackdrop.h"
#include "app/ui/colour/CTZ3SwatchFloater.h"
#include "app/ui/layers/CTZ2LayerStack.h"
#include "app/ui/layers/CTZ2TraceControls.h"
#include "app/ui/layers/CTZ3LayerInfo.h"
#include "app/ui/layers/CTZ3LayerTransformPanel.h"
#include "app/ui/layers/CTZ3Toolbox.h"
#include "app/ui/paper/CNewFile.h"
#include "app/ui/paper/CTZ2PaperPane.h"
#include "app/ui/panes/CTZ2Control.h"
#include "app/ui/panes/CTZ2MenuBar.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "app/ui/panes/CTZ2PopupMenu.h"
#include "app/ui/panes/CTZ3RadSelectorControl.h"
#include "app/ui/stencils/CFrisketWidget.h"
#include "app/ui/stencils/CTZ3FrisketPicker.h"
#include "framework/imaging/CImage.h"
#include "framework/platform/FileDialogs.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/platform/Shell.h"
#include "framework/shell/CWindowBase.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "tests/app/ui/backdrop/BackdropKit.h"

namespace {

constexpr int64_t kQuitItem = 3000000105; // ends the run: not chosen here

// The main window with the real backdrop built, and the services a row may reach recorded: message
// boxes, file dialogs (cancelled), the desktop's opener.
struct OwnersStage {
    OwnersStage()
    {
        // The program reads its resource file through the file's index, and only so do the menus'
        // rows carry their item ids.
        EXPECT_EQ(index.Build(resources), kResultSuccess);
        gSetResourceFallback(kResourceFallbackApplication, resources, &index);
        // The user's own folder, where the stencil collections live.
        shell.appDataFolder = userFolder.Path().string();
        EXPECT_EQ(s.Build(), kResultSuccess);
        // The pointer rests far from every menu, so only the keys pick rows.
        s.stage.app.steps = {{1, 1, false}};
    }
    ~OwnersStage()
    {
        if (s.backdrop->popupManager) s.backdrop->popupManager->DeleteAllMenus();
        gSetResourceFallback(kResourceFallbackApplication, resources, nullptr);
    }
    CTZ2PopupManager& Popups() const { return *s.backdrop->popupManager; }
    // A key as the window hands it to its root; a non-zero answer would be reported there.
    void Key(int32_t code) { s.stage.window.OnChar(code); }

    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> boxesScope{boxes};
    platform::ScriptedFileDialogs dialogs;
    platform::ScopedService<platform::FileDialogs> dialogScope{dialogs};
    tztest::TempDir userFolder{"popup_owners"};
    platform::FakeShell shell;
    platform::ScopedService<platform::Shell> shellScope{shell};
    backdropkit::BackdropStage s;
    gCStream* resources = gGetResourceFallbackFile(kResourceFallbackApplication);
    gCResIndex index;
};

struct Popup {
    gCCmdTarget* owner = nullptr;
    int32_t menu = 0;
    int64_t userValue = 0;
};

// Stands between the popup manager and a popup's owner: notes the item id of every answer the owner
// hears and passes it on.
class HeardOwner : public gCCmdTarget {
public:
    explicit HeardOwner(gCCmdTarget* owner) : owner_(owner) {}
    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override
    {
        if (message == kMsgPopupItemChosen) heard.push_back(value);
        return owner_->OnMessage(message, sender, value, isCommand);
    }
    std::vector<int64_t> heard;

private:
    gCCmdTarget* owner_ = nullptr;
};

int32_t Open(OwnersStage& o, const Popup& p, gCCmdTarget* owner)
{
    COpenMenuRequest request;
    request.owner = owner;
    request.resourceId = p.menu;
    request.x = 300;
    request.y = 200;
    request.userValue = p.userValue;
    return o.Popups().OpenMenu(request);
}

// How a row is reached from the first menu: the rows that open the submenus on the way, then the row.
struct RowPath {
    std::vector<int32_t> through;
    int32_t row = 0;
    std::string label;
};

std::string LabelOf(const CTZ2Control* item)
{
    gCString text;
    if (auto* label = dynamic_cast<CTxWidget*>(item->GetWidget()->FindById(kPopupLabelId))) (void)label->GetTextString(text);
    return text.ToUtf8();
}

// The item id a row answers with (the row widget's first user value).
int64_t ItemIdOf(const CTZ2Control* item) { return item->GetWidget()->GetUserValue(0); }

// Every leaf row of the open popup, its submenus followed (each name once).
std::vector<RowPath> LeafRows(const CTZ2PopupManager& popups)
{
    std::map<std::u16string, const CTZ2PopupMenu*> byName;
    for (int32_t i = 0; i < popups.GetLoadedCount(); ++i) {
        const CTZ2PopupMenu* menu = popups.GetLoadedMenu(i);
        byName.emplace(std::u16string(menu->GetName().View()), menu);
    }
    std::vector<RowPath> rows;
    std::vector<std::u16string> seen;
    std::function<void(const CTZ2PopupMenu*, std::vector<int32_t>)> walk = [&](const CTZ2PopupMenu* menu,
                                                                                std::vector<int32_t> through) {
        seen.emplace_back(menu->GetName().View());
        for (int32_t i = 0; i < menu->GetItemCount(); ++i) {
            const CTZ2Control* item = menu->GetItem(i);
            const std::u16string sub(menu->GetSubmenuName(item).View());
            if (sub.empty()) {
                rows.push_back({through, i, LabelOf(item)});
                continue;
            }
            const auto child = byName.find(sub);
            if (child == byName.end() || std::find(seen.begin(), seen.end(), sub) != seen.end()) continue;
            std::vector<int32_t> deeper = through;
            deeper.push_back(i);
            walk(child->second, deeper);
        }
    };
    if (popups.GetLoadedCount() > 0) walk(popups.GetLoadedMenu(0), {});
    return rows;
}

void Down(OwnersStage& o, int32_t row)
{
    for (int32_t i = 0; i <= row; ++i) o.Key(kKeyDown);
}

// Opens the popup, chooses each leaf row in turn and closes it once with Escape; every box shown on
// the way fails the row it came with.
void ChooseEveryRow(OwnersStage& o, const Popup& p, const std::string& name)
{
    SCOPED_TRACE(name + " menu " + std::to_string(p.menu));
    HeardOwner owner(p.owner);
    ASSERT_EQ(Open(o, p, &owner), kResultSuccess);
    ASSERT_TRUE(o.Popups().IsOpen());
    const std::vector<RowPath> rows = LeafRows(o.Popups());
    EXPECT_FALSE(rows.empty());
    o.Key(kKeyEscape);
    EXPECT_FALSE(o.Popups().IsOpen());
    for (const auto& box : o.boxes.shown) ADD_FAILURE() << "Escape: " << box.caption << " / " << box.text;
    o.boxes.shown.clear();

    for (const RowPath& path : rows) {
        ASSERT_EQ(Open(o, p, &owner), kResultSuccess);
        for (int32_t step : path.through) {
            Down(o, step);
            o.Key(kKeyRight);
        }
        Down(o, path.row);
        CTZ2PopupMenu* top = o.Popups().GetTopMenu();
        ASSERT_NE(top, nullptr) << path.label;
        const CTZ2Control* current = top->GetCurrentItem();
        ASSERT_NE(current, nullptr) << path.label;
        const int64_t id = ItemIdOf(current);
        if (id == kQuitItem) {
            o.Key(kKeyEscape);
            continue;
        }
        const bool greyed = current->GetWidget()->IsActive() == 0;
        owner.heard.clear();
        o.Key(13);
        if (greyed) {
            // A greyed row takes no Enter: the popup is still open and ends without a choice.
            EXPECT_TRUE(o.Popups().IsOpen()) << "greyed row \"" << path.label << "\" was chosen";
            if (o.Popups().IsOpen()) o.Key(kKeyEscape);
            EXPECT_EQ(owner.heard, std::vector<int64_t>{-1}) << path.label;
        } else {
            EXPECT_NE(id, -1) << "row \"" << path.label << "\" has no item id";
            EXPECT_FALSE(o.Popups().IsOpen()) << "row \"" << path.label << "\" stayed open after Enter";
            if (o.Popups().IsOpen()) o.Key(kKeyEscape);
            EXPECT_EQ(owner.heard, std::vector<int64_t>{id}) << "row \"" << path.label << "\" was not chosen";
        }
        EXPECT_FALSE(o.Popups().IsOpen()) << path.label;
        for (const auto& box : o.boxes.shown) ADD_FAILURE() << "row \"" << path.label << "\": " << box.caption << " / " << box.text;
        o.boxes.shown.clear();
    }
}

TEST(PopupOwners, NoRowAndNoEscapeBringsAMessageBox)
{
    OwnersStage o;
    CEKXBackdrop& b = *o.s.backdrop;
    ASSERT_EQ(b.ShowFrisketPicker(), kResultSuccess);
    ASSERT_EQ(b.ShowLayerTransformPanel(-1), kResultSuccess);
    ASSERT_EQ(b.ShowLayerInfo(1, b.layerStack, 200, 200), kResultSuccess);
    // A canvas for the stencils to lie on.
    CCanvas canvas;
    canvas.view = b.canvasView;
    canvas.width = 800;
    canvas.height = 600;
    canvas.canvasRect = {0, 0, 800, 600};
    canvas.workMask = new CImage8(800, 600);
    ASSERT_EQ(b.OnMessage(kMsgCanvasCreated, nullptr, gMessageValue(static_cast<CCursorCanvas*>(&canvas)), 1),
              kResultSuccess);
    auto* stencil = dynamic_cast<CFrisketWidget*>(b.AddStencil(300, 250));
    ASSERT_NE(stencil, nullptr);
    // The swatch floater is not among the backdrop's panes; its menus answer the same on their own.
    CTZ3SwatchFloater floater;
    CTZ3RadSelectorControl selector;
    selector.menuId = 50130; // the palette knife's mode
    selector.SetMenus(&o.Popups());

    const struct {
        const char* name;
        Popup popup;
    } popups[] = {
        {"menu bar: file", {b.menuBar, 8040}},
        {"menu bar: edit", {b.menuBar, 8041}},
        {"menu bar: tools", {b.menuBar, 8042}},
        {"menu bar: help", {b.menuBar, 8045}},
        {"colour picker", {b.colourPicker, 6500}},
        {"swatch floater: swatch", {&floater, CTZ3SwatchFloater::kSwatchMenuId}},
        {"swatch floater: floater", {&floater, CTZ3SwatchFloater::kFloaterMenuId}},
        {"toolbox: tracing", {b.toolbox, CTZ3Toolbox::kTracingMenuId}},
        {"layer stack: panel", {b.layerStack, CTZ2LayerStack::kPanelMenuId, 9051}},
        {"layer stack: blend", {b.layerStack, CTZ2LayerStack::kBlendMenuId, 1}},
        {"layer information", {b.layerInfo, CTZ3LayerInfo::kBlendMenuId}},
        {"tracing controls", {b.traceControls, CTZ2TraceControls::kModeMenuId, 100330}},
        {"layer transform panel", {b.layerTransformPanel, CTZ3LayerTransformPanel::kMenuId}},
        {"paper controls", {b.paperControls, CTZ2PaperPane::kCellMenuId}},
        {"new painting: unit", {b.newPaintingPane, CNewFile::kUnitMenuId}},
        {"new painting: size", {b.newPaintingPane, CNewFile::kSizeMenuId}},
        {"stencil picker", {b.stencilPicker, CTZ3FrisketPicker::kPickerMenuId}},
        {"stencil", {stencil, CFrisketWidget::kMenuId}},
        {"choice selector", {&selector, 50130}},
    };
    for (const auto& p : popups) {
        ASSERT_NE(p.popup.owner, nullptr) << p.name;
        ChooseEveryRow(o, p.popup, p.name);
    }
}

} // namespace
