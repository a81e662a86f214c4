// A level of the demo data drawn headless, the device reset under it, and the level drawn again: the reset
// releases every buffer and texture, makes the device again on the same window and brings back what the
// level had, through the texture registry and the mesh registry. Skipped when no OpenGL context can be
// made here.

#include "core/main_form.h"
#include "core/mass_file.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "media/mdx.h"
#include "media/mesh.h"
#include "media/tex_lib.h"
#include "platform/app.h"
#include "support/demo_data.h"
#include "support/gl_frame.h"
#include "support/subprocess.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace wx {
namespace {

namespace fs = std::filesystem;

constexpr int32_t Width = 160;
constexpr int32_t Height = 120;

// The level as the renderer draws it in the game: the sky's gradient behind the level's own frame.
class LevelFrame final : public TFrameDrawer {
public:
    explicit LevelFrame(TLevel& level) : Level(level) {}
    bool HasLevel() const override { return true; }
    void DrawSkyGradient() override { Level.Sky->DrawGradient(); }
    void FollowPlayer(int32_t) override { Level.SetCameraTarget(Level.FirstCharacter()); }
    void RenderLevel(bool drawMenu) override { Level.RenderFrame(drawMenu); }

private:
    TLevel& Level;
};

// Every texture and detail copy of the registry that has a device texture, by name and scale.
std::set<std::string> LoadedTextures(TTexLib& textures) {
    std::set<std::string> loaded;
    for (int32_t i = 0; i < textures.Count(); ++i) {
        TMyTexture& texture = *textures.GetItem(i);
        if (texture.IsLoaded()) {
            loaded.insert(texture.Name);
        }
        for (const std::unique_ptr<TMyTexture>& copy : texture.Copies) {
            if (copy != nullptr && copy->IsLoaded()) {
                loaded.insert(copy->Name + " at " + std::to_string(copy->Scale));
            }
        }
    }
    return loaded;
}

class DeviceResetTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::DemoDataWritten()) << "the demo data tool failed";
        const fs::path& root = test::DemoDataRoot();
        Archives = std::make_unique<TMassFile>(root.string());
        MassFile = Archives.get();
        LobbySettings = &Lobby;
        MatchSettings = &Match;
        // A swap of levels still queued would cover the frame.
        MainLoopCommand = 0;
        if (const std::string why = test::OpenGlFrame(Window, MDX, Width, Height, "device reset"); !why.empty()) {
            GTEST_SKIP() << why;
        }
        Textures = std::make_unique<TTexLib>(MDX, Archives->DataRoot());
        TexLib = Textures.get();
        Users = std::make_unique<TMediaResourceUsers>(*Textures, AllMeshes());
        MDX.SetResourceUsers(Users.get());
    }

    void TearDown() override {
        // The level's meshes and the textures go before the device, the device while its window exists.
        MDX.SetFrameDrawer(nullptr);
        MDX.SetResourceUsers(nullptr);
        Level.reset();
        TexLib = nullptr;
        Users.reset();
        Textures.reset();
        MDX.SetDevice(nullptr);
        LobbySettings = nullptr;
        MatchSettings = nullptr;
        MassFile = nullptr;
        MainLoopCommand = 0;
    }

    std::vector<uint8_t> DrawFrame() {
        MDX.SetViewport(0, 0, Width, Height);
        MDX.RenderFrame();
        return test::ReadFrame(MDX, Width, Height);
    }

    std::unique_ptr<TMassFile> Archives;
    TGameSettings Lobby;
    TGameSettings Match;
    App Window;
    std::unique_ptr<TTexLib> Textures;
    std::unique_ptr<TMediaResourceUsers> Users;
    std::unique_ptr<TLevel> Level;
};

TEST_F(DeviceResetTest, ADemoLevelDrawsTheSameFrameWithTheSameTexturesAfterTheDeviceIsReset) {
    Level = std::make_unique<TLevel>();
    ASSERT_TRUE(Level->LoadFromFile(Archives->DataRoot() + "Levels\\KOS1_Granon.map", 0));
    LevelFrame frame(*Level);
    MDX.SetFrameDrawer(&frame);
    Level->SetViewport(Width, Height, Width, Height);

    // The sky's gradient is drawn as the view begins, before the camera follows the character: from the
    // second frame on it shows the character's place.
    DrawFrame();
    const std::vector<uint8_t> before = DrawFrame();
    const std::set<std::string> loadedBefore = LoadedTextures(*Textures);
    ASSERT_FALSE(HasFailure());
    // A frame worth comparing: no one colour (the sky's at the top left) covers half of it, and textures
    // were drawn.
    const uint32_t corner = static_cast<uint32_t>(before[0]) << 16 | static_cast<uint32_t>(before[1]) << 8 | before[2];
    EXPECT_LT(test::CountPixels(before, corner), Width * Height / 2);
    EXPECT_GT(loadedBefore.size(), 10u);

    ASSERT_EQ(MDX.ResetDevice(Width, Height, Window.NativeWindow()), MdxOk);
    EXPECT_EQ(LoadedTextures(*Textures), loadedBefore);
    const std::vector<uint8_t> after = DrawFrame();
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(after == before) << "the frame after the reset differs from the one before it";
}

} // namespace
} // namespace wx
