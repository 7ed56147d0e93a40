/*
 * Default behaviour shared by every tool: the tool-message dispatcher, the size, pressure and
 * auto-clean settings, and neutral answers that tools override. Changes that alter the head set
 * mHeadResetPending and rebuild derived values through Recompute, which each tool supplies.
 */
#include "app/tools/engine/CToolBase.h"

#include "app/tools/engine/CToolColourSource.h"
#include "app/tools/engine/gToolSize.h"

CToolBase::CToolBase()
{
    mPoints.SetGrowBy(-1);
}

CToolBase::~CToolBase() = default;

int32_t CToolBase::OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    (void)sender;
    // isCommand picks the direction for size and property messages: a command reads the payload, a
    // query writes into it. Unknown messages return 0.
    switch (message) {
    case kMsgToolColourChanged:
        mHeadResetPending = 1;
        return 0;
    case kMsgToolMinSize:
    case kMsgToolMaxSize: {
        // A null payload is ignored; the limits come from the tool's own overrides.
        float* out = gMessagePointer<float>(value);
        if (out) *out = message == kMsgToolMinSize ? GetMinSize() : GetMaxSize();
        return 0;
    }
    case kMsgToolSize: {
        float* data = gMessagePointer<float>(value);
        if (!data) return 0;
        if (isCommand) SetSize(*data);
        else *data = GetSize();
        return 0;
    }
    case kMsgToolListProperties:
        // ListProperties' result is passed back as it stands; the base adds no rows.
        return ListProperties(gMessagePointer<gCArray<CToolProperty*>>(value));
    case kMsgToolProperty: {
        CToolPropertyValue* data = gMessagePointer<CToolPropertyValue>(value);
        if (!data) return 0;
        // A command returns SetProperty's result; a query overwrites data->value and returns 0.
        if (isCommand) return SetProperty(data->textId, data->value);
        data->value = GetProperty(data->textId);
        return 0;
    }
    case kMsgToolResetDefaults:
        ResetToDefaults();
        return 0;
    default:
        return 0;
    }
}

void CToolBase::ResetToDefaults()
{
    // Only the pressure amount is reset here, and Recompute's result is dropped.
    mPressureAmount = 0.5f;
    (void)Recompute();
}

void CToolBase::ResetStrokeCount()
{
    mStrokeCount = 0;
}

int32_t CToolBase::MarkDirty()
{
    // The head is flagged for refilling before derived values are rebuilt, so a size change also
    // reaches the head.
    mHeadResetPending = 1;
    return Recompute();
}

int32_t CToolBase::GetToolId() const
{
    return mToolId;
}

void CToolBase::SetSize(float size)
{
    // gClampToolSize bounds the setting before MarkDirty rebuilds; MarkDirty's result is dropped.
    mSize = gClampToolSize(size);
    (void)MarkDirty();
}

float CToolBase::GetSize() const
{
    return mSize;
}

float CToolBase::GetActualSize(float pressure) const
{
    (void)pressure;
    // Linear map of the size setting onto the tool's limits: with min 2, max 40 and size 0.5, 2 +
    // 0.5 x 38 = 21. Pressure plays no part here.
    const float low = GetMinSize();
    return low + GetSize() * (GetMaxSize() - low);
}

float CToolBase::GetPressureAmount() const
{
    return mPressureAmount;
}

void CToolBase::SetPressureAmount(float amount)
{
    mPressureAmount = amount;
}

int32_t CToolBase::UsesCustomHead() const
{
    return 0;
}

int32_t CToolBase::GetAutoClean() const
{
    return mAutoClean;
}

void CToolBase::SetAutoClean(int32_t autoClean)
{
    mAutoClean = autoClean;
    // Turning auto-clean on requests a head reset; turning it off leaves any pending reset in
    // place.
    if (autoClean) mHeadResetPending = 1;
}

float CToolBase::GetDabScale() const
{
    return 1.0f;
}

int32_t CToolBase::SetStrokeCount(int32_t count)
{
    mStrokeCount = count;
    return 0;
}

int32_t CToolBase::GetStrokeCount() const
{
    return mStrokeCount;
}

int32_t CToolBase::GetSegmentCount() const
{
    return mSegmentCount;
}

int32_t CToolBase::GetReverseHead() const
{
    return mHeadReversed;
}

void CToolBase::SetReverseHead(int32_t reversed)
{
    mHeadReversed = reversed;
}

int32_t CToolBase::SaveToolSettings(gCStream* stream)
{
    (void)stream;
    return 0;
}

int32_t CToolBase::LoadToolSettings(gCStream* stream, int32_t bytes)
{
    (void)stream;
    (void)bytes;
    return 0;
}

int32_t CToolBase::StepsAlongCurve() const
{
    return 0;
}

int32_t CToolBase::SkipsRestingDabs() const
{
    return 0;
}

float CToolBase::GetCornerCapFactor() const
{
    return 1.0f;
}

float CToolBase::GetEndCapFactor() const
{
    return 1.0f;
}

float CToolBase::GetStartCapFactor() const
{
    return 1.0f;
}

uint32_t* CToolBase::GetColour(uint32_t* colour) const
{
    // A null pointer comes back as is; otherwise the colour stays 0 unless a colour source exists
    // to fill it.
    if (!colour) return colour;
    *colour = 0;
    if (CToolColourSource* source = gGetToolColourSource()) source->GetColour(colour);
    return colour;
}

float CToolBase::GetColourValue() const
{
    CToolColourSource* source = gGetToolColourSource();
    return source ? source->GetColourValue() : 0.0f;
}

int32_t CToolBase::PicksUpPaint() const
{
    return 0;
}

void CToolBase::OnBeforePickup()
{
}

float CToolBase::GetDirectionInertia() const
{
    return 3.0f;
}

int32_t CToolBase::ListProperties(gCArray<CToolProperty*>* list)
{
    (void)list;
    return 0;
}

int32_t CToolBase::SetProperty(uint32_t textId, float value)
{
    (void)textId;
    (void)value;
    return 0;
}

float CToolBase::GetProperty(uint32_t textId) const
{
    (void)textId;
    return 0.0f;
}

void CToolBase::SetStrokeTravel(int32_t travel)
{
    mStrokeTravel = travel;
}

int32_t CToolBase::GetStrokeTravel() const
{
    return mStrokeTravel;
}
