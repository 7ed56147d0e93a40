// GIF through giflib: the first frame, no larger than the logical screen, is read onto it; writing
// quantises colour images to one palette of at most 256 entries.
#include <algorithm>
#include <cstring>
#include <vector>

#include <gif_lib.h>

#include "framework/platform/DecodeBudget.h"
#include "framework/platform/ImageCodecsInternal.h"

namespace platform::codecs {

namespace {

struct GifIo {
    CodecStream* stream = nullptr;
    bool failed = false;
};

int ReadGif(GifFileType* gif, GifByteType* data, int n)
{
    auto* io = static_cast<GifIo*>(gif->UserData);
    const int64_t got = io->stream->Read(data, n);
    if (got < 0) {
        io->failed = true;
        return 0;
    }
    return int(got);
}

int WriteGif(GifFileType* gif, const GifByteType* data, int n)
{
    auto* io = static_cast<GifIo*>(gif->UserData);
    if (!io->stream->Write(data, n)) {
        io->failed = true;
        return 0;
    }
    return n;
}

struct GifCloser {
    GifFileType* gif = nullptr;
    bool decoder = true;
    ~GifCloser()
    {
        int error = 0;
        if (gif) (void)(decoder ? DGifCloseFile(gif, &error) : EGifCloseFile(gif, &error));
    }
};

// The most pixels one compressed byte can decode to: a code takes at least one bit, and no code stands
// for more pixels than the 4096 entries of the code table. Real files stay far below this.
constexpr int64_t kMostPixelsPerByte = 8 * 4096;

// Reads the first frame onto the logical screen. The screen is allocated only once the frame's first
// line has decoded: a header alone never buys the screen's pixels.
int32_t ReadFrame(GifFileType* gif, CodecStream& stream, CodecImage& out, int transparent)
{
    if (int32_t rc = CheckSize(gif->SWidth, gif->SHeight)) return rc;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return kCodecBadData;
    const GifImageDesc& d = gif->Image;
    const int64_t fw = d.Width, fh = d.Height;
    if (CheckSize(fw, fh)) return kCodecBadData;
    // Every line of the frame is decoded, on the screen or not: a frame larger than the screen (the
    // size the header gives and a caller pays for) would cost more than that.
    if (fw > gif->SWidth || fh > gif->SHeight) return kCodecBadData;
    // A frame or screen larger than the rest of the file can draw is a damaged header: refusing it
    // here keeps a few bytes from buying (and clearing) hundreds of megabytes.
    const int64_t length = stream.Length(), at = stream.Tell();
    if (length >= 0 && at >= 0) {
        const int64_t most = std::clamp<int64_t>(length - at, 0, kCodecMaxPixels) * kMostPixelsPerByte;
        if (fw * fh > most || int64_t(gif->SWidth) * gif->SHeight > most) return kCodecBadData;
    }
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    std::vector<GifPixelType> line(static_cast<size_t>(fw));
    std::vector<int64_t> order(static_cast<size_t>(fh));
    if (d.Interlace) {
        int64_t i = 0;
        const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int64_t y = starts[pass]; y < fh; y += steps[pass]) order[size_t(i++)] = y;
    } else {
        for (int64_t y = 0; y < fh; ++y) order[size_t(y)] = y;
    }
    uint32_t* pixels = nullptr;
    for (int64_t i = 0; i < fh; ++i) {
        if (!ChargeDecodeWork(fw) || DGifGetLine(gif, line.data(), int(fw)) == GIF_ERROR) return kCodecBadData;
        if (!pixels) {
            if (int32_t rc = Allocate(out, gif->SWidth, gif->SHeight, PixelFormat::kArgb32)) return rc;
            pixels = reinterpret_cast<uint32_t*>(out.Rows());
        }
        const int64_t y = d.Top + order[size_t(i)];
        if (y < 0 || y >= out.height) continue;
        for (int64_t x = 0; x < fw; ++x) {
            const int64_t X = d.Left + x;
            if (X < 0 || X >= out.width) continue;
            const int index = line[size_t(x)];
            uint32_t argb = 0xFF000000u;
            if (index == transparent) {
                argb = 0;
            } else if (map && index < map->ColorCount) {
                const GifColorType& c = map->Colors[index];
                argb |= (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
            }
            pixels[y * out.width + X] = argb;
        }
    }
    return kCodecOk;
}

} // namespace

int32_t ReadSizeGif(CodecStream& stream, int64_t* w, int64_t* h)
{
    // The signature, then the logical screen that the first frame is read onto.
    uint8_t head[10];
    if (int32_t rc = ReadHeaderAt(stream, stream.Tell(), head, sizeof head)) return rc;
    if (IdentifyBytes(head, sizeof head) != kGif) return kCodecBadData;
    *w = head[6] | (head[7] << 8);
    *h = head[8] | (head[9] << 8);
    return kCodecOk;
}

int32_t DecodeGif(CodecStream& stream, CodecImage& out)
{
    GifIo io{&stream};
    int error = 0;
    GifCloser closer{DGifOpen(&io, ReadGif, &error), true};
    GifFileType* gif = closer.gif;
    if (!gif) return io.failed ? kCodecReadWriteFailed : kCodecBadData;
    int transparent = -1;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return io.failed ? kCodecReadWriteFailed : kCodecBadData;
        if (type == TERMINATE_RECORD_TYPE) return kCodecBadData; // no image at all
        if (type == IMAGE_DESC_RECORD_TYPE) {
            const int32_t rc = ReadFrame(gif, stream, out, transparent);
            if (rc && io.failed) return kCodecReadWriteFailed;
            return rc;
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return kCodecBadData;
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock gcb;
                if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
            }
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return kCodecBadData;
            }
        }
    }
}

namespace {

// The palette of an image: exact when it has at most 256 colours (transparent pixels share one
// entry), else a 6 x 7 x 6 colour cube with the nearest entry per pixel.
struct Quantiser {
    std::vector<uint32_t> colours; // RGB of each entry
    int transparent = -1;
    bool exact = true;

    void Build(const PixelView& view)
    {
        std::vector<uint32_t> seen;
        bool anyTransparent = false;
        for (int32_t y = 0; y < view.height && exact; ++y) {
            const uint8_t* row = view.pixels + size_t(y) * size_t(view.strideBytes);
            for (int32_t x = 0; x < view.width; ++x) {
                const uint32_t argb = ArgbAt(view, row, x);
                if ((argb >> 24) < 0x80) {
                    anyTransparent = true;
                    continue;
                }
                const uint32_t rgb = argb & 0xFFFFFF;
                if (std::find(seen.begin(), seen.end(), rgb) != seen.end()) continue;
                if (seen.size() >= 256) {
                    exact = false;
                    break;
                }
                seen.push_back(rgb);
            }
        }
        if (exact && seen.size() + (anyTransparent ? 1 : 0) <= 256) {
            std::sort(seen.begin(), seen.end());
            colours = seen;
        } else {
            exact = false;
            colours.clear();
            for (int r = 0; r < 6; ++r)
                for (int g = 0; g < 7; ++g)
                    for (int b = 0; b < 6; ++b)
                        colours.push_back((uint32_t(r * 51) << 16) | (uint32_t(g * 255 / 6) << 8) | uint32_t(b * 51));
        }
        if (anyTransparent) {
            transparent = int(colours.size());
            colours.push_back(0);
        }
    }

    int Index(uint32_t argb) const
    {
        if ((argb >> 24) < 0x80 && transparent >= 0) return transparent;
        const uint32_t rgb = argb & 0xFFFFFF;
        if (exact) {
            const auto end = colours.begin() + (transparent >= 0 ? transparent : int(colours.size()));
            return int(std::lower_bound(colours.begin(), end, rgb) - colours.begin());
        }
        const int r = (int((rgb >> 16) & 0xFF) + 25) / 51, g = (int((rgb >> 8) & 0xFF) * 6 + 127) / 255,
                  b = (int(rgb & 0xFF) + 25) / 51;
        return (r * 7 + g) * 6 + b;
    }
};

} // namespace

int32_t EncodeGif(CodecStream& stream, const PixelView& view, const EncodeOptions&)
{
    if (view.width > 0xFFFF || view.height > 0xFFFF) return kCodecReadWriteFailed;
    Quantiser q;
    if (view.format == PixelFormat::kArgb32) {
        q.Build(view);
    } else {
        for (uint32_t i = 0; i < 256; ++i) q.colours.push_back(i * 0x010101u);
    }
    int bits = 1;
    while ((1u << bits) < q.colours.size()) ++bits;
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    if (!map) return kCodecNoMemory;
    for (int i = 0; i < map->ColorCount; ++i) {
        const uint32_t c = i < int(q.colours.size()) ? q.colours[size_t(i)] : 0;
        map->Colors[i].Red = GifByteType(c >> 16);
        map->Colors[i].Green = GifByteType(c >> 8);
        map->Colors[i].Blue = GifByteType(c);
    }
    GifIo io{&stream};
    int error = 0;
    GifCloser closer{EGifOpen(&io, WriteGif, &error), false};
    GifFileType* gif = closer.gif;
    auto fail = [&](int32_t rc) {
        GifFreeMapObject(map);
        return rc;
    };
    if (!gif) return fail(kCodecReadWriteFailed);
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, view.width, view.height, bits, 0, map) == GIF_ERROR) return fail(kCodecReadWriteFailed);
    if (q.transparent >= 0) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.TransparentColor = q.transparent;
        GifByteType bytes[4];
        const size_t n = EGifGCBToExtension(&gcb, bytes);
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), bytes) == GIF_ERROR) return fail(kCodecReadWriteFailed);
    }
    if (EGifPutImageDesc(gif, 0, 0, view.width, view.height, false, nullptr) == GIF_ERROR)
        return fail(kCodecReadWriteFailed);
    std::vector<GifPixelType> line(size_t(view.width));
    for (int32_t y = 0; y < view.height; ++y) {
        const uint8_t* row = view.pixels + size_t(y) * size_t(view.strideBytes);
        for (int32_t x = 0; x < view.width; ++x)
            line[size_t(x)] = GifPixelType(view.format == PixelFormat::kArgb32 ? q.Index(ArgbAt(view, row, x))
                                                                                : GreyAt(view, row, x));
        if (EGifPutLine(gif, line.data(), view.width) == GIF_ERROR) return fail(kCodecReadWriteFailed);
    }
    closer.gif = nullptr;
    const int closed = EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return closed == GIF_OK && !io.failed ? kCodecOk : kCodecReadWriteFailed;
}

} // namespace platform::codecs
