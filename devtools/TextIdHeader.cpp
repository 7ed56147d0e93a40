/*
 * Builds a C++ header of named text ids from string sources. Each source is read line by line with
 * Tokenize: a record is a line whose first unquoted word parses as a text id, and a name is a "#
 * kText..." comment after the record or alone on the line right above it. Each name is checked for
 * form and for agreement across all sources (one name per id, one id per name) and kept in
 * first-seen order; then each named id must have a record in every source. The first problem stops
 * the run with a message giving the source and line.
 */
#include "devtools/TextIdHeader.h"

#include <map>
#include <set>
#include <sstream>

#include "devtools/ResSourceText.h"

namespace tzres {

namespace {

constexpr std::string_view kNamePrefix = "kText";

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// A name is kText followed by an upper-case letter or digit and then letters and digits only.
bool IsTextName(std::string_view word)
{
    // "kTextQuit" passes; "kTextquit" fails on the first letter after the prefix and "kText_A"
    // fails in the loop, which checks the whole word, prefix included.
    if (word.size() <= kNamePrefix.size() || word.substr(0, kNamePrefix.size()) != kNamePrefix) return false;
    const char first = word[kNamePrefix.size()];
    if (!((first >= 'A' && first <= 'Z') || (first >= '0' && first <= '9'))) return false;
    for (char c : word)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

struct Place {
    std::string source;
    int line = 0;
    std::string Text() const { return source + ":" + std::to_string(line); }
};

struct Named {
    uint32_t id = 0;
    std::string name;
    Place place;
};

} // namespace

TextIdHeaderResult MakeTextIdHeader(const std::vector<TextIdSource>& sources)
{
    TextIdHeaderResult result;
    // Returns a copy of result with only the error set, ending the whole run.
    auto fail = [&result](std::string message) {
        result.error = std::move(message);
        return result;
    };
    std::vector<Named> order;                     // names in the order they are first written
    std::map<uint32_t, size_t> byId;              // id -> index in order
    std::map<std::string, size_t> byName;         // name -> index in order
    // Every record id of each source, named or not, for the check after the scan that each named
    // id is present in every source.
    std::vector<std::set<uint32_t>> records(sources.size());
    for (size_t s = 0; s < sources.size(); ++s) {
        std::istringstream in(sources[s].text);
        std::string text;
        std::vector<Token> tokens;
        // A pending name from a line above. The next line must be a record, so a blank or comment
        // line in between ends the run as an orphan.
        std::string above; // a name on a comment line of its own, for the record right below
        int aboveLine = 0;
        auto orphan = [&]() {
            return fail(sources[s].name + ":" + std::to_string(aboveLine) + ": the text name " + above +
                        " stands on a line of its own, but no record follows it");
        };
        for (int line = 1; std::getline(in, text); ++line) {
            const Place here{sources[s].name, line};
            std::string error;
            std::string_view comment;
            if (!Tokenize(text, tokens, error, &comment)) return fail(here.Text() + ": " + error);
            const std::string_view marker = Trimmed(comment);
            // Only the prefix is tested here; a comment such as "kTextfoo" counts as a name and is
            // refused later by IsTextName, while other comments are ignored.
            const bool named = marker.substr(0, kNamePrefix.size()) == kNamePrefix;
            uint32_t id = 0;
            const bool record = !tokens.empty() && !tokens[0].quoted && ParseUInt32(tokens[0].word, id);
            if (!above.empty() && !record) return orphan();
            if (tokens.empty() && named) {
                above = std::string(marker);
                aboveLine = line;
                continue;
            }
            if (!record) continue;
            records[s].insert(id);
            // Catches a record that has both a name above it and one after it.
            if (!above.empty() && named)
                return fail(here.Text() + ": the record is named twice, " + above + " above it and " +
                            std::string(marker) + " after it");
            if (above.empty() && !named) continue;
            const std::string name = above.empty() ? std::string(marker) : above;
            const Place namedAt = above.empty() ? here : Place{sources[s].name, aboveLine};
            above.clear();
            if (!IsTextName(name))
                return fail(namedAt.Text() + ": the text name \"" + name +
                            "\" is not kText followed by letters and digits");
            const auto knownId = byId.find(id);
            const auto knownName = byName.find(name);
            if (knownId != byId.end() && order[knownId->second].name != name)
                return fail(namedAt.Text() + ": the text " + std::to_string(id) + " is named " + name + " here and " +
                            order[knownId->second].name + " at " + order[knownId->second].place.Text());
            if (knownName != byName.end() && order[knownName->second].id != id)
                return fail(namedAt.Text() + ": the name " + name + " is given to the text " + std::to_string(id) +
                            " here and to the text " + std::to_string(order[knownName->second].id) + " at " +
                            order[knownName->second].place.Text());
            // Reached only when the id already has this very name, as happens in the file of
            // another language.
            if (knownId != byId.end()) continue; // the same name again, in another language's file
            byId.emplace(id, order.size());
            byName.emplace(name, order.size());
            order.push_back(Named{id, name, namedAt});
        }
        // A name on the last line of a source has no record below it.
        if (!above.empty()) return orphan();
    }
    // Example: with two sources, an id named in the first but without a record in the second
    // fails, naming the second source.
    for (const Named& named : order)
        for (size_t s = 0; s < sources.size(); ++s)
            if (!records[s].count(named.id))
                return fail(sources[s].name + ": no record of the text " + std::to_string(named.id) + ", which " +
                            named.place.Text() + " names " + named.name);

    std::string header =
        "#pragma once\n"
        "// Written by tz-textids from the string sources: the names of the texts the code asks for.\n"
        "// Each name is declared beside its record in resources/system.str.txt (\"# kTextName\").\n"
        "#include <cstdint>\n\n";
    for (const Named& named : order)
        header += "inline constexpr int64_t " + named.name + " = " + std::to_string(named.id) + ";\n";
    result.ok = true;
    result.header = std::move(header);
    return result;
}

} // namespace tzres
