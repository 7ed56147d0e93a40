/*
 * Gathers what an update request reports about the installed program. A local string table is
 * loaded from the system string file, and the version file is merged into it; the version, build
 * and application texts are then looked up by name. The language name comes from the application's
 * own string table instead.
 */
#include "app/updater/gVersionInfo.h"

#include "framework/core/gCBasePath.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gFileSystem.h"
#include "framework/core/gResult.h"
#include "framework/shell/CAppBase.h"

namespace {

constexpr const char16_t* kSystemStringFile = u"Resources:system.gsf";
constexpr const char16_t* kVersionStringFile = u"Resources:version.gsf";
constexpr const char16_t* kVersionKey = u"TZ_VersionString";
constexpr const char16_t* kBuildKey = u"TZ_BuildString";
constexpr const char16_t* kApplicationKey = u"TZ_ApplicationString";
constexpr const char16_t* kPlatformName = u"Linux";

} // namespace

int32_t gReadVersionInfo(VersionInfo* info)
{
    if (!info) return kResultBadParameter;
    gCStringTable table;
    table.keepNames = kStringTableKeepNames;
    // A missing system file gives the generic failure rather than the loader's code.
    if (!gRelativeFileExists(gCString(kSystemStringFile), kPathBaseProgram)) return kResultGenericFailure;
    if (int32_t rc = table.LoadFile(gCString(kSystemStringFile))) return rc;
    // Both files' texts land in one table, so the name lookups below can find keys from either
    // file.
    if (int32_t rc = table.MergeFile(gCString(kVersionStringFile), 1)) return rc;

    const CAppBase* app = CAppBase::Get();
    info->language = app ? app->GetString(int32_t(uint32_t(kTextLanguageName)), 0) : gCString(kStringTableMiss);
    // Without its own name the language cannot be told to the server at all.
    if (gIsMissingText(info->language)) return kResultResourceNotFound;
    if (info->language.IsEmpty()) return kResultGenericFailure;
    // The build is never checked, so a file without that key still succeeds with whatever the
    // lookup returns.
    info->build = table.GetStringByName(gCString(kBuildKey));
    info->version = table.GetStringByName(gCString(kVersionKey));
    if (info->version.IsEmpty()) return kResultGenericFailure;
    info->application = table.GetStringByName(gCString(kApplicationKey));
    if (info->application.IsEmpty()) return kResultGenericFailure;
    info->platform = kPlatformName;
    return kResultSuccess;
}
