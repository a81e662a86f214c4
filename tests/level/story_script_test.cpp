// The tutorial's story script on the demo tutorial level, as the game loads it: its 51 commands run in
// order, each for its time (timed commands their value in steps, one-shot commands one step, the
// instructor's lines as long as their face animations play), key commands steer the player's character
// while nobody reads or records controls, the match type changes three times with the level's boosts, and
// the tour ends in the menu. The run is the same twice, after a restart, heard or not and drawn in one or
// two views.

#include "core/main_form.h"
#include "core/mass_file.h"
#include "datagen/demo_faces.h"
#include "datagen/demo_levels.h"
#include "datagen/demo_tutorial.h"
#include "level/game_settings.h"
#include "level/input_record.h"
#include "level/level.h"
#include "level/story_script.h"
#include "level/world_hash.h"
#include "media/frm_anim.h"
#include "media/mdx.h"
#include "media/sounds.h"
#include "platform/audio.h"
#include "platform/gfx.h"
#include "support/demo_data.h"
#include "world/boost.h"
#include "world/controls.h"
#include "world/spline_obj.h"
#include "world/wobbix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace wx {
namespace {

// The tutorial ends well within this many steps.
constexpr int32_t TutorialStepLimit = 10000;

struct TExpectedCommand {
    const char* Name;
    int32_t Value;
    uint8_t KeyMask = 0;
};

// The tour: the controls shown with the player's character, then capture the flag, diamonds and the race.
const std::vector<TExpectedCommand>& ExpectedScript() {
    static const std::vector<TExpectedCommand> script = {
        {"init_wz", 1},
        {"set_wz_not_cp", 0},
        {"set_wz_not_cp", 1},
        {"do_nothing", 70},
        {"play_wob_anim", 264},
        {"do_nothing", 150},
        {"controll_wobbix", 40, ControlLeftBit},
        {"controll_wobbix", 30, ControlBrakeBit},
        {"controll_wobbix", 8, ControlJumpBit},
        {"do_nothing", 40},
        {"controll_wobbix", 240, ControlRightBit},
        {"controll_wobbix", 8, ControlJumpBit},
        {"do_nothing", 30},
        {"controll_wobbix", 8, ControlJumpBit},
        {"do_nothing", 40},
        {"controll_wobbix", 8, ControlJumpBit},
        {"do_nothing", 150},
        {"play_wob_anim", 265},
        {"do_nothing", 100},
        {"set_wz_cp", 0},
        {"do_nothing", 270},
        {"set_wz_cp", 1},
        {"do_nothing", 500},
        {"set_wz_not_cp", 0},
        {"set_wz_not_cp", 1},
        {"do_nothing", 70},
        {"play_wob_anim", 266},
        {"set_game_type", 3},
        {"do_nothing", 70},
        {"set_wz_cp", 0},
        {"set_wz_cp", 1},
        {"do_nothing", 700},
        {"set_wz_not_cp", 0},
        {"set_wz_not_cp", 1},
        {"do_nothing", 30},
        {"play_wob_anim", 267},
        {"set_game_type", 1},
        {"do_nothing", 30},
        {"set_wz_cp", 0},
        {"set_wz_cp", 1},
        {"do_nothing", 770},
        {"set_wz_not_cp", 0},
        {"set_wz_not_cp", 1},
        {"do_nothing", 30},
        {"play_wob_anim", 268},
        {"set_game_type", 2},
        {"do_nothing", 30},
        {"set_wz_cp", 0},
        {"set_wz_cp", 1},
        {"do_nothing", 700},
        {"menu", 0},
    };
    return script;
}

// The steps an instructor's line of the demo faces plays: its frames at its rate, in 10 ms steps.
int32_t LineSteps(int32_t number) {
    for (const datagen::DemoFaceAnimation& face : datagen::DemoFaceAnimations()) {
        if (face.Number == number) {
            return static_cast<int32_t>(
                std::lround(static_cast<double>(face.Record.Frames.size()) / face.Record.FramesPerSecond * 100.0));
        }
    }
    return 0;
}

// The match type a boost kind of the tutorial belongs to; -1 for none.
int32_t ModeOfKind(int32_t kind) {
    switch (kind) {
    case BoostKindFlag:
        return ModeFlags;
    case BoostKindDiamond:
        return ModeDiamonds;
    case BoostKindCheckPoint:
        return ModeRace;
    default:
        return -1;
    }
}

class StoryScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::DemoDataWritten()) << "the demo data tool failed";
        Archives = std::make_unique<TMassFile>(test::DemoDataRoot().string() + "/");
        MassFile = Archives.get();
        LobbySettings = &Lobby;
        MatchSettings = &Match;
        LevelHooks.ShowTourMenu = [this] { MenuShown += 1; };
    }
    void TearDown() override {
        MDX.SetDevice(nullptr);
        LevelHooks = {};
        TLevel::FrameHooks.PlayerCharacter = nullptr;
        CurrentLevel = nullptr;
        CurrentLevelMedia = nullptr;
        SoundMan = nullptr;
        LobbySettings = nullptr;
        MatchSettings = nullptr;
        MassFile = nullptr;
    }

    std::unique_ptr<TLevel> LoadTutorial() {
        auto level = std::make_unique<TLevel>();
        EXPECT_TRUE(
            level->LoadFromFile(Archives->DataRoot() + "Levels\\" + std::string(datagen::TutorialLevelFile), 0));
        return level;
    }

    // The commands as they begin: their index and the level's step.
    struct TBegun {
        int32_t Index;
        int32_t Tick;
    };
    void ListenTo(TLevel& level) {
        Begun.clear();
        level.StoryScript->CommandBegun = [this, &level](int32_t index, const TScriptCommand&) {
            Begun.push_back({index, level.Tick});
        };
    }

    // Plays the tutorial from a restart to its end (and, with restartHalfway, half of it first), hearing its
    // sounds when withSound and drawing it in that many views between the steps; the world's hash at the
    // end.
    uint64_t PlayTutorial(bool restartHalfway, bool withSound, int32_t views) {
        std::unique_ptr<TSoundMan> sounds;
        if (withSound) {
            sounds = std::make_unique<TSoundMan>(Archives->DataRoot(),
                                                 std::make_unique<TAudioDevice>(TAudioDevice::Offline()));
            SoundMan = sounds.get();
        }
        std::unique_ptr<TLevel> level = LoadTutorial();
        TLevel::FrameHooks.PlayerCharacter = [&level](int32_t index) -> TWobbix* {
            return index >= 0 && index < static_cast<int32_t>(level->Characters.size())
                       ? level->Characters[static_cast<size_t>(index)]
                       : nullptr;
        };
        for (int32_t round = restartHalfway ? 0 : 1; round < 2; ++round) {
            level->Restart(false, false);
            const int32_t limit = round == 0 ? TutorialStepLimit / 4 : TutorialStepLimit;
            for (int32_t step = 0; step < limit && level->StoryScript->IsRunning(); ++step) {
                level->PlayStep();
                if (level->SoundStep) {
                    level->UpdateSounds(1);
                }
                for (int32_t view = 0; view < views; ++view) {
                    level->FollowPlayer(view);
                    level->RenderFrame(false);
                }
            }
        }
        EXPECT_FALSE(level->StoryScript->IsRunning());
        const uint64_t hash = WorldHash(*level);
        TLevel::FrameHooks.PlayerCharacter = nullptr;
        level.reset();
        CurrentLevel = nullptr;
        CurrentLevelMedia = nullptr;
        SoundMan = nullptr;
        return hash;
    }

    std::unique_ptr<TMassFile> Archives;
    TGameSettings Lobby;
    TGameSettings Match;
    int32_t MenuShown = 0;
    std::vector<TBegun> Begun;
};

TEST_F(StoryScriptTest, TheTutorialRunsItsFiftyOneCommandsInOrderEachForItsTimeAndEndsInTheMenu) {
    std::unique_ptr<TLevel> tutorial = LoadTutorial();
    TStoryScript& script = *tutorial->StoryScript;
    const std::vector<TExpectedCommand>& expected = ExpectedScript();
    ASSERT_EQ(script.Commands.size(), expected.size());
    ASSERT_EQ(expected.size(), 51u);
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("command " + std::to_string(i + 1));
        const TScriptCommand& command = script.Commands[i];
        EXPECT_EQ(command.Name, expected[i].Name);
        EXPECT_EQ(command.Value, expected[i].Value);
        EXPECT_EQ(command.KeyMask, expected[i].KeyMask);
        EXPECT_TRUE(command.OverrideControls);
    }
    EXPECT_EQ(script.Commands.front().Position.X, datagen::TutorialRoomX);
    EXPECT_EQ(script.Commands.front().Position.Y, datagen::TutorialRoomY);

    // Every restart of the tutorial starts the script from its first command.
    ListenTo(*tutorial);
    tutorial->Restart(false, false);
    ASSERT_TRUE(script.IsRunning());
    std::set<int32_t> linesSeen;
    for (int32_t step = 0; step < TutorialStepLimit && script.IsRunning(); ++step) {
        tutorial->PlayStep();
        const TScriptCommand* command = script.CurrentCommand();
        if (command != nullptr && command->Name == "play_wob_anim" &&
            tutorial->Characters.front()->FacePlaying(command->Value)) {
            linesSeen.insert(command->Value);
        }
    }
    ASSERT_FALSE(script.IsRunning()) << "the tour did not end";
    ASSERT_EQ(Begun.size(), expected.size());
    EXPECT_EQ(Begun.front().Tick, 0) << "the first command begins with the restart";
    for (size_t i = 0; i < Begun.size(); ++i) {
        ASSERT_EQ(Begun[i].Index, static_cast<int32_t>(i));
    }
    // A command ends in the step its test first fails and the next begins in that step.
    for (size_t i = 0; i + 1 < Begun.size(); ++i) {
        SCOPED_TRACE("command " + std::to_string(i + 1) + " " + expected[i].Name);
        const std::string name = expected[i].Name;
        const int32_t lasted = Begun[i + 1].Tick - Begun[i].Tick;
        if (name == "do_nothing" || name == "controll_wobbix") {
            EXPECT_EQ(lasted, expected[i].Value);
        } else if (name == "play_wob_anim") {
            EXPECT_EQ(lasted, LineSteps(expected[i].Value)) << "the line plays to its end";
            EXPECT_GE(lasted, 200) << "each line lasts a few seconds";
        } else {
            EXPECT_EQ(lasted, 1);
        }
    }
    EXPECT_EQ(linesSeen, (std::set<int32_t>{264, 265, 266, 267, 268}));

    // The tour ends in the menu on the level's new key; the race was shown last, and the keys are free.
    EXPECT_EQ(MenuShown, 1);
    EXPECT_EQ(tutorial->Key, "tutorial done...");
    EXPECT_EQ(Match.Mode, ModeRace);
    TControlFlags flags;
    EXPECT_FALSE(script.InjectKeys(flags, true));
    EXPECT_FALSE(script.InjectKeys(flags, false));
    // Both characters ended as computer players.
    EXPECT_TRUE(tutorial->Characters[0]->Bot);
    EXPECT_TRUE(tutorial->Characters[1]->Bot);
    EXPECT_EQ(tutorial->Characters[1]->BotSkill, 4);

    // Another level never runs it.
    auto logo = std::make_unique<TLevel>();
    ASSERT_TRUE(logo->LoadFromFile(Archives->DataRoot() + "Levels\\" + std::string(datagen::LogoLevelFile), 0));
    EXPECT_FALSE(logo->StoryScript->IsRunning());
}

TEST_F(StoryScriptTest, DuringKeyCommandsThePlayersCharacterHoldsTheKeysAndNobodyReadsOrRecordsControls) {
    std::unique_ptr<TLevel> tutorial = LoadTutorial();
    tutorial->Restart(false, false);
    TStoryScript& script = *tutorial->StoryScript;
    TWobbix& player = *tutorial->Characters[0];
    TWobbix& companion = *tutorial->Characters[1];
    // Whatever the second character was steered by before, a key command gives it nothing.
    companion.Controls.RollRight = true;

    // The first step puts the companion into its room, where it lands and stays; the cues fall silent.
    tutorial->PlayStep();
    EXPECT_TRUE(tutorial->CuesMuted);
    for (int32_t step = 0; step < 200; ++step) {
        tutorial->PlayStep();
    }
    EXPECT_NEAR(companion.CenterX, datagen::TutorialRoomX, 60.0f);
    EXPECT_GT(companion.CenterY, datagen::TutorialRoomY);
    EXPECT_LT(companion.CenterY, datagen::TutorialRoomY + 100.0f) << "it rests on the room's floor";
    EXPECT_FALSE(companion.Dead);
    // Even in a match nothing is queued while the instructor speaks.
    LevelHooks.InMatch = [] { return true; };
    tutorial->QueueNarration("Dubb\\CollectDiamonds.ogg");
    LevelHooks.InMatch = nullptr;
    EXPECT_EQ(tutorial->NarrationQueue.Count, 0);

    std::map<uint8_t, int32_t> heldSteps;
    int32_t keySteps = 0;
    int32_t recordedKeySteps = 0;
    int32_t freeSteps = 0;
    int32_t recordedFreeSteps = 0;
    for (int32_t step = 0; step < 1200; ++step) {
        tutorial->PlayStep();
        const TScriptCommand* command = script.CurrentCommand();
        ASSERT_NE(command, nullptr);
        const TInputFrame* frame = tutorial->InputRecord.FrameAt(tutorial->Tick);
        const bool recorded = frame != nullptr && frame->Complete != 0;
        if (command->Name == "do_nothing") {
            freeSteps += 1;
            recordedFreeSteps += recorded ? 1 : 0;
            continue;
        }
        keySteps += 1;
        recordedKeySteps += recorded ? 1 : 0;
        EXPECT_FALSE(companion.Controls.RollLeft || companion.Controls.RollRight || companion.Controls.JumpHeld ||
                     companion.Controls.BrakeHeld)
            << "step " << tutorial->Tick;
        if (command->Name == "controll_wobbix") {
            heldSteps[command->KeyMask] += 1;
            EXPECT_EQ(player.Controls.RollLeft, command->KeyMask == ControlLeftBit) << "step " << tutorial->Tick;
            EXPECT_EQ(player.Controls.RollRight, command->KeyMask == ControlRightBit) << "step " << tutorial->Tick;
            EXPECT_EQ(player.Controls.BrakeHeld, command->KeyMask == ControlBrakeBit) << "step " << tutorial->Tick;
            EXPECT_EQ(player.Controls.JumpHeld, command->KeyMask == ControlJumpBit) << "step " << tutorial->Tick;
        }
    }
    EXPECT_EQ(heldSteps[ControlLeftBit], 40);
    EXPECT_EQ(heldSteps[ControlBrakeBit], 30);
    EXPECT_EQ(heldSteps[ControlRightBit], 240);
    EXPECT_EQ(heldSteps[ControlJumpBit], 32);
    EXPECT_GT(keySteps, 342) << "the instructor's line steers too";
    EXPECT_EQ(recordedKeySteps, 0) << "steps of key commands leave nothing in the record";
    EXPECT_GT(freeSteps, 0);
    EXPECT_EQ(recordedFreeSteps, freeSteps) << "the player's own steps are recorded";
    EXPECT_GT(player.ActivityTick, 0);
    EXPECT_EQ(player.ActivityTick, tutorial->Tick) << "outside a guided move it follows the level's step";
}

TEST_F(StoryScriptTest, EachChangeOfMatchTypeShowsOnlyItsBoostsAndEmptiesTheCharactersLists) {
    std::unique_ptr<TLevel> tutorial = LoadTutorial();
    tutorial->Restart(false, false);
    TStoryScript& script = *tutorial->StoryScript;
    std::map<int32_t, int32_t> boostsOfMode;
    for (int32_t i = 0; i < tutorial->Boosts->Count(); ++i) {
        boostsOfMode[ModeOfKind(tutorial->Boosts->Item(i)->BoostKind)] += 1;
    }
    EXPECT_EQ(boostsOfMode[ModeFlags], 4) << "a base and a flag for each of two teams";
    EXPECT_GT(boostsOfMode[ModeDiamonds], 0);
    EXPECT_EQ(boostsOfMode[ModeRace], 3);

    std::vector<int32_t> modesShown;
    for (int32_t step = 0; step < TutorialStepLimit && script.IsRunning(); ++step) {
        const TScriptCommand* command = script.CurrentCommand();
        const bool changing = command != nullptr && command->Name == "set_game_type";
        if (changing) {
            // Something each character holds from the type before.
            for (TWobbix* character : tutorial->Characters) {
                character->Boosts->Add();
            }
        }
        tutorial->PlayStep();
        if (!changing) {
            continue;
        }
        modesShown.push_back(Match.Mode);
        for (TWobbix* character : tutorial->Characters) {
            EXPECT_EQ(character->Boosts->Count(), 0);
        }
        for (int32_t i = 0; i < tutorial->Boosts->Count(); ++i) {
            const TBoost& boost = *tutorial->Boosts->Item(i);
            const int32_t mode = ModeOfKind(boost.BoostKind);
            if (mode >= 0) {
                EXPECT_EQ(boost.Disabled, mode != Match.Mode)
                    << "kind " << boost.BoostKind << " in mode " << Match.Mode;
            }
        }
    }
    EXPECT_EQ(modesShown, (std::vector<int32_t>{ModeFlags, ModeDiamonds, ModeRace}));
}

TEST_F(StoryScriptTest, TheTutorialPlaysTheSameTwiceAfterARestartHeardOrNotAndDrawnInOneOrTwoViews) {
    const uint64_t first = PlayTutorial(false, false, 0);
    EXPECT_EQ(PlayTutorial(false, false, 0), first);
    EXPECT_EQ(PlayTutorial(true, false, 0), first) << "a restart starts the tour again from its first command";
    EXPECT_EQ(PlayTutorial(false, true, 0), first);

    auto device = std::make_unique<RecordingDevice>();
    MDX.SetDevice(std::move(device));
    ASSERT_EQ(MDX.CreateDevice(64, 64, nullptr), MdxOk);
    for (const int32_t views : {1, 2}) {
        EXPECT_EQ(PlayTutorial(false, views == 2, views), first) << views << " views";
    }
}

} // namespace
} // namespace wx
