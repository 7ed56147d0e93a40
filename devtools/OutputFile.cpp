/*
 * Writes the bytes into the output path plus ".part", then renames that file over the output, so a
 * failed write never changes the output itself.
 */
#include "devtools/OutputFile.h"

#include <fstream>
#include <system_error>

namespace tzres {

bool WriteOutputFile(const std::filesystem::path& output, std::string_view bytes, std::string& error)
{
    std::error_code ec;
    if (output.has_parent_path()) std::filesystem::create_directories(output.parent_path(), ec);
    const std::filesystem::path temporary = output.string() + ".part";
    {
        // The stream is closed at the end of this block, before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) {
            error = temporary.string() + ": cannot write";
            return false;
        }
    }
    std::filesystem::rename(temporary, output, ec);
    if (ec) {
        error = output.string() + ": " + ec.message();
        return false;
    }
    return true;
}

} // namespace tzres
