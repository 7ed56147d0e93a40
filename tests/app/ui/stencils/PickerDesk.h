#pragma once
// The stencil picker on a main window whose root is a backdrop that records the stencils it is asked
// to make (each a plain widget whose left-button handler records the press handed to it), with a
// program folder and a support folder of their own, a scripted pointer, recorded message boxes and
// shell openings, and the texts the picker reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ui/backdrop/CEKXBackdrop.h"
#include "app/document/gUserSupportFolder.h"
#include "app/ui/panes/CTZ2Pane.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "app/ui/stencils/CTZ3FrisketPicker.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFolderRef.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/platform/Shell.h"
#include "tests/app/ui/backdrop/BackdropReportKit.h"
#include "tests/framework/widgets/core/PresentingWindow.h"
#include "tests/support/PaneKit.h"
#include "tests/support/ResourceBytes.h"

namespace pickertest {

namespace fs = std::filesystem;

constexpr const char16_t* kCollectionsName = u"Stencil Collections";
constexpr const char16_t* kDefaultName = u"Basic Shapes";
constexpr const char16_t* kRulerMarker = u"<ruler>";

inline std::string gSupportText; // the folder the support-folder lookup answers with

inline int32_t SupportFolder(gCFolderRef* out) { return out->SetFolder(gCString::FromUtf8(gSupportText)); }

// What the backdrop was asked to make: a ruler or a file, in a mode, at a place, and whether the
// picker's drag was on (placing flag, panes put away) at the time.
struct AddCall {
    bool ruler = false;
    std::string file;
    int32_t mode = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t placingNew = 0;
    int32_t panesHidden = 0;
};

class PickerBackdrop : public CEKXBackdrop {
public:
    CWidget* AddStencilFromFile(const gCFRef* file, int32_t mode, int32_t x, int32_t y) override
    {
        return Record({false, file ? file->FullPath().ToUtf8() : std::string(), mode, x, y});
    }
    CWidget* AddStencil(int32_t x, int32_t y) override { return Record({true, std::string(), 1, x, y}); }

    // The press a made stencil was handed: its point and the placing flag then.
    static int32_t OnStencilPress(int64_t user, CWidget*, CWidget**, const gCPoint* local)
    {
        auto* self = reinterpret_cast<PickerBackdrop*>(user);
        self->presses.push_back(*local);
        self->placingAtPress.push_back(self->stencilManager.placingNew);
        return 0;
    }

    std::vector<AddCall> calls;
    std::vector<gCPoint> presses;
    std::vector<int32_t> placingAtPress;
    bool makeNone = false; // the file cannot be read: nothing is made

private:
    CWidget* Record(AddCall call)
    {
        call.placingNew = stencilManager.placingNew;
        call.panesHidden = hiddenPanes.Count();
        calls.push_back(call);
        if (makeNone) return nullptr;
        auto* stencil = new CWidget;
        stencil->SetShown(1, 0);
        (void)InsertChild(stencil, 0);
        stencil->frameRect = {100, 100, 140, 120};
        stencil->SetLButtonDownHandler(&PickerBackdrop::OnStencilPress, reinterpret_cast<int64_t>(this));
        return stencil;
    }
};

// A pane of the backdrop, listed like the interface builder lists panes, shown at the start.
class ListedPane : public CTZ2Pane {
public:
    explicit ListedPane(CWidget* parent)
    {
        root = new CWidget;
        EXPECT_EQ(parent->InsertChild(root, 0), 0);
        root->SetShown(1, 0);
    }
};

// Opening a popup records the request and its lists.
class RecordingPopups : public CTZ2PopupManager {
public:
    struct Opened {
        gCCmdTarget* owner = nullptr;
        int32_t menu = 0;
        gCPoint at{};
        std::vector<int64_t> disabled;
        std::vector<int64_t> ticked;
    };
    int32_t OpenMenu(const COpenMenuRequest& request) override
    {
        Opened o{request.owner, request.resourceId, {request.x, request.y}, {}, {}};
        if (request.disabledIds)
            for (int64_t id : *request.disabledIds) o.disabled.push_back(id);
        if (request.checkedIds)
            for (int64_t id : *request.checkedIds) o.ticked.push_back(id);
        opened.push_back(o);
        return 0;
    }
    std::vector<Opened> opened;
};

struct PickerDesk : ::testing::Test {
    PickerDesk()
    {
        gCPathBases::SetProgramFolder(gCString::FromUtf8(program.Path().string() + "/"));
        gSupportText = support.Path().string() + "/";
        gSetUserSupportFolderSource(SupportFolder);
        shell.executableFolder = program.Path().string() + "/";
        window.SetRootWidget(backdrop, false);
        CAppBase::SetMainWindow(&window);
        EXPECT_EQ(backdrop->SetSize(800, 600, 0), 0);
        backdrop->paneFadesOn = 0;
        backdrop->popupManager = popups;
        backdrop->SetShown(1, 0);
        picker = new CTZ3FrisketPicker;
        backdrop->stencilPicker = picker;
        // The pane's root, as its making puts it into the backdrop.
        picker->root = new CWidget;
        picker->root->SetShown(1, 0);
        EXPECT_EQ(backdrop->InsertChild(picker->root, 0), 0);
        picker->root->frameRect = {300, 100, 600, 500};
        SetText(kTextStencilCollectionsFolder, kCollectionsName);
        SetText(kTextDefaultCollection, kDefaultName);
        SetText(kTextBuiltinRuler, gCString(kRulerMarker) + gCString(u"|Ruler"));
        SetText(kTextCollectionFoldersUnreadable, u"folders unreadable");
        SetText(kTextCollectionNotShown, u"collection not shown");
        SetText(kTextNewCollectionFailed, u"collection not made");
        SetText(kTextCollectionsFolderFailed, u"folder not opened");
    }
    ~PickerDesk() override
    {
        CAppBase::SetMainWindow(nullptr);
        window.SetRootWidget(nullptr, false);
        gSetUserSupportFolderSource(nullptr);
        gCPathBases::Reset();
    }
    void SetText(int64_t id, const gCString& text) { tztest::SetAppText(app, id, text); }
    void SetText(int64_t id, const char16_t* text) { SetText(id, gCString(text)); }

    // The picker's folder lists as paths (its extra folders "-" where there is none).
    std::vector<std::string> Folders() const { return Paths(picker->folders); }
    std::vector<std::string> Extras() const { return Paths(picker->extraFolders); }
    static std::vector<std::string> Paths(const gCArray<gCFolderRef*>& list)
    {
        std::vector<std::string> paths;
        for (const gCFolderRef* f : list) paths.push_back(f ? Trimmed(f->GetFullPath().ToUtf8()) : "-");
        return paths;
    }
    static std::string Trimmed(std::string path)
    {
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        return path;
    }
    std::string ProgramCollections() const { return (program.Path() / "Stencil Collections").string(); }
    std::string UserCollections() const { return (support.Path() / "Stencil Collections").string(); }
    // The boxes shown so far as (code's text at the start, detail) pairs, then forgotten.
    std::vector<std::string> TakeBoxes()
    {
        std::vector<std::string> texts;
        for (const auto& b : boxes.shown) texts.push_back(b.text);
        boxes.shown.clear();
        return texts;
    }
    static std::string Box(int32_t code, const std::string& detail) { return std::string(gResultText(code)) + "\n" + detail; }

    tztest::TempDir program{"picker_program"};
    tztest::TempDir support{"picker_support"};
    tztest::ShellServices services;
    platform::FakeShell shell;
    platform::ScopedService<platform::Shell> shellScope{shell};
    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> boxesScope{boxes};
    // The application's own error box (caption by code, detail) is recorded beside the framework's.
    struct App : tztest::PaneApp {
        int32_t ShowErrorMessage(int32_t code, gCString detail) override
        {
            errors.emplace_back(code, detail.ToUtf8());
            return 0;
        }
        tztest::ReportingApp::Errors errors;
    } app;
    tztest::PresentingWindow window;
    PickerBackdrop* backdrop = new PickerBackdrop; // owned by the window
    RecordingPopups* popups = new RecordingPopups;  // owned by the backdrop
    CTZ3FrisketPicker* picker = nullptr;            // owned by the backdrop
};

} // namespace pickertest
