// The TIFF wall's cost beside the in-process decode: a small picture (the start of a helper, the
// hand-over of bytes and pixels) and an 8192 x 8192 LZW picture (where the copy of the pixels out of
// the answer is what the wall adds).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "framework/platform/ImageCodecs.h"
#include "framework/platform/IsolatedDecoder.h"

namespace {

using platform::CodecImage;
using platform::ImageCodecs;
using platform::MemoryCodecStream;
using platform::PixelFormat;

// A photo-like picture (gradients with a little noise), opaque, as an LZW TIFF.
std::vector<uint8_t> PhotoTiff(int w, int h)
{
    std::vector<uint32_t> px(size_t(w) * h);
    uint32_t seed = 777;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const uint32_t noise = seed >> 29;
            px[size_t(y) * w + x] = 0xFF000000u | ((uint32_t(x) * 255 / w + noise) & 0xFF) << 16 |
                                    ((uint32_t(y) * 255 / h + noise) & 0xFF) << 8 | (((x + y) / 8 + noise) & 0xFF);
        }
    platform::PixelView view;
    view.width = w;
    view.height = h;
    view.strideBytes = w * 4;
    view.pixels = reinterpret_cast<const uint8_t*>(px.data());
    MemoryCodecStream file;
    if (ImageCodecs::Real().Encode(file, platform::BuiltinImageCodecs::ByDescription("TIFF")->clsid, view, {}) != 0)
        return {};
    return file.bytes;
}

const std::vector<uint8_t>& Picture(int side)
{
    static const std::vector<uint8_t> small = PhotoTiff(256, 256);
    static const std::vector<uint8_t> large = PhotoTiff(8192, 8192);
    return side == 256 ? small : large;
}

void Run(benchmark::State& state, bool walled)
{
    const int side = int(state.range(0));
    const std::vector<uint8_t>& file = Picture(side);
    if (file.empty()) state.SkipWithError("the picture could not be written");
    const platform::IsolatedDecoder wall(TINTORA_ISOLATED_DECODER);
    for (auto _ : state) {
        MemoryCodecStream in(file.data(), int64_t(file.size()));
        CodecImage out;
        const int32_t rc = walled ? wall.Decode(in, PixelFormat::kArgb32, out)
                                  : ImageCodecs::Real().Decode(in, PixelFormat::kArgb32, out);
        if (rc != 0 || out.width != side) state.SkipWithError("the decode failed");
        benchmark::DoNotOptimize(out.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
    state.SetBytesProcessed(state.iterations() * int64_t(file.size()));
}

void BM_TiffInProcess(benchmark::State& state) { Run(state, false); }
void BM_TiffThroughWall(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_TiffInProcess)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffThroughWall)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffInProcess)->Arg(8192)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_TiffThroughWall)->Arg(8192)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace
