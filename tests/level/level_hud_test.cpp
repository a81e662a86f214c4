// What a match shows over its world: the score table's rows and columns, the gauges of running effects, the
// countdown's traffic light, the chat panel and its input, and whole frames of a match in one and in four
// views drawn through the level and the renderer, compared with stored pictures.

#include "level/level.h"

#include "core/declars.h"
#include "core/main_form.h"
#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "core/setup.h"
#include "core/texts.h"
#include "datagen/level_writer.h"
#include "datagen/match_fixture.h"
#include "level/game_settings.h"
#include "media/mdx.h"
#include "media/tex_lib.h"
#include "media/wob_font.h"
#include "platform/app.h"
#include "platform/displays.h"
#include "platform/gfx.h"
#include "support/demo_match.h"
#include "support/gl_frame.h"
#include "support/temp_folder.h"
#include "world/boost.h"
#include "world/wobbix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace wx {
namespace {

// The fixtures here build a match in steps. SetUp swaps process-wide state (hooks, command,
// language table, setup, device) for the test's own, UseRenderer builds the texture library and
// records the screen size, and StartMatch turns a list of seats into settings and a loaded level.
// Tests then either measure a layout and compare its numbers, or draw a frame and search the
// recording device's log for textures. The chat tests replace the level with an empty one and feed
// it lines through hooks. The frame tests replace the recording device with a GL one and compare
// pixels, so the log is not available to them.
struct TSeat {
    std::u16string Name;
    int32_t Team = 0;
    bool Local = false;
    bool Bot = false;
};

// A match on the fixture's floor with the seats in slot order, drawn on the recording device unless a test
// puts a GL device in its place.
class HudTest : public test::DemoMatchTest {
protected:
    void SetUp() override {
        DemoMatchTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // checked here before Archives and the rest are used.
        if (HasFatalFailure()) {
            return;
        }
        SavedHooks = LevelHooks;
        LevelHooks = {};
        TLevel::FrameHooks = {};
        SavedCommand = MainLoopCommand;
        MainLoopCommand = 0;
        // The demo's English words, so that the display shows what a player reads.
        SavedTexts = LanguageTexts;
        // The flag is saved along with the table because the next lines change both for the whole
        // process.
        SavedTableReady = LanguageTableReady;
        LanguageTableReady = true;
        ASSERT_TRUE(LoadLanguageFile(Archives->DataRoot() + "Languages\\WobbixEN.txt"));
        ASSERT_FALSE(UserFolder.Path().empty());
        OwnSetup = std::make_unique<TSetup>(UserFolder.Path().string(), Displays);
        SavedSetup = wx::Setup;
        wx::Setup = OwnSetup.get();
        auto device = std::make_unique<RecordingDevice>();
        // The plain pointer is taken before ownership moves to MDX. It stays valid only until MDX
        // is given another device.
        Device = device.get();
        MDX.SetDevice(std::move(device));
        ASSERT_EQ(MDX.CreateDevice(64, 64, nullptr), MdxOk);
        UseRenderer(640, 480);
    }

    void TearDown() override {
        // Teardown runs against the order of construction: the level, then the library, then the
        // device, so that each goes while what it was built on still exists. TexLib is cleared
        // before Lib is destroyed, so the global never points at a dead library.
        Level.reset();
        TexLib = nullptr;
        Lib.reset();
        MDX.SetDevice(nullptr);
        LevelHooks = SavedHooks;
        TLevel::FrameHooks = {};
        MainLoopCommand = SavedCommand;
        LanguageTexts = SavedTexts;
        LanguageTableReady = SavedTableReady;
        wx::Setup = SavedSetup;
        DemoMatchTest::TearDown();
    }

    // The texture library on the renderer's current device and a screen of the size.
    void UseRenderer(int32_t width, int32_t height) {
        // A level belongs to the library it was loaded with, so it is dropped before that library
        // is replaced. StartMatch therefore has to come after this call, and it also takes its
        // viewport from the Width and Height set here.
        Level.reset();
        TexLib = nullptr;
        Lib = std::make_unique<TTexLib>(MDX, Archives->DataRoot());
        TexLib = Lib.get();
        OwnSetup->ResolutionX = width;
        OwnSetup->ResolutionY = height;
        Width = width;
        Height = height;
    }

    // The match of the seats on the fixture's floor, or on the demo level of that archive path.
    void StartMatch(const std::vector<TSeat>& seats, int32_t mode, const std::string& levelPath = {}) {
        // Adding starts at the second seat because the reset settings already hold one player.
        // Four seats make three AddPlayer calls and must end at a count of 4, which the assertion
        // below checks. A failed assertion returns only from this helper, so callers test
        // HasFatalFailure afterwards.
        Settings.Reset();
        for (size_t k = 1; k < seats.size(); ++k) {
            ASSERT_NE(Settings.AddPlayer(u"seat", seats[k].Bot, 0, seats[k].Local), nullptr);
        }
        ASSERT_EQ(Settings.PlayerCount, static_cast<int32_t>(seats.size()));
        for (size_t k = 0; k < seats.size(); ++k) {
            // The name and team given to AddPlayer were placeholders; the loop writes the real
            // ones, and it covers slot 0, which was never added by hand.
            TMultiPlayer& player = Settings.Players[k];
            player.Name = seats[k].Name;
            player.TeamId = seats[k].Team;
            player.IsLocal = seats[k].Local;
            player.IsBot = seats[k].Bot;
            player.Present = true;
        }
        // Split indices and teams are worked out only now, when the local flags, team numbers and
        // mode have their final values.
        Settings.RenumberSplitIndices();
        Settings.Mode = mode;
        Settings.RebuildTeams();
        // In a match, so that the level is read for it rather than for free play.
        LevelHooks.InMatch = [] { return true; };
        Level = std::make_unique<TLevel>();
        if (levelPath.empty()) {
            datagen::MatchFixtureOptions options;
            // Nine slots are enough for the largest match played on this floor, the nine seats of
            // the results test.
            options.Slots = 9;
            TMassFileStream stream("Levels\\Match.map",
                                   datagen::WriteLevelFile(datagen::MakeMatchFixture(options).File));
            Level->ReadLevel(stream);
        } else {
            ASSERT_TRUE(Level->LoadFromFile(Archives->DataRoot() + levelPath, 0));
        }
        // Turns a local player's number into a character, or null when there is no such player or
        // character. It captures the fixture and looks at the level at call time, so TearDown has
        // to clear it.
        TLevel::FrameHooks.PlayerCharacter = [this](int32_t n) -> TWobbix* {
            TMultiPlayer* player = Settings.LocalPlayer(n);
            return player != nullptr ? CharacterOf(*player) : nullptr;
        };
        Level->InputRecord.Clear();
        Level->Restart(true, false);
        Level->SetViewport(Width, Height, Width, Height);
        MDX.SetViewport(0, 0, Width, Height);
        // The first seat of each list is a local human, so this makes its character Level->Player,
        // which the tests treat as the followed one.
        Level->FollowPlayer(0);
        RankInTeamOrder();
    }

    // The game manager ranks the teams after every step; here they rank in team order.
    void RankInTeamOrder() {
        // Team 0 gets rank 0, team 1 rank 1 and so on. DrawMatch calls this again after its steps,
        // so that the row order in its pictures does not depend on what happened in them.
        for (int32_t team = 0; team < Settings.TeamCount; ++team) {
            Settings.Teams[static_cast<size_t>(team)].Rank = team;
            Settings.Teams[static_cast<size_t>(team)].FinalRank = team;
        }
    }

    TWobbix* CharacterOf(const TMultiPlayer& player) const {
        // The cast turns a negative index into a very large one, so the single comparison below
        // rejects both a missing character and an index past the end.
        const auto index = static_cast<size_t>(player.CharacterIndex);
        return index < Level->Characters.size() ? Level->Characters[index] : nullptr;
    }

    TMultiPlayer& Seat(const std::u16string& name) {
        // Returns the first slot with the name. An unknown name fails the test but still returns
        // slot 0, since the caller needs a valid reference.
        for (int32_t slot = 0; slot < Settings.PlayerCount; ++slot) {
            if (Settings.Players[static_cast<size_t>(slot)].Name == name) {
                return Settings.Players[static_cast<size_t>(slot)];
            }
        }
        ADD_FAILURE() << "no seat";
        return Settings.Players[0];
    }

    // A running effect of the kind on the character, with steps left of its duration.
    static void GiveEffect(TWobbix& character, int32_t kind, int32_t left, int32_t duration) {
        TBoost* effect = character.Boosts->Add();
        effect->BoostKind = static_cast<uint8_t>(kind);
        effect->Remaining = left;
        effect->Duration = duration;
    }

    // Looks for the exact log line that binds the texture to stage 0, anywhere since the last
    // ClearLog; callers clear the log just before drawing. The result is also false when the
    // library has no such texture or it has no device texture. It needs the recording device to be
    // the current one.
    bool TextureDrawn(const char* name) const {
        TMyTexture* texture = TexLib->GetTexture(name);
        if (texture == nullptr || texture->DeviceTexture() == nullptr) {
            return false;
        }
        const std::string line = "SetTexture 0 " + texture->DeviceTexture()->Name();
        return std::find(Device->Log().begin(), Device->Log().end(), line) != Device->Log().end();
    }

    test::TempFolder UserFolder{"wobbix-hud-user"};
    // Declared before OwnSetup, which is built with it, so it is destroyed after it.
    FakeDisplayEnumerator Displays;
    std::unique_ptr<TSetup> OwnSetup;
    TSetup* SavedSetup = nullptr;
    TLevelHooks SavedHooks;
    int32_t SavedCommand = 0;
    std::array<std::u16string, LanguageTextCount> SavedTexts;
    bool SavedTableReady = false;
    // Not owned: MDX holds the device, and this pointer dangles once SetDevice has replaced it.
    RecordingDevice* Device = nullptr;
    // Owns the library that the global TexLib points to.
    std::unique_ptr<TTexLib> Lib;
    int32_t Width = 0;
    int32_t Height = 0;
};

// One local human against three computer players, each alone in a team, so there is a single view
// and no team has a row of its own.
const std::vector<TSeat> FourSingleTeams = {
    {u"Ann", 0, true, false}, {u"Bob", 1, false, true}, {u"Cid", 2, false, true}, {u"Dot", 3, false, true}};

// ---- The score table ----

TEST_F(HudTest, FourSingleTeamsMakeFiveRowsInPlayWithOnlyTheFollowedPlayersRankHighlighted) {
    StartMatch(FourSingleTeams, ModeDiamonds);
    ASSERT_FALSE(HasFatalFailure());
    TWobbix* ann = CharacterOf(Seat(u"Ann"));
    ASSERT_NE(ann, nullptr);
    ASSERT_EQ(Level->Player, ann);
    TScoreboardLayout layout;
    ASSERT_TRUE(Level->MeasureScoreboard(false, layout));
    // In play the table has one row more than its data rows. The results table does not add it:
    // nine single players give nine rows there.
    EXPECT_EQ(layout.RowCount, 5);
    ASSERT_EQ(layout.DataRows, 4);
    int32_t highlighted = 0;
    for (int32_t k = 0; k < layout.DataRows; ++k) {
        const TScoreboardRow& row = layout.Rows[static_cast<size_t>(k)];
        EXPECT_FALSE(row.TeamRow);
        EXPECT_TRUE(row.FirstOfTeam);
        EXPECT_EQ(row.RankHighlighted, row.Character == ann);
        EXPECT_EQ(row.NameHighlighted, row.Character == ann);
        highlighted += row.RankHighlighted ? 1 : 0;
    }
    // The loop alone would also pass if no row belonged to Ann, as both sides of its comparisons
    // would be false. The count rules that out.
    EXPECT_EQ(highlighted, 1);
    EXPECT_FLOAT_EQ(layout.Scale, 1.0f);
    EXPECT_FLOAT_EQ(layout.RowHeight, 20.0f);
}

TEST_F(HudTest, TheNameColumnTakesTheWidestNameWithItsEffectsAndTheTitleWidensTheValueColumn) {
    StartMatch(FourSingleTeams, ModeTouchLast);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(WobFont, nullptr);
    TWobbix* cid = CharacterOf(Seat(u"Cid"));
    ASSERT_NE(cid, nullptr);
    // Five digits make this the widest score, so the value column is measured from it further
    // down.
    cid->Score = 12345;
    GiveEffect(*cid, 9, 100, 200);
    GiveEffect(*cid, 21, 50, 100);
    TScoreboardLayout layout;
    ASSERT_TRUE(Level->MeasureScoreboard(false, layout));
    // The text size of the table at scale 1. Expected widths are measured with the same font, so
    // the test does not depend on the size of its letters.
    const float t = 0.6f;
    float widest = 0.0f;
    for (const char16_t* name : {u"Ann", u"Bob", u"Dot"}) {
        widest = std::max(widest, WobFont->TextWidth(name) * t);
    }
    // Each running effect adds 22 to its owner's name, so Cid's two add 44 and can make a short
    // name the widest entry.
    widest = std::max(widest, WobFont->TextWidth(u"Cid") * t + 2 * 22.0f);
    EXPECT_FLOAT_EQ(layout.NameColumn, widest);
    EXPECT_FLOAT_EQ(layout.IconPosition, 10.0f);
    EXPECT_FLOAT_EQ(layout.NamePosition, 35.0f);
    // Name start, name column and a gap of 10, rounded to a whole pixel: a widest name of 80.4
    // gives 125.4, so 125.
    EXPECT_FLOAT_EQ(layout.ValuePosition, std::nearbyint(35.0f + widest + 10.0f));

    // The title "<mode>: <target> <unit>" is wider than the table's columns here: the table grows to it and
    // the value column takes up the difference.
    std::u16string title;
    Level->ScoreboardTitle(title);
    EXPECT_EQ(title, LanguageTexts[1101] + u": " + u"2500 " + LanguageTexts[1597]);
    const float values = WobFont->TextWidth(u"12345") * t;
    const float columns = std::nearbyint(layout.ValuePosition + values + 10.0f);
    const float titled = WobFont->TextWidth(title) * t + 10.0f;
    // With columns of 200 and a title of 260, the table is 260 wide and the value column grows by
    // 60. With a title narrower than the columns, the column keeps the width of its widest value.
    EXPECT_FLOAT_EQ(layout.TotalWidth, std::max(columns, titled));
    EXPECT_FLOAT_EQ(layout.ValueColumn, values + std::max(0.0f, titled - columns));
}

// What decides the scale is the number of rows, not of players. A team of two or more adds a row
// of its own, so eight players with one pair make nine rows and the larger scale, while nine
// players with one pair make ten and scale 1.
TEST_F(HudTest, ResultsOfNineRowsAreDrawnLargerThanResultsOfTen) {
    struct Case {
        std::vector<int32_t> Teams;
        int32_t Rows;
        float Scale;
    };
    // Nine single players: nine rows. Two teams of four and one of one: two team rows and nine players.
    const std::vector<Case> cases = {{{0, 1, 2, 3, 4, 5, 6, 7, 8}, 9, 4.0f / 3.0f},
                                     {{0, 0, 0, 0, 1, 1, 1, 1, 2}, 11, 1.0f},
                                     {{0, 0, 1, 2, 3, 4, 5, 6}, 9, 4.0f / 3.0f},
                                     {{0, 0, 1, 2, 3, 4, 5, 6, 7}, 10, 1.0f}};
    for (const Case& test : cases) {
        std::vector<TSeat> seats;
        for (size_t k = 0; k < test.Teams.size(); ++k) {
            // Names run A, B, C and so on; only the first seat is a local human, the others are
            // computer players.
            seats.push_back({std::u16string(1, static_cast<char16_t>(u'A' + k)), test.Teams[k], k == 0, k != 0});
        }
        StartMatch(seats, ModeRace);
        ASSERT_FALSE(HasFatalFailure());
        TScoreboardLayout layout;
        ASSERT_TRUE(Level->MeasureScoreboard(true, layout));
        EXPECT_EQ(layout.RowCount, test.Rows);
        EXPECT_FLOAT_EQ(layout.Scale, test.Scale);
        // Results use fixed column widths, whatever the names and the scale.
        EXPECT_FLOAT_EQ(layout.NameColumn, 170.0f);
        EXPECT_FLOAT_EQ(layout.ValueColumn, 100.0f);
        // The position is rounded twice. At 4/3, 10 becomes 13.33 and then 13, and 13 + 33.33 =
        // 46.33 gives 46; rounding once would turn 46.67 into 47.
        EXPECT_FLOAT_EQ(layout.NamePosition, std::nearbyint(std::nearbyint(10.0f * test.Scale) + 25.0f * test.Scale));
    }
}

TEST_F(HudTest, AHumanWhoseMachineLeftIsStruckThroughAndComputerPlayersAndPresentHumansAreNot) {
    StartMatch({{u"Ann", 0, true, false}, {u"Eve", 1, false, false}, {u"Bob", 1, false, true}}, ModeFlags);
    ASSERT_FALSE(HasFatalFailure());
    // Eve and Bob are both marked absent, so the only difference left between them is that Bob is
    // a computer player.
    Seat(u"Eve").Present = false;
    Seat(u"Bob").Present = false;
    for (const bool results : {false, true}) {
        TScoreboardLayout layout;
        ASSERT_TRUE(Level->MeasureScoreboard(results, layout));
        // Team 1 has two members: its own row, then theirs.
        ASSERT_EQ(layout.DataRows, 4);
        for (int32_t k = 0; k < layout.DataRows; ++k) {
            const TScoreboardRow& row = layout.Rows[static_cast<size_t>(k)];
            // The team row is ruled out first, so its name is never read.
            EXPECT_EQ(row.Struck, !row.TeamRow && *row.Name == u"Eve") << k;
        }
    }
}

TEST_F(HudTest, TheScoreboardShowsInModesZeroAndOneTheNameTagsInOneAndTwoNeitherInThree) {
    StartMatch(FourSingleTeams, ModeDiamonds);
    ASSERT_FALSE(HasFatalFailure());
    Level->NoCountdown();
    for (int32_t mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        Level->Player->InfoPage = mode;
        // Without this, textures bound for the previous mode would still be found in the log.
        Device->ClearLog();
        Level->RenderFrame(false);
        EXPECT_EQ(TextureDrawn("TourMenu\\UI_Panel_Mini.png"), mode <= 1);
        EXPECT_EQ(TextureDrawn("TourMenu\\popup_row_onRollOut.png"), mode == 1 || mode == 2);
    }
    // Practice shows neither.
    Settings.Practice = true;
    // Page 1 shows both displays outside practice, so practice alone accounts for their absence
    // here.
    Level->Player->InfoPage = 1;
    Device->ClearLog();
    Level->RenderFrame(false);
    EXPECT_FALSE(TextureDrawn("TourMenu\\UI_Panel_Mini.png"));
    EXPECT_FALSE(TextureDrawn("TourMenu\\popup_row_onRollOut.png"));
}

TEST_F(HudTest, TheFollowedCharactersMessageShowsInItsBoxAndALineWithoutTextShowsNoBox) {
    StartMatch(FourSingleTeams, ModeDiamonds);
    ASSERT_FALSE(HasFatalFailure());
    Level->NoCountdown();
    for (const std::u16string& text : {std::u16string(u"Well done!"), std::u16string()}) {
        SCOPED_TRACE(text.empty() ? "no text" : "a text");
        Level->Player->ShowMessage(text);
        // The times are set after ShowMessage so that both passes have 200 of 300 steps left,
        // whatever the call itself set. Only the text differs between them.
        Level->Player->MessageDuration = 300;
        Level->Player->MessageTimer = 200;
        Device->ClearLog();
        Level->RenderFrame(false);
        EXPECT_EQ(TextureDrawn("TourMenu\\message-box.png"), !text.empty());
    }
}

// ---- Gauges and the countdown light ----

TEST(HudGauge, AnEffectNearlyOverShowsTheShortestBarInFullRed) {
    struct Case {
        float Fraction;
        float Shown;
        uint32_t Colour;
    };
    // The fraction is held between 0.1 and 1, so 0.05 shows as 0.1 and 1.7 as 1. Colours are ARGB.
    // At 0.5, red is 50 + 0.65 * 205 = 183 (B7) and green is 255 - 0.65 * 205 = 122 (7A).
    for (const Case& test : {Case{0.05f, 0.1f, 0xFFFF3232u}, Case{0.1f, 0.1f, 0xFFFF3232u},
                             Case{1.0f, 1.0f, 0xFF32FF32u}, Case{1.7f, 1.0f, 0xFF32FF32u},
                             // 0.5 mixes 0.65 of the way to red.
                             Case{0.5f, 0.5f, 0xFFB77A32u}}) {
        // Both start at values that no case expects, so an output that is never written fails the
        // test.
        float shown = 0.0f;
        uint32_t colour = 0;
        GaugeShape(test.Fraction, shown, colour);
        EXPECT_FLOAT_EQ(shown, test.Shown) << test.Fraction;
        EXPECT_EQ(colour, test.Colour) << test.Fraction;
    }
}

TEST(HudCountdown, TheLightShowsYellowRedYellowGreenCrossfadingAndFliesUpInTheLastQuarter) {
    struct Case {
        int32_t Left;
        int32_t Alpha;
        int32_t Phase;
        int32_t Light;
        int32_t Beneath;
    };
    // A countdown of 300 steps, green from 75.
    const std::vector<Case> cases = {
        {299, 255, 0, 2, 0}, {230, 127, 0, 2, 1}, {225, 0, 0, 2, 1},  {224, 255, 1, 1, 0}, {155, 127, 1, 1, 2},
        {149, 255, 2, 2, 0}, {80, 127, 2, 2, 3},  {74, 255, 3, 3, 0}, {12, 204, 3, 3, 0},  {5, 127, 3, 3, 0},
    };
    // Each phase lasts as long as the green mark: 299 to 225 is phase 0, 224 to 150 phase 1, 149
    // to 75 phase 2 and the rest phase 3. The first three fade over their last ten steps while the
    // next light shows beneath: at 230, five steps before 225, alpha is 255 * 5 / 10 = 127. The
    // green light has nothing beneath it and is already fading at 12.
    for (const Case& test : cases) {
        const TCountdownLight light = CountdownLightAt(test.Left, 75);
        EXPECT_EQ(light.Alpha, test.Alpha) << test.Left;
        EXPECT_EQ(light.Phase, test.Phase) << test.Left;
        EXPECT_EQ(light.Light, test.Light) << test.Left;
        EXPECT_EQ(light.Beneath, test.Beneath) << test.Left;
    }
    // The easing is applied twice, so the light starts to move very slowly. At 37 of 75 steps left
    // it has risen only about 109 of the 1000, and at 1 step left about 967.
    const auto easeIn = [](double t) { return 1.0 - std::cos(t * std::numbers::pi / 2.0); };
    EXPECT_FLOAT_EQ(CountdownLightAt(75, 75).Offset, 0.0f);
    EXPECT_NEAR(CountdownLightAt(37, 75).Offset, -1000.0 * easeIn(easeIn(1.0 - 37.0 / 75.0)), 0.01);
    EXPECT_NEAR(CountdownLightAt(1, 75).Offset, -1000.0 * easeIn(easeIn(1.0 - 1.0 / 75.0)), 0.01);
    // A countdown without a green mark counts its phases in single steps.
    EXPECT_EQ(CountdownLightAt(2, 0).Phase, 1);
}

TEST_F(HudTest, TheCountdownHasPassedAValueOnlyInTheStepThatWentPastIt) {
    StartMatch(FourSingleTeams, ModeDiamonds);
    ASSERT_FALSE(HasFatalFailure());
    Level->StartCountdown();
    const int32_t length = Level->CountdownLength;
    // No step has been taken yet, so even the starting value does not count as passed.
    EXPECT_FALSE(Level->CountdownPassed(length));
    // Sets up a single step by hand. The value the count has just reached is passed; the one it
    // came from and the one after it are not.
    Level->CountdownPrev = length;
    Level->CountdownLeft = length - 1;
    EXPECT_TRUE(Level->CountdownPassed(length - 1));
    EXPECT_FALSE(Level->CountdownPassed(length));
    EXPECT_FALSE(Level->CountdownPassed(length - 2));
}

// ---- The chat ----

class ChatTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        // The base SetUp can stop early, and the level below needs what it prepares.
        if (HasFatalFailure()) {
            return;
        }
        // The level gets the address of the fixture's own list, so time counted down by
        // UpdateChatPanel can be read back from Lines.
        LevelHooks.ChatLines = [this] { return &Lines; };
        LevelHooks.AddChatLine = [this](const std::u16string& text, int32_t kind) {
            Lines.push_back({text, 500, kind});
            Kinds.push_back(kind);
        };
        // This level has no map loaded; the chat panel works without a match.
        Level = std::make_unique<TLevel>();
        Level->SetViewport(Width, Height, Width, Height);
    }

    void AddLines(int32_t count, int32_t timed) {
        for (int32_t k = 0; k < count; ++k) {
            Lines.push_back(
                {u"line " + std::u16string(1, static_cast<char16_t>(u'a' + k)), k >= count - timed ? 400 : 0, 0});
        }
    }

    std::vector<TChatLine> Lines;
    std::vector<int32_t> Kinds;
};

TEST_F(ChatTest, TheClosedPanelRisesForAtMostFourTimedLinesAndTheOpenOneForTheWholeHistory) {
    AddLines(6, 5);
    Level->UpdateChatPanel(1);
    // A line takes 20 and the panel 10 more. Five lines have time left but only four count, so the
    // offset is 4 * 20 + 10 = 90, upwards.
    EXPECT_FLOAT_EQ(Level->ChatTargetOffset, -90.0f);
    EXPECT_EQ(Lines[5].TimeLeft, 399);
    // A line whose time is already over stays at 0 and does not go negative.
    EXPECT_EQ(Lines[0].TimeLeft, 0);

    Lines.clear();
    AddLines(10, 0);
    Level->ChatOpen = true;
    Level->UpdateChatPanel(1);
    // Ten lines would take 210 by the closed panel's measure; the open panel rises 33 further.
    // None of these lines has time left, so the open panel does not look at it.
    EXPECT_FLOAT_EQ(Level->ChatTargetOffset, -243.0f);
}

TEST_F(ChatTest, ThePanelEasesTowardItsTargetAndSlidesOutBelowTheEdgeWhenTheLinesRunOut) {
    AddLines(2, 2);
    const float start = Level->ChatOffset;
    Level->UpdateChatPanel(1);
    EXPECT_FLOAT_EQ(Level->ChatTargetOffset, -50.0f);
    // One step covers a fifth of the remaining distance: from 0 toward -50 the first step goes to
    // -10.
    EXPECT_FLOAT_EQ(Level->ChatOffset, start + (-50.0f - start) * 0.2f);
    // After a hundred more steps the distance left is 0.8 to the power of 100 of what it was, far
    // below the tolerance. The lines still have 299 steps, so the target has not changed.
    Level->UpdateChatPanel(100);
    EXPECT_NEAR(Level->ChatOffset, -50.0f, 0.01f);
    Device->ClearLog();
    Level->DrawChatPanel();
    EXPECT_TRUE(TextureDrawn("TourMenu\\window-large.png"));

    // The lines' time runs out: nothing is left to show and the panel goes below the edge, out of sight.
    Level->UpdateChatPanel(400);
    EXPECT_EQ(Lines[0].TimeLeft, 0);
    EXPECT_FLOAT_EQ(Level->ChatTargetOffset, 3.0f);
    // These steps let the panel settle at its new target; a positive offset lies below the edge,
    // where it is not drawn.
    Level->UpdateChatPanel(100);
    EXPECT_GT(Level->ChatOffset, 0.0f);
    Device->ClearLog();
    Level->DrawChatPanel();
    EXPECT_FALSE(TextureDrawn("TourMenu\\window-large.png"));
    // Steps of nothing change nothing.
    const float offset = Level->ChatOffset;
    Level->UpdateChatPanel(0);
    EXPECT_FLOAT_EQ(Level->ChatOffset, offset);
}

TEST_F(ChatTest, OpeningTheChatOutsideANetworkGameTellsSoInAChatLineAndLeavesTheInputClosed) {
    // Typed text from before, so that the empty input checked after the successful opening proves
    // it was cleared.
    Level->TypedText = u"kept";
    EXPECT_FALSE(Level->OpenChatInput());
    EXPECT_FALSE(Level->ChatOpen);
    ASSERT_EQ(Lines.size(), 1u);
    EXPECT_EQ(Lines[0].Text, LanguageTexts[1795]);
    EXPECT_EQ(Kinds, std::vector<int32_t>{0});

    // Connected, the input opens empty with its width, and the menu does not see the key as well.
    int32_t cleared = 0;
    LevelHooks.ChatConnected = [] { return true; };
    TLevel::FrameHooks.ClearMenuConfirmEscape = [&] { cleared++; };
    EXPECT_TRUE(Level->OpenChatInput());
    EXPECT_TRUE(Level->ChatOpen);
    EXPECT_TRUE(Level->TypedText.empty());
    EXPECT_FLOAT_EQ(Level->ChatMaxWidth, 2900.0f / 3.0f);
    EXPECT_EQ(cleared, 1);
    // Already open: nothing more happens.
    Level->TypedText = u"hello";
    // An open input reports success too, but must not clear what has been typed so far.
    EXPECT_TRUE(Level->OpenChatInput());
    EXPECT_EQ(Level->TypedText, u"hello");
    EXPECT_EQ(cleared, 1);
    // Still the one line from the refused attempt; opening the input adds none.
    EXPECT_EQ(Lines.size(), 1u);
}

TEST_F(ChatTest, TheCursorShowsFor51OfEvery80MenuFrames) {
    int32_t frame = 0;
    // The hook captures the counter by reference, so the loops and assignments below set the frame
    // the level sees.
    TLevel::FrameHooks.MenuFrameCount = [&] { return frame; };
    int32_t shown = 0;
    for (frame = 0; frame < 160; ++frame) {
        shown += Level->GetCursorBlink() == u"_" ? 1 : 0;
    }
    // 160 frames are two rounds of 80 with the cursor shown in 51 of each. The checks after it fix
    // where the change falls: frame 50 is the last one shown, 51 the first one hidden.
    EXPECT_EQ(shown, 102);
    frame = 50;
    EXPECT_EQ(Level->GetCursorBlink(), u"_");
    frame = 51;
    EXPECT_EQ(Level->GetCursorBlink(), u"");
}

// ---- Whole frames ----

// The renderer's frame of the match: one view per local human, each following its player.
class MatchFrame final : public TFrameDrawer {
public:
    // Only borrows the level, so the drawer must be taken back from MDX before either of them goes
    // away.
    explicit MatchFrame(TLevel& level) : Level(level) {}
    bool HasLevel() const override { return true; }
    int32_t LocalHumanCount() const override { return MatchSettings->LocalHumanCount(); }
    bool LocalPlayerView(int32_t index, GfxViewport& viewport, int32_t& characterNumber) const override {
        TPlayerViewport rect;
        MatchSettings->GetPlayerViewport(MatchSettings->LocalPlayer(index), rect);
        viewport = GfxViewport{rect.X, rect.Y, rect.Width, rect.Height};
        // The index of the local human doubles as the number later given to FollowPlayer, which
        // counts local players as well.
        characterNumber = index;
        // A player without an area on the screen gets no view.
        return rect.Width > 0;
    }
    float CameraAngle() const override { return Level.CameraAngle; }
    void FollowPlayer(int32_t player) override { Level.FollowPlayer(player); }
    void RenderLevel(bool drawMenu) override { Level.RenderFrame(drawMenu); }

private:
    TLevel& Level;
};

class HudFrameTest : public HudTest {
protected:
    static constexpr int32_t FrameWidth = 400;
    static constexpr int32_t FrameHeight = 300;

    // The match's frame after its steps, with the countdown running or skipped, every character in the
    // display mode; empty with why set when no GL context can be made here.
    std::vector<uint8_t> DrawMatch(const std::vector<TSeat>& seats, bool countdown, int32_t steps, int32_t mode,
                                   std::string& why) {
        // Everything built on the recording device goes first, since a library cannot move to
        // another device. From here on Device no longer points at a live object.
        Level.reset();
        Lib.reset();
        TexLib = nullptr;
        MDX.SetDevice(nullptr);
        why = test::OpenGlFrame(Window, MDX, FrameWidth, FrameHeight, "hud frame");
        // Having no GL context is not a failure: the reason goes back through why, and the tests
        // skip with it.
        if (!why.empty()) {
            return {};
        }
        // The library has to be built after the GL device is in place, because its textures belong
        // to the device that is current then.
        UseRenderer(FrameWidth, FrameHeight);
        // The menu fits a screen below 800 x 600 into a layout of that size.
        TLevel::FrameHooks.MenuLayoutSize = [](float& width, float& height) {
            width = 800.0f;
            height = 600.0f;
        };
        StartMatch(seats, ModeDiamonds, "Levels\\MED1_BacBac.map");
        if (HasFatalFailure()) {
            return {};
        }
        if (countdown) {
            Level->StartCountdown();
        } else {
            Level->NoCountdown();
        }
        for (int32_t step = 0; step < steps; ++step) {
            Level->PlayStep();
        }
        // Stepping may have changed the ranks, so they are fixed again before drawing.
        RankInTeamOrder();
        for (TWobbix* character : Level->Characters) {
            // Set on all characters, not just the followed one, because with four views each one
            // follows a different character.
            character->InfoPage = mode;
        }
        for (int32_t slot = 0; slot < Settings.PlayerCount; ++slot) {
            EXPECT_NE(CharacterOf(Settings.Players[static_cast<size_t>(slot)]), nullptr) << slot;
        }
        MatchFrame frame(*Level);
        MDX.SetFrameDrawer(&frame);
        MDX.RenderFrame();
        // The drawer is a local variable, so MDX must let go of it before this function returns.
        MDX.SetFrameDrawer(nullptr);
        // The pixels have to be read while the device still exists; the cleanup follows. Each call
        // thus leaves nothing behind, and the next one starts from a new context.
        std::vector<uint8_t> rgba = test::ReadFrame(MDX, FrameWidth, FrameHeight);
        Level.reset();
        Lib.reset();
        TexLib = nullptr;
        MDX.SetDevice(nullptr);
        return rgba;
    }

    App Window;
};

// Four local humans, so the frame is split into four views.
const std::vector<TSeat> FourHumans = {
    {u"Ann", 0, true, false}, {u"Bob", 1, true, false}, {u"Cid", 2, true, false}, {u"Dot", 3, true, false}};

TEST_F(HudFrameTest, OneViewShowsTheLightDuringTheCountdownThenTheScoreboardInModeZeroAndTheNameTagsInModeTwo) {
    struct Case {
        bool Countdown;
        int32_t Mode;
        const char* Stored;
    };
    for (const Case& test : {Case{true, 0, "tests/level/golden/hud_one_view_countdown.png"},
                             Case{false, 0, "tests/level/golden/hud_one_view_mode0.png"},
                             Case{false, 2, "tests/level/golden/hud_one_view_mode2.png"}}) {
        SCOPED_TRACE(test.Stored);
        std::string why;
        const std::vector<uint8_t> rgba = DrawMatch(FourSingleTeams, test.Countdown, 20, test.Mode, why);
        if (!why.empty()) {
            GTEST_SKIP() << why;
        }
        // DrawMatch can also record failures that do not stop it, such as a missing character, and
        // then comparing pictures would only hide the cause.
        ASSERT_FALSE(HasFailure());
        test::ExpectFrameMatchesStored(rgba, FrameWidth, FrameHeight, test.Stored, 2);
    }
}

TEST_F(HudFrameTest, FourViewsShowTheirLightsDuringTheCountdownAndTheirScoreboardsAfterIt) {
    for (const auto& [countdown, stored] :
         {std::pair<bool, const char*>{true, "tests/level/golden/hud_four_views_countdown.png"},
          std::pair<bool, const char*>{false, "tests/level/golden/hud_four_views_play.png"}}) {
        // Names the case in failure messages, as both passes run the same checks.
        SCOPED_TRACE(countdown);
        std::string why;
        const std::vector<uint8_t> rgba = DrawMatch(FourHumans, countdown, 20, 0, why);
        if (!why.empty()) {
            GTEST_SKIP() << why;
        }
        ASSERT_FALSE(HasFailure());
        test::ExpectFrameMatchesStored(rgba, FrameWidth, FrameHeight, stored, 2);
        // The yellow of the first phase shows during the countdown.
        if (countdown) {
            // Checked apart from the stored picture, so that a picture stored without the light
            // could not let the test pass.
            EXPECT_GT(test::CountPixels(rgba, 0xFFD21Eu), 0);
        }
    }
}

} // namespace
} // namespace wx
