#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CRLE.h"
#include "framework/imaging/gBlurPlane8.h"

namespace {

std::vector<uint8_t> Blurred(int32_t w, int32_t h, const std::vector<uint8_t>& values, float radius, int32_t* result)
{
    CRLE8 plane;
    EXPECT_EQ(plane.SetRawSize(w, h), 0);
    std::memcpy(plane.data, values.data(), values.size());
    *result = gBlurPlane8(&plane, radius);
    return std::vector<uint8_t>(plane.data, plane.data + plane.count);
}

} // namespace

// An impulse in a line of five, along a row and along a column (the same arithmetic).
TEST(BlurPlane8, RadiusCases)
{
    const std::vector<uint8_t> impulse{0, 0, 255, 0, 0};
    struct Case {
        const char* name;
        float radius;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"0 leaves the plane", 0.0f, impulse},
        // 0.5 counts as 0.75: one pass at step 1 with the fraction 0.585 as weight.
        {"0.5 is one weighted pass", 0.5f, {0, 37, 180, 37, 0}},
        // 1.0 (the lifted 4.0 on the quarter plane): a weightless top pass at step 2, one [1 2 1] pass.
        {"1.0 is one full pass", 1.0f, {0, 64, 128, 64, 0}},
    };
    for (const Case& c : cases) {
        int32_t rc = 0;
        EXPECT_EQ(Blurred(5, 1, impulse, c.radius, &rc), c.expected) << c.name << " (row)";
        EXPECT_EQ(rc, 1);
        EXPECT_EQ(Blurred(1, 5, impulse, c.radius, &rc), c.expected) << c.name << " (column)";
    }
}

TEST(BlurPlane8, WideColumnsAndHugeRadiiStayInTheirLines)
{
    // 70 columns (a full block of neighbours and a rest), each the same impulse down its column.
    std::vector<uint8_t> plane(70 * 5, 0);
    std::fill(plane.begin() + 2 * 70, plane.begin() + 3 * 70, uint8_t(255));
    int32_t rc = 0;
    const std::vector<uint8_t> out = Blurred(70, 5, plane, 1.0f, &rc);
    for (int32_t x = 0; x < 70; ++x)
        EXPECT_EQ((std::vector<uint8_t>{out[size_t(x)], out[size_t(70 + x)], out[size_t(140 + x)],
                                        out[size_t(210 + x)], out[size_t(280 + x)]}),
                  (std::vector<uint8_t>{0, 64, 128, 64, 0}))
            << "column " << x;
    // A radius far beyond the plane halves its step down to the plane: a flat plane stays flat.
    EXPECT_EQ(Blurred(3, 2, std::vector<uint8_t>(6, 90), 1.0e9f, &rc), std::vector<uint8_t>(6, 90));
    EXPECT_EQ(rc, 1);
}

TEST(BlurPlane8, RefusesACodedPlane)
{
    CImage image(512, 64);
    CImNav(&image, nullptr).Fill(0);
    CRLE8 plane;
    ASSERT_EQ(plane.EncodeChannel(&image, true), 0);
    ASSERT_NE(plane.compressed, 0);
    EXPECT_EQ(gBlurPlane8(&plane, 2.0f), 0);
    EXPECT_EQ(gBlurPlane8(nullptr, 2.0f), 0);
}
