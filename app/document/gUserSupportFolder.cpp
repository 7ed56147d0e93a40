/*
 * Finds the user's support folder through a function the application can install with
 * gSetUserSupportFolderSource. When none is installed, or null was installed to reset it, the
 * lookup falls back to the user data folder with the maker's and the product's folders appended.
 */
#include "app/document/gUserSupportFolder.h"

#include "app/document/CPreferencesFile.h"
#include "framework/core/gCFolderRef.h"
#include "framework/core/gFileSystem.h"
#include "framework/core/gResult.h"

namespace {

// Null selects DefaultSupportFolder in gGetUserSupportFolder.
gUserSupportFolderSource gSource = nullptr;

// Without an application: the application-data folder, the maker's and the product's folders.
int32_t DefaultSupportFolder(gCFolderRef* out)
{
    if (int32_t rc = gGetUserDataFolder(out)) return rc;
    // An error from either append is returned at once, so out may be left pointing at a partly
    // built path.
    for (const char16_t* name : {CPreferencesFile::kMakerFolder, CPreferencesFile::kDefaultProductFolder})
        if (int32_t rc = out->AppendFolder(gCString(name))) return rc;
    return kResultSuccess;
}

} // namespace

void gSetUserSupportFolderSource(gUserSupportFolderSource source) { gSource = source; }

int32_t gGetUserSupportFolder(gCFolderRef* out)
{
    if (!out) return kResultBadParameter;
    return gSource ? gSource(out) : DefaultSupportFolder(out);
}
