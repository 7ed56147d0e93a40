#pragma once
// A canvas left as a layer change on a large painting leaves it: the cells in view rendered, the rest
// still pending in pieces, their pixels junk until a piece is rendered. Whatever reads the whole
// canvas image (saving, printing, export, scaling) must finish the pieces first.
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "app/canvas/CCanvas.h"
#include "app/canvas/CTZ3Renderer.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "tests/support/PaintCells.h"

namespace testsupport {

// Junk in the canvas image: a pixel no render wrote shows as this.
constexpr uint32_t kUnrenderedPixel = 0x5A5A5A5Au;

inline std::vector<uint32_t> ImagePixels(const CImage& image)
{
    const auto* p = reinterpret_cast<const uint32_t*>(image.pixels);
    return std::vector<uint32_t>(p, p + size_t(image.width) * size_t(image.height));
}

// Random paint over the canvas's current paint layer, so that every piece has pixels of its own.
inline void PaintStructure(CCanvas& canvas)
{
    CLayer* layer = CLayerManager::AsPaintLayer(canvas.layers.GetCurrentLayer());
    ASSERT_NE(layer, nullptr);
    std::mt19937 rng(7);
    PaintRandom(*layer->GetCells(), rng, true);
}

// Paints the canvas, then renders it as a layer change does with its view showing only the lower
// right part: the rest stays pending in small pieces, the threshold of "a large painting" given to
// this small canvas. Returns the pixels of one whole render, made apart from the canvas image:
// what every reader of the image must get.
inline std::vector<uint32_t> LeavePiecesPending(CCanvas& canvas, CTZ3Renderer& renderer)
{
    PaintStructure(canvas);
    CImage whole(canvas.width, canvas.height);
    EXPECT_EQ(renderer.RenderCanvas(&whole, &canvas, 1, kRenderAllChecker, nullptr, 0), 0);

    CImNav(canvas.image, nullptr).Fill(kUnrenderedPixel);
    canvas.zoom = 1.0f;
    canvas.canvasRect = {-canvas.width / 2, -canvas.height / 2, canvas.width - canvas.width / 2,
                         canvas.height - canvas.height / 2};
    canvas.shownFirstMinRest = 0;
    canvas.pendingStepPixels = 64;
    EXPECT_EQ(canvas.RenderAllShownFirst(), 0);
    EXPECT_TRUE(canvas.HasPendingRender());
    // The corner in view is done; the top left is still junk.
    const std::vector<uint32_t> now = ImagePixels(*canvas.image);
    EXPECT_EQ(now.back(), ImagePixels(whole).back());
    EXPECT_EQ(now.front(), kUnrenderedPixel);
    return ImagePixels(whole);
}

} // namespace testsupport
