/*
 * Runs the boosts of a level and the copies that characters hold: loads them from a stream, ties
 * them to scene objects and lights, and shows, hides, times and finds them. A TBoosts list owns
 * its TBoost items, and whether the level owns the list decides which half of TBoost::Tick runs.
 * ResetAll gives the boosts their starting state and TickAll advances them. Per-kind settings live
 * in KindBlock, from which UpdateFromBlock fills a few plain fields. The list caches lookup
 * positions, which Changed must clear whenever boosts or their kinds change.
 */
#include "world/boost.h"

#include "core/declars.h"
#include "core/trace.h"
#include "media/mesh.h"
#include "world/particle_system.h"
#include "world/wobbix.h"
#include "world/wobbixs_man.h"

#include <algorithm>
#include <cstring>

namespace wx {

// Indexed by kind number, so the order is tied to the numbers stored in the records:
// LoadFromStream uses the clamped kind as the index and copies the entry into Name. Inserting a
// name in the middle would rename the later kinds.
const std::array<const char*, BoostKindCount> BoostKindNames{
    "select type...", "Morpher",         "Magic Power",  "Scaler",      "Wobbix Light", "Camera",     "Regenerator",
    "Graviter",       "Diver",           "Acid Coat",    "Turbo",       "Magnetizer",   "Buck",       "Light-up Star",
    "Diamond",        "Stopper",         "Skid & Stick", "Rain & Wind", "Teleport",     "Magic Gate", "Flag",
    "Secret",         "Invisible boost", "Hiccup",       "CheckPoint",  "Trigger",      "Speeder"};

// Also indexed by kind number. ResolveTakeSound comes here last, when neither the boost nor the
// level names a sound and the kind has no special case there.
const std::array<const char*, BoostKindCount> BoostDefaultTakeSounds{
    "",                          // 0 none
    "Boosts\\Morpher.ogg",       // 1 Morpher
    "",                          // 2 Magic Power
    "Boosts\\Scaler_up.ogg",     // 3 Scaler
    "Boosts\\Toadstool.ogg",     // 4 Wobbix Light
    "Boosts\\CatWalk.ogg",       // 5 Camera
    "Boosts\\Regenerator.ogg",   // 6 Regenerator
    "Boosts\\Graviter.ogg",      // 7 Graviter
    "Boosts\\CrazyMorpher.ogg",  // 8 Diver
    "Boosts\\Turbo.ogg",         // 9 Acid Coat
    "Boosts\\SlowFast_fast.ogg", // 10 Turbo
    "Boosts\\Magnetizer.ogg",    // 11 Magnetizer
    "Boosts\\Buck.ogg",          // 12 Buck
    "Boosts\\StarTake.ogg",      // 13 Light-up Star
    "Boosts\\Diamant.ogg",       // 14 Diamond
    "Boosts\\Stopper.ogg",       // 15 Stopper
    "Boosts\\SkidNStick.ogg",    // 16 Skid & Stick
    "Boosts\\RainNWind.ogg",     // 17 Rain & Wind
    "Boosts\\Teleporter.ogg",    // 18 Teleport
    "",                          // 19 Magic Gate
    "Boosts\\Flag.ogg",          // 20 Flag
    "Boosts\\Secret.ogg",        // 21 Secret
    "",                          // 22 Invisible boost
    "Boosts\\Hiccup.ogg",        // 23 Hiccup
    "",                          // 24 CheckPoint
    "",                          // 25 Trigger
    ""                           // 26 Speeder
};

namespace {
constexpr int32_t TraceBoost = TraceBoostRecord;

// Markers inside the boost record.
constexpr int16_t BoostSoundIdMarker = 999;
// Decides the length of the record's tail. With this byte LoadFromStream reads the bonus, layer,
// laugh and lifetime fields and skips 21 reserved bytes; with another byte it skips just 2.
constexpr uint8_t BoostExtraMarker = 0xDE;
constexpr uint8_t BoostModesMarker = 'o';
constexpr int32_t BoostExtraReservedBytes = 21;
constexpr int32_t BoostShortReservedBytes = 2;
// A format-0 block fills the parameters from this offset, at most this many bytes.
constexpr int32_t BoostOldBlockOffset = 4;
constexpr int32_t BoostOldBlockBytes = 64;
// The smallest record: every field present once, no strings, no lists, an empty kind block.
constexpr int32_t BoostMinRecordSize = 96;
constexpr int32_t BoostSoundTableReservedBytes = 32;
// Light fades are given in milliseconds of 10 per step.
constexpr int32_t MillisecondsPerStep = 10;
constexpr int32_t BoostLightFadeSteps = 250;
constexpr int32_t BoostOpenFadeSteps = 500;
// A boost shows again no sooner than this after being taken, whatever its respawn delay.
constexpr int32_t BoostMinRespawn = 100;
constexpr float StarSkyDistance = 20.0f;
constexpr float StarGroupLightDistance = 200.0f;
constexpr int32_t SecretCopySteps = 1000;
constexpr int32_t BonusHintSteps = 150;
constexpr int32_t CopyPickupWait = 50;

// The host of a list without a level: nothing happens, every query answers the neutral value.
TBoostWorld& NoBoostWorld() {
    static TBoostWorld none;
    return none;
}

// Takes the middle of the mesh bounds, not the mesh's own origin: Left 10, Right 30, Top 0 and
// Bottom 8 give (20, 4). Without an object or meshes the answer is (0, 0).
TMyPoint ObjectCentre(const TSplineObj* object) {
    if (object == nullptr || object->Meshes == nullptr) {
        return {0.0f, 0.0f};
    }
    const TMyRect& b = object->Meshes->Bounds;
    return {(b.Left + b.Right) * 0.5f, (b.Top + b.Bottom) * 0.5f};
}
// The figure materials a Morpher can give: rubber, wind, water.
constexpr int32_t FigureKindWind = 1;
constexpr int32_t FigureKindWater = 2;

// Skipping past the end does not fail the stream; a record cut inside its reserved bytes is cut all the same.
bool ReadWhole(const TMassFileStream& stream) {
    return !stream.Failed() && stream.Position() <= stream.Size();
}

// Colours in the kind block are stored as the stream stores colours (red first); the block keeps them packed
// like every colour read from a stream, which exchanges red and blue.
void SwapColourBytes(std::array<uint8_t, BoostKindBlockSize>& block, int32_t offset) {
    std::swap(block[static_cast<size_t>(offset)], block[static_cast<size_t>(offset + 2)]);
}
} // namespace

TBoost::TBoost(TBoosts* owner) : Owner(owner) {
    Trace(TraceBoost + 0);
}

// Lets go of both links while this boost still exists, so that the light and the object are not
// left pointing at it. If the lights or objects are destroyed first, ForgetLinks must run before
// this, because the links are followed here.
TBoost::~TBoost() {
    Trace(TraceBoost + 1);
    if (AttachedLight != nullptr) {
        DetachLight(AttachedLight);
    }
    DetachObject();
}

// Links are one to one: a boost that has an object, or an object that has a boost, is left as it
// is. LoadFromStream compares Object afterwards to learn whether the link was made.
void TBoost::LinkObject(TSplineObj* object) {
    Trace(TraceBoost + 2);
    if (object == nullptr || Object != nullptr || object->Boost != nullptr) {
        return;
    }
    Object = object;
    object->Boost = this;
}

void TBoost::DetachObject() {
    Trace(TraceBoost + 3);
    if (Object != nullptr && Object->Boost == this) {
        Object->Boost = nullptr;
    }
    Object = nullptr;
}

// Drops the pointers without following them, for use when the objects, lights or emitters are
// already gone or going. Nothing on the other side is updated, and the destructor then finds
// nothing to detach.
void TBoost::ForgetLinks() {
    Trace(TraceBoost + 4);
    Object = nullptr;
    AttachedLight = nullptr;
    Emitter = nullptr;
}

int32_t TBoost::IndexInOwner() const {
    Trace(TraceBoost + 5);
    return Owner != nullptr ? Owner->IndexOf(this) : -1;
}

bool TBoost::ObjectOrigin(TMyPoint& origin) const {
    Trace(TraceBoost + 6);
    if (Object == nullptr || Object->Meshes == nullptr) {
        return false;
    }
    origin = Object->Meshes->GetOrigin();
    return true;
}

TBoosts::~TBoosts() {
    Trace(TraceBoost + 7);
    // Frees the boosts without touching the level or the character.
    while (!Items.empty()) {
        Items.pop_back();
    }
}

TBoost* TBoosts::Add() {
    Trace(TraceBoost + 8);
    Items.push_back(std::make_unique<TBoost>(this));
    Selected = Items.back().get();
    Changed();
    return Selected;
}

int32_t TBoosts::IndexOf(const TBoost* boost) const {
    Trace(TraceBoost + 9);
    for (size_t i = 0; i < Items.size(); ++i) {
        if (Items[i].get() == boost) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

TBoost* TBoosts::Item(int32_t index) const {
    Trace(TraceBoost + 10);
    if (index < 0 || index >= Count()) {
        return nullptr;
    }
    return Items[static_cast<size_t>(index)].get();
}

TBoost* TBoosts::FindByFace(const TSplineObjBoost* face) const {
    Trace(TraceBoost + 11);
    if (face == nullptr) {
        return nullptr;
    }
    for (const auto& boost : Items) {
        if (static_cast<const TSplineObjBoost*>(boost.get()) == face) {
            return boost.get();
        }
    }
    return nullptr;
}

void TBoosts::ForgetLinks() {
    Trace(TraceBoost + 12);
    for (const auto& boost : Items) {
        boost->ForgetLinks();
    }
}

// Links are positions in the list, so after a removal they must follow the shift. When the boost
// at 3 goes, links 1, 3, 5 become 1, 4: the 3 is dropped and the 5 moves down. Without this a link
// would silently name a neighbour.
void TBoosts::OnBoostDeleted(int32_t index) {
    Trace(TraceBoost + 13);
    for (const auto& boost : Items) {
        auto& links = boost->LinkedBoosts;
        links.erase(std::remove(links.begin(), links.end(), index), links.end());
        for (int32_t& link : links) {
            if (link > index) {
                link -= 1;
            }
        }
    }
}

void TBoosts::RemoveAll() {
    Trace(TraceBoost + 14);
    // Through Remove, so that a character's effects end as they do one by one (its glue lets go).
    while (!Items.empty()) {
        Remove(Items.back().get(), false, false);
    }
    Selected = nullptr;
    Changed();
}

// Reads one record in its fixed field order and returns false, with this boost's data unchanged,
// when the stream fails or ends too soon. The object indexes in the record count from first, and
// those outside the count objects that follow are ignored. Without a light list a stored light is
// still read, to keep the stream in step, and then thrown away.
bool TBoost::LoadFromStream(TMassFileStream& stream, std::span<const std::unique_ptr<TSplineObj>> objects,
                            int32_t first, int32_t count, TLights* lights) {
    Trace(TraceBoost + 15);
    // Read into a copy, and create or link nothing until the record is read whole.
    TBoostData data = *this;
    const int32_t kind = std::clamp(stream.ReadIntegerValue(), 0, BoostKindCount - 1);
    data.BoostKind = static_cast<uint8_t>(kind);
    data.Name = BoostKindNames[static_cast<size_t>(kind)];
    stream.ReadInteger(data.RespawnDelay);
    stream.ReadInteger(data.Duration);
    stream.ReadInteger(data.RespawnCounter);
    stream.ReadInteger(data.Remaining);
    stream.ReadInteger(data.Points);
    stream.ReadInteger(data.ObjectMode);
    stream.ReadString(data.SoundFile);
    data.Carried = stream.ReadBoolean();
    stream.ReadColor(data.CarriedLightColour);

    // The unique_ptr frees the light on each early return below; the light joins the list only
    // once the whole record has been read.
    std::unique_ptr<TLight> light;
    if (stream.ReadIntegerValue() != 0) {
        TLevelMedia* level = lights != nullptr ? lights->Level : nullptr;
        light = std::make_unique<TLight>(level, lights);
        if (stream.Failed() || !light->LoadFromStream(stream, false)) {
            return false;
        }
    }

    stream.ReadInteger(data.MaxAppearances);
    stream.ReadString(data.OwnTakeSound);
    stream.ReadInteger(data.QuestTakes);
    data.QuestTakesLeft = data.QuestTakes;
    data.StartsHidden = stream.ReadBoolean();
    stream.ReadColor(data.AmbientColour);
    stream.ReadSingle(data.AmbientFactor);
    stream.ReadString(data.AmbientSound);
    stream.ReadInteger(data.KeyKind);
    stream.ReadString(data.TargetName);
    data.AutoTake = stream.ReadBoolean();
    stream.ReadInteger(data.MinimumScore);
    // This small integer is consumed whether or not it is the marker 999; the two sound ids follow
    // only after the marker, and without it they keep their former values.
    if (stream.ReadSmallIntValue() == BoostSoundIdMarker) {
        stream.ReadInteger(data.TakeSoundId);
        stream.ReadInteger(data.AmbientSoundId);
    }

    // A negative count is treated as no links. The count is tested against the stream before the
    // vector is sized, so that a damaged count is refused before memory is taken for it.
    const int32_t linkCount = std::max<int32_t>(0, stream.ReadSmallIntValue());
    if (stream.Failed() || !stream.CountFits(linkCount, 4)) {
        return false;
    }
    data.LinkedBoosts.assign(static_cast<size_t>(linkCount), 0);
    for (int32_t& link : data.LinkedBoosts) {
        stream.ReadInteger(link);
    }

    data.Stealable = stream.ReadBoolean();
    if (kind == BoostKindAcidCoat || kind == BoostKindMagnetizer || kind == BoostKindHiccup) {
        data.Stealable = false;
    }
    if (stream.ReadByteValue() == BoostExtraMarker) {
        stream.ReadInteger(data.BonusPoints);
        stream.ReadInteger(data.BonusPeriod);
        data.LayerFlag = stream.ReadBoolean();
        stream.ReadInteger(data.LayerKey);
        if (stream.ReadByteValue() == BoostModesMarker) {
            // Stored for modes 1, 0, 2, 3 (the order of the editor's check boxes); kept by mode number.
            for (const int32_t mode : BoostStoredModeOrder) {
                data.ModeEnables[static_cast<size_t>(mode)] = stream.ReadBoolean();
            }
        }
        data.LaughOnTake = !stream.ReadBoolean();
        stream.ReadInteger(data.Lifetime);
        stream.Skip(BoostExtraReservedBytes);
    } else {
        stream.Skip(BoostShortReservedBytes);
    }

    const uint8_t blockFormat = stream.ReadByteValue();
    int32_t blockSize = stream.ReadIntegerValue();
    if (blockFormat == 0) {
        blockSize = stream.ReadIntegerValue();
    }
    if (stream.Failed() || !stream.CountFits(blockSize, 1)) {
        return false;
    }
    if (blockFormat != 0) {
        const int32_t kept = std::min(blockSize, BoostKindBlockSize);
        stream.Read(data.KindBlock.data(), kept);
        stream.Skip(blockSize - kept);
    } else {
        // Format 0 has two integers before its bytes, the second being the size used. A block of
        // 70 bytes puts 64 at offsets 4 to 67 and skips 6, so the stream stands at the object
        // count. Byte 0 isn't supplied by such a block, so the kind is written there.
        const int32_t kept = std::min(blockSize, BoostOldBlockBytes);
        stream.Read(data.KindBlock.data() + BoostOldBlockOffset, kept);
        stream.Skip(blockSize - kept);
        data.KindBlock[0] = static_cast<uint8_t>(kind);
    }
    if (kind == BoostKindLight) {
        SwapColourBytes(data.KindBlock, 1);
    } else if (kind == BoostKindStar) {
        SwapColourBytes(data.KindBlock, 4);
        SwapColourBytes(data.KindBlock, 8);
    }

    const int32_t objectCount = stream.ReadIntegerValue();
    if (stream.Failed() || !stream.CountFits(objectCount, 4)) {
        return false;
    }
    std::vector<int32_t> objectIndexes(static_cast<size_t>(objectCount), 0);
    for (int32_t& index : objectIndexes) {
        stream.ReadInteger(index);
    }
    if (!ReadWhole(stream)) {
        return false;
    }

    // No failure is possible from here on, so the changes to this boost, the light list and the
    // objects begin. UpdateFromBlock comes after the move because it works on the new KindBlock
    // and BoostKind.
    static_cast<TBoostData&>(*this) = std::move(data);
    UpdateFromBlock();
    if (light != nullptr) {
        // The raw pointer is taken before the move, which empties the unique_ptr, and the light
        // must be in its list before it is linked.
        TLight* added = light.get();
        if (lights != nullptr) {
            lights->Lights.push_back(std::move(light));
            added->LinkBoost(this, false);
        }
    }
    for (const int32_t index : objectIndexes) {
        // The subtraction is done in 64 bits so that extreme indexes can't overflow. With first 10
        // and count 5, index 12 gives local 2, while 9 and 15 are passed over; a bad index loses
        // its link, not the record.
        const int64_t local = static_cast<int64_t>(index) - first;
        if (index < first || local >= count || local >= static_cast<int64_t>(objects.size())) {
            continue;
        }
        TSplineObj* object = objects[static_cast<size_t>(local)].get();
        if (object == nullptr || object->Boost != nullptr) {
            continue;
        }
        LinkObject(object);
        // LinkObject refuses once this boost has an object, so the first usable index wins and
        // this test keeps the later objects solid.
        if (Object == object && ObjectMode == 0) {
            object->Solid = false;
        }
    }
    return true;
}

// Copies the bytes with memcpy since a parameter may sit at an unaligned offset. A read that would
// pass either end of the block gives 0.
int32_t TBoost::BlockInt(int32_t offset) const {
    int32_t value = 0;
    if (offset >= 0 && offset + 4 <= BoostKindBlockSize) {
        std::memcpy(&value, KindBlock.data() + offset, sizeof(value));
    }
    return value;
}

float TBoost::BlockSingle(int32_t offset) const {
    float value = 0.0f;
    if (offset >= 0 && offset + 4 <= BoostKindBlockSize) {
        std::memcpy(&value, KindBlock.data() + offset, sizeof(value));
    }
    return value;
}

std::string TBoost::GetOwnTakeSound() const {
    Trace(TraceBoost + 16);
    if (!OwnTakeSound.empty()) {
        return OwnTakeSound;
    }
    switch (BoostKind) {
    case BoostKindAcidCoat:
        return "Pinks2\\teleport2.ogg";
    case BoostKindMagnetizer:
        return "Pinks2\\got_magnetizer.ogg";
    case BoostKindBuck:
        return "Pinks\\brnk-slowdown.ogg";
    case BoostKindStopper:
        return "Pinks2\\cannon.ogg";
    case BoostKindHiccup:
        return "Pinks2\\got_superjumper.ogg";
    default:
        return BoostTakeSoundDefault;
    }
}

// Works down from the particular to the general: the boost's own sound, the level's table for the
// kind, then the built-in sound. BoostTakeSoundNone at either of the first two means silence and
// ends the search. GetOwnTakeSound gives five kinds a fixed file when they name none, so those get
// past the first stage only when their OwnTakeSound is itself BoostTakeSoundDefault.
std::string TBoost::ResolveTakeSound(const std::function<int32_t(int32_t figure)>& figureFileKind) const {
    Trace(TraceBoost + 17);
    const std::string own = GetOwnTakeSound();
    if (own != BoostTakeSoundDefault) {
        return own == BoostTakeSoundNone ? std::string() : own;
    }
    const size_t kind = std::min<size_t>(BoostKind, BoostKindCount - 1);
    const std::string levelSound = Owner != nullptr ? Owner->LevelTakeSounds[kind] : std::string();
    if (levelSound == BoostTakeSoundNone) {
        return {};
    }
    if (!levelSound.empty() && levelSound != BoostTakeSoundDefault) {
        return levelSound;
    }
    switch (BoostKind) {
    case BoostKindMorpher: {
        const int32_t material = figureFileKind ? figureFileKind(FigureId) : 0;
        if (material == FigureKindWind) {
            return "Boosts\\Morpher to wind.ogg";
        }
        if (material == FigureKindWater) {
            return "Boosts\\Morpher to water.ogg";
        }
        return "Boosts\\Morpher to wob.ogg";
    }
    case BoostKindScaler:
        // Growing sounds like the kind's own take; shrinking has a sound of its own.
        return BlockSingle(4) >= 1.0f ? BoostDefaultTakeSounds[BoostKindScaler] : "Boosts\\Scaler_down.ogg";
    case BoostKindGraviter:
        return "Boosts\\Rotator.ogg";
    case BoostKindHiccup:
        return "FX\\ticks.ogg";
    default:
        return BoostDefaultTakeSounds[kind];
    }
}

bool TBoost::BlockBool(int32_t offset) const {
    return offset >= 0 && offset < BoostKindBlockSize && KindBlock[static_cast<size_t>(offset)] != 0;
}

// Copies a few block values into plain fields. All three are cleared first so that a boost which
// changes kind doesn't keep a value of the old one. Offsets mean different things per kind: the
// integer at 4 is a Morpher's figure but a Flag's team.
void TBoost::UpdateFromBlock() {
    Trace(TraceBoost + 18);
    FigureId = 0;
    CheckpointOrder = 0;
    Team = 0;
    if (BoostKind == BoostKindMorpher) {
        FigureId = BlockInt(4);
    } else if (BoostKind == BoostKindCheckPoint) {
        FigureId = BlockInt(8);
        CheckpointOrder = BlockInt(20);
    } else if (BoostKind == BoostKindFlag) {
        Team = BlockInt(4);
    }
}

bool TBoost::ObjectShown() const {
    return Object != nullptr && Object->Visible;
}

TMyPoint TBoost::ObjectOrigin() const {
    TMyPoint origin{0.0f, 0.0f};
    ObjectOrigin(origin);
    return origin;
}

// AttachedLight is set before either light is told, so a call back into AttachLight with the same
// light returns at the first test instead of going round again. The previous light is unlinked
// only if it still names this boost. DetachLight clears the pointer first for the same reason.
void TBoost::AttachLight(TLight* light) {
    Trace(TraceBoost + 19);
    if (light == AttachedLight) {
        return;
    }
    TLight* previous = AttachedLight;
    AttachedLight = light;
    if (previous != nullptr && previous->Boost == this) {
        previous->UnlinkBoost();
    }
    if (light != nullptr && light->Boost != this) {
        light->LinkBoost(this, false);
    }
}

void TBoost::DetachLight(TLight* light) {
    Trace(TraceBoost + 20);
    if (light == nullptr || light != AttachedLight) {
        return;
    }
    AttachedLight = nullptr;
    if (light->Boost == this) {
        light->UnlinkBoost();
    }
}

// Loads a header holding the count and a flag, then the records, then an optional table of level
// take sounds. New boosts are added after those already present; nothing is cleared here. On a bad
// record the boosts read before it stay and false is returned, so a failed load can leave a partly
// filled list.
bool TBoosts::LoadFromStream(TMassFileStream& stream, std::span<const std::unique_ptr<TSplineObj>> objects,
                             int32_t highestIndex, TLights* lights) {
    Trace(TraceBoost + 21);
    uint32_t header = 0;
    stream.ReadCardinal(header);
    const int32_t count = static_cast<int32_t>(header & BoostCountMask);
    if (stream.Failed() || !stream.CountFits(count, BoostMinRecordSize)) {
        return false;
    }
    // Counts usable scene objects as the highest index plus one, held within the span: 9 with 6
    // objects gives 6, and -1 gives 0. The addition is in 64 bits so the largest index doesn't
    // overflow.
    const int32_t objectCount = static_cast<int32_t>(
        std::clamp<int64_t>(static_cast<int64_t>(highestIndex) + 1, 0, static_cast<int64_t>(objects.size())));
    for (int32_t i = 0; i < count; ++i) {
        // Add selects the new boost, so the earlier selection is kept to put back if the record
        // fails; otherwise Selected would point at the boost just freed.
        TBoost* selected = Selected;
        TBoost* boost = Add();
        if (!boost->LoadFromStream(stream, objects, 0, objectCount, lights)) {
            // Only whole records stay in the list.
            Items.pop_back();
            Selected = selected;
            Changed();
            return false;
        }
    }
    // The kinds are known only now.
    Changed();
    if ((header & BoostSoundTableFlag) == 0) {
        return true;
    }
    const int32_t soundCount = stream.ReadIntegerValue();
    if (stream.Failed() || !stream.CountFits(soundCount, 4)) {
        return false;
    }
    std::array<std::string, BoostKindCount> sounds;
    std::string dropped;
    for (int32_t i = 0; i < soundCount; ++i) {
        // Entries past the known kinds are still read, into a string that is thrown away, so the
        // stream stays in step. LevelTakeSounds isn't touched until the table has been read whole.
        stream.ReadString(i < BoostKindCount ? sounds[static_cast<size_t>(i)] : dropped);
    }
    stream.Skip(BoostSoundTableReservedBytes);
    if (!ReadWhole(stream)) {
        return false;
    }
    // A short table sets only the kinds it names.
    for (int32_t i = 0; i < std::min(soundCount, BoostKindCount); ++i) {
        LevelTakeSounds[static_cast<size_t>(i)] = std::move(sounds[static_cast<size_t>(i)]);
    }
    return true;
}

// ---- Kind block ----

uint32_t TBoost::BlockColour(int32_t offset) const {
    Trace(TraceBoost + 22);
    uint32_t value = 0;
    if (offset >= 0 && offset + 4 <= BoostKindBlockSize) {
        std::memcpy(&value, KindBlock.data() + offset, sizeof(value));
    }
    return value;
}

uint8_t TBoost::BlockByte(int32_t offset) const {
    Trace(TraceBoost + 23);
    return offset >= 0 && offset < BoostKindBlockSize ? KindBlock[static_cast<size_t>(offset)] : 0;
}

// Writes one parameter and refreshes the fields derived from the block. SetBlockBool makes no such
// refresh, so it isn't the way to change a byte of a figure, order or team.
void TBoost::SetBlockInt(int32_t offset, int32_t value) {
    Trace(TraceBoost + 24);
    if (offset >= 0 && offset + 4 <= BoostKindBlockSize) {
        std::memcpy(KindBlock.data() + offset, &value, sizeof(value));
    }
    UpdateFromBlock();
}

void TBoost::SetBlockBool(int32_t offset, bool value) {
    Trace(TraceBoost + 25);
    if (offset >= 0 && offset < BoostKindBlockSize) {
        KindBlock[static_cast<size_t>(offset)] = value ? 1 : 0;
    }
}

TBoostWorld& TBoost::Host() const {
    Trace(TraceBoost + 26);
    return Owner != nullptr ? Owner->Host() : NoBoostWorld();
}

// A boost without an owner list counts as the level's, not as a copy, so the copy half of Tick can
// use Owner untested.
bool TBoost::IsCopy() const {
    Trace(TraceBoost + 27);
    return Owner != nullptr && !Owner->OwnedByLevel();
}

// ---- Life ----

void TBoost::Reset() {
    Trace(TraceBoost + 28);
    TBoostWorld& host = Host();
    Partner = nullptr;
    // Appear spends one appearance, also at the start: MaxAppearances 3 leaves 2 after Reset,
    // enough for two returns by the timer. With 0 or less the count still falls, but Tick ignores
    // it.
    AppearancesLeft = MaxAppearances;
    Age = 0;
    JustDropped = false;
    PickupWait = 0;
    PickupBlock = 0;
    VisibleCounter = 0;
    Taker = nullptr;
    if (BoostKind == BoostKindStar) {
        SetStarLit(StarLitAtStart());
        if (AttachedLight != nullptr) {
            AttachedLight->CurrentColour = PackedColour4f(StarLit() ? StarLitColour() : StarUnlitColour());
        }
    } else if (BoostKind == BoostKindMagicGate) {
        SetGateOpen(false);
    } else if (BoostKind == BoostKindCheckPoint) {
        SetBlockInt(4, -1);
    } else if (BoostKind == BoostKindTrigger) {
        SetBlockBool(2, TriggerResetState());
    }
    QuestTakesLeft = QuestTakes;
    const int32_t mode = host.MatchMode();
    // Disabled is worked out before Appear, which refuses to show a disabled boost. A mode outside
    // the ModeEnables range leaves the boost enabled.
    Disabled = false;
    if (mode >= 0 && mode < static_cast<int32_t>(ModeEnables.size())) {
        Disabled = !ModeEnables[static_cast<size_t>(mode)];
    }
    if (mode == 3 && BoostKind == BoostKindFlag) {
        const int32_t team = FlagTeamNumber();
        if (host.Practice() ? team >= 2 : team >= host.TeamCount()) {
            Disabled = true;
        }
    }
    if (Disabled) {
        Disappear(true);
    } else {
        Appear(true);
    }
}

// A level's boost runs its respawn, lifetime and kind behaviour and returns; a character's copy
// goes on to the bonus, HUD and remaining time below. PickupBlock, VisibleCounter and BonusCounter
// move by one per call whatever steps is, while Age, RespawnCounter, PickupWait and Remaining move
// by steps, so their limits are in different units.
void TBoost::Tick(int32_t steps) {
    Trace(TraceBoost + 29);
    if (PickupBlock > 0) {
        PickupBlock -= 1;
    }
    if (!IsCopy()) {
        Age += steps;
        // A carried item comes back by being delivered or handed in, never by its timer.
        const bool mayShow = AppearancesLeft > 0 || MaxAppearances <= 0;
        if (RespawnDelay > 0 && !Carried && mayShow && !Visible) {
            RespawnCounter += steps;
            if (RespawnCounter > std::max(BoostMinRespawn, RespawnDelay)) {
                Appear(false);
            }
        }
        if (Visible && Lifetime > 0) {
            VisibleCounter += 1;
            if (VisibleCounter >= Lifetime) {
                VisibleCounter = 0;
                Disappear(false);
            }
        }
        TBoostWorld& host = Host();
        if (BoostKind == BoostKindStar && Visible && Object != nullptr) {
            // Lighting and spreading are tested one after the other, so a star lit here can light
            // its neighbours in the same call. Spreading repeats on later ticks, but
            // LightStarsNear passes over stars already lit.
            if (!StarLit() && StarLitNearSky() && host.IsNearSkyTarget(ObjectCentre(Object))) {
                LightUp();
            }
            if (StarLit() && StarGroupComplete() && Owner != nullptr) {
                Owner->LightStarsNear(*this, StarGroupLightDistance);
            }
        } else if (BoostKind == BoostKindMagicGate && !GateOpen()) {
            // Open sets the gate's flag, so this runs once until Reset closes the gate again.
            if (host.CanExit()) {
                Open();
            }
        } else if (BoostKind == BoostKindTeleport && Visible && TeleportsOthers() && Object != nullptr &&
                   Object->Meshes != nullptr) {
            // One character a step.
            const TMyRect& bounds = Object->Meshes->Bounds;
            for (int32_t i = 0; i < host.CharacterCount(); ++i) {
                TWobbix* character = host.Character(i);
                if (character == nullptr || character->Participant || character->TeleportPending || character->Dead ||
                    !PointInRectXY(character->CenterX, character->CenterY, bounds)) {
                    continue;
                }
                character->StartTeleportFade(TeleportTarget());
                break;
            }
        }
        return;
    }

    if (PickupWait > 0) {
        PickupWait -= steps;
    }
    TWobbix* owner = Owner->Character;
    if (BonusPeriod > 0) {
        BonusCounter += 1;
        if (BonusCounter >= BonusPeriod) {
            BonusCounter = 0;
            if (Host().MatchMode() == 0 && IsObjective() && owner != nullptr) {
                owner->AddPoints(BonusPoints);
                Host().AddScoreHint("+ " + std::to_string(BonusPoints), {owner->CenterX, owner->CenterY}, owner,
                                    BonusHintSteps);
            }
        }
    }
    for (int32_t i = 0; i < steps; ++i) {
        // Eases the icon to its slot. Each step covers a share of the distance left that grows to
        // 0.2: with HudSteps 10 the first step covers 1/10 * 0.2 = 0.02 of it and the tenth 0.2.
        // That alone would not arrive exactly, so the last step sets the position to the target.
        if (HudStepsLeft > 0 && HudSteps > 0) {
            HudStepsLeft -= 1;
            const float share = static_cast<float>(HudSteps - HudStepsLeft) / static_cast<float>(HudSteps) * 0.2f;
            HudPosition.X += (HudTarget.X - HudPosition.X) * share;
            HudPosition.Y += (HudTarget.Y - HudPosition.Y) * share;
        }
        if (HudStepsLeft < 1 || HudSteps < 1) {
            HudPosition = HudTarget;
        }
    }
    // A Remaining of -1 means no time limit. The clamp to 0 after the countdown protects that
    // meaning: Remaining 1 with 2 steps would otherwise land on -1 and last for ever. A secret
    // that isn't carried is refilled to 1000 on each call, so it doesn't run out.
    if (Remaining != -1 && !Carried) {
        if (BoostKind == BoostKindSecret) {
            Duration = SecretCopySteps;
            Remaining = SecretCopySteps;
        } else {
            Remaining -= steps;
        }
        if (Remaining < 1 && Source != nullptr && Source->Object != nullptr) {
            // First cut: the emitters have no "restart when an effect ends" flag yet, so none restarts.
        }
        Remaining = std::max(Remaining, 0);
    }
}

// Shows the boost, at point if one is given, else back at its own place. With initial the object
// changes at once, StartsHidden is honoured, and no sound or light fade follows. A disabled boost
// isn't shown and spends no appearance, but its respawn counter is still set to -1.
void TBoost::Appear(bool initial, const TMyPoint* point) {
    Trace(TraceBoost + 30);
    RespawnCounter = -1;
    if (Disabled) {
        return;
    }
    VisibleCounter = 0;
    Visible = true;
    Age = 0;
    AppearancesLeft -= 1;
    if (Object != nullptr) {
        if (point != nullptr) {
            PlaceObject(*point, 0.0f, false);
        } else if (ObjectMoved) {
            // Back to the object's own place: its stored splines.
            Object->RestoreBaseSplines();
            ObjectMoved = false;
        }
        if (initial) {
            Object->SetVisible(!StartsHidden, true);
        } else {
            Object->SetVisible(true, false);
        }
    }
    if (initial) {
        Visible = !StartsHidden;
        return;
    }
    PlayAmbientSound();
    if (AttachedLight != nullptr) {
        const TColor4f colour = BoostKind == BoostKindStar
                                    ? PackedColour4f(StarLit() ? StarLitColour() : StarUnlitColour())
                                    : AttachedLight->BaseColour;
        AttachedLight->FadeTo(colour, BoostLightFadeSteps * MillisecondsPerStep);
    }
    if (Carried && !IsCopy()) {
        if (TLight* ambient = Host().FirstFixedLight()) {
            ambient->FadeTo(ambient->BaseColour, BoostLightFadeSteps * MillisecondsPerStep);
        }
    }
}

// Hides the boost; instant skips the fades. Visible and the counters change even without an
// object, so code that tests Visible works for boosts with nothing to draw. In ObjectMode 1 the
// early return also leaves the attached light as it is.
void TBoost::Disappear(bool instant) {
    Trace(TraceBoost + 31);
    Visible = false;
    RespawnCounter = RespawnDelay;
    VisibleCounter = 0;
    if (Object == nullptr) {
        return;
    }
    if (ObjectMode == 1) {
        // The object stays in view: only the boost is gone.
        Object->SetVisible(false, false);
        Object->SetVisible(true, false);
        return;
    }
    Object->SetVisible(false, instant);
    if (AttachedLight != nullptr) {
        AttachedLight->FadeTo(TColor4f{0.0f, 0.0f, 0.0f, 1.0f},
                              instant ? 0 : BoostLightFadeSteps * MillisecondsPerStep);
        if (instant) {
            AttachedLight->CurrentColour = TColor4f{0.0f, 0.0f, 0.0f, 1.0f};
        }
    }
}

void TBoost::LightUp() {
    Trace(TraceBoost + 32);
    if (Object != nullptr) {
        Host().PlaySoundAt(" ", ObjectCentre(Object), 1.0f, nullptr);
    }
    SetStarLit(true);
    if (AttachedLight != nullptr) {
        AttachedLight->FadeTo(PackedColour4f(StarLitColour()), BoostOpenFadeSteps * MillisecondsPerStep);
    }
    RestartEmitters(true, false);
}

void TBoost::Open() {
    Trace(TraceBoost + 33);
    PlayAmbientSound();
    SetGateOpen(true);
    if (AttachedLight != nullptr) {
        AttachedLight->FadeTo(PackedColour4f(GateOpenColour()), BoostOpenFadeSteps * MillisecondsPerStep);
    }
    RestartEmitters(true, false);
}

void TBoost::PlayAmbientSound() {
    Trace(TraceBoost + 34);
    if (Object == nullptr) {
        return;
    }
    TBoostWorld& host = Host();
    TLevelSound* params = nullptr;
    if (AmbientSoundId != 0) {
        params = host.FindLevelSound(AmbientSoundId);
        if (params != nullptr && !params->CheckRepeatDelay()) {
            return;
        }
    }
    std::string file = AmbientSound;
    if (file.empty() && BoostKind == BoostKindMagicGate) {
        file = " sound fn ";
    }
    if (!file.empty()) {
        host.PlaySoundAt(file, ObjectCentre(Object), 1.0f, params);
    }
}

// Makes this boost a copy of source. The copy starts with the full Duration, not with what source
// has left, and takes no object, light, links or take sound. Source is kept so that FindBySource
// can match a copy to its origin. UpdateFromBlock comes last because it needs both BoostKind and
// KindBlock.
void TBoost::CopyFrom(const TBoost& source) {
    Trace(TraceBoost + 35);
    PickupWait = CopyPickupWait;
    Points = source.Points;
    BoostKind = source.BoostKind;
    Name = source.Name;
    Duration = source.Duration;
    Remaining = source.Duration;
    TargetName = source.TargetName;
    AutoTake = source.AutoTake;
    Stealable = source.Stealable;
    BonusPoints = source.BonusPoints;
    BonusPeriod = source.BonusPeriod;
    BonusCounter = 0;
    KindBlock = source.KindBlock;
    Carried = source.Carried;
    Source = const_cast<TBoost*>(&source);
    UpdateFromBlock();
}

void TBoost::ToggleLink(const TBoost& other) {
    Trace(TraceBoost + 36);
    const int32_t index = other.IndexInOwner();
    if (index < 0) {
        return;
    }
    // Removal overwrites the entry with the last one, so the order isn't kept: toggling 4 in 4, 7,
    // 9 leaves 9, 7. Toggling 5 instead appends it.
    const auto found = std::find(LinkedBoosts.begin(), LinkedBoosts.end(), index);
    if (found != LinkedBoosts.end()) {
        *found = LinkedBoosts.back();
        LinkedBoosts.pop_back();
    } else {
        LinkedBoosts.push_back(index);
    }
}

bool TBoost::IsObjective() const {
    Trace(TraceBoost + 37);
    const int32_t kind = Host().MatchMode() == 0 ? BoostKindSecret : BoostKindMagicPower;
    return BoostKind == kind && Stealable;
}

int32_t TBoost::FlagTeamOf() const {
    Trace(TraceBoost + 38);
    if (BoostKind != BoostKindFlag) {
        return BoostNoTeam;
    }
    // A negative team number is no team; a negative offset still gives a team 0 .. count - 1.
    const int32_t team = FlagTeamNumber();
    const TBoostWorld& host = Host();
    if (team < 0) {
        return BoostNoTeam;
    }
    const int64_t offset = host.TeamOffset();
    if (host.Practice()) {
        if (team >= 2) {
            return BoostNoTeam;
        }
        return static_cast<int32_t>(((offset + team) % 2 + 2) % 2);
    }
    const int32_t count = host.TeamCount();
    if (count <= 0 || team >= count) {
        return BoostNoTeam;
    }
    // A C++ remainder can be negative, hence the second addition and remainder: offset -3, team 1
    // and count 4 give -2, then 2. The offset is held in 64 bits so the sum can't overflow.
    return static_cast<int32_t>(((offset + team) % count + count) % count);
}

TMyPoint TBoost::GetBoostPosition(const TBoost* boost) {
    Trace(TraceBoost + 39);
    return boost != nullptr ? ObjectCentre(boost->Object) : TMyPoint{0.0f, 0.0f};
}

// Bursts the object's emitters that match: flagged picks those with RestartOnLightUp, linked those
// whose BoostIndex is this boost's position in the list. A boost in no list has position -1 and
// matches none by link.
void TBoost::RestartEmitters(bool flagged, bool linked) {
    Trace(TraceBoost + 40);
    if (Object == nullptr) {
        return;
    }
    const int32_t index = IndexInOwner();
    for (TSplineObjEmitter* face : Object->Emitters) {
        auto* emitter = dynamic_cast<TParticleSystem_Emiter*>(face);
        if (emitter == nullptr) {
            continue;
        }
        if ((flagged && emitter->RestartOnLightUp) || (linked && index >= 0 && emitter->BoostIndex == index)) {
            emitter->SpawnBurst();
        }
    }
}

void TBoost::ReleaseObjectEmitters() {
    Trace(TraceBoost + 41);
    // First cut: a take creates no emitters on its source's object yet, so there are none to release.
}

void TBoost::AttachEmitter(TParticleSystem* emitter) {
    Trace(TraceBoost + 42);
    ReleaseEmitter();
    Emitter = emitter;
}

void TBoost::ReleaseEmitter() {
    Trace(TraceBoost + 43);
    // The emitter lets go of the boost too, so neither keeps a link the other has dropped.
    TParticleSystem* system = Emitter;
    Emitter = nullptr;
    if (system != nullptr && system->Emiter != nullptr && system->Emiter->Boost == this) {
        system->Emiter->Boost = nullptr;
    }
}

bool TBoost::StarGroupComplete() const {
    Trace(TraceBoost + 44);
    return Owner != nullptr && Owner->StarGroupComplete(*this);
}

// ---- The list ----

TBoosts::TBoosts() {
    Trace(TraceBoost + 45);
    Changed();
}

// Looks for the world in order: the one set on the list, then the one of the character's level,
// and at last the neutral host, so the result can be used without a test.
TBoostWorld& TBoosts::Host() const {
    Trace(TraceBoost + 46);
    if (World != nullptr) {
        return *World;
    }
    if (Character != nullptr && Character->Level != nullptr) {
        if (TBoostWorld* world = Character->Level->BoostWorld()) {
            return *world;
        }
    }
    return NoBoostWorld();
}

// Forgets the cached lookups and rebuilds the camera list. It must run after an add, a removal or
// a change of kind: the caches hold list positions that the finders below return with little or no
// retesting, and CameraBoosts_ holds plain pointers that would outlive a removed boost.
void TBoosts::Changed() {
    Trace(TraceBoost + 47);
    CheckpointCount_ = -1;
    CheckpointCache_.fill(-1);
    FlagCache_.fill(-1);
    FlagBaseCache_.fill(-1);
    ObjectiveIndex_ = -1;
    CameraBoosts_.clear();
    for (const auto& boost : Items) {
        if (boost->BoostKind == BoostKindCamera) {
            CameraBoosts_.push_back(boost.get());
        }
    }
}

void TBoosts::Select(int32_t index) {
    Trace(TraceBoost + 48);
    if (Items.empty()) {
        Selected = nullptr;
        return;
    }
    Selected = Items[static_cast<size_t>(std::clamp(index, 0, Count() - 1))].get();
}

void TBoosts::ResetAll() {
    Trace(TraceBoost + 49);
    Changed();
    for (const auto& boost : Items) {
        boost->Reset();
    }
}

void TBoosts::TickAll(int32_t steps) {
    Trace(TraceBoost + 50);
    // Goes by index and rereads the size each round, so the loop holds if a tick adds boosts.
    // ExpireEffects waits until every copy has had its time reduced, and runs only for a list the
    // level doesn't own.
    for (size_t i = 0; i < Items.size(); ++i) {
        Items[i]->Tick(steps);
    }
    if (!OwnedByLevel()) {
        ExpireEffects();
    }
}

TBoost* TBoosts::GetCarriedItem(int32_t n) const {
    Trace(TraceBoost + 51);
    for (const auto& boost : Items) {
        if (boost->Carried && n-- == 0) {
            return boost.get();
        }
    }
    return nullptr;
}

int32_t TBoosts::CarriedCount() const {
    Trace(TraceBoost + 52);
    return static_cast<int32_t>(
        std::count_if(Items.begin(), Items.end(), [](const auto& boost) { return boost->Carried; }));
}

TBoost* TBoosts::FindKind(int32_t kind) const {
    Trace(TraceBoost + 53);
    for (const auto& boost : Items) {
        if (boost->BoostKind == kind) {
            return boost.get();
        }
    }
    return nullptr;
}

int32_t TBoosts::CountKind(int32_t kind) const {
    Trace(TraceBoost + 54);
    return static_cast<int32_t>(
        std::count_if(Items.begin(), Items.end(), [kind](const auto& boost) { return boost->BoostKind == kind; }));
}

TBoost* TBoosts::FindBySource(const TBoost* source) const {
    Trace(TraceBoost + 55);
    for (const auto& boost : Items) {
        if (source != nullptr && boost->Source == source) {
            return boost.get();
        }
    }
    return nullptr;
}

// The strongest active skid wins; values don't add up. Copies of 0.3 and 0.5 give 0.5, and none
// gives 0. MaxStick works alike for stick.
float TBoosts::MaxSkid() const {
    Trace(TraceBoost + 56);
    float value = 0.0f;
    for (const auto& boost : Items) {
        if (boost->BoostKind == BoostKindSkidStick && boost->SkidOn()) {
            value = std::max(value, boost->SkidValue());
        }
    }
    return value;
}

float TBoosts::MaxStick() const {
    Trace(TraceBoost + 57);
    float value = 0.0f;
    for (const auto& boost : Items) {
        if (boost->BoostKind == BoostKindSkidStick && boost->StickOn()) {
            value = std::max(value, boost->StickValue());
        }
    }
    return value;
}

TBoost* TBoosts::FindObjective() {
    Trace(TraceBoost + 58);
    // The cached boost is tested again, since IsObjective depends on the match mode and on
    // Stealable, which can change without a call to Changed.
    if (TBoost* cached = Item(ObjectiveIndex_); cached != nullptr && cached->IsObjective()) {
        return cached;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        if (Items[static_cast<size_t>(i)]->IsObjective()) {
            ObjectiveIndex_ = i;
            return Items[static_cast<size_t>(i)].get();
        }
    }
    return nullptr;
}

int32_t TBoosts::CheckpointCount() {
    Trace(TraceBoost + 59);
    if (!OwnedByLevel()) {
        return 0;
    }
    if (CheckpointCount_ < 0) {
        CheckpointCount_ = CountKind(BoostKindCheckPoint);
    }
    return CheckpointCount_;
}

TBoost* TBoosts::FindCheckpoint(int32_t order) {
    Trace(TraceBoost + 60);
    const bool cacheable = order >= 0 && order < static_cast<int32_t>(CheckpointCache_.size());
    if (cacheable) {
        if (TBoost* cached = Item(CheckpointCache_[static_cast<size_t>(order)])) {
            return cached;
        }
    }
    for (int32_t i = 0; i < Count(); ++i) {
        const TBoost& boost = *Items[static_cast<size_t>(i)];
        if (boost.BoostKind == BoostKindCheckPoint && boost.Visible && boost.CheckpointOrderNumber() == order) {
            if (cacheable) {
                CheckpointCache_[static_cast<size_t>(order)] = i;
            }
            return Items[static_cast<size_t>(i)].get();
        }
    }
    return nullptr;
}

TBoost* TBoosts::FindFlag(int32_t team) {
    Trace(TraceBoost + 61);
    // Only teams 0 .. 8 have flags; no team (-1) never reaches the cache.
    if (team < 0 || team >= BoostFlagTeams) {
        return nullptr;
    }
    if (TBoost* cached = Item(FlagCache_[static_cast<size_t>(team)])) {
        return cached;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        const TBoost& boost = *Items[static_cast<size_t>(i)];
        if (boost.BoostKind == BoostKindFlag && boost.Carried && boost.FlagTeamOf() == team) {
            FlagCache_[static_cast<size_t>(team)] = i;
            return Items[static_cast<size_t>(i)].get();
        }
    }
    return nullptr;
}

TBoost* TBoosts::FindFlagBase(int32_t team) {
    Trace(TraceBoost + 62);
    const bool cacheable = team >= 0 && team < BoostFlagTeams;
    if (cacheable) {
        if (TBoost* cached = Item(FlagBaseCache_[static_cast<size_t>(team)])) {
            return cached;
        }
    }
    for (int32_t i = 0; i < Count(); ++i) {
        const TBoost& boost = *Items[static_cast<size_t>(i)];
        if (boost.BoostKind == BoostKindFlag && !boost.Carried && boost.FlagTeamOf() == team) {
            if (cacheable) {
                FlagBaseCache_[static_cast<size_t>(team)] = i;
            }
            return Items[static_cast<size_t>(i)].get();
        }
    }
    return nullptr;
}

TBoost* TBoosts::FindLastTakenCheckpoint() const {
    Trace(TraceBoost + 63);
    TBoost* best = nullptr;
    for (const auto& boost : Items) {
        if (boost->BoostKind == BoostKindCheckPoint && boost->LastTakeStep() >= 0 &&
            (best == nullptr || boost->LastTakeStep() > best->LastTakeStep())) {
            best = boost.get();
        }
    }
    return best;
}

int32_t TBoosts::CollectVisibleOfKind(int32_t kind, TBoost** out, int32_t capacity) const {
    Trace(TraceBoost + 64);
    int32_t n = 0;
    for (const auto& boost : Items) {
        if (n >= capacity || out == nullptr) {
            break;
        }
        if (boost->BoostKind == kind && boost->Visible) {
            out[n++] = boost.get();
        }
    }
    return n;
}

// Calls Appear or Disappear only on a real change: a needless Appear would spend another
// appearance and play the sound again. Indexes that name no boost are passed over.
void TBoosts::SetLinkedVisible(const std::vector<int32_t>& indexes, bool state) {
    Trace(TraceBoost + 65);
    for (const int32_t index : indexes) {
        TBoost* boost = Item(index);
        if (boost == nullptr) {
            continue;
        }
        if (boost->Visible && !state) {
            boost->Disappear(false);
        } else if (!boost->Visible && state) {
            boost->Appear(false);
        }
    }
}

// Lights the visible, unlit stars marked as lit by group that lie within distance of boost,
// whatever group number they have; slots are left out. The light doesn't travel from star to star
// in here: a newly lit star spreads it in its own Tick.
void TBoosts::LightStarsNear(const TBoost& boost, float distance) {
    Trace(TraceBoost + 66);
    if (boost.Object == nullptr || boost.Object->Meshes == nullptr) {
        return;
    }
    const TMyPoint origin = boost.Object->Meshes->GetOrigin();
    for (const auto& item : Items) {
        TBoost& star = *item;
        if (&star == &boost || star.BoostKind != BoostKindStar || !star.StarLitByGroup() || star.StarIsSlot() ||
            !star.Visible || star.StarLit() || star.Object == nullptr || star.Object->Meshes == nullptr) {
            continue;
        }
        // A star that shares the first boost's light is dimmed by it.
        if (boost.AttachedLight != nullptr && star.AttachedLight == boost.AttachedLight) {
            continue;
        }
        const TMyPoint other = star.Object->Meshes->GetOrigin();
        const float dx = other.X - origin.X;
        const float dy = other.Y - origin.Y;
        // Compares squares to save a root. At distance 200 a star 120 away in X and 160 in Y
        // counts, since 14400 + 25600 = 40000.
        if (dx * dx + dy * dy <= distance * distance) {
            star.LightUp();
        }
    }
}

// A lit star marked as lit by group passes at once, which lets the light spread on from it.
// Otherwise boost needs a partner of the same group and colour group, and every star of the group
// that isn't a slot must be visible, lit and partnered with a slot of its own group and colour
// group. One misplaced star fails it, while an empty slot by itself doesn't.
bool TBoosts::StarGroupComplete(const TBoost& boost) const {
    Trace(TraceBoost + 67);
    if (boost.BoostKind != BoostKindStar) {
        return false;
    }
    if (boost.StarLit() && boost.StarLitByGroup()) {
        return true;
    }
    const TBoost* partner = boost.Partner;
    if (!boost.Visible || boost.Object == nullptr || partner == nullptr ||
        partner->StarColourGroup() != boost.StarColourGroup() || partner->StarGroup() != boost.StarGroup()) {
        return false;
    }
    for (const auto& item : Items) {
        const TBoost& star = *item;
        if (star.BoostKind != BoostKindStar || star.StarIsSlot() || star.StarGroup() != boost.StarGroup()) {
            continue;
        }
        const TBoost* slot = star.Partner;
        if (!star.Visible || !star.StarLit() || slot == nullptr || !slot->StarIsSlot() ||
            slot->StarGroup() != boost.StarGroup() || slot->StarColourGroup() != star.StarColourGroup()) {
            return false;
        }
    }
    return true;
}

// Puts carried items at the lower left, secrets in a row along the top from the right, and the
// others along the bottom from the right. The place comes from the current count, so the copy must
// already be in the list: at width 800 the third secret gets 800 - 60 - 120 = 620.
TMyPoint TBoosts::HudSlot(const TBoost& copy) const {
    Trace(TraceBoost + 68);
    int32_t width = 0;
    int32_t height = 0;
    Host().ViewportSize(width, height);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    if (copy.Carried) {
        return {60.0f, h - 40.0f};
    }
    const int32_t secrets = CountKind(BoostKindSecret);
    if (copy.BoostKind == BoostKindSecret) {
        return {w - 60.0f - 60.0f * static_cast<float>(secrets - 1), 40.0f};
    }
    const int32_t others = Count() - secrets - CarriedCount();
    return {w - 60.0f - 60.0f * static_cast<float>(others - 1), h - 40.0f};
}

TColor4f PackedColour4f(uint32_t colour) {
    Trace(TraceBoost + 69);
    TColor4f result{};
    ColorToColor4f(colour, result);
    return result;
}

// Moves the object so that the centre of its bounds lies at centre and, with turn, brings it to
// angle. ObjectMoved makes the next Appear without a point put it back. The host is told only for
// the level's boosts.
void TBoost::PlaceObject(TMyPoint centre, float angle, bool turn) {
    Trace(TraceBoost + 70);
    if (Object == nullptr || Object->Meshes == nullptr) {
        return;
    }
    // Moves that leave the stored splines alone, so that the object can go back to its own place.
    const TMyPoint now = ObjectCentre(Object);
    // The move is relative, so it takes the difference from the present centre. Rotate likewise
    // gets the missing part: from 10 to 30 it turns by 20.
    Object->Translate(true, !turn, centre.X - now.X, centre.Y - now.Y);
    if (turn) {
        Object->Rotate(centre, true, true, angle - Object->GetRotation());
    }
    ObjectMoved = true;
    if (Owner != nullptr && Owner->OwnedByLevel()) {
        Host().OnBoostMoved(IndexInOwner());
    }
}

// Needed before a character is destroyed, as Taker is a plain pointer that otherwise stays set
// until the next Reset. Nothing but Taker is cleared.
void TBoosts::ForgetCharacter(const TWobbix* character) {
    Trace(TraceBoost + 71);
    for (const auto& boost : Items) {
        if (boost->Taker == character) {
            boost->Taker = nullptr;
        }
    }
}

} // namespace wx
