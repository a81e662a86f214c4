#pragma once
// How a character is steered: its control flags, the one-byte control byte they pack into, the check byte
// recorded beside it, and the input stage that fills the flags once per simulation step.
//
// Network play and replays exchange nothing but control bytes, so the byte is the contract between peers:
// packing and decoding follow one rule everywhere, and whatever the byte leaves out (the roll direction in
// direction mode) every receiver derives again in the same way from the body's contact with the world.
//
// Control byte, one per player and step:
//   bit 0 roll left, or direction left when bit 7 is set
//   bit 1 roll right, or direction right when bit 7 is set
//   bit 2 always 0, or direction up when bit 7 is set
//   bit 3 always 0, or direction down when bit 7 is set
//   bit 4 info held, bit 5 jump held, bit 6 brake held
//   bit 7 direction mode (set whenever a direction flag is)
//
// Direction keys mean "move that way along the surface I touch": the contact side of the body (one of
// eight sectors) turns them into a roll direction, so that left on a floor rolls left and left under a
// ceiling rolls the other way round. The derived direction sticks while the keys stay down, so that a
// body rolling round a corner keeps its sense of rotation.
//
// The input stage chooses one source per step, in a fixed order of priority: the live byte of a remote
// player on the authority side of a match, the tutorial script, the recorded input (replays and the
// follower side of a match), the freezes and blocks that silence every player, the computer player's
// steering, and last the local player's keys, mouse and joysticks through the key bindings.

#include "core/my_geometry.h"
#include "core/setup.h"

#include <cstdint>
#include <string>

namespace wx {

// Bits of the control byte.
constexpr uint8_t ControlLeftBit = 0x01;
constexpr uint8_t ControlRightBit = 0x02;
constexpr uint8_t ControlUpBit = 0x04;
constexpr uint8_t ControlDownBit = 0x08;
constexpr uint8_t ControlInfoBit = 0x10;
constexpr uint8_t ControlJumpBit = 0x20;
constexpr uint8_t ControlBrakeBit = 0x40;
constexpr uint8_t ControlDirectionModeBit = 0x80;

// Every device but the combined one answers all three binding slots with the same key.
constexpr int32_t BindingSlotCount = 3;
constexpr int32_t MouseDevice = 2;
// The control kind of a binding slot that steers with the mouse.
constexpr int32_t MouseControlKind = 2;
// Roll-control types of a human slot: direction keys, or left and right rolling directly.
constexpr int32_t DirectionControlType = 0;
constexpr int32_t RollControlType = 1;
// The mouse point must lie farther than this from the body for the aim to count as a direction.
constexpr float AimDeadZone = 2.0f;
// Steps a control hint stays up; it fades by 2 per step.
constexpr int32_t ControlHintSteps = 50;

// The steering state a character carries from step to step.
struct TControlFlags {
    bool RollLeft = false;
    bool RollRight = false;
    bool InfoHeld = false;
    bool BrakeHeld = false;
    bool JumpHeld = false;
    // The info key went down in this step; local players only, not part of the control byte.
    bool InfoPressed = false;
    bool JumpPressed = false;
    // JumpHeld of the previous step.
    bool JumpHeldBefore = false;
    bool DirLeft = false;
    bool DirRight = false;
    bool DirUp = false;
    bool DirDown = false;
    // The roll direction last derived from the direction keys.
    bool StickyRollLeft = false;
    bool StickyRollRight = false;
    // From the body centre to the mouse point, in world units.
    TMyPoint AimVector{0.0f, 0.0f};
    // The mouse point as a fraction (0 .. 1) of the player's viewport.
    TMyPoint AimFraction{0.0f, 0.0f};
    // The body centre as a fraction of the main layer's view rectangle.
    TMyPoint ViewFraction{0.0f, 0.0f};
    // Keys were used: the mouse does not aim until it moves with the resume flag.
    bool MouseAimSuspended = false;
    int32_t HintTimer = 0;
    std::u16string HintText;
    // The low byte is the control byte of the computer player's steering.
    int32_t BotControlByte = 0;
    // The latest control byte received over the network for this character.
    uint8_t RemoteControlByte = 0;

    // The control byte of the current flags.
    uint8_t PackControlByte() const;
    // Decodes a control byte into the flags; returns JumpPressed.
    bool SetControlByte(uint8_t control);
    // Decodes BotControlByte in roll mode whatever its bit 7; returns JumpPressed.
    bool UnpackBotControlByte();
    // Copies JumpHeld into JumpHeldBefore; the first thing of every character step.
    void LatchJumpHeld();
    // The flags the control byte carries, and the two that come with it, all false; the sticky roll
    // direction and the aim are kept.
    void ClearControls();
    void ClearMouseAim();
    void ResumeMouseAim();
    bool AnyDirection() const { return DirLeft || DirRight || DirUp || DirDown; }
};

// Eight sectors around a point, clockwise with Y growing downwards: 0 above, 2 right, 4 below, 6 left,
// the odd ones the diagonals between.
constexpr int32_t SectorCount = 8;

// The sector of the vector (x, y).
int32_t DirectionSector(float x, float y);

// What DirectionToRoll needs of the body: the sum of (vertex - centre) over the vertices that touch an
// edge or are near one in this step, added in the body's vertex order.
struct TBodyContact {
    TMyPoint ContactSum{0.0f, 0.0f};
    TMyPoint Centre{0.0f, 0.0f};
    // The level pulls towards a point instead of downwards.
    bool HasGravityCentre = false;
    TMyPoint GravityCentre{0.0f, 0.0f};
};

// The side on which the body touches the world, with the level's gravity centre turned to "below". A
// body that touches nothing counts as standing on a floor.
int32_t ContactSector(const TBodyContact& contact);

// Derives RollLeft and RollRight from the direction flags and the contact sector, updating the sticky
// roll direction.
void DirectionToRollInSector(TControlFlags& flags, int32_t sector);
// The same with the sector of the body's contact; the contact is looked at only when a direction is set.
void DirectionToRoll(TControlFlags& flags, const TBodyContact& contact);

// Sets (OR) the one or two direction flags that point along AimVector; nothing within the dead zone.
// Returns the direction bits of the control byte that it set.
uint8_t AimToDirectionKeys(TControlFlags& flags);

// The direction sector of a recorded control byte: -1 in roll mode or without a direction bit; the
// diagonals are tested first, and of two opposite directions the first of left, right, up, down wins.
int32_t RecordedDirection(uint8_t control);

// Counts the control hint down and shows the jump or the brake hint; the texts come from the language
// table.
void UpdateControlHint(TControlFlags& flags, const std::u16string& jumpHint, const std::u16string& brakeHint);

// Rectangle of a player's viewport in client pixels.
struct TViewportRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

// Aims from a screen point (x, y) inside the player's viewport. viewRect is the main layer's view
// rectangle with the camera already placed on this character. Nothing happens for an empty viewport.
void SetMouseAim(TControlFlags& flags, const TViewportRect& viewport, const TMyRect& viewRect, TMyPoint centre,
                 bool resume, float x, float y);

// Who steers a character, as far as its key bindings go.
struct TControlOwner {
    bool HasPlayerSlot = false;
    bool ComputerPlayer = false;
    // The player slot's player plays on this machine.
    bool LocalSlot = false;
    // 0 .. 3: which human of this machine, choosing Human_1_device .. Human_4_device.
    int32_t HumanIndex = 0;

    // A human slot of this machine, the only kind that reads keys.
    bool LocalHuman() const { return HasPlayerSlot && !ComputerPlayer && LocalSlot; }
};

// The key bindings of one character: the settings' bindings of its human's device. Every answer is 0 for
// a computer player and a character without a local player slot.
class TControlKeys {
public:
    // Without settings every key is 0.
    TControlKeys(const TSetup* setup, TControlOwner owner);

    // The key code of an action (TKeySlot) in binding slot 0 .. 2. The combined device takes it from the
    // slot's own group; every other device has one table, whatever the slot.
    int32_t KeyBinding(int32_t slot, int32_t action) const;
    int32_t KeyLeft(int32_t slot) const { return KeyBinding(slot, KeySlotLeft); }
    int32_t KeyRight(int32_t slot) const { return KeyBinding(slot, KeySlotRight); }
    int32_t KeyBrake(int32_t slot) const { return KeyBinding(slot, KeySlotBrake); }
    int32_t KeyJump(int32_t slot) const { return KeyBinding(slot, KeySlotJump); }
    int32_t KeyInfo(int32_t slot) const { return KeyBinding(slot, KeySlotInfo); }
    int32_t KeyUp(int32_t slot) const { return KeyBinding(slot, KeySlotUp); }
    int32_t KeyDown(int32_t slot) const { return KeyBinding(slot, KeySlotDown); }

    // The human's roll-control type; 0 for the mouse and the combined device, which steer by direction.
    int32_t RollControlMode() const;
    // The device number for a device other than the combined one; for that one 2 (the mouse) for
    // binding slot 1 and 0 for the others. Callers test only for MouseControlKind.
    int32_t ControlKind(int32_t slot) const;

    // The human's device as the settings name it; negative when the character reads no keys.
    int32_t Device() const { return HumanDevice; }

private:
    const TSetup* Settings = nullptr;
    int32_t HumanDevice = -1;
    int32_t ControllerType = 0;
};

// Reads the local player's keys, joysticks and mouse aim into the flags (the last source of the input
// stage), deriving the roll from the direction keys with the body's contact.
void ReadLocalKeys(TControlFlags& flags, const TControlKeys& keys, const TBodyContact& contact);

// The control byte that the local player's keys make now, for sending a network client's own input. The
// character's steering flags are left as they are; only the mouse aim stops when keys were used, as it
// does when the character reads its keys, and in roll mode also when a roll key is down. The byte is what
// ReadLocalKeys would pack, except that in direction mode it always carries the direction bit (0x80 with
// no key down), which every receiver decodes exactly as the packed byte.
uint8_t ReadLocalControls(TControlFlags& flags, const TControlKeys& keys);

// The low byte of the truncated centre X, recorded beside the control byte: peers that compute the same
// world record the same byte.
int32_t CheckValue(float centreX);
uint8_t CheckByte(float centreX);

// The level's record of control and check bytes per step and player index.
class TInputRecord {
public:
    virtual ~TInputRecord() = default;
    virtual uint8_t GetRecordedControl(int32_t step, int32_t player) const = 0;
    // 0 means "no check" (frames from a dedicated server).
    virtual uint8_t GetRecordedExtra(int32_t step, int32_t player) const = 0;
    // The low byte of checkValue becomes the check byte.
    virtual void RecordControl(uint8_t control, int32_t player, int32_t checkValue, int32_t step) = 0;
};

// The tutorial script's key commands.
class TTutorialKeys {
public:
    virtual ~TTutorialKeys() = default;
    // True while the script steers the characters (it has then set the flags itself); playerCharacter is
    // true for the roster's first character, the one the script moves.
    virtual bool InjectKeys(TControlFlags& flags, bool playerCharacter) = 0;
};

// The state of the match and the level that decides where a character's input comes from in a step.
struct TInputSituation {
    // This program is the authority of a running network match.
    bool NetworkHostInMatch = false;
    // A replay plays, or this program follows a network match.
    bool ReplayOrFollower = false;
    // The game runs on a dedicated server, whose frames carry no check bytes.
    bool DedicatedServerGame = false;
    int32_t InputFreeze = 0;
    // The level header's no-input option.
    bool NoInputOption = false;
    int32_t InputBlock = 0;
    // The level's step number.
    int32_t Step = 0;
    bool MenuVisible = false;
};

// One character in the input stage.
struct TInputCharacter {
    bool ComputerPlayer = false;
    bool LocalSlot = false;
    // The index under which its control byte is recorded.
    int32_t PlayerIndex = 0;
    // The roster's first character, the player's in single-player levels.
    bool PlayerCharacter = false;
    float CentreX = 0.0f;
    TBodyContact Contact;
};

// Which source set the flags in a step.
enum class TInputSource {
    RemoteLive,
    TutorialScript,
    Recorded,
    // A computer player of a dedicated-server game, whose steering every peer runs.
    SteeringOnEveryPeer,
    Frozen,
    Computer,
    Blocked,
    Menu,
    LocalKeys,
};

struct TInputStageResult {
    TInputSource Source = TInputSource::LocalKeys;
    bool Recorded = false;
    uint8_t RecordedControl = 0;
    // The recorded check byte disagreed with this body: the game manager raises its desynch flag.
    bool Desync = false;
};

// The input stage of one step, for a character that is a participant, is not dead and has a player slot
// (other characters keep their flags). Runs after LatchJumpHeld. tutorial may be null (no script).
TInputStageResult RunInputStage(TControlFlags& flags, const TInputCharacter& character, const TControlKeys& keys,
                                const TInputSituation& situation, TInputRecord& record, TTutorialKeys* tutorial);

} // namespace wx
