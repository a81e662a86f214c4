/*
 * Builds boost records in memory, filling a fixed-size block of kind parameters at byte offsets
 * and setting the few record fields a kind depends on. Each kind's builder starts from
 * BoostOfKind, directly or through TimedBoost, then adds its parameters with the PutBlock helpers,
 * which all pass through PutValue and its bounds check. No state is kept between calls, so a
 * caller owns the returned record and may then apply SetBoostModes and ShowOn in either order.
 * WriteBoost reads the finished record, so the offsets used here are part of the stored format.
 */
#include "datagen/boost_kinds.h"

#include <cstring>
#include <utility>

namespace wx::datagen {

namespace {

// The value's type alone decides how many bytes are written, so the wrappers below fix it. A value
// that does not fit whole is dropped silently: four bytes are accepted at BoostBlockSize - 4 and
// ignored at BoostBlockSize - 3. The size is cast to keep the comparison signed.
template <typename Value> void PutValue(BoostRecord& record, int32_t offset, Value value) {
    if (offset < 0 || offset + static_cast<int32_t>(sizeof(Value)) > BoostBlockSize) {
        return;
    }
    // Copied bytewise because an offset need not be aligned: the light's colour starts at byte 1.
    std::memcpy(record.KindBlock.data() + offset, &value, sizeof(Value));
}

// The duration is a field of the record, not a block parameter, so the block of these kinds
// carries nothing but the kind copy.
BoostRecord TimedBoost(BoostKind kind, int32_t duration) {
    BoostRecord record = BoostOfKind(kind);
    record.Duration = duration;
    return record;
}

} // namespace

// The members default to true, so all four are cleared first. Only(Race) yields false, false,
// true, false; a number outside the enum matches no case and leaves every mode off.
BoostModes BoostModes::Only(BoostGameMode mode) {
    BoostModes modes{false, false, false, false};
    switch (mode) {
    case BoostGameMode::TouchLast:
        modes.TouchLast = true;
        break;
    case BoostGameMode::Diamonds:
        modes.Diamonds = true;
        break;
    case BoostGameMode::Race:
        modes.Race = true;
        break;
    case BoostGameMode::Flags:
        modes.Flags = true;
        break;
    }
    return modes;
}

bool BoostModes::Enabled(BoostGameMode mode) const {
    switch (mode) {
    case BoostGameMode::TouchLast:
        return TouchLast;
    case BoostGameMode::Diamonds:
        return Diamonds;
    case BoostGameMode::Race:
        return Race;
    case BoostGameMode::Flags:
        return Flags;
    }
    // Reached only by a number that names no mode; ModeEnablesByMode passes just 0 to 3.
    return false;
}

// The index is the mode number, which ties the array to the enum values 0 to 3. Only(Diamonds)
// gives false, true, false, false here, and WriteBoost stores that as true, false, false, false
// because it writes index 1 first.
std::array<bool, 4> ModeEnablesByMode(const BoostModes& modes) {
    std::array<bool, 4> enables{};
    for (size_t i = 0; i < enables.size(); ++i) {
        enables[i] = modes.Enabled(static_cast<BoostGameMode>(i));
    }
    return enables;
}

// An extra block that is already there keeps its other fields, so the bonus set by SecretBoost
// survives this call.
void SetBoostModes(BoostRecord& record, const BoostModes& modes) {
    if (!record.Extra.has_value()) {
        // The extra block's defaults read as a record without one: quiet, no bonus, no lifetime.
        record.Extra = BoostExtraRecord{};
    }
    record.Extra->ModeEnables = ModeEnablesByMode(modes);
}

// Replaces both the mode and the whole index list; a second call does not add an object. It also
// overwrites the mode LightUpStarBoost gives a slot, so pass BoostObjectNeverTaken again when
// showing one.
void ShowOn(BoostRecord& record, int32_t objectIndex, int32_t objectMode) {
    record.ObjectMode = objectMode;
    record.ObjectIndexes = {objectIndex};
}

void PutBlockInt(BoostRecord& record, int32_t offset, int32_t value) {
    PutValue(record, offset, value);
}

void PutBlockSingle(BoostRecord& record, int32_t offset, float value) {
    PutValue(record, offset, value);
}

// Stored as exactly one byte, because flags lie side by side and a wider write would run into the
// next one.
void PutBlockBool(BoostRecord& record, int32_t offset, bool value) {
    PutValue(record, offset, static_cast<uint8_t>(value ? 1 : 0));
}

void PutBlockByte(BoostRecord& record, int32_t offset, uint8_t value) {
    PutValue(record, offset, value);
}

// The colour stays packed in the record. WriteBoost reorders it only at the offsets it knows for
// the light and star kinds, so a colour put anywhere else would be stored blue first.
void PutBlockColour(BoostRecord& record, int32_t offset, uint32_t packedArgb) {
    PutValue(record, offset, packedArgb);
}

// The kind goes in twice: WriteBoost branches on the field, while byte 0 is the copy inside the
// block. All kinds, up to 26, fit that byte, and parameters must start at byte 1 or later to leave
// it intact.
BoostRecord BoostOfKind(BoostKind kind) {
    BoostRecord record;
    record.Kind = static_cast<int32_t>(kind);
    record.KindBlock[0] = static_cast<uint8_t>(kind);
    return record;
}

BoostRecord PlaceholderBoost() {
    return BoostOfKind(BoostKind::Placeholder);
}

BoostRecord MorpherBoost(int32_t figureId) {
    BoostRecord record = BoostOfKind(BoostKind::Morpher);
    PutBlockInt(record, 4, figureId);
    return record;
}

BoostRecord MagicPowerBoost(bool objective) {
    BoostRecord record = BoostOfKind(BoostKind::MagicPower);
    // The stealable flag doubles as the objective flag of a Magic Power.
    record.Stealable = objective;
    return record;
}

BoostRecord ScalerBoost(float factor) {
    BoostRecord record = BoostOfKind(BoostKind::Scaler);
    PutBlockSingle(record, 4, factor);
    return record;
}

// The colour fills bytes 1 to 4, directly after the kind copy. WriteBoost swaps bytes 1 and 3 for
// this kind, so moving the colour means changing both places.
BoostRecord WobbixLightBoost(uint32_t colour, float blend) {
    BoostRecord record = BoostOfKind(BoostKind::WobbixLight);
    PutBlockColour(record, 1, colour);
    PutBlockSingle(record, 8, blend);
    return record;
}

// Three switches take bytes 1 to 3, nine floats bytes 4 to 39 and the four clamps bytes 40 to 43,
// without gaps. All values are stored, even those of a part that is switched off.
BoostRecord CameraBoost(const CameraZone& zone) {
    BoostRecord record = BoostOfKind(BoostKind::Camera);
    PutBlockBool(record, 1, zone.Pull);
    PutBlockBool(record, 2, zone.Shift);
    PutBlockBool(record, 3, zone.Zoom);
    PutBlockSingle(record, 4, zone.PullInner);
    PutBlockSingle(record, 8, zone.PullOuter);
    PutBlockSingle(record, 12, zone.ShiftInner);
    PutBlockSingle(record, 16, zone.ShiftOuter);
    PutBlockSingle(record, 20, zone.ZoomInner);
    PutBlockSingle(record, 24, zone.ZoomOuter);
    PutBlockSingle(record, 28, zone.ShiftX);
    PutBlockSingle(record, 32, zone.ShiftY);
    PutBlockSingle(record, 36, zone.ZoomValue);
    PutBlockBool(record, 40, zone.ClampTop);
    PutBlockBool(record, 41, zone.ClampBottom);
    PutBlockBool(record, 42, zone.ClampLeft);
    PutBlockBool(record, 43, zone.ClampRight);
    return record;
}

BoostRecord RegeneratorBoost(bool full) {
    BoostRecord record = BoostOfKind(BoostKind::Regenerator);
    PutBlockBool(record, 1, full);
    return record;
}

BoostRecord GraviterBoost(const GraviterTurn& turn) {
    BoostRecord record = BoostOfKind(BoostKind::Graviter);
    PutBlockSingle(record, 4, turn.Value);
    PutBlockInt(record, 8, turn.Steps);
    PutBlockBool(record, 12, turn.Relative);
    PutBlockBool(record, 13, turn.ViewAngle);
    PutBlockBool(record, 14, turn.GravityAngle);
    return record;
}

BoostRecord DiverBoost(int32_t duration) {
    return TimedBoost(BoostKind::Diver, duration);
}

BoostRecord AcidCoatBoost(int32_t duration) {
    return TimedBoost(BoostKind::AcidCoat, duration);
}

BoostRecord MagnetizerBoost(int32_t duration) {
    return TimedBoost(BoostKind::Magnetizer, duration);
}

BoostRecord InvisibleBoost(int32_t duration) {
    return TimedBoost(BoostKind::Invisible, duration);
}

BoostRecord TurboBoost(float rollFactor, bool relative, int32_t steps) {
    BoostRecord record = BoostOfKind(BoostKind::Turbo);
    PutBlockSingle(record, 4, rollFactor);
    PutBlockBool(record, 8, relative);
    PutBlockInt(record, 12, steps);
    return record;
}

BoostRecord BuckBoost() {
    return BoostOfKind(BoostKind::Buck);
}

// A star and its slot share one layout and differ in the slot flag at byte 14 and in the record
// fields set at the end. The colours must stay at 4 and 8, where WriteBoost reorders them for this
// kind.
BoostRecord LightUpStarBoost(const LightUpStar& star) {
    BoostRecord record = BoostOfKind(BoostKind::LightUpStar);
    // One setting fills both bytes 1 and 2, so the pair starts out equal.
    PutBlockBool(record, 1, star.LitAtStart);
    PutBlockBool(record, 2, star.LitAtStart);
    PutBlockBool(record, 3, star.LitByCompleteGroup);
    PutBlockColour(record, 4, star.LitColour);
    PutBlockColour(record, 8, star.UnlitColour);
    PutBlockBool(record, 12, star.LightsNearSkyTarget);
    PutBlockBool(record, 14, star.Slot);
    PutBlockByte(record, 15, star.ColourGroup);
    PutBlockByte(record, 16, star.StarGroup);
    if (star.Slot) {
        // A slot is never taken; a star is put into it by touch.
        record.ObjectMode = BoostObjectNeverTaken;
    } else {
        record.Carried = true;
        record.AutoTake = true;
        record.RespawnDelay = -1;
    }
    return record;
}

BoostRecord DiamondBoost(int32_t points) {
    BoostRecord record = BoostOfKind(BoostKind::Diamond);
    record.Points = points;
    return record;
}

// The launch vector is stored even when Launch is false, and the flag comes last, at byte 24.
// Bytes 12 to 15 are not set here.
BoostRecord StopperBoost(const StopperHold& hold) {
    BoostRecord record = BoostOfKind(BoostKind::Stopper);
    PutBlockInt(record, 4, hold.SlowSteps);
    PutBlockInt(record, 8, hold.HoldSteps);
    PutBlockSingle(record, 16, hold.LaunchX);
    PutBlockSingle(record, 20, hold.LaunchY);
    PutBlockBool(record, 24, hold.Launch);
    return record;
}

BoostRecord SkidStickBoost(bool skid, float skidValue, bool stick, float stickValue) {
    BoostRecord record = BoostOfKind(BoostKind::SkidStick);
    PutBlockBool(record, 1, skid);
    PutBlockBool(record, 2, stick);
    PutBlockSingle(record, 4, skidValue);
    PutBlockSingle(record, 8, stickValue);
    return record;
}

BoostRecord RainWindBoost(int32_t targetCount, int32_t fadeSteps) {
    BoostRecord record = BoostOfKind(BoostKind::RainWind);
    PutBlockInt(record, 4, targetCount);
    PutBlockInt(record, 8, fadeSteps);
    return record;
}

BoostRecord TeleportBoost(float x, float y, bool staysAfterUse, bool teleportsOthers) {
    BoostRecord record = BoostOfKind(BoostKind::Teleport);
    PutBlockSingle(record, 4, x);
    PutBlockSingle(record, 8, y);
    PutBlockBool(record, 12, staysAfterUse);
    PutBlockBool(record, 13, teleportsOthers);
    return record;
}

// The target's name has no fixed length, so it travels in the record and is written ahead of the
// block, while the target's number lies in the block.
BoostRecord MagicGateBoost(const MagicGate& gate) {
    BoostRecord record = BoostOfKind(BoostKind::MagicGate);
    // Closed in the file: a gate opens when the level may be left.
    PutBlockBool(record, 1, false);
    PutBlockInt(record, 4, gate.TransitionKind);
    PutBlockBool(record, 8, gate.TravelToSource);
    PutBlockInt(record, 12, gate.TargetId);
    record.TargetName = gate.TargetName;
    return record;
}

BoostRecord FlagBoost(int32_t team) {
    BoostRecord record = BoostOfKind(BoostKind::Flag);
    PutBlockInt(record, 4, team);
    record.Carried = true;
    record.AutoTake = true;
    record.Stealable = true;
    // A taken flag comes back only when it is handed in at a base.
    record.RespawnDelay = -1;
    return record;
}

// Has the same kind and team offset as FlagBoost. What sets a base apart is that Carried, AutoTake
// and Stealable keep the record's defaults and Points is zeroed.
BoostRecord FlagBaseBoost(int32_t team) {
    BoostRecord record = BoostOfKind(BoostKind::Flag);
    PutBlockInt(record, 4, team);
    record.Points = 0;
    record.RespawnDelay = -1;
    return record;
}

BoostRecord SecretBoost() {
    BoostRecord record = BoostOfKind(BoostKind::Secret);
    // The objective flag; a Secret passes from carrier to carrier on contact.
    record.Stealable = true;
    // There is one Secret in a level: once taken it lives in its holder's list.
    record.RespawnDelay = -1;
    record.Duration = 1000;
    // Its holder earns a point a step, so that a touch-last match reaches its target while the Secret goes
    // round.
    record.Extra = BoostExtraRecord{};
    // The rate is the bonus divided by the period, 10 / 10 = 1, so changing one of them alone
    // changes it.
    record.Extra->BonusPoints = 10;
    record.Extra->BonusPeriod = 10;
    return record;
}

BoostRecord HiccupBoost(bool hold) {
    BoostRecord record = BoostOfKind(BoostKind::Hiccup);
    PutBlockBool(record, 1, hold);
    return record;
}

BoostRecord CheckpointBoost(int32_t order) {
    BoostRecord record = BoostOfKind(BoostKind::CheckPoint);
    // No take and no taker yet.
    PutBlockInt(record, 4, -1);
    PutBlockInt(record, 8, 0);
    // The place in the lap lies at byte 20, apart from the two running values above; bytes 12 to
    // 19 are not set here.
    PutBlockInt(record, 20, order);
    record.Points = 0;
    return record;
}

// The state goes into bytes 1 and 2 alike. The list is taken by value and moved, so a caller
// passing a temporary pays for no copy.
BoostRecord TriggerBoost(bool stateAfterReset, std::vector<int32_t> linkedBoosts) {
    BoostRecord record = BoostOfKind(BoostKind::Trigger);
    PutBlockBool(record, 1, stateAfterReset);
    PutBlockBool(record, 2, stateAfterReset);
    record.LinkedBoosts = std::move(linkedBoosts);
    return record;
}

// The two ramps are not neighbours: the first lies at byte 8, the way back at byte 20, with the
// relative flag between them.
BoostRecord SpeederBoost(float factor, int32_t rampSteps, bool relative, int32_t rampDownSteps) {
    BoostRecord record = BoostOfKind(BoostKind::Speeder);
    PutBlockSingle(record, 4, factor);
    PutBlockInt(record, 8, rampSteps);
    PutBlockBool(record, 12, relative);
    PutBlockInt(record, 20, rampDownSteps);
    return record;
}

} // namespace wx::datagen
