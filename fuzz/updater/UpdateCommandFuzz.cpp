// The command the update server sends with a download: the first line of the input is the download
// path, the rest the command. Whatever either holds, every line that is allowed to start starts the
// download path itself, as one argument.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/updater/gUpdateCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    if (newline == std::string_view::npos) return 0;
    const gCString path = gCString::FromUtf8(input.substr(0, newline));
    const gCString command = gCString::FromUtf8(input.substr(newline + 1));
    UpdateCommandFolders folders{path, gCString(u"/d/"), gCString(u"/opt/t/"), gCString(u"/home/u/")};
    for (const std::vector<gCString>& line : gUpdateCommandLines(command, folders)) {
        if (line.empty()) __builtin_trap();
        std::vector<std::string> arguments;
        if (!gUpdateLineArguments(line, path, &arguments)) continue;
        // Only the download path itself starts, and the other arguments are passed as they are.
        if (line[0].View() != path.View() || arguments.size() + 1 != line.size()) __builtin_trap();
    }
    return 0;
}
