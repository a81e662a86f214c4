// What a level lays over its world besides the display: the logo's fade and its skip, the captions of the
// tutorial and the logo level, the cover of a queued level swap, the match-end flash, the mouse aim and its
// pointer's dots, the sync bits, and the blocking splashes of the demo data.

#include "level/level.h"

#include "core/declars.h"
#include "core/main_form.h"
#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "core/setup.h"
#include "core/texts.h"
#include "datagen/demo_overlay_textures.h"
#include "datagen/scenery_writer.h"
#include "datagen/typed_writer.h"
#include "level/game_settings.h"
#include "media/layers.h"
#include "media/mdx.h"
#include "media/tex_lib.h"
#include "platform/displays.h"
#include "platform/gfx.h"
#include "support/demo_data.h"
#include "support/temp_folder.h"
#include "world/wobbix.h"
#include "world/wobbixs_man.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

// A level on the renderer with a recording device and a main layer, its viewport set like the main form
// sets it.
class LevelOverlayTest : public testing::Test {
protected:
    // The device has to exist before the level, and the visible rectangle is saved before the
    // viewport calls can change it. The layer is written and read back in memory, so no file is
    // needed. Objects and colours are set up only after the layers have been loaded.
    void SetUp() override {
        ResetGlobals();
        auto device = std::make_unique<RecordingDevice>();
        Device = device.get();
        MDX.SetDevice(std::move(device));
        ASSERT_EQ(MDX.CreateDevice(320, 240, nullptr), MdxOk);
        SavedVisible = VisibleRect;
        Level = std::make_unique<TLevel>();
        Level->SetViewport(320, 240, 320, 240);
        MDX.SetViewport(0, 0, 320, 240);
        datagen::LayerSection section{0, {datagen::LayerRecord{}}};
        section.Layers.front().Depth = 1.0f;
        datagen::TypedWriter writer;
        datagen::WriteLayerSection(writer, section);
        TMassFileStream stream("layers", writer.Take());
        ASSERT_TRUE(Level->Layers->LoadFromStream(stream));
        Level->Layers->AssignObjects();
        Level->Layers->ResetColors();
    }

    void TearDown() override {
        // The level goes while the device is still set, so whatever it holds on the device can be
        // released there.
        Level.reset();
        MDX.SetDevice(nullptr);
        VisibleRect = SavedVisible;
        ResetGlobals();
    }

    static void ResetGlobals() {
        CurrentLevel = nullptr;
        CurrentLevelMedia = nullptr;
        MatchSettings = nullptr;
        LobbySettings = nullptr;
        wx::Setup = nullptr;
        LevelHooks = {};
        TLevel::FrameHooks = {};
        MainLoopCommand = 0;
        QuitRequested = false;
        // The caption test changes the steps per tick, and a value left behind would alter the
        // fading in later tests.
        TickSteps = 1;
    }

    // Counts entries of the device's log since it was last cleared, so a caller clears the log
    // first to count a single stretch.
    int32_t Presents() const {
        return static_cast<int32_t>(std::count_if(Device->Log().begin(), Device->Log().end(),
                                                  [](const std::string& l) { return l.starts_with("Present"); }));
    }

    int32_t Draws() const {
        return static_cast<int32_t>(std::count_if(Device->Log().begin(), Device->Log().end(),
                                                  [](const std::string& l) { return l.starts_with("DrawPrimitive"); }));
    }

    // Draws one frame into an empty log. Tests compare the result with that of a plain frame, so
    // they need not know how many draws the scene itself takes.
    int32_t FrameDraws() {
        Device->ClearLog();
        Level->RenderFrame(false);
        return Draws();
    }

    RecordingDevice* Device = nullptr;
    std::unique_ptr<TLevel> Level;
    TMyRect SavedVisible{};
};

// ---- Fades and captions ----

TEST_F(LevelOverlayTest, PressingSkipWhileTheLogosOwnFadeRunsChangesNothing) {
    Level->Key = "LOGO";
    Level->Tick = 830;
    Level->PlayStep();
    ASSERT_TRUE(Level->Fade.Active);
    EXPECT_EQ(Level->Fade.Length, 70);
    EXPECT_EQ(Level->Fade.Command, FadeSwapLevels);
    // One more step moves the fade on, so a skip that started it afresh would show in Step.
    Level->PlayStep();
    const TLevelFade running = Level->Fade;
    Level->SkipLogo();
    EXPECT_EQ(Level->Fade.Step, running.Step);
    EXPECT_EQ(Level->Fade.Length, running.Length);
    EXPECT_EQ(Level->Fade.Command, running.Command);
}

TEST_F(LevelOverlayTest, CaptionsShowInTheirWindowsAndTheLastFadesOutBetweenThemAt30AStep) {
    LanguageTexts[1777] = u"Watch this.";
    LanguageTexts[1789] = u"Well done.";
    struct Case {
        const char* What;
        const char* Key;
        int32_t Tick;
        int32_t StepsThisTick;
        std::u16string Caption;
        int32_t Alpha;
    };
    // The rows share one level and build on each other. Alpha changes by 30 for each step of the
    // tick: 30, then 30 + 90 = 120, then 90 and 60 outside the window. The sixth row rises to 90,
    // and the seventh falls by 90 to 0 while the old caption is kept. The last would reach 270 and
    // stops at 255.
    const Case cases[] = {
        {"the first tutorial window", "TUTORIAL", 100, 1, u"Watch this.", 30},
        {"three steps in one tick", "TUTORIAL", 100, 3, u"Watch this.", 120},
        {"between two windows", "TUTORIAL", 160, 1, u"Watch this.", 90},
        {"still between them", "TUTORIAL", 161, 1, u"Watch this.", 60},
        {"the tutorial, once its script renamed it", "tutorial done...", 3950, 1, u"Well done.", 90},
        {"the tutorial's own last window starts later", "TUTORIAL", 3950, 3, u"Well done.", 0},
        {"the logo level shows the web address", "LOGO", 700, 9, u"www.wobbix.com", 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Level->Key = c.Key;
        Level->Tick = c.Tick;
        TickSteps = c.StepsThisTick;
        Level->RenderFrame(false);
        EXPECT_EQ(Level->LastCaption, c.Caption);
        EXPECT_EQ(Level->CaptionAlpha, c.Alpha);
    }
    // The texts are global and ResetGlobals does not touch them, so the test empties them itself.
    LanguageTexts[1777].clear();
    LanguageTexts[1789].clear();
}

TEST_F(LevelOverlayTest, AQueuedLevelSwapCoversTheViewWithTheFadesEndColourEvenWithoutAFade) {
    Level->Fade.ToColor = 0xFF102030u;
    ASSERT_FALSE(Level->Fade.Active);
    MainLoopCommand = SwapLevelsCommand;
    Device->ClearLog();
    Level->RenderFrame(false);
    ASSERT_FALSE(Device->Log().empty());
    // The log is searched from its end, which finds the last clear. The range from rbegin to that
    // entry then holds exactly what was logged after it.
    const auto last = std::find_if(Device->Log().rbegin(), Device->Log().rend(),
                                   [](const std::string& l) { return l.starts_with("Clear"); });
    ASSERT_NE(last, Device->Log().rend());
    EXPECT_EQ(*last, "Clear ff102030");
    // Nothing is drawn over the cover.
    EXPECT_EQ(std::count_if(Device->Log().rbegin(), last, [](const std::string& l) { return l.starts_with("Draw"); }),
              0);
}

// ---- Flashes ----

TEST_F(LevelOverlayTest, TheMatchEndFlashBrightensOverFiveStepsAndDarkensOverFive) {
    Level->Wobbixs->AddLevelBody();
    ASSERT_NE(Level->Player, nullptr);
    // Taken with a followed character and no flash, this count is what the later frames are
    // measured against.
    const int32_t plain = FrameDraws();
    Level->FinishFlash = 10;
    std::vector<int32_t> brightness;
    for (int32_t step = 0; step < 10; ++step) {
        Level->PlayStep();
        // The step has already lowered the counter, so the first value belongs to 9 and the fifth
        // to 5. There 5 / 10 = 0.5 gives the peak of 127. Both ends, 1.0 and 0.0, give 0.
        brightness.push_back(FlashBrightness(static_cast<float>(Level->FinishFlash) / 10.0f));
        // One fill over the view while the flash shows.
        EXPECT_EQ(FrameDraws(), plain + (brightness.back() > 0 ? 1 : 0)) << step;
    }
    EXPECT_EQ(Level->FinishFlash, 0);
    // Counters 9 .. 0: rising to the peak at 5, falling to nothing at 0.
    ASSERT_EQ(brightness.size(), 10u);
    EXPECT_TRUE(std::is_sorted(brightness.begin(), brightness.begin() + 5));
    EXPECT_EQ(brightness[4], 127);
    EXPECT_TRUE(std::is_sorted(brightness.begin() + 4, brightness.end(), std::greater<>()));
    EXPECT_EQ(brightness.back(), 0);
    EXPECT_EQ(FlashBrightness(1.0f), 0);

    // Without a followed character nothing flashes.
    Level->FinishFlash = 5;
    // The counter stands at its brightest value, so the missing character alone must suppress the
    // fill.
    Level->Player = nullptr;
    EXPECT_EQ(FrameDraws(), plain);
}

// ---- Mouse aim ----

TEST(MouseAimDotsTest, DotsEvery80UnitsFadeOutOverTheLast100) {
    struct Case {
        const char* What;
        TMyPoint To;
        std::vector<TAimDot> Dots;
    };
    // The number of dots is the distance over 80, rounded, less one: 100 gives 1.25, so 1 and no
    // dot, and 300 gives 3.75, so 4 and three dots. Alpha is full with 100 units or more left and
    // falls in proportion below that. Just under 60 units give a little less than 153, cut to 152.
    const Case cases[] = {
        {"closer than one spacing", {80.0f, 0.0f}, {}},
        {"1.25 spacings round to one: no dot", {0.0f, 100.0f}, {}},
        {"200 units: 2.5 rounds to 2, one dot at 40% with 120 units left", {200.0f, 0.0f}, {{{80.0f, 0.0f}, 255}}},
        {"300 units: three dots, the last a hair under 60 units before the point",
         {300.0f, 0.0f},
         {{{80.0f, 0.0f}, 255}, {{160.0f, 0.0f}, 255}, {{240.0f, 0.0f}, 152}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const std::vector<TAimDot> dots = MouseAimDots({0.0f, 0.0f}, c.To);
        ASSERT_EQ(dots.size(), c.Dots.size());
        for (size_t i = 0; i < dots.size(); ++i) {
            EXPECT_NEAR(dots[i].Position.X, c.Dots[i].Position.X, 1e-3f) << i;
            EXPECT_NEAR(dots[i].Position.Y, c.Dots[i].Position.Y, 1e-3f) << i;
            // Positions are compared with a tolerance, but alpha is a whole number and must match
            // exactly.
            EXPECT_EQ(dots[i].Alpha, c.Dots[i].Alpha) << i;
        }
    }
}

// Gives the level a match and a setup in which the first human steers with the mouse, without any
// graphics device. Tests set the flags of the player slots, add bodies with Character and then
// call the level.
class LevelMouseTest : public testing::Test {
protected:
    void SetUp() override {
        CurrentLevel = nullptr;
        LevelHooks = {};
        settings.ResolutionX = 1000;
        settings.ResolutionY = 800;
        settings.HumanDevice[0] = MouseDevice;
        wx::Setup = &settings;
        MatchSettings = &Match;
        Level = std::make_unique<TLevel>();
    }
    void TearDown() override {
        Level.reset();
        MatchSettings = nullptr;
        wx::Setup = nullptr;
        CurrentLevel = nullptr;
        CurrentLevelMedia = nullptr;
        LevelHooks = {};
    }

    // A character of the roster at x, steered by player slot index of the match.
    TWobbix& Character(int32_t slot, float x) {
        TWobbix& body = Level->Wobbixs->Count() == 0 ? *Level->Wobbixs->AddLevelBody() : *Level->Wobbixs->AddBody();
        body.CenterX = x;
        body.CenterY = 400.0f;
        body.CameraPoint = {x, 400.0f};
        body.Participant = true;
        TMultiPlayer& player = Match.Players[static_cast<size_t>(slot)];
        player.CharacterIndex = Level->Wobbixs->Count() - 1;
        body.PlayerSlot = &player;
        body.Bot = player.IsBot;
        return body;
    }

    // The folder and the displays stand before the settings, which are constructed from them,
    // because members are initialised in the order of their declaration.
    test::TempFolder Folder{"level-mouse"};
    FakeDisplayEnumerator Displays;
    TSetup settings{Folder.Path().string(), Displays};
    TGameSettings Match;
    std::unique_ptr<TLevel> Level;
};

TEST_F(LevelMouseTest, OnlyTheCharactersOfThisMachinesHumansTakeTheMouseAim) {
    Match.PlayerCount = 3;
    Match.Players[0].IsLocal = true;
    Match.Players[1].IsLocal = false;
    // This slot is local and still gets no aim, so being local is not enough: the player must not
    // be a bot either.
    Match.Players[2].IsLocal = true;
    Match.Players[2].IsBot = true;
    TWobbix& mine = Character(0, 500.0f);
    TWobbix& remote = Character(1, 300.0f);
    TWobbix& computer = Character(2, 700.0f);

    // The pointer is well to the right of the first character, which stands at X 500, so its aim
    // must point clearly to the right.
    Level->MouseControlCharacters(900, 400, true);
    EXPECT_GT(mine.Controls.AimVector.X, 100.0f);
    for (const TWobbix* other : {&remote, &computer}) {
        EXPECT_EQ(other->Controls.AimVector.X, 0.0f);
        EXPECT_EQ(other->Controls.AimVector.Y, 0.0f);
        EXPECT_EQ(other->Controls.AimFraction.X, 0.0f);
    }
}

// ---- Sync bits ----

TEST_F(LevelMouseTest, SyncBitsCoverTheFirstEightPlayersWhoseCharacterStandsAtAnOddWholeX) {
    // A position of 3.5 truncates to 3, which is odd, so each slot that is covered sets its own
    // bit. Three players give 0x07, and with nine the result stays at 0xFF.
    for (int32_t slot = 0; slot < MaxPlayers; ++slot) {
        Character(slot, 3.5f);
    }
    struct Case {
        int32_t Players;
        uint8_t Bits;
    };
    // No player still reads the first slot; nine players cover only eight.
    const Case cases[] = {{0, 0x01}, {1, 0x01}, {2, 0x03}, {3, 0x07}, {4, 0x0F},
                          {5, 0x1F}, {6, 0x3F}, {7, 0x7F}, {8, 0xFF}, {9, 0xFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Players);
        Match.PlayerCount = c.Players;
        EXPECT_EQ(Level->SyncBits(), c.Bits);
    }

    struct Place {
        float X;
        bool Odd;
    };
    // Truncated toward zero.
    const Place places[] = {{-3.7f, true}, {-4.2f, false}, {3.0f, true}, {4.9f, false}, {-0.5f, false}};
    Match.PlayerCount = 1;
    for (const Place& p : places) {
        SCOPED_TRACE(p.X);
        Level->Characters[0]->CenterX = p.X;
        EXPECT_EQ(Level->SyncBits(), p.Odd ? 0x01 : 0x00);
    }
    // A slot that names no character of the roster leaves its bit clear.
    Level->Characters[0]->CenterX = 1.0f;
    Match.Players[0].CharacterIndex = MaxPlayers;
    EXPECT_EQ(Level->SyncBits(), 0x00);
    Match.Players[0].CharacterIndex = -1;
    EXPECT_EQ(Level->SyncBits(), 0x00);
}

// ---- The splashes of the demo data ----

class LevelSplashTest : public LevelOverlayTest {
protected:
    void SetUp() override {
        LevelOverlayTest::SetUp();
        ASSERT_TRUE(test::DemoDataWritten()) << "the demo data tool failed";
        Archives = std::make_unique<TMassFile>(test::DemoDataRoot().string());
        MassFile = Archives.get();
        Lib = std::make_unique<TTexLib>(MDX, Archives->DataRoot());
        SavedTexLib = TexLib;
        TexLib = Lib.get();
        // Adds up the requested waits instead of spending them, which keeps the blocking splashes
        // fast. It is installed after the base SetUp, because ResetGlobals clears the frame hooks.
        TLevel::FrameHooks.Sleep = [this](uint32_t milliseconds) { Waited += milliseconds; };
    }
    void TearDown() override {
        // The level goes before the texture library, and the global pointer is put back before Lib
        // frees what it points to. The base TearDown then finds no level left and drops the
        // device.
        Level.reset();
        TexLib = SavedTexLib;
        Lib.reset();
        MassFile = nullptr;
        LevelOverlayTest::TearDown();
    }

    std::unique_ptr<TMassFile> Archives;
    std::unique_ptr<TTexLib> Lib;
    TTexLib* SavedTexLib = nullptr;
    uint32_t Waited = 0;
};

TEST_F(LevelSplashTest, TheQuitFadeShowsTheQuitSplashBeforeTheProgramEnds) {
    // Both pictures are loaded up front, so a missing one fails here by name and not later as a
    // wrong frame count.
    for (const char* name : {datagen::FirstLogoPicture, datagen::QuitSplashPicture}) {
        TMyTexture* picture = TexLib->GetTexture(name);
        ASSERT_NE(picture, nullptr) << name;
        ASSERT_TRUE(picture->Load()) << name;
        EXPECT_EQ(picture->UsedWidth, datagen::SplashPictureWidth) << name;
    }
    Level->StartFade(0x00000000u, 0xFF000000u, 2, FadeQuit);
    Device->ClearLog();
    // Four steps are more than the fade's two, so its command is carried out within the loop. The
    // splash blocks, so all its frames are shown inside one of these steps.
    for (int32_t step = 0; step < 4; ++step) {
        Level->PlayStep();
    }
    EXPECT_TRUE(QuitRequested);
    // 31 frames in, 31 out, 3 s held between them and half a second after them.
    EXPECT_EQ(Presents(), 62);
    // Each of the 62 frames waits 20 ms, which makes 1240, and with the two pauses the sum is 4740
    // ms.
    EXPECT_EQ(Waited, 62u * 20u + 3000u + 500u);

    Waited = 0;
    Device->ClearLog();
    Level->ShowFirstLogo();
    EXPECT_EQ(Presents(), 62);
}

TEST_F(LevelSplashTest, AScoreHintIsDrawnInItsBoxOverTheMainLayerUntilItHasAgedOut) {
    // The hint's box is drawn with this picture, so its absence is reported before draws are
    // counted.
    ASSERT_NE(TexLib->GetTexture("TourMenu\\message-box.png"), nullptr);
    const int32_t plain = FrameDraws();
    Level->BoostHost.AddScoreHint("+ 3", {160.0f, 120.0f}, nullptr, 300);
    EXPECT_EQ(FrameDraws(), plain + 1);
    // Turned upright against the camera, and turned back.
    EXPECT_EQ(MDX.MatrixDepth(), 0);
    // Ageing by 150 is enough to remove a hint that was added with 300, and the frame is back to
    // its plain number of draws.
    Level->AgeScoreHints(150);
    EXPECT_EQ(FrameDraws(), plain);
}

} // namespace
} // namespace wx
