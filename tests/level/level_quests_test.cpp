// The quests in the play step of a level read from its file: a player rolling right through a small match
// level starts, runs and completes quests of every start kind and every completion kind; a completion
// shows and hides its boosts, pays its reward and starts what waited for it.

#include "level/level.h"

#include "core/declars.h"
#include "core/mass_file_stream.h"
#include "datagen/character_writer.h"
#include "datagen/level_writer.h"
#include "datagen/match_fixture.h"
#include "datagen/quest_writer.h"
#include "datagen/typed_writer.h"
#include "level/game_settings.h"
#include "level/world_hash.h"
#include "media/frm_anim.h"
#include "support/demo_data.h"
#include "support/demo_match.h"
#include "world/boost.h"
#include "world/controls.h"
#include "world/particle_system.h"
#include "world/quests.h"
#include "world/wobbix.h"
#include "world/wobbixs_man.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wx {
namespace {

// The giver stands still on the floor, out of the player's way.
constexpr float GiverX = 2600.0f;
// The reach area the player rolls into, right of the diamond.
constexpr datagen::QuestRect PlayerArea{1100.0f, 0.0f, 1300.0f, 800.0f};
// Where the giver stands.
constexpr datagen::QuestRect GiverArea{GiverX - 100.0f, 0.0f, GiverX + 100.0f, 800.0f};

// Fills in a name and a target block and leaves the rest of the record at its defaults. A quest
// from here has no start kind, giver, reward or boost list until the test sets one. The block is
// taken by value and moved in, so callers can pass a writer's result directly.
datagen::QuestRecord Quest(const std::string& name, std::vector<uint8_t> target) {
    datagen::QuestRecord record;
    record.Name = name;
    record.TargetBlock = std::move(target);
    return record;
}

// Load reads a level from bytes built in memory and collects the quest events. The other helpers
// reach through the current Level, so a test calls Load before it uses them, or builds the level
// itself as the demo level test does.
class LevelQuestsTest : public test::DemoMatchTest {
protected:
    // The match fixture with its diamond and race course, two characters (the player at spawn point 0 and a
    // giver that takes no part) and the quests.
    void Load(const std::vector<datagen::QuestRecord>& quests) {
        datagen::MatchFixtureOptions options;
        options.Diamond = true;
        options.RaceCourse = true;
        Fixture = datagen::MakeMatchFixture(options);
        std::vector<datagen::CharacterRecord> characters(2);
        characters[0].Participant = 1;
        characters[0].SpawnX = datagen::MatchSpawnPoint(0).X;
        characters[0].SpawnY = datagen::MatchSpawnPoint(0).Y;
        characters[1].SpawnX = GiverX;
        // The giver shares the player's spawn height, so the two stand on the same floor and
        // differ in X alone.
        characters[1].SpawnY = datagen::MatchSpawnPoint(0).Y;
        datagen::TypedWriter characterBytes;
        datagen::WriteCharacterSection(characterBytes, characters);
        Fixture.File.Characters = characterBytes.Take();
        datagen::TypedWriter questBytes;
        datagen::WriteQuests(questBytes, datagen::QuestsRecord{quests});
        // The character and quest bytes replace the sections of the fixture's file. Both have to
        // be in place before WriteLevelFile turns that file into the stream below.
        Fixture.File.Quests = questBytes.Take();

        Settings.Reset();
        Level = std::make_unique<TLevel>();
        TMassFileStream stream("Levels\\Quests.map", datagen::WriteLevelFile(Fixture.File));
        Level->ReadLevel(stream);
        ASSERT_EQ(Level->Quests->Count(), static_cast<int32_t>(quests.size()));
        // Giver() takes body 1 without a check of its own, so the level must hold at least the
        // player and the giver.
        ASSERT_GE(Level->Wobbixs->LevelBodyCount(), 2);
        // Set after the read and before the restart. Speech events are dropped, so Events holds
        // just starts and completions, in the order in which they were told.
        Level->QuestListener = [this](TQuestEventKind kind, const std::string& name) {
            if (kind != TQuestEventKind::Speech) {
                Events.push_back((kind == TQuestEventKind::Started ? "started " : "completed ") + name);
            }
        };
        Level->InputRecord.Clear();
        // Holds right on input slot 0 for ticks 0 to 3000. The longest run here stays below that:
        // at most 2000 steps of rolling and 99 more for the giver.
        for (int32_t tick = 0; tick <= 3000; ++tick) {
            Level->InputRecord.RecordControl(ControlRightBit, 0, 0, tick);
        }
        Level->Restart(true, false);
    }

    // Plays the level forward without drawing anything, so what changes between two checks comes
    // from the play step alone.
    void Steps(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            Level->PlayStep();
        }
    }

    // The name is looked up in the current Level at each call, so a test that loads again gets the
    // new level's quest and not one from the level before.
    TQuest& QuestNamed(const std::string& name) {
        TQuest* quest = Level->Quests->Find(name);
        EXPECT_NE(quest, nullptr) << name;
        return *quest;
    }

    TWobbix& Player() { return *Level->FirstCharacter(); }
    // A talking animation of the level's library: frames x 100 ms, so 10 steps a frame.
    void AddAnimation(const std::string& name, int32_t frames) {
        auto animation = std::make_unique<TFrmAnim>(Level->FrameAnimMan.get());
        animation->Name = name;
        // The frames are null pointers: a speech needs their number for its length, not their
        // pictures. Three frames last 300 ms or 30 steps, five last 50 steps.
        animation->Frames.assign(static_cast<size_t>(frames), nullptr);
        // Reset comes after the name and frames are filled in and before the library takes
        // ownership of the animation.
        animation->Reset();
        Level->FrameAnimMan->Library.push_back(std::move(animation));
    }
    TSpeech& AddSpeech(TQuest& quest, const std::string& animation, TSplineObj* object) {
        // Inserting at Count() appends, so the order of the calls is the order that
        // PlayAfterPrevious refers to. Tests go on using references to earlier speeches after
        // adding more, which needs a list that keeps its items in place.
        TSpeech& speech = *quest.Speeches.Insert(quest.Speeches.Count());
        speech.AnimationFile = animation;
        speech.SetObject(object);
        return speech;
    }
    // Goes from a boost's number to its object in two steps: the fixture stores for each boost an
    // index into the level's list of spline objects. The level keeps ownership of the object.
    TSplineObj* ObjectOfBoost(int32_t boost) {
        return Level->SplineObjs[static_cast<size_t>(Fixture.BoostObjects[static_cast<size_t>(boost)])].get();
    }
    // Body 1 is the second character record written by Load, the one that stands at GiverX.
    TWobbix& Giver() { return *Level->Wobbixs->LevelBody(1); }

    datagen::MatchFixture Fixture;
    // Load does not empty this list, so a test that loads more than once has to clear it before
    // each run.
    std::vector<std::string> Events;
};

TEST_F(LevelQuestsTest, RollingRightStartsTakesReachesAndCompletesTheQuestsInTheirOrder) {
    datagen::QuestRecord diamond = Quest("diamond", datagen::QuestTargetTakeBoost(0));
    diamond.AutoStart = true;
    diamond.Reward = 70;
    // The second checkpoint shows when the diamond is taken, the third goes.
    diamond.HasShowList = true;
    // The lists hold boost numbers counted from 0, so this is the boost that the test reads back
    // as Item(2).
    diamond.ShowOnDone = {2};
    diamond.HasHideList = true;
    diamond.HideOnDone = {3};
    datagen::QuestRecord area = Quest("area", datagen::QuestTargetReachArea(PlayerArea));
    area.AutoStart = true;
    // Waits for both; the third name matches no quest and is ignored.
    datagen::QuestRecord both = Quest("both", datagen::QuestTargetKind(5));
    both.StartAfterPrerequisites = true;
    both.Prerequisites = {"diamond", "area", "nobody"};
    // The giver stands in its area from the start: it completes after 100 steps in it, once started.
    datagen::QuestRecord stay = Quest("stay", datagen::QuestTargetReachArea(GiverArea));
    stay.GiverIndex = 1;
    stay.StartAfterPrerequisites = true;
    // Closes the chain: the diamond and the area release "both", and "both" releases this one,
    // which makes three links follow from the player reaching the area.
    stay.Prerequisites = {"both"};
    // Never started, but tested always: done at the first completion test.
    datagen::QuestRecord always = Quest("always", datagen::QuestTargetKind(5));
    always.CheckAlways = true;
    always.Reward = 5;
    Load({diamond, area, both, stay, always});

    TBoost& shown = *Level->Boosts->Item(2);
    TBoost& hidden = *Level->Boosts->Item(3);
    // Hidden by hand first, because a boost that was visible from the start could not show that
    // the completion brought it back. The other boost has to start visible for the same reason.
    shown.Disappear(true);
    ASSERT_FALSE(shown.Visible);
    ASSERT_TRUE(hidden.Visible);

    // Step 1 tests nothing, step 2 starts the automatic quests and completes the plain one tested always.
    Steps(1);
    EXPECT_FALSE(QuestNamed("diamond").Started);
    EXPECT_FALSE(QuestNamed("always").Done);
    Steps(1);
    EXPECT_TRUE(QuestNamed("diamond").Started);
    EXPECT_TRUE(QuestNamed("area").Started);
    EXPECT_TRUE(QuestNamed("always").Done);
    // The 5 is the reward of the quest tested at all times. It is paid although that quest was not
    // started.
    EXPECT_EQ(Player().Score, 5);

    // Two steps are already played. The counter runs on through both loops, so 1500 and 2000 are
    // limits from the start of the level, and a player who gets stuck ends in a failed check
    // instead of an endless loop.
    int32_t step = 2;
    while (!QuestNamed("diamond").Done && step < 1500) {
        Steps(1);
        step += 1;
    }
    ASSERT_TRUE(QuestNamed("diamond").Done) << "the player never took the diamond";
    // The diamond is done but the area is not, which shows that a waiting quest needs all its
    // known prerequisites and not just one.
    EXPECT_FALSE(QuestNamed("both").Started) << "one prerequisite is still open";
    EXPECT_TRUE(shown.Visible);
    EXPECT_FALSE(hidden.Visible);

    while (!QuestNamed("area").Done && step < 2000) {
        Steps(1);
        step += 1;
    }
    ASSERT_TRUE(QuestNamed("area").Done) << "the player never reached the area";
    EXPECT_GE(Player().CenterX, PlayerArea.Left);
    // The waiting quest starts with its last prerequisite and, being plain and later in the list, completes
    // in the same test, which starts the quest waiting for it in turn.
    EXPECT_TRUE(QuestNamed("both").Done);
    EXPECT_TRUE(QuestNamed("stay").Started);
    // The giver is already in its area, and this quest stands after "both" in the list, so the
    // test that starts it also counts its first step.
    EXPECT_EQ(QuestNamed("stay").AreaTime, 1);
    // One step is counted already: 1 + 98 = 99, one short of the 100 needed. The single step
    // further down makes it 100, which pins the limit from both sides.
    Steps(98);
    EXPECT_FALSE(QuestNamed("stay").Done) << "the giver has stood in its area for 99 steps only";
    Steps(1);
    EXPECT_TRUE(QuestNamed("stay").Done);

    // Each was paid once; the area was reached by the player alone.
    EXPECT_EQ(Player().Score, 5 + 70 + Fixture.Boosts[0].Points);
    // A quest tested always completes at every test; it is told, and paid, once.
    EXPECT_EQ(Events, (std::vector<std::string>{"started diamond", "started area", "completed always",
                                                "completed diamond", "completed area", "started both", "completed both",
                                                "started stay", "completed stay"}));
    // All five quests are done at this point. The next test makes the same call with quests still
    // open and expects the opposite answer.
    EXPECT_TRUE(Level->CanExit(false, true, false));
}

TEST_F(LevelQuestsTest, AGiverWhoLeavesItsAreaCountsAgainAndAKilledGiverStartsItsTouchQuests) {
    datagen::QuestRecord stay = Quest("stay", datagen::QuestTargetReachArea(GiverArea));
    stay.GiverIndex = 1;
    stay.AutoStart = true;
    datagen::QuestRecord touch = Quest("touch", datagen::QuestTargetKind(5));
    touch.GiverIndex = 1;
    touch.StartOnTouch = true;
    Load({stay, touch});
    // Step 1 tests nothing, so 60 steps count 59 in the area. That is 41 short of completion, and
    // the quest is still open when the giver is moved.
    Steps(60);
    // Started in step 2, tested from then on.
    EXPECT_EQ(QuestNamed("stay").AreaTime, 59);
    // From about 2600 the giver lands near 3100, well beyond the right edge of its area at 2700.
    // The count then falls back to 0 and is not merely held at 59.
    Giver().Translate(500.0f, 0.0f);
    Steps(1);
    EXPECT_EQ(QuestNamed("stay").AreaTime, 0);
    // The giver's stay has to begin again and the touch quest has not started, so the exit stays
    // closed.
    EXPECT_FALSE(Level->CanExit(false, true, false));

    EXPECT_FALSE(QuestNamed("touch").Started);
    // The kill starts the giver's touch quest inside the call, with no play step between. Its
    // completion has to wait for the quest test of the next step.
    Level->Wobbixs->Kill(&Giver(), {});
    EXPECT_TRUE(QuestNamed("touch").Started);
    Steps(1);
    EXPECT_TRUE(QuestNamed("touch").Done);
}

TEST_F(LevelQuestsTest, ADeliveredBoostAndAFilledZoneCompleteTheirQuests) {
    datagen::QuestRecord deliver =
        Quest("deliver", datagen::QuestTargetDeliverBoost(1, datagen::QuestRect{1900.0f, 700.0f, 2100.0f, 800.0f}));
    deliver.AutoStart = true;
    datagen::QuestRecord zone = Quest("zone", datagen::QuestTargetKind(4));
    zone.AutoStart = true;
    // The index is a position in the level's particle systems. The system is added after Load, so
    // the quest has to find it by that index later and cannot bind to it while the file is read.
    zone.ParticleIndex = 0;
    Load({deliver, zone});
    // A level emitter whose zone wants three particles.
    TParticleSystem* system = Level->AddParticleSystem();
    system->Zone = {-50.0f, -50.0f, 50.0f, 50.0f};
    system->ZoneTarget = 3;
    // The boost may be carried only while its delivery runs; any other boost always.
    EXPECT_FALSE(Level->Quests->IsCarryAllowed(1));
    EXPECT_TRUE(Level->Quests->IsCarryAllowed(2));
    // Automatic quests start in step 2, so this is the shortest run after which the delivery is
    // active and its boost may be carried.
    Steps(2);
    ASSERT_TRUE(QuestNamed("deliver").Started);
    EXPECT_TRUE(Level->Quests->IsCarryAllowed(1));

    // The boost's object moved, but not into the rectangle: nothing.
    TBoost& item = *Level->Boosts->Item(1);
    // X 1500 lies left of the rectangle's edge at 1900, while Y 760 is already between 700 and
    // 800. The move fails on X alone.
    item.PlaceObject({1500.0f, 760.0f}, 0.0f, false);
    EXPECT_FALSE(QuestNamed("deliver").Done);
    // Now both coordinates are inside. The delivery completes within PlaceObject itself, with no
    // play step in between.
    item.PlaceObject({2000.0f, 760.0f}, 0.0f, false);
    EXPECT_TRUE(QuestNamed("deliver").Done);

    // Two steps have passed with an empty zone, so a running zone quest does not complete before
    // its particles are there.
    EXPECT_FALSE(QuestNamed("zone").Done);
    for (int32_t i = 0; i < 3; ++i) {
        TParticle* particle = system->Allocate();
        // The origin lies inside the zone of 50 units to each side, so after the loop the count
        // equals ZoneTarget exactly.
        particle->Position = {0.0f, 0.0f};
    }
    // A filled zone is noticed by the play step, unlike the delivery, which was completed by the
    // call that moved the boost.
    Steps(1);
    EXPECT_TRUE(QuestNamed("zone").Done);
}

TEST_F(LevelQuestsTest, ADeletedBoostLeavesBothListsAndTheTargetsFollowTheRemoval) {
    datagen::QuestRecord lists = Quest("lists", datagen::QuestTargetTakeBoost(3));
    lists.HasShowList = true;
    lists.ShowOnDone = {1, 2};
    lists.HasHideList = true;
    lists.HideOnDone = {2, 3};
    datagen::QuestRecord later = Quest("later", datagen::QuestTargetTakeBoost(2));
    Load({lists, later});
    // The pointers are taken before the removal. Afterwards the numbers above 2 have shifted, so
    // Item(3) would no longer be the same boost.
    TBoost* one = Level->Boosts->Item(1);
    TBoost* three = Level->Boosts->Item(3);
    Level->ForgetObject(Level->Boosts->Item(2));
    // Once read, the lists hold pointers to boosts and not numbers, so the boosts that stay need
    // no renumbering. Boost 2 was in both lists and has to leave both.
    EXPECT_EQ(QuestNamed("lists").ShowOnDone, (std::vector<TBoost*>{one}));
    EXPECT_EQ(QuestNamed("lists").HideOnDone, (std::vector<TBoost*>{three}));
    // A target is kept as a number. The removed boost 2 lies below target 3, which therefore moves
    // down to 2 and still means the same boost.
    EXPECT_EQ(QuestNamed("lists").TargetBoost, 2);
    // This quest aimed at the removed boost itself, so its target becomes -1 and does not slide on
    // to the boost that took over number 2.
    EXPECT_EQ(QuestNamed("later").TargetBoost, -1);
}

TEST_F(LevelQuestsTest, AnArrowFadesWithDistanceUnlessItsQuestKeepsItVisible) {
    Load({Quest("plain", datagen::QuestTargetKind(5))});
    TQuest& quest = QuestNamed("plain");
    struct Case {
        float Distance;
        bool AlwaysVisible;
        uint32_t Alpha;
    };
    // The arrow is fully opaque at 500 and weaker both closer and farther away. The flag lifts the
    // value at 2000 from 55 to 150, so it sets a floor well below full strength.
    for (const Case& test : {Case{2000.0f, false, 55}, Case{2000.0f, true, 150}, Case{150.0f, false, 127},
                             Case{500.0f, false, 255}, Case{3500.0f, false, 0}}) {
        SCOPED_TRACE(test.Distance);
        quest.ArrowAlwaysVisible = test.AlwaysVisible;
        TArrowPlacement arrow;
        // The viewer is at the origin and the target on the X axis, so the X given is the distance
        // itself.
        const bool drawn = Level->Quests->PlaceArrow({0.0f, 0.0f}, {test.Distance, 0.0f}, &quest, false, arrow);
        // An arrow with alpha 0 is reported as not drawn, and its placement is then not looked at.
        EXPECT_EQ(drawn, test.Alpha > 0);
        if (drawn) {
            // Alpha is the top byte of the colour: 0x37 in that byte gives 55.
            EXPECT_EQ(arrow.Colour >> 24, test.Alpha);
        }
    }
    // Tested at 500, where the arrow was at full strength a moment ago, so the refusal can come
    // from this flag alone.
    quest.NoArrow = true;
    TArrowPlacement arrow;
    EXPECT_FALSE(Level->Quests->PlaceArrow({0.0f, 0.0f}, {500.0f, 0.0f}, &quest, false, arrow));
}

TEST_F(LevelQuestsTest, SpeechesChainOnlyAfterTheSpeechBeforeThemAndTheLastOneStartsItsQuest) {
    Load({Quest("talk", datagen::QuestTargetKind(5)), Quest("next", datagen::QuestTargetKind(5))});
    AddAnimation("Animations\\short.gms", 3);
    AddAnimation("Animations\\long.gms", 5);
    TQuest& talk = QuestNamed("talk");
    TSpeech& first = AddSpeech(talk, "Animations\\short.gms", ObjectOfBoost(0));
    first.PlayOnQuestStart = true;
    TSpeech& second = AddSpeech(talk, "Animations\\long.gms", ObjectOfBoost(1));
    second.PlayOnQuestStart = true;
    TSpeech& third = AddSpeech(talk, "Animations\\short.gms", ObjectOfBoost(2));
    // Marks the third speech to follow the second. The first ends earlier and must not set it off,
    // because it is not the one directly before it.
    third.PlayAfterPrevious = true;
    third.QuestToStart = "next";
    // A character target given after an object replaces it.
    TSpeech& both = AddSpeech(talk, "Animations\\short.gms", ObjectOfBoost(3));
    // This speech sets neither play flag, so it takes no part in the timing below. It checks the
    // choice between object and character.
    both.SetCharacter(&Giver());
    EXPECT_EQ(both.Object, nullptr);
    EXPECT_EQ(both.Character, &Giver());

    // The pitch of each object speech is one draw, made without a sound manager too.
    const int32_t before = CurrentRandom().TablePosition;
    talk.Start();
    // The position runs round a table, so the size is added before the remainder is taken. From
    // the last entry, two draws lead to position 1, and (1 - (size - 1) + size) % size is still 2.
    EXPECT_EQ((CurrentRandom().TablePosition - before + RandomTableSize) % RandomTableSize, 2);
    ASSERT_NE(first.Anim, nullptr);
    ASSERT_NE(second.Anim, nullptr);
    EXPECT_EQ(third.Anim, nullptr);
    EXPECT_EQ(ObjectOfBoost(0)->FrameAnim, first.Anim);

    // The first ends after 30 steps and starts nothing; the second after 50 starts the third.
    Steps(31);
    EXPECT_FALSE(first.Anim->Playing);
    EXPECT_EQ(third.Anim, nullptr);
    // 31 + 20 = 51 steps, just past the 50 of the long animation, so the third speech has barely
    // begun.
    Steps(20);
    EXPECT_FALSE(second.Anim->Playing);
    ASSERT_NE(third.Anim, nullptr);
    EXPECT_TRUE(third.Anim->Playing);
    EXPECT_FALSE(QuestNamed("next").Started);
    Steps(31);
    // A plain quest can complete in the first test after its start, so either flag proves that the
    // end of the third speech started it.
    EXPECT_TRUE(QuestNamed("next").Started || QuestNamed("next").Done);
}

TEST_F(LevelQuestsTest, ASpeechWhoseObjectAlreadyPlaysItsAnimationLeavesItPlaying) {
    Load({Quest("talk", datagen::QuestTargetKind(5))});
    AddAnimation("Animations\\short.gms", 3);
    TQuest& talk = QuestNamed("talk");
    TSpeech& first = AddSpeech(talk, "Animations\\short.gms", ObjectOfBoost(0));
    // Same object and same animation, spelled in capitals: the comparison with what is already
    // playing has to ignore letter case.
    TSpeech& again = AddSpeech(talk, "ANIMATIONS\\SHORT.GMS", ObjectOfBoost(0));
    first.Play();
    // Five steps are half of the first frame, so the time has left its starting value and a
    // restart would show in the check below.
    Steps(5);
    const int32_t time = first.Anim->Time;
    again.Play();
    EXPECT_EQ(again.Anim, nullptr);
    EXPECT_EQ(ObjectOfBoost(0)->FrameAnim, first.Anim);
    EXPECT_EQ(first.Anim->Time, time);
}

TEST_F(LevelQuestsTest, ASpeechFreedWhileItsAnimationPlaysIsNeverReachedWhenTheAnimationEnds) {
    Load({Quest("talk", datagen::QuestTargetKind(5)), Quest("next", datagen::QuestTargetKind(5))});
    AddAnimation("Animations\\short.gms", 3);
    TQuest& talk = QuestNamed("talk");
    // Given no object and then a character, so this speech plays on the giver's face. The other
    // one plays on an object, and the two leave different things behind when they are freed.
    TSpeech& face = AddSpeech(talk, "Animations\\short.gms", nullptr);
    face.SetCharacter(&Giver());
    face.QuestToStart = "next";
    TSpeech& onObject = AddSpeech(talk, "Animations\\short.gms", ObjectOfBoost(0));
    onObject.QuestToStart = "next";
    face.Play();
    onObject.Play();
    ASSERT_NE(Giver().FaceAnim, nullptr);
    const int32_t instances = Level->FrameAnimMan->Count();
    // The speeches go with their quest list; the face keeps playing on the character.
    talk.Speeches.Clear();
    // Two speeches are freed but the count drops by one. The object's instance belonged to its
    // speech, while the face instance stays with the giver.
    EXPECT_EQ(Level->FrameAnimMan->Count(), instances - 1) << "the speech's own instance goes with it";
    // The object must not keep a pointer to the instance that was just freed.
    EXPECT_EQ(ObjectOfBoost(0)->FrameAnim, nullptr);
    // 40 steps are more than the 30 of the animation, so the face comes to its end here. Its end
    // must not reach the freed speech and start the quest that speech named.
    Steps(40);
    EXPECT_FALSE(QuestNamed("next").Started);
    EXPECT_FALSE(QuestNamed("next").Done);
}

TEST_F(LevelQuestsTest, TheSunPointFollowsThePlayerCharacterAndNotTheCameraOfThisMachine) {
    Load({Quest("plain", datagen::QuestTargetKind(5))});
    // A depth other than 1 gives the sky a parallax, without which the last part of this test
    // would have nothing to measure.
    Level->Sky->Sheet.Depth = 0.5f;
    Level->Sky->DiscPosition = {400.0f, 100.0f};
    TMyPoint sun{0.0f, 0.0f};
    ASSERT_TRUE(Level->SunPoint(sun));
    const bool near = Level->IsNearSkyTarget({sun.X + 10.0f, sun.Y});
    EXPECT_TRUE(near);
    for (const TMyPoint centre : {TMyPoint{0.0f, 0.0f}, TMyPoint{2500.0f, -300.0f}}) {
        Level->Camera.Centre = centre;
        Level->SetViewport(320, 200, 320, 200);
        // The centre and viewport above take effect on the view here, so the sun is asked for
        // while the camera really looks elsewhere.
        Level->UpdateView();
        TMyPoint seen{0.0f, 0.0f};
        ASSERT_TRUE(Level->SunPoint(seen));
        // Compared exactly and not within a tolerance: the camera has no part in the calculation,
        // so the result must be the same to the last bit.
        EXPECT_EQ(seen.X, sun.X);
        EXPECT_EQ(seen.Y, sun.Y);
        EXPECT_EQ(Level->IsNearSkyTarget({sun.X + 10.0f, sun.Y}), near);
    }
    // The player moves: the sun seen from it moves by the parallax.
    Player().CenterX += 100.0f;
    TMyPoint moved{0.0f, 0.0f};
    ASSERT_TRUE(Level->SunPoint(moved));
    EXPECT_NE(moved.X, sun.X);
}

TEST_F(LevelQuestsTest, TheQuestRunIsTheSameWhetherOrNotItsArrowsAndSparklesAreDrawnAndWhereverTheCameraIs) {
    datagen::QuestRecord area = Quest("area", datagen::QuestTargetReachArea(PlayerArea));
    area.AutoStart = true;
    area.ArrowAlwaysVisible = true;
    datagen::QuestRecord diamond = Quest("diamond", datagen::QuestTargetTakeBoost(0));
    diamond.AutoStart = true;
    struct Run {
        uint64_t Hash = 0;
        uint32_t Seed = 0;
        int32_t TablePosition = 0;
        std::vector<std::string> Events;
    };
    const auto run = [&](bool draw, TMyPoint camera) {
        // Load leaves earlier events in place, so without this each later run would also carry
        // those of the runs before it.
        Events.clear();
        Load({area, diamond});
        for (int32_t step = 0; step < 600; ++step) {
            Level->PlayStep();
            // The loop counts from 0, so this is the second step, the one that starts automatic
            // quests. The burst is checked at once, before its particles can run out.
            if (step == 1) {
                EXPECT_GT(QuestNamed("area").Sparkles->LiveCount, 0) << "the start bursts";
            }
            if (draw) {
                Level->Camera.Centre = camera;
                Level->UpdateView();
                Level->DrawObjectiveArrows();
                Level->DrawQuestSparkles();
                // Drawn a second time on purpose: a draw that drew random numbers or moved the
                // level on would do so twice and part this run from the plain one.
                Level->DrawQuestSparkles();
            }
        }
        return Run{WorldHash(*Level), CurrentRandom().RandSeed, CurrentRandom().TablePosition, Events};
    };
    const Run plain = run(false, {0.0f, 0.0f});
    // Two quests, each with a start and a completion. This also shows that 600 steps are long
    // enough for both to finish, so the comparison covers whole runs.
    EXPECT_EQ(plain.Events.size(), 4u);
    for (const TMyPoint camera : {TMyPoint{0.0f, 0.0f}, TMyPoint{1800.0f, 200.0f}}) {
        const Run drawn = run(true, camera);
        EXPECT_EQ(drawn.Hash, plain.Hash);
        // The seed and the table position are two separate parts of the random state, so both have
        // to match.
        EXPECT_EQ(drawn.Seed, plain.Seed);
        EXPECT_EQ(drawn.TablePosition, plain.TablePosition);
        EXPECT_EQ(drawn.Events, plain.Events);
    }
}

TEST_F(LevelQuestsTest, TheDemoQuestLevelPlaysItsQuestsAlikeWithOneViewAndWithTwoViewsLookingElsewhere) {
    const std::string path = test::DemoDataRoot().string() + "/Levels\\Quests.map";
    struct Run {
        uint64_t Hash = 0;
        uint32_t Seed = 0;
        std::vector<std::string> Events;
        int32_t Done = 0;
    };
    const auto run = [&](int32_t views) {
        // Builds its level anew instead of calling Load, because this run plays the demo's own
        // file and not the fixture. Each run then starts from the same state.
        Level = std::make_unique<TLevel>();
        EXPECT_TRUE(Level->LoadFromFile(path, 0));
        Run result;
        // Speech events are kept here, unlike in Load. The kind is written as its number, so a
        // start and a completion of one quest stay distinct.
        Level->QuestListener = [&result](TQuestEventKind kind, const std::string& name) {
            result.Events.push_back(std::to_string(static_cast<int32_t>(kind)) + " " + name);
        };
        Level->InputRecord.Clear();
        for (int32_t tick = 0; tick <= 1500; ++tick) {
            // Right is held on all input slots, so each character that takes its input from a slot
            // rolls and not just the first.
            for (int32_t slot = 0; slot < InputSlotCount; ++slot) {
                Level->InputRecord.RecordControl(ControlRightBit, slot, 0, tick);
            }
        }
        Level->Restart(true, false);
        for (int32_t step = 0; step < 1200; ++step) {
            Level->PlayStep();
            // Each view follows another character, as split screen does.
            for (int32_t view = 0; view < views && view < static_cast<int32_t>(Level->Characters.size()); ++view) {
                // The camera moves to another character between the draws of one step. With 0
                // views the loop does nothing, and the run never draws.
                Level->SetCameraTarget(Level->Characters[static_cast<size_t>(view)]);
                Level->DrawObjectiveArrows();
                Level->DrawQuestSparkles();
            }
        }
        for (const auto& quest : Level->Quests->Items) {
            result.Done += quest->Done ? 1 : 0;
        }
        result.Hash = WorldHash(*Level);
        result.Seed = CurrentRandom().RandSeed;
        return result;
    };
    const Run headless = run(0);
    // Level is still the one that run(0) built, so the count belongs to the same level. It has to
    // be read before the next run replaces it.
    EXPECT_EQ(headless.Done, Level->Quests->Count()) << "rolling right plays the level through";
    for (const int32_t views : {1, 2}) {
        SCOPED_TRACE(views);
        const Run drawn = run(views);
        EXPECT_EQ(drawn.Hash, headless.Hash);
        EXPECT_EQ(drawn.Seed, headless.Seed);
        EXPECT_EQ(drawn.Events, headless.Events);
    }
}

TEST_F(LevelQuestsTest, ACompletionThatRearmsItsShownBoostsResetsThemBeforeShowingThem) {
    datagen::QuestRecord rearm = Quest("rearm", datagen::QuestTargetKind(5));
    rearm.AutoStart = true;
    // With this flag the completion resets each boost it shows. Stopping whatever animation its
    // object was playing is part of that reset.
    rearm.RearmShown = true;
    rearm.HasShowList = true;
    rearm.ShowOnDone = {0};
    Load({rearm});
    TBoost& diamond = *Level->Boosts->Item(0);
    AddAnimation("Animations\\short.gms", 3);
    TSpeech& talk = AddSpeech(*Level->Quests->Items[0], "Animations\\short.gms", ObjectOfBoost(0));
    talk.Play();
    ASSERT_NE(ObjectOfBoost(0)->FrameAnim, nullptr);
    TFrmAnim& playing = *ObjectOfBoost(0)->FrameAnim;
    bool finished = false;
    // Replaces the finish handler, so a normal end of the animation would leave a trace in the
    // flag.
    playing.OnFinish = [&finished](TFrmAnim&) { finished = true; };
    diamond.Disappear(true);
    // The second step both starts and completes the plain quest. The animation would need 30 steps
    // to end by itself, so being stopped after two is the work of the reset.
    Steps(2);
    EXPECT_TRUE(QuestNamed("rearm").Done);
    EXPECT_TRUE(diamond.Visible);
    EXPECT_FALSE(playing.Playing) << "the object's animation is stopped";
    EXPECT_FALSE(finished) << "without calling its finish handler";
}

TEST_F(LevelQuestsTest, TheBoostsSeeTheStarQuestWhileItRunsAndCompleteItWhenAGroupIsLit) {
    datagen::QuestRecord stars = Quest("stars", datagen::QuestTargetKind(2));
    stars.AutoStart = true;
    Load({stars});
    TBoostWorld& boosts = Level->BoostHost;
    EXPECT_FALSE(boosts.HasActiveStarQuest());
    // Step 2 starts the quest, and from then on the boosts see it as active. Before the start they
    // must not.
    Steps(2);
    EXPECT_TRUE(boosts.HasActiveStarQuest());
    // Without a star in the level there is nothing to point at.
    EXPECT_EQ(QuestNamed("stars").ArrowTargets().Count, 0);
    EXPECT_FALSE(Level->Quests->IsCarriedItemAtTarget());
    // Completes the running quest inside the call, with no play step needed, and the boosts stop
    // seeing it at once.
    boosts.CompleteStarQuest();
    EXPECT_TRUE(QuestNamed("stars").Done);
    EXPECT_FALSE(boosts.HasActiveStarQuest());
}

} // namespace
} // namespace wx
