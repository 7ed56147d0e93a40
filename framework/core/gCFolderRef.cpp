#include "framework/core/gCFolderRef.h"

#include <string_view>

#include "framework/core/gFileSystem.h"
#include "framework/core/gNativePath.h"
#include "framework/core/gResult.h"
#include "framework/platform/Shell.h"

namespace {

bool EndsWithSeparator(const gCString& text)
{
    return !text.IsEmpty() && gIsPathSeparator(text.At(text.Length() - 1));
}

// Appends one unit; false when the text could not grow.
bool AppendUnit(gCString& text, char16_t unit) { return text.AppendUnits(&unit, 1) == kResultSuccess; }

} // namespace

gCFolderRef::gCFolderRef() : gCBasePath(gCString(), kPathKindFolder) {}

gCFolderRef& gCFolderRef::operator=(const gCBasePath& source)
{
    const gCString full = source.GetFullPath();
    kind_ = source.Kind();
    if (!full.IsEmpty() || !source.IsSet()) StoreText(full); // out of memory: the old text stays
    return *this;
}

bool gCFolderRef::Exists() const { return gFolderExists(this); }

int32_t gCFolderRef::Create()
{
    if (Exists()) return kResultSuccess;
    gCFolderRef parent;
    if (int32_t code = GetParentFolder(&parent)) return code;
    (void)parent.Create(); // up to the first existing ancestor; a failure shows below
    // UTF-8 on-disk names: any name the file system takes can be made, not only 8-bit ones.
    return platform::Shell::Get().MakeFolder(gNativePath(GetFullPath())) ? kResultSuccess : kResultCreateFailed;
}

int32_t gCFolderRef::SetPath(gCString text)
{
    if (!text.IsEmpty() && !EndsWithSeparator(text) && !AppendUnit(text, gPathSeparatorOf(text)))
        return kResultSuccess; // out of memory: the old text stays
    StoreText(text);
    return kResultSuccess;
}

int32_t gCFolderRef::SetRelative(gCString text, int32_t base)
{
    gCString baseText;
    if ((base != kPathBaseProgram ? gGetSupportFolderText(&baseText) : gGetProgramFolderText(&baseText)) != kResultSuccess)
        return kResultSuccess; // out of memory: the old text stays
    const char16_t separator = gPathSeparatorOf(baseText);

    text.ReplaceChar(u':', separator);
    if (!text.IsEmpty() && !EndsWithSeparator(text) && !AppendUnit(text, separator)) return kResultSuccess;
    if (!text.IsEmpty() && gIsPathSeparator(text.At(0)) && EndsWithSeparator(baseText))
        baseText = baseText.Left(baseText.Length() - 1);
    const int32_t expected = baseText.Length() + text.Length();
    gCString joined = baseText + text;
    if (joined.Length() != expected) return kResultSuccess;
    return SetPath(joined);
}

int32_t gCFolderRef::AppendFolder(gCString sub)
{
    if (sub.IsEmpty()) return kResultSuccess;
    std::u16string_view view = sub.View();
    while (!view.empty() && view.front() == u':') view.remove_prefix(1);
    while (!view.empty() && view.back() == u':') view.remove_suffix(1);

    gCString full = GetFullPath();
    if (full.Length() != path_.Length()) return kResultSuccess; // out of memory: the old text stays
    const char16_t separator = gPathSeparatorOf(full);
    gCString inner;
    if (inner.SetUnits(view.data(), int32_t(view.size())) != kResultSuccess) return kResultSuccess;
    inner.ReplaceChar(u':', separator);

    if (!full.IsEmpty() && !EndsWithSeparator(full) && !AppendUnit(full, separator)) return kResultSuccess;
    if (full.Append(inner) != kResultSuccess) return kResultSuccess;
    return SetPath(full);
}

gCString gCFolderRef::GetName() const
{
    if (!IsSet()) return gCString();
    gCString full = GetFullPath();
    // Either separator ends a name here: folders below a '/' text are as common as '\\' ones.
    std::u16string_view view = full.View();
    if (!view.empty() && gIsPathSeparator(view.back())) view.remove_suffix(1);
    const size_t last = view.find_last_of(u"\\/");
    // A backslash at the very start bounds no name (a drive-less \Docs\ has none, like C:\); a '/'
    // root does (/home/ names home).
    if (last == std::u16string_view::npos || (last == 0 && view[0] == u'\\')) return gCString();
    gCString name;
    (void)name.SetUnits(view.data() + last + 1, int32_t(view.size() - last - 1));
    return name;
}

void gCFolderRef::GetFileRef(gCString name, gCFPath* out) const
{
    gCString full = GetFullPath();
    const int32_t expected = full.Length() + name.Length();
    if (full.Append(name) != kResultSuccess || full.Length() != expected) return;
    (void)out->SetPathString(full);
}

int32_t gCFolderRef::GetParentFolder(gCFolderRef* out) const
{
    const gCString parent = GetDriveText() + GetParentText();
    if (parent.Length() < GetFullPath().Length() - 1) {
        (void)out->SetFolder(parent);
        return kResultSuccess;
    }
    return kResultHandled;
}

gCString gCFolderRef::GetDriveText() const
{
    if (!IsSet()) return gCString();
    gCString drive;
    if (gSplitFolderPath(GetFullPath(), &drive, nullptr) != kResultSuccess) return gCString();
    return drive;
}

gCString gCFolderRef::GetParentText() const
{
    if (!IsSet()) return gCString();
    gCString parent;
    if (gSplitFolderPath(GetFullPath(), nullptr, &parent) != kResultSuccess) return gCString();
    return parent;
}

int32_t gSplitFolderPath(gCString folder, gCString* drive, gCString* parent)
{
    if (folder.IsEmpty()) return kResultBadParameter;
    if (EndsWithSeparator(folder)) folder = folder.Left(folder.Length() - 1);
    return gSplitPath(folder, drive, parent, nullptr, nullptr);
}
