#pragma once
// The painting file type in the user's own MIME database. A file manager asks the thumbnail service
// only for files whose type it knows, so registering the thumbnail host also puts the type's package
// (resources/desktop/tintora.xml, built in) into $XDG_DATA_HOME/mime/packages/ and has the desktop's
// update-mime-database compile the user's database again; unregistering takes it away.
#include <string>
#include <string_view>

// The package's file name in the packages folder.
inline constexpr const char* kMimePackageName = "tintora.xml";
// The program that compiles a MIME folder's packages into its database.
inline constexpr const char* kMimeDatabaseUpdater = "update-mime-database";

// The package text.
std::string_view gMimePackageText();
// The user's MIME folder ($XDG_DATA_HOME/mime/), or empty when there is no data folder.
std::string gUserMimeFolder();
// Writes the package into the user's packages folder; false when it cannot be written.
[[nodiscard]] bool gInstallMimePackage();
// Removes the user's package when it holds our text (a file someone else put there stays); true also
// when there is none. *removed tells whether a file went.
[[nodiscard]] bool gRemoveMimePackage(bool* removed);
// Runs the updater on the user's MIME folder, found on the search path and started with an argument
// vector, never through a command interpreter, and waits until it has ended. False, with the reason
// in *why, when it is not installed, cannot be started or fails; the package is in place either way.
[[nodiscard]] bool gRefreshMimeDatabase(std::string* why);
