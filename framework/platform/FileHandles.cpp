#include "framework/platform/FileHandles.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>

namespace platform {

int64_t FileLength(std::FILE* file)
{
    if (!file) return -1;
    const int descriptor = fileno(file);
    if (descriptor < 0) return -1;
    struct stat info {};
    if (fstat(descriptor, &info) != 0) return -1;
    return int64_t(info.st_size);
}

int64_t FileTell(std::FILE* file)
{
    if (!file) return -1;
    const off_t position = ftello(file);
    return position < 0 ? -1 : int64_t(position);
}

bool FileSeek(std::FILE* file, int64_t position)
{
    if (!file || position < 0) return false;
    static_assert(sizeof(off_t) == 8, "64-bit file offsets");
    return fseeko(file, off_t(position), SEEK_SET) == 0;
}

} // namespace platform
