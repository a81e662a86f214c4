/*
 * Gathers the helpers and shared state that simulation, menus and input lean on: seeded random
 * numbers, eased transitions, colour and text conversion, wobbling points, point-array geometry,
 * and key and mouse state. Random draws go through one active state, which a TRandomScope can swap
 * for a while, and the order of draws decides the results. InitDeclars has to run before
 * WobblePointsApply, which reads the ease table it fills. Key changes enter through SetKeyState,
 * are queried during the step, and become the previous state in LatchKeyStates. The mouse takes
 * moves as they arrive, while its Step works out idling and the level position.
 */
#include "core/declars.h"

#include "core/det_math.h"
#include "core/game_parts.h"
#include "core/trace.h"
#include "platform/keyboard.h"

#include <algorithm>

namespace wx {

// Expressions of several operations are evaluated in double and rounded to a Single where the result is
// stored, as in the geometry routines; single operations on Singles give the same bits either way.

TRandomState DefaultRandomState;
// Holds zeros until InitDeclars fills it. Until then WobblePointsApply would leave moving points
// at their base.
std::array<float, EaseTableSize> EaseTable{};

namespace {

// The draws below read and advance whatever state this points to, so code that needs its own
// repeatable sequence swaps the pointer instead of passing a state around.
TRandomState* ActiveRandom = &DefaultRandomState;

constexpr uint32_t RandMultiplier = 134775813u;
constexpr double TwoPowMinus32 = 1.0 / 4294967296.0;
constexpr double RightAngle = 1.5707963267948966;

// A linear congruential step whose modulo 2^32 is the natural wrap of uint32_t. From seed 0 it
// gives 1 and then 134775814.
uint32_t AdvanceSeed() {
    TRandomState& state = *ActiveRandom;
    state.RandSeed = state.RandSeed * RandMultiplier + 1u;
    return state.RandSeed;
}

// Min, then max, written so that NaN gives high: a value outside every comparison must still end up
// inside the range.
float LimitFloat(float low, float high, float value) {
    // If low is above high the result is low, because the lower bound is applied last.
    const float upper = value < high ? value : high;
    return upper > low ? upper : low;
}

uint32_t ChannelOf(uint32_t color, int shift) {
    return (color >> shift) & 0xFFu;
}

constexpr int ChannelShifts[] = {0, 8, 16, 24};

constexpr char HexDigits[] = "0123456789ABCDEF";

// Knows upper-case digits only. Any other character, a lower-case letter included, counts as 0.
int32_t HexDigitValue(char c) {
    for (int32_t i = 0; i < 16; ++i) {
        if (HexDigits[i] == c) {
            return i;
        }
    }
    return 0;
}

// Takes three draws in a fixed order: signs, X, Y. Reordering them would change the sequence for a
// given seed. The deltas are measured from the base, so base plus delta lands on the target: with
// base 3, range 10, a draw of 0.5 and the sign bit set, the target is -5 and the delta -8.
void ChooseWobbleTarget(TWobblePoint& point) {
    const int32_t signs = Random(4);
    const double e1 = Random();
    float targetX = static_cast<float>(e1 * static_cast<double>(point.RangeX));
    if ((signs & 1) != 0) {
        targetX = -targetX;
    }
    point.DeltaX = targetX - point.BaseX;
    const double e2 = Random();
    float targetY = static_cast<float>(e2 * static_cast<double>(point.RangeY));
    if ((signs & 2) != 0) {
        targetY = -targetY;
    }
    point.DeltaY = targetY - point.BaseY;
}

// The period lies from MinPeriod up to but not including MaxPeriod. Equal bounds give MinPeriod
// and still use up a draw.
int32_t DrawWobblePeriod(const TWobblePoint& point) {
    const int32_t draw = Random(point.MaxPeriod - point.MinPeriod);
    return draw + point.MinPeriod;
}

} // namespace

// Random numbers.

TRandomState& CurrentRandom() {
    return *ActiveRandom;
}

// Keeps the pointer it replaces and puts it back on destruction, so scopes must end in the reverse
// order of their start. The state is borrowed and has to outlive the scope.
TRandomScope::TRandomScope(TRandomState& state) : Previous(ActiveRandom) {
    ActiveRandom = &state;
}

TRandomScope::~TRandomScope() {
    ActiveRandom = Previous;
}

// Scales the seed by n and keeps the upper 32 bits, which gives 0 to n - 1 without a division:
// seed 0x80000000 with n = 10 gives 5. For n = 0 the result is 0, but the seed still advances. A
// negative n is taken as its unsigned value.
int32_t Random(int32_t n) {
    const uint64_t seed = AdvanceSeed();
    const uint64_t range = static_cast<uint32_t>(n);
    return static_cast<int32_t>(static_cast<uint32_t>((seed * range) >> 32));
}

// Seed divided by 2^32, at least 0 and always below 1. The result is exact in a double, so
// rounding appears only where a caller stores it as a float.
double Random() {
    const uint32_t seed = AdvanceSeed();
    return static_cast<double>(seed) * TwoPowMinus32;
}

// The fixed seed makes the table the same after every reset. The active state's own seed is
// overwritten too and ends up advanced by the draws that fill the table.
void ResetRandomTable() {
    TRandomState& state = *ActiveRandom;
    state.RandSeed = 100;
    for (float& entry : state.Table) {
        const double draw = Random();
        // Rounding to a float can turn a draw just below 1 into exactly 1.0, the case that
        // RandomInt has to catch.
        entry = static_cast<float>(draw);
    }
    state.TablePosition = 0;
}

// Walks the prepared table in a circle and leaves RandSeed alone, so these draws do not disturb
// the sequence of Random. A position outside the table restarts at 0.
float NextRandom() {
    TRandomState& state = *ActiveRandom;
    int32_t position = state.TablePosition;
    if (position < 0 || position >= RandomTableSize) {
        position = 0;
    }
    const float entry = state.Table[static_cast<size_t>(position)];
    state.TablePosition = position + 1 >= RandomTableSize ? 0 : position + 1;
    return entry;
}

// Scales the next table entry to 0 up to n - 1 for a positive n: 0.5 with n = 255 gives 127. An
// entry of exactly 1.0 would give n itself and so is replaced.
int32_t RandomInt(int32_t n) {
    const float entry = NextRandom();
    // 0.9 is a double on purpose: as a Single it is just below 0.9, and RandomInt(10) would give 8.
    const double r = entry == 1.0f ? 0.9 : static_cast<double>(entry);
    return TruncInt(static_cast<double>(n) * r);
}

// Seeds whichever state is active at the time of the call. Table entry k holds the ease at k /
// 255, the scale by which WobblePointsApply computes its index.
void InitDeclars(uint32_t clockReading) {
    CurrentRandom().RandSeed = clockReading;
    for (int32_t k = 0; k < EaseTableSize; ++k) {
        EaseTable[static_cast<size_t>(k)] = EaseInOut(static_cast<float>(k) / 255.0f);
    }
}

// Eased value transitions.

void TweenInit(TTween& tween, float value) {
    // With the three values equal, stepping a tween that was never started keeps its value, and a
    // first relative start has a base to add to.
    tween.Current = value;
    tween.From = value;
    tween.To = value;
    tween.StepsLeft = 0;
    tween.TotalSteps = 0;
    tween.HoldCount = 0;
    tween.Hold = false;
    tween.HoldTarget = 1.0f;
}

void TweenStart(TTween& tween, bool relative, int32_t steps, float target, float holdTarget, int32_t holdCount) {
    // A relative start adds to the old target, not to the current value, so interrupting a move
    // loses none of it. With Current 4 and To 10, a relative 5 aims at 15 and sets off from 4.
    tween.To = relative ? tween.To + target : target;
    tween.From = tween.Current;
    tween.TotalSteps = steps;
    tween.StepsLeft = steps;
    tween.HoldCount = holdCount;
    tween.Hold = holdCount > 0;
    tween.HoldTarget = holdTarget;
}

bool TweenStep(TTween& tween) {
    // Counting down comes first, so a tween of 4 steps shows the ease at 1/4, 1/2 and 3/4 and
    // lands on the target in the fourth call. A negative total freezes the value and is the one
    // case that returns false.
    tween.StepsLeft = std::max(tween.StepsLeft - 1, 0);
    if (tween.TotalSteps < 0) {
        return false;
    }
    if (tween.TotalSteps == 0) {
        tween.Current = tween.To;
    }
    if (tween.StepsLeft > 0) {
        if (tween.TotalSteps > 0) {
            // Despite its name this is the share still to go: with 3 of 4 steps left it is 0.75,
            // and the ease is taken at 0.25.
            const double done = static_cast<double>(tween.StepsLeft) / static_cast<double>(tween.TotalSteps);
            const float eased = EaseInOut(static_cast<float>(1.0 - done));
            const double from = static_cast<double>(tween.From);
            tween.Current =
                static_cast<float>(from + (static_cast<double>(tween.To) - from) * static_cast<double>(eased));
        }
        return true;
    }
    // Assigns the target itself, so no rounding from the interpolation remains at the end.
    tween.Current = tween.To;
    // The call that arrives counts as the first held one: a hold of 3 shows the target for three
    // calls. The move to HoldTarget then takes as many steps as the first and starts with a hold
    // of 0, so it does not repeat.
    if (tween.Hold && tween.HoldCount > 0) {
        --tween.HoldCount;
        if (tween.HoldCount == 0) {
            TweenStart(tween, false, tween.TotalSteps, tween.HoldTarget, 1.0f, 0);
        }
    }
    return true;
}

// Colours.

uint32_t PackColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    // The bytes are widened before shifting, because an alpha of 128 or more moved up by 24 would
    // not fit a signed int. Opaque red packs to 0xFFFF0000.
    return static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 |
           static_cast<uint32_t>(blue);
}

TColor4f Color4f(float red, float green, float blue, float alpha) {
    return TColor4f{blue, green, red, alpha};
}

TColor4f Color4fRev(float blue, float green, float red, float alpha) {
    return TColor4f{blue, green, red, alpha};
}

uint32_t Color4fToColor(const TColor4f& color) {
    // The product of a Single and 255 is exact in a double, so the only tie is 0.5 itself.
    auto toByte = [](float value) {
        // Values outside 0 to 1 are limited before the conversion to a byte. NaN comes out as 1
        // and so gives 255.
        const float limited = LimitFloat(0.0f, 1.0f, value);
        return static_cast<uint32_t>(RoundInt(static_cast<double>(limited) * 255.0));
    };
    return toByte(color.A) << 24 | toByte(color.R) << 16 | toByte(color.G) << 8 | toByte(color.B);
}

void ColorToColor4f(uint32_t color, TColor4f& result) {
    result.B = static_cast<float>(ChannelOf(color, 0)) / 255.0f;
    result.G = static_cast<float>(ChannelOf(color, 8)) / 255.0f;
    result.R = static_cast<float>(ChannelOf(color, 16)) / 255.0f;
    result.A = static_cast<float>(ChannelOf(color, 24)) / 255.0f;
}

// The mask keeps alpha and green in place while the other two trade ends: 0xFF112233 becomes
// 0xFF332211. Applying it twice restores the colour.
uint32_t SwapRedBlue(uint32_t color) {
    return (color & 0xFF00FF00u) | ChannelOf(color, 16) | ChannelOf(color, 0) << 16;
}

TColor4f Color4fSwapRB(const TColor4f& color) {
    return TColor4f{color.R, color.G, color.B, color.A};
}

// Mixes the four channels separately and drops the fraction: 10 and 21 at 0.5 give 15. A weight
// outside 0 to 1 is limited, and NaN counts as 1 and gives b.
uint32_t LerpColor(uint32_t a, uint32_t b, float t) {
    const double weight = static_cast<double>(LimitFloat(0.0f, 1.0f, t));
    uint32_t result = 0;
    for (const int shift : ChannelShifts) {
        const int32_t x = static_cast<int32_t>(ChannelOf(a, shift));
        const int32_t y = static_cast<int32_t>(ChannelOf(b, shift));
        const int32_t value = TruncInt(static_cast<double>(x) + static_cast<double>(y - x) * weight);
        result |= (static_cast<uint32_t>(value) & 0xFFu) << shift;
    }
    return result;
}

// Red, green and blue share one weight, so the result stays on the line between the two colours,
// while alpha has its own. Two entries of the random table are used per call, the colour weight
// first.
uint32_t BlendColorRandom(uint32_t a, uint32_t b) {
    const int32_t colorWeight = RandomInt(255);
    const int32_t alphaWeight = RandomInt(255);
    uint32_t result = 0;
    for (const int shift : ChannelShifts) {
        const int32_t x = static_cast<int32_t>(ChannelOf(a, shift));
        const int32_t y = static_cast<int32_t>(ChannelOf(b, shift));
        const int32_t k = shift == 24 ? alphaWeight : colorWeight;
        // Starting from the smaller value keeps the division on non-negative numbers in both
        // directions. Weights end at 254 and the divisor is 256, so the far end is not quite
        // reached: 100 towards 200 at weight 254 gives 199.
        const int32_t value = x <= y ? x + ((y - x) * k) / 256 : y + ((x - y) * (255 - k)) / 256;
        result |= (static_cast<uint32_t>(value) & 0xFFu) << shift;
    }
    return result;
}

// Easing.

float EaseInOut(float x) {
    // Two quarter waves meet at 0.5, which keeps the angle between 0 and a right angle for inputs
    // from 0 to 1; 0.25 gives about 0.146. The input is not limited, and beyond that range the
    // curve bends back.
    const double xd = static_cast<double>(x);
    if (x >= 0.5f) {
        return static_cast<float>(1.0 - 0.5 * (1.0 - DetSin((xd - 0.5) * 2.0 * RightAngle)));
    }
    return static_cast<float>(0.5 * (1.0 - DetCos(2.0 * xd * RightAngle)));
}

// Clamping and wrapping.

int32_t ClampInt(int32_t low, int32_t high, int32_t value) {
    if (TraceSmallHelpers) {
        Trace(TraceDeclars + 0);
    }
    // The lower bound wins when the bounds are crossed, a case for which std::clamp has no defined
    // result.
    return std::max(std::min(value, high), low);
}

float ClampFloat(float low, float high, float value) {
    if (TraceSmallHelpers) {
        Trace(TraceDeclars + 1);
    }
    return LimitFloat(low, high, value);
}

// Both ends belong to the range. From 1 to 5, a value of 6 gives 1, 0 gives 5 and -1 gives 4; the
// remainder of a value below low is negative, hence the separate branch that counts back from
// high.
int32_t WrapInt(int32_t low, int32_t high, int32_t value) {
    if (TraceSmallHelpers) {
        Trace(TraceDeclars + 2);
    }
    if (high > low) {
        // In 64 bits: the full Int32 range has 2^32 values, which would wrap the divisor to 0.
        const int64_t range = static_cast<int64_t>(high) - low + 1;
        const int64_t d = (static_cast<int64_t>(value) - low) % range;
        return static_cast<int32_t>(d < 0 ? d + high + 1 : d + low);
    }
    // A range of one value or with crossed bounds has no usable divisor, so a value outside it
    // goes to the opposite bound. With both bounds at 3 the result is 3 for any value.
    if (value > high) {
        return low;
    }
    if (value < low) {
        return high;
    }
    return value;
}

// Number texts.

std::string IntToStrZeroPad(int32_t n, int32_t width) {
    // The width is a minimum: 7 at width 3 gives 007, while 1234 at width 2 stays whole.
    std::string text = std::to_string(n);
    if (width > 0 && text.size() < static_cast<size_t>(width)) {
        text.insert(0, static_cast<size_t>(width) - text.size(), '0');
    }
    return text;
}

// Padding comes first, so added zeros are grouped as well: 5 at width 4 gives 0.005.
std::string IntToStrGrouped(int32_t n, int32_t width) {
    std::string text = IntToStrZeroPad(n, width);
    if (text.size() > 3) {
        text.insert(text.size() - 3, ".");
    }
    // The length now includes the first point, so more than 7 characters means more than six
    // digits: 1234.567 becomes 1.234.567.
    if (text.size() > 7) {
        text.insert(text.size() - 7, ".");
    }
    return text;
}

std::string FormatHundredths(int32_t hundredths) {
    // A minute is 6000 hundredths, and minutes run on without hours. 12345 splits into 2 minutes,
    // 3 seconds and 45 hundredths and gives 2:03.45.
    return std::to_string(hundredths / 6000) + ":" + IntToStrZeroPad(hundredths / 100 % 60, 2) + "." +
           IntToStrZeroPad(hundredths % 100, 2);
}

bool IsDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string WideToHex(const std::u16string& text) {
    if (TraceSmallHelpers) {
        Trace(TraceDeclars + 3);
    }
    // Writes four upper-case digits per UTF-16 unit, highest first, so the letter A becomes 0041.
    // HexToWide relies on that fixed width to find the units again.
    std::string hex;
    hex.reserve(text.size() * 4);
    for (const char16_t unit : text) {
        for (int shift = 12; shift >= 0; shift -= 4) {
            hex.push_back(HexDigits[(unit >> shift) & 0xF]);
        }
    }
    return hex;
}

std::u16string HexToWide(const std::string& hex) {
    if (TraceSmallHelpers) {
        Trace(TraceDeclars + 4);
    }
    std::u16string text;
    // Fewer than four digits left over at the end are dropped: 0041004 gives the single letter A.
    const size_t units = hex.size() / 4;
    text.reserve(units);
    for (size_t i = 0; i < units; ++i) {
        int32_t value = 0;
        for (size_t j = 0; j < 4; ++j) {
            value = value * 16 + HexDigitValue(hex[i * 4 + j]);
        }
        text.push_back(static_cast<char16_t>(value));
    }
    return text;
}

// Wobble points.

void WobblePointsInit(std::span<TWobblePoint> points, int32_t minPeriod, int32_t maxPeriod, float rangeX,
                      float rangeY) {
    // Each point uses four draws, the period and then the three of its target. The period limits
    // must be set before the first helper, and the ranges and base before the second, as the
    // helpers read them from the point.
    for (TWobblePoint& point : points) {
        point.Time = 0;
        point.MinPeriod = minPeriod;
        point.MaxPeriod = maxPeriod;
        point.Period = DrawWobblePeriod(point);
        point.RangeX = rangeX;
        point.RangeY = rangeY;
        point.BaseX = 0.0f;
        point.BaseY = 0.0f;
        ChooseWobbleTarget(point);
    }
}

void WobblePointsStep(std::span<TWobblePoint> points, int32_t ticks) {
    for (TWobblePoint& point : points) {
        point.Time += ticks;
        if (point.Time < point.Period) {
            continue;
        }
        // A period of 0 would never use up any time in the loop below, which would then not end.
        if (point.Period <= 0) {
            point.Period = 1;
        }
        // Time beyond the period carries over, so a large tick count can pass several targets in
        // one call. Adding the delta makes the target just reached the base of the next move,
        // which keeps the path unbroken.
        while (point.Time >= point.Period) {
            point.Time -= point.Period;
            point.BaseX += point.DeltaX;
            point.BaseY += point.DeltaY;
            ChooseWobbleTarget(point);
            point.Period = DrawWobblePeriod(point);
            if (point.Period <= 0) {
                point.Period = 1;
            }
        }
    }
}

bool WobblePointsApply(std::span<const TWobblePoint> points, std::span<TMyPoint> positions) {
    // Checked before anything is written, so a short target array stays untouched.
    if (positions.size() < points.size()) {
        return false;
    }
    for (size_t i = 0; i < points.size(); ++i) {
        const TWobblePoint& point = points[i];
        // Guards the division below; a point without a period rests at its base.
        if (point.Period == 0) {
            positions[i] = TMyPoint{point.BaseX, point.BaseY};
            continue;
        }
        // In 64 bits: a long period times 255 would overflow an Int32.
        const int64_t index = std::clamp<int64_t>(static_cast<int64_t>(point.Time) * 255 / point.Period, 0, 255);
        // Position is base plus an eased share of the delta. At time 30 of 60 the index is 127,
        // just under half of the way.
        const double eased = static_cast<double>(EaseTable[static_cast<size_t>(index)]);
        positions[i].X =
            static_cast<float>(static_cast<double>(point.BaseX) + static_cast<double>(point.DeltaX) * eased);
        positions[i].Y =
            static_cast<float>(static_cast<double>(point.BaseY) + static_cast<double>(point.DeltaY) * eased);
    }
    return true;
}

// Point arrays.

bool PointsCentroid(std::span<const TMyPoint> points, float& x, float& y) {
    if (points.empty()) {
        return false;
    }
    float sumX = 0.0f;
    float sumY = 0.0f;
    // Adds from the last point to the first. Float sums depend on the order, so turning the loop
    // round could change the last bits of the result.
    for (size_t i = points.size(); i-- > 0;) {
        sumX += points[i].X;
        sumY += points[i].Y;
    }
    const float count = static_cast<float>(points.size());
    x = sumX / count;
    y = sumY / count;
    return true;
}

bool PointsReverse(std::span<TMyPoint> points) {
    if (points.empty()) {
        return false;
    }
    std::reverse(points.begin(), points.end());
    return true;
}

bool PointsBounds(std::span<const TMyPoint> points, TMyRect& rect) {
    if (points.empty()) {
        return false;
    }
    // Starting from the first point instead of zero keeps the origin out of the box. Y grows
    // downwards, so Top is the smallest Y. The caller's rect is written only on success.
    TMyRect bounds{points[0].X, points[0].Y, points[0].X, points[0].Y};
    for (const TMyPoint& point : points) {
        if (point.X < bounds.Left) {
            bounds.Left = point.X;
        }
        if (point.X > bounds.Right) {
            bounds.Right = point.X;
        }
        if (point.Y < bounds.Top) {
            bounds.Top = point.Y;
        }
        if (point.Y > bounds.Bottom) {
            bounds.Bottom = point.Y;
        }
    }
    rect = bounds;
    return true;
}

bool PointsTranslate(std::span<TMyPoint> points, float dx, float dy) {
    if (points.empty()) {
        return false;
    }
    for (TMyPoint& point : points) {
        point.X += dx;
        point.Y += dy;
    }
    return true;
}

bool PointsScale(std::span<TMyPoint> points, float scaleX, float scaleY, float centreX, float centreY) {
    if (points.empty()) {
        return false;
    }
    const double cx = static_cast<double>(centreX);
    const double cy = static_cast<double>(centreY);
    for (TMyPoint& point : points) {
        // The offset from the centre is taken in double here, whereas PointsRotate takes it in
        // float; the results are rounded differently.
        point.X = static_cast<float>(cx + static_cast<double>(scaleX) * (static_cast<double>(point.X) - cx));
        point.Y = static_cast<float>(cy + static_cast<double>(scaleY) * (static_cast<double>(point.Y) - cy));
    }
    return true;
}

bool PointsRotate(std::span<TMyPoint> points, float angle, float centreX, float centreY) {
    if (points.empty()) {
        return false;
    }
    // Sine and cosine are rounded to float before they are widened again, and leaving out the
    // inner cast would change the resulting bits. A quarter turn about the origin takes (1, 0) to
    // about (0, -1).
    const double c = static_cast<double>(static_cast<float>(DetCos(static_cast<double>(angle))));
    const double s = static_cast<double>(static_cast<float>(DetSin(static_cast<double>(angle))));
    const double cx = static_cast<double>(centreX);
    const double cy = static_cast<double>(centreY);
    for (TMyPoint& point : points) {
        const double dx = static_cast<double>(point.X - centreX);
        const double dy = static_cast<double>(point.Y - centreY);
        point.X = static_cast<float>(cx + c * dx + s * dy);
        point.Y = static_cast<float>(cy - s * dx + c * dy);
    }
    return true;
}

// Small constructors.

TMyPoint Point2f(float x, float y) {
    return TMyPoint{x, y};
}

TIntRect Rect4i(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return TIntRect{left, top, right, bottom};
}

TIntRect MakeRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return TIntRect{left, top, right, bottom};
}

bool StridedCopy(std::span<const std::byte> source, std::span<std::byte> target, int32_t sourceStride, int32_t count,
                 int32_t targetStride) {
    if (count < 1 || source.empty() || target.empty()) {
        return false;
    }
    // The offsets run evenly from 0, so if the last one lies inside the span, those between do
    // too. Three bytes at stride 4 end at offset 8 and need at least 9 bytes. With a count above 1
    // a negative stride gives a negative end and is refused before any write.
    const int64_t lastSource = static_cast<int64_t>(count - 1) * sourceStride;
    const int64_t lastTarget = static_cast<int64_t>(count - 1) * targetStride;
    if (lastSource < 0 || lastSource >= static_cast<int64_t>(source.size()) || lastTarget < 0 ||
        lastTarget >= static_cast<int64_t>(target.size())) {
        return false;
    }
    for (int64_t i = 0; i < count; ++i) {
        target[static_cast<size_t>(i * targetStride)] = source[static_cast<size_t>(i * sourceStride)];
    }
    return true;
}

// Key state tables.

TGameMouse GameMouse;

namespace {

struct TKeyEvent {
    int32_t Code = 0;
    // A release carried over from the previous step.
    bool Deferred = false;
};

// Down is the state now and Previous the state at the last latch; a press is the difference
// between them. Events lists the keys touched in this step, so that queries and the latch need not
// scan the whole table. DeferredReleases wait there for the next latch.
struct TKeyTables {
    std::array<uint8_t, KeyCodeCount> Down{};
    std::array<uint8_t, KeyCodeCount> Previous{};
    std::array<TKeyEvent, KeyEventCapacity> Events{};
    int32_t EventCount = 0;
    std::array<int32_t, KeyEventCapacity> DeferredReleases{};
    int32_t DeferredCount = 0;
};

TKeyTables KeyTables;
// Replaceable through SetKeyHeldPoll, which puts the default back on null, so callers need no null
// check.
TKeyHeldPoll KeyHeldPoll = &VirtualKeyHeld;

// The keys whose state the latch takes from the keyboard itself.
constexpr int32_t PolledModifiers[] = {VkTab,         VkCapsLock,     VkLeftShift, VkRightShift,
                                       VkLeftControl, VkRightControl, VkLeftAlt,   VkRightAlt};

bool ValidKeyCode(int32_t keyCode) {
    return keyCode >= 0 && keyCode < KeyCodeCount;
}

// Uses the code as an index without a check, so it must have passed ValidKeyCode first.
bool PressedAt(size_t code) {
    return KeyTables.Down[code] != 0 && KeyTables.Previous[code] == 0;
}

} // namespace

void SetKeyState(int32_t keyCode, bool down) {
    Trace(TraceDeclars + 5);
    if (keyCode == AltKeyCode || !ValidKeyCode(keyCode)) {
        return;
    }
    TKeyTables& tables = KeyTables;
    // A release in the same step as the key's press is put off, or a quick tap would be gone
    // before any query saw it. The key counts as pressed in this step and as held in the next, and
    // goes up at the latch after that. When the deferred list is full, the release takes effect at
    // once.
    if (!down && tables.DeferredCount < KeyEventCapacity) {
        for (int32_t i = 0; i < tables.EventCount; ++i) {
            const TKeyEvent& event = tables.Events[static_cast<size_t>(i)];
            if (event.Code == keyCode && !event.Deferred) {
                tables.DeferredReleases[static_cast<size_t>(tables.DeferredCount)] = keyCode;
                ++tables.DeferredCount;
                return;
            }
        }
    }
    tables.Down[static_cast<size_t>(keyCode)] = down ? 1 : 0;
    if (tables.EventCount < KeyEventCapacity) {
        tables.Events[static_cast<size_t>(tables.EventCount)] = TKeyEvent{keyCode, false};
        ++tables.EventCount;
    }
}

bool KeyPressedNow(int32_t keyCode) {
    Trace(TraceDeclars + 6);
    return ValidKeyCode(keyCode) && PressedAt(static_cast<size_t>(keyCode));
}

bool KeyHeld(int32_t keyCode) {
    Trace(TraceDeclars + 7);
    return ValidKeyCode(keyCode) && KeyTables.Down[static_cast<size_t>(keyCode)] != 0;
}

bool AnyKeyPressedNow() {
    Trace(TraceDeclars + 8);
    // Looking through the event list is enough, since a press enters it through SetKeyState. A key
    // waiting for its deferred release is already down in Previous and so does not count.
    for (int32_t i = 0; i < KeyTables.EventCount; ++i) {
        if (PressedAt(static_cast<size_t>(KeyTables.Events[static_cast<size_t>(i)].Code))) {
            return true;
        }
    }
    return false;
}

int32_t LastPressedKey() {
    Trace(TraceDeclars + 9);
    // Goes from the newest event back, so of several keys pressed in one step the latest wins. The
    // result is 0 when there was none.
    for (int32_t i = KeyTables.EventCount - 1; i >= 0; --i) {
        const int32_t code = KeyTables.Events[static_cast<size_t>(i)].Code;
        if (PressedAt(static_cast<size_t>(code))) {
            return code;
        }
    }
    return 0;
}

void ClearKeyStates() {
    Trace(TraceDeclars + 10);
    KeyTables.Down.fill(0);
    KeyTables.Previous.fill(0);
    KeyTables.EventCount = 0;
}

// Ends a step for the keys and so belongs after its queries: once Previous equals Down, a key
// still held no longer counts as newly pressed.
void LatchKeyStates() {
    Trace(TraceDeclars + 11);
    TKeyTables& tables = KeyTables;
    for (int32_t i = 0; i < tables.EventCount; ++i) {
        const TKeyEvent& event = tables.Events[static_cast<size_t>(i)];
        const auto code = static_cast<size_t>(event.Code);
        if (event.Deferred) {
            tables.Down[code] = 0;
        }
        tables.Previous[code] = tables.Down[code];
    }
    for (int32_t i = 0; i < tables.DeferredCount; ++i) {
        tables.Events[static_cast<size_t>(i)] = TKeyEvent{tables.DeferredReleases[static_cast<size_t>(i)], true};
    }
    // The deferred releases become the events of the new step, which keeps those keys down through
    // it.
    tables.EventCount = tables.DeferredCount;
    tables.DeferredCount = 0;
    // A wheel notch has no release: it is down for one step only.
    for (const int32_t wheel : {WheelUpKey, WheelDownKey}) {
        tables.Down[static_cast<size_t>(wheel)] = 0;
        tables.Previous[static_cast<size_t>(wheel)] = 0;
    }
    // Polled after the lists have changed over, so that a change found here is recorded in the new
    // step.
    for (const int32_t modifier : PolledModifiers) {
        SyncModifierKey(modifier);
    }
}

void SyncModifierKey(int32_t virtualKey) {
    Trace(TraceDeclars + 12);
    if (!ValidKeyCode(virtualKey)) {
        return;
    }
    const bool held = KeyHeldPoll(virtualKey);
    const bool down = KeyTables.Down[static_cast<size_t>(virtualKey)] != 0;
    // Passes on differences only; reporting a held modifier at every latch would fill the event
    // list.
    if (held && !down) {
        SetKeyState(virtualKey, true);
    } else if (!held && down) {
        SetKeyState(virtualKey, false);
    }
}

void SetKeyHeldPoll(TKeyHeldPoll poll) {
    Trace(TraceDeclars + 13);
    KeyHeldPoll = poll != nullptr ? poll : &VirtualKeyHeld;
}

// Mouse state.

void TGameMouse::MouseMove(int32_t x, int32_t y, TShiftState shift) {
    Trace(TraceDeclars + 14);
    const bool hasLevel = Parts != nullptr && Parts->HasLevel();
    if (hasLevel) {
        const TLevelViewport viewport = Parts->LevelViewport();
        // Inside a level the stored position is relative to the viewport, and Step later divides
        // it by the viewport's size.
        x -= viewport.Left;
        y -= viewport.Top;
    }
    PrevX = X;
    PrevY = Y;
    X = x;
    Y = y;
    PositionPoint = TMyPoint{static_cast<float>(x), static_cast<float>(y)};
    LeftButton = (shift & ShiftButtonLeft) != 0;
    RightButton = (shift & ShiftButtonRight) != 0;
    if (PanelWidth != 0) {
        ScreenPoint = PositionPoint;
    }
    Moved = X != PrevX || Y != PrevY;
    if (Moved && hasLevel) {
        Parts->LevelMouseControlCharacters(x, y, true);
    }
}

void TGameMouse::Step(int32_t dueSteps) {
    Trace(TraceDeclars + 15);
    if (ClickTimer > 0) {
        --ClickTimer;
    }
    if (LeftButton) {
        // The count is still 0 in the first step with the button down, so the press position is
        // taken once and survives dragging.
        if (LeftHeld == 0) {
            PressX = X;
            PressY = Y;
        }
        ++LeftHeld;
    } else {
        LeftHeld = 0;
    }
    if (Parts == nullptr || !Parts->HasLevel()) {
        return;
    }
    // Must run before PrevX and PrevY are brought up to date below, or the mouse would always seem
    // to rest. The count stops at IdleLimit, and one movement sets it back to 0.
    Idle = X == PrevX && Y == PrevY ? std::min(Idle + dueSteps, IdleLimit) : 0;
    IdleFlag = Idle >= IdleLimit;
    PrevX = X;
    PrevY = Y;
    Moved = false;

    // A viewport without size (a window minimised to nothing) keeps the last world coordinates.
    const TLevelViewport viewport = Parts->LevelViewport();
    if (viewport.Width < 1 || viewport.Height < 1) {
        return;
    }
    const TMyRect view = Parts->LevelMainLayerView();
    const double left = static_cast<double>(view.Left);
    const double top = static_cast<double>(view.Top);
    // Carries the position over as a fraction of the viewport into the visible part of the world:
    // X 200 of 800 in a view from 1000 to 1400 gives 1100.
    const double fractionX = static_cast<double>(X) / static_cast<double>(viewport.Width);
    const double fractionY = static_cast<double>(Y) / static_cast<double>(viewport.Height);
    LevelX = RoundInt(left + (static_cast<double>(view.Right) - left) * fractionX);
    LevelY = RoundInt(top + (static_cast<double>(view.Bottom) - top) * fractionY);
    LevelPoint = TMyPoint{static_cast<float>(LevelX), static_cast<float>(LevelY)};
}

void TGameMouse::StartClickTimer() {
    Trace(TraceDeclars + 16);
    ClickTimer = ClickPulseSteps;
}

void TGameMouse::Reset() {
    Trace(TraceDeclars + 17);
    LeftButton = false;
    RightButton = false;
    Idle = 0;
    Moved = false;
    ClickTimer = 0;
}

// The tests run from strongest to weakest: an idle mouse or no level hides the cursor, then the
// level's own wish, and without a visible menu and overlay the drawing keeps its default action.
TCursorDrawing TGameMouse::DrawCursor() const {
    Trace(TraceDeclars + 18);
    TCursorDrawing drawing;
    if (IdleFlag || Parts == nullptr || !Parts->HasLevel()) {
        drawing.Action = TCursorAction::HideSystemCursor;
        return drawing;
    }
    const TCursorFacts facts = Parts->LevelCursorFacts();
    // The level with this key shows a cursor even when it asks for hiding.
    if (facts.HideCursor && Parts->LevelKey() != "tutorial done...") {
        drawing.Action = TCursorAction::HideSystemCursor;
        return drawing;
    }
    if (!Parts->MenuVisible() || !facts.Overlay) {
        return drawing;
    }
    // Set before the sizes are checked, so a window or menu without size hides the cursor and
    // never reaches the divisions below.
    drawing.Action = TCursorAction::HideSystemCursor;
    if (facts.MenuWidth < 1 || facts.MenuHeight < 1 || facts.RenderWidth < 1 || facts.RenderHeight < 1) {
        return drawing;
    }
    drawing.Action = TCursorAction::DrawSprite;
    drawing.RenderWidth = facts.RenderWidth;
    drawing.RenderHeight = facts.RenderHeight;
    drawing.MenuWidth = facts.MenuWidth;
    drawing.MenuHeight = facts.MenuHeight;
    const int32_t timer = std::clamp(ClickTimer, 0, ClickPulseSteps);
    const float pulse = EaseInOut(static_cast<float>(timer) / static_cast<float>(ClickPulseSteps));
    // The scale is about 0.65 right after StartClickTimer and eases back to 0.5 as Step counts the
    // timer down.
    drawing.Scale = pulse * 0.15f + 0.5f;
    // Converts render pixels to menu units: X 400 of 800 in a menu 1024 wide gives 512.
    drawing.X = static_cast<float>(static_cast<double>(X) / static_cast<double>(facts.RenderWidth) *
                                   static_cast<double>(facts.MenuWidth));
    drawing.Y = static_cast<float>(static_cast<double>(Y) / static_cast<double>(facts.RenderHeight) *
                                   static_cast<double>(facts.MenuHeight));
    return drawing;
}

} // namespace wx
