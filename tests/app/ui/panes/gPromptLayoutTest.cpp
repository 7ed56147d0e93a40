#include "app/ui/panes/gPromptLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every character 10 pixels wide: a line of n characters fits a width w while 10 n <= w - 8.
int32_t TenEach(const gCString& line) { return 10 * line.Length(); }

std::string Broken(const char* text, int32_t width)
{
    return gBreakPromptLines(gCString::FromUtf8(text), width, TenEach).ToUtf8();
}

// The placing rule itself, also for a box larger than the window (its top-left corner stays in it).
TEST(PromptPlace, ABoxGoesWhollyInsideOrKeepsItsCornerIn)
{
    struct Case {
        gCRect box;
        gCPoint room;
        gCPoint placed;
    };
    for (const Case& c : {Case{{10, 10, 50, 30}, {100, 100}, {10, 10}}, Case{{90, 95, 130, 115}, {100, 100}, {60, 80}},
                          Case{{-5, -9, 35, 11}, {100, 100}, {0, 0}}, Case{{20, 20, 220, 60}, {100, 100}, {0, 20}},
                          Case{{-20, -20, 180, 180}, {100, 100}, {0, 0}}}) {
        EXPECT_EQ(gPlaceInside(c.box, c.room), c.placed);
    }
}

} // namespace

TEST(PromptLineBreaker, BreaksAtSpacesOnlyAndKeepsNamesWhole)
{
    struct Case {
        const char* text;
        int32_t width; // 108: ten characters a line, 128 twelve
        const char* lines;
    };
    const Case cases[] = {
        {"short", 108, "short"},
        {"ten chars!", 108, "ten chars!"},
        {"eleven char", 108, "eleven\nchar"},
        // A line keeps 8 pixels free at the right edge.
        {"ten chars!", 100, "ten\nchars!"},
        // The space where a line breaks goes: no line starts with one.
        {"Bitte installieren Sie", 128, "Bitte\ninstallieren\nSie"},
        {"Paket. Bitte", 108, "Paket.\nBitte"},
        {"a   b", 108, "a b"},
        // A name or an address is not broken at its hyphen or after its "@" while it fits a line.
        {"Paket xdg-utils und", 108, "Paket\nxdg-utils\nund"},
        {"an support@t.ex oder", 148, "an\nsupport@t.ex\noder"},
        // Only a word wider than a whole line is cut, where it stops fitting.
        {"abcdefghijklmnopqrstuvwxyz", 108, "abcdefghij\nklmnopqrst\nuvwxyz"},
        {"x abcdefghijklmno y", 108, "x\nabcdefghij\nklmno y"},
        // The text's own line breaks stay; CR LF and CR are one each; an empty line stays.
        {"one\r\ntwo\rthree\n\nfour", 108, "one\ntwo\nthree\n\nfour"},
        {"", 108, ""},
        // No room at all: one character a line, never none.
        {"ab", 0, "a\nb"},
    };
    for (const Case& c : cases) EXPECT_EQ(Broken(c.text, c.width), c.lines) << c.text << " at " << c.width;
}

// The one search for the longest start that fits (the breaker's cut word, the update pane's news
// item cut to its room): the last length that fits, never less than one.
TEST(PromptLineBreaker, TheLongestFittingStartIsTheLastLengthThatFits)
{
    struct Case {
        size_t count;
        size_t fitsUpTo; // fits(n) while n <= fitsUpTo
        size_t start;
    };
    const Case cases[] = {{10, 4, 4}, {10, 10, 10}, {10, 30, 10}, {10, 0, 1}, {1, 0, 1}, {0, 0, 1}, {7, 1, 1}, {7, 6, 6}};
    for (const Case& c : cases) {
        size_t asked = 0;
        EXPECT_EQ(gLongestFittingStart(c.count, [&](size_t n) { return ++asked, n <= c.fitsUpTo; }), c.start)
            << c.count << " " << c.fitsUpTo;
        // A halving search: a few questions, not one per length.
        EXPECT_LE(asked, 4u);
    }
}
