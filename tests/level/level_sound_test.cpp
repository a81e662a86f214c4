// What the level does with its sounds: the beat layers it reads play for its own characters, and the samples
// a loaded level will need are decoded before it plays. A level of the writers with a sample library, over
// the offline mixer.

#include "level/level.h"

#include "core/mass_file.h"
#include "datagen/archive_writer.h"
#include "datagen/boost_writer.h"
#include "datagen/frm_anim_writer.h"
#include "datagen/level_sound_writer.h"
#include "datagen/level_writer.h"
#include "datagen/object_group_writer.h"
#include "datagen/ogg_writer.h"
#include "datagen/particle_writer.h"
#include "datagen/sample_lib_writer.h"
#include "level/game_settings.h"
#include "media/frm_anim.h"
#include "media/level_sounds.h"
#include "media/sounds.h"
#include "platform/audio.h"
#include "support/temp_folder.h"
#include "world/boost.h"
#include "world/wobbix.h"
#include "world/wobbixs_man.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

// Serves as both the sample rate and the number of frames to generate, so the mono sine written
// for each sample is exactly one second long.
constexpr int32_t TestRate = 22050;
constexpr const char* Master = "Beats\\master.ogg";
constexpr const char* ForTeamOne = "Beats\\team1.ogg";
constexpr const char* ForEveryone = "Beats\\all.ogg";

class LevelSoundTest : public testing::Test {
protected:
    void SetUp() override {
        ResetGlobals();
        ASSERT_FALSE(Folder.Path().empty());
        Root = Folder.Path().string() + "/";
        // Has to follow ResetGlobals, which sets this pointer to null. The level then reads the
        // fixture's own settings for the whole test.
        MatchSettings = &Match;
    }
    void TearDown() override {
        // The level goes first, while the sound manager and the archives it was loaded with still
        // exist. SoundMan is set to null before its object is destroyed, and ResetGlobals clears
        // MassFile before Archives is freed, so no global is left pointing at a dead object.
        Level.reset();
        SoundMan = nullptr;
        Sounds.reset();
        ResetGlobals();
        Archives.reset();
    }
    // Drops the pointers without deleting what they point to; the objects belong to the unique_ptr
    // members or to the test. Running it both before and after a test keeps one test's level or
    // hooks from reaching the next.
    static void ResetGlobals() {
        CurrentLevel = nullptr;
        CurrentLevelMedia = nullptr;
        MatchSettings = nullptr;
        LobbySettings = nullptr;
        MassFile = nullptr;
        SoundMan = nullptr;
        LevelHooks = {};
    }

    // Adds one-second samples of these names to the library; cacheCount extra buffers each.
    void AddSamples(const std::vector<std::string>& names, int32_t cacheCount = 0) {
        // Each name goes to two places: a record in Library, and the audio itself in the archive
        // under "Sounds\". The record keeps the name without that prefix, which is also the form
        // OneShotsOf and Loaded compare with. Call this before Open, which writes Library out as
        // it stands at that moment.
        for (const std::string& name : names) {
            datagen::SampleLibRecord record;
            record.Path = name;
            record.CacheCount = cacheCount;
            Library.push_back(record);
            ASSERT_TRUE(Writer.AddFile(
                "Sounds\\" + name,
                datagen::WriteOggVorbis(datagen::SinePcm(TestRate, 1, TestRate, 440.0, 8000.0), 1, TestRate)));
        }
    }

    // Writes the archive, starts the sound manager and loads the level file "Levels\Test.map".
    void Open(const datagen::LevelFile& file) {
        // The steps build on each other: the library and the level must be in the writer before
        // the archive is written, the archive must be on disk before TMassFile opens the folder,
        // and MassFile and SoundMan must be set before the level loads. A failed ASSERT here
        // leaves Open but not the calling test.
        ASSERT_TRUE(Writer.AddFile("Sounds\\Wobbix.SoundLib", datagen::WriteSampleLib(Library)));
        ASSERT_TRUE(datagen::AddLevelFile(Writer, "Test.map", file));
        ASSERT_TRUE(Writer.WriteTo(Root + datagen::ArchiveFileName(1)));
        Archives = std::make_unique<TMassFile>(Root);
        MassFile = Archives.get();
        Sounds = std::make_unique<TSoundMan>(Root, std::make_unique<TAudioDevice>(TAudioDevice::Offline()));
        SoundMan = Sounds.get();
        Level = std::make_unique<TLevel>();
        ASSERT_TRUE(Level->LoadFromFile(Root + "Levels\\Test.map", 0));
    }

    // Counts playing instances, not distinct samples: one sample started for two characters gives
    // 2. Entries without a sample are skipped before their path is read.
    int32_t OneShotsOf(const std::string& path) const {
        return static_cast<int32_t>(std::count_if(Sounds->OneShots.begin(), Sounds->OneShots.end(), [&](const auto& s) {
            return s->Sample != nullptr && s->Sample->Path == path;
        }));
    }

    // Gives false both for a name the library does not know and for a known sample that is not
    // decoded yet, so a misspelt name in a test shows up as not loaded.
    bool Loaded(const std::string& path) const {
        const TMySample* sample = Sounds->FindSample(path);
        return sample != nullptr && sample->Loaded;
    }

    test::TempFolder Folder{"level-sounds"};
    std::string Root;
    datagen::ArchiveWriter Writer;
    std::vector<datagen::SampleLibRecord> Library;
    TGameSettings Match;
    std::unique_ptr<TMassFile> Archives;
    std::unique_ptr<TSoundMan> Sounds;
    std::unique_ptr<TLevel> Level;
};

TEST_F(LevelSoundTest, ABeatLayerForATeamPlaysOnceForEachOfItsCharactersThatTakesPart) {
    // Teams and TakingPart run parallel to the level's characters: entry i of each describes
    // character i.
    struct Case {
        const char* Name;
        std::vector<int32_t> Teams;
        std::vector<bool> TakingPart;
        int32_t Expected;
    };
    const std::vector<Case> cases = {
        {"two of team 1 and one of team 0", {1, 1, 0}, {true, true, true}, 2},
        {"one of team 1 does not take part", {1, 1, 0}, {true, false, true}, 1},
        {"nobody of team 1", {0, 0, 2}, {true, true, true}, 0},
    };
    AddSamples({Master, ForEveryone});
    // This sample may have to sound for several characters in one update, so it gets four extra
    // buffers. The master and the layer for everyone are started once and need none.
    AddSamples({ForTeamOne}, 4);
    datagen::BeatLayerSection beats;
    beats.MasterSample = Master;
    beats.Layers.push_back({{ForEveryone}, 0});
    // The second value picks the audience: 0 plays once whatever the teams are, while 2 here
    // follows team 1, so the stored value is one above the team number.
    beats.Layers.push_back({{ForTeamOne}, 2});
    datagen::TypedWriter section;
    datagen::WriteBeatLayers(section, beats);
    datagen::LevelFile file = datagen::DemoStyleLevel("Beats", 1);
    file.BeatLayers = section.Take();
    Open(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // All cases share the one loaded level, so each begins with a restart that puts its sounds
        // back to the start; the LoopCount check below relies on this.
        Level->Restart(false, false);
        // Bodies are added up to the number the case needs but not taken away. Any beyond that
        // number get team 0 and no part in the match below, so they cannot add to the team layer's
        // count.
        while (Level->Characters.size() < c.Teams.size()) {
            Level->Wobbixs->AddLevelBody();
        }
        for (size_t i = 0; i < Level->Characters.size(); ++i) {
            TWobbix& body = *Level->Characters[i];
            body.Team = i < c.Teams.size() ? c.Teams[i] : 0;
            body.Participant = i < c.TakingPart.size() && c.TakingPart[i];
        }
        // Drops what an earlier case started. Otherwise its instances could be counted again, for
        // example 2 from the first case plus 1 from the second.
        Sounds->OneShots.clear();
        // The master's first start counts as its first wrap round: every layer starts its first sample.
        Level->UpdateSounds(1);
        ASSERT_EQ(Level->Modus->LoopCount, 0);
        EXPECT_EQ(OneShotsOf(ForEveryone), 1);
        // In the second case characters 0 and 1 are both of team 1 but only 0 takes part, so the
        // layer starts once. In the third nobody matches and it stays silent, while the layer for
        // everyone still starts once.
        EXPECT_EQ(OneShotsOf(ForTeamOne), c.Expected);
    }
}

TEST_F(LevelSoundTest, ALoadedLevelHasDecodedTheSamplesOfItsBoostsParticleSystemsAndEmitters) {
    // A Graviter with its own take sound, voice and ambient sound; a Stopper that names none takes its own
    // default; a Morpher with nothing named falls back to the kind's rule; one emitter; a drop system with its
    // four sounds; a face animation that every level uses, with its voice; and samples that nothing names.
    const std::vector<std::string> named = {"Boosts\\own.ogg",
                                            "Voices\\take.ogg",
                                            "Boosts\\ambient.ogg",
                                            "Pinks2\\cannon.ogg",
                                            "Boosts\\Morpher to wob.ogg",
                                            "Drops\\bounce.ogg",
                                            "Drops\\water.ogg",
                                            "Drops\\touch.ogg",
                                            "Drops\\cycle.ogg",
                                            "Ambience\\wind.ogg",
                                            "Voices\\face.ogg"};
    AddSamples(named);
    // No record below names these three, so they are kept out of the list; the last checks tell
    // apart the two that must be decoded anyway and the one that must not.
    AddSamples({"Pinks\\saw2.ogg", "Pinks\\teleport.ogg", "Unused\\quiet.ogg"});
    datagen::BoostSection boosts;
    datagen::BoostRecord graviter;
    graviter.Kind = 7;
    graviter.OwnTakeSound = "Boosts\\own.ogg";
    graviter.TakeVoice = "Voices\\take.ogg";
    graviter.AmbientSound = "Boosts\\ambient.ogg";
    boosts.Boosts.push_back(graviter);
    datagen::BoostRecord stopper;
    // Leaves its sound fields empty, so the cannon sample in the list can be decoded only through
    // the default for this kind.
    stopper.Kind = 15;
    boosts.Boosts.push_back(stopper);
    datagen::BoostRecord morpher;
    // Also names nothing; the "Morpher to wob" sample has to be found from the kind alone.
    morpher.Kind = 1;
    boosts.Boosts.push_back(morpher);
    datagen::TypedWriter boostBytes;
    datagen::WriteBoosts(boostBytes, boosts);
    datagen::DropEmitterRecord drops;
    drops.BounceSound = "Drops\\bounce.ogg";
    drops.WaterSound = "Drops\\water.ogg";
    drops.TouchSound = "Drops\\touch.ogg";
    drops.CycleSound = "Drops\\cycle.ogg";
    datagen::TypedWriter dropBytes;
    datagen::WriteDropEmitter(dropBytes, drops);
    datagen::LevelSoundRecord emitter;
    emitter.SampleName = "Ambience\\wind.ogg";
    datagen::TypedWriter emitterBytes;
    datagen::WriteLevelSound(emitterBytes, emitter);
    datagen::FrameAnimRecord face;
    face.Frames = {"Anim\\face.png"};
    face.SoundName = "Voices\\face.ogg";
    // The level file does not refer to this animation, so its voice can be found only by looking
    // into the archive. It must be added before Open writes that archive.
    ASSERT_TRUE(Writer.AddFile("Objects\\Animations\\0045.gms", datagen::FrameAnimFile({}, face)));
    datagen::LevelFile file = datagen::DemoStyleLevel("Sounds", 1);
    file.Boosts = boostBytes.Take();
    file.DropEmitters.push_back(dropBytes.Take());
    file.LevelSounds = std::vector<datagen::LevelRecordBytes>{emitterBytes.Take()};
    Open(file);
    // Makes sure the records were read at all, so that a failure further down points at the
    // decoding of samples and not at the reading of the level.
    ASSERT_EQ(Level->Boosts->Count(), 3);
    ASSERT_EQ(Level->ParticleSystems.size(), 1u);
    ASSERT_EQ(Level->LevelSounds.size(), 1u);

    for (const std::string& name : named) {
        EXPECT_TRUE(Loaded(name)) << name;
    }
    EXPECT_TRUE(Loaded("Pinks\\saw2.ogg"));
    EXPECT_TRUE(Loaded("Pinks\\teleport.ogg"));
    // Without this check, a load that simply decoded the whole library would pass as well.
    EXPECT_FALSE(Loaded("Unused\\quiet.ogg"));
    EXPECT_EQ(Level->FrameAnims->Count(), 0) << "the animation looked at for its voice is gone again";
}

} // namespace
} // namespace wx
