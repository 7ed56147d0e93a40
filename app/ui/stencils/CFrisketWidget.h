#pragma once
// CFrisketWidget: one stencil laid over the canvas view. It holds what the stencil is (image stencil or
// ruler), how it acts on painting (its mode), where it sits on the canvas (position, scale, rotation and
// pivot, in canvas pixels relative to the canvas centre), its pivot handle and its two fades. Its own
// 32-bit picture is the tinted stencil the view, the shadow and the stencil masks read.
//
// The stencil reaches the canvas only through its owner (the stencil manager), so that the geometry
// can be worked out and tested without a window.
#include <cstdint>

#include "app/document/CUndoStencil.h"
#include "framework/core/CTimeStep.h"
#include "framework/core/gCArray.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gCRect.h"
#include "framework/core/gTextIds.h"
#include "framework/widgets/classes/CImWidget.h"

class CImNav;
class CImNav8;
class CImage8;
class CImageBase;
class gCFolderRef;
class gCString;
class gCStream;

// The undo history's view of a stencil. Its SetShown has the widget's signature, so it is answered here
// and handed to the stencil's own SetShown, leaving CWidget::SetShown the plain widget operation.
class CFrisketUndoSide : public CUndoStencil {
public:
    void SetShown(int32_t value, int32_t animate) final { SetStencilShown(value, animate); }

protected:
    virtual void SetStencilShown(int32_t value, int32_t animate) = 0;
};

class CFrisketWidget : public CImWidget, public CFrisketUndoSide {
public:
    using CImWidget::SetImage;
    using CImWidget::SetShown;
    using CImWidget::GetPosition;

    enum eKind : int32_t { kKindNone = -1, kKindImage = 0, kKindRuler = 1, kKindShape = 2 };
    enum eMode : int32_t { kModeMaskPaint = 0, kModeBoth = 1, kModeGuide = 2 };
    // The end zones RulerEndAt tells apart.
    enum eRulerEnd : int32_t { kEndNone = -1, kEndStart = 0, kEndFar = 1 };

    // What the canvas looks like from the stencil: its size in pixels, its zoom (view pixels per
    // canvas pixel), its view rotation in turns, and the canvas view widget's frame in the host's
    // (the stencil's parent's) coordinates.
    struct CanvasView {
        int32_t width = 0;
        int32_t height = 0;
        float zoom = 1.0f;
        float rotation = 0.0f;
        gCRect viewFrame{};
    };

    // What a stencil needs of the manager that owns it. The stencil manager implements it.
    class COwner {
    public:
        virtual ~COwner() = default;
        // False while there is no canvas (or no canvas view widget); out is then left alone.
        virtual bool GetCanvasView(CanvasView* out) const = 0;
        // Canvas pixels (absolute) to the host's view pixels and back.
        virtual gCFPoint CanvasToView(gCFPoint canvasPoint) const = 0;
        virtual gCFPoint ViewToCanvas(gCFPoint viewPoint) const = 0;
        // Called by the stencil's destructor: the owner hides it, refreshes its area and unlists it.
        [[nodiscard]] virtual int32_t RemoveStencil(CFrisketWidget* stencil) = 0;
        // Recompose the stroke mask over two view areas, the paint mask over two canvas areas.
        [[nodiscard]] virtual int32_t RebuildViewMask(gCRect oldArea, gCRect newArea) = 0;
        [[nodiscard]] virtual int32_t RebuildCanvasMask(gCRect oldArea, gCRect newArea) = 0;
        // True while the owner keeps its stencils out of sight for a change of the view; each then
        // holds in its shown-on-read flag whether it comes back.
        virtual bool HidesForViewChange() const { return false; }
    };

    // Answers of the cursor query: the pointer for moving, turning, resizing, a ruler end's pointer,
    // and 0 for the current tool's own.
    enum eCursorAnswer : int32_t {
        kCursorTool = 0,
        kCursorMove = 35,
        kCursorRotate = 40,
        kCursorScale = 42,
        kCursorResize = -1,
    };

    // The pointer (an id of the pointer list) that shows a cursor answer: move, turn, resize by
    // scaling, and a ruler end's stretch; 0 for an answer that leaves the pointer to the tool.
    static int32_t PointerForCursorAnswer(int32_t answer);

    // Messages the stencil sends: its picture was rebuilt (value: the stencil), it was shown or hidden
    // (value: the stencil), a typed rotation (value: RotationRecord*) for the manager to apply.
    static constexpr uint32_t kMsgStencilPictureRebuilt = 0xFF001083;
    static constexpr uint32_t kMsgStencilShownChanged = 0xFF001088;
    static constexpr uint32_t kMsgStencilRotation = 0xFF00108C;
    // The record of kMsgStencilRotation: set (command) or read (query) a stencil's rotation in turns.
    struct RotationRecord {
        CFrisketWidget* stencil = nullptr;
        float turns = 0.0f;
    };

    // 2 pi in single precision; an angle is turns x this.
    static constexpr float kTwoPi = 6.2831855f;

    // The pin point of the pivot handle: the handle pixel that marks the pivot.
    static constexpr gCPoint kPivotPin{4, 44};
    // Widget resource of the pivot handle, image resource of the ruler's end mark.
    static constexpr int32_t kPivotHandleResource = 100901;
    static constexpr int32_t kEndMarkResource = 52050;
    // Largest side of an image stencil's source, and the largest encoded image a record may carry.
    static constexpr int32_t kMaxImageSide = 8192;
    static constexpr uint64_t kMaxEncodedImageBytes = 64ull << 20;
    // The ranges a stencil's values keep, whoever sets them (the setters, a record): far beyond any
    // use, yet small enough that every view coordinate of the geometry (up to the largest zoom) stays
    // well inside an int. Position and pivot offset in canvas pixels, either way of the centre.
    static constexpr float kMaxScale = 256.0f;
    static constexpr float kMaxRulerLength = 65536.0f;
    static constexpr float kMaxOffset = 1048576.0f;
    // The lowest scale: 20 pixels across on the canvas for an image of the given bounds, else 0.001.
    static float LowestScale(const gCRect& bounds);
    // turns within [0, 1), as SetRotation keeps it.
    static float WrapRotation(float turns);

    CFrisketWidget();
    ~CFrisketWidget() override;

    // ---- Setters (0 or the error of the geometry update) ----
    // Refuses kKindImage and kKindNone with 6 (an image stencil is made by SetImage).
    [[nodiscard]] int32_t SetKind(int32_t newKind);
    // Takes the 8-bit source (any image is turned into an 8-bit coverage) as image 0: the stencil
    // becomes an image stencil and maskBounds the source's bounds. 6 for a null or empty source; on
    // success the stencil owns it, on failure the caller still does.
    [[nodiscard]] int32_t SetImage(CImageBase* source);
    [[nodiscard]] int32_t SetMode(int32_t newMode, int32_t flush);
    [[nodiscard]] int32_t SetRulerLength(float length, int32_t update);
    [[nodiscard]] int32_t SetPosition(const gCFPoint* point, int32_t update);
    [[nodiscard]] int32_t SetPivotOffset(const gCFPoint* offset, int32_t update);
    [[nodiscard]] int32_t SetScale(float s, int32_t keepPivot, int32_t update);
    [[nodiscard]] int32_t SetRotation(float turns, int32_t keepPivot, int32_t update);
    [[nodiscard]] int32_t SetSuspended(int32_t value, int32_t flush);
    void SetSecondEdgeUnit(int32_t unit);

    // ---- Queries ----
    gCFPoint* GetPosition(gCFPoint* out) const;
    // The pivot offset (the stencil's second float pair in its record).
    gCFPoint* GetSize(gCFPoint* out) const;
    gCFPoint GetPivotOffset() const { return pivotOffset; }
    gCFPoint GetStencilPosition() const { return position; }
    float GetScale() const { return scale; }
    float GetRotation() const { return rotation; }
    float GetRulerLength() const { return rulerLength; }
    int32_t GetKind() const { return kind; }
    int32_t GetMode() const { return mode; }
    int32_t GetLevel() const { return level; }
    int32_t GetSerial() const { return serial; }
    int32_t GetFirstEdgeUnit() const { return firstEdgeUnit; }
    int32_t GetSecondEdgeUnit() const { return secondEdgeUnit; }
    int32_t GetShownOnRead() const { return shownOnRead; }
    // Whether the stencil is shown as the painter left it: a stencil the owner hides only while the
    // view changes counts as shown, as it comes back afterwards. What a record keeps.
    int32_t IsShownToKeep() const
    {
        if (shown) return 1;
        return manager && manager->HidesForViewChange() && shownOnRead ? 1 : 0;
    }
    void SetShownOnRead(int32_t value) { shownOnRead = value; }
    int32_t IsSuspended() const { return suspended; }
    int32_t IsDirty() const { return dirty; }
    gCRect GetMaskBounds() const { return maskBounds; }
    const gCFPoint* GetCorners() const { return corners; }
    CImWidget* GetPivotHandle() const { return pivotHandle; }
    // Image 0 (the 8-bit source) of an image stencil, else null.
    CImage8* GetSourceImage() const;
    // The tint of the current mode (ARGB): the widget's colour.
    uint32_t GetTint() const { return colour; }
    // Whether the stencil counts in the paint mask (modes 0 and 1) and in the stroke mask (1 and 2).
    bool MasksPaint() const { return mode == kModeMaskPaint || mode == kModeBoth; }
    bool GuidesStrokes() const { return mode == kModeBoth || mode == kModeGuide; }
    // The program-wide serial counter (the serial the next stencil takes).
    static int32_t NextSerial();

    // ---- Geometry ----
    // Recomputes the corners and the frame, rebuilds the picture when needed and notifies; 0 or the
    // change notice's error.
    [[nodiscard]] int32_t UpdateGeometry(int32_t flush);
    // The canvas rectangle (integers, 2-pixel margin) holding the turned stencil.
    gCRect* GetCanvasBounds(gCRect* out) const;
    // A ruler's anti-aliased coverage into the canvas mask within the clip rectangle, by the max rule.
    [[nodiscard]] int32_t RasterizeRulerMask(CImage8* mask, int32_t left, int32_t top, int32_t right,
                                             int32_t bottom) const;
    // Invalidates in the parent the area under a quadrilateral, band by band.
    void InvalidateQuad(const gCFPoint quad[4]);
    void InvalidateMove(const gCFPoint oldCorners[4], const gCFPoint newCorners[4], int32_t flush);
    // The picture of an image stencil: the scaled, turned source tinted by the mode.
    [[nodiscard]] int32_t DrawImageStencil();
    // The picture of a ruler.
    [[nodiscard]] int32_t DrawRuler();
    // A thumbnail of the stencil's picture fitted into target.
    void SetMaskFromImage(CImageBase* target);
    // Which end zone of a ruler a widget-local point lies in.
    int32_t RulerEndAt(const gCPoint* local);
    static void ClearGlyphCache();
    // Draws src centred on a point of dst with its x axis along direction, bilinear: a 32-bit source
    // mixes in by its alpha, an 8-bit one as black by its values; the destination keeps its alpha.
    [[nodiscard]] static int32_t DrawRotatedImage(CImNav* dst, CImageBase* src, const gCFPoint* centre,
                                                  const gCFPoint* direction);

    // ---- Ruler glyphs and scales ----
    // The glyph cache: the digits 0 to 9, the point, then the labels of the units 0 to 3.
    static constexpr int32_t kGlyphCacheSize = 15;
    static constexpr int32_t kGlyphPoint = 10;
    static constexpr int32_t kGlyphFirstLabel = 11;
    // Entries a number needs in the cache before it is drawn.
    static constexpr int32_t kGlyphsForText = 14;
    // Renders the cache afresh: 0, 5 for memory, or the text renderer's code (the cache then keeps
    // its 15 entries, those not made yet null).
    [[nodiscard]] static int32_t BuildGlyphCache();
    // The digits and points of text from the cache as one line centred on centre, along direction (a
    // unit vector); 6 and nothing drawn when a glyph it needs is missing.
    [[nodiscard]] static int32_t DrawRulerText(const gCString* text, const gCFPoint* centre, const gCFPoint* direction,
                                               CImNav* dst);
    // The spacing of a ruler's numbers in its unit: the first step of the ladder not below minimum.
    static float RulerStep(float minimum);
    // s mixed into d by w (0 to 255): 255 gives s, alpha included; otherwise red, green and blue
    // move by (s - d + 1) x w / 256, floored, and d's alpha stays.
    static uint32_t MixPixel(uint32_t d, uint32_t s, int32_t w)
    {
        if (w <= 0) return d;
        if (w >= 255) return s;
        const uint32_t k = uint32_t(w);
        const uint32_t rb = (((((s & 0x00FF00FFu) + 0x00010001u - (d & 0x00FF00FFu)) * k) >> 8) + (d & 0x00FF00FFu)) &
                            0x00FF00FFu;
        const uint32_t g = ((((s >> 8) & 0xFFu) + 1u - ((d >> 8) & 0xFFu)) * k + (d & 0xFF00FF00u)) & 0xFF00FF00u;
        return rb | g;
    }

    // ---- Visibility, fades, pivot handle ----
    void SetShown(int32_t value, int32_t animate, int32_t flush);
    void ResetAnimation(int32_t animate);
    void ShowPivotHandle(int32_t value, int32_t flush);
    // Adopts the handle (a sibling in the host; not owned) and makes it draggable.
    void SetPivotHandle(CImWidget* handle);
    static int32_t OnPivotHandleDown(int64_t stencil, CWidget* handle, CWidget** handledBy, const gCPoint* local);
    // The fades' values as they are now (the heartbeat applies them).
    int32_t HandleFadeValue();
    int32_t FadeValue();
    CTimeStep& GetHandleFade() { return handleFade; }
    CTimeStep& GetFade() { return fade; }

    // ---- The stencil record ----
    [[nodiscard]] int32_t Write(gCStream* stream, int32_t withImage) override;
    [[nodiscard]] int32_t Read(gCStream* stream, uint64_t limit) override;

    // ---- CUndoStencil ----
    uint32_t GetStencilId() const override { return uint32_t(serial); }
    void SetStencilId(uint32_t id) override { serial = int32_t(id); }
    int32_t IsShown() const override { return shown; }
    int32_t IsReady() const override { return shownOnRead; }
    void SetReady(int32_t ready) override { shownOnRead = ready; }
    void UpdateImage(int32_t flush) override { (void)UpdateGeometry(flush); }
    void StartAnimation() override;
    // Hides the pivot handle at once.
    void HideShadow() override { ShowPivotHandle(0, 1); }
    void RemoveFromParent(int32_t flush) override;

    // ---- Widget ----
    // A resized picture starts out clear (the widget's solid fill is not the stencil's look).
    [[nodiscard]] int32_t RebuildImage() override;
    [[nodiscard]] int32_t OnHeartbeat() override;
    [[nodiscard]] int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;

    // ---- Popup menu and lifted look (CFrisketWidgetMenu.cpp, CFrisketWidgetDrag.cpp) ----
    // The stencil's popup menu (a text list) and its items, which are text ids (the three options
    // have no texts of their own).
    static constexpr int32_t kMenuId = 51200;
    enum eMenuItem : int64_t {
        kItemDelete = kTextDeleteStencil,
        kItemModeBoth = kTextStencilMaskAndGuide,
        kItemModeMaskPaint = kTextStencilMaskPaint,
        kItemModeGuide = kTextStencilGuide,
        kItemOption1 = 3000000340,
        kItemOption2 = 3000000341,
        kItemOption3 = 3000000342,
        kItemSaveImage = kTextSaveStencilImage,
        kItemHidden = kTextStencilHidden,
        kItemResetPivot = kTextResetPivot,
        kItemRotation = kTextRotationItem,
    };
    // Shows a failure with a text; success and a cancel (2) show nothing.
    static void ReportFailure(int32_t code, int64_t textId);
    // A chosen item of a menu with the given resource id; 0 or the command's code. A delete is left
    // to the manager, which runs it once the popup's message has returned.
    [[nodiscard]] int32_t OnPopupCommand(int32_t menuId, int64_t item);
    // The popup's answer (kMsgPopupItemChosen from the menu): runs the command and reports a failed
    // save (a cancel is none); 0.
    [[nodiscard]] int32_t OnPopupChosen(gCCmdTarget* menu, int64_t item);
    // Opens the popup menu at a point in root coordinates, its rows disabled and checked for this
    // stencil; 0 or the popup's code (0 without a popup manager).
    [[nodiscard]] int32_t OpenPopupMenu(gCPoint at);
    // The menu rows this stencil disables (by its kind) and checks (its mode, and Hidden while
    // hidden), added to the two lists; every opener of the stencil's menu marks it this way.
    void GetMenuMarks(gCArray<int64_t>& disabled, gCArray<int64_t>& checked) const;
    // Writes image 0 as an image file chosen in the save dialog: 0 (also without image 0), 2
    // cancelled, or the failing step's code.
    [[nodiscard]] int32_t SaveSourceImage();
    // Asks for a rotation in whole degrees; the answer comes back as kMsgPromptTextEntered.
    [[nodiscard]] int32_t OpenRotationPrompt();
    // The user's stencil collection folder: the folder named by text 3000000287 in the user's support
    // folder. The stencil picker reads it, and saved stencil images go to it, so that a saved image
    // shows in the picker. 0 or the support folder lookup's code.
    [[nodiscard]] static int32_t GetUserCollectionFolder(gCFolderRef* out);
    // The folder stencil images are saved in, the user's collection folder (made with its parents
    // when missing): 0 or a code.
    [[nodiscard]] static int32_t GetStencilFolder(gCFolderRef* out);
    // Raises the stencil off the canvas while it is dragged (the shadow's lifted look) and lays it
    // down again.
    void SetLifted(int32_t lifted);

    // Fields (defaults are those of a new stencil).
    COwner* manager = nullptr; // not owned
    gCArray<CImageBase*> images; // owned: 0 the 8-bit source, 1 the scaled picture cache
    int32_t dirty = 1;
    float scale = 1.0f;
    float rotation = 0.0f;
    gCFPoint pivotOffset{};
    gCFPoint position{};
    gCRect maskBounds{};
    int32_t option1 = 0;
    int32_t option2 = 0;
    int32_t option3 = 0;
    CImWidget* pivotHandle = nullptr; // not owned: a sibling in the host
    CTimeStep handleFade{0.0f, 1.0f, 40.0f, 0.1f, 1};
    CTimeStep fade{0.0f, 1.0f, 40.0f, 0.1f, 1};
    int32_t suspended = 0;
    int32_t redrawPending = 1;
    int32_t level = 180;
    int32_t kind = kKindNone;
    int32_t mode = kModeMaskPaint;
    float rulerLength = 350.0f;
    int32_t firstEdgeUnit = 0;
    int32_t secondEdgeUnit = 1;
    float aspect = 1.0f;
    int32_t serial = 0;
    gCFPoint corners[4] = {};
    int32_t shownOnRead = 1;
    // The view scale image 1 was made for (0: none yet).
    float cacheScale = 0.0f;
    // The most pixels a record's mask may have, told by its image header before it is decoded
    // (negative: no limit but the side limit); a larger mask is left out and maskLeftOut set.
    int64_t maskPixelBudget = -1;
    int32_t maskLeftOut = 0;
    // The mask pixels the read this record belongs to may still decode (null: no such count). A mask
    // is charged before it is decoded, whether it is kept or not; one it would overdraw is left out
    // and maskLeftOut set.
    int64_t* maskDecodeLeft = nullptr;
    // The record last read held a mask other than a PNG, which the program never writes: it was left
    // out undecoded, and a painting read takes it as damage.
    int32_t maskNotPng = 0;

protected:
    void SetStencilShown(int32_t value, int32_t animate) override { SetShown(value, animate, 0); }

private:
    // The answer of the cursor query for the pointer where it is now.
    int32_t CursorAnswer();
    // The pivot offset from where the pivot handle now lies.
    void PinPivotToHandle();
    // (x, y) turned by angle radians (clockwise on the y-down screen).
    static gCFPoint RotatePoint(gCFPoint p, float angle);
    // The canvas size (w, h) of the stencil rectangle; false for a kind without one.
    bool CanvasSize(const CanvasView& view, float* w, float* h) const;
    // The anti-aliased coverage of a bar with corners {TL, TR, BL, BR} (in the navigator's
    // coordinates offset by work's top-left) turned by halfTurn (0 to 0.5) into nav by the max rule.
    static void FillBarCoverage(CImNav8& nav, const gCRect& work, const gCFPoint bar[4], float halfTurn);
    // The mask image chunk of a record (size bytes at the stream's position); a bad image is left out,
    // and so is one other than a PNG, undecoded, with maskNotPng set. Read only once the rest of the
    // record has read whole.
    [[nodiscard]] int32_t ReadMaskImage(gCStream* stream, uint64_t size);
    // A finite scale within the range SetScale keeps for the present mask.
    float KeptScale(float s) const;
    // Image 1: the source's coverage (dark is covered) reduced to the view scale when below 1.
    [[nodiscard]] int32_t PrepareImageCache(float viewScale);
    // Any image as 8-bit coverage.
    [[nodiscard]] static int32_t CopyToGrey(CImageBase* source, CImage8* out);
    // Tint, opacity and level of a mode of the table; other modes change nothing.
    void ApplyModeLook(int32_t newMode);
    // The canvas as the owner sees it; false without owner or canvas.
    bool CanvasNow(CanvasView* out) const;
};
