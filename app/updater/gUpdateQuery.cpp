/*
 * Builds the update check text and the download address, and percent-encodes each value from its
 * UTF-8 bytes.
 */
#include "app/updater/gUpdateQuery.h"

#include <string>

gCString gEncodeQueryValue(const gCString& value)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::u16string out;
    for (const char c : value.ToUtf8()) {
        const auto byte = uint8_t(c);
        // Only these unreserved bytes pass as they are. For example, "é" is UTF-8 C3 A9 and
        // becomes "%C3%A9", and a blank becomes "%20".
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                           byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (plain) {
            out.push_back(char16_t(byte));
        } else {
            out.push_back(u'%');
            out.push_back(char16_t(kHex[byte >> 4]));
            out.push_back(char16_t(kHex[byte & 15]));
        }
    }
    return gCString(out.c_str());
}

gCString gBuildUpdateQuery(const gCString& server, const gCString& pathStart, const UpdateQueryValues& values)
{
    // "lang=" follows pathStart directly with no '?' or '&' added, so any separator has to be part
    // of pathStart; server and pathStart are not encoded.
    return server + u"|" + pathStart + u"lang=" + gEncodeQueryValue(values.language) + u"&version=" +
           gEncodeQueryValue(values.version) + u"&buildtype=WIN32&buildstring=" + gEncodeQueryValue(values.build) +
           u"&platform=" + gEncodeQueryValue(values.platform);
}

gCString gBuildDownloadUrl(const gCString& server, const gCString& path, const UpdateQueryValues& values)
{
    return gCString(u"http://") + server + path + u"?lang=" + gEncodeQueryValue(values.language) + u"&version=" +
           gEncodeQueryValue(values.version) + u"&buildstring=" + gEncodeQueryValue(values.build) + u"&platform=" +
           gEncodeQueryValue(values.platform);
}
