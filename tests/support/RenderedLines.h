#pragma once
// The lines a wrapping text renderer draws a text in, laid out as it lays them out when it draws:
// each line as many characters as FitChars gives for the width, a line feed ending a line.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/gCString.h"
#include "framework/widgets/text/CTextRenderer.h"

namespace tztest {

inline std::vector<std::u16string> RenderedLines(CTextRenderer& renderer, const gCString& text, int32_t width)
{
    const char16_t* t = text.Text();
    const auto lineEnd = [](char16_t c) { return c == u'\n' || c == u'\r'; };
    std::vector<std::u16string> lines;
    int32_t index = 0;
    while (t[index]) {
        std::u16string line;
        if (!lineEnd(t[index])) {
            const int32_t n = renderer.FitChars(t + index, width);
            if (n <= 0) break;
            line.assign(t + index, t + index + n);
            index += n;
        }
        lines.push_back(line);
        if (lineEnd(t[index])) ++index;
    }
    return lines;
}

// The words of a text: what stands between spaces and line breaks.
inline std::vector<std::u16string> WordsOf(std::u16string_view text)
{
    std::vector<std::u16string> words;
    std::u16string word;
    for (char16_t c : text) {
        if (c == u' ' || c == u'\n' || c == u'\r') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

} // namespace tztest
