// tintora-thumbnailer: the thumbnail host the desktop's thumbnail service runs.
#include <cstdio>
#include <string>
#include <vector>

#include "framework/platform/SharedLibrary.h"
#include "thumbnails/host/gThumbnailHost.h"
#include "thumbnails/host/gThumbnailHostLimits.h"

int main(int argc, char** argv)
{
    // Before anything of the file is read. A limit that cannot be set is no reason to refuse the
    // thumbnail: the decode budgets still bound the work.
    (void)gHoldThumbnailHostToLimits();
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string message;
    // The libraries beside the host as the kernel names it; none when that cannot be read.
    const int32_t code = gRunThumbnailHost(args, platform::RunningProgramFolder(), &message);
    if (!message.empty()) std::fprintf(stderr, "tintora-thumbnailer: %s\n", message.c_str());
    return code;
}
