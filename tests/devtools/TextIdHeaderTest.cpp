/*
 * Checks MakeTextIdHeader, which takes named string sources and turns the "# kTextName" marks on
 * their records into a header of int64_t constants. A mark may follow a record on its line or
 * stand alone on the line just above it. A "#" inside the quotes, or a comment that is not a kText
 * name, makes no constant. On any clash or missing record the result is not ok, its error begins
 * with the source name and line, and the header stays empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devtools/TextIdHeader.h"

using tzres::MakeTextIdHeader;
using tzres::TextIdSource;

namespace {

// A base file that names two texts and a language file with the same records.
const std::string kBase = "# a comment line\n"
                          "3000000006 \"Untitled\"  # kTextNewPainting\n"
                          "200 \"TZ3_StringFileLanguage\" \"English\" # kTextLanguageName\n"
                          "3000000007 \"Not named # kTextInsideQuotes\"\n"
                          "3000000008 \"A plain comment\"  # the reader's note\n"
                          "# kTextAbove\n"
                          "3000000001 \"A line that stays as it is\"\n";
// Holds a record for every id that kBase names, so the rule that each source has each named id
// passes; it carries no marks of its own.
const std::string kGerman = "3000000006 \"Unbenannt\"\n200 \"TZ3_StringFileLanguage\" \"Deutsch\"\n"
                            "3000000007 \"x\"\n3000000008 \"y\"\n3000000001 \"z\"\n";

TEST(TextIdHeaderTest, WritesOneConstantPerNameInSourceOrder)
{
    const auto result = MakeTextIdHeader({{"base.str.txt", kBase}, {"DE.str.txt", kGerman}});
    ASSERT_TRUE(result.ok) << result.error;
    // Three constants, in the order their records stand in kBase: kTextInsideQuotes sits inside
    // the quoted text and "the reader's note" is no kText name, so neither yields one.
    EXPECT_EQ(result.header,
              "#pragma once\n"
              "// Written by tz-textids from the string sources: the names of the texts the code asks for.\n"
              "// Each name is declared beside its record in resources/system.str.txt (\"# kTextName\").\n"
              "#include <cstdint>\n\n"
              "inline constexpr int64_t kTextNewPainting = 3000000006;\n"
              "inline constexpr int64_t kTextLanguageName = 200;\n"
              "inline constexpr int64_t kTextAbove = 3000000001;\n");
}

TEST(TextIdHeaderTest, ANameWrittenAgainInAnotherSourceMustAgree)
{
    const auto same = MakeTextIdHeader({{"a", "5 \"x\" # kTextFive\n"}, {"b", "5 \"y\" # kTextFive\n"}});
    ASSERT_TRUE(same.ok) << same.error;
    // The first and last match fall at the same place only if kTextFive is written once, so
    // agreeing marks in two sources give one constant.
    EXPECT_EQ(same.header.find("kTextFive"), same.header.rfind("kTextFive"));
}

TEST(TextIdHeaderTest, RefusesClashesAndMissingRecordsNamingTheLine)
{
    struct Case {
        const char* what;
        std::vector<TextIdSource> sources;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"two names for one id",
         {{"a", "5 \"x\" # kTextFive\n"}, {"b", "5 \"y\" # kTextCinq\n"}},
         "b:1: the text 5 is named kTextCinq here and kTextFive at a:1"},
        {"one name for two ids",
         {{"a", "5 \"x\" # kTextFive\n6 \"y\"  #kTextFive\n"}},
         "a:2: the name kTextFive is given to the text 6 here and to the text 5 at a:1"},
        {"a named id one language lacks",
         {{"a", "5 \"x\" # kTextFive\n"}, {"DE", "6 \"y\"\n"}},
         "DE: no record of the text 5, which a:1 names kTextFive"},
        {"a name that is no identifier",
         {{"a", "5 \"x\" # kTextFive and more\n"}},
         "a:1: the text name \"kTextFive and more\" is not kText followed by letters and digits"},
        {"a name without its own part",
         {{"a", "5 \"x\" # kText\n"}},
         "a:1: the text name \"kText\" is not kText followed by letters and digits"},
        {"a name line with no record below",
         {{"a", "# kTextFive\n\n5 \"x\"\n"}},
         "a:1: the text name kTextFive stands on a line of its own, but no record follows it"},
        {"a name line at the end", {{"a", "5 \"x\"\n# kTextFive\n"}}, "a:2: the text name kTextFive stands"},
        {"a record named above and after",
         {{"a", "# kTextFive\n5 \"x\" # kTextCinq\n"}},
         "a:2: the record is named twice, kTextFive above it and kTextCinq after it"},
        {"a broken quote", {{"a", "5 \"x # kTextFive\n"}}, "a:1: "},
    };
    for (const Case& c : cases) {
        const auto result = MakeTextIdHeader(c.sources);
        EXPECT_FALSE(result.ok) << c.what;
        // Only the start of the error is compared, so "a broken quote" just has to name a:1,
        // whatever follows.
        EXPECT_EQ(result.error.substr(0, c.error.size()), c.error) << c.what << ": " << result.error;
        EXPECT_TRUE(result.header.empty()) << c.what;
    }
}

} // namespace
