#include "app/startup/gStartupTables.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "app/canvas/gRenderCheckerColours.h"
#include "app/paint/CGammaTable.h"
#include "app/paint/CLayer.h"
#include "app/startup/CEKXApp.h"
#include "app/ui/stencils/gRulerGlyphCache.h"
#include "framework/core/gFileTypes.h"
#include "framework/imaging/gCNoiseSeed.h"
#include "framework/net/CResolver.h"
#include "framework/shell/CAppWin.h"
#include "framework/shell/CWindowBase.h"

gCStartupTables::gCStartupTables(AppFactory makeApp, StepRecorder record) : record_(std::move(record))
{
    // The window list, the file-type tables and the host-name resolver start as constant data (empty);
    // only their ends are registered.
    Record("window list");
    AtExit("free window list", [] { gWindowList().Release(); });

    Record("file type tables");
    AtExit("free image decoder types", [] { gReadableImageTypes.Release(); });
    AtExit("free image encoder types", [] { gWritableImageTypes.Release(); });
    AtExit("free image codec types", [] { gReadWriteImageTypes.Release(); });

    // Lookup answers reach the resolver through the message loop; its end deletes every pending lookup.
    Record("host-name resolver");
    gSetResolverDispatch(&gResolverDispatch);
    AtExit("free host-name resolver", [] {
        gSetResolverDispatch(nullptr);
        gResolver().Release();
    });

    // All zero marks the table as not filled: the first noise object fills it.
    Record("noise gradients");
    std::fill(std::begin(gNoiseGradients), std::end(gNoiseGradients), gCNoiseGradient{});
    AtExit("noise gradients", [] {});

    Record("ruler glyph cache");
    gRulerGlyphCache.Release();
    gRulerGlyphCache.SetGrowBy(-1);
    AtExit("free ruler glyph cache", [] { gRulerGlyphCache.Release(); });

    Record("checker colours");
    std::copy(std::begin(kRenderCheckerDefaults), std::end(kRenderCheckerDefaults), gRenderCheckerColours);
    std::copy(std::begin(kLayerCheckerDefaults), std::end(kLayerCheckerDefaults), gLayerCheckerColours);

    Record("layer size");
    gLayerSize = ThumbnailSize{};

    Record("application object");
    app_ = makeApp ? makeApp() : std::make_unique<CEKXApp>();
    AtExit("destroy application object", [this] { app_.reset(); });

    Record("gamma table");
    gInitGammaTable();
}

gCStartupTables::~gCStartupTables()
{
    for (auto step = exitSteps_.rbegin(); step != exitSteps_.rend(); ++step) {
        Record(step->name);
        step->run();
    }
}

void gCStartupTables::Record(const char* name) const
{
    if (record_) record_(name);
}

void gCStartupTables::AtExit(const char* name, std::function<void()> run)
{
    exitSteps_.push_back({name, std::move(run)});
}
