// The level's sound emitters and beat layers: the record as the writer makes it, damaged records, repeat
// delays, passive and active emitters, boosts, and layers kept in step with the master loop in the offline
// mixer.

#include "media/level_sounds.h"

#include "core/declars.h"
#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "core/setup.h"
#include "datagen/archive_writer.h"
#include "datagen/level_sound_writer.h"
#include "datagen/ogg_writer.h"
#include "datagen/sample_lib_writer.h"
#include "media/sounds.h"
#include "platform/audio.h"
#include "platform/displays.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

using datagen::BeatLayerRecord;
using datagen::BeatLayerSection;
using datagen::LevelSoundRecord;
using datagen::SampleLibRecord;

// Rate at which the generated samples are encoded. Mixing is counted in AudioOutputRate frames
// instead, so a sample's length in steps follows from this rate: TestRate / 20 frames last about
// 50 ms, which is 5 steps.
constexpr int32_t TestRate = 22050;
// One simulation step of 10 ms at the mixer's output rate.
constexpr int32_t StepFrames = AudioOutputRate / 100;
// The beat samples are one second long: 100 steps.
constexpr int32_t BeatFrames = TestRate;

// Sample paths leave out the "Sounds\" folder. The fixture adds it when it stores the files, while
// the library records and the lookups by name use this short form.
constexpr const char* Blip = "Pinks\\blip.ogg";
constexpr const char* Hum = "Pinks\\hum.ogg";
constexpr const char* Master = "Beats\\master.ogg";

// Takes the bytes by value and moves them into the stream, so a test that reuses its buffer, as
// the truncation loops do, still has the original afterwards.
TMassFileStream StreamOf(std::vector<uint8_t> bytes) {
    return TMassFileStream("Levels\\test.map", std::move(bytes));
}

// Serialises one emitter with nothing after it. A complete load must therefore end with Position
// equal to Size, which is how the tests notice bytes left unread.
std::vector<uint8_t> RecordBytes(const LevelSoundRecord& record) {
    datagen::TypedWriter writer;
    datagen::WriteLevelSound(writer, record);
    return writer.Take();
}

std::vector<uint8_t> SectionBytes(const BeatLayerSection& section) {
    datagen::TypedWriter writer;
    datagen::WriteBeatLayers(writer, section);
    return writer.Take();
}

// A boost as the emitter sees it.
class FakeBoost : public TLevelSoundBoost {
public:
    bool SoundActive() const override { return Active; }
    // The origin is written even when there is no object, so the return value alone tells the
    // caller whether the point means anything.
    bool ObjectOrigin(TMyPoint& origin) const override {
        origin = Origin;
        return HasObject;
    }

    bool Active = true;
    bool HasObject = true;
    TMyPoint Origin{0.0f, 0.0f};
};

// ---- The record ----

LevelSoundRecord FullRecord() {
    // The values differ from what an emitter holds when a part is not read (id 5, no boost, false
    // flags, zero random pitch and delays), so a skipped field cannot pass for one that was read.
    LevelSoundRecord record;
    record.SampleName = "Pinks\\saw2.ogg";
    record.X = 120.5f;
    record.Y = -40.0f;
    record.Flicker = 1;
    record.Params.InnerRadius = 100.0f;
    record.Params.OuterRadius = 700.0f;
    record.Params.Volume = 80;
    record.Params.Pitch = 90.0f;
    record.Params.Depth = 12.0f;
    record.Params.Loop = true;
    // The second of the two fake boosts, so that a loader which attached the first one whatever
    // the index would be caught.
    record.BoostIndex = 1;
    record.Id = 77;
    record.Passive = true;
    record.FixedPosition = true;
    record.FollowBoostObject = true;
    record.RandomPitch = 130.0f;
    record.MinDelay = 100;
    record.MaxDelay = 300;
    return record;
}

TEST(LevelSoundRecord, ARecordReadsBackAsTheWriterWroteIt) {
    FakeBoost boosts[2];
    // Stands in for the level's boost list. It answers null outside 0 to 1, which is what the
    // cases with index 2 and -1 rely on.
    const TBoostByIndex byIndex = [&boosts](int32_t index) -> TLevelSoundBoost* {
        return index >= 0 && index < 2 ? &boosts[index] : nullptr;
    };
    TMassFileStream stream = StreamOf(RecordBytes(FullRecord()));
    // The id 5 is the one given by the level; the 77 in the record has to replace it.
    TLevelSound sound(nullptr, 5);
    ASSERT_TRUE(sound.LoadFromStream(stream, byIndex));
    EXPECT_FALSE(stream.Failed());
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(sound.SampleName, "Pinks\\saw2.ogg");
    EXPECT_EQ(sound.StartPosition.X, 120.5f);
    EXPECT_EQ(sound.StartPosition.Y, -40.0f);
    // Loading fills the current position as well as the start position, so the emitter stands in
    // its place without a call to ResetPosition.
    EXPECT_EQ(sound.Position.X, 120.5f);
    EXPECT_EQ(sound.Flicker, 1);
    EXPECT_EQ(sound.Params.InnerRadius, 100.0f);
    EXPECT_EQ(sound.Params.OuterRadius, 700.0f);
    EXPECT_EQ(sound.Params.Volume, 80);
    EXPECT_EQ(sound.Params.Pitch, 90.0f);
    EXPECT_EQ(sound.Params.Depth, 12.0f);
    EXPECT_EQ(sound.Params.Loop, 1);
    EXPECT_EQ(sound.Boost, &boosts[1]);
    EXPECT_EQ(sound.Id, 77);
    EXPECT_TRUE(sound.Passive);
    EXPECT_TRUE(sound.FixedPosition);
    EXPECT_TRUE(sound.FollowBoostObject);
    EXPECT_EQ(sound.RandomPitch, 130.0f);
    EXPECT_EQ(sound.MinDelay, 100);
    EXPECT_EQ(sound.MaxDelay, 300);
}

TEST(LevelSoundRecord, OptionalPartsAndOddValuesReadAsTheFormatSays) {
    // Change and Check are plain function pointers, so the lambdas in the table cannot capture
    // anything. Each case alters one thing in FullRecord and then looks at the fields it affects
    // or those next to it.
    struct Case {
        const char* Name;
        void (*Change)(LevelSoundRecord&);
        void (*Check)(const TLevelSound&);
    };
    const std::vector<Case> cases = {
        {"another marker keeps only the fields before it", [](LevelSoundRecord& r) { r.Marker = 110010; },
         [](const TLevelSound& s) {
             // The parameter block lies before the marker and is still read, while all that
             // follows keeps the values from construction, including the id 5.
             EXPECT_EQ(s.Params.OuterRadius, 700.0f);
             EXPECT_EQ(s.Boost, nullptr);
             EXPECT_EQ(s.Id, 5);
             EXPECT_FALSE(s.Passive || s.FixedPosition || s.FollowBoostObject);
             EXPECT_EQ(s.RandomPitch, 0.0f);
             EXPECT_EQ(s.MaxDelay, 0);
         }},
        {"no delay tag means no delays", [](LevelSoundRecord& r) { r.DelayTag = 0; },
         [](const TLevelSound& s) {
             EXPECT_EQ(s.MinDelay, 0);
             EXPECT_EQ(s.MaxDelay, 0);
             // The random pitch is read before the delay tag, so it survives when the delays are
             // missing.
             EXPECT_EQ(s.RandomPitch, 130.0f);
         }},
        {"a block of 40 bytes reads 32 and skips 8", [](LevelSoundRecord& r) { r.ExtraBlockBytes = 8; },
         [](const TLevelSound& s) {
             EXPECT_EQ(s.Params.Volume, 80);
             // The id lies behind the extra bytes. Reading 77 shows that the loader moved on by
             // the stored block length and not by the 32 bytes it understands.
             EXPECT_EQ(s.Id, 77);
             EXPECT_EQ(s.MaxDelay, 300);
         }},
        {"a boost index out of range leaves the emitter unattached", [](LevelSoundRecord& r) { r.BoostIndex = 2; },
         [](const TLevelSound& s) { EXPECT_EQ(s.Boost, nullptr); }},
        {"a negative boost index means no boost", [](LevelSoundRecord& r) { r.BoostIndex = -1; },
         [](const TLevelSound& s) { EXPECT_EQ(s.Boost, nullptr); }},
        {"id 0 keeps the id the level gave", [](LevelSoundRecord& r) { r.Id = 0; },
         [](const TLevelSound& s) { EXPECT_EQ(s.Id, 5); }},
    };
    FakeBoost boosts[2];
    const TBoostByIndex byIndex = [&boosts](int32_t index) -> TLevelSoundBoost* {
        return index >= 0 && index < 2 ? &boosts[index] : nullptr;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        LevelSoundRecord record = FullRecord();
        c.Change(record);
        TMassFileStream stream = StreamOf(RecordBytes(record));
        TLevelSound sound(nullptr, 5);
        ASSERT_TRUE(sound.LoadFromStream(stream, byIndex));
        // Whatever a case leaves out, the loader must stop exactly at the record's end, because in
        // a larger stream the next data would begin there.
        EXPECT_EQ(stream.Position(), stream.Size());
        c.Check(sound);
    }
}

TEST(LevelSoundRecord, EveryTruncationAndADamagedBlockLengthFailTheStream) {
    // Both forms of the record are cut, the long one and the one that ends at the marker, since
    // each has its own last byte.
    for (const bool extended : {true, false}) {
        LevelSoundRecord record = FullRecord();
        if (!extended) {
            record.Marker = 0;
        }
        const std::vector<uint8_t> bytes = RecordBytes(record);
        // Starts with an empty stream and stops one byte short of the whole record, which is the
        // one length that must load.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << "cut after " << cut << " of " << bytes.size());
            TMassFileStream stream = StreamOf(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
            TLevelSound sound(nullptr, 5);
            EXPECT_FALSE(sound.LoadFromStream(stream));
            EXPECT_TRUE(stream.Failed());
        }
    }
    // The block length follows the name (4 + 14 bytes), the position and the flicker byte.
    const size_t blockLengthAt = 4 + std::string("Pinks\\saw2.ogg").size() + 8 + 1;
    // A negative length, one far beyond the data, and the largest int32_t, where adding even one
    // byte to the length would overflow 32 bits. The loader has to reject them before it skips or
    // reads.
    for (const int32_t length : {-1, 1 << 30, std::numeric_limits<int32_t>::max()}) {
        SCOPED_TRACE(length);
        datagen::TypedWriter writer;
        datagen::WriteLevelSound(writer, FullRecord());
        // Overwrites four bytes in place at offset 4 + 14 + 8 + 1 = 27, so the rest of the record
        // stays intact and only the length is wrong.
        ASSERT_TRUE(writer.PatchInt32(blockLengthAt, length));
        TMassFileStream stream = StreamOf(writer.Take());
        TLevelSound sound(nullptr, 5);
        EXPECT_FALSE(sound.LoadFromStream(stream));
        EXPECT_TRUE(stream.Failed());
    }
}

// The layers hold 2, 3 and 1 samples, so their sequences repeat at different loops. Filter 2 on
// the last layer ties its plays to the members of team 1, while the layers with filter 0 play once
// per loop.
BeatLayerSection ThreeLayers() {
    BeatLayerSection section;
    section.MasterSample = Master;
    section.Layers = {BeatLayerRecord{{"Beats\\a0.ogg", "Beats\\a1.ogg"}, 0},
                      BeatLayerRecord{{"Beats\\b0.ogg", "Beats\\b1.ogg", "Beats\\b2.ogg"}, 0},
                      BeatLayerRecord{{"Beats\\c0.ogg"}, 2}};
    return section;
}

TEST(BeatLayerSection, TheSectionReadsBackAndEveryDamageFailsTheStream) {
    const std::vector<uint8_t> bytes = SectionBytes(ThreeLayers());
    {
        TMassFileStream stream = StreamOf(bytes);
        TModusMan beats(nullptr);
        ASSERT_TRUE(beats.LoadFromStream(stream));
        EXPECT_EQ(stream.Position(), stream.Size());
        EXPECT_EQ(beats.MasterSampleName, Master);
        ASSERT_EQ(beats.Layers.size(), 3u);
        EXPECT_EQ(beats.Layers[1]->Samples, ThreeLayers().Layers[1].Samples);
        EXPECT_EQ(beats.Layers[2]->PlayerFilter, 2);
        // Each layer points back to the set that loaded it, so the set must stay where it is while
        // its layers are in use.
        EXPECT_EQ(beats.Layers[0]->Owner, &beats);
    }
    // Unlike the emitter record, the section has no shorter valid form here, so each proper
    // prefix, the empty one included, must fail.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(testing::Message() << "cut after " << cut);
        TMassFileStream stream = StreamOf(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
        TModusMan beats(nullptr);
        EXPECT_FALSE(beats.LoadFromStream(stream));
        EXPECT_TRUE(stream.Failed());
    }
    // The layer count after the name and 32 reserved bytes; the first layer's sample count after it.
    const size_t layerCountAt = 4 + std::string(Master).size() + 32;
    // With the 16 characters of the master's name the layer count lies at 4 + 16 + 32 = 52, and
    // the first layer's sample count follows at 56.
    for (const size_t at : {layerCountAt, layerCountAt + 4}) {
        for (const int32_t count : {-1, 1000000, std::numeric_limits<int32_t>::max()}) {
            SCOPED_TRACE(testing::Message() << "count " << count << " at " << at);
            std::vector<uint8_t> damaged = bytes;
            // Replaces the count without changing the size of the section, so one million entries
            // or more are promised with the same few bytes behind them. The loader must compare
            // the count with what is left.
            std::memcpy(damaged.data() + at, &count, 4);
            TMassFileStream stream = StreamOf(std::move(damaged));
            TModusMan beats(nullptr);
            EXPECT_FALSE(beats.LoadFromStream(stream));
            EXPECT_TRUE(stream.Failed());
        }
    }
}

// ---- Playing ----

// The sound manager over the offline mixer with short samples: a blip of 50 ms, a hum loop and beat
// samples of exactly one second. One Step is one sound step of the level: the emitters, the beat layers,
// the manager's update, then 10 ms of mixing.
class LevelSoundPlayTest : public testing::Test {
protected:
    // The order matters: the settings and the archive must exist, and their global pointers must
    // be set, before the sound manager is built on top of them.
    void SetUp() override {
        ASSERT_FALSE(Folder.Path().empty());
        std::filesystem::create_directories(Folder.Path() / "user");
        Settings = std::make_unique<TSetup>((Folder.Path() / "user").string(), Displays);
        wx::Setup = Settings.get();
        Settings->SoundsOn = true;
        Settings->MasterVolume = 100;
        Settings->MusicVolume = 0;

        datagen::ArchiveWriter writer;
        std::vector<SampleLibRecord> records;
        // Adds the library record and the Ogg file together, so that no path is listed without its
        // data. A failed assertion in here leaves the lambda only and not SetUp.
        const auto add = [&](const std::string& path, int64_t frames, int32_t cache) {
            SampleLibRecord record;
            record.Path = path;
            record.CacheCount = cache;
            records.push_back(record);
            const std::vector<uint8_t> file =
                datagen::WriteOggVorbis(datagen::SinePcm(frames, 1, TestRate, 330.0, 9000.0), 1, TestRate);
            ASSERT_TRUE(writer.AddFile("Sounds\\" + path, file));
        };
        add(Blip, TestRate / 20, 0);
        // Half a second, or 50 steps, so the loop test can run past the end of the sample within
        // its 80 steps.
        add(Hum, TestRate / 2, 0);
        add(Master, BeatFrames, 0);
        for (const BeatLayerRecord& layer : ThreeLayers().Layers) {
            for (const std::string& sample : layer.Samples) {
                // The cache count of 4 lies above the three copies of one sample that the wrap
                // test wants to hear at once.
                add(sample, BeatFrames, 4);
            }
        }
        // The library goes in last, since its records are collected by the calls to add above.
        ASSERT_TRUE(writer.AddFile("Sounds\\Wobbix.SoundLib", datagen::WriteSampleLib(records)));
        ASSERT_TRUE(writer.WriteTo((Folder.Path() / datagen::ArchiveFileName(1)).string()));
        Archives = std::make_unique<TMassFile>(Folder.Path().string() + "/");
        MassFile = Archives.get();
        Man =
            std::make_unique<TSoundMan>(Archives->DataRoot(), std::make_unique<TAudioDevice>(TAudioDevice::Offline()));
        SoundMan = Man.get();
    }
    // Emitters and beat layers go first, while the manager whose sound ids they hold still exists.
    // SoundMan and MassFile are cleared before their objects are destroyed, so neither is left
    // pointing at a dead one.
    void TearDown() override {
        Emitters.clear();
        Beats.reset();
        SoundMan = nullptr;
        Man.reset();
        MassFile = nullptr;
        Archives.reset();
        wx::Setup = nullptr;
    }

    // The name must be one of the samples added in SetUp, because the result of FindSample is used
    // unchecked. The returned reference stays valid when more emitters are added, as the vector
    // holds pointers to them.
    TLevelSound& AddEmitter(const std::string& name, bool loop, int32_t minDelay = 0, int32_t maxDelay = 0) {
        auto emitter = std::make_unique<TLevelSound>(nullptr, static_cast<int32_t>(Emitters.size()) + 1);
        emitter->SampleName = name;
        emitter->Params = Man->FindSample(name)->Params;
        // The radii replace those of the library: a listener within 100 is close, and one beyond
        // 500 is out of range.
        emitter->Params.InnerRadius = 100.0f;
        emitter->Params.OuterRadius = 500.0f;
        emitter->Params.Loop = loop ? 1 : 0;
        emitter->MinDelay = minDelay;
        emitter->MaxDelay = maxDelay;
        Emitters.push_back(std::move(emitter));
        return *Emitters.back();
    }

    void Step() {
        // The level writes the listeners first, as its sound update does.
        Man->ListenerSlots[0] = Listener;
        Man->ListenerCount = 1;
        Man->MainListener = Listener;
        for (const auto& emitter : Emitters) {
            emitter->Update();
        }
        if (Beats != nullptr) {
            Beats->Update();
        }
        Man->Update(Listener, 1);
        // Two values per frame, because the mixer writes interleaved stereo. The output itself is
        // dropped; mixing is done because it moves the playing positions forward.
        std::vector<int16_t> out(static_cast<size_t>(StepFrames) * 2);
        ASSERT_TRUE(Man->Device()->Mix(out.data(), StepFrames));
    }

    // Looks the sound up by id on each call instead of keeping a pointer, so a sound that was
    // freed in the meantime simply counts as silent.
    bool EmitterPlays(const TLevelSound& emitter) {
        const TMySound* sound = Man->FindSound(emitter.SoundId);
        return sound != nullptr && sound->IsPlaying();
    }

    // The steps at which the emitter's sound went from silent to playing.
    std::vector<int32_t> Starts(const TLevelSound& emitter, int32_t steps) {
        std::vector<int32_t> starts;
        // Begins as silent, so a sound that starts in the very first step is recorded as step 0.
        bool was = false;
        for (int32_t step = 0; step < steps; ++step) {
            Step();
            const bool plays = EmitterPlays(emitter);
            if (plays && !was) {
                starts.push_back(step);
            }
            was = plays;
        }
        return starts;
    }

    // Counts the entries in the manager's one-shot list whether or not they still play, so an
    // expected count also shows that copies from earlier loops have been removed.
    int32_t OneShotsOf(const std::string& path) const {
        return static_cast<int32_t>(std::count_if(Man->OneShots.begin(), Man->OneShots.end(), [&path](const auto& s) {
            return s->Sample != nullptr && s->Sample->Path == path;
        }));
    }

    test::TempFolder Folder{"level-sounds"};
    FakeDisplayEnumerator Displays;
    std::unique_ptr<TSetup> Settings;
    std::unique_ptr<TMassFile> Archives;
    std::unique_ptr<TSoundMan> Man;
    std::vector<std::unique_ptr<TLevelSound>> Emitters;
    std::unique_ptr<TModusMan> Beats;
    // Copied into the manager at the start of each Step, so a test moves the listener by writing
    // here and sees the effect one step later.
    TMyPoint Listener{0.0f, 0.0f};
};

TEST_F(LevelSoundPlayTest, WithoutDelaysAFinishedOneShotStartsAgainOnTheNextStep) {
    TLevelSound& emitter = AddEmitter(Blip, false);
    const std::vector<int32_t> starts = Starts(emitter, 60);
    // With at most 7 steps from start to start, 60 steps hold more than the five starts asked for,
    // which leaves room for a different first step.
    ASSERT_GE(starts.size(), 5u);
    for (size_t i = 1; i < starts.size(); ++i) {
        // 50 ms of sound, then one step to notice it ended.
        EXPECT_LE(starts[i] - starts[i - 1], 7) << i;
    }
}

TEST_F(LevelSoundPlayTest, RepeatDelaysKeepTheEmitterWaitingBetweenTheMinimumAndTheMaximum) {
    TLevelSound& emitter = AddEmitter(Blip, false, 100, 300);
    const std::vector<int32_t> starts = Starts(emitter, 3000);
    ASSERT_GE(starts.size(), 8u);
    std::vector<int32_t> gaps;
    for (size_t i = 1; i < starts.size(); ++i) {
        gaps.push_back(starts[i] - starts[i - 1]);
        EXPECT_GE(gaps.back(), 100);
        // The maximum itself is excluded: the wait is the minimum plus a draw below the
        // difference, here 100 + (0 to 199).
        EXPECT_LE(gaps.back(), 299);
    }
    // Shows that the wait is drawn anew for each repeat; a fixed delay would make all gaps equal
    // and still pass the range checks.
    EXPECT_GT(*std::max_element(gaps.begin(), gaps.end()), *std::min_element(gaps.begin(), gaps.end()));
    // Level restart clears the countdown.
    emitter.RepeatCountdown = 50;
    emitter.Position = TMyPoint{9.0f, 9.0f};
    emitter.ResetPosition();
    EXPECT_EQ(emitter.RepeatCountdown, 0);
    EXPECT_EQ(emitter.Position.X, emitter.StartPosition.X);
}

TEST_F(LevelSoundPlayTest, APassiveEmitterMakesNoSoundButItsDelayStillGatesOthers) {
    // The delays 10 and 11 leave a single possible draw, 10 + 0, so the countdown can be compared
    // exactly below.
    TLevelSound& emitter = AddEmitter(Blip, false, 10, 11);
    emitter.Passive = true;
    for (int32_t step = 0; step < 20; ++step) {
        Step();
    }
    EXPECT_EQ(emitter.SoundId, 0);
    EXPECT_TRUE(Man->OneShots.empty());
    // The check has a side effect: when it answers true it also starts the next countdown, so
    // asking again at once gives false.
    EXPECT_TRUE(emitter.CheckRepeatDelay());
    EXPECT_EQ(emitter.RepeatCountdown, 10);
    EXPECT_FALSE(emitter.CheckRepeatDelay());
    // Update counts the delay down for a passive emitter too, and ten steps bring it from 10 to 0.
    for (int32_t step = 0; step < 10; ++step) {
        Step();
    }
    EXPECT_TRUE(emitter.CheckRepeatDelay());
}

TEST_F(LevelSoundPlayTest, ALoopPlaysWhileTheListenerIsInRangeAndIsFreedTheStepItLeaves) {
    TLevelSound& emitter = AddEmitter(Hum, true);
    Step();
    ASSERT_TRUE(EmitterPlays(emitter));
    ASSERT_EQ(Man->Loops.size(), 1u);
    for (int32_t step = 0; step < 80; ++step) {
        Step();
        ASSERT_TRUE(EmitterPlays(emitter)) << "a loop keeps playing past its sample's end, step " << step;
    }
    // 600 lies beyond the outer radius of 500. The loop must be gone after one step, and not only
    // be silent, so both the id and the manager's list are checked.
    Listener = TMyPoint{600.0f, 0.0f};
    Step();
    EXPECT_EQ(emitter.SoundId, 0);
    EXPECT_TRUE(Man->Loops.empty());
    Listener = TMyPoint{50.0f, 0.0f};
    Step();
    EXPECT_TRUE(EmitterPlays(emitter));
}

TEST_F(LevelSoundPlayTest, ABoostEmitterSoundsOnlyWhileTheBoostIsActiveAndFollowsItsObject) {
    FakeBoost boost;
    boost.Active = false;
    boost.Origin = TMyPoint{40.0f, 30.0f};
    TLevelSound& emitter = AddEmitter(Hum, true);
    emitter.LinkBoost(&boost);
    emitter.FollowBoostObject = true;
    Step();
    EXPECT_FALSE(EmitterPlays(emitter));
    // The emitter follows the object even while the boost is inactive, so it is already in the
    // right place when it starts to sound.
    EXPECT_EQ(emitter.Position.X, 40.0f);
    boost.Active = true;
    Step();
    EXPECT_TRUE(EmitterPlays(emitter));
    boost.Active = false;
    Step();
    EXPECT_EQ(emitter.SoundId, 0);
    emitter.ClearBoostLink();
    EXPECT_EQ(emitter.Boost, nullptr);
    // Without a boost nothing holds the emitter back. It kept the position (40, 30), which is 50
    // from the listener and within the inner radius.
    Step();
    EXPECT_TRUE(EmitterPlays(emitter));
}

TEST_F(LevelSoundPlayTest, ApplyingAnEmitterPlacesTheSoundAndDrawsPitchWithoutTouchingTheSimulationTable) {
    TLevelSound& emitter = AddEmitter(Blip, false);
    emitter.Params.Pitch = 100.0f;
    emitter.RandomPitch = 150.0f;
    emitter.Flicker = 1;
    emitter.Position = TMyPoint{10.0f, 20.0f};

    // Gives the simulation's random table a known state, which is then compared with the state
    // after all the draws for pitch and delay below.
    ResetRandomTable();
    const TRandomState before = CurrentRandom();
    // The fixed case has to come first: in the other case the emitter takes over the sound's
    // position, which would overwrite the (10, 20) that the fixed case expects.
    for (const bool fixed : {true, false}) {
        emitter.FixedPosition = fixed;
        TMySound* sound = Man->NewSoundByName(Blip);
        ASSERT_NE(sound, nullptr);
        sound->Position = TMyPoint{-5.0f, 7.0f};
        // Tracking and a last volume are set beforehand so that the test can see them cleared. A
        // sound that kept tracking the listener would not stay at the emitter's fixed place.
        sound->TrackedPosition = &Man->MainListener;
        sound->LastVolume = 0;
        sound->ApplyLevelSound(emitter);
        EXPECT_TRUE(sound->Flicker);
        EXPECT_EQ(sound->LastVolume, UnknownSoundValue);
        EXPECT_GE(sound->Params.Pitch, 100.0f);
        EXPECT_LE(sound->Params.Pitch, 150.0f);
        if (fixed) {
            EXPECT_EQ(sound->Position.X, 10.0f);
            EXPECT_EQ(sound->TrackedPosition, nullptr);
        } else {
            EXPECT_EQ(emitter.Position.X, -5.0f);
            EXPECT_EQ(emitter.StartPosition.Y, 7.0f);
        }
        Man->FreeSound(sound->Id);
    }
    emitter.MinDelay = 5;
    emitter.MaxDelay = 50;
    // Back to the listener's place, so the emitter is audible and really draws its pitch and
    // delays during the 300 steps.
    emitter.Position = TMyPoint{0.0f, 0.0f};
    for (int32_t step = 0; step < 300; ++step) {
        Step();
    }
    // Whether a sound starts depends on what this machine hears, so its draws never move the world's.
    EXPECT_EQ(CurrentRandom().RandSeed, before.RandSeed);
    EXPECT_EQ(CurrentRandom().TablePosition, before.TablePosition);
}

TEST_F(LevelSoundPlayTest, EveryWrapOfTheMasterStartsTheNextSampleOfEachLayerInStepWithIt) {
    Beats = std::make_unique<TModusMan>(nullptr);
    TMassFileStream stream = StreamOf(SectionBytes(ThreeLayers()));
    ASSERT_TRUE(Beats->LoadFromStream(stream));
    // Captured by reference, so changing it between loops changes how many copies the filtered
    // layer starts at the next wrap.
    int32_t team1 = 2;
    Beats->TeamMemberCount = [&team1](int32_t team) { return team == 1 ? team1 : 0; };
    Beats->Reset();
    // Reset leaves -1, so the master's first start makes the count 0 and the layers begin with
    // their first sample.
    ASSERT_EQ(Beats->LoopCount, -1);

    const BeatLayerSection section = ThreeLayers();
    for (int32_t loop = 0; loop < 3; ++loop) {
        SCOPED_TRACE(testing::Message() << "loop " << loop);
        // Steps until the wrap: the master's first start counts as the first wrap.
        int32_t guard = 0;
        // The guard allows two lengths of the 100-step master. A beat that never wraps then fails
        // the check below instead of hanging the test.
        while (Beats->LoopCount < loop && guard++ < 200) {
            Step();
        }
        ASSERT_EQ(Beats->LoopCount, loop);
        const TMySound* master = Man->FindSound(Beats->MasterSoundId);
        ASSERT_NE(master, nullptr);
        EXPECT_TRUE(master->IsPlaying());
        EXPECT_EQ(master->TrackedPosition, &Man->MainListener);
        // The loop count modulo the layer's sample count picks the sample: loops 0, 1 and 2 play
        // a0, a1, a0 in the first layer and b0, b1, b2 in the second.
        const std::string a = section.Layers[0].Samples[static_cast<size_t>(loop) % 2];
        const std::string b = section.Layers[1].Samples[static_cast<size_t>(loop) % 3];
        EXPECT_EQ(OneShotsOf(a), 1);
        EXPECT_EQ(OneShotsOf(b), 1);
        EXPECT_EQ(OneShotsOf("Beats\\c0.ogg"), team1) << "the filtered layer plays once per member of team 1";

        // A few steps later every layer sound is still where the master is.
        for (int32_t step = 0; step < 20; ++step) {
            Step();
        }
        // The master pointer found at the wrap is still good here, because 20 steps are far from
        // the end of its one-second loop.
        const int32_t masterAt = master->GetPlayPosition();
        for (const auto& sound : Man->OneShots) {
            if (sound->Sample->Path == a || sound->Sample->Path == b) {
                EXPECT_TRUE(sound->IsPlaying());
                EXPECT_NEAR(sound->GetPlayPosition(), masterAt, 1) << sound->Sample->Path;
                EXPECT_FALSE(sound->StopOutOfRange);
            }
        }
        // Loop 1 finds the team empty and must start no copy of the filtered layer; loop 2 finds
        // three members and must start three.
        team1 = loop == 0 ? 0 : 3;
    }
}

TEST_F(LevelSoundPlayTest, ResetFreesTheMasterAndAnEmptyNameStopsTheBeat) {
    Beats = std::make_unique<TModusMan>(nullptr);
    Beats->MasterSampleName = Master;
    Step();
    ASSERT_NE(Man->FindSound(Beats->MasterSoundId), nullptr);
    EXPECT_EQ(Beats->LoopCount, 1) << "a fresh set counts from 0, so its first start is wrap 1";
    Beats->Reset();
    EXPECT_EQ(Beats->MasterSoundId, 0);
    EXPECT_TRUE(Man->Loops.empty());
    Step();
    EXPECT_EQ(Beats->LoopCount, 0);
    // Clearing the name while the master plays must free it on the next update and not merely
    // prevent a later start.
    Beats->MasterSampleName.clear();
    Step();
    EXPECT_EQ(Beats->MasterSoundId, 0);
    EXPECT_TRUE(Man->Loops.empty());
}

} // namespace
} // namespace wx
