// The level's camera, its views at depth, the order of a frame as the recording device sees it, the
// throttled loading screen and the blocking splash, and one headless GL frame of the demo's solid world.

#include "level/level.h"

#include "core/declars.h"
#include "core/main_form.h"
#include "core/mass_file.h"
#include "core/setup.h"
#include "datagen/character_writer.h"
#include "datagen/scenery_writer.h"
#include "datagen/typed_writer.h"
#include "media/layers.h"
#include "media/mdx.h"
#include "media/mdxi.h"
#include "media/mesh.h"
#include "media/tex_lib.h"
#include "platform/app.h"
#include "platform/displays.h"
#include "platform/gfx.h"
#include "support/demo_data.h"
#include "support/gl_frame.h"
#include "support/subprocess.h"
#include "support/temp_folder.h"
#include "world/spline_obj.h"
#include "world/wobbix.h"
#include "world/wobbixs_man.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

namespace fs = std::filesystem;

// Tolerance for coordinates that went through a few float operations. The views tested are
// hundreds of units wide, so it still catches a wrong formula.
constexpr float Near = 0.001f;

// Each side is compared by itself, so a failure names the side that is off. The line reported lies
// in this helper, which is why loops add a SCOPED_TRACE before calling it.
void ExpectRect(const TMyRect& actual, const TMyRect& expected) {
    EXPECT_NEAR(actual.Left, expected.Left, Near);
    EXPECT_NEAR(actual.Top, expected.Top, Near);
    EXPECT_NEAR(actual.Right, expected.Right, Near);
    EXPECT_NEAR(actual.Bottom, expected.Bottom, Near);
}

// A level on the renderer with a recording device, its viewport set like the main form sets it.
class LevelRenderTest : public testing::Test {
protected:
    void SetUp() override {
        // The hooks are static and outlive a level. They are emptied before and after each test,
        // because the tests fill them with lambdas that refer to their own local variables.
        TLevel::FrameHooks = {};
        // A queued level swap would cover every frame with the fade colour.
        SavedCommand = MainLoopCommand;
        MainLoopCommand = 0;
        auto device = std::make_unique<RecordingDevice>();
        // The renderer takes ownership of the device below. This plain pointer is kept for reading
        // the log and is good until the renderer is given another device.
        Device = device.get();
        MDX.SetDevice(std::move(device));
        ASSERT_EQ(MDX.CreateDevice(64, 64, nullptr), MdxOk);
        SavedVisible = VisibleRect;
        // Built last, when the renderer already has a device and the globals it may change have
        // been saved.
        Level = std::make_unique<TLevel>();
    }

    void TearDown() override {
        // The level goes first, while its device still exists. The device follows, and the saved
        // globals are put back after that.
        Level.reset();
        TLevel::FrameHooks = {};
        MDX.SetDevice(nullptr);
        VisibleRect = SavedVisible;
        CurrentLevel = nullptr;
        CurrentLevelMedia = nullptr;
        // Some tests point this global at a settings object on their own stack, which is gone by
        // now, so it must not stay behind for the next test.
        wx::Setup = SavedSetup;
        MainLoopCommand = SavedCommand;
    }

    void SetViewport(int32_t width, int32_t height) {
        // The render size and the camera's viewport are made equal here. The renderer needs its
        // own viewport set as well, since the level's call is given no renderer.
        Level->SetViewport(width, height, width, height);
        MDX.SetViewport(0, 0, width, height);
    }

    // Layers from lowest on, one per depth.
    void LoadLayers(int32_t lowest, const std::vector<float>& depths) {
        // Writes a layer section and reads it back the way a level would. With lowest -1 and
        // depths 0.5 and 1, layer -1 gets depth 0.5 and layer 0, the main one, depth 1.
        datagen::LayerSection section{lowest, {}};
        for (float depth : depths) {
            datagen::LayerRecord record;
            record.Depth = depth;
            section.Layers.push_back(record);
        }
        datagen::TypedWriter writer;
        datagen::WriteLayerSection(writer, section);
        TMassFileStream stream("layers", writer.Take());
        ASSERT_TRUE(Level->Layers->LoadFromStream(stream));
        Level->Layers->AssignObjects();
        Level->Layers->ResetColors();
    }

    // Counts by the start of a line, whatever its arguments. The log grows until it is cleared, so
    // callers clear it just before the call they measure.
    int32_t CountLines(const std::string& prefix) const {
        return static_cast<int32_t>(std::count_if(Device->Log().begin(), Device->Log().end(),
                                                  [&](const std::string& line) { return line.starts_with(prefix); }));
    }

    RecordingDevice* Device = nullptr;
    std::unique_ptr<TLevel> Level;
    TMyRect SavedVisible{};
    // Filled when the fixture is constructed, before SetUp runs, so it holds the value from before
    // the test.
    TSetup* SavedSetup = wx::Setup;
    int32_t SavedCommand = 0;
};

// ---- The camera ----

TEST_F(LevelRenderTest, CameraScaleFollowsTheViewportAreaTheZoomFactorAndTheCharactersZoom) {
    struct Case {
        const char* Name;
        int32_t Width;
        int32_t Height;
        // A 0 here stands for no character at all, and the camera target is then null.
        float CharacterZoom;
        float Scale;
    };
    // Four times the area halves the scale: 1024 x 768 gives 1.8 and 512 x 384 gives 3.6. A
    // character's own zoom multiplies that, so zoom 2 makes it 7.2.
    const Case cases[] = {
        {"512 x 384 without a character", 512, 384, 0.0f, 3.6f},
        {"1024 x 768 without a character", 1024, 768, 0.0f, 1.8f},
        {"512 x 384 following a character at zoom 1", 512, 384, 1.0f, 3.6f},
        {"512 x 384 following a character at zoom 2", 512, 384, 2.0f, 7.2f},
        // No viewport yet: one unit per pixel before the zoom factor, never an infinite scale.
        {"no viewport", 0, 0, 0.0f, 1.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetViewport(c.Width, c.Height);
        std::unique_ptr<TWobbix> character;
        if (c.CharacterZoom != 0.0f) {
            character = std::make_unique<TWobbix>(&Level->World, 1, 0, 0.0f, 0.0f, nullptr);
            character->CameraZoom = c.CharacterZoom;
            // Neither coordinate is a multiple of any scale in the table, so a centre left
            // unrounded would be noticed.
            character->CameraPoint = {100.3f, -50.6f};
        }
        Level->SetCameraTarget(character.get());
        EXPECT_NEAR(Level->Camera.Zoom, c.Scale, 0.0001f);
        EXPECT_EQ(Level->ZoomBase, 1.0f);
        if (character != nullptr) {
            // The centre lands on whole pixels of the scale.
            const float k = 1.0f / Level->Camera.Zoom;
            // At scale 3.6 the X of 100.3 is 27.86 pixels, rounded to 28, which puts the centre at
            // 100.8. The Y of -50.6 becomes -14 pixels and so -50.4.
            EXPECT_NEAR(Level->Camera.Centre.X, std::nearbyint(100.3f * k) / k, 0.0001f);
            EXPECT_NEAR(Level->Camera.Centre.Y, std::nearbyint(-50.6f * k) / k, 0.0001f);
        }
    }
}

TEST_F(LevelRenderTest, ViewsOfTheMainLayerAndAFartherLayerFollowTheCameraAndTheFixedCentre) {
    SetViewport(512, 384);
    LoadLayers(-1, {0.5f, 1.0f});
    Level->Camera.Centre = {1000.0f, 500.0f};
    Level->Camera.Zoom = 2.0f;
    Level->UpdateView();
    // W x s = 1024, H x s = 768; the far layer shows twice as much around half the centre.
    ExpectRect(Level->Camera.View, {488.0f, 116.0f, 1512.0f, 884.0f});
    ExpectRect(Level->MainLayer()->ViewRect, {488.0f, 116.0f, 1512.0f, 884.0f});
    ExpectRect(Level->Layers->GetLayer(-1)->ViewRect,
               {500.0f - 1024.0f, 250.0f - 768.0f, 500.0f + 1024.0f, 250.0f + 768.0f});
    // The effects are drawn through a view of their own, which has to take over the camera's zoom.
    EXPECT_EQ(Level->EffectsView.Camera.Zoom, 2.0f);

    // The fixed centre replaces the camera's own, and Camera.Centre is overwritten with it. The
    // zoom stays at 2, so the view keeps its size of 1024 x 768 and just moves to the origin.
    Level->FixedCamera = true;
    Level->FixedCameraCentre = {0.0f, 0.0f};
    Level->UpdateView();
    ExpectRect(Level->Camera.View, {-512.0f, -384.0f, 512.0f, 384.0f});
    EXPECT_EQ(Level->Camera.Centre.X, 0.0f);
}

TEST_F(LevelRenderTest, ViewAtDepthAndPointsMappedFromDepthToTheMainLayer) {
    SetViewport(400, 300);
    LoadLayers(0, {1.0f});
    Level->Camera.Centre = {200.0f, 100.0f};
    Level->Camera.Zoom = 1.0f;
    Level->UpdateView();
    struct Case {
        float Depth;
        float Scale;
        TMyRect View;
    };
    // The centre is multiplied by the depth, and half the size by scale / depth. For depth 2 and
    // scale 3 the centre is (400, 200) and the half size 200 x 3 / 2 = 300 by 150 x 3 / 2 = 225.
    const Case cases[] = {
        {1.0f, 1.0f, {0.0f, -50.0f, 400.0f, 250.0f}},
        // A scale of 0 or less counts as 1.
        {1.0f, 0.0f, {0.0f, -50.0f, 400.0f, 250.0f}},
        {0.5f, 1.0f, {100.0f - 400.0f, 50.0f - 300.0f, 100.0f + 400.0f, 50.0f + 300.0f}},
        {2.0f, 3.0f, {400.0f - 300.0f, 200.0f - 225.0f, 400.0f + 300.0f, 200.0f + 225.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Depth);
        ExpectRect(Level->ViewRectAtDepth(c.Depth, c.Scale), c.View);
    }

    const TMyPoint point{123.25f, -7.5f};
    const TMyPoint same = Level->MapPointFromDepth(point, 1.0f);
    // At depth 1 the mapping must hand the point back unchanged, so it is compared exactly.
    EXPECT_EQ(same.X, point.X);
    EXPECT_EQ(same.Y, point.Y);
    // The corners of the view at depth 0.5 land on the corners of the main layer's view.
    const TMyPoint topLeft = Level->MapPointFromDepth({-300.0f, -250.0f}, 0.5f);
    // The view at depth 0.5 is centred on (100, 50). The corner lies 400 to the left of that,
    // which shrinks to 200 in the main layer: 200 - 200 = 0, and in the same way 100 - 150 = -50.
    EXPECT_NEAR(topLeft.X, 0.0f, Near);
    EXPECT_NEAR(topLeft.Y, -50.0f, Near);
    const TMyPoint centre = Level->MapPointFromDepth({100.0f, 50.0f}, 0.5f);
    EXPECT_NEAR(centre.X, 200.0f, Near);
    EXPECT_NEAR(centre.Y, 100.0f, Near);
}

TEST_F(LevelRenderTest, ZoomChangesAreClampedAndEaseToTheirTarget) {
    struct Case {
        const char* Name;
        float StartTarget;
        bool Relative;
        float Value;
        float Target;
    };
    // The range is 0.5 to 5. A relative value is added to the present target before clamping: 2 +
    // 1.5 = 3.5, 2 - 10 = -8 becomes 0.5, and 2 + 10 = 12 becomes 5.
    const Case cases[] = {
        {"absolute above the range", 1.0f, false, 7.0f, 5.0f}, {"absolute below the range", 1.0f, false, 0.1f, 0.5f},
        {"absolute inside", 1.0f, false, 3.0f, 3.0f},          {"relative below the range", 2.0f, true, -10.0f, 0.5f},
        {"relative above the range", 2.0f, true, 10.0f, 5.0f}, {"relative inside", 2.0f, true, 1.5f, 3.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from a tween at rest, so no movement is left over from the case before.
        TweenInit(Level->Zoom, c.StartTarget);
        Level->ChangeZoom(c.Relative, 20, c.Value, 0);
        EXPECT_NEAR(Level->Zoom.To, c.Target, 0.0001f);
        EXPECT_EQ(Level->Zoom.From, c.StartTarget);
        float previous = Level->Zoom.Current;
        // As many steps as the change was given, so the tween has to arrive exactly when the loop
        // ends.
        for (int32_t step = 0; step < 20; step++) {
            TweenStep(Level->Zoom);
            // Eased without overshoot: every step moves toward the target.
            EXPECT_LE(std::abs(c.Target - Level->Zoom.Current), std::abs(c.Target - previous) + 0.0001f);
            previous = Level->Zoom.Current;
        }
        EXPECT_NEAR(Level->Zoom.Current, c.Target, 0.0001f);
    }
}

TEST_F(LevelRenderTest, ViewportTakesTheRenderSizeAndCentresTheDisplayInTheSettingsSize) {
    test::TempFolder folder("level-render-viewport");
    ASSERT_FALSE(folder.Path().empty());
    FakeDisplayEnumerator displays;
    // The settings get a temporary folder and a fake list of displays, so the result does not
    // depend on the machine running the test.
    TSetup settings(folder.Path().string(), displays);
    settings.ResolutionX = 1024;
    settings.ResolutionY = 768;
    wx::Setup = &settings;
    std::vector<std::string> panels;
    // Collects the bounds as text, so that both calls and their order can be compared in one check
    // at the end.
    TLevel::FrameHooks.SetRenderPanelBounds = [&](int32_t left, int32_t top, int32_t width, int32_t height) {
        panels.push_back(std::to_string(left) + "," + std::to_string(top) + " " + std::to_string(width) + "x" +
                         std::to_string(height));
    };
    // The first pair is the render size and the second the camera's viewport. They differ on
    // purpose, so a mix-up of the two would show.
    Level->SetViewport(800, 601, 640, 480);
    EXPECT_EQ(Level->Camera.ViewportWidth, 640.0f);
    EXPECT_EQ(Level->Camera.ViewportHeight, 480.0f);
    EXPECT_EQ(Level->ScreenWidth, 800);
    EXPECT_EQ(Level->ScreenHeight, 601);
    // (1024 - 800) / 2 = 112.
    EXPECT_EQ(Level->ViewportX, 112);
    // (768 - 601) / 2 = 83.5, toward zero.
    EXPECT_EQ(Level->ViewportY, 83);
    Level->SetViewport(1030, 768, 1030, 768);
    // (1024 - 1030) / 2 = -3: a display wider than the settings size hangs over equally on both
    // sides and is not clamped to 0.
    EXPECT_EQ(Level->ViewportX, -3);
    EXPECT_EQ(panels, (std::vector<std::string>{"112,83 800x601", "-3,0 1030x768"}));
}

// ---- The frame ----

// The device's view line for a rectangle, as SetView2D logs it (no level: no rotation).
std::string ViewLine(const TMyRect& rect) {
    // Uses a renderer and device of its own, so asking for a line leaves the fixture's log alone.
    // The text comes from the same SetView2D code and therefore matches a logged line character
    // for character.
    TMDX mdx;
    auto device = std::make_unique<RecordingDevice>();
    RecordingDevice* recording = device.get();
    mdx.SetDevice(std::move(device));
    EXPECT_EQ(mdx.CreateDevice(64, 64, nullptr), MdxOk);
    // Creating the device can log lines too, so they are dropped before the view is set.
    recording->ClearLog();
    mdx.SetView2D(false, rect.Left, rect.Top, rect.Right, rect.Bottom);
    for (const std::string& line : recording->Log()) {
        if (line.starts_with("SetTransform 2 ")) {
            return line;
        }
    }
    ADD_FAILURE() << "no view line";
    return {};
}

class FrameOrderTest : public LevelRenderTest {
protected:
    void SetUp() override {
        LevelRenderTest::SetUp();
        SetViewport(320, 240);
        LoadLayers(-1, {0.5f, 1.0f});
        // Sky and fog at depths of their own, the fog in the main layer.
        Level->Sky->SetParameters(0.3f, 60.0f, 60.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        // The fog's depth of 0.8 differs from the 0.3 of the sky and the 0.5 and 1 of the layers.
        // Each of them therefore sets a view of its own that can be recognised in the log.
        Level->Fog->SetParameters(true, 0.8f, 60.0f, 60.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        Level->Fog->Shown = 1;
        Level->Fog->Layer = 0;
        Level->Camera.Centre = {400.0f, 300.0f};
        Level->Camera.Zoom = 2.0f;
        // The layers keep their view rectangles from here, and the tests read them, so the camera
        // has to be final before this call.
        Level->UpdateView();
    }

    // Where each of the lines appears, searching on from the previous one; -1 once one is missing.
    std::vector<int32_t> PositionsInOrder(const std::vector<std::string>& lines) const {
        std::vector<int32_t> positions;
        auto from = Device->Log().begin();
        for (const std::string& line : lines) {
            const auto at = std::find(from, Device->Log().end(), line);
            if (at == Device->Log().end()) {
                positions.push_back(-1);
                return positions;
            }
            positions.push_back(static_cast<int32_t>(at - Device->Log().begin()));
            // Searching on behind the match lets the same line be asked for twice: the second
            // request needs a second entry in the log.
            from = at + 1;
        }
        return positions;
    }
};

TEST_F(FrameOrderTest, SkyThenEveryLayerWithTheFogInItsLayerThenTheMainLayerThenThePauseVeilMenuAndFade) {
    std::vector<std::string> calls;
    int32_t menuAt = -1;
    // Answers that the game is paused, so the frame includes the pause veil. The call is noted to
    // show that the question comes before the menu.
    TLevel::FrameHooks.Paused = [&] {
        calls.push_back("paused");
        return true;
    };
    TLevel::FrameHooks.DrawMenu = [&] {
        calls.push_back("menu");
        // The length of the log is the index of the next line to be written, so anything logged
        // earlier has a smaller index.
        menuAt = static_cast<int32_t>(Device->Log().size());
    };
    Device->ClearLog();
    Level->RenderFrame(true);

    const std::string sky = ViewLine(Level->Sky->ComputeView());
    const std::string far = ViewLine(Level->Layers->GetLayer(-1)->ViewRect);
    const std::string main = ViewLine(Level->MainLayer()->ViewRect);
    const std::string fog = ViewLine(Level->Fog->ComputeView());
    // If two of these views were equal, the search could take one for the other and the order
    // would prove nothing.
    ASSERT_NE(sky, far);
    ASSERT_NE(fog, main);
    // The main layer is drawn, the fog last in it, and then the main layer becomes current again.
    const std::vector<int32_t> positions = PositionsInOrder({sky, far, main, fog, main});
    // The search stops at the first line it cannot find, so a shorter list means that an earlier
    // line was already missing.
    ASSERT_EQ(positions.size(), 5u);
    EXPECT_NE(positions.back(), -1) << "sky, far layer, main layer, fog, main layer not in this order";
    EXPECT_EQ(calls, (std::vector<std::string>{"paused", "menu"}));
    // The menu is drawn after the return to the main layer and so lies over the whole world.
    EXPECT_GT(menuAt, positions.back());

    // Without the menu flag the menu is not drawn.
    calls.clear();
    Level->RenderFrame(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"paused"}));
}

TEST_F(FrameOrderTest, ALayerOfAnotherDepthIsNotDrawnWithTheBackgroundOptionOff) {
    test::TempFolder folder("level-render-background");
    ASSERT_FALSE(folder.Path().empty());
    FakeDisplayEnumerator displays;
    TSetup settings(folder.Path().string(), displays);
    settings.ResolutionX = 320;
    settings.ResolutionY = 240;
    // The level reads the background option through this global. TearDown puts the old pointer
    // back, because this object ends with the test.
    wx::Setup = &settings;
    const std::string far = ViewLine(Level->Layers->GetLayer(-1)->ViewRect);
    const std::string main = ViewLine(Level->MainLayer()->ViewRect);
    for (const bool background : {true, false}) {
        SCOPED_TRACE(background);
        settings.Background = background;
        Device->ClearLog();
        Level->RenderFrame(false);
        // The far layer sets its view once in a frame, or not at all with the option off.
        EXPECT_EQ(std::count(Device->Log().begin(), Device->Log().end(), far), background ? 1 : 0);
        // The main layer's view can appear more than once, since it is set again after the fog.
        // The check therefore asks for at least one.
        EXPECT_GE(std::count(Device->Log().begin(), Device->Log().end(), main), 1);
    }
}

// ---- The loading screen and the splash ----

TEST_F(LevelRenderTest, LoadingScreenIsDrawnAtMostEvery50MsUnlessImmediateAndAfterTheClockWentBack) {
    SetViewport(640, 480);
    uint32_t now = 10000;
    // The lambda reads the variable by reference, so each case sets the clock simply by changing
    // it.
    TLevel::FrameHooks.TickCount = [&] { return now; };
    struct Case {
        uint32_t Time;
        bool Immediate;
        bool Drawn;
    };
    // The limit counts from the last drawn frame. The immediate one at 10060 restarts it, so 10070
    // is just 10 ms later and is skipped. A jump back to 9000 draws at once, and 9049 is 49 ms
    // after that.
    const Case cases[] = {
        {10000, false, true}, {10030, false, false}, {10049, false, false}, {10050, false, true},
        {10060, true, true},  {10070, false, false}, {9000, false, true},   {9049, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Time);
        now = c.Time;
        Device->ClearLog();
        Level->DrawLoadingScreen(0, 1.0f, c.Immediate);
        EXPECT_EQ(CountLines("Present"), c.Drawn ? 1 : 0);
    }
    // A 640-pixel view lays out on 800 x (480 x 1.25).
    ExpectRect(VisibleRect, {0.0f, 0.0f, 800.0f, 600.0f});
    // The skipped call at 9049 did not move the time of the last drawing.
    EXPECT_EQ(Level->LoadingDrawTime, 9000u);
}

TEST_F(LevelRenderTest, LoadingScreenIconCyclesThroughTwelveFramesAndWideViewsKeepTheirSize) {
    SetViewport(1024, 600);
    for (int32_t i = 0; i < 13; i++) {
        // Drawn as immediate, so the 50 ms limit drops none of the 13 calls and the icon moves on
        // each time.
        Level->DrawLoadingScreen(0, 0.5f, true);
    }
    // Frames 0 to 11 are used up after twelve draws, and the thirteenth leaves the counter at 1
    // again.
    EXPECT_EQ(Level->LoadingIconFrame, 1);
    // A view 1024 wide is not laid out on 800 units like the 640 one, but keeps its own size.
    ExpectRect(VisibleRect, {0.0f, 0.0f, 1024.0f, 600.0f});
}

class DemoDataTest : public LevelRenderTest {
protected:
    void SetUp() override {
        LevelRenderTest::SetUp();
        // The archives and textures below come from the demo folder, so the setup stops here if it
        // could not be written.
        ASSERT_TRUE(test::DemoDataWritten()) << "the demo data tool failed";
        const fs::path& root = test::DemoDataRoot();
        Archives = std::make_unique<TMassFile>(root.string());
        // The level's loading code finds the archives and the texture library through globals. The
        // fixture owns both objects and takes the globals back in TearDown.
        MassFile = Archives.get();
        Lib = std::make_unique<TTexLib>(MDX, Archives->DataRoot());
        SavedTexLib = TexLib;
        TexLib = Lib.get();
    }

    void TearDown() override {
        // The level goes before the texture library whose textures it uses, and the library before
        // the base class drops the device.
        Level.reset();
        TexLib = SavedTexLib;
        Lib.reset();
        MassFile = nullptr;
        LevelRenderTest::TearDown();
    }

    // One character of the demo figures at the point.
    void AddCharacter(float x, float y) {
        datagen::CharacterRecord character;
        character.SpawnX = x;
        character.SpawnY = y;
        datagen::TypedWriter writer;
        // A section with a single record, read through the same call that reads a level's
        // characters.
        datagen::WriteCharacterSection(writer, std::vector<datagen::CharacterRecord>{character});
        TMassFileStream characters("characters", writer.Take());
        ASSERT_TRUE(Level->Wobbixs->ReadFromLevel(characters));
        ASSERT_EQ(Level->Wobbixs->Count(), 1);
        // A character without any parts would draw nothing, and the drawing tests would then have
        // nothing to see.
        ASSERT_GT(Level->Wobbixs->At(0)->Count, 0);
    }

    std::unique_ptr<TMassFile> Archives;
    std::unique_ptr<TTexLib> Lib;
    TTexLib* SavedTexLib = nullptr;
};

TEST_F(DemoDataTest, SplashFadesInHoldsAndFadesOutInSixtyTwoFramesAndAMissingPictureShowsNothing) {
    SetViewport(320, 240);
    std::vector<uint32_t> waits;
    // Notes the wait instead of sleeping, so a splash of almost five seconds (62 x 20 + 3000 + 500
    // = 4740 ms) takes no real time.
    TLevel::FrameHooks.Sleep = [&](uint32_t milliseconds) { waits.push_back(milliseconds); };
    int32_t fits = 0;
    TLevel::FrameHooks.FitMenuToScreen = [&] { fits++; };
    ASSERT_NE(TexLib->GetTexture("TourMenu\\splash_dia.png"), nullptr);
    Device->ClearLog();
    Level->ShowSplash("TourMenu\\splash_dia.png", true);
    EXPECT_EQ(CountLines("Present"), 62);
    EXPECT_EQ(fits, 1);
    // 20 ms between the frames, the hold after the 31st, the pause at the end.
    ASSERT_EQ(waits.size(), 64u);
    EXPECT_EQ(std::count(waits.begin(), waits.end(), 20u), 62);
    // Waits 0 to 30 follow the 31 frames of the fade in. The hold is number 31, the fade out takes
    // 32 to 62, and the closing pause is number 63.
    EXPECT_EQ(waits[31], 3000u);
    EXPECT_EQ(waits.back(), 500u);

    waits.clear();
    Device->ClearLog();
    Level->ShowSplash("TourMenu\\no such picture.png", true);
    // Without its picture the splash returns before the first frame, so the player does not sit
    // through the pauses either.
    EXPECT_EQ(CountLines("Present"), 0);
    EXPECT_TRUE(waits.empty());
}

TEST_F(DemoDataTest, ACharacterIsDrawnWithinTheLayerItBelongsTo) {
    SetViewport(320, 240);
    LoadLayers(-1, {0.5f, 1.0f});
    AddCharacter(400.0f, 300.0f);
    // An ASSERT inside a helper leaves just that helper, so the test has to ask whether it failed
    // before using the character.
    ASSERT_FALSE(HasFatalFailure());
    // The camera looks straight at the spot where the character was put, so it cannot be left out
    // for being off the screen.
    Level->Camera.Centre = {400.0f, 300.0f};
    Level->Camera.Zoom = 2.0f;
    Level->UpdateView();
    const std::string far = ViewLine(Level->Layers->GetLayer(-1)->ViewRect);
    const std::string main = ViewLine(Level->MainLayer()->ViewRect);
    // The draws between the first view line of each layer and the next one.
    const auto drawsAfter = [&](const std::string& view, const std::string& next) {
        const auto& log = Device->Log();
        auto from = std::find(log.begin(), log.end(), view);
        // If the next view does not follow, the search ends at the end of the log and the count
        // runs that far. This happens for the main layer, after which the far one does not come
        // again.
        const auto to = std::find(from, log.end(), next);
        return std::count_if(from, to, [](const std::string& line) { return line.starts_with("Draw"); });
    };
    for (const int32_t layer : {0, -1}) {
        SCOPED_TRACE(layer);
        // Just the character's layer changes between the two frames, so the draws have to move
        // from one layer's span to the other.
        Level->Wobbixs->At(0)->RenderLayer = layer;
        Device->ClearLog();
        Level->RenderFrame(false);
        // Nothing else of the level is drawn in the layers.
        EXPECT_EQ(drawsAfter(far, main) > 0, layer == -1);
        EXPECT_EQ(drawsAfter(main, far) > 0, layer == 0);
    }
}

// The four corners written into the position-colour-texture slot by the last quad: x, y, u, v each.
std::vector<std::array<float, 4>> QuadCorners() {
    const TMDX_VertexBuffer* holder = MDX.DynamicHolder(6);
    const uint32_t format = TMDX::SlotFormat(6);
    const uint32_t size = TMDX::VertexSize(format);
    std::vector<std::array<float, 4>> corners;
    // Gives an empty list if nothing was written or there is less than one quad. The comparison in
    // the test then fails instead of reading past the end.
    if (holder == nullptr || holder->Buffer == nullptr || holder->Buffer->Contents().size() < 4 * size) {
        return corners;
    }
    const uint8_t* data = holder->Buffer->Contents().data();
    for (uint32_t i = 0; i < 4; i++) {
        std::array<float, 4> corner{};
        // Eight bytes are two floats: the position is at the start of the vertex, and the texture
        // coordinates lie at an offset that depends on the format.
        std::memcpy(&corner[0], data + i * size, 8);
        std::memcpy(&corner[2], data + i * size + static_cast<uint32_t>(GfxTexCoordOffset(format, 0)), 8);
        corners.push_back(corner);
    }
    return corners;
}

TEST_F(DemoDataTest, ScreenQuadsAreSizedPlacedRoundedAndCroppedFromTheTexture) {
    TMyTexture* texture = TexLib->GetTexture("TourMenu\\splash_dia.png");
    ASSERT_NE(texture, nullptr);
    // The used size and the frame corners are read from the texture right below, so it has to be
    // loaded first.
    ASSERT_TRUE(texture->Load());
    const auto w = static_cast<float>(texture->UsedWidth);
    const auto h = static_cast<float>(texture->UsedHeight);
    // Corner 1 is the top right and corner 2 the bottom right, so these are the ends of the used
    // part. They are read from the texture because the picture need not fill it up to 1.
    const float u = texture->Frame.Corners[1].X;
    const float v = texture->Frame.Corners[2].Y;

    // Size rounded, centred by half of it rounded, moved, and every corner on a whole pixel.
    Level->DrawSprite(texture, {100.4f, 50.6f}, 0.5f, 0.25f, 0.0f, 0xFFFFFFFFu, true, false);
    const float sw = std::nearbyint(w * 0.5f);
    const float sh = std::nearbyint(h * 0.25f);
    // With a picture 200 wide, for example, the sprite is 100 wide and half of it 50, and 100.4 -
    // 50 = 50.4 lands on 50. Rounding at each stage keeps all corners on whole pixels.
    const float left = std::nearbyint(100.4f - std::nearbyint(sw / 2.0f));
    const float top = std::nearbyint(50.6f - std::nearbyint(sh / 2.0f));
    EXPECT_EQ(QuadCorners(), (std::vector<std::array<float, 4>>{{left, top, 0.0f, 0.0f},
                                                                {left + sw, top, u, 0.0f},
                                                                {left + sw, top + sh, u, v},
                                                                {left, top + sh, 0.0f, v}}));

    // A part of the width with the texture cut to match, placed as the whole texture would be.
    Level->DrawSpriteRotated(texture, {10.0f, 20.0f}, 1.0f, 1.0f, 0.0f, 0xFFFFFFFFu, false, 25.0f);
    // The 25 passed above is a percentage of the width. Size and texture coordinate are cut by the
    // same quarter, so the picture is cropped and not squeezed.
    const float part = std::nearbyint(w * 0.25f);
    EXPECT_EQ(QuadCorners(), (std::vector<std::array<float, 4>>{{10.0f, 20.0f, 0.0f, 0.0f},
                                                                {10.0f + part, 20.0f, u * 0.25f, 0.0f},
                                                                {10.0f + part, 20.0f + h, u * 0.25f, v},
                                                                {10.0f, 20.0f + h, 0.0f, v}}));

    // No texture: nothing is drawn.
    Device->ClearLog();
    Level->DrawSprite(nullptr, {0.0f, 0.0f}, 1.0f, 1.0f, 0.0f, 0xFFFFFFFFu, false, false);
    Level->DrawSpriteLit(nullptr, {0.0f, 0.0f}, 1.0f, 1.0f, 0.0f, 0xFFFFFFFFu, 0, 4, false, false);
    EXPECT_EQ(CountLines("Draw"), 0);
}

// ---- One GL frame ----

// The renderer's frame: the level follows nobody, and its camera stays on the fixed centre.
class TestFrame final : public TFrameDrawer {
public:
    explicit TestFrame(TLevel& level) : Level(level) {}
    bool HasLevel() const override { return true; }
    void FollowPlayer(int32_t player) override { Level.FollowPlayer(player); }
    void RenderLevel(bool drawMenu) override { Level.RenderFrame(drawMenu); }

private:
    // A plain reference, so the renderer must let go of this drawer before the level is destroyed.
    TLevel& Level;
};

// The solid world with one character on the floor, left of the bowl, drawn in one GL frame after dress has
// had its go at the character: the frame's pixels, or empty with why set when no GL context can be made.
class SolidWorldFrameTest : public DemoDataTest {
protected:
    static constexpr int32_t Width = 320;
    static constexpr int32_t Height = 180;

    // The dress callback gets the loaded character once, before the frame is drawn. It does not
    // run when there is no GL context, so what it reports counts only if why is empty.
    std::vector<uint8_t> DrawFrame(const std::function<void(TWobbix&)>& dress, std::string& why) {
        // The recording device of the fixture gives way to a GL one.
        Level.reset();
        Lib.reset();
        TexLib = nullptr;
        // This ends the recording device, so the fixture's Device pointer must not be read after a
        // call to DrawFrame.
        MDX.SetDevice(nullptr);
        App window;
        why = test::OpenGlFrame(window, MDX, Width, Height, "level frame");
        if (!why.empty()) {
            return {};
        }
        // The texture library is made anew because the old one belonged to the recording device.
        // The level is built after it, once the global points at the new one.
        Lib = std::make_unique<TTexLib>(MDX, Archives->DataRoot());
        TexLib = Lib.get();
        Level = std::make_unique<TLevel>();
        int32_t kind = 0;
        // The object is placed at (800, 450), the same point as the fixed camera centre, so it
        // sits in the middle of the picture.
        EXPECT_TRUE(Level->LoadObjectFile("Demo\\solid_world.gms", kind, 800.0f, 450.0f));
        LoadLayers(-1, {0.5f, 1.0f});
        for (const auto& object : Level->SplineObjs) {
            object->Meshes->BuildCells(false);
        }
        AddCharacter(300.0f, 700.0f);
        // The helpers' ASSERTs leave just the helper. Without this check, a character that failed
        // to load would be fetched with At(0) below.
        if (HasFatalFailure()) {
            return {};
        }
        dress(*Level->Wobbixs->At(0));
        Level->FixedCamera = true;
        Level->FixedCameraCentre = {800.0f, 450.0f};
        Level->SetViewport(Width, Height, Width, Height);
        MDX.SetViewport(0, 0, Width, Height);

        TestFrame frame(*Level);
        MDX.SetFrameDrawer(&frame);
        MDX.RenderFrame();
        // The drawer is a local object that refers to the level, so the renderer gives it up right
        // after the one frame.
        MDX.SetFrameDrawer(nullptr);
        // The pixels have to be read while the device that drew them still exists.
        std::vector<uint8_t> rgba = test::ReadFrame(MDX, Width, Height);
        // Level, textures and device are taken down in this order before the local window closes,
        // as the GL device depends on it. TearDown then finds the pointers already empty.
        Level.reset();
        Lib.reset();
        TexLib = nullptr;
        MDX.SetDevice(nullptr);
        return rgba;
    }
};

TEST_F(SolidWorldFrameTest, FrameOfTheSolidWorldMatchesTheStoredPictureWithinTwoLevelsPerChannel) {
    std::string why;
    const std::vector<uint8_t> rgba = DrawFrame([](TWobbix&) {}, why);
    if (!why.empty()) {
        GTEST_SKIP() << why;
    }
    // Asks for failures of both kinds, since the object file is checked with an EXPECT that does
    // not stop DrawFrame.
    ASSERT_FALSE(HasFailure());
    test::ExpectFrameMatchesStored(rgba, Width, Height, "tests/level/golden/level_frame.png", 2);
}

// A character winking (the demo's idle face 48) with a message over it: the face frame's expression of the
// character's own colour in place of its skin, and the text centred above it in the level's font.
TEST_F(SolidWorldFrameTest, AWinkingCharacterWithAMessageMatchesTheStoredPicture) {
    std::string why;
    bool played = false;
    const std::vector<uint8_t> rgba = DrawFrame(
        [&](TWobbix& character) {
            played = character.PlayFace(48, true, 0, true);
            character.ShowMessage(u"Hi!");
            // No play step runs in this test, so the mesh has to be brought up to the new face by
            // hand before the frame is drawn.
            character.UpdateMesh();
        },
        why);
    if (!why.empty()) {
        GTEST_SKIP() << why;
    }
    ASSERT_FALSE(HasFailure());
    // Checked after the skip, because without a GL context the callback did not run and the flag
    // would still be false.
    EXPECT_TRUE(played);
    test::ExpectFrameMatchesStored(rgba, Width, Height, "tests/level/golden/face_frame.png", 2);
}

} // namespace
} // namespace wx
