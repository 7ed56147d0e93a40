// What decoding a TIFF in the isolated helper costs beside decoding it in-process, side by side in
// one run, on the program's road (the picture in a file, its rows in the caller's image):
//   BM_StartStaticNoOp / BM_StartHelper: starting the least static program against starting the
//     helper (which ends at once, given no picture);
//   BM_TiffInProcess / BM_TiffIsolated: a 256 x 256 and an 8192 x 8192 photo-like LZW picture;
//   BM_RefuseClaimingStrip: the time to refuse an 8192 x 8192 JPEG in YCbCr without its sampling entry
//     whose one strip claims the rest of a 4 GB sparse file (a few kilobytes of disk).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/platform/ImageCodecs.h"
#include "framework/platform/IsolatedDecoder.h"
#include "tests/support/CraftedImages.h"
#include "tests/support/FileCodecStream.h"

extern char** environ;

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

// A folder of the run's own.
const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = [] {
        std::string name = (std::filesystem::temp_directory_path() / "tintora-bench-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(name.data()) ? name : std::string("."));
    }();
    return folder;
}

// The picture of that side, written once into a file of the run's own.
const std::string& Picture(int side)
{
    const std::filesystem::path& folder = Folder();
    static std::string small, large;
    std::string& path = side == 256 ? small : large;
    if (path.empty()) {
        const std::vector<uint8_t> bytes = PhotoTiff(side, side);
        path = (folder / ("photo" + std::to_string(side) + ".tif")).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    return path;
}

void Decode(benchmark::State& state, bool isolated)
{
    const int side = int(state.range(0));
    const std::string& path = Picture(side);
    const platform::IsolatedDecoder helper(TINTORA_ISOLATED_DECODER);
    for (auto _ : state) {
        testsupport::FileCodecStream in(path, 0);
        // The rows the caller's image holds, as the program's images take them.
        std::unique_ptr<uint8_t[]> rows;
        CodecImage out;
        out.destination = [&rows](int32_t w, int32_t h, PixelFormat format) {
            rows.reset(new uint8_t[size_t(w) * h * platform::BytesPerPixel(format)]);
            return rows.get();
        };
        const int32_t rc = isolated ? helper.Decode(in, PixelFormat::kArgb32, out)
                                    : ImageCodecs::Real().Decode(in, PixelFormat::kArgb32, out);
        if (rc != 0 || out.width != side || !out.external) state.SkipWithError("the decode failed");
        benchmark::DoNotOptimize(rows.get());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
}

// Starts a program with no arguments and waits for it.
void Start(benchmark::State& state, const char* program)
{
    char* const argv[] = {const_cast<char*>(program), nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        if (::posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("the program could not be started");
            break;
        }
        int status = 0;
        (void)::waitpid(pid, &status, 0);
    }
}

// The crafted picture, written once: its directory at the end of the 4 GB file, its three bits per
// sample at 8, its strip from 16 to the directory.
const std::string& ClaimingStrip()
{
    static const std::string path = [] {
        constexpr int64_t kLength = int64_t(4) << 30;
        constexpr uint32_t kSide = 8192, kStripAt = 16;
        const std::vector<uint8_t> directory = testsupport::TiffDirectory(
            {{256, 4, 1, kSide}, {257, 4, 1, kSide}, {258, 3, 3, 8}, {259, 3, 1, 7}, {262, 3, 1, 6},
             {273, 4, 1, kStripAt}, {277, 3, 1, 3}, {278, 4, 1, kSide}, {279, 4, 1, uint32_t(kLength - 4096 - kStripAt)}});
        std::vector<uint8_t> head = {'I', 'I', 42, 0};
        testsupport::PutLE(head, uint32_t(kLength - 4096), 4);
        for (int i = 0; i < 3; ++i) testsupport::PutLE(head, 8, 2);
        const std::string file = (Folder() / "claiming.tif").string();
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const bool written = fd >= 0 && ::ftruncate(fd, off_t(kLength)) == 0 &&
                             ::pwrite(fd, head.data(), head.size(), 0) == ssize_t(head.size()) &&
                             ::pwrite(fd, directory.data(), directory.size(), off_t(kLength - 4096)) ==
                                 ssize_t(directory.size());
        if (fd >= 0) ::close(fd);
        return written ? file : std::string();
    }();
    return path;
}

void BM_RefuseClaimingStrip(benchmark::State& state)
{
    const std::string& path = ClaimingStrip();
    if (path.empty()) state.SkipWithError("the crafted picture could not be written");
    const platform::IsolatedDecoder helper(TINTORA_ISOLATED_DECODER);
    for (auto _ : state) {
        testsupport::FileCodecStream in(path, 0);
        CodecImage out;
        if (helper.Decode(in, PixelFormat::kArgb32, out) != platform::kCodecBadData)
            state.SkipWithError("the crafted picture was not refused as damaged");
    }
}
BENCHMARK(BM_RefuseClaimingStrip)->Unit(benchmark::kMicrosecond);

#ifdef TINTORA_STATIC_NOOP
void BM_StartStaticNoOp(benchmark::State& state) { Start(state, TINTORA_STATIC_NOOP); }
BENCHMARK(BM_StartStaticNoOp)->Unit(benchmark::kMillisecond);
#endif
void BM_StartHelper(benchmark::State& state) { Start(state, TINTORA_ISOLATED_DECODER); }
void BM_TiffInProcess(benchmark::State& state) { Decode(state, false); }
void BM_TiffIsolated(benchmark::State& state) { Decode(state, true); }

BENCHMARK(BM_StartHelper)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffInProcess)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffIsolated)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffInProcess)->Arg(8192)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_TiffIsolated)->Arg(8192)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace
