// What the menu puts on screen, drawn through the level's sprite operations and font on a recording device
// that keeps every quad: menu space on screens of every size, which layers a button shows, the click flash,
// the rows of an open list, a slider's fill and knob, captions, the pages drawn under others, the results
// table, the tooltip, the page transitions and the focus particles, and the menu over a level's frame.

#include "game/menu.h"

#include "core/declars.h"
#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "core/texts.h"
#include "datagen/archive_writer.h"
#include "datagen/demo_textures.h"
#include "datagen/menu_writer.h"
#include "datagen/picture_writers.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "media/mdx.h"
#include "media/tex_lib.h"
#include "media/wob_font.h"
#include "platform/gfx.h"
#include "support/temp_folder.h"
#include "world/particle_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

using datagen::MenuButtonRecord;
using datagen::MenuFile;
using datagen::MenuLayerRecord;
using datagen::MenuPageRecord;

// A recording device that keeps, for every draw, its texture, colour operation, blend factors and vertices
// (moved by the world matrix into screen units).
class TMenuCapture final : public RecordingDevice {
public:
    // A vertex as the tests see it. Colour and texture coordinates stay 0 when the buffer's format
    // has none.
    struct TVertex {
        float X = 0.0f;
        float Y = 0.0f;
        uint32_t Colour = 0;
        float U = 0.0f;
        float V = 0.0f;
    };
    struct TDraw {
        // The state is copied at the time of the draw, because the device's current state moves on
        // with the next one.
        const GfxTexture* Texture = nullptr;
        GfxTextureOp ColourOp = GfxTextureOp::Modulate;
        GfxBlend Source = GfxBlend::One;
        GfxBlend Destination = GfxBlend::Zero;
        std::vector<TVertex> Vertices;

        // Takes vertices 0 and 2 as opposite corners of the quad, and the smaller of the two so
        // that a mirrored quad still gives its left edge. A draw without vertices gives 0; one
        // with vertices needs at least three.
        float Left() const { return Vertices.empty() ? 0.0f : std::min({Vertices[0].X, Vertices[2].X}); }
        float Top() const { return Vertices.empty() ? 0.0f : std::min({Vertices[0].Y, Vertices[2].Y}); }
        float Right() const { return Vertices.empty() ? 0.0f : std::max({Vertices[0].X, Vertices[2].X}); }
        float Bottom() const { return Vertices.empty() ? 0.0f : std::max({Vertices[0].Y, Vertices[2].Y}); }
    };

    std::vector<TDraw> Draws;

protected:
    bool Draw(const DrawCall& call) override {
        TDraw draw;
        draw.Texture = Current.Texture;
        draw.ColourOp = Current.Stage0.ColorOp;
        draw.Source = Current.SrcBlend;
        draw.Destination = Current.DestBlend;
        const GfxVertexBuffer* stream = Current.Stream;
        // Indexed draws and draws without a stream are recorded with their state but no vertices.
        // They still take their place in Draws, so the order and the number of draws stay true.
        if (stream != nullptr && !call.Indexed) {
            const uint32_t format = stream->Format();
            const uint32_t size = stream->VertexSize();
            const std::span<const uint8_t> bytes = stream->Contents();
            const GfxMatrix& world = Current.World;
            for (uint32_t v = call.StartVertex; v < call.StartVertex + call.Count; ++v) {
                const uint8_t* at = bytes.data() + static_cast<size_t>(v) * size;
                // The position's first two floats are enough for a flat menu. The bytes are copied
                // out rather than cast, so the vertex layout need not suit the alignment of a
                // float.
                std::array<float, 2> xy{};
                std::memcpy(xy.data(), at, sizeof(xy));
                TVertex vertex;
                // A row vector times the matrix, with the translation in row 3: an x of 68 under a
                // plain shift of 512 becomes 580. This lets the tests compare final screen places
                // whatever matrices were pushed.
                vertex.X = xy[0] * world.At(0, 0) + xy[1] * world.At(1, 0) + world.At(3, 0);
                vertex.Y = xy[0] * world.At(0, 1) + xy[1] * world.At(1, 1) + world.At(3, 1);
                // A negative offset means that the format lacks the field.
                if (const int32_t colour = GfxDiffuseOffset(format); colour >= 0) {
                    std::memcpy(&vertex.Colour, at + colour, sizeof(vertex.Colour));
                }
                if (const int32_t uv = GfxTexCoordOffset(format, 0); uv >= 0) {
                    std::memcpy(&vertex.U, at + uv, sizeof(float));
                    std::memcpy(&vertex.V, at + uv + sizeof(float), sizeof(float));
                }
                draw.Vertices.push_back(vertex);
            }
        }
        Draws.push_back(std::move(draw));
        return true;
    }
};

// A white picture of the size.
std::vector<uint8_t> Picture(int32_t width, int32_t height) {
    datagen::PictureData picture;
    picture.Width = width;
    picture.Height = height;
    picture.Channels = 4;
    // All bytes 255 means opaque white, four bytes a pixel: 64 x 32 takes 8192 of them.
    picture.Pixels.assign(static_cast<size_t>(width * height * 4), 255);
    return datagen::WritePngPicture(picture);
}

// A picture to be put into the test archive, under its name below the Textures folder.
struct TTextureFile {
    const char* Name;
    int32_t Width;
    int32_t Height;
};
// The expected coordinates in the tests follow from these sizes: Panel.png, 64 wide and centred,
// has its left edge 32 left of its button. A changed size changes the numbers there too.
const TTextureFile TextureFiles[] = {
    {"Menu\\Panel.png", 64, 32},     {"Menu\\PanelOn.png", 64, 32},
    {"Menu\\Row.png", 100, 20},      {"Menu\\Item0.png", 16, 16},
    {"Menu\\Item1.png", 32, 8},      {"Menu\\Bar.png", 128, 16},
    {"Menu\\Hair.png", 1, 8},        {"Menu\\Box.png", 32, 32},
    {"Menu\\Up.png", 8, 8},          {"Menu\\Down.png", 8, 4},
    {"Menu\\Back.png", 256, 128},    {"Menu\\Knob.png", 8, 8},
    {"Effects\\hvezda_4.png", 8, 8}, {"TourMenu\\gamescreen-levelname.png", 32, 16},
};

// The menu drawn on a 1024 x 768 back buffer over a level made on an archive of the demo font and the
// textures above; the tooltip box and the list arrows in their slots of the registry.
class MenuDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The steps below build on one another: the archive is written before it is opened, the
        // device stands before the texture registry that uses it, and the level comes last, when
        // the archive, the device and the registry are all in place. Globals that the tests change
        // are saved on the way for TearDown.
        ASSERT_FALSE(Folder.Path().empty());
        datagen::ArchiveWriter writer;
        ASSERT_TRUE(datagen::AddDemoFont(writer));
        for (const TTextureFile& file : TextureFiles) {
            ASSERT_TRUE(writer.AddFile(std::string("Textures\\") + file.Name, Picture(file.Width, file.Height)));
        }
        ASSERT_TRUE(writer.WriteTo((Folder.Path() / datagen::ArchiveFileName(1)).string()));
        Archives = std::make_unique<TMassFile>(Folder.Path().string() + "/");
        MassFile = Archives.get();
        auto device = std::make_unique<TMenuCapture>();
        // The plain pointer is taken before the device is handed over to MDX, which owns it from
        // then on.
        Device = device.get();
        MDX.SetDevice(std::move(device));
        ASSERT_EQ(MDX.CreateDevice(1024, 768, nullptr), MdxOk);
        SavedTexLib = TexLib;
        Textures = std::make_unique<TTexLib>(MDX, Archives->DataRoot());
        TexLib = Textures.get();
        Textures->UITextures[153] = Texture("Menu\\Box.png");
        Textures->UITextures[156] = Texture("Menu\\Up.png");
        Textures->UITextures[157] = Texture("Menu\\Down.png");
        SavedSettings = MatchSettings;
        // No match by default; the results test sets one of its own.
        MatchSettings = nullptr;
        SavedMouse = GameMouse;
        GameMouse = TGameMouse{};
        SavedText = LanguageTexts[12];
        // The text that captions and hints written as ~12 stand for, kept to two letters so that
        // glyphs are easy to count.
        LanguageTexts[12] = u"AB";
        TLevel::FrameHooks = {};
        Level = std::make_unique<TLevel>();
        // The font exists once the level has been made; the caption tests measure with it.
        ASSERT_NE(WobFont, nullptr);
    }

    void TearDown() override {
        // Taken down in the reverse order of SetUp: first the level that draws with the textures,
        // then the registry, then the device. TexLib is pointed back before the registry behind it
        // is destroyed.
        Level.reset();
        CurrentLevel = nullptr;
        TLevel::FrameHooks = {};
        TexLib = SavedTexLib;
        Textures.reset();
        // Destroys the recording device, so Device must not be used after this.
        MDX.SetDevice(nullptr);
        MassFile = nullptr;
        // Needed above all after the results test, which points MatchSettings at a variable on its
        // own stack.
        MatchSettings = SavedSettings;
        GameMouse = SavedMouse;
        LanguageTexts[12] = SavedText;
    }

    TMyTexture* Texture(const std::string& name) const { return TexLib->GetTexture(name); }

    // The file of one layer with the pages, read as the game reads it (the textures found in the registry),
    // shown on the page of the first type.
    void Load(const std::vector<MenuPageRecord>& pages) {
        MenuFile file;
        file.LayerLetters = "e";
        file.Layers = {pages};
        TMassFileStream stream("Objects\\WX_Menu.mnu", datagen::MenuFileBytes(file));
        ASSERT_TRUE(Menu.LoadFromStream(stream));
        // The first page becomes the current one, so there must be at least one and the order of
        // the list matters to a test.
        Menu.GoToPage(pages.front().PageType);
        ASSERT_NE(Menu.CurrentPage, nullptr);
        Menu.Visible = true;
    }

    const std::vector<TMenuCapture::TDraw>& DrawMenu() {
        // Starts a new recording each time. The result refers to the device's own list and changes
        // with the next drawing, so a test that compares two frames copies the first.
        Device->Draws.clear();
        Menu.Draw();
        return Device->Draws;
    }

    // The draws of the texture, in order.
    std::vector<TMenuCapture::TDraw> DrawsOf(const std::string& name) const {
        std::vector<TMenuCapture::TDraw> found;
        TMyTexture* texture = Texture(name);
        for (const TMenuCapture::TDraw& draw : Device->Draws) {
            // Compared by device texture, since that is all a recorded draw knows; the null checks
            // keep draws without a texture from matching a name that was not found.
            if (texture != nullptr && draw.Texture != nullptr && draw.Texture == texture->DeviceTexture()) {
                found.push_back(draw);
            }
        }
        return found;
    }

    // The glyph quads, in order: draws whose texture is one of the font's.
    std::vector<TMenuCapture::TDraw> GlyphDraws() const {
        std::vector<TMenuCapture::TDraw> found;
        for (const TMenuCapture::TDraw& draw : Device->Draws) {
            // A draw knows its texture but not its name, so the registry is searched for the entry
            // behind it, and the name's folder tells whether it belongs to the font.
            for (int32_t i = 0; i < TexLib->Count(); ++i) {
                const TMyTexture* texture = TexLib->GetItem(i);
                if (draw.Texture != nullptr && texture->DeviceTexture() == draw.Texture &&
                    texture->Name.rfind("FONT\\", 0) == 0) {
                    found.push_back(draw);
                    // One match is enough; going on could count the same quad twice.
                    break;
                }
            }
        }
        return found;
    }

    // Where a draw of the texture stands in the frame's draws; -1 when it is not drawn.
    int32_t IndexOfDraw(const std::string& name) const {
        TMyTexture* texture = Texture(name);
        for (size_t i = 0; i < Device->Draws.size(); ++i) {
            if (texture != nullptr && Device->Draws[i].Texture == texture->DeviceTexture()) {
                return static_cast<int32_t>(i);
            }
        }
        return -1;
    }

    // Declared before Archives and so destroyed after it: the folder outlives the archive object
    // opened on it.
    test::TempFolder Folder{"menu-draw"};
    std::unique_ptr<TMassFile> Archives;
    // Not owned; MDX holds the device until TearDown.
    TMenuCapture* Device = nullptr;
    std::unique_ptr<TTexLib> Textures;
    TTexLib* SavedTexLib = nullptr;
    TGameSettings* SavedSettings = nullptr;
    TGameMouse SavedMouse;
    std::u16string SavedText;
    std::unique_ptr<TLevel> Level;
    TWizMenu Menu;
};

// Screen units of a point of menu space on the 1024 x 768 screen.
constexpr float ScreenX(float x) {
    return x + 512.0f;
}
// The origin of menu space is the middle of the screen and y grows downwards, so -384 is the top
// edge.
constexpr float ScreenY(float y) {
    return y + 384.0f;
}

// Align 0 centres the picture on the layer's position, which is the button's own unless the layer
// is moved.
MenuLayerRecord TextureLayer(const std::string& texture, int32_t align = 0) {
    MenuLayerRecord layer;
    layer.Texture = texture;
    layer.Align = align;
    return layer;
}

MenuButtonRecord Button(const std::string& name, float x, float y, std::vector<MenuLayerRecord> layers) {
    MenuButtonRecord button;
    button.Name = name;
    button.Position = {x, y};
    button.Selectable = true;
    // The rectangle is relative to the position: 64 x 32 around it, the size of Panel.png. It is
    // used for hits and for wrapping text, not for the size of the pictures.
    button.Left = -32.0f;
    button.Top = -16.0f;
    button.Right = 32.0f;
    button.Bottom = 16.0f;
    button.Layers = std::move(layers);
    return button;
}

MenuPageRecord Page(int32_t type, std::vector<MenuButtonRecord> buttons) {
    MenuPageRecord page;
    page.PageType = type;
    page.Buttons = std::move(buttons);
    return page;
}

TEST_F(MenuDrawTest, MenuSpaceCoversTheScreenAndSmallScreensAreScaledUpTo800By600) {
    struct Case {
        int32_t Width, Height;
        bool Small;
        int32_t ViewWidth, ViewHeight, FullWidth, FullHeight;
    };
    // The view is the screen, enlarged in proportion to a height of 600 if it is small; the full
    // size is enlarged in the same way to a height of 768. So 700 x 500 gives 700 * 600 / 500 =
    // 840 by 600 and 700 * 768 / 500 = 1075 by 768. 1280 x 720 keeps its view, but its full size
    // grows to 1365 x 768.
    for (const Case& c : {Case{1024, 768, false, 1024, 768, 1024, 768}, Case{1920, 1080, false, 1920, 1080, 1920, 1080},
                          Case{1280, 720, false, 1280, 720, 1365, 768}, Case{640, 480, true, 800, 600, 1024, 768},
                          Case{700, 500, true, 840, 600, 1075, 768}}) {
        ASSERT_EQ(MDX.CreateDevice(c.Width, c.Height, nullptr), MdxOk);
        Menu.FitToScreen();
        EXPECT_EQ(Menu.SmallScreen, c.Small) << c.Width << " x " << c.Height;
        EXPECT_EQ(Menu.ViewWidth, c.ViewWidth) << c.Width << " x " << c.Height;
        EXPECT_EQ(Menu.ViewHeight, c.ViewHeight) << c.Width << " x " << c.Height;
        EXPECT_EQ(Menu.FullWidth, c.FullWidth) << c.Width << " x " << c.Height;
        EXPECT_EQ(Menu.FullHeight, c.FullHeight) << c.Width << " x " << c.Height;
    }

    // Hairlines of one pixel are left out on a small screen only.
    Load({Page(MenuPageMain, {Button("line", 0, 0, {TextureLayer("Menu\\Hair.png")})})});
    // The tests do not call FitToScreen again here, so the drawing itself has to notice the new
    // screen size.
    ASSERT_EQ(MDX.CreateDevice(640, 480, nullptr), MdxOk);
    DrawMenu();
    EXPECT_TRUE(DrawsOf("Menu\\Hair.png").empty());
    ASSERT_EQ(MDX.CreateDevice(1024, 768, nullptr), MdxOk);
    DrawMenu();
    EXPECT_EQ(DrawsOf("Menu\\Hair.png").size(), 1u);

    // Without a level, hidden, waiting or without a page, nothing is drawn.
    Menu.ShowDelay = 5.0f;
    EXPECT_TRUE(DrawMenu().empty());
    // The delay is put back first, so that being hidden is the one reason left for drawing
    // nothing.
    Menu.ShowDelay = 0.0f;
    Menu.Visible = false;
    EXPECT_TRUE(DrawMenu().empty());
}

TEST_F(MenuDrawTest, AButtonShowsItsNormalLookUntilFocusedAndFlashesAfterAClick) {
    MenuLayerRecord normal = TextureLayer("Menu\\Panel.png");
    // Marks the layer for the button without focus; the other layer, without the mark, shows while
    // the button has it.
    normal.NormalState = true;
    normal.Color = 0xFF80C040u;
    MenuLayerRecord focused = TextureLayer("Menu\\PanelOn.png");
    focused.Color = 0xFF80C040u;
    Load({Page(MenuPageMain, {Button("play", 100, 50, {normal, focused}), Button("other", 0, 200, {})})});
    TWizMenuList& page = *Menu.CurrentPage;

    // Gives the focus to the other button, which has no layers and so adds no draws.
    page.SelectButton(1);
    DrawMenu();
    ASSERT_EQ(DrawsOf("Menu\\Panel.png").size(), 1u);
    EXPECT_TRUE(DrawsOf("Menu\\PanelOn.png").empty());
    const TMenuCapture::TDraw draw = DrawsOf("Menu\\Panel.png")[0];
    // Centred on the button's position: 64 x 32 around (100, 50).
    EXPECT_EQ(draw.Left(), ScreenX(68.0f));
    EXPECT_EQ(draw.Top(), ScreenY(34.0f));
    EXPECT_EQ(draw.Right(), ScreenX(132.0f));
    EXPECT_EQ(draw.Bottom(), ScreenY(66.0f));
    EXPECT_EQ(draw.Vertices[0].Colour, 0xFF80C040u);
    EXPECT_EQ(draw.ColourOp, GfxTextureOp::Modulate);
    EXPECT_EQ(draw.Source, GfxBlend::SrcAlpha);
    EXPECT_EQ(draw.Destination, GfxBlend::InvSrcAlpha);

    page.SelectButton(0);
    struct Case {
        int32_t Timer;
        uint32_t Colour;
        GfxTextureOp Op;
    };
    // A quarter of each channel brightened by up to 60 under the four-fold modulation: the flash fades back
    // into the button's own colours.
    for (const Case& c :
         {Case{0, 0xFF80C040u, GfxTextureOp::Modulate}, Case{8, 0xFF5C6C4Cu, GfxTextureOp::Modulate4x},
          Case{4, 0xFF3E4E2Eu, GfxTextureOp::Modulate4x}, Case{1, 0xFF273717u, GfxTextureOp::Modulate4x}}) {
        // The colour is 80C040, or 128, 192, 64; a quarter of it is 32, 48, 16, which the
        // four-fold modulation brings back to the original. On top comes 60 * timer / 8: at 8 that
        // is 60, giving 92, 108, 76 or 5C6C4C; at 4 it is 30; at 1 it is 7.5, cut to 7, giving 39,
        // 55, 23 or 273717. At 0 the plain colour and operation return.
        GameMouse.ClickTimer = c.Timer;
        DrawMenu();
        EXPECT_TRUE(DrawsOf("Menu\\Panel.png").empty());
        ASSERT_EQ(DrawsOf("Menu\\PanelOn.png").size(), 1u);
        const TMenuCapture::TDraw shown = DrawsOf("Menu\\PanelOn.png")[0];
        EXPECT_EQ(shown.Vertices[0].Colour, c.Colour) << "timer " << c.Timer;
        EXPECT_EQ(shown.ColourOp, c.Op) << "timer " << c.Timer;
    }
}

TEST_F(MenuDrawTest, AnOpenListDrawsItsVisibleRowsAroundTheAnchorRowWithArrowsAndAnEmptyOneNothing) {
    MenuLayerRecord row = TextureLayer("Menu\\Row.png");
    row.Caption = u"x";
    row.CaptionAlign = 1;
    MenuButtonRecord list = Button("choice", 0, 0, {row});
    list.IsList = true;
    list.CyclicList = true;
    list.VisibleRows = 3;
    // The row that stands where the closed button would; here one row lies above it and one below.
    list.AnchorRow = 1;
    Load({Page(MenuPageMain, {list, Button("other", 0, 300, {})})});
    TWizButton& button = *Menu.CurrentPage->Buttons[0];
    // The focus is kept away from the list, so the highlight found below comes from the selected
    // item.
    Menu.CurrentPage->Focused = Menu.CurrentPage->Buttons[1].get();
    ASSERT_EQ(button.RowHeight(), 20);
    button.SetItems({u"A", u"B", u"C", u"D", u"E"});
    button.ItemIndex = 4;
    // Starts at item 3 of five, so that the three rows run over the end and wrap to item 0.
    button.TopItem = 3;
    button.ListOpen = true;
    DrawMenu();

    // Rows of items 3, 4 and 0 from one row above the button down, then the arrow rows at both ends.
    const std::vector<TMenuCapture::TDraw> rows = DrawsOf("Menu\\Row.png");
    ASSERT_EQ(rows.size(), 5u);
    // Row r starts at (r - 1) * 20 - 10, which gives -30, -10 and 10. The arrow rows are drawn
    // after the items, one row further out on either side: -50 and 30.
    const float expected[] = {-30.0f, -10.0f, 10.0f, -50.0f, 30.0f};
    for (size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(rows[r].Top(), ScreenY(expected[r])) << "row " << r;
        EXPECT_EQ(rows[r].Left(), ScreenX(-50.0f)) << "row " << r;
    }
    ASSERT_EQ(DrawsOf("Menu\\Up.png").size(), 1u);
    ASSERT_EQ(DrawsOf("Menu\\Down.png").size(), 1u);
    // The upper arrow row has its middle at -40, and the picture is 8 high, so it starts at -44.
    // The lower one has its middle at 40 and a picture 4 high, so it starts at 38.
    EXPECT_EQ(DrawsOf("Menu\\Up.png")[0].Top(), ScreenY(-44.0f)) << "centred on the row above";
    EXPECT_EQ(DrawsOf("Menu\\Down.png")[0].Top(), ScreenY(38.0f)) << "centred on the row below";
    // Each row's item text at the caption's place in that row; the selected one in the highlight colours.
    const std::vector<TMenuCapture::TDraw> glyphs = GlyphDraws();
    // One letter per item; the layer's own caption x gives way to the item's text.
    ASSERT_EQ(glyphs.size(), 3u);
    const float left = ScreenX(0.0f);
    for (size_t r = 0; r < glyphs.size(); ++r) {
        EXPECT_NEAR(glyphs[r].Left(), left, 1.0f) << "row " << r;
    }
    EXPECT_LT(glyphs[0].Top(), glyphs[1].Top());
    EXPECT_LT(glyphs[1].Top(), glyphs[2].Top());
    EXPECT_EQ(glyphs[0].Vertices[0].Colour, 0xFFFFFFFFu);
    // Item 4 is selected and stands in the second row. Vertex 0 carries the colour of a glyph's
    // top, vertex 2 that of its bottom.
    EXPECT_EQ(glyphs[1].Vertices[0].Colour, HighlightTop);
    EXPECT_EQ(glyphs[1].Vertices[2].Colour, HighlightBottom);
    EXPECT_EQ(glyphs[2].Vertices[0].Colour, 0xFFFFFFFFu);

    // Rows with pictures of their own show them at their own size.
    button.ItemTextures = {Texture("Menu\\Item0.png"), Texture("Menu\\Item1.png")};
    button.SetItems({u"A", u"B"});
    // Set once more because SetItems drops the pictures of the former items, as the closed list at
    // the end of this test shows.
    button.ItemTextures = {Texture("Menu\\Item0.png"), Texture("Menu\\Item1.png")};
    button.TopItem = 1;
    DrawMenu();
    ASSERT_EQ(DrawsOf("Menu\\Item0.png").size(), 1u);
    ASSERT_EQ(DrawsOf("Menu\\Item1.png").size(), 2u) << "items 1, 0, 1";
    // Item 1 fills the first row, whose middle is at -20; its picture is 8 high and starts at -24.
    // Item 0, 16 high, is centred on the anchor row at 0 and starts at -8.
    EXPECT_EQ(DrawsOf("Menu\\Item1.png")[0].Top(), ScreenY(-24.0f));
    EXPECT_EQ(DrawsOf("Menu\\Item0.png")[0].Top(), ScreenY(-8.0f));

    // Rows asked for beyond any screen (a damaged file) are not all drawn.
    button.VisibleRows = 0x7FFFFFFF;
    button.AnchorRow = -0x7FFFFFFF;
    DrawMenu();
    // Leaves room for a hundred rows and the two arrow rows. The anchor is as extreme as the
    // count, so the row arithmetic has to cope with both.
    EXPECT_LE(DrawsOf("Menu\\Row.png").size() + DrawsOf("Menu\\Item0.png").size() + DrawsOf("Menu\\Item1.png").size(),
              102u);
    button.VisibleRows = 3;
    button.AnchorRow = 1;

    // A list without items draws nothing while open and is hit only in its own rectangle.
    button.SetItems({});
    DrawMenu();
    EXPECT_TRUE(DrawsOf("Menu\\Row.png").empty());
    EXPECT_TRUE(DrawsOf("Menu\\Up.png").empty());
    EXPECT_TRUE(GlyphDraws().empty());
    // With items, -25 would lie in the row above the anchor, which reaches from -30 to -10.
    // Without them the button's own top edge at -16 is the limit, and the edge itself still counts
    // as a hit.
    EXPECT_FALSE(button.HitTest(0.0f, -25.0f));
    EXPECT_TRUE(button.HitTest(0.0f, -16.0f));

    // Closed, it shows the selected item, or "???" for a selection outside its items.
    button.ListOpen = false;
    button.SetItems({u"A", u"B"});
    button.ItemIndex = 1;
    DrawMenu();
    EXPECT_EQ(DrawsOf("Menu\\Item1.png").size(), 0u) << "the texts' items have no pictures";
    ASSERT_EQ(DrawsOf("Menu\\Row.png").size(), 1u);
    // One glyph is the B of item 1; three glyphs further down are the question marks for index 7.
    EXPECT_EQ(GlyphDraws().size(), 1u);
    button.ItemIndex = 7;
    DrawMenu();
    EXPECT_EQ(GlyphDraws().size(), 3u);
}

TEST_F(MenuDrawTest, ASliderFillIsCroppedToItsValueWhereTheWholeBarWouldStandAndItsKnobFollowsTheValue) {
    MenuLayerRecord track = TextureLayer("Menu\\Bar.png", 4);
    track.ProgressFill = true;
    // Doubles the 128 wide picture to 256, and with align 4 the layer's position is the middle of
    // its left edge, so the whole bar runs from -128 to 128.
    track.Scale = {2.0f, 1.0f};
    track.Position = {-128.0f, 0.0f};
    track.Color = 0xFF20A0E0u;
    MenuLayerRecord knob = TextureLayer("Menu\\Knob.png");
    knob.SliderKnob = true;
    knob.HasKnobPath = true;
    knob.KnobStart = {-128.0f, 0.0f};
    knob.KnobEnd = {128.0f, 0.0f};
    Load({Page(MenuPageMain, {Button("music_bar", 0, 100, {track, knob})})});
    TWizButton& slider = *Menu.CurrentPage->Buttons[0];
    slider.Value = 25.0f;
    // The flash never reaches the fill.
    GameMouse.ClickTimer = 8;
    DrawMenu();

    ASSERT_EQ(DrawsOf("Menu\\Bar.png").size(), 1u);
    const TMenuCapture::TDraw fill = DrawsOf("Menu\\Bar.png")[0];
    // The bar, 256 x 16 from its middle-left point (-128, 100), shows its left quarter: 64 units.
    EXPECT_EQ(fill.Left(), ScreenX(-128.0f));
    EXPECT_EQ(fill.Right(), ScreenX(-64.0f));
    EXPECT_EQ(fill.Top(), ScreenY(92.0f));
    EXPECT_EQ(fill.Bottom(), ScreenY(108.0f));
    TMyTexture* bar = Texture("Menu\\Bar.png");
    // Corners[1].X is the texture coordinate of the picture's right edge. A quarter of the value
    // must show a quarter of the picture; a squeezed bar would reach the full coordinate. The
    // larger of the two vertices is taken so that their order does not matter.
    EXPECT_FLOAT_EQ(std::max(fill.Vertices[1].U, fill.Vertices[0].U), 0.25f * bar->Frame.Corners[1].X)
        << "cropped, not squeezed";
    EXPECT_EQ(fill.Vertices[0].Colour, 0xFF20A0E0u);
    ASSERT_EQ(DrawsOf("Menu\\Knob.png").size(), 1u);
    // The path is 256 long, so a value of 25 puts the knob's middle at -128 + 64 = -64, and the 8
    // wide picture starts 4 before that.
    EXPECT_EQ(DrawsOf("Menu\\Knob.png")[0].Left(), ScreenX(-68.0f)) << "a quarter along its path";

    // The value of a point along the bar.
    struct Case {
        float X, Value;
    };
    // The value is (x + 128) / 256 * 100, held between 0 and 100: -64 gives 25, and points beyond
    // either end give the end's value.
    for (const Case& c : {Case{-128, 0}, Case{-64, 25}, Case{0, 50}, Case{128, 100}, Case{500, 100}, Case{-500, 0}}) {
        EXPECT_FLOAT_EQ(slider.ValueAtX(c.X), c.Value) << "at " << c.X;
    }
    slider.SetValueFromX(64.0f);
    EXPECT_FLOAT_EQ(slider.Value, 75.0f);
}

TEST_F(MenuDrawTest, CaptionsAreTranslatedPlacedByTheirAnchorAndColouredByTheFocus) {
    MenuLayerRecord caption;
    caption.Caption = u"~12";
    caption.CaptionPos = {10.0f, 20.0f};
    caption.CaptionAlign = 1;
    caption.CaptionColor1 = 0xFF102030u;
    caption.CaptionColor3 = 0xFF405060u;
    MenuLayerRecord wrapped;
    wrapped.Caption = u"AB AB AB AB AB AB";
    wrapped.WordWrap = true;
    wrapped.CaptionScale = 0.5f;
    wrapped.CaptionAlign = 1;
    wrapped.CaptionPos = {-32.0f, 40.0f};
    // Keeps the text on show whether or not its button has the focus, which it has in the first
    // half of this test.
    wrapped.AlwaysShown = true;
    // The name matters: the bar behind the level's name is drawn for this label, while the first
    // button has the same caption and gets none.
    MenuButtonRecord label = Button("level_name_label", 0, 0, {caption});
    label.Selectable = false;
    Load({Page(MenuPageMain, {Button("play", 0, 0, {caption}), Button("text", 0, 100, {wrapped}), label})});
    TWizMenuList& page = *Menu.CurrentPage;
    const float width = WobFont->TextWidth(u"AB");
    ASSERT_GT(width, 0.0f);

    page.SelectButton(1);
    DrawMenu();
    std::vector<TMenuCapture::TDraw> glyphs = GlyphDraws();
    // "AB" for "play", the wrapped text's glyphs, "AB" for the label.
    ASSERT_GE(glyphs.size(), 6u);
    // The six words need three lines at two words a line, which the height check below relies on.
    ASSERT_LT(WobFont->TextWidth(u"AB AB") * 0.5f, 64.0f) << "two words fit a line";
    EXPECT_NEAR(glyphs[0].Left(), ScreenX(10.0f), 1.0f) << "the text of entry 12 from its top-left corner";
    EXPECT_EQ(glyphs[0].Vertices[0].Colour, 0xFF102030u);
    EXPECT_EQ(glyphs[0].Vertices[2].Colour, 0xFF405060u);
    // The wrapped text keeps within the button's rectangle, 64 units wide, on several lines.
    float lowest = 0.0f;
    float highest = 1e9f;
    // Skips the two glyphs of the first button and the two of the label at the end. The bound is
    // written as a sum because a subtraction from an unsigned size could wrap.
    for (size_t g = 2; g + 2 < glyphs.size(); ++g) {
        EXPECT_GE(glyphs[g].Left(), ScreenX(-33.0f));
        EXPECT_LE(glyphs[g].Right(), ScreenX(33.0f));
        lowest = std::max(lowest, glyphs[g].Top());
        highest = std::min(highest, glyphs[g].Top());
    }
    // At half size each line is half a LineHeight below the last, so a whole LineHeight between
    // the highest and the lowest glyph means at least three lines.
    EXPECT_GE(lowest - highest, TWobFont::LineHeight);
    // The level's name stands on its highlight bar, as wide as its text and 4 more (the bar adds 20).
    ASSERT_EQ(DrawsOf("TourMenu\\gamescreen-levelname.png").size(), 1u);
    const TMenuCapture::TDraw bar = DrawsOf("TourMenu\\gamescreen-levelname.png")[0];
    EXPECT_EQ(bar.Left(), ScreenX(0.0f));
    EXPECT_NEAR(bar.Right() - bar.Left(), std::nearbyint(width + 4.0f) + 20.0f, 1.0f);

    // Focused, a selectable button's caption takes the highlight colours; one that keeps its own does not.
    page.SelectButton(0);
    DrawMenu();
    glyphs = GlyphDraws();
    ASSERT_GE(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].Vertices[0].Colour, HighlightTop);
    EXPECT_EQ(glyphs[0].Vertices[2].Colour, HighlightBottom);
    page.Buttons[0]->Layers[0].FocusColors = false;
    DrawMenu();
    EXPECT_EQ(GlyphDraws()[0].Vertices[0].Colour, 0xFF102030u);
    // A shadowed caption draws a copy one unit down and right first.
    page.Buttons[0]->Layers[0].Shadow = true;
    DrawMenu();
    glyphs = GlyphDraws();
    ASSERT_GE(glyphs.size(), 4u);
    // The copy of the whole text comes first, so glyphs 0 and 1 are the shadow and 2 and 3 the
    // text; 0 and 2 are the same letter.
    EXPECT_EQ(glyphs[0].Left() - glyphs[2].Left(), 1.0f);
    EXPECT_EQ(glyphs[0].Vertices[0].Colour, ShadeColor);
}

TEST_F(MenuDrawTest, APageOverAnotherDrawsItBeneathAVeilAndItsBackgroundStretchedOverItsSize) {
    MenuPageRecord controls = Page(23, {Button("left1", -200, 0, {TextureLayer("Menu\\Panel.png")})});
    MenuPageRecord capture = Page(24, {Button("caption", 0, 0, {TextureLayer("Menu\\PanelOn.png")})});
    capture.Background = "Menu\\Back.png";
    capture.Width = 400.0f;
    capture.Height = 300.0f;
    // The capture page comes first because Load shows the first page; page 23 has to be in the
    // file as well to be drawn beneath it.
    Load({capture, controls});
    DrawMenu();
    const int32_t below = IndexOfDraw("Menu\\Panel.png");
    const int32_t background = IndexOfDraw("Menu\\Back.png");
    const int32_t over = IndexOfDraw("Menu\\PanelOn.png");
    ASSERT_GE(below, 0);
    ASSERT_GT(background, below);
    ASSERT_GT(over, background);
    // The veil has no texture to be found by, so it is looked for by colour and width among the
    // draws between the lower page and the background.
    bool veiled = false;
    for (int32_t d = below + 1; d < background; ++d) {
        const TMenuCapture::TDraw& draw = Device->Draws[static_cast<size_t>(d)];
        veiled = veiled || (!draw.Vertices.empty() && draw.Vertices[0].Colour == 0xB4000000u && draw.Left() <= 0.0f &&
                            draw.Right() >= 1024.0f);
    }
    EXPECT_TRUE(veiled) << "black at alpha 180 over the whole screen";
    const TMenuCapture::TDraw back = Device->Draws[static_cast<size_t>(background)];
    // The picture is 256 x 128 but is drawn at the page's 400 x 300, centred on the origin.
    EXPECT_EQ(back.Left(), ScreenX(-200.0f));
    EXPECT_EQ(back.Top(), ScreenY(-150.0f));
    EXPECT_EQ(back.Right(), ScreenX(200.0f));
    EXPECT_EQ(back.Bottom(), ScreenY(150.0f));
    EXPECT_EQ(back.Vertices[0].Colour, 0xFFFFFFFFu);

    // Page 23 on its own has nothing beneath it.
    Menu.GoToPage(23);
    DrawMenu();
    EXPECT_EQ(IndexOfDraw("Menu\\PanelOn.png"), -1);
    EXPECT_EQ(IndexOfDraw("Menu\\Back.png"), -1);
}

TEST_F(MenuDrawTest, TheResultsPageDrawsTheMatchTableCentredRightOfItsMiddle) {
    TGameSettings settings;
    MatchSettings = &settings;
    settings.Reset();
    ASSERT_NE(settings.AddPlayer(u"Rival", true, 0, false), nullptr);
    settings.Players[0].Name = u"Me";
    settings.Players[0].IsLocal = true;
    settings.RebuildTeams();
    for (int32_t team = 0; team < settings.TeamCount; ++team) {
        // The table needs final ranks; giving each team its own index makes them distinct.
        settings.Teams[static_cast<size_t>(team)].FinalRank = team;
    }
    // Neither page has buttons, so whatever is drawn on the results page is the table.
    Load({Page(MenuPageResults, {}), Page(MenuPageMain, {})});
    Menu.ShowDelay = 0.0f;
    const std::vector<TMenuCapture::TDraw> page = DrawMenu();
    ASSERT_FALSE(page.empty());

    // The same draws as the level's table for the results at (110, -10), centred, in menu space.
    Device->Draws.clear();
    // Sets up menu space by hand: a flat view of the whole screen, moved to its middle. Without
    // the same matrices the table's draws would stand elsewhere than those of the page.
    MDX.SetView2D(false, 0.0f, 0.0f, 1024.0f, 768.0f);
    MDX.PushMatrix();
    MDX.Translate(512.0f, 384.0f, 0.0f);
    Level->DrawScoreboard(110.0f, -10.0f, true, true);
    MDX.PopMatrix();
    const std::vector<TMenuCapture::TDraw> table = Device->Draws;
    // Fatal, because the loop below indexes both lists by the same number.
    ASSERT_EQ(page.size(), table.size());
    for (size_t d = 0; d < table.size(); ++d) {
        EXPECT_EQ(page[d].Texture, table[d].Texture) << "draw " << d;
        EXPECT_EQ(page[d].Left(), table[d].Left()) << "draw " << d;
        EXPECT_EQ(page[d].Top(), table[d].Top()) << "draw " << d;
    }

    Menu.GoToPage(MenuPageMain);
    EXPECT_TRUE(DrawMenu().empty()) << "no other page shows the table";
}

TEST_F(MenuDrawTest, TheTooltipIsABoxAroundItsWrappedTextAtItsPlaceInItsAlpha) {
    // Without layers the button draws nothing itself, so all draws belong to the tooltip.
    MenuButtonRecord button = Button("play", 0, 0, {});
    button.Hint = u"~12";
    Load({Page(MenuPageMain, {button})});
    TWizMenuList& page = *Menu.CurrentPage;
    DrawMenu();
    EXPECT_TRUE(DrawsOf("Menu\\Box.png").empty()) << "no tooltip before it fades in";

    // The tooltip fades in over many updates; after these 55 its alpha is 150, which is 0x96, the
    // alpha byte in the colours expected below.
    for (int32_t step = 0; step < 55; ++step) {
        page.UpdateHint(1);
    }
    ASSERT_TRUE(page.HintShown);
    EXPECT_EQ(page.HintAlpha, 150);
    DrawMenu();
    ASSERT_EQ(DrawsOf("Menu\\Box.png").size(), 1u);
    const TMenuCapture::TDraw box = DrawsOf("Menu\\Box.png")[0];
    // Beside the button's centre, 10 wider and 5 taller than "AB" at half size.
    EXPECT_EQ(box.Left(), ScreenX(12.0f));
    EXPECT_EQ(box.Top(), ScreenY(18.0f));
    EXPECT_NEAR(box.Right() - box.Left(), WobFont->TextWidth(u"AB") * 0.5f + 10.0f, 1.0f);
    EXPECT_NEAR(box.Bottom() - box.Top(), TWobFont::LineHeight * 0.5f + 5.0f, 1.0f);
    EXPECT_EQ(box.Vertices[0].Colour, 0x96FFFFFFu);
    const std::vector<TMenuCapture::TDraw> glyphs = GlyphDraws();
    ASSERT_EQ(glyphs.size(), 2u);
    // The box is 10 wider than its text, half of it on each side, so the text starts at 12 + 5 =
    // 17.
    EXPECT_NEAR(glyphs[0].Left(), ScreenX(17.0f), 1.0f);
    EXPECT_EQ(glyphs[0].Vertices[0].Colour, 0x96FFFF00u);
    EXPECT_EQ(glyphs[0].Vertices[2].Colour, 0x96FF8000u);
}

TEST_F(MenuDrawTest, DuringATransitionTheOldPageSlidesOutAndTheNewOneInAlongTheEasedOffset) {
    Load({Page(MenuPageMain, {Button("a", 0, 0, {TextureLayer("Menu\\Panel.png")})}),
          Page(5, {Button("b", 0, 0, {TextureLayer("Menu\\PanelOn.png")})})});
    // The state of a running transition is written straight into the menu, so each step can be
    // drawn without waiting for the pages to move.
    Menu.InTransition = true;
    Menu.FromPageIndex = 0;
    Menu.ToPageIndex = 1;
    Menu.TransitionLength = 15;
    Menu.TransitionOffset = {2000.0f, 0.0f};
    for (const int32_t step : {0, 5, 15}) {
        Menu.TransitionStep = step;
        const float t = EaseInOut(EaseInOut(EaseInOut(static_cast<float>(step) / 15.0f)));
        DrawMenu();
        ASSERT_EQ(DrawsOf("Menu\\Panel.png").size(), 1u);
        ASSERT_EQ(DrawsOf("Menu\\PanelOn.png").size(), 1u);
        // At step 0 t is 0: the old page is in its place and the new one 2000 to the right. At
        // step 15 t is 1: the old page has gone 2000 to the left and the new one stands in its
        // place. Both are drawn at every step, even the one that is off the screen.
        EXPECT_NEAR(DrawsOf("Menu\\Panel.png")[0].Left(), ScreenX(-32.0f) - t * 2000.0f, 0.01f) << "step " << step;
        EXPECT_NEAR(DrawsOf("Menu\\PanelOn.png")[0].Left(), ScreenX(-32.0f) + (1.0f - t) * 2000.0f, 0.01f)
            << "step " << step;
    }
}

TEST_F(MenuDrawTest, TheFocusParticlesGoUnderTheButtonOverItOrUnderItsFirstCaption) {
    ASSERT_NE(Level->MenuSparkle, nullptr);
    // Puts particles into the emitter by hand, since an empty one would give no draw to look for.
    ASSERT_NE(Level->MenuSparkle->Emiter->Spawn(3), nullptr);
    MenuLayerRecord captioned = TextureLayer("Menu\\Panel.png");
    captioned.Caption = u"AB";
    Load({Page(MenuPageMain, {Button("plain", 0, 0, {TextureLayer("Menu\\Panel.png")}), Button("other", 0, 200, {}),
                              Button("captioned", 0, -200, {captioned})})});
    TWizMenuList& page = *Menu.CurrentPage;
    // Searches the latest recording at every call, so it can be used again after each DrawMenu.
    const auto sparkles = [&] { return IndexOfDraw("Effects\\hvezda_4.png"); };

    page.SelectButton(0);
    DrawMenu();
    // Checked first, because the -1 of a missing draw would pass the comparison after it.
    ASSERT_GE(sparkles(), 0);
    EXPECT_LT(sparkles(), IndexOfDraw("Menu\\Panel.png"));
    page.Buttons[0]->ParticlesOnTop = true;
    DrawMenu();
    EXPECT_GT(sparkles(), IndexOfDraw("Menu\\Panel.png"));

    // Under the first caption, over the layer's own texture.
    page.SelectButton(2);
    DrawMenu();
    const std::vector<TMenuCapture::TDraw> draws = Device->Draws;
    // At least 1, since the next line reads the draw before the particles. That draw must be the
    // layer's texture, and the one after them must no longer be it, which leaves the particles
    // between the picture and the text.
    ASSERT_GE(sparkles(), 1);
    EXPECT_EQ(draws[static_cast<size_t>(sparkles()) - 1].Texture, Texture("Menu\\Panel.png")->DeviceTexture());
    EXPECT_NE(draws[static_cast<size_t>(sparkles()) + 1].Texture, Texture("Menu\\Panel.png")->DeviceTexture());
    EXPECT_EQ(std::count_if(draws.begin(), draws.end(),
                            [&](const TMenuCapture::TDraw& d) {
                                return d.Texture == Texture("Effects\\hvezda_4.png")->DeviceTexture();
                            }),
              1)
        << "once per frame";

    // None while the pages slide.
    Menu.InTransition = true;
    // Both ends are the first page, whose button would show particles if the pages stood still.
    Menu.FromPageIndex = 0;
    Menu.ToPageIndex = 0;
    DrawMenu();
    EXPECT_EQ(sparkles(), -1);
}

TEST_F(MenuDrawTest, TheLevelsFrameDrawsTheMenuOverItsWorld) {
    Load({Page(MenuPageMain, {Button("play", 0, 0, {TextureLayer("Menu\\Panel.png")})})});
    // The level does not know the menu; its frame calls this hook. The hook holds this fixture,
    // and TearDown clears it.
    TLevel::FrameHooks.DrawMenu = [this] { Menu.Draw(); };
    Level->SetViewport(1024, 768, 1024, 768);
    MDX.SetViewport(0, 0, 1024, 768);
    Device->Draws.clear();
    Level->RenderFrame(true);
    ASSERT_EQ(DrawsOf("Menu\\Panel.png").size(), 1u);
    EXPECT_EQ(DrawsOf("Menu\\Panel.png")[0].Left(), ScreenX(-32.0f));
    Device->Draws.clear();
    // The argument decides whether the hook is called: with false the same frame leaves the menu
    // out, though the menu is still visible.
    Level->RenderFrame(false);
    EXPECT_TRUE(DrawsOf("Menu\\Panel.png").empty());
}

} // namespace
} // namespace wx
