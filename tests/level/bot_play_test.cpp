// Computer players in a real level: on the match fixture, whose navigation map the data writers build from
// its floor, a computer player finds its way to the diamond and through the race course by itself, and two
// peers whose local players differ (so their cameras and viewports differ) compute the same world while the
// computer players steer.

#include "level/level.h"

#include "core/declars.h"
#include "core/main_form.h"
#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "datagen/level_writer.h"
#include "datagen/match_fixture.h"
#include "level/ai.h"
#include "level/game_settings.h"
#include "level/world_hash.h"
#include "media/mdx.h"
#include "media/tex_lib.h"
#include "support/demo_match.h"
#include "world/game_events.h"
#include "world/wobbix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace wx {
namespace {

class BotPlayTest : public test::DemoMatchTest {
protected:
    void SetUp() override {
        DemoMatchTest::SetUp();
        // The textured objects take their shape, and so the boosts their places, from the textures.
        Lib = std::make_unique<TTexLib>(MDX, Archives->DataRoot());
        SavedTexLib = TexLib;
        TexLib = Lib.get();
        // A match runs (rather than the free play of a level shown behind the menus).
        SavedInMatch = LevelHooks.InMatch;
        LevelHooks.InMatch = [] { return true; };
    }

    void TearDown() override {
        // The level goes while the texture registry it took its textures from still stands.
        Level.reset();
        LevelHooks.InMatch = SavedInMatch;
        TexLib = SavedTexLib;
        Lib.reset();
        DemoMatchTest::TearDown();
    }

    // Slot 0 and the humans: people (the local one is localSlot); then the computer players at the skill.
    void SetUpMatch(int32_t mode, int32_t humans, int32_t bots, int32_t skill, int32_t localSlot = 0) {
        Settings.Reset();
        Settings.Mode = mode;
        for (int32_t i = 1; i < humans; ++i) {
            Settings.AddPlayer(u"peer", false, 0, true);
        }
        for (int32_t i = 0; i < bots; ++i) {
            TMultiPlayer* player = Settings.AddPlayer(u"comp", true, 0, true);
            ASSERT_NE(player, nullptr);
            player->AISkill = skill;
        }
        for (int32_t i = 0; i < Settings.PlayerCount; ++i) {
            TMultiPlayer& player = Settings.Players[static_cast<size_t>(i)];
            player.TeamId = i;
            player.IsLocal = i < humans ? i == localSlot : true;
        }
        Settings.RebuildTeams();
    }

    // Reads the level as the loader does, then the match of the settings starts on it, played live.
    void Load(const datagen::LevelFile& file, int32_t mode, int32_t humans, int32_t bots, int32_t skill,
              int32_t localSlot = 0) {
        Level = std::make_unique<TLevel>();
        TMassFileStream stream("Levels\\Match.map", datagen::WriteLevelFile(file));
        Level->ReadLevel(stream);
        SetUpMatch(mode, humans, bots, skill, localSlot);
        Level->EventListener = [this](const TGameEvent& event) { Events.push_back(event); };
        Level->Restart(false, false);
        // The level's own character plays slot 0: a person, whatever free play made of it.
        Level->FirstCharacter()->Bot = false;
    }

    // The step of the first event of the kind by the slot's character; -1 for none.
    int32_t FirstEvent(TGameEventKind kind, int32_t slot) const {
        const int32_t character = Settings.Players[static_cast<size_t>(slot)].CharacterIndex;
        const auto found = std::find_if(Events.begin(), Events.end(), [&](const TGameEvent& event) {
            return event.Kind == kind && event.Character == character;
        });
        return found != Events.end() ? found->Step : -1;
    }

    void Play(int32_t steps) {
        for (int32_t i = 0; i < steps; ++i) {
            Level->PlayStep();
        }
    }

    std::unique_ptr<TTexLib> Lib;
    TTexLib* SavedTexLib = nullptr;
    std::function<bool()> SavedInMatch;
    std::vector<TGameEvent> Events;
};

TEST_F(BotPlayTest, TheFixtureHasANavigationMapFromItsFloor) {
    datagen::MatchFixtureOptions options;
    options.Diamond = true;
    Load(datagen::MakeMatchFixture(options).File, ModeDiamonds, 1, 1, 4);
    ASSERT_NE(Level->Navigation, nullptr);
    const TMyPoint spawn{datagen::MatchSpawnPoint(1).X, datagen::MatchSpawnPoint(1).Y};
    const TMyPoint diamond{datagen::MatchDiamondX, datagen::MatchBoostY};
    EXPECT_GT(Level->Navigation->PathLength(spawn, diamond), 0.0f);
}

TEST_F(BotPlayTest, AComputerPlayerOfEverySkillReachesTheDiamond) {
    datagen::MatchFixtureOptions options;
    options.Diamond = true;
    const datagen::MatchFixture fixture = datagen::MakeMatchFixture(options);
    for (int32_t skill = 0; skill <= 4; ++skill) {
        SCOPED_TRACE(skill);
        Events.clear();
        Load(fixture.File, ModeDiamonds, 1, 1, skill);
        Play(1500);
        const int32_t step = FirstEvent(TGameEventKind::Pickup, 1);
        EXPECT_GT(step, 0) << "the computer player never took the diamond";
    }
}

TEST_F(BotPlayTest, AComputerPlayerCompletesALapOfTheRaceCourse) {
    datagen::MatchFixtureOptions options;
    options.RaceCourse = true;
    options.Slots = 2;
    Load(datagen::MakeMatchFixture(options).File, ModeRace, 1, 1, 4);
    Play(3000);
    EXPECT_GT(FirstEvent(TGameEventKind::Lap, 1), 0);
}

TEST_F(BotPlayTest, PeersWhoseLocalPlayersDifferComputeTheSameWorldWhileComputerPlayersSteer) {
    datagen::MatchFixtureOptions options;
    options.Diamond = true;
    options.Slots = 4;
    const datagen::MatchFixture fixture = datagen::MakeMatchFixture(options);
    std::vector<uint64_t> hashes;
    for (const int32_t localSlot : {0, 1}) {
        Events.clear();
        Load(fixture.File, ModeDiamonds, 2, 2, 4, localSlot);
        Play(900);
        EXPECT_GT(FirstEvent(TGameEventKind::Pickup, 2) + FirstEvent(TGameEventKind::Pickup, 3), -2)
            << "a computer player took the diamond";
        hashes.push_back(WorldHash(*Level));
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

} // namespace
} // namespace wx
