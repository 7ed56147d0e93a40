/*
 * Checks how gCString reads numbers, formats floats, trims, searches, replaces, splits and
 * tokenizes text, and how the free Pascal-text helpers convert in place. Each test builds its own
 * strings and compares them through Str or Formatted, which turn results into standard strings
 * that gtest can compare and print. FailingRealloc is installed only inside a gCScopedAllocHooks
 * scope, so only the replace test inside that scope sees allocation fail. The locale test changes
 * the process-wide C locale and puts the saved one back before any check can return early.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "framework/core/gAlloc.h"
#include "framework/core/gCArray.h"
#include "framework/core/gCString.h"
#include "framework/core/gResult.h"

namespace {

// Copies the view into an owned std::u16string, so EXPECT_EQ compares contents rather than
// pointers and can print both sides.
std::u16string Str(const gCString& s) { return std::u16string(s.View()); }

// A reallocation hook that always answers nullptr, so any buffer growth attempted while it is
// installed fails.
void* FailingRealloc(void*, size_t) { return nullptr; }

// Formats into a fresh string and reads it back as UTF-8, so expected texts can be plain narrow
// literals.
std::string Formatted(float value, int32_t decimals)
{
    gCString s;
    s.SetFloat(value, decimals);
    return s.ToUtf8();
}

} // namespace

TEST(gCStringParse, NumberTests)
{
    struct Case {
        const char16_t* text;
        bool integer;
        bool number;
    };
    // The table holds what IsInteger and IsFloat answer for each text: a lone "-" passes both, a
    // leading '+', blanks or an exponent fail both, and "1.-5" passes only as a float while "1."
    // does not.
    const Case cases[] = {
        {u"123", true, true},   {u"-5", true, true},    {u"-", true, true},     {u"0", true, true},
        {u"+5", false, false},  {u"1 2", false, false}, {u"", false, false},    {u" 1", false, false},
        {u"5-", false, false},  {u"1.5", false, true},  {u".5", false, true},   {u"-.5", false, true},
        {u"1.", false, false},  {u"1.2.3", false, false}, {u"1.-5", false, true}, {u".", false, false},
        {u"a.5", false, false}, {u"1.5x", false, false}, {u"1e5", false, false},
    };
    for (const Case& c : cases) {
        const gCString s(c.text);
        EXPECT_EQ(s.IsInteger(), c.integer) << s.ToUtf8();
        EXPECT_EQ(s.IsFloat(), c.number) << s.ToUtf8();
    }
    // A default-constructed string with no buffer is neither an integer nor a float.
    const gCString none;
    EXPECT_FALSE(none.IsInteger());
    EXPECT_FALSE(none.IsFloat());
}

TEST(gCStringParse, ToInt)
{
    struct Case {
        const char16_t* text;
        int32_t value;
    };
    // ToInt skips leading whitespace, accepts a 0x prefix and wraps to 32 bits; for example
    // 4294967297 is 2^32 + 1, so it wraps to 1, and 2147483648 wraps to INT32_MIN.
    const Case cases[] = {
        {u" \t42\r\n ", 42}, {u"-17", -17},   {u"0x1f", 31},       {u"0X10", 16},     {u"1A", 20},
        {u"12-3", -3},       {u"abc", 0},     {u"9z", 9},          {u"   ", 0},       {u"", 0},
        {u"-0x10", -16},
        {u"x-5", 0}, // the start after 'x' wins over the one after '-', and '-' stops the scan
        {u"4294967297", 1},  {u"0xFFFFFFFF", -1}, {u"2147483648", INT32_MIN}, {u"1 2", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(gCString(c.text).ToInt(), c.value) << gCString(c.text).ToUtf8();
    EXPECT_EQ(gCString().ToInt(), 0);
}

TEST(gCStringParse, ToIntSaturatedClampsLongDigitStrings)
{
    struct Case {
        const char16_t* text;
        int32_t value;
    };
    // Unlike ToInt, ToIntSaturated clamps at the int32 bounds, so 2147483648 gives INT32_MAX here;
    // leading zeros do not count toward overflow, so the long "-000…042" still reads as -42.
    const Case cases[] = {
        {u" 150\r\n", 150},          {u"-20", -20},
        {u"2147483647", INT32_MAX},   {u"2147483648", INT32_MAX},
        {u"-2147483648", INT32_MIN},  {u"-2147483649", INT32_MIN},
        {u"99999999999999999999999", INT32_MAX}, {u"-00000000000000000000042", -42},
        {u"-", 0},                    {u"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gCString(c.text).ToIntSaturated(), c.value) << gCString(c.text).ToUtf8();
    EXPECT_EQ(gCString().ToIntSaturated(), 0);
}

TEST(gCStringParse, SetFloatFormatsAsTheCLocale)
{
    struct Case {
        float value;
        int32_t decimals;
        const char* text;
    };
    // With decimals of -1 the output uses the general form with six significant digits (1234567
    // becomes 1.23457e+06), and otherwise a fixed form with that many decimals. Ten decimals of
    // 0.1f show the float's binary value, 0.1000000015. Exact halves round to the even digit:
    // -0.25 gives -0.2, 0.75 gives 0.8.
    const Case cases[] = {
        {2.5f, -1, "2.5"},
        {2.5f, 3, "2.500"},
        {1.0f, 0, "1"},
        {0.1f, -1, "0.1"},
        {0.1f, 10, "0.1000000015"},
        {-0.25f, 1, "-0.2"},   // ties to even, as the C library does
        {0.75f, 1, "0.8"},
        {1234567.0f, -1, "1.23457e+06"},
        {0.0001f, -1, "0.0001"},
        {0.00001f, -1, "1e-05"},
        {100.0f, -1, "100"},
        {-0.0f, -1, "-0"},
        {3.0f, 2, "3.00"},
        {std::numeric_limits<float>::infinity(), 2, "inf"},
        {-std::numeric_limits<float>::infinity(), -1, "-inf"},
        {std::numeric_limits<float>::max(), 0, "340282346638528859811704183484516925440"},
    };
    for (const Case& c : cases) EXPECT_EQ(Formatted(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
    EXPECT_EQ(Formatted(std::numeric_limits<float>::quiet_NaN(), -1), "nan");
}

TEST(gCStringParse, SetFloatNeverExceedsSixtyThreeCharacters)
{
    // Too many decimals are cut so the text fits the 64-byte buffer.
    for (int32_t decimals : {40, 61, 62, 63, 64, 1000}) {
        // For 0.5, "0." plus the decimals must stay within 63 characters. For -max, the sign, 39
        // digits and the point already take 41 characters, which leaves 22 for decimals.
        const std::string small = Formatted(0.5f, decimals);
        EXPECT_LE(small.size(), 63u) << decimals;
        EXPECT_EQ(small.substr(0, 4), "0.50") << decimals;
        const std::string big = Formatted(-std::numeric_limits<float>::max(), decimals);
        EXPECT_LE(big.size(), 63u) << decimals;
        EXPECT_EQ(big.substr(0, 41), "-340282346638528859811704183484516925440.") << decimals;
    }
    // 61 decimals of 0.5 need exactly 2 + 61 = 63 characters, so that request is not cut.
    EXPECT_EQ(Formatted(0.5f, 61).size(), 63u);
}

TEST(gCStringParse, SetFloatIgnoresTheProcessLocale)
{
    // Copied into a std::string because the pointer setlocale returns may be overwritten by later
    // setlocale calls.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const char* commaLocale = nullptr;
    // Tries each candidate until one is installed and really uses a comma as its decimal point.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8", "ru_RU.UTF-8",
                             "de_DE", "fr_FR"}) {
        if (std::setlocale(LC_ALL, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
            commaLocale = name;
            break;
        }
    }
    // scripts/install-deps.sh test generates de_DE.UTF-8, so the test always has one to run with.
    if (!commaLocale) std::setlocale(LC_ALL, saved.c_str());
    // The locale was restored on the line above, because ASSERT returns from the test at once.
    ASSERT_NE(commaLocale, nullptr) << "no locale with a decimal comma is installed";
    // Both texts are formatted while the comma locale is active, and the locale is restored before
    // any EXPECT runs.
    const std::string general = Formatted(2.5f, -1);
    const std::string fixed = Formatted(1234.5f, 2);
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(general, "2.5") << commaLocale;
    EXPECT_EQ(fixed, "1234.50") << commaLocale;
}

TEST(gCStringParse, TrimByUnit)
{
    struct Case {
        const char16_t* text;
        const char16_t* both;
        const char16_t* left;
    };
    // TrimChar strips the unit from both ends and TrimLeftChar only from the front; an 'x' between
    // other units is never removed.
    for (Case c : {Case{u"xxabxx", u"ab", u"abxx"}, Case{u"xxx", u"", u""}, Case{u"ab", u"ab", u"ab"},
                   Case{u"axb", u"axb", u"axb"}, Case{u"", u"", u""}}) {
        gCString both(c.text);
        both.TrimChar(u'x');
        EXPECT_EQ(Str(both), c.both);
        // Trimming must rewrite the terminator at the new length.
        EXPECT_EQ(both.Text()[both.Length()], 0);
        gCString left(c.text);
        left.TrimLeftChar(u'x');
        EXPECT_EQ(Str(left), c.left);
        EXPECT_EQ(left.Length(), int32_t(std::u16string(c.left).size()));
    }
    // Trimming every unit leaves the length at 0 but does not shrink or free the buffer.
    gCString kept(u"xxxxxxxxxxxxxxxxxxxx");
    const int32_t capacity = kept.Capacity();
    kept.TrimChar(u'x');
    EXPECT_EQ(kept.Length(), 0);
    EXPECT_EQ(kept.Capacity(), capacity); // the buffer is kept
    gCString none;
    none.TrimChar(u'x');
    none.TrimLeftChar(u'x');
    // Trimming a string that has no buffer must not allocate one.
    EXPECT_EQ(none.Buffer(), nullptr);
}

TEST(gCStringParse, TrimBySet)
{
    const gCString blanks(u" \t\r\n");
    gCString s(u" \t hello world \r\n");
    // Trimmed returns a trimmed copy and leaves the source unchanged; TrimRight and Trim change
    // the string in place.
    const gCString copy = s.Trimmed(blanks);
    EXPECT_EQ(Str(copy), u"hello world");
    EXPECT_EQ(Str(s), u" \t hello world \r\n");
    s.TrimRight(blanks);
    EXPECT_EQ(Str(s), u" \t hello world");
    s.Trim(blanks);
    EXPECT_EQ(Str(s), u"hello world");
    // An empty set, whether it has no buffer or is an empty text, trims nothing.
    s.Trim(gCString());
    s.Trim(gCString(u""));
    EXPECT_EQ(Str(s), u"hello world");

    gCString all(u"  \t ");
    all.Trim(blanks);
    EXPECT_EQ(all.Length(), 0);
    gCString self(u"abcba");
    // Trimming by itself makes every unit of "abcba" a member of the set, so the whole text goes.
    self.Trim(self);
    EXPECT_EQ(Str(self), u"");
    gCString none;
    none.Trim(blanks);
    none.TrimRight(blanks);
    EXPECT_EQ(none.Buffer(), nullptr);
}

TEST(gCStringParse, FindFirstOf)
{
    // Gives the index of the first unit found in the set, or -1 when nothing matches or the set or
    // the text is empty.
    EXPECT_EQ(gCString(u"key=value").FindFirstOf(gCString(u"=:")), 3);
    EXPECT_EQ(gCString(u"a:b=c").FindFirstOf(gCString(u"=:")), 1);
    EXPECT_EQ(gCString(u"abc").FindFirstOf(gCString(u"xyz")), -1);
    EXPECT_EQ(gCString(u"abc").FindFirstOf(gCString()), -1);
    EXPECT_EQ(gCString().FindFirstOf(gCString(u"a")), -1);
}

TEST(gCStringParse, Replace)
{
    struct Case {
        const char16_t* text;
        const char16_t* find;
        const char16_t* with;
        int32_t count;
        const char16_t* result;
    };
    // Replace scans left to right, never matches overlapping text and never searches inserted text
    // again; for example "aaaa" matches "aa" at 0 and 2, giving two replacements and "aa".
    const Case cases[] = {
        {u"banana", u"a", u"aa", 3, u"baanaanaa"}, // the inserted text is never searched again
        {u"banana", u"an", u"", 2, u"ba"},
        {u"banana", u"ana", u"<>", 1, u"b<>na"},    // no overlapping matches
        {u"aaaa", u"aa", u"a", 2, u"aa"},
        {u"abc", u"abc", u"a longer replacement", 1, u"a longer replacement"},
        {u"abc", u"x", u"y", 0, u"abc"},
        {u"abc", u"abcd", u"y", 0, u"abc"},
        {u"x.y.z", u".", u"::", 2, u"x::y::z"},
        {u"abc", u"", u"y", 0, u"abc"}, // an empty find text replaces nothing and ends
    };
    for (const Case& c : cases) {
        gCString s(c.text);
        EXPECT_EQ(s.Replace(gCString(c.find), gCString(c.with)), c.count) << gCString(c.text).ToUtf8();
        EXPECT_EQ(Str(s), c.result);
        EXPECT_EQ(s.Text()[s.Length()], 0);
    }
    gCString none;
    EXPECT_EQ(none.Replace(gCString(u"a"), gCString(u"b")), 0);
    EXPECT_EQ(none.Buffer(), nullptr);
    // Each argument may be the string itself: finding "ab" in "<ab>" and putting the old "<ab>" in
    // its place gives "<<ab>>".
    gCString self(u"ab");
    EXPECT_EQ(self.Replace(self, gCString(u"<ab>")), 1);
    EXPECT_EQ(Str(self), u"<ab>");
    EXPECT_EQ(self.Replace(gCString(u"ab"), self), 1);
    EXPECT_EQ(Str(self), u"<<ab>>");
}

// If the buffer cannot grow, a lengthening replace answers 0 and changes nothing, while shrinking
// works inside the same buffer, as the unchanged pointer at the end shows.
TEST(gCStringParse, ReplaceThatCannotGrowChangesNothing)
{
    gCString s(u"banana");
    const char16_t* buffer = s.Buffer();
    const gCString a(u"a"), many(u"aaaaaaaa"), na(u"na"), n(u"N");
    {
        gCScopedAllocHooks hooks(gDefaultAlloc, FailingRealloc, gDefaultFree);
        EXPECT_EQ(s.Replace(a, many), 0);
        EXPECT_EQ(Str(s), u"banana");
        // Shrinking needs no memory.
        EXPECT_EQ(s.Replace(na, n), 2);
    }
    EXPECT_EQ(s.Buffer(), buffer);
    EXPECT_EQ(Str(s), u"baNN");
}

TEST(gCStringParse, SplitFirst)
{
    struct Case {
        const char16_t* text;
        const char16_t* separators;
        bool dropLast;
        int32_t result;
        const char16_t* head;
        const char16_t* tail;
    };
    // SplitFirst answers 0 when it splits, and 2 when no separator unit occurs (the whole text
    // goes to the head and the tail is emptied). With dropLast the tail loses its last unit, so
    // "v" becomes empty. After the first unit that matches any separator, the full separator
    // length is skipped: in "a b=c" the space at index 1 plus two units leaves "=c".
    const Case cases[] = {
        {u"key=value", u"=", false, 0, u"key", u"value"},
        {u"Name: x", u": ", false, 0, u"Name", u"x"},
        {u"noseparator", u"=", false, 2, u"noseparator", u""},
        {u"key=", u"=", false, 0, u"key", u""},
        {u"=value", u"=", false, 0, u"", u"value"},
        {u"key=\"value\"", u"=", true, 0, u"key", u"\"value"},
        {u"key=value;", u"=", true, 0, u"key", u"value"},
        {u"key=v", u"=", true, 0, u"key", u""},
        {u"key=", u"=", true, 0, u"key", u""},
        {u"a:b", u": ", false, 0, u"a", u""},   // the whole separator length is skipped
        {u"a b=c", u"= ", false, 0, u"a", u"=c"}, // the first unit of any separator splits
    };
    for (const Case& c : cases) {
        gCString head(u"old head");
        gCString tail(u"old tail");
        EXPECT_EQ(gCString(c.text).SplitFirst(head, tail, gCString(c.separators), c.dropLast), c.result)
            << gCString(c.text).ToUtf8();
        EXPECT_EQ(Str(head), c.head) << gCString(c.text).ToUtf8();
        EXPECT_EQ(Str(tail), c.tail) << gCString(c.text).ToUtf8();
    }
    gCString head(u"h");
    gCString tail(u"t");
    // An empty text or one with no buffer answers 1 and leaves head and tail as they were.
    EXPECT_EQ(gCString().SplitFirst(head, tail, gCString(u"="), false), 1);
    EXPECT_EQ(gCString(u"").SplitFirst(head, tail, gCString(u"="), false), 1);
    EXPECT_EQ(Str(head), u"h");
    EXPECT_EQ(Str(tail), u"t");

    // The head may be the string itself.
    gCString line(u"left=right");
    EXPECT_EQ(line.SplitFirst(line, tail, gCString(u"="), false), 0);
    EXPECT_EQ(Str(line), u"left");
    EXPECT_EQ(Str(tail), u"right");
}

TEST(gCStringParse, Tokenize)
{
    gCArray<gCString> parts;
    // Empty fields count, so "a,,b," gives four parts; the answer is the array's total count, not
    // just the number of parts added.
    EXPECT_EQ(gCString(u"a,,b,").Tokenize(parts, u','), 4);
    ASSERT_EQ(parts.Count(), 4);
    EXPECT_EQ(Str(parts[0]), u"a");
    EXPECT_EQ(Str(parts[1]), u"");
    EXPECT_EQ(Str(parts[2]), u"b");
    EXPECT_EQ(Str(parts[3]), u"");

    // Parts are appended; an empty text adds nothing and answers 0.
    EXPECT_EQ(gCString(u"c").Tokenize(parts, u','), 5);
    EXPECT_EQ(Str(parts[4]), u"c");
    EXPECT_EQ(gCString().Tokenize(parts, u','), 0);
    EXPECT_EQ(gCString(u"").TokenizeAny(parts, gCString(u",")), 0);
    EXPECT_EQ(parts.Count(), 5);

    gCArray<gCString> any;
    // The two blanks in a row yield an empty part, which makes five.
    EXPECT_EQ(gCString(u"1 2\t3  4").TokenizeAny(any, gCString(u" \t")), 5);
    ASSERT_EQ(any.Count(), 5);
    const char16_t* want[] = {u"1", u"2", u"3", u"", u"4"};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(Str(any[i]), want[i]);

    gCArray<gCString> whole;
    // With an empty separator set, the whole text becomes a single part; "," then adds two empty
    // parts, for a total of 3.
    EXPECT_EQ(gCString(u"a,b").TokenizeAny(whole, gCString()), 1);
    EXPECT_EQ(Str(whole[0]), u"a,b");
    EXPECT_EQ(gCString(u",").Tokenize(whole, u','), 3);

    // A text that is itself an element of the array survives the array's growth.
    gCArray<gCString> grow;
    ASSERT_EQ(grow.Add(gCString(u"p,q,r,s,t,u,v,w,x,y")), kResultSuccess);
    // Tokenizing grow[0] into grow itself must keep the source readable while the array
    // reallocates: 1 existing part plus 10 new ones makes 11.
    EXPECT_EQ(grow[0].Tokenize(grow, u','), 11);
    EXPECT_EQ(Str(grow[0]), u"p,q,r,s,t,u,v,w,x,y");
    EXPECT_EQ(Str(grow[10]), u"y");
}

TEST(gCStringParse, PascalTexts)
{
    // gCToPascal moves the text up by one byte and stores its length in byte 0, and gPascalToC
    // does the reverse and adds a terminator; both convert in place, return their argument and
    // pass nullptr through.
    char text[8] = "abc";
    EXPECT_EQ(gCToPascal(text), text);
    EXPECT_EQ(text[0], 3);
    EXPECT_EQ(std::memcmp(text + 1, "abc", 3), 0);
    auto* pascal = reinterpret_cast<unsigned char*>(text);
    EXPECT_EQ(gPascalToC(pascal), pascal);
    EXPECT_STREQ(text, "abc");

    char empty[1] = "";
    EXPECT_EQ(gCToPascal(empty), empty);
    EXPECT_EQ(empty[0], 0);
    EXPECT_EQ(gPascalToC(reinterpret_cast<unsigned char*>(empty))[0], 0);
    EXPECT_EQ(gCToPascal(nullptr), nullptr);
    EXPECT_EQ(gPascalToC(nullptr), nullptr);

    // A text longer than the length byte can say keeps its first 255 bytes.
    std::string longText(300, 'z');
    EXPECT_EQ(uint8_t(gCToPascal(longText.data())[0]), 255);
    gPascalToC(reinterpret_cast<unsigned char*>(longText.data()));
    EXPECT_EQ(std::strlen(longText.c_str()), 255u);
}
