#pragma once
// Running a helper program of the desktop (a dialog, typically) as a child process: an argument
// vector, never a command interpreter. Its answer is what it writes to its standard output.
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct ProgramRun {
    int error = 0;      // errno of a failed start, else 0
    int exitCode = -1;  // -1 when the program did not exit normally
    std::string output; // its standard output, at most 64 KiB
};

// Runs argv[0] (a full path) with the argument vector, without terminal input and with its error
// output dropped, and returns when it ends. Meanwhile whileWaiting, when given, is called every few
// milliseconds on the calling thread (a window that must keep answering while a dialog is open).
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::function<void()>& whileWaiting = {});
// The folders to look for helper programs in: searchPath, or the process's PATH when it is empty.
std::string ProgramSearchPath(const std::string& searchPath);

} // namespace platform
