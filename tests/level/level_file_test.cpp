/*
 * Builds level files in memory with the datagen writers, loads them through TLevel and checks
 * which values survive. A test fills a LevelFile or a LevelHeader, serialises it, sometimes
 * damages or shortens the bytes, and hands them to Load or LoadHeader, which wrap them in a stream
 * for the reader. Sections follow one another without an index, so many tests place a known value
 * after the part under test: if that value comes back intact, the reader consumed exactly the
 * right number of bytes. Broken input is expected to end the reading early yet still yield a
 * playable level, with Loading false and at least one body. The last test goes through an archive
 * on disk instead, to check how file names are resolved.
 */
#include "level/level.h"

#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "datagen/archive_writer.h"
#include "datagen/boost_writer.h"
#include "datagen/character_writer.h"
#include "datagen/level_sound_writer.h"
#include "datagen/level_writer.h"
#include "datagen/navigation_writer.h"
#include "datagen/particle_writer.h"
#include "datagen/quest_writer.h"
#include "datagen/spline_anim_writer.h"
#include "datagen/spline_obj_writer.h"
#include "datagen/typed_writer.h"
#include "datagen/water_writer.h"
#include "datagen/wind_writer.h"
#include "level/ai.h"
#include "level/game_settings.h"
#include "media/layers.h"
#include "media/level_sounds.h"
#include "media/lights.h"
#include "support/temp_folder.h"
#include "world/boost.h"
#include "world/quests.h"
#include "world/spline_anim.h"
#include "world/water.h"
#include "world/wind.h"
#include "world/wobbixs_man.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

using datagen::LevelFile;

// Tests share one process and therefore one set of engine globals, so these are cleared both
// before and after a test. The static helpers need no fixture state and hand back levels owned by
// the caller.
class LevelFileTest : public ::testing::Test {
protected:
    void SetUp() override { ResetGlobals(); }
    void TearDown() override { ResetGlobals(); }

    // The pointers are dropped without deleting anything; whoever set them keeps ownership. A
    // pointer left over from an earlier test would otherwise let one test's settings or archive
    // influence the next load.
    static void ResetGlobals() {
        CurrentLevel = nullptr;
        MatchSettings = nullptr;
        LobbySettings = nullptr;
        MassFile = nullptr;
        LoaderFadeIn = false;
        LoaderFadeOut = false;
    }

    // Loads the bytes as the level file "Levels\Test.map" into a new level.
    static std::unique_ptr<TLevel> Load(std::vector<uint8_t> bytes) {
        // The result of the read is not looked at here, since damaged files go through this helper
        // too. Tests judge the level by its fields afterwards.
        auto level = std::make_unique<TLevel>();
        TMassFileStream stream("Levels\\Test.map", std::move(bytes));
        level->ReadLevel(stream);
        return level;
    }

    static std::unique_ptr<TLevel> Load(const LevelFile& file) { return Load(datagen::WriteLevelFile(file)); }

    // Only the header, before free play replaces the slot count.
    static std::unique_ptr<TLevel> LoadHeader(const datagen::LevelHeader& header) {
        // Writes a header with nothing behind it, so that the position check below can tell
        // whether the reader stopped exactly at the header's end.
        datagen::TypedWriter writer;
        datagen::WriteLevelHeader(writer, header);
        auto level = std::make_unique<TLevel>();
        TMassFileStream stream("Levels\\Test.map", writer.Take());
        // EXPECT is used because a fatal gtest assertion needs a function returning void. A failed
        // header is therefore reported and the level is still returned.
        EXPECT_TRUE(level->ReadHeader(stream));
        EXPECT_EQ(stream.Position(), stream.Size());
        return level;
    }

    // The characters the level file placed (or the loader's default body), not the players added to them.
    static int32_t LevelBodies(const TLevel& level) {
        // Bodies without LevelPlaced are left out, so the result does not depend on how many
        // players the preparation for play adds to the roster.
        int32_t count = 0;
        for (const auto& body : level.Wobbixs->Items) {
            count += body->LevelPlaced ? 1 : 0;
        }
        return count;
    }

    // The name is the one value set; the rest of the record keeps its defaults. Tests use the name
    // to recognise which record was read back.
    static std::vector<uint8_t> SplineObject(const char* name) {
        datagen::SplineObjectRecord record;
        record.Name = name;
        datagen::TypedWriter writer;
        datagen::WriteSplineObject(writer, record);
        return writer.Take();
    }

    // Id 0 leaves the sound with the id the level has already given it, while another value
    // replaces that id, as the id test below shows.
    static std::vector<uint8_t> LevelSound(const char* sample, int32_t id) {
        datagen::LevelSoundRecord record;
        record.SampleName = sample;
        record.Id = id;
        datagen::TypedWriter writer;
        datagen::WriteLevelSound(writer, record);
        return writer.Take();
    }

    // Turns one record into the raw bytes that LevelFile stores for a section. The writer function
    // is passed in, so one template serves records of different types as long as the function
    // takes a TypedWriter and then the record.
    template <typename Record, typename Write> static std::vector<uint8_t> Bytes(const Record& record, Write write) {
        datagen::TypedWriter writer;
        write(writer, record);
        return writer.Take();
    }

    // A small level that holds every section with a writer: the demo-style level with a water, a wind, a
    // boost, rain, a spline animation, a drop emitter, a quest, a navigation map, level sounds, the reserved
    // block, a replay name and beat layers.
    static LevelFile FullLevel() {
        // The demo-style level brings three spline objects, at indexes 0 to 2. The sections added
        // here refer to them by index, so a change in the number or order of those objects breaks
        // the references below.
        LevelFile file = datagen::DemoStyleLevel("Full", 2);
        datagen::WaterRecord water;
        water.SeedX = 600.0f;
        water.LevelLine = 850.0f;
        water.Outline = {{500.0f, 800.0f}, {700.0f, 800.0f}, {700.0f, 900.0f}, {500.0f, 900.0f}};
        file.Waters.push_back(Bytes(water, datagen::WriteWater));
        datagen::WindRecord wind;
        // Index 1 is the first platform. The full-level test checks that the loaded wind points to
        // exactly that object.
        wind.ObjectIndex = 1;
        file.Winds.push_back(Bytes(wind, datagen::WriteWind));
        datagen::BoostSection boosts;
        boosts.Boosts.emplace_back();
        // The boost and the spline animation further down both use object 2. That keeps object 1
        // solid and leaves a single pass-through platform, which the edge count in the full-level
        // test relies on.
        boosts.Boosts.back().ObjectIndexes = {2};
        file.Boosts = Bytes(boosts, datagen::WriteBoosts);
        // Two default characters. The count matters: the full-level test expects exactly 2 placed
        // bodies, and the truncation test uses 2 as its upper bound.
        const std::vector<datagen::CharacterRecord> characters(2);
        datagen::TypedWriter characterBytes;
        datagen::WriteCharacterSection(characterBytes, characters);
        file.Characters = characterBytes.Take();
        file.Rain = Bytes(datagen::ParticleSystemRecord{}, datagen::WriteParticleSystem);
        datagen::SplineAnimsRecord anims;
        anims.Anims.emplace_back();
        anims.Anims.back().Name = "Swing";
        anims.Anims.back().ObjectIndex = 2;
        file.SplineAnims = Bytes(anims, datagen::WriteSplineAnims);
        file.DropEmitters.push_back(Bytes(datagen::DropEmitterRecord{}, datagen::WriteDropEmitter));
        datagen::QuestsRecord quests;
        quests.Quests.emplace_back();
        quests.Quests.back().Name = "Find the exit";
        file.Quests = Bytes(quests, datagen::WriteQuests);
        datagen::NavigationRecord navigation;
        navigation.Width = 2;
        navigation.Height = 2;
        navigation.Right = 2400.0f;
        navigation.Bottom = 1100.0f;
        // Four cells for a map of 2 by 2; the cell count has to match Width times Height.
        navigation.Cells = {1, 1, 2, 2};
        file.Navigation = Bytes(navigation, datagen::WriteNavigation);
        file.LevelSounds = std::vector<datagen::LevelRecordBytes>{LevelSound("Pinks\\a.ogg", 0)};
        // Three data bytes stay below the 18 that a level keeps, so the full-level test expects a
        // ReservedBlockLength of 3.
        file.ReservedBlock.emplace(datagen::LevelReservedBlock{7, {1, 2, 3}, {}});
        file.ReplayName = "Intro";
        datagen::BeatLayerSection beats;
        beats.MasterSample = "Loops\\master.ogg";
        beats.Layers.push_back({{"Loops\\a.ogg"}, 0});
        file.BeatLayers = Bytes(beats, datagen::WriteBeatLayers);
        return file;
    }
};

// Goes through LoadHeader because a complete load lets free play overwrite SlotCount. The factors
// -0.5, 2.5 and 1.5 differ from the default of 1.0, so a field that was skipped instead of read
// shows up. LoadHeader's position check also covers the reserved values, which have no field to
// compare.
TEST_F(LevelFileTest, TheCurrentHeaderRoundTripsEveryField) {
    LevelFile file;
    datagen::LevelHeader& header = file.Header;
    header.Title = "Caves";
    header.Description = "Deep down";
    header.SkyColour = 0xFF112233u;
    header.ExitItemCount = 3;
    header.FixedCamera = true;
    header.FixedCameraCentre = {10.0f, 20.0f};
    header.GravityFactor = -0.5f;
    header.ControlsOff = true;
    header.FaceAnimationsOff = true;
    header.RadialGravity = true;
    header.GravityCentre = {30.0f, 40.0f};
    header.SpawnPoints = std::vector<datagen::LevelPoint>{{1.0f, 2.0f}, {3.0f, 4.0f}};
    header.FallOutRestarts = true;
    header.RollForceFactor = 2.5f;
    header.SeparateBodies = true;
    header.SlotCount = 4;
    header.Presentation = true;
    header.GlueEffectsOff = true;
    header.DustOff = true;
    header.JumpFactor = 1.5f;
    header.TimeRace = true;

    auto level = LoadHeader(header);
    EXPECT_EQ(level->Title, "Caves");
    EXPECT_EQ(level->Description, "Deep down");
    // The stored sky colour ends up as the top colour of the sky's gradient, not in a field of the
    // level itself.
    EXPECT_EQ(level->Sky->GradientTop, 0xFF112233u);
    EXPECT_EQ(level->ExitItemCount, 3);
    EXPECT_TRUE(level->FixedCamera);
    EXPECT_EQ(level->FixedCameraCentre.X, 10.0f);
    EXPECT_EQ(level->FixedCameraCentre.Y, 20.0f);
    EXPECT_EQ(level->GravityFactor, -0.5f);
    EXPECT_TRUE(level->ControlsOff);
    EXPECT_TRUE(level->FaceAnimationsOff);
    EXPECT_TRUE(level->RadialGravity);
    EXPECT_EQ(level->GravityCentre.Y, 40.0f);
    EXPECT_EQ(level->SpawnPoints[1].X, 3.0f);
    EXPECT_EQ(level->SpawnPoints[1].Y, 4.0f);
    EXPECT_TRUE(level->FallOutRestarts);
    EXPECT_EQ(level->RollForceFactor, 2.5f);
    EXPECT_TRUE(level->SeparateBodies);
    EXPECT_EQ(level->SlotCount, 4);
    EXPECT_TRUE(level->Presentation);
    EXPECT_TRUE(level->GlueEffectsOff);
    // The file stores the switch as "off" while the level keeps it as "on", so a stored true must
    // come back as false.
    EXPECT_FALSE(level->DustOn);
    EXPECT_EQ(level->JumpFactor, 1.5f);
    EXPECT_TRUE(level->TimeRace);
}

// Version 0 selects the short header. The slot count, dust switch and gravity factor set below
// must have no effect on the loaded level, and LoadHeader confirms that reader and writer agree on
// where the short form ends.
TEST_F(LevelFileTest, AnOldHeaderEndsAfterOneReservedValueAndKeepsTheDefaults) {
    datagen::LevelHeader header;
    header.Version = 0.0f;
    header.SlotCount = 7;
    header.DustOff = true;
    header.GravityFactor = 3.0f;
    header.Title = "Old";
    auto old = LoadHeader(header);
    EXPECT_EQ(old->Title, "Old");
    EXPECT_EQ(old->GravityFactor, 1.0f);
    EXPECT_EQ(old->RollForceFactor, 1.0f);
    EXPECT_EQ(old->JumpFactor, 1.0f);
    // Stays 0 and not 1: the clamp to 1 to 9 belongs to reading the slot count, and an old header
    // has none to read.
    EXPECT_EQ(old->SlotCount, 0);
    EXPECT_TRUE(old->DustOn);

    // The body follows in step.
    LevelFile file;
    // Reuses the short header in a complete file. If the reader took one byte too many or too few,
    // the name of the spline object behind it would not come back.
    file.Header = header;
    file.SplineObjects.push_back(SplineObject("After the old header"));
    file.EndAfterWinds = true;
    auto level = Load(file);
    ASSERT_EQ(level->SplineObjs.size(), 1u);
    EXPECT_EQ(level->SplineObjs[0]->Name, "After the old header");
}

// Values below the range become 1 and values above it become 9, so -3 gives 1 and 12 gives 9,
// while both ends pass unchanged. A complete load would hide this, because free play replaces the
// count.
TEST_F(LevelFileTest, TheSlotCountIsClampedToOneToNine) {
    const struct {
        int32_t Stored;
        int32_t Read;
    } cases[] = {{0, 1}, {-3, 1}, {1, 1}, {9, 9}, {12, 9}};
    for (const auto& c : cases) {
        datagen::LevelHeader header;
        header.SlotCount = c.Stored;
        EXPECT_EQ(LoadHeader(header)->SlotCount, c.Read) << "stored " << c.Stored;
    }
}

// Eleven points are stored and the level keeps the first nine. Points 9 and 10 must still be
// consumed from the stream, or their coordinates would be taken for the restart switch and the
// roll force that follow.
TEST_F(LevelFileTest, SpawnPointsBeyondNineAreSkippedAndTheFieldsAfterThemReadInStep) {
    LevelFile file;
    std::vector<datagen::LevelPoint> points;
    for (int32_t i = 0; i < 11; ++i) {
        points.push_back({static_cast<float>(i), static_cast<float>(100 + i)});
    }
    file.Header.SpawnPoints = points;
    file.Header.FallOutRestarts = true;
    file.Header.RollForceFactor = 0.25f;
    file.EndAfterWinds = true;

    auto level = Load(file);
    // Index 8 is the last kept point, written as (8, 108). It shows that the surplus points did
    // not overwrite the final slot.
    EXPECT_EQ(level->SpawnPoints[8].X, 8.0f);
    EXPECT_EQ(level->SpawnPoints[8].Y, 108.0f);
    EXPECT_TRUE(level->FallOutRestarts);
    EXPECT_EQ(level->RollForceFactor, 0.25f);
}

// A pair of the first half fills tables 0 and 1, a pair of the second half tables 2 and 3, with
// the pair's position as the index. So FirstHalf[1] = (..03, ..04) lands in [0][1] and [1][1], and
// SecondHalf[1] = (..07, ..08) in [2][1] and [3][1].
TEST_F(LevelFileTest, TheColourBlockReadsHalfItsValueInPairsPerHalf) {
    LevelFile file;
    datagen::LevelColourTables tables;
    tables.FirstHalf = {{0xFF000001u, 0xFF000002u}, {0xFF000003u, 0xFF000004u}};
    tables.SecondHalf = {{0xFF000005u, 0xFF000006u}, {0xFF000007u, 0xFF000008u}};
    // An odd value tests the integer halving: 5 / 2 gives 2 pairs per half, which is what was
    // written. Rounding up to 3 would pull the first pair of the second half into the first and
    // put everything behind it out of step.
    tables.StoredValue = 5;
    file.Header.ColourTables = tables;
    file.Header.Presentation = true;
    file.EndAfterWinds = true;

    auto level = Load(file);
    EXPECT_EQ(level->SlotColourTables[0][1], 0xFF000003u);
    EXPECT_EQ(level->SlotColourTables[1][1], 0xFF000004u);
    EXPECT_EQ(level->SlotColourTables[2][0], 0xFF000005u);
    EXPECT_EQ(level->SlotColourTables[3][1], 0xFF000008u);
    // No third pair was read, so the entry behind the two loaded ones is still zero.
    EXPECT_EQ(level->SlotColourTables[0][2], 0u);
    EXPECT_TRUE(level->Presentation);
}

// Eleven pairs per half against nine entries per table. Pairs 9 and 10 of the first half have to
// be read and dropped before the second half begins: [2][0] is 200 only then, where stopping after
// nine pairs would put 9 there.
TEST_F(LevelFileTest, ColourPairsBeyondTheNinthAreSkipped) {
    LevelFile file;
    datagen::LevelColourTables tables;
    for (uint32_t i = 0; i < 11; ++i) {
        tables.FirstHalf.push_back({i, 100 + i});
        tables.SecondHalf.push_back({200 + i, 300 + i});
    }
    file.Header.ColourTables = tables;
    file.Header.Presentation = true;
    file.EndAfterWinds = true;

    auto level = Load(file);
    EXPECT_EQ(level->SlotColourTables[1][8], 108u);
    EXPECT_EQ(level->SlotColourTables[2][0], 200u);
    EXPECT_EQ(level->SlotColourTables[3][8], 308u);
    EXPECT_TRUE(level->Presentation);
}

// A file may stop right after the winds. The later sections then stay empty, and the steps that
// follow reading still run: the loading flags are cleared, the tick is 0 and the roster is filled.
TEST_F(LevelFileTest, AFileEndingAfterTheWindsIsACompleteLevelPreparedForPlay) {
    LevelFile file;
    file.SplineObjects.push_back(SplineObject("Ground"));
    file.EndAfterWinds = true;

    auto level = Load(file);
    EXPECT_EQ(level->SplineObjs.size(), 1u);
    EXPECT_TRUE(level->LevelSounds.empty());
    EXPECT_TRUE(level->ReplayName.empty());
    EXPECT_FALSE(level->Loading);
    EXPECT_FALSE(TLevel::LevelFileLoading);
    EXPECT_EQ(level->Tick, 0);
    // The roster gets its default body.
    EXPECT_EQ(LevelBodies(*level), 1);
}

// The characters section is recognised by its marker, 4444. With 4445 no characters are read, and
// the reader carries on with the next section instead of giving up, which the level sound behind
// it proves.
TEST_F(LevelFileTest, AMarkerOtherThan4444LeavesTheRosterToTheDefaultBody) {
    LevelFile file;
    file.Characters.emplace();
    file.Markers.Characters = 4445;
    file.LevelSounds = std::vector<datagen::LevelRecordBytes>{LevelSound("Pinks\\a.ogg", 0)};

    auto level = Load(file);
    EXPECT_EQ(LevelBodies(*level), 1);
    // The sections after it are still read.
    EXPECT_EQ(level->LevelSounds.size(), 1u);
}

// The cases cover an empty block, one below the limit, one exactly at 18 and one above it. At 40
// the remaining 22 bytes must be skipped, or the replay name behind the block would be read from
// the middle of the data.
TEST_F(LevelFileTest, TheReservedBlockKeepsAtMostEighteenBytesAndTheNextSectionReadsInStep) {
    const struct {
        size_t Length;
        int32_t Kept;
    } cases[] = {{0, 0}, {5, 5}, {18, 18}, {40, 18}};
    for (const auto& c : cases) {
        LevelFile file;
        datagen::LevelReservedBlock block;
        block.Flag = 9;
        for (size_t i = 0; i < c.Length; ++i) {
            // Byte i holds i + 1, so the last kept byte equals the number of bytes kept. For 40
            // stored bytes, index 17 holds 18, which the check on ReservedBlockBytes uses.
            block.Data.push_back(static_cast<uint8_t>(i + 1));
        }
        file.ReservedBlock.emplace(std::move(block));
        file.ReplayName = "After the block";

        auto level = Load(file);
        EXPECT_EQ(level->ReservedBlockFlag, 9) << c.Length;
        EXPECT_EQ(level->ReservedBlockLength, c.Kept) << c.Length;
        if (c.Kept > 0) {
            EXPECT_EQ(level->ReservedBlockBytes[static_cast<size_t>(c.Kept) - 1], c.Kept) << c.Length;
        }
        EXPECT_EQ(level->ReplayName, "After the block") << c.Length;
    }
}

// A huge count must not lead to a matching number of sounds, and -1 must not be taken for an empty
// list. In both cases reading ends there: the replay name behind it stays empty, while the spline
// object read earlier is kept.
TEST_F(LevelFileTest, DamagedCountsStopTheReadingWithoutMakingAnything) {
    const struct {
        const char* Name;
        int32_t Damage;
    } cases[] = {{"huge", 0x7FFFFFFF}, {"negative", -1}};
    for (const auto& c : cases) {
        LevelFile file;
        file.SplineObjects.push_back(SplineObject("Kept"));
        file.LevelSounds = std::vector<datagen::LevelRecordBytes>{LevelSound("Pinks\\a.ogg", 0)};
        file.ReplayName = "Never read";
        std::vector<uint8_t> bytes = datagen::WriteLevelFile(file);

        // The level-sound count follows the marker 110011.
        uint8_t marker[4];
        const int32_t markerValue = datagen::LevelSoundMarker;
        std::memcpy(marker, &markerValue, 4);
        // Finds the first place where the marker's four bytes occur, so nothing written before the
        // sound section may contain the same sequence.
        auto at = std::search(bytes.begin(), bytes.end(), std::begin(marker), std::end(marker));
        ASSERT_NE(at, bytes.end());
        // Adding 4 steps over the marker to the count itself, which is then overwritten in place.
        // The file's length does not change.
        const size_t offset = static_cast<size_t>(at - bytes.begin()) + 4;
        std::memcpy(bytes.data() + offset, &c.Damage, 4);

        auto level = Load(bytes);
        EXPECT_TRUE(level->LevelSounds.empty()) << c.Name;
        EXPECT_TRUE(level->ReplayName.empty()) << c.Name;
        EXPECT_EQ(level->SplineObjs.size(), 1u) << c.Name;
        EXPECT_FALSE(level->Loading) << c.Name;
    }
}

// Damage inside the header is fatal for the body, since its start can no longer be found. The
// title, read before the damage, is kept, and the level still gets its default body.
TEST_F(LevelFileTest, AHeaderListThatCannotFitEndsTheReadingBeforeTheBody) {
    LevelFile file;
    // One character for the title and none for the description fix the lengths that the offset
    // below is computed from. Any other text length would move the patched position.
    file.Header.Title = "T";
    file.Header.Description = "";
    file.SplineObjects.push_back(SplineObject("Never read"));
    file.EndAfterWinds = true;
    datagen::TypedWriter writer;
    datagen::WriteLevelFile(writer, file);
    // Title and text (1 + 1, 1 + 0), sky colour, version, two reserved Singles, exit items, reserved and
    // camera bytes, camera centre, gravity marker, two bytes, reserved Int32, two empty texts: then the
    // count of the reserved list.
    const size_t listCount = 2 + 1 + 4 + 4 + 8 + 4 + 1 + 1 + 8 + 4 + 1 + 1 + 4 + 4 + 4;
    ASSERT_TRUE(writer.PatchInt32(listCount, 0x40000000));

    auto level = Load(writer.Take());
    EXPECT_EQ(level->Title, "T");
    EXPECT_TRUE(level->SplineObjs.empty());
    EXPECT_FALSE(level->Loading);
    EXPECT_EQ(LevelBodies(*level), 1);
}

// The third of four records is refused for its 5000 grid columns. The size of 2 shows that the
// failed object is not left half-read in the list and that the fourth record is not attempted,
// because the end of a failed record is unknown.
TEST_F(LevelFileTest, AFailingSplineObjectRecordKeepsTheObjectsBeforeIt) {
    LevelFile file;
    file.SplineObjects.push_back(SplineObject("First"));
    file.SplineObjects.push_back(SplineObject("Second"));
    datagen::SplineObjectRecord damaged;
    damaged.GridColumns = 5000;
    datagen::TypedWriter writer;
    datagen::WriteSplineObject(writer, damaged);
    file.SplineObjects.push_back(writer.Take());
    file.SplineObjects.push_back(SplineObject("Never read"));
    file.ReplayName = "Never read";

    auto level = Load(file);
    ASSERT_EQ(level->SplineObjs.size(), 2u);
    EXPECT_EQ(level->SplineObjs[1]->Name, "Second");
    EXPECT_TRUE(level->ReplayName.empty());
    // Still prepared for play.
    EXPECT_FALSE(level->Loading);
    EXPECT_EQ(LevelBodies(*level), 1);
}

// Both sounds exist with ids before the first record is read. Record 0 then stores 2 over its own
// id, and record 1 stores 0, which leaves the 2 it was given. Both end up with id 2, so loading
// does not resolve duplicates.
TEST_F(LevelFileTest, LevelSoundsGetTheirIdsBeforeTheirRecordsAreRead) {
    LevelFile file;
    // The first record carries id 2, which the level gave the second sound before reading.
    file.LevelSounds =
        std::vector<datagen::LevelRecordBytes>{LevelSound("Pinks\\a.ogg", 2), LevelSound("Pinks\\b.ogg", 0)};

    auto level = Load(file);
    ASSERT_EQ(level->LevelSounds.size(), 2u);
    EXPECT_EQ(level->LevelSounds[0]->Id, 2);
    EXPECT_EQ(level->LevelSounds[1]->Id, 2);
    EXPECT_EQ(level->LevelSounds[1]->SampleName, "Pinks\\b.ogg");
}

// Checks one sign of life per section, and that stored object indexes have become pointers to the
// level's own spline objects.
TEST_F(LevelFileTest, TheFullDemoStyleLevelReadsEverySection) {
    auto level = Load(FullLevel());
    EXPECT_EQ(level->Title, "Full");
    EXPECT_EQ(level->SplineObjs.size(), 3u);
    // The floor and the first platform make the collision edges; the second carries the boost and the
    // animation, which make it pass-through.
    EXPECT_EQ(level->Edges.size(), 8u);
    EXPECT_EQ(level->Layers->Count(), 2);
    EXPECT_EQ(level->Waters.size(), 1u);
    ASSERT_EQ(level->Winds.size(), 1u);
    EXPECT_EQ(level->Winds[0]->Object, level->SplineObjs[1].get());
    ASSERT_EQ(level->Boosts->Count(), 1);
    EXPECT_EQ(level->Boosts->Item(0)->Object, level->SplineObjs[2].get());
    EXPECT_EQ(LevelBodies(*level), 2);
    EXPECT_EQ(level->SplineAnims->Count(), 1);
    EXPECT_EQ(level->ParticleSystems.size(), 1u);
    EXPECT_EQ(level->Quests->Count(), 1);
    EXPECT_EQ(level->Navigation->Width, 2);
    EXPECT_EQ(level->LightList->Count(), 1);
    EXPECT_EQ(level->LevelSounds.size(), 1u);
    EXPECT_EQ(level->ReservedBlockLength, 3);
    EXPECT_EQ(level->ReplayName, "Intro");
    EXPECT_EQ(level->Modus->Layers.size(), 1u);
    // The ninth spawn point of the demo-style level lies at 200 + 220 * 8 = 1960, so the points
    // are spaced 220 apart starting at 200.
    EXPECT_EQ(level->SpawnPoints[8].X, 200.0f + 220.0f * 8.0f);
}

// Cuts the file after each possible byte, from an empty file to one byte short of complete, so the
// cut falls inside every section and field. Copying and loading each prefix makes the run time
// grow roughly with the square of the file's size, which is a reason to keep FullLevel small.
TEST_F(LevelFileTest, EveryTruncationOfAFullLevelLoadsWithoutACrash) {
    const std::vector<uint8_t> bytes = datagen::WriteLevelFile(FullLevel());
    for (size_t length = 0; length < bytes.size(); ++length) {
        auto level = Load(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)));
        // ASSERT ends the loop at the first bad length, and that length is printed. Otherwise one
        // defect could be reported for thousands of prefixes.
        ASSERT_FALSE(level->Loading) << length;
        ASSERT_LE(level->SplineObjs.size(), 3u) << length;
        // One body is the default when the cut comes before the characters, two is the full
        // section. A level without any body would not be playable.
        ASSERT_GE(LevelBodies(*level), 1) << length;
        ASSERT_LE(LevelBodies(*level), 2) << length;
    }
}

TEST_F(LevelFileTest, ANameWithoutAFolderIsLookedUpInTheLevelFolder) {
    test::TempFolder folder("level-file");
    ASSERT_FALSE(folder.Path().empty());
    datagen::ArchiveWriter writer;
    LevelFile file;
    file.Header.Title = "Found";
    file.EndAfterWinds = true;
    ASSERT_TRUE(datagen::AddLevelFile(writer, "Caves.map", file));
    ASSERT_TRUE(writer.WriteTo((folder.Path() / datagen::ArchiveFileName(1)).string()));
    // The trailing slash is needed because the paths below are formed by plain concatenation with
    // the root.
    const std::string root = folder.Path().string() + "/";
    TMassFile archives(root);
    // The global only borrows the local archive object. The levels are declared after it and so
    // are destroyed before it.
    MassFile = &archives;

    TLevel missing;
    EXPECT_FALSE(missing.LoadFromFile("Missing.map", 0));
    // A failed load leaves the title of a newly made level in place.
    EXPECT_EQ(missing.Title, "Enter level name!");

    TLevel byName;
    EXPECT_TRUE(byName.LoadFromFile("Caves.map", 0));
    EXPECT_EQ(byName.Title, "Found");
    EXPECT_EQ(byName.FileName, root + "Levels\\Caves.map");
    // The key is the file name without folder and extension, in capitals.
    EXPECT_EQ(byName.Key, "CAVES");
    EXPECT_FALSE(byName.Loading);

    // A name with a folder that does not hold it is tried below the level folder as it is.
    TLevel byPath;
    EXPECT_FALSE(byPath.LoadFromFile("Elsewhere\\Caves.map", 0));
    TLevel byFullPath;
    EXPECT_TRUE(byFullPath.LoadFromFile(root + "Levels\\Caves.map", 0));
    EXPECT_EQ(byFullPath.Title, "Found");
}

} // namespace
} // namespace wx
