#pragma once
// CTZ2Download: the pane through which the painter follows and drives the download of an update. It
// covers the whole main window with a blurred copy of it and shows the updater's status lines as a
// list of coloured entries (an entry may carry a web address it opens when clicked), a progress bar
// with a percentage, a two-part button and a help link. The button's left part runs the current
// step: ask for the download, then run the downloaded update (after the save prompt when the
// painting has unsaved changes), or, after a download that could not be verified, open the update
// page. Its right part closes the pane.
//
// The pane shows and hides itself at once (OnShowing and OnHidingVeto do the work and answer 2) and
// listens to the updater's notices that the backdrop passes on to its panes.
#include <cstdint>

#include "app/ui/panes/CTZ2Pane.h"
#include "framework/core/gCRect.h"
#include "framework/core/gCString.h"

class CMLTableWidget;
class CTimeStep;
class CTxWidget;
class CWidget;

// What a click on the button's action part does.
enum class eDownloadStep : int32_t { kDownload = 0, kRun = 1, kOpen = 2 };

class CTZ2Download : public CTZ2Pane {
public:
    static constexpr int32_t kResourceId = 60000;
    static constexpr int32_t kBackgroundId = 60001;
    static constexpr int32_t kListFrameId = 60200;
    static constexpr int32_t kListAreaId = 60201;
    static constexpr int32_t kTrackId = 60202;
    static constexpr int32_t kThumbId = 60204;
    static constexpr int32_t kButtonId = 60300;
    static constexpr int32_t kActionPartId = 60310;
    static constexpr int32_t kActionLabelId = 60311;
    static constexpr int32_t kCaptionId = 60313;
    static constexpr int32_t kTitleId = 60400;
    static constexpr int32_t kLinkId = 60401;
    static constexpr int32_t kLinkLineId = 60402;
    static constexpr int32_t kProgressGroupId = 60500;
    static constexpr int32_t kProgressCaptionId = 60502;
    static constexpr int32_t kPercentId = 60503;
    static constexpr int32_t kProgressBarId = 60504;
    // Pictures: the frame, the list paper, the track and the thumb.
    static constexpr int32_t kFrameImageId = 4151;
    static constexpr int32_t kListImageId = 60106;
    static constexpr int32_t kTrackImageId = 60203;
    static constexpr int32_t kThumbImageId = 9043;
    // Where the action part ends and the close part begins, in the button.
    static constexpr int32_t kPartDivide = 199;
    // The shade of the part not under the pointer; a fade moves one unit per 2 ms.
    static constexpr float kShade = 80.0f;
    static constexpr float kShadeInterval = 2.0f;
    // The list's thumb keeps this far from both ends of its track, and is never shorter than the
    // least height.
    static constexpr int32_t kThumbMargin = 5;
    static constexpr int32_t kThumbLeast = 10;
    static constexpr float kBlurRadius = 40.0f;
    // Entry colours.
    static constexpr uint32_t kBlack = 0xFF000000u;
    static constexpr uint32_t kRed = 0xFFFF0000u;
    static constexpr uint32_t kBusyColour = 0xFF800000u;

    CTZ2Download();
    ~CTZ2Download() override = default;

    // The notices of the updater and of the pane's table (see the message table of the .cpp); it
    // does not pass messages to HandleMessage or to the layout hook.
    [[nodiscard]] int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;
    // Binds the widgets, the tweens and the table. 24 without the button or a tween, 22 without an
    // overlay of the button or of the progress bar, or the table's insertion code.
    [[nodiscard]] int32_t OnCreate() override;
    // param non-zero: the download step does not ask the backbone for the download.
    [[nodiscard]] int32_t OnShowing(int32_t zero, int32_t redraw, int64_t param) override;
    [[nodiscard]] int32_t OnHidingVeto(int32_t animate, int32_t redraw, int64_t param) override;

    // ---- The button and its steps ----
    // A click released over the button at its local x: right of the action part closes, else the
    // current step runs while the action part takes clicks.
    [[nodiscard]] int32_t ClickButton(int32_t x);
    void SetInteractive(int32_t on);
    int32_t ResetHighlights(int32_t flush);
    // Shows fraction (0 to 1) of the bar done and the percentage; a fraction outside 0..1 fills the
    // bar no further than its ends, while the label shows the value sent.
    void SetProgress(float fraction, int32_t flush);
    [[nodiscard]] int32_t StartDownload();
    [[nodiscard]] int32_t RunUpdate();
    [[nodiscard]] int32_t SetOpenStep(const gCString& title, const gCString& target);
    [[nodiscard]] int32_t OnDownloadFinished();
    [[nodiscard]] int32_t ShowFailureLink();

    // ---- The entry list ----
    // text: the entry, then '|' and the web address it opens (only the first '|' separates; both
    // parts trimmed). 0, 22 without a table, or the table's code.
    [[nodiscard]] int32_t AddEntry(const gCString& text, uint32_t colour, int32_t flush);
    // Back to the one first entry; clears the pending run.
    [[nodiscard]] int32_t ResetList(int32_t flush);
    // Opens the link (null: openTarget), only as a web address: 0, 6 for anything else, or the
    // opener's code.
    [[nodiscard]] int32_t OpenLink(const gCString* link);
    // 2 when the click is consumed, 0 when the table handles it.
    [[nodiscard]] int32_t OnRowClick(int32_t column, int32_t row);
    int32_t SizeScrollThumb(int32_t flush);
    int32_t PlaceScrollThumb(int32_t flush);
    // The direct drag of the thumb (no capture, measured against the table's height).
    [[nodiscard]] virtual int32_t DragScrollThumb();
    // Escape restores the main window's size recorded at creation.
    virtual int32_t OnKeyDown(CWidget** handledBy, int32_t key);

    // The link of a row, or null.
    const char16_t* RowLink(int32_t row) const;
    // Splits an entry text at its first '|' into the text shown and the link, both trimmed.
    static void SplitEntry(const gCString& text, gCString* shown, gCString* link);

    // Widget handlers; the user value is the pane.
    static int32_t OnRootKeyDown(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key);
    static int32_t OnButtonDown(int64_t user, CWidget* button, CWidget** handledBy, const gCPoint* local);
    static int32_t OnButtonHeartbeat(int64_t user, CWidget* button);
    static int32_t OnLinkButtonDown(int64_t user, CWidget* link, CWidget** handledBy, const gCPoint* local);
    static int32_t OnThumbButtonDown(int64_t user, CWidget* thumb, CWidget** handledBy, const gCPoint* local);

    CMLTableWidget* table = nullptr;
    CWidget* button = nullptr;
    CWidget* thumb = nullptr;
    CTxWidget* buttonLabel = nullptr;
    CTxWidget* percentLabel = nullptr;
    CWidget* progressGroup = nullptr;
    CWidget* progressBar = nullptr;
    gCRect windowRect{};
    int32_t interactive = 0;
    eDownloadStep step = eDownloadStep::kDownload;
    gCString openTarget;
    gCString fontFace;
    int32_t noAutoStart = 0;
    int32_t runPending = 0;

private:
    CTimeStep* Tween(int32_t part) const;
    void BindBackground();
    void BindList();
    [[nodiscard]] int32_t BindButton();
    void BindLink();
    [[nodiscard]] int32_t BindProgress();
    [[nodiscard]] int32_t MakeTable();
};
