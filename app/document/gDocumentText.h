#pragma once
// The document controller's texts from the application's string table.
#include <cstdint>

#include "framework/core/gCString.h"

// The text textId (its part-th part), or fallback when there is no application, the id is no text
// id or the table lacks the text.
gCString gDocumentText(int64_t textId, const char16_t* fallback, int32_t part = 0);
