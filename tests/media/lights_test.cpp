/*
 * Exercises a level's lights from their geometry to the finished pixel. Most tests run on a
 * recording device, which keeps the state sent to it, so that slots, colours and switches can be
 * read back after a call. They cover which rects and mesh cells a light reaches, how lights share
 * the device slots, how colours flicker, cycle and fade, and how the light section loads whole,
 * cut short or damaged. Slot 0 holds the player's light, slot 1 the layer tint, and placed lights
 * take slots 2 to 7. The last test draws a quad through OpenGL and compares its centre with the
 * lighting formula.
 */
#include "media/lights.h"

#include "core/declars.h"
#include "core/mass_file_stream.h"
#include "datagen/scenery_writer.h"
#include "datagen/typed_writer.h"
#include "media/layers.h"
#include "media/level_media.h"
#include "media/mdx.h"
#include "media/mesh.h"
#include "platform/app.h"
#include "platform/gfx.h"

#include "support/gl_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

using datagen::LightFlicker;
using datagen::LightRecord;
using datagen::LightSection;
using datagen::SceneryColour;
using datagen::TypedWriter;

// A bare level with a public destructor, so that tests can keep it as a local or as a member.
class TTestLevel final : public TLevelMedia {
public:
    ~TTestLevel() = default;
};

// One flag answers for both the boost and its object, so a test hides them together. Attaching and
// detaching are only logged, in order, so that tests can see which lights called and how often.
class TFakeBoost final : public TLightBoost {
public:
    bool HasObject() const override { return WithObject; }
    bool ObjectShown() const override { return Shown; }
    TMyPoint ObjectOrigin() const override { return Origin; }
    bool IsShown() const override { return Shown; }
    void AttachLight(TLight* light) override { Attached.push_back(light); }
    void DetachLight(TLight* light) override { Detached.push_back(light); }

    bool WithObject = true;
    bool Shown = true;
    TMyPoint Origin{500.0f, 600.0f};
    std::vector<TLight*> Attached;
    std::vector<TLight*> Detached;
};

class TFakeHost final : public TLightsHost {
public:
    // An index outside the list gives null, which the loader has to accept as no boost. The
    // returned pointers go into the vector, so it must not be resized while lights are linked.
    TLightBoost* BoostAt(int32_t index) override {
        return index >= 0 && index < static_cast<int32_t>(Boosts.size()) ? &Boosts[static_cast<size_t>(index)]
                                                                         : nullptr;
    }
    std::vector<TFakeBoost> Boosts = std::vector<TFakeBoost>(2);
};

TMassFileStream StreamOf(std::vector<uint8_t> bytes) {
    return TMassFileStream("lights.bin", std::move(bytes));
}

std::vector<uint8_t> SectionBytes(const LightSection& section) {
    TypedWriter writer;
    datagen::WriteLightSection(writer, section);
    return writer.Take();
}

// The fourth component of the position is the light's kind: 1 makes a spot, 0 a directional light.
// The depth stays 0 in the record, because loading works it out from the height and the radius.
LightRecord SpotAt(float x, float y, float radius) {
    LightRecord record;
    record.Radius = radius;
    record.Position = {x, y, 0.0f, 1.0f};
    record.BaseColour = SceneryColour{0.5f, 0.4f, 0.3f, 1.0f};
    return record;
}

void ExpectColour(const TColor4f& actual, float red, float green, float blue, float alpha, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.R, red, tolerance);
    EXPECT_NEAR(actual.G, green, tolerance);
    EXPECT_NEAR(actual.B, blue, tolerance);
    EXPECT_NEAR(actual.A, alpha, tolerance);
}

// Lights on a recording device, so that what goes to the device slots can be read back.
class LightsTest : public testing::Test {
protected:
    void SetUp() override {
        auto device = std::make_unique<RecordingDevice>();
        // The raw pointer is taken before ownership moves to MDX. It is valid until TearDown
        // replaces the device, and it is the tests' way to the recorded state.
        Device = device.get();
        MDX.SetDevice(std::move(device));
        ASSERT_EQ(MDX.CreateDevice(64, 64, nullptr), MdxOk);
        Lights.Host = &Host;
        Level.Lights = &Lights;
    }
    void TearDown() override { MDX.SetDevice(nullptr); }

    // The position goes in before SetRadius, because the box used against rects has to fit both.
    // SetRadius is called instead of writing the field since it also renews the depth.
    TLight& AddSpot(float x, float y, float radius) {
        TLight& light = *Lights.AddLight(nullptr);
        light.Position[0] = x;
        light.Position[1] = y;
        light.SetRadius(radius);
        return light;
    }

    const GfxState& State() const { return Device->State(); }

    RecordingDevice* Device = nullptr;
    TTestLevel Level;
    TFakeHost Host;
    TLights Lights{&Level};
    TRandomState Random{};
    // Makes Random the source of all draws while the fixture lives, so a test can seed it, copy it
    // and replay the same draws.
    TRandomScope RandomScope{Random};
};

// ---- Geometry of a light ----

TEST(LightDepthTest, HeightSetsHowFarTheLightStandsInFrontOfThePlane) {
    // The values fit -900 * (1 - cos(height / 128 * 90°)) for this radius: height 128 gives the
    // full -900, height 64 gives cos 45° = 0.7071 and so -263.6, and height 0 puts the light on
    // the plane.
    EXPECT_FLOAT_EQ(LightDepth(128.0f, 200.0f), -900.0f);
    EXPECT_NEAR(LightDepth(64.0f, 200.0f), -900.0f * (1.0f - std::sqrt(0.5f)), 0.01f);
    EXPECT_NEAR(LightDepth(64.0f, 200.0f), -263.6f, 0.05f);
    EXPECT_FLOAT_EQ(LightDepth(0.0f, 200.0f), 0.0f);
    // The radius counts by its size.
    EXPECT_FLOAT_EQ(LightDepth(128.0f, -200.0f), -900.0f);

    TTestLevel level;
    TLights lights(&level);
    TLight& light = *lights.AddLight(nullptr);
    EXPECT_FLOAT_EQ(light.Position[2], -900.0f);
    // Writing the height alone does not move the light. The depth changes with the next SetRadius,
    // even when the radius stays the same.
    light.Height = 64.0f;
    light.SetRadius(200.0f);
    EXPECT_NEAR(light.Position[2], -263.6f, 0.05f);
}

struct TouchCase {
    const char* Name;
    TMyRect Rect;
    int32_t Layer;
    bool Touches;
};

TEST_F(LightsTest, TouchesRectFollowsTheBoxCentreAndCornerRules) {
    // A light at (0, 0) with radius 100; layer -1 lies at depth 0.5.
    TLayers layers(&Level);
    TypedWriter writer;
    datagen::LayerSection section;
    // Two records starting at index -1 make layers -1 and 0, so the record with depth 0.5 is the
    // one behind the main layer.
    section.LowestIndex = -1;
    section.Layers = {datagen::LayerRecord{.Depth = 0.5f}, datagen::LayerRecord{}};
    datagen::WriteLayerSection(writer, section);
    TMassFileStream stream = StreamOf(writer.Take());
    ASSERT_TRUE(layers.LoadFromStream(stream));
    Lights.Layers = &layers;
    TLight& light = AddSpot(0.0f, 0.0f, 100.0f);
    TLight& far = AddSpot(200.0f, 0.0f, 50.0f);

    // The circle decides for corners: (80, 80) is 113.1 from the centre and outside, although the
    // box reaches 100, while (50, 50) is 70.7 away and inside. The band has no corner in reach and
    // still touches, because it crosses the box between its corners.
    const TouchCase cases[] = {
        {"apart from the box", {150.0f, 150.0f, 200.0f, 200.0f}, 0, false},
        {"holding the centre", {-10.0f, -10.0f, 10.0f, 10.0f}, 0, true},
        {"holding the point at the radius to the right", {90.0f, -10.0f, 150.0f, 10.0f}, 0, true},
        {"holding the point at the radius below", {-5.0f, 95.0f, 5.0f, 130.0f}, 0, true},
        {"in the box corner outside the circle", {80.0f, 80.0f, 120.0f, 120.0f}, 0, false},
        {"with a corner inside the circle", {50.0f, 50.0f, 150.0f, 150.0f}, 0, true},
        {"a band whose corners lie beside the box", {-200.0f, 50.0f, 200.0f, 60.0f}, 0, true},
        {"touching the box edge only", {100.0f, 100.0f, 120.0f, 120.0f}, 0, false},
    };
    for (const TouchCase& c : cases) {
        EXPECT_EQ(light.TouchesRect(c.Rect, c.Layer), c.Touches) << c.Name;
    }
    // Behind the plane the light's box and centre shrink with the layer; the radius does not.
    const TMyRect nearRight{140.0f, -5.0f, 160.0f, 5.0f};
    EXPECT_TRUE(far.TouchesRect(nearRight, 0));
    // At depth 0.5 the centre moves from 200 to 100 and the box from 150..250 to 75..125, so a
    // rect that begins at 140 lies apart from it.
    EXPECT_FALSE(far.TouchesRect(nearRight, -1));
    EXPECT_TRUE(far.TouchesRect(TMyRect{95.0f, -5.0f, 105.0f, 5.0f}, -1));
}

// ---- Choosing the lights of cells and rects ----

TEST_F(LightsTest, ACellTouchedByEightLightsTakesTheFirstSixThatTouchIt) {
    // One light outside the layer range and one far away come first; eight touch the cell.
    TLight& otherLayer = AddSpot(50.0f, 50.0f, 100.0f);
    // The range 1 to 2 keeps this light out of the first assignment, which is for layer 0,
    // although its circle covers the cell.
    otherLayer.LowestLayer = 1;
    otherLayer.HighestLayer = 2;
    AddSpot(5000.0f, 5000.0f, 100.0f);
    std::vector<TLight*> touching;
    for (int32_t i = 0; i < 8; ++i) {
        touching.push_back(&AddSpot(40.0f + static_cast<float>(i), 50.0f, 100.0f));
    }
    TMesh mesh(nullptr, nullptr);
    mesh.Cells.resize(4);
    mesh.Cells[0].Rect = TMyRect{0.0f, 0.0f, 100.0f, 100.0f};
    // Lies inside the first cell and is reached by the same lights, so its list must come out
    // equal to the one before it.
    mesh.Cells[1].Rect = TMyRect{10.0f, 10.0f, 90.0f, 90.0f};
    mesh.Cells[2].Rect = TMyRect{3000.0f, 3000.0f, 3100.0f, 3100.0f};
    mesh.Cells[3].Rect = TMyRect{3000.0f, 3000.0f, 3100.0f, 3100.0f};
    // A leftover from an earlier assignment. If cells were only filled and never cleared, this
    // pointer would survive.
    mesh.Cells[2].Lights[0] = touching[0];
    mesh.Cells[2].LightCount = 1;

    Lights.AssignToMesh(mesh, 0);
    ASSERT_EQ(mesh.Cells[0].LightCount, CellLightCount);
    for (size_t i = 0; i < CellLightCount; ++i) {
        EXPECT_EQ(mesh.Cells[0].Lights[i], touching[i]) << i;
    }
    // The flag compares a cell with the one before it, so the first cell has nothing to match. A
    // wrong true would let a cell be drawn with the lights of another.
    EXPECT_FALSE(mesh.Cells[0].SameLights);
    EXPECT_TRUE(mesh.Cells[1].SameLights);
    // A cell no light reaches loses what it held; the next empty cell has the same (empty) list.
    EXPECT_EQ(mesh.Cells[2].LightCount, 0);
    EXPECT_EQ(mesh.Cells[2].Lights[0], nullptr);
    EXPECT_FALSE(mesh.Cells[2].SameLights);
    EXPECT_TRUE(mesh.Cells[3].SameLights);

    // On the other layer the first light joins and comes first.
    Lights.AssignToMesh(mesh, 1);
    // The eight lights from before keep their default range, which leaves out layer 1, so one
    // light remains and the longer list of layer 0 must be gone.
    ASSERT_EQ(mesh.Cells[0].LightCount, 1);
    EXPECT_EQ(mesh.Cells[0].Lights[0], &otherLayer);
}

TEST_F(LightsTest, ActivationPutsAtMostSixLightsOnSlotsTwoToSevenAndTakesTheOldOnesOff) {
    std::vector<TLight*> lights;
    for (int32_t i = 0; i < 8; ++i) {
        lights.push_back(&AddSpot(10.0f * static_cast<float>(i), 0.0f, 100.0f));
    }
    // Cleared so that the count below covers this one activation: six lights put on, and nothing
    // to take off.
    Lights.LightSwitches = 0;
    Lights.ActivateLights(lights);
    for (uint32_t slot = 2; slot < GfxLightCount; ++slot) {
        EXPECT_TRUE(State().LightEnabled[slot]) << slot;
        // The lights stand at x = 0, 10, ..., 70, so the position in a slot tells which light it
        // holds: slot 2 has the first, slot 7 the sixth.
        EXPECT_FLOAT_EQ(State().Lights[slot].Position.X, 10.0f * static_cast<float>(slot - 2)) << slot;
    }
    EXPECT_EQ(Lights.LightSwitches, 6);
    EXPECT_FALSE(lights[6]->Applied);
    EXPECT_EQ(Lights.ActiveLayer, 0);

    // A shorter list must also empty the slots it does not fill. The last light replaces the first
    // on slot 2, and slots 3 to 7 go dark.
    Lights.ActivateLights(std::span<TLight* const>(lights.data() + 7, 1));
    EXPECT_TRUE(State().LightEnabled[2]);
    EXPECT_FLOAT_EQ(State().Lights[2].Position.X, 70.0f);
    for (uint32_t slot = 3; slot < GfxLightCount; ++slot) {
        EXPECT_FALSE(State().LightEnabled[slot]) << slot;
    }
    EXPECT_FALSE(lights[0]->Applied);
    EXPECT_TRUE(lights[7]->Applied);

    // A rect takes the first six touching lights in list order.
    Lights.EnableForRect(TMyRect{60.0f, -1.0f, 61.0f, 1.0f}, 0);
    // All eight lights reach the rect at x = 60 with their radius of 100, so only their order
    // decides, and the first six fill the slots.
    EXPECT_EQ(Lights.ActiveSlots[0], lights[0]);
    EXPECT_EQ(Lights.ActiveSlots[5], lights[5]);
}

TEST_F(LightsTest, TheDeviceLightIsTheSpotOfTheFixedShape) {
    TLight& light = AddSpot(30.0f, 40.0f, 200.0f);
    // The device gets the current colour, which the animations change, and not the base colour.
    light.CurrentColour = Color4f(0.5f, 0.4f, 0.3f, 1.0f);
    light.Apply(2, 0);
    const GfxLight& sent = State().Lights[2];
    EXPECT_EQ(sent.Type, GfxLightType::Spot);
    EXPECT_EQ(sent.Position, (GfxVector{30.0f, 40.0f, -900.0f}));
    EXPECT_EQ(sent.Direction, (GfxVector{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(sent.Diffuse, (GfxColorValue{0.5f, 0.4f, 0.3f, 1.0f}));
    EXPECT_EQ(sent.Ambient, (GfxColorValue{0.0f, 0.0f, 0.0f, 1.0f}));
    // A constant attenuation divides the light by 1.28 at any distance, so its full strength is
    // about 0.78. The frame test uses the same factor.
    EXPECT_FLOAT_EQ(sent.Attenuation0, 1.28f);
    EXPECT_FLOAT_EQ(sent.Theta, 0.15f);
    EXPECT_FLOAT_EQ(sent.Phi, 0.6f);
    EXPECT_FLOAT_EQ(sent.Falloff, 4.0f);
    EXPECT_TRUE(light.Applied);
    // The kind is read from the position each time the device light is built, so this change takes
    // effect without any other call.
    light.Position[3] = 0.0f;
    EXPECT_EQ(light.DeviceLight(0).Type, GfxLightType::Directional);
}

TEST_F(LightsTest, ALayerTurnsThePlayersLightOnOnlyWhenLitAndTintsWithItsColour) {
    TLayers layers(&Level);
    TypedWriter writer;
    datagen::LayerSection section;
    section.LowestIndex = 0;
    section.Layers = {datagen::LayerRecord{.Colour = {0.2f, 0.3f, 0.4f, 1.0f}, .Lit = true},
                      datagen::LayerRecord{.Colour = {0.6f, 0.6f, 0.6f, 1.0f}, .Lit = false}};
    datagen::WriteLayerSection(writer, section);
    TMassFileStream stream = StreamOf(writer.Take());
    ASSERT_TRUE(layers.LoadFromStream(stream));
    layers.ResetColors();
    Lights.Layers = &layers;

    Lights.ApplyLayer(0);
    EXPECT_TRUE(State().LightEnabled[0]);
    EXPECT_EQ(State().Lights[0].Type, GfxLightType::Spot);
    EXPECT_TRUE(State().LightEnabled[1]);
    EXPECT_EQ(State().Lights[1].Type, GfxLightType::Directional);
    EXPECT_EQ(State().Lights[1].Diffuse, (GfxColorValue{0.2f, 0.3f, 0.4f, 1.0f}));

    Lights.ApplyLayer(1);
    // The player's light is still on from the lit layer, so moving to an unlit one has to switch
    // it off; leaving the slot alone would light the layer.
    EXPECT_FALSE(State().LightEnabled[0]);
    EXPECT_EQ(State().Lights[1].Diffuse, (GfxColorValue{0.6f, 0.6f, 0.6f, 1.0f}));
}

TEST_F(LightsTest, TheLightingSwitchTurnsLightingOnWithEveryDeviceLightOff) {
    TLight& light = AddSpot(0.0f, 0.0f, 100.0f);
    TLight* list[] = {&light};
    // Fills a placed slot and the player's slot first, so that the switch has lights to turn off.
    // Lighting and the Enabled flag are set to the opposite of what is expected.
    Lights.ActivateLights(list);
    Lights.Fixed(0)->Apply(0, 0);
    MDX.SetLighting(false);
    Lights.Enabled = false;

    Lights.ApplyLightingSwitch();
    EXPECT_TRUE(Lights.Enabled);
    EXPECT_TRUE(State().Lighting);
    for (uint32_t slot = 0; slot < GfxLightCount; ++slot) {
        EXPECT_FALSE(State().LightEnabled[slot]) << slot;
    }
    // The record of what is on the slots must be cleared along with the device. Otherwise a later
    // activation could take this light for one that is still on.
    EXPECT_EQ(Lights.ActiveSlots[0], nullptr);
}

// ---- Animation ----

TEST_F(LightsTest, AFlickerFadesToEachColourAndHoldsForThePhaseTimes) {
    TLight& light = AddSpot(0.0f, 0.0f, 100.0f);
    light.Flicker = true;
    light.Colours = {Color4f(1.0f, 0.0f, 0.0f, 1.0f), Color4f(0.0f, 0.0f, 1.0f, 1.0f)};
    // Four phases with two numbers each: fade to the first colour over 20 steps, hold it for 30,
    // fade to the second over 20 and hold that for 30. One round is 100 steps.
    light.FlickerTimes = {20, 0, 30, 0, 20, 0, 30, 0};
    light.FlickerStartPhase = 0;
    light.Reset();
    // Comes after Reset, which sets the current colour from the base colour. Starting from black
    // makes the first fade easy to follow.
    light.CurrentColour = Color4f(0.0f, 0.0f, 0.0f, 1.0f);

    int32_t step = 0;
    // The targets are counted from the start of the test and not from the last call, so they read
    // as points on one time line.
    const auto runTo = [&](int32_t target) {
        while (step < target) {
            Lights.Update(10);
            ++step;
        }
    };
    runTo(10);
    ExpectColour(light.CurrentColour, 0.5f, 0.0f, 0.0f, 1.0f);
    runTo(20);
    ExpectColour(light.CurrentColour, 1.0f, 0.0f, 0.0f, 1.0f);
    // The hold: 30 steps without change.
    runTo(50);
    ExpectColour(light.CurrentColour, 1.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(light.FlickerPhase, 1);
    runTo(51);
    // Step 50 is the last of the hold and step 51 the first of the next fade, so a phase ends only
    // after its full time.
    EXPECT_EQ(light.FlickerPhase, 2);
    runTo(60);
    // Ten of the 20 fade steps are done, so the colour is halfway from red to blue.
    ExpectColour(light.CurrentColour, 0.5f, 0.0f, 0.5f, 1.0f);
    runTo(70);
    ExpectColour(light.CurrentColour, 0.0f, 0.0f, 1.0f, 1.0f);
    runTo(100);
    ExpectColour(light.CurrentColour, 0.0f, 0.0f, 1.0f, 1.0f);
    // And round again: phase 0 fades back to the first colour.
    runTo(110);
    EXPECT_EQ(light.FlickerPhase, 0);
    ExpectColour(light.CurrentColour, 0.5f, 0.0f, 0.5f, 1.0f);
}

TEST_F(LightsTest, RandomCyclingMixesTwoDifferentColoursAndDrawsInTheStatedOrder) {
    TLight& light = AddSpot(0.0f, 0.0f, 100.0f);
    light.Cycling = 1;
    light.InOrder = false;
    light.CycleMinimum = 100;
    // The period is the minimum plus a draw below the range, here 100 to 149.
    light.CycleRange = 50;
    light.Colours = {Color4f(1.0f, 0.0f, 0.0f, 1.0f), Color4f(0.0f, 1.0f, 0.0f, 1.0f), Color4f(0.0f, 0.0f, 1.0f, 1.0f)};
    light.Reset();
    // Seeded after Reset, so whatever Reset may draw has no effect, and copied at once so that the
    // copy can replay the light's draws.
    Random.RandSeed = 12345;
    TRandomState expected = Random;

    int32_t equalDraws = 0;
    int32_t newTargets = 0;
    for (int32_t step = 0; step < 2000; ++step) {
        // Period and time are read before the update, because the update replaces both when it
        // picks a new target.
        const int32_t period = light.CyclePeriod;
        const int32_t time = light.CycleTime;
        Lights.Update(10);
        if (time + 10 < period) {
            continue;
        }
        ++newTargets;
        // Sends the draws below to the copied state for the rest of the loop body. They must come
        // in the light's own order (first colour, second colour, mix, period), or each later value
        // would differ.
        TRandomScope scope(expected);
        const int32_t i = wx::Random(3);
        int32_t j = wx::Random(3);
        if (j == i) {
            ++equalDraws;
            // Two equal draws would mix a colour with itself, so the second index steps back by
            // one and wraps: 0 becomes 2, and 2 becomes 1.
            j = i == 0 ? 2 : i - 1;
        }
        const auto t = static_cast<float>(wx::Random());
        const int32_t nextPeriod = 100 + wx::Random(50);
        ASSERT_NE(i, j);
        EXPECT_EQ(light.CycleIndex, j);
        EXPECT_EQ(light.CyclePeriod, nextPeriod);
        const TColor4f& a = light.Colours[static_cast<size_t>(i)];
        const TColor4f& b = light.Colours[static_cast<size_t>(j)];
        ExpectColour(light.CycleTo, a.R + t * (b.R - a.R), a.G + t * (b.G - a.G), a.B + t * (b.B - a.B), 1.0f);
    }
    // The longest period of 149 is passed after 15 updates of 10, so 2000 updates give at least
    // 133 targets whatever the draws are.
    EXPECT_GT(newTargets, 100);
    // The rule for equal draws was exercised.
    EXPECT_GT(equalDraws, 0);
    // Equal seeds at the end show that the light made no draw beyond the four per target.
    EXPECT_EQ(Random.RandSeed, expected.RandSeed);
}

TEST_F(LightsTest, InOrderCyclingWalksTheListAndEasesBetweenColours) {
    TLight& light = AddSpot(0.0f, 0.0f, 100.0f);
    light.Cycling = 1;
    light.InOrder = true;
    light.CycleMinimum = 100;
    light.Colours = {Color4f(1.0f, 1.0f, 1.0f, 1.0f), Color4f(0.0f, 0.0f, 0.0f, 1.0f)};
    light.Reset();
    // Set after Reset, so that the first period begins from white, the first colour in the list.
    light.CycleTo = light.Colours[0];
    // The first step reaches the period of 100 only after ten steps.
    std::vector<int32_t> indexes;
    for (int32_t step = 0; step < 40; ++step) {
        Lights.Update(10);
        // The time is back at 0 just after a period ends, which marks the update in which the next
        // index was chosen.
        if (light.CycleTime == 0) {
            indexes.push_back(light.CycleIndex);
        }
    }
    // 40 updates of 10 fill four periods of 100, and with two colours the index alternates,
    // starting with the second colour.
    EXPECT_EQ(indexes, (std::vector<int32_t>{1, 0, 1, 0}));
    // Halfway through a period the ease is at one half.
    for (int32_t step = 0; step < 5; ++step) {
        Lights.Update(10);
    }
    EXPECT_EQ(light.CycleTime, 50);
    // White and black give 0.5 at the middle in either direction. The wider tolerance allows for
    // the rounding of the ease.
    ExpectColour(light.CurrentColour, 0.5f, 0.5f, 0.5f, 1.0f, 1e-3f);
}

TEST_F(LightsTest, AFadeThatIsNotAMultipleOfTheStepStopsAtItsTarget) {
    TLight& light = AddSpot(0.0f, 0.0f, 100.0f);
    light.CurrentColour = Color4f(0.0f, 0.0f, 0.0f, 1.0f);
    light.FadeTo(Color4f(1.0f, 0.5f, 0.25f, 1.0f), 25);
    Lights.Update(10);
    // 10 of 25 is 0.4 of the way, so each channel has 0.4 of its target: 0.4, 0.2 and 0.1.
    ExpectColour(light.CurrentColour, 0.4f, 0.2f, 0.1f, 1.0f);
    Lights.Update(10);
    // The third update brings the time to 30, past the 25 asked for. The share must stop at 1,
    // since 30 / 25 would push the colours beyond their target.
    Lights.Update(10);
    ExpectColour(light.CurrentColour, 1.0f, 0.5f, 0.25f, 1.0f);
    Lights.Update(10);
    ExpectColour(light.CurrentColour, 1.0f, 0.5f, 0.25f, 1.0f);
}

TEST_F(LightsTest, ALightOfAHiddenBoostIsBlackAfterAResetAndDoesNotAnimate) {
    TLight& light = AddSpot(0.0f, 0.0f, 100.0f);
    light.BaseColour = Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    light.Cycling = 1;
    light.InOrder = true;
    // One update of 10 fills a whole period, so a light that animated while hidden would show it
    // at once.
    light.CycleMinimum = 10;
    light.Colours = {Color4f(1.0f, 0.0f, 0.0f, 1.0f), Color4f(0.0f, 1.0f, 0.0f, 1.0f)};
    TFakeBoost& boost = Host.Boosts[0];
    light.LinkBoost(&boost, false);
    EXPECT_EQ(boost.Attached, std::vector<TLight*>{&light});
    EXPECT_FLOAT_EQ(light.Position[0], 500.0f);
    // Linking moves the light to the boost's object at (500, 600) and its box along with it: 600 -
    // 100 = 500.
    EXPECT_FLOAT_EQ(light.Bounds.Top, 500.0f);
    boost.Shown = false;

    Lights.Reset();
    ExpectColour(light.CurrentColour, 0.0f, 0.0f, 0.0f, 1.0f);
    for (int32_t step = 0; step < 10; ++step) {
        Lights.Update(10);
    }
    ExpectColour(light.CurrentColour, 0.0f, 0.0f, 0.0f, 1.0f);
    // Time does not run on while the boost is hidden, so the light takes up its cycle where it
    // stopped and does not jump.
    EXPECT_EQ(light.CycleTime, 0);

    // Shown again, it cycles: the second period starts from the first colour of the list after index 0.
    boost.Shown = true;
    Lights.Update(10);
    Lights.Update(10);
    ExpectColour(light.CurrentColour, 0.0f, 1.0f, 0.0f, 1.0f);

    light.UnlinkBoost();
    EXPECT_EQ(boost.Detached, std::vector<TLight*>{&light});
}

// ---- The light section ----

TEST_F(LightsTest, TheLightSectionRoundTripsWithBoostLinksCyclingAndFlicker) {
    LightSection section;
    section.Enabled = false;
    LightRecord cycling = SpotAt(100.0f, 200.0f, 150.0f);
    cycling.Height = 64.0f;
    cycling.LowestLayer = -1;
    cycling.HighestLayer = 2;
    cycling.Cycling = 1;
    cycling.CycleMinimum = 300;
    cycling.CycleRange = 40;
    // The colours are stored as alpha, red, green, blue from the highest byte down: the first is
    // opaque red, the second green with alpha 0x80, which reads back as 128 / 255.
    cycling.Colours = {0xFFFF0000u, 0x8000FF00u};
    cycling.BoostIndex = 1;
    cycling.InOrder = true;
    LightRecord flicker = SpotAt(-50.0f, 0.0f, 80.0f);
    flicker.Position[3] = 0.0f;
    flicker.Flicker = LightFlicker{true, {1, 2, 3, 4, 5, 6, 7, 8}, 2};
    // The host has two boosts, so this index finds none. The light must still load and keep its
    // own position.
    flicker.BoostIndex = 9;
    section.Lights = {cycling, flicker};
    std::vector<uint8_t> bytes = SectionBytes(section);
    TMassFileStream stream = StreamOf(bytes);
    ASSERT_TRUE(Lights.LoadFromStream(stream));
    EXPECT_EQ(stream.Position(), static_cast<int32_t>(bytes.size()));

    EXPECT_FALSE(Lights.Enabled);
    ASSERT_EQ(Lights.Count(), 2);
    const TLight& first = *Lights.Item(0);
    EXPECT_FLOAT_EQ(first.Radius, 150.0f);
    EXPECT_FLOAT_EQ(first.Height, 64.0f);
    EXPECT_NEAR(first.Position[2], LightDepth(64.0f, 150.0f), 1e-4f);
    ExpectColour(first.BaseColour, 0.5f, 0.4f, 0.3f, 1.0f);
    // The current colour starts as the base colour, so a loaded light is right before its first
    // update.
    ExpectColour(first.CurrentColour, 0.5f, 0.4f, 0.3f, 1.0f);
    EXPECT_EQ(first.LowestLayer, -1);
    EXPECT_EQ(first.HighestLayer, 2);
    EXPECT_EQ(first.Cycling, 1);
    EXPECT_EQ(first.CycleMinimum, 300);
    EXPECT_EQ(first.CycleRange, 40);
    ASSERT_EQ(first.Colours.size(), 2u);
    ExpectColour(first.Colours[0], 1.0f, 0.0f, 0.0f, 1.0f);
    ExpectColour(first.Colours[1], 0.0f, 1.0f, 0.0f, 128.0f / 255.0f);
    EXPECT_TRUE(first.InOrder);
    // Linked to boost 1: the light stands at the boost's object.
    EXPECT_EQ(first.Boost, &Host.Boosts[1]);
    // The stored x of 100 gives way to the object's 500, and the left edge of the box follows: 500
    // - 150 = 350.
    EXPECT_FLOAT_EQ(first.Position[0], 500.0f);
    EXPECT_FLOAT_EQ(first.Bounds.Left, 350.0f);

    const TLight& second = *Lights.Item(1);
    EXPECT_EQ(second.Boost, nullptr) << "boost index 9 is not in the list";
    EXPECT_FLOAT_EQ(second.Position[0], -50.0f);
    EXPECT_EQ(second.Position[3], 0.0f);
    EXPECT_TRUE(second.Flicker);
    EXPECT_EQ(second.FlickerTimes, (std::array<int32_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(second.FlickerStartPhase, 2);
    EXPECT_TRUE(second.Colours.empty());

    // Fixed lights untouched without fixed records.
    EXPECT_FLOAT_EQ(Lights.Fixed(0)->Radius, LightPlayerRadius);
    EXPECT_EQ(Lights.Fixed(1)->Position[3], 0.0f);
}

TEST_F(LightsTest, AFixedCountOfOneReplacesOnlyThePlayersLight) {
    LightSection section;
    // One record for the two built-in fixed lights: the first is replaced and the tint light must
    // keep its defaults.
    section.FixedLights = {SpotAt(1.0f, 2.0f, 333.0f)};
    TMassFileStream stream = StreamOf(SectionBytes(section));
    ASSERT_TRUE(Lights.LoadFromStream(stream));
    ASSERT_EQ(Lights.FixedLights.size(), 2u);
    EXPECT_FLOAT_EQ(Lights.Fixed(0)->Radius, 333.0f);
    const TLight& tint = *Lights.Fixed(1);
    EXPECT_EQ(tint.Position[3], 0.0f);
    ExpectColour(tint.CurrentColour, 0.3f, 0.3f, 0.3f, 1.0f);

    // Three records make a third fixed light.
    section.FixedLights = {SpotAt(1.0f, 2.0f, 10.0f), SpotAt(1.0f, 2.0f, 20.0f), SpotAt(1.0f, 2.0f, 30.0f)};
    TMassFileStream three = StreamOf(SectionBytes(section));
    // Loads into the same set a second time, so the fixed list has to grow from two to three and
    // replace the tint light that the first load left alone.
    ASSERT_TRUE(Lights.LoadFromStream(three));
    ASSERT_EQ(Lights.FixedLights.size(), 3u);
    EXPECT_FLOAT_EQ(Lights.Fixed(1)->Radius, 20.0f);
    EXPECT_FLOAT_EQ(Lights.Fixed(2)->Radius, 30.0f);
}

TEST_F(LightsTest, EveryTruncationAndEveryDamagedCountOfTheSectionFailsSafely) {
    LightSection section;
    // Together the records use the parts that vary in length: a fixed light, a colour list, a
    // boost link and a flicker block. Cutting at each byte then ends inside every one of them.
    section.FixedLights = {SpotAt(1.0f, 2.0f, 100.0f)};
    LightRecord cycling = SpotAt(3.0f, 4.0f, 100.0f);
    cycling.Cycling = 1;
    cycling.Colours = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    cycling.BoostIndex = 0;
    LightRecord flicker = SpotAt(5.0f, 6.0f, 100.0f);
    flicker.Flicker = LightFlicker{};
    section.Lights = {cycling, flicker};
    const std::vector<uint8_t> bytes = SectionBytes(section);

    for (size_t length = 0; length < bytes.size(); ++length) {
        // A new set for each length, destroyed at the end of the round. Its lights must then
        // detach from their boosts, which the comparison after the loop counts.
        TLights lights(&Level);
        lights.Host = &Host;
        TMassFileStream stream = StreamOf(std::vector<uint8_t>(bytes.begin(), bytes.begin() + length));
        EXPECT_FALSE(lights.LoadFromStream(stream)) << length;
        // Two fixed lights must remain even after a failed load, because drawing uses the player's
        // light and the tint by index.
        EXPECT_GE(lights.FixedLights.size(), 2u);
        EXPECT_LE(lights.Count(), 2);
    }
    // Boosts linked by partly read lights were told again when those lights went.
    for (const TFakeBoost& boost : Host.Boosts) {
        EXPECT_EQ(boost.Attached.size(), boost.Detached.size());
    }

    // Offsets: enabled 0, placed count 1, fixed count 25, first fixed record 29; the colour count of the
    // first placed record follows the fixed record, the reserved 28 bytes and the record's 50 leading bytes.
    const size_t fixedRecord = 29;
    // The sum is 56 bytes for a record without colours, cycling or flicker, so the fixed record
    // ends at 29 + 56 = 85.
    const size_t fixedRecordSize = 4 + 16 + 4 + 16 + 4 + 4 + 1 + 1 + 1 + 1 + 4;
    const size_t colourCount = fixedRecord + fixedRecordSize + 28 + 4 + 16 + 4 + 16 + 4 + 4 + 1 + 4 + 4;
    struct Damage {
        const char* Name;
        size_t Offset;
        int32_t Value;
    };
    // The large colour count is chosen for its size in bytes: 0x40000000 colours of 4 bytes are
    // 2^32, which wraps to 0 in 32 bits. A check made after such a multiplication would let it
    // through.
    const Damage damages[] = {
        {"placed count beyond the data", 1, 1000000},    {"negative placed count", 1, -3},
        {"fixed count beyond the data", 25, 0x7FFFFFFF}, {"colour count beyond the data", colourCount, 0x40000000},
        {"negative colour count", colourCount, -1},
    };
    for (const Damage& damage : damages) {
        TypedWriter writer;
        datagen::WriteLightSection(writer, section);
        ASSERT_TRUE(writer.PatchInt32(damage.Offset, damage.Value)) << damage.Name;
        TLights lights(&Level);
        TMassFileStream stream = StreamOf(writer.Take());
        EXPECT_FALSE(lights.LoadFromStream(stream)) << damage.Name;
        EXPECT_GE(lights.FixedLights.size(), 2u) << damage.Name;
    }
    // The patched colour count sits where the fixture says.
    TypedWriter check;
    datagen::WriteLightSection(check, section);
    int32_t stored = 0;
    // Guards the offset worked out by hand. The section stores three colours, and if the layout
    // changed, the damage cases above would hit some other field without notice.
    std::memcpy(&stored, check.Data().data() + colourCount, 4);
    EXPECT_EQ(stored, 3);
}

TEST_F(LightsTest, AddLightCopiesATemplatesSettingsAndSelectsTheNewLight) {
    TLight& source = AddSpot(10.0f, 20.0f, 123.0f);
    source.BaseColour = Color4f(0.1f, 0.2f, 0.3f, 1.0f);
    source.Cycling = 1;
    source.Colours = {Color4f(1.0f, 0.0f, 0.0f, 1.0f)};
    source.LowestLayer = -2;
    source.HighestLayer = 3;
    TLight* copy = Lights.AddLight(&source);
    EXPECT_EQ(Lights.SelectedLight, copy);
    // The source was added first and has index 0, so the selection must have moved on to the copy.
    EXPECT_EQ(Lights.SelectedIndex, 1);
    EXPECT_FLOAT_EQ(copy->Radius, 123.0f);
    ExpectColour(copy->BaseColour, 0.1f, 0.2f, 0.3f, 1.0f);
    EXPECT_EQ(copy->Colours.size(), 1u);
    EXPECT_EQ(copy->LowestLayer, -2);
    EXPECT_EQ(copy->HighestLayer, 3);
    // The position is not taken from the template: the source stands at x = 10 and the copy at 0.
    EXPECT_FLOAT_EQ(copy->Position[0], 0.0f);
}

// ---- A rendered frame ----

constexpr int32_t FrameWidth = 160;
// With 160 by 120 the centre pixel is (80, 60), where the quad's middle vertex and the spot stand.
constexpr int32_t FrameHeight = 120;

class TFrameLevel final : public TLevelMedia {
public:
    ~TFrameLevel() = default;
};

// A lit quad of the main layer under one placed spot light, drawn headless through the layer, its cells and
// the renderer's lighting shader. Skipped when no OpenGL context can be made here.
class LightsFrameTest : public testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = test::OpenGlFrame(Window, MDX, FrameWidth, FrameHeight, "lights frame");
            !why.empty()) {
            GTEST_SKIP() << why;
        }
        // Kept because VisibleRect is global and would carry the view of this frame into other
        // tests.
        SavedVisible = VisibleRect;
        Level.Lights = &Lights;
        // Lights and layers need each other: the lights read the layer's tint and the layers
        // switch lights while they draw, so both pointers are set before anything is loaded.
        Lights.Layers = &Layers;
        Layers.Lights = &Lights;
    }

    void TearDown() override {
        // The meshes go first, since their buffers were made on the device that the next line
        // removes.
        Meshes.reset();
        MDX.SetDevice(nullptr);
        VisibleRect = SavedVisible;
    }

    // The main layer's colour tints everything through fixed light 1; the layer is not lit, so the
    // player's light stays off.
    void LoadLayer(float tint) {
        TypedWriter writer;
        datagen::LayerSection section;
        section.Layers = {datagen::LayerRecord{.Colour = {tint, tint, tint, 1.0f}, .Lit = false}};
        datagen::WriteLayerSection(writer, section);
        TMassFileStream stream = StreamOf(writer.Take());
        ASSERT_TRUE(Layers.LoadFromStream(stream));
        Layers.ResetColors();
    }

    // A white 100 x 100 quad centred in the view, a fan around a vertex at the centre: lighting is computed
    // per vertex, so the centre pixel takes the centre vertex's light (the corners lie just outside the
    // spot's full cone).
    void BuildQuad() {
        Meshes = std::make_unique<TMultiMesh>(nullptr, &Level);
        TMesh& mesh = *Meshes->AddMesh();
        mesh.SourceVertices = {{80.0f, 60.0f}, {30.0f, 10.0f}, {130.0f, 10.0f}, {130.0f, 110.0f}, {30.0f, 110.0f}};
        // Each triangle starts at vertex 0, the centre, so that vertex takes part in all four.
        mesh.Triangles = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}};
        mesh.UVs.assign(5, TMyPoint{0.0f, 0.0f});
        // The order matters: the cells are cut from the bounds, and lights can be assigned only
        // once the cells exist. Lights added later are not seen, so a test adds them first and
        // then builds the quad.
        mesh.UpdateBounds();
        ASSERT_TRUE(mesh.BuildCells(MeshCellSizeObject));
        mesh.UpdateBuffers(true);
        Lights.AssignToMesh(mesh, 0);
    }

    std::array<uint8_t, 4> CentrePixel() {
        // The object lives on this function's stack while the layer holds a pointer to it, which
        // is why the layer's list is emptied again before the function returns.
        TLayerMeshObject object(Meshes.get(), 0);
        TLayer& main = *Layers.GetLayer(0);
        main.SplineObjects = {&object};
        EXPECT_TRUE(MDX.BeginScene());
        MDX.SetViewport(0, 0, FrameWidth, FrameHeight);
        // The background is grey, so a quad that was not drawn at all reads as 128 and cannot pass
        // for an unlit black one.
        MDX.BeginView(0xFF808080u, false);
        Layers.ComputeViews(TMyPoint{80.0f, 60.0f}, static_cast<float>(FrameWidth), static_cast<float>(FrameHeight),
                            1.0f);
        // Comes before the drawing, so the frame starts with lighting on and all slots off, and
        // any light in the picture was switched on by the layer or its cells.
        Lights.ApplyLightingSwitch();
        Layers.DrawAll(true);
        main.SplineObjects.clear();
        EXPECT_TRUE(MDX.EndScene());
        std::vector<uint8_t> rgba;
        int32_t width = 0;
        int32_t height = 0;
        EXPECT_TRUE(MDX.Device()->ReadBackBuffer(rgba, width, height));
        EXPECT_EQ(width, FrameWidth);
        EXPECT_EQ(height, FrameHeight);
        // A failed expectation does not stop the function, so the size is tested again before the
        // index below reaches into the buffer.
        if (rgba.size() != static_cast<size_t>(FrameWidth * FrameHeight * 4)) {
            return {};
        }
        // Row 60 and column 80 of four-byte pixels: (60 * 160 + 80) * 4 = 38720.
        const size_t at = (static_cast<size_t>(FrameHeight / 2) * FrameWidth + FrameWidth / 2) * 4;
        return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
    }

    App Window;
    TFrameLevel Level;
    TLights Lights{&Level};
    TLayers Layers{&Level};
    std::unique_ptr<TMultiMesh> Meshes;
    TMyRect SavedVisible{};
};

TEST_F(LightsFrameTest, ALitMainLayerIsBlackWithoutLightsAndTheSpotsCentreFollowsTheLightingFormula) {
    LoadLayer(0.0f);
    BuildQuad();
    // An assertion that fails in a helper returns from the helper only, so the test has to look
    // for it before it draws with a half-built mesh.
    if (HasFatalFailure()) {
        return;
    }
    const std::array<uint8_t, 4> dark = CentrePixel();
    EXPECT_EQ(dark[0], 0);
    EXPECT_EQ(dark[1], 0);
    EXPECT_EQ(dark[2], 0);

    LoadLayer(0.1f);
    TLight& spot = *Lights.AddLight(nullptr);
    spot.Position[0] = 80.0f;
    spot.Position[1] = 60.0f;
    spot.SetRadius(200.0f);
    spot.BaseColour = Color4f(0.5f, 0.4f, 0.3f, 1.0f);
    // Reset copies the base colour into the current colour, which is the one sent to the device.
    spot.Reset();
    // Built again because the cells take their lights while the quad is built, and the first quad
    // was made before the spot existed.
    BuildQuad();
    ASSERT_EQ(Meshes->Item(0)->Cells.size(), 1u);
    ASSERT_EQ(Meshes->Item(0)->Cells[0].LightCount, 1);
    const std::array<uint8_t, 4> lit = CentrePixel();

    // Straight below the spot: inside the full cone, the normal facing the light, strength 1 / 1.28; the
    // layer tint shines along the normal with strength 1. No ambient light.
    const float strength = 1.0f / 1.28f;
    // 1 / 1.28 is 0.78125, so red is 0.390625 + 0.1 = 0.490625, or about 125 of 255; green comes
    // to about 105 and blue to about 85.
    const float expected[3] = {0.5f * strength + 0.1f, 0.4f * strength + 0.1f, 0.3f * strength + 0.1f};
    for (size_t channel = 0; channel < 3; ++channel) {
        // Two levels of tolerance cover rounding to eight bits and small differences between
        // graphics drivers.
        EXPECT_NEAR(static_cast<float>(lit[channel]), expected[channel] * 255.0f, 2.0f) << channel;
    }
}

} // namespace
} // namespace wx
