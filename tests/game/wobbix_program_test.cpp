// The running game, as its composition root builds it: what a player sees and what the keys do.

#include "core/declars.h"
#include "game/menu.h"
#include "media/tex_lib.h"
#include "media/wob_font.h"
#include "platform/keyboard.h"
#include "program_fixture.h"
#include "world/particle_paths.h"

#include <gtest/gtest.h>

namespace wx {
namespace {

using test::DistinctColours;
using test::ProgramFixture;

constexpr int32_t WindowWidth = 800;
constexpr int32_t WindowHeight = 600;

class GameProgram : public ProgramFixture {
protected:
    // The names of the textures of the registry that are loaded on the device.
    static std::vector<std::string> LoadedTextures() {
        std::vector<std::string> names;
        for (int32_t index = 0; index < TexLib->Count(); ++index) {
            TMyTexture* texture = TexLib->GetItem(index);
            if (texture->IsLoaded()) {
                names.push_back(texture->Name);
            }
        }
        return names;
    }
};

TEST_F(GameProgram, AFirstStartAsksItsTwoQuestionsAndThenShowsTheLogoLevelInAWindowOf800By600) {
    Start(true);
    KeepPixels = true;
    ASSERT_TRUE(RunToLevelStep("LOGO", 50));
    EXPECT_EQ(LastFrame.Width, WindowWidth);
    EXPECT_EQ(LastFrame.Height, WindowHeight);
    EXPECT_GT(DistinctColours(LastFrame.Rgba, 200), 100) << "the frame is not drawn";
    // The device draws into the whole window, not into a corner of it.
    EXPECT_EQ(MDX.StoredViewport().Width, static_cast<float>(WindowWidth));
    EXPECT_EQ(MDX.StoredViewport().Height, static_cast<float>(WindowHeight));
    EXPECT_FALSE(wx::Setup->UnblockMessage);
    EXPECT_FALSE(wx::Setup->FullScreen);
}

TEST_F(GameProgram, TheGameMakesTheTextureRegistryAndTheLevelsFindTheirTexturesInIt) {
    Start();
    ASSERT_TRUE(RunToLevelStep("LOGO", 5));
    ASSERT_NE(TexLib, nullptr);
    EXPECT_GT(LoadedTextures().size(), 3u) << "the logo level's frame loaded no textures";
}

TEST_F(GameProgram, TheStartUpMakesThePathTablesTheDropsWalk) {
    DirectionTables = {};
    ScaleTables = {};
    Start();
    ASSERT_TRUE(RunToLevelStep("LOGO", 1));
    for (int32_t table = 1; table <= DirectionTableCount; ++table) {
        EXPECT_GT(DirectionTables[static_cast<size_t>(table)].MarkCount(), 0) << "direction table " << table;
    }
    for (int32_t table = 1; table <= ScaleTableCount; ++table) {
        EXPECT_NE(ScaleTables[static_cast<size_t>(table)].Entries[0][0], 0.0f) << "scale table " << table;
    }
}

// A resize makes the device anew (its textures and buffers with it), and so does a switch of the display
// mode: the frames afterwards are whole and of the new size, every texture that was loaded is loaded again,
// and once the window has its old size again the frame of a step is the frame of the same step in a run that
// never changed the window.
TEST_F(GameProgram, AfterAResizeAndADisplaySwitchTheFramesAreWholeWithEveryTextureBack) {
    constexpr int32_t Compared = 260;
    Start();
    ASSERT_TRUE(RunToLevelStep("LOGO", Compared - 1));
    KeepPixels = true;
    ASSERT_TRUE(RunToLevelStep("LOGO", Compared));
    ASSERT_EQ(LastFrame.Tick, Compared);
    const test::TPresentedFrame undisturbed = LastFrame;
    const std::vector<std::string> undisturbedTextures = LoadedTextures();
    KeepPixels = false;
    Program.reset();

    Start();
    ASSERT_TRUE(RunToLevelStep("LOGO", 100));
    Program->Application().SetClientSize(1024, 768);
    KeepPixels = true;
    ASSERT_TRUE(RunToLevelStep("LOGO", 110));
    EXPECT_EQ(LastFrame.Width, 1024);
    EXPECT_EQ(LastFrame.Height, 768);
    EXPECT_EQ(MDX.StoredViewport().Width, 1024.0f);
    EXPECT_GT(DistinctColours(LastFrame.Rgba, 200), 100) << "the frame after the resize is not drawn";
    EXPECT_EQ(LoadedTextures(), undisturbedTextures);
    KeepPixels = false;

    // The windowed mode's switch gives the window its 800 x 600 again and makes the device anew.
    MainLoopCommand = CommandWindowed;
    ASSERT_TRUE(RunToLevelStep("LOGO", Compared - 1));
    KeepPixels = true;
    ASSERT_TRUE(RunToLevelStep("LOGO", Compared));
    ASSERT_EQ(LastFrame.Tick, Compared);
    EXPECT_EQ(LastFrame.Width, WindowWidth);
    EXPECT_EQ(LastFrame.Height, WindowHeight);
    // The switch settles the cameras anew, which may move the picture by a fraction of a pixel: a few pixels
    // on edges change by a shade, nothing more.
    EXPECT_LT(test::DifferingPixels(LastFrame, undisturbed, 2), WindowWidth * WindowHeight / 1000);
    EXPECT_EQ(LoadedTextures(), undisturbedTextures);
}

TEST_F(GameProgram, EscapeSkipsTheLogoOnlyAfterItsFirstTwentySteps) {
    Start();
    ASSERT_TRUE(RunToLevelStep("LOGO", 10));
    Program->MainForm().FormKeyDown(VkEscape, 0);
    ASSERT_TRUE(RunToLevelStep("LOGO", 20));
    EXPECT_FALSE(CurrentLevel->Fade.Active) << "an early Escape skipped the logo";

    ASSERT_TRUE(RunToLevelStep("LOGO", 30));
    Program->MainForm().FormKeyDown(VkEscape, 0);
    Program->MainForm().FormKeyUp(VkEscape, 0);
    // The skip fades to the menu's background level within its fade, long before the logo would end.
    EXPECT_TRUE(RunUntil([] { return CurrentLevel != nullptr && CurrentLevel->Key == "KOS1_GRANON"; }, 200));
}

// The menu's background level has clouds, whose sheet the lower details draw from a coarser copy.
TEST_F(GameProgram, F1ChangesTheDetailOfTheLevelOnScreenAndKeepsItInTheSettings) {
    Start();
    ASSERT_TRUE(RunToLevelStep("LOGO", 25));
    Program->MainForm().FormKeyDown(VkEscape, 0);
    ASSERT_TRUE(RunToLevelStep("KOS1_GRANON", 49));
    KeepPixels = true;
    ASSERT_TRUE(RunToLevelStep("KOS1_GRANON", 50));
    const test::TPresentedFrame before = LastFrame;
    const int32_t details = wx::Setup->Details;
    const float scale = CurrentLevel->DetailScale;
    Program->MainForm().FormKeyDown(VkF1, 0);
    Program->MainForm().FormKeyDown(VkF1, 0);
    EXPECT_EQ(wx::Setup->Details, (details + 2) % 3);
    EXPECT_LT(CurrentLevel->DetailScale, scale);
    // The same step drawn again, as the main loop draws it: only the detail differs.
    CurrentRandom().RandSeed = 100;
    Program->Parts().RenderFrame();
    EXPECT_GT(test::DifferingPixels(LastFrame, before, 4), WindowWidth * WindowHeight / 100);
}

TEST_F(GameProgram, ANameEntryTakesTheCharactersOfTheLevelFontAndNoOthers) {
    Start();
    ASSERT_TRUE(RunToLevelStep("LOGO", 5));
    ASSERT_NE(WobFont, nullptr);
    ASSERT_TRUE(WobFont->HasChar(u'W'));
    CurrentLevel->NameEntry = true;
    CurrentLevel->NameMaxLength = 12;
    Program->MainForm().FormKeyPress(u'W');
    Program->MainForm().FormKeyPress(u'x');
    // A character the font has no glyph for is not typed.
    Program->MainForm().FormKeyPress(u'\u4E00');
    EXPECT_EQ(CurrentLevel->TypedText, u"Wx");
    EXPECT_GT(WobFont->TextWidth(CurrentLevel->TypedText), 0.0f);
}

TEST_F(GameProgram, TheMouseOverTheWindowKnowsTheWorldPointUnderIt) {
    Start();
    ASSERT_TRUE(RunToLevelStep("LOGO", 5));
    Program->MainForm().FormMouseMove(0, WindowWidth / 2, WindowHeight / 2);
    ASSERT_TRUE(RunToLevelStep("LOGO", 6));
    const TMyRect view = CurrentLevel->MainLayer()->ViewRect;
    EXPECT_NEAR(GameMouse.LevelPoint.X, (view.Left + view.Right) / 2.0f, 1.0f);
    EXPECT_NEAR(GameMouse.LevelPoint.Y, (view.Top + view.Bottom) / 2.0f, 1.0f);
}

} // namespace
} // namespace wx
