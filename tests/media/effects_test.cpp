/*
 * Checks the sky, the fog and the camera zoom: how their parameters are derived, how they change
 * step by step, how they load from records and what they draw. Most tests set fields by hand, call
 * Rebuild so that the derived values and cells follow, then run Update or Draw and compare state
 * or the device's log. Rebuild and Update draw random numbers from the current generator, so the
 * fixtures install one of their own, and the order of these calls is part of some results. Records
 * are built by the datagen writers and read back through a stream, and the drawing tests put a
 * recording device behind the global renderer. The camera tests at the end need none of this and
 * use plain TEST.
 */
#include "media/effects.h"

#include "core/declars.h"
#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "datagen/archive_writer.h"
#include "datagen/picture_writers.h"
#include "datagen/scenery_writer.h"
#include "datagen/sky_writer.h"
#include "datagen/texlib_writer.h"
#include "datagen/typed_writer.h"
#include "mdx_fixture.h"
#include "media/layers.h"
#include "media/materials.h"
#include "media/mdx.h"
#include "media/mesh.h"
#include "media/tex_lib.h"
#include "platform/gfx.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wx {
namespace {

// Sheet.Direction and QuadAngle are held in radians, while SetParameters takes its direction in
// degrees; this factor bridges the two in the expectations.
constexpr float Degree = 3.14159265358979f / 180.0f;

// The sky and fog draw from the generator of the simulation; each test runs on a state of its own, seeded
// as a restart seeds it, with the easing table filled as at start-up.
class EffectsTest : public testing::Test {
protected:
    void SetUp() override {
        InitDeclars(0);
        CurrentRandom().RandSeed = 100;
    }

    // State has to stand before Scope: members are built in the order of declaration and Scope is
    // built on State. On the way out Scope goes first, so it never refers to a state that is
    // already gone.
    TRandomState State;
    TRandomScope Scope{State};
};

// Reading the seed is a cheap trace of the draws made so far: two runs from the same seed that end
// on different seeds have drawn differently.
uint32_t Seed() {
    return CurrentRandom().RandSeed;
}

TEST_F(EffectsTest, ParametersDeriveTheCellSheetAsTheTableGives) {
    struct Case {
        const char* Name;
        float Depth, Height, Width, Change100, Wobble100, Speed, Direction;
        float ExpectedDepth, CellX, CellY;
        int32_t AmplitudeX, AmplitudeY, Period;
    };
    // Each expected cell size is the width or height times 1.8, divided by the depth, with the
    // fraction dropped: 250 * 1.8 / 1.1 = 409.09 gives 409. The amplitude is a quarter of the cell
    // scaled by the wobble percentage, 409 * 0.85 / 4 = 86.9 giving 86. The period is 150 divided
    // by the change as a fraction, 150 / 0.4 = 375, with change 0 as a case of its own.
    const std::vector<Case> cases = {
        {"the fog's defaults", 1.1f, 80.0f, 250.0f, 40.0f, 85.0f, 400.0f, 0.0f, 1.1f, 409.0f, 130.0f, 86, 27, 375},
        {"depth 0 acts as 0.001", 0.0f, 60.0f, 60.0f, 50.0f, 0.0f, 0.0f, 0.0f, 0.001f, 108000.0f, 108000.0f, 0, 0, 300},
        {"a negative depth too", -3.0f, 60.0f, 60.0f, 50.0f, 0.0f, 0.0f, 0.0f, 0.001f, 108000.0f, 108000.0f, 0, 0, 300},
        {"width and height below 1 act as 60", 1.0f, 0.5f, 0.5f, 100.0f, 100.0f, 0.0f, 0.0f, 1.0f, 108.0f, 108.0f, 27,
         27, 150},
        {"change 0 gives wobble period 0", 1.0f, 100.0f, 100.0f, 0.0f, 50.0f, 0.0f, 0.0f, 1.0f, 180.0f, 180.0f, 22, 22,
         0},
        {"tiny cells at a great depth", 10.0f, 1.0f, 1.0f, 10.0f, 50.0f, 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 0, 0, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TCellSheet sheet;
        sheet.SetParameters(c.Depth, c.Height, c.Width, c.Change100, c.Wobble100, c.Speed, c.Direction);
        // Exact comparison works for the floats here because the cell sizes are whole numbers
        // after the fraction is dropped, and the depth is either passed through or replaced by a
        // fixed value.
        EXPECT_EQ(sheet.Depth, c.ExpectedDepth);
        EXPECT_EQ(sheet.CellSizeX, c.CellX);
        EXPECT_EQ(sheet.CellSizeY, c.CellY);
        // The pattern is six cells wide and high, matching the six columns of six cells that the
        // fog holds; scrolling wraps at this size.
        EXPECT_EQ(sheet.PatternWidth, 6.0f * c.CellX);
        EXPECT_EQ(sheet.PatternHeight, 6.0f * c.CellY);
        EXPECT_EQ(sheet.WobbleAmplitudeX, c.AmplitudeX);
        EXPECT_EQ(sheet.WobbleAmplitudeY, c.AmplitudeY);
        EXPECT_EQ(sheet.WobblePeriod, c.Period);
        // HasCells is false only for the last case, where 1 * 1.8 / 10 = 0.18 drops to a cell size
        // of 0. Everything that would divide by the cell size depends on this distinction.
        EXPECT_EQ(sheet.HasCells(), c.CellX >= 1.0f);
    }
}

TEST_F(EffectsTest, TheSpeedIsSplitByTheDirection) {
    TCellSheet sheet;
    sheet.SetParameters(2.0f, 60.0f, 60.0f, 0.0f, 0.0f, 500.0f, 90.0f);
    // The speed is divided by the depth and scaled to one step: 500 / 2 * 0.01 * 0.06 = 0.15
    // units. At 90 degrees all of it goes to Y, and X is compared with a tolerance because the
    // cosine of a rounded right angle is not exactly 0.
    const float perStep = 500.0f / 2.0f * 0.01f * 0.06f;
    EXPECT_FLOAT_EQ(sheet.SpeedPerStep, perStep);
    EXPECT_NEAR(sheet.SpeedX, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(sheet.SpeedY, perStep);
    EXPECT_FLOAT_EQ(sheet.Direction, 90.0f * Degree);
    sheet.SetParameters(2.0f, 60.0f, 60.0f, 0.0f, 0.0f, 500.0f, 180.0f);
    EXPECT_FLOAT_EQ(sheet.SpeedX, -perStep);
}

TEST_F(EffectsTest, ScrollingWrapsIntoThePatternInBothDirections) {
    TCellSheet sheet;
    // Cells of 180, a pattern of 1080, moving 6 units a step to the left.
    sheet.SetParameters(1.0f, 100.0f, 100.0f, 0.0f, 0.0f, -10000.0f, 0.0f);
    ASSERT_EQ(sheet.PatternWidth, 1080.0f);
    // At 6 units a step the pattern of 1080 is crossed in 180 steps, so 500 steps wrap more than
    // twice. The upper bound is inclusive because adding the pattern width to a tiny negative
    // float can round to exactly the width.
    for (int32_t step = 0; step < 500; ++step) {
        sheet.Scroll(1);
        ASSERT_GE(sheet.ScrollX, 0.0f);
        ASSERT_LE(sheet.ScrollX, sheet.PatternWidth);
        ASSERT_EQ(sheet.ScrollY, 0.0f);
    }
    // A step longer than the pattern still lands inside it.
    sheet.SpeedX = -5000.0f;
    // The derived speeds are overwritten directly, which holds only until the next SetParameters.
    // Three steps move X by -15000 and Y by 23331, about 14 and 22 patterns of 1080, so adding or
    // subtracting one pattern would not bring the position back into range.
    sheet.SpeedY = 7777.0f;
    sheet.Scroll(3);
    EXPECT_GE(sheet.ScrollX, 0.0f);
    EXPECT_LE(sheet.ScrollX, sheet.PatternWidth);
    EXPECT_GE(sheet.ScrollY, 0.0f);
    EXPECT_LE(sheet.ScrollY, sheet.PatternHeight);
}

TEST_F(EffectsTest, ANewSkyAndFogHoldTheirDefaults) {
    TMSky sky(nullptr);
    EXPECT_EQ(sky.CellTexture, 109);
    EXPECT_EQ(sky.DiscTexture, 107);
    EXPECT_EQ(sky.QuadTexture, 108);
    EXPECT_EQ(sky.DiscPosition.X, 500.0f);
    EXPECT_EQ(sky.DiscPosition.Y, 500.0f);
    EXPECT_EQ(sky.DiscColour, PackColor(200, 200, 200, 255));
    EXPECT_EQ(sky.QuadColour, PackColor(255, 255, 255, 155));
    EXPECT_FLOAT_EQ(sky.QuadAngle, 50.0f * Degree);
    EXPECT_EQ(sky.CloudCount, 100);
    EXPECT_EQ(sky.CloudSizeMin, 40.0f);
    EXPECT_EQ(sky.CloudSizeMax, 100.0f);
    ASSERT_NE(sky.Material, nullptr);
    EXPECT_EQ(sky.Material->Lighting, 0);

    TMFog fog(nullptr);
    EXPECT_EQ(fog.Shown, 0);
    EXPECT_EQ(fog.Layer, 0);
    EXPECT_EQ(fog.Texture, 290);
    // These are the derived values of the first case in the parameter table, so a new fog has
    // already run its defaults through SetParameters without any call from outside.
    EXPECT_FLOAT_EQ(fog.Sheet.Depth, 1.1f);
    EXPECT_EQ(fog.Sheet.CellSizeX, 409.0f);
    EXPECT_EQ(fog.Sheet.CellSizeY, 130.0f);
    EXPECT_EQ(fog.Sheet.WobbleAmplitudeX, 86);
    EXPECT_EQ(fog.Sheet.WobbleAmplitudeY, 27);
    EXPECT_EQ(fog.Sheet.WobblePeriod, 375);
    EXPECT_EQ(fog.Colour.A, 0.9f);
    ASSERT_NE(fog.Material, nullptr);
    EXPECT_EQ(fog.Material->Lighting, 0);
    // Created rebuilt: every cell starts inside its opacity range and its wobble amplitude.
    ASSERT_EQ(fog.Cells.size(), 6u);
    for (const std::vector<TFogCell>& column : fog.Cells) {
        ASSERT_EQ(column.size(), 6u);
        for (const TFogCell& cell : column) {
            EXPECT_GE(cell.Opacity, 0.0f);
            EXPECT_LE(cell.Opacity, 0.9f);
            // At creation a cell's opacity period lies between the wobble period of 375 and just
            // under twice that. Periods picked later, while the fog runs, follow a different
            // range.
            EXPECT_GE(cell.OpacityPeriod, 375);
            EXPECT_LT(cell.OpacityPeriod, 750);
            EXPECT_LE(std::abs(cell.Wobble.Offset.X), 86.0f);
            EXPECT_LE(std::abs(cell.Wobble.Offset.Y), 27.0f);
        }
    }
}

TEST_F(EffectsTest, WithChangeZeroEveryCellPicksANewWobbleTargetEveryStep) {
    TMSky sky(nullptr);
    sky.Sheet.CellWidth = 100.0f;
    sky.Sheet.CellHeight = 100.0f;
    sky.Sheet.Depth = 1.0f;
    sky.Sheet.Wobble = 1.0f;
    // Change and Wobble in the sheet are fractions, where SetParameters takes percentages. Setting
    // the fields changes nothing derived by itself; Rebuild must follow, and here it turns change
    // 0 into wobble period 0.
    sky.Sheet.Change = 0.0f;
    sky.Rebuild();
    ASSERT_EQ(sky.Sheet.WobblePeriod, 0);
    for (int32_t step = 0; step < 3; ++step) {
        // The targets are copied before the step because Update replaces them. With period 0 each
        // step ends the current wobble, so the old To must turn up as the new From, with the time
        // back at 0. The second loop visits the cells in the same order, which is what lets k pair
        // them up.
        std::vector<TMyPoint> targets;
        for (const auto& column : sky.Cells) {
            for (const TSkyCell& cell : column) {
                targets.push_back(cell.Wobble.To);
            }
        }
        sky.Update(1);
        size_t k = 0;
        for (const auto& column : sky.Cells) {
            for (const TSkyCell& cell : column) {
                EXPECT_EQ(cell.Wobble.Time, 0);
                EXPECT_EQ(cell.Wobble.Period, 0);
                EXPECT_EQ(cell.Wobble.From.X, targets[k].X);
                EXPECT_EQ(cell.Wobble.From.Y, targets[k].Y);
                ++k;
            }
        }
    }
}

TEST_F(EffectsTest, FogOpacityTargetsChangeEvery280To459StepsPerCell) {
    TMFog fog(nullptr);
    fog.Rebuild();
    // A value of -1 marks a cell whose target has not changed yet. The first change only starts
    // the clock, which keeps the longer period given at creation out of the measured gaps.
    std::vector<int32_t> lastChange(36, -1);
    std::vector<float> lastTarget(36);
    for (size_t k = 0; k < 36; ++k) {
        lastTarget[k] = fog.Cells[k / 6][k % 6].OpacityTo;
    }
    bool differentPeriods = false;
    // 3000 steps leave each cell several changes: the first comes within about 750 steps, and the
    // remaining 2250 hold at least four gaps of at most 459.
    for (int32_t step = 1; step <= 3000; ++step) {
        fog.Update(1);
        for (size_t k = 0; k < 36; ++k) {
            const TFogCell& cell = fog.Cells[k / 6][k % 6];
            ASSERT_GE(cell.Opacity, 0.0f);
            ASSERT_LE(cell.Opacity, 0.9f);
            // A new target is recognised by its value, so two equal targets in a row would look
            // like one long gap. The fixed seed makes the sequence the same on each run.
            if (cell.OpacityTo != lastTarget[k]) {
                if (lastChange[k] >= 0) {
                    const int32_t gap = step - lastChange[k];
                    EXPECT_GE(gap, 280) << k;
                    EXPECT_LE(gap, 459) << k;
                    differentPeriods = differentPeriods || cell.OpacityPeriod != fog.Cells[0][0].OpacityPeriod;
                }
                lastChange[k] = step;
                lastTarget[k] = cell.OpacityTo;
            }
        }
    }
    EXPECT_TRUE(differentPeriods) << "the cells fade independently";
}

// FNV-1a over the state of sky and fog that the steps change, and the generator's seed.
class StateHash {
public:
    // The four bytes go in from the lowest up by shifting, not by reading memory, so the hash does
    // not depend on the byte order of the machine. The result also depends on the order of the
    // calls, so values must be added in a fixed sequence.
    void Add(uint32_t value) {
        for (int32_t shift = 0; shift < 32; shift += 8) {
            Hash = (Hash ^ ((value >> shift) & 0xFFu)) * 1099511628211ull;
        }
    }
    void Add(int32_t value) { Add(static_cast<uint32_t>(value)); }
    // A float enters by its bit pattern, not by its value, so a difference in the last bit changes
    // the hash, and 0.0 and -0.0 count as different.
    void Add(float value) { Add(std::bit_cast<uint32_t>(value)); }
    void Add(const TMyPoint& point) {
        Add(point.X);
        Add(point.Y);
    }
    // Fields are added one by one instead of hashing the struct as a block, which would take in
    // padding bytes of undefined content.
    void Add(const TCellWobble& wobble) {
        Add(wobble.Time);
        Add(wobble.Period);
        Add(wobble.Offset);
        Add(wobble.From);
        Add(wobble.To);
    }
    uint64_t Hash = 14695981039346656037ull;
};

TEST_F(EffectsTest, AGoldenRunPinsEveryDrawOfSkyAndFog) {
    TMyTexture cloudA("Sky\\CloudA.png", nullptr, 1);
    TMyTexture cloudB("Sky\\CloudB.png", nullptr, 2);
    TMSky sky(nullptr);
    sky.CellsShown = 1;
    sky.Sheet.Depth = 0.3f;
    sky.Sheet.CellWidth = 70.0f;
    sky.Sheet.CellHeight = 50.0f;
    sky.Sheet.Change = 0.3f;
    sky.Sheet.Wobble = 0.6f;
    sky.Sheet.Speed = 120.0f;
    sky.Sheet.Direction = 35.0f * Degree;
    sky.CloudsOn = 1;
    sky.CloudCount = 20;
    sky.CloudColour1 = PackColor(10, 20, 30, 40);
    sky.CloudColour2 = PackColor(250, 240, 230, 220);
    // Only slots 1 and 3 are filled, so the choice of a cloud's texture has to cope with gaps in
    // the list. The sky holds plain pointers; the textures belong to the test. The hash later
    // takes a texture's Index, since its address would differ between runs.
    sky.CloudTextures[1] = &cloudA;
    sky.CloudTextures[3] = &cloudB;
    TMFog fog(nullptr);

    // The seed is set again here because creating the fog already draws for its cells; the run
    // must start from a known point whatever the constructors used. From here on the order counts:
    // sky before fog, in both Rebuild and Update, since the two share one stream of random
    // numbers.
    CurrentRandom().RandSeed = 100;
    sky.Rebuild();
    fog.Rebuild();
    ASSERT_EQ(sky.Clouds.size(), 20u);
    for (int32_t step = 0; step < 1000; ++step) {
        sky.Update(1);
        fog.Update(1);
    }

    StateHash hash;
    for (const auto& column : sky.Cells) {
        for (const TSkyCell& cell : column) {
            hash.Add(cell.Brightness);
            hash.Add(cell.BrightnessFrom);
            hash.Add(cell.BrightnessTo);
            hash.Add(cell.BrightnessTime);
            hash.Add(cell.BrightnessPeriod);
            hash.Add(cell.Wobble);
        }
    }
    hash.Add(sky.Sheet.ScrollX);
    hash.Add(sky.Sheet.ScrollY);
    for (const TSkyCloud& cloud : sky.Clouds) {
        hash.Add(cloud.Position);
        hash.Add(cloud.Size);
        hash.Add(cloud.Colour);
        hash.Add(cloud.Spin);
        hash.Add(cloud.Texture->Index);
    }
    hash.Add(sky.CloudSpinCountdown);
    for (const auto& column : fog.Cells) {
        for (const TFogCell& cell : column) {
            hash.Add(cell.Opacity);
            hash.Add(cell.OpacityFrom);
            hash.Add(cell.OpacityTo);
            hash.Add(cell.OpacityTime);
            hash.Add(cell.OpacityPeriod);
            hash.Add(cell.Wobble);
        }
    }
    hash.Add(fog.Sheet.ScrollX);
    hash.Add(fog.Sheet.ScrollY);
    // Adding the seed last also catches a change that leaves the visible state alone but draws
    // more or fewer numbers, which would shift everything drawn afterwards.
    hash.Add(Seed());
    // Computed once from this implementation; a change here is a change of the lockstep stream.
    EXPECT_EQ(Seed(), 1203097271u);
    EXPECT_EQ(hash.Hash, 14218647436821039935ull);
}

TEST_F(EffectsTest, StarTilesAreMadeOnceAndRefilledAtEveryRebuild) {
    TMSky sky(nullptr);
    sky.Sheet.Depth = 0.5f;
    sky.StarCount = 12;
    sky.StarSize1 = 2.0f;
    sky.StarSize2 = 1.0f;
    sky.Rebuild();
    EXPECT_EQ(sky.StarTileSize, 400.0f);
    // The addresses of the meshes are kept to show that the second Rebuild refills the same
    // objects instead of creating new ones.
    std::vector<const TMesh*> first;
    for (const auto& tile : sky.StarTiles) {
        ASSERT_NE(tile, nullptr);
        first.push_back(tile.get());
        // Each star is a quad of four vertices and two triangles: 12 stars give 48 and 24, and the
        // later 3 stars give 12 vertices. The vertex list must therefore shrink as well as grow.
        EXPECT_EQ(tile->DeformedVertices.size(), 48u);
        EXPECT_EQ(tile->Triangles.size(), 24u);
    }
    // This has to be a copy, since Rebuild writes into the same mesh. The first vertex differs
    // afterwards because the stars are placed anew from wherever the generator stands by then.
    const std::vector<TMyPoint> before = sky.StarTiles[0]->DeformedVertices;
    sky.StarCount = 3;
    sky.Rebuild();
    for (size_t i = 0; i < sky.StarTiles.size(); ++i) {
        EXPECT_EQ(sky.StarTiles[i].get(), first[i]);
        EXPECT_EQ(sky.StarTiles[i]->DeformedVertices.size(), 12u);
    }
    EXPECT_NE(sky.StarTiles[0]->DeformedVertices[0].X, before[0].X);
}

TEST_F(EffectsTest, CloudsNeedATextureAndReseedTheGenerator) {
    TMSky sky(nullptr);
    sky.CloudsOn = 1;
    sky.Rebuild();
    EXPECT_TRUE(sky.Clouds.empty()) << "no cloud texture exists";
    const uint32_t withoutClouds = Seed();

    TMyTexture cloud("Sky\\Cloud.png", nullptr, 4);
    // With a single slot filled, each cloud must end up with this texture, whichever slot the draw
    // would have picked.
    sky.CloudTextures[4] = &cloud;
    sky.CloudCount = 5;
    CurrentRandom().RandSeed = 100;
    sky.Rebuild();
    ASSERT_EQ(sky.Clouds.size(), 5u);
    for (const TSkyCloud& c : sky.Clouds) {
        EXPECT_EQ(c.Texture, &cloud);
        EXPECT_EQ(c.Spin, 0);
        EXPECT_GE(c.Position.X, 0.0f);
        // The test sets no depth, so the bound is taken at the least depth the sheet works with:
        // 1300 / 0.001 = 1300000.
        EXPECT_LT(c.Position.X, 1300.0f / 0.001f);
    }
    EXPECT_NE(Seed(), withoutClouds);
    sky.CloudsOn = 0;
    sky.Rebuild();
    EXPECT_TRUE(sky.Clouds.empty());
}

TEST_F(EffectsTest, TheViewFollowsTheCameraAtTheDepthAndTheSplitScreenPlayer) {
    TEffectsView view;
    view.Camera.Centre = {1000.0f, 500.0f};
    view.Camera.ViewportWidth = 800.0f;
    view.Camera.ViewportHeight = 600.0f;
    view.Camera.Zoom = 2.0f;
    TMSky sky(nullptr);
    sky.View = &view;
    sky.Sheet.Depth = 0.5f;
    // With the player fields still at their defaults the sky uses Camera. Half the viewport is 400
    // by 300; zoom 2 and depth 0.5 enlarge it fourfold to 1600 by 1200. Around (500, 250), half
    // the camera's centre, that gives -1100 to 2100 and -950 to 1450.
    TMyRect rect = sky.ComputeView();
    EXPECT_EQ(rect.Left, -1100.0f);
    EXPECT_EQ(rect.Right, 2100.0f);
    EXPECT_EQ(rect.Top, -950.0f);
    EXPECT_EQ(rect.Bottom, 1450.0f);

    TMFog fog(nullptr);
    fog.View = &view;
    fog.Sheet.Depth = 0.5f;
    view.PlayerCentre = {0.0f, 0.0f};
    view.PlayerViewportWidth = 400.0f;
    view.PlayerViewportHeight = 300.0f;
    // Once the player fields are filled they replace the camera's centre and viewport, while the
    // zoom still comes from Camera: half of 400 by 300, enlarged fourfold, reaches 800 and 600 to
    // either side of 0.
    rect = sky.ComputeView();
    EXPECT_EQ(rect.Left, -800.0f);
    EXPECT_EQ(rect.Right, 800.0f);
    EXPECT_EQ(rect.Top, -600.0f);
    EXPECT_EQ(rect.Bottom, 600.0f);
    rect = fog.ComputeView();
    EXPECT_EQ(rect.Left, -1100.0f) << "the fog follows the level camera only";
}

// ---- Records ----

datagen::SkyRecord FullSkyRecord() {
    // The bytes of the colours count up from 1 to 40 and the four texture indexes differ, so a
    // colour, a channel or an index read into the wrong place shows up in the comparison.
    datagen::SkyRecord record;
    record.GradientTop = PackColor(1, 2, 3, 4);
    record.CellsShown = 1;
    record.CellTexture = 17;
    record.Direction = 0.25f;
    record.Speed = 33.0f;
    record.Wobble = 0.4f;
    record.Change = 0.2f;
    record.CellWidth = 120.0f;
    record.CellHeight = 90.0f;
    record.Depth = 0.2f;
    record.CellTop = PackColor(5, 6, 7, 8);
    record.DiscShown = 1;
    record.DiscTexture = 18;
    record.DiscX = -40.0f;
    record.DiscY = 70.0f;
    record.DiscSize = 1.5f;
    record.QuadAngle = 1.25f;
    record.DiscColour = PackColor(9, 10, 11, 12);
    record.QuadShown = 1;
    record.QuadTexture = 19;
    record.QuadScale = 0.75f;
    record.QuadColour = PackColor(13, 14, 15, 16);
    record.StarsShown = 1;
    record.StarTexture = 20;
    record.StarCount = 7;
    record.StarSize1 = 3.0f;
    record.StarSize2 = 0.25f;
    record.StarColour1 = PackColor(17, 18, 19, 20);
    record.StarColour2 = PackColor(21, 22, 23, 24);
    record.GradientBottom = PackColor(25, 26, 27, 28);
    record.CellBottom = PackColor(29, 30, 31, 32);
    record.HasMaterial = true;
    record.Material = {2, 1, 3, 1, datagen::MaterialTagDirect3D};
    record.HasClouds = true;
    record.CloudsOn = 1;
    record.CloudSizeMin = 11.0f;
    record.CloudSizeMax = 22.0f;
    record.CloudColour1 = PackColor(33, 34, 35, 36);
    record.CloudColour2 = PackColor(37, 38, 39, 40);
    record.CloudCount = 9;
    record.QuadFirst = 1;
    return record;
}

std::vector<uint8_t> SkyBytes(const datagen::SkyRecord& record) {
    datagen::TypedWriter writer;
    datagen::WriteSky(writer, record);
    return writer.Take();
}

std::vector<uint8_t> FogBytes(const datagen::FogRecord& record) {
    datagen::TypedWriter writer;
    datagen::WriteFog(writer, record);
    return writer.Take();
}

// Texture indexes, material and cloud values are left out, because what the sky holds for them
// depends on the paths and optional blocks of the record. The callers check those themselves,
// which lets this serve both the full and the bare record.
void ExpectSkyHolds(const TMSky& sky, const datagen::SkyRecord& record) {
    EXPECT_EQ(sky.GradientTop, record.GradientTop);
    EXPECT_EQ(sky.CellsShown, record.CellsShown);
    EXPECT_EQ(sky.Sheet.Direction, record.Direction);
    EXPECT_EQ(sky.Sheet.Speed, record.Speed);
    EXPECT_EQ(sky.Sheet.Wobble, record.Wobble);
    EXPECT_EQ(sky.Sheet.Change, record.Change);
    EXPECT_EQ(sky.Sheet.CellWidth, record.CellWidth);
    EXPECT_EQ(sky.Sheet.CellHeight, record.CellHeight);
    EXPECT_EQ(sky.Sheet.Depth, record.Depth);
    EXPECT_EQ(sky.CellTop, record.CellTop);
    EXPECT_EQ(sky.DiscShown, record.DiscShown);
    EXPECT_EQ(sky.DiscPosition.X, record.DiscX);
    EXPECT_EQ(sky.DiscPosition.Y, record.DiscY);
    EXPECT_EQ(sky.DiscSize, record.DiscSize);
    EXPECT_EQ(sky.QuadAngle, record.QuadAngle);
    EXPECT_EQ(sky.DiscColour, record.DiscColour);
    EXPECT_EQ(sky.QuadShown, record.QuadShown);
    EXPECT_EQ(sky.QuadScale, record.QuadScale);
    EXPECT_EQ(sky.QuadColour, record.QuadColour);
    EXPECT_EQ(sky.StarsShown, record.StarsShown);
    EXPECT_EQ(sky.StarCount, record.StarCount);
    EXPECT_EQ(sky.StarSize1, record.StarSize1);
    EXPECT_EQ(sky.StarSize2, record.StarSize2);
    EXPECT_EQ(sky.StarColour1, record.StarColour1);
    EXPECT_EQ(sky.StarColour2, record.StarColour2);
    EXPECT_EQ(sky.GradientBottom, record.GradientBottom);
    EXPECT_EQ(sky.CellBottom, record.CellBottom);
    EXPECT_EQ(sky.QuadFirst, record.QuadFirst);
}

TEST_F(EffectsTest, ASkyRecordReadsBackWhatTheWriterWrote) {
    const datagen::SkyRecord full = FullSkyRecord();
    TMSky sky(nullptr);
    TMassFileStream stream("sky", SkyBytes(full));
    ASSERT_TRUE(sky.LoadFromStream(stream));
    // The stream must end exactly at the end of the record. Bytes left over would mean reader and
    // writer disagree on the layout, and whatever followed in a larger stream would be read from
    // the wrong place.
    EXPECT_EQ(stream.Position(), stream.Size());
    ExpectSkyHolds(sky, full);
    EXPECT_EQ(sky.CellTexture, 17);
    EXPECT_EQ(sky.DiscTexture, 18);
    EXPECT_EQ(sky.QuadTexture, 19);
    EXPECT_EQ(sky.StarTexture, 20);
    EXPECT_EQ(sky.Material->SrcBlend, 2);
    EXPECT_EQ(sky.Material->DestBlend, 1);
    EXPECT_EQ(sky.Material->ColorOp, 3);
    EXPECT_EQ(sky.CloudsOn, 1);
    EXPECT_EQ(sky.CloudSizeMin, 11.0f);
    EXPECT_EQ(sky.CloudSizeMax, 22.0f);
    EXPECT_EQ(sky.CloudColour1, full.CloudColour1);
    EXPECT_EQ(sky.CloudColour2, full.CloudColour2);
    EXPECT_EQ(sky.CloudCount, 9);

    // Without the optional blocks the material keeps its unlit copy and the cloud values stay.
    datagen::SkyRecord bare = full;
    bare.HasMaterial = false;
    bare.HasClouds = false;
    bare.QuadFirst = 0;
    TMSky plain(nullptr);
    TMassFileStream plainStream("sky", SkyBytes(bare));
    ASSERT_TRUE(plain.LoadFromStream(plainStream));
    EXPECT_EQ(plainStream.Position(), plainStream.Size());
    ExpectSkyHolds(plain, bare);
    EXPECT_EQ(plain.Material->Lighting, 0);
    EXPECT_EQ(plain.CloudsOn, 0);
    EXPECT_EQ(plain.CloudCount, 100);
}

TEST_F(EffectsTest, AFogRecordReadsBackAndRebuildsTheFog) {
    datagen::FogRecord record;
    record.Shown = 1;
    record.Direction = 0.5f;
    record.Speed = 120.0f;
    record.Wobble = 0.5f;
    record.Change = 0.25f;
    record.CellWidth = 300.0f;
    record.CellHeight = 100.0f;
    record.Depth = 0.8f;
    record.Colour = {0.25f, 0.5f, 0.75f, 0.6f};
    record.Layer = 3;
    record.Material = {2, 2, 4, 1, datagen::MaterialTagDirect3D};
    record.HasSecondColour = true;
    record.SecondColour = {0.0f, 0.0f, 0.0f, 0.2f};
    TMFog fog(nullptr);
    TMassFileStream stream("fog", FogBytes(record));
    ASSERT_TRUE(fog.LoadFromStream(stream));
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(fog.Shown, 1);
    // The direction went to degrees and back.
    EXPECT_FLOAT_EQ(fog.Sheet.Direction, 0.5f);
    EXPECT_EQ(fog.Sheet.Speed, 120.0f);
    EXPECT_EQ(fog.Sheet.Wobble, 0.5f);
    EXPECT_EQ(fog.Sheet.Change, 0.25f);
    EXPECT_EQ(fog.Sheet.CellWidth, 300.0f);
    EXPECT_EQ(fog.Sheet.CellHeight, 100.0f);
    EXPECT_EQ(fog.Sheet.Depth, 0.8f);
    EXPECT_EQ(fog.Colour.R, 0.25f);
    EXPECT_EQ(fog.Colour.G, 0.5f);
    EXPECT_EQ(fog.Colour.B, 0.75f);
    EXPECT_EQ(fog.Colour.A, 0.6f);
    EXPECT_EQ(fog.Layer, 3);
    EXPECT_EQ(fog.Texture, 290);
    EXPECT_EQ(fog.Material->DestBlend, 2);
    // A new fog has Lighting 0, so the 1 can only have come from the record's material.
    EXPECT_EQ(fog.Material->Lighting, 1);
    EXPECT_EQ(fog.LowOpacity(), 0.2f);
    // Parameters derived and cells drawn anew.
    EXPECT_EQ(fog.Sheet.CellSizeX, 675.0f);
    EXPECT_EQ(fog.Sheet.WobblePeriod, 600);
    for (const auto& column : fog.Cells) {
        for (const TFogCell& cell : column) {
            EXPECT_GE(cell.Opacity, 0.2f);
            EXPECT_LE(cell.Opacity, 0.6f);
        }
    }

    // Without the marker the second colour is the colour with alpha 0 (alpha at least 0.5) or 1.
    for (const auto& [alpha, low] : std::vector<std::pair<float, float>>{{0.9f, 0.0f}, {0.5f, 0.0f}, {0.3f, 1.0f}}) {
        SCOPED_TRACE(alpha);
        datagen::FogRecord plain = record;
        plain.HasSecondColour = false;
        plain.Colour[3] = alpha;
        TMFog other(nullptr);
        TMassFileStream plainStream("fog", FogBytes(plain));
        ASSERT_TRUE(other.LoadFromStream(plainStream));
        EXPECT_EQ(plainStream.Position(), plainStream.Size());
        EXPECT_EQ(other.LowOpacity(), low);
        EXPECT_EQ(other.SecondColour.R, 0.25f);
        for (const auto& column : other.Cells) {
            for (const TFogCell& cell : column) {
                // For alpha 0.3 the low opacity is 1, above the colour's own alpha, so the cells
                // range from 0.3 to 1. Taking the smaller and larger of the two keeps the check
                // right whichever way round they are.
                EXPECT_GE(cell.Opacity, std::min(low, alpha));
                EXPECT_LE(cell.Opacity, std::max(low, alpha));
            }
        }
    }
}

TEST_F(EffectsTest, DamagedRecordsFailSafely) {
    const std::vector<uint8_t> sky = SkyBytes(FullSkyRecord());
    // A cut into the last reserved bytes loses nothing; every other cut fails the record.
    for (size_t size = 0; size + 2 < sky.size(); ++size) {
        SCOPED_TRACE(size);
        TMSky target(nullptr);
        TMassFileStream stream("sky", std::vector<uint8_t>(sky.begin(), sky.begin() + static_cast<long>(size)));
        EXPECT_FALSE(target.LoadFromStream(stream));
        // A refused record may already have filled some fields. The sky has to stay usable in that
        // half-loaded state, so it is rebuilt and stepped after each cut.
        target.Rebuild();
        target.Update(1);
    }
    datagen::SkyRecord crowded = FullSkyRecord();
    // One more than the limit is the smallest count that must be refused. The rest of the record
    // is intact, so the count alone makes the load fail.
    crowded.CloudCount = SkyMaxClouds + 1;
    TMSky target(nullptr);
    TMassFileStream crowdedStream("sky", SkyBytes(crowded));
    EXPECT_FALSE(target.LoadFromStream(crowdedStream)) << "a cloud count beyond reason is damage";

    datagen::FogRecord record;
    record.HasSecondColour = true;
    const std::vector<uint8_t> fog = FogBytes(record);
    // A cut inside the trailing reserved bytes is not tried; each shorter length has to be
    // refused. The fog keeps the cells it was created with, so it can be stepped without a
    // Rebuild.
    for (size_t size = 0; size + FogReservedBytes < fog.size(); ++size) {
        SCOPED_TRACE(size);
        TMFog fogTarget(nullptr);
        TMassFileStream stream("fog", std::vector<uint8_t>(fog.begin(), fog.begin() + static_cast<long>(size)));
        EXPECT_FALSE(fogTarget.LoadFromStream(stream));
        fogTarget.Update(1);
    }
}

// ---- Texture paths ----

// An archive with a texture library of six small textures, and the registry over it on a renderer.
class SkyTextures {
public:
    // A name's position becomes its texture index, from 0 for White.png to 5 for the cloud. The
    // tests use these numbers directly, so reordering the list breaks them.
    static constexpr std::array<const char*, 6> Names = {"White.png",     "Sky\\Cell.png", "Sky\\Disc.png",
                                                         "Sky\\Quad.png", "Sky\\Star.png", "Sky\\Cloud.png"};

    // The archive must be written to the folder before it is opened, and MassFile is set before
    // the library is created. The function returns void because the ASSERT macros leave it with a
    // plain return.
    void Make(TMDX& renderer) {
        ASSERT_FALSE(Folder.Path().empty());
        std::vector<datagen::TexLibRecord> records;
        datagen::ArchiveWriter writer;
        // All six textures share one picture: 4 by 4 pixels of 3 bytes make the 48 bytes given.
        const std::vector<uint8_t> png = datagen::WritePngPicture({4, 4, 3, std::vector<uint8_t>(48, 200)});
        for (const char* name : Names) {
            records.push_back({name, true, false});
            ASSERT_TRUE(writer.AddFile(std::string("Textures\\") + name, png));
        }
        ASSERT_TRUE(writer.AddFile("Textures\\Wobbix.TexLib", datagen::WriteTexLib(records)));
        ASSERT_TRUE(writer.WriteTo((Folder.Path() / datagen::ArchiveFileName(1)).string()));
        Archives = std::make_unique<TMassFile>(Folder.Path().string() + "/");
        MassFile = Archives.get();
        Lib = std::make_unique<TTexLib>(renderer, Folder.Path().string());
        TexLib = Lib.get();
    }

    // Undoes Make in reverse. Each global is cleared before its object is freed, so neither is
    // left pointing at freed memory, and the library goes before the archive. Folder is declared
    // first and so outlives both.
    ~SkyTextures() {
        TexLib = nullptr;
        Lib.reset();
        MassFile = nullptr;
        Archives.reset();
    }

private:
    test::TempFolder Folder{"effects"};
    std::unique_ptr<TMassFile> Archives;
    std::unique_ptr<TTexLib> Lib;
};

class EffectsTexturesTest : public MdxFixture {
protected:
    void SetUp() override {
        // The base fixture has to be set up first, because Make hands its renderer to the texture
        // library.
        MdxFixture::SetUp();
        InitDeclars(0);
        Textures.Make(Mdx);
    }

    TRandomState State;
    TRandomScope Scope{State};
    SkyTextures Textures;
};

TEST_F(EffectsTexturesTest, TexturePathsReplaceTheIndexesAndCloudNamesFindTheirTextures) {
    datagen::SkyRecord record = FullSkyRecord();
    record.CellPath = "Sky\\Cell.png";
    record.DiscPath = "Sky\\Disc.png";
    record.QuadPath = "";
    record.StarPath = "Other\\Star.png";
    // The names keep their slots: one that is not found leaves its slot null instead of moving the
    // later ones up. Slot 4 spells the name of slot 1 in lower case and must give the same
    // texture, so the search ignores case.
    record.CloudTextures = {"", "Sky\\Cloud.png", "Sky\\Missing.png", "", "sky\\cloud.png"};
    TMSky sky(nullptr);
    TMassFileStream stream("sky", SkyBytes(record));
    ASSERT_TRUE(sky.LoadFromStream(stream));
    EXPECT_EQ(sky.CellTexture, 1);
    EXPECT_EQ(sky.DiscTexture, 2);
    EXPECT_EQ(sky.QuadTexture, 19) << "an empty path keeps the index";
    EXPECT_EQ(sky.StarTexture, 4) << "found by its file name in another folder";
    EXPECT_EQ(sky.CloudTextures[0], nullptr);
    ASSERT_NE(sky.CloudTextures[1], nullptr);
    EXPECT_EQ(sky.CloudTextures[1]->Index, 5);
    EXPECT_EQ(sky.CloudTextures[2], nullptr);
    EXPECT_EQ(sky.CloudTextures[4], sky.CloudTextures[1]);

    datagen::FogRecord fogRecord;
    fogRecord.TexturePath = "Sky\\Quad.png";
    TMFog fog(nullptr);
    TMassFileStream fogStream("fog", FogBytes(fogRecord));
    ASSERT_TRUE(fog.LoadFromStream(fogStream));
    EXPECT_EQ(fog.Texture, 3);
}

// ---- Drawing ----

class EffectsDrawTest : public testing::Test {
protected:
    void SetUp() override {
        InitDeclars(0);
        auto device = std::make_unique<RecordingDevice>();
        // The plain pointer is taken before the device is moved into MDX, which owns it from then
        // on. It is valid until TearDown replaces the device.
        Device = device.get();
        MDX.SetDevice(std::move(device));
        ASSERT_EQ(MDX.CreateDevice(800, 600, nullptr), MdxOk);
        MDX.SetViewport(0, 0, 800, 600);
        View.Camera.ViewportWidth = 800.0f;
        View.Camera.ViewportHeight = 600.0f;
        // Creating the device and setting the viewport are logged too, so the log is emptied to
        // let each test see only its own calls.
        Device->ClearLog();
    }

    void TearDown() override { MDX.SetDevice(nullptr); }

    // Only lines that begin with DrawPrimitive are kept. The star tiles go through
    // DrawIndexedPrimitive and do not appear here, so the star test reads the log itself.
    std::vector<std::string> Draws() const {
        std::vector<std::string> lines;
        for (const std::string& line : Device->Log()) {
            if (line.starts_with("DrawPrimitive")) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    TRandomState State;
    TRandomScope Scope{State};
    RecordingDevice* Device = nullptr;
    TEffectsView View;
};

TEST_F(EffectsDrawTest, DiscAndQuadDrawInTheOrderQuadFirstGivesAndTheQuadOnlyWithTheDisc) {
    // Being local to the test, the library and its textures are released before TearDown takes the
    // device away from MDX.
    SkyTextures textures;
    textures.Make(MDX);
    // The numbers are primitive type, start vertex and primitive count. Type 6 is a triangle fan
    // in Direct3D, so the disc is a fan of 30 triangles and the quad one of 2.
    const std::string disc = "DrawPrimitive 6 0 30";
    const std::string quad = "DrawPrimitive 6 0 2";
    struct Case {
        uint8_t DiscShown, QuadShown, QuadFirst;
        std::vector<std::string> Draws;
        int32_t Counter;
    };
    // The counter rises by 2 for each of DiscShown and QuadShown that is set; it does not follow
    // the triangles drawn. A quad without the disc therefore draws nothing and still counts 2, and
    // the disc counts 2 for its 30 triangles.
    const std::vector<Case> cases = {
        {1, 1, 1, {quad, disc}, 4}, {1, 1, 0, {disc, quad}, 4}, {1, 0, 0, {disc}, 2},
        {0, 1, 0, {}, 2},           {0, 1, 1, {}, 2},           {0, 0, 0, {}, 0},
    };
    for (const Case& c : cases) {
        // The flags are bytes, which a stream would print as characters; the conversion to int
        // makes them readable in a failure message.
        SCOPED_TRACE(testing::Message() << int{c.DiscShown} << int{c.QuadShown} << int{c.QuadFirst});
        TMSky sky(nullptr);
        sky.View = &View;
        sky.DiscTexture = 2;
        sky.QuadTexture = 3;
        sky.DiscShown = c.DiscShown;
        sky.QuadShown = c.QuadShown;
        sky.QuadFirst = c.QuadFirst;
        sky.Sheet.Depth = 1.0f;
        Device->ClearLog();
        int32_t counter = 0;
        sky.Draw(counter);
        EXPECT_EQ(Draws(), c.Draws);
        EXPECT_EQ(counter, c.Counter);
    }
}

// The star tiles go through the mesh path, which binds the texture it holds and then applies the tile's
// material (modulate). A star texture that nobody loaded binds nothing, and modulating nothing turns every
// star into a dark square; so every star batch must draw with the star texture's device copy bound.
TEST_F(EffectsDrawTest, StarTilesDrawWithTheirTextureLoadedAndBound) {
    SkyTextures textures;
    textures.Make(MDX);
    TMyTexture* star = TexLib->GetItem(4);
    ASSERT_NE(star, nullptr);
    ASSERT_EQ(star->DeviceTexture(), nullptr) << "the registry loads nothing by itself";
    TMSky sky(nullptr);
    sky.View = &View;
    sky.Sheet.Depth = 1.0f;
    sky.StarsShown = 1;
    sky.StarTexture = 4;
    sky.StarCount = 5;
    sky.StarSize1 = 1.0f;
    sky.StarSize2 = 0.5f;
    sky.StarColour1 = 0xFFFFFFFFu;
    sky.StarColour2 = 0xFF808080u;
    sky.Rebuild();
    ASSERT_NE(star->DeviceTexture(), nullptr);
    // The device copy, and with it the name to look for, exists only after Rebuild has loaded the
    // star texture.
    const std::string bound = "SetTexture 0 " + star->DeviceTexture()->Name();
    Device->ClearLog();
    int32_t counter = 0;
    sky.Draw(counter);
    // Follows the texture last set on stage 0 through the log. It starts empty because the log was
    // cleared after Rebuild, so Draw has to bind the texture itself before its first star batch.
    std::string lastTexture;
    int32_t starDraws = 0;
    for (const std::string& line : Device->Log()) {
        if (line.starts_with("SetTexture 0 ")) {
            lastTexture = line;
        } else if (line.starts_with("DrawIndexedPrimitive")) {
            ++starDraws;
            EXPECT_EQ(lastTexture, bound) << line;
        }
    }
    EXPECT_GT(starDraws, 0);
    EXPECT_EQ(counter, starDraws * 10) << "five quads a tile";
}

TEST_F(EffectsDrawTest, TheCellLayerDrawsOneStripPerRowAndSkipsCellsSmallerThanAUnit) {
    TMSky sky(nullptr);
    sky.View = &View;
    sky.CellsShown = 1;
    sky.Sheet.Depth = 1.0f;
    sky.Sheet.CellWidth = 100.0f;
    sky.Sheet.CellHeight = 100.0f;
    sky.Sheet.Change = 0.5f;
    sky.Sheet.Wobble = 0.5f;
    sky.Rebuild();
    ASSERT_EQ(sky.Sheet.CellSizeX, 180.0f);
    int32_t counter = 0;
    sky.Draw(counter);
    // 800 / 180 + 4 = 8 columns, 600 / 180 + 4 = 7 rows.
    const std::vector<std::string> draws = Draws();
    ASSERT_EQ(draws.size(), 7u);
    for (const std::string& line : draws) {
        // Type 5 is a triangle strip. Eight columns of vertices enclose seven quads of two
        // triangles, hence 14 for each row.
        EXPECT_EQ(line, "DrawPrimitive 5 0 14");
    }
    EXPECT_EQ(counter, 7 * 14);

    // Cells below one unit (a cell size of 0) are not drawn and divide nothing.
    sky.Sheet.Depth = 10.0f;
    sky.Sheet.CellWidth = 1.0f;
    sky.Sheet.CellHeight = 1.0f;
    sky.Rebuild();
    ASSERT_EQ(sky.Sheet.CellSizeX, 0.0f);
    // Update must also cope with the empty pattern: a cell size of 0 makes the pattern size 0, and
    // scrolling has nothing to wrap into.
    sky.Update(1);
    Device->ClearLog();
    counter = 0;
    sky.Draw(counter);
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(counter, 0);
}

TEST_F(EffectsDrawTest, TheGradientDrawsTwoOpaqueTrianglesAndTheFogOnlyWhenShown) {
    TMSky sky(nullptr);
    sky.View = &View;
    sky.GradientTop = 0x00102030u;
    sky.GradientBottom = 0x10405060u;
    sky.DrawGradient();
    EXPECT_EQ(Draws(), std::vector<std::string>{"DrawPrimitive 5 0 2"});
    // DrawGradient writes the opaque alpha back into the sky's own colours, so the fields differ
    // from what was set once it has run: 0x00102030 becomes 0xFF102030.
    EXPECT_EQ(sky.GradientTop, 0xFF102030u);
    EXPECT_EQ(sky.GradientBottom, 0xFF405060u);

    TMFog fog(nullptr);
    fog.View = &View;
    Device->ClearLog();
    int32_t counter = 0;
    fog.Draw(counter);
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(counter, 0);
    fog.Shown = 1;
    fog.Draw(counter);
    // Cells of 409 x 130 at depth 1.1: 800 / 1.1 / 409 + 4 = 5 columns, 600 / 1.1 / 130 + 4 = 8 rows.
    EXPECT_EQ(Draws().size(), 8u);
    // Five columns of vertices give four quads, or 8 triangles, in each of the 8 strips, so the
    // counter reaches 64.
    EXPECT_EQ(counter, 8 * 8);
}

// The level's part of the layer drawing: it names the fog's layer and draws the fog when asked.
class FogHost final : public TLayersHost {
public:
    explicit FogHost(TMFog& fog) : Fog(fog) {}
    // The layer is read from the fog on each call, so a test can move the fog to another layer
    // between two drawings without telling the host.
    bool FogLayer(int32_t& layer) const override {
        layer = Fog.Layer;
        return true;
    }
    // Calls counts the requests from the layers, whether or not the fog then draws anything. The
    // return value passes on the fog's own drawing counter, starting from 0 each time.
    int32_t DrawFog() override {
        ++Calls;
        int32_t counter = 0;
        Fog.Draw(counter);
        return counter;
    }

    TMFog& Fog;
    int32_t Calls = 0;
};

TEST_F(EffectsDrawTest, TheFogIsDrawnOnlyByItsLayer) {
    datagen::LayerSection section;
    // Five layers starting at -1 cover the indexes -1 to 3. The cases below take both ends of that
    // range, and then -2 and 7 outside it, where no layer asks for the fog.
    section.LowestIndex = -1;
    section.Layers.resize(5);
    datagen::TypedWriter writer;
    datagen::WriteLayerSection(writer, section);
    TLayers layers(nullptr);
    TMassFileStream stream("layers", writer.Take());
    ASSERT_TRUE(layers.LoadFromStream(stream));
    // Every layer passes the editor's filter, as in play.
    for (const std::unique_ptr<TLayer>& layer : layers.Layers) {
        layer->EditorCheck = true;
    }
    TMFog fog(nullptr);
    fog.View = &View;
    fog.Shown = 1;
    FogHost host(fog);
    layers.Host = &host;

    struct Case {
        int32_t Layer;
        int32_t Calls;
    };
    for (const Case c : {Case{3, 1}, Case{-1, 1}, Case{7, 0}, Case{-2, 0}}) {
        SCOPED_TRACE(c.Layer);
        fog.Layer = c.Layer;
        host.Calls = 0;
        Device->ClearLog();
        layers.DrawAll(true);
        EXPECT_EQ(host.Calls, c.Calls);
        // The depth and viewport are those of the earlier fog test, so one drawing of the fog is
        // again 8 strips.
        EXPECT_EQ(Draws().size(), c.Calls == 0 ? 0u : 8u);
    }
}

// ---- Camera zoom ----

TEST(CameraEffectsTest, ACreatedEffectIsFinishedAndLeavesCameraAndTime) {
    TCameraEffects effect;
    EXPECT_FALSE(effect.Running());
    TEffectsCamera camera;
    camera.Zoom = 1.7f;
    effect.Apply(camera);
    // The new effect has Factor 0, so applying it would change the zoom; the 1.7 survives only
    // because Apply does nothing once Time has reached Duration.
    EXPECT_EQ(camera.Zoom, 1.7f);
    effect.Advance(0.01f);
    EXPECT_EQ(effect.Time, 0.41f);
    EXPECT_EQ(effect.Duration, 0.41f);
    EXPECT_EQ(effect.Factor, 0.0f);
}

TEST(CameraEffectsTest, ARunFromTimeZeroEasesTheZoomFromHalfToTheFullFactor) {
    TCameraEffects effect;
    effect.Time = 0.0f;
    effect.Factor = 2.0f;
    TEffectsCamera camera;
    int32_t steps = 0;
    float previous = 0.0f;
    while (effect.Running()) {
        // Stops the loop if Advance ever fails to bring the effect to its end.
        ASSERT_LT(steps, 100);
        effect.Apply(camera);
        // The zoom is the factor times a value that rises from 0.5 to 1 along a quarter of a sine
        // wave. With factor 2 it starts at 1.0, passes about 1.69 at 0.2 s and ends near 2.0. The
        // sine only rises over that quarter, which is why the zoom may never fall from one step to
        // the next.
        const double expected =
            2.0 * (0.5 + 0.5 * std::sin(static_cast<double>(effect.Time) / 0.41 * 3.14159265358979 / 2.0));
        EXPECT_NEAR(camera.Zoom, expected, 1e-5) << steps;
        EXPECT_GE(camera.Zoom, previous);
        previous = camera.Zoom;
        effect.Advance(0.01f);
        ++steps;
    }
    // 0.41 s at 0.01 s a step; the Single sum of the steps may need one more.
    EXPECT_GE(steps, 41);
    EXPECT_LE(steps, 42);
    // Even if the last applied step is the one at 0.40 s, the zoom is already about 1.999, so this
    // bound holds whether the run takes 41 or 42 steps.
    EXPECT_GT(previous, 1.99f);
    // Finished: the camera keeps what the last run left.
    camera.Zoom = 3.0f;
    effect.Apply(camera);
    EXPECT_EQ(camera.Zoom, 3.0f);
    const float end = effect.Time;
    effect.Advance(0.01f);
    EXPECT_EQ(effect.Time, end);
}

} // namespace
} // namespace wx
