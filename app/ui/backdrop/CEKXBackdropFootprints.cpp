/*
 * Draws a trail of footprints across the backdrop. A small state machine runs it: the armed state
 * waits for its timer, then the walking state lays one print per step interval. Each walk runs
 * from the last walk's end to a random point on a window edge, and a new walk starts once the
 * progress passes 1. Each print takes its colour from a picture sampled under it, laid over the
 * current painting colour. The print is blended into the back buffer, and only the touched
 * rectangle is presented.
 */
#include "app/ui/backdrop/CEKXBackdrop.h"

#include <algorithm>
#include <cmath>

#include "framework/core/gMessages.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gSliceDraw.h"
#include "framework/platform/Clock.h"
#include "framework/shell/CWindowBase.h"

namespace {

// kFirstPictureId and the kPictureCount ids after it are the pictures a print's colour is sampled
// from.
constexpr int32_t kFootprintImageId = 54301;
constexpr int32_t kFirstPictureId = 54302;
constexpr int32_t kPictureCount = 5;
// The walk waits more than this many whole seconds after arming, then prints at this pace.
constexpr int64_t kArmingSeconds = 1;
constexpr uint32_t kStepMilliseconds = 300;
// Prints are this far apart along the path and this far to either side of it.
constexpr float kStride = 50.0f;
constexpr float kSideOffset = 20.0f;
// A quarter turn in radians, added to the path's angle to set the print's facing.
constexpr float kQuarterTurn = 1.5707964f;

// The top byte of a packed pixel is its alpha, and Channel reads the byte found at a bit shift.
constexpr uint32_t Alpha(uint32_t c) { return c >> 24; }
constexpr int32_t Channel(uint32_t c, int32_t shift) { return int32_t((c >> shift) & 0xFFu); }

// A transparent pixel lends its place the colour (not the alpha) of another, so that mixing with it
// does not darken the result.
void TakeColour(uint32_t& to, uint32_t from) { to = (to & 0xFF000000u) | (from & 0x00FFFFFFu); }

// The image's pixels, ready to read and write (a run-length copy is unpacked first).
bool Unpacked(CImage& image)
{
    // A compressed image is unpacked in place before locking. The result is false unless the
    // pixels lock and hold four bytes each, and the caller unlocks after a true result.
    if (image.IsCompressed() && image.Decompress() != 0) return false;
    void* bits = nullptr;
    return image.LockAll(&bits) == 0 && image.bytesPerPixel == 4;
}

uint32_t PixelAt(const CImage& picture, int64_t x, int64_t y)
{
    // Points outside the picture read as 0, fully transparent, so the neighbours at the right and
    // bottom edges need no separate case.
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return 0;
    const uint8_t* row = picture.pixels + size_t(y) * size_t(picture.strideBytes);
    uint32_t pixel = 0;
    // Copies the bytes rather than reading through a cast, so the row need not be aligned for a
    // 32-bit read.
    std::copy_n(row + size_t(x) * 4, 4, reinterpret_cast<uint8_t*>(&pixel));
    return pixel;
}

// Weight is 16.16 fixed point: 0 gives a, 65536 gives b, and 32768 mixes channels 0 and 255 into
// 127.
uint32_t Mix(uint32_t a, uint32_t b, int64_t weight)
{
    uint32_t out = 0;
    for (int32_t shift = 0; shift < 32; shift += 8) {
        const int64_t v = (int64_t(Channel(a, shift)) * (65536 - weight) + int64_t(Channel(b, shift)) * weight) >> 16;
        out |= uint32_t(v) << shift;
    }
    return out;
}

// The picture's colour under window point p, with the picture fitted (one factor, centred) into a
// window of w x h: bilinear over four neighbours, transparent outside the picture.
uint32_t SamplePicture(CImage& picture, gCFPoint p, int32_t w, int32_t h)
{
    if (!Unpacked(picture)) return 0;
    const int64_t pw = int64_t(picture.width) << 16;
    const int64_t ph = int64_t(picture.height) << 16;
    // k is picture units per window pixel, and the larger ratio makes the window span the whole
    // picture. For a 200x100 picture in a 400x400 window, k is 0.5 and the window covers 200x200
    // units. oy is then -50, so window rows 0 to 99 fall above the picture and sample transparent.
    const int64_t k = std::max(pw / w, ph / h);
    const int64_t ox = (pw - int64_t(w) * k) / 2;
    const int64_t oy = (ph - int64_t(h) * k) / 2;
    const int64_t fx = int64_t(std::floor(double(p.x) * 65536.0));
    const int64_t fy = int64_t(std::floor(double(p.y) * 65536.0));
    const int64_t x = ((fx * k) >> 16) + ox;
    const int64_t y = ((fy * k) >> 16) + oy;
    uint32_t result = 0;
    // All of x, y, pw and ph are in 16.16 units, so this bounds test is against the picture's size
    // in pixels.
    if (x >= 0 && y >= 0 && x < pw && y < ph) {
        const int64_t x0 = x >> 16;
        const int64_t y0 = y >> 16;
        uint32_t n[2][2] = {{PixelAt(picture, x0, y0), PixelAt(picture, x0 + 1, y0)},
                            {PixelAt(picture, x0, y0 + 1), PixelAt(picture, x0 + 1, y0 + 1)}};
        // Within each row, a transparent pixel borrows its partner's colour. A row that is
        // transparent throughout then borrows from the other row, so transparency never pulls the
        // mix toward black.
        for (auto& row : n) {
            if (Alpha(row[0]) == 0 && Alpha(row[1]) != 0) TakeColour(row[0], row[1]);
            if (Alpha(row[1]) == 0 && Alpha(row[0]) != 0) TakeColour(row[1], row[0]);
        }
        for (int32_t r = 0; r < 2; ++r)
            if (Alpha(n[r][0]) == 0 && Alpha(n[r][1]) == 0) {
                TakeColour(n[r][0], n[1 - r][0]);
                TakeColour(n[r][1], n[1 - r][1]);
            }
        // The low 16 bits are the point's fraction between neighbours, and they weight the
        // horizontal and then the vertical mix.
        const int64_t wx = x & 0xFFFF;
        const int64_t wy = y & 0xFFFF;
        result = Mix(Mix(n[0][0], n[0][1], wx), Mix(n[1][0], n[1][1], wx), wy);
    }
    (void)picture.UnlockAll();
    return result;
}

// The sample laid over the current colour, whose alpha is kept.
uint32_t Over(uint32_t sample, uint32_t colour)
{
    const int32_t a = int32_t(Alpha(sample));
    // Alpha 0 keeps the colour and 255 takes the sample outright. In between, each channel moves
    // by a/256, so c=0, s=255, a=128 gives 128.
    if (a == 0) return colour;
    if (a == 255) return sample;
    uint32_t out = colour & 0xFF000000u;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const int32_t c = Channel(colour, shift);
        out |= uint32_t(c + (Channel(sample, shift) - c + 1) * a / 256) << shift;
    }
    return out;
}

// Every pixel keeps its alpha and takes the colour's red, green and blue.
bool Tint(CImage& print, uint32_t colour)
{
    // Returns false when the print cannot be unpacked and locked, and the caller then skips
    // drawing it.
    if (!Unpacked(print)) return false;
    for (int32_t y = 0; y < print.height; ++y) {
        uint8_t* row = print.pixels + size_t(y) * size_t(print.strideBytes);
        for (int32_t x = 0; x < print.width; ++x) {
            uint32_t pixel = 0;
            std::copy_n(row + size_t(x) * 4, 4, reinterpret_cast<uint8_t*>(&pixel));
            TakeColour(pixel, colour);
            std::copy_n(reinterpret_cast<const uint8_t*>(&pixel), 4, row + size_t(x) * 4);
        }
    }
    (void)print.UnlockAll();
    return true;
}

} // namespace

int32_t CEKXBackdrop::StepFootprintAnimation()
{
    switch (footprintState) {
    case eFootprintState::kArmed: {
        // Arming ends only when more than kArmingSeconds of calendar time have passed since the
        // arm timer started.
        const int64_t seconds = platform::Clock::Get().CalendarSeconds() - footprintArmTimer.GetStartSeconds();
        if (seconds <= kArmingSeconds) return 0;
        footprintState = eFootprintState::kWalking;
        footprintStepTimer.Reset();
        footprintProgress = 2.0f; // the first step starts a walk
        // The first walk starts at a random height on the left edge. Start and target are equal,
        // so StartFootprintWalk moves on from that point.
        footprintStart = footprintTarget = gCFPoint{0.0f, footprintRandom.NextFloat() * float(GetHeight())};
        // Scales the random value by the picture count and drops 16 bits. The result stays among
        // the five ids only while Next() yields values under 65536.
        footprintPictureId = kFirstPictureId + int32_t((footprintRandom.Next() * kPictureCount) >> 16);
        return 0;
    }
    case eFootprintState::kWalking:
        if (footprintStepTimer.ElapsedMilliseconds() <= kStepMilliseconds) return 0;
        footprintStepTimer.Reset();
        return MakeFootprint();
    default:
        return 0;
    }
}

int32_t CEKXBackdrop::StopFootprintAnimation()
{
    if (footprintState == eFootprintState::kOff) return 0;
    // Restarts the arm timer and redraws, so the trail lasts only until the animation is stopped.
    footprintArmTimer.Reset();
    Redraw(1);
    footprintState = eFootprintState::kOff;
    return 0;
}

void CEKXBackdrop::StartFootprintWalk()
{
    const float w = float(GetWidth());
    const float h = float(GetHeight());
    // Each walk begins where the previous one was aimed, so the trail stays continuous.
    footprintStart = footprintTarget;
    footprintProgress = 0.0f;
    const uint32_t edge = footprintRandom.Next() & 3u;
    const float r = footprintRandom.NextFloat();
    switch (edge) {
    case 0: footprintTarget = {0.0f, r * h}; break;
    case 1: footprintTarget = {w, r * h}; break;
    case 2: footprintTarget = {r * w, 0.0f}; break;
    default: footprintTarget = {r * w, h}; break;
    }
    // A walk along the edge it starts on goes across the window instead.
    if (footprintStart.x == w && footprintTarget.x == w)
        footprintTarget.x = 0.0f;
    else if (footprintStart.x == 0.0f && footprintTarget.x == 0.0f)
        footprintTarget.x = w;
    else if (footprintStart.y == h && footprintTarget.y == h)
        footprintTarget.y = 0.0f;
    else if (footprintStart.y == 0.0f && footprintTarget.y == 0.0f)
        footprintTarget.y = h;
}

int32_t CEKXBackdrop::MakeFootprint()
{
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    // A progress at or past 1, including the 2 set on arming or for an empty walk, starts a new
    // walk.
    if (footprintProgress >= 1.0f) StartFootprintWalk();

    const gCFPoint d{footprintTarget.x - footprintStart.x, footprintTarget.y - footprintStart.y};
    const float length = std::hypot(d.x, d.y);
    // A walk that goes nowhere (a window without size) has no direction to print along.
    if (!(length > 0.0f) || width < 1 || height < 1) {
        footprintProgress = 2.0f;
        return 0;
    }
    // A 500-pixel walk has 10 steps, so each print advances progress by 0.1.
    const float steps = length / kStride;
    const float fraction = 1.0f / steps;
    // The first print of a walk lands at a random point within the first half step, so trails do
    // not line up.
    if (footprintProgress == 0.0f) footprintProgress = footprintRandom.NextFloat() * fraction * 0.5f;
    gCFPoint p{footprintStart.x + d.x * footprintProgress, footprintStart.y + d.y * footprintProgress};
    // A vector of length kSideOffset perpendicular to the path.
    const float sideX = d.y / length * kSideOffset;
    const float sideY = -(d.x / length * kSideOffset);
    // Prints alternate to either side of the path.
    const long k = std::lrintf(steps * footprintProgress);
    if (k % 2 == 0) {
        p.x += sideX;
        p.y += sideY;
    } else {
        p.x -= sideX;
        p.y -= sideY;
    }

    CImage* print = gGetImageResource(kFootprintImageId, nullptr, nullptr);
    CImage* picture = gGetImageResource(footprintPictureId, nullptr, nullptr);
    if (!print || !picture) {
        // A missing image resource stops the animation for good instead of retrying each step.
        footprintState = eFootprintState::kOff;
        Redraw(1);
        return 0;
    }
    uint32_t colour = 0;
    (void)QueryBackbone(kMsgGetColour, this, gMessageValue(&colour));
    const uint32_t tint = Over(SamplePicture(*picture, p, width, height), colour);

    if (backBuffer && backBuffer->width > 0 && backBuffer->height > 0 && Tint(*print, tint)) {
        // The angle turns the print to face its direction of travel.
        const float angle = -std::atan2(d.y, d.x) - kQuarterTurn;
        gCRect touched{};
        // The position is passed as a fraction of the back buffer's size.
        if (gBlendImageTransformed(backBuffer, print, angle, 1.0f, p.x / float(backBuffer->width),
                                   p.y / float(backBuffer->height), &touched) == 0) {
            // The touched rectangle is clamped to the buffer before presenting, and an empty
            // result presents nothing.
            touched.left = std::max(touched.left, 0);
            touched.top = std::max(touched.top, 0);
            touched.right = std::min(touched.right, backBuffer->width);
            touched.bottom = std::min(touched.bottom, backBuffer->height);
            if (window && touched.right > touched.left && touched.bottom > touched.top && window->BeginPresent()) {
                window->PresentRect(touched);
                window->EndPresent();
            }
        }
    }
    footprintProgress += fraction;
    return 0;
}
