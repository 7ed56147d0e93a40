#pragma once
// CCoWidget: a rectangle filled with one colour, optionally through a blend mode, that can carry
// effects read from its resource data. The base of every content widget.
#include <cstdint>

#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/widgets/core/CWidget.h"

constexpr uint32_t kCoWidgetTypeCode = gFourCC("cowg");

class CCoWidget : public CWidget {
public:
    CCoWidget();
    ~CCoWidget() override;

    static CCoWidget* CreateByID(int32_t id, gCStream* file, gCResIndex* index);
    static CCoWidget* CreateByName(const gCString* name, gCStream* file, gCResIndex* index);

    uint32_t GetTypeCode() const override { return kCoWidgetTypeCode; }
    int32_t HitTest(const gCPoint* local) override;
    [[nodiscard]] int32_t Draw(const gCRect* local, CImageBase* image, int32_t alpha) override;
    [[nodiscard]] int32_t BuildMask(CImageBase* mask) override;
    [[nodiscard]] int32_t ReadFromStream(gCStream* file) override;

    virtual void SetColour(uint32_t value, int32_t flush);
    virtual uint32_t* GetColour(uint32_t* out) const;
    virtual int32_t GetBlendMode() const { return blendMode; }
    virtual int32_t SetBlendMode(int32_t mode, int32_t flush);

    [[nodiscard]] int32_t ReadChunk(uint32_t code, gCStream* block, CWidgetDataHolder* holder);

    // The colour painted with alpha a: its alpha scaled by (a + 1) / 256, forced opaque when the
    // widget is opaque.
    uint32_t ScaledColour(uint32_t value, int32_t alpha) const;

    uint32_t colour = 0xFFFFFFFFu;
    int32_t blendMode = 0;

protected:
    // Reads one chunk value; a failed read is reported with code 23 and the given text.
    template <class T>
    [[nodiscard]] static int32_t ReadChunkValue(gCStream* block, T* out, const char* failure)
    {
        const int32_t rc = ReadValue(block, out);
        if (rc != kResultSuccess) gReportError(kResultResourceRead, failure);
        return rc;
    }
    // The data block of a widget of class T, parsed by T's ReadChunk.
    template <class T>
    [[nodiscard]] int32_t ReadBlockAs(gCStream* file)
    {
        CWidgetDataHolder holder;
        return ReadDataBlock(file, &holder, [](CWidget* self, uint32_t code, gCStream* block, CWidgetDataHolder* h) {
            return static_cast<T*>(self)->ReadChunk(code, block, h);
        });
    }

    // Paints a local rectangle in one colour: stored where it is opaque, else blended over each
    // pixel by the global pixel procedure. 5 when the pixels cannot be reached.
    [[nodiscard]] static int32_t FillRect(const gCRect* local, CImageBase* image, uint32_t value);
    // Blends one colour over a run of pixels with the global pixel procedure.
    static void BlendRow(uint32_t* row, int32_t count, uint32_t value);

private:
    [[nodiscard]] static int32_t ReadValue(gCStream* block, uint32_t* out);
    [[nodiscard]] static int32_t ReadValue(gCStream* block, int32_t* out);
    [[nodiscard]] static int32_t ReadValue(gCStream* block, float* out);
    // Stores a changed value of a painted field and redraws; flushes when asked.
    template <class T>
    void ChangePainted(T& field, T value, int32_t flush)
    {
        if (value != field) {
            field = value;
            Redraw(0);
        }
        if (flush) Flush();
    }
};
