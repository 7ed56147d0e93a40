#pragma once
// The backbone under test: its members opened up, an application whose error box and quit flag are
// the test's, and a recording user-interface target. The backbone is the document target for the life
// of the kit, as the application makes it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/canvas/CCanvas.h"
#include "app/canvas/CTZ3Renderer.h"
#include "app/document/CEKXBackbone.h"
#include "framework/core/gMessages.h"
#include "framework/platform/NativeWindow.h"
#include "framework/shell/CApp.h"
#include "tests/support/CanvasDoubles.h"
#include "tests/support/WidgetTrees.h"

namespace testsupport {

class BackboneProbe : public CEKXBackbone {
public:
    using CEKXBackbone::canvas;
    using CEKXBackbone::colour;
    using CEKXBackbone::colourValue;
    using CEKXBackbone::currentTool;
    using CEKXBackbone::document;
    using CEKXBackbone::printManager;
    using CEKXBackbone::renderer;

    // A resize record that cannot be written (a full disk) answers this code when it is set.
    int32_t WriteUndoType8(const CLayerList& layers, const CResizeRecord& request, gCProgress* progress) override
    {
        if (resizeRecordFails) return resizeRecordFails;
        return CEKXBackbone::WriteUndoType8(layers, request, progress);
    }
    int32_t UndoLastStep() override
    {
        ++undoneSteps;
        return CEKXBackbone::UndoLastStep();
    }
    int32_t resizeRecordFails = 0;
    int32_t undoneSteps = 0;
};

// An application whose error messages are recorded and whose quit flag the test sets.
class ErrorRecordingApp : public CApp {
public:
    int32_t ShowErrorMessage(int32_t code, gCString detail) override
    {
        codes.push_back(code);
        texts.push_back(detail.ToUtf8());
        return 0;
    }
    int32_t IsQuitting() const override { return quitting; }

    std::vector<int32_t> codes;
    std::vector<std::string> texts;
    int32_t quitting = 0;
};

// The backbone as the program runs it: the document target, with a recording user interface and a
// canvas view. initialise runs command 0xFF000001; w x h (when given) makes a new painting as well.
class BackboneKit {
public:
    explicit BackboneKit(bool initialise = true, int32_t w = 0, int32_t h = 0)
    {
        gSetBackboneTarget(&backbone);
        gSetBackdropTarget(&ui);
        if (initialise) {
            EXPECT_EQ(Command(kMsgInitialiseBackbone, 0), 0);
            // The canvas view the application places before the first painting.
            if (CCanvas* canvas = backbone.GetCanvas()) canvas->view = view;
        }
        if (w > 0 && h > 0) {
            CProjectInfo record(w, h, gCString(u"kit"), gCString(), nullptr);
            EXPECT_EQ(Command(kMsgNewPainting, gMessageValue(&record)), 0);
        }
        ui.sent.clear();
    }
    ~BackboneKit()
    {
        gSetBackboneTarget(nullptr);
        gSetBackdropTarget(nullptr);
    }
    BackboneKit(const BackboneKit&) = delete;
    BackboneKit& operator=(const BackboneKit&) = delete;

    int32_t Command(uint32_t message, int64_t value, gCCmdTarget* sender = nullptr)
    {
        return backbone.OnMessage(message, sender, value, kMessageCommand);
    }
    int32_t Query(uint32_t message, int64_t value, gCCmdTarget* sender = nullptr)
    {
        return backbone.OnMessage(message, sender, value, kMessageQuery);
    }
    template <class T>
    int32_t Command(uint32_t message, T* payload)
    {
        return Command(message, gMessageValue(payload));
    }
    template <class T>
    int32_t Query(uint32_t message, T* payload)
    {
        return Query(message, gMessageValue(payload));
    }

    // Opens the file as the user does, the notices of earlier commands cleared: the command's answer.
    int32_t OpenCommand(const std::filesystem::path& path)
    {
        CProjectInfo request;
        request.name = u"opened";
        (void)request.file.SetPath(gCString::FromUtf8(path.string()));
        app.texts.clear();
        app.codes.clear();
        return Command(kMsgOpenDocument, &request);
    }

    platform::FakeNativeWindows windows;
    platform::ScopedService<platform::NativeWindows> windowScope{windows};
    ErrorRecordingApp app;
    CanvasMessageTarget ui;
    RecordingRoot root{800, 600};
    CWidget* view = AddWidget(&root, gCRect{0, 0, 800, 600}); // owned by root
    BackboneProbe backbone;
};

} // namespace testsupport
