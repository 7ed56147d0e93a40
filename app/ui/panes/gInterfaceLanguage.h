#pragma once
// The interface language as the panes need it (per-language text placement): the language-name
// text id of the current language. The application installs the source once it knows the language;
// until then (and in tools and tests without one) the interface is English.
#include <cstdint>

#include "framework/core/gTextIds.h"

using gInterfaceLanguageSource = int64_t (*)();

// Null goes back to English.
void gSetInterfaceLanguageSource(gInterfaceLanguageSource source);
int64_t gInterfaceLanguageTextId();
