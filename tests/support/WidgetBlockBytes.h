#pragma once
// Builds widget data blocks (an int32 size, then chunks) for tests, faults included, and memory
// streams over resource-file bytes that the loaders can read.
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/gCMemFile.h"
#include "framework/platform/MessageBoxes.h"
#include "tests/support/ResourceBytes.h"

namespace tztest {

// The chunks of one block, in order.
struct WidgetBlock {
    Bytes chunks;

    WidgetBlock& Code(const char (&code)[5])
    {
        PutU32(chunks, FourCC(code));
        return *this;
    }
    WidgetBlock& I32(int32_t v)
    {
        PutU32(chunks, uint32_t(v));
        return *this;
    }
    WidgetBlock& U32(uint32_t v)
    {
        PutU32(chunks, v);
        return *this;
    }
    WidgetBlock& F32(float v)
    {
        PutU32(chunks, std::bit_cast<uint32_t>(v));
        return *this;
    }
    // A stored string: the text, the extra unit the reader drops, a zero unit.
    WidgetBlock& Str(std::u16string_view text)
    {
        PutUtf16(chunks, text);
        PutUtf16(chunks, u" ");
        PutUtf16(chunks, std::u16string_view(u"\0", 1));
        return *this;
    }
    WidgetBlock& Raw(const Bytes& bytes)
    {
        chunks.insert(chunks.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // The block as a record payload: its size, then the chunks.
    Bytes Payload() const { return SizedPayload(int32_t(chunks.size())); }
    Bytes SizedPayload(int32_t size) const
    {
        Bytes out;
        PutU32(out, uint32_t(size));
        out.insert(out.end(), chunks.begin(), chunks.end());
        return out;
    }
};

// A memory stream holding bytes, at position 0.
inline void FillStream(gCMemFile& stream, const Bytes& bytes)
{
    (void)stream.WriteBytes(bytes.data(), uint32_t(bytes.size()));
    (void)stream.Rewind();
}

// Records every error box of a scope.
struct CapturedReports {
    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> scope{boxes};

    size_t Count() const { return boxes.shown.size(); }
    // Whether some box's text holds the detail.
    bool Has(std::string_view detail) const
    {
        for (const auto& box : boxes.shown)
            if (box.text.find(detail) != std::string::npos) return true;
        return false;
    }
    std::string All() const
    {
        std::string out;
        for (const auto& box : boxes.shown) out += "[" + box.text + "] ";
        return out;
    }
};

} // namespace tztest
