#pragma once
// A main window whose root is the real backdrop, loaded by name from the shipped resource file (or
// from a test's own source), with a document target that records what it is sent and answers the
// backdrop's start-up messages. Build() runs the interface building as the main window's creation
// does.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/ui/backdrop/CEKXBackdrop.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCResIndex.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "tests/app/ui/panes/PromptKit.h"

namespace backdropkit {

// The document target: logs every message and answers the wheel query and the tool selection.
class Backbone : public gCCmdTarget {
public:
    struct Sent {
        uint32_t message = 0;
        int64_t value = 0;
        int32_t isCommand = 0;
    };
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t isCommand) override
    {
        log.push_back({message, value, isCommand});
        if (message == kMsgWheelScrolls && !isCommand) *gMessagePointer<int32_t>(value) = wheelScrolls;
        if (message == kMsgToolSelected) {
            if (badTools.count(value)) return kResultBadParameter;
            // An id without a tool: as the backbone does, no tool is current and the answer is 0.
            currentTool = missingTools.count(value) ? 0 : int32_t(value);
            toolSelected = true;
            return kResultSuccess;
        }
        // Answered once a tool was selected here; before that the asker's own value stays.
        if (message == kMsgGetToolId && !isCommand && toolSelected) *gMessagePointer<int32_t>(value) = currentTool;
        if (onMessage) return onMessage(message, value, isCommand);
        return kResultSuccess;
    }
    std::vector<uint32_t> Messages() const
    {
        std::vector<uint32_t> m;
        for (const Sent& s : log) m.push_back(s.message);
        return m;
    }
    // The values the tool selection was sent with, in order.
    std::vector<int64_t> ToolsSelected() const
    {
        std::vector<int64_t> tools;
        for (const Sent& s : log)
            if (s.message == kMsgToolSelected) tools.push_back(s.value);
        return tools;
    }

    std::vector<Sent> log;
    int32_t wheelScrolls = 0;
    std::set<int64_t> badTools;
    std::set<int64_t> missingTools;
    int32_t currentTool = 0;
    bool toolSelected = false;
    std::function<int32_t(uint32_t, int64_t, int32_t)> onMessage;
};

// The backdrop with its preference file replaced: loading and saving are counted and run a hook.
class TestBackdrop : public CEKXBackdrop {
public:
    int32_t LoadPreferences() override
    {
        ++loads;
        if (onLoad) onLoad(*this);
        return kResultSuccess;
    }
    int32_t SavePreferences() override
    {
        ++saves;
        return kResultSuccess;
    }
    int32_t loads = 0;
    int32_t saves = 0;
    std::function<void(TestBackdrop&)> onLoad;
};

// The stage: fonts, codecs, clock, input, the resource file (shipped unless a source is given), the
// backdrop as the main window's root and user-interface target, and the recording backbone.
struct BackdropStage {
    explicit BackdropStage(const std::string& source = prompttest::ShippedResources(), int32_t w = 1024,
                           int32_t h = 768)
        : prompts(w, h, source)
    {
        // The pane stage's own root stays alive beside the window, for the stage's clean-up.
        paneRoot.reset(gBackdropOf(&stage.window));
        stage.window.root = nullptr;
        backdrop = new TestBackdrop();
        const gCString name(u"Tintora");
        loaded = backdrop->CreateFromResource(&name, gGetResourceFallbackFile(kResourceFallbackApplication),
                                              gGetResourceFallbackIndex(kResourceFallbackApplication));
        EXPECT_EQ(loaded, kResultSuccess);
        stage.window.SetRootWidget(backdrop, false);
        (void)backdrop->SetSize(w, h, 0);
        gSetBackboneTarget(&backbone);
        gSetBackdropTarget(backdrop);
    }
    ~BackdropStage()
    {
        gSetBackdropTarget(nullptr);
        gSetBackboneTarget(nullptr);
    }
    BackdropStage(const BackdropStage&) = delete;
    BackdropStage& operator=(const BackdropStage&) = delete;

    // The interface building, as the main window's creation runs it.
    int32_t Build() { return backdrop->BuildInterface(); }
    // Holds a key down (virtual-key code) for what follows.
    void HoldKey(int32_t vk, bool down = true) { stage.services.input.keys[size_t(vk)] = down; }

    std::unique_ptr<CBackdrop> paneRoot;
    prompttest::PromptStage prompts;
    tztest::PaneStage& stage = prompts.stage;
    Backbone backbone;
    TestBackdrop* backdrop = nullptr; // owned by the window
    int32_t loaded = 0;
};

} // namespace backdropkit
