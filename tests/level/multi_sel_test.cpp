/*
 * Builds small archives in a temporary folder, loads object-group files from them into a level and
 * checks what joined the level and the receiving group. A fixture test queues its files with Add,
 * then calls Open, which writes the archive, opens it and creates the level; what is queued after
 * Open is not in that archive. Loading goes either through a TMultiSelection of the test's own or
 * through the level, whose Selection2 then holds what the file brought. The damaged-file tests
 * load many files into one level, so that anything a failed load leaves behind shows in the
 * level's lists. Further tests read group records, which name a level's objects by index, from
 * level files and bare streams.
 */
#include "level/multi_sel.h"

#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "datagen/archive_writer.h"
#include "datagen/boost_writer.h"
#include "datagen/demo_faces.h"
#include "datagen/demo_figures.h"
#include "datagen/demo_objects.h"
#include "datagen/demo_textures.h"
#include "datagen/frm_anim_writer.h"
#include "datagen/level_sound_writer.h"
#include "datagen/level_writer.h"
#include "datagen/object_group_writer.h"
#include "datagen/spline_obj_writer.h"
#include "level/level.h"
#include "media/effects.h"
#include "media/frm_anim.h"
#include "media/level_sounds.h"
#include "media/lights.h"
#include "media/mdx.h"
#include "media/mesh.h"
#include "media/tex_lib.h"
#include "support/temp_folder.h"
#include "tools/obj_lib.h"
#include "world/boost.h"
#include "world/particle_system.h"
#include "world/spline_anim.h"
#include "world/spline_obj.h"
#include "world/water.h"
#include "world/wind.h"
#include "world/wobbix.h"
#include "world/wobbixs_man.h"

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

// Sets no frame rate, so the record's default applies: the tests expect a duration of 800 for
// these eight frames, 100 for each. The looping flag and the sound name are set so that a lookup
// by sound has something to find.
datagen::FrameAnimRecord EightFrames() {
    datagen::FrameAnimRecord record;
    for (int i = 0; i < 8; ++i) {
        record.Frames.push_back("Anim\\f" + std::to_string(i) + ".png");
    }
    record.Looping = 1;
    record.SoundName = "Voices\\hi.ogg";
    return record;
}

// The position (5, 6) differs from the point the test loads at, so an emitter left at its stored
// place would be noticed. The two delays differ as well, so that a swap of them shows in the check
// of MaxDelay.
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

// Three points are the smallest outline that encloses an area. The working outline is the one
// section written; the tests still expect the source outline to have three points after loading.
// The group name "Stone" differs from the file name stone.gms by its capital, which shows where a
// loaded name came from.
std::vector<uint8_t> MeshFile() {
    datagen::MeshSectionList sections;
    sections.WorkingOutline(std::vector<datagen::MeshPoint>{{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 10.0f}});
    return datagen::ObjectMeshFile({{9, 9}, std::string("Stone"), std::nullopt}, sections, 0.0f);
}

// A level over an archive set built per test, with the object library rooted at it.
class ObjectGroupTest : public ::testing::Test {
protected:
    // Root ends with a slash because Open appends the archive's file name to it directly. MassFile
    // stays null until Open, so a test that skips Open works without an archive.
    void SetUp() override {
        ASSERT_FALSE(Folder.Path().empty());
        Root = Folder.Path().string() + "/";
        Library = std::make_unique<TObjLib>(Root);
        ObjLib = Library.get();
        MassFile = nullptr;
    }
    // The level goes first, while the archive set and the object library that the globals point to
    // still exist. MassFile is cleared before the archives it points to are destroyed, and ObjLib
    // before the fixture's members go.
    void TearDown() override {
        Level.reset();
        MassFile = nullptr;
        Archives.reset();
        ObjLib = nullptr;
    }

    // Names are given as the loaders take them, relative to the Objects folder, and the prefix is
    // added here. A failed ASSERT_TRUE ends this helper alone: the failure is recorded and the
    // calling test runs on.
    void Add(const std::string& name, std::vector<uint8_t> bytes) {
        ASSERT_TRUE(Writer.AddFile("Objects\\" + name, std::move(bytes)));
    }
    // The order matters: the archive has to be on disk before TMassFile is opened on the folder,
    // and MassFile has to be set before the level is built, so that the level finds the archive
    // from its first use on.
    void Open() {
        ASSERT_TRUE(Writer.WriteTo(Root + datagen::ArchiveFileName(1)));
        Archives = std::make_unique<TMassFile>(Root);
        MassFile = Archives.get();
        Level = std::make_unique<TLevel>();
    }

    // As the first member it is destroyed last, after the members that were built on its path.
    test::TempFolder Folder{"object-groups"};
    std::string Root;
    datagen::ArchiveWriter Writer;
    std::unique_ptr<TMassFile> Archives;
    std::unique_ptr<TObjLib> Library;
    std::unique_ptr<TLevel> Level;
};

// Four digits are a minimum width and not a limit: 7 becomes 0007, while 12345 keeps its five
// digits.
TEST(FigureFileName, PadsTheNumberToFourDigits) {
    EXPECT_EQ(FigureFileName(7), "Figures\\0007.gms");
    EXPECT_EQ(FigureFileName(0), "Figures\\0000.gms");
    EXPECT_EQ(FigureFileName(12345), "Figures\\12345.gms");
}

// The inner block ends the level's life before the last two checks. While it lives the level is
// registered as the current media level; once it is gone both globals have to be null again, or
// the next user would follow a dangling pointer.
TEST(LevelMediaTest, LevelIsTheMediaLevelWithItsManagers) {
    {
        TLevel level;
        EXPECT_EQ(CurrentLevelMedia, &level);
        // The plain pointers that media code reads have to name the very managers the level owns,
        // not second instances.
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
    // A group of the test's own, apart from the level's selections. It takes the name from the
    // file, while the animation itself goes into the level's animation manager, and the group just
    // points to it.
    TMultiSelection group(Level.get());
    int32_t kind = 0;
    ASSERT_TRUE(group.LoadFile("Animations\\0045.gms", kind, 300.0f, 400.0f));
    // An animation has no kind of its own: the caller learns that it is one from the group's
    // FrameAnim.
    EXPECT_EQ(kind, ObjectFileKindOther);
    EXPECT_EQ(group.Name, "Faces");
    TFrmAnimMan& animations = *Level->FrameAnims;
    ASSERT_EQ(animations.Count(), 1);
    TFrmAnim* animation = animations.Item(0);
    EXPECT_EQ(animations.Selected, animation);
    EXPECT_EQ(group.FrameAnim, animation);
    // The animation is known by the path it was loaded from, and the group name in the file
    // becomes its second label. Number() is taken from the path: "0045" gives 45.
    EXPECT_EQ(animation->Name, "Animations\\0045.gms");
    EXPECT_EQ(animation->SecondLabel, "Faces");
    EXPECT_EQ(animation->Frames.size(), 8u);
    EXPECT_EQ(animation->SoundName, "Voices\\hi.ogg");
    EXPECT_EQ(animation->Number(), 45);
    // Reset comes before the duration is read, so the value checked is the one worked out from the
    // frames: 8 frames of 100 give 800.
    animation->Reset();
    EXPECT_EQ(animation->Duration, 800);
}

TEST_F(ObjectGroupTest, LevelSoundFileAddsAnEmitterOnThePoint) {
    Add("Sounds\\birds.gms", datagen::LevelSoundFile({}, Emitter()));
    Open();
    int32_t kind = 0;
    // The load point replaces the record's own position (5, 6) instead of being added to it, which
    // would give (305, -34).
    ASSERT_TRUE(Level->LoadObjectFile("Sounds\\birds.gms", kind, 300.0f, -40.0f));
    EXPECT_EQ(kind, ObjectFileKindLevelSound);
    ASSERT_EQ(Level->LevelSounds.size(), 1u);
    const TLevelSound& sound = *Level->LevelSounds[0];
    EXPECT_EQ(sound.SampleName, "Ambient\\birds.ogg");
    EXPECT_FLOAT_EQ(sound.Position.X, 300.0f);
    EXPECT_FLOAT_EQ(sound.Position.Y, -40.0f);
    // The start position has to move along with the current one, or the emitter would have two
    // different places.
    EXPECT_FLOAT_EQ(sound.StartPosition.X, 300.0f);
    EXPECT_FLOAT_EQ(sound.StartPosition.Y, -40.0f);
    EXPECT_EQ(sound.MaxDelay, 20);
    // Looks the sound up by the id it has after loading and not by the 42 of the record, so the
    // check holds whichever id the level gives it. Id 0 finds nothing.
    EXPECT_EQ(Level->FindLevelSound(sound.Id), &sound);
    EXPECT_EQ(Level->FindLevelSound(0), nullptr);
}

TEST_F(ObjectGroupTest, MeshFileLoadsWithoutASelectedObject) {
    Add("Things\\stone.gms", MeshFile());
    Open();
    TMultiSelection group(Level.get());
    int32_t kind = 0;
    // The load succeeds and the name is read, although the level has no selected object that could
    // take the mesh. The group stays empty, and the caller gets no error from which to tell that
    // nothing was placed.
    ASSERT_TRUE(group.LoadFile("Things\\stone.gms", kind, 0.0f, 0.0f));
    EXPECT_EQ(kind, ObjectFileKindOther);
    EXPECT_EQ(group.Name, "Stone");
    EXPECT_TRUE(group.IsEmpty());
    EXPECT_EQ(Level->FrameAnims->Count(), 0);
    // Nothing was loaded, so centring moves nothing.
    const TMyRect bounds = group.GetBounds();
    // An empty group has to report a zero rectangle. Bounds left at the extreme values of an
    // unfinished minimum and maximum search would turn into a huge move when centring.
    EXPECT_EQ(bounds.Left, 0.0f);
    EXPECT_EQ(bounds.Right, 0.0f);

    TMesh mesh(nullptr, nullptr);
    // LoadMeshFile takes its target from the caller, so the same file that placed nothing above
    // does deliver its mesh here.
    ASSERT_TRUE(group.LoadMeshFile("Things\\stone.gms", mesh));
    EXPECT_EQ(mesh.Outline.size(), 3u);
    EXPECT_EQ(mesh.SourceOutline.size(), 3u);
}

TEST_F(ObjectGroupTest, MissingFileOrLevelLoadsNothing) {
    Add("Animations\\0045.gms", datagen::FrameAnimFile({}, EightFrames()));
    Open();
    TMultiSelection group(Level.get());
    // Starts at 5 so that the check below proves the failed load wrote the 0. A caller may
    // therefore read the kind after a failure without seeing the result of an earlier load.
    int32_t kind = 5;
    EXPECT_FALSE(group.LoadFile("Animations\\0099.gms", kind, 0.0f, 0.0f));
    EXPECT_EQ(kind, 0);
    // The file exists in the archive, so it is the missing level that makes this load fail.
    TMultiSelection orphan(nullptr);
    EXPECT_FALSE(orphan.LoadFile("Animations\\0045.gms", kind, 0.0f, 0.0f));
    TMesh mesh(nullptr, nullptr);
    EXPECT_FALSE(group.LoadMeshFile("Animations\\0099.gms", mesh));
    EXPECT_FALSE(group.LoadMeshFile("Animations\\0045.gms", mesh)) << "an animation file holds no mesh";
    EXPECT_TRUE(mesh.Outline.empty());
    EXPECT_EQ(Level->FrameAnims->Count(), 0);
}

// Lists announced without their records, and counts no file can hold: the file fails and adds nothing.
TEST_F(ObjectGroupTest, ListsTheFileCannotHoldFailIt) {
    // Counts are in file order: figures, a reserved value, spline objects, winds, waters, the sky
    // flag, boosts. Trailing ones left out of a case are 0, so {0, 0, 0, 1} announces one wind and
    // nothing else. Tail begins with the number of spline animations. After it come the attached
    // and then the free emitters: 1113 or 1114 followed by a count, or a single 0 when there is no
    // such list.
    struct Case {
        const char* Name;
        ObjectGroupCounts Counts;
        int32_t MeshMarker;
        std::vector<int32_t> Tail;
    };
    // The largest int32. Whatever the size of a record, no file written here has room for so many,
    // and a loader that reserved memory by this count before checking it would ask for far too
    // much.
    constexpr int32_t huge = 0x7FFFFFFF;
    // No spline animations, no attached emitters, no free emitters.
    const std::vector<int32_t> emptyTail = {0, 0, 0};
    const Case cases[] = {
        {"figure count without its record", {1}, 0, emptyTail},
        {"negative figures", {-2}, 0, emptyTail},
        {"huge figures", {huge}, 0, emptyTail},
        {"spline-object count without its record", {0, 0, 1}, 0, emptyTail},
        {"negative spline objects", {0, 0, -1}, 0, emptyTail},
        {"wind count without its record", {0, 0, 0, 1}, 0, emptyTail},
        {"huge winds", {0, 0, 0, huge}, 0, emptyTail},
        {"negative waters", {0, 0, 0, 0, -4}, 0, emptyTail},
        {"huge waters", {0, 0, 0, 0, huge}, 0, emptyTail},
        {"sky flag without its record", {0, 0, 0, 0, 0, 1}, 0, emptyTail},
        {"boost count without its record", {0, 0, 0, 0, 0, 0, 1}, 0, emptyTail},
        {"negative boosts", {0, 0, 0, 0, 0, 0, -1}, 0, emptyTail},
        {"spline animations without their records", {}, 0, {2, 0, 0}},
        {"negative spline animations", {}, 0, {-1, 0, 0}},
        {"huge spline animations", {}, 0, {huge, 0, 0}},
        {"attached emitters without their records", {}, 0, {0, 1113, 1, 0}},
        {"negative attached emitters", {}, 0, {0, 1113, -1, 0}},
        {"free emitters without their records", {}, 0, {0, 0, 1114, 3}},
        {"huge free emitters", {}, 0, {0, 0, 1114, huge}},
    };
    // The files are all queued before Open, because the archive is written once; the loads follow
    // in a second loop over the same cases.
    for (const Case& c : cases) {
        TypedWriter writer;
        datagen::WriteObjectGroupStart(writer, {});
        datagen::WriteObjectGroupCounts(writer, c.Counts);
        writer.Int32(c.MeshMarker);
        for (int32_t value : c.Tail) {
            writer.Int32(value);
        }
        // These zeros let a reader that accepts a false count find some bytes to read before the
        // end, so a case has to fail by a check of the count or of the record's size, not merely
        // because the data stops right behind the count.
        writer.Zeros(36);
        Add(std::string("Bad\\") + c.Name + ".gms", writer.Take());
    }
    // The counterpart to the bad files: the same layout with lists that are truly empty. It shows
    // that the cases above fail for their counts and not for the way the test writes them. Its sky
    // flag is 2, which announces no sky record, as 1 would.
    TypedWriter good;
    datagen::WriteObjectGroupStart(good, {});
    datagen::WriteObjectGroupCounts(good, {0, 0, 0, 0, 0, 2, 0});
    good.Int32(0);
    datagen::WriteObjectGroupTail(good, {0, 0, 0});
    Add("Bad\\empty.gms", good.Take());
    Open();
    for (const Case& c : cases) {
        int32_t kind = 0;
        EXPECT_FALSE(Level->LoadObjectFile(std::string("Bad\\") + c.Name + ".gms", kind, 0.0f, 0.0f)) << c.Name;
        // The level is shared by the cases, so these lists have to be empty again after each one;
        // the case name in the message tells which file left something.
        EXPECT_TRUE(Level->SplineObjs.empty() && Level->Winds.empty() && Level->Waters.empty()) << c.Name;
        EXPECT_TRUE(Level->Boosts->Items.empty() && Level->ParticleSystems.empty()) << c.Name;
        EXPECT_EQ(Level->SplineAnims->Count(), 0) << c.Name;
    }
    TMultiSelection group(Level.get());
    int32_t kind = 0;
    EXPECT_TRUE(group.LoadFile("Bad\\empty.gms", kind, 0.0f, 0.0f)) << "empty lists and a sky flag other than 1";
    EXPECT_EQ(kind, ObjectFileKindOther);
    EXPECT_EQ(group.Sky, nullptr);
    EXPECT_EQ(Level->FrameAnims->Count(), 0);
    EXPECT_TRUE(Level->LevelSounds.empty());
}

TEST_F(ObjectGroupTest, TruncatedFilesFailAndLeaveNothingBehind) {
    // One file for each of three kinds: an animation, a level sound and an object mesh. The
    // position in this list is the number at the start of the cut file's name, which the loading
    // loop uses to recognise the mesh files.
    const std::vector<std::vector<uint8_t>> files = {
        datagen::FrameAnimFile({{1, 2, 3}, std::string("Faces"), std::nullopt}, EightFrames()),
        datagen::LevelSoundFile({}, Emitter()),
        datagen::ObjectMeshFile({}, datagen::MeshSectionList{}, 0.0f),
    };
    std::vector<std::string> names;
    for (size_t f = 0; f < files.size(); ++f) {
        // Runs from 0, an empty file, to one byte short of the whole, so the uncut file is not
        // among them.
        for (size_t cut = 0; cut < files[f].size(); ++cut) {
            names.push_back("Cut\\" + std::to_string(f) + "_" + std::to_string(cut) + ".gms");
            Add(names.back(), std::vector<uint8_t>(files[f].begin(), files[f].begin() + static_cast<long>(cut)));
        }
    }
    // These two are complete to the last byte, but their start carries 1000 and -8 where the other
    // files leave that value unset. The failure has to come from checking the value, as there is
    // no early end to run into.
    Add("Cut\\lying.gms", datagen::FrameAnimFile({{1, 2}, std::nullopt, 1000}, EightFrames()));
    Add("Cut\\negative.gms", datagen::FrameAnimFile({{}, std::nullopt, -8}, EightFrames()));
    Open();
    for (const std::string& name : names) {
        // A fresh group for each file, but one level for them all: a leftover from any of the cuts
        // would still be there for the two checks at the end.
        TMultiSelection group(Level.get());
        int32_t kind = 0;
        if (name.starts_with("Cut\\2_")) {
            // An object file's mesh part is not read without a selected object: only its frame counts.
            group.LoadFile(name, kind, 0.0f, 0.0f);
            continue;
        }
        // One missing byte is enough to fail: an animation or a sound is taken whole or not at
        // all.
        EXPECT_FALSE(group.LoadFile(name, kind, 0.0f, 0.0f)) << name;
    }
    TMultiSelection group(Level.get());
    int32_t kind = 0;
    EXPECT_FALSE(group.LoadFile("Cut\\lying.gms", kind, 0.0f, 0.0f));
    EXPECT_FALSE(group.LoadFile("Cut\\negative.gms", kind, 0.0f, 0.0f));
    EXPECT_EQ(Level->FrameAnims->Count(), 0);
    EXPECT_TRUE(Level->LevelSounds.empty());
}

// ---- Spline objects of an object-group file ----

// A painted rectangle: its centre as a fifth vertex, four triangles and a plain edge ring.
datagen::SplineObjectRecord PaintedRect(float left, float top, float right, float bottom) {
    // The record holds a single mesh, and its corner order carries over to the spline ring: in the
    // tests the first spline starts at the left top corner and the third at the right bottom one.
    datagen::SplineObjectRecord record;
    record.Mode = datagen::SplineObjectObjectMode;
    record.ObjectFile = PaintedObjectFile;
    const std::vector<datagen::MeshPoint> outline = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    std::vector<datagen::MeshPoint> vertices = outline;
    vertices.push_back({(left + right) / 2.0f, (top + bottom) / 2.0f});
    // A fan around the centre, which is vertex 4: each triangle joins it to two neighbouring
    // corners and covers a quarter of the rectangle. The last one, {4, 3, 0}, closes the fan.
    const std::vector<datagen::MeshTriangleRecord> triangles = {{4, 0, 1}, {4, 1, 2}, {4, 2, 3}, {4, 3, 0}};
    std::vector<datagen::MeshEdgeRecord> ring;
    for (int32_t i = 0; i < 4; ++i) {
        // Each corner is stored with the corner before it and the one after it, wrapping at the
        // ends: corner 0 gets 3 and 1, corner 3 gets 2 and 0. Adding 3 instead of subtracting 1
        // keeps the remainder from going negative.
        ring.push_back({i, (i + 3) % 4, (i + 1) % 4, 0.0f, 0.0f});
    }
    datagen::SplineObjectMesh mesh;
    // The texture path is needed for the object to load: the damaged-file test clears it to make a
    // file fail.
    mesh.Header.TexturePath = "Levels\\recfill.png";
    mesh.Sections.WorkingOutline(outline).Vertices(vertices).Triangles(triangles).EdgeRing(ring);
    record.Meshes.push_back(mesh);
    return record;
}

// A group file holding the spline-object records; windCount other than 0 announces winds it does not hold.
std::vector<uint8_t> SplineObjectGroupFile(const std::vector<datagen::SplineObjectRecord>& records,
                                           int32_t windCount = 0) {
    // Writes the counts by hand instead of through WriteObjectGroupCounts, because the records
    // have to stand directly behind their own count. After them come the counts of winds and
    // waters, the sky flag, the count of boosts and the mesh marker, then the tail.
    TypedWriter writer;
    datagen::WriteObjectGroupStart(writer, {{}, std::string("Rocks"), std::nullopt});
    writer.Int32(0).Int32(0).Int32(static_cast<int32_t>(records.size()));
    for (const datagen::SplineObjectRecord& record : records) {
        datagen::WriteSplineObject(writer, record);
    }
    writer.Int32(windCount).Int32(0).Int32(0).Int32(0).Int32(0);
    datagen::WriteObjectGroupTail(writer, {});
    return writer.Take();
}

TEST_F(ObjectGroupTest, SplineObjectsJoinTheLevelAndTheGroupCentredOnThePoint) {
    // Together the rectangles span (0, 0) to (300, 150), centred on (150, 75).
    Add("Rocks\\two.gms",
        SplineObjectGroupFile({PaintedRect(0.0f, 0.0f, 100.0f, 50.0f), PaintedRect(200.0f, 100.0f, 300.0f, 150.0f)}));
    Add("Rocks\\one.gms", SplineObjectGroupFile({PaintedRect(-40.0f, -20.0f, 0.0f, 0.0f)}));
    Open();
    int32_t kind = 0;
    ASSERT_TRUE(Level->LoadObjectFile("Rocks\\two.gms", kind, 1000.0f, 500.0f));
    // Spline objects without a boost are no pickup.
    EXPECT_EQ(kind, ObjectFileKindOther);
    // Selection2 is the group the level loads into. The reference is kept over the second load
    // below, which refills the same group.
    const TMultiSelection& group = *Level->Selection2;
    EXPECT_EQ(group.Name, "Rocks");
    ASSERT_EQ(Level->SplineObjs.size(), 2u);
    ASSERT_EQ(group.SplineObjects.size(), 2u);
    EXPECT_EQ(group.SplineObjects[0], Level->SplineObjs[0].get());
    EXPECT_EQ(group.SplineObjects[1], Level->SplineObjs[1].get());
    // The object loaded last is left as the selected one.
    EXPECT_EQ(Level->SelectedSplineObj, Level->SplineObjs[1].get());

    // Moved by (850, 425): the meshes, the ring and the base shape a restore returns to.
    const TMyRect bounds = group.GetBounds();
    EXPECT_NEAR(bounds.Left, 850.0f, 0.01f);
    EXPECT_NEAR(bounds.Top, 425.0f, 0.01f);
    EXPECT_NEAR(bounds.Right, 1150.0f, 0.01f);
    EXPECT_NEAR(bounds.Bottom, 575.0f, 0.01f);
    const TSplineObj& second = *group.SplineObjects[1];
    const TMyRect secondBounds = second.Meshes->Item(0)->GetBounds();
    EXPECT_NEAR(secondBounds.Left, 1050.0f, 0.01f);
    EXPECT_NEAR(secondBounds.Top, 525.0f, 0.01f);
    // The second rectangle's left top corner (200, 100) moved by (850, 425). If the ring stayed
    // behind while the mesh moved, the next deformation would pull the object back to its old
    // place.
    EXPECT_NEAR(second.Splines[0].P0.X, 1050.0f, 0.01f);
    EXPECT_NEAR(second.Splines[0].P0.Y, 525.0f, 0.01f);
    ASSERT_TRUE(second.HasBaseSplines());
    // The third spline starts at the right bottom corner: (300, 150) becomes (1150, 575).
    EXPECT_NEAR(second.BaseSplines[2]->P0.X, 1150.0f, 0.01f);
    EXPECT_NEAR(second.BaseSplines[2]->P0.Y, 575.0f, 0.01f);

    // The next file clears the scratch group and adds to the level; the earlier objects stay where they are.
    ASSERT_TRUE(Level->LoadObjectFile("Rocks\\one.gms", kind, 0.0f, 0.0f));
    EXPECT_EQ(kind, ObjectFileKindOther);
    ASSERT_EQ(Level->SplineObjs.size(), 3u);
    ASSERT_EQ(group.SplineObjects.size(), 1u);
    // Index 2 of the level but index 0 of the group: a level's list grows with each load, while
    // the group starts afresh.
    EXPECT_EQ(group.SplineObjects[0], Level->SplineObjs[2].get());
    const TMyRect one = group.GetBounds();
    // The rectangle from (-40, -20) to (0, 0) has its centre at (-20, -10), so loading it at (0,
    // 0) moves it by (20, 10).
    EXPECT_NEAR(one.Left, -20.0f, 0.01f);
    EXPECT_NEAR(one.Top, -10.0f, 0.01f);
    EXPECT_NEAR(one.Right, 20.0f, 0.01f);
    EXPECT_NEAR(one.Bottom, 10.0f, 0.01f);
    EXPECT_NEAR(Level->SplineObjs[0]->Meshes->Item(0)->GetBounds().Left, 850.0f, 0.01f);
}

// A file that fails after it added spline objects takes every one of them out of the level again.
TEST_F(ObjectGroupTest, DamagedSplineObjectFilesFailAndLeaveNoObjectBehind) {
    const std::vector<datagen::SplineObjectRecord> good = {PaintedRect(0.0f, 0.0f, 100.0f, 50.0f),
                                                           PaintedRect(200.0f, 100.0f, 300.0f, 150.0f)};
    // An otherwise good object, so that the empty texture path is the one thing that can fail it.
    datagen::SplineObjectRecord untextured = PaintedRect(0.0f, 0.0f, 10.0f, 10.0f);
    untextured.Meshes[0].Header.TexturePath.clear();
    const std::vector<uint8_t> whole = SplineObjectGroupFile(good);
    std::vector<std::string> names;
    const auto add = [&](const std::string& name, std::vector<uint8_t> bytes) {
        names.push_back(name);
        Add(name, std::move(bytes));
    };
    // The good object stands first, so it has been read by the time the second one fails and has
    // to be taken out again.
    add("Bad\\untextured second.gms", SplineObjectGroupFile({good[0], untextured}));
    // Both objects are complete and a wind is announced without its record, so the failure comes
    // in a later list than the one that has to be undone.
    add("Bad\\winds missing after objects.gms", SplineObjectGroupFile(good, 1));
    std::vector<uint8_t> overcounted = whole;
    // The spline-object count follows the leading-block length, the header count, the group header
    // (name and 32 reserved bytes), the figure count and the reserved value.
    const size_t countAt = 4 + 4 + 4 + std::string("Rocks").size() + 32 + 4 + 4;
    // Overwrites two of the four bytes of the count, which turns the 2 into a number the file has
    // no room for. The objects behind it are unchanged, so two of them can be read before the data
    // runs out.
    overcounted[countAt] = 0xFF;
    overcounted[countAt + 1] = 0xFF;
    add("Bad\\count past the end.gms", overcounted);
    // The cuts begin behind the count, so each of these files announces two objects and lacks part
    // of what follows. As 7 is no multiple of 4, they drift through the four-byte fields and end
    // within values as well as between them.
    for (size_t cut = countAt + 4; cut < whole.size(); cut += 7) {
        add("Cut\\" + std::to_string(cut) + ".gms",
            std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)));
    }
    Open();
    for (const std::string& name : names) {
        int32_t kind = 0;
        EXPECT_FALSE(Level->LoadObjectFile(name, kind, 500.0f, 500.0f)) << name;
        EXPECT_TRUE(Level->SplineObjs.empty()) << name;
        EXPECT_TRUE(Level->Selection2->SplineObjects.empty()) << name;
        // The selection has to be cleared together with the objects, or it would point to one that
        // was destroyed.
        EXPECT_EQ(Level->SelectedSplineObj, nullptr) << name;
    }
}

// ---- Every record kind of an object-group file ----

datagen::DropEmitterRecord EmitterAt(float x, float y) {
    // Sets the place alone. The other fields keep the record's defaults, among them the area that
    // carries the fire in CampFile from x = 400 to 415, so changing those defaults moves the
    // centre that the camp test computes with.
    datagen::DropEmitterRecord record;
    record.PositionX = x;
    record.PositionY = y;
    return record;
}

// A camp: two rocks, a round wind above the second, a pool below the first, a sky, a lit diamond shown by
// the first rock, an animation of the second, sparks on the first rock, sparks that name a rock the group does
// not have, and a fire whose sparks start on the first sparks. Together they span (0, -100) to (415, 300):
// the wind's circle at the top, the pool (with 50 units above its surface) at the bottom and the fire's
// area at the right.
datagen::ObjectGroupFile CampFile() {
    datagen::ObjectGroupFile file;
    file.Start.GroupName = "Camp";
    file.SplineObjects = {PaintedRect(0.0f, 0.0f, 100.0f, 50.0f), PaintedRect(200.0f, 100.0f, 300.0f, 150.0f)};
    datagen::WindRecord wind;
    // A circular wind has its centre at the start point, and the distance to the end point is its
    // radius: from (150, -50) to (150, -100) is 50, so the circle reaches up to y = -100, the top
    // of the whole group.
    wind.Circular = true;
    wind.StartX = 150.0f;
    wind.StartY = -50.0f;
    wind.EndX = 150.0f;
    wind.EndY = -100.0f;
    // Indexes in this file count the group's own objects from 0, so 1 is the second rock.
    wind.ObjectIndex = 1;
    file.Winds = {wind};
    datagen::WaterRecord water;
    // The seed has no y of its own here: the loaded water's seed point is expected on the level
    // line, at (50, 200) before the move.
    water.SeedX = 50.0f;
    water.LevelLine = 200.0f;
    water.Outline = {{0.0f, 200.0f}, {100.0f, 200.0f}, {100.0f, 300.0f}, {0.0f, 300.0f}};
    file.Waters = {water};
    datagen::SkyRecord sky;
    // Red and blue alike, whichever way the colour is read.
    sky.GradientTop = 0xFF336633u;
    sky.GradientBottom = 0xFF224422u;
    file.Sky = sky;
    datagen::BoostRecord diamond;
    diamond.Kind = 14;
    // A boost record without a light is possible, as the pickup test shows; setting one here makes
    // the load add a light to the level.
    diamond.Light = datagen::LightRecord{};
    diamond.ObjectIndexes = {0};
    file.Boosts = {diamond};
    datagen::SplineAnimRecord sway;
    sway.ObjectIndex = 1;
    sway.Name = "sway";
    // The first frame is the rock's own rectangle, the second the same one shifted by (10, -10).
    sway.Frames = {{datagen::RectSplineRing(200.0f, 100.0f, 300.0f, 150.0f), {}},
                   {datagen::RectSplineRing(210.0f, 90.0f, 310.0f, 140.0f), {}}};
    file.SplineAnims = {sway};
    // The first emitter names rock 0. The second names object 7 of a group of two: it still has to
    // load, but attached to nothing.
    file.AttachedEmitters =
        std::vector<datagen::AttachedEmitterRecord>{{0, EmitterAt(50.0f, 25.0f)}, {7, EmitterAt(250.0f, 125.0f)}};
    datagen::DropEmitterRecord fire = EmitterAt(400.0f, 75.0f);
    // The link counts the emitters of this file, attached ones first: 0 is the sparks on the first
    // rock.
    fire.HasLinkedIndex = true;
    fire.LinkedIndex = 0;
    file.FreeEmitters = std::vector<datagen::DropEmitterRecord>{fire};
    return file;
}

TEST_F(ObjectGroupTest, AGroupFileBringsEveryKindLinkedWithinTheGroupAndCentredOnThePoint) {
    Add("Groups\\camp.gms", datagen::WriteObjectGroupFile(CampFile()));
    Open();
    // What the level holds already: the file's indexes name the group's objects, not these.
    TSplineObj* held = Level->AddSplineObj();
    TParticleSystem* heldSystem = Level->AddParticleSystem();
    const size_t lights = Level->LightList->Lights.size();
    int32_t kind = 0;
    ASSERT_TRUE(Level->LoadObjectFile("Groups\\camp.gms", kind, 1000.0f, 500.0f));
    // The file holds a boost as well, but the sky decides the kind.
    EXPECT_EQ(kind, ObjectFileKindSky);
    const TMultiSelection& group = *Level->Selection2;
    EXPECT_EQ(group.Name, "Camp");

    // Each kind joins the level's list after what it held, in file order, and the group.
    ASSERT_EQ(Level->SplineObjs.size(), 3u);
    EXPECT_EQ(Level->SplineObjs[0].get(), held);
    TSplineObj* rock = Level->SplineObjs[1].get();
    TSplineObj* stone = Level->SplineObjs[2].get();
    EXPECT_EQ(group.SplineObjects, (std::vector<TSplineObj*>{rock, stone}));
    ASSERT_EQ(Level->Winds.size(), 1u);
    TWind& wind = *Level->Winds[0];
    EXPECT_EQ(group.Winds, std::vector<TWind*>{&wind});
    // The file says object 1, which is entry 2 of the level's list because of the object that was
    // there before.
    EXPECT_EQ(wind.Object, stone);
    ASSERT_EQ(Level->Waters.size(), 1u);
    TWater& water = *Level->Waters[0];
    EXPECT_EQ(group.Waters, std::vector<TWater*>{&water});
    ASSERT_EQ(Level->Boosts->Count(), 1);
    TBoost* diamond = Level->Boosts->Item(0);
    EXPECT_EQ(group.Boosts, std::vector<TBoost*>{diamond});
    EXPECT_EQ(diamond->BoostKind, 14);
    // The link has to be set on both sides: the boost finds its object and the object its boost.
    EXPECT_EQ(diamond->Object, rock);
    EXPECT_EQ(rock->Boost, diamond);
    ASSERT_EQ(Level->LightList->Lights.size(), lights + 1);
    // The new light is the last of the level's list, and the boost has to point to that one, not
    // to a copy.
    EXPECT_EQ(diamond->AttachedLight, Level->LightList->Lights.back().get());
    ASSERT_EQ(Level->SplineAnims->Count(), 1);
    EXPECT_EQ(stone->SplineAnim, Level->SplineAnims->Anims[0].get());
    // The one held before plus three of the file, the attached emitters ahead of the free one.
    ASSERT_EQ(Level->ParticleSystems.size(), 4u);
    EXPECT_EQ(Level->ParticleSystems[0], heldSystem);
    TParticleSystem* sparks = Level->ParticleSystems[1];
    TParticleSystem* strays = Level->ParticleSystems[2];
    TParticleSystem* fire = Level->ParticleSystems[3];
    EXPECT_EQ(group.ParticleSystems, (std::vector<TParticleSystem*>{sparks, strays, fire}));
    EXPECT_EQ(sparks->Emiter->Object, rock);
    EXPECT_EQ(strays->Emiter->Object, nullptr) << "an index outside the group attaches nothing";
    EXPECT_EQ(fire->Emiter->Object, nullptr);
    EXPECT_EQ(fire->Emiter->LinkedSystem, sparks) << "linked-system indexes name the group's systems";
    EXPECT_EQ(group.Sky, Level->Sky.get());
    EXPECT_EQ(Level->Sky->GradientTop, 0xFF336633u);

    // Centred on (1000, 500): every kind moved by (792.5, 400), the wind's saved place with it.
    const TMyRect bounds = group.GetBounds();
    // The group spans (0, -100) to (415, 300), so its centre is (207.5, 100), and the move to
    // (1000, 500) is (792.5, 400).
    EXPECT_NEAR(bounds.Left, 792.5f, 0.01f);
    EXPECT_NEAR(bounds.Top, 300.0f, 0.01f);
    EXPECT_NEAR(bounds.Right, 1207.5f, 0.01f);
    EXPECT_NEAR(bounds.Bottom, 700.0f, 0.01f);
    const TMyRect rockBounds = rock->Meshes->Item(0)->GetBounds();
    EXPECT_NEAR(rockBounds.Left, 792.5f, 0.01f);
    EXPECT_NEAR(rockBounds.Top, 400.0f, 0.01f);
    EXPECT_NEAR(wind.Start.X, 942.5f, 0.01f);
    EXPECT_NEAR(wind.Start.Y, 350.0f, 0.01f);
    // A saved place left behind would send the wind back to its old spot when it is restored.
    EXPECT_NEAR(wind.SavedStart.X, 942.5f, 0.01f);
    EXPECT_NEAR(wind.SavedEnd.Y, 300.0f, 0.01f);
    ASSERT_EQ(water.Outline.size(), 4u);
    // The third corner (100, 300) moved by (792.5, 400). The outline and the seed point have to
    // move together, or the seed would lie outside its pool.
    EXPECT_NEAR(water.Outline[2].X, 892.5f, 0.01f);
    EXPECT_NEAR(water.Outline[2].Y, 700.0f, 0.01f);
    EXPECT_NEAR(water.SeedPoint.X, 842.5f, 0.01f);
    EXPECT_NEAR(water.SeedPoint.Y, 600.0f, 0.01f);
    EXPECT_NEAR(fire->Emiter->Position.X, 1192.5f, 0.01f);
    EXPECT_NEAR(fire->Emiter->Position.Y, 475.0f, 0.01f);
    EXPECT_EQ(heldSystem->Emiter->Position.X, 0.0f) << "what the level held stays where it is";
}

// Every cut of a file with every kind fails it and takes out what it added; the level's sky is either read
// whole or left as it was.
TEST_F(ObjectGroupTest, EveryCutOfAGroupFileFailsItAndTakesOutWhatItAdded) {
    const std::vector<uint8_t> whole = datagen::WriteObjectGroupFile(CampFile());
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        Add("Cut\\" + std::to_string(cut) + ".gms",
            std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)));
    }
    Open();
    // One object and one system from before the loads: undoing a failed file has to remove what
    // that file added and leave these two.
    Level->AddSplineObj();
    Level->AddParticleSystem();
    // The level has one sky, which a file changes in place, so it cannot be taken out again like
    // an added object; the colours are remembered to compare with.
    const uint32_t top = Level->Sky->GradientTop;
    const uint32_t bottom = Level->Sky->GradientBottom;
    // The light of the camp's boost goes into this list, so the undo of a boost has to take its
    // light along.
    const size_t lights = Level->LightList->Lights.size();
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        int32_t kind = 0;
        ASSERT_FALSE(Level->LoadObjectFile("Cut\\" + std::to_string(cut) + ".gms", kind, 10.0f, 10.0f)) << cut;
        ASSERT_EQ(Level->SplineObjs.size(), 1u) << cut;
        ASSERT_EQ(Level->ParticleSystems.size(), 1u) << cut;
        ASSERT_TRUE(Level->Winds.empty() && Level->Waters.empty() && Level->Boosts->Items.empty()) << cut;
        ASSERT_EQ(Level->SplineAnims->Count(), 0) << cut;
        ASSERT_EQ(Level->LightList->Lights.size(), lights) << cut;
        // The two colours are compared as a pair: the new top with the old bottom would be a
        // half-read sky, and that is what the check rules out.
        const bool skyAsItWas = Level->Sky->GradientTop == top && Level->Sky->GradientBottom == bottom;
        const bool skyRead = Level->Sky->GradientTop == 0xFF336633u && Level->Sky->GradientBottom == 0xFF224422u;
        ASSERT_TRUE(skyAsItWas || skyRead) << cut;
        ASSERT_TRUE(Level->Selection2->IsEmpty() && Level->Selection2->Boosts.empty()) << cut;
        // After the undo the selection is back on the object that was there before, not null and
        // not on a removed one.
        ASSERT_EQ(Level->SelectedSplineObj, Level->SplineObjs[0].get()) << cut;
    }
}

TEST_F(ObjectGroupTest, APickupFileYieldsOneBoostOnItsObjectAndTheBoostTakesItsObjectAlong) {
    datagen::ObjectGroupFile file;
    file.SplineObjects = {PaintedRect(0.0f, 0.0f, 40.0f, 20.0f)};
    datagen::BoostRecord star;
    // No light and no sky here: one boost on one object is what makes the file a pickup.
    star.Kind = 13;
    star.ObjectIndexes = {0};
    file.Boosts = {star};
    Add("Pickups\\star.gms", datagen::WriteObjectGroupFile(file));
    Open();
    int32_t kind = 0;
    ASSERT_TRUE(Level->LoadObjectFile("Pickups\\star.gms", kind, 500.0f, 300.0f));
    EXPECT_EQ(kind, ObjectFileKindPickup);
    ASSERT_EQ(Level->Boosts->Count(), 1);
    TBoost* boost = Level->Boosts->Item(0);
    TSplineObj* object = Level->SplineObjs[0].get();
    EXPECT_EQ(boost->Object, object);
    const TMyRect bounds = object->Meshes->Item(0)->GetBounds();
    // The object's centre (20, 10) moves to (500, 300), a move of (480, 290): the left edge goes
    // from 0 to 480 and the bottom from 20 to 310.
    EXPECT_NEAR(bounds.Left, 480.0f, 0.01f);
    EXPECT_NEAR(bounds.Bottom, 310.0f, 0.01f);

    // A named group given the boost holds its object too; taking the boost out takes the object, and the
    // group left empty goes.
    auto named = std::make_unique<TMultiSelection>(Level.get());
    EXPECT_TRUE(named->AddObject(boost));
    // A second add of the same boost is refused and reported with false, so a group holds it once.
    EXPECT_FALSE(named->AddObject(boost));
    EXPECT_TRUE(named->Contains(object));
    // The group list takes ownership, and named is null from here on.
    Level->Groups->Groups.push_back(std::move(named));
    // If the object stayed behind when its boost was removed, the group would not be empty and the
    // count below would be 1.
    Level->Groups->RemoveObjectEverywhere(boost);
    EXPECT_EQ(Level->Groups->Count(), 0);
}

TEST_F(ObjectGroupTest, AFigureFileDressesTheCurrentCharacterAndStartsItsMorph) {
    const datagen::FigureRecord square = datagen::DemoFigures()[1];
    Add(FigureFileName(7), datagen::FigureFile({}, {square}));
    Open();
    int32_t kind = 0;
    // The same file is loaded twice, first without and then with a character, so the difference in
    // kind can come from the character alone.
    ASSERT_TRUE(Level->LoadObjectFile(FigureFileName(7), kind, 0.0f, 0.0f));
    EXPECT_EQ(kind, ObjectFileKindOther) << "a level without characters has nobody to wear it";

    TWobbix* body = Level->Wobbixs->AddLevelBody();
    ASSERT_TRUE(Level->LoadObjectFile(FigureFileName(7), kind, 0.0f, 0.0f));
    EXPECT_EQ(kind, ObjectFileKindFigure);
    // Both ids come from the number in the file name, 0007.
    EXPECT_EQ(body->FigureId, 7);
    EXPECT_EQ(body->BaseFigureId, 7);
    EXPECT_EQ(body->Count, static_cast<int32_t>(square.Points.size()));
    EXPECT_EQ(body->Material, square.Material);
    // Read right after the load, before the level has advanced, so this is the whole length of the
    // morph that is still to run.
    EXPECT_EQ(body->MorphLeft, 80);
    const TMultiSelection& group = *Level->Selection2;
    // The group points to the figure the character owns and takes its bounds from the character,
    // which is why the edges can be compared exactly.
    EXPECT_EQ(group.Figures, std::vector<TWobFigure*>{body->Figure.get()});
    const TMyRect bounds = group.GetBounds();
    EXPECT_EQ(bounds.Left, body->Bounds.Left);
    EXPECT_EQ(bounds.Bottom, body->Bounds.Bottom);
}

TEST_F(ObjectGroupTest, AnObjectFileGivesTheSelectedObjectItsMesh) {
    Add("Things\\stone.gms", MeshFile());
    Open();
    // The object just added is the selected one, and it is the selection that decides where the
    // file's mesh goes.
    TSplineObj* object = Level->AddSplineObj();
    int32_t kind = 0;
    ASSERT_TRUE(Level->LoadObjectFile("Things\\stone.gms", kind, 0.0f, 0.0f));
    EXPECT_EQ(kind, ObjectFileKindOther);
    // The file fills the existing object and adds none.
    EXPECT_EQ(Level->SplineObjs.size(), 1u);
    ASSERT_GT(object->Meshes->Count(), 0);
    EXPECT_EQ(object->Meshes->Item(0)->Outline.size(), 3u);
    // The name comes from the file's header, "Stone", and not from the path it was loaded by.
    EXPECT_EQ(object->ObjectFile, "Stone");
}

// The group records of a level file name the level's objects; a boost brings its object, the sky byte the
// level's sky, and indexes outside their lists are skipped.
TEST_F(ObjectGroupTest, GroupRecordsOfALevelFileHoldTheObjectsTheirIndexesName) {
    datagen::LevelFile file = datagen::DemoStyleLevel("Groups", 2);
    datagen::WaterRecord water;
    water.SeedX = 600.0f;
    water.LevelLine = 850.0f;
    water.Outline = {{500.0f, 800.0f}, {700.0f, 800.0f}, {700.0f, 900.0f}, {500.0f, 900.0f}};
    TypedWriter waterBytes;
    datagen::WriteWater(waterBytes, water);
    // The level file keeps its sections as ready-made bytes, so each record is written into a
    // writer of its own first and its bytes are taken from there.
    file.Waters.push_back(waterBytes.Take());
    TypedWriter windBytes;
    datagen::WriteWind(windBytes, datagen::WindRecord{});
    file.Winds.push_back(windBytes.Take());
    datagen::BoostSection boosts;
    datagen::BoostRecord boost;
    // The boost sits on the level's third object, which is how that object gets into groups that
    // do not name it.
    boost.ObjectIndexes = {2};
    boosts.Boosts = {boost};
    TypedWriter boostBytes;
    datagen::WriteBoosts(boostBytes, boosts);
    file.Boosts = boostBytes.Take();
    datagen::GroupRecord current;
    current.Name = "picked";
    // The level has three objects, so 1 is valid while 3 lies just past the end and -1 before the
    // start. Of the boosts 0 and 1, the first one exists.
    current.SplineObjects = {1, 3, -1};
    current.Boosts = {0, 1};
    current.Sky = true;
    datagen::GroupRecord rocks;
    rocks.Name = "rocks";
    rocks.SplineObjects = {0, 2};
    rocks.Waters = {0, 4};
    rocks.Winds = {0};
    datagen::GroupRecord pickups;
    pickups.Name = "pickups";
    // Index 9 names nothing, so whatever object this group ends up with came with its boost.
    pickups.SplineObjects = {9};
    pickups.Boosts = {0};
    const std::vector<datagen::GroupRecord> named = {rocks, pickups};
    file.ObjectGroups = datagen::LevelObjectGroups(current, named);
    // Built here and not by Open: the level is read from a stream in memory, and no archive is
    // needed.
    Level = std::make_unique<TLevel>();
    TMassFileStream stream("Levels\\Groups.map", datagen::WriteLevelFile(file));
    Level->ReadLevel(stream);
    ASSERT_EQ(Level->SplineObjs.size(), 3u);
    ASSERT_EQ(Level->Boosts->Count(), 1);

    const TMultiSelection& selection = *Level->Selection;
    EXPECT_EQ(selection.Name, "picked");
    // Object 1 was named by the record and object 2 came with the boost.
    EXPECT_EQ(selection.SplineObjects,
              (std::vector<TSplineObj*>{Level->SplineObjs[1].get(), Level->SplineObjs[2].get()}));
    EXPECT_EQ(selection.Boosts, std::vector<TBoost*>{Level->Boosts->Item(0)});
    EXPECT_EQ(selection.Sky, Level->Sky.get());
    ASSERT_EQ(Level->Groups->Count(), 2);
    const TMultiSelection& first = *Level->Groups->Groups[0];
    EXPECT_EQ(first.Name, "rocks");
    EXPECT_EQ(first.SplineObjects, (std::vector<TSplineObj*>{Level->SplineObjs[0].get(), Level->SplineObjs[2].get()}));
    EXPECT_EQ(first.Waters, std::vector<TWater*>{Level->Waters[0].get()});
    EXPECT_EQ(first.Winds, std::vector<TWind*>{Level->Winds[0].get()});
    // This record leaves the sky byte unset, although the level does have a sky: a group gets it
    // when its own record says so.
    EXPECT_EQ(first.Sky, nullptr);
    const TMultiSelection& second = *Level->Groups->Groups[1];
    EXPECT_EQ(second.SplineObjects, std::vector<TSplineObj*>{Level->SplineObjs[2].get()});
    EXPECT_EQ(second.Boosts, std::vector<TBoost*>{Level->Boosts->Item(0)});
}

TEST_F(ObjectGroupTest, FigureFileKindIsTheFirstRecordsMaterial) {
    TypedWriter figure;
    datagen::WriteObjectGroupStart(figure, {});
    figure.Int32(1);
    // The first value of the figure record, and the file ends right behind it: the kind has to be
    // found without reading a whole figure.
    figure.Int32(3);
    Add(FigureFileName(7), figure.Take());
    TypedWriter none;
    datagen::WriteObjectGroupStart(none, {});
    none.Int32(0);
    Add(FigureFileName(8), none.Take());
    Open();
    // No level is given, since the kind is read from the file alone.
    TMultiSelection group(nullptr);
    EXPECT_EQ(group.FigureFileKind(7), 3);
    // No figures in the file and no file at all give the same answer, 0, so a caller cannot tell
    // the two apart by it.
    EXPECT_EQ(group.FigureFileKind(8), 0);
    EXPECT_EQ(group.FigureFileKind(9), 0);
}

TEST_F(ObjectGroupTest, LibraryLoadsEveryAnimationFileOnce) {
    Add("Animations\\0045.gms", datagen::FrameAnimFile({}, EightFrames()));
    // Two frames at 4 per second last 500, which tells this animation from the other one's 800.
    datagen::FrameAnimRecord other;
    other.Frames = {"Anim\\x.png", "Anim\\y.png"};
    other.FramesPerSecond = 4.0f;
    Add("Animations\\0076.gms", datagen::FrameAnimFile({}, other));
    // Two files the library has to pass over without stopping: a mesh that lies in the animations
    // folder, and below it an animation that lacks its last five bytes.
    Add("Animations\\stone.gms", MeshFile());
    const std::vector<uint8_t> whole = datagen::FrameAnimFile({}, other);
    Add("Animations\\0077.gms", std::vector<uint8_t>(whole.begin(), whole.end() - 5));
    Open();
    TFrmAnimMan& animations = *Level->FrameAnims;
    animations.LoadLibrary();
    // Of the four files the two whole animations are kept.
    ASSERT_EQ(animations.Library.size(), 2u);
    EXPECT_EQ(animations.Count(), 0) << "the loader's instances are removed again";
    // The name is written in another case than in the archive, so the lookup has to ignore case.
    // The instance carries the key it was asked for with.
    TFrmAnim* face = animations.GetAnim("animations\\0045.GMS", 3);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->Frames.size(), 8u);
    EXPECT_EQ(face->Duration, 800);
    EXPECT_EQ(face->Key, 3);
    TFrmAnim* wheel = animations.GetAnim("Animations\\0076.gms", 3);
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->Duration, 500);
    EXPECT_EQ(animations.GetAnim("Animations\\0077.gms", 3), nullptr);
    // Found by the sound it belongs to instead of by file name; of the two animations in the
    // library the first has a sound name set.
    EXPECT_EQ(animations.GetAnimForSound(1010101, "Voices\\hi.ogg")->Number(), 45);
}

TEST(GroupRecordTest, GroupsReadTheirNamesAndSkipIndexesOutsideTheLevel) {
    TypedWriter writer;
    // Layout of the stream: the number of groups, then for each group its name, four index lists,
    // the sky byte and 32 zeros, and at the end 16 zeros more.
    writer.Int32(2);
    for (const char* name : {"left", "right"}) {
        writer.String(name);
        for (int list = 0; list < 4; ++list) {
            // A list of two indexes, 0 and 7. Without a level even 0 names nothing, so the groups
            // come out empty, yet the bytes have to be read past for the next name to be found.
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
    // The zeros at the end have to be consumed too, because whatever follows in a larger stream is
    // read from this position on.
    EXPECT_EQ(stream.Position(), stream.Size());
    ASSERT_EQ(groups.Count(), 2);
    EXPECT_EQ(groups.Groups[1]->Name, "right");
    EXPECT_TRUE(groups.Groups[0]->IsEmpty());
    EXPECT_EQ(groups.Groups[0]->Sky, nullptr) << "a level without a sky";

    // Valid positions are 0 and 1, so 2 is refused and changes nothing. Deleting 0 then moves
    // "right" to the front.
    EXPECT_FALSE(groups.Delete(2));
    EXPECT_TRUE(groups.Delete(0));
    EXPECT_EQ(groups.Groups[0]->Name, "right");
    // Returns whether it removed a group, hence true with one empty group left and false on the
    // empty list below.
    EXPECT_TRUE(groups.RemoveEmptyGroups());
    EXPECT_EQ(groups.Count(), 0);
    EXPECT_FALSE(groups.RemoveEmptyGroups());

    // Even a cut within the zeros at the end has to fail, so those bytes are a required part of
    // the data.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        TMassFileStream cutStream("cut", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)));
        TMultiMultiSelection damaged(nullptr);
        EXPECT_FALSE(damaged.LoadFromStream(cutStream)) << cut;
    }
    // Below zero, one more than there are, and the largest int32. With 3, the 16 zeros at the end
    // would serve as the start of a third group, an empty name and three empty lists of 4 bytes
    // each, and then the data stops.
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
    // Rooted at the folder Open wrote the archive to, so the frames' textures are looked for in
    // the same data as the animations.
    TTexLib textures(MDX, Root);
    TTexLib* saved = TexLib;
    TexLib = &textures;
    TFrmAnimMan& animations = *Level->FrameAnims;
    // The names a frame may have: the demo textures together with the frames of the demo faces,
    // which come from a list of their own.
    std::vector<std::string> known = datagen::DemoTextureNames();
    const std::vector<std::string> faces = datagen::DemoFaceFrameNames();
    known.insert(known.end(), faces.begin(), faces.end());
    for (const char* name :
         {"Animations\\0076.gms", "Animations\\0052.gms", "Animations\\0053.gms", "Animations\\0045.gms",
          "Animations\\0046.gms", "Animations\\0047.gms", "Animations\\0048.gms", "Animations\\0049.gms",
          "Animations\\0050.gms", "Animations\\0051.gms", "Animations\\0054.gms"}) {
        TFrmAnim* animation = animations.GetAnim(name, FrmAnimKeyPreload);
        ASSERT_NE(animation, nullptr) << name;
        EXPECT_GT(animation->Duration, 0) << name;
        for (TMyTexture* frame : animation->Frames) {
            ASSERT_NE(frame, nullptr);
            // The two checks differ: the first asks whether the texture's file was found, the
            // second whether its name is one the demo data means to supply.
            EXPECT_TRUE(frame->FileExists) << name << ": " << frame->Name;
            EXPECT_NE(std::find(known.begin(), known.end(), frame->Name), known.end()) << name << ": " << frame->Name;
        }
        // Removed again straight away, so the next name starts without this instance in the
        // manager.
        EXPECT_TRUE(animations.RemoveAnim(animation));
    }
    // This test does not call LoadLibrary, yet the library holds the demo animations by now, so
    // asking for an animation is enough to have it filled.
    EXPECT_EQ(animations.Library.size(), datagen::DemoAnimationFiles().size());
    for (const std::string& file : datagen::DemoObjectFiles()) {
        // The list gives full archive names, while the mesh loaders expect them relative to the
        // Objects folder; the first eight characters are cut off.
        const std::string name = file.substr(std::string("Objects\\").size());
        TMesh mesh(nullptr, nullptr);
        EXPECT_TRUE(mesh.LoadGMS(name)) << name;
        // Triangles are required of cached and uncached objects alike, while the texture is
        // checked for the uncached ones alone.
        EXPECT_FALSE(mesh.Triangles.empty()) << name;
        const std::vector<std::string> cached = datagen::DemoCachedObjectFiles();
        if (std::find(cached.begin(), cached.end(), file) == cached.end()) {
            // A cached object takes its texture from the level object's record, not from its file.
            EXPECT_NE(mesh.Texture, nullptr) << name;
        }
    }
    for (const std::string& file : datagen::DemoCachedObjectFiles()) {
        TMesh mesh(nullptr, nullptr);
        // Reads the cache directly into a new mesh, so a broken cache cannot be hidden by LoadGMS
        // getting its triangles in another way.
        EXPECT_TRUE(mesh.ReadCache(file.substr(std::string("Objects\\").size()))) << file;
    }
    TexLib = saved;
}

} // namespace
} // namespace wx
