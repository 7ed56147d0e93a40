#pragma once
// CTransitionWidget: an image widget that animates the change from one picture of a widget to
// another. It keeps snapshots of up to two widgets (going and coming) and, for each progress value
// from 0 to 1, a transition procedure composes the frame into the widget's own image.
#include <cstdint>

#include "framework/core/gCPoint.h"
#include "framework/core/gCRect.h"
#include "framework/widgets/classes/CImWidget.h"

class CImage;
class CImage16;
class CTransitionWidget;

constexpr uint32_t kTransitionWidgetTypeCode = gFourCC("xnwg");

// Composes one frame: 0 or a result code.
using CTransitionProc = int32_t (*)(int32_t context, CTransitionWidget* widget, float progress);

class CTransitionWidget : public CImWidget {
public:
    CTransitionWidget();
    ~CTransitionWidget() override;

    uint32_t GetTypeCode() const override { return kTransitionWidgetTypeCode; }
    // The frame has no colour of its own: a sized or resized image starts transparent.
    [[nodiscard]] int32_t RebuildImage() override;

    // Snapshots widget into source two (second non-zero) or source one; a null widget empties the slot.
    [[nodiscard]] int32_t CaptureWidget(CWidget* widget, int32_t second);
    // Composes the frame for progress; the progress is stored only when the procedure succeeds.
    [[nodiscard]] int32_t SetProgress(float progress, int32_t update);
    gCPoint GetFirstOffset() const { return offsetOne; }
    gCPoint GetSecondOffset() const { return offsetTwo; }
    // Repaints what the previous frame and this one cover, then remembers rect as drawn.
    void InvalidateDrawn(const gCRect& rect);

    CImage* sourceOne = nullptr;
    CImage* sourceTwo = nullptr;
    CTransitionProc procedure = nullptr;
    gCRect drawnRect{};
    float progress = -1.0f;
    int32_t context = 0;
    gCPoint offsetOne{};
    gCPoint offsetTwo{};
    CImage16* noiseField = nullptr;
};

// The alpha-correct mix of p1 (weight v out of 255) and p2, shared by the cross-fade and the dissolve.
uint32_t gTransitionMix(uint32_t p1, uint32_t p2, int32_t v);
// The pixel with its alpha scaled by scale (1 to 256): the top byte of (p >> 8) x scale.
inline uint32_t gTransitionScaleAlpha(uint32_t p, uint32_t scale)
{
    return (p & 0x00FFFFFFu) | ((((p >> 8) * scale) >> 24) << 24);
}

[[nodiscard]] int32_t gTransitionCrossFade(int32_t context, CTransitionWidget* widget, float progress);
[[nodiscard]] int32_t gTransitionTwirl(int32_t context, CTransitionWidget* widget, float progress);
[[nodiscard]] int32_t gTransitionNoiseDissolve(int32_t context, CTransitionWidget* widget, float progress);
