#include "app/updater/gUpdateCommand.h"

std::vector<gCString> gExpandUpdateCommand(const gCString&, const UpdateCommandFolders&) { return {}; }

bool gUpdateLineArguments(const gCString&, const gCString&, std::vector<std::string>*) { return false; }
