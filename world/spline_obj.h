#pragma once
// Spline objects: the shaped objects of a level (ground, walls, platforms, decoration, the bodies of
// pickups).
//
// An object's shape is a multi-mesh bent into the area bounded by a ring of four Bezier splines: top (left
// to right), right (down), bottom (right to left) and left (up). The meshes keep their undeformed source
// vertices; every move, turn or key frame of the ring maps them again through the patch the ring spans
// (TMultiMesh::DeformBySplines), so the deformed vertices, the working outline and the side walks built
// along it always follow the current splines. The base splines are the shape a restore returns to; every
// move that is not temporary updates them.
//
// Two modes: in object mode the meshes come from an object file (".gms", through the mesh cache) or, for
// the name "~paint~", are stored in the record itself; in texture mode one mesh is built as a grid over
// the opaque area of a texture, with its outline traced from the texture's alpha.
//
// The pickups, spline animations, particle emitters and wind areas an object links to live in other
// parts of the world; the object reaches them only through the small interfaces below, and the level
// (TSplineObjHost) supplies what the object needs of the match and of the view.

#include "core/mass_file_stream.h"
#include "core/my_geometry.h"
#include "media/layers.h"
#include "media/spline.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace wx {

class TFrmAnim;
class TLevelMedia;
class TLight;
class TMesh;
class TMultiMesh;
class TMyTexture;
class TSplineObj;

// The name of the object file of a painted object, whose meshes are stored with the object.
inline constexpr const char* PaintedObjectFile = "~paint~";
// The side-walk block of the current records starts with this value instead of a texture index.
constexpr int32_t SideWalkListMarker = -999;
constexpr int32_t SplineObjTrailingReserved = 18;
constexpr int32_t SideWalkReservedAfterFlip = 7;
constexpr int32_t SideWalkReservedAtEnd = 4;
constexpr int32_t SplineObjDefaultGrid = 10;
constexpr int32_t SplineObjDefaultAlphaThreshold = 200;
// Grids finer than this are refused when read: the patch grid holds (columns + 1) x (rows + 1) points.
constexpr int32_t SplineObjMaxGrid = 1024;
// The slot of the level's fixed materials that every spline-object mesh takes as its parent.
constexpr int32_t SplineObjFixedMaterial = 4;
// A mesh that is not the first takes this texture until its own is read.
constexpr int32_t SplineObjLayerTextureIndex = 10;
// The boost kinds whose bodies the object draws differently.
constexpr int32_t BoostKindFlag = 20;
constexpr int32_t BoostKindCheckPoint = 24;
// The fixed texture table's flag bases, one per team colour.
constexpr int32_t FlagBaseTextureSlot = 107;
constexpr int32_t TeamColourCount = 9;
constexpr int32_t MatchTeamSlots = 9;

// The pickup whose body the object is; the boost implements it.
class TSplineObjBoost {
public:
    virtual int32_t Kind() const = 0;
    // Checkpoints: the order number a character has to reach next.
    virtual int32_t OrderNumber() const = 0;
    // Flags: the team the flag belongs to (the match's team offset already added) and whether it is being
    // carried (otherwise the object is the flag's base).
    virtual int32_t FlagTeam() const = 0;
    virtual bool CarriesFlag() const = 0;
    // The light that follows the boost, nullptr without one.
    virtual TLight* Light() const = 0;

    // What the wind areas linked to the object ask; the defaults answer for a boost that is shown and has
    // no gate or teleport settings.
    // The boost is shown (visible).
    virtual bool IsShown() const { return true; }
    // A Magic Gate is open.
    virtual bool IsGateOpen() const { return false; }
    // A Teleport teleports other characters by itself.
    virtual bool TeleportsOthers() const { return false; }

protected:
    ~TSplineObjBoost() = default;
};

// A particle emitter attached to the object; the emitter implements it.
class TSplineObjEmitter {
public:
    // 0: drawn after the meshes, 1: before them.
    virtual int32_t DrawPass() const = 0;
    // Free emitters are drawn in the level's overlay pass, the others with their object's layer.
    virtual bool IsFree() const = 0;
    virtual int32_t SystemLayer() const = 0;
    // Renders the emitter's particle system; returns the primitives drawn.
    virtual int32_t Render() = 0;
    // The object lets the emitter go (the emitter forgets it).
    virtual void DetachObject() = 0;
    virtual bool RestartWhenShown() const = 0;
    virtual bool RestartWhenHidden() const = 0;
    // Reset with a restart kind (shown and hidden objects use kind 0).
    virtual void Restart(int32_t kind) = 0;
    // A frame animation of the object starts playing: emitters flagged so restart their emission.
    virtual bool RestartOnPlay() const = 0;
    virtual void RestartEmission() = 0;

protected:
    ~TSplineObjEmitter() = default;
};

// The key-frame animation of the object's ring; the spline animation implements it.
class TSplineObjAnimation {
public:
    // Moves (turns) every key frame; temporary moves leave the animation's stored frames alone.
    virtual void Translate(bool temporary, float dx, float dy) = 0;
    virtual void Rotate(const TMyPoint& centre, bool temporary, float angle) = 0;
    // The ring of the current moment; false when there is none.
    virtual bool Interpolate(std::array<TSpline*, 4>& shape) = 0;
    // The object goes: the animation no longer deforms it.
    virtual void ForgetObject() = 0;

protected:
    ~TSplineObjAnimation() = default;
};

// A wind area linked to the object; the wind implements it.
class TSplineObjWind {
public:
    virtual void LinkObject(TSplineObj* object) = 0;
    virtual void UnlinkObject() = 0;

protected:
    ~TSplineObjWind() = default;
};

// What the object needs of its level beyond TLevelMedia; the level (TLevel) answers every question. The
// defaults are a level without the feature (no match, no player, main-plane layers, zoom 1), which is what
// an object outside a level sees.
class TSplineObjHost {
public:
    // The level's zoom (1 normally); the objects scale it by 0.46 for their texture detail.
    virtual float LevelZoom() const { return 1.0f; }
    // The parallax depth of a layer (1 for the main plane).
    virtual float LayerDepth(int32_t layer) const {
        static_cast<void>(layer);
        return 1.0f;
    }
    // The level file is being read.
    virtual bool IsLoading() const { return false; }
    // The level draws the on-screen display of a view now (the emitters that belong to it draw only then).
    virtual bool InOverlayPass() const { return false; }
    // The followed character's next checkpoint and whether it has finished its laps; false without one.
    virtual bool PlayerCheckpoint(int32_t& nextCheckpoint, bool& finishedLaps) const {
        nextCheckpoint = 0;
        finishedLaps = false;
        return false;
    }
    // The match's team table: its team count and a team's colour index (asked only for teams in the
    // table), and the colour of a colour index.
    virtual int32_t TeamCount() const { return 0; }
    virtual int32_t TeamColourIndex(int32_t team) const {
        static_cast<void>(team);
        return 0;
    }
    virtual uint32_t TeamColour(int32_t colourIndex) const {
        static_cast<void>(colourIndex);
        return 0xFFFFFFFF;
    }
    // The object goes: the quests' speeches forget it.
    virtual void DetachFromQuests(TSplineObj* object) { static_cast<void>(object); }

protected:
    ~TSplineObjHost() = default;
};

// A textured strip along the object's outline.
struct TSideWalk {
    std::unique_ptr<TMultiMesh> Meshes;
    float TextureLengthScale = 0.01f;
    float Width = 20.0f;
    float BaseOffset = -10.0f;
    // One per outline point.
    std::vector<float> WidthFactors;
    std::vector<float> Offsets;
    int32_t PointCount = 0;
    uint8_t Flip = 0;
};

// Installs the frame animations' hooks into spline objects (done by every object's constructor).
void InstallSplineObjFrameAnimHooks();

class TSplineObj final : public TLayerObject {
public:
    // Defaults, default splines as the current ones, an empty multi-mesh. host may be nullptr.
    TSplineObj(TLevelMedia* level, TSplineObjHost* host = nullptr);
    ~TSplineObj();
    TSplineObj(const TSplineObj&) = delete;
    TSplineObj& operator=(const TSplineObj&) = delete;

    // ---- Links ----

    // Clears wind, frame animation, boost, spline animation and emitters without telling anybody.
    void ForgetLinks();
    void AddEmitter(TSplineObjEmitter* emitter);
    void RemoveEmitter(TSplineObjEmitter* emitter);
    // Detaches and forgets every emitter.
    void ReleaseEmitters();
    void LinkFrameAnim(TFrmAnim* animation);
    void UnlinkFrameAnim();
    void LinkWind(TSplineObjWind* wind);
    void UnlinkWind();
    void SetVisible(bool visible, bool silent);

    // ---- Shape ----

    void SetObjectFile(const std::string& path);
    void SetTextureMode(int32_t textureIndex);
    void BuildShape();
    TMesh* AddMesh();
    void ComputeUVs();
    void StoreBaseSplines();
    void RestoreBaseSplines();
    void FitSplinesToRect(const TMyRect& rect);
    void Translate(bool temporary, bool redeform, float dx, float dy);
    void Rotate(const TMyPoint& centre, bool temporary, bool redeform, float angle);
    float GetRotation() const;
    void Deform(bool withOutline);
    void ApplyAnimShape();
    // The current splines as a ring for the deformation.
    std::array<TSpline*, 4> CurrentRing();
    bool HasBaseSplines() const;

    // ---- Side walks ----

    // The pointer stays valid until the next side walk is added or deleted.
    TSideWalk* AddSideWalk();
    void SelectSideWalk(int32_t index);
    void DeleteSideWalk(int32_t index);
    void ClearSideWalks();
    void BuildSideWalk(TMyTexture* texture, int32_t index);
    int32_t SideWalkCount() const { return static_cast<int32_t>(SideWalks.size()); }

    // ---- Drawing and detail ----

    void Draw(int32_t& triangleCounter, int32_t& particleCounter);
    void DrawSideWalks(int32_t& triangleCounter);
    void UpdateTextureLOD();
    void UseBaseTextures();

    // ---- Reading ----

    // One spline-object record; false when a mesh header names no texture or the record is damaged (the
    // object keeps what was read).
    bool LoadFromStream(TMassFileStream& stream);

    // ---- Layers ----

    TLayerObjectKind LayerKind() const override { return TLayerObjectKind::SplineObject; }
    int32_t LayerIndex() const override { return Layer; }
    void SetLayerIndex(int32_t index) override { Layer = index; }
    int32_t DrawInLayer(TLayer& layer) override;

    // ---- Data ----

    bool Visible = true;
    TLevelMedia* Level = nullptr;
    TSplineObjHost* Host = nullptr;
    int32_t Layer = 0;
    std::string Name = "Untitled";
    bool TextureMode = false;
    int32_t OutlineAlphaThreshold = SplineObjDefaultAlphaThreshold;
    bool Solid = true;
    bool CharactersPassThrough = false;
    bool ParticlesPassThrough = false;
    // Not owned.
    TSplineObjBoost* Boost = nullptr;
    // The texture, zoom and layer depth a flag base last took its texture and detail copy for: they are set
    // again only when one of them changes, not at every draw.
    struct TTextureLODKey {
        const TMyTexture* Texture = nullptr;
        float Zoom = 0.0f;
        float Depth = 0.0f;
        bool operator==(const TTextureLODKey&) const = default;
    };
    TTextureLODKey FlagBaseLOD;
    TSplineObjAnimation* SplineAnim = nullptr;
    std::vector<TSplineObjEmitter*> Emitters;
    TFrmAnim* FrameAnim = nullptr;
    TSplineObjWind* Wind = nullptr;
    std::string FrameAnimName;
    std::string ObjectFile;
    std::unique_ptr<TMultiMesh> Meshes;
    std::vector<TSideWalk> SideWalks;
    TSideWalk* CurrentSideWalk = nullptr;
    int32_t CurrentSideWalkIndex = -1;
    // Missing until first stored.
    std::array<std::unique_ptr<TSpline>, 4> BaseSplines;
    std::array<TSpline, 4> Splines;
    int32_t GridColumns = SplineObjDefaultGrid;
    int32_t GridRows = SplineObjDefaultGrid;
    bool ReverseOutline = false;

private:
    // The host, or a level without the optional features.
    const TSplineObjHost& HostOrDefault() const;
    void SetMode(bool textureMode);
    bool LoadMeshes(TMassFileStream& stream);
    bool LoadSideWalks(TMassFileStream& stream);
    void FinishPaintedObject();
    void DrawEmitters(int32_t pass, int32_t& particleCounter);
    void DrawBoostBody();
    bool Destroying = false;
};

// The ring of the default splines: a straight 100 x 200 rectangle, each handle a third of its side.
void CreateDefaultSplines(std::span<TSpline, 4> splines);

} // namespace wx
