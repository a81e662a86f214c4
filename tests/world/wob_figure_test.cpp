/*
 * Tests how a figure's record is read from a stream, how springs and fan triangles are built from
 * its points, and how figures load by number out of an archive. The record tests build a record in
 * memory, turn it into bytes and read those back. The file tests write a real archive to a
 * temporary folder and point the global archive set and object library at it. Throughout, a failed
 * read must leave the figure exactly as the last successful one made it. The last test also
 * follows a load through a body's SetFigure.
 */
#include "world/wob_figure.h"

#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "datagen/archive_writer.h"
#include "datagen/demo_figures.h"
#include "datagen/figure_writer.h"
#include "datagen/object_group_writer.h"
#include "media/level_media.h"
#include "media/materials.h"
#include "tests/support/temp_folder.h"
#include "tools/obj_lib.h"
#include "world/sets.h"
#include "world/wobbix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace wx {
namespace {

// A level with a material manager, so that figures get their two materials.
class TestMedia final : public TLevelMedia {
public:
    TestMedia() { Materials = &Manager; }
    TMaterialMan Manager;
};

// The three points average to (10, 20), so after reading they become (0, -20), (30, 10) and (-30,
// 10), the numbers the round trip expects. Overlay values are set for either version and differ
// from the figure's defaults, which shows whether they were taken over.
datagen::FigureRecord Triangle(int32_t version) {
    datagen::FigureRecord record;
    record.Material = 2;
    record.TextureIndex = 3;
    record.Version = version;
    // Centred on (10, 20): BuildSprings moves the points onto the centre.
    record.Points = {{10.0f, 0.0f}, {40.0f, 30.0f}, {-20.0f, 30.0f}};
    record.TexCoords = {{0.5f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    record.Triangles = {{-1, 0, 1}, {-1, 1, 2}, {-1, 2, 0}};
    record.Overlay.On = 1;
    record.Overlay.Layer = 7;
    record.Overlay.Size = 150.0f;
    record.Overlay.Color = 0x80112233u;
    record.Overlay.Material.SrcBlend = 2;
    record.Overlay.Material.DestBlend = 2;
    record.Overlay.Material.ColorOp = 7;
    record.Overlay.Material.Lighting = 1;
    return record;
}

std::vector<uint8_t> RecordBytes(const datagen::FigureRecord& record) {
    datagen::TypedWriter writer;
    datagen::WriteFigureRecord(writer, record);
    return writer.Take();
}

// Takes the bytes by value so that a temporary can be moved straight into the stream. The stream
// dies here, so a test that needs the read position has to build its own.
bool Read(TWobFigure& figure, std::vector<uint8_t> bytes) {
    TMassFileStream stream("figure", std::move(bytes));
    return figure.ReadFromStream(stream);
}

TEST(WobFigureRecord, BothVersionsRoundTrip) {
    for (const int32_t version : {0, FigureOverlayVersion}) {
        SCOPED_TRACE(version);
        // Declared before the figure, which is given its address, so it is destroyed after it.
        TestMedia media;
        TWobFigure figure(&media);
        // An assertion rather than an expectation, because the pointer is dereferenced next.
        ASSERT_NE(figure.OverlayMaterial, nullptr);
        EXPECT_EQ(figure.OverlayMaterial->Lighting, 0) << "the overlay is unlit";
        const std::vector<uint8_t> bytes = RecordBytes(Triangle(version));
        TMassFileStream stream("figure", bytes);
        ASSERT_TRUE(figure.ReadFromStream(stream));
        EXPECT_EQ(stream.Position(), stream.Size()) << "the record is read to its end";
        EXPECT_EQ(figure.Material, 2);
        ASSERT_EQ(figure.Count, 3);
        ASSERT_EQ(figure.Points.size(), 3u);
        EXPECT_FLOAT_EQ(figure.Points[0].X, 0.0f);
        EXPECT_FLOAT_EQ(figure.Points[0].Y, -20.0f);
        EXPECT_FLOAT_EQ(figure.Points[1].X, 30.0f);
        EXPECT_FLOAT_EQ(figure.Points[2].Y, 10.0f);
        EXPECT_FLOAT_EQ(figure.TexCoords[1].X, 1.0f);
        ASSERT_EQ(figure.TriangleCount, 3);
        EXPECT_EQ(figure.Triangles[2].A, -1);
        EXPECT_EQ(figure.Triangles[2].B, 2);
        EXPECT_EQ(figure.Triangles[2].C, 0);
        // One spring per point, indexed by the other point's number and including a spring to
        // itself. Springs[1] of point 0 thus spans (0, -20) to (30, 10), about 42.43 long.
        ASSERT_EQ(figure.Points[0].Springs.size(), 3u);
        EXPECT_FLOAT_EQ(figure.Points[0].Springs[1].Rest, std::sqrt(30.0f * 30.0f + 30.0f * 30.0f));
        EXPECT_FLOAT_EQ(figure.MeanAbsY, (20.0f + 10.0f + 10.0f) / 3.0f);
        if (version == FigureOverlayVersion) {
            EXPECT_TRUE(figure.OverlayOn);
            EXPECT_EQ(figure.OverlayLayer, 7);
            EXPECT_FLOAT_EQ(figure.OverlaySize, 150.0f);
            EXPECT_EQ(figure.OverlayColor, 0x80112233u);
            EXPECT_EQ(figure.OverlayMaterial->ColorOp, 7);
            EXPECT_EQ(figure.OverlayMaterial->Lighting, 1);
        } else {
            // Version 0 leaves the overlay at its defaults: layer 1 and size 200, not the 7 and
            // 150 set in the source record.
            EXPECT_FALSE(figure.OverlayOn);
            EXPECT_EQ(figure.OverlayLayer, 1);
            EXPECT_FLOAT_EQ(figure.OverlaySize, 200.0f);
            EXPECT_EQ(figure.OverlayColor, 0xFFFFFFFFu);
            EXPECT_EQ(figure.OverlayMaterial->Lighting, 0);
        }
    }
}

TEST(WobFigureRecord, DamagedRecordsLeaveTheFigureAsItWas) {
    struct Case {
        const char* Name;
        datagen::FigureRecord Record;
    };
    std::vector<Case> cases;
    // Each case starts from a valid record and spoils one thing, so a refusal can be traced to
    // that change alone.
    auto add = [&cases](const char* name, auto change) {
        datagen::FigureRecord record = Triangle(FigureOverlayVersion);
        change(record);
        cases.push_back({name, record});
    };
    add("negative points", [](datagen::FigureRecord& r) { r.StoredPointCount = -1; });
    add("negative triangles", [](datagen::FigureRecord& r) { r.StoredTriangleCount = -3; });
    // One more than the three points supplied.
    add("points beyond the data", [](datagen::FigureRecord& r) { r.StoredPointCount = 4; });
    add("triangles beyond the data", [](datagen::FigureRecord& r) { r.StoredTriangleCount = 4; });
    add("points beyond the cap",
        [](datagen::FigureRecord& r) { r.StoredPointCount = std::numeric_limits<int32_t>::max(); });
    // With three points the valid indices end at 2, so 3 is the first one past them.
    add("index N", [](datagen::FigureRecord& r) { r.Triangles[1] = {-1, 1, 3}; });
    // -1 is the corner shared by the fan's triangles and the lowest index accepted.
    add("index below -1", [](datagen::FigureRecord& r) { r.Triangles[0] = {-2, 0, 1}; });

    // Differs from the damaged records in point count, material, triangle count and overlay, so a
    // value that leaks in from a failed read shows up in one of the checks.
    datagen::FigureRecord good = Triangle(0);
    good.Points = {{-5.0f, 0.0f}, {5.0f, 0.0f}};
    good.TexCoords = {{0.0f, 0.0f}, {1.0f, 0.0f}};
    good.Triangles = {{-1, 0, 1}};
    good.Material = 1;
    for (const Case& c : cases) {
        // A new figure for each case keeps one failed read from hiding or causing another. It also
        // shows that records can be read without a level media.
        TWobFigure figure(nullptr);
        ASSERT_TRUE(Read(figure, RecordBytes(good)));
        EXPECT_FALSE(Read(figure, RecordBytes(c.Record))) << c.Name;
        EXPECT_EQ(figure.Count, 2) << c.Name;
        EXPECT_EQ(figure.Material, 1) << c.Name;
        EXPECT_EQ(figure.Triangles.size(), 1u) << c.Name;
        EXPECT_FALSE(figure.OverlayOn) << c.Name;
    }

    // Cut anywhere, a record is refused whole.
    const std::vector<uint8_t> whole = RecordBytes(Triangle(FigureOverlayVersion));
    // Starts with an empty stream and stops one byte short, since the full length would load.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        TWobFigure figure(nullptr);
        ASSERT_TRUE(Read(figure, RecordBytes(good)));
        EXPECT_FALSE(Read(figure, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut))))
            << cut;
        EXPECT_EQ(figure.Count, 2) << cut;
    }
}

TEST(WobFigure, CoincidingPointsGetAnInertSpring) {
    TWobFigure figure(nullptr);
    // The X values 4, 4 and -8 average to 0, so centring moves nothing and the distances stay easy
    // to check.
    figure.SetCount(3);
    figure.Points[0].X = 4.0f;
    figure.Points[1].X = 4.0f;
    figure.Points[2].X = -8.0f;
    figure.BuildSprings();
    EXPECT_FLOAT_EQ(figure.Points[0].X, 4.0f) << "already centred";
    // Stiffness is scaled by 40 divided by the rest length, so two points in one place, or a point
    // paired with itself, would divide by zero. Such springs get a stiffness of exactly 0 instead.
    EXPECT_EQ(figure.Points[0].Springs[1].Rest, 0.0f);
    EXPECT_EQ(figure.Points[0].Springs[1].Stiffness, 0.0f);
    EXPECT_EQ(figure.Points[2].Springs[2].Stiffness, 0.0f);
    // From 4 to -8 is 12, which gives a scale of 40 / 12.
    EXPECT_FLOAT_EQ(figure.Points[0].Springs[2].Rest, 12.0f);
    EXPECT_FLOAT_EQ(figure.Points[0].Springs[2].Stiffness, MaterialElasticity(0) * (40.0f / 12.0f));
    // The sign of a zero Y decides between pi and -pi, so only the size is compared.
    EXPECT_FLOAT_EQ(std::fabs(figure.Points[2].Angle), std::numbers::pi_v<float>) << "atan2(-0, -8)";
}

TEST(WobFigure, FanTrianglesCloseTheRing) {
    TWobFigure figure(nullptr);
    figure.SetCount(4);
    // Put in beforehand to show that building the fan discards existing triangles: four points
    // give four triangles, not five.
    figure.AddTriangle(0, 1, 2);
    figure.BuildFanTriangles();
    ASSERT_EQ(figure.TriangleCount, 4);
    // The last triangle wraps from point 3 back to point 0.
    EXPECT_EQ(figure.Triangles[3].A, -1);
    EXPECT_EQ(figure.Triangles[3].B, 3);
    EXPECT_EQ(figure.Triangles[3].C, 0);
}

// Figure files through the archive set: the frame with and without a group header, missing and damaged
// files, and the demo figures.
class FigureFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The globals are process-wide. They must be restored in TearDown, before the fixture's
        // members are destroyed, or later tests would find pointers to dead objects.
        SavedMassFile = MassFile;
        SavedObjLib = ObjLib;
    }
    void TearDown() override {
        MassFile = SavedMassFile;
        ObjLib = SavedObjLib;
    }
    // Call this after the last AddFile: the archive is written to disk here, and files added later
    // would not be in it.
    void Open() {
        const std::string root = Folder.Path().string() + "/";
        ASSERT_TRUE(Archive.WriteTo(root + datagen::ArchiveFileName(1)));
        Archives = std::make_unique<TMassFile>(root);
        Library = std::make_unique<TObjLib>(root);
        MassFile = Archives.get();
        ObjLib = Library.get();
    }

    // Declared first and so destroyed last, after the archive set and library opened on its path.
    test::TempFolder Folder{"wob-figure"};
    datagen::ArchiveWriter Archive;
    std::unique_ptr<TMassFile> Archives;
    std::unique_ptr<TObjLib> Library;
    TMassFile* SavedMassFile = nullptr;
    TObjLib* SavedObjLib = nullptr;
};

TEST_F(FigureFileTest, FilesLoadTheFirstRecordAndBadFilesKeepTheFigure) {
    datagen::FigureRecord second = Triangle(0);
    second.Material = 5;
    // The two records differ in material, 2 against 5, which tells the test which of them was
    // loaded.
    Archive.AddFile(datagen::FigureFileName(7), datagen::FigureFile({{1, 2, 3}, std::nullopt, std::nullopt},
                                                                    {Triangle(FigureOverlayVersion), second}));
    Archive.AddFile(datagen::FigureFileName(8),
                    datagen::FigureFile({{}, std::string("Group"), std::nullopt}, {second}));
    // A frame with no records in it, so there is nothing to load.
    Archive.AddFile(datagen::FigureFileName(9), datagen::FigureFile({}, {}));
    std::vector<uint8_t> cut = datagen::FigureFile({}, {second});
    cut.resize(40);
    Archive.AddFile(datagen::FigureFileName(10), cut);
    // The record itself is whole, as in file 8; the 100000 given to the frame is what makes the
    // file bad.
    Archive.AddFile(datagen::FigureFileName(11),
                    datagen::FigureFile({{}, std::nullopt, std::optional<int32_t>(100000)}, {second}));
    ASSERT_TRUE(datagen::AddDemoFigures(Archive));
    Open();

    TWobFigure figure(nullptr);
    EXPECT_TRUE(figure.LoadFile(7));
    EXPECT_EQ(figure.Material, 2) << "the first record";
    EXPECT_TRUE(figure.OverlayOn);
    EXPECT_TRUE(figure.LoadFile(8)) << "with a group header";
    EXPECT_EQ(figure.Material, 5);
    // One figure goes through every bad file in turn, so it must still hold file 8's material 5
    // and three points after the last of them.
    for (const int32_t bad : {9, 10, 11, 1234}) {
        EXPECT_FALSE(figure.LoadFile(bad)) << bad;
        EXPECT_EQ(figure.Material, 5) << bad;
        EXPECT_EQ(figure.Count, 3) << bad;
    }

    const std::vector<datagen::FigureRecord> demo = datagen::DemoFigures();
    for (size_t n = 0; n < demo.size(); ++n) {
        TWobFigure loaded(nullptr);
        ASSERT_TRUE(loaded.LoadFile(static_cast<int32_t>(n))) << n;
        EXPECT_EQ(loaded.Material, demo[n].Material) << n;
        EXPECT_EQ(loaded.Count, static_cast<int32_t>(demo[n].Points.size())) << n;
        EXPECT_EQ(loaded.Material, static_cast<int32_t>(n)) << "one figure per material";
    }

    // SetFigure: a missing file keeps the figure but still clears the damage.
    TWobbix body(nullptr, 1, 0, 0.0f, 0.0f, nullptr);
    body.SetFigure(8);
    EXPECT_EQ(body.FigureId, 8);
    EXPECT_EQ(body.Figure->Material, 5);
    // Set by hand so that the clearing can be seen.
    body.Damage = 0.5f;
    body.SetFigure(4321);
    // The number changes even though the load fails, so afterwards FigureId can name a different
    // figure from the one whose shape the body still has.
    EXPECT_EQ(body.FigureId, 4321);
    EXPECT_EQ(body.Figure->Material, 5);
    EXPECT_EQ(body.Damage, 0.0f);
}

} // namespace
} // namespace wx
