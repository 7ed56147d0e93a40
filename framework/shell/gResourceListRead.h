#pragma once
// Shared steps of the list resources (image lists, text lists): the two leading int32 fields with
// their reports, and the bound on a count read from outside data.
#include <cstdint>

class gCStream;

// Reads the first field (exclusivity or flags) and the count; reports a failed read with code 23 and
// the field's text, and returns the read's code. A count that is negative, or larger than the bytes
// left in the file allow for entries of minEntryBytes each, is reported the same way and gives 23.
[[nodiscard]] int32_t gReadListHeader(gCStream* file, int32_t* first, int32_t* count, int32_t minEntryBytes);
