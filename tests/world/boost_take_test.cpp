// Boosts taken by characters: the pickup test, the take, the effects, the copies and their expiry, and the
// match helpers of the character, against a small world that records what the boosts ask of it.

#include "world/boost.h"

#include "core/declars.h"
#include "datagen/boost_writer.h"
#include "media/mesh.h"
#include "support/record_stream.h"
#include "world/spline_obj.h"
#include "world/wobbix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

// The level and match as the boosts see them: settings the test sets, and a log of what was asked.
struct TFakeBoostWorld final : TBoostWorld, TWobbixWorld {
    int32_t Step() const override { return StepNumber; }
    int32_t MatchMode() const override { return Mode; }
    int32_t TeamCount() const override { return Teams; }
    int32_t TeamOffset() const override { return Offset; }
    bool Practice() const override { return PracticeMatch; }
    int32_t LapTarget() const override { return Laps; }
    int32_t CheckpointCount() const override { return Checkpoints; }
    // Compares addresses, so a body counts as the local human when the test points LocalHuman at
    // it; with null nobody is local.
    bool IsLocalHuman(const TWobbix& character) const override { return &character == LocalHuman; }
    void QueueNarration(const std::string& file) override { Narration.push_back(file); }
    // Keeps the file name and drops pitch and parameters: the tests can tell which sounds were
    // asked for and how many, not how they are played.
    void PlaySoundFollowing(const std::string& file, TWobbix& character, float pitch, TLevelSound* params) override {
        static_cast<void>(character);
        static_cast<void>(pitch);
        static_cast<void>(params);
        Sounds.push_back(file);
    }
    void StartTransition(int32_t kind, TMyPoint target, int32_t targetId, const std::string& targetName, int32_t delay,
                         TWobbix* character) override {
        static_cast<void>(character);
        static_cast<void>(target);
        static_cast<void>(targetId);
        static_cast<void>(targetName);
        static_cast<void>(delay);
        Transitions.push_back(kind);
    }
    void ChangeZoom(bool relative, int32_t rampSteps, int32_t holdSteps, float value) override {
        static_cast<void>(relative);
        static_cast<void>(rampSteps);
        static_cast<void>(holdSteps);
        ZoomValues.push_back(value);
    }
    void ReportEvent(TGameEventKind kind, const TWobbix& body, int32_t value) override {
        static_cast<void>(body);
        Events.push_back({kind, value});
    }
    // One object serves both interfaces, so whatever an effect asks for through the character
    // lands in the same logs as what the level list asks for.
    TBoostWorld* BoostWorld() override { return this; }
    // The HUD test derives its numbers from this size: the first slot is at 800 - 60 = 740 and at
    // 600 - 40 = 560.
    void ViewportSize(int32_t& width, int32_t& height) const override {
        width = 800;
        height = 600;
    }

    int32_t StepNumber = 0;
    // Mode -1 is none of the four modes; under it a boost stays enabled even when its record
    // switches a mode off.
    int32_t Mode = -1;
    int32_t Teams = 0;
    int32_t Offset = 0;
    bool PracticeMatch = false;
    int32_t Laps = 0;
    int32_t Checkpoints = 0;
    const TWobbix* LocalHuman = nullptr;
    std::vector<std::string> Narration;
    std::vector<std::string> Sounds;
    std::vector<int32_t> Transitions;
    std::vector<float> ZoomValues;
    std::vector<std::pair<TGameEventKind, int32_t>> Events;
};

class BoostTakeTest : public ::testing::Test {
protected:
    // The random table is reset first so that draws repeat from test to test. The body's centre at
    // (50, 50) lies inside the 0 .. 100 box of a placed boost, so one CheckPickups reaches every
    // boost a test has placed. It must be a participant, because AddPoints ignores others.
    BoostTakeTest() {
        ResetRandomTable();
        Boosts.World = &World;
        Body = std::make_unique<TWobbix>(&World, 1, 0, 0.0f, 0.0f, nullptr);
        Body->Participant = true;
        Body->CenterX = 50.0f;
        Body->CenterY = 50.0f;
    }

    // A boost of the level list whose object covers 0 .. 100 in both axes, touched inside its bounds.
    TBoost& Placed(int32_t kind) {
        // The kind goes both into the field and into byte 0 of the block, so that the two agree
        // when PutBlock later refreshes the boost from its block.
        TBoost& boost = *Boosts.Add();
        boost.BoostKind = static_cast<uint8_t>(kind);
        boost.KindBlock[0] = static_cast<uint8_t>(kind);
        boost.Name = BoostKindNames[static_cast<size_t>(kind)];
        // Mode 2 lets the boost be taken by touch; a boost in mode 1 is passed over by
        // CheckPickups.
        boost.ObjectMode = 2;
        auto object = std::make_unique<TSplineObj>(&Level);
        TMesh* mesh = object->Meshes->AddMesh();
        mesh->Bounds = {0.0f, 0.0f, 100.0f, 100.0f};
        object->Meshes->Bounds = mesh->Bounds;
        // The link is a raw pointer and the fixture keeps the object. Moving the unique_ptr into
        // the vector afterwards does not move the object itself, so the link stays valid.
        boost.LinkObject(object.get());
        Objects.push_back(std::move(object));
        return boost;
    }

    // Runs the steps one at a time instead of handing the whole number to TickAll, so that a test
    // can look at the exact step in which a boost goes or comes back.
    void Tick(int32_t steps) {
        for (int32_t i = 0; i < steps; ++i) {
            Boosts.TickAll(1);
        }
    }

    int32_t EventCount(TGameEventKind kind) const {
        return static_cast<int32_t>(std::count_if(World.Events.begin(), World.Events.end(),
                                                  [kind](const auto& event) { return event.first == kind; }));
    }

    TFakeBoostWorld World;
    test::TRecordLevel Level;
    // Declared before the list, so that the boosts go first.
    std::vector<std::unique_ptr<TSplineObj>> Objects;
    TBoosts Boosts;
    // Declared last and therefore destroyed first: the copies it carries point to level boosts
    // through Source, and the body itself holds the address of World.
    std::unique_ptr<TWobbix> Body;
};

// Writes a value into the block as raw bytes and lets the boost read it back. The argument's type
// decides the bytes: 9.0f stores a float and 1 an int32_t, so the literal must match what the kind
// keeps at that offset.
template <typename T> void PutBlock(TBoost& boost, int32_t offset, T value) {
    std::memcpy(boost.KindBlock.data() + offset, &value, sizeof(value));
    boost.UpdateFromBlock();
}

TEST(BoostModeEnables, TheRecordStoresThemForModesOneZeroTwoThreeAndResetDisablesByTheCurrentMode) {
    datagen::BoostRecord record;
    record.Kind = 14;
    datagen::BoostExtraRecord extra;
    // By mode number: only mode 1 (diamonds) is off.
    extra.ModeEnables = std::array<bool, 4>{true, false, true, true};
    record.Extra = extra;
    const std::vector<uint8_t> bytes = test::WrittenBytes(datagen::WriteBoost, record, false);
    // After the tag come the enables in the order of modes 1, 0, 2, 3. With only mode 1 off that
    // is 0, 1, 1, 1; in plain mode order it would be 1, 0, 1, 1.
    const std::vector<uint8_t> stored{'o', 0, 1, 1, 1};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), stored.begin(), stored.end()), bytes.end())
        << "the first stored enable is that of mode 1";

    struct Case {
        int32_t Mode;
        bool Disabled;
    };
    for (const Case c : {Case{-1, false}, Case{0, false}, Case{1, true}, Case{2, false}, Case{3, false}}) {
        TFakeBoostWorld world;
        world.Mode = c.Mode;
        TBoosts boosts;
        boosts.World = &world;
        TBoost* boost = boosts.Add();
        TMassFileStream stream("boost", bytes);
        ASSERT_TRUE(boost->LoadFromStream(stream, {}, 0, 0, nullptr));
        // The enables depend on the mode of the moment, so they are applied by the reset and not
        // looked for right after loading.
        boosts.ResetAll();
        EXPECT_EQ(boost->Disabled, c.Disabled) << "mode " << c.Mode;
        EXPECT_EQ(boost->Visible, !c.Disabled) << "mode " << c.Mode;
    }
}

TEST_F(BoostTakeTest, ATwoTeamFlagMatchDisablesTheFlagsOfTeamsTwoToEight) {
    World.Mode = 3;
    World.Teams = 2;
    for (int32_t team = 0; team < 9; ++team) {
        PutBlock(Placed(BoostKindFlag), 4, team);
    }
    Boosts.ResetAll();
    for (int32_t team = 0; team < 9; ++team) {
        EXPECT_EQ(Boosts.Item(team)->Disabled, team >= 2) << "team " << team;
    }
}

TEST_F(BoostTakeTest, FlagTeamsNeverComeOutNegative) {
    struct Case {
        int32_t Team, Offset, Count;
        bool Practice;
        int32_t Expected;
    };
    // The offset turns the team round within the team count: 1 - 5 = -4 becomes 2 among three
    // teams, and 0 - 1 becomes 1 among two. A team below zero or not below the count is no team
    // before the offset is applied. Practice works with two teams whatever the count says, so -3
    // becomes 1.
    const Case cases[] = {{0, 0, 2, false, 0},  {1, 1, 2, false, 0},  {-1, 0, 2, false, -1}, {0, -1, 2, false, 1},
                          {1, -5, 3, false, 2}, {2, 0, 2, false, -1}, {0, 0, 0, false, -1},  {1, -1, 0, true, 0},
                          {-2, 0, 0, true, -1}, {2, 0, 0, true, -1},  {0, -3, 0, true, 1}};
    TBoost& flag = Placed(BoostKindFlag);
    flag.Carried = true;
    for (const Case& c : cases) {
        World.Teams = c.Count;
        World.Offset = c.Offset;
        World.PracticeMatch = c.Practice;
        PutBlock(flag, 4, c.Team);
        EXPECT_EQ(flag.FlagTeamOf(), c.Expected) << c.Team << " " << c.Offset << " " << c.Count;
        // No team reaches no cache.
        EXPECT_EQ(Boosts.FindFlag(c.Expected), c.Expected < 0 ? nullptr : &flag);
        // FindFlag remembers its answer. The next row gives the same flag another team, so the
        // remembered one has to be dropped here.
        Boosts.Changed();
    }
}

TEST_F(BoostTakeTest, ATakenBoostWithRespawnDelayFiftyReappearsOnlyAfterOneHundredSteps) {
    TBoost& diamond = Placed(BoostKindDiamond);
    diamond.RespawnDelay = 50;
    Boosts.ResetAll();
    Boosts.CheckPickups(*Body);
    EXPECT_FALSE(diamond.Visible);
    EXPECT_EQ(Body->Score, 50);
    EXPECT_EQ(EventCount(TGameEventKind::Pickup), 1);
    // This test and the lifetime test fit one count that starts at RespawnDelay and has to pass
    // 150. From 50 it reaches 150 after 100 steps, still hidden, and passes it in step 101; from
    // 150 the first step is enough.
    Tick(100);
    EXPECT_FALSE(diamond.Visible);
    Tick(1);
    EXPECT_TRUE(diamond.Visible);
}

TEST_F(BoostTakeTest, ALifetimeHidesTheBoostWhichThenShowsAgainByItsRespawnDelay) {
    TBoost& diamond = Placed(BoostKindDiamond);
    diamond.Lifetime = 10;
    diamond.RespawnDelay = 150;
    Boosts.ResetAll();
    Tick(9);
    EXPECT_TRUE(diamond.Visible);
    Tick(1);
    EXPECT_FALSE(diamond.Visible);
    Tick(1);
    EXPECT_TRUE(diamond.Visible);
}

TEST_F(BoostTakeTest, ObjectModeOneKeepsItsObjectInViewAfterTheTake) {
    TBoost& boost = Placed(BoostKindMagicPower);
    boost.ObjectMode = 1;
    Boosts.ResetAll();
    Boosts.CheckPickups(*Body);
    EXPECT_TRUE(boost.Visible) << "mode 1 is never taken by touch";
    // Take skips the touch test, so it works in mode 1 too. The boost then counts as taken while
    // its object goes on being drawn.
    boost.Take(*Body);
    EXPECT_FALSE(boost.Visible);
    EXPECT_TRUE(boost.Object->Visible);
}

TEST_F(BoostTakeTest, AKeyedBoostTakesTheCarriedItemOfItsKeyKindAndSendsItHome) {
    TBoost& item = Placed(BoostKindSecret);
    item.Carried = true;
    item.AutoTake = true;
    item.Stealable = true;
    TBoost& door = Placed(BoostKindMagicPower);
    door.KeyKind = BoostKindSecret;
    Boosts.ResetAll();
    // Both boosts lie under the body. Hiding the door keeps it out of the first pass, which then
    // does nothing but pick up the item; it has to come after ResetAll, which sets the visibility
    // anew.
    door.Visible = false;
    Boosts.CheckPickups(*Body);
    ASSERT_EQ(Body->Boosts->CarriedCount(), 1);
    EXPECT_FALSE(item.Visible);
    door.Visible = true;
    Boosts.CheckPickups(*Body);
    EXPECT_EQ(Body->Boosts->CarriedCount(), 0);
    EXPECT_TRUE(item.Visible) << "the item goes back to its place";
    EXPECT_FALSE(door.Visible);
    EXPECT_EQ(EventCount(TGameEventKind::Delivery), 1);
}

TEST_F(BoostTakeTest, ASecondAcidCoatExtendsTheRunningOne) {
    TBoost& first = Placed(BoostKindAcidCoat);
    TBoost& second = Placed(BoostKindAcidCoat);
    first.Duration = 300;
    second.Duration = 500;
    Boosts.ResetAll();
    first.Take(*Body);
    Body->Boosts->TickAll(100);
    second.Take(*Body);
    ASSERT_EQ(Body->Boosts->Count(), 1);
    const TBoost& copy = *Body->Boosts->Item(0);
    // At the second take 300 - 100 = 200 steps are left, and the new 500 are added to them.
    // Duration is raised to the same 700, so it covers the whole time that now remains.
    EXPECT_EQ(copy.Remaining, 700);
    EXPECT_EQ(copy.Duration, 700);
    EXPECT_EQ(copy.Source, &second);
    EXPECT_TRUE(Body->HasActiveEffect(BoostKindAcidCoat));
    Body->Boosts->TickAll(700);
    EXPECT_EQ(Body->Boosts->Count(), 0);
    // The second take joins the running copy, so the effect starts once and ends once although two
    // boosts were taken.
    EXPECT_EQ(EventCount(TGameEventKind::EffectStarted), 1);
    EXPECT_EQ(EventCount(TGameEventKind::EffectEnded), 1);
}

TEST_F(BoostTakeTest, ASpeederChangesTheTimeScaleWithinItsLimitsAndLeavesNoCopy) {
    TBoost& speeder = Placed(BoostKindSpeeder);
    PutBlock(speeder, 4, 2.0f);
    Boosts.ResetAll();
    speeder.Take(*Body);
    EXPECT_EQ(Body->Boosts->Count(), 0);
    ASSERT_EQ(World.ZoomValues.size(), 1u);
    // The block asks for a factor of 2.0, which is cut to the upper limit of 1.3 before it reaches
    // the world.
    EXPECT_FLOAT_EQ(World.ZoomValues[0], 1.3f);
}

TEST_F(BoostTakeTest, ATriggerTakenTwiceShowsThenHidesItsLinkedBoosts) {
    TBoost& trigger = Placed(BoostKindTrigger);
    TBoost& target = Placed(BoostKindDiamond);
    target.StartsHidden = true;
    // Links are positions in the level list: the trigger was placed first and is item 0, its
    // target is item 1.
    trigger.LinkedBoosts = {1};
    Boosts.ResetAll();
    ASSERT_FALSE(target.Visible);
    trigger.Take(*Body);
    EXPECT_TRUE(target.Visible);
    trigger.Take(*Body);
    EXPECT_FALSE(target.Visible);
}

TEST_F(BoostTakeTest, TriggersAndSpeedersWithoutATakeSoundAreSilentWhereOtherKindsSound) {
    struct Case {
        int32_t Kind;
        bool Sounds;
    };
    for (const Case c : {Case{BoostKindTrigger, false}, Case{BoostKindSpeeder, false}, Case{BoostKindDiamond, true},
                         Case{BoostKindCheckPoint, false}}) {
        World.Sounds.clear();
        Placed(c.Kind).Take(*Body);
        EXPECT_EQ(!World.Sounds.empty(), c.Sounds) << "kind " << c.Kind;
    }
}

TEST_F(BoostTakeTest, AMagicGateToATargetIdWithoutANameGoesWithoutATransition) {
    TBoost& gate = Placed(BoostKindMagicGate);
    // The target id alone starts nothing: the copy still runs out after one step. Once the gate
    // also has a name, the same take leads to one transition.
    PutBlock(gate, 12, 7);
    Boosts.ResetAll();
    gate.Take(*Body);
    ASSERT_EQ(Body->Boosts->Count(), 1);
    Body->Boosts->TickAll(1);
    EXPECT_EQ(Body->Boosts->Count(), 0);
    EXPECT_TRUE(World.Transitions.empty());

    gate.TargetName = "Level 2";
    gate.Take(*Body);
    Body->Boosts->TickAll(1);
    EXPECT_EQ(Body->Boosts->Count(), 0);
    EXPECT_EQ(World.Transitions.size(), 1u);
}

TEST_F(BoostTakeTest, HandingInFlagsCountsTheEnemyFlagsOnly) {
    World.Mode = 3;
    World.Teams = 2;
    Body->Team = 0;
    struct Case {
        std::vector<int32_t> Carried;
        int32_t Result;
    };
    // Empty hands give -1, which differs from 0 for carrying nothing but the own flag. Own flags
    // are not counted, yet they are handed in with the rest: {0, 1} gives 1 and leaves no copy
    // behind.
    const Case cases[] = {{{}, -1}, {{0}, 0}, {{1}, 1}, {{0, 1}, 1}, {{1, 1}, 2}};
    for (const Case& c : cases) {
        for (const int32_t team : c.Carried) {
            TBoost& flag = Placed(BoostKindFlag);
            flag.Carried = true;
            PutBlock(flag, 4, team);
            flag.Visible = false;
            // The copy keeps its link to the level flag, which was hidden as if taken. Handing in
            // follows that link to show the flag again, and the loop below also covers the flags
            // placed by earlier rows.
            Body->Boosts->Add()->CopyFrom(flag);
        }
        EXPECT_EQ(Body->HandInFlags(), c.Result);
        EXPECT_EQ(Body->Boosts->Count(), 0);
        for (const auto& boost : Boosts.Items) {
            EXPECT_TRUE(boost->Visible);
        }
    }
}

TEST_F(BoostTakeTest, CarryingAnEnemyFlagHomeIsACapture) {
    World.Mode = 3;
    World.Teams = 2;
    Body->Team = 0;
    TBoost& base = Placed(BoostKindFlag);
    TBoost& enemy = Placed(BoostKindFlag);
    enemy.Carried = true;
    enemy.AutoTake = true;
    PutBlock(enemy, 4, 1);
    Boosts.ResetAll();
    // The base stands first in the list and is met while the body still has empty hands. The enemy
    // flag is picked up after it in the same pass, so the capture has to wait for the second pass.
    Boosts.CheckPickups(*Body);
    EXPECT_EQ(Body->CarriedFlagTeam(), 1);
    EXPECT_EQ(Body->FlagCaptures, 0);
    Boosts.CheckPickups(*Body);
    EXPECT_EQ(Body->CarriedFlagTeam(), -1);
    EXPECT_EQ(Body->FlagCaptures, 1);
    EXPECT_TRUE(enemy.Visible);
    EXPECT_TRUE(base.Visible) << "a base is never taken";
    EXPECT_EQ(EventCount(TGameEventKind::Capture), 1);
}

TEST_F(BoostTakeTest, ATurboOfZeroStepsTweensOverOneStepWithinTheRollLimits) {
    TBoost& turbo = Placed(BoostKindTurbo);
    PutBlock(turbo, 4, 9.0f);
    turbo.Take(*Body);
    // A tween over zero steps would never arrive, so at least one step is used. The target of 9.0
    // is cut to the roll limit of 3.0.
    EXPECT_EQ(Body->RollFactor.StepsLeft, 1);
    EXPECT_FLOAT_EQ(Body->RollFactor.To, 3.0f);
}

TEST_F(BoostTakeTest, PointsNeverTakeTheScoreBelowZero) {
    Body->Score = 30;
    Body->AddPoints(-100);
    EXPECT_EQ(Body->Score, 0);
    Body->AddPoints(40);
    EXPECT_EQ(Body->Score, 40);
    // A body outside the match gets no points, so the score stays at 40.
    Body->Participant = false;
    Body->AddPoints(40);
    EXPECT_EQ(Body->Score, 40);
}

TEST_F(BoostTakeTest, ARaceOfTwoCheckpointsAndOneLapIsFinishedAtTheSecondCheckpoint) {
    World.Mode = 2;
    World.Laps = 1;
    World.Checkpoints = 2;
    PutBlock(Placed(BoostKindCheckPoint), 20, 0);
    PutBlock(Placed(BoostKindCheckPoint), 20, 1);
    Boosts.ResetAll();
    // One pass does the whole race because the list is walked in order: checkpoint 0 makes 1 the
    // next one, checkpoint 1 wraps the next one back to 0 and completes the lap, and one lap is
    // the target. In the opposite list order the second checkpoint would not be due yet.
    Boosts.CheckPickups(*Body);
    // Both lie under the body: the first is taken, and then the second is the next one.
    EXPECT_EQ(Body->NextCheckpoint, 0);
    EXPECT_EQ(Body->Laps, 1);
    EXPECT_TRUE(Body->Finished);
    EXPECT_TRUE(Body->HasFinishedLaps());
    EXPECT_EQ(Body->CollisionGroup, 1111);
    EXPECT_EQ(EventCount(TGameEventKind::Checkpoint), 2);
    EXPECT_EQ(EventCount(TGameEventKind::Lap), 1);
    EXPECT_EQ(EventCount(TGameEventKind::Finished), 1);
    EXPECT_EQ(Body->Boosts->Count(), 0);
}

TEST_F(BoostTakeTest, TheRandomDrawsOfATakeAreTheSameWhetherOrNotTheTakerIsALocalHuman) {
    // A Secret taken often draws an emotion line; a Hiccup draws the pitch of its sound; the taker's laugh
    // (the first only: the second waits out the laugh's pause) draws the pitch of its voice.
    for (const bool local : {false, true}) {
        // With the table back at its start, TablePosition afterwards equals the number of draws of
        // this round.
        ResetRandomTable();
        World.LocalHuman = local ? Body.get() : nullptr;
        World.Narration.clear();
        // The takes change both counters, so they are set again for each round; otherwise the
        // second round would start from a different state and draw differently.
        Body->SecretCounter = 6;
        Body->LaughCooldown = 0;
        Placed(BoostKindSecret).Take(*Body);
        Placed(BoostKindHiccup).Take(*Body);
        // The emotion line is drawn for a remote taker too and merely not narrated. If the draw
        // depended on who is local, two machines in one match would run apart in their random
        // numbers.
        EXPECT_EQ(CurrentRandom().TablePosition, 3) << (local ? "local" : "remote");
        EXPECT_EQ(World.Narration.empty(), !local);
    }
}

TEST_F(BoostTakeTest, AnEndedEffectMakesRoomOnTheHudAndASkidAndStickLetsTheGlueGo) {
    Body->SetVertexCount(1);
    Body->Vertices[0].Glued = true;
    Body->Vertices[0].GluePull = 0.5f;
    Placed(BoostKindSkidStick).Take(*Body);
    Placed(BoostKindMagnetizer).Take(*Body);
    TBoosts& list = *Body->Boosts;
    ASSERT_EQ(list.Count(), 2);
    // Slots are filled from the right edge, 60 apart: 800 - 60 = 740, then 680. Removing the first
    // effect gives its slot to the second, which slides there over 50 steps.
    EXPECT_FLOAT_EQ(list.Item(0)->HudTarget.X, 740.0f);
    EXPECT_FLOAT_EQ(list.Item(1)->HudTarget.X, 680.0f);
    EXPECT_FLOAT_EQ(list.Item(1)->HudTarget.Y, 560.0f);
    list.Remove(list.Item(0), false, false);
    EXPECT_FLOAT_EQ(list.Item(0)->HudTarget.X, 740.0f);
    EXPECT_EQ(list.Item(0)->HudStepsLeft, 50);
    // The end of the effect leaves the vertex a tiny pull instead of none, down from 0.5, so the
    // glue gives way.
    EXPECT_FLOAT_EQ(Body->Vertices[0].GluePull, 0.001f);
}

TEST_F(BoostTakeTest, TheCharacterResetEndsItsEffects) {
    Placed(BoostKindSkidStick).Take(*Body);
    Placed(BoostKindHiccup).Take(*Body);
    EXPECT_TRUE(Body->HiccupOn());
    Body->Reset();
    EXPECT_EQ(Body->Boosts->Count(), 0);
    EXPECT_FALSE(Body->HiccupOn());
}

} // namespace
} // namespace wx
