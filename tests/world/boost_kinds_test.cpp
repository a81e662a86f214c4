// The boost builders of the data writers read back through the game's boost record: every kind's
// parameters land at their kind-block offsets, colours come back as the game holds them, and the mode
// enables and the kind's own record fields survive.

#include "world/boost.h"

#include "core/mass_file_stream.h"
#include "datagen/boost_kinds.h"
#include "datagen/boost_writer.h"
#include "datagen/demo_sounds.h"
#include "support/record_stream.h"
#include "world/spline_obj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace wx {
namespace {

namespace dg = datagen;

// One parameter the block must hold: an Int32, a Single, a Boolean or a byte, or a packed colour.
struct Colour {
    // Packed with alpha in the top byte and blue in the lowest, as in 0xFF102030 for red 0x10,
    // green 0x20 and blue 0x30.
    uint32_t Packed;
};
using Value = std::variant<int32_t, float, bool, uint8_t, Colour>;
struct Parameter {
    int32_t Offset;
    // The alternative held here picks how the block is read, so the literal's type in the table
    // matters: a plain 3 would be compared as four bytes, uint8_t{3} as one.
    Value Expected;
};

// One builder's output with the kind it must load as. Parameters may be empty, and then just the
// kind, its name and the kind byte of the block are checked.
struct KindCase {
    const char* Name;
    dg::BoostRecord Record;
    int32_t Kind;
    std::vector<Parameter> Parameters;
};

// Builds the table row by row from the data writers' own builders. Neighbouring parameters mostly
// get different values, so that a swapped pair or a shifted offset shows up as a mismatch. A kind
// added to the game needs a row here, or the coverage check at the end of the parameter test
// fails.
std::vector<KindCase> KindCases() {
    dg::CameraZone zone;
    // Pull and zoom are on while the flag between them stays off, so the bytes at 1 to 3 must read
    // true, false, true. The shift distances are still expected at 12 and 16 with that flag off.
    zone.Pull = true;
    zone.Zoom = true;
    zone.PullInner = 50.0f;
    zone.PullOuter = 300.0f;
    zone.ShiftInner = 60.0f;
    zone.ShiftOuter = 310.0f;
    zone.ZoomInner = 70.0f;
    zone.ZoomOuter = 320.0f;
    zone.ShiftX = -40.0f;
    zone.ShiftY = 25.0f;
    zone.ZoomValue = 1.5f;
    // Two of the four clamps are set, so the flags at offsets 40 to 43 must alternate: false,
    // true, false, true.
    zone.ClampBottom = true;
    zone.ClampRight = true;
    dg::GraviterTurn turn{0.75f, 120, false, true, false};
    dg::LightUpStar star;
    star.LitAtStart = true;
    star.LitByCompleteGroup = true;
    star.LitColour = 0xFF102030u;
    star.UnlitColour = 0x80405060u;
    star.LightsNearSkyTarget = true;
    star.ColourGroup = 3;
    star.StarGroup = 7;
    // A slot shares kind 13 with the star; in these two rows the flag at offset 14 tells them
    // apart.
    dg::LightUpStar slot;
    slot.Slot = true;
    slot.ColourGroup = 3;
    // The block order differs from the order here: the flag, third in this list, is expected at
    // offset 24, after the two floats at 16 and 20.
    dg::StopperHold hold{40, 25, true, 3.5f, -6.0f};
    // The numbers and the flag go into the block, but the name does not; it is checked as
    // TargetName in a later test.
    dg::MagicGate gate{5, true, 12, "Level 2"};
    return {
        {"placeholder", dg::PlaceholderBoost(), 0, {}},
        {"morpher", dg::MorpherBoost(4), 1, {{4, int32_t{4}}}},
        {"magic power", dg::MagicPowerBoost(true), 2, {}},
        {"scaler", dg::ScalerBoost(1.25f), 3, {{4, 1.25f}}},
        {"wobbix light", dg::WobbixLightBoost(0xFF112233u, 0.3f), 4, {{1, Colour{0xFF112233u}}, {8, 0.3f}}},
        {"camera",
         dg::CameraBoost(zone),
         5,
         {{1, true},
          {2, false},
          {3, true},
          {4, 50.0f},
          {8, 300.0f},
          {12, 60.0f},
          {16, 310.0f},
          {20, 70.0f},
          {24, 320.0f},
          {28, -40.0f},
          {32, 25.0f},
          {36, 1.5f},
          {40, false},
          {41, true},
          {42, false},
          {43, true}}},
        {"regenerator", dg::RegeneratorBoost(true), 6, {{1, true}}},
        {"graviter", dg::GraviterBoost(turn), 7, {{4, 0.75f}, {8, int32_t{120}}, {12, false}, {13, true}, {14, false}}},
        {"diver", dg::DiverBoost(900), 8, {}},
        {"acid coat", dg::AcidCoatBoost(900), 9, {}},
        {"turbo", dg::TurboBoost(1.8f, true, 60), 10, {{4, 1.8f}, {8, true}, {12, int32_t{60}}}},
        {"magnetizer", dg::MagnetizerBoost(900), 11, {}},
        {"buck", dg::BuckBoost(), 12, {}},
        {"star",
         dg::LightUpStarBoost(star),
         13,
         {{1, true},
          {2, true},
          {3, true},
          {4, Colour{0xFF102030u}},
          {8, Colour{0x80405060u}},
          {12, true},
          {14, false},
          {15, uint8_t{3}},
          {16, uint8_t{7}}}},
        {"star slot", dg::LightUpStarBoost(slot), 13, {{14, true}, {15, uint8_t{3}}}},
        {"diamond", dg::DiamondBoost(100), 14, {}},
        {"stopper",
         dg::StopperBoost(hold),
         15,
         {{4, int32_t{40}}, {8, int32_t{25}}, {16, 3.5f}, {20, -6.0f}, {24, true}}},
        {"skid and stick",
         dg::SkidStickBoost(true, 0.9f, false, 0.2f),
         16,
         {{1, true}, {2, false}, {4, 0.9f}, {8, 0.2f}}},
        {"rain and wind", dg::RainWindBoost(300, 150), 17, {{4, int32_t{300}}, {8, int32_t{150}}}},
        {"teleport",
         dg::TeleportBoost(640.0f, 720.0f, true, false),
         18,
         {{4, 640.0f}, {8, 720.0f}, {12, true}, {13, false}}},
        {"magic gate", dg::MagicGateBoost(gate), 19, {{1, false}, {4, int32_t{5}}, {8, true}, {12, int32_t{12}}}},
        {"flag", dg::FlagBoost(1), 20, {{4, int32_t{1}}}},
        {"flag base", dg::FlagBaseBoost(0), 20, {{4, int32_t{0}}}},
        {"secret", dg::SecretBoost(), 21, {}},
        {"invisible", dg::InvisibleBoost(500), 22, {}},
        {"hiccup", dg::HiccupBoost(true), 23, {{1, true}}},
        {"checkpoint", dg::CheckpointBoost(6), 24, {{4, int32_t{-1}}, {8, int32_t{0}}, {20, int32_t{6}}}},
        {"trigger", dg::TriggerBoost(true, {3, 4}), 25, {{1, true}, {2, true}}},
        {"speeder",
         dg::SpeederBoost(1.2f, 80, false, 40),
         26,
         {{4, 1.2f}, {8, int32_t{80}}, {12, false}, {20, int32_t{40}}}},
    };
}

// Writes a record to bytes and loads it through the game's own reader, with a level, an object
// list and a boost list to link into. The boost list is declared last and so destroyed first,
// while the objects and lights its boosts may point at still exist.
class BoostKindsTest : public ::testing::Test {
protected:
    // One object is enough: index 0 is the single valid link, and the mode test uses it for each
    // of its rows.
    BoostKindsTest() { Objects.push_back(std::make_unique<TSplineObj>(&Level)); }

    // Each call adds another boost to the list and leaves the earlier ones in place, so an object
    // linked by one call stays taken for the next unless the test detaches it.
    TBoost& Load(const dg::BoostRecord& record) {
        TBoost* boost = Boosts.Add();
        test::ReadUpToSentinel("boost", test::WrittenBytes(dg::WriteBoost, record), [&](TMassFileStream& stream) {
            // The reader's result goes back to the helper, and the sentinel after the record shows
            // whether the reader stopped exactly at the record's end.
            return boost->LoadFromStream(stream, Objects, 0, static_cast<int32_t>(Objects.size()), &Level.LightList);
        });
        return *boost;
    }

    test::TRecordLevel Level;
    std::vector<std::unique_ptr<TSplineObj>> Objects;
    TBoosts Boosts;
};

TEST_F(BoostKindsTest, EveryKindsParametersReadBackAtTheirBlockOffsets) {
    const std::vector<KindCase> cases = KindCases();
    // Indexed by kind, not by row, since some kinds have two rows: 13 for star and slot, 20 for
    // flag and base.
    std::vector<bool> seen(BoostKindCount, false);
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TBoost& boost = Load(c.Record);
        // Stops the test on a wrong kind, because the offsets that follow mean something only in
        // the block of the expected kind.
        ASSERT_EQ(boost.BoostKind, c.Kind);
        EXPECT_EQ(boost.Name, BoostKindNames[static_cast<size_t>(c.Kind)]);
        // Byte 0 of the block repeats the kind, which is why the parameters in the table start at
        // offset 1 or later.
        EXPECT_EQ(boost.KindBlock[0], c.Kind);
        seen[static_cast<size_t>(c.Kind)] = true;
        for (const Parameter& p : c.Parameters) {
            SCOPED_TRACE(p.Offset);
            // The tests run down the variant's alternatives, and a colour is what remains for the
            // last branch. A new alternative needs its own branch before that one, or std::get
            // would throw there.
            if (const auto* i = std::get_if<int32_t>(&p.Expected)) {
                EXPECT_EQ(boost.BlockInt(p.Offset), *i);
            } else if (const auto* f = std::get_if<float>(&p.Expected)) {
                EXPECT_EQ(boost.BlockSingle(p.Offset), *f);
            } else if (const auto* b = std::get_if<bool>(&p.Expected)) {
                EXPECT_EQ(boost.BlockBool(p.Offset), *b);
            } else if (const auto* u = std::get_if<uint8_t>(&p.Expected)) {
                EXPECT_EQ(boost.KindBlock[static_cast<size_t>(p.Offset)], *u);
            } else {
                uint32_t packed = 0;
                // Copied byte by byte because a colour may start at an odd offset, as the light's
                // does at 1, where reading a uint32_t in place would be misaligned.
                std::memcpy(&packed, boost.KindBlock.data() + p.Offset, sizeof(packed));
                EXPECT_EQ(packed, std::get<Colour>(p.Expected).Packed);
            }
        }
    }
    for (int32_t kind = 0; kind < BoostKindCount; ++kind) {
        // Reports each kind without a row by its number and carries on, so one run names all the
        // gaps.
        EXPECT_TRUE(seen[static_cast<size_t>(kind)]) << "no builder case for kind " << kind;
    }
}

// Looks at the written bytes themselves. A round trip alone could not show the order, since a
// writer and a reader that both left out the swap would still agree with each other.
TEST_F(BoostKindsTest, ColoursAreStoredRedFirstInTheFile) {
    // The file holds the light's colour red, green, blue, alpha from block offset 1.
    const std::vector<uint8_t> bytes = test::WrittenBytes(dg::WriteBoost, dg::WobbixLightBoost(0xFF112233u, 0.5f));
    const std::vector<uint8_t> redFirst = {0x11, 0x22, 0x33, 0xFF};
    const std::vector<uint8_t> blueFirst = {0x33, 0x22, 0x11, 0xFF};
    // The search covers the whole record, so the test does not depend on where the block starts.
    // The second search rules out the packed number having been copied as it lies in memory, which
    // would put blue, 0x33, first.
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), redFirst.begin(), redFirst.end()), bytes.end());
    EXPECT_EQ(std::search(bytes.begin(), bytes.end(), blueFirst.begin(), blueFirst.end()), bytes.end());
}

// Covers what the parameter table cannot see: values that load into named fields of the boost,
// some from the block and some from elsewhere in the record.
TEST_F(BoostKindsTest, KindsCarryTheRecordFieldsTheirRolesNeed) {
    const TBoost& flag = Load(dg::FlagBoost(1));
    EXPECT_TRUE(flag.Carried);
    EXPECT_TRUE(flag.AutoTake);
    EXPECT_EQ(flag.Team, 1);
    const TBoost& base = Load(dg::FlagBaseBoost(1));
    // The base has the same kind and team as the flag, so Carried is what separates the two.
    EXPECT_FALSE(base.Carried);
    EXPECT_EQ(base.Team, 1);
    // The Secret is the touch-last objective: its objective flag is the stealable byte.
    const TBoost& secret = Load(dg::SecretBoost());
    EXPECT_TRUE(secret.Stealable);
    // A new boost starts with a delay of 2200, so a value of zero or less can only have come from
    // the record.
    EXPECT_LE(secret.RespawnDelay, 0);
    const TBoost& checkpoint = Load(dg::CheckpointBoost(2));
    // This comes out of the kind block, where the parameter table finds the same number at offset
    // 20.
    EXPECT_EQ(checkpoint.CheckpointOrder, 2);
    const TBoost& morpher = Load(dg::MorpherBoost(3));
    EXPECT_EQ(morpher.FigureId, 3);
    const TBoost& gate = Load(dg::MagicGateBoost({1, false, 9, "Next"}));
    EXPECT_EQ(gate.TargetName, "Next");
    const TBoost& trigger = Load(dg::TriggerBoost(false, {2, 5}));
    EXPECT_EQ(trigger.LinkedBoosts, (std::vector<int32_t>{2, 5}));
    const TBoost& slot = Load(dg::LightUpStarBoost({.Slot = true}));
    EXPECT_EQ(slot.ObjectMode, dg::BoostObjectNeverTaken);
}

TEST_F(BoostKindsTest, ABoostMadeForOneModeIsEnabledInThatModeAloneAndShowsOnItsObject) {
    struct ModeCase {
        dg::BoostGameMode Mode;
        // By mode number: touch-last, diamonds, race, flags.
        std::array<bool, 4> Enables;
    };
    const std::array<ModeCase, 4> cases = {{
        {dg::BoostGameMode::TouchLast, {true, false, false, false}},
        {dg::BoostGameMode::Diamonds, {false, true, false, false}},
        {dg::BoostGameMode::Race, {false, false, true, false}},
        {dg::BoostGameMode::Flags, {false, false, false, true}},
    }};
    for (const ModeCase& c : cases) {
        // The kind stays the same in all four rows, so a difference in the enables can come only
        // from the mode that was set.
        dg::BoostRecord record = dg::DiamondBoost(100);
        dg::SetBoostModes(record, dg::BoostModes::Only(c.Mode));
        // Index 0 is the fixture's single object, which the loaded boost must then point to.
        dg::ShowOn(record, 0, dg::BoostObjectBounds);
        TBoost& boost = Load(record);
        EXPECT_EQ(boost.ModeEnables, c.Enables) << static_cast<int32_t>(c.Mode);
        EXPECT_EQ(boost.ObjectMode, dg::BoostObjectBounds);
        EXPECT_EQ(boost.Object, Objects[0].get());
        // Frees the object for the next row. A load skips an object that already has a boost, so
        // without this the second row would find none.
        boost.DetachObject();
    }
}

} // namespace
} // namespace wx

namespace wx {
namespace {

// The demo data set has a sample under every name a take can play: each kind's resolved take sound, with
// the Morpher's by material and the Scaler's both ways, and the announcer lines of the take rules.
TEST_F(BoostKindsTest, EveryTakeSoundAndAnnouncerLineOfTheKindsIsADemoSample) {
    const std::vector<std::string> samples = datagen::DemoEffectSamples();
    const auto isSample = [&samples](const std::string& name) {
        // An exact comparison, so case, folder and backslash must match the sample's name.
        return std::find(samples.begin(), samples.end(), name) != samples.end();
    };
    std::vector<dg::BoostRecord> records;
    for (int32_t kind = 0; kind < BoostKindCount; ++kind) {
        records.push_back(dg::BoostOfKind(static_cast<dg::BoostKind>(kind)));
    }
    // Factors on both sides of 1, so that the shrinking and the growing sound are both looked up,
    // whichever of them the default scaler uses.
    records.push_back(dg::ScalerBoost(0.5f));
    records.push_back(dg::ScalerBoost(2.0f));
    for (const dg::BoostRecord& record : records) {
        const TBoost& boost = Load(record);
        for (int32_t material = 0; material < 4; ++material) {
            // The callback stands in for the lookup of a material and gives the same answer
            // whatever number it is asked about, so each boost is resolved once for each of the
            // four materials.
            const std::string sound = boost.ResolveTakeSound([material](int32_t) { return material; });
            // An empty name means the kind plays no take sound, which is allowed; a name that is
            // given must exist.
            EXPECT_TRUE(sound.empty() || isSample(sound)) << boost.Name << ": " << sound;
        }
    }
    // These names are spelled out here and not asked from a boost, so a line added to the take
    // rules must be added to this list by hand.
    for (const char* line :
         {"Dubb\\CTF_Brought_Back.ogg",   "Dubb\\CTF_Lost_Flag.ogg",     "Dubb\\CTF_Got_Flag.ogg",
          "Dubb\\CTF_Got_Enemy_Flag.ogg", "Dubb\\Emotion_Good.ogg",      "Dubb\\Emotion_Nice.ogg",
          "Dubb\\Emotion_Pretty.ogg",     "Dubb\\Emotion_Super.ogg",     "Dubb\\Emotion_Wow.ogg",
          "Dubb\\1_laps_to_go.ogg",       "Dubb\\2_laps_to_go.ogg",      "Dubb\\3_laps_to_go.ogg",
          "Dubb\\Start_Go.ogg",           "Pinks2\\2ndlap1.ogg",         "Pinks2\\2ndlap2.ogg",
          "Dubb\\OnTake_Shield.ogg",      "Dubb\\OnTake_Magnetizer.ogg", "Dubb\\OnTake_SuperJumper.ogg",
          "Dubb\\TouchLast_Got_It.ogg",   "Dubb\\OnTake_Faster2.ogg",    "Dubb\\OnTake_Slower.ogg",
          "Boosts\\StarPut.ogg"}) {
        EXPECT_TRUE(isSample(line)) << line;
    }
}

} // namespace
} // namespace wx
