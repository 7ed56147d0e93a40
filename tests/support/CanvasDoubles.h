#pragma once
// Doubles of the canvas's neighbours: a host that hands out a renderer, a tool and a tablet and
// records the undo calls, and the two global message targets recording what the canvas sends (the
// document target can hand every message back to the canvas, as the document controller does).
// Tests install the targets with a CanvasTargets scope, which clears them again.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/canvas/CCanvas.h"
#include "app/canvas/CCanvasHost.h"
#include "app/tools/engine/CToolBase.h"
#include "framework/core/gCCmdTarget.h"

namespace testsupport {

class CanvasHostDouble : public CCanvasHost {
public:
    CTZ3Renderer* GetRenderer() override { return renderer; }
    CToolBase* GetCurrentTool() override { return tool; }
    CToolBase* FindTool(int32_t toolId) override
    {
        for (CToolBase* t : tools)
            if (t && t->GetToolId() == toolId) return t;
        return nullptr;
    }
    gCTablet* GetTabletInput() override { return tablet; }
    void GetColour(uint32_t* out) override { *out = colour; }
    float GetColourValue() override { return colourValue; }
    void SetColour(uint32_t c, float value) override
    {
        colour = c;
        colourValue = value;
        log.push_back("colour " + std::to_string(c));
    }
    float GetDocumentResolution() override { return resolution; }
    void SetRecordHeader(uint32_t type, uint32_t value) override
    {
        log.push_back("undo-open " + std::to_string(type) + " " + std::to_string(value));
    }
    void MarkBlocksInRect(const gCRect& r, const CStrokeContext* source) override
    {
        (void)source;
        log.push_back("undo-blocks " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                      std::to_string(r.right) + " " + std::to_string(r.bottom));
    }
    void FlushBlock() override { log.push_back("undo-commit"); }
    int32_t IsInterfaceHidden() override { return interfaceHidden; }
    void EndHiddenInterfaceMode() override
    {
        interfaceHidden = 0;
        log.push_back("end-hidden");
    }
    CTZ2CursorManager* GetCursorManager() override { return cursorManager; }
    void ShowLayerTransformPanel(int32_t index) override { log.push_back("transform-panel " + std::to_string(index)); }

    // How many log entries start with prefix.
    int32_t Count(const std::string& prefix) const
    {
        int32_t n = 0;
        for (const std::string& e : log)
            if (e.compare(0, prefix.size(), prefix) == 0) ++n;
        return n;
    }

    CTZ3Renderer* renderer = nullptr;
    CToolBase* tool = nullptr;
    std::vector<CToolBase*> tools;
    gCTablet* tablet = nullptr;
    CTZ2CursorManager* cursorManager = nullptr;
    uint32_t colour = 0xFF000000u;
    float colourValue = 0.0f;
    float resolution = 72.0f;
    int32_t interfaceHidden = 0;
    std::vector<std::string> log;
};

struct SentMessage {
    uint32_t message = 0;
    int64_t value = 0;
    int32_t isCommand = 0;
};

// A global target that records every message; forwardTo (the canvas) gets it next and answers.
class CanvasMessageTarget : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override
    {
        sent.push_back({message, value, isCommand});
        if (answers.count(message)) return answers.at(message);
        return forwardTo ? forwardTo->OnMessage(message, sender, value, isCommand) : 0;
    }
    int32_t Count(uint32_t message) const
    {
        int32_t n = 0;
        for (const SentMessage& m : sent)
            if (m.message == message) ++n;
        return n;
    }
    std::vector<SentMessage> sent;
    std::map<uint32_t, int32_t> answers; // fixed answers by message id
    gCCmdTarget* forwardTo = nullptr;
};

// Installs the two targets for the life of the scope.
class CanvasTargets {
public:
    CanvasTargets()
    {
        gSetBackboneTarget(&backbone);
        gSetBackdropTarget(&backdrop);
    }
    ~CanvasTargets()
    {
        gSetBackboneTarget(nullptr);
        gSetBackdropTarget(nullptr);
    }
    CanvasMessageTarget backbone; // the document target
    CanvasMessageTarget backdrop; // the user-interface target
};

} // namespace testsupport
