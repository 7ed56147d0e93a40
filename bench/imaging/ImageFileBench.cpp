/*
 * Times saving and loading through the image-file layer: PNG and JPEG encoding and decoding of a
 * 1920 x 1080 photo-like picture held in an in-memory file, and PSD writing and reading of a 2048
 * x 2048 picture with varying alpha. Every benchmark first calls EnsureTables and fills a CImage
 * with FillPhoto. Encoders save into a fresh memory file on each iteration. Decoders save once
 * before the loop and rewind that same file before each load. Items are pixels, and bytes count
 * four per pixel.
 */
#include <benchmark/benchmark.h>

#include <cstdint>

#include "framework/core/gCMemFile.h"
#include "framework/core/gFileTypes.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gCPsdIO.h"
#include "framework/imaging/gImageFile.h"

namespace {

// A photo-like picture: smooth gradients with a little noise; alpha varies when asked.
void FillPhoto(CImage& image, bool alpha)
{
    CImNav nav(&image, nullptr);
    uint32_t seed = 777;
    for (int y = 0; y < nav.height; ++y)
        for (int x = 0; x < nav.width; ++x) {
            // A linear congruential step from a fixed seed, so every run fills the same pixels;
            // the top four bits give noise of 0 to 15.
            seed = seed * 1664525u + 1013904223u;
            const uint32_t noise = (seed >> 28);
            // With alpha, 32-pixel squares alternate in a checkerboard. At x = 0, y = 0 the block
            // sum is 0, giving 128. At x = 40, y = 0 it is 1, giving 128 + 127 = 255.
            const uint32_t a = alpha ? 128 + ((x / 32 + y / 32) % 2) * 127 : 255;
            // Each channel is masked to 8 bits after the noise is added, so it wraps instead of
            // saturating: near the right edge 254 + 15 = 269 becomes 13 in red.
            nav.Row(y)[x] = a << 24 | ((x * 255 / nav.width + noise) & 0xFF) << 16 |
                            ((y * 255 / nav.height + noise) & 0xFF) << 8 | (((x + y) / 8 + noise) & 0xFF);
        }
}

void EnsureTables()
{
    // The function-local static runs gBuildImageFileTypes only on the first call, so later
    // benchmarks reuse the tables. Its result is kept but not checked.
    static const bool built = gBuildImageFileTypes() == 0;
    (void)built;
}

void Encode(benchmark::State& state, const char16_t* type)
{
    EnsureTables();
    CImage image(1920, 1080);
    FillPhoto(image, false);
    const int32_t params[3] = {85, 72, 72};
    for (auto _ : state) {
        // The memory file is created inside the timed loop, so each save writes into an empty
        // file.
        gCMemFile file;
        if (gSaveImageAsType(&file, &image, gCString(type), params) != 0) state.SkipWithError("save failed");
        benchmark::DoNotOptimize(file.size);
    }
    state.SetItemsProcessed(state.iterations() * 1920 * 1080);
    state.SetBytesProcessed(state.iterations() * 1920 * 1080 * 4);
}

void BM_PngEncode1080p(benchmark::State& state) { Encode(state, u"PNG"); }
void BM_JpegEncode1080pQuality85(benchmark::State& state) { Encode(state, u"JPG"); }

// Loads a 1080p photo written in the type, whole, once an iteration: the decoder's own bookkeeping
// (the work it counts, the scans it watches) runs for every band of rows.
void Decode(benchmark::State& state, const char16_t* type)
{
    EnsureTables();
    CImage image(1920, 1080);
    FillPhoto(image, false);
    const int32_t params[3] = {85, 72, 72};
    // The picture is encoded once before timing, so the loop measures only loading.
    gCMemFile file;
    if (gSaveImageAsType(&file, &image, gCString(type), params) != 0) state.SkipWithError("save failed");
    CImage back;
    for (auto _ : state) {
        // Rewind puts the read position back at the start of the same encoded bytes before each
        // load, and the output image back is reused across iterations.
        if (file.Rewind() != 0 || gLoadImageFromStream(&file, &back, nullptr) != 0) state.SkipWithError("load failed");
    }
    state.SetItemsProcessed(state.iterations() * 1920 * 1080);
    state.SetBytesProcessed(state.iterations() * 1920 * 1080 * 4);
}

void BM_PngDecode1080p(benchmark::State& state) { Decode(state, u"PNG"); }
void BM_JpegDecode1080p(benchmark::State& state) { Decode(state, u"JPG"); }

void BM_PsdWrite2048Alpha(benchmark::State& state)
{
    EnsureTables();
    CImage image(2048, 2048);
    FillPhoto(image, true);
    const gPsdResolutionInfo resolution{72 << 16, 1, 5, 72 << 16, 1, 5};
    for (auto _ : state) {
        gCMemFile file;
        gCPsdIO psd;
        if (psd.Write(&file, &image, &resolution) != 0) state.SkipWithError("write failed");
        benchmark::DoNotOptimize(file.size);
    }
    state.SetItemsProcessed(state.iterations() * 2048 * 2048);
    state.SetBytesProcessed(state.iterations() * 2048 * 2048 * 4);
}

void BM_PsdRead2048Alpha(benchmark::State& state)
{
    EnsureTables();
    CImage image(2048, 2048);
    FillPhoto(image, true);
    const gPsdResolutionInfo resolution{72 << 16, 1, 5, 72 << 16, 1, 5};
    gCMemFile file;
    gCPsdIO writer;
    // The PSD is written once outside the loop, and each iteration reads it with a new gCPsdIO.
    if (writer.Write(&file, &image, &resolution) != 0) state.SkipWithError("write failed");
    CImage back;
    for (auto _ : state) {
        gCPsdIO psd;
        if (file.Rewind() != 0 || psd.Read(&file, &back) != 0) state.SkipWithError("read failed");
    }
    state.SetItemsProcessed(state.iterations() * 2048 * 2048);
    state.SetBytesProcessed(state.iterations() * 2048 * 2048 * 4);
}

} // namespace

BENCHMARK(BM_PngEncode1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDecode1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegEncode1080pQuality85)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegDecode1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PsdWrite2048Alpha)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PsdRead2048Alpha)->Unit(benchmark::kMillisecond);
