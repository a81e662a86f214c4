// The play step and the restart: the countdown and its cues, the network wait, the step flags, the timed
// restart, the random draws of the stage markers and of the restart's check values, and the input record
// across restarts.

#include "level/level.h"

#include "core/declars.h"
#include "core/main_form.h"
#include "core/mass_file.h"
#include "core/setup.h"
#include "datagen/archive_writer.h"
#include "datagen/match_settings_writer.h"
#include "datagen/ogg_writer.h"
#include "datagen/replay_writer.h"
#include "datagen/sample_lib_writer.h"
#include "datagen/typed_writer.h"
#include "level/game_settings.h"
#include "media/sounds.h"
#include "platform/audio.h"
#include "platform/displays.h"
#include "support/character_scene.h"
#include "support/temp_folder.h"
#include "world/wobbix.h"
#include "world/wobbixs_man.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

class LevelPlayTest : public testing::Test {
protected:
    void SetUp() override { ResetGlobals(); }
    void TearDown() override {
        // The settings, the archives and the sound manager of a test are gone before the level goes.
        MatchSettings = nullptr;
        LobbySettings = nullptr;
        wx::Setup = nullptr;
        MassFile = nullptr;
        SoundMan = nullptr;
        Level.reset();
        ResetGlobals();
    }

    static void ResetGlobals() {
        CurrentLevel = nullptr;
        CurrentLevelMedia = nullptr;
        MatchSettings = nullptr;
        LobbySettings = nullptr;
        wx::Setup = nullptr;
        MassFile = nullptr;
        SoundMan = nullptr;
        SoundSpeedFactor = 1.0f;
        ForceOneStep = false;
        LevelHooks = {};
    }

    void Steps(int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            Level->PlayStep();
        }
    }

    std::unique_ptr<TLevel> Level = std::make_unique<TLevel>();
};

TEST_F(LevelPlayTest, AtTheSlowestSpeedTheCountdownLasts180StepsAndTheWorldMovesFromGoAt45) {
    TGameSettings match;
    match.SpeedIndex = 0;
    MatchSettings = &match;
    Level->Restart(false, false);
    Level->PlayStep();
    Level->Restart(false, false);
    ASSERT_EQ(Level->GameSpeed, 0.6f);
    Level->StartCountdown();
    EXPECT_EQ(Level->CountdownLength, 180);
    EXPECT_EQ(Level->CountdownGo, 45);

    Steps(134);
    EXPECT_EQ(Level->CountdownLeft, 46);
    EXPECT_EQ(Level->Tick, 0);
    // The step that brings the countdown to its Go mark already runs the world.
    Level->PlayStep();
    EXPECT_EQ(Level->CountdownLeft, 45);
    EXPECT_EQ(Level->Tick, 1);
    // The countdown runs on to 0 beside the world, and then stays there.
    Steps(45);
    EXPECT_EQ(Level->CountdownLeft, 0);
    EXPECT_EQ(Level->Tick, 46);
    Level->PlayStep();
    EXPECT_EQ(Level->CountdownLeft, 0);
    EXPECT_EQ(Level->CountdownPrev, -1);
    EXPECT_EQ(Level->Tick, 47);
}

TEST_F(LevelPlayTest, TheCountdownCuesFireAtTheirStepsAndTheVoicesOnlyWithTheNarrator) {
    struct Fired {
        int32_t Left;
        TLevel::TCueKind Kind;
        std::string File;
        bool operator==(const Fired&) const = default;
    };
    using Kind = TLevel::TCueKind;
    const std::vector<Fired> withNarrator{
        {299, Kind::Voice, "Dubb\\Start_Three.ogg"},
        {298, Kind::Sound, "Pinks2\\321srat1.ogg"},
        {224, Kind::Voice, "Dubb\\Start_Two.ogg"},
        {149, Kind::Voice, "Dubb\\Start_One.ogg"},
        {85, Kind::Narration, "Dubb\\Start_Go.ogg"},
        // The narrator speaks the queued "Go" in the step the world starts moving.
        {75, Kind::NarrationStart, "Dubb\\Start_Go.ogg"},
    };
    const std::vector<Fired> withoutNarrator{{298, Kind::Sound, "Pinks2\\321srat1.ogg"}};

    test::TempFolder folder("level-play-cues");
    ASSERT_FALSE(folder.Path().empty());
    FakeDisplayEnumerator displays;
    TSetup settings(folder.Path().string(), displays);
    wx::Setup = &settings;
    // Narrations are queued only in a match.
    LevelHooks.InMatch = [] { return true; };
    for (const bool narrator : {true, false}) {
        SCOPED_TRACE(narrator ? "narrator on" : "narrator off");
        settings.Narrator = narrator;
        Level->Restart(false, false);
        std::vector<Fired> fired;
        Level->CueListener = [&](const TLevel::TCue& cue) {
            fired.push_back({Level->CountdownLeft, cue.Kind, cue.Name});
        };
        Level->GameSpeed = 1.0f;
        Level->StartCountdown();
        ASSERT_EQ(Level->CountdownLength, 300);
        Steps(300);
        EXPECT_EQ(fired, narrator ? withNarrator : withoutNarrator);
        EXPECT_EQ(Level->NarrationQueue.Count, 0);
        Level->CueListener = nullptr;
    }
}

TEST_F(LevelPlayTest, ANetworkClientRunsOnlyStepsWhoseInputTheAuthorityConfirmed) {
    struct Case {
        const char* Name;
        bool Authority;
        int32_t FramesAhead;
        int32_t Tick;
    };
    const Case cases[] = {
        {"client without confirmed frames", false, 0, 0},
        {"client with a confirmed frame", false, 1, 1},
        {"authority", true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        LevelHooks.NetworkGame = [] { return true; };
        LevelHooks.InMatch = [] { return true; };
        LevelHooks.IsAuthority = [&] { return c.Authority; };
        LevelHooks.FramesAhead = [&] { return c.FramesAhead; };
        Level->Restart(false, false);
        Level->PlayStep();
        EXPECT_EQ(Level->Tick, c.Tick);
    }
}

TEST_F(LevelPlayTest, TheStepFlagsStartFromTheRestartAndMoveWithTheFirstSteps) {
    Steps(3);
    Level->Restart(false, false);
    EXPECT_EQ(Level->StepParity, 0);
    EXPECT_TRUE(Level->FirstStep);
    EXPECT_FALSE(Level->SecondStep);
    Level->PlayStep();
    EXPECT_EQ(Level->StepParity, 1);
    EXPECT_FALSE(Level->FirstStep);
    EXPECT_TRUE(Level->SecondStep);
    Level->PlayStep();
    EXPECT_EQ(Level->StepParity, 0);
    EXPECT_FALSE(Level->SecondStep);
}

TEST_F(LevelPlayTest, ATimedRestartCountsDownSilentlyAndRestartsAfterTheStepThatReachesZero) {
    int32_t gateRestarts = 0;
    LevelHooks.OnLevelRestart = [&] { ++gateRestarts; };
    Level->Restart(false, false);
    Level->ArmRestartTimer(200, true);
    Steps(49);
    EXPECT_EQ(Level->RestartTicks, 151);
    Level->PlayStep();
    EXPECT_EQ(Level->RestartTicks, 150);
    for (int32_t step = 51; step < 200; ++step) {
        Level->PlayStep();
        Level->CheckRestartTimer();
    }
    EXPECT_EQ(Level->Tick, 199);
    EXPECT_TRUE(Level->RestartArmed);
    Level->PlayStep();
    EXPECT_EQ(Level->RestartTicks, 0);
    Level->CheckRestartTimer();
    EXPECT_EQ(Level->Tick, 0);
    EXPECT_FALSE(Level->RestartArmed);
    // The warning 150 steps ahead tells nobody; only a gate's end does.
    EXPECT_EQ(gateRestarts, 0);
    Level->WarnRestart(false);
    EXPECT_EQ(gateRestarts, 1);
}

// The generator of the overview: seed × 134775813 + 1, a float draw is seed / 2^32.
struct Generator {
    uint32_t Seed = 0;
    double Next() {
        Seed = Seed * 134775813u + 1u;
        return static_cast<double>(Seed) / 4294967296.0;
    }
    int32_t Next(int32_t n) {
        Seed = Seed * 134775813u + 1u;
        return static_cast<int32_t>((static_cast<uint64_t>(Seed) * static_cast<uint32_t>(n)) >> 32);
    }
};

// The stage markers of one step of a level without characters: reseeds with the tick before markers 0, 2, 3
// and 28; markers 7 to 16 belong to the characters' steps. Between markers 18 and 19 the particle systems
// advance: on every step one of the level's two drop systems (the dust on odd steps, the splashes on even
// ones) takes its turn and draws its bounce keep once; the rain without drops draws nothing.
std::array<int32_t, StageTraceCount> MarkersOfStep(int32_t tick) {
    std::array<int32_t, StageTraceCount> values{};
    Generator generator;
    for (int32_t stage = 0; stage <= 29; ++stage) {
        if (stage >= 7 && stage <= 16) {
            continue;
        }
        if (stage == 0 || stage == 2 || stage == 3 || stage == 28) {
            generator.Seed = static_cast<uint32_t>(tick);
        }
        if (stage == 19) {
            generator.Next();
        }
        values[static_cast<size_t>(stage)] = std::bit_cast<int32_t>(static_cast<float>(generator.Next()));
    }
    return values;
}

TEST_F(LevelPlayTest, EveryStageMarkerDrawsItsValueAtItsPlaceInTheStep) {
    Level->Restart(false, false);
    Level->StageTraceLimit = 8;
    for (int32_t tick = 1; tick <= 8; ++tick) {
        SCOPED_TRACE(tick);
        Level->StageTrace = {};
        Level->PlayStep();
        EXPECT_EQ(Level->StageTrace, MarkersOfStep(tick));
    }
}

TEST_F(LevelPlayTest, EachRoundOfTheRestartDrawsTheSameThirteenCheckValuesFromSeed100) {
    Generator generator{100};
    std::array<int32_t, CheckValueCount> expected{};
    for (int32_t& value : expected) {
        value = generator.Next(1000);
    }
    for (int32_t run = 0; run < 2; ++run) {
        Steps(5 + run * 20);
        Random(17);
        Level->Restart(run == 1, false);
        EXPECT_EQ(Level->CheckValues, expected);
    }
}

TEST_F(LevelPlayTest, AReplayRestartKeepsTheInputRecordAndAPlainRestartEmptiesIt) {
    for (int32_t tick = 0; tick < 40; ++tick) {
        Level->InputRecord.RecordControl(0x21, 0, 0, tick);
    }
    Level->Restart(true, false);
    EXPECT_TRUE(Level->ReplayMode);
    EXPECT_TRUE(Level->MatchFinished);
    EXPECT_EQ(Level->RecordedLength(), 40);
    EXPECT_EQ(Level->World.ReplayLastStep(), 39);
    EXPECT_EQ(Level->World.InputRecord()->GetRecordedControl(12, 0), 0x21);

    Level->Restart(false, false);
    EXPECT_FALSE(Level->ReplayMode);
    EXPECT_EQ(Level->RecordedLength(), 0);
    EXPECT_EQ(Level->InputRecord.Capacity(), 0);
}

TEST_F(LevelPlayTest, CharactersReadTheRecordInReplaysAndFollowTheNetworkAuthority) {
    struct Case {
        const char* Name;
        bool Replay;
        bool Slave;
        bool Host;
        bool ReplayOrFollower;
    };
    const Case cases[] = {
        {"offline", false, false, false, false},
        {"replay", true, false, false, true},
        {"network follower", false, true, false, true},
        {"network host", false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        LevelHooks.NetworkSlave = [&] { return c.Slave; };
        LevelHooks.NetworkHostInMatch = [&] { return c.Host; };
        Level->Restart(c.Replay, false);
        Level->PlayStep();
        const TInputSituation situation = Level->World.InputSituation();
        EXPECT_EQ(situation.ReplayOrFollower, c.ReplayOrFollower);
        EXPECT_EQ(situation.NetworkHostInMatch, c.Host);
        EXPECT_EQ(situation.Step, 1);
    }
}

TEST_F(LevelPlayTest, EveryStepHandsTheLevelsTimeScaleToTheSoundsThatFollowSpeed) {
    test::TempFolder folder("level-play-speed");
    ASSERT_FALSE(folder.Path().empty());
    constexpr int32_t rate = 22050;
    datagen::SampleLibRecord hum;
    hum.Path = "Pinks\\hum.ogg";
    datagen::SampleLibRecord bell = hum;
    bell.Path = "Pinks\\bell.ogg";
    bell.FixedPitch = true;
    datagen::ArchiveWriter writer;
    ASSERT_TRUE(writer.AddFile("Sounds\\Wobbix.SoundLib", datagen::WriteSampleLib({hum, bell})));
    for (const auto& sample : {hum, bell}) {
        ASSERT_TRUE(writer.AddFile("Sounds\\" + sample.Path,
                                   datagen::WriteOggVorbis(datagen::SinePcm(rate, 1, rate, 440.0, 8000.0), 1, rate)));
    }
    const std::string root = folder.Path().string() + "/";
    ASSERT_TRUE(writer.WriteTo(root + datagen::ArchiveFileName(1)));
    TMassFile archives(root);
    MassFile = &archives;
    TSoundMan sounds(root, std::make_unique<TAudioDevice>(TAudioDevice::Offline()));
    SoundMan = &sounds;

    // A level that was never restarted runs at its normal time scale.
    SoundSpeedFactor = 0.5f;
    Level->PlayStep();
    EXPECT_EQ(SoundSpeedFactor, 1.0f);

    Level->Restart(false, false);
    std::vector<TMySound*> loops;
    for (const char* name : {"Pinks\\hum.ogg", "Pinks\\bell.ogg"}) {
        TMySound* loop = sounds.NewLoopSoundByName(name, sounds.MainListener);
        ASSERT_NE(loop, nullptr) << name;
        loop->TrackedPosition = &sounds.MainListener;
        loop->Play();
        loops.push_back(loop);
    }
    Level->ChangeZoom(false, 20, 1.25f, 0);
    for (int32_t step = 1; step <= 20; ++step) {
        // The step hands over the time scale it starts with, before the tween moves on.
        const float scale = Level->Zoom.Current;
        Level->PlayStep();
        EXPECT_EQ(SoundSpeedFactor, scale) << "step " << step;
    }
    ASSERT_GT(SoundSpeedFactor, 1.0f);
    Level->UpdateSounds(1);
    ASSERT_NE(loops[0]->Buffer, nullptr);
    ASSERT_NE(loops[1]->Buffer, nullptr);
    EXPECT_EQ(loops[0]->Buffer->GetFrequency(), ClampedFrequency(rate * static_cast<double>(SoundSpeedFactor)));
    EXPECT_GT(loops[0]->Buffer->GetFrequency(), rate);
    EXPECT_EQ(loops[1]->Buffer->GetFrequency(), rate) << "a fixed-pitch sample ignores the time scale";
}

TEST_F(LevelPlayTest, MessageSlotsFadeInOnRequestAndOutWithout) {
    Level->Restart(false, false);
    // The boosts ask within the step, between the clearing of the requests and the fade.
    for (int32_t step = 0; step < 9; ++step) {
        Level->ShowMessageSlot(1);
        Level->UpdateMessageSlots();
    }
    EXPECT_EQ(Level->MessageSlots[1].Alpha, 255);
    EXPECT_EQ(Level->MessageSlots[0].Alpha, 0);
    // A request from outside the step is cleared before the fade; other slots are ignored.
    Level->ShowMessageSlot(1);
    Level->ShowMessageSlot(2);
    Level->ShowMessageSlot(-1);
    Steps(3);
    EXPECT_EQ(Level->MessageSlots[1].Alpha, 225);
    Level->Restart(false, false);
    EXPECT_EQ(Level->MessageSlots[1].Alpha, 0);
}

// A floor (x 0 .. 1600, top at y 800, Y down) and three characters of the roster above it, steered by the
// input record in replay mode.
class LevelReplayTest : public LevelPlayTest {
protected:
    static constexpr int32_t RunSteps = 300;
    static constexpr float FloorTop = 800.0f;

    void SetUp() override {
        LevelPlayTest::SetUp();
        AddFloor();
        for (int32_t i = 0; i < 3; ++i) {
            Level->Wobbixs->AddLevelBody();
        }
    }

    void AddFloor() {
        test::AddSolidOutline(*Level, test::SlabOutline(0.0f, 1600.0f, FloorTop, 900.0f, 16));
        Level->BuildCollisionEdges();
    }

    // The same start for every run: round bodies of 16 vertices resting above the floor, each a human
    // participant of a remote slot, so that the record steers it.
    void PlaceCharacters() {
        ASSERT_EQ(Level->Characters.size(), 3u);
        for (size_t c = 0; c < Level->Characters.size(); ++c) {
            TWobbix& body = *Level->Characters[c];
            test::ShapeRoundBody(body, 16, 30.0, 300.0f + 400.0f * static_cast<float>(c), FloorTop - 40.0f);
            TweenInit(body.RollFactor, 1.0f);
            body.Participant = true;
            body.Bot = false;
            body.PlayerSlot = &Slots[c];
        }
    }

    // Roll right, then left with a jump now and then, then nothing: the same bytes for every slot.
    void RecordInput() {
        for (int32_t tick = 0; tick < RunSteps; ++tick) {
            uint8_t control = 0;
            if (tick < 120) {
                control = 0x02;
            } else if (tick < 240) {
                control = tick % 40 < 5 ? 0x21 : 0x01;
            }
            for (int32_t slot = 0; slot < InputSlotCount; ++slot) {
                Level->InputRecord.RecordControl(control, slot, 0, tick);
            }
        }
    }

    // Every character's centre and vertices after each step of one replayed run.
    std::vector<std::vector<float>> ReplayRun() {
        std::vector<std::vector<float>> states;
        Level->Restart(true, false);
        PlaceCharacters();
        for (int32_t step = 0; step < RunSteps; ++step) {
            Level->PlayStep();
            std::vector<float> state;
            for (const TWobbix* body : Level->Characters) {
                state.push_back(body->CenterX);
                state.push_back(body->CenterY);
                for (const TWobbixVertex& vertex : body->Vertices) {
                    state.insert(state.end(), {vertex.X, vertex.Y, vertex.VelX, vertex.VelY});
                }
            }
            states.push_back(std::move(state));
        }
        return states;
    }

    std::array<TMultiPlayer, 3> Slots{};
};

TEST_F(LevelReplayTest, TwoReplayRestartsWithTheSameRecordMoveTheCharactersIdenticallyStepByStep) {
    RecordInput();
    const std::vector<std::vector<float>> first = ReplayRun();
    ASSERT_EQ(Level->RecordedLength(), RunSteps);
    const std::vector<std::vector<float>> second = ReplayRun();
    ASSERT_EQ(first.size(), second.size());
    for (size_t step = 0; step < first.size(); ++step) {
        ASSERT_EQ(first[step], second[step]) << "first difference after step " << step + 1;
    }
    // The record did steer: rolling right carried the first character away from where it started.
    EXPECT_GT(first[119][0], 300.0f + 20.0f);
}

TEST_F(LevelReplayTest, TheSoundUpdateListensAtTheLocalPlayersAndDrawsNothingFromTheSimulation) {
    TSoundMan sounds("", nullptr);
    SoundMan = &sounds;
    TGameSettings match;
    MatchSettings = &match;
    RecordInput();
    Level->Restart(true, false);
    PlaceCharacters();
    Steps(10);
    struct Case {
        const char* Name;
        int32_t LocalHumans;
    };
    for (const Case& c : {Case{"one local human", 1}, Case{"split screen", 2}}) {
        SCOPED_TRACE(c.Name);
        match.PlayerCount = 0;
        for (int32_t i = 0; i < c.LocalHumans; ++i) {
            TMultiPlayer* player = match.AddPlayer(u"local", false, 0, true);
            ASSERT_NE(player, nullptr);
            player->SplitIndex = i;
            player->CharacterIndex = i + 1;
        }
        ASSERT_EQ(match.LocalHumanCount(), c.LocalHumans);
        const TRandomState before = CurrentRandom();
        Level->UpdateSounds(1);
        EXPECT_EQ(CurrentRandom().RandSeed, before.RandSeed);
        EXPECT_EQ(CurrentRandom().TablePosition, before.TablePosition);
        EXPECT_EQ(sounds.ListenerCount, c.LocalHumans);
        for (int32_t i = 0; i < c.LocalHumans; ++i) {
            // One view listens at the followed character, split screen at each local player's own.
            const TWobbix& heard = c.LocalHumans < 2 ? *Level->Player : *Level->Characters[static_cast<size_t>(i + 1)];
            EXPECT_EQ(sounds.ListenerSlots[static_cast<size_t>(i)].X, heard.CenterX);
            EXPECT_EQ(sounds.ListenerSlots[static_cast<size_t>(i)].Y, heard.CenterY);
        }
    }
}

TEST_F(LevelPlayTest, AReplayLoadsIntoTheLevelFromTheReplayFolderAndPlaysAfterAReplayRestart) {
    test::TempFolder folder("level-play-replay");
    ASSERT_FALSE(folder.Path().empty());
    datagen::MatchSettingsRecord settingsRecord;
    settingsRecord.Level = 3;
    settingsRecord.SpeedIndex = 5;
    datagen::MatchPlayerRecord player;
    player.Name = u"Wob";
    settingsRecord.Players.push_back(player);
    datagen::MatchTeamRecord team;
    team.MemberCount = 1;
    settingsRecord.Teams.push_back(team);
    datagen::TypedWriter settingsBytes;
    datagen::WriteMatchSettings(settingsBytes, settingsRecord);
    datagen::ReplayRecord replay;
    replay.SettingsRecord = settingsBytes.Take();
    replay.DecidedTick = 2;
    replay.Frames.resize(3);
    replay.Frames[1].Controls[0] = 0x85;
    datagen::ArchiveWriter writer;
    ASSERT_TRUE(writer.AddFile("Wzvs\\menu.wzv", datagen::WriteReplay(replay)));
    const std::string root = folder.Path().string() + "/";
    ASSERT_TRUE(writer.WriteTo(root + datagen::ArchiveFileName(1)));
    TMassFile archives(root);
    MassFile = &archives;
    TGameSettings lobby;
    TGameSettings match;
    LobbySettings = &lobby;
    MatchSettings = &match;

    // A missing file changes nothing.
    Level->InputRecord.RecordControl(0x11, 0, 0, 4);
    EXPECT_EQ(Level->LoadReplay("other"), TReplayLoad::Missing);
    EXPECT_EQ(Level->RecordedLength(), 5);

    // Any folder of the name is dropped and the extension added.
    ASSERT_EQ(Level->LoadReplay("Levels\\menu"), TReplayLoad::Loaded);
    EXPECT_EQ(Level->RecordedLength(), 3);
    EXPECT_EQ(Level->InputRecord.Capacity(), 3 + 1024);
    EXPECT_EQ(Level->DecidedTick, 2);
    EXPECT_EQ(match.Level, 3);
    EXPECT_EQ(match.SpeedIndex, 5);

    Level->Restart(true, false);
    EXPECT_TRUE(Level->World.InputSituation().ReplayOrFollower);
    EXPECT_EQ(Level->World.InputRecord()->GetRecordedControl(1, 0), 0x85);
    // Past the last frame the last frame's bytes.
    EXPECT_EQ(Level->World.InputRecord()->GetRecordedControl(50, 0), 0);
}

} // namespace
} // namespace wx
