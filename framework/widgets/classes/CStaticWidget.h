#pragma once
// CStaticWidget: an image widget that can take a snapshot of what the tree paints beneath it and
// then shows it as an opaque picture (used to freeze the interface behind progress panes).
#include <cstdint>

#include "framework/widgets/classes/CImWidget.h"

constexpr uint32_t kStaticWidgetTypeCode = gFourCC("stwg");

class CStaticWidget : public CImWidget {
public:
    CStaticWidget();
    ~CStaticWidget() override = default;

    uint32_t GetTypeCode() const override { return kStaticWidgetTypeCode; }
    [[nodiscard]] int32_t Draw(const gCRect* local, CImageBase* target, int32_t alpha) override;

    // Composites the tree beneath the widget into its image; 0 without a parent (nothing taken).
    [[nodiscard]] int32_t Capture();

    int32_t captured = 0;
    int32_t capturing = 0;
};
