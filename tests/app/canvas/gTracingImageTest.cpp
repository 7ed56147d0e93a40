// A tracing image the painter picks: sound pictures as common tools write them open within the budget
// a sound picture of their size is granted.
#include "app/canvas/gTracingImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/core/gCMemFile.h"
#include "framework/core/gFileTypes.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"
#include "tests/support/CraftedImages.h"

namespace {

int32_t LoadTracing(const std::vector<uint8_t>& bytes, CImage* image)
{
    gCMemFile in;
    if (in.WriteBytes(bytes.data(), uint32_t(bytes.size())) != 0 || in.Rewind() != 0) return -1;
    return gLoadTracingImage(&in, image);
}

// A 100 x 100 grey TIFF whose sides are entries of the field type given (4 LONG, 9 SLONG).
std::vector<uint8_t> SquareTiff(uint16_t sideType)
{
    using testsupport::kTiffData;
    return testsupport::TiffOf({{256, sideType, 1, 100}, {257, sideType, 1, 100}, {258, 3, 1, 8}, {259, 3, 1, 1},
                                {262, 3, 1, 1}, {273, 4, 1, kTiffData}, {277, 3, 1, 1}, {278, 3, 1, 100},
                                {279, 4, 1, 10000}},
                               std::vector<uint8_t>(10000, 0x40));
}

// The 18 scans a common encoder writes for a progressive CMYK JPEG (two of all four components,
// sixteen of one) and a TIFF that gives its sides as signed values both open as tracing images: the
// picture is larger than what the least budget covers, so its scans are charged as the share of the
// image they carry.
TEST(TracingImage, SoundPicturesAsCommonToolsWriteThemOpen)
{
    ASSERT_EQ(gBuildImageFileTypes(), 0);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int32_t w, h;
    };
    const Case cases[] = {
        {"progressive CMYK JPEG of 18 scans", testsupport::StandardProgressionJpeg(2560, 1600, 4), 2560, 1600},
        {"TIFF of LONG sides", SquareTiff(4), 100, 100},
        {"TIFF of SLONG sides", SquareTiff(9), 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CImage image;
        EXPECT_EQ(LoadTracing(c.file, &image), kResultSuccess);
        EXPECT_EQ(image.width, c.w);
        EXPECT_EQ(image.height, c.h);
    }
}

} // namespace
