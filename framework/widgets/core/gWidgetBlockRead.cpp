/*
 * Reads fields of a widget data block. Every numeric read goes through gReadBlockWord, which
 * refuses fewer than four remaining bytes, and the typed wrappers report a failure with the
 * caller's text before returning its code.
 */
#include "framework/widgets/core/gWidgetBlockRead.h"

#include <bit>

#include "framework/core/gCStream.h"
#include "framework/core/gCString.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"

int32_t gReadBlockString(gCStream* block, gCString* out)
{
    if (int32_t rc = block->ReadLine(out)) return rc;
    // Writers store one extra unit before the terminator.
    if (out->Length() > 0) out->Delete(out->Length() - 1, 1);
    return kResultSuccess;
}

int32_t gReadBlockWord(gCStream* block, uint32_t* out)
{
    const int64_t position = block->GetPosition();
    // A negative position fails too; length 10 at position 7 leaves 3 bytes and fails.
    if (position < 0 || block->GetLength() - position < 4) return kResultReadWriteFailed;
    return block->ReadUInt32(out);
}

int32_t gReadBlockInt(gCStream* block, int32_t* out, const char* failure)
{
    uint32_t word = 0;
    const int32_t rc = gReadBlockWord(block, &word);
    if (!rc) *out = int32_t(word);
    if (rc) gReportError(kResultResourceRead, failure);
    return rc;
}

int32_t gReadBlockUInt(gCStream* block, uint32_t* out, const char* failure)
{
    const int32_t rc = gReadBlockWord(block, out);
    if (rc) gReportError(kResultResourceRead, failure);
    return rc;
}

int32_t gReadBlockFloat(gCStream* block, float* out, const char* failure)
{
    uint32_t word = 0;
    const int32_t rc = gReadBlockWord(block, &word);
    // bit_cast keeps the word's bits as the float, no numeric conversion.
    if (!rc) *out = std::bit_cast<float>(word);
    if (rc) gReportError(kResultResourceRead, failure);
    return rc;
}
