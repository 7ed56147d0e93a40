#pragma once
// gCTablet: pen input for the canvas. It reads the tablet source's packets (position, pressure, tilt,
// rotation, the eraser end), shapes the pressure with the user's sensitivity and the tool's response,
// and falls back to the mouse when no tablet exists. The application makes one after the main window
// exists (CAppBase::CreateTabletInput); the main window hands it the packet, information-change and
// activation messages.
#include <cstdint>
#include <optional>

#include "framework/core/gCPenSample.h"
#include "framework/core/gCPoint.h"
#include "framework/platform/TabletSource.h"

class CInkInput;
class CWindowBase;

// Process-wide pen settings, shared with the canvas, the tools and the preferences.
extern int32_t gPenUseCursorPosition;    // positions from the system cursor, not the tablet's
extern int32_t gPenUseInk;               // an ink collector may be used
extern float gPenPressureResponse;       // the current tool's response, 0..1
extern float gPenPressureSensitivity;    // the user's setting, 0..1
extern int32_t gPenEraser;               // the last sample came from the eraser end
extern int32_t gTabletHasTilt;           // the tablet reports usable azimuth and altitude
extern platform::TabletPacket gTabletPacket;

// Markers in gCTablet::pressure.
constexpr float kPenNothingNew = -1000.0f;   // no packet since the last read
constexpr float kPenOutsideStroke = -2000.0f; // the pen reported while no stroke ran

// Answers of GetSample.
enum ePenSampleKind : int32_t { kPenSampleTablet = 0, kPenSampleMouse = 1 };

class gCTablet {
public:
    gCTablet();
    virtual ~gCTablet();
    gCTablet(const gCTablet&) = delete;
    gCTablet& operator=(const gCTablet&) = delete;

    // Opens the tablet context, else the ink collector; 0 also when neither exists (mouse samples).
    [[nodiscard]] int32_t Initialise();
    // 2: no main window or no tablet; 5: out of memory; else 0 (a context that did not open leaves the
    // mouse in charge).
    [[nodiscard]] int32_t OpenContext();
    // 2: no ink collector on this system (or it failed); 0: ink in use.
    [[nodiscard]] int32_t OpenInk();
    // The main window was activated (non-zero) or deactivated.
    void OnActivate(uint64_t active);
    // A packet message: its serial and the context it came from.
    void OnPacket(uint64_t serial, int64_t context);
    void RefreshCursorInfo();
    // What a stroke loop reads is virtual so that tests can script the pen.
    // kPenSampleTablet or kPenSampleMouse.
    [[nodiscard]] virtual int32_t GetSample(gCPenSample* out);
    virtual bool IsButtonDown();
    // Ends a stroke's input; answers how much pending input it dropped.
    virtual int32_t FlushInput();
    void SetInputScope(bool numeric);
    // A stroke drawn with the mouse reads the pointer from the window system's queued messages, in
    // the order they came, from the press (screen coordinates; null: not known) until EndMouseStroke.
    void BeginMouseStroke(const gCPoint* press);
    void EndMouseStroke();
    // Whether the last mouse sample of the stroke was a move that waited before a queued release:
    // input the hand already made, which the stroke takes whole, not at its own pace.
    virtual bool SampleReplayed() const { return replayed; }
    // Where the primary (or the secondary) button came up, on the screen, while its release still
    // waits in the queue (none once it was taken, or without a main window).
    static std::optional<gCPoint> QueuedReleasePoint(bool secondary = false);
    // The oldest pointer move that waits in the queue for the main window before the primary (or the
    // secondary) button's release, taken out of the queue, on the screen: a loop that holds the
    // button takes the way the pointer went while it was busy (none once only the release is left).
    static std::optional<gCPoint> TakeQueuedMove(bool secondary = false);

    // d: the tool's response a shaped by the sensitivity b (b = 0.5 leaves a).
    static float ShapedResponse(float a, float b);
    // The pressure curve: p scaled by 1.5 d + 0.25 below d = 0.5, else by 2 d and clipped at 1.
    static float ApplyPressureCurve(float p, float d);

    uint64_t* context = nullptr; // holder of the context handle
    CInkInput* ink = nullptr;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float pressure = kPenNothingNew;
    float tilt = 1.0f;
    float rotation = 0.0f;
    int32_t virtualScreenX = 0;
    int32_t virtualScreenY = 0;
    int32_t strokeActive = 0;
    int32_t inputScope = 0;
    float altitudeResolution = 1.0f;
    float azimuthResolution = 1.0f;
    int32_t cursor = 0;
    int32_t lastCursor = -1;
    uint8_t pressureButton = 0;
    float buttonPressMark = 0.0f;
    float buttonPressureRange = 0.0f;
    float devicePressureMin = 0.0f;
    float devicePressureRange = 0.0f;
    int32_t waitForPacket = 0;

private:
    void CloseContext();
    void DestroyInk();
    bool HasContext() const { return context && *context != 0; }
    void MouseSample(gCPenSample* out);
    bool QueuedStrokePointer(gCPenSample* out);
    // The client point of the stroke's next queued move (none when nothing new came).
    std::optional<gCPoint> NextStrokeMove(uint32_t window);
    bool QueuedStrokeButtonDown();

    bool mouseStroke = false;
    bool strokePointerKnown = false;
    bool pressPending = false;
    bool replayed = false;
    gCPoint strokePointer;
};

// Press-and-hold and flicks of the pen: the window system here has no such gestures, so there is
// nothing to switch and the answer is 0.
int32_t gSetPressAndHold(CWindowBase* window, bool enable);
int32_t gSetPenFlicks(CWindowBase* window, bool enable);
