/*
 * Installs, removes and activates the user's MIME package for painting files. The package text is
 * built into the program, and installing writes it under mime/packages/ in the data folder.
 * Removal deletes the file only when its content matches that text. gRefreshMimeDatabase runs the
 * database updater on the mime folder and explains any failure in *why.
 */
#include "thumbnails/host/gMimePackage.h"

#include <cstring>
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
    // Reading with the package's size as the limit rejects longer files. A missing, longer or
    // edited file is left in place and reported as success, with *removed still false.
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
    // The message names the package that provides the updater and the command to run by hand once
    // it is installed.
    if (updater.empty()) {
        *why = std::string(kMimeDatabaseUpdater) + " is not installed (package shared-mime-info): run \"" +
               kMimeDatabaseUpdater + " " + mime + "\" once it is";
        return false;
    }
    // The database is whole only when the updater has ended: a file manager asked right after the
    // registration must find the file type.
    const platform::ProgramRun run = platform::RunProgram({updater, mime});
    if (run.error != 0) {
        *why = updater + " could not be started (" + std::strerror(run.error) + ")";
        return false;
    }
    // An exit code below zero is reported as an abnormal end; any other nonzero value is reported
    // by its number.
    if (run.exitCode != 0) {
        *why = updater + " failed (" +
               (run.exitCode < 0 ? std::string("it did not end normally") : "exit code " + std::to_string(run.exitCode)) +
               ")";
        return false;
    }
    return true;
}
