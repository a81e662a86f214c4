/*
 * Key events are turned into the numeric key codes that settings store, and these tests fix that
 * mapping along with modifier polling, modifier bits and typed text. A key event carries both a
 * symbol and a position: letters and digits go by the symbol when it is one, and by the position
 * otherwise. The functions are called directly with SDL constants, so no window or event queue is
 * needed.
 */
#include "platform/keyboard.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace wx {
namespace {

// One key with its two SDL codes and the results expected from both lookups.
struct KeyCase {
    const char* What;
    int32_t KeyCode;
    int32_t ScanCode;
    int32_t VirtualKey;
    // The sided code the modifier poll reports for the key; 0 for other keys.
    int32_t Sided;
};

TEST(Keyboard, KeyEventsMapToTheVirtualKeysSettingsStore) {
    // Q on the key at A's position gives 'Q', yet the symbol 0x0444 on that key falls back to 'A'.
    // Punctuation goes by position, so a semicolon on the comma key gives 188. F13 continues from
    // F1 at 112, giving 124, and keypad digits start at 96. Both Shift keys map to 16 and are told
    // apart by the sided codes 160 and 161. Keys without a mapping give 0.
    const KeyCase cases[] = {
        {"letter", SDLK_a, SDL_SCANCODE_A, 'A', 0},
        {"last letter", SDLK_z, SDL_SCANCODE_Z, 'Z', 0},
        {"letter by its symbol on a moved layout", SDLK_q, SDL_SCANCODE_A, 'Q', 0},
        {"letter key whose symbol is no Latin letter", 0x0444, SDL_SCANCODE_A, 'A', 0},
        {"digit", SDLK_0, SDL_SCANCODE_0, '0', 0},
        {"digit nine", SDLK_9, SDL_SCANCODE_9, '9', 0},
        {"digit row key whose symbol is no digit", SDLK_AMPERSAND, SDL_SCANCODE_1, '1', 0},
        {"left arrow", SDLK_LEFT, SDL_SCANCODE_LEFT, 37, 0},
        {"up arrow", SDLK_UP, SDL_SCANCODE_UP, 38, 0},
        {"right arrow", SDLK_RIGHT, SDL_SCANCODE_RIGHT, 39, 0},
        {"down arrow", SDLK_DOWN, SDL_SCANCODE_DOWN, 40, 0},
        {"F1", SDLK_F1, SDL_SCANCODE_F1, 112, 0},
        {"F5", SDLK_F5, SDL_SCANCODE_F5, 116, 0},
        {"F12", SDLK_F12, SDL_SCANCODE_F12, 123, 0},
        {"F13 follows F12", SDLK_F13, SDL_SCANCODE_F13, 124, 0},
        {"F24", SDLK_F24, SDL_SCANCODE_F24, 135, 0},
        {"left Shift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 16, 160},
        {"right Shift", SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 16, 161},
        {"left Ctrl", SDLK_LCTRL, SDL_SCANCODE_LCTRL, 17, 162},
        {"right Ctrl", SDLK_RCTRL, SDL_SCANCODE_RCTRL, 17, 163},
        {"left Alt", SDLK_LALT, SDL_SCANCODE_LALT, 18, 164},
        {"right Alt", SDLK_RALT, SDL_SCANCODE_RALT, 18, 165},
        {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 13, 0},
        {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13, 0},
        {"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27, 0},
        {"Space", SDLK_SPACE, SDL_SCANCODE_SPACE, 32, 0},
        {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8, 0},
        {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, 9, 0},
        {"Caps Lock", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 20, 0},
        {"Delete", SDLK_DELETE, SDL_SCANCODE_DELETE, 46, 0},
        {"keypad 0", SDLK_KP_0, SDL_SCANCODE_KP_0, 96, 0},
        {"keypad 9", SDLK_KP_9, SDL_SCANCODE_KP_9, 105, 0},
        {"comma by its position", SDLK_SEMICOLON, SDL_SCANCODE_COMMA, 188, 0},
        {"a key without a code", SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0, 0},
        {"a media key", SDLK_AUDIONEXT, SDL_SCANCODE_AUDIONEXT, 0, 0},
    };
    for (const KeyCase& test : cases) {
        SCOPED_TRACE(test.What);
        EXPECT_EQ(VirtualKeyOf(test.KeyCode, test.ScanCode), test.VirtualKey);
        EXPECT_EQ(SidedVirtualKeyOf(test.ScanCode), test.Sided);
    }
}

// Codes outside the polled set, even -1 and 300, must return false without reading past any key
// table.
TEST(Keyboard, OnlyTheModifierKeysArePolled) {
    // No window has the keyboard here: every polled key is up, and other codes are never answered.
    for (const int32_t key : {9, 20, 160, 161, 162, 163, 164, 165, 65, 16, -1, 300}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(VirtualKeyHeld(key));
    }
}

TEST(Keyboard, ModifierBitsNameShiftAltAndCtrl) {
    EXPECT_EQ(KeyModifiersOf(KMOD_NONE), 0u);
    EXPECT_EQ(KeyModifiersOf(KMOD_LSHIFT), uint32_t{KeyModShift});
    // Num Lock is set in the input but has no bit in the result. Left and right variants of a
    // modifier share one bit.
    EXPECT_EQ(KeyModifiersOf(KMOD_RCTRL | KMOD_NUM), uint32_t{KeyModCtrl});
    EXPECT_EQ(KeyModifiersOf(KMOD_LALT | KMOD_RSHIFT), uint32_t{KeyModAlt} | uint32_t{KeyModShift});
}

TEST(Keyboard, TypedTextBecomesUtf16Units) {
    EXPECT_EQ(TypedTextOf("a"), u"a");
    EXPECT_EQ(TypedTextOf("\xC5\xBE"), u"\u017E");
    EXPECT_EQ(TypedTextOf("\xF0\x9F\x98\x80"), u"\xD83D\xDE00");
    // A byte that cannot start a UTF-8 character becomes the replacement character instead of
    // being dropped.
    EXPECT_EQ(TypedTextOf("\xFF"), u"\uFFFD");
    EXPECT_EQ(TypedTextOf(""), u"");
}

} // namespace
} // namespace wx
