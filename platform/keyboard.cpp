/*
 * Turns SDL key events, modifier bits and typed text into the codes the game works with, and polls
 * whether certain keys are down. A key event is matched by its layout symbol first and then by its
 * physical key, with the regular runs computed and the rest looked up in a table. The held-key
 * poll goes the other way, from a virtual key back to a scan code, and asks SDL for its state.
 * Nothing is kept between calls, and a key code of 0 means no key.
 */
#include "platform/keyboard.h"

#include "platform/text.h"

#include <SDL.h>

namespace wx {

namespace {

// One scan code and its virtual key. Several scan codes may share a virtual key, as Return and
// keypad Enter share 13, so ScanTable is searched by scan code only.
struct ScanMapping {
    SDL_Scancode Scan;
    int32_t VirtualKey;
};

// Keys the settings files can name, by physical key. Letters and digits are here too, for the keys whose
// layout symbol is neither (a Cyrillic letter, an AZERTY digit row without Shift).
constexpr ScanMapping ScanTable[] = {
    {SDL_SCANCODE_RETURN, 13},
    {SDL_SCANCODE_ESCAPE, 27},
    {SDL_SCANCODE_BACKSPACE, 8},
    {SDL_SCANCODE_TAB, 9},
    {SDL_SCANCODE_SPACE, 32},
    {SDL_SCANCODE_MINUS, 189},
    {SDL_SCANCODE_EQUALS, 187},
    {SDL_SCANCODE_LEFTBRACKET, 219},
    {SDL_SCANCODE_RIGHTBRACKET, 221},
    {SDL_SCANCODE_BACKSLASH, 220},
    {SDL_SCANCODE_NONUSHASH, 220},
    {SDL_SCANCODE_SEMICOLON, 186},
    {SDL_SCANCODE_APOSTROPHE, 222},
    {SDL_SCANCODE_GRAVE, 192},
    {SDL_SCANCODE_COMMA, 188},
    {SDL_SCANCODE_PERIOD, 190},
    {SDL_SCANCODE_SLASH, 191},
    {SDL_SCANCODE_CAPSLOCK, 20},
    {SDL_SCANCODE_PRINTSCREEN, 44},
    {SDL_SCANCODE_SCROLLLOCK, 145},
    {SDL_SCANCODE_PAUSE, 19},
    {SDL_SCANCODE_INSERT, 45},
    {SDL_SCANCODE_HOME, 36},
    {SDL_SCANCODE_PAGEUP, 33},
    {SDL_SCANCODE_DELETE, 46},
    {SDL_SCANCODE_END, 35},
    {SDL_SCANCODE_PAGEDOWN, 34},
    {SDL_SCANCODE_RIGHT, 39},
    {SDL_SCANCODE_LEFT, 37},
    {SDL_SCANCODE_DOWN, 40},
    {SDL_SCANCODE_UP, 38},
    {SDL_SCANCODE_NUMLOCKCLEAR, 144},
    {SDL_SCANCODE_KP_DIVIDE, 111},
    {SDL_SCANCODE_KP_MULTIPLY, 106},
    {SDL_SCANCODE_KP_MINUS, 109},
    {SDL_SCANCODE_KP_PLUS, 107},
    {SDL_SCANCODE_KP_ENTER, 13},
    {SDL_SCANCODE_KP_0, 96},
    {SDL_SCANCODE_KP_1, 97},
    {SDL_SCANCODE_KP_2, 98},
    {SDL_SCANCODE_KP_3, 99},
    {SDL_SCANCODE_KP_4, 100},
    {SDL_SCANCODE_KP_5, 101},
    {SDL_SCANCODE_KP_6, 102},
    {SDL_SCANCODE_KP_7, 103},
    {SDL_SCANCODE_KP_8, 104},
    {SDL_SCANCODE_KP_9, 105},
    {SDL_SCANCODE_KP_PERIOD, 110},
    {SDL_SCANCODE_NONUSBACKSLASH, 226},
    {SDL_SCANCODE_APPLICATION, 93},
    {SDL_SCANCODE_LCTRL, VkControl},
    {SDL_SCANCODE_RCTRL, VkControl},
    {SDL_SCANCODE_LSHIFT, VkShift},
    {SDL_SCANCODE_RSHIFT, VkShift},
    {SDL_SCANCODE_LALT, VkAlt},
    {SDL_SCANCODE_RALT, VkAlt},
    {SDL_SCANCODE_LGUI, 91},
    {SDL_SCANCODE_RGUI, 92},
};

// Each scan code and each virtual key occurs once here, so VirtualKeyHeld can search the table
// backwards.
constexpr ScanMapping SidedTable[] = {
    {SDL_SCANCODE_LSHIFT, VkLeftShift},   {SDL_SCANCODE_RSHIFT, VkRightShift}, {SDL_SCANCODE_LCTRL, VkLeftControl},
    {SDL_SCANCODE_RCTRL, VkRightControl}, {SDL_SCANCODE_LALT, VkLeftAlt},      {SDL_SCANCODE_RALT, VkRightAlt},
};

// F1 to F12 and F13 to F24 are two runs of scan codes but one run of virtual keys.
int32_t FunctionKeyOf(int32_t scan) {
    if (scan >= SDL_SCANCODE_F1 && scan <= SDL_SCANCODE_F12) {
        return VkF1 + (scan - SDL_SCANCODE_F1);
    }
    if (scan >= SDL_SCANCODE_F13 && scan <= SDL_SCANCODE_F24) {
        // F13 gives 112 + 12 = 124 and F24 gives 135.
        return VkF1 + 12 + (scan - SDL_SCANCODE_F13);
    }
    return 0;
}

int32_t LetterOrDigitByScan(int32_t scan) {
    if (scan >= SDL_SCANCODE_A && scan <= SDL_SCANCODE_Z) {
        return 'A' + (scan - SDL_SCANCODE_A);
    }
    // SDL numbers the digit row 1 to 9 and then 0, so 0 cannot be part of this run.
    if (scan >= SDL_SCANCODE_1 && scan <= SDL_SCANCODE_9) {
        return '1' + (scan - SDL_SCANCODE_1);
    }
    if (scan == SDL_SCANCODE_0) {
        return '0';
    }
    return 0;
}

} // namespace

int32_t VirtualKeyOf(int32_t sdlKeyCode, int32_t sdlScanCode) {
    // The symbol decides before the position: on an AZERTY layout the key at the US Q position
    // reports SDLK_a and gives 65, not 81. Keypad digits have key codes and scan codes of their
    // own, so they miss the letter and digit ranges and reach the table, where keypad 1 gives 97
    // and not 49.
    if (sdlKeyCode >= SDLK_a && sdlKeyCode <= SDLK_z) {
        return 'A' + (sdlKeyCode - SDLK_a);
    }
    if (sdlKeyCode >= SDLK_0 && sdlKeyCode <= SDLK_9) {
        return '0' + (sdlKeyCode - SDLK_0);
    }
    if (const int32_t key = LetterOrDigitByScan(sdlScanCode); key != 0) {
        return key;
    }
    if (const int32_t key = FunctionKeyOf(sdlScanCode); key != 0) {
        return key;
    }
    for (const ScanMapping& mapping : ScanTable) {
        if (mapping.Scan == sdlScanCode) {
            return mapping.VirtualKey;
        }
    }
    return 0;
}

int32_t SidedVirtualKeyOf(int32_t sdlScanCode) {
    for (const ScanMapping& mapping : SidedTable) {
        if (mapping.Scan == sdlScanCode) {
            return mapping.VirtualKey;
        }
    }
    return 0;
}

bool VirtualKeyHeld(int32_t virtualKey) {
    SDL_Scancode scan = SDL_SCANCODE_UNKNOWN;
    switch (virtualKey) {
    case VkTab:
        scan = SDL_SCANCODE_TAB;
        break;
    case VkCapsLock:
        scan = SDL_SCANCODE_CAPSLOCK;
        break;
    // The generic codes 16 to 18 are not in SidedTable, so they leave scan unknown and the answer
    // is false.
    default:
        for (const ScanMapping& mapping : SidedTable) {
            if (mapping.VirtualKey == virtualKey) {
                scan = mapping.Scan;
            }
        }
        break;
    }
    if (scan == SDL_SCANCODE_UNKNOWN) {
        return false;
    }
    int count = 0;
    // The array belongs to SDL and must not be freed. It changes as events are pumped, so a poll
    // without pumping sees the old state.
    const Uint8* state = SDL_GetKeyboardState(&count);
    return state != nullptr && static_cast<int>(scan) < count && state[scan] != 0;
}

uint32_t KeyModifiersOf(uint16_t sdlModifiers) {
    uint32_t flags = 0;
    // Each mask covers the left and the right key, so either one sets the flag, and lock keys are
    // ignored. Left Shift with right Ctrl gives 1 | 4 = 5.
    if ((sdlModifiers & KMOD_SHIFT) != 0) {
        flags |= KeyModShift;
    }
    if ((sdlModifiers & KMOD_ALT) != 0) {
        flags |= KeyModAlt;
    }
    if ((sdlModifiers & KMOD_CTRL) != 0) {
        flags |= KeyModCtrl;
    }
    return flags;
}

std::u16string TypedTextOf(std::string_view utf8) {
    return Utf8ToUtf16(utf8);
}

} // namespace wx
