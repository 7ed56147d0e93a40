/*
 * Checks that the update query joins host and path with '|' and appends its keys in a fixed order,
 * with buildtype given as WIN32. It also checks that values keep only unreserved characters and
 * percent-encode every other UTF-8 byte in capital hex, so ü becomes %C3%BC.
 */
#include <gtest/gtest.h>

#include "app/updater/gUpdateQuery.h"

namespace {

TEST(UpdateQuery, KeysInTheServersOrderWithEncodedValues)
{
    UpdateQueryValues values{gCString(u"English"), gCString(u"2.0.0"), gCString(u"2.0.0 Linux x86_64"),
                             gCString(u"Linux")};
    EXPECT_EQ(gBuildUpdateQuery(gCString(u"127.0.0.1:8080"), gCString(u"/TZU/check.php?"), values).ToUtf8(),
              "127.0.0.1:8080|/TZU/check.php?lang=English&version=2.0.0&buildtype=WIN32"
              "&buildstring=2.0.0%20Linux%20x86_64&platform=Linux");
    struct Case {
        const char16_t* value;
        const char* encoded;
    };
    const Case cases[] = {
        {u"AZaz09-._~", "AZaz09-._~"},
        {u"a&b=c?d#e/f%g+h", "a%26b%3Dc%3Fd%23e%2Ff%25g%2Bh"},
        {u"\r\n|", "%0D%0A%7C"},
        {u"\u00fc\u4e2d", "%C3%BC%E4%B8%AD"},
        {u"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(gEncodeQueryValue(gCString(c.value)).ToUtf8(), c.encoded) << c.encoded;
}

} // namespace
