#pragma once
// The resource compiler: turns a resource source (*.res.txt) into a resource file (.grf) and a
// string source (*.str.txt) into a string file (.gsf). The formats are described in
// resources/README.md. Whatever the program's readers would refuse is refused here, with the
// source line named: "file:line: message".
#include <filesystem>
#include <string>
#include <vector>

#include "devtools/ResFormat.h"

namespace tzres {

struct CompileResult {
    bool ok = false;
    Bytes bytes;
    std::string error; // "source:line: message" when not ok
    std::vector<std::filesystem::path> inputs; // files the source refers to
};

// sourceName names the source in messages; referenced files are looked up relative to baseDir.
CompileResult CompileResourceSource(const std::string& text, const std::string& sourceName,
                                    const std::filesystem::path& baseDir);
CompileResult CompileStringSource(const std::string& text, const std::string& sourceName);

// Compiles a source file by its name (*.res.txt or *.str.txt).
CompileResult CompileSourceFile(const std::filesystem::path& source);

} // namespace tzres
