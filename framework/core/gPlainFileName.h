#pragma once
// Reduces a name that came from a user or from the network to a plain file name that can be joined to
// a folder without leaving it.
#include <cstdint>

#include "framework/core/gCString.h"

// Keeps the last component (after the last '/', '\\' or ':'), without leading and trailing blanks.
// Refuses with 6 (kResultBadParameter, *plain left empty) an empty result, "." and "..", a name that
// starts with '.' (hidden) or '-' (read as an option), a name with a control character, and a name
// longer than kMaxNameBytes UTF-8 bytes (never cut). 0 with the name in *plain, or 5 when it cannot
// be copied.
[[nodiscard]] int32_t gPlainFileName(const gCString& name, gCString* plain);
