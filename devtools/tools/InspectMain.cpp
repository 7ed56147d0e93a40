// tz-inspect <command> <arguments...>: prints what a file the program wrote holds (see Inspect.h).
#include <cstdio>
#include <cstring>

#include "devtools/tools/Inspect.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCString.h"
#include "framework/core/gFileTypes.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gImageFile.h"

namespace {
// Head of the list of registered commands. Being a constant-initialised pointer, it is null before
// any dynamic initialisation runs, so a command constructed from another file's static finds it
// either empty or already linked.
const CInspectCommand* gCommands = nullptr;
} // namespace

CInspectCommand::CInspectCommand(const char* commandName, const char* commandUsage, Runner runner)
    : name(commandName), usage(commandUsage), run(runner), next(gCommands)
{
    // Prepends this command, which is why First() yields the most recently constructed one. The
    // order of static construction across files is unspecified, so the usage listing order can
    // differ between builds.
    gCommands = this;
}

const CInspectCommand* CInspectCommand::First() { return gCommands; }

void CInspectChecksum::Add(const void* bytes, size_t count)
{
    // Each byte is XORed into the value, which is then multiplied by the 64-bit FNV prime,
    // wrapping modulo 2^64.
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i) {
        value_ ^= p[i];
        value_ *= 0x100000001B3ull;
    }
}

std::string CInspectChecksum::Hex() const
{
    char text[17];
    // Sixteen hex digits and the terminator fill the 17 chars exactly.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value_));
    return text;
}

std::string gInspectPixelChecksum(CImage& image, bool ignoreAlpha)
{
    CInspectChecksum sum;
    CImNav nav(&image, nullptr);
    // An empty image, or one whose rows cannot be reached, gives the checksum of zero bytes, which
    // is the starting value.
    if (image.width <= 0 || image.height <= 0 || !nav.Row(0)) return sum.Hex();
    for (int32_t y = 0; y < image.height; ++y) {
        const uint32_t* row = nav.Row(y);
        for (int32_t x = 0; x < image.width; ++x) {
            const uint32_t pixel = ignoreAlpha ? (row[x] | 0xFF000000u) : row[x];
            // Bytes are taken low byte first by shifting rather than by copying memory, so the
            // text is the same on any host byte order.
            const uint8_t bytes[4] = {uint8_t(pixel), uint8_t(pixel >> 8), uint8_t(pixel >> 16), uint8_t(pixel >> 24)};
            sum.Add(bytes, 4);
        }
    }
    return sum.Hex();
}

int32_t gInspectWritePng(CImage& image, const std::string& path)
{
    const gCFRef ref(gCString::FromUtf8(path));
    gCFile file;
    if (int32_t rc = file.Open(&ref, gCFile::kAccessWrite)) return rc;
    const int32_t params[3] = {85, 72, 72};
    const int32_t rc = gSaveImage(&file, &image, gCString(u"PNG"), params);
    const int32_t closed = file.Close();
    // The file is closed even when saving failed; a save error wins over a close error.
    return rc ? rc : closed;
}

std::string gInspectTakePngOut(int* argc, char** argv)
{
    // The bound i + 1 < argc requires a value after the flag. A trailing "--png-out" is left in
    // place, so callers see an extra argument and answer 2. Only the first occurrence is removed.
    // Example: {"a.png","--png-out","out"} with argc 3 becomes argc 1 and returns "out".
    for (int i = 0; i + 1 < *argc; ++i) {
        if (std::strcmp(argv[i], "--png-out") != 0) continue;
        std::string folder = argv[i + 1];
        for (int j = i + 2; j < *argc; ++j) argv[j - 2] = argv[j];
        *argc -= 2;
        return folder;
    }
    return {};
}

std::string gInspectQuoted(const std::u16string_view& text)
{
    gCString copy;
    // A text that cannot be converted prints as empty quotes.
    if (copy.SetUnits(text.data(), int32_t(text.size())) != 0) return "\"\"";
    return "\"" + copy.ToUtf8() + "\"";
}

int main(int argc, char** argv)
{
    if (argc >= 2) {
        for (const CInspectCommand* c = CInspectCommand::First(); c; c = c->next) {
            if (std::strcmp(argv[1], c->name) != 0) continue;
            // The codecs are built only once a name matches, so the usage listing runs without
            // them.
            if (gBuildImageFileTypes() != 0) {
                std::fprintf(stderr, "tz-inspect: the image codecs did not start\n");
                return 1;
            }
            // Skips the program name and the command name.
            return c->run(argc - 2, argv + 2);
        }
    }
    std::fprintf(stderr, "usage:\n");
    for (const CInspectCommand* c = CInspectCommand::First(); c; c = c->next)
        std::fprintf(stderr, "  tz-inspect %s %s\n", c->name, c->usage);
    return 2;
}
