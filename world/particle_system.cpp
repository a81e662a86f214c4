/*
 * Creates, links, restarts and frees particle systems, and fills them from level records, one
 * layout for rain and another for drop emitters. The manager owns the systems, while its second
 * list holds those that RestartAll reaches. A system owns an emitter and a player and renderer
 * chosen by its kind; the emitter points back at it and, without owning them, at an object, boost,
 * wind, character and linked system. Records are parsed into copies and applied only when
 * complete, then indices become pointers. An emitter's destructor calls its object and writes to
 * its boost, so those must outlive it unless ForgetLinks has run.
 */
#include "world/particle_system.h"

#include "core/trace.h"
#include "media/tex_lib.h"
#include "world/boost.h"
#include "world/wind.h"

#include <algorithm>
#include <array>

namespace wx {

namespace {
// The functions here use offsets 0 to 35, clear of the readers' range, which starts at 100.
constexpr int32_t TraceParticles = TraceParticleRecord;
// The record readers trace from here on.
constexpr int32_t TraceRecords = TraceParticleRecord + 100;

// Reserved bytes of the rain record and of the ends of the drop-emitter record's blocks.
constexpr int32_t RainReservedAfterMaterial = 16;
constexpr int32_t RainReservedAtEnd = 20;
// Each of the "Without" sizes is the padding that stands in for a block whose marker or version is
// absent. Reading ends after it, and the settings of later blocks keep the values they had.
constexpr int32_t DropsReservedWithoutExtension = 23;
constexpr int32_t DropsReservedWithoutSecondBlock = 2;
constexpr int32_t DropsReservedWithoutSounds = 5;
constexpr int32_t DropsReservedWithoutName = 1;
constexpr int32_t DropsReservedWithoutRate = 6;
constexpr int32_t DropsReservedAfterHint = 2;
constexpr int32_t DropsReservedAtEnd = 24;

// The defaults of a new drop system.
constexpr uint32_t DropsStartColour = 0xFF3232FFu;
constexpr uint32_t DropsEndColour = 0xFF9696FFu;

// The 8-bit texts of level files are in the Western code page; bytes 0x80 to 0x9F map to these units, all
// others to the unit of the same value.
constexpr std::array<char16_t, 32> WesternHighControls{0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                       0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::u16string WesternToWide(const std::string& text) {
    std::u16string wide;
    wide.reserve(text.size());
    for (const char c : text) {
        // A plain char may be signed, so the byte is made unsigned before it is compared or used
        // as an index. Byte 0x80 takes entry 0 and becomes 0x20AC; byte 0xE9 stays 0x00E9.
        const auto byte = static_cast<uint8_t>(c);
        wide.push_back(byte >= 0x80 && byte < 0xA0 ? WesternHighControls[byte - 0x80u] : static_cast<char16_t>(byte));
    }
    return wide;
}

// A skip of reserved bytes that must lie inside the data: a record cut inside them is cut short.
bool SkipInside(TMassFileStream& stream, int32_t n) {
    stream.Skip(n);
    // The position is tested besides the failure flag, so a skip that lands beyond the end counts
    // as cut short even if the stream raised no failure.
    return !stream.Failed() && stream.Position() <= stream.Size();
}

// The four blend fields of a material record, taken over without the target's parent.
int32_t ChannelDelta(uint32_t end, uint32_t start, int shift) {
    // Both channels are made signed before subtracting, since the end may be the smaller one. For
    // the default drop colours red goes from 50 to 150, a delta of 100, and alpha has a delta of
    // 0.
    return static_cast<int32_t>((end >> shift) & 0xFFu) - static_cast<int32_t>((start >> shift) & 0xFFu);
}
} // namespace

TParticleSystem_Emiter::TParticleSystem_Emiter(TParticleSystem* system) : System(system) {
    Trace(TraceParticles + 0);
    // Setting the colour to itself derives the current colour and the four deltas from the initial
    // values.
    SetStartColor(StartColour);
}

TParticleSystem_Emiter::~TParticleSystem_Emiter() {
    Trace(TraceParticles + 1);
    // Both calls undo the link on the other side too, so neither the object nor the boost keeps a
    // pointer to what is being destroyed.
    AttachObject(nullptr);
    SetBoost(nullptr);
}

void TParticleSystem_Emiter::AttachObject(TSplineObj* object) {
    Trace(TraceParticles + 2);
    // Attaching the same object again must not enter the emitter in its list twice.
    if (object == Object) {
        return;
    }
    if (Object != nullptr) {
        // The object forgets the emitter and calls DetachObject, which clears Object.
        Object->RemoveEmitter(this);
        Object = nullptr;
    }
    // Object is set before AddEmitter, so the emitter already points at the object when the object
    // learns of it.
    Object = object;
    if (object != nullptr) {
        object->AddEmitter(this);
    }
}

void TParticleSystem_Emiter::SetLinkedSystem(TParticleSystem* system) {
    Trace(TraceParticles + 3);
    // The linked system is not told of this link, and the same holds for the wind and the
    // character below. Whoever frees one of them has to have the matching Forget method called
    // first, or the pointer dangles.
    LinkedSystem = system;
}

void TParticleSystem_Emiter::SetWind(TWind* wind) {
    Trace(TraceParticles + 4);
    Wind = wind;
}

void TParticleSystem_Emiter::SetCharacter(TWobbix* character) {
    Trace(TraceParticles + 5);
    Character = character;
}

void TParticleSystem_Emiter::SetBoost(TBoost* boost) {
    Trace(TraceParticles + 6);
    if (Boost == boost) {
        return;
    }
    // The boost is released only if it still names this system. If another system has taken it
    // over in the meantime, that newer link must survive.
    if (Boost != nullptr && Boost->Emitter == System) {
        Boost->Emitter = nullptr;
    }
    Boost = boost;
    if (boost != nullptr) {
        boost->Emitter = System;
    }
}

void TParticleSystem_Emiter::ForgetLinkedSystem() {
    Trace(TraceParticles + 7);
    LinkedSystem = nullptr;
}

void TParticleSystem_Emiter::ForgetWind() {
    Trace(TraceParticles + 8);
    Wind = nullptr;
}

void TParticleSystem_Emiter::ForgetCharacter() {
    Trace(TraceParticles + 9);
    Character = nullptr;
}

void TParticleSystem_Emiter::ForgetLinks() {
    Trace(TraceParticles + 10);
    // Pointers are dropped without a call to the other side, so this also works when those objects
    // are already gone. Afterwards the destructor's AttachObject and SetBoost find nothing to
    // undo. The linked system is kept and has its own method.
    Object = nullptr;
    Boost = nullptr;
    Wind = nullptr;
    Character = nullptr;
}

int32_t TParticleSystem_Emiter::SystemLayer() const {
    Trace(TraceParticles + 11);
    return System != nullptr ? System->Layer : 0;
}

int32_t TParticleSystem_Emiter::Render() {
    Trace(TraceParticles + 12);
    // Without a view rectangle the drop renderer culls nothing.
    return System != nullptr ? System->Render(nullptr) : 0;
}

void TParticleSystem_Emiter::Restart(int32_t kind) {
    Trace(TraceParticles + 13);
    Reset(kind);
}

void TParticleSystem_Emiter::SetStartColor(uint32_t colour) {
    Trace(TraceParticles + 14);
    StartColour = colour;
    // The deltas span the whole way from start to end, so the current colour has to go back to the
    // start along with them.
    CurrentColour = StartColour;
    RedDelta = ChannelDelta(EndColour, StartColour, 16);
    GreenDelta = ChannelDelta(EndColour, StartColour, 8);
    BlueDelta = ChannelDelta(EndColour, StartColour, 0);
    AlphaDelta = ChannelDelta(EndColour, StartColour, 24);
}

void TParticleSystem_Emiter::SetEndColor(uint32_t colour) {
    Trace(TraceParticles + 15);
    EndColour = colour;
    // Going through SetStartColor refreshes the deltas for the new end, and also puts the current
    // colour back to the start.
    SetStartColor(StartColour);
}

// Clears the emission schedule for either kind, then, for drops only, decides whether emitting
// begins anew right away.
void TParticleSystem_Emiter::Reset(int32_t kind) {
    Trace(TraceParticles + 16);
    NextEmission = 0;
    CycleElapsed = 0;
    CycleLength = 0;
    On = !StartsOff;
    if (System == nullptr || System->Kind != TParticleSystemKind::Drops) {
        return;
    }
    // The interval values themselves are overwritten here, not just passed over while the switch
    // is set.
    if (RateSwitch != 0) {
        // The emitter then never emits on its own.
        Interval = 0;
        IntervalRange = 0;
    }
    CollideNow = Collide;
    // A level restart leaves emitters that follow a character, and emitters riding on an object that do
    // not restart with the level, to their own restarts.
    if (kind == RestartByObject || (Character == nullptr && (Object == nullptr || RestartWithLevel))) {
        RestartEmitting();
    }
}

void TParticleSystem_Emiter::RestartEmitting() {
    Trace(TraceParticles + 17);
    On = !StartsOff;
    CycleElapsed = 0;
    CycleLength = 0;
    // Emission is due at the system's present clock, not at 0, because a restart by an object can
    // come while the clock is running. Through TParticleSystem::Restart the clock has just been
    // zeroed and both are the same.
    NextEmission = System != nullptr ? System->Clock : 0;
    if (System == nullptr) {
        return;
    }
    Emit(0);
    SpawnBurst();
    TParticleHost* host = System->Host();
    // The test for an empty text also guards front() below, which is undefined on an empty string.
    if (System->ShowHint && !System->HintText.empty() && host != nullptr) {
        const std::u16string text =
            System->HintText.front() == u'~' ? host->LanguageText(System->HintText) : System->HintText;
        // The hint belongs to the middle of the emitter's area: position (100, 50) with size (40,
        // 20) gives (120, 60).
        const TMyPoint at{Position.X + Size.X * 0.5f, Position.Y + Size.Y * 0.5f};
        System->HintId = host->AddHint(text, at, 1.3f, 1, System->HintColour, System->HintHoldTime);
    }
}

// The capacity passed here also becomes Maximum, the bound to which later spawn counts are held.
// The kind picks the matching player and renderer, which are both given this system.
TParticleSystem::TParticleSystem(TLevelMedia* level, TParticleSystemKind kind, int32_t capacity)
    : Level(level), Kind(kind), Capacity(capacity), Maximum(capacity), Material(std::make_unique<TMaterial>()),
      Emiter(std::make_unique<TParticleSystem_Emiter>(this)) {
    Trace(TraceParticles + 18);
    if (kind == TParticleSystemKind::Rain) {
        Player = std::make_unique<TRain_Player>(this);
        Renderer = std::make_unique<TRain_Renderer>(this);
    } else {
        Player = std::make_unique<TDrops_Player>(this);
        Renderer = std::make_unique<TDrops_Renderer>(this);
    }
    SetCapacity(capacity);
}

TParticleSystem::~TParticleSystem() {
    Trace(TraceParticles + 19);
    // The emitter leaves its object and boost while this system still exists.
    Emiter.reset();
}

void TParticleSystem::Restart(int32_t kind) {
    Trace(TraceParticles + 20);
    // Clock, schedule and hint first, then the emitter, which may emit at once.
    Clock = 0;
    // The configured fade is copied into the working fields, so that a restart runs it again in
    // full, from 0 up to the spawn count.
    FadeStartTick = FadeStart;
    FadeTicks = FadeLength;
    FadeFrom = 0;
    FadeTo = SpawnCount;
    HintId = 0;
    // Old particles go before the emitter is reset; the other way round, the particles of its
    // first burst would be released at once.
    ReleaseAll();
    Emiter->Reset(kind);
}

void TParticleSystem::SetSpawnCount(int32_t count) {
    Trace(TraceParticles + 21);
    // The count is held to the pool: with a Maximum of 500, 800 becomes 500 and -3 becomes 0. The
    // fade's target follows, while its starting value and timing are left as they are.
    SpawnCount = std::clamp(count, 0, Maximum);
    FadeTo = SpawnCount;
}

void TParticleSystem::GetBounds(TMyRect& rect) const {
    Trace(TraceParticles + 22);
    // Without particles: the emitter position grown by 10; otherwise the particles' area, grown by the
    // largest drop for a drop system.
    constexpr float margin = 10.0f;
    const TMyPoint position = Emiter->Position;
    rect = {position.X - margin, position.Y - margin, position.X + margin, position.Y + margin};
    if (LiveHead != nullptr) {
        // The box starts from the first particle and not from the emitter's box, which would
        // otherwise always be part of the result.
        rect = {LiveHead->Position.X, LiveHead->Position.Y, LiveHead->Position.X, LiveHead->Position.Y};
        for (const TParticle* p = LiveHead->Next; p != nullptr; p = p->Next) {
            rect.Left = std::min(rect.Left, p->Position.X);
            rect.Top = std::min(rect.Top, p->Position.Y);
            rect.Right = std::max(rect.Right, p->Position.X);
            rect.Bottom = std::max(rect.Bottom, p->Position.Y);
        }
        if (Kind == TParticleSystemKind::Drops) {
            // The largest configured size is used for all particles, so the box does not depend on
            // which ones happen to be at the edge.
            const float grow = Emiter->MaximumSize;
            rect = {rect.Left - grow, rect.Top - grow, rect.Right + grow, rect.Bottom + grow};
        }
    }
    // An area too small to pick or centre on is widened around its middle.
    constexpr float minimumSide = 30.0f;
    // A span from 100 to 110 has its middle at 105 and becomes 90 to 120. The fallback box around
    // the emitter is 20 wide, so it always ends up 30 wide.
    const auto widen = [](float& low, float& high) {
        if (high - low < minimumSide) {
            const float middle = (low + high) * 0.5f;
            low = middle - minimumSide * 0.5f;
            high = middle + minimumSide * 0.5f;
        }
    };
    widen(rect.Left, rect.Right);
    widen(rect.Top, rect.Bottom);
}

void TParticleSystem::SetLayer(int32_t layer, const TLayers* layers) {
    Trace(TraceParticles + 23);
    Layer = layer;
    // Without a layer list, or with an index it does not know, the number is still stored but
    // MainLayer keeps its earlier value.
    if (layers != nullptr && layers->IsValidIndex(layer)) {
        MainLayer = layers->GetLayer(layer)->Depth == 1.0f;
    }
}

int32_t TParticleSystem::DrawInLayer(TLayer& layer) {
    Trace(TraceParticles + 24);
    return Hidden ? 0 : Render(&layer.ViewRect);
}

TParticleSystem_Manager::TParticleSystem_Manager(TLevelMedia* level) : Level(level) {
    Trace(TraceParticles + 25);
}

TParticleSystem_Manager::~TParticleSystem_Manager() {
    Trace(TraceParticles + 26);
    Clear();
}

TParticleSystem* TParticleSystem_Manager::CreateRain(int32_t capacity) {
    Trace(TraceParticles + 27);
    // A negative capacity is raised to 0, since SetSpawnCount clamps between 0 and Maximum and
    // needs that range to be in order.
    Systems.push_back(std::make_unique<TParticleSystem>(Level, TParticleSystemKind::Rain, std::max(capacity, 0)));
    // The plain pointer stays good when the vector grows, because only the owning pointers move
    // and not the system itself.
    TParticleSystem* system = Systems.back().get();
    system->ParticleHost = Host;
    system->DrawnByLevel = true;
    if (TexLib != nullptr) {
        system->Texture = TexLib->GetTexture("Effects\\RainDrop.png");
    }
    Registered.push_back(system);
    return system;
}

TParticleSystem* TParticleSystem_Manager::CreateDrops(bool doNotRegister) {
    Trace(TraceParticles + 28);
    Systems.push_back(std::make_unique<TParticleSystem>(Level, TParticleSystemKind::Drops, DropSystemCapacity));
    TParticleSystem* system = Systems.back().get();
    system->ParticleHost = Host;
    if (TexLib != nullptr) {
        system->Texture = TexLib->GetTexture("Levels\\kvapka.png");
    }
    system->Layer = 0;
    system->MainLayer = true;
    TParticleSystem_Emiter& emitter = *system->Emiter;
    // No continuous emission: particles come from whoever calls for them, until a record says otherwise.
    emitter.Interval = -1;
    emitter.IntervalRange = 50;
    emitter.Velocity = {7.0f, 2.0f};
    // This first derives deltas against the previous end colour; the call for the end colour then
    // derives them again, so the final ones fit both colours.
    emitter.SetStartColor(DropsStartColour);
    emitter.SetEndColor(DropsEndColour);
    emitter.MinimumSize = 4.0f;
    emitter.MaximumSize = 8.0f;
    emitter.Spread = 0.5f;
    emitter.DissolveAmount = 0.0f;
    emitter.Lives = 2;
    emitter.EnergyLoss = 0.6f;
    emitter.ImpactFactor = 0.001f;
    emitter.TouchProbability = 0.0f;
    emitter.MinimumBounceSpeed = 0.0f;
    emitter.MaximumBounceSpeed = 30.0f;
    emitter.ReservedSingle = 10.0f;
    // A system left out here is still owned, so Owns and Remove find it and Clear frees it, but
    // RestartAll passes it by.
    if (!doNotRegister) {
        Registered.push_back(system);
    }
    return system;
}

bool TParticleSystem_Manager::Remove(TParticleSystem* system) {
    Trace(TraceParticles + 29);
    auto found = std::find_if(Systems.begin(), Systems.end(),
                              [system](const std::unique_ptr<TParticleSystem>& held) { return held.get() == system; });
    if (system == nullptr || found == Systems.end()) {
        return false;
    }
    // The plain pointer is dropped while the system still exists, so the registered list never
    // holds a freed one.
    Registered.erase(std::remove(Registered.begin(), Registered.end(), system), Registered.end());
    // Taken out of the list before it is freed, so that nothing finds it half-destroyed.
    std::unique_ptr<TParticleSystem> removed = std::move(*found);
    Systems.erase(found);
    removed.reset();
    return true;
}

void TParticleSystem_Manager::Clear() {
    Trace(TraceParticles + 30);
    // The registered list goes first, as it only borrows the systems. They are then freed from the
    // back, the latest first, each already out of the owning list when its destructor runs.
    Registered.clear();
    while (!Systems.empty()) {
        std::unique_ptr<TParticleSystem> last = std::move(Systems.back());
        Systems.pop_back();
        last.reset();
    }
}

void TParticleSystem_Manager::ForgetLinks() {
    Trace(TraceParticles + 31);
    // This walks the owned systems and not the registered ones, so unregistered ones let go of
    // their links too.
    for (const auto& system : Systems) {
        system->ForgetLinks();
    }
}

void TParticleSystem_Manager::RestartAll(int32_t kind) {
    Trace(TraceParticles + 32);
    // Restart can emit at once, and nothing it sets off may add or remove a registered system, as
    // that would invalidate this loop.
    for (TParticleSystem* system : Registered) {
        system->Restart(kind);
    }
}

bool TParticleSystem_Manager::Owns(const TParticleSystem* system) const {
    Trace(TraceParticles + 33);
    // Only addresses are compared and the pointer is never followed, so a pointer to a system that
    // has since been freed may be passed in.
    return std::any_of(Systems.begin(), Systems.end(),
                       [system](const std::unique_ptr<TParticleSystem>& held) { return held.get() == system; });
}

bool TParticleSystem_Manager::IsRegistered(const TParticleSystem* system) const {
    Trace(TraceParticles + 34);
    return std::find(Registered.begin(), Registered.end(), system) != Registered.end();
}

// An index may name a system later in the list, so this has to run once all of them have been
// loaded. Indices count from 0 within the given list; in a list of two, index 2 is ignored and the
// existing link stays.
void LinkEmitterSystems(std::span<TParticleSystem* const> systems) {
    Trace(TraceParticles + 35);
    const auto count = static_cast<int64_t>(systems.size());
    for (TParticleSystem* system : systems) {
        const int32_t index = system->Emiter->LinkedIndex;
        if (index >= 0 && index < count) {
            system->Emiter->SetLinkedSystem(systems[static_cast<size_t>(index)]);
        }
    }
}

// ---- The rain record ----

bool TParticleSystem::LoadFromStream(TMassFileStream& stream) {
    Trace(TraceRecords + 0);
    if (stream.Failed()) {
        return false;
    }
    // Ignored: the pool is rebuilt at the maximum whatever it says.
    stream.Skip(4);
    // From here to the last skip the values go into locals, in the fixed order of the record, so a
    // record cut short leaves the system as it was.
    int32_t spawnCount = 0;
    stream.ReadInteger(spawnCount);
    float rainValues[2] = {0.0f, 0.0f};
    stream.ReadSingle(rainValues[0]);
    stream.ReadSingle(rainValues[1]);
    int32_t fadeStart = 0;
    int32_t fadeLength = 0;
    stream.ReadInteger(fadeStart);
    stream.ReadInteger(fadeLength);
    uint32_t colour = 0;
    stream.ReadColor(colour);
    int32_t hasMaterial = 0;
    stream.ReadInteger(hasMaterial);
    // The record's material is read into a temporary, because its states may be taken over only
    // once the rest has proved complete.
    TMaterial material;
    if (hasMaterial != 0) {
        material.LoadFromStream(stream);
    }
    stream.Skip(RainReservedAfterMaterial);
    float drift = 0.0f;
    float slipperiness = 0.0f;
    stream.ReadSingle(drift);
    stream.ReadSingle(slipperiness);
    uint32_t splashColour = 0;
    stream.ReadColor(splashColour);
    // This one check covers the reads above as well, since it also looks at the stream's failure
    // flag.
    if (!SkipInside(stream, RainReservedAtEnd)) {
        return false;
    }

    // The pool never grows: a target above it would only recycle drops, so it is held to the pool.
    SetCapacity(Maximum);
    SpawnCount = std::clamp(spawnCount, 0, Maximum);
    FadeFrom = 0;
    FadeTo = SpawnCount;
    RainValues[0] = rainValues[0];
    RainValues[1] = rainValues[1];
    // Both the configured fade and its working copy are set, so the fade is ready right after
    // loading as well as after a later Restart.
    FadeStart = fadeStart;
    FadeLength = fadeLength;
    FadeStartTick = fadeStart;
    FadeTicks = fadeLength;
    Colour = colour;
    RainHasMaterial = hasMaterial;
    if (hasMaterial != 0) {
        Material->AssignStates(material);
    }
    Drift = drift;
    Slipperiness = slipperiness;
    SplashColour = splashColour;
    return true;
}

// ---- The drop-emitter record ----

namespace {

// The system's part of a drop-emitter record.
struct TDropsSystemPart {
    float Gravity = 0.0f;
    std::string BounceSound;
    std::string WaterSound;
    std::string TouchSound;
    std::string CycleSound;
    float WindFactor = 0.0f;
    bool ZoneGusts = false;
    TMyRect Zone{};
    int32_t ZoneTarget = 0;
    std::string Name;
    std::string QuestName;
    // The order is bounce, water, touch, cycle; the loader hands the ids out by index in that same
    // order.
    int32_t SoundIds[4] = {0, 0, 0, 0};
    std::u16string HintText;
    int32_t HintHoldTime = 0;
    uint32_t HintColour = 0;
    bool ShowHint = false;
    bool AlwaysTicked = false;
    bool ZoneBounds = false;
    int32_t Layer = 0;

    // The fields start from the system's present values, so whatever a shorter record does not
    // reach is written back unchanged. Name and QuestName are not taken over and start empty.
    explicit TDropsSystemPart(const TParticleSystem& system)
        : Gravity(system.Gravity), BounceSound(system.BounceSound), WaterSound(system.WaterSound),
          TouchSound(system.TouchSound), CycleSound(system.CycleSound), WindFactor(system.WindFactor),
          ZoneGusts(system.ZoneGusts), Zone(system.Zone),
          ZoneTarget(system.ZoneTarget), SoundIds{system.BounceSoundId, system.WaterSoundId, system.TouchSoundId,
                                                  system.CycleSoundId},
          HintText(system.HintText), HintHoldTime(system.HintHoldTime), HintColour(system.HintColour),
          ShowHint(system.ShowHint), AlwaysTicked(system.AdvanceEveryStep), ZoneBounds(system.ZoneBounds),
          Layer(system.Layer) {}
};

// Which of the record's optional links and values were present.
struct TDropsReadMarks {
    // The settings are a copy of the present ones, so an index alone cannot show whether this
    // record supplied it. Only a mark set here lets the loader resolve the index again.
    bool Layer = false;
    bool Object = false;
    bool Boost = false;
    bool Wind = false;
    bool Character = false;
};

// Reads the record from its lives on. Returns false only when the stream runs out inside reserved bytes;
// reads of fields past the end show in the stream's failure flag.
bool ReadDropsExtension(TMassFileStream& stream, TParticleEmiterSettings& e, TDropsSystemPart& s, TMaterial& material,
                        TDropsReadMarks& marks) {
    // A marker is consumed whether or not it matches, which keeps the following reads in step.
    // Some missing markers just leave out a field or a small group, while others end the record
    // after a few reserved bytes.
    stream.ReadInteger(e.Lives);
    stream.ReadSingle(e.ImpactFactor);
    stream.ReadSingle(e.TouchProbability);
    stream.ReadSingle(e.MinimumBounceSpeed);
    stream.ReadSingle(e.MaximumBounceSpeed);
    stream.ReadSingle(e.DissolveAmount);
    stream.ReadString(e.TextureName);
    e.HasMaterial = stream.ReadBoolean();
    if (e.HasMaterial) {
        material.LoadFromStream(stream);
    }
    stream.ReadSingle(e.EnergyLoss);
    stream.ReadByte(e.FadeOutStep);
    stream.ReadSingle(s.Gravity);
    stream.ReadSingle(e.CarryFactor);
    stream.ReadByte(e.DirectionTable);
    stream.ReadByte(e.RenderMode);
    stream.ReadSingle(e.Size.X);
    stream.ReadSingle(e.Size.Y);
    stream.ReadSingle(e.Drag);
    // A stored 0 is taken as 1, so loading never yields a drag of exactly zero.
    if (e.Drag == 0.0f) {
        e.Drag = 1.0f;
    }
    if (stream.ReadByteValue() != DropsSecondBlockMarker) {
        return SkipInside(stream, DropsReservedWithoutSecondBlock);
    }

    stream.ReadInteger(e.Burst);
    stream.ReadInteger(e.ObjectIndex);
    marks.Object = true;
    stream.ReadByte(e.DrawPassValue);
    stream.ReadSingle(e.ReservedSingle);
    stream.ReadByte(e.FadeInStep);
    stream.ReadByte(e.EmissionMode);
    e.RestartShown = stream.ReadBoolean();
    e.RestartHidden = stream.ReadBoolean();
    stream.ReadByte(e.ScaleTable);
    if (stream.ReadByteValue() == DropsBounceFactorMarker) {
        stream.ReadSingle(e.BounceFactor);
    } else {
        // Here a missing marker sets a default, whereas a missing boost index, for example, leaves
        // the earlier value.
        e.BounceFactor = DropsDefaultBounceFactor;
    }
    e.CarrierWhenUnlit = stream.ReadBoolean();
    e.CarrierWhenLit = stream.ReadBoolean();
    e.ObjectWhenUnlit = stream.ReadBoolean();
    e.ObjectWhenLit = stream.ReadBoolean();
    e.RestartOnLightUp = stream.ReadBoolean();
    e.RandomDirectionStart = stream.ReadBoolean();
    stream.ReadInteger(s.Layer);
    marks.Layer = true;
    if (stream.ReadByteValue() == DropsBoostMarker) {
        stream.ReadInteger(e.BoostIndex);
        marks.Boost = true;
    }
    if (stream.ReadByteValue() != DropsSoundBlockMarker) {
        return SkipInside(stream, DropsReservedWithoutSounds);
    }

    stream.ReadString(s.BounceSound);
    stream.ReadString(s.WaterSound);
    stream.ReadString(s.TouchSound);
    // The record stores the opposite: a true value turns collision off.
    e.Collide = !stream.ReadBoolean();
    // The flag gives a factor of 1 or 0 for now; a later optional field can replace it with an
    // exact value.
    s.WindFactor = stream.ReadBoolean() ? 1.0f : 0.0f;
    e.RestartWithLevel = stream.ReadBoolean();
    stream.ReadSingle(e.SizeChange);
    // The range test is negated so that a NaN, which fails every comparison, is also replaced by
    // 0.
    if (!(e.SizeChange >= -DropsSizeChangeLimit && e.SizeChange <= DropsSizeChangeLimit)) {
        e.SizeChange = 0.0f;
    }
    if (stream.ReadByteValue() == DropsCycleMarker) {
        e.CycleOn = stream.ReadBoolean();
        e.StartsOff = stream.ReadBoolean();
        stream.ReadInteger(e.OnTime);
        stream.ReadInteger(e.OnTimeRange);
        stream.ReadInteger(e.OffTime);
        stream.ReadInteger(e.OffTimeRange);
    }
    stream.ReadString(s.CycleSound);
    if (stream.ReadSmallIntValue() == DropsWindVersion) {
        stream.ReadInteger(e.WindIndex);
        marks.Wind = true;
    }
    if (stream.ReadByteValue() == DropsCharacterMarker) {
        stream.ReadInteger(e.CharacterIndex);
        marks.Character = true;
    }
    // When present, this value wins over the factor derived from the flag further up.
    if (stream.ReadByteValue() == DropsWindFactorMarker) {
        stream.ReadSingle(s.WindFactor);
    }
    stream.ReadByte(e.ReservedByte);
    if (stream.ReadByteValue() == DropsZoneMarker) {
        stream.ReadSingle(s.Zone.Left);
        stream.ReadSingle(s.Zone.Top);
        stream.ReadSingle(s.Zone.Right);
        stream.ReadSingle(s.Zone.Bottom);
    }
    stream.ReadByte(e.ZoneReservedByte);
    e.RestartOnDeath = stream.ReadBoolean();
    s.ZoneGusts = stream.ReadBoolean();
    stream.ReadInteger(s.ZoneTarget);
    if (stream.ReadSmallIntValue() != DropsNameVersion) {
        return SkipInside(stream, DropsReservedWithoutName);
    }

    stream.ReadString(s.Name);
    e.OwnWindOnly = stream.ReadBoolean();
    // Stored negated.
    e.CarriedWindsPush = !stream.ReadBoolean();
    stream.ReadString(s.QuestName);
    e.NeedsAnimation = stream.ReadBoolean();
    if (stream.ReadByteValue() == DropsLinkedIndexMarker) {
        stream.ReadInteger(e.LinkedIndex);
    }
    if (stream.ReadSmallIntValue() != DropsRateVersion) {
        return SkipInside(stream, DropsReservedWithoutRate);
    }

    stream.ReadByte(e.RateSwitch);
    stream.ReadSingle(e.ReservedPair[0]);
    stream.ReadSingle(e.ReservedPair[1]);
    stream.ReadSingle(e.CullDistance);
    stream.ReadInteger(e.FirstOffTime);
    // The four ids come together or not at all; without the matching version the present ids stay.
    if (stream.ReadSmallIntValue() == DropsSoundIdVersion) {
        for (int32_t& id : s.SoundIds) {
            stream.ReadInteger(id);
        }
    }
    std::string hint;
    stream.ReadString(hint);
    // An empty hint in the record also clears the text that the system had before.
    s.HintText = WesternToWide(hint);
    // Hold time, colour, the show flag and the reserved bytes exist only behind a text that is not
    // empty. Reading them regardless would throw all later fields out of step.
    if (!hint.empty()) {
        stream.ReadInteger(s.HintHoldTime);
        stream.ReadColor(s.HintColour);
        s.ShowHint = stream.ReadBoolean();
        if (!SkipInside(stream, DropsReservedAfterHint)) {
            return false;
        }
    }
    // A wide text replaces the converted one. It may also follow an empty narrow text, and then
    // the hold time, colour and show flag keep their present values.
    if (stream.ReadByteValue() == DropsWideHintMarker) {
        stream.ReadWideString(s.HintText);
    }
    if (stream.ReadByteValue() == DropsTailMarker) {
        // The version governs only the damping value; the fields after it are read either way.
        if (stream.ReadIntegerValue() == DropsDampingVersion) {
            stream.ReadSingle(e.Damping);
        }
        e.CarrierColour = stream.ReadBoolean();
        e.NeedsPickupBlock = stream.ReadBoolean();
        stream.ReadInteger(e.TeamColour);
        s.AlwaysTicked = stream.ReadBoolean();
        s.ZoneBounds = stream.ReadBoolean();
        return SkipInside(stream, DropsReservedAtEnd);
    }
    // True means only that no reserved bytes were cut. The caller still has to look at the failure
    // flag for the fields read.
    return true;
}

template <typename T> T* ItemAt(std::span<const std::unique_ptr<T>> items, int64_t index) {
    // Gives null for an index outside the list. The index is 64 bits wide, so a caller may
    // subtract 1 from the lowest 32-bit value without overflow.
    if (index < 0 || index >= static_cast<int64_t>(items.size())) {
        return nullptr;
    }
    return items[static_cast<size_t>(index)].get();
}

} // namespace

bool TParticleSystem_Emiter::LoadFromStream(TMassFileStream& stream, const TDropsRecordLinks& links) {
    Trace(TraceRecords + 1);
    if (stream.Failed() || System == nullptr) {
        return false;
    }
    // Parsed into copies: a record cut short changes nothing.
    TParticleEmiterSettings e = *this;
    TDropsSystemPart s(*System);
    // With the names empty at the start, a record that ends before them leaves the system unnamed
    // instead of keeping its old names.
    s.Name.clear();
    s.QuestName.clear();
    TMaterial material;

    stream.ReadSingle(e.Position.X);
    stream.ReadSingle(e.Position.Y);
    stream.ReadSingle(e.Velocity.X);
    stream.ReadSingle(e.Velocity.Y);
    stream.ReadSingle(e.MinimumSize);
    stream.ReadSingle(e.MaximumSize);
    stream.ReadSingle(e.Spread);
    stream.ReadSingle(e.SpeedRange);
    stream.ReadColor(e.StartColour);
    stream.ReadColor(e.EndColour);
    stream.ReadByte(e.WaterCoupling);
    stream.ReadInteger(e.Interval);
    stream.ReadInteger(e.IntervalRange);
    TDropsReadMarks marks;
    bool complete = true;
    if (stream.ReadByteValue() != DropsExtendedMarker) {
        complete = SkipInside(stream, DropsReservedWithoutExtension);
    } else {
        complete = ReadDropsExtension(stream, e, s, material, marks);
    }
    // Both tests are needed: one catches a record cut inside reserved bytes, the other one cut
    // inside a field. Up to this point only the stream has moved.
    if (!complete || stream.Failed()) {
        return false;
    }

    // Only the settings part is replaced, and this bypasses the setters. The colour deltas are
    // therefore stale until SetEndColor derives them again on the next line.
    static_cast<TParticleEmiterSettings&>(*this) = e;
    SetEndColor(EndColour);
    TParticleSystem& system = *System;
    system.Gravity = s.Gravity;
    system.BounceSound = s.BounceSound;
    system.WaterSound = s.WaterSound;
    system.TouchSound = s.TouchSound;
    system.CycleSound = s.CycleSound;
    system.WindFactor = s.WindFactor;
    system.ZoneGusts = s.ZoneGusts;
    system.Zone = s.Zone;
    system.ZoneTarget = s.ZoneTarget;
    system.Name = s.Name;
    system.QuestName = s.QuestName;
    system.BounceSoundId = s.SoundIds[0];
    system.WaterSoundId = s.SoundIds[1];
    system.TouchSoundId = s.SoundIds[2];
    system.CycleSoundId = s.SoundIds[3];
    system.HintText = s.HintText;
    system.HintHoldTime = s.HintHoldTime;
    system.HintColour = s.HintColour;
    system.ShowHint = s.ShowHint;
    system.AdvanceEveryStep = s.AlwaysTicked;
    system.ZoneBounds = s.ZoneBounds;
    if (!TextureName.empty()) {
        // A name without a library leads to a null texture, with which Render draws no particles.
        // An empty name keeps the texture that the system already has.
        system.Texture = links.TexLib != nullptr ? links.TexLib->GetTexture(TextureName) : nullptr;
    }
    if (HasMaterial) {
        system.Material->AssignStates(material);
    }
    if (marks.Layer) {
        // SetLayer is used instead of a plain assignment so that MainLayer follows the new layer.
        system.SetLayer(s.Layer, links.Layers);
    }

    // Links: every index is checked against the list it names.
    if (marks.Object && ObjectIndex > 0) {
        if (TSplineObj* object = ItemAt(links.Objects, static_cast<int64_t>(ObjectIndex) - 1)) {
            AttachObject(object);
        }
    }
    if (marks.Boost) {
        // Unlike objects, boosts and winds are counted from 0, so index 0 is a real entry.
        if (TBoost* boost = ItemAt(links.Boosts, BoostIndex)) {
            SetBoost(boost);
        }
    }
    if (marks.Wind) {
        if (TWind* wind = ItemAt(links.Winds, WindIndex)) {
            SetWind(wind);
        }
    }
    // A character index is pulled into range instead of being refused: with three characters, 7
    // picks the last and -1 the first. The list must not be empty, since clamping between 0 and -1
    // is undefined.
    if (marks.Character && !links.Characters.empty()) {
        const int64_t last = static_cast<int64_t>(links.Characters.size()) - 1;
        SetCharacter(links.Characters[static_cast<size_t>(std::clamp<int64_t>(CharacterIndex, 0, last))]);
    }
    // A link that could not be resolved does not make the load fail; the settings have been
    // applied by then.
    return true;
}

} // namespace wx
