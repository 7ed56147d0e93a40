#pragma once
// CTZ2PaperControls: the modal pane in which the user changes the paper of one layer of the open
// painting (colour, grain, the grain dials, or a stored paper from the list). It covers the main
// window with a frosted copy of it and stacks three panels in the middle: the paper box (cells and
// preview), the settings box and the confirm bar. Edits stay in the pane's own record until the user
// confirms; then the layer takes the record, the document counts as changed and the pane's owner
// (the layer panel) redraws that layer's entry. Cancelling drops the edits.
#include <cstdint>

#include "app/ui/paper/CTZ2PaperPane.h"
#include "framework/core/gTextIds.h"

class CTZ2PaperControls : public CTZ2PaperPane {
public:
    static constexpr int32_t kResourceId = 100500;
    // The paper box: frame and buttons take this much height, each row of cells one cell pitch.
    static constexpr int32_t kPaperBoxFrame = 153;
    // Room kept free above and below the stacked panels, besides the box frame.
    static constexpr int32_t kWindowMargin = 110;
    // Gap between the stacked panels.
    static constexpr int32_t kPanelGap = 10;
    // Reported when the layer does not take the paper.

    CTZ2PaperControls();
    ~CTZ2PaperControls() override = default;

    [[nodiscard]] int32_t OnCreate() override;
    [[nodiscard]] int32_t HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value,
                                        int32_t isCommand) override;
    // Reads the layer's paper, builds the canvases, frosts the background, lays the panels out, lists
    // the papers and shows the pane itself: 2 (the base adds nothing), or the failing step's code.
    [[nodiscard]] int32_t OnShowing(int32_t zero, int32_t redraw, int64_t param) override;
    // Hides at once and gives up the large images: 2.
    [[nodiscard]] int32_t OnHidingVeto(int32_t animate, int32_t redraw, int64_t param) override;

    // Sends the record to the layer (which becomes the current layer), marks the document changed and
    // tells the owner. 0, or the layer's code (nothing else done then).
    [[nodiscard]] int32_t ApplyToLayer(int32_t flush);
    // Applies and hides; a failed apply is reported and the pane stays open with its edits.
    [[nodiscard]] int32_t ConfirmAndHide();

    // Rows of cells that fit a window of the given height beside the settings box and the bar (at
    // least 1), and the paper box height for that many rows.
    static int32_t RowsForWindow(int32_t windowHeight, int32_t settingsHeight, int32_t barHeight);
    static int32_t PaperBoxHeight(int32_t rows) { return rows * kCellPitchY + kPaperBoxFrame; }

    // Enter confirms, Escape cancels; the user value is the pane.
    static int32_t OnRootKeyDown(int64_t user, CWidget* w, CWidget** handledBy, int32_t key);

protected:
    [[nodiscard]] int32_t TargetPaperRows() override;
    [[nodiscard]] int32_t OnConfirmBar(int32_t rightHalf) override;

private:
    // Sizes the paper box to the window and stacks the three panels in the root's middle.
    [[nodiscard]] int32_t LayOutPanels();
};
