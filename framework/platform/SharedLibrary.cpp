/*
 * Wraps one dlopen handle with a single owner: Open closes any earlier library first, Symbol and
 * Close act on the current handle, and the destructor closes it. PathOf and RunningProgramFolder
 * turn an address, or the running process, into absolute paths.
 */
#include "framework/platform/SharedLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace platform {

bool SharedLibrary::Open(const std::string& path, std::string* error)
{
    Close();
    // Local: the library's symbols never stand in for the program's own.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_ && error) {
        const char* message = dlerror();
        *error = message ? message : "cannot load " + path;
    }
    return handle_ != nullptr;
}

void* SharedLibrary::Symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

void SharedLibrary::Close()
{
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
}

std::string SharedLibrary::PathOf(const void* address)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname || !*info.dli_fname) return {};
    char resolved[PATH_MAX];
    if (!realpath(info.dli_fname, resolved)) return {};
    return resolved;
}

std::string RunningProgramFolder()
{
    std::string path(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    // readlink writes no terminating null. A length that fills the whole buffer may be cut short,
    // so it is refused. The substr keeps the last '/', so "/opt/app/bin/prog" gives
    // "/opt/app/bin/".
    if (length <= 0 || size_t(length) >= path.size() || path[0] != '/') return {};
    path.resize(size_t(length));
    return path.substr(0, path.rfind('/') + 1);
}

} // namespace platform
