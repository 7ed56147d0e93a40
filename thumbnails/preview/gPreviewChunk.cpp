/*
 * Locates the preview picture inside a painting file and sizes it for a thumbnail. gFindPreview
 * checks the maker line at offset 0 and the product name at offset 31 to choose format 2 or 1. It
 * then walks chunks, each with a 12-byte little-endian head (4-byte id, 8-byte size), up to the
 * preview's chunk, picking up a format 1 paper colour on the way. It leaves the stream at the
 * chosen payload; gFitPreview sizes the picture within the thumbnail box.
 */
#include "thumbnails/preview/gPreviewChunk.h"

#include <cstring>
#include <string>

#include "framework/core/gPaintingFormat.h"

namespace {

// The 8-bit form of the product lines (they are plain ASCII).
std::string Narrow(const char16_t* text)
{
    std::string out;
    // Each char16_t is cut to its low byte.
    for (; *text; ++text) out += char(*text);
    return out;
}

bool ReadExactly(platform::CodecStream& stream, void* destination, int64_t n)
{
    return stream.Read(destination, n) == n;
}

// The bytes are read little-endian: 01 00 00 00 reads as 1.
uint32_t U32(const uint8_t* b) { return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24; }

uint64_t U64(const uint8_t* b) { return uint64_t(U32(b)) | uint64_t(U32(b + 4)) << 32; }

struct ChunkHead {
    uint32_t id = 0;
    uint64_t size = 0;
};

// The chunk head at the position; false when it cannot be read whole.
bool ReadHead(platform::CodecStream& stream, int64_t at, ChunkHead* head)
{
    uint8_t bytes[12] = {};
    if (!stream.Seek(at) || !ReadExactly(stream, bytes, 12)) return false;
    head->id = U32(bytes);
    head->size = U64(bytes + 4);
    return true;
}

} // namespace

bool gFindPreview(platform::CodecStream& stream, bool preferFull, PreviewChunk* out)
{
    *out = PreviewChunk{};
    const int64_t total = stream.Length();
    if (total < 0 || !stream.Seek(0)) return false;

    char maker[29] = {};
    if (!ReadExactly(stream, maker, 29) || std::memcmp(maker, kPaintingMakerLine, 29) != 0) return false;
    char product[9] = {};
    if (!stream.Seek(31) || !ReadExactly(stream, product, 9)) return false;
    const std::string current = Narrow(kFallbackProductName);
    const std::string older = Narrow(kOlderProductNames[0]);
    const std::string oldest = Narrow(kOlderProductNames[1]);
    int64_t lineLength = 0;
    // The current name is tried first and must fit the nine bytes read. Either older name gives
    // format 1, whose preview is the kChunkOldColourPlane chunk.
    if (current.size() <= 9 && std::memcmp(product, current.data(), current.size()) == 0) {
        out->format = 2;
        lineLength = int64_t(current.size());
    } else if (std::memcmp(product, older.data(), older.size()) == 0) {
        out->format = 1;
        lineLength = int64_t(older.size());
    } else if (std::memcmp(product, oldest.data(), oldest.size()) == 0) {
        out->format = 1;
        lineLength = int64_t(oldest.size());
    } else {
        return false;
    }

    // Past the product line, its CR LF and the version.
    int64_t at = 31 + lineLength + 2 + 4;
    const uint32_t previewId = out->format == 2 ? uint32_t(kChunkPreview) : uint32_t(kChunkOldColourPlane);
    while (at < total - 4) {
        ChunkHead head;
        if (!ReadHead(stream, at, &head)) return false;
        const int64_t remaining = total - at - 12;
        // A zero size, or one reaching past the file's end, refuses the whole file rather than
        // skipping the chunk.
        if (head.size == 0 || remaining < 0 || head.size > uint64_t(remaining)) return false;
        // ReadHead leaves the stream just past the head, so the colour is the chunk's first four
        // bytes; a later colour chunk overwrites an earlier one.
        if (out->format == 1 && head.id == kChunkOldPaperColour && head.size >= 4) {
            uint8_t colour[4] = {};
            if (!ReadExactly(stream, colour, 4)) return false;
            out->background = U32(colour);
            out->hasBackground = true;
        } else if (head.id == previewId) {
            out->id = head.id;
            out->payload = at + 12;
            out->size = int64_t(head.size);
            break;
        }
        at += 12 + int64_t(head.size);
    }
    // No preview chunk before the end leaves id at 0.
    if (out->id == 0) return false;

    // The full composite is taken only in format 2, and only when its chunk directly follows the
    // preview.
    if (preferFull && out->format == 2) {
        const int64_t next = out->payload + out->size;
        ChunkHead head;
        // A preview that ends the file keeps it; a broken head after it refuses the file.
        if (total - next >= 12) {
            if (!ReadHead(stream, next, &head)) return false;
            const int64_t remaining = total - next - 12;
            if (head.size == 0 || head.size > uint64_t(remaining)) return false;
            if (head.id == kChunkFullComposite) {
                out->id = head.id;
                out->payload = next + 12;
                out->size = int64_t(head.size);
            }
        }
    }
    return stream.Seek(out->payload);
}

bool gFitPreview(int32_t w, int32_t h, int32_t boxWidth, int32_t boxHeight, int32_t* tw, int32_t* th)
{
    if (w < 1 || h < 1 || boxWidth < 1 || boxHeight < 1) return false;
    // Single precision, truncated, as the thumbnails have always been sized.
    float fw = float(w) / (float(h) / float(boxHeight));
    // In a 128 x 128 box, 400 x 200 first gives 256 wide, which is too wide, so it becomes 128 x
    // 64. 50 x 40 gives 128 x 102, which is larger than the picture, so it stays 50 x 40.
    int32_t width = fw >= float(INT32_MAX) ? INT32_MAX : int32_t(fw);
    int32_t height = boxHeight;
    if (width > boxWidth) {
        width = boxWidth;
        height = int32_t(float(h) / (float(w) / float(boxWidth)));
    }
    if (width > w || height > h) {
        width = w;
        height = h;
    }
    // A very long, thin picture would truncate to 0 rows.
    *tw = width < 1 ? 1 : width;
    *th = height < 1 ? 1 : height;
    return true;
}
