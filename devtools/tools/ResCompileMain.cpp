// tz-rescompile: compiles one resource source (*.res.txt -> .grf) or string source (*.str.txt -> .gsf).
//   tz-rescompile <source> -o <output>
// The output is written only when the whole source compiles; errors name the source line.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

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
    std::error_code ec;
    if (output.has_parent_path()) std::filesystem::create_directories(output.parent_path(), ec);
    // Written beside the target and renamed over it, so a failed write never leaves half a file.
    const std::filesystem::path temporary = output.string() + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(result.bytes.data()), std::streamsize(result.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "%s: cannot write\n", temporary.string().c_str());
            return 1;
        }
    }
    std::filesystem::rename(temporary, output, ec);
    if (ec) {
        std::fprintf(stderr, "%s: %s\n", output.string().c_str(), ec.message().c_str());
        return 1;
    }
    return 0;
}
