/*
 * Compares sampled entries of the level table with the display name and map file expected at their
 * index, so a shifted or reordered table fails.
 */
#include "server/data_tables.h"

#include <gtest/gtest.h>

#include <string_view>

namespace wx::server {
namespace {

TEST(ServerLevelTable, EveryLevelCarriesItsEnglishName) {
    struct Case {
        size_t Index;
        std::u16string_view Name;
        std::string_view MapFile;
    };
    const Case cases[] = {
        {0, u"Chamber bee", "MED1_BacBac.map"}, {5, u"Blower", "TUK1_TukTuk.map"},
        {8, u"Aquaplaner", "TUK4_Wodnan.map"},  {10, u"Atomic", "KOS1_Granon.map"},
        {15, u"Soup Dream", "SUR1_SupSup.map"}, {19, u"Surreal Dream", "SUR5_Surreal Dream.map"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NetGameLevels[c.Index].DisplayName, c.Name) << "entry " << c.Index;
        EXPECT_EQ(NetGameLevels[c.Index].MapFile, c.MapFile) << "entry " << c.Index;
    }
    // The samples cover six entries; this pass covers the whole table and names the map file of an
    // entry without a name.
    for (const TNetGame_Level& entry : NetGameLevels) {
        EXPECT_FALSE(entry.DisplayName.empty()) << entry.MapFile;
    }
}

} // namespace
} // namespace wx::server
