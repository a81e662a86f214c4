// The play step, the restart, the timed restart, the countdown and its cues, the level's sound update and
// the message slots.
//
// The play step is the deterministic heart of a run: every peer of a network game, every replay and every
// local match call the owned objects in exactly this order, and reseed the run-time generator with the
// step number at the same fixed points. The stage markers draw one value each whether or not anything is
// stored, so a marker removed or added here shifts every later draw of the step: they stay even where a
// stage does nothing yet. The restart reseeds the random table and the generator with 100 and draws one
// check value before each owned object's reset, twice over, so that each reset starts from a fixed random
// state.
//
// Calls into parts that are not built yet (the first character's activity tick) are marked "first cut" at their exact
// place.
//
// Nothing here that depends on this machine alone (sound, the narrator setting, the local players, the
// camera) draws from the run-time generator.

#include "level/level.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/main_form.h"
#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "core/setup.h"
#include "core/texts.h"
#include "core/trace.h"
#include "level/game_settings.h"
#include "level/replay.h"
#include "level/story_script.h"
#include "media/effects.h"
#include "media/frm_anim.h"
#include "media/layers.h"
#include "media/level_sounds.h"
#include "media/lights.h"
#include "media/mesh.h"
#include "media/sounds.h"
#include "platform/fpu.h"
#include "world/boost.h"
#include "world/particle_system.h"
#include "world/quests.h"
#include "world/spline_anim.h"
#include "world/water.h"
#include "world/wind.h"
#include "world/wobbixs_man.h"

#include <algorithm>
#include <bit>

namespace wx {

namespace {

// The trace numbers of the winds' stage.
constexpr int32_t TraceLevelWinds = TraceLevelPlay + 900;

// What the winds ask of the level: its first character and the carrier of a level boost.
class TLevelWindHost final : public TWindHost {
public:
    explicit TLevelWindHost(const TLevel& level) : Level(level) {}
    TWobbix* FirstCharacter() const override;
    TWobbix* CarrierOf(const TSplineObjBoost* boost) const override;

private:
    const TLevel& Level;
};

// Every restart and every peer starts its world from this seed.
constexpr uint32_t RestartSeed = 100;
constexpr int32_t CountdownStepsAtFullSpeed = 300;
constexpr int32_t DefaultCountdownLength = 300;
constexpr int32_t DefaultCountdownGo = 75;
// A timed restart warns this many steps before it runs.
constexpr int32_t RestartWarningSteps = 150;
constexpr int32_t TimeRaceSteps = 30000;
// The step at which the match type is announced.
constexpr int32_t MatchAnnounceTick = 120;
// Free play lets every computer player play at its best.
constexpr int32_t FreePlayBotSkill = 4;
constexpr int32_t FlashLevelHighest = 55;
constexpr int32_t FrameAnimStepMs = 10;
constexpr int32_t LightStepMs = 10;
constexpr int32_t SplineAnimStepMs = 10;
constexpr int32_t ParticleStepAmount = 20;
constexpr float CameraEffectStepSeconds = 0.01f;

// Message slots fade in and out between these, by these amounts per step.
constexpr int32_t MessageSlotOpaque = 255;
constexpr int32_t MessageSlotFadeIn = 30;
constexpr int32_t MessageSlotFadeOut = 10;
constexpr float MessageSlotRaise = 70.0f;
constexpr int32_t QuitMusicFadeMs = 300;

constexpr const char* CountdownSound = "Pinks2\\321srat1.ogg";
constexpr const char* VoiceThree = "Dubb\\Start_Three.ogg";
constexpr const char* VoiceTwo = "Dubb\\Start_Two.ogg";
constexpr const char* VoiceOne = "Dubb\\Start_One.ogg";
constexpr const char* VoiceGo = "Dubb\\Start_Go.ogg";
constexpr const char* NarrationTimeRace = "Dubb\\FinishX.ogg";
constexpr const char* NarrationTouchLast = "Dubb\\TouchLast_Chase_Start.ogg";
constexpr const char* NarrationDiamonds = "Dubb\\CollectDiamonds.ogg";
constexpr const char* NarrationFlags = "Dubb\\CTF_CaptureTheFlag.ogg";
// The match types' names, in the order of the modes.
constexpr int32_t MatchTypeTextFirst = 1105;
// The one level whose story script runs.
constexpr const char* TutorialKey = "TUTORIAL";

bool Ask(const std::function<bool()>& hook) {
    return hook ? hook() : false;
}

void Tell(const std::function<void()>& hook) {
    if (hook) {
        hook();
    }
}

void Reseed(int32_t tick) {
    CurrentRandom().RandSeed = static_cast<uint32_t>(tick);
}

// The countdown's steps follow the game speed.
int32_t CountdownLengthAtSpeed(float gameSpeed) {
    return RoundInt(static_cast<double>(gameSpeed) * CountdownStepsAtFullSpeed);
}

// The cue for step value t fires in the step whose countdown range [left, previous) holds it.
bool CueDue(int32_t t, int32_t left, int32_t previous) {
    return t >= left && t < previous;
}

} // namespace

void TLevel::PlayStep() {
    Trace(TraceLevel + 17);
    TickSteps = 1;
    const int32_t steps = TickSteps;

    if (MatchSettings != nullptr) {
        GameSpeed = MatchSpeedFactor(MatchSettings->SpeedIndex);
    }
    if (TimeRace) {
        TimeRaceLeft = std::max(TimeRaceLeft - 1, 0);
    } else {
        TimeRaceLeft = 0;
    }
    if (ReplayMode) {
        GameSpeed *= ReplaySpeed;
    }
    ResetFloatingPointMode();
    if (FinishFlash > 0) {
        FinishFlash -= 1;
    }

    // Until the countdown reaches its "Go" mark the world stands still; the cameras follow.
    if (CountdownLeft > 0) {
        if (Wobbixs != nullptr) {
            Wobbixs->UpdateCameras();
        }
        if (Ask(LevelHooks.NetworkGame) && !Ask(LevelHooks.IsAuthority)) {
            if (CountdownPrev == -1) {
                CountdownPrev = CountdownLength;
            }
            // On a dedicated server the countdown message sets what is left.
            if (!Ask(LevelHooks.ServerMode)) {
                CountdownPrev = CountdownLeft;
                CountdownLeft -= 1;
            }
        } else {
            CountdownPrev = CountdownLeft;
            CountdownLeft -= 1;
        }
        CountdownCues();
        CountdownPrev = CountdownLeft;
        if (CountdownLeft > CountdownGo) {
            return;
        }
    } else {
        CountdownLeft = 0;
        CountdownPrev = -1;
    }

    // A client runs only the steps whose input the authority has confirmed.
    const bool networkMatch = Ask(LevelHooks.NetworkGame) && Ask(LevelHooks.InMatch);
    if (networkMatch && !Ask(LevelHooks.IsAuthority)) {
        const int32_t framesAhead = LevelHooks.FramesAhead ? LevelHooks.FramesAhead() : 0;
        if (framesAhead <= 0) {
            return;
        }
    }
    if (networkMatch && Ask(LevelHooks.Desynchronised)) {
        Tell(LevelHooks.CountDesyncStep);
    }

    UpdateLogo();
    if (IsFreePlay() && Wobbixs != nullptr) {
        Wobbixs->SetBotSkillAll(FreePlayBotSkill);
    }
    // The level's zoom reaches the sounds: the pitches of samples that follow it go with it. The detail code
    // of the objects reads the same value through the level (LevelZoom).
    SoundSpeedFactor = Zoom.Current;

    // A transition's delay counts down; the step in which it runs out ends here, so that the hand-over comes
    // before anything else moves.
    if (TransitionTime > 0 || TransitionDelay > 0) {
        const bool counting = TransitionDelay > 0;
        TransitionStep(steps);
        if (TransitionTime > 0 || (TransitionHold && counting && TransitionDelay <= 0)) {
            return;
        }
    }

    UpdateFade();
    ResetMessageSlotRequests();
    if (FinishHold > 0) {
        FinishHold -= 1;
    }
    if (Tick == MatchAnnounceTick && !Presentation && Ask(LevelHooks.InMatch)) {
        AnnounceMatchType();
    }

    Tick += 1;
    Reseed(Tick);
    if (Setup != nullptr) {
        SetViewport(Setup->ResolutionX, Setup->ResolutionY, Setup->ResolutionX, Setup->ResolutionY);
    }
    if (!Running) {
        return;
    }

    StoryScript->Step();
    if (InputFreeze > 0) {
        InputFreeze -= 1;
    }
    if (TWobbix* first = FirstCharacter(); first != nullptr) {
        if (first->GuidedMoveCountdown <= 0) {
            first->ActivityTick = Tick;
        }
    }
    TweenStep(Zoom);
    if (Zoom.Hold && Zoom.HoldCount == 1) {
        ChangeZoom(false, Zoom.TotalSteps, 1.0f, 0);
    }
    Sky->Update(steps);
    Fog->Update(steps);

    Reseed(Tick);
    StageMarker(0);
    Quests->Tick(steps);
    if (SecondStep) {
        Quests->StartPending();
    }
    UpdateNarration();
    StageMarker(1);

    Reseed(Tick);
    StepParity ^= 1;
    SoundStep = Tick % 4 == 0;
    StageMarker(2);

    Reseed(Tick);
    FrameAnimMan->Update(FrameAnimStepMs * steps);
    StageMarker(3);
    Layers->UpdateColors(steps);
    StageMarker(4);
    Boosts->TickAll(steps);
    StageMarker(5);
    if (Wobbixs != nullptr) {
        Wobbixs->CheckDeaths();
    }
    StageMarker(6);
    // Each character passes stage markers 7 to 16 inside its own step.
    if (Wobbixs != nullptr) {
        Wobbixs->UpdateAll();
    }
    StageMarker(17);
    AgeScoreHints(steps);
    AgeXHints(steps);
    if (Wobbixs != nullptr) {
        Wobbixs->CheckPickups();
    }
    StageMarker(18);
    // The splash system is not in the manager's list (nothing pushes it), but its drops are touchable and
    // collected like any others, so it advances with the registered systems, as the next index.
    ParticleManager->TickAll(ParticleStepAmount, StepParity, EffectParticles);
    if (TWobbix* first = FirstCharacter(); first != nullptr) {
        Boosts->DropCarriedItem(*first);
    }
    StageMarker(19);
    TakeDrops();
    StageMarker(20);
    SplineAnims->Update(SplineAnimStepMs, StepParity);
    StageMarker(21);
    if (!FirstStep) {
        Quests->CheckCompletion();
    }
    StageMarker(22);
    StepWinds();
    StageMarker(23);
    for (const std::unique_ptr<TWater>& water : Waters) {
        water->Update(StepParity, Characters);
    }
    StageMarker(24);
    LightList->Update(LightStepMs * steps);
    StageMarker(25);
    UpdateMessageSlots();
    StageMarker(26);
    if (FlashStep != 0) {
        FlashLevel += steps * FlashStep;
        if (FlashLevel > FlashLevelHighest) {
            FlashLevel = FlashLevelHighest;
            FlashStep = -FlashStep;
        }
        if (FlashLevel <= 0) {
            FlashLevel = 0;
            FlashStep = 0;
        }
    }
    CameraEffects->Advance(static_cast<float>(steps) * CameraEffectStepSeconds);
    StageMarker(27);
    RestartTimerStep();
    StageMarker(28);
    StageMarker(29);
    SecondStep = FirstStep;
    FirstStep = false;

    Tell(LevelHooks.UpdateScores);
    AnnounceLeader();
}

void TLevel::CountdownCues() {
    Trace(TraceLevelPlay + 0);
    const int32_t length = CountdownLength;
    const int32_t left = CountdownLeft;
    const int32_t previous = CountdownPrev;
    if (CueDue(length - 2, left, previous)) {
        FireCue(TCueKind::Sound, CountdownSound);
    }
    // Without settings the narrator keeps its default, on.
    if (Setup != nullptr && !Setup->Narrator) {
        return;
    }
    if (CueDue(length - 1, left, previous)) {
        FireCue(TCueKind::Voice, VoiceThree);
    }
    if (CueDue(3 * length / 4 - 1, left, previous)) {
        FireCue(TCueKind::Voice, VoiceTwo);
    }
    if (CueDue(2 * length / 4 - 1, left, previous)) {
        FireCue(TCueKind::Voice, VoiceOne);
    }
    if (CueDue(CountdownGo + 10, left, previous)) {
        FireCue(TCueKind::Narration, VoiceGo);
    }
}

void TLevel::AnnounceMatchType() {
    Trace(TraceLevelPlay + 1);
    if (TimeRace) {
        FireCue(TCueKind::Narration, NarrationTimeRace);
        return;
    }
    // Each match type is named over every character: texts 1105 to 1108.
    const int32_t mode = MatchSettings != nullptr ? MatchSettings->Mode : ModeTouchLast;
    switch (mode) {
    case ModeTouchLast:
        FireCue(TCueKind::Narration, NarrationTouchLast);
        break;
    case ModeDiamonds:
        FireCue(TCueKind::Narration, NarrationDiamonds);
        break;
    case ModeFlags:
        FireCue(TCueKind::Narration, NarrationFlags);
        break;
    default:
        break;
    }
    if (mode >= ModeTouchLast && mode <= ModeFlags) {
        MessageCharacters(LanguageTexts[static_cast<size_t>(MatchTypeTextFirst + mode)], -1, nullptr);
    }
}

void TLevel::FireCue(TCueKind kind, const std::string& file) {
    Trace(TraceLevelPlay + 2);
    switch (kind) {
    case TCueKind::Voice:
        PlayVoice(file);
        break;
    case TCueKind::Narration:
        QueueNarration(file);
        break;
    default:
        if (SoundMan != nullptr) {
            if (TMySound* sound = SoundMan->NewSoundByName(file)) {
                sound->Position = SoundMan->MainListener;
                sound->Play();
            }
        }
        if (CueListener) {
            CueListener({TCueKind::Sound, file, -1});
        }
        break;
    }
}

void TLevel::PlayVoice(const std::string& file) {
    Trace(TraceLevelPlay + 3);
    // Voices that must not wait for the narrator (the countdown, the finish): at once, heard whole.
    PlayAtListener(file, 1.0f, 1.0f, false);
    if (CueListener) {
        CueListener({TCueKind::Voice, file, -1});
    }
}

void TLevel::QueueNarration(const std::string& file) {
    Trace(TraceLevelPlay + 4);
    // The narrator setting of a program without settings is its default, on.
    const bool narrator = Setup == nullptr || Setup->Narrator;
    if (!narrator || !Ask(LevelHooks.InMatch) || CuesMuted) {
        return;
    }
    TNarrationQueue& queue = NarrationQueue;
    // A full queue drops the new name.
    if (queue.Count >= TNarrationQueue::Capacity) {
        return;
    }
    queue.Entries[static_cast<size_t>(queue.Count)] = file;
    queue.Count += 1;
    if (CueListener) {
        CueListener({TCueKind::Narration, file, -1});
    }
}

void TLevel::StepWinds() {
    Trace(TraceLevelPlay + 5);
    const TLevelWindHost host(*this);
    for (const std::unique_ptr<TWind>& wind : Winds) {
        wind->FollowCarrier(host);
    }
    // A carried wind's slide lasts the one step it pushed in.
    for (TWobbix* character : Characters) {
        character->ForceSlide = false;
    }
    for (TWobbix* character : Characters) {
        character->InWind = false;
        character->ApplyWinds(host);
    }
    if (StepParity == 1) {
        PushParticlesByWinds();
    }
    for (const std::unique_ptr<TWind>& wind : Winds) {
        wind->UpdateSwitch(host);
    }
}

void TLevel::UpdateFade() {
    Trace(TraceLevel + 18);
    if (!Fade.Active) {
        return;
    }
    Fade.Step += 1;
    if (Fade.Step <= Fade.Length) {
        return;
    }
    Fade.Step = Fade.Length;
    // The end colour stays for one more step before the command runs.
    if (!Fade.Hold) {
        Fade.Hold = true;
        return;
    }
    Fade.Active = false;
    RunFadeCommand(Fade.Command);
}

void TLevel::StartFade(uint32_t fromColor, uint32_t toColor, int32_t steps, const std::string& command) {
    Trace(TraceLevel + 19);
    Fade.Active = true;
    Fade.Hold = false;
    Fade.Step = 0;
    Fade.Length = steps;
    Fade.FromColor = fromColor;
    Fade.ToColor = toColor;
    Fade.Command = command;
}

void TLevel::RunFadeCommand(const std::string& command) {
    Trace(TraceLevel + 20);
    if (command == FadeSwapLevels) {
        MainLoopCommand = SwapLevelsCommand;
    } else if (command == FadeQuit) {
        // The music fades while the splash shows; the next tick closes the program.
        if (SoundMan != nullptr) {
            SoundMan->FadeOutMusic(QuitMusicFadeMs);
        }
        ShowQuitSplash();
        QuitRequested = true;
    } else if (command == FadeFinishPractice) {
        Tell(LevelHooks.FinishPractice);
    }
}

void TLevel::StageMarker(int32_t stage) {
    Trace(TraceLevel + 21);
    const auto value = static_cast<float>(Random());
    TraceStage(stage, std::bit_cast<int32_t>(value));
}

void TLevel::TraceStage(int32_t stage, int32_t value) {
    Trace(TraceLevel + 22);
    if (stage < 0 || stage >= StageTraceCount || Tick > StageTraceLimit) {
        return;
    }
    StageTrace[static_cast<size_t>(stage)] = value;
}

void TLevel::RestartTimerStep() {
    Trace(TraceLevel + 23);
    Reseed(Tick);
    if (!RestartArmed) {
        return;
    }
    if (RestartTicks > RestartWarningSteps && RestartTicks - TickSteps <= RestartWarningSteps) {
        WarnRestart(true);
    }
    RestartTicks -= TickSteps;
}

void TLevel::WarnRestart(bool timed) {
    Trace(TraceLevelPlay + 6);
    if (!timed) {
        Tell(LevelHooks.OnLevelRestart);
    }
}

void TLevel::Restart(bool replay, bool keepCheckpoint) {
    Trace(TraceLevel + 24);
    MatchFinished = replay;
    ReplaySpeed = 1.0f;
    if (MatchSettings != nullptr) {
        MatchSettings->ClearScores(replay);
    }
    FirstStep = false;
    SecondStep = false;
    FinishHold = 0;
    ForceOneStep = true;
    RestartArmed = false;
    RestartTicks = 0;
    FinishFlash = 0;
    TimeRaceLeft = TimeRace ? TimeRaceSteps : 0;
    ResetCues();
    if (!keepCheckpoint) {
        RestartKeepCheckpoint = false;
    }
    // A timed restart that keeps the checkpoint returns only the first character to the checkpoint taken
    // last, with the figure it had there; everything else runs on.
    if (RestartKeepCheckpoint && ReturnToCheckpoint()) {
        return;
    }

    CountdownLeft = 0;
    CountdownPrev = -1;
    CountdownLength = DefaultCountdownLength;
    CountdownGo = DefaultCountdownGo;

    // The block runs twice, identically: the state the first round leaves is what the second resets from.
    for (int32_t round = 0; round < 2; ++round) {
        TweenInit(Zoom, 1.0f);
        FirstStep = true;
        SecondStep = false;
        StepParity = 0;
        Tick = 0;
        ResetRandomTable();
        CurrentRandom().RandSeed = RestartSeed;
        FlashStep = 0;
        FlashLevel = 0;
        ClearHints();
        if (SoundMan != nullptr) {
            SoundMan->DetachSoundPositions();
        }
        ResetLevelSounds();
        if (replay) {
            ReplayMode = true;
        } else {
            InputRecord.Clear();
            ReplayMode = false;
        }
        ClearMessageSlots();

        // One draw before each of the owned objects' resets fixes the random state each of them starts from.
        size_t check = 0;
        const auto drawCheckValue = [&] {
            const int32_t draw = Random(1000);
            CheckValues[check++] = draw;
        };
        drawCheckValue();
        if (Wobbixs != nullptr) {
            Wobbixs->Restart();
        }
        if (const TWobbix* first = FirstCharacter(); first != nullptr) {
            Camera.Centre = {first->CenterX, first->CenterY};
        }
        drawCheckValue();
        Boosts->ResetAll();
        drawCheckValue();
        ParticleManager->RestartAll(RestartByLevel);
        // The splash system advances with the registered systems, so it starts again with them.
        if (EffectParticles != nullptr) {
            EffectParticles->Restart(RestartByLevel);
        }
        drawCheckValue();
        Layers->ResetColors();
        drawCheckValue();
        LightList->Reset();
        drawCheckValue();
        for (const std::unique_ptr<TWater>& water : Waters) {
            water->Reset();
        }
        drawCheckValue();
        for (const std::unique_ptr<TWind>& wind : Winds) {
            wind->Reset();
        }
        drawCheckValue();
        if (Rain != nullptr) {
            Rain->Restart(RestartByLevel);
        }
        drawCheckValue();
        SplineAnims->ResetAll();
        drawCheckValue();
        FrameAnimMan->ResetAll();
        drawCheckValue();
        Quests->ResetAll();
        drawCheckValue();
        drawCheckValue();
        Sky->Reset();
        Fog->Reset();
        Modus->Reset();
    }
    if (Key == TutorialKey) {
        StoryScript->Start();
    }
}

void TLevel::CheckRestartTimer() {
    Trace(TraceLevel + 25);
    if (RestartArmed && RestartTicks <= 0) {
        Restart(false, true);
    }
}

void TLevel::ArmRestartTimer(int32_t steps, bool keepCheckpoint) {
    Trace(TraceLevel + 26);
    RestartArmed = true;
    RestartTicks = steps;
    RestartKeepCheckpoint = keepCheckpoint;
}

int32_t TLevel::RecordedLength() const {
    Trace(TraceLevel + 27);
    return InputRecord.RecordedLength();
}

void TLevel::StartCountdown() {
    Trace(TraceLevel + 28);
    CountdownLength = CountdownLengthAtSpeed(GameSpeed);
    CountdownGo = CountdownLength / 4;
    CountdownLeft = CountdownLength;
    CountdownPrev = -1;
}

void TLevel::NoCountdown() {
    Trace(TraceLevelPlay + 7);
    CountdownLength = CountdownLengthAtSpeed(GameSpeed);
    CountdownGo = 0;
    CountdownLeft = 0;
    CountdownPrev = -1;
}

void TLevel::UpdateSounds(int32_t flickerStep) {
    Trace(TraceLevel + 29);
    if (SoundMan == nullptr) {
        return;
    }
    const int32_t humans = MatchSettings != nullptr ? MatchSettings->LocalHumanCount() : 0;
    SoundMan->ListenerCount = humans;
    TMyPoint listener = Camera.Centre;
    if (humans < 2) {
        if (Player != nullptr) {
            listener = {Player->CenterX, Player->CenterY};
        }
        SoundMan->ListenerCount = 1;
        SoundMan->ListenerSlots[0] = listener;
    } else {
        listener = SoundMan->ListenerSlots[0];
        const int32_t slots = std::min(humans, ListenerSlotCount);
        for (int32_t i = 0; i < slots; ++i) {
            const TMultiPlayer* player = MatchSettings->LocalPlayer(i);
            if (player == nullptr || player->CharacterIndex < 0 ||
                static_cast<size_t>(player->CharacterIndex) >= Characters.size()) {
                continue;
            }
            const TWobbix* character = Characters[static_cast<size_t>(player->CharacterIndex)];
            SoundMan->ListenerSlots[static_cast<size_t>(i)] = {character->CenterX, character->CenterY};
        }
    }
    for (const std::unique_ptr<TLevelSound>& sound : LevelSounds) {
        sound->Update();
    }
    Modus->Update();
    SoundMan->Update(listener, flickerStep);
}

void TLevel::TakeDrops() {
    Trace(TraceLevelPlay + 8);
    TWobbix* first = FirstCharacter();
    if (first == nullptr || first->Mesh == nullptr || ParticleManager == nullptr) {
        return;
    }
    // A drop of an emitter that carries a boost gives the boost to the first character when it lies inside
    // the character's mesh, and goes.
    for (size_t i = 0; i < ParticleSystems.size(); ++i) {
        TParticleSystem* system = ParticleSystems[i];
        TBoost* boost = system->Emiter != nullptr ? system->Emiter->Boost : nullptr;
        TParticle* particle = boost != nullptr ? system->LiveHead : nullptr;
        while (particle != nullptr) {
            if (!CellHitTest(*first->Mesh, particle->Position)) {
                particle = particle->Next;
                continue;
            }
            const TMyPoint at = particle->Position;
            particle = system->ReleaseParticle(particle);
            Boosts->ApplyBoost(*boost, *first, true, &at);
            // A boost may delete emitters when it acts: the walk ends with a system that has gone.
            if (i >= ParticleSystems.size() || ParticleSystems[i] != system) {
                break;
            }
        }
    }
}

bool TLevel::CanExit(bool requireItems, bool requireQuests, bool unused) const {
    Trace(TraceLevelPlay + 9);
    static_cast<void>(unused);
    const TWobbix* first = FirstCharacter();
    if (requireItems && first != nullptr) {
        const int32_t carried = first->Boosts != nullptr ? first->Boosts->CarriedCount() : 0;
        if (carried < ExitItemCount) {
            return false;
        }
    }
    if (requireQuests && !Quests->AllRequiredDone()) {
        return false;
    }
    return true;
}

void TLevel::ShowMessageSlot(int32_t slot) {
    Trace(TraceLevelPlay + 10);
    if (slot < 0 || slot >= static_cast<int32_t>(MessageSlots.size())) {
        return;
    }
    TMessageSlot& shown = MessageSlots[static_cast<size_t>(slot)];
    shown.ShowRequested = true;
    const float width = Setup != nullptr ? static_cast<float>(Setup->ResolutionX) : Camera.ViewportWidth;
    const float height = Setup != nullptr ? static_cast<float>(Setup->ResolutionY) : Camera.ViewportHeight;
    shown.Position = {width / 2.0f, height / 2.0f - MessageSlotRaise};
}

void TLevel::ResetMessageSlotRequests() {
    Trace(TraceLevelPlay + 11);
    for (TMessageSlot& slot : MessageSlots) {
        slot.ShowRequested = false;
    }
}

void TLevel::UpdateMessageSlots() {
    Trace(TraceLevelPlay + 12);
    for (TMessageSlot& slot : MessageSlots) {
        if (slot.ShowRequested) {
            slot.Alpha = std::min(slot.Alpha + MessageSlotFadeIn, MessageSlotOpaque);
        } else {
            slot.Alpha = std::max(slot.Alpha - MessageSlotFadeOut, 0);
        }
    }
}

void TLevel::ClearMessageSlots() {
    Trace(TraceLevelPlay + 13);
    for (TMessageSlot& slot : MessageSlots) {
        slot.ShowRequested = false;
        slot.Alpha = 0;
    }
}

TReplayLoad TLevel::LoadReplay(const std::string& name) {
    Trace(TraceLevelPlay + 14);
    if (LobbySettings == nullptr || MatchSettings == nullptr) {
        return TReplayLoad::Missing;
    }
    const TSettingsRecordReader readSettings = [](TMassFileStream& stream, TGameSettings& settings) {
        return settings.LoadFromStream(stream);
    };
    return wx::LoadReplay(name, readSettings, *LobbySettings, *MatchSettings, InputRecord, DecidedTick);
}

bool TLevel::ReturnToCheckpoint() {
    Trace(TraceLevelPlay + 15);
    TBoost* checkpoint = Boosts->FindLastTakenCheckpoint();
    if (checkpoint == nullptr || checkpoint->Object == nullptr || Wobbixs == nullptr) {
        return false;
    }
    Wobbixs->Restart();
    TWobbix* first = FirstCharacter();
    if (first == nullptr) {
        return true;
    }
    first->SetFigure(checkpoint->LastTakeFigure());
    first->Morph(true);
    if (checkpoint->Object->Meshes == nullptr) {
        return true;
    }
    const TMyPoint origin = checkpoint->Object->Meshes->GetOrigin();
    first->PlaceAt(false, origin.X, origin.Y);
    return true;
}

// ---- What the characters ask of the level about their input ----

TInputRecord* TLevelWorld::InputRecord() {
    return &Level.InputRecord;
}

TInputSituation TLevelWorld::InputSituation() const {
    TInputSituation situation;
    situation.NetworkHostInMatch = Ask(LevelHooks.NetworkHostInMatch);
    situation.ReplayOrFollower = Level.ReplayMode || Ask(LevelHooks.NetworkSlave);
    situation.DedicatedServerGame = Ask(LevelHooks.ServerMode);
    situation.NoInputOption = Level.ControlsOff;
    situation.InputFreeze = Level.InputFreeze;
    situation.InputBlock = Level.InputBlock;
    situation.Step = Level.Tick;
    situation.MenuVisible = Ask(LevelHooks.MenuVisible);
    return situation;
}

TControlOwner TLevelWorld::ControlOwner(const TWobbix& body) const {
    TControlOwner owner;
    const auto* slot = static_cast<const TMultiPlayer*>(body.PlayerSlot);
    owner.HasPlayerSlot = slot != nullptr;
    owner.ComputerPlayer = body.Bot;
    owner.LocalSlot = slot != nullptr && slot->IsLocal;
    owner.HumanIndex = slot != nullptr ? slot->SplitIndex : 0;
    return owner;
}

const TSetup* TLevelWorld::Settings() const {
    return Setup;
}

void TLevel::PushParticlesByWinds() {
    Trace(TraceLevelWinds + 0);
    // Only the placed emitters are in ParticleSystems: the rain, the splashes, the dust and the waters'
    // drops are never blown.
    for (const std::unique_ptr<TWind>& wind : Winds) {
        if (!wind->PushesParticles) {
            continue;
        }
        for (TParticleSystem* system : ParticleSystems) {
            if (system->WindFactor == 0.0f) {
                continue;
            }
            const TParticleSystem_Emiter& emitter = *system->Emiter;
            if (emitter.OwnWindOnly && emitter.Wind != wind.get() && !wind->FollowsCarrier) {
                continue;
            }
            if (wind->FollowsCarrier && !emitter.CarriedWindsPush) {
                continue;
            }
            if (wind->FollowsCarrier && system->ZoneGusts) {
                wind->PushParticlesWithGusts(system->LiveHead, system->Zone, system->WindFactor);
            } else {
                wind->PushParticles(system->LiveHead, system->WindFactor);
            }
        }
    }
}

TWobbix* TLevelWindHost::FirstCharacter() const {
    Trace(TraceLevelWinds + 1);
    return Level.FirstCharacter();
}

TWobbix* TLevelWindHost::CarrierOf(const TSplineObjBoost* boost) const {
    Trace(TraceLevelWinds + 2);
    const auto* levelBoost = dynamic_cast<const TBoost*>(boost);
    return levelBoost != nullptr && Level.Wobbixs != nullptr ? Level.Wobbixs->FindCarrier(levelBoost) : nullptr;
}

} // namespace wx
