#pragma once
// The command the update server sends with a download ("TZU-command"): a one-line template whose
// "@@" macros stand for folders and files on this machine, cut into lines at "@@newline". A line may
// only start the downloaded file itself: the program is the download path (bare or in double
// quotes), the rest of the line its arguments.
#include <string>
#include <vector>

#include "framework/core/gCString.h"

struct UpdateCommandFolders {
    gCString downloadPath;   // the downloaded file, full path
    gCString downloadFolder; // its folder, full path
    gCString workingFolder;  // the program's folder
    gCString supportFolder;  // the user's support folder of the program
};

// Replaces the macros in order (@@filename, @@workingdir, @@supportdir, @@downloaddir,
// @@downloadpath, @@quote, @@newline; exact case), cuts at carriage returns, removes "@@osexecute"
// from each line and trims tab, space, LF and CR. Empty lines are dropped: they start nothing.
std::vector<gCString> gExpandUpdateCommand(const gCString& command, const UpdateCommandFolders& folders);

// The arguments after the program when the line starts the downloaded file: the download path,
// bare or in double quotes, then nothing or a blank and the arguments (split at blanks, double
// quotes group). false for a line that starts anything else.
[[nodiscard]] bool gUpdateLineArguments(const gCString& line, const gCString& downloadPath,
                                        std::vector<std::string>* arguments);
