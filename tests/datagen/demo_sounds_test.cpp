// The demo data's sounds: every listed sample decodes as the game decodes it, the beat samples have the
// length that keeps the layers in step, and the set stays small enough to build in every run.

#include "datagen/demo_sounds.h"

#include "datagen/demo_faces.h"
#include "datagen/ogg_writer.h"
#include "platform/ogg_vorbis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace wx::datagen {
namespace {

// Sends each sample through the project's own Ogg Vorbis writer and then its decoder, so a fault
// in either one fails here as well as a wrong entry in the library.
TEST(DemoSounds, EverySampleIsListedOnceAndDecodesAsShortMono) {
    const std::vector<SampleLibRecord> library = DemoSoundLibrary();
    std::set<std::string> paths;
    const BeatLayerSection beats = DemoBeatLayers();
    // As a set, a sample used by several layers, or by a layer and the master, counts once; the
    // sum of distinct paths at the end relies on that.
    std::set<std::string> beatSamples = {beats.MasterSample};
    for (const BeatLayerRecord& layer : beats.Layers) {
        beatSamples.insert(layer.Samples.begin(), layer.Samples.end());
    }
    const std::vector<std::string> music = DemoMusicTracks();
    size_t total = 0;
    for (const SampleLibRecord& record : library) {
        SCOPED_TRACE(record.Path);
        EXPECT_TRUE(paths.insert(record.Path).second) << "listed twice";
        const std::vector<uint8_t> file = WriteOggVorbis(DemoSoundPcm(record.Path), 1, DemoSoundRate, 0.0f);
        total += file.size();
        const std::optional<TPcmData> pcm = DecodeOggVorbis(file);
        // Stops the whole test at the first sample that does not decode, because the checks below
        // dereference the result.
        ASSERT_TRUE(pcm.has_value());
        EXPECT_EQ(pcm->Channels, 1);
        EXPECT_EQ(pcm->Rate, DemoSoundRate);
        const bool isMusic = std::find(music.begin(), music.end(), record.Path) != music.end();
        // The kinds are tried in this order, so a beat sample must have exactly DemoBeatFrames
        // frames even if its path would also fit a later kind.
        if (beatSamples.count(record.Path) != 0) {
            EXPECT_EQ(pcm->Frames(), DemoBeatFrames);
        } else if (isMusic) {
            EXPECT_GE(pcm->Frames(), DemoSoundRate);
            EXPECT_LE(pcm->Frames(), 2 * DemoSoundRate);
            EXPECT_TRUE(record.Params.Loop);
        } else if (record.Path.starts_with("Tutor\\")) {
            // The tutorial instructor speaks whole sentences.
            EXPECT_GE(pcm->Frames(), DemoSoundRate);
            EXPECT_LE(pcm->Frames(), 3 * DemoSoundRate);
        } else {
            EXPECT_GT(pcm->Frames(), DemoSoundRate / 20);
            EXPECT_LE(pcm->Frames(), DemoSoundRate / 2);
        }
    }
    // The library may neither lack a sample nor hold an extra one. A path named by two of the
    // three sources would be one entry in the set but two in the sum, and fail too.
    EXPECT_EQ(paths.size(), DemoEffectSamples().size() + music.size() + beatSamples.size());
    EXPECT_EQ(music.size(), 20u);
    EXPECT_EQ(beats.Layers.size(), 3u);
    EXPECT_LT(total, 1000000u) << "the demo sounds are built in every run";
}

TEST(DemoSounds, TheNamesTheGameBuildsFromNumbersAreThere) {
    const std::vector<std::string> effects = DemoEffectSamples();
    const std::set<std::string> names(effects.begin(), effects.end());
    for (const char* name :
         {"Pinks\\smich1.ogg", "Pinks\\smich10.ogg", "Water\\Splech 1.ogg", "Water\\Splech 4.ogg", "FX\\Lep 1.ogg",
          "Dubb\\CollectDiamonds_Getthem4.ogg", "Pinks\\saw2.ogg", "Pinks\\teleport.ogg"}) {
        EXPECT_EQ(names.count(name), 1u) << name;
    }
    // An unknown name yields no PCM at all instead of some default sound.
    EXPECT_TRUE(DemoSoundPcm("Pinks\\no such sound.ogg").empty());
}

TEST(DemoSounds, EveryFaceAnimationSaysASampleOfTheLibrary) {
    const std::vector<std::string> effects = DemoEffectSamples();
    const std::set<std::string> names(effects.begin(), effects.end());
    std::set<int32_t> instructorLines;
    for (const DemoFaceAnimation& face : DemoFaceAnimations()) {
        // An animation may be silent, which is why the name is looked up only when there is one;
        // the instructor's range below has no such freedom.
        if (face.Record.SoundName) {
            EXPECT_EQ(names.count(*face.Record.SoundName), 1u) << face.Number << " " << *face.Record.SoundName;
        }
        if (face.Number >= DemoInstructorFirstFace && face.Number <= DemoInstructorLastFace) {
            EXPECT_TRUE(face.Record.SoundName.has_value()) << "the instructor speaks every line";
            instructorLines.insert(face.Number);
        }
    }
    // The set drops repeated face numbers, so this shows that the inclusive range between the two
    // constants is 264 to 268 and that each number has at least one animation.
    EXPECT_EQ(instructorLines, (std::set<int32_t>{264, 265, 266, 267, 268}));
}

} // namespace
} // namespace wx::datagen
