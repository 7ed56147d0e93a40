/*
 * Tests gCString, a length-counted UTF-16 string whose buffer may be absent and which grows in
 * 16-unit steps without shrinking, together with its narrow, UTF-8 and comparison helpers.
 * Allocation goes through swappable hooks, so the tests install gCScopedAllocHooks to count
 * reallocations or to make every allocation fail, and then check results, text and buffer
 * addresses. Narrow text comes out of GetAscii in a shared buffer of fixed size, which is checked
 * for truncation and for use from several threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/gAlloc.h"
#include "framework/core/gCString.h"
#include "framework/core/gResult.h"

namespace {

// Both return no memory, so every allocation made while they are installed fails.
void* FailingRealloc(void*, size_t) { return nullptr; }
void* FailingAlloc(size_t) { return nullptr; }

int gReallocCalls = 0;
// Counts each reallocation and hands it on to the default one, so strings keep working while the
// count is taken.
void* CountingRealloc(void* block, size_t bytes)
{
    ++gReallocCalls;
    return gDefaultRealloc(block, bytes);
}

std::u16string Str(const gCString& s) { return std::u16string(s.View()); }

// Builds a string of n copies of unit; n must not be negative, as it is converted to size_t.
gCString Units(int32_t n, char16_t unit = u'a')
{
    std::u16string text(size_t(n), unit);
    return gCString(text.c_str());
}

} // namespace

TEST(gCString, EmptyFormsReadAlike)
{
    gCString none;
    EXPECT_EQ(none.Buffer(), nullptr);
    EXPECT_EQ(none.Capacity(), 0);
    // A bufferless string still reads as an empty, terminated text through both Text and GetAscii.
    EXPECT_STREQ(reinterpret_cast<const char*>(none.Text()), "");
    EXPECT_STREQ(none.GetAscii(), "");

    // Assigning "" (or a string with no buffer) allocates the first 16 units.
    gCString empty;
    ASSERT_EQ(empty.SetWide(u""), kResultSuccess);
    EXPECT_NE(empty.Buffer(), nullptr);
    EXPECT_EQ(empty.Capacity(), 16);
    EXPECT_EQ(empty.Length(), 0);
    gCString fromNull;
    // Assigning a bufferless string allocates just as assigning "" does.
    ASSERT_EQ(fromNull.Assign(none), kResultSuccess);
    EXPECT_NE(fromNull.Buffer(), nullptr);
    EXPECT_EQ(fromNull.Capacity(), 16);
    // A null narrow source empties the string instead of failing.
    ASSERT_EQ(fromNull.SetNarrow(nullptr), kResultSuccess);
    EXPECT_EQ(fromNull.Length(), 0);

    // Appending to a string without a buffer assigns.
    gCString target;
    ASSERT_EQ(target.Append(gCString(u"ab")), kResultSuccess);
    EXPECT_EQ(Str(target), u"ab");
    // Free releases the buffer and returns the string to the bufferless state.
    target.Free();
    EXPECT_EQ(target.Buffer(), nullptr);
    EXPECT_EQ(target.Length(), 0);
}

TEST(gCString, GrowthFollowsTheSixteenUnitRule)
{
    struct Case {
        int32_t length;
        int32_t capacity;
    };
    // Capacity is floor((length + 1) / 16) * 16 + 16, so a buffer is never chosen exactly full:
    // length 15 needs 16 units with its terminator yet gets 32, and length 100 gives 6 * 16 + 16 =
    // 112.
    for (Case c : {Case{0, 16}, Case{1, 16}, Case{14, 16}, Case{15, 32}, Case{16, 32}, Case{31, 48}, Case{100, 112}}) {
        gCString s = Units(c.length);
        EXPECT_EQ(s.Capacity(), c.capacity) << "length " << c.length;
        EXPECT_EQ(s.Length(), c.length);
        // The terminator sits right after the last unit.
        EXPECT_EQ(s.Text()[c.length], 0);
    }

    // Three units onto thirteen in a 16-unit buffer need 17 units: 32.
    gCString s = Units(13);
    ASSERT_EQ(s.Capacity(), 16);
    ASSERT_EQ(s.Append(gCString(u"xyz")), kResultSuccess);
    EXPECT_EQ(s.Capacity(), 32);
    EXPECT_EQ(s.Length(), 16);

    // The buffer never shrinks.
    ASSERT_EQ(s.SetWide(u"a"), kResultSuccess);
    EXPECT_EQ(s.Capacity(), 32);
    EXPECT_EQ(Str(s), u"a");
}

TEST(gCString, GrowingByOneUnitReallocatesEverySixteenth)
{
    gReallocCalls = 0;
    gCString s;
    const gCString one(u"z");
    {
        gCScopedAllocHooks hooks(gDefaultAlloc, CountingRealloc, gDefaultFree);
        // A reallocation happens only when length plus terminator no longer fits, so a 32-unit
        // buffer takes lengths 16 to 31 in place.
        for (int i = 0; i < 160; ++i) ASSERT_EQ(s.Append(one), kResultSuccess);
        // The first append assigns (one allocation), then lengths 15, 31, ... 159 grow it.
        EXPECT_EQ(gReallocCalls, 1 + 10);
    }
    EXPECT_EQ(s.Length(), 160);
    // 160 units need 161 with the terminator: floor(161 / 16) * 16 + 16 = 176.
    EXPECT_EQ(s.Capacity(), 176);
}

TEST(gCString, FailedAllocationLeavesTheStringIntactAndUsable)
{
    gCString s(u"0123456789abcd"); // 14 units, capacity 16
    // The address is kept to show that the failed calls neither move nor free the buffer.
    const char16_t* buffer = s.Buffer();
    const gCString longText(u"a text that needs more than sixteen units");
    {
        gCScopedAllocHooks hooks(FailingAlloc, FailingRealloc, gDefaultFree);
        // Each of these needs a larger buffer, so it fails with kResultNoMemory and leaves text
        // and buffer unchanged.
        EXPECT_EQ(s.SetWide(longText.Text()), kResultNoMemory);
        EXPECT_EQ(s.Append(longText), kResultNoMemory);
        EXPECT_EQ(s.Insert(longText, 3), kResultNoMemory);
        EXPECT_EQ(s.SetNarrowN("0123456789abcdefghij", 20), kResultNoMemory);
        EXPECT_EQ(s.AppendUnits(u"xyz", 3), kResultNoMemory);
        // Growth by one unit still fits; the next one does not.
        ASSERT_EQ(s.InsertChar(u'!', 0), kResultSuccess);
        // A 16th unit would need 17 units with the terminator, so this insert must reallocate and
        // fails.
        EXPECT_EQ(s.InsertChar(u'?', 0), kResultNoMemory);

        EXPECT_EQ(s.Buffer(), buffer);
        EXPECT_EQ(s.Capacity(), 16);
        EXPECT_EQ(Str(s), u"!0123456789abcd");

        gCString none;
        // A bufferless string cannot take even one unit without allocating, and on failure it
        // stays bufferless.
        EXPECT_EQ(none.SetWide(u"x"), kResultNoMemory);
        EXPECT_EQ(none.Buffer(), nullptr);
        EXPECT_EQ(none.InsertChar(u'x', 0), kResultNoMemory);
        EXPECT_EQ(none.Buffer(), nullptr);
    }
    // With the default hooks back, the same string grows normally once the inserted '!' is
    // removed.
    s.Delete(0, 1);
    ASSERT_EQ(s.Append(longText), kResultSuccess);
    EXPECT_EQ(Str(s), u"0123456789abcd" + Str(longText));
    EXPECT_STREQ(s.GetAscii(), "0123456789abcda text that needs more than sixteen units");
}

TEST(gCString, Pieces)
{
    const gCString s(u"abcdef");
    struct Case {
        gCString got;
        const char16_t* want;
    };
    // SubString takes an inclusive start and end clamped to the text, so (-5, 2) gives units 0 to
    // 2 and a start past the end gives ""; Mid takes a start and a count; a negative Left gives
    // the whole text, while a negative Right gives nothing.
    const Case cases[] = {
        {s.Left(-1), u"abcdef"},     {s.Left(6), u"abcdef"},      {s.Left(2), u"ab"},
        {s.Left(0), u""},            {s.Right(0), u""},           {s.Right(-3), u""},
        {s.Right(2), u"ef"},         {s.Right(6), u"abcdef"},     {s.Right(99), u"abcdef"},
        {s.SubString(-5, 2), u"abc"}, {s.SubString(3, 100), u"def"}, {s.SubString(4, 3), u""},
        {s.SubString(6, 9), u""},    {s.Mid(2, 3), u"cde"},       {s.Mid(4, 100), u"ef"},
        {s.Mid(6, 1), u""},          {s.Mid(0, 0), u""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Str(cases[i].got), cases[i].want) << "case " << i;
        // Every piece, even an empty one, has its own buffer.
        EXPECT_NE(cases[i].got.Buffer(), nullptr) << "case " << i;
    }
    EXPECT_EQ(Str(s), u"abcdef");

    // A string without a buffer gives allocated empty pieces.
    const gCString none;
    for (const gCString& piece : {none.Left(3), none.Right(3), none.SubString(0, 3), none.Mid(0, 3)}) {
        EXPECT_NE(piece.Buffer(), nullptr);
        EXPECT_EQ(piece.Length(), 0);
    }
}

TEST(gCString, ConcatenationAndCopies)
{
    gCString a(u"ab");
    const gCString b(u"cd");
    EXPECT_EQ(Str(a + b), u"abcd");
    // A null left side counts as empty.
    EXPECT_EQ(Str(gStringConcat(nullptr, b)), u"cd");
    EXPECT_EQ(Str(gStringConcat(u"xy", b)), u"xycd");
    // The narrow left side maps byte 0x80 to U+20AC, as SetNarrow also does below.
    EXPECT_EQ(Str(gStringConcatNarrow("\x80=", b)), u"\u20AC=cd");

    ASSERT_EQ(a.Append(a), kResultSuccess); // appending itself, across a reallocation later
    ASSERT_EQ(a.Append(a), kResultSuccess);
    ASSERT_EQ(a.Append(a), kResultSuccess);
    ASSERT_EQ(a.Append(a), kResultSuccess);
    // Four doublings from 2 units give 32.
    EXPECT_EQ(a.Length(), 32);
    EXPECT_EQ(Str(a.Left(4)), u"abab");

    // A copy of 32 units gets floor(33 / 16) * 16 + 16 = 48 units, the capacity checked after the
    // shorter assignment.
    gCString copy(a);
    // Copying allocates a separate buffer instead of sharing one.
    EXPECT_NE(copy.Buffer(), a.Buffer());
    EXPECT_EQ(Str(copy), Str(a));
    copy = b;
    EXPECT_EQ(Str(copy), u"cd");
    EXPECT_EQ(copy.Capacity(), 48); // assigning a shorter text keeps the buffer
}

TEST(gCString, InsertAndDelete)
{
    gCString s(u"ab");
    // An index past the end appends.
    ASSERT_EQ(s.InsertChar(u'x', 99), kResultSuccess);
    EXPECT_EQ(Str(s), u"abx");
    ASSERT_EQ(s.InsertChar(u'0', 0), kResultSuccess);
    ASSERT_EQ(s.InsertChar(u'-', 2), kResultSuccess);
    EXPECT_EQ(Str(s), u"0a-bx");

    gCString none;
    // Inserting into a bufferless string allocates the first 16 units, whatever the index.
    ASSERT_EQ(none.InsertChar(u'x', 5), kResultSuccess);
    EXPECT_EQ(Str(none), u"x");
    EXPECT_EQ(none.Capacity(), 16);

    gCString t(u"abcd");
    ASSERT_EQ(t.Insert(gCString(u"XY"), 2), kResultSuccess);
    EXPECT_EQ(Str(t), u"abXYcd");
    ASSERT_EQ(t.Insert(gCString(u"!"), 100), kResultSuccess);
    EXPECT_EQ(Str(t), u"abXYcd!");
    ASSERT_EQ(t.Insert(gCString(), 1), kResultSuccess);
    EXPECT_EQ(Str(t), u"abXYcd!");
    // Inserting a string into itself uses its text as it was before the insert: all of "abXYcd!"
    // goes in after "a".
    ASSERT_EQ(t.Insert(t, 1), kResultSuccess);
    EXPECT_EQ(Str(t), u"aabXYcd!bXYcd!");
    gCString empty;
    ASSERT_EQ(empty.Insert(gCString(u"copy"), 7), kResultSuccess);
    EXPECT_EQ(Str(empty), u"copy");

    struct Case {
        int32_t index, count;
        const char16_t* want;
    };
    // Delete clamps the count to the end of the text and does nothing when the index is at or past
    // the end or the count is 0.
    for (Case c : {Case{1, 100, u"a"}, Case{5, 1, u"abcd"}, Case{4, 1, u"abcd"}, Case{1, 2, u"ad"},
                   Case{0, 4, u""}, Case{2, 0, u"abcd"}}) {
        gCString d(u"abcd");
        d.Delete(c.index, c.count);
        EXPECT_EQ(Str(d), c.want) << c.index << "," << c.count;
        EXPECT_EQ(d.Text()[d.Length()], 0);
    }
    gCString nothing;
    // Deleting from a bufferless string leaves it without a buffer.
    nothing.Delete(0, 3);
    EXPECT_EQ(nothing.Buffer(), nullptr);
}

TEST(gCString, CaseChangesAndReplaceCharTouchOnlyAsciiLetters)
{
    // Only A to Z and a to z change case, so ß, é and À stay as they are.
    gCString s(u"straße é Zz");
    s.MakeUpper();
    EXPECT_EQ(Str(s), u"STRAßE é ZZ");
    gCString t(u"ÀÉ ABC xyz");
    t.MakeLower();
    EXPECT_EQ(Str(t), u"ÀÉ abc xyz");

    gCString r(u"a.b.c");
    // ReplaceChar returns how many units it replaced.
    EXPECT_EQ(r.ReplaceChar(u'.', u'/'), 2);
    EXPECT_EQ(Str(r), u"a/b/c");
    gCString none;
    EXPECT_EQ(none.ReplaceChar(u'a', u'b'), 0);
    // A case change on a bufferless string does not allocate.
    none.MakeUpper();
    EXPECT_EQ(none.Buffer(), nullptr);
}

TEST(gCString, SetNarrowN)
{
    const char bytes[] = {'a', 'b', 'c', 'd'}; // no terminator anywhere
    gCString s;
    // Only the counted bytes are read, so the source needs no terminator; the string adds its own.
    ASSERT_EQ(s.SetNarrowN(bytes, 3), kResultSuccess);
    EXPECT_EQ(s.Length(), 3);
    EXPECT_EQ(s.Text()[3], 0);
    EXPECT_EQ(Str(s), u"abc");

    // A count of -1 reads up to the source's terminator.
    ASSERT_EQ(s.SetNarrowN("hello", -1), kResultSuccess);
    EXPECT_EQ(Str(s), u"hello");
    // A count of 0 still leaves an allocated empty string, and a null source gives an empty one.
    ASSERT_EQ(s.SetNarrowN(bytes, 0), kResultSuccess);
    EXPECT_EQ(s.Length(), 0);
    EXPECT_NE(s.Buffer(), nullptr);
    ASSERT_EQ(s.SetNarrowN(nullptr, 5), kResultSuccess);
    EXPECT_EQ(s.Length(), 0);
}

TEST(gCString, EightBitRoundTripOfEveryByte)
{
    // Every non-zero byte survives SetNarrow -> GetAscii; the zero byte ends a text.
    char bytes[256];
    // bytes[i - 1] holds byte value i, which is why the checks below index with the byte value
    // minus 1.
    for (int i = 1; i < 256; ++i) bytes[i - 1] = char(i);
    bytes[255] = 0;
    gCString s;
    ASSERT_EQ(s.SetNarrow(bytes), kResultSuccess);
    ASSERT_EQ(s.Length(), 255);
    // Bytes map through an 8-bit code page, so 0x80 and 0x9F become other characters and 0xE9
    // becomes U+00E9.
    EXPECT_EQ(s.At(0x80 - 1), u'\u20AC');
    EXPECT_EQ(s.At(0x81 - 1), u'\u0081'); // an unassigned byte keeps its own value
    EXPECT_EQ(s.At(0x9F - 1), u'\u0178');
    EXPECT_EQ(s.At(0xE9 - 1), u'é');
    // Comparing 256 bytes also checks the terminator GetAscii writes after the 255 characters.
    EXPECT_EQ(std::memcmp(s.GetAscii(), bytes, 256), 0);

    // Characters outside the code page become '?'; a surrogate pair is one character.
    gCString wide(u"\u4E2D=\U0001F600.");
    EXPECT_STREQ(wide.GetAscii(), "?=?.");
}

TEST(gCString, GetAsciiStopsAtTheEndOfTheSharedBuffer)
{
    // The result is cut to kAsciiBufferSize - 1 characters and stays terminated, so the lengths
    // are chosen on both sides of that limit.
    for (int32_t n : {4094, 4095, 4096, 5000}) {
        gCString s = Units(n, u'q');
        ASSERT_EQ(s.Length(), n);
        const char* text = s.GetAscii();
        // GetAscii returns the shared buffer itself, not a copy.
        EXPECT_EQ(text, gAsciiBuffer());
        EXPECT_EQ(std::strlen(text), size_t(n < kAsciiBufferSize - 1 ? n : kAsciiBufferSize - 1)) << n;
        EXPECT_EQ(gAsciiBuffer()[kAsciiBufferSize - 1], 0);
    }
    gCString shortText(u"short");
    EXPECT_STREQ(shortText.GetAscii(), "short");
}

// Threads convert at the same time (the heartbeat and resolver threads format texts too): each one
// reads back its own text, never a half-written one of another thread.
TEST(gCString, GetAsciiOnSeveralThreadsKeepsEachTextWhole)
{
    constexpr int kThreads = 4;
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &mismatches] {
            // Each thread uses its own letter, so any character written by another thread shows as
            // a mismatch.
            const std::string expected(300, char('a' + t));
            gCString text = gCString::FromUtf8(expected);
            // Many repetitions make overlapping conversions on different threads likely.
            for (int i = 0; i < 2000; ++i)
                if (expected != text.GetAscii()) ++mismatches;
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(gCString, Utf8Conversions)
{
    // The four-byte UTF-8 sequence becomes one surrogate pair and converts back to the same bytes.
    const gCString s = gCString::FromUtf8("Grüße \xF0\x9F\x98\x80");
    EXPECT_EQ(Str(s), u"Grüße \U0001F600");
    EXPECT_EQ(s.ToUtf8(), "Grüße \xF0\x9F\x98\x80");
}

TEST(gCString, WideCompare)
{
    EXPECT_EQ(gWideCompare(u"abc", u"abc"), 0);
    EXPECT_LT(gWideCompare(u"abc", u"abd"), 0);
    // A non-empty text compares greater than null.
    EXPECT_GT(gWideCompare(u"abc", nullptr), 0);
    EXPECT_EQ(gWideCompareNoCase(u"HeLLo", u"hello"), 0);
    EXPECT_NE(gWideCompareNoCase(u"É", u"é"), 0); // only A-Z fold
    // gWideLength treats null as a text of length 0.
    EXPECT_EQ(gWideLength(nullptr), 0);
}
