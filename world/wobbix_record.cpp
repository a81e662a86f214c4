// The character record of the level file, the reset of a body before a run, the pieces of a body that
// bursts, and the body tests other objects ask: the squeeze test of the death check, the hit of a drop
// particle, and the segment and polygon tests against the outline.
//
// A piece of a split takes a contiguous run of the source ring (vertices d to a, the last one wrapping to
// vertex 0) and closes the cut by two lines of extra vertices through the source centre, one vertex about
// every 7 units, so that every piece is again a closed ring with a fan mesh. The piece's figure is built
// the same way from the source figure, whose centre is the origin.

#include "core/declars.h"
#include "core/det_math.h"
#include "core/mass_file_stream.h"
#include "core/my_geometry.h"
#include "core/trace.h"
#include "media/materials.h"
#include "world/boost.h"
#include "world/wob_figure.h"
#include "world/wobbix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace wx {

namespace {

constexpr int16_t RollingSoundsMarker = 2222;
constexpr int32_t RollingSoundsReservedBytes = 4;
constexpr int32_t RecordReservedBytes = 41;
// The extra vertices that close the cut of a piece lie about this far apart.
constexpr float CutVertexSpacing = 7.0f;
// The camera steps of a reset, so that the camera starts settled.
constexpr int32_t ResetCameraSteps = 101;
// The dissolve of a drop hit shrinks at most this many further vertex pairs.
constexpr int32_t DissolvePassLimit = 100;

// The match types that choose a spawn point.
constexpr int32_t StartPointCommon = 0;
constexpr int32_t StartPointRace = 1;

void ReadRollingSound(TMassFileStream& stream, TRollingSound& sound) {
    stream.ReadInteger(sound.Sound);
    stream.ReadSingle(sound.SpinLow);
    stream.ReadSingle(sound.SpinHigh);
    stream.ReadSingle(sound.VolumeLow);
    stream.ReadSingle(sound.VolumeHigh);
    stream.ReadSingle(sound.PitchLow);
    stream.ReadSingle(sound.PitchHigh);
    stream.ReadInteger(sound.IntervalLow);
    stream.ReadInteger(sound.IntervalHigh);
}

float FigurePointRadius(const TFigurePoint& point) {
    return std::sqrt(point.X * point.X + point.Y * point.Y);
}

// The number of extra vertices on a cut line of the given length.
int32_t CutVertexCount(float length) {
    return RoundInt(static_cast<double>(length / CutVertexSpacing));
}

TMyRect SegmentBox(TMyPoint a, TMyPoint b) {
    return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

TMyPoint VertexPoint(const TWobbixVertex& vertex) {
    return {vertex.X, vertex.Y};
}

void StartVertexAt(TWobbixVertex& vertex, float x, float y) {
    vertex.X = x;
    vertex.Y = y;
    vertex.OldX = x;
    vertex.OldY = y;
    vertex.ForceX = 0.0f;
    vertex.ForceY = 0.0f;
    vertex.VelX = 0.0f;
    vertex.VelY = 0.0f;
}

} // namespace

bool TWobbix::ReadFromStream(TMassFileStream& stream) {
    Trace(TraceWobbix + 800);
    // Everything is read into locals first, so that a record cut short leaves the body as it was.
    int32_t figureId = 0;
    float spawnX = 0.0f;
    float spawnY = 0.0f;
    uint32_t color = 0;
    stream.ReadInteger(figureId);
    stream.ReadSingle(spawnX);
    stream.ReadSingle(spawnY);
    stream.ReadColor(color);
    const bool participant = stream.ReadBoolean();
    stream.Skip(2);
    int32_t companionGroup = 0;
    int32_t group = 0;
    float skid = 0.0f;
    float stick = 0.0f;
    stream.ReadInteger(companionGroup);
    stream.ReadInteger(group);
    stream.ReadSingle(skid);
    stream.ReadSingle(stick);
    const bool acidProof = stream.ReadBoolean();
    int32_t respawnDelay = 0;
    stream.ReadInteger(respawnDelay);
    const bool growIn = stream.ReadBoolean();
    const bool drawFigure = stream.ReadBoolean();
    const uint8_t windPushes = stream.ReadByteValue();

    const bool hasMaterial = stream.ReadBoolean();
    TMaterial material;
    if (hasMaterial) {
        if (Figure->BodyMaterial != nullptr) {
            material.Parent = Figure->BodyMaterial->Parent;
        }
        material.LoadFromStream(stream);
    }
    std::array<TRollingSound, 3> sounds = RollingSounds;
    const int16_t marker = stream.ReadSmallIntValue();
    if (marker == RollingSoundsMarker) {
        for (TRollingSound& sound : sounds) {
            ReadRollingSound(stream, sound);
        }
        stream.Skip(RollingSoundsReservedBytes);
    }
    // Read rather than skipped, so that a record cut inside its reserved bytes fails too.
    std::array<uint8_t, RecordReservedBytes> reserved{};
    stream.Read(reserved.data(), RecordReservedBytes);
    if (stream.Failed()) {
        return false;
    }

    BaseFigureId = figureId;
    SpawnX = spawnX;
    SpawnY = spawnY;
    BodyColor = color;
    Participant = participant;
    DefaultCompanionGroup = companionGroup;
    CompanionGroup = companionGroup;
    DefaultGroup = group;
    CollisionGroup = group;
    BaseSkid = ClampFloat(0.0f, 1.0f, skid);
    BaseStick = ClampFloat(0.0f, 1.0f, stick);
    DefaultAcidProof = acidProof;
    AcidProof = acidProof;
    RespawnDelay = respawnDelay;
    GrowIn = growIn;
    DrawFigure = drawFigure;
    // The file says whether winds push the body; the body keeps the opposite.
    WindProof = (windPushes ^ 1u) != 0;
    if (hasMaterial && Figure->BodyMaterial != nullptr) {
        Figure->BodyMaterial->Assign(&material);
    }
    RollingSounds = sounds;
    return true;
}

void TWobbix::Reset() {
    Trace(TraceWobbix + 801);
    // The per-run state of the body, its controls, effects and displays.
    if (Boosts != nullptr) {
        Boosts->RemoveAll();
    }
    Finished = false;
    Dead = false;
    Visible = true;
    DeadTimer = 0;
    SparkMeter = 0.0f;
    Power = 0;
    PowerDisplay = 300;
    // As a freshly made body has them: a restart in the middle of a run must not keep the bubble timing or
    // the power peak of the run before, or the restarted run would differ from a freshly loaded one.
    PowerPeak = 0;
    BubbleTimer = 0;
    BubbleBurst = 0;
    JumpWindow = 0;
    JumpGrace = 4;
    // The steering starts afresh: no decision pending, nothing held, no history.
    ReactionTicks = {110, 90, 70, 40, 0};
    ReactionCounter = 0;
    Controls.BotControlByte = 0;
    BotLink = {};
    BotTarget = {0.0f, 0.0f};
    LeftHoldSteps = 0;
    RightHoldSteps = 0;
    PositionHistory = {};
    HistoryIndex = 0;
    Facing = 0.0f;
    JumpTimer = 0;
    ForcedRoll = 0;
    ForcedRollLeft = false;
    JumpSector = 0;
    StoredJumpX = 0.0f;
    StoredJumpY = 0.0f;
    SizeFactor = 1.0f;
    InfoPage = 0;
    InfoOn = true;
    InfoFade = 0;
    InfoOpacity = 0.0f;
    GravityX = 0.0f;
    GravityY = 1.0f;
    ForceSlide = false;
    CompanionGroup = DefaultCompanionGroup;
    CollisionGroup = DefaultGroup;
    GroupCheckPending = false;
    GateTravel = 0;
    // A new run starts without a blend under way or an exchange just made.
    Blending = false;
    BlendLeft = 0;
    ExchangeCooldown = 0;
    TeleportPending = false;
    TeleportFade = 0;
    TeleportAlpha = 255;
    AcidProof = DefaultAcidProof;
    Damage = 0.0f;
    DamageLocked = false;
    TweenInit(ViewAngle, 0.0f);
    TweenInit(GravityTurn, 0.0f);
    TweenInit(SlowTween, 0.0f);
    TweenInit(HoldTween, 0.0f);
    TweenInit(RollFactor, 1.0f);
    LaunchPending = false;
    ReversedControls = false;
    // Every steering flag starts as on a freshly loaded level (the sticky roll, the jump latch, the mouse aim
    // and the control hint too), so that a restart with a key held plays as the first run did. The byte last
    // received from a remote player stays: its machine sends again only when the byte changes.
    const uint8_t remoteControl = Controls.RemoteControlByte;
    Controls = TControlFlags{};
    Controls.RemoteControlByte = remoteControl;
    PopRequest = false;
    NextCheckpoint = 0;
    Laps = 0;
    // The match counters belong to the run, like the laps.
    Score = 0;
    FlagCaptures = 0;
    LastCheckpointStep = 0;
    CaptureTieBreak = 0;
    InWaterCount = 0;
    AllInWater = false;
    HalfInWater = false;
    WasHalfInWater = false;
    AnyInWater = false;
    WaterIsAcid = false;
    Water = nullptr;
    CenterVelX = 0.0f;
    CenterVelY = 0.0f;
    PrevCenterVelX = 0.0f;
    PrevCenterVelY = 0.0f;
    SplashCount = 0;
    SplashTimer = 0;
    Air = FullAir;
    RenderLayer = 0;
    BodyAngle = 0.0f;
    Spin = 0.0f;
    PrevBodyAngle = 0.0f;
    MorphLeft = 0;
    // The idle-face and hurt timing decide when the step draws from the run-time generator: a restarted run
    // must draw when a freshly loaded level does, or a replay recorded after a restart plays differently.
    IdleCounter = 0;
    IdleLimit = 0;
    HurtTimer = 0;
    // The voice pauses and a delayed face request decide draws too.
    VoiceCooldown = 0;
    BumpCooldown = 0;
    LaughCooldown = 0;
    PurrCooldown = 0;
    PendingDelay = 0;
    PendingFile.clear();
    PendingNumber = -1;
    // A face that played when the run ended is not still playing when the next one starts.
    StopFace();

    SetFigure(BaseFigureId);
    ApplyFigure(true, 1.0f, true);
    ContactCount = 0;
    PrevContactCount = 0;
    RollingCounter = 0;

    TMyPoint spawn{SpawnX, SpawnY};
    if (Participant && Level != nullptr) {
        const int32_t mode = Level->MatchMode();
        if (mode == MatchModeRace) {
            spawn = Level->StartPoint(StartPointRace);
        } else if (mode == MatchModeFlags) {
            spawn = Level->StartPoint(PlayerIndex());
            TMyPoint flagCentre{0.0f, 0.0f};
            if (Level->TeamFlagCentre(*this, flagCentre)) {
                spawn = flagCentre;
            }
        } else {
            spawn = Level->StartPoint(StartPointCommon);
        }
    }
    PlaceAt(false, spawn.X, spawn.Y);

    ClearMessage();
    UpdateDetailLevel();
    UpdateMesh();
    for (int32_t i = 0; i < ResetCameraSteps; i++) {
        UpdateCamera();
    }
}

void TWobbix::MakePiece(TWobbix& source, int32_t pieceIndex, int32_t pieceCount, int32_t material, TMyPoint& push) {
    Trace(TraceWobbix + 802);
    push = {0.0f, 0.0f};
    if (pieceCount < 1) {
        return;
    }
    const int32_t n = source.Count;
    const TWobFigure& sourceFigure = *source.Figure;
    // The cut lines run along the source figure's points: a figure that does not match the ring cannot be
    // split.
    if (n < 1 || sourceFigure.Count != n || static_cast<int32_t>(sourceFigure.Points.size()) < n ||
        static_cast<int32_t>(sourceFigure.TexCoords.size()) < n || static_cast<int32_t>(source.Vertices.size()) < n ||
        pieceIndex < 0 || pieceIndex >= pieceCount) {
        return;
    }
    // In 64 bits: K x n must not wrap for a large ring.
    const int32_t d = static_cast<int32_t>(static_cast<int64_t>(pieceIndex) * n / pieceCount);
    const int32_t a = static_cast<int32_t>((static_cast<int64_t>(pieceIndex) + 1) * n / pieceCount);
    if (d >= a) {
        return;
    }
    const int32_t e = a < n ? a : 0;
    const auto wrap = [n](int32_t i) { return i >= n ? i - n : i; };

    Damage = source.Damage;
    DamageLocked = source.DamageLocked;
    BodyColor = source.BodyColor;

    const int32_t runCount = a - d + 1;
    int32_t count = runCount;
    const int32_t q = CutVertexCount(FigurePointRadius(sourceFigure.Points[static_cast<size_t>(e)]));
    if (q > 0) {
        count += q;
    }
    const int32_t r = CutVertexCount(FigurePointRadius(sourceFigure.Points[static_cast<size_t>(d)]));
    if (r > 1) {
        count += r - 1;
    }

    // The piece's figure.
    TWobFigure& figure = *Figure;
    figure.Material = 3;
    figure.SetCount(count);
    figure.Texture = source.Texture;
    if (figure.BodyMaterial != nullptr) {
        figure.BodyMaterial->Assign(sourceFigure.BodyMaterial);
    }
    int32_t k = 0;
    for (int32_t i = d; i <= a; i++, k++) {
        const size_t j = static_cast<size_t>(wrap(i));
        figure.Points[static_cast<size_t>(k)].X = sourceFigure.Points[j].X;
        figure.Points[static_cast<size_t>(k)].Y = sourceFigure.Points[j].Y;
        figure.TexCoords[static_cast<size_t>(k)] = sourceFigure.TexCoords[j];
    }
    const TFigurePoint& pointE = sourceFigure.Points[static_cast<size_t>(e)];
    const TMyPoint texE = sourceFigure.TexCoords[static_cast<size_t>(e)];
    for (int32_t step = 1; step <= q; step++, k++) {
        const float t = static_cast<float>(step) / static_cast<float>(q);
        figure.Points[static_cast<size_t>(k)].X = pointE.X * (1.0f - t);
        figure.Points[static_cast<size_t>(k)].Y = pointE.Y * (1.0f - t);
        figure.TexCoords[static_cast<size_t>(k)] = {texE.X + (source.CenterU - texE.X) * t,
                                                    texE.Y + (source.CenterV - texE.Y) * t};
    }
    const TFigurePoint& pointD = sourceFigure.Points[static_cast<size_t>(d)];
    const TMyPoint texD = sourceFigure.TexCoords[static_cast<size_t>(d)];
    for (int32_t step = 1; step <= r - 1; step++, k++) {
        const float t = static_cast<float>(step) / static_cast<float>(r);
        figure.Points[static_cast<size_t>(k)].X = pointD.X * t;
        figure.Points[static_cast<size_t>(k)].Y = pointD.Y * t;
        figure.TexCoords[static_cast<size_t>(k)] = {source.CenterU + (texD.X - source.CenterU) * t,
                                                    source.CenterV + (texD.Y - source.CenterV) * t};
    }
    figure.CentrePoints();
    figure.BuildSprings();
    figure.BuildFanTriangles();

    // The piece's vertices: the run of the source ring, then the two cut lines through the source centre.
    const float centreX = source.CenterX;
    const float centreY = source.CenterY;
    SetVertexCount(count);
    k = 0;
    for (int32_t i = d; i <= a; i++, k++) {
        const TWobbixVertex& from = source.Vertices[static_cast<size_t>(wrap(i))];
        TWobbixVertex& vertex = Vertices[static_cast<size_t>(k)];
        CopyVertexState(vertex, from);
        StartVertexAt(vertex, vertex.X, vertex.Y);
        push.X += from.X - centreX;
        push.Y += from.Y - centreY;
    }
    NormalizeXY(push.X, push.Y);
    const TWobbixVertex& first = source.Vertices[0];
    const TWobbixVertex& vertexE = source.Vertices[static_cast<size_t>(e)];
    for (int32_t step = 1; step <= q; step++, k++) {
        const float t = static_cast<float>(step) / static_cast<float>(q);
        TWobbixVertex& vertex = Vertices[static_cast<size_t>(k)];
        CopyVertexState(vertex, first);
        StartVertexAt(vertex, vertexE.X + (centreX - vertexE.X) * t, vertexE.Y + (centreY - vertexE.Y) * t);
    }
    const TWobbixVertex& vertexD = source.Vertices[static_cast<size_t>(d)];
    for (int32_t step = 1; step <= r - 1; step++, k++) {
        const float t = static_cast<float>(step) / static_cast<float>(r);
        TWobbixVertex& vertex = Vertices[static_cast<size_t>(k)];
        CopyVertexState(vertex, first);
        StartVertexAt(vertex, centreX + (vertexD.X - centreX) * t, centreY + (vertexD.Y - centreY) * t);
    }

    ApplyFigure(true, 1.0f, true);
    SetMaterial(material);
    BuildSprings(false);
}

bool TWobbix::IsSqueezed() const {
    Trace(TraceWobbix + 803);
    if ((Material != 2 && Material != 5) || Dead || Count < 1 || static_cast<int32_t>(Vertices.size()) < Count) {
        return false;
    }
    float sumX = 0.0f;
    float sumY = 0.0f;
    for (int32_t i = 0; i < Count; i++) {
        const TWobbixVertex& vertex = Vertices[static_cast<size_t>(i)];
        sumX += std::fabs(CenterX - vertex.X);
        sumY += std::fabs(CenterY - vertex.Y);
    }
    const float count = static_cast<float>(Count);
    const float meanX = sumX / count;
    const float meanY = sumY / count;
    return (Figure->MeanAbsX + Figure->MeanAbsY) * 0.85f > meanX + meanY;
}

int32_t TWobbix::FindHitVertex(TMyPoint a, TMyPoint b, TMyPoint& hit) {
    Trace(TraceWobbix + 804);
    if ((Dead && !Visible) || Count < 1 || static_cast<int32_t>(Vertices.size()) < Count) {
        return -1;
    }
    if (!RectsOverlap(SegmentBox(a, b), Bounds)) {
        return -1;
    }
    for (int32_t i = 0; i < Count; i++) {
        const int32_t previous = i == 0 ? Count - 1 : i - 1;
        float x = 0.0f;
        float y = 0.0f;
        if (SegmentIntersection(a, b, VertexPoint(Vertices[static_cast<size_t>(i)]),
                                VertexPoint(Vertices[static_cast<size_t>(previous)]), x, y)) {
            hit = {x, y};
            return i;
        }
    }
    return -1;
}

bool TWobbix::HitByParticle(TDropParticle& particle) {
    Trace(TraceWobbix + 805);
    const TMyPoint position{particle.X, particle.Y};
    const TMyPoint ahead{particle.X + 2.0f * particle.VelX, particle.Y + 2.0f * particle.VelY};
    if (!PointInRect(position, Bounds) && !PointInRect(ahead, Bounds)) {
        return false;
    }
    TMyPoint crossing{0.0f, 0.0f};
    const int32_t hitIndex = FindHitVertex(position, ahead, crossing);
    if (hitIndex < 0) {
        return false;
    }
    particle.X = crossing.X;
    particle.Y = crossing.Y;

    // Dissolve: the first pass shrinks the hit vertex and its next one; every further pass jumps a random
    // distance along the ring and bites harder.
    float amount = particle.Dissolve;
    if (amount > 0.0f) {
        float bite = 1.0f;
        int32_t passes = 0;
        int32_t current = hitIndex;
        while (true) {
            const double draw = Random();
            const float factor = static_cast<float>(1.0 - draw * 0.04 * static_cast<double>(std::min(bite, amount)));
            ShrinkVertex(current, factor);
            ShrinkVertex(Vertices[static_cast<size_t>(current)].Next, factor);
            if (!(amount - 1.0f > 0.0f) || passes > DissolvePassLimit) {
                break;
            }
            const int32_t jump = Random(Count) + 1;
            current = static_cast<int32_t>((static_cast<int64_t>(current) + jump) % Count);
            passes++;
            amount -= 1.0f;
            bite = 3.0f;
        }
    }

    TWobbixVertex& vertex = Vertices[static_cast<size_t>(hitIndex)];
    TWobbixVertex& next = Vertices[static_cast<size_t>(vertex.Next)];
    TWobbixVertex& previous = Vertices[static_cast<size_t>(vertex.Prev)];

    // The drop pushes the body only where it is faster than the body in both directions.
    float impulseX = particle.VelX * particle.Impact;
    float impulseY = particle.VelY * particle.Impact;
    if (Material == 2) {
        impulseX *= 0.3f;
        impulseY *= 0.3f;
    }
    const bool fasterX = (impulseX < 0.0f && impulseX < CenterVelX) || (impulseX > 0.0f && impulseX > CenterVelX);
    const bool fasterY = (impulseY < 0.0f && impulseY < CenterVelY) || (impulseY > 0.0f && impulseY > CenterVelY);
    if (fasterX && fasterY) {
        const float pushX = impulseX * 0.333f;
        const float pushY = impulseY * 0.333f;
        vertex.VelX += pushX;
        vertex.VelY += pushY;
        previous.VelX += pushX;
        previous.VelY += pushY;
        next.VelX += pushX;
        next.VelY += pushY;
    }
    vertex.VelX *= 0.96f;
    vertex.VelY *= 0.96f;

    // The drop bounces off the outline: its reversed velocity is mirrored at the edge to the next vertex.
    particle.VelX *= -particle.Bounce;
    particle.VelY *= -particle.Bounce;
    const double incoming = DetAtan2(static_cast<double>(-particle.VelY), static_cast<double>(-particle.VelX));
    const double edge = DetAtan2(static_cast<double>(-(next.X - vertex.X)), static_cast<double>(next.Y - vertex.Y));
    const float turn = static_cast<float>(2.0 * (incoming - edge));
    RotateXY(particle.VelX, particle.VelY, turn);

    if (particle.Carry > 0.0f) {
        particle.VelX += particle.Carry * vertex.VelX;
        particle.VelY += particle.Carry * vertex.VelY;
    }
    return true;
}

bool TWobbix::OverlapsPolygon(const TMyPoint* points, int32_t n, const TMyRect* rect) const {
    Trace(TraceWobbix + 806);
    if (rect != nullptr && !RectsOverlap(*rect, Bounds)) {
        return false;
    }
    if (points == nullptr || n < 2 || Count < 1 || static_cast<int32_t>(Vertices.size()) < Count) {
        return false;
    }
    for (int32_t i = 0; i < n; i++) {
        const TMyPoint& from = points[i == 0 ? n - 1 : i - 1];
        const TMyPoint& to = points[i];
        if (!RectsOverlap(SegmentBox(from, to), Bounds)) {
            continue;
        }
        for (int32_t j = 0; j < Count; j++) {
            const int32_t previous = j == 0 ? Count - 1 : j - 1;
            if (SegmentsIntersect(from, to, VertexPoint(Vertices[static_cast<size_t>(j)]),
                                  VertexPoint(Vertices[static_cast<size_t>(previous)]))) {
                return true;
            }
        }
    }
    return false;
}

} // namespace wx
