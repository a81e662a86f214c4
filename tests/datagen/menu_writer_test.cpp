/*
 * Builds small menus in memory, serialises them with MenuFileBytes and reads single values back at
 * computed offsets. FullPage supplies a page with its optional parts switched on, and the offset
 * constants describe that page behind a two-letter header. The other tests derive their offsets
 * from these constants by subtracting what their menu leaves out. Each test asserts the total size
 * before it reads, as the reading helpers do no bounds check.
 */
#include "datagen/menu_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace wx::datagen {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies the bytes because fields in the file are packed and often not aligned for a direct read.
// The value comes out in the machine's byte order, so the tests expect a little-endian host.
int32_t Int32At(const Bytes& bytes, size_t offset) {
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}

float SingleAt(const Bytes& bytes, size_t offset) {
    float value = 0.0f;
    std::memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}

// A page of type 7 with one button "ok" carrying a rectangle, neighbours, a tab link and one knob layer.
MenuPageRecord FullPage() {
    // HasRect is not set here: the first test finds the rectangle's marker 222 all the same, so
    // the writer's record must have it on by default.
    MenuLayerRecord layer;
    layer.Color = 0x80102030u;
    layer.FocusColors = true;
    layer.HasKnobPath = true;
    layer.KnobStart = {-5.0f, 1.0f};
    layer.KnobEnd = {5.0f, 2.0f};
    MenuButtonRecord button;
    button.Name = "ok";
    button.TargetPage = 4;
    button.Transition = 2;
    button.Selectable = true;
    button.Left = -10.0f;
    button.Top = -3.0f;
    button.Right = 10.0f;
    button.Bottom = 3.0f;
    button.HasNeighbours = true;
    button.NeighbourLeft = 41;
    button.NeighbourDown = 44;
    button.HasTabNext = true;
    button.TabNext = 45;
    button.AnchorRow = 2;
    button.Layers = {layer};
    MenuPageRecord page;
    page.PageType = 7;
    page.Width = 1024.0f;
    page.Height = 768.0f;
    page.Buttons = {button};
    return page;
}

// Offsets in a file with the letters "ab": 4 + 2 letter bytes and 28 reserved bytes come before the
// page count, the page record starts behind it.
constexpr size_t PageCountAt = 34;
constexpr size_t PageAt = 38;
// A page's fixed part takes 36 bytes and ends with the button count at +32, so the first button
// starts at 38 + 36 = 74.
constexpr size_t ButtonAt = PageAt + 36;
// The 6 bytes are the name "ok" with its 4-byte length. Together with the next 12 and 8 bytes this
// gives 74 + 26 = 100, where the selectable flag stands.
constexpr size_t AfterPositionAt = ButtonAt + 6 + 12 + 8;
// The 56 bytes hold for a button with rectangle, neighbours and tab link; each part left out moves
// the layer forward.
constexpr size_t LayerAt = AfterPositionAt + 56;
constexpr size_t FullPageSize = 242;

TEST(MenuFileBytes, WritesEveryFieldOfAPageButtonAndLayerAtItsPlace) {
    MenuFile menu;
    menu.LayerLetters = "ab";
    menu.Layers = {{FullPage()}};
    const Bytes bytes = MenuFileBytes(menu);

    // The page appears twice, once for each letter, although one layer was given: 38 + 2 * 242 +
    // 32 = 554 bytes, the last 32 following the pages.
    ASSERT_EQ(bytes.size(), PageAt + 2 * FullPageSize + 32);
    EXPECT_EQ(Int32At(bytes, 0), 2);
    EXPECT_EQ(bytes[4], 'a');
    EXPECT_EQ(Int32At(bytes, PageCountAt), 1);
    EXPECT_EQ(Int32At(bytes, PageAt), 7);
    EXPECT_EQ(Int32At(bytes, PageAt + 4), 0) << "no background";
    EXPECT_EQ(SingleAt(bytes, PageAt + 12), 768.0f);
    EXPECT_EQ(Int32At(bytes, PageAt + 32), 1) << "button count behind 16 reserved bytes";

    EXPECT_EQ(Int32At(bytes, ButtonAt), 2);
    EXPECT_EQ(Int32At(bytes, ButtonAt + 6), 4) << "target page";
    EXPECT_EQ(Int32At(bytes, ButtonAt + 10), 2) << "transition";
    EXPECT_EQ(bytes[AfterPositionAt], 1) << "selectable";
    EXPECT_EQ(bytes[AfterPositionAt + 1], 222);
    EXPECT_EQ(SingleAt(bytes, AfterPositionAt + 2), -10.0f);
    EXPECT_EQ(SingleAt(bytes, AfterPositionAt + 14), 3.0f);
    EXPECT_EQ(bytes[AfterPositionAt + 26], 111) << "neighbour marker behind the list fields";
    EXPECT_EQ(Int32At(bytes, AfterPositionAt + 27), 41);
    EXPECT_EQ(Int32At(bytes, AfterPositionAt + 39), 44);
    EXPECT_EQ(bytes[AfterPositionAt + 44], 111) << "tab marker behind particles on top";
    EXPECT_EQ(Int32At(bytes, AfterPositionAt + 45), 45);
    EXPECT_EQ(Int32At(bytes, AfterPositionAt + 52), 1) << "layer count behind 3 reserved bytes";

    EXPECT_EQ(SingleAt(bytes, LayerAt + 4), 1.0f) << "scale x";
    // The colour 0x80102030 has alpha in its top byte but is stored as 10 20 30 80. Writing the
    // integer as it stands in little-endian order would give 30 20 10 80 instead.
    const Bytes colour(bytes.begin() + LayerAt + 20, bytes.begin() + LayerAt + 24);
    EXPECT_EQ(colour, (Bytes{0x10, 0x20, 0x30, 0x80})) << "red, green, blue, alpha";
    EXPECT_EQ(bytes[LayerAt + 62], 0) << "a caption with focus colours stores no-focus-colours 0";
    EXPECT_EQ(bytes[LayerAt + 65], 1) << "knob path present";
    EXPECT_EQ(SingleAt(bytes, LayerAt + 66), -5.0f);
    EXPECT_EQ(SingleAt(bytes, LayerAt + 78), 2.0f);
    EXPECT_EQ(Int32At(bytes, LayerAt + 92), 2) << "anchor row behind the layer's 8 reserved bytes";
    EXPECT_EQ(Int32At(bytes, PageAt + FullPageSize), 7) << "layer b copies layer a";
}

TEST(MenuFileBytes, LeavesOutWhatNoMarkerAnnouncesAndInvertsTheFocusColourFlag) {
    MenuPageRecord page = FullPage();
    MenuButtonRecord& button = page.Buttons[0];
    button.HasRect = false;
    button.HasNeighbours = false;
    button.HasTabNext = false;
    button.Layers[0].HasKnobPath = false;
    button.Layers[0].FocusColors = false;
    MenuFile menu;
    menu.LayerLetters = "a";
    menu.Layers = {{page}};
    const Bytes bytes = MenuFileBytes(menu);

    // One letter instead of two shortens the header by a byte, so each offset behind it is one
    // less.
    const size_t pageAt = PageAt - 1;
    const size_t afterPosition = AfterPositionAt - 1;
    // Rectangle, neighbours and knob path take 16 bytes each and the tab link 4, leaving a page of
    // 242 - 52 = 190 bytes. The marker bytes themselves remain, with another value.
    ASSERT_EQ(bytes.size(), pageAt + FullPageSize - 16 - 16 - 4 - 16 + 32);
    EXPECT_NE(bytes[afterPosition + 1], 222);
    EXPECT_EQ(bytes[afterPosition + 2], 0) << "escape button follows the marker";
    // Without the rectangle the neighbour marker moves from 26 to 10, and without the neighbours
    // as well the tab marker moves from 44 to 12.
    EXPECT_NE(bytes[afterPosition + 10], 111);
    EXPECT_NE(bytes[afterPosition + 12], 111);
    EXPECT_EQ(Int32At(bytes, afterPosition + 16), 1) << "layer count";
    // 56 less the 36 bytes of rectangle, neighbours and tab link.
    const size_t layer = afterPosition + 20;
    EXPECT_EQ(bytes[layer + 62], 1);
    EXPECT_EQ(bytes[layer + 65], 0);
}

TEST(MenuFileBytes, AnEmptyLetterStringWritesNineLayersFilledFromTheFirst) {
    MenuPageRecord english = FullPage();
    MenuPageRecord other = FullPage();
    other.PageType = 9;
    MenuFile menu;
    menu.Layers = {{english, english}, {other}};
    const Bytes bytes = MenuFileBytes(menu);

    // An empty letter string still writes its 4-byte length, so the page count is at 32 and the
    // first page at 36.
    const size_t pagesAt = 4 + 28 + 4;
    ASSERT_EQ(bytes.size(), pagesAt + 9 * 2 * FullPageSize + 32);
    EXPECT_EQ(Int32At(bytes, 32), 2);
    // The second layer has its own page of type 9 but lacks a second page, which is taken from the
    // first layer. The third layer was not given at all, so both its pages come from there.
    const std::vector<int32_t> expectedTypes = {7, 7, 9, 7, 7, 7};
    for (size_t i = 0; i < expectedTypes.size(); ++i) {
        EXPECT_EQ(Int32At(bytes, pagesAt + i * FullPageSize), expectedTypes[i]) << "page record " << i;
    }
}

} // namespace
} // namespace wx::datagen
