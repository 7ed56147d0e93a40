/*
 * Drives tools through recorded strokes on a private layer. The constructor installs the replay's
 * own clock and makes this object the tool colour source. Init sizes the layer, builds or loads
 * the grain and wires the stroke context's navigators, and it must succeed before strokes are
 * replayed. Apply switches tools and settings between strokes. ReplayWith sends samples in begin,
 * continue and end order while moving the clock to each sample's time, and PlaneBytes and
 * CompositePng read the cells back out.
 */
#include "devtools/stroke/CStrokeReplay.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "app/paint/CGammaTable.h"
#include "app/paint/CLayerBlend.h"
#include "app/tools/brushes/gToolFactory.h"
#include "devtools/stroke/CMarkerTool.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gCString.h"
#include "framework/core/gFileTypes.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gCNoiseSeed.h"
#include "framework/imaging/CPixel.h"
#include "framework/imaging/gImageFile.h"

namespace strokeharness {

namespace {

constexpr int32_t kGrainSide = 128;
constexpr int32_t kMaxPaperSide = 4096; // a paper picture is repeated over the layer: larger ones are refused

// A paper grain picture read from a PNG file, its grey levels into grain.
int32_t LoadPaper(const std::string& path, CImage8* grain)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return kResultFileNotFound;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty() || bytes.size() > (size_t(64) << 20)) return kResultInvalidFile;
    // The image file types are built on first need, the same step CompositePng takes before
    // saving.
    if (gWritableImageTypes.Count() == 0)
        if (int32_t rc = gBuildImageFileTypes()) return rc;
    gCMemFile file;
    if (int32_t rc = file.WriteBytes(bytes.data(), uint32_t(bytes.size()))) return rc;
    if (int32_t rc = file.Rewind()) return rc;
    CImage image;
    int32_t resolution[2] = {0, 0};
    if (int32_t rc = gLoadImage(&file, &image, resolution)) return rc;
    if (image.width <= 0 || image.height <= 0 || image.width > kMaxPaperSide || image.height > kMaxPaperSide)
        return kResultInvalidFile;
    if (int32_t rc = grain->Allocate(image.width, image.height)) return rc;
    CImNav from(&image, nullptr);
    CImNav8 to(grain, nullptr);
    if (!from.pixels || !to.pixels) return kResultNoMemory;
    for (int32_t y = 0; y < from.height; ++y) {
        const uint32_t* s = from.Row(y);
        uint8_t* d = to.Row(y);
        // Each pixel becomes one grey grain byte. A loaded grain keeps the picture's own size
        // rather than kGrainSide.
        for (int32_t x = 0; x < from.width; ++x) d[x] = gPixelToGrey(s[x]);
    }
    return kResultSuccess;
}

// The whole contents of a memory stream.
int32_t StreamBytes(gCMemFile& stream, std::vector<uint8_t>* bytes)
{
    const int64_t n = stream.GetLength();
    // A length of zero or less gives an empty vector and success, without rewinding or reading.
    bytes->assign(size_t(n > 0 ? n : 0), 0);
    if (bytes->empty()) return kResultSuccess;
    if (int32_t rc = stream.Rewind()) return rc;
    return stream.ReadBytes(bytes->data(), uint32_t(bytes->size()));
}

} // namespace

std::unique_ptr<CToolBase> MakeHarnessTool(const std::string& name)
{
    // "marker" is the harness's own tool and is checked before the tool-set table.
    if (name == "marker") return std::make_unique<CMarkerTool>();
    static const struct {
        const char* name;
        int32_t id;
    } kTools[] = {
        {"oil", kToolOilPaint},     {"pencil", kToolPencil},   {"crayon", kToolCrayon},     {"chalk", kToolChalk},
        {"pen", kToolPen},          {"knife", kToolPaletteKnife}, {"eraser", kToolEraser},  {"tube", kToolTube},
        {"sampler", kToolSampler},  {"move", kToolMove},       {"rotate", kToolRotate},     {"zoom", kToolZoom},
        {"glitter", kToolGlitter},  {"airbrush", kToolAirbrush}, {"roller", kToolRoller},
    };
    for (const auto& tool : kTools)
        if (name == tool.name) return gCreateTool(tool.id);
    return nullptr;
}

// Member order matters here. clockScope_ installs clock_ before any tool is made, and
// previousColour_ keeps the source that this object replaces so the destructor can restore it.
CStrokeReplay::CStrokeReplay(const CReplayOptions& options)
    : options_(options), clockScope_(clock_), previousColour_(gSetToolColourSource(this)),
      canvas_(options.width, options.height, options.zoom)
{
}

CStrokeReplay::~CStrokeReplay()
{
    // The tools are destroyed while the colour source still refers to this object; only then is
    // the previous source restored.
    tool_ = nullptr;
    tools_.clear();
    cellNav_.reset();
    grainNav_.reset();
    (void)gSetToolColourSource(previousColour_);
}

int32_t CStrokeReplay::Init()
{
    if (options_.width < CPaintCellMap::kMinPlaneSide || options_.height < CPaintCellMap::kMinPlaneSide ||
        options_.width > CPaintCellMap::kMaxPlaneSide || options_.height > CPaintCellMap::kMaxPlaneSide)
        return kResultBadParameter;
    CStrokeSetup first;
    first.tool = options_.tool;
    // The starting tool goes through Apply like any set-up, so an unknown name fails here with
    // kResultBadParameter before the layer is sized.
    if (Apply(first) != kResultSuccess || !tool_) return kResultBadParameter;
    if (int32_t rc = layer_.GetCells()->SetSize(options_.width, options_.height)) return rc;
    layer_.SetGrainStrength(options_.grainStrength);
    layer_.SetGrainScale(options_.grainScale);

    // A given paper picture replaces the generated grain entirely, and grainSeed then goes unused.
    if (!options_.paper.empty()) {
        if (int32_t rc = LoadPaper(options_.paper, &grain_)) return rc;
    } else if (int32_t rc = MakeGrain()) {
        return rc;
    }

    // The navigators are made only after the cells and grain are sized. The context keeps raw
    // pointers to them, so they must live as long as the replay.
    cellNav_ = std::make_unique<CPaintCellNav>(layer_.GetCells(), nullptr);
    grainNav_ = std::make_unique<CImNav8>(&grain_, nullptr);
    context_.cells = cellNav_.get();
    context_.grain = grainNav_.get();
    context_.paperFactor = layer_.PaperFactor();
    context_.grainStep = layer_.GrainStep();
    tool_->SetSize(options_.toolSize);
    return kResultSuccess;
}

int32_t CStrokeReplay::MakeGrain()
{
    // A repeatable paper: fractal value noise with a lattice cell every eight grain pixels. It does
    // not tile (a seam every 128 cells); the shipped papers do.
    if (int32_t rc = grain_.Allocate(kGrainSide, kGrainSide)) return rc;
    gCNoiseSeed seed;
    seed.s = options_.grainSeed;
    {
        CImNav8 nav(&grain_, nullptr);
        if (!nav.pixels) return kResultNoMemory;
        for (int32_t y = 0; y < kGrainSide; ++y) {
            uint8_t* row = nav.Row(y);
            // Each grain byte is the fractal noise at (x, y) shifted right by 8 and capped at 255,
            // so the same grainSeed always gives the same grain.
            for (int32_t x = 0; x < kGrainSide; ++x)
                row[x] = uint8_t(std::min<uint32_t>(255, seed.FractalNoise(x << 13, y << 13) >> 8));
        }
    }
    return kResultSuccess;
}

int32_t CStrokeReplay::Apply(const CStrokeSetup& setup)
{
    if (!setup.tool.empty()) {
        auto it = std::find_if(tools_.begin(), tools_.end(), [&](const auto& t) { return t.first == setup.tool; });
        // A tool is made once per name and kept, so switching back to it returns it with the size
        // and properties it had.
        if (it == tools_.end()) {
            std::unique_ptr<CToolBase> tool = MakeHarnessTool(setup.tool);
            if (!tool) return kResultBadParameter;
            // A tool taken up for the first time starts at the harness's size.
            tool->SetSize(options_.toolSize);
            tools_.emplace_back(setup.tool, std::move(tool));
            // The iterator is taken again because emplace_back can invalidate the one found
            // before.
            it = tools_.end() - 1;
        }
        tool_ = it->second.get();
    }
    if (!tool_) return kResultBadParameter;
    if (setup.hasSize) tool_->SetSize(setup.size);
    for (const auto& [id, value] : setup.properties)
        if (int32_t rc = tool_->SetProperty(id, value)) return rc;
    if (setup.hasColour) {
        // options_.colour is what GetColour hands to the tools, so the new colour reaches them
        // through the colour source.
        options_.colour = setup.colour;
        // As the colour panel does: the tool refills its head at its next stroke.
        if (int32_t rc = tool_->OnMessage(kMsgToolColourChanged, nullptr, 0, 1)) return rc;
    }
    return kResultSuccess;
}

int32_t CStrokeReplay::Replay(const CPenStroke& stroke)
{
    return ReplayWith(tool_, stroke);
}

int32_t CStrokeReplay::ReplayWith(CToolBase* tool, const CPenStroke& stroke)
{
    if (!tool || stroke.empty()) return kResultSuccess;
    // Recorded times count from the start of the recording and are added to the clock's time when
    // this stroke begins.
    const uint32_t start = clock_.Milliseconds();
    const auto sampleAt = [&](size_t i) {
        const CPenRecord& r = stroke[i];
        const uint32_t now = start + r.timeMs;
        // Advancing by the difference puts the clock exactly at start + timeMs. For example, start
        // 1000 and timeMs 40 set the clock to 1040. Parsed times never go back, so the difference
        // is never negative.
        clock_.Advance(now - clock_.Milliseconds());
        gCPenSample s = r.sample;
        s.fromTablet = options_.mouse ? 0 : 1;
        return s;
    };
    const bool pencil = tool->GetToolId() == kToolPencil;
    if (pencil) tool->SetReverseHead(0);
    gCPenSample sample = sampleAt(0);
    if (int32_t rc = tool->TrackPointer(&canvas_, &sample)) return rc;
    if (int32_t rc = tool->BeginStroke(&canvas_, &context_, &sample)) return rc;
    // The canvas reads at least one sample after the first before it looks at the button, so even a
    // tap continues the stroke once; the last sample is the button-up one.
    const size_t last = stroke.size() - 1;
    float pressure = sample.pressure;
    // Examples: one sample continues once with sample 0 itself. Two samples continue once with
    // sample 1, and so do three. Five samples continue with samples 1 to 3 before sample 4 ends
    // the stroke.
    for (size_t i = 1; i < std::max<size_t>(last, 2); ++i) {
        sample = sampleAt(std::min(i, last));
        pressure = sample.pressure;
        if (int32_t rc = tool->ContinueStroke(&canvas_, &context_, &sample, 1)) return rc;
    }
    sample = sampleAt(last);
    // The button-up sample carries no pressure of its own from the mouse, nor a useful one for the
    // pencil from the pen: the stroke ends at the pressure it had.
    if (options_.mouse || pencil) sample.pressure = pressure;
    // The clock still advances after EndStroke, so a failing end still spaces out the next stroke.
    const int32_t rc = tool->EndStroke(&canvas_, &context_, &sample);
    // The next stroke starts a little later, as a hand would.
    clock_.Advance(500);
    return rc;
}

const char* CStrokeReplay::PlaneName(int32_t channel)
{
    static const char* const kNames[kCellChannelCount] = {"colour", "thickness", "wetness", "shine", "colourvalue"};
    return channel >= 0 && channel < kCellChannelCount ? kNames[channel] : "unknown";
}

int32_t CStrokeReplay::PlaneBytes(int32_t channel, std::vector<uint8_t>* bytes)
{
    if (channel < 0 || channel >= kCellChannelCount || !bytes) return kResultBadParameter;
    CPaintCellMap* map = layer_.GetCells();
    int32_t runLength = 0;
    (void)map->EstimateChannelSize(channel, &runLength);
    gCMemFile stream;
    if (int32_t rc = map->SaveChannel(&stream, channel, runLength == 0)) return rc;
    return StreamBytes(stream, bytes);
}

int32_t CStrokeReplay::CompositePng(std::vector<uint8_t>* bytes)
{
    if (!bytes) return kResultBadParameter;
    const int32_t w = options_.width;
    const int32_t h = options_.height;
    CImage image;
    if (int32_t rc = image.Allocate(w, h)) return rc;
    {
        CImNav out(&image, nullptr);
        CPaintCellNav cells(layer_.GetCells(), nullptr);
        if (!out.pixels) return kResultNoMemory;
        // Alpha is forced to full, so the composite is opaque even where there is no paint.
        const uint32_t paper = layer_.GetPaperColour() | 0xFF000000u;
        for (int32_t y = 0; y < h; ++y) {
            uint32_t* row = out.Row(y);
            cells.SeekRow(y);
            for (int32_t x = 0; x < w; ++x) {
                const CPaintCell* c = cells.NextCell();
                // A null cell leaves the bare paper colour.
                row[x] = c ? CompositeOver(paper, c->colour, &gGammaTable) : paper;
            }
        }
    }
    // The image codecs' types are listed once, when a program first needs them.
    if (gWritableImageTypes.Count() == 0)
        if (int32_t rc = gBuildImageFileTypes()) return rc;
    gCMemFile stream;
    if (int32_t rc = gSaveImage(&stream, &image, gCString(u"PNG"), gDefaultImageSaveParams)) return rc;
    return StreamBytes(stream, bytes);
}

} // namespace strokeharness
