// PNG through libpng. Errors unwind with longjmp from libpng's own frames into the setjmp below; no
// C++ object with a destructor lives between the two.
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include <png.h>

#include "framework/platform/DecodeBudget.h"
#include "framework/platform/ImageCodecsInternal.h"

namespace platform::codecs {

namespace {

struct PngContext {
    CodecStream* stream = nullptr;
    bool ioFailed = false;
    int64_t rowsLeft = -1;    // rows still to decode, over every pass; -1 before the image starts
    bool spent = false;       // a row's charge found the decode budget spent
    bool afterImage = false;  // a read was asked for once every row was decoded
};

void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

void ReadData(png_structp png, png_bytep data, size_t n)
{
    auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
    // libpng inflates whatever compressed data follows the last row before it reports that row, and
    // reads the chunks after it: a decode ends at its last row instead.
    if (context->rowsLeft == 0) {
        context->afterImage = true;
        png_error(png, "image complete");
    }
    if (!ReadExact(*context->stream, data, int64_t(n))) {
        context->ioFailed = true;
        png_error(png, "read");
    }
}

void WriteData(png_structp png, png_bytep data, size_t n)
{
    auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
    if (!context->stream->Write(data, int64_t(n))) {
        context->ioFailed = true;
        png_error(png, "write");
    }
}

void Flush(png_structp) {}

// Called for each row libpng decodes, in every pass of an interlaced image, once the row is inflated
// and before the next is: the row's pixels are charged here.
void OnRowDecoded(png_structp png, png_row_infop row, png_bytep)
{
    auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
    --context->rowsLeft;
    if (!ChargeDecodeWork(row->width)) {
        context->spent = true;
        png_error(png, "decode budget spent");
    }
}

// The rows libpng decodes for an image of w x h: every row once, or every row of every pass that has
// pixels.
int64_t RowsDecoded(png_uint_32 w, png_uint_32 h, bool interlaced)
{
    if (!interlaced) return h;
    int64_t rows = 0;
    for (int pass = 0; pass < 7; ++pass)
        if (PNG_PASS_COLS(w, pass) > 0) rows += PNG_PASS_ROWS(h, pass);
    return rows;
}

// libpng allocates through the program's own allocation functions, without throwing: a failure is a
// null pointer, which libpng turns into its error.
png_voidp AllocateForPng(png_structp, png_alloc_size_t n) { return ::operator new(n, std::nothrow); }
void FreeForPng(png_structp, png_voidp p) { ::operator delete(p); }

// Limits on what one file may make libpng hold beside the image: no single chunk (text, profile,
// their decompressed forms) larger than this, and no more ancillary chunks kept than this.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t(8) << 20;
constexpr png_uint_32 kMaxKeptChunks = 1000;
// The longest side libpng is let read: its row buffers are bought from the header alone.
constexpr png_uint_32 kMostSide = png_uint_32(1) << 24;
// Chunks the program never uses whose readers buy a buffer of the length the file claims, whatever
// the limit above says: they are skipped unread.
constexpr png_byte kSkippedChunks[] = {'t', 'E', 'X', 't', 0, 'z', 'T', 'X', 't', 0, 'i', 'T', 'X', 't', 0,
                                       'i', 'C', 'C', 'P', 0, 's', 'P', 'L', 'T', 0, 'e', 'X', 'I', 'f', 0,
                                       'p', 'C', 'A', 'L', 0, 's', 'C', 'A', 'L', 0};

// The libpng structures of one decode or encode, destroyed on every way out, a C++ exception from
// our own code between libpng's calls included. It lives in the frame above the setjmp, which a
// longjmp never skips.
struct PngStructs {
    explicit PngStructs(bool writing) : writing(writing)
    {
        png = writing ? png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning)
                      : png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning, nullptr,
                                                 AllocateForPng, FreeForPng);
        if (png) info = png_create_info_struct(png);
    }
    ~PngStructs()
    {
        if (!png) return;
        if (writing) png_destroy_write_struct(&png, info ? &info : nullptr);
        else png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
    PngStructs(const PngStructs&) = delete;
    PngStructs& operator=(const PngStructs&) = delete;

    bool writing = false;
    png_structp png = nullptr;
    png_infop info = nullptr;
};

struct DecodeState {
    CodecImage* out = nullptr;
    std::vector<png_bytep> rows;
    int32_t result = kCodecBadData;
};

// The image's resolution, and the decode's success.
void Finish(png_structp png, png_infop info, DecodeState* state)
{
    png_uint_32 xr = 0, yr = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &xr, &yr, &unit) && unit == PNG_RESOLUTION_METER) {
        state->out->dpiX = DpiFromPixelsPerMetre(xr);
        state->out->dpiY = DpiFromPixelsPerMetre(yr);
    }
    state->result = kCodecOk;
}

// Everything between setjmp and the end of libpng's work lives here; state is not an automatic of
// this frame, so its changes survive a longjmp.
void RunDecode(png_structp png, png_infop info, PixelFormat want, DecodeState* state)
{
    auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
    if (setjmp(png_jmpbuf(png))) {
        // Stopped when it asked for more once its last row was in: the image is whole.
        if (context->afterImage && !context->spent) Finish(png, info, state);
        return;
    }
    png_set_user_limits(png, kMostSide, kMostSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxKeptChunks);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, int(sizeof kSkippedChunks / 5));
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colourType, &interlace, nullptr, nullptr);
    if (int32_t rc = CheckSize(w, h)) {
        state->result = rc;
        return;
    }
    const bool keep16 = want == PixelFormat::kGrey16 && colourType == PNG_COLOR_TYPE_GRAY && depth == 16 &&
                        !png_get_valid(png, info, PNG_INFO_tRNS);
    if (keep16) {
        png_set_swap(png);
    } else {
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_bgr(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_set_read_user_transform_fn(png, OnRowDecoded);
    png_read_update_info(png, info);
    const PixelFormat format = keep16 ? PixelFormat::kGrey16 : PixelFormat::kArgb32;
    if (png_get_rowbytes(png, info) != size_t(w) * BytesPerPixel(format)) {
        state->result = kCodecBadData;
        return;
    }
    // Allocation cannot throw through libpng: it happens here, and its failure is reported plainly.
    if (int32_t rc = Allocate(*state->out, w, h, format)) {
        state->result = rc;
        return;
    }
    if (!state->rows.empty()) state->rows.clear();
    state->rows.reserve(h);
    for (png_uint_32 y = 0; y < h; ++y)
        state->rows.push_back(state->out->Rows() + size_t(y) * w * BytesPerPixel(format));
    context->rowsLeft = RowsDecoded(w, h, interlace != PNG_INTERLACE_NONE);
    png_read_image(png, state->rows.data());
    // The chunks after the image hold nothing the program uses; they are not read.
    Finish(png, info, state);
}

struct EncodeState {
    const PixelView* view = nullptr;
    std::vector<uint8_t> row;
    int32_t result = kCodecReadWriteFailed;
};

void RunEncode(png_structp png, png_infop info, const EncodeOptions* options, EncodeState* state)
{
    if (setjmp(png_jmpbuf(png))) return;
    const PixelView& view = *state->view;
    const png_uint_32 w = png_uint_32(view.width), h = png_uint_32(view.height);
    switch (view.format) {
    case PixelFormat::kArgb32:
        png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        break;
    case PixelFormat::kGrey8: {
        // 8-bit images are written as indexed colour with a 256-level grey palette.
        png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_color palette[256];
        for (int i = 0; i < 256; ++i) palette[i].red = palette[i].green = palette[i].blue = png_byte(i);
        png_set_PLTE(png, info, palette, 256);
        break;
    }
    case PixelFormat::kGrey16:
        png_set_IHDR(png, info, w, h, 16, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        break;
    }
    const uint32_t xr = PixelsPerMetreFromDpi(options->dpiX), yr = PixelsPerMetreFromDpi(options->dpiY);
    if (xr && yr) png_set_pHYs(png, info, xr, yr, PNG_RESOLUTION_METER);
    // A quick deflate level: painting files save previews and layers as PNG on every save.
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    if (view.format == PixelFormat::kArgb32) png_set_bgr(png);
    if (view.format == PixelFormat::kGrey16) png_set_swap(png);
    for (png_uint_32 y = 0; y < h; ++y)
        png_write_row(png, const_cast<png_bytep>(view.pixels + size_t(y) * size_t(view.strideBytes)));
    png_write_end(png, info);
    state->result = kCodecOk;
}

} // namespace

bool PngHeaderSize(const uint8_t* head, int64_t n, int64_t* w, int64_t* h)
{
    // The signature, then the IHDR chunk (length 13) with the width and height first.
    static const uint8_t kLength[4] = {0, 0, 0, 13};
    if (n < 24 || IdentifyBytes(head, n) != kPng || std::memcmp(head + 8, kLength, 4) != 0 ||
        std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    auto be32 = [](const uint8_t* p) {
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    };
    *w = be32(head + 16);
    *h = be32(head + 20);
    return true;
}

int32_t ReadSizePng(CodecStream& stream, int64_t* w, int64_t* h)
{
    uint8_t head[24];
    if (int32_t rc = ReadHeaderAt(stream, stream.Tell(), head, sizeof head)) return rc;
    return PngHeaderSize(head, sizeof head, w, h) ? kCodecOk : kCodecBadData;
}

int32_t DecodePng(CodecStream& stream, PixelFormat want, CodecImage& out)
{
    // A size beyond what libpng is let read, or beyond the decoders' limit, is refused as such from the
    // header, whatever follows it.
    uint8_t head[24];
    int64_t w = 0, h = 0;
    const int64_t at = stream.Tell();
    const int64_t got = at < 0 ? -1 : stream.Read(head, sizeof head);
    if (!stream.Seek(at)) return kCodecReadWriteFailed;
    if (got > 0 && PngHeaderSize(head, got, &w, &h) &&
        (w > kMostSide || h > kMostSide || CheckSize(w, h) == kCodecTooLarge))
        return kCodecTooLarge;
    PngContext context{&stream};
    PngStructs structs(false);
    if (!structs.png || !structs.info) return kCodecNoMemory;
    png_set_read_fn(structs.png, &context, ReadData);
    DecodeState state;
    state.out = &out;
    RunDecode(structs.png, structs.info, want, &state);
    if (state.result == kCodecBadData && context.ioFailed) {
        // A file that ends early is damaged data, not a failing stream.
        return kCodecBadData;
    }
    return state.result;
}

int32_t EncodePng(CodecStream& stream, const PixelView& view, const EncodeOptions& options)
{
    PngContext context{&stream};
    PngStructs structs(true);
    if (!structs.png || !structs.info) return kCodecNoMemory;
    png_set_write_fn(structs.png, &context, WriteData, Flush);
    EncodeState state;
    state.view = &view;
    RunEncode(structs.png, structs.info, &options, &state);
    return state.result;
}

} // namespace platform::codecs
