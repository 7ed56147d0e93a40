#pragma once
// CTZ3FrisketManager: the stencil manager embedded in the main window's backdrop. It keeps the stencils
// placed on the window and the combined stencil mask in the backdrop's mask image. This form holds no
// stencil yet: it answers the stencil queries with none, lets the pointer query pass and makes no
// stencil, so the backdrop's commands run their whole path and find nothing to act on.
#include <cstdint>

#include "framework/core/gCCmdTarget.h"

class CImage8;
class CWidget;

class CTZ3FrisketManager : public gCCmdTarget {
public:
    // What the manager needs of its host, the backdrop: the window's combined stencil mask.
    class CHost {
    public:
        virtual ~CHost() = default;
        virtual CImage8* GetStencilMask() = 0;
    };

    enum class eStencilKind : int32_t { kImage = 0, kRuler = 1 };

    CTZ3FrisketManager() = default;
    ~CTZ3FrisketManager() override = default;

    void SetHost(CHost* backdrop) { host = backdrop; }
    CHost* GetHost() const { return host; }
    // Frees the digit images of the ruler shared by every ruler stencil.
    void ReleaseGlyphCache();
    // Makes a stencil from image (taken over; null for a ruler) at (x, y) (-1, -1: the view's centre;
    // -2, -2: being dragged out of the picker). The new stencil widget, or null when none was made.
    CWidget* AddStencil(CImage8* image, eStencilKind kind, int32_t flag, int32_t x, int32_t y);
    // The number of stencils placed.
    int32_t GetStencilCount() const { return 0; }

    // The pointer query, the stencil queries and the removal commands.
    [[nodiscard]] int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;

private:
    CHost* host = nullptr; // not owned
};
