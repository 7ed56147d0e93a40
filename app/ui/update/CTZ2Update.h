#pragma once
// CTZ2Update: the modal pane of the update check. Shown from the menu it shows the checking state and
// asks the backbone for the check; the answer shows either that the program is up to date or that a
// newer version exists, with the server's news and a button to the update page; a failed check
// shows the failed state. Closing the pane cancels a check still running.
//
// Addresses the server sent (the update page, a news item's "{link}") reach the system's opener
// only as http or https addresses.
#include <cstdint>

#include "app/ui/panes/CTZ2Pane.h"
#include "framework/core/gCArray.h"
#include "framework/core/gCString.h"

class CTZ2Checkbox;
class CTxWidget;
class CWidget;

class CTZ2Update : public CTZ2Pane {
public:
    static constexpr int32_t kResourceId = 107000;
    static constexpr int32_t kContentId = 107001;
    static constexpr int32_t kHeadlineId = 107010;
    static constexpr int32_t kMessageId = 107012;
    static constexpr int32_t kCloseButtonId = 107020;
    static constexpr int32_t kStatusLabelId = 107021;
    static constexpr int32_t kMarkerFirstId = 107030;
    static constexpr int32_t kMarkerSecondId = 107031;
    static constexpr int32_t kUpdatePageButtonId = 107040;
    static constexpr int32_t kOptionId = 50401;
    // The frame picture of the content area.
    static constexpr int32_t kFrameImageId = 4151;
    // The news items' link colour.
    static constexpr uint32_t kLinkColour = 0xFF394100u;
    // The status tint of the newer-version and the failed state.
    static constexpr uint32_t kNewerTint = 0xFFD3E842u;
    static constexpr uint32_t kFailedTint = 0xFFE85942u;
    static constexpr int32_t kTintOpacity = 120;
    // The close button's glow: its peak, and milliseconds per unit rising and falling.
    static constexpr float kGlowPeak = 80.0f;
    static constexpr float kGlowRise = 2.6f;
    static constexpr float kGlowFall = 3.6f;
    // How long a reply waits before it is shown, so the checking state does not flash by.
    static constexpr uint32_t kReplyPause = 1000;
    // A reply may hold a megabyte of news: the pane shows at most this many items, each cut to this
    // many characters, as far as they fit a window's height; the version in the headline is cut too,
    // and a link longer than any web address is no link.
    static constexpr int32_t kMaxNewsItems = 20;
    static constexpr int32_t kMaxNewsCharacters = 280;
    // An item keeps at most this many lines of its own (the server's line breaks), however few
    // characters they take.
    static constexpr int32_t kMaxNewsLines = 6;
    static constexpr int32_t kMaxVersionCharacters = 32;
    static constexpr int32_t kMaxLinkCharacters = 2048;
    // The window height the pane fits when it has no window.
    static constexpr int32_t kFallbackWindowHeight = 600;

    CTZ2Update();
    ~CTZ2Update() override;

    [[nodiscard]] int32_t OnCreate() override;
    // The check's answer (0xFF0F0000) and failure (0xFF0F0001); always 0.
    [[nodiscard]] int32_t HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;
    // param: the results (gCArray<gCString>*) a reply brought, or 0 for a check of the pane's own.
    [[nodiscard]] int32_t OnShowing(int32_t zero, int32_t redraw, int64_t param) override;
    [[nodiscard]] int32_t OnHidingVeto(int32_t animate, int32_t redraw, int64_t param) override;
    [[nodiscard]] int32_t OnHiding(int64_t param) override;
    [[nodiscard]] int32_t OnShown() override;

    // Presents one state: the results of a reply (at least two elements), else failed or checking.
    // 24 without the content area or its frame picture, or the frame drawing's code.
    [[nodiscard]] int32_t ShowState(const gCArray<gCString>* results, int32_t redraw, int32_t failed);
    // The close button's glow and the content's second effect at 0 at once.
    void ResetGlow();

    // The headline of the newer-version state: part 0 of the headline text, the product name (its
    // last two characters dropped when its last one is the version's first), a blank, the version,
    // part 1.
    static gCString NewerHeadline(const gCString& received, const gCString& version, const gCString& before,
                                  const gCString& product, const gCString& after);
    // A news item split into the text shown and its link: "words {address}" shows the words and links
    // the address without its last character; an item without '{' after its first character has no link.
    static void SplitNewsItem(const gCString& item, gCString* shown, gCString* link);
    // text cut to at most n characters (a pair of surrogates is not split), ending in an ellipsis
    // when it was longer.
    static gCString Shortened(const gCString& text, int32_t n);
    // text with every line break (CR LF, CR or LF) as one LF, cut after its first n lines, ending in
    // an ellipsis when it had more.
    static gCString FirstLines(const gCString& text, int32_t n);
    // The largest bottom edge of the content that keeps the pane inside the main window.
    int32_t MaxContentBottom() const;

    // Widget handlers; the user value is the pane.
    static int32_t OnKeyDown(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key);
    static int32_t OnCloseButtonHeartbeat(int64_t user, CWidget* button);
    static int32_t OnButtonDown(int64_t user, CWidget* button, CWidget** handledBy, const gCPoint* local);
    static int32_t OnNewsLinkDown(int64_t user, CWidget* item, CWidget** handledBy, const gCPoint* local);

    int32_t shownWithResults = 0;
    gCString updateUrl;
    int32_t closing = 0;
    int32_t updateAvailable = 0;
    int32_t replyArrived = 0;
    gCArray<CWidget*> newsWidgets; // owned by the content area
    CTZ2Checkbox* optionCheckbox = nullptr;
    // Widget 107012, found once: the news items made from its definition carry its id too.
    CTxWidget* messageWidget = nullptr;

private:
    // Runs heartbeats for the reply pause, so the pane's animations go on.
    void PauseForReply();
    // Opens a server-sent address, only as a web page.
    static void OpenAddress(const gCString& address);
    void RemoveNews();
};
