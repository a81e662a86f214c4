/*
 * Exercises the mixer behind TAudioDevice: gains, resampling, looping, positions, clipping, shared
 * PCM blocks and use from two threads. Most tests take an offline device, create buffers from
 * synthetic blocks, start them with Play and pull output through Mix, so time moves only by the
 * frames asked for and the results are predictable numbers. Output is interleaved stereo, so the
 * left side of frame n is out[2 * n] and the right side follows it. The AudioDevice tests open the
 * default device instead, where sounds run out against the real clock.
 */
#include "platform/audio.h"

#include "support/scoped_env.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace wx {
namespace {

// A PCM block of frames frames, every channel value taken from value(frame, channel).
template <typename F> TPcmBlock MakeBlock(int32_t channels, int32_t rate, int64_t frames, F value) {
    auto pcm = std::make_shared<TPcmData>();
    pcm->Channels = channels;
    pcm->Rate = rate;
    for (int64_t i = 0; i < frames; ++i) {
        // Channels form the inner loop, so samples are interleaved: two channels give left 0,
        // right 0, left 1, right 1.
        for (int32_t c = 0; c < channels; ++c) {
            pcm->Samples.push_back(static_cast<int16_t>(value(i, c)));
        }
    }
    return pcm;
}

TPcmBlock ConstantMono(int16_t level, int64_t frames, int32_t rate = AudioOutputRate) {
    return MakeBlock(1, rate, frames, [level](int64_t, int32_t) { return level; });
}

// Frame i holds i, so a position can be read back from the output.
TPcmBlock RampMono(int64_t frames, int32_t rate = AudioOutputRate) {
    // The cast to int16_t wraps values past frame 32767, so a test with a longer ramp can compare
    // only its early frames directly.
    return MakeBlock(1, rate, frames, [](int64_t i, int32_t) { return i; });
}

std::vector<int16_t> MixFrames(TAudioDevice& device, int32_t frames) {
    // The filler 1234 makes samples that Mix left untouched stand out, even where silence is
    // expected.
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2, int16_t{1234});
    EXPECT_TRUE(device.Mix(out.data(), frames));
    return out;
}

// Volume and Pan are in hundredths of a decibel. Left and Right are the levels expected from a
// source level of 10000.
struct GainCase {
    const char* Name;
    int32_t Volume;
    int32_t Pan;
    int Left;
    int Right;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const GainCase& c, std::ostream* out) {
    *out << c.Name;
}

class VolumeAndPan : public testing::TestWithParam<GainCase> {};

// The gain is 10^(value / 2000): -2000 gives 0.1 and turns 10000 into 1000, while -602 gives about
// 0.50003 and turns it into 5000. Negative pan lowers the right side and positive pan the left,
// each multiplied with the volume, so -602 for both leaves 5000 on the left and 2500 on the right.
TEST_P(VolumeAndPan, ScaleEachSideByTenToTheHundredthsOfDecibelsOverTwoThousand) {
    const GainCase& c = GetParam();
    TAudioDevice device = TAudioDevice::Offline();
    auto buffer = device.CreateBuffer(ConstantMono(10000, 1000));
    ASSERT_NE(buffer, nullptr);
    ASSERT_TRUE(buffer->SetVolume(c.Volume));
    ASSERT_TRUE(buffer->SetPan(c.Pan));
    buffer->Play(false);
    const std::vector<int16_t> out = MixFrames(device, 100);
    // Samples 100 and 101 are the two sides of frame 50. The tolerance of 1 allows for gains that
    // are not round numbers.
    EXPECT_NEAR(out[100], c.Left, 1);
    EXPECT_NEAR(out[101], c.Right, 1);
}

// The last argument names each test after its case. GoogleTest wants such names unique and without
// signs or spaces, hence "minus602IsHalf".
INSTANTIATE_TEST_SUITE_P(
    Cases, VolumeAndPan,
    testing::Values(GainCase{"full", 0, 0, 10000, 10000}, GainCase{"minus602IsHalf", -602, 0, 5000, 5000},
                    GainCase{"minus2000IsTenth", -2000, 0, 1000, 1000}, GainCase{"silence", -10000, 0, 0, 0},
                    GainCase{"negativePanAttenuatesRight", 0, -602, 10000, 5000},
                    GainCase{"positivePanAttenuatesLeft", 0, 602, 5000, 10000},
                    GainCase{"fullLeft", 0, -10000, 10000, 0}, GainCase{"fullRight", 0, 10000, 0, 10000},
                    GainCase{"volumeAndPanMultiply", -602, -602, 5000, 2500}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(AudioMixer, StereoSourcesKeepTheirSidesAndMonoFeedsBoth) {
    TAudioDevice device = TAudioDevice::Offline();
    auto stereo = device.CreateBuffer(
        MakeBlock(2, AudioOutputRate, 100, [](int64_t, int32_t c) { return c == 0 ? 3000 : -7000; }));
    auto mono = device.CreateBuffer(ConstantMono(100, 100));
    stereo->Play(false);
    mono->Play(false);
    const std::vector<int16_t> out = MixFrames(device, 10);
    // Frame 5 holds the sums 3000 + 100 on the left and -7000 + 100 on the right.
    EXPECT_EQ(out[10], 3100);
    EXPECT_EQ(out[11], -6900);
}

TEST(AudioMixer, HalfTheOutputRateAdvancesHalfTheFramesAndInterpolates) {
    TAudioDevice device = TAudioDevice::Offline();
    auto buffer = device.CreateBuffer(RampMono(44100, 22050));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetFrequency(), 22050);
    buffer->Play(true);
    // Each output frame advances half a source frame, so 44100 of them consume 22050, half of the
    // block.
    const std::vector<int16_t> out = MixFrames(device, 44100);
    EXPECT_EQ(buffer->GetPosition(), 22050);
    // Every second output frame lies halfway between two source frames.
    EXPECT_EQ(out[2 * 200], 100);
    EXPECT_EQ(out[2 * 201], 100); // 100.5, rounded to even
    EXPECT_EQ(out[2 * 203], 102); // 101.5
    EXPECT_EQ(out[2 * 1000], 500);
}

TEST(AudioMixer, FrequencyChangesWhilePlayingTakeEffectWithTheNextMix) {
    TAudioDevice device = TAudioDevice::Offline();
    auto buffer = device.CreateBuffer(RampMono(20000));
    buffer->Play(false);
    MixFrames(device, 1000);
    EXPECT_EQ(buffer->GetPosition(), 1000);
    // At twice the output rate each output frame advances two source frames. Mixing 1000 more from
    // position 1000 therefore reads 1000, 1002 and so on, and ends at 3000. The later volume of
    // -602 halves the next sample, 3000, to 1500.
    ASSERT_TRUE(buffer->SetFrequency(88200));
    const std::vector<int16_t> out = MixFrames(device, 1000);
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[2], 1002);
    EXPECT_EQ(buffer->GetPosition(), 3000);
    ASSERT_TRUE(buffer->SetVolume(-602));
    EXPECT_EQ(MixFrames(device, 1)[0], 1500);
}

TEST(AudioMixer, LoopingWrapsToTheStartAndKeepsPlaying) {
    TAudioDevice device = TAudioDevice::Offline();
    // Values start at 1 so that the first frame after the wrap cannot be mistaken for silence.
    // After 2500 frames the block has played twice and a half: the last output is source frame 499
    // with value 500, and the next position is 500.
    auto buffer = device.CreateBuffer(MakeBlock(1, AudioOutputRate, 1000, [](int64_t i, int32_t) { return i + 1; }));
    buffer->Play(true);
    const std::vector<int16_t> out = MixFrames(device, 2500);
    EXPECT_EQ(out[2 * 999], 1000);
    EXPECT_EQ(out[2 * 1000], 1);
    EXPECT_EQ(out[2 * 2499], 500);
    EXPECT_EQ(buffer->GetPosition(), 500);
    EXPECT_TRUE(buffer->Status().Playing);
    EXPECT_TRUE(buffer->Status().Looping);
}

TEST(AudioMixer, LoopingAtAnOddRateReadsAcrossTheSeam) {
    TAudioDevice device = TAudioDevice::Offline();
    // Four frames 0, 400, 800, 1200 read at 3/4 speed: the fraction that falls past the last frame blends
    // into frame 0 again.
    auto buffer = device.CreateBuffer(MakeBlock(1, AudioOutputRate, 4, [](int64_t i, int32_t) { return i * 400; }));
    // 33075 / 44100 is a step of exactly 0.75, so the expected values need no rounding.
    ASSERT_TRUE(buffer->SetFrequency(33075));
    buffer->Play(true);
    const std::vector<int16_t> out = MixFrames(device, 5);
    // Positions 0, 0.75, 1.5, 2.25, 3.0 -> 0, 300, 600, 900, 1200; the next, 3.75, blends 1200 into 0.
    EXPECT_EQ(out[2 * 4], 1200);
    // Position 3.75 takes a quarter of 1200 and three quarters of frame 0, which holds 0, giving
    // 300.
    EXPECT_EQ(MixFrames(device, 1)[0], 300);
}

TEST(AudioMixer, ANonLoopingBufferStopsAtItsEndAndClearsItsStatus) {
    TAudioDevice device = TAudioDevice::Offline();
    auto buffer = device.CreateBuffer(ConstantMono(5000, 1000));
    buffer->Play(false);
    EXPECT_TRUE(buffer->IsPlaying());
    EXPECT_FALSE(buffer->Status().Looping);
    // The mix asks for 500 frames more than the block has. The rest must be silence, and running
    // out also puts the position back to 0.
    const std::vector<int16_t> out = MixFrames(device, 1500);
    EXPECT_EQ(out[2 * 999], 5000);
    EXPECT_EQ(out[2 * 1000], 0);
    EXPECT_EQ(out[2 * 1499], 0);
    EXPECT_FALSE(buffer->IsPlaying());
    EXPECT_EQ(buffer->GetPosition(), 0);

    // Running out exactly at the end of a mix is seen at once, too.
    buffer->Play(false);
    MixFrames(device, 1000);
    EXPECT_FALSE(buffer->IsPlaying());
}

TEST(AudioMixer, StopKeepsThePositionAndPlayResumesFromIt) {
    TAudioDevice device = TAudioDevice::Offline();
    auto buffer = device.CreateBuffer(RampMono(2000));
    buffer->Play(false);
    MixFrames(device, 300);
    buffer->Stop();
    EXPECT_FALSE(buffer->IsPlaying());
    // A stopped buffer adds silence and does not advance, so the position remains 300 for the next
    // Play.
    EXPECT_EQ(MixFrames(device, 100)[0], 0);
    EXPECT_EQ(buffer->GetPosition(), 300);
    buffer->Play(false);
    EXPECT_EQ(MixFrames(device, 1)[0], 300);
}

TEST(AudioMixer, PlayPositionIsSetWithinTheBufferOnly) {
    TAudioDevice device = TAudioDevice::Offline();
    auto buffer = device.CreateBuffer(RampMono(1000));
    EXPECT_TRUE(buffer->SetPosition(999));
    EXPECT_FALSE(buffer->SetPosition(1000));
    EXPECT_FALSE(buffer->SetPosition(5000));
    EXPECT_FALSE(buffer->SetPosition(-1));
    // Valid positions run from 0 to the frame count less one. A refused call leaves the last
    // accepted position in place.
    EXPECT_EQ(buffer->GetPosition(), 999);
    EXPECT_TRUE(buffer->SetPosition(250));
    buffer->Play(false);
    EXPECT_EQ(MixFrames(device, 1)[0], 250);
    EXPECT_EQ(buffer->GetPosition(), 251);
}

TEST(AudioMixer, SettersRefuseValuesOutsideTheirRanges) {
    TAudioDevice device = TAudioDevice::Offline();
    // The rate of 22050 comes from the block and becomes the buffer's frequency. Refused setters
    // must leave it, the volume and the pan as they were; both ends of the frequency range, 100
    // and 200000, are accepted.
    auto buffer = device.CreateBuffer(RampMono(10, 22050));
    EXPECT_FALSE(buffer->SetVolume(1));
    EXPECT_FALSE(buffer->SetVolume(-10001));
    EXPECT_FALSE(buffer->SetPan(10001));
    EXPECT_FALSE(buffer->SetPan(-10001));
    EXPECT_FALSE(buffer->SetFrequency(99));
    EXPECT_FALSE(buffer->SetFrequency(200001));
    EXPECT_EQ(buffer->GetVolume(), 0);
    EXPECT_EQ(buffer->GetPan(), 0);
    EXPECT_EQ(buffer->GetFrequency(), 22050);
    EXPECT_TRUE(buffer->SetFrequency(100));
    EXPECT_TRUE(buffer->SetFrequency(200000));
}

TEST(AudioMixer, TheExtremeFrequenciesStayInsideTheBlock) {
    TAudioDevice device = TAudioDevice::Offline();
    // At 200000 one output frame advances about 4.5 source frames, more than this whole block of
    // three. The wrap therefore has to cope with a step that passes the end more than once.
    auto fast = device.CreateBuffer(RampMono(3));
    auto slow = device.CreateBuffer(RampMono(100));
    fast->SetFrequency(AudioMaxFrequency);
    slow->SetFrequency(AudioMinFrequency);
    fast->Play(true);
    slow->Play(false);
    MixFrames(device, 10000);
    EXPECT_TRUE(fast->IsPlaying());
    EXPECT_LT(fast->GetPosition(), 3);
    EXPECT_EQ(slow->GetPosition(), 22); // 10000 * 100 / 44100 frames, truncated
}

TEST(AudioMixer, TheSumIsClippedTo16Bits) {
    TAudioDevice device = TAudioDevice::Offline();
    auto a = device.CreateBuffer(ConstantMono(30000, 100));
    auto b = device.DuplicateBuffer(*a);
    auto c = device.CreateBuffer(
        MakeBlock(2, AudioOutputRate, 100, [](int64_t, int32_t ch) { return ch == 0 ? 10000 : -30000; }));
    auto d = device.DuplicateBuffer(*c);
    for (auto* buffer : {a.get(), b.get()}) {
        buffer->Play(false);
    }
    // Two voices of 30000 add up to 60000, which is held at 32767 instead of wrapping to a
    // negative sample.
    EXPECT_EQ(MixFrames(device, 1)[0], 32767);
    a->Stop();
    b->Stop();
    c->Play(false);
    d->Play(false);
    const std::vector<int16_t> out = MixFrames(device, 1);
    // Each side is clipped by itself: 10000 twice fits as 20000, while -30000 twice is held at
    // -32768.
    EXPECT_EQ(out[0], 20000);
    EXPECT_EQ(out[1], -32768);
}

TEST(AudioMixer, DuplicatesShareThePcmBlockButPlayOnTheirOwn) {
    TAudioDevice device = TAudioDevice::Offline();
    TPcmBlock block = RampMono(5000);
    auto original = device.CreateBuffer(block);
    original->SetVolume(-602);
    original->SetFrequency(22050);
    original->SetPosition(100);
    // A duplicate takes over volume and frequency but starts at position 0, though the original
    // stands at 100. After that, changes to one do not reach the other.
    auto copy = device.DuplicateBuffer(*original);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Pcm().get(), block.get());
    EXPECT_EQ(original->Pcm().get(), block.get());
    EXPECT_EQ(block.use_count(), 5); // ours, the two handles and their two voices
    EXPECT_EQ(copy->GetVolume(), -602);
    EXPECT_EQ(copy->GetFrequency(), 22050);
    EXPECT_EQ(copy->GetPosition(), 0);

    copy->SetVolume(0);
    copy->SetFrequency(44100);
    copy->Play(false);
    MixFrames(device, 50);
    EXPECT_EQ(copy->GetPosition(), 50);
    EXPECT_EQ(original->GetPosition(), 100);
    EXPECT_FALSE(original->IsPlaying());
    EXPECT_EQ(device.BufferCount(), 2);

    copy.reset();
    EXPECT_EQ(device.BufferCount(), 1);
    // Dropping the copy releases its handle and its voice, leaving the test's own reference and
    // the original's two.
    EXPECT_EQ(block.use_count(), 3);
}

// Null, three channels, a rate just outside 100 to 200000 and an empty block each yield a null
// buffer, and none of them is counted.
TEST(AudioMixer, RefusesBlocksItCannotPlay) {
    TAudioDevice device = TAudioDevice::Offline();
    EXPECT_EQ(device.CreateBuffer(nullptr), nullptr);
    EXPECT_EQ(device.CreateBuffer(MakeBlock(3, 44100, 10, [](int64_t, int32_t) { return 0; })), nullptr);
    EXPECT_EQ(device.CreateBuffer(RampMono(10, 99)), nullptr);
    EXPECT_EQ(device.CreateBuffer(RampMono(10, 200001)), nullptr);
    EXPECT_EQ(device.CreateBuffer(RampMono(0)), nullptr);
    EXPECT_EQ(device.BufferCount(), 0);
}

TEST(AudioMixer, ABufferOutlivesItsDevice) {
    std::unique_ptr<TAudioBuffer> buffer;
    {
        TAudioDevice device = TAudioDevice::Offline();
        buffer = device.CreateBuffer(RampMono(100));
        buffer->Play(true);
    }
    // The device is gone by now, but the handle keeps working state of its own: setters still
    // succeed and the playing flag stays set.
    EXPECT_TRUE(buffer->SetVolume(-100));
    EXPECT_TRUE(buffer->SetPosition(10));
    EXPECT_EQ(buffer->GetPosition(), 10);
    EXPECT_TRUE(buffer->IsPlaying());
}

TEST(AudioMixer, ParameterChangesFromAnotherThreadWhileMixingStayConsistent) {
    TAudioDevice device = TAudioDevice::Offline();
    TPcmBlock block = RampMono(1000);
    std::vector<std::unique_ptr<TAudioBuffer>> buffers;
    for (int i = 0; i < 8; ++i) {
        buffers.push_back(device.CreateBuffer(block));
        buffers.back()->Play(true);
    }
    std::atomic<bool> done{false};
    // The mixing thread keeps its output to itself, so the device and its buffers are what the two
    // threads contend for.
    std::thread mixer([&] {
        std::vector<int16_t> out(512 * 2);
        while (!done.load()) {
            device.Mix(out.data(), 512);
        }
    });
    for (int round = 0; round < 2000; ++round) {
        // The reference is to the buffer, not to the vector's slot, so it stays valid when
        // push_back below moves the unique_ptrs.
        TAudioBuffer& b = *buffers[static_cast<size_t>(round % 8)];
        // All values stay within the accepted ranges: volume goes down to -1999 and frequency up
        // to 1000 + 1999 * 50 = 100950.
        b.SetVolume(-(round % 10000));
        b.SetPan(round % 3 == 0 ? -500 : 500);
        b.SetFrequency(1000 + round * 50);
        if (round % 5 == 0) {
            b.SetPosition(round % 1000);
        }
        if (round % 7 == 0) {
            b.Play(round % 2 == 0);
        }
        // Whatever the mixer is doing, a position read here must lie inside the block of 1000
        // frames.
        EXPECT_LT(b.GetPosition(), 1000);
        if (round % 100 == 0) {
            buffers.push_back(device.DuplicateBuffer(b));
            buffers.back()->Play(true);
            // Index 8 is the duplicate just added, so a voice appears and vanishes while mixing
            // goes on, and the vector returns to eight entries.
            buffers.erase(buffers.begin() + 8);
        }
    }
    // The flag must be set before join, or the mixing loop would never end.
    done = true;
    mixer.join();
    EXPECT_EQ(device.BufferCount(), 8);
}

TEST(AudioMixer, OnlyAnOfflineDeviceMixesOnDemand) {
    test::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    TAudioDevice silent = TAudioDevice::OpenDefault(false);
    EXPECT_FALSE(silent.IsOffline());
    EXPECT_FALSE(silent.HasOutput());
    std::vector<int16_t> out(20, int16_t{7});
    // A device opened without sound is not offline, so Mix refuses. It still overwrites the 7s
    // with zeros, so a caller who ignores the result gets silence.
    EXPECT_FALSE(silent.Mix(out.data(), 10));
    EXPECT_EQ(out, std::vector<int16_t>(20, int16_t{0}));
}

// Waits, within a generous bound, for a short sound to run out; the clock behind it is the real one.
bool FinishesPlaying(TAudioBuffer& buffer) {
    // The steady clock is not moved by changes to the system time. When the bound passes first,
    // the result is false.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (buffer.IsPlaying() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !buffer.IsPlaying();
}

TEST(AudioDevice, TheDefaultDeviceOpensOnTheDummyDriverAndPlays) {
    test::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    TAudioDevice device = TAudioDevice::OpenDefault(true);
    EXPECT_FALSE(device.IsOffline());
    EXPECT_TRUE(device.HasOutput());
    EXPECT_EQ(device.DriverName(), "dummy");
    // At the output rate of 44100, 2205 frames last a twentieth of a second, which keeps the wait
    // short.
    auto buffer = device.CreateBuffer(ConstantMono(1000, 2205));
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(buffer->SetVolume(-300));
    EXPECT_TRUE(buffer->Play(false));
    EXPECT_TRUE(FinishesPlaying(*buffer));
}

// Nobody calls Mix here, yet the buffer must still reach its end and return to position 0, so code
// waiting for a sound to finish does not hang when sound is off.
TEST(AudioDevice, WithSoundOffBuffersStillRunOutUnheard) {
    TAudioDevice device = TAudioDevice::OpenDefault(false);
    EXPECT_FALSE(device.HasOutput());
    EXPECT_EQ(device.DriverName(), "");
    auto buffer = device.CreateBuffer(ConstantMono(1000, 2205));
    ASSERT_NE(buffer, nullptr);
    buffer->Play(false);
    EXPECT_TRUE(FinishesPlaying(*buffer));
    EXPECT_EQ(buffer->GetPosition(), 0);
}

TEST(AudioDevice, WithoutAnyDriverOpeningFailsSoftly) {
    // The variable has to be set before the device opens. Even with an unknown driver a device
    // comes back that creates and plays buffers; it merely has no output.
    test::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    TAudioDevice device = TAudioDevice::OpenDefault(true);
    EXPECT_FALSE(device.HasOutput());
    auto buffer = device.CreateBuffer(ConstantMono(1000, 100));
    ASSERT_NE(buffer, nullptr);
    buffer->Play(true);
    EXPECT_TRUE(buffer->Status().Looping);
    EXPECT_TRUE(TAudioDevice::EnumerateOutputs().empty());
}

} // namespace
} // namespace wx
