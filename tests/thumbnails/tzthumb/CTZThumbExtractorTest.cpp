// The thumbnail extractor through its exported entry points, as the host uses it.
#include "thumbnails/tzthumb/CTZThumbExtractor.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "framework/core/gCString.h"
#include "framework/platform/Settings.h"
#include "tests/support/ThumbnailFiles.h"
#include "thumbnails/tzthumb/TZThumbModule.h"
#include "thumbnails/tzthumb/gThumbBadge.h"

namespace {

using namespace com;
using testsupport::FileBytes;

// Gets the extractor the way the host does, through the module's class factory, and keeps its
// IPersistFile and IExtractImage faces until the destructor releases both.
struct Extractor {
    IPersistFile* persist = nullptr;
    IExtractImage* extract = nullptr;

    Extractor()
    {
        IClassFactory* factory = nullptr;
        EXPECT_EQ(DllGetClassObject(CLSID_CTZThumbExtractor, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IPersistFile, reinterpret_cast<void**>(&persist)), S_OK);
        // The factory is not needed once the instance exists; persist and extract hold the
        // instance's references from here on.
        factory->Release();
        EXPECT_EQ(persist->QueryInterface(IID_IExtractImage, reinterpret_cast<void**>(&extract)), S_OK);
    }
    ~Extractor()
    {
        extract->Release();
        persist->Release();
    }
    // The path goes through UTF-8 into gCString to reach the UTF-16 name Load takes; mode 0 is
    // passed.
    HRESULT Load(const std::filesystem::path& path) { return persist->Load(gCString::FromUtf8(path.string()).Text(), 0); }
    // Only the result code matters here: the four-character buffer takes the location text, 32 is
    // the colour depth, and flags go by pointer, so GetLocation may change them.
    HRESULT Locate(int32_t cx, int32_t cy, uint32_t flags = 0)
    {
        const SIZE size{cx, cy};
        uint32_t priority = 0;
        char16_t buffer[4] = {};
        return extract->GetLocation(buffer, 4, &priority, &size, 32, &flags);
    }
};

// Each test writes into its own fresh folder, so the painting files of different tests never meet.
std::filesystem::path PaintingFile(const std::string& name, const FileBytes& bytes)
{
    const auto path = testsupport::FreshFolder("extractor-" + name) / "painting.tzp";
    testsupport::WriteFileBytes(path, bytes);
    return path;
}

// Row-major lookup at y * width + x, with no bounds check: callers keep x below width and y below
// height.
uint32_t At(HBITMAP b, int32_t x, int32_t y) { return b->pixels[size_t(y) * size_t(b->width) + size_t(x)]; }

// Exact pixel-for-pixel match of the kThumbBadgeSide square whose top-left corner is (x0, y0).
bool HasBadgeAt(HBITMAP b, int32_t x0, int32_t y0)
{
    const uint32_t* badge = gThumbBadgePixels();
    for (int32_t y = 0; y < kThumbBadgeSide; ++y)
        for (int32_t x = 0; x < kThumbBadgeSide; ++x)
            if (At(b, x0 + x, y0 + y) != badge[y * kThumbBadgeSide + x]) return false;
    return true;
}

// A 200 x 150 preview in a 256 box is not scaled. It starts at ((256 - 200) / 2, (256 - 150) / 2)
// = (28, 53) and ends before (228, 203), so the white probes sit one pixel outside each edge.
TEST(CTZThumbExtractorTest, TheWholeBoxIsWhiteWithThePreviewCentredAndTheBadge)
{
    const auto path = PaintingFile("box", testsupport::PaintingWith(testsupport::PngOfPattern(200, 150)));
    Extractor e;
    ASSERT_EQ(e.Load(path), S_OK);
    ASSERT_EQ(e.Locate(256, 256), S_OK);
    HBITMAP bitmap = nullptr;
    ASSERT_EQ(e.extract->Extract(&bitmap), S_OK);
    ASSERT_EQ(bitmap->width, 256);
    ASSERT_EQ(bitmap->height, 256);
    // The preview at its own size from (28, 53), white around it.
    for (auto [x, y] : {std::pair{0, 199}, std::pair{27, 53}, std::pair{228, 100}, std::pair{100, 52}, std::pair{100, 203}})
        EXPECT_EQ(At(bitmap, x, y), 0xFFFFFFFFu) << x << "," << y;
    for (auto [x, y] : {std::pair{0, 0}, std::pair{199, 149}, std::pair{57, 91}})
        EXPECT_EQ(At(bitmap, 28 + x, 53 + y), testsupport::Pattern(x, y)) << x << "," << y;
    EXPECT_TRUE(HasBadgeAt(bitmap, 235, 235));
    FreeBitmap(bitmap);
}

// At 64 x 64 the badge sits at 43, the same 21 pixels from the right and bottom as 235 is in a 256
// box. At 63 x 96 the width is under 64, so no badge is drawn; 200 x 150 scaled to width 63 is 47
// rows high, centred, so (50, 90) lies below the picture.
TEST(CTZThumbExtractorTest, TheBadgeNeedsBothSidesAbove63)
{
    const auto path = PaintingFile("badge", testsupport::PaintingWith(testsupport::PngOfPattern(200, 150)));
    Extractor e;
    ASSERT_EQ(e.Load(path), S_OK);
    HBITMAP bitmap = nullptr;
    ASSERT_EQ(e.Locate(64, 64), S_OK);
    ASSERT_EQ(e.extract->Extract(&bitmap), S_OK);
    EXPECT_TRUE(HasBadgeAt(bitmap, 43, 43));
    FreeBitmap(bitmap);
    ASSERT_EQ(e.Locate(63, 96), S_OK);
    ASSERT_EQ(e.extract->Extract(&bitmap), S_OK);
    ASSERT_EQ(bitmap->width, 63);
    EXPECT_FALSE(HasBadgeAt(bitmap, 42, 75));
    // 63 x 47 picture centred vertically; the corner where the badge would be is picture or white.
    EXPECT_EQ(At(bitmap, 50, 90), 0xFFFFFFFFu);
    FreeBitmap(bitmap);
}

// IEIFLAG_ASYNC makes GetLocation answer E_PENDING, yet the size is kept: Extract still renders
// 120 x 80.
TEST(CTZThumbExtractorTest, AnAsynchronousRequestIsPendingAndExtractUsesTheStoredSize)
{
    const auto path = PaintingFile("async", testsupport::PaintingWith(testsupport::PngOfPattern(200, 150)));
    Extractor e;
    ASSERT_EQ(e.Load(path), S_OK);
    EXPECT_EQ(e.Locate(120, 80, IEIFLAG_ASYNC), E_PENDING);
    HBITMAP bitmap = nullptr;
    ASSERT_EQ(e.extract->Extract(&bitmap), S_OK);
    EXPECT_EQ(bitmap->width, 120);
    EXPECT_EQ(bitmap->height, 80);
    FreeBitmap(bitmap);
}

// Each refusal must give E_FAIL and clear the bitmap. It starts as the non-null value 1 to show
// that Extract writes null.
TEST(CTZThumbExtractorTest, RefusalsGiveNoBitmap)
{
    struct Case {
        const char* name;
        FileBytes file;
    };
    const Case cases[] = {
        {"not a painting", FileBytes(300, 'y')},
        {"preview of 8 rows", testsupport::PaintingWith(testsupport::PngOfPattern(60, 8))},
        {"past the pixel budget", testsupport::PaintingWith(testsupport::PngClaiming(9000, 9000))},
        // A real 8192 x 8192 one-bit preview in a file of a few kilobytes: past the preview's budget.
        {"huge one-bit preview", testsupport::PaintingWith(testsupport::PngOneBit(8192, 8192))},
    };
    for (const Case& c : cases) {
        Extractor e;
        ASSERT_EQ(e.Load(PaintingFile("refused", c.file)), S_OK);
        ASSERT_EQ(e.Locate(96, 96), S_OK);
        HBITMAP bitmap = reinterpret_cast<HBITMAP>(uintptr_t(1));
        EXPECT_EQ(e.extract->Extract(&bitmap), E_FAIL) << c.name;
        EXPECT_EQ(bitmap, nullptr) << c.name;
    }
    // Load only takes the name, so a missing file is accepted there and fails only at Extract.
    Extractor missing;
    ASSERT_EQ(missing.Load("/nonexistent/painting.tzp"), S_OK);
    ASSERT_EQ(missing.Locate(96, 96), S_OK);
    HBITMAP bitmap = nullptr;
    EXPECT_EQ(missing.extract->Extract(&bitmap), E_FAIL);
}

// The limit lies between 499 and 500 characters, and a refused name gives E_INVALIDARG.
TEST(CTZThumbExtractorTest, ANameThatDoesNotFitItsFieldIsRefused)
{
    Extractor e;
    const std::u16string fits(499, u'a'), tooLong(500, u'a');
    EXPECT_EQ(e.persist->Load(fits.c_str(), 0), S_OK);
    EXPECT_EQ(e.persist->Load(tooLong.c_str(), 0), E_INVALIDARG);
    CLSID id;
    ASSERT_EQ(e.persist->GetClassID(&id), S_OK);
    EXPECT_TRUE(id == CLSID_CTZThumbExtractor);
    EXPECT_EQ(e.persist->IsDirty(), E_NOTIMPL);
}

// XDG_DATA_HOME points into the test folder, so the thumbnailer entry is written there. The fake
// settings service takes the key writes for as long as the scope lives.
TEST(CTZThumbExtractorTest, RegistrationWritesTheKeyTableAndTheThumbnailerEntry)
{
    const auto data = testsupport::FreshFolder("extractor-registration");
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    platform::FakeSettings settings;
    platform::ScopedService<platform::Settings> scope(settings);
    // Unregistering first starts from a clean state, and registering twice checks that a second
    // registration still succeeds.
    EXPECT_EQ(DllUnregisterServer(), S_OK);
    EXPECT_EQ(DllRegisterServer(), S_OK);
    EXPECT_EQ(DllRegisterServer(), S_OK);
    EXPECT_EQ(ReadRegistryValue(kClassesRoot, "TZThumb.Extractor\\CurVer", ""), "TZThumb.Extractor.1");
    EXPECT_EQ(ReadRegistryValue(kClassesRoot, ".tzp\\shellex\\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}", ""),
              "{5E0C7A31-9B4D-4f2A-8C61-2D7E93B4A5F0}");
    // Something else under ".tzp" stays when the extractor goes.
    ASSERT_EQ(WriteRegistryEntries({{kClassesRoot, ".tzp\\Other", "", "kept"}}), S_OK);
    const auto entry = data / "thumbnailers" / "tintora.thumbnailer";
    const FileBytes text = testsupport::ReadFileBytes(entry);
    EXPECT_NE(std::string(text.begin(), text.end()).find(" --extractor -s %s %i %o"), std::string::npos);
    EXPECT_EQ(DllUnregisterServer(), S_OK);
    // After unregistering, the first hive counts one entry: the ".tzp\Other" value the test wrote.
    // The thumbnailer file is gone too.
    EXPECT_EQ(settings.hives[0].Count(), 1u);
    EXPECT_EQ(ReadRegistryValue(kClassesRoot, ".tzp\\Other", ""), "kept");
    EXPECT_FALSE(std::filesystem::exists(entry));
}

} // namespace
