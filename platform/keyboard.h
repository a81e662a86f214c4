#pragma once
// Keyboard events in the key codes the settings files store: the Windows virtual-key codes 0 to 255.
//
// Letters and digits are mapped by their SDL key code, the symbol the layout gives the key, so that a
// binding to "Q" means the key labelled Q on any Latin layout. Every other key, and a letter or digit key
// whose symbol is neither, is mapped by its scan code, the physical key. The Shift, Ctrl and Alt keys
// arrive as the generic codes 16, 17 and 18; their left and right codes 160 to 165 come from the held-key
// poll, as the key tables bring the modifiers in line with the hardware once per step.

#include <cstdint>
#include <string>
#include <string_view>

namespace wx {

// Virtual-key codes the input handlers and the key tables name.
enum TVirtualKey : int32_t {
    VkBackspace = 8,
    VkTab = 9,
    VkReturn = 13,
    VkShift = 16,
    VkControl = 17,
    VkAlt = 18,
    VkCapsLock = 20,
    VkEscape = 27,
    VkSpace = 32,
    VkLeft = 37,
    VkUp = 38,
    VkRight = 39,
    VkDown = 40,
    VkDelete = 46,
    VkF1 = 112,
    VkF2 = 113,
    VkF3 = 114,
    VkF4 = 115,
    VkF5 = 116,
    VkLeftShift = 160,
    VkRightShift = 161,
    VkLeftControl = 162,
    VkRightControl = 163,
    VkLeftAlt = 164,
    VkRightAlt = 165,
};

// The virtual-key code of a key event (SDL key code and scan code); 0 for a key that has none.
int32_t VirtualKeyOf(int32_t sdlKeyCode, int32_t sdlScanCode);
// The sided code (160 to 165) of a Shift, Ctrl or Alt scan code; 0 for every other key.
int32_t SidedVirtualKeyOf(int32_t sdlScanCode);
// Whether the key of a virtual-key code is physically held now, as the window system last reported it.
// Answers for Tab, Caps Lock and the sided Shift, Ctrl and Alt codes; false for every other code and
// while no window has the keyboard.
bool VirtualKeyHeld(int32_t virtualKey);

// The Shift, Alt and Ctrl keys of an event's SDL modifier bits.
enum TKeyModifier : uint32_t {
    KeyModShift = 1u,
    KeyModAlt = 2u,
    KeyModCtrl = 4u,
};
uint32_t KeyModifiersOf(uint16_t sdlModifiers);

// Typed text of a text event (UTF-8) as the UTF-16 code units the game types, one by one.
std::u16string TypedTextOf(std::string_view utf8);

} // namespace wx
