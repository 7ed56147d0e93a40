#pragma once
// CTZ2Busy: the small pane that says a long operation is running, with a title and a turning spinner.
// Like the progress pane it listens on the application's road for progress reports, but only for those
// of busy mode; while it shows, a snapshot of the window lies behind it so nothing else redraws.
#include <cstdint>

#include "app/ui/panes/CTZ2Pane.h"

class CRotaterWidget;
class CStaticWidget;

class CTZ2Busy : public CTZ2Pane {
public:
    static constexpr int32_t kResourceId = 106000;
    static constexpr int32_t kTitleId = 106001;
    static constexpr int32_t kSpinnerImageId = 106002;
    // Progress reports of this mode show here; the others belong to the progress pane.
    static constexpr int32_t kShownMode = 1;
    // The room around the title, besides the spinner.
    static constexpr int32_t kTitleGap = 30;
    // The spinner's track: one turn a second in this many steps.
    static constexpr float kTurnMilliseconds = 1000.0f;
    static constexpr float kTurnSteps = 360.0f;

    CTZ2Busy();
    // Leaves the application's road; the widgets belong to their trees.
    ~CTZ2Busy() override;

    // The progress notices; answers 0 always, so a report is never stopped here.
    [[nodiscard]] int32_t OnCommand(uint32_t message, int64_t a, int64_t b) override;
    [[nodiscard]] int32_t OnCreate() override;
    // param: a gCString* title (empty or null: the standard title).
    [[nodiscard]] int32_t OnShowing(int32_t zero, int32_t redraw, int64_t param) override;
    [[nodiscard]] int32_t OnHidingVeto(int32_t animate, int32_t redraw, int64_t param) override;

    // Sets the spinner to the angle its track gives for the time passed, while the pane shows.
    void Turn();

    CStaticWidget* snapshot = nullptr; // the window behind the shown pane; the backdrop's tree owns it
    CRotaterWidget* spinner = nullptr; // the root's child

private:
    [[nodiscard]] int32_t Lay(int64_t param);

    int32_t registered = 0; // in the application's road
    int32_t framed = 0;     // the frame is drawn for the root's width
};
