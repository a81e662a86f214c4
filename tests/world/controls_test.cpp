/*
 * Checks how keys, mouse, joystick, recorded bytes and computer players become the steering of one
 * body. Everything passes through TControlFlags: a source fills it, direction keys are turned into
 * a roll by the side the body touches, and the result packs into a single control byte for the
 * record or the network. The later tests go through TControlKeys, which looks up bindings in the
 * settings, and the key states, which are shared by the whole program and must be reset between
 * cases. The last group runs the complete input stage, which picks one source per step. Held keys
 * must be latched between steps, or a press counts again.
 */
#include "world/controls.h"

#include "core/declars.h"
#include "core/joystick.h"
#include "core/setup.h"
#include "platform/displays.h"
#include "platform/joysticks.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wx {
namespace {

// Key codes of the default bindings.
constexpr int32_t VkEnter = 13;
constexpr int32_t VkLeftArrow = 37;
constexpr int32_t VkUpArrow = 38;
constexpr int32_t VkRightArrow = 39;
constexpr int32_t VkDownArrow = 40;
constexpr int32_t VkSpace = 32;
constexpr int32_t VkRightControl = 163;

// Contact vectors of a body resting on a floor, hanging under a ceiling and leaning on walls.
constexpr TMyPoint OnFloor{0.0f, 12.0f};
// A contact sum points from the body towards what it touches, and Y grows downwards: a floor is
// +12 and a ceiling -12.
constexpr TMyPoint UnderCeiling{0.0f, -12.0f};
constexpr TMyPoint WallOnTheRight{12.0f, 0.0f};

// Leaves the gravity centre unset, so "below" is plain screen down. The centre at (100, 100)
// matters to the tests that set a gravity centre.
TBodyContact Contact(TMyPoint sum) {
    TBodyContact contact;
    contact.ContactSum = sum;
    contact.Centre = {100.0f, 100.0f};
    return contact;
}

// The control byte.

TEST(ControlByte, EveryByteDecodesByItsBitsAndPacksBackToItsMeaning) {
    // Runs through all 256 bytes, each with the jump key up and down in the step before, so the
    // meaning of every bit is checked in every combination.
    for (int32_t value = 0; value < 256; ++value) {
        const auto control = static_cast<uint8_t>(value);
        for (const bool jumpHeldBefore : {false, true}) {
            SCOPED_TRACE(testing::Message() << "byte " << value << " jump held before " << jumpHeldBefore);
            TControlFlags flags;
            // Stale flags that the decoding must overwrite.
            flags.RollLeft = flags.RollRight = flags.DirLeft = flags.DirRight = flags.DirUp = flags.DirDown = true;
            flags.JumpHeldBefore = jumpHeldBefore;
            // The return value repeats JumpPressed, which depends on JumpHeldBefore as well as on
            // the byte; that is why the earlier state is set first.
            const bool jumpPressed = flags.SetControlByte(control);

            // Bit 7 decides how bits 0 and 1 are read: as a roll to the left or right, or as the
            // left and right direction keys. Bits 2 and 3 have a meaning in direction mode alone,
            // while info, jump and brake read the same in both modes.
            const bool directionMode = (control & 0x80) != 0;
            EXPECT_EQ(flags.RollLeft, !directionMode && (control & 0x01) != 0);
            EXPECT_EQ(flags.RollRight, !directionMode && (control & 0x02) != 0);
            EXPECT_EQ(flags.DirLeft, directionMode && (control & 0x01) != 0);
            EXPECT_EQ(flags.DirRight, directionMode && (control & 0x02) != 0);
            EXPECT_EQ(flags.DirUp, directionMode && (control & 0x04) != 0);
            EXPECT_EQ(flags.DirDown, directionMode && (control & 0x08) != 0);
            EXPECT_EQ(flags.InfoHeld, (control & 0x10) != 0);
            EXPECT_EQ(flags.JumpHeld, (control & 0x20) != 0);
            EXPECT_EQ(flags.BrakeHeld, (control & 0x40) != 0);
            EXPECT_EQ(flags.JumpPressed, (control & 0x20) != 0 && !jumpHeldBefore);
            EXPECT_EQ(jumpPressed, flags.JumpPressed);

            // Roll mode never stores bits 2 and 3; direction mode without a direction is no steering.
            uint8_t expected = 0;
            // A byte that names a direction survives unchanged, for example 0x85.
            if (directionMode && (control & 0x0F) != 0) {
                expected = control;
            } else if (directionMode) {
                // Bit 7 is not stored by the flags but follows from a set direction, so it is lost
                // without one: 0x90 comes back as 0x10.
                expected = static_cast<uint8_t>(control & 0x70);
            } else {
                // The mask 0x73 keeps the two roll bits and info, jump and brake: 0x7F comes back
                // as 0x73.
                expected = static_cast<uint8_t>(control & 0x73);
            }
            EXPECT_EQ(flags.PackControlByte(), expected);
        }
    }
}

TEST(ControlByte, PackingChoosesDirectionModeWheneverADirectionIsSetAndDropsTheRoll) {
    TControlFlags flags;
    flags.RollLeft = true;
    flags.JumpHeld = true;
    EXPECT_EQ(flags.PackControlByte(), 0x21);
    flags.DirUp = true;
    // 0x80 for direction mode, 0x20 for jump and 0x04 for up. RollLeft is still set but has no
    // place in the byte, since bit 0 would now mean the left key.
    EXPECT_EQ(flags.PackControlByte(), 0xA4);
    flags.BrakeHeld = true;
    flags.InfoHeld = true;
    flags.DirUp = false;
    flags.DirDown = true;
    EXPECT_EQ(flags.PackControlByte(), 0xF8);
}

TEST(ControlByte, NamedBytesDecodeAsTheRecordDescribes) {
    TControlFlags flags;
    flags.SetControlByte(0x85);
    EXPECT_TRUE(flags.DirLeft);
    EXPECT_TRUE(flags.DirUp);
    EXPECT_FALSE(flags.RollLeft || flags.RollRight || flags.DirRight || flags.DirDown);

    flags.SetControlByte(0x21);
    EXPECT_TRUE(flags.RollLeft);
    EXPECT_TRUE(flags.JumpHeld);
    EXPECT_FALSE(flags.RollRight || flags.AnyDirection());
}

// Bot is the whole integer the computer player leaves behind, Packed the byte that remains once it
// has been decoded.
struct BotByteCase {
    const char* What;
    int32_t Bot;
    bool RollLeft;
    bool RollRight;
    bool Jump;
    uint8_t Packed;
};

TEST(ControlByte, TheComputerPlayersByteDecodesInRollModeOnly) {
    // Just the low byte is read, and without bits 2, 3 and 7. For the negative row -0xDF is -223,
    // whose low byte is 256 - 223 = 33 = 0x21: roll left and jump.
    const BotByteCase cases[] = {
        {"roll right and brake", 0x42, false, true, false, 0x42},
        {"bit 7 is ignored", 0x85, true, false, false, 0x01},
        {"bits 2 and 3 steer nothing", 0x0C, false, false, false, 0x00},
        {"only the low byte counts", 0x12345621, true, false, true, 0x21},
        {"a negative Int32 keeps its low byte", -0xDF, true, false, true, 0x21},
    };
    for (const BotByteCase& c : cases) {
        SCOPED_TRACE(c.What);
        TControlFlags flags;
        // A direction left over from an earlier step must be cleared by the decoding, or the
        // packing below would choose direction mode.
        flags.DirLeft = true;
        flags.BotControlByte = c.Bot;
        EXPECT_EQ(flags.UnpackBotControlByte(), c.Jump);
        EXPECT_EQ(flags.RollLeft, c.RollLeft);
        EXPECT_EQ(flags.RollRight, c.RollRight);
        EXPECT_FALSE(flags.AnyDirection());
        EXPECT_EQ(flags.PackControlByte(), c.Packed);
    }
}

TEST(ControlByte, AJumpIsPressedOnlyInTheStepItStarts) {
    TControlFlags flags;
    EXPECT_TRUE(flags.SetControlByte(0x20));
    // LatchJumpHeld ends the step: it carries JumpHeld over to JumpHeldBefore. It has to run once
    // between two decodings, otherwise a key that stays down would count as a new press in each
    // step.
    flags.LatchJumpHeld();
    EXPECT_FALSE(flags.SetControlByte(0x20));
    EXPECT_TRUE(flags.JumpHeld);
    flags.LatchJumpHeld();
    // One step without the key is enough for the next 0x20 to count as a press again.
    EXPECT_FALSE(flags.SetControlByte(0x00));
    flags.LatchJumpHeld();
    EXPECT_TRUE(flags.SetControlByte(0x20));
}

TEST(ControlByte, TheRecordedDirectionIsTheSectorOfTheDirectionBits) {
    // Sectors go clockwise from 0 for up. A byte without bit 7, or without a direction, gives -1,
    // and bits 4 to 6 are ignored. For opposite keys left beats right and up beats down, as in
    // 0x83 and 0x8C, but right with both up and down gives 3, because that diagonal is tried
    // before right and up.
    const std::pair<uint8_t, int32_t> cases[] = {
        {0x05, -1}, {0x80, -1}, {0x85, 7}, {0x89, 5}, {0x8A, 3}, {0x86, 1}, {0x81, 6}, {0x82, 2},
        {0x84, 0},  {0x88, 4},  {0x83, 6}, {0x8C, 0}, {0x8F, 7}, {0x8E, 3}, {0xF1, 6},
    };
    for (const auto& [control, sector] : cases) {
        EXPECT_EQ(RecordedDirection(control), sector) << "byte " << int{control};
    }
}

TEST(ControlByte, TheCheckByteIsTheLowByteOfTheTruncatedCentre) {
    // The value is cut towards zero, not rounded down, so -1.5 becomes -1 and -0.5 becomes 0. The
    // check byte keeps the low eight bits: -1 gives 0xFF, 300 gives 44, and 65793 = 256 * 257 + 1
    // gives 1.
    EXPECT_EQ(CheckValue(300.9f), 300);
    EXPECT_EQ(CheckByte(300.9f), 300 & 0xFF);
    EXPECT_EQ(CheckValue(-1.5f), -1);
    EXPECT_EQ(CheckByte(-1.5f), 0xFF);
    EXPECT_EQ(CheckByte(-0.5f), 0);
    EXPECT_EQ(CheckByte(65793.0f), 1);
}

// Sectors and the derived roll.

TEST(ContactSector, TheSideTheBodyTouchesNamesTheSectorClockwiseFromAbove) {
    // Each sector is 45 degrees wide with its direction in the middle, so "below" ends 22.5
    // degrees to the side. With Y at 10 that is an X of about 4.14, which lies between the rows
    // with -4.0 and -4.2. A negative zero must name the same side as a positive one.
    const std::pair<TMyPoint, int32_t> cases[] = {
        {{0.0f, -5.0f}, 0},
        {{5.0f, -5.0f}, 1},
        {{5.0f, 0.0f}, 2},
        {{5.0f, 5.0f}, 3},
        {{0.0f, 5.0f}, 4},
        {{-5.0f, 5.0f}, 5},
        {{-5.0f, 0.0f}, 6},
        {{-5.0f, -5.0f}, 7},
        {{-5.0f, -0.0f}, 6},
        // Nothing touched counts as a floor.
        {{0.0f, 0.0f}, 4},
        // Just either side of the boundary between "below" and "below left".
        {{-4.0f, 10.0f}, 4},
        {{-4.2f, 10.0f}, 5},
    };
    for (const auto& [sum, sector] : cases) {
        EXPECT_EQ(ContactSector(Contact(sum)), sector) << sum.X << ", " << sum.Y;
    }
}

TEST(ContactSector, AGravityCentreTurnsItsDirectionToBelow) {
    struct Case {
        TMyPoint GravityCentre;
        TMyPoint Sum;
        int32_t Sector;
    };
    // The body's centre is at (100, 100).
    const Case cases[] = {
        {{100.0f, 500.0f}, {0.0f, 5.0f}, 4},   {{500.0f, 100.0f}, {5.0f, 0.0f}, 4},
        {{100.0f, -300.0f}, {0.0f, -5.0f}, 4}, {{-300.0f, 100.0f}, {-5.0f, 0.0f}, 4},
        {{500.0f, 100.0f}, {0.0f, -5.0f}, 2},  {{100.0f, -300.0f}, {0.0f, 5.0f}, 0},
    };
    for (const Case& c : cases) {
        TBodyContact contact = Contact(c.Sum);
        // With a gravity centre the sectors are turned until the direction to it is sector 4. A
        // centre to the right, normally sector 2, turns everything by two: a contact above moves
        // from 0 to 2. A centre above turns by four, so a contact below becomes 8, which wraps to
        // 0.
        contact.HasGravityCentre = true;
        contact.GravityCentre = c.GravityCentre;
        EXPECT_EQ(ContactSector(contact), c.Sector)
            << "gravity centre " << c.GravityCentre.X << ", " << c.GravityCentre.Y;
    }
}

// Describes one combination of direction keys. Sectors is read by position, so it needs exactly
// one character for each of the eight sectors, starting with the one above the body.
struct RollRow {
    const char* Keys;
    bool Left, Right, Up, Down;
    // Per sector: L rolls left, R rolls right, - keeps the roll of the step before.
    const char* Sectors;
};

// The direction keys that decide the roll, by the side the body touches.
const RollRow RollTable[] = {
    {"left", true, false, false, false, "RR-LLL-R"},
    {"right", false, true, false, false, "LL-RRR-L"},
    {"up", false, false, true, false, "-RRR-LLL"},
    {"down", false, false, false, true, "-LLL-RRR"},
    {"left+up", true, false, true, false, "RRR-LLL-"},
    {"left+down", true, false, false, true, "R-LLL-RR"},
    {"right+up", false, true, true, false, "L-RRR-LL"},
    {"right+down", false, true, false, true, "LLL-RRR-"},
    // Opposite keys: left wins over right, up over down, and the diagonals are tested first.
    {"left+right", true, true, false, false, "RR-LLL-R"},
    {"up+down", false, false, true, true, "-RRR-LLL"},
    {"left+right+up", true, true, true, false, "RRR-LLL-"},
    {"right+up+down", false, true, true, true, "LLL-RRR-"},
    {"all four", true, true, true, true, "RRR-LLL-"},
};

TEST(DirectionToRoll, DirectionKeysRollByTheSideTheBodyTouches) {
    // Read a row by its position: "left" has L at sector 4, a floor, and R at sector 0, a ceiling,
    // because a body has to turn the other way to travel left along a ceiling.
    for (const RollRow& row : RollTable) {
        for (int32_t sector = 0; sector < SectorCount; ++sector) {
            // Each start state shows whether the entry keeps the roll of the step before.
            for (const char before : {'-', 'L', 'R'}) {
                SCOPED_TRACE(testing::Message() << row.Keys << " in sector " << sector << " rolling " << before);
                TControlFlags flags;
                flags.StickyRollLeft = before == 'L';
                flags.StickyRollRight = before == 'R';
                flags.DirLeft = row.Left;
                flags.DirRight = row.Right;
                flags.DirUp = row.Up;
                flags.DirDown = row.Down;
                // The sector is passed directly, so the table is checked without the geometry of
                // ContactSector.
                DirectionToRollInSector(flags, sector);
                const char entry = row.Sectors[sector];
                // A dash means the keys push straight into or away from the surface and cannot
                // choose a side, so the remembered roll goes on, or none if there was none.
                const char after = entry == '-' ? before : entry;
                EXPECT_EQ(flags.RollLeft, after == 'L');
                EXPECT_EQ(flags.RollRight, after == 'R');
                // The sticky pair must follow the roll, since it is what a dash entry falls back
                // on in the next step.
                EXPECT_EQ(flags.StickyRollLeft, after == 'L');
                EXPECT_EQ(flags.StickyRollRight, after == 'R');
            }
        }
    }
}

TEST(DirectionToRoll, ReleasingEveryDirectionKeyForgetsTheRoll) {
    TControlFlags flags;
    flags.StickyRollRight = true;
    flags.RollRight = true;
    // No direction key is set, which is not the same as a dash entry: here the memory is wiped
    // too, so a later press of up does not revive an old roll.
    DirectionToRoll(flags, Contact(OnFloor));
    EXPECT_FALSE(flags.RollLeft || flags.RollRight || flags.StickyRollLeft || flags.StickyRollRight);
}

TEST(DirectionToRoll, TheSituationsOfPlayRollAsThePlayerMeans) {
    struct Case {
        const char* What;
        TMyPoint Sum;
        bool Left, Up;
        bool RollLeft, RollRight;
    };
    const Case cases[] = {
        {"left on a floor rolls left", OnFloor, true, false, true, false},
        {"left under a ceiling rolls the other way round", UnderCeiling, true, false, false, true},
        {"up against a wall on the right rolls right", WallOnTheRight, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TControlFlags flags;
        flags.DirLeft = c.Left;
        flags.DirUp = c.Up;
        DirectionToRoll(flags, Contact(c.Sum));
        EXPECT_EQ(flags.RollLeft, c.RollLeft);
        EXPECT_EQ(flags.RollRight, c.RollRight);
    }
    // Up alone on flat ground keeps rolling the way the body rolled.
    TControlFlags flags;
    // A floor is sector 4, where the "up" row has a dash; the result therefore comes from this
    // memory.
    flags.StickyRollLeft = true;
    flags.DirUp = true;
    DirectionToRoll(flags, Contact(OnFloor));
    EXPECT_TRUE(flags.RollLeft);
    EXPECT_FALSE(flags.RollRight);
}

// Mouse aim.

TEST(AimToDirectionKeys, TheAimPointsOneOrTwoDirectionKeys) {
    struct Case {
        TMyPoint Aim;
        uint8_t Bits;
    };
    // The dead zone is measured by the length of the vector, not per axis. (2, 0) is exactly 2
    // long and points nowhere, while (1.5, 1.5) is about 2.12 long and sets two keys although each
    // part is smaller than 2.
    const Case cases[] = {
        {{0.0f, -10.0f}, 0x04},
        {{10.0f, -10.0f}, 0x06},
        {{10.0f, 0.0f}, 0x02},
        {{10.0f, 10.0f}, 0x0A},
        {{0.0f, 10.0f}, 0x08},
        {{-10.0f, 10.0f}, 0x09},
        {{-10.0f, 0.0f}, 0x01},
        {{-10.0f, -10.0f}, 0x05},
        // Within the dead zone around the body the mouse points nowhere.
        {{2.0f, 0.0f}, 0x00},
        {{0.0f, -2.0f}, 0x00},
        {{0.0f, 0.0f}, 0x00},
        {{1.5f, 1.5f}, 0x0A},
    };
    for (const Case& c : cases) {
        TControlFlags flags;
        flags.AimVector = c.Aim;
        EXPECT_EQ(AimToDirectionKeys(flags), c.Bits) << c.Aim.X << ", " << c.Aim.Y;
        // The mask leaves out bit 7, which the packing adds as soon as a direction is set.
        EXPECT_EQ(flags.PackControlByte() & 0x0F, c.Bits);
    }
    // The aim adds to direction keys already set.
    TControlFlags flags;
    flags.DirLeft = true;
    flags.AimVector = {0.0f, 30.0f};
    AimToDirectionKeys(flags);
    EXPECT_TRUE(flags.DirLeft && flags.DirDown);
}

TEST(MouseAim, AScreenPointInTheViewportAimsAtItsWorldPoint) {
    TControlFlags flags;
    flags.MouseAimSuspended = true;
    const TViewportRect viewport{100, 50, 400, 200};
    const TMyRect view{1000.0f, 2000.0f, 1800.0f, 2400.0f};
    // The screen point is 100 of 400 pixels across and 50 of 200 down, a quarter both ways. A
    // quarter of the view is 1000 + 200 = 1200 and 2000 + 100 = 2100, just where the body is, so
    // the aim vector is zero. ViewFraction gives the place of the body itself within the view.
    SetMouseAim(flags, viewport, view, {1200.0f, 2100.0f}, false, 200.0f, 100.0f);
    EXPECT_FLOAT_EQ(flags.AimFraction.X, 0.25f);
    EXPECT_FLOAT_EQ(flags.AimFraction.Y, 0.25f);
    EXPECT_FLOAT_EQ(flags.AimVector.X, 0.0f);
    EXPECT_FLOAT_EQ(flags.AimVector.Y, 0.0f);
    EXPECT_FLOAT_EQ(flags.ViewFraction.X, 0.25f);
    EXPECT_FLOAT_EQ(flags.ViewFraction.Y, 0.25f);
    // Setting an aim does not lift the suspension by itself; that takes the resume flag, which is
    // false in this call.
    EXPECT_TRUE(flags.MouseAimSuspended);

    // A point outside the viewport aims at its edge; the resume flag lets the mouse aim again.
    SetMouseAim(flags, viewport, view, {1200.0f, 2100.0f}, true, 900.0f, -40.0f);
    EXPECT_FLOAT_EQ(flags.AimFraction.X, 1.0f);
    EXPECT_FLOAT_EQ(flags.AimFraction.Y, 0.0f);
    // The clamped point is the upper right corner of the view, (1800, 2000). Measured from the
    // body that is 1800 - 1200 = 600 and 2000 - 2100 = -100.
    EXPECT_FLOAT_EQ(flags.AimVector.X, 600.0f);
    EXPECT_FLOAT_EQ(flags.AimVector.Y, -100.0f);
    EXPECT_FALSE(flags.MouseAimSuspended);

    // An empty viewport aims at nothing.
    SetMouseAim(flags, TViewportRect{0, 0, 0, 200}, view, {0.0f, 0.0f}, false, 10.0f, 10.0f);
    // A width of 0 allows no fraction, so the call leaves the aim of the call before in place
    // instead of clearing it.
    EXPECT_FLOAT_EQ(flags.AimVector.X, 600.0f);

    // Clearing also suspends the mouse aim, so that the keys which took over keep the steering
    // until a call with the resume flag.
    flags.ClearMouseAim();
    EXPECT_FLOAT_EQ(flags.AimVector.X, 0.0f);
    EXPECT_FLOAT_EQ(flags.AimVector.Y, 0.0f);
    EXPECT_TRUE(flags.MouseAimSuspended);
}

TEST(ControlHint, JumpAndBrakeShowTheirHintsAndTheBrakeHintEndsWithTheBrake) {
    const std::u16string jump = u"jump";
    const std::u16string brake = u"brake";
    TControlFlags flags;
    flags.JumpPressed = true;
    UpdateControlHint(flags, jump, brake);
    EXPECT_EQ(flags.HintTimer, 50);
    EXPECT_EQ(flags.HintText, jump);

    // A fresh jump hint is not replaced by the brake hint.
    flags.JumpPressed = false;
    flags.BrakeHeld = true;
    // Each call takes 2 from the timer, so twelve calls bring it from 50 to 26. Up to there the
    // jump hint holds; the next call lets the held brake take over and starts again at 50.
    for (int32_t step = 0; step < 12; ++step) {
        UpdateControlHint(flags, jump, brake);
    }
    EXPECT_EQ(flags.HintText, jump);
    EXPECT_EQ(flags.HintTimer, 26);
    UpdateControlHint(flags, jump, brake);
    EXPECT_EQ(flags.HintText, brake);
    EXPECT_EQ(flags.HintTimer, 50);
    UpdateControlHint(flags, jump, brake);
    // While the brake is held its hint does not run down; the timer stays at 50.
    EXPECT_EQ(flags.HintTimer, 50);

    flags.BrakeHeld = false;
    UpdateControlHint(flags, jump, brake);
    // Releasing the brake ends its hint in the same call and does not wait for the timer to run
    // out.
    EXPECT_EQ(flags.HintTimer, 0);
    UpdateControlHint(flags, jump, brake);
    EXPECT_EQ(flags.HintTimer, 0);
}

// Key bindings and the local keys.

// The settings of a first start (the default bindings) and the program's key tables, empty.
class ControlKeysTest : public testing::Test {
protected:
    // The settings are built from a folder of their own, so the test starts with default bindings
    // and leaves the user's files alone. Without a folder there is nothing to build on, hence the
    // stop.
    void SetUp() override {
        ASSERT_FALSE(UserFolder.Path().empty());
        ResetKeys();
        Settings = std::make_unique<TSetup>(UserFolder.Path().string(), Displays);
    }
    void TearDown() override { ResetKeys(); }
    // The key tables belong to the program, so a key held by one test would still be down in the
    // next. Clearing comes before latching, so that what is latched is a keyboard at rest;
    // otherwise an old press would stay in the remembered steps and hide a new one.
    static void ResetKeys() {
        ClearKeyStates();
        LatchKeyStates();
        LatchKeyStates();
        ClearKeyStates();
    }

    // The keys of the first local human, on a device with a roll-control type.
    TControlKeys KeysOn(int32_t device, int32_t controllerType = 0) {
        // Changes the settings of human 0 in place and builds the keys on those same settings.
        // Finish with the keys of one device before asking for those of another.
        Settings->HumanDevice[0] = device;
        Settings->HumanControllerType[0] = controllerType;
        return TControlKeys(Settings.get(), LocalHuman);
    }
    // Holds the keys down as a step sees them after their events.
    static void Hold(std::initializer_list<int32_t> codes) {
        for (const int32_t code : codes) {
            SetKeyState(code, true);
        }
    }

    // The four values are: has a player slot, is a computer player, belongs to this machine, and
    // the number of the human. The owner test varies them one by one.
    static constexpr TControlOwner LocalHuman{true, false, true, 0};

    // Declared before Settings, as are the displays, so both outlive the settings that were made
    // with them.
    test::TempFolder UserFolder{"wobbix-controls"};
    FakeDisplayEnumerator Displays;
    std::unique_ptr<TSetup> Settings;
};

TEST_F(ControlKeysTest, EveryDeviceAnswersEveryBindingSlotFromItsOwnTable) {
    for (int32_t device = 0; device < DeviceCount; ++device) {
        const TControlKeys keys = KeysOn(device);
        for (int32_t slot = 0; slot < BindingSlotCount; ++slot) {
            for (int32_t action = 0; action < KeySlotCount; ++action) {
                // A single device has one table, so the binding slot makes no difference to the
                // answer; it matters for the combined device.
                EXPECT_EQ(keys.KeyBinding(slot, action), Settings->DeviceKeys[device][action])
                    << "device " << device << " slot " << slot << " action " << action;
            }
        }
    }
    const TControlKeys arrows = KeysOn(0);
    EXPECT_EQ(arrows.KeyLeft(2), VkLeftArrow);
    EXPECT_EQ(arrows.KeyRight(0), VkRightArrow);
    EXPECT_EQ(arrows.KeyUp(1), VkUpArrow);
    EXPECT_EQ(arrows.KeyDown(0), VkDownArrow);
    EXPECT_EQ(arrows.KeyBrake(0), VkRightControl);
    EXPECT_EQ(arrows.KeyJump(0), VkSpace);
    EXPECT_EQ(arrows.KeyInfo(0), VkEnter);
    const TControlKeys joystick2 = KeysOn(4);
    // Device 3 is the first joystick, so device 4 is the one with index 1.
    EXPECT_EQ(joystick2.KeyLeft(0), JoystickKeyCode(1, JoystickLeft));
    EXPECT_EQ(joystick2.KeyJump(0), JoystickKeyCode(1, JoystickButton1 + 2));
}

TEST_F(ControlKeysTest, TheCombinedDeviceTakesEachBindingSlotFromItsOwnGroup) {
    const TControlKeys keys = KeysOn(CombinedDevice);
    for (int32_t slot = 0; slot < BindingSlotCount; ++slot) {
        for (int32_t action = 0; action < KeySlotCount; ++action) {
            // Here the slot picks the group: 0 for the keyboard, 1 for the mouse and 2 for the
            // joystick. All three can steer in the same step.
            EXPECT_EQ(keys.KeyBinding(slot, action), Settings->CombinedKeys[slot][action]);
        }
    }
    EXPECT_EQ(keys.KeyBrake(0), 17);
    EXPECT_EQ(keys.KeyJump(1), MouseLeftKey);
    EXPECT_EQ(keys.KeyLeft(2), JoystickKeyCode(0, JoystickLeft));
    // A slot or an action outside the table answers 0, which is no key, instead of reading past
    // the array.
    EXPECT_EQ(keys.KeyBinding(3, KeySlotLeft), 0);
    EXPECT_EQ(keys.KeyBinding(-1, KeySlotLeft), 0);
    EXPECT_EQ(keys.KeyBinding(0, KeySlotCount), 0);
}

TEST_F(ControlKeysTest, OnlyALocalHumanReadsKeys) {
    // Human n uses entry n, which is why the second human answers with the letter keys and the
    // fourth with the second joystick.
    Settings->HumanDevice = {0, 1, 3, 4};
    struct Case {
        const char* What;
        TControlOwner Owner;
        int32_t Left;
    };
    const Case cases[] = {
        {"the first local human", {true, false, true, 0}, VkLeftArrow},
        {"the second local human uses the second device", {true, false, true, 1}, 'A'},
        {"the fourth local human", {true, false, true, 3}, JoystickKeyCode(1, JoystickLeft)},
        {"a computer player", {true, true, true, 0}, 0},
        {"a character without a player slot", {false, false, true, 0}, 0},
        {"a player of another machine", {true, false, false, 0}, 0},
        {"a human number beyond the four", {true, false, true, 4}, 0},
        {"a negative human number", {true, false, true, -1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const TControlKeys keys(Settings.get(), c.Owner);
        EXPECT_EQ(keys.KeyLeft(0), c.Left);
        // Whoever reads no keys must also report roll mode 0 and kind 0, since callers ask for
        // these without first checking the owner.
        if (c.Left == 0) {
            for (int32_t action = 0; action < KeySlotCount; ++action) {
                EXPECT_EQ(keys.KeyBinding(0, action), 0);
            }
            EXPECT_EQ(keys.RollControlMode(), 0);
            EXPECT_EQ(keys.ControlKind(1), 0);
        }
    }
    EXPECT_EQ(TControlKeys(nullptr, LocalHuman).KeyLeft(0), 0);
}

TEST_F(ControlKeysTest, ADeviceNumberThatNoDeviceHasBindsNothing) {
    for (const int32_t device : {8, 100, -2}) {
        const TControlKeys keys = KeysOn(device);
        for (int32_t slot = 0; slot < BindingSlotCount; ++slot) {
            for (int32_t action = 0; action < KeySlotCount; ++action) {
                EXPECT_EQ(keys.KeyBinding(slot, action), 0) << "device " << device;
            }
        }
    }
}

TEST_F(ControlKeysTest, TheMouseAndTheCombinedDeviceAlwaysSteerByDirection) {
    struct Case {
        int32_t Device;
        int32_t ControllerType;
        int32_t RollMode;
        std::array<int32_t, BindingSlotCount> Kinds;
    };
    // The controller type is obeyed by the keyboard and joystick rows and ignored for devices 2
    // and 7, as an aim has no meaning in roll mode. The combined device reports the mouse's kind 2
    // for slot 1 and 0 for the others, its joystick slot included.
    const Case cases[] = {
        {0, 0, 0, {0, 0, 0}}, {0, 1, 1, {0, 0, 0}}, {1, 1, 1, {1, 1, 1}}, {2, 1, 0, {2, 2, 2}},
        {3, 1, 1, {3, 3, 3}}, {6, 0, 0, {6, 6, 6}}, {7, 1, 0, {0, 2, 0}},
    };
    for (const Case& c : cases) {
        const TControlKeys keys = KeysOn(c.Device, c.ControllerType);
        EXPECT_EQ(keys.RollControlMode(), c.RollMode) << "device " << c.Device;
        for (int32_t slot = 0; slot < BindingSlotCount; ++slot) {
            EXPECT_EQ(keys.ControlKind(slot), c.Kinds[slot]) << "device " << c.Device << " slot " << slot;
        }
    }
}

// Held and Aim are the input of one step. Control is what the flags pack afterwards, the two rolls
// are what the contact makes of it, and AimCleared tells whether keys took the steering from the
// mouse.
struct LocalKeysCase {
    const char* What;
    int32_t Device;
    int32_t ControllerType;
    std::vector<int32_t> Held;
    TMyPoint Aim;
    TMyPoint ContactSum;
    uint8_t Control;
    bool RollLeft;
    bool RollRight;
    bool AimCleared;
};

TEST_F(ControlKeysTest, EachDeviceSteersWithItsKeys) {
    // The first two rows have the same byte, 0x81, but opposite rolls: the byte keeps the key and
    // the roll is worked out from the contact. In roll mode the ceiling changes nothing, and up is
    // not read.
    const LocalKeysCase cases[] = {
        {"arrow left on a floor", 0, 0, {VkLeftArrow}, {}, OnFloor, 0x81, true, false, true},
        {"arrow left under a ceiling", 0, 0, {VkLeftArrow}, {}, UnderCeiling, 0x81, false, true, true},
        {"arrows left and right act as left", 0, 0, {VkLeftArrow, VkRightArrow}, {}, OnFloor, 0x83, true, false, true},
        {"arrow up and brake", 0, 0, {VkUpArrow, VkRightControl}, {}, WallOnTheRight, 0xC4, false, true, true},
        {"letters: D, W and Tab", 1, 0, {'D', 'W', 9}, {}, OnFloor, 0xA6, false, true, true},
        {"letters: info", 1, 0, {'1'}, {}, OnFloor, 0x10, false, false, false},
        {"the other device's keys do nothing", 1, 0, {VkLeftArrow, VkSpace}, {}, OnFloor, 0x00, false, false, false},
        {"roll control rolls by left and right",
         0,
         1,
         {VkLeftArrow, VkUpArrow},
         {},
         UnderCeiling,
         0x01,
         true,
         false,
         false},
        {"roll control with both", 0, 1, {VkLeftArrow, VkRightArrow}, {}, OnFloor, 0x03, true, true, false},
        {"the mouse aims and its buttons jump and brake",
         2,
         1,
         {MouseLeftKey, MouseRightKey},
         {50.0f, 0.0f},
         OnFloor,
         0xE2,
         false,
         true,
         false},
        {"the mouse within the dead zone", 2, 0, {}, {1.0f, 1.0f}, OnFloor, 0x00, false, false, false},
        {"joystick 1 pushed left", 3, 0, {JoystickKeyCode(0, JoystickLeft)}, {}, OnFloor, 0x81, true, false, true},
        {"joystick 4 button 3 jumps",
         6,
         0,
         {JoystickKeyCode(3, JoystickButton1 + 2)},
         {},
         OnFloor,
         0x20,
         false,
         false,
         false},
        {"combined: the mouse aims down-left", 7, 0, {}, {-40.0f, 40.0f}, WallOnTheRight, 0x89, true, false, false},
        {"combined: keys win over the mouse", 7, 0, {VkRightArrow}, {-40.0f, 40.0f}, OnFloor, 0x82, false, true, true},
        {"combined: every group's keys count",
         7,
         0,
         {JoystickKeyCode(0, JoystickUp), MouseRightKey, 17},
         {},
         OnFloor,
         0xC4,
         false,
         false,
         true},
        {"combined: the controller type is not read", 7, 1, {VkLeftArrow}, {}, OnFloor, 0x81, true, false, true},
    };
    for (const LocalKeysCase& c : cases) {
        SCOPED_TRACE(c.What);
        // The key tables outlive a row, so keys held by the row before have to be let go first.
        ResetKeys();
        for (const int32_t code : c.Held) {
            SetKeyState(code, true);
        }
        const TControlKeys keys = KeysOn(c.Device, c.ControllerType);
        TControlFlags flags;
        flags.AimVector = c.Aim;

        // Sending works on a copy taken before the keys are read, so neither path sees what the
        // other did to the flags.
        TControlFlags sending = flags;
        const uint8_t sent = ReadLocalControls(sending, keys);
        ReadLocalKeys(flags, keys, Contact(c.ContactSum));

        EXPECT_EQ(flags.PackControlByte(), c.Control);
        EXPECT_EQ(flags.RollLeft, c.RollLeft);
        EXPECT_EQ(flags.RollRight, c.RollRight);
        EXPECT_EQ(flags.MouseAimSuspended, c.AimCleared);
        // The byte a network client sends carries what the keys pack; in direction mode it always has the
        // direction bit, and in roll mode the roll keys stop the mouse aim as well.
        const bool rollMode = keys.RollControlMode() == RollControlType;
        // Without any key the flags pack 0x00 while a client in direction mode sends 0x80; the
        // other bits agree.
        EXPECT_EQ(sent, rollMode ? c.Control : static_cast<uint8_t>(c.Control | ControlDirectionModeBit));
        EXPECT_EQ(sending.MouseAimSuspended, c.AimCleared || (rollMode && (c.RollLeft || c.RollRight)));
    }
}

TEST_F(ControlKeysTest, ANetworkClientSendsTheDirectionBitWithNoKeyAndStopsTheAimWithRollKeys) {
    ResetKeys();
    TControlFlags idle;
    // 0x80 says "direction mode, nothing pressed". The receiving side can thus tell it from a
    // roll-mode byte without a roll, which is 0x00.
    EXPECT_EQ(ReadLocalControls(idle, KeysOn(0)), 0x80);
    EXPECT_EQ(ReadLocalControls(idle, KeysOn(0, RollControlType)), 0x00);
    EXPECT_FALSE(idle.MouseAimSuspended);

    Hold({VkRightArrow});
    TControlFlags aiming;
    aiming.AimVector = {40.0f, 0.0f};
    EXPECT_EQ(ReadLocalControls(aiming, KeysOn(0, RollControlType)), 0x02);
    EXPECT_TRUE(aiming.MouseAimSuspended);
    EXPECT_EQ(aiming.AimVector.X, 0.0f);
}

TEST_F(ControlKeysTest, SendingTheKeysLeavesTheSimulatedSteeringAlone) {
    Hold({VkLeftArrow, VkSpace});
    const TControlKeys keys = KeysOn(0);
    TControlFlags flags;
    flags.StickyRollRight = true;
    flags.RollRight = true;
    flags.JumpHeldBefore = true;
    const TControlFlags before = flags;
    // 0x80 for direction mode, 0x20 for jump and 0x01 for left. The byte is only returned: the
    // client's own flags must not steer yet, so the old roll stays and the keys are not entered.
    // The mouse aim is the one thing this call changes.
    EXPECT_EQ(ReadLocalControls(flags, keys), 0xA1);
    EXPECT_EQ(flags.StickyRollRight, before.StickyRollRight);
    EXPECT_EQ(flags.RollRight, before.RollRight);
    EXPECT_FALSE(flags.DirLeft || flags.JumpHeld);
    EXPECT_TRUE(flags.MouseAimSuspended);
}

TEST_F(ControlKeysTest, InfoAndJumpArePressedOnlyInTheStepTheyGoDown) {
    const TControlKeys keys = KeysOn(0);
    TControlFlags flags;
    Hold({VkEnter, VkSpace});
    ReadLocalKeys(flags, keys, Contact(OnFloor));
    EXPECT_TRUE(flags.InfoPressed && flags.InfoHeld);
    EXPECT_TRUE(flags.JumpPressed && flags.JumpHeld);

    // Both latches are needed between two steps: the key states decide whether info is newly
    // pressed, and the flags decide it for jump.
    LatchKeyStates();
    flags.LatchJumpHeld();
    ReadLocalKeys(flags, keys, Contact(OnFloor));
    EXPECT_TRUE(flags.InfoHeld);
    EXPECT_FALSE(flags.InfoPressed);
    EXPECT_TRUE(flags.JumpHeld);
    EXPECT_FALSE(flags.JumpPressed);
}

TEST_F(ControlKeysTest, AJoystickSteersThroughTheKeyTables) {
    FakeJoystickBackend backend;
    TJoysticks sticks;
    sticks.SetBackend(&backend);
    // Two controllers: the second present one sends the codes of joystick 2.
    backend.Plug(20);
    backend.Plug(21);
    // The first poll meets both controllers at rest and gives them their numbers in the order they
    // were plugged in, 20 first and 21 second.
    sticks.PollAll();
    // The axis is at rest at 32767, so 0 is fully to the left. Bit 2 of the buttons is the third
    // button, which jumps by default; together they pack to 0x80 + 0x20 + 0x01 = 0xA1.
    backend.Find(21)->Reading.X = 0;
    backend.Find(21)->Reading.Buttons = 1u << 2;
    sticks.PollAll();

    TControlFlags flags;
    ReadLocalKeys(flags, KeysOn(4), Contact(OnFloor));
    EXPECT_EQ(flags.PackControlByte(), 0xA1);
    EXPECT_TRUE(flags.RollLeft);
    // Joystick 1 is centred.
    TControlFlags first;
    ReadLocalKeys(first, KeysOn(3), Contact(OnFloor));
    EXPECT_EQ(first.PackControlByte(), 0x00);

    // Closes the step before the stick moves, as the game does between two polls. Back at 32767
    // with no button, the poll has to release both keys again.
    LatchKeyStates();
    backend.Find(21)->Reading.X = 32767;
    backend.Find(21)->Reading.Buttons = 0;
    sticks.PollAll();
    ReadLocalKeys(flags, KeysOn(4), Contact(OnFloor));
    EXPECT_EQ(flags.PackControlByte(), 0x00);
}

// The input stage.

// The level's record of one run: what was recorded, and the bytes a replay holds.
class FakeRecord : public TInputRecord {
public:
    // The comparison lets a test hold the whole log against an expected list, which checks number,
    // order and content at once.
    struct Entry {
        uint8_t Control;
        int32_t Player;
        int32_t CheckValue;
        int32_t Step;
        bool operator==(const Entry&) const = default;
    };

    // An entry that was not set answers 0, the byte for no keys at all. In GetRecordedExtra the
    // same 0 means that there is nothing to check.
    uint8_t GetRecordedControl(int32_t step, int32_t player) const override {
        const auto found = Controls.find({step, player});
        return found == Controls.end() ? 0 : found->second;
    }
    uint8_t GetRecordedExtra(int32_t step, int32_t player) const override {
        const auto found = Checks.find({step, player});
        return found == Checks.end() ? 0 : found->second;
    }
    // Recorded bytes go to a log of their own and not into Controls, so a run cannot read back
    // what it has just written.
    void RecordControl(uint8_t control, int32_t player, int32_t checkValue, int32_t step) override {
        Recorded.push_back({control, player, checkValue, step});
    }

    std::map<std::pair<int32_t, int32_t>, uint8_t> Controls;
    std::map<std::pair<int32_t, int32_t>, uint8_t> Checks;
    std::vector<Entry> Recorded;
};

// A script that runs a key command: the character gets the command's keys.
class FakeTutorial : public TTutorialKeys {
public:
    // Returns whether a script took the steering. Calls goes up either way, so a test can see that
    // the stage asked even when the answer was no.
    bool InjectKeys(TControlFlags& flags, bool playerCharacter) override {
        static_cast<void>(playerCharacter);
        ++Calls;
        if (Running) {
            flags.SetControlByte(Keys);
        }
        return Running;
    }
    bool Running = false;
    uint8_t Keys = 0;
    int32_t Calls = 0;
};

// Builds on the key tests, so each run starts with default bindings and released keys. The flags
// live in the fixture and carry over from one Run to the next, as they do between the steps of a
// match.
class InputStageTest : public ControlKeysTest {
protected:
    void SetUp() override {
        ControlKeysTest::SetUp();
        Character.PlayerIndex = 3;
        // The fraction shows that the check value is cut to a whole number: the record receives
        // 1234.
        Character.CentreX = 1234.5f;
        Character.LocalSlot = true;
        Character.Contact = Contact(OnFloor);
        Situation.Step = 40;
    }

    TInputStageResult Run(TTutorialKeys* tutorial = nullptr) {
        // Calls KeysOn(0), which switches human 0 to the arrow keys. A test of another device has
        // to call RunInputStage itself.
        return RunInputStage(Flags, Character, KeysOn(0), Situation, Record, tutorial);
    }

    TControlFlags Flags;
    TInputCharacter Character;
    TInputSituation Situation;
    FakeRecord Record;
};

struct SourceCase {
    const char* What;
    TInputSituation Situation;
    bool Computer;
    bool LocalSlot;
    bool TutorialRunning;
    TInputSource Source;
    // 0xFF: nothing is recorded.
    int32_t Recorded;
    uint8_t Flags;
};

// The arrow keys hold left; the computer player steers right with a jump (0x22), the remote player's
// machine sent brake and roll left (0x41), the record holds down and info (0x98) and the tutorial
// right (0x82).
TEST_F(InputStageTest, EachStepTakesTheFirstSourceThatApplies) {
    constexpr int32_t None = 0xFF;
    // Each situation changes as little as possible, so a row shows what one switch does. The
    // dedicated one has the replay switch set as well, so what differs from a replay is due to
    // DedicatedServerGame; the frozen one also shows the menu, which proves that the freeze is
    // asked first.
    const TInputSituation host{.NetworkHostInMatch = true, .Step = 40};
    const TInputSituation replay{.ReplayOrFollower = true, .Step = 40};
    const TInputSituation dedicated{.ReplayOrFollower = true, .DedicatedServerGame = true, .Step = 40};
    const TInputSituation play{.Step = 40};
    const TInputSituation frozen{.InputFreeze = 1, .Step = 40, .MenuVisible = true};
    const TInputSituation noInput{.NoInputOption = true, .Step = 40};
    const TInputSituation blocked{.InputBlock = 1, .Step = 40};
    const TInputSituation firstSteps{.Step = 1};
    const TInputSituation thirdStep{.Step = 2};
    const TInputSituation menu{.Step = 40, .MenuVisible = true};
    const TInputSituation hostReplay{.NetworkHostInMatch = true, .ReplayOrFollower = true, .Step = 40};

    // The rows fix the order. The host's remote characters come first, even before a tutorial,
    // then the tutorial, then the record. Freeze, computer player, block, menu and keys follow. So
    // a computer player is stopped by a freeze but not by a block. Steps count from 0: step 1 is
    // still blocked and step 2 is the first with keys.
    const SourceCase cases[] = {
        {"the host steers a remote human by its machine's byte", host, false, false, true, TInputSource::RemoteLive,
         0x41, 0x41},
        {"the host steers a remote computer player by its steering", host, true, false, true, TInputSource::RemoteLive,
         0x22, 0x22},
        {"the host's own player reads its keys", host, false, true, false, TInputSource::LocalKeys, 0x81, 0x81},
        {"the tutorial beats the record", replay, false, true, true, TInputSource::TutorialScript, None, 0x82},
        {"the tutorial beats the keys", play, false, true, true, TInputSource::TutorialScript, None, 0x82},
        {"a replay plays the record", replay, false, true, false, TInputSource::Recorded, None, 0x98},
        {"a replay plays the computer player's record too", replay, true, false, false, TInputSource::Recorded, None,
         0x98},
        {"the host side of a replay reads the record", hostReplay, false, true, false, TInputSource::Recorded, None,
         0x98},
        {"a dedicated server game runs the computer players", dedicated, true, false, false,
         TInputSource::SteeringOnEveryPeer, None, 0x22},
        {"a dedicated server game takes the humans from the record", dedicated, false, false, false,
         TInputSource::Recorded, None, 0x98},
        {"a freeze silences a computer player", frozen, true, true, false, TInputSource::Frozen, 0x00, 0x00},
        {"a freeze silences the keys", frozen, false, true, false, TInputSource::Frozen, 0x00, 0x00},
        {"a computer player steers itself", play, true, true, false, TInputSource::Computer, 0x22, 0x22},
        {"a computer player steers through a block", blocked, true, true, false, TInputSource::Computer, 0x22, 0x22},
        {"the no-input option silences the keys", noInput, false, true, false, TInputSource::Blocked, 0x00, 0x00},
        {"an input block silences the keys", blocked, false, true, false, TInputSource::Blocked, 0x00, 0x00},
        {"nobody steers in the first two steps", firstSteps, false, true, false, TInputSource::Blocked, 0x00, 0x00},
        {"the menu silences the keys", menu, false, true, false, TInputSource::Menu, 0x00, 0x00},
        {"otherwise the keys steer", play, false, true, false, TInputSource::LocalKeys, 0x81, 0x81},
        {"the keys steer from the third step on", thirdStep, false, true, false, TInputSource::LocalKeys, 0x81, 0x81},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.What);
        ResetKeys();
        // All sources offer something in every row, each with a byte of its own, so the final byte
        // alone betrays which one was used.
        Hold({VkLeftArrow});
        Record = FakeRecord();
        Record.Controls[{c.Situation.Step, Character.PlayerIndex}] = 0x98;
        FakeTutorial tutorial;
        tutorial.Running = c.TutorialRunning;
        tutorial.Keys = 0x82;
        Flags = TControlFlags();
        Flags.BotControlByte = 0x22;
        Flags.RemoteControlByte = 0x41;
        Situation = c.Situation;
        Character.ComputerPlayer = c.Computer;
        Character.LocalSlot = c.LocalSlot;

        const TInputStageResult result = Run(&tutorial);
        EXPECT_EQ(result.Source, c.Source);
        // What comes from the record or a script is not recorded again. A silenced step is, with a
        // 0, so the record has no gap for that step.
        if (c.Recorded == None) {
            EXPECT_FALSE(result.Recorded);
            EXPECT_TRUE(Record.Recorded.empty());
        } else {
            EXPECT_TRUE(result.Recorded);
            EXPECT_EQ(result.RecordedControl, c.Recorded);
            // Exactly one entry is expected, with player 3, the centre cut to 1234 and the step of
            // the row; a second call of RecordControl would fail here.
            EXPECT_EQ(Record.Recorded,
                      (std::vector<FakeRecord::Entry>{{static_cast<uint8_t>(c.Recorded), 3, 1234, c.Situation.Step}}));
        }
        EXPECT_EQ(Flags.PackControlByte(), c.Flags);
        EXPECT_FALSE(result.Desync);
    }
}

TEST_F(InputStageTest, WithoutATutorialScriptTheStageGoesOn) {
    Hold({VkLeftArrow});
    FakeTutorial tutorial;
    EXPECT_EQ(Run(&tutorial).Source, TInputSource::LocalKeys);
    // The script is asked once even though it does not run, and its "no" leaves the keys in
    // charge.
    EXPECT_EQ(tutorial.Calls, 1);
    EXPECT_EQ(Run(nullptr).Source, TInputSource::LocalKeys);
}

TEST_F(InputStageTest, ARecordedDirectionByteReplaysTheRollOfLivePlay) {
    for (const TMyPoint sum : {OnFloor, UnderCeiling, WallOnTheRight}) {
        ResetKeys();
        Record = FakeRecord();
        Hold({VkLeftArrow, VkUpArrow});
        Character.Contact = Contact(sum);
        Flags = TControlFlags();
        Situation = TInputSituation{.Step = 40};
        Run();
        ASSERT_EQ(Record.Recorded.size(), 1u);
        const TControlFlags live = Flags;

        TControlFlags replayed;
        FakeRecord replay;
        // Feeds back the byte that the live run recorded, 0x85 for left and up. It holds keys and
        // no roll, so the replay gets the same roll only because the body touches the same side.
        replay.Controls[{40, Character.PlayerIndex}] = Record.Recorded[0].Control;
        const TInputSituation situation{.ReplayOrFollower = true, .Step = 40};
        RunInputStage(replayed, Character, KeysOn(0), situation, replay, nullptr);
        EXPECT_EQ(replayed.RollLeft, live.RollLeft);
        EXPECT_EQ(replayed.RollRight, live.RollRight);
        EXPECT_EQ(replayed.StickyRollLeft, live.StickyRollLeft);
        EXPECT_EQ(replayed.StickyRollRight, live.StickyRollRight);
        // Without this the comparison would also pass if neither run rolled. On the floor the body
        // rolls left, under the ceiling and at the wall right.
        EXPECT_TRUE(replayed.RollLeft || replayed.RollRight);
    }
}

TEST_F(InputStageTest, ARollModeByteKeepsItsRollOnTheReceivingSide) {
    Situation = TInputSituation{.ReplayOrFollower = true, .Step = 40};
    Record.Controls[{40, Character.PlayerIndex}] = 0x02;
    // An old roll to the other side must give way: a roll-mode byte names its roll outright and is
    // not worked out from the contact.
    Flags.StickyRollLeft = true;
    Run();
    EXPECT_TRUE(Flags.RollRight);
    EXPECT_FALSE(Flags.RollLeft);
    EXPECT_FALSE(Flags.StickyRollLeft);

    // The host side does the same with what the remote machine sent.
    Situation = TInputSituation{.NetworkHostInMatch = true, .Step = 41};
    Character.LocalSlot = false;
    Flags.RemoteControlByte = 0x01;
    Run();
    EXPECT_TRUE(Flags.RollLeft);
    EXPECT_FALSE(Flags.RollRight);
}

TEST_F(InputStageTest, AMismatchingCheckByteRaisesTheDesync) {
    struct Case {
        const char* What;
        bool Dedicated;
        uint8_t Recorded;
        bool Desync;
    };
    // The centre is at x 1234.5: its check byte is 1234 & 0xFF = 0xD2.
    const Case cases[] = {
        {"another body position", false, 0xD3, true},
        {"the same body position", false, 0xD2, false},
        {"a check byte of 0 is no check", false, 0x00, false},
        {"a dedicated server's frames are not checked", true, 0xD3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Record = FakeRecord();
        Record.Controls[{40, 3}] = 0x81;
        Record.Checks[{40, 3}] = c.Recorded;
        // The check byte of the next step would match in every row, so a stage that read the wrong
        // step would miss the desync of the first row.
        Record.Checks[{41, 3}] = 0xD2;
        Situation = TInputSituation{.ReplayOrFollower = true, .DedicatedServerGame = c.Dedicated, .Step = 40};
        EXPECT_EQ(Run().Desync, c.Desync);
        // A step taken from the record is not written again, whether its check byte fits or not.
        EXPECT_TRUE(Record.Recorded.empty());
    }
}

TEST_F(InputStageTest, TheReplayedInfoKeyIsTheKeyboardsOrTheMousesOnly) {
    Situation = TInputSituation{.ReplayOrFollower = true, .Step = 40};
    const TControlKeys combined = KeysOn(CombinedDevice);
    ASSERT_EQ(combined.KeyInfo(0), VkEnter);
    // Both preconditions matter: slot 0 and slot 2 must have different info keys, or the test
    // could not tell the keyboard from the joystick.
    ASSERT_EQ(combined.KeyInfo(2), JoystickKeyCode(0, JoystickButton1 + 1));

    Hold({combined.KeyInfo(2)});
    // The keys are passed directly, because Run would switch to the arrow-key device. A joystick's
    // info button does not count as a press during a replay.
    RunInputStage(Flags, Character, combined, Situation, Record, nullptr);
    EXPECT_FALSE(Flags.InfoPressed);

    Hold({VkEnter});
    RunInputStage(Flags, Character, combined, Situation, Record, nullptr);
    EXPECT_TRUE(Flags.InfoPressed);
    // The record, not the keys, holds the info key.
    EXPECT_FALSE(Flags.InfoHeld);

    // The key is still down but now latched, so it is no longer a new press.
    LatchKeyStates();
    RunInputStage(Flags, Character, combined, Situation, Record, nullptr);
    EXPECT_FALSE(Flags.InfoPressed);
}

TEST_F(InputStageTest, SilencingClearsTheControlsButKeepsTheRollMemoryAndTheAim) {
    // 0xFF sets every key in direction mode, so any control that the silenced step forgets to
    // clear shows up below.
    Flags.SetControlByte(0xFF);
    Flags.InfoPressed = true;
    Flags.StickyRollLeft = true;
    Flags.AimVector = {30.0f, 0.0f};
    Situation = TInputSituation{.Step = 40, .MenuVisible = true};
    Run();
    EXPECT_EQ(Flags.PackControlByte(), 0);
    EXPECT_FALSE(Flags.InfoPressed || Flags.JumpPressed || Flags.RollLeft || Flags.RollRight);
    // The memory has to outlast a menu: if up is still held on a floor afterwards, the roll can go
    // on to the same side.
    EXPECT_TRUE(Flags.StickyRollLeft);
    EXPECT_FLOAT_EQ(Flags.AimVector.X, 30.0f);
}

} // namespace
} // namespace wx
