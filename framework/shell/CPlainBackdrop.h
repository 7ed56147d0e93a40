#pragma once
// CPlainBackdrop: the root a window gets when it is made without one: an off-screen image of one
// colour, shown whole, that handles no event.
#include "framework/shell/CRootWidget.h"

class CPlainBackdrop : public CRootWidget {
public:
    explicit CPlainBackdrop(uint32_t colour = kDefaultColour);
    ~CPlainBackdrop() override;
    CPlainBackdrop(const CPlainBackdrop&) = delete;
    CPlainBackdrop& operator=(const CPlainBackdrop&) = delete;

    // Reallocates the back buffer, fills it and, with flush, shows it. 5 when it cannot be made.
    [[nodiscard]] int32_t SetSize(int32_t w, int32_t h, int32_t flush) override;
    int32_t GetWidth() const override { return width_; }
    int32_t GetHeight() const override { return height_; }
    void Flush() override;
    void EnableFlush() override;
    uint32_t Colour() const { return colour_; }

    // The window colour of an empty window.
    static constexpr uint32_t kDefaultColour = 0xFF3C4650;

private:
    uint32_t colour_ = kDefaultColour;
    int32_t width_ = 0;
    int32_t height_ = 0;
};
