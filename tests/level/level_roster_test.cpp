/*
 * Drives a level's character roster through a real TLevel and checks that the level, the match
 * settings, the boosts, the emitters and the sounds agree with it afterwards. The base fixture
 * writes a small archive into a temporary folder, opens it, and points the program's global
 * pointers at objects the fixture owns before it creates the level. Each test puts one body in
 * with AddLevelBody or fills the match slots first, then lets the roster grow, shrink or act. The
 * derived fixture adds a sound manager on the same archive, so its files must go in before the
 * base set-up writes it. Teardown runs the other way, with the level going first.
 */
#include "level/game_settings.h"
#include "level/level.h"

#include "core/mass_file.h"
#include "datagen/archive_writer.h"
#include "datagen/demo_figures.h"
#include "datagen/ogg_writer.h"
#include "datagen/sample_lib_writer.h"
#include "media/mesh.h"
#include "media/sounds.h"
#include "platform/audio.h"
#include "tests/support/temp_folder.h"
#include "tools/obj_lib.h"
#include "world/boost.h"
#include "world/particle_system.h"
#include "world/spline_obj.h"
#include "world/wobbixs_man.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

// A level over the demo figures, with its own match and lobby settings.
class LevelRosterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(datagen::AddDemoFigures(Archive));
        const std::string root = Folder.Path().string() + "/";
        // The archive has to be on disk before the next lines open the folder. The root ends in a
        // slash because the file name is appended to it directly.
        ASSERT_TRUE(Archive.WriteTo(root + datagen::ArchiveFileName(1)));
        Archives = std::make_unique<TMassFile>(root);
        Library = std::make_unique<TObjLib>(root);
        // The globals only borrow; the unique_ptr members own the objects. They are set before the
        // level is made, so its construction can already use them.
        MassFile = Archives.get();
        ObjLib = Library.get();
        MatchSettings = &Match;
        LobbySettings = &Lobby;
        Level = std::make_unique<TLevel>();
    }
    void TearDown() override {
        // The level goes while the globals still point at live objects. Resetting the hooks keeps
        // an InMatch set by one test from leaking into the next.
        Level.reset();
        LevelHooks = {};
        MatchSettings = nullptr;
        LobbySettings = nullptr;
        MassFile = nullptr;
        ObjLib = nullptr;
        CurrentLevel = nullptr;
    }

    // The list the level borrows is the roster's, in its order, with the first as the camera character.
    void ExpectLevelInStep() const {
        const TWobbixsMan& roster = *Level->Wobbixs;
        // Equal sizes make the indexing below valid. A failed ASSERT leaves only this helper, not
        // the calling test. The roster must hold at least one character, as At(0) is read at the
        // end.
        ASSERT_EQ(static_cast<int32_t>(Level->Characters.size()), roster.Count());
        for (int32_t i = 0; i < roster.Count(); i++) {
            EXPECT_EQ(Level->Characters[static_cast<size_t>(i)], roster.At(i)) << i;
        }
        EXPECT_EQ(Level->Player, roster.At(0));
    }

    // Members are destroyed in reverse order, so the folder outlives the archive and library
    // opened from it.
    test::TempFolder Folder{"level-roster"};
    datagen::ArchiveWriter Archive;
    std::unique_ptr<TMassFile> Archives;
    std::unique_ptr<TObjLib> Library;
    TGameSettings Match;
    TGameSettings Lobby;
    std::unique_ptr<TLevel> Level;
};

TEST_F(LevelRosterTest, TheLogoLevelMakesNineCharactersWithFiguresAndSlots) {
    Level->Key = "LOGO";
    TWobbix& first = *Level->Wobbixs->AddLevelBody();
    first.BaseFigureId = 0;
    EXPECT_EQ(first.Level, &Level->World);
    ExpectLevelInStep();

    // With the LOGO key, Restart takes the roster from the one body above to nine, eight of them
    // added.
    Level->Wobbixs->Restart();
    ASSERT_EQ(Level->Wobbixs->Count(), 9);
    ExpectLevelInStep();
    EXPECT_EQ(Level->SlotCount, 2) << "the free-play count ends at 2";
    EXPECT_EQ(Match.PlayerCount, 9) << "one computer slot per added character";
    for (int32_t i = 0; i < 9; i++) {
        const TWobbix& body = *Level->Wobbixs->At(i);
        SCOPED_TRACE(i);
        EXPECT_GT(body.Count, 0) << "the demo figure's ring";
        EXPECT_EQ(body.Level, &Level->World);
        EXPECT_TRUE(body.Bot);
    }
}

TEST_F(LevelRosterTest, ACharacterOfTheRosterPicksUpTheLevelsBoostAndCarriesIt) {
    TWobbix& body = *Level->Wobbixs->AddLevelBody();
    body.Participant = true;
    // The centre (50, 50) lies in the middle of the bounds set below, so the character touches the
    // object without any movement being simulated.
    body.CenterX = 50.0f;
    body.CenterY = 50.0f;
    TSplineObj* object = Level->AddSplineObj();
    TMesh* mesh = object->Meshes->AddMesh();
    mesh->Bounds = {0.0f, 0.0f, 100.0f, 100.0f};
    object->Meshes->Bounds = mesh->Bounds;
    // A carried objective of a touch-last match, the Secret: taken by touch alone, held by the character until
    // it is stolen or delivered.
    Match.Mode = ModeTouchLast;
    TBoost& boost = *Level->Boosts->Add();
    boost.BoostKind = static_cast<uint8_t>(BoostKindSecret);
    boost.Carried = true;
    boost.AutoTake = true;
    boost.Stealable = true;
    boost.ObjectMode = 2;
    boost.LinkObject(object);

    Level->Wobbixs->CheckPickups();
    EXPECT_FALSE(boost.Visible);
    EXPECT_TRUE(body.IsCarrying());
    // Carrying is checked from both ends: the body reports a load, and the boost leads back to
    // that body. In this mode the carrier is also the leader.
    EXPECT_EQ(Level->Wobbixs->FindCarrier(&boost), &body);
    EXPECT_EQ(Level->Wobbixs->FindLeader(), &body);
}

TEST_F(LevelRosterTest, RemovingCharactersKeepsTheLevelInStepAndUnlinksThem) {
    Level->Key = "MENU";
    Level->Wobbixs->AddLevelBody();
    Level->Wobbixs->Restart();
    ASSERT_EQ(Level->Wobbixs->Count(), 4);
    TParticleSystem* emitter = Level->AddParticleSystem();
    emitter->Emiter->SetCharacter(Level->Wobbixs->At(3));
    // Without this check the null test after the removal would also pass if the link had never
    // been made.
    ASSERT_EQ(emitter->Emiter->Character, Level->Wobbixs->At(3));
    TBoost& taken = *Level->Boosts->Add();
    taken.Taker = Level->Wobbixs->At(3);

    // Four characters become one: index 3, which the emitter and the boost point at, is among the
    // removed, and the body from AddLevelBody stays. Pointers left behind would dangle.
    Level->Wobbixs->RemoveAdded();
    EXPECT_EQ(Level->Wobbixs->Count(), 1);
    ExpectLevelInStep();
    EXPECT_EQ(emitter->Emiter->Character, nullptr) << "the level forgot the removed character";
    EXPECT_EQ(taken.Taker, nullptr) << "so did the boost it took";

    Level->Wobbixs->Clear();
    // ExpectLevelInStep can't serve here, since it reads the first character and the roster is now
    // empty.
    EXPECT_EQ(Level->Player, nullptr);
    EXPECT_TRUE(Level->Characters.empty());
}

TEST_F(LevelRosterTest, AMatchGivesEverySlotACharacterAtItsStartPoint) {
    LevelHooks.InMatch = [] { return true; };
    Match.ClearPlayers();
    Match.AddPlayer(u"me", false, 0, true);
    Match.AddPlayer(u"bot", true, 0, true);
    Match.AddPlayer(u"bot 2", true, 0, true);
    for (int32_t i = 0; i < 3; i++) {
        // Slots 0, 1 and 2 start at x = 0, 50 and 100, so a character given the wrong slot's point
        // shows up in SpawnX.
        Level->SpawnPoints[static_cast<size_t>(i)] = {50.0f * static_cast<float>(i), 0.0f};
    }
    Level->Wobbixs->AddLevelBody();
    // One body exists already and three slots need characters, so the count of 3 checked next
    // shows that the existing body fills a slot rather than coming on top.
    Level->Wobbixs->CreatePlayers();
    ASSERT_EQ(Level->Wobbixs->Count(), Match.PlayerCount);
    ExpectLevelInStep();
    for (int32_t i = 0; i < Match.PlayerCount; i++) {
        const TMultiPlayer& player = Match.Players[static_cast<size_t>(i)];
        ASSERT_GE(player.CharacterIndex, 0);
        ASSERT_LT(player.CharacterIndex, Level->Wobbixs->Count());
        const TWobbix& body = *Level->Wobbixs->At(player.CharacterIndex);
        SCOPED_TRACE(i);
        EXPECT_EQ(body.SpawnX, 50.0f * static_cast<float>(i));
        // This compares addresses: the character refers to the slot inside Match.Players itself,
        // not to a copy.
        EXPECT_EQ(body.PlayerSlot, &player);
        // The first character is left out, so its Bot flag isn't covered here.
        if (player.CharacterIndex > 0) {
            EXPECT_EQ(body.Bot, player.IsBot);
        }
    }
}

TEST_F(LevelRosterTest, EveryCharacterOfAMatchJoinsTheTeamOfItsPlayersSlot) {
    LevelHooks.InMatch = [] { return true; };
    Match.ClearPlayers();
    // Two ids, each used twice, give two teams of two. Neither id equals a team index (0 or 1), so
    // mixing up the two would fail the checks below.
    const int32_t teamIds[] = {4, 2, 4, 2};
    for (const int32_t id : teamIds) {
        TMultiPlayer* player = Match.AddPlayer(id == 4 ? u"blue" : u"green", Match.PlayerCount > 0, 0, true);
        ASSERT_NE(player, nullptr);
        player->TeamId = id;
    }
    // The ids were written straight into the slots after AddPlayer, so the team list is rebuilt
    // before anything reads it.
    Match.RebuildTeams();
    ASSERT_EQ(Match.TeamCount, 2);
    Level->Wobbixs->AddLevelBody();
    Level->Wobbixs->CreatePlayers();
    ASSERT_EQ(Level->Wobbixs->Count(), 4);
    for (int32_t t = 0; t < Match.TeamCount; t++) {
        const TMultiTeam& team = Match.Teams[static_cast<size_t>(t)];
        ASSERT_EQ(team.MemberCount, 2) << t;
        for (int32_t m = 0; m < team.MemberCount; m++) {
            // Members holds indexes into Match.Players, and each slot in turn holds its
            // character's index in the roster.
            const TMultiPlayer& player = Match.Players[static_cast<size_t>(team.Members[static_cast<size_t>(m)])];
            const TWobbix& body = *Level->Wobbixs->At(player.CharacterIndex);
            // Team is the position in the team list, while ColorIndex takes the slot's team id.
            EXPECT_EQ(body.Team, t) << player.CharacterIndex;
            EXPECT_EQ(body.ColorIndex, player.TeamId) << player.CharacterIndex;
        }
    }
}

// The level's roster with a sample library holding the fall-out sound.
class LevelRosterSoundTest : public LevelRosterTest {
protected:
    void SetUp() override {
        const std::vector<uint8_t> tone =
            datagen::WriteOggVorbis(datagen::SinePcm(ToneRate / 4, 1, ToneRate, 441.0, 12000.0), 1, ToneRate);
        datagen::SampleLibRecord record;
        record.Path = FallOutSound;
        // The archive entry carries the Sounds folder in front, while the library record and the
        // Kill call use the shorter path.
        ASSERT_TRUE(Archive.AddFile(std::string("Sounds\\") + FallOutSound, tone));
        ASSERT_TRUE(Archive.AddFile("Sounds\\Wobbix.SoundLib", datagen::WriteSampleLib({record})));
        // The base set-up writes the archive, so both sound files must be added by now; the sound
        // manager comes after it because it reads from that archive.
        LevelRosterTest::SetUp();
        Sounds = std::make_unique<TSoundMan>(Folder.Path().string() + "/",
                                             std::make_unique<TAudioDevice>(TAudioDevice::Offline()));
        SoundMan = Sounds.get();
    }
    void TearDown() override {
        // The characters let go of the sounds that follow them while the manager is still there.
        Level.reset();
        // The global is cleared before its owner frees the manager. The base teardown resets the
        // level again, which does nothing on an empty pointer.
        SoundMan = nullptr;
        Sounds.reset();
        LevelRosterTest::TearDown();
    }

    static constexpr int32_t ToneRate = 22050;
    static constexpr const char* FallOutSound = "FX\\Pad 4.ogg";
    std::unique_ptr<TSoundMan> Sounds;
};

TEST_F(LevelRosterSoundTest, AKilledCharactersSoundStartsAtItsCentreAndFollowsIt) {
    Level->Key = "MENU";
    Level->Wobbixs->AddLevelBody();
    Level->Wobbixs->Restart();
    TWobbix* character = Level->Wobbixs->At(0);
    ASSERT_NE(character, nullptr);
    Level->Wobbixs->Kill(character, FallOutSound);
    ASSERT_EQ(Sounds->OneShots.size(), 1u);
    const TMySound& sound = *Sounds->OneShots.front();
    // The sound holds the address of the character's own SoundCentre, so it follows later changes
    // there, and the character must let go of it before being destroyed.
    EXPECT_EQ(sound.TrackedPosition, &character->SoundCentre);
    EXPECT_EQ(sound.CurrentPosition().X, character->CenterX);
    EXPECT_EQ(sound.CurrentPosition().Y, character->CenterY);
    // Killed again it is already dead: no second sound.
    Level->Wobbixs->Kill(character, FallOutSound);
    EXPECT_EQ(Sounds->OneShots.size(), 1u);
}

} // namespace
} // namespace wx
