#pragma once
// CLayerThumbnailView: lends an image widget of the layer panel to the layer manager, which draws a
// layer's thumbnail straight into the widget's image.
#include "app/paint/CLayer.h"

class CImWidget;

class CLayerThumbnailView : public CThumbnailWidget {
public:
    explicit CLayerThumbnailView(CImWidget* shown) : widget(shown) {}
    CImageBase* GetImage() override;
    void InvalidateChildRect(const gCRect* rect, int32_t flag) override;

    CImWidget* widget = nullptr;
};
