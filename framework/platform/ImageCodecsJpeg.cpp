// JPEG through libjpeg-turbo. Library errors unwind with longjmp to the setjmp in the Run functions;
// no C++ object with a destructor lives between the two.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "framework/platform/DecodeBudget.h"
#include "framework/platform/ImageCodecsInternal.h"

namespace platform::codecs {

namespace {

constexpr size_t kBufferSize = 65536;

struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
};

void OnErrorExit(j_common_ptr info) { longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
void OnMessage(j_common_ptr, int) {}
void OnOutput(j_common_ptr) {}

struct Source {
    jpeg_source_mgr base;
    CodecStream* stream = nullptr;
    JOCTET* buffer = nullptr;
    bool ioFailed = false;
    bool endedEarly = false; // the stream ended before the library met the image's end
};

void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<Source*>(info->src);
    const int64_t n = source->stream->Read(source->buffer, int64_t(kBufferSize));
    if (n <= 0) {
        if (n < 0) source->ioFailed = true;
        source->endedEarly = true;
        // A file that ends early: end it with an EOI marker, as the library's own sources do.
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        source->base.next_input_byte = source->buffer;
        source->base.bytes_in_buffer = 2;
        return TRUE;
    }
    source->base.next_input_byte = source->buffer;
    source->base.bytes_in_buffer = size_t(n);
    return TRUE;
}

void SkipInput(j_decompress_ptr info, long n)
{
    auto* source = reinterpret_cast<Source*>(info->src);
    while (n > 0) {
        if (source->base.bytes_in_buffer == 0) (void)FillInput(info);
        const size_t take = std::min<size_t>(size_t(n), source->base.bytes_in_buffer);
        source->base.next_input_byte += take;
        source->base.bytes_in_buffer -= take;
        n -= long(take);
    }
}

void TermSource(j_decompress_ptr) {}

struct Destination {
    jpeg_destination_mgr base;
    CodecStream* stream = nullptr;
    JOCTET* buffer = nullptr;
    bool ioFailed = false;
};

void InitDestination(j_compress_ptr info)
{
    auto* d = reinterpret_cast<Destination*>(info->dest);
    d->base.next_output_byte = d->buffer;
    d->base.free_in_buffer = kBufferSize;
}

boolean EmptyOutput(j_compress_ptr info)
{
    auto* d = reinterpret_cast<Destination*>(info->dest);
    if (!d->stream->Write(d->buffer, int64_t(kBufferSize))) {
        d->ioFailed = true;
        ERREXIT(info, JERR_FILE_WRITE);
    }
    d->base.next_output_byte = d->buffer;
    d->base.free_in_buffer = kBufferSize;
    return TRUE;
}

void TermDestination(j_compress_ptr info)
{
    auto* d = reinterpret_cast<Destination*>(info->dest);
    const size_t n = kBufferSize - d->base.free_in_buffer;
    if (n && !d->stream->Write(d->buffer, int64_t(n))) {
        d->ioFailed = true;
        ERREXIT(info, JERR_FILE_WRITE);
    }
}

// What the library may hold for one decode beyond the coefficients a decode of several scans keeps
// (JpegCoefficientBytes): tables, row buffers and the like, a few megabytes at most.
constexpr int64_t kDecoderSpareBytes = int64_t(64) << 20;

struct DecodeState {
    ErrorManager errors;
    jpeg_decompress_struct info;
    jpeg_progress_mgr progress;
    Source source;
    CodecImage* out = nullptr;
    std::vector<uint8_t> cmyk;
    int scan = 0;            // the scan whose rows are charged
    int64_t rowsCharged = 0; // image rows of that scan charged so far
    bool spent = false;      // a charge found the decode budget spent
    int32_t result = kCodecBadData;
};

// The share of the image's blocks a scan carries, as scanBlocks / allBlocks: a scan of one of four
// like components walks a quarter of what a scan of all of them walks.
void ScanShare(const jpeg_decompress_struct& info, int64_t* scanBlocks, int64_t* allBlocks)
{
    *scanBlocks = 0, *allBlocks = 0;
    for (int c = 0; c < info.num_components; ++c)
        *allBlocks += int64_t(info.comp_info[c].h_samp_factor) * info.comp_info[c].v_samp_factor;
    for (int c = 0; c < info.comps_in_scan && c < MAX_COMPS_IN_SCAN; ++c)
        if (const jpeg_component_info* comp = info.cur_comp_info[c])
            *scanBlocks += int64_t(comp->h_samp_factor) * comp->v_samp_factor;
    if (*allBlocks < 1 || *scanBlocks < 1 || *scanBlocks > *allBlocks) *scanBlocks = *allBlocks = 1;
}

// Charges the image rows the library has read of the current scan since the last charge: it reads a
// scan a band of rows (an iMCU row) at a time, and every scan walks the image again, whether it
// carries data or not, the scan's share of the image's blocks. False once the budget is spent.
bool ChargeRows(DecodeState* s)
{
    const jpeg_decompress_struct& info = s->info;
    if (info.input_scan_number != s->scan) {
        s->scan = info.input_scan_number;
        s->rowsCharged = 0;
    }
    const int64_t band = int64_t(info.max_v_samp_factor) * DCTSIZE;
    const int64_t rows = std::min<int64_t>(int64_t(info.input_iMCU_row) * band, info.image_height);
    if (rows <= s->rowsCharged) return !s->spent;
    int64_t scanBlocks = 1, allBlocks = 1;
    ScanShare(info, &scanBlocks, &allBlocks);
    const int64_t w = info.image_width;
    const int64_t work = rows * w * scanBlocks / allBlocks - s->rowsCharged * w * scanBlocks / allBlocks;
    const bool within = ChargeDecodeWork(work);
    s->rowsCharged = rows;
    s->spent = s->spent || !within;
    return within;
}

// Called before every band and marker the library reads: a decode whose budget is spent ends here,
// and so does a file of more scans than any encoder writes, before the next scan walks the image.
void OnProgress(j_common_ptr common)
{
    auto* s = static_cast<DecodeState*>(common->client_data);
    if (!ChargeRows(s) || s->info.input_scan_number > kCodecMostScans) {
        s->errors.base.msg_code = 0; // our own stop, not the library's error
        longjmp(s->errors.jump, 1);
    }
}

void RunDecode(DecodeState* s)
{
    if (setjmp(s->errors.jump)) {
        // The memory bound covers what the header needs, so its refusal (the library finds no room
        // for its coefficients) is a size this decoder does not take; a failed allocation is memory.
        const int code = s->errors.base.msg_code;
        if (code == JERR_NO_BACKING_STORE) s->result = kCodecTooLarge;
        else if (code == JERR_OUT_OF_MEMORY) s->result = kCodecNoMemory;
        return;
    }
    jpeg_read_header(&s->info, TRUE);
    if (int32_t rc = CheckSize(s->info.image_width, s->info.image_height)) {
        s->result = rc;
        return;
    }
    // Arithmetic coding walks every scan in full, empty ones too, and real files do not use it.
    if (s->info.arith_code) return;
    const bool cmyk = s->info.jpeg_color_space == JCS_CMYK || s->info.jpeg_color_space == JCS_YCCK;
    s->info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_calc_output_dimensions(&s->info);
    const JDIMENSION w = s->info.output_width, h = s->info.output_height;
    if (int32_t rc = CheckSize(w, h)) {
        s->result = rc;
        return;
    }
    int64_t coefficients = 0;
    if (jpeg_has_multiple_scans(&s->info)) {
        std::vector<JpegSampling> sampling;
        for (int c = 0; c < s->info.num_components; ++c)
            sampling.push_back({s->info.comp_info[c].h_samp_factor, s->info.comp_info[c].v_samp_factor});
        coefficients = JpegCoefficientBytes(s->info.image_width, s->info.image_height, sampling);
    }
    s->info.mem->max_memory_to_use = long(coefficients + kDecoderSpareBytes);
    // A file of several scans is read whole here: refused for its scans or its budget before the
    // image is allocated.
    jpeg_start_decompress(&s->info);
    if (int32_t rc = Allocate(*s->out, w, h, PixelFormat::kArgb32)) {
        s->result = rc;
        return;
    }
    if (cmyk) {
        if (s->cmyk.size() < size_t(w) * 4) s->cmyk.resize(size_t(w) * 4);
    }
    while (s->info.output_scanline < h) {
        const JDIMENSION y = s->info.output_scanline;
        uint8_t* row = s->out->Rows() + size_t(y) * w * 4;
        JSAMPROW target = cmyk ? s->cmyk.data() : row;
        if (jpeg_read_scanlines(&s->info, &target, 1) != 1) break;
        if (cmyk) {
            // Files with an APP14 marker store inverted CMYK; either way colour = K x (1 - C) etc.
            const bool inverted = s->info.saw_Adobe_marker;
            for (JDIMENSION x = 0; x < w; ++x) {
                uint32_t c = s->cmyk[4 * x], m = s->cmyk[4 * x + 1], yy = s->cmyk[4 * x + 2], k = s->cmyk[4 * x + 3];
                if (!inverted) c = 255 - c, m = 255 - m, yy = 255 - yy, k = 255 - k;
                row[4 * x + 2] = uint8_t((c * k + 127) / 255);
                row[4 * x + 1] = uint8_t((m * k + 127) / 255);
                row[4 * x + 0] = uint8_t((yy * k + 127) / 255);
                row[4 * x + 3] = 0xFF;
            }
        }
    }
    jpeg_finish_decompress(&s->info);
    if (s->info.saw_JFIF_marker) {
        if (s->info.density_unit == 1) {
            s->out->dpiX = s->info.X_density;
            s->out->dpiY = s->info.Y_density;
        } else if (s->info.density_unit == 2) {
            s->out->dpiX = DpiFromPixelsPerMetre(s->info.X_density * 100.0);
            s->out->dpiY = DpiFromPixelsPerMetre(s->info.Y_density * 100.0);
        }
    }
    // The last band's rows are charged before the image counts as read.
    s->result = ChargeRows(s) ? kCodecOk : kCodecBadData;
    s->out->cutShort = s->source.endedEarly;
}

struct EncodeState {
    ErrorManager errors;
    jpeg_compress_struct info;
    Destination destination;
    const PixelView* view = nullptr;
    const EncodeOptions* options = nullptr;
    std::vector<uint8_t> row;
    int32_t result = kCodecReadWriteFailed;
};

void RunEncode(EncodeState* s)
{
    if (setjmp(s->errors.jump)) return;
    const PixelView& view = *s->view;
    const bool colour = view.format == PixelFormat::kArgb32;
    s->info.image_width = JDIMENSION(view.width);
    s->info.image_height = JDIMENSION(view.height);
    s->info.input_components = colour ? 4 : 1;
    s->info.in_color_space = colour ? JCS_EXT_BGRX : JCS_GRAYSCALE;
    jpeg_set_defaults(&s->info);
    if (s->options->quality >= 0) jpeg_set_quality(&s->info, std::min(s->options->quality, 100), TRUE);
    s->info.write_JFIF_header = TRUE;
    s->info.density_unit = 1;
    s->info.X_density = UINT16(std::clamp<float>(s->options->dpiX, 1.0f, 65535.0f) + 0.5f);
    s->info.Y_density = UINT16(std::clamp<float>(s->options->dpiY, 1.0f, 65535.0f) + 0.5f);
    jpeg_start_compress(&s->info, TRUE);
    while (s->info.next_scanline < s->info.image_height) {
        const JDIMENSION y = s->info.next_scanline;
        const uint8_t* src = view.pixels + size_t(y) * size_t(view.strideBytes);
        JSAMPROW line;
        if (view.format == PixelFormat::kGrey16) {
            for (int32_t x = 0; x < view.width; ++x) s->row[size_t(x)] = GreyAt(view, src, x);
            line = s->row.data();
        } else {
            line = const_cast<JSAMPROW>(src);
        }
        jpeg_write_scanlines(&s->info, &line, 1);
    }
    jpeg_finish_compress(&s->info);
    s->result = kCodecOk;
}

// Reads a stream byte by byte through a small window, so that scanning marker segments costs one
// stream read per window, not per byte.
class ByteReader {
public:
    ByteReader(CodecStream& stream, int64_t position) : stream_(stream), position_(position) {}

    // 0, 17 at the end of the stream, 16 when it fails.
    int32_t Next(uint8_t* b)
    {
        if (position_ < start_ || position_ >= start_ + count_) {
            if (!stream_.Seek(position_)) return kCodecBadData;
            const int64_t got = stream_.Read(window_, sizeof window_);
            if (got < 0) return kCodecReadWriteFailed;
            if (got == 0) return kCodecBadData;
            start_ = position_;
            count_ = got;
        }
        *b = window_[position_++ - start_];
        return kCodecOk;
    }
    int32_t Next16(int64_t* v)
    {
        uint8_t hi = 0, lo = 0;
        if (int32_t rc = Next(&hi)) return rc;
        if (int32_t rc = Next(&lo)) return rc;
        *v = (hi << 8) | lo;
        return kCodecOk;
    }
    void Skip(int64_t n) { position_ += n; }

private:
    CodecStream& stream_;
    int64_t position_ = 0;
    int64_t start_ = 0;
    int64_t count_ = 0;
    uint8_t window_[4096] = {};
};

bool IsStartOfFrame(uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

} // namespace

int32_t ReadSizeJpeg(CodecStream& stream, int64_t* w, int64_t* h)
{
    const int64_t base = stream.Tell();
    if (base < 0) return kCodecReadWriteFailed;
    ByteReader in(stream, base);
    uint8_t soi[2] = {};
    if (int32_t rc = in.Next(&soi[0])) return rc;
    if (int32_t rc = in.Next(&soi[1])) return rc;
    if (soi[0] != 0xFF || soi[1] != 0xD8) return kCodecBadData;
    // Marker segments up to the first frame header; bytes between segments are passed over as the
    // decoder does. Every step moves forward, so the walk ends at the end of the stream.
    for (;;) {
        uint8_t b = 0;
        if (int32_t rc = in.Next(&b)) return rc;
        if (b != 0xFF) continue;
        do {
            if (int32_t rc = in.Next(&b)) return rc;
        } while (b == 0xFF);
        if (b == 0x00 || b == 0x01 || (b >= 0xD0 && b <= 0xD8)) continue; // no length follows
        if (b == 0xD9 || b == 0xDA) return kCodecBadData; // the image ends or its data starts first
        int64_t length = 0;
        if (int32_t rc = in.Next16(&length)) return rc;
        if (length < 2) return kCodecBadData;
        if (IsStartOfFrame(b)) {
            uint8_t precision = 0;
            if (length < 8) return kCodecBadData;
            if (int32_t rc = in.Next(&precision)) return rc;
            if (int32_t rc = in.Next16(h)) return rc;
            return in.Next16(w);
        }
        in.Skip(length - 2);
    }
}

int64_t JpegCoefficientBytes(int64_t w, int64_t h, const std::vector<JpegSampling>& components)
{
    int64_t mostH = 1, mostV = 1;
    for (const JpegSampling& c : components) mostH = std::max<int64_t>(mostH, c.h), mostV = std::max<int64_t>(mostV, c.v);
    const auto blocks = [](int64_t side, int64_t factor, int64_t most) {
        // The component's blocks along the side, rounded up to a whole number of its MCU.
        const int64_t n = (side * factor + most * DCTSIZE - 1) / (most * DCTSIZE);
        return (n + factor - 1) / factor * factor;
    };
    int64_t total = 0;
    for (const JpegSampling& c : components)
        total += blocks(w, c.h, mostH) * blocks(h, c.v, mostV) * int64_t(sizeof(JBLOCK));
    return total;
}

int32_t DecodeJpeg(CodecStream& stream, CodecImage& out)
{
    auto state = std::make_unique<DecodeState>();
    std::vector<JOCTET> buffer(kBufferSize);
    DecodeState* s = state.get();
    s->out = &out;
    s->info.err = jpeg_std_error(&s->errors.base);
    s->errors.base.error_exit = OnErrorExit;
    s->errors.base.emit_message = OnMessage;
    s->errors.base.output_message = OnOutput;
    if (setjmp(s->errors.jump)) return kCodecNoMemory;
    jpeg_create_decompress(&s->info);
    s->info.client_data = s;
    s->progress.progress_monitor = OnProgress;
    s->info.progress = &s->progress;
    s->source.stream = &stream;
    s->source.buffer = buffer.data();
    s->source.base.init_source = InitSource;
    s->source.base.fill_input_buffer = FillInput;
    s->source.base.skip_input_data = SkipInput;
    s->source.base.resync_to_restart = jpeg_resync_to_restart;
    s->source.base.term_source = TermSource;
    s->info.src = &s->source.base;
    RunDecode(s);
    jpeg_destroy_decompress(&s->info);
    if (s->result != kCodecOk && s->source.ioFailed) return kCodecReadWriteFailed;
    return s->result;
}

int32_t EncodeJpeg(CodecStream& stream, const PixelView& view, const EncodeOptions& options)
{
    auto state = std::make_unique<EncodeState>();
    std::vector<JOCTET> buffer(kBufferSize);
    EncodeState* s = state.get();
    s->view = &view;
    s->options = &options;
    s->row.resize(size_t(view.width));
    s->info.err = jpeg_std_error(&s->errors.base);
    s->errors.base.error_exit = OnErrorExit;
    s->errors.base.emit_message = OnMessage;
    s->errors.base.output_message = OnOutput;
    if (setjmp(s->errors.jump)) return kCodecNoMemory;
    jpeg_create_compress(&s->info);
    s->destination.stream = &stream;
    s->destination.buffer = buffer.data();
    s->destination.base.init_destination = InitDestination;
    s->destination.base.empty_output_buffer = EmptyOutput;
    s->destination.base.term_destination = TermDestination;
    s->info.dest = &s->destination.base;
    RunEncode(s);
    jpeg_destroy_compress(&s->info);
    return s->result;
}

} // namespace platform::codecs
