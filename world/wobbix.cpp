/*
 * Keeps the state of a soft body: a closed ring of vertices in which every pair is joined by a
 * spring. The figure supplies the rest shape, SetMaterial the elasticity, and BuildSprings turns
 * both into the spring table; centre, angle and bounds are then derived from the vertices for
 * rendering and for gravity. PlaceAt runs this chain from the start, while Scale and ShrinkVertex
 * change parts of it. Vertices, Count and the spring rows must agree in length, which
 * SetVertexCount sees to. The rest of the code answers ray queries among bodies and handles
 * carried boosts, flags and score.
 */
#include "world/wobbix.h"

#include "core/det_math.h"
#include "core/trace.h"
#include "media/mesh.h"
#include "media/sounds.h"
#include "media/tex_lib.h"
#include "world/boost.h"
#include "world/collision_edge.h"
#include "world/fragments.h"
#include "world/sets.h"
#include "world/wobbixs_man.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace wx {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float DegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float RadToDeg = 180.0f / std::numbers::pi_v<float>;

float Length(float dx, float dy) {
    return std::sqrt(dx * dx + dy * dy);
}

// Wraps an angle once into -pi .. pi; the callers' values are never more than one turn off.
float WrapOnce(float a) {
    // An angle of 3.5 becomes about -2.78, while exactly pi or -pi is left as it is.
    if (a > Pi) {
        return a - TwoPi;
    }
    if (a < -Pi) {
        return a + TwoPi;
    }
    return a;
}

float Atan2f(float y, float x) {
    return static_cast<float>(DetAtan2(static_cast<double>(y), static_cast<double>(x)));
}

// Elasticity and damping are missing here because they belong to the whole body; SetMaterial
// stores them itself.
void TakeRow(TWobbixVertex& vertex, const TMaterialValues& values) {
    vertex.AirGravity = values.AirGravity;
    vertex.AirFriction = values.AirFriction;
    vertex.AirRoll = values.AirRoll;
    vertex.WaterFriction = values.WaterFriction;
    vertex.WaterRoll = values.WaterRoll;
}

} // namespace

// ---- The level's default queries ----

bool TWobbixWorld::RayCast(TWobbix* moving, TMyPoint start, TMyPoint end, float& hitX, float& hitY,
                           TCollisionEdge*& edge, TWobbix*& body) {
    // The collision grid is asked first, then the bodies, and a nearer body replaces the grid's
    // hit. On a hit exactly one side is filled in: edge with a null body, or body with a null
    // edge. On a miss neither is assigned, so the caller must go by the return value.
    Trace(TraceWobbix + 0);
    bool hit = false;
    if (const TFragments* grid = Grid(); grid != nullptr) {
        TCollisionEdge* found = nullptr;
        if (grid->FindNearestHitXY(hitX, hitY, start.X, start.Y, end.X, end.Y, found, true, false)) {
            hit = true;
            edge = found;
            body = nullptr;
        }
    }
    const int32_t count = BodyCount();
    for (int32_t i = 0; i < count; ++i) {
        TWobbix* other = Body(i);
        // With no moving body there is no group to compare, so the bodies are passed over and the
        // grid alone decides.
        if (other == nullptr || other == moving || moving == nullptr ||
            other->CollisionGroup != moving->CollisionGroup || other->Dead) {
            continue;
        }
        // A local point keeps the best hit so far intact while another body is tried.
        TMyPoint crossing{0.0f, 0.0f};
        if (!other->RayHitsBody(start, end, crossing)) {
            continue;
        }
        // Hits on one ray grow more distant in X and Y together, so a smaller difference on either
        // axis means nearer. Both are tested because one can be constant: on a vertical ray the X
        // differences are 0 and Y decides. With a start at X 0, a hit at 6 beats one at 10.
        const bool nearer = std::fabs(crossing.X - start.X) < std::fabs(hitX - start.X) ||
                            std::fabs(crossing.Y - start.Y) < std::fabs(hitY - start.Y);
        // Before the first hit the output point holds no hit to compare with, so the first
        // crossing is taken whatever its distance.
        if (!hit || nearer) {
            hit = true;
            hitX = crossing.X;
            hitY = crossing.Y;
            edge = nullptr;
            body = other;
        }
    }
    return hit;
}

// Returns the first match in index order, not the nearest, and gives no hit point. Use RayCast
// where distance matters.
TWobbix* TWobbixWorld::RayHitsCharacter(TWobbix* moving, TMyPoint a, TMyPoint b) {
    Trace(TraceWobbix + 1);
    if (moving == nullptr) {
        return nullptr;
    }
    const int32_t count = BodyCount();
    for (int32_t i = 0; i < count; ++i) {
        TWobbix* other = Body(i);
        if (other != nullptr && other != moving && other->CollisionGroup == moving->CollisionGroup &&
            other->EdgeHitsBody(a, b)) {
            return other;
        }
    }
    return nullptr;
}

// Fills in what the body itself can tell: whether it has a slot and whether it is a bot. The slot
// is reported as not local, with index 0.
TControlOwner TWobbixWorld::ControlOwner(const TWobbix& body) const {
    TControlOwner owner;
    owner.HasPlayerSlot = body.PlayerSlot != nullptr;
    owner.ComputerPlayer = body.Bot;
    owner.LocalSlot = false;
    owner.HumanIndex = 0;
    return owner;
}

// ---- Collision adapter ----

int32_t TWobbixCollision::CollisionGroup() const {
    return Owner->CollisionGroup;
}

bool TWobbixCollision::IsNonColliding() const {
    return Owner->Dead;
}

bool TWobbixCollision::RayHitsBody(const TMyPoint& start, const TMyPoint& end, TMyPoint& hit) {
    return Owner->RayHitsBody(start, end, hit);
}

bool TWobbixCollision::EdgeHitsBody(const TMyPoint& firstVertex, const TMyPoint& newPosition,
                                    const TMyPoint& secondVertex, uint8_t flag) {
    // The test covers the segment from the first vertex to its new position; the second vertex and
    // the flag play no part in it.
    static_cast<void>(secondVertex);
    static_cast<void>(flag);
    return Owner->EdgeHitsBody(firstVertex, newPosition);
}

// The pointer and its flag are cleared together, as in PlaceAt, so that no vertex goes on
// referring to an edge from before the call.
void TWobbixCollision::ForgetEdges() {
    for (TWobbixVertex& vertex : Owner->Vertices) {
        vertex.NearEdge = nullptr;
        vertex.NearSurface = false;
    }
}

// ---- Vertices ----

void CopyVertexState(TWobbixVertex& dst, const TWobbixVertex& src) {
    // Copies motion, water, glue and texture state. Index, Next, Prev, the springs, the rest
    // position and the material values are left out, so the destination keeps its own place in the
    // ring. New motion state added to the vertex type has to be added here too.
    Trace(TraceWobbix + 2);
    dst.X = src.X;
    dst.Y = src.Y;
    dst.OldX = src.OldX;
    dst.OldY = src.OldY;
    dst.ForceX = src.ForceX;
    dst.ForceY = src.ForceY;
    dst.VelX = src.VelX;
    dst.VelY = src.VelY;
    dst.U = src.U;
    dst.V = src.V;
    dst.InWater = src.InWater;
    dst.WasInWater = src.WasInWater;
    dst.Water = src.Water;
    dst.Glued = src.Glued;
    dst.GlueX = src.GlueX;
    dst.GlueY = src.GlueY;
    dst.GlueNormalY = src.GlueNormalY;
    dst.GlueNormalX = src.GlueNormalX;
    dst.GlueBreak = src.GlueBreak;
    dst.GluePull = src.GluePull;
}

std::array<TRollingSound, 3> DefaultRollingSounds() {
    std::array<TRollingSound, 3> tables{};
    tables[1].SpinHigh = 40.0f;
    tables[2].SpinHigh = 60.0f;
    return tables;
}

// ---- Construction ----

TWobbix::TWobbix(TWobbixWorld* level, int32_t id, int32_t figureId, float x, float y, TWobbixsMan* roster)
    : Level(level), Roster(roster) {
    // The new body has no vertices yet: the position goes to the camera point and the figure
    // number is merely noted, with no file read. A shape appears once a figure is loaded and
    // PlaceAt is called.
    Trace(TraceWobbix + 3);
    UpdateDetailLevel();
    Id = id;
    CameraPoint = {x, y};
    CameraZoom = 1.0f;
    DetailLevel = 8;
    Finished = false;
    TLevelMedia* media = level != nullptr ? level->Media() : nullptr;
    Mesh = std::make_unique<TMultiMesh>(nullptr, media);
    Figure = std::make_unique<TWobFigure>(media);
    Boosts = std::make_unique<TBoosts>();
    Boosts->Character = this;
    SizeFactor = 1.0f;
    Participant = false;
    Dead = false;
    Visible = true;
    LevelPlaced = true;
    DefaultGroup = 1;
    CollisionGroup = 1;
    BodyColor = 0xFFFFFFFFu;
    BaseFigureId = figureId;
    FigureId = figureId;
    // Must follow the creation of Figure, which SetMaterial writes to. With no vertices it just
    // records the number in body and figure.
    SetMaterial(0);
    RollingSounds = DefaultRollingSounds();
}

TWobbix::~TWobbix() {
    Trace(TraceWobbix + 4);
    // No sound may keep following a point inside a freed body.
    if (SoundMan != nullptr) {
        SoundMan->DetachSoundPositions();
    }
}

// ---- Material and springs ----

void TWobbix::SetMaterial(int32_t material) {
    Trace(TraceWobbix + 5);
    if (material < 0) {
        material = 0;
    }
    Material = material;
    Figure->Material = material;
    TMaterialValues values{};
    // This material has two rows, and the figure's height picks between them. With a figure from
    // -50 to 50, a point at Y 45 has t = 0.95 and takes the second row, while Y 30 has t = 0.8 and
    // takes the first.
    if (material == TwoRowMaterial) {
        UpdateBounds();
        TMyRect figureBounds{0.0f, 0.0f, 0.0f, 0.0f};
        Figure->GetBounds(figureBounds);
        const float height = figureBounds.Bottom - figureBounds.Top;
        // A flat figure would divide by zero, and unequal counts would pair vertices with the
        // wrong points. The material number is stored by then, but the vertices keep their old
        // rows; ApplyFigure calls again after it has resized the ring.
        if (figureBounds.Top == figureBounds.Bottom || Figure->Count != Count) {
            return;
        }
        for (int32_t i = 0; i < Count; ++i) {
            const float t = (Figure->Points[static_cast<size_t>(i)].Y - figureBounds.Top) / height;
            Sets.GetMaterial(material, t >= 0.9f, values);
            TakeRow(Vertices[static_cast<size_t>(i)], values);
            // These are values of the body, so the row of the last vertex is the one that remains
            // after the loop.
            Elasticity = values.Elasticity;
            Damping = values.Damping;
        }
        return;
    }
    // For a number without a material the vertices keep their former values, although Material
    // already holds the new number.
    if (!Sets.GetMaterial(material, false, values)) {
        return;
    }
    // Assigned inside the loop: a body without vertices keeps its old elasticity and damping.
    for (TWobbixVertex& vertex : Vertices) {
        TakeRow(vertex, values);
        Elasticity = values.Elasticity;
        Damping = values.Damping;
    }
}

// Follows the same rule as the figure's own table, but with the body's elasticity. With elasticity
// 2, a rest length of 20 gives 4 and one of 80 gives 1. Zero length yields no force instead of a
// division by zero.
float TWobbix::SpringStiffness(float rest) const {
    if (rest == 0.0f) {
        return 0.0f;
    }
    return 40.0f / rest * Elasticity;
}

// With keepRest false the present distances become the rest lengths, so the current shape is the
// relaxed one. With true the lengths stay and only stiffness is renewed, as Morph needs. The cost
// is quadratic: 30 vertices mean 900 entries.
void TWobbix::BuildSprings(bool keepRest) {
    Trace(TraceWobbix + 6);
    for (TWobbixVertex& a : Vertices) {
        a.Springs.resize(static_cast<size_t>(Count));
        for (int32_t j = 0; j < Count; ++j) {
            TSpring& spring = a.Springs[static_cast<size_t>(j)];
            if (!keepRest) {
                const TWobbixVertex& b = Vertices[static_cast<size_t>(j)];
                spring.Rest = Length(a.X - b.X, a.Y - b.Y);
            }
            spring.Stiffness = SpringStiffness(spring.Rest);
        }
    }
}

// Resizing may move the vertices in memory, so references taken earlier must not be used
// afterwards. Added vertices carry default values and need SetMaterial, as in ApplyFigure.
void TWobbix::SetVertexCount(int32_t n) {
    Trace(TraceWobbix + 7);
    if (n < 0) {
        n = 0;
    }
    Count = n;
    Vertices.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        TWobbixVertex& vertex = Vertices[static_cast<size_t>(i)];
        vertex.Index = i;
        // Closes the ring: with four vertices Next runs 1, 2, 3, 0 and Prev runs 3, 0, 1, 2.
        vertex.Next = i + 1 < n ? i + 1 : 0;
        vertex.Prev = i > 0 ? i - 1 : n - 1;
        // Keeps every row as long as the ring; the new entries are zero.
        vertex.Springs.resize(static_cast<size_t>(n));
    }
    BlendFrom.resize(static_cast<size_t>(n));
    BlendTo.resize(static_cast<size_t>(n));
}

// ---- Derived shape state ----

void TWobbix::UpdateCentre() {
    // The centre is the mean of the vertices, and the navigation area is looked up again from it.
    // An empty body keeps its previous centre.
    Trace(TraceWobbix + 8);
    if (Count < 1 || Vertices.empty()) {
        return;
    }
    float sumX = 0.0f;
    float sumY = 0.0f;
    for (const TWobbixVertex& vertex : Vertices) {
        sumX += vertex.X;
        sumY += vertex.Y;
    }
    const float n = static_cast<float>(Count);
    CenterX = sumX / n;
    CenterY = sumY / n;
    if (Level != nullptr) {
        NavArea = Level->NavAreaAt({CenterX, CenterY});
    }
}

// Averages the difference between rest angle and current angle over at most five vertices. It
// relies on a current centre, so UpdateCentre has to come first. Should it run twice without
// movement, the second run makes Spin 0, because the previous angle is overwritten.
void TWobbix::UpdateAngle() {
    Trace(TraceWobbix + 9);
    const int32_t m = Count > 4 ? 5 : Count;
    // Fewer than two samples would divide by m - 1 = 0 when spreading them.
    if (m < 2 || static_cast<int32_t>(Vertices.size()) < Count) {
        return;
    }
    float sum = 0.0f;
    float previous = 0.0f;
    for (int32_t b = 0; b < m; ++b) {
        // Spreads the samples from the first vertex to the last: with 21 vertices they are 0, 5,
        // 10, 15 and 20, and with 10 they are 0, 2, 4, 6 and 9.
        const int32_t k = ((Count - 1) * b) / (m - 1);
        TWobbixVertex& vertex = Vertices[static_cast<size_t>(k)];
        vertex.Angle = Atan2f(-(vertex.Y - CenterY), vertex.X - CenterX);
        // A figure with fewer points than the body (between a morph's steps) has no rest angle there.
        const float rest = k < Figure->Count && static_cast<size_t>(k) < Figure->Points.size()
                               ? Figure->Points[static_cast<size_t>(k)].Angle
                               : 0.0f;
        float c = WrapOnce(rest - vertex.Angle);
        if (b > 0) {
            // Keeps neighbouring samples on the same turn before they are averaged. After 3.1, a
            // value of -3.1 is raised to about 3.18, giving a mean near pi; the raw values would
            // average to 0, the opposite direction.
            if (c - previous > Pi) {
                c -= TwoPi;
            } else if (c - previous < -Pi) {
                c += TwoPi;
            }
        }
        previous = c;
        sum += c;
    }
    const float angle = WrapOnce(sum / static_cast<float>(m));
    const float old = BodyAngle;
    BodyAngle = angle;
    PrevBodyAngle = old;
    // Wrapping gives the short way round: going from 3.1 to -3.1 is a spin of about 0.08, not
    // -6.2.
    Spin = WrapOnce(angle - old);
}

void TWobbix::UpdateBounds() {
    Trace(TraceWobbix + 10);
    if (Vertices.empty()) {
        return;
    }
    TMyRect rect{Vertices[0].X, Vertices[0].Y, Vertices[0].X, Vertices[0].Y};
    for (const TWobbixVertex& vertex : Vertices) {
        rect.Left = std::fmin(rect.Left, vertex.X);
        rect.Right = std::fmax(rect.Right, vertex.X);
        rect.Top = std::fmin(rect.Top, vertex.Y);
        rect.Bottom = std::fmax(rect.Bottom, vertex.Y);
    }
    Bounds = rect;
}

TMyPoint TWobbix::FirstVertex() const {
    const TWobbixVertex& first = VertexOrZero(0);
    return {first.X, first.Y};
}

// The reference is to a vertex of the ring or to one shared zero vertex, so callers need no range
// check of their own. A reference into the ring ends when the ring is resized.
const TWobbixVertex& TWobbix::VertexOrZero(int32_t i) const {
    static const TWobbixVertex zero{};
    if (i < 0 || static_cast<size_t>(i) >= Vertices.size()) {
        return zero;
    }
    return Vertices[static_cast<size_t>(i)];
}

// ---- Scaling and placing ----

void TWobbix::Scale(bool figureOnly, float sx, float sy) {
    Trace(TraceWobbix + 11);
    // Uneven scaling enters as the geometric mean: factors 4 and 1 double the size factor.
    SizeFactor = SizeFactor * std::sqrt(sx * sy);
    // Here the template changes and the live vertices do not move. The figure's BuildSprings also
    // recentres the points and renews their angles.
    if (figureOnly) {
        for (TFigurePoint& point : Figure->Points) {
            point.X = point.X * sx;
            point.Y = point.Y * sy;
        }
        Figure->BuildSprings();
        return;
    }
    // The vertices are scaled about their present mean, so it has to be fresh before they move.
    UpdateCentre();
    for (TWobbixVertex& vertex : Vertices) {
        vertex.X = CenterX + (vertex.X - CenterX) * sx;
        vertex.Y = CenterY + (vertex.Y - CenterY) * sy;
    }
    // Takes the scaled distances as rest lengths; with the old lengths the body would spring back
    // to its former size.
    BuildSprings(false);
}

// Puts the body at rest at the given point in its figure's undistorted shape and clears motion,
// water, glue and contacts. The spawn point changes only on request, so a body can be moved
// without altering where it starts.
void TWobbix::PlaceAt(bool setSpawn, float x, float y) {
    Trace(TraceWobbix + 12);
    CameraPoint = {x, y};
    ForceSlide = false;
    StuckCounter = 0;
    if (setSpawn) {
        SpawnX = x;
        SpawnY = y;
    }
    GroupCheckPending = true;
    SavedGroup = CollisionGroup;
    // Writes the body's material into the figure, from which ApplyFigure reads it back. Without
    // this the body would switch to whatever material the figure was loaded with.
    SetMaterial(Material);
    // Factor 1 with force takes over the springs fully and matches the vertex count, which must be
    // settled before the loop below runs over Count.
    ApplyFigure(true, 1.0f, true);
    for (int32_t i = 0; i < Count; ++i) {
        TWobbixVertex& vertex = Vertices[static_cast<size_t>(i)];
        const TFigurePoint* point =
            static_cast<size_t>(i) < Figure->Points.size() ? &Figure->Points[static_cast<size_t>(i)] : nullptr;
        vertex.X = x + (point != nullptr ? point->X : 0.0f);
        vertex.Y = y + (point != nullptr ? point->Y : 0.0f);
        // Old and new position are made equal so that the jump to the new place does not look like
        // movement.
        vertex.OldX = vertex.X;
        vertex.OldY = vertex.Y;
        vertex.ForceX = 0.0f;
        vertex.ForceY = 0.0f;
        vertex.VelX = 0.0f;
        vertex.VelY = 0.0f;
        vertex.Water = nullptr;
        vertex.Slide = 0.0f;
        vertex.Angle = 0.0f;
        vertex.GlueX = 0.0f;
        vertex.GlueY = 0.0f;
        vertex.GlueNormalY = 0.0f;
        vertex.GlueNormalX = 0.0f;
        vertex.GlueBreak = 0.0f;
        vertex.GluePull = 0.0f;
        vertex.AcidTimer = 0;
        vertex.ContactBody = nullptr;
        vertex.PrevContactBody = nullptr;
        vertex.NearEdge = nullptr;
        vertex.InWater = false;
        vertex.WasInWater = false;
        vertex.Glued = false;
        vertex.Contact = false;
        vertex.HadContact = false;
        vertex.NearSurface = false;
    }
    GluedCount = 0;
    PrevGluedCount = 0;
    UpdateCentre();
    UpdateBounds();
    // Runs after the vertices are in place, since it measures the distances between them.
    BuildSprings(false);
    UpdateMesh();
    BodyAngle = 0.0f;
    PrevBodyAngle = 0.0f;
    PrevCenterX = CenterX;
    PrevCenterY = CenterY;
}

// ---- Velocities ----

void TWobbix::ScaleVelocities(float f) {
    for (TWobbixVertex& vertex : Vertices) {
        vertex.VelX = vertex.VelX * f;
        vertex.VelY = vertex.VelY * f;
    }
}

void TWobbix::AddVelocity(float dx, float dy) {
    for (TWobbixVertex& vertex : Vertices) {
        vertex.VelX += dx;
        vertex.VelY += dy;
    }
}

// The push varies per vertex and axis: dx 2 with spread 0.5 and a draw of 0.5 adds 2.5. A spread
// of 0 acts like AddVelocity but still uses two draws per vertex, X before Y.
void TWobbix::AddRandomVelocity(float dx, float dy, float spread) {
    Trace(TraceWobbix + 13);
    for (TWobbixVertex& vertex : Vertices) {
        const float r1 = static_cast<float>(Random());
        vertex.VelX += dx * (spread * r1 + 1.0f);
        const float r2 = static_cast<float>(Random());
        vertex.VelY += dy * (spread * r2 + 1.0f);
    }
}

// ---- Gravity and tweens ----

void TWobbix::UpdateGravityDirection() {
    Trace(TraceWobbix + 14);
    if (Level == nullptr || !Level->RadialGravity()) {
        GravityX = 0.0f;
        GravityY = 1.0f;
        return;
    }
    const TMyPoint centre = Level->GravityCentre();
    float dx = centre.X - CenterX;
    float dy = centre.Y - CenterY;
    // Closer than one unit to the gravity centre the direction is unstable, so there is no pull
    // direction at all.
    if (Length(dx, dy) < 1.0f) {
        dx = 0.0f;
        dy = 0.0f;
    } else {
        NormalizeXY(dx, dy);
    }
    GravityX = dx;
    GravityY = dy;
    // Turns the direction into a view angle. A centre straight below gives -90 + 90 = 0, so the
    // view is upright, and one to the right gives 90. Negative gravity pushes away from the centre
    // and turns the view by a half circle.
    float degrees = Atan2f(-GravityY, GravityX) * RadToDeg + 90.0f;
    if (Level->Gravity() < 0.0f) {
        degrees += 180.0f;
    }
    // Start, end and current value are set together, so no distance is left for a running tween to
    // cover.
    ViewAngle.Current = degrees;
    ViewAngle.From = degrees;
    ViewAngle.To = degrees;
}

void TWobbix::UpdateGravityPull() {
    Trace(TraceWobbix + 15);
    if (Vertices.empty()) {
        return;
    }
    float x = 0.0f;
    // The first vertex's gravity stands for the whole body. A value of 0.5 gives a pull of 0.1,
    // and a turn of 180 degrees makes that about -0.1. After the rotation just the vertical part
    // is used; x is dropped.
    float pull = 0.2f * Vertices[0].AirGravity;
    if (GravityTurn.Current != 0.0f) {
        RotateXY(x, pull, GravityTurn.Current * DegToRad);
    }
    for (TWobbixVertex& vertex : Vertices) {
        vertex.AirGravityPull = pull;
    }
}

void TWobbix::StepTweens() {
    Trace(TraceWobbix + 16);
    // The turn has to advance before the pull is computed from it, or the pull would lag one step
    // behind.
    TweenStep(GravityTurn);
    UpdateGravityPull();
    TweenStep(ViewAngle);
    TweenStep(RollFactor);
}

void TWobbix::TweenGravityTurn(bool relative, int32_t steps, float target) {
    TweenStart(GravityTurn, relative, steps, target, target, 0);
}

void TWobbix::TweenViewAngle(bool relative, int32_t steps, float target) {
    TweenStart(ViewAngle, relative, steps, target, target, 0);
}

void TWobbix::TweenRollFactor(bool relative, int32_t steps, float target) {
    TweenStart(RollFactor, relative, steps, target, target, 0);
}

void TWobbix::TweenSlow(bool relative, int32_t steps, float target) {
    TweenStart(SlowTween, relative, steps, target, target, 0);
}

// ---- Acid ----

void TWobbix::ShrinkVertex(int32_t i, float f) {
    Trace(TraceWobbix + 17);
    if (AcidProof || HasActiveEffect(9)) {
        return;
    }
    // The hurt timer is restarted once it has run out, not on each hit. This comes before the
    // damage lock, so a locked body still shows it was hurt.
    if (Participant && !Dead && HurtTimer <= 0) {
        const int32_t draw = Random(100);
        HurtTimer = 70 + draw;
    }
    if (DamageLocked) {
        return;
    }
    // A factor of 0.98 adds 0.02 damage. It is counted before the index check, so it applies even
    // where the figure has no matching point.
    Damage += 1.0f - f;
    const int32_t figureCount = std::min(Figure->Count, static_cast<int32_t>(Figure->Points.size()));
    if (i < 0 || i >= figureCount) {
        return;
    }
    TFigurePoint& shrunk = Figure->Points[static_cast<size_t>(i)];
    // Materials 1 and 2 shrink faster: a factor of 0.9 acts as 0.729. The damage above still uses
    // the plain factor.
    const float factor = (Material == 1 || Material == 2) ? f * f * f : f;
    shrunk.X = shrunk.X * factor;
    shrunk.Y = shrunk.Y * factor;
    for (int32_t j = 0; j < figureCount; ++j) {
        TFigurePoint& other = Figure->Points[static_cast<size_t>(j)];
        // Without a complete spring table there is nothing to update, and writing the mirrored
        // entry would go out of range.
        if (shrunk.Springs.size() < static_cast<size_t>(figureCount) ||
            other.Springs.size() < static_cast<size_t>(figureCount)) {
            return;
        }
        TSpring& spring = shrunk.Springs[static_cast<size_t>(j)];
        spring.Rest = Length(shrunk.X - other.X, shrunk.Y - other.Y);
        spring.Stiffness = SpringStiffness(spring.Rest);
        // Moving one point changes just its own row and column, so the mirrored entry is written
        // instead of rebuilding the table. Both directions of a pair must stay equal.
        other.Springs[static_cast<size_t>(i)] = spring;
    }
    if (i >= Count) {
        return;
    }
    std::vector<TSpring>& row = Vertices[static_cast<size_t>(i)].Springs;
    // The body takes the changed row and then, in the loop, the matching column, so shrinking acts
    // on the live shape at once. The row is cut or padded to the ring's length, as the figure may
    // have another count.
    row = shrunk.Springs;
    row.resize(static_cast<size_t>(Count));
    for (int32_t j = 0; j < std::min(Count, figureCount); ++j) {
        std::vector<TSpring>& column = Vertices[static_cast<size_t>(j)].Springs;
        if (static_cast<size_t>(i) < column.size()) {
            column[static_cast<size_t>(i)] = Figure->Points[static_cast<size_t>(j)].Springs[static_cast<size_t>(i)];
        }
    }
}

// ---- Render mesh ----

void TWobbix::FillMeshSource(TCharacterMeshSource& source) {
    Trace(TraceWobbix + 18);
    // Clearing keeps the storage, so these member buffers are refilled on later calls without a
    // new allocation as long as the sizes do not grow.
    MeshBodyPoints_.clear();
    MeshRestOffsets_.clear();
    for (const TWobbixVertex& vertex : Vertices) {
        MeshBodyPoints_.push_back({vertex.X, vertex.Y});
        MeshRestOffsets_.push_back({vertex.RestX, vertex.RestY});
    }
    // The skin's coordinates, replaced by those of the face frame shown now when there is one.
    MeshTexCoords_.clear();
    for (const TWobbixVertex& vertex : Vertices) {
        MeshTexCoords_.push_back({vertex.U, vertex.V});
    }
    // The centre's coordinate goes last, after one entry per vertex, and must be in the list
    // before GetTexCoords gets to replace values.
    MeshTexCoords_.push_back({CenterU, CenterV});
    GetTexCoords(MeshTexCoords_);
    MeshRestPoints_.clear();
    for (const TFigurePoint& point : Figure->Points) {
        MeshRestPoints_.push_back({point.X, point.Y});
    }
    MeshTriangles_.clear();
    // The mesh has 16-bit indexes; the figure's were checked against its point count when it was read.
    for (const TFigureTriangle& triangle : Figure->Triangles) {
        // The lower limit of -1 preserves the centre index. The clamp also covers triangles added
        // through AddTriangle, which does not check them.
        MeshTriangles_.push_back({static_cast<int16_t>(ClampInt(-1, 32767, triangle.A)),
                                  static_cast<int16_t>(ClampInt(-1, 32767, triangle.B)),
                                  static_cast<int16_t>(ClampInt(-1, 32767, triangle.C))});
    }
    source.BodyPoints = MeshBodyPoints_;
    source.RestOffsets = MeshRestOffsets_;
    source.RestPoints = MeshRestPoints_;
    source.Centre = {CenterX, CenterY};
    source.CentreVelocity = {CenterVelX, CenterVelY};
    source.Angle = BodyAngle;
    source.AngularVelocity = Spin;
    source.Texture = CurrentTexture();
    source.DetailLevel = DetailLevel;
    source.Material = Figure->BodyMaterial;
    source.TexCoords = MeshTexCoords_;
    source.Colour = BodyColor;
    source.Triangles = MeshTriangles_;
}

// ---- First cuts of the hooks into parts not built yet ----
// Each does what the body can do without the missing part: nothing, or the neutral answer.

bool TWobbix::HasActiveEffect(int32_t kind) const {
    return Boosts != nullptr && Boosts->FindKind(kind) != nullptr;
}

float TWobbix::EffectSkid() const {
    return Boosts != nullptr ? Boosts->MaxSkid() : 0.0f;
}

float TWobbix::EffectStick() const {
    return Boosts != nullptr ? Boosts->MaxStick() : 0.0f;
}

bool TWobbix::HiccupOn() const {
    return HasActiveEffect(BoostKindHiccup);
}

void TWobbix::TickBoosts() {
    Trace(TraceWobbix + 19);
    if (Boosts != nullptr) {
        Boosts->TickAll(1);
    }
}

bool TWobbix::HoldsObjective() const {
    return FindObjectiveCopy() != nullptr;
}

// Gives the team the flag belongs to, not the carrier's, and stops at the first carried flag.
int32_t TWobbix::CarriedFlagTeam() const {
    if (Boosts == nullptr) {
        return BoostNoTeam;
    }
    for (const auto& copy : Boosts->Items) {
        if (copy->Carried && copy->BoostKind == BoostKindFlag) {
            return copy->FlagTeamOf();
        }
    }
    return BoostNoTeam;
}

int32_t TWobbix::PlayerIndex() const {
    // The ordinal among the roster's participants; a body outside a roster is player 0.
    return Roster != nullptr ? Roster->PlayerIndexOf(this) : 0;
}

// ---- Match score and boosts ----

void TWobbix::AddPoints(int32_t n) {
    Trace(TraceWobbix + 20);
    const TBoostWorld* host = Level != nullptr ? Level->BoostWorld() : nullptr;
    // Scoring is closed to bodies that are not participants, are dead or are about to pop, and on
    // quest levels.
    if (!Participant || Dead || PopRequest || (host != nullptr && host->QuestLevel())) {
        return;
    }
    // The sum is 64-bit so that it cannot overflow before the clamp. A score of 5 with -10 points
    // ends at 0, and a large gain stops at the 32-bit maximum.
    const int64_t sum = static_cast<int64_t>(Score) + n;
    Score = static_cast<int32_t>(std::clamp<int64_t>(sum, 0, std::numeric_limits<int32_t>::max()));
}

bool TWobbix::IsCarrying() const {
    Trace(TraceWobbix + 21);
    return Boosts != nullptr && Boosts->CarriedCount() > 0;
}

int32_t TWobbix::RaceProgress() const {
    Trace(TraceWobbix + 22);
    const TBoostWorld* host = Level != nullptr ? Level->BoostWorld() : nullptr;
    const int32_t checkpoints = host != nullptr ? host->CheckpointCount() : 0;
    // Makes laps and checkpoints one comparable number: with 8 checkpoints, 2 laps and next
    // checkpoint 3 it is 19. Without a boost world the laps do not count.
    return checkpoints * Laps + NextCheckpoint;
}

bool TWobbix::HasFinishedLaps() const {
    Trace(TraceWobbix + 23);
    const TBoostWorld* host = Level != nullptr ? Level->BoostWorld() : nullptr;
    return host != nullptr && !host->Practice() && Laps >= host->LapTarget();
}

// Returns -1 when there was no flag to hand in, otherwise how many belonged to another team.
// Handing in the own flag and one foreign flag gives 1; the own flag alone gives 0.
int32_t TWobbix::HandInFlags() {
    Trace(TraceWobbix + 24);
    if (Boosts == nullptr) {
        return -1;
    }
    int32_t handed = 0;
    int32_t captures = 0;
    // Runs backwards because Remove takes entries out of the list, and the indexes still to be
    // visited must not shift.
    for (int32_t i = Boosts->Count() - 1; i >= 0; --i) {
        TBoost* copy = Boosts->Item(i);
        if (copy == nullptr || copy->BoostKind != BoostKindFlag) {
            continue;
        }
        if (TBoost* flag = copy->Source) {
            flag->Appear(false);
            flag->PickupBlock = 500;
        }
        // The team is read before Remove, after which the copy must not be used.
        if (copy->FlagTeamOf() != Team) {
            captures += 1;
        }
        handed += 1;
        Boosts->Remove(copy, false, false);
    }
    return handed == 0 ? -1 : captures;
}

void TWobbix::AddFlagCaptures(int32_t n) {
    Trace(TraceWobbix + 25);
    FlagCaptures += n;
    // The tick of the latest gain is kept for breaking ties; a zero or negative change leaves it
    // alone. The total is updated first, so the host recomputes its scores from the new value.
    if (n > 0 && Level != nullptr) {
        CaptureTieBreak = Level->Tick();
    }
    if (TBoostWorld* host = Level != nullptr ? Level->BoostWorld() : nullptr) {
        host->UpdateFlagScores();
    }
}

// The pointer is borrowed from the boost list and is valid as long as the copy stays there. Null
// means nothing suitable is carried, which is what HoldsObjective tests.
TBoost* TWobbix::FindObjectiveCopy() const {
    Trace(TraceWobbix + 26);
    if (Boosts == nullptr) {
        return nullptr;
    }
    for (const auto& copy : Boosts->Items) {
        if (copy->Carried && copy->IsObjective()) {
            return copy.get();
        }
    }
    return nullptr;
}

} // namespace wx
