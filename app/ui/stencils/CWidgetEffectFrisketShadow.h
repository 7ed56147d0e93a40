#pragma once
// CWidgetEffectFrisketShadow: the soft black shadow under a stencil, drawn together with the
// stencil's own picture in one pass (the effect switches the owner's own drawing off). Resting, the
// shadow is blurred at full resolution with 16-bit precision and kept run-length coded; lifted (while
// the stencil is dragged) it is wider and further off, built from a 4 x 4 average of the picture's
// alpha and blurred at a quarter of the resolution, so it can be rebuilt at every drag step.
#include <cstdint>

#include "framework/core/gCPoint.h"
#include "framework/widgets/effects/CWidgetEffectBase.h"

class CRLE8;

class CWidgetEffectFrisketShadow : public CWidgetEffectBase {
public:
    // Which parameter set is in use.
    enum eLift : int32_t { kResting = 0, kLifted = 1 };

    // The look the stencil manager gives every stencil's shadow.
    static constexpr float kStencilRestingRadius = 1.5f;
    static constexpr gCPoint kStencilRestingOffset{1, 1};
    static constexpr float kStencilLiftedRadius = 4.0f;
    static constexpr gCPoint kStencilLiftedOffset{3, 3};
    static constexpr int32_t kStencilOpacity = 148;

    CWidgetEffectFrisketShadow();
    ~CWidgetEffectFrisketShadow() override;

    // Draws the owner's picture over the shadow inside clip (owner-local) into target.
    [[nodiscard]] int32_t Render(const gCRect* clip, CImageBase* target, uint32_t opacity) override;
    // The owner's preparation passes its picture: the shadow plane and the area are rebuilt from it.
    [[nodiscard]] int32_t PrepareFromImage(CImageBase* ownerPicture) override { return ComputeBounds(ownerPicture); }
    [[nodiscard]] int32_t Prepare() override { return 0; }
    [[nodiscard]] int32_t ComputeBounds(CImageBase* ownerPicture);

    // Each rebuilds the shadow when the set in use changes; flush then flushes the owner.
    [[nodiscard]] int32_t SetLifted(int32_t value, int32_t flush);
    [[nodiscard]] int32_t SetRestingRadius(float value, int32_t flush);
    [[nodiscard]] int32_t SetLiftedRadius(float value, int32_t flush);
    // The offset of the set in use moves the area at once (no rebuild); the other is only stored.
    [[nodiscard]] int32_t SetRestingOffset(const gCPoint* value, int32_t update);
    [[nodiscard]] int32_t SetLiftedOffset(const gCPoint* value, int32_t update);

    // The owner's draw handler while the effect draws the picture itself: draws nothing.
    static int32_t SkipOwnerDraw(int64_t user, CWidget* widget, const gCRect* rect, CImageBase* image, int32_t alpha);

    // Makes a shadow with the stencil look and attaches it as the widget's first effect under: 0, 24
    // when the effect cannot be made, or the attachment's code.
    [[nodiscard]] static int32_t AttachTo(CWidget* stencil);

    // The blur margin of a radius: radius x 2.7, truncated.
    static int32_t MarginOf(float radius);
    int32_t Margin() const { return MarginOf(lifted ? liftedRadius : restingRadius); }

    CRLE8* shadowPlane = nullptr; // owned
    float restingRadius = 7.0f;
    float liftedRadius = 7.0f;
    gCPoint restingOffset{8, 8};
    gCPoint liftedOffset{8, 8};
    int32_t lifted = kResting;

private:
    // The owner when it is an image widget (the only owners that get a shadow), else null.
    CWidget* ImageOwner() const;
    [[nodiscard]] int32_t BuildLifted(CImageBase* picture, int32_t w, int32_t h, int32_t v);
    [[nodiscard]] int32_t BuildResting(CImageBase* picture, int32_t w, int32_t h, int32_t v);
    [[nodiscard]] int32_t Reprepare(bool setInUse, int32_t flush);
    [[nodiscard]] int32_t SetOffset(gCPoint* field, bool inUse, const gCPoint* value, int32_t update);
};
