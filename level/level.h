#pragma once
// The level: the container of one loaded level and the owner of its world, stepped in deterministic
// 10 ms steps by the main loop.
//
// The world objects, the level file's sections and the input record buffer join this object with later
// parts of the game; what is here is the timing of the play step, the restart, the screen fade and its
// end commands, the countdown, the timed restart and the chat input fields.
//
// Determinism: the play step reseeds the run-time random generator with the step number before each of
// its stages and draws one value at each stage marker, whether or not anything is stored. Every peer and
// every replay depends on exactly that sequence of draws, so the markers stay even where a stage does
// nothing yet.

#include "media/level_media.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wx {

class TFrmAnimMan;
class TLevel;
class TLevelSound;
class TMaterialMan;
class TMultiMultiSelection;
class TMultiSelection;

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

// The requests the renderer answers by capturing the picture of a level transition.
struct TLevelTransition {
    bool CaptureOutRequested = false;
    bool CaptureInRequested = false;
};

constexpr int32_t StageTraceCount = 32;
constexpr int32_t CheckValueCount = 13;

// The level hands its materials and frame animations down to the media engine through TLevelMedia.
class TLevel final : public TLevelMedia {
public:
    // An empty level, which becomes CurrentLevel (and CurrentLevelMedia).
    TLevel();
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

    // Reads an object-group file through the scratch group.
    bool LoadObjectFile(const std::string& name, int32_t& kind, float x, float y) override;
    // Appends a level sound with the next free id, selects it and fills it from the sample library (the
    // "no sample selected!" name and default parameters for an unknown sample).
    TLevelSound* AddLevelSound(const std::string& sampleName);
    // The counter first moves past every id in use; returns it and increments it.
    int32_t NextLevelSoundId();
    // nullptr for id 0 or when none has it.
    TLevelSound* FindLevelSound(int32_t id) const;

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

    // Steps in the input record buffer.
    int32_t RecordedTicks = 0;

    std::string FileName;
    std::string Title = "Enter level name!";
    // The upper-case file name without folder and extension, which the program compares with fixed names.
    std::string Key;
    bool Loading = false;
    // The level shows no menu.
    bool NoMenu = false;
    // The colour the frame is cleared with (packed ARGB).
    uint32_t ClearColor = 0xFF000000u;

    // The chat line: the text being typed, whether the line is open, and the prefix put before it.
    std::u16string TypedText;
    bool ChatOpen = false;
    std::u16string ChatPrefix;

    TLevelFade Fade;
    TLevelTransition Transition;

    std::array<int32_t, StageTraceCount> StageTrace{};
    // TraceStage stores only while Tick does not exceed it; nothing sets it in play.
    int32_t StageTraceLimit = 0;
    // Values drawn during the restart; nothing reads them, the draws advance the generator.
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
    int32_t LevelSoundIdCounter = 1;

private:
    void UpdateFade();
    void RunFadeCommand(const std::string& command);
    // Draws one value of the run-time generator and hands it to TraceStage.
    void StageMarker(int32_t stage);
    void TraceStage(int32_t stage, int32_t value);
    void RestartTimerStep();
};

} // namespace wx
