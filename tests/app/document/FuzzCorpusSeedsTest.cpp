// The binary fuzz seeds that the tests' builders make (fuzz/corpus/README.md): each committed seed is
// compared with what its builder gives, so a seed and the shape the tests check cannot drift apart.
// With TINTORA_WRITE_FUZZ_SEEDS=1 in the environment the test writes the seeds instead.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/gPaintingFormat.h"
#include "tests/support/DecoderWorkFiles.h"
#include "tests/support/DocumentPaintingFile.h"
#include "tests/support/ThumbnailFiles.h"

namespace {

using testsupport::FileBytes;
using testsupport::PaintingFileBytes;

const std::filesystem::path kCorpus = std::filesystem::path(TINTORA_SOURCE_DIR) / "fuzz" / "corpus";

// The stencil record's chunks (app/ui/stencils/CFrisketWidgetRecord.cpp).
constexpr uint32_t kStencilScale = 0xFF003801;
constexpr uint32_t kStencilKind = 0xFF003808;
constexpr uint32_t kStencilMode = 0xFF003809;
constexpr uint32_t kStencilMask = 0xFF00380D;

// A JPEG of 512 x 512 grey in 1000 scans: each walks the image, which the decoders refuse.
FileBytes ManyScans() { return testsupport::ProgressiveJpeg(512, 512, 1, 1000); }
FileBytes CmykManyScans() { return testsupport::ProgressiveJpeg(256, 256, 4, 300); }

// A GIF whose 8 x 6000 frame stands on a 1 x 1 screen.
FileBytes FramePastScreen() { return testsupport::GifWithScreen(8, 6000, 1, 1); }

// The chunks of an image stencil of the given masks (its kind and mode, then each mask), and more.
FileBytes MaskBlock(const std::vector<FileBytes>& masks, const FileBytes& more = {})
{
    PaintingFileBytes block;
    block.Int(kStencilKind, 0).Int(kStencilMode, 0);
    for (const FileBytes& mask : masks) block.Chunk(kStencilMask, mask);
    return block.Raw(more).bytes;
}

FileBytes Seed(const std::string& name) { return testsupport::ReadFileBytes(kCorpus / name); }

// The stencil-block target's image stencil seed (a stroke point, then the block, its mask last) with
// the mask given.
FileBytes ImageStencilWithMask(const FileBytes& mask)
{
    const FileBytes seed = Seed("StencilBlockFuzz/image_block");
    const std::vector<testsupport::FileChunk> block = testsupport::ChunksOf(seed, 4);
    if (block.size() != 1) return {};
    const std::vector<testsupport::FileChunk> chunks = testsupport::ChunksOf(block[0].payload, 0);
    if (chunks.empty() || chunks.back().id != kStencilMask) return {};
    FileBytes body(block[0].payload.begin(), block[0].payload.begin() + std::ptrdiff_t(chunks.back().offset));
    body = PaintingFileBytes().Raw(body).Chunk(kStencilMask, mask).bytes;
    return PaintingFileBytes().Raw(FileBytes(seed.begin(), seed.begin() + 4)).Chunk(kChunkStencilBlock, body).bytes;
}

PaintingFileBytes Painting(int32_t w, int32_t h) { return PaintingFileBytes().Header().Canvas(w, h); }

struct SeedCase {
    const char* file; // below fuzz/corpus
    std::function<FileBytes()> make;
};

const SeedCase kSeeds[] = {
    {"JpegDecodeFuzz/many_empty_scans.jpg", ManyScans},
    {"JpegDecodeFuzz/cmyk_many_empty_scans.jpg", CmykManyScans},
    {"ImageLoadFuzz/many_empty_scans.jpg", ManyScans},
    {"GifDecodeFuzz/frame_past_screen.gif", FramePastScreen},
    {"ImageLoadFuzz/frame_past_screen.gif", FramePastScreen},
    {"StencilBlockFuzz/many_scan_mask", [] { return ImageStencilWithMask(ManyScans()); }},
    {"StencilBlockFuzz/frame_past_screen_mask", [] { return ImageStencilWithMask(FramePastScreen()); }},
    // The ruler of far values whose shown chunk's id lost a bit (0xFF00380E to 0xFF00350E), as the
    // fuzzer found it: a ruler with its far scale and length drawn with no stored visibility.
    {"StencilBlockFuzz/ruler-far-ticks",
     [] {
         FileBytes b = Seed("StencilBlockFuzz/far_values");
         if (b.size() == 232 && b[217] == 0x38) b[217] = 0x35;
         return b;
     }},
    {"ThumbnailProviderFuzz/many_scan_preview",
     [] { return testsupport::PaintingWith(testsupport::ProgressiveJpeg(1024, 1024, 4, 2000)); }},
    {"ThumbnailProviderFuzz/frame_past_screen_preview", [] { return testsupport::PaintingWith(FramePastScreen()); }},
    {"PaintingFileFuzz/frame_past_screen_mask",
     [] {
         return Painting(60, 50)
             .Chunk(kChunkStencilBlock, MaskBlock({FramePastScreen()}))
             .Chunk(kChunkTracingImage, FramePastScreen())
             .bytes;
     }},
    {"PaintingFileFuzz/many_scan_mask_and_tracing",
     [] {
         return Painting(60, 50)
             .Chunk(kChunkStencilBlock, MaskBlock({ManyScans()}))
             .Chunk(kChunkTracingImage, CmykManyScans())
             .bytes;
     }},
    {"PaintingFileFuzz/mask_and_tracing_before_header",
     [] {
         return PaintingFileBytes()
             .Header()
             .Chunk(kChunkStencilBlock, MaskBlock({ManyScans()}))
             .Chunk(kChunkTracingImage, FramePastScreen())
             .Canvas(60, 50)
             .bytes;
     }},
    // A tracing image of 134 Mpx, whole, past the tracing limit.
    {"PaintingFileFuzz/huge_tracing_header",
     [] { return Painting(96, 64).Chunk(kChunkTracingImage, testsupport::PngOneBit(11585, 11585)).bytes; }},
    {"PaintingFileFuzz/many_mask_blocks",
     [] {
         PaintingFileBytes file = Painting(96, 64);
         for (int i = 0; i < 8; ++i) file.Chunk(kChunkStencilBlock, MaskBlock({testsupport::PngOneBit(256, 256)}));
         return file.bytes;
     }},
    // Two blocks of two masks each, and one whose mask is followed by a damaged (empty) scale chunk.
    {"PaintingFileFuzz/second_mask_and_damage",
     [] {
         const FileBytes mask = testsupport::PngOneBit(256, 256);
         return Painting(96, 64)
             .Chunk(kChunkStencilBlock, MaskBlock({mask, mask}))
             .Chunk(kChunkStencilBlock, MaskBlock({mask, mask}))
             .Chunk(kChunkStencilBlock, MaskBlock({mask}, PaintingFileBytes().Head(kStencilScale, 0).bytes))
             .bytes;
     }},
    {"PaintingFileFuzz/several_tracing_chunks",
     [] {
         PaintingFileBytes file = Painting(96, 64);
         for (int i = 0; i < 4; ++i) file.Chunk(kChunkTracingImage, testsupport::PngOneBit(2048, 2048));
         return file.bytes;
     }},
};

TEST(FuzzCorpusSeeds, EachIsWhatItsBuilderMakes)
{
    const char* write = std::getenv("TINTORA_WRITE_FUZZ_SEEDS");
    for (const SeedCase& seed : kSeeds) {
        SCOPED_TRACE(seed.file);
        const FileBytes made = seed.make();
        ASSERT_FALSE(made.empty());
        if (write && std::string(write) == "1") testsupport::WriteFileBytes(kCorpus / seed.file, made);
        EXPECT_TRUE(testsupport::ReadFileBytes(kCorpus / seed.file) == made)
            << "fuzz/corpus/" << seed.file << " differs from what its builder makes";
    }
}

} // namespace
