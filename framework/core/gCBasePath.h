#pragma once
// Path objects: one UTF-16 path text and the kind of thing it names. gCFPath and its two kinds name
// files and carry four-character type and creator codes; gCFRelative holds a text relative to one of
// the application's two base folders, written with ':' between folder names ("Resources:provider.grf")
// and stored with '\\' in their place; gCFolderRef (gCFolderRef.h) names a folder.
#include <cstdint>

#include "framework/core/gCBaseObject.h"
#include "framework/core/gCString.h"

// The kinds of path object.
enum gPathKind : int32_t {
    kPathKindFile = 1,     // gCFPath
    kPathKindFileRef = 2,  // gCFRef: a file by its full path
    kPathKindRelative = 3, // gCFRelative: a file below a base folder
    kPathKindFolder = 4,   // gCFolderRef
};

// Four-character code of an unset type or creator: "????".
constexpr uint32_t kUnsetTypeCode = 0x3F3F3F3Fu;

// Base folders of relative paths.
enum gPathBase : int32_t {
    kPathBaseProgram = 0, // the folder that holds the program file
    kPathBaseSupport = 1, // the application's support folder (any non-zero base)
};

class gCBasePath : public gCBaseObject {
public:
    gCBasePath(gCString text, int32_t kind);
    gCBasePath(const gCBasePath& other);
    gCBasePath& operator=(const gCBasePath& other);

    virtual ~gCBasePath();
    virtual bool IsSet() const;
    virtual void Clear();
    virtual bool Exists() const;
    [[nodiscard]] virtual int32_t Create();
    [[nodiscard]] virtual int32_t SetPath(gCString text);
    virtual gCString GetFullPath() const;

    int32_t Kind() const { return kind_; }
    // The stored text (for a relative path: the converted relative text, not the full path).
    const gCString& PathText() const { return path_; }

protected:
    // Assigns the text with the string growth rule; on failure the old text stays.
    void StoreText(const gCString& text);

    int32_t kind_ = 0;
    gCString path_;
};

class gCFolderRef;

class gCFPath : public gCBasePath {
public:
    gCFPath(gCString text, int32_t kind, uint32_t typeCode, uint32_t creatorCode);
    gCFPath(const gCFPath& other) = default;
    // Takes the source's kind, full path (a relative source gives its absolute path) and codes.
    gCFPath& operator=(const gCFPath& source);

    void Clear() override;
    // Stores the text unchanged, bypassing the kind's own SetPath.
    [[nodiscard]] virtual int32_t SetPathString(gCString text);
    [[nodiscard]] virtual int32_t AssignPath(gCString text);

    // Editing the parts of the path; each returns a result code and leaves the path as it was on
    // failure (8 on an unset path, 6 on an empty argument or a path too long to compose).
    [[nodiscard]] virtual int32_t SetName(gCString name);
    [[nodiscard]] virtual int32_t SetFolderText(gCString folder);
    [[nodiscard]] virtual int32_t SetDrive(gCString drive);
    [[nodiscard]] virtual int32_t SetFileType(int32_t typeId, int32_t addIfMissing, gCString extension, uint32_t typeCode);
    [[nodiscard]] virtual int32_t SetExtension(gCString extension, int32_t addIfMissing, uint32_t typeCode);

    // Queries; an unset path gives the empty text.
    virtual gCString GetFolderText() const; // drive and folder part
    virtual gCString GetDrive() const;
    virtual gCString GetBaseName() const; // name without extension
    virtual gCString GetExtension() const; // with its dot
    virtual gCString GetFileName() const; // name and extension
    virtual gCString FullPath() const;
    virtual bool IsInFolder(const gCBasePath& folder) const;
    virtual gCString GetPathBelow(const gCBasePath& folder) const;

    gCString GetTitle() const { return GetBaseName(); }
    // The built-in file type id of the extension, or 0.
    int32_t GetFileType() const;
    // Opens the file with its associated program; a result code.
    [[nodiscard]] int32_t ShellOpen() const;
    [[nodiscard]] int32_t GetFolderRef(gCFolderRef* out) const;

    uint32_t TypeCode() const { return typeCode_; }
    uint32_t CreatorCode() const { return creatorCode_; }
    void SetTypeCode(uint32_t code) { typeCode_ = code; }
    void SetCreatorCode(uint32_t code) { creatorCode_ = code; }

protected:
    uint32_t typeCode_ = kUnsetTypeCode;
    uint32_t creatorCode_ = kUnsetTypeCode;
};

class gCFRef : public gCFPath {
public:
    gCFRef();
    gCFRef(gCString text); // NOLINT: a text names a file
    gCFRef(const gCFRef& source);
    gCFRef(const gCFPath& source);
    gCFRef& operator=(const gCFPath& source)
    {
        gCFPath::operator=(source);
        return *this;
    }
    gCFRef& operator=(const gCFRef& source)
    {
        gCFPath::operator=(source);
        return *this;
    }

    bool Exists() const override;
};

class gCFRelative : public gCFPath {
public:
    gCFRelative();
    gCFRelative(gCString text, int32_t base);
    gCFRelative(const gCFRelative& other) = default;
    // Copies the kind, the relative text, both codes and the base.
    gCFRelative& operator=(const gCFRelative& other);

    void Clear() override;
    bool Exists() const override;
    // Turns every ':' into '\\', then stores.
    [[nodiscard]] int32_t SetPath(gCString text) override;
    // The base folder text followed directly by the stored text; empty when unset.
    gCString GetFullPath() const override;

    int32_t Base() const { return base_; }

private:
    int32_t base_ = kPathBaseProgram;
};

// The two base folders of relative paths. The application object sets them at its construction; until
// then (and after Reset) both are the folder of the program file, ending with a separator.
class gCPathBases {
public:
    static void SetProgramFolder(const gCString& folder);
    static void SetSupportFolder(const gCString& folder);
    // Back to the folder of the program file for both.
    static void Reset();

    static gCString ProgramFolder();
    static gCString SupportFolder();
};

// The program folder and the support folder texts (both end with a separator); 0, or 5 when the text
// cannot be copied (out is then unchanged).
[[nodiscard]] int32_t gGetProgramFolderText(gCString* out);
[[nodiscard]] int32_t gGetSupportFolderText(gCString* out);

// The separator a path text uses: '/' when it holds one, else '\\'.
char16_t gPathSeparatorOf(const gCString& text);
inline bool gIsPathSeparator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

// Longest composed path, in UTF-16 units, and longest file name, in UTF-8 bytes.
constexpr int32_t kMaxPathLength = 4095;
constexpr int32_t kMaxNameBytes = 255;

// Splits a path text into drive ("C:" or empty), folder (up to and including the last '\\' or '/'),
// name and extension (from the last '.' of the name, dot included). 6 when the text is empty; each
// given output is emptied first. No part is ever cut.
[[nodiscard]] int32_t gSplitPath(gCString path, gCString* drive, gCString* folder, gCString* name, gCString* extension);
// Composes the four parts; the empty text when the result would exceed kMaxPathLength or the file
// name kMaxNameBytes.
gCString gMakePath(gCString drive, gCString folder, gCString name, gCString extension);
