/*
 * Unit tests for CCoWidget, a widget that paints one colour. They check how the colour's alpha
 * byte is scaled by a draw alpha and forced by the opaque flag, and how Draw blends into, stores
 * into or skips an image area. They also check that a blend mode from gGetBlendFunction gets the
 * colour as its source, and the opacity threshold of HitTest. The last tests cover the coverage
 * mask BuildMask writes and how ReadChunk reads a colour chunk and reports failed effect chunks
 * through the message-box service. Each test builds its own widget and images, so no test depends
 * on another's state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/gBlendFunction.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/platform/ServiceSlot.h"
#include "framework/widgets/core/CCoWidget.h"

namespace {

// Reads one 32-bit pixel through a fresh navigator, indexing row y first and then column x.
uint32_t PixelAt(CImage& image, int32_t x, int32_t y)
{
    CImNav nav(&image, nullptr);
    return nav.Row(y)[x];
}

// Sets every pixel to value, so each draw case starts from a known background.
void FillImage(CImage& image, uint32_t value)
{
    CImNav nav(&image, nullptr);
    nav.Fill(value);
}

// A chunk payload as a stream over borrowed bytes.
struct ChunkStream {
    // Members are initialised in declaration order. bytes must stay before block, whose
    // constructor takes bytes.data() and the size, and block must stay before file, which is given
    // block's address.
    explicit ChunkStream(std::vector<uint8_t> data) : bytes(std::move(data)), block(bytes.data(), int32_t(bytes.size())), file(&block) {}
    std::vector<uint8_t> bytes;
    gCOSMemBlock block;
    gCMemFile file;
};

// True when any recorded box contains text as a substring, whatever else the box says.
bool Reported(const platform::RecordingMessageBoxes& boxes, const std::string& text)
{
    for (const auto& box : boxes.shown)
        if (box.text.find(text) != std::string::npos) return true;
    return false;
}

} // namespace

TEST(CCoWidget, ColourScalingAndOpaqueForcing)
{
    struct Case {
        uint32_t colour;
        int32_t alpha;
        int32_t opaque;
        uint32_t scaled;
    } cases[] = {
        {0x80FF0000u, 255, 0, 0x80FF0000u}, {0x80FF0000u, 127, 0, 0x40FF0000u},
        {0xFFFFFFFFu, 10, 0, 0x0AFFFFFFu},  {0xFFFFFFFFu, 10, 1, 0xFFFFFFFFu},
        {0x00123456u, 255, 1, 0xFF123456u}, {0xFF123456u, 0, 0, 0x00123456u},
    };
    // Traced: alpha byte 0x80 (128) with alpha 127 gives 0x40, because 128 × 127 / 255 = 63.75 is
    // rounded up rather than truncated to 0x3F. With opaque set, the alpha byte becomes 0xFF
    // whatever the colour's own alpha or the draw alpha. The RGB bytes pass through unchanged in
    // every case.
    for (const Case& c : cases) {
        CCoWidget w;
        w.opaque = c.opaque;
        EXPECT_EQ(w.ScaledColour(c.colour, c.alpha), c.scaled) << std::hex << c.colour << " alpha " << c.alpha;
    }
}

TEST(CCoWidget, DrawBlendsStoresOrSkips)
{
    // A 6 × 4 image. The area {1,1,4,3} covers columns 1–3 and rows 1–2, because its right and
    // bottom values are exclusive.
    CImage image(6, 4);
    const gCRect area{1, 1, 4, 3};
    struct Case {
        const char* what;
        uint32_t colour;
        int32_t opaque;
        int32_t alpha;
        uint32_t inside;
    } cases[] = {
        // Half red over opaque blue: each channel moves half way (arithmetic shifts).
        {"partial alpha blends", 0x80FF0000u, 0, 255, 0xFF800080u},
        {"opaque forces a store", 0xFFFFFFFFu, 1, 10, 0xFFFFFFFFu},
        {"alpha 0 paints nothing", 0xFFFFFFFFu, 1, 0, 0xFF0000FFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FillImage(image, 0xFF0000FFu);
        CCoWidget w;
        w.colour = c.colour;
        w.opaque = c.opaque;
        // Alpha 0 leaves the blue pixels untouched even with the opaque flag set, while alpha 10
        // with that flag stores the colour as it is.
        ASSERT_EQ(w.Draw(&area, &image, c.alpha), kResultSuccess);
        EXPECT_EQ(PixelAt(image, 1, 1), c.inside);
        EXPECT_EQ(PixelAt(image, 3, 2), c.inside);
        EXPECT_EQ(PixelAt(image, 4, 1), 0xFF0000FFu); // right and bottom edges are outside
        EXPECT_EQ(PixelAt(image, 1, 3), 0xFF0000FFu);
    }

    // Drawing into a default-constructed image returns kResultNoMemory instead of success.
    CImage empty;
    CCoWidget w;
    EXPECT_EQ(w.Draw(&area, &empty, 255), kResultNoMemory);
}

// The blend function takes the widget's colour as source and the pixel as destination.
TEST(CCoWidget, BlendModePassesColourAsSource)
{
    const uint32_t colour = 0xC0336699u;
    const uint32_t pixel = 0xFFCC8844u;
    // Modes run from 1 to kBlendModeCount - 1, so mode 0 is not covered. The expected pixel is
    // whatever the blend function itself yields with colour as source and pixel as destination.
    // The test therefore pins the argument order, not each mode's formula.
    for (int32_t mode = 1; mode < kBlendModeCount; ++mode) {
        if (mode == 4) continue; // dissolve draws from a generator
        const gWidgetBlendProc blend = gGetBlendFunction(mode);
        uint32_t expect = 0;
        blend(&expect, colour, pixel);
        CImage image(2, 1);
        FillImage(image, pixel);
        CCoWidget w;
        w.colour = colour;
        ASSERT_EQ(w.SetBlendMode(mode, 0), kResultSuccess);
        const gCRect area{0, 0, 2, 1};
        ASSERT_EQ(w.Draw(&area, &image, 255), kResultSuccess);
        EXPECT_EQ(PixelAt(image, 0, 0), expect) << "mode " << mode;
    }
}

TEST(CCoWidget, HitTestComparesOpacityWithThreshold)
{
    struct Case {
        int32_t opacity, threshold, hit;
    } cases[] = {{255, 0, 1}, {100, 128, 0}, {128, 128, 1}, {0, 0, 1}};
    // A hit needs opacity at or above the threshold: 128 against 128 hits, 100 against 128 misses,
    // and threshold 0 accepts even opacity 0.
    for (const Case& c : cases) {
        CCoWidget w;
        w.opacity = c.opacity;
        (void)w.SetOpaqueThreshold(c.threshold);
        const gCPoint far{-1000, 5000}; // the point is not looked at
        EXPECT_EQ(w.HitTest(&far) != 0, c.hit != 0) << c.opacity << " vs " << c.threshold;
    }
}

TEST(CCoWidget, BuildMaskWritesCoverageOverLocalFrame)
{
    CCoWidget w;
    // The frame is 4 × 3 at (20,30), but the mask is written in local coordinates from (0,0).
    // Coverage 0x80, the colour's alpha byte, fills x 0–3 and y 0–2, and the rest of the 6 × 5
    // mask stays 0.
    w.frameRect = {20, 30, 24, 33};
    w.colour = 0x80123456u;
    CImage8 mask(6, 5);
    ASSERT_EQ(w.BuildMask(&mask), kResultSuccess);
    CImNav8 nav(&mask, nullptr);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(nav.Row(y)[x], (x < 4 && y < 3) ? 0x80 : 0) << x << "," << y;
    nav.Fill(0);
    (void)w.SetOpaque(1);
    ASSERT_EQ(w.BuildMask(&mask), kResultSuccess);
    EXPECT_EQ(nav.Row(2)[3], 0xFF);
    // A null mask and an empty mask are both accepted with success.
    EXPECT_EQ(w.BuildMask(nullptr), kResultSuccess);
    CImage8 none;
    EXPECT_EQ(w.BuildMask(&none), kResultSuccess);
}

TEST(CCoWidget, ChunksSetColourAndReportFailures)
{
    platform::RecordingMessageBoxes boxes;
    // While scope lives, boxes is the message-box service, so reports land in boxes.shown.
    platform::ScopedService<platform::MessageBoxes> scope(boxes);
    CCoWidget w;
    CWidget::CWidgetDataHolder holder;

    // The payload is read little-endian: 0x44 0x33 0x22 0x11 becomes 0x11223344.
    ChunkStream colour({0x44, 0x33, 0x22, 0x11});
    EXPECT_EQ(w.ReadChunk(gFourCC("colr"), &colour.file, &holder), kResultSuccess);
    EXPECT_EQ(w.colour, 0x11223344u);
    EXPECT_TRUE(boxes.shown.empty());

    // An empty payload fails the read, and the report names the colr chunk.
    ChunkStream nothing({});
    EXPECT_NE(w.ReadChunk(gFourCC("colr"), &nothing.file, &holder), kResultSuccess);
    EXPECT_TRUE(Reported(boxes, "CoWidget colr."));

    struct Effect {
        uint32_t code;
        const char* text;
    } effects[] = {{gFourCC("brde"), "Widget border effect failed."},
                   {gFourCC("ctot"), "Widget cutout effect failed."},
                   {gFourCC("glow"), "Widget glow effect failed."},
                   {gFourCC("grdf"), "Widget gradient effect failed."},
                   {gFourCC("shad"), "Widget shadow effect failed."}};
    // Each effect chunk with no bytes returns kResultResourceRead and shows its own failure text.
    // The list is cleared first so that Reported sees only this chunk's box.
    for (const Effect& e : effects) {
        boxes.shown.clear();
        ChunkStream truncated({});
        EXPECT_EQ(w.ReadChunk(e.code, &truncated.file, &holder), kResultResourceRead) << e.code;
        EXPECT_TRUE(Reported(boxes, e.text)) << e.code;
    }
}
