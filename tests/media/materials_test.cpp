// Materials on the recording device: the named blend modes and the states a material sets, the cache that
// keeps repeated states off the device, and the material record and fixed-materials block as the writers
// make them, whole, truncated and with damaged counts.

#include "media/materials.h"

#include "datagen/material_writer.h"
#include "datagen/typed_writer.h"
#include "media/mdx_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace wx {
namespace {

using datagen::MaterialRecord;
using testing::ElementsAre;
using testing::IsEmpty;

// The bytes are taken by value and moved on, so a caller can hand over a temporary or a writer's
// output without another copy being made here.
TMassFileStream StreamOf(std::vector<uint8_t> bytes) {
    return TMassFileStream("materials.bin", std::move(bytes));
}

// Goes through the same writer that produces material data, so the record tests check the loader
// against the writer's layout and not against bytes typed in by hand.
std::vector<uint8_t> RecordBytes(const MaterialRecord& record) {
    datagen::TypedWriter writer;
    datagen::WriteMaterial(writer, record);
    return writer.Take();
}

// ---- Named blend modes ----

struct BlendModeCase {
    int32_t Index;
    std::string_view Name;
    std::string Src;
    std::string Dest;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter
// of a failing case, so it has to stay in the namespace of BlendModeCase.
void PrintTo(const BlendModeCase& c, std::ostream* os) {
    *os << c.Index << " " << c.Name;
}

class BlendModeTest : public MdxFixture, public testing::WithParamInterface<BlendModeCase> {};

TEST_P(BlendModeTest, EachNamedModeSetsItsFactorPairOnTheDevice) {
    const BlendModeCase& c = GetParam();
    // Ties each index to its name, so reordering the table fails here even where two modes share
    // factors, as modes 2 and 8 do with 2 and 2.
    EXPECT_EQ(Blenders[static_cast<size_t>(c.Index)].Name, c.Name);
    EXPECT_TRUE(Mdx.SetBlendMode(c.Index));
    // ElementsAre demands exactly these two calls, source before destination. Mode 0 has to log
    // them too, so a fresh device may not start with its pair already counted as set.
    EXPECT_THAT(Device->Log(), ElementsAre("SetSrcBlend " + c.Src, "SetDestBlend " + c.Dest));
}

// The generated names use the index because GoogleTest allows only letters, digits and underscores
// there, while mode names hold spaces and quotes.
INSTANTIATE_TEST_SUITE_P(
    AllModes, BlendModeTest,
    testing::Values(BlendModeCase{0, "Normal", "5", "6"}, BlendModeCase{1, "Additive 1", "5", "2"},
                    BlendModeCase{2, "Additive Strong", "2", "2"}, BlendModeCase{3, "Additive 2", "5", "4"},
                    BlendModeCase{4, "Additive 3", "5", "5"}, BlendModeCase{5, "Additive 4", "2", "4"},
                    BlendModeCase{6, "Additive 5", "2", "6"}, BlendModeCase{7, "Additive 6", "10", "2"},
                    BlendModeCase{8, "Additive 7", "2", "2"}, BlendModeCase{9, "Blend 'Dream'", "9", "2"},
                    BlendModeCase{10, "Blend 1", "6", "4"}, BlendModeCase{11, "Blend 2", "10", "4"},
                    BlendModeCase{12, "Blend 3", "10", "5"}, BlendModeCase{13, "Blend 4", "10", "6"},
                    BlendModeCase{14, "Blend 5", "10", "1"}, BlendModeCase{15, "Blend 6", "6", "3"},
                    BlendModeCase{16, "Blend 7", "6", "6"}, BlendModeCase{17, "Blend 8", "6", "2"}),
    [](const testing::TestParamInfo<BlendModeCase>& info) { return "Mode" + std::to_string(info.param.Index); });

using BlendModeClampTest = MdxFixture;

// Indexes are clamped to 0 to 17: -1 and the smallest integer give mode 0 with factors 5 and 6,
// while 18 and the largest give mode 17 with 6 and 2.
TEST_F(BlendModeClampTest, IndexesOutsideTheTableUseTheNearestMode) {
    const struct {
        int32_t Index;
        std::vector<std::string> Calls;
    } cases[] = {
        {-1, {"SetSrcBlend 5", "SetDestBlend 6"}},
        {18, {"SetSrcBlend 6", "SetDestBlend 2"}},
        {std::numeric_limits<int32_t>::min(), {"SetSrcBlend 5", "SetDestBlend 6"}},
        {std::numeric_limits<int32_t>::max(), {"SetSrcBlend 6", "SetDestBlend 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Index);
        // A mode with other factors in between, so that every case reaches the device.
        Mdx.SetBlendMode(14);
        // Drops the calls made by mode 14, whose factors 10 and 1 differ from both expected pairs,
        // so the log below holds only the clamped mode's calls.
        Device->ClearLog();
        EXPECT_TRUE(Mdx.SetBlendMode(c.Index));
        EXPECT_EQ(Device->Log(), c.Calls);
    }
}

// The log shows the pair 5 and 6 set first and mode 9's pair, 9 and 2, set after it. The mode's
// pair must come last, and it is still in force on the device after the single draw.
TEST_F(BlendModeClampTest, FillRectBlendDrawsTheRectangleInTheModeNotTheUntexturedBlend) {
    Mdx.FillRectBlend(TMyRect{0.0f, 0.0f, 10.0f, 10.0f}, 0xFF00FF00u, 9);
    EXPECT_THAT(Calls("SetSrcBlend"), ElementsAre("SetSrcBlend 5", "SetSrcBlend 9"));
    EXPECT_THAT(Calls("SetDestBlend"), ElementsAre("SetDestBlend 6", "SetDestBlend 2"));
    EXPECT_THAT(Calls("DrawPrimitive"), ElementsAre("DrawPrimitive 6 0 2"));
    EXPECT_EQ(Device->State().SrcBlend, GfxBlend::DestColor);
    EXPECT_EQ(Device->State().DestBlend, GfxBlend::One);
}

// ---- Applying materials ----

using MaterialApplyTest = MdxFixture;

// A field of -1 is inherited. Colour operation and lighting are resolved separately, but the two
// factors go together: with a parent of 2 and 4, a child of -1 and 2 gets 2 and 4, not 2 and 2.
// Without a parent, 3 and -1 become the default 5 and 6.
TEST_F(MaterialApplyTest, InheritedFieldsTakeTheParentsOrTheDefaults) {
    TMaterial parent;
    parent.SetBlendPair(2, 4);
    parent.ColorOp = 7;
    parent.Lighting = 0;
    const struct {
        const char* What;
        const TMaterial* Parent;
        int32_t Src, Dest, ColorOp, Lighting;
        GfxBlend ExpectSrc, ExpectDest;
        GfxTextureOp ExpectOp;
        bool ExpectLit;
    } cases[] = {
        {"own values win", &parent, 9, 1, 5, 1, GfxBlend::DestColor, GfxBlend::Zero, GfxTextureOp::Modulate2x, true},
        {"every field from the parent", &parent, -1, -1, -1, -1, GfxBlend::One, GfxBlend::InvSrcColor,
         GfxTextureOp::Add, false},
        {"one inherited factor takes the parent's pair", &parent, -1, 2, 4, 1, GfxBlend::One, GfxBlend::InvSrcColor,
         GfxTextureOp::Modulate, true},
        {"no parent: the defaults", nullptr, -1, -1, -1, -1, GfxBlend::SrcAlpha, GfxBlend::InvSrcAlpha,
         GfxTextureOp::Modulate, true},
        {"no parent, one factor inherited", nullptr, 3, -1, 10, 0, GfxBlend::SrcAlpha, GfxBlend::InvSrcAlpha,
         GfxTextureOp::Subtract, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TMaterial material;
        material.Parent = c.Parent;
        material.SetBlendPair(c.Src, c.Dest);
        material.ColorOp = c.ColorOp;
        material.Lighting = c.Lighting;
        material.ApplyTo(Mdx);
        // The cases share one device, and a state equal to the previous case's may cause no call,
        // so the resulting state is compared and not the log.
        const GfxState& state = Device->State();
        EXPECT_EQ(state.SrcBlend, c.ExpectSrc);
        EXPECT_EQ(state.DestBlend, c.ExpectDest);
        EXPECT_EQ(state.Stage0.ColorOp, c.ExpectOp);
        EXPECT_EQ(state.Lighting, c.ExpectLit);
        // IsLit resolves inheritance without a device, and must agree with what ApplyTo has just
        // set there.
        EXPECT_EQ(material.IsLit(), c.ExpectLit);
    }
}

// The parent keeps its default pair, 5 and 6. The child's own destination factor 2 is still
// dropped, because its source factor is inherited and that brings in the parent's whole pair.
TEST_F(MaterialApplyTest, ChildWithParentOfSourceAlphaPairAppliesThatPair) {
    TMaterial parent;
    TMaterial material;
    material.Parent = &parent;
    material.SetBlendPair(-1, 2);
    material.ApplyTo(Mdx);
    EXPECT_EQ(Device->State().SrcBlend, GfxBlend::SrcAlpha);
    EXPECT_EQ(Device->State().DestBlend, GfxBlend::InvSrcAlpha);
}

TEST_F(MaterialApplyTest, RepeatedStatesCostNoDeviceCalls) {
    TMaterial first;
    first.ApplyTo(Mdx);
    // On a fresh device all four states are sent, in this order. Later expectations build on these
    // values being remembered.
    EXPECT_THAT(Device->Log(), ElementsAre("SetColorOp 0 4", "SetSrcBlend 5", "SetDestBlend 6", "SetLighting 1"));

    Device->ClearLog();
    first.ApplyTo(Mdx);
    // A different object with equal values is also silent, so the cache goes by the state values
    // and not by which material was applied last.
    TMaterial same;
    same.ApplyTo(Mdx);
    EXPECT_THAT(Device->Log(), IsEmpty());

    TMaterial unlit;
    unlit.Lighting = 0;
    unlit.ApplyTo(Mdx);
    // Only the state that differs is sent; the three unchanged ones stay off the device.
    EXPECT_THAT(Device->Log(), ElementsAre("SetLighting 0"));
}

// Direct3D's subtract operation computes the first argument minus the second, so the order matters
// here: diffuse must be the first argument and texture the second. Swapped, the result would be
// texture minus diffuse.
TEST_F(MaterialApplyTest, SubtractTakesTheTextureFromTheDiffuseColour) {
    Mdx.BeginView(0, false);
    TMaterial material;
    material.ColorOp = static_cast<int32_t>(GfxTextureOp::Subtract);
    material.ApplyTo(Mdx);
    const GfxStageState& stage = Device->State().Stage0;
    EXPECT_EQ(stage.ColorOp, GfxTextureOp::Subtract);
    EXPECT_EQ(stage.ColorArg1, GfxTextureArg::Diffuse);
    EXPECT_EQ(stage.ColorArg2, GfxTextureArg::Texture);
}

// Only -1 asks the parent, and counts as lit when there is none. Otherwise 1 alone means lit: a
// stored 2 gives unlit, as 0 does.
TEST(MaterialTest, IsLitFollowsTheParentOnlyWhenInherited) {
    TMaterial litParent;
    TMaterial unlitParent;
    unlitParent.Lighting = 0;
    const struct {
        const TMaterial* Parent;
        int32_t Lighting;
        bool Lit;
    } cases[] = {
        {nullptr, 1, true},        {nullptr, 0, false},    {nullptr, -1, true},    {&unlitParent, 1, true},
        {&unlitParent, -1, false}, {&litParent, -1, true}, {&litParent, 0, false}, {nullptr, 2, false},
    };
    for (const auto& c : cases) {
        TMaterial material;
        material.Parent = c.Parent;
        material.Lighting = c.Lighting;
        EXPECT_EQ(material.IsLit(), c.Lit) << "lighting " << c.Lighting << (c.Parent ? " with parent" : "");
    }
}

TEST(MaterialTest, AssignCopiesEverythingAndReplacesDestinationAlphaPairs) {
    TMaterial parent;
    TMaterial source;
    source.Parent = &parent;
    // The destination factor 7 is one of the destination alpha factors, and the target must end up
    // with 2 in its place while source factor 10 stays.
    source.SetBlendPair(10, 7);
    source.ColorOp = 5;
    source.Lighting = -1;
    TMaterial target;
    target.Assign(&source);
    EXPECT_EQ(target.Parent, &parent);
    EXPECT_EQ(target.SrcBlend, 10);
    EXPECT_EQ(target.DestBlend, 2);
    EXPECT_EQ(target.ColorOp, 5);
    EXPECT_EQ(target.Lighting, -1);

    // Assigning from null leaves the target as it was; it does not reset it. SetDefaults below is
    // what clears the parent and restores 5, 6, 4 and 1.
    target.Assign(nullptr);
    EXPECT_EQ(target.Parent, &parent);
    EXPECT_EQ(target.DestBlend, 2);

    target.SetDefaults();
    EXPECT_EQ(target.Parent, nullptr);
    EXPECT_EQ(target.SrcBlend, 5);
    EXPECT_EQ(target.DestBlend, 6);
    EXPECT_EQ(target.ColorOp, 4);
    EXPECT_EQ(target.Lighting, 1);
}

// ---- The material record ----

TEST(MaterialRecordTest, RecordsReadBackAsStoredOrConverted) {
    const uint8_t legacy = 0;
    const struct {
        const char* What;
        MaterialRecord Written;
        int32_t Src, Dest, ColorOp, Lighting;
    } cases[] = {
        {"Direct3D numbers as they are", {9, 3, 10, 0}, 9, 3, 10, 0},
        {"inheritance kept", {-1, -1, -1, -1}, -1, -1, -1, -1},
        {"legacy normal blending", {770, 771, 8448, 1, legacy}, 5, 6, 4, 1},
        {"legacy inherit: factors stay, the operation modulates", {-1, -1, -1, -1, legacy}, -1, -1, 4, -1},
        {"legacy zero, one, colours", {0, 769, 260, 0, legacy}, 1, 4, 7, 0},
        {"legacy destination colours", {774, 775, 3042, 1, 0x01}, 9, 10, 10, 1},
        {"legacy modulate 2x and 4x", {768, 1, 8449, 1, legacy}, 3, 2, 5, 1},
        {"legacy 4x", {776, 0, 7681, 1, legacy}, 11, 1, 6, 1},
        {"legacy unknown values", {5, 12345, 99, 1, legacy}, 2, 2, 4, 1},
        {"destination alpha pair replaced", {7, 7, 4, 1}, 2, 2, 4, 1},
        {"inverse destination alpha becomes source alpha", {5, 8, 4, 1}, 5, 5, 4, 1},
        {"legacy destination alpha pair replaced", {772, 772, 8448, 1, legacy}, 2, 2, 4, 1},
        {"blend 5 pair", {10, 8, 4, 1}, 10, 1, 4, 1},
        {"lone destination alpha source", {7, 3, 4, 1}, 5, 3, 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TMassFileStream stream = StreamOf(RecordBytes(c.Written));
        TMaterial material;
        material.LoadFromStream(stream);
        EXPECT_FALSE(stream.Failed());
        // Both kinds of record take up the same number of bytes, so whatever follows a material is
        // found at the same place either way.
        EXPECT_EQ(stream.Position(), MaterialRecordSize);
        EXPECT_EQ(material.SrcBlend, c.Src);
        EXPECT_EQ(material.DestBlend, c.Dest);
        EXPECT_EQ(material.ColorOp, c.ColorOp);
        EXPECT_EQ(material.Lighting, c.Lighting);
    }
}

// Cuts the record at every length from 0 to one byte short. The position still moves on by a full
// record, so callers must ask Failed and not judge by the position.
TEST(MaterialRecordTest, EveryTruncationReadsInsideTheDataAndFailsTheStream) {
    const std::vector<uint8_t> whole = RecordBytes({9, 3, 10, 0});
    ASSERT_EQ(whole.size(), static_cast<size_t>(MaterialRecordSize));
    for (size_t length = 0; length < whole.size(); length++) {
        SCOPED_TRACE(length);
        // The copy holds only the kept bytes, so a read past the cut would leave the buffer and
        // not quietly find the rest of the record.
        TMassFileStream stream = StreamOf(std::vector<uint8_t>(whole.begin(), whole.begin() + length));
        TMaterial material;
        material.LoadFromStream(stream);
        EXPECT_TRUE(stream.Failed());
        EXPECT_EQ(stream.Position(), MaterialRecordSize);
    }
}

// ---- The fixed-materials block ----

// A record whose source factor tells the records apart.
MaterialRecord Numbered(int32_t n) {
    // The slot checks need source factors that load unchanged, which 1 to 6 do beside destination
    // 6.
    return MaterialRecord{n, 6, 4, 1};
}

// Records do not go to slots by their own index: the first two fill slots 0 and 1, the next two
// slots 4 and 5, and the last two slots 2 and 3. With three records, the third lands in slot 4 and
// the slots left over keep the default source factor 5.
TEST(FixedMaterialsTest, RecordsFillTheSlotsInStoredOrderAndWaterSlotsStayUnlit) {
    const struct {
        int32_t Count;
        std::array<int32_t, FixedMaterialCount> SrcBySlot;
    } cases[] = {
        {0, {5, 5, 5, 5, 5, 5}},
        {3, {1, 2, 5, 5, 3, 5}},
        {6, {1, 2, 5, 6, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Count);
        std::vector<MaterialRecord> records;
        for (int32_t i = 0; i < c.Count; i++) {
            records.push_back(Numbered(i + 1));
        }
        datagen::TypedWriter writer;
        datagen::WriteFixedMaterials(writer, records);
        TMassFileStream stream = StreamOf(writer.Take());
        TMaterialMan man;
        man.LoadFixed(stream);
        EXPECT_FALSE(stream.Failed());
        EXPECT_EQ(stream.Position(), stream.Size());
        for (size_t slot = 0; slot < FixedMaterialCount; slot++) {
            EXPECT_EQ(man.FixedMaterials[slot].SrcBlend, c.SrcBySlot[slot]) << "slot " << slot;
            // Every record is written with lighting 1, so slots 2 and 3 being 0 shows that the
            // loader turns lighting off there whatever the data says.
            EXPECT_EQ(man.FixedMaterials[slot].Lighting, slot == 2 || slot == 3 ? 0 : 1) << "slot " << slot;
        }
    }
}

TEST(FixedMaterialsTest, BlockWithMoreThanSixRecordsLeavesTheStreamAtTheNextSection) {
    std::vector<MaterialRecord> records;
    for (int32_t i = 0; i < 9; i++) {
        records.push_back(Numbered(i + 1));
    }
    datagen::TypedWriter writer;
    datagen::WriteFixedMaterials(writer, records);
    // A marker for the next section. It reads back correctly only if records 7 to 9 were passed
    // over in full.
    writer.Int32(0x5EC7);
    TMassFileStream stream = StreamOf(writer.Take());
    TMaterialMan man;
    man.LoadFixed(stream);
    // Slot 3 takes the sixth record, the last one that has a slot, so a 6 here shows that the
    // surplus records did not overwrite it.
    EXPECT_EQ(man.FixedMaterials[3].SrcBlend, 6);
    EXPECT_EQ(stream.ReadIntegerValue(), 0x5EC7);
    EXPECT_FALSE(stream.Failed());
}

// The block holds two records while its count claims otherwise. A negative count acts as zero and
// the stream stays good; a count above the data runs past the end and fails the stream.
TEST(FixedMaterialsTest, DamagedCountsReadNoMoreThanTheDataHolds) {
    const struct {
        int32_t Count;
        bool Fails;
    } cases[] = {
        {-1, false},
        {std::numeric_limits<int32_t>::min(), false},
        {7, true},
        {std::numeric_limits<int32_t>::max(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Count);
        datagen::TypedWriter writer;
        datagen::WriteFixedMaterials(writer, std::vector<MaterialRecord>{Numbered(1), Numbered(2)});
        // The count is the first value of the block, hence offset 0. If patching failed, the block
        // would keep its true count of 2 and the case would test nothing, so the test stops.
        ASSERT_TRUE(writer.PatchInt32(0, c.Count));
        writer.Int32(0x5EC7);
        TMassFileStream stream = StreamOf(writer.Take());
        TMaterialMan man;
        man.LoadFixed(stream);
        const int32_t next = stream.ReadIntegerValue();
        EXPECT_EQ(stream.Failed(), c.Fails);
        // The value read next is 1, the source factor of the first record, and slot 0 still has
        // its default 5.
        if (c.Count < 0) {
            // Nothing read: the records are taken for what follows.
            EXPECT_EQ(next, 1);
            EXPECT_EQ(man.FixedMaterials[0].SrcBlend, 5);
        }
        // The two water slots must be unlit however the load ended, including after a failed
        // stream.
        EXPECT_EQ(man.FixedMaterials[2].Lighting, 0);
        EXPECT_EQ(man.FixedMaterials[3].Lighting, 0);
    }
}

// ---- The manager's list ----

TEST(MaterialManTest, NewMaterialsAreDefaultsOwnedInAListGrowingBy512) {
    TMaterialMan man;
    // Slots 2 and 3 are unlit from construction on, before any block has been loaded.
    EXPECT_EQ(man.FixedMaterials[0].Lighting, 1);
    EXPECT_EQ(man.FixedMaterials[2].Lighting, 0);
    EXPECT_EQ(man.FixedMaterials[3].Lighting, 0);

    TMaterial* first = man.NewMaterial();
    EXPECT_EQ(man.Capacity(), MaterialListGrowth);
    // A child starts with the plain defaults and not with -1, so it takes nothing from its parent
    // until a field is set to inherit.
    TMaterial* child = man.NewChildMaterial(first);
    EXPECT_EQ(child->Parent, first);
    EXPECT_EQ(child->SrcBlend, 5);
    EXPECT_EQ(child->DestBlend, 6);
    EXPECT_EQ(child->ColorOp, 4);
    EXPECT_EQ(child->Lighting, 1);
    // Two materials exist already, so starting at 2 adds 511 more and makes 513, one above the
    // first 512. That last one forces the second growth, to 1024.
    for (int32_t i = 2; i <= MaterialListGrowth; i++) {
        man.NewMaterial();
    }
    EXPECT_EQ(man.Count(), MaterialListGrowth + 1);
    EXPECT_EQ(man.Capacity(), 2 * MaterialListGrowth);
    // The list holds pointers: growing it keeps the materials where objects point.
    EXPECT_EQ(man.Item(0), first);
    EXPECT_EQ(man.Item(1), child);
    // Indexes outside the list give null at both ends; Count() is the first one past the last
    // material, even though the capacity is larger.
    EXPECT_EQ(man.Item(-1), nullptr);
    EXPECT_EQ(man.Item(man.Count()), nullptr);
}

} // namespace
} // namespace wx
