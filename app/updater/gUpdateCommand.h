#pragma once
// The command the update server sends with a download ("TZU-command"): a one-line template whose
// "@@" macros stand for folders and files on this machine, cut into lines at "@@newline". The
// template is split into arguments before any macro is expanded, so a file or folder name (the
// download's name is not signed) stays one argument whatever blanks, quotes or "@@" it holds. A line
// may only start the downloaded file itself: its first argument must be the download path.
#include <string>
#include <vector>

#include "framework/core/gCString.h"

struct UpdateCommandFolders {
    gCString downloadPath;   // the downloaded file, full path
    gCString downloadFolder; // its folder, full path
    gCString workingFolder;  // the program's folder
    gCString supportFolder;  // the user's support folder of the program
};

// The command's lines, each as its arguments: the template cut at "@@newline" and carriage returns,
// "@@osexecute" removed, "@@quote" read as a double quote, each line split at blanks and tabs
// (double quotes group and are dropped), then in each argument the macros @@filename, @@workingdir,
// @@supportdir, @@downloaddir and @@downloadpath (exact case) replaced in one pass, so nothing a
// replacement brings is read as a macro. Lines without arguments are dropped: they start nothing.
std::vector<std::vector<gCString>> gUpdateCommandLines(const gCString& command, const UpdateCommandFolders& folders);

// The arguments after the program when a line starts the downloaded file (its first argument is the
// download path), as UTF-8; false for a line that starts anything else.
[[nodiscard]] bool gUpdateLineArguments(const std::vector<gCString>& line, const gCString& downloadPath,
                                        std::vector<std::string>* arguments);
