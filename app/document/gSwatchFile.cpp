#include "app/document/gSwatchFile.h"

#include <algorithm>
#include <new>
#include <string>

#include "app/document/gDocumentText.h"
#include "framework/core/gChunks.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gCStringTable.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/shell/CAppBase.h"

namespace {

// The version the block's label carries; version 1 blocks have no names.
constexpr int32_t kBlockVersion = 2;

// Bytes between the stream's position and its end.
int64_t Remaining(gCStream* stream)
{
    const int64_t position = stream->GetPosition();
    return position < 0 ? 0 : std::max<int64_t>(stream->GetLength() - position, 0);
}

// The version of the block whose colours start at start: the digits behind this program's label
// text, or 1 when the label is missing, cut short or written under another label text. The count is
// taken as stored; a negative one holds no colours. Leaves the stream anywhere.
int32_t ProbeVersion(gCStream* stream, int64_t start, int32_t count)
{
    // 64-bit: a count from the file must not wrap the label's position.
    const int64_t labelOffset = 4 + 4 * int64_t(std::max(count, 0));
    if (stream->GetLength() - start <= labelOffset) return 1;
    gCString line;
    if (stream->Seek(start + labelOffset) || stream->ReadLine(&line)) return 1;
    line.Trim(gCString(u"\t \n\r"));
    const gCString label = gDocumentText(kTextSwatchListHeader, kStringTableMiss);
    if (line.Length() <= label.Length() || !line.View().starts_with(label.View())) return 1;
    return line.Mid(label.Length(), line.Length() - label.Length()).ToInt();
}

} // namespace

int32_t WriteSwatches(const CSwatchList& list, gCStream* stream)
{
    if (!stream || list.empty()) return kResultSuccess;
    if (list.size() > size_t(INT32_MAX)) return kResultOutOfRange;

    gCMemFile block;
    if (int32_t rc = block.WriteInt32(int32_t(list.size()))) return rc;
    for (const auto& swatch : list) {
        if (int32_t rc = block.WriteUInt32(swatch ? swatch->colour : CSwatchInfo::kEmptyColour)) return rc;
    }
    gCString label = gDocumentText(kTextSwatchListHeader, kStringTableMiss);
    if (int32_t rc = label.Append(gCString::FromUtf8(std::to_string(kBlockVersion)))) return rc;
    if (int32_t rc = block.WriteString(label, false)) return rc;
    const gCString noName(CSwatchInfo::kNoName);
    for (const auto& swatch : list) {
        const bool named = swatch && !swatch->name.IsEmpty();
        if (int32_t rc = block.WriteString(named ? swatch->name : noName, false)) return rc;
    }
    if (block.size > INT32_MAX) return kResultOutOfRange;
    return gWriteChunkBytes(stream, kSwatchChunkId, block.block->data, int32_t(block.size));
}

int32_t ReadSwatches(CSwatchList& list, gCStream* stream)
{
    if (!stream || stream->IsAtEnd()) return kResultSuccess;
    int64_t start = 0;
    if (int32_t rc = stream->GetPosition64(&start)) return rc;
    int32_t count = 0;
    if (int32_t rc = stream->ReadInt32(&count)) return rc;
    const int32_t version = ProbeVersion(stream, start, count);
    if (int32_t rc = stream->Seek(start)) return rc;

    list.clear();
    if (stream->IsAtEnd()) return kResultSuccess;
    if (int32_t rc = stream->ReadInt32(&count)) return rc;
    // Records are made as colours arrive, so a count larger than the data costs nothing; a colour
    // cut short by the end is no colour.
    for (int32_t i = 0; i < count && Remaining(stream) >= 4; ++i) {
        uint32_t colour = 0;
        if (int32_t rc = stream->ReadUInt32(&colour)) return rc;
        std::unique_ptr<CSwatchInfo> swatch(new CSwatchInfo); // null when the allocation hook fails
        if (!swatch) return kResultCreateFailed;
        swatch->colour = colour;
        try {
            list.push_back(std::move(swatch));
        } catch (const std::bad_alloc&) {
            return kResultNoMemory;
        }
    }
    if (version < kBlockVersion) return kResultSuccess;

    gCString line;
    if (int32_t rc = stream->ReadLine(&line)) return rc; // the label
    for (int32_t i = 0; i < count && !stream->IsAtEnd(); ++i) {
        if (int32_t rc = stream->ReadLine(&line)) return rc;
        if (size_t(i) < list.size() && list[size_t(i)]) {
            if (int32_t rc = list[size_t(i)]->name.Assign(line)) return rc;
        }
    }
    return kResultSuccess;
}

int32_t SaveSwatchFile(const CSwatchList& list, gCStream* stream)
{
    if (!stream || list.empty()) return kResultSuccess;
    if (int32_t rc = stream->Rewind()) return rc;
    const gCString header = gDocumentText(kTextSwatchFileHeader, kStringTableMiss);
    if (gIsMissingText(header)) return kResultCreateFailed;
    if (int32_t rc = stream->WriteString(header, true)) return rc;
    return WriteSwatches(list, stream);
}

int32_t LoadSwatchFile(CSwatchList& list, gCStream* stream)
{
    if (!stream) return kResultSuccess;
    if (int32_t rc = stream->Rewind()) return rc;
    gCString line;
    if (int32_t rc = stream->ReadLine(&line)) return rc;
    // Files give the line with a line feed as its end, memory streams with the CR LF as written.
    for (char16_t end : {u'\n', u'\r'}) {
        if (!line.IsEmpty() && line.At(line.Length() - 1) == end) line.Delete(line.Length() - 1, 1);
    }
    if (line.View() != gDocumentText(kTextSwatchFileHeader, kStringTableMiss).View()) return kResultInvalidFile;

    uint32_t id = 0;
    if (int32_t rc = stream->ReadUInt32(&id)) return rc;
    if (id != kSwatchChunkId) return kResultInvalidFile;
    uint64_t length = 0; // the block runs to the end of the file
    if (int32_t rc = stream->ReadUInt64(&length)) return rc;

    list.clear();
    return ReadSwatches(list, stream);
}
