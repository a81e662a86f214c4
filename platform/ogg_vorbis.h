#pragma once
// Whole-file Ogg Vorbis decoding to interleaved 16-bit PCM, from bytes held in memory.
//
// One logical stream is decoded from the identification header to the end-of-stream page; bytes after that
// page are ignored. Channels and rate come from the stream's identification header as the decoder reads it;
// only mono and stereo are accepted. A file fails when its headers are missing or broken, when bytes that are
// no Ogg page break the page sequence, or when a page is missing between two packets. A stream that ends
// before its end-of-stream page keeps what was decoded up to there, and one with headers and no audio
// decodes to no frames: the game plays what a cut file holds.

#include "platform/audio.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace wx {

// The largest decoded size kept, in 16-bit values (frames × channels): ten minutes of 44.1 kHz stereo, about
// 106 MB of PCM, well above the longest music track. A longer stream keeps its first part, so a file cannot
// make the decoder allocate without bound.
inline constexpr int64_t OggMaxDecodedSamples = int64_t{600} * 44100 * 2;

// Decodes file (a whole Ogg Vorbis file) to PCM, at most maxSamples values (frames × channels). Nothing when
// the data does not begin a mono or stereo Vorbis stream with all three headers, or is damaged as above.
std::optional<TPcmData> DecodeOggVorbis(std::span<const uint8_t> file, int64_t maxSamples = OggMaxDecodedSamples);

// The frame count a file announces: the granule position (low 32 bits) of the last "OggS" page found in
// the last 12,010 bytes, searched backwards in windows of 241 positions. 0 when no page is found. Only a
// hint for sizing the output; the decoder does not trust it.
int64_t EstimateOggSampleCount(std::span<const uint8_t> file);

} // namespace wx
