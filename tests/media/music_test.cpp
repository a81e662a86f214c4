// The music: which track the playlist chooses, when the music object is replaced, its volume rules and the
// blocking fade, over archives written with the data writers and the offline mixer.

#include "media/music.h"

#include "core/mass_file.h"
#include "core/setup.h"
#include "datagen/archive_writer.h"
#include "datagen/demo_sounds.h"
#include "datagen/ogg_writer.h"
#include "datagen/sample_lib_writer.h"
#include "media/sounds.h"
#include "platform/audio.h"
#include "platform/displays.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace wx {
namespace {

using datagen::SampleLibRecord;

// Serves as both the frame count and the sample rate of the generated loop: 22050 frames at 22050
// Hz last one second.
constexpr int32_t TestRate = 22050;

// The entry must lie in 0 to PlaylistSize - 1, since nothing here checks it. The path has no
// "Sounds\" prefix; Start adds that for the archive.
std::string EntryPath(int32_t entry) {
    return MusicPlaylist()[static_cast<size_t>(entry)].Path;
}

// The getters read the public fields directly, so a test changes a field and the next update sees
// it. The defaults describe a level that is running, outside a match.
class FakeMusicFacts : public TMusicFacts {
public:
    bool InMatch() const override { return Match; }
    bool WaitingForLoad() const override { return Waiting; }
    int32_t LevelTick() const override { return Tick; }
    int32_t LevelCountdown() const override { return Countdown; }
    std::string LevelName() const override { return Name; }

    bool Match = false;
    bool Waiting = false;
    // Well past the tick of 10 at which the gate test lets match music run, so a test only has to
    // set Match.
    int32_t Tick = 100;
    int32_t Countdown = 0;
    std::string Name = "MED1";
};

class MusicTest : public testing::Test {
protected:
    // Also called by hand from the table test, so it sets up everything a case relies on. The
    // "user" folder is created before TSetup receives its path.
    void SetUp() override {
        ASSERT_FALSE(Folder.Path().empty());
        std::filesystem::create_directories(Folder.Path() / "user");
        Settings = std::make_unique<TSetup>((Folder.Path() / "user").string(), Displays);
        wx::Setup = Settings.get();
        Settings->SoundsOn = true;
        Settings->MasterVolume = 100;
        Settings->MusicVolume = 80;
        Settings->SoundTrack = 0;
        // This state is global and outlives a test. Without the reset, the playlist position and
        // the pending first choice would carry over from the test before.
        MusicState = TMusicState{};
        MusicFacts = &Facts;
    }
    // The globals are raw pointers into objects the fixture owns, so each is cleared before its
    // owner is reset. The sleep hook goes first because the fade tests' lambdas capture their
    // locals by reference, and those are gone by now.
    void TearDown() override {
        MusicFadeSleep = nullptr;
        MusicFacts = nullptr;
        SoundMan = nullptr;
        Man.reset();
        MassFile = nullptr;
        Archives.reset();
        wx::Setup = nullptr;
        MusicState = TMusicState{};
    }

    // An archive with the given playlist entries as one-second loops listed in the library, and the
    // manager over the offline mixer.
    void Start(const std::set<int32_t>& entries) {
        datagen::ArchiveWriter writer;
        std::vector<SampleLibRecord> records;
        // One encoded loop serves all entries, so tests tell tracks apart by path and not by
        // sound.
        const std::vector<uint8_t> loop =
            datagen::WriteOggVorbis(datagen::SinePcm(TestRate, 1, TestRate, 440.0, 12000.0), 1, TestRate);
        for (const int32_t entry : entries) {
            SampleLibRecord record;
            record.Path = EntryPath(entry);
            record.Params.InnerRadius = 1000.0f;
            record.Params.OuterRadius = 4000.0f;
            records.push_back(record);
            // The archive name carries the "Sounds\" prefix while the library record keeps the
            // bare path, which is the form Playing and EntryPath compare.
            ASSERT_TRUE(writer.AddFile("Sounds\\" + record.Path, loop));
        }
        ASSERT_TRUE(writer.AddFile("Sounds\\Wobbix.SoundLib", datagen::WriteSampleLib(records)));
        ASSERT_TRUE(writer.WriteTo((Folder.Path() / datagen::ArchiveFileName(1)).string()));
        Archives = std::make_unique<TMassFile>(Folder.Path().string() + "/");
        MassFile = Archives.get();
        Man =
            std::make_unique<TSoundMan>(Archives->DataRoot(), std::make_unique<TAudioDevice>(TAudioDevice::Offline()));
        SoundMan = Man.get();
    }

    std::set<int32_t> AllEntries() const {
        std::set<int32_t> all;
        for (int32_t entry = 0; entry < PlaylistSize; ++entry) {
            all.insert(entry);
        }
        return all;
    }

    void Update() { Man->Update(TMyPoint{0.0f, 0.0f}, 1); }

    // An empty string stands for no music object, no sample, or a stopped one. Tests that must
    // tell a kept stopped object from a replaced one compare Man->Music->Id instead.
    std::string Playing() const {
        if (Man->Music == nullptr || Man->Music->Sample == nullptr || !Man->Music->IsPlaying()) {
            return "";
        }
        return Man->Music->Sample->Path;
    }

    // The peak of the next frames mixed.
    int32_t MixPeak(int32_t frames) {
        // Two values per frame, for stereo output: 2048 frames need 4096 values.
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        EXPECT_TRUE(Man->Device()->Mix(out.data(), frames));
        int32_t peak = 0;
        for (const int16_t value : out) {
            peak = std::max(peak, std::abs(static_cast<int32_t>(value)));
        }
        return peak;
    }

    // Declared first so that it is destroyed last, after the settings, archives and manager that
    // were built over its path.
    test::TempFolder Folder{"music"};
    FakeDisplayEnumerator Displays;
    std::unique_ptr<TSetup> Settings;
    std::unique_ptr<TMassFile> Archives;
    std::unique_ptr<TSoundMan> Man;
    FakeMusicFacts Facts;
};

TEST_F(MusicTest, ThePlaylistHasTheMenuTrackFirstAndAlternatingStylesAndTheDemoDataHoldsEveryTrack) {
    const auto& playlist = MusicPlaylist();
    EXPECT_EQ(std::string(playlist[0].Path), MenuMusicTrack);
    EXPECT_EQ(std::string(playlist[1].Path), "Music\\wx01.ogg");
    EXPECT_EQ(std::string(playlist[19].Path), "Music\\wx10.ogg");
    EXPECT_EQ(TutorialMusicTrack(), std::string(playlist[4].Path));
    std::set<std::string> distinct;
    for (int32_t entry = 0; entry < PlaylistSize; ++entry) {
        EXPECT_EQ(playlist[static_cast<size_t>(entry)].Style, entry % 2 == 0 ? 1 : 2) << entry;
        distinct.insert(playlist[static_cast<size_t>(entry)].Path);
    }
    // A repeated path would collapse in the set and make it smaller than the playlist.
    EXPECT_EQ(distinct.size(), static_cast<size_t>(PlaylistSize));
    const std::vector<std::string> demo = datagen::DemoMusicTracks();
    ASSERT_EQ(demo.size(), static_cast<size_t>(PlaylistSize));
    for (int32_t entry = 0; entry < PlaylistSize; ++entry) {
        EXPECT_EQ(demo[static_cast<size_t>(entry)], EntryPath(entry));
    }
}

// Soundtrack is the style filter, with 0 taking either style. Present lists the entries that get a
// file, and Expected holds the results of successive choices from a fresh state.
struct ChoiceCase {
    const char* Name;
    int32_t Soundtrack;
    std::set<int32_t> Present;
    std::vector<int32_t> Expected;
};

TEST_F(MusicTest, ChoosingTheNextTrackFollowsThePlaylistTheFilterAndTheFilesThatExist) {
    // In the first row the filter is 2, yet entry 0 comes first; then the odd entries 1 and 3
    // follow, and the search wraps to 1. In the fifth row only entry 1 exists and fails filter 1,
    // so entry 0 is returned each time although it has no file.
    const std::vector<ChoiceCase> cases = {
        {"the first choice is the menu track whatever the filter", 2, {0, 1, 3}, {0, 1, 3, 1}},
        {"any style takes every present entry in turn and wraps", 0, {0, 1, 2, 18, 19}, {0, 1, 2, 18, 19, 0, 1}},
        {"style 1 takes the even entries", 1, AllEntries(), {0, 2, 4, 6}},
        {"style 2 with only wx03 present chooses it every time", 2, {0, 5}, {0, 5, 5, 5}},
        {"no qualifying file brings the position back round", 1, {1}, {0, 0, 0}},
        {"missing files are skipped", 0, {7}, {0, 7, 7}},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The framework runs this pair once per test, not per case. Tearing down first releases
        // the previous archive before Start writes the same file name again, and the fresh state
        // makes the first choice pending once more.
        TearDown();
        SetUp();
        // Must follow SetUp, which puts the filter back to 0.
        Settings->SoundTrack = c.Soundtrack;
        Start(c.Present);
        for (size_t i = 0; i < c.Expected.size(); ++i) {
            EXPECT_EQ(Man->ChooseNextTrack(), EntryPath(c.Expected[i])) << "choice " << i;
        }
    }
}

TEST_F(MusicTest, TheMenuTrackStartsAtTheFirstUpdateAndAPlayingPlaylistTrackIsKeptInAMatch) {
    Start(AllEntries());
    EXPECT_EQ(Playing(), "");
    Update();
    EXPECT_EQ(Playing(), MenuMusicTrack);

    // The menus never choose, so in a match the first choice is still the menu track: stopped by the level,
    // it is kept and stays silent until a switch; then the playlist runs.
    Facts.Match = true;
    Man->Music->Stop();
    Update();
    EXPECT_EQ(Playing(), "");
    EXPECT_FALSE(MusicState.FirstChoicePending);
    Man->NextMusicTrack();
    EXPECT_EQ(Playing(), EntryPath(1));
    // The position is compared as well as the path, to show that the five updates made no choice
    // at all.
    const int32_t position = MusicState.PlaylistPosition;
    for (int32_t i = 0; i < 5; ++i) {
        Update();
    }
    EXPECT_EQ(Playing(), EntryPath(1));
    EXPECT_EQ(MusicState.PlaylistPosition, position) << "a playing playlist track is not chosen again";

    // Stopped in a match (a level transition), the next update starts the next playlist track.
    Man->Music->Stop();
    Update();
    EXPECT_EQ(Playing(), EntryPath(2));
}

TEST_F(MusicTest, AChangeOfTrackReplacesTheMusicObjectAndReleasesTheOldSample) {
    Start(AllEntries());
    Update();
    // The pointer is held across both switches so that the old sample's Loaded flag can be read
    // after its track has been replaced.
    TMySample* menu = Man->FindSample(MenuMusicTrack);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->Loaded);
    // The first choice is the menu track again: a new object, not a rewound one.
    const int32_t menuId = Man->Music->Id;
    Man->NextMusicTrack();
    EXPECT_EQ(Playing(), MenuMusicTrack);
    EXPECT_NE(Man->Music->Id, menuId);
    Man->NextMusicTrack();
    EXPECT_EQ(Playing(), EntryPath(1));
    EXPECT_FALSE(menu->Loaded);
    EXPECT_TRUE(Man->FindSample(EntryPath(1))->Loaded);
    EXPECT_TRUE(Man->Music->IsMusic);
    EXPECT_EQ(Man->Music->Params.Loop, 1);
    EXPECT_EQ(Man->Music->TrackedPosition, &Man->MainListener);
}

TEST_F(MusicTest, WithTheMusicVolumeAtZeroTheMusicStopsAndNoTrackChanges) {
    Start(AllEntries());
    Update();
    ASSERT_EQ(Playing(), MenuMusicTrack);
    Settings->MusicVolume = 0;
    const int32_t id = Man->Music->Id;
    Update();
    EXPECT_EQ(Playing(), "");
    Man->NextMusicTrack();
    EXPECT_EQ(Man->Music->Id, id) << "with the volume at 0 the stopped object is kept";
    Man->PlayTutorialMusic();
    EXPECT_EQ(Man->Music->Id, id);

    // Raised again in the menus, the stopped menu track stays silent until a switch.
    Settings->MusicVolume = 60;
    Update();
    EXPECT_EQ(Playing(), "");
    Man->NextMusicTrack();
    EXPECT_NE(Playing(), "");

    // In a match the next update after raising the volume starts the next playlist track.
    Facts.Match = true;
    Man->NextMusicTrack();
    const std::string before = Playing();
    // The update at volume 0 is what stops the track. Without it the track would still be playing
    // when the volume returns, and would be kept rather than replaced.
    Settings->MusicVolume = 0;
    Update();
    Settings->MusicVolume = 60;
    Update();
    EXPECT_NE(Playing(), "");
    EXPECT_NE(Playing(), before);
}

TEST_F(MusicTest, InAMatchTheMusicWaitsForTheLevelToRunAndTheCountdownToEnd) {
    Start(AllEntries());
    Facts.Match = true;
    struct Gate {
        int32_t Tick;
        bool Waiting;
        int32_t Countdown;
        bool Runs;
    };
    // Tick 9 holds the music back and tick 10 lets it run. Waiting for a load lets it run even at
    // tick 0, but a countdown above 0 blocks it in either case.
    const std::vector<Gate> gates = {
        {9, false, 0, false}, {10, false, 0, true}, {0, true, 0, true}, {50, false, 1, false}, {50, true, 3, false}};
    for (const Gate& gate : gates) {
        SCOPED_TRACE(testing::Message() << "tick " << gate.Tick << " waiting " << gate.Waiting << " countdown "
                                        << gate.Countdown);
        Facts.Tick = gate.Tick;
        Facts.Waiting = gate.Waiting;
        Facts.Countdown = gate.Countdown;
        // A music step that runs sets the volume factor.
        Man->Music->VolumeFactor = 7.0f;
        Update();
        EXPECT_EQ(Man->Music->VolumeFactor != 7.0f, gate.Runs);
    }
}

TEST_F(MusicTest, TheTutorialTrackPlaysAtThirtyFivePercentOnTheTutorialLevels) {
    Start(AllEntries());
    Facts.Name = "TUTORIAL";
    Man->PlayTutorialMusic();
    EXPECT_EQ(Playing(), TutorialMusicTrack());
    EXPECT_FALSE(MusicState.FirstChoicePending);
    Update();
    // 80 * 0.5 / 100 is 0.4, and 35 percent of that is 0.14.
    EXPECT_FLOAT_EQ(Man->Music->VolumeFactor, 80.0f * 0.5f / 100.0f * 0.35f);
    Facts.Name = "tutorial done...";
    Update();
    EXPECT_FLOAT_EQ(Man->Music->VolumeFactor, 80.0f * 0.5f / 100.0f * 0.35f);
    // The level name is matched with its case: this spelling is not a tutorial level, so the
    // factor returns to the full 0.4.
    Facts.Name = "Tutorial";
    Update();
    EXPECT_FLOAT_EQ(Man->Music->VolumeFactor, 80.0f * 0.5f / 100.0f);
}

TEST_F(MusicTest, TheFadeStepsTheVolumeDownWhileItSleepsThenStopsAndRestoresTheSetting) {
    Start(AllEntries());
    Update();
    ASSERT_EQ(Playing(), MenuMusicTrack);
    // These frames are thrown away, so the reference peak comes from a track already under way.
    MixPeak(4096);
    const int32_t fullPeak = MixPeak(2048);
    ASSERT_GT(fullPeak, 0);

    struct Sleep {
        int32_t Milliseconds;
        int32_t Setting;
        int32_t BufferVolume;
        int32_t Peak;
    };
    std::vector<Sleep> sleeps;
    // The hook runs inside FadeOutMusic, once per step. The braces evaluate left to right, so the
    // setting and buffer volume are read before MixPeak mixes the frames heard at that step.
    MusicFadeSleep = [&](int32_t ms) {
        // What the mixer plays while the main thread waits.
        sleeps.push_back({ms, Settings->MusicVolume, Man->Music->Buffer->GetVolume(), MixPeak(2048)});
    };
    Man->FadeOutMusic(1000);

    // The fade makes 19 waits of a twentieth of the requested time: 1000 / 20 is 50 ms, 950 ms in
    // all.
    ASSERT_EQ(sleeps.size(), 19u);
    for (size_t i = 0; i < sleeps.size(); ++i) {
        // Counts down from 19 to 1. The setting goes from 80 through 80 * 18 / 19 = 75 to 80 / 19
        // = 4, with integer division dropping the fraction.
        const int32_t n = 19 - static_cast<int32_t>(i);
        SCOPED_TRACE(testing::Message() << "step " << n);
        EXPECT_EQ(sleeps[i].Milliseconds, 50);
        EXPECT_EQ(sleeps[i].Setting, 80 * n / 19);
        // Uses the truncated setting, as the fade does; dividing in floating point would give
        // 75.79 instead of 75 at the second step and a different gain.
        const double factor = static_cast<double>(80 * n / 19) * 0.5 / 100.0;
        EXPECT_EQ(sleeps[i].BufferVolume, static_cast<int32_t>(std::lround(VolumeToGain(factor))));
        if (i > 0) {
            // Equal neighbours are allowed, since the gain is rounded to a whole number.
            EXPECT_LE(sleeps[i].BufferVolume, sleeps[i - 1].BufferVolume);
        }
    }
    // Checks the mixed sound itself, so lowering the setting without reaching the mixer would fail
    // here.
    EXPECT_GT(sleeps.front().Peak, 4 * sleeps.back().Peak);
    EXPECT_EQ(Playing(), "");
    EXPECT_EQ(Settings->MusicVolume, 80);
    EXPECT_EQ(MixPeak(2048), 0);
}

TEST_F(MusicTest, AFadeWithoutMusicOrDeviceOnlyWaitsAndKeepsTheSetting) {
    // The archive holds a library without records, so there is no track to play.
    Start({});
    int32_t slept = 0;
    MusicFadeSleep = [&](int32_t ms) { slept += ms; };
    Man->FadeOutMusic(300);
    // 300 / 20 is 15 ms, waited 19 times: 285 ms in all. The waits take place even though there is
    // nothing to fade.
    EXPECT_EQ(slept, 19 * 15);
    EXPECT_EQ(Settings->MusicVolume, 80);
    EXPECT_EQ(Playing(), "");
}

} // namespace
} // namespace wx
