/*
 * Checks the reading of a single boost record and of the section that holds many, down to damaged
 * and cut-off data. A test starts from one fully filled record, changes what it is about, turns it
 * into bytes with the data writers and loads those through the game's reader. The loaded boosts
 * link to objects and lights of a shared fixture, so the tests also check both ends of those
 * links. A load that fails must leave the boost, the objects and the light list as they were.
 */
#include "world/boost.h"

#include "core/mass_file_stream.h"
#include "datagen/boost_writer.h"
#include "datagen/typed_writer.h"
#include "support/record_stream.h"
#include "world/spline_obj.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

using datagen::BoostRecord;
using datagen::BoostSection;

using test::Sentinel;

// Copies the value in the machine's own byte order, at an offset that need not be aligned. The
// offset is not checked: offset + 4 must not pass the end of the block.
void PutInt(std::array<uint8_t, datagen::BoostBlockSize>& block, size_t offset, int32_t value) {
    std::memcpy(block.data() + offset, &value, sizeof(value));
}

// The record that the tests vary. Its values differ from a new boost's defaults wherever a test
// relies on telling a loaded field from an untouched one, such as 150 points against 50.
BoostRecord FullRecord() {
    BoostRecord record;
    record.Kind = 24;
    record.RespawnDelay = 300;
    record.Duration = 1200;
    record.RespawnCounter = -1;
    record.Remaining = 77;
    record.Points = 150;
    record.ObjectMode = 0;
    record.TakeVoice = "Voices\\yes.ogg";
    record.Carried = true;
    record.CarriedLightColour = 0xFF203040u;
    datagen::LightRecord light;
    light.Radius = 333.0f;
    light.Position = {10.0f, 20.0f, 0.0f, 1.0f};
    record.Light = light;
    record.MaxAppearances = 4;
    record.OwnTakeSound = "Boosts\\own.ogg";
    record.QuestTakes = 3;
    record.StartsHidden = true;
    record.AmbientColour = 0x80112233u;
    record.AmbientFactor = 0.4f;
    record.AmbientSound = "FX\\hum.ogg";
    record.KeyKind = 21;
    record.TargetName = "Level 2";
    record.AutoTake = true;
    record.MinimumScore = 500;
    // The first id is the take sound's, the second the ambient sound's.
    record.SoundIds = {{7, 8}};
    record.LinkedBoosts = {2, 0, 5};
    record.Stealable = true;
    datagen::BoostExtraRecord extra;
    extra.BonusPoints = 10;
    extra.BonusPeriod = 100;
    extra.LayerFlag = true;
    extra.LayerKey = -2;
    // Mixed on purpose: a new boost has all four enabled, so this pattern can only come from the
    // record.
    extra.ModeEnables = std::array<bool, 4>{true, false, true, false};
    extra.Quiet = false;
    extra.Lifetime = 900;
    record.Extra = extra;
    record.KindBlock[0] = 24;
    // For kind 24 the number at offset 8 loads as FigureId and the one at 20 as CheckpointOrder.
    // The 123 at offset 4 is there for the raw block checks.
    PutInt(record.KindBlock, 4, 123);
    PutInt(record.KindBlock, 8, 6);
    PutInt(record.KindBlock, 20, 3);
    // The last of the block's 68 bytes, so a block that was read one byte short shows.
    record.KindBlock[67] = 0xAB;
    record.ObjectIndexes = {1};
    return record;
}

// Pass false for the sentinel when the length matters: the cut tests need the exact size of a
// record, without the four bytes that follow it.
std::vector<uint8_t> RecordBytes(const BoostRecord& record, bool sentinel = true) {
    return test::WrittenBytes(datagen::WriteBoost, record, sentinel);
}

std::vector<uint8_t> SectionBytes(const BoostSection& section, bool sentinel = true) {
    return test::WrittenBytes(datagen::WriteBoosts, section, sentinel);
}

// Holds a level, four objects and a boost list. The list is declared last and so destroyed first,
// before the objects and the level's lights that its boosts point at.
class BoostRecordTest : public ::testing::Test {
protected:
    BoostRecordTest() {
        // Valid indexes are 0 to 3, which makes 4 the first one out of range in the link test.
        for (int i = 0; i < 4; ++i) {
            Objects.push_back(std::make_unique<TSplineObj>(&Level));
        }
    }

    // Reads one record into a new boost of the list; the sentinel must come next.
    TBoost& Load(const BoostRecord& record) {
        TBoost* boost = Boosts.Add();
        test::ReadUpToSentinel("boost", RecordBytes(record), [&](TMassFileStream& stream) {
            return boost->LoadFromStream(stream, Objects, 0, static_cast<int32_t>(Objects.size()), &Level.LightList);
        });
        return *boost;
    }

    test::TRecordLevel Level;
    std::vector<std::unique_ptr<TSplineObj>> Objects;
    TBoosts Boosts;
};

// The tests of failed loads lean on these values: a boost that still has 50 points was not written
// to.
TEST_F(BoostRecordTest, ANewBoostHasTheCreateDefaults) {
    const TBoost& boost = *Boosts.Add();
    EXPECT_TRUE(boost.Visible);
    EXPECT_EQ(boost.Points, 50);
    EXPECT_EQ(boost.RespawnDelay, 2200);
    EXPECT_EQ(boost.Duration, 2000);
    EXPECT_EQ(boost.ModeEnables, (std::array<bool, 4>{true, true, true, true}));
}

TEST_F(BoostRecordTest, RoundTripKeepsEveryFieldAndLinksObjectAndLight) {
    const TBoost& boost = Load(FullRecord());
    EXPECT_EQ(boost.BoostKind, 24);
    EXPECT_EQ(boost.Name, "CheckPoint");
    EXPECT_EQ(boost.RespawnDelay, 300);
    EXPECT_EQ(boost.Duration, 1200);
    EXPECT_EQ(boost.RespawnCounter, -1);
    EXPECT_EQ(boost.Remaining, 77);
    EXPECT_EQ(boost.Points, 150);
    EXPECT_EQ(boost.ObjectMode, 0);
    EXPECT_EQ(boost.SoundFile, "Voices\\yes.ogg");
    EXPECT_TRUE(boost.Carried);
    EXPECT_EQ(boost.CarriedLightColour, 0xFF203040u);
    EXPECT_EQ(boost.MaxAppearances, 4);
    EXPECT_EQ(boost.OwnTakeSound, "Boosts\\own.ogg");
    EXPECT_EQ(boost.QuestTakes, 3);
    // The takes still to go are not set in the record by the test; they start out equal to the
    // takes asked for.
    EXPECT_EQ(boost.QuestTakesLeft, 3);
    EXPECT_TRUE(boost.StartsHidden);
    EXPECT_EQ(boost.AmbientColour, 0x80112233u);
    EXPECT_FLOAT_EQ(boost.AmbientFactor, 0.4f);
    EXPECT_EQ(boost.AmbientSound, "FX\\hum.ogg");
    EXPECT_EQ(boost.KeyKind, 21);
    EXPECT_EQ(boost.TargetName, "Level 2");
    EXPECT_TRUE(boost.AutoTake);
    EXPECT_EQ(boost.MinimumScore, 500);
    EXPECT_EQ(boost.TakeSoundId, 7);
    EXPECT_EQ(boost.AmbientSoundId, 8);
    EXPECT_EQ(boost.LinkedBoosts, (std::vector<int32_t>{2, 0, 5}));
    EXPECT_TRUE(boost.Stealable);
    EXPECT_EQ(boost.BonusPoints, 10);
    EXPECT_EQ(boost.BonusPeriod, 100);
    EXPECT_TRUE(boost.LayerFlag);
    EXPECT_EQ(boost.LayerKey, -2);
    EXPECT_EQ(boost.ModeEnables, (std::array<bool, 4>{true, false, true, false}));
    // The record stores the opposite sense: Quiet false loads as LaughOnTake true.
    EXPECT_TRUE(boost.LaughOnTake);
    EXPECT_EQ(boost.Lifetime, 900);
    EXPECT_EQ(boost.KindBlock, FullRecord().KindBlock);
    EXPECT_EQ(boost.FigureId, 6);
    EXPECT_EQ(boost.CheckpointOrder, 3);
    EXPECT_EQ(boost.OrderNumber(), 3);

    EXPECT_EQ(boost.Object, Objects[1].get());
    // The object holds its boost through a base class, so the cast makes both sides the same
    // pointer type before they are compared.
    EXPECT_EQ(Objects[1]->Boost, static_cast<const TSplineObjBoost*>(&boost));
    // Object mode 0 takes the object's solidity away; the link test below shows that mode 2 leaves
    // it.
    EXPECT_FALSE(Objects[1]->Solid);
    // The light belongs to the level's list, and the boost and the light point at each other.
    ASSERT_EQ(Level.LightList.Count(), 1);
    TLight* light = Level.LightList.Item(0);
    EXPECT_EQ(boost.Light(), light);
    EXPECT_EQ(light->Boost, static_cast<const TLightBoost*>(&boost));
    EXPECT_FLOAT_EQ(light->Radius, 333.0f);
}

TEST_F(BoostRecordTest, KindsOutsideTheTableAreClampedAndSomeKindsCannotBeStolen) {
    struct Case {
        int32_t Kind;
        int32_t Loaded;
        const char* Name;
        bool Stealable;
    };
    // 40 is above the last kind and becomes 26, and -3 becomes 0. Kinds 9, 11 and 23 drop the
    // stealable flag although each record sets it.
    const Case cases[] = {{40, 26, "Speeder", true},     {-3, 0, "select type...", true}, {9, 9, "Acid Coat", false},
                          {11, 11, "Magnetizer", false}, {23, 23, "Hiccup", false},       {20, 20, "Flag", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Kind);
        BoostRecord record = FullRecord();
        record.Kind = c.Kind;
        record.Stealable = true;
        // Without links the rows do not compete for object 1, which the first load would have
        // taken.
        record.ObjectIndexes.clear();
        const TBoost& boost = Load(record);
        EXPECT_EQ(boost.BoostKind, c.Loaded);
        EXPECT_EQ(boost.Name, c.Name);
        EXPECT_EQ(boost.Stealable, c.Stealable);
    }
}

TEST_F(BoostRecordTest, KindBlockFormsAndSizes) {
    // The old form keeps 64 parameter bytes from offset 4 and sets the kind copy.
    BoostRecord record = FullRecord();
    record.Kind = 1;
    record.BlockFormat = 0;
    // The record's own kind byte is zero here, so the 1 checked below must have been put there by
    // the reader.
    record.KindBlock[0] = 0;
    PutInt(record.KindBlock, 4, 42);
    // Adds 36 bytes after the block. The reader has to step over them, or the sentinel would not
    // come next.
    record.ExtraBlockBytes = 36;
    const TBoost& old = Load(record);
    EXPECT_EQ(old.KindBlock[0], 1);
    // For kind 1 the figure comes from offset 4, whereas for kind 24 it comes from offset 8.
    EXPECT_EQ(old.FigureId, 42);
    // 64 bytes from offset 4 end at byte 67, so the last byte must still arrive.
    EXPECT_EQ(old.KindBlock[67], 0xAB);

    // A longer block keeps its first 68 bytes; a shorter one leaves the rest of the block alone.
    record = FullRecord();
    record.ExtraBlockBytes = 12;
    EXPECT_EQ(Load(record).KindBlock, FullRecord().KindBlock);
    record = FullRecord();
    // Eight bytes cover the number at offset 4 but not the one at 20, so 123 arrives and the
    // checkpoint order stays 0 instead of 3.
    record.BlockBytes = 8;
    const TBoost& shortBlock = Load(record);
    EXPECT_EQ(shortBlock.BlockInt(4), 123);
    EXPECT_EQ(shortBlock.CheckpointOrder, 0);

    // Colours in the block come packed like every colour of the stream.
    record = FullRecord();
    record.Kind = 13;
    record.ObjectIndexes.clear();
    PutInt(record.KindBlock, 4, static_cast<int32_t>(0xFF102030u));
    datagen::TypedWriter raw;
    raw.Color(0xFF102030u);
    // The file starts with red, 0x10, while the lowest byte of the packed number is blue, 0x30.
    // The loaded block must hold the packed number again.
    EXPECT_EQ(raw.Data()[0], 0x10);
    EXPECT_EQ(static_cast<uint32_t>(Load(record).BlockInt(4)), 0xFF102030u);
}

TEST_F(BoostRecordTest, WithoutTheModesMarkerTheEnablesStay) {
    BoostRecord record = FullRecord();
    // Leaves out just the mode enables. The lifetime must still read as 900, so the reader must
    // not take other bytes for the missing enables.
    record.Extra->ModeEnables.reset();
    record.Extra->Quiet = true;
    const TBoost& boost = Load(record);
    EXPECT_EQ(boost.ModeEnables, (std::array<bool, 4>{true, true, true, true}));
    EXPECT_FALSE(boost.LaughOnTake);
    EXPECT_EQ(boost.Lifetime, 900);

    // With the extra part and the sound ids both gone, their fields keep the zeros of a new boost.
    record.Extra.reset();
    record.SoundIds.reset();
    const TBoost& plain = Load(record);
    EXPECT_EQ(plain.Lifetime, 0);
    EXPECT_EQ(plain.BonusPeriod, 0);
    EXPECT_EQ(plain.TakeSoundId, 0);
}

TEST_F(BoostRecordTest, ObjectLinksOutsideTheRangeOrTakenReadAsNone) {
    // Marks object 2 as taken. The boost used for it has no link back, as the pointer is set by
    // hand.
    Objects[2]->Boost = Boosts.Add();
    BoostRecord record = FullRecord();
    record.Light.reset();
    record.ObjectMode = 2;
    // One below the range, one just past the end, one already taken, and one far outside that must
    // not be used as an index.
    record.ObjectIndexes = {-1, 4, 2, 1 << 30};
    const TBoost& boost = Load(record);
    EXPECT_EQ(boost.Object, nullptr);
    // A range that starts later shifts the indexes; the first free object wins; mode 2 leaves it solid.
    record.ObjectIndexes = {14, 13, 12, 10};
    TBoost* shifted = Boosts.Add();
    TMassFileStream stream("boost", RecordBytes(record));
    // The range is 10 to 13. 14 lies past it, 13 is object 3 and free, so it is chosen before 12,
    // which is taken, and 10, which would have been free too.
    ASSERT_TRUE(shifted->LoadFromStream(stream, Objects, 10, 4, &Level.LightList));
    EXPECT_EQ(shifted->Object, Objects[3].get());
    EXPECT_TRUE(Objects[3]->Solid);
    // The link was made by hand, so it is undone by hand before the boosts are destroyed and the
    // pointer would dangle.
    Objects[2]->Boost = nullptr;
}

TEST_F(BoostRecordTest, EveryCutOfARecordFailsAndCreatesNothing) {
    const std::vector<uint8_t> whole = RecordBytes(FullRecord(), false);
    // The same boost goes through all the cuts, so anything one failed load left in it would show
    // up in the checks of that cut or a later one.
    TBoost* boost = Boosts.Add();
    // Stops one short of the full size, because the whole record would load.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        TMassFileStream stream("boost", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)));
        EXPECT_FALSE(boost->LoadFromStream(stream, Objects, 0, 4, &Level.LightList));
        EXPECT_EQ(boost->BoostKind, 0);
        EXPECT_EQ(boost->Points, 50);
        EXPECT_TRUE(boost->LinkedBoosts.empty());
        EXPECT_EQ(boost->Object, nullptr);
        EXPECT_EQ(boost->Light(), nullptr);
    }
    // Many cuts fall after the light's bytes, yet no light may exist: the reader has to create
    // lights and links only once the whole record has been read.
    EXPECT_EQ(Level.LightList.Count(), 0);
    EXPECT_EQ(Objects[1]->Boost, nullptr);
}

TEST_F(BoostRecordTest, ACountLargerThanTheDataIsRefused) {
    BoostRecord record = FullRecord();
    // Without a light its bytes are absent, and the sum below need not count them.
    record.Light.reset();
    const std::vector<uint8_t> whole = RecordBytes(record);
    // The linked-boost count is an Int16 after the 999 marker and the two ids.
    const size_t afterMinimumScore =
        7 * 4 + (4 + 14) + 1 + 4 + 4 + 4 + (4 + 14) + 4 + 1 + 4 + 4 + (4 + 10) + 4 + (4 + 7) + 1 + 4;
    // Two bytes for the marker and four for each id, so with 124 bytes before them the count sits
    // at offset 134. In that sum each string counts as its four-byte length plus its characters; a
    // change to a string in FullRecord changes the offset.
    const size_t linkCount = afterMinimumScore + 2 + 8;
    std::vector<uint8_t> damaged = whole;
    // The low byte comes first, so the two bytes make 0x7FFF, a count of 32767 links in a record
    // that holds three.
    damaged[linkCount] = 0xFF;
    damaged[linkCount + 1] = 0x7F;
    TBoost* boost = Boosts.Add();
    TMassFileStream stream("boost", damaged);
    EXPECT_FALSE(boost->LoadFromStream(stream, Objects, 0, 4, &Level.LightList));
    EXPECT_EQ(boost->BoostKind, 0);

    BoostSection section;
    section.Boosts = {record};
    datagen::TypedWriter writer;
    writer.Bytes(SectionBytes(section));
    // The section starts with its count, and bit 27 of that number announces the sound table. This
    // value sets all the bits below it, a count of 134217727, and leaves the table flag clear.
    ASSERT_TRUE(writer.PatchInt32(0, 0x07FFFFFF));
    TMassFileStream sectionStream("boosts", writer.Take());
    EXPECT_FALSE(Boosts.LoadFromStream(sectionStream, Objects, 3, &Level.LightList));
    // The one boost is the one added above. The section's data holds a whole, readable record, but
    // the impossible count is refused before that record becomes a boost.
    EXPECT_EQ(Boosts.Count(), 1);
}

TEST_F(BoostRecordTest, TheSectionReadsItsRecordsAndItsSoundTable) {
    BoostSection section;
    BoostRecord first = FullRecord();
    first.ObjectIndexes = {3};
    BoostRecord second = FullRecord();
    second.Kind = 1;
    // The second record has no light and the third is copied from it, so the first alone accounts
    // for the one light counted below.
    second.Light.reset();
    second.ObjectIndexes = {0};
    BoostRecord third = second;
    third.ObjectIndexes = {};
    section.Boosts = {first, second, third};
    std::vector<std::string> sounds;
    // More names than the table's checked slots 0 to 26. The surplus must still be read past, or
    // the sentinel would not follow.
    for (int i = 0; i < 30; ++i) {
        sounds.push_back("Sound " + std::to_string(i));
    }
    section.SoundTable = sounds;
    TMassFileStream stream("boosts", SectionBytes(section));
    // Object 3 lies above the highest index the level gives.
    ASSERT_TRUE(Boosts.LoadFromStream(stream, Objects, 2, &Level.LightList));
    EXPECT_EQ(stream.ReadIntegerValue(), Sentinel);
    ASSERT_EQ(Boosts.Count(), 3);
    // A link outside the range costs the boost its object, not its place in the list.
    EXPECT_EQ(Boosts.Item(0)->Object, nullptr);
    EXPECT_EQ(Boosts.Item(1)->Object, Objects[0].get());
    // The list ends with the last boost it read selected.
    EXPECT_EQ(Boosts.Selected, Boosts.Item(2));
    EXPECT_EQ(Boosts.LevelTakeSounds[0], "Sound 0");
    EXPECT_EQ(Boosts.LevelTakeSounds[26], "Sound 26");
    EXPECT_EQ(Level.LightList.Count(), 1);

    // Without bit 27 the section ends after its records.
    TBoosts plain;
    section.SoundTable.reset();
    section.Boosts = {second, third};
    // Object 0 already belongs to a boost of the first list, so this record goes without one.
    section.Boosts[0].ObjectIndexes.clear();
    TMassFileStream plainStream("boosts", SectionBytes(section));
    // No light list is passed, which these records allow because neither of them has a light.
    ASSERT_TRUE(plain.LoadFromStream(plainStream, Objects, 3, nullptr));
    EXPECT_EQ(plainStream.ReadIntegerValue(), Sentinel);
    EXPECT_EQ(plain.Count(), 2);
    EXPECT_TRUE(plain.LevelTakeSounds[0].empty());
}

TEST_F(BoostRecordTest, EveryCutOfTheSectionKeepsOnlyWholeBoosts) {
    BoostSection section;
    BoostRecord first = FullRecord();
    first.ObjectIndexes = {0};
    BoostRecord second = FullRecord();
    second.ObjectIndexes = {1};
    section.Boosts = {first, second};
    section.SoundTable = std::vector<std::string>{"a", "b"};
    const std::vector<uint8_t> whole = SectionBytes(section, false);
    // The section's count takes the first four bytes, then the first record follows.
    const size_t firstEnd = 4 + RecordBytes(first, false).size();
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        TBoosts boosts;
        {
            TMassFileStream stream("boosts",
                                   std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)));
            // False for each cut, even when both boosts are whole and just the sound table is
            // short; the boosts read so far are kept all the same.
            EXPECT_FALSE(boosts.LoadFromStream(stream, Objects, 3, &Level.LightList));
        }
        // A boost counts from the byte at which its record is complete: a cut at firstEnd gives
        // one, a cut one byte earlier gives none.
        const int32_t whole_boosts = cut >= firstEnd + RecordBytes(second, false).size() ? 2 : cut >= firstEnd ? 1 : 0;
        EXPECT_EQ(boosts.Count(), whole_boosts);
        EXPECT_EQ(Level.LightList.Count(), whole_boosts);
        // The table is taken over as a whole: a cut after its first name still leaves slot 0
        // empty.
        EXPECT_TRUE(boosts.LevelTakeSounds[0].empty());
        EXPECT_EQ(Objects[1]->Boost != nullptr, whole_boosts == 2);
        // Clears the links so that the next cut finds objects 0 and 1 free. The boosts go before
        // the lights they point at, and the emptied light list lets the next cut count from zero.
        boosts.RemoveAll();
        Level.LightList.Lights.clear();
        EXPECT_EQ(Objects[0]->Boost, nullptr);
    }
}

TEST_F(BoostRecordTest, ALevelSoundOfAMagicGateSoundsOnlyWhileTheGateIsOpen) {
    TBoost& gate = *Boosts.Add();
    gate.BoostKind = static_cast<uint8_t>(BoostKindMagicGate);
    // No record is loaded here, so the block's copy of the kind has to be set along with the
    // field.
    gate.KindBlock[0] = gate.BoostKind;
    // A gate starts closed, and being shown is not enough for it to sound.
    EXPECT_FALSE(gate.SoundActive());
    gate.SetGateOpen(true);
    EXPECT_TRUE(gate.SoundActive());
    // The gate is still open at this point, so hiding it is what silences it: both conditions must
    // hold.
    gate.Visible = false;
    EXPECT_FALSE(gate.SoundActive());

    TBoost& diamond = *Boosts.Add();
    diamond.BoostKind = 14;
    EXPECT_TRUE(diamond.SoundActive()) << "any other boost sounds while it is shown";
}

} // namespace
} // namespace wx
