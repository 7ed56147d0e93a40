#pragma once
// A canvas ready for messages, rendering calls and exports: its host double with a real renderer,
// the two recording targets (the document target hands everything back to the canvas, as the
// document controller does), a view widget at the top left of a recording root, and a layer stack
// of one paint layer at the canvas size.
#include <cstdint>

#include <gtest/gtest.h>

#include "app/canvas/CCanvas.h"
#include "app/canvas/CTZ3Renderer.h"
#include "framework/core/gMessages.h"
#include "tests/support/CanvasDoubles.h"
#include "tests/support/WidgetTrees.h"

namespace testsupport {

class CanvasMessageKit {
public:
    explicit CanvasMessageKit(int32_t w = 64, int32_t h = 48)
    {
        host.renderer = &renderer;
        canvas.SetHost(&host);
        targets.backbone.forwardTo = &canvas;
        EXPECT_EQ(canvas.Init(), 0);
        EXPECT_EQ(canvas.SetSize(w, h), 0);
        EXPECT_EQ(canvas.layers.ResetForCanvas(w, h, nullptr), 0);
        view = AddWidget(&root, gCRect{0, 0, 800, 600});
        canvas.view = view;
        canvas.canvasRect = gCRect{0, 0, w, h};
        root.Forget();
    }

    CLayer* PaintLayer(int32_t index = 0) { return CLayerManager::AsPaintLayer(canvas.layers.GetLayer(index)); }

    // Sends a message to the canvas as the document controller hands it on.
    int32_t Send(uint32_t message, int64_t value, int32_t isCommand = kMessageCommand)
    {
        return canvas.OnMessage(message, nullptr, value, isCommand);
    }
    template <class T>
    int32_t Send(uint32_t message, T* payload, int32_t isCommand)
    {
        return Send(message, gMessageValue(payload), isCommand);
    }

    CanvasTargets targets;
    CanvasHostDouble host;
    CTZ3Renderer renderer;
    RecordingRoot root{800, 600};
    CWidget* view = nullptr; // owned by root
    CCanvas canvas;
};

} // namespace testsupport
