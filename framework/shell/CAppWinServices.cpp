// CAppWin's clipboard, settings and language operations.
#include <climits>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImageBase.h"
#include "framework/imaging/gImageFile.h"
#include "framework/platform/Clipboard.h"
#include "framework/platform/Settings.h"
#include "framework/platform/UserLocale.h"
#include "framework/shell/CAppWin.h"
#include "framework/shell/gClipboardBitmap.h"

namespace {

// A TIFF block this short holds no image.
constexpr size_t kMinTiffBlockBytes = 16;

// The settings store is read first and the text is converted into a local string, so *out changes
// only on success; a failed read, a value that is not a string, or bytes that do not convert all
// give kResultPreferenceFailed.
int32_t ReadString(platform::eSettingsHive hive, const gCString& key, const gCString& name, gCString* out)
{
    platform::SettingValue value;
    if (platform::Settings::Get().Read(hive, key.ToUtf8(), name.ToUtf8(), &value) != 0 ||
        value.type != platform::kSettingString) {
        return kResultPreferenceFailed;
    }
    gCString text;
    if (text.SetUtf8(std::string_view(reinterpret_cast<const char*>(value.data.data()), value.data.size())) != 0)
        return kResultPreferenceFailed;
    *out = text;
    return kResultSuccess;
}

// A number is exactly four bytes, lowest first. For example, bytes 2C 01 00 00 give 300, and FF FF
// FF FF give -1. Any other length fails, leaving *out untouched.
int32_t ReadNumber(platform::eSettingsHive hive, const gCString& key, const gCString& name, int32_t* out)
{
    platform::SettingValue value;
    if (platform::Settings::Get().Read(hive, key.ToUtf8(), name.ToUtf8(), &value) != 0 ||
        value.type != platform::kSettingNumber || value.data.size() != 4) {
        return kResultPreferenceFailed;
    }
    const std::vector<uint8_t>& d = value.data;
    *out = int32_t(uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24);
    return kResultSuccess;
}

// The UTF-8 bytes are stored without a terminating zero; ReadString reads them back by the value's
// size.
int32_t WriteString(platform::eSettingsHive hive, const gCString& key, const gCString& name, const gCString& text)
{
    const std::string utf8 = text.ToUtf8();
    const platform::SettingValue value{platform::kSettingString, std::vector<uint8_t>(utf8.begin(), utf8.end())};
    return platform::Settings::Get().Write(hive, key.ToUtf8(), name.ToUtf8(), value) == 0 ? kResultSuccess
                                                                                           : kResultPreferenceFailed;
}

// This is the inverse of ReadNumber. Casting to unsigned keeps the bits, so -1 is stored as FF FF
// FF FF and reads back as -1.
int32_t WriteNumber(platform::eSettingsHive hive, const gCString& key, const gCString& name, int32_t number)
{
    const uint32_t v = uint32_t(number);
    const platform::SettingValue value{platform::kSettingNumber,
                                       {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}};
    return platform::Settings::Get().Write(hive, key.ToUtf8(), name.ToUtf8(), value) == 0 ? kResultSuccess
                                                                                           : kResultPreferenceFailed;
}

} // namespace

// Any clipboard result other than kClipboardOk is reported as kResultCreateFailed.
int32_t CAppWin::SetClipboardText(gCString text)
{
    return platform::Clipboard::Get().SetText(text.ToUtf8()) == platform::kClipboardOk ? kResultSuccess
                                                                                         : kResultCreateFailed;
}

bool CAppWin::IsClipboardFormatAvailable(uint32_t format)
{
    return format != 0 && platform::Clipboard::Get().HasFormat(format);
}

// Format 0 is refused before the clipboard is touched. The block is moved into a set that holds
// only this one format.
int32_t CAppWin::SetClipboardBlock(uint32_t format, std::vector<uint8_t> block)
{
    if (format == 0) return kResultBadParameter;
    platform::Clipboard::Blocks blocks;
    blocks[format] = std::move(block);
    return platform::Clipboard::Get().SetBlocks(std::move(blocks)) == platform::kClipboardOk ? kResultSuccess
                                                                                              : kResultCreateFailed;
}

// When the clipboard has nothing in this format, the result is kResultHandled rather than an
// error, so callers can tell an empty clipboard from a failing one.
int32_t CAppWin::GetClipboardBlock(uint32_t format, std::vector<uint8_t>* out)
{
    if (!out || format == 0) return kResultBadParameter;
    const int32_t rc = platform::Clipboard::Get().GetBlock(format, out);
    if (rc == platform::kClipboardNoData) return kResultHandled;
    return rc == platform::kClipboardOk ? kResultSuccess : kResultCreateFailed;
}

// This uses the same mapping as GetClipboardBlock: no text gives kResultHandled, and any other
// clipboard failure gives kResultCreateFailed.
int32_t CAppWin::GetClipboardText(gCString* out)
{
    std::string utf8;
    const int32_t rc = platform::Clipboard::Get().GetText(&utf8);
    if (rc == platform::kClipboardNoData) return kResultHandled;
    if (rc != platform::kClipboardOk) return kResultCreateFailed;
    gCString text;
    if (text.SetUtf8(utf8) == 0) *out = text; // without memory for the copy the out string stays
    return kResultSuccess;
}

// An error from encoding the bitmap is returned as it is, and the clipboard is then left
// unchanged.
int32_t CAppWin::SetClipboardImage(CImageBase* image)
{
    std::vector<uint8_t> block;
    if (int32_t rc = gWriteClipboardBitmap(image, &block)) return rc;
    platform::Clipboard::Blocks blocks;
    blocks[platform::kClipboardBitmap] = std::move(block);
    return platform::Clipboard::Get().SetBlocks(std::move(blocks)) == platform::kClipboardOk ? kResultSuccess
                                                                                              : kResultCreateFailed;
}

// TIFF is tried before the bitmap format whenever both are offered. Only an outright clipboard
// failure is an error; a null target, missing data or an unusable block give kResultHandled.
int32_t CAppWin::GetClipboardImage(CImageBase* target)
{
    if (!target) return kResultHandled;
    platform::Clipboard& clipboard = platform::Clipboard::Get();
    std::vector<uint8_t> block;
    if (clipboard.HasFormat(platform::kClipboardTiff)) {
        const int32_t rc = clipboard.GetBlock(platform::kClipboardTiff, &block);
        if (rc == platform::kClipboardFailed) return kResultCreateFailed;
        // A block of 16 bytes is refused and one of 17 bytes is accepted. The upper bound keeps
        // the size within the int32_t that gCOSMemBlock takes.
        if (rc != platform::kClipboardOk || block.size() <= kMinTiffBlockBytes || block.size() > size_t(INT32_MAX))
            return kResultHandled;
        gCOSMemBlock file(block.data(), int32_t(block.size()));
        return gLoadClipboardPicture(&file, target);
    }
    if (clipboard.HasFormat(platform::kClipboardBitmap)) {
        const int32_t rc = clipboard.GetBlock(platform::kClipboardBitmap, &block);
        if (rc == platform::kClipboardFailed) return kResultCreateFailed;
        if (rc != platform::kClipboardOk) return kResultHandled;
        return gReadClipboardBitmap(block.data(), block.size(), target);
    }
    return kResultHandled;
}

// Each of the settings methods below only picks the hive and the kind of value. The type checks
// and the byte order live in the helpers above.
int32_t CAppWin::GetMachineRegString(const gCString& key, const gCString& name, gCString* out)
{
    return ReadString(platform::kHiveMachine, key, name, out);
}
int32_t CAppWin::GetMachineRegValue(const gCString& key, const gCString& name, int32_t* out)
{
    return ReadNumber(platform::kHiveMachine, key, name, out);
}
int32_t CAppWin::SetMachineRegString(const gCString& key, const gCString& name, const gCString& value)
{
    return WriteString(platform::kHiveMachine, key, name, value);
}
int32_t CAppWin::SetMachineRegValue(const gCString& key, const gCString& name, int32_t value)
{
    return WriteNumber(platform::kHiveMachine, key, name, value);
}
int32_t CAppWin::GetUserRegString(const gCString& key, const gCString& name, gCString* out)
{
    return ReadString(platform::kHiveUser, key, name, out);
}
int32_t CAppWin::GetUserRegValue(const gCString& key, const gCString& name, int32_t* out)
{
    return ReadNumber(platform::kHiveUser, key, name, out);
}
int32_t CAppWin::SetUserRegString(const gCString& key, const gCString& name, const gCString& value)
{
    return WriteString(platform::kHiveUser, key, name, value);
}
int32_t CAppWin::SetUserRegValue(const gCString& key, const gCString& name, int32_t value)
{
    return WriteNumber(platform::kHiveUser, key, name, value);
}

int32_t CAppWin::GetUserLanguage() { return gLanguageIndexFromLocale(platform::UserLocaleName()); }

// For example, "pt_BR.UTF-8" gives language "pt" and region "BR", hence 13. "de.UTF-8" has no
// region and gives 2. "C" or an empty name gives -1.
int32_t gLanguageIndexFromLocale(std::string_view locale)
{
    // "ll_RR.codeset@modifier": the language, then the region.
    const size_t languageEnd = locale.find_first_of("_-.@");
    // With no separator at all, languageEnd is npos and substr takes the whole name as the
    // language.
    const std::string_view language = locale.substr(0, languageEnd);
    std::string_view region;
    // A region is read only after '_' or '-'. After '.' or '@' the region stays empty. For
    // "zh-Hant@x" the region is cut at '@' to "Hant".
    if (languageEnd != std::string_view::npos && (locale[languageEnd] == '_' || locale[languageEnd] == '-')) {
        region = locale.substr(languageEnd + 1);
        region = region.substr(0, region.find_first_of(".@"));
    }
    struct Entry {
        std::string_view language;
        int32_t index;
    };
    static constexpr Entry kPlain[] = {{"en", 0}, {"fr", 1}, {"de", 2}, {"it", 3}, {"nl", 5}, {"ru", 6},
                                       {"ja", 9}, {"el", 10}, {"tr", 11}, {"ko", 15}};
    // Matching is exact and case-sensitive, so "EN_US" matches nothing here and ends at -1.
    for (const Entry& e : kPlain) {
        if (language == e.language) return e.index;
    }
    // Spain's Spanish, Brazil's Portuguese and the traditional Chinese script have folders of their own.
    if (language == "es") return region == "ES" ? 4 : 14;
    if (language == "pt") return region == "BR" ? 13 : 12;
    // "zh_TW", "zh_HK", "zh_MO" and "zh-Hant" give 8. "zh_CN", or "zh" with no region, gives 7.
    if (language == "zh") return region == "TW" || region == "HK" || region == "MO" || region == "Hant" ? 8 : 7;
    return -1;
}
