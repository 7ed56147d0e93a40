#pragma once
// Where the paper panes, the size presets and the stencil picker find the user's support folder. The
// application owns the real lookup (it lives with the start-up code, which this library cannot link)
// and installs it while it runs; until then the application-data folder with the maker's and the
// product's folders is used. Tests point it at a folder of their own.
#include <cstdint>

class gCFolderRef;

using gUserSupportFolderSource = int32_t (*)(gCFolderRef* out);
void gSetUserSupportFolderSource(gUserSupportFolderSource source); // null restores the default
[[nodiscard]] int32_t gGetUserSupportFolder(gCFolderRef* out);
