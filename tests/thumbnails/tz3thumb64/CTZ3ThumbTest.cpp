// The thumbnail provider through its exported entry points, as the host uses it.
#include "thumbnails/tz3thumb64/CTZ3Thumb.h"

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "framework/core/gCMemFile.h"
#include "framework/platform/Settings.h"
#include "tests/support/CountingImageCodecs.h"
#include "tests/support/ForeignPictures.h"
#include "tests/support/ThumbnailFiles.h"
#include "thumbnails/com/CComStream.h"
#include "thumbnails/tz3thumb64/TZ3Thumb64Module.h"

namespace {

using namespace com;
using testsupport::FileBytes;

// Writes the bytes into a fresh in-memory file and hands it to a COM stream, which takes ownership
// of it. Each caller releases the returned stream once it has passed it on.
IStream* StreamOver(const FileBytes& bytes)
{
    auto memory = std::make_unique<gCMemFile>();
    if (!bytes.empty()) EXPECT_EQ(memory->WriteBytes(bytes.data(), uint32_t(bytes.size())), 0);
    // The write leaves the position at the end. Rewinding makes reading start at the file's first
    // byte, because the provider reads from wherever the stream stands.
    EXPECT_EQ(memory->Rewind(), 0);
    return new CComStream(std::move(memory));
}

// A provider made through the class factory, initialised with the file's bytes.
struct Provider {
    IInitializeWithStream* init = nullptr;
    IThumbnailProvider* thumbs = nullptr;

    // The order matters: factory, then instance, then Initialize with the file, then the thumbnail
    // interface. The factory is released once the instance exists.
    explicit Provider(const FileBytes& file)
    {
        IClassFactory* factory = nullptr;
        EXPECT_EQ(DllGetClassObject(CLSID_TZ3ThumbProvider, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IInitializeWithStream, reinterpret_cast<void**>(&init)), S_OK);
        factory->Release();
        IStream* stream = StreamOver(file);
        EXPECT_EQ(init->Initialize(stream, 0), S_OK);
        // Only this test's reference is dropped here. Get reads the stream afterwards, so the
        // provider must still hold it.
        stream->Release();
        EXPECT_EQ(init->QueryInterface(IID_IThumbnailProvider, reinterpret_cast<void**>(&thumbs)), S_OK);
    }
    ~Provider()
    {
        thumbs->Release();
        init->Release();
    }
    // alpha starts as WTSAT_UNKNOWN, so a provider that never writes it fails the RGB check. The
    // check runs on every call, refusals included.
    HRESULT Get(uint32_t size, HBITMAP* out)
    {
        WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
        const HRESULT hr = thumbs->GetThumbnail(size, out, &alpha);
        EXPECT_EQ(alpha, WTSAT_RGB);
        return hr;
    }
};

// Pixels are row-major, width per row. There is no bounds check, so x and y must lie inside the
// bitmap.
uint32_t At(HBITMAP b, int32_t x, int32_t y) { return b->pixels[size_t(y) * size_t(b->width) + size_t(x)]; }

// Fitting 200 x 150 into 96: the long side becomes 96 and the other 150 * 96 / 200 = 72. The
// bitmap is that size, not 96 x 96.
TEST(CTZ3ThumbTest, TheThumbnailHasTheFittedSizeNotASquare)
{
    Provider provider(testsupport::PaintingWith(testsupport::PngOfPattern(200, 150)));
    HBITMAP bitmap = nullptr;
    ASSERT_EQ(provider.Get(96, &bitmap), S_OK);
    EXPECT_EQ(bitmap->width, 96);
    EXPECT_EQ(bitmap->height, 72);
    FreeBitmap(bitmap);
}

TEST(CTZ3ThumbTest, AThinPictureSitsCentredInABitmapAtLeastSixHigh)
{
    // 300 x 7 fits 96 x 2, drawn at row 2 of a white 96 x 6 bitmap.
    Provider provider(testsupport::PaintingWith(testsupport::PngOfPattern(300, 7, [](int32_t, int32_t) { return 0xFF0000FFu; })));
    HBITMAP bitmap = nullptr;
    ASSERT_EQ(provider.Get(96, &bitmap), S_OK);
    ASSERT_EQ(bitmap->width, 96);
    ASSERT_EQ(bitmap->height, 6);
    // The fitted picture is 96 x 2 (7 * 96 / 300 = 2.24, kept at 2). With (6 - 2) / 2 = 2 white
    // rows above it, it fills rows 2 and 3. Columns 0, 50 and 95 sample both edges and the middle.
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x : {0, 50, 95}) EXPECT_EQ(At(bitmap, x, y), y == 2 || y == 3 ? 0xFF0000FFu : 0xFFFFFFFFu) << x << "," << y;
    FreeBitmap(bitmap);
}

// The preview is red and the full painting green, so the centre pixel shows which one was decoded.
TEST(CTZ3ThumbTest, AboveTwoHundredFiftySixTheFullPaintingIsUsed)
{
    const FileBytes preview = testsupport::PngOfPattern(200, 150, [](int32_t, int32_t) { return 0xFFFF0000u; });
    const FileBytes full = testsupport::PngOfPattern(800, 600, [](int32_t, int32_t) { return 0xFF00FF00u; });
    const FileBytes file = testsupport::PaintingWith(preview, full);
    HBITMAP bitmap = nullptr;
    {
        Provider provider(file);
        // 300 is above 256, so the 800 x 600 full painting is scaled to 300 x 800 / 800 = 300 by
        // 600 * 300 / 800 = 225.
        ASSERT_EQ(provider.Get(300, &bitmap), S_OK);
        EXPECT_EQ(bitmap->width, 300);
        EXPECT_EQ(bitmap->height, 225);
        EXPECT_EQ(At(bitmap, 150, 100), 0xFF00FF00u);
        FreeBitmap(bitmap);
    }
    {
        Provider provider(file);
        // At exactly 256 the preview is still used, and its 200 x 150 is kept rather than
        // enlarged.
        ASSERT_EQ(provider.Get(256, &bitmap), S_OK);
        EXPECT_EQ(bitmap->width, 200); // the preview, never enlarged
        EXPECT_EQ(At(bitmap, 100, 75), 0xFFFF0000u);
        FreeBitmap(bitmap);
    }
}

TEST(CTZ3ThumbTest, RefusalsGiveNoBitmap)
{
    struct Case {
        const char* name;
        FileBytes file;
        uint32_t size;
    };
    const Case cases[] = {
        {"not a painting", FileBytes(200, 'x'), 96},
        {"preview of 6 rows", testsupport::PaintingWith(testsupport::PngOfPattern(40, 6)), 96},
        {"no picture in the preview", testsupport::PaintingWith(FileBytes(50, 7)), 96},
        {"size 0", testsupport::PaintingWith(testsupport::PngOfPattern(200, 150)), 0},
    };
    // Each case needs a fresh provider, because a provider's stream is read once.
    for (const Case& c : cases) {
        Provider provider(c.file);
        // An unmistakable non-null value that is only compared, never dereferenced. It shows
        // whether the provider wrote to the out parameter on failure.
        HBITMAP bitmap = reinterpret_cast<HBITMAP>(uintptr_t(1));
        EXPECT_EQ(provider.Get(c.size, &bitmap), E_FAIL) << c.name;
        EXPECT_EQ(bitmap, reinterpret_cast<HBITMAP>(uintptr_t(1))) << c.name; // nothing written
    }
}

// A painting whose full painting is past that picture's pixel budget (a 9000 x 9000 canvas, or a
// header claiming 20000 x 20000) still gets its thumbnail at the large sizes: its preview stands in,
// and the full painting is never decoded.
TEST(CTZ3ThumbTest, PastTheFullPaintingsBudgetThePreviewStandsIn)
{
    testsupport::CountingImageCodecs codecs;
    platform::ScopedService<platform::ImageCodecs> scope{codecs};
    const FileBytes preview = testsupport::PngOfPattern(200, 150, [](int32_t, int32_t) { return 0xFFFF0000u; });
    // The 9000 x 9000 picture is small on disk, so a refusal can come only from its pixel count,
    // not from its byte size.
    const FileBytes sound = testsupport::PngOneBit(9000, 9000);
    ASSERT_LT(sound.size(), 64u * 1024u);
    for (const FileBytes& full : {sound, testsupport::PngClaiming(20000, 20000)}) {
        const FileBytes file = testsupport::PaintingWith(preview, full);
        for (const uint32_t size : {512u, 1024u}) {
            SCOPED_TRACE(size);
            // The counter is reset per request, so each check sees one Get's decoding alone.
            codecs.pixels = 0;
            Provider provider(file);
            HBITMAP bitmap = nullptr;
            ASSERT_EQ(provider.Get(size, &bitmap), S_OK);
            EXPECT_EQ(bitmap->width, 200); // the preview, never enlarged
            EXPECT_EQ(bitmap->height, 150);
            EXPECT_EQ(At(bitmap, 100, 75), 0xFFFF0000u);
            // Exactly the preview's 200 * 150 pixels were decoded: neither full painting reached
            // the decoder.
            EXPECT_EQ(codecs.pixels, 200 * 150);
            FreeBitmap(bitmap);
        }
    }
}

// Previews and full paintings are stored as PNG alone: a picture in any other format, in either
// format's preview or a current file's full painting, gives no thumbnail and reaches no decoder. The
// same chunks holding a PNG give one.
TEST(CTZ3ThumbTest, PicturesOtherThanPngGiveNoThumbnailUndecoded)
{
    testsupport::PaintingCodecs codecs;
    testsupport::PngOnlyWatch watch;
    platform::ScopedService<platform::ImageCodecs> scope{watch};
    // The foreign formats are followed by a PNG of the same 16 x 12 colour, which is the one
    // picture expected to succeed.
    std::vector<testsupport::EncodedPicture> pictures = testsupport::ForeignPictures(16, 12, 0xFF336699u);
    pictures.push_back({"PNG", testsupport::PngPicture(16, 12, 0xFF336699u)});
    for (const testsupport::EncodedPicture& picture : pictures) {
        SCOPED_TRACE(picture.format);
        ASSERT_FALSE(picture.bytes.empty());
        testsupport::PaintingFileBytes older;
        // An older file carries its preview in the old colour-plane chunk under a "Tintora"
        // header.
        older.Header("Tintora").Canvas(160, 120).Chunk(kChunkOldColourPlane, picture.bytes);
        struct Road {
            const char* name;
            FileBytes file;
            uint32_t size;
        };
        // 96 reads the preview. 512 is above 256 and reads the full painting, with a PNG preview
        // present so that only the full painting's format varies.
        const Road roads[] = {
            {"preview", testsupport::PaintingWith(picture.bytes), 96},
            {"full painting", testsupport::PaintingWith(testsupport::PngOfPattern(200, 150), picture.bytes), 512},
            {"older preview", older.bytes, 96},
        };
        for (const Road& road : roads) {
            SCOPED_TRACE(road.name);
            // Reset per road, so a foreign decode is charged to the road that caused it.
            watch.foreign = 0;
            Provider provider(road.file);
            HBITMAP bitmap = nullptr;
            EXPECT_EQ(provider.Get(road.size, &bitmap), picture.format == "PNG" ? S_OK : E_FAIL);
            if (bitmap) {
                // The centre of the 16 x 12 picture, which is never enlarged, so its colour comes
                // through unscaled.
                EXPECT_EQ(At(bitmap, 8, 6), 0xFF336699u);
                FreeBitmap(bitmap);
            }
            // This holds even for refused pictures: their bytes never reached any decoder.
            EXPECT_EQ(watch.foreign, 0);
        }
    }
}

TEST(CTZ3ThumbTest, APreviewHasASmallPixelBudgetAndOnlyALargeRequestTheFullPaintingsOne)
{
    // A file of a few kilobytes whose preview is a real 8192 x 8192 one-bit picture is refused from
    // the picture's header; a full painting of 6 Mpx is decoded for a large request only.
    const FileBytes huge = testsupport::PngOneBit(8192, 8192);
    const FileBytes sixMegapixels = testsupport::PngOneBit(3000, 2000);
    // The whole file is under 16 KiB, so refusing it shows the preview's limit is on pixels read
    // from its header, not on file size.
    ASSERT_LT(testsupport::PaintingWith(huge).size(), 16u * 1024u);
    const FileBytes preview = testsupport::PngOfPattern(200, 150);
    struct Case {
        const char* name;
        FileBytes file;
        uint32_t size;
        HRESULT result;
    };
    const Case cases[] = {
        {"huge preview, small request", testsupport::PaintingWith(huge), 96, E_FAIL},
        {"huge preview, large request", testsupport::PaintingWith(huge), 300, E_FAIL},
        {"6 Mpx preview", testsupport::PaintingWith(sixMegapixels), 96, E_FAIL},
        {"6 Mpx full painting, small request", testsupport::PaintingWith(preview, sixMegapixels), 256, S_OK},
        {"6 Mpx full painting, large request", testsupport::PaintingWith(preview, sixMegapixels), 300, S_OK},
    };
    for (const Case& c : cases) {
        Provider provider(c.file);
        HBITMAP bitmap = nullptr;
        ASSERT_EQ(provider.Get(c.size, &bitmap), c.result) << c.name;
        if (!bitmap) continue;
        // The small request shows the preview, the large one the (black) full painting.
        EXPECT_EQ(At(bitmap, bitmap->width / 2, bitmap->height / 2) == 0xFF000000u, c.size > 256) << c.name;
        FreeBitmap(bitmap);
    }
}

TEST(CTZ3ThumbTest, OneStreamPerObjectReadFromWhereItStands)
{
    Provider provider(testsupport::PaintingWith(testsupport::PngOfPattern(200, 150)));
    IStream* second = StreamOver(FileBytes(10, 0));
    // A second Initialize is refused with E_UNEXPECTED, and the first stream stays the one read.
    EXPECT_EQ(provider.init->Initialize(second, 0), E_UNEXPECTED);
    second->Release();
    HBITMAP bitmap = nullptr;
    ASSERT_EQ(provider.Get(64, &bitmap), S_OK); // the first stream is kept
    FreeBitmap(bitmap);
    // The stream now stands after the preview: a second request finds no header.
    EXPECT_EQ(provider.Get(64, &bitmap), E_FAIL);
}

// Module lock counting: the factory and each live object keep DllCanUnloadNow at S_FALSE until all
// are released.
TEST(CTZ3ThumbTest, FactoryAndModuleLocks)
{
    void* out = reinterpret_cast<void*>(1);
    // An unknown class id is refused and the out pointer is cleared, not left at its old value.
    EXPECT_EQ(DllGetClassObject(CLSID_CTZThumbExtractor, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(DllGetClassObject(CLSID_TZ3ThumbProvider, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    IUnknown* outer = factory;
    EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IPersistFile, &out), E_NOINTERFACE);
    IUnknown* object = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)), S_OK);
    factory->Release();
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE); // the object holds a lock
    IThumbnailProvider* thumbs = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IThumbnailProvider, reinterpret_cast<void**>(&thumbs)), S_OK);
    // One reference remains, the one held through object, so the count drops to 1 and not to 0.
    EXPECT_EQ(thumbs->Release(), 1u);
    // The last release frees the object and its lock, so the module may unload.
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

TEST(CTZ3ThumbTest, RegistrationWritesTheKeyTableAndTheThumbnailerEntry)
{
    // XDG_DATA_HOME points at a fresh folder, so the thumbnailer entry is written there.
    // FakeSettings records the registry writes instead.
    const auto data = testsupport::FreshFolder("provider-registration");
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    platform::FakeSettings settings;
    platform::ScopedService<platform::Settings> scope(settings);
    // Unregistering with nothing registered succeeds; registering twice too.
    EXPECT_EQ(DllUnregisterServer(), S_OK);
    EXPECT_EQ(DllRegisterServer(), S_OK);
    EXPECT_EQ(DllRegisterServer(), S_OK);
    const std::string cls = "CLSID\\{A41D6C97-58E2-4C3b-9F16-0B7A25E8D3C4}";
    // The key text spells the id with a lower-case "b" where GuidText gives "B". Apart from letter
    // case it is the same id.
    EXPECT_EQ(GuidText(CLSID_TZ3ThumbProvider), "{A41D6C97-58E2-4C3B-9F16-0B7A25E8D3C4}"); // the same id
    EXPECT_EQ(ReadRegistryValue(kClassesRoot, cls, ""), "Tintora Painting Thumbnail Handler");
    EXPECT_EQ(ReadRegistryValue(kClassesRoot, cls + "\\InProcServer32", "ThreadingModel"), "Apartment");
    EXPECT_FALSE(ReadRegistryValue(kClassesRoot, cls + "\\InProcServer32", "").empty());
    EXPECT_EQ(ReadRegistryValue(kClassesRoot, ".tzp\\ShellEx\\{e357fccd-a995-4576-b01f-234630154e96}", ""),
              "{A41D6C97-58E2-4C3b-9F16-0B7A25E8D3C4}");
    EXPECT_EQ(ReadRegistryValue(kLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved",
                                "{A41D6C97-58E2-4C3b-9F16-0B7A25E8D3C4}"),
              "Tintora Painting Thumbnail Handler");
    // Registering twice adds nothing: the first hive still holds five entries.
    EXPECT_EQ(settings.hives[0].Count(), 5u);
    const auto entry = data / "thumbnailers" / "tintora.thumbnailer";
    ASSERT_TRUE(std::filesystem::exists(entry));
    const FileBytes text = testsupport::ReadFileBytes(entry);
    EXPECT_NE(std::string(text.begin(), text.end()).find("MimeType=application/x-tintora-painting;"), std::string::npos);

    // Unregistering removes every recorded entry and the thumbnailer file.
    EXPECT_EQ(DllUnregisterServer(), S_OK);
    EXPECT_EQ(settings.hives[0].Count(), 0u);
    EXPECT_FALSE(std::filesystem::exists(entry));
    // The first failure stops registration.
    settings.failWrites = true;
    EXPECT_TRUE(Failed(DllRegisterServer()));
    // A failed registration leaves no thumbnailer entry behind.
    EXPECT_FALSE(std::filesystem::exists(entry));
}

} // namespace
