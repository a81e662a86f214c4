/*
 * Turns interleaved 16-bit samples into Ogg Vorbis bytes held in memory, and makes sine tones that
 * can feed it. WriteOggVorbis sets up the libvorbis and libogg states in the order they depend on
 * each other, writes the header pages, then passes the samples through in chunks. After each
 * chunk, and once more after the end mark, Drain moves finished blocks through bitrate management
 * into packets and pages. Pages gather in one buffer owned by the state object, whose destructor
 * releases the library states on success and on early return alike.
 */
#include "datagen/ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wx::datagen {

namespace {

// The encoder states of one file, cleared in reverse order of setup.
struct TVorbisEncodeState {
    // These two are set up unconditionally because the destructor clears them unconditionally. The
    // other states need calls that can fail, so each has a ready flag.
    TVorbisEncodeState() {
        vorbis_info_init(&Info);
        vorbis_comment_init(&Comment);
    }
    ~TVorbisEncodeState() {
        if (StreamReady) {
            ogg_stream_clear(&Stream);
        }
        if (BlockReady) {
            vorbis_block_clear(&Block);
        }
        if (AnalysisReady) {
            vorbis_dsp_clear(&Dsp);
        }
        vorbis_comment_clear(&Comment);
        vorbis_info_clear(&Info);
    }
    // A copy would make two destructors clear the same library allocations, and the copied Dsp
    // would still point at the first object's Info.
    TVorbisEncodeState(const TVorbisEncodeState&) = delete;
    TVorbisEncodeState& operator=(const TVorbisEncodeState&) = delete;

    void AppendPage(const ogg_page& page) {
        // The page only points into memory that the stream owns and reuses, so its bytes must be
        // copied before the next call on the stream.
        Out.insert(Out.end(), page.header, page.header + page.header_len);
        Out.insert(Out.end(), page.body, page.body + page.body_len);
    }

    // Encodes every block the analysis has ready and writes the full pages.
    void Drain() {
        // A block can need more samples than one chunk brings. A call may therefore yield nothing,
        // and the samples wait in Dsp for the next one.
        while (vorbis_analysis_blockout(&Dsp, &Block) == 1) {
            // No packet is taken here: with bitrate management the packets come out of
            // vorbis_bitrate_flushpacket instead.
            vorbis_analysis(&Block, nullptr);
            vorbis_bitrate_addblock(&Block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&Dsp, &packet) == 1) {
                ogg_stream_packetin(&Stream, &packet);
                ogg_page page;
                // Gives a page only once enough data has gathered; the rest stays in Stream for a
                // later call.
                while (ogg_stream_pageout(&Stream, &page) != 0) {
                    AppendPage(page);
                }
            }
        }
    }

    vorbis_info Info{};
    vorbis_comment Comment{};
    vorbis_dsp_state Dsp{};
    vorbis_block Block{};
    ogg_stream_state Stream{};
    bool AnalysisReady = false;
    bool BlockReady = false;
    bool StreamReady = false;
    std::vector<uint8_t> Out;
};

} // namespace

std::vector<uint8_t> WriteOggVorbis(std::span<const int16_t> pcm, int32_t channels, int32_t rate, float quality,
                                    uint32_t serial) {
    // The samples must form whole frames: 5 samples in 2 channels are refused. An empty pcm
    // passes, and the sample loop then does not run.
    if (channels < 1 || channels > 8 || rate < 1 || pcm.size() % static_cast<size_t>(channels) != 0) {
        return {};
    }
    TVorbisEncodeState state;
    if (vorbis_encode_init_vbr(&state.Info, channels, rate, quality) != 0) {
        return {};
    }
    vorbis_comment_add_tag(&state.Comment, "ENCODER", "wobbix-mkdata");
    if (vorbis_analysis_init(&state.Dsp, &state.Info) != 0) {
        return {};
    }
    state.AnalysisReady = true;
    if (vorbis_block_init(&state.Dsp, &state.Block) != 0) {
        return {};
    }
    state.BlockReady = true;
    if (ogg_stream_init(&state.Stream, static_cast<int>(serial)) != 0) {
        return {};
    }
    state.StreamReady = true;

    ogg_packet identification;
    ogg_packet comment;
    ogg_packet setup;
    if (vorbis_analysis_headerout(&state.Dsp, &state.Comment, &identification, &comment, &setup) != 0) {
        return {};
    }
    // Vorbis fixes this order of the three headers.
    ogg_stream_packetin(&state.Stream, &identification);
    ogg_stream_packetin(&state.Stream, &comment);
    ogg_stream_packetin(&state.Stream, &setup);
    // The headers get pages of their own, so that audio starts on a fresh page as decoders expect.
    ogg_page page;
    while (ogg_stream_flush(&state.Stream, &page) != 0) {
        state.AppendPage(page);
    }

    constexpr size_t chunkFrames = 1024;
    const size_t frames = pcm.size() / static_cast<size_t>(channels);
    for (size_t first = 0; first < frames; first += chunkFrames) {
        // The last chunk may be shorter: 2500 frames go in as 1024, 1024 and 452.
        const size_t count = std::min(chunkFrames, frames - first);
        float** buffer = vorbis_analysis_buffer(&state.Dsp, static_cast<int>(count));
        for (size_t i = 0; i < count; ++i) {
            for (int32_t c = 0; c < channels; ++c) {
                // The encoder wants one float array per channel, so the interleaving is undone
                // here: in stereo, frame 1 of channel 0 is pcm[2]. Dividing by 32768 maps -32768
                // to -1.0 and 32767 to just under 1.0.
                buffer[c][i] =
                    static_cast<float>(pcm[(first + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)]) /
                    32768.0f;
            }
        }
        vorbis_analysis_wrote(&state.Dsp, static_cast<int>(count));
        state.Drain();
    }
    vorbis_analysis_wrote(&state.Dsp, 0); // marks the end: the last page carries end-of-stream
    state.Drain();
    while (ogg_stream_flush(&state.Stream, &page) != 0) {
        state.AppendPage(page);
    }
    // Out is a member, not a local variable, so without the move the whole file would be copied.
    return std::move(state.Out);
}

std::vector<int16_t> SinePcm(int64_t frames, int32_t channels, int32_t rate, double hz, double amplitude) {
    std::vector<int16_t> pcm;
    if (frames <= 0 || channels < 1 || rate < 1) {
        return pcm;
    }
    pcm.reserve(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    for (int64_t i = 0; i < frames; ++i) {
        // Computed from i rather than summed up, so rounding errors do not grow with length. At
        // 1000 Hz and a rate of 8000, frame 2 has phase pi / 2, the peak.
        const double phase = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / static_cast<double>(rate);
        // The clamp comes before the narrowing: an amplitude of 40000 flattens at 32767 instead of
        // leaving the 16-bit range.
        const auto value =
            static_cast<int16_t>(std::lround(std::clamp(amplitude * std::sin(phase), -32768.0, 32767.0)));
        for (int32_t c = 0; c < channels; ++c) {
            pcm.push_back(value);
        }
    }
    return pcm;
}

} // namespace wx::datagen
