// How characters act on each other beyond collisions, and how a body is moved as a whole.
//
// Item exchange: when two characters touch, the stealable copies of their boost lists (the touch-last
// objective, flags, other items marked stealable) change hands. The toucher takes first, from the other's
// last copy to its first; then the other takes back what the toucher held before, never what it has just
// received. Both are then safe from further exchanges for a while, so that a touch lasting several steps
// does not pass the items to and fro.
//
// Position exchange (the Buck): every participant blends, over 100 steps, into the shape and place of
// another one. The partner of each is a random permutation without fixed points, drawn from the run-time
// generator, so that every peer finds the same partners.
//
// Gate travel and the teleport fade move, turn and shrink the whole body; the physics step carries them
// out (wobbix_step.cpp).
//
// Everything here runs inside the step and must come out the same on every peer. What only this machine
// sees (which character a local human plays) chooses a line of the announcer or a text, never a draw or a
// value of the world.

#include "core/declars.h"
#include "core/trace.h"
#include "world/boost.h"
#include "world/wobbix.h"
#include "world/wobbixs_man.h"

#include <algorithm>
#include <array>
#include <numbers>
#include <utility>
#include <vector>

namespace wx {

namespace {
constexpr int32_t TraceExchange = TraceWobbix + 700;

// Steps during which a character neither steals nor is robbed after an exchange.
constexpr int32_t ExchangeCooldownSteps = 105;
// The copies one exchange remembers as just received.
constexpr size_t MaxReceived = 100;
constexpr int32_t ShapeBlendSteps = 100;
constexpr int32_t GateTravelSteps = 130;
constexpr int32_t TeleportFadeHalfSteps = 50;
// The Secret lines change once a character has been part of this many changes of hands.
constexpr int32_t SecretLinesAfter = 5;
constexpr int32_t TextSteps = 200;
// The texts of the boost texts used here: the Secret lost, and the position exchange.
constexpr int32_t LostItTextEntry = 16;
constexpr int32_t ExchangeTextEntry = 17;
// The permutation of the position exchange is repaired in at most this many passes.
constexpr int32_t PermutationPasses = 11;

constexpr std::array<const char*, 3> ExchangeLines{"Dubb\\OnTake_Exchange.ogg", "Dubb\\OnTake_Exchange2.ogg",
                                                   "Dubb\\OnTake_Exchange3.ogg"};

TBoostWorld* BoostWorldOf(const TWobbix& body) {
    return body.Level != nullptr ? body.Level->BoostWorld() : nullptr;
}

void Report(const TWobbix& body, TGameEventKind kind, int32_t value) {
    if (body.Level != nullptr) {
        body.Level->ReportEvent(kind, body, value);
    }
}

bool HoldsAcidCoat(const TWobbix& body) {
    return body.Boosts != nullptr && body.Boosts->FindKind(BoostKindAcidCoat) != nullptr;
}

// The state of a vertex that belongs to the place in the ring rather than to the point mass: it stays with
// its index when the ring is turned round.
void KeepIndexState(TWobbixVertex& vertex, TWobbixVertex& from) {
    std::swap(vertex.Springs, from.Springs);
    std::swap(vertex.Next, from.Next);
    std::swap(vertex.Prev, from.Prev);
    std::swap(vertex.Index, from.Index);
    std::swap(vertex.NearSurface, from.NearSurface);
    std::swap(vertex.NearEdge, from.NearEdge);
    std::swap(vertex.RestX, from.RestX);
    std::swap(vertex.RestY, from.RestY);
    std::swap(vertex.RestRadius, from.RestRadius);
}
} // namespace

// ---- Item exchange ----

bool TWobbix::ExchangeOnContact(TWobbix* other) {
    Trace(TraceExchange + 0);
    // A blending character is on its way to another place: it neither takes nor gives.
    if (other == nullptr || Blending || other->Blending) {
        return false;
    }
    const TBoostWorld* host = BoostWorldOf(*this);
    const bool teamPassing = host == nullptr || host->TeamPassing();
    const int32_t mode = host != nullptr ? host->MatchMode() : -1;
    const bool rivals = teamPassing || !Participant || !other->Participant || Team != other->Team;
    if (!rivals || (mode == MatchModeDiamonds && !Participant)) {
        return false;
    }
    return ExchangeItems(*other);
}

bool TWobbix::ExchangeItems(TWobbix& other) {
    Trace(TraceExchange + 1);
    if (ExchangeCooldown >= 1 || other.ExchangeCooldown >= 1 || Boosts == nullptr || other.Boosts == nullptr) {
        return false;
    }
    std::vector<const TBoost*> received;
    bool took = false;
    if (!HoldsAcidCoat(other)) {
        for (int32_t i = other.Boosts->Count() - 1; i >= 0; --i) {
            const TBoost* copy = other.Boosts->Item(i);
            if (copy == nullptr || !copy->Stealable || copy->Source == nullptr) {
                continue;
            }
            took = true;
            const TBoost* source = copy->Source;
            const TBoost* got = TakeItemFrom(other, i);
            if (got == nullptr) {
                // The item went into a running effect of its kind, which now holds what was received.
                got = Boosts->FindBySource(source);
            }
            if (got != nullptr && received.size() < MaxReceived) {
                received.push_back(got);
            }
        }
    }
    bool gave = false;
    if (!HoldsAcidCoat(*this)) {
        for (int32_t i = Boosts->Count() - 1; i >= 0; --i) {
            const TBoost* copy = Boosts->Item(i);
            if (copy == nullptr || !copy->Stealable || copy->Source == nullptr ||
                std::find(received.begin(), received.end(), copy) != received.end()) {
                continue;
            }
            gave = true;
            other.TakeItemFrom(*this, i);
        }
    }
    if (took) {
        if (!gave) {
            other.Purr();
        }
        ExchangeCooldown = ExchangeCooldownSteps;
    }
    if (gave) {
        other.ExchangeCooldown = ExchangeCooldownSteps;
        if (!took) {
            Purr();
        }
    }
    return took || gave;
}

TBoost* TWobbix::TakeItemFrom(TWobbix& other, int32_t index) {
    Trace(TraceExchange + 2);
    if (Boosts == nullptr || other.Boosts == nullptr) {
        return nullptr;
    }
    TBoost* copy = other.Boosts->Item(index);
    if (copy == nullptr || copy->Source == nullptr) {
        return nullptr;
    }
    TBoost& source = *copy->Source;
    const int32_t kind = copy->BoostKind;
    TBoostWorld& host = Boosts->Host();
    // Only the lines and texts depend on whether the robbed one is played on this machine; the draw is made
    // on every peer.
    const bool robbedHere = host.IsLocalHuman(other);
    const bool rivals = ColorIndex != other.ColorIndex;
    if (rivals && robbedHere && source.BoostKind == BoostKindSecret) {
        // The counter only chooses this machine's line; the world never reads a value that differs by peer.
        if (other.SecretCounter > SecretLinesAfter) {
            host.QueueNarration("Dubb\\Emotion_Ouch.ogg");
        } else {
            host.QueueNarration("Dubb\\TouchLast_Lost_It.ogg");
            host.MessageCharacters(host.BoostText(LostItTextEntry), &other, TextSteps);
        }
        other.SecretCounter += 1;
    }
    if (kind == BoostKindFlag && rivals && other.Boosts->CountKind(BoostKindFlag) == 1 &&
        Boosts->CountKind(BoostKindFlag) == 0) {
        const int32_t line = RandomInt(2);
        if (robbedHere) {
            host.QueueNarration(line == 0 ? "Dubb\\Emotion_Ouch.ogg" : "Dubb\\CTF_Lost_Flag.ogg");
            host.MessageCharacters(host.FlagText(TFlagText::LostFlag), &other, TextSteps);
        }
    }
    // The source is applied with the robbed copy's time, so that an extended effect or a Hiccup power grows
    // by what the copy had; a new copy then starts with the source's own time.
    const int32_t copyDuration = copy->Duration;
    const int32_t copyRemaining = copy->Remaining;
    other.Boosts->Remove(copy, false, false);
    const int32_t sourceDuration = source.Duration;
    const int32_t sourceRemaining = source.Remaining;
    source.Duration = copyDuration;
    source.Remaining = copyRemaining;
    const TMyPoint centre{CenterX, CenterY};
    TBoost* made = Boosts->ApplyBoost(source, *this, false, &centre);
    source.Duration = sourceDuration;
    source.Remaining = sourceRemaining;
    source.RestartEmitters(false, true);
    if (made != nullptr) {
        made->CopyFrom(source);
    }
    Report(*this, TGameEventKind::Steal, kind);
    return made;
}

// ---- Position exchange ----

void TWobbixsMan::ExchangePositions() {
    Trace(TraceExchange + 3);
    TWobbixWorld* world = Host.World();
    TBoostWorld* host = world != nullptr ? world->BoostWorld() : nullptr;
    if (host != nullptr) {
        host->MessageCharacters(host->BoostText(ExchangeTextEntry), nullptr, TextSteps);
        host->PlaySoundAtListener("Pinks2\\teleport2.ogg");
    }
    const int32_t line = RandomInt(static_cast<int32_t>(ExchangeLines.size()));
    if (host != nullptr) {
        host->QueueNarration(ExchangeLines[static_cast<size_t>(line)]);
    }
    const int32_t n = PlayerCount();
    if (n < 1) {
        return;
    }
    // A shuffle, then every participant left on its own place swaps with the next one, until none is.
    std::vector<int32_t> partner(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        partner[static_cast<size_t>(i)] = i;
    }
    for (int32_t i = 0; i < n; ++i) {
        const int32_t j = Random(n);
        std::swap(partner[static_cast<size_t>(i)], partner[static_cast<size_t>(j)]);
    }
    for (int32_t pass = 0; pass < PermutationPasses; ++pass) {
        bool fixed = false;
        for (int32_t k = 0; k < n; ++k) {
            if (partner[static_cast<size_t>(k)] == k) {
                fixed = true;
                std::swap(partner[static_cast<size_t>(k)], partner[static_cast<size_t>((k + 1) % n)]);
            }
        }
        if (!fixed) {
            break;
        }
    }
    // The blends copy the partners' shapes as they are now, before any of them moves.
    for (int32_t i = 0; i < n; ++i) {
        TWobbix* body = Player(i);
        const TWobbix* target = Player(partner[static_cast<size_t>(i)]);
        if (body == nullptr || target == nullptr) {
            continue;
        }
        body->StartShapeBlend(*target);
        Report(*body, TGameEventKind::Exchange, partner[static_cast<size_t>(i)]);
    }
}

// ---- Shape blend ----

void TWobbix::StartShapeBlend(const TWobbix& other) {
    Trace(TraceExchange + 4);
    if (other.Count != Count || static_cast<int32_t>(other.Vertices.size()) != Count ||
        static_cast<int32_t>(Vertices.size()) != Count) {
        return;
    }
    BlendFrom.resize(static_cast<size_t>(Count));
    BlendTo.resize(static_cast<size_t>(Count));
    for (size_t i = 0; i < static_cast<size_t>(Count); ++i) {
        BlendFrom[i].X = Vertices[i].X;
        BlendFrom[i].Y = Vertices[i].Y;
        BlendTo[i].X = other.Vertices[i].X;
        BlendTo[i].Y = other.Vertices[i].Y;
    }
    Blending = true;
    BlendSteps = ShapeBlendSteps;
    BlendLeft = ShapeBlendSteps;
}

bool TWobbix::ShapeBlendStep() {
    Trace(TraceExchange + 5);
    if (!Blending) {
        return false;
    }
    BlendLeft -= 1;
    // The last step lands on the partner's shape itself: the ease curve is read no further than its end.
    const float steps = static_cast<float>(std::max(BlendSteps, 1));
    const float done = std::min(static_cast<float>(BlendSteps - BlendLeft + 1) / steps, 1.0f);
    const float t = EaseInOut(done);
    const size_t n = std::min({Vertices.size(), BlendFrom.size(), BlendTo.size()});
    for (size_t i = 0; i < n; ++i) {
        TWobbixVertex& vertex = Vertices[i];
        vertex.X = BlendFrom[i].X + t * (BlendTo[i].X - BlendFrom[i].X);
        vertex.Y = BlendFrom[i].Y + t * (BlendTo[i].Y - BlendFrom[i].Y);
        vertex.ForceX = 0.0f;
        vertex.ForceY = 0.0f;
        vertex.VelX = 0.0f;
        vertex.VelY = 0.0f;
    }
    if (BlendLeft < 1) {
        Blending = false;
    }
    return true;
}

// ---- Spawn overlap and ring winding ----

bool TWobbix::SpawnPointBlocked(int32_t group) {
    Trace(TraceExchange + 6);
    if (Level == nullptr) {
        return false;
    }
    const int32_t count = Level->BodyCount();
    for (int32_t i = 0; i < count; ++i) {
        TWobbix* other = Level->Body(i);
        if (other == nullptr || other == this || other->CollisionGroup != group || (other->Dead && !other->Visible)) {
            continue;
        }
        if (PointInRectXY(CenterX, CenterY, other->Bounds) || PointInRectXY(other->CenterX, other->CenterY, Bounds)) {
            return true;
        }
        const int32_t n = std::min(other->Count, static_cast<int32_t>(other->Vertices.size()));
        for (int32_t k = 0; k < n; ++k) {
            const TWobbixVertex& a = other->Vertices[static_cast<size_t>(k)];
            const TWobbixVertex& b = other->Vertices[static_cast<size_t>((k + 1) % n)];
            if (EdgeHitsBody({a.X, a.Y}, {b.X, b.Y})) {
                return true;
            }
        }
    }
    return false;
}

bool TWobbix::IsRingReversed() const {
    Trace(TraceExchange + 7);
    const int32_t n = std::min(Count, static_cast<int32_t>(Vertices.size()));
    if (n < 3) {
        return false;
    }
    const TWobbixVertex& a = Vertices[0];
    const TWobbixVertex& b = Vertices[static_cast<size_t>(n / 3)];
    const TWobbixVertex& c = Vertices[static_cast<size_t>(2 * n / 3)];
    return IsPositiveTurn({a.X, a.Y}, {b.X, b.Y}, {c.X, c.Y});
}

void TWobbix::ReverseRing() {
    Trace(TraceExchange + 8);
    const int32_t n = std::min(Count, static_cast<int32_t>(Vertices.size()));
    for (int32_t k = 1; k <= n / 2; ++k) {
        if (k == n - k) {
            continue;
        }
        TWobbixVertex& a = Vertices[static_cast<size_t>(k)];
        TWobbixVertex& b = Vertices[static_cast<size_t>(n - k)];
        std::swap(a, b);
        KeepIndexState(a, b);
    }
}

// ---- Glue, teleport, gate travel and the finish ----

void TWobbix::ReleaseGlue() {
    Trace(TraceExchange + 9);
    for (TWobbixVertex& vertex : Vertices) {
        if (vertex.Glued) {
            vertex.GluePull = 0.001f;
        }
    }
}

void TWobbix::StartTeleportFade(TMyPoint target) {
    Trace(TraceExchange + 10);
    TeleportPending = true;
    TeleportFadeHalf = TeleportFadeHalfSteps;
    TeleportFade = 2 * TeleportFadeHalfSteps;
    TeleportAlpha = 255;
    TeleportTarget = target;
}

void TWobbix::StartGateTravel(TMyPoint target) {
    Trace(TraceExchange + 11);
    GateTravel = GateTravelSteps;
    GateTravelTotal = GateTravelSteps;
    GateTarget = target;
}

void TWobbix::FinishRace() {
    Trace(TraceExchange + 12);
    if (Boosts != nullptr) {
        Boosts->RemoveAll();
    }
    Finished = true;
    // The group check keeps the finished racer apart from the others once it is free of them.
    CollisionGroup = FinishedCollisionGroup;
    GroupCheckPending = true;
    SavedGroup = FinishedCollisionGroup;
}

// ---- Body transforms ----

void TWobbix::Translate(float dx, float dy) {
    Trace(TraceExchange + 13);
    for (TWobbixVertex& vertex : Vertices) {
        vertex.X += dx;
        vertex.Y += dy;
        vertex.OldX += dx;
        vertex.OldY += dy;
    }
}

void TWobbix::Rotate(float angle) {
    Trace(TraceExchange + 14);
    UpdateCentre();
    for (TWobbixVertex& vertex : Vertices) {
        float x = vertex.X - CenterX;
        float y = vertex.Y - CenterY;
        RotateXY(x, y, angle);
        vertex.X = CenterX + x;
        vertex.Y = CenterY + y;
    }
}

void TWobbix::ScaleAboutCentre(float f) {
    Trace(TraceExchange + 15);
    UpdateCentre();
    for (TWobbixVertex& vertex : Vertices) {
        vertex.X = CenterX + (vertex.X - CenterX) * f;
        vertex.Y = CenterY + (vertex.Y - CenterY) * f;
    }
}

} // namespace wx
