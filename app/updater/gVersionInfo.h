#pragma once
// What an update request tells the server about the installed program. The version and build texts
// are read afresh from the Resources folder's string files on every call, so a replaced version file
// counts at the next request.
#include <cstdint>

#include "framework/core/gCString.h"
#include "framework/core/gTextIds.h"

struct VersionInfo {
    gCString language;    // text 3000000037, the language's own name
    gCString version;     // TZ_VersionString
    gCString build;       // TZ_BuildString, "%%String Table Error" when the file lacks it
    gCString application; // TZ_ApplicationString: tested, never sent
    gCString platform;    // always "Linux": the server offers each platform its own installer
};

// Fills info from "Resources:system.gsf" and "Resources:version.gsf" below the program folder and the
// application's string table. 0; 1 when the system string file is missing or the language,
// version or application text is empty; 22 when the application has no language text; else the code
// of reading a file. Values set before a failure keep what was set.
[[nodiscard]] int32_t gReadVersionInfo(VersionInfo* info);
