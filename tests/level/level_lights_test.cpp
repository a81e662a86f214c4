// The level's lights and layer colours as a loaded level uses them: the placed lights in the cells of the
// level's meshes, lights of the light section that follow a boost, layers that take the sky's colour, and
// the frame statistics of a drawn frame. The levels are demo levels with sections of their own, read on the
// demo data's textures and drawn on a recording device.

#include "level/level.h"

#include "core/declars.h"
#include "core/main_form.h"
#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "core/my_geometry.h"
#include "datagen/boost_writer.h"
#include "datagen/demo_levels.h"
#include "datagen/level_writer.h"
#include "datagen/scenery_writer.h"
#include "datagen/typed_writer.h"
#include "media/effects.h"
#include "media/layers.h"
#include "media/lights.h"
#include "media/mdx.h"
#include "media/mesh.h"
#include "media/tex_lib.h"
#include "platform/gfx.h"
#include "support/demo_data.h"
#include "support/subprocess.h"
#include "support/temp_folder.h"
#include "world/boost.h"
#include "world/spline_obj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

using datagen::LevelFile;
using datagen::LightRecord;
using datagen::LightSection;

// Where the demo levels' floor lies: from y 800 down, from x 0 to the level's width.
constexpr float FloorTop = 800.0f;

// A recording device that keeps, for every draw, the primitives, whether lighting was on, the colour of
// the layer tint (device light 1) and the layer being drawn.
class TDrawCapture final : public RecordingDevice {
public:
    struct TDraw {
        uint32_t Primitives = 0;
        bool Lighting = false;
        bool TintEnabled = false;
        GfxColorValue Tint{};
        int32_t Layer = 0;
    };

    const TLayers* Layers = nullptr;
    std::vector<TDraw> Draws;

protected:
    bool Draw(const DrawCall& call) override {
        Draws.push_back(TDraw{call.PrimitiveCount, Current.Lighting, Current.LightEnabled[LightLayerSlot],
                              Current.Lights[LightLayerSlot].Diffuse, Layers != nullptr ? Layers->CurrentIndex : 0});
        return true;
    }
};

class LevelLightsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::DemoDataWritten()) << "the demo data tool failed";
        SavedCommand = MainLoopCommand;
        MainLoopCommand = 0;
        TLevel::FrameHooks = {};
        auto device = std::make_unique<TDrawCapture>();
        Device = device.get();
        MDX.SetDevice(std::move(device));
        ASSERT_EQ(MDX.CreateDevice(Width, Height, nullptr), MdxOk);
        Archives = std::make_unique<TMassFile>(Root);
        MassFile = Archives.get();
        Lib = std::make_unique<TTexLib>(MDX, Archives->DataRoot());
        SavedTexLib = TexLib;
        TexLib = Lib.get();
    }

    void TearDown() override {
        Level.reset();
        CurrentLevel = nullptr;
        CurrentLevelMedia = nullptr;
        TexLib = SavedTexLib;
        Lib.reset();
        MassFile = nullptr;
        Archives.reset();
        MDX.SetDevice(nullptr);
        TLevel::FrameHooks = {};
        MainLoopCommand = SavedCommand;
    }

    // A demo level of the archive's textures, as its file describes it.
    static LevelFile DemoLevel() { return datagen::MakeDemoLevel("KOS1_Granon.map").File; }

    template <typename Record, typename Write> static std::vector<uint8_t> Bytes(const Record& record, Write write) {
        datagen::TypedWriter writer;
        write(writer, record);
        return writer.Take();
    }

    // Reads the level file into a new level, as the loader does after finding the file.
    void Load(const LevelFile& file) {
        // The old level's layers go with it, and the new one's loading screen draws before its layers exist.
        Device->Layers = nullptr;
        Level = std::make_unique<TLevel>();
        TMassFileStream stream("Levels\\Lights.map", datagen::WriteLevelFile(file));
        Level->ReadLevel(stream);
        Device->Layers = Level->Layers.get();
    }

    // The level's view of its first character, as the renderer sets it up for a frame.
    void DrawFrame() {
        Level->SetViewport(Width, Height, Width, Height);
        MDX.SetViewport(0, 0, Width, Height);
        Level->SetCameraTarget(Level->FirstCharacter());
        Device->ClearLog();
        Device->Draws.clear();
        Level->RenderFrame(false);
    }

    TSplineObj* Object(const std::string& name) const {
        for (const auto& object : Level->SplineObjs) {
            if (object->Name == name) {
                return object.get();
            }
        }
        return nullptr;
    }

    static std::vector<TLight*> CellLights(const TFragment_Of_Triangles& cell) {
        return std::vector<TLight*>(cell.Lights.begin(), cell.Lights.begin() + cell.LightCount);
    }

    static LightRecord SpotAt(float x, float y, float radius) {
        LightRecord light;
        light.Radius = radius;
        light.Position = {x, y, 0.0f, 1.0f};
        return light;
    }

    static constexpr int32_t Width = 320;
    static constexpr int32_t Height = 240;
    // The data root with its trailing separator, as the archive set takes it.
    const std::string Root = test::DemoDataRoot().string() + "/";
    TDrawCapture* Device = nullptr;
    std::unique_ptr<TMassFile> Archives;
    std::unique_ptr<TTexLib> Lib;
    TTexLib* SavedTexLib = nullptr;
    std::unique_ptr<TLevel> Level;
    int32_t SavedCommand = 0;
};

TEST_F(LevelLightsTest, ALoadedLevelPutsInEachMeshCellTheFirstSixOfTheLightsThatTouchIt) {
    // Eight small lights inside the floor at one point, behind a light far away and a light of the
    // background layer only: a floor cell around the point lists the first six of the eight.
    const TMyPoint point{600.0f, FloorTop + 20.0f};
    constexpr float radius = 5.0f;
    LightSection section;
    section.Lights.push_back(SpotAt(point.X + 100000.0f, point.Y, radius));
    LightRecord background = SpotAt(point.X, point.Y, radius);
    background.LowestLayer = -1;
    background.HighestLayer = -1;
    section.Lights.push_back(background);
    for (int32_t i = 0; i < 8; ++i) {
        section.Lights.push_back(SpotAt(point.X + static_cast<float>(i) * 0.1f, point.Y, radius));
    }
    LevelFile file = DemoLevel();
    file.Lights = Bytes(section, datagen::WriteLightSection);
    Load(file);
    ASSERT_EQ(Level->LightList->Count(), 10);

    const TSplineObj* floor = Object("Floor");
    ASSERT_NE(floor, nullptr);
    ASSERT_EQ(floor->Layer, 0);
    std::vector<TLight*> firstSix;
    for (int32_t i = 2; i < 8; ++i) {
        firstSix.push_back(Level->LightList->Item(i));
    }
    int32_t around = 0;
    int32_t apart = 0;
    for (const std::unique_ptr<TMesh>& mesh : floor->Meshes->Meshes) {
        for (const TFragment_Of_Triangles& cell : mesh->Cells) {
            TMyRect reach = cell.Rect;
            InflateRectF(reach, 2.0f * radius);
            if (PointInRect(point, cell.Rect)) {
                ++around;
                EXPECT_EQ(CellLights(cell), firstSix);
            } else if (!PointInRect(point, reach)) {
                ++apart;
                EXPECT_EQ(cell.LightCount, 0);
            }
        }
    }
    EXPECT_GT(around, 0);
    EXPECT_GT(apart, 0);
}

TEST_F(LevelLightsTest, ALightOfTheLightSectionThatNamesABoostFollowsItsObjectAndLightsItsCells) {
    struct Case {
        const char* Name;
        int32_t BoostIndex;
        bool Linked;
    };
    for (const Case& c : {Case{"a boost of the list", 0, true}, Case{"no such boost", 3, false}}) {
        SCOPED_TRACE(c.Name);
        LevelFile file = DemoLevel();
        datagen::BoostSection boosts;
        boosts.Boosts.emplace_back();
        // The floor, the first object of the file.
        boosts.Boosts.back().ObjectIndexes = {0};
        file.Boosts = Bytes(boosts, datagen::WriteBoosts);
        LightSection section;
        LightRecord light = SpotAt(-5000.0f, -5000.0f, 50.0f);
        light.BoostIndex = c.BoostIndex;
        section.Lights.push_back(light);
        file.Lights = Bytes(section, datagen::WriteLightSection);
        Load(file);

        ASSERT_EQ(Level->Boosts->Count(), 1);
        ASSERT_EQ(Level->LightList->Count(), 1);
        TBoost* boost = Level->Boosts->Item(0);
        TLight* placed = Level->LightList->Item(0);
        ASSERT_NE(boost->Object, nullptr);
        EXPECT_EQ(placed->Boost, c.Linked ? static_cast<TLightBoost*>(boost) : nullptr);
        EXPECT_EQ(boost->AttachedLight, c.Linked ? placed : nullptr);
        const TMyPoint origin = boost->Object->Meshes->GetOrigin();
        const TMyPoint expected = c.Linked ? origin : TMyPoint{-5000.0f, -5000.0f};
        EXPECT_FLOAT_EQ(placed->Position[0], expected.X);
        EXPECT_FLOAT_EQ(placed->Position[1], expected.Y);
        // Placed after every object was loaded, the light lights the cells around its boost's object.
        int32_t lit = 0;
        for (const std::unique_ptr<TMesh>& mesh : boost->Object->Meshes->Meshes) {
            for (const TFragment_Of_Triangles& cell : mesh->Cells) {
                if (PointInRect(origin, cell.Rect)) {
                    lit += CellLights(cell) == std::vector<TLight*>{placed} ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(lit > 0, c.Linked);
    }
}

TEST_F(LevelLightsTest, ALayerWithoutAColourOfItsOwnIsDrawnInTheSkysColour) {
    LevelFile file = DemoLevel();
    datagen::LayerSection layers;
    layers.LowestIndex = -1;
    layers.Layers = {datagen::LayerRecord{.Depth = 0.5f},
                     datagen::LayerRecord{.OwnColour = 0, .Colour = {1.0f, 0.0f, 0.0f, 1.0f}}};
    file.Layers = Bytes(layers, datagen::WriteLayerSection);
    Load(file);
    TColor4f sky{};
    ColorToColor4f(Level->Sky->GradientTop, sky);
    ASSERT_NE(sky.R, 1.0f);

    DrawFrame();
    int32_t tinted = 0;
    for (const TDrawCapture::TDraw& draw : Device->Draws) {
        if (!draw.Lighting || draw.Layer != 0) {
            continue;
        }
        ++tinted;
        EXPECT_TRUE(draw.TintEnabled);
        EXPECT_FLOAT_EQ(draw.Tint.R, sky.R);
        EXPECT_FLOAT_EQ(draw.Tint.G, sky.G);
        EXPECT_FLOAT_EQ(draw.Tint.B, sky.B);
        EXPECT_FLOAT_EQ(draw.Tint.A, sky.A);
    }
    EXPECT_GT(tinted, 0);
}

TEST_F(LevelLightsTest, TheFrameStatisticsCountThePrimitivesAndLightsOfOneFrame) {
    Load(DemoLevel());
    // The disc counts two primitives for its fan of thirty; without it every primitive drawn is counted.
    Level->Sky->DiscShown = 0;
    const auto placedLightsSent = [this] {
        return static_cast<int32_t>(
            std::count_if(Device->Log().begin(), Device->Log().end(), [](const std::string& line) {
                return line.starts_with("SetLight ") && !line.starts_with("SetLight 0 ") &&
                       !line.starts_with("SetLight 1 ");
            }));
    };
    for (int32_t frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        DrawFrame();
        uint32_t drawn = 0;
        for (const TDrawCapture::TDraw& draw : Device->Draws) {
            drawn += draw.Primitives;
        }
        EXPECT_GT(drawn, 0u);
        EXPECT_EQ(Level->DrawnPrimitives, static_cast<int32_t>(drawn));
        EXPECT_GT(Level->LightList->LightSwitches, 0);
        EXPECT_EQ(Level->LightList->LightSwitches, placedLightsSent());
    }
}

} // namespace
} // namespace wx
