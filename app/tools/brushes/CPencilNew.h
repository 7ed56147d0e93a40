#pragma once
// CPencilNew: the graphite pencil. It picks no paint up: every cell under its head gets graphite in
// the current colour, strongest on the high points of the paper grain, while the lead dries the cell
// and scrapes away part of its relief. Width and softness follow pen pressure and the softness
// setting; a tilted pen lays the lead on its side, the head lying along the barrel.
#include <cstdint>

#include "app/tools/engine/CToolBase.h"

class CPencilNew : public CToolBase {
public:
    // Text ids of the panel rows beside the pressure dial.
    static constexpr uint32_t kStrengthProperty = 0xB2D05EA3;
    static constexpr uint32_t kSoftnessProperty = 0xB2D05EA6;
    static constexpr uint32_t kAltModeProperty = 0xB2D05F3D;

    CPencilNew();
    ~CPencilNew() override;

    void ResetToDefaults() override;
    float GetActualSize(float pressure) const override;
    [[nodiscard]] int32_t SaveToolSettings(gCStream* stream) override;
    [[nodiscard]] int32_t LoadToolSettings(gCStream* stream, int32_t bytes) override;
    [[nodiscard]] int32_t Recompute() override;
    float GetMinSize() const override { return kMinSize; }
    float GetMaxSize() const override { return kMaxSize; }
    float MapSize(float size) const override { return size / 4.0f + 1.0f; }
    int32_t StepsAlongCurve() const override { return mAltMode; }
    int32_t SkipsRestingDabs() const override { return 1; }
    float GetEndCapFactor() const override { return 2.0f; }
    [[nodiscard]] int32_t DabStrokeStart(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect) override;
    [[nodiscard]] int32_t DabStrokeSegment(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect) override;
    [[nodiscard]] int32_t DabStrokeEnd(CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect) override;
    void ApplyToCell(CPaintCell* cell, int32_t grain, const float* pos, float width, int32_t coverage) override;
    [[nodiscard]] int32_t ListProperties(gCArray<CToolProperty*>* list) override;
    [[nodiscard]] int32_t SetProperty(uint32_t textId, float value) override;
    float GetProperty(uint32_t textId) const override;

protected:
    static constexpr float kMinSize = 2.0f;
    static constexpr float kMaxSize = 8.0f;

    enum class eDabStep { Start, Segment, End };
    // The width a hard lead of this size lays at the pressure: the pencil's point.
    float PointWidth(float pressure) const;
    // The head's direction for side drawing: along the barrel, widened across the stroke (unit normal
    // `across`) to the point's width where the barrel lies near the stroke's direction.
    gCFPoint SideHead(gCFPoint across) const;
    // Lays one of the three dab steps; with the pen tilted and a soft lead the head lies along the
    // barrel's rotation instead of across the stroke.
    [[nodiscard]] int32_t DrawSideways(eDabStep step, CToolCanvas* canvas, CStrokeContext* context, gCRect* sweepRect);

    float mSoftness = 0.0f;
    float mStrength = 0.5f;   // fixed: the panel shows it, nothing changes it
    int32_t mAltMode = 0;     // kept for the settings block and the panel; always 0
    gCFPoint mSideDirection;  // the head direction of the last sideways dab
};
