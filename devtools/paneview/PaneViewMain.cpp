// tz-paneview --resources <the program's Resources folder> [--mode <mode>]: shows the panes of a mode
// in a window until it is closed. TINTORA_TEST_REPORT names the file the panes report into.
#include <cstdio>
#include <cstring>

#include "devtools/paneview/CPaneViewApp.h"
#include "framework/shell/gShellMain.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: tz-paneview --resources <Resources folder> [--mode <mode>]\nmodes:");
    for (const CPaneViewMode& mode : gPaneViewModes()) std::fprintf(stderr, " %s", mode.name);
    std::fprintf(stderr, "\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const char* resources = nullptr;
    const CPaneViewMode* mode = gPaneViewModes().empty() ? nullptr : &gPaneViewModes().front();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--resources") == 0 && i + 1 < argc) {
            resources = argv[++i];
        } else if (std::strcmp(argv[i], "--mode") == 0 && i + 1 < argc) {
            const char* name = argv[++i];
            mode = nullptr;
            for (const CPaneViewMode& m : gPaneViewModes())
                if (std::strcmp(m.name, name) == 0) mode = &m;
            if (!mode) return Usage();
        } else {
            return Usage();
        }
    }
    if (!resources || !mode) return Usage();
    CPaneViewApp app(gCString::FromUtf8(resources), *mode);
    return gShellMain(1, argv);
}
