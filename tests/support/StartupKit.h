#pragma once
// The application object under test: a temporary program folder (with its Resources tree) and a
// temporary application-data folder, recorded message boxes, and an application whose system language
// the test picks. String files are written from (id, name, text) records.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/startup/CEKXApp.h"
#include "framework/core/gCBasePath.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/platform/ServiceSlot.h"
#include "framework/platform/Shell.h"
#include "tests/support/ResourceBytes.h"

namespace tztest {

struct StringRecord {
    uint32_t id = 0;
    std::u16string name;
    std::u16string text;
};

// The bytes of a string file holding the records in order.
inline Bytes StringFile(const std::vector<StringRecord>& records)
{
    Bytes out;
    for (const StringRecord& r : records) PutStringRecord(out, r.id, r.name, r.text);
    return out;
}

// The folders an application object sees: program folder <root>/program (Resources inside it) and
// application data <root>/data. The support folder is <root>/data/Quillmoor Labs/Tintora 2/.
class StartupFolders {
public:
    StartupFolders() : dir_("startup")
    {
        std::filesystem::create_directories(Program());
        std::filesystem::create_directories(dir_.Path() / "data");
        gCPathBases::SetProgramFolder(gCString::FromUtf8(Program().string() + "/"));
        shell_.executableFolder = Program().string() + "/";
        shell_.appDataFolder = (dir_.Path() / "data").string() + "/";
    }
    ~StartupFolders() { gCPathBases::Reset(); }

    std::filesystem::path Program() const { return dir_.Path() / "program"; }
    std::filesystem::path ResourcesFolder() const { return Program() / "Resources"; }
    std::filesystem::path Support() const { return dir_.Path() / "data" / "Quillmoor Labs" / "Tintora 2"; }
    // Writes a file below the Resources folder ("Languages/DE/system.gsf").
    std::string PutResource(const std::string& relative, const Bytes& bytes) const
    {
        return dir_.Put("program/Resources/" + relative, bytes);
    }
    std::string PutSupport(const std::string& name, const Bytes& bytes) const
    {
        return dir_.Put("data/Quillmoor Labs/Tintora 2/" + name, bytes);
    }
    // A language folder with a system.gsf that names the language and its restart notice.
    void PutLanguage(const std::string& code, const std::u16string& name, const std::u16string& notice) const
    {
        PutResource("Languages/" + code + "/system.gsf",
                    StringFile({{1, u"TZ3_StringFileLanguage", name}, {2, u"TZ3_LanguageChangeNotification", notice}}));
    }
    platform::FakeShell& Shell() { return shell_; }
    platform::RecordingMessageBoxes& Boxes() { return boxes_; }
    const TempDir& Dir() const { return dir_; }

private:
    TempDir dir_;
    platform::FakeShell shell_;
    platform::ScopedService<platform::Shell> shellScope_{shell_};
    platform::RecordingMessageBoxes boxes_;
    platform::ScopedService<platform::MessageBoxes> boxesScope_{boxes_};
};

// The application object with its protected members opened up and the system language injected
// (an index of the language table: English 0 ... Korean 15, -1 for any other).
class StartupApp : public CEKXApp {
public:
    using CEKXApp::backbone;
    using CEKXApp::languageCode;
    using CEKXApp::languageFolders;
    using CEKXApp::layerClipboardFormat;
    using CEKXApp::networkPolling;

    int32_t GetUserLanguage() override
    {
        ++userLanguageAsked;
        return userLanguage;
    }

    int32_t userLanguage = 0;
    int32_t userLanguageAsked = 0;
};

} // namespace tztest
