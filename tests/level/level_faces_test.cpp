// The characters' faces and voices in a demo match played through the level's own step: the level's
// face animations come from the archive's "Objects\Animations\" folder, the players show faces and say their
// lines, and whether this machine hears them changes nothing in the match.

#include "core/declars.h"
#include "core/mass_file.h"
#include "datagen/demo_objects.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "level/world_hash.h"
#include "media/frm_anim.h"
#include "media/sounds.h"
#include "platform/audio.h"
#include "support/demo_data.h"
#include "world/wobbix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

constexpr const char* MatchLevel = "Levels\\TUK1_TukTuk.map";
constexpr int32_t Players = 4;
constexpr int32_t Steps = 2000;

// Every slot rolls, the odd ones to the left, and jumps for a few steps every 150 steps.
uint8_t ScriptByte(int32_t slot, int32_t tick) {
    const uint8_t roll = slot % 2 == 0 ? ControlRightBit : ControlLeftBit;
    return static_cast<uint8_t>(roll | (tick % 150 < 8 ? ControlJumpBit : 0));
}

struct TRun {
    uint64_t Hash = 0;
    // Character steps with a face shown, and faces that started with a sound of theirs.
    int32_t FaceSteps = 0;
    int32_t VoicedFaces = 0;
    size_t LibrarySize = 0;
};

class LevelFacesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::DemoDataWritten()) << "the demo data tool failed";
        Archives = std::make_unique<TMassFile>(test::DemoDataRoot().string());
        MassFile = Archives.get();
        LobbySettings = &Lobby;
        MatchSettings = &Match;
    }

    void TearDown() override {
        CurrentLevel = nullptr;
        CurrentLevelMedia = nullptr;
        MatchSettings = nullptr;
        LobbySettings = nullptr;
        MassFile = nullptr;
        SoundMan = nullptr;
    }

    TRun Play(bool withSound) {
        std::unique_ptr<TSoundMan> sounds;
        if (withSound) {
            sounds = std::make_unique<TSoundMan>(Archives->DataRoot(),
                                                 std::make_unique<TAudioDevice>(TAudioDevice::Offline()));
            SoundMan = sounds.get();
        }
        TRun run;
        {
            auto level = std::make_unique<TLevel>();
            EXPECT_TRUE(level->LoadFromFile(Archives->DataRoot() + MatchLevel, 0));
            Match.Reset();
            Match.Mode = ModeRace;
            for (int32_t i = 1; i < Players; ++i) {
                Match.AddPlayer(u"comp", true, 0, true);
            }
            Match.RebuildTeams();
            level->InputRecord.Clear();
            for (int32_t tick = 0; tick <= Steps; ++tick) {
                for (int32_t slot = 0; slot < Players; ++slot) {
                    level->InputRecord.RecordControl(ScriptByte(slot, tick), slot, 0, tick);
                }
            }
            level->Restart(true, false);
            for (int32_t step = 1; step <= Steps; ++step) {
                level->PlayStep();
                if (level->SoundStep) {
                    level->UpdateSounds(1);
                }
                for (size_t i = 0; i < level->Characters.size(); ++i) {
                    const TWobbix* character = level->Characters[i];
                    const bool face = character->FaceShown();
                    run.FaceSteps += face ? 1 : 0;
                    // A face that has just started, with the sound its start made.
                    if (face && character->FaceAnim->Time <= 10 && character->FaceAnim->SoundId != 0) {
                        run.VoicedFaces += 1;
                    }
                }
            }
            run.Hash = WorldHash(*level);
            run.LibrarySize = level->FrameAnims->Library.size();
        }
        CurrentLevel = nullptr;
        CurrentLevelMedia = nullptr;
        SoundMan = nullptr;
        return run;
    }

    std::unique_ptr<TMassFile> Archives;
    TGameSettings Lobby;
    TGameSettings Match;
};

TEST_F(LevelFacesTest, PlayersShowTheArchivesFacesAndSayTheirLinesAndHearingThemChangesNothing) {
    const TRun quiet = Play(false);
    EXPECT_EQ(quiet.LibrarySize, datagen::DemoAnimationFiles().size()) << "every face animation of the archive";
    EXPECT_GT(quiet.FaceSteps, 100);
    EXPECT_EQ(quiet.VoicedFaces, 0) << "no sound manager, no sounds";

    const TRun heard = Play(true);
    EXPECT_EQ(heard.Hash, quiet.Hash);
    EXPECT_EQ(heard.FaceSteps, quiet.FaceSteps);
    EXPECT_GT(heard.VoicedFaces, 0) << "the players' voices are heard";
}

// What the boosts ask of the level for a character: its voice and texts over it.
TEST_F(LevelFacesTest, ABoostsVoiceShowsTheTakersFaceAndItsTextsShowOverTheCharactersUnlessTheCuesAreMuted) {
    auto level = std::make_unique<TLevel>();
    ASSERT_TRUE(level->LoadFromFile(Archives->DataRoot() + MatchLevel, 0));
    Match.Reset();
    Match.Mode = ModeRace;
    Match.AddPlayer(u"comp", true, 0, true);
    Match.RebuildTeams();
    level->Restart(false, false);
    ASSERT_GE(level->Characters.size(), 2u);
    TWobbix& taker = *level->Characters[0];

    level->BoostHost.SayVoice(taker, "Pinks\\smich3.ogg");
    EXPECT_TRUE(taker.FacePlaying(68)) << "the demo's face of the third laugh";
    level->FaceAnimationsOff = true;
    taker.StopFace();
    level->BoostHost.SayVoice(taker, "Pinks\\smich3.ogg");
    EXPECT_FALSE(taker.FaceShown()) << "the level mutes the faces";

    level->BoostHost.MessageCharacters(u"Got the flag!", &taker, 200);
    EXPECT_EQ(taker.MessageText, u"Got the flag!");
    EXPECT_EQ(taker.MessageTimer, 200);
    EXPECT_EQ(level->Characters[1]->MessageTimer, 0);
    level->BoostHost.MessageCharacters(u"Faster!", nullptr, 200);
    for (const TWobbix* character : level->Characters) {
        EXPECT_EQ(character->MessageText, u"Faster!");
    }
    level->CuesMuted = true;
    level->BoostHost.MessageCharacters(u"Quiet", nullptr, 200);
    EXPECT_EQ(taker.MessageText, u"Faster!");
    level.reset();
}

} // namespace
} // namespace wx
