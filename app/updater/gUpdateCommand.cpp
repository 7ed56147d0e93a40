#include "app/updater/gUpdateCommand.h"

#include "framework/core/gCArray.h"
#include "framework/platform/Shell.h"

namespace {

const gCString kLineTrim(u"\t \n\r");

gCString NameOf(const gCString& path)
{
    const std::u16string_view text = path.View();
    const size_t slash = text.find_last_of(u"/\\");
    return slash == std::u16string_view::npos ? path : path.Mid(int32_t(slash + 1), int32_t(text.size() - slash - 1));
}

} // namespace

std::vector<gCString> gExpandUpdateCommand(const gCString& command, const UpdateCommandFolders& folders)
{
    // Each macro in turn over the whole text: a replacement is not searched again for its own macro,
    // but the macros after it in this list are replaced inside it.
    gCString text = command;
    (void)text.Replace(gCString(u"@@filename"), NameOf(folders.downloadPath));
    (void)text.Replace(gCString(u"@@workingdir"), folders.workingFolder);
    (void)text.Replace(gCString(u"@@supportdir"), folders.supportFolder);
    (void)text.Replace(gCString(u"@@downloaddir"), folders.downloadFolder);
    (void)text.Replace(gCString(u"@@downloadpath"), folders.downloadPath);
    (void)text.Replace(gCString(u"@@quote"), gCString(u"\""));
    (void)text.Replace(gCString(u"@@newline"), gCString(u"\r"));

    std::vector<gCString> lines;
    if (text.IsEmpty()) return lines;
    gCArray<gCString> parts;
    (void)text.TokenizeAny(parts, gCString(u"\r"));
    for (int32_t i = 0; i < parts.Count(); ++i) {
        gCString line = parts[i];
        (void)line.Replace(gCString(u"@@osexecute"), gCString());
        line.Trim(kLineTrim);
        if (!line.IsEmpty()) lines.push_back(line);
    }
    return lines;
}

bool gUpdateLineArguments(const gCString& line, const gCString& downloadPath, std::vector<std::string>* arguments)
{
    if (downloadPath.IsEmpty()) return false;
    const std::u16string_view text = line.View();
    const std::u16string path(downloadPath.View());
    const std::u16string quoted = u"\"" + path + u"\"";
    size_t rest = std::u16string_view::npos;
    for (const std::u16string& program : {quoted, path}) {
        if (text.substr(0, program.size()) != program) continue;
        if (text.size() == program.size() || text[program.size()] == u' ' || text[program.size()] == u'\t') {
            rest = program.size();
            break;
        }
    }
    if (rest == std::u16string_view::npos) return false;
    if (arguments) {
        gCString tail;
        (void)tail.SetUnits(text.data() + rest, int32_t(text.size() - rest));
        *arguments = platform::LinuxShell::SplitParameters(tail.ToUtf8());
    }
    return true;
}
