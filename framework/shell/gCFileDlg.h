#pragma once
// The open and save dialogs as the framework's callers use them: a path object in, the chosen file
// and type out. The dialogs themselves are the platform's (platform::FileDialogs). A cancelled dialog
// answers 2 and changes nothing; callers treat 2 as nothing to do.
#include <cstdint>

#include "framework/core/gCBaseObject.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFTypeList.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCString.h"

// Runs the open dialog on a path text (a folder, or a file to start on). 0 with the chosen file's
// full path in *path and, with a list, its type selected; kResultDialogCancelled (2) when the user
// cancelled; 24 or 9 when the dialog failed.
[[nodiscard]] int32_t gRunOpenDialog(gCString* path, gCFTypeList* types);
// The open dialog on a path object: 0 when the path is set to the chosen file; 6 when nothing usable
// was chosen; else the dialog's code.
[[nodiscard]] int32_t gAskOpenFile(gCFPath* path, gCFTypeList* types);
// The save dialog on a path object: RunSaveDialog's code when not 0, else 0 when the path is set and
// 6 when not.
[[nodiscard]] int32_t gAskSaveFile(gCFPath* path, gCFTypeList* types);

// The dialogs' titles come from the string table (texts 3100000060 open, 3100000061 save); an object
// of this class names the dialogs run while it lives instead (an export is no plain "save as").
class gCFileDialogTitle {
public:
    explicit gCFileDialogTitle(const gCString& title);
    ~gCFileDialogTitle();
    gCFileDialogTitle(const gCFileDialogTitle&) = delete;
    gCFileDialogTitle& operator=(const gCFileDialogTitle&) = delete;

private:
    gCString previous_;
};

class gCFileDlg : public gCBaseObject {
public:
    gCFileDlg() = default;
    virtual ~gCFileDlg() = default;

    // 0 chosen (the path holds the file, with the list's extension when the name was typed with a
    // final '.', and the chosen entry's type code); 2 cancelled; 16 for a file in the system's own
    // folder (the type code is already set, the text is not); 1, 5, 6, 22 or 24 when the dialog failed.
    [[nodiscard]] int32_t RunSaveDialog(gCFPath* path, gCFTypeList* types);
};

// Opening a file through a path; the two asking forms run the dialog first when the path is not set.
[[nodiscard]] int32_t gOpenFileAt(gCFile* file, const gCFPath* path, int32_t access);
[[nodiscard]] int32_t gOpenFileAtChecked(gCFile* file, const gCFPath* path, int32_t access);
[[nodiscard]] int32_t gOpenFileAskOpen(gCFile* file, gCFPath* path, gCFTypeList* types, int32_t access);
[[nodiscard]] int32_t gOpenFileAskSave(gCFile* file, gCFPath* path, gCFTypeList* types, int32_t access);
