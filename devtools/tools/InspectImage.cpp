// tz-inspect image <file.png|file.psd|...> [--png-out <dir>]: an image file's size and a checksum of
// its pixels, read with the program's own image loader (a PSD file gives its merged image).
#include <cstdio>
#include <string>

#include "devtools/tools/Inspect.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCString.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gImageFile.h"

namespace {

int RunImage(int argc, char** argv)
{
    const std::string pngOut = gInspectTakePngOut(&argc, argv);
    if (argc != 1) return 2;
    CImage image;
    int32_t resolution[2] = {0, 0};
    if (int32_t rc = gLoadImageFromFile(gCFRef(gCString::FromUtf8(argv[0])), &image, resolution)) {
        std::fprintf(stderr, "tz-inspect: %s could not be read (%d)\n", argv[0], rc);
        return 1;
    }
    int32_t transparent = 0;
    {
        CImNav nav(&image, nullptr);
        transparent = nav.HasTransparency();
    }
    std::printf("size %d %d\n", image.width, image.height);
    std::printf("resolution %d %d\n", resolution[0], resolution[1]);
    std::printf("transparency %d\n", transparent);
    std::printf("pixels %s\n", gInspectPixelChecksum(image, false).c_str());
    std::printf("rgb %s\n", gInspectPixelChecksum(image, true).c_str());
    if (pngOut.empty()) return 0;
    if (int32_t rc = gInspectWritePng(image, pngOut + "/image.png")) {
        std::fprintf(stderr, "tz-inspect: cannot write %s/image.png (%d)\n", pngOut.c_str(), rc);
        return 1;
    }
    return 0;
}

const CInspectCommand gImageCommand("image", "<image file> [--png-out <dir>]", RunImage);

} // namespace
