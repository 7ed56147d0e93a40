#pragma once
// Loading a shared library and finding its exported functions (the thumbnail host loads the
// thumbnail libraries so), and the path of the library that holds a given function (a library
// registering itself names its own file).
#include <string>

namespace platform {

class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary() { Close(); }
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Loads the library at the path (its own dependencies resolved now); false with the loader's
    // message in error.
    [[nodiscard]] bool Open(const std::string& path, std::string* error);
    // The exported symbol's address, or null.
    void* Symbol(const char* name) const;
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }

    // The absolute path of the file (program or library) that holds the address; empty when none.
    static std::string PathOf(const void* address);

private:
    void* handle_ = nullptr;
};

// The folder of the running program as the kernel names it (/proc/self/exe), ending in '/'; empty
// when that cannot be read. Code loaded or started from beside the program is refused then, never
// looked for in the current folder.
std::string RunningProgramFolder();

} // namespace platform
