#pragma once
// Registration of a thumbnail library without a system registry: its key table goes into the
// platform settings store (the classes root under "Software\Classes" of the machine hive, the local
// machine root as the machine hive itself), and the desktop's thumbnail service learns of the host
// from a ".thumbnailer" entry in the user's data folder.
#include <string>
#include <vector>

#include "thumbnails/com/ComTypes.h"

namespace com {

enum eRegistryRoot : int32_t { kClassesRoot = 0, kLocalMachine = 1 };

struct RegistryEntry {
    eRegistryRoot root = kClassesRoot;
    std::string key;
    std::string name; // empty: the key's default value
    std::string value;
};

// Writes the entries in order as string values; the first failure ends it and is returned.
[[nodiscard]] HRESULT WriteRegistryEntries(const std::vector<RegistryEntry>& entries);
// Removes a key with its subkeys, or one value; what is absent counts as removed.
[[nodiscard]] HRESULT RemoveRegistryKey(eRegistryRoot root, const std::string& key);
[[nodiscard]] HRESULT RemoveRegistryValue(eRegistryRoot root, const std::string& key, const std::string& name);
// The string value, or empty when there is none (tests).
std::string ReadRegistryValue(eRegistryRoot root, const std::string& key, const std::string& name);

// The name of the thumbnail host program, beside the libraries.
inline constexpr const char* kThumbnailHostName = "tintora-thumbnailer";
// The entry's file name in the thumbnail service's folder.
inline constexpr const char* kThumbnailerEntryName = "tintora.thumbnailer";

// The ".thumbnailer" entry that runs the host in the library's folder (with --extractor for the
// extractor library) for painting files.
std::string ThumbnailerEntryText(const std::string& libraryPath, bool extractor);
// The folder the service looks in ($XDG_DATA_HOME/thumbnailers/), or empty when there is none.
std::string ThumbnailerFolder();
// Writes the entry text as the user's tintora.thumbnailer; E_FAIL when it cannot be written.
[[nodiscard]] HRESULT InstallThumbnailerEntry(const std::string& text);
// Removes the user's tintora.thumbnailer when it holds this text (an entry of the other library
// stays); S_OK also when there is none.
[[nodiscard]] HRESULT RemoveThumbnailerEntry(const std::string& text);

} // namespace com
