#include "level/multi_sel.h"

#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "core/trace.h"
#include "level/level.h"
#include "media/effects.h"
#include "media/frm_anim.h"
#include "media/layers.h"
#include "media/level_sounds.h"
#include "media/lights.h"
#include "media/mesh.h"
#include "media/tex_lib.h"
#include "tools/editor_tools.h"
#include "tools/obj_lib.h"
#include "world/boost.h"
#include "world/particle_system.h"
#include "world/spline_anim.h"
#include "world/spline_obj.h"
#include "world/water.h"
#include "world/wind.h"
#include "world/wob_figure.h"
#include "world/wobbix.h"
#include "world/wobbixs_man.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>

namespace wx {

namespace {

// An index list of a group record: Int32 count, then the indexes. Each index inside the level's list adds
// that object to the group; any other is skipped.
template <typename TAdd> bool ReadIndexList(TMassFileStream& stream, int32_t listSize, TAdd add) {
    const int32_t count = stream.ReadIntegerValue();
    if (stream.Failed() || !stream.CountFits(count, 4)) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = stream.ReadIntegerValue();
        if (index >= 0 && index < listSize) {
            add(static_cast<size_t>(index));
        }
    }
    return !stream.Failed();
}

template <typename T> int32_t ListSize(const std::vector<T>& list) {
    return static_cast<int32_t>(list.size());
}

// Skipping reserved bytes does not fail the stream, so a file cut inside them is caught by its position.
bool Overran(const TMassFileStream& stream) {
    return stream.Failed() || stream.Position() > stream.Size();
}

// A spline-object record holds at least its four spline records, each ten Singles, an Int32, two flag
// bytes and 32 reserved bytes.
constexpr int64_t MinSplineObjectBytes = 4 * (10 * 4 + 4 + 2 + 32);
// A figure record holds at least its four Int32 counts and indexes, the texture path's length, the version
// and 24 reserved bytes.
constexpr int64_t MinFigureBytes = 4 * 6 + 24;
// Every other record of a group file starts with at least one 4-byte value; a count is checked against
// that before anything is made from it.
constexpr int64_t MinRecordBytes = 4;

// A count of records that follows in the file; false (and nothing made) for one that cannot fit.
bool ReadCount(TMassFileStream& stream, int64_t minRecordBytes, int32_t& count) {
    count = stream.ReadIntegerValue();
    return !stream.Failed() && stream.CountFits(count, minRecordBytes);
}

// The figure ids a figure file gives: its base name read as a decimal number, 0 when it is not one.
int32_t FigureNumberOf(const std::string& name) {
    const std::string base = ExtractFileBaseName(name);
    int32_t number = 0;
    const char* first = base.data();
    const char* last = base.data() + base.size();
    const auto [end, error] = std::from_chars(first, last, number);
    return error == std::errc() && end == last && first != last ? number : 0;
}

// Takes an object out of one of the level's lists after the level has forgotten it, keeping the list's
// selection on an existing entry.
template <typename T>
void DropFromList(std::vector<std::unique_ptr<T>>& list, T* object, T*& selected, int32_t& selectedIndex) {
    const auto found =
        std::find_if(list.begin(), list.end(), [object](const auto& item) { return item.get() == object; });
    if (found == list.end()) {
        return;
    }
    if (selected == object) {
        selected = nullptr;
    }
    std::unique_ptr<T> removed = std::move(*found);
    list.erase(found);
    removed.reset();
    if (list.empty()) {
        selected = nullptr;
        selectedIndex = 0;
        return;
    }
    selectedIndex = std::clamp(selectedIndex, 0, static_cast<int32_t>(list.size()) - 1);
    selected = list[static_cast<size_t>(selectedIndex)].get();
}

// A boost the file added, with the light its record brought.
void DropBoost(TLevel& level, TBoost* boost) {
    TLight* light = boost->AttachedLight;
    level.ForgetObject(boost);
    boost->DetachLight(light);
    auto& items = level.Boosts->Items;
    const auto found =
        std::find_if(items.begin(), items.end(), [boost](const auto& item) { return item.get() == boost; });
    if (found != items.end()) {
        if (level.Boosts->Selected == boost) {
            level.Boosts->Selected = nullptr;
        }
        items.erase(found);
    }
    if (light != nullptr && level.LightList != nullptr) {
        std::erase_if(level.LightList->Lights, [light](const auto& item) { return item.get() == light; });
    }
}

} // namespace

std::string FigureFileName(int32_t n) {
    Trace(TraceMultiSel + 0);
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%04d", n);
    return std::string("Figures\\") + digits + ".gms";
}

std::string ObjectFolderRoot() {
    Trace(TraceMultiSel + 1);
    if (ObjLib != nullptr) {
        return ObjLib->Root();
    }
    return (MassFile != nullptr ? MassFile->DataRoot() : std::string()) + "Objects\\";
}

// ---- TMultiSelection ----

TMultiSelection::TMultiSelection(TLevel* level) : Level(level) {
    Trace(TraceMultiSel + 2);
}

void TMultiSelection::Clear() {
    Trace(TraceMultiSel + 3);
    Sky = nullptr;
    Figures.clear();
    SplineObjects.clear();
    Winds.clear();
    Waters.clear();
    Boosts.clear();
    ParticleSystems.clear();
}

bool TMultiSelection::IsEmpty() const {
    Trace(TraceMultiSel + 4);
    return Figures.empty() && SplineObjects.empty() && Winds.empty() && Waters.empty() && ParticleSystems.empty();
}

bool TMultiSelection::AddObject(TBoost* object) {
    Trace(TraceMultiSel + 5);
    if (!AddTo(Boosts, object)) {
        return false;
    }
    AddTo(SplineObjects, object->Object);
    return true;
}

bool TMultiSelection::RemoveObject(TBoost* object) {
    Trace(TraceMultiSel + 6);
    if (!RemoveFrom(Boosts, object)) {
        return false;
    }
    RemoveFrom(SplineObjects, object->Object);
    return true;
}

TMyRect TMultiSelection::GetBounds() const {
    Trace(TraceMultiSel + 7);
    TMyRect bounds{0.0f, 0.0f, 0.0f, 0.0f};
    bool any = false;
    const auto add = [&bounds, &any](const TMyRect& rect) {
        if (!any) {
            bounds = rect;
            any = true;
            return;
        }
        bounds.Left = std::min(bounds.Left, rect.Left);
        bounds.Top = std::min(bounds.Top, rect.Top);
        bounds.Right = std::max(bounds.Right, rect.Right);
        bounds.Bottom = std::max(bounds.Bottom, rect.Bottom);
    };
    // A figure is worn by a character; the level's first character stands for them.
    if (!Figures.empty() && Level != nullptr) {
        if (const TWobbix* first = Level->FirstCharacter()) {
            add(first->Bounds);
        }
    }
    for (const TSplineObj* object : SplineObjects) {
        const TMesh* main = object->Meshes != nullptr ? object->Meshes->Item(0) : nullptr;
        // An object whose main mesh holds no triangles has no extent worth centring on.
        if (main == nullptr || main->Triangles.empty()) {
            continue;
        }
        for (const std::unique_ptr<TMesh>& mesh : object->Meshes->Meshes) {
            if (!mesh->Triangles.empty()) {
                add(mesh->GetBounds());
            }
        }
    }
    for (const TWater* water : Waters) {
        add(water->Bounds);
    }
    for (const TWind* wind : Winds) {
        add(wind->Bounds);
    }
    for (const TParticleSystem* system : ParticleSystems) {
        TMyRect rect{};
        system->GetBounds(rect);
        add(rect);
    }
    return bounds;
}

void TMultiSelection::Move(float dx, float dy) {
    Trace(TraceMultiSel + 8);
    if (IsEmpty()) {
        return;
    }
    // The moved shape becomes the base shape, and the meshes follow it at once.
    for (TSplineObj* object : SplineObjects) {
        object->Translate(false, true, dx, dy);
    }
    // A restart puts a wind back where it was saved, so the new place is saved as its own.
    for (TWind* wind : Winds) {
        wind->MoveBy(dx, dy);
        wind->SavedStart = wind->Start;
        wind->SavedEnd = wind->End;
    }
    for (TWater* water : Waters) {
        water->Move(dx, dy, Level != nullptr ? Level->Grid.get() : nullptr);
    }
    for (TParticleSystem* system : ParticleSystems) {
        system->Emiter->Position.X += dx;
        system->Emiter->Position.Y += dy;
    }
}

bool TMultiSelection::LoadFromStream(TMassFileStream& stream) {
    Trace(TraceMultiSel + 9);
    Clear();
    stream.ReadString(Name);
    // Without a level every list is empty, so every index is skipped.
    TLevel* level = Level;
    const bool read = ReadIndexList(stream, level != nullptr ? ListSize(level->SplineObjs) : 0,
                                    [&](size_t i) { AddObject(level->SplineObjs[i].get()); }) &&
                      ReadIndexList(stream, level != nullptr ? ListSize(level->Waters) : 0,
                                    [&](size_t i) { AddObject(level->Waters[i].get()); }) &&
                      ReadIndexList(stream, level != nullptr ? ListSize(level->Winds) : 0,
                                    [&](size_t i) { AddObject(level->Winds[i].get()); }) &&
                      ReadIndexList(stream, level != nullptr ? ListSize(level->Boosts->Items) : 0,
                                    [&](size_t i) { AddObject(level->Boosts->Items[i].get()); });
    if (!read) {
        return false;
    }
    if (stream.ReadBoolean() && level != nullptr) {
        Sky = level->Sky.get();
    }
    stream.Skip(GroupRecordReserved);
    return !Overran(stream);
}

void TMultiSelection::ReadGroupHeader(TMassFileStream& stream) {
    Trace(TraceMultiSel + 10);
    stream.ReadString(Name);
    stream.Skip(ObjectGroupHeaderReserved);
}

bool TMultiSelection::ReadFrameStart(TMassFileStream& stream, int32_t& firstCount) {
    Trace(TraceMultiSel + 11);
    const int32_t leading = stream.ReadIntegerValue();
    if (stream.Failed() || leading < 0 || leading > stream.Size() - stream.Position()) {
        return false;
    }
    stream.Skip(leading);
    firstCount = stream.ReadIntegerValue();
    if (firstCount == ObjectGroupHeaderCount) {
        ReadGroupHeader(stream);
        firstCount = stream.ReadIntegerValue();
    }
    return !stream.Failed();
}

TMesh* TMultiSelection::SelectedObjectMesh() {
    Trace(TraceMultiSel + 12);
    TSplineObj* selected = Level != nullptr ? Level->SelectedSplineObj : nullptr;
    if (selected == nullptr || selected->Meshes == nullptr) {
        return nullptr;
    }
    // An object without a mesh yet gets the one the file holds.
    if (selected->Meshes->Count() == 0) {
        selected->AddMesh();
    }
    return selected->Meshes->Item(0);
}

std::span<const std::unique_ptr<TSplineObj>> TMultiSelection::LoadedSplineObjects() const {
    Trace(TraceMultiSel + 13);
    const std::span<const std::unique_ptr<TSplineObj>> all(Level->SplineObjs);
    if (SplineObjects.size() > all.size()) {
        return {};
    }
    const std::span<const std::unique_ptr<TSplineObj>> last = all.last(SplineObjects.size());
    for (size_t i = 0; i < last.size(); ++i) {
        if (last[i].get() != SplineObjects[i]) {
            return {};
        }
    }
    return last;
}

bool TMultiSelection::ReadFigures(TMassFileStream& stream, int32_t count, const std::string& name, int32_t& kind) {
    Trace(TraceMultiSel + 14);
    if (!stream.CountFits(count, MinFigureBytes)) {
        return false;
    }
    TWobbixsMan& roster = *Level->Wobbixs;
    for (int32_t i = 0; i < count; ++i) {
        if (roster.Current == nullptr) {
            roster.SetCurrent(0);
        }
        TWobbix* character = roster.Current;
        if (character == nullptr || character->Figure == nullptr) {
            // No character to wear it: the record is read over.
            TWobFigure figure(nullptr);
            if (!figure.ReadFromStream(stream)) {
                return false;
            }
            continue;
        }
        TWobFigure& figure = *character->Figure;
        if (!figure.ReadFromStream(stream)) {
            return false;
        }
        const int32_t number = FigureNumberOf(name);
        character->FigureId = number;
        character->BaseFigureId = number;
        // The body takes the material that the first character's figure names.
        const TWobbix* first = Level->FirstCharacter();
        character->SetMaterial(first != nullptr && first->Figure != nullptr ? first->Figure->Material
                                                                            : figure.Material);
        character->ApplyFigure(true, 1.0f, true);
        character->BuildSprings(false);
        character->Morph(true);
        AddObject(&figure);
        kind = ObjectFileKindFigure;
    }
    return true;
}

bool TMultiSelection::ReadPlacedObjects(TMassFileStream& stream, int32_t& kind) {
    Trace(TraceMultiSel + 15);
    TLevel& level = *Level;
    static_cast<void>(stream.ReadIntegerValue());
    int32_t count = 0;
    if (!ReadCount(stream, MinSplineObjectBytes, count)) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        TSplineObj* object = level.AddSplineObj();
        if (!object->LoadFromStream(stream)) {
            level.DeleteSplineObj(object);
            return false;
        }
        AddObject(object);
    }

    // Wind areas name their objects among the group's.
    if (!ReadCount(stream, MinRecordBytes, count)) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        TWind* wind = level.AddWind();
        if (!wind->LoadFromStream(stream, std::span<TSplineObj* const>(SplineObjects))) {
            level.ForgetObject(wind);
            DropFromList(level.Winds, wind, level.SelectedWind, level.SelectedWindIndex);
            return false;
        }
        AddObject(wind);
    }

    if (!ReadCount(stream, MinRecordBytes, count)) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        TWater* water = level.AddWater();
        if (!water->LoadFromStream(stream)) {
            level.ForgetObject(water);
            DropFromList(level.Waters, water, level.SelectedWater, level.SelectedWaterIndex);
            return false;
        }
        water->Rebuild(water->SeedPoint.X, water->SeedPoint.Y);
        AddObject(water);
    }

    const int32_t skyFlag = stream.ReadIntegerValue();
    if (stream.Failed()) {
        return false;
    }
    if (skyFlag == ObjectGroupSkyFlag) {
        // The level's sky is read in place, so a damaged record is found on a scratch sky first and leaves
        // the level's sky as it was.
        const int32_t recordStart = stream.Position();
        TMSky scratch(nullptr);
        if (!scratch.LoadFromStream(stream) || Overran(stream)) {
            return false;
        }
        stream.Seek(recordStart, 0);
        level.Sky->LoadFromStream(stream);
        level.Sky->Rebuild();
        Sky = level.Sky.get();
        kind = ObjectFileKindSky;
    }

    // Boosts name their objects among the group's, and bring them into the group.
    if (!ReadCount(stream, MinRecordBytes, count)) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        const std::span<const std::unique_ptr<TSplineObj>> objects = LoadedSplineObjects();
        TBoost* selected = level.Boosts->Selected;
        TBoost* boost = level.Boosts->Add();
        if (!boost->LoadFromStream(stream, objects, 0, static_cast<int32_t>(objects.size()), level.LightList.get())) {
            DropBoost(level, boost);
            level.Boosts->Selected = selected;
            return false;
        }
        AddObject(boost);
    }
    return true;
}

bool TMultiSelection::ReadAnimationsAndEmitters(TMassFileStream& stream, int32_t animationCount,
                                                std::vector<TSplineAnim*>& animations) {
    Trace(TraceMultiSel + 16);
    TLevel& level = *Level;
    if (stream.Failed() || !stream.CountFits(animationCount, MinRecordBytes)) {
        return false;
    }
    for (int32_t i = 0; i < animationCount; ++i) {
        TSplineAnim* animation = level.SplineAnims->AddAnim(nullptr);
        if (!animation->LoadFromStream(stream, LoadedSplineObjects())) {
            level.SplineAnims->DeleteAnim(animation);
            return false;
        }
        animations.push_back(animation);
    }

    // An emitter of a group rides on a spline object of the group, named by the index in front of its
    // record, so the record's own object index names nothing here. Its other links name the level's lists,
    // as in the level file.
    TDropsRecordLinks links;
    links.Boosts = level.Boosts->Items;
    links.Winds = level.Winds;
    links.Characters = level.Characters;
    links.TexLib = TexLib;
    links.Layers = level.Layers.get();
    const auto readEmitters = [&](bool attached) {
        int32_t count = 0;
        if (!ReadCount(stream, MinRecordBytes, count)) {
            return false;
        }
        for (int32_t i = 0; i < count; ++i) {
            const int32_t objectIndex = attached ? stream.ReadIntegerValue() : -1;
            TParticleSystem* system = level.AddParticleSystem();
            if (stream.Failed() || !system->Emiter->LoadFromStream(stream, links)) {
                level.DeleteParticleSystem(system);
                return false;
            }
            if (objectIndex >= 0 && objectIndex < ListSize(SplineObjects)) {
                system->Emiter->AttachObject(SplineObjects[static_cast<size_t>(objectIndex)]);
            }
            AddObject(system);
        }
        return true;
    };
    if (stream.ReadIntegerValue() == ObjectGroupAttachedEmittersMarker && !readEmitters(true)) {
        return false;
    }
    if (stream.ReadIntegerValue() == ObjectGroupFreeEmittersMarker && !readEmitters(false)) {
        return false;
    }
    // The emitters' linked-system indexes name systems of the group.
    LinkEmitterSystems(ParticleSystems);
    stream.Skip(ObjectGroupEndReserved);
    return !Overran(stream);
}

void TMultiSelection::Abandon(const std::vector<TSplineAnim*>& animations) {
    Trace(TraceMultiSel + 17);
    TLevel& level = *Level;
    // Deleting an object takes it out of the level's own groups, which may be this one, so the lists are
    // taken first. Those that ride on or name others go first.
    const std::vector<TParticleSystem*> systems = ParticleSystems;
    const std::vector<TBoost*> boosts = Boosts;
    const std::vector<TWater*> waters = Waters;
    const std::vector<TWind*> winds = Winds;
    const std::vector<TSplineObj*> objects = SplineObjects;
    Clear();
    for (TParticleSystem* system : systems) {
        level.DeleteParticleSystem(system);
    }
    for (TSplineAnim* animation : animations) {
        level.SplineAnims->DeleteAnim(animation);
    }
    for (TBoost* boost : boosts) {
        DropBoost(level, boost);
    }
    for (TWater* water : waters) {
        level.ForgetObject(water);
        // The water's splash drops go with it.
        if (water->Particles != nullptr) {
            level.ParticleManager->Remove(water->Particles);
            water->Particles = nullptr;
        }
        DropFromList(level.Waters, water, level.SelectedWater, level.SelectedWaterIndex);
    }
    for (TWind* wind : winds) {
        level.ForgetObject(wind);
        DropFromList(level.Winds, wind, level.SelectedWind, level.SelectedWindIndex);
    }
    for (TSplineObj* object : objects) {
        level.DeleteSplineObj(object);
    }
}

bool TMultiSelection::LoadFile(const std::string& name, int32_t& kind, float x, float y) {
    Trace(TraceMultiSel + 18);
    kind = 0;
    const std::string path = ObjectFolderRoot() + name;
    if (Level == nullptr || !DataFileExists(path)) {
        return false;
    }
    Clear();
    kind = ObjectFileKindOther;
    TMassFileStream stream(path);
    int32_t figures = 0;
    if (!ReadFrameStart(stream, figures)) {
        return false;
    }

    if (figures == ObjectGroupHeaderCount) {
        // A level sound file: one emitter, placed on the point; nothing else is read or moved.
        TLevelSound* sound = Level->AddLevelSound(std::string());
        if (!sound->LoadFromStream(stream) || Overran(stream)) {
            Level->LevelSounds.pop_back();
            Level->SelectedLevelSound = nullptr;
            return false;
        }
        sound->Position = {x, y};
        sound->StartPosition = {x, y};
        kind = ObjectFileKindLevelSound;
        return true;
    }

    // A damaged file leaves none of the objects it brought in behind: a half-read group would stay in the
    // level where the file put it, never centred and in no group.
    std::vector<TSplineAnim*> animations;
    const auto fail = [&]() {
        Abandon(animations);
        return false;
    };
    if (!ReadFigures(stream, figures, name, kind) || !ReadPlacedObjects(stream, kind)) {
        return fail();
    }

    // The mesh part goes to the selected object; without one the file is read no further.
    bool objectPart = false;
    bool stopped = false;
    const int32_t meshMarker = stream.ReadIntegerValue();
    if (meshMarker == ObjectGroupMeshMarker) {
        objectPart = true;
        TMesh* mesh = SelectedObjectMesh();
        if (mesh == nullptr) {
            stopped = true;
        } else if (!mesh->LoadFromGMSStream(stream, name)) {
            return fail();
        } else {
            Level->SelectedSplineObj->ObjectFile = Name;
        }
    }
    if (!stopped) {
        const int32_t next = stream.ReadIntegerValue();
        if (next == ObjectGroupFrameAnimMarker) {
            objectPart = true;
            if (Level->FrameAnims == nullptr) {
                return fail();
            }
            TFrmAnim* animation = Level->FrameAnims->AddAnim(name);
            if (!animation->LoadFromStream(stream)) {
                Level->FrameAnims->RemoveAnim(animation);
                FrameAnim = nullptr;
                return fail();
            }
            FrameAnim = animation;
            animation->Name = name;
            animation->SecondLabel = Name;
        } else if (!ReadAnimationsAndEmitters(stream, next, animations)) {
            // Any other value counts the spline animations.
            return fail();
        }
    }
    if (stream.Failed()) {
        return fail();
    }

    if (Boosts.size() == 1 && SplineObjects.size() == 1) {
        kind = ObjectFileKindPickup;
    } else if (Boosts.empty() && SplineObjects.empty() && !ParticleSystems.empty()) {
        kind = ObjectFileKindOther;
    }
    const TMyRect bounds = GetBounds();
    Move(x - (bounds.Left + bounds.Right) * 0.5f, y - (bounds.Top + bounds.Bottom) * 0.5f);
    for (TParticleSystem* system : ParticleSystems) {
        system->Restart(RestartByObject);
    }
    // The grid files the winds where they now lie; while a level loads, its own build follows.
    if (!Winds.empty() && !Level->Loading) {
        Level->BuildCollisionEdges();
    }
    // Unless an object part was read, the layers take the new objects.
    if (!objectPart && Level->Layers != nullptr) {
        Level->Layers->AssignObjects();
    }
    return true;
}

bool TMultiSelection::LoadMeshFile(const std::string& name, TMesh& mesh) {
    Trace(TraceMultiSel + 19);
    return LoadObjectFileMesh(name, mesh);
}

int32_t TMultiSelection::FigureFileKind(int32_t n) {
    Trace(TraceMultiSel + 20);
    const std::string path = ObjectFolderRoot() + FigureFileName(n);
    if (!DataFileExists(path)) {
        return 0;
    }
    TMassFileStream stream(path);
    int32_t figures = 0;
    if (!ReadFrameStart(stream, figures) || figures < 1) {
        return 0;
    }
    const int32_t material = stream.ReadIntegerValue();
    return stream.Failed() ? 0 : material;
}

// ---- TMultiMultiSelection ----

TMultiMultiSelection::TMultiMultiSelection(TLevel* level) : Level(level) {
    Trace(TraceMultiSel + 21);
}

TMultiMultiSelection::~TMultiMultiSelection() {
    Trace(TraceMultiSel + 22);
    Clear();
}

void TMultiMultiSelection::Clear() {
    Trace(TraceMultiSel + 23);
    while (!Groups.empty()) {
        Groups.pop_back();
    }
}

bool TMultiMultiSelection::Delete(int32_t index) {
    Trace(TraceMultiSel + 24);
    if (index < 0 || index >= Count()) {
        return false;
    }
    Groups.erase(Groups.begin() + index);
    return true;
}

bool TMultiMultiSelection::LoadFromStream(TMassFileStream& stream) {
    Trace(TraceMultiSel + 25);
    Clear();
    const int32_t count = stream.ReadIntegerValue();
    // A group record is at least its name length, four counts, the sky byte and its reserved bytes.
    constexpr int64_t minGroupBytes = 4 + 4 * 4 + 1 + GroupRecordReserved;
    if (stream.Failed() || count < 0 || count * minGroupBytes > stream.Size() - stream.Position()) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        auto group = std::make_unique<TMultiSelection>(Level);
        const bool read = group->LoadFromStream(stream);
        if (!read) {
            return false;
        }
        Groups.push_back(std::move(group));
    }
    stream.Skip(GroupSectionReserved);
    return !Overran(stream);
}

bool TMultiMultiSelection::RemoveEmptyGroups() {
    Trace(TraceMultiSel + 26);
    const size_t before = Groups.size();
    std::erase_if(Groups, [](const std::unique_ptr<TMultiSelection>& group) { return group->IsEmpty(); });
    return Groups.size() != before;
}

void TMultiMultiSelection::NotifyEditor() {
    Trace(TraceMultiSel + 27);
    if (Editor != nullptr) {
        Editor->MultiSelectionChanged();
    }
}

} // namespace wx
