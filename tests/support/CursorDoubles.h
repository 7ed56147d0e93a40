/*
 * Tests drive a CTZ2CursorManager through these doubles and read back what it did. Constructing
 * BackdropDouble makes it the manager's host and the global backdrop target. Destroying any
 * BackdropDouble clears the global target, even one set after it. The manager reads pen, button
 * and cursor-visibility state from the backdrop's public flags, and it gets the tool, view, zoom
 * and shader from CanvasDouble. Its effects show up in the backdrop's log strings and in the
 * view's rectangles, flag union and flush count.
 */
#pragma once
// Doubles for the canvas cursor manager: a tool whose size, dab scale, pen sample and direction are
// plain fields; a canvas with a recording view; and the backdrop, which records what the manager does
// to the cursors and hands every message it receives to the manager, as the real backdrop does.
#include <cstdint>
#include <string>
#include <vector>

#include "app/tools/cursor/CTZ2CursorManager.h"
#include "app/tools/engine/CToolBase.h"
#include "tests/support/OutlineDoubles.h"
#include "tests/support/ToolCanvasDouble.h"

namespace cursor {

class ToolDouble : public CToolBase {
public:
    // mToolId belongs to CToolBase, so it is set in the body instead of in an initialiser list.
    explicit ToolDouble(int32_t id) { mToolId = id; }

    [[nodiscard]] int32_t Recompute() override { return 0; }
    float GetMinSize() const override { return 1.0f; }
    float GetMaxSize() const override { return 100.0f; }
    float MapSize(float) const override { return 1.0f; }
    void ApplyToCell(CPaintCell*, int32_t, const float*, float, int32_t) override {}
    // fullSize canvas pixels at factor 1; a stroke of 10000 pixels or more adds longStrokeExtra.
    float GetActualSize(float factor) const override
    {
        // This is mutable, so the const size query can count how often the manager asks for a
        // size.
        ++sizeQueries;
        // The threshold is inclusive. For example, fullSize 60 at factor 0.5 gives 30, and a
        // stroke length of exactly 10000 with longStrokeExtra 5 gives 35.
        return fullSize * factor + (mStrokeLength >= 10000.0f ? longStrokeExtra : 0.0f);
    }
    float GetDabScale() const override { return dabScale; }
    // Only this one property id returns sprayTilt; every other id reads 0.
    float GetProperty(uint32_t textId) const override { return textId == 0xB2D05EA6 ? sprayTilt : 0.0f; }

    void SetPen(const gCPenSample& sample, gCFPoint direction = {0.0f, 0.0f})
    {
        // Only the current dab is set, and the direction defaults to zero.
        mCurrentDab.mPoint = sample;
        mCurrentDab.mDirection = direction;
    }

    float fullSize = 60.0f;
    float longStrokeExtra = 0.0f;
    float dabScale = 1.0f;
    float sprayTilt = 0.0f;
    mutable int32_t sizeQueries = 0;
};

class ViewDouble : public CCursorView {
public:
    void InvalidateChildRect(const gCRect* rect, int32_t flag) override
    {
        // The rectangle is dereferenced and copied, so a null rect cannot be passed.
        rects.rects.push_back(*rect);
        // Flags are ORed together, so a test sees the union of every flag passed, not only the
        // last one.
        flags |= flag;
    }
    void Flush() override { ++flushes; }
    gCRect GetViewRect() const override { return bounds; }

    outline::RecordingSink rects;
    int32_t flags = 0;
    int32_t flushes = 0;
    gCRect bounds{0, 0, 200, 200};
};

// The canvas: zoom and rotation live in the tool canvas double; CanvasToView scales by the zoom.
class CanvasDouble : public CCursorCanvas {
public:
    CToolCanvas* GetToolCanvas() override { return &tools; }
    // Setting hasView to false makes the manager run with a null view.
    CCursorView* GetView() override { return hasView ? &view : nullptr; }
    CToolBase* GetCurrentTool() override { return current; }
    CToolBase* GetEraserTool() override { return eraser; }
    int32_t InteractiveZoom() const override { return interactiveZoom; }
    COutlineShader* GetOutlineShader() override { return &shader; }

    testsupport::ToolCanvasDouble tools;
    ViewDouble view;
    bool hasView = true;
    CToolBase* current = nullptr;
    CToolBase* eraser = nullptr;
    int32_t interactiveZoom = 0;
    outline::WhiteShader shader;
};

class BackdropDouble : public CCursorHost, public gCCmdTarget {
public:
    explicit BackdropDouble(CTZ2CursorManager& m) : manager(m)
    {
        // The manager learns its host before this object becomes the global target, so messages
        // sent to that target already have a host to work with.
        manager.SetHost(this);
        gSetBackdropTarget(this);
    }
    ~BackdropDouble() override { gSetBackdropTarget(nullptr); }

    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override
    {
        // Every message the backdrop receives is answered by the manager, with the manager's
        // return code.
        return manager.OnMessage(message, sender, value, isCommand);
    }

    bool IsPenDown() override { return penDown; }
    bool IsSecondaryButtonDown() override { return secondary; }
    bool IsAltDown() override { return alt; }
    bool IsEraserInUse() override { return eraserEnd; }
    bool IsCaptureHeldElsewhere(const CCursorView*) override { return captureElsewhere; }
    bool IsInterfaceHidden() override { return hidden; }
    void ClearCursor() override { log.push_back("clear"); }
    void SelectCursorById(int32_t id) override { log.push_back("select " + std::to_string(id)); }
    void ShowCursor() override { log.push_back("show"); }
    void HideCursor() override { log.push_back("hide"); }
    void UpdateWidgetCursor() override {}
    bool IsWidgetCursorShown() override { return widgetCursorShown; }
    void HideWidgetCursor() override
    {
        widgetCursorShown = false;
        log.push_back("hide widget");
    }
    bool IsSystemCursorShown() override { return systemCursorShown; }
    void ShowSystemCursor() override
    {
        systemCursorShown = true;
        log.push_back("show system");
    }
    void HideSystemCursor() override
    {
        systemCursorShown = false;
        log.push_back("hide system");
    }
    bool IsAnyCursorShown() override { return anyCursorShown; }

    CTZ2CursorManager& manager;
    bool penDown = false;
    bool secondary = false;
    bool alt = false;
    bool eraserEnd = false;
    bool captureElsewhere = false;
    bool hidden = false;
    // Widget and system cursors start shown, so the first hide of each is logged and changes
    // state. anyCursorShown has no setter call and stays whatever the test sets.
    bool widgetCursorShown = true;
    bool systemCursorShown = true;
    bool anyCursorShown = false;
    std::vector<std::string> log;
};

} // namespace cursor
