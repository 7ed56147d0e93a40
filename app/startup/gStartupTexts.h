#pragma once
// Ids of the application string table's texts that the start-up and the language menu use. Ids are
// unsigned 32-bit numbers; the string table keeps them as int32 bit patterns (gStartupTextId).
#include <cstdint>

#include "framework/core/gTextIds.h"

// The id as the string table and text lists keep it.
constexpr int32_t gStartupTextId(int64_t id) { return int32_t(uint32_t(id)); }

// The font that the second font file holds.
inline constexpr int32_t kSecondFontId = 4050;
// The language submenu's text list.
inline constexpr int32_t kLanguageListId = 54200;
// The help menu, whose last rows name languages.
inline constexpr int32_t kHelpMenuId = 8045;

// The program's own support address, support page and web site as its texts name them; a provider's
// values take their place (the texts of the string files must use exactly these). The web site where
// help is found is the support page itself: one address, whichever text names it.
inline constexpr const char16_t* kBuiltInSupportEmail = u"support@tintora.example";
inline constexpr const char16_t* kBuiltInSupportPage = u"https://support.tintora.example/";
inline constexpr const char16_t* kBuiltInWebSite = kBuiltInSupportPage;
