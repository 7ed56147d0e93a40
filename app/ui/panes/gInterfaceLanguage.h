#pragma once
// The interface language as the panes need it (per-language text placement): the language-name
// text id of the current language. The application installs the source once it knows the language;
// until then (and in tools and tests without one) the interface is English.
#include <cstdint>

constexpr int64_t kLanguageEnglishText = 3000000038;
constexpr int64_t kLanguageJapaneseText = 3000000044;
constexpr int64_t kLanguageChineseText = 3000000046;

using gInterfaceLanguageSource = int64_t (*)();

// Null goes back to English.
void gSetInterfaceLanguageSource(gInterfaceLanguageSource source);
int64_t gInterfaceLanguageTextId();
