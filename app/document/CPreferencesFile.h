#pragma once
// CPreferencesFile: the user's working set-up kept from one run to the next in "Tintora.prs" (the
// tools and their settings, the colour, the window mode, the tablet settings, the pointer style, the
// panes' collapsed states and places, the recent paintings, the background colour, the unit setting,
// the input options and the stencil picker's names). The file is a bare sequence of chunks {u32 id,
// u64 payload length, payload}; the reader skips ids it does not know and needs none that it knows.
//
// The backbone is reached only through its messages; what the file keeps of the main window backdrop
// is reached through CPreferencesHost, so the backdrop and the small host of the application can both
// serve it.
#include <cstdint>
#include <vector>

#include "framework/core/gCString.h"

class gCCmdTarget;
class gCFPath;
class gCStream;

// The backdrop's share of the preferences. Getters of panes that may be missing answer false (and
// leave the out value alone) when the pane does not exist; the setters of such panes are called only
// after their getter answered true.
class CPreferencesHost {
public:
    // The panes whose collapsed state the file keeps.
    enum class Pane : int32_t {
        kColourPicker,
        kToolPicker,
        kMenuBar,
        kToolControls,
        kLayerStack,
        kToolbox,
    };

    virtual ~CPreferencesHost() = default;

    // Switches and options the backdrop keeps as plain numbers.
    virtual int32_t GetInterfaceSounds() const = 0;
    virtual void SetInterfaceSounds(int32_t on) = 0;
    virtual int32_t GetPaneAnimation() const = 0;
    virtual void SetPaneAnimation(int32_t on) = 0;
    // The tool the interface builder selects once the file is read.
    virtual int32_t GetToolToSelect() const = 0;
    virtual void SetToolToSelect(int32_t toolId) = 0;
    virtual int32_t GetUnitSetting() const = 0;
    virtual void SetUnitSetting(int32_t unit) = 0;
    virtual int32_t GetWheelOption() const = 0;
    virtual void SetWheelOption(int32_t option) = 0;
    // The ink and touch options also set the program-wide switches they stand for.
    virtual int32_t GetInkOption() const = 0;
    virtual void SetInkOption(int32_t option) = 0;
    virtual int32_t GetTouchOption() const = 0;
    virtual void SetTouchOption(int32_t option) = 0;
    // Setting the background colour redraws the backdrop.
    virtual uint32_t GetBackgroundColour() const = 0;
    virtual void SetBackgroundColour(uint32_t colour) = 0;

    // The main window: its whole-monitor option, its full-screen flag and the window's own
    // SetFullScreen (flags of ePlacement, -1 leaves a value open).
    virtual int32_t GetCoversWholeMonitor() const = 0;
    virtual void SetCoversWholeMonitor(int32_t option) = 0;
    virtual int32_t GetFullScreen() const = 0;
    virtual void SetFullScreen(int32_t flags, float width, float height, float x, float y, bool redraw) = 0;

    // The cursor manager, always there.
    virtual int32_t GetPlainPointer() const = 0;
    virtual void SetPlainPointer(int32_t plain) = 0;
    virtual int32_t GetAlternatePointer() const = 0;
    virtual void SetAlternatePointer(int32_t alternate) = 0;

    // The colour picker's slider mode (as stored: the picker checks its range).
    virtual bool GetColourPickerMode(int32_t* mode) const = 0;
    virtual void SetColourPickerMode(int32_t mode) = 0;
    // Whether a pane is collapsed; Collapse folds it at once, without animation.
    virtual bool GetCollapsed(Pane pane, int32_t* collapsed) const = 0;
    virtual void Collapse(Pane pane) = 0;
    // The backdrop's height in pixels.
    virtual int32_t GetBackdropHeight() const = 0;
    // The tool controls' root widget: its top edge and height in backdrop pixels, and its new top.
    virtual bool GetToolControlsFrame(int32_t* top, int32_t* height) const = 0;
    virtual void SetToolControlsTop(int32_t top) = 0;
    // The layer stack's root widget: the bottom edge of its frame, and the panel height it is given.
    virtual bool GetLayerStackBottom(int32_t* bottom) const = 0;
    virtual void SetLayerStackHeight(int32_t height) = 0;

    // The names the stencil picker lists; false without a stencil picker.
    virtual bool GetPickerStencilNames(std::vector<gCString>* names) const = 0;
    // The backdrop's own list of stencil names (those read at start).
    virtual std::vector<gCString> GetStencilNames() const = 0;
    virtual void AppendStencilName(const gCString& name) = 0;

    // The application's error message for a file that cannot be read on (the code and text 3000000012).
    virtual void ShowReadError(int32_t code) = 0;
};

class CPreferencesFile {
public:
    static constexpr const char16_t* kFileName = u"Tintora.prs";
    static constexpr const char16_t* kMakerFolder = u"Quillmoor Labs";
    // The product folder when the string table has no product text.
    static constexpr const char16_t* kDefaultProductFolder = u"Tintora 2";
    // Chunks longer than this are skipped unread: no setting comes near it, and a damaged length
    // must not make the reader hold a whole file in memory.
    static constexpr int64_t kMaxPayload = int64_t(1) << 20;

    // The chunk ids, in the order they are written.
    enum ChunkId : uint32_t {
        kChunkInterfaceSounds = 0xFF003013,
        kChunkPaneAnimation = 0xFF003094,
        kChunkCurrentTool = 0xFF003004,
        kChunkToolSettings = 0xFF003082,
        kChunkColour = 0xFF00301B,
        kChunkColourValue = 0xFF00308E,
        kChunkWholeMonitor = 0xFF003022,
        kChunkFullScreen = 0xFF003021,
        kChunkPressureBias = 0xFF00301F,
        kChunkPenPosition = 0xFF0030A0,
        kChunkColourPickerMode = 0xFF003020,
        kChunkPlainPointer = 0xFF003095,
        kChunkAlternatePointer = 0xFF003202,
        kChunkColourPickerCollapsed = 0xFF003096,
        kChunkToolPickerCollapsed = 0xFF003097,
        kChunkMenuBarCollapsed = 0xFF003099,
        kChunkToolControlsCollapsed = 0xFF00309A,
        kChunkToolControlsPosition = 0xFF00309E,
        kChunkLayerStackCollapsed = 0xFF003305,
        kChunkLayerStackBottom = 0xFF003306,
        kChunkToolboxCollapsed = 0xFF003A00,
        kChunkRecentMaximum = 0xFF003900,
        kChunkRecentPainting = 0xFF003901,
        kChunkBackgroundColour = 0xFF0030A1,
        kChunkUnitSetting = 0xFF003403,
        kChunkWheelOption = 0xFF003A02,
        kChunkInkOption = 0xFF003A01,
        kChunkTouchOption = 0xFF003A03,
        kChunkStencilName = 0xFF003700,
    };

    static constexpr int32_t kMaxRecentMaximum = 100;
    // Load's answer when there is no file to read.
    static constexpr int32_t kNoFile = 2;

    CPreferencesFile(gCCmdTarget& backbone, CPreferencesHost& host) : backbone_(backbone), host_(host) {}

    // Reads the file and applies what it holds: kNoFile when it cannot be opened (the first run), else 0,
    // also after a read error or without an application-data folder.
    [[nodiscard]] int32_t Load();
    // Writes the file from the live objects: 0, or the code of the first failure. The new file
    // replaces the old one only when it was written whole.
    [[nodiscard]] int32_t Save();

    // Applies the chunks of a stream from its position to its end: 0, or the code of a read error
    // on a chunk id (reported through the host first).
    [[nodiscard]] int32_t Apply(gCStream& stream);
    // Writes every chunk to the stream: 0, or the code of the first failure.
    [[nodiscard]] int32_t Write(gCStream& stream);

    // The file's path: 0, or the code of the missing application-data folder. With createFolders the
    // two folders above the file are made when missing (their code on failure).
    [[nodiscard]] static int32_t GetLocation(gCFPath* out, bool createFolders);

private:
    // One chunk whose payload is in memory.
    void ApplyChunk(uint32_t id, gCStream& payload);
    void ApplyToolSettings(gCStream& payload);
    void ApplyToolControlsPosition(float fraction);
    [[nodiscard]] int32_t WriteToolSettings(gCStream& stream);
    [[nodiscard]] int32_t WritePanes(gCStream& stream);
    [[nodiscard]] int32_t WriteRecentPaintings(gCStream& stream);

    gCCmdTarget& backbone_;
    CPreferencesHost& host_;
};
