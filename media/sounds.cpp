/*
 * Sounds are made from library samples and mixed by position against the listener. The manager
 * reads the library once, decodes a sample when it is first needed and owns all three layers:
 * samples own the device buffers, sounds only borrow one, and callers receive plain pointers or
 * ids. A sound is silent until its Play is called; after that the manager's Update must run
 * regularly to set panning, volume and pitch and to drop finished one-shots. Because buffers are
 * borrowed, sounds have to let go of them before their sample releases them or is destroyed.
 */
#include "media/sounds.h"

#include "core/det_math.h"
#include "core/global_sys.h"
#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "core/setup.h"
#include "core/trace.h"
#include "media/level_media.h"
#include "platform/audio.h"
#include "platform/ogg_vorbis.h"
#include "tools/status.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

namespace wx {

namespace {

// The smallest entries of the library file: an old-layout entry with an empty path (Int16 and the block).
constexpr int32_t MinLibraryEntrySize = 2 + SampleParamsSize;
// How many more one-shots the list makes room for each time it is full.
constexpr size_t OneShotCapacityStep = 200;

// Only the letters a to z change, independent of the locale, so other bytes in a path must match
// exactly when names are compared.
std::string AsciiUpper(const std::string& text) {
    std::string result = text;
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return result;
}

// The table is a chain of eased ramps between random factors from 0.875 up to 1.125. It starts at
// 1 and its last ramp heads back to 1, so playback can wrap from the end to the start without a
// jump in pitch.
std::array<float, FlickerTableSize> BuildFlickerTable() {
    Trace(TraceSounds + 0);
    std::array<float, FlickerTableSize> table{};
    // A generator of its own: the table must not depend on, nor disturb, any other generator's state.
    TRandomState state;
    // The fixed seed makes the table the same on every run; changing the number or order of the
    // draws below changes all values after that point.
    state.RandSeed = 100;
    TRandomScope scope(state);
    float from = 1.0f;
    int32_t i = 0;
    for (;;) {
        // The draw comes before the end test, so the last ramp is followed by one unused draw.
        const double r = Random();
        if (i >= FlickerTableSize) {
            break;
        }
        const int32_t rest = FlickerTableSize - i;
        int32_t n = rest;
        // Ramps are 2 to 21 entries long while more than 30 entries remain, so a ramp cannot run
        // past the table. The final stretch of 30 or fewer becomes one ramp.
        if (rest > 30) {
            const int32_t length = Random(20);
            n = length + 2;
        }
        const float target = n < rest ? static_cast<float>(0.875 + 0.25 * r) : 1.0f;
        for (int32_t k = 0; k < n; ++k) {
            // k / n stays below 1, so a ramp stops just short of its target and the next ramp
            // begins exactly on it; no value is doubled at the joint.
            table[static_cast<size_t>(i)] =
                from + EaseInOut(static_cast<float>(k) / static_cast<float>(n)) * (target - from);
            ++i;
        }
        from = target;
    }
    return table;
}

// The whole file from the archive set, decoded; nothing when it is missing or does not decode.
std::optional<TPcmData> DecodeOggFile(const std::string& path) {
    Trace(TraceSounds + 1);
    if (!DataFileExists(path)) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    {
        TMassFileStream stream(path);
        // A negative size is treated as an empty file, and a read that returns fewer bytes than
        // the size gives no result instead of decoding a partial file.
        bytes.resize(static_cast<size_t>(std::max(stream.Size(), 0)));
        if (stream.Read(bytes.data(), static_cast<int32_t>(bytes.size())) != static_cast<int32_t>(bytes.size())) {
            return std::nullopt;
        }
    }
    return DecodeOggVorbis(bytes);
}

// A profiling timer around a piece of the manager's work, reported to the developer status window.
class TProfiled {
public:
    // The name is kept as a view until the destructor reports it, so the text passed in must
    // outlive the timer; the callers here pass literals.
    explicit TProfiled(std::string_view name) : Name(name) {
        if (GlobalSys != nullptr) {
            GlobalSys->StartTimer(Name);
        }
    }
    ~TProfiled() {
        // Without a status window the measurement is simply dropped.
        if (GlobalSys != nullptr && Status != nullptr) {
            Status->AddSampleIfVisible(Name, TruncInt(GlobalSys->TimerElapsed(Name) * 100000000.0));
        }
    }
    TProfiled(const TProfiled&) = delete;
    TProfiled& operator=(const TProfiled&) = delete;

private:
    std::string_view Name;
};

// Clears the buffer reference of every sound that holds one of the sample's buffers.
void ForgetBuffersOf(TSoundMan& owner, const TMySample& sample) {
    // Has to run while the sample still owns its buffers: sounds hold raw pointers to them, which
    // would dangle once the buffers are destroyed. One-shots, loops and the music are all
    // searched, since each may have borrowed from this sample.
    Trace(TraceSounds + 2);
    const auto forget = [&sample](TMySound* sound) {
        if (sound != nullptr && sound->Buffer != nullptr && sample.Owns(sound->Buffer)) {
            sound->Buffer->Stop();
            sound->Buffer = nullptr;
        }
    };
    for (const auto& sound : owner.OneShots) {
        forget(sound.get());
    }
    for (const auto& sound : owner.Loops) {
        forget(sound.get());
    }
    forget(owner.Music.get());
}

} // namespace

// ---- Shared values ----

void ReadSampleParams(TMassFileStream& stream, TSampleParams& params) {
    // The order of the reads is the layout in the library file, shared by both entry layouts:
    // seven four-byte values, then four single bytes. The reserved bytes are read as well, so that
    // the stream ends up at whatever follows the block.
    Trace(TraceSounds + 3);
    stream.ReadSingle(params.InnerRadius);
    stream.ReadSingle(params.OuterRadius);
    stream.ReadInteger(params.Volume);
    stream.ReadSingle(params.Pitch);
    stream.ReadSingle(params.NearPitch);
    stream.ReadSingle(params.FarPitch);
    stream.ReadSingle(params.Depth);
    stream.ReadByte(params.Loop);
    stream.ReadByte(params.Flicker);
    stream.ReadByte(params.Reserved[0]);
    stream.ReadByte(params.Reserved[1]);
}

// The table is built on the first call and shared afterwards; the manager's constructor makes that
// first call so that no update has to.
const std::array<float, FlickerTableSize>& FlickerTable() {
    Trace(TraceSounds + 4);
    static const std::array<float, FlickerTableSize> table = BuildFlickerTable();
    return table;
}

double VolumeToGain(double x) {
    Trace(TraceSounds + 5);
    // Written as a negation so that NaN ends here too, along with zero and negative factors, for
    // which the logarithm has no usable value.
    if (!(x > 0.0)) {
        return static_cast<double>(SilentVolume);
    }
    const double gain = 602.0 * DetLn(x) / DetLn(2.0);
    return std::clamp(gain, static_cast<double>(SilentVolume), 0.0);
}

// The pan stays at the centre while the sound is within the inner radius sideways, then grows with
// distance; a positive result means the sound lies to the right. With an inner radius of 100 and
// dx 400, b is 0.25, e is 0.475 and the pan is 646. As e cannot fall below 0.3, the pan stays
// within about 1045 either way.
int32_t OneShotPan(float innerRadius, float dx) {
    Trace(TraceSounds + 6);
    // Below a distance of 1 the ratio is fixed at 1, which also keeps dx = 0 out of the division.
    const float b = std::fabs(dx) > 1.0f ? innerRadius / dx : 1.0f;
    const float e = std::min(std::fabs(b), 1.0f) * 0.7f + 0.3f;
    const int32_t p = TruncInt(VolumeToGain(static_cast<double>(e)));
    return dx >= 0.0f ? -p : p;
}

// Loops pan earlier and harder than one-shots: the centre zone is a quarter of the inner radius
// and e may drop to 0.1, about 1999 at the extreme. With an inner radius of 400 and dx 400, e is
// 0.325 and the pan is 976, where a one-shot would still be centred.
int32_t LoopPan(float innerRadius, float dx) {
    Trace(TraceSounds + 7);
    const float b = std::fabs(dx) > 1.0f ? innerRadius * 0.25f / dx : 1.0f;
    const float e = std::min(std::fabs(b), 1.0f) * 0.9f + 0.1f;
    const int32_t p = TruncInt(VolumeToGain(static_cast<double>(e)));
    return dx >= 0.0f ? -p : p;
}

int32_t ClampedFrequency(double hz) {
    Trace(TraceSounds + 8);
    return std::clamp(RoundInt(hz), MinSoundFrequency, MaxSoundFrequency);
}

// ---- TMySound ----

TMySound::TMySound(TSoundMan& owner, TMySample* sample) : Owner(&owner), Level(CurrentLevelMedia), Sample(sample) {
    Trace(TraceSounds + 9);
    Id = owner.NextSoundId();
    if (sample != nullptr) {
        Params = sample->Params;
    }
    Flicker = Params.Flicker != 0;
    TRandomScope scope(owner.OwnRandom);
    // A random start in the table keeps sounds made at the same moment from wavering in step.
    FlickerPosition = Random(FlickerTableSize);
}

// The buffer is stopped before it goes back, because the sample may hand it to another sound at
// once. The sample must still exist here.
TMySound::~TMySound() {
    Trace(TraceSounds + 10);
    if (Buffer != nullptr) {
        Buffer->Stop();
        if (Sample != nullptr) {
            Sample->ReturnBuffer(Buffer);
        }
        Buffer = nullptr;
    }
}

// UpdateSound runs first with a flicker step of 0: it borrows a buffer if none is held and sets
// volume and pitch before the first frame is heard. Panning is not part of it and follows in the
// manager's next Update.
void TMySound::Play() {
    Trace(TraceSounds + 11);
    // Playing starts afresh: a sound that ran out or was stopped is no longer finished.
    Started = false;
    Stopped = false;
    // Out of range or at zero volume the sound is left unstarted, and nothing starts it later by
    // itself; the caller has to call Play again.
    if (!Owner->UpdateSound(*this, 0)) {
        // Started now it would play at the volume its buffer was left at until the next update.
        return;
    }
    if (Buffer != nullptr) {
        Buffer->SetPosition(0);
        Buffer->Play(Params.Loop != 0);
    }
    // Set even when no buffer was free. The next update then sees a started sound that is not
    // playing: a one-shot is removed, and a loop stays silent until Play is called again.
    Started = true;
}

// Keeps the buffer borrowed for now. A one-shot gives it back when the next Update removes it, a
// loop when it is freed.
void TMySound::Stop() {
    Trace(TraceSounds + 12);
    if (Buffer != nullptr) {
        Buffer->Stop();
    }
    Started = false;
    Stopped = true;
}

bool TMySound::IsPlaying() const {
    Trace(TraceSounds + 13);
    return Buffer != nullptr && Buffer->IsPlaying();
}

int32_t TMySound::GetPlayPosition() const {
    Trace(TraceSounds + 14);
    if (Buffer == nullptr) {
        return 0;
    }
    // The position is limited to the Int32 range, so a longer one reads as the maximum instead of
    // wrapping.
    return static_cast<int32_t>(std::clamp<int64_t>(Buffer->GetPosition(), 0, std::numeric_limits<int32_t>::max()));
}

void TMySound::SetPlayPosition(int32_t frames) {
    Trace(TraceSounds + 15);
    if (Buffer != nullptr && !Buffer->SetPosition(frames)) {
        Buffer->SetPosition(frames);
    }
}

// Returns true only when a buffer was newly borrowed; a sound that already holds one gets false,
// as does one whose sample failed to load or has all its buffers in use.
bool TMySound::AcquireBuffer() {
    Trace(TraceSounds + 16);
    if (!TSoundMan::SoundsOn() || Sample == nullptr || Buffer != nullptr) {
        return false;
    }
    if (!Sample->Loaded) {
        Sample->Load();
    }
    if (!Sample->TakeBuffer(Buffer)) {
        return false;
    }
    // The buffer may come from a sound that panned and pitched it; nothing known has been sent for this one.
    Buffer->SetVolume(0);
    Buffer->SetPan(0);
    Buffer->SetFrequency(Sample->Rate);
    // Forgetting the last values makes the next ApplyVolume and ApplyFrequency send theirs,
    // whatever they are.
    LastVolume = UnknownSoundValue;
    LastFrequency = UnknownSoundValue;
    return true;
}

void TMySound::ApplyVolume(float falloff) {
    Trace(TraceSounds + 17);
    if (Buffer == nullptr) {
        return;
    }
    // The master volume and the sound's own volume are percentages, the other two are plain
    // factors. With both percentages at 100, VolumeFactor 1 and a falloff of 0.5 the level is 0.5,
    // so the gain sent is -602.
    const double level = static_cast<double>(TSoundMan::MasterVolume()) * 0.01 * static_cast<double>(falloff) *
                         static_cast<double>(VolumeFactor) * static_cast<double>(Params.Volume) / 100.0;
    const int32_t gain = RoundInt(VolumeToGain(level));
    // The value is remembered only if the buffer accepted it, so a refused change is tried again
    // at the next update, while an unchanged one costs no call.
    if (gain != LastVolume && Buffer->SetVolume(gain)) {
        LastVolume = gain;
    }
}

void TMySound::ApplyFrequency(float x) {
    Trace(TraceSounds + 18);
    if (Buffer == nullptr || Sample == nullptr) {
        return;
    }
    double speed = 1.0;
    // Music keeps its pitch whatever the speed, and so do samples whose library entry says so; for
    // the rest the effect is held between 0.7 and 1.3.
    if (!IsMusic && Sample->FollowsSpeed) {
        speed = static_cast<double>(std::clamp(SoundSpeedFactor, 0.7f, 1.3f));
    }
    // Pitch is a percentage of the sample's own rate: a pitch of 50 on a 44100 Hz sample gives
    // 22050 Hz when the other factors are 1, before the limits are applied.
    const double hz = static_cast<double>(x) * static_cast<double>(FrequencyFactor) *
                      static_cast<double>(Params.Pitch) * 0.01 * static_cast<double>(Sample->Rate) * speed;
    const int32_t frequency = ClampedFrequency(hz);
    if (frequency != LastFrequency && Buffer->SetFrequency(frequency)) {
        LastFrequency = frequency;
    }
}

// The tracked position is read through a pointer the sound does not own, so whatever it points to
// must outlive the sound or be detached first with DetachSoundPositions.
const TMyPoint& TMySound::CurrentPosition() const {
    Trace(TraceSounds + 19);
    return TrackedPosition != nullptr ? *TrackedPosition : Position;
}

// ---- TMySample ----

TMySample::TMySample(TSoundMan& owner, int32_t index) : Owner(&owner), Index(index) {
    Trace(TraceSounds + 20);
}

TMySample::~TMySample() = default;

void TMySample::LoadFromStream(TMassFileStream& stream) {
    Trace(TraceSounds + 21);
    // The sign of the first Int16 tells the layouts apart: negative means the newer entry,
    // anything else is already the length of the path.
    const int16_t marker = stream.ReadSmallIntValue();
    if (marker < 0) {
        stream.ReadString(Path);
        ReadSampleParams(stream, Params);
        int32_t cacheCount = 0;
        stream.ReadInteger(cacheCount);
        CacheCount = std::clamp(cacheCount, 0, MaxCacheBuffers);
        // Stored inverted: 1 means the pitch stays put.
        FollowsSpeed = stream.ReadByteValue() == 0;
        // The rest of the entry is skipped so that the next one starts in the right place.
        stream.Skip(15);
    } else {
        // The old layout: the Int16 is the path's length, and nothing follows the parameter block.
        Path.assign(static_cast<size_t>(marker), '\0');
        stream.Read(Path.data(), marker);
        ReadSampleParams(stream, Params);
        CacheCount = 0;
        FollowsSpeed = true;
    }
    // The upper-case key is what FindSample compares, so it has to be rebuilt whenever the path
    // changes.
    Key = AsciiUpper(Path);
    Loaded = false;
}

void TMySample::Load() {
    Trace(TraceSounds + 22);
    TAudioDevice* device = Owner->Device();
    // With no device or with sound switched off nothing is marked as failed, so a later call can
    // still load the sample. A real failure is remembered: a loop without a buffer asks again on
    // each update and would otherwise decode the file every time.
    if (device == nullptr || !TSoundMan::SoundsOn() || Loaded || Failed) {
        return;
    }
    std::optional<TPcmData> pcm = DecodeOggFile(Owner->SoundsFolder() + Path);
    if (!pcm) {
        Failed = true;
        return;
    }
    // These values are taken before the decoded data is moved into the shared block below.
    Channels = pcm->Channels;
    Rate = pcm->Rate;
    Frames = static_cast<int32_t>(std::min<int64_t>(pcm->Frames(), std::numeric_limits<int32_t>::max()));
    const TPcmBlock block = std::make_shared<const TPcmData>(std::move(*pcm));
    MainBuffer = device->CreateBuffer(block);
    if (MainBuffer == nullptr) {
        Failed = true;
        Loaded = false;
        return;
    }
    Loaded = true;
    MainBufferFree = true;
    MainBuffer->SetVolume(ParkedBufferVolume);
    // The cache buffers share the decoded block with the main buffer.
    CacheBuffers.clear();
    CacheBuffers.reserve(static_cast<size_t>(CacheCount));
    for (int32_t i = 0; i < CacheCount; ++i) {
        TMySample_Cache_Buffer cache;
        cache.Buffer = device->DuplicateBuffer(*MainBuffer);
        if (cache.Buffer != nullptr) {
            cache.Free = true;
            cache.Buffer->SetVolume(ParkedBufferVolume);
            cache.Buffer->SetFrequency(Rate);
        }
        // An entry is added even if the duplicate could not be made; it holds a null buffer, which
        // TakeBuffer passes over.
        CacheBuffers.push_back(std::move(cache));
    }
}

// Hands out the main buffer first, then the free cache buffers. A sample with a CacheCount of 3
// can thus serve up to four sounds at once; a fifth gets nothing, and its argument is left
// unchanged.
bool TMySample::TakeBuffer(TAudioBuffer*& buffer) {
    Trace(TraceSounds + 23);
    if (MainBuffer == nullptr) {
        return false;
    }
    if (MainBufferFree) {
        MainBufferFree = false;
        buffer = MainBuffer.get();
        return true;
    }
    for (TMySample_Cache_Buffer& cache : CacheBuffers) {
        if (cache.Free && cache.Buffer != nullptr) {
            cache.Free = false;
            buffer = cache.Buffer.get();
            return true;
        }
    }
    return false;
}

// Clears the caller's pointer in every case, so a returned buffer cannot be used by mistake. The
// buffer is not stopped here; the sound does that beforehand.
void TMySample::ReturnBuffer(TAudioBuffer*& buffer) {
    Trace(TraceSounds + 24);
    if (buffer != nullptr) {
        if (buffer == MainBuffer.get()) {
            MainBufferFree = true;
        } else {
            for (TMySample_Cache_Buffer& cache : CacheBuffers) {
                if (cache.Buffer.get() == buffer) {
                    cache.Free = true;
                    break;
                }
            }
        }
    }
    buffer = nullptr;
}

// The sounds let go of the buffers first, then the sample returns to its unloaded state. Clearing
// Failed allows another attempt, so a file that could not be decoded earlier is tried again at the
// next Load.
void TMySample::ReleaseBuffers() {
    Trace(TraceSounds + 25);
    ForgetBuffersOf(*Owner, *this);
    MainBuffer.reset();
    MainBufferFree = false;
    CacheBuffers.clear();
    Loaded = false;
    Failed = false;
}

bool TMySample::Owns(const TAudioBuffer* buffer) const {
    Trace(TraceSounds + 26);
    if (buffer == nullptr) {
        return false;
    }
    if (buffer == MainBuffer.get()) {
        return true;
    }
    return std::any_of(CacheBuffers.begin(), CacheBuffers.end(),
                       [buffer](const TMySample_Cache_Buffer& cache) { return cache.Buffer.get() == buffer; });
}

// All or nothing: if the count is implausible or any entry cannot be read completely, the list is
// left empty and the result is false. Otherwise each sample's index equals its place in the list.
bool ReadSampleLibrary(TMassFileStream& stream, TSoundMan& owner, std::vector<std::unique_ptr<TMySample>>& samples) {
    Trace(TraceSounds + 27);
    samples.clear();
    const int32_t count = stream.ReadIntegerValue();
    const int32_t left = stream.Size() - stream.Position();
    // The count is checked against the bytes left before any memory is reserved for it, so a
    // damaged count cannot ask for more entries than the file could hold.
    if (stream.Failed() || count < 0 || count > MaxLibrarySamples || count > left / MinLibraryEntrySize) {
        return false;
    }
    samples.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto sample = std::make_unique<TMySample>(owner, i);
        sample->LoadFromStream(stream);
        if (stream.Failed()) {
            samples.clear();
            return false;
        }
        samples.push_back(std::move(sample));
    }
    return true;
}

// ---- TSoundMan ----

TSoundMan::TSoundMan(const std::string& dataRoot, std::unique_ptr<TAudioDevice> device) {
    Trace(TraceSounds + 28);
    FlickerTable();
    Folder = dataRoot;
    if (!Folder.empty() && Folder.back() != '/' && Folder.back() != '\\') {
        Folder += '/';
    }
    // The folder must be complete before LoadLibrary, which builds the library's path from it.
    Folder += "Sounds\\";
    Enabled = true;
    LoadLibrary();
    NextId = 1;
    // A device that reaches no output is no device: nothing is decoded for it and the game runs silently.
    // The offline mixer of the tests and tools counts as a device.
    if (device != nullptr && (device->HasOutput() || device->IsOffline())) {
        AudioDevice = std::move(device);
    }
    CreateMusic(MenuMusicTrack);
}

TSoundMan::~TSoundMan() {
    Trace(TraceSounds + 29);
    // Sounds give their buffers back to the samples, so they go first.
    Music.reset();
    OneShots.clear();
    Loops.clear();
    Samples.clear();
    // The device is released last, while no sample holds a buffer made by it any more.
    AudioDevice.reset();
}

// Makes a one-shot that already holds a buffer but is not playing; the caller sets it up and calls
// Play. The list owns it and an Update may remove it, so code that needs it later should keep the
// Id and use FindSound.
TMySound* TSoundMan::NewSound(int32_t sampleIndex) {
    Trace(TraceSounds + 30);
    if (!Enabled || sampleIndex < 0 || sampleIndex >= static_cast<int32_t>(Samples.size())) {
        return nullptr;
    }
    TProfiled profiled("Add Sound");
    TMySample* sample = Samples[static_cast<size_t>(sampleIndex)].get();
    if (!sample->Loaded) {
        sample->Load();
    }
    auto sound = std::make_unique<TMySound>(*this, sample);
    bool haveBuffer = false;
    {
        TProfiled buffer("Add Sound cr buf");
        haveBuffer = sound->AcquireBuffer();
    }
    // Without a buffer the one-shot is dropped here and never enters the list; its id has been
    // used up all the same.
    if (!haveBuffer) {
        return nullptr;
    }
    TMySound* made = sound.get();
    AddOneShot(std::move(sound));
    return made;
}

TMySound* TSoundMan::NewSoundByName(const std::string& name) {
    Trace(TraceSounds + 31);
    if (!Enabled) {
        return nullptr;
    }
    return NewSound(SampleIndexByName(name));
}

int32_t TSoundMan::NewSoundIdByName(const std::string& name) {
    Trace(TraceSounds + 32);
    const TMySound* sound = NewSoundByName(name);
    return sound != nullptr ? sound->Id : 0;
}

// The range is tested before anything is created, so an inaudible sound neither loads its sample
// nor takes a buffer. A negative radius means the sample's own outer radius.
TMySound* TSoundMan::NewSoundIfAudible(const std::string& name, TMyPoint point, float radius) {
    Trace(TraceSounds + 33);
    if (!Enabled) {
        return nullptr;
    }
    const TMySample* sample = FindSample(name);
    if (sample == nullptr) {
        return nullptr;
    }
    const float range = radius < 0.0f ? sample->Params.OuterRadius : radius;
    if (!IsAudibleAt(point, range, sample->Params.Depth)) {
        return nullptr;
    }
    return NewSound(sample->Index);
}

int32_t TSoundMan::NewSoundIdIfAudible(const std::string& name, TMyPoint point, float radius) {
    Trace(TraceSounds + 34);
    TMySound* sound = NewSoundByName(name);
    if (sound == nullptr) {
        return 0;
    }
    const float range = radius < 0.0f ? sound->Params.OuterRadius : radius;
    if (IsAudibleAt(point, range, sound->Params.Depth)) {
        return sound->Id;
    }
    // Within its outer radius but not the radius asked for, an unplayed sound would stay alive and hold its
    // buffer; marked stopped it goes at the next update.
    sound->Stopped = true;
    return 0;
}

// Unlike a one-shot, a loop is made even when no buffer can be had; UpdateSound borrows one when
// the loop is in range. Setting Loop changes only this sound's copy of the parameters.
TMySound* TSoundMan::NewLoopSound(int32_t sampleIndex, TMyPoint point) {
    Trace(TraceSounds + 35);
    if (!Enabled || sampleIndex < 0 || sampleIndex >= static_cast<int32_t>(Samples.size())) {
        return nullptr;
    }
    TMySample* sample = Samples[static_cast<size_t>(sampleIndex)].get();
    if (!sample->Loaded) {
        sample->Load();
    }
    auto sound = std::make_unique<TMySound>(*this, sample);
    sound->Params.Loop = 1;
    sound->Position = point;
    Loops.push_back(std::move(sound));
    // The pointer stays valid when the list grows, since the list moves only the owning pointers;
    // it ends when the loop is freed.
    return Loops.back().get();
}

TMySound* TSoundMan::NewLoopSoundByName(const std::string& name, TMyPoint point) {
    Trace(TraceSounds + 36);
    if (!Enabled) {
        return nullptr;
    }
    return NewLoopSound(SampleIndexByName(name), point);
}

// Id 0 stands for no sound. The newest sounds are looked at first, and the music is not searched.
TMySound* TSoundMan::FindSound(int32_t id) {
    Trace(TraceSounds + 37);
    if (id == 0) {
        return nullptr;
    }
    for (auto it = OneShots.rbegin(); it != OneShots.rend(); ++it) {
        if ((*it)->Id == id) {
            return it->get();
        }
    }
    for (auto it = Loops.rbegin(); it != Loops.rend(); ++it) {
        if ((*it)->Id == id) {
            return it->get();
        }
    }
    return nullptr;
}

bool TSoundMan::FreeSound(int32_t id) {
    Trace(TraceSounds + 38);
    if (id == 0) {
        return false;
    }
    for (auto* list : {&OneShots, &Loops}) {
        const auto found =
            std::find_if(list->begin(), list->end(), [id](const std::unique_ptr<TMySound>& s) { return s->Id == id; });
        if (found != list->end()) {
            // The destructor stops the buffer and gives it back.
            list->erase(found);
            return true;
        }
    }
    return false;
}

// One-shots made while no level was current, such as those of a menu, play on. Loops go without
// regard to their level.
void TSoundMan::FreeLevelSounds() {
    Trace(TraceSounds + 39);
    std::erase_if(OneShots, [](const std::unique_ptr<TMySound>& sound) { return sound->Level != nullptr; });
    Loops.clear();
}

void TSoundMan::StopSoundsOfLevel(TLevelMedia* level) {
    Trace(TraceSounds + 40);
    for (auto* list : {&OneShots, &Loops}) {
        for (const auto& sound : *list) {
            if (sound->Level == level) {
                // The lists are left as they are; the next Update removes the stopped one-shots.
                sound->Stop();
            }
        }
    }
    if (Music != nullptr) {
        Music->Stop();
    }
}

// To be called before the objects that sounds follow are destroyed: each sound keeps the last
// position as its own and drops the pointer. MainListener is exempt because it belongs to the
// manager and stays valid.
void TSoundMan::DetachSoundPositions() {
    Trace(TraceSounds + 41);
    for (auto* list : {&OneShots, &Loops}) {
        for (const auto& sound : *list) {
            if (sound->TrackedPosition != nullptr && sound->TrackedPosition != &MainListener) {
                sound->Position = *sound->TrackedPosition;
                sound->TrackedPosition = nullptr;
            }
        }
    }
}

int32_t TSoundMan::NextSoundId() {
    Trace(TraceSounds + 42);
    if (NextId == 0) {
        NextId = 1;
    }
    const int32_t id = NextId;
    // The addition is done unsigned because signed overflow is undefined; after the largest Int32
    // the ids continue with the negative ones. When they reach 0 the next call moves on to 1,
    // since 0 means no sound.
    NextId = static_cast<int32_t>(static_cast<uint32_t>(NextId) + 1u);
    return id;
}

void TSoundMan::Update(TMyPoint listener, int32_t flickerStep) {
    Trace(TraceSounds + 43);
    // Stored even without a device, because IsAudibleAt still measures from it.
    MainListener = listener;
    if (AudioDevice == nullptr) {
        return;
    }
    UpdatePanning();
    // Loops stay in their list, playing or not, until they are freed by name.
    for (const auto& loop : Loops) {
        UpdateSound(*loop, flickerStep);
    }
    for (size_t i = 0; i < OneShots.size();) {
        if (UpdateSound(*OneShots[i], flickerStep)) {
            ++i;
        } else {
            // Erasing destroys the sound and gives its buffer back. The index stays, as the next
            // sound has moved into this place.
            OneShots.erase(OneShots.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    TProfiled profiled("perform music");
    UpdateMusic();
}

int32_t TSoundMan::ListenersInUse() const {
    Trace(TraceSounds + 44);
    return std::clamp(ListenerCount, 0, ListenerSlotCount);
}

// The cheap test per axis rejects distant points before the square root. The limit itself is
// outside: 300 across and 400 down at depth 0 is a distance of 500, audible for a radius of 501
// but not of 500.
bool TSoundMan::IsAudibleAt(TMyPoint point, float radius, float depth) const {
    Trace(TraceSounds + 45);
    const auto nearer = [&](const TMyPoint& listener) {
        const float dx = listener.X - point.X;
        const float dy = listener.Y - point.Y;
        if (std::fabs(dx) > radius || std::fabs(dy) > radius) {
            return false;
        }
        return std::sqrt(dx * dx + dy * dy + depth * depth) < radius;
    };
    if (ListenerCount > 1) {
        const int32_t count = ListenersInUse();
        for (int32_t i = 0; i < count; ++i) {
            if (nearer(ListenerSlots[static_cast<size_t>(i)])) {
                return true;
            }
        }
        return false;
    }
    return nearer(MainListener);
}

// Joins a straight fade from inner to outer radius with a halving for each inner radius beyond the
// first. For inner 100, outer 500 and d 200 the fade is 0.75 and the halving 0.5, which gives
// 0.375.
float TSoundMan::DistanceFalloff(float d, float inner, float outer) {
    Trace(TraceSounds + 46);
    if (d <= inner) {
        return 1.0f;
    }
    if (d >= outer) {
        return 0.0f;
    }
    if (inner == outer) {
        return 1.0f;
    }
    // An inner radius below 1 counts as 1 here, which avoids a division by zero.
    const double h = std::max(static_cast<double>(d) / static_cast<double>(std::max(inner, 1.0f)), 1.0);
    const double fade = 1.0 - static_cast<double>(d - inner) / static_cast<double>(outer - inner);
    // Halved again for every further inner radius of distance.
    return static_cast<float>(fade * DetExp(-(h - 1.0) * DetLn(2.0)));
}

// The result is a percentage: near pitch up to the inner radius, far pitch beyond the outer, and a
// straight line between them. With near 100, far 50, inner 100 and outer 500 a distance of 300
// gives 75. Equal radii skip the line, which would divide by zero.
float TSoundMan::PitchByDistance(const TSampleParams& params, float d) {
    Trace(TraceSounds + 47);
    if (d > params.OuterRadius) {
        return params.FarPitch;
    }
    if (params.InnerRadius != params.OuterRadius && d >= params.InnerRadius) {
        return params.NearPitch + (params.FarPitch - params.NearPitch) * (d - params.InnerRadius) /
                                      (params.OuterRadius - params.InnerRadius);
    }
    return params.NearPitch;
}

// Returns -1 when the sound is out of range and should stop. A sound with StopOutOfRange off gets
// the outer radius instead, where the falloff is 0, so it keeps running inaudibly and is heard at
// the right place when the listener returns.
float TSoundMan::ListenerDistance(const TMySound& sound) const {
    Trace(TraceSounds + 48);
    const TMyPoint& p = sound.CurrentPosition();
    const float z = sound.Params.Depth;
    const float outer = sound.Params.OuterRadius;
    const auto distance = [&](const TMyPoint& listener) {
        const float dx = listener.X - p.X;
        const float dy = listener.Y - p.Y;
        return std::sqrt(dx * dx + dy * dy + z * z);
    };
    const auto inBox = [&](const TMyPoint& listener) {
        return std::fabs(listener.X - p.X) <= outer && std::fabs(listener.Y - p.Y) <= outer;
    };
    if (ListenerCount > 1) {
        // Split screen: the nearest listener counts.
        float d = outer;
        const int32_t count = ListenersInUse();
        for (int32_t i = 0; i < count; ++i) {
            const TMyPoint& listener = ListenerSlots[static_cast<size_t>(i)];
            if (inBox(listener)) {
                d = std::min(d, distance(listener));
            }
        }
        if (d >= outer && sound.StopOutOfRange) {
            return -1.0f;
        }
        return d;
    }
    if (inBox(MainListener)) {
        const float d = distance(MainListener);
        if (d > outer) {
            return sound.StopOutOfRange ? -1.0f : outer;
        }
        return d;
    }
    return sound.StopOutOfRange ? -1.0f : outer;
}

// Returns whether the sound is still alive; Update removes a one-shot on false but keeps a loop,
// and Play does not start a sound on false. A missing buffer alone does not make the result false.
bool TSoundMan::UpdateSound(TMySound& sound, int32_t flickerStep) {
    Trace(TraceSounds + 49);
    if (sound.VolumeFactor <= 0.0f) {
        if (sound.IsPlaying()) {
            sound.Buffer->Stop();
        }
        return false;
    }
    const float d = ListenerDistance(sound);
    const bool playing = sound.IsPlaying();
    // Started and no longer playing: it ran out. Stopped by a caller: it is done as well, and must not keep
    // its buffer from the sample's other sounds.
    if (!playing && (sound.Started || sound.Stopped)) {
        return false;
    }
    if (d < 0.0f) {
        if (playing) {
            // A loop stopped here still counts as started, so coming back into range does not
            // resume it; the caller has to call Play again.
            sound.Buffer->Stop();
        }
        return false;
    }
    if (sound.Buffer == nullptr) {
        sound.AcquireBuffer();
    }
    const TSampleParams& params = sound.Params;
    sound.ApplyVolume(DistanceFalloff(d, params.InnerRadius, params.OuterRadius));
    float factor = sound.FrequencyFactor;
    // A pair of zeros means that no distance pitch was set. Taken literally it would multiply the
    // frequency by 0.
    const bool pitchNeutral = (params.NearPitch == 0.0f && params.FarPitch == 0.0f) ||
                              (params.NearPitch == 100.0f && params.FarPitch == 100.0f);
    if (!pitchNeutral) {
        factor = PitchByDistance(params, d) * 0.01f * sound.FrequencyFactor;
    }
    if (sound.Flicker) {
        sound.FlickerPosition += flickerStep;
        if (sound.FlickerPosition >= FlickerTableSize || sound.FlickerPosition < 0) {
            sound.FlickerPosition = 0;
        }
        sound.ApplyFrequency(FlickerTable()[static_cast<size_t>(sound.FlickerPosition)] * factor);
    } else {
        sound.ApplyFrequency(factor);
    }
    return true;
}

// Only buffers that are already playing are panned, so a sound just started stays centred until
// the next Update. The side is measured from MainListener, also when several listeners are in use.
void TSoundMan::UpdatePanning() {
    Trace(TraceSounds + 50);
    for (const auto& sound : OneShots) {
        if (sound->Buffer != nullptr && sound->Buffer->IsPlaying()) {
            sound->Buffer->SetPan(OneShotPan(sound->Params.InnerRadius, sound->CurrentPosition().X - MainListener.X));
        }
    }
    for (const auto& sound : Loops) {
        if (sound->Buffer != nullptr && sound->Buffer->IsPlaying()) {
            sound->Buffer->SetPan(LoopPan(sound->Params.InnerRadius, sound->CurrentPosition().X - MainListener.X));
        }
    }
}

void TSoundMan::LoadLibrary() {
    Trace(TraceSounds + 51);
    Samples.clear();
    const std::string path = Folder + LibraryFileName;
    if (!DataFileExists(path)) {
        return;
    }
    TMassFileStream stream(path);
    // A damaged library counts as a missing one: no sounds, and nothing reads past its end.
    ReadSampleLibrary(stream, *this, Samples);
    for (size_t i = 0; i < Samples.size(); ++i) {
        Samples[i]->Index = static_cast<int32_t>(i);
    }
}

// Case does not matter, but the separators must be the library's own. If two entries share a path,
// the later one is found.
TMySample* TSoundMan::FindSample(const std::string& name) {
    Trace(TraceSounds + 52);
    const std::string key = AsciiUpper(name);
    for (auto it = Samples.rbegin(); it != Samples.rend(); ++it) {
        if ((*it)->Key == key) {
            return it->get();
        }
    }
    return nullptr;
}

int32_t TSoundMan::SampleIndexByName(const std::string& name) {
    Trace(TraceSounds + 53);
    const TMySample* sample = FindSample(name);
    // An unknown name becomes -1, which the range checks in NewSound and NewLoopSound turn into a
    // null sound.
    return sample != nullptr ? sample->Index : -1;
}

void TSoundMan::LoadSampleByName(const std::string& name) {
    Trace(TraceSounds + 54);
    TMySample* sample = FindSample(name);
    if (sample != nullptr && !sample->Loaded) {
        sample->Load();
    }
}

void TSoundMan::ReleaseSampleBuffers() {
    Trace(TraceSounds + 55);
    for (const auto& sample : Samples) {
        sample->ReleaseBuffers();
    }
}

// Decodes ahead of play the samples with cache buffers, two fixed ones and those the level names,
// so that their first sound does not wait for it. Names that repeat or are unknown do no harm.
void TSoundMan::PreloadLevelSamples(std::span<const std::string> levelSampleNames) {
    Trace(TraceSounds + 56);
    for (const auto& sample : Samples) {
        if (sample->CacheCount > 0) {
            sample->Load();
        }
    }
    LoadSampleByName("Pinks\\saw2.ogg");
    LoadSampleByName("Pinks\\teleport.ogg");
    for (const std::string& name : levelSampleNames) {
        LoadSampleByName(name);
    }
}

// Without a setup object sound counts as on, and MasterVolume likewise falls back to 100 percent.
bool TSoundMan::SoundsOn() {
    Trace(TraceSounds + 57);
    return Setup == nullptr || Setup->SoundsOn;
}

int32_t TSoundMan::MasterVolume() {
    Trace(TraceSounds + 58);
    return Setup != nullptr ? Setup->MasterVolume : 100;
}

void TSoundMan::AddOneShot(std::unique_ptr<TMySound> sound) {
    Trace(TraceSounds + 59);
    if (OneShots.size() == OneShots.capacity()) {
        OneShots.reserve(OneShots.capacity() + OneShotCapacityStep);
    }
    OneShots.push_back(std::move(sound));
}

} // namespace wx
