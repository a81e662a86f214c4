#pragma once
// Object groups and the object-group file.
//
// A group (TMultiSelection) is a named set of references to level objects: figures, spline objects, wind
// areas, waters, boosts and particle systems, optionally with the level's sky. The level owns the objects;
// a group only points at them. The level keeps a current group, a scratch group through which it reads
// object files, and a list of named groups (TMultiMultiSelection).
//
// The same class reads the object-group files (".gms" below the object folder): the animation files of the
// frame-animation library, the object files whose mesh a spline object shows, the characters' figure files
// and the groups of objects placed as a whole. They all share one frame: a skipped leading block, an
// optional group header, then the figure records, the spline objects, wind areas, waters, the sky, the
// boosts, a mesh part, a frame animation or else the spline animations and the emitters. A level sound file
// replaces the whole rest by one level sound record. Records inside the frame are read by the readers of
// their objects; wind areas, boosts, spline animations and attached emitters name the group's spline
// objects by their index in the group. The loaded objects are centred on the point the caller gives.
//
// A damaged file fails whole: the objects it had added to the level are taken out again. What it changed in
// place stays (a figure read into the current character, the level's sky once its record was read whole,
// the selected object's mesh).

#include "core/my_geometry.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace wx {

class TBoost;
class TFrmAnim;
class TLevel;
class TMassFileStream;
class TMesh;
class TMSky;
class TParticleSystem;
class TSplineAnim;
class TSplineObj;
class TWater;
class TWind;
class TWobFigure;

// Markers of the object-group file.
constexpr int32_t ObjectGroupHeaderCount = -1;
constexpr int32_t ObjectGroupMeshMarker = 1111;
constexpr int32_t ObjectGroupFrameAnimMarker = 1112;
constexpr int32_t ObjectGroupAttachedEmittersMarker = 1113;
constexpr int32_t ObjectGroupFreeEmittersMarker = 1114;
constexpr int32_t ObjectGroupSkyFlag = 1;
constexpr int32_t ObjectGroupHeaderReserved = 32;
constexpr int32_t ObjectGroupEndReserved = 36;
// Of the level file's group record and group section.
constexpr int32_t GroupRecordReserved = 32;
constexpr int32_t GroupSectionReserved = 16;

// What TMultiSelection::LoadFile brought in.
constexpr int32_t ObjectFileKindFigure = 2;
constexpr int32_t ObjectFileKindSky = 9;
constexpr int32_t ObjectFileKindLevelSound = 11;
// Exactly one boost and one spline object: a single pickup with its object.
constexpr int32_t ObjectFileKindPickup = 12;
constexpr int32_t ObjectFileKindOther = 14;

// "Figures\" followed by n with at least four digits and ".gms", below the object folder.
std::string FigureFileName(int32_t n);
// The folder every object-group file name is relative to (the object library's root).
std::string ObjectFolderRoot();

class TMultiSelection {
public:
    // level may be nullptr: such a group reads only the mesh of object files.
    explicit TMultiSelection(TLevel* level);
    TMultiSelection(const TMultiSelection&) = delete;
    TMultiSelection& operator=(const TMultiSelection&) = delete;

    // No sky and every list empty.
    void Clear();
    // No figures, spline objects, wind areas, waters or particle systems; boosts do not count.
    bool IsEmpty() const;

    // Nothing when the object is in the group already; true when added.
    bool AddObject(TWobFigure* object) { return AddTo(Figures, object); }
    bool AddObject(TSplineObj* object) { return AddTo(SplineObjects, object); }
    bool AddObject(TWind* object) { return AddTo(Winds, object); }
    bool AddObject(TWater* object) { return AddTo(Waters, object); }
    // A boost brings the spline object that shows it.
    bool AddObject(TBoost* object);
    bool AddObject(TParticleSystem* object) { return AddTo(ParticleSystems, object); }
    // The last entry takes the removed one's place; false when the group does not hold it.
    bool RemoveObject(TWobFigure* object) { return RemoveFrom(Figures, object); }
    bool RemoveObject(TSplineObj* object) { return RemoveFrom(SplineObjects, object); }
    bool RemoveObject(TWind* object) { return RemoveFrom(Winds, object); }
    bool RemoveObject(TWater* object) { return RemoveFrom(Waters, object); }
    // The spline object that shows the boost goes with it.
    bool RemoveObject(TBoost* object);
    bool RemoveObject(TParticleSystem* object) { return RemoveFrom(ParticleSystems, object); }
    template <typename T> bool Contains(T* object) const;

    // The union of the bounds of the group's objects; (0, 0, 0, 0) when there is nothing.
    TMyRect GetBounds() const;
    // Moves every object of the group by (dx, dy); nothing for an empty group.
    void Move(float dx, float dy);

    // Clears the group and reads one group record of the level file: the level's objects named by indexes
    // inside their lists join the group, other indexes are skipped. False for a record that runs past the
    // end or holds a negative count.
    bool LoadFromStream(TMassFileStream& stream);
    // The group header: Name and 32 reserved bytes.
    void ReadGroupHeader(TMassFileStream& stream);

    // Reads an object-group file (a name below the object folder) into the level, centred on (x, y); kind
    // receives what the file brought in. False when the file does not exist, the group has no level, or
    // the file is damaged.
    bool LoadFile(const std::string& name, int32_t& kind, float x, float y);
    // The mesh of an object file; false, the mesh unchanged, for a missing file or any other content.
    bool LoadMeshFile(const std::string& name, TMesh& mesh);
    // The first Int32 of figure file n's first figure record (its material); 0 when there is none.
    int32_t FigureFileKind(int32_t n);

    TLevel* Level = nullptr;
    std::string Name = "Untitled";
    TMSky* Sky = nullptr;
    std::vector<TWobFigure*> Figures;
    std::vector<TSplineObj*> SplineObjects;
    std::vector<TWind*> Winds;
    std::vector<TWater*> Waters;
    std::vector<TBoost*> Boosts;
    std::vector<TParticleSystem*> ParticleSystems;
    // The frame animation the last file read brought in.
    TFrmAnim* FrameAnim = nullptr;

private:
    template <typename T> static bool AddTo(std::vector<T*>& list, T* object);
    template <typename T> static bool RemoveFrom(std::vector<T*>& list, T* object);
    // Opens path and skips the leading block and the group header; false when the frame is damaged.
    bool ReadFrameStart(TMassFileStream& stream, int32_t& firstCount);
    // The first mesh of the level's selected spline object, which an object file's mesh is read into.
    TMesh* SelectedObjectMesh();
    // The parts of LoadFile, in file order; each false for a damaged part.
    bool ReadFigures(TMassFileStream& stream, int32_t count, const std::string& name, int32_t& kind);
    bool ReadPlacedObjects(TMassFileStream& stream, int32_t& kind);
    bool ReadAnimationsAndEmitters(TMassFileStream& stream, int32_t animationCount,
                                   std::vector<TSplineAnim*>& animations);
    // Takes every object the file added out of the level again and empties the group.
    void Abandon(const std::vector<TSplineAnim*>& animations);
    // The group's spline objects as the level lists them: a file appends them to the level's list in file
    // order, so they are its last ones while the file is read.
    std::span<const std::unique_ptr<TSplineObj>> LoadedSplineObjects() const;
};

class TMultiMultiSelection {
public:
    explicit TMultiMultiSelection(TLevel* level);
    ~TMultiMultiSelection();
    TMultiMultiSelection(const TMultiMultiSelection&) = delete;
    TMultiMultiSelection& operator=(const TMultiMultiSelection&) = delete;

    // Frees every group, the last first.
    void Clear();
    // False for a bad index.
    bool Delete(int32_t index);
    // The group section of the level file. False for a section that runs past the end or holds a negative
    // or impossible count (the groups read before it stay).
    bool LoadFromStream(TMassFileStream& stream);
    // Removes the object from every group, then the groups left empty; tells the editor when any went.
    template <typename T> void RemoveObjectEverywhere(T* object);
    // Deletes every group that is empty; true when it deleted any.
    bool RemoveEmptyGroups();

    int32_t Count() const { return static_cast<int32_t>(Groups.size()); }

    TLevel* Level = nullptr;
    std::vector<std::unique_ptr<TMultiSelection>> Groups;

private:
    void NotifyEditor();
};

template <typename T> bool TMultiSelection::Contains(T* object) const {
    const auto has = [object](const auto& list) { return std::find(list.begin(), list.end(), object) != list.end(); };
    if constexpr (std::is_same_v<T, TWobFigure>) {
        return has(Figures);
    } else if constexpr (std::is_same_v<T, TSplineObj>) {
        return has(SplineObjects);
    } else if constexpr (std::is_same_v<T, TWind>) {
        return has(Winds);
    } else if constexpr (std::is_same_v<T, TWater>) {
        return has(Waters);
    } else if constexpr (std::is_same_v<T, TBoost>) {
        return has(Boosts);
    } else {
        static_assert(std::is_same_v<T, TParticleSystem>, "a group holds no objects of this kind");
        return has(ParticleSystems);
    }
}

template <typename T> bool TMultiSelection::AddTo(std::vector<T*>& list, T* object) {
    if (object == nullptr || std::find(list.begin(), list.end(), object) != list.end()) {
        return false;
    }
    list.push_back(object);
    return true;
}

template <typename T> bool TMultiSelection::RemoveFrom(std::vector<T*>& list, T* object) {
    auto found = std::find(list.begin(), list.end(), object);
    if (object == nullptr || found == list.end()) {
        return false;
    }
    *found = list.back();
    list.pop_back();
    return true;
}

template <typename T> void TMultiMultiSelection::RemoveObjectEverywhere(T* object) {
    for (const auto& group : Groups) {
        group->RemoveObject(object);
    }
    if (RemoveEmptyGroups()) {
        NotifyEditor();
    }
}

} // namespace wx
