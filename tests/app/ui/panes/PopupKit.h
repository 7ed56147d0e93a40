#pragma once
// What the popup tests share: the pane stage with the shipped system resources (popup widgets,
// fonts, the check mark and the frame) and a few test menus compiled into one indexed resource file,
// the English texts, a popup manager whose layer hangs in the backdrop, and an owner that records
// every answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ui/panes/CTZ2Control.h"
#include "app/ui/panes/CTZ2MenuBar.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "app/ui/panes/CTZ2PopupMenu.h"
#include "devtools/ResCompiler.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCResIndex.h"
#include "framework/core/gFileTypes.h"
#include "framework/core/gMessages.h"
#include "framework/platform/ImageCodecs.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/text/CTextRenderer.h"
#include "framework/widgets/text/gCFont.h"
#include "tests/support/PaneKit.h"

namespace popuptest {

// Test menus, beside the shipped resources. Resource ids are 32-bit: the text id 3000000103 of
// "Print..." is stored as its bit pattern, -1294967193; the row shows the table's text for it.
inline constexpr char kTestMenus[] = R"(
txlt 7001 "TestMain"
    item "Open~CO" 101
    item "-" 0
    item "Recent>TestRecent" 102
    item "" 0
    item "%Hidden>TestRecent" 0
    item "Print...~Q" -1294967193

txlt 7002 "TestRecent"
    item "First" 201
    item "Second" 202

txlt 7003 "TestEmpty"
    item "" 1
    item "%Nothing" 2

txlt 7004 "TestBroken"
    item "Fine" 1
    item "%Gone>Nowhere" 2

txlt 7010 "Loop"
    item "Self>Loop" 1
    item "Down>LoopChild" 2

txlt 7011 "LoopChild"
    item "Back>Loop" 3
    item "Again>LoopChild" 4
    item "Leaf" 5

txlt 7005 "TestWide"
    item "A label far wider than the narrowest menu" 1
    item "Ends>" 2

txlt 7021 "Deep1"
    item "Down>Deep2" 1

txlt 7022 "Deep2"
    item "Down>Deep3" 2

txlt 7023 "Deep3"
    item "Down>Deep4" 3

txlt 7024 "Deep4"
    item "Down>Deep5" 4

txlt 7025 "Deep5"
    item "Down>Deep6" 5

txlt 7026 "Deep6"
    item "Down>Deep7" 6

txlt 7027 "Deep7"
    item "Down>Deep8" 7

txlt 7028 "Deep8"
    item "Down>Deep9" 8

txlt 7029 "Deep9"
    item "Down>Deep10" 9

txlt 7030 "Deep10"
    item "Down>Deep11" 10
)";

inline std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline const std::filesystem::path kResources = std::filesystem::path(TINTORA_SOURCE_DIR) / "resources";

// The shipped resource source with the test menus, compiled once per program.
inline const tztest::Bytes& PopupResourceBytes()
{
    static const tztest::Bytes bytes = [] {
        const std::string source = ReadText(kResources / "system.res.txt") + kTestMenus;
        const tzres::CompileResult compiled = tzres::CompileResourceSource(source, "popup.res.txt", kResources);
        EXPECT_TRUE(compiled.ok) << compiled.error;
        return compiled.bytes;
    }();
    return bytes;
}

inline const tztest::Bytes& EnglishTextBytes()
{
    static const tztest::Bytes bytes = [] {
        const tzres::CompileResult compiled = tzres::CompileSourceFile(kResources / "system.str.txt");
        EXPECT_TRUE(compiled.ok) << compiled.error;
        return compiled.bytes;
    }();
    return bytes;
}

// One answer of the popup: the menu (null without a choice), its resource id read during the
// call, and the item id.
struct Answer {
    CTZ2PopupMenu* menu = nullptr;
    int32_t menuId = -1;
    int64_t item = 0;
    bool operator==(const Answer&) const = default;
};

class AnswerOwner : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t) override
    {
        if (message != kMsgPopupItemChosen) return 0;
        auto* menu = dynamic_cast<CTZ2PopupMenu*>(sender);
        answers.push_back({menu, menu ? menu->GetResourceId() : -1, value});
        return answer;
    }
    std::vector<Answer> answers;
    int32_t answer = 0;
};

// The program's image codecs and the file-type tables built from them (the frame and the check mark
// are PNG images).
struct ImageCodecScope {
    platform::BuiltinImageCodecs codecs;
    platform::ScopedService<platform::ImageCodecs> scope{codecs};
    ImageCodecScope() { EXPECT_EQ(gBuildImageFileTypes(), 0); }
    ~ImageCodecScope() { gFreeFileTypeTables(); }
};

struct PopupStage {
    ImageCodecScope codecs;
    tztest::PaneStage stage{""};
    tztest::TempDir dir{"popup"};
    gCFile file;
    gCResIndex index;
    AnswerOwner owner;
    CTZ2PopupManager manager;

    PopupStage()
    {
        const gCFRef ref(gCString::FromUtf8(dir.Put("popup.grf", PopupResourceBytes())));
        EXPECT_EQ(file.Open(&ref, gCFile::kAccessRead), 0);
        EXPECT_EQ(index.Build(&file), 0);
        gSetResourceFallback(kResourceFallbackApplication, &file, &index);
        const gCFRef texts(gCString::FromUtf8(dir.Put("system.gsf", EnglishTextBytes())));
        gCFile textFile;
        EXPECT_EQ(textFile.Open(&texts, gCFile::kAccessRead), 0);
        EXPECT_EQ(stage.app.stringTable.ReadFromStream(&textFile, 1), 0);
        EXPECT_EQ(gInitFreeType(), 0);
        gBuildTextGammaTables(1.0f);
        // The pointer rests far from the menus unless a test moves it.
        stage.app.steps = {{790, 590, false}};
        EXPECT_EQ(manager.Init(), 0);
    }
    ~PopupStage() { manager.DeleteAllMenus(); }

    [[nodiscard]] int32_t Open(int32_t menuId, int32_t x, int32_t y, int32_t direction = kPopupRightDown,
                               const CMenuIdList* disabled = nullptr, const CMenuIdList* checked = nullptr)
    {
        COpenMenuRequest request;
        request.owner = &owner;
        request.resourceId = menuId;
        request.x = x;
        request.y = y;
        request.direction = direction;
        request.disabledIds = disabled;
        request.checkedIds = checked;
        return manager.OpenMenu(request);
    }

    // A key as the window delivers it (the capture sends it to the layer).
    int32_t Key(int32_t key)
    {
        CWidget* handledBy = nullptr;
        return stage.backdrop->DispatchKeyDown(&handledBy, key);
    }

    CTZ2PopupMenu* Menu(int32_t openIndex) const { return manager.GetOpenMenu(openIndex); }
    // A menu's items' labels, in row order.
    static std::vector<std::u16string> Labels(const CTZ2PopupMenu* menu)
    {
        std::vector<std::u16string> out;
        for (int32_t i = 0; i < menu->GetItemCount(); ++i) out.push_back(LabelOf(menu->GetItem(i)));
        return out;
    }
    static std::u16string LabelOf(const CTZ2Control* item) { return TextOf(item, kPopupLabelId); }
    static std::u16string TextOf(const CTZ2Control* item, int32_t childId)
    {
        auto* text = dynamic_cast<CTxWidget*>(item->GetWidget()->FindById(childId));
        gCString s;
        if (text) {
            EXPECT_EQ(text->GetTextString(s), 0);
        }
        return std::u16string(s.View());
    }
    // The row of an item in the popup layer's coordinates.
    static gCRect LayerRect(const CTZ2Control* item)
    {
        gCRect r = item->GetWidget()->frameRect;
        item->GetWidget()->parent->LocalToParentRect(r);
        return r;
    }
    static gCRect LayerRect(const CTZ2PopupMenu* menu) { return menu->GetRoot()->frameRect; }
};

} // namespace popuptest
