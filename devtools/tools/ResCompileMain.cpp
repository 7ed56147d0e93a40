// tz-rescompile: compiles one resource source (*.res.txt -> .grf) or string source (*.str.txt -> .gsf).
//   tz-rescompile <source> -o <output>
// The output is written only when the whole source compiles; errors name the source line.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "devtools/OutputFile.h"
#include "devtools/ResCompiler.h"

int main(int argc, char** argv)
{
    if (argc != 4 || std::string(argv[2]) != "-o") {
        std::fprintf(stderr, "usage: tz-rescompile <source.res.txt|source.str.txt> -o <output>\n");
        return 2;
    }
    const std::filesystem::path source = argv[1];
    const std::filesystem::path output = argv[3];
    const tzres::CompileResult result = tzres::CompileSourceFile(source);
    if (!result.ok) {
        std::fprintf(stderr, "%s\n", result.error.c_str());
        return 1;
    }
    std::string error;
    const auto* bytes = reinterpret_cast<const char*>(result.bytes.data());
    if (!tzres::WriteOutputFile(output, std::string_view(bytes, result.bytes.size()), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
