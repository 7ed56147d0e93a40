// tz-widgetview <file.grf> <root record name>: shows one root widget record of a compiled resource
// file in a window of its own size, until the window is closed.
#include <cstdio>

#include "devtools/widgetview/CWidgetViewApp.h"
#include "framework/shell/gShellMain.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tz-widgetview <file.grf> <root record name>\n");
        return 2;
    }
    CWidgetViewApp app(gCString::FromUtf8(argv[1]), gCString::FromUtf8(argv[2]));
    return gShellMain(1, argv);
}
