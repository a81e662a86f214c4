/*
 * Builds one fully populated water record, serialises it with the datagen writer and reads it back
 * through TWater::LoadFromStream, then compares the loaded water with the values that went in. The
 * other loading tests change that same record, or damage its bytes, before loading, so they depend
 * on its exact values and layout. The fixture owns a level and the waters made against it. Two
 * further tests cover resetting a loaded water and the sine table for bubbles.
 */
#include "world/water.h"

#include "core/mass_file_stream.h"
#include "datagen/material_writer.h"
#include "datagen/mesh_writer.h"
#include "datagen/typed_writer.h"
#include "datagen/water_writer.h"
#include "media/mesh.h"
#include "support/record_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace wx {
namespace {

using datagen::WaterRecord;

using test::Sentinel;

// The values differ from the defaults the tests below expect, so a field the reader skips shows up
// as a mismatch. Changing the number of outline points, columns or spouts, or which spout has a
// push, also moves the byte offsets worked out in ACountLargerThanTheDataIsRefused.
WaterRecord FullRecord() {
    WaterRecord record;
    record.SeedX = 150.0f;
    record.LevelLine = 400.0f;
    record.TopColour = 0x80102030u;
    record.BottomColour = 0xF0405060u;
    record.Layer = 2;
    record.Acid = true;
    record.Outline = {{100.0f, 400.0f}, {200.0f, 400.0f}, {200.0f, 500.0f}, {100.0f, 500.0f}};
    // The last two numbers are the left and right neighbour indices, with -1 for none. Column 0
    // points right to 1 and column 1 points left to 0, so the pair forms one closed run.
    record.Columns = {{11, 0, 0.5f, -0.25f, 40.0f, 30.0f, -1, 1}, {12, 1, 1.5f, 2.25f, 50.0f, 20.0f, 0, -1}};
    datagen::WaterSpoutRecord pushing{150.0f, 480.0f, 0.5f, 0.1f, -1.5f, 2.0f, 0.07f};
    // Without a push value the loaded spout must fall back to 0.04, while the spout above keeps
    // its own 0.07.
    datagen::WaterSpoutRecord plain{120.0f, 470.0f, 2.5f, 0.3f, 0.0f, 1.0f, std::nullopt};
    record.Spouts = {pushing, plain};
    record.SplashStartColour = 0x11223344u;
    record.BubbleColour = 0x55667788u;
    datagen::MaterialRecord additive;
    additive.DestBlend = 2;
    additive.Lighting = 0;
    datagen::MaterialRecord modulate;
    modulate.ColorOp = 4;
    // Only two materials are written although the water has a third slot, so the round trip can
    // also check that the unwritten slot still has its parent.
    record.Materials = {additive, modulate};
    record.SplashEndColour = 0x99AABBCCu;
    record.AcidStrength = 2.5f;
    record.StripColour = 0x7F0000FFu;
    datagen::WaterTailRecord tail;
    tail.FrictionFactor = 0.5f;
    tail.Damping = 0.9f;
    tail.SplashFactors = std::array<float, 3>{1.5f, 0.75f, 2.0f};
    datagen::MeshSectionList sections;
    const std::vector<datagen::MeshPoint> vertices{{100.0f, 400.0f}, {200.0f, 400.0f}, {150.0f, 500.0f}};
    sections.Vertices(vertices);
    tail.MeshSections = std::move(sections);
    tail.Wobble = datagen::WaterWobbleRecord{true, 15, 80, 0.1f, 0.2f};
    tail.Waves = datagen::WaterWavesRecord{3, 6, 4.5f, 25};
    tail.TextureScrollFactor = 0.5f;
    tail.ParticleTextureName = "Effects\\drop.png";
    tail.GravityFactor = -0.5f;
    record.Tail = std::move(tail);
    return record;
}

// The sentinel lets a reader prove it stopped exactly at the end of the record. Pass false when
// the bytes must hold the record and nothing more.
std::vector<uint8_t> Bytes(const WaterRecord& record, bool sentinel = true) {
    return test::WrittenBytes(datagen::WriteWater, record, sentinel);
}

class WaterRecordTest : public ::testing::Test {
protected:
    // The reference stays valid when later calls grow the vector, because only the owning pointers
    // move and not the waters themselves.
    TWater& NewWater() {
        Waters.push_back(std::make_unique<TWater>(&Level));
        return *Waters.back();
    }

    // Reads the record into a new water; the sentinel must come next.
    TWater& Load(const WaterRecord& record) {
        TWater& water = NewWater();
        test::ReadUpToSentinel("water", Bytes(record),
                               [&](TMassFileStream& stream) { return water.LoadFromStream(stream); });
        return water;
    }

    // Declared before Waters so that it is destroyed after them, since each water is constructed
    // with a pointer to this level.
    test::TRecordLevel Level;
    std::vector<std::unique_ptr<TWater>> Waters;
};

TEST_F(WaterRecordTest, RoundTripKeepsEveryField) {
    const TWater& water = Load(FullRecord());
    EXPECT_FLOAT_EQ(water.SeedPoint.X, 150.0f);
    EXPECT_FLOAT_EQ(water.SeedPoint.Y, 400.0f);
    EXPECT_EQ(water.TopColour, 0x80102030u);
    EXPECT_EQ(water.BottomColour, 0xF0405060u);
    EXPECT_EQ(water.Layer, 2);
    EXPECT_TRUE(water.Acid);
    // The size checks are ASSERTs because the lines after them index into the vectors; a wrong
    // size ends the test instead of reading out of bounds.
    ASSERT_EQ(water.Outline.size(), 4u);
    EXPECT_FLOAT_EQ(water.Outline[2].X, 200.0f);
    EXPECT_FLOAT_EQ(water.Outline[2].Y, 500.0f);
    ASSERT_EQ(water.Columns.size(), 2u);
    const TWaterColumn& second = water.Columns[1];
    EXPECT_EQ(second.Reserved, 12);
    EXPECT_EQ(second.VertexIndex, 1);
    EXPECT_FLOAT_EQ(second.FrontForce, 1.5f);
    EXPECT_FLOAT_EQ(second.FrontVelocity, 2.25f);
    EXPECT_FLOAT_EQ(second.RiseLimit, 50.0f);
    EXPECT_FLOAT_EQ(second.SinkLimit, 20.0f);
    EXPECT_EQ(second.Left, 0);
    EXPECT_EQ(second.Right, -1);
    EXPECT_EQ(water.Columns[0].Right, 1);
    // The record carries no back height, so loading leaves it at zero. Reset is what puts it on
    // the level line.
    EXPECT_FLOAT_EQ(second.BackHeight, 0.0f);
    ASSERT_EQ(water.Spouts.size(), 2u);
    EXPECT_FLOAT_EQ(water.Spouts[0].Position.X, 150.0f);
    EXPECT_FLOAT_EQ(water.Spouts[0].Position.Y, 480.0f);
    EXPECT_FLOAT_EQ(water.Spouts[0].Rate, 0.5f);
    EXPECT_FLOAT_EQ(water.Spouts[0].Spread, 0.1f);
    EXPECT_FLOAT_EQ(water.Spouts[0].Direction, -1.5f);
    EXPECT_FLOAT_EQ(water.Spouts[0].Speed, 2.0f);
    EXPECT_FLOAT_EQ(water.Spouts[0].Push, 0.07f);
    EXPECT_FLOAT_EQ(water.Spouts[1].Push, 0.04f);
    EXPECT_EQ(water.SplashStartColour, 0x11223344u);
    EXPECT_EQ(water.BubbleColour, 0x55667788u);
    EXPECT_EQ(water.Materials[0]->DestBlend, 2);
    EXPECT_EQ(water.Materials[0]->Lighting, 0);
    // The parents are offset by one: slot 0 hangs off fixed material 1 and slot 2 off fixed
    // material 3.
    EXPECT_EQ(water.Materials[0]->Parent, &Level.MaterialMan.FixedMaterials[1]);
    EXPECT_EQ(water.Materials[1]->ColorOp, 4);
    EXPECT_EQ(water.Materials[2]->Parent, &Level.MaterialMan.FixedMaterials[3]);
    EXPECT_EQ(water.SplashEndColour, 0x99AABBCCu);
    EXPECT_FLOAT_EQ(water.AcidStrength, 2.5f);
    EXPECT_EQ(water.StripColour, 0x7F0000FFu);
    EXPECT_FLOAT_EQ(water.FrictionFactor, 0.5f);
    EXPECT_FLOAT_EQ(water.Damping, 0.9f);
    EXPECT_FLOAT_EQ(water.SplashStrengthFactor, 1.5f);
    EXPECT_FLOAT_EQ(water.SplashDropSizeFactor, 0.75f);
    EXPECT_FLOAT_EQ(water.SplashDropSpeedFactor, 2.0f);
    ASSERT_NE(water.Mesh, nullptr);
    EXPECT_EQ(water.Mesh->SourceVertices.size(), 3u);
    EXPECT_TRUE(water.Wobble);
    EXPECT_EQ(water.WobbleMinPeriod, 15);
    EXPECT_EQ(water.WobbleMaxPeriod, 80);
    EXPECT_FLOAT_EQ(water.WobbleRangeX, 0.1f);
    EXPECT_FLOAT_EQ(water.WobbleRangeY, 0.2f);
    EXPECT_EQ(water.WaveSourceCount, 3);
    EXPECT_EQ(water.WaveWidth, 6);
    EXPECT_FLOAT_EQ(water.WaveAmplitude, 4.5f);
    EXPECT_EQ(water.WavePeriod, 25);
    EXPECT_FLOAT_EQ(water.TextureScrollFactor, 0.5f);
    EXPECT_EQ(water.ParticleTextureName, "Effects\\drop.png");
    EXPECT_FLOAT_EQ(water.GravityFactor, -0.5f);
}

TEST_F(WaterRecordTest, ARecordWithoutItsOptionalPartsKeepsTheDefaults) {
    WaterRecord record = FullRecord();
    record.SplashEndColour.reset();
    record.AcidStrength.reset();
    record.Tail.reset();
    const TWater& water = Load(record);
    // An absent end colour falls back to the start colour of the same record, not to a constant.
    EXPECT_EQ(water.SplashEndColour, water.SplashStartColour);
    EXPECT_FLOAT_EQ(water.AcidStrength, 1.0f);
    EXPECT_FLOAT_EQ(water.FrictionFactor, 1.0f);
    EXPECT_FLOAT_EQ(water.Damping, 0.975f);
    EXPECT_FLOAT_EQ(water.GravityFactor, -1.0f);
    EXPECT_EQ(water.ParticleTextureName, "Effects\\kvapka7.png");
    EXPECT_EQ(water.WaveWidth, 4);
    EXPECT_EQ(water.WobbleMaxPeriod, 100);
    // With no tail the mesh object still exists, but it is empty.
    EXPECT_EQ(water.Mesh->SourceVertices.size(), 0u);

    // Inside the tail, each absent block keeps its default on its own.
    record = FullRecord();
    record.Tail->SplashFactors.reset();
    record.Tail->Wobble.reset();
    record.Tail->GravityFactor.reset();
    const TWater& partial = Load(record);
    EXPECT_FLOAT_EQ(partial.SplashStrengthFactor, 1.0f);
    EXPECT_FALSE(partial.Wobble);
    EXPECT_FLOAT_EQ(partial.GravityFactor, -1.0f);
    // The waves block was left in place, so its width of 6 must survive although blocks around it
    // are missing.
    EXPECT_EQ(partial.WaveWidth, 6);
}

TEST_F(WaterRecordTest, SurplusMaterialsAndWaveSourcesAreCappedAndTheRecordStaysInStep) {
    WaterRecord record = FullRecord();
    datagen::MaterialRecord fourth;
    fourth.SrcBlend = 9;
    // Five materials for three slots: the surplus must still be consumed from the stream, or the
    // fields after it would be read from the wrong bytes.
    record.Materials = {fourth, fourth, fourth, fourth, fourth};
    record.Tail->Waves->SourceCount = 25;
    const TWater& water = Load(record);
    EXPECT_EQ(water.Materials[2]->SrcBlend, 9);
    EXPECT_EQ(water.WaveSourceCount, WaterWaveSourceSlots);
    // This value comes from the tail, after the surplus materials, so reading it correctly shows
    // that the stream position was kept.
    EXPECT_FLOAT_EQ(water.GravityFactor, -0.5f);
}

TEST_F(WaterRecordTest, NeighboursOutsideTheColumnsEndTheRun) {
    WaterRecord record = FullRecord();
    // With two columns the valid indices are 0 and 1, so 2 is just past the end and -7 lies below
    // the start. Both must become -1.
    record.Columns[0].Right = 2;
    record.Columns[1].Left = -7;
    const TWater& water = Load(record);
    EXPECT_EQ(water.Columns[0].Right, -1);
    EXPECT_EQ(water.Columns[1].Left, -1);
}

// The count fields of the record, by their byte offset in a record written by FullRecord.
TEST_F(WaterRecordTest, ACountLargerThanTheDataIsRefused) {
    const std::vector<uint8_t> whole = Bytes(FullRecord());
    // Five four-byte fields and the one-byte acid flag come first, giving 21. Four points of 8
    // bytes put the column count at 21 + 4 + 32 = 57, and two columns of 32 bytes put the spout
    // count at 57 + 4 + 64 = 125.
    const size_t outlineCount = 4 * 5 + 1;
    const size_t columnCount = outlineCount + 4 + 4 * 8;
    const size_t spoutCount = columnCount + 4 + 2 * 32;
    // The spouts take 40 and 36 bytes because only the first stores its four-byte push. The final
    // 8 are the splash start and bubble colours, so the offset is 125 + 4 + 40 + 36 + 8 = 213.
    const size_t materialCount = spoutCount + 4 + 40 + 36 + 8;
    for (const size_t offset : {outlineCount, columnCount, spoutCount, materialCount}) {
        SCOPED_TRACE(offset);
        datagen::TypedWriter writer;
        writer.Bytes(whole);
        ASSERT_TRUE(writer.PatchInt32(offset, 0x10000000));
        TWater& water = NewWater();
        TMassFileStream stream("water", writer.Take());
        EXPECT_FALSE(water.LoadFromStream(stream));
        EXPECT_TRUE(water.Outline.empty());
        EXPECT_TRUE(water.Columns.empty());
        // The layer sits before the first count and has already been passed when the load fails,
        // so a zero here means nothing is kept from a refused record.
        EXPECT_EQ(water.Layer, 0);
    }
}

TEST_F(WaterRecordTest, EveryCutOfTheRecordFailsAndKeepsTheWater) {
    // No sentinel here: with one, the longest cuts would still contain the whole record and load
    // successfully.
    const std::vector<uint8_t> whole = Bytes(FullRecord(), false);
    // One water serves all the cuts, so anything a failed load left behind would still be there
    // for the later checks.
    TWater& water = NewWater();
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        TMassFileStream stream("water", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)));
        EXPECT_FALSE(water.LoadFromStream(stream));
        EXPECT_FLOAT_EQ(water.SeedPoint.Y, 0.0f);
        EXPECT_TRUE(water.Outline.empty());
        EXPECT_TRUE(water.Spouts.empty());
        EXPECT_EQ(water.Materials[0]->DestBlend, static_cast<int32_t>(GfxBlend::InvSrcAlpha));
        EXPECT_EQ(water.Mesh->SourceVertices.size(), 0u);
        EXPECT_FLOAT_EQ(water.GravityFactor, -1.0f);
    }
}

TEST_F(WaterRecordTest, ResetCalmsTheSurfaceOnTheLevelLine) {
    TWater& water = Load(FullRecord());
    // Disturb the state first, since fields that are already zero after loading would pass the
    // checks even if Reset did nothing.
    water.SurfaceCounter = 2;
    water.Columns[0].BackVelocity = 3.0f;
    water.WaveSources[4].Countdown = 9;
    water.Reset();
    EXPECT_EQ(water.SurfaceCounter, 0);
    for (const TWaterColumn& column : water.Columns) {
        EXPECT_FLOAT_EQ(column.FrontForce, 0.0f);
        EXPECT_FLOAT_EQ(column.FrontVelocity, 0.0f);
        EXPECT_FLOAT_EQ(column.BackVelocity, 0.0f);
        // 400 is the record's level line.
        EXPECT_FLOAT_EQ(column.BackHeight, 400.0f);
    }
    EXPECT_EQ(water.WaveSources[4].Countdown, 0);
}

// A bubble wobbles through one full sine turn over the 32 phases, 0.3 at its widest.
TEST(BubbleWobbleTable, IsOneSineTurnOfAmplitudeThreeTenths) {
    InitBubbleWobble();
    struct TEntry {
        size_t Phase;
        float Value;
    };
    for (const TEntry entry :
         {TEntry{0, 0.0f}, TEntry{4, 0.21213203f}, TEntry{8, 0.3f}, TEntry{12, 0.21213203f}, TEntry{16, 0.0f},
          TEntry{20, -0.21213203f}, TEntry{24, -0.3f}, TEntry{31, -0.05852709f}}) {
        // The expected values follow 0.3 * sin(2 * pi * phase / 32); phase 4 is 45 degrees, giving
        // 0.3 * 0.7071 = 0.2121. The absolute tolerance allows for a sine at phase 16 that is not
        // exactly zero in floating point.
        EXPECT_NEAR(BubbleWobble[entry.Phase], entry.Value, 1e-7f) << entry.Phase;
    }
    // Each half of the turn mirrors the other.
    for (size_t i = 1; i < 16; ++i) {
        EXPECT_FLOAT_EQ(BubbleWobble[i], -BubbleWobble[i + 16]) << i;
    }
}

} // namespace
} // namespace wx
