/*
 * Turns the server's command template into lines of arguments. TemplateLines cuts the text into
 * lines, SplitLine splits each line into arguments with the shell-style splitter, and Expand then
 * replaces the folder macros inside each argument by itself. Because splitting comes before
 * expansion, a replaced path always stays one argument. gUpdateLineArguments accepts a line only
 * when its first argument equals the download path, and returns the rest as UTF-8.
 */
#include "app/updater/gUpdateCommand.h"

#include <array>
#include <string_view>

#include "framework/platform/Shell.h"

namespace {

gCString NameOf(const gCString& path)
{
    const std::u16string_view text = path.View();
    // Both '/' and '\\' count as separators, and without either the whole path is the name; for
    // example, "C:/dl/setup.exe" gives "setup.exe".
    const size_t slash = text.find_last_of(u"/\\");
    return slash == std::u16string_view::npos ? path : path.Mid(int32_t(slash + 1), int32_t(text.size() - slash - 1));
}

// The template's pieces between line ends: "@@newline" and carriage returns.
std::vector<std::u16string> TemplateLines(std::u16string_view text)
{
    constexpr std::u16string_view kNewline = u"@@newline";
    // Starts with one empty line so text before any break has a place; two breaks in a row give a
    // line with no arguments, which gUpdateCommandLines drops.
    std::vector<std::u16string> lines(1);
    for (size_t at = 0; at < text.size();) {
        // "@@newline" is matched in exact case, and a lone line feed is not a break and stays
        // inside the line.
        if (text.substr(at, kNewline.size()) == kNewline) {
            lines.emplace_back();
            at += kNewline.size();
        } else if (text[at] == u'\r') {
            lines.emplace_back();
            ++at;
        } else {
            lines.back() += text[at++];
        }
    }
    return lines;
}

// One line's arguments, split at blanks and tabs outside double quotes. "@@osexecute" is dropped and
// "@@quote" is a double quote: both are syntax of the template, never data.
std::vector<std::string> SplitLine(const std::u16string& line)
{
    gCString text;
    (void)text.SetUnits(line.data(), int32_t(line.size()));
    (void)text.Replace(gCString(u"@@osexecute"), gCString());
    (void)text.Replace(gCString(u"@@quote"), gCString(u"\""));
    // Quotes are resolved here, before Expand, so a quote inside an expanded value never groups
    // anything.
    return platform::LinuxShell::SplitParameters(text.ToUtf8());
}

// The folder macros of one argument, replaced left to right in one pass.
gCString Expand(std::u16string_view argument, const UpdateCommandFolders& folders)
{
    const gCString name = NameOf(folders.downloadPath);
    const std::array<std::pair<std::u16string_view, const gCString*>, 5> macros{{
        {u"@@filename", &name},
        {u"@@workingdir", &folders.workingFolder},
        {u"@@supportdir", &folders.supportFolder},
        {u"@@downloaddir", &folders.downloadFolder},
        {u"@@downloadpath", &folders.downloadPath},
    }};
    std::u16string out;
    for (size_t at = 0; at < argument.size();) {
        bool replaced = false;
        // At each position the first macro that matches wins, and the output is not scanned again.
        // For example, "@@downloaddir/x" with downloadFolder "/home/u/dl" becomes "/home/u/dl/x".
        for (const auto& [macro, value] : macros) {
            if (argument.substr(at, macro.size()) == macro) {
                out += value->View();
                at += macro.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += argument[at++];
    }
    gCString text;
    (void)text.SetUnits(out.data(), int32_t(out.size()));
    return text;
}

} // namespace

std::vector<std::vector<gCString>> gUpdateCommandLines(const gCString& command, const UpdateCommandFolders& folders)
{
    std::vector<std::vector<gCString>> lines;
    for (const std::u16string& line : TemplateLines(command.View())) {
        std::vector<gCString> arguments;
        for (const std::string& argument : SplitLine(line))
            arguments.push_back(Expand(gCString::FromUtf8(argument).View(), folders));
        if (!arguments.empty()) lines.push_back(std::move(arguments));
    }
    return lines;
}

bool gUpdateLineArguments(const std::vector<gCString>& line, const gCString& downloadPath,
                          std::vector<std::string>* arguments)
{
    // An empty download path matches no line, and the comparison is exact, unit by unit.
    if (downloadPath.IsEmpty() || line.empty() || line[0].View() != downloadPath.View()) return false;
    // arguments may be null when only the check is wanted; otherwise it is cleared and then filled
    // with every argument after the first.
    if (arguments) {
        arguments->clear();
        for (size_t i = 1; i < line.size(); ++i) arguments->push_back(line[i].ToUtf8());
    }
    return true;
}
