#pragma once
// CTZ2PanelHost: what the panels (colour, layers, paper, stencils) ask of the main window they live
// in: its other panes, its popup menus and text prompt, the panes it makes on demand, the hidden
// interface, the new-painting settings and the stencil commands. The main window's backdrop
// implements it and hands itself to every pane it makes (CTZ2Pane::SetPanelHost); a pane made on its
// own finds the host of the root it hangs in. Without a host the panels skip what needs one.
//
// The texts and the error boxes of the panels need no host: they come from the application.
#include <cstdint>
#include <vector>

#include "framework/core/gCPoint.h"
#include "framework/core/gCString.h"

// User-interface target, command, posted from the thread that heard an opener's late answer: the
// failures heard so far are told (CTZ2PanelHost::TellLateOpenerFailures). Value: 0. Answer: 0.
constexpr uint32_t kMsgTellLateOpenerFailures = 0xFF0010A9;

class CStringPrompt;
class CTZ2Pane;
class CTZ2PopupManager;
class CWidget;
class gCFRef;

class CTZ2PanelHost {
public:
    // The panes the panels look at beside themselves.
    enum class ePanel : int32_t {
        kColourPicker,
        kToolPicker,
        kToolbox,
        kLayerStack,
        kPaperControls,
        kTraceControls,
        kGrainPicker,
        kMenuBar,
    };
    // The canvas view's widget id in the main window's tree.
    static constexpr int32_t kCanvasViewId = 5;

    virtual ~CTZ2PanelHost() = default;

    // ---- Panes, menus, prompt (null: not made) ----
    virtual CTZ2Pane* FindPanel(ePanel panel) const = 0;
    virtual CTZ2PopupManager* GetPopupManager() const = 0;
    virtual CStringPrompt* GetStringPrompt() const = 0;

    // ---- The hidden interface ----
    virtual bool IsInterfaceHidden() const = 0;
    // A pane shown while the interface is hidden comes back with it.
    virtual int32_t AddHiddenPane(CTZ2Pane* pane) = 0;
    virtual int32_t HideOrRestorePanes(int32_t restore, int32_t animate, int32_t flush) = 0;

    // ---- Panes made on demand: 0, or the code that kept them from showing ----
    [[nodiscard]] virtual int32_t ShowLayerInfo(int32_t layer, CTZ2Pane* owner, int32_t x, int32_t y) = 0;
    [[nodiscard]] virtual int32_t ShowLayerInfoList(int32_t layer, CTZ2Pane* owner, int32_t x, int32_t y) = 0;
    [[nodiscard]] virtual int32_t ShowLayerTransformPanel(int32_t layer) = 0;
    [[nodiscard]] virtual int32_t ShowFrisketPicker() = 0;
    // press: where the press that opens it went down, in the anchor's coordinates (null: the pointer
    // now); the well follows that press from there.
    [[nodiscard]] virtual int32_t ShowFloatingColour(CWidget* anchor, int32_t value, CTZ2Pane* owner,
                                                     const gCPoint* press = nullptr) = 0;
    [[nodiscard]] virtual int32_t LoadTracingImage() = 0;

    // ---- The new painting ----
    virtual int32_t GetUnitSetting() const = 0;
    virtual void SetUnitSetting(int32_t unit) = 0;
    // Whether the painting was changed when the save-first prompt came up for the new painting.
    virtual int32_t GetModifiedAtSavePrompt() const = 0;
    virtual void SetModifiedAtSavePrompt(int32_t modified) = 0;
    // Forgets the command that waited for the save-first question.
    virtual void ClearPendingAction() = 0;

    // ---- Stencils ----
    virtual CWidget* AddStencilFromFile(const gCFRef* file, int32_t flag, int32_t x, int32_t y) = 0;
    virtual CWidget* AddStencil(int32_t x, int32_t y) = 0;
    virtual int32_t ApplyToAllStencils(int32_t shown) = 0;
    // The stencil's place in the stencil manager's list, -1 when it holds no such stencil.
    virtual int32_t StencilIndexOf(const CWidget* stencil) const = 0;
    // While a stencil dragged out of the picker is being placed (the next stencil's place follows it).
    virtual void SetPlacingNewStencil(int32_t placing) = 0;
    // The stencil names read from the preferences.
    virtual std::vector<gCString> GetStencilNames() const = 0;
    // The command of the view menu's row 3000000321, which the colour picker's popup row of that id
    // and the S key without Ctrl run too: it does nothing.
    int32_t EmptyCommand321() { return 0; }

    // ---- From the application, for every panel ----
    // The text of a string id of the application's table; empty without an application.
    static gCString AppText(int64_t id);
    // The application's error box (code, detail text); nothing without an application.
    static void ShowFatalMessage(int32_t code, const gCString& detail);
    static void ShowFatalMessage(int32_t code, int64_t textId) { ShowFatalMessage(code, AppText(textId)); }
    // A string-file text followed by the file it is about on a line of its own: every report of a
    // file that could not be read or written names it.
    static gCString TextNamingFile(int64_t textId, const gCString& file);
    // A tracing image that could not be loaded (the file named). One too large for a tracing image
    // (12) is a refusal that tells its sides (read from the file's header when not given, width and
    // height 0) and the tracing image's limits.
    static void ShowTracingNotLoaded(int32_t code, const gCString& file, int32_t width = 0, int32_t height = 0);
    // Why a picture could not be used, from the code its read ended with, in the painter's words: damaged or
    // of a kind not read (6, 17, 25), its read taking too long (7), needing more memory than a picture may
    // take (5); empty for any other code.
    static gCString PictureFailureReason(int32_t code);
    // A picture the painter chose that a road could not use: the road's text, why (PictureFailureReason) and
    // the file on a line of its own. With a reason it is a refusal (nothing in the program failed: the
    // picture is damaged, slow or too demanding); any other code goes to the framework's error box.
    static void ShowPictureNotUsed(int32_t code, int64_t textId, const gCString& file);
    // A picture refused by one of the program's limits: the text (its "%1" and "%2" the picture's
    // width and height) and the file on a line of its own, when given, in the framework's box under
    // its caption, without a result code's text: nothing failed.
    static void ShowSizeRefusal(int64_t textId, int32_t width, int32_t height, const gCString& file = gCString());
    // The framework's error box with a string-file text as the detail (and the file it is about on
    // a line of its own, when given).
    static void ReportError(int32_t code, int64_t textId, const gCString& file = gCString());
    // The one way a path or an address goes to the desktop. What the desktop itself could not do is
    // told here, the same on every road, under the caption of code 10 ("Not available"), and 0 is
    // returned so that the caller shows nothing more: a missing opener (the text noOpenerText, which
    // names it and its package, then the target on a line of its own) and an opener that ran and
    // could not open the target (text 3100020303, which names the target). When named is given it
    // stands in the target's place (a text that names the target and more, such as where help is).
    // Any other failure (the target missing, no memory) is returned, for the caller to report.
    // An opener still busy when the call returns (a cold desktop takes its time) is heard out
    // without holding the window up: a failure it answers later is told the same way, once the
    // message loop delivers kMsgTellLateOpenerFailures.
    [[nodiscard]] static int32_t OpenOnDesktop(const gCString& target, int64_t noOpenerText,
                                               const gCString& named = gCString());
    // Tells the failures that openers answered late (UI thread; the backdrop's answer to
    // kMsgTellLateOpenerFailures).
    static void TellLateOpenerFailures();
    // The image open dialog of new from image and the tracing image: every read-write image type and
    // all image files, the latter selected. The dialog's code.
    [[nodiscard]] static int32_t AskImageFile(gCFRef* file);

    // The host a root implements, or null.
    static CTZ2PanelHost* Of(CWidget* root);

private:
    // Without the desktop's opener nothing can be handed to the desktop: the error box says so with
    // the text of textId, then what was to be opened; true then. False, and nothing shown, while the
    // opener is there.
    static bool ReportMissingOpener(int64_t textId, const gCString& named);
    // The box of an opener that ran and could not open the target (text 3100020303).
    static void ReportOpenerFailed(const gCString& target, const gCString& named);
};
