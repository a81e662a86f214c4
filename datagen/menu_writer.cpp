#include "datagen/menu_writer.h"

#include "datagen/typed_writer.h"

namespace wx::datagen {

namespace {

// The game reads the layer letters' count as the number of language layers; an empty string means these.
constexpr std::string_view DefaultLayerLetters = "edcsrpafi";

// A rectangle and the neighbour and tab links are each announced by a marker byte; any other value leaves
// them out.
constexpr uint8_t RectMarker = 222;
constexpr uint8_t LinkMarker = 111;
constexpr uint8_t NoMarker = 0;

void Point(TypedWriter& out, const MenuPoint& point) {
    out.Single(point.X).Single(point.Y);
}

void Layer(TypedWriter& out, const MenuLayerRecord& layer) {
    out.String(layer.Texture);
    Point(out, layer.Scale);
    Point(out, layer.Position);
    out.Color(layer.Color);
    out.Int32(layer.Align);
    out.WideString(layer.Caption);
    out.Single(layer.CaptionScale);
    Point(out, layer.CaptionPos);
    out.Int32(layer.CaptionAlign);
    out.Color(layer.CaptionColor1).Color(layer.CaptionColor2).Color(layer.CaptionColor3);
    out.Bool(layer.NormalState);
    out.Bool(layer.WordWrap);
    // The file stores "no focus colours": 0 is a caption that takes the highlight colours.
    out.Byte(layer.FocusColors ? 0 : 1);
    out.Bool(layer.ProgressFill);
    out.Bool(layer.SliderKnob);
    out.Bool(layer.HasKnobPath);
    if (layer.HasKnobPath) {
        Point(out, layer.KnobStart);
        Point(out, layer.KnobEnd);
    }
    out.Bool(layer.AlwaysShown);
    out.Bool(layer.Shadow);
    out.Zeros(8);
}

void Button(TypedWriter& out, const MenuButtonRecord& button) {
    out.String(button.Name);
    out.Int32(button.TargetPage);
    out.Int32(button.Transition);
    out.Int32(button.Id);
    Point(out, button.Position);
    out.Bool(button.Selectable);
    out.Byte(button.HasRect ? RectMarker : NoMarker);
    if (button.HasRect) {
        out.Single(button.Left).Single(button.Top).Single(button.Right).Single(button.Bottom);
    }
    out.Bool(button.EscapeButton);
    out.Bool(button.DefaultFocus);
    out.Bool(button.IsList);
    out.Int32(button.VisibleRows);
    out.Bool(button.CyclicList);
    out.Byte(button.HasNeighbours ? LinkMarker : NoMarker);
    if (button.HasNeighbours) {
        out.Int32(button.NeighbourLeft)
            .Int32(button.NeighbourRight)
            .Int32(button.NeighbourUp)
            .Int32(button.NeighbourDown);
    }
    out.Bool(button.ParticlesOnTop);
    out.Byte(button.HasTabNext ? LinkMarker : NoMarker);
    if (button.HasTabNext) {
        out.Int32(button.TabNext);
    }
    out.Zeros(3);
    out.Int32(static_cast<int32_t>(button.Layers.size()));
    for (const MenuLayerRecord& layer : button.Layers) {
        Layer(out, layer);
    }
    out.Int32(button.AnchorRow);
    out.WideString(button.Hint);
    out.Zeros(8);
}

void Page(TypedWriter& out, const MenuPageRecord& page) {
    out.Int32(page.PageType);
    out.String(page.Background);
    out.Single(page.Width).Single(page.Height);
    out.Zeros(16);
    out.Int32(static_cast<int32_t>(page.Buttons.size()));
    for (const MenuButtonRecord& button : page.Buttons) {
        Button(out, button);
    }
    out.Zeros(16);
}

} // namespace

std::vector<uint8_t> MenuFileBytes(const MenuFile& menu) {
    const size_t layerCount = menu.LayerLetters.empty() ? DefaultLayerLetters.size() : menu.LayerLetters.size();
    static const std::vector<MenuPageRecord> noPages;
    const std::vector<MenuPageRecord>& first = menu.Layers.empty() ? noPages : menu.Layers.front();
    const size_t pageCount = first.size();

    TypedWriter out;
    out.String(menu.LayerLetters);
    out.Zeros(28);
    out.Int32(static_cast<int32_t>(pageCount));
    // Every layer holds the same screens in the same order: the reader pairs page i of each layer with
    // page i of layer 0, so a short or missing layer is filled from layer 0.
    for (size_t l = 0; l < layerCount; ++l) {
        const std::vector<MenuPageRecord>& pages = l < menu.Layers.size() ? menu.Layers[l] : first;
        for (size_t p = 0; p < pageCount; ++p) {
            Page(out, p < pages.size() ? pages[p] : first[p]);
        }
    }
    out.Zeros(32);
    return out.Take();
}

} // namespace wx::datagen
