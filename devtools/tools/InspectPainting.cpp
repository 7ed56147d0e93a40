// tz-inspect painting <file.tzp> [--png-out <dir>]: the painting's header, size, stored pictures and
// layer list, each paint layer with a checksum of its cells, its tile count and its paper.
// tz-inspect cells <file.tzp> <layer> <x> <y> <w> <h>: a checksum of a region of one layer's cells.
//
// The chunks are walked with the program's chunk reader and every layer record is read by the layer
// classes themselves, so what is printed is what the program would load.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/document/gPaintingFile.h"
#include "app/paint/CLayer.h"
#include "app/paint/CLayerBase.h"
#include "app/paint/CPaintCellMap.h"
#include "devtools/tools/Inspect.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gChunks.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gImageFile.h"

namespace {

// What one painting file holds, as far as the inspector looks.
struct PaintingContents {
    // The second header line, without its last unit.
    std::string product;
    int32_t version = 0;
    std::u16string name;
    int32_t width = 0;
    int32_t height = 0;
    // Stays -1 when no current-layer chunk is read.
    int32_t currentLayer = -1;
    // Counts every chunk the walk visits, including ones of unknown type.
    int32_t chunks = 0;
    CImage composite;
    CImage preview;
    // Set only when the picture decoded; a chunk that fails to decode is still counted.
    bool hasComposite = false;
    bool hasPreview = false;
    // In file order; paint data gives a CLayer, a marker a plain CLayerBase.
    std::vector<std::unique_ptr<CLayerBase>> layers;
};

[[nodiscard]] int32_t ReadHeaderLine(gCFile& file, std::string* out)
{
    gCString line;
    // An empty line fails, since there would be no line end to drop.
    if (file.ReadNarrowString(&line) != kResultSuccess || line.IsEmpty()) return kResultGenericFailure;
    line.Delete(line.Length() - 1, 1); // its line end
    *out = line.ToUtf8();
    return kResultSuccess;
}

// The decoded resolution is discarded.
[[nodiscard]] int32_t ReadPicture(gCStream& payload, CImage* image, bool* present)
{
    int32_t resolution[2] = {0, 0};
    const int32_t rc = gLoadImage(&payload, image, resolution);
    *present = rc == kResultSuccess;
    return rc;
}

// Reads the file; 0, or the code the walk stopped with (what was read so far stays in contents).
[[nodiscard]] int32_t ReadPainting(const char* path, PaintingContents* contents)
{
    gCFile file;
    const gCFRef ref(gCString::FromUtf8(path));
    if (int32_t rc = file.Open(&ref, gCFile::kAccessRead)) return rc;
    std::string maker;
    if (int32_t rc = ReadHeaderLine(file, &maker)) return rc;
    // The maker line must match exactly before the product and version are read.
    if (maker != kPaintingMakerLine) return kResultInvalidFile;
    if (int32_t rc = ReadHeaderLine(file, &contents->product)) return rc;
    if (int32_t rc = file.ReadInt32(&contents->version)) return rc;

    int32_t lastPaintLayer = -1; // the paint layer a following properties record belongs to
    // A nonzero return from the callback ends the walk and becomes the result; everything read up
    // to then stays in contents.
    return gReadChunks(file, [&](gCChunk& chunk) -> int32_t {
        ++contents->chunks;
        gCStream& payload = chunk.Payload();
        switch (chunk.type) {
        // The name line comes first, then width and height. A short payload stops the walk,
        // keeping whatever fields were already read.
        case kChunkCanvasHeader: {
            gCString name;
            if (int32_t rc = payload.ReadLine(&name)) return rc;
            contents->name = std::u16string(name.View());
            if (int32_t rc = payload.ReadInt32(&contents->width)) return rc;
            return payload.ReadInt32(&contents->height);
        }
        case kChunkFullComposite:
            (void)ReadPicture(payload, &contents->composite, &contents->hasComposite);
            return kResultSuccess;
        case kChunkPreview:
            (void)ReadPicture(payload, &contents->preview, &contents->hasPreview);
            return kResultSuccess;
        case kChunkCurrentLayer:
            return payload.ReadInt32(&contents->currentLayer);
        case kChunkLayerPaintData:
        case kChunkMarkerProperties: {
            const bool paint = chunk.type == kChunkLayerPaintData;
            std::unique_ptr<CLayerBase> layer(paint ? new CLayer : new CLayerBase);
            // A marker's record says which marker it is; it starts as a group start, as on loading.
            layer->SetKind(paint ? kLayerKindPaint : kLayerKindGroupOpen);
            // The layer reads its own record, bounded by the chunk's size.
            if (int32_t rc = layer->Read(&payload, uint64_t(chunk.size), nullptr)) return rc;
            contents->layers.push_back(std::move(layer));
            // This points at the layer just pushed; for example, after a paint layer becomes the
            // third entry it is 2. A marker clears it.
            lastPaintLayer = paint ? int32_t(contents->layers.size()) - 1 : -1;
            return kResultSuccess;
        }
        case kChunkLayerProperties: {
            // A properties chunk applies once, to the paint layer immediately before it. A second
            // one, or one following a marker, is skipped.
            const int32_t index = lastPaintLayer;
            lastPaintLayer = -1;
            if (index < 0) return kResultSuccess;
            // The same layer object reads again, this time from the properties payload.
            return contents->layers[size_t(index)]->Read(&payload, uint64_t(chunk.size), nullptr);
        }
        default:
            return kResultSuccess;
        }
    });
}

// Kinds outside the four known ones print as "unknown".
const char* KindName(int32_t kind)
{
    switch (kind) {
    case kLayerKindPaint: return "paint";
    case kLayerKindGroupOpen: return "group-open";
    case kLayerKindGroupClosed: return "group-closed";
    case kLayerKindGroupEnd: return "group-end";
    default: return "unknown";
    }
}

// The cells of a region of the map (clipped to it), row by row; absent tiles read as blank cells.
struct CellSummary {
    std::string checksum;
    int64_t painted = 0; // cells that carry paint
    // The region after clipping, which is what was summed and what RunCells prints.
    int32_t x = 0, y = 0, w = 0, h = 0;
};

CellSummary SummariseCells(CPaintCellMap& cells, int32_t x, int32_t y, int32_t w, int32_t h)
{
    CellSummary out;
    // Clipping, for a map 100 wide: x = -10, w = 30 gives left 0 and right 20; x = 90, w = 30
    // gives left 90 and right 100. A negative w counts as 0. The 64-bit sum keeps x + w from
    // overflowing.
    const int32_t left = std::clamp(x, 0, cells.Width());
    const int32_t top = std::clamp(y, 0, cells.Height());
    const auto right = int32_t(std::clamp<int64_t>(int64_t(x) + std::max(w, 0), left, cells.Width()));
    const auto bottom = int32_t(std::clamp<int64_t>(int64_t(y) + std::max(h, 0), top, cells.Height()));
    out.x = left;
    out.y = top;
    out.w = right - left;
    out.h = bottom - top;
    CInspectChecksum sum;
    const CPaintCell blank{};
    const int32_t columns = cells.GridColumns();
    for (int32_t row = top; row < bottom; ++row) {
        // One tile-row span at a time.
        for (int32_t col = left; col < right;) {
            // This is the end of the current tile's columns, or right if that comes sooner. With a
            // mask of 63, col 70 ends its span at 128.
            const int32_t spanEnd = std::min(right, (col | CPaintCellMap::kTileMask) + 1);
            CPaintCellMap::CPaintCellTile* tile =
                cells.GetTile(CPaintCellMap::TileIndexOf(col, row, columns), true);
            if (tile && tile->HasPixels()) {
                CPaintCellMap::CPaintCellTileNav nav(tile);
                const CPaintCell* span = nav.Cell(col & CPaintCellMap::kTileMask, row & CPaintCellMap::kTileMask);
                // The span is hashed as raw cell bytes, which relies on one tile row's cells lying
                // next to each other.
                sum.Add(span, size_t(spanEnd - col) * sizeof(CPaintCell));
                for (int32_t i = 0; i < spanEnd - col; ++i) out.painted += span[i].CarriesPaint() ? 1 : 0;
            } else {
                // A missing or pixel-less tile contributes one blank cell per position, so every
                // cell of the region is hashed whether painted or not.
                for (int32_t i = col; i < spanEnd; ++i) sum.Add(&blank, sizeof blank);
            }
            col = spanEnd;
        }
    }
    out.checksum = sum.Hex();
    return out;
}

// The colours of the layer's cells into an image of the map's size (alpha is the paint's coverage).
[[nodiscard]] int32_t CellColours(CPaintCellMap& cells, CImage* image)
{
    // The caller must have allocated the image at the map's size; an allocation that failed
    // surfaces here as kResultNoMemory.
    if (!image->allocated || image->width != cells.Width() || image->height != cells.Height()) return kResultNoMemory;
    CImNav nav(image, nullptr);
    if (!nav.Row(0)) return kResultNoMemory;
    const int32_t columns = cells.GridColumns();
    for (int32_t row = 0; row < cells.Height(); ++row) {
        uint32_t* out = nav.Row(row);
        for (int32_t col = 0; col < cells.Width(); ++col) {
            CPaintCellMap::CPaintCellTile* tile = cells.GetTile(CPaintCellMap::TileIndexOf(col, row, columns), true);
            // Cells in absent tiles come out as 0, which is fully transparent.
            uint32_t colour = 0;
            if (tile && tile->HasPixels()) {
                CPaintCellMap::CPaintCellTileNav tileNav(tile);
                colour = tileNav.Cell(col & CPaintCellMap::kTileMask, row & CPaintCellMap::kTileMask)->colour;
            }
            out[col] = colour;
        }
    }
    return nav.Unlock();
}

// Marker layers are not CLayer and give null.
CPaintCellMap* CellsOf(CLayerBase* layer)
{
    auto* paint = dynamic_cast<CLayer*>(layer);
    return paint ? paint->GetCells() : nullptr;
}

// The paper a paint layer is painted on: its numbers and a checksum of its grain image.
void PrintPaper(size_t index, CLayer& layer)
{
    std::printf("paper %zu colour %08x shine %.6g strength %.6g value %.6g scale %.6g opacity %.6g", index,
                layer.GetPaperColour(), double(layer.GetPaperShine()), double(layer.GetGrainStrength()),
                double(layer.GetPaperColourValue()), double(layer.GetGrainScale()), double(layer.GetPaperOpacity()));
    CImage8* grain = layer.GetPaperTexture();
    if (grain && grain->width > 0 && grain->height > 0) {
        CImNav8 nav(grain, nullptr);
        CInspectChecksum sum;
        // When the grain has no pixels, no rows are hashed. Each row contributes width bytes, one
        // per pixel.
        for (int32_t y = 0; nav.pixels && y < grain->height; ++y) sum.Add(nav.Row(y), size_t(grain->width));
        std::printf(" grain %d %d %s", grain->width, grain->height, sum.Hex().c_str());
    }
    std::printf("\n");
}

// Returns 0 or 1, so the results can be ORed together.
int WritePicture(CImage& image, const std::string& folder, const std::string& file)
{
    const std::string path = folder + "/" + file;
    if (int32_t rc = gInspectWritePng(image, path)) {
        std::fprintf(stderr, "tz-inspect: cannot write %s (%d)\n", path.c_str(), rc);
        return 1;
    }
    return 0;
}

int RunPainting(int argc, char** argv)
{
    const std::string pngOut = gInspectTakePngOut(&argc, argv);
    if (argc != 1) return 2;
    PaintingContents contents;
    // Everything that was read is printed even when the read failed. A failure then adds an
    // "error" line, exits 1 and writes no PNGs.
    const int32_t rc = ReadPainting(argv[0], &contents);
    std::printf("product %s\n", contents.product.c_str());
    std::printf("version 0x%08x\n", uint32_t(contents.version));
    std::printf("name %s\n", gInspectQuoted(contents.name).c_str());
    std::printf("size %d %d\n", contents.width, contents.height);
    std::printf("chunks %d\n", contents.chunks);
    if (contents.hasPreview)
        std::printf("preview %d %d %s\n", contents.preview.width, contents.preview.height,
                    gInspectPixelChecksum(contents.preview, false).c_str());
    if (contents.hasComposite)
        std::printf("composite %d %d %s\n", contents.composite.width, contents.composite.height,
                    gInspectPixelChecksum(contents.composite, false).c_str());
    std::printf("layers %zu\n", contents.layers.size());
    for (size_t i = 0; i < contents.layers.size(); ++i) {
        CLayerBase* layer = contents.layers[i].get();
        std::printf("layer %zu %s visible %d blend %d opacity %.3f name %s", i, KindName(layer->GetKind()),
                    layer->IsVisible(), layer->GetBlendMode(), double(layer->GetOpacity()),
                    gInspectQuoted(layer->GetName().View()).c_str());
        if (CPaintCellMap* cells = CellsOf(layer)) {
            const CellSummary s = SummariseCells(*cells, 0, 0, cells->Width(), cells->Height());
            int32_t tiles = 0;
            // Counts the tile slots for which GetTile returns a tile.
            for (int32_t t = 0; t < cells->TileCount(); ++t) tiles += cells->GetTile(t, true) ? 1 : 0;
            std::printf(" size %d %d cells %s painted %lld tiles %d", cells->Width(), cells->Height(),
                        s.checksum.c_str(), static_cast<long long>(s.painted), tiles);
        }
        std::printf("\n");
        if (auto* paint = dynamic_cast<CLayer*>(layer)) PrintPaper(i, *paint);
    }
    std::printf("current-layer %d\n", contents.currentLayer);
    if (rc) {
        std::printf("error %d\n", rc);
        return 1;
    }
    if (pngOut.empty()) return 0;
    int failed = 0;
    // Every picture is attempted and the failures are accumulated. A CellColours failure, by
    // contrast, stops at once.
    if (contents.hasComposite) failed |= WritePicture(contents.composite, pngOut, "composite.png");
    if (contents.hasPreview) failed |= WritePicture(contents.preview, pngOut, "preview.png");
    for (size_t i = 0; i < contents.layers.size(); ++i) {
        CPaintCellMap* cells = CellsOf(contents.layers[i].get());
        // Maps without a size are skipped and leave a gap in the layer-N numbering.
        if (!cells || !cells->HasSize()) continue;
        CImage colours(cells->Width(), cells->Height());
        if (CellColours(*cells, &colours) != kResultSuccess) return 1;
        failed |= WritePicture(colours, pngOut, "layer-" + std::to_string(i) + ".png");
    }
    return failed;
}

bool ParseInt(const char* text, int32_t* value)
{
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    // Rejects empty text, trailing characters and values outside int32. For example, "12x" and
    // "3000000000" both fail.
    if (!end || *end != 0 || end == text || v < INT32_MIN || v > INT32_MAX) return false;
    *value = int32_t(v);
    return true;
}

int RunCells(int argc, char** argv)
{
    int32_t numbers[5] = {};
    // The painting file plus five numbers: layer, x, y, w, h.
    if (argc != 6) return 2;
    for (int i = 0; i < 5; ++i)
        if (!ParseInt(argv[i + 1], &numbers[i])) return 2;
    PaintingContents contents;
    // Unlike the painting command, a partial read counts as a failure here.
    if (int32_t rc = ReadPainting(argv[0], &contents)) {
        std::fprintf(stderr, "tz-inspect: %s could not be read (%d)\n", argv[0], rc);
        return 1;
    }
    const int32_t index = numbers[0];
    CPaintCellMap* cells =
        index >= 0 && size_t(index) < contents.layers.size() ? CellsOf(contents.layers[size_t(index)].get()) : nullptr;
    if (!cells) {
        std::fprintf(stderr, "tz-inspect: entry %d is not a paint layer\n", index);
        return 1;
    }
    const CellSummary s = SummariseCells(*cells, numbers[1], numbers[2], numbers[3], numbers[4]);
    std::printf("region %d %d %d %d cells %s painted %lld\n", s.x, s.y, s.w, s.h, s.checksum.c_str(),
                static_cast<long long>(s.painted));
    return 0;
}

// Constructed during static initialisation, which links these commands in before main runs.
const CInspectCommand gPaintingCommand("painting", "<file.tzp> [--png-out <dir>]", RunPainting);
const CInspectCommand gCellsCommand("cells", "<file.tzp> <layer> <x> <y> <w> <h>", RunCells);

} // namespace
