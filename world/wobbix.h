#pragma once
// A character: a soft body made of a closed ring of point masses in which every vertex is joined to every
// other vertex by a spring.
//
// The class is implemented in several files, one per concern:
//   wobbix.cpp         the body model: construction, material, spring table, centre, angle, bounds,
//                      scaling, placing, gravity, tweens, velocity operations, acid shrinking, the render
//                      mesh source and the level's default ray queries.
//   wobbix_exchange.cpp  item exchange on contact, the position exchange of the roster, the shape blend,
//                      the body transforms (gate travel), the spawn overlap test and the ring winding.
//   wobbix_bot.cpp     the computer players' steering and the character's camera.
//   wob_figure.cpp     the figure (TWobFigure) with its file record, and the body's SetFigure, ApplyFigure
//                      and Morph.
//   wobbix_step.cpp    the physics step (Update) with the vertex moves, contact reaction, gravity and
//                      friction, the outline hit tests, the rolling push, the bump, and the jump.
//   wobbix_record.cpp  the character record, reset, split, squeeze test, particle hit and polygon test.
//   wobbix_draw.cpp    the render mesh, drawing and the rolling sounds.
//   wobbix_face.cpp    the face animations, the voice lines, the message over the body and the texture of
//                      a face frame.
//
// Everything the body needs of its level goes through TWobbixWorld, which the level implements (the level
// lives above this library). Stored values are 32-bit floats; coordinates are level units with Y growing
// downwards; body angles are radians.

#include "core/declars.h"
#include "core/my_geometry.h"
#include "world/collision_edge.h"
#include "world/controls.h"
#include "world/game_events.h"
#include "world/nav_link.h"
#include "world/wob_figure.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wx {

// The game modes of the match settings.
constexpr int32_t MatchModeTouchLast = 0;
constexpr int32_t MatchModeDiamonds = 1;
constexpr int32_t MatchModeRace = 2;
constexpr int32_t MatchModeFlags = 3;

class TBoost;
class TBoostWorld;
class TBoosts;
class TFragments;
class TFrmAnim;
class TLevelSound;
class TLevelMedia;
class TMultiMesh;
class TMyTexture;
class TWater;
class TWindHost;
class TWobbix;
class TWobbixsMan;
struct TCharacterMeshSource;
struct TMeshTriangle;

// A drop particle as the body's hit test sees it.
struct TDropParticle {
    float X = 0.0f;
    float Y = 0.0f;
    float VelX = 0.0f;
    float VelY = 0.0f;
    float Impact = 0.0f;
    float Carry = 0.0f;
    float Bounce = 0.0f;
    float Dissolve = 0.0f;
};

// What a body reads of a water.
struct TWaterInfo {
    bool Acid = false;
    float AcidStrength = 0.0f;
    // Multiplies WaterFriction of the vertices inside.
    float FrictionFactor = 1.0f;
    // Multiplies the level's gravity in water; -1 lifts.
    float GravityFactor = -1.0f;
    float SurfaceLevel = 0.0f;
    float SplashStrength = 1.0f;
    float SplashDropSpeed = 1.0f;
    float SplashDropSize = 1.0f;
};

// The level as the characters see it. Every query has a neutral default, so that a test world overrides
// only what it needs; the level (level/level.h, TLevelWorld) answers every one of them. The level owns the
// bodies, the grid and the waters.
class TWobbixWorld {
public:
    TWobbixWorld() = default;
    TWobbixWorld(const TWobbixWorld&) = delete;
    TWobbixWorld& operator=(const TWobbixWorld&) = delete;
    virtual ~TWobbixWorld() = default;

    // The media side of the level (material manager, lights); nullptr for none.
    virtual TLevelMedia* Media() { return nullptr; }

    // Level header values.
    virtual float Gravity() const { return 1.0f; }
    virtual bool RadialGravity() const { return false; }
    virtual TMyPoint GravityCentre() const { return {0.0f, 0.0f}; }
    virtual float RollFactor() const { return 1.0f; }
    virtual float JumpFactor() const { return 1.0f; }
    virtual bool SparksOn() const { return false; }
    // The glue-effects switch: set means no glue strands and no glue sounds.
    virtual bool GlueEffectsOff() const { return false; }
    virtual bool NoControl() const { return false; }

    // Timing.
    virtual int32_t Tick() const { return 0; }
    virtual bool ReplayMode() const { return false; }
    virtual int32_t ReplayLastStep() const { return 0; }
    // While above 0 every character's controls are cleared (the input stage reads it through
    // InputSituation).
    virtual int32_t ControlFreeze() const { return 0; }
    // The stage trace: has no effect in play; the caller's random draw is what matters.
    virtual void TraceStage(int32_t stage, double value) {
        static_cast<void>(stage);
        static_cast<void>(value);
    }

    // Rain: its wetness (intensity 0 .. 1, 0 when dry), slipperiness and the colour of its drops.
    virtual float RainWetness() const { return 0.0f; }
    virtual float RainSlipperiness() const { return 0.0f; }
    virtual uint32_t RainColour() const { return 0xFFFFFFFFu; }
    // A spark of a sliding vertex (the level's dust system) and a spray of a wet one (its splash system);
    // the step has made the draws for them.
    virtual void SpawnSpark(float x, float y, float vx, float vy, float size) {
        static_cast<void>(x);
        static_cast<void>(y);
        static_cast<void>(vx);
        static_cast<void>(vy);
        static_cast<void>(size);
    }
    virtual void SpawnRainSpray(float x, float y, float vx, float vy) {
        static_cast<void>(x);
        static_cast<void>(y);
        static_cast<void>(vx);
        static_cast<void>(vy);
    }

    // The collision grid; nullptr for none.
    virtual TFragments* Grid() { return nullptr; }
    // The bodies of the roster in roster order.
    virtual int32_t BodyCount() const { return 0; }
    virtual TWobbix* Body(int32_t index) {
        static_cast<void>(index);
        return nullptr;
    }
    // The level's ray cast of a moving vertex: the grid (skipping edges characters pass through), then the
    // other live bodies of the mover's collision group. On a hit: the point, and either the edge or the
    // body hit (the other nullptr); the outputs are written only on a hit (wobbix.cpp).
    virtual bool RayCast(TWobbix* moving, TMyPoint start, TMyPoint end, float& hitX, float& hitY, TCollisionEdge*& edge,
                         TWobbix*& body);
    // The first other body of the mover's collision group, in roster order, whose outline the segment
    // crosses; nullptr for none (wobbix.cpp).
    virtual TWobbix* RayHitsCharacter(TWobbix* moving, TMyPoint a, TMyPoint b);
    // The water containing the point; nullptr for none.
    virtual TWater* FindWaterAt(TMyPoint point) {
        static_cast<void>(point);
        return nullptr;
    }
    virtual TWaterInfo WaterProperties(const TWater* water) const {
        static_cast<void>(water);
        return {};
    }
    // The navigation area at the point (0 outside the map).
    virtual uint8_t NavAreaAt(TMyPoint point) const {
        static_cast<void>(point);
        return 0;
    }
    // The rest of the navigation map's answers (level/ai.h); by default those of an empty map.
    // The point lies in a cell of the map's grid.
    virtual bool NavInsideGrid(TMyPoint point) const {
        static_cast<void>(point);
        return false;
    }
    // The controls from one point toward another, into link; false when either is outside the grid or no
    // route joins their areas.
    virtual bool NavDirections(TMyPoint from, TMyPoint to, TAI_Link& link) {
        static_cast<void>(from);
        static_cast<void>(to);
        static_cast<void>(link);
        return false;
    }
    // Inside one area: true to roll left toward the point, false to roll right.
    virtual bool NavInAreaDirection(uint8_t area, TMyPoint from, TMyPoint to) {
        static_cast<void>(area);
        return to.X < from.X;
    }
    // The link of the body's area that leads away from the other teams' characters nearby, into the body's
    // steering link.
    virtual void NavChooseFleeLink(TWobbix& body) { static_cast<void>(body); }
    // The route length between two points: 0 when either is outside the grid, -1 when none is found.
    virtual float NavPathLength(TMyPoint from, TMyPoint to) {
        static_cast<void>(from);
        static_cast<void>(to);
        return 0.0f;
    }
    // One call per jump press: counts the jump, and with sticky (four or more glued vertices) also the
    // sticky-jump counter.
    virtual void CountJump(bool sticky) { static_cast<void>(sticky); }

    // The control input of the characters: the record, the situation and the tutorial script.
    virtual TInputRecord* InputRecord() { return nullptr; }
    virtual TInputSituation InputSituation() const { return {}; }
    // The level's story script; nullptr for none.
    virtual TTutorialKeys* Tutorial() { return nullptr; }
    // The input stage found the recorded check byte differing from the body's own: the game manager
    // raises its desynchronisation flag. Nobody to tell by default.
    virtual void ReportDesync() {}
    // Who steers the body; by default {a player slot is set, Bot, not local, human 0} (wobbix.cpp).
    virtual TControlOwner ControlOwner(const TWobbix& body) const;
    // The settings with the key bindings; nullptr for none.
    virtual const TSetup* Settings() const { return nullptr; }
    // The handicap of the rolling push for a body (1 without handicap).
    virtual float RollHandicap(const TWobbix& body) const {
        static_cast<void>(body);
        return 1.0f;
    }

    // The game mode of the match settings: 0 touch-last, 1 diamonds, 2 race, 3 capture the flag; -1 without
    // match settings.
    virtual int32_t MatchMode() const { return -1; }
    // The level's start points 0 .. 8; (0, 0) out of range.
    virtual TMyPoint StartPoint(int32_t index) const {
        static_cast<void>(index);
        return {0.0f, 0.0f};
    }
    // True with the centre of the mesh of the spline object of the flag of the body's team, when it has one.
    virtual bool TeamFlagCentre(const TWobbix& body, TMyPoint& centre) {
        static_cast<void>(body);
        static_cast<void>(centre);
        return false;
    }
    // The body the camera follows (the level's player); nullptr for none.
    virtual const TWobbix* CameraBody() const { return nullptr; }
    // The level's boost list (the camera zones and the targets of the computer players); nullptr for none.
    virtual TBoosts* LevelBoosts() { return nullptr; }
    // The level's zoom, which scales a camera zone's shift.
    virtual float CameraZoomFactor() const { return 1.0f; }
    // The main layer's view rectangle with the level's camera placed on the body, over the body's view
    // size; false without a camera to place.
    virtual bool CameraView(const TWobbix& body, TMyRect& view) {
        static_cast<void>(body);
        static_cast<void>(view);
        return false;
    }
    // The index of the match's level in the built-in level table; -1 for none (free play).
    virtual int32_t MatchLevelNumber() const { return -1; }
    // The mouse aim of a local player's character: its player's viewport in screen pixels, and the main
    // layer's view rectangle with the level's camera placed on the body. False (no aim) without a viewport.
    virtual bool MouseAimView(const TWobbix& body, TViewportRect& viewport, TMyRect& viewRect) {
        static_cast<void>(body);
        static_cast<void>(viewport);
        static_cast<void>(viewRect);
        return false;
    }
    // The pointer of the shared mouse state, relative to the level's viewport origin.
    virtual TMyPoint MousePoint() const { return {0.0f, 0.0f}; }
    // The control hint texts of the language table; empty without one.
    virtual std::u16string JumpHintText() const { return {}; }
    virtual std::u16string BrakeHintText() const { return {}; }
    // The first level sound with the id; nullptr for id 0 or none.
    virtual TLevelSound* FindLevelSound(int32_t id) {
        static_cast<void>(id);
        return nullptr;
    }
    // A match event happened to the body (game_events.h); nobody listens by default. Reporting never changes
    // the world.
    virtual void ReportEvent(TGameEventKind kind, const TWobbix& body, int32_t value) {
        static_cast<void>(kind);
        static_cast<void>(body);
        static_cast<void>(value);
    }
    // What the boosts of the body's list need of the level and the match (boost.h); nullptr for none.
    virtual TBoostWorld* BoostWorld() { return nullptr; }
    // Faces and voice (wobbix_face.cpp): the level's upper-case key ("LOGO" for the logo level), its option
    // that mutes the characters' face animations, and the zoom the texture detail of the bodies follows.
    virtual std::string LevelKey() const { return {}; }
    virtual bool FacesMuted() const { return false; }
    virtual float DetailZoom() const { return 1.0f; }
};

// One point mass of the ring.
struct TWobbixVertex {
    float X = 0.0f;
    float Y = 0.0f;
    // Position at the start of the current step's move.
    float OldX = 0.0f;
    float OldY = 0.0f;
    // Force accumulator; carries over from step to step.
    float ForceX = 0.0f;
    float ForceY = 0.0f;
    // Units per step.
    float VelX = 0.0f;
    float VelY = 0.0f;
    // Texture coordinates, from the figure.
    float U = 0.0f;
    float V = 0.0f;
    bool InWater = false;
    bool WasInWater = false;
    TWater* Water = nullptr;
    // atan2(-dy, dx) from the centre; set for the sampled vertices by UpdateAngle.
    float Angle = 0.0f;
    // Slide factor of the last surface contact.
    float Slide = 0.0f;
    bool Glued = false;
    float GlueX = 0.0f;
    float GlueY = 0.0f;
    // Unit normal of the edge the vertex is glued to (stored Y first, as the record has it).
    float GlueNormalY = 0.0f;
    float GlueNormalX = 0.0f;
    // Anchor distance beyond which the glue breaks.
    float GlueBreak = 0.0f;
    float GluePull = 0.0f;
    // Steps until the next acid tick in acid water.
    int32_t AcidTimer = 0;
    bool Contact = false;
    bool HadContact = false;
    // The body touched in this step (nullptr for a level edge) and in the previous one.
    TWobbix* ContactBody = nullptr;
    TWobbix* PrevContactBody = nullptr;
    // A level edge lies within 10 units outwards of the vertex.
    bool NearSurface = false;
    const TCollisionEdge* NearEdge = nullptr;
    // One entry per vertex of the body (index = other vertex).
    std::vector<TSpring> Springs;
    // Indexes of the following and the preceding vertex of the ring.
    int32_t Next = 0;
    int32_t Prev = 0;
    int32_t Index = 0;
    // Gravity strength in air used by the gravity step; equal in all vertices.
    float AirGravityPull = 0.0f;
    // Material parameters.
    float AirGravity = 0.0f;
    float AirFriction = 0.0f;
    float WaterFriction = 0.0f;
    float AirRoll = 0.0f;
    float WaterRoll = 0.0f;
    // Rest offset from the body centre, from the figure, and its length.
    float RestX = 0.0f;
    float RestY = 0.0f;
    float RestRadius = 0.0f;
};

// Copies position, old position, force, velocity, texture coordinates, the water flags and reference and
// the glue state (Glued, GlueX .. GluePull).
void CopyVertexState(TWobbixVertex& dst, const TWobbixVertex& src);

// One rolling-sound table.
struct TRollingSound {
    int32_t Sound = 0;
    float SpinLow = 5.0f;
    float SpinHigh = 80.0f;
    float VolumeLow = 0.0f;
    float VolumeHigh = 100.0f;
    float PitchLow = 80.0f;
    float PitchHigh = 120.0f;
    int32_t IntervalLow = 10;
    int32_t IntervalHigh = 70;
};

// What a rolling-sound table gives at a spin: steps between plays, volume and pitch in percent.
struct TRollingSoundLevel {
    int32_t Interval = 0;
    float Volume = 0.0f;
    float Pitch = 0.0f;
};

// wobbix_draw.cpp.
TRollingSoundLevel RollingSoundLevel(const TRollingSound& table, float spin);

// The body as the level's collision queries see it (level/collision_edges.h): forwards to its owner.
class TWobbixCollision final : public TCollisionBody {
public:
    explicit TWobbixCollision(TWobbix* owner) : Owner(owner) {}
    int32_t CollisionGroup() const override;
    // Dead bodies are left out of the vertex sweeps.
    bool IsNonColliding() const override;
    bool RayHitsBody(const TMyPoint& start, const TMyPoint& end, TMyPoint& hit) override;
    // The segment from the first vertex to the new position (TWobbix::EdgeHitsBody); the second vertex and
    // the flag are not used.
    bool EdgeHitsBody(const TMyPoint& firstVertex, const TMyPoint& newPosition, const TMyPoint& secondVertex,
                      uint8_t flag) override;
    // Every vertex forgets its near edge.
    void ForgetEdges() override;

    TWobbix* const Owner;
};

// Constants of the body.
constexpr float GlueBreakDistance = 55.0f;
constexpr float GluePullFactor = 0.06f;
constexpr int32_t AcidTimerReload = 7;
constexpr int32_t FullAir = 6000;
constexpr int32_t MorphSteps = 80;
// The group of a body that passes through the others while its spawn point is blocked: Id + this.
constexpr int32_t OwnGroupBase = 5000;
// The group of a racer that has finished: it no longer collides with those still racing.
constexpr int32_t FinishedCollisionGroup = 1111;

class TWobbix {
public:
    // level may be nullptr (a body outside a level: no navigation, no mesh materials).
    TWobbix(TWobbixWorld* level, int32_t id, int32_t figureId, float x, float y, TWobbixsMan* roster);
    ~TWobbix();
    TWobbix(const TWobbix&) = delete;
    TWobbix& operator=(const TWobbix&) = delete;

    // ---- Body model (wobbix.cpp) ----

    // Below 0 becomes 0; copies the material table's parameters into the vertices and the body.
    void SetMaterial(int32_t material);
    // Fills every vertex's spring row; with keepRest only the stiffness is recomputed.
    void BuildSprings(bool keepRest);
    // 40 / rest x Elasticity; 0 for rest 0.
    float SpringStiffness(float rest) const;
    // Count := n (negative counts as 0); new vertices zeroed, the ring linked, the blend arrays resized.
    void SetVertexCount(int32_t n);
    void UpdateCentre();
    void UpdateAngle();
    void UpdateBounds();
    void Scale(bool figureOnly, float sx, float sy);
    void PlaceAt(bool setSpawn, float x, float y);
    void ScaleVelocities(float f);
    void AddVelocity(float dx, float dy);
    // Two draws of the run-time generator per vertex (X first).
    void AddRandomVelocity(float dx, float dy, float spread);
    void UpdateGravityDirection();
    void UpdateGravityPull();
    void StepTweens();
    void TweenGravityTurn(bool relative, int32_t steps, float target);
    void TweenViewAngle(bool relative, int32_t steps, float target);
    // Degrees; the level's camera turns its view by it.
    float ViewAngleNow() const { return ViewAngle.Current; }
    void TweenRollFactor(bool relative, int32_t steps, float target);
    void TweenSlow(bool relative, int32_t steps, float target);
    // Acid: shrinks the body at vertex i by the factor f.
    void ShrinkVertex(int32_t i, float f);
    void ResetDamage() { Damage = 0.0f; }
    // Position of vertex 0; (0, 0) for a body without vertices.
    TMyPoint FirstVertex() const;
    // Vertex i, or an all-zero vertex when i is out of range (a body without vertices reads 0 for vertex 0).
    const TWobbixVertex& VertexOrZero(int32_t i) const;
    // Fills the source the character meshes are built from; the spans point into scratch arrays of the
    // body, valid until the next call.
    void FillMeshSource(TCharacterMeshSource& source);

    // ---- Figure (wob_figure.cpp) ----

    // FigureId := n; loads figure file n into the figure (a missing or damaged file keeps it); clears the
    // damage. The body itself changes only with ApplyFigure.
    void SetFigure(int32_t n);
    void ApplyFigure(bool copyTexture, float factor, bool force);
    // One morph step; start begins an 80-step morph.
    void Morph(bool start);

    // ---- Physics step and jump (wobbix_step.cpp) ----

    void Update();
    void MoveVertex(int32_t i, float& mx, float& my);
    void ApplyContactReaction(int32_t k);
    void ApplyGravityAndFriction(TWobbixVertex& v);
    bool RayHitsBody(TMyPoint start, TMyPoint end, TMyPoint& hit);
    bool EdgeHitsBody(TMyPoint a, TMyPoint b);
    bool PushSubmergedEdge(TMyPoint p, TMyPoint q, float f);
    void TouchSurfaceBoost(const TCollisionEdge* edge);
    void Bump(TWobbix* other);
    bool Jump(int32_t& grace, int32_t strength);
    void SetPower(int32_t amount, bool add, bool quietDisplay);
    // The player's rolling push (step 38.2).
    void RollingPush();

    // ---- Hooks into parts of the character not built yet (first cuts in wobbix.cpp) ----

    // Boost effects: whether an active effect of the kind is on; the effects' skid and stick values.
    bool HasActiveEffect(int32_t kind) const;
    float EffectSkid() const;
    float EffectStick() const;
    // "Hiccup" (kind 23) is on.
    bool HiccupOn() const;
    void TickBoosts();
    // ---- Item exchange, position exchange and body transforms (wobbix_exchange.cpp) ----

    // This character touches another: the stealable items may change hands. True when some did.
    bool ExchangeOnContact(TWobbix* other);
    // The exchange itself, without the match rule; true when something changed hands.
    bool ExchangeItems(TWobbix& other);
    // Takes copy index of the other's list; the new copy in this list, or nullptr (none made, or nothing
    // taken).
    TBoost* TakeItemFrom(TWobbix& other, int32_t index);
    // A 100-step blend of this body's vertex positions toward the other's; nothing when the vertex counts
    // differ.
    void StartShapeBlend(const TWobbix& other);
    // One step of the blend; true while it runs (the physics step then skips the body's own motion).
    bool ShapeBlendStep();
    // Another live character of the roster with that collision group overlaps this one: either centre lies
    // inside the other's bounds, or an edge of the other's ring crosses this body.
    bool SpawnPointBlocked(int32_t group);
    // The ring runs the other way round (vertices 0, n/3 and 2n/3 make a positive turn).
    bool IsRingReversed() const;
    // Exchanges the state of vertex k and n - k (k = 1 .. n/2); springs, ring links and near edges stay.
    void ReverseRing();
    // Every glued vertex's GluePull := 0.001, so the glue lets go.
    void ReleaseGlue();
    void StartTeleportFade(TMyPoint target);
    // 130 steps drawn into the point, turning and shrinking.
    void StartGateTravel(TMyPoint target);
    // The racer leaves the crowd: its copies go, it is finished and collides with nobody of the race.
    void FinishRace();
    void Translate(float dx, float dy);
    // Radians, about the centre.
    void Rotate(float angle);
    void ScaleAboutCentre(float f);
    // ---- Faces, voice and messages (wobbix_face.cpp) ----

    // Starts face animation number (file "Animations\NNNN.gms") with force as its first and flag as its
    // second play flag; a delay above 0 stores the request for StepVoiceTimers instead. A playing face is
    // replaced only when it was started with flag set (interruptible) and force is given. With pitched its
    // sound takes a draw of the random table. True when the animation started now.
    bool PlayAnimation(int32_t number, bool force, bool pitched, int32_t delay, bool flag);
    bool PlayFace(int32_t number, bool force, int32_t delay, bool flag);
    // Says a voice sample: the face animation that carries it, or the bare sample at the centre. True only
    // when a face animation started; the file " no sound" says nothing.
    bool PlayVoice(const std::string& file, bool force, float volume, int32_t delay, bool flag);
    bool Say(const std::string& file, bool force, int32_t delay, bool flag);
    // Plays the level's animation of that file as the face (pitched); the animation, or nullptr.
    TFrmAnim* PlayAnimationFile(const std::string& file, bool force, bool flag);
    // Stops the face animation and its sound.
    void StopFace();
    // Participants never; others speak at most once in 300 .. 599 steps (one draw when a pause ends).
    bool VoiceBusy();
    // Once per step: the cooldowns, the hurt timer and the delayed request.
    void StepVoiceTimers();
    // The fixed voice lines.
    void BumpVoice();
    void Laugh();
    void Purr();
    void TeleportVoice();
    // The face animation with that number is playing.
    bool FacePlaying(int32_t face) const;
    // A face animation is playing.
    bool FaceShown() const;
    // The text over the character, shown for 300 steps.
    void ShowMessage(const std::u16string& text);
    void StepMessage();
    void ClearMessage();
    // DetailLevel from the level's zoom.
    void UpdateDetailLevel();
    // The frame of the playing face animation, else the skin texture (loaded when needed).
    TMyTexture* CurrentTexture();
    // One texture coordinate per vertex and one for the centre into out; out is left alone without a
    // texture or with a texture whose used size is not known.
    void GetTexCoords(std::vector<TMyPoint>& out);
    // The point bubbles leave the body from: 0.45 of the way from the centre to vertex 12, the centre for a
    // ring of 12 vertices or fewer.
    TMyPoint MouthPoint() const;

    // ---- Camera and computer players (wobbix_bot.cpp) ----

    // The character's camera point for this step, shaped by the level's camera zones and smoothed.
    void UpdateCamera();
    // A computer player's control byte for this step (BotControlByte).
    void BotDriver();
    // Sets BotTarget (and, when fleeing, the link's roll flags); true when a target point was set.
    bool ChooseBotTarget();
    // The nearest other participant in this navigation area whose carrying of the objective is holds; the
    // first found wins a tie; nullptr for none.
    TWobbix* NearestPlayerInArea(bool holdsObjective);
    // The visible boost of the kind with the best route from here; nullptr for none.
    TBoost* NearestDiamond(int32_t kind);
    // A carrier of a flag of another team, or another team's flag, with the best route from here.
    bool FindEnemyFlagTarget(TMyPoint& point);
    // The smoothed angle of the body's up side (radians, -pi .. pi); moves the stored angle each call.
    float FacingAngle();
    // Some carried copy is the objective of the match.
    bool HoldsObjective() const;
    // That copy (the first); nullptr for none.
    TBoost* FindObjectiveCopy() const;
    // The team of the first carried flag; -1 for none.
    int32_t CarriedFlagTeam() const;

    // ---- Match score and boosts (wobbix.cpp) ----

    // Nothing for a character that is not a participant, is dead, is about to burst or plays a quest
    // level; the score never goes below 0.
    void AddPoints(int32_t n);
    // Some boost of the list is a carried item.
    bool IsCarrying() const;
    // Checkpoints taken in the whole race: checkpoint count x laps + the next checkpoint.
    int32_t RaceProgress() const;
    // Not a practice match and the lap target reached.
    bool HasFinishedLaps() const;
    // At the own base: every carried flag goes back to its place. -1: no flag was carried; 0: only the own
    // team's flag came back; else the enemy flags brought home.
    int32_t HandInFlags();
    // The match's flag scores follow.
    void AddFlagCaptures(int32_t n);
    // Controls: the character's slot among the participants.
    int32_t PlayerIndex() const;

    // ---- Wind areas (wobbix_wind.cpp) ----

    // The winds of the grid cell of the body centre push the body; sets InWind when one did.
    void ApplyWinds(const TWindHost& host);

    // ---- Drawing and rolling sounds (wobbix_draw.cpp) ----

    // Rebuilds the render mesh from the vertices (or the figure with DrawFigure).
    void UpdateMesh();
    void UpdateRollingSounds();
    void Render();
    // texture nullptr: the body's current texture.
    void DrawMesh(TMyTexture* texture, uint32_t color);
    void DrawGlue();
    void DrawOverlay();
    // The message over the body while its timer runs, in the level's font (Render draws it last).
    void DrawMessage();

    // ---- Character record, reset, split and tests (wobbix_record.cpp) ----

    bool ReadFromStream(TMassFileStream& stream);
    void Reset();
    void MakePiece(TWobbix& source, int32_t pieceIndex, int32_t pieceCount, int32_t material, TMyPoint& push);
    bool IsSqueezed() const;
    // The vertex index, -1 for none.
    int32_t FindHitVertex(TMyPoint a, TMyPoint b, TMyPoint& hit);
    bool OverlapsPolygon(const TMyPoint* points, int32_t n, const TMyRect* rect) const;
    bool HitByParticle(TDropParticle& particle);

    // ---- Identity and links ----
    // What the level's collision queries take for this body.
    TWobbixCollision Collision{this};
    int32_t Id = 0;
    TWobbixWorld* Level = nullptr;
    TWobbixsMan* Roster = nullptr;
    // The copies of the boosts the character took: its running effects and its carried items.
    std::unique_ptr<TBoosts> Boosts;
    std::unique_ptr<TMultiMesh> Mesh;
    std::unique_ptr<TWobFigure> Figure;
    // The body's texture (the figure's, or a face frame).
    TMyTexture* Texture = nullptr;
    int32_t FigureId = 0;
    int32_t BaseFigureId = 0;
    int32_t Material = 0;

    // ---- Ring ----
    int32_t Count = 0;
    std::vector<TWobbixVertex> Vertices;
    // Start and end shape of the shape blend toward another body.
    std::vector<TWobbixVertex> BlendFrom;
    std::vector<TWobbixVertex> BlendTo;

    // ---- Shape state ----
    float CenterX = 0.0f;
    float CenterY = 0.0f;
    float PrevCenterX = 0.0f;
    float PrevCenterY = 0.0f;
    float CenterVelX = 0.0f;
    float CenterVelY = 0.0f;
    float PrevCenterVelX = 0.0f;
    float PrevCenterVelY = 0.0f;
    // Rotation of the body against its figure.
    float BodyAngle = 0.0f;
    float PrevBodyAngle = 0.0f;
    // BodyAngle - PrevBodyAngle wrapped into -pi .. pi: radians per step.
    float Spin = 0.0f;
    TMyRect Bounds{0.0f, 0.0f, 0.0f, 0.0f};
    // Texture coordinate of the centre: the mean of the figure's.
    float CenterU = 0.0f;
    float CenterV = 0.0f;
    uint8_t NavArea = 0;

    // ---- Material state ----
    float Elasticity = 0.0f;
    // Negative: a part of last step's force is reversed.
    float Damping = 0.0f;
    float SizeFactor = 1.0f;
    // Largest spring force met; never reset by the step.
    float MaxSpringForce = 0.0f;

    // ---- Gravity ----
    float GravityX = 0.0f;
    float GravityY = 1.0f;
    // Degrees.
    TTween ViewAngle{};
    // Degrees; turns the gravity pull.
    TTween GravityTurn{};
    // Multiplies the rolling push.
    TTween RollFactor{};
    TTween SlowTween{};
    TTween HoldTween{};
    // The hold length that starts HoldTween when the slow-down ends.
    int32_t HoldSteps = 0;
    bool LaunchPending = false;
    // The launch velocity x 10.
    float LaunchX = 0.0f;
    float LaunchY = 0.0f;

    // ---- Surface response ----
    float Skid = 0.0f;
    float Stick = 0.0f;
    float BaseSkid = 0.0f;
    float BaseStick = 0.0f;
    bool ForceSlide = false;
    float SparkMeter = 0.0f;
    int32_t GluedCount = 0;
    int32_t PrevGluedCount = 0;
    int32_t ContactCount = 0;
    int32_t PrevContactCount = 0;
    int32_t GlueBreaks = 0;
    int32_t GlueSoundTimer = 0;
    // Steps the body has been rolling while held by glue (face 85 at 40, a laugh at 101).
    int32_t StuckCounter = 0;

    // ---- Water ----
    int32_t InWaterCount = 0;
    bool AllInWater = false;
    bool HalfInWater = false;
    bool WasHalfInWater = false;
    bool AnyInWater = false;
    TWater* Water = nullptr;
    bool WaterIsAcid = false;
    float Depth = 0.0f;
    int32_t Air = FullAir;
    int32_t BubbleTimer = 0;
    int32_t BubbleBurst = 0;
    int32_t SplashCount = 0;
    int32_t SplashTimer = 0;

    // ---- Damage ----
    float Damage = 0.0f;
    // Set when the body burst from damage; no acid damage while set.
    bool DamageLocked = false;
    bool AcidProof = false;
    bool DefaultAcidProof = false;

    // ---- Placement ----
    float SpawnX = 0.0f;
    float SpawnY = 0.0f;
    int32_t CollisionGroup = 1;
    int32_t DefaultGroup = 1;
    int32_t SavedGroup = 0;
    bool GroupCheckPending = false;
    int32_t CompanionGroup = 0;
    int32_t DefaultCompanionGroup = 0;
    bool WindProof = false;
    // A wind pushed the body in this step; the level clears it before the winds are applied.
    bool InWind = false;
    // Steps left of a move the game steers for the body; while positive the play step leaves ActivityTick
    // alone. Nothing in this build starts such a move.
    int32_t GuidedMoveCountdown = 0;
    // The level step at which the first character last acted on its own; the play step keeps it at the
    // level's step outside guided moves.
    int32_t ActivityTick = 0;

    // ---- Match and roster state ----
    bool Bot = false;
    int32_t BotSkill = 0;
    // ---- Steering of a computer player ----
    // The steering link, filled by the navigation map.
    TAI_Link BotLink;
    // Steps until the next decision; the reaction length per skill 0 .. 4.
    int32_t ReactionCounter = 0;
    std::array<int32_t, 5> ReactionTicks{110, 90, 70, 40, 0};
    TMyPoint BotTarget{0.0f, 0.0f};
    // Consecutive steps with the left / right bit in the control byte.
    int32_t LeftHoldSteps = 0;
    int32_t RightHoldSteps = 0;
    // The centre every 8 steps, for the stuck test.
    std::array<TMyPoint, 10> PositionHistory{};
    int32_t HistoryIndex = 0;
    // The stored facing angle (FacingAngle).
    float Facing = 0.0f;
    int32_t ColorIndex = 0;
    int32_t Team = 0;
    // The TMultiPlayer that plays the body; nullptr for none (the type lives above this library).
    void* PlayerSlot = nullptr;
    bool LevelPlaced = true;
    uint32_t BodyColor = 0xFFFFFFFFu;
    uint32_t SecondColor = 0xFFFFFFFFu;
    int32_t RenderLayer = 0;
    // Race progress: the checkpoint to take next in the current lap, and the laps completed.
    int32_t NextCheckpoint = 0;
    int32_t Laps = 0;
    // Points, never below 0; enemy flags brought home; Secrets taken.
    int32_t Score = 0;
    int32_t FlagCaptures = 0;
    int32_t SecretCounter = 0;
    // The step at which the body took its last checkpoint, and of its last capture (0: none), which break
    // the ties of the race and capture-the-flag rankings.
    int32_t LastCheckpointStep = 0;
    int32_t CaptureTieBreak = 0;

    // ---- Life ----
    bool Participant = false;
    bool Finished = false;
    bool Dead = false;
    // Set by a quest that protects its giver when it is done.
    bool QuestProtected = false;
    // Asked to burst at the next death check (materials 1 and 2).
    bool PopRequest = false;
    bool Visible = true;
    int32_t DeadTimer = 0;
    // Steps from death to respawn; below 1 never.
    int32_t RespawnDelay = 0;
    // Respawn small and grow.
    bool GrowIn = false;
    int32_t MorphLeft = 0;
    int32_t MorphTotal = 0;

    // ---- Jump ----
    // Steps left in which a pressed jump is still carried out.
    int32_t JumpWindow = 0;
    // Steps a jump may wait for a real contact while the body is only near a surface.
    int32_t JumpGrace = 4;
    int32_t ForcedRoll = 0;
    bool ForcedRollLeft = false;
    int32_t JumpSector = 0;
    float StoredJumpX = 0.0f;
    float StoredJumpY = 0.0f;
    // 50 after every jump push, counted down by the step.
    int32_t JumpTimer = 0;
    int32_t Power = 0;
    int32_t PowerPeak = 0;
    int32_t PowerDisplay = 0;

    // ---- Controls ----
    TControlFlags Controls;
    // The boost effect that swaps left and right.
    bool ReversedControls = false;
    // The info display: on/off, its fade counter (0 .. 30), opacity and page (0 .. 3).
    bool InfoOn = true;
    int32_t InfoFade = 0;
    float InfoOpacity = 0.0f;
    int32_t InfoPage = 0;

    // ---- Faces, voice and messages ----
    int32_t IdleCounter = 0;
    int32_t IdleLimit = 0;
    int32_t HurtTimer = 0;
    // 0 .. 8.
    int32_t DetailLevel = 8;
    // The level's instance of the current face animation (its manager owns it); nullptr for none.
    TFrmAnim* FaceAnim = nullptr;
    // A delayed face or voice request: steps until it starts (0: none), its voice file (empty: the numbered
    // animation), its number (-1 for a voice file) and its flags.
    int32_t PendingDelay = 0;
    std::string PendingFile;
    int32_t PendingNumber = -1;
    bool PendingForce = false;
    bool PendingFlag = false;
    // Steps before a non-participant may speak again, and before the bump, laugh and purr lines may play.
    int32_t VoiceCooldown = 0;
    int32_t BumpCooldown = 0;
    int32_t LaughCooldown = 0;
    int32_t PurrCooldown = 0;
    std::u16string MessageText;
    int32_t MessageDuration = 0;
    int32_t MessageTimer = 0;

    // ---- Exchange, teleport and gate travel (fields the step touches) ----
    int32_t ExchangeCooldown = 0;
    // The shape blend toward another body's vertex positions (BlendFrom to BlendTo).
    bool Blending = false;
    int32_t BlendSteps = 0;
    int32_t BlendLeft = 0;
    bool TeleportPending = false;
    int32_t TeleportFade = 0;
    int32_t TeleportFadeHalf = 0;
    int32_t TeleportAlpha = 255;
    TMyPoint TeleportTarget{0.0f, 0.0f};
    int32_t GateTravel = 0;
    int32_t GateTravelTotal = 0;
    TMyPoint GateTarget{0.0f, 0.0f};
    // The step at which the body last went through a magic gate.
    int32_t GateStep = 0;

    // ---- Camera ----
    TMyPoint CameraPoint{0.0f, 0.0f};
    float CameraZoom = 1.0f;
    // The viewport its player sees it in, in pixels; 0 x 0 until the roster's camera update sets it.
    int32_t ViewportWidth = 0;
    int32_t ViewportHeight = 0;

    // ---- Rendering and rolling sounds ----
    // The render mesh is built from the figure turned by the body angle instead of the soft vertices.
    bool DrawFigure = false;
    int32_t TriangleCount = 0;
    // Other materials, material 1, material 2.
    std::array<TRollingSound, 3> RollingSounds{};
    int32_t RollingCounter = 0;
    // The point the body's sounds follow; kept equal to the centre before a sound starts.
    TMyPoint SoundCentre{0.0f, 0.0f};

private:
    // Scratch arrays behind FillMeshSource.
    std::vector<TMyPoint> MeshBodyPoints_;
    std::vector<TMyPoint> MeshRestOffsets_;
    std::vector<TMyPoint> MeshRestPoints_;
    std::vector<TMyPoint> MeshTexCoords_;
    std::vector<TMeshTriangle> MeshTriangles_;
    // Starts the face animation found for a request (steps 4 and 5 of a face request).
    bool StartFaceAnim(TFrmAnim* animation, bool force, bool flag, bool pitched, float volume);
    // The first steps of every face or voice request: no face while dead or while the level mutes them; a
    // request with a delay is stored for later (true); a request that comes now may start unless the voice
    // is busy or a playing face does not give way (which is stopped, with its sound when stopSound is set).
    bool FacesSilenced() const;
    bool StoreDelayedRequest(int32_t delay, const std::string& file, int32_t number, bool force, bool flag);
    bool FaceMayStart(bool force, bool stopSound);
};

// The default rolling-sound tables: other materials, material 1, material 2.
std::array<TRollingSound, 3> DefaultRollingSounds();

} // namespace wx
