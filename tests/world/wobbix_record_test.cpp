/*
 * Checks how a body is filled from its stored character record, put back to the start of a run,
 * split into pieces, and tested against drops, line segments and polygons. The record tests write
 * bytes with a datagen writer, wrap them in a stream and let ReadFromStream fill a body, so writer
 * and reader have to agree on the layout. The other tests start from a body whose vertices lie on
 * a circle, which lets expected positions be worked out by hand. Apart from the spawn test, which
 * needs a match type and start points, the bodies are built without a world.
 */
#include "world/wobbix.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/mass_file_stream.h"
#include "datagen/character_writer.h"
#include "datagen/material_writer.h"
#include "datagen/typed_writer.h"
#include "media/materials.h"
#include "support/ring_figure.h"
#include "world/wob_figure.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wx {
namespace {

using datagen::CharacterRecord;
using datagen::RollingSoundRecord;

// Tolerance for positions that went through arithmetic. Values that are merely stored or copied
// are compared exactly instead.
constexpr float Near = 1e-3f;

// Takes the bytes out of the writer, so whatever a test wants in the stream, such as a value
// behind the record, has to be written before this call.
TMassFileStream StreamOf(datagen::TypedWriter& writer) {
    return TMassFileStream("character.dat", writer.Take());
}

using test::GiveRingFigure;

// The figure has to be there before PlaceAt, because the vertices are laid out as the centre plus
// the figure's points. The body gets the world as a plain pointer, so a caller that passes one
// declares it before the body and thereby keeps it alive longer.
std::unique_ptr<TWobbix> RingBody(int32_t n, float radius, float x, float y, TWobbixWorld* world = nullptr) {
    auto body = std::make_unique<TWobbix>(world, 1, 9999, x, y, nullptr);
    GiveRingFigure(*body, n, radius);
    body->PlaceAt(true, x, y);
    return body;
}

// The fractions used here (.5, .25, .75) have exact float values, so they can be compared with
// EXPECT_EQ after the trip through the stream. The material and the rolling sounds stay at the
// record's defaults; tests that want those optional blocks add them.
CharacterRecord FullRecord() {
    CharacterRecord record;
    record.FigureId = 17;
    record.SpawnX = 120.5f;
    record.SpawnY = -40.25f;
    record.Color = 0x80FF2010u;
    record.Participant = 1;
    record.Unused1 = 7;
    record.Unused2 = 9;
    record.CompanionGroup = -3;
    record.Group = 4;
    record.Skid = 0.25f;
    record.Stick = 0.75f;
    record.AcidProof = 1;
    record.RespawnDelay = 250;
    record.GrowIn = 1;
    record.DrawFigure = 1;
    record.WindPushes = 0;
    return record;
}

// ---- Character record ----

struct RecordCase {
    const char* Name;
    // With false, the body's material has to keep the values a fresh TMaterial has.
    bool WithMaterial;
    // The rolling sounds are expected in the body when this equals CharacterRollingSoundsMarker.
    // With another value the body has to keep the sounds it was constructed with.
    int16_t Marker;
};

class CharacterRecordRoundTrip : public ::testing::TestWithParam<RecordCase> {};

TEST_P(CharacterRecordRoundTrip, ReadsEveryFieldAndConsumesTheWholeRecord) {
    const RecordCase& c = GetParam();
    CharacterRecord record = FullRecord();
    if (c.WithMaterial) {
        // In order: source blend, destination blend, colour operation, lighting. Lighting 0
        // differs from the 1 a fresh TMaterial holds, so a block that was read but not applied is
        // noticed.
        record.BodyMaterial = datagen::MaterialRecord{2, 1, 7, 0, datagen::MaterialTagDirect3D};
    }
    record.Marker = c.Marker;
    for (int32_t t = 0; t < 3; t++) {
        RollingSoundRecord& sound = record.RollingSounds[static_cast<size_t>(t)];
        // The sound, the low spin and both intervals depend on the slot, so mixed-up slots are
        // noticed: slot 2 gets sound 102, low spin 3, and intervals 9 and 10. The sounds are
        // filled in for each case, even where the marker does not announce them.
        sound = {100 + t, 1.0f + static_cast<float>(t), 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7 + t, 8 + t};
    }
    datagen::TypedWriter writer;
    datagen::WriteCharacter(writer, record);
    // A sentinel right behind the record. Reading it back intact shows that the reader stopped
    // exactly at the record's end; one byte too many or too few would give another number. It fits
    // a signed 32-bit integer, as ReadIntegerValue is compared with it directly.
    writer.Int32(0x5EA15EA1);
    TMassFileStream stream = StreamOf(writer);

    TWobbix body(nullptr, 1, 0, 0.0f, 0.0f, nullptr);
    // The figure of a body outside a level has no material to receive the record; give it one.
    TMaterial bodyMaterial;
    body.Figure->BodyMaterial = &bodyMaterial;
    // Copied before the read, since these are the values the sounds must still have when the
    // record brings none.
    const std::array<TRollingSound, 3> defaults = body.RollingSounds;
    ASSERT_TRUE(body.ReadFromStream(stream));
    EXPECT_EQ(stream.ReadIntegerValue(), 0x5EA15EA1) << "the record was not consumed exactly";
    // Asked after the sentinel was read, so it covers that read as well as the record.
    EXPECT_FALSE(stream.Failed());

    EXPECT_EQ(body.BaseFigureId, 17);
    EXPECT_EQ(body.SpawnX, 120.5f);
    EXPECT_EQ(body.SpawnY, -40.25f);
    EXPECT_EQ(body.BodyColor, 0x80FF2010u);
    EXPECT_TRUE(body.Participant);
    // One stored number ends up in two fields: the default that Reset goes back to and the value
    // in use. The same holds for the collision group and for acid proofing below.
    EXPECT_EQ(body.DefaultCompanionGroup, -3);
    EXPECT_EQ(body.CompanionGroup, -3);
    EXPECT_EQ(body.DefaultGroup, 4);
    EXPECT_EQ(body.CollisionGroup, 4);
    EXPECT_EQ(body.BaseSkid, 0.25f);
    EXPECT_EQ(body.BaseStick, 0.75f);
    EXPECT_TRUE(body.AcidProof);
    EXPECT_TRUE(body.DefaultAcidProof);
    EXPECT_EQ(body.RespawnDelay, 250);
    EXPECT_TRUE(body.GrowIn);
    EXPECT_TRUE(body.DrawFigure);
    EXPECT_TRUE(body.WindProof) << "a body that winds do not push is wind-proof";

    if (c.WithMaterial) {
        EXPECT_EQ(bodyMaterial.SrcBlend, 2);
        EXPECT_EQ(bodyMaterial.DestBlend, 1);
        EXPECT_EQ(bodyMaterial.ColorOp, 7);
        EXPECT_EQ(bodyMaterial.Lighting, 0);
    } else {
        EXPECT_EQ(bodyMaterial.ColorOp, TMaterial{}.ColorOp);
        EXPECT_EQ(bodyMaterial.Lighting, 1);
    }
    for (size_t t = 0; t < 3; t++) {
        const TRollingSound& sound = body.RollingSounds[t];
        if (c.Marker == datagen::CharacterRollingSoundsMarker) {
            EXPECT_EQ(sound.Sound, 100 + static_cast<int32_t>(t));
            EXPECT_EQ(sound.SpinLow, 1.0f + static_cast<float>(t));
            EXPECT_EQ(sound.PitchHigh, 6.0f);
            EXPECT_EQ(sound.IntervalLow, 7 + static_cast<int32_t>(t));
            EXPECT_EQ(sound.IntervalHigh, 8 + static_cast<int32_t>(t));
        } else {
            EXPECT_EQ(sound.Sound, defaults[t].Sound);
            EXPECT_EQ(sound.SpinLow, defaults[t].SpinLow);
            EXPECT_EQ(sound.IntervalHigh, defaults[t].IntervalHigh);
        }
    }
}

// The four combinations of the two optional blocks, plus a marker one below 2222, which must not
// be taken for the real one. The lambda turns Name into part of the test's name, so the names must
// be unique and consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(OptionalBlocks, CharacterRecordRoundTrip,
                         ::testing::Values(RecordCase{"Plain", false, 0}, RecordCase{"Material", true, 0},
                                           RecordCase{"RollingSounds", false, 2222}, RecordCase{"Both", true, 2222},
                                           RecordCase{"OtherMarker", false, 2221}),
                         [](const ::testing::TestParamInfo<RecordCase>& info) { return info.param.Name; });

// FullRecord has neither optional block, so the bytes written are the fixed part alone. A field
// added to the writer without adjusting the constant makes this fail.
TEST(CharacterRecord, PlainRecordHasItsFixedSize) {
    datagen::TypedWriter writer;
    datagen::WriteCharacter(writer, FullRecord());
    EXPECT_EQ(writer.Size(), datagen::CharacterPlainRecordBytes);
}

TEST(CharacterRecord, SkidAndStickAreLimitedToZeroToOne) {
    struct Case {
        float Stored;
        float Read;
    };
    // One value above the range, one below, one inside and one on the upper limit: 1.7 comes back
    // as 1, -0.2 as 0, while 0.5 and 1 are unchanged. The results can be compared exactly because
    // a limited value is the limit itself.
    for (const Case c : {Case{1.7f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.5f, 0.5f}, Case{1.0f, 1.0f}}) {
        CharacterRecord record = FullRecord();
        record.Skid = c.Stored;
        record.Stick = c.Stored;
        datagen::TypedWriter writer;
        datagen::WriteCharacter(writer, record);
        TMassFileStream stream = StreamOf(writer);
        TWobbix body(nullptr, 1, 0, 0.0f, 0.0f, nullptr);
        ASSERT_TRUE(body.ReadFromStream(stream));
        EXPECT_EQ(body.BaseSkid, c.Read) << c.Stored;
        EXPECT_EQ(body.BaseStick, c.Read) << c.Stored;
    }
}

TEST(CharacterRecord, WindByteIsStoredInverted) {
    // Both values are needed: FullRecord stores 0, which covers just the wind-proof side. A stored
    // 0 must give WindProof true, and a stored 1 must give false.
    for (const uint8_t pushes : {uint8_t{0}, uint8_t{1}}) {
        CharacterRecord record = FullRecord();
        record.WindPushes = pushes;
        datagen::TypedWriter writer;
        datagen::WriteCharacter(writer, record);
        TMassFileStream stream = StreamOf(writer);
        TWobbix body(nullptr, 1, 0, 0.0f, 0.0f, nullptr);
        ASSERT_TRUE(body.ReadFromStream(stream));
        EXPECT_EQ(body.WindProof, pushes == 0);
    }
}

TEST(CharacterRecord, SectionRecordsAreReadInStep) {
    std::vector<CharacterRecord> records(3, FullRecord());
    // The three records differ in length: the first carries a material block, the second rolling
    // sounds, the third neither. If the reader misjudged one of them, the next would start at the
    // wrong byte and its figure id (40, 41, 42) would not match.
    records[0].BodyMaterial = datagen::MaterialRecord{};
    records[1].Marker = datagen::CharacterRollingSoundsMarker;
    for (size_t i = 0; i < records.size(); i++) {
        records[i].FigureId = static_cast<int32_t>(i) + 40;
    }
    datagen::TypedWriter writer;
    datagen::WriteCharacterSection(writer, records);
    TMassFileStream stream = StreamOf(writer);
    // The section begins with the number of records. The caller has to read it before handing the
    // stream to the first body, which expects to stand at the start of a record.
    ASSERT_EQ(stream.ReadIntegerValue(), 3);
    for (int32_t i = 0; i < 3; i++) {
        TWobbix body(nullptr, 1, 0, 0.0f, 0.0f, nullptr);
        ASSERT_TRUE(body.ReadFromStream(stream));
        EXPECT_EQ(body.BaseFigureId, 40 + i);
    }
    // Nothing may be left over, which also covers the last record, as no later one would reveal a
    // wrong length there.
    EXPECT_EQ(stream.Position(), stream.Size());
}

// ReadFromStream has to be all or nothing: a body may change only once the whole record has been
// read. The record carries both optional blocks, so the cuts also fall inside the material and
// inside the last rolling sound.
TEST(CharacterRecord, EveryTruncationFailsAndLeavesTheBodyAsItWas) {
    CharacterRecord record = FullRecord();
    record.BodyMaterial = datagen::MaterialRecord{2, 1, 7, 0, datagen::MaterialTagDirect3D};
    record.Marker = datagen::CharacterRollingSoundsMarker;
    record.RollingSounds[2].Sound = 77;
    datagen::TypedWriter writer;
    datagen::WriteCharacter(writer, record);
    const std::vector<uint8_t> bytes = writer.Take();
    // Runs from an empty stream up to one byte short of the full record. The full length is left
    // out because that read succeeds.
    for (size_t length = 0; length < bytes.size(); length++) {
        TMassFileStream stream("cut.dat", std::vector<uint8_t>(bytes.begin(), bytes.begin() + length));
        // A fresh body for each length, so one failed read cannot hide the effect of another. Its
        // figure id 5 differs from the 17 in the record, just as the group 1 expected below
        // differs from the stored 4.
        TWobbix body(nullptr, 1, 5, 0.0f, 0.0f, nullptr);
        TMaterial bodyMaterial;
        body.Figure->BodyMaterial = &bodyMaterial;
        const int32_t soundBefore = body.RollingSounds[2].Sound;
        EXPECT_FALSE(body.ReadFromStream(stream)) << length;
        EXPECT_EQ(body.BaseFigureId, 5) << length;
        EXPECT_EQ(body.SpawnX, 0.0f) << length;
        EXPECT_FALSE(body.Participant) << length;
        EXPECT_EQ(body.DefaultGroup, 1) << length;
        EXPECT_EQ(body.RollingSounds[2].Sound, soundBefore) << length;
        EXPECT_EQ(bodyMaterial.Lighting, 1) << length;
    }
}

TEST(CharacterRecord, MaterialBlockIsConsumedForAFigureWithoutMaterial) {
    CharacterRecord record = FullRecord();
    record.BodyMaterial = datagen::MaterialRecord{};
    datagen::TypedWriter writer;
    datagen::WriteCharacter(writer, record);
    // Comes next in the stream only if the material block was read past although there was nowhere
    // to put it.
    writer.Int32(1234);
    TMassFileStream stream = StreamOf(writer);
    TWobbix body(nullptr, 1, 0, 0.0f, 0.0f, nullptr);
    // The precondition of this test: a body built without a world has a figure without a material.
    // If that changed, the test would no longer cover the case it is meant for.
    ASSERT_EQ(body.Figure->BodyMaterial, nullptr);
    ASSERT_TRUE(body.ReadFromStream(stream));
    EXPECT_EQ(stream.ReadIntegerValue(), 1234);
}

// ---- Reset ----

// A level with a match type, start points and, for capture the flag, the team flag's object.
struct SpawnWorld final : TWobbixWorld {
    int32_t MatchMode() const override { return Mode; }
    // An index outside the nine points gives the origin instead of reading past the array. None of
    // the points is the origin, so such a result cannot pass for a real start point.
    TMyPoint StartPoint(int32_t index) const override {
        return index >= 0 && index < static_cast<int32_t>(Points.size()) ? Points[static_cast<size_t>(index)]
                                                                         : TMyPoint{0.0f, 0.0f};
    }
    // The centre is written only when there is a flag; otherwise the caller's value stays and the
    // return value tells it to look elsewhere.
    bool TeamFlagCentre(const TWobbix& body, TMyPoint& centre) override {
        static_cast<void>(body);
        if (HasFlag) {
            centre = FlagCentre;
        }
        return HasFlag;
    }

    int32_t Mode = -1;
    // Each point differs from the others in both coordinates, and none matches the flag centre
    // below, so a body at the wrong place cannot pass by chance.
    std::array<TMyPoint, 9> Points{{{1000.0f, 10.0f},
                                    {2000.0f, 20.0f},
                                    {3000.0f, 30.0f},
                                    {4000.0f, 40.0f},
                                    {5000.0f, 50.0f},
                                    {6000.0f, 60.0f},
                                    {7000.0f, 70.0f},
                                    {8000.0f, 80.0f},
                                    {9000.0f, 90.0f}}};
    bool HasFlag = false;
    TMyPoint FlagCentre{-500.0f, -600.0f};
};

TEST(Reset, RestoresTheStartStateOfARun) {
    std::unique_ptr<TWobbix> body = RingBody(12, 20.0f, 50.0f, 60.0f);
    // The defaults differ from the values in use set further down (3 against 5003, -2 against 8,
    // true against false), so it shows that Reset copies the defaults back and does not just leave
    // or clear the fields.
    body->DefaultGroup = 3;
    body->DefaultCompanionGroup = -2;
    body->DefaultAcidProof = true;
    // A run that left its marks.
    body->Dead = true;
    body->Visible = false;
    body->Finished = true;
    body->DeadTimer = 40;
    body->SparkMeter = 3.0f;
    body->Power = 90;
    body->JumpGrace = 0;
    body->JumpTimer = 20;
    body->SizeFactor = 0.5f;
    body->GravityX = 1.0f;
    body->GravityY = 0.0f;
    body->CollisionGroup = 5003;
    body->CompanionGroup = 8;
    body->GroupCheckPending = true;
    body->AcidProof = false;
    body->Damage = 2.5f;
    body->DamageLocked = true;
    body->RollFactor.Current = 3.0f;
    body->GravityTurn.Current = 45.0f;
    body->InWaterCount = 12;
    body->AllInWater = true;
    body->Air = 10;
    body->SplashCount = 4;
    body->BodyAngle = 1.0f;
    body->Spin = 0.2f;
    body->MorphLeft = 30;
    body->Blending = true;
    body->BlendLeft = 40;
    body->ExchangeCooldown = 70;
    body->ContactCount = 6;
    body->RollingCounter = 9;
    body->Controls.RollLeft = true;
    body->Controls.JumpHeld = true;
    body->InfoOn = false;
    body->InfoPage = 2;
    // Moves the ring 300 units away and gives it speed, so Reset has to lay the vertices out anew;
    // clearing the counters alone would leave them there.
    for (TWobbixVertex& vertex : body->Vertices) {
        vertex.X += 300.0f;
        vertex.VelY = 4.0f;
    }

    body->Reset();

    EXPECT_FALSE(body->Dead);
    EXPECT_TRUE(body->Visible);
    EXPECT_FALSE(body->Finished);
    EXPECT_FALSE(body->Blending);
    EXPECT_EQ(body->ExchangeCooldown, 0);
    EXPECT_EQ(body->DeadTimer, 0);
    EXPECT_EQ(body->SparkMeter, 0.0f);
    EXPECT_EQ(body->Power, 0);
    // Not touched above: the displayed value starts at 300 although Power itself starts at 0.
    EXPECT_EQ(body->PowerDisplay, 300);
    // Unlike the counters that start at 0, the grace starts full and is counted down while the
    // body steps.
    EXPECT_EQ(body->JumpGrace, 4);
    EXPECT_EQ(body->JumpTimer, 0);
    EXPECT_EQ(body->SizeFactor, 1.0f);
    // The start direction of gravity is straight down, as Y grows downwards.
    EXPECT_EQ(body->GravityX, 0.0f);
    EXPECT_EQ(body->GravityY, 1.0f);
    EXPECT_EQ(body->CollisionGroup, 3);
    EXPECT_EQ(body->CompanionGroup, -2);
    EXPECT_TRUE(body->AcidProof);
    EXPECT_EQ(body->Damage, 0.0f);
    EXPECT_FALSE(body->DamageLocked);
    EXPECT_EQ(body->RollFactor.Current, 1.0f);
    EXPECT_EQ(body->GravityTurn.Current, 0.0f);
    EXPECT_EQ(body->InWaterCount, 0);
    EXPECT_FALSE(body->AllInWater);
    EXPECT_EQ(body->Air, FullAir);
    EXPECT_EQ(body->SplashCount, 0);
    EXPECT_EQ(body->BodyAngle, 0.0f);
    EXPECT_EQ(body->Spin, 0.0f);
    EXPECT_EQ(body->MorphLeft, 0);
    EXPECT_EQ(body->ContactCount, 0);
    EXPECT_EQ(body->RollingCounter, 0);
    EXPECT_FALSE(body->Controls.RollLeft);
    EXPECT_FALSE(body->Controls.JumpHeld);
    EXPECT_TRUE(body->InfoOn);
    EXPECT_EQ(body->InfoPage, 0);

    // A body placed by the level starts again at its own spawn point, at rest, in its figure's shape.
    ASSERT_EQ(body->Count, 12);
    EXPECT_NEAR(body->CenterX, 50.0f, Near);
    EXPECT_NEAR(body->CenterY, 60.0f, Near);
    for (int32_t i = 0; i < body->Count; i++) {
        const TWobbixVertex& vertex = body->Vertices[static_cast<size_t>(i)];
        // The distance of a vertex from the centre comes from the figure, which the run did not
        // change, so each vertex must be back at 50 plus its figure point's X.
        EXPECT_NEAR(vertex.X, 50.0f + body->Figure->Points[static_cast<size_t>(i)].X, Near);
        EXPECT_EQ(vertex.VelY, 0.0f);
    }
    EXPECT_NEAR(body->CameraPoint.X, 50.0f, Near);
}

TEST(Reset, ARestartWithAKeyHeldSteersAsAFreshBody) {
    // The fresh body serves as the expected result: both are reset, then compared field by field.
    // That way the test need not know the start values of the controls.
    std::unique_ptr<TWobbix> fresh = RingBody(12, 20.0f, 50.0f, 60.0f);
    std::unique_ptr<TWobbix> body = RingBody(12, 20.0f, 50.0f, 60.0f);
    // The steering a run leaves behind: a direction held round a corner, a jump still down, the mouse aim
    // stopped by the keys, a hint on screen, a burst asked for, race progress.
    TControlFlags& left = body->Controls;
    left.DirLeft = true;
    left.StickyRollRight = true;
    left.RollRight = true;
    left.JumpHeld = true;
    left.JumpHeldBefore = true;
    left.InfoPressed = true;
    left.AimVector = {30.0f, -4.0f};
    left.AimFraction = {0.7f, 0.2f};
    left.ViewFraction = {0.4f, 0.6f};
    left.MouseAimSuspended = true;
    left.HintTimer = 40;
    left.HintText = u"Jump!";
    left.BotControlByte = 0x21;
    left.RemoteControlByte = 0x42;
    body->PopRequest = true;
    body->NextCheckpoint = 3;
    body->Laps = 2;

    fresh->Reset();
    body->Reset();

    const TControlFlags& a = body->Controls;
    const TControlFlags& b = fresh->Controls;
    EXPECT_EQ(a.PackControlByte(), b.PackControlByte());
    EXPECT_EQ(a.DirLeft, b.DirLeft);
    EXPECT_EQ(a.RollRight, b.RollRight);
    EXPECT_EQ(a.StickyRollRight, b.StickyRollRight);
    EXPECT_EQ(a.JumpHeldBefore, b.JumpHeldBefore);
    EXPECT_EQ(a.InfoPressed, b.InfoPressed);
    EXPECT_EQ(a.AimVector.X, b.AimVector.X);
    EXPECT_EQ(a.AimFraction.X, b.AimFraction.X);
    EXPECT_EQ(a.ViewFraction.Y, b.ViewFraction.Y);
    EXPECT_EQ(a.MouseAimSuspended, b.MouseAimSuspended);
    EXPECT_EQ(a.HintTimer, b.HintTimer);
    EXPECT_EQ(a.HintText, b.HintText);
    EXPECT_EQ(a.BotControlByte, b.BotControlByte);
    EXPECT_FALSE(body->PopRequest);
    EXPECT_EQ(body->NextCheckpoint, 0);
    EXPECT_EQ(body->Laps, 0);
    // The remote machine sends its byte again only when it changes: the last one received stays.
    EXPECT_EQ(a.RemoteControlByte, 0x42);

    // With the jump key still down, the first step presses it anew, as in a fresh run.
    body->Controls.LatchJumpHeld();
    body->Controls.SetControlByte(ControlJumpBit);
    EXPECT_TRUE(body->Controls.JumpPressed);
}

TEST(Reset, ParticipantSpawnsAtTheStartPointOfTheMatchType) {
    struct Case {
        const char* Name;
        int32_t Mode;
        bool HasFlag;
        // -1: the flag's object; -2: the body's own spawn point.
        int32_t StartPoint;
        bool Participant;
    };
    // From 0 upwards the start point is an index into the world's Points, so the race expects
    // point 1 at (2000, 20). The value -3 stands for the point at the body's player index, used in
    // capture the flag when there is no flag object. The first case shows that a body that is not
    // a participant ignores the match type and returns to (5, 7).
    const Case cases[] = {
        {"level body in a race", 2, false, -2, false},
        {"free play", -1, false, 0, true},
        {"touch-last", 0, false, 0, true},
        {"diamonds", 1, false, 0, true},
        {"race", 2, false, 1, true},
        {"capture the flag", 3, false, -3, true},
        {"capture the flag with a flag object", 3, true, -1, true},
    };
    for (const Case& c : cases) {
        SpawnWorld world;
        world.Mode = c.Mode;
        world.HasFlag = c.HasFlag;
        std::unique_ptr<TWobbix> body = RingBody(8, 10.0f, 5.0f, 7.0f, &world);
        body->Participant = c.Participant;
        body->Reset();
        TMyPoint expected{5.0f, 7.0f};
        if (c.StartPoint >= 0) {
            expected = world.Points[static_cast<size_t>(c.StartPoint)];
        } else if (c.StartPoint == -1) {
            expected = world.FlagCentre;
        } else if (c.StartPoint == -3) {
            expected = world.StartPoint(body->PlayerIndex());
        }
        EXPECT_NEAR(body->CenterX, expected.X, Near) << c.Name;
        EXPECT_NEAR(body->CenterY, expected.Y, Near) << c.Name;
        // Reset places the body elsewhere without storing that place, so a later reset under
        // another match type still finds the original spawn point.
        EXPECT_EQ(body->SpawnX, 5.0f) << c.Name << ": the reset does not move the spawn point";
    }
}

// ---- Split ----

struct PieceCheck {
    int32_t Index;
    // The source vertices of the run, in order.
    std::vector<int32_t> Run;
    // The source vertex the first cut line starts from, and the one the second ends at.
    int32_t CutFrom;
    int32_t CutTo;
};

TEST(MakePiece, TwentyVerticesSplitIntoTwoClosedRings) {
    std::unique_ptr<TWobbix> source = RingBody(20, 30.0f, 200.0f, 100.0f);
    source->Damage = 0.75f;
    source->BodyColor = 0xFF112233u;
    // Vertex 3 belongs to piece 0. Its speed must not reach the piece, whose vertices are expected
    // at rest below.
    source->Vertices[3].VelX = 5.0f;
    // Twenty vertices over two pieces make 20 / 2 = 10 edges each, so 11 vertices per run.
    // Vertices 0 and 10 lie on the cut and belong to both pieces; the second run wraps round from
    // 19 to 0.
    const std::vector<PieceCheck> checks = {
        {0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10, 0},
        {1, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0}, 0, 10},
    };
    for (const PieceCheck& check : checks) {
        TWobbix piece(nullptr, 2, 0, 0.0f, 0.0f, nullptr);
        TMyPoint push{9.0f, 9.0f};
        // After the index come the number of pieces and the material of the new body. The push is
        // an output.
        piece.MakePiece(*source, check.Index, 2, 2, push);
        // 11 ring vertices, then round(30 / 7) = 4 toward the centre and 4 - 1 back out.
        ASSERT_EQ(piece.Count, 18) << check.Index;
        ASSERT_EQ(piece.Figure->Count, 18) << check.Index;
        EXPECT_EQ(piece.Material, 2);
        EXPECT_EQ(piece.Damage, 0.75f);
        EXPECT_EQ(piece.BodyColor, 0xFF112233u);
        for (size_t k = 0; k < check.Run.size(); k++) {
            const TWobbixVertex& from = source->Vertices[static_cast<size_t>(check.Run[k])];
            const TWobbixVertex& vertex = piece.Vertices[k];
            EXPECT_EQ(vertex.X, from.X) << check.Index << " " << k;
            EXPECT_EQ(vertex.Y, from.Y) << check.Index << " " << k;
            EXPECT_EQ(vertex.OldX, vertex.X);
            EXPECT_EQ(vertex.VelX, 0.0f);
        }
        const TWobbixVertex& cutFrom = source->Vertices[static_cast<size_t>(check.CutFrom)];
        const TWobbixVertex& cutTo = source->Vertices[static_cast<size_t>(check.CutTo)];
        // Vertices 11 to 14 run from the end of the run to the centre, which the last one reaches
        // (t = 1). For piece 0 the cut starts at (170, 100) and the centre is (200, 100), so the X
        // values are 177.5, 185, 192.5 and 200.
        for (int32_t k = 1; k <= 4; k++) {
            const TWobbixVertex& vertex = piece.Vertices[static_cast<size_t>(10 + k)];
            const float t = static_cast<float>(k) / 4.0f;
            EXPECT_NEAR(vertex.X, cutFrom.X + (source->CenterX - cutFrom.X) * t, Near) << check.Index << " " << k;
            EXPECT_NEAR(vertex.Y, cutFrom.Y + (source->CenterY - cutFrom.Y) * t, Near) << check.Index << " " << k;
        }
        // Vertices 15 to 17 lead from the centre back to the start of the run. They stop at t =
        // 0.75 because t = 1 would repeat vertex 0 of the piece. For piece 0 the X values are
        // 207.5, 215 and 222.5.
        for (int32_t k = 1; k <= 3; k++) {
            const TWobbixVertex& vertex = piece.Vertices[static_cast<size_t>(14 + k)];
            const float t = static_cast<float>(k) / 4.0f;
            EXPECT_NEAR(vertex.X, source->CenterX + (cutTo.X - source->CenterX) * t, Near) << check.Index << " " << k;
            EXPECT_NEAR(vertex.Y, source->CenterY + (cutTo.Y - source->CenterY) * t, Near) << check.Index << " " << k;
        }
        // The ring closes, and the springs hold the piece in its new shape.
        EXPECT_EQ(piece.Vertices[17].Next, 0);
        EXPECT_EQ(piece.Vertices[0].Prev, 17);
        ASSERT_EQ(piece.Vertices[0].Springs.size(), 18u);
        // Vertices 0 and 10 of the piece are the two ends of the cut, opposite each other on the
        // source ring, so they are 2 x 30 = 60 apart.
        EXPECT_NEAR(piece.Vertices[0].Springs[10].Rest, 60.0f, 0.01f);
        EXPECT_EQ(piece.Figure->TriangleCount, 18);
        // Each half flies off away from the other: piece 0 holds the lower half of the ring (Y down).
        EXPECT_NEAR(push.X, 0.0f, 0.01f);
        EXPECT_NEAR(push.Y, check.Index == 0 ? 1.0f : -1.0f, 0.01f);
    }
}

TEST(MakePiece, MakesNothingWithoutAVertexRun) {
    struct Case {
        int32_t Vertices;
        int32_t Index;
        int32_t Pieces;
    };
    // No pieces; more pieces than vertices leave piece 0 without a run; an index outside the pieces.
    for (const Case c : {Case{20, 0, 0}, Case{3, 0, 5}, Case{20, 2, 2}, Case{20, -1, 2}}) {
        std::unique_ptr<TWobbix> source = RingBody(c.Vertices, 30.0f, 0.0f, 0.0f);
        TWobbix piece(nullptr, 2, 0, 0.0f, 0.0f, nullptr);
        // Starts away from zero, so the checks below prove that MakePiece clears the push even
        // when it makes no piece.
        TMyPoint push{9.0f, 9.0f};
        piece.MakePiece(*source, c.Index, c.Pieces, 0, push);
        EXPECT_EQ(piece.Count, 0) << c.Vertices << " " << c.Index << " " << c.Pieces;
        EXPECT_EQ(push.X, 0.0f);
        EXPECT_EQ(push.Y, 0.0f);
    }
}

TEST(MakePiece, SourceWhoseFigureDoesNotMatchItsRingIsNotSplit) {
    std::unique_ptr<TWobbix> source = RingBody(20, 30.0f, 0.0f, 0.0f);
    // The ring keeps its 20 vertices while the figure now has 6 points. Index 1 of 2 pieces is a
    // valid request, as the split test shows, so the mismatch alone is what stops the split.
    source->Figure->SetCount(6);
    TWobbix piece(nullptr, 2, 0, 0.0f, 0.0f, nullptr);
    TMyPoint push{};
    piece.MakePiece(*source, 1, 2, 0, push);
    EXPECT_EQ(piece.Count, 0);
}

// ---- Squeeze test ----

TEST(IsSqueezed, OnlySoftLiveBodiesSqueezedBelowTheirFigureSizeCount) {
    struct Case {
        int32_t Material;
        float Shrink;
        bool Dead;
        bool Squeezed;
    };
    // Materials 2 and 5 are the soft ones. For material 5 the limit lies between 0.8 and 0.9 of
    // the figure's size. The other materials are not counted as squeezed even at half size, nor is
    // a dead body of material 2 at 0.8.
    const Case cases[] = {
        {2, 1.0f, false, false}, {2, 0.8f, false, true},  {5, 0.8f, false, true},
        {5, 0.9f, false, false}, {2, 0.8f, true, false},  {0, 0.5f, false, false},
        {1, 0.5f, false, false}, {3, 0.5f, false, false}, {4, 0.5f, false, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TWobbix> body = RingBody(16, 30.0f, 0.0f, 0.0f);
        body->SetMaterial(c.Material);
        body->Dead = c.Dead;
        // Pulls the vertices towards the centre while the figure stays as it was, so the ring is
        // Shrink times its figure's size: at 0.8 the radius drops from 30 to 24.
        for (TWobbixVertex& vertex : body->Vertices) {
            vertex.X = body->CenterX + (vertex.X - body->CenterX) * c.Shrink;
            vertex.Y = body->CenterY + (vertex.Y - body->CenterY) * c.Shrink;
        }
        EXPECT_EQ(body->IsSqueezed(), c.Squeezed) << c.Material << " " << c.Shrink << " " << c.Dead;
    }
    // A body without vertices has no size to compare. It gets a soft material so that the material
    // is not what makes the answer false.
    TWobbix empty(nullptr, 1, 0, 0.0f, 0.0f, nullptr);
    empty.SetMaterial(2);
    EXPECT_FALSE(empty.IsSqueezed());
}

// ---- Outline hits ----

TEST(HitByParticle, DropBouncesOffTheOutlineAndDissolvesTwoVertices) {
    TRandomState random;
    random.RandSeed = 100;
    const TRandomScope scope(random);
    std::unique_ptr<TWobbix> body = RingBody(20, 30.0f, 100.0f, 100.0f);
    // A copy of the figure's points, not of the vertices: dissolving shrinks the figure, and the
    // later comparison counts the points that moved.
    std::vector<TMyPoint> before;
    for (const TFigurePoint& point : body->Figure->Points) {
        before.push_back({point.X, point.Y});
    }
    TDropParticle drop;
    drop.X = 103.0f;
    drop.Y = 50.0f;
    drop.VelX = 0.0f;
    drop.VelY = 20.0f;
    drop.Impact = 1.0f;
    drop.Bounce = 0.5f;
    drop.Dissolve = 1.0f;
    ASSERT_TRUE(body->HitByParticle(drop));
    // The drop sits on the outline near the top of the ring and leaves it upwards at half its speed.
    EXPECT_NEAR(drop.X, 103.0f, Near);
    // At X = 103 the outline is the edge from (100, 70) to about (109.27, 71.47), so its height
    // there is about 70 + 3 / 9.27 x 1.47 = 70.48.
    EXPECT_GT(drop.Y, 69.0f);
    EXPECT_LT(drop.Y, 71.0f);
    EXPECT_LT(drop.VelY, 0.0f);
    EXPECT_GT(drop.VelX, 0.0f) << "the outline slopes down to the right there";
    EXPECT_NEAR(std::sqrt(drop.VelX * drop.VelX + drop.VelY * drop.VelY), 10.0f, 0.01f);
    int32_t shrunk = 0;
    for (size_t i = 0; i < before.size(); i++) {
        const TFigurePoint& point = body->Figure->Points[i];
        if (point.X != before[i].X || point.Y != before[i].Y) {
            shrunk++;
        }
    }
    EXPECT_EQ(shrunk, 2);
    EXPECT_GT(body->Damage, 0.0f);
    // One step of the generator in unsigned 32-bit arithmetic, which wraps: 100 x 134775813 + 1
    // leaves 592679413. A second draw would give another seed.
    EXPECT_EQ(random.RandSeed, 100u * 134775813u + 1u) << "one pass draws once and does not jump along the ring";
}

TEST(HitByParticle, EveryFurtherDissolvePassJumpsAlongTheRing) {
    // Three passes: a factor draw for each, and a jump draw between two passes.
    TRandomState random;
    random.RandSeed = 100;
    // A copy with the same seed, moved on by the expected number of draws. Equal seeds at the end
    // mean that HitByParticle drew exactly as often.
    TRandomState expected = random;
    {
        // This scope ends with the block, before the one for the body's own state begins, so the
        // two sequences do not mix.
        const TRandomScope scope(expected);
        // Three factor draws and two jump draws make five.
        for (int32_t i = 0; i < 5; i++) {
            static_cast<void>(Random());
        }
    }
    const TRandomScope scope(random);
    std::unique_ptr<TWobbix> body = RingBody(20, 30.0f, 100.0f, 100.0f);
    TDropParticle drop;
    drop.X = 103.0f;
    drop.Y = 50.0f;
    drop.VelY = 20.0f;
    drop.Dissolve = 3.0f;
    ASSERT_TRUE(body->HitByParticle(drop));
    EXPECT_EQ(random.RandSeed, expected.RandSeed);
}

TEST(HitByParticle, MissesLeaveTheDropAlone) {
    struct Case {
        const char* Name;
        TDropParticle Drop;
        bool DeadAndHidden;
    };
    // The last case repeats the start and speed of the drop that bounces in the first drop test,
    // so it misses only because the body is dead and hidden.
    const Case cases[] = {
        {"far away", {300.0f, 300.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f}, false},
        {"inside the bounds, not crossing", {100.0f, 100.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f}, false},
        {"dead and hidden body", {103.0f, 50.0f, 0.0f, 20.0f, 1.0f, 0.0f, 1.0f, 0.0f}, true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TWobbix> body = RingBody(20, 30.0f, 100.0f, 100.0f);
        body->Dead = c.DeadAndHidden;
        body->Visible = !c.DeadAndHidden;
        // HitByParticle may change the drop it is given, so it gets a copy and the original
        // remains for the comparison.
        TDropParticle drop = c.Drop;
        EXPECT_FALSE(body->HitByParticle(drop)) << c.Name;
        EXPECT_EQ(drop.X, c.Drop.X) << c.Name;
        EXPECT_EQ(drop.VelY, c.Drop.VelY) << c.Name;
    }
}

TEST(FindHitVertex, ReportsTheFirstOutlineEdgeCrossed) {
    std::unique_ptr<TWobbix> body = RingBody(4, 10.0f, 0.0f, 0.0f);
    // Vertices at (10, 0), (0, 10), (-10, 0), (0, -10); edge i runs from vertex i to vertex i - 1.
    TMyPoint hit{};
    // This line crosses two edges: edge 3 at X = -9, then edge 0 at X = 9. The answer is edge 0
    // although the line meets it later, so first means the lowest index, not the nearest to the
    // start of the line.
    EXPECT_EQ(body->FindHitVertex({-20.0f, -1.0f}, {20.0f, -1.0f}, hit), 0);
    EXPECT_NEAR(hit.X, 9.0f, Near);
    // Crosses just edge 1, from (0, 10) to (10, 0), where X = 5 gives Y = 5.
    EXPECT_EQ(body->FindHitVertex({5.0f, 20.0f}, {5.0f, 4.0f}, hit), 1);
    EXPECT_NEAR(hit.Y, 5.0f, Near);
    // Both ends lie inside the ring and no edge is crossed: -1 means no hit, even though the
    // segment is within the body.
    EXPECT_EQ(body->FindHitVertex({-1.0f, -1.0f}, {1.0f, 1.0f}, hit), -1);
}

// Lying wholly inside the other shape does not count, in either direction: a polygon within the
// ring and one around it both give false.
TEST(OverlapsPolygon, TouchesOnlyWhereAnEdgeCrossesTheOutline) {
    std::unique_ptr<TWobbix> body = RingBody(20, 30.0f, 100.0f, 100.0f);
    const std::vector<TMyPoint> crossing = {{90.0f, 50.0f}, {110.0f, 50.0f}, {110.0f, 100.0f}, {90.0f, 100.0f}};
    const std::vector<TMyPoint> inside = {{95.0f, 95.0f}, {105.0f, 95.0f}, {105.0f, 105.0f}, {95.0f, 105.0f}};
    const std::vector<TMyPoint> around = {{0.0f, 0.0f}, {200.0f, 0.0f}, {200.0f, 200.0f}, {0.0f, 200.0f}};
    const std::vector<TMyPoint> far = {{300.0f, 300.0f}, {310.0f, 300.0f}, {310.0f, 310.0f}};
    const std::vector<TMyPoint> stick = {{100.0f, 50.0f}, {100.0f, 150.0f}};
    const TMyRect nearRect{60.0f, 40.0f, 140.0f, 140.0f};
    // Lies clear of both the ring, which spans 70 to 130, and the crossing polygon, so it must
    // turn a true answer into false. Without a rectangle there is no such limit.
    const TMyRect farRect{200.0f, 200.0f, 210.0f, 210.0f};
    struct Case {
        const char* Name;
        const std::vector<TMyPoint>* Points;
        // How many of the points are used, which may be fewer than the vector holds: the single
        // point is the stick cut to 1, which leaves no segment to cross the outline.
        int32_t N;
        const TMyRect* Rect;
        bool Overlaps;
    };
    const Case cases[] = {
        {"crossing", &crossing, 4, nullptr, true},
        {"crossing, near rectangle", &crossing, 4, &nearRect, true},
        {"crossing, rectangle elsewhere", &crossing, 4, &farRect, false},
        {"inside the body", &inside, 4, nullptr, false},
        {"around the body", &around, 4, nullptr, false},
        {"far away", &far, 3, nullptr, false},
        {"a segment through the body", &stick, 2, nullptr, true},
        {"a single point", &stick, 1, nullptr, false},
        {"no points", nullptr, 4, nullptr, false},
    };
    for (const Case& c : cases) {
        // A case without points passes null together with a count of 4, so OverlapsPolygon has to
        // check the pointer before it trusts the count.
        const TMyPoint* points = c.Points != nullptr ? c.Points->data() : nullptr;
        EXPECT_EQ(body->OverlapsPolygon(points, c.N, c.Rect), c.Overlaps) << c.Name;
    }
}

} // namespace
} // namespace wx
