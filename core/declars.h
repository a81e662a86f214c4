#pragma once
// Small routines every subsystem shares: the random numbers of the lockstep simulation, eased value
// transitions, colour packing and blending, easing, clamping and wrapping, number texts, the hex codec
// of the settings file, randomly wandering points and operations on arrays of 2D points.
//
// Random numbers come from two sources, and which one an operation draws from is part of the game's
// rules. The run-time generator is a linear congruential generator over a 32-bit seed; the random table
// is 1001 Singles drawn from that generator at every level restart and read round-robin. Both live in a
// TRandomState, so that two simulations in one process (two peers in a test) each keep their own; the
// free functions use the current state, which is the global DefaultRandomState unless a TRandomScope
// has switched it.
//
// Every peer must draw the same numbers in the same order: a caller stores each draw in a local of its
// own before it combines draws, because C++ leaves the order of operands and arguments open.

#include "core/color4f.h"
#include "core/my_geometry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace wx {

// Random numbers.

constexpr int32_t RandomTableSize = 1001;

struct TRandomState {
    uint32_t RandSeed = 0;
    std::array<float, RandomTableSize> Table{};
    // The entry NextRandom reads next, 0 .. RandomTableSize - 1.
    int32_t TablePosition = 0;
};

// The state of the program's one simulation.
extern TRandomState DefaultRandomState;

// The state the free functions below draw from.
TRandomState& CurrentRandom();

// Makes a state current for the lifetime of the scope and restores the previous one after it.
class TRandomScope {
public:
    explicit TRandomScope(TRandomState& state);
    ~TRandomScope();
    TRandomScope(const TRandomScope&) = delete;
    TRandomScope& operator=(const TRandomScope&) = delete;

private:
    TRandomState* Previous;
};

// Advances the seed, then returns the upper 32 bits of the 64-bit product seed × n, a value 0 .. n - 1
// (0 for n = 0). The product is unsigned, as replays recorded with it expect: a negative n acts as the
// unsigned value 2^32 + n.
int32_t Random(int32_t n);
// Advances the seed, then returns the seed times 2^-32, a value in [0, 1). The value is exact in a
// double; a caller that keeps it as a Single rounds it, which can give exactly 1.0.
double Random();

// Seeds the generator with 100 and fills the table with 1001 float draws, each rounded to a Single;
// the read position returns to the first entry. Every level restart does this.
void ResetRandomTable();
// The entry at the read position; after the last entry the position returns to the first.
float NextRandom();
// The next table entry times n, truncated towards zero. An entry of exactly 1.0 counts as 0.9, so that
// the result stays below n for small n.
int32_t RandomInt(int32_t n);

// Start-up: seeds the current generator with a clock reading and fills EaseTable. Called once, before
// anything uses either.
void InitDeclars(uint32_t clockReading);

// Eased value transitions.

struct TTween {
    float Current = 0.0f;
    float From = 0.0f;
    float To = 0.0f;
    int32_t StepsLeft = 0;
    // Below 0 the tween is inactive.
    int32_t TotalSteps = 0;
    bool Hold = false;
    int32_t HoldCount = 0;
    // Where the tween goes once the hold count has run out.
    float HoldTarget = 1.0f;
};

void TweenInit(TTween& tween, float value);
// Starts a transition from the current value to target (to the previous target plus target when
// relative) over steps steps. A hold count above 0 keeps the target for that many steps, counting the
// step that reaches it, and then eases to holdTarget over the same number of steps.
void TweenStart(TTween& tween, bool relative, int32_t steps, float target, float holdTarget, int32_t holdCount);
// Advances the tween by one step; false when it is inactive.
bool TweenStep(TTween& tween);

// Colours. A packed colour is alpha << 24 | red << 16 | green << 8 | blue.

uint32_t PackColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
TColor4f Color4f(float red, float green, float blue, float alpha);
// The same record with the values given in its own order.
TColor4f Color4fRev(float blue, float green, float red, float alpha);
// Each value limited to 0 .. 1, times 255, rounded to the nearest byte (ties to even).
uint32_t Color4fToColor(const TColor4f& color);
void ColorToColor4f(uint32_t color, TColor4f& result);
uint32_t SwapRedBlue(uint32_t color);
TColor4f Color4fSwapRB(const TColor4f& color);
// Each channel a + (b - a) × t, truncated towards zero; t is limited to 0 .. 1.
uint32_t LerpColor(uint32_t a, uint32_t b, float t);
// A random mix of a and b: one weight from the random table for red, green and blue, then one for alpha.
uint32_t BlendColorRandom(uint32_t a, uint32_t b);

// Easing.

constexpr int32_t EaseTableSize = 256;

// Rises from 0 to 1 along half a cosine wave.
float EaseInOut(float x);
// Entry k is EaseInOut(k / 255); filled by InitDeclars.
extern std::array<float, EaseTableSize> EaseTable;

// Clamping and wrapping; all three take the limits first.

int32_t ClampInt(int32_t low, int32_t high, int32_t value);
float ClampFloat(float low, float high, float value);
// Wraps value into low .. high, both included. When high <= low, a value above high gives low and a value
// below low gives high.
int32_t WrapInt(int32_t low, int32_t high, int32_t value);

// Number texts.

// The decimal text of n with "0" put in front until it has at least width characters.
std::string IntToStrZeroPad(int32_t n, int32_t width);
// The zero-padded text with "." before the last three digits and before the last six (1.234.567).
std::string IntToStrGrouped(int32_t n, int32_t width);
// A time in hundredths of a second as minutes:seconds.hundredths (12345 gives "2:03.45").
std::string FormatHundredths(int32_t hundredths);
// True for a non-empty text of the digits 0 to 9 only.
bool IsDigits(const std::string& text);

// The settings file stores wide texts as four upper-case hex digits per UTF-16 code unit.
std::string WideToHex(const std::u16string& text);
// Reads what WideToHex wrote. A character other than 0-9 and A-F (lower-case letters too) counts as 0, and
// characters after the last complete group of four are ignored.
std::u16string HexToWide(const std::string& hex);

// Wobble points: each wanders between random targets within its ranges, taking a random number of ticks
// between its minimum and maximum period for each leg. They draw from the run-time generator.

struct TWobblePoint {
    int32_t Time = 0;
    int32_t Period = 0;
    int32_t MinPeriod = 0;
    int32_t MaxPeriod = 0;
    float RangeX = 0.0f;
    float RangeY = 0.0f;
    float BaseX = 0.0f;
    float BaseY = 0.0f;
    float DeltaX = 0.0f;
    float DeltaY = 0.0f;
};

void WobblePointsInit(std::span<TWobblePoint> points, int32_t minPeriod, int32_t maxPeriod, float rangeX, float rangeY);
void WobblePointsStep(std::span<TWobblePoint> points, int32_t ticks);
// Writes each point's eased position between its base and its target; false (and nothing written) when
// there are fewer positions than points.
bool WobblePointsApply(std::span<const TWobblePoint> points, std::span<TMyPoint> positions);

// Point arrays. Each returns false and changes nothing when there are no points.

// The sums are kept in Singles, added from the last point to the first.
bool PointsCentroid(std::span<const TMyPoint> points, float& x, float& y);
bool PointsReverse(std::span<TMyPoint> points);
bool PointsBounds(std::span<const TMyPoint> points, TMyRect& rect);
bool PointsTranslate(std::span<TMyPoint> points, float dx, float dy);
bool PointsScale(std::span<TMyPoint> points, float scaleX, float scaleY, float centreX, float centreY);
// Turns the points by angle radians about the centre, in the sense of RotateXY.
bool PointsRotate(std::span<TMyPoint> points, float angle, float centreX, float centreY);

// Small constructors.

struct TIntRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
};

TMyPoint Point2f(float x, float y);
TIntRect Rect4i(int32_t left, int32_t top, int32_t right, int32_t bottom);
TIntRect MakeRect(int32_t left, int32_t top, int32_t right, int32_t bottom);

template <typename T> constexpr T Identity(T value) {
    return value;
}

// Copies count bytes, byte i from source[i × sourceStride] to target[i × targetStride]. False, and nothing
// copied, when count is below 1, a buffer is empty or a stride would step outside its buffer.
bool StridedCopy(std::span<const std::byte> source, std::span<std::byte> target, int32_t sourceStride, int32_t count,
                 int32_t targetStride);

// Key state tables.
//
// Keyboard keys, mouse buttons and wheel, and joystick controls share one code space, the key code:
// 0 .. 255 the Windows virtual keys (the codes settings files store), 65536 .. 65540 the mouse
// (MouseLeftKey ..), and 65550 + 50 × slot + control the joysticks (JoystickKeyCode). Two flat tables
// indexed by it say whether a code is down now and whether it was down at the end of the previous
// simulation step; a code is pressed in a step when it is down and was not.
//
// Events arrive between steps, possibly several for one code. The event list holds the codes that had an
// event since the last step, so that the per-step latch touches only those and not the whole tables. A
// release that arrives for a code which already had an event since the last step is deferred: the code
// stays down, the step sees the press, and the latch after it carries the release over to the next
// latch. A press and a release before one step thus make the code pressed in that step, held in the next
// and up after it. Both lists are bounded; events beyond them still change the down table.

constexpr int32_t KeyCodeCount = 70001;
constexpr int32_t KeyEventCapacity = 1001;
constexpr int32_t MouseLeftKey = 65536;
constexpr int32_t MouseRightKey = 65537;
constexpr int32_t MouseMiddleKey = 65538;
constexpr int32_t WheelUpKey = 65539;
constexpr int32_t WheelDownKey = 65540;
constexpr int32_t JoystickKeyBase = 65550;
constexpr int32_t JoystickKeyStride = 50;
// Alt: Windows reports it for menu access, and a step must never see it as a key.
constexpr int32_t AltKeyCode = 18;

// The key code of control n of joystick slot j (n: 0 left, 1 right, 2 up, 3 down, 4 .. 35 buttons 1 .. 32).
constexpr int32_t JoystickKeyCode(int32_t slot, int32_t control) {
    return JoystickKeyBase + JoystickKeyStride * slot + control;
}

// Records an event; codes outside 0 .. 70000 and the Alt key (18) are ignored.
void SetKeyState(int32_t keyCode, bool down);
// Down now and not down at the previous step.
bool KeyPressedNow(int32_t keyCode);
// Down now (held).
bool KeyHeld(int32_t keyCode);
// Some code of the event list is pressed in this step.
bool AnyKeyPressedNow();
// The code of the newest event-list entry that is pressed in this step; 0 when none.
int32_t LastPressedKey();
// Both tables zero and the event list empty; the deferred releases are kept.
void ClearKeyStates();
// Run after every simulation step: fixes what the step saw as the previous state, carries the deferred
// releases over, ends the wheel's one-step presses and brings Tab, Caps Lock and the sided Shift, Ctrl and
// Alt keys in line with the keyboard, whose events for them may have gone to another window.
void LatchKeyStates();
// Brings one modifier key's down state in line with the keyboard.
void SyncModifierKey(int32_t virtualKey);
// Answers whether a key is physically held; the platform's keyboard unless a test sets another. Null
// restores the platform's.
using TKeyHeldPoll = bool (*)(int32_t virtualKey);
void SetKeyHeldPoll(TKeyHeldPoll poll);

// Mouse state.

// The shift state of mouse and key events.
enum TShiftFlag : uint32_t {
    ShiftKeyShift = 1u,
    ShiftKeyAlt = 2u,
    ShiftKeyCtrl = 4u,
    ShiftButtonLeft = 8u,
    ShiftButtonRight = 16u,
    ShiftButtonMiddle = 32u,
};
using TShiftState = uint32_t;

class TGameParts;

// How the frame shows the pointer over the render panel.
enum class TCursorAction {
    // The system cursor stays as it is.
    Keep,
    HideSystemCursor,
    // The system cursor is hidden and the game's cursor sprite is drawn.
    DrawSprite,
};

// The cursor sprite: the 2D view of the menu's design size inside the level's render size, the
// position in that view and the scale in x and y.
struct TCursorDrawing {
    TCursorAction Action = TCursorAction::Keep;
    int32_t RenderWidth = 0;
    int32_t RenderHeight = 0;
    int32_t MenuWidth = 0;
    int32_t MenuHeight = 0;
    float X = 0.0f;
    float Y = 0.0f;
    float Scale = 0.0f;
};

// The pointer in render-panel and world coordinates, the buttons, an idle timer and a click pulse.
class TGameMouse {
public:
    static constexpr int32_t IdleLimit = 300;
    static constexpr int32_t ClickPulseSteps = 8;

    // Called by the main form's mouse events with the pointer in render-panel pixels.
    void MouseMove(int32_t x, int32_t y, TShiftState shift);
    // Once per main-loop call; dueSteps is the number of simulation steps due in that call.
    void Step(int32_t dueSteps);
    void StartClickTimer();
    // Buttons up, idle 0, moved false, click timer 0; the idle flag is kept.
    void Reset();
    // How the frame that ends now shows the cursor.
    TCursorDrawing DrawCursor() const;

    // The level and the menu the mouse reports to; without them only the position is kept.
    TGameParts* Parts = nullptr;
    // The width of the main form's render panel.
    int32_t PanelWidth = 0;

    // The position relative to the level's viewport origin.
    int32_t X = 0;
    int32_t Y = 0;
    // World coordinates under the pointer in the level's main layer.
    int32_t LevelX = 0;
    int32_t LevelY = 0;
    int32_t PrevX = 0;
    int32_t PrevY = 0;
    bool LeftButton = false;
    bool RightButton = false;
    // Mouse steps the left button has been down; 0 while up.
    int32_t LeftHeld = 0;
    // Where the left button went down.
    int32_t PressX = 0;
    int32_t PressY = 0;
    TMyPoint ScreenPoint{0.0f, 0.0f};
    TMyPoint LevelPoint{0.0f, 0.0f};
    TMyPoint PositionPoint{0.0f, 0.0f};
    // Simulation steps without movement, at most IdleLimit; the flag is set when it is reached.
    int32_t Idle = 0;
    bool IdleFlag = false;
    bool Moved = false;
    // ClickPulseSteps after a click, counted down once per mouse step.
    int32_t ClickTimer = 0;
};

// The program's one mouse state.
extern TGameMouse GameMouse;

} // namespace wx
