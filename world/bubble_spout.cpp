// Bubble spouts: points inside a water that release bubbles. The bubbles rise with a sideways wobble,
// splash the surface when they break through it, vanish 50 above the level line and push the skin of the
// characters they pass. All of it is simulation: the draws come from the run-time generator in the order
// below.

#include "core/declars.h"
#include "core/det_math.h"
#include "core/trace.h"
#include "world/water.h"
#include "world/wobbix.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace wx {

namespace {
constexpr int32_t TraceSpout = TraceWaterRecord + 40;

constexpr uint8_t SpoutPushMarker = 0xDE;
constexpr int32_t SpoutReservedBytes = 11;
constexpr float DefaultSpoutPush = 0.04f;
// Bubbles vanish this far above the level line.
constexpr float KillHeight = 50.0f;
// Every bubble moves once per three updates, staggered by its birth.
constexpr int32_t BubbleRhythm = 3;
constexpr int32_t MaxPushedCharacters = 32;

// A velocity approaches its target by step and stops on it.
float Approach(float value, float target, float step) {
    if (value > target) {
        return std::max(value - step, target);
    }
    if (value < target) {
        return std::min(value + step, target);
    }
    return value;
}

void IncludePoint(TMyRect& rect, float x, float y) {
    rect.Left = std::min(rect.Left, x);
    rect.Right = std::max(rect.Right, x);
    rect.Top = std::min(rect.Top, y);
    rect.Bottom = std::max(rect.Bottom, y);
}
} // namespace

void TBubbleSpout::ReadFromStream(TMassFileStream& stream) {
    Trace(TraceSpout + 0);
    stream.ReadSingle(Position.X);
    stream.ReadSingle(Position.Y);
    stream.ReadSingle(Rate);
    stream.ReadSingle(Spread);
    stream.ReadSingle(Direction);
    stream.ReadSingle(Speed);
    Push = DefaultSpoutPush;
    if (stream.ReadByteValue() == SpoutPushMarker) {
        stream.ReadSingle(Push);
    }
    stream.Skip(SpoutReservedBytes);
    // A damaged rate must not make a spout loop without end (or forever owe a bubble): no more a step
    // than may be alive, and a rate that is not a number releases none.
    Rate = std::isnan(Rate) ? 0.0f : std::clamp(Rate, 0.0f, MaxRate);
}

void TBubbleSpout::Reset() {
    Trace(TraceSpout + 1);
    BubbleCount = 0;
    Serial = 0;
    Accumulator = 0.0f;
    BubbleRect = {Position.X, Position.Y, Position.X, Position.Y};
}

void TBubbleSpout::Update(std::span<TWobbix* const> characters) {
    Trace(TraceSpout + 2);
    Accumulator += Rate;
    while (Accumulator >= 1.0f) {
        Emit();
        Accumulator -= 1.0f;
    }
    if (Water != nullptr) {
        Water->StepBubbles(Bubbles, BubbleCount, true, characters, Water->SeedPoint.Y - KillHeight, BubbleRect);
    }
}

void TBubbleSpout::Emit() {
    Trace(TraceSpout + 3);
    if (BubbleCount >= MaxBubbles) {
        return;
    }
    // The list grows before the count reaches its end, an empty list included.
    if (BubbleCount >= static_cast<int32_t>(Bubbles.size()) - 1) {
        Bubbles.resize(Bubbles.size() + GrowBy);
    }
    TWaterBubble& bubble = Bubbles[static_cast<size_t>(BubbleCount)];
    bubble = TWaterBubble{};
    bubble.X = Position.X;
    bubble.Y = Position.Y;
    bubble.PreviousX = Position.X;
    bubble.PreviousY = Position.Y;
    const int32_t sizeDraw = Random(2300);
    bubble.Size = static_cast<float>(sizeDraw) * 0.001f + 2.3f;
    const int32_t driftDraw = Random(101);
    bubble.Drift = static_cast<float>(driftDraw - 50) * 0.003f;
    const float riseDraw = static_cast<float>(Random());
    bubble.RiseSpeed = -1.6f * bubble.Size - riseDraw;
    const float speedDraw = static_cast<float>(Random());
    float vx = 0.0f;
    float vy = -(speedDraw * 0.4f + 0.8f) * Speed;
    const float angleDraw = static_cast<float>(Random());
    RotateXY(vx, vy, angleDraw * 2.0f * Spread + Direction - Spread);
    bubble.VelX = vx;
    bubble.VelY = vy;
    bubble.Push = Push;
    // Four bubbles without a splash, then four with one.
    bubble.Splash = ((Serial >> 2) & 1) != 0;
    bubble.Ticks = 0;
    BubbleCount += 1;
    Serial += 1;
}

void TWater::StepBubbles(std::vector<TWaterBubble>& bubbles, int32_t& count, bool pushCharacters,
                         std::span<TWobbix* const> characters, float killLine, TMyRect& rect) {
    Trace(TraceSpout + 4);
    count = std::clamp(count, 0, static_cast<int32_t>(bubbles.size()));
    const float level = SeedPoint.Y;
    std::array<TWobbix*, MaxPushedCharacters> near{};
    int32_t nearCount = 0;
    if (pushCharacters) {
        for (TWobbix* character : characters) {
            if (nearCount >= MaxPushedCharacters) {
                break;
            }
            if (character != nullptr && RectsOverlap(character->Bounds, rect)) {
                near[static_cast<size_t>(nearCount++)] = character;
            }
        }
    }
    if (count > 0) {
        rect = {bubbles[0].X, bubbles[0].Y, bubbles[0].X, bubbles[0].Y};
    }
    int32_t slot = 0;
    const auto remove = [&](int32_t index) {
        bubbles[static_cast<size_t>(index)] = bubbles[static_cast<size_t>(count - 1)];
        count -= 1;
    };
    while (slot < count) {
        TWaterBubble& bubble = bubbles[static_cast<size_t>(slot)];
        bubble.Ticks += 1;
        if (bubble.Ticks >= BubbleRhythm) {
            bubble.Ticks -= BubbleRhythm;
            bubble.PreviousX = bubble.X;
            bubble.PreviousY = bubble.Y;
            bubble.VelY = Approach(bubble.VelY, bubble.RiseSpeed, 0.6f);
            bubble.VelX = Approach(bubble.VelX, bubble.Drift, 0.2f);
            bubble.Y += bubble.VelY;
            bubble.Phase = (bubble.Phase + 3) & (BubbleWobbleCount - 1);
            bubble.X += bubble.VelX + BubbleWobble[static_cast<size_t>(bubble.Phase)] * bubble.Size;
            if (bubble.Splash && bubble.PreviousY > level && bubble.Y <= level) {
                Splash(bubble.X, -1.0f);
                remove(slot);
                continue;
            }
            if (bubble.Y < killLine) {
                remove(slot);
                continue;
            }
            if (pushCharacters && bubble.Push != 0.0f) {
                const TMyPoint previous{bubble.PreviousX, bubble.PreviousY};
                const TMyPoint position{bubble.X, bubble.Y};
                for (int32_t i = 0; i < nearCount; ++i) {
                    TWobbix* character = near[static_cast<size_t>(i)];
                    if (PointInRect(position, character->Bounds) || PointInRect(previous, character->Bounds)) {
                        character->PushSubmergedEdge(previous, position, bubble.Push);
                    }
                }
            }
        }
        IncludePoint(rect, bubble.X, bubble.Y);
        slot += 1;
    }
}

} // namespace wx
