/*
 * Builds and runs a debugging overlay that explains one widget: its flags and events as labelled
 * fields, warnings about it and its ancestors, and a table of its ancestors, itself and its
 * descendants. Both openers find the widget under the pointer, and OpenOverlayOver inserts a
 * CDebugInfoWidget into the root, runs BuildLayout and captures it. BuildLayout creates child
 * widgets with fixed ids, which later code finds again with FindById; FillHierarchyList and
 * ShowWidgetInfo fill them. The find buttons run a two-pass search starting after currentWidget.
 * Close detaches the overlay and queues it in a static list that the next constructor empties.
 */
#include "framework/widgets/overlay/CDebugInfoWidget.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <vector>

#include "framework/core/gFourCC.h"
#include "framework/core/gResult.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CWindowBase.h"
#include "framework/shell/gCAppGuards.h"
#include "framework/widgets/classes/CTxEdWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/core/gWhileButtonHeld.h"
#include "framework/widgets/core/CCoWidget.h"
#include "framework/widgets/effects/CWidgetEffectBorder.h"
#include "framework/widgets/effects/CWidgetEffectCutout.h"
#include "framework/widgets/effects/CWidgetEffectShadow.h"
#include "framework/widgets/tables/CTableWidget.h"
#include "framework/widgets/tables/gTableMessages.h"

namespace {

constexpr int32_t kEscapeKey = 27;
constexpr uint32_t kMsgPressOutside = 0xF0000005u;
// Two clicks on the same row within this many milliseconds re-root the hierarchy list at that
// row's widget.
constexpr uint32_t kDoubleSelectMs = 500;
// Ancestor walks, descendant listing and searches all stop past this depth, so a parent chain that
// loops back on itself still ends.
constexpr int32_t kMaxDepth = 100;
// Smallest scroll thumb height in pixels, so a long list still leaves a thumb that can be grabbed.
constexpr int32_t kMinThumb = 10;
const char* const kRecursionText = "*** Possible recursion error: Depth greater than 100 ***";
// Every overlay carries this name, and OverlayTarget counts a widget as an open overlay only when
// it has both the overlay id and this name.
const char* const kOverlayName = "CBackdrop Info Widget for Debugging.";
// The flash alternates between this colour and kDebugInfoFill, switching every kFlashMs.
constexpr uint32_t kFlashDark = 0xFF404030u;
constexpr uint32_t kFlashMs = 250;

// Ids of the overlay's child widgets, read back with FindById by the event handlers and by
// SetFieldText.
constexpr int32_t kIdEdit = int32_t(gFourCC("txed"));
constexpr int32_t kIdById = int32_t(gFourCC("byID"));
constexpr int32_t kIdByName = int32_t(gFourCC("byNM"));
constexpr int32_t kIdAssert = int32_t(gFourCC("Asst"));
constexpr int32_t kIdNote = int32_t(gFourCC("note"));
constexpr int32_t kIdBar = int32_t(gFourCC("scrl"));
constexpr int32_t kIdThumb = int32_t(gFourCC("grip"));
constexpr int32_t kIdTable = int32_t(gFourCC("tabl"));

// Overlays closed from inside their own events, waiting to be deleted outside them.
std::vector<CDebugInfoWidget*>& ClosedOverlays()
{
    // A function-local static, built on first use and shared by every overlay.
    static std::vector<CDebugInfoWidget*> list;
    return list;
}

// vsnprintf cuts output longer than 255 characters and always terminates the buffer, so long names
// are shortened, not overrun.
gCString Format(const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return gCString::FromNarrow(buffer);
}

gCString Text(const char* text) { return gCString::FromNarrow(text); }

bool Utf8Equals(const gCString& s, const char* text) { return s.ToUtf8() == text; }

// The id in decimal and hex, e.g. id 255 gives " 255,  (0x0FF)".
gCString IdText(const CWidget* w) { return Format(" %d,  (0x0%X)", w->GetID(), uint32_t(w->GetID())); }

// A row of the list and the subject of an ancestor warning: prefix, the quoted name, the id.
gCString RowText(const gCString& prefix, const CWidget* w)
{
    return prefix + Text("\"") + w->GetName() + Text("\"  - ID = ") + IdText(w);
}

gCString TrueFalse(int32_t value) { return Text(value ? " True" : " False"); }

// One character per handler index, "+" when a handler is set and "o" when not, e.g. key down set
// and key up empty gives "+o".
gCString Handlers(const CWidget* w, std::initializer_list<int32_t> indexes)
{
    gCString out;
    for (int32_t i : indexes) (void)out.Append(Text(w->GetHandler(i) ? "+" : "o"));
    return out;
}

gCString EventText(const CWidget* w, uint32_t bit, std::initializer_list<int32_t> handlers)
{
    return Text((w->GetEventMask() & bit) ? " True " : " False ") + Handlers(w, handlers);
}

gCString RectText(const gCRect& r)
{
    return Format(" ( %d, %d ),  ( %d, %d)", r.left, r.top, r.right, r.bottom);
}

// True when r reaches past any edge of other; a rect that only touches an edge counts as inside.
bool NotInside(const gCRect& r, const gCRect& other)
{
    return r.left < other.left || r.right > other.right || r.top < other.top || r.bottom > other.bottom;
}

// Ancestors, parent first; false when there are more than the depth limit (the list then holds
// one more than the limit).
bool CollectAncestors(const CWidget* w, std::vector<CWidget*>& out)
{
    // Nearest first, so callers walk the list backward to print from the top of the tree down.
    for (CWidget* a = w->parent; a; a = a->parent) {
        out.push_back(a);
        if (int32_t(out.size()) > kMaxDepth) return false;
    }
    return true;
}

// Applies map to the channels at shifts 0, 8 and 16 and keeps the top byte; only the low byte of
// each result is kept, so a value outside 0 to 255 wraps.
uint32_t MapChannels(uint32_t colour, int32_t (*map)(int32_t))
{
    uint32_t out = colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) out |= uint32_t(map(int32_t((colour >> shift) & 0xFF)) & 0xFF) << shift;
    return out;
}

// A cutout edge as the overlay's boxes use it, attached as an overlay effect; with opaqueWhile the
// widget's opaque flag is set only while the effect is attached.
int32_t AttachCutout(CWidget* w, float radius, bool opaqueWhile)
{
    auto* cutout = new CWidgetEffectCutout();
    if (!cutout) return kResultNoMemory;
    (void)cutout->SetRadius(radius, 0);
    (void)cutout->SetOpacity(180, 0);
    if (opaqueWhile) w->SetOpaque(1);
    const int32_t rc = w->AttachEffectOverlay(cutout, 0, 0);
    // The flag ends at 0 whatever it was before the call.
    if (opaqueWhile) w->SetOpaque(0);
    return rc;
}

// Inserts child into parent; a child the parent did not take is deleted.
int32_t Insert(CWidget* parent, CWidget* child)
{
    if (int32_t rc = parent->InsertChild(child, 0)) {
        delete child;
        return rc;
    }
    return 0;
}

// A box with an OK button, owned by the main window when there is one.
void ShowMessage(const gCString& text)
{
    // Without an app the box has no owner window.
    CAppBase* app = CAppBase::Get();
    (void)platform::MessageBoxes::Get().Show(app ? app->MainWindowHandle() : nullptr, text.ToUtf8(), "Message",
                                             platform::MessageBoxes::kOk);
}

// A shown label at (x, y) that the caller must insert; an empty text skips SetText entirely.
CTxWidget* MakeLabel(float points, const gCString& text, int32_t x, int32_t y)
{
    auto* label = new CTxWidget();
    if (!label) return nullptr;
    (void)label->SetPointSize(points, 0, 0);
    label->SetShown(1, 0);
    if (!text.IsEmpty()) (void)label->SetText(text, 1, 0);
    (void)label->SetPosition(x, y, 0);
    return label;
}

} // namespace

// Moves each channel 80/256 of the way toward 256 and keeps alpha, e.g. 0 becomes 80 and 200
// becomes 200 + (56 x 80 >> 8) = 217; 255 stays 255.
uint32_t gDebugLighter(uint32_t colour)
{
    return MapChannels(colour, [](int32_t c) { return c + (((256 - c) * 80) >> 8); });
}

// Moves each channel about 80/256 of the way toward 1 and keeps alpha, e.g. 200 becomes 200 +
// (-15920 >> 8) = 200 - 63 = 137; 0 and 1 stay as they are.
uint32_t gDebugDarker(uint32_t colour)
{
    // The shift rounds the negative step toward minus infinity.
    return MapChannels(colour, [](int32_t c) { return c + (((1 - c) * 80) >> 8); });
}

CDebugInfoWidget::CDebugInfoWidget()
{
    // Each new overlay first deletes the ones closed before it, so the queue does not grow from
    // one opening to the next.
    DeleteClosedOverlays();
    eventMask = 0xFFFFFFFFu;
    SetID(kDebugInfoWidgetId);
    (void)SetName(Text(kOverlayName));
    (void)SetRadius(0.0f, 1, 1);
    (void)SetBorderColour(0xFF000000u, 1, 1);
    (void)SetBorderWidth(2.5f, 1, 1);

    if (CTxWidget* title = MakeLabel(18.0f, gCString(), 0, 0)) {
        title->SetColour(0xFFE0E0FFu, 0);
        (void)title->SetText(Text("Debugging Information for CWidgets"), 1, 0);
        title->GetPlacement()->xcnt = 1;
        title->GetPlacement()->ypos = 1.0f;
        (void)Insert(this, title);
        (void)SetTitleBarHeight(25.0f, 1, 1);
    }
    if (auto* shadow = new CWidgetEffectShadow()) {
        (void)shadow->SetOpacity(100, 0);
        (void)shadow->SetOffset(gCPoint{5, 5}, 0);
        (void)AttachEffectUnder(shadow, 0, 0);
    }
}

CDebugInfoWidget::~CDebugInfoWidget()
{
    // Removes this from the queue so the queue never keeps a pointer to an overlay deleted by
    // other code.
    auto& list = ClosedOverlays();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void CDebugInfoWidget::DeleteClosedOverlays()
{
    // The list is swapped out before deleting because each destructor erases itself from
    // ClosedOverlays, which would otherwise change the vector while it is walked.
    std::vector<CDebugInfoWidget*> list;
    list.swap(ClosedOverlays());
    for (CDebugInfoWidget* w : list) delete w;
}

int32_t CDebugInfoWidget::ClosedOverlayCount() { return int32_t(ClosedOverlays().size()); }

// Searches, capture release in Close and the in-root check of ShowWidgetInfo all start from here:
// the main backdrop when there is one, else the root of this overlay's tree.
CWidget* CDebugInfoWidget::SearchRoot()
{
    if (CBackdrop* root = gMainBackdrop()) return root;
    return GetRoot();
}

// ---------------------------------------------------------------- layout

int32_t CDebugInfoWidget::AddField(int32_t id, const gCString* label, int32_t labelX, int32_t valueX, int32_t y,
                                   int32_t valueRight)
{
    // Each field is two labels: a caption, and a value label with the given id that is 15 high and
    // valueRight - valueX wide with fit-to-text off, so SetFieldText can change its text without
    // changing its width.
    CTxWidget* name = MakeLabel(12.0f, *label, labelX, y);
    if (!name) return kResultNoMemory;
    if (int32_t rc = Insert(this, name)) return rc;

    CTxWidget* value = MakeLabel(12.0f, gCString(), valueX, y);
    // A failure from here on leaves the caption already inserted in the overlay.
    if (!value) return kResultNoMemory;
    value->SetFitToText(0);
    (void)value->SetSize(valueRight - valueX, 15, 0);
    value->SetID(id);
    if (int32_t rc = Insert(this, value)) return rc;
    return AttachCutout(value, 1.7f, true);
}

int32_t CDebugInfoWidget::AddButton(int32_t id, gCString text, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // A button is an opaque CCoWidget whose caption, border overlay and shadow are all added
    // inside it.
    auto* button = new CCoWidget();
    if (!button) return kResultNoMemory;
    button->SetOpaque(1);
    button->SetShown(1, 0);
    (void)button->SetPosition(x, y, 0);
    (void)button->SetSize(width, height, 0);
    button->EnableEvents(eLButtonEvent, 0);
    // The overlay's address travels as the integer user value and is cast back in OnButtonDown;
    // the button is a child of the overlay, so the overlay is there whenever the button is.
    button->SetLButtonDownHandler(&CDebugInfoWidget::OnButtonDown, int64_t(reinterpret_cast<intptr_t>(this)));
    uint32_t colour = kDebugInfoFill;
    button->SetColour(gDebugDarker(*GetColour(&colour)), 0);
    button->SetID(id);
    if (int32_t rc = Insert(this, button)) return rc;

    CTxWidget* caption = MakeLabel(12.0f, gCString(), 0, 0);
    if (!caption) return kResultNoMemory;
    caption->SetColour(0xFFFFFFFFu, 0);
    caption->SetActive(0); // presses fall through to the button
    (void)caption->SetText(text, 1, 0);
    caption->GetPlacement()->xcnt = 1;
    caption->GetPlacement()->ypos = 0.0f;
    if (Insert(button, caption)) return kResultNoMemory;

    auto* border = new CWidgetEffectBorder();
    if (!border) return kResultNoMemory;
    if (int32_t rc = button->AttachEffectOverlay(border, 0, 0)) return rc;
    auto* shadow = new CWidgetEffectShadow();
    if (!shadow) return kResultNoMemory;
    (void)shadow->SetRadius(2.0f, 0);
    (void)shadow->SetOffset(gCPoint{2, 2}, 0);
    (void)shadow->SetOpacity(160, 0);
    return button->AttachEffectUnder(shadow, 0, 0);
}

int32_t CDebugInfoWidget::BuildLayout(CWidget* initial)
{
    // BuildLayout must run after the overlay is sized, since every position below comes from W and
    // H.
    const int32_t W = GetWidth();
    const int32_t H = GetHeight();
    // M is half and T a third of the width; at 600 wide, T is 200, so the three field columns put
    // their captions at 10, 220 and 420 and their values at 106, 306 and 516.
    const int32_t M = W / 2;
    const int32_t T = W / 3;

    CTxWidget* find = MakeLabel(12.0f, Text("Find Widget:"), 10, 30);
    if (!find) return kResultNoMemory;
    if (int32_t rc = Insert(this, find)) return rc;

    auto* edit = new CTxEdWidget();
    if (!edit) return kResultNoMemory;
    edit->SetShown(1, 0);
    (void)edit->SetPointSize(12.0f, 0, 0);
    uint32_t colour = kDebugInfoFill;
    edit->SetColour(gDebugLighter(*GetColour(&colour)), 0);
    (void)edit->SetPosition(100, 30, 0);
    (void)edit->SetSize(W - 310, 15, 0);
    edit->SetOpaque(1);
    edit->SetID(kIdEdit);
    if (int32_t rc = Insert(this, edit)) return rc;
    // The edit's opaque flag stays set from above, so its cutout is attached without the toggle
    // that fields use.
    if (int32_t rc = AttachCutout(edit, 1.7f, false)) return rc;

    if (int32_t rc = AddButton(kIdById, Text("By ID"), W - 200, 30, 50, 15)) return rc;
    if (int32_t rc = AddButton(kIdByName, Text("Name"), W - 140, 30, 50, 15)) return rc;
    if (int32_t rc = AddButton(kIdAssert, Text("Assert"), W - 60, 30, 50, 15)) return rc;

    // Each id is four characters that gFourCC packs into the value label's id; ShowWidgetInfo
    // fills the labels using the same four-character codes.
    struct Field {
        const char* id;
        const char* label;
        int32_t labelX, valueX, y, valueRight;
    };
    const Field fields[] = {
        {"name", "Resource Name:", 10, 130, 55, W - 10},
        {"rsid", "Resource ID:", 10, 130, 72, M + 60},
        {"wgty", "Widget Type:", M + 120, W - 84, 72, W - 10},
        {"evky", "E Key:", 10, T - 94, 97, T - 20},
        {"evtm", "E Timer:", T + 20, 2 * T - 94, 97, 2 * T - 20},
        {"evhb", "E Heart:", 2 * T + 20, W - 84, 97, W - 10},
        {"evbl", "E L Button:", 10, T - 94, 114, T - 20},
        {"evbm", "E M Button:", T + 20, 2 * T - 94, 114, 2 * T - 20},
        {"evbr", "E R Button:", 2 * T + 20, W - 84, 114, W - 10},
        {"evmm", "E Mouse Move:", 10, T - 94, 131, T - 20},
        {"evms", "E Message:", T + 20, 2 * T - 94, 131, 2 * T - 20},
        {"rend", "RenderProc:", 2 * T + 20, W - 84, 131, W - 10},
        {"flvs", "Visible:", 10, T - 94, 156, T - 20},
        {"flip", "Stay In Parent:", T + 20, 2 * T - 94, 156, 2 * T - 20},
        {"flgf", "Can Get Focus:", 2 * T + 20, W - 84, 156, W - 10},
        {"flac", "Active:", 10, T - 94, 173, T - 20},
        {"flpo", "Prop Opacity:", T + 20, 2 * T - 94, 173, 2 * T - 20},
        {"flob", "Opaque Blit:", 2 * T + 20, W - 84, 173, W - 10},
        {"inop", "Opacity:", 10, T - 94, 190, T - 20},
        {"inot", "Opac Thresh:", T + 20, 2 * T - 94, 190, 2 * T - 20},
        {"fldb", "Direct Blit:", 2 * T + 20, W - 84, 190, W - 10},
        {"crpr", "Client Area:", 10, 90, 215, M - 20},
        {"crbk", "Area Backdrop:", M + 10, M + 100, 215, W - 10},
    };
    for (const Field& f : fields) {
        const gCString label = Text(f.label);
        const int32_t id = int32_t(gFourCC(f.id[0], f.id[1], f.id[2], f.id[3]));
        if (int32_t rc = AddField(id, &label, f.labelX, f.valueX, f.y, f.valueRight)) return rc;
    }

    CTxWidget* note = MakeLabel(12.0f, gCString(), 10, 240);
    if (!note) return kResultNoMemory;
    note->SetColour(0xFFFF0000u, 0);
    (void)note->SetWrap(1, 0, 0);
    note->SetFitToText(0);
    (void)note->SetSize(W - 20, 45, 0);
    note->SetID(kIdNote);
    if (int32_t rc = Insert(this, note)) return rc;
    if (int32_t rc = AttachCutout(note, 1.7f, true)) return rc;
    Flush();

    // The scroll bar sits to the right of the table with the same top (290) and height (H - 300);
    // its thumb starts at full height until the first row-change message resizes it.
    auto* bar = new CCoWidget();
    if (!bar) return kResultNoMemory;
    (void)bar->SetSize(16, H - 300, 0);
    (void)bar->SetPosition(W - 26, 290, 0);
    bar->SetShown(1, 0);
    bar->SetColour(0x50606080u, 0);
    bar->SetID(kIdBar);
    // The bar has not been inserted yet, so it is deleted here; after a successful Insert only the
    // overlay holds it.
    if (int32_t rc = AttachCutout(bar, 2.0f, false)) {
        delete bar;
        return rc;
    }
    if (int32_t rc = Insert(this, bar)) return rc;
    bar->EnableEvents(eMouseMoveEvent | eLButtonEvent | eMButtonEvent | eRButtonEvent | eWheelEvent, 0);

    auto* thumb = new CCoWidget();
    if (!thumb) return kResultNoMemory;
    (void)thumb->SetSize(16, H - 300, 0);
    (void)thumb->SetPosition(0, 0, 0);
    thumb->SetShown(1, 0);
    thumb->SetColour(0x706090FFu, 0);
    thumb->SetID(kIdThumb);
    if (int32_t rc = Insert(bar, thumb)) return rc;
    thumb->SetKeepInParent(1);

    auto* table = new CTableWidget();
    if (!table) return kResultNoMemory;
    for (CTextRenderer* r : {&table->textRenderer, &table->selectedTextRenderer}) {
        r->size = 12.0f;
        r->pixelSize = 0;
    }
    table->SetColour(0xFF9898B8u, 0);
    table->SetEvenRowColour(0xFF9898C0u, 0);
    (void)table->SetTextShadow(0);
    table->SetSelectable(1);
    (void)table->SetMultiSelect(0, 0);
    table->EnableEvents(0xFFFFFFFFu, 0);
    table->SetOpaque(1);
    table->SetID(kIdTable);
    if (int32_t rc = AttachCutout(table, 2.0f, false)) {
        delete table;
        return rc;
    }
    if (int32_t rc = Insert(this, table)) return rc;
    // OnCommand handles the table's row, scroll and selection messages for the overlay.
    table->listener = this;
    (void)table->SetSize(W - 38, H - 300, 0);
    (void)table->SetPosition(10, 290, 0);
    table->SetShown(1, 0);

    // The thumb's handler gets the table as its user value, which can only be set once the table
    // exists; OnThumbDrag casts it back.
    thumb->SetLButtonDownHandler(&CDebugInfoWidget::OnThumbDrag, int64_t(reinterpret_cast<intptr_t>(table)));

    if (int32_t rc = FillHierarchyList(table, initial)) return rc;
    Flush();
    return ShowWidgetInfo(initial);
}

// ---------------------------------------------------------------- information

void CDebugInfoWidget::SetFieldText(int32_t id, const gCString& text)
{
    // An id that is missing or is not a text widget is skipped without error.
    if (auto* field = dynamic_cast<CTxWidget*>(FindById(id))) (void)field->SetText(text, 0, 0);
}

int32_t CDebugInfoWidget::ShowWidgetInfo(CWidget* widget)
{
    // currentWidget is set even to null; it is where the find buttons' next search resumes.
    currentWidget = widget;
    if (!widget) return 0;
    const CWidget& w = *widget;

    const uint32_t type = w.GetTypeCode();
    // The type code's four bytes as characters, high byte first, after a space, e.g. code
    // 0x41424344 shows " ABCD".
    const char typeText[6] = {' ', char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};

    gCString blit = TrueFalse(w.directBlit);
    // With direct blit on, "***" marks that some ancestor carries an overlay effect; the walk goes
    // nearest first and stops at the first one found.
    if (w.directBlit) {
        for (const CWidget* a = w.parent; a; a = a->parent) {
            if (std::any_of(std::begin(a->effectsOverlay), std::end(a->effectsOverlay),
                            [](const CWidgetEffectBase* e) { return e != nullptr; })) {
                (void)blit.Append(Text("  ***"));
                break;
            }
        }
    }

    // The parent's frame is converted into the parent's local coordinates so it can be compared
    // with the widget's frame, and "***" marks a frame that reaches past it.
    gCString inParent = RectText(w.frameRect);
    if (w.parent) {
        gCRect parentArea = w.parent->frameRect;
        w.parent->ParentToLocalRect(parentArea);
        if (NotInside(w.frameRect, parentArea)) (void)inParent.Append(Text("   ***"));
    }
    // The frame is converted to the widget's local coordinates and then to the root's; "***" marks
    // an area that reaches past the search root's frame.
    gCRect inRoot = w.frameRect;
    w.ParentToLocalRect(inRoot);
    w.LocalToRootRect(inRoot);
    gCString rootText = RectText(inRoot);
    if (w.parent) {
        CWidget* root = SearchRoot();
        if (root && NotInside(inRoot, root->frameRect)) (void)rootText.Append(Text("   ***"));
    }

    // The ids here match those in BuildLayout's table, so each text lands in its value label.
    const struct {
        const char* id;
        gCString text;
    } values[] = {
        {"name", Text(" ") + w.GetName()},
        {"rsid", IdText(&w)},
        {"wgty", Text(typeText)},
        {"evky", EventText(&w, eKeyEvent, {kKeyDownHandler, kKeyUpHandler})},
        {"evtm", EventText(&w, eTimerEvent, {kTimerHandler})},
        {"evhb", EventText(&w, eHeartbeatEvent, {kHeartbeatHandler})},
        {"evbl", EventText(&w, eLButtonEvent, {kLButtonDownHandler, kLButtonUpHandler})},
        {"evbm", EventText(&w, eMButtonEvent, {kMButtonDownHandler, kMButtonUpHandler})},
        {"evbr", EventText(&w, eRButtonEvent, {kRButtonDownHandler, kRButtonUpHandler})},
        {"evmm", EventText(&w, eMouseMoveEvent, {kMouseMoveHandler})},
        {"evms", EventText(&w, eMessageEvent, {kMessageHandler})},
        {"rend", Text("   ") + Handlers(&w, {kDrawHandler})},
        {"flvs", TrueFalse(w.shown)},
        {"flip", TrueFalse(w.keepInParent)},
        {"flgf", TrueFalse(w.takesFocus)},
        {"flac", TrueFalse(w.active)},
        {"flpo", TrueFalse(w.propagateOpacity)},
        {"flob", TrueFalse(w.opaque)},
        {"inop", Format(" %d", w.opacity)},
        {"inot", Format(" %d", w.opaqueThreshold)},
        {"fldb", blit},
        {"crpr", inParent},
        {"crbk", rootText},
    };
    for (const auto& v : values) SetFieldText(int32_t(gFourCC(v.id[0], v.id[1], v.id[2], v.id[3])), v.text);

    if (int32_t rc = ShowWarnings(widget)) return rc;
    Flush();
    return 0;
}

// Builds a single line of text for the note: the recursion notice first, then the widget's own
// flag warnings, then one entry per ancestor from the top of the tree down.
int32_t CDebugInfoWidget::ShowWarnings(CWidget* widget)
{
    if (!widget) return 0;
    auto* note = dynamic_cast<CTxWidget*>(FindById(kIdNote));
    if (!note) return 0;

    gCString text;
    std::vector<CWidget*> ancestors;
    if (!CollectAncestors(widget, ancestors)) (void)text.Append(Text(kRecursionText) + Text("   "));

    const CWidget& w = *widget;
    // The widget's own flags are only checked when it has at least one event bit set.
    if (w.GetEventMask() != 0) {
        const struct {
            bool on;
            const char* text;
        } own[] = {
            {!w.shown, "Warning: Not visible.   "},
            {!w.active, "Warning: Not Active.   "},
            {!w.takesFocus, "Warning: Can't get focus.   "},
            {w.opacity < 40, "Warning: Opacity < 40   "},
            {w.opaqueThreshold > 200, "Warning: OpaqueThreshold > 200   "},
            {w.GetTypeCode() == kWidgetTypeCode && w.opaqueThreshold == 0,
             "Warning: CWidget may need OpaqueThreshold > 0   "},
        };
        for (const auto& o : own)
            if (o.on) (void)text.Append(Text(o.text));
    }
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
        if (int32_t rc = AppendAncestorWarnings(widget, *it, &text)) return rc;

    return note->SetText(text, 0, 0);
}

// Lists the ancestor's flag problems and each of the low eight event bits that widget enables but
// the ancestor does not; nothing is appended when the list is empty.
int32_t CDebugInfoWidget::AppendAncestorWarnings(CWidget* widget, CWidget* ancestor, gCString* text)
{
    const CWidget& a = *ancestor;
    const struct {
        bool on;
        const char* text;
    } state[] = {
        {!a.shown, "Not visible.  "},
        {!a.active, "Not Active.  "},
        {!a.takesFocus, "Can't get focus.  "},
        {a.opacity < 40, "Opacity < 40  "},
        {a.opaqueThreshold > 200, "OpaqueThreshold > 200  "},
        {a.GetTypeCode() == kWidgetTypeCode && widget->opaqueThreshold == 0, "CWidget may need OpaqueThreshold > 0  "},
    };
    static const char* const kEventNames[] = {"eKeyEvent",       "eTimerEvent",   "eHeartbeatEvent",
                                              "eMouseMoveEvent", "eLButtonEvent", "eMButtonEvent",
                                              "eRButtonEvent",   "eMessageEvent"};
    gCString list;
    for (const auto& s : state)
        if (s.on) (void)list.Append(Text(s.text));
    // The name for bit n is kEventNames[n]; e.g. widget mask 0x3 over ancestor mask 0x1 adds
    // "eTimerEvent False.".
    for (int32_t bit = 0; bit < 8; ++bit) {
        const uint32_t mask = 1u << bit;
        if ((widget->GetEventMask() & mask) && !(a.GetEventMask() & mask))
            (void)list.Append(Text(kEventNames[bit]) + Text(" False.   "));
    }
    if (list.IsEmpty()) return 0;
    return text->Append(Text("Warning: ") + RowText(gCString(), &a) + Text(" : ") + list + Text("   "));
}

// ---------------------------------------------------------------- hierarchy list

namespace {

int32_t AddWidgetRow(CTableWidget* table, const gCString& prefix, CWidget* w, bool select)
{
    const int32_t row = table->GetRowCount();
    if (int32_t rc = table->AddRow(0)) return rc;
    if (int32_t rc = table->SetCellText(row, 0, RowText(prefix, w), 0)) return rc;
    // Row ids are 32-bit; the widget pointer travels whole in the row's cell data.
    if (int32_t rc = table->SetCellData(row, 0, int64_t(reinterpret_cast<intptr_t>(w)))) return rc;
    // select makes this the only selected row.
    return select ? table->SelectOnlyRow(row, 0) : 0;
}

int32_t AddTextRow(CTableWidget* table, const char* text)
{
    const int32_t row = table->GetRowCount();
    if (int32_t rc = table->AddRow(0)) return rc;
    return table->SetCellText(row, 0, Text(text), 0);
}

// Reads back the pointer that AddWidgetRow stored; a row made by AddTextRow never has data set.
CWidget* RowWidget(const CTableWidget* table, int32_t row)
{
    return reinterpret_cast<CWidget*>(intptr_t(table->GetCellData(row, 0)));
}

} // namespace

// Example: for root R, parent P and widget W with child C, the rows are R, then P indented three
// spaces, then W indented six and selected, then C after six spaces and " : ", with each deeper
// level adding another " : ".
int32_t CDebugInfoWidget::FillHierarchyList(CTableWidget* table, CWidget* widget)
{
    if (!widget || !table) return 0;
    // Rows are rebuilt from scratch on every call.
    table->DeleteAllRows(0);

    std::vector<CWidget*> ancestors;
    // When the chain is too deep, the notice comes first and the 101 ancestors that were collected
    // are still listed.
    if (!CollectAncestors(widget, ancestors)) {
        if (int32_t rc = AddTextRow(table, kRecursionText)) return rc;
    }
    gCString prefix;
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        if (int32_t rc = AddWidgetRow(table, prefix, *it, false)) return rc;
        (void)prefix.Append(Text("   "));
    }
    if (int32_t rc = AddWidgetRow(table, prefix, widget, true)) return rc;
    (void)prefix.Append(Text(" : "));
    for (int32_t i = 0; i < widget->GetChildCount(); ++i) {
        CWidget* child = widget->GetChild(i);
        // The overlay is skipped when it is a child of the listed widget, as it is under the root.
        if (child == this) continue;
        if (int32_t rc = AddDescendantRows(child, table, prefix, 1)) return rc;
    }
    return 0;
}

int32_t CDebugInfoWidget::AddDescendantRows(CWidget* widget, CTableWidget* table, gCString prefix, int32_t depth)
{
    // Past the depth limit a notice row replaces the subtree; it returns 0 on success, so the
    // caller goes on with the next sibling.
    if (depth > kMaxDepth) return AddTextRow(table, kRecursionText);
    if (int32_t rc = AddWidgetRow(table, prefix, widget, false)) return rc;
    (void)prefix.Append(Text(" : "));
    for (int32_t i = 0; i < widget->GetChildCount(); ++i)
        if (int32_t rc = AddDescendantRows(widget->GetChild(i), table, prefix, depth + 1)) return rc;
    return 0;
}

// ---------------------------------------------------------------- searches

namespace {

// One pre-order step of a find-next search; match tells whether a node is what is sought.
template <class Match>
void SearchStep(CDebugInfoWidget& overlay, CWidget* node, int32_t depth, const Match& match)
{
    // In the before-current state the walk only looks for currentWidget and then switches to
    // matching; in matching, the first node that matches becomes currentWidget. Meeting
    // currentWidget while matching means the search has wrapped all the way round, so the result
    // is found only if currentWidget itself matches.
    int32_t& state = overlay.searchState;
    if (node == &overlay || state == kSearchFound || state == kSearchStopped) return;
    if (node == overlay.currentWidget) {
        if (state == kSearchBeforeCurrent)
            state = kSearchMatching;
        else
            state = match(node) ? kSearchFound : kSearchStopped;
    } else if (state == kSearchMatching && match(node)) {
        overlay.currentWidget = node;
        state = kSearchFound;
    }
    if (state == kSearchFound || state == kSearchStopped) return;
    // A node deeper than the limit ends the search as stopped, so a too-deep tree reports not
    // found.
    if (depth > kMaxDepth) {
        state = kSearchStopped;
        return;
    }
    for (int32_t i = 0; i < node->GetChildCount(); ++i) {
        SearchStep(overlay, node->GetChild(i), depth + 1, match);
        if (state == kSearchFound || state == kSearchStopped) return;
    }
}

// A substring test that ignores case, provided upper is already upper case, e.g. name "OkButton"
// contains "BUTT".
bool NameContains(const CWidget* w, const gCString& upper)
{
    // A widget with an empty name never matches, even an empty search text.
    if (w->GetName().IsEmpty()) return false;
    gCString name = w->GetName();
    name.MakeUpper();
    return name.ToUtf8().find(upper.ToUtf8()) != std::string::npos;
}

} // namespace

int32_t CDebugInfoWidget::SearchById(CWidget* node, int32_t id, int32_t depth)
{
    SearchStep(*this, node, depth, [id](const CWidget* w) { return w->GetID() == id; });
    return 0;
}

int32_t CDebugInfoWidget::SearchByName(CWidget* node, const gCString* upperText, int32_t depth)
{
    SearchStep(*this, node, depth, [upperText](const CWidget* w) { return NameContains(w, *upperText); });
    return 0;
}

int32_t CDebugInfoWidget::FindWidgetById(gCString text)
{
    const int32_t id = text.ToInt();
    CWidget* root = SearchRoot();
    // Pass one matches only after currentWidget. If currentWidget was never reached (null or no
    // longer in the tree), pass two matches from the top. If pass one ran off the end while
    // matching, pass two wraps round to the top and ends at currentWidget.
    searchState = kSearchBeforeCurrent;
    (void)SearchById(root, id, 0);
    if (searchState == kSearchBeforeCurrent) searchState = kSearchMatching;
    if (searchState == kSearchMatching) (void)SearchById(root, id, 0);
    return FinishSearch(text);
}

int32_t CDebugInfoWidget::FindWidgetByName(gCString text)
{
    text.MakeUpper();
    CWidget* root = SearchRoot();
    searchState = kSearchBeforeCurrent;
    (void)SearchByName(root, &text, 0);
    if (searchState == kSearchBeforeCurrent) searchState = kSearchMatching;
    if (searchState == kSearchMatching) (void)SearchByName(root, &text, 0);
    return FinishSearch(text);
}

// On a find, the list is re-rooted at the new current widget; otherwise a message box quotes the
// searched text, upper-cased for name searches.
int32_t CDebugInfoWidget::FinishSearch(const gCString& shownText)
{
    if (searchState == kSearchFound) {
        if (int32_t rc = FillHierarchyList(dynamic_cast<CTableWidget*>(FindById(kIdTable)), currentWidget)) return rc;
        Flush();
        return ShowWidgetInfo(currentWidget);
    }
    ShowMessage(shownText + Text(" : Cant find that widget in the hierarchy."));
    return 0;
}

// ---------------------------------------------------------------- events

void CDebugInfoWidget::Close()
{
    // A second close from the same event does nothing.
    if (closed) return;
    closed = true;
    if (auto* root = dynamic_cast<CBackdrop*>(SearchRoot())) {
        const gCArray<CWidget*>& stack = root->captureStack;
        // Capture is released only when this overlay is on top of the capture stack.
        if (stack.Count() && stack.GetAt(stack.Count() - 1) == this) root->ReleaseCapture();
    }
    // Out of the tree now, so nothing reaches it again; the object itself lives until the running
    // event has left it.
    if (parent) (void)parent->DetachChild(this, 1);
    // The event that closed it is not passed on to anything inside it.
    for (int32_t i = 0; i < GetChildCount(); ++i) (void)GetChild(i)->DisableEvents(0xFFFFFFFFu);
    ClosedOverlays().push_back(this);
}

int32_t CDebugInfoWidget::OnCommand(uint32_t message, int64_t a, int64_t b)
{
    (void)a;
    // Messages that arrive after closing are ignored.
    if (closed) return 0;
    if (message == kMsgPressOutside) {
        Close();
        return 0;
    }
    auto* table = dynamic_cast<CTableWidget*>(FindById(kIdTable));
    if (!table) return 0;
    // b is passed on as the flush argument of the thumb move.
    const int32_t flush = int32_t(b);
    switch (message) {
    case kMsgTableRowsChanged:
    // The thumb is resized only when rows change; both messages move it to the table's scroll
    // position along the bar's height. The bar drops to opacity 80 when the thumb fills the whole
    // track.
    case kMsgTableScrolled: {
        CWidget* bar = FindById(kIdBar);
        CWidget* thumb = bar ? bar->FindById(kIdThumb) : nullptr;
        if (!thumb) return 0;
        const int32_t track = bar->GetHeight();
        if (message == kMsgTableRowsChanged) {
            // E.g. a 150-pixel track for which the table reports 4 gives a 10-pixel thumb.
            const int32_t size = std::max(table->GetScrollThumbSize(track), kMinThumb);
            (void)thumb->SetHeight(size, 0);
            bar->SetOpacity(size < track ? 255 : 80, 0);
        }
        return thumb->SetY(table->GetScrollThumbPos(track, thumb->GetHeight()), flush);
    }
    // Every click shows the selected widget and restarts the timer; a second click on the same
    // widget within 500 ms also re-roots the list at it.
    case kMsgTableSelectionClicked: {
        const int32_t row = table->NextSelectedRow(0);
        if (row >= 0) {
            CWidget* w = RowWidget(table, row);
            if (w && w == lastSelectedWidget && clickTimer.ElapsedMilliseconds() < kDoubleSelectMs) {
                if (int32_t rc = FillHierarchyList(table, w)) return rc;
            }
            if (w) {
                if (int32_t rc = ShowWidgetInfo(w)) return rc;
            }
            lastSelectedWidget = w;
        }
        clickTimer.Reset();
        return 0;
    }
    default:
        return 0;
    }
}

// The overlay takes every key, and only Escape closes it.
int32_t CDebugInfoWidget::OnKeyDown(CWidget** handledBy, int32_t key)
{
    if (handledBy) *handledBy = this;
    if (key == kEscapeKey) Close();
    return 0;
}

// Dragging the overlay's body moves it by each pointer step until the button is released or the
// overlay closes.
int32_t CDebugInfoWidget::OnLButtonDown(CWidget** handledBy, const gCPoint* local)
{
    if (handledBy) *handledBy = this;
    // Without an app, nothing is followed, but the press is still claimed.
    if (!CAppBase::Get()) return 0;
    // From the press's own point to where the button came up.
    dragAnchor = gPressOnScreen(this, local);
    (void)gFollowHeldPointer({.tickAfterRound = true}, dragAnchor, [&](gCPoint p, gCPoint last) {
        if (closed) return false;
        (void)MoveByPoint(gCPoint{p.x - last.x, p.y - last.y}, 1);
        dragAnchor = p;
        return true;
    });
    return 0;
}

// user holds the overlay's address set in AddButton. The Assert button only claims the press; the
// other two read the edit text and search by id or by name, and claim the press only when the
// search returns 0.
int32_t CDebugInfoWidget::OnButtonDown(int64_t user, CWidget* button, CWidget** handledBy, const gCPoint* local)
{
    (void)local;
    auto* overlay = reinterpret_cast<CDebugInfoWidget*>(intptr_t(user));
    if (button->GetID() == kIdAssert) {
        if (handledBy) *handledBy = button;
        return 0;
    }
    auto* edit = dynamic_cast<CTxImWidget*>(overlay->FindById(kIdEdit));
    if (!edit) return 0;
    gCString text;
    (void)edit->GetTextString(text);
    const int32_t rc =
        button->GetID() == kIdById ? overlay->FindWidgetById(text) : overlay->FindWidgetByName(text);
    if (rc) return rc;
    if (handledBy) *handledBy = button;
    return 0;
}

// user holds the table set in BuildLayout. While the button is held, the wanted thumb position is
// its start position plus the pointer's offset, e.g. pressed at y 300 and moved to 340 with the
// thumb at 20 gives 60; the table scrolls to it, and a failing scroll ends the drag and is
// returned.
int32_t CDebugInfoWidget::OnThumbDrag(int64_t user, CWidget* thumb, CWidget** handledBy, const gCPoint* local)
{
    auto* table = reinterpret_cast<CTableWidget*>(intptr_t(user));
    if (CAppBase::Get() && thumb->parent) {
        gCCursorGuard hideCursors;
        // From the press's own point to where the button came up.
        const gCPoint start = gPressOnScreen(thumb, local);
        thumb->dragAnchor = start;
        const gCPoint origin = thumb->GetPosition();
        int32_t rc = 0;
        (void)gFollowHeldPointer({.tickAfterRound = true}, start, [&](gCPoint p, gCPoint) {
            const gCPoint at{origin.x + p.x - start.x, origin.y + p.y - start.y};
            thumb->dragAnchor = p;
            rc = table->ScrollToThumb(thumb->parent->GetHeight(), thumb->GetHeight(), &at, 1);
            return rc == 0;
        });
        if (rc) return rc;
    }
    if (handledBy) *handledBy = thumb;
    // Focus goes to the table after the press, dragged or not.
    table->ClaimFocus(1);
    return 0;
}

// ---------------------------------------------------------------- opening

namespace {

// The openers return this in every case except two, which give 0: control and shift not both held,
// or an overlay already open.
constexpr int32_t kOverlayShown = 2;

// The widget the overlay would explain: the one under the pointer. Null with the answer to give when
// there is none to explain or an overlay is already open.
CWidget* OverlayTarget(CBackdrop* root, CAppBase* app, int32_t* answer)
{
    *answer = kOverlayShown;
    if (!root->IsRolloverEnabled() || !app->heartbeatEnabled) {
        ShowMessage(Text("To use this feature, WidgetRollover MUST be enabled in the CBackdrop,"
                         "and the CAppBase heartbeat must be beating."));
        return nullptr;
    }
    CWidget* target = root->GetRolloverWidget();
    if (!target) return nullptr;
    // Another widget that only shares the overlay id does not stop a new overlay from opening.
    if (CWidget* open = root->FindById(kDebugInfoWidgetId)) {
        if (Utf8Equals(open->GetName(), kOverlayName)) {
            *answer = 0;
            return nullptr;
        }
    }
    return target;
}

// The overlay over the root, explaining the target, captured by the root.
int32_t OpenOverlayOver(CBackdrop* root, CWidget* target)
{
    auto* overlay = new CDebugInfoWidget();
    if (!overlay) {
        ShowMessage(Text("Couldn't create pInfoBack widget"));
        return kOverlayShown;
    }
    (void)overlay->SetFillColour(kDebugInfoFill, 1, 1);
    (void)overlay->SetSize(600, 450, 1);
    overlay->GetPlacement()->xcnt = 1;
    overlay->GetPlacement()->ycnt = 1;
    overlay->SetShown(1, 1);
    overlay->SetOpaque(1);
    // BuildLayout depends on the 600 x 450 size set above; if the layout fails, the overlay is
    // deleted from the root again.
    if (root->InsertChild(overlay, 1)) {
        delete overlay;
        ShowMessage(Text("Couldn't add pInfoBack widget"));
        return kOverlayShown;
    }
    if (overlay->BuildLayout(target)) {
        (void)root->DeleteChild(overlay, 1);
        ShowMessage(Text("Couldn't setup information about widget"));
        return kOverlayShown;
    }
    (void)root->CaptureWidget(overlay);
    return kOverlayShown;
}

} // namespace

// Runs only while control and shift are held: the widget under the pointer flashes between two
// fills every 250 ms until the primary button is released, and the overlay opens only if alt is
// down at that moment.
int32_t gOpenDebugOverlay(CBackdrop* root)
{
    CAppBase* app = CAppBase::Get();
    if (!app || !root) return kOverlayShown;
    if (!(app->IsControlDown() && app->IsShiftDown())) return 0;
    int32_t answer = 0;
    CWidget* target = OverlayTarget(root, app, &answer);
    if (!target) return answer;

    // The flash covers the target's frame in root coordinates, converted the same way
    // ShowWidgetInfo converts it.
    gCRect r = target->frameRect;
    target->ParentToLocalRect(r);
    target->LocalToRootRect(r);
    auto* flash = new CCoWidget();
    if (!flash) {
        ShowMessage(Text("Couldn't create Flash widget"));
        return kOverlayShown;
    }
    (void)flash->SetSize(r.right - r.left, r.bottom - r.top, 1);
    (void)flash->SetPositionPoint(r.TopLeft(), 1);
    flash->SetShown(1, 1);
    flash->SetColour(kFlashDark, 1);
    flash->SetOpaque(1);
    if (root->InsertChild(flash, 1)) {
        delete flash;
        ShowMessage(Text("Couldn't add Flash widget"));
        return kOverlayShown;
    }
    auto toggle = [flash] {
        uint32_t c = 0;
        flash->SetColour(*flash->GetColour(&c) == kDebugInfoFill ? kFlashDark : kDebugInfoFill, 1);
    };
    CTimer blink;
    while (app->IsPrimaryButtonHeld()) {
        if (blink.ElapsedMilliseconds() >= kFlashMs) {
            toggle();
            blink.Reset();
        }
        // The tick shows the blink and paces the loop, which would otherwise spin a core.
        (void)app->RunHeartbeatTick();
    }
    toggle();
    (void)root->DeleteChild(flash, 1);

    if (!app->IsAltDown()) return kOverlayShown;
    return OpenOverlayOver(root, target);
}

// The same without the key check, the flash or the alt test: the widget under the pointer gets an
// overlay at once.
int32_t gOpenDebugOverlayFromKey(CBackdrop* root)
{
    CAppBase* app = CAppBase::Get();
    if (!app || !root) return kOverlayShown;
    int32_t answer = 0;
    CWidget* target = OverlayTarget(root, app, &answer);
    return target ? OpenOverlayOver(root, target) : answer;
}
