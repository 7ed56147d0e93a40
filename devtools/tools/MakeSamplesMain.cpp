// tz-makesamples <program folder> <string file>: writes the papers and size presets delivered with
// the program into its paper and preset folders below the program folder. The folder names, the
// extensions and the file headers are taken from the string file (the program's compiled English
// one), as the program takes them when it lists them.
#include <cstdio>
#include <string>

#include "app/paint/CCanvasInfo.h"
#include "devtools/samples/CSampleLibrary.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCStringTable.h"
#include "framework/shell/CApp.h"

namespace {

// The paper record's texts: the string table's, else the record's built-in wording (as the program
// does it).
gCString PaperText(int64_t textId)
{
    if (const CAppBase* app = CAppBase::Get(); app && textId >= 0 && textId <= INT32_MAX) {
        gCString text = app->GetString(int32_t(textId), 0);
        if (!text.IsEmpty() && !gIsMissingText(text)) return text;
    }
    gSetPaperTextLookup(nullptr);
    gCString fallback = gPaperText(textId);
    gSetPaperTextLookup(PaperText);
    return fallback;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tz-makesamples <program folder> <string file>\n");
        return 2;
    }
    CApp app; // only for its string table, through which the writers fetch their texts
    gCFile strings;
    const gCFRef stringPath(gCString::FromUtf8(argv[2]));
    if (int32_t rc = strings.Open(&stringPath, gCFile::kAccessRead); rc || app.stringTable.LoadFromStream(&strings)) {
        std::fprintf(stderr, "tz-makesamples: cannot read the string file %s (%d)\n", argv[2], rc);
        return 1;
    }
    (void)strings.Close();
    gSetPaperTextLookup(PaperText);
    gCPathBases::SetProgramFolder(gCString::FromUtf8(std::string(argv[1]) + "/"));
    const int32_t rc = CSampleLibrary::WriteAll();
    gSetPaperTextLookup(nullptr);
    gCPathBases::Reset();
    if (rc) std::fprintf(stderr, "tz-makesamples: writing the samples failed with %d\n", rc);
    return rc ? 1 : 0;
}
