#include "level/level.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/main_form.h"
#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "core/setup.h"
#include "core/trace.h"
#include "level/ai.h"
#include "level/game_settings.h"
#include "level/multi_sel.h"
#include "media/ase.h"
#include "media/frm_anim.h"
#include "media/level_sounds.h"
#include "media/lights.h"
#include "media/materials.h"
#include "media/mdx.h"
#include "media/sounds.h"
#include "media/wob_font.h"
#include "tools/painter.h"
#include "world/boost.h"
#include "world/fragments.h"
#include "world/particle_system.h"
#include "world/quests.h"
#include "world/water.h"
#include "world/wind.h"

#include <algorithm>
#include <bit>
#include <cctype>

namespace wx {

namespace {

// Every restart and every peer starts its world from this seed.
constexpr uint32_t RestartSeed = 100;
constexpr int32_t CountdownStepsAtFullSpeed = 300;
constexpr int32_t DefaultCountdownLength = 300;
constexpr int32_t DefaultCountdownGo = 75;
constexpr int32_t RainCapacity = 300;

} // namespace

float MatchSpeedFactor(int32_t speedIndex) {
    Trace(TraceLevel + 0);
    int32_t index = std::clamp(speedIndex, 0, static_cast<int32_t>(MatchSpeedTable.size()) - 1);
    return MatchSpeedTable[static_cast<size_t>(index)];
}

TLevel::TLevel() {
    Trace(TraceLevel + 1);
    // Construction order matters: later objects take their materials, lights and particle systems from the
    // earlier ones.
    CurrentLevel = this;
    CurrentLevelMedia = this;
    Running = true;
    Title = "Enter level name!";
    DustOn = true;
    Navigation = std::make_unique<TAI>(this);

    RestartArmed = false;
    RestartTicks = 0;
    ReplaySpeed = 1.0f;
    GravityFactor = 1.0f;
    GameSpeed = 0.6f;
    RollForceFactor = 1.0f;
    JumpFactor = 1.0f;
    LevelSoundIdCounter = 1;
    DetailScale = 1.0f;
    SetupDetail = 1.0f;

    const float width = Setup != nullptr ? static_cast<float>(Setup->ResolutionX) : 0.0f;
    const float height = Setup != nullptr ? static_cast<float>(Setup->ResolutionY) : 0.0f;
    Camera.View = {0.0f, 0.0f, width, height};
    Camera.ViewportWidth = width;
    Camera.ViewportHeight = height;
    Camera.Centre = {width / 2.0f, height / 2.0f};
    Camera.Zoom = 1.0f;
    EffectsView.Camera.Centre = Camera.Centre;
    EffectsView.Camera.ViewportWidth = width;
    EffectsView.Camera.ViewportHeight = height;
    EffectsView.DetailScale = DetailScale;

    ParticleManager = std::make_unique<TParticleSystem_Manager>(this);
    MaterialMan = std::make_unique<TMaterialMan>();
    Materials = MaterialMan.get();
    SpriteMaterial = MaterialMan->NewMaterial();
    SpriteMaterial2 = MaterialMan->NewMaterial();
    ParticleManager->Clear();
    Modus = std::make_unique<TModusMan>(this);
    Boosts = std::make_unique<TBoosts>();
    Quests = std::make_unique<TQuests>(Boosts.get());
    CreateMenuSparkle();

    Rain = ParticleManager->CreateRain(RainCapacity);
    Rain->AdvanceEveryStep = true;
    EffectParticles = ParticleManager->CreateDrops(true);
    EffectParticles->Material->SrcBlend = MaterialInherit;
    EffectParticles->Material->DestBlend = MaterialInherit;
    EffectParticles->Material->ColorOp = MaterialInherit;
    EffectParticles->Material->Lighting = MaterialInherit;
    EffectParticles->Material->Parent = Rain->Material.get();
    EffectParticles->Emiter->EnergyLoss = 0.3f;
    DustParticles = ParticleManager->CreateDrops(false);
    TParticleSystem_Emiter& dust = *DustParticles->Emiter;
    dust.TouchProbability = 0.0f;
    dust.EnergyLoss = 0.6f;
    dust.FadeOutStep = 10;
    dust.ReservedSingle = 0.0f;

    LightList = std::make_unique<TLights>(this);
    Lights = LightList.get();
    DefaultSplineObj = std::make_unique<TSplineObj>(this, this);
    DefaultSplineObj->AddMesh();
    AseFile = std::make_unique<TAseFile>();
    Groups = std::make_unique<TMultiMultiSelection>(this);
    Selection = std::make_unique<TMultiSelection>(this);
    Selection2 = std::make_unique<TMultiSelection>(this);
    Sky = std::make_unique<TMSky>(this);
    Sky->View = &EffectsView;
    // The fog makes its first cell grid as it is created.
    Fog = std::make_unique<TMFog>(this);
    Fog->View = &EffectsView;
    CameraEffects = std::make_unique<TCameraEffects>();
    Brush = std::make_unique<TMyBrush>(this);
    Layers = std::make_unique<TLayers>(this);
    Layers->Host = this;
    Layers->Lights = LightList.get();
    LightList->Layers = Layers.get();
    DefaultWater = std::make_unique<TWater>(this);
    Font = std::make_unique<TWobFont>();
    WobFont = Font.get();
    FrameAnimMan = std::make_unique<TFrmAnimMan>(this);
    FrameAnims = FrameAnimMan.get();
}

TLevel::~TLevel() {
    Trace(TraceLevel + 2);
    // Sounds that follow a position of this level (a character's centre, an object) keep their last
    // position from here on: the objects they follow are about to go.
    if (SoundMan != nullptr) {
        SoundMan->DetachSoundPositions();
    }

    // 1. Unlink, so that no destructor below meets a reference to an object already freed.
    FrameAnimMan->ForgetObjectLinks();
    for (auto it = SplineObjs.rbegin(); it != SplineObjs.rend(); ++it) {
        (*it)->ForgetLinks();
    }
    ParticleManager->ForgetLinks();
    for (const auto& wind : Winds) {
        wind->ForgetObject();
    }
    for (const auto& sound : LevelSounds) {
        sound->ClearBoostLink();
    }
    Boosts->ForgetLinks();
    Quests->ClearLinks();
    if (FrameAnims2 != nullptr) {
        FrameAnims2->ForgetObjectLinks();
    }
    LightList->ForgetBoostLinks();

    // 2. The objects of the lists, each last first; the particle systems belong to the manager.
    SelectedSplineObj = nullptr;
    while (!SplineObjs.empty()) {
        std::unique_ptr<TSplineObj> last = std::move(SplineObjs.back());
        SplineObjs.pop_back();
        last.reset();
    }
    SelectedParticleSystem = nullptr;
    ParticleSystems.clear();
    SelectedWater = nullptr;
    while (!Waters.empty()) {
        Waters.pop_back();
    }
    SelectedWind = nullptr;
    while (!Winds.empty()) {
        Winds.pop_back();
    }
    SelectedLevelSound = nullptr;
    while (!LevelSounds.empty()) {
        LevelSounds.pop_back();
    }

    // 3. The owned objects and managers.
    Player = nullptr;
    Characters.clear();
    MenuSparkle = nullptr;
    Rain = nullptr;
    EffectParticles = nullptr;
    DustParticles = nullptr;
    ParticleManager.reset();
    Sky.reset();
    Fog.reset();
    CameraEffects.reset();
    Selection.reset();
    Selection2.reset();
    Groups.reset();
    // The grid points into the edges.
    Grid.reset();
    Edges.clear();
    DefaultSplineObj.reset();
    AseFile.reset();
    Boosts.reset();
    Quests.reset();
    Brush.reset();
    FrameAnims = nullptr;
    FrameAnimMan.reset();
    FrameAnims2.reset();
    if (Lights == LightList.get()) {
        Lights = nullptr;
    }
    LightList.reset();
    SpriteMaterial = nullptr;
    SpriteMaterial2 = nullptr;
    Materials = nullptr;
    MaterialMan.reset();
    Layers.reset();
    Navigation.reset();
    Modus.reset();
    DefaultWater.reset();
    if (WobFont == Font.get()) {
        WobFont = nullptr;
    }
    Font.reset();

    // 4. Buffers still registered under the level go with it.
    MDX.ForgetOwner(this);
    if (CurrentLevel == this) {
        CurrentLevel = nullptr;
    }
    if (CurrentLevelMedia == this) {
        CurrentLevelMedia = nullptr;
    }
}

bool TLevel::LoadObjectFile(const std::string& name, int32_t& kind, float x, float y) {
    Trace(TraceLevel + 24);
    return Selection2->LoadFile(name, kind, x, y);
}

TLevelSound* TLevel::AddLevelSound(const std::string& sampleName) {
    Trace(TraceLevel + 25);
    const int32_t id = NextLevelSoundId();
    LevelSounds.push_back(std::make_unique<TLevelSound>(this, id));
    TLevelSound* sound = LevelSounds.back().get();
    SelectedLevelSound = sound;
    SelectedLevelSoundIndex = static_cast<int32_t>(LevelSounds.size()) - 1;
    TMySample* sample = SoundMan != nullptr ? SoundMan->FindSample(sampleName) : nullptr;
    if (sample != nullptr) {
        sound->SampleName = sample->Path;
        sound->Params = sample->Params;
    } else {
        sound->SampleName = "no sample selected!";
        sound->Params = TSampleParams{};
    }
    sound->Position = Camera.Centre;
    sound->StartPosition = sound->Position;
    sound->RepeatCountdown = 0;
    return sound;
}

int32_t TLevel::NextLevelSoundId() {
    Trace(TraceLevel + 26);
    for (const auto& sound : LevelSounds) {
        if (sound->Id >= LevelSoundIdCounter) {
            LevelSoundIdCounter = sound->Id + 1;
        }
    }
    return LevelSoundIdCounter++;
}

TLevelSound* TLevel::FindLevelSound(int32_t id) const {
    Trace(TraceLevel + 27);
    if (id == 0) {
        return nullptr;
    }
    for (const auto& sound : LevelSounds) {
        if (sound->Id == id) {
            return sound.get();
        }
    }
    return nullptr;
}

void TLevel::PlayStep() {
    Trace(TraceLevel + 3);
    if (MatchSettings != nullptr) {
        GameSpeed = MatchSpeedFactor(MatchSettings->SpeedIndex);
    }
    if (ReplayMode) {
        GameSpeed *= ReplaySpeed;
    }
    if (FinishFlash > 0) {
        FinishFlash -= 1;
    }

    // Until the countdown reaches its "Go" mark the world stands still.
    if (CountdownLeft > 0) {
        CountdownPrev = CountdownLeft;
        CountdownLeft -= 1;
        // The countdown's cues come here: each fires for a value from CountdownLeft up to CountdownPrev.
        CountdownPrev = CountdownLeft;
        if (CountdownLeft > CountdownGo) {
            return;
        }
    } else {
        CountdownLeft = 0;
        CountdownPrev = -1;
    }

    UpdateFade();
    if (FinishHold > 0) {
        FinishHold -= 1;
    }

    Tick += 1;
    CurrentRandom().RandSeed = static_cast<uint32_t>(Tick);
    if (!Running) {
        return;
    }

    CurrentRandom().RandSeed = static_cast<uint32_t>(Tick);
    StageMarker(0);
    StageMarker(1);
    CurrentRandom().RandSeed = static_cast<uint32_t>(Tick);
    StepParity ^= 1;
    SoundStep = Tick % 4 == 0;
    StageMarker(2);
    CurrentRandom().RandSeed = static_cast<uint32_t>(Tick);
    for (int32_t stage = 3; stage <= 6; ++stage) {
        StageMarker(stage);
    }
    // Stage markers 7 to 16 are passed by each character inside its own step.
    for (int32_t stage = 17; stage <= 27; ++stage) {
        StageMarker(stage);
    }
    RestartTimerStep();
    StageMarker(28);
    StageMarker(29);
    SecondStep = FirstStep;
    FirstStep = false;
}

void TLevel::UpdateFade() {
    Trace(TraceLevel + 4);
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
    Trace(TraceLevel + 5);
    Fade.Active = true;
    Fade.Hold = false;
    Fade.Step = 0;
    Fade.Length = steps;
    Fade.FromColor = fromColor;
    Fade.ToColor = toColor;
    Fade.Command = command;
}

void TLevel::RunFadeCommand(const std::string& command) {
    Trace(TraceLevel + 6);
    if (command == FadeSwapLevels) {
        MainLoopCommand = SwapLevelsCommand;
    } else if (command == FadeQuit) {
        QuitRequested = true;
    }
}

void TLevel::StageMarker(int32_t stage) {
    Trace(TraceLevel + 7);
    float value = static_cast<float>(Random());
    TraceStage(stage, std::bit_cast<int32_t>(value));
}

void TLevel::TraceStage(int32_t stage, int32_t value) {
    Trace(TraceLevel + 8);
    if (stage < 0 || stage >= StageTraceCount || Tick > StageTraceLimit) {
        return;
    }
    StageTrace[static_cast<size_t>(stage)] = value;
}

void TLevel::RestartTimerStep() {
    Trace(TraceLevel + 9);
    CurrentRandom().RandSeed = static_cast<uint32_t>(Tick);
    if (RestartArmed) {
        // The warning at 150 steps left does nothing.
        RestartTicks -= 1;
    }
}

void TLevel::Restart(bool replay, bool keepCheckpoint) {
    Trace(TraceLevel + 10);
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
    if (!keepCheckpoint) {
        RestartKeepCheckpoint = false;
    }

    CountdownLeft = 0;
    CountdownPrev = -1;
    CountdownLength = DefaultCountdownLength;
    CountdownGo = DefaultCountdownGo;

    // The block runs twice, identically: the state the first round leaves is what the second resets from.
    for (int32_t round = 0; round < 2; ++round) {
        FirstStep = true;
        SecondStep = false;
        StepParity = 0;
        Tick = 0;
        ResetRandomTable();
        CurrentRandom().RandSeed = RestartSeed;
        if (replay) {
            ReplayMode = true;
        } else {
            RecordedTicks = 0;
            ReplayMode = false;
        }
        // One draw before each of the owned objects' resets fixes the random state each of them starts from.
        for (int32_t& checkValue : CheckValues) {
            int32_t draw = Random(1000);
            checkValue = draw;
        }
    }
}

void TLevel::CheckRestartTimer() {
    Trace(TraceLevel + 11);
    if (RestartArmed && RestartTicks <= 0) {
        Restart(false, true);
    }
}

void TLevel::ArmRestartTimer(int32_t steps, bool keepCheckpoint) {
    Trace(TraceLevel + 12);
    RestartArmed = true;
    RestartTicks = steps;
    RestartKeepCheckpoint = keepCheckpoint;
}

int32_t TLevel::RecordedLength() const {
    Trace(TraceLevel + 13);
    return RecordedTicks;
}

bool TLevel::LoadFromFile(const std::string& path, int32_t mode) {
    Trace(TraceLevel + 14);
    static_cast<void>(mode);
    if (!DataFileExists(path)) {
        return false;
    }
    Loading = true;
    FileName = path;
    // The sections of the file are read by the parts of the level that own them.
    TMassFileStream stream(path);
    Title = ExtractFileBaseName(path);
    Key = Title;
    std::transform(Key.begin(), Key.end(), Key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    Loading = false;
    Restart(false, false);
    return true;
}

void TLevel::StartCountdown() {
    Trace(TraceLevel + 15);
    CountdownLength = RoundInt(static_cast<double>(GameSpeed) * CountdownStepsAtFullSpeed);
    CountdownGo = CountdownLength / 4;
    CountdownLeft = CountdownLength;
    CountdownPrev = -1;
}

void TLevel::RenderFrame(bool drawMenu) {
    Trace(TraceLevel + 16);
    static_cast<void>(drawMenu);
    MDX.ClearViewport(ClearColor);
}

void TLevel::DrawLoadingScreen(int32_t progress) {
    Trace(TraceLevel + 17);
    static_cast<void>(progress);
}

void TLevel::ShowFirstLogo() {
    Trace(TraceLevel + 18);
}

void TLevel::UpdateChatPanel(int32_t steps) {
    Trace(TraceLevel + 19);
    static_cast<void>(steps);
}

bool TLevel::OpenChatInput() {
    Trace(TraceLevel + 20);
    // Opening the line needs a connected network session.
    return ChatOpen;
}

void TLevel::CloseChatInput() {
    Trace(TraceLevel + 21);
    ChatOpen = false;
    TypedText.clear();
}

void TLevel::UpdateSounds(int32_t flickerStep) {
    Trace(TraceLevel + 22);
    static_cast<void>(flickerStep);
}

void TLevel::SetAllBots() {
    Trace(TraceLevel + 23);
}

} // namespace wx
