/*
 * Splits and composes UTF-16 path texts, keeps the two process-wide base folders, and builds the
 * path classes on top of them. Path objects store text through StoreText, which keeps the old text
 * when a copy cannot be made. Each gCFPath editor reads the text (for a gCFRelative, the relative
 * text), splits it with gSplitPath, replaces one part, composes the result with gMakePath and
 * stores it with SetPathString; gMakePath refuses over-long results. Queries split GetFullPath, so
 * a relative path is answered from its base folder joined to its text. Both base folders live in
 * one function-local static that starts unset, and an unset folder resolves to the executable's
 * folder.
 */
#include "framework/core/gCBasePath.h"

#include <cstdio>
#include <string_view>

#include "framework/core/gCFolderRef.h"
#include "framework/core/gFileSystem.h"
#include "framework/core/gFileTypes.h"
#include "framework/core/gResult.h"
#include "framework/platform/Shell.h"

namespace {

// Builds a string from a view for gSplitPath's outputs; the result of SetUnits is not checked.
gCString Units(std::u16string_view text)
{
    gCString out;
    (void)out.SetUnits(text.data(), int32_t(text.size()));
    return out;
}

// Appends; a failed growth leaves a shorter text, which the callers' length checks or the file
// system then refuse, never a cut part stored as if whole.
bool AppendView(gCString& to, std::u16string_view text)
{
    return to.AppendUnits(text.data(), int32_t(text.size())) == kResultSuccess;
}

// UTF-8 length of a UTF-16 text (an unpaired surrogate counts as the 3 bytes of its replacement).
size_t Utf8Bytes(std::u16string_view text)
{
    size_t bytes = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t u = text[i];
        if (u < 0x80) bytes += 1;
        else if (u < 0x800) bytes += 2;
        else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            bytes += 4;
            ++i;
        } else bytes += 3;
    }
    return bytes;
}

// Decimal text of a result code, which the queries return when a split fails; 16 bytes hold any
// int32 with its sign.
gCString DecimalText(int32_t code)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(code));
    return gCString::FromNarrow(text);
}

// Each folder text has a flag that says whether it was set; an unset folder is not cached but
// resolves to the executable's folder at every read.
struct BaseFolders {
    gCString program;
    gCString support;
    bool programSet = false;
    bool supportSet = false;
};

BaseFolders& Bases()
{
    // Built on the first call, so every caller gets the same record without any initialization
    // order to keep.
    static BaseFolders bases;
    return bases;
}

gCString ExecutableFolderText()
{
    return gCString::FromUtf8(platform::Shell::Get().ExecutableFolder());
}

} // namespace

// ---- separators, splitting and composing -------------------------------------------------------------

char16_t gPathSeparatorOf(const gCString& text)
{
    // Any '/' anywhere makes '/' the separator; a text with none, the empty text included, gets
    // '\\'.
    return text.View().find(u'/') != std::u16string_view::npos ? u'/' : u'\\';
}

int32_t gSplitPath(gCString path, gCString* drive, gCString* folder, gCString* name, gCString* extension)
{
    // The empty text is the only failure; the outputs are emptied only after this check, so on
    // failure they keep their old values.
    if (path.IsEmpty()) return kResultBadParameter;
    for (gCString* out : {drive, folder, name, extension})
        if (out) out->Free();

    const std::u16string_view text = path.View();
    size_t folderStart = 0;
    // A drive is recognized only by ':' as the second unit, as in "C:".
    if (text.size() >= 2 && text[1] == u':') folderStart = 2;
    const size_t lastSeparator = text.find_last_of(u"\\/");
    // A separator inside the drive part does not count; with no separator, the name starts right
    // after the drive.
    const size_t nameStart = (lastSeparator == std::u16string_view::npos || lastSeparator < folderStart)
                                 ? folderStart
                                 : lastSeparator + 1;
    const std::u16string_view fileName = text.substr(nameStart);
    // "C:\a\b.tar.gz" gives drive "C:", folder "\a\", name "b.tar" and extension ".gz", because
    // the last dot wins. A name starting with a dot, such as ".cfg", gives an empty name and the
    // whole text as extension.
    const size_t dot = fileName.rfind(u'.');
    const size_t nameLength = dot == std::u16string_view::npos ? fileName.size() : dot;

    if (drive) *drive = Units(text.substr(0, folderStart));
    if (folder) *folder = Units(text.substr(folderStart, nameStart - folderStart));
    if (name) *name = Units(fileName.substr(0, nameLength));
    if (extension) *extension = Units(fileName.substr(nameLength));
    return kResultSuccess;
}

gCString gMakePath(gCString drive, gCString folder, gCString name, gCString extension)
{
    // A quick refusal on the raw part lengths, summed in 64 bits so four large lengths cannot
    // overflow. The exact check after composing also counts the added ':', separator and dot.
    const int64_t parts = int64_t(drive.Length()) + folder.Length() + name.Length() + extension.Length();
    if (parts > kMaxPathLength) return gCString();

    gCString out;
    bool whole = true;
    if (!drive.IsEmpty()) {
        // Only the drive's first unit is used, followed by ':', so "C" and "C:" both give "C:".
        const char16_t letter[2] = {drive.At(0), u':'};
        whole &= AppendView(out, std::u16string_view(letter, 2));
    }
    if (!folder.IsEmpty()) {
        whole &= AppendView(out, folder.View());
        // A folder without a trailing separator gets one in its own style: a/b becomes a/b/, while
        // ab becomes ab\.
        if (!gIsPathSeparator(folder.At(folder.Length() - 1))) {
            const char16_t separator = gPathSeparatorOf(folder);
            whole &= AppendView(out, std::u16string_view(&separator, 1));
        }
    }
    // Where the file name starts; the byte limit below counts only the name and extension.
    const int32_t fileNameStart = out.Length();
    whole &= AppendView(out, name.View());
    if (!extension.IsEmpty()) {
        // An extension without its dot gets one: name "r" and extension "txt" give "r.txt".
        if (extension.At(0) != u'.') whole &= AppendView(out, u".");
        whole &= AppendView(out, extension.View());
    }
    // A failed append or a result over kMaxPathLength both give the empty text, which the editors
    // report as a bad parameter.
    if (!whole || out.Length() > kMaxPathLength) return gCString();
    // A name of 100 'é' units is 200 UTF-8 bytes and passes with ".txt" (204 bytes); 130 of them
    // make 264 bytes and are refused.
    if (Utf8Bytes(out.View().substr(size_t(fileNameStart))) > size_t(kMaxNameBytes)) return gCString();
    return out;
}

// ---- base folders -------------------------------------------------------------------------------------

void gCPathBases::SetProgramFolder(const gCString& folder)
{
    BaseFolders& bases = Bases();
    // The flag is set only when the copy succeeded; after a failed copy the flag stays as it was.
    if (bases.program.Assign(folder) == kResultSuccess) bases.programSet = true;
}

void gCPathBases::SetSupportFolder(const gCString& folder)
{
    BaseFolders& bases = Bases();
    if (bases.support.Assign(folder) == kResultSuccess) bases.supportSet = true;
}

void gCPathBases::Reset()
{
    BaseFolders& bases = Bases();
    bases.program.Free();
    bases.support.Free();
    bases.programSet = bases.supportSet = false;
}

gCString gCPathBases::ProgramFolder()
{
    const BaseFolders& bases = Bases();
    // While unset, the shell is asked for the executable's folder on each call.
    return bases.programSet ? bases.program : ExecutableFolderText();
}

gCString gCPathBases::SupportFolder()
{
    const BaseFolders& bases = Bases();
    return bases.supportSet ? bases.support : ExecutableFolderText();
}

namespace {

// Copies a base folder; 5 when memory runs out, so that no caller joins a path to a missing base.
int32_t CopyBase(const gCString& folder, bool set, gCString* out)
{
    const gCString text = set ? folder : ExecutableFolderText();
    // Two cases are read as a failed copy and answered with kResultNoMemory before out is touched:
    // an empty copy of a non-empty set folder, and an empty executable folder while the base is
    // unset. A base that was set to the empty text copies as empty.
    if (text.IsEmpty() && (set ? !folder.IsEmpty() : true)) return kResultNoMemory;
    return out->Assign(text);
}

} // namespace

int32_t gGetProgramFolderText(gCString* out)
{
    const BaseFolders& bases = Bases();
    return CopyBase(bases.program, bases.programSet, out);
}

int32_t gGetSupportFolderText(gCString* out)
{
    const BaseFolders& bases = Bases();
    return CopyBase(bases.support, bases.supportSet, out);
}

// ---- gCBasePath ---------------------------------------------------------------------------------------

gCBasePath::gCBasePath(gCString text, int32_t kind) : kind_(kind)
{
    StoreText(text);
}

gCBasePath::gCBasePath(const gCBasePath& other) : gCBaseObject(other), kind_(other.kind_)
{
    // The copy goes through StoreText, so if that copy fails, this object's path stays empty and
    // unset.
    StoreText(other.path_);
}

gCBasePath& gCBasePath::operator=(const gCBasePath& other)
{
    if (this != &other) {
        kind_ = other.kind_;
        StoreText(other.path_);
    }
    return *this;
}

gCBasePath::~gCBasePath() = default;

bool gCBasePath::IsSet() const { return !path_.IsEmpty(); }

void gCBasePath::Clear() { path_.Free(); }

// The base class names nothing on disk, so Exists answers false and Create refuses; gCFRef and
// gCFRelative override Exists.
bool gCBasePath::Exists() const { return false; }

int32_t gCBasePath::Create() { return kResultNotWritten; }

int32_t gCBasePath::SetPath(gCString text)
{
    // Always answers success, even when StoreText kept the old text after a failed copy.
    StoreText(text);
    return kResultSuccess;
}

gCString gCBasePath::GetFullPath() const { return path_; }

void gCBasePath::StoreText(const gCString& text)
{
    // An empty text always stores; otherwise a failed allocation keeps the old text.
    if (text.IsEmpty()) path_.Free();
    else (void)path_.Assign(text);
}

// ---- gCFPath: construction and storing ----------------------------------------------------------------

gCFPath::gCFPath(gCString text, int32_t kind, uint32_t typeCode, uint32_t creatorCode)
    : gCBasePath(text, kind), typeCode_(typeCode), creatorCode_(creatorCode)
{
}

gCFPath& gCFPath::operator=(const gCFPath& source)
{
    // Through the virtual GetFullPath, so a relative source gives its absolute path.
    const gCString full = source.GetFullPath();
    kind_ = source.kind_;
    // A set source whose full path comes back empty leaves this object's old text in place; an
    // unset source clears this object's text.
    if (!full.IsEmpty() || !source.IsSet()) StoreText(full); // out of memory: the old text stays
    typeCode_ = source.typeCode_;
    creatorCode_ = source.creatorCode_;
    return *this;
}

void gCFPath::Clear()
{
    gCBasePath::Clear();
    typeCode_ = kUnsetTypeCode;
    creatorCode_ = kUnsetTypeCode;
}

int32_t gCFPath::SetPathString(gCString text)
{
    StoreText(text);
    return kResultSuccess;
}

// Calls gCFPath's own version directly, so a subclass override of SetPathString is not used here.
int32_t gCFPath::AssignPath(gCString text) { return gCFPath::SetPathString(text); }

// ---- gCFPath: editing ---------------------------------------------------------------------------------
//
// Edits work on the full path, except on a relative path, whose relative text is edited so that it stays
// relative to its base folder (a folder argument is then relative to the base folder too).

namespace {

gCString EditableText(const gCFPath& path)
{
    // A relative path edits its relative text and keeps its base; every other path edits its full
    // path.
    if (auto* relative = dynamic_cast<const gCFRelative*>(&path)) return relative->PathText();
    return path.GetFullPath();
}

} // namespace

int32_t gCFPath::SetName(gCString name)
{
    const gCString text = EditableText(*this);
    // The text is read before this check, but an unset path returns here, so its empty text is
    // never split.
    if (!IsSet()) return kResultInvalidObject;
    if (name.IsEmpty()) return kResultBadParameter;
    gCString drive, folder, extension;
    // Only the name is dropped: renaming "C:\a\b.txt" to "c" gives "C:\a\c.txt".
    if (int32_t code = gSplitPath(text, &drive, &folder, nullptr, &extension)) return code;
    const gCString composed = gMakePath(drive, folder, name, extension);
    if (composed.IsEmpty()) return kResultBadParameter;
    // SetPathString stores the composed text unchanged, so a relative path's ':' conversion in
    // SetPath is not applied.
    return SetPathString(composed);
}

int32_t gCFPath::SetFolderText(gCString folderText)
{
    const gCString text = EditableText(*this);
    if (!IsSet()) return kResultInvalidObject;
    if (folderText.IsEmpty()) return kResultBadParameter;
    gCString drive, name, extension;
    if (int32_t code = gSplitPath(text, &drive, nullptr, &name, &extension)) return code;
    gCString newDrive, newFolder;
    // The new folder text is split like a whole path, so only the part up to its last separator
    // counts. "D:\x\" gives drive "D:" and folder "\x\", while the "y" of "D:\x\y" is dropped.
    if (int32_t code = gSplitPath(folderText, &newDrive, &newFolder, nullptr, nullptr)) return code;
    // A folder text without a drive keeps the path's own drive.
    const gCString composed = gMakePath(newDrive.IsEmpty() ? drive : newDrive, newFolder, name, extension);
    if (composed.IsEmpty()) return kResultBadParameter;
    return SetPathString(composed);
}

int32_t gCFPath::SetDrive(gCString newDrive)
{
    const gCString text = EditableText(*this);
    if (!IsSet()) return kResultInvalidObject;
    if (newDrive.IsEmpty()) return kResultBadParameter;
    gCString folder, name, extension;
    if (int32_t code = gSplitPath(text, nullptr, &folder, &name, &extension)) return code;
    const gCString composed = gMakePath(newDrive, folder, name, extension);
    if (composed.IsEmpty()) return kResultBadParameter;
    return SetPathString(composed);
}

int32_t gCFPath::SetFileType(int32_t typeId, int32_t addIfMissing, gCString extension, uint32_t typeCode)
{
    const gCString text = EditableText(*this);
    if (!IsSet()) return kResultInvalidObject;
    // An id outside the built-in types falls back to type 0.
    if (typeId < 0 || typeId >= kBuiltInFileTypeCount) typeId = 0;
    gCString drive, folder, name, oldExtension;
    if (int32_t code = gSplitPath(text, &drive, &folder, &name, &oldExtension)) return code;

    gCString newExtension;
    // An extension is written only when the path already had one or addIfMissing asks for it; a
    // given extension then wins over the type's default.
    if (!oldExtension.IsEmpty() || addIfMissing != 0)
        newExtension = extension.IsEmpty() ? gCString(gFileTypeDefaultExtension(typeId)) : extension;
    // A zero code means the type's default code.
    typeCode_ = typeCode != 0 ? typeCode : gFileTypeDefaultCode(typeId);

    const gCString composed = gMakePath(drive, folder, name, newExtension);
    if (composed.IsEmpty()) return kResultBadParameter;
    return SetPathString(composed);
}

int32_t gCFPath::SetExtension(gCString extension, int32_t addIfMissing, uint32_t typeCode)
{
    const gCString text = EditableText(*this);
    if (!IsSet()) return kResultInvalidObject;
    if (extension.IsEmpty()) return kResultBadParameter;
    gCString drive, folder, name, oldExtension;
    if (int32_t code = gSplitPath(text, &drive, &folder, &name, &oldExtension)) return code;

    // kUnsetTypeCode asks for the code that matches the new extension.
    typeCode_ = typeCode != kUnsetTypeCode ? typeCode : gTypeCodeFromExtension(extension);
    // A path without an extension stays without one unless addIfMissing is non-zero.
    const bool keepWithout = oldExtension.IsEmpty() && addIfMissing == 0;
    const gCString composed = gMakePath(drive, folder, name, keepWithout ? gCString() : extension);
    if (composed.IsEmpty()) return kResultBadParameter;
    return SetPathString(composed);
}

// ---- gCFPath: queries ---------------------------------------------------------------------------------

gCString gCFPath::GetFolderText() const
{
    if (!IsSet()) return gCString();
    gCString drive, folder;
    // A split fails only on an empty text. A set path can give one when GetFullPath is empty, as
    // for a relative path whose base cannot be copied, and the code then comes back as decimal
    // text.
    if (int32_t code = gSplitPath(GetFullPath(), &drive, &folder, nullptr, nullptr)) return DecimalText(code);
    // Drive and folder together: "C:\a\" for "C:\a\b.txt".
    return drive + folder;
}

gCString gCFPath::GetDrive() const
{
    if (!IsSet()) return gCString();
    gCString drive;
    if (int32_t code = gSplitPath(GetFullPath(), &drive, nullptr, nullptr, nullptr)) return DecimalText(code);
    return drive;
}

gCString gCFPath::GetBaseName() const
{
    if (!IsSet()) return gCString();
    gCString name;
    if (int32_t code = gSplitPath(GetFullPath(), nullptr, nullptr, &name, nullptr)) return DecimalText(code);
    return name;
}

gCString gCFPath::GetExtension() const
{
    if (!IsSet()) return gCString();
    gCString extension;
    if (int32_t code = gSplitPath(GetFullPath(), nullptr, nullptr, nullptr, &extension)) return DecimalText(code);
    return extension;
}

gCString gCFPath::GetFileName() const
{
    if (!IsSet()) return gCString();
    gCString name, extension;
    if (int32_t code = gSplitPath(GetFullPath(), nullptr, nullptr, &name, &extension)) return DecimalText(code);
    return name + extension;
}

gCString gCFPath::FullPath() const { return GetFullPath(); }

bool gCFPath::IsInFolder(const gCBasePath& folder) const
{
    gCString folderText = folder.GetFullPath();
    gCString own = GetFullPath();
    // The folder must be strictly shorter, so a path is not inside an equal text.
    if (folderText.Length() >= own.Length()) return false;
    folderText.MakeUpper();
    own.MakeUpper();
    // The compare ignores case because both copies are uppercased, so "C:\A\" holds "c:\a\b.txt".
    // Without a trailing separator, "C:\a" also matches "C:\ab.txt".
    return own.View().substr(0, size_t(folderText.Length())) == folderText.View();
}

gCString gCFPath::GetPathBelow(const gCBasePath& folder) const
{
    const gCString folderText = folder.GetFullPath();
    const gCString own = GetFullPath();
    if (folderText.Length() >= own.Length()) return gCString();
    // Only the lengths are used: "C:\a\" (5 units) and "C:\a\b.txt" (10 units) give the last 5
    // units, "b.txt".
    return own.Right(own.Length() - folderText.Length());
}

int32_t gCFPath::GetFileType() const
{
    if (!IsSet()) return 0;
    gCString extension;
    // Any split failure reads as type 0.
    if (gSplitPath(GetFullPath(), nullptr, nullptr, nullptr, &extension) != kResultSuccess) return 0;
    return gFileTypeFromExtension(extension);
}

int32_t gCFPath::ShellOpen() const { return gShellExecute(FullPath(), gCString()); }

int32_t gCFPath::GetFolderRef(gCFolderRef* out) const { return out->SetFolder(GetFolderText()); }

// ---- gCFRef -------------------------------------------------------------------------------------------

gCFRef::gCFRef() : gCFPath(gCString(), kPathKindFileRef, kUnsetTypeCode, kUnsetTypeCode) {}

gCFRef::gCFRef(gCString text) : gCFPath(text, kPathKindFileRef, kUnsetTypeCode, kUnsetTypeCode) {}

// Built empty as a plain file, then given the source's kind, full path and codes through
// gCFPath::operator=.
gCFRef::gCFRef(const gCFRef& source) : gCFPath(gCString(), kPathKindFile, kUnsetTypeCode, kUnsetTypeCode)
{
    gCFPath::operator=(source);
}

gCFRef::gCFRef(const gCFPath& source) : gCFPath(gCString(), kPathKindFile, kUnsetTypeCode, kUnsetTypeCode)
{
    gCFPath::operator=(source);
}

bool gCFRef::Exists() const { return gFileExists(this); }

// ---- gCFRelative --------------------------------------------------------------------------------------

gCFRelative::gCFRelative() : gCFPath(gCString(), kPathKindRelative, kUnsetTypeCode, kUnsetTypeCode) {}

gCFRelative::gCFRelative(gCString text, int32_t base)
    : gCFPath(gCString(), kPathKindRelative, kUnsetTypeCode, kUnsetTypeCode), base_(base)
{
    // Converted before storing, so GetFullPath can append the text directly to the base folder.
    text.ReplaceChar(u':', u'\\');
    StoreText(text);
}

gCFRelative& gCFRelative::operator=(const gCFRelative& other)
{
    if (this != &other) {
        kind_ = other.kind_;
        // Unlike gCFPath's operator=, this copies the relative text rather than the full path, and
        // the base comes along.
        StoreText(other.path_);
        typeCode_ = other.typeCode_;
        creatorCode_ = other.creatorCode_;
        base_ = other.base_;
    }
    return *this;
}

void gCFRelative::Clear()
{
    gCFPath::Clear();
    // Back to the default base, the program folder.
    base_ = kPathBaseProgram;
}

bool gCFRelative::Exists() const { return gFileExists(this); }

int32_t gCFRelative::SetPath(gCString text)
{
    text.ReplaceChar(u':', u'\\');
    StoreText(text);
    return kResultSuccess;
}

gCString gCFRelative::GetFullPath() const
{
    if (!IsSet()) return gCString();
    gCString full;
    // Any non-zero base reads the support folder; a failed copy of the base gives the empty text.
    if ((base_ != kPathBaseProgram ? gGetSupportFolderText(&full) : gGetProgramFolderText(&full)) != kResultSuccess)
        return gCString();
    gCString tail = path_;
    // A copy that did not come out whole also gives the empty text, so no partial path is
    // returned.
    if (tail.Length() != path_.Length()) return gCString();
    // Below a base folder written with '/', the relative text's separators follow it.
    if (gPathSeparatorOf(full) == u'/') tail.ReplaceChar(u'\\', u'/');
    if (!AppendView(full, tail.View())) return gCString();
    return full;
}
