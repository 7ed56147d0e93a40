/*
 * Reads the three variables afresh on every call, in order, so later changes are seen.
 */
#include "framework/platform/UserLocale.h"

#include <cstdlib>

namespace platform {

std::string UserLocaleName()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return {};
}

} // namespace platform
