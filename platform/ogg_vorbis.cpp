#include "platform/ogg_vorbis.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

// The decoder follows the usual libvorbis sequence: the whole file is copied once into the Ogg sync buffer,
// pages are taken from it one by one, the first page's serial number picks the logical stream, its first
// three packets are the identification, comment and setup headers, and every later packet is synthesised
// into float PCM that is converted and appended. Decoding ends with the packets of the end-of-stream page,
// or earlier where the data ends, the size cap is reached or memory runs out: what was decoded until then is
// the sound. Only missing or broken headers, lost sync (bytes that are no page) and a gap in the packet
// sequence fail the file.

namespace wx {

namespace {

// Owns the libogg and libvorbis states of one decode and clears whichever were set up.
class TVorbisDecodeState {
public:
    TVorbisDecodeState() {
        ogg_sync_init(&Sync);
        vorbis_info_init(&Info);
        vorbis_comment_init(&Comment);
    }
    ~TVorbisDecodeState() {
        if (BlockReady) {
            vorbis_block_clear(&Block);
        }
        if (SynthesisReady) {
            vorbis_dsp_clear(&Dsp);
        }
        if (StreamReady) {
            ogg_stream_clear(&Stream);
        }
        vorbis_comment_clear(&Comment);
        vorbis_info_clear(&Info);
        ogg_sync_clear(&Sync);
    }
    TVorbisDecodeState(const TVorbisDecodeState&) = delete;
    TVorbisDecodeState& operator=(const TVorbisDecodeState&) = delete;

    // Copies the file into the sync buffer.
    bool Fill(std::span<const uint8_t> file) {
        if (file.size() > static_cast<size_t>(std::numeric_limits<long>::max())) {
            return false;
        }
        const auto size = static_cast<long>(file.size());
        char* buffer = ogg_sync_buffer(&Sync, size);
        if (buffer == nullptr) {
            return false;
        }
        std::memcpy(buffer, file.data(), file.size());
        return ogg_sync_wrote(&Sync, size) == 0;
    }

    // The next page of the stream: 1 for a page, 0 at the end of the data, -1 for lost sync (skipped bytes).
    int NextPage() {
        for (;;) {
            const int result = ogg_sync_pageout(&Sync, &Page);
            if (result != 1) {
                return result < 0 ? -1 : 0;
            }
            if (!StreamReady) {
                if (ogg_stream_init(&Stream, ogg_page_serialno(&Page)) != 0) {
                    return -1;
                }
                StreamReady = true;
            }
            // Pages of other logical streams multiplexed into the file are passed over.
            if (ogg_page_serialno(&Page) == Stream.serialno) {
                return 1;
            }
        }
    }

    // Hands the current page to the stream; false for a page the stream refuses.
    bool FeedPage() {
        if (ogg_stream_pagein(&Stream, &Page) != 0) {
            return false;
        }
        EndOfStreamFed = ogg_page_eos(&Page) != 0;
        return true;
    }

    // 1 for a packet, 0 when the fed pages hold no complete packet, -1 for a gap in the data.
    int NextPacket() { return ogg_stream_packetout(&Stream, &Packet); }

    bool StartSynthesis() {
        if (vorbis_synthesis_init(&Dsp, &Info) != 0) {
            return false;
        }
        SynthesisReady = true;
        if (vorbis_block_init(&Dsp, &Block) != 0) {
            return false;
        }
        BlockReady = true;
        return true;
    }

    ogg_sync_state Sync{};
    ogg_stream_state Stream{};
    ogg_page Page{};
    ogg_packet Packet{};
    vorbis_info Info{};
    vorbis_comment Comment{};
    vorbis_dsp_state Dsp{};
    vorbis_block Block{};
    bool StreamReady = false;
    bool SynthesisReady = false;
    bool BlockReady = false;
    bool EndOfStreamFed = false;
};

// Full scale maps to 32767; values beyond the nominal range (Vorbis may overshoot) are held, never wrapped.
int16_t ConvertSample(float x) {
    if (x > 1.0f) {
        return 32767;
    }
    if (x < -1.0f) {
        return -32768;
    }
    return static_cast<int16_t>(x * 32767.0f);
}

// Reads the three header packets; the first page must begin with the identification header.
bool ReadHeaders(TVorbisDecodeState& state) {
    if (state.NextPage() != 1 || !state.FeedPage()) {
        return false;
    }
    if (state.NextPacket() != 1 || vorbis_synthesis_headerin(&state.Info, &state.Comment, &state.Packet) != 0) {
        return false;
    }
    int headers = 1;
    while (headers < 3) {
        const int result = state.NextPacket();
        if (result < 0) {
            return false;
        }
        if (result == 0) {
            if (state.EndOfStreamFed || state.NextPage() != 1 || !state.FeedPage()) {
                return false;
            }
            continue;
        }
        if (vorbis_synthesis_headerin(&state.Info, &state.Comment, &state.Packet) != 0) {
            return false;
        }
        ++headers;
    }
    return true;
}

// Appends the PCM of the packets the fed pages hold. True when decoding may go on, false when it stops with
// what it has: the cap is reached. A gap in the packets sets failed.
bool AppendFedPackets(TVorbisDecodeState& state, int64_t maxSamples, TPcmData& pcm, bool& failed) {
    const int channels = pcm.Channels;
    int result;
    while ((result = state.NextPacket()) != 0) {
        if (result < 0) {
            failed = true;
            return false;
        }
        // A packet the codec cannot use (not audio) is passed over, as libvorbis players do.
        if (vorbis_synthesis(&state.Block, &state.Packet) == 0) {
            vorbis_synthesis_blockin(&state.Dsp, &state.Block);
        }
        float** channelData = nullptr;
        int available;
        while ((available = vorbis_synthesis_pcmout(&state.Dsp, &channelData)) > 0) {
            const auto decoded = static_cast<int64_t>(pcm.Samples.size()) / channels;
            const int64_t room = maxSamples / channels - decoded;
            const auto taken = static_cast<int>(std::min<int64_t>(available, room));
            const size_t at = pcm.Samples.size();
            const size_t needed = at + static_cast<size_t>(taken) * static_cast<size_t>(channels);
            if (needed > pcm.Samples.capacity()) {
                // Doubling, but never past the cap, so a long stream cannot reserve twice the cap.
                pcm.Samples.reserve(
                    std::min(std::max(needed, pcm.Samples.capacity() * 2), static_cast<size_t>(maxSamples)));
            }
            pcm.Samples.resize(needed);
            int16_t* out = pcm.Samples.data() + at;
            for (int frame = 0; frame < taken; ++frame) {
                for (int c = 0; c < channels; ++c) {
                    *out++ = ConvertSample(channelData[c][frame]);
                }
            }
            vorbis_synthesis_read(&state.Dsp, available);
            if (taken < available) {
                return false; // the cap: a longer stream keeps its first part
            }
        }
    }
    return true;
}

// Decodes the audio packets after the headers into pcm. False only for damage that fails the file: lost sync
// or a gap in the packets. The data ending before the end-of-stream page, the cap and running out of memory
// end the decoding with what it has.
bool DecodeAudio(TVorbisDecodeState& state, std::span<const uint8_t> file, int64_t maxSamples, TPcmData& pcm) {
    // The last page's granule position is only a sizing hint: one that is negative or beyond the cap is
    // taken as no estimate, and the vector then simply grows.
    const int64_t estimate = EstimateOggSampleCount(file);
    bool failed = false;
    try {
        if (estimate > 0 && estimate <= maxSamples / pcm.Channels) {
            pcm.Samples.reserve(static_cast<size_t>(estimate * pcm.Channels));
        }
        while (AppendFedPackets(state, maxSamples, pcm, failed)) {
            if (state.EndOfStreamFed) {
                break; // whatever follows the end-of-stream page is not ours
            }
            const int page = state.NextPage();
            if (page < 0 || (page > 0 && !state.FeedPage())) {
                return false;
            }
            if (page == 0) {
                break; // the data ends before the end-of-stream page: a cut file keeps what it holds
            }
        }
    } catch (const std::bad_alloc&) {
        // Growing failed and left the samples as they were before the block that did not fit.
    }
    return !failed;
}

} // namespace

int64_t EstimateOggSampleCount(std::span<const uint8_t> file) {
    constexpr int64_t windowCount = 50;
    constexpr int64_t windowStep = 240;
    constexpr int64_t windowPositions = 241;
    constexpr int64_t granuleOffset = 6;
    const auto size = static_cast<int64_t>(file.size());
    for (int64_t i = 1; i <= windowCount; ++i) {
        const int64_t start = size - windowStep * i - 10;
        if (start < 0) {
            break; // every later window starts further back
        }
        for (int64_t at = start; at < start + windowPositions; ++at) {
            if (at + granuleOffset + 4 > size) {
                break;
            }
            if (std::memcmp(file.data() + at, "OggS", 4) != 0) {
                continue;
            }
            const uint8_t* g = file.data() + at + granuleOffset;
            const uint32_t low = static_cast<uint32_t>(g[0]) | static_cast<uint32_t>(g[1]) << 8 |
                                 static_cast<uint32_t>(g[2]) << 16 | static_cast<uint32_t>(g[3]) << 24;
            return static_cast<int32_t>(low);
        }
    }
    return 0;
}

std::optional<TPcmData> DecodeOggVorbis(std::span<const uint8_t> file, int64_t maxSamples) {
    try {
        TVorbisDecodeState state;
        if (file.empty() || !state.Fill(file) || !ReadHeaders(state)) {
            return std::nullopt;
        }
        const int channels = state.Info.channels;
        const long rate = state.Info.rate;
        if ((channels != 1 && channels != 2) || rate < 1 || rate > std::numeric_limits<int32_t>::max()) {
            return std::nullopt;
        }
        if (!state.StartSynthesis()) {
            return std::nullopt;
        }

        TPcmData pcm;
        pcm.Channels = channels;
        pcm.Rate = static_cast<int32_t>(rate);
        if (!DecodeAudio(state, file, std::max<int64_t>(maxSamples, 0), pcm)) {
            return std::nullopt;
        }
        try {
            pcm.Samples.shrink_to_fit();
        } catch (const std::bad_alloc&) {
            // The spare capacity stays; the sound is whole.
        }
        return pcm;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace wx
