#pragma once
// A backdrop whose interface was not built, for its message, key and input handling: a document
// target that records what reaches it and answers the view and tool queries from its own values,
// steerable keys, a message loop step that a test scripts, and small recording panes to set into
// the backdrop's pane members. The stage owns the panes it hands out.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/paint/CProjectInfo.h"
#include "app/tools/engine/CToolBase.h"
#include "app/ui/backdrop/CEKXBackdrop.h"
#include "app/ui/panes/CSavePrompt.h"
#include "app/ui/panes/CTZ2Pane.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage8.h"
#include "framework/platform/EventTranslation.h"
#include "framework/widgets/core/CWidget.h"
#include "tests/framework/shell/ShellDoubles.h"

namespace tztest {

// The document target. Commands are logged as "<low 16 bits of the id in hex>" with "=value" for
// the messages whose value is a number; queries as "?<id>".
class BackdropDocument : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override
    {
        char text[32];
        const bool number = message == kMsgToolSelected || message == kMsgShowTracing || message == kMsgCopyLayer ||
                            message == kMsgViewChange;
        if (number && isCommand)
            std::snprintf(text, sizeof text, "%X=%lld", unsigned(message & 0xFFFF), static_cast<long long>(value));
        else
            std::snprintf(text, sizeof text, "%s%X", isCommand ? "" : "?", unsigned(message & 0xFFFF));
        log.emplace_back(text);
        senders.push_back(sender);
        switch (message) {
        case kMsgDocumentModified:
            if (isCommand) modified = *gMessagePointer<int32_t>(value);
            else *gMessagePointer<int32_t>(value) = modified;
            return modifiedAnswer;
        case kMsgGetDocumentRecord:
            if (!isCommand) *gMessagePointer<CProjectInfo*>(value) = withRecord ? &record : nullptr;
            return kResultSuccess;
        case kMsgSaveDocument:
            ++saves;
            if (saveResult == kResultSuccess) modified = 0;
            return saveResult;
        case kMsgToolSize:
        case kMsgZoom:
        case kMsgRotation:
            Exchange(message, gMessagePointer<float>(value), isCommand);
            return kResultSuccess;
        case kMsgToolProperty:
            Exchange(message, &gMessagePointer<CToolPropertyValue>(value)->value, isCommand);
            propertyIds.push_back(gMessagePointer<CToolPropertyValue>(value)->textId);
            return kResultSuccess;
        case kMsgFlipX:
        case kMsgFlipY:
            if (isCommand) flips[message].push_back(*gMessagePointer<int32_t>(value));
            else *gMessagePointer<int32_t>(value) = flips[message].empty() ? 0 : flips[message].back();
            return kResultSuccess;
        case kMsgCanvasPlacement:
            if (isCommand) placements.push_back(*gMessagePointer<gCPoint>(value));
            else *gMessagePointer<gCPoint>(value) = placement;
            return kResultSuccess;
        case kMsgCurrentLayer:
            if (!isCommand) *gMessagePointer<int32_t>(value) = currentLayer;
            return currentLayerAnswer;
        default: {
            const auto it = answers.find(message);
            return it == answers.end() ? kResultSuccess : it->second;
        }
        }
    }
    int32_t Count(const std::string& entry) const
    {
        int32_t n = 0;
        for (const std::string& e : log) n += e == entry ? 1 : 0;
        return n;
    }

    std::vector<std::string> log;
    std::vector<gCCmdTarget*> senders;
    std::map<uint32_t, int32_t> answers;
    int32_t modified = 1;
    int32_t modifiedAnswer = kResultSuccess;
    CProjectInfo record;
    bool withRecord = true;
    int32_t saves = 0;
    int32_t saveResult = kResultSuccess;
    // Float values the queries answer and the commands set; each command's value is kept in sent.
    std::map<uint32_t, float> floats;
    std::map<uint32_t, std::vector<float>> sent;
    std::vector<uint32_t> propertyIds;
    std::map<uint32_t, std::vector<int32_t>> flips;
    gCPoint placement{0, 0};
    std::vector<gCPoint> placements;
    int32_t currentLayer = 0;
    int32_t currentLayerAnswer = kResultSuccess;

private:
    void Exchange(uint32_t message, float* v, int32_t isCommand)
    {
        if (!isCommand) {
            *v = floats[message];
            return;
        }
        floats[message] = *v;
        sent[message].push_back(*v);
    }
};

// The application: the message loop step runs the test's script.
class BackdropApp : public TestApp {
public:
    int32_t PumpMessage() override
    {
        ++pumps;
        if (onPump) onPump();
        return kResultSuccess;
    }
    int32_t pumps = 0;
    std::function<void()> onPump;
};

// A pane that logs its name for every message it is handed and the old size of each layout.
class RecordingPane : public CTZ2Pane {
public:
    RecordingPane(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
    int32_t HandleMessage(uint32_t message, gCCmdTarget*, int64_t, int32_t) override
    {
        if (log_) log_->push_back(name_);
        return message == kMsgPaneLayout ? 0 : answer;
    }
    int32_t OnLayout(gCPoint oldSize, int32_t) override
    {
        layouts.push_back(oldSize);
        return kResultSuccess;
    }
    int32_t answer = 0;
    std::vector<gCPoint> layouts;

private:
    std::vector<std::string>* log_ = nullptr;
    std::string name_;
};

// The save prompt, shown without its widget tree: it keeps the value it was shown with, and a
// bare root of its own tells whether it is up. Answer() closes it as the prompt does: hidden first,
// then the answer to the backdrop.
class RecordingSavePrompt : public CSavePrompt {
public:
    RecordingSavePrompt()
    {
        bareRoot.SetShown(0, 0);
        root = &bareRoot;
    }
    ~RecordingSavePrompt() override { root = nullptr; }
    int32_t Show(int32_t animate, int32_t, int64_t param, gCCmdTarget*) override
    {
        shows.push_back(param);
        (void)animate;
        if (showResult == kResultSuccess && !bareRoot.IsShown()) {
            contextValue = int32_t(param);
            bareRoot.SetShown(1, 0);
        }
        return showResult;
    }
    int32_t Answer(uint32_t answer)
    {
        bareRoot.SetShown(0, 0);
        return SendToBackdrop(answer, this, contextValue);
    }
    std::vector<int64_t> shows;
    int32_t showResult = kResultSuccess;
    CWidget bareRoot;
};

// The backdrop with its open flow standing in: each open is logged as (file path, force). With
// asksFirst the stand-in makes the open flow's save-first check first and logs only an open that
// goes on, taking the waiting file as the flow does.
class OpenLoggingBackdrop : public CEKXBackdrop {
public:
    int32_t OpenPainting(const gCFRef* file, int32_t force) override
    {
        gCFRef taken;
        if (asksFirst) {
            bool run = false;
            if (const int32_t rc = CheckSaveFirst(ePendingAction::kOpen, force, &run, file); !run) return rc;
            if (!file && pendingPaintingFile.IsSet()) {
                taken = pendingPaintingFile;
                pendingPaintingFile.Clear();
                file = &taken;
            }
        }
        opens.emplace_back(file ? file->GetFullPath().ToUtf8() : std::string("-"), force);
        return openResult;
    }
    std::vector<std::pair<std::string, int32_t>> opens;
    int32_t openResult = kResultSuccess;
    bool asksFirst = false;
};

struct BackdropStage {
    ShellServices services;
    BackdropApp app;
    BackdropDocument document;
    std::vector<std::unique_ptr<gCCmdTarget>> owned;
    OpenLoggingBackdrop backdrop;

    BackdropStage()
    {
        gSetBackboneTarget(&document);
        gSetBackdropTarget(&backdrop);
    }
    ~BackdropStage()
    {
        gSetBackboneTarget(nullptr);
        gSetBackdropTarget(nullptr);
        // The stage owns what it handed out; the backdrop is left nothing to delete.
        for (CTZ2Pane** member : PaneMembers()) *member = nullptr;
        backdrop.popupManager = nullptr;
        backdrop.menuBar = nullptr;
        backdrop.savePrompt = nullptr;
        delete backdrop.stencilMask;
        backdrop.stencilMask = nullptr;
    }
    // Every pane member held as a plain pane, in the order the backdrop forwards to them.
    std::vector<CTZ2Pane**> PaneMembers()
    {
        CEKXBackdrop& b = backdrop;
        return {&b.cleanBrushPane, &b.layerStack,   &b.toolbox,      &b.stencilPicker, &b.layerTransformPanel,
                &b.colourPicker,   &b.traceControls, &b.toolPicker,  &b.toolControls,  &b.newPaintingPane,
                &b.layerInfo,      &b.layerInfoList, &b.updatePane,  &b.paperControls, &b.grainPicker,
                &b.floatingColour, &b.downloadPane};
    }
    template <class T, class... Args>
    T* Own(Args&&... args)
    {
        auto p = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = p.get();
        owned.push_back(std::move(p));
        return raw;
    }
    RecordingSavePrompt* AddSavePrompt()
    {
        auto* prompt = Own<RecordingSavePrompt>();
        backdrop.savePrompt = prompt;
        return prompt;
    }
    void SetKeys(bool ctrl, bool shift, bool alt)
    {
        services.input.keys[platform::kVkControl] = ctrl;
        services.input.keys[platform::kVkShift] = shift;
        services.input.keys[platform::kVkMenu] = alt;
    }
};

} // namespace tztest
