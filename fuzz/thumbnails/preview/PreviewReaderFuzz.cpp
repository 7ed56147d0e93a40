// The preview reader over untrusted painting files: the header and chunk walk (for a small and a
// large request), the decode with its pixel budget, the fit and both resamplers. Previews and full
// paintings are stored as PNG alone: a codec handed any other picture is a finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/support/CountingImageCodecs.h"
#include "thumbnails/preview/CPNGReader.h"
#include "thumbnails/preview/gPreviewChunk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static testsupport::PngOnlyWatch codecs;
    static platform::ScopedService<platform::ImageCodecs> codecScope{codecs};
    codecs.counting = false;
    codecs.foreign = 0;
    for (const bool large : {false, true}) {
        platform::MemoryCodecStream file(data, int64_t(size));
        PreviewChunk chunk;
        if (!gFindPreview(file, large, &chunk)) continue;
        platform::MemoryCodecStream payload(data + chunk.payload, chunk.size);
        CPNGReader reader;
        if (chunk.hasBackground) reader.SetBackground(chunk.background);
        platform::CodecImage picture;
        if (!reader.Decode(payload, &picture, CPNGReader::PixelBudgetOf(chunk.id))) continue;
        // A box reduction, a bilinear one and the thumbnail sizes the libraries ask for.
        for (const int32_t box : {1, 7, 96, 300}) {
            int32_t tw = 0, th = 0;
            if (!gFitPreview(picture.width, picture.height, box, box, &tw, &th)) continue;
            std::vector<uint32_t> canvas(size_t(box) * size_t(box), 0xFFFFFFFFu);
            (void)reader.Place(picture, tw, th, canvas.data(), box, box, (box - tw) / 2, (box - th) / 2);
        }
    }
    if (codecs.foreign > 0) __builtin_trap();
    return 0;
}
