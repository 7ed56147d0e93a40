#include "app/ui/backdrop/CTZ2About.h"

#include <algorithm>

#include "framework/core/gCStringTable.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gBlurImage.h"
#include "framework/imaging/gScaleNav.h"

namespace {

gAboutLanguageCodeSource gLanguageCodeSource = nullptr;

} // namespace

CTZ2About::CTZ2About()
{
    resourceId = kResourceId;
    tabId = -1;
    widgetKind = kPaneImWidget;
    modal = 1;
}

void CTZ2About::SetLanguageCodeSource(gAboutLanguageCodeSource source) { gLanguageCodeSource = source; }

gCString CTZ2About::LanguageCode()
{
    gCString code = gLanguageCodeSource ? gLanguageCodeSource() : gCString(u"EN");
    if (code.IsEmpty() || code.View() == u"??") return gCString(u"EN");
    return code;
}

gCString CTZ2About::ProviderLogoText(const gCStringTable& table, const gCString& code)
{
    gCString name(u"OEM_LogoString_");
    (void)name.Append(code.View() == u"??" ? gCString(u"EN") : code);
    gCString text = table.GetStringPartByName(name, 0);
    if (gIsMissingText(text)) text = table.GetStringPartByName(gCString(u"OEM_LogoString"), 0);
    return text;
}

int32_t CTZ2About::DrawBackground(CImage* window, int32_t width, int32_t height, CImage* target)
{
    if (!window || !target || width <= 0 || height <= 0) return kResultSuccess;
    // Scaling the window's picture into a part of itself would read pixels it has already written.
    CImage scratch;
    if (int32_t rc = scratch.SetSize(std::max(width / 2, 1), std::max(height / 3, 1))) return rc;
    CImNav whole(window, nullptr);
    CImNav reduced(&scratch, nullptr);
    if (int32_t rc = gScaleNav(&reduced, &whole, true)) return rc;
    if (!gBlurImage(&scratch, kBackgroundBlurRadius, nullptr)) return kResultNoMemory;
    CImNav out(target, nullptr);
    CImNav from(&scratch, nullptr);
    return gScaleNav(&out, &from, false);
}
