/*
 * Keeps the installed language source and answers its text id, or English while none is installed.
 */
#include "app/ui/panes/gInterfaceLanguage.h"

#include "framework/core/gTextIds.h"

namespace {
gInterfaceLanguageSource gSource = nullptr; // UI thread only
} // namespace

void gSetInterfaceLanguageSource(gInterfaceLanguageSource source) { gSource = source; }

int64_t gInterfaceLanguageTextId() { return gSource ? gSource() : kTextLanguageEnglish; }
