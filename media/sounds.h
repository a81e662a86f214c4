#pragma once
// The sound manager, the playing sounds and the sample library.
//
// Every sound is a sample of the library "Sounds\Wobbix.SoundLib": an Ogg Vorbis file decoded whole into
// one PCM block when it is first needed, with a main mixer buffer and a few cache buffers sharing that block,
// so that up to 1 + cache count copies of a sample play at once. Callers make a sound by sample name, set
// its position, factors and tracked position, start it and keep only its id; the manager recomputes every
// sound's volume, pan and frequency from the positions of the sounds and of the listeners once per sound
// step of the level and once per frame in the menus. The mixer plays plain stereo buffers: distance falloff,
// pan, pitch by distance and the flicker are all computed here.
//
// Units at the mixer: volume and pan in hundredths of a decibel (-10000 silent, 0 unchanged; pan positive
// to the right), frequency in Hz (100 .. 200000), play positions in sample frames.
//
// Determinism. Nothing here draws from the simulation's generator or random table: the flicker position of
// a new sound comes from the manager's own generator (OwnRandom). Whether a sound can be made depends on
// this machine alone (sound switched on, a device, free buffers, the local listeners), so a caller that
// chooses a sample name or a pitch with a simulation draw makes that draw into a named local first and
// only then asks for the sound, never under a condition of sound on or audible. Every New* operation may be
// called with sound off, without a device or out of range: it then returns nullptr or 0 and changes nothing
// that the simulation reads. There is deliberately no "is sound on" query to branch on.
//
// The music operations of TSoundMan are defined in music.cpp, beside the playlist. TMySound::ApplyLevelSound
// is defined in level_sounds.cpp, beside the level's sound emitters.

#include "core/declars.h"
#include "core/my_geometry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace wx {

class TAudioDevice;
class TAudioBuffer;
class TLevelMedia;
class TLevelSound;
class TMassFileStream;
class TMySample;
class TSoundMan;

// ---- The sample parameter block ----

// The same 32 bytes in the library file, in a sample, in a playing sound and in a level sound record.
constexpr int32_t SampleParamsSize = 32;

struct TSampleParams {
    // Up to this distance the sound plays at full volume.
    float InnerRadius = 0.0f;
    // At and beyond this distance the sound is silent; also its hearing range.
    float OuterRadius = 0.0f;
    // Percent, 100 = unchanged.
    int32_t Volume = 0;
    // Percent of the sample rate, 100 = unchanged.
    float Pitch = 0.0f;
    // Percent at the inner radius and closer, and beyond the outer radius. They take effect only when they are
    // neither both 0 nor both 100.
    float NearPitch = 0.0f;
    float FarPitch = 0.0f;
    // Distance from the plane of the listeners, a third coordinate of every distance.
    float Depth = 0.0f;
    uint8_t Loop = 0;
    // 1 = the pitch is modulated by the flicker table.
    uint8_t Flicker = 0;
    std::array<uint8_t, 2> Reserved{};
};

// Reads the 32 bytes field by field; a short stream leaves zeros and fails the stream.
void ReadSampleParams(TMassFileStream& stream, TSampleParams& params);

// ---- Shared values ----

// The global time scale that pitches of samples following speed go with; the level's play step sets it to
// the level's time scale every step.
inline float SoundSpeedFactor = 1.0f;

// Last volume and last frequency of a sound while nothing known has been sent to its buffer: no rounded
// value equals it, so the next update sends both.
constexpr int32_t UnknownSoundValue = -1000000;
constexpr int32_t SilentVolume = -10000;
constexpr int32_t MinSoundFrequency = 100;
constexpr int32_t MaxSoundFrequency = 200000;
// The volume a freshly loaded buffer waits at until a sound takes it.
constexpr int32_t ParkedBufferVolume = -9990;

constexpr int32_t ListenerSlotCount = 101;
// Entry 0 of the playlist, the menu track; the manager makes the music object for it at construction.
constexpr const char* MenuMusicTrack = "Music\\wob-jumpup-mini.ogg";
constexpr int32_t FlickerTableSize = 1024;
// More extra buffers than this per sample are not made, whatever the library says.
constexpr int32_t MaxCacheBuffers = 64;
// Entries of the library file at most; a larger count is taken for damage.
constexpr int32_t MaxLibrarySamples = 100000;

// 1024 factors 0.875 .. 1.125: eased ramps between random targets, ending on 1.0. Built on first use from a
// generator of its own seeded with 100, so it is the same on every machine and touches no other generator.
const std::array<float, FlickerTableSize>& FlickerTable();

// 602 × log2(x) (6.02 dB per doubling, in hundredths of a decibel), held to -10000 .. 0; -10000 for x not
// above 0.
double VolumeToGain(double x);

// The pan of a playing sound dx to the right of the main listener (negative: to the left). One-shots fall to
// the side faster with distance than loops; a source within 1 of the listener is centred.
int32_t OneShotPan(float innerRadius, float dx);
int32_t LoopPan(float innerRadius, float dx);

// The sample rate times every factor, rounded to the nearest Hz and held to 100 .. 200000.
int32_t ClampedFrequency(double hz);

// ---- TMySound ----

// One sound: made by the manager (not started), started by Play, updated while alive. Owned by the
// manager's one-shot list, its loop list or its music field; everyone else keeps the id and finds it again
// with TSoundMan::FindSound, or holds a reference only until the next update.
class TMySound {
public:
    // A sound of sample (nullptr for none) with the owner's next id, the level current now, the sample's
    // parameters and flicker byte, factors 1, a flicker position from the owner's generator and unknown last
    // values. It holds no buffer yet.
    TMySound(TSoundMan& owner, TMySample* sample);
    // Stops the buffer and gives it back to the sample.
    ~TMySound();
    TMySound(const TMySound&) = delete;
    TMySound& operator=(const TMySound&) = delete;

    // Brings volume, pan and frequency up to date (an update with step 0) and then plays the buffer from its
    // start, looping when the loop byte is set. A sound that this update finds dead (volume factor 0 or less,
    // out of range with stop out of range set) is not started; a one-shot of that kind goes at the next update.
    void Play();
    // Stops the buffer, keeping its position; started false. A one-shot that was stopped goes at the next
    // update, giving its buffer back.
    void Stop();
    // The buffer plays; false without a buffer.
    bool IsPlaying() const;
    // The play position in sample frames; 0 without a buffer.
    int32_t GetPlayPosition() const;
    // Sets the play position in sample frames; a refused position is tried once more.
    void SetPlayPosition(int32_t frames);

    // Only while sounds are switched on, with a sample and no buffer: loads the sample when needed and takes
    // one of its buffers. The buffer starts at full volume, centred and at the sample rate, and the last
    // values are unknown, so the next update sends this sound's own. True when a buffer was taken.
    bool AcquireBuffer();
    // Sends the volume for a falloff factor 0 .. 1 when its rounded value changed.
    void ApplyVolume(float falloff);
    // Sends the frequency for a pitch factor x when its rounded value changed. The frequency factor enters
    // once more here, so that the sounds the manager updates get it squared (1.05 gives 1.1025).
    void ApplyFrequency(float x);
    // Gives the sound the settings of a level sound emitter: its parameter block, flicker, random pitch and
    // position. Defined in level_sounds.cpp.
    void ApplyLevelSound(TLevelSound& emitter);

    // The tracked position when set, else the own position.
    const TMyPoint& CurrentPosition() const;

    TSoundMan* Owner = nullptr;
    // The level current when the sound was made; nullptr for sounds that outlive levels (menu clicks).
    TLevelMedia* Level = nullptr;
    int32_t Id = 0;
    // Lent by the sample; nullptr while the sound holds none.
    TAudioBuffer* Buffer = nullptr;
    TMySample* Sample = nullptr;
    bool IsMusic = false;
    TMyPoint Position{0.0f, 0.0f};
    // A point owned by someone else (a character's centre, the manager's main listener) that the sound
    // follows instead of its own position; TSoundMan::DetachSoundPositions cuts the link before it goes.
    const TMyPoint* TrackedPosition = nullptr;
    // When false the sound keeps running silently out of range.
    bool StopOutOfRange = true;
    // 0 or less stops the sound.
    float VolumeFactor = 1.0f;
    float FrequencyFactor = 1.0f;
    bool Flicker = false;
    // 0 .. FlickerTableSize - 1.
    int32_t FlickerPosition = 0;
    // The values last accepted by the buffer.
    int32_t LastVolume = UnknownSoundValue;
    int32_t LastFrequency = UnknownSoundValue;
    TSampleParams Params;
    // True from Play until Stop; a sound that was started and no longer plays has finished.
    bool Started = false;
    // Set by Stop; Play clears it.
    bool Stopped = false;
};

// ---- TMySample ----

struct TMySample_Cache_Buffer {
    // nullptr when the mixer could not make it: such an entry is never lent.
    std::unique_ptr<TAudioBuffer> Buffer;
    bool Free = false;
};

// One entry of the sample library with its buffers. Owned by the manager's sample list, which never
// shrinks while the program runs.
class TMySample {
public:
    TMySample(TSoundMan& owner, int32_t index);
    ~TMySample();
    TMySample(const TMySample&) = delete;
    TMySample& operator=(const TMySample&) = delete;

    // Reads one library entry of either layout and sets path and key; not loaded. The cache count is held to
    // 0 .. MaxCacheBuffers. The caller tests the stream's failure flag.
    void LoadFromStream(TMassFileStream& stream);
    // With a device and sounds switched on, unless loaded or failed: decodes the file and makes the main
    // buffer and the cache buffers. A file that cannot be decoded, or a main buffer the mixer refuses, marks
    // the sample failed: it is not tried again until its buffers are released.
    void Load();
    // Lends the main buffer when free, else the first free cache buffer; false when all are lent (the sound
    // is refused, not queued) or the sample holds no buffer.
    bool TakeBuffer(TAudioBuffer*& buffer);
    // Takes a lent buffer back (a buffer the sample does not know is left alone) and clears the reference.
    void ReturnBuffer(TAudioBuffer*& buffer);
    // Releases every buffer; sounds that hold one forget it first, so none is used or returned after it went.
    // Not loaded, not failed, no cache buffers.
    void ReleaseBuffers();
    // Whether the buffer is the main buffer or one of the cache buffers.
    bool Owns(const TAudioBuffer* buffer) const;

    TSoundMan* Owner = nullptr;
    // Relative to the sounds folder, as stored ("Pinks\saw2.ogg").
    std::string Path;
    // Path in ASCII upper case; every lookup compares with it.
    std::string Key;
    std::unique_ptr<TAudioBuffer> MainBuffer;
    bool MainBufferFree = false;
    std::vector<TMySample_Cache_Buffer> CacheBuffers;
    // How many cache buffers to make; 0 for entries of the old layout.
    int32_t CacheCount = 0;
    bool Loaded = false;
    // Position in the manager's sample list.
    int32_t Index = 0;
    TSampleParams Params;
    // The pitch of the sample's sounds follows SoundSpeedFactor.
    bool FollowsSpeed = true;
    // Of the decoded file.
    int32_t Channels = 0;
    int32_t Rate = 0;
    int32_t Frames = 0;
    bool Failed = false;
};

// Reads a library file into samples (index i for the i-th entry). False, with no samples, for a file that
// is damaged: a count that the bytes cannot hold, or an entry that runs past the end.
bool ReadSampleLibrary(TMassFileStream& stream, TSoundMan& owner, std::vector<std::unique_ptr<TMySample>>& samples);

// ---- TSoundMan ----

class TSoundMan {
public:
    static constexpr const char* LibraryFileName = "Wobbix.SoundLib";

    // dataRoot is the data root of the archive set; device is the opened mixer, or nullptr when there is none
    // (the game then runs silently). Reads the sample library and makes the music object for the menu track
    // (not started).
    TSoundMan(const std::string& dataRoot, std::unique_ptr<TAudioDevice> device);
    ~TSoundMan();
    TSoundMan(const TSoundMan&) = delete;
    TSoundMan& operator=(const TSoundMan&) = delete;

    // -- Making sounds. Each makes nothing and returns nullptr / 0 while not Enabled; a made sound is not
    // started. None of them draws from the simulation's generator or table.

    // A one-shot of the sample; nullptr for a bad index or when no buffer was free.
    TMySound* NewSound(int32_t sampleIndex);
    TMySound* NewSoundByName(const std::string& name);
    // The id of the new one-shot, or 0.
    int32_t NewSoundIdByName(const std::string& name);
    // A one-shot when IsAudibleAt holds for point, radius (below 0: the sample's outer radius) and the
    // sample's depth; else nullptr.
    TMySound* NewSoundIfAudible(const std::string& name, TMyPoint point, float radius);
    // Makes the one-shot first, then returns its id when audible as above, else 0; the unplayed sound is
    // marked stopped and goes at the next update.
    int32_t NewSoundIdIfAudible(const std::string& name, TMyPoint point, float radius);
    // A loop at point with the loop byte set, or nullptr for a bad index. Its buffer is taken by its first
    // update.
    TMySound* NewLoopSound(int32_t sampleIndex, TMyPoint point);
    TMySound* NewLoopSoundByName(const std::string& name, TMyPoint point);

    // -- Managing sounds.

    // The one-shot with that id (newest first), else the loop with it (newest first); nullptr for 0.
    TMySound* FindSound(int32_t id);
    // Stops, frees and removes the sound (one-shots first, then loops; the order of the rest is kept); false
    // when not found or id 0.
    bool FreeSound(int32_t id);
    // Frees every one-shot that has a level and every loop.
    void FreeLevelSounds();
    // Stops (does not free) every one-shot and loop of the level, and the music.
    void StopSoundsOfLevel(TLevelMedia* level);
    // Every sound that tracks a point other than the main listener copies it and stops tracking; called
    // before tracked objects go away.
    void DetachSoundPositions();
    // The next id; a counter at 0 is taken as 1, so 0 is never an id.
    int32_t NextSoundId();

    // The update: main listener := listener; without a device nothing more. Then the pan of every playing
    // sound, every loop, every one-shot (freeing those that are no longer alive) and the music. The level
    // passes its main listener and step 1 on its sound steps, the menus step 20 once per frame, the music
    // fade step 0.
    void Update(TMyPoint listener, int32_t flickerStep);
    // Some listener is nearer than radius to the point at the given depth (a box test first).
    bool IsAudibleAt(TMyPoint point, float radius, float depth) const;

    // A linear factor 0 .. 1: 1 up to inner, 0 from outer on, a linear fade between them, halved again for
    // every further inner radius of distance.
    static float DistanceFalloff(float d, float inner, float outer);
    // A percentage: near pitch up to the inner radius, far pitch beyond the outer, linear between.
    static float PitchByDistance(const TSampleParams& params, float d);
    // The distance from the sound to the nearest listener, -1 when it is inaudible and stops out of range;
    // the outer radius when it keeps running out of range.
    float ListenerDistance(const TMySound& sound) const;
    // Volume, frequency and flicker of one sound; false when it is no longer alive (then also stopped).
    bool UpdateSound(TMySound& sound, int32_t flickerStep);
    // The pan of every playing one-shot and loop that holds a buffer; the music is not panned.
    void UpdatePanning();

    // -- The sample library.

    // Reads the library file into the sample list; a missing or damaged file leaves it empty.
    void LoadLibrary();
    // The last sample whose key equals the name in upper case; nullptr when none.
    TMySample* FindSample(const std::string& name);
    // Its index, or -1.
    int32_t SampleIndexByName(const std::string& name);
    // Loads the found sample when it is not loaded yet.
    void LoadSampleByName(const std::string& name);
    void ReleaseSampleBuffers();
    // Loads every sample with cache buffers, the two samples every level plays ("Pinks\saw2.ogg",
    // "Pinks\teleport.ogg") and then the named samples the levels will need, which the level loader collects
    // from the boosts, particle systems, frame animations and sound emitters of the levels in both slots.
    void PreloadLevelSamples(std::span<const std::string> levelSampleNames);

    // -- Music (defined in music.cpp).

    // Makes the music object for a track path (not started).
    void CreateMusic(const std::string& trackPath);
    // The music step of Update.
    void UpdateMusic();
    // The path that should play now.
    std::string DesiredMusicTrack();
    // Advances the playlist position and returns the chosen path.
    std::string ChooseNextTrack();
    // An entry 0 .. 19 whose file exists below the sounds folder.
    bool TrackFileExists(int32_t entry);
    // The path equals (case-sensitive) one of the playlist entries 1 .. 19.
    bool IsPlaylistTrack(const std::string& path);
    // Stops the music and, with a music volume above 0, starts the next playlist track.
    void NextMusicTrack();
    // Switches to the tutorial track.
    void PlayTutorialMusic();
    // Fades the music out in 20 volume steps over ms milliseconds (blocking), stops it and restores the
    // music volume setting.
    void FadeOutMusic(int32_t ms);

    // -- Settings as the manager reads them (the program's settings; sound on and full volume without them).

    static bool SoundsOn();
    static int32_t MasterVolume();

    // The mixer, or nullptr when there is none.
    TAudioDevice* Device() const { return AudioDevice.get(); }
    const std::string& SoundsFolder() const { return Folder; }

    // While false no sound is made.
    bool Enabled = true;
    // The level the game manager made current.
    TLevelMedia* ActiveLevel = nullptr;
    std::vector<std::unique_ptr<TMySample>> Samples;
    std::vector<std::unique_ptr<TMySound>> OneShots;
    std::vector<std::unique_ptr<TMySound>> Loops;
    // The music track's sound, or nullptr.
    std::unique_ptr<TMySound> Music;
    // The point given to the last Update; sounds placed at the listener track it.
    TMyPoint MainListener{0.0f, 0.0f};
    // The level writes count, slots and main listener every sound step: with one viewport the count is 1 and
    // slot 0 is the main listener; with split screen each slot holds one viewport's character centre.
    std::array<TMyPoint, ListenerSlotCount> ListenerSlots{};
    int32_t ListenerCount = 1;
    // Flicker positions of new sounds are drawn from here, never from the simulation's generator.
    TRandomState OwnRandom;

private:
    // Appends with the capacity growing by 200 entries, as the list always has.
    void AddOneShot(std::unique_ptr<TMySound> sound);
    // The listener slots in use, held to the slot array.
    int32_t ListenersInUse() const;

    std::unique_ptr<TAudioDevice> AudioDevice;
    std::string Folder;
    int32_t NextId = 1;
};

// The program's sound manager, created at start-up after the renderer and freed at shut-down.
inline TSoundMan* SoundMan = nullptr;

} // namespace wx
