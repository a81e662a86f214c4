/*
 * Manages a level's depth layers: it reads their records, sorts the level's objects into them,
 * works out what part of the world each one shows, animates their colours and draws them.
 * LoadFromStream builds the layers with consecutive indices from LowestIndex, and AssignObjects
 * then fills their lists with pointers to objects that the host owns. ResetColors puts colours and
 * visibility at their start, UpdateColors moves the blinking on, and ComputeViews must precede
 * DrawAll, which draws from the stored rectangles. Layer 0 is the main layer and is set up again
 * after drawing. The remaining code mirrors the selected layer in the editor.
 */
#include "media/layers.h"

#include "core/declars.h"
#include "core/trace.h"
#include "media/level_media.h"
#include "media/lights.h"
#include "media/materials.h"
#include "media/mdx.h"
#include "media/mesh.h"
#include "tools/color_pick.h"
#include "tools/editor_tools.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace wx {

namespace {

// t is not clamped: 0 gives from, 1 gives to, and values outside that range extrapolate.
TColor4f Lerp(const TColor4f& from, const TColor4f& to, float t) {
    return TColor4f{from.B + t * (to.B - from.B), from.G + t * (to.G - from.G), from.R + t * (to.R - from.R),
                    from.A + t * (to.A - from.A)};
}

// The slot is used as an index without a range check, so it must be one of the material slots.
void ApplyFixedMaterial(TLevelMedia* level, int32_t slot) {
    if (level != nullptr && level->Materials != nullptr) {
        level->Materials->FixedMaterials[static_cast<size_t>(slot)].Apply();
    }
}

// The editor's colour panels take the colour picker's screen colour. The picker only converts and keeps
// nothing, so without the program's one a fresh one gives the same colour.
uint32_t PanelColour(const TColor4f& colour) {
    if (ColorPicker != nullptr) {
        return ColorPicker->Color4fToColor(colour);
    }
    const TColorPicker picker;
    return picker.Color4fToColor(colour);
}

// Widens char by char without decoding, which suits the plain ASCII that LayerListText produces.
std::u16string Widen(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

} // namespace

// Index 2 with depth 0.5 gives "2    p: 0.500". to_chars ignores the locale, so the separator
// stays a dot, and 64 characters hold even the largest float in fixed notation.
std::string LayerListText(int32_t index, float depth) {
    std::array<char, 64> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), depth, std::chars_format::fixed, 3);
    return std::to_string(index) + "    p: " + std::string(digits.data(), result.ptr);
}

// Returns the triangle count that Meshes reports through its reference argument, or 0 without
// meshes; the layer itself is not needed.
int32_t TLayerMeshObject::DrawInLayer(TLayer& layer) {
    static_cast<void>(layer);
    int32_t triangles = 0;
    if (Meshes != nullptr) {
        Meshes->Draw(triangles);
    }
    return triangles;
}

// ---- TLayer ----

TLayer::TLayer(TLevelMedia* level, TLayers* owner, int32_t index)
    : Level(level), Owner(owner), Index(index), Lit(index == 0) {}

void TLayer::ComputeView(const TMyPoint& cameraCentre, float viewWidth, float viewHeight, float zoom) {
    const float width = viewWidth * zoom;
    const float height = viewHeight * zoom;
    ViewRect.Left = cameraCentre.X * Depth - (width / 2.0f) / Depth;
    ViewRect.Right = ViewRect.Left + width / Depth;
    ViewRect.Top = cameraCentre.Y * Depth - (height / 2.0f) / Depth;
    ViewRect.Bottom = ViewRect.Top + height / Depth;
}

void TLayer::ApplyView() {
    MDX.SetView2D(true, ViewRect.Left, ViewRect.Top, ViewRect.Right, ViewRect.Bottom);
}

// Sets up view, lighting and current index as Draw does, but draws nothing, so that later drawing
// happens in this layer's space.
void TLayer::BeginDraw() {
    Trace(TraceLayers + 1);
    Owner->CurrentIndex = Index;
    ApplyView();
    MDX.SetLighting(true);
    if (Owner->Host != nullptr) {
        Owner->Host->PlaceLightAtPlayer();
    }
    if (Owner->Lights != nullptr) {
        Owner->Lights->ApplyLayer(Index);
    }
}

void TLayer::Draw() {
    Trace(TraceLayers + 2);
    // Index and view are set before the editor filter is consulted, so they change even for a
    // layer that is then left out.
    Owner->CurrentIndex = Index;
    ApplyView();
    if (!Owner->IsFilterOff() && !EditorCheck) {
        return;
    }
    TLayersHost* host = Owner->Host;
    TLights* lights = Owner->Lights;
    MDX.SetLighting(true);
    if (host != nullptr) {
        host->PlaceLightAtPlayer();
    }
    if (lights != nullptr) {
        lights->ApplyLayer(Index);
    }
    int32_t primitives = 0;
    // True means that overlays were drawn, after which this layer's view has to be set again for
    // what follows.
    if (host != nullptr && host->DrawCharacterOverlays(Index)) {
        ApplyView();
    }

    ApplyFixedMaterial(Level, LayerMaterialFigures);
    if (host != nullptr) {
        primitives += host->RenderCharacters(Index);
    }

    ApplyFixedMaterial(Level, LayerMaterialWaters);
    for (TLayerObject* water : Waters) {
        primitives += water->DrawInLayer(*this);
    }

    if (!ParticleSystems.empty()) {
        if (lights != nullptr) {
            lights->EnableForRect(VisibleRect, Index);
        }
        for (TLayerObject* system : ParticleSystems) {
            // A system emitted from a spline object of this layer is drawn by that object.
            const TLayerObject* emitter = system->Emitter();
            // A system whose emitter sits in another layer is still drawn here; only an emitter in
            // this same layer takes over the drawing.
            if (system->IsHidden() || (emitter != nullptr && emitter->LayerIndex() == Index)) {
                continue;
            }
            primitives += system->DrawInLayer(*this);
        }
    }

    // The host's own particle systems belong to no layer list, so they are tied to the main layer
    // and drawn once per pass.
    if (Index == 0) {
        if (lights != nullptr) {
            lights->EnableForRect(VisibleRect, 0);
        }
        if (host != nullptr) {
            primitives += host->RenderOwnParticleSystems();
        }
    }

    ApplyFixedMaterial(Level, LayerMaterialSplineObjects);
    for (TLayerObject* object : SplineObjects) {
        primitives += object->DrawInLayer(*this);
    }

    int32_t fogLayer = 0;
    // fogLayer is only meaningful when FogLayer returns true, hence the order of the tests. The
    // fog comes after everything else in its layer.
    if (host != nullptr && host->FogLayer(fogLayer) && fogLayer == Index) {
        primitives += host->DrawFog();
    }
    if (host != nullptr) {
        host->AddDrawnPrimitives(primitives);
    }
}

// Blinking fades in a straight line from FromColour to TargetColour over BlinkPeriod steps, then
// picks a new target and period. With a period of 27, BlinkTime 9 gives a third of the way.
void TLayer::UpdateColour(int32_t steps) {
    if (!Blink) {
        CurrentColour = Colour;
        return;
    }
    BlinkTime += steps;
    // A period of 0, as ResetColour leaves it, counts as finished, so the first blinking step
    // picks a target at once.
    if (BlinkTime >= BlinkPeriod || BlinkPeriod <= 0) {
        BlinkTime = 0;
        // The period is drawn before the mix of the next target.
        const int32_t draw = Random(BlinkRange);
        // Added as unsigned so that extreme values from the level data wrap instead of overflowing
        // a signed integer; a minimum of 20 and a draw of 7 give 27.
        BlinkPeriod = static_cast<int32_t>(static_cast<uint32_t>(BlinkMinimum) + static_cast<uint32_t>(draw));
        // The new fade starts at the colour the last one was heading for, which avoids a jump.
        FromColour = TargetColour;
        const auto r = static_cast<float>(Random());
        TargetColour = Lerp(Colour, BlinkColour, r);
    }
    // Minimum and draw can both be 0; dividing by at least 1 then yields FromColour instead of a
    // division by zero.
    const int32_t period = std::max(BlinkPeriod, 1);
    CurrentColour = Lerp(FromColour, TargetColour, static_cast<float>(BlinkTime) / static_cast<float>(period));
}

// Also brings ShownNow, which DrawAll tests, back to the loaded Shown, undoing changes made to it
// during play.
void TLayer::ResetColour() {
    CurrentColour = Colour;
    FromColour = Colour;
    TargetColour = Colour;
    BlinkTime = 0;
    BlinkPeriod = 0;
    ShownNow = Shown;
}

// Drops the pointers only; the objects themselves live on with their owner.
void TLayer::ClearObjects() {
    SplineObjects.clear();
    Waters.clear();
    Winds.clear();
    ParticleSystems.clear();
}

// ---- TLayers ----

TLayers::TLayers(TLevelMedia* level) : Level(level) {}

TLayers::~TLayers() = default;

// Both bounds go to 0 so that ClampIndex still has a valid range, and SelectedLayer must go
// because it points into the freed list.
void TLayers::Clear() {
    Layers.clear();
    LowestIndex = 0;
    HighestIndex = 0;
    SelectedLayer = nullptr;
}

bool TLayers::LoadFromStream(TMassFileStream& stream) {
    Trace(TraceLayers + 3);
    const int32_t lowest = stream.ReadIntegerValue();
    const int32_t count = stream.ReadIntegerValue();
    // The old layers are dropped before the new header is checked, so a failed load leaves no
    // layers rather than the previous ones.
    Clear();
    const int64_t left = static_cast<int64_t>(stream.Size()) - stream.Position();
    // Checked in 64 bits before anything is reserved: the records must fit into the remaining
    // bytes and the highest index into an int32_t.
    if (stream.Failed() || count < 0 || static_cast<int64_t>(count) * LayerRecordSize > left ||
        static_cast<int64_t>(lowest) + count - 1 > std::numeric_limits<int32_t>::max()) {
        Select(0);
        return false;
    }
    // Lowest -2 with 5 layers spans -2 to 2. With no layers the bounds stay 0 and 0, since lowest
    // + 0 - 1 would put the upper bound below the lower, which std::clamp does not allow.
    if (count > 0) {
        LowestIndex = lowest;
        HighestIndex = lowest + count - 1;
    }
    Layers.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        Layers.push_back(std::make_unique<TLayer>(Level, this, lowest + i));
    }
    for (const std::unique_ptr<TLayer>& layer : Layers) {
        stream.ReadSingle(layer->Depth);
        layer->InverseDepth = 1.0f / layer->Depth;
        const int32_t ownColour = stream.ReadIntegerValue();
        stream.ReadColor4f(layer->Colour);
        // The colour is read in any case to keep the stream in step, then replaced by the sky
        // light unless the layer has its own; without a host that is white.
        if (ownColour == 0) {
            ColorToColor4f(Host != nullptr ? Host->SkyLightColour() : 0xFFFFFFFFu, layer->Colour);
        }
        layer->Lit = stream.ReadBoolean();
        layer->Blink = stream.ReadBoolean();
        stream.ReadColor4f(layer->BlinkColour);
        stream.ReadInteger(layer->BlinkMinimum);
        stream.ReadInteger(layer->BlinkRange);
        // The record stores a hidden flag, so it is inverted here, and inverted back for the
        // editor's check box.
        layer->Shown = !stream.ReadBoolean();
        stream.Skip(LayerRecordReserved);
    }
    Select(0);
    ShowLayerInEditor();
    // Skipping the reserved bytes past the end does not fail the stream; a section cut there is still short.
    return !stream.Failed() && stream.Position() <= stream.Size();
}

// Run this again whenever the host's objects or the layers change, since the lists hold plain
// pointers. Lists are emptied first, so repeated calls do not enter an object twice.
void TLayers::AssignObjects() {
    Trace(TraceLayers + 4);
    for (const std::unique_ptr<TLayer>& layer : Layers) {
        layer->ClearObjects();
    }
    if (Host != nullptr) {
        // Without layers every index clamps to 0 and no list takes the object: it is not drawn.
        const auto place = [this](TLayerObjectKind kind, auto list) {
            Host->ForEachLayerObject(kind, [this, kind, list](TLayerObject& object) {
                // The clamped index is written back to the object: with layers -2 to 2, an object
                // on layer 7 ends up on layer 2.
                const int32_t index = ClampIndex(object.LayerIndex());
                object.SetLayerIndex(index);
                if (TLayer* layer = GetLayer(index)) {
                    (layer->*list).push_back(&object);
                }
                if (kind == TLayerObjectKind::ParticleSystem) {
                    // Setting the layer again refreshes the system's visibility in its list.
                    object.SetLayerIndex(index);
                }
            });
        };
        place(TLayerObjectKind::Water, &TLayer::Waters);
        place(TLayerObjectKind::SplineObject, &TLayer::SplineObjects);
        place(TLayerObjectKind::Wind, &TLayer::Winds);
        place(TLayerObjectKind::ParticleSystem, &TLayer::ParticleSystems);
    }
    Select(SelectedIndex);
}

TLayer* TLayers::GetLayer(int32_t index) const {
    if (!IsValidIndex(index)) {
        return nullptr;
    }
    // With LowestIndex -2, index 0 is slot 2. The subtraction is 64-bit because a large index
    // minus a negative bound can exceed an int32_t.
    return Layers[static_cast<size_t>(static_cast<int64_t>(index) - LowestIndex)].get();
}

bool TLayers::IsValidIndex(int32_t index) const {
    return !Layers.empty() && LowestIndex <= index && index <= HighestIndex;
}

int32_t TLayers::ClampIndex(int32_t index) const {
    return std::clamp(index, LowestIndex, HighestIndex);
}

void TLayers::UpdateColors(int32_t steps) {
    for (const std::unique_ptr<TLayer>& layer : Layers) {
        layer->UpdateColour(steps);
    }
}

void TLayers::ResetColors() {
    for (const std::unique_ptr<TLayer>& layer : Layers) {
        layer->ResetColour();
    }
}

// SelectedLayer becomes null when there are no layers, although SelectedIndex is then 0.
void TLayers::Select(int32_t index) {
    SelectedIndex = ClampIndex(index);
    SelectedLayer = GetLayer(SelectedIndex);
}

void TLayers::FillEditorList() {
    Trace(TraceLayers + 5);
    if (Editor == nullptr) {
        return;
    }
    Editor->LockControls(true);
    std::vector<TEditorCheckListLine>& items = Editor->CheckListBox1.Items;
    items.clear();
    for (const std::unique_ptr<TLayer>& layer : Layers) {
        items.push_back(TEditorCheckListLine{Widen(LayerListText(layer->Index, layer->Depth)), layer->EditorCheck});
    }
    // The list box counts rows from 0, so the layer index is shifted by LowestIndex; -1 means no
    // row is selected.
    Editor->CheckListBox1.ItemIndex =
        SelectedLayer != nullptr ? static_cast<int32_t>(static_cast<int64_t>(SelectedIndex) - LowestIndex) : -1;
    Editor->UnlockControls();
}

void TLayers::ShowLayerInEditor() {
    Trace(TraceLayers + 6);
    if (Editor == nullptr || SelectedLayer == nullptr) {
        return;
    }
    const TLayer& layer = *SelectedLayer;
    Editor->LockControls(true);
    Editor->FSpinEdit2.Value = layer.Depth;
    Editor->Panel50.Color = PanelColour(layer.Colour);
    Editor->CheckBox2.Checked = layer.Lit;
    Editor->Panel93.Color = PanelColour(layer.BlinkColour);
    Editor->FSpinEdit177.Value = static_cast<float>(layer.BlinkMinimum);
    Editor->FSpinEdit178.Value = static_cast<float>(layer.BlinkRange);
    Editor->CheckBox103.Checked = layer.Blink;
    Editor->LayerHiddenCheckBox.Checked = !layer.Shown;
    Editor->UnlockControls();
}

bool TLayers::IsFilterOff() const {
    // The editor's check marks pick the layers to draw; with none checked (always in play) every layer draws.
    return std::none_of(Layers.begin(), Layers.end(),
                        [](const std::unique_ptr<TLayer>& layer) { return layer->EditorCheck; });
}

// Dividing by the inverse depth multiplies by the depth, matching the centre in ComputeView: X 100
// at depth 0.5 becomes 100 / 2 = 50. An unknown index returns the point unchanged.
TMyPoint TLayers::ScalePointToLayer(const TMyPoint& point, int32_t index) const {
    const TLayer* layer = GetLayer(index);
    if (layer == nullptr) {
        return point;
    }
    return TMyPoint{point.X / layer->InverseDepth, point.Y / layer->InverseDepth};
}

void TLayers::ComputeViews(const TMyPoint& cameraCentre, float viewWidth, float viewHeight, float zoom) {
    for (const std::unique_ptr<TLayer>& layer : Layers) {
        layer->ComputeView(cameraCentre, viewWidth, viewHeight, zoom);
    }
}

void TLayers::DrawAll(bool background) {
    Trace(TraceLayers + 7);
    for (const std::unique_ptr<TLayer>& layer : Layers) {
        // Without background only layers at a depth of exactly 1 are drawn, those that move in
        // step with the camera.
        if (layer->ShownNow && (background || layer->Depth == 1.0f)) {
            layer->Draw();
        }
    }
    // Leaves the main layer's view, lighting and index in force for whatever is drawn next,
    // whichever layer came last.
    if (TLayer* main = GetLayer(0)) {
        main->BeginDraw();
    }
}

} // namespace wx
