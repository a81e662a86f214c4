// The level file: a header of level-wide values and 24 body sections in a fixed order, read into a freshly
// created level, then the steps that prepare it for play.
//
// The loader owns only the frame of the format: the header, the order of the sections and their markers.
// Each section's records are read by the object that owns them. A marker is always consumed; a marker of
// another value means the block it announces is absent. A file that ends right after the winds is a
// complete older level: every later section keeps its defaults.
//
// Damage: every count is checked against the data left before anything is made from it, and reading stops
// at the first section whose reader fails or that runs past the end. What was read before stays, and the
// preparing steps run anyway, so a damaged file still gives a playable (if emptier) level.

#include "level/level.h"

#include "core/declars.h"
#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "core/trace.h"
#include "level/ai.h"
#include "level/game_settings.h"
#include "level/multi_sel.h"
#include "media/layers.h"
#include "media/level_sounds.h"
#include "media/lights.h"
#include "media/materials.h"
#include "media/sounds.h"
#include "media/tex_lib.h"
#include "platform/text.h"
#include "world/boost.h"
#include "world/fragments.h"
#include "world/particle_system.h"
#include "world/quests.h"
#include "world/spline_anim.h"
#include "world/water.h"
#include "world/wind.h"
#include "world/wobbixs_man.h"

#include <algorithm>

namespace wx {

namespace {

constexpr float CurrentHeaderVersion = 111111.0f;
constexpr int32_t GravityMarker = 12321;
// The byte that announces the optional blocks of the header, the navigation map and the wind of a
// boost's kind block.
constexpr uint8_t BlockMarker = 0xDE;
constexpr int32_t LightsMarker = 1;
constexpr int32_t CharactersMarker = 4444;
constexpr int32_t RainMarker = 1010;
constexpr int32_t SplineAnimsMarker = 1515;
constexpr int32_t FogMarker = 1212;
constexpr int32_t QuestsMarker = 1313;
constexpr int32_t ReservedBlockMarker = 1010102;
constexpr int32_t LevelSoundsMarker = 110011;
constexpr uint8_t BeatLayersMarker = 0x6F;

constexpr int32_t ReservedBlockTrailer = 16;
constexpr int32_t ReservedAfterBlock = 24;
constexpr int32_t ReservedAfterBeatLayers = 25;
constexpr int32_t ReservedHeaderTail = 5;
constexpr int32_t PointBytes = 8;
constexpr int32_t ColourPairBytes = 8;
// The smallest level-sound record: name length, position, flicker byte, block length and the marker. The
// sounds are all made before the first is read (their ids come first), so the count is checked with it.
constexpr int32_t MinLevelSoundBytes = 21;

// Reserved bytes that must lie inside the data.
bool SkipInside(TMassFileStream& stream, int32_t n) {
    if (stream.BytesLeft() < n) {
        return false;
    }
    stream.Skip(n);
    return true;
}

// A text with a one-byte length.
void ReadShortText(TMassFileStream& stream, std::string& text) {
    const uint8_t length = stream.ReadByteValue();
    std::string value(length, '\0');
    const int32_t got = stream.Read(value.data(), length);
    value.resize(static_cast<size_t>(std::max(got, 0)));
    text = std::move(value);
}

// Int32 N and N reserved 4-byte values.
bool SkipReservedList(TMassFileStream& stream) {
    const int32_t count = stream.ReadIntegerValue();
    if (stream.Failed() || !stream.CountFits(count, 4)) {
        return false;
    }
    stream.Skip(count * 4);
    return true;
}

bool HasFolderPart(const std::string& name) {
    return name.find_first_of("\\/") != std::string::npos;
}

// A count, then one record per object. An object joins the list, and becomes the selected one, only once
// its record was read whole; at the first damaged record it is freed and reading stops there.
template <typename TObject, typename TMake, typename TLoad>
bool ReadObjectList(TLevel& level, TMassFileStream& stream, std::vector<std::unique_ptr<TObject>>& list, TMake make,
                    TLoad load, void (TLevel::*select)(int32_t)) {
    const int32_t count = stream.ReadIntegerValue();
    if (stream.Failed() || !stream.CountFits(count, 1)) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<TObject> object = make();
        if (!load(*object) || stream.Failed()) {
            return false;
        }
        list.push_back(std::move(object));
        (level.*select)(static_cast<int32_t>(list.size()) - 1);
        level.DrawLoadingProgress();
    }
    return true;
}

// Frees the last system of the level's list; one that the particle manager does not give up still leaves
// the list, so that emptying the list always ends.
void DropLastParticleSystem(TLevel& level) {
    TParticleSystem* last = level.ParticleSystems.back();
    if (!level.DeleteParticleSystem(last) && !level.ParticleSystems.empty() && level.ParticleSystems.back() == last) {
        level.ParticleSystems.pop_back();
        level.SelectParticleSystem(level.SelectedParticleSystemIndex);
    }
}

} // namespace

bool TLevel::LoadFromFile(const std::string& path, int32_t mode) {
    Trace(TraceLevelFile + 0);
    // The mode changes nothing in loading.
    static_cast<void>(mode);
    std::string found = path;
    if (!HasFolderPart(path) || !DataFileExists(path)) {
        found = (MassFile != nullptr ? MassFile->DataRoot() : std::string()) + "Levels\\" + path;
        if (!DataFileExists(found)) {
            return false;
        }
    }

    TMassFileStream stream(found);
    ReadLevel(stream);
    return true;
}

void TLevel::ReadLevel(TMassFileStream& stream) {
    Trace(TraceLevelFile + 1);
    LevelFileLoading = true;
    Loading = true;
    if (LoaderFadeIn) {
        FadeLoadingScreen(true);
    }
    DrawLoadingProgress();
    FileName = stream.FileName();
    Key = AsciiUpperCase(ExtractFileBaseName(FileName));
    if (ReadHeader(stream)) {
        ReadBody(stream);
    }
    PrepareLoadedLevel();
}

void TLevel::DrawLoadingProgress() {
    Trace(TraceLevelFile + 2);
    DrawLoadingScreen(0, 1.0f, false);
}

bool TLevel::ReadHeader(TMassFileStream& stream) {
    Trace(TraceLevelFile + 3);
    ReadShortText(stream, Title);
    ReadShortText(stream, Description);
    stream.ReadColor(Sky->GradientTop);
    float version = 0.0f;
    stream.ReadSingle(version);
    if (version != CurrentHeaderVersion) {
        // The old header ends after one more reserved value; every later field keeps its default.
        stream.Skip(4);
        return !stream.Failed();
    }
    stream.Skip(8);
    stream.ReadInteger(ExitItemCount);
    stream.Skip(1);
    FixedCamera = stream.ReadBoolean();
    stream.ReadSingle(FixedCameraCentre.X);
    stream.ReadSingle(FixedCameraCentre.Y);
    if (stream.ReadIntegerValue() == GravityMarker) {
        stream.ReadSingle(GravityFactor);
    }
    ControlsOff = stream.ReadBoolean();
    FaceAnimationsOff = stream.ReadBoolean();
    stream.Skip(4);
    std::string discarded;
    stream.ReadString(discarded);
    stream.ReadString(discarded);
    if (stream.Failed() || !SkipReservedList(stream)) {
        return false;
    }
    RadialGravity = stream.ReadBoolean();
    stream.ReadSingle(GravityCentre.X);
    stream.ReadSingle(GravityCentre.Y);
    if (stream.ReadByteValue() == BlockMarker) {
        const int32_t count = stream.ReadIntegerValue();
        if (stream.Failed() || !stream.CountFits(count, PointBytes)) {
            return false;
        }
        for (int32_t i = 0; i < count; ++i) {
            if (i < LevelSpawnPointCount) {
                TMyPoint& point = SpawnPoints[static_cast<size_t>(i)];
                stream.ReadSingle(point.X);
                stream.ReadSingle(point.Y);
            } else {
                stream.Skip(PointBytes);
            }
        }
    }
    FallOutRestarts = stream.ReadBoolean();
    if (stream.ReadByteValue() == BlockMarker) {
        stream.ReadSingle(RollForceFactor);
    } else {
        RollForceFactor = 1.0f;
    }
    SeparateBodies = stream.ReadBoolean();
    SlotCount = std::clamp(stream.ReadIntegerValue(), 1, LevelSpawnPointCount);
    if (stream.ReadByteValue() == BlockMarker) {
        const int32_t pairs = stream.ReadIntegerValue() / 2;
        if (stream.Failed() || !stream.CountFits(std::max(pairs, 0), 2 * ColourPairBytes)) {
            return false;
        }
        // The first half fills the first two tables, the second half the other two.
        for (size_t half = 0; half < 2; ++half) {
            for (int32_t i = 0; i < pairs; ++i) {
                if (i < SlotColourCount) {
                    const auto slot = static_cast<size_t>(i);
                    stream.ReadColor(SlotColourTables[2 * half][slot]);
                    stream.ReadColor(SlotColourTables[2 * half + 1][slot]);
                } else {
                    stream.Skip(ColourPairBytes);
                }
            }
        }
    }
    Presentation = stream.ReadBoolean();
    if (stream.Failed() || !SkipReservedList(stream)) {
        return false;
    }
    GlueEffectsOff = stream.ReadBoolean();
    DustOn = !stream.ReadBoolean();
    if (stream.ReadByteValue() == BlockMarker) {
        stream.ReadSingle(JumpFactor);
    } else {
        JumpFactor = 1.0f;
    }
    TimeRace = stream.ReadBoolean();
    stream.Skip(ReservedHeaderTail);
    return !stream.Failed();
}

bool TLevel::ReadBody(TMassFileStream& stream) {
    Trace(TraceLevelFile + 4);
    // 1. Sky, 2. layers.
    if (!Sky->LoadFromStream(stream)) {
        return false;
    }
    Sky->Rebuild();
    if (!Layers->LoadFromStream(stream)) {
        return false;
    }

    // 3. Spline objects.
    if (!ReadObjectList(
            *this, stream, SplineObjs, [this] { return std::make_unique<TSplineObj>(this, this); },
            [&](TSplineObj& object) { return object.LoadFromStream(stream); }, &TLevel::SelectSplineObj)) {
        return false;
    }
    DrawLoadingProgress();

    // 4. Waters, 5. a reserved value, 6. winds.
    if (!ReadObjectList(
            *this, stream, Waters, [this] { return std::make_unique<TWater>(this); },
            [&](TWater& water) { return water.LoadFromStream(stream); }, &TLevel::SelectWater)) {
        return false;
    }
    for (const std::unique_ptr<TWater>& water : Waters) {
        GiveWaterItsDrops(*water);
    }
    stream.Skip(4);
    const std::span<const std::unique_ptr<TSplineObj>> windCarriers(SplineObjs);
    if (!ReadObjectList(
            *this, stream, Winds, [this] { return TWind::CreateDefault(this); },
            [&](TWind& wind) { return wind.LoadFromStream(stream, windCarriers); }, &TLevel::SelectWind)) {
        return false;
    }
    // Older files end here.
    if (stream.Position() >= stream.Size()) {
        return true;
    }

    // 7. Boosts, 8. lights, 9. fixed materials.
    if (!Boosts->LoadFromStream(stream, SplineObjs, static_cast<int32_t>(SplineObjs.size()) - 1, LightList.get())) {
        return false;
    }
    if (stream.ReadIntegerValue() == LightsMarker && !LightList->LoadFromStream(stream)) {
        return false;
    }
    MaterialMan->LoadFixed(stream);
    if (stream.Failed()) {
        return false;
    }
    DrawLoadingProgress();

    // 10. Characters, 11. rain, 12. spline animations, 13. fog.
    if (stream.ReadIntegerValue() == CharactersMarker) {
        if (!Wobbixs->ReadFromLevel(stream)) {
            return false;
        }
    }
    if (stream.ReadIntegerValue() == RainMarker && !Rain->LoadFromStream(stream)) {
        return false;
    }
    if (stream.ReadIntegerValue() == SplineAnimsMarker &&
        !SplineAnims->LoadFromStream(stream, std::span<const std::unique_ptr<TSplineObj>>(SplineObjs))) {
        return false;
    }
    if (stream.ReadIntegerValue() == FogMarker && !Fog->LoadFromStream(stream)) {
        return false;
    }
    if (stream.Failed()) {
        return false;
    }

    // 14. Drop emitters: the list is emptied, then each record goes into a new drop system; the linked-system
    // indexes of the records name systems of this list.
    while (!ParticleSystems.empty()) {
        DropLastParticleSystem(*this);
    }
    int32_t count = stream.ReadIntegerValue();
    if (stream.Failed() || !stream.CountFits(count, 1)) {
        return false;
    }
    TDropsRecordLinks links;
    links.Objects = SplineObjs;
    links.Boosts = Boosts->Items;
    links.Winds = Winds;
    links.Characters = Characters;
    links.TexLib = TexLib;
    links.Layers = Layers.get();
    bool emittersRead = true;
    for (int32_t i = 0; i < count && emittersRead; ++i) {
        TParticleSystem* system = AddParticleSystem();
        if (!system->Emiter->LoadFromStream(stream, links) || stream.Failed()) {
            DropLastParticleSystem(*this);
            emittersRead = false;
        }
    }
    LinkEmitterSystems(ParticleSystems);
    if (!emittersRead) {
        return false;
    }

    // 15. Quests, 16. a reserved value, 17. the reserved block, 18. reserved bytes.
    if (stream.ReadIntegerValue() == QuestsMarker &&
        !Quests->LoadFromStream(stream, TQuestLinkTargets{&SplineObjs, &Characters})) {
        return false;
    }
    stream.Skip(4);
    if (stream.ReadIntegerValue() == ReservedBlockMarker) {
        ReservedBlockFlag = stream.ReadByteValue();
        const int32_t length = stream.ReadIntegerValue();
        if (stream.Failed() || !stream.CountFits(length, 1)) {
            return false;
        }
        const int32_t kept = std::min(length, ReservedBlockKept);
        ReservedBlockBytes.fill(0);
        stream.Read(ReservedBlockBytes.data(), kept);
        ReservedBlockLength = kept;
        stream.Skip(length - kept);
        stream.Skip(ReservedBlockTrailer);
    }
    if (stream.Failed() || !SkipInside(stream, ReservedAfterBlock)) {
        return false;
    }

    // 19. Level sounds: every sound gets its id before the first record is read, as a record may carry
    // an id of its own that the counter then passes.
    if (stream.ReadIntegerValue() == LevelSoundsMarker) {
        count = stream.ReadIntegerValue();
        if (stream.Failed() || !stream.CountFits(count, MinLevelSoundBytes)) {
            return false;
        }
        const size_t first = LevelSounds.size();
        for (int32_t i = 0; i < count; ++i) {
            const int32_t id = NextLevelSoundId();
            LevelSounds.push_back(std::make_unique<TLevelSound>(this, id));
        }
        const TBoostByIndex boostByIndex = [this](int32_t index) -> TLevelSoundBoost* { return Boosts->Item(index); };
        for (size_t i = first; i < LevelSounds.size(); ++i) {
            if (!LevelSounds[i]->LoadFromStream(stream, boostByIndex)) {
                // The sounds not read are dropped with the damaged one; the ones before stay.
                SelectedLevelSound = nullptr;
                LevelSounds.resize(i);
                SelectLevelSound(static_cast<int32_t>(LevelSounds.size()) - 1);
                return false;
            }
        }
    }

    // 20. The replay, 21. the navigation map, 22. beat layers, 23. reserved bytes.
    stream.ReadString(ReplayName);
    PlayReplayOnLoad = stream.ReadBoolean();
    if (stream.Failed()) {
        return false;
    }
    if (stream.ReadByteValue() == BlockMarker && !Navigation->LoadFromStream(stream)) {
        return false;
    }
    if (stream.ReadByteValue() == BeatLayersMarker && !Modus->LoadFromStream(stream)) {
        return false;
    }
    if (stream.Failed() || !SkipInside(stream, ReservedAfterBeatLayers)) {
        return false;
    }

    // 24. Object groups: the current group, then the named groups.
    DrawLoadingProgress();
    if (stream.ReadIntegerValue() != 0 && !stream.Failed()) {
        if (!Selection->LoadFromStream(stream) || !Groups->LoadFromStream(stream)) {
            return false;
        }
    }
    return !stream.Failed();
}

void TLevel::PrepareLoadedLevel() {
    Trace(TraceLevelFile + 5);
    Wobbixs->CreatePlayers();
    Layers->AssignObjects();
    Layers->FillEditorList();
    Layers->ShowLayerInEditor();

    DrawLoadingProgress();
    // The waters are built before the collision edges, so that the grid files their triangles.
    for (const auto& water : Waters) {
        water->Rebuild(water->SeedPoint.X, water->SeedPoint.Y);
    }
    BuildCollisionEdges();
    if (Wobbixs->Count() == 0) {
        Wobbixs->AddLevelBody();
    }
    UpdateView();
    SetCameraTarget(Player);
    LightList->AssignToLevel();

    DrawLoadingProgress();
    ReloadTextures();
    LevelFileLoading = false;
    DrawLoadingProgress();

    PreloadSamples();

    if (PlayReplayOnLoad) {
        LoadReplay(ReplayName);
    }
    Restart(PlayReplayOnLoad, false);
    ApplyDetailSettings();
    DrawLoadingProgress();

    if (Grid != nullptr) {
        const TMyRect& bounds = Grid->Bounds();
        Camera.Centre = {(bounds.Left + bounds.Right) / 2.0f, (bounds.Top + bounds.Bottom) / 2.0f};
    }
    if (LoaderFadeOut) {
        FadeLoadingScreen(false);
    }
    Loading = false;
}

} // namespace wx
