#pragma once
// CDebugInfoWidget: a developer panel laid over a window's widget tree that explains one widget: its
// name, id, type, event bits and handlers, flags, opacity and rectangles, warnings about why it might
// not get events or draw, and a list of its place in the hierarchy. Everything comes from the CWidget
// interface, so it works on any widget tree. Inspected widgets are not owned and must outlive it.
#include <cstdint>

#include "framework/core/CTimer.h"
#include "framework/core/gCArray.h"
#include "framework/core/gCString.h"
#include "framework/widgets/classes/CRoRectWidget.h"

class CBackdrop;
class CTableWidget;

constexpr int32_t kDebugInfoWidgetId = 0x5F44625F; // '_Db_'
constexpr uint32_t kDebugInfoFill = 0xFFA0A0B8u;

// Where a search stands.
enum eDebugSearchState : int32_t {
    kSearchBeforeCurrent = 0, // not yet past the current widget
    kSearchMatching = 1,      // every match now counts
    kSearchFound = 2,         // the current widget is the match
    kSearchStopped = 3,       // back at the current widget, or too deep
};

class CDebugInfoWidget : public CRoRectWidget {
public:
    CDebugInfoWidget();
    ~CDebugInfoWidget() override;

    [[nodiscard]] int32_t OnCommand(uint32_t message, int64_t a, int64_t b) override;
    [[nodiscard]] int32_t OnKeyDown(CWidget** handledBy, int32_t key) override;
    [[nodiscard]] int32_t OnLButtonDown(CWidget** handledBy, const gCPoint* local) override;

    [[nodiscard]] int32_t BuildLayout(CWidget* initial);
    [[nodiscard]] int32_t ShowWidgetInfo(CWidget* widget);
    [[nodiscard]] int32_t FillHierarchyList(CTableWidget* table, CWidget* widget);
    [[nodiscard]] int32_t AddDescendantRows(CWidget* widget, CTableWidget* table, gCString prefix, int32_t depth);
    [[nodiscard]] int32_t ShowWarnings(CWidget* widget);
    [[nodiscard]] int32_t AppendAncestorWarnings(CWidget* widget, CWidget* ancestor, gCString* text);
    [[nodiscard]] int32_t FindWidgetById(gCString text);
    [[nodiscard]] int32_t FindWidgetByName(gCString text);
    [[nodiscard]] int32_t SearchById(CWidget* node, int32_t id, int32_t depth);
    [[nodiscard]] int32_t SearchByName(CWidget* node, const gCString* upperText, int32_t depth);
    [[nodiscard]] int32_t AddField(int32_t id, const gCString* label, int32_t labelX, int32_t valueX, int32_t y,
                                   int32_t valueRight);
    [[nodiscard]] int32_t AddButton(int32_t id, gCString text, int32_t x, int32_t y, int32_t width, int32_t height);
    static int32_t OnButtonDown(int64_t user, CWidget* button, CWidget** handledBy, const gCPoint* local);
    static int32_t OnThumbDrag(int64_t user, CWidget* thumb, CWidget** handledBy, const gCPoint* local);

    // Closing takes the overlay out of the tree and releases the capture at once but deletes it
    // later, since the event that closes it is still running inside it.
    void Close();
    bool IsClosed() const { return closed; }
    // Deletes the overlays closed so far; the owner calls it outside any event of an overlay (its
    // heartbeat, or before it goes away). A new overlay also reclaims the closed ones.
    static void DeleteClosedOverlays();
    static int32_t ClosedOverlayCount();

    CWidget* currentWidget = nullptr;
    int32_t searchState = kSearchBeforeCurrent;
    CWidget* lastSelectedWidget = nullptr;
    CTimer clickTimer;

private:
    // The main window's root, or this overlay's own root when there is no main window.
    CWidget* SearchRoot();
    void SetFieldText(int32_t id, const gCString& text);
    [[nodiscard]] int32_t FinishSearch(const gCString& shownText);
    bool closed = false;
};

// The root's debug operation: with Control and Shift down, flashes the rollover widget while the
// primary button is held, then with Alt down opens the overlay over it and captures it. 0 when
// nothing was asked (or an overlay is already open), 2 otherwise (also after a failure, which a
// message box reports).
int32_t gOpenDebugOverlay(CBackdrop* root);
// The developer key's way in: the overlay over the widget under the pointer at once, without the
// flash and without Alt (a key with Alt held is the window system's). Answers as gOpenDebugOverlay.
int32_t gOpenDebugOverlayFromKey(CBackdrop* root);

// The colours of the text-edit field and the buttons, derived from the overlay colour.
uint32_t gDebugLighter(uint32_t colour);
uint32_t gDebugDarker(uint32_t colour);
