/*
 * Checks a buffer that stores one frame of control and check bytes for each tick, with one entry
 * per character slot. The tests write through RecordControl, then read back through the clamping
 * getters, through FrameAt, or through ApplyControls, which decodes a byte into a character's
 * flags. Recorded length and capacity are checked separately, because reads go by the length while
 * growth depends on the capacity. The last test drives the buffer through RunInputStage, first
 * recording and then replaying. Each test builds its own buffer, so no state passes between them.
 */
#include "level/input_record.h"

#include "world/controls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace wx {
namespace {

// The range is half open: `to` itself is not looked at, and an empty range passes. A tick without
// a frame counts as a failure, so a true result also proves that the whole range lies inside the
// recorded length.
bool AllZero(const TInputRecordBuffer& record, int32_t from, int32_t to) {
    for (int32_t tick = from; tick < to; ++tick) {
        const TInputFrame* frame = record.FrameAt(tick);
        if (frame == nullptr || !(*frame == TInputFrame{})) {
            return false;
        }
    }
    return true;
}

TEST(InputRecordGrowth, FirstRecordingGrowsFromTheTickAndZeroesTheFramesBefore) {
    TInputRecordBuffer record;
    record.RecordControl(0x21, 3, 0, 5);
    EXPECT_EQ(record.RecordedLength(), 6);
    // Growth sets the capacity to the tick plus 16384, here 5 + 16384 = 16389, while the length is
    // only the tick plus one.
    EXPECT_EQ(record.Capacity(), 16389);
    EXPECT_TRUE(AllZero(record, 0, 5));
    EXPECT_EQ(record.GetRecordedControl(5, 3), 0x21);
}

TEST(InputRecordGrowth, ATickBeyondTheCapacityGrowsFromThatTickWithZeroFrames) {
    TInputRecordBuffer record;
    record.RecordControl(0x01, 0, 0, 0);
    ASSERT_EQ(record.Capacity(), 16384);
    record.RecordControl(0x42, 8, 77, 20000);
    // The new capacity is counted from the tick and not from the old capacity: 20000 + 16384 =
    // 36384.
    EXPECT_EQ(record.Capacity(), 36384);
    EXPECT_EQ(record.RecordedLength(), 20001);
    EXPECT_TRUE(AllZero(record, 1, 20000));
    // Frames past the recorded length were added zero too: recording further on, within the capacity,
    // reveals them untouched.
    record.RecordControl(0x02, 0, 0, 36000);
    EXPECT_EQ(record.Capacity(), 36384);
    EXPECT_TRUE(AllZero(record, 20001, 36000));
    EXPECT_EQ(record.GetRecordedControl(20000, 8), 0x42);
    EXPECT_EQ(record.GetRecordedExtra(20000, 8), 77);
}

TEST(InputRecordGrowth, ReachingTheCapacityGrowsAndEarlierTicksKeepTheLength) {
    TInputRecordBuffer record;
    record.RecordControl(0x01, 0, 0, 0);
    // Tick 16383 makes the length equal to the capacity of 16384: that already grows.
    record.RecordControl(0x01, 0, 0, 16383);
    // The length after tick 16383 is 16384, so growth comes when the length reaches the capacity,
    // not when it passes it. One frame past the length therefore stays spare.
    EXPECT_EQ(record.Capacity(), 16383 + 16384);
    record.RecordControl(0x05, 1, 0, 10);
    EXPECT_EQ(record.RecordedLength(), 16384);
    EXPECT_EQ(record.Capacity(), 16383 + 16384);
}

TEST(InputRecordFrames, RecordingStoresTheLowByteOfTheCheckValueAndMarksTheFrameComplete) {
    TInputRecordBuffer record;
    record.RecordControl(0x10, 2, 0x1234, 3);
    // The pointer is kept across the second recording below. That recording hits the same tick 3,
    // far inside the capacity of 16387, so the buffer does not grow in between.
    TInputFrame* frame = record.FrameAt(3);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Checks[2], 0x34);
    EXPECT_EQ(frame->Complete, 1);
    // The network client marks the frame missing and waits; a new recording completes it again.
    frame->Missing = 1;
    frame->ResendWait = 7;
    record.RecordControl(0x20, 4, -1, 3);
    EXPECT_EQ(frame->Missing, 0);
    // Completing a frame clears Missing but leaves the wait counter alone, so code that relies on
    // ResendWait starting afresh has to reset it itself.
    EXPECT_EQ(frame->ResendWait, 7);
    // The check value -1 has all bits set, so its low byte is 0xFF. The slot 2 entry from the
    // first recording must survive, since both slots share one frame.
    EXPECT_EQ(frame->Checks[4], 0xFF);
    EXPECT_EQ(frame->Controls[2], 0x10);
    EXPECT_EQ(frame->Controls[4], 0x20);
}

TEST(InputRecordFrames, RefusedInputsLeaveTheBufferAsItWas) {
    const int32_t lead = MaxInputRecordLead;
    // At this tick even the length, tick + 1, does not fit an int32_t. At the tick before it the
    // length fits, but adding the 16384 spare frames would overflow, which is why both are listed
    // as cases.
    const int32_t maxTick = std::numeric_limits<int32_t>::max();
    struct Case {
        std::string What;
        int32_t Slot;
        int32_t Tick;
    };
    const std::vector<Case> cases{
        {"slot below 0", -1, 5},
        {"slot 9", 9, 5},
        {"a large slot", 1 << 30, 5},
        {"a negative tick", 0, -1},
        {"the lowest tick", 0, std::numeric_limits<int32_t>::min()},
        {"a tick just past the allowed lead", 0, 10 + lead},
        {"the highest tick", 0, maxTick},
        {"the tick before the highest", 0, maxTick - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // A fresh buffer for each case keeps a wrongly accepted input from changing what the next
        // case sees.
        TInputRecordBuffer record;
        record.RecordControl(0x03, 1, 9, 9);
        record.RecordControl(0x44, c.Slot, 9, c.Tick);
        EXPECT_EQ(record.RecordedLength(), 10);
        EXPECT_EQ(record.Capacity(), 9 + 16384);
        EXPECT_TRUE(AllZero(record, 0, 9));
        ASSERT_NE(record.FrameAt(9), nullptr);
        // The whole frame is compared, so a refused input that had touched another slot or a
        // marker of tick 9 would show up too.
        TInputFrame expected;
        expected.Controls[1] = 0x03;
        expected.Checks[1] = 9;
        expected.Complete = 1;
        EXPECT_EQ(*record.FrameAt(9), expected);
    }
    // The last tick of the allowed lead is still taken.
    TInputRecordBuffer record;
    record.RecordControl(0x03, 1, 9, 9);
    // The lead is counted from the recorded length: with length 10, tick 9 + lead is the last one
    // taken and 10 + lead the first one refused.
    record.RecordControl(0x44, 0, 9, 9 + lead);
    EXPECT_EQ(record.RecordedLength(), 10 + lead);
    EXPECT_EQ(record.GetRecordedControl(9 + lead, 0), 0x44);
}

TEST(InputRecordReads, ReadsClampToTheRecordedFrames) {
    TInputRecordBuffer empty;
    EXPECT_EQ(empty.GetRecordedControl(0, 0), 0);
    EXPECT_EQ(empty.GetRecordedExtra(-3, 0), 0);
    EXPECT_EQ(empty.FrameAt(0), nullptr);

    TInputRecordBuffer record;
    // Control and check differ by 100 at every tick, so a result tells which frame was read and
    // which of the two bytes. The largest check, 149, still fits a byte.
    for (int32_t tick = 0; tick < 50; ++tick) {
        record.RecordControl(static_cast<uint8_t>(tick), 6, tick + 100, tick);
    }
    struct Case {
        int32_t Tick;
        int32_t Slot;
        uint8_t Control;
        uint8_t Check;
    };
    // The first five rows vary the tick, which is clamped to 0..49: tick 100 reads frame 49,
    // giving 49 and 149. The last three vary the slot, which is never clamped: an unrecorded or
    // out-of-range slot reads as 0.
    const std::vector<Case> cases{
        {10, 6, 10, 110},
        {100, 6, 49, 149},
        {50, 6, 49, 149},
        {-1, 6, 0, 100},
        {std::numeric_limits<int32_t>::min(), 6, 0, 100},
        {10, 5, 0, 0},
        {10, -1, 0, 0},
        {10, 9, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tick " + std::to_string(c.Tick) + " slot " + std::to_string(c.Slot));
        EXPECT_EQ(record.GetRecordedControl(c.Tick, c.Slot), c.Control);
        EXPECT_EQ(record.GetRecordedExtra(c.Tick, c.Slot), c.Check);
    }
    // Unlike the getters, FrameAt does not clamp; a tick outside the recorded length gives null,
    // even though spare frames exist there.
    EXPECT_EQ(record.FrameAt(50), nullptr);
    EXPECT_EQ(record.FrameAt(-1), nullptr);
}

TEST(InputRecordLifecycle, ClearEmptiesAndAReplayKeepsSpareFrames) {
    TInputRecordBuffer record;
    record.RecordControl(0x01, 0, 0, 40);
    record.Clear();
    EXPECT_EQ(record.RecordedLength(), 0);
    EXPECT_EQ(record.Capacity(), 0);
    EXPECT_EQ(record.GetRecordedControl(40, 0), 0);

    std::vector<TInputFrame> frames(3);
    frames[2].Controls[0] = 0x85;
    record.ReplaceWithReplay(frames);
    EXPECT_EQ(record.RecordedLength(), 3);
    EXPECT_EQ(record.Capacity(), 3 + 1024);
    // Tick 500 lies within the capacity but past the length of 3, so the read clamps to frame 2
    // and does not return a zero spare frame.
    EXPECT_EQ(record.GetRecordedControl(500, 0), 0x85);
    // Recording on after the replay's frames uses the spare frames without growing.
    record.RecordControl(0x01, 0, 0, 3 + 1000);
    EXPECT_EQ(record.Capacity(), 3 + 1024);

    // An empty replay still gets its 1024 spare frames, but with length 0 there is no frame to
    // clamp to, so reads give 0.
    record.ReplaceWithReplay({});
    EXPECT_EQ(record.RecordedLength(), 0);
    EXPECT_EQ(record.Capacity(), 1024);
    EXPECT_EQ(record.GetRecordedControl(0, 0), 0);
}

class TestCharacter final : public TControlledCharacter {
public:
    // Returned by reference, so what ApplyControls decodes lands in Flags, where the tests look at
    // it.
    TControlFlags& ControlFlags() override { return Flags; }
    bool IsComputerPlayer() const override { return Computer; }
    int32_t PlayerIndex() const override { return Index; }

    TControlFlags Flags;
    bool Computer = false;
    int32_t Index = 0;
};

struct DecodedFlags {
    bool RollLeft, RollRight, DirLeft, DirRight, DirUp, DirDown, Info, Jump, Brake, JumpPressed;
    bool operator==(const DecodedFlags&) const = default;
};

// The order must match the fields of DecodedFlags. All are bool, so the compiler would accept two
// swapped entries without a word.
DecodedFlags Decoded(const TControlFlags& f) {
    return {f.RollLeft, f.RollRight, f.DirLeft,  f.DirRight,  f.DirUp,
            f.DirDown,  f.InfoHeld,  f.JumpHeld, f.BrakeHeld, f.JumpPressed};
}

// GoogleTest finds this operator through the type's namespace and prints the flags by name when a
// comparison fails.
std::ostream& operator<<(std::ostream& out, const DecodedFlags& d) {
    return out << "roll " << d.RollLeft << d.RollRight << " dir " << d.DirLeft << d.DirRight << d.DirUp << d.DirDown
               << " info " << d.Info << " jump " << d.Jump << " brake " << d.Brake << " pressed " << d.JumpPressed;
}

// Bit 7 chooses the mode. When clear, bits 0 and 1 roll left and right; when set, bits 0 to 3 are
// left, right, up and down. Bits 4, 5 and 6 are info, jump and brake in both modes. So 0x85,
// binary 1000 0101, gives left and up.
TEST(ApplyControls, DecodesTheRecordedByteIntoTheControlFlags) {
    struct Case {
        uint8_t Control;
        bool JumpHeldBefore;
        DecodedFlags Expected;
    };
    //                                 rollL  rollR  dirL   dirR   dirU   dirD   info   jump   brake  pressed
    const std::vector<Case> cases{
        {0x85, false, {false, false, true, false, true, false, false, false, false, false}},
        {0x21, false, {true, false, false, false, false, false, false, true, false, true}},
        {0x21, true, {true, false, false, false, false, false, false, true, false, false}},
        {0x02, false, {false, true, false, false, false, false, false, false, false, false}},
        {0x8A, false, {false, false, false, true, false, true, false, false, false, false}},
        {0xFF, false, {false, false, true, true, true, true, true, true, true, true}},
        // Bits 2 and 3 mean nothing in roll mode.
        {0x5C, false, {false, false, false, false, false, false, true, false, true, false}},
        {0x00, false, {false, false, false, false, false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("control " + std::to_string(c.Control));
        TInputRecordBuffer record;
        record.RecordControl(c.Control, 4, 0, 12);
        TestCharacter character;
        character.Index = 4;
        // Flags left over from the step before are all replaced.
        character.Flags.SetControlByte(c.Control & 0x80 ? 0x23 : 0x8F);
        // JumpPressed marks only a new press: 0x21 holds jump in both of its rows, but counts as
        // pressed only where jump was not held before. Setting this last makes the case's value
        // stand, whatever the leftover byte did.
        character.Flags.JumpHeldBefore = c.JumpHeldBefore;
        EXPECT_EQ(record.ApplyControls(character, false, 12), c.Control);
        EXPECT_EQ(Decoded(character.Flags), c.Expected);
    }
}

TEST(ApplyControls, TakesTheByteFromTheRecordOrFromTheLiveInputOfTheAuthority) {
    TInputRecordBuffer record;
    record.RecordControl(0x01, 2, 0, 0);
    record.RecordControl(0x02, 2, 0, 1);

    TestCharacter human;
    human.Index = 2;
    human.Flags.RemoteControlByte = 0x84;
    human.Flags.BotControlByte = 0x101;
    // The record is read at the given tick and the character's slot, clamped past the end.
    EXPECT_EQ(record.ApplyControls(human, false, 0), 0x01);
    EXPECT_EQ(record.ApplyControls(human, false, 1), 0x02);
    EXPECT_EQ(record.ApplyControls(human, false, 99), 0x02);
    // The authority of a network match steers a human by what its machine sent.
    EXPECT_EQ(record.ApplyControls(human, true, 0), 0x84);
    EXPECT_TRUE(human.Flags.DirUp);

    TestCharacter computer;
    computer.Computer = true;
    computer.Index = 2;
    computer.Flags.BotControlByte = 0x160;
    computer.Flags.RemoteControlByte = 0x01;
    // Only the low byte of the steering value is the control byte.
    EXPECT_EQ(record.ApplyControls(computer, true, 0), 0x60);
    EXPECT_TRUE(computer.Flags.BrakeHeld);
    EXPECT_TRUE(computer.Flags.JumpHeld);
    // Without authority the computer player's own steering is ignored as well: the result is the
    // 0x01 recorded at tick 0, not 0x60.
    EXPECT_EQ(record.ApplyControls(computer, false, 0), 0x01);
}

TEST(ApplyControls, ReadingLocalControlsOfNoCharacterGivesZero) {
    const TControlKeys keys(nullptr, TControlOwner{});
    EXPECT_EQ(ReadLocalControls(nullptr, keys), 0);
}

// The buffer is the record the characters' input stage writes and reads back: what a computer player
// records in one run, a replay of that run decodes again, check byte included.
TEST(InputRecordWithInputStage, ARecordedRunPlaysBackWithItsCheckBytes) {
    TInputRecordBuffer record;
    const TControlKeys keys(nullptr, TControlOwner{});
    TInputCharacter character;
    character.ComputerPlayer = true;
    character.PlayerIndex = 3;
    character.CentreX = 300.7f;
    TInputSituation live;
    for (int32_t step = 0; step < 4; ++step) {
        TControlFlags flags;
        flags.BotControlByte = 0x20 | (step & 1);
        live.Step = step;
        RunInputStage(flags, character, keys, live, record, nullptr);
    }
    // The length has to be checked first because reads clamp. With only two frames recorded, tick
    // 3 would read step 1, whose byte is also 0x21, and the next check would pass.
    ASSERT_EQ(record.RecordedLength(), 4);
    EXPECT_EQ(record.GetRecordedControl(3, 3), 0x21);
    // The check byte comes from the body's x position, cut to a whole number: 300.7 becomes 300,
    // whose low byte is 44.
    EXPECT_EQ(record.GetRecordedExtra(3, 3), 300 & 0xFF);

    TInputSituation replay;
    replay.ReplayOrFollower = true;
    replay.Step = 3;
    TInputCharacter watched = character;
    watched.ComputerPlayer = false;
    TControlFlags flags;
    const TInputStageResult result = RunInputStage(flags, watched, keys, replay, record, nullptr);
    EXPECT_EQ(result.Source, TInputSource::Recorded);
    EXPECT_FALSE(result.Desync);
    EXPECT_TRUE(flags.RollLeft);
    EXPECT_TRUE(flags.JumpHeld);
    // A body that has moved elsewhere no longer matches the recorded check byte.
    watched.CentreX = 512.0f;
    // 512 has the low byte 0, which differs from the recorded 44. Only the low byte is stored, so
    // a position has to differ in that byte to be noticed.
    EXPECT_TRUE(RunInputStage(flags, watched, keys, replay, record, nullptr).Desync);
}

} // namespace
} // namespace wx
