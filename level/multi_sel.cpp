#include "level/multi_sel.h"

#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "core/trace.h"
#include "level/level.h"
#include "media/frm_anim.h"
#include "media/level_sounds.h"
#include "media/mesh.h"
#include "tools/editor_tools.h"
#include "tools/obj_lib.h"
#include "world/spline_obj.h"
#include "world/wob_figure.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace wx {

namespace {

// An index list of a group record: Int32 count, then the indexes. The level holds no objects of the kinds
// a group record names yet, so every index lies outside its list and is skipped.
bool SkipIndexList(TMassFileStream& stream) {
    const int32_t count = stream.ReadIntegerValue();
    if (stream.Failed() || count < 0 || static_cast<int64_t>(count) * 4 > stream.Size() - stream.Position()) {
        return false;
    }
    stream.Skip(count * 4);
    return true;
}

// Skipping reserved bytes does not fail the stream, so a file cut inside them is caught by its position.
bool Overran(const TMassFileStream& stream) {
    return stream.Failed() || stream.Position() > stream.Size();
}

// A spline-object record holds at least its four spline records, each ten Singles, an Int32, two flag
// bytes and 32 reserved bytes.
constexpr int64_t MinSplineObjectBytes = 4 * (10 * 4 + 4 + 2 + 32);

// A count of records that this game cannot read yet: only an empty list lets the reader go on.
bool NoRecords(TMassFileStream& stream) {
    const int32_t count = stream.ReadIntegerValue();
    return !stream.Failed() && count == 0;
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

TMyRect TMultiSelection::GetBounds() const {
    Trace(TraceMultiSel + 5);
    // Only the spline objects add to the union so far: the other kinds of a group have no bounds here yet.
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
    return bounds;
}

void TMultiSelection::Move(float dx, float dy) {
    Trace(TraceMultiSel + 6);
    if (IsEmpty()) {
        return;
    }
    // The moved shape becomes the base shape, and the meshes follow it at once.
    for (TSplineObj* object : SplineObjects) {
        object->Translate(false, true, dx, dy);
    }
}

bool TMultiSelection::LoadFromStream(TMassFileStream& stream) {
    Trace(TraceMultiSel + 7);
    Clear();
    stream.ReadString(Name);
    // Spline objects, waters, wind areas, boosts.
    for (int32_t list = 0; list < 4; ++list) {
        if (!SkipIndexList(stream)) {
            return false;
        }
    }
    // The sky flag: the level has no sky yet, so the group cannot include it.
    static_cast<void>(stream.ReadBoolean());
    stream.Skip(GroupRecordReserved);
    return !Overran(stream);
}

void TMultiSelection::ReadGroupHeader(TMassFileStream& stream) {
    Trace(TraceMultiSel + 8);
    stream.ReadString(Name);
    stream.Skip(ObjectGroupHeaderReserved);
}

bool TMultiSelection::ReadFrameStart(TMassFileStream& stream, int32_t& firstCount) {
    Trace(TraceMultiSel + 9);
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

TMesh* TMultiSelection::SelectedObjectMesh() const {
    Trace(TraceMultiSel + 10);
    // Object files do not yet replace the selected object's mesh: the loader stops at the mesh part.
    return nullptr;
}

bool TMultiSelection::LoadFile(const std::string& name, int32_t& kind, float x, float y) {
    Trace(TraceMultiSel + 11);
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
    // The level has no roster yet to take the figures, so the records are read (and checked) and dropped;
    // the scratch figure takes no materials from the level.
    if (figures < 0) {
        return false;
    }
    for (int32_t i = 0; i < figures; ++i) {
        TWobFigure figure(nullptr);
        if (!figure.ReadFromStream(stream)) {
            return false;
        }
    }
    // A damaged file leaves none of the objects it brought in behind: a half-read group would stay in the
    // level where the file put it, never centred and in no group.
    const auto abandon = [this]() {
        // Deleting an object takes it out of the level's own groups, which may be this one.
        const std::vector<TSplineObj*> added = SplineObjects;
        Clear();
        for (TSplineObj* object : added) {
            Level->DeleteSplineObj(object);
        }
        return false;
    };
    static_cast<void>(stream.ReadIntegerValue());
    const int32_t splineObjects = stream.ReadIntegerValue();
    if (stream.Failed() || splineObjects < 0 ||
        static_cast<int64_t>(splineObjects) * MinSplineObjectBytes > stream.Size() - stream.Position()) {
        return false;
    }
    for (int32_t i = 0; i < splineObjects; ++i) {
        TSplineObj* object = Level->AddSplineObj();
        if (!object->LoadFromStream(stream)) {
            Level->DeleteSplineObj(object);
            return abandon();
        }
        AddObject(object);
    }
    // Wind areas and waters have no readers yet.
    if (!NoRecords(stream) || !NoRecords(stream)) {
        return abandon();
    }
    const int32_t skyFlag = stream.ReadIntegerValue();
    if (stream.Failed() || skyFlag == ObjectGroupSkyFlag) {
        // The level has no sky to read it into.
        return abandon();
    }
    // Boosts have no reader yet.
    if (!NoRecords(stream)) {
        return abandon();
    }

    bool objectPart = false;
    bool stopped = false;
    const int32_t meshMarker = stream.ReadIntegerValue();
    if (meshMarker == ObjectGroupMeshMarker) {
        objectPart = true;
        TMesh* mesh = SelectedObjectMesh();
        if (mesh == nullptr) {
            stopped = true;
        } else if (!mesh->LoadFromGMSStream(stream, name)) {
            return abandon();
        }
    }
    if (!stopped) {
        const int32_t next = stream.ReadIntegerValue();
        if (next == ObjectGroupFrameAnimMarker) {
            objectPart = true;
            stopped = true;
            if (Level->FrameAnims == nullptr) {
                return abandon();
            }
            TFrmAnim* animation = Level->FrameAnims->AddAnim(name);
            if (!animation->LoadFromStream(stream)) {
                Level->FrameAnims->RemoveAnim(animation);
                FrameAnim = nullptr;
                return abandon();
            }
            FrameAnim = animation;
            animation->Name = name;
            animation->SecondLabel = Name;
        } else {
            // Spline animations and emitters have no readers yet: only empty lists are read over.
            if (stream.Failed() || next != 0) {
                return abandon();
            }
            const int32_t attached = stream.ReadIntegerValue();
            if (attached == ObjectGroupAttachedEmittersMarker && !NoRecords(stream)) {
                return abandon();
            }
            const int32_t free = stream.ReadIntegerValue();
            if (free == ObjectGroupFreeEmittersMarker && !NoRecords(stream)) {
                return abandon();
            }
            stream.Skip(ObjectGroupEndReserved);
            if (Overran(stream)) {
                return abandon();
            }
        }
    }
    if (stream.Failed()) {
        return abandon();
    }

    if (Boosts.size() == 1 && SplineObjects.size() == 1) {
        kind = ObjectFileKindPickup;
    } else if (Boosts.empty() && SplineObjects.empty() && !ParticleSystems.empty()) {
        kind = ObjectFileKindOther;
    }
    const TMyRect bounds = GetBounds();
    Move(x - (bounds.Left + bounds.Right) * 0.5f, y - (bounds.Top + bounds.Bottom) * 0.5f);
    // The group's particle systems would restart here; the level has none yet. Unless an object part
    // was read, the layers take the new objects.
    if (!objectPart && Level->Layers != nullptr) {
        Level->Layers->AssignObjects();
    }
    return true;
}

bool TMultiSelection::LoadMeshFile(const std::string& name, TMesh& mesh) {
    Trace(TraceMultiSel + 12);
    return LoadObjectFileMesh(name, mesh);
}

int32_t TMultiSelection::FigureFileKind(int32_t n) {
    Trace(TraceMultiSel + 13);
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
    Trace(TraceMultiSel + 20);
}

TMultiMultiSelection::~TMultiMultiSelection() {
    Trace(TraceMultiSel + 21);
    Clear();
}

void TMultiMultiSelection::Clear() {
    Trace(TraceMultiSel + 22);
    while (!Groups.empty()) {
        Groups.pop_back();
    }
}

bool TMultiMultiSelection::Delete(int32_t index) {
    Trace(TraceMultiSel + 23);
    if (index < 0 || index >= Count()) {
        return false;
    }
    Groups.erase(Groups.begin() + index);
    return true;
}

bool TMultiMultiSelection::LoadFromStream(TMassFileStream& stream) {
    Trace(TraceMultiSel + 24);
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
    Trace(TraceMultiSel + 25);
    const size_t before = Groups.size();
    std::erase_if(Groups, [](const std::unique_ptr<TMultiSelection>& group) { return group->IsEmpty(); });
    return Groups.size() != before;
}

void TMultiMultiSelection::NotifyEditor() {
    Trace(TraceMultiSel + 26);
    if (Editor != nullptr) {
        Editor->MultiSelectionChanged();
    }
}

} // namespace wx
