#pragma once
// The new-painting dialog on a stage: the main window's real backdrop (unbuilt) and the real document
// controller with a 64 x 48 painting, the shipped dialog resources and texts, a program folder and a
// user data folder of their own, scripted file dialogs, recorded error boxes and popup menus, and a
// recorder as the user-interface target.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/canvas/CCanvas.h"
#include "app/document/CEKXBackbone.h"
#include "app/paint/CProjectInfo.h"
#include "app/ui/backdrop/CEKXBackdrop.h"
#include "app/ui/panes/CTZ2Control.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "app/ui/panes/CTZ3ChoiceMenus.h"
#include "app/ui/panes/gInterfaceLanguage.h"
#include "app/ui/paper/CNewFile.h"
#include "app/document/gUserSupportFolder.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFolderRef.h"
#include "framework/core/gCResIndex.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/gImageResourceCache.h"
#include "framework/platform/FileDialogs.h"
#include "framework/platform/Shell.h"
#include "framework/widgets/classes/CTxEdWidget.h"
#include "tests/app/ui/panes/PromptKit.h"
#include "tests/app/ui/panes/ShippedResources.h"
#include "tests/support/WidgetTrees.h"

namespace newfiletest {

namespace fs = std::filesystem;

// Error boxes as "code text"; Shift as the test sets it.
class DialogApp : public tztest::PaneApp {
public:
    int32_t ShowErrorMessage(int32_t code, gCString detail) override
    {
        errors.push_back(std::to_string(code) + " " + detail.ToUtf8());
        return 0;
    }
    bool IsShiftDown() override { return shift; }

    std::vector<std::string> errors;
    bool shift = false;
};

// Opens nothing; remembers what was asked for, and names the menu an answer comes from.
class RecordingMenus : public CTZ3ChoiceMenus {
public:
    int32_t OpenMenu(const COpenMenuRequest& request) override
    {
        opened.push_back(request.resourceId);
        ticked.clear();
        if (request.checkedIds)
            for (int32_t i = 0; i < request.checkedIds->Count(); ++i) ticked.push_back(request.checkedIds->GetAt(i));
        return 0;
    }
    int32_t MenuIdOf(gCCmdTarget* menu) const override { return menu == &unitMenu ? CNewFile::kUnitMenuId : menu == &sizeMenu ? CNewFile::kSizeMenuId : -1; }

    std::vector<int32_t> opened;
    std::vector<int64_t> ticked;
    // Stand-ins for the two menus the dialog's answers come from.
    gCCmdTarget unitMenu;
    gCCmdTarget sizeMenu;
};

// The real document controller with a 64 x 48 painting. Requests the dialog sends are copied; the
// new-painting request and the modified-flag command can be refused.
class Document : public CEKXBackbone {
public:
    Document(CWidget* view, std::vector<uint32_t>* order) : order_(order)
    {
        gSetBackboneTarget(this);
        EXPECT_EQ(OnMessage(kMsgInitialiseBackbone, nullptr, 0, kMessageCommand), 0);
        if (CCanvas* canvas = GetCanvas()) canvas->view = view;
        CProjectInfo record(64, 48, gCString(u"first"), gCString(), nullptr);
        EXPECT_EQ(OnMessage(kMsgNewPainting, nullptr, gMessageValue(&record), kMessageCommand), 0);
        SetModified(0);
    }
    ~Document() override { gSetBackboneTarget(nullptr); }

    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override
    {
        if (message == kMsgNewPainting && sender) {
            order_->push_back(message);
            requests.push_back(*gMessagePointer<CProjectInfo>(value));
            if (refuseNew) return refuseNew;
        }
        if (message == kMsgDocumentModified && isCommand && sender && refuseModified) return refuseModified;
        return CEKXBackbone::OnMessage(message, sender, value, isCommand);
    }

    CProjectInfo Record()
    {
        CProjectInfo* record = nullptr;
        EXPECT_EQ(OnMessage(kMsgGetDocumentRecord, nullptr, gMessageValue(&record), kMessageQuery), 0);
        return record ? *record : CProjectInfo();
    }
    int32_t Modified()
    {
        int32_t modified = -1;
        (void)OnMessage(kMsgDocumentModified, nullptr, gMessageValue(&modified), kMessageQuery);
        return modified;
    }
    void SetModified(int32_t modified)
    {
        EXPECT_EQ(OnMessage(kMsgDocumentModified, nullptr, gMessageValue(&modified), kMessageCommand), 0);
    }

    std::vector<CProjectInfo> requests;
    int32_t refuseNew = 0;
    int32_t refuseModified = 0;

private:
    std::vector<uint32_t>* order_;
};

// Records the user-interface messages in the shared order.
class UiTarget : public gCCmdTarget {
public:
    explicit UiTarget(std::vector<uint32_t>* order) : order_(order) {}
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t) override
    {
        order_->push_back(message);
        if (message == kMsgPlayInterfaceSound) sounds.push_back(value);
        return 0;
    }
    std::vector<int64_t> sounds;

private:
    std::vector<uint32_t>* order_;
};

inline std::string gSupport; // the support folder the paper panes are pointed at
inline int32_t SupportFolder(gCFolderRef* out) { return out->SetFolder(gCString::FromUtf8(gSupport)); }

struct Stage {
    explicit Stage(int32_t h = 900, int32_t w = 1024)
    {
        gCPathBases::SetProgramFolder(gCString::FromUtf8(program.Path().string() + "/"));
        gSupport = (data.Path() / "Quillmoor Labs" / "Tintora 2").string() + "/";
        gSetUserSupportFolderSource(SupportFolder);
        shell.appDataFolder = data.Path().string();

        const std::string source = tztest::ShippedResourceSections(
            {"Controls", "Dial and radial selector", "Paper panes", "New painting"});
        const tzres::CompileResult compiled = tzres::CompileResourceSource(source, "panes.res.txt", ".");
        EXPECT_TRUE(compiled.ok) << compiled.error;
        const gCFRef ref(gCString::FromUtf8(resources.Put("panes.grf", compiled.bytes)));
        EXPECT_EQ(file.Open(&ref, gCFile::kAccessRead), 0);
        // With its index, so that text lists keep their ids.
        EXPECT_EQ(index.Build(&file), 0);
        gSetResourceFallback(kResourceFallbackApplication, &file, &index);
        EXPECT_EQ(gBuildImageFileTypes(), 0);
        gClearImageResourceCache();
        tztest::LoadShippedTexts(app, {"Main window: paintings, images, help and panes", "Opening and the undo history", "Paper panes",
                                       "Size units and grain picker", "New painting"});
        const int32_t untitled = int32_t(uint32_t(kTextNewPaintingName));
        if (app.stringTable.SetString(untitled, gCString(u"Untitled")) != kResultSuccess) {
            EXPECT_EQ(app.stringTable.ids.Add(untitled), 0);
            EXPECT_EQ(app.stringTable.texts.Add(gCString(u"Untitled")), 0);
        }

        window.SetRootWidget(backdrop, false);
        CAppBase::SetMainWindow(&window);
        EXPECT_EQ(backdrop->SetSize(w, h, 0), 0);
        backdrop->SetShown(1, 0);
        backdrop->paneFadesOn = 0;
        gSetBackdropTarget(&ui);
        view = AddWidget<CWidget>(backdrop, gCRect{0, 0, w, h});
        document = std::make_unique<Document>(view, &order);
        Remake();
    }
    ~Stage()
    {
        pane.reset();
        document.reset();
        gSetBackdropTarget(nullptr);
        backdrop->rolloverWidget = nullptr;
        CAppBase::SetMainWindow(nullptr);
        window.SetRootWidget(nullptr, false);
        gSetResourceFallback(kResourceFallbackApplication, nullptr, nullptr);
        gClearImageResourceCache();
        gFreeFileTypeTables();
        gSetUserSupportFolderSource(nullptr);
        gCPathBases::Reset();
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // A fresh dialog (as the backdrop makes it at start-up, in the current language).
    void Remake()
    {
        pane.reset();
        pane = std::make_unique<tztest::StagedPane<CNewFile>>();
        pane->menus = &menus;
        EXPECT_EQ(pane->Create(nullptr, nullptr), kResultSuccess);
    }
    // What the backdrop's new-painting command does.
    void Open()
    {
        ASSERT_EQ(pane->Show(1, 1, 0, nullptr), kResultSuccess);
        ASSERT_TRUE(pane->root->IsShown());
    }

    CTxEdWidget* Field(int32_t id) const
    {
        CWidget* field = pane->sizeBox->FindById(id);
        return field ? dynamic_cast<CTxEdWidget*>(field->FindById(4131)) : nullptr;
    }
    std::string Shown(int32_t id) const
    {
        gCString text;
        if (CTxEdWidget* field = Field(id)) (void)field->GetTextString(text);
        return text.ToUtf8();
    }
    // Types into a field the way a user does: it takes the focus, then holds the text.
    void Type(int32_t id, const char* text)
    {
        CTxEdWidget* field = Field(id);
        ASSERT_NE(field, nullptr);
        field->ClaimFocus(0);
        ASSERT_EQ(field->SetText(gCString::FromUtf8(text), 1, 0), 0) << text;
    }
    // The unit as the unit menu sets it.
    void SetUnit(int32_t unit) { ASSERT_EQ(pane->ChooseUnit(CNewFile::UnitTextId(unit)), 0); }
    // The focus leaves the fields (the dialog's root takes it).
    void Leave() { pane->root->ClaimFocus(0); }
    int32_t Key(int32_t id, int32_t key)
    {
        CWidget* handledBy = nullptr;
        return CNewFile::OnEditKeyDown(gMessageValue(pane.get()), Field(id), &handledBy, key);
    }
    int32_t Choose(gCCmdTarget* menu, int64_t item)
    {
        return pane->OnMessage(kMsgPopupItemChosen, reinterpret_cast<gCCmdTarget*>(menu), item, kMessageCommand);
    }
    CTZ2Control* Control(int32_t id) const
    {
        for (int32_t i = 0; i < pane->controls.Count(); ++i)
            if (pane->controls.GetAt(i)->GetControlId() == id) return pane->controls.GetAt(i);
        return nullptr;
    }
    int32_t Click(int32_t id) { return pane->OnMessage(kMsgControlReleased, Control(id), 0, kMessageCommand); }
    // A press on the confirm bar released at x in the bar, over the bar.
    void PressBar(int32_t x)
    {
        CWidget* bar = pane->confirmBar;
        gCPoint at{x, 5};
        bar->LocalToRootPoint(at);
        app.steps = {{at.x, at.y, true}, {at.x, at.y, true}};
        app.index = 0;
        app.onTick = [this, bar] { backdrop->rolloverWidget = bar; };
        CWidget* handledBy = nullptr;
        EXPECT_EQ(CTZ2PaperPane::OnConfirmBarPress(gMessageValue(static_cast<CTZ2PaperPane*>(pane.get())), bar,
                                                   &handledBy, nullptr),
                  0);
        app.onTick = nullptr;
    }
    CWidget* CaptureTop() const
    {
        const auto& stack = backdrop->captureStack;
        return stack.Count() ? stack.GetAt(stack.Count() - 1) : nullptr;
    }
    fs::path UserPresets() const { return data.Path() / "Quillmoor Labs" / "Tintora 2" / "Size Presets"; }

    tztest::TempDir program{"newfile_program"};
    tztest::TempDir data{"newfile_data"};
    tztest::TempDir resources{"newfile_resources"};
    tztest::ShellServices services;
    platform::FakeShell shell;
    platform::ScopedService<platform::Shell> shellScope{shell};
    platform::ScriptedFileDialogs dialogs;
    platform::ScopedService<platform::FileDialogs> dialogScope{dialogs};
    platform::FakeClock clock{1000};
    platform::ScopedService<platform::Clock> clockScope{clock};
    platform::BuiltinImageCodecs codecs;
    platform::ScopedService<platform::ImageCodecs> codecScope{codecs};
    DialogApp app;
    gCFile file;
    gCResIndex index;
    tztest::PresentingWindow window;
    CEKXBackdrop* backdrop = new CEKXBackdrop; // owned by the window
    std::vector<uint32_t> order;               // user-interface and new-painting messages, in order
    UiTarget ui{&order};
    CWidget* view = nullptr;
    std::unique_ptr<Document> document;
    RecordingMenus menus;
    std::unique_ptr<tztest::StagedPane<CNewFile>> pane;
};

inline platform::FileDialogAnswer Chosen(const fs::path& path)
{
    platform::FileDialogAnswer answer;
    answer.outcome = platform::FileDialogAnswer::kChosen;
    answer.path = path.string();
    return answer;
}

} // namespace newfiletest
