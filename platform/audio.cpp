#include "platform/audio.h"

#include "platform/audio_devices.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

// How the mix works: every voice keeps its play position in 32.32 fixed point (whole frames and a binary
// fraction) so that reading at any frequency stays exact over long loops and gives the same output on every
// machine. A chunk is mixed in three steps: under the parameter lock the playing voices are copied into a
// snapshot; without the lock each voice is read (linear interpolation between a frame and the next, which at
// the end is frame 0 for a looping voice and the last frame again otherwise), scaled by its left and right
// gain and summed in floats; under the lock again the new positions are stored, unless the caller moved,
// started or stopped the voice meanwhile (its control generation changed), in which case the caller's
// change wins. The float sum is rounded and clipped to 16 bits at the end.

namespace wx {

namespace {

constexpr int64_t MaxBlockFrames = int64_t{1} << 31; // keeps positions well inside 32.32 fixed point
constexpr int32_t DeviceChunkFrames = 1024;          // about 23 ms at 44100 Hz
constexpr int32_t ScratchFrames = 4096;              // the largest slice mixed at once

// The amplitude factor of a level in hundredths of a decibel; the bottom of the range is exact silence.
float AmplitudeOf(int32_t hundredthsDb) {
    if (hundredthsDb <= AudioSilence) {
        return 0.0f;
    }
    return static_cast<float>(std::pow(10.0, static_cast<double>(hundredthsDb) / 2000.0));
}

// The 32.32 step per output frame for a read rate in Hz.
uint64_t StepOf(int32_t hz) {
    return (static_cast<uint64_t>(hz) << 32) / static_cast<uint64_t>(AudioOutputRate);
}

} // namespace

struct TAudioVoice {
    explicit TAudioVoice(TPcmBlock pcm) : Pcm(std::move(pcm)), Frequency(Pcm->Rate) {}

    const TPcmBlock Pcm;
    // Everything below is guarded by the mixer's parameter lock.
    int32_t Volume = AudioFullVolume;
    int32_t Pan = 0;
    int32_t Frequency;
    bool Playing = false;
    bool Looping = false;
    uint64_t Position = 0;   // 32.32 fixed point frames
    uint64_t Generation = 0; // bumped by every Play, Stop and SetPosition
};

struct TAudioMixer {
    // What one chunk needs of a voice, copied under the lock.
    struct TSnapshot {
        std::shared_ptr<TAudioVoice> Voice;
        uint64_t Generation;
        uint64_t Position;
        uint64_t Step;
        float LeftGain;
        float RightGain;
        bool Looping;
        bool Ended;
    };

    TAudioMixer() {
        Snapshots.reserve(256);
        Sum.resize(static_cast<size_t>(ScratchFrames) * AudioOutputChannels);
    }

    // Mixes frames output frames into out (may be null: only advance the voices).
    void Mix(int16_t* out, int32_t frames) {
        const std::lock_guard mixing(MixLock);
        while (frames > 0) {
            const int32_t slice = std::min(frames, ScratchFrames);
            MixSlice(out, slice);
            if (out != nullptr) {
                out += static_cast<ptrdiff_t>(slice) * AudioOutputChannels;
            }
            frames -= slice;
        }
    }

    std::mutex Lock; // the parameter lock, shared with every buffer handle
    std::vector<std::shared_ptr<TAudioVoice>> Voices;

private:
    void MixSlice(int16_t* out, int32_t frames) {
        Snapshots.clear();
        {
            const std::lock_guard guard(Lock);
            for (const auto& voice : Voices) {
                if (!voice->Playing) {
                    continue;
                }
                const float volume = AmplitudeOf(voice->Volume);
                const float left = voice->Pan > 0 ? volume * AmplitudeOf(-voice->Pan) : volume;
                const float right = voice->Pan < 0 ? volume * AmplitudeOf(voice->Pan) : volume;
                Snapshots.push_back(TSnapshot{voice, voice->Generation, voice->Position, StepOf(voice->Frequency), left,
                                              right, voice->Looping, false});
            }
        }
        const bool audible = out != nullptr;
        if (audible) {
            std::fill_n(Sum.begin(), static_cast<size_t>(frames) * AudioOutputChannels, 0.0f);
        }
        for (TSnapshot& snap : Snapshots) {
            const bool heard = audible && (snap.LeftGain != 0.0f || snap.RightGain != 0.0f);
            if (snap.Voice->Pcm->Channels == 2) {
                Render<2>(snap, frames, heard);
            } else {
                Render<1>(snap, frames, heard);
            }
        }
        {
            const std::lock_guard guard(Lock);
            for (TSnapshot& snap : Snapshots) {
                TAudioVoice& voice = *snap.Voice;
                if (voice.Generation != snap.Generation) {
                    continue;
                }
                voice.Position = snap.Position;
                if (snap.Ended) {
                    voice.Playing = false;
                    voice.Looping = false;
                }
            }
        }
        Snapshots.clear(); // drops the references on this thread now, not at the next chunk
        if (audible) {
            for (int32_t i = 0; i < frames * AudioOutputChannels; ++i) {
                const float v = std::clamp(Sum[static_cast<size_t>(i)], -32768.0f, 32767.0f);
                out[i] = static_cast<int16_t>(std::lrintf(v));
            }
        }
    }

    // Reads one voice for frames output frames from its snapshot position, adding it to Sum when heard.
    template <int Channels> void Render(TSnapshot& snap, int32_t frames, bool heard) {
        const int16_t* pcm = snap.Voice->Pcm->Samples.data();
        const uint64_t length = static_cast<uint64_t>(snap.Voice->Pcm->Frames());
        const uint64_t end = length << 32;
        const uint64_t lastStart = (length - 1) << 32; // from here the next frame is no longer in the block
        const uint64_t step = snap.Step;
        const float left = snap.LeftGain;
        const float right = snap.RightGain;
        constexpr float fractionScale = 1.0f / 4294967296.0f;
        constexpr uint64_t unitStep = uint64_t{1} << 32;
        uint64_t pos = snap.Position;
        float* sum = Sum.data();
        int32_t i = 0;
        while (i < frames) {
            if (pos >= end) {
                if (!snap.Looping) {
                    snap.Ended = true;
                    pos = 0;
                    break;
                }
                pos %= end;
                continue;
            }
            if (pos < lastStart) {
                // A run in which every frame and its successor lie inside the block.
                const uint64_t run = (lastStart - pos + step - 1) / step;
                const int32_t count = static_cast<int32_t>(std::min<uint64_t>(run, static_cast<uint64_t>(frames - i)));
                if (heard && step == unitStep && static_cast<uint32_t>(pos) == 0) {
                    // At the output rate on a whole frame there is nothing to interpolate.
                    const int16_t* from = pcm + static_cast<size_t>(pos >> 32) * Channels;
                    float* to = sum + 2 * static_cast<ptrdiff_t>(i);
                    for (int32_t k = 0; k < count; ++k) {
                        const float l = from[k * Channels];
                        const float r = Channels == 2 ? static_cast<float>(from[k * Channels + 1]) : l;
                        to[2 * k] += l * left;
                        to[2 * k + 1] += r * right;
                    }
                    pos += step * static_cast<uint64_t>(count);
                    i += count;
                } else if (heard) {
                    for (int32_t k = 0; k < count; ++k, ++i, pos += step) {
                        const size_t at = static_cast<size_t>(pos >> 32) * Channels;
                        const float t = static_cast<float>(static_cast<uint32_t>(pos)) * fractionScale;
                        const float a = pcm[at];
                        const float b = pcm[at + Channels];
                        const float l = a + (b - a) * t;
                        float r = l;
                        if constexpr (Channels == 2) {
                            const float c = pcm[at + 1];
                            const float d = pcm[at + 3];
                            r = c + (d - c) * t;
                        }
                        sum[2 * i] += l * left;
                        sum[2 * i + 1] += r * right;
                    }
                } else {
                    pos += step * static_cast<uint64_t>(count);
                    i += count;
                }
                continue;
            }
            // The last frame: its successor is frame 0 when looping, else the frame itself.
            if (heard) {
                const size_t at = static_cast<size_t>(length - 1) * Channels;
                const size_t next = snap.Looping ? 0 : at;
                const float t = static_cast<float>(static_cast<uint32_t>(pos)) * fractionScale;
                const float a = pcm[at];
                const float b = pcm[next];
                const float l = a + (b - a) * t;
                float r = l;
                if constexpr (Channels == 2) {
                    const float c = pcm[at + 1];
                    const float d = pcm[next + 1];
                    r = c + (d - c) * t;
                }
                sum[2 * i] += l * left;
                sum[2 * i + 1] += r * right;
            }
            ++i;
            pos += step;
        }
        if (!snap.Ended && pos >= end) {
            // Ran out exactly at the end of the chunk: settle it now so the status is right at once.
            if (snap.Looping) {
                pos %= end;
            } else {
                snap.Ended = true;
                pos = 0;
            }
        }
        snap.Position = pos;
    }

    std::mutex MixLock; // one mix at a time; never taken by the buffer handles
    std::vector<TSnapshot> Snapshots;
    std::vector<float> Sum;
};

// ---- TAudioBuffer ----

TAudioBuffer::TAudioBuffer(std::shared_ptr<TAudioMixer> mixer, std::shared_ptr<TAudioVoice> voice, TPcmBlock pcm)
    : Mixer(std::move(mixer)), Voice(std::move(voice)), Block(std::move(pcm)) {}

TAudioBuffer::~TAudioBuffer() {
    std::shared_ptr<TAudioVoice> last;
    {
        const std::lock_guard guard(Mixer->Lock);
        auto& voices = Mixer->Voices;
        auto found = std::find(voices.begin(), voices.end(), Voice);
        if (found != voices.end()) {
            last = std::move(*found);
            voices.erase(found);
        }
    }
    // The voice (and perhaps the PCM block) is freed here, outside the lock.
}

bool TAudioBuffer::SetVolume(int32_t volume) {
    if (volume < AudioSilence || volume > AudioFullVolume) {
        return false;
    }
    const std::lock_guard guard(Mixer->Lock);
    Voice->Volume = volume;
    return true;
}

int32_t TAudioBuffer::GetVolume() const {
    const std::lock_guard guard(Mixer->Lock);
    return Voice->Volume;
}

bool TAudioBuffer::SetPan(int32_t pan) {
    if (pan < AudioPanLeft || pan > AudioPanRight) {
        return false;
    }
    const std::lock_guard guard(Mixer->Lock);
    Voice->Pan = pan;
    return true;
}

int32_t TAudioBuffer::GetPan() const {
    const std::lock_guard guard(Mixer->Lock);
    return Voice->Pan;
}

bool TAudioBuffer::SetFrequency(int32_t hz) {
    if (hz < AudioMinFrequency || hz > AudioMaxFrequency) {
        return false;
    }
    const std::lock_guard guard(Mixer->Lock);
    Voice->Frequency = hz;
    return true;
}

int32_t TAudioBuffer::GetFrequency() const {
    const std::lock_guard guard(Mixer->Lock);
    return Voice->Frequency;
}

bool TAudioBuffer::Play(bool loop) {
    const std::lock_guard guard(Mixer->Lock);
    if (Voice->Playing && Voice->Looping == loop) {
        return true; // no change, so the chunk being mixed keeps its advance
    }
    Voice->Playing = true;
    Voice->Looping = loop;
    ++Voice->Generation;
    return true;
}

void TAudioBuffer::Stop() {
    const std::lock_guard guard(Mixer->Lock);
    Voice->Playing = false;
    Voice->Looping = false;
    ++Voice->Generation;
}

TAudioBufferStatus TAudioBuffer::Status() const {
    const std::lock_guard guard(Mixer->Lock);
    return TAudioBufferStatus{Voice->Playing, Voice->Playing && Voice->Looping};
}

bool TAudioBuffer::IsPlaying() const {
    return Status().Playing;
}

int64_t TAudioBuffer::GetPosition() const {
    const std::lock_guard guard(Mixer->Lock);
    return static_cast<int64_t>(Voice->Position >> 32);
}

bool TAudioBuffer::SetPosition(int64_t frame) {
    if (frame < 0 || frame >= Block->Frames()) {
        return false;
    }
    const std::lock_guard guard(Mixer->Lock);
    Voice->Position = static_cast<uint64_t>(frame) << 32;
    ++Voice->Generation;
    return true;
}

int32_t TAudioBuffer::Channels() const {
    return Block->Channels;
}

int32_t TAudioBuffer::Rate() const {
    return Block->Rate;
}

int64_t TAudioBuffer::Frames() const {
    return Block->Frames();
}

const TPcmBlock& TAudioBuffer::Pcm() const {
    return Block;
}

// ---- TAudioDevice ----

// Either the SDL output device, whose callback mixes, or, when there is none, a clock thread that advances
// the voices in real time without mixing, so that sounds still finish when nobody hears them.
struct TAudioDevice::TOutput {
    explicit TOutput(std::shared_ptr<TAudioMixer> mixer) : Mixer(std::move(mixer)) {}

    ~TOutput() {
        if (Device != 0) {
            SDL_CloseAudioDevice(Device); // waits for a running callback
        }
        if (SubsystemStarted) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        if (Clock.joinable()) {
            {
                const std::lock_guard guard(StopLock);
                StopRequested = true;
            }
            StopSignal.notify_all();
            Clock.join();
        }
    }

    static void SDLCALL Fill(void* user, Uint8* stream, int length) {
        auto* mixer = static_cast<TAudioMixer*>(user);
        const int32_t frames = length / (AudioOutputChannels * static_cast<int>(sizeof(int16_t)));
        mixer->Mix(reinterpret_cast<int16_t*>(stream), frames);
    }

    bool OpenSdl() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return false;
        }
        SubsystemStarted = true;
        SDL_AudioSpec wanted{};
        wanted.freq = AudioOutputRate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = static_cast<Uint8>(AudioOutputChannels);
        wanted.samples = static_cast<Uint16>(DeviceChunkFrames);
        wanted.callback = &TOutput::Fill;
        wanted.userdata = Mixer.get();
        SDL_AudioSpec obtained{};
        // No allowed changes: SDL converts to whatever the hardware wants, so the callback always gets
        // 44100 Hz 16-bit stereo.
        Device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (Device == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            SubsystemStarted = false;
            return false;
        }
        SDL_PauseAudioDevice(Device, 0);
        return true;
    }

    void StartClock() {
        Clock = std::thread([this] {
            using Clock = std::chrono::steady_clock;
            const Clock::time_point start = Clock::now();
            int64_t advanced = 0;
            std::unique_lock guard(StopLock);
            while (!StopSignal.wait_for(guard, std::chrono::milliseconds(10), [this] { return StopRequested; })) {
                const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
                const int64_t due = elapsed.count() * AudioOutputRate / 1000000;
                if (due > advanced) {
                    const auto frames = static_cast<int32_t>(std::min<int64_t>(due - advanced, AudioOutputRate));
                    Mixer->Mix(nullptr, frames);
                    advanced += frames;
                }
            }
        });
    }

    std::shared_ptr<TAudioMixer> Mixer;
    SDL_AudioDeviceID Device = 0;
    bool SubsystemStarted = false;
    std::thread Clock;
    std::mutex StopLock;
    std::condition_variable StopSignal;
    bool StopRequested = false;
};

TAudioDevice::TAudioDevice(std::shared_ptr<TAudioMixer> mixer, std::unique_ptr<TOutput> output, bool offline)
    : Mixer(std::move(mixer)), Output(std::move(output)), OfflineMode(offline) {}

TAudioDevice::TAudioDevice(TAudioDevice&&) noexcept = default;
TAudioDevice& TAudioDevice::operator=(TAudioDevice&&) noexcept = default;
TAudioDevice::~TAudioDevice() = default;

TAudioDevice TAudioDevice::OpenDefault(bool soundOn) {
    auto mixer = std::make_shared<TAudioMixer>();
    auto output = std::make_unique<TOutput>(mixer);
    if (!soundOn || !output->OpenSdl()) {
        output->StartClock();
    }
    return TAudioDevice(std::move(mixer), std::move(output), false);
}

TAudioDevice TAudioDevice::Offline() {
    return TAudioDevice(std::make_shared<TAudioMixer>(), nullptr, true);
}

bool TAudioDevice::HasOutput() const {
    return Output != nullptr && Output->Device != 0;
}

bool TAudioDevice::IsOffline() const {
    return OfflineMode;
}

std::string TAudioDevice::DriverName() const {
    if (!HasOutput()) {
        return {};
    }
    const char* name = SDL_GetCurrentAudioDriver();
    return name != nullptr ? std::string(name) : std::string();
}

std::unique_ptr<TAudioBuffer> TAudioDevice::CreateBuffer(TPcmBlock pcm) {
    if (Mixer == nullptr || pcm == nullptr || (pcm->Channels != 1 && pcm->Channels != 2) ||
        pcm->Rate < AudioMinFrequency || pcm->Rate > AudioMaxFrequency || pcm->Frames() <= 0 ||
        pcm->Frames() >= MaxBlockFrames) {
        return nullptr;
    }
    auto voice = std::make_shared<TAudioVoice>(pcm);
    {
        const std::lock_guard guard(Mixer->Lock);
        Mixer->Voices.push_back(voice);
    }
    return std::unique_ptr<TAudioBuffer>(new TAudioBuffer(Mixer, std::move(voice), std::move(pcm)));
}

std::unique_ptr<TAudioBuffer> TAudioDevice::DuplicateBuffer(const TAudioBuffer& original) {
    const int32_t volume = original.GetVolume();
    const int32_t pan = original.GetPan();
    const int32_t frequency = original.GetFrequency();
    auto copy = CreateBuffer(original.Pcm());
    if (copy != nullptr) {
        copy->SetVolume(volume);
        copy->SetPan(pan);
        copy->SetFrequency(frequency);
    }
    return copy;
}

bool TAudioDevice::Mix(int16_t* out, int32_t frames) {
    if (frames <= 0) {
        return OfflineMode;
    }
    if (out == nullptr) {
        return false;
    }
    if (!OfflineMode || Mixer == nullptr) {
        std::fill_n(out, static_cast<size_t>(frames) * AudioOutputChannels, int16_t{0});
        return false;
    }
    Mixer->Mix(out, frames);
    return true;
}

int32_t TAudioDevice::BufferCount() const {
    if (Mixer == nullptr) {
        return 0;
    }
    const std::lock_guard guard(Mixer->Lock);
    return static_cast<int32_t>(Mixer->Voices.size());
}

std::vector<std::string> TAudioDevice::EnumerateOutputs() {
    return EnumerateSoundDevices();
}

} // namespace wx
