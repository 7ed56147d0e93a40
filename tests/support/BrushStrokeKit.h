#pragma once
// Shared by the brush tests: the current colour as a scoped double, the rows a tool lists, a layer
// prepared with paint, and golden strokes replayed through the stroke harness.
//
// A golden stroke keeps two files under tests/data/strokes: <name>.planes (one line per cell plane,
// its name and a 64-bit FNV-1a hash of the plane's bytes) and <name>.png (the composite picture).
// With TINTORA_UPDATE_GOLDENS=1 in the environment the test writes both instead of comparing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/tools/engine/CToolBase.h"
#include "app/tools/engine/CToolColourSource.h"
#include "devtools/stroke/CStrokeReplay.h"
#include "framework/core/gCMemFile.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gImageFile.h"
#include "tests/support/PaintCells.h"

namespace testsupport {

// Installs itself as the tools' colour source for its lifetime.
class ScopedToolColour : public CToolColourSource {
public:
    explicit ScopedToolColour(uint32_t c, float v = 0.0f) : colour(c), value(v), previous_(gSetToolColourSource(this)) {}
    ~ScopedToolColour() override { gSetToolColourSource(previous_); }
    ScopedToolColour(const ScopedToolColour&) = delete;
    ScopedToolColour& operator=(const ScopedToolColour&) = delete;

    void GetColour(uint32_t* out) override { *out = colour; }
    float GetColourValue() override { return value; }

    uint32_t colour = 0;
    float value = 0.0f;

private:
    CToolColourSource* previous_ = nullptr;
};

// The rows a tool lists, as (text id, kind, three values); the descriptors are freed.
struct ListedRow {
    uint32_t textId = 0;
    int32_t kind = 0;
    int32_t values[3] = {0, 0, 0};
};

inline std::vector<ListedRow> ListedRows(CToolBase& tool)
{
    gCArray<CToolProperty*> list;
    EXPECT_EQ(tool.OnMessage(kMsgToolListProperties, nullptr, int64_t(reinterpret_cast<intptr_t>(&list)), 1), 0);
    std::vector<ListedRow> rows;
    for (CToolProperty* p : list) {
        rows.push_back({p->textId, p->kind, {p->values[0], p->values[1], p->values[2]}});
        delete p;
    }
    return rows;
}

// Paint laid over the layer before a stroke: vertical bands of wet thick paint, dry thin paint,
// dry flat full cover and nothing, so a tool that spreads or removes paint meets every kind.
inline void PaintBands(CPaintCellMap& map)
{
    const CPaintCell kinds[4] = {MakeCell(0xFFB03020u, 900, 65535, 200, 100), MakeCell(0xC02060C0u, 120, 0, 40, 10),
                                 MakeCell(0xFFE0D040u, 0, 0, 90, 250), CPaintCell{}};
    CPaintCellNav nav(&map, nullptr);
    for (int32_t y = 0; y < nav.height; ++y) {
        nav.SeekRow(y);
        for (int32_t x = 0; x < nav.width; ++x) {
            const CPaintCell& c = kinds[(x / 24 + y / 64) % 4];
            if (CPaintCell* cell = nav.NextCellForWrite(c.CarriesPaint())) *cell = c;
        }
    }
}

inline uint64_t Fnv1a64(const std::vector<uint8_t>& bytes)
{
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint8_t b : bytes) h = (h ^ b) * 0x100000001B3ull;
    return h;
}

inline bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

inline bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// The pixels of a PNG held in memory; empty when it does not decode.
inline std::vector<uint32_t> DecodePng(const std::vector<uint8_t>& png)
{
    gCMemFile file;
    if (png.empty() || file.WriteBytes(png.data(), uint32_t(png.size())) != 0 || file.Rewind() != 0) return {};
    CImage image;
    int32_t resolution[2] = {0, 0};
    if (gLoadImage(&file, &image, resolution) != 0) return {};
    CImNav nav(&image, nullptr);
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < nav.height; ++y) pixels.insert(pixels.end(), nav.Row(y), nav.Row(y) + nav.width);
    return pixels;
}

inline std::string StrokeDataPath(const std::string& file)
{
    return std::string(TINTORA_SOURCE_DIR) + "/tests/data/strokes/" + file;
}

// Compares the replay's cell planes (by hash) and composite with the golden files of `name`, or
// writes them when TINTORA_UPDATE_GOLDENS=1.
inline void CheckGoldenFiles(const std::string& name, strokeharness::CStrokeReplay& replay)
{
    std::ostringstream planes;
    for (int32_t c = 0; c < kCellChannelCount; ++c) {
        std::vector<uint8_t> bytes;
        ASSERT_EQ(replay.PlaneBytes(c, &bytes), 0);
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a64(bytes)));
        planes << strokeharness::CStrokeReplay::PlaneName(c) << ' ' << hash << '\n';
    }
    std::vector<uint8_t> png;
    ASSERT_EQ(replay.CompositePng(&png), 0);

    const std::string planesPath = StrokeDataPath(name + ".planes");
    const std::string pngPath = StrokeDataPath(name + ".png");
    const char* update = std::getenv("TINTORA_UPDATE_GOLDENS");
    if (update && std::string(update) == "1") {
        const std::string text = planes.str();
        ASSERT_TRUE(WriteFileBytes(planesPath, std::vector<uint8_t>(text.begin(), text.end())));
        ASSERT_TRUE(WriteFileBytes(pngPath, png));
        return;
    }
    std::vector<uint8_t> expectedPlanes;
    std::vector<uint8_t> expectedPng;
    ASSERT_TRUE(ReadFileBytes(planesPath, &expectedPlanes)) << planesPath << " (TINTORA_UPDATE_GOLDENS=1 writes it)";
    ASSERT_TRUE(ReadFileBytes(pngPath, &expectedPng)) << pngPath;
    EXPECT_EQ(std::string(expectedPlanes.begin(), expectedPlanes.end()), planes.str()) << name;
    const std::vector<uint32_t> expectedPixels = DecodePng(expectedPng);
    ASSERT_FALSE(expectedPixels.empty());
    EXPECT_TRUE(expectedPixels == DecodePng(png)) << name << ": the composite differs";
}

// Replays the recording through the tool named in options (after `prepare` has set up the layer and
// the tool) and compares the cell planes and the composite with the golden files of `name`.
inline void CheckGoldenStroke(const std::string& name, const std::string& recording,
                              const strokeharness::CReplayOptions& options,
                              const std::function<void(strokeharness::CStrokeReplay&)>& prepare = {})
{
    std::vector<strokeharness::CPenStroke> strokes;
    std::string error;
    ASSERT_TRUE(strokeharness::ReadPenRecords(StrokeDataPath(recording), &strokes, &error)) << error;
    strokeharness::CStrokeReplay replay(options);
    ASSERT_EQ(replay.Init(), 0);
    if (prepare) prepare(replay);
    for (const strokeharness::CPenStroke& s : strokes) ASSERT_EQ(replay.Replay(s), 0);
    CheckGoldenFiles(name, replay);
}

// The harness on a 256 x 256 layer with the given tool and size.
inline strokeharness::CReplayOptions BrushOptions(const char* tool, float size)
{
    strokeharness::CReplayOptions options;
    options.width = 256;
    options.height = 256;
    options.tool = tool;
    options.toolSize = size;
    return options;
}

// The wave recording replayed over the paint bands; `setUp` may change the tool first.
inline void CheckGoldenOverBands(const std::string& name, const strokeharness::CReplayOptions& options,
                                 const std::function<void(CToolBase&)>& setUp = {})
{
    CheckGoldenStroke(name, "wave.txt", options, [&setUp](strokeharness::CStrokeReplay& replay) {
        if (setUp) setUp(*replay.Tool());
        PaintBands(*replay.Layer().GetCells());
    });
}

// The paint thickness summed over the cells of columns x >= fromX after one straight stroke along
// y = 100 from x = 20 to x = 620 on a 700 x 200 layer without grain, seen at `zoom`; `prepare` may set
// the tool up and lay paint first. -1 when the harness fails.
inline int64_t ThicknessLaidAtZoom(const char* tool, float size, float zoom, int32_t fromX,
                                   const std::function<void(CToolBase&, CPaintCellMap&)>& prepare = {})
{
    strokeharness::CReplayOptions options;
    options.width = 700;
    options.height = 200;
    options.tool = tool;
    options.toolSize = size;
    options.grainStrength = 0.0f;
    options.zoom = zoom;
    strokeharness::CStrokeReplay replay(options);
    if (replay.Init() != 0) return -1;
    CPaintCellMap& cells = *replay.Layer().GetCells();
    if (prepare) prepare(*replay.Tool(), cells);
    strokeharness::CPenStroke stroke;
    for (int32_t i = 0; i <= 150; ++i) {
        strokeharness::CPenRecord r;
        r.sample = {20.0f + 4.0f * float(i), 100.0f, 0.6f, 1.0f, 0.0f, 1};
        r.timeMs = uint32_t(8 * i);
        stroke.push_back(r);
    }
    if (replay.Replay(stroke) != 0) return -1;
    int64_t sum = 0;
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = fromX; x < 700; ++x) sum += CellAt(cells, x, y).thickness;
    return sum;
}

} // namespace testsupport
