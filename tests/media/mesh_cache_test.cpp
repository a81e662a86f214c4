/*
 * Checks how a mesh loads an object: from a ready-made cache entry when one can be read, otherwise
 * by reading the object file and triangulating its outline. Helpers build object files and caches
 * in memory. Each test adds such entries to the fixture's writer, then calls Open(), which writes
 * the archive and makes it the global one, and only after that loads through TMesh. The global
 * object library, texture library and archive pointers are swapped for test instances and put back
 * afterwards, so the order of set-up, opening and teardown matters.
 */
#include "core/mass_file.h"
#include "datagen/archive_writer.h"
#include "datagen/mesh_writer.h"
#include "datagen/object_group_writer.h"
#include "media/mesh.h"
#include "media/picture.h"
#include "media/tex_lib.h"
#include "tests/media/mdx_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/obj_lib.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

using datagen::MeshPoint;

// The same name goes into the object files and into the registry filled by SetUp, so a loaded mesh
// refers to the texture planted there.
constexpr const char* TextureName = "Objects\\stone.png";

// Clockwise on screen (Y down), as the triangulation takes outlines.
const std::vector<MeshPoint> Square = {{0.0f, 0.0f}, {100.0f, 0.0f}, {100.0f, 100.0f}, {0.0f, 100.0f}};

// Flags are sized from the outline, one zero per point, so outlines of any length stay consistent.
// TextureFromSource is what the mapping test later expects to find on the mesh.
datagen::MeshSectionList ObjectSections(const std::vector<MeshPoint>& outline) {
    datagen::MeshSectionList sections;
    sections.WorkingOutline(outline);
    sections.OutlineFlags(std::vector<uint8_t>(outline.size(), 0));
    datagen::MeshTextureRecord texture;
    texture.Path = TextureName;
    texture.TextureFromSource = true;
    sections.Texture(texture);
    return sections;
}

std::vector<uint8_t> ObjectFile(const std::vector<MeshPoint>& outline, float maxEdge = 0.0f) {
    return datagen::ObjectMeshFile({}, ObjectSections(outline), maxEdge);
}

// A cache that no triangulation of the square would give: one extra vertex in the middle and a fan.
datagen::MeshCacheContent SquareCache() {
    datagen::MeshCacheContent cache;
    cache.Outline = Square;
    // All ones, so that a test which sets other values on the mesh can tell whether the cached
    // flags replaced them.
    cache.OutlineFlags = {1, 1, 1, 1};
    cache.Vertices = Square;
    cache.Vertices.push_back({50.0f, 50.0f});
    cache.Triangles = {{4, 0, 1}, {4, 1, 2}, {4, 2, 3}, {4, 3, 0}};
    // Each entry holds a corner, its predecessor and its successor, wrapping round the square.
    // Adding 3 instead of subtracting 1 keeps the index from going negative: corner 0 gives {0, 3,
    // 1} and corner 2 gives {2, 1, 3}.
    for (int32_t i = 0; i < 4; ++i) {
        cache.EdgeRing.push_back({i, (i + 3) % 4, (i + 1) % 4, 0.5f, 0.25f});
    }
    return cache;
}

std::vector<uint8_t> CacheFile(const datagen::MeshCacheContent& content) {
    datagen::TypedWriter writer;
    datagen::WriteMeshCache(writer, content);
    return writer.Take();
}

// An archive set with object files below "Objects\", the object library rooted at it, and a registry
// that knows the objects' texture with a picture of its own.
class MeshCacheTest : public MdxFixture {
protected:
    void SetUp() override {
        MdxFixture::SetUp();
        ASSERT_FALSE(Folder.Path().empty());
        // The trailing slash is needed because Open() appends the archive's file name directly.
        Root = Folder.Path().string() + "/";
        Library = std::make_unique<TObjLib>(Root);
        // The previous global is kept so that TearDown can restore it; the fixture owns its
        // replacement.
        SavedObjLib = ObjLib;
        ObjLib = Library.get();
        Lib = std::make_unique<TTexLib>(Mdx, "/nonexistent-data-root");
        SavedTexLib = TexLib;
        TexLib = Lib.get();
        TMyTexture& texture = *Lib->GetItem(Lib->Register(TextureName));
        // The picture is supplied by hand and marked as loaded because the library's data root
        // does not exist. Its buffer must match the stated size: 64 * 64 pixels of 4 bytes, 16384
        // in all.
        auto picture = std::make_unique<TPicture>();
        picture->Width = 64;
        picture->Height = 64;
        picture->BytesPerPixel = 4;
        picture->UncroppedWidth = 64;
        picture->UncroppedHeight = 64;
        picture->Pixels.assign(64 * 64 * 4, 255);
        texture.Picture = std::move(picture);
        texture.PictureLoaded = true;
        SavedMassFile = MassFile;
    }
    // Globals are pointed back before the test's archive set and texture library are destroyed, so
    // they never refer to a deleted object. The object library goes later, with the fixture
    // itself.
    void TearDown() override {
        MassFile = SavedMassFile;
        Archives.reset();
        TexLib = SavedTexLib;
        Lib.reset();
        ObjLib = SavedObjLib;
    }

    // Call this once every entry has been added: the archive is written here, and files given to
    // Writer afterwards would not be in it.
    void Open() {
        ASSERT_TRUE(Writer.WriteTo(Root + datagen::ArchiveFileName(1)));
        Archives = std::make_unique<TMassFile>(Root);
        MassFile = Archives.get();
    }

    test::TempFolder Folder{"mesh-cache"};
    std::string Root;
    datagen::ArchiveWriter Writer;
    std::unique_ptr<TMassFile> Archives;
    std::unique_ptr<TObjLib> Library;
    std::unique_ptr<TTexLib> Lib;
    TObjLib* SavedObjLib = nullptr;
    TTexLib* SavedTexLib = nullptr;
    TMassFile* SavedMassFile = nullptr;
};

TEST_F(MeshCacheTest, CacheIsFoundByCuttingTheObjectExtension) {
    Writer.AddFile("Objects\\Demo\\rock.cache", CacheFile(SquareCache()));
    // A valid cache under a .txt name shows that the path is refused for its extension, not for
    // lack of readable content.
    Writer.AddFile("Objects\\Demo\\rock.txt", CacheFile(SquareCache()));
    Open();
    const std::pair<const char*, bool> cases[] = {
        {"Demo\\rock.gms", true},
        {"Demo\\rock.GMS", true},
        {"Demo\\ROCK.gMs", true},
        {"Demo\\rock.txt", false},
        {"Demo\\rock.gmsx", false},
        {"Demo\\rock", false},
        {"Demo\\rock.cache", false},
        {"Demo\\other.gms", false},
        {"gms", false},
        {"", false},
    };
    for (const auto& [path, found] : cases) {
        TMesh mesh(nullptr, nullptr);
        EXPECT_EQ(mesh.ReadCache(path), found) << path;
        EXPECT_EQ(mesh.Triangles.empty(), !found) << path;
    }
}

TEST_F(MeshCacheTest, CachedObjectIsNotTriangulatedAndKeepsItsOutlineFlags) {
    // No object file at all: a present cache must be enough.
    Writer.AddFile("Objects\\Demo\\rock.cache", CacheFile(SquareCache()));
    Open();
    TMesh mesh(nullptr, nullptr);
    const std::vector<TMyPoint> outline = {{0.0f, 0.0f}, {100.0f, 0.0f}, {100.0f, 100.0f}, {0.0f, 100.0f}};
    mesh.SetOutline(outline, 4);
    // Both values differ from the 1 stored in the cache, so finding 0 and 7 after loading proves
    // the mesh kept its own flags.
    mesh.OutlinePoints[1].Flag = 0;
    mesh.OutlinePoints[2].Flag = 7;
    ASSERT_TRUE(mesh.LoadGMS("Demo\\rock.gms"));
    ASSERT_EQ(mesh.SourceVertices.size(), 5u);
    EXPECT_EQ(mesh.Triangles, (std::vector<TMeshTriangle>{{4, 0, 1}, {4, 1, 2}, {4, 2, 3}, {4, 3, 0}}));
    ASSERT_EQ(mesh.EdgeRing.size(), 4u);
    EXPECT_EQ(mesh.EdgeRing[2], (TMeshEdge{2, 1, 3, 0.5f, 0.25f}));
    ASSERT_EQ(mesh.OutlinePoints.size(), 4u);
    EXPECT_EQ(mesh.OutlinePoints[1].Flag, 0) << "cache flags are read over";
    EXPECT_EQ(mesh.OutlinePoints[2].Flag, 7);
}

TEST_F(MeshCacheTest, DamagedCacheFallsBackOnTheObjectFile) {
    const std::vector<uint8_t> cache = CacheFile(SquareCache());
    // Only the first 40 bytes are kept, so the entry exists but ends too early.
    Writer.AddFile("Objects\\Demo\\rock.cache", std::vector<uint8_t>(cache.begin(), cache.begin() + 40));
    Writer.AddFile("Objects\\Demo\\rock.gms", ObjectFile(Square));
    Open();
    TMesh mesh(nullptr, nullptr);
    EXPECT_FALSE(mesh.ReadCache("Demo\\rock.gms"));
    // A second mesh is used so that nothing left by the failed cache read can influence the
    // fallback.
    TMesh loaded(nullptr, nullptr);
    ASSERT_TRUE(loaded.LoadGMS("Demo\\rock.gms"));
    EXPECT_FALSE(loaded.Triangles.empty());
    EXPECT_EQ(loaded.Name, "Demo\\rock.gms") << "the object file was read";
}

TEST_F(MeshCacheTest, ObjectWithoutCacheIsTriangulatedAndMapped) {
    // The sides are 100 long against a limit of 40, so the four corners alone cannot satisfy it
    // and vertices must be added.
    Writer.AddFile("Objects\\Demo\\blob.gms", ObjectFile(Square, 40.0f));
    Open();
    TMesh mesh(nullptr, nullptr);
    ASSERT_TRUE(mesh.LoadGMS("Demo\\blob.gms"));
    EXPECT_EQ(mesh.Name, "Demo\\blob.gms");
    EXPECT_FLOAT_EQ(mesh.MaxEdgeLength, 40.0f);
    EXPECT_EQ(mesh.SourceOutline.size(), 4u);
    EXPECT_GT(mesh.SourceVertices.size(), 4u) << "refined to the stored edge length";
    EXPECT_FALSE(mesh.Triangles.empty());
    EXPECT_TRUE(mesh.TextureFromSource);
    EXPECT_EQ(mesh.UVs.size(), mesh.SourceVertices.size()) << "texture coordinates come from the source";
}

TEST_F(MeshCacheTest, UntriangulableOutlineWithoutCacheFails) {
    // Two points enclose no area, so the file is readable but gives no triangles.
    Writer.AddFile("Objects\\Demo\\line.gms", ObjectFile({{0.0f, 0.0f}, {100.0f, 0.0f}}));
    Open();
    TMesh mesh(nullptr, nullptr);
    EXPECT_FALSE(mesh.LoadGMS("Demo\\line.gms"));
    EXPECT_TRUE(mesh.UVs.empty()) << "no texture coordinates are computed";
    EXPECT_FALSE(mesh.LoadGMS("Demo\\missing.gms"));
}

TEST_F(MeshCacheTest, ObjectFileFrameMustHoldOnlyAMesh) {
    struct Case {
        const char* Name;
        datagen::ObjectGroupCounts Counts;
        int32_t MeshMarker;
        bool Loads;
    };
    // Any non-zero marker announces a mesh, and zero means there is none. A positive count in the
    // first or in the third to seventh place refuses the file, while negative counts pass as
    // empty. The 9 in the second place shows that this count does not block loading.
    const Case cases[] = {
        {"plain", {}, 1111, true},
        {"any non-zero marker", {}, 5, true},
        {"negative counts", {-3, 9, -1, -1, -1, 0, -1}, 1111, true},
        {"figure", {1, 0, 0, 0, 0, 0, 0}, 1111, false},
        {"spline object", {0, 0, 1, 0, 0, 0, 0}, 1111, false},
        {"wind", {0, 0, 0, 1, 0, 0, 0}, 1111, false},
        {"water", {0, 0, 0, 0, 1, 0, 0}, 1111, false},
        {"sky", {0, 0, 0, 0, 0, 1, 0}, 1111, false},
        {"boost", {0, 0, 0, 0, 0, 0, 1}, 1111, false},
        {"no mesh", {}, 0, false},
    };
    // The frame is written piece by piece in the order the reader expects: start, counts, marker,
    // mesh. The mesh is identical throughout, so only the counts and the marker can decide the
    // result.
    for (const Case& c : cases) {
        datagen::TypedWriter writer;
        datagen::WriteObjectGroupStart(writer, {{1, 2, 3}, std::string("group"), std::nullopt});
        datagen::WriteObjectGroupCounts(writer, c.Counts);
        writer.Int32(c.MeshMarker);
        datagen::WriteObjectGroupMesh(writer, ObjectSections(Square), 0.0f);
        Writer.AddFile(std::string("Objects\\Frame\\") + c.Name + ".gms", writer.Take());
    }
    Open();
    for (const Case& c : cases) {
        TMesh mesh(nullptr, nullptr);
        EXPECT_EQ(mesh.LoadGMS(std::string("Frame\\") + c.Name + ".gms"), c.Loads) << c.Name;
        EXPECT_EQ(mesh.Outline.empty(), !c.Loads) << c.Name << ": a refused file leaves the mesh alone";
    }
}

TEST_F(MeshCacheTest, TruncatedObjectFileFailsSafely) {
    const std::vector<uint8_t> whole = ObjectFile(Square);
    // The object file ends with the spline-animation count, two emitter markers and 36 reserved bytes,
    // which the mesh reader does not need.
    const size_t meshEnd = whole.size() - 48;
    // A step of 3 places cuts at every offset within a 4-byte value (0, 3, 6, 9 leave remainders
    // 0, 3, 2, 1), and the first cut gives an empty file.
    for (size_t cut = 0; cut < whole.size(); cut += 3) {
        Writer.AddFile("Objects\\Cut\\" + std::to_string(cut) + ".gms",
                       std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)));
    }
    datagen::TypedWriter lying;
    // The start announces the largest 32-bit signed count and the file stops there, so loading has
    // to fail on the missing data.
    datagen::WriteObjectGroupStart(lying, {{}, std::nullopt, 2147483647});
    Writer.AddFile("Objects\\Cut\\lying.gms", lying.Take());
    Open();
    for (size_t cut = 0; cut < whole.size(); cut += 3) {
        TMesh mesh(nullptr, nullptr);
        const bool loaded = mesh.LoadGMS("Cut\\" + std::to_string(cut) + ".gms");
        if (cut < meshEnd) {
            EXPECT_FALSE(loaded) << cut;
        }
    }
    TMesh mesh(nullptr, nullptr);
    EXPECT_FALSE(mesh.LoadGMS("Cut\\lying.gms"));
}

} // namespace
} // namespace wx
