#pragma once
// gCFolderRef: a path object naming a folder. A non-empty folder text always ends with '\\' or '/'
// (only operator= stores a source's full path as it is).
#include <cstdint>

#include "framework/core/gCBasePath.h"

class gCFolderRef : public gCBasePath {
public:
    gCFolderRef();
    gCFolderRef(const gCFolderRef& other) = default;
    gCFolderRef& operator=(const gCFolderRef& source) { return operator=(static_cast<const gCBasePath&>(source)); }
    // Copies the kind and the source's full path, without the trailing-separator rule.
    gCFolderRef& operator=(const gCBasePath& source);

    // The folder exists on disk (the current folder is never changed to find out).
    bool Exists() const override;
    // Makes the folder and its missing parents: 0 when it exists afterwards, 2 when a missing folder
    // has no parent (a root, an unset folder), 24 when the system refuses.
    [[nodiscard]] int32_t Create() override;
    // Adds a trailing separator when a non-empty text has none.
    [[nodiscard]] int32_t SetPath(gCString text) override;

    [[nodiscard]] int32_t SetFolder(gCString text) { return SetPath(text); }
    // The folder named by a relative text (':' separators) below the program folder (base 0) or the
    // support folder (any other base).
    [[nodiscard]] int32_t SetRelative(gCString text, int32_t base);
    // The folder named by a relative text below this folder; an empty text changes nothing.
    [[nodiscard]] int32_t AppendFolder(gCString sub);
    // The last folder name ("" for a root, a single relative component or an unset folder).
    gCString GetName() const;
    // The folder path followed directly by the name.
    void GetFileRef(gCString name, gCFPath* out) const;
    // 0 and out set to the parent folder, or 2 and out untouched when there is no shorter parent.
    [[nodiscard]] int32_t GetParentFolder(gCFolderRef* out) const;
    gCString GetDriveText() const;
    gCString GetParentText() const;
};

// Splits a folder text, less one trailing separator, into its drive and its parent folder part; 6 when
// the text is (or becomes) empty.
[[nodiscard]] int32_t gSplitFolderPath(gCString folder, gCString* drive, gCString* parent);
