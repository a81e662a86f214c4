#pragma once
// The pictures of the demo menu: the page panel, the button panel and its focus rim, the text field, list
// rows, check box and tick, slider groove, fill and knob, speed pips, arrows and face frames; the menu's
// tooltip box and list arrows of the interface table; the check mark of a completed challenge, the four
// cups of the results page and the pause menu's play and pause icons.
//
// They are drawn as clean shapes with soft edges, every one with alpha and power-of-two sides.

#include "datagen/picture_writers.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wx::datagen {

// The names the menu's own look uses, below the textures folder, with the sizes the look scales them by.
struct MenuTextureSize {
    int32_t Width;
    int32_t Height;
};
inline constexpr const char* MenuPageTexture = "TourMenu\\menu_page.png";
inline constexpr MenuTextureSize MenuPageSize{512, 512};
inline constexpr const char* MenuButtonTexture = "TourMenu\\menu_button.png";
inline constexpr const char* MenuButtonFocusTexture = "TourMenu\\menu_button-on.png";
inline constexpr MenuTextureSize MenuButtonSize{256, 64};
inline constexpr const char* MenuFieldTexture = "TourMenu\\menu_field.png";
inline constexpr MenuTextureSize MenuFieldSize{256, 64};
inline constexpr const char* MenuListRowTexture = "TourMenu\\menu_list-row.png";
inline constexpr MenuTextureSize MenuListRowSize{256, 32};
inline constexpr const char* MenuCheckBoxTexture = "TourMenu\\menu_checkbox.png";
inline constexpr const char* MenuTickTexture = "TourMenu\\menu_tick.png";
inline constexpr const char* MenuTickFocusTexture = "TourMenu\\menu_tick-on.png";
inline constexpr MenuTextureSize MenuCheckBoxSize{32, 32};
inline constexpr const char* MenuSliderGrooveTexture = "TourMenu\\menu_slider-groove.png";
inline constexpr const char* MenuSliderFillTexture = "TourMenu\\menu_slider-fill.png";
inline constexpr MenuTextureSize MenuSliderTrackSize{256, 16};
inline constexpr const char* MenuSliderKnobTexture = "TourMenu\\menu_slider-knob.png";
inline constexpr const char* MenuSliderKnobFocusTexture = "TourMenu\\menu_slider-knob-on.png";
inline constexpr MenuTextureSize MenuKnobSize{32, 32};
inline constexpr const char* MenuPipTexture = "TourMenu\\menu_pip.png";
inline constexpr const char* MenuPipFilledTexture = "TourMenu\\menu_pip-full.png";
inline constexpr MenuTextureSize MenuPipSize{32, 32};
inline constexpr const char* MenuArrowLeftTexture = "TourMenu\\menu_arrow-left.png";
inline constexpr const char* MenuArrowLeftFocusTexture = "TourMenu\\menu_arrow-left-on.png";
inline constexpr const char* MenuArrowRightTexture = "TourMenu\\menu_arrow-right.png";
inline constexpr const char* MenuArrowRightFocusTexture = "TourMenu\\menu_arrow-right-on.png";
inline constexpr MenuTextureSize MenuArrowSize{32, 32};
inline constexpr const char* MenuFaceFrameTexture = "TourMenu\\menu_face.png";
inline constexpr const char* MenuFaceFrameFocusTexture = "TourMenu\\menu_face-on.png";
inline constexpr MenuTextureSize MenuFaceFrameSize{64, 64};

// Names the game itself asks for: the tooltip box and the arrows of cyclic lists (interface table), the
// check mark of a completed challenge, the cups by rank and the pause menu's icons.
inline constexpr const char* MenuHintBoxTexture = "TourMenu\\Hint.png";
inline constexpr const char* MenuListArrowUpTexture = "TourMenu\\arrow1_Up.png";
inline constexpr const char* MenuListArrowDownTexture = "TourMenu\\arrow1_Down.png";
inline constexpr const char* MenuCheckMarkTexture = "TourMenu\\check_mark-gold.png";
inline constexpr MenuTextureSize MenuCheckMarkSize{32, 32};
inline constexpr const char* MenuCupGoldTexture = "TourMenu\\pohar_gold-large.png";
inline constexpr const char* MenuCupSilverTexture = "TourMenu\\pohar_silver-large.png";
inline constexpr const char* MenuCupBronzeTexture = "TourMenu\\pohar_bronze-large.png";
inline constexpr const char* MenuCupNoneTexture = "TourMenu\\pohar_none-large.png";
inline constexpr MenuTextureSize MenuCupSize{128, 128};
inline constexpr const char* MenuContinueTexture = "TourMenu\\icoPlayContinue.png";
inline constexpr const char* MenuContinueFocusTexture = "TourMenu\\icoPlayContinueOn.png";
inline constexpr const char* MenuPauseTexture = "TourMenu\\icoPlayPause.png";
inline constexpr const char* MenuPauseFocusTexture = "TourMenu\\icoPlayPauseOn.png";
inline constexpr MenuTextureSize MenuIconSize{64, 64};

// Every name above, each once.
std::vector<std::string> DemoMenuPictureNames();

// The drawing of a menu picture's name; nothing for any other name.
std::optional<PictureData> DrawMenuTexture(const std::string& name);

} // namespace wx::datagen
