// The texture registry's usage pass as the game manager runs it whenever a level loads: what the screens
// and the levels of both slots draw with stays on the device, what only a discarded level used goes, and
// the setup screens' slot of level previews holds the built-in levels' pictures.

#include "core/mass_file.h"
#include "datagen/archive_writer.h"
#include "datagen/demo_levels.h"
#include "datagen/demo_textures.h"
#include "datagen/frm_anim_writer.h"
#include "datagen/level_writer.h"
#include "datagen/object_group_writer.h"
#include "datagen/picture_writers.h"
#include "datagen/spline_obj_writer.h"
#include "datagen/typed_writer.h"
#include "game/game_man.h"
#include "game/level_table.h"
#include "level/level.h"
#include "media/mdx.h"
#include "media/tex_lib.h"
#include "platform/gfx.h"
#include "support/temp_folder.h"
#include "world/spline_obj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

std::vector<uint8_t> Picture(uint8_t red, uint8_t green, uint8_t blue) {
    datagen::PictureData picture{8, 8, 4, {}};
    for (int32_t i = 0; i < 64; ++i) {
        picture.Pixels.insert(picture.Pixels.end(), {red, green, blue, 255});
    }
    return datagen::WritePngPicture(picture);
}

// A painted rectangle of 100 x 50 showing the texture: its centre as a fifth vertex and four triangles.
datagen::SplineObjectRecord PaintedRect(const std::string& texture) {
    datagen::SplineObjectRecord record;
    record.Mode = datagen::SplineObjectObjectMode;
    record.ObjectFile = PaintedObjectFile;
    const std::vector<datagen::MeshPoint> outline = {{0.0f, 0.0f}, {100.0f, 0.0f}, {100.0f, 50.0f}, {0.0f, 50.0f}};
    std::vector<datagen::MeshPoint> vertices = outline;
    vertices.push_back({50.0f, 25.0f});
    const std::vector<datagen::MeshTriangleRecord> triangles = {{4, 0, 1}, {4, 1, 2}, {4, 2, 3}, {4, 3, 0}};
    std::vector<datagen::MeshEdgeRecord> ring;
    for (int32_t i = 0; i < 4; ++i) {
        ring.push_back({i, (i + 3) % 4, (i + 1) % 4, 0.0f, 0.0f});
    }
    datagen::SplineObjectMesh mesh;
    mesh.Header.TexturePath = texture;
    mesh.Sections.WorkingOutline(outline).Vertices(vertices).Triangles(triangles).EdgeRing(ring);
    record.Meshes.push_back(mesh);
    return record;
}

// A level of one painted object, which may show a frame animation.
datagen::LevelFile OneObjectLevel(const std::string& texture, const std::string& animation = {}) {
    datagen::LevelFile level;
    datagen::SplineObjectRecord object = PaintedRect(texture);
    object.FrameAnimName = animation;
    datagen::TypedWriter out;
    datagen::WriteSplineObject(out, object);
    level.SplineObjects.push_back(out.Take());
    return level;
}

// An object-group file whose second spline object names no texture, which fails it: the reader then
// deletes the first one again.
std::vector<uint8_t> DamagedGroupFile() {
    datagen::SplineObjectRecord untextured = PaintedRect("Test\\Rock.png");
    untextured.Meshes[0].Header.TexturePath.clear();
    datagen::TypedWriter writer;
    datagen::WriteObjectGroupStart(writer, {{}, std::string("Broken"), std::nullopt});
    writer.Int32(0).Int32(0).Int32(2);
    datagen::WriteSplineObject(writer, PaintedRect("Test\\Rock.png"));
    datagen::WriteSplineObject(writer, untextured);
    writer.Int32(0).Int32(0).Int32(0).Int32(0).Int32(0);
    datagen::WriteObjectGroupTail(writer, {});
    return writer.Take();
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

class TextureRefreshTest : public testing::Test {
protected:
    // The demo's textures, font and level previews, three one-object levels and an animation library of
    // one file: the flame, or a damaged object file.
    void Open(bool damagedAnimation) {
        ASSERT_FALSE(Folder.Path().empty());
        datagen::ArchiveWriter writer;
        ASSERT_TRUE(datagen::AddDemoTextures(writer));
        ASSERT_TRUE(datagen::AddDemoFont(writer));
        ASSERT_TRUE(datagen::AddDemoLevelPreviews(writer));
        ASSERT_TRUE(writer.AddFile("Textures\\Test\\Rock.png", Picture(120, 120, 120)));
        ASSERT_TRUE(writer.AddFile("Textures\\Test\\Sand.png", Picture(220, 200, 120)));
        ASSERT_TRUE(writer.AddFile("Textures\\Test\\Grass.png", Picture(40, 200, 40)));
        ASSERT_TRUE(writer.AddFile("Textures\\Test\\Flame1.png", Picture(250, 120, 0)));
        ASSERT_TRUE(writer.AddFile("Textures\\Test\\Flame2.png", Picture(250, 200, 0)));
        if (damagedAnimation) {
            ASSERT_TRUE(writer.AddFile("Objects\\Animations\\0100.gms", DamagedGroupFile()));
        } else {
            datagen::FrameAnimRecord flame;
            flame.Frames = {"Test\\Flame1.png", "Test\\Flame2.png"};
            ASSERT_TRUE(writer.AddFile("Objects\\Animations\\0101.gms", datagen::FrameAnimFile({}, flame)));
        }
        ASSERT_TRUE(datagen::AddLevelFile(writer, "Rocks.map", OneObjectLevel("Test\\Rock.png")));
        ASSERT_TRUE(
            datagen::AddLevelFile(writer, "Sand.map", OneObjectLevel("Test\\Sand.png", "Animations\\0101.gms")));
        ASSERT_TRUE(datagen::AddLevelFile(writer, "Grass.map", OneObjectLevel("Test\\Grass.png")));
        ASSERT_TRUE(writer.WriteTo((Folder.Path() / datagen::ArchiveFileName(1)).string()));
        Archives = std::make_unique<TMassFile>(Folder.Path().string() + "/");
        MassFile = Archives.get();

        auto device = std::make_unique<RecordingDevice>();
        MDX.SetDevice(std::move(device));
        ASSERT_EQ(MDX.CreateDevice(64, 64, nullptr), MdxOk);
        Textures = std::make_unique<TTexLib>(MDX, Archives->DataRoot());
        TexLib = Textures.get();
        Manager = std::make_unique<TGameMan>();
    }

    void TearDown() override {
        Manager.reset();
        CurrentLevel = nullptr;
        TexLib = nullptr;
        Textures.reset();
        MDX.SetDevice(nullptr);
        MassFile = nullptr;
    }

    bool Loaded(const std::string& name) const {
        const TMyTexture* texture = Textures->GetTexture(name);
        return texture != nullptr && texture->IsLoaded();
    }

    test::TempFolder Folder{"texture-refresh"};
    std::unique_ptr<TMassFile> Archives;
    std::unique_ptr<TTexLib> Textures;
    std::unique_ptr<TGameMan> Manager;
};

TEST_F(TextureRefreshTest, ALoadKeepsTheScreensAndBothSlotsTexturesAndReleasesWhatOnlyTheDiscardedLevelUsed) {
    Open(false);
    // Rocks in one slot, then Sand (with its flame animation) in the other.
    ASSERT_TRUE(Manager->LoadLevel("Rocks.map", 0));
    Manager->SetActiveLevel(Manager->OtherLevel);
    ASSERT_TRUE(Manager->LoadLevel("Sand.map", 0));
    for (const char* name : {"Test\\Rock.png", "Test\\Sand.png", "Test\\Flame1.png", "Test\\Flame2.png"}) {
        EXPECT_TRUE(Loaded(name)) << name;
    }
    // A picture of the menus that nothing draws now, loaded as a screen would load it.
    TMyTexture* hint = Textures->GetTexture("TourMenu\\hint_race.jpg");
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(hint->Load());

    // Grass takes the place of Sand.
    ASSERT_TRUE(Manager->LoadLevel("Grass.map", 0));
    EXPECT_TRUE(Loaded("Test\\Grass.png"));
    EXPECT_TRUE(Loaded("Test\\Rock.png")) << "the other slot's level still draws with it";
    for (const char* name : {"Test\\Sand.png", "Test\\Flame1.png", "Test\\Flame2.png", "TourMenu\\hint_race.jpg"}) {
        EXPECT_FALSE(Loaded(name)) << name;
    }
    // What the screens always show, and the textures kept whatever the levels use.
    for (int32_t glyph = 1; glyph <= 252; ++glyph) {
        std::array<char, 32> name{};
        std::snprintf(name.data(), name.size(), "Font\\fnt%03d.png", glyph);
        EXPECT_TRUE(Loaded(name.data())) << name.data();
    }
    EXPECT_TRUE(Loaded("Levels\\water.png"));
    EXPECT_TRUE(Loaded("TourMenu\\UI_Panel_part_1.png"));

    // The level previews by level number; the screens that show them load them.
    ASSERT_EQ(Textures->LevelPreviewTextures.size(), static_cast<size_t>(NetGameLevelCount));
    for (int32_t i = 0; i < NetGameLevelCount; ++i) {
        const TMyTexture* preview = Textures->LevelPreviewTextures[static_cast<size_t>(i)];
        ASSERT_NE(preview, nullptr) << i;
        EXPECT_EQ(preview->UpperName, Upper(NetGameLevels()[static_cast<size_t>(i)].Preview)) << i;
        EXPECT_FALSE(preview->IsLoaded()) << i;
    }
}

TEST_F(TextureRefreshTest, ADamagedFileInTheAnimationLibraryDoesNotStopTheLevelsTexturePass) {
    // Taking an animation from the library reads every file of it; a file whose objects fail is taken out of
    // the level again, which asks for another texture pass while this one runs.
    Open(true);
    ASSERT_TRUE(Manager->LoadLevel("Rocks.map", 0));
    EXPECT_TRUE(Loaded("Test\\Rock.png"));
    EXPECT_TRUE(Loaded("Font\\fnt001.png"));
    ASSERT_NE(CurrentLevel, nullptr);
    EXPECT_EQ(CurrentLevel->SplineObjs.size(), 1u);
}

} // namespace
} // namespace wx
