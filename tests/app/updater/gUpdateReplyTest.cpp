/*
 * Tests gParseUpdateReply with a table of reply bodies, each naming the expected return code and
 * the strings the parser appends: first "latest version, up-to-date flag", then the update URL,
 * then one entry per news item. Utf16Item builds marked UTF-16 news items in either byte order.
 * Parse turns a std::string body into a byte span and copies the result array into u16strings so
 * whole lists can be compared. Two more tests pin the size limit at kMaxUpdateReplyBytes and show
 * that a failed parse leaves an existing list untouched.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "app/updater/gUpdateReply.h"
#include "framework/core/gResult.h"

namespace {

using namespace std::string_literals;

// A UTF-16 news item: the mark, the text's units in the mark's byte order, then "%%".
std::string Utf16Item(std::u16string_view text, bool bigEndian)
{
    // The two-byte mark comes first and fixes the order of every following unit; for example, u'a'
    // (0x0061) is written as 00 61 after FE FF and as 61 00 after FF FE.
    std::string out = bigEndian ? "\xFE\xFF"s : "\xFF\xFE"s;
    for (char16_t u : text) {
        const char low = char(u & 0xFF);
        const char high = char(u >> 8);
        out += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return out + "%%";
}

struct Parsed {
    int32_t code = -1;
    std::vector<std::u16string> list;
};

Parsed Parse(const std::string& body)
{
    // The array starts empty, so afterwards the list holds exactly what the parser appended, and
    // nothing at all when it fails.
    gCArray<gCString> results;
    Parsed parsed;
    parsed.code = gParseUpdateReply(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(body.data()), body.size()), &results);
    // Results are copied out as u16strings so that EXPECT_EQ can compare the whole list and print
    // it on a mismatch.
    for (int32_t i = 0; i < results.Count(); ++i) parsed.list.emplace_back(results[i].View());
    return parsed;
}

// A shared results section: every successful row that uses it starts with "2.1, NO" (version
// first, then flag) and the URL. The "%%" inside the brackets closes the section.
const std::string kResults = "Results:[UPTODATE:NO,LATESTVER:2.1,UPDATEURL:http://u.test/get%%]";

TEST(UpdateReply, ResultsAndNewsTable)
{
    struct Case {
        const char* what;
        std::string body;
        int32_t code;
        std::vector<std::u16string> list;
    };
    // The text mixes ASCII with a unit whose high byte is zero and one whose bytes are both
    // non-zero, so reading with the wrong byte order would change the result.
    const std::u16string text = u"Neue Pinsel \u00fc\u4e2d";
    // Trace of "odd-aligned %%": after FF FE, the pairs 00 25, 25 00 and 62 00 are the
    // little-endian units U+2500, '%' and 'b', and the aligned pair 25 25 ends the item. In these
    // rows, news is read only when a zero byte comes before the body's last byte. Keys match in
    // any case but not after a blank, a later UPTODATE replaces an earlier one, and a missing
    // UPTODATE fails.
    const Case cases[] = {
        {"little-endian news", kResults + "News:[" + Utf16Item(text, false) + "]", 0,
         {u"2.1, NO", u"http://u.test/get", text}},
        {"big-endian twin", kResults + "News:[" + Utf16Item(text, true) + "]", 0,
         {u"2.1, NO", u"http://u.test/get", text}},
        {"8-bit items, a zero byte adds nothing", kResults + "News:[one%%t\0wo\xE9%%]"s, 0,
         {u"2.1, NO", u"http://u.test/get", u"one", u"two\u00e9"}},
        {"mixed items", kResults + "News:[" + Utf16Item(u"ab", false) + "cd%%" + Utf16Item(u"ef", true) + "]", 0,
         {u"2.1, NO", u"http://u.test/get", u"ab", u"cd", u"ef"}},
        // "%%" one byte off the unit grid is text; the item ends at the next aligned 0x2525.
        {"odd-aligned %%", kResults + "News:[\xFF\xFE\0%%\0b\0%%]"s, 0,
         {u"2.1, NO", u"http://u.test/get", u"\u2500%b"}},
        {"odd-aligned %% up to the end", kResults + "News:[\xFF\xFE\0%%\0b]\0"s, kResultReadWriteFailed, {}},
        {"no zero byte: no news read", kResults + "News:[one%%]", 0, {u"2.1, NO", u"http://u.test/get"}},
        {"the only zero byte last", kResults + "News:[one%%]\0"s, 0, {u"2.1, NO", u"http://u.test/get"}},
        {"keys in lower case", "Results:[uptodate:YES,latestVer:2.0%%]News:[]", 0, {u"2.0, YES", u""}},
        {"a blank before a key", "Results:[UPTODATE:NO, UPTODATE:YES%%]News:[]", 0, {u", NO", u""}},
        {"two UPTODATE: the second counts", "Results:[UPTODATE:NO,UPTODATE:YES%%]News:[]", 0, {u", YES", u""}},
        {"URL with ':' stays whole", "Results:[UPTODATE:YES,UPDATEURL:https://h:8080/a%%]News:[]", 0,
         {u", YES", u"https://h:8080/a"}},
        {"LATESTVER missing", "Results:[UPTODATE:YES%%]News:[]", 0, {u", YES", u""}},
        {"UPTODATE without ':'", "Results:[UPTODATE,LATESTVER:2%%]News:[]", kResultReadWriteFailed, {}},
        {"UPTODATE only with a blank", "Results:[ UPTODATE:YES%%]News:[]", kResultReadWriteFailed, {}},
        {"no Results", "News:[]", kResultReadWriteFailed, {}},
        {"no end of results", "Results:[UPTODATE:YES]News:[]", kResultReadWriteFailed, {}},
        {"no News", "Results:[UPTODATE:YES%%]", kResultReadWriteFailed, {}},
        {"News only behind the zero byte", "Results:[UPTODATE:YES%%]\0News:[]"s, kResultReadWriteFailed, {}},
        {"an item cut short", kResults + "News:[one\0two"s, kResultReadWriteFailed, {}},
        {"an item ending the body", kResults + "News:[one%%\0"s + "x%%", kResultReadWriteFailed, {}},
        {"an odd byte after a mark", kResults + "News:[\xFF\xFE\0\0\0"s, kResultReadWriteFailed, {}},
        {"empty", "", kResultReadWriteFailed, {}},
    };
    for (const Case& c : cases) {
        const Parsed parsed = Parse(c.body);
        // The label is streamed into each expectation because all rows run inside one test, and a
        // failure must say which row it came from.
        EXPECT_EQ(parsed.code, c.code) << c.what;
        EXPECT_EQ(parsed.list, c.list) << c.what;
    }
}

TEST(UpdateReply, AMegabyteIsReadOneByteMoreIsNot)
{
    std::string body = "Results:[UPTODATE:YES%%]News:[";
    // resize keeps the existing prefix and pads with 'x', so the body stays a valid results
    // section followed by an unread news section, exactly kMaxUpdateReplyBytes long.
    body.resize(size_t(kMaxUpdateReplyBytes), 'x');
    EXPECT_EQ(Parse(body).code, kResultSuccess);
    // One byte over the limit turns the same content into a failure.
    body.push_back('x');
    EXPECT_EQ(Parse(body).code, kResultReadWriteFailed);
}

TEST(UpdateReply, AFailureLeavesTheListAlone)
{
    gCArray<gCString> results;
    // The list is pre-filled so the test can see that a failed parse neither clears it nor appends
    // to it.
    ASSERT_EQ(results.Add(gCString(u"kept")), kResultSuccess);
    // An UPTODATE key with an empty value is refused.
    const std::string body = "Results:[UPTODATE:%%]News:[]";
    EXPECT_EQ(gParseUpdateReply(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(body.data()), body.size()),
                                &results),
              kResultReadWriteFailed);
    ASSERT_EQ(results.Count(), 1);
    EXPECT_EQ(results[0].View(), u"kept");
}

} // namespace
