/*
 * Tests gPlainFileName, which reduces a user-given name to a bare last path component or refuses
 * it. Each table case starts with "previous" in the output, so the cases that expect "" prove that
 * a refusal empties it. Surrounding blanks are trimmed, and directories in either slash style and
 * a drive prefix are dropped. Names that end in a separator or colon are refused with
 * kResultBadParameter, as are dot names, names with a leading dot or dash, control characters and
 * names over 255 UTF-8 bytes.
 */
#include "framework/core/gPlainFileName.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/core/gResult.h"

namespace {

struct PlainCase {
    std::u16string name;
    int32_t result;
    // This text is compared with the output's UTF-8 form.
    const char* plain; // UTF-8; "" when refused
};

// Every refusal leaves the output empty, even when it held a name before.
TEST(gPlainFileName, KeepsOnlyASafeLastComponent)
{
    // 255 one-byte letters is the longest name accepted; 256 letters is refused.
    const std::string longest(255, 'a');
    const std::string tooLong(256, 'a');
    const std::u16string longestWide(longest.begin(), longest.end());
    const std::u16string tooLongWide(tooLong.begin(), tooLong.end());
    // 127 two-byte letters are 254 bytes; one more is 256.
    const std::u16string twoByteFits = std::u16string(127, u'\u00E9') + u"a";
    // 128 two-byte letters make 256 bytes, one more than the limit, although it is only 128 units.
    const std::u16string twoByteOver = std::u16string(128, u'\u00E9');
    const PlainCase cases[] = {
        {u"Canvas.txr", kResultSuccess, "Canvas.txr"},
        {u"  Rough Paper  ", kResultSuccess, "Rough Paper"},
        {u"\tgrain\t", kResultSuccess, "grain"},
        {u"../../etc/passwd", kResultSuccess, "passwd"},
        {u"..\\..\\Windows\\win.ini", kResultSuccess, "win.ini"},
        {u"C:evil.txt", kResultSuccess, "evil.txt"},
        {u"/abs/path/ name.txt ", kResultSuccess, "name.txt"},
        {u"Gr\u00FCn \u7D19", kResultSuccess, "Gr\u00FCn \u7D19"},
        {u"", kResultBadParameter, ""},
        {u"   ", kResultBadParameter, ""},
        {u"folder/", kResultBadParameter, ""},
        {u"a:", kResultBadParameter, ""},
        {u".", kResultBadParameter, ""},
        {u"..", kResultBadParameter, ""},
        {u"x/..", kResultBadParameter, ""},
        {u".hidden", kResultBadParameter, ""},
        {u"dir/ .profile", kResultBadParameter, ""},
        {u"-rf", kResultBadParameter, ""},
        {u"--help", kResultBadParameter, ""},
        {u"line\nbreak", kResultBadParameter, ""},
        {u"bell\a", kResultBadParameter, ""},
        {u"del\x7F", kResultBadParameter, ""},
        {u"c1\x85", kResultBadParameter, ""},
        {std::u16string(u"nul\0tail", 8), kResultBadParameter, ""},
        {longestWide, kResultSuccess, longest.c_str()},
        {tooLongWide, kResultBadParameter, ""},
        {u"dir/" + longestWide, kResultSuccess, longest.c_str()},
        {twoByteOver, kResultBadParameter, ""},
    };
    for (const PlainCase& c : cases) {
        gCString name;
        // The length is passed explicitly so that the embedded-NUL case keeps its tail.
        ASSERT_EQ(name.SetUnits(c.name.data(), int32_t(c.name.size())), kResultSuccess);
        gCString plain = gCString::FromUtf8("previous");
        EXPECT_EQ(gPlainFileName(name, &plain), c.result) << name.ToUtf8();
        EXPECT_EQ(plain.ToUtf8(), std::string(c.plain)) << name.ToUtf8();
    }

    gCString fits;
    ASSERT_EQ(fits.SetUnits(twoByteFits.data(), int32_t(twoByteFits.size())), kResultSuccess);
    gCString plain;
    EXPECT_EQ(gPlainFileName(fits, &plain), kResultSuccess);
    // 127 × 2 + 1 = 255 bytes: the output is exactly at the limit, measured in UTF-8 bytes rather
    // than in units.
    EXPECT_EQ(plain.ToUtf8().size(), 255u);
}

TEST(gPlainFileName, RefusesAMissingOutput)
{
    EXPECT_EQ(gPlainFileName(gCString::FromUtf8("name"), nullptr), kResultBadParameter);
}

} // namespace
