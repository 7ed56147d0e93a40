/*
 * Holds one optional observer for missing texts and one for missing resources. Each setter swaps
 * in the new observer and returns the old one so a caller can restore it. The note functions do
 * nothing while no observer is set.
 */
#include "framework/core/gLookupMissHooks.h"

namespace {

// Only the UI thread looks texts and resources up, so plain pointers do.
gStringMissObserver gStringObserver = nullptr;
gResourceMissObserver gResourceObserver = nullptr;

} // namespace

gStringMissObserver gSetStringMissObserver(gStringMissObserver observer)
{
    const gStringMissObserver previous = gStringObserver;
    gStringObserver = observer;
    return previous;
}

gResourceMissObserver gSetResourceMissObserver(gResourceMissObserver observer)
{
    const gResourceMissObserver previous = gResourceObserver;
    gResourceObserver = observer;
    return previous;
}

void gNoteStringMiss(const gStringMiss& miss)
{
    if (gStringObserver) gStringObserver(miss);
}

void gNoteResourceMiss(const gResourceMiss& miss)
{
    if (gResourceObserver) gResourceObserver(miss);
}
