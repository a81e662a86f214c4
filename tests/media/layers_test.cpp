/*
 * Checks how TLayers loads a section of layer records, sorts world objects into the layers,
 * computes their views and colours, and draws them in order. A fake host supplies the objects, and
 * its draw calls append to one shared text log, so tests compare sequences of words instead of
 * pixels. The usual path is to load a section, add objects, call AssignObjects and then draw;
 * AssignObjects clamps to the loaded range and therefore comes after the load. Drawing goes by a
 * separate current flag, so after changing Shown a test calls ResetColors. Host, lights, layers
 * and level are joined by raw pointers in the fixture, which owns them.
 */
#include "media/layers.h"

#include "core/declars.h"
#include "core/mass_file_stream.h"
#include "datagen/scenery_writer.h"
#include "datagen/typed_writer.h"
#include "media/level_media.h"
#include "media/lights.h"
#include "media/mdx.h"
#include "platform/gfx.h"
#include "tools/color_pick.h"
#include "tools/editor_tools.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

using datagen::LayerRecord;
using datagen::LayerSection;
using datagen::TypedWriter;

// A concrete level to build TLights and TLayers on; it adds no behaviour to TLevelMedia.
class TTestLevel final : public TLevelMedia {
public:
    ~TTestLevel() = default;
};

// A world object that records when it is drawn.
class TFakeObject final : public TLayerObject {
public:
    // The log is borrowed from the fixture and shared by the fake objects, so its order is the
    // order of drawing across them.
    TFakeObject(TLayerObjectKind kind, int32_t layer, std::string name, std::vector<std::string>* drawn)
        : Kind(kind), Layer(layer), Name(std::move(name)), Drawn(drawn) {}
    TLayerObjectKind LayerKind() const override { return Kind; }
    int32_t LayerIndex() const override { return Layer; }
    // Counts the calls as well as storing the index, because the assignment test needs to know how
    // often a layer was given.
    void SetLayerIndex(int32_t index) override {
        Layer = index;
        ++LayerSets;
    }
    // Logs the name with the layer that did the drawing, such as water@1. The fixed result of 3
    // stands for the primitives drawn, so totals can be checked by hand.
    int32_t DrawInLayer(TLayer& layer) override {
        Drawn->push_back(Name + "@" + std::to_string(layer.Index));
        return 3;
    }
    bool IsHidden() const override { return Hidden; }
    // Null unless a test links the object to another one; a layer uses this to decide whether it
    // draws a particle system itself.
    const TLayerObject* Emitter() const override { return EmittedFrom; }

    TLayerObjectKind Kind;
    int32_t Layer;
    std::string Name;
    std::vector<std::string>* Drawn;
    int32_t LayerSets = 0;
    bool Hidden = false;
    const TLayerObject* EmittedFrom = nullptr;
};

// Answers the layers' questions about the world from plain fields and logs what it is told to
// draw. Characters, rain, fog and objects return different primitive counts (5, 7, 11 and 3), so a
// wrong total hints at which part was left out or drawn twice.
class TFakeHost final : public TLayersHost {
public:
    // Visits objects of one kind in the order they were added, which fixes their order within a
    // layer's list.
    void ForEachLayerObject(TLayerObjectKind kind, const std::function<void(TLayerObject&)>& visit) override {
        for (TFakeObject* object : Objects) {
            if (object->Kind == kind) {
                visit(*object);
            }
        }
    }
    uint32_t SkyLightColour() const override { return SkyColour; }
    int32_t RenderCharacters(int32_t layer) override {
        Drawn->push_back("characters@" + std::to_string(layer));
        return 5;
    }
    // The log entry has no layer suffix; the main layer alone is expected to ask for it.
    int32_t RenderOwnParticleSystems() override {
        Drawn->push_back("rain");
        return 7;
    }
    // The layer comes back through the reference and the result says that there is fog. A test
    // that wants none drawn sets Fog to an index that has no layer.
    bool FogLayer(int32_t& layer) const override {
        layer = Fog;
        return true;
    }
    int32_t DrawFog() override {
        Drawn->push_back("fog");
        return 11;
    }
    void AddDrawnPrimitives(int32_t count) override { Primitives += count; }

    std::vector<TFakeObject*> Objects;
    std::vector<std::string>* Drawn = nullptr;
    // Packed as alpha, red, green, blue from the highest byte down.
    uint32_t SkyColour = 0xFF336699u;
    int32_t Fog = 1;
    int32_t Primitives = 0;
};

// Gives the serialized section, an eight-byte header followed by the layer records, for tests to
// load, cut short or measure.
std::vector<uint8_t> SectionBytes(const LayerSection& section) {
    TypedWriter writer;
    datagen::WriteLayerSection(writer, section);
    return writer.Take();
}

// Layers of a level on a recording device (drawing sets views and lights).
class LayersTest : public testing::Test {
protected:
    void SetUp() override {
        auto device = std::make_unique<RecordingDevice>();
        // MDX takes ownership of the device in the next step, so a plain pointer is kept for the
        // fixture.
        Device = device.get();
        MDX.SetDevice(std::move(device));
        ASSERT_EQ(MDX.CreateDevice(64, 64, nullptr), MdxOk);
        // Applying a layer's view overwrites this global rectangle, so it is saved here and put
        // back in TearDown.
        SavedVisible = VisibleRect;
        Host.Drawn = &Drawn;
        // Layers and Lights refer to each other, and Layers draws through Host. These links are
        // set after construction because both objects must exist first.
        Layers.Host = &Host;
        Layers.Lights = &Lights;
        Lights.Layers = &Layers;
        Level.Lights = &Lights;
    }
    void TearDown() override {
        // Drops the recording device, after which the Device pointer must not be used.
        MDX.SetDevice(nullptr);
        VisibleRect = SavedVisible;
    }

    // Loads into the fixture's Layers and passes on whether it succeeded; the stream lives only
    // for the call.
    bool Load(const LayerSection& section) {
        TMassFileStream stream("layers.bin", SectionBytes(section));
        return Layers.LoadFromStream(stream);
    }

    // Layers lowest .. lowest + depths.size() - 1 with the given depths.
    bool LoadDepths(int32_t lowest, const std::vector<float>& depths) {
        LayerSection section;
        section.LowestIndex = lowest;
        for (const float depth : depths) {
            // Only the depth is set here; the other fields keep the record's defaults.
            section.Layers.push_back(LayerRecord{.Depth = depth});
        }
        return Load(section);
    }

    // Objects owns the new object and Host gets a plain pointer. Since each one is allocated
    // separately, the returned reference stays valid when later calls make the vectors grow.
    TFakeObject& Add(TLayerObjectKind kind, int32_t layer, const std::string& name) {
        Objects.push_back(std::make_unique<TFakeObject>(kind, layer, name, &Drawn));
        Host.Objects.push_back(Objects.back().get());
        return *Objects.back();
    }

    RecordingDevice* Device = nullptr;
    TMyRect SavedVisible{};
    // Declared before Lights and Layers, which are built with its address and so must be destroyed
    // before it.
    TTestLevel Level;
    TFakeHost Host;
    TLights Lights{&Level};
    TLayers Layers{&Level};
    std::vector<std::unique_ptr<TFakeObject>> Objects;
    std::vector<std::string> Drawn;
    // The state comes before the scope that refers to it. While the scope lives, random numbers
    // are drawn from this state, so a test can set the seed and predict them.
    TRandomState Random{};
    TRandomScope RandomScope{Random};
};

// ---- The section ----

TEST_F(LayersTest, ASectionFromMinusTwoGivesFiveLayersWithTheRecordsInOrder) {
    LayerSection section;
    section.LowestIndex = -2;
    // Each field varies with i in its own way, so records that are swapped or fields that are read
    // from the wrong offset can't pass unnoticed.
    for (int32_t i = 0; i < 5; ++i) {
        LayerRecord record;
        record.Depth = 0.25f * static_cast<float>(i + 1);
        record.Colour = {0.1f * static_cast<float>(i), 0.2f, 0.3f, 1.0f};
        record.Lit = i == 4;
        record.Blink = i == 1;
        record.BlinkColour = {0.9f, 0.8f, 0.7f, 0.6f};
        record.BlinkMinimum = 10 + i;
        record.BlinkRange = 20 + i;
        record.Hidden = i == 3;
        section.Layers.push_back(record);
    }
    const std::vector<uint8_t> bytes = SectionBytes(section);
    // Two Int32 values, the lowest index and the count, make up the first 8 bytes; five records of
    // fixed size follow.
    ASSERT_EQ(bytes.size(), 8 + 5 * datagen::LayerRecordBytes);
    // The loader and the writer each have their own constant for the record size, and the two must
    // agree.
    EXPECT_EQ(static_cast<size_t>(LayerRecordSize), datagen::LayerRecordBytes);
    TMassFileStream stream("layers.bin", bytes);
    ASSERT_TRUE(Layers.LoadFromStream(stream));
    EXPECT_EQ(stream.Position(), static_cast<int32_t>(bytes.size()));

    EXPECT_EQ(Layers.LowestIndex, -2);
    // The highest index is derived and not stored: -2 + 5 - 1 = 2.
    EXPECT_EQ(Layers.HighestIndex, 2);
    ASSERT_EQ(Layers.Count(), 5);
    for (int32_t i = 0; i < 5; ++i) {
        // Records are stored from the lowest index upwards, so record 0 is layer -2 and record 4
        // is layer 2.
        const TLayer* layer = Layers.GetLayer(i - 2);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->Index, i - 2);
        EXPECT_FLOAT_EQ(layer->Depth, 0.25f * static_cast<float>(i + 1));
        EXPECT_FLOAT_EQ(layer->InverseDepth, 1.0f / layer->Depth);
        EXPECT_FLOAT_EQ(layer->Colour.R, 0.1f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(layer->Colour.B, 0.3f);
        EXPECT_EQ(layer->Lit, i == 4);
        EXPECT_EQ(layer->Blink, i == 1);
        EXPECT_FLOAT_EQ(layer->BlinkColour.A, 0.6f);
        EXPECT_EQ(layer->BlinkMinimum, 10 + i);
        EXPECT_EQ(layer->BlinkRange, 20 + i);
        // The record stores Hidden, the layer keeps the opposite: only record 3, layer 1, is not
        // shown.
        EXPECT_EQ(layer->Shown, i != 3);
    }
    // A load selects layer 0, the main layer, and not the first record.
    EXPECT_EQ(Layers.SelectedIndex, 0);
    EXPECT_EQ(Layers.SelectedLayer, Layers.GetLayer(0));
}

// With OwnColour at 0 the record's 0.9 components are ignored. The host's 0xFF336699 is split into
// 0x33, 0x66 and 0x99 over 255, so red becomes 0.2, and the top byte gives an alpha of 1.
TEST_F(LayersTest, WithoutItsOwnColourALayerTakesTheSkysLightColour) {
    LayerSection section;
    section.Layers = {LayerRecord{.OwnColour = 0, .Colour = {0.9f, 0.9f, 0.9f, 0.9f}}};
    ASSERT_TRUE(Load(section));
    const TColor4f& colour = Layers.GetLayer(0)->Colour;
    EXPECT_FLOAT_EQ(colour.R, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(colour.G, 0x66 / 255.0f);
    EXPECT_FLOAT_EQ(colour.B, 0x99 / 255.0f);
    EXPECT_FLOAT_EQ(colour.A, 1.0f);
}

TEST_F(LayersTest, EveryTruncationAndEveryDamagedCountFailsWithoutReadingPastTheData) {
    ASSERT_TRUE(LoadDepths(-1, {0.5f, 1.0f, 2.0f}));
    LayerSection section;
    section.LowestIndex = -1;
    section.Layers = {LayerRecord{.Depth = 0.5f}, LayerRecord{}, LayerRecord{.Depth = 2.0f}};
    const std::vector<uint8_t> bytes = SectionBytes(section);
    // Covers cuts inside the header as well as inside each record; the complete length is left out
    // because it loads.
    for (size_t length = 0; length < bytes.size(); ++length) {
        TLayers layers(&Level);
        TMassFileStream stream("layers.bin", std::vector<uint8_t>(bytes.begin(), bytes.begin() + length));
        EXPECT_FALSE(layers.LoadFromStream(stream)) << length;
        // Index 5 lies outside the range in the section too, so it must give null however far the
        // load got.
        EXPECT_EQ(layers.GetLayer(5), nullptr);
    }
    struct Damage {
        const char* Name;
        int32_t Lowest;
        int32_t Count;
    };
    // The three records stay the same and only the header lies. In the last case the count of 3
    // fits the data, so the load can fail only over the index range: 0x7FFFFFFF + 3 - 1 does not
    // fit an Int32.
    const Damage damages[] = {{"count beyond the data", -1, 4},
                              {"huge count", -1, 0x7FFFFFFF},
                              {"negative count", -1, -2},
                              {"highest index past the Int32 range", 0x7FFFFFFF, 3}};
    for (const Damage& damage : damages) {
        TypedWriter writer;
        datagen::WriteLayerSection(writer, section);
        // Offset 0 holds the lowest index and offset 4 the count.
        ASSERT_TRUE(writer.PatchInt32(0, damage.Lowest));
        ASSERT_TRUE(writer.PatchInt32(4, damage.Count));
        TLayers layers(&Level);
        TMassFileStream stream("layers.bin", writer.Take());
        EXPECT_FALSE(layers.LoadFromStream(stream)) << damage.Name;
        // A section with a bad header must leave no layers behind, not even the ones whose records
        // could be read.
        EXPECT_EQ(layers.Count(), 0) << damage.Name;
        EXPECT_EQ(layers.GetLayer(0), nullptr) << damage.Name;
    }
}

// ---- Indexes and objects ----

TEST_F(LayersTest, ObjectsAreClampedIntoTheLayerRangeAndListedByKind) {
    // Four depths from -1 give the layers -1 to 2. Objects beyond either end are moved to the
    // nearest layer, so 7 and 9 become 2 and -5 becomes -1.
    ASSERT_TRUE(LoadDepths(-1, {0.5f, 1.0f, 1.5f, 2.0f}));
    TFakeObject& high = Add(TLayerObjectKind::SplineObject, 7, "high");
    TFakeObject& low = Add(TLayerObjectKind::Water, -5, "low");
    TFakeObject& wind = Add(TLayerObjectKind::Wind, 1, "wind");
    TFakeObject& system = Add(TLayerObjectKind::ParticleSystem, 9, "system");
    // Selecting is clamped as well: 40 ends up as layer 2.
    Layers.Select(40);
    Layers.AssignObjects();

    EXPECT_EQ(high.Layer, 2);
    EXPECT_EQ(low.Layer, -1);
    EXPECT_EQ(wind.Layer, 1);
    EXPECT_EQ(system.Layer, 2);
    // A particle system is given its layer twice: the second refreshes its visibility.
    EXPECT_EQ(system.LayerSets, 2);
    EXPECT_EQ(Layers.GetLayer(2)->SplineObjects, std::vector<TLayerObject*>{&high});
    EXPECT_EQ(Layers.GetLayer(-1)->Waters, std::vector<TLayerObject*>{&low});
    EXPECT_EQ(Layers.GetLayer(1)->Winds, std::vector<TLayerObject*>{&wind});
    EXPECT_EQ(Layers.GetLayer(2)->ParticleSystems, std::vector<TLayerObject*>{&system});
    EXPECT_EQ(Layers.SelectedIndex, 2);

    // Rebuilding empties the lists first.
    Layers.AssignObjects();
    EXPECT_EQ(Layers.GetLayer(2)->SplineObjects.size(), 1u);

    struct IndexCase {
        int32_t Index;
        bool Valid;
        int32_t Clamped;
    };
    // Covers both ends, one step beyond each, and the lowest Int32, where careless index
    // arithmetic could overflow. GetLayer must return a layer exactly where IsValidIndex says yes.
    for (const IndexCase& c : {IndexCase{-2, false, -1}, IndexCase{-1, true, -1}, IndexCase{2, true, 2},
                               IndexCase{3, false, 2}, IndexCase{INT32_MIN, false, -1}}) {
        EXPECT_EQ(Layers.IsValidIndex(c.Index), c.Valid) << c.Index;
        EXPECT_EQ(Layers.ClampIndex(c.Index), c.Clamped) << c.Index;
        EXPECT_EQ(Layers.GetLayer(c.Index) != nullptr, c.Valid) << c.Index;
    }
}

// Before any load the range is empty. Objects are still given index 0, although no layer 0 exists,
// so drawing and point mapping have to cope with a missing layer.
TEST_F(LayersTest, WithoutLayersThereIsNoLayerAndObjectsAreNotDrawn) {
    TFakeObject& object = Add(TLayerObjectKind::SplineObject, 3, "object");
    Layers.AssignObjects();
    EXPECT_EQ(Layers.GetLayer(0), nullptr);
    EXPECT_EQ(Layers.SelectedLayer, nullptr);
    EXPECT_EQ(object.Layer, 0);
    EXPECT_TRUE(Layers.IsFilterOff());
    Layers.DrawAll(true);
    EXPECT_TRUE(Drawn.empty());
    // The mapping into a missing layer leaves points alone.
    const TMyPoint point = Layers.ScalePointToLayer(TMyPoint{10.0f, 20.0f}, 0);
    EXPECT_FLOAT_EQ(point.X, 10.0f);
    EXPECT_FLOAT_EQ(point.Y, 20.0f);
}

// Mapping multiplies a point by the layer's depth, so (100, -40) at depth 0.5 becomes (50, -20).
// Index 4 has no layer, and the point comes back unchanged.
TEST_F(LayersTest, PointsMapIntoALayerByItsDepth) {
    ASSERT_TRUE(LoadDepths(-1, {0.5f, 1.0f}));
    const TMyPoint behind = Layers.ScalePointToLayer(TMyPoint{100.0f, -40.0f}, -1);
    EXPECT_FLOAT_EQ(behind.X, 50.0f);
    EXPECT_FLOAT_EQ(behind.Y, -20.0f);
    const TMyPoint outside = Layers.ScalePointToLayer(TMyPoint{100.0f, -40.0f}, 4);
    EXPECT_FLOAT_EQ(outside.X, 100.0f);
}

// ---- Views and drawing ----

TEST_F(LayersTest, ALayerAtHalfDepthIsCentredAtHalfTheCameraAndShowsTwiceAsMuch) {
    ASSERT_TRUE(LoadDepths(-1, {0.5f, 1.0f}));
    // On the main layer the view is the camera position plus and minus half the size: 1000 - 320 =
    // 680 and 1000 + 320 = 1320, with the top at 0 - 240.
    Layers.ComputeViews(TMyPoint{1000.0f, 0.0f}, 640.0f, 480.0f, 1.0f);
    const TMyRect& main = Layers.GetLayer(0)->ViewRect;
    const TMyRect& far = Layers.GetLayer(-1)->ViewRect;
    EXPECT_FLOAT_EQ(main.Left, 680.0f);
    EXPECT_FLOAT_EQ(main.Right, 1320.0f);
    EXPECT_FLOAT_EQ(main.Top, -240.0f);
    // At depth 0.5 the centre moves to 1000 * 0.5 = 500 and the width grows to 640 / 0.5 = 1280,
    // so the view runs from -140 to 1140.
    EXPECT_FLOAT_EQ((far.Left + far.Right) / 2.0f, 500.0f);
    EXPECT_FLOAT_EQ((far.Top + far.Bottom) / 2.0f, 0.0f);
    EXPECT_FLOAT_EQ(far.Right - far.Left, 2.0f * (main.Right - main.Left));
    EXPECT_FLOAT_EQ(far.Bottom - far.Top, 2.0f * (main.Bottom - main.Top));

    // Applying the view makes it the culling rectangle.
    Layers.GetLayer(-1)->ApplyView();
    EXPECT_FLOAT_EQ(VisibleRect.Left, far.Left);
    EXPECT_FLOAT_EQ(VisibleRect.Bottom, far.Bottom);
}

// The choice goes by depth and not by index: layers 0 and 1 both have depth 1 and are drawn, while
// 0.5 and 2 are left out.
TEST_F(LayersTest, WithTheBackgroundOffOnlyLayersOfDepthOneAreDrawn) {
    ASSERT_TRUE(LoadDepths(-1, {0.5f, 1.0f, 1.0f, 2.0f}));
    Add(TLayerObjectKind::SplineObject, -1, "far");
    Add(TLayerObjectKind::SplineObject, 0, "main");
    Add(TLayerObjectKind::SplineObject, 1, "second");
    Add(TLayerObjectKind::SplineObject, 2, "near");
    Layers.AssignObjects();
    Layers.ResetColors();
    // No layer has this index, so fog is not drawn in this test.
    Host.Fog = 100;

    // Keeps only the world objects from the log: rain and fog have no @ sign and characters are
    // filtered by their prefix. It also empties the log, so each call reports only the draws since
    // the last one.
    const auto splineDraws = [this] {
        std::vector<std::string> objects;
        for (const std::string& entry : Drawn) {
            if (entry.find('@') != std::string::npos && !entry.starts_with("characters")) {
                objects.push_back(entry);
            }
        }
        Drawn.clear();
        return objects;
    };
    Layers.DrawAll(false);
    EXPECT_EQ(splineDraws(), (std::vector<std::string>{"main@0", "second@1"}));
    Layers.DrawAll(true);
    EXPECT_EQ(splineDraws(), (std::vector<std::string>{"far@-1", "main@0", "second@1", "near@2"}));
    // A layer that is not shown now is skipped, and drawing ends on the main layer.
    Layers.GetLayer(1)->Shown = false;
    // Drawing goes by ShownNow, and ResetColors copies Shown into it; without this call the change
    // above would not take effect yet.
    Layers.ResetColors();
    Layers.DrawAll(true);
    EXPECT_EQ(splineDraws(), (std::vector<std::string>{"far@-1", "main@0", "near@2"}));
    EXPECT_EQ(Layers.CurrentIndex, 0);
}

// The objects are added in a different order from the one expected, so the result shows the
// layer's own order by kind. The wind is listed in its layer but not drawn.
TEST_F(LayersTest, ALayerDrawsCharactersWatersParticlesSplineObjectsAndFogInThatOrder) {
    ASSERT_TRUE(LoadDepths(0, {1.0f, 1.0f}));
    TFakeObject& spline = Add(TLayerObjectKind::SplineObject, 1, "spline");
    Add(TLayerObjectKind::Water, 1, "water");
    Add(TLayerObjectKind::Wind, 1, "wind");
    Add(TLayerObjectKind::ParticleSystem, 1, "sparks");
    Add(TLayerObjectKind::ParticleSystem, 1, "hidden").Hidden = true;
    // Its emitter is a spline object in the same layer, so the layer does not draw this system
    // itself. The one named foreign has its emitter in layer 0 and is therefore drawn here.
    Add(TLayerObjectKind::ParticleSystem, 1, "emitted").EmittedFrom = &spline;
    TFakeObject& elsewhere = Add(TLayerObjectKind::SplineObject, 0, "elsewhere");
    Add(TLayerObjectKind::ParticleSystem, 1, "foreign").EmittedFrom = &elsewhere;
    Layers.AssignObjects();
    Host.Fog = 1;

    Layers.GetLayer(1)->Draw();
    EXPECT_EQ(Drawn, (std::vector<std::string>{"characters@1", "water@1", "sparks@1", "foreign@1", "spline@1", "fog"}));
    // Characters give 5, the four drawn objects 3 each and the fog 11, together 28. The 7 of the
    // rain is missing because layer 1 is not the main layer.
    EXPECT_EQ(Host.Primitives, 5 + 3 * 4 + 11);
    EXPECT_EQ(Layers.CurrentIndex, 1);

    // The main layer also draws the level's own particle systems.
    Drawn.clear();
    Layers.GetLayer(0)->Draw();
    EXPECT_EQ(Drawn, (std::vector<std::string>{"characters@0", "rain", "elsewhere@0"}));

    // The editor's check marks filter the layers; in play none is set and every layer draws.
    EXPECT_TRUE(Layers.IsFilterOff());
    // One mark is enough to turn the filter on, after which unmarked layers such as 1 draw
    // nothing.
    Layers.GetLayer(0)->EditorCheck = true;
    EXPECT_FALSE(Layers.IsFilterOff());
    Drawn.clear();
    Layers.GetLayer(1)->Draw();
    EXPECT_TRUE(Drawn.empty());
    Layers.GetLayer(0)->Draw();
    EXPECT_FALSE(Drawn.empty());
}

// ---- Colours ----

TEST_F(LayersTest, ABlinkingLayerPicksANewTargetEveryPeriodAndFadesLinearlyTowardsIt) {
    LayerSection section;
    // A minimum of 50 with a range of 0 fixes the period at 50 steps. Since the fade runs from
    // black to white, the red component equals the random fraction itself.
    section.Layers = {LayerRecord{.Colour = {0.0f, 0.0f, 0.0f, 1.0f},
                                  .Blink = true,
                                  .BlinkColour = {1.0f, 1.0f, 1.0f, 1.0f},
                                  .BlinkMinimum = 50,
                                  .BlinkRange = 0}};
    ASSERT_TRUE(Load(section));
    TLayer& layer = *Layers.GetLayer(0);
    Layers.ResetColors();
    Random.RandSeed = 777;
    // A copy taken right after seeding; it replays the same numbers beside the layer's own draws.
    TRandomState expected = Random;

    std::vector<float> targets;
    float previousTarget = 0.0f;
    for (int32_t step = 1; step <= 200; ++step) {
        Layers.UpdateColors(1);
        // A new target is picked at steps 1, 51, 101 and 151, which makes the four targets counted
        // at the end.
        if (step == 1 || (step - 1) % 50 == 0) {
            // Switches to the copied state for this block only, so the layer's own sequence is not
            // disturbed.
            TRandomScope scope(expected);
            // The layer draws the period first and the fraction second. This call must be repeated
            // although its result is 0, or the next number might not match. The prefix is needed
            // because the fixture's member Random hides the function.
            EXPECT_EQ(wx::Random(0), 0);
            const auto r = static_cast<float>(wx::Random());
            EXPECT_FLOAT_EQ(layer.TargetColour.R, r) << step;
            // Each fade starts from the previous target, so the colour does not jump when a new
            // one is picked.
            EXPECT_FLOAT_EQ(layer.FromColour.R, previousTarget) << step;
            EXPECT_EQ(layer.BlinkPeriod, 50);
            EXPECT_EQ(layer.BlinkTime, 0);
            targets.push_back(r);
            previousTarget = r;
        }
        // At step 26 the blink time is 25 of 50, so the colour must lie exactly halfway between
        // the two ends.
        if ((step - 1) % 50 == 25) {
            EXPECT_FLOAT_EQ(layer.CurrentColour.R,
                            layer.FromColour.R + 0.5f * (layer.TargetColour.R - layer.FromColour.R))
                << step;
        }
    }
    EXPECT_EQ(targets.size(), 4u);

    // A layer that does not blink just shows its colour; a reset restores the colour and the shown flag.
    layer.Blink = false;
    layer.Shown = false;
    Layers.UpdateColors(1);
    EXPECT_FLOAT_EQ(layer.CurrentColour.R, 0.0f);
    // Copies the Shown flag set to false above into ShownNow and clears the blink period, so a
    // later blink would start afresh.
    Layers.ResetColors();
    EXPECT_FALSE(layer.ShownNow);
    EXPECT_FLOAT_EQ(layer.TargetColour.R, 0.0f);
    EXPECT_EQ(layer.BlinkPeriod, 0);
}

// ---- The editor's list ----

TEST_F(LayersTest, TheEditorListShowsEveryLayerWithItsDepth) {
    // The index comes first, then four spaces and the depth with three decimals.
    EXPECT_EQ(LayerListText(-2, 0.5f), "-2    p: 0.500");
    EXPECT_EQ(LayerListText(0, 1.0f), "0    p: 1.000");
    TEditor editor;
    TEditor* saved = Editor;
    // The layers reach the editor through this global. It points at a local object, so it is put
    // back before the test returns.
    Editor = &editor;
    ASSERT_TRUE(LoadDepths(-1, {0.25f, 1.0f}));
    Layers.FillEditorList();
    // One entry for each layer, starting with the lowest index.
    ASSERT_EQ(editor.CheckListBox1.Items.size(), 2u);
    EXPECT_EQ(editor.CheckListBox1.Items[0].Text, u"-1    p: 0.250");
    EXPECT_FALSE(editor.CheckListBox1.Items[0].Checked);
    // The row is counted from the lowest layer: the selected layer 0 is at 0 - (-1) = 1, and the
    // spin box shows its depth.
    EXPECT_EQ(editor.CheckListBox1.ItemIndex, 1);
    EXPECT_FLOAT_EQ(editor.FSpinEdit2.Value, 1.0f);
    Editor = saved;
}

// The colour picker truncates each component times 255 and keeps the low byte: 0.5 shows as 127 and 1.2
// as 50. Without the program's picker the conversion is the same.
TEST_F(LayersTest, TheEditorShowsTheLayersColoursAsTheColourPickerConvertsThem) {
    TEditor editor;
    TEditor* savedEditor = Editor;
    Editor = &editor;
    TColorPicker picker;
    TColorPicker* savedPicker = ColorPicker;
    LayerSection section;
    section.Layers = {LayerRecord{.Colour = {1.0f, 0.5f, 0.0f, 1.0f}, .BlinkColour = {0.0f, 0.2f, 1.2f, 0.5f}}};
    // Runs the same load with and without a picker. The cast gives both list elements the same
    // type, which the loop needs to deduce its list.
    for (TColorPicker* program : {&picker, static_cast<TColorPicker*>(nullptr)}) {
        SCOPED_TRACE(program != nullptr ? "the program's picker" : "no picker");
        ColorPicker = program;
        // Cleared before each pass, so the second can't succeed on values left by the first.
        editor.Panel50.Color = 0;
        editor.Panel93.Color = 0;
        // Loading selects layer 0, and that is what puts its colours on the panels.
        EXPECT_TRUE(Load(section));
        // Red in the lowest byte, then green, then blue.
        EXPECT_EQ(editor.Panel50.Color, 0x00007FFFu);
        // Green 0.2 gives 51, or 0x33. Blue 1.2 gives 306, whose low byte is 50, or 0x32; clamping
        // would have given 0xFF.
        EXPECT_EQ(editor.Panel93.Color, 0x00323300u);
    }
    // Both globals point at locals of this test and must be restored before those go out of scope.
    ColorPicker = savedPicker;
    Editor = savedEditor;
}

} // namespace
} // namespace wx
