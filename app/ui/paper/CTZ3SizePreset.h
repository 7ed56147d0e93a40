#pragma once
// CTZ3SizePreset: a named painting size (width and height in the preset's own unit, resolution and
// unit) kept as a small file in a preset folder; the file's base name is the preset's name.
//
// The file: one UTF-16LE line (the preset header text, the format version, CR LF), then four tagged
// chunks of 4-byte payloads: width, height, resolution, unit.
#include <cstdint>

#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCString.h"
#include "framework/core/gTextIds.h"

class gCFPath;
class gCFolderRef;
class gCStream;

class CTZ3SizePreset : public gCCmdTarget {
public:
    // Chunk ids; resolution and unit share the painting file's ids.
    static constexpr uint32_t kChunkWidth = 0xFF003401;
    static constexpr uint32_t kChunkHeight = 0xFF003402;
    static constexpr uint32_t kChunkResolution = 0xFF003101;
    static constexpr uint32_t kChunkUnit = 0xFF003400;
    static constexpr int32_t kFormatVersion = 1;

    // The default file name when the string files lack theirs.
    static constexpr const char16_t* kFallbackName = u"New Size";

    CTZ3SizePreset() = default;
    ~CTZ3SizePreset() override = default;

    // False while width, height or resolution is -1 or unit is -1.
    bool IsValid() const;
    // Fills the preset from a preset file: 0, the file's code, 6 (foreign header), 16 (cut short),
    // 17 (bad chunk). The name is taken from the path first, so a rejected file still names the
    // preset; what was read before a failure stays.
    [[nodiscard]] int32_t Read(gCFPath* path);
    // The same from an open stream at its start; the name is left alone.
    [[nodiscard]] int32_t ReadFrom(gCStream* stream);
    // Asks for a file name with the save dialog and writes the preset there; every failure but a
    // cancel and a failing header is shown with the save-failure text, and answers 0. The name is not
    // used: the file name is the preset's name.
    [[nodiscard]] int32_t PromptForName();
    // The file's two parts: the header line, and the four chunks (first failing write's code).
    [[nodiscard]] int32_t WriteHeader(gCStream* stream) const;
    [[nodiscard]] int32_t WriteChunks(gCStream* stream) const;

    // The program's preset folder (below the program folder) and the user's (below the user's support
    // folder, made when missing and create is set): 0, or the failing step's code.
    [[nodiscard]] static int32_t GetProgramFolder(gCFolderRef* folder);
    [[nodiscard]] static int32_t GetUserFolder(gCFolderRef* folder, bool create);

    float width = -1.0f;
    float height = -1.0f;
    float resolution = -1.0f;
    int32_t unit = -1;
    gCString name;
};
