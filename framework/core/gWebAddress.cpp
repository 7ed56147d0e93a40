#include "framework/core/gWebAddress.h"

#include <string_view>

namespace {

bool HasControlOrBlank(std::u16string_view text)
{
    // 0x20 is included, so spaces count.
    for (char16_t unit : text)
        if (unit <= 0x20 || (unit >= 0x7F && unit <= 0x9F)) return true;
    return false;
}

} // namespace

bool gIsWebAddress(const gCString& text)
{
    gCString lower = text;
    lower.MakeLower();
    const std::u16string_view view = lower.View();
    size_t scheme = 0;
    if (view.starts_with(u"https://")) scheme = 8;
    else if (view.starts_with(u"http://")) scheme = 7;
    // Requires at least one unit after the scheme.
    return scheme != 0 && view.size() > scheme && !HasControlOrBlank(view);
}
