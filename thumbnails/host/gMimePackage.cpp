#include "thumbnails/host/gMimePackage.h"

#include <vector>

#include "framework/platform/ChildProgram.h"
#include "framework/platform/FileDialogs.h"
#include "framework/platform/Shell.h"
#include "thumbnails/com/ComFiles.h"
#include "thumbnails/host/gMimePackageText.h"

std::string_view gMimePackageText() { return kMimePackageSource; }

std::string gUserMimeFolder()
{
    std::string data;
    if (!platform::Shell::Get().AppDataFolder(&data)) return {};
    return data + "mime/";
}

bool gInstallMimePackage()
{
    const std::string mime = gUserMimeFolder();
    if (mime.empty() || !platform::Shell::Get().MakeFolderPath(mime + "packages/")) return false;
    return com::WriteWholeFile(mime + "packages/" + kMimePackageName, gMimePackageText());
}

bool gRemoveMimePackage(bool* removed)
{
    *removed = false;
    const std::string mime = gUserMimeFolder();
    if (mime.empty()) return true;
    const std::string package = mime + "packages/" + kMimePackageName;
    std::string present;
    const std::string_view ours = gMimePackageText();
    if (!com::ReadWholeFile(package, int64_t(ours.size()), &present) || present != ours) return true;
    if (!platform::Shell::Get().DeleteFile(package)) return false;
    *removed = true;
    return true;
}

bool gRefreshMimeDatabase(std::string* why)
{
    const std::string mime = gUserMimeFolder();
    if (mime.empty()) {
        *why = "there is no data folder for the MIME database";
        return false;
    }
    const std::string updater =
        platform::DesktopFileDialogs::FindProgram(kMimeDatabaseUpdater, platform::ProgramSearchPath(""));
    if (updater.empty()) {
        *why = std::string(kMimeDatabaseUpdater) + " is not installed (package shared-mime-info): run \"" +
               kMimeDatabaseUpdater + " " + mime + "\" once it is";
        return false;
    }
    const int32_t started = platform::Shell::Get().StartProgramArgv(updater, {mime}, std::string());
    if (started <= 32) {
        *why = updater + " could not be started (" + std::to_string(started) + ")";
        return false;
    }
    return true;
}
