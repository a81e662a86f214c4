// The match objects act in a real level: a character steered by scripted control bytes over the match
// fixture's floor scores a diamond, counts a lap through the race course and brings an enemy flag home, and
// every goal is reported as a match event at its step. Two runs of the same bytes by peers whose local
// players differ compute the same world through a checkpoint and a Secret take.

#include "level/level.h"

#include "core/declars.h"
#include "core/main_form.h"
#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "datagen/boost_kinds.h"
#include "datagen/boost_writer.h"
#include "datagen/level_writer.h"
#include "datagen/match_fixture.h"
#include "datagen/typed_writer.h"
#include "level/game_settings.h"
#include "level/world_hash.h"
#include "support/demo_match.h"
#include "world/boost.h"
#include "world/controls.h"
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

using datagen::LevelFile;
using datagen::MatchFixture;
using datagen::MatchFixtureOptions;

// The control byte of a player slot for the coming step, chosen from the world as it stands.
using TSteer = std::function<uint8_t(const TLevel& level, int32_t slot)>;

class MatchGoalsTest : public test::DemoMatchTest {
protected:
    // The match of the mode with the players' teams; slot 0 is this machine's human unless localSlot says
    // which human plays here (the others are humans of other machines).
    void SetUpMatch(int32_t mode, const std::vector<int32_t>& teams, int32_t localSlot = 0) {
        Mode = mode;
        Teams = teams;
        LocalSlot = localSlot;
        Settings.Reset();
        Settings.Mode = mode;
        for (size_t i = 1; i < teams.size(); ++i) {
            Settings.AddPlayer(u"peer", false, 0, true);
        }
        ASSERT_EQ(Settings.PlayerCount, static_cast<int32_t>(teams.size()));
        for (size_t i = 0; i < teams.size(); ++i) {
            TMultiPlayer& player = Settings.Players[i];
            player.TeamId = teams[i];
            player.IsLocal = static_cast<int32_t>(i) == localSlot;
        }
        Settings.RebuildTeams();
    }

    // Reads the level as the loader does (its first restart plays it freely, with the free-play players),
    // then the match of the settings starts on it.
    void Load(const LevelFile& file) {
        Level = std::make_unique<TLevel>();
        TMassFileStream stream("Levels\\Match.map", datagen::WriteLevelFile(file));
        Level->ReadLevel(stream);
        SetUpMatch(Mode, Teams, LocalSlot);
        Level->EventListener = [this](const TGameEvent& event) { Events.push_back(event); };
        Level->InputRecord.Clear();
        Level->Restart(true, false);
    }

    // Steps the level, recording for every step the bytes that steer chooses just before it.
    void Play(int32_t steps, const TSteer& steer) {
        for (int32_t i = 0; i < steps; ++i) {
            const int32_t tick = Level->Tick + 1;
            for (int32_t slot = 0; slot < Settings.PlayerCount; ++slot) {
                const uint8_t control = steer(*Level, slot);
                Level->InputRecord.RecordControl(control, slot, 0, tick - 1);
                Level->InputRecord.RecordControl(control, slot, 0, tick);
            }
            Level->PlayStep();
        }
    }

    TWobbix& Character(int32_t slot) const {
        return *Level->Characters[static_cast<size_t>(Settings.Players[static_cast<size_t>(slot)].CharacterIndex)];
    }

    int32_t CountEvents(TGameEventKind kind, int32_t value) const {
        return static_cast<int32_t>(std::count_if(Events.begin(), Events.end(), [&](const TGameEvent& event) {
            return event.Kind == kind && event.Value == value;
        }));
    }

    int32_t Mode = ModeTouchLast;
    std::vector<int32_t> Teams{0};
    int32_t LocalSlot = 0;
    std::vector<TGameEvent> Events;
};

uint8_t RollRight(const TLevel&, int32_t) {
    return ControlRightBit;
}

TEST_F(MatchGoalsTest, ACharacterRollingOverTheDiamondScoresItsPoints) {
    SetUpMatch(ModeDiamonds, {0});
    MatchFixtureOptions options;
    options.Diamond = true;
    Load(datagen::MakeMatchFixture(options).File);
    ASSERT_EQ(Level->Boosts->Count(), 1);
    Play(600, RollRight);
    EXPECT_EQ(Character(0).Score, 100);
    EXPECT_EQ(CountEvents(TGameEventKind::Pickup, 14), 1);
    EXPECT_FALSE(Level->Boosts->Item(0)->Visible) << "a taken diamond hides until its respawn delay is over";
}

TEST_F(MatchGoalsTest, ABoostWhoseObjectStaysInViewIsTakenByBumpingIntoItsSurface) {
    SetUpMatch(ModeDiamonds, {0});
    MatchFixtureOptions options;
    options.Diamond = true;
    MatchFixture fixture = datagen::MakeMatchFixture(options);
    // The diamond's object becomes a solid block in the way, and the diamond one taken by touch.
    const float half = datagen::MatchBoostSize / 2.0f;
    fixture.File.SplineObjects[static_cast<size_t>(fixture.BoostObjects[static_cast<size_t>(fixture.Diamond)])] =
        datagen::PlainBlockObject(datagen::MatchDiamondX - half, datagen::MatchBoostY - half,
                                  datagen::MatchDiamondX + half, datagen::MatchBoostY + half, "Diamond", true);
    fixture.Boosts[static_cast<size_t>(fixture.Diamond)].ObjectMode = datagen::BoostObjectStaysShown;
    datagen::TypedWriter writer;
    datagen::BoostSection section;
    section.Boosts = fixture.Boosts;
    datagen::WriteBoosts(writer, section);
    fixture.File.Boosts = writer.Take();
    Load(fixture.File);
    Play(600, RollRight);
    EXPECT_EQ(Character(0).Score, 100);
    EXPECT_EQ(CountEvents(TGameEventKind::Pickup, 14), 1);
    EXPECT_TRUE(Level->Boosts->Item(0)->Object->Visible) << "its object stays in view";
}

TEST_F(MatchGoalsTest, ALapIsCountedWhenTheCheckpointsAreTakenInOrder) {
    SetUpMatch(ModeRace, {0});
    MatchFixtureOptions options;
    options.RaceCourse = true;
    Load(datagen::MakeMatchFixture(options).File);
    ASSERT_EQ(Level->Boosts->CheckpointCount(), 3);
    Play(1500, RollRight);
    EXPECT_EQ(Character(0).Laps, 1);
    for (int32_t order = 0; order < 3; ++order) {
        EXPECT_EQ(CountEvents(TGameEventKind::Checkpoint, order), 1) << "checkpoint " << order;
    }
    EXPECT_EQ(CountEvents(TGameEventKind::Lap, 1), 1);
}

TEST_F(MatchGoalsTest, AnEnemyFlagBroughtToTheOwnBaseCountsACapture) {
    SetUpMatch(ModeFlags, {0, 1});
    MatchFixtureOptions options;
    options.Flags = true;
    Load(datagen::MakeMatchFixture(options).File);
    // Slot 1 rolls out of the way to the right wall; slot 0 rolls to the enemy base, then home with the flag.
    const TSteer steer = [this](const TLevel&, int32_t slot) -> uint8_t {
        if (slot == 1) {
            return ControlRightBit;
        }
        return Character(0).CarriedFlagTeam() >= 0 ? ControlLeftBit : ControlRightBit;
    };
    Play(4000, steer);
    EXPECT_EQ(Character(0).FlagCaptures, 1);
    EXPECT_EQ(CountEvents(TGameEventKind::Capture, 1), 1);
}

TEST_F(MatchGoalsTest, TheExitOpensOnceThePlayerCarriesTheItemsItAsksFor) {
    SetUpMatch(ModeDiamonds, {0});
    Load(datagen::MakeMatchFixture({}).File);
    Level->ExitItemCount = 1;
    EXPECT_FALSE(Level->CanExit(true, false, false));
    EXPECT_TRUE(Level->CanExit(false, false, false));
    TBoost& item = *Character(0).Boosts->Add();
    item.Carried = true;
    EXPECT_TRUE(Level->CanExit(true, false, false));
}

// The same bytes played where slot 0's human sits at this machine and where slot 1's does: the lines and
// texts for a local human differ, the world may not.
TEST_F(MatchGoalsTest, PeersWhoseLocalPlayersDifferKeepEqualWorldsThroughACheckpointAndASecretTake) {
    struct Run {
        const char* What;
        int32_t Mode;
    };
    for (const Run run : {Run{"race", ModeRace}, Run{"touch-last", ModeTouchLast}}) {
        SCOPED_TRACE(run.What);
        MatchFixtureOptions options;
        options.Slots = 2;
        MatchFixture fixture;
        if (run.Mode == ModeRace) {
            options.RaceCourse = true;
            fixture = datagen::MakeMatchFixture(options);
        } else {
            options.Diamond = true;
            fixture = datagen::MakeMatchFixture(options);
            // The diamond's place takes the Secret.
            datagen::BoostRecord secret = datagen::SecretBoost();
            datagen::ShowOn(secret, fixture.BoostObjects[static_cast<size_t>(fixture.Diamond)],
                            datagen::BoostObjectOutline);
            fixture.Boosts[static_cast<size_t>(fixture.Diamond)] = secret;
            datagen::TypedWriter writer;
            datagen::BoostSection section;
            section.Boosts = fixture.Boosts;
            datagen::WriteBoosts(writer, section);
            fixture.File.Boosts = writer.Take();
        }
        std::vector<uint64_t> hashes;
        for (const int32_t localSlot : {0, 1}) {
            SetUpMatch(run.Mode, {0, 1}, localSlot);
            Events.clear();
            Load(fixture.File);
            Play(1200, RollRight);
            const TGameEventKind goal = run.Mode == ModeRace ? TGameEventKind::Checkpoint : TGameEventKind::Pickup;
            EXPECT_GE(CountEvents(goal, run.Mode == ModeRace ? 0 : 21), 1) << "local slot " << localSlot;
            hashes.push_back(WorldHash(*Level));
        }
        EXPECT_EQ(hashes[0], hashes[1]);
    }
}

} // namespace
} // namespace wx
