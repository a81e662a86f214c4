#pragma once
// The level: the container of one loaded level and the owner of its world, stepped in deterministic
// 10 ms steps by the main loop.
//
// The level owns every world object of the level (spline objects, waters, winds, boosts, quests, the
// particle manager with every particle system, lights, layers, sky, fog, sounds, the navigation map and
// the object groups) and the level-wide values of the level file. Other objects reach each other through
// plain pointers; before an object is deleted ForgetObject clears every such pointer to it, and the
// destructor clears them all before it frees anything (level_objects.cpp holds the lists and the
// references). The level file's sections and the input record buffer join with later parts of the game.
// Also here: the timing of the play step, the restart, the screen fade and its end commands, the
// countdown, the timed restart and the chat input fields.
//
// Determinism: the play step reseeds the run-time random generator with the step number before each of
// its stages and draws one value at each stage marker, whether or not anything is stored. Every peer and
// every replay depends on exactly that sequence of draws, so the markers stay even where a stage does
// nothing yet.

#include "core/declars.h"
#include "core/my_geometry.h"
#include "level/replay.h"
#include "media/effects.h"
#include "media/layers.h"
#include "media/level_media.h"
#include "media/lights.h"
#include "world/boost.h"
#include "world/collision_edge.h"
#include "world/particle_system.h"
#include "world/quests.h"
#include "world/spline_obj.h"
#include "world/wobbix.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wx {

class TAI;
class TAseFile;
class TBoost;
class TBoosts;
class TCollisionBody;
class TFragments;
class TFrmAnimMan;
class TLevel;
class TLevelSound;
class TLights;
class TMaterial;
class TMaterialMan;
class TModusMan;
class TMultiMultiSelection;
class TMultiSelection;
class TMyBrush;
class TParticleSystem;
class TParticleSystem_Manager;
class TSplineAnimMan;
class TStoryScript;
class TQuests;
struct TSplashParticle;
class TWater;
class TWind;
class TWobbix;
class TWobbixsHost;
class TWobbixsMan;
class TWobFigureCreator;
class TWobFont;
class TMassFileStream;
struct TMultiPlayer;

// The level being played; set by the constructor of each level, moved by the game manager.
inline TLevel* CurrentLevel = nullptr;

// Read by the loader: the loading screen fades in before loading, and fades out after it.
inline bool LoaderFadeIn = false;
inline bool LoaderFadeOut = false;
// Read by the loading screen: it shows the information of the match type.
inline bool ShowMatchInformation = false;

// The game speeds a match can be played at, indexed by the match settings' speed index.
constexpr std::array<float, 6> MatchSpeedTable{0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.4f};
// The factor of a speed index; an index outside the table counts as its nearest end.
float MatchSpeedFactor(int32_t speedIndex);

// Fade commands.
inline constexpr const char* FadeSwapLevels = "~swap_levels~";
inline constexpr const char* FadeQuit = "~quit~";
// Ends a practice match and starts the challenge for real.
inline constexpr const char* FadeFinishPractice = "finish practise";
// The main-loop command that swaps to the other level slot.
constexpr int32_t SwapLevelsCommand = 6;

// A colour laid over the view that changes from one colour to another over Length steps and then runs
// Command.
struct TLevelFade {
    bool Active = false;
    uint32_t FromColor = 0;
    uint32_t ToColor = 0;
    // The end colour has been reached once; it stays for one more step before the command runs.
    bool Hold = false;
    int32_t Step = 0;
    int32_t Length = 0;
    std::string Command;
};

// The highlight pair of the display's texts: yellow on top, orange below (the followed player, the captions,
// the boosts' score hints).
constexpr uint32_t HighlightTop = 0xFFFFFF00u;
constexpr uint32_t HighlightBottom = 0xFFFF8000u;

// The kinds of a level transition.
constexpr int32_t TransitionGate = 0;
constexpr int32_t TransitionTeleport = 1;
constexpr int32_t TransitionRotation = 2;

// A floating score text over the main layer ("+ 5" where a point was taken). It ages by 2 a step and goes
// when its age reaches the duration; while attached it follows the character's centre. The level lets go
// of the character before the character is deleted (ForgetObject), so the hint keeps its last place.
struct TScoreHint {
    std::string Text;
    TMyPoint Position{0.0f, 0.0f};
    const TWobbix* Attach = nullptr;
    // Drawn this many rows of 35 units higher.
    float Lift = 0.0f;
    int32_t Age = 0;
    // A duration of exactly 100 grows plainly instead of popping up and swelling at its end.
    int32_t Duration = 0;
    // The gradient of the text; their alpha is replaced while drawing.
    uint32_t TopColor = 0;
    uint32_t BottomColor = 0;
};

// How a score hint looks at its age: the size and rise factors and the alpha of both colours.
struct TScoreHintLook {
    float Size = 0.0f;
    float Rise = 0.0f;
    int32_t Alpha = 0;
};
TScoreHintLook ScoreHintLook(int32_t age, int32_t duration);

// A text hint of a particle emitter: it grows for the first quarter of its life, holds at full size for
// its hold length and then dissolves in a wobble. The emitter keeps its id and draws it.
struct TXHint {
    int32_t Id = 0;
    std::u16string Text;
    TMyPoint Position{0.0f, 0.0f};
    int32_t Age = 0;
    int32_t Duration = 0;
    int32_t Hold = 0;
    int32_t HoldLength = 0;
    uint32_t Color = 0;
    float Scale = 1.0f;
    // Passed by the adder (1 from emitters); nothing reads it.
    uint8_t Flag = 0;
};

// One dot of the mouse aim pointer's trail, in the menu's layout space.
struct TAimDot {
    TMyPoint Position{0.0f, 0.0f};
    int32_t Alpha = 255;
};
// The dots between the aimed character and the mouse point, one every 80 units, fading out over the last
// 100 units before the point.
std::vector<TAimDot> MouseAimDots(TMyPoint from, TMyPoint to);
// The brightness (0 .. 255) of a flash at fraction x of its time: it rises to the middle and falls again.
int32_t FlashBrightness(float x);

constexpr int32_t StageTraceCount = 32;
constexpr int32_t CheckValueCount = 13;
// Player slots, and with them spawn points, of a level.
constexpr int32_t LevelSpawnPointCount = 9;
// The display area at which the render detail factor is 1.
constexpr float DetailReferenceArea = 1120000.0f;
// The camera zoom factor that SetCameraTarget works with.
inline float ZoomFactor = 1.8f;

// One line of the game manager's chat list: its shown text, the steps it stays shown (0: its time is over)
// and its chat kind.
struct TChatLine {
    std::u16string Text;
    int32_t TimeLeft = 0;
    int32_t Kind = 0;
};
// The game manager keeps at most this many chat lines.
constexpr int32_t ChatLineCapacity = 18;
// The chat kind of typed chat and of local notices.
constexpr int32_t ChatKindPlain = 0;

// The on-screen display's textures, looked up once per texture library (level_hud.cpp).
struct THudTextures {
    const void* Library = nullptr;
    TMyTexture* MessageBox = nullptr;
    TMyTexture* Panel = nullptr;
    TMyTexture* ColumnRule = nullptr;
    TMyTexture* RowRule = nullptr;
    std::array<TMyTexture*, 3> Strike{};
    TMyTexture* HighlightBar = nullptr;
    TMyTexture* NameTag = nullptr;
    TMyTexture* Casing = nullptr;
    TMyTexture* GaugeBar = nullptr;
    // By boost kind; nullptr for kinds without an icon.
    std::array<TMyTexture*, 27> BoostIcons{};
    std::array<TMyTexture*, 9> TeamIcons{};
    // Red, yellow, green.
    std::array<TMyTexture*, 3> Lights{};
    TMyTexture* ChatWindow = nullptr;
    TMyTexture* ChatRule = nullptr;
    // Left, right, up, down.
    std::array<TMyTexture*, 4> Keys{};
};

// One row of the score table: a team row (a team of two or more) or a member row. The rank number and the
// team's icon go on the first row of each team.
struct TScoreboardRow {
    bool TeamRow = false;
    bool FirstOfTeam = false;
    int32_t Rank = 0;
    int32_t TeamId = 0;
    // The team's name entry or the player's name; the player's character in play (nullptr for none).
    const std::u16string* Name = nullptr;
    TWobbix* Character = nullptr;
    int32_t Value = 0;
    bool RankHighlighted = false;
    bool NameHighlighted = false;
    // A human whose machine has left the game.
    bool Struck = false;
    // Active boost effects of the member's character shown after its name (play only).
    int32_t EffectCount = 0;
};

// The measures of the score table (TLevel::MeasureScoreboard): rows n (with the title row in play), scale s,
// row height, text scale, the two measured columns and the column positions from the left edge.
struct TScoreboardLayout {
    bool Results = false;
    int32_t RowCount = 0;
    float Scale = 1.0f;
    float RowHeight = 20.0f;
    float TextScale = 0.6f;
    float NameColumn = 0.0f;
    float ValueColumn = 0.0f;
    float IconPosition = 0.0f;
    float NamePosition = 0.0f;
    float ValuePosition = 0.0f;
    float TotalWidth = 0.0f;
    // The data rows in drawing order (RowCount less the title row in play).
    std::array<TScoreboardRow, 18> Rows{};
    int32_t DataRows = 0;
};

// The gauge of a running boost effect: the shown fraction (kept within 0.1 .. 1) and its colour, from green
// when full toward red as it runs out (level_hud.cpp).
void GaugeShape(float fraction, float& shown, uint32_t& colour);

// The countdown's traffic light with `left` steps to go (level_chat.cpp): the alpha of the light, its phase
// 0 .. 3, the light shown (1 red, 2 yellow, 3 green), the light drawn opaque beneath it while it fades (0:
// none) and how far the light has flown up.
struct TCountdownLight {
    int32_t Alpha = 255;
    int32_t Phase = 0;
    int32_t Light = 2;
    int32_t Beneath = 0;
    float Offset = 0.0f;
};
TCountdownLight CountdownLightAt(int32_t left, int32_t go);

// What the level asks of the game manager, which lives above it; the game manager installs them. An
// empty hook is a program without a game manager: no match runs and no textures are prepared.
struct TLevelHooks {
    // A match is being played.
    std::function<bool()> InMatch;
    // Prepares the textures of both level slots.
    std::function<void()> RefreshTextures;
    // Network play (level_play.cpp): a network game runs; this machine decides the match; the game runs on
    // a dedicated server; this machine is the authority of a running network match; this machine follows
    // a network match; the confirmed frames not yet run. Empty: offline, the authority of its own game.
    std::function<bool()> NetworkGame;
    std::function<bool()> IsAuthority;
    std::function<bool()> ServerMode;
    std::function<bool()> NetworkHostInMatch;
    std::function<bool()> NetworkSlave;
    std::function<int32_t()> FramesAhead;
    // The desynchronisation flag is set: the game manager counts the step.
    std::function<bool()> Desynchronised;
    std::function<void()> CountDesyncStep;
    // After every step: the match scores; the end of a magic gate's effect.
    std::function<void()> UpdateScores;
    // The fade of a finished practice has ended.
    std::function<void()> FinishPractice;
    std::function<void()> OnLevelRestart;
    // The in-game menu is shown, so local players get no input.
    std::function<bool()> MenuVisible;
    // The levels of the game manager's two slots (either may be nullptr), whose samples a loaded level
    // preloads. Empty: a level preloads only its own.
    std::function<std::array<TLevel*, 2>()> LevelSlots;
    // A character's recorded check byte disagreed with its own position: the game manager raises its
    // desynchronisation flag.
    std::function<void()> Desynchronise;
    // The story script's end: the in-game menu shows with its "tour" button focused.
    std::function<void()> ShowTourMenu;
    // The chat (level_chat.cpp): the game manager takes part in a network game and its connection is open;
    // a line added to the game manager's chat list; that list itself, which the panel ages and shows
    // (nullptr: no list). Empty: offline, no list, nothing is added.
    std::function<bool()> ChatConnected;
    std::function<void(const std::u16string& text, int32_t kind)> AddChatLine;
    std::function<std::vector<TChatLine>*()> ChatLines;
};

inline TLevelHooks LevelHooks;

// The camera of the level's view.
struct TLevelCamera {
    TMyRect View{0.0f, 0.0f, 0.0f, 0.0f};
    float ViewportWidth = 0.0f;
    float ViewportHeight = 0.0f;
    TMyPoint Centre{0.0f, 0.0f};
    float Zoom = 1.0f;
};

// The level as its characters see it (TWobbix::Level points here). The level keeps its header values in
// plain fields named like the character interface's queries, so it answers through this member rather than
// deriving from TWobbixWorld. It answers every query: the match questions from the match settings, the
// rain from its rain system, the input from its record, its story script and its freeze and block, the
// mouse aim from its camera (level_world.cpp holds the answers beyond the header values).
class TLevelWorld final : public TWobbixWorld {
public:
    explicit TLevelWorld(TLevel& level) : Level(level) {}

    TLevelMedia* Media() override;
    float Gravity() const override;
    bool RadialGravity() const override;
    TMyPoint GravityCentre() const override;
    float RollFactor() const override;
    float JumpFactor() const override;
    // The friction-dust switch of the header.
    bool SparksOn() const override;
    bool GlueEffectsOff() const override;
    bool NoControl() const override;
    int32_t Tick() const override;
    bool ReplayMode() const override;
    // The last step of the input record.
    int32_t ReplayLastStep() const override;
    // Stored like the level's own stage markers: the value as a float's bits.
    void TraceStage(int32_t stage, double value) override;
    TFragments* Grid() override;
    int32_t BodyCount() const override;
    TWobbix* Body(int32_t index) override;
    // Through the level's collision queries (level/collision_edges.h) over TLevel::CollisionBodies.
    bool RayCast(TWobbix* moving, TMyPoint start, TMyPoint end, float& hitX, float& hitY, TCollisionEdge*& edge,
                 TWobbix*& body) override;
    // The step knows only the two points: no second vertex (the first is passed again) and flag 0, which
    // the characters' outline test does not read.
    TWobbix* RayHitsCharacter(TWobbix* moving, TMyPoint a, TMyPoint b) override;
    TWater* FindWaterAt(TMyPoint point) override;
    // The water record's acid, friction, gravity and splash values and its level line.
    TWaterInfo WaterProperties(const TWater* water) const override;
    uint8_t NavAreaAt(TMyPoint point) const override;
    void CountJump(bool sticky) override;
    TMyPoint StartPoint(int32_t index) const override;
    const TWobbix* CameraBody() const override;
    TLevelSound* FindLevelSound(int32_t id) override;
    TBoostWorld* BoostWorld() override;
    // The level's key, its face-animation switch and its zoom (over the base zoom when that is neither 0
    // nor 1), for the characters' faces and texture detail.
    std::string LevelKey() const override;
    bool FacesMuted() const override;
    float DetailZoom() const override;
    // Passes the event with the step and the body's roster index to TLevel::EventListener.
    void ReportEvent(TGameEventKind kind, const TWobbix& body, int32_t value) override;
    // The characters' input (level_play.cpp): the level's input record, the situation of the match, who
    // steers a body by its player slot, and the key bindings of the settings.
    TInputRecord* InputRecord() override;
    TInputSituation InputSituation() const override;
    TControlOwner ControlOwner(const TWobbix& body) const override;
    const TSetup* Settings() const override;

    // level_world.cpp.
    int32_t ControlFreeze() const override;
    // From the rain system: its intensity, slipperiness and drop colour.
    float RainWetness() const override;
    float RainSlipperiness() const override;
    uint32_t RainColour() const override;
    // A spark of a sliding body into the dust system, a spray of a wet one into the splash system.
    void SpawnSpark(float x, float y, float vx, float vy, float size) override;
    void SpawnRainSpray(float x, float y, float vx, float vy) override;
    TTutorialKeys* Tutorial() override;
    // Raises the game manager's desynchronisation flag (LevelHooks.Desynchronise).
    void ReportDesync() override;
    // The catch-up rule of the match settings.
    float RollHandicap(const TWobbix& body) const override;
    int32_t MatchMode() const override;
    // The carriable flag of the body's team, when its spline object has a mesh.
    bool TeamFlagCentre(const TWobbix& body, TMyPoint& centre) override;
    // The match settings' level while a match or a replay runs.
    int32_t MatchLevelNumber() const override;
    // The split-screen viewport of the body's player and the main plane's view of it; the level's camera is
    // placed on the body.
    bool MouseAimView(const TWobbix& body, TViewportRect& viewport, TMyRect& viewRect) override;
    TMyPoint MousePoint() const override;
    std::u16string JumpHintText() const override;
    std::u16string BrakeHintText() const override;
    // The camera zones and the computer players' targets are the level's boosts.
    TBoosts* LevelBoosts() override;
    float CameraZoomFactor() const override;
    // The level's camera is placed on the body; the view spans the body's view size.
    bool CameraView(const TWobbix& body, TMyRect& view) override;
    // The rest of the navigation map's answers (Navigation); without a map those of an empty one.
    bool NavInsideGrid(TMyPoint point) const override;
    bool NavDirections(TMyPoint from, TMyPoint to, TAI_Link& link) override;
    bool NavInAreaDirection(uint8_t area, TMyPoint from, TMyPoint to) override;
    void NavChooseFleeLink(TWobbix& body) override;
    float NavPathLength(TMyPoint from, TMyPoint to) override;

    TLevel& Level;

private:
    // The character whose collision adapter the level's queries returned; nullptr for none.
    TWobbix* OwnerOf(const TCollisionBody* body) const;
};

// The level as its boosts see it (TBoosts::World of the level's list; the characters' lists reach it through
// TLevelWorld::BoostWorld). The match questions come from the match settings, the sounds go to the sound
// manager, the announcer to the level's cues. The answers the step computes with are the same on every peer;
// the local-human questions and the screen place of a character only choose what this machine shows and plays
// (level_boosts.cpp).
class TLevelBoostWorld final : public TBoostWorld {
public:
    explicit TLevelBoostWorld(TLevel& level) : Level(level) {}

    int32_t Step() const override;
    int32_t MatchMode() const override;
    int32_t TeamCount() const override;
    int32_t TeamOffset() const override;
    bool Practice() const override;
    int32_t LapTarget() const override;
    int32_t CheckpointCount() const override;
    bool KeepRacingAfterFinish() const override;
    bool TeamPassing() const override;
    bool IsLocalHuman(const TWobbix& character) const override;
    const TWobbix* SoleLocalHuman() const override;
    int32_t TeamRank(int32_t team) const override;
    int32_t TeamCheckpointTotal(int32_t team) const override;
    int32_t TeamMemberCount(int32_t team) const override;
    TWobbix* TeamMember(int32_t team, int32_t member) override;
    std::string RankText(int32_t rank) const override;
    void UpdateRaceScores() override;
    void UpdateFlagScores() override;
    void OnLapCompleted(TWobbix& character) override;
    void OnFlagCaptured(TWobbix& character) override;
    int32_t InputBlock() const override;
    // The quests' part (level_quests.cpp): carrying, takes, moves and the star quest go to the level's
    // quests; the sky target is the sun point every peer computes alike.
    bool IsCarryAllowed(int32_t boostIndex) const override;
    void OnBoostTaken(int32_t boostIndex) override;
    void OnBoostMoved(int32_t boostIndex) override;
    bool HasActiveStarQuest() const override;
    void CompleteStarQuest() override;
    bool IsNearSkyTarget(TMyPoint point) const override;
    bool SkyTarget(TMyPoint& point) const override;
    bool CanExit() const override;
    TLevelSound* FindLevelSound(int32_t id) override;
    TLight* FirstFixedLight() override;
    // The rain's drop count fades to count (at most the rain's pool) over the block's fade value.
    void FadeRain(int32_t count, int32_t steps) override;
    void ShowMessageSlot(int32_t slot) override;
    // A level score hint in the highlight colours, not lifted.
    void AddScoreHint(const std::string& text, TMyPoint point, const TWobbix* follow, int32_t duration) override;
    std::u16string FlagText(TFlagText which) const override;
    void QueueNarration(const std::string& file) override;
    void PlayVoice(const std::string& file) override;
    // The character says the file over what it says now.
    void SayVoice(TWobbix& character, const std::string& file) override;
    // Nothing while the cues are muted.
    void MessageCharacters(const std::u16string& text, TWobbix* character, int32_t duration) override;
    void PlaySoundAt(const std::string& file, TMyPoint point, float pitch, TLevelSound* params) override;
    void PlaySoundFollowing(const std::string& file, TWobbix& character, float pitch, TLevelSound* params) override;
    void PlaySoundAtListener(const std::string& file) override;
    int32_t FigureFileKind(int32_t figure) const override;
    void StartTransition(int32_t kind, TMyPoint target, int32_t targetId, const std::string& targetName, int32_t delay,
                         TWobbix* character) override;
    void WarnRestart(int32_t reason) override;
    void RecordGateStep() override;
    void ChangeZoom(bool relative, int32_t rampSteps, int32_t holdSteps, float value) override;
    int32_t CharacterCount() const override;
    TWobbix* Character(int32_t index) override;
    void TweenGravityAll(bool relative, int32_t steps, float value) override;
    void TweenViewAngleAll(bool relative, int32_t steps, float value) override;
    void TravelToward(TWobbix& character, TMyPoint point, int32_t steps) override;
    // The roster's position exchange (the Buck).
    void ExchangePositions() override;
    void ForgetObject(TBoost& boost) override;
    void DeleteSplineObj(TSplineObj& object) override;
    void DeleteParticleSystem(TParticleSystem& system) override;
    void ViewportSize(int32_t& width, int32_t& height) const override;
    TMyPoint ScreenPosition(const TWobbix& character) const override;

    TLevel& Level;

private:
    // The character of a player slot; nullptr when the slot names none of the roster.
    TWobbix* SlotCharacter(int32_t slot) const;
};

// The level as its particle systems see it (TParticleSystem_Manager::Host): the grid, the roster, gravity,
// the waters, the splash system, the quests and the sounds (level_particles.cpp).
class TLevelParticleHost final : public TParticleHost {
public:
    explicit TLevelParticleHost(TLevel& level) : Level(level) {}

    const TFragments* Grid() const override;
    int32_t CharacterCount() const override;
    TWobbix* Character(int32_t index) const override;
    TWobbix* FindCarrier(const TBoost* boost) const override;
    TWobbix* FindHolder(const TBoost* boost) const override;
    bool RadialGravity() const override;
    TMyPoint GravityCentre() const override;
    bool WaterAt(TMyPoint point, TParticleSystem*& drops) override;
    TParticleSystem* Splashes() override;
    bool QuestPending(const std::string& name) const override;
    TSoundMan* Sounds() override;
    TLevelSound* FindLevelSound(int32_t id) override;
    // An emitter's text hint as a level text hint.
    // The hint on the base material without lighting.
    bool DrawHint(int32_t id) override;
    int32_t AddHint(const std::u16string& text, TMyPoint at, float scale, int32_t style, uint32_t colour,
                    int32_t holdTime) override;
    bool TeamColour(int32_t teamColour, uint32_t& colour) const override;

    TLevel& Level;
};

// The level as its quests see it (TQuests::QuestHost, level_quests.cpp): the roster, the lists, the score
// hints, the sparkle systems of the particle manager, the sun point, the sounds and the listener of the
// quest events.
class TLevelQuestHost final : public TQuestHost {
public:
    explicit TLevelQuestHost(TLevel& level) : Level(level) {}

    int32_t Step() const override;
    TWobbix* PlayerCharacter() const override;
    TWobbix* LevelBody(int32_t n) const override;
    void AddScoreHint(const std::string& text, TMyPoint point, int32_t duration) override;
    std::span<TParticleSystem* const> ParticleSystems() const override;
    std::span<const std::unique_ptr<TWind>> Winds() const override;
    TSplineAnimMan* SplineAnims() override;
    TFrmAnimMan* FrameAnims() override;
    TParticleSystem* CreateSparkles() override;
    void ReleaseSparkles(TParticleSystem* system) override;
    bool SunPoint(TMyPoint& point) const override;
    bool IsNearSkyTarget(TMyPoint point) const override;
    TMySound* FindSound(int32_t id) override;
    void Report(TQuestEventKind kind, const std::string& name) override;

    TLevel& Level;
};

// The level hands its materials, lights and frame animations down to the media engine through
// TLevelMedia, lets its layers find the objects of each kind through TLayersHost, gives its lights their
// boosts and meshes through TLightsHost, and serves its spline objects through TSplineObjHost.
//
// Ownership: the level owns every world object of the level and the managers; everything else holds plain
// pointers, which ForgetObject clears before an object is deleted and the unlink pass of the destructor
// clears before anything is freed. The particle systems in ParticleSystems belong to the particle manager.
class TLevel final : public TLevelMedia, public TLayersHost, public TLightsHost, public TSplineObjHost {
public:
    // An empty level, which becomes CurrentLevel (and CurrentLevelMedia).
    TLevel();
    // Unlinks every object first and frees them afterwards, so that no destructor meets a freed object.
    ~TLevel();
    TLevel(const TLevel&) = delete;
    TLevel& operator=(const TLevel&) = delete;

    // One simulation step.
    void PlayStep();
    // Puts the level back into its starting state: tick 0, the random generator and table reseeded with
    // 100. With replay the level plays its input record back; keepCheckpoint lets a timed restart that
    // asked for it return only the player to its checkpoint.
    void Restart(bool replay, bool keepCheckpoint);
    // Restarts the level once an armed restart timer has run out.
    void CheckRestartTimer();
    void ArmRestartTimer(int32_t steps, bool keepCheckpoint);
    // The steps recorded in the input record buffer.
    int32_t RecordedLength() const;

    // Loads a level file of the archive set by its full path. False, and the level stays empty, when the
    // archive set does not hold it. The mode is handed on to the sections that read it.
    bool LoadFromFile(const std::string& path, int32_t mode);

    // Starts a screen fade over steps steps; the command runs when it ends. A new fade replaces a running one.
    void StartFade(uint32_t fromColor, uint32_t toColor, int32_t steps, const std::string& command);
    // Starts the pre-match countdown, whose length follows the game speed.
    void StartCountdown();

    // Draws the frame; drawMenu draws the in-game menu over it.
    void RenderFrame(bool drawMenu);
    void DrawLoadingScreen(int32_t progress);
    void ShowFirstLogo();
    void UpdateChatPanel(int32_t steps);
    // Opens the chat line when a network session is connected; true when it is open.
    bool OpenChatInput();
    void CloseChatInput();
    void UpdateSounds(int32_t flickerStep);
    // Every character becomes computer-controlled.
    void SetAllBots();
    // The pointer moved to (x, y), relative to the level's viewport origin: every local player's character
    // aims at it (resume lets a mouse that keys had stopped aim again), or, while the menu is shown, every
    // character stops aiming. True while a match runs without the menu and a local human steers with the
    // mouse or the combined device.
    bool MouseControlCharacters(int32_t x, int32_t y, bool resume);

    // Reads an object-group file through the scratch group.
    bool LoadObjectFile(const std::string& name, int32_t& kind, float x, float y) override;
    // The characters' and figures' textures, the spline objects' meshes and side walks, the parts of the
    // sky and the fog that are shown, the particle systems, the waters, and the pictures of the figures
    // and frame animations the level uses.
    void MarkTexturesInUse(TTexLib& textures) override;
    // Appends a level sound with the next free id, selects it and fills it from the sample library (the
    // "no sample selected!" name and default parameters for an unknown sample).
    TLevelSound* AddLevelSound(const std::string& sampleName);
    // The counter first moves past every id in use; returns it and increments it.
    int32_t NextLevelSoundId();
    // nullptr for id 0 or when none has it.
    TLevelSound* FindLevelSound(int32_t id) const;
    void SelectLevelSound(int32_t index);
    // Every level sound back at its start position.
    void ResetLevelSounds();

    // ---- Object lists ----

    // Removes every reference to the object from the other objects of the level; called before it is
    // deleted.
    void ForgetObject(TWater* water);
    void ForgetObject(TSplineObj* object);
    void ForgetObject(TParticleSystem* system);
    void ForgetObject(TWobbix* character);
    void ForgetObject(TBoost* boost);
    void ForgetObject(TWind* wind);

    // Appends a new water and selects it.
    TWater* AddWater();
    // Makes the water's own system for its splash drops, once.
    void GiveWaterItsDrops(TWater& water);
    void SelectWater(int32_t index);
    // Appends a new spline object and selects it.
    TSplineObj* AddSplineObj();
    // Ignores an index outside the list.
    void DeleteSplineObjAt(int32_t index);
    void DeleteSplineObj(TSplineObj* object);
    int32_t IndexOfSplineObj(const TSplineObj* object) const;
    void SelectSplineObj(int32_t index);
    // A wind around the main layer's view centre, or a copy of the selected wind beside it; selected, and
    // the collision edges and grid are rebuilt.
    TWind* AddWind();
    void SelectWind(int32_t index);
    // A new drop system of the particle manager, registered for ticking, appended and selected.
    TParticleSystem* AddParticleSystem();
    // False when the system is not in the list or the manager refuses to free it.
    bool DeleteParticleSystem(TParticleSystem* system);
    void SelectParticleSystem(int32_t index);
    int32_t IndexOfParticleSystem(const TParticleSystem* system) const;

    // ---- Collision edges and world queries ----

    void BuildCollisionEdges();
    bool RayCast(float& hitX, float& hitY, float startX, float startY, float endX, float endY, TCollisionEdge*& hitEdge,
                 const TCollisionBody* moving, TCollisionBody*& hitCharacter);
    bool RayHitsCharacter(const TMyPoint& firstVertex, const TMyPoint& newPosition, const TCollisionBody* moving,
                          TCollisionBody*& hitCharacter, uint8_t flag, const TMyPoint& secondVertex);
    // The water whose surface contains the point; false (and nullptr) when none.
    bool FindWaterAt(TWater*& water, float x, float y);

    // ---- Settings and asset lists ----

    // No match and no replay runs.
    bool IsFreePlay() const;
    // The detail factor from the settings, the display size and the number of local players; then what
    // depends on it is rebuilt.
    void ApplyDetailSettings();
    void ReloadTextures();
    // Rebuilds UsedAnimations.
    void CollectUsedAnimations();
    // Appends the sample names the level will play: the take sounds, ambient sounds and voices of its boosts,
    // the four sounds of each particle system, the voices of the frame animations it uses and the samples of
    // its sound emitters, in that order.
    void CollectSampleNames(std::vector<std::string>& names);
    // Loads the samples of the levels in both slots (this level alone without a game manager), so that no
    // sound decodes while the level plays.
    void PreloadSamples();
    // Appends, without duplicates and while the list has room (capacity names), the texture names of the
    // figures in use; count is the number of names in the list.
    void CollectFigureTextures(std::vector<std::string>& names, int32_t& count, int32_t capacity);
    void CreateMenuSparkle();

    // The main layer (index 0), nullptr when the level has none.
    TLayer* MainLayer() const;
    // The first character of the roster, nullptr when there is none.
    TWobbix* FirstCharacter() const;

    // TLayersHost
    void ForEachLayerObject(TLayerObjectKind kind, const std::function<void(TLayerObject& object)>& visit) override;
    // The sky record's base colour, which layers without a colour of their own take.
    uint32_t SkyLightColour() const override;
    // TLightsHost: the boosts of the level's list, and the meshes of its spline objects, their side walks
    // and its waters.
    TLightBoost* BoostAt(int32_t index) override;
    void ForEachLitMesh(const std::function<void(TMesh& mesh, int32_t layer)>& visit) override;
    // TSplineObjHost
    bool IsLoading() const override { return Loading; }
    float LayerDepth(int32_t layer) const override;
    void DetachFromQuests(TSplineObj* object) override;
    // level_world.cpp: the zoom tween's current value (the objects scale it for their texture detail);
    // the on-screen display's pass; the followed character's race progress; the match's teams.
    float LevelZoom() const override;
    bool InOverlayPass() const override { return HudPass; }
    bool PlayerCheckpoint(int32_t& nextCheckpoint, bool& finishedLaps) const override;
    int32_t TeamCount() const override;
    int32_t TeamColourIndex(int32_t team) const override;
    uint32_t TeamColour(int32_t colourIndex) const override;

    // The play step ends here while false.
    bool Running = true;
    // The step number of the current run, 0 after a restart.
    int32_t Tick = 0;
    // The speed factor of the running match; the frame timer scales elapsed time by it.
    float GameSpeed = 0.6f;
    // Multiplies GameSpeed while a replay plays.
    float ReplaySpeed = 1.0f;
    // The step is one of every fourth, on which the level's sounds are updated.
    bool SoundStep = false;
    // Flipped once per step, 0 after a restart; half of the particle systems and the wind push on particles
    // follow it.
    uint8_t StepParity = 0;
    bool FirstStep = false;
    bool SecondStep = false;
    bool ReplayMode = false;
    // The main loop treats the level as finished and loops its replay.
    bool MatchFinished = false;
    // Steps left after a match finished; the game manager sets it, the play step counts it down.
    int32_t FinishHold = 0;
    // Steps of the match-end flash.
    int32_t FinishFlash = 0;

    // The pre-match countdown: steps left, the value of the previous step (-1 when none), the length and
    // the value from which it shows "Go".
    int32_t CountdownLeft = 0;
    int32_t CountdownPrev = -1;
    int32_t CountdownLength = 0;
    int32_t CountdownGo = 0;

    int32_t RestartTicks = 0;
    bool RestartArmed = false;
    bool RestartKeepCheckpoint = false;

    // While above 0 the characters' controls are cleared; the play step counts it down.
    int32_t InputFreeze = 0;
    // Not 0: the players' input is blocked (and Magic Gates take nobody).
    int32_t InputBlock = 0;
    // Set while the view's on-screen display is drawn: the emitters that belong to it draw only then.
    bool HudPass = false;
    // The match cues and the narrator keep silent (the tutorial's instructor speaks); every restart
    // clears it.
    bool CuesMuted = false;

    std::string FileName;
    std::string Title = "Enter level name!";
    // The upper-case file name without folder and extension, which the program compares with fixed names.
    std::string Key;
    bool Loading = false;
    // The colour the frame is cleared with (packed ARGB).
    uint32_t ClearColor = 0xFF000000u;

    // The chat line: the text being typed, whether the line is open, and the prefix put before it.
    std::u16string TypedText;
    bool ChatOpen = false;
    std::u16string ChatPrefix;
    // The widest chat line (prefix and text, in font units at scale 1) the key handling accepts; set when the
    // line opens.
    float ChatMaxWidth = 0.0f;
    static constexpr float ChatLineWidth = 2900.0f / 3.0f;
    // A menu page takes a name of at most NameMaxLength characters into TypedText; the pages set both.
    bool NameEntry = false;
    int32_t NameMaxLength = 0;
    // The cursor's drawing: no level file of the game hides the cursor, and every level draws its on-screen
    // display and the menu over its frame.
    bool HideCursor = false;
    bool MenuOverlay = true;
    // The typing sounds of the chat line and the name entries, played at the listener.
    void PlayKeySound();
    void PlayReturnKeySound();
    void PlayLineEndSound();
    void PlaySpaceKeySound();
    void PlayKeyDownSound();

    TLevelFade Fade;

    // ---- Level transitions (level_transition.cpp) ----
    // A gate or a rotation hands the game over to the level of the other slot (or loads its target there), a
    // teleport moves its character within the level. The play step counts the delay down; once the
    // transition has begun (TransitionCapture), the hand-over runs before the next step, by the frame or, when
    // no frame comes, by the main loop: the same function either way (TMDX::HandOverTransition).
    int32_t TransitionDelay = 0;
    // The hand-over is asked for.
    bool TransitionCapture = false;
    // The level arrived by a transition and is shown in a single view.
    bool TransitionCapture2 = false;
    int32_t TransitionKind = TransitionGate;
    // The ticks and length of a transition effect; no effect runs, so both stay 0.
    int32_t TransitionTime = 0;
    int32_t TransitionLength = 0;
    // The play step ends early in the step in which the delay runs out.
    bool TransitionHold = false;
    int32_t TransitionSeed = 0;
    // The file name of the level to go to; empty: the level in the other slot, restarted. Not the fade's
    // command, which has a field of its own.
    std::string TransitionTarget;
    TMyPoint TransitionPoint{0.0f, 0.0f};
    int32_t TransitionValue = 0;
    // The roster index of the character a teleport moves; -1 for none.
    int32_t TransitionCharacter = -1;
    // Starts a transition: its seed is drawn from the run-time generator (part of the step's sequence when a
    // boost starts it); with no delay it begins at once.
    void StartTransition(int32_t kind, TMyPoint targetPoint, int32_t delay, const std::string& targetName,
                         int32_t value, const TWobbix* character = nullptr);
    // The hand-over is asked for; a transition out of the level first stops the level's sounds.
    void BeginTransition();
    // The delay's countdown by the play step.
    void TransitionStep(int32_t steps);
    void CancelTransition();
    // The capture of the old and new pictures for an effect; there is no effect, so nothing happens.
    void CaptureTransition() {}
    // A teleport's hand-over: its character is put at the target point and the transition ends.
    void FinishTeleport();

    std::array<int32_t, StageTraceCount> StageTrace{};
    // TraceStage stores only while Tick does not exceed it; nothing sets it in play.
    int32_t StageTraceLimit = 0;
    // Values drawn during the restart; the game reads none of them (only the world hash does): the draws are
    // there to advance the generator to a fixed state before each reset.
    std::array<int32_t, CheckValueCount> CheckValues{};

    // Owned media services; TLevelMedia::Materials and FrameAnims point at them.
    std::unique_ptr<TMaterialMan> MaterialMan;
    std::unique_ptr<TFrmAnimMan> FrameAnimMan;
    // The current group, the scratch group that object files are read through, and the named groups.
    std::unique_ptr<TMultiSelection> Selection;
    std::unique_ptr<TMultiSelection> Selection2;
    std::unique_ptr<TMultiMultiSelection> Groups;

    std::vector<std::unique_ptr<TLevelSound>> LevelSounds;
    TLevelSound* SelectedLevelSound = nullptr;
    int32_t SelectedLevelSoundIndex = 0;
    int32_t LevelSoundIdCounter = 1;

    // ---- Level file values ----

    // The tick at which the match was decided; 0 until then.
    int32_t DecidedTick = 0;
    // The level is watched, not played (logo, menu background, cut scene).
    bool Presentation = false;
    bool PlayReplayOnLoad = false;
    std::string ReplayName;
    bool TimeRace = false;
    std::string Description;
    uint32_t LoadingDrawTime = 0;
    int32_t LoadingIconFrame = 0;
    bool FixedCamera = false;
    TMyPoint FixedCameraCentre{0.0f, 0.0f};
    bool ControlsOff = false;
    bool FaceAnimationsOff = false;
    bool SeparateBodies = false;
    float RollForceFactor = 1.0f;
    float JumpFactor = 1.0f;
    bool FallOutRestarts = false;
    float GravityFactor = 1.0f;
    bool RadialGravity = false;
    TMyPoint GravityCentre{0.0f, 0.0f};
    bool GlueEffectsOff = false;
    // Sliding characters throw friction dust.
    bool DustOn = true;
    int32_t ExitItemCount = 0;
    int32_t SlotCount = 0;
    std::array<TMyPoint, LevelSpawnPointCount> SpawnPoints{};

    // ---- Presentation ----

    float HudWidth = 0.0f;
    float HudHeight = 0.0f;
    int32_t TimeRaceLeft = 0;
    int32_t FlashStep = 0;
    int32_t FlashLevel = 0;
    // The level's time scale and camera zoom factor; 1.0 until something changes it, also before a restart.
    TTween Zoom{1.0f, 1.0f, 1.0f};
    TLevelCamera Camera;
    // The render detail factor and the detail chosen in the settings (1.0, 0.5, 0.25).
    float DetailScale = 1.0f;
    float SetupDetail = 1.0f;
    // What the sky and the fog read of the camera.
    TEffectsView EffectsView;
    std::vector<std::string> UsedAnimations;

    // ---- World objects ----

    // The character the camera follows; borrowed.
    TWobbix* Player = nullptr;
    // The roster's characters in roster order, participants first. Borrowed: the roster owns them.
    std::vector<TWobbix*> Characters;
    std::unique_ptr<TAI> Navigation;
    // The tutorial's script; every level has one, only the level "TUTORIAL" starts it.
    std::unique_ptr<TStoryScript> StoryScript;
    // An editor helper the level makes and frees and uses for nothing else.
    std::unique_ptr<TWobFigureCreator> FigureCreator;
    std::unique_ptr<TParticleSystem_Manager> ParticleManager;
    std::unique_ptr<TSplineAnimMan> SplineAnims;
    // Made in the material manager with the level.
    TMaterial* SpriteMaterial = nullptr;
    TMaterial* SpriteMaterial2 = nullptr;
    std::unique_ptr<TModusMan> Modus;
    std::unique_ptr<TBoosts> Boosts;
    std::unique_ptr<TQuests> Quests;
    // What the quests ask of the level; declared with them, the quests hold it.
    TLevelQuestHost QuestHost{*this};
    // Told of every quest started and completed and every speech played; empty: nobody listens.
    std::function<void(TQuestEventKind kind, const std::string& name)> QuestListener;
    // ---- Quests (level_quests.cpp) ----
    // The sky's sun in main-layer coordinates as the step sees it: through a camera placed on the player
    // character (the roster's first) at the base view, the same on every peer and in every view. False
    // without a sky or a player character.
    bool SunPoint(TMyPoint& point) const;
    // Every frame, in the main plane: the running quests' arrows and the arrows to the match objective.
    void DrawObjectiveArrows();
    // From the on-screen display: the sparkles along the running quests' first arrows.
    void DrawQuestSparkles();
    // The sparkles' motion while they are drawn: a generator of their own, never the simulation's.
    TRandomState SparkleRandom;
    // The step whose sparkles were last advanced, so that several views of one frame move them once.
    int32_t SparkleStep = -1;
    // Held by the particle manager.
    TParticleSystem* MenuSparkle = nullptr;
    TParticleSystem* Rain = nullptr;
    TParticleSystem* EffectParticles = nullptr;
    TParticleSystem* DustParticles = nullptr;
    // TLevelMedia::Lights points at it.
    std::unique_ptr<TLights> LightList;
    // A spline object and a water made with the level, in no list.
    std::unique_ptr<TSplineObj> DefaultSplineObj;
    std::unique_ptr<TWater> DefaultWater;
    std::unique_ptr<TAseFile> AseFile;
    std::unique_ptr<TMSky> Sky;
    std::unique_ptr<TMFog> Fog;
    std::unique_ptr<TCameraEffects> CameraEffects;
    std::unique_ptr<TMyBrush> Brush;
    std::unique_ptr<TLayers> Layers;
    // WobFont points at it while this is the newest level.
    std::unique_ptr<TWobFont> Font;
    // A second frame-animation manager; nullptr unless something installs one.
    std::unique_ptr<TFrmAnimMan> FrameAnims2;

    // The level's own emitters (read from the level file or added by object groups); the particle manager
    // owns them.
    std::vector<TParticleSystem*> ParticleSystems;
    TParticleSystem* SelectedParticleSystem = nullptr;
    int32_t SelectedParticleSystemIndex = 0;
    std::vector<std::unique_ptr<TSplineObj>> SplineObjs;
    TSplineObj* SelectedSplineObj = nullptr;
    int32_t SelectedSplineObjIndex = 0;
    std::vector<std::unique_ptr<TWater>> Waters;
    TWater* SelectedWater = nullptr;
    int32_t SelectedWaterIndex = 0;
    std::vector<std::unique_ptr<TWind>> Winds;
    TWind* SelectedWind = nullptr;
    int32_t SelectedWindIndex = 0;

    // Filled once per build; the grid and the edges' Prev/Next point into it, so nothing else pushes to it.
    std::vector<TCollisionEdge> Edges;
    std::unique_ptr<TFragments> Grid;

    // The jump counters: every jump press, and those with four or more glued vertices.
    int32_t JumpCount = 0;
    int32_t StickyJumpCount = 0;

    // What the characters' physics asks of the level.
    TLevelWorld World{*this};
    TLevelBoostWorld BoostHost{*this};
    TLevelParticleHost ParticleHost{*this};

    // The characters as the collision code sees them: their collision adapters in roster order.
    const std::vector<TCollisionBody*>& CollisionBodies() const;

    // ---- The roster (world/wobbixs_man.h) ----
    // What the roster asks of the level (level_roster.cpp); declared before the roster, which holds it.
    std::unique_ptr<TWobbixsHost> RosterHost;
    std::unique_ptr<TWobbixsMan> Wobbixs;
    std::unique_ptr<TWobbixsHost> MakeRosterHost();
    // TLayersHost: the roster draws the characters and their overlays of a layer.
    int32_t RenderCharacters(int32_t layer) override;
    bool DrawCharacterOverlays(int32_t layer) override;

    // ---- Reading the level file (level_file.cpp) ----

    // Set while any level file loads; the sample preloader consults it.
    static inline bool LevelFileLoading = false;
    // Player slots of the header's colour tables.
    static constexpr int32_t SlotColourCount = 9;
    // The reserved block after marker 1010102 keeps at most this many of its data bytes.
    static constexpr int32_t ReservedBlockKept = 18;

    // Loading after the file lookup: the header and the body from the stream, then the preparing steps.
    // FileName and Key come from the stream's file name.
    void ReadLevel(TMassFileStream& stream);
    // The header fields into the level. False when the header is cut or holds a count that the data left
    // cannot hold; the fields read before stay.
    bool ReadHeader(TMassFileStream& stream);
    // The body sections in file order; false at the first damaged section, keeping what was read before.
    bool ReadBody(TMassFileStream& stream);
    // What follows the reading: players, layers, edges, camera, lights, textures, samples, restart.
    void PrepareLoadedLevel();
    // The throttled loading-screen frame that the loader draws between sections.
    void DrawLoadingProgress();

    // The four per-slot colour tables of the header (body, team-mate, own and second colour); kept, not
    // used in play.
    std::array<std::array<uint32_t, SlotColourCount>, 4> SlotColourTables{};
    // The reserved block after marker 1010102: its flag byte and the first data bytes.
    uint8_t ReservedBlockFlag = 0;
    std::array<uint8_t, ReservedBlockKept> ReservedBlockBytes{};
    int32_t ReservedBlockLength = 0;

    // ---- The play step, restart and level sounds (level_play.cpp) ----
    // Logo timeline (level_logo.cpp): on the logo level, the music starts and the fade to the menu level runs
    // at fixed steps; SkipLogo starts that fade at once (after the logo's first 20 steps, unless a fade runs)
    // and starts the music when it is not playing yet.
    void UpdateLogo();
    void SkipLogo();
    // Covers the view with the fade colour (or the whole colour while a level swap is queued).
    void DrawFade();
    // The captions of the tutorial and the logo level in their step windows; the last one fades out.
    int32_t CaptionAlpha = 0;
    std::u16string LastCaption;
    // The web address the logo level shows; the product's setting (TSetup::WebAddress) when there is one.
    std::u16string LogoWebAddress() const;
    // The loading screen drawn eleven times 20 ms apart, fading in or out.
    void FadeLoadingScreen(bool fadeIn);
    // The visible rectangle, grown on every side by its width plus its height, filled with the colour.
    void FillScreen(uint32_t color);
    // A texture lit by the level lights, scaled to cover width x height pixels; nothing without a texture
    // or for one without size.
    void DrawSpriteSized(TMyTexture* texture, TMyPoint point, bool centred, uint32_t color, float width, float height);
    // The quit splash: fades in, holds and fades out at its own size.
    void ShowQuitSplash();

    // The control and check bytes of every step of the current run. RecordedLength() is its length.
    TInputRecordBuffer InputRecord;
    // Reads a replay of "Wzvs\" into the lobby and match settings and the input record (level/replay.h);
    // a missing or damaged file changes nothing.
    TReplayLoad LoadReplay(const std::string& name);
    // Skips the countdown: its length follows the game speed, nothing is left of it.
    void NoCountdown();
    // A magic gate's effect has run out (timed false), or a timed restart is 150 steps away (timed true,
    // which does nothing further).
    void WarnRestart(bool timed);
    // The keep-checkpoint return of a timed restart: false when no taken checkpoint has a spline object.
    bool ReturnToCheckpoint();
    // One particle of a burst water body into the splash system (level_particles.cpp).
    void AddSplashParticle(const TSplashParticle& splash);
    // Drop particles that carry a boost apply it to the first character they lie in, and go.
    void TakeDrops();
    // The exit may be taken: enough items carried, all quests done, as required. The third flag has no effect.
    bool CanExit(bool requireItems, bool requireQuests, bool unused) const;

    // Two message slots, shown on request from boosts: a request fades a slot in, its absence fades it out.
    // Nothing draws them.
    struct TMessageSlot {
        bool ShowRequested = false;
        int32_t Alpha = 0;
        TMyPoint Position{0.0f, 0.0f};
    };
    std::array<TMessageSlot, 2> MessageSlots{};
    // A slot outside 0..1 is ignored.
    void ShowMessageSlot(int32_t slot);
    void ResetMessageSlotRequests();
    void UpdateMessageSlots();
    // Both slots hidden at once.
    void ClearMessageSlots();

    // What a cue did: a sound started at the listener, a voice played at once, a narration queued, a queued
    // narration started, a whistle blown, a message shown over a character.
    enum class TCueKind { Sound, Voice, Narration, NarrationStart, Whistle, Message };
    struct TCue {
        TCueKind Kind = TCueKind::Sound;
        // The sample name; for a message its text in UTF-8.
        std::string Name;
        // A message's character, as its index in the roster.
        int32_t Character = -1;
    };
    // Told of every cue as it happens, after it is played, queued or shown (also when this machine has no
    // sound); empty: nobody listens.
    std::function<void(const TCue& cue)> CueListener;

    // Told of every match event of the run (pickups, laps, captures, effects, deaths); empty: nobody listens.
    std::function<void(const TGameEvent& event)> EventListener;
    // The countdown's cues that fall in the range this step passed; the match-type announcement.
    void CountdownCues();
    void AnnounceMatchType();
    void FireCue(TCueKind kind, const std::string& file);
    // The winds' stage of the play step.
    void StepWinds();
    // The winds that push particles blow the level's placed emitters (steps of parity 1).
    void PushParticlesByWinds();

    // ---- Cues and the narrator (level_cues.cpp) ----
    // The narrator: the voices wait in the queue and play one after another, with a pause between them.
    struct TNarrationQueue {
        static constexpr int32_t Capacity = 100;
        // The highest team lap count the lap cue has announced.
        int32_t LapCounter = 0;
        // The first Count entries are queued; entry 0 plays next.
        std::array<std::string, Capacity> Entries{};
        int32_t Count = 0;
        // The id of the narration now playing; 0 when none.
        int32_t CurrentSound = 0;
        // Steps to wait before the next entry starts.
        int32_t Pause = 0;
    };
    // The leading team's score at the last leader cue.
    int32_t LastLeaderScore = 0;
    TNarrationQueue NarrationQueue;
    // Appends to the queue while the narrator setting is on, a match runs and the cues are not muted; a full
    // queue drops the name.
    void QueueNarration(const std::string& file);
    // Plays the voice at once at the listener, outside the queue; nothing when the sample is unknown or
    // the sound is off.
    void PlayVoice(const std::string& file);
    // Kinds 1 to 4: the whistle, its double, the long one and the end; any other kind blows none.
    void PlayWhistle(int32_t kind);
    // The text over the character, or over every character of the roster for nullptr, then the whistle of
    // the kind (-1: none); nothing while the cues are muted. The message shows for its usual 300 steps unless
    // steps (the boosts' own durations) says otherwise.
    void MessageCharacters(const std::u16string& text, int32_t whistle, TWobbix* character, int32_t steps = 0);
    // The lap cue when a character completes a lap; the capture cue when it scores a flag.
    void OnLapCompleted(TWobbix& character);
    void OnFlagCaptured(TWobbix& character);
    // Starts a one-shot heard whole wherever the camera looks: at the listener, which it follows, with both
    // ranges 10000. A detached sound is not the level's and outlives a level change. The sound's id; 0 when the
    // sample is unknown or the sound is off.
    static int32_t PlayAtListener(const std::string& name, float pitch, float volume, bool detached);
    // The clicks of the menus: they outlive a level change.
    void PlayMenuTickSound();
    void PlayMenuScrollSound();
    void PlayMenuDenySound();
    // The narrator's step: the queue plays its next entry once the one before has ended and its pause is over.
    void UpdateNarration();
    // The leader's cue at the end of every play step.
    void AnnounceLeader();
    // Every restart: no leader score, no lap announced, an empty queue, nothing playing, cues on.
    void ResetCues();
    // The queue empties; what plays goes on.
    void ClearNarrationQueue();

    // ---- Floating hints (level_hints.cpp) ----
    std::vector<TScoreHint> ScoreHints;
    std::vector<TXHint> XHints;
    int32_t XHintCounter = 0;
    // A score hint with age 0; nothing on a time-race level. attach may be nullptr.
    void AddScoreHint(const std::string& text, TMyPoint point, int32_t duration, const TWobbix* attach,
                      uint32_t topColor, uint32_t bottomColor, float lift);
    void AgeScoreHints(int32_t steps);
    // A text hint with the next id, which it returns.
    int32_t AddXHint(const std::u16string& text, TMyPoint point, int32_t holdLength, uint32_t color, uint8_t flag,
                     float scale);
    void AgeXHints(int32_t steps);
    // Draws every text hint with the id; false when none has it (it has expired).
    bool DrawXHint(int32_t id);
    // The score hints, the text hints and the text-hint id counter emptied.
    void ClearHints();
    // The loading line centred low on a frame of its own, while a transition loads its target level.
    void DrawCenterMessage();
    // The point lies within 20 units of the sky's sun, seen from the main layer.
    bool IsNearSkyTarget(TMyPoint point) const;
    // The overlays of each view's frame, in main-layer coordinates or the HUD space as they say.
    void DrawScoreHints();
    void DrawCaptions();
    void DrawMouseAim();
    void DrawCharacterFlash();
    void DrawMatchEndFlash();
    // The visible rectangle lit with grey of that brightness (the flashes' fill); nothing for 0.
    void DrawFlash(int32_t brightness);
    // Bit i (players 0 .. 7) set when the character of player slot i stands at an odd whole x; the network's
    // periodic comparison of the peers' worlds (level_overlay.cpp).
    uint8_t SyncBits() const;

    // ---- The on-screen display and the chat panel (level_hud.cpp, level_chat.cpp) ----
    // The pressed direction keys of the followed character, around it in main-layer coordinates.
    void DrawControllerHints();
    // In modes 1 and 2 of the followed character: every other character's tag, then its own on top.
    void DrawNameTags();
    void DrawNameTag(TWobbix& character, const TMultiPlayer& slot);
    // The HUD of the current view in the menu's layout units: countdown, captions, match HUD, frame.
    void DrawViewportHUD();
    void DrawMatchHUD();
    // The followed character's message in a box near the bottom of the view.
    void DrawCharacterMessage();
    // The score table: in play at (0, 20) for modes 0 and 1; for the results page with results set.
    void DrawScoreboard(float x, float y, bool centred, bool results);
    // The rows and columns of the score table; false when none shows (a time race, practice, no settings).
    bool MeasureScoreboard(bool results, TScoreboardLayout& layout);
    // The title of the table in play: the mode's name, its target and unit.
    void ScoreboardTitle(std::u16string& title) const;
    void DrawViewportFrame();
    void DrawPracticeCaption();
    // A small vertical bar, green when full, red toward empty; the fraction is kept within 0.1 .. 1.
    void DrawGauge(TMyPoint point, float fraction);
    // The sprite operations of the HUD and the results page, in HUD units, unlit on the first material.
    void DrawSpritePart(TMyTexture* texture, TMyPoint point, float scaleX, float scaleY, float angle, uint32_t color,
                        bool centred, float widthFraction, float heightFraction);
    // As DrawSpritePart; also the drawn size in whole pixels (0 when nothing was drawn).
    void DrawSpritePartEx(TMyTexture* texture, TMyPoint point, float scaleX, float scaleY, float angle, uint32_t color,
                          bool centred, float widthFraction, float heightFraction, int32_t& drawnWidth,
                          int32_t& drawnHeight);
    void DrawScorePanel(float x, float y, float width, float height, float rowHeight, uint32_t color);
    void DrawColumnRule(float x, float y, float length);
    void DrawRowRule(float x, float y, float length);
    void DrawStrikeLine(float x, float y, uint32_t color, float length);
    void DrawHighlightBar(float x, float y, float width, uint32_t color);
    // The traffic light of the countdown in the current view.
    void DrawCountdown();
    // The countdown passed the value in this step.
    bool CountdownPassed(int32_t value) const;
    // "_" for 51 of every 80 menu frames, else empty.
    std::u16string GetCursorBlink() const;
    void DrawChatPanel();
    // The chat panel slides toward where its visible lines put it; its top lies at the screen's bottom plus
    // the current offset. It starts out of view, where it slides to when nothing is left to show.
    static constexpr float ChatHiddenOffset = 3.0f;
    float ChatTargetOffset = ChatHiddenOffset;
    float ChatOffset = ChatHiddenOffset;
    // The textures above, found again when the texture library changes.
    THudTextures HudTextures;
    // Kept between frames, so that building a text does not allocate each frame.
    std::u16string HudText;
    TScoreboardLayout HudScoreboard;
    const THudTextures& FindHudTextures();

    // ---- The frame, the camera and the loading screen (level_render.cpp) ----

    // What the frame asks of the game manager and the menu, which live above the level; the game manager
    // installs them. An empty hook answers as a program without them: not paused, no menu, offline, the
    // followed character kept, the monotonic clock and real sleeps.
    struct TFrameHooks {
        std::function<bool()> Paused;
        // Draws the in-game menu over the frame.
        std::function<void()> DrawMenu;
        std::function<bool()> MenuVisible;
        // Fits the menu to the whole screen before a blocking splash.
        std::function<void()> FitMenuToScreen;
        // The character of a local player (TGameMan.PlayerCharacter); nullptr when none.
        std::function<TWobbix*(int32_t localIndex)> PlayerCharacter;
        // Places the main form's render panel (TForm1.SetRenderPanelBounds).
        std::function<void(int32_t left, int32_t top, int32_t width, int32_t height)> SetRenderPanelBounds;
        // The loading screen's questions: a network session is open, this machine decides the match, the
        // players of the match, the game manager waits for the players of a network game, the match-start
        // splash switch, and the match type (0 touch last, 1 diamonds, 2 race, 3 capture the flag).
        std::function<bool()> NetworkSession;
        std::function<bool()> IsAuthority;
        std::function<int32_t()> PlayerCount;
        std::function<bool()> WaitingForPlayers;
        std::function<bool()> MatchSplash;
        std::function<int32_t()> MatchType;
        // The system tick count in milliseconds, and a blocking wait.
        std::function<uint32_t()> TickCount;
        std::function<void(uint32_t milliseconds)> Sleep;
        // The on-screen display, the captions, the aim pointer and the chat panel: the menu's layout size
        // after fitting it to the screen (empty: 1024 x 768, read through MenuLayout), the menu's frame
        // counter (empty: 0), and the clearing of the menu's confirm and escape edges of this step when the
        // chat input opens.
        std::function<void(float& width, float& height)> MenuLayoutSize;
        std::function<int32_t()> MenuFrameCount;
        std::function<void()> ClearMenuConfirmEscape;
    };
    static inline TFrameHooks FrameHooks;
    // The menu's layout size of FrameHooks.MenuLayoutSize, 1024 x 768 without it.
    static TMyPoint MenuLayout();
    // A blocking wait through the Sleep hook, or a real sleep without one.
    static void FrameWait(uint32_t milliseconds);

    // Camera fields beside Camera: Camera.View is the main view rectangle, Camera.Centre the camera
    // centre, Camera.Zoom the camera scale (world units per pixel), Camera.ViewportWidth/Height the
    // drawn viewport in pixels.
    int32_t ScreenWidth = 0;
    int32_t ScreenHeight = 0;
    int32_t ViewportX = 0;
    int32_t ViewportY = 0;
    float ZoomBase = 1.0f;
    // Degrees; the renderer turns the 2D view by it.
    float CameraAngle = 0.0f;

    // Empty: the renderer calls it before a view.
    void BeforeRender() {}
    // Player := the local player's character, then SetCameraTarget with it.
    void FollowPlayer(int32_t localIndex);
    // Camera scale, centre and angle for the character (or for the level's viewport without one).
    void SetCameraTarget(const TWobbix* character);
    // The main view rectangle and every layer's view from the camera and the renderer's viewport.
    void UpdateView();
    void SetViewport(int32_t displayWidth, int32_t displayHeight, int32_t renderWidth, int32_t renderHeight);
    // An eased change of Zoom whose target stays within 0.5 .. 5.
    void ChangeZoom(bool relative, int32_t steps, float value, int32_t repeatCount);
    // The camera's view seen at a parallax depth; a scale of 0 or less counts as 1.
    TMyRect ViewRectAtDepth(float depth, float scale) const;
    // A point seen at a parallax depth in main-layer coordinates.
    TMyPoint MapPointFromDepth(const TMyPoint& point, float depth) const;
    TMyPoint ScalePointToLayer(const TMyPoint& point, int32_t layer) const;
    // The loading screen with its arguments: mode -1 waits for the players of a network game; immediate
    // draws without the 50 ms throttle; fade below 1 darkens the screen.
    void DrawLoadingScreen(int32_t mode, float fade, bool immediate);
    // A blocking splash: the picture fades in, holds for 3 s and fades out; fitToScreen scales it to the
    // screen, otherwise it is drawn at its own size. Nothing when the picture cannot be loaded.
    void ShowSplash(const std::string& picture, bool fitToScreen);

    // The textured screen quads: one fan of two triangles in one colour, nothing for a nil texture.
    void DrawSprite(TMyTexture* texture, TMyPoint position, float scaleX, float scaleY, float angle, uint32_t color,
                    bool centred, bool lit);
    void DrawSpriteRotated(TMyTexture* texture, TMyPoint position, float scaleX, float scaleY, float angle,
                           uint32_t color, bool centred, float percent);
    void DrawSpriteLit(TMyTexture* texture, TMyPoint position, float scaleX, float scaleY, float angle, uint32_t color,
                       int32_t blendMode, int32_t colorOp, bool lit, bool centred);

    // TLayersHost: the first light at the followed character, the fog's layer and drawing, and the level's
    // own particle systems on the main layer.
    void PlaceLightAtPlayer() override;
    bool FogLayer(int32_t& layer) const override;
    int32_t DrawFog() override;
    int32_t RenderOwnParticleSystems() override;
    void AddDrawnPrimitives(int32_t count) override { DrawnPrimitives += count; }
    // The primitives drawn in this frame.
    int32_t DrawnPrimitives = 0;

private:
    friend class TLevelWorld;
    friend class TLevelBoostWorld;
    friend class TLevelParticleHost;
    // What CollisionBodies hands out; it follows Characters.
    mutable std::vector<TCollisionBody*> CollisionBodyCache;
    void UpdateFade();
    void RunFadeCommand(const std::string& command);
    // Draws one value of the run-time generator and hands it to TraceStage.
    void StageMarker(int32_t stage);
    void TraceStage(int32_t stage, int32_t value);
    void RestartTimerStep();
};

} // namespace wx
