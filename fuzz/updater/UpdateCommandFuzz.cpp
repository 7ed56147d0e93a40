// The command the update server sends with a download: the first line of the input is the download
// path, the rest the command. Whatever it holds, every line that is allowed to start starts the
// download path itself.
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
    for (const gCString& line : gExpandUpdateCommand(command, folders)) {
        std::vector<std::string> arguments;
        if (!gUpdateLineArguments(line, path, &arguments)) continue;
        const std::u16string_view text = line.View();
        const std::u16string_view bare = path.View();
        const bool quoted = text.size() >= bare.size() + 2 && text[0] == u'"' && text.substr(1, bare.size()) == bare;
        if (!quoted && text.substr(0, bare.size()) != bare) __builtin_trap();
    }
    return 0;
}
