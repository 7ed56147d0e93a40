// tz-textids: writes the header of text names from the string sources.
//   tz-textids -o <header> <names.str.txt> [<other.str.txt> ...]
// Fails, naming the source line, on a clash of names or a named text that a source lacks. The
// header is rewritten only when its text changes, so a changed text rebuilds nothing.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "devtools/OutputFile.h"
#include "devtools/TextIdHeader.h"

int main(int argc, char** argv)
{
    if (argc < 4 || std::string(argv[1]) != "-o") {
        std::fprintf(stderr, "usage: tz-textids -o <header> <source.str.txt> [<source.str.txt> ...]\n");
        return 2;
    }
    const std::filesystem::path output = argv[2];
    std::vector<tzres::TextIdSource> sources;
    for (int i = 3; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot read\n", argv[i]);
            return 1;
        }
        sources.push_back({argv[i], std::string(std::istreambuf_iterator<char>(in), {})});
    }
    const tzres::TextIdHeaderResult result = tzres::MakeTextIdHeader(sources);
    if (!result.ok) {
        std::fprintf(stderr, "%s\n", result.error.c_str());
        return 1;
    }
    {
        std::ifstream old(output, std::ios::binary);
        if (old && std::string(std::istreambuf_iterator<char>(old), {}) == result.header) return 0;
    }
    std::string error;
    if (!tzres::WriteOutputFile(output, result.header, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
