// Thumbnails of painting files: a small preview to a large thumbnail end to end, a big full
// painting to a large thumbnail, and the box reduction alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "framework/core/gCMemFile.h"
#include "tests/support/ThumbnailFiles.h"
#include "thumbnails/com/CComStream.h"
#include "thumbnails/preview/CPNGReader.h"
#include "thumbnails/tz3thumb64/CTZ3Thumb.h"

namespace {

using namespace com;

// A painting-like picture: soft gradients with a few hard strokes, as PNG compresses real paintings.
uint32_t Painting(int32_t x, int32_t y)
{
    const bool stroke = ((x / 7 + y / 11) % 53) == 0;
    return stroke ? 0xFF2040C0u : 0xFF000000u | uint32_t(200 + (x >> 6) % 50) << 16 | uint32_t(190 + (y >> 6) % 60) << 8 | 0xE0u;
}

// One provider request on a fresh object over a memory copy of the file, as the host makes it.
void Thumbnail(benchmark::State& state, const testsupport::FileBytes& file, uint32_t size)
{
    for (auto _ : state) {
        auto memory = std::make_unique<gCMemFile>();
        (void)memory->WriteBytes(file.data(), uint32_t(file.size()));
        (void)memory->Rewind();
        IStream* stream = new CComStream(std::move(memory));
        IInitializeWithStream* init = nullptr;
        (void)CTZ3Thumb::Create(IID_IInitializeWithStream, reinterpret_cast<void**>(&init));
        (void)init->Initialize(stream, 0);
        stream->Release();
        IThumbnailProvider* provider = nullptr;
        (void)init->QueryInterface(IID_IThumbnailProvider, reinterpret_cast<void**>(&provider));
        HBITMAP bitmap = nullptr;
        WTS_ALPHATYPE alpha;
        if (provider->GetThumbnail(size, &bitmap, &alpha) != S_OK) state.SkipWithError("no thumbnail");
        FreeBitmap(bitmap);
        provider->Release();
        init->Release();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PreviewTo256(benchmark::State& state)
{
    static const auto file = testsupport::PaintingWith(testsupport::PngOfPattern(200, 150, Painting));
    Thumbnail(state, file, 256);
}
BENCHMARK(BM_PreviewTo256)->Unit(benchmark::kMillisecond);

void BM_FullPaintingTo512(benchmark::State& state)
{
    static const auto file = testsupport::PaintingWith(testsupport::PngOfPattern(200, 150, Painting),
                                                       testsupport::PngOfPattern(4000, 3000, Painting));
    Thumbnail(state, file, 512);
}
BENCHMARK(BM_FullPaintingTo512)->Unit(benchmark::kMillisecond);

void BM_BoxResample4000x3000To256x192(benchmark::State& state)
{
    static const auto source = testsupport::PictureOf(4000, 3000, Painting);
    std::vector<uint32_t> out(256 * 192);
    CPNGReader reader;
    for (auto _ : state) {
        benchmark::DoNotOptimize(reader.Resample(out.data(), 256, 192, source.data(), 4000, 3000));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 4000 * 3000);
}
BENCHMARK(BM_BoxResample4000x3000To256x192)->Unit(benchmark::kMillisecond);

// The decoder's 4000 x 3000 pixel buffer made and first touched, as each full-painting request makes
// it afresh: the part of BM_FullPaintingTo512 that depends on the machine's page faults, not on the
// thumbnail's own work.
void BM_FullPaintingBufferFirstTouch(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<uint8_t> pixels(size_t(4000) * 3000 * 4, 0);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_FullPaintingBufferFirstTouch)->Unit(benchmark::kMillisecond);

} // namespace
