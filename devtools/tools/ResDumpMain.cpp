// tz-resdump: prints a resource file (.grf) or string file (.gsf) as source text.
//   tz-resdump <file.grf|file.gsf> [--extract <folder>]
// --extract writes the embedded images, sounds and fonts into the folder under the names the text
// gives them. The exit code is 1 when part of the file does not read cleanly.
#include <cstdio>
#include <filesystem>
#include <string>

#include "devtools/ResDump.h"

int main(int argc, char** argv)
{
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--extract")) {
        std::fprintf(stderr, "usage: tz-resdump <file.grf|file.gsf> [--extract <folder>]\n");
        return 2;
    }
    std::filesystem::path extract;
    if (argc == 4) extract = argv[3];
    const tzres::DumpResult result = tzres::DumpFile(argv[1], argc == 4 ? &extract : nullptr);
    std::fwrite(result.text.data(), 1, result.text.size(), stdout);
    if (!result.ok) {
        std::fprintf(stderr, "%s: %s\n", argv[1], result.error.c_str());
        return 1;
    }
    return 0;
}
