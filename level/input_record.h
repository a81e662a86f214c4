#pragma once
// The level's input record: for every simulation step of the current run, the control byte and the check
// byte of each of the nine player slots. It is what makes a run reproducible: a replay is this record
// stored in a file, a network client runs only the steps whose frames the authority has confirmed, and a
// restart in replay mode plays the record again.
//
// Frame n holds the input of the step that runs with the level's tick n. The buffer keeps a capacity of
// zeroed frames beyond the recorded length and grows it in large steps, so that recording one byte per
// player and step hardly ever reallocates. Reads outside the recorded range clamp to it, so a replay that
// runs past its last frame keeps pressing what was pressed last.
//
// Recorded ticks arrive from the network too, so a tick that is negative, lies far beyond the recorded
// length or names a slot outside 0..8 is refused rather than allowed to make the buffer allocate without
// bound.

#include "world/controls.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace wx {

// Player slots of one frame.
constexpr int32_t InputSlotCount = 9;
// Frames added at a time when recording reaches the capacity (about 164 seconds of play).
constexpr int32_t InputRecordGrowth = 16384;
// A recorded tick may lie at most this far beyond the recorded length (about 11 minutes of play); network
// frames arrive close to the end of what is recorded, so anything farther is damage.
constexpr int32_t MaxInputRecordLead = 4 * InputRecordGrowth;
// Zeroed frames kept beyond the frames of a loaded replay.
constexpr int32_t ReplayRecordSpare = 1024;

// One step of the record, 21 bytes as replay files store it.
struct TInputFrame {
    std::array<uint8_t, InputSlotCount> Controls{};
    // Steps the network client has waited since it last asked for this frame again.
    uint8_t ResendWait = 0;
    // The frame is still incomplete on this client (the inverse of Complete, set by the missing-frame scan).
    uint8_t Missing = 0;
    // Some input for this frame has been recorded or received.
    uint8_t Complete = 0;
    // Low byte of the truncated centre X of each slot's character when its byte was recorded; 0 in frames
    // from a dedicated server, which means "no check".
    std::array<uint8_t, InputSlotCount> Checks{};

    bool operator==(const TInputFrame&) const = default;
};

static_assert(sizeof(TInputFrame) == 21, "a frame is stored as 21 bytes");

// What ApplyControls needs of a character; the character implements it.
class TControlledCharacter {
public:
    virtual ~TControlledCharacter() = default;
    virtual TControlFlags& ControlFlags() = 0;
    virtual bool IsComputerPlayer() const = 0;
    // The slot under which its control byte is recorded.
    virtual int32_t PlayerIndex() const = 0;
};

class TInputRecordBuffer final : public TInputRecord {
public:
    // Stores the control byte and the low byte of checkValue as the check byte of slot in frame tick, and
    // marks the frame complete and not missing. Raises the recorded length to tick + 1; when that reaches
    // the capacity, the capacity becomes tick + InputRecordGrowth zeroed frames. A slot outside 0..8, a
    // negative tick or one more than MaxInputRecordLead beyond the recorded length is ignored.
    void RecordControl(uint8_t control, int32_t slot, int32_t checkValue, int32_t tick) override;
    // 0 when nothing is recorded or the slot is outside 0..8; a negative tick reads frame 0, a tick at or
    // beyond the recorded length the last recorded frame.
    uint8_t GetRecordedControl(int32_t tick, int32_t slot) const override;
    // The check byte, by the same rules.
    uint8_t GetRecordedExtra(int32_t tick, int32_t slot) const override;

    // TLevel.RecordedTicks.
    int32_t RecordedLength() const { return Recorded; }
    // Frames held, recorded or not; every frame from the recorded length on that nothing wrote is zero.
    int32_t Capacity() const { return static_cast<int32_t>(Frames.size()); }
    // A recorded frame for the network's missing-frame scan; nullptr outside 0 .. RecordedLength() - 1.
    TInputFrame* FrameAt(int32_t tick);
    const TInputFrame* FrameAt(int32_t tick) const;

    // Length and capacity 0: a restart that records the run anew.
    void Clear();
    // The frames of a loaded replay, with ReplayRecordSpare zeroed frames beyond them.
    void ReplaceWithReplay(std::vector<TInputFrame> frames);

    // Chooses the character's control byte for the step tick and decodes it into its control flags (the
    // rule of TControlFlags::SetControlByte); returns the byte. The authority of a running network match
    // steers by the live byte (the computer steering's byte of a computer player, else the byte from the
    // player's machine); every other program by the byte recorded for the character's slot.
    uint8_t ApplyControls(TControlledCharacter& character, bool networkHostInMatch, int32_t tick) const;

private:
    // The recorded frame that a read of tick clamps to; nullptr when nothing is recorded.
    const TInputFrame* ClampedFrame(int32_t tick) const;

    std::vector<TInputFrame> Frames;
    int32_t Recorded = 0;
};

// The control byte that a locally controlled character's keys make now (TLevel.ReadLocalControls); 0 for no
// character. The keys are read by the one encoder of local keys in world/controls.h.
uint8_t ReadLocalControls(TControlFlags* character, const TControlKeys& keys);

} // namespace wx
