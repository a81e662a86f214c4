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
#include "level/story_script.h"
#include "media/ase.h"
#include "media/frm_anim.h"
#include "media/level_sounds.h"
#include "media/lights.h"
#include "media/materials.h"
#include "media/mdx.h"
#include "media/sounds.h"
#include "media/tex_lib.h"
#include "media/wob_font.h"
#include "tools/painter.h"
#include "world/boost.h"
#include "world/fragments.h"
#include "world/particle_system.h"
#include "world/quests.h"
#include "world/spline_anim.h"
#include "world/water.h"
#include "world/wind.h"
#include "world/wobbix.h"
#include "world/wobbixs_man.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>

namespace wx {

namespace {

constexpr int32_t RainCapacity = 300;
// The typing clicks are heard at full volume up to this distance, so at the listener always.
constexpr float TypingSoundRange = 10000.0f;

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
    StoryScript = std::make_unique<TStoryScript>(*this);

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
    // The zoom at rest, as every restart sets it: the objects of a level drawn before its first restart
    // read it for their texture detail.
    TweenInit(Zoom, 1.0f);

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
    ParticleManager->Host = &ParticleHost;
    ParticleManager->TexLib = TexLib;
    SplineAnims = std::make_unique<TSplineAnimMan>();
    MaterialMan = std::make_unique<TMaterialMan>();
    Materials = MaterialMan.get();
    SpriteMaterial = MaterialMan->NewMaterial();
    SpriteMaterial2 = MaterialMan->NewMaterial();
    ParticleManager->Clear();
    Modus = std::make_unique<TModusMan>(this);
    // A beat layer for a team plays once for each character of that team that takes part.
    Modus->TeamMemberCount = [this](int32_t team) {
        return static_cast<int32_t>(std::count_if(Characters.begin(), Characters.end(), [team](const TWobbix* body) {
            return body != nullptr && body->Participant && body->Team == team;
        }));
    };
    Boosts = std::make_unique<TBoosts>();
    Boosts->World = &BoostHost;
    Quests = std::make_unique<TQuests>(Boosts.get(), &QuestHost);
    CreateMenuSparkle();

    // The rain advances on alternate steps like the other systems; the level draws it itself.
    Rain = ParticleManager->CreateRain(RainCapacity);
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
    // The level file's lights link to the level's boosts and are placed in the cells of its meshes.
    LightList->Host = this;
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
    FigureCreator = std::make_unique<TWobFigureCreator>();
    Brush = std::make_unique<TMyBrush>(this);
    Layers = std::make_unique<TLayers>(this);
    Layers->Host = this;
    Layers->Lights = LightList.get();
    LightList->Layers = Layers.get();
    DefaultWater = std::make_unique<TWater>(this);
    Font = std::make_unique<TWobFont>();
    // Every text of the level is measured and drawn with these glyphs.
    if (TexLib != nullptr) {
        Font->LoadGlyphs(*TexLib);
    }
    WobFont = Font.get();
    FrameAnimMan = std::make_unique<TFrmAnimMan>(this);
    FrameAnims = FrameAnimMan.get();
    // Last: the characters take the level's materials and lights as they are made.
    RosterHost = MakeRosterHost();
    Wobbixs = std::make_unique<TWobbixsMan>(*RosterHost);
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
    SplineAnims->ForgetObjects();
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
    // The lights reach nothing of the level while it is taken apart.
    LightList->Host = nullptr;

    // 2. The characters first: they point at waters, boosts, materials and textures. Then the objects of
    // the lists, each last first; the particle systems belong to the manager.
    Player = nullptr;
    Characters.clear();
    Wobbixs.reset();
    RosterHost.reset();
    FigureCreator.reset();
    SplineAnims.reset();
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
    StoryScript.reset();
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
    if (SoundMan != nullptr && SoundMan->ActiveLevel == this) {
        SoundMan->ActiveLevel = nullptr;
    }
}

bool TLevel::LoadObjectFile(const std::string& name, int32_t& kind, float x, float y) {
    Trace(TraceLevel + 3);
    return Selection2->LoadFile(name, kind, x, y);
}

TLevelSound* TLevel::AddLevelSound(const std::string& sampleName) {
    Trace(TraceLevel + 4);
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
    Trace(TraceLevel + 5);
    for (const auto& sound : LevelSounds) {
        if (sound->Id >= LevelSoundIdCounter) {
            LevelSoundIdCounter = sound->Id + 1;
        }
    }
    return LevelSoundIdCounter++;
}

TLevelSound* TLevel::FindLevelSound(int32_t id) const {
    Trace(TraceLevel + 6);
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

void TLevel::CloseChatInput() {
    Trace(TraceLevel + 7);
    ChatOpen = false;
    TypedText.clear();
}

void TLevel::SetAllBots() {
    Trace(TraceLevel + 8);
    if (Wobbixs != nullptr) {
        Wobbixs->SetAllBots();
    }
}

namespace {

// A click of the typing: a one-shot at the listener, heard at full volume whatever the camera shows. The pitch
// draw comes from the sound manager's own generator: typing is local to one machine and must not move the
// simulation's random table.
void PlayTypingSound(const std::string& name, float basePitch) {
    Trace(TraceLevel + 9);
    if (SoundMan == nullptr) {
        return;
    }
    TRandomScope scope(SoundMan->OwnRandom);
    const double r = Random();
    TMySound* sound = SoundMan->NewSoundByName(name);
    if (sound == nullptr) {
        return;
    }
    sound->TrackedPosition = &SoundMan->MainListener;
    sound->Params.InnerRadius = TypingSoundRange;
    sound->Params.OuterRadius = TypingSoundRange;
    sound->FrequencyFactor = static_cast<float>(static_cast<double>(basePitch) - 0.05 * r);
    sound->Play();
}

} // namespace

void TLevel::PlayKeySound() {
    Trace(TraceLevel + 10);
    static constexpr std::array<const char*, 4> Keys{"Pinks2\\key1.ogg", "Pinks2\\key2.ogg", "Pinks2\\key3.ogg",
                                                     "Pinks2\\key4.ogg"};
    int32_t key = 0;
    if (SoundMan != nullptr) {
        TRandomScope scope(SoundMan->OwnRandom);
        key = Random(static_cast<int32_t>(Keys.size()));
    }
    PlayTypingSound(Keys[static_cast<size_t>(key)], 1.0f);
}

void TLevel::PlayReturnKeySound() {
    Trace(TraceLevel + 11);
    PlayTypingSound("Pinks2\\key_return.ogg", 1.0f);
}

void TLevel::PlayLineEndSound() {
    Trace(TraceLevel + 12);
    PlayTypingSound("Pinks2\\key_eol.ogg", 1.0f);
}

void TLevel::PlaySpaceKeySound() {
    Trace(TraceLevel + 13);
    PlayTypingSound("Pinks2\\key_space.ogg", 1.0f);
}

void TLevel::PlayKeyDownSound() {
    Trace(TraceLevel + 14);
    // Eleven times the pitch: the backspace's click is a short high tick.
    PlayTypingSound("Pinks2\\key1.ogg", 11.0f);
}

} // namespace wx
