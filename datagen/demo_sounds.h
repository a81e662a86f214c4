#pragma once
// The sounds of the demo data set: a short synthesised sample under every sample name the game plays, the
// 20 music tracks as short loops, the samples of a beat master loop with three layers, and the sample
// library that lists them all with their playback parameters.

#include "datagen/archive_writer.h"
#include "datagen/level_sound_writer.h"
#include "datagen/sample_lib_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wx::datagen {

// Relative to the data root.
inline constexpr const char* SoundLibPath = "Sounds\\Wobbix.SoundLib";
// Every demo sound is mono at this rate.
inline constexpr int32_t DemoSoundRate = 22050;
// The beat master and each of its layer samples last exactly this many frames, so that layers started at
// the master's position stay in step with it.
inline constexpr int32_t DemoBeatFrames = 22050;

// The effect and voice samples, relative to "Sounds\", each once.
std::vector<std::string> DemoEffectSamples();
// The music tracks in playlist order: entry 0 the menu track, then the style-2 and style-1 tracks in turn.
std::vector<std::string> DemoMusicTracks();
// The master loop and the three layers, as a level's beat-layer section names them.
BeatLayerSection DemoBeatLayers();

// The library entries of every demo sound: effects, music, beat samples.
std::vector<SampleLibRecord> DemoSoundLibrary();
// The mono PCM of one demo sound at DemoSoundRate, picked by its path; the same path always gives the same
// samples. Empty for a path the library does not list.
std::vector<int16_t> DemoSoundPcm(const std::string& path);

// Adds the library file and every listed sound as Ogg Vorbis below "Sounds\".
bool AddDemoSounds(ArchiveWriter& archive);

} // namespace wx::datagen
