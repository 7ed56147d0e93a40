#pragma once
// A program for tests to find on a search path: it writes each of its arguments on a line of a record
// file beside it, prints an answer and ends with an exit code.
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ResourceBytes.h"

namespace tztest {

class FakeProgram {
public:
    FakeProgram(const TempDir& dir, const std::string& name, const std::string& answer, int exitCode)
        : record_((dir.Path() / (name + ".args")).string())
    {
        const std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record_ +
                                   "'\nprintf '%s' '" + answer + "'\nexit " + std::to_string(exitCode) + "\n";
        const std::string path = (dir.Path() / name).string();
        std::ofstream(path) << script;
        ::chmod(path.c_str(), 0755);
    }
    // The arguments of the last run (without the program's own name).
    std::vector<std::string> Arguments() const
    {
        std::ifstream in(record_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    std::string record_;
};

} // namespace tztest
