#pragma once
// Observers of look-ups that find nothing: a text the string tables do not hold (the "%%" answer) and
// a resource that no file holds under the wanted type. Tests install them to audit the shipped
// resources; the program never does, so a miss costs one pointer test and nothing changes.
#include <cstdint>

class gCStream;
class gCString;

// A text look-up that missed: by id (name null), or by name (id 0). part is the part asked for; a
// text that exists but lacks that part is a miss too.
struct gStringMiss {
    int32_t id = 0;
    const gCString* name = nullptr;
    int32_t part = 0;
};

// A resource seek that failed: the type code wanted, the id (name null) or the name, the file
// searched and the seek's result code.
struct gResourceMiss {
    uint32_t type = 0;
    int32_t id = 0;
    const gCString* name = nullptr;
    const gCStream* file = nullptr;
    int32_t result = 0;
};

using gStringMissObserver = void (*)(const gStringMiss& miss);
using gResourceMissObserver = void (*)(const gResourceMiss& miss);

// Installs an observer (null removes it); the previous one is returned so a test can restore it.
gStringMissObserver gSetStringMissObserver(gStringMissObserver observer);
gResourceMissObserver gSetResourceMissObserver(gResourceMissObserver observer);

// Called by the look-ups themselves.
void gNoteStringMiss(const gStringMiss& miss);
void gNoteResourceMiss(const gResourceMiss& miss);
