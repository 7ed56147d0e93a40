// The start-up routine: the global tables take their first values and the application object is made
// in a fixed order, and the exit steps run in the reverse order, the application object first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/canvas/gRenderCheckerColours.h"
#include "app/paint/CGammaTable.h"
#include "app/paint/CLayer.h"
#include "app/startup/gStartupTables.h"
#include "app/ui/stencils/gRulerGlyphCache.h"
#include "framework/imaging/gCNoiseSeed.h"
#include "framework/net/CResolver.h"
#include "framework/shell/CWindowBase.h"
#include "tests/support/StartupKit.h"

namespace {

// Notes its own end in the step list, so the list shows when the application object goes.
class RecordingApp : public tztest::StartupApp {
public:
    explicit RecordingApp(std::vector<std::string>* steps) : steps_(steps) {}
    ~RecordingApp() override { steps_->push_back("application destroyed"); }

private:
    std::vector<std::string>* steps_ = nullptr;
};

struct StartupTablesFixture : ::testing::Test {
    tztest::StartupFolders folders;
    std::vector<std::string> steps;

    gCStartupTables::AppFactory Factory()
    {
        return [this] { return std::make_unique<RecordingApp>(&steps); };
    }
    gCStartupTables::StepRecorder Recorder()
    {
        return [this](const char* name) { steps.emplace_back(name); };
    }
};

// Leaves every global as an earlier run (or test) might have: the routine must set each one.
void DirtyTheGlobals(CImageBase* glyph)
{
    gFillNoiseGradients();
    (void)gRulerGlyphCache.Add(glyph);
    gRulerGlyphCache.SetGrowBy(4);
    gRenderCheckerColours[0] = gLayerCheckerColours[1] = 0xFF123456u;
    gLayerSize = ThumbnailSize{7, 9};
    gGammaTable = CGammaTable{};
}

} // namespace

TEST_F(StartupTablesFixture, StepsInOrderAndExitInReverse)
{
    CImageBase* glyph = nullptr;
    DirtyTheGlobals(glyph);
    {
        gCStartupTables tables(Factory(), Recorder());
        const std::vector<std::string> construction{"window list",      "file type tables", "host-name resolver", "noise gradients",
                                                    "ruler glyph cache", "checker colours", "layer size",
                                                    "application object", "gamma table"};
        EXPECT_EQ(steps, construction);

        ASSERT_NE(tables.App(), nullptr);
        EXPECT_EQ(CEKXApp::Get(), tables.App());
        EXPECT_EQ(gWindowList().Count(), 0);
        EXPECT_TRUE(std::all_of(std::begin(gNoiseGradients), std::end(gNoiseGradients),
                                [](const gCNoiseGradient& g) { return g.x == 0 && g.y == 0; }));
        EXPECT_EQ(gRulerGlyphCache.Count(), 0);
        EXPECT_EQ(gRulerGlyphCache.GrowBy(), -1);
        EXPECT_EQ(gRenderCheckerColours[0], 0xFFE0E0E0u);
        EXPECT_EQ(gRenderCheckerColours[1], 0xFFF0F0F0u);
        EXPECT_EQ(gLayerCheckerColours[0], 0xFFF0F0F0u);
        EXPECT_EQ(gLayerCheckerColours[1], 0xFFE0E0E0u);
        EXPECT_EQ(gLayerSize.width, 0);
        EXPECT_EQ(gLayerSize.height, 0);
        EXPECT_EQ(gGammaTable.toLinear[0], 0);
        EXPECT_EQ(gGammaTable.toLinear[255], 4095);
        EXPECT_EQ(gGammaTable.toGamma[0], 0);
        EXPECT_EQ(gGammaTable.toGamma[4095], 255);

        // Buffers the run leaves behind, which only the exit steps free.
        (void)gWindowList().Add(nullptr);
        (void)gRulerGlyphCache.Add(glyph);
        // A lookup still waiting for its answer: the resolver's exit step deletes it.
        auto* pending = new CResolveReq;
        pending->task = 7;
        ASSERT_EQ(gResolver().requests.Add(pending), 0);
        steps.clear();
    }
    const std::vector<std::string> exit{"destroy application object", "application destroyed",
                                        "free ruler glyph cache",     "noise gradients",
                                        "free host-name resolver",
                                        "free image codec types",     "free image encoder types",
                                        "free image decoder types",   "free window list"};
    EXPECT_EQ(steps, exit);
    EXPECT_EQ(CAppBase::Get(), nullptr);
    EXPECT_EQ(gWindowList().Capacity(), 0);
    EXPECT_EQ(gRulerGlyphCache.Capacity(), 0);
    EXPECT_EQ(gResolver().PendingCount(), 0);
}

TEST(StartupGlobals, NoiseTableIsFilledOnce)
{
    std::fill(std::begin(gNoiseGradients), std::end(gNoiseGradients), gCNoiseGradient{});
    gFillNoiseGradients();
    ASSERT_FALSE(gNoiseGradients[0].x == 0 && gNoiseGradients[0].y == 0);
    gNoiseGradients[1] = {1, 2}; // a second fill would overwrite it
    gFillNoiseGradients();
    EXPECT_EQ(gNoiseGradients[1].x, 1);
    EXPECT_EQ(gNoiseGradients[1].y, 2);
}

TEST(StartupGlobals, GammaTableMatchesTheLibraryPower)
{
    // The table is built by a power function of its own, so that it can be constant data from the
    // start (tests and tools run without the routine); every entry must still be the library's.
    for (int32_t i = 0; i < CGammaTable::kLinearSize; ++i)
        ASSERT_EQ(gGammaTable.toLinear[i], std::nearbyint(std::pow(i / 255.0, 1.7) * 4095.0)) << i;
    for (int32_t j = 0; j < CGammaTable::kGammaSize; ++j)
        ASSERT_EQ(gGammaTable.toGamma[j], std::nearbyint(std::pow(j / 4095.0, 1.0 / 1.7) * 255.0)) << j;
}

TEST(StartupGlobals, LayerResizeTakesTheLayerSizeOnlyWhenBothAreSet)
{
    struct Case {
        ThumbnailSize announced;
        int32_t width, height;
    };
    const Case cases[] = {{{0, 0}, 0, 0}, {{16, 0}, 0, 0}, {{0, 8}, 0, 0}, {{16, 8}, 16, 8}};
    for (const Case& c : cases) {
        gLayerSize = c.announced;
        CLayer layer;
        EXPECT_EQ(layer.SetSize(64, 32), 0);
        EXPECT_EQ(layer.GetThumbnail()->width, c.width) << c.announced.width << "x" << c.announced.height;
        EXPECT_EQ(layer.GetThumbnail()->height, c.height);
    }
    gLayerSize = ThumbnailSize{};
}
