#pragma once
// The program's own system resources (the Resources folder the build makes) as the application's
// resource fallback, with the built-in image codecs, for tests of the pictures the program ships.
// Built() is false when they are not built (the test then skips); Opened() tells that they serve.
// Everything is undone at the end.
#include <filesystem>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCResIndex.h"
#include "framework/core/gCString.h"
#include "framework/core/gFileTypes.h"
#include "framework/imaging/gImageResourceCache.h"
#include "framework/platform/ImageCodecs.h"

namespace frisket {

class ShippedSystemResources {
public:
    ShippedSystemResources()
    {
        const std::filesystem::path built =
            std::filesystem::path(TINTORA_BINARY_DIR) / "bin" / "Resources" / "system.grf";
        built_ = std::filesystem::exists(built);
        if (!built_) return;
        const gCFRef ref(gCString::FromUtf8(built.string()));
        if (system_.Open(&ref, gCFile::kAccessRead) != 0) return;
        gSetResourceFallback(kResourceFallbackApplication, &system_, nullptr);
        opened_ = gBuildImageFileTypes() == 0;
        gClearImageResourceCache();
    }
    ~ShippedSystemResources()
    {
        gClearImageResourceCache();
        gSetResourceFallback(kResourceFallbackApplication, nullptr, nullptr);
        gFreeFileTypeTables();
    }
    ShippedSystemResources(const ShippedSystemResources&) = delete;
    ShippedSystemResources& operator=(const ShippedSystemResources&) = delete;

    bool Built() const { return built_; }
    bool Opened() const { return opened_; }

private:
    platform::BuiltinImageCodecs codecs_;
    platform::ScopedService<platform::ImageCodecs> codecScope_{codecs_};
    gCFile system_;
    bool built_ = false;
    bool opened_ = false;
};

} // namespace frisket
