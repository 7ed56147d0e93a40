// The layer transform of a paint layer; the cell walk itself is CCellTransform.
#include <bit>

#include "app/paint/CLayer.h"
#include "framework/core/gResult.h"

bool CLayer::IsIdentityTransform(const float record[6])
{
    // The record counts as identity only when words 0, 2 and 3 are zero, word 1 is one and neither
    // flip word is set; a null record never does.
    return record && record[0] == 0.0f && record[1] == 1.0f && record[2] == 0.0f && record[3] == 0.0f &&
           !TransformFlip(record, 4) && !TransformFlip(record, 5);
}

// Reads the bits and not the float value, so a flip word whose bits would be a negative zero,
// 0x80000000, still tests as set.
bool CLayer::TransformFlip(const float record[6], int32_t word)
{
    // The flip words hold 32-bit integers; only their bits are meaningful.
    return std::bit_cast<int32_t>(record[word]) != 0;
}

int32_t CLayer::TransformCells(const CPaintCellMap& from, CPaintCellMap* to, const float record[6],
                               int32_t canvasWidth, int32_t canvasHeight, const CCellTransform::BandRunner& runner,
                               const gCRect* clip)
{
    if (!record || !to) return kResultBadParameter;
    CCellTransform transform;
    // Prepare must succeed before Write; its non-zero result is passed through and nothing is
    // written to the target.
    if (int32_t rc = transform.Prepare(from, record, canvasWidth, canvasHeight)) return rc;
    // Without a clip, the whole area that Prepare computed is written.
    return transform.Write(from, to, clip ? *clip : transform.Area(), runner);
}

int32_t CLayer::Transform(const float record[6], int32_t canvasWidth, int32_t canvasHeight)
{
    return Transform(record, canvasWidth, canvasHeight, CCellTransform::BandRunner());
}

int32_t CLayer::Transform(const float record[6], int32_t canvasWidth, int32_t canvasHeight,
                          const CCellTransform::BandRunner& runner)
{
    if (!record) return kResultBadParameter;
    if (GetWidth() <= 0 || GetHeight() <= 0) {
        // Nothing to move; a bad record is still refused.
        CPaintCellMap none;
        CPaintCellMap out;
        // An empty layer still runs the preparation on empty maps, so a bad record returns its
        // error while the layer stays unchanged.
        return TransformCells(none, &out, record, canvasWidth, canvasHeight);
    }
    CPaintCellMap moved;
    // The cells are written into a separate map and swapped in only on success, so a failure
    // leaves the layer's cells untouched. The old cells are freed with moved.
    if (int32_t rc = TransformCells(cells, &moved, record, canvasWidth, canvasHeight, runner)) return rc;
    cells.SwapCells(moved);
    AddDirtyRect(cells.rect);
    return kResultSuccess;
}
