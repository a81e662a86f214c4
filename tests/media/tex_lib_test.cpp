/*
 * Checks the texture registry and its textures all the way from library file to device pixel.
 * Tests that load files pack generated PNG and library bytes into an archive in a temporary
 * folder, open it as the global MassFile and build Lib on the fixture's renderer; Load then
 * reaches the recording Device, whose call log and lockable textures show the result. Tests of
 * outlines, clear cells, wrapping and crop groups put hand-built pictures straight into a texture
 * instead. The archive has to be open before the registry is made, and the registry goes before
 * the archive.
 */
#include "media/tex_lib.h"

#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "datagen/archive_writer.h"
#include "datagen/picture_writers.h"
#include "datagen/texlib_writer.h"
#include "datagen/typed_writer.h"
#include "mdx_fixture.h"
#include "media/mesh.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

using Bgra = std::array<uint8_t, 4>;

// An RGB picture of one colour, as the PNG writer takes it.
datagen::PictureData Solid(int32_t width, int32_t height, uint8_t red, uint8_t green, uint8_t blue) {
    // Three bytes per pixel, so there is no alpha channel. Pixels are stored red first while the
    // device holds blue first: Solid with 10, 20, 30 reads back as {30, 20, 10, 255}.
    datagen::PictureData picture{width, height, 3, {}};
    for (int32_t i = 0; i < width * height; ++i) {
        picture.Pixels.insert(picture.Pixels.end(), {red, green, blue});
    }
    return picture;
}

// A BGRA picture in memory with the given pixels made opaque.
std::unique_ptr<TPicture> Shape(int32_t width, int32_t height, const std::vector<std::array<int32_t, 2>>& opaque) {
    auto picture = std::make_unique<TPicture>();
    picture->Width = width;
    picture->Height = height;
    picture->BytesPerPixel = 4;
    // All bytes start at zero, so a pixel that is not listed is fully transparent. Listed pixels
    // stay black and get only their alpha set, which is enough because the tests that use these
    // shapes look at alpha alone.
    picture->Pixels.assign(static_cast<size_t>(width * height * 4), 0);
    // The uncropped size equals the picture's own until a test overwrites it, as the wrapping test
    // does.
    picture->UncroppedWidth = width;
    picture->UncroppedHeight = height;
    for (const auto& [x, y] : opaque) {
        // Alpha is the last of the four bytes: (1, 1) in a picture 4 wide sets byte (1 * 4 + 1) *
        // 4 + 3 = 23.
        picture->Pixels[static_cast<size_t>((y * width + x) * 4 + 3)] = 255;
    }
    return picture;
}

// Sets the picture and its flag together. The textures that get a picture this way have no file in
// the archive, so the hand-built picture must count as the one already read. The texture owns it
// from here on.
void GivePicture(TMyTexture& texture, std::unique_ptr<TPicture> picture) {
    texture.Picture = std::move(picture);
    texture.PictureLoaded = true;
}

// The device texture's pixel at (x, y), read back through a lock, which keeps what the texture holds.
Bgra DevicePixel(const TMyTexture& texture, uint32_t x, uint32_t y) {
    GfxTexture& device = *texture.D3DTexture;
    uint32_t pitch = 0;
    const uint8_t* bytes = device.Lock(pitch);
    Bgra pixel{};
    if (bytes != nullptr) {
        // Rows are pitch bytes apart, which can be more than width * 4. If the lock fails, the
        // pixel stays at four zero bytes and there is nothing to unlock.
        std::copy_n(bytes + y * pitch + x * 4, 4, pixel.begin());
        device.Unlock();
    }
    return pixel;
}

class TexLibTest : public MdxFixture {
protected:
    // Drops the registry before the archive and clears the global, so that no pointer to a
    // destroyed archive stays behind. Calling it again finds only null pointers, which lets a test
    // use it between cases although the framework calls it once more at the end.
    void TearDown() override {
        Lib.reset();
        Archives.reset();
        MassFile = nullptr;
    }

    // Writes an archive of the files (paths below the data root), opens it and makes the registry on it.
    void MakeLibrary(const std::map<std::string, std::vector<uint8_t>>& files) {
        // The ASSERT macros return from this function only, and they need it to return void. The
        // calling test goes on after a failure here, without a new registry.
        ASSERT_FALSE(Folder.Path().empty());
        datagen::ArchiveWriter writer;
        for (const auto& [path, bytes] : files) {
            ASSERT_TRUE(writer.AddFile(path, bytes)) << path;
        }
        ASSERT_TRUE(writer.WriteTo((Folder.Path() / datagen::ArchiveFileName(1)).string()));
        Archives = std::make_unique<TMassFile>(Folder.Path().string() + "/");
        // The registry is handed no archive, so the global has to point at the new one before the
        // constructor runs.
        MassFile = Archives.get();
        Lib = std::make_unique<TTexLib>(Mdx, Folder.Path().string());
    }

    // Builds library bytes with one record per name, all with the same flags. The order of the
    // names decides the index of each entry, which the tests rely on when they call GetItem(0),
    // GetItem(1) and so on.
    static std::vector<uint8_t> LibraryOf(const std::vector<std::string>& names) {
        std::vector<datagen::TexLibRecord> records;
        for (const std::string& name : names) {
            records.push_back({name, true, false});
        }
        return datagen::WriteTexLib(records);
    }

    // Members are destroyed in reverse order: the folder outlives the archive opened in it, and
    // the archive outlives the registry.
    test::TempFolder Folder{"tex-lib"};
    std::unique_ptr<TMassFile> Archives;
    std::unique_ptr<TTexLib> Lib;
};

TEST_F(TexLibTest, LookupsByNameFindRegisteredTexturesInAnyCaseAndNothingForUnknownNames) {
    const std::vector<uint8_t> png = datagen::WritePngPicture(Solid(2, 2, 9, 9, 9));
    // Library names are relative to the Textures folder, while archive paths include it. The rock
    // is listed but has no file; the picture in Extra has a file but is not listed, so it gets an
    // entry only once somebody asks for it.
    MakeLibrary({{"Textures\\Wobbix.TexLib", LibraryOf({"Menu\\First.png", "Menu\\Bar.png", "Levels\\Rock.jpg"})},
                 {"Textures\\Menu\\First.png", png},
                 {"Textures\\Menu\\Bar.png", png},
                 {"Textures\\Extra\\New.png", png}});
    ASSERT_EQ(Lib->Count(), 3);
    EXPECT_EQ(Lib->GetItem(0)->Name, "Menu\\First.png");

    EXPECT_EQ(Lib->GetTexture("menu\\BAR.PNG"), Lib->GetItem(1));
    EXPECT_EQ(Lib->GetTexture(""), nullptr);
    EXPECT_EQ(Lib->GetTexture("Menu\\Missing.png"), nullptr);
    EXPECT_EQ(Lib->Count(), 3) << "a missing file registers nothing";

    // The file exists, so the lookup appends an entry at index 3, behind the three listed ones.
    // Asking again in another case must return this entry and not append one more.
    TMyTexture* added = Lib->GetTexture("Extra\\New.png");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Index, 3);
    EXPECT_EQ(added->UpperFileName, "NEW.PNG");
    EXPECT_EQ(Lib->GetTexture("EXTRA\\new.png"), added);

    struct FindCase {
        const char* Name;
        const char* Found;
    };
    // The rows need ever wider matches: the full name, the same file name in another folder, the
    // file name with another extension (Rock.png finds Rock.jpg), and finally entry 0 when nothing
    // fits. GetTexture returns null for such a name, FindTexture does not.
    const std::vector<FindCase> finds = {
        {"Menu\\Bar.png", "Menu\\Bar.png"},
        {"Other\\Bar.png", "Menu\\Bar.png"},
        {"Other\\Rock.png", "Levels\\Rock.jpg"},
        {"Other\\Nothing.png", "Menu\\First.png"},
        {"", "Menu\\First.png"},
    };
    for (const FindCase& c : finds) {
        SCOPED_TRACE(c.Name);
        TMyTexture* found = Lib->FindTexture(c.Name);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->Name, c.Found);
    }

    // Below the range, one past its end and far beyond it: each gives entry 0 instead of null. The
    // check after the loop shows that a valid index still gets its own entry.
    for (int32_t index : {-1, Lib->Count(), 1 << 30}) {
        EXPECT_EQ(Lib->GetItem(index), Lib->GetItem(0)) << index;
    }
    EXPECT_EQ(Lib->GetItem(2)->Name, "Levels\\Rock.jpg");
}

TEST_F(TexLibTest, ALibraryWithoutEntriesHasABuiltInWhiteEntryZero) {
    const std::vector<uint8_t> png = datagen::WritePngPicture(Solid(2, 2, 9, 9, 9));
    std::vector<uint8_t> damaged = LibraryOf({"Menu\\A.png"});
    // One missing byte is enough, since a library file that ends early yields no entries at all.
    // This case must therefore end up like the empty library.
    damaged.resize(damaged.size() - 1);
    const std::vector<std::pair<const char*, std::map<std::string, std::vector<uint8_t>>>> cases = {
        {"no library file", {{"Textures\\Menu\\A.png", png}}},
        {"an empty library", {{"Textures\\Wobbix.TexLib", LibraryOf({})}, {"Textures\\Menu\\A.png", png}}},
        {"a damaged library", {{"Textures\\Wobbix.TexLib", damaged}, {"Textures\\Menu\\A.png", png}}},
    };
    for (const auto& [name, files] : cases) {
        SCOPED_TRACE(name);
        // The cases share one folder and one archive name, so the previous registry and archive
        // are closed before the file is written anew.
        TearDown();
        MakeLibrary(files);
        ASSERT_EQ(Lib->Count(), 1);
        TMyTexture* white = Lib->GetItem(0);
        EXPECT_EQ(Lib->GetItem(7), white);
        EXPECT_EQ(Lib->FindTexture("Menu\\Nothing.png"), white);
        // No archive here holds a file for this entry, yet it loads, because its single pixel is
        // built in.
        ASSERT_TRUE(white->Load());
        EXPECT_EQ(white->TexWidth, 1);
        EXPECT_EQ(white->TexHeight, 1);
        EXPECT_EQ(DevicePixel(*white, 0, 0), (Bgra{255, 255, 255, 255}));
        // Textures still register on demand, after the white entry.
        TMyTexture* found = Lib->GetTexture("Menu\\A.png");
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->Index, 1);
        EXPECT_EQ(Lib->FindTexture("menu\\a.png"), found);
    }
}

TEST(TexLibFileTest, TheLibraryFileReadsBackWhatTheWriterWrote) {
    const std::vector<datagen::TexLibRecord> records = {
        {"Menu\\A.png", true, false}, {"", false, true}, {"Wobbixs\\WobAnims\\WobBall 01.png", false, false}};
    std::vector<uint8_t> bytes = datagen::WriteTexLib(records);
    // Four bytes of count, then 34 fixed bytes per record plus one byte per character of its name.
    // The names are 10, 0 and 31 characters long, which makes 4 + 102 + 41 = 147 bytes.
    EXPECT_EQ(bytes.size(), 4u + 3 * 34 + 10 + 31);
    TMassFileStream stream("lib", bytes);
    std::vector<TTexLibEntry> entries;
    ASSERT_TRUE(ReadTexLibFile(stream, entries));
    ASSERT_EQ(entries.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(entries[i].Name, records[i].Name);
        EXPECT_EQ(entries[i].Performance, records[i].Performance);
        EXPECT_EQ(entries[i].NoCompression, records[i].NoCompression);
    }
}

TEST(TexLibFileTest, EveryTruncationAndAnOversizedCountFailTheFileWithoutEntries) {
    const std::vector<uint8_t> bytes = datagen::WriteTexLib({{"Menu\\A.png", true, true}, {"B.png", false, false}});
    for (size_t size = 0; size < bytes.size(); ++size) {
        SCOPED_TRACE(size);
        TMassFileStream stream("lib", std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(size)));
        // The stale entry shows that a failed read empties the vector, so old content cannot pass
        // for a result.
        std::vector<TTexLibEntry> entries{{"stale", true, false}};
        EXPECT_FALSE(ReadTexLibFile(stream, entries));
        EXPECT_TRUE(entries.empty());
    }
    // Keeps both valid records but replaces the four count bytes in front of them. A count of 3
    // runs out of data at the third record, and the largest possible count has to fail in the same
    // way.
    for (uint32_t count : {3u, 0xFFFFFFFFu}) {
        datagen::TypedWriter writer;
        writer.Cardinal(count).Bytes(std::vector<uint8_t>(bytes.begin() + 4, bytes.end()));
        TMassFileStream stream("lib", writer.Take());
        std::vector<TTexLibEntry> entries;
        EXPECT_FALSE(ReadTexLibFile(stream, entries)) << count;
        EXPECT_TRUE(entries.empty());
    }
}

TEST_F(TexLibTest, APngOfTheArchiveReachesTheDeviceAsBgraOnAPowerOfTwoTexture) {
    datagen::PictureData dot{8, 8, 4, std::vector<uint8_t>(8 * 8 * 4, 0)};
    // One opaque red pixel at (4, 4); the picture is cropped to it plus one pixel on every side.
    dot.Pixels[(4 * 8 + 4) * 4] = 255;
    dot.Pixels[(4 * 8 + 4) * 4 + 3] = 255;
    MakeLibrary({{"Textures\\Wobbix.TexLib", LibraryOf({"Menu\\Wide.png", "Menu\\Dot.png"})},
                 {"Textures\\Menu\\Wide.png", datagen::WritePngPicture(Solid(300, 200, 10, 20, 30))},
                 {"Textures\\Menu\\Dot.png", datagen::WritePngPicture(dot)}});

    TMyTexture& wide = *Lib->GetItem(0);
    EXPECT_FALSE(wide.IsLoaded());
    // Drops what making the fixture and the registry logged, so the count below belongs to this
    // load alone.
    Device->ClearLog();
    ASSERT_TRUE(wide.Load());
    EXPECT_EQ(Calls("CreateTexture").size(), 1u);
    EXPECT_EQ(wide.D3DTexture->Width(), 512u);
    EXPECT_EQ(wide.D3DTexture->Height(), 256u);
    EXPECT_EQ(wide.UsedWidth, 300);
    EXPECT_EQ(wide.UsedHeight, 200);
    // The extent is the share of the texture that the picture covers: 300 / 512 and 200 / 256.
    // Both values are exact in a float, so plain equality holds.
    EXPECT_EQ(wide.Frame.Extent.X, 0.5859375f);
    EXPECT_EQ(wide.Frame.Extent.Y, 0.78125f);
    EXPECT_EQ(DevicePixel(wide, 299, 199), (Bgra{30, 20, 10, 255}));
    EXPECT_EQ(DevicePixel(wide, 300, 0), (Bgra{0, 0, 0, 255})) << "3-byte pictures are opaque everywhere";
    // Neither 300 nor 200 is a power of two; a picture without alpha wraps regardless of its size.
    EXPECT_TRUE(wide.IsWrapping());

    TMyTexture& dotTexture = *Lib->GetItem(1);
    ASSERT_TRUE(dotTexture.Load());
    EXPECT_EQ(dotTexture.D3DTexture->Width(), 4u);
    EXPECT_EQ(dotTexture.UsedWidth, 3);
    // The box includes its last row and column, so 3 to 5 is three pixels, rounded up to a texture
    // 4 wide. The red pixel moves from (4, 4) to (4 - 3, 4 - 3) = (1, 1).
    EXPECT_EQ(dotTexture.Picture->Crop, (TCropBox{3, 3, 5, 5}));
    EXPECT_EQ(DevicePixel(dotTexture, 1, 1), (Bgra{0, 0, 255, 255}));
    EXPECT_EQ(DevicePixel(dotTexture, 0, 0)[3], 0);
    EXPECT_TRUE(dotTexture.IsWrapping()) << "8 x 8 uncropped";

    // A second load makes no new device texture; a release keeps the picture for the next load.
    Device->ClearLog();
    EXPECT_TRUE(dotTexture.Load());
    dotTexture.Release();
    EXPECT_FALSE(dotTexture.IsLoaded());
    EXPECT_TRUE(dotTexture.PictureLoaded);
    EXPECT_TRUE(dotTexture.Load());
    // Only the load after the release creates a texture; the load before it finds the old one
    // still in place.
    EXPECT_EQ(Calls("CreateTexture").size(), 1u);
}

TEST_F(TexLibTest, APictureWiderOrTallerThan1024FailsBeforeItsFrameIsComputed) {
    MakeLibrary({{"Textures\\Wobbix.TexLib", LibraryOf({"Big\\Wide.png", "Big\\Tall.png", "Big\\Edge.png"})},
                 {"Textures\\Big\\Wide.png", datagen::WritePngPicture(Solid(1025, 2, 1, 1, 1))},
                 {"Textures\\Big\\Tall.png", datagen::WritePngPicture(Solid(2, 1025, 1, 1, 1))},
                 {"Textures\\Big\\Edge.png", datagen::WritePngPicture(Solid(1024, 1, 1, 1, 1))}});
    // The other side is just 2, so each picture fails by one side alone. The extents stay at zero
    // because no frame is worked out from the 0 that NextPowerOfTwo returns for 1025.
    for (int32_t index : {0, 1}) {
        TMyTexture& texture = *Lib->GetItem(index);
        SCOPED_TRACE(texture.Name);
        Device->ClearLog();
        EXPECT_FALSE(texture.Load());
        EXPECT_FALSE(texture.IsLoaded());
        EXPECT_TRUE(Calls("CreateTexture").empty());
        EXPECT_EQ(texture.Frame.Extent.X, 0.0f);
        EXPECT_EQ(texture.Frame.Extent.Y, 0.0f);
    }
    TMyTexture& edge = *Lib->GetItem(2);
    ASSERT_TRUE(edge.Load());
    EXPECT_EQ(edge.TexWidth, 1024);
    EXPECT_EQ(edge.Frame.Extent.X, 1.0f);
}

TEST(TexturePowerOfTwoTest, SidesRoundUpToPowersOfTwoUpTo1024) {
    // Zero and negative sizes give the smallest side, 1. A result of 0 means too large: 1 << 30 is
    // a power of two itself and still gives 0, because it lies above 1024.
    const std::vector<std::array<int32_t, 2>> cases = {{-5, 1},    {0, 1},       {1, 1},    {2, 2},      {3, 4},
                                                       {300, 512}, {1024, 1024}, {1025, 0}, {1 << 30, 0}};
    for (const auto& [size, expected] : cases) {
        EXPECT_EQ(TMyTexture::NextPowerOfTwo(size), expected) << size;
    }
}

TEST_F(TexLibTest, DetailCopiesAreScaledFromTheBasePicture) {
    MakeLibrary({{"Textures\\Wobbix.TexLib", LibraryOf({"A\\Wide.png", "A\\Small.png"})},
                 {"Textures\\A\\Wide.png", datagen::WritePngPicture(Solid(300, 200, 1, 2, 3))},
                 {"Textures\\A\\Small.png", datagen::WritePngPicture(Solid(3, 3, 1, 2, 3))}});
    TMyTexture& wide = *Lib->GetItem(0);
    ASSERT_TRUE(wide.Load());
    // Level 0 is the smallest copy, at one sixteenth, and level 4 is the half. Level 9 and a
    // factor above 1 give the texture itself and make no copy.
    EXPECT_EQ(wide.GetLOD(9), &wide);
    EXPECT_EQ(wide.GetLODByFactor(1.5f), &wide);
    TMyTexture* half = wide.GetLOD(4);
    ASSERT_NE(half, &wide);
    ASSERT_TRUE(half->IsLoaded());
    // Half of 300 x 200 is 150 x 100, and each side is then rounded up on its own, to 256 and 128.
    EXPECT_EQ(half->UsedWidth, 150);
    EXPECT_EQ(half->TexWidth, 256);
    EXPECT_EQ(half->TexHeight, 128);
    EXPECT_EQ(half->GetBase(), &wide);
    EXPECT_EQ(wide.GetLODByFactor(0.5f), half);
    EXPECT_EQ(DevicePixel(*half, 149, 99), (Bgra{3, 2, 1, 255}));

    TMyTexture& small = *Lib->GetItem(1);
    // The copy is asked for before its base was ever loaded. 3 / 16 is less than a pixel, so the
    // used size is held at 1, and a negative factor ends at this same smallest copy.
    TMyTexture* tiny = small.GetLOD(0);
    ASSERT_TRUE(tiny->IsLoaded());
    EXPECT_EQ(tiny->Scale, 1.0f / 16.0f);
    EXPECT_EQ(tiny->UsedWidth, 1);
    EXPECT_EQ(tiny->TexHeight, 1);
    EXPECT_EQ(small.GetLODByFactor(-1.0f), tiny);

    // Releasing the base releases its copies; usage brings back only what is marked.
    wide.Release();
    EXPECT_FALSE(half->IsLoaded());
}

TEST_F(TexLibTest, UsageLoadsWhatIsInUseOrPermanentAndReleasesTheRest) {
    const std::vector<uint8_t> png = datagen::WritePngPicture(Solid(4, 4, 1, 2, 3));
    MakeLibrary({{"Textures\\Wobbix.TexLib", LibraryOf({"A\\Used.png", "A\\Idle.png", "A\\Kept.png"})},
                 {"Textures\\A\\Used.png", png},
                 {"Textures\\A\\Idle.png", png},
                 {"Textures\\A\\Kept.png", png}});
    TMyTexture& used = *Lib->GetItem(0);
    TMyTexture& idle = *Lib->GetItem(1);
    TMyTexture* kept = Lib->LoadPermanent("a\\kept.png");
    ASSERT_EQ(kept, Lib->GetItem(2));
    ASSERT_TRUE(idle.Load());
    // From here on only one texture gets a mark. The one from LoadPermanent has to stay loaded
    // without any.
    Lib->ClearUsage();
    used.SetInUse(true);
    Lib->ApplyUsage();
    EXPECT_TRUE(used.IsLoaded());
    EXPECT_FALSE(idle.IsLoaded());
    EXPECT_TRUE(kept->IsLoaded());

    // Around a device reset the same set comes back.
    Lib->MarkLoadedInUse();
    Lib->ReleaseAll();
    EXPECT_FALSE(used.IsLoaded());
    Lib->ApplyUsage();
    EXPECT_TRUE(used.IsLoaded());
    EXPECT_FALSE(idle.IsLoaded());
    EXPECT_TRUE(kept->IsLoaded());
}

// A level as the renderer sees it: the reset restores the levels' textures and meshes only when one exists.
struct LevelPresent final : TFrameDrawer {
    bool HasLevel() const override { return true; }
    void RenderLevel(bool) override {}
};

TEST_F(TexLibTest, ATextureTheDeviceCutOffCountsAsUnloadedAndLoadsAgain) {
    MakeLibrary({{"Textures\\Wobbix.TexLib", LibraryOf({"A\\Rock.png"})},
                 {"Textures\\A\\Rock.png", datagen::WritePngPicture(Solid(4, 4, 10, 20, 30))}});
    TMyTexture& rock = *Lib->GetItem(0);
    ASSERT_TRUE(rock.Load());
    // The device goes away under the texture, as a reset that nobody announced does.
    ASSERT_TRUE(Device->Reset(BackBufferSize, BackBufferSize, true));
    EXPECT_FALSE(rock.IsLoaded());
    EXPECT_EQ(rock.DeviceTexture(), nullptr) << "a flush binds nothing rather than a texture the device refuses";
    // There is no Release in between. The lost device texture has to count as none, or Load would
    // take it for a finished one and return without making another.
    ASSERT_TRUE(rock.Load());
    EXPECT_TRUE(rock.IsLoaded());
    EXPECT_EQ(DevicePixel(rock, 3, 3), (Bgra{30, 20, 10, 255}));
}

TEST_F(TexLibTest, AfterARendererResetEveryTextureAndCopyThatWasLoadedIsLoadedAgainWithItsPixels) {
    const std::vector<uint8_t> png = datagen::WritePngPicture(Solid(8, 8, 10, 20, 30));
    MakeLibrary({{"Textures\\Wobbix.TexLib", LibraryOf({"A\\Base.png", "A\\Copied.png", "A\\Idle.png"})},
                 {"Textures\\A\\Base.png", png},
                 {"Textures\\A\\Copied.png", png},
                 {"Textures\\A\\Idle.png", png}});
    TMyTexture& base = *Lib->GetItem(0);
    TMyTexture& copied = *Lib->GetItem(1);
    TMyTexture& idle = *Lib->GetItem(2);
    ASSERT_TRUE(base.Load());
    TMyTexture* baseHalf = base.GetLOD(4);
    // Only a copy of this one is drawn: its base never made a device texture.
    TMyTexture* lonelyHalf = copied.GetLOD(4);
    ASSERT_TRUE(lonelyHalf->IsLoaded());
    ASSERT_FALSE(copied.IsLoaded());
    // Reading the picture makes no device texture, so the reset must not turn this entry into a
    // loaded one.
    ASSERT_TRUE(idle.LoadPicture());

    LevelPresent level;
    TMediaResourceUsers users(*Lib, AllMeshes());
    Mdx.SetFrameDrawer(&level);
    Mdx.SetResourceUsers(&users);
    EXPECT_EQ(Mdx.ResetDevice(BackBufferSize, BackBufferSize, nullptr), MdxOk);
    // Both pointers lead to locals of this test, while the renderer belongs to the fixture and
    // lives longer, so they are taken back before the locals go.
    Mdx.SetResourceUsers(nullptr);
    Mdx.SetFrameDrawer(nullptr);

    EXPECT_TRUE(base.IsLoaded());
    EXPECT_TRUE(baseHalf->IsLoaded());
    EXPECT_TRUE(lonelyHalf->IsLoaded());
    EXPECT_FALSE(copied.IsLoaded());
    EXPECT_FALSE(idle.IsLoaded());
    EXPECT_EQ(DevicePixel(base, 7, 7), (Bgra{30, 20, 10, 255}));
    EXPECT_EQ(DevicePixel(*lonelyHalf, 3, 3), (Bgra{30, 20, 10, 255}));
}

TEST_F(TexLibTest, ACropGroupSharesTheUnionOfItsCropBoxes) {
    MakeLibrary({{"Textures\\Wobbix.TexLib", LibraryOf({"Anim\\run@1.png", "Anim\\run@2.png", "Other\\x@1.png"})}});
    // Left, top, right, bottom. The values are invented and need not fit the 4 x 4 pictures. The
    // union of the first two takes the smaller left and top and the larger right and bottom: 8, 5,
    // 25, 30.
    std::array<TCropBox, 3> boxes = {TCropBox{10, 5, 20, 30}, TCropBox{8, 9, 25, 28}, TCropBox{0, 0, 99, 99}};
    for (int32_t i = 0; i < 3; ++i) {
        auto picture = Shape(4, 4, {{1, 1}});
        picture->Crop = boxes[static_cast<size_t>(i)];
        GivePicture(*Lib->GetItem(i), std::move(picture));
    }
    ASSERT_TRUE(Lib->PrepareCropGroup("Anim\\"));
    EXPECT_FALSE(Lib->PrepareCropGroup("anim\\")) << "folders compare case-sensitively";
    const TCropRect united{8, 5, 25, 30};
    EXPECT_EQ(Lib->GetItem(0)->CropRect, united);
    EXPECT_EQ(Lib->GetItem(1)->CropRect, united);
    // The offset is the picture's own left and top minus those of the union: 10 - 8 = 2 and 5 - 5
    // = 0 for the first, 8 - 8 = 0 and 9 - 5 = 4 for the second.
    EXPECT_EQ(Lib->GetItem(0)->CropOffsetX, 2);
    EXPECT_EQ(Lib->GetItem(0)->CropOffsetY, 0);
    EXPECT_EQ(Lib->GetItem(1)->CropOffsetX, 0);
    EXPECT_EQ(Lib->GetItem(1)->CropOffsetY, 4);
    // The third texture lies in another folder, so its large box neither widens the union nor
    // gives it a rectangle.
    EXPECT_EQ(Lib->GetItem(2)->CropRect.Right, 0);

    TMyTexture& first = *Lib->GetItem(0);
    ASSERT_TRUE(first.Load());
    // The whole union becomes the used area: 25 - 8 + 1 = 18 by 30 - 5 + 1 = 26. The opaque pixel
    // (1, 1) shifts by the offset (2, 0) and is read back at (3, 1).
    EXPECT_EQ(first.UsedWidth, 18);
    EXPECT_EQ(first.UsedHeight, 26);
    EXPECT_EQ(first.TexWidth, 32);
    EXPECT_EQ(DevicePixel(first, 3, 1)[3], 255) << "the picture sits at its offset in the frame";
}

// One shape with the arguments for its trace. Step keeps every nth corner of the outline, and
// Points lists the corners expected in order; it is empty when the trace must fail, since the
// count then has to be 0.
struct OutlineCase {
    const char* Name;
    int32_t Width;
    int32_t Height;
    std::vector<std::array<int32_t, 2>> Opaque;
    int32_t MaxCount;
    int32_t Step;
    bool Traced;
    std::vector<std::array<float, 2>> Points;
};

TEST_F(TexLibTest, TheOutlineFollowsThePixelEdgesOfTheOpaqueShape) {
    MakeLibrary({});
    // Points are pixel corners, not centres, so pixel (2, 2) reaches to (3, 3). The walk starts at
    // the top left and runs clockwise, with y pointing down. A 2 x 2 square has 8 corners, and a
    // limit of 8 already fails: the count has to stay below the limit.
    const std::vector<OutlineCase> cases = {
        {"a square, every corner",
         4,
         4,
         {{1, 1}, {2, 1}, {1, 2}, {2, 2}},
         100,
         1,
         true,
         {{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 3}, {1, 2}}},
        {"a square, every second corner",
         4,
         4,
         {{1, 1}, {2, 1}, {1, 2}, {2, 2}},
         100,
         2,
         true,
         {{1, 1}, {3, 1}, {3, 3}, {1, 3}}},
        {"an L at the picture's edges",
         2,
         2,
         {{0, 0}, {0, 1}, {1, 1}},
         100,
         1,
         true,
         {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}},
        {"one pixel", 3, 3, {{2, 2}}, 100, 1, true, {{2, 2}, {3, 2}, {3, 3}, {2, 3}}},
        {"more points than allowed", 4, 4, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}, 8, 1, false, {}},
        {"a step of zero", 3, 3, {{2, 2}}, 100, 0, false, {}},
        {"fully transparent", 3, 3, {}, 100, 1, false, {}},
    };
    for (const OutlineCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMyTexture texture("Shape.png", Lib.get(), 0);
        GivePicture(texture, Shape(c.Width, c.Height, c.Opaque));
        // Neither the points nor the count start with a plausible value, so a trace that leaves
        // them untouched is noticed. A failed trace must set the count to 0 itself.
        std::vector<TMyPoint> points(64, TMyPoint{-1.0f, -1.0f});
        int32_t count = -5;
        EXPECT_EQ(texture.TraceOutline(points, count, c.MaxCount, c.Step, 128), c.Traced);
        ASSERT_EQ(count, static_cast<int32_t>(c.Points.size()));
        for (size_t i = 0; i < c.Points.size(); ++i) {
            EXPECT_EQ(points[i].X, c.Points[i][0]) << i;
            EXPECT_EQ(points[i].Y, c.Points[i][1]) << i;
        }
    }
}

TEST_F(TexLibTest, TheOutlineNeverWritesPastThePointsItIsGivenAndNeedsAnAlphaChannel) {
    MakeLibrary({});
    TMyTexture texture("Shape.png", Lib.get(), 0);
    GivePicture(texture, Shape(4, 4, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}));
    std::array<TMyPoint, 3> three{};
    int32_t count = 0;
    // The square has 8 corners but the span holds three. The trace still succeeds and reports the
    // three it wrote, while OutlineCount keeps the full number.
    EXPECT_TRUE(texture.TraceOutline(three, count, 100, 1, 0));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(texture.OutlineCount, 8);

    TMyTexture flat("Flat.png", Lib.get(), 0);
    auto picture = std::make_unique<TPicture>();
    picture->Width = 2;
    picture->Height = 2;
    picture->BytesPerPixel = 3;
    picture->Pixels.assign(12, 200);
    GivePicture(flat, std::move(picture));
    // The count still holds 3 from the trace above, so the 0 checked next comes from this failed
    // call.
    EXPECT_FALSE(flat.TraceOutline(three, count, 100, 1, 0));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(flat.IsWrapping());
}

TEST(TextureWrapTest, AnAlphaPictureWrapsWhenOneUncroppedSideIsAPowerOfTwo) {
    // The third value is the expected answer, stored as a number because the array holds one type.
    // 2048 is a power of two but above the limit of 1024, so it does not count. The picture itself
    // is 2 x 2, which shows that only the uncropped size matters.
    const std::vector<std::array<int32_t, 3>> cases = {{64, 48, 1}, {60, 64, 1}, {60, 50, 0}, {2048, 50, 0}};
    for (const auto& [width, height, wraps] : cases) {
        TMyTexture texture("T.png", nullptr, 0);
        auto picture = Shape(2, 2, {{0, 0}});
        picture->UncroppedWidth = width;
        picture->UncroppedHeight = height;
        GivePicture(texture, std::move(picture));
        EXPECT_EQ(texture.IsWrapping(), wraps != 0) << width << " x " << height;
    }
}

TEST_F(TexLibTest, ClearCellsMarkTheTrianglesWithoutAnOpaquePixel) {
    MakeLibrary({});
    TMyTexture clear("Clear.png", Lib.get(), 0);
    GivePicture(clear, Shape(8, 8, {}));
    const TClear_Tex_Fragments* grid = clear.GetClearCells(2, 2);
    ASSERT_NE(grid, nullptr);
    // Two columns times two rows times two triangles per cell make 8 flags.
    EXPECT_EQ(grid->Clear, std::vector<bool>(8, true)) << "a fully transparent picture is clear everywhere";
    EXPECT_EQ(clear.GetClearCells(2, 2), grid) << "a grid is computed once and kept";

    // The pixel in the lower-right corner lies only in the lower-right triangle of the last cell, whose
    // diagonal runs from its upper-right to its lower-left corner.
    TMyTexture corner("Corner.png", Lib.get(), 0);
    GivePicture(corner, Shape(8, 8, {{7, 7}}));
    // Each cell covers 4 x 4 pixels, so pixel (7, 7) lies in the fourth cell, whose two triangles
    // have indexes 6 and 7. Index 6 must stay clear although it shares that cell.
    for (int32_t index = 0; index < 8; ++index) {
        EXPECT_EQ(corner.IsClearTriangle(2, 2, index), index != 7) << index;
    }
    EXPECT_FALSE(corner.IsClearTriangle(2, 2, 8)) << "an index outside the grid";
    EXPECT_EQ(corner.GetClearCells(0, 2), nullptr) << "a grid without cells";
}

TEST_F(TexLibTest, APictureWithoutAlphaHasNoClearCells) {
    MakeLibrary({});
    TMyTexture flat("Flat.png", Lib.get(), 0);
    auto picture = std::make_unique<TPicture>();
    picture->Width = 2;
    picture->Height = 2;
    picture->BytesPerPixel = 3;
    picture->Pixels.assign(12, 0);
    GivePicture(flat, std::move(picture));
    // All bytes are zero here, but without an alpha channel they mean black and not transparent.
    // There is no grid, and no triangle may be reported as clear.
    EXPECT_EQ(flat.GetClearCells(1, 1), nullptr);
    EXPECT_FALSE(flat.IsClearTriangle(1, 1, 0));
}
} // namespace
} // namespace wx
