#pragma once
// CRotaterWidget: an image widget that shows its source turned by an angle and scaled about the
// widget's centre. The picture is rendered into the widget image only when the widget is dirty, with
// the transparent-aware bilinear blend; strong reductions sample a level of a Gaussian pyramid of the
// source instead, so they do not alias. Owners write angle and scale, set dirty and redraw.
#include <cstdint>

#include "framework/imaging/CGaussianPyramid.h"
#include "framework/widgets/classes/CImWidget.h"

constexpr uint32_t kRotaterWidgetTypeCode = gFourCC("rtwg");

class CRotaterWidget : public CImWidget {
public:
    CRotaterWidget();
    ~CRotaterWidget() override;

    uint32_t GetTypeCode() const override { return kRotaterWidgetTypeCode; }
    // Renders first when dirty, then draws the widget image as an image widget does.
    [[nodiscard]] int32_t Draw(const gCRect* local, CImageBase* target, int32_t alpha) override;
    // Renders when there are both a widget image and a source with pixels; a success leaves it clean.
    [[nodiscard]] int32_t RebuildImage() override;

    // The image widget's form sets the widget image itself.
    using CImWidget::SetImage;
    // Takes img over as the source (decompressed when run-length), builds the pyramid and marks the
    // widget dirty. A null img removes the source: nothing is drawn.
    [[nodiscard]] int32_t SetImage(CImageBase* img, int32_t flush);
    // Builds the pyramid again from the source and marks the widget dirty.
    [[nodiscard]] int32_t Rebuild(int32_t flush);
    // Clears the widget image and draws the turned, scaled source into it.
    [[nodiscard]] int32_t Render();

    CImageBase* source = nullptr;
    int32_t dirty = 1;
    float angle = 0.0f; // radians; positive turns clockwise on the screen
    float scale = 1.0f; // relative to the widget's width over the source's
    CGaussianPyramid pyramid;
};
