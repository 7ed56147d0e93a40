// The user manual as shipped, in every language: every menu path it writes is read, row by row, in the
// menus the program has; the tools it offers are the ones the program has (the four that lay no paint
// are named only as not available), and it tells of the stencils, their picker and the keys of the
// layer transform.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kResources = fs::path(TINTORA_SOURCE_DIR) / "resources";
const fs::path kLanguages = kResources / "Languages";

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

// A string source's "\uXXXX" escapes as UTF-8.
std::string Unescaped(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\\u") != 0 || i + 6 > text.size()) {
            out += text[i];
            continue;
        }
        const uint32_t c = uint32_t(std::stoul(text.substr(i + 2, 4), nullptr, 16));
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
        i += 5;
    }
    return out;
}

// A language's string source: the text of each id ("<id> "<text>"" lines).
using Table = std::map<std::string, std::string>;

Table ReadTable(const fs::path& path)
{
    Table table;
    std::istringstream in(ReadText(path));
    for (std::string line; std::getline(in, line);) {
        const size_t space = line.find(" \"");
        if (space == std::string::npos || space == 0 || line.find_first_not_of("0123456789") != space) continue;
        const size_t end = line.find('"', space + 2);
        if (end != std::string::npos) table[line.substr(0, space)] = Unescaped(line.substr(space + 2, end - space - 2));
    }
    return table;
}

std::string Text(const Table& table, const std::string& id)
{
    const auto found = table.find(id);
    return found == table.end() ? std::string() : found->second;
}

// One row of a menu as the resource source writes it: the text id of its label and the list it
// opens ("" for a command).
struct MenuRow {
    std::string textId;
    std::string submenu;
};
// The shipped text lists by id and by name.
struct Menus {
    std::map<std::string, std::vector<MenuRow>> byId;
    std::map<std::string, std::string> idOfName;
};

Menus ReadMenus()
{
    Menus menus;
    std::istringstream in(ReadText(kResources / "system.res.txt"));
    const std::regex list("txlt (\\d+) \"([^\"]*)\".*");
    const std::regex item(" +item \"([^\"]*)\" (\\S+).*");
    const std::regex named("^\\$(\\d+)");
    std::vector<MenuRow>* rows = nullptr;
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, list)) {
            menus.idOfName[m[2].str()] = m[1].str();
            rows = &menus.byId[m[1].str()];
            continue;
        }
        // Only text lists have item lines: each belongs to the list above it.
        if (!rows || !std::regex_match(line, m, item)) continue;
        const std::string text = m[1].str();
        MenuRow row;
        const size_t gt = text.find('>', 1);
        if (gt != std::string::npos) row.submenu = text.substr(gt + 1);
        // Ids above 2^31 may be written as their 32 bits, negative.
        const int64_t number = std::stoll(m[2].str(), nullptr, 0) & 0xFFFFFFFFLL;
        std::smatch label;
        if (std::regex_search(text, label, named)) row.textId = label[1].str();
        else if (number >= 3000000000LL) row.textId = std::to_string(number);
        rows->push_back(row);
    }
    return menus;
}

bool IsWordByte(char c) { return std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80; }

// Reads every menu path of a manual ("Title &gt; Row &gt; Row"): each title is a menu-bar title, each
// row a row of the menu before it, as the interface shows it in that language. Returns what it could
// not read: a path that names no menu or row, and any other way of writing a path (a separator not
// read as part of a path, an arrow), so that a path written another way fails instead of passing
// unread.
std::vector<std::string> UnreadPaths(const std::string& manual, const Table& table, const Menus& menus)
{
    const std::string separator = " &gt; ";
    const std::map<std::string, std::string> titles = {
        {Text(table, "3100000000"), "8040"}, {Text(table, "3100000001"), "8041"},
        {Text(table, "3100000002"), "8042"}, {Text(table, "3100000003"), "8045"}};
    auto lineAt = [&](size_t at) {
        const size_t from = manual.rfind('\n', at);
        const size_t to = manual.find('\n', at);
        return manual.substr(from == std::string::npos ? 0 : from + 1, to == std::string::npos ? std::string::npos : to - from - 1);
    };
    std::vector<std::string> unread;
    std::set<size_t> read;
    for (size_t at = manual.find(separator); at != std::string::npos; at = manual.find(separator, at + 1)) {
        if (read.count(at)) continue;
        // The title: the word before the first separator.
        size_t start = at;
        while (start > 0 && IsWordByte(manual[start - 1])) --start;
        const auto title = titles.find(manual.substr(start, at - start));
        if (title == titles.end()) {
            unread.push_back("no menu title before: " + lineAt(at));
            continue;
        }
        std::string menu = title->second;
        size_t next = at;
        while (next != std::string::npos && manual.compare(next, separator.size(), separator) == 0) {
            read.insert(next);
            const size_t rowAt = next + separator.size();
            // The longest row label of the menu that stands there as whole words ("..." left out).
            const MenuRow* found = nullptr;
            size_t foundLength = 0;
            for (const MenuRow& row : menus.byId.at(menu)) {
                std::string label = Text(table, row.textId);
                if (label.size() > 3 && label.ends_with("...")) label.resize(label.size() - 3);
                if (label.empty() || label.size() <= foundLength || manual.compare(rowAt, label.size(), label) != 0)
                    continue;
                if (rowAt + label.size() < manual.size() && IsWordByte(manual[rowAt + label.size()])) continue;
                found = &row;
                foundLength = label.size();
            }
            if (!found) {
                unread.push_back("no row of menu " + menu + " at: " + lineAt(at));
                break;
            }
            next = rowAt + foundLength;
            if (manual.compare(next, separator.size(), separator) != 0) break;
            if (found->submenu.empty()) {
                unread.push_back("a command row opens no menu: " + lineAt(at));
                break;
            }
            const auto submenu = menus.idOfName.find(found->submenu);
            if (submenu == menus.idOfName.end() || !menus.byId.count(submenu->second)) {
                unread.push_back("no menu " + found->submenu + ": " + lineAt(at));
                break;
            }
            menu = submenu->second;
        }
    }
    // Every other way of writing a path: the separator without its spaces, arrows, a bare ">".
    const std::regex other("&gt;|&rarr;|&#8594;|\u2192|&raquo;|\u00BB|>");
    const std::string text = std::regex_replace(manual, std::regex("<[^<>]*>"), "\t");
    size_t gts = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), other); it != std::sregex_iterator(); ++it) {
        if (it->str() == "&gt;") ++gts;
        else unread.push_back("a path written another way: " + it->str());
    }
    if (gts != read.size())
        unread.push_back(std::to_string(gts - read.size()) + " \"&gt;\" not read as part of a menu path");
    return unread;
}

// The reader itself: paths written as the manuals write them are read, and a path written any other
// way is reported rather than passed by.
TEST(ShippedManual, MenuPathsWrittenAnotherWayAreNotPassedBy)
{
    const Menus menus = ReadMenus();
    const Table table = ReadTable(kLanguages / "EN" / "system.str.txt");
    ASSERT_FALSE(menus.byId.at("8042").empty());
    const struct {
        const char* line;
        bool read;
    } cases[] = {
        {"<p>Choose File &gt; Save as to rename it.</p>", true},
        {"<p>Tools &gt; Tracing image &gt; Colours from the tracing image switches it.</p>", true},
        {"<p>Edit &gt; Transform layer (<kbd>Ctrl</kbd>).</p>", true},
        {"<p>Tools &gt;Tracing image switches it.</p>", false},
        {"<p>Tools&gt;Tracing image switches it.</p>", false},
        {"<p>Tools \u2192 Tracing image switches it.</p>", false},
        {"<p>Tools &rarr; Tracing image switches it.</p>", false},
        {"<p>Tools &raquo; Tracing image switches it.</p>", false},
        {"<p><b>Tools</b> &gt; Tracing image switches it.</p>", false},
        {"<p>View &gt; Tracing image switches it.</p>", false},
        {"<p>Tools &gt; Tracing pictures switches it.</p>", false},
        {"<p>File &gt; Save &gt; Now.</p>", false},
    };
    for (const auto& c : cases) EXPECT_EQ(UnreadPaths(c.line, table, menus).empty(), c.read) << c.line;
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
    const Menus menus = ReadMenus();
    for (const Case& c : cases) {
        const std::string manual = ReadText(kLanguages / c.language / c.manual);
        const Table table = ReadTable(kLanguages / c.language / "system.str.txt");
        ASSERT_FALSE(manual.empty()) << c.manual;
        ASSERT_FALSE(table.empty()) << c.language;

        // Every menu path is read in the menus of that language, and none is written another way.
        for (const std::string& problem : UnreadPaths(manual, table, menus)) ADD_FAILURE() << c.language << ": " << problem;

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
