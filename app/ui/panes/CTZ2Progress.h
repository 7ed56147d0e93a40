#pragma once
// CTZ2Progress: the pane that shows a long operation's progress as a title, a percentage and a bar.
// Operations never talk to it: they make a progress report (gCProgress), whose notices travel the
// application-wide road, and this pane, registered there, shows itself for reports of mode 0, follows
// their fraction and hides when they end. While it is shown a snapshot of the window lies right
// behind it, over the rest of the interface.
#include <cstdint>

#include "app/ui/panes/CTZ2Pane.h"

class CImage;
class CStaticWidget;

class CTZ2Progress : public CTZ2Pane {
public:
    // The pane's resource, its widgets and pictures.
    static constexpr int32_t kResourceId = 106500;
    static constexpr int32_t kTitleId = 106501;
    static constexpr int32_t kPercentId = 106502;
    static constexpr int32_t kTrackId = 106510;
    static constexpr int32_t kTrackImageId = 106511;
    static constexpr int32_t kBarId = 106512;
    static constexpr int32_t kBarImageId = 106513;
    // Progress reports of this mode show here (mode 1 belongs to the busy pane).
    static constexpr int32_t kShownMode = 0;
    // The narrowest pane, and the room between the title and the percentage.
    static constexpr int32_t kMinimumWidth = 220;
    static constexpr int32_t kTitleGap = 30;
    // The bar lies this much inside its track, all edges together.
    static constexpr int32_t kTrackInset = 6;

    CTZ2Progress();
    // Leaves the application's road and frees the full-length bar; the widgets are the tree's.
    ~CTZ2Progress() override;

    // The progress notices; answers 0 to every message, so the road goes on to the next target.
    [[nodiscard]] int32_t OnCommand(uint32_t message, int64_t a, int64_t b) override;
    [[nodiscard]] int32_t OnCreate() override;
    // param: a gCString* title (empty or null: the standard title).
    [[nodiscard]] int32_t OnShowing(int32_t zero, int32_t redraw, int64_t param) override;
    [[nodiscard]] int32_t OnHidingVeto(int32_t animate, int32_t redraw, int64_t param) override;

    // Shows a fraction (clamped to 0..1) as a whole percentage and a bar; the fraction shown already
    // draws nothing. flush puts the pane on the screen at once.
    int32_t SetFraction(float value, int32_t flush);

    // Every key that reaches the root stops there.
    static int32_t OnKey(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key);

    CStaticWidget* snapshot = nullptr; // the window behind the shown pane; the backdrop's tree owns it
    CWidget* percentLabel = nullptr;
    CWidget* bar = nullptr;
    float fraction = 0.0f;
    CImage* barSource = nullptr; // the image cache's
    CImage* fullBar = nullptr;   // the bar drawn at full length; owned

private:
    // Sizes the pane to width and draws its frame, the track and the full-length bar for it.
    [[nodiscard]] int32_t Resize(int32_t width, CWidget* track);
    // The title, the width for it and an empty bar.
    [[nodiscard]] int32_t Lay(CWidget* track, int64_t param);

    int32_t registered = 0; // in the application's road
};
