#pragma once
// The writer of the menu file "Objects\WX_Menu.mnu": every page of the game's menu once per language
// layer, each page with its buttons and each button with its drawn layers.

#include <cstdint>
#include <string>
#include <vector>

namespace wx::datagen {

struct MenuPoint {
    float X = 0.0f;
    float Y = 0.0f;
};

struct MenuLayerRecord {
    // Below the textures folder; empty: none.
    std::string Texture;
    MenuPoint Scale{1.0f, 1.0f};
    MenuPoint Position;
    // Packed alpha << 24 | red << 16 | green << 8 | blue, written as a stream colour.
    uint32_t Color = 0xFFFFFFFFu;
    int32_t Align = 0;
    std::u16string Caption;
    float CaptionScale = 1.0f;
    MenuPoint CaptionPos;
    int32_t CaptionAlign = 0;
    uint32_t CaptionColor1 = 0xFFFFFFFFu;
    uint32_t CaptionColor2 = 0xFFFFFFFFu;
    uint32_t CaptionColor3 = 0xFFFFFFFFu;
    bool NormalState = false;
    bool WordWrap = false;
    // Written as the file's "no focus colours" byte.
    bool FocusColors = true;
    bool ProgressFill = false;
    bool SliderKnob = false;
    // With HasKnobPath the knob start and end are written.
    bool HasKnobPath = false;
    MenuPoint KnobStart;
    MenuPoint KnobEnd;
    bool AlwaysShown = false;
    bool Shadow = false;
};

struct MenuButtonRecord {
    std::string Name;
    int32_t TargetPage = 0;
    int32_t Transition = 0;
    // 0: the game assigns one.
    int32_t Id = 0;
    MenuPoint Position;
    bool Selectable = false;
    // With HasRect the rectangle follows its marker byte 222 (left, top, right, bottom); else another
    // marker value is written and no rectangle.
    bool HasRect = true;
    float Left = 0.0f;
    float Top = 0.0f;
    float Right = 0.0f;
    float Bottom = 0.0f;
    bool EscapeButton = false;
    bool DefaultFocus = false;
    bool IsList = false;
    // 0 reads as 5.
    int32_t VisibleRows = 0;
    bool CyclicList = false;
    // With HasNeighbours the four ids follow their marker byte 111.
    bool HasNeighbours = false;
    int32_t NeighbourLeft = 0;
    int32_t NeighbourRight = 0;
    int32_t NeighbourUp = 0;
    int32_t NeighbourDown = 0;
    bool ParticlesOnTop = false;
    // With HasTabNext the id follows its marker byte 111.
    bool HasTabNext = false;
    int32_t TabNext = 0;
    std::vector<MenuLayerRecord> Layers;
    int32_t AnchorRow = 0;
    std::u16string Hint;
};

struct MenuPageRecord {
    int32_t PageType = 0;
    // Below the textures folder; empty: none.
    std::string Background;
    float Width = 0.0f;
    float Height = 0.0f;
    std::vector<MenuButtonRecord> Buttons;
};

struct MenuFile {
    // One letter per language layer; empty reads as "edcsrpafi" (nine layers).
    std::string LayerLetters;
    // Layers[l] holds the pages of layer l, every layer with the same count; a layer missing from the
    // vector is written as a copy of layer 0.
    std::vector<std::vector<MenuPageRecord>> Layers;
};

// The bytes of the file. The page count is that of layer 0; a further layer with another count is cut or
// padded with copies of layer 0's pages.
std::vector<uint8_t> MenuFileBytes(const MenuFile& menu);

} // namespace wx::datagen
