#pragma once
// The sound output: a small software mixer on SDL2 audio.
//
// One device mixes every playing buffer into one 44100 Hz, 16-bit, stereo output. A buffer is a voice over
// one immutable block of 16-bit PCM (1 or 2 channels, any rate); duplicates of a buffer share the block, so a
// sample decoded once can play many times at once without copies. Each buffer has its own volume, pan,
// frequency, loop flag and play position.
//
// Units, as the sound code above works in them:
// - volume: hundredths of a decibel, AudioSilence (-10000) .. 0; the amplitude factor is 10^(volume / 2000),
//   and -10000 itself is exact silence;
// - pan: hundredths of a decibel of attenuation of one side, -10000 .. 10000; a negative pan attenuates the
//   right side, a positive pan the left; 0 leaves both at full volume (no pan law);
// - frequency: the rate in Hz at which the buffer's frames are read, AudioMinFrequency .. AudioMaxFrequency;
//   read with linear interpolation between neighbouring frames;
// - position: sample frames from the start of the block.
//
// Threads: the mixer runs on SDL's audio thread. Every parameter change and the mix share one short lock,
// held only to copy or update parameters, never while mixing or doing I/O; a change takes effect with the
// next mixed chunk (about 23 ms). Positions and status are those after the last mixed chunk.
//
// Failure: a device that cannot be opened, or sound switched off, gives a silent device. Everything still
// works on it (buffers are made, play, advance in real time and finish), it is just not heard, so callers
// never branch on it. An offline device mixes into memory on demand, with no thread, for tests and tools.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wx {

// The output format every device mixes to.
inline constexpr int32_t AudioOutputRate = 44100;
inline constexpr int32_t AudioOutputChannels = 2;
// Volume and pan limits in hundredths of a decibel.
inline constexpr int32_t AudioSilence = -10000;
inline constexpr int32_t AudioFullVolume = 0;
inline constexpr int32_t AudioPanLeft = -10000; // right side silent
inline constexpr int32_t AudioPanRight = 10000; // left side silent
// Frequency limits in Hz, for SetFrequency and for the rate of a PCM block.
inline constexpr int32_t AudioMinFrequency = 100;
inline constexpr int32_t AudioMaxFrequency = 200000;

// Decoded sound: interleaved 16-bit signed PCM (left first for stereo).
struct TPcmData {
    int32_t Channels = 0;         // 1 or 2
    int32_t Rate = 0;             // frames per second
    std::vector<int16_t> Samples; // Frames() * Channels values

    // The number of whole frames held.
    int64_t Frames() const { return Channels > 0 ? static_cast<int64_t>(Samples.size()) / Channels : 0; }
};

// One immutable PCM block, shared by every buffer made over it.
using TPcmBlock = std::shared_ptr<const TPcmData>;

// What a buffer is doing, as of the last mixed chunk.
struct TAudioBufferStatus {
    bool Playing = false; // started and not yet stopped or run out
    bool Looping = false; // playing with the loop flag (only set together with Playing)
};

struct TAudioMixer; // the shared state of a device and its buffers (audio.cpp)
struct TAudioVoice; // the state of one buffer inside the mixer (audio.cpp)

// A playable buffer over a PCM block; made by TAudioDevice. Destroying the handle removes the voice from the
// mix. A handle stays valid after its device is gone (it then no longer advances). All methods are safe to
// call from any one thread while the mixer runs on its own. Every setter returns false, changing nothing,
// for a value outside its range, as the sound code expects of a refusing device.
class TAudioBuffer {
public:
    ~TAudioBuffer();
    TAudioBuffer(const TAudioBuffer&) = delete;
    TAudioBuffer& operator=(const TAudioBuffer&) = delete;

    // Volume in hundredths of a decibel, AudioSilence .. 0. New buffers start at 0 (full volume).
    bool SetVolume(int32_t volume);
    int32_t GetVolume() const;
    // Pan in hundredths of a decibel, -10000 .. 10000 (negative attenuates the right). New buffers: 0.
    bool SetPan(int32_t pan);
    int32_t GetPan() const;
    // Read rate in Hz, AudioMinFrequency .. AudioMaxFrequency; may change while playing. New buffers: the
    // block's rate.
    bool SetFrequency(int32_t hz);
    int32_t GetFrequency() const;

    // Starts playing from the current position; with loop the buffer wraps to frame 0 at its end, without
    // it the buffer stops at its end and its position returns to 0. Playing an already playing buffer only
    // changes the loop flag. Always true.
    bool Play(bool loop);
    // Stops playing and keeps the position.
    void Stop();
    // Playing and looping flags.
    TAudioBufferStatus Status() const;
    // Shorthand for Status().Playing.
    bool IsPlaying() const;

    // The play position in frames, accurate to the last mixed frame.
    int64_t GetPosition() const;
    // Moves the play position to frame; false (unchanged) for a negative frame or one at or past the end.
    bool SetPosition(int64_t frame);

    // The block's channel count, rate and length in frames.
    int32_t Channels() const;
    int32_t Rate() const;
    int64_t Frames() const;
    // The shared PCM block (the same object for all duplicates).
    const TPcmBlock& Pcm() const;

private:
    friend class TAudioDevice;
    TAudioBuffer(std::shared_ptr<TAudioMixer> mixer, std::shared_ptr<TAudioVoice> voice, TPcmBlock pcm);

    std::shared_ptr<TAudioMixer> Mixer;
    std::shared_ptr<TAudioVoice> Voice;
    TPcmBlock Block;
};

// The mixer and, unless offline, its output on the system's default playback device.
class TAudioDevice {
public:
    // Opens the default playback device at 44100 Hz, 16-bit stereo. With soundOn false, or when SDL audio
    // cannot start or open the device, the device is silent (see the file comment); never fails hard.
    static TAudioDevice OpenDefault(bool soundOn = true);
    // A device without thread or output: nothing advances until Mix is called.
    static TAudioDevice Offline();

    TAudioDevice(TAudioDevice&&) noexcept;
    TAudioDevice& operator=(TAudioDevice&&) noexcept;
    TAudioDevice(const TAudioDevice&) = delete;
    TAudioDevice& operator=(const TAudioDevice&) = delete;
    ~TAudioDevice(); // closes the output; buffers still held keep working, unheard and unmoving

    // True when mixing reaches a real output device (opened and sound on).
    bool HasOutput() const;
    // True for a device made by Offline().
    bool IsOffline() const;
    // The name of the SDL audio driver in use, or empty when there is no output.
    std::string DriverName() const;

    // A new stopped buffer over pcm, at full volume, centred, at the block's rate, at position 0. Nothing for
    // a missing block, a channel count other than 1 or 2, a rate outside the frequency limits or no frames.
    std::unique_ptr<TAudioBuffer> CreateBuffer(TPcmBlock pcm);
    // A new stopped buffer sharing original's PCM block, with its volume, pan and frequency, at position 0.
    std::unique_ptr<TAudioBuffer> DuplicateBuffer(const TAudioBuffer& original);

    // Offline only: mixes the next frames output frames into out (frames * 2 interleaved values) and
    // advances every playing buffer. False (out filled with silence) on a device that is not offline.
    bool Mix(int16_t* out, int32_t frames);
    // The number of buffers alive on this device.
    int32_t BufferCount() const;

    // The names of the output devices, for the options window (empty without audio).
    static std::vector<std::string> EnumerateOutputs();

private:
    struct TOutput; // the SDL device or the silent clock (audio.cpp)
    TAudioDevice(std::shared_ptr<TAudioMixer> mixer, std::unique_ptr<TOutput> output, bool offline);

    std::shared_ptr<TAudioMixer> Mixer;
    std::unique_ptr<TOutput> Output;
    bool OfflineMode = false;
};

} // namespace wx
