// Characters act on each other in a real level: on the match fixture's floor a player that catches the
// carrier of its flag takes it back by touching it, and peers whose local players differ compute the same
// world through that steal; a player rolling over a Buck makes both players change places.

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

using datagen::MatchFixture;
using datagen::MatchFixtureOptions;

// The control byte of a player slot for the coming step, chosen from the world as it stands.
using TSteer = std::function<uint8_t(int32_t slot)>;

class ExchangePlayTest : public test::DemoMatchTest {
protected:
    // Two players of teams 0 and 1; the human of localSlot plays at this machine, the other at another.
    void SetUpMatch(int32_t mode, int32_t localSlot) {
        Settings.Reset();
        Settings.Mode = mode;
        Settings.AddPlayer(u"peer", false, 0, true);
        ASSERT_EQ(Settings.PlayerCount, 2);
        for (int32_t i = 0; i < 2; ++i) {
            TMultiPlayer& player = Settings.Players[static_cast<size_t>(i)];
            player.TeamId = i;
            player.IsLocal = i == localSlot;
        }
        Settings.RebuildTeams();
    }

    // Reads the level as the loader does, then the match of the settings starts on it.
    void Load(const datagen::LevelFile& file, int32_t mode, int32_t localSlot) {
        Level = std::make_unique<TLevel>();
        TMassFileStream stream("Levels\\Match.map", datagen::WriteLevelFile(file));
        Level->ReadLevel(stream);
        SetUpMatch(mode, localSlot);
        Events.clear();
        Level->EventListener = [this](const TGameEvent& event) { Events.push_back(event); };
        Level->InputRecord.Clear();
        Level->Restart(true, false);
    }

    // One step of the level with the bytes that steer chooses just before it.
    void Step(const TSteer& steer) {
        const int32_t tick = Level->Tick + 1;
        for (int32_t slot = 0; slot < Settings.PlayerCount; ++slot) {
            const uint8_t control = steer(slot);
            Level->InputRecord.RecordControl(control, slot, 0, tick - 1);
            Level->InputRecord.RecordControl(control, slot, 0, tick);
        }
        Level->PlayStep();
    }

    TWobbix& Character(int32_t slot) const {
        return *Level->Characters[static_cast<size_t>(Settings.Players[static_cast<size_t>(slot)].CharacterIndex)];
    }

    int32_t CountEvents(TGameEventKind kind) const {
        return static_cast<int32_t>(std::count_if(Events.begin(), Events.end(),
                                                  [kind](const TGameEvent& event) { return event.Kind == kind; }));
    }

    std::vector<TGameEvent> Events;
};

TEST_F(ExchangePlayTest, PeersWhoseLocalPlayersDifferKeepEqualWorldsThroughAFlagSteal) {
    MatchFixtureOptions options;
    options.Flags = true;
    const datagen::LevelFile file = datagen::MakeMatchFixture(options).File;
    std::vector<uint64_t> hashes;
    for (const int32_t localSlot : {0, 1}) {
        SCOPED_TRACE(localSlot);
        Load(file, ModeFlags, localSlot);
        ASSERT_NE(Character(0).ColorIndex, Character(1).ColorIndex);
        // Both roll right; once slot 0 has slot 1's flag it waits there, while slot 1 rolls back a little and
        // then runs into it.
        int32_t fetchedAt = -1;
        const TSteer steer = [&](int32_t slot) -> uint8_t {
            if (fetchedAt < 0 && Character(0).CarriedFlagTeam() == 1) {
                fetchedAt = Level->Tick;
            }
            if (slot == 0) {
                return fetchedAt >= 0 ? ControlBrakeBit : ControlRightBit;
            }
            return fetchedAt >= 0 && Level->Tick < fetchedAt + 120 ? ControlLeftBit : ControlRightBit;
        };
        int32_t stealStep = -1;
        for (int32_t step = 0; step < 4000 && stealStep < 0; ++step) {
            Step(steer);
            if (CountEvents(TGameEventKind::Steal) > 0) {
                stealStep = Level->Tick;
            }
        }
        ASSERT_GT(stealStep, 0) << "slot 1 caught its flag's carrier";
        const auto steal = std::find_if(Events.begin(), Events.end(),
                                        [](const TGameEvent& event) { return event.Kind == TGameEventKind::Steal; });
        EXPECT_EQ(steal->Value, BoostKindFlag);
        EXPECT_EQ(steal->Character, Settings.Players[1].CharacterIndex);
        EXPECT_EQ(Character(0).CarriedFlagTeam(), BoostNoTeam);
        // A while longer, with both touching and the cooldowns running out.
        for (int32_t step = 0; step < 300; ++step) {
            Step(steer);
        }
        hashes.push_back(WorldHash(*Level));
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

TEST_F(ExchangePlayTest, APlayerRollingOverABuckMakesBothPlayersChangePlaces) {
    MatchFixtureOptions options;
    options.Diamond = true;
    MatchFixture fixture = datagen::MakeMatchFixture(options);
    // The diamond's place takes a Buck.
    datagen::BoostRecord buck = datagen::BuckBoost();
    datagen::ShowOn(buck, fixture.BoostObjects[static_cast<size_t>(fixture.Diamond)], datagen::BoostObjectOutline);
    fixture.Boosts[static_cast<size_t>(fixture.Diamond)] = buck;
    datagen::TypedWriter writer;
    datagen::BoostSection section;
    section.Boosts = fixture.Boosts;
    datagen::WriteBoosts(writer, section);
    fixture.File.Boosts = writer.Take();
    Load(fixture.File, ModeDiamonds, 0);

    // Slot 0 rolls right onto the Buck; slot 1 stays where it is.
    const TSteer steer = [](int32_t slot) -> uint8_t { return slot == 0 ? ControlRightBit : 0; };
    for (int32_t step = 0; step < 1000 && CountEvents(TGameEventKind::Exchange) == 0; ++step) {
        Step(steer);
    }
    ASSERT_EQ(CountEvents(TGameEventKind::Exchange), 2);
    TWobbix& first = Character(0);
    TWobbix& second = Character(1);
    ASSERT_TRUE(first.Blending);
    ASSERT_TRUE(second.Blending);
    const TMyPoint firstPlace{first.CenterX, first.CenterY};
    const TMyPoint secondPlace{second.CenterX, second.CenterY};
    ASSERT_GT(firstPlace.X - secondPlace.X, 100.0f);
    while (first.Blending || second.Blending) {
        Step(steer);
    }
    EXPECT_NEAR(first.CenterX, secondPlace.X, 0.01f);
    EXPECT_NEAR(first.CenterY, secondPlace.Y, 0.01f);
    EXPECT_NEAR(second.CenterX, firstPlace.X, 0.01f);
    EXPECT_NEAR(second.CenterY, firstPlace.Y, 0.01f);
}

} // namespace
} // namespace wx
