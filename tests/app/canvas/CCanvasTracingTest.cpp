// The tracing image: its layout on the canvas, the colour sampled from it, and loading it from a file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gResult.h"
#include "tests/support/CanvasMessageKit.h"
#include "tests/support/CountingImageCodecs.h"
#include "tests/support/CraftedImages.h"
#include "tests/support/PngHeader.h"
#include "tests/support/ImageFiles.h"

namespace {

using testsupport::CanvasMessageKit;

// An image of w x h filled with one colour, its pixel (x, y) set to another when asked.
CImage* Solid(int32_t w, int32_t h, uint32_t colour)
{
    auto* image = new CImage(w, h);
    auto* p = reinterpret_cast<uint32_t*>(image->pixels);
    for (int32_t i = 0; i < w * h; ++i) p[i] = colour;
    return image;
}

void SetPixel(CImage* image, int32_t x, int32_t y, uint32_t colour)
{
    reinterpret_cast<uint32_t*>(image->pixels)[y * image->width + x] = colour;
}

struct MapCase {
    int32_t fit;
    float scale;
    int32_t offset[2];
    float x, y;
    int32_t u, v;
};

TEST(CanvasTracing, LayoutOfAHundredByFiftyImageOnAFourHundredSquareCanvas)
{
    const MapCase cases[] = {
        // Stretch: each axis on its own.
        {0, 0.5f, {0, 0}, 200, 200, 200 * 16384, 200 * 8192},
        // Fit inside: the wider ratio, centred: rows 0..99 fall above the image.
        {1, 0.5f, {0, 0}, 0, 0, 0, -1638400},
        {1, 0.5f, {0, 0}, 200, 100, 3276800, 0},
        // Fill: the narrower ratio, centred.
        {2, 0.5f, {0, 0}, 0, 0, 1638400, 0},
        // Fixed at one image pixel per canvas pixel, moved by the offset.
        {3, 0.5f, {10, 5}, 0, 0, -10485760, -11796480},
        {4, 0.5f, {10, 5}, 1, 1, -10485760 + 65536, -11796480 + 65536},
        // Scale 0 is half size, 1 four times the size.
        {3, 0.0f, {0, 0}, 1, 0, (100 * 65536 - 400 * 131072) / 2 + 131072, (50 * 65536 - 400 * 131072) / 2},
        {3, 1.0f, {0, 0}, 1, 0, (100 * 65536 - 400 * 16384) / 2 + 16384, (50 * 65536 - 400 * 16384) / 2},
    };
    CanvasMessageKit kit(400, 400);
    kit.canvas.tracingImage = Solid(100, 50, 0xFF336699u);
    for (const MapCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "fit " << c.fit << " at " << c.x << ", " << c.y);
        kit.canvas.tracingFit = c.fit;
        kit.canvas.tracingScale = c.scale;
        kit.canvas.tracingOffset[0] = c.offset[0];
        kit.canvas.tracingOffset[1] = c.offset[1];
        int32_t u = 0, v = 0;
        kit.canvas.TracingMap(c.x, c.y, &u, &v);
        EXPECT_EQ(u, c.u);
        EXPECT_EQ(v, c.v);
    }

    // Sampling in fit mode 1: above the image nothing, on it the image's colour.
    kit.canvas.tracingFit = 1;
    EXPECT_EQ(kit.canvas.TracingColourAt(200, 99), 0u);
    EXPECT_EQ(kit.canvas.TracingColourAt(200, 100), 0xFF336699u);
    EXPECT_EQ(kit.canvas.TracingColourAt(200, 300), 0u);

    // Far outside the image the fixed layout samples nothing, the tiled one repeats the image.
    kit.canvas.tracingScale = 0.5f;
    kit.canvas.tracingOffset[0] = kit.canvas.tracingOffset[1] = 0;
    for (int32_t fit : {3, 4}) {
        kit.canvas.tracingFit = fit;
        EXPECT_EQ(kit.canvas.TracingColourAt(-5000.25f, 7000.5f), fit == 4 ? 0xFF336699u : 0u) << fit;
        EXPECT_EQ(kit.canvas.TracingColourAt(399, 399), fit == 4 ? 0xFF336699u : 0u) << fit;
    }
}

TEST(CanvasTracing, TransparentNeighboursLendNoColour)
{
    constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kClear = 0x00000000u;
    struct Case {
        const char* name;
        uint32_t p00, p10, p01, p11;
        uint32_t expected; // halfway across and down
    };
    const Case cases[] = {
        {"opaque", kRed, kRed, kRed, kRed, kRed},
        {"right column clear", kRed, kClear, kRed, kClear, 0x7FFF0000u},
        {"left column clear", kClear, kRed, kClear, kRed, 0x7FFF0000u},
        {"top row clear", kClear, kClear, kGreen, kGreen, 0x7F00FF00u},
        {"bottom row clear", kGreen, kGreen, kClear, kClear, 0x7F00FF00u},
        {"only one opaque", kClear, kClear, kClear, kGreen, 0x3F00FF00u},
        {"all clear", kClear, kClear, kClear, kClear, 0u},
        {"opaque mix", kRed, kGreen, kRed, kGreen, 0xFF7F7F00u},
    };
    CanvasMessageKit kit(16, 16);
    kit.canvas.tracingFit = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A 2 x 2 image stretched over 16 x 16: canvas (4, 4) is halfway between the four pixels.
        CImage* image = Solid(2, 2, 0);
        SetPixel(image, 0, 0, c.p00);
        SetPixel(image, 1, 0, c.p10);
        SetPixel(image, 0, 1, c.p01);
        SetPixel(image, 1, 1, c.p11);
        (void)kit.canvas.SetTracingImage(image);
        EXPECT_EQ(kit.canvas.TracingColourAt(4, 4), c.expected);
    }
}

TEST(CanvasTracing, PickSendsOnlyAVisibleColour)
{
    CanvasMessageKit kit(16, 16);
    kit.canvas.tracingFit = 0;
    (void)kit.canvas.SetTracingImage(Solid(16, 16, 0xFF123456u));
    const gCPoint point{3, 3};
    uint32_t colour = 0;
    kit.canvas.SampleTracingColour(&colour, point);
    EXPECT_EQ(colour, 0xFF123456u);
    EXPECT_EQ(kit.canvas.PickTracingColour(point), 0);
    ASSERT_EQ(kit.targets.backbone.Count(kMsgColourChanged), 1);
    EXPECT_EQ(kit.targets.backbone.sent.back().value, int64_t(0xFF123456u));

    // Not picking from the tracing image, or a clear pixel: no colour.
    kit.canvas.tracingPickColour = 0;
    kit.canvas.SampleTracingColour(&colour, point);
    EXPECT_EQ(colour, 0u);
    kit.canvas.tracingPickColour = 1;
    (void)kit.canvas.SetTracingImage(Solid(16, 16, 0x00FFFFFFu));
    EXPECT_EQ(kit.canvas.PickTracingColour(point), 0);
    EXPECT_EQ(kit.targets.backbone.Count(kMsgColourChanged), 1);
}

class CanvasTracingFile : public imagefiles::ImageFiles {
protected:
    ~CanvasTracingFile() override { std::remove(path.c_str()); }
    void Write(const std::string& bytes)
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    void WritePng(int32_t w, int32_t h)
    {
        CImage picture(w, h);
        imagefiles::Paint(picture, true);
        gCMemFile memory;
        ASSERT_EQ(gSaveImage(&memory, &picture, gCString(u"PNG"), gDefaultImageSaveParams), 0);
        std::string bytes(size_t(memory.GetSize()), '\0');
        ASSERT_EQ(memory.Seek(0), 0);
        ASSERT_EQ(memory.ReadBytes(bytes.data(), uint32_t(bytes.size())), 0);
        Write(bytes);
    }
    std::string path = testing::TempDir() + "tracing_" + std::to_string(getpid()) + ".png";
    CanvasMessageKit kit{32, 32};
};

TEST_F(CanvasTracingFile, LoadsThroughTheDocumentTarget)
{
    WritePng(20, 10);
    gCFRef ref(gCString::FromUtf8(path));
    EXPECT_EQ(kit.canvas.LoadTracingImage(&ref), 0);
    EXPECT_EQ(kit.targets.backbone.Count(kMsgSetTracingImage), 1);
    ASSERT_NE(kit.canvas.tracingImage, nullptr);
    EXPECT_EQ(kit.canvas.tracingImage->width, 20);
    EXPECT_EQ(kit.canvas.tracingImage->height, 10);

    // A refusal of the document target is returned and the image not kept.
    CImage* before = kit.canvas.tracingImage;
    kit.targets.backbone.answers[kMsgSetTracingImage] = 24;
    EXPECT_EQ(kit.canvas.LoadTracingImage(&ref), 24);
    EXPECT_EQ(kit.canvas.tracingImage, before);
}

std::string PngHeader(int32_t w, int32_t h)
{
    const std::vector<uint8_t> png = testsupport::PngHeaderOnly(w, h);
    return std::string(png.begin(), png.end());
}

TEST_F(CanvasTracingFile, RefusesFilesThatHoldNoUsableImage)
{
    // Not an image (6, no image there); then a sound header with no pixels after it (17, damaged): the
    // read's own code, so that the painter is told why.
    const std::pair<std::string, int32_t> files[] = {{"not a picture at all", kResultBadParameter},
                                                     {PngHeader(20, 10), kResultInvalidFile}};
    for (const auto& [bytes, code] : files) {
        Write(bytes);
        gCFRef ref(gCString::FromUtf8(path));
        EXPECT_EQ(kit.canvas.LoadTracingImage(&ref), code);
        EXPECT_EQ(kit.targets.backbone.Count(kMsgSetTracingImage), 0);
        EXPECT_EQ(kit.canvas.tracingImage, nullptr);
    }
    gCFRef missing(gCString::FromUtf8(path + ".missing"));
    EXPECT_EQ(kit.canvas.LoadTracingImage(&missing), kResultReadWriteFailed);
}

// The one limit of a tracing image (64 Mpx, sides up to 30000) is read from the header: an image
// past it is refused as too large (12) with nothing decoded, and the tracing image that was there
// stays; one within it goes on to the decoder.
TEST_F(CanvasTracingFile, AnImageLargerThanATracingImageMayBeIsRefusedFromItsHeader)
{
    WritePng(20, 10);
    gCFRef ref(gCString::FromUtf8(path));
    ASSERT_EQ(kit.canvas.LoadTracingImage(&ref), 0);
    CImage* before = kit.canvas.tracingImage;
    ASSERT_NE(before, nullptr);

    testsupport::CountingImageCodecs codecs;
    platform::ScopedService<platform::ImageCodecs> scope{codecs};
    struct Case {
        int32_t w, h;
        bool allowed;
    };
    for (const Case c : {Case{8192, 8192, true}, Case{8192, 8193, false}, Case{16384, 4096, true},
                         Case{16385, 4096, false}, Case{30000, 2236, true}, Case{30001, 1, false}}) {
        Write(PngHeader(c.w, c.h));
        codecs.decodes = 0;
        // The header holds no pixels: an image within the limit fails in the decoder.
        EXPECT_EQ(kit.canvas.LoadTracingImage(&ref), c.allowed ? kResultInvalidFile : kResultOutOfRange) << c.w;
        EXPECT_EQ(codecs.decodes, c.allowed ? 1 : 0) << c.w;
        EXPECT_EQ(kit.canvas.tracingImage, before) << c.w;
        EXPECT_EQ(kit.targets.backbone.Count(kMsgSetTracingImage), 1) << c.w;
    }
}

} // namespace

namespace {

// A tracing image the painter picks may cost what a sound image of its size needs
// (gSoundDecodeWork): as many walks over its pixels as a sound progressive JPEG takes load it, one
// more is a crafted file and a failed read. (The codecs charge the small picture as if it walked its
// pixels that many times.)
TEST_F(CanvasTracingFile, APickedImageMayCostWhatASoundOneOfItsSizeNeeds)
{
    WritePng(20, 10);
    gCFRef ref(gCString::FromUtf8(path));
    const int64_t sound = gSoundDecodeWalks(20, 10);
    for (const int64_t walks : {sound, sound + 1}) {
        testsupport::ChargingImageCodecs codecs(walks);
        platform::ScopedService<platform::ImageCodecs> scope{codecs};
        kit.canvas.ClearTracingImage(0);
        EXPECT_EQ(kit.canvas.LoadTracingImage(&ref), walks == sound ? kResultSuccess : kResultInvalidFile)
            << walks;
        EXPECT_EQ(kit.canvas.tracingImage != nullptr, walks == sound) << walks;
    }
}


// Small pictures in tiles far larger than themselves, as common tools write them, are sound: the real
// decoders walk and charge the whole tile grid, raw bytes and all, and the picked image's budget holds
// it. (A grid past any budget is the decoders' own test.)
TEST_F(CanvasTracingFile, ASmallImageInLargeTilesLoads)
{
    struct Case {
        uint32_t w, h, tile, samples, bits;
    };
    for (const Case& c : {Case{100, 100, 256, 1, 8}, Case{200, 120, 256, 2, 16}, Case{1, 1, 512, 2, 16}}) {
        SCOPED_TRACE(c.tile);
        const testsupport::CraftedBytes tiff = testsupport::Tiff(c.w, c.h, c.tile, c.tile, c.samples, c.bits);
        Write(std::string(tiff.begin(), tiff.end()));
        gCFRef ref(gCString::FromUtf8(path));
        kit.canvas.ClearTracingImage(0);
        EXPECT_EQ(kit.canvas.LoadTracingImage(&ref), kResultSuccess);
        ASSERT_NE(kit.canvas.tracingImage, nullptr);
        EXPECT_EQ(kit.canvas.tracingImage->width, int32_t(c.w));
    }
}

} // namespace
