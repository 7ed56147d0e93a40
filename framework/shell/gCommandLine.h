#pragma once
// The command line handed to the application's start: every argument after the program path, with
// blanks, tabs and line breaks trimmed from its ends, enclosed in double quotes, one blank between two.
// Inside an argument a double quote or a backslash is escaped with a backslash, so every argument
// comes back whole from gSplitCommandLine.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/gCString.h"

gCString gQuoteCommandLine(const std::vector<std::string>& argumentsAfterProgram);
// The arguments of a quoted command line (unquoted parts split at blanks).
std::vector<gCString> gSplitCommandLine(const gCString& commandLine);
