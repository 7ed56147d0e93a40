#pragma once
// Ids of the application string table's texts that the start-up and the language menu use. Ids are
// unsigned 32-bit numbers; the string table keeps them as int32 bit patterns (gStartupTextId).
#include <cstdint>

inline constexpr int64_t kTextSplashTitle = 104;
inline constexpr int64_t kTextSecondFontFile = 4054; // names the second font's file in the Resources folder
inline constexpr int64_t kTextNewPaintingName = 3000000006;
inline constexpr int64_t kTextOpenFailed = 3000000020; // a dropped file could not be opened
inline constexpr int64_t kTextLanguageEnglish = 3000000038; // language names 3000000038 to 3000000052
inline constexpr int64_t kTextLanguageFrench = 3000000039;
inline constexpr int64_t kTextLanguageGerman = 3000000040;
inline constexpr int64_t kTextLanguageJapanese = 3000000044;
inline constexpr int64_t kTextLanguageChinese = 3000000046;
inline constexpr int64_t kTextMenuSeparator = 3000000083;
inline constexpr int64_t kTextCannotAskToSave = 3000000303;
inline constexpr int64_t kTextLanguageChangeFailed = 3000000441;
inline constexpr int64_t kTextSystemLanguageEntry = 3000000519;
inline constexpr int64_t kTextSystemLanguageNotice = 3000000520;
inline constexpr int64_t kTextNoDisplay = 3100003000; // the one line a start without a display prints
inline constexpr int64_t kTextErrorCaptionBase = 110000; // + result code: the error box's caption
inline constexpr int64_t kTextErrorBoxCaption = 3100000070; // the caption of an error report's box
inline constexpr int64_t kTextAllFiles = 3100000063;        // the file dialogs' all-files entry
inline constexpr int64_t kTextAllImageFiles = 3100000064;
inline constexpr int64_t kTextImageFormat = 3100000065;     // an image format's entry: "%1" the format

// The id as the string table and text lists keep it.
constexpr int32_t gStartupTextId(int64_t id) { return int32_t(uint32_t(id)); }

// The font that the second font file holds.
inline constexpr int32_t kSecondFontId = 4050;
// The language submenu's text list.
inline constexpr int32_t kLanguageListId = 54200;
// The help menu, whose last rows name languages.
inline constexpr int32_t kHelpMenuId = 8045;

// The program's own support address, support page and web site as its texts name them; a provider's
// values take their place (the texts of the string files must use exactly these).
inline constexpr const char16_t* kBuiltInSupportEmail = u"support@tintora.example";
inline constexpr const char16_t* kBuiltInSupportPage = u"https://support.tintora.example/";
inline constexpr const char16_t* kBuiltInWebSite = u"https://www.tintora.example/";
