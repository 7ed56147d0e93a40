/*
 * Passes on a nonzero ReadBytes result; otherwise fails with kResultReadWriteFailed unless the
 * position advanced by exactly n.
 */
#include "framework/imaging/gReadExact.h"

#include "framework/core/gCStream.h"
#include "framework/core/gResult.h"

int32_t gReadExact(gCStream* stream, void* destination, uint32_t n)
{
    const int64_t before = stream->GetPosition();
    if (int32_t rc = stream->ReadBytes(destination, n)) return rc;
    return stream->GetPosition() - before == int64_t(n) ? kResultSuccess : kResultReadWriteFailed;
}
