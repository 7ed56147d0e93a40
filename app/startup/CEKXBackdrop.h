#pragma once
// CEKXBackdrop: the main window's root widget and the user-interface target. This first form holds
// the canvas view, asks whether to save a changed painting before the program ends or another
// painting opens, and opens paintings; the panes join it later.
#include <cstdint>

#include "framework/core/gCString.h"
#include "framework/widgets/core/CBackdrop.h"

class CEKXBackdrop : public CBackdrop {
public:
    CEKXBackdrop();
    ~CEKXBackdrop() override;

    // Initialises the backbone (0xFF000001) once the canvas view (id 5) is in place, making the view
    // when the loaded tree has none, and selects the starting tool.
    [[nodiscard]] int32_t BuildInterface() override;
    [[nodiscard]] int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;
    // The save question is asked from the heartbeat, as a prompt would be, never inside the request.
    [[nodiscard]] int32_t DispatchHeartbeat() override;

    // Opens a painting (asking for a file without a path); unless flag is set a changed painting is
    // offered for saving first and the open resumes after the answer. 0 or a code.
    [[nodiscard]] virtual int32_t OpenPainting(const gCString* path, int32_t flag);
    // The preferences are not kept yet: 0.
    [[nodiscard]] virtual int32_t LoadPreferences() { return 0; }
    [[nodiscard]] virtual int32_t SavePreferences() { return 0; }

    // The unit last chosen for a new painting (kept in the preferences).
    int32_t unitSetting = 0;
    // The colour behind the canvas.
    static constexpr uint32_t kDeskColour = 0xFF3C4650u;

protected:
    // What runs once the save question is answered.
    enum class ePendingAction : int32_t { kNone, kQuit, kOpen };

    // Shows the question; the answer comes back as 0xFF00001D, 0xFF00001E or 0xFF00001F.
    [[nodiscard]] virtual int32_t AskSaveQuestion();
    [[nodiscard]] int32_t OnSaveAnswer(uint32_t answer);
    [[nodiscard]] int32_t RunPendingAction();
    [[nodiscard]] int32_t PlaceCanvasView();

    ePendingAction pending = ePendingAction::kNone;
    gCString pendingPath;
    int32_t questionDue = 0;
};
