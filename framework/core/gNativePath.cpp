/*
 * Rewrites a framework path as UTF-8 with '/' separators, dropping "." and empty components and
 * resolving ".." lexically on a stack of components, then joining them again.
 */
#include "framework/core/gNativePath.h"

#include <vector>

#include "framework/core/gCString.h"

std::string gNativePath(const gCString& path)
{
    std::string text = path.ToUtf8();
    for (char& c : text)
        if (c == '\\') c = '/';
    if (text.empty()) return text;

    const bool absolute = text[0] == '/';
    const bool trailing = text.back() == '/';
    std::vector<std::string> parts;
    size_t start = 0;
    // The bound includes size(), so the text after the last '/' is also taken; "a/./b/../c/" gives
    // the parts a and c, hence "a/c/".
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        std::string part = text.substr(start, end - start);
        if (part.empty() || part == ".") {
            // doubled separators and "." name nothing
        } else if (part == "..") {
            // A ".." cancels the previous name, but not an earlier "..": "../../x" keeps both. In
            // an absolute path it is dropped, so "/.." gives "/".
            if (!parts.empty() && parts.back() != "..") parts.pop_back();
            else if (!absolute) parts.push_back(part); // a relative text may still climb
        } else {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '/';
        out += parts[i];
    }
    // A lone "/" stays "/" rather than becoming "//".
    if (trailing && !parts.empty()) out += '/';
    // A text that resolves to nothing, such as "a/..", gives ".".
    if (out.empty()) out.push_back('.');
    return out;
}
