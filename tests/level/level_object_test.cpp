// The level as the owner of its world objects: the lists, the removal of every reference to an object
// about to be deleted, the detail factor, the asset name lists, and a construction and destruction that
// leave no reference behind.

#include "level/level.h"

#include "core/declars.h"
#include "core/main_form.h"
#include "core/setup.h"
#include "level/game_settings.h"
#include "level/multi_sel.h"
#include "media/level_media.h"
#include "media/level_sounds.h"
#include "media/mdx.h"
#include "media/mesh.h"
#include "media/sounds.h"
#include "media/wob_font.h"
#include "platform/audio.h"
#include "platform/displays.h"
#include "platform/gfx.h"
#include "support/temp_folder.h"
#include "world/boost.h"
#include "world/particle_system.h"
#include "world/quests.h"
#include "world/water.h"
#include "world/wind.h"
#include "world/wobbix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

// Checks that a level cuts the links to an object when it is told to forget or delete it, and that
// a level's own end leaves no pointer behind in globals, sounds or buffers. The fixture builds one
// level per test; helpers add borrowed characters and groups to it, and the tests then call the
// level and read both ends of the links. The level is built before SetUp runs, so the globals
// cleared there are null during a test although a level exists. Members are public because table
// rows reach them through a LevelObjectTest reference, which protected access from a derived test
// class would not allow.
class LevelObjectTest : public testing::Test {
public:
    // Runs after the member initialiser has already built Level, so it also wipes what that
    // constructor wrote to these globals. WobFont is not among them and keeps pointing at the
    // level's font.
    void SetUp() override { ResetGlobals(); }
    void TearDown() override {
        // The level is destroyed before the globals are cleared, so its destructor still meets the
        // state the test left.
        Level.reset();
        ResetGlobals();
    }

    static void ResetGlobals() {
        CurrentLevel = nullptr;
        CurrentLevelMedia = nullptr;
        MatchSettings = nullptr;
        LobbySettings = nullptr;
        ForceOneStep = false;
        // Tests install hooks that capture their own locals by reference, so the hooks must not
        // survive into the next test.
        LevelHooks = {};
    }

    // A named group of the level holding the object, so that removing it everywhere can be seen.
    template <typename T> void AddToGroup(T* object) {
        // The extra water gives the group a second member, so forgetting the object does not leave
        // the group empty. It also lengthens the level's water list by one, which matters to a row
        // that counts waters.
        auto group = std::make_unique<TMultiSelection>(Level.get());
        group->AddObject(object);
        group->AddObject(Level->AddWater());
        Level->Groups->Groups.push_back(std::move(group));
    }

    // Looks through the named groups first and then the current selection, which is kept apart
    // from them. A false result therefore means that the object is gone from both places.
    template <typename T> bool InAnyGroup(T* object) const {
        for (const auto& group : Level->Groups->Groups) {
            if (group->Contains(object)) {
                return true;
            }
        }
        return Level->Selection->Contains(object);
    }

    // The level's list gets a plain pointer while the caller receives the ownership, so the caller
    // must keep the character alive until the level is gone or the list is cleared. Three vertices
    // are enough for the water row, which links the first two to different waters.
    std::unique_ptr<TWobbix> MakeCharacter() {
        auto character = std::make_unique<TWobbix>(nullptr, 1, 0, 0.0f, 0.0f, nullptr);
        character->Vertices.resize(3);
        Level->Characters.push_back(character.get());
        return character;
    }

    std::unique_ptr<TLevel> Level = std::make_unique<TLevel>();
};

// ---- ForgetObject ----

struct ForgetCase {
    const char* Kind;
    // Links the object into the level's other objects, forgets it and checks that every link is gone.
    std::function<void(LevelObjectTest& test, TLevel& level)> Run;
};

// Runs one row per object kind, each on a level of its own, so that indexes and links start fresh.
// The character lives outside the rows because the level still points at it after the row's
// function has returned.
TEST_F(LevelObjectTest, ForgettingAnObjectClearsEveryReferenceTheLevelsOtherObjectsHoldToIt) {
    // Each row holds one object kind with every link a level can make to it.
    std::unique_ptr<TWobbix> character;
    const ForgetCase cases[] = {
        {"water",
         [&](LevelObjectTest& test, TLevel& level) {
             TWater* water = level.AddWater();
             TWater* other = level.AddWater();
             character = test.MakeCharacter();
             character->Water = water;
             // The first vertex lies in the water to be forgotten and the second in another one.
             // Both the pointer and the InWater flag must be cleared for the first, while the
             // second keeps both.
             character->Vertices[0].Water = water;
             character->Vertices[0].InWater = true;
             character->Vertices[1].Water = other;
             character->Vertices[1].InWater = true;
             level.Selection->AddObject(water);
             test.AddToGroup(water);

             level.ForgetObject(water);

             EXPECT_EQ(character->Water, nullptr);
             EXPECT_EQ(character->Vertices[0].Water, nullptr);
             EXPECT_FALSE(character->Vertices[0].InWater);
             // Another water is not touched.
             EXPECT_EQ(character->Vertices[1].Water, other);
             EXPECT_TRUE(character->Vertices[1].InWater);
             EXPECT_FALSE(test.InAnyGroup(water));
         }},
        {"spline object",
         [&](LevelObjectTest& test, TLevel& level) {
             TSplineObj* object = level.AddSplineObj();
             TBoost* boost = level.Boosts->Add();
             // The boost and the wind are each checked from both ends, since the object points
             // back at them through its Boost and Wind members. Clearing one end alone would leave
             // the other dangling once the object is deleted.
             boost->LinkObject(object);
             TWind* wind = level.AddWind();
             wind->LinkObject(object);
             TQuest* quest = level.Quests->Add();
             TSpeech* speech = quest->Speeches.Insert(0);
             speech->AnimationFile = "Animations\\0045.gms";
             speech->SetObject(object);
             level.Selection->AddObject(object);
             test.AddToGroup(object);

             level.ForgetObject(object);

             EXPECT_EQ(boost->Object, nullptr);
             EXPECT_EQ(object->Boost, nullptr);
             EXPECT_EQ(wind->Object, nullptr);
             EXPECT_EQ(object->Wind, nullptr);
             EXPECT_EQ(speech->Object, nullptr);
             EXPECT_FALSE(test.InAnyGroup(object));
         }},
        {"particle system",
         [&](LevelObjectTest& test, TLevel& level) {
             // An unnamed system takes index 0, which puts the forgotten one at 1 and the linking
             // one at 2. Quests refer to systems by index: 1 becomes -1, 2 moves down to 1 with
             // the closed gap, and 0 stays.
             level.AddParticleSystem();
             TParticleSystem* system = level.AddParticleSystem();
             TParticleSystem* linking = level.AddParticleSystem();
             linking->Emiter->SetLinkedSystem(system);
             // Also an emitter outside the level's list (the rain's splash system) forgets it.
             level.EffectParticles->Emiter->SetLinkedSystem(system);
             TQuest* same = level.Quests->Add();
             same->ParticleIndex = 1;
             TQuest* later = level.Quests->Add();
             later->ParticleIndex = 2;
             TQuest* earlier = level.Quests->Add();
             earlier->ParticleIndex = 0;
             level.Selection->AddObject(system);
             test.AddToGroup(system);

             level.ForgetObject(system);

             EXPECT_EQ(linking->Emiter->LinkedSystem, nullptr);
             EXPECT_EQ(level.EffectParticles->Emiter->LinkedSystem, nullptr);
             EXPECT_EQ(same->ParticleIndex, -1);
             EXPECT_EQ(later->ParticleIndex, 1);
             EXPECT_EQ(earlier->ParticleIndex, 0);
             EXPECT_FALSE(test.InAnyGroup(system));
         }},
        {"character",
         [&](LevelObjectTest& test, TLevel& level) {
             character = test.MakeCharacter();
             TParticleSystem* system = level.AddParticleSystem();
             system->Emiter->SetCharacter(character.get());
             // Groups hold a character's figure.
             TWobFigure* figure = character->Figure.get();
             level.Selection->AddObject(figure);
             test.AddToGroup(figure);

             // The call gets the character, but what has to leave the selection and the group is
             // the figure it owns.
             level.ForgetObject(character.get());

             EXPECT_EQ(system->Emiter->Character, nullptr);
             EXPECT_FALSE(test.InAnyGroup(figure));
         }},
        {"boost",
         [&](LevelObjectTest& test, TLevel& level) {
             level.Boosts->Add();
             TBoost* boost = level.Boosts->Add();
             TBoost* other = level.Boosts->Add();
             // Boosts are linked by index here, and the forgotten boost has index 1. Its entry is
             // dropped and 2 becomes 1, so {0, 1, 2} ends as {0, 1}. The delivering quest's target
             // moves from 2 to 1 in the same way.
             other->LinkedBoosts = {0, 1, 2};
             TSplineObj* object = level.AddSplineObj();
             boost->LinkObject(object);
             TLevelSound* sound = level.AddLevelSound("none");
             sound->LinkBoost(boost);
             TQuest* take = level.Quests->Add();
             take->Kind = TQuestKind::TakeBoost;
             take->TargetBoost = 1;
             // These two lists hold pointers instead of indexes, so the forgotten boost is erased
             // from them and the remaining entries need no renumbering.
             take->ShowOnDone = {boost, other};
             take->HideOnDone = {boost};
             TQuest* deliver = level.Quests->Add();
             deliver->Kind = TQuestKind::DeliverBoost;
             deliver->TargetBoost = 2;
             level.Selection->AddObject(boost);
             test.AddToGroup(boost);

             level.ForgetObject(boost);

             EXPECT_EQ(sound->Boost, nullptr);
             EXPECT_EQ(take->TargetBoost, -1);
             EXPECT_EQ(deliver->TargetBoost, 1);
             EXPECT_EQ(take->ShowOnDone, std::vector<TBoost*>{other});
             EXPECT_TRUE(take->HideOnDone.empty());
             EXPECT_EQ(other->LinkedBoosts, (std::vector<int32_t>{0, 1}));
             EXPECT_EQ(object->Boost, nullptr);
             EXPECT_EQ(boost->Object, nullptr);
             EXPECT_FALSE(test.InAnyGroup(boost));
         }},
        {"wind",
         [&](LevelObjectTest& test, TLevel& level) {
             TWind* wind = level.AddWind();
             TParticleSystem* system = level.AddParticleSystem();
             system->Emiter->SetWind(wind);
             level.Selection->AddObject(wind);
             test.AddToGroup(wind);

             level.ForgetObject(wind);

             EXPECT_EQ(system->Emiter->Wind, nullptr);
             EXPECT_FALSE(test.InAnyGroup(wind));
         }},
    };
    for (const ForgetCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        // The new level is constructed before the assignment destroys the old one. Only the first
        // row has an old one, the fixture's, because the loop ends each row with an empty Level.
        Level = std::make_unique<TLevel>();
        c.Run(*this, *Level);
        // The level goes before the character it borrowed.
        Level.reset();
        character.reset();
    }
}

// DustParticles belongs to the level but is not in ParticleSystems, so it has no index that a
// quest could mean. If a failed lookup of -1 were treated as a position, the quest's index 0 would
// count as later and be shifted down to -1.
TEST_F(LevelObjectTest, ForgettingAParticleSystemOutsideTheListStillUnlinksItsEmittersAndLeavesQuestIndexes) {
    TParticleSystem* listed = Level->AddParticleSystem();
    listed->Emiter->SetLinkedSystem(Level->DustParticles);
    TQuest* quest = Level->Quests->Add();
    quest->ParticleIndex = 0;

    Level->ForgetObject(Level->DustParticles);

    EXPECT_EQ(listed->Emiter->LinkedSystem, nullptr);
    EXPECT_EQ(quest->ParticleIndex, 0);
}

// ---- Lists ----

TEST_F(LevelObjectTest, SelectionsClampIntoTheListAndAnEmptyListSelectsNothing) {
    for (int i = 0; i < 3; ++i) {
        Level->AddWater();
        Level->AddSplineObj();
        Level->AddParticleSystem();
        Level->AddLevelSound("none");
    }
    struct Case {
        int32_t Asked;
        int32_t Selected;
    };
    // With three entries in each list the valid indexes are 0 to 2, so a request for 5 lands on 2
    // and one for -1 on 0.
    const Case cases[] = {{5, 2}, {-1, 0}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Asked);
        Level->SelectWater(c.Asked);
        EXPECT_EQ(Level->SelectedWaterIndex, c.Selected);
        EXPECT_EQ(Level->SelectedWater, Level->Waters[static_cast<size_t>(c.Selected)].get());
        Level->SelectSplineObj(c.Asked);
        EXPECT_EQ(Level->SelectedSplineObj, Level->SplineObjs[static_cast<size_t>(c.Selected)].get());
        Level->SelectParticleSystem(c.Asked);
        // This list stores plain pointers, unlike the lists of waters, spline objects and sounds,
        // because particle systems are freed through the particle manager.
        EXPECT_EQ(Level->SelectedParticleSystem, Level->ParticleSystems[static_cast<size_t>(c.Selected)]);
        Level->SelectLevelSound(c.Asked);
        EXPECT_EQ(Level->SelectedLevelSound, Level->LevelSounds[static_cast<size_t>(c.Selected)].get());
    }
    TLevel empty;
    // Clamping has no valid index to offer in an empty list. The result is index 0 together with a
    // null pointer, so the pointer and not the index tells whether something is selected.
    empty.SelectWind(4);
    EXPECT_EQ(empty.SelectedWind, nullptr);
    EXPECT_EQ(empty.SelectedWindIndex, 0);
}

TEST_F(LevelObjectTest, DeletingASplineObjectClosesTheGapKeepsTheSelectedIndexAndAsksForTheTextures) {
    int32_t refreshes = 0;
    LevelHooks.RefreshTextures = [&refreshes] { refreshes += 1; };
    TSplineObj* first = Level->AddSplineObj();
    Level->AddSplineObj();
    TSplineObj* third = Level->AddSplineObj();
    Level->SelectSplineObj(1);

    // The selected index stays 1 while the list shrinks under it, so the selection passes to the
    // third object, which has moved into that place. The removal asks for the textures once.
    Level->DeleteSplineObjAt(1);
    EXPECT_EQ(Level->SplineObjs.size(), 2u);
    EXPECT_EQ(Level->IndexOfSplineObj(third), 1);
    EXPECT_EQ(Level->SelectedSplineObj, third);
    EXPECT_EQ(refreshes, 1);

    // An index outside the list is ignored.
    Level->DeleteSplineObjAt(2);
    Level->DeleteSplineObjAt(-1);
    EXPECT_EQ(Level->SplineObjs.size(), 2u);
    EXPECT_EQ(refreshes, 1);

    Level->DeleteSplineObj(third);
    Level->DeleteSplineObj(first);
    EXPECT_TRUE(Level->SplineObjs.empty());
    EXPECT_EQ(Level->SelectedSplineObj, nullptr);
    EXPECT_EQ(Level->SelectedSplineObjIndex, 0);
}

TEST_F(LevelObjectTest, DeletingAParticleSystemFreesItThroughTheManagerAndRefusesOneNotListed) {
    TParticleSystem* first = Level->AddParticleSystem();
    TParticleSystem* second = Level->AddParticleSystem();
    EXPECT_TRUE(Level->ParticleManager->IsRegistered(second));
    // The manager also holds systems the level registered for itself, such as the rain, so the
    // test compares with this count instead of a fixed number.
    const int32_t held = Level->ParticleManager->Count();

    EXPECT_TRUE(Level->DeleteParticleSystem(second));
    EXPECT_EQ(Level->ParticleManager->Count(), held - 1);
    EXPECT_EQ(Level->ParticleSystems, std::vector<TParticleSystem*>{first});
    EXPECT_EQ(Level->SelectedParticleSystem, first);

    // The rain is registered with the manager but is not in the level's list. Deletion goes by the
    // list, so the call returns false and the count stays as it was.
    EXPECT_FALSE(Level->DeleteParticleSystem(Level->Rain));
    EXPECT_FALSE(Level->DeleteParticleSystem(nullptr));
    EXPECT_EQ(Level->ParticleManager->Count(), held - 1);
}

TEST_F(LevelObjectTest, ANewWindSpansTheViewCentreAndACopyOfTheSelectedWindLiesBesideIt) {
    // A level without layers places it around the camera centre.
    Level->Camera.Centre = {500.0f, 300.0f};
    TWind* first = Level->AddWind();
    // The wind reaches 100 units from the centre in each direction: (500, 300) gives a start of
    // (400, 200) and an end of (600, 400).
    EXPECT_EQ(first->Start.X, 400.0f);
    EXPECT_EQ(first->Start.Y, 200.0f);
    EXPECT_EQ(first->End.X, 600.0f);
    EXPECT_EQ(first->End.Y, 400.0f);
    EXPECT_EQ(first->Strength, 100.0f);
    // SetUp cleared this flag after the level was built, so adding the wind is what has set it.
    EXPECT_TRUE(ForceOneStep);
    first->Strength = 35.0f;

    TWind* copy = Level->AddWind();
    EXPECT_EQ(Level->SelectedWind, copy);
    // The copy is moved 100 units in X only: 400 becomes 500 and 600 becomes 700, while End.Y
    // stays 400. The strength of 35 shows that the values come from the selected wind and not from
    // the defaults of a new one.
    EXPECT_EQ(copy->Start.X, 500.0f);
    EXPECT_EQ(copy->End.X, 700.0f);
    EXPECT_EQ(copy->End.Y, 400.0f);
    EXPECT_EQ(copy->Strength, 35.0f);
}

TEST_F(LevelObjectTest, LevelSoundIdsStayAboveEveryIdInUse) {
    TLevelSound* first = Level->AddLevelSound("none");
    EXPECT_EQ(first->Id, 1);
    EXPECT_EQ(first->SampleName, "no sample selected!");
    // A new id is one more than the highest in use, not the number of sounds plus one. With one
    // sound whose id is now 7, the next gets 8 and not 2.
    first->Id = 7;
    EXPECT_EQ(Level->AddLevelSound("none")->Id, 8);
    EXPECT_EQ(Level->FindLevelSound(7), first);
    EXPECT_EQ(Level->FindLevelSound(0), nullptr);
}

// ---- Settings and asset lists ----

TEST_F(LevelObjectTest, TheDetailFactorFollowsTheDisplayAreaTheLocalPlayersAndTheDetailSetting) {
    test::TempFolder folder("level-detail");
    ASSERT_FALSE(folder.Path().empty());
    FakeDisplayEnumerator displays;
    TSetup settings(folder.Path().string(), displays);
    // The qualified name is needed because testing::Test has a member named Setup, which an
    // unqualified use inside a test would find first.
    TSetup* const saved = wx::Setup;
    wx::Setup = &settings;
    TGameSettings match;
    MatchSettings = &match;
    struct Case {
        int32_t Width, Height, Details, LocalHumans;
        float Factor, SetupDetail;
    };
    // The rows fit the square root of the area over 1,120,000, times the setup detail, divided by
    // the square root of the local humans. The third row has four times the area, so 2 * 0.25 =
    // 0.5, with no humans counting as one. In the last row four humans halve the factor, and the
    // unknown setting 7 counts as full detail.
    const Case cases[] = {
        {1120, 1000, 0, 2, 1.0f / std::sqrt(2.0f), 1.0f},
        {1120, 1000, 1, 1, 0.5f, 0.5f},
        {2240, 2000, 2, 0, 0.5f, 0.25f},
        {1120, 1000, 7, 4, 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << " details " << c.Details);
        settings.ResolutionX = c.Width;
        settings.ResolutionY = c.Height;
        settings.Details = c.Details;
        match.PlayerCount = c.LocalHumans;
        // Flags set by an earlier row stay set. In the second row the second slot is still local,
        // so the expected value also depends on the count stopping at PlayerCount.
        for (int32_t i = 0; i < c.LocalHumans; ++i) {
            match.Players[static_cast<size_t>(i)].IsLocal = true;
            match.Players[static_cast<size_t>(i)].IsBot = false;
        }
        Level->ApplyDetailSettings();
        // The factor comes out of a square root and is compared with a tolerance, while the setup
        // detail is an exact power of two.
        EXPECT_FLOAT_EQ(Level->DetailScale, c.Factor);
        EXPECT_EQ(Level->SetupDetail, c.SetupDetail);
    }
    wx::Setup = saved;
}

TEST_F(LevelObjectTest, AnEmptyLevelUsesTheTenFixedAnimationsAndAddsThoseOfItsObjectsAndSpeeches) {
    Level->CollectUsedAnimations();
    const std::vector<std::string> fixed = {
        "Animations\\0076.gms", "Animations\\0052.gms", "Animations\\0053.gms", "Animations\\0045.gms",
        "Animations\\0046.gms", "Animations\\0047.gms", "Animations\\0048.gms", "Animations\\0049.gms",
        "Animations\\0050.gms", "Animations\\0054.gms",
    };
    EXPECT_EQ(Level->UsedAnimations, fixed);

    Level->AddSplineObj()->FrameAnimName = "Animations\\0100.gms";
    // This name is already among the fixed ten, so it must not appear twice.
    Level->AddSplineObj()->FrameAnimName = "Animations\\0045.gms";
    Level->Quests->Add()->Speeches.Insert(0)->AnimationFile = "Animations\\0101.gms";
    // The second call starts the list over, since the fixed ten would otherwise be followed by
    // what the first call left. New names come after them, those of the objects before those of
    // the speeches.
    Level->CollectUsedAnimations();
    std::vector<std::string> expected = fixed;
    expected.push_back("Animations\\0100.gms");
    expected.push_back("Animations\\0101.gms");
    EXPECT_EQ(Level->UsedAnimations, expected);
}

TEST_F(LevelObjectTest, FigureTexturesComeFromTheFirstCharacterAndTheFigureBoostsWithoutDuplicatesWithinRoom) {
    std::unique_ptr<TWobbix> character = MakeCharacter();
    character->FigureId = 4;
    character->BaseFigureId = 51;
    TBoost* morpher = Level->Boosts->Add();
    morpher->BoostKind = BoostKindMorpher;
    morpher->FigureId = 9;
    TBoost* other = Level->Boosts->Add();
    other->BoostKind = 14;
    other->FigureId = 2;
    // This morpher's figure 12 yields no name, and neither does the boost of kind 14. The last run
    // shows it, where the boosts alone give just WaterCube.
    TBoost* unknown = Level->Boosts->Add();
    unknown->BoostKind = BoostKindMorpher;
    unknown->FigureId = 12;

    std::vector<std::string> names = {"WobCube"};
    int32_t count = 1;
    // The list and its count are passed in with one name already there, and the call appends to
    // them. Two names are added, so the count goes from 1 to 3, within the limit of 8.
    Level->CollectFigureTextures(names, count, 8);
    EXPECT_EQ(names, (std::vector<std::string>{"WobCube", "WobBall", "WaterCube"}));
    EXPECT_EQ(count, 3);

    std::vector<std::string> small;
    int32_t none = 0;
    // With room for one name only the character's is kept, which shows that the character is
    // served before the boosts and that collecting stops at the limit.
    Level->CollectFigureTextures(small, none, 1);
    EXPECT_EQ(small, std::vector<std::string>{"WobBall"});

    // Without characters only the boosts count.
    Level->Characters.clear();
    std::vector<std::string> boostsOnly;
    int32_t boostCount = 0;
    Level->CollectFigureTextures(boostsOnly, boostCount, 8);
    EXPECT_EQ(boostsOnly, std::vector<std::string>{"WaterCube"});
    // The character is a local and would be destroyed before TearDown drops the level, so the
    // level goes here first.
    Level.reset();
}

TEST_F(LevelObjectTest, FreePlayIsNoMatchAndNoReplay) {
    bool inMatch = false;
    // The flag is captured by reference, so changing it later changes the level's answer without
    // installing the hook again.
    LevelHooks.InMatch = [&inMatch] { return inMatch; };
    EXPECT_TRUE(Level->IsFreePlay());
    Level->ReplayMode = true;
    EXPECT_FALSE(Level->IsFreePlay());
    Level->ReplayMode = false;
    inMatch = true;
    EXPECT_FALSE(Level->IsFreePlay());
}

// ---- Construction and destruction ----

TEST_F(LevelObjectTest, ANewLevelOwnsItsEffectSystemsWithTheirSettings) {
    TParticleSystem_Manager& manager = *Level->ParticleManager;
    EXPECT_TRUE(manager.IsRegistered(Level->Rain));
    // The level draws the rain itself; it advances on alternate steps like the others.
    EXPECT_TRUE(Level->Rain->DrawnByLevel);
    EXPECT_FALSE(Level->Rain->AdvanceEveryStep);
    EXPECT_EQ(Level->Rain->Capacity, 300);
    EXPECT_FALSE(manager.IsRegistered(Level->EffectParticles));
    // The effect system's material points at the rain's as its parent, so the two systems have to
    // be kept together.
    EXPECT_EQ(Level->EffectParticles->Material->Parent, Level->Rain->Material.get());
    EXPECT_EQ(Level->EffectParticles->Material->SrcBlend, -1);
    EXPECT_EQ(Level->EffectParticles->Emiter->EnergyLoss, 0.3f);
    EXPECT_TRUE(manager.IsRegistered(Level->DustParticles));
    EXPECT_EQ(Level->DustParticles->Emiter->EnergyLoss, 0.6f);
    EXPECT_EQ(Level->DustParticles->Emiter->FadeOutStep, 10);
    EXPECT_FALSE(manager.IsRegistered(Level->MenuSparkle));
    EXPECT_EQ(Level->MenuSparkle->Material->Lighting, 2);
    EXPECT_EQ(Level->MenuSparkle->Emiter->StartColour, 0x00FFFFFFu);
    EXPECT_EQ(Level->MenuSparkle->Emiter->Drag, 0.97f);
    EXPECT_TRUE(Level->MenuSparkle->Emiter->AlwaysSpawn);
    // The menu's sparkles fly over the level's ground, not into it.
    EXPECT_FALSE(Level->MenuSparkle->Emiter->Collide);
    // The restart is done to see that switching collisions off outlasts it and that CollideNow
    // follows Collide.
    Level->MenuSparkle->Restart(RestartByLevel);
    EXPECT_FALSE(Level->MenuSparkle->Emiter->CollideNow);
    EXPECT_EQ(Level->Lights, Level->LightList.get());
    EXPECT_EQ(Level->Materials, Level->MaterialMan.get());
    EXPECT_EQ(Level->DefaultSplineObj->Meshes->Count(), 1);
    EXPECT_EQ(WobFont, Level->Font.get());
}

TEST_F(LevelObjectTest, LevelsLeaveTheGlobalsAsTheyFoundThemAndTheNewerLevelKeepsThemWhenTheOlderGoes) {
    // The fixture's level goes first, so that the mesh count taken below contains none of its
    // meshes and the globals start out null.
    Level.reset();
    EXPECT_EQ(WobFont, nullptr);
    const int32_t meshes = AllMeshes().Count();
    {
        auto older = std::make_unique<TLevel>();
        auto newer = std::make_unique<TLevel>();
        EXPECT_EQ(CurrentLevel, newer.get());
        EXPECT_EQ(CurrentLevelMedia, newer.get());
        EXPECT_EQ(WobFont, newer->Font.get());
        newer->AddSplineObj();
        // The older level must notice that the globals no longer point at it and leave them alone.
        // Clearing them without that check would take them away from the newer level.
        older.reset();
        EXPECT_EQ(CurrentLevel, newer.get());
        EXPECT_EQ(CurrentLevelMedia, static_cast<TLevelMedia*>(newer.get()));
        EXPECT_EQ(WobFont, newer->Font.get());
    }
    EXPECT_EQ(CurrentLevel, nullptr);
    EXPECT_EQ(CurrentLevelMedia, nullptr);
    EXPECT_EQ(WobFont, nullptr);
    EXPECT_EQ(AllMeshes().Count(), meshes);
}

TEST_F(LevelObjectTest, SoundsThatFollowALevelObjectKeepItsLastPositionWhenTheLevelGoes) {
    TSoundMan sounds("", nullptr);
    TSoundMan* const saved = SoundMan;
    SoundMan = &sounds;
    TLevelSound* emitter = Level->AddLevelSound("none");
    emitter->Position = {12.5f, -4.0f};
    sounds.OneShots.push_back(std::make_unique<TMySound>(sounds, nullptr));
    TMySound& follower = *sounds.OneShots.back();
    // The sound points straight into the emitter's Position, which is freed with the level. Before
    // that the level has to end the tracking and leave the last value, (12.5, -4), in the sound
    // itself.
    follower.TrackedPosition = &emitter->Position;
    // Linked objects of every kind go with it as well.
    TSplineObj* object = Level->AddSplineObj();
    Level->Boosts->Add()->LinkObject(object);
    Level->AddWind()->LinkObject(object);
    Level->AddParticleSystem()->Emiter->AttachObject(object);

    Level.reset();

    EXPECT_EQ(follower.TrackedPosition, nullptr);
    EXPECT_EQ(follower.CurrentPosition().X, 12.5f);
    EXPECT_EQ(follower.CurrentPosition().Y, -4.0f);
    // The one-shot sounds were made with this manager, so they go while SoundMan still points at
    // it.
    sounds.OneShots.clear();
    SoundMan = saved;
}

TEST_F(LevelObjectTest, ALevelWithoutLayersAndCharactersStepsAndDrawsOnARecordingDevice) {
    auto device = std::make_unique<RecordingDevice>();
    // The renderer takes the ownership of the device, so this plain pointer is valid only until
    // SetDevice replaces it.
    RecordingDevice* recording = device.get();
    MDX.SetDevice(std::move(device));
    ASSERT_EQ(MDX.CreateDevice(64, 64, nullptr), MdxOk);
    // This is the count before the level's objects draw anything, and the level's end must bring
    // the count back to it.
    const int32_t registered = MDX.VertexRegisterCount();
    recording->ClearLog();

    ASSERT_EQ(Level->MainLayer(), nullptr);
    ASSERT_EQ(Level->FirstCharacter(), nullptr);
    Level->AddSplineObj();
    Level->AddWater();
    Level->AddWind();
    Level->ApplyDetailSettings();
    Level->Restart(false, false);
    for (int32_t i = 0; i < 8; ++i) {
        Level->PlayStep();
    }
    Level->RenderFrame(false);
    Level->RenderFrame(true);
    // Each of the eight steps adds one to Tick, and the two rendered frames add nothing.
    EXPECT_EQ(Level->Tick, 8);
    EXPECT_FALSE(recording->Log().empty());

    // A buffer registered under the level whose holder outlives it.
    TMDX_VertexBuffer outliving;
    ASSERT_TRUE(MDX.CreateVertexBuffer(4, GfxFormatPosition, &outliving, Level.get()));
    EXPECT_GT(MDX.VertexRegisterCount(), registered);

    Level.reset();
    // The buffers of the level's meshes went with them, and the level's own registrations with the level.
    EXPECT_EQ(MDX.VertexRegisterCount(), registered);
    // The level's end removed only the registration. The holder still has its buffer and releases
    // it before the device is dropped.
    outliving.Release();
    MDX.SetDevice(nullptr);
}

} // namespace
} // namespace wx
