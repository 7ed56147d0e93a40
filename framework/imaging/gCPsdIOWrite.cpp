// Writing PSD files: one merged image of 8 bits per channel, plus one layer named "Background " when
// the picture has transparency. Each plane is packed once, a row at a time, and the layer's channel
// data and the merged data are both written from those packed rows.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gCStream.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gCPsdIO.h"
#include "framework/imaging/gImageFile.h"
#include "framework/imaging/gPackBits.h"
#include "framework/imaging/gScaleNav.h"

namespace {

void Put16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

void Put32(uint8_t* p, uint32_t v)
{
    Put16(p, v >> 16);
    Put16(p + 2, v & 0xFFFF);
}

int32_t WriteBE16(gCStream* s, uint32_t v)
{
    uint8_t b[2];
    Put16(b, v);
    return s->WriteBytes(b, 2);
}

int32_t WriteBE32(gCStream* s, uint32_t v)
{
    uint8_t b[4];
    Put32(b, v);
    return s->WriteBytes(b, 4);
}

// Writes value at an earlier position and comes back.
int32_t Patch32(gCStream* s, int64_t at, uint32_t value)
{
    const int64_t back = s->GetPosition();
    if (int32_t rc = s->Seek(at)) return rc;
    if (int32_t rc = WriteBE32(s, value)) return rc;
    return s->Seek(back);
}

// The planes of the image as the file stores them: red, green, blue and alpha of 32-bit pixels (the
// bytes at bits 16, 8, 0 and 24), or the one grey plane of an 8-bit image (the high bytes of a 16-bit
// one). Every row of every plane is packed once; the packed rows of a plane lie one after another.
class PackedPlanes {
public:
    static constexpr int32_t kMostPlanes = 4;

    PackedPlanes() = default;
    PackedPlanes(const PackedPlanes&) = delete;
    PackedPlanes& operator=(const PackedPlanes&) = delete;
    ~PackedPlanes()
    {
        int64_t kept = int64_t(sizes_.count) * 2 + bytes_.count;
        for (int32_t p = 0; p < kMostPlanes; ++p) kept += data_[p].count;
        if (kept <= kKeptBytes) return;
        for (int32_t p = 0; p < kMostPlanes; ++p) (void)data_[p].SetSize(0, false);
        (void)sizes_.SetSize(0, false);
        (void)bytes_.SetSize(0, false);
    }

    [[nodiscard]] int32_t Pack(const CImNavBase& nav, int32_t planes)
    {
        nav_ = &nav;
        count_ = planes;
        const int32_t w = nav.width, h = nav.height;
        const int64_t rowBound = gPackBitsBound(w);
        if (planes > kMostPlanes || rowBound * h > INT32_MAX) return kResultNoMemory;
        if (sizes_.count < planes * h && !sizes_.SetSize(planes * h, false)) return kResultNoMemory;
        for (int32_t p = 0; p < planes; ++p)
            if (data_[p].count < rowBound * h && !data_[p].SetSize(int32_t(rowBound * h), false)) return kResultNoMemory;
        if (nav.bytesPerPixel != 1 && bytes_.count < w * planes && !bytes_.SetSize(w * planes, false))
            return kResultNoMemory;
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* rows[kMostPlanes] = {};
            Split(y, rows);
            for (int32_t p = 0; p < planes; ++p) {
                const int32_t n = gPackBitsEncode(rows[p], w, data_[p].data + totals_[p], int32_t(rowBound));
                sizes_.data[p * h + y] = uint16_t(n);
                totals_[p] += n;
            }
        }
        return kResultSuccess;
    }

    // The plane's data: compression, then the packed rows behind their length table when that is
    // smaller than the raw rows. written receives the byte count.
    [[nodiscard]] int32_t Write(gCStream* s, const int32_t* planes, int32_t count, int64_t* written)
    {
        const int32_t w = nav_->width, h = nav_->height;
        int64_t packed = 0;
        for (int32_t i = 0; i < count; ++i) packed += totals_[planes[i]];
        const int64_t table = 2 * int64_t(count) * h;
        const int64_t raw = int64_t(w) * h * count;
        const bool usePackBits = packed + table < raw;
        if (int32_t rc = WriteBE16(s, usePackBits ? 1 : 0)) return rc;
        if (usePackBits) {
            CMemBlock lengths;
            if (!lengths.SetSize(int32_t(table), false)) return kResultNoMemory;
            for (int32_t i = 0; i < count; ++i)
                for (int32_t y = 0; y < h; ++y) Put16(lengths.data + 2 * (int64_t(i) * h + y), sizes_.data[planes[i] * h + y]);
            if (int32_t rc = s->WriteBytes(lengths.data, uint32_t(table))) return rc;
            for (int32_t i = 0; i < count; ++i) {
                const uint8_t* row = data_[planes[i]].data;
                for (int32_t y = 0; y < h; ++y) {
                    const uint32_t n = sizes_.data[planes[i] * h + y];
                    if (int32_t rc = s->WriteBytes(row, n)) return rc;
                    row += n;
                }
            }
            *written = 2 + packed + table;
            return kResultSuccess;
        }
        for (int32_t i = 0; i < count; ++i)
            for (int32_t y = 0; y < h; ++y)
                if (int32_t rc = s->WriteBytes(PlaneRow(y, planes[i]), uint32_t(w))) return rc;
        *written = 2 + raw;
        return kResultSuccess;
    }

private:
    // The bytes of row y of each plane.
    void Split(int32_t y, const uint8_t* rows[kMostPlanes])
    {
        for (int32_t p = 0; p < count_; ++p) rows[p] = PlaneRow(y, p);
    }

    // The bytes of row y of one plane: the image's own row for 8-bit pixels, else split into a row of
    // the scratch block (one loop per plane, which the compiler vectorises).
    const uint8_t* PlaneRow(int32_t y, int32_t plane)
    {
        const int32_t w = nav_->width;
        const uint8_t* from = nav_->RowBytes(y);
        if (nav_->bytesPerPixel == 1) return from;
        uint8_t* to = bytes_.data + int64_t(plane) * w;
        if (nav_->bytesPerPixel == 2) {
            const uint16_t* px = reinterpret_cast<const uint16_t*>(from);
            for (int32_t x = 0; x < w; ++x) to[x] = uint8_t(px[x] >> 8);
            return to;
        }
        const uint32_t* px = reinterpret_cast<const uint32_t*>(from);
        switch (plane) {
        case 0: SplitChannel<16>(px, w, to); break;
        case 1: SplitChannel<8>(px, w, to); break;
        case 2: SplitChannel<0>(px, w, to); break;
        default: SplitChannel<24>(px, w, to); break;
        }
        return to;
    }

    // Blocks of a fixed length, so that the optimiser's cheapest vectorising still takes them.
    template <int32_t kShift>
    static void SplitChannel(const uint32_t* px, int32_t w, uint8_t* to)
    {
        int32_t x = 0;
        for (; x + 16 <= w; x += 16) {
            // A local block: the bytes cannot alias the pixels, so no run-time check is needed.
            uint8_t block[16];
            for (int32_t k = 0; k < 16; ++k) block[k] = uint8_t(px[x + k] >> kShift);
            std::memcpy(to + x, block, 16);
        }
        for (; x < w; ++x) to[x] = uint8_t(px[x] >> kShift);
    }

    const CImNavBase* nav_ = nullptr;
    int32_t count_ = 0;
    // The blocks outlive the call, up to kKeptBytes: a fresh block of this size costs the first touch
    // of every page, which takes longer than the packing itself. Writers run on the UI thread only.
    static constexpr int64_t kKeptBytes = int64_t(64) << 20;
    struct Scratch {
        CMemBlock data[kMostPlanes];  // the packed rows of each plane, one after another
        CMemBlockT<uint16_t> sizes;   // packed length of each row, plane after plane
        CMemBlock bytes;              // one row of each plane, split from the pixels
    };
    static Scratch& Kept()
    {
        static Scratch scratch;
        return scratch;
    }

    CMemBlock* data_ = Kept().data;
    CMemBlockT<uint16_t>& sizes_ = Kept().sizes;
    CMemBlock& bytes_ = Kept().bytes;
    int64_t totals_[kMostPlanes] = {}; // packed bytes of each plane
};

int32_t WriteResource(gCStream* s, uint16_t id, const uint8_t* data, uint32_t n)
{
    uint8_t head[12];
    std::memcpy(head, "8BIM", 4);
    Put16(head + 4, id);
    Put16(head + 6, 0); // empty name
    Put32(head + 8, n + (n & 1));
    if (int32_t rc = s->WriteBytes(head, 12)) return rc;
    if (n)
        if (int32_t rc = s->WriteBytes(data, n)) return rc;
    if (n & 1) {
        const uint8_t zero = 0;
        if (int32_t rc = s->WriteBytes(&zero, 1)) return rc;
    }
    return kResultSuccess;
}

// The thumbnail resource (1036): the image scaled to fit 112 pixels, as JPEG.
int32_t WriteThumbnail(gCStream* s, CImageBase* image)
{
    const float scale = 112.0f / float(image->width > image->height ? image->width : image->height);
    const int32_t tw = std::max<int32_t>(1, int32_t(std::nearbyint(float(image->width) * scale)));
    const int32_t th = std::max<int32_t>(1, int32_t(std::nearbyint(float(image->height) * scale)));
    CImage thumb(tw, th);
    if (!thumb.allocated) return kResultNoMemory;
    CImage* source = dynamic_cast<CImage*>(image);
    CImage converted;
    if (!source) {
        // Scaling works from a 32-bit image: a grey image is first copied into one.
        if (int32_t rc = converted.SetSize(image->width, image->height)) return rc;
        CImNavBase from(image, nullptr);
        CImNav to(&converted, nullptr);
        if (!from.locked || !to.locked) return kResultNoMemory;
        for (int32_t y = 0; y < to.height; ++y)
            for (int32_t x = 0; x < to.width; ++x) {
                const uint32_t v = from.bytesPerPixel == 2 ? reinterpret_cast<const uint16_t*>(from.RowBytes(y))[x] >> 8
                                                           : from.RowBytes(y)[x];
                to.Row(y)[x] = 0xFF000000u | v * 0x010101u;
            }
        source = &converted;
    }
    if (int32_t rc = gScaleImage(&thumb, source, true)) return rc;
    gCMemFile jpeg;
    if (int32_t rc = gSaveImage(&jpeg, &thumb, gCString(u"JPG"), gDefaultImageSaveParams)) return rc;
    const int64_t jpegBytes = jpeg.GetSize();
    CMemBlock data;
    if (jpegBytes < 0 || jpegBytes > INT32_MAX - 28 || !data.SetSize(int32_t(28 + jpegBytes), false))
        return kResultNoMemory;
    const uint32_t rowBytes = uint32_t(((tw * 24 + 31) / 32) * 4);
    Put32(data.data, 1);
    Put32(data.data + 4, uint32_t(tw));
    Put32(data.data + 8, uint32_t(th));
    Put32(data.data + 12, rowBytes);
    Put32(data.data + 16, rowBytes * uint32_t(th));
    Put32(data.data + 20, uint32_t(jpegBytes));
    Put16(data.data + 24, 24);
    Put16(data.data + 26, 1);
    std::memcpy(data.data + 28, jpeg.block->data, size_t(jpegBytes));
    return WriteResource(s, 1036, data.data, uint32_t(data.count));
}

int32_t WriteResources(gCStream* s, CImageBase* image, const gPsdResolutionInfo* resolution)
{
    gCMemFile block;
    const gPsdResolutionInfo none{};
    const gPsdResolutionInfo& r = resolution ? *resolution : none;
    uint8_t res[16];
    Put32(res, uint32_t(r.hRes));
    Put16(res + 4, uint16_t(r.hResUnit));
    Put16(res + 6, uint16_t(r.widthUnit));
    Put32(res + 8, uint32_t(r.vRes));
    Put16(res + 12, uint16_t(r.vResUnit));
    Put16(res + 14, uint16_t(r.heightUnit));
    if (int32_t rc = WriteResource(&block, 1005, res, 16)) return rc;
    uint8_t angle[4];
    Put32(angle, 30);
    if (int32_t rc = WriteResource(&block, 1037, angle, 4)) return rc;
    const uint8_t flag = 0;
    if (int32_t rc = WriteResource(&block, 1034, &flag, 1)) return rc;
    if (int32_t rc = WriteThumbnail(&block, image)) return rc;
    const int64_t n = block.GetSize();
    if (int32_t rc = WriteBE32(s, uint32_t(n))) return rc;
    return s->WriteBytes(block.block->data, uint32_t(n));
}

int32_t WriteLayerSection(gCStream* s, const CImNavBase& nav, PackedPlanes& planes)
{
    const int64_t mAt = s->GetPosition();
    uint8_t record[4 + 4 + 2 + 16 + 2 + 6 * 4 + 16 + 12 + 12];
    uint8_t* p = record;
    Put32(p, 0);     // M, patched
    Put32(p + 4, 0); // N, patched
    Put16(p + 8, 0xFFFF); // -1: the merged alpha is the first alpha channel
    p += 10;
    Put32(p, 0), Put32(p + 4, 0), Put32(p + 8, uint32_t(nav.height)), Put32(p + 12, uint32_t(nav.width));
    p += 16;
    Put16(p, 4);
    p += 2;
    const int16_t ids[4] = {-1, 0, 1, 2};
    int64_t lengthAt[4];
    for (int c = 0; c < 4; ++c) {
        Put16(p, uint16_t(ids[c]));
        Put32(p + 2, 0);
        lengthAt[c] = mAt + (p + 2 - record);
        p += 6;
    }
    std::memcpy(p, "8BIMnorm", 8);
    p += 8;
    *p++ = 255; // opacity
    *p++ = 0;   // clipping
    *p++ = 8;   // flags
    *p++ = 0;   // filler
    Put32(p, 20), Put32(p + 4, 0), Put32(p + 8, 0);
    p += 12;
    *p++ = 11;
    std::memcpy(p, "Background ", 11);
    p += 11;
    if (int32_t rc = s->WriteBytes(record, uint32_t(p - record))) return rc;
    // Channel data in the order alpha, red, green, blue.
    const int32_t order[4] = {3, 0, 1, 2};
    for (int c = 0; c < 4; ++c) {
        int64_t written = 0;
        if (int32_t rc = planes.Write(s, &order[c], 1, &written)) return rc;
        if (int32_t rc = Patch32(s, lengthAt[c], uint32_t(written))) return rc;
    }
    const int64_t channelEnd = s->GetPosition();
    if (int32_t rc = WriteBE32(s, 0)) return rc; // global layer mask info
    const int64_t nAt = mAt + 4;
    if (int32_t rc = Patch32(s, nAt, uint32_t(channelEnd - nAt - 4))) return rc;
    return Patch32(s, mAt, uint32_t(s->GetPosition() - mAt - 4));
}

} // namespace

int32_t gCPsdIO::Write(gCStream* s, CImageBase* image, const gPsdResolutionInfo* resolution)
{
    if (!image || !image->pixels || image->width <= 0 || image->height <= 0) return kResultSuccess;
    if (!s) return kResultBadParameter;
    if (image->width > kPsdMaxSide || image->height > kPsdMaxSide) return kResultBadParameter;
    const bool colour = image->bitsPerPixel == 32;
    CImNavBase nav(image, nullptr);
    if (!nav.locked) return kResultNoMemory;
    bool transparent = false;
    if (colour) {
        CImNav alpha(image, nullptr);
        if (!alpha.locked) return kResultNoMemory;
        transparent = alpha.HasTransparency() != 0;
    }
    const int32_t channels = colour ? (transparent ? 4 : 3) : 1;

    uint8_t header[30] = {'8', 'B', 'P', 'S', 0, 1};
    Put16(header + 12, uint32_t(channels));
    Put32(header + 14, uint32_t(nav.height));
    Put32(header + 18, uint32_t(nav.width));
    Put16(header + 22, 8);
    Put16(header + 24, colour ? 3 : 1);
    Put32(header + 26, 0); // colour mode data
    if (int32_t rc = s->WriteBytes(header, 30)) return rc;
    if (int32_t rc = WriteResources(s, image, resolution)) return rc;

    PackedPlanes planes;
    if (int32_t rc = planes.Pack(nav, channels)) return rc;
    if (transparent) {
        if (int32_t rc = WriteLayerSection(s, nav, planes)) return rc;
    } else if (int32_t rc = WriteBE32(s, 0)) {
        return rc;
    }
    const int32_t merged[4] = {0, 1, 2, 3};
    int64_t written = 0;
    return planes.Write(s, merged, channels, &written);
}
