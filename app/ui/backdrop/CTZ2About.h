#pragma once
// CTZ2About: the about pane. A modal overlay over the whole main window: a blurred copy of what the
// window showed, the product logo, a column of information boxes and, when a distributor ships its
// own resources, the distributor's logo pane with a text in the user's language.
#include <cstdint>

#include "app/ui/panes/CTZ2Pane.h"
#include "framework/core/gCString.h"

class CImage;
class gCStringTable;

// The code of the interface language ("EN", "FR", ...). The application installs the source; without
// one the pane reads English. Kept as a hook so that this folder does not depend on start-up.
using gAboutLanguageCodeSource = gCString (*)();

class CTZ2About : public CTZ2Pane {
public:
    static constexpr int32_t kResourceId = 1100;
    static constexpr int32_t kFrameImageId = 4151;
    // A logo pane is this much taller than its text.
    static constexpr int32_t kLogoPaneExtraHeight = 101;
    static constexpr int32_t kLogoTextWidth = 300;
    static constexpr float kBackgroundBlurRadius = 40.0f;

    CTZ2About();
    ~CTZ2About() override = default;

    static void SetLanguageCodeSource(gAboutLanguageCodeSource source);
    // The current language code; the unknown code "??" reads as English.
    static gCString LanguageCode();

    // The distributor's logo text for a language code: its own entry, else the common one; a miss
    // (begins "%%") when neither is there.
    static gCString ProviderLogoText(const gCStringTable& table, const gCString& code);

    // Blurs a reduced copy of the window's picture and scales it up over the whole of target. The
    // window's picture is only read: the reduction works in a scratch image of its own.
    [[nodiscard]] static int32_t DrawBackground(CImage* window, int32_t width, int32_t height, CImage* target);
};
