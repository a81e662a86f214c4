#include "world/boost.h"

#include "core/trace.h"
#include "media/mesh.h"

#include <algorithm>
#include <cstring>

namespace wx {

const std::array<const char*, BoostKindCount> BoostKindNames{
    "select type...", "Morpher",         "Magic Power",  "Scaler",      "Wobbix Light", "Camera",     "Regenerator",
    "Graviter",       "Diver",           "Acid Coat",    "Turbo",       "Magnetizer",   "Buck",       "Light-up Star",
    "Diamond",        "Stopper",         "Skid & Stick", "Rain & Wind", "Teleport",     "Magic Gate", "Flag",
    "Secret",         "Invisible boost", "Hiccup",       "CheckPoint",  "Trigger",      "Speeder"};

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
// Kinds that can never be stolen from their carrier.
constexpr int32_t BoostKindAcidCoat = 9;
constexpr int32_t BoostKindMagnetizer = 11;
constexpr int32_t BoostKindHiccup = 23;
constexpr int32_t BoostKindLight = 4;
constexpr int32_t BoostKindStar = 13;
// Kinds whose take sound has a rule of its own.
constexpr int32_t BoostKindScaler = 3;
constexpr int32_t BoostKindGraviter = 7;
constexpr int32_t BoostKindBuck = 12;
constexpr int32_t BoostKindStopper = 15;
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

TBoost::~TBoost() {
    Trace(TraceBoost + 1);
    if (AttachedLight != nullptr) {
        DetachLight(AttachedLight);
    }
    DetachObject();
}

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
    RemoveAll();
}

TBoost* TBoosts::Add() {
    Trace(TraceBoost + 8);
    Items.push_back(std::make_unique<TBoost>(this));
    Selected = Items.back().get();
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
    Selected = nullptr;
    while (!Items.empty()) {
        Items.pop_back();
    }
}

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
    if (stream.ReadSmallIntValue() == BoostSoundIdMarker) {
        stream.ReadInteger(data.TakeSoundId);
        stream.ReadInteger(data.AmbientSoundId);
    }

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
            for (bool& enabled : data.ModeEnables) {
                enabled = stream.ReadBoolean();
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

    static_cast<TBoostData&>(*this) = std::move(data);
    UpdateFromBlock();
    if (light != nullptr) {
        TLight* added = light.get();
        if (lights != nullptr) {
            lights->Lights.push_back(std::move(light));
            added->LinkBoost(this, false);
        }
    }
    for (const int32_t index : objectIndexes) {
        const int64_t local = static_cast<int64_t>(index) - first;
        if (index < first || local >= count || local >= static_cast<int64_t>(objects.size())) {
            continue;
        }
        TSplineObj* object = objects[static_cast<size_t>(local)].get();
        if (object == nullptr || object->Boost != nullptr) {
            continue;
        }
        LinkObject(object);
        if (Object == object && ObjectMode == 0) {
            object->Solid = false;
        }
    }
    return true;
}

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

bool TBoosts::LoadFromStream(TMassFileStream& stream, std::span<const std::unique_ptr<TSplineObj>> objects,
                             int32_t highestIndex, TLights* lights) {
    Trace(TraceBoost + 21);
    uint32_t header = 0;
    stream.ReadCardinal(header);
    const int32_t count = static_cast<int32_t>(header & BoostCountMask);
    if (stream.Failed() || !stream.CountFits(count, BoostMinRecordSize)) {
        return false;
    }
    const int32_t objectCount = static_cast<int32_t>(
        std::clamp<int64_t>(static_cast<int64_t>(highestIndex) + 1, 0, static_cast<int64_t>(objects.size())));
    for (int32_t i = 0; i < count; ++i) {
        TBoost* selected = Selected;
        TBoost* boost = Add();
        if (!boost->LoadFromStream(stream, objects, 0, objectCount, lights)) {
            // Only whole records stay in the list.
            Items.pop_back();
            Selected = selected;
            return false;
        }
    }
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

} // namespace wx
