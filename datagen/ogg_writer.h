#pragma once
// An Ogg Vorbis encoder for sound files: interleaved 16-bit PCM in, a complete Ogg Vorbis file out (one
// logical stream, the three header packets on their own page, an end-of-stream page at the end).

#include <cstdint>
#include <span>
#include <vector>

namespace wx::datagen {

// Encodes pcm (interleaved, pcm.size() / channels frames) at the given rate with variable-bitrate quality
// -0.1 .. 1.0 (0.4 is a good default). Channels 1 .. 8 are accepted so that tests can make files the game
// refuses. Empty on a bad argument or when the encoder refuses the setup.
std::vector<uint8_t> WriteOggVorbis(std::span<const int16_t> pcm, int32_t channels, int32_t rate, float quality = 0.4f,
                                    uint32_t serial = 0x57bb1c5u);

// A test tone: frames frames of a sine of the given frequency and peak amplitude, the same on every
// channel, interleaved.
std::vector<int16_t> SinePcm(int64_t frames, int32_t channels, int32_t rate, double hz, double amplitude);

} // namespace wx::datagen
