#include "world/controls.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/trace.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace wx {

namespace {

constexpr double TwoPi = 2.0 * std::numbers::pi;
constexpr double HalfPi = std::numbers::pi / 2.0;

// What a direction key combination does to the sticky roll direction, per contact sector.
enum class TRollChange : uint8_t { Keep, Left, Right };

constexpr TRollChange K = TRollChange::Keep;
constexpr TRollChange L = TRollChange::Left;
constexpr TRollChange R = TRollChange::Right;

using TRollRow = std::array<TRollChange, SectorCount>;

// A key pushes along the surface: on a floor (sector 4) left rolls left, under a ceiling (sector 0) the
// same travel needs the opposite rotation; a key that points into or away from the surface decides
// nothing.
constexpr TRollRow LeftRow{R, R, K, L, L, L, K, R};
constexpr TRollRow RightRow{L, L, K, R, R, R, K, L};
constexpr TRollRow UpRow{K, R, R, R, K, L, L, L};
constexpr TRollRow DownRow{K, L, L, L, K, R, R, R};
constexpr TRollRow LeftUpRow{R, R, R, K, L, L, L, K};
constexpr TRollRow LeftDownRow{R, K, L, L, L, K, R, R};
constexpr TRollRow RightUpRow{L, K, R, R, R, K, L, L};
constexpr TRollRow RightDownRow{L, L, L, K, R, R, R, K};

int32_t WrapSector(int32_t sector) {
    return ((sector % SectorCount) + SectorCount) % SectorCount;
}

// The row of the first combination that the flags hold, in the order the game tests them: the diagonals,
// then left (which wins over right), right, up (which wins over down) and down.
const TRollRow* RollRowOf(const TControlFlags& flags) {
    if (flags.DirLeft && flags.DirUp) {
        return &LeftUpRow;
    }
    if (flags.DirLeft && flags.DirDown) {
        return &LeftDownRow;
    }
    if (flags.DirRight && flags.DirDown) {
        return &RightDownRow;
    }
    if (flags.DirRight && flags.DirUp) {
        return &RightUpRow;
    }
    if (flags.DirLeft) {
        return &LeftRow;
    }
    if (flags.DirRight) {
        return &RightRow;
    }
    if (flags.DirUp) {
        return &UpRow;
    }
    if (flags.DirDown) {
        return &DownRow;
    }
    return nullptr;
}

bool AnyHeld(const TControlKeys& keys, int32_t (TControlKeys::*key)(int32_t) const) {
    for (int32_t slot = 0; slot < BindingSlotCount; ++slot) {
        if (KeyHeld((keys.*key)(slot))) {
            return true;
        }
    }
    return false;
}

// The local key reading up to the point where the roll is derived: the held keys, the direction keys of
// the key-steered slots and the aim of the mouse slots.
void ReadKeysBeforeRoll(TControlFlags& flags, const TControlKeys& keys) {
    flags.InfoHeld = AnyHeld(keys, &TControlKeys::KeyInfo);
    flags.BrakeHeld = AnyHeld(keys, &TControlKeys::KeyBrake);
    flags.InfoPressed = false;
    for (int32_t slot = 0; slot < BindingSlotCount; ++slot) {
        flags.InfoPressed = flags.InfoPressed || KeyPressedNow(keys.KeyInfo(slot));
    }
    flags.JumpHeld = AnyHeld(keys, &TControlKeys::KeyJump);
    flags.JumpPressed = flags.JumpHeld && !flags.JumpHeldBefore;

    flags.RollLeft = false;
    flags.RollRight = false;
    flags.DirLeft = false;
    flags.DirRight = false;
    flags.DirUp = false;
    flags.DirDown = false;

    const int32_t mode = keys.RollControlMode();
    for (int32_t slot = 0; slot < BindingSlotCount; ++slot) {
        if (mode == DirectionControlType && keys.ControlKind(slot) != MouseControlKind) {
            flags.DirLeft = flags.DirLeft || KeyHeld(keys.KeyLeft(slot));
            flags.DirRight = flags.DirRight || KeyHeld(keys.KeyRight(slot));
            flags.DirUp = flags.DirUp || KeyHeld(keys.KeyUp(slot));
            flags.DirDown = flags.DirDown || KeyHeld(keys.KeyDown(slot));
        }
    }
    // Keys win over the mouse: once a key steers, the mouse stops aiming until it moves again.
    if (flags.RollLeft || flags.RollRight || flags.AnyDirection()) {
        flags.ClearMouseAim();
    }
    for (int32_t slot = 0; slot < BindingSlotCount; ++slot) {
        if (mode == DirectionControlType && keys.ControlKind(slot) == MouseControlKind) {
            AimToDirectionKeys(flags);
        }
    }
}

// Roll control: left and right roll directly; up and down are not read.
void ApplyRollKeys(TControlFlags& flags, const TControlKeys& keys) {
    if (keys.RollControlMode() != RollControlType) {
        return;
    }
    for (int32_t slot = 0; slot < BindingSlotCount; ++slot) {
        flags.RollLeft = flags.RollLeft || KeyHeld(keys.KeyLeft(slot));
        flags.RollRight = flags.RollRight || KeyHeld(keys.KeyRight(slot));
    }
}

// A decoded byte in direction mode carries no roll: the receiver derives it, keeping a roll that the byte
// itself set.
void DeriveRollKeepingDecoded(TControlFlags& flags, const TBodyContact& contact) {
    const bool rollLeft = flags.RollLeft;
    const bool rollRight = flags.RollRight;
    DirectionToRoll(flags, contact);
    flags.RollLeft = flags.RollLeft || rollLeft;
    flags.RollRight = flags.RollRight || rollRight;
}

} // namespace

// The control flags.

uint8_t TControlFlags::PackControlByte() const {
    uint8_t control = 0;
    if (AnyDirection()) {
        control = ControlDirectionModeBit;
        control |= DirLeft ? ControlLeftBit : 0;
        control |= DirRight ? ControlRightBit : 0;
        control |= DirUp ? ControlUpBit : 0;
        control |= DirDown ? ControlDownBit : 0;
    } else {
        control |= RollLeft ? ControlLeftBit : 0;
        control |= RollRight ? ControlRightBit : 0;
    }
    control |= InfoHeld ? ControlInfoBit : 0;
    control |= JumpHeld ? ControlJumpBit : 0;
    control |= BrakeHeld ? ControlBrakeBit : 0;
    return control;
}

bool TControlFlags::SetControlByte(uint8_t control) {
    if ((control & ControlDirectionModeBit) != 0) {
        DirLeft = (control & ControlLeftBit) != 0;
        DirRight = (control & ControlRightBit) != 0;
        DirUp = (control & ControlUpBit) != 0;
        DirDown = (control & ControlDownBit) != 0;
        RollLeft = false;
        RollRight = false;
    } else {
        RollLeft = (control & ControlLeftBit) != 0;
        RollRight = (control & ControlRightBit) != 0;
        DirLeft = false;
        DirRight = false;
        DirUp = false;
        DirDown = false;
    }
    InfoHeld = (control & ControlInfoBit) != 0;
    BrakeHeld = (control & ControlBrakeBit) != 0;
    JumpHeld = (control & ControlJumpBit) != 0;
    JumpPressed = JumpHeld && !JumpHeldBefore;
    return JumpPressed;
}

bool TControlFlags::UnpackBotControlByte() {
    const auto control = static_cast<uint8_t>(BotControlByte & 0xFF);
    return SetControlByte(static_cast<uint8_t>(control & ~ControlDirectionModeBit));
}

void TControlFlags::LatchJumpHeld() {
    JumpHeldBefore = JumpHeld;
}

void TControlFlags::ClearControls() {
    RollLeft = false;
    RollRight = false;
    InfoHeld = false;
    BrakeHeld = false;
    JumpHeld = false;
    InfoPressed = false;
    JumpPressed = false;
    DirLeft = false;
    DirRight = false;
    DirUp = false;
    DirDown = false;
}

void TControlFlags::ClearMouseAim() {
    AimVector = {0.0f, 0.0f};
    MouseAimSuspended = true;
}

void TControlFlags::ResumeMouseAim() {
    MouseAimSuspended = false;
}

// Sectors and the roll.

int32_t DirectionSector(float x, float y) {
    const double angle = DetAtan2(static_cast<double>(y), static_cast<double>(x));
    return WrapSector(RoundInt(angle / TwoPi * 8.0 + 2.0));
}

int32_t ContactSector(const TBodyContact& contact) {
    float x = contact.ContactSum.X;
    float y = contact.ContactSum.Y;
    if (contact.HasGravityCentre) {
        const float towardsX = contact.GravityCentre.X - contact.Centre.X;
        const float towardsY = contact.GravityCentre.Y - contact.Centre.Y;
        const double gravityAngle = DetAtan2(static_cast<double>(towardsY), static_cast<double>(towardsX));
        RotateXY(x, y, static_cast<float>(-(HalfPi - gravityAngle)));
    }
    if (x == 0.0f && y == 0.0f) {
        x = 0.0f;
        y = 1.0f;
    }
    return DirectionSector(x, y);
}

void DirectionToRollInSector(TControlFlags& flags, int32_t sector) {
    const TRollRow* row = RollRowOf(flags);
    if (row == nullptr) {
        flags.StickyRollLeft = false;
        flags.StickyRollRight = false;
    } else {
        switch ((*row)[static_cast<size_t>(WrapSector(sector))]) {
        case TRollChange::Left:
            flags.StickyRollLeft = true;
            flags.StickyRollRight = false;
            break;
        case TRollChange::Right:
            flags.StickyRollLeft = false;
            flags.StickyRollRight = true;
            break;
        case TRollChange::Keep:
            break;
        }
    }
    flags.RollRight = flags.StickyRollRight;
    flags.RollLeft = flags.StickyRollLeft && !flags.StickyRollRight;
}

void DirectionToRoll(TControlFlags& flags, const TBodyContact& contact) {
    const int32_t sector = flags.AnyDirection() ? ContactSector(contact) : 0;
    DirectionToRollInSector(flags, sector);
}

uint8_t AimToDirectionKeys(TControlFlags& flags) {
    const float x = flags.AimVector.X;
    const float y = flags.AimVector.Y;
    const float length = std::sqrt(x * x + y * y);
    if (!(length > AimDeadZone)) {
        return 0;
    }
    // Clockwise from up, as the sectors run.
    constexpr std::array<uint8_t, SectorCount> SectorBits{
        ControlUpBit,   ControlUpBit | ControlRightBit,  ControlRightBit, ControlRightBit | ControlDownBit,
        ControlDownBit, ControlDownBit | ControlLeftBit, ControlLeftBit,  ControlLeftBit | ControlUpBit,
    };
    const uint8_t bits = SectorBits[static_cast<size_t>(DirectionSector(x, y))];
    flags.DirLeft = flags.DirLeft || (bits & ControlLeftBit) != 0;
    flags.DirRight = flags.DirRight || (bits & ControlRightBit) != 0;
    flags.DirUp = flags.DirUp || (bits & ControlUpBit) != 0;
    flags.DirDown = flags.DirDown || (bits & ControlDownBit) != 0;
    return bits;
}

int32_t RecordedDirection(uint8_t control) {
    if ((control & ControlDirectionModeBit) == 0) {
        return -1;
    }
    const bool left = (control & ControlLeftBit) != 0;
    const bool right = (control & ControlRightBit) != 0;
    const bool up = (control & ControlUpBit) != 0;
    const bool down = (control & ControlDownBit) != 0;
    if (left && up) {
        return 7;
    }
    if (left && down) {
        return 5;
    }
    if (down && right) {
        return 3;
    }
    if (up && right) {
        return 1;
    }
    if (left) {
        return 6;
    }
    if (right) {
        return 2;
    }
    if (up) {
        return 0;
    }
    if (down) {
        return 4;
    }
    return -1;
}

void UpdateControlHint(TControlFlags& flags, const std::u16string& jumpHint, const std::u16string& brakeHint) {
    flags.HintTimer = flags.HintTimer > 2 ? flags.HintTimer - 2 : 0;
    if (flags.JumpPressed) {
        flags.HintTimer = ControlHintSteps;
        flags.HintText = jumpHint;
    }
    if (flags.BrakeHeld) {
        // A fresh hint of another kind is shown out before the brake hint takes over.
        if (!(flags.HintTimer > ControlHintSteps / 2 && flags.HintText != brakeHint)) {
            flags.HintTimer = ControlHintSteps;
            flags.HintText = brakeHint;
        }
    } else if (flags.HintText == brakeHint) {
        flags.HintTimer = 0;
    }
}

void SetMouseAim(TControlFlags& flags, const TViewportRect& viewport, const TMyRect& viewRect, TMyPoint centre,
                 bool resume, float x, float y) {
    if (viewport.Width == 0 || viewport.Height == 0) {
        return;
    }
    const auto left = static_cast<float>(viewport.Left);
    const auto top = static_cast<float>(viewport.Top);
    const auto width = static_cast<float>(viewport.Width);
    const auto height = static_cast<float>(viewport.Height);
    const float clampedX = ClampFloat(left, left + width, x);
    const float clampedY = ClampFloat(top, top + height, y);
    flags.AimFraction = {(clampedX - left) / width, (clampedY - top) / height};

    const float viewWidth = viewRect.Right - viewRect.Left;
    const float viewHeight = viewRect.Bottom - viewRect.Top;
    const int32_t worldX = RoundInt(static_cast<double>(viewRect.Left + viewWidth * flags.AimFraction.X));
    const int32_t worldY = RoundInt(static_cast<double>(viewRect.Top + viewHeight * flags.AimFraction.Y));
    if (viewWidth > 1.0f && viewHeight > 1.0f) {
        flags.ViewFraction = {(centre.X - viewRect.Left) / viewWidth, (centre.Y - viewRect.Top) / viewHeight};
    }
    flags.AimVector = {static_cast<float>(worldX) - centre.X, static_cast<float>(worldY) - centre.Y};
    if (resume) {
        flags.ResumeMouseAim();
    }
}

// Key bindings.

TControlKeys::TControlKeys(const TSetup* setup, TControlOwner owner) : Settings(setup) {
    if (setup == nullptr || !owner.LocalHuman() || owner.HumanIndex < 0 || owner.HumanIndex >= HumanCount) {
        return;
    }
    HumanDevice = setup->HumanDevice[static_cast<size_t>(owner.HumanIndex)];
    ControllerType = setup->HumanControllerType[static_cast<size_t>(owner.HumanIndex)];
}

int32_t TControlKeys::KeyBinding(int32_t slot, int32_t action) const {
    if (Settings == nullptr || HumanDevice < 0 || action < 0 || action >= KeySlotCount) {
        return 0;
    }
    if (HumanDevice == CombinedDevice) {
        if (slot < 0 || slot >= CombinedGroupCount) {
            return 0;
        }
        return Settings->CombinedKeys[static_cast<size_t>(slot)][static_cast<size_t>(action)];
    }
    // The settings file may name a device that does not exist; it binds nothing.
    if (HumanDevice >= DeviceCount) {
        return 0;
    }
    return Settings->DeviceKeys[static_cast<size_t>(HumanDevice)][static_cast<size_t>(action)];
}

int32_t TControlKeys::RollControlMode() const {
    if (HumanDevice < 0 || HumanDevice == CombinedDevice || HumanDevice == MouseDevice) {
        return DirectionControlType;
    }
    return ControllerType;
}

int32_t TControlKeys::ControlKind(int32_t slot) const {
    if (HumanDevice < 0) {
        return 0;
    }
    if (HumanDevice != CombinedDevice) {
        return HumanDevice;
    }
    return slot == 1 ? MouseControlKind : 0;
}

// Local keys.

void ReadLocalKeys(TControlFlags& flags, const TControlKeys& keys, const TBodyContact& contact) {
    ReadKeysBeforeRoll(flags, keys);
    DirectionToRoll(flags, contact);
    ApplyRollKeys(flags, keys);
}

uint8_t ReadLocalControls(TControlFlags& flags, const TControlKeys& keys) {
    Trace(TraceControls + 0);
    // The roll derived from direction keys never reaches the byte (direction mode leaves it out, and
    // without a direction key it is none), so the sticky roll of the simulation stays untouched.
    TControlFlags reading = flags;
    ReadKeysBeforeRoll(reading, keys);
    ApplyRollKeys(reading, keys);
    uint8_t control = reading.PackControlByte();
    if (keys.RollControlMode() == RollControlType) {
        // The rolling keys take over from the mouse as the direction keys do.
        if (reading.RollLeft || reading.RollRight) {
            reading.ClearMouseAim();
        }
    } else {
        // A direction-steered player sends its mode even with no key down; the receiver decodes it into no
        // direction and no roll, as it would a roll-mode 0.
        control |= ControlDirectionModeBit;
    }
    flags.AimVector = reading.AimVector;
    flags.MouseAimSuspended = reading.MouseAimSuspended;
    return control;
}

int32_t CheckValue(float centreX) {
    return TruncInt(static_cast<double>(centreX));
}

uint8_t CheckByte(float centreX) {
    return static_cast<uint8_t>(static_cast<uint32_t>(CheckValue(centreX)) & 0xFFu);
}

// The input stage.

TInputStageResult RunInputStage(TControlFlags& flags, const TInputCharacter& character, const TControlKeys& keys,
                                const TInputSituation& situation, TInputRecord& record, TTutorialKeys* tutorial) {
    TInputStageResult result;
    const auto recordByte = [&](TInputSource source, uint8_t control) {
        result.Source = source;
        result.Recorded = true;
        result.RecordedControl = control;
        record.RecordControl(control, character.PlayerIndex, CheckValue(character.CentreX), situation.Step);
        return result;
    };
    const auto recordPacked = [&](TInputSource source) { return recordByte(source, flags.PackControlByte()); };

    // The authority of a match steers remote players by what their machines sent.
    if (situation.NetworkHostInMatch && !character.LocalSlot) {
        const uint8_t control =
            character.ComputerPlayer ? static_cast<uint8_t>(flags.BotControlByte & 0xFF) : flags.RemoteControlByte;
        flags.SetControlByte(control);
        DeriveRollKeepingDecoded(flags, character.Contact);
        return recordByte(TInputSource::RemoteLive, control);
    }

    if (tutorial != nullptr && tutorial->InjectKeys(flags, character.PlayerCharacter)) {
        result.Source = TInputSource::TutorialScript;
        return result;
    }

    if (situation.ReplayOrFollower) {
        if (situation.DedicatedServerGame && character.ComputerPlayer) {
            // A dedicated server relays only the humans' input; every peer runs the computer players.
            flags.UnpackBotControlByte();
            result.Source = TInputSource::SteeringOnEveryPeer;
        } else {
            flags.SetControlByte(record.GetRecordedControl(situation.Step, character.PlayerIndex));
            result.Source = TInputSource::Recorded;
        }
        DeriveRollKeepingDecoded(flags, character.Contact);
        // Slot 0 is the keyboard and slot 1 the mouse of the combined device.
        flags.InfoPressed = KeyPressedNow(keys.KeyInfo(0)) || KeyPressedNow(keys.KeyInfo(1));
        if (!situation.DedicatedServerGame) {
            const uint8_t recordedCheck = record.GetRecordedExtra(situation.Step, character.PlayerIndex);
            result.Desync = recordedCheck != 0 && recordedCheck != CheckByte(character.CentreX);
        }
        return result;
    }

    if (situation.InputFreeze > 0) {
        flags.ClearControls();
        return recordPacked(TInputSource::Frozen);
    }

    if (character.ComputerPlayer) {
        flags.UnpackBotControlByte();
        return recordPacked(TInputSource::Computer);
    }

    // Nobody steers in the first two steps of a run.
    if (situation.NoInputOption || situation.InputBlock != 0 || situation.Step < 2) {
        flags.ClearControls();
        return recordPacked(TInputSource::Blocked);
    }

    if (situation.MenuVisible) {
        flags.ClearControls();
        return recordPacked(TInputSource::Menu);
    }

    ReadLocalKeys(flags, keys, character.Contact);
    return recordPacked(TInputSource::LocalKeys);
}

} // namespace wx
