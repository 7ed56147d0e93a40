#include <gtest/gtest.h>

#include <cfloat>

#include "app/ui/paper/gParseDecimal.h"

namespace {

TEST(gParseDecimal, ReadsTheNumberATypedTextBeginsWith)
{
    const struct {
        const char16_t* text;
        float value;
    } cases[] = {
        {u"8.5", 8.5f},        {u"  210mm", 210.0f}, {u"\t-3", -3.0f},   {u"+7", 7.0f},
        {u".5", 0.5f},         {u"2.", 2.0f},        {u"1e3", 1000.0f},  {u"1e", 1.0f},
        {u"1.5E-1x", 0.15f},   {u"", 0.0f},          {u"abc", 0.0f},     {u"-", 0.0f},
        {u".", 0.0f},          {u"inf", 0.0f},       {u"nan", 0.0f},     {u"1e-400", 0.0f},
        // Beyond the float range the value is held to its largest finite value, never infinite.
        {u"1e39", FLT_MAX},    {u"-1e999", -FLT_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(gParseDecimal(gCString(c.text)), c.value) << gCString(c.text).ToUtf8();
}

} // namespace
