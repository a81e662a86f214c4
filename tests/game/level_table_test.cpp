/*
 * Checks the game's table of built-in levels against expected rows, then against the global
 * display names and the server's own table. The tests fetch the game's table through
 * NetGameLevels(), and the display-name test first fills LevelDisplayNames, which that call has to
 * pick up. Position ties the tables together: entry i of the names and of the server's table
 * belongs to entry i of the game's, so reordering one breaks the match.
 */
#include "game/level_table.h"

#include "core/texts.h"
#include "server/data_tables.h"

#include <gtest/gtest.h>

#include <string>

namespace wx {
namespace {

class LevelTableTest : public ::testing::Test {
protected:
    // The names are global state, so they are emptied after each test, even a failed one, to keep
    // made-up names out of the next.
    void TearDown() override { LevelDisplayNames = {}; }
};

TEST_F(LevelTableTest, TheTableHoldsTheBuiltInLevelsInTheirFixedOrder) {
    struct Case {
        int32_t Index;
        const char* MapFile;
        const char* Preview;
        int32_t MinPlayers;
        int32_t MaxPlayers;
        int32_t SizeClass;
        std::array<int32_t, 4> Targets;
        std::array<uint8_t, 4> Modes;
    };
    // A sample of rows, including both ends of the table; a row inserted or dropped between two of
    // them shifts the later ones and fails here.
    const Case cases[] = {
        {0, "MED1_BacBac.map", "LevelPreviews\\MED1.jpg", 2, 4, 0, {1000, 3000, 5, 5}, {1, 1, 0, 0}},
        {4, "MED5_Sepaw.map", "LevelPreviews\\MED5.jpg", 4, 8, 2, {1000, 3000, 3, 5}, {1, 1, 1, 1}},
        {5, "TUK1_TukTuk.map", "LevelPreviews\\TUK1.jpg", 2, 4, 0, {1000, 3000, 5, 5}, {0, 0, 1, 1}},
        {9, "TUK5_EyeEye.map", "LevelPreviews\\TUK5.jpg", 4, 9, 2, {1000, 3000, 3, 5}, {1, 1, 1, 1}},
        {10, "KOS1_Granon.map", "LevelPreviews\\KOS1.jpg", 2, 4, 0, {1000, 3000, 5, 5}, {1, 1, 1, 1}},
        {11, "KOS2_Gulatik.map", "LevelPreviews\\KOS2.jpg", 4, 6, 1, {1000, 3000, 4, 5}, {0, 1, 1, 0}},
        {19, "SUR5_Surreal Dream.map", "LevelPreviews\\SUR5.jpg", 4, 8, 2, {1000, 3000, 3, 5}, {1, 1, 1, 1}},
        {20, "Congratulations.map", "LevelPreviews\\Congratulations.jpg", 4, 8, 2, {1000, 3000, 5, 5}, {1, 1, 1, 1}},
    };
    const auto& table = NetGameLevels();
    // Fatal on purpose: the loop below indexes up to 20, which needs all 21 entries.
    ASSERT_EQ(table.size(), 21u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Index);
        const TNetGame_Level& entry = table[static_cast<size_t>(c.Index)];
        EXPECT_EQ(entry.MapFile, c.MapFile);
        EXPECT_EQ(entry.Preview, c.Preview);
        EXPECT_EQ(entry.MinPlayers, c.MinPlayers);
        EXPECT_EQ(entry.MaxPlayers, c.MaxPlayers);
        EXPECT_EQ(entry.SizeClass, c.SizeClass);
        EXPECT_EQ(entry.ModeTargets, c.Targets);
        EXPECT_EQ(entry.FlagTeamLimit, 2);
        EXPECT_EQ(entry.AllowedModes, c.Modes);
    }
}

TEST_F(LevelTableTest, OnlyTheFinalCareerLevelIsUnavailableForNetworkMatches) {
    const auto& table = NetGameLevels();
    for (size_t i = 0; i < table.size(); ++i) {
        // Entries 0 to 19 expect 4, and entry 20 expects 0.
        EXPECT_EQ(table[i].Availability, i < 20 ? 4 : 0) << "entry " << i;
    }
}

TEST_F(LevelTableTest, DisplayNamesFollowTheLanguageTableAndTheLastEntryStaysUnnamed) {
    // The second pass changes only the suffix, so names kept from the first pass would fail.
    for (const char16_t* suffix : {u" (first language)", u" (second language)"}) {
        for (size_t i = 0; i < LevelDisplayNames.size(); ++i) {
            // Each index gets its own letter, so swapped names show up: entry 2 becomes "level C
            // (first language)".
            LevelDisplayNames[i] = u"level " + std::u16string(1, static_cast<char16_t>(u'A' + i)) + suffix;
        }
        // Fetched again after the names change, since the call is what must deliver the current
        // ones.
        const auto& table = NetGameLevels();
        for (size_t i = 0; i < LevelDisplayNames.size(); ++i) {
            EXPECT_EQ(table[i].DisplayName, LevelDisplayNames[i]) << "entry " << i;
        }
        EXPECT_TRUE(table[20].DisplayName.empty());
    }
}

TEST_F(LevelTableTest, TheServersTableHoldsTheSameNetworkLevelsInTheSameOrder) {
    const auto& game = NetGameLevels();
    // One entry fewer than the game's 21: the game's entry 20 has no counterpart here and is not
    // compared.
    ASSERT_EQ(server::NetGameLevels.size(), 20u);
    for (size_t i = 0; i < server::NetGameLevels.size(); ++i) {
        SCOPED_TRACE(i);
        const server::TNetGame_Level& entry = server::NetGameLevels[i];
        EXPECT_EQ(entry.MapFile, game[i].MapFile);
        EXPECT_EQ(entry.Preview, game[i].Preview);
        EXPECT_EQ(entry.MinPlayers, game[i].MinPlayers);
        EXPECT_EQ(entry.MaxPlayers, game[i].MaxPlayers);
        EXPECT_EQ(entry.SizeClass, game[i].SizeClass);
        EXPECT_EQ(entry.ModeTargets, game[i].ModeTargets);
        EXPECT_EQ(entry.FlagTeamLimit, game[i].FlagTeamLimit);
        EXPECT_EQ(entry.AllowedModes, game[i].AllowedModes);
    }
}

} // namespace
} // namespace wx
