/*
 * Finds installed font files through fontconfig. FindFaceFile lists every face and picks one by
 * name itself. FindSubstituteFile lets fontconfig's own matching choose a face. Real hands out one
 * FontconfigFonts instance, which initializes fontconfig once on its first query and finalizes it
 * when the instance is destroyed at exit. The helpers compare names case-insensitively and read a
 * face's file path out of a listed pattern.
 */
#include "framework/platform/SystemFonts.h"

#include <fontconfig/fontconfig.h>

#include <cctype>
#include <mutex>

namespace platform {
namespace {

// Whole-string equality, folding each byte with std::tolower; a null a never matches. "liberation
// sans" equals "Liberation Sans", but "Liberation" does not: the loop stops with a exhausted at i
// = 10 while b has 15 bytes.
bool SameName(const char* a, const std::string& b)
{
    if (!a) return false;
    size_t i = 0;
    for (; a[i] && i < b.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return !a[i] && i == b.size();
}

// A pattern element may hold several values, for example family names in more than one language.
// Each is tried in turn until fontconfig reports no value at index n.
bool HasValue(FcPattern* font, const char* object, const std::string& name)
{
    FcChar8* value = nullptr;
    for (int n = 0; FcPatternGetString(font, object, n, &value) == FcResultMatch; ++n) {
        if (SameName(reinterpret_cast<const char*>(value), name)) return true;
    }
    return false;
}

bool FileOf(FcPattern* font, std::string* path)
{
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return false;
    *path = reinterpret_cast<const char*>(file);
    return true;
}

class FontconfigFonts : public SystemFonts {
public:
    bool FindFaceFile(const std::string& faceName, std::string* path) override
    {
        if (!Ready()) return false;
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FULLNAME, FC_STYLE, FC_FILE, FC_INDEX, nullptr);
        // If either the pattern or the object set could not be created, list stays null, the loop
        // is skipped and the call returns false.
        FcFontSet* list = (pattern && objects) ? FcFontList(nullptr, pattern, objects) : nullptr;
        bool found = false;
        // A full name is exact; a bare family name means its regular face. Files are taken in path
        // order so that the answer does not depend on the order fontconfig lists them.
        std::string familyMatch;
        for (int i = 0; list && i < list->nfont; ++i) {
            FcPattern* font = list->fonts[i];
            int index = 0;
            // Only face 0 of a file is accepted, because the caller receives a bare path and
            // cannot select another face inside a collection.
            if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch && index != 0) continue;
            std::string file;
            if (!FileOf(font, &file)) continue;
            if (HasValue(font, FC_FULLNAME, faceName)) {
                // A full-name match beats any family match. Among several full-name matches the
                // lexically smallest path is kept.
                if (!found || file < *path) *path = file;
                found = true;
            } else if (HasValue(font, FC_FAMILY, faceName) &&
                       (HasValue(font, FC_STYLE, "Regular") || HasValue(font, FC_STYLE, "Book"))) {
                if (familyMatch.empty() || file < familyMatch) familyMatch = file;
            }
        }
        // The family match is used only when no face had the full name.
        if (!found && !familyMatch.empty()) {
            *path = familyMatch;
            found = true;
        }
        if (list) FcFontSetDestroy(list);
        if (objects) FcObjectSetDestroy(objects);
        if (pattern) FcPatternDestroy(pattern);
        return found;
    }

    bool FindSubstituteFile(const std::string& faceName, std::string* path) override
    {
        if (!Ready()) return false;
        FcPattern* pattern = FcPatternCreate();
        if (!pattern) return false;
        bool found = false;
        // FcConfigSubstitute applies the configured alias rules and FcDefaultSubstitute fills the
        // unset defaults. FcFontMatch can then return a face of a different family, so a true
        // result does not mean faceName itself is installed. A failure at any step returns false.
        if (FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName.c_str())) &&
            FcConfigSubstitute(nullptr, pattern, FcMatchPattern)) {
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
                found = FileOf(match, path);
                FcPatternDestroy(match);
            }
        }
        FcPatternDestroy(pattern);
        return found;
    }

    // The configuration FcInit loaded lives until the process ends; giving it back then keeps
    // leak checks quiet.
    ~FontconfigFonts() override
    {
        // FcFini runs only when FcInit succeeded.
        if (ready_) FcFini();
    }

private:
    bool Ready()
    {
        // Concurrent first callers wait for the single FcInit call. If FcInit fails, ready_ stays
        // false and every later query returns false without trying again.
        std::call_once(once_, [this] { ready_ = FcInit() == FcTrue; });
        return ready_;
    }

    std::once_flag once_;
    bool ready_ = false;
};

} // namespace

SystemFonts& SystemFonts::Real()
{
    // Function-local static, built on the first call; its destructor at process exit finalizes
    // fontconfig.
    static FontconfigFonts real;
    return real;
}

} // namespace platform
