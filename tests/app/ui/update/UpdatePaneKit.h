#pragma once
// The stage of the updater's panes: the shipped resource sections and texts, a recording document
// target, an opener that records what it is asked to open, and a clock that the press loops and the
// reply pause move on.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/core/gCCmdTarget.h"
#include "framework/core/gMessages.h"
#include "framework/platform/Shell.h"
#include "tests/app/ui/panes/ShippedResources.h"

namespace tztest {

// The document target: records every message; answers the unsaved-changes query with modified.
class UpdateBackbone : public gCCmdTarget {
public:
    UpdateBackbone() { gSetBackboneTarget(this); }
    ~UpdateBackbone() override { gSetBackboneTarget(nullptr); }
    UpdateBackbone(const UpdateBackbone&) = delete;
    UpdateBackbone& operator=(const UpdateBackbone&) = delete;

    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t isCommand) override
    {
        sent.push_back({message, value, isCommand});
        if (message == kMsgDocumentModified && !isCommand) {
            if (queryFails) return queryFails;
            if (auto* out = gMessagePointer<int32_t>(value)) *out = modified;
        }
        return 0;
    }
    struct Sent {
        uint32_t message;
        int64_t value;
        int32_t isCommand;
    };
    int32_t Count(uint32_t message) const
    {
        int32_t n = 0;
        for (const Sent& s : sent) n += s.message == message ? 1 : 0;
        return n;
    }
    std::vector<Sent> sent;
    int32_t modified = 0;
    int32_t queryFails = 0;
};

// Resources of the two panes and the controls they use, the texts of both, and the product name.
struct UpdateStage {
    explicit UpdateStage(std::initializer_list<std::string_view> sections,
                         std::initializer_list<std::string_view> texts)
        : prompts(ShippedResourceSections(sections), texts)
    {
        // Every nested loop moves time on, as the real heartbeat does.
        prompts.stage.app.onTick = [this] { prompts.stage.clock.Advance(tickMilliseconds); };
    }
    CAppBase& App() { return prompts.stage.app; }
    void AddText(int64_t id, const char16_t* text)
    {
        (void)App().stringTable.ids.Add(int32_t(uint32_t(id)));
        (void)App().stringTable.texts.Add(gCString(text));
        if (App().stringTable.names.Count()) (void)App().stringTable.names.Add(gCString());
    }
    PaneStage& Stage() { return prompts.stage; }
    // A press on widget released over it (or elsewhere when released is false), for the handler.
    void PressOn(CWidget* widget, bool released = true)
    {
        Stage().app.steps = {{0, 0, true}, {0, 0, true}};
        Stage().app.index = 0;
        Stage().backdrop->rolloverWidget = released ? widget : nullptr;
    }

    // The texts of what the desktop could not open: the missing opener's and the failed opener's.
    void AddOpenerTexts()
    {
        AddText(3100020302, u"web: install xdg-open");
        AddText(3100020303, u"desktop failed on %1");
    }
    // The desktop's opener as the next openings meet it (installed or not, and its answer), with the
    // error boxes so far forgotten; the boxes to come.
    std::vector<std::pair<int32_t, std::string>>& MeetOpener(bool installed, int32_t answer)
    {
        shell.hasOpener = installed;
        shell.openResult = answer;
        Stage().app.errorBoxes.clear();
        return Stage().app.errorBoxes;
    }

    platform::FakeShell shell;
    platform::ScopedService<platform::Shell> shellScope{shell};
    PromptStage prompts;
    UpdateBackbone backbone;
    uint32_t tickMilliseconds = 20;
};

// An update pane made on its stage, for the programs that drive it without a test (the fuzz target
// and the benchmark of its reply): the product name set, animations off. created: Create's code.
template <class Pane>
struct UpdatePaneOnStage {
    UpdatePaneOnStage()
    {
        stage.AddText(3000000001, u"Tintora 2");
        stage.Stage().backdrop->animations = 0;
        created = pane.Create(nullptr, nullptr);
    }
    UpdateStage stage{{"Controls", "Update pane"}, {"Update pane", "File and wire constants"}};
    Pane pane;
    int32_t created = -1;
};

} // namespace tztest
