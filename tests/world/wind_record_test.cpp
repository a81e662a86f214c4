/*
 * Checks how a wind area is read from its byte record, placed, reset and copied, and how the
 * shared gust table is made. A record is filled in, written to bytes by the data writer and read
 * into a default wind, so writer and reader must agree on the layout. Loading also ties the wind
 * to a spline object picked by index from a list, with a pointer at both ends, and the fixture
 * undoes these ties before it lets winds and objects go. The gust test needs no fixture; it works
 * on the program's current generator and the global table.
 */
#include "world/wind.h"

#include "core/declars.h"
#include "core/mass_file_stream.h"
#include "datagen/wind_writer.h"
#include "support/record_stream.h"
#include "world/spline_obj.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace wx {
namespace {

using datagen::WindRecord;

using test::Sentinel;
// Tolerance for values that went through a root or an angle function. Values merely copied from
// the record are compared with EXPECT_FLOAT_EQ instead.
constexpr float Near = 1e-3f;
constexpr float Pi = 3.14159265f;

// A record whose switches are nearly all set and whose numbers differ from the defaults of a new
// wind, so a field that was skipped or swapped with its neighbour shows up after reading.
WindRecord FullRecord() {
    WindRecord record;
    record.StartX = 10.5f;
    record.StartY = -20.0f;
    record.EndX = 110.5f;
    record.EndY = -20.0f;
    record.Width = Pi / 2.0f;
    record.Strength = -0.75f;
    record.InnerRadius = 12.0f;
    record.Circular = false;
    record.EditorValue = 77;
    record.PresenceTrigger = true;
    record.WholeBody = true;
    record.OnDelay = 30;
    record.OffDelay = 45;
    record.ObjectIndex = 1;
    record.AnimationName = "Door";
    record.AnimationGate = true;
    record.FirstFrame = 3;
    record.LastFrame = 9;
    record.BoostGate = true;
    // This flag and Passive are stored in the opposite sense to the wind's own fields: true here
    // reads back as OnAtReset false and AffectsCharacters false.
    record.OffAtReset = true;
    record.PushesParticles = true;
    record.FollowsCarrier = true;
    record.CarriedGate = true;
    record.Passive = true;
    record.QuestName = "Open the gate";
    record.Damping = 0.25f;
    return record;
}

// The sentinel is a marker after the record which proves that the reader stopped exactly at the
// record's end. Tests that need the bare record pass false.
std::vector<uint8_t> Bytes(const WindRecord& record, bool sentinel = true) {
    return test::WrittenBytes(datagen::WriteWind, record, sentinel);
}

class WindRecordTest : public ::testing::Test {
protected:
    WindRecordTest() {
        for (int i = 0; i < 3; ++i) {
            Objects.push_back(std::make_unique<TSplineObj>(&Level));
        }
    }
    // This body runs while winds, objects and level are all still alive, so both ends of a link
    // can be reached. After it the members go in reverse order: winds, objects, level.
    ~WindRecordTest() override {
        for (auto& wind : Winds) {
            wind->UnlinkObject();
        }
    }

    // The reference points to the wind itself, which the vector holds by pointer, so it stays
    // valid when more winds are added.
    TWind& NewWind() {
        Winds.push_back(TWind::CreateDefault(&Level));
        return *Winds.back();
    }

    // Reads the bytes into a new wind; the sentinel must come next.
    TWind& Load(const WindRecord& record) {
        TWind& wind = NewWind();
        test::ReadUpToSentinel("wind", Bytes(record),
                               [&](TMassFileStream& stream) { return wind.LoadFromStream(stream, Objects); });
        return wind;
    }

    test::TRecordLevel Level;
    std::vector<std::unique_ptr<TSplineObj>> Objects;
    std::vector<std::unique_ptr<TWind>> Winds;
};

TEST_F(WindRecordTest, CreateDefaultPlacesASeventyDegreeFan) {
    const TWind& wind = NewWind();
    EXPECT_FLOAT_EQ(wind.Start.X, 350.0f);
    EXPECT_FLOAT_EQ(wind.Start.Y, 700.0f);
    EXPECT_FLOAT_EQ(wind.End.X, 590.0f);
    EXPECT_FLOAT_EQ(wind.End.Y, 440.0f);
    EXPECT_FLOAT_EQ(wind.Strength, 0.3f);
    EXPECT_NEAR(wind.Width, 70.0f * Pi / 180.0f, Near);
    EXPECT_FLOAT_EQ(wind.InnerRadius, 0.0f);
    EXPECT_EQ(wind.EditorValue, 0);
    // The end lies 240 to the right of the start and 260 above it, which gives a length of about
    // 353.8.
    EXPECT_NEAR(wind.Length, std::sqrt(240.0f * 240.0f + 260.0f * 260.0f), Near);
}

TEST_F(WindRecordTest, RoundTripKeepsEveryFieldAndLinksTheNamedObject) {
    const TWind& wind = Load(FullRecord());
    EXPECT_FLOAT_EQ(wind.Start.X, 10.5f);
    EXPECT_FLOAT_EQ(wind.Start.Y, -20.0f);
    EXPECT_FLOAT_EQ(wind.End.X, 110.5f);
    EXPECT_FLOAT_EQ(wind.End.Y, -20.0f);
    // Loading also fills the saved placement, which Reset goes back to.
    EXPECT_FLOAT_EQ(wind.SavedStart.X, 10.5f);
    EXPECT_FLOAT_EQ(wind.SavedEnd.X, 110.5f);
    EXPECT_FLOAT_EQ(wind.Width, Pi / 2.0f);
    EXPECT_FLOAT_EQ(wind.Strength, -0.75f);
    EXPECT_FLOAT_EQ(wind.InnerRadius, 12.0f);
    EXPECT_FALSE(wind.Circular);
    EXPECT_EQ(wind.EditorValue, 77);
    EXPECT_TRUE(wind.PresenceTrigger);
    EXPECT_TRUE(wind.WholeBody);
    EXPECT_EQ(wind.OnDelay, 30);
    EXPECT_EQ(wind.OffDelay, 45);
    EXPECT_EQ(wind.ObjectIndex, 1);
    EXPECT_EQ(wind.AnimationName, "Door");
    EXPECT_TRUE(wind.AnimationGate);
    EXPECT_EQ(wind.FirstFrame, 3);
    EXPECT_EQ(wind.LastFrame, 9);
    EXPECT_TRUE(wind.BoostGate);
    EXPECT_FALSE(wind.OnAtReset);
    EXPECT_TRUE(wind.PushesParticles);
    EXPECT_TRUE(wind.FollowsCarrier);
    EXPECT_TRUE(wind.CarriedGate);
    EXPECT_FALSE(wind.AffectsCharacters);
    EXPECT_EQ(wind.QuestName, "Open the gate");
    EXPECT_FLOAT_EQ(wind.Damping, 0.25f);
    EXPECT_EQ(wind.Object, Objects[1].get());
    // The link runs both ways: the object holds the wind as its TSplineObjWind base, hence the
    // cast before comparing.
    EXPECT_EQ(Objects[1]->Wind, static_cast<const TSplineObjWind*>(&wind));
    // The geometry follows the placement: a quarter-turn fan pointing along +x.
    EXPECT_FLOAT_EQ(wind.Length, 100.0f);
    EXPECT_NEAR(wind.Direction, 0.0f, Near);
    EXPECT_NEAR(wind.StartAngle, -Pi / 4.0f, Near);
    EXPECT_NEAR(wind.EndAngle, Pi / 4.0f, Near);
    EXPECT_NEAR(wind.Bounds.Left, 10.5f, Near);
    EXPECT_NEAR(wind.Bounds.Right, 110.5f, Near);
    // The fan's edges end 100 * sin(45 degrees) = 70.7107 above and below the start. Its right
    // bound is still the full 100 away, because the direction +x lies inside the fan.
    EXPECT_NEAR(wind.Bounds.Top, -20.0f - 70.7107f, 0.01f);
    EXPECT_NEAR(wind.Bounds.Bottom, -20.0f + 70.7107f, 0.01f);
}

TEST_F(WindRecordTest, AbsentMarkersAndObjectsOutsideTheListLinkNothing) {
    struct Case {
        const char* Name;
        bool HasIndex;
        int32_t Index;
    };
    // Three objects make 0 to 2 the valid indices, so 3 is the first one past the list. Such an
    // index is no read error: the load succeeds and simply links nothing.
    const Case cases[] = {
        {"no marker", false, 0}, {"negative", true, -1}, {"past the list", true, 3}, {"far past", true, 1 << 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WindRecord record = FullRecord();
        record.ObjectIndex.reset();
        if (c.HasIndex) {
            record.ObjectIndex = c.Index;
        }
        // A record without its damping reads as damping 0.
        record.Damping.reset();
        const TWind& wind = Load(record);
        EXPECT_EQ(wind.Object, nullptr);
        EXPECT_FLOAT_EQ(wind.Damping, 0.0f);
    }
    for (const auto& object : Objects) {
        EXPECT_EQ(object->Wind, nullptr);
    }
}

TEST_F(WindRecordTest, ASelectionListServesObjectGroups) {
    TWind& wind = NewWind();
    // The index counts within the list that is passed in: entry 1 of this selection is Objects[0],
    // not Objects[1].
    std::vector<TSplineObj*> selection{Objects[2].get(), Objects[0].get()};
    WindRecord record = FullRecord();
    record.ObjectIndex = 1;
    TMassFileStream stream("wind", Bytes(record));
    ASSERT_TRUE(wind.LoadFromStream(stream, std::span<TSplineObj* const>(selection)));
    EXPECT_EQ(wind.Object, Objects[0].get());
}

TEST_F(WindRecordTest, ACircularWindIsBoundedByItsWholeCircle) {
    WindRecord record = FullRecord();
    record.Circular = true;
    record.StartX = 0.0f;
    record.StartY = 0.0f;
    record.EndX = 0.0f;
    // The end lies straight below the start, yet the bounds reach 50 to all four sides: only the
    // distance between the points counts for a circle.
    record.EndY = 50.0f;
    const TWind& wind = Load(record);
    EXPECT_NEAR(wind.Bounds.Left, -50.0f, Near);
    EXPECT_NEAR(wind.Bounds.Top, -50.0f, Near);
    EXPECT_NEAR(wind.Bounds.Right, 50.0f, Near);
    EXPECT_NEAR(wind.Bounds.Bottom, 50.0f, Near);
}

TEST_F(WindRecordTest, EveryCutOfTheRecordFailsAndKeepsTheWind) {
    // Written without the sentinel, since otherwise the longest cuts would still hold the complete
    // record and load successfully.
    const std::vector<uint8_t> whole = Bytes(FullRecord(), false);
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        TWind& wind = NewWind();
        TMassFileStream stream("wind", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)));
        EXPECT_FALSE(wind.LoadFromStream(stream, Objects));
        // These are the values of CreateDefault. A failed load must leave none of the fields it
        // had already read in the wind, nor a link in an object.
        EXPECT_FLOAT_EQ(wind.Start.X, 350.0f);
        EXPECT_FLOAT_EQ(wind.Strength, 0.3f);
        EXPECT_TRUE(wind.QuestName.empty());
        EXPECT_TRUE(wind.AffectsCharacters);
        EXPECT_EQ(wind.Object, nullptr);
    }
    for (const auto& object : Objects) {
        EXPECT_EQ(object->Wind, nullptr);
    }
}

TEST_F(WindRecordTest, ResetRestoresThePlacementAndTheStartState) {
    TWind& wind = Load(FullRecord());
    // MoveBy shifts the placement in use but not the saved one, so Reset can bring the start back
    // from 50.5 to 10.5.
    wind.MoveBy(40.0f, 5.0f);
    wind.On = true;
    wind.Presence = true;
    wind.QuestSwitch = true;
    wind.Reset();
    EXPECT_FLOAT_EQ(wind.Start.X, 10.5f);
    EXPECT_FLOAT_EQ(wind.End.Y, -20.0f);
    // The wind goes off because its record has OffAtReset set; for other winds the reset state is
    // on.
    EXPECT_FALSE(wind.On);
    EXPECT_FALSE(wind.Presence);
    EXPECT_FALSE(wind.QuestSwitch);
    // Reset has to recompute the geometry too, or the bounds would stay at the moved place.
    EXPECT_NEAR(wind.Bounds.Left, 10.5f, Near);
}

TEST_F(WindRecordTest, AssignCopiesTheSettingsButNotTheObject) {
    const TWind& source = Load(FullRecord());
    TWind& copy = NewWind();
    copy.Assign(&source);
    EXPECT_FLOAT_EQ(copy.Start.X, 10.5f + WindCopyOffset);
    EXPECT_EQ(copy.QuestName, "Open the gate");
    EXPECT_FLOAT_EQ(copy.Damping, 0.25f);
    // An object has a single Wind pointer, so a copy that took over the object would cut the
    // source off from it.
    EXPECT_EQ(copy.Object, nullptr);
    EXPECT_EQ(Objects[1]->Wind, static_cast<const TSplineObjWind*>(&source));
}

// The gust table is the same on every machine: the 64 draws Random(3000) of a generator seeded with 100,
// scaled by 0.015, made without moving the program's own generator.
TEST(WindGustTable, HoldsTheDrawsOfSeedOneHundredScaledToGustStrengths) {
    // A recognisable seed in the current generator: making the table must leave it as it was.
    CurrentRandom().RandSeed = 12345;
    InitWindGusts();
    EXPECT_EQ(CurrentRandom().RandSeed, 12345u);
    struct TEntry {
        size_t Index;
        int32_t Draw;
    };
    for (const TEntry entry : {TEntry{0, 413}, TEntry{1, 2994}, TEntry{2, 42}, TEntry{63, 2129}}) {
        // For example, draw 413 gives 413 * 0.015 = 6.195.
        EXPECT_EQ(WindGusts[entry.Index], static_cast<float>(entry.Draw) * 0.015f) << entry.Index;
    }
    for (const float gust : WindGusts) {
        EXPECT_GE(gust, 0.0f);
        // Random(3000) yields 0 to 2999, so the largest gust is 2999 * 0.015 = 44.985.
        EXPECT_LE(gust, 44.985f);
    }
    // Made again, the table is the same.
    const std::array<float, WindGustCount> first = WindGusts;
    InitWindGusts();
    EXPECT_EQ(WindGusts, first);
}

} // namespace
} // namespace wx
