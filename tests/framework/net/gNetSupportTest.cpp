/*
 * Checks gNetSupport's helpers with tables of cases. These cover errno to socket error and
 * GetErrFatality's grouping, host and port splitting, dotted-quad parsing and formatting,
 * wrap-safe time-outs, and text stored as one byte per char16_t. GetErrFatality runs under a
 * RecordingMessageBoxes service, so the boxes it raises can be counted and read.
 */
#include "framework/net/gNetSupport.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "framework/platform/Clock.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/platform/Sockets.h"

namespace {

TEST(NetSupport, ErrnoMapsToSocketErrorsAndCodes)
{
    struct Case {
        int errnoValue;
        int32_t socketError;
        int32_t code;
    } cases[] = {
        {0, 0, 1},
        {EAGAIN, 10035, 27},
        {EINPROGRESS, 10036, 27},
        {ECONNREFUSED, 10061, 27},
        {ECONNRESET, 10054, 27},
        {EPIPE, 10054, 27},
        {ENOTCONN, 10057, 27},
        {ETIMEDOUT, 10060, 27},
        {EHOSTUNREACH, 10051, 27},
        {EADDRINUSE, 10048, 27},
        {ENOBUFS, 10055, 27},
        {EBADF, 10038, 27},
        {EINTR, 10004, 28},
        {EACCES, 10013, 28},
        {EINVAL, 10022, 28},
        {EMFILE, 10024, 28},
        {EALREADY, 10037, 28},
        {EISCONN, 10056, 28},
        {ENETDOWN, 10050, 28},
        {EAFNOSUPPORT, 10047, 28},
        {EDOM, 11003, 28}, // no counterpart: the network is not usable
    };
    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> use(boxes);
    // Apart from 0, which gives 1, every table entry falls into group 27 or 28, and only 0 raises
    // a message box.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errnoValue);
        EXPECT_EQ(platform::gSocketErrorFromErrno(c.errnoValue), c.socketError);
        EXPECT_EQ(GetErrFatality(c.socketError), c.code);
    }
    ASSERT_EQ(boxes.shown.size(), 1u); // for 0 only
    // 10052 is not produced by the table; it gives 1 and raises a box with its number in the text.
    EXPECT_EQ(GetErrFatality(10052), 1);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, "Unknown net error detected by GetErrFatality (10052).");
    EXPECT_EQ(boxes.shown[1].caption, "Message");
    // These codes do not come from any errno in the table, so their groups are checked directly.
    EXPECT_EQ(GetErrFatality(10101), 28);
    EXPECT_EQ(GetErrFatality(10112), 28);
    EXPECT_EQ(GetErrFatality(11001), 27);
    EXPECT_EQ(GetErrFatality(11004), 28);
}

TEST(NetSupport, HostAndPort)
{
    struct Case {
        const char16_t* text;
        const char16_t* host;
        uint16_t port;
    } cases[] = {
        {u"update.example:8080", u"update.example", 8080},
        {u"update.example", u"update.example", 0},
        {u":80", u"", 80},
        {u"h:70000", u"h", uint16_t(70000)},
    };
    for (const Case& c : cases) {
        gCString host;
        // port starts at 1, so the case without a colon shows that gSplitHostPort writes 0 rather
        // than leaving it alone.
        uint16_t port = 1;
        // The "h:70000" case expects the port to wrap in uint16_t: 70000 - 65536 = 4464.
        gSplitHostPort(c.text, host, &port);
        EXPECT_EQ(host.View(), c.host);
        EXPECT_EQ(port, c.port);
    }
}

TEST(NetSupport, DottedQuads)
{
    struct Case {
        const char16_t* text;
        bool numeric;
        uint32_t address; // network byte order on this little-endian machine
    } cases[] = {
        {u"10.0.0.1", true, 0x0100000A},
        {u"127.0.0.1", true, 0x0100007F},
        {u"255.255.255.255", true, 0xFFFFFFFF},
        {u"1.2.3.4.5", true, 0x04030201}, // the rest after a fourth '.' is ignored
        {u"1.2.3", false, 0},
        {u".1.2.3", false, 0},
        {u"1.2.3.", false, 0},
        {u"1.2.256.4", false, 0}, // would wrap into the next byte
        {u"1.2.3.999", false, 0},
        {u"1.-2.3.4", false, 0},
        {u"a.b.c.d", false, 0},
        {u"localhost", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(gNetBytesFromText(c.text)));
        EXPECT_EQ(gIsNumericHost(c.text), c.numeric);
        // The address is checked only for the numeric cases.
        if (c.numeric) EXPECT_EQ(gParseDottedQuad(c.text), c.address);
    }
    EXPECT_EQ(gFormatDottedQuad(0x0100007F).View(), u"127.0.0.1");
    EXPECT_EQ(gFormatDottedQuad(0xFFFFFFFF).View(), u"255.255.255.255");
}

TEST(NetSupport, TimeOutsAreWrapSafe)
{
    // Starting 5000 below the top makes the 20000 ms advance wrap the 32-bit clock, and the result
    // must match the other starts.
    for (const uint32_t start : {0u, 1000u, 0xFFFFFFFFu - 5000u}) {
        SCOPED_TRACE(start);
        platform::FakeClock clock(start);
        const uint32_t begun = clock.Milliseconds();
        clock.Advance(20000);
        // Exactly 20000 ms elapsed is not yet a time-out; one millisecond more is.
        EXPECT_FALSE(gNetTimedOut(begun, clock.Milliseconds(), 20000));
        clock.Advance(1);
        EXPECT_TRUE(gNetTimedOut(begun, clock.Milliseconds(), 20000));
    }
}

TEST(NetSupport, NetworkTextIsBytes)
{
    // Each byte, including 0x80 to 0xFF, becomes the char16_t of the same value, so the round trip
    // gives back the same bytes.
    const std::string bytes = "caf\xE9 \x80\xFF";
    const gCString text = gNetTextFromBytes(bytes);
    ASSERT_EQ(text.Length(), 7);
    EXPECT_EQ(text.At(3), char16_t(0xE9));
    EXPECT_EQ(text.At(5), char16_t(0x80)); // not the code page's euro sign
    EXPECT_EQ(gNetBytesFromText(text), bytes);
    // A char16_t above 0xFF has no byte and comes back as '?'.
    EXPECT_EQ(gNetBytesFromText(u"\u20AC"), "?");
    // Either \r or \n counts as a line break.
    EXPECT_TRUE(gNetTextHasLineBreak(u"a\rb"));
    EXPECT_TRUE(gNetTextHasLineBreak(u"a\n"));
    EXPECT_FALSE(gNetTextHasLineBreak(u"a b"));
}

} // namespace
