// The computer players' maps of the demo levels and the match fixture as the game loads them: every level
// has a map, and from every spawn point a route leads to every match object, and from every match object
// to every other one, so that computer players reach the diamonds, the checkpoints and the flags.

#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "datagen/demo_levels.h"
#include "datagen/match_fixture.h"
#include "level/ai.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "support/demo_data.h"
#include "world/boost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

// The kinds that the match types send computer players to: diamonds, flags and bases, the Secret,
// checkpoints.
bool IsMatchObject(const TBoost& boost) {
    return boost.BoostKind == 14 || boost.BoostKind == 20 || boost.BoostKind == 21 || boost.BoostKind == 24;
}

struct Place {
    std::string Name;
    TMyPoint Point;
};

class NavigationMapsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::DemoDataWritten()) << "the demo data tool failed";
        Archives = std::make_unique<TMassFile>(Root);
        MassFile = Archives.get();
        LobbySettings = &Lobby;
        MatchSettings = &Match;
    }
    void TearDown() override {
        CurrentLevel = nullptr;
        LobbySettings = nullptr;
        MatchSettings = nullptr;
        MassFile = nullptr;
    }

    // The spawn points the header names and the places of the match objects.
    static void ExpectRoutesEverywhere(const TLevel& level, int32_t spawnCount) {
        ASSERT_NE(level.Navigation, nullptr);
        const TAI& map = *level.Navigation;
        ASSERT_GT(map.Width, 0);
        ASSERT_GT(map.Height, 0);
        EXPECT_TRUE(map.RouteTableValid);
        std::vector<Place> spawns;
        for (int32_t i = 0; i < spawnCount; ++i) {
            spawns.push_back({"spawn point " + std::to_string(i), level.SpawnPoints[static_cast<size_t>(i)]});
        }
        std::vector<Place> objects;
        for (const auto& boost : level.Boosts->Items) {
            if (IsMatchObject(*boost)) {
                objects.push_back(
                    {boost->Name + " " + std::to_string(objects.size()), TBoost::GetBoostPosition(boost.get())});
            }
        }
        const auto routeKnown = [&map](const Place& from, const Place& to) {
            const uint8_t a = map.AreaAt(from.Point);
            const uint8_t b = map.AreaAt(to.Point);
            return a == b || (map.Areas[a].RouteFlags[b] & NavRouteKnown) != 0;
        };
        for (const std::vector<Place>* places : {&spawns, &objects}) {
            for (const Place& place : *places) {
                EXPECT_NE(map.AreaAt(place.Point), 0) << place.Name << " lies in no area";
            }
        }
        for (const Place& from : spawns) {
            for (const Place& to : objects) {
                EXPECT_TRUE(routeKnown(from, to)) << "no route from " << from.Name << " to " << to.Name;
            }
        }
        for (const Place& from : objects) {
            for (const Place& to : objects) {
                EXPECT_TRUE(routeKnown(from, to)) << "no route from " << from.Name << " to " << to.Name;
            }
        }
    }

    const std::string Root = test::DemoDataRoot().string() + "/";
    std::unique_ptr<TMassFile> Archives;
    TGameSettings Lobby;
    TGameSettings Match;
};

TEST_F(NavigationMapsTest, EveryDemoLevelHasAMapWithRoutesFromEverySpawnPointToEveryMatchObject) {
    for (const std::string& file : datagen::DemoLevelFiles()) {
        SCOPED_TRACE(file);
        auto level = std::make_unique<TLevel>();
        ASSERT_TRUE(level->LoadFromFile(Root + "Levels\\" + file, 0));
        ExpectRoutesEverywhere(*level, LevelSpawnPointCount);
    }
}

TEST_F(NavigationMapsTest, TheMatchFixtureHasAMapWithRoutesBetweenItsObjects) {
    datagen::MatchFixtureOptions options;
    options.Slots = 8;
    options.Diamond = true;
    options.RaceCourse = true;
    options.Flags = true;
    const datagen::MatchFixture fixture = datagen::MakeMatchFixture(options);
    auto level = std::make_unique<TLevel>();
    TMassFileStream stream("Levels\\Fixture.map", datagen::WriteLevelFile(fixture.File));
    level->ReadLevel(stream);
    ExpectRoutesEverywhere(*level, options.Slots);
}

} // namespace
} // namespace wx
