#pragma once
// The header of text names: the code names the texts it asks for by constants, and each name is
// written once, beside its record in the string source, as the record's trailing comment or, where
// the record's line must stay as it is, as a comment line of its own right above the record:
//     3000000006 "Untitled"  # kTextNewPaintingName
//     # kTextProductName
//     3000000001 "Tintora 2"
// The header holds one `inline constexpr int64_t kText... = <id>;` per name. Making it refuses a
// name given to two ids, an id given two names, and a named id that one of the string sources has
// no record of (every language holds every text the code asks for).
#include <string>
#include <vector>

namespace tzres {

struct TextIdSource {
    std::string name; // the source's name in messages
    std::string text; // its contents
};

struct TextIdHeaderResult {
    bool ok = false;
    std::string header; // the header's text when ok
    std::string error;  // "source:line: message" when not ok
};

// Reads the names from every source (a name written in several of them must agree) and checks
// that every source has a record of every named id.
TextIdHeaderResult MakeTextIdHeader(const std::vector<TextIdSource>& sources);

} // namespace tzres
