// The tool settings block: a base part common to all tools, then the tool's own part, each preceded
// by its length so that a reader skips what it does not know.
//
// The block comes from a file: both lengths are checked against the end of the stream (the caller
// hands a stream that ends with the block's chunk), so a bad length is an error, never a seek or a
// read beyond the chunk.
#include "app/tools/engine/CToolBase.h"
#include "app/tools/engine/gToolSize.h"

#include "framework/core/gCStream.h"
#include "framework/core/gResult.h"

namespace {

// Writes the length of what was written since `lengthAt` + 4 into the placeholder at `lengthAt`.
int32_t PatchLength(gCStream* stream, int64_t lengthAt)
{
    const int64_t end = stream->GetPosition();
    if (end < 0) return kResultReadWriteFailed;
    if (int32_t rc = stream->Seek(lengthAt)) return rc;
    if (int32_t rc = stream->WriteInt32(int32_t(end - lengthAt - 4))) return rc;
    return stream->Seek(end);
}

// A length read from the block is usable when it is not negative and the bytes it names lie inside
// the stream.
bool LengthFits(gCStream* stream, int64_t from, int32_t length)
{
    if (length < 0) return false;
    const int64_t end = stream->GetLength();
    return end < 0 || from + length <= end;
}

// A value that is not a number takes the lower bound.
float Clamp(float v, float low, float high)
{
    return !(v >= low) ? low : (v > high ? high : v);
}

} // namespace

int32_t CToolBase::SaveSettings(gCStream* stream)
{
    if (!stream) return kResultInvalidFile;
    if (int32_t rc = stream->WriteInt32(mToolId)) return rc;
    const int64_t baseAt = stream->GetPosition();
    if (baseAt < 0) return kResultReadWriteFailed;
    if (int32_t rc = stream->WriteInt32(0)) return rc;
    if (int32_t rc = stream->WriteInt32(mStrokeCount)) return rc;
    if (int32_t rc = stream->WriteFloat(mSize)) return rc;
    if (int32_t rc = stream->WriteInt32(mHeadReversed)) return rc;
    if (int32_t rc = stream->WriteInt32(mStrokeTravel)) return rc;
    if (int32_t rc = stream->WriteFloat(mPressureAmount)) return rc;
    if (int32_t rc = stream->WriteInt32(mAutoClean)) return rc;
    if (int32_t rc = PatchLength(stream, baseAt)) return rc;

    const int64_t toolAt = stream->GetPosition();
    if (toolAt < 0) return kResultReadWriteFailed;
    if (int32_t rc = stream->WriteInt32(0)) return rc;
    if (int32_t rc = SaveToolSettings(stream)) return rc;
    return PatchLength(stream, toolAt);
}

int32_t CToolBase::LoadSettings(gCStream* stream)
{
    if (!stream) return kResultInvalidFile;
    int32_t id = 0;
    if (int32_t rc = stream->ReadInt32(&id)) return rc;
    if (id != mToolId) return kResultReadWriteFailed;

    int32_t baseLength = 0;
    if (int32_t rc = stream->ReadInt32(&baseLength)) return rc;
    const int64_t baseStart = stream->GetPosition();
    if (baseStart < 0) return kResultReadWriteFailed;
    if (!LengthFits(stream, baseStart, baseLength)) return kResultReadWriteFailed;

    // Later fields are read only while the base part still has bytes; a shorter part leaves them.
    auto more = [&]() { return stream->GetPosition() - baseStart < baseLength; };
    if (int32_t rc = stream->ReadInt32(&mStrokeCount)) return rc;
    if (more())
        if (int32_t rc = stream->ReadFloat(&mSize)) return rc;
    mSize = gClampToolSize(mSize);
    if (more())
        if (int32_t rc = stream->ReadInt32(&mHeadReversed)) return rc;
    if (more())
        if (int32_t rc = stream->ReadInt32(&mStrokeTravel)) return rc;
    if (more())
        if (int32_t rc = stream->ReadFloat(&mPressureAmount)) return rc;
    mPressureAmount = Clamp(mPressureAmount, 0.0f, 1.0f);
    if (more())
        if (int32_t rc = stream->ReadInt32(&mAutoClean)) return rc;
    if (mAutoClean) mAutoClean = 1;
    if (int32_t rc = stream->Seek(baseStart + baseLength)) return rc;

    const int64_t toolAt = stream->GetPosition();
    if (toolAt < 0) return kResultReadWriteFailed;
    int32_t toolLength = 0;
    if (int32_t rc = stream->ReadInt32(&toolLength)) return rc;
    if (!LengthFits(stream, toolAt + 4, toolLength)) return kResultReadWriteFailed;
    if (toolLength != 0)
        if (int32_t rc = LoadToolSettings(stream, toolLength)) return rc;
    // A tool reader that ran past its part has misread the block.
    if (stream->GetPosition() > toolAt + 4 + toolLength) return kResultReadWriteFailed;
    return stream->Seek(toolAt + 4 + toolLength);
}
