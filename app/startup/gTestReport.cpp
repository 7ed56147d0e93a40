/*
 * Writes the test report: it counts the cells holding paint in the canvas's current paint layer,
 * then writes that count, the language, the canvas size and the record's name, unit, file and
 * modified flag, one line each.
 */
#include "app/startup/gTestReport.h"

#include <cstdio>
#include <string>

#include "app/canvas/CCanvas.h"
#include "app/paint/CLayer.h"
#include "app/paint/CProjectInfo.h"
#include "framework/core/gResult.h"

int32_t gWriteTestReport(CCanvas* canvas, const gCString& language, const CProjectInfo* record, const char* path)
{
    if (!path || !*path) return kResultBadParameter;
    int64_t painted = 0;
    // Without a canvas the count is 0 and the size is written as 0x0.
    if (CLayer* layer = canvas ? CLayerManager::AsPaintLayer(canvas->GetCurrentLayer()) : nullptr) {
        CPaintCellMap* cells = layer->GetCells();
        for (int32_t t = 0; cells && t < cells->TileCount(); ++t) {
            CPaintCellMap::CPaintCellTile* tile = cells->GetTile(t, true);
            if (!tile) continue;
            CPaintCellMap::CPaintCellTileNav nav(tile);
            for (int32_t y = 0; nav.pixels && y < nav.height; ++y)
                for (int32_t x = 0; x < nav.width; ++x)
                    if (nav.Cell(x, y)->colour >> 24) ++painted;
        }
    }
    FILE* file = std::fopen(path, "w");
    // The cells are counted before the file opens, so a path that cannot be opened costs the whole
    // count.
    if (!file) return kResultOpenFailed;
    const std::string name = record ? record->name.ToUtf8() : std::string();
    // The file line stays empty unless the record has a file set.
    const std::string filePath = record && record->file.IsSet() ? record->file.FullPath().ToUtf8() : std::string();
    // A 640 x 480 canvas without a record gives "painting-size 640x480", "painting-unit 0" and
    // "painting-modified 0".
    std::fprintf(file,
                 "painted-cells %lld\nlanguage %s\npainting %s\npainting-size %dx%d\npainting-unit %d\n"
                 "painting-file %s\npainting-modified %d\n",
                 static_cast<long long>(painted), language.ToUtf8().c_str(), name.c_str(),
                 canvas ? canvas->GetWidth() : 0, canvas ? canvas->GetHeight() : 0, record ? record->unit : 0,
                 filePath.c_str(), record && record->modified ? 1 : 0);
    return std::fclose(file) == 0 ? kResultSuccess : kResultCloseFailed;
}
