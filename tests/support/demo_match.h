#pragma once
// A level test on the demo data set with match settings of its own: the characters take their figures from
// the demo data's object library, and the test's settings stand in for the game manager's while it runs.

#include "core/main_form.h"
#include "core/mass_file.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "support/demo_data.h"

#include <gtest/gtest.h>

#include <memory>

namespace wx::test {

class DemoMatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(DemoDataWritten()) << "the demo data tool failed";
        Archives = std::make_unique<TMassFile>(DemoDataRoot().string() + "/");
        MassFile = Archives.get();
        SavedSettings = MatchSettings;
        MatchSettings = &Settings;
    }

    void TearDown() override {
        Level.reset();
        CurrentLevel = nullptr;
        CurrentLevelMedia = nullptr;
        MatchSettings = SavedSettings;
        MassFile = nullptr;
        Archives.reset();
    }

    std::unique_ptr<TMassFile> Archives;
    TGameSettings Settings;
    TGameSettings* SavedSettings = nullptr;
    std::unique_ptr<TLevel> Level;
};

} // namespace wx::test
