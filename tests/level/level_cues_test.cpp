// The match cues on a match level of the demo data: the narrator's queue with its pauses at every match
// speed, the leader's, the lap's and the capture's whistles, messages and narrations, the match type named at
// step 120, the muted cues of the tutorial, and the capture's voice drawn alike on every peer.

#include "level/level.h"

#include "core/declars.h"
#include "core/main_form.h"
#include "core/mass_file_stream.h"
#include "core/texts.h"
#include "datagen/level_writer.h"
#include "datagen/match_fixture.h"
#include "level/game_settings.h"
#include "level/world_hash.h"
#include "media/sounds.h"
#include "platform/audio.h"
#include "support/demo_data.h"
#include "support/demo_match.h"
#include "world/controls.h"
#include "world/wobbix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

using Kind = TLevel::TCueKind;
using datagen::MatchFixtureOptions;

// One step of the sound device: 10 ms at the mixer's rate.
constexpr int32_t MixFramesPerStep = 441;

class LevelCuesTest : public test::DemoMatchTest {
protected:
    void SetUp() override {
        test::DemoMatchTest::SetUp();
        LevelHooks = {};
        LevelHooks.InMatch = [this] { return InMatch; };
        // The cue texts name their entries, so that a message shows which entries it joined.
        for (int32_t entry : {1105, 1106, 1107, 1108, 1804, 1805, 1806, 1807, 1808, 1809, 1810, 1811, 1812, 1813}) {
            LanguageTexts[static_cast<size_t>(entry)] = Entry(entry);
        }
        for (int32_t lap = 1; lap <= 9; ++lap) {
            for (int32_t base : {1199, 1219, 1239}) {
                LanguageTexts[static_cast<size_t>(base + lap)] = Entry(base + lap);
            }
        }
        TeamNames[0] = u"Reds";
        TeamNames[1] = u"Blues";
    }

    void TearDown() override {
        SoundMan = nullptr;
        Sounds.reset();
        LevelHooks = {};
        LanguageTexts = {};
        TeamNames = {};
        test::DemoMatchTest::TearDown();
    }

    static std::u16string Entry(int32_t entry) {
        const std::string text = "[" + std::to_string(entry) + "]";
        return {text.begin(), text.end()};
    }

    // The demo data's sample library on a device that advances only as the test mixes it.
    void WithSound() {
        SoundMan = nullptr;
        Sounds = std::make_unique<TSoundMan>(test::DemoDataRoot().string() + "/",
                                             std::make_unique<TAudioDevice>(TAudioDevice::Offline()));
        SoundMan = Sounds.get();
    }

    // Players in teams; the humans at this machine are the slots of locals, in that order of their seats.
    void SetUpMatch(int32_t mode, const std::vector<int32_t>& teams, const std::vector<int32_t>& locals) {
        Settings.Reset();
        Settings.Mode = mode;
        for (size_t i = 1; i < teams.size(); ++i) {
            Settings.AddPlayer(u"Peer", false, 0, true);
        }
        ASSERT_EQ(Settings.PlayerCount, static_cast<int32_t>(teams.size()));
        for (size_t i = 0; i < teams.size(); ++i) {
            TMultiPlayer& player = Settings.Players[i];
            player.TeamId = teams[i];
            player.IsLocal = false;
            player.SplitIndex = 0;
            const std::string name = "P" + std::to_string(i);
            player.Name = {name.begin(), name.end()};
        }
        for (size_t seat = 0; seat < locals.size(); ++seat) {
            TMultiPlayer& player = Settings.Players[static_cast<size_t>(locals[seat])];
            player.IsLocal = true;
            player.SplitIndex = static_cast<int32_t>(seat);
        }
        Settings.LocalSlot = locals.empty() ? nullptr : &Settings.Players[static_cast<size_t>(locals[0])];
        Settings.RebuildTeams();
    }

    // The match fixture read as the loader reads it, and the match started on it; cues are recorded.
    void Load(const MatchFixtureOptions& options) {
        Level = std::make_unique<TLevel>();
        TMassFileStream stream("Levels\\Match.map", datagen::WriteLevelFile(datagen::MakeMatchFixture(options).File));
        Level->ReadLevel(stream);
        Level->CueListener = [this](const TLevel::TCue& cue) { Cues.push_back(cue); };
        Level->InputRecord.Clear();
        Level->Restart(true, false);
        Cues.clear();
    }

    // Steps with the same control byte for every slot; the sound device mixes each step's 10 ms.
    void Play(int32_t steps, const std::function<uint8_t(int32_t slot)>& steer = nullptr) {
        for (int32_t i = 0; i < steps; ++i) {
            const int32_t tick = Level->Tick + 1;
            for (int32_t slot = 0; slot < Settings.PlayerCount; ++slot) {
                const uint8_t control = steer ? steer(slot) : 0;
                Level->InputRecord.RecordControl(control, slot, 0, tick - 1);
                Level->InputRecord.RecordControl(control, slot, 0, tick);
            }
            Level->PlayStep();
            if (Sounds != nullptr) {
                std::array<int16_t, MixFramesPerStep * 2> out{};
                Sounds->Device()->Mix(out.data(), MixFramesPerStep);
            }
        }
    }

    TWobbix& Character(int32_t slot) const {
        return *Level->Characters[static_cast<size_t>(Settings.Players[static_cast<size_t>(slot)].CharacterIndex)];
    }

    std::vector<std::string> Names(Kind kind) const {
        std::vector<std::string> names;
        for (const TLevel::TCue& cue : Cues) {
            if (cue.Kind == kind) {
                names.push_back(cue.Name);
            }
        }
        return names;
    }

    // The message each character of the roster was shown last, by roster index.
    std::vector<std::string> Messages() const {
        std::vector<std::string> messages(Level->Characters.size());
        for (const TLevel::TCue& cue : Cues) {
            if (cue.Kind == Kind::Message && cue.Character >= 0) {
                messages.at(static_cast<size_t>(cue.Character)) = cue.Name;
            }
        }
        return messages;
    }

    bool NarrationPlaying() const {
        const TMySound* sound = Sounds->FindSound(Level->NarrationQueue.CurrentSound);
        return sound != nullptr && sound->IsPlaying();
    }

    bool InMatch = true;
    std::unique_ptr<TSoundMan> Sounds;
    std::vector<TLevel::TCue> Cues;
};

TEST_F(LevelCuesTest, EachNarrationPlaysAloneWithASilenceThatFollowsTheMatchSpeed) {
    struct Speed {
        int32_t Index;
        int32_t SilentSteps;
    };
    // 15 steps times the speed as a Single: the 0.9 lies just below 13.5 and gives 13.
    const Speed speeds[] = {{0, 9}, {1, 10}, {2, 12}, {3, 13}, {4, 15}, {5, 21}};
    for (const Speed& speed : speeds) {
        SCOPED_TRACE("speed index " + std::to_string(speed.Index));
        WithSound();
        SetUpMatch(ModeDiamonds, {0, 1}, {0});
        Settings.SpeedIndex = speed.Index;
        Load({});
        Level->QueueNarration("Dubb\\Start_Go.ogg");
        Level->QueueNarration("Dubb\\CollectDiamonds.ogg");
        ASSERT_EQ(Level->NarrationQueue.Count, 2);
        Play(1);
        ASSERT_EQ(Names(Kind::NarrationStart), std::vector<std::string>{"Dubb\\Start_Go.ogg"});
        ASSERT_TRUE(NarrationPlaying());
        // Each step finds the first narration still playing, or waits in silence, until the second starts.
        int32_t playingSteps = 0;
        int32_t silentSteps = 0;
        while (Names(Kind::NarrationStart).size() == 1 && Level->Tick < 400) {
            const bool playing = NarrationPlaying();
            EXPECT_FALSE(playing && silentSteps > 0) << "the narration plays again after its end";
            Play(1);
            if (Names(Kind::NarrationStart).size() == 1) {
                (playing ? playingSteps : silentSteps) += 1;
            }
        }
        EXPECT_GT(playingSteps, 30);
        EXPECT_EQ(silentSteps, speed.SilentSteps);
        EXPECT_EQ(Names(Kind::NarrationStart).back(), "Dubb\\CollectDiamonds.ogg");
        EXPECT_TRUE(NarrationPlaying());
        EXPECT_EQ(Level->NarrationQueue.Count, 0);
    }
}

TEST_F(LevelCuesTest, ANarrationWithoutASampleIsPassedOverAndTheNextOneStartsOnTheNextStep) {
    WithSound();
    SetUpMatch(ModeDiamonds, {0}, {0});
    Load({});
    Level->QueueNarration("Dubb\\Nobody_Recorded_This.ogg");
    Level->QueueNarration("Dubb\\Start_Go.ogg");
    Play(1);
    EXPECT_EQ(Level->NarrationQueue.CurrentSound, 0);
    EXPECT_EQ(Level->NarrationQueue.Count, 1);
    Play(1);
    EXPECT_EQ(Names(Kind::NarrationStart),
              (std::vector<std::string>{"Dubb\\Nobody_Recorded_This.ogg", "Dubb\\Start_Go.ogg"}));
    EXPECT_TRUE(NarrationPlaying());
}

TEST_F(LevelCuesTest, TheQueueHoldsAHundredNamesOnlyInAMatchWithTheNarratorOn) {
    SetUpMatch(ModeDiamonds, {0}, {0});
    Load({});
    for (int32_t n = 1; n <= 101; ++n) {
        Level->QueueNarration("Dubb\\Line" + std::to_string(n) + ".ogg");
    }
    EXPECT_EQ(Level->NarrationQueue.Count, 100);
    EXPECT_EQ(Level->NarrationQueue.Entries[0], "Dubb\\Line1.ogg");
    EXPECT_EQ(Level->NarrationQueue.Entries[99], "Dubb\\Line100.ogg");
    // Emptied, the queue takes names again only while a match runs.
    Level->ClearNarrationQueue();
    InMatch = false;
    Level->QueueNarration("Dubb\\Start_Go.ogg");
    EXPECT_EQ(Level->NarrationQueue.Count, 0);
    // Every restart forgets the queue, what plays and the cues announced.
    InMatch = true;
    Level->QueueNarration("Dubb\\Start_Go.ogg");
    Level->NarrationQueue.Pause = 7;
    Level->NarrationQueue.LapCounter = 2;
    Level->LastLeaderScore = 500;
    Level->CuesMuted = true;
    Level->Restart(false, false);
    EXPECT_EQ(Level->NarrationQueue.Count, 0);
    EXPECT_EQ(Level->NarrationQueue.Pause, 0);
    EXPECT_EQ(Level->NarrationQueue.LapCounter, 0);
    EXPECT_EQ(Level->LastLeaderScore, 0);
    EXPECT_FALSE(Level->CuesMuted);
}

TEST_F(LevelCuesTest, TheLeaderIsAnnouncedAtEachFiveHundredAndWhenItComesNearTheTarget) {
    struct Rise {
        int32_t Score;
        bool Cue;
        int32_t LastLeaderScore;
    };
    struct Case {
        const char* What;
        int32_t Mode;
        int32_t Target;
        std::vector<Rise> Rises;
    };
    const Case cases[] = {
        {"touch-last to 2500",
         ModeTouchLast,
         2500,
         {{480, false, 0}, {520, true, 520}, {990, false, 520}, {1000, true, 1000}}},
        {"diamonds to 500", ModeDiamonds, 500, {{290, false, 0}, {300, true, 300}, {500, false, 500}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        SetUpMatch(c.Mode, {0, 1}, {0});
        Load({});
        Settings.Targets[static_cast<size_t>(c.Mode == ModeTouchLast ? 0 : 1)] = c.Target;
        for (const Rise& rise : c.Rises) {
            SCOPED_TRACE(rise.Score);
            Cues.clear();
            // The second team leads; the scores stand as the game manager's update left them.
            Settings.Teams[1].Score = rise.Score;
            Settings.Teams[1].Rank = 0;
            Settings.Teams[0].Rank = 1;
            Play(1);
            EXPECT_EQ(Level->LastLeaderScore, rise.LastLeaderScore);
            EXPECT_EQ(Names(Kind::Whistle),
                      rise.Cue ? std::vector<std::string>{"Pinks\\swist-double.ogg"} : std::vector<std::string>{});
            if (!rise.Cue) {
                EXPECT_EQ(Messages(), std::vector<std::string>(Level->Characters.size()));
                continue;
            }
            // The leader's own and the other's message, each with the score between its entries.
            const std::string score = std::to_string(rise.Score);
            EXPECT_EQ(Messages(),
                      (std::vector<std::string>{"P1 [1810] " + score + " [1811]", "[1806] " + score + " [1807]"}));
            // Near the target the narrator warns the local player's team; far from it, diamonds call to
            // collect them, and touch-last says nothing.
            const std::vector<std::string> queued = Names(Kind::Narration);
            if (c.Mode == ModeTouchLast) {
                EXPECT_TRUE(queued.empty());
            } else {
                EXPECT_EQ(queued, std::vector<std::string>{"Dubb\\Emotion_GonnaLose.ogg"});
            }
        }
    }
}

TEST_F(LevelCuesTest, ALeadingTeamHearsItIsSuperAndOthersAreCalledToCollectTheDiamonds) {
    SetUpMatch(ModeDiamonds, {0, 0, 1}, {0});
    MatchFixtureOptions options;
    options.Slots = 3;
    Load(options);
    Settings.Targets[ModeDiamonds] = 2000;
    Settings.Teams[0].Score = 500;
    Play(1);
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"[1804] 500 [1805]", "[1804] 500 [1805]", "Reds [1808] 500 [1809]"}));
    const std::vector<std::string> queued = Names(Kind::Narration);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_NE(queued[0].find("Dubb\\Emotion_"), std::string::npos) << queued[0];
    // The other team takes the lead near the target: the local team is told it is losing.
    Cues.clear();
    Settings.Teams[1].Score = 600;
    Settings.Targets[ModeDiamonds] = 800;
    Settings.Teams[1].Rank = 0;
    Settings.Teams[0].Rank = 1;
    Play(1);
    EXPECT_EQ(Names(Kind::Narration), std::vector<std::string>{"Dubb\\Emotion_GonnaLose.ogg"});
    // Far from the target, another team's lead calls for one of the four collect lines.
    SetUpMatch(ModeDiamonds, {0, 1}, {0});
    Load({});
    Settings.Targets[ModeDiamonds] = 2000;
    Settings.Teams[1].Score = 500;
    Play(1);
    ASSERT_EQ(Names(Kind::Narration).size(), 1u);
    EXPECT_EQ(Names(Kind::Narration)[0].rfind("Dubb\\CollectDiamonds_Getthem", 0), 0u);
}

TEST_F(LevelCuesTest, ALapCompletedOnTheRaceCourseIsWhistledAndAnnouncedOnce) {
    SetUpMatch(ModeRace, {0}, {0});
    // The game manager's score update: a team has done the laps its members have.
    LevelHooks.UpdateScores = [this] { Settings.Teams[0].Laps = Character(0).Laps; };
    MatchFixtureOptions options;
    options.Slots = 1;
    options.RaceCourse = true;
    Load(options);
    Play(1500, [](int32_t) { return ControlRightBit; });
    ASSERT_EQ(Character(0).Laps, 1);
    EXPECT_EQ(Names(Kind::Whistle), std::vector<std::string>{"Pinks\\swist-delsi.ogg"});
    EXPECT_EQ(Messages(), std::vector<std::string>{"[1220]"});
}

TEST_F(LevelCuesTest, ALapIsAnnouncedToTheTeamToTheOthersAndOnceForEachLapCount) {
    // Slots 0 and 1 race together; slot 2, this machine's human, races alone. Three laps win.
    SetUpMatch(ModeRace, {0, 0, 1}, {2});
    MatchFixtureOptions options;
    options.Slots = 3;
    Load(options);
    Settings.Targets[ModeRace] = 3;
    Settings.Teams[0].Laps = 1;
    Level->OnLapCompleted(Character(0));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"[1240]", "[1240]", "Reds [1200]"}));
    EXPECT_EQ(Names(Kind::Whistle).size(), 1u);
    EXPECT_TRUE(Names(Kind::Narration).empty());
    // The team mate completing the same lap is not announced again.
    Cues.clear();
    Level->OnLapCompleted(Character(1));
    EXPECT_TRUE(Cues.empty());
    // The team starts its last lap: this machine's human in the other team hears it is losing.
    Settings.Teams[0].Laps = 2;
    Level->OnLapCompleted(Character(1));
    EXPECT_EQ(Names(Kind::Narration), std::vector<std::string>{"Dubb\\Emotion_GonnaLose.ogg"});
    // The lone racer's lap names the racer to the others.
    Cues.clear();
    Settings.Teams[1].Laps = 3;
    Level->OnLapCompleted(Character(2));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"P2 [1202]", "P2 [1202]", "[1222]"}));
}

TEST_F(LevelCuesTest, TheCaptureIsNarratedFromTheLocalPlayersPointOfView) {
    struct Case {
        const char* What;
        std::vector<int32_t> Teams;
        std::vector<int32_t> Locals;
        int32_t Capturer;
        int32_t CapturerTeamFlags;
        std::vector<std::string> Heard;
    };
    const std::string anyYouScore = "any of the three";
    const Case cases[] = {
        {"the one local human scores", {0, 1, 0}, {0}, 0, 0, {anyYouScore}},
        {"a team mate of the one local human", {0, 1, 0}, {0}, 2, 0, {"Dubb\\CTF_TeamScores.ogg"}},
        {"the enemy", {0, 1, 0}, {0}, 1, 0, {"Dubb\\CTF_EnemyScores.ogg"}},
        {"the enemy one flag from winning",
         {0, 1, 0},
         {0},
         1,
         2,
         {"Dubb\\CTF_EnemyScores.ogg", "Dubb\\Emotion_GonnaLose.ogg"}},
        // The first local player decides: it is not in the capturing team.
        {"two local humans, the second in the capturing team", {0, 1, 1}, {0, 1}, 2, 0, {"Dubb\\CTF_EnemyScores.ogg"}},
        {"two local humans, both in the capturing team", {0, 0, 1}, {0, 1}, 1, 0, {"Dubb\\CTF_TeamScores.ogg"}},
        {"two local humans, only the first in the capturing team",
         {0, 1, 0},
         {0, 1},
         2,
         0,
         {"Dubb\\CTF_You_Score.ogg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        SetUpMatch(ModeFlags, c.Teams, c.Locals);
        MatchFixtureOptions options;
        options.Slots = 3;
        Load(options);
        Settings.Targets[ModeFlags] = 3;
        Settings.Teams[static_cast<size_t>(Settings.TeamIndexById(c.Teams[static_cast<size_t>(c.Capturer)]))].Flags =
            c.CapturerTeamFlags;
        const int32_t position = CurrentRandom().TablePosition;
        Level->OnFlagCaptured(Character(c.Capturer));
        EXPECT_EQ(CurrentRandom().TablePosition, (position + 1) % RandomTableSize) << "one draw for every capture";
        const std::vector<std::string> heard = Names(Kind::Narration);
        if (c.Heard[0] == anyYouScore) {
            ASSERT_EQ(heard.size(), 1u);
            const std::vector<std::string> lines{"Dubb\\CTF_You_Score.ogg", "Dubb\\Emotion_Nice.ogg",
                                                 "Dubb\\Emotion_Super.ogg"};
            EXPECT_NE(std::find(lines.begin(), lines.end(), heard[0]), lines.end()) << heard[0];
        } else {
            EXPECT_EQ(heard, c.Heard);
        }
        // The capturer is told, everybody else hears who it was; no whistle blows.
        const std::string name = "P" + std::to_string(c.Capturer) + " [1813]";
        std::vector<std::string> messages(3, name);
        messages[static_cast<size_t>(c.Capturer)] = "[1812]";
        EXPECT_EQ(Messages(), messages);
        EXPECT_TRUE(Names(Kind::Whistle).empty());
    }
}

// The same capture match played where slot 0's human sits at this machine and where slot 1's does: the
// capture's voice is chosen for the local human, but the draw that chooses it is made on every peer.
TEST_F(LevelCuesTest, PeersWhoseLocalHumanDiffersKeepEqualWorldsThroughAFlagCapture) {
    std::vector<uint64_t> hashes;
    for (const int32_t localSlot : {0, 1}) {
        SCOPED_TRACE("local slot " + std::to_string(localSlot));
        SetUpMatch(ModeFlags, {0, 1}, {localSlot});
        MatchFixtureOptions options;
        options.Flags = true;
        Load(options);
        // Slot 1 rolls out of the way to the right wall; slot 0 rolls to the enemy base, then home with the flag.
        Play(4000, [this](int32_t slot) -> uint8_t {
            if (slot == 1) {
                return ControlRightBit;
            }
            return Character(0).CarriedFlagTeam() >= 0 ? ControlLeftBit : ControlRightBit;
        });
        ASSERT_EQ(Character(0).FlagCaptures, 1);
        const std::vector<std::string> heard = Names(Kind::Narration);
        if (localSlot == 1) {
            EXPECT_NE(std::find(heard.begin(), heard.end(), "Dubb\\CTF_EnemyScores.ogg"), heard.end());
        }
        hashes.push_back(WorldHash(*Level));
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

TEST_F(LevelCuesTest, AtStep120TheMatchTypeIsNamedOverEveryCharacter) {
    struct Case {
        int32_t Mode;
        const char* Text;
        std::vector<std::string> Queued;
    };
    const Case cases[] = {
        {ModeTouchLast, "[1105]", {"Dubb\\TouchLast_Chase_Start.ogg"}},
        {ModeDiamonds, "[1106]", {"Dubb\\CollectDiamonds.ogg"}},
        {ModeRace, "[1107]", {}},
        {ModeFlags, "[1108]", {"Dubb\\CTF_CaptureTheFlag.ogg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        SetUpMatch(c.Mode, {0, 1}, {0});
        Load({});
        Play(120);
        EXPECT_TRUE(Cues.empty());
        Play(1);
        EXPECT_EQ(Messages(), std::vector<std::string>(2, c.Text));
        EXPECT_EQ(Names(Kind::Narration), c.Queued);
        EXPECT_EQ(Character(0).MessageDuration, 300);
    }
}

TEST_F(LevelCuesTest, MutedCuesBlowNoWhistleShowNoTextAndQueueNothing) {
    SetUpMatch(ModeFlags, {0, 1}, {0});
    MatchFixtureOptions options;
    options.Slots = 2;
    Load(options);
    Level->CuesMuted = true;
    Settings.Teams[0].Score = 500;
    Settings.Teams[0].Laps = 1;
    Play(130);
    Level->OnLapCompleted(Character(0));
    const int32_t position = CurrentRandom().TablePosition;
    Level->OnFlagCaptured(Character(0));
    Level->MessageCharacters(u"Quiet", 1, nullptr);
    Level->PlayWhistle(4);
    Level->QueueNarration("Dubb\\Start_Go.ogg");
    EXPECT_TRUE(Cues.empty());
    EXPECT_EQ(CurrentRandom().TablePosition, position);
    EXPECT_EQ(Level->LastLeaderScore, 0);
    EXPECT_EQ(Level->NarrationQueue.LapCounter, 0);
    EXPECT_TRUE(Character(0).MessageText.empty());
}

TEST_F(LevelCuesTest, OnlyTheFourWhistleKindsBlowAndAMessageEndsWithItsWhistle) {
    SetUpMatch(ModeDiamonds, {0, 1}, {0});
    Load({});
    for (int32_t kind : {-1, 0, 1, 2, 3, 4, 5}) {
        Level->PlayWhistle(kind);
    }
    EXPECT_EQ(Names(Kind::Whistle), (std::vector<std::string>{"Pinks\\hvizd.ogg", "Pinks\\swist-double.ogg",
                                                              "Pinks\\swist-delsi.ogg", "Pinks\\theend.ogg"}));
    Cues.clear();
    Level->MessageCharacters(u"Wins!", 4, &Character(1));
    ASSERT_EQ(Cues.size(), 2u);
    EXPECT_EQ(Cues[0].Kind, Kind::Message);
    EXPECT_EQ(Cues[0].Character, Settings.Players[1].CharacterIndex);
    EXPECT_EQ(Cues[1].Name, "Pinks\\theend.ogg");
    EXPECT_EQ(Character(1).MessageText, u"Wins!");
    EXPECT_EQ(Character(1).MessageTimer, 300);
    EXPECT_TRUE(Character(0).MessageText.empty());
}

TEST_F(LevelCuesTest, MenuClicksOutliveTheLevelAndLeaveTheSimulationsRandomTableAlone) {
    WithSound();
    SetUpMatch(ModeDiamonds, {0}, {0});
    Load({});
    const TRandomState before = CurrentRandom();
    const std::array<void (TLevel::*)(), 3> clicks{&TLevel::PlayMenuTickSound, &TLevel::PlayMenuScrollSound,
                                                   &TLevel::PlayMenuDenySound};
    for (auto click : clicks) {
        (Level.get()->*click)();
    }
    EXPECT_EQ(CurrentRandom().RandSeed, before.RandSeed);
    EXPECT_EQ(CurrentRandom().TablePosition, before.TablePosition);
    ASSERT_EQ(Sounds->OneShots.size(), 3u);
    for (const std::unique_ptr<TMySound>& sound : Sounds->OneShots) {
        EXPECT_EQ(sound->Level, nullptr);
        EXPECT_TRUE(sound->Started);
        EXPECT_LE(sound->FrequencyFactor, 1.0f);
        EXPECT_GT(sound->FrequencyFactor, 0.98f);
        EXPECT_EQ(sound->Params.OuterRadius, 10000.0f);
    }
    EXPECT_EQ(Sounds->OneShots[0]->VolumeFactor, 1.0f);
    EXPECT_EQ(Sounds->OneShots[2]->VolumeFactor, 0.5f);
}

} // namespace
} // namespace wx
