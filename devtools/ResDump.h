#pragma once
// The dump tool's core: prints a resource file (.grf) or string file (.gsf) as source text, in the
// canonical form the compiler reads, so compiling a source and dumping the result gives the source
// back. Embedded files are named "<resource name><extension>" (or "<type>-<id><extension>") and
// can be written into a folder. Whatever does not read cleanly is shown as a '#' comment with its
// offset, and the result is then not ok.
#include <filesystem>
#include <string>

#include "devtools/ResFormat.h"

namespace tzres {

struct DumpResult {
    bool ok = false;
    std::string text;
    std::string error; // the first problem met
};

// extractDir: where embedded files are written (none when null).
DumpResult DumpResourceBytes(const Bytes& bytes, const std::filesystem::path* extractDir);
DumpResult DumpStringBytes(const Bytes& bytes);
// By the file's extension (.grf or .gsf).
DumpResult DumpFile(const std::filesystem::path& file, const std::filesystem::path* extractDir);

} // namespace tzres
