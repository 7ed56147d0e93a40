// The user manual as shipped, in every language: its menu paths start at titles the menu bar has,
// the tools it offers are the ones the program has (the four that lay no paint are named only as not
// available), and it tells of the stencils, their picker and the keys of the layer transform.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kLanguages = fs::path(TINTORA_SOURCE_DIR) / "resources" / "Languages";

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The text of a string id in a language's string source ("<id> "<text>"").
std::string Text(const std::string& table, const std::string& id)
{
    const std::regex line("(^|\\n)" + id + " \"([^\"]*)\"");
    std::smatch m;
    return std::regex_search(table, m, line) ? m[2].str() : std::string();
}

TEST(ShippedManual, TellsWhatIsBuiltAndNothingElse)
{
    struct Case {
        const char* language;
        const char* manual;
        const char* notAvailable; // the words that say a tool is missing from this version
        std::vector<std::string> mustName;
    };
    const Case cases[] = {
        {"EN", "Tintora 2 Manual.html", "not available",
         {"<h2>Stencils</h2>", "stencil picker", "<kbd>F</kbd>", "<kbd>Ctrl</kbd>+<kbd>Shift</kbd>+<kbd>T</kbd>",
          "<kbd>H</kbd>, <kbd>V</kbd>", "right mouse button", "<kbd>Alt</kbd>+<kbd>Shift</kbd>"}},
        {"DE", "Tintora 2 Handbuch.html", "gibt es in dieser Version nicht",
         {"<h2>Schablonen</h2>", "Schablonenauswahl", "<kbd>F</kbd>", "<kbd>Strg</kbd>+<kbd>Umschalt</kbd>+<kbd>T</kbd>",
          "<kbd>H</kbd>, <kbd>V</kbd>", "rechten Maustaste", "<kbd>Alt</kbd>+<kbd>Umschalt</kbd>"}},
    };
    for (const Case& c : cases) {
        const std::string manual = ReadText(kLanguages / c.language / c.manual);
        const std::string table = ReadText(kLanguages / c.language / "system.str.txt");
        ASSERT_FALSE(manual.empty()) << c.manual;
        ASSERT_FALSE(table.empty()) << c.language;

        // Every "Menu > Row" path starts at a title of the menu bar.
        std::set<std::string> titles;
        for (const char* id : {"3100000000", "3100000001", "3100000002", "3100000003"}) titles.insert(Text(table, id));
        const std::regex path("([^\\s>;(]+) &gt; ");
        for (auto it = std::sregex_iterator(manual.begin(), manual.end(), path); it != std::sregex_iterator(); ++it)
            EXPECT_TRUE(titles.count((*it)[1].str())) << c.language << ": no menu title \"" << (*it)[1].str() << "\"";

        // The tools that lay no paint are named in one sentence only, the one that says they are missing.
        const std::string lower = Lower(manual);
        for (const char* id : {"3100000038", "3100000043", "3100000044", "3100000045"}) {
            const std::string tool = Lower(Text(table, id));
            ASSERT_FALSE(tool.empty()) << id;
            const size_t at = lower.find(tool);
            ASSERT_NE(at, std::string::npos) << c.language << ": " << tool;
            EXPECT_EQ(lower.find(tool, at + tool.size()), std::string::npos) << c.language << ": " << tool << " twice";
            const size_t sentenceEnd = lower.find_first_of(".:", at);
            const size_t says = lower.find(Lower(c.notAvailable), at);
            EXPECT_TRUE(says != std::string::npos && says < sentenceEnd)
                << c.language << ": " << tool << " is offered, not named as missing";
        }
        for (const std::string& piece : c.mustName) EXPECT_NE(manual.find(piece), std::string::npos) << c.language << ": " << piece;
    }
}

} // namespace
