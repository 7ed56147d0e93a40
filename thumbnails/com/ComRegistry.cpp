/*
 * Turns registration into writes to the settings store and a thumbnailer entry file. KeyOf maps
 * each registry root to a key in the machine hive, and settings error codes become result codes.
 * The entry text names the host program that sits beside the library. Removal deletes the entry
 * file only when it still holds exactly that text.
 */
#include "thumbnails/com/ComRegistry.h"

#include <sstream>

#include "framework/platform/Settings.h"
#include "framework/platform/Shell.h"
#include "thumbnails/com/ComFiles.h"

namespace com {

namespace {

constexpr const char* kMimeType = "application/x-tintora-painting";

std::string KeyOf(eRegistryRoot root, const std::string& key)
{
    // A classes-root key such as CLSID\X becomes Software\Classes\CLSID\X; local-machine keys are
    // used as given.
    return root == kClassesRoot ? "Software\\Classes\\" + key : key;
}

// A nonzero code such as 2 becomes 0x80070002, which is kNotFound, while 0 stays S_OK.
HRESULT ResultOf(int32_t settingsCode) { return HResultFromError(settingsCode); }

// A path as one argument of an Exec line: quoted when it holds anything beyond plain characters.
std::string ExecArgument(const std::string& path)
{
    // An empty path is never plain, so it comes out as a quoted empty string.
    bool plain = !path.empty();
    for (char c : path) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '/' || c == '.' || c == '_' || c == '-' || c == '+';
        if (!ok) plain = false;
    }
    if (plain) return path;
    std::string quoted = "\"";
    for (char c : path) {
        // Inside quotes the entry format escapes these; '%' is doubled as it opens a field code.
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += "\\\\";
        // For example, 50%.png comes out as "50%%.png", inside quotes.
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

// The folder of a path, without its final '/'.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // A path with no slash gives an empty folder, so the entry then points at
    // /tintora-thumbnailer.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

HRESULT WriteRegistryEntries(const std::vector<RegistryEntry>& entries)
{
    platform::Settings& settings = platform::Settings::Get();
    for (const RegistryEntry& e : entries) {
        platform::SettingValue value;
        value.type = platform::kSettingString;
        value.data.assign(e.value.begin(), e.value.end());
        // Stops at the first write that returns a nonzero code; the entries written before it stay
        // written.
        if (int32_t rc = settings.Write(platform::kHiveMachine, KeyOf(e.root, e.key), e.name, value))
            return ResultOf(rc);
    }
    return S_OK;
}

HRESULT RemoveRegistryKey(eRegistryRoot root, const std::string& key)
{
    return ResultOf(platform::Settings::Get().RemoveKey(platform::kHiveMachine, KeyOf(root, key)));
}

HRESULT RemoveRegistryValue(eRegistryRoot root, const std::string& key, const std::string& name)
{
    return ResultOf(platform::Settings::Get().RemoveValue(platform::kHiveMachine, KeyOf(root, key), name));
}

std::string ReadRegistryValue(eRegistryRoot root, const std::string& key, const std::string& name)
{
    platform::SettingValue value;
    if (platform::Settings::Get().Read(platform::kHiveMachine, KeyOf(root, key), name, &value) != 0) return {};
    return std::string(value.data.begin(), value.data.end());
}

std::string ThumbnailerEntryText(const std::string& libraryPath, bool extractor)
{
    const std::string folder = FolderOf(libraryPath);
    std::ostringstream text;
    text << "[Thumbnailer Entry]\n"
         << "TryExec=" << ExecArgument(folder + "/" + kThumbnailHostName) << "\n"
         << "Exec=" << ExecArgument(folder + "/" + kThumbnailHostName) << (extractor ? " --extractor" : "")
         << " -s %s %i %o\n"
         << "MimeType=" << kMimeType << ";\n";
    return text.str();
}

std::string ThumbnailerFolder()
{
    std::string data;
    if (!platform::Shell::Get().AppDataFolder(&data)) return {};
    // The data folder is joined with no separator added, so its own text has to end the folder
    // name.
    return data + "thumbnailers/";
}

HRESULT InstallThumbnailerEntry(const std::string& text)
{
    const std::string folder = ThumbnailerFolder();
    if (folder.empty() || !platform::Shell::Get().MakeFolderPath(folder)) return E_FAIL;
    return WriteWholeFile(folder + kThumbnailerEntryName, text) ? S_OK : E_FAIL;
}

HRESULT RemoveThumbnailerEntry(const std::string& text)
{
    const std::string folder = ThumbnailerFolder();
    if (folder.empty()) return S_OK;
    const std::string target = folder + kThumbnailerEntryName;
    std::string present;
    // The read limit is the text's own size, so a longer file fails to read. Like a missing or
    // different file, it is left alone and S_OK is returned.
    if (!ReadWholeFile(target, int64_t(text.size()), &present) || present != text) return S_OK;
    return platform::Shell::Get().DeleteFile(target) ? S_OK : E_FAIL;
}

} // namespace com
