/*
 * Reduces a name to its last path component, trims blanks, and then checks it against the refusals
 * listed in the header. Only a name that passes every check is copied into the caller's string.
 */
#include "framework/core/gPlainFileName.h"

#include <string_view>
#include <utility>

#include "framework/core/gCBasePath.h"
#include "framework/core/gResult.h"

namespace {

bool IsComponentSeparator(char16_t unit) { return unit == u'/' || unit == u'\\' || unit == u':'; }
bool IsBlank(char16_t unit) { return unit == u' ' || unit == u'\t'; }
// C0, DEL and C1 controls, NUL included.
bool IsControl(char16_t unit) { return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F); }

} // namespace

int32_t gPlainFileName(const gCString& name, gCString* plain)
{
    if (plain == nullptr) return kResultBadParameter;
    // Emptied first, so every refusal below leaves *plain empty.
    plain->Free();

    std::u16string_view text = name.View();
    // The last of any of the three separators wins: "a/b\\c:d" keeps "d".
    const size_t separator = text.find_last_of(u"/\\:");
    if (separator != std::u16string_view::npos) text.remove_prefix(separator + 1);
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);

    // Checked after trimming, so " .x" is refused too; the '.' test also catches "." and "..".
    if (text.empty() || text.front() == u'.' || text.front() == u'-') return kResultBadParameter;
    for (char16_t unit : text) {
        if (IsControl(unit) || IsComponentSeparator(unit)) return kResultBadParameter;
    }

    gCString result;
    if (result.SetUnits(text.data(), int32_t(text.size())) != kResultSuccess) return kResultNoMemory;
    // The limit counts UTF-8 bytes, not UTF-16 units, and an over-long name is refused rather than
    // shortened.
    if (result.ToUtf8().size() > size_t(kMaxNameBytes)) return kResultBadParameter;
    *plain = std::move(result);
    return kResultSuccess;
}
