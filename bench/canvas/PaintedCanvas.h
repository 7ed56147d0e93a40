/*
 * Builds a repeatable painted canvas on top of RenderCanvas: the constructor adds layerCount paint
 * layers through Add and fills every cell of each from one generator seeded with 7, so each
 * construction with the same arguments yields the same cells. Only the first layer gets a paper,
 * fully opaque, with a 128 x 128 grain of random bytes and the given grain scale.
 */
#pragma once
// A painted canvas for the renderer benchmarks: paint layers covered with cells of varied colour,
// coverage and thickness over a paper with a noise grain.
#include <cstdint>
#include <random>

#include "tests/support/CanvasRender.h"

namespace benchcanvas {

struct PaintedCanvas : testsupport::RenderCanvas {
    explicit PaintedCanvas(int32_t layerCount, float grainScale = 0.5f, int32_t width = 1920, int32_t height = 1080)
        : RenderCanvas(width, height)
    {
        std::mt19937 random(7);
        for (int32_t i = 0; i < layerCount; ++i) {
            CLayer* layer = static_cast<CLayer*>(Add(kLayerKindPaint));
            if (i == 0) {
                layer->SetPaperOpacity(1.0f);
                CImage8* grain = new CImage8(128, 128);
                CImNav8 nav(grain, nullptr);
                for (int32_t y = 0; y < nav.height; ++y)
                    for (int32_t x = 0; x < nav.width; ++x) nav.Row(y)[x] = uint8_t(random());
                layer->SetPaperTexture(grain);
                layer->SetGrainScale(grainScale);
            }
            CPaintCellNav nav(layer->GetCells(), nullptr);
            for (int32_t y = 0; y < nav.height; ++y) {
                nav.SeekRow(y);
                for (int32_t x = 0; x < nav.width; ++x) {
                    CPaintCell* cell = nav.NextCellForWrite(true);
                    const uint32_t r = uint32_t(random());
                    // The top byte is 0x80 | r >> 25, which lies in 128..255, and the low 24 bits
                    // are taken from r unchanged.
                    cell->colour = ((0x80u | (r >> 25)) << 24) | (r & 0x00FFFFFFu);
                    // Thickness steps every 7 columns and 5 rows, shifted by the layer index and
                    // wrapped to 0..15 before scaling to 0..9000; for x 14, y 10, layer 0: (2 + 2)
                    // & 15 = 4, so 2400.
                    cell->thickness = uint16_t(((x / 7 + y / 5 + i) & 15) * 600);
                    cell->shine = uint8_t(r >> 9);
                    cell->colourValue = uint8_t(r >> 17);
                }
            }
        }
    }
};


} // namespace benchcanvas
