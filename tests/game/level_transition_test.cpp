// Level transitions in the game its composition root builds, on the demo gate level: the hand-over comes
// right after the step that began the transition, so a run without a display (no frame is ever drawn) and a
// run that draws every frame hand over at the same step to the same world; gates swap to the other slot,
// restart its level or load their target; a teleport moves its character and leaves the level's sounds on.

#include "level/input_record.h"
#include "level/level.h"
#include "level/world_hash.h"
#include "media/sounds.h"
#include "program_fixture.h"
#include "world/boost.h"
#include "world/controls.h"
#include "world/wobbix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace wx {
namespace {

class LevelTransition : public test::ProgramFixture {
protected:
    // Starts the game and puts the gate level into the current slot, as the game loads a level to play; the
    // menu's background level stays in the other slot.
    void StartOnGateLevel() {
        Start();
        ASSERT_TRUE(RunUntil([] { return !StartupPending && GameMan != nullptr && GameMan->OtherLevel != nullptr; }));
        ASSERT_TRUE(Program->Parts().LoadLevel(Program->DataRoot() + "Levels\\Gates.map"));
        ASSERT_NE(CurrentLevel, nullptr);
        ASSERT_EQ(CurrentLevel->Key, "GATES");
        Gates = CurrentLevel;
        Menu = GameMan->OtherLevel;
        ASSERT_NE(Menu, nullptr);
    }

    bool RunToGateStep(int32_t tick) {
        return RunUntil([&] { return CurrentLevel == Gates && Gates->Tick >= tick; });
    }

    TBoost* GateBoost() const {
        for (int32_t i = 0; i < Gates->Boosts->Count(); ++i) {
            if (Gates->Boosts->Item(i)->BoostKind == BoostKindMagicGate) {
                return Gates->Boosts->Item(i);
            }
        }
        return nullptr;
    }

    struct TRun {
        int32_t HandOverTick = -1;
        std::string ArrivedKey;
        uint64_t Hash = 0;
        bool Device = false;
    };

    // A gate transition without target started after step 20 with a delay of 30, and the world 200 passes
    // after its hand-over.
    TRun RunDelayedGate() {
        TRun run;
        StartOnGateLevel();
        if (HasFatalFailure() || !RunToGateStep(20)) {
            return run;
        }
        EXPECT_EQ(Gates->Tick, 20);
        Gates->StartTransition(TransitionGate, {0.0f, 0.0f}, 30, {}, 0);
        if (!RunUntil([&] { return CurrentLevel != Gates; }, 200)) {
            return run;
        }
        run.HandOverTick = Gates->Tick;
        run.ArrivedKey = CurrentLevel->Key;
        RunUntil([] { return false; }, 200);
        run.Hash = WorldHash(*CurrentLevel);
        run.Device = MDX.IsCreated();
        Program.reset();
        return run;
    }

    TLevel* Gates = nullptr;
    TLevel* Menu = nullptr;
};

TEST_F(LevelTransition, ADelayedGateHandsOverAfterItsLastStepTheSameWayWithAndWithoutFrames) {
    const TRun drawn = RunDelayedGate();
    ASSERT_FALSE(HasFatalFailure());
    // 29 steps run as usual; the 30th counts the delay out and ends before its step number moves on.
    EXPECT_TRUE(drawn.Device);
    EXPECT_EQ(drawn.HandOverTick, 49);
    EXPECT_EQ(drawn.ArrivedKey, "KOS1_GRANON") << "a gate without target goes to the level of the other slot";

    TRun headless;
    {
        // No video driver that exists: the game runs without a device and never draws a frame.
        test::ScopedEnv noVideo{"SDL_VIDEODRIVER", "none"};
        headless = RunDelayedGate();
    }
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(headless.Device);
    EXPECT_EQ(headless.HandOverTick, drawn.HandOverTick);
    EXPECT_EQ(headless.ArrivedKey, drawn.ArrivedKey);
    EXPECT_EQ(HashText(headless.Hash), HashText(drawn.Hash));
}

TEST_F(LevelTransition, AGateToTheLevelOfTheOtherSlotSwapsWithoutLoadingAndRestartsIt) {
    StartOnGateLevel();
    ASSERT_TRUE(RunToGateStep(5));
    const std::string menuFile = Menu->FileName.substr(Menu->FileName.find_last_of("\\/") + 1);
    Gates->StartTransition(TransitionGate, {0.0f, 0.0f}, 0, menuFile, 0);
    ASSERT_TRUE(Gates->TransitionCapture);
    ASSERT_TRUE(RunUntil([&] { return CurrentLevel != Gates; }, 5));
    EXPECT_EQ(CurrentLevel, Menu) << "the level in the other slot is taken as it is, not loaded again";
    EXPECT_EQ(GameMan->OtherLevel, Gates);
    EXPECT_LE(Menu->Tick, 2) << "and restarted";
    EXPECT_TRUE(Menu->TransitionCapture2);
    EXPECT_FALSE(Menu->TransitionCapture);
    EXPECT_FALSE(Gates->TransitionCapture) << "the old level's transition is over";
}

TEST_F(LevelTransition, TheDemoGateLoadsItsTargetOnceItsTakerHasTravelledIntoIt) {
    StartOnGateLevel();
    // Every character of the level rolls right, as a replay of that input: over the teleport, over the hump
    // and into the gate.
    for (int32_t tick = 0; tick <= 3000; ++tick) {
        for (int32_t slot = 0; slot < InputSlotCount; ++slot) {
            Gates->InputRecord.RecordControl(ControlRightBit, slot, 0, tick);
        }
    }
    Gates->Restart(true, false);
    TBoost* gate = GateBoost();
    ASSERT_NE(gate, nullptr);
    ASSERT_EQ(gate->TargetName, "tutorial.map");
    // The menu level's object is freed by the load: a new level may come at its address, so the levels are
    // told apart by their keys.
    const std::string menuKey = Menu->Key;
    ASSERT_TRUE(RunUntil([] { return CurrentLevel != nullptr && CurrentLevel->Key == "TUTORIAL"; }, 3000))
        << "nobody went through the gate";
    // The target took the slot of the menu's level, which the swap had made current; the level that was left
    // waits in the other slot.
    EXPECT_NE(CurrentLevel->Key, menuKey);
    EXPECT_EQ(GameMan->OtherLevel, Gates);
}

TEST_F(LevelTransition, ATeleportMovesItsCharacterToItsTargetAndLeavesTheLevelsSoundsPlaying) {
    StartOnGateLevel();
    ASSERT_TRUE(RunToGateStep(10));
    ASSERT_NE(SoundMan, nullptr);
    TMySound* sound = SoundMan->NewLoopSoundByName("Pinks2\\321srat1.ogg", {0.0f, 0.0f});
    ASSERT_NE(sound, nullptr) << "the demo samples hold the countdown sound";
    sound->Play();
    TWobbix& character = *Gates->Characters.front();
    const TMyPoint target{character.CenterX - 300.0f, character.CenterY - 100.0f};
    Gates->StartTransition(TransitionTeleport, target, 0, {}, 0, &character);
    ASSERT_TRUE(RunUntil([] { return true; }, 1));
    EXPECT_EQ(CurrentLevel, Gates) << "a teleport stays in its level";
    EXPECT_FALSE(Gates->TransitionCapture);
    EXPECT_LT(std::abs(character.CenterX - target.X), 40.0f);
    EXPECT_LT(std::abs(character.CenterY - target.Y), 40.0f);
    EXPECT_TRUE(sound->IsPlaying());
}

TEST_F(LevelTransition, TheFadeCommandAndTheTransitionTargetAreKeptApart) {
    StartOnGateLevel();
    Gates->StartTransition(TransitionGate, {0.0f, 0.0f}, 500, "tutorial.map", 0);
    Gates->StartFade(0x00000000u, 0xFF000000u, 70, FadeSwapLevels);
    EXPECT_EQ(Gates->TransitionTarget, "tutorial.map");
    EXPECT_EQ(Gates->Fade.Command, FadeSwapLevels);
    EXPECT_EQ(Gates->TransitionDelay, 500);
}

} // namespace
} // namespace wx
