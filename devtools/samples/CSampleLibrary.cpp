/*
 * Writes sample paper and size-preset files from two constant tables. Text looks up program
 * strings through the running app. WriteAll resolves the paper folder from a text, then
 * WritePapers and WriteSizes each check their texts, create the folder if missing, and write one
 * file per table row through WriteFile. The first failing step returns its code and skips the
 * remaining files. Without a running app every text is empty, so the writers return
 * kResultCreateFailed.
 */
#include "devtools/samples/CSampleLibrary.h"

#include "app/paint/CCanvasInfo.h"
#include "app/ui/paper/CTZ3SizePreset.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFolderRef.h"
#include "framework/core/gCSafeSaveFile.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/shell/CAppBase.h"

namespace {

// The grain images of the grain picker, by resource name.
constexpr const char16_t* kFine = u"PP_FinePaper";
constexpr const char16_t* kRough = u"PP_RoughPaper";
constexpr const char16_t* kCanvas = u"PP_Canvas";

// The text column, when not empty, replaces the name as the stored paper name; the file name
// always uses the name column.
constexpr CSamplePaper kPapers[] = {
    // name, text              grain    colour       opacity scale amount shine second
    {u"Sketch paper", u"$3100000080", kFine, 0xFFFCFBF7u, 255, 0.45f, 0.35f, 0.30f, 0.0f},
    {u"Smooth bristol", u"$3100000081", kFine, 0xFFFFFFFFu, 255, 0.30f, 0.15f, 0.45f, 0.0f},
    {u"Charcoal paper", u"$3100000082", kFine, 0xFFEAE6DCu, 255, 0.62f, 0.80f, 0.10f, 0.0f},
    {u"Watercolour paper", u"$3100000083", kRough, 0xFFFBF8F0u, 255, 0.55f, 0.60f, 0.20f, 0.0f},
    {u"Black pastel paper", u"$3100000084", kRough, 0xFF2B2A2Cu, 255, 0.50f, 0.55f, 0.20f, 0.0f},
    {u"Kraft", u"$3100000085", kRough, 0xFFC49A6Cu, 255, 0.40f, 0.45f, 0.15f, 0.0f},
    {u"Canvas", u"$3100000086", kCanvas, 0xFFF2EDE2u, 255, 0.50f, 0.70f, 0.35f, 0.0f},
};

// The name column becomes the file name, for example "A4 300 dpi" followed by the preset
// extension.
constexpr CSampleSize kSizes[] = {
    {u"A4 300 dpi", 210.0f, 297.0f, 300.0f, 2},
    {u"A3 300 dpi", 297.0f, 420.0f, 300.0f, 2},
    {u"Letter 150 dpi", 8.5f, 11.0f, 150.0f, 1},
    {u"Postcard 15 x 10 cm", 15.0f, 10.0f, 300.0f, 3},
    {u"HD 1920x1080", 1920.0f, 1080.0f, 72.0f, 0},
    {u"Square 2000", 2000.0f, 2000.0f, 72.0f, 0},
};

gCString Text(int64_t id)
{
    const CAppBase* app = CAppBase::Get();
    // Only the low 32 bits of the id reach GetString, through the uint32_t cast; with no app the
    // empty result counts as missing.
    return app ? app->GetString(int32_t(uint32_t(id)), 0) : gCString();
}

bool IsMissing(const gCString& text) { return text.IsEmpty() || gIsMissingText(text); }

gCString Joined(const char16_t* name, const gCString& extension)
{
    gCString out(name);
    (void)out.Append(extension);
    return out;
}

int32_t MakeFolder(const gCFolderRef& folder)
{
    gCFolderRef made(folder);
    // An existing folder counts as success; only a missing one is created.
    return made.Exists() ? kResultSuccess : made.Create();
}

// Writes one file through write(stream), beside its target first: a failed run leaves the older file
// in place (an uncommitted save removes its temporary file).
template <class Write>
int32_t WriteFile(const gCFolderRef& folder, const gCString& fileName, Write write)
{
    gCFRef path;
    folder.GetFileRef(fileName, &path);
    gCSafeSaveFile file;
    if (int32_t rc = file.Open(&path)) return rc;
    // A failing writer returns before Commit, so the earlier file at the target stays.
    if (int32_t rc = write(&file)) return rc;
    return file.Commit();
}

} // namespace

std::span<const CSamplePaper> CSampleLibrary::Papers() { return kPapers; }

std::span<const CSampleSize> CSampleLibrary::Sizes() { return kSizes; }

int32_t CSampleLibrary::WritePapers(const gCFolderRef& folder)
{
    // The extension is checked before the folder is made, so a missing text creates nothing.
    const gCString extension = Text(kTextPaperExtension);
    if (IsMissing(extension)) return kResultCreateFailed;
    if (int32_t rc = MakeFolder(folder)) return rc;
    for (const CSamplePaper& sample : kPapers) {
        CCanvasInfo paper;
        // Testing the first character makes an empty text fall back to the name.
        paper.name = gCString(*sample.textName ? sample.textName : sample.name);
        paper.grainName = gCString(sample.grain);
        // The colour's bit pattern is stored as a signed int32.
        paper.colour = int32_t(sample.colour);
        paper.opacity = sample.opacity;
        paper.grainScale = sample.grainScale;
        paper.grainAmount = sample.grainAmount;
        paper.shine = sample.shine;
        paper.secondMaterial = sample.secondMaterial;
        // Papers written before a failure stay on disk.
        if (int32_t rc = WriteFile(folder, Joined(sample.name, extension), [&paper](gCStream* s) { return paper.Write(s); }))
            return rc;
    }
    return kResultSuccess;
}

int32_t CSampleLibrary::WriteSizes(const gCFolderRef& folder)
{
    const gCString extension = Text(kTextSizePresetExtension);
    // The header text is only checked for presence here.
    if (IsMissing(extension) || IsMissing(Text(kTextSizePresetHeader))) return kResultCreateFailed;
    if (int32_t rc = MakeFolder(folder)) return rc;
    for (const CSampleSize& sample : kSizes) {
        CTZ3SizePreset preset;
        preset.width = sample.width;
        preset.height = sample.height;
        preset.resolution = sample.resolution;
        preset.unit = sample.unit;
        const auto write = [&preset](gCStream* s) {
            // The header and the chunks go to the same stream; a failed header skips the chunks.
            if (int32_t rc = preset.WriteHeader(s)) return rc;
            return preset.WriteChunks(s);
        };
        if (int32_t rc = WriteFile(folder, Joined(sample.name, extension), write)) return rc;
    }
    return kResultSuccess;
}

int32_t CSampleLibrary::WriteAll()
{
    // Resolved as the program resolves them when it lists its papers and presets.
    const gCString paperFolderName = Text(kTextPaperFolder);
    // Both folder texts are checked before anything is written, although the size folder itself
    // comes from CTZ3SizePreset::GetProgramFolder.
    if (IsMissing(paperFolderName) || IsMissing(Text(kTextSizePresetFolder))) return kResultCreateFailed;
    gCFolderRef papers;
    if (int32_t rc = papers.SetRelative(paperFolderName, kPathBaseProgram)) return rc;
    if (int32_t rc = WritePapers(papers)) return rc;
    gCFolderRef sizes;
    if (int32_t rc = CTZ3SizePreset::GetProgramFolder(&sizes)) return rc;
    // The papers stay written even if the sizes fail after them.
    return WriteSizes(sizes);
}
