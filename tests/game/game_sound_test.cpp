// The game's sound as the main form and the game manager drive it: the sound manager follows the current
// level, a level's sounds stop without the other slot's, both slots' samples are ready after a load, the
// music hears the main form's fades and switches and waits in a match for the countdown, and the menu keeps
// the sounds going while it is shown. Real parts, game manager and levels of the writers, with the sound
// manager over the offline mixer.

#include "core/mass_file.h"
#include "core/setup.h"
#include "datagen/archive_writer.h"
#include "datagen/level_sound_writer.h"
#include "datagen/level_writer.h"
#include "datagen/ogg_writer.h"
#include "datagen/sample_lib_writer.h"
#include "game/game_man.h"
#include "game/game_parts.h"
#include "game/menu.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "media/music.h"
#include "media/sounds.h"
#include "platform/app.h"
#include "platform/audio.h"
#include "platform/displays.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

constexpr int32_t TestRate = 22050;
constexpr int32_t MusicVolume = 80;
constexpr const char* LoopA = "LevelA\\hum.ogg";
constexpr const char* LoopB = "LevelB\\hum.ogg";
constexpr const char* Click = "FX\\click.ogg";
constexpr const char* MenuTick = "FX\\tick.ogg";

std::string Track(int32_t entry) {
    return MusicPlaylist()[static_cast<size_t>(entry)].Path;
}

class GameSoundTest : public testing::Test {
protected:
    void SetUp() override {
        ResetGlobals();
        ASSERT_FALSE(Folder.Path().empty());
        std::filesystem::create_directories(Folder.Path() / "user");
        Settings = std::make_unique<TSetup>((Folder.Path() / "user").string(), Displays);
        wx::Setup = Settings.get();
        Settings->SoundsOn = true;
        Settings->MasterVolume = 100;
        Settings->MusicVolume = MusicVolume;
        Settings->SoundTrack = 0;
        MusicFadeSleep = [this](int32_t ms) { Sleeps.push_back(ms); };

        datagen::ArchiveWriter writer;
        std::vector<datagen::SampleLibRecord> library;
        const auto add = [&](const std::string& path, int64_t frames, int32_t cacheCount) {
            datagen::SampleLibRecord record;
            record.Path = path;
            record.CacheCount = cacheCount;
            record.Params.OuterRadius = 100000.0f;
            library.push_back(record);
            ASSERT_TRUE(writer.AddFile(
                "Sounds\\" + path,
                datagen::WriteOggVorbis(datagen::SinePcm(frames, 1, TestRate, 440.0, 8000.0), 1, TestRate)));
        };
        for (const int32_t entry : {0, 1, 3, 4}) {
            add(Track(entry), TestRate, 0);
        }
        // No cache buffers: those the preload would load whatever the levels name.
        add(LoopA, TestRate, 0);
        add(LoopB, TestRate, 0);
        add(Click, TestRate / 10, 0);
        add(MenuTick, TestRate, 0);
        ASSERT_TRUE(writer.AddFile("Sounds\\Wobbix.SoundLib", datagen::WriteSampleLib(library)));
        // Each level's emitter names a sample of its own.
        for (const auto& [file, sample] : {std::pair{"A.map", LoopA}, {"B.map", LoopB}, {"tutorial.map", LoopA}}) {
            datagen::LevelSoundRecord emitter;
            emitter.SampleName = sample;
            datagen::TypedWriter bytes;
            datagen::WriteLevelSound(bytes, emitter);
            datagen::LevelFile level = datagen::DemoStyleLevel(file, 1);
            level.LevelSounds = std::vector<datagen::LevelRecordBytes>{bytes.Take()};
            ASSERT_TRUE(datagen::AddLevelFile(writer, file, level));
        }
        const std::string root = Folder.Path().string() + "/";
        ASSERT_TRUE(writer.WriteTo(root + datagen::ArchiveFileName(1)));
        Archives = std::make_unique<TMassFile>(root);
        MassFile = Archives.get();
        Sounds = std::make_unique<TSoundMan>(root, std::make_unique<TAudioDevice>(TAudioDevice::Offline()));
        SoundMan = Sounds.get();
        Parts = std::make_unique<TWobbixParts>(TheApp);
        Parts->CreateGameMan();
        Parts->CreateWizMenu();
    }
    void TearDown() override {
        // The levels free their sounds through the manager, so the parts go first.
        Parts.reset();
        SoundMan = nullptr;
        Sounds.reset();
        ResetGlobals();
        Archives.reset();
        wx::Setup = nullptr;
    }
    static void ResetGlobals() {
        CurrentLevel = nullptr;
        CurrentLevelMedia = nullptr;
        MassFile = nullptr;
        SoundMan = nullptr;
        MusicFadeSleep = nullptr;
        MusicState = TMusicState{};
        LoaderFadeIn = false;
        LoaderFadeOut = false;
    }

    void Update() { Sounds->Update(Sounds->MainListener, 1); }

    // Mixes a few tenths of a second, so that a short one-shot runs out.
    void MixFor(int32_t milliseconds) {
        std::vector<int16_t> out(static_cast<size_t>(AudioOutputRate * milliseconds / 1000) * 2);
        ASSERT_TRUE(Sounds->Device()->Mix(out.data(), static_cast<int32_t>(out.size() / 2)));
    }

    std::string Playing() const {
        const TMySound* music = Sounds->Music.get();
        return music != nullptr && music->Sample != nullptr && music->IsPlaying() ? music->Sample->Path : "";
    }

    TMySound* StartLoop(const std::string& name) {
        TMySound* loop = Sounds->NewLoopSoundByName(name, Sounds->MainListener);
        EXPECT_NE(loop, nullptr) << name;
        if (loop != nullptr) {
            loop->Play();
        }
        return loop;
    }

    test::TempFolder Folder{"game-sound"};
    FakeDisplayEnumerator Displays;
    std::unique_ptr<TSetup> Settings;
    std::unique_ptr<TMassFile> Archives;
    std::unique_ptr<TSoundMan> Sounds;
    VirtualClock Clock;
    App TheApp{Clock};
    std::unique_ptr<TWobbixParts> Parts;
    std::vector<int32_t> Sleeps;
};

TEST_F(GameSoundTest, TheSoundManagerPlaysForTheLevelTheGameManagerMadeCurrent) {
    ASSERT_TRUE(Parts->LoadLevel("A.map"));
    TLevel* a = CurrentLevel;
    EXPECT_EQ(Sounds->ActiveLevel, a);
    // An empty slot made current leaves the sounds with the level they had.
    Parts->SetOtherSlotActive();
    EXPECT_EQ(Sounds->ActiveLevel, a);
    ASSERT_TRUE(Parts->LoadLevel("B.map"));
    TLevel* b = CurrentLevel;
    EXPECT_EQ(Sounds->ActiveLevel, b);
    Parts->SwapToOtherLevel();
    ASSERT_EQ(CurrentLevel, a);
    EXPECT_EQ(Sounds->ActiveLevel, a);
    const TMySound* made = Sounds->NewSoundByName(Click);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Level, a) << "a sound belongs to the level current when it was made";

    Parts.reset();
    EXPECT_EQ(Sounds->ActiveLevel, nullptr) << "the manager never points at a level that is gone";
}

TEST_F(GameSoundTest, StoppingTheLevelsSoundsStopsThoseAndTheMusicAndNoOthers) {
    ASSERT_TRUE(Parts->LoadLevel("A.map"));
    TMySound* ofA = StartLoop(LoopA);
    Parts->SetOtherSlotActive();
    ASSERT_TRUE(Parts->LoadLevel("B.map"));
    TMySound* ofB = StartLoop(LoopB);
    TMySound* oneShotOfB = Sounds->NewSoundByName(Click);
    ASSERT_NE(oneShotOfB, nullptr);
    oneShotOfB->Play();
    // A menu click belongs to no level.
    TMySound* detached = Sounds->NewSoundByName(MenuTick);
    ASSERT_NE(detached, nullptr);
    detached->Level = nullptr;
    detached->Play();
    Update();
    ASSERT_EQ(Playing(), Track(0));
    ASSERT_TRUE(ofA->IsPlaying() && ofB->IsPlaying() && oneShotOfB->IsPlaying() && detached->IsPlaying());

    Parts->StopSoundsOfLevel();
    EXPECT_FALSE(ofB->IsPlaying());
    EXPECT_FALSE(oneShotOfB->IsPlaying());
    EXPECT_EQ(Playing(), "");
    EXPECT_TRUE(ofA->IsPlaying()) << "the other slot's level keeps its sounds";
    EXPECT_TRUE(detached->IsPlaying());
}

TEST_F(GameSoundTest, ALoadedLevelHasTheSamplesOfBothSlotsReady) {
    ASSERT_TRUE(Parts->LoadLevel("A.map"));
    ASSERT_TRUE(Sounds->FindSample(LoopA)->Loaded);
    Parts->SetOtherSlotActive();
    // What the first level had is released, as a change of music track does.
    Sounds->ReleaseSampleBuffers();
    ASSERT_TRUE(Parts->LoadLevel("B.map"));
    EXPECT_TRUE(Sounds->FindSample(LoopB)->Loaded);
    EXPECT_TRUE(Sounds->FindSample(LoopA)->Loaded) << "the level in the other slot is preloaded too";
    EXPECT_FALSE(Sounds->FindSample(Click)->Loaded);
}

TEST_F(GameSoundTest, TheMainFormsFadesAndSwitchesReachTheMusicAndTheTutorialPlaysItQuieter) {
    ASSERT_TRUE(Parts->LoadLevel("tutorial.map"));
    ASSERT_EQ(CurrentLevel->Key, "TUTORIAL");
    Update();
    ASSERT_EQ(Playing(), Track(0));
    EXPECT_FLOAT_EQ(Sounds->Music->VolumeFactor, MusicVolume * 0.5f / 100.0f * 0.35f);

    Parts->PlayTutorialMusic();
    EXPECT_EQ(Playing(), TutorialMusicTrack());
    EXPECT_FALSE(MusicState.FirstChoicePending);

    Parts->FadeOutMusic(700);
    EXPECT_EQ(Sleeps, std::vector<int32_t>(19, 35));
    EXPECT_EQ(Playing(), "");
    EXPECT_EQ(Settings->MusicVolume, MusicVolume);

    // After the tutorial's track (entry 4) the playlist goes on from where it stood: entry 3 is the next
    // track whose file exists.
    Parts->NextMusicTrack();
    EXPECT_EQ(Playing(), Track(3));
}

TEST_F(GameSoundTest, AMatchFadesTheMenuMusicAndChoosesItsTrackOnlyOnceTheCountdownIsOver) {
    // Only the style-2 tracks, so that the menu track cannot come round in the match.
    Settings->SoundTrack = 2;
    ASSERT_TRUE(Parts->LoadLevel("A.map"));
    Update();
    ASSERT_EQ(Playing(), Track(0));
    Parts->StartMatch(false);
    ASSERT_TRUE(GameMan->InMatch);
    EXPECT_EQ(Sleeps, std::vector<int32_t>(19, 35));
    // The next track is a new object, started at once.
    EXPECT_NE(Playing(), "");

    Sounds->Music->Stop();
    ASSERT_GT(CurrentLevel->CountdownLeft, 0);
    Update();
    EXPECT_EQ(Playing(), "") << "no track starts during the countdown";

    CurrentLevel->CountdownLeft = 0;
    CurrentLevel->Tick = 10;
    GameMan->WaitingForPlayers = false;
    Update();
    EXPECT_TRUE(Sounds->IsPlaylistTrack(Playing())) << "after the countdown the match plays the playlist";
}

TEST_F(GameSoundTest, WhileTheMenuIsShownItsStepKeepsTheSoundsGoing) {
    ASSERT_TRUE(Parts->LoadLevel("A.map"));
    TMySound* click = Sounds->NewSoundByName(Click);
    ASSERT_NE(click, nullptr);
    click->Flicker = true;
    click->Play();
    const int32_t flicker = click->FlickerPosition;
    WizMenu->Update();
    EXPECT_EQ(click->FlickerPosition, flicker) << "a hidden menu leaves the sounds to the level";
    Parts->ShowMenu();
    ASSERT_TRUE(WizMenu->Visible);
    WizMenu->Update();
    EXPECT_EQ(click->FlickerPosition, (flicker + 20) % FlickerTableSize);

    // A finished click gives its buffer back at the next menu step, so the next click sounds even while no
    // level steps.
    MixFor(300);
    ASSERT_FALSE(click->IsPlaying());
    EXPECT_EQ(Sounds->NewSoundByName(Click), nullptr) << "the one buffer is still held";
    WizMenu->Update();
    EXPECT_NE(Sounds->NewSoundByName(Click), nullptr);
}

} // namespace
} // namespace wx
