#include "framework/imaging/gImageResource.h"

#include <gtest/gtest.h>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gResult.h"
#include "framework/imaging/gImageFile.h"
#include "framework/imaging/gImageResourceCache.h"
#include "framework/platform/MessageBoxes.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ResourceBytes.h"

namespace {

using imagefiles::Bytes;
using imagefiles::ImageFiles;
using imagefiles::Paint;
using imagefiles::Pixels;

class ImageResources : public ImageFiles {
protected:
    // A resource file with one "imag" chunk whose data is the byte count and the bytes given.
    void Build(int32_t count, const std::vector<uint8_t>& image)
    {
        tztest::GrfBuilder grf;
        grf.Version(1);
        tztest::Bytes data;
        tztest::PutU32(data, uint32_t(count));
        data.insert(data.end(), image.begin(), image.end());
        grf.Chunk(tztest::FourCC("imag"), 7, u"brush tip", data);
        const std::string path = dir.Put("r" + std::to_string(serial++) + ".grf", grf.bytes);
        const gCFRef ref(gCString::FromUtf8(path));
        ASSERT_EQ(file.Open(&ref, gCFile::kAccessRead), 0);
    }

    // The same file holding source as PNG data.
    void BuildPng(CImage& source)
    {
        gCMemFile png;
        ASSERT_EQ(gSaveImageAsType(&png, &source, u"PNG", gDefaultImageSaveParams), 0);
        Build(int32_t(png.GetSize()), Bytes(png));
    }

    tztest::TempDir dir{"imageresource"};
    int serial = 0;
    gCFile file;
    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> scope{boxes};
};

TEST_F(ImageResources, LoadsByIdAndByName)
{
    CImage source(6, 5);
    Paint(source, true);
    BuildPng(source);

    CImage image;
    const int32_t id = 7;
    ASSERT_EQ(gLoadImageResource(&image, &id, nullptr, &file, nullptr, false), 0);
    EXPECT_EQ(Pixels(image), Pixels(source));
    ASSERT_EQ(file.Rewind(), 0);
    CImage8 grey;
    const gCString name(u"brush tip");
    ASSERT_EQ(gLoadImageResource(&grey, nullptr, &name, &file, nullptr, true), 0);
    EXPECT_EQ(grey.width, 6);

    // A missing resource passes the seek's code on and shows nothing.
    const int32_t missing = 8;
    CImage none;
    EXPECT_EQ(gLoadImageResource(&none, &missing, nullptr, &file, nullptr, false), kResultResourceNotFound);
    EXPECT_EQ(none.allocated, 0);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ImageResources, ACountBeyondTheFileOrBadDataIsReported)
{
    Build(1 << 30, {1, 2, 3});
    CImage image;
    const int32_t id = 7;
    EXPECT_EQ(gLoadImageResource(&image, &id, nullptr, &file, nullptr, false), kResultInvalidFile);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find("Image failed to load from resources."), std::string::npos);

    Build(3, {1, 2, 3});
    CImage8 grey;
    EXPECT_EQ(gLoadImageResource(&grey, &id, nullptr, &file, nullptr, true), kResultBadParameter); // not an image
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_NE(boxes.shown[1].text.find("Image8 failed to load from resources."), std::string::npos);
}

TEST_F(ImageResources, CachedLoadsShareOneImagePerId)
{
    CImage source(6, 5);
    Paint(source, true);
    BuildPng(source);

    CImage* first = gGetImageResource(7, &file, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetShared(), kResourceShared); // its users must not delete it
    ASSERT_EQ(file.Rewind(), 0);
    EXPECT_EQ(gGetImageResource(7, &file, nullptr), first);
    EXPECT_EQ(Pixels(*first), Pixels(source));
    // The id is cached as a 32-bit image: the 8-bit form does not hand it out as another kind.
    EXPECT_EQ(gGetImage8Resource(7, &file, nullptr), nullptr);
    // A load that fails is not cached.
    EXPECT_EQ(gGetImage8Resource(8, &file, nullptr), nullptr);
    EXPECT_EQ(gFindCachedImageResource(8), nullptr);

    // Emptying the cache deletes its images; the next load reads the resource again.
    gClearImageResourceCache();
    EXPECT_EQ(gFindCachedImageResource(7), nullptr);
    ASSERT_EQ(file.Rewind(), 0);
    CImage8* grey = gGetImage8Resource(7, &file, nullptr);
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->width, 6);
    EXPECT_EQ(gFindCachedImageResource(7), grey);
    gClearImageResourceCache();
}

} // namespace

namespace {

// The application's pool, as the cache sees it.
class RecordingStore : public gCImageResourceStore {
public:
    ~RecordingStore() override
    {
        for (CImageBase* image : kept) delete image;
    }
    CImageBase* FindImage(int32_t id) override
    {
        for (CImageBase* image : kept) {
            if (image->GetID() == id) return image;
        }
        return nullptr;
    }
    int32_t KeepImage(CImageBase* image) override
    {
        if (refuse) return kResultNoMemory;
        image->SetShared(kResourceShared);
        kept.push_back(image);
        return 0;
    }
    std::vector<CImageBase*> kept;
    bool refuse = false;
};

TEST_F(ImageResources, AnInstalledStoreHoldsTheSharedImages)
{
    CImage source(3, 2);
    Paint(source, true);
    BuildPng(source);

    RecordingStore store;
    gSetImageResourceStore(&store);
    CImage* first = gGetImageResource(7, &file, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(store.kept.size(), 1u);
    EXPECT_EQ(store.kept[0], first);
    ASSERT_EQ(file.Rewind(), 0);
    EXPECT_EQ(gGetImageResource(7, &file, nullptr), first);
    EXPECT_EQ(store.kept.size(), 1u);

    // A store that cannot keep the image: it is deleted and the load answers null.
    store.refuse = true;
    ASSERT_EQ(file.Rewind(), 0);
    store.kept.clear();
    delete first;
    EXPECT_EQ(gGetImageResource(7, &file, nullptr), nullptr);
    gSetImageResourceStore(nullptr);
    EXPECT_EQ(gFindCachedImageResource(7), nullptr); // the cache's own table was never used
}

} // namespace
