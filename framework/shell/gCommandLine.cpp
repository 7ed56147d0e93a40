/*
 * Joins the arguments into one UTF-16 command line and splits such a line back into arguments.
 * Quoting trims each argument's ends, wraps it in double quotes and escapes quotes and
 * backslashes. Splitting toggles a quoted state at each bare double quote and breaks only at
 * blanks outside quotes.
 */
#include "framework/shell/gCommandLine.h"

namespace {

bool IsTrimmed(char16_t c) { return c == u'\t' || c == u' ' || c == u'\n' || c == u'\r'; }

} // namespace

gCString gQuoteCommandLine(const std::vector<std::string>& arguments)
{
    std::u16string out;
    for (const std::string& a : arguments) {
        const gCString wide = gCString::FromUtf8(a);
        std::u16string_view v = wide.View();
        while (!v.empty() && IsTrimmed(v.front())) v.remove_prefix(1);
        while (!v.empty() && IsTrimmed(v.back())) v.remove_suffix(1);
        if (!out.empty()) out += u' ';
        out += u'"';
        for (char16_t c : v) {
            if (c == u'"' || c == u'\\') out += u'\\';
            out += c;
        }
        out += u'"';
    }
    gCString result;
    (void)result.SetUnits(out.data(), int32_t(out.size()));
    return result;
}

std::vector<gCString> gSplitCommandLine(const gCString& commandLine)
{
    std::vector<gCString> out;
    const std::u16string_view v = commandLine.View();
    size_t i = 0;
    while (i < v.size()) {
        while (i < v.size() && v[i] == u' ') ++i;
        if (i >= v.size()) break;
        std::u16string arg;
        bool quoted = false;
        for (; i < v.size(); ++i) {
            const char16_t c = v[i];
            // Only inside quotes does a backslash escape a following quote or backslash: a"b,
            // written as "a\"b", splits back to a"b.
            if (quoted && c == u'\\' && i + 1 < v.size() && (v[i + 1] == u'"' || v[i + 1] == u'\\')) {
                arg += v[++i];
            } else if (c == u'"') {
                // A pair of bare quotes with nothing between yields an empty argument, so empty
                // arguments survive the round trip.
                quoted = !quoted;
            } else if (c == u' ' && !quoted) {
                break;
            } else {
                arg += c;
            }
        }
        gCString s;
        (void)s.SetUnits(arg.data(), int32_t(arg.size()));
        out.push_back(s);
    }
    return out;
}
