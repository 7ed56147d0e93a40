#pragma once
// Reads the number a typed text begins with: blanks skipped, an optional sign, digits with an optional
// decimal point and an optional exponent; reading stops at the first other character. Texts that
// begin with no number read as 0, and values beyond the float range are held to its largest finite
// value, so that what the user types can always be converted further.
#include "framework/core/gCString.h"

float gParseDecimal(const gCString& text);
