#include <gtest/gtest.h>

#include "app/ui/paper/CNewFile.h"

namespace {

TEST(CNewFile, SidesAreHeldToTheSizesAPaintingCanHave)
{
    const struct {
        int32_t typed;
        int32_t held;
    } cases[] = {{10, 50}, {50, 50}, {40000, 32000}, {32000, 32000}, {INT32_MAX, 32000}, {INT32_MIN, 50}, {0, 50}};
    for (const auto& c : cases) EXPECT_EQ(CNewFile::ClampSide(c.typed), c.held) << c.typed;
}

TEST(CNewFile, EveryUnitHasItsNameAndOthersNone)
{
    EXPECT_EQ(CNewFile::UnitTextId(0), 3000000023);
    EXPECT_EQ(CNewFile::UnitTextId(1), 3000000299);
    EXPECT_EQ(CNewFile::UnitTextId(2), 3000000301);
    EXPECT_EQ(CNewFile::UnitTextId(3), 3000000300);
    EXPECT_EQ(CNewFile::UnitTextId(4), 0);
    EXPECT_EQ(CNewFile::UnitTextId(-1), 0);
}

} // namespace
