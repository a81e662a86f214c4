/*
 * Covers the sound system in three layers: the formulas for volume, pan, pitch and frequency, the
 * reader of the sample library, and the manager that lends sample buffers to sounds. The manager
 * tests write a library and Ogg files into a temporary archive, open it through the global
 * MassFile and play on an offline mixer, so time moves only when a test mixes frames. Sounds
 * borrow buffers from their sample and usually return them at the next Update after they end.
 * Several globals are shared, so the fixture sets and clears them in a fixed order.
 */
#include "media/sounds.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "core/setup.h"
#include "datagen/archive_writer.h"
#include "datagen/ogg_writer.h"
#include "datagen/sample_lib_writer.h"
#include "media/level_media.h"
#include "platform/audio.h"
#include "platform/displays.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

using datagen::SampleLibRecord;

// The sample rate of the test samples: half the mixer's, so that a pitch can be read off the buffer.
constexpr int32_t TestRate = 22050;

// The length is in frames, which do not depend on the channel count: TestRate / 2 is half a second
// in mono as in stereo.
std::vector<uint8_t> SineOgg(int64_t frames, int32_t channels = 1) {
    return datagen::WriteOggVorbis(datagen::SinePcm(frames, channels, TestRate, 441.0, 12000.0), channels, TestRate);
}

// Fields not named here keep the record's defaults, including the inner radius of 150 and outer
// radius of 600 that later tests count on.
SampleLibRecord Entry(const std::string& path, int32_t cacheCount = 0) {
    SampleLibRecord record;
    record.Path = path;
    record.CacheCount = cacheCount;
    return record;
}

// ---- Pure functions ----

TEST(SoundMaths, GainIsSixDecibelsPerDoublingHeldToSilenceAndFullVolume) {
    // The gain follows 602 × log2(x), in hundredths of a decibel: 0.25 is two halvings, so -1204.
    // Factors above 1 do not amplify. For 1e-9 the formula gives about -18000, which is held to
    // -10000. Zero, negative and NaN inputs have no usable logarithm and count as silence.
    const struct {
        double X;
        double Gain;
    } cases[] = {
        {1.0, 0.0},      {0.5, -602.0},    {0.25, -1204.0},  {2.0, 0.0},
        {0.0, -10000.0}, {-1.0, -10000.0}, {1e-9, -10000.0}, {std::numeric_limits<double>::quiet_NaN(), -10000.0}};
    for (const auto& c : cases) {
        EXPECT_NEAR(VolumeToGain(c.X), c.Gain, 1e-6) << c.X;
    }
}

TEST(SoundMaths, FalloffFadesLinearlyAndHalvesForEveryFurtherInnerRadius) {
    // At distance 450 the linear part is 1 - 300/450 = 1/3, and the two further inner radii
    // quarter it. With equal radii there is no distance to fade over, so the result can only be 1
    // or 0.
    const struct {
        float D, Inner, Outer, Factor;
    } cases[] = {
        {150.0f, 150.0f, 600.0f, 1.0f},        // exactly at the inner radius: full volume
        {300.0f, 150.0f, 600.0f, 1.0f / 3.0f}, // (1 - 150/450) × 2^-1
        {450.0f, 150.0f, 600.0f, (1.0f / 3.0f) * 0.25f},
        {600.0f, 150.0f, 600.0f, 0.0f},
        {5000.0f, 150.0f, 600.0f, 0.0f},
        {200.0f, 200.0f, 200.0f, 1.0f}, // equal radii: full up to the radius
        {200.5f, 200.0f, 200.0f, 0.0f}, // and silent beyond it
        {0.5f, 0.0f, 1.0f, 0.5f},       // an inner radius below 1 counts as 1 for the halving
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(TSoundMan::DistanceFalloff(c.D, c.Inner, c.Outer), c.Factor, 1e-6f) << c.D;
    }
}

TEST(SoundMaths, PanOfFarOneShotsAndLoopsAndCentredNearbySources) {
    // Pan is in the same units as the gain and positive to the right. Up to the inner radius it is
    // 0. For a very distant one-shot the gain approaches 0.3, and 602 × log2(1 / 0.3) is 1045.6,
    // cut to 1045. Loops go further, to 1999, which matches a gain of about 0.1.
    const struct {
        bool Loop;
        float Inner, Dx;
        int32_t Pan;
    } cases[] = {
        {false, 150.0f, 1.0f, 0},     {false, 150.0f, -1.0f, 0},     {false, 150.0f, 150.0f, 0},
        {false, 150.0f, 1e7f, 1045},  {false, 150.0f, -1e7f, -1045}, {true, 150.0f, 1.0f, 0},
        {true, 150.0f, 1e7f, 1999},   {true, 150.0f, -1e7f, -1999},  {true, 400.0f, 100.0f, 0},
        {false, 150.0f, 300.0f, 374}, // two inner radii away: the gain of 0.5 × 0.7 + 0.3, to the right
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.Loop ? LoopPan(c.Inner, c.Dx) : OneShotPan(c.Inner, c.Dx), c.Pan) << c.Loop << " " << c.Dx;
    }
}

TEST(SoundMaths, PitchByDistanceRunsFromNearToFar) {
    TSampleParams params;
    // The pitch runs in a straight line between the radii: 200 is halfway from 100 to 300, so 120
    // and 80 give 100. Closer than the inner radius or beyond the outer one it stays at the end
    // value.
    params.InnerRadius = 100.0f;
    params.OuterRadius = 300.0f;
    params.NearPitch = 120.0f;
    params.FarPitch = 80.0f;
    EXPECT_FLOAT_EQ(TSoundMan::PitchByDistance(params, 50.0f), 120.0f);
    EXPECT_FLOAT_EQ(TSoundMan::PitchByDistance(params, 200.0f), 100.0f);
    EXPECT_FLOAT_EQ(TSoundMan::PitchByDistance(params, 300.0f), 80.0f);
    EXPECT_FLOAT_EQ(TSoundMan::PitchByDistance(params, 301.0f), 80.0f);
}

TEST(SoundMaths, FrequenciesAreRoundedAndHeldToTheMixersRange) {
    // Halves go to the even neighbour, so 22050.5 becomes 22050 but 22051.5 becomes 22052. NaN
    // must end at the lower limit, because converting it to an integer directly is undefined.
    EXPECT_EQ(ClampedFrequency(50.0), 100);
    EXPECT_EQ(ClampedFrequency(300000.0), 200000);
    EXPECT_EQ(ClampedFrequency(22050.5), 22050);
    EXPECT_EQ(ClampedFrequency(22051.5), 22052);
    EXPECT_EQ(ClampedFrequency(std::numeric_limits<double>::quiet_NaN()), 100);
}

TEST(SoundMaths, FlickerTableHoldsEasedRampsBetweenRandomFactorsEndingOnOne) {
    const auto& table = FlickerTable();
    // The first ramp starts at 1; the last one runs towards 1 over the rest of the table.
    EXPECT_EQ(table[0], 1.0f);
    // The last entry is only near 1 because the final ramp is still running towards it when the
    // table ends.
    EXPECT_NEAR(table[FlickerTableSize - 1], 1.0f, 0.002f);
    for (float factor : table) {
        ASSERT_GE(factor, 0.875f);
        ASSERT_LE(factor, 1.125f);
    }
    // Golden values: the table is the same on every machine, and pitches of every peer follow it.
    const std::map<int32_t, float> golden = {
        {0, 1.0f},           {97, 0.963265836f},  {194, 0.913019061f}, {291, 0.989767492f},
        {388, 0.930007815f}, {485, 0.963186204f}, {582, 0.885086238f}, {679, 1.02307928f},
        {776, 0.989514291f}, {873, 0.992480516f}, {970, 1.10453522f},  {1023, 1.00069177f},
    };
    // The comparison is exact, not within a tolerance, since a difference in the last bit would
    // already let pitches differ between machines. Nine digits are enough to print a float without
    // loss, so a failing value can be read off the output.
    for (const auto& [index, value] : golden) {
        EXPECT_EQ(table[static_cast<size_t>(index)], value)
            << std::setprecision(9) << index << " " << table[static_cast<size_t>(index)];
    }
    // Building it does not touch the simulation's generator.
    const uint32_t seed = CurrentRandom().RandSeed;
    FlickerTable();
    EXPECT_EQ(CurrentRandom().RandSeed, seed);
}

// ---- The sample library file ----

// A manager without archive set or device, as owner of samples read from memory.
class SampleLibraryTest : public testing::Test {
protected:
    void SetUp() override { Man = std::make_unique<TSoundMan>("", nullptr); }
    void TearDown() override { Man.reset(); }

    // Reads into the manager's own list, so the lookups of Man see the result. The tests call it
    // repeatedly on one manager.
    bool Read(const std::vector<uint8_t>& bytes) {
        TMassFileStream stream("Sounds\\Wobbix.SoundLib", bytes);
        return ReadSampleLibrary(stream, *Man, Man->Samples);
    }

    std::unique_ptr<TSoundMan> Man;
};

TEST_F(SampleLibraryTest, BothEntryLayoutsReadWithTheirParametersCacheCountsAndSpeedFlags) {
    // The numbers differ from field to field, so two values read in the wrong order would show.
    // FixedPitch is the reverse of FollowsSpeed in the loaded sample.
    SampleLibRecord current = Entry("Pinks\\saw2.ogg", 3);
    current.Params = {20.0f, 800.0f, 75, 110.0f, 90.0f, 130.0f, 12.5f, true, true};
    current.FixedPitch = true;
    // This record asks for 7 cache buffers, which its layout has no room for, so 0 is expected
    // after reading.
    SampleLibRecord old = Entry("Music\\wx01.ogg", 7);
    old.OldLayout = true;
    old.Params.Volume = 40;
    ASSERT_TRUE(Read(datagen::WriteSampleLib({current, old, Entry("Boosts\\take.ogg")})));
    ASSERT_EQ(Man->Samples.size(), 3u);

    const TMySample& first = *Man->Samples[0];
    EXPECT_EQ(first.Path, "Pinks\\saw2.ogg");
    // Path keeps its spelling for opening the file, while Key is the upper-case form that lookups
    // compare.
    EXPECT_EQ(first.Key, "PINKS\\SAW2.OGG");
    EXPECT_EQ(first.CacheCount, 3);
    EXPECT_FALSE(first.FollowsSpeed);
    // Reading the library only lists the samples. Their sound data is decoded later, when it is
    // asked for.
    EXPECT_FALSE(first.Loaded);
    EXPECT_EQ(first.Params.InnerRadius, 20.0f);
    EXPECT_EQ(first.Params.OuterRadius, 800.0f);
    EXPECT_EQ(first.Params.Volume, 75);
    EXPECT_EQ(first.Params.Pitch, 110.0f);
    EXPECT_EQ(first.Params.NearPitch, 90.0f);
    EXPECT_EQ(first.Params.FarPitch, 130.0f);
    EXPECT_EQ(first.Params.Depth, 12.5f);
    EXPECT_EQ(first.Params.Loop, 1);
    EXPECT_EQ(first.Params.Flicker, 1);

    // The old layout has no cache count and always follows the speed factor.
    const TMySample& second = *Man->Samples[1];
    EXPECT_EQ(second.Path, "Music\\wx01.ogg");
    EXPECT_EQ(second.CacheCount, 0);
    EXPECT_TRUE(second.FollowsSpeed);
    EXPECT_EQ(second.Params.Volume, 40);
    EXPECT_EQ(second.Index, 1);
    EXPECT_TRUE(Man->Samples[2]->FollowsSpeed);
}

TEST_F(SampleLibraryTest, LookupsCompareUpperCaseAndTheLaterOfTwoEqualPathsWins) {
    ASSERT_TRUE(
        Read(datagen::WriteSampleLib({Entry("Pinks\\Saw2.ogg"), Entry("Other.ogg"), Entry("PINKS\\saw2.OGG")})));
    // Entries 0 and 2 have the same key, and the later one must be found. Both remain in the list,
    // so indexes still match the positions in the file.
    EXPECT_EQ(Man->FindSample("pinks\\SAW2.ogg"), Man->Samples[2].get());
    EXPECT_EQ(Man->SampleIndexByName("other.OGG"), 1);
    EXPECT_EQ(Man->SampleIndexByName("missing.ogg"), -1);
    EXPECT_EQ(Man->FindSample(""), nullptr);
}

TEST_F(SampleLibraryTest, DamagedFilesGiveNoSamplesAndHugeCacheCountsAreHeld) {
    SampleLibRecord current = Entry("Pinks\\saw2.ogg", 2);
    SampleLibRecord old = Entry("Old.ogg");
    old.OldLayout = true;
    const std::vector<uint8_t> valid = datagen::WriteSampleLib({current, old});
    // Starting from a successful read makes the checks below prove that a failed read also clears
    // what an earlier one left behind.
    ASSERT_TRUE(Read(valid));
    // Cutting at each byte position leaves no partly read library: two entries are expected or
    // none, even if the first one was still complete.
    for (size_t cut = 0; cut < valid.size(); ++cut) {
        const std::vector<uint8_t> part(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(Read(part)) << cut;
        EXPECT_TRUE(Man->Samples.empty()) << cut;
    }
    for (int32_t count : {-1, 3, 1000000, std::numeric_limits<int32_t>::max()}) {
        std::vector<uint8_t> damaged = valid;
        // The first 4 bytes hold the number of entries. The file has two, so a count of 3 runs off
        // its end, while the huge counts must not lead to a huge reservation.
        std::memcpy(damaged.data(), &count, 4);
        EXPECT_FALSE(Read(damaged)) << count;
        EXPECT_TRUE(Man->Samples.empty()) << count;
    }
    // An old-layout path length past the end of the file.
    std::vector<uint8_t> longPath = datagen::WriteSampleLib({old});
    // The old entry is alone in the file, so its data begins right behind the 4-byte count. These
    // two bytes, low byte first, make 32767.
    longPath[4] = 0xFF;
    longPath[5] = 0x7F;
    EXPECT_FALSE(Read(longPath));

    // Bad cache counts do not make the file invalid; they are held to the range from 0 to
    // MaxCacheBuffers.
    SampleLibRecord greedy = Entry("Greedy.ogg", std::numeric_limits<int32_t>::max());
    SampleLibRecord negative = Entry("Negative.ogg", -5);
    ASSERT_TRUE(Read(datagen::WriteSampleLib({greedy, negative})));
    EXPECT_EQ(Man->Samples[0]->CacheCount, MaxCacheBuffers);
    EXPECT_EQ(Man->Samples[1]->CacheCount, 0);
}

// ---- The manager on the offline mixer ----

class TestLevel : public TLevelMedia {};

// An archive set with a sample library in a temporary data root, the settings of the program, and a
// manager on an offline mixer.
class SoundManTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Folder.Path().empty());
        // Settings and archives get separate folders, so files written by one cannot be found by
        // the other.
        std::filesystem::create_directories(Folder.Path() / "user");
        std::filesystem::create_directories(Folder.Path() / "data");
        FakeDisplayEnumerator::Display display;
        display.Bounds = DisplayBounds{0, 0, 1024, 768};
        display.Desktop = DisplayMode{1024, 768, 32, 60};
        display.Modes = {DisplayMode{1024, 768, 32, 60}};
        display.Name = "display-0";
        display.Primary = true;
        Displays.Displays = {display};
        // The settings are given a fake display list with one mode, so the test does not depend on
        // the monitors of the machine.
        Settings = std::make_unique<TSetup>((Folder.Path() / "user").string(), Displays);
        Settings->SoundsOn = true;
        Settings->MasterVolume = 100;
        // The music stays out of the way of the sounds under test.
        Settings->MusicVolume = 0;
        // The wx:: prefix is needed, because inside a fixture plain Setup finds a member that the
        // test base class declares under that name.
        wx::Setup = Settings.get();
        SoundSpeedFactor = 1.0f;
    }
    void TearDown() override {
        // The manager goes first, while the archives and settings it works with still exist. The
        // two globals are then cleared before the objects they point to are destroyed.
        Man.reset();
        MassFile = nullptr;
        Archives.reset();
        wx::Setup = nullptr;
        Settings.reset();
        SoundSpeedFactor = 1.0f;
    }

    // Writes the library and the sound files (paths below "Sounds\") into an archive and opens it.
    void MakeData(const std::vector<SampleLibRecord>& records,
                  const std::map<std::string, std::vector<uint8_t>>& files) {
        // Must run before StartManager, since the manager needs the library from the archive set
        // through MassFile. An assertion failing in here ends only this helper, not the calling
        // test.
        datagen::ArchiveWriter writer;
        ASSERT_TRUE(writer.AddFile("Sounds\\Wobbix.SoundLib", datagen::WriteSampleLib(records)));
        for (const auto& [path, bytes] : files) {
            ASSERT_TRUE(writer.AddFile("Sounds\\" + path, bytes)) << path;
        }
        ASSERT_TRUE(writer.WriteTo((Folder.Path() / "data" / datagen::ArchiveFileName(1)).string()));
        Archives = std::make_unique<TMassFile>(DataRoot());
        MassFile = Archives.get();
    }

    std::string DataRoot() const { return (Folder.Path() / "data").string() + "/"; }

    void StartManager(bool withDevice = true) {
        std::unique_ptr<TAudioDevice> device;
        // Without a device the manager gets a null pointer, which stands for a machine that has no
        // sound output.
        if (withDevice) {
            device = std::make_unique<TAudioDevice>(TAudioDevice::Offline());
        }
        Man = std::make_unique<TSoundMan>(DataRoot(), std::move(device));
    }

    // One sample "Pinks\tone.ogg" (inner 150, outer 600) with the given cache count, and the manager.
    void StartWithTone(int32_t cacheCount = 0, int64_t frames = TestRate / 2) {
        // A sample has one main buffer besides its cache buffers, so a cache count of n allows n +
        // 1 sounds at the same time. The default length of TestRate / 2 frames lasts half a
        // second.
        SampleLibRecord record = Entry("Pinks\\tone.ogg", cacheCount);
        MakeData({record}, {{"Pinks\\tone.ogg", SineOgg(frames)}});
        StartManager();
    }

    // Mixes frames output frames; true when any of them is not silent.
    bool MixHeard(int32_t frames) {
        // The output is stereo, two values per frame. The whole span is mixed before the search,
        // so the call also moves time forward by that many frames, which some tests use without
        // looking at the result.
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        EXPECT_TRUE(Man->Device()->Mix(out.data(), frames));
        for (int16_t value : out) {
            if (value != 0) {
                return true;
            }
        }
        return false;
    }

    // Members are destroyed in reverse order, so the folder is declared first to outlast the
    // archive opened inside it, and the displays outlast the settings built on them.
    test::TempFolder Folder{"sounds"};
    FakeDisplayEnumerator Displays;
    std::unique_ptr<TSetup> Settings;
    std::unique_ptr<TMassFile> Archives;
    std::unique_ptr<TSoundMan> Man;
};

TEST_F(SoundManTest, ASampleWrittenIntoTheArchiveDecodesAndPlaysUntilItEnds) {
    SampleLibRecord stereo = Entry("Music\\wx01.ogg");
    MakeData({Entry("Pinks\\tone.ogg"), stereo},
             {{"Pinks\\tone.ogg", SineOgg(TestRate / 2)}, {"Music\\wx01.ogg", SineOgg(TestRate / 4, 2)}});
    StartManager();
    // The spelling differs in case from the library entry and must still find it.
    Man->LoadSampleByName("music\\WX01.ogg");
    const TMySample& music = *Man->FindSample("Music\\wx01.ogg");
    ASSERT_TRUE(music.Loaded);
    EXPECT_EQ(music.Channels, 2);
    EXPECT_EQ(music.Rate, TestRate);
    // Frames count once for both channels, so the stereo file also reports TestRate / 4.
    EXPECT_EQ(music.Frames, TestRate / 4);

    TMySound* sound = Man->NewSoundByName("Pinks\\tone.ogg");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->Sample->Frames, TestRate / 2);
    sound->Play();
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_TRUE(MixHeard(1000));
    // The id is kept because the update below destroys the sound, after which the pointer may no
    // longer be used. Looking up a stale id simply gives null.
    const int32_t id = sound->Id;
    Man->Update({0.0f, 0.0f}, 1);
    EXPECT_EQ(Man->FindSound(id), sound);
    // Half a second of a 22050 Hz sample at its own rate is half a second of output.
    MixHeard(AudioOutputRate / 2);
    // A finished sound is only noticed by Update. Until then it stays in the list and holds its
    // buffer.
    Man->Update({0.0f, 0.0f}, 1);
    EXPECT_EQ(Man->FindSound(id), nullptr);
    EXPECT_TRUE(Man->FindSample("Pinks\\tone.ogg")->MainBufferFree);
}

TEST_F(SoundManTest, CacheBuffersAreLentUpToTheirCountAndAFurtherSoundIsRefused) {
    StartWithTone(3);
    std::vector<int32_t> ids;
    // Three cache buffers and the main buffer serve four sounds. They are taken when the sound is
    // made, so the fifth is refused although none has been played.
    for (int32_t i = 0; i < 4; ++i) {
        ids.push_back(Man->NewSoundIdByName("Pinks\\tone.ogg"));
        EXPECT_NE(ids.back(), 0) << i;
    }
    EXPECT_EQ(Man->NewSoundByName("Pinks\\tone.ogg"), nullptr);
    EXPECT_EQ(Man->OneShots.size(), 4u);
    // Freeing one gives its buffer back for the next.
    EXPECT_TRUE(Man->FreeSound(ids[2]));
    EXPECT_NE(Man->NewSoundByName("Pinks\\tone.ogg"), nullptr);
    EXPECT_EQ(Man->NewSoundByName("Pinks\\tone.ogg"), nullptr);

    // A cache buffer that could not be made is never lent.
    TMySample& sample = *Man->FindSample("Pinks\\tone.ogg");
    // These sounds belong to no level, so FreeLevelSounds leaves them and clearing the list
    // destroys them. Either way their buffers return to the sample before it is changed.
    Man->FreeLevelSounds();
    Man->OneShots.clear();
    // Imitates a cache buffer that could not be created. The main buffer and two cache buffers
    // remain, so three sounds succeed and the fourth is refused.
    sample.CacheBuffers[0].Buffer.reset();
    sample.CacheBuffers[0].Free = false;
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_NE(Man->NewSoundByName("Pinks\\tone.ogg"), nullptr) << i;
    }
    EXPECT_EQ(Man->NewSoundByName("Pinks\\tone.ogg"), nullptr);
}

TEST_F(SoundManTest, ADamagedSampleFailsWithoutRetryUntilItsBuffersAreReleased) {
    std::vector<uint8_t> damaged = SineOgg(TestRate / 4);
    // Leaves the first third of the file as it was and then changes every seventh byte, so the
    // file still begins like a real one.
    for (size_t i = damaged.size() / 3; i < damaged.size(); i += 7) {
        damaged[i] = static_cast<uint8_t>(damaged[i] ^ 0x5A);
    }
    // Three ways to fail: a file that goes bad partway, 300 bytes that share only their first
    // letter with the Ogg signature, and a library entry whose file does not exist.
    MakeData({Entry("Pinks\\bad.ogg"), Entry("Pinks\\garbage.ogg"), Entry("Pinks\\missing.ogg")},
             {{"Pinks\\bad.ogg", damaged}, {"Pinks\\garbage.ogg", std::vector<uint8_t>(300, 0x4F)}});
    StartManager();
    for (const char* name : {"Pinks\\bad.ogg", "Pinks\\garbage.ogg", "Pinks\\missing.ogg"}) {
        EXPECT_EQ(Man->NewSoundByName(name), nullptr) << name;
        // Failed is remembered in the sample, so later requests give up at once instead of reading
        // and decoding the file again.
        EXPECT_TRUE(Man->FindSample(name)->Failed) << name;
        EXPECT_FALSE(Man->FindSample(name)->Loaded) << name;
    }

    // A good file of the same name in a newer archive is not looked at while the sample is failed...
    datagen::ArchiveWriter fix;
    ASSERT_TRUE(fix.AddFile("Sounds\\Pinks\\missing.ogg", SineOgg(TestRate / 4)));
    ASSERT_TRUE(fix.WriteTo((Folder.Path() / "data" / datagen::ArchiveFileName(2)).string()));
    // The archive set now holds the file, so the refusal that follows can only come from the
    // remembered failure.
    ASSERT_TRUE(Archives->AddArchive((Folder.Path() / "data" / datagen::ArchiveFileName(2)).string()));
    EXPECT_EQ(Man->NewSoundByName("Pinks\\missing.ogg"), nullptr);
    // ...until the buffers are released.
    Man->ReleaseSampleBuffers();
    EXPECT_FALSE(Man->FindSample("Pinks\\missing.ogg")->Failed);
    EXPECT_NE(Man->NewSoundByName("Pinks\\missing.ogg"), nullptr);
}

TEST_F(SoundManTest, ASoundThePreUpdateFindsDeadIsNotStartedAndGoesAtTheNextUpdate) {
    StartWithTone();
    TMySound* silent = Man->NewSoundByName("Pinks\\tone.ogg");
    ASSERT_NE(silent, nullptr);
    silent->VolumeFactor = 0.0f;
    // Play runs the distance and volume rules before it starts the buffer. With no volume the
    // sound is dead from the start and never reaches the mixer.
    silent->Play();
    EXPECT_FALSE(silent->IsPlaying());
    EXPECT_FALSE(MixHeard(2000));
    Man->Update({0.0f, 0.0f}, 1);
    EXPECT_TRUE(Man->OneShots.empty());

    // The sample has no cache buffers, so this succeeds only because the update returned the main
    // buffer of the silent sound.
    TMySound* far = Man->NewSoundByName("Pinks\\tone.ogg");
    ASSERT_NE(far, nullptr);
    // The listener is at the origin and the outer radius is 600, so 5000 is far out of range.
    far->Position = {5000.0f, 0.0f};
    far->Play();
    EXPECT_FALSE(far->IsPlaying());
    EXPECT_FALSE(MixHeard(2000));
    Man->Update({0.0f, 0.0f}, 1);
    EXPECT_TRUE(Man->OneShots.empty());
    EXPECT_TRUE(Man->FindSample("Pinks\\tone.ogg")->MainBufferFree);
}

TEST_F(SoundManTest, AStoppedOneShotIsFreedAtTheNextUpdateAndGivesItsBufferBack) {
    StartWithTone();
    TMySound* sound = Man->NewSoundByName("Pinks\\tone.ogg");
    ASSERT_NE(sound, nullptr);
    sound->Play();
    Man->Update({0.0f, 0.0f}, 1);
    // Stopping ends the playback but keeps the buffer, so a new sound is still refused until
    // Update has removed this one. The pointer is not valid after that update.
    sound->Stop();
    EXPECT_EQ(Man->NewSoundByName("Pinks\\tone.ogg"), nullptr);
    Man->Update({0.0f, 0.0f}, 1);
    EXPECT_TRUE(Man->OneShots.empty());
    EXPECT_NE(Man->NewSoundByName("Pinks\\tone.ogg"), nullptr);
}

TEST_F(SoundManTest, ATakenBufferStartsCentredAndALoopThatGotItsBufferBackGetsItsVolumeAgain) {
    StartWithTone(0, TestRate * 2);
    TMySound* right = Man->NewSoundByName("Pinks\\tone.ogg");
    ASSERT_NE(right, nullptr);
    // With no cache buffers, the next sound gets the very same buffer, which must not keep the pan
    // set here.
    right->Position = {400.0f, 0.0f};
    right->Play();
    Man->Update({0.0f, 0.0f}, 1);
    EXPECT_GT(right->Buffer->GetPan(), 0);
    ASSERT_TRUE(Man->FreeSound(right->Id));
    TMySound* next = Man->NewSoundByName("Pinks\\tone.ogg");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Buffer->GetPan(), 0);
    // UnknownSoundValue marks that nothing has been sent to the buffer yet, so the first real
    // volume counts as a change and is sent.
    EXPECT_EQ(next->LastVolume, UnknownSoundValue);
    ASSERT_TRUE(Man->FreeSound(next->Id));

    // A loop two inner radii away plays at a third of full volume.
    TMySound* loop = Man->NewLoopSoundByName("Pinks\\tone.ogg", {300.0f, 0.0f});
    ASSERT_NE(loop, nullptr);
    loop->Play();
    ASSERT_TRUE(loop->IsPlaying());
    // At 300 the falloff is (1 - 150/450) × 0.5 = 1/3, and 602 × log2(1/3) rounds to -954.
    const int32_t third = RoundInt(VolumeToGain(1.0 / 3.0));
    EXPECT_EQ(loop->Buffer->GetVolume(), third);
    // Released buffers are forgotten by the loop; a new buffer starts at full volume, and the loop must
    // send its own again.
    Man->ReleaseSampleBuffers();
    EXPECT_EQ(loop->Buffer, nullptr);
    // Play fetches a buffer again for a loop that has lost its own, so a loop object can outlive
    // the release of the samples.
    loop->Play();
    ASSERT_NE(loop->Buffer, nullptr);
    EXPECT_EQ(loop->Buffer->GetVolume(), third);
    Man->Update({0.0f, 0.0f}, 1);
    // Unlike a finished one-shot, the loop must still be listed after the update.
    EXPECT_EQ(Man->Loops.size(), 1u);
}

TEST_F(SoundManTest, VolumeFrequencyAndRangeRules) {
    StartWithTone(4, TestRate * 2);
    // The frequency factor is applied twice by the update: 1.05 raises the pitch by 1.1025.
    TMySound* higher = Man->NewSoundByName("Pinks\\tone.ogg");
    higher->FrequencyFactor = 1.05f;
    higher->Play();
    // The product is about 24310, while applying the factor once would give 23152 or so.
    EXPECT_EQ(higher->Buffer->GetFrequency(), ClampedFrequency(22050.0 * 1.05f * 1.05f));
    // Pitches follow the speed factor held to 0.7 .. 1.3.
    SoundSpeedFactor = 3.0f;
    TMySound* fast = Man->NewSoundByName("Pinks\\tone.ogg");
    fast->Play();
    // A speed factor of 3 is cut to 1.3, so the result is about 28665 and not 66150.
    EXPECT_EQ(fast->Buffer->GetFrequency(), ClampedFrequency(22050.0 * 1.3f));
    // Frequencies beyond the mixer's range are held there.
    SoundSpeedFactor = 1.0f;
    TMySound* low = Man->NewSoundByName("Pinks\\tone.ogg");
    // Even before the factor's second use, 220 Hz would fit; applied twice, it gives about 2 Hz,
    // below the lowest frequency allowed.
    low->FrequencyFactor = 0.01f;
    low->Play();
    EXPECT_EQ(low->Buffer->GetFrequency(), MinSoundFrequency);
    // Master volume 0 silences every sound.
    Settings->MasterVolume = 0;
    Man->Update({0.0f, 0.0f}, 1);
    // The sound is still read after the update: a master volume of 0 makes it silent but does not
    // remove it, unlike a VolumeFactor of 0.
    EXPECT_EQ(higher->Buffer->GetVolume(), SilentVolume);
    // A loop that does not stop out of range stays alive there, silent.
    Settings->MasterVolume = 100;
    TMySound* keep = Man->NewSoundByName("Pinks\\tone.ogg");
    // The sound comes from NewSoundByName, so it is this flag alone that keeps it alive at a
    // distance of 10000, where the outer radius is 600.
    keep->StopOutOfRange = false;
    keep->Position = {10000.0f, 0.0f};
    keep->Play();
    Man->Update({0.0f, 0.0f}, 1);
    ASSERT_EQ(Man->FindSound(keep->Id), keep);
    EXPECT_TRUE(keep->IsPlaying());
    EXPECT_EQ(keep->Buffer->GetVolume(), SilentVolume);
}

TEST_F(SoundManTest, TheNearestOfTheSplitScreenListenersCounts) {
    StartWithTone();
    TMySound* sound = Man->NewSoundByName("Pinks\\tone.ogg");
    sound->Position = {1000.0f, 0.0f};
    // The value -1 means that no listener is within the outer radius; here the only one is 1000
    // away and the limit is 600.
    EXPECT_EQ(Man->ListenerDistance(*sound), -1.0f);
    Man->ListenerCount = 2;
    Man->ListenerSlots[0] = {0.0f, 0.0f};
    Man->ListenerSlots[1] = {1300.0f, 400.0f};
    // The second listener is 300 and 400 away along the axes, so the distance is 500, and the
    // farther first listener is ignored.
    EXPECT_FLOAT_EQ(Man->ListenerDistance(*sound), 500.0f);
    EXPECT_TRUE(Man->IsAudibleAt(sound->Position, 600.0f, 0.0f));
    // A source exactly at the given radius already counts as out of earshot.
    EXPECT_FALSE(Man->IsAudibleAt(sound->Position, 500.0f, 0.0f));
    // Depth is a third coordinate of every distance.
    sound->Params.Depth = 300.0f;
    // The result is about 583, still inside the outer radius of 600, so a distance is returned and
    // not -1.
    EXPECT_FLOAT_EQ(Man->ListenerDistance(*sound), std::sqrt(500.0f * 500.0f + 300.0f * 300.0f));
    Man->ListenerSlots[1] = {1000.0f, 700.0f};
    EXPECT_EQ(Man->ListenerDistance(*sound), -1.0f);
    // A count beyond the slots reads only the slots there are.
    Man->ListenerCount = 5000;
    EXPECT_EQ(Man->ListenerDistance(*sound), -1.0f);
}

TEST_F(SoundManTest, IdsFindAndFreeAndLevelSounds) {
    StartWithTone(8);
    const int32_t first = Man->NextSoundId();
    EXPECT_GE(first, 1);
    // Ids start at 1, which leaves 0 free to mean that there is no sound; finding or freeing it
    // does nothing.
    EXPECT_FALSE(Man->FreeSound(0));
    EXPECT_EQ(Man->FindSound(0), nullptr);

    TestLevel levelObject;
    TLevelMedia* const level = &levelObject;
    // A new sound takes its level from this global at the moment it is made, so the order of these
    // lines decides which sounds belong to the level. It is cleared again because levelObject is
    // local to the test.
    CurrentLevelMedia = level;
    TMySound* ofLevel = Man->NewSoundByName("Pinks\\tone.ogg");
    TMySound* loop = Man->NewLoopSoundByName("Pinks\\tone.ogg", {0.0f, 0.0f});
    CurrentLevelMedia = nullptr;
    TMySound* click = Man->NewSoundByName("Pinks\\tone.ogg");
    ASSERT_TRUE(ofLevel && loop && click);
    EXPECT_GT(ofLevel->Id, first);
    EXPECT_EQ(ofLevel->Level, level);
    EXPECT_EQ(Man->FindSound(loop->Id), loop);

    TMyPoint character{10.0f, 20.0f};
    ofLevel->TrackedPosition = &character;
    click->TrackedPosition = &Man->MainListener;
    // Copies the tracked point into Position before dropping the pointer, so the sound stays where
    // the character was last. A pointer to MainListener may stay, since that point lives in the
    // manager itself.
    Man->DetachSoundPositions();
    EXPECT_EQ(ofLevel->TrackedPosition, nullptr);
    EXPECT_EQ(ofLevel->Position.Y, 20.0f);
    EXPECT_EQ(click->TrackedPosition, &Man->MainListener);

    loop->Play();
    ofLevel->Play();
    click->Play();
    // Stopping only silences the level's sounds; FreeLevelSounds then removes them. The click was
    // made without a level and must survive both.
    Man->StopSoundsOfLevel(level);
    EXPECT_FALSE(loop->IsPlaying());
    EXPECT_FALSE(ofLevel->IsPlaying());
    EXPECT_TRUE(click->IsPlaying());
    Man->FreeLevelSounds();
    EXPECT_TRUE(Man->Loops.empty());
    ASSERT_EQ(Man->OneShots.size(), 1u);
    EXPECT_EQ(Man->OneShots[0].get(), click);
}

TEST_F(SoundManTest, NewSoundIdIfAudibleDropsTheUnplayedSoundAtTheNextUpdate) {
    StartWithTone(2);
    // Inside the outer radius of 600 but not the radius asked for.
    EXPECT_EQ(Man->NewSoundIdIfAudible("Pinks\\tone.ogg", {300.0f, 0.0f}, 100.0f), 0);
    EXPECT_EQ(Man->OneShots.size(), 1u);
    Man->Update({0.0f, 0.0f}, 1);
    EXPECT_TRUE(Man->OneShots.empty());
    // A radius of -1 uses the sample's own outer radius of 600, so 300 is near enough and 3000 is
    // not.
    EXPECT_NE(Man->NewSoundIdIfAudible("Pinks\\tone.ogg", {300.0f, 0.0f}, -1.0f), 0);
    EXPECT_EQ(Man->NewSoundIfAudible("Pinks\\tone.ogg", {3000.0f, 0.0f}, -1.0f), nullptr);
    EXPECT_NE(Man->NewSoundIfAudible("Pinks\\tone.ogg", {30.0f, 0.0f}, -1.0f), nullptr);
}

TEST_F(SoundManTest, WithSoundOffOrWithoutADeviceNothingIsMadeAndNothingFails) {
    // Each round has one obstacle: first a device with sound switched off, then sound switched on
    // without a device.
    for (const bool soundsOn : {false, true}) {
        Settings->SoundsOn = soundsOn;
        MakeData({Entry("Pinks\\tone.ogg", 2)}, {{"Pinks\\tone.ogg", SineOgg(TestRate / 4)}});
        StartManager(!soundsOn);
        EXPECT_EQ(Man->NewSoundByName("Pinks\\tone.ogg"), nullptr);
        EXPECT_EQ(Man->NewSoundIdIfAudible("Pinks\\tone.ogg", {0.0f, 0.0f}, -1.0f), 0);
        TMySound* loop = Man->NewLoopSoundByName("Pinks\\tone.ogg", {0.0f, 0.0f});
        // Both outcomes are accepted, no loop at all or one that never starts, so callers must be
        // ready for a null pointer.
        if (loop != nullptr) {
            loop->Play();
            EXPECT_FALSE(loop->IsPlaying());
        }
        Man->PreloadLevelSamples(std::vector<std::string>{"Pinks\\tone.ogg"});
        Man->Update({0.0f, 0.0f}, 20);
        EXPECT_FALSE(Man->FindSample("Pinks\\tone.ogg")->Loaded);
        // The sample must not be marked as failed, because nothing was tried; otherwise it would
        // stay silent after sound becomes available.
        EXPECT_FALSE(Man->FindSample("Pinks\\tone.ogg")->Failed);
        // The manager goes before the next round replaces the archive set it was started with.
        Man.reset();
    }
}

TEST_F(SoundManTest, PreloadingLoadsCachedFixedAndNamedSamplesOnly) {
    const std::vector<uint8_t> tone = SineOgg(TestRate / 8);
    // One sample has a cache count, saw2 and teleport are preloaded by name in any level, and take
    // is named by the caller below. Nothing asks for unused, so it must stay unloaded.
    MakeData({Entry("Pinks\\cached.ogg", 1), Entry("Pinks\\saw2.ogg"), Entry("Pinks\\teleport.ogg"),
              Entry("Boosts\\take.ogg"), Entry("Boosts\\unused.ogg")},
             {{"Pinks\\cached.ogg", tone},
              {"Pinks\\saw2.ogg", tone},
              {"Pinks\\teleport.ogg", tone},
              {"Boosts\\take.ogg", tone},
              {"Boosts\\unused.ogg", tone}});
    StartManager();
    // A name that is not in the library is passed over without stopping the rest of the list.
    Man->PreloadLevelSamples(std::vector<std::string>{"boosts\\TAKE.ogg", "Unknown.ogg"});
    std::vector<bool> loaded;
    for (const auto& sample : Man->Samples) {
        loaded.push_back(sample->Loaded);
    }
    EXPECT_EQ(loaded, (std::vector<bool>{true, true, true, true, false}));
}

// The simulation's draws around sound requests are the same whether or not this machine makes sounds.
TEST_F(SoundManTest, SimulationDrawsAreTheSameWithSoundOnAndOff) {
    struct TRun {
        std::vector<double> Draws;
        int32_t SoundsMade = 0;
    };
    // Plays the same 40 steps with and without sound and records what the simulation drew. Since
    // machines in one game may differ in their sound settings, a sound request must never use up a
    // simulation draw.
    const auto run = [this](bool soundsOn) {
        Settings->SoundsOn = soundsOn;
        StartManager(soundsOn);
        TRandomState simulation;
        // While the scope lasts, random draws come from the local state, so the run neither
        // depends on nor disturbs the generator of other tests.
        TRandomScope scope(simulation);
        ResetRandomTable();
        TRun result;
        const char* names[] = {"Pinks\\tone.ogg", "Pinks\\other.ogg", "Missing.ogg"};
        for (int32_t step = 0; step < 40; ++step) {
            // Reseeding by step number makes each step's draws repeatable on their own.
            simulation.RandSeed = static_cast<uint32_t>(step);
            // The simulation draws the name and the pitch first, heard or not.
            const int32_t which = Random(3);
            const float pitch = NextRandom();
            result.Draws.push_back(which);
            result.Draws.push_back(static_cast<double>(pitch));
            if (TMySound* sound = Man->NewSoundByName(names[which])) {
                sound->FrequencyFactor = 0.8f + pitch * 0.4f;
                sound->Play();
                ++result.SoundsMade;
            }
            // The source moves 50 further away with each step, so early requests are in range and
            // later ones are beyond the outer radius of 600. Both paths are covered.
            if (Man->NewSoundIdIfAudible(names[which], {static_cast<float>(step * 50), 0.0f}, -1.0f) != 0) {
                ++result.SoundsMade;
            }
            if (TMySound* loop = Man->NewLoopSoundByName(names[which], {0.0f, 0.0f})) {
                loop->Play();
            }
            if (step % 4 == 0) {
                Man->Update({static_cast<float>(step), 0.0f}, 1);
            }
            if (Man->Device() != nullptr) {
                // Time passes for this machine's sounds only; they end and give their buffers back.
                std::vector<int16_t> out(6000 * 2);
                Man->Device()->Mix(out.data(), 6000);
            }
            // Drawn after the sound calls, so a hidden draw in one of them shifts this value.
            result.Draws.push_back(Random());
        }
        // The table position shows draws from the random table, which the reseeding in each step
        // would not reveal.
        result.Draws.push_back(static_cast<double>(simulation.TablePosition));
        Man.reset();
        return result;
    };
    MakeData({Entry("Pinks\\tone.ogg", 3), Entry("Pinks\\other.ogg", 1)},
             {{"Pinks\\tone.ogg", SineOgg(TestRate / 8)}, {"Pinks\\other.ogg", SineOgg(TestRate / 8)}});
    const TRun heard = run(true);
    const TRun silent = run(false);
    // Without this check the comparison would also pass if the first run had made no sounds at
    // all.
    EXPECT_GT(heard.SoundsMade, 10);
    EXPECT_EQ(silent.SoundsMade, 0);
    EXPECT_EQ(heard.Draws, silent.Draws);
}

// At shut-down the samples' buffers go first, while sounds still hold them; freeing the sounds afterwards
// must not touch a released buffer.
TEST_F(SoundManTest, ReleasingSampleBuffersUnderPlayingSoundsLeavesNothingToReleaseTwice) {
    StartWithTone(2, TestRate);
    TestLevel levelObject;
    CurrentLevelMedia = &levelObject;
    // The three sounds take the main buffer and both cache buffers, so the loop below is made
    // while none is free. It must still exist as an object.
    for (int32_t i = 0; i < 3; ++i) {
        TMySound* sound = Man->NewSoundByName("Pinks\\tone.ogg");
        ASSERT_NE(sound, nullptr);
        sound->Play();
    }
    TMySound* loop = Man->NewLoopSoundByName("Pinks\\tone.ogg", {0.0f, 0.0f});
    CurrentLevelMedia = nullptr;
    loop->Play();
    Man->ReleaseSampleBuffers();
    for (const auto& sound : Man->OneShots) {
        // The release has to clear the pointer in each sound, or freeing the sound later would
        // hand back a buffer that is already gone.
        EXPECT_EQ(sound->Buffer, nullptr);
    }
    EXPECT_EQ(loop->Buffer, nullptr);
    EXPECT_EQ(Man->Device()->BufferCount(), 0);
    Man->FreeLevelSounds();
    EXPECT_TRUE(Man->OneShots.empty());
    // Destroys the manager inside the test body, while the level object still exists, so that its
    // own clean-up runs over samples without buffers.
    Man.reset();
}

} // namespace
} // namespace wx
