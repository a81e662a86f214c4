/*
 * Packs three stub levels into an archive in a temporary folder, opens that folder through a
 * TMassFile and points the global MassFile at it, so each test starts with its own files.
 */
#pragma once
// An archive set with a few level files and the game's globals cleared around each test.

#include "core/main_form.h"
#include "core/mass_file.h"
#include "datagen/archive_writer.h"
#include "game/game_man.h"
#include "game/menu.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "net/dx_network.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace wx::test {

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlobals();
        ASSERT_FALSE(Folder.Path().empty());
        datagen::ArchiveWriter writer;
        for (const char* name : {"Levels\\KOS1_Granon.map", "Levels\\Logo.map", "Levels\\MED2_Swap.map"}) {
            // Each entry holds just two bytes, 0x10 and 0x20: enough for a name to exist, not a
            // level's content.
            ASSERT_TRUE(writer.AddFile(name, {0x10, 0x20}));
        }
        ASSERT_TRUE(writer.WriteTo((Folder.Path() / datagen::ArchiveFileName(1)).string()));
        Root = Folder.Path().string() + "/";
        Archives = std::make_unique<TMassFile>(Root);
        MassFile = Archives.get();
    }
    void TearDown() override {
        // Runs before the reset of Archives, which owns the object, so MassFile never points at a
        // destroyed one.
        ResetGlobals();
        Archives.reset();
    }

    static void ResetGlobals() {
        CurrentLevel = nullptr;
        MassFile = nullptr;
        GameMan = nullptr;
        WizMenu = nullptr;
        Network = nullptr;
        MainLoopCommand = 0;
        QuitRequested = false;
        ForceOneStep = false;
        LoaderFadeIn = false;
        LoaderFadeOut = false;
        ShowMatchInformation = false;
    }

    // Declared before Archives, so it is destroyed after it.
    TempFolder Folder{"game"};
    std::string Root;
    std::unique_ptr<TMassFile> Archives;
};

} // namespace wx::test
