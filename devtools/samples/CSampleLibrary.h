#pragma once
// CSampleLibrary: the papers and size presets delivered with the program. They are written at build
// time into the program's paper folder and preset folder (the folders the string table names,
// beside the program) by the program's own writers, so they always match what the program reads.
//
// The folder names, file extensions and file headers come from the running application's string
// table; the tool that writes them loads the program's English string file first.
#include <cstdint>
#include <span>

#include "framework/core/gCString.h"

class gCFolderRef;

// A paper as a painter would pick it: its name, grain image and surface values. The file is named
// after the English name; the paper itself names its text (textName, "$" and the text id), which the
// program shows in the running language.
struct CSamplePaper {
    const char16_t* name = u"";
    const char16_t* textName = u"";
    const char16_t* grain = u""; // an image resource name of the grain picker
    uint32_t colour = 0xFFFFFFFFu;
    int32_t opacity = 255;
    float grainScale = 0.5f;
    float grainAmount = 0.5f;
    float shine = 0.3f;
    float secondMaterial = 0.0f;
};

// A size preset: width and height in the preset's own unit (0 px, 1 in, 2 mm, 3 cm).
struct CSampleSize {
    const char16_t* name = u"";
    float width = 0.0f;
    float height = 0.0f;
    float resolution = 72.0f;
    int32_t unit = 0;
};

class CSampleLibrary {
public:
    static std::span<const CSamplePaper> Papers();
    static std::span<const CSampleSize> Sizes();

    // Writes every sample paper (file name: the paper's name and the paper extension) into folder,
    // made with its parents when missing. 0, 24 when a needed text is missing, or the first failing
    // step's code.
    [[nodiscard]] static int32_t WritePapers(const gCFolderRef& folder);
    // The same for the size presets; the file's base name is the preset's name.
    [[nodiscard]] static int32_t WriteSizes(const gCFolderRef& folder);
    // Both, into the program's paper and preset folders (relative to the program folder).
    [[nodiscard]] static int32_t WriteAll();
};
