#pragma once
// CToolBase: the base of every tool (painting tools, the colour sampler, the navigation tools). It holds
// what all tools share -- id, size and pressure settings, auto-clean, the head profile -- and the whole
// state of a stroke in progress: the two head states at the ends of the dab segment being drawn, the
// pending input points, the three-point dab path, two timers and the counters. It answers the panels'
// tool messages, writes and reads the tool settings block, turns pen samples into dab segments (the
// stroke driver and the dab path) and hands each segment to the dab engine, which calls the tool's own
// per-cell routine ApplyToCell.
//
// The virtual operations keep one fixed order; tools override a subset. Positions are canvas pixels as
// floats, pressure 0..1, tilt 1 for an upright pen, rotation a fraction of a turn.
#include <cstdint>
#include <vector>

#include "app/paint/CPaintCell.h"
#include "app/tools/engine/CHeadSample.h"
#include "app/tools/engine/CStrokeContext.h"
#include "app/tools/engine/CToolCanvas.h"
#include "framework/core/CTimer.h"
#include "framework/core/gCArray.h"
#include "framework/core/gCBaseObject.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCPenSample.h"
#include "framework/core/gCPoint.h"
#include "framework/core/gCRect.h"

class gCStream;
struct CPathSpan;

// Tool ids: the name of a tool in settings blocks, messages, painting files and the tool list.
enum eToolId : int32_t {
    kToolOilPaint = 4900,
    kToolPencil = 4901,
    kToolCrayon = 4902,
    kToolChalk = 4903,
    kToolPen = 4904,
    kToolPaletteKnife = 4905,
    kToolEraser = 4906,
    kToolSmudge = 4907, // no tool object is ever made for it
    kToolTube = 4908,
    kToolSampler = 4909,
    kToolMove = 4910,
    kToolRotate = 4911,
    kToolZoom = 4912,
    kToolGlitter = 4913,
    kToolAirbrush = 4914,
    kToolRoller = 4915,
};

// Tool messages answered by CToolBase::OnMessage.
enum eToolMessage : uint32_t {
    kMsgToolColourChanged = 0xF1000002, // the head is refilled at the next stroke
    kMsgToolMinSize = 0xFF000015,       // value: float* out
    kMsgToolMaxSize = 0xFF000016,       // value: float* out
    kMsgToolSize = 0xFF000027,          // value: float*; command sets, query writes
    kMsgToolListProperties = 0xFF001050, // value: gCArray<CToolProperty*>*
    kMsgToolProperty = 0xFF001051,      // value: CToolPropertyValue*; command sets, query writes
    kMsgToolResetDefaults = 0xFF001052,
};

// A stroke point: a pen sample and the corner flag, set when the path turns by more than a right angle
// at the point before it.
struct CStrokePoint : gCPenSample {
    int32_t corner = 0;

    CStrokePoint() = default;
    CStrokePoint(const gCPenSample& sample) : gCPenSample(sample) {} // corner 0

    const gCPenSample& Sample() const { return *this; }
    gCFPoint Position() const { return {x, y}; }
};

// The state of the tool head at one end of the dab segment being drawn.
struct CHeadState {
    CStrokePoint mPoint;
    gCFPoint mLeftEdge;
    gCFPoint mRightEdge;
    gCFPoint mDirection; // unit direction of the stroke
    gCFPoint mNormal;    // always (-direction.y, direction.x)
    CHeadSample mHead[kHeadSlots] = {};
    int32_t mGrainLow = -1; // paper-grain range under the head; -1 = not measured
    int32_t mGrainHigh = -1;
};

// One entry of the head profile, describing the same place across the head as a head slot.
struct CHeadProfilePair {
    float first = 0.0f;
    float second = 0.0f;
};

// Kinds of tool property rows.
enum eToolPropertyKind : int32_t {
    kPropertyDial = 0,       // radial control for a float 0..1
    kPropertyToggle = 2,     // 0 or 1
    kPropertyPushButton = 3,
    kPropertyChoiceDial = 4, // radial selector over a few values
};

// Text ids every tool list shares.
inline constexpr uint32_t kPropertyPressure = 0xB2D05EA0;     // GetPressureAmount / SetPressureAmount
inline constexpr uint32_t kPropertyResetButton = 0xB2D05EAE;  // the last row; sends kMsgToolResetDefaults

// A descriptor from which the tool panel builds one control.
class CToolProperty : public gCBaseObject {
public:
    CToolProperty() = default;
    CToolProperty(uint32_t id, int32_t propertyKind) : textId(id), kind(propertyKind) {}
    virtual ~CToolProperty() = default;

    uint32_t textId = 0; // language string id, also the key of SetProperty / GetProperty
    int32_t kind = kPropertyDial;
    int32_t values[3] = {0, 0, 0};
};

// The payload of kMsgToolProperty.
struct CToolPropertyValue {
    uint32_t textId = 0;
    float value = 0.0f;
};

// The dab kinds: which part of the stroke the dab being drawn belongs to.
enum eDabKind : int32_t {
    kDabFirst = 0,
    kDabSegment = -1,
    kDabOvershoot = 2,
    kDabReturn = 3,
    kDabEndCap = 1,
    kDabDot = 4,
};

class CToolBase : public gCCmdTarget {
public:
    static constexpr int32_t kMaxWaitingPoints = 40;

    CToolBase();
    ~CToolBase() override;
    CToolBase(const CToolBase&) = delete;
    CToolBase& operator=(const CToolBase&) = delete;

    // The tool messages; other ids answer 0 and do nothing.
    [[nodiscard]] int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;
    virtual void ResetToDefaults();
    virtual void ResetStrokeCount();
    [[nodiscard]] virtual int32_t MarkDirty();
    virtual int32_t GetToolId() const;
    virtual void SetSize(float size);
    virtual float GetSize() const;
    virtual float GetActualSize(float pressure) const;
    // Loads mCurrentDab's head with the current colour at stroke start.
    virtual void FillHeadColour();
    virtual float GetPressureAmount() const;
    virtual void SetPressureAmount(float amount);
    virtual int32_t UsesCustomHead() const;
    virtual int32_t GetAutoClean() const;
    virtual void SetAutoClean(int32_t autoClean);
    virtual float GetDabScale() const;
    virtual int32_t SetStrokeCount(int32_t count);
    virtual int32_t GetStrokeCount() const;
    virtual int32_t GetSegmentCount() const;
    virtual int32_t GetReverseHead() const;
    virtual void SetReverseHead(int32_t reversed);
    // The settings block: the base part, then the tool's own part of `bytes` bytes. The stream
    // handed to LoadSettings ends where the block's chunk ends (the caller reads the chunk's payload
    // into a memory stream): a length that runs past it, or a tool part read beyond its length, is 16.
    [[nodiscard]] virtual int32_t SaveSettings(gCStream* stream);
    [[nodiscard]] virtual int32_t SaveToolSettings(gCStream* stream);
    [[nodiscard]] virtual int32_t LoadSettings(gCStream* stream);
    [[nodiscard]] virtual int32_t LoadToolSettings(gCStream* stream, int32_t bytes);
    // Rebuild the head profile and derived values; head size limits; dab spacing for a size.
    [[nodiscard]] virtual int32_t Recompute() = 0;
    virtual float GetMinSize() const = 0;
    virtual float GetMaxSize() const = 0;
    virtual float MapSize(float size) const = 0;
    virtual int32_t StepsAlongCurve() const;
    virtual int32_t SkipsRestingDabs() const;
    virtual float GetCornerCapFactor() const;
    virtual float GetEndCapFactor() const;
    virtual float GetStartCapFactor() const;
    // The current colour from the document controller.
    virtual uint32_t* GetColour(uint32_t* colour) const;
    virtual float GetColourValue() const;
    virtual int32_t PicksUpPaint() const;
    // Head sampling: the end head refilled from the cells under it, one slot at a time.
    virtual void SampleHead(CToolCanvas* canvas, CStrokeContext* context);
    virtual void OnPickupSample(const CPaintCell* sample, CHeadSample* slot, int32_t index);
    // Draw one dab segment from mPreviousDab to mCurrentDab; sweepRect (passed empty) receives
    // the union of the swept rectangles.
    [[nodiscard]] virtual int32_t DabStrokeStart(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect);
    [[nodiscard]] virtual int32_t DabStrokeSegment(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect);
    [[nodiscard]] virtual int32_t DabStrokeEnd(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect);
    // The tool's per-cell paint routine. pos = {along, across}, each 0..1; width = head length in
    // cells at this cell; coverage 0..256.
    virtual void ApplyToCell(CPaintCell* cell, int32_t grain, const float* pos, float width, int32_t coverage) = 0;
    // Widens the canvas's dirty rows by rect.
    virtual void ExtendDirtyRows(CToolCanvas* canvas, const gCRect* rect);
    // Pickup and head read-out.
    virtual void OnBeforePickup();
    virtual void PickupCycle(CToolCanvas* canvas, CStrokeContext* context);
    virtual void ProcessHead();
    virtual void HeadProfileAt(float* first, float* second, float across, float width) const;
    virtual void CellFromHead(CPaintCell* out, float* profileOut, float along, float across, float width) const;
    virtual float HeadProfileLerp(const float* values, float across, float width) const;
    // Rasterising one dab; mode -1 for a plain quadrilateral, 5 or 6 when its start and end
    // edges cross at `crossing`.
    [[nodiscard]] virtual int32_t RenderDab(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect);
    [[nodiscard]] virtual int32_t ForEachDabCell(CStrokeContext* context, int32_t mode, gCFPoint crossing);
    // Produces the next dab path point: 1 when it did, 0 when the stored input is used up for now.
    virtual int32_t PrepareSegment(CToolCanvas* canvas);
    virtual float GetDirectionInertia() const;
    // The tool panel's rows; the caller deletes the descriptors appended to list.
    [[nodiscard]] virtual int32_t ListProperties(gCArray<CToolProperty*>* list);
    [[nodiscard]] virtual int32_t SetProperty(uint32_t textId, float value);
    virtual float GetProperty(uint32_t textId) const;
    // The stroke driver. live is 1 for a sample from the pen, 0 for one the program makes. The
    // point may be changed in place (pressure, smoothing, stencil positions).
    [[nodiscard]] virtual int32_t BeginStroke(CToolCanvas* canvas, CStrokeContext* context, gCPenSample* point);
    [[nodiscard]] virtual int32_t ContinueStroke(CToolCanvas* canvas, CStrokeContext* context, gCPenSample* point,
                                                 int32_t live);
    [[nodiscard]] virtual int32_t EndStroke(CToolCanvas* canvas, CStrokeContext* context, gCPenSample* point);
    [[nodiscard]] virtual int32_t TrackPointer(CToolCanvas* canvas, const gCPenSample* point);
    virtual void SetStrokeTravel(int32_t travel);
    virtual int32_t GetStrokeTravel() const;

    // Readers for the cursor and the canvas.
    gCPenSample GetPenSample() const { return mCurrentDab.mPoint.Sample(); }
    // Takes over another tool's last pen sample; the next pointer track starts afresh from it instead of
    // continuing this tool's path.
    void SetPenSample(const gCPenSample& sample)
    {
        mCurrentDab.mPoint = CStrokePoint(sample);
        mPointerTracked = 0;
    }
    gCFPoint GetStrokeDirection() const { return mCurrentDab.mDirection; }
    float GetStrokeLength() const { return mStrokeLength; }
    // The cursor outline sizes the oil tool for a long stroke by setting the length for one size query.
    void SetStrokeLength(float length) { mStrokeLength = length; }
    int64_t GetNoiseSeed() const { return mNoiseSeed; }
    // The preview canvas runs its sample strokes from a fixed seed and puts the tool's back afterwards.
    void SetNoiseSeed(int64_t seed) { mNoiseSeed = seed; }

    // Fills the falloff table of the tool tips (also done at static initialisation).
    static void BuildFalloffTable();

protected:
    // The dab engine's steps.
    // Half the head size at a pressure capped at 1.
    float DabHalfWidth(float pressure) const;
    // mCurrentDab's edge points: centre -+ normal x w.
    void SetEndEdge(gCFPoint centre, gCFPoint normal, float w);
    // A pickup cycle, then one dab; unite adds its rectangle to sweepRect instead of replacing it.
    [[nodiscard]] int32_t PickupAndRender(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect, bool unite);
    // Adds the move of the end edge's centre to the stroke length.
    void AddEdgeCentreToLength(bool firstOfStroke);
    // The dab path's steps.
    bool WalkCurve(const CPathSpan& span, int32_t i, double frac, double spacing, double zoom);
    void AppendPathPoint(const CStrokePoint& point, bool firstSpanRule);
    // Empty start direction takes the end's; both normals follow their directions.
    void SettleDirections();
    // The stroke driver's steps.
    void TrackAirbrush(const CStrokePoint& sample, double zoom);
    void ApplyTiltRule();
    [[nodiscard]] int32_t FollowStencil(CToolCanvas* canvas, CStrokeContext* context, gCPenSample* point, int32_t live);
    void StoreInputPoint(gCPenSample* point, int32_t live, int32_t waiting, double threshold);
    void HoldDroppedSample(const gCPenSample& sample);
    static double MoveThreshold(const CToolCanvas* canvas);
    void CountSegment(CToolCanvas* canvas, const gCRect& r, gCRect* painted);
    void StepHeadTo(const CStrokePoint& to);
    [[nodiscard]] static int32_t Render(CToolCanvas* canvas, const gCRect& rect);

    int32_t mToolId = 0;
    float mSize = 0.5f;
    int32_t mHeadReversed = 0;
    float mPressureAmount = 0.5f;
    CHeadProfilePair mHeadProfile[kHeadSlots] = {};
    int32_t mAutoClean = 1;
    int32_t mSegmentCount = 0;
    int32_t mStrokeCount = 0;
    int32_t mPointerTracked = 0;
    int32_t mHeadResetPending = 0;
    float mPeakPressure = -10000.0f;
    int32_t mFollowingStencil = 0;
    CHeadState mPreviousDab;
    CHeadState mCurrentDab;
    CStrokePoint mLastPoint;
    CStrokePoint mPrevPoint;
    int32_t mInputCount = 0;
    float mPathPosition = 0.0f;
    float mDistSinceDab = 0.0f;
    float mStrokeLength = 0.0f;
    CTimer mInputTimer;
    CTimer mDabTimer;
    int32_t mDabKind = kDabFirst;
    gCArray<CStrokePoint> mPoints;
    CStrokePoint mPath[3];
    int64_t mNoiseSeed = 0;
    int32_t mStrokeTravel = 0;
    gCFPoint mPrevEdgeCentre;
    gCFPoint mEdgeCentre;
    // 0 for tools whose per-cell routine never reads the grain range under the tip: the dab engine
    // then skips measuring it.
    int32_t mReadsTipGrain = 1;
    // The dab spacing in use over the spacing at zoom 1 (below 1 when zoomed in, where dabs come
    // closer): tools that exchange paint with the canvas at every dab scale the exchange by it, so a
    // stroke lays and picks up the same paint at every zoom.
    float mExchangeScale = 1.0f;
    // The moves the input interval dropped since the last one it let pass: a quick stroke that has
    // drawn nothing yet takes them at the release, as if they had come in time. The newest always
    // stays when the list is full. Kept out of line and after the members the dab path reads for
    // every path point, so that they stay together where they were before the list came.
    std::vector<gCPenSample> mDroppedSamples = std::vector<gCPenSample>(size_t(kMaxWaitingPoints));
    int32_t mDroppedCount = 0;
    // Set once a point that moved away from the one before was stored: such a stroke is drawn out at
    // the release even when it has drawn nothing yet; a tap stays one dot.
    int32_t mStrokeMoved = 0;
};
