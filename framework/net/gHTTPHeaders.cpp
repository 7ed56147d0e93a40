/*
 * Converts between raw HTTP header bytes and name and value arrays, and encodes and decodes URL
 * escapes. ParseHeaderBlock walks CR LF separated lines, taking the first one whole and passing
 * each later one to AddHeaderLine until an empty line. FormatHeaderLines writes the arrays back as
 * lines. Bytes and text are converted through gNetTextFromBytes and gNetBytesFromText.
 */
#include "framework/net/gHTTPHeaders.h"

#include "framework/core/gResult.h"
#include "framework/net/gNetSupport.h"

namespace {

const gCString kTrimSet(u"\t \n\r");

// The line [begin, end) split at its first ':' into a trimmed, upper-cased name and a trimmed value.
int32_t AddHeaderLine(std::string_view line, gCArray<gCString>* names, gCArray<gCString>* values)
{
    // Without ':' colon is npos, so substr(0, npos) takes the whole line as the name and the value
    // stays empty.
    const size_t colon = line.find(':');
    gCString name = gNetTextFromBytes(line.substr(0, colon));
    gCString value = colon == std::string_view::npos ? gCString() : gNetTextFromBytes(line.substr(colon + 1));
    name.Trim(kTrimSet);
    value.Trim(kTrimSet);
    name.MakeUpper();
    if (names->Add(name) != kResultSuccess) return kResultNoMemory;
    // If the value cannot be added, the name just added is removed so both arrays keep equal
    // length.
    if (values->Add(value) != kResultSuccess) {
        names->RemoveAt(names->Count() - 1);
        return kResultNoMemory;
    }
    return kResultSuccess;
}

int32_t HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

} // namespace

int64_t gFindHeaderEnd(std::string_view bytes)
{
    const size_t at = bytes.find("\r\n\r\n");
    return at == std::string_view::npos ? -1 : int64_t(at);
}

int32_t ParseHeaderBlock(std::string_view bytes, gCString* firstLine, gCArray<gCString>* names,
                         gCArray<gCString>* values)
{
    size_t end = bytes.find("\r\n");
    // Without a CR LF the block is incomplete: 1, and nothing has been stored.
    if (end == std::string_view::npos) return 1;
    *firstLine = gNetTextFromBytes(bytes.substr(0, end));
    for (;;) {
        const size_t start = end + 2;
        const size_t next = bytes.find("\r\n", start);
        // An incomplete block returns 1 with firstLine set and the lines read so far already added
        // to names and values.
        if (next == std::string_view::npos) return 1;
        // Two CR LF in a row end the block; for example "GET / HTTP/1.0\r\nHost: a\r\n\r\n" yields
        // the first line, one entry HOST with value "a", and 0.
        if (next == start) return kResultSuccess;
        if (const int32_t rc = AddHeaderLine(bytes.substr(start, next - start), names, values)) return rc;
        end = next;
    }
}

int32_t FormatHeaderLines(const gCArray<gCString>& names, const gCArray<gCString>& values, gCString* text)
{
    if (names.Count() != values.Count()) return kResultGenericFailure;
    const gCString blank(u" ");
    const gCString lineEnd(u"\r\n");
    for (int32_t i = 0; i < names.Count(); ++i) {
        // An entry with a line break is refused before any of it is appended, though earlier
        // entries stay in text.
        if (gNetTextHasLineBreak(names[i]) || gNetTextHasLineBreak(values[i])) return kResultBadParameter;
        if (text->Append(names[i]) != kResultSuccess) return kResultNoMemory;
        if (!values[i].IsEmpty()) {
            if (text->Append(blank) != kResultSuccess || text->Append(values[i]) != kResultSuccess)
                return kResultNoMemory;
        }
        if (text->Append(lineEnd) != kResultSuccess) return kResultNoMemory;
    }
    return text->Append(lineEnd) == kResultSuccess ? kResultSuccess : kResultNoMemory;
}

int32_t gDecodeURLEscapes(gCString& text)
{
    // One pass: what a replacement produces is not read again, so "%2541" gives "%41".
    std::u16string out;
    const std::u16string_view in = text.View();
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        // i + 2 < size requires both digits to lie inside the text; a '%' in the last two
        // positions is copied as it is.
        if (in[i] == u'%' && i + 2 < in.size()) {
            const int32_t high = HexValue(char16_t(in[i + 1] & 0xFF));
            const int32_t low = HexValue(char16_t(in[i + 2] & 0xFF));
            if (high >= 0 && low >= 0) {
                // For example "%4a" gives high 4 and low 10, so the unit 74.
                out.push_back(char16_t(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(in[i]);
    }
    (void)text.SetUnits(out.data(), int32_t(out.size()));
    return kResultSuccess;
}

int32_t gIsTextFileName(const gCString& name)
{
    if (name.IsEmpty()) return 1;
    const std::u16string_view view = name.View();
    const size_t dot = view.rfind(u'.');
    // No dot, or a dot at the very end as in "notes.", gives 0.
    if (dot == std::u16string_view::npos || dot + 1 == view.size()) return 0;
    gCString extension;
    (void)extension.SetUnits(view.data() + dot + 1, int32_t(view.size() - dot - 1));
    extension.MakeUpper();
    const std::u16string_view e = extension.View();
    return (e == u"HTML" || e == u"HTM" || e == u"TXT") ? 1 : 0;
}

gCString gEncodeURLValue(const gCString& value)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char b : gNetBytesFromText(value)) {
        // Taken unsigned so that c >> 4 and c & 15 each index kHex within 0 to 15.
        const auto c = uint8_t(b);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            // For example a blank, byte 32, becomes "%20".
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return gNetTextFromBytes(out);
}
