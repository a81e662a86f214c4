#pragma once
// The level's lights: placed spot and directional lights with a radius of influence and colour animation,
// and the two fixed lights every layer uses.
//
// The device has eight light slots. Slot 0 is the player's light (fixed light 0), slot 1 tints the layer
// being drawn with the layer's colour (fixed light 1), and slots 2 to 7 carry up to six placed lights chosen
// per mesh cell (AssignToMesh fills the cells' lists once; mesh drawing activates them per batch) or per
// drawn rectangle (EnableForRect, for particles and other immediate drawing).
//
// Colour animation runs in the simulation step (Update with 10 ms a step) and draws from the run-time
// generator, so every peer animates its lights alike; the draws are made in the order the comments state.

#include "core/color4f.h"
#include "core/mass_file_stream.h"
#include "core/my_geometry.h"
#include "platform/gfx.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace wx {

class TLevelMedia;
class TLayers;
class TLight;
class TLights;
class TMesh;
struct TFragment_Of_Triangles;

constexpr int32_t LightActiveSlots = 6;
// Device slots: the player's light, the layer tint, then the placed lights.
constexpr uint32_t LightPlayerSlot = 0;
constexpr uint32_t LightLayerSlot = 1;
constexpr uint32_t LightFirstPlacedSlot = 2;
constexpr int32_t LightFixedDefaultCount = 2;
// The layer of the last activation before any.
constexpr int32_t LightNoLayer = -10000;
// Markers inside a light record.
constexpr uint8_t LightBoostMarker = 0xC8;
constexpr uint8_t LightFlickerMarker = 0xDE;
constexpr float LightDefaultRadius = 200.0f;
constexpr float LightDefaultHeight = 128.0f;
constexpr float LightPlayerRadius = 300.0f;

// The boost a light can follow (the boost lives in the world above the media engine and implements this).
class TLightBoost {
public:
    // Whether the boost has a spline object, whether that object is shown, and its origin.
    virtual bool HasObject() const = 0;
    virtual bool ObjectShown() const = 0;
    virtual TMyPoint ObjectOrigin() const = 0;
    // The boost itself is shown (a reset leaves the light of a hidden boost dark).
    virtual bool IsShown() const = 0;
    virtual void AttachLight(TLight* light) = 0;
    virtual void DetachLight(TLight* light) = 0;

protected:
    ~TLightBoost() = default;
};

// What the lights need of the level beyond TLevelMedia. TLevel answers both questions; the defaults answer
// as a level without boosts or meshes, for hosts that have only part of a level.
class TLightsHost {
public:
    // The boost at an index of the level's boost list, nullptr when the index is not valid.
    virtual TLightBoost* BoostAt(int32_t index) {
        static_cast<void>(index);
        return nullptr;
    }
    // Calls visit for every mesh of every spline object and of its side walks (with the object's layer) and
    // for every water mesh (with the water's layer).
    virtual void ForEachLitMesh(const std::function<void(TMesh& mesh, int32_t layer)>& visit) {
        static_cast<void>(visit);
    }

protected:
    ~TLightsHost() = default;
};

// How far a light stands in front of the plane (negative z): 4.5 radii for height 128, none for height 0,
// along a quarter sine between them.
float LightDepth(float height, float radius);

class TLight {
public:
    TLight(TLevelMedia* level, TLights* owner);
    ~TLight();
    TLight(const TLight&) = delete;
    TLight& operator=(const TLight&) = delete;

    // One light record. With linkBoost a valid boost index links the boost (the level's light assignment is
    // not redone). False when the stream failed or the colour count does not fit the data left.
    bool LoadFromStream(TMassFileStream& stream, bool linkBoost);
    void SetRadius(float radius);
    // Recomputes the bounds from position and radius.
    void UpdateBounds();
    // Sends the light to a device slot for a layer.
    void Apply(uint32_t slot, int32_t layer);
    // What Apply sends, without sending it.
    GfxLight DeviceLight(int32_t layer) const;
    bool TouchesRect(const TMyRect& rect, int32_t layer) const;
    void LinkBoost(TLightBoost* boost, bool reassign);
    void UnlinkBoost();
    void FollowBoost(bool reassign);
    void FadeTo(const TColor4f& colour, int32_t milliseconds);
    void Step(int32_t milliseconds);
    void Animate(int32_t milliseconds);
    void Reset();
    // Takes radius, colours, animation settings and layer range of a template (AddLight).
    void CopySettings(const TLight& source);

    TLevelMedia* Level = nullptr;
    TLights* Owner = nullptr;
    GfxLight Device{};
    TColor4f Ambient{0.0f, 0.0f, 0.0f, 1.0f};
    TColor4f BaseColour{};
    TColor4f StartColour{};
    // The diffuse colour sent to the device.
    TColor4f CurrentColour{1.0f, 1.0f, 1.0f, 1.0f};
    TColor4f SpecularColour{0.0f, 0.0f, 0.0f, 1.0f};
    // x, y in main-plane coordinates; z from height and radius; w not 0 makes a spot light.
    std::array<float, 4> Position{0.0f, 0.0f, 0.0f, 1.0f};
    std::array<float, 4> Direction{0.0f, 0.0f, 1.0f, 0.0f};
    float Height = LightDefaultHeight;
    TMyRect Bounds{};
    float Radius = LightDefaultRadius;
    int32_t LowestLayer = 0;
    int32_t HighestLayer = 0;
    bool Applied = false;

    // 1 cycles through the colour list; Step animates while it or Flicker is set.
    uint8_t Cycling = 0;
    bool InOrder = false;
    std::vector<TColor4f> Colours;
    // Milliseconds.
    int32_t CycleMinimum = 0;
    int32_t CycleRange = 0;
    int32_t CyclePeriod = 0;
    int32_t CycleTime = 0;
    int32_t CycleIndex = 0;
    TColor4f CycleFrom{};
    TColor4f CycleTo{};

    TColor4f FadeFrom{};
    TColor4f FadeTarget{};
    // Milliseconds.
    int32_t FadeRemaining = 0;
    int32_t FadeLength = 0;

    bool Flicker = false;
    // Minimum and range in steps for the phases 0 to 3.
    std::array<int32_t, 8> FlickerTimes{};
    int32_t FlickerStartPhase = 0;
    int32_t FlickerPhase = 0;
    int32_t FlickerCounter = 0;
    int32_t FlickerPhaseLength = 0;

    TLightBoost* Boost = nullptr;
};

class TLights {
public:
    explicit TLights(TLevelMedia* level);
    ~TLights();
    TLights(const TLights&) = delete;
    TLights& operator=(const TLights&) = delete;

    // The light section. False when the stream failed or a count did not fit; the lights read before the
    // fault are kept and the fixed lights are always at least two.
    bool LoadFromStream(TMassFileStream& stream);
    TLight* AddLight(const TLight* templateLight);
    void ApplyLayer(int32_t layer);
    // At most six lights onto device slots 2..7, for the current drawing layer of the layers.
    void ActivateLights(std::span<TLight* const> lights);
    // The lights of a mesh cell.
    void ActivateLights(const TFragment_Of_Triangles& cell);
    void EnableForRect(const TMyRect& rect, int32_t layer);
    void AssignToMesh(TMesh& mesh, int32_t layer);
    void AssignToLevel();
    void ApplyLightingSwitch();
    void Update(int32_t milliseconds);
    void Reset();
    void ForgetBoostLinks();

    int32_t Count() const { return static_cast<int32_t>(Lights.size()); }
    TLight* Item(int32_t index) const;
    TLight* Fixed(int32_t index) const;
    // The layer drawn now (TLayers' current index; 0 without layers).
    int32_t CurrentLayer() const;
    // A point of the main plane mapped into a layer; unchanged without layers or outside their range.
    TMyPoint ScalePointToLayer(const TMyPoint& point, int32_t layer) const;

    TLevelMedia* Level = nullptr;
    // Set by the level; nullptr answers as a level without boosts or meshes.
    TLightsHost* Host = nullptr;
    // The level's layers (for the layer colours, the current layer and the parallax mapping).
    TLayers* Layers = nullptr;
    // Lighting on; set every frame by ApplyLightingSwitch. Mesh cells get their lights only while it is set.
    bool Enabled = true;
    std::vector<std::unique_ptr<TLight>> Lights;
    TLight* SelectedLight = nullptr;
    int32_t SelectedIndex = -1;
    std::vector<std::unique_ptr<TLight>> FixedLights;
    std::array<TLight*, LightActiveSlots> ActiveSlots{};
    int32_t ActiveLayer = LightNoLayer;
    // Lights put on slots since the counter was last cleared (the frame statistics).
    int32_t LightSwitches = 0;
};

} // namespace wx
