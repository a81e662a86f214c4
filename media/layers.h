#pragma once
// The parallax layers a level is drawn as.
//
// Every world object belongs to one layer by its layer index. Layer 0 is the main plane in which the
// characters move and collide; negative indexes lie behind it, positive ones in front. A layer's depth
// makes it scroll and scale against the camera (1 the main plane, below 1 farther away), its colour tints
// it through the layer light (fixed light 1), optionally blinking between two colours, and its lit flag
// lets the player's light (fixed light 0) shine on it. The level draws the layers from the lowest index to
// the highest every frame.
//
// The world objects (spline objects, waters, wind areas, particle systems) live above the media engine:
// they reach the layers through TLayerObject, and the level supplies them and everything else a layer
// draws (characters, its own particle systems, fog) through TLayersHost.

#include "core/color4f.h"
#include "core/mass_file_stream.h"
#include "core/my_geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wx {

class TLayer;
class TLayers;
class TLevelMedia;
class TLights;
class TMultiMesh;

enum class TLayerObjectKind : int32_t { Water = 0, SplineObject = 1, Wind = 2, ParticleSystem = 3 };

// A world object as its layer sees it.
class TLayerObject {
public:
    virtual TLayerObjectKind LayerKind() const = 0;
    virtual int32_t LayerIndex() const = 0;
    // Particle systems also refresh their visibility here.
    virtual void SetLayerIndex(int32_t index) = 0;
    // Draws the object; returns the primitives drawn.
    virtual int32_t DrawInLayer(TLayer& layer) = 0;
    // A hidden particle system is not drawn.
    virtual bool IsHidden() const { return false; }
    // The spline object a particle system is emitted from (that object draws it when it lies on the same
    // layer); nullptr for anything else.
    virtual const TLayerObject* Emitter() const { return nullptr; }

protected:
    ~TLayerObject() = default;
};

// A multi-mesh drawn as a spline object of a layer, for owners that have nothing more to draw.
class TLayerMeshObject final : public TLayerObject {
public:
    TLayerMeshObject(TMultiMesh* meshes, int32_t layer) : Meshes(meshes), Layer(layer) {}
    TLayerObjectKind LayerKind() const override { return TLayerObjectKind::SplineObject; }
    int32_t LayerIndex() const override { return Layer; }
    void SetLayerIndex(int32_t index) override { Layer = index; }
    int32_t DrawInLayer(TLayer& layer) override;

    TMultiMesh* Meshes = nullptr;
    int32_t Layer = 0;
};

// What the layers need of the level beyond TLevelMedia. TLevel answers every question; the defaults answer
// as a level without the feature (no objects, characters, own particle systems or fog, a white sky), for
// hosts that have only part of a level.
class TLayersHost {
public:
    // Calls visit for every object of the kind in the level's list order.
    virtual void ForEachLayerObject(TLayerObjectKind kind, const std::function<void(TLayerObject& object)>& visit) {
        static_cast<void>(kind);
        static_cast<void>(visit);
    }
    // The sky's light colour (packed), taken by layers without their own colour.
    virtual uint32_t SkyLightColour() const { return 0xFFFFFFFF; }
    // Fixed light 0 to the followed character.
    virtual void PlaceLightAtPlayer() {}
    // The characters' overlays of the layer; whether anything was drawn.
    virtual bool DrawCharacterOverlays(int32_t layer) {
        static_cast<void>(layer);
        return false;
    }
    // The characters of the layer; returns the primitives drawn.
    virtual int32_t RenderCharacters(int32_t layer) {
        static_cast<void>(layer);
        return 0;
    }
    // The level's own particle systems (rain, splashes, dust), drawn on the main layer.
    virtual int32_t RenderOwnParticleSystems() { return 0; }
    // The fog's layer; false without fog.
    virtual bool FogLayer(int32_t& layer) const {
        static_cast<void>(layer);
        return false;
    }
    virtual int32_t DrawFog() { return 0; }
    // The frame statistics.
    virtual void AddDrawnPrimitives(int32_t count) { static_cast<void>(count); }

protected:
    ~TLayersHost() = default;
};

// The layer section: lowest index, count, then the records from the lowest index up.
constexpr int32_t LayerRecordReserved = 53;
// A layer record: depth, own-colour flag, colour, lit, blink, blink colour, blink minimum and range, hidden,
// reserved.
constexpr int32_t LayerRecordSize = 4 + 4 + 16 + 1 + 1 + 16 + 4 + 4 + 1 + LayerRecordReserved;
// The fixed materials a layer draws with.
constexpr int32_t LayerMaterialWaters = 1;
constexpr int32_t LayerMaterialSplineObjects = 4;
constexpr int32_t LayerMaterialFigures = 5;

class TLayer {
public:
    TLayer(TLevelMedia* level, TLayers* owner, int32_t index);

    // The part of the layer's own coordinates a camera shows: centred on centre x depth, the view size
    // times zoom divided by depth.
    void ComputeView(const TMyPoint& cameraCentre, float viewWidth, float viewHeight, float zoom);
    void ApplyView();
    void BeginDraw();
    void Draw();
    // The blinking for some steps.
    void UpdateColour(int32_t steps);
    void ResetColour();
    void ClearObjects();

    TLevelMedia* Level = nullptr;
    TLayers* Owner = nullptr;
    float Depth = 1.0f;
    float InverseDepth = 1.0f;
    int32_t Index = 0;
    TMyRect ViewRect{};
    bool Shown = true;
    // The level draws only layers shown now.
    bool ShownNow = true;
    TColor4f Colour{1.0f, 1.0f, 1.0f, 1.0f};
    TColor4f BlinkColour{};
    // Steps; a blink period is minimum + Random(range).
    int32_t BlinkMinimum = 0;
    int32_t BlinkRange = 0;
    bool Blink = false;
    TColor4f CurrentColour{1.0f, 1.0f, 1.0f, 1.0f};
    TColor4f FromColour{1.0f, 1.0f, 1.0f, 1.0f};
    TColor4f TargetColour{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t BlinkTime = 0;
    int32_t BlinkPeriod = 0;
    // The player's light shines on the layer.
    bool Lit = false;
    std::vector<TLayerObject*> SplineObjects;
    std::vector<TLayerObject*> Waters;
    std::vector<TLayerObject*> Winds;
    std::vector<TLayerObject*> ParticleSystems;
    // The check mark in the editor's layer list (the draw filter); always clear in play.
    bool EditorCheck = false;
};

class TLayers {
public:
    explicit TLayers(TLevelMedia* level);
    ~TLayers();
    TLayers(const TLayers&) = delete;
    TLayers& operator=(const TLayers&) = delete;

    // The layer section. False when the stream failed or the count does not fit the data left; the layers
    // stay as read up to the fault (none for a bad count).
    bool LoadFromStream(TMassFileStream& stream);
    void Clear();
    // Clamps every object's layer index into the range and rebuilds the object lists.
    void AssignObjects();
    // The layer with that index; nullptr without layers or outside the range.
    TLayer* GetLayer(int32_t index) const;
    bool IsValidIndex(int32_t index) const;
    // The index limited to the range (0 without layers).
    int32_t ClampIndex(int32_t index) const;
    void UpdateColors(int32_t steps);
    void ResetColors();
    // The layer (clamped) becomes the selected one.
    void Select(int32_t index);
    void FillEditorList();
    void ShowLayerInEditor();
    // True when no layer has its editor check set (always in play): then every layer draws, otherwise only
    // the checked ones.
    bool IsFilterOff() const;
    // A point of the main plane in the layer's coordinates (times its depth); unchanged outside the range.
    TMyPoint ScalePointToLayer(const TMyPoint& point, int32_t index) const;
    // The view rectangles of every layer for a camera.
    void ComputeViews(const TMyPoint& cameraCentre, float viewWidth, float viewHeight, float zoom);
    // Every layer from the lowest to the highest that is shown now and, with background off, of depth
    // exactly 1; then BeginDraw on the main layer for the overlays of the main plane.
    void DrawAll(bool background);
    int32_t Count() const { return static_cast<int32_t>(Layers.size()); }

    TLevelMedia* Level = nullptr;
    // Set by the level; nullptr answers as a level without objects, characters or fog.
    TLayersHost* Host = nullptr;
    // The level's lights, which every layer's drawing sets up.
    TLights* Lights = nullptr;
    int32_t LowestIndex = 0;
    int32_t HighestIndex = 0;
    std::vector<std::unique_ptr<TLayer>> Layers;
    // The layer being drawn.
    int32_t CurrentIndex = 0;
    int32_t SelectedIndex = 0;
    TLayer* SelectedLayer = nullptr;
};

// The entry of the editor's layer list: the index, "    p: " and the depth with 3 decimals.
std::string LayerListText(int32_t index, float depth);

} // namespace wx
