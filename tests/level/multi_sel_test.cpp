#include "level/multi_sel.h"

#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "datagen/archive_writer.h"
#include "datagen/demo_objects.h"
#include "datagen/demo_textures.h"
#include "datagen/frm_anim_writer.h"
#include "datagen/level_sound_writer.h"
#include "datagen/object_group_writer.h"
#include "level/level.h"
#include "media/frm_anim.h"
#include "media/level_sounds.h"
#include "media/mdx.h"
#include "media/mesh.h"
#include "media/tex_lib.h"
#include "support/temp_folder.h"
#include "tools/obj_lib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

using datagen::ObjectGroupCounts;
using datagen::ObjectGroupStart;
using datagen::TypedWriter;

datagen::FrameAnimRecord EightFrames() {
    datagen::FrameAnimRecord record;
    for (int i = 0; i < 8; ++i) {
        record.Frames.push_back("Anim\\f" + std::to_string(i) + ".png");
    }
    record.Looping = 1;
    record.SoundName = "Voices\\hi.ogg";
    return record;
}

datagen::LevelSoundRecord Emitter() {
    datagen::LevelSoundRecord record;
    record.SampleName = "Ambient\\birds.ogg";
    record.X = 5.0f;
    record.Y = 6.0f;
    record.Id = 42;
    record.MinDelay = 10;
    record.MaxDelay = 20;
    return record;
}

std::vector<uint8_t> MeshFile() {
    datagen::MeshSectionList sections;
    sections.WorkingOutline(std::vector<datagen::MeshPoint>{{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 10.0f}});
    return datagen::ObjectMeshFile({{9, 9}, std::string("Stone"), std::nullopt}, sections, 0.0f);
}

// A level over an archive set built per test, with the object library rooted at it.
class ObjectGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Folder.Path().empty());
        Root = Folder.Path().string() + "/";
        Library = std::make_unique<TObjLib>(Root);
        ObjLib = Library.get();
        MassFile = nullptr;
    }
    void TearDown() override {
        Level.reset();
        MassFile = nullptr;
        Archives.reset();
        ObjLib = nullptr;
    }

    void Add(const std::string& name, std::vector<uint8_t> bytes) {
        ASSERT_TRUE(Writer.AddFile("Objects\\" + name, std::move(bytes)));
    }
    void Open() {
        ASSERT_TRUE(Writer.WriteTo(Root + datagen::ArchiveFileName(1)));
        Archives = std::make_unique<TMassFile>(Root);
        MassFile = Archives.get();
        Level = std::make_unique<TLevel>();
    }

    test::TempFolder Folder{"object-groups"};
    std::string Root;
    datagen::ArchiveWriter Writer;
    std::unique_ptr<TMassFile> Archives;
    std::unique_ptr<TObjLib> Library;
    std::unique_ptr<TLevel> Level;
};

TEST(FigureFileName, PadsTheNumberToFourDigits) {
    EXPECT_EQ(FigureFileName(7), "Figures\\0007.gms");
    EXPECT_EQ(FigureFileName(0), "Figures\\0000.gms");
    EXPECT_EQ(FigureFileName(12345), "Figures\\12345.gms");
}

TEST(LevelMediaTest, LevelIsTheMediaLevelWithItsManagers) {
    {
        TLevel level;
        EXPECT_EQ(CurrentLevelMedia, &level);
        EXPECT_EQ(level.Materials, level.MaterialMan.get());
        EXPECT_EQ(level.FrameAnims, level.FrameAnimMan.get());
        ASSERT_NE(level.FrameAnims, nullptr);
        EXPECT_EQ(level.FrameAnims->Level, &level);
        EXPECT_NE(level.Selection, nullptr);
        EXPECT_NE(level.Selection2, nullptr);
        EXPECT_NE(level.Groups, nullptr);
    }
    EXPECT_EQ(CurrentLevelMedia, nullptr);
    EXPECT_EQ(CurrentLevel, nullptr);
}

TEST_F(ObjectGroupTest, AnimationFileAddsTheSelectedInstance) {
    Add("Animations\\0045.gms", datagen::FrameAnimFile({{}, std::string("Faces"), std::nullopt}, EightFrames()));
    Open();
    TMultiSelection group(Level.get());
    int32_t kind = 0;
    ASSERT_TRUE(group.LoadFile("Animations\\0045.gms", kind, 300.0f, 400.0f));
    EXPECT_EQ(kind, ObjectFileKindOther);
    EXPECT_EQ(group.Name, "Faces");
    TFrmAnimMan& animations = *Level->FrameAnims;
    ASSERT_EQ(animations.Count(), 1);
    TFrmAnim* animation = animations.Item(0);
    EXPECT_EQ(animations.Selected, animation);
    EXPECT_EQ(group.FrameAnim, animation);
    EXPECT_EQ(animation->Name, "Animations\\0045.gms");
    EXPECT_EQ(animation->SecondLabel, "Faces");
    EXPECT_EQ(animation->Frames.size(), 8u);
    EXPECT_EQ(animation->SoundName, "Voices\\hi.ogg");
    EXPECT_EQ(animation->Number(), 45);
    animation->Reset();
    EXPECT_EQ(animation->Duration, 800);
}

TEST_F(ObjectGroupTest, LevelSoundFileAddsAnEmitterOnThePoint) {
    Add("Sounds\\birds.gms", datagen::LevelSoundFile({}, Emitter()));
    Open();
    int32_t kind = 0;
    ASSERT_TRUE(Level->LoadObjectFile("Sounds\\birds.gms", kind, 300.0f, -40.0f));
    EXPECT_EQ(kind, ObjectFileKindLevelSound);
    ASSERT_EQ(Level->LevelSounds.size(), 1u);
    const TLevelSound& sound = *Level->LevelSounds[0];
    EXPECT_EQ(sound.SampleName, "Ambient\\birds.ogg");
    EXPECT_FLOAT_EQ(sound.Position.X, 300.0f);
    EXPECT_FLOAT_EQ(sound.Position.Y, -40.0f);
    EXPECT_FLOAT_EQ(sound.StartPosition.X, 300.0f);
    EXPECT_FLOAT_EQ(sound.StartPosition.Y, -40.0f);
    EXPECT_EQ(sound.MaxDelay, 20);
    EXPECT_EQ(Level->FindLevelSound(sound.Id), &sound);
    EXPECT_EQ(Level->FindLevelSound(0), nullptr);
}

TEST_F(ObjectGroupTest, MeshFileLoadsWithoutASelectedObject) {
    Add("Things\\stone.gms", MeshFile());
    Open();
    TMultiSelection group(Level.get());
    int32_t kind = 0;
    ASSERT_TRUE(group.LoadFile("Things\\stone.gms", kind, 0.0f, 0.0f));
    EXPECT_EQ(kind, ObjectFileKindOther);
    EXPECT_EQ(group.Name, "Stone");
    EXPECT_TRUE(group.IsEmpty());
    EXPECT_EQ(Level->FrameAnims->Count(), 0);
    // Nothing was loaded, so centring moves nothing.
    const TMyRect bounds = group.GetBounds();
    EXPECT_EQ(bounds.Left, 0.0f);
    EXPECT_EQ(bounds.Right, 0.0f);

    TMesh mesh(nullptr, nullptr);
    ASSERT_TRUE(group.LoadMeshFile("Things\\stone.gms", mesh));
    EXPECT_EQ(mesh.Outline.size(), 3u);
    EXPECT_EQ(mesh.SourceOutline.size(), 3u);
}

TEST_F(ObjectGroupTest, MissingFileOrLevelLoadsNothing) {
    Add("Animations\\0045.gms", datagen::FrameAnimFile({}, EightFrames()));
    Open();
    TMultiSelection group(Level.get());
    int32_t kind = 5;
    EXPECT_FALSE(group.LoadFile("Animations\\0099.gms", kind, 0.0f, 0.0f));
    EXPECT_EQ(kind, 0);
    TMultiSelection orphan(nullptr);
    EXPECT_FALSE(orphan.LoadFile("Animations\\0045.gms", kind, 0.0f, 0.0f));
    TMesh mesh(nullptr, nullptr);
    EXPECT_FALSE(group.LoadMeshFile("Animations\\0099.gms", mesh));
    EXPECT_FALSE(group.LoadMeshFile("Animations\\0045.gms", mesh)) << "an animation file holds no mesh";
    EXPECT_TRUE(mesh.Outline.empty());
    EXPECT_EQ(Level->FrameAnims->Count(), 0);
}

// Records the game cannot read yet, and counts no file can mean: the file fails and adds nothing.
TEST_F(ObjectGroupTest, UnreadableOrNegativeCountsFailTheFile) {
    struct Case {
        const char* Name;
        ObjectGroupCounts Counts;
        int32_t MeshMarker;
        std::vector<int32_t> Tail;
    };
    const std::vector<int32_t> emptyTail = {0, 0, 0};
    const Case cases[] = {
        {"figures", {1}, 0, emptyTail},
        {"negative figures", {-2}, 0, emptyTail},
        {"spline objects", {0, 0, 1}, 0, emptyTail},
        {"negative spline objects", {0, 0, -1}, 0, emptyTail},
        {"winds", {0, 0, 0, 1}, 0, emptyTail},
        {"waters", {0, 0, 0, 0, -4}, 0, emptyTail},
        {"sky", {0, 0, 0, 0, 0, 1}, 0, emptyTail},
        {"boosts", {0, 0, 0, 0, 0, 0, 1}, 0, emptyTail},
        {"spline animations", {}, 0, {2, 0, 0}},
        {"negative spline animations", {}, 0, {-1, 0, 0}},
        {"attached emitters", {}, 0, {0, 1113, 1, 0}},
        {"negative attached emitters", {}, 0, {0, 1113, -1, 0}},
        {"free emitters", {}, 0, {0, 0, 1114, 3}},
    };
    for (const Case& c : cases) {
        TypedWriter writer;
        datagen::WriteObjectGroupStart(writer, {});
        datagen::WriteObjectGroupCounts(writer, c.Counts);
        writer.Int32(c.MeshMarker);
        for (int32_t value : c.Tail) {
            writer.Int32(value);
        }
        writer.Zeros(36);
        Add(std::string("Bad\\") + c.Name + ".gms", writer.Take());
    }
    TypedWriter good;
    datagen::WriteObjectGroupStart(good, {});
    datagen::WriteObjectGroupCounts(good, {0, 0, 0, 0, 0, 2, 0});
    good.Int32(0);
    datagen::WriteObjectGroupTail(good, {0, 0, 0});
    Add("Bad\\empty.gms", good.Take());
    Open();
    for (const Case& c : cases) {
        TMultiSelection group(Level.get());
        int32_t kind = 0;
        EXPECT_FALSE(group.LoadFile(std::string("Bad\\") + c.Name + ".gms", kind, 0.0f, 0.0f)) << c.Name;
    }
    TMultiSelection group(Level.get());
    int32_t kind = 0;
    EXPECT_TRUE(group.LoadFile("Bad\\empty.gms", kind, 0.0f, 0.0f)) << "empty lists and a sky flag other than 1";
    EXPECT_EQ(kind, ObjectFileKindOther);
    EXPECT_EQ(Level->FrameAnims->Count(), 0);
    EXPECT_TRUE(Level->LevelSounds.empty());
}

TEST_F(ObjectGroupTest, TruncatedFilesFailAndLeaveNothingBehind) {
    const std::vector<std::vector<uint8_t>> files = {
        datagen::FrameAnimFile({{1, 2, 3}, std::string("Faces"), std::nullopt}, EightFrames()),
        datagen::LevelSoundFile({}, Emitter()),
        datagen::ObjectMeshFile({}, datagen::MeshSectionList{}, 0.0f),
    };
    std::vector<std::string> names;
    for (size_t f = 0; f < files.size(); ++f) {
        for (size_t cut = 0; cut < files[f].size(); ++cut) {
            names.push_back("Cut\\" + std::to_string(f) + "_" + std::to_string(cut) + ".gms");
            Add(names.back(), std::vector<uint8_t>(files[f].begin(), files[f].begin() + static_cast<long>(cut)));
        }
    }
    Add("Cut\\lying.gms", datagen::FrameAnimFile({{1, 2}, std::nullopt, 1000}, EightFrames()));
    Add("Cut\\negative.gms", datagen::FrameAnimFile({{}, std::nullopt, -8}, EightFrames()));
    Open();
    for (const std::string& name : names) {
        TMultiSelection group(Level.get());
        int32_t kind = 0;
        if (name.starts_with("Cut\\2_")) {
            // An object file's mesh part is not read without a selected object: only its frame counts.
            group.LoadFile(name, kind, 0.0f, 0.0f);
            continue;
        }
        EXPECT_FALSE(group.LoadFile(name, kind, 0.0f, 0.0f)) << name;
    }
    TMultiSelection group(Level.get());
    int32_t kind = 0;
    EXPECT_FALSE(group.LoadFile("Cut\\lying.gms", kind, 0.0f, 0.0f));
    EXPECT_FALSE(group.LoadFile("Cut\\negative.gms", kind, 0.0f, 0.0f));
    EXPECT_EQ(Level->FrameAnims->Count(), 0);
    EXPECT_TRUE(Level->LevelSounds.empty());
}

TEST_F(ObjectGroupTest, FigureFileKindIsTheFirstRecordsMaterial) {
    TypedWriter figure;
    datagen::WriteObjectGroupStart(figure, {});
    figure.Int32(1);
    figure.Int32(3);
    Add(FigureFileName(7), figure.Take());
    TypedWriter none;
    datagen::WriteObjectGroupStart(none, {});
    none.Int32(0);
    Add(FigureFileName(8), none.Take());
    Open();
    TMultiSelection group(nullptr);
    EXPECT_EQ(group.FigureFileKind(7), 3);
    EXPECT_EQ(group.FigureFileKind(8), 0);
    EXPECT_EQ(group.FigureFileKind(9), 0);
}

TEST_F(ObjectGroupTest, LibraryLoadsEveryAnimationFileOnce) {
    Add("Animations\\0045.gms", datagen::FrameAnimFile({}, EightFrames()));
    datagen::FrameAnimRecord other;
    other.Frames = {"Anim\\x.png", "Anim\\y.png"};
    other.FramesPerSecond = 4.0f;
    Add("Animations\\0076.gms", datagen::FrameAnimFile({}, other));
    Add("Animations\\stone.gms", MeshFile());
    const std::vector<uint8_t> whole = datagen::FrameAnimFile({}, other);
    Add("Animations\\0077.gms", std::vector<uint8_t>(whole.begin(), whole.end() - 5));
    Open();
    TFrmAnimMan& animations = *Level->FrameAnims;
    animations.LoadLibrary();
    ASSERT_EQ(animations.Library.size(), 2u);
    EXPECT_EQ(animations.Count(), 0) << "the loader's instances are removed again";
    TFrmAnim* face = animations.GetAnim("animations\\0045.GMS", 3);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->Frames.size(), 8u);
    EXPECT_EQ(face->Duration, 800);
    EXPECT_EQ(face->Key, 3);
    TFrmAnim* wheel = animations.GetAnim("Animations\\0076.gms", 3);
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->Duration, 500);
    EXPECT_EQ(animations.GetAnim("Animations\\0077.gms", 3), nullptr);
    EXPECT_EQ(animations.GetAnimForSound(1010101, "Voices\\hi.ogg")->Number(), 45);
}

TEST(GroupRecordTest, GroupsReadTheirNamesAndSkipIndexesOutsideTheLevel) {
    TypedWriter writer;
    writer.Int32(2);
    for (const char* name : {"left", "right"}) {
        writer.String(name);
        for (int list = 0; list < 4; ++list) {
            writer.Int32(2).Int32(0).Int32(7);
        }
        writer.Byte(1);
        writer.Zeros(32);
    }
    writer.Zeros(16);
    const std::vector<uint8_t> whole = writer.Take();
    TMultiMultiSelection groups(nullptr);
    TMassFileStream stream("groups", whole);
    ASSERT_TRUE(groups.LoadFromStream(stream));
    EXPECT_EQ(stream.Position(), stream.Size());
    ASSERT_EQ(groups.Count(), 2);
    EXPECT_EQ(groups.Groups[1]->Name, "right");
    EXPECT_TRUE(groups.Groups[0]->IsEmpty());
    EXPECT_EQ(groups.Groups[0]->Sky, nullptr) << "a level without a sky";

    EXPECT_FALSE(groups.Delete(2));
    EXPECT_TRUE(groups.Delete(0));
    EXPECT_EQ(groups.Groups[0]->Name, "right");
    EXPECT_TRUE(groups.RemoveEmptyGroups());
    EXPECT_EQ(groups.Count(), 0);
    EXPECT_FALSE(groups.RemoveEmptyGroups());

    for (size_t cut = 0; cut < whole.size(); ++cut) {
        TMassFileStream cutStream("cut", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)));
        TMultiMultiSelection damaged(nullptr);
        EXPECT_FALSE(damaged.LoadFromStream(cutStream)) << cut;
    }
    for (int32_t count : {-1, 3, 2147483647}) {
        std::vector<uint8_t> damaged = whole;
        TypedWriter patch;
        patch.Int32(count);
        std::copy(patch.Data().begin(), patch.Data().end(), damaged.begin());
        TMassFileStream damagedStream("count", damaged);
        TMultiMultiSelection lying(nullptr);
        EXPECT_FALSE(lying.LoadFromStream(damagedStream)) << count;
    }
    std::vector<uint8_t> negativeList = whole;
    TypedWriter patch;
    patch.Int32(-1);
    // The first group's first index count follows the group count and the name "left".
    std::copy(patch.Data().begin(), patch.Data().end(), negativeList.begin() + 12);
    TMassFileStream negativeStream("list", negativeList);
    TMultiMultiSelection negative(nullptr);
    EXPECT_FALSE(negative.LoadFromStream(negativeStream));
}

// The demo data set: every animation the level names loads with frames of the demo texture library, and
// the demo objects load their meshes.
TEST_F(ObjectGroupTest, DemoArchiveAnimationsAndObjectsLoad) {
    ASSERT_TRUE(datagen::AddDemoObjects(Writer));
    ASSERT_TRUE(datagen::AddDemoTextures(Writer));
    Open();
    TTexLib textures(MDX, Root);
    TTexLib* saved = TexLib;
    TexLib = &textures;
    TFrmAnimMan& animations = *Level->FrameAnims;
    const std::vector<std::string> known = datagen::DemoTextureNames();
    for (const char* name :
         {"Animations\\0076.gms", "Animations\\0052.gms", "Animations\\0053.gms", "Animations\\0045.gms",
          "Animations\\0046.gms", "Animations\\0047.gms", "Animations\\0048.gms", "Animations\\0049.gms",
          "Animations\\0050.gms", "Animations\\0051.gms", "Animations\\0054.gms"}) {
        TFrmAnim* animation = animations.GetAnim(name, FrmAnimKeyPreload);
        ASSERT_NE(animation, nullptr) << name;
        EXPECT_GT(animation->Duration, 0) << name;
        for (TMyTexture* frame : animation->Frames) {
            ASSERT_NE(frame, nullptr);
            EXPECT_TRUE(frame->FileExists) << name << ": " << frame->Name;
            EXPECT_NE(std::find(known.begin(), known.end(), frame->Name), known.end()) << name << ": " << frame->Name;
        }
        EXPECT_TRUE(animations.RemoveAnim(animation));
    }
    EXPECT_EQ(animations.Library.size(), datagen::DemoAnimationFiles().size());
    for (const std::string& file : datagen::DemoObjectFiles()) {
        const std::string name = file.substr(std::string("Objects\\").size());
        TMesh mesh(nullptr, nullptr);
        EXPECT_TRUE(mesh.LoadGMS(name)) << name;
        EXPECT_FALSE(mesh.Triangles.empty()) << name;
        const std::vector<std::string> cached = datagen::DemoCachedObjectFiles();
        if (std::find(cached.begin(), cached.end(), file) == cached.end()) {
            // A cached object takes its texture from the level object's record, not from its file.
            EXPECT_NE(mesh.Texture, nullptr) << name;
        }
    }
    for (const std::string& file : datagen::DemoCachedObjectFiles()) {
        TMesh mesh(nullptr, nullptr);
        EXPECT_TRUE(mesh.ReadCache(file.substr(std::string("Objects\\").size()))) << file;
    }
    TexLib = saved;
}

} // namespace
} // namespace wx
