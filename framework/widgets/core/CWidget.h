#pragma once
// CWidget: the base of every element of a window's interface. A window's interface is one tree of
// widgets composited in software into the root's back buffer; a widget is a rectangle placed in its
// parent's coordinates that may paint itself, carry effects under, over and on top of its content,
// take input through handlers or its own virtual operations, and own any number of children.
//
// The operations are spread over files by concern: tree, geometry and layout (CWidget.cpp), events
// and focus (CWidgetEvents.cpp), invalidation and compositing (CWidgetRender.cpp), loading from
// resource data (CWidgetLoad.cpp).
#include <cstdint>

#include "framework/core/gCArray.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gCRect.h"
#include "framework/core/gCResourceObject.h"
#include "framework/core/gCString.h"
#include "framework/core/gFourCC.h"
#include "framework/shell/gCGestureRecord.h"
#include "framework/widgets/core/CRegion.h"

class CImageBase;
class CWidget;
class CWidgetEffectBase;
class gCResIndex;
class gCStream;

// Event kinds a widget takes (its event mask).
enum eWidgetEvent : uint32_t {
    eKeyEvent = 0x1,
    eTimerEvent = 0x2,
    eHeartbeatEvent = 0x4,
    eMouseMoveEvent = 0x8,
    eLButtonEvent = 0x10,
    eMButtonEvent = 0x20,
    eRButtonEvent = 0x40,
    eMessageEvent = 0x80,
    eWheelEvent = 0x100,
    eGestureEvent = 0x200,
};

// Indexes of the handler records.
enum eWidgetHandler : int32_t {
    kKeyDownHandler = 0,
    kKeyUpHandler,
    kTimerHandler,
    kHeartbeatHandler,
    kMouseMoveHandler,
    kLButtonDownHandler,
    kLButtonUpHandler,
    kMButtonDownHandler,
    kMButtonUpHandler,
    kRButtonDownHandler,
    kRButtonUpHandler,
    kMessageHandler,
    kDrawHandler,
    kWheelHandler,
    kGestureHandler,
    kHandlerCount,
};

// Handler functions. The first argument is the user value given with the handler; a non-zero result
// is an error code that stops the dispatch and travels back to the root.
using CWidgetAnyProc = void (*)();
using CWidgetKeyProc = int32_t (*)(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key);
using CWidgetTimerProc = int32_t (*)(int64_t user, CWidget* widget, CWidget** handledBy, int32_t timerId);
using CWidgetHeartbeatProc = int32_t (*)(int64_t user, CWidget* widget);
using CWidgetPointProc = int32_t (*)(int64_t user, CWidget* widget, CWidget** handledBy, const gCPoint* local);
using CWidgetMessageProc = int32_t (*)(int64_t user, CWidget* widget, uint32_t message, int64_t a, int64_t b);
using CWidgetDrawProc = int32_t (*)(int64_t user, CWidget* widget, const gCRect* rect, CImageBase* image,
                                    int32_t alpha);
using CWidgetWheelProc = int32_t (*)(int64_t user, CWidget* widget, CWidget** handledBy, const gCPoint* local,
                                     int32_t deltaX, int32_t deltaY);
// phase: kGestureBegin while the tree is searched for a taker, then kGestureUpdate / kGestureEnd.
using CWidgetGestureProc = int32_t (*)(int64_t user, CWidget* widget, CWidget** handledBy, const gCPoint* local,
                                       const gCGestureRecord* gesture, int64_t phase);

struct CWidgetHandler {
    CWidgetAnyProc function = nullptr;
    int64_t user = 0;
};

// Where a widget sits in its parent. Field names are the chunk codes that set them.
struct CWidgetPlacement {
    float xpos = 0.0f;
    float ypos = 0.0f;
    int32_t xpsr = 0; // xpos is a fraction of the parent's width
    int32_t ypsr = 0;
    int32_t xpsd = 0; // xpos is measured leftwards from the parent's right edge
    int32_t ypsd = 0;
    float xsiz = 0.0f;
    float ysiz = 0.0f;
    int32_t xSizeRelative = 0; // width = xsiz x parent width
    int32_t ySizeRelative = 0;
    int32_t xSizeInset = 0; // width = parent width - xsiz; wins over xSizeRelative
    int32_t ySizeInset = 0;
    int32_t xgrd = 0; // the position is that of the right edge
    int32_t ygrd = 0;
    int32_t xcnt = 0; // centred in the parent
    int32_t ycnt = 0;
};

constexpr uint32_t kWidgetTypeCode = gFourCC("wdgt");
constexpr int32_t kEffectPlaces = 4;

class CWidget : public gCResourceObject {
public:
    // The "hier" entries and, in subclasses, more per-load state, collected while one data block is
    // read.
    class CWidgetDataHolder : public gCBaseObject {
    public:
        virtual ~CWidgetDataHolder() = default;
        gCArray<uint32_t> types;
        gCArray<gCString> names;
    };

    CWidget();
    ~CWidget() override;
    CWidget(const CWidget&) = delete;
    CWidget& operator=(const CWidget&) = delete;

    // Creation from resource data; null when the load fails (the failure has been reported).
    static CWidget* CreateByID(int32_t id, gCStream* file, gCResIndex* index);
    static CWidget* CreateByName(const gCString* name, gCStream* file, gCResIndex* index);

    // ---- Events (the own operations used when no handler is installed) ----
    [[nodiscard]] virtual int32_t OnKeyDown(CWidget** handledBy, int32_t key);
    [[nodiscard]] virtual int32_t OnKeyUp(CWidget** handledBy, int32_t key);
    [[nodiscard]] virtual int32_t OnTimer(CWidget** handledBy, int32_t timerId);
    [[nodiscard]] virtual int32_t OnHeartbeat();
    [[nodiscard]] virtual int32_t OnMouseMove(CWidget** handledBy, const gCPoint* local);
    [[nodiscard]] virtual int32_t OnLButtonDown(CWidget** handledBy, const gCPoint* local);
    [[nodiscard]] virtual int32_t OnLButtonUp(CWidget** handledBy, const gCPoint* local);
    [[nodiscard]] virtual int32_t OnMButtonDown(CWidget** handledBy, const gCPoint* local);
    [[nodiscard]] virtual int32_t OnMButtonUp(CWidget** handledBy, const gCPoint* local);
    [[nodiscard]] virtual int32_t OnMouseWheel(CWidget** handledBy, const gCPoint& delta, const gCPoint* local);
    [[nodiscard]] virtual int32_t OnRButtonDown(CWidget** handledBy, const gCPoint* local);
    [[nodiscard]] virtual int32_t OnRButtonUp(CWidget** handledBy, const gCPoint* local);
    [[nodiscard]] virtual int32_t OnGesture(CWidget** handledBy, const gCPoint* local, const gCGestureRecord* gesture,
                                            int64_t phase);
    // The widget-tree leg of the application's command sending: message and its two parameters.
    [[nodiscard]] virtual int32_t DispatchMessage(uint32_t message, int64_t a, int64_t b);

    // ---- Handlers ----
    virtual CWidget* SetKeyDownHandler(CWidgetKeyProc proc, int64_t user);
    virtual CWidget* SetKeyUpHandler(CWidgetKeyProc proc, int64_t user);
    virtual CWidget* SetTimerHandler(CWidgetTimerProc proc, int64_t user);
    virtual CWidget* SetHeartbeatHandler(CWidgetHeartbeatProc proc, int64_t user);
    virtual CWidget* SetMouseMoveHandler(CWidgetPointProc proc, int64_t user);
    virtual CWidget* SetLButtonDownHandler(CWidgetPointProc proc, int64_t user);
    virtual CWidget* SetLButtonUpHandler(CWidgetPointProc proc, int64_t user);
    virtual CWidget* SetMButtonDownHandler(CWidgetPointProc proc, int64_t user);
    virtual CWidget* SetMButtonUpHandler(CWidgetPointProc proc, int64_t user);
    virtual CWidget* SetRButtonDownHandler(CWidgetPointProc proc, int64_t user);
    virtual CWidget* SetRButtonUpHandler(CWidgetPointProc proc, int64_t user);
    virtual CWidget* SetMessageHandler(CWidgetMessageProc proc, int64_t user);
    virtual CWidget* SetDrawHandler(CWidgetDrawProc proc, int64_t user);
    virtual CWidget* SetWheelHandler(CWidgetWheelProc proc, int64_t user);
    virtual CWidget* SetGestureHandler(CWidgetGestureProc proc, int64_t user);
    // The function of handler record index (0 to 14, unchecked).
    virtual CWidgetAnyProc GetHandler(int32_t index) const;
    // Install the handler on this widget (unless skipSelf) and on every descendant, visiting only
    // widgets whose mask has the handler's bit.
    virtual void SetKeyDownHandlerTree(CWidgetKeyProc proc, int64_t user, int32_t skipSelf);
    virtual void SetKeyUpHandlerTree(CWidgetKeyProc proc, int64_t user, int32_t skipSelf);
    virtual void SetTimerHandlerTree(CWidgetTimerProc proc, int64_t user, int32_t skipSelf);
    virtual void SetHeartbeatHandlerTree(CWidgetHeartbeatProc proc, int64_t user, int32_t skipSelf);
    virtual void SetMouseMoveHandlerTree(CWidgetPointProc proc, int64_t user, int32_t skipSelf);
    virtual void SetLButtonDownHandlerTree(CWidgetPointProc proc, int64_t user, int32_t skipSelf);
    virtual void SetLButtonUpHandlerTree(CWidgetPointProc proc, int64_t user, int32_t skipSelf);
    virtual void SetMButtonDownHandlerTree(CWidgetPointProc proc, int64_t user, int32_t skipSelf);
    virtual void SetMButtonUpHandlerTree(CWidgetPointProc proc, int64_t user, int32_t skipSelf);
    virtual void SetRButtonDownHandlerTree(CWidgetPointProc proc, int64_t user, int32_t skipSelf);
    virtual void SetRButtonUpHandlerTree(CWidgetPointProc proc, int64_t user, int32_t skipSelf);
    virtual void SetMessageHandlerTree(CWidgetMessageProc proc, int64_t user, int32_t skipSelf);
    virtual void SetWheelHandlerTree(CWidgetWheelProc proc, int64_t user, int32_t skipSelf);
    virtual void SetGestureHandlerTree(CWidgetGestureProc proc, int64_t user, int32_t skipSelf);
    // mask |= bits; with propagate every ancestor too. Returns the widget (or the parent's answer).
    virtual CWidget* EnableEvents(uint32_t bits, int32_t propagate = 0);
    // mask &= ~bits; returns the new mask.
    virtual uint32_t DisableEvents(uint32_t bits);
    virtual uint32_t GetEventMask() const { return eventMask; }

    // ---- Flags and identity ----
    virtual void SetPropagateOpacity(int32_t value, int32_t flush);
    virtual int32_t GetPropagateOpacity() const { return propagateOpacity; }
    [[nodiscard]] virtual int32_t RenderPrePass(const gCRect* rect, CImageBase* image, int32_t alpha);
    virtual uint32_t GetTypeCode() const { return kWidgetTypeCode; }
    virtual void DeleteUserObjects();
    // Index above 7: 0 and nothing stored; otherwise 1.
    virtual int32_t SetUserValue(uint32_t index, int64_t value);
    virtual int64_t GetUserValue(uint32_t index) const;
    // User objects are owned and deleted through their virtual destructor, which gCCmdTarget is the
    // first base to have.
    virtual int32_t SetUserObject(uint32_t index, gCCmdTarget* object);
    virtual gCCmdTarget* GetUserObject(uint32_t index) const;
    [[nodiscard]] virtual int32_t SetSizePoint(gCPoint size, int32_t flush);
    [[nodiscard]] virtual int32_t SetSize(int32_t w, int32_t h, int32_t flush);
    [[nodiscard]] virtual int32_t SetWidth(int32_t w, int32_t flush);
    [[nodiscard]] virtual int32_t SetHeight(int32_t h, int32_t flush);
    virtual void SetShown(int32_t value, int32_t flush);
    virtual CWidget* SetActive(int32_t value);
    virtual void SetOpacity(int32_t value, int32_t flush);
    virtual CWidget* SetKeepInParent(int32_t value);
    virtual CWidget* SetOpaqueThreshold(int32_t value);
    virtual CWidget* SetOpaque(int32_t value);
    virtual CWidget* SetDirectBlit(int32_t value);
    virtual CWidget* SetTakesFocus(int32_t value);
    virtual int32_t IsShown() const { return shown; }
    virtual int32_t IsActive() const { return active; }
    virtual int32_t GetOpacity() const { return opacity; }
    virtual int32_t GetWidth() const { return frameRect.right - frameRect.left; }
    virtual int32_t GetHeight() const { return frameRect.bottom - frameRect.top; }
    virtual int32_t GetOpaqueThreshold() const { return opaqueThreshold; }
    virtual int32_t IsOpaque() const { return opaque; }
    // Moving painted pixels (region and rectangles in the parent's coordinates).
    [[nodiscard]] virtual int32_t MoveRegion(CRegion* region, const gCPoint* delta);
    [[nodiscard]] virtual int32_t MoveRect(const gCRect* oldRect, const gCRect* newRect);
    virtual int32_t GetDirectBlit() const { return directBlit; }
    virtual int32_t GetTakesFocus() const { return takesFocus; }
    virtual int32_t GetKeepInParent() const { return keepInParent; }
    virtual CWidgetPlacement* GetPlacement() { return &placement; }
    virtual CWidget* GetRoot();
    [[nodiscard]] virtual int32_t AddOpaqueRect(const gCRect* local);
    [[nodiscard]] virtual int32_t RemoveOpaqueRect(const gCRect* local);
    virtual void ClearOpaqueRects();

    // ---- Placement and layout ----
    [[nodiscard]] virtual int32_t SetPositionPoint(gCPoint position, int32_t flush);
    [[nodiscard]] virtual int32_t SetPosition(int32_t x, int32_t y, int32_t flush);
    [[nodiscard]] virtual int32_t SetX(int32_t x, int32_t flush);
    [[nodiscard]] virtual int32_t SetY(int32_t y, int32_t flush);
    [[nodiscard]] virtual int32_t MoveByPoint(gCPoint delta, int32_t flush);
    [[nodiscard]] virtual int32_t MoveBy(int32_t dx, int32_t dy, int32_t flush);
    // Recomputes frameRect from the placement and the parent's size.
    [[nodiscard]] virtual int32_t Layout(int32_t flush);
    gCPoint GetPosition() const { return frameRect.TopLeft(); }

    // ---- The tree ----
    // Inserts in front of all other children: 0, 5 when the list cannot grow, or the child's Layout error.
    [[nodiscard]] virtual int32_t InsertChild(CWidget* child, int32_t flush);
    virtual CWidget* FindByName(const gCString& name);
    virtual CWidget* FindById(int32_t id);
    virtual int32_t IndexOfChild(const CWidget* child) const;
    virtual CWidget* GetFocusChild() const { return focusChild; }
    virtual void ClaimFocus(int32_t announce);
    virtual void ClaimFocusForward(int32_t announce);
    virtual int32_t GetChildCount() const { return children.Count(); }
    virtual CWidget* GetChild(int32_t index) const { return children.GetAt(index); }
    virtual int32_t DeleteChildAt(int32_t index, int32_t flush);
    virtual int32_t DeleteChild(CWidget* child, int32_t flush);
    virtual int32_t DeleteChildByName(const gCString& name, int32_t flush);
    virtual int32_t DeleteChildById(int32_t id, int32_t flush);
    [[nodiscard]] virtual int32_t DeleteAllChildren(int32_t flush);
    virtual int32_t DetachChildAt(int32_t index, int32_t flush);
    virtual int32_t DetachChild(CWidget* child, int32_t flush);
    // The deepest widget under a local point, or null.
    virtual CWidget* FindWidgetAt(const gCPoint* local);
    virtual int32_t CountWidgets() const;
    void BringChildToFront(int32_t index, int32_t flush);
    void SendChildToBack(int32_t index, int32_t flush);
    void BringToFront(int32_t flush);
    void SendToBack(int32_t flush);

    // ---- Coordinates (in place) ----
    virtual void LocalToParentRect(gCRect& r) const;
    virtual void LocalToParentPoint(gCPoint& p) const;
    virtual void ParentToLocalRect(gCRect& r) const;
    virtual void ParentToLocalPoint(gCPoint& p) const;
    virtual void ScreenToLocalRect(gCRect& r) const;
    virtual void ScreenToLocalPoint(gCPoint& p) const;
    virtual void LocalToScreenRect(gCRect& r) const;
    virtual void LocalToScreenPoint(gCPoint& p) const;
    virtual void RootToLocalRect(gCRect& r) const;
    virtual void RootToLocalPoint(gCPoint& p) const;
    virtual void LocalToRootRect(gCRect& r) const;
    virtual void LocalToRootPoint(gCPoint& p) const;

    // ---- Painting and invalidation ----
    // Paints the widget's own content into a local rectangle; CWidget paints nothing.
    [[nodiscard]] virtual int32_t Draw(const gCRect* local, CImageBase* image, int32_t alpha);
    [[nodiscard]] virtual int32_t PreDraw(const gCRect* local, CImageBase* image, int32_t alpha);
    virtual void InvalidateRect(const gCRect* local, int32_t flush);
    virtual void UpdateRect(const gCRect* inParent, int32_t flush);
    virtual void InvalidateChildRect(const gCRect* local, int32_t flush);
    virtual void Invalidate(int32_t flush);
    virtual void Redraw(int32_t flush);
    virtual void Flush();
    [[nodiscard]] virtual int32_t ScrollRects(CRegion* region, const gCPoint* delta);
    // Whether the widget takes a pointer event at a local point.
    virtual int32_t HitTest(const gCPoint* local);
    virtual int32_t HitTestDeep(const gCPoint* local);
    // Writes the widget's coverage into an 8-bit mask.
    [[nodiscard]] virtual int32_t BuildMask(CImageBase* mask);
    [[nodiscard]] virtual int32_t CollectFrontRects(CRegion* region, const gCPoint* offset);

    // ---- Effects ----
    [[nodiscard]] virtual int32_t AttachEffectUnder(CWidgetEffectBase* effect, int32_t index, int32_t flush);
    [[nodiscard]] virtual int32_t AttachEffectOver(CWidgetEffectBase* effect, int32_t index, int32_t flush);
    [[nodiscard]] virtual int32_t AttachEffectOverlay(CWidgetEffectBase* effect, int32_t index, int32_t flush);
    [[nodiscard]] virtual int32_t PrepareEffect(CWidgetEffectBase* effect, int32_t flush);
    [[nodiscard]] virtual int32_t PrepareAllEffects();
    [[nodiscard]] virtual int32_t NotifyEffectsOfChange(CWidget* changed, const gCRect* rect);
    virtual void UpdateEffectBounds();
    virtual void DeleteAllEffects();
    virtual void DeleteEffectUnder(int32_t index);
    [[nodiscard]] virtual int32_t RenderEffectsUnder(const gCRect* local, CImageBase* image, int32_t alpha);
    virtual void DeleteEffectOver(int32_t index);
    [[nodiscard]] virtual int32_t RenderEffectsOver(const gCRect* local, CImageBase* image, int32_t alpha);
    virtual void DeleteEffectOverlay(int32_t index);
    [[nodiscard]] virtual int32_t RenderEffectsOverlay(const gCRect* local, CImageBase* image, int32_t alpha);
    virtual CWidgetEffectBase* GetEffectUnder(int32_t index) const;
    virtual CWidgetEffectBase* GetEffectOver(int32_t index) const;
    virtual CWidgetEffectBase* GetEffectOverlay(int32_t index) const;
    virtual CWidgetEffectBase* FindEffect(uint32_t typeCode);

    // ---- Loading ----
    [[nodiscard]] virtual int32_t CreateFromResource(const gCString* name, gCStream* file, gCResIndex* index);
    [[nodiscard]] virtual int32_t Create(int32_t id, gCStream* file, gCResIndex* index);

    // ---- Ancestry and focus ----
    virtual int32_t IsDescendantOf(const CWidget* widget) const;
    virtual int32_t HasAncestorId(int32_t id) const;
    virtual int32_t HasAncestorNamed(const gCString& name) const;
    virtual CWidget* FindAncestorById(int32_t id) const;
    virtual CWidget* FindAncestorByName(const gCString& name) const;
    virtual int32_t ReservedA() { return 0; }
    virtual int32_t ReservedB(int64_t) { return 0; }
    virtual int32_t HasFocus();
    // Deletes every child without invalidating anything (the destructor's step).
    virtual void DeleteChildren();
    virtual CWidget* SetParent(CWidget* newParent);
    virtual void SetFocusChain(CWidget* child, CWidget* origin, int32_t announce);

    // ---- Compositing passes (0 or the first error) ----
    [[nodiscard]] virtual int32_t RenderComposite(const gCRect* inParent, CImageBase* image, int32_t alpha,
                                                  gCRect* covered);
    [[nodiscard]] virtual int32_t RenderTree(const gCRect* inParent, CImageBase* image, int32_t alpha);
    [[nodiscard]] virtual int32_t RenderChildrenFrom(const gCRect* local, CImageBase* image, int32_t alpha,
                                                     int32_t lastIndex);
    [[nodiscard]] virtual int32_t Prepare() { return 0; }
    [[nodiscard]] virtual int32_t OnLayoutChanged() { return 0; }
    [[nodiscard]] virtual int32_t RenderEffectGroup(CWidgetEffectBase* const group[kEffectPlaces], const gCRect* local,
                                                    CImageBase* image, int32_t alpha);
    [[nodiscard]] virtual int32_t PreRenderEffectGroup(CWidgetEffectBase* const group[kEffectPlaces],
                                                       const gCRect* local, CImageBase* image, int32_t alpha);
    virtual void InvalidateContainerRect(const gCRect* local, int32_t flush);
    virtual void InvalidateSelf(int32_t flush);
    // Paints the tree of top into rect (top's parent's coordinates), opaque parts first.
    [[nodiscard]] virtual int32_t RenderWidgetInto(const gCRect* rect, CWidget* top, CImageBase* image);
    // Reads one widget data block from the stream's position and builds the children.
    [[nodiscard]] virtual int32_t ReadFromStream(gCStream* file);
    [[nodiscard]] virtual int32_t BuildHierarchy(CWidgetDataHolder* holder, gCStream* file);

    // ---- Dispatch (points in the parent's coordinates) ----
    [[nodiscard]] virtual int32_t DispatchKeyDown(CWidget** handledBy, int32_t key);
    [[nodiscard]] virtual int32_t DispatchKeyUp(CWidget** handledBy, int32_t key);
    [[nodiscard]] virtual int32_t DispatchTimer(CWidget** handledBy, int32_t timerId);
    [[nodiscard]] virtual int32_t DispatchHeartbeat();
    [[nodiscard]] virtual int32_t DispatchMouseMove(CWidget** handledBy, const gCPoint* point);
    [[nodiscard]] virtual int32_t DispatchLButtonDown(CWidget** handledBy, const gCPoint* point);
    [[nodiscard]] virtual int32_t DispatchLButtonUp(CWidget** handledBy, const gCPoint* point);
    [[nodiscard]] virtual int32_t DispatchMButtonDown(CWidget** handledBy, const gCPoint* point);
    [[nodiscard]] virtual int32_t DispatchMButtonUp(CWidget** handledBy, const gCPoint* point);
    [[nodiscard]] virtual int32_t DispatchMouseWheel(CWidget** handledBy, const gCPoint& delta, const gCPoint* point);
    [[nodiscard]] virtual int32_t DispatchRButtonDown(CWidget** handledBy, const gCPoint* point);
    [[nodiscard]] virtual int32_t DispatchRButtonUp(CWidget** handledBy, const gCPoint* point);
    // Finds the widget under a point without calling any handler.
    virtual int32_t DispatchHover(CWidget** found, const gCPoint* point);
    [[nodiscard]] virtual int32_t DispatchGesture(CWidget** handledBy, const gCPoint* point,
                                                  const gCGestureRecord* gesture, int64_t phase);
    // The draw handler when one is installed, otherwise Draw.
    [[nodiscard]] virtual int32_t DispatchDraw(const gCRect* local, CImageBase* image, int32_t alpha);

    // The parser of CWidget's chunk codes; each class has its own and hands unknown codes to its base.
    [[nodiscard]] int32_t ReadChunk(uint32_t code, gCStream* block, CWidgetDataHolder* holder);

    // The program's one gesture target (the widget that took the current gesture), or null.
    static CWidget* gestureTarget;

    // ---- Fields ----
    int64_t userValues[8] = {};
    gCCmdTarget* userObjects[8] = {};
    gCPoint dragAnchor{};
    CWidgetHandler handlers[kHandlerCount] = {};
    uint32_t eventMask = eMessageEvent;
    gCRect frameRect{};
    gCRect extentRect{};
    gCArray<CWidget*> children;
    CWidget* parent = nullptr;
    int32_t keepInParent = 0;
    int32_t takesFocus = 1;
    int32_t shown = 0;
    int32_t active = 1;
    CWidget* focusChild = nullptr;
    int32_t captureSharesHeartbeat = 0;
    int32_t opacity = 255;
    int32_t opaqueThreshold = 0;
    // A panel's top widget: a button press inside its frame that nothing inside takes ends here
    // instead of reaching what lies behind, and the pointer there is over it.
    int32_t holdsPresses = 0;
    int32_t propagateOpacity = 1;
    int32_t opaque = 0;
    int32_t directBlit = 0;
    CWidgetEffectBase* effectsUnder[kEffectPlaces] = {};
    CWidgetEffectBase* effectsOver[kEffectPlaces] = {};
    CWidgetEffectBase* effectsOverlay[kEffectPlaces] = {};
    CWidgetPlacement placement{};
    CRegion opaqueRegion;
    CRegion clearRegion;
    int32_t compositing = 0;

    // The creation functions of every widget class: a new T loaded by id or name; null (and the
    // widget deleted) when the load fails.
    template <class T>
    static T* MakeByID(int32_t id, gCStream* file, gCResIndex* index)
    {
        T* w = new T();
        if (!w) return nullptr;
        if (w->Create(id, file, index) != 0) {
            delete w;
            return nullptr;
        }
        return w;
    }
    template <class T>
    static T* MakeByName(const gCString* name, gCStream* file, gCResIndex* index)
    {
        T* w = new T();
        if (!w) return nullptr;
        if (w->CreateFromResource(name, file, index) != 0) {
            delete w;
            return nullptr;
        }
        return w;
    }

protected:
    // Whether this widget is exactly a plain container (type code "wdgt").
    bool IsPlain() const { return GetTypeCode() == kWidgetTypeCode; }

    // The steps of every widget class's ReadFromStream: reads the block at the file's position into
    // memory, hands each chunk to parse (the class's ReadChunk), then builds the children named by
    // "hier" from the same file. Each failure is reported with the widget texts.
    using ChunkParser = int32_t (*)(CWidget* self, uint32_t code, gCStream* block, CWidgetDataHolder* holder);
    [[nodiscard]] int32_t ReadDataBlock(gCStream* file, CWidgetDataHolder* holder, ChunkParser parse);
    // ReadDataBlock without the children: for classes with steps between the chunks and the children.
    [[nodiscard]] int32_t ReadDataChunks(gCStream* file, CWidgetDataHolder* holder, ChunkParser parse);

private:
    // Pieces of the tree and layout operations.
    void InvalidateArea();
    // The placement writers: a pixel size or position on the axes given (null: the axis stays).
    [[nodiscard]] int32_t ResizeInPixels(const int32_t* w, const int32_t* h, int32_t flush);
    [[nodiscard]] int32_t PlaceInPixels(const float* x, const float* y, int32_t flush);
    [[nodiscard]] int32_t MoveFrame(const gCRect& frame);
    void InvalidateRestacked(CWidget* child, int32_t flush);
    int32_t RemoveChildAt(int32_t index, int32_t flush, bool destroy);
};

// The widget factory: makes the widget of a type code from its record of that name (null file: the
// application's resource file) and inserts it into parent when one is given. Null on failure.
CWidget* gCreateWidget(const gCString& name, uint32_t typeCode, CWidget* parent, gCStream* file);
// Finds the record of that name in the file and makes the widget of its type.
CWidget* gCreateWidgetByName(const gCString& name, gCStream* file);
