// Waters of a level read from its file: the level finds them through its grid, characters float and
// splash in them, waves run and settle, and spouts release bubbles that rise to the surface.

#include "level/level.h"

#include "core/declars.h"
#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "datagen/character_writer.h"
#include "datagen/level_writer.h"
#include "datagen/typed_writer.h"
#include "datagen/water_writer.h"
#include "level/game_settings.h"
#include "level/world_hash.h"
#include "media/mdx.h"
#include "media/mesh.h"
#include "platform/gfx.h"
#include "support/character_scene.h"
#include "world/particle_system.h"
#include "world/water.h"
#include "world/wobbix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace wx {
namespace {

// A basin over the demo floor (whose top is at 900): its surface from 400 to 1000 on the level line 700,
// a surface point every 20.
constexpr float Left = 400.0f;
constexpr float Right = 1000.0f;
constexpr float LevelLine = 700.0f;
constexpr float Bottom = 890.0f;
constexpr float PointStep = 20.0f;
constexpr float BodyRadius = 30.0f;

datagen::WaterRecord Basin() {
    datagen::WaterRecord water;
    water.SeedX = (Left + Right) / 2.0f;
    water.LevelLine = LevelLine;
    const int32_t points = static_cast<int32_t>((Right - Left) / PointStep) + 1;
    for (int32_t i = 0; i < points; ++i) {
        water.Outline.push_back({Left + PointStep * static_cast<float>(i), LevelLine});
        datagen::WaterColumnRecord column;
        column.VertexIndex = i;
        column.Left = i - 1;
        column.Right = i + 1 < points ? i + 1 : -1;
        water.Columns.push_back(column);
    }
    water.Outline.push_back({Right, Bottom});
    water.Outline.push_back({Left, Bottom});
    water.StripColour = 0x80A0C0FFu;
    water.Tail = datagen::WaterTailRecord{};
    return water;
}

class LevelWaterTest : public testing::Test {
protected:
    void SetUp() override { ResetGlobals(); }
    void TearDown() override {
        Level.reset();
        ResetGlobals();
    }

    static void ResetGlobals() {
        CurrentLevel = nullptr;
        CurrentLevelMedia = nullptr;
        MatchSettings = nullptr;
        LobbySettings = nullptr;
        MassFile = nullptr;
    }

    // The demo floor with the water and, when given, one round character at the point.
    void Load(const datagen::WaterRecord& water, std::optional<TMyPoint> body = std::nullopt) {
        datagen::LevelFile file = datagen::DemoStyleLevel("Water", 0);
        datagen::TypedWriter bytes;
        datagen::WriteWater(bytes, water);
        file.Waters.push_back(bytes.Take());
        file.Characters = datagen::OneParticipantSection(body ? body->X : 200.0f, body ? body->Y : 860.0f);
        Level = std::make_unique<TLevel>();
        TMassFileStream stream("Levels\\Water.map", datagen::WriteLevelFile(file));
        Level->ReadLevel(stream);
        ASSERT_EQ(Level->Waters.size(), 1u);
        ASSERT_FALSE(Level->Characters.empty());
        const TMyPoint at = body.value_or(TMyPoint{200.0f, 860.0f});
        test::ShapeRoundBody(*Level->FirstCharacter(), 16, BodyRadius, at.X, at.Y);
    }

    TWater& Water() { return *Level->Waters[0]; }

    TWater* WaterAt(float x, float y) {
        TWater* found = nullptr;
        Level->FindWaterAt(found, x, y);
        return found;
    }

    // The largest distance of the front surface from the level line.
    float SurfaceSwing() {
        float swing = 0.0f;
        for (const TWaterColumn& column : Water().Columns) {
            swing = std::max(swing, std::fabs(Water().FrontY(column) - LevelLine));
        }
        return swing;
    }

    void Steps(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            Level->PlayStep();
        }
    }

    std::unique_ptr<TLevel> Level;
};

TEST_F(LevelWaterTest, TheLevelFindsItsWaterInsideTheBasinAndNowhereElse) {
    Load(Basin());
    ASSERT_TRUE(Water().Valid);
    ASSERT_GT(Water().GridTriangleCount(), 0);
    EXPECT_EQ(WaterAt(713.3f, 800.0f), &Water());
    EXPECT_EQ(WaterAt(Left + 5.0f, Bottom - 5.0f), &Water());
    EXPECT_EQ(WaterAt(713.3f, LevelLine + 2.0f), &Water());
    EXPECT_EQ(WaterAt(700.0f, LevelLine - 5.0f), nullptr);
    EXPECT_EQ(WaterAt(Left - 10.0f, 800.0f), nullptr);
    EXPECT_EQ(WaterAt(Right + 10.0f, 800.0f), nullptr);
    EXPECT_EQ(WaterAt(700.0f, 950.0f), nullptr);
    // Every column moves a vertex of the mesh on the level line; the restart left the surface calm.
    ASSERT_EQ(Water().Columns.size(), 31u);
    for (const TWaterColumn& column : Water().Columns) {
        EXPECT_EQ(column.Vertex, column.VertexIndex);
        EXPECT_EQ(Water().FrontY(column), LevelLine);
    }
    EXPECT_EQ(Water().Bounds.Top, LevelLine - 50.0f);
}

TEST_F(LevelWaterTest, ACharacterDroppedIntoTheWaterFloatsAndSplashes) {
    Load(Basin(), TMyPoint{700.0f, LevelLine - 80.0f});
    TWobbix& body = *Level->FirstCharacter();
    // It falls in, bobs and splashes; the surface has no other cause to move.
    float swing = 0.0f;
    bool entered = false;
    int32_t drops = 0;
    ASSERT_NE(Water().Particles, nullptr) << "the water has its own system for splash drops";
    for (int32_t i = 0; i < 300; ++i) {
        Level->PlayStep();
        swing = std::max(swing, SurfaceSwing());
        entered = entered || body.AnyInWater;
        drops = std::max(drops, Water().Particles->LiveCount);
    }
    EXPECT_TRUE(entered);
    EXPECT_GT(swing, 0.01f);
    EXPECT_GT(drops, 0) << "the splash threw drops";
    // Then it floats: its centre stays above the line by less than two radii and never sinks below it by
    // more than one.
    float highest = std::numeric_limits<float>::max();
    float lowest = -std::numeric_limits<float>::max();
    for (int32_t i = 0; i < 500; ++i) {
        Level->PlayStep();
        highest = std::min(highest, body.CenterY);
        lowest = std::max(lowest, body.CenterY);
    }
    EXPECT_GT(highest, LevelLine - 2.0f * BodyRadius);
    EXPECT_LT(lowest, LevelLine + BodyRadius);
    EXPECT_EQ(body.Water, &Water());
}

TEST_F(LevelWaterTest, WavesRunWhileTheSourcesPushAndSettleWithoutThem) {
    datagen::WaterRecord water = Basin();
    water.Tail->Waves = datagen::WaterWavesRecord{3, 4, 2.0f, 30};
    Load(water);
    float swing = 0.0f;
    for (int32_t i = 0; i < 300; ++i) {
        Level->PlayStep();
        swing = std::max(swing, SurfaceSwing());
    }
    EXPECT_GT(swing, 1.0f);
    // The surface stays within its limits, and the ends of the run on the rim.
    EXPECT_LE(swing, 50.0f);
    EXPECT_EQ(Water().FrontY(Water().Columns.front()), LevelLine);
    EXPECT_EQ(Water().FrontY(Water().Columns.back()), LevelLine);

    Water().WaveSourceCount = 0;
    Steps(3000);
    EXPECT_LT(SurfaceSwing(), 0.01f);

    // A restart calms the surface at once.
    Water().WaveSourceCount = 3;
    Steps(100);
    Level->Restart(false, false);
    EXPECT_EQ(SurfaceSwing(), 0.0f);
}

TEST_F(LevelWaterTest, SpoutsReleaseBubblesThatRiseToTheSurfaceAndBreakIt) {
    datagen::WaterRecord water = Basin();
    water.Spouts.push_back({700.0f, 860.0f, 0.5f, 0.2f, 0.0f, 1.0f, std::nullopt});
    Load(water);
    TBubbleSpout& spout = Water().Spouts[0];
    float swing = 0.0f;
    float highest = spout.Position.Y;
    for (int32_t i = 0; i < 1000; ++i) {
        Level->PlayStep();
        swing = std::max(swing, SurfaceSwing());
        for (int32_t b = 0; b < spout.BubbleCount; ++b) {
            highest = std::min(highest, spout.Bubbles[static_cast<size_t>(b)].Y);
        }
    }
    // One bubble every second step, and those that reached the surface are gone.
    EXPECT_EQ(spout.Serial, 500);
    EXPECT_GT(spout.BubbleCount, 0);
    EXPECT_LT(spout.BubbleCount, spout.Serial);
    EXPECT_LT(highest, LevelLine);
    EXPECT_GE(highest, LevelLine - 50.0f - 10.0f);
    EXPECT_GT(swing, 0.0f);
    for (int32_t b = 0; b < spout.BubbleCount; ++b) {
        const TWaterBubble& bubble = spout.Bubbles[static_cast<size_t>(b)];
        EXPECT_TRUE(PointInRect({bubble.X, bubble.Y}, spout.BubbleRect));
    }
    Level->Restart(false, false);
    EXPECT_EQ(spout.BubbleCount, 0);
    EXPECT_EQ(spout.Serial, 0);
}

TEST_F(LevelWaterTest, AColumnNamingNoVertexOfTheMeshStaysOnTheLevelLine) {
    datagen::WaterRecord water = Basin();
    water.Columns[5].VertexIndex = 100000;
    water.Columns[6].VertexIndex = -3;
    water.Tail->Waves = datagen::WaterWavesRecord{5, 4, 3.0f, 10};
    Load(water, TMyPoint{Left + 5.0f * PointStep, LevelLine - 60.0f});
    Steps(300);
    EXPECT_EQ(Water().Columns[5].Vertex, -1);
    EXPECT_EQ(Water().Columns[6].Vertex, -1);
    EXPECT_EQ(Water().FrontY(Water().Columns[5]), LevelLine);
    EXPECT_GT(SurfaceSwing(), 0.0f);
}

TEST_F(LevelWaterTest, TheTextureWobbleAdvancesOneTickAStep) {
    datagen::WaterRecord water = Basin();
    water.Tail->Wobble = datagen::WaterWobbleRecord{true, 200, 300, 0.08f, 0.08f};
    Load(water);
    // One texture coordinate per vertex, as a textured mesh has them.
    Water().Mesh->UVs.assign(Water().Mesh->SourceVertices.size(), TMyPoint{0.0f, 0.0f});
    Level->PlayStep();
    ASSERT_EQ(Water().WobblePoints.size(), Water().Mesh->UVs.size());
    ASSERT_FALSE(Water().WobblePoints.empty());
    const int32_t before = Water().WobblePoints[0].Time;
    Steps(10);
    EXPECT_EQ(Water().WobblePoints[0].Time, before + 10);
}

TEST_F(LevelWaterTest, AWaterWithWavesSpoutsAndAFloatingCharacterPlaysTheSameAfterARestart) {
    datagen::WaterRecord water = Basin();
    water.Tail->Waves = datagen::WaterWavesRecord{3, 4, 2.0f, 30};
    water.Spouts.push_back({690.0f, 860.0f, 1.5f, 0.3f, 0.0f, 1.0f, 0.2f});
    Load(water, TMyPoint{700.0f, LevelLine - 40.0f});
    const auto play = [&] {
        Steps(700);
        return WorldHash(*Level);
    };
    const uint64_t first = play();
    Level->Restart(false, false);
    test::ShapeRoundBody(*Level->FirstCharacter(), 16, BodyRadius, 700.0f, LevelLine - 40.0f);
    EXPECT_EQ(play(), first);
    // The hash sees the water: a nudged surface gives another one.
    Water().Columns[10].FrontVelocity += 1.0f;
    EXPECT_NE(WorldHash(*Level), first);
}

TEST_F(LevelWaterTest, BubblesRisingThroughACharacterPushItsSkinUp) {
    // In a water that does not lift (gravity factor 1) the body sinks to the floor, over a spout whose
    // bubbles push or not; pushed, it stays higher on the whole (its mean height over the run, since the
    // splashes of its fall and its wobble move it about).
    const auto meanCentre = [&](float push) {
        datagen::WaterRecord water = Basin();
        water.Tail->GravityFactor = 1.0f;
        water.Spouts.push_back({700.0f, Bottom - 5.0f, 2.0f, 0.1f, 0.0f, 2.0f, push});
        Load(water, TMyPoint{700.0f, 820.0f});
        // Lying still on the floor, a computer player would jump to get unstuck.
        Level->FirstCharacter()->Bot = false;
        double sum = 0.0;
        constexpr int32_t steps = 400;
        for (int32_t i = 0; i < steps; ++i) {
            Steps(1);
            sum += static_cast<double>(Level->FirstCharacter()->CenterY);
        }
        return sum / steps;
    };
    const double still = meanCentre(0.0f);
    for (const float push : {1.0f, 2.0f, 5.0f}) {
        EXPECT_LT(meanCentre(push), still - 1.0) << "push " << push;
    }
}

// The water drawn by the level's frame on a recording device: the body mesh and one triangle strip per
// surface run, none with a clear strip colour.
class LevelWaterDrawTest : public LevelWaterTest {
protected:
    void SetUp() override {
        LevelWaterTest::SetUp();
        SavedCommand = MainLoopCommand;
        MainLoopCommand = 0;
        SavedVisible = VisibleRect;
        auto device = std::make_unique<RecordingDevice>();
        Device = device.get();
        MDX.SetDevice(std::move(device));
        ASSERT_EQ(MDX.CreateDevice(64, 64, nullptr), MdxOk);
    }
    void TearDown() override {
        LevelWaterTest::TearDown();
        MDX.SetDevice(nullptr);
        VisibleRect = SavedVisible;
        MainLoopCommand = SavedCommand;
    }

    // The strips of the frame: triangle-strip draws of the given number of triangles.
    int32_t StripsInFrame(int32_t triangles) {
        Level->SetViewport(320, 240, 320, 240);
        MDX.SetViewport(0, 0, 320, 240);
        Level->Camera.Centre = {700.0f, 700.0f};
        Level->UpdateView();
        Device->ClearLog();
        Level->RenderFrame(false);
        const std::string strip = "DrawPrimitive " + std::to_string(static_cast<int32_t>(GfxPrimitive::TriangleStrip)) +
                                  " 0 " + std::to_string(triangles);
        return static_cast<int32_t>(std::count(Device->Log().begin(), Device->Log().end(), strip));
    }

    RecordingDevice* Device = nullptr;
    TMyRect SavedVisible{};
    int32_t SavedCommand = 0;
};

TEST_F(LevelWaterDrawTest, EverySurfaceRunIsDrawnAsOneStripAndAClearStripColourDrawsNone) {
    Load(Basin(), TMyPoint{700.0f, LevelLine - 40.0f});
    Steps(50);
    // 31 columns: two vertices each. Drawing leaves the world as it was.
    const uint64_t before = WorldHash(*Level);
    EXPECT_EQ(StripsInFrame(60), 1);
    EXPECT_EQ(WorldHash(*Level), before);

    // A rock in the middle of the surface makes two runs of 15 columns.
    datagen::WaterRecord split = Basin();
    split.Outline[15].Y = LevelLine + 10.0f;
    split.Columns.erase(split.Columns.begin() + 15);
    for (size_t i = 0; i < split.Columns.size(); ++i) {
        datagen::WaterColumnRecord& column = split.Columns[i];
        const int32_t index = static_cast<int32_t>(i);
        column.VertexIndex = index < 15 ? index : index + 1;
        column.Left = index == 0 || index == 15 ? -1 : index - 1;
        column.Right = index == 14 || index + 1 == static_cast<int32_t>(split.Columns.size()) ? -1 : index + 1;
    }
    Load(split);
    EXPECT_EQ(StripsInFrame(28), 2);

    datagen::WaterRecord clear = Basin();
    clear.StripColour = 0x00FFFFFFu;
    Load(clear);
    EXPECT_EQ(StripsInFrame(60), 0);
}

} // namespace
} // namespace wx
