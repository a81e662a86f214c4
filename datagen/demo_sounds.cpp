/*
 * Makes every sound of the demo data set by arithmetic, with no recorded material.
 * DemoSoundLibrary turns the name tables into library records, and AddDemoSounds walks those
 * records, asks DemoSoundPcm for each path's samples, encodes them and stores them, with the
 * library file last. DemoSoundPcm sorts a path into music, beat or effect and hands it to the
 * matching recipe, which sums tones and noise in a Mix and takes 16-bit samples from it. The path
 * is the only input to a sound: its folder or words choose the recipe and its hash or table
 * position varies the pitch, so renaming a file also changes how it sounds.
 */
#include "datagen/demo_sounds.h"

#include "datagen/ogg_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string_view>
#include <utility>

namespace wx::datagen {

namespace {

// Every sample name the game plays by a fixed name, relative to "Sounds\". Names the game builds with a
// number are added by NumberedSamples.
constexpr std::array EffectSampleNames = {
    "Boosts\\Buck.ogg",
    "Boosts\\CatWalk.ogg",
    "Boosts\\CrazyMorpher.ogg",
    "Boosts\\Diamant.ogg",
    "Boosts\\Flag.ogg",
    "Boosts\\Graviter.ogg",
    "Boosts\\Hiccup.ogg",
    "Boosts\\Magnetizer.ogg",
    "Boosts\\Morpher to water.ogg",
    "Boosts\\Morpher to wind.ogg",
    "Boosts\\Morpher to wob.ogg",
    "Boosts\\Morpher.ogg",
    "Boosts\\RainNWind.ogg",
    "Boosts\\Regenerator.ogg",
    "Boosts\\Rotator.ogg",
    "Boosts\\Scaler_down.ogg",
    "Boosts\\Scaler_up.ogg",
    "Boosts\\Secret.ogg",
    "Boosts\\SkidNStick.ogg",
    "Boosts\\SlowFast_fast.ogg",
    "Boosts\\StarPut.ogg",
    "Boosts\\StarTake.ogg",
    "Boosts\\Stopper.ogg",
    "Boosts\\Teleporter.ogg",
    "Boosts\\Toadstool.ogg",
    "Boosts\\Turbo.ogg",
    "Dubb\\1_laps_to_go.ogg",
    "Dubb\\2_laps_to_go.ogg",
    "Dubb\\3_laps_to_go.ogg",
    "Dubb\\CTF_Brought_Back.ogg",
    "Dubb\\CTF_CaptureTheFlag.ogg",
    "Dubb\\CTF_EnemyScores.ogg",
    "Dubb\\CTF_Got_Enemy_Flag.ogg",
    "Dubb\\CTF_Got_Flag.ogg",
    "Dubb\\CTF_Lost_Flag.ogg",
    "Dubb\\CTF_TeamScores.ogg",
    "Dubb\\CTF_You_Score.ogg",
    "Dubb\\CollectDiamonds.ogg",
    "Dubb\\Emotion_GonnaLose.ogg",
    "Dubb\\Emotion_Good.ogg",
    "Dubb\\Emotion_Nice.ogg",
    "Dubb\\Emotion_Ouch.ogg",
    "Dubb\\Emotion_Pretty.ogg",
    "Dubb\\Emotion_Super.ogg",
    "Dubb\\Emotion_Wow.ogg",
    "Dubb\\FinishX.ogg",
    "Dubb\\Finish_Lost_People.ogg",
    "Dubb\\Finish_Win_People.ogg",
    "Dubb\\Finish_You_Lost.ogg",
    "Dubb\\Finish_You_Win.ogg",
    "Dubb\\Finish_Your_Team_Wins.ogg",
    "Dubb\\OnTake_Exchange.ogg",
    "Dubb\\OnTake_Exchange2.ogg",
    "Dubb\\OnTake_Exchange3.ogg",
    "Dubb\\OnTake_Faster2.ogg",
    "Dubb\\OnTake_Magnetizer.ogg",
    "Dubb\\OnTake_Shield.ogg",
    "Dubb\\OnTake_Slower.ogg",
    "Dubb\\OnTake_SuperJumper.ogg",
    "Dubb\\Previously_On_Wobbix.ogg",
    "Dubb\\Start_Go.ogg",
    "Dubb\\Start_One.ogg",
    "Dubb\\Start_Three.ogg",
    "Dubb\\Start_Two.ogg",
    "Dubb\\TouchLast_Chase_Start.ogg",
    "Dubb\\TouchLast_Got_It.ogg",
    "Dubb\\TouchLast_Lost_It.ogg",
    "Dubb\\net_Connect.ogg",
    "Dubb\\net_DisConnect.ogg",
    "Dubb\\quit_Wobbix.ogg",
    "FX\\Menu scroll.ogg",
    "FX\\Menu tick.ogg",
    "FX\\Pad 4.ogg",
    "FX\\ee.ogg",
    "FX\\ticks.ogg",
    "Pinks2\\2ndlap1.ogg",
    "Pinks2\\2ndlap2.ogg",
    "Pinks2\\321srat1.ogg",
    "Pinks2\\cannon.ogg",
    "Pinks2\\down.ogg",
    "Pinks2\\got_magnetizer.ogg",
    "Pinks2\\got_superjumper.ogg",
    "Pinks2\\key1.ogg",
    "Pinks2\\key2.ogg",
    "Pinks2\\key3.ogg",
    "Pinks2\\key4.ogg",
    "Pinks2\\key_eol.ogg",
    "Pinks2\\key_return.ogg",
    "Pinks2\\key_space.ogg",
    "Pinks2\\teleport2.ogg",
    "Pinks2\\up.ogg",
    "Pinks\\brnk-close.ogg",
    "Pinks\\brnk-long.ogg",
    "Pinks\\brnk-slowdown.ogg",
    "Pinks\\brnk.ogg",
    "Pinks\\hvizd.ogg",
    "Pinks\\pero1.ogg",
    "Pinks\\pila1.wa.ogg",
    "Pinks\\prrrq.ogg",
    "Pinks\\saw2.ogg",
    "Pinks\\super_brnk-close.ogg",
    "Pinks\\super_brnk-long.ogg",
    "Pinks\\super_brnk.ogg",
    "Pinks\\super_pero1.ogg",
    "Pinks\\super_pila1.wa.ogg",
    "Pinks\\swist-delsi.ogg",
    "Pinks\\swist-double.ogg",
    "Pinks\\teleport.ogg",
    "Pinks\\theend.ogg",
    "Water\\Wobbix bubbles.ogg",
};

// The names the game makes from a stem, a number and ".ogg".
struct NumberedSample {
    // Holds the folder and any space before the number, as the number is appended directly:
    // "Water\Splech " and 1 give "Water\Splech 1.ogg".
    const char* Stem;
    // First and Last are both included, and the number is written without leading zeros.
    int32_t First;
    int32_t Last;
};
constexpr std::array NumberedSamples = {
    NumberedSample{"Pinks\\smich", 1, 10},
    NumberedSample{"Water\\Splech ", 1, 4},
    NumberedSample{"FX\\Lep ", 1, 4},
    NumberedSample{"Dubb\\CollectDiamonds_Getthem", 1, 4},
    // The tutorial instructor's lines, said by the face animations of the same numbers.
    NumberedSample{"Tutor\\Instructor_", 264, 268},
};

// In playlist order: the menu track, then "Music\wx01.ogg" .. "Music\wx10.ogg" on the odd entries and the
// further style-1 tracks on the even ones (entry 4 is the tutorial track).
constexpr std::array MusicTrackNames = {
    "Music\\wob-jumpup-mini.ogg", "Music\\wx01.ogg", "Music\\wob-glide.ogg",     "Music\\wx02.ogg",
    "Music\\wob-first-steps.ogg", "Music\\wx03.ogg", "Music\\wob-springs.ogg",   "Music\\wx04.ogg",
    "Music\\wob-drift.ogg",       "Music\\wx05.ogg", "Music\\wob-puddles.ogg",   "Music\\wx06.ogg",
    "Music\\wob-wobble.ogg",      "Music\\wx07.ogg", "Music\\wob-hopscotch.ogg", "Music\\wx08.ogg",
    "Music\\wob-lullaby.ogg",     "Music\\wx09.ogg", "Music\\wob-finale.ogg",    "Music\\wx10.ogg",
};

// BeatPcm and DemoSoundLibrary compare paths with this name to find the kick pattern and the one
// beat sample that loops.
constexpr const char* BeatMaster = "Beats\\demo-master.ogg";
// Layer 0 alternates two hi-hat patterns, layer 1 cycles three bass lines, layer 2 plays one lead figure.
const std::vector<std::vector<std::string>>& BeatLayerSamples() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. The file names steer the synthesis: BeatPcm looks for "hats", "bass" and "-a." in
    // them, and a name with none of its words gets the lead figure.
    static const std::vector<std::vector<std::string>> layers = {
        {"Beats\\demo-hats-a.ogg", "Beats\\demo-hats-b.ogg"},
        {"Beats\\demo-bass-a.ogg", "Beats\\demo-bass-b.ogg", "Beats\\demo-bass-c.ogg"},
        {"Beats\\demo-lead.ogg"},
    };
    return layers;
}

// Effects are quiet and short; a quality near the bottom of the encoder's range keeps the archive small.
constexpr float EncodeQuality = 0.0f;
// The 16-bit value that a mix value of 1.0 becomes: 0.35 * 32767 is 11468.45, which Pcm rounds to
// 11468, about 9 dB below full scale.
constexpr double Peak = 0.35 * 32767.0;

// The 32-bit FNV-1a hash. It is spelled out because std::hash may differ between standard
// libraries, which would change the sounds. The cast to uint8_t keeps a char above 127 from being
// sign-extended, and the product wraps modulo 2^32 as unsigned arithmetic allows.
uint32_t NameHash(std::string_view text) {
    uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    }
    return hash;
}

// A text shorter than the prefix is simply unequal, since substr cuts the count to what is there.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Rounds down for the positive lengths used here, so a few equal parts can end a frame or so short
// of the whole.
int32_t Frames(double seconds) {
    return static_cast<int32_t>(seconds * DemoSoundRate);
}

// A mix buffer of floats in -1 .. 1.
class Mix {
public:
    // The count must not be negative: the cast would turn it into an enormous size.
    explicit Mix(int32_t frames) : Values(static_cast<size_t>(frames), 0.0) {}

    // A tone from frame start for length frames, gliding from hz to toHz, with a few harmonics, a short
    // attack and an exponential decay.
    void Tone(int32_t start, int32_t length, double hz, double toHz, double level, int32_t harmonics = 1,
              double decay = 4.0) {
        // The phase is summed frame by frame instead of computed as frequency times time, which
        // keeps the wave continuous while the pitch glides and makes the glide end near toHz
        // rather than overshoot it.
        double phase = 0.0;
        // The attack is an eighth of the tone or 10 ms, whichever is shorter. The lower bound of 1
        // matters for tones under 8 frames, where length / 8 is 0 and the rise below would divide
        // by zero.
        const int32_t attack = std::max(1, std::min(length / 8, Frames(0.01)));
        for (int32_t i = 0; i < length; ++i) {
            // A tone that runs past the end of the buffer is cut there, so callers need not fit
            // lengths exactly. A negative start becomes a huge index and ends the loop at once.
            const size_t at = static_cast<size_t>(start + i);
            if (at >= Values.size()) {
                break;
            }
            const double t = static_cast<double>(i) / length;
            const double f = hz + (toHz - hz) * t;
            phase += 2.0 * std::numbers::pi * f / DemoSoundRate;
            double wave = 0.0;
            for (int32_t h = 1; h <= harmonics; ++h) {
                // Harmonic h has 1/h of the strength, as in a sawtooth. The level applies to the
                // fundamental, so the sum can be larger: with four harmonics its bound is 1 + 1/2
                // + 1/3 + 1/4, about 2.08.
                wave += std::sin(phase * h) / h;
            }
            const double rise = std::min(1.0, static_cast<double>(i) / attack);
            // Every tone fades to nothing at its end, so loops join without a click.
            const double fall = std::exp(-decay * t) * (1.0 - t);
            // Added to what is there, so overlapping tones mix. The sum may leave -1 .. 1 until
            // Pcm clamps it.
            Values[at] += level * wave * rise * fall;
        }
    }

    // A burst of noise from a generator of its own, for clicks, hats and splashes.
    void Noise(int32_t start, int32_t length, double level, uint32_t seed, double decay = 8.0) {
        // The lowest bit is forced on, so an even seed and the odd one after it give the same
        // noise: 4 and 5 both start from 5.
        uint32_t state = seed | 1u;
        for (int32_t i = 0; i < length; ++i) {
            const size_t at = static_cast<size_t>(start + i);
            if (at >= Values.size()) {
                break;
            }
            // A linear congruential generator modulo 2^32. Its low bits repeat after short
            // periods, so only the upper 24 are used: they run from 0 to 2^24 - 1, and dividing by
            // 2^23 and taking 1 away gives -1 up to just under 1.
            state = state * 1664525u + 1013904223u;
            const double white = static_cast<double>(state >> 8) / 8388608.0 - 1.0;
            const double t = static_cast<double>(i) / length;
            // There is no attack as in Tone: the burst starts at full level, which gives it its
            // click, and still fades to nothing at its end.
            Values[at] += level * white * std::exp(-decay * t) * (1.0 - t);
        }
    }

    // Clamps before scaling, so a mix that is too loud is flattened at the peak and the cast to 16
    // bits cannot overflow.
    std::vector<int16_t> Pcm() const {
        std::vector<int16_t> pcm(Values.size());
        for (size_t i = 0; i < Values.size(); ++i) {
            pcm[i] = static_cast<int16_t>(std::lround(std::clamp(Values[i], -1.0, 1.0) * Peak));
        }
        return pcm;
    }

    int32_t Length() const { return static_cast<int32_t>(Values.size()); }

private:
    std::vector<double> Values;
};

// Equal temperament: 12 gives 440 Hz and -14 about 98 Hz. The division by 12.0 must stay in
// floating point, as whole numbers would leave nothing but octaves.
double NoteHz(int32_t semitonesAboveA3) {
    return 220.0 * std::pow(2.0, semitonesAboveA3 / 12.0);
}

// Picks a recipe by folder, and the last recipe takes whatever no folder matched, so an unknown
// name also gets a sound; DemoSoundPcm turns such names away first.
std::vector<int16_t> EffectPcm(const std::string& path) {
    const uint32_t hash = NameHash(path);
    // A fraction from 0 to 0.999 that places this name within its recipe's pitch range.
    const double pick = static_cast<double>(hash % 1000u) / 1000.0;
    if (StartsWith(path, "Dubb\\")) {
        // Narration: three syllables of a speaking voice.
        Mix mix(Frames(0.45));
        for (int32_t syllable = 0; syllable < 3; ++syllable) {
            // Each syllable takes a different shift of the hash for its step of 0 to 4, which
            // makes a small melody peculiar to the name. The pitch lies between 180 and just under
            // 400 Hz.
            const double hz = 180.0 + 120.0 * pick + 25.0 * ((hash >> (syllable * 3)) % 5u);
            // Syllables start 0.15 s apart and last 0.14 s, which leaves a short gap between them.
            mix.Tone(syllable * Frames(0.15), Frames(0.14), hz, hz * 0.9, 0.8, 4, 2.0);
        }
        return mix.Pcm();
    }
    if (StartsWith(path, "Tutor\\")) {
        // The instructor: two seconds of speech, a syllable every fifth of a second, falling at each end
        // of a sentence.
        constexpr int32_t syllables = 10;
        Mix mix(Frames(2.0));
        for (int32_t syllable = 0; syllable < syllables; ++syllable) {
            const double hz = 150.0 + 40.0 * pick + 20.0 * ((hash >> (syllable * 2)) % 4u);
            // Syllables 4 and 9 end the two sentences and drop to three quarters of their pitch;
            // the others drop by a twentieth.
            const double fall = syllable % 5 == 4 ? 0.75 : 0.95;
            mix.Tone(syllable * Frames(0.2), Frames(0.17), hz, hz * fall, 0.8, 4, 2.0);
        }
        return mix.Pcm();
    }
    if (StartsWith(path, "Pinks2\\")) {
        // Interface blips.
        Mix mix(Frames(0.12));
        const double hz = 600.0 + 900.0 * pick;
        // A name with "down" in it falls to 0.6 of its pitch; the others rise to 1.4 times theirs.
        mix.Tone(0, mix.Length(), hz, hz * (path.find("down") != std::string::npos ? 0.6 : 1.4), 0.9, 2);
        return mix.Pcm();
    }
    if (StartsWith(path, "Pinks\\")) {
        // The characters' voices: a chirp with a wobble.
        Mix mix(Frames(0.25));
        const double hz = 350.0 + 500.0 * pick;
        // The chirp's direction follows the name too: the end factor runs from 0.7 to just under
        // 1.3, so a pick below 0.5 falls and one above it rises.
        mix.Tone(0, mix.Length(), hz, hz * (0.7 + 0.6 * pick), 0.8, 3, 3.0);
        mix.Tone(0, mix.Length(), hz * 1.5, hz * 1.2, 0.2, 1, 5.0);
        return mix.Pcm();
    }
    if (StartsWith(path, "Boosts\\")) {
        // A two-note chime.
        Mix mix(Frames(0.3));
        // A root of 12 to 23 semitones, from 440 to about 831 Hz; the second note is a fifth (7
        // semitones) higher and ends together with the first.
        const int32_t root = static_cast<int32_t>(hash % 12u) + 12;
        mix.Tone(0, Frames(0.3), NoteHz(root), NoteHz(root), 0.6, 2, 3.0);
        mix.Tone(Frames(0.1), Frames(0.2), NoteHz(root + 7), NoteHz(root + 7), 0.5, 2, 3.0);
        return mix.Pcm();
    }
    // Must be tested before the plain "Water\" folder below, which would match these names as
    // well.
    if (StartsWith(path, "Water\\Splech")) {
        // A splash: a burst of noise that dies away, with a low plop under it.
        Mix mix(Frames(0.35));
        mix.Noise(0, mix.Length(), 0.7, hash, 9.0);
        mix.Tone(0, Frames(0.12), 260.0 + 80.0 * pick, 90.0, 0.5, 1, 8.0);
        return mix.Pcm();
    }
    if (StartsWith(path, "Water\\")) {
        // Bubbles: rising blips over a splash.
        Mix mix(Frames(0.3));
        mix.Noise(0, mix.Length(), 0.3, hash, 6.0);
        for (int32_t bubble = 0; bubble < 4; ++bubble) {
            const double hz = 300.0 + 150.0 * ((hash >> (bubble * 4)) % 4u);
            mix.Tone(bubble * Frames(0.06), Frames(0.06), hz, hz * 2.0, 0.5);
        }
        return mix.Pcm();
    }
    // Clicks, ticks and falls.
    Mix mix(Frames(0.15));
    mix.Noise(0, mix.Length(), 0.6, hash, 10.0);
    mix.Tone(0, mix.Length(), 900.0 + 600.0 * pick, 400.0, 0.4);
    return mix.Pcm();
}

// A short loop of one bar: an arpeggio over a chord picked by the track's index, soft for style 1 and
// brighter with a kick for style 2.
std::vector<int16_t> MusicPcm(int32_t index) {
    // The result depends on the root and the brightness alone, so indices twelve apart, such as 0
    // and 12, give the same samples.
    constexpr int32_t notes = 8;
    Mix mix(Frames(1.6));
    const int32_t step = mix.Length() / notes;
    // Steps of five semitones modulo 12 reach all twelve roots before one repeats: 0, 5, 10, 3, 8
    // and so on.
    const int32_t root = (index * 5) % 12;
    // Odd indices are the "wx" tracks of MusicTrackNames, so reordering that table changes which
    // tracks are bright.
    const bool bright = index % 2 == 1;
    constexpr std::array<int32_t, notes> chord = {0, 4, 7, 12, 7, 4, 9, 5};
    for (int32_t n = 0; n < notes; ++n) {
        const double hz = NoteHz(root + chord[static_cast<size_t>(n)]);
        mix.Tone(n * step, step, hz, hz, 0.45, bright ? 4 : 1, 2.5);
        if (bright && n % 2 == 0) {
            mix.Tone(n * step, step / 2, 110.0, 40.0, 0.6, 1, 6.0);
        }
    }
    // A drone an octave below the root holds the bar together; its decay is slow, but it too
    // reaches nothing at the loop point.
    mix.Tone(0, mix.Length(), NoteHz(root - 12), NoteHz(root - 12), 0.25, 1, 0.5);
    return mix.Pcm();
}

// Every beat sample is exactly DemoBeatFrames long, so layers started together with the master
// stay in step with it.
std::vector<int16_t> BeatPcm(const std::string& path) {
    Mix mix(DemoBeatFrames);
    const uint32_t hash = NameHash(path);
    if (path == BeatMaster) {
        for (int32_t beat = 0; beat < 4; ++beat) {
            // Multiplying before dividing keeps rounding from adding up over the beats when the
            // length is not a multiple of 4.
            mix.Tone(beat * DemoBeatFrames / 4, DemoBeatFrames / 8, 120.0, 45.0, 0.9, 1, 5.0);
        }
    } else if (path.find("hats") != std::string::npos) {
        const int32_t hits = path.find("-a.") != std::string::npos ? 8 : 16;
        for (int32_t hit = 0; hit < hits; ++hit) {
            mix.Noise(hit * DemoBeatFrames / hits, DemoBeatFrames / 32, 0.35, hash + static_cast<uint32_t>(hit), 12.0);
        }
    } else if (path.find("bass") != std::string::npos) {
        // The cast comes before the subtraction because the hash is unsigned and would wrap below
        // zero. The root lies from -14 to -10, and the notes alternate between it and the fifth
        // above.
        const int32_t root = static_cast<int32_t>(hash % 5u) - 14;
        for (int32_t note = 0; note < 4; ++note) {
            const double hz = NoteHz(root + (note % 2) * 7);
            mix.Tone(note * DemoBeatFrames / 4, DemoBeatFrames / 4, hz, hz, 0.6, 3, 2.0);
        }
    } else {
        constexpr std::array<int32_t, 4> figure = {12, 16, 19, 14};
        for (int32_t note = 0; note < 4; ++note) {
            const double hz = NoteHz(figure[static_cast<size_t>(note)]);
            mix.Tone(note * DemoBeatFrames / 4, DemoBeatFrames / 4, hz, hz, 0.35, 2, 3.0);
        }
    }
    return mix.Pcm();
}

bool IsMusicTrack(const std::string& path) {
    return std::find(MusicTrackNames.begin(), MusicTrackNames.end(), path) != MusicTrackNames.end();
}

// Tests the folder alone, so a true result does not mean that the sample exists.
bool IsBeatSample(const std::string& path) {
    return StartsWith(path, "Beats\\");
}

} // namespace

std::vector<std::string> DemoEffectSamples() {
    std::vector<std::string> names(EffectSampleNames.begin(), EffectSampleNames.end());
    for (const NumberedSample& numbered : NumberedSamples) {
        for (int32_t n = numbered.First; n <= numbered.Last; ++n) {
            names.push_back(std::string(numbered.Stem) + std::to_string(n) + ".ogg");
        }
    }
    return names;
}

std::vector<std::string> DemoMusicTracks() {
    return {MusicTrackNames.begin(), MusicTrackNames.end()};
}

BeatLayerSection DemoBeatLayers() {
    BeatLayerSection section;
    section.MasterSample = BeatMaster;
    for (const std::vector<std::string>& samples : BeatLayerSamples()) {
        section.Layers.push_back({samples, 0});
    }
    return section;
}

// Lists effects, then music, then beats. AddDemoSounds creates a file for each record, so a name
// added to the tables gets both its record and its file.
std::vector<SampleLibRecord> DemoSoundLibrary() {
    std::vector<SampleLibRecord> records;
    for (const std::string& name : DemoEffectSamples()) {
        SampleLibRecord record;
        record.Path = name;
        // Narration and menu sounds play at the listener; the rest are placed in the world.
        const bool atListener = StartsWith(name, "Dubb\\") || StartsWith(name, "FX\\Menu");
        record.Params.InnerRadius = atListener ? 1000.0f : 200.0f;
        record.Params.OuterRadius = atListener ? 4000.0f : 1500.0f;
        record.CacheCount = atListener ? 0 : 2;
        record.FixedPitch = atListener;
        records.push_back(record);
    }
    for (const std::string& name : DemoMusicTracks()) {
        SampleLibRecord record;
        record.Path = name;
        record.Params.InnerRadius = 1000.0f;
        record.Params.OuterRadius = 4000.0f;
        record.Params.Loop = true;
        record.FixedPitch = true;
        records.push_back(record);
    }
    // Taken from the same section that DemoBeatLayers hands out, so each sample named by a layer
    // also has a library record.
    const BeatLayerSection beats = DemoBeatLayers();
    std::vector<std::string> beatSamples = {beats.MasterSample};
    for (const BeatLayerRecord& layer : beats.Layers) {
        beatSamples.insert(beatSamples.end(), layer.Samples.begin(), layer.Samples.end());
    }
    for (const std::string& name : beatSamples) {
        SampleLibRecord record;
        record.Path = name;
        record.Params.InnerRadius = 1000.0f;
        record.Params.OuterRadius = 4000.0f;
        record.Params.Loop = name == beats.MasterSample;
        // A filtered layer plays once for every character of a team at the same time.
        record.CacheCount = name == beats.MasterSample ? 0 : 3;
        record.FixedPitch = true;
        records.push_back(record);
    }
    return records;
}

// Returns an empty vector for a path that the demo does not list, which AddDemoSounds treats as a
// failure.
std::vector<int16_t> DemoSoundPcm(const std::string& path) {
    if (IsMusicTrack(path)) {
        const auto at = std::find(MusicTrackNames.begin(), MusicTrackNames.end(), path);
        return MusicPcm(static_cast<int32_t>(at - MusicTrackNames.begin()));
    }
    if (IsBeatSample(path)) {
        // Looking the path up in the library does not recurse, since building the library makes no
        // samples.
        const std::vector<SampleLibRecord> library = DemoSoundLibrary();
        const bool listed = std::any_of(library.begin(), library.end(),
                                        [&path](const SampleLibRecord& record) { return record.Path == path; });
        return listed ? BeatPcm(path) : std::vector<int16_t>{};
    }
    const std::vector<std::string> effects = DemoEffectSamples();
    // Needed because EffectPcm would answer any name, even a misspelt one, with its closing click
    // recipe.
    if (std::find(effects.begin(), effects.end(), path) == effects.end()) {
        return {};
    }
    return EffectPcm(path);
}

// Stops at the first sample that is empty, fails to encode or is refused by the archive. Files
// added before that are not taken back here, so after false the archive may hold part of the set
// without the library file.
bool AddDemoSounds(ArchiveWriter& archive) {
    const std::vector<SampleLibRecord> library = DemoSoundLibrary();
    for (const SampleLibRecord& record : library) {
        const std::vector<int16_t> pcm = DemoSoundPcm(record.Path);
        std::vector<uint8_t> file = WriteOggVorbis(pcm, 1, DemoSoundRate, EncodeQuality);
        if (pcm.empty() || file.empty() || !archive.AddFile("Sounds\\" + record.Path, std::move(file))) {
            return false;
        }
    }
    std::vector<uint8_t> libraryFile = WriteSampleLib(library);
    return !libraryFile.empty() && archive.AddFile(SoundLibPath, std::move(libraryFile));
}

} // namespace wx::datagen
