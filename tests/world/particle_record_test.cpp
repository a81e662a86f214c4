/*
 * Writes rain and drop-emitter records to bytes with the datagen writers, reads them back through
 * LoadFromStream and compares the resulting particle systems with the source records. The data
 * goes from a filled record through Bytes into an in-memory TMassFileStream, and from there into a
 * system made by a TParticleSystem_Manager. Emitter records also carry indexes, which are resolved
 * against the lists of an EmitterLevel during the read, while links between systems need a second
 * pass with LinkEmitterSystems. Further tests cut the bytes short and expect nothing to change, or
 * restart loaded systems and expect the running state to be derived from the stored values again.
 */
#include "world/particle_system.h"

#include "core/mass_file_stream.h"
#include "datagen/particle_writer.h"
#include "datagen/typed_writer.h"
#include "media/level_media.h"
#include "media/materials.h"
#include "world/boost.h"
#include "world/spline_obj.h"
#include "world/wind.h"
#include "world/wobbix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

using datagen::DropEmitterRecord;
using datagen::DropRecordEnd;
using datagen::ParticleSystemRecord;

// Supplies the material manager that particle systems reach through the level. Materials points at
// a member of the same object, so a copy would still refer to the manager of its source; use the
// level in place and keep it alive longer than the systems made with it.
struct TTestLevel final : TLevelMedia {
    TTestLevel() { Materials = &MaterialMan; }
    TMaterialMan MaterialMan;
};

// The level's lists as drop emitters refer to them: three spline objects, two boosts, two winds and two
// characters.
struct EmitterLevel {
    // The list sizes matter to the index tests: with three objects, index 4 is the first one past
    // the end of the 1-based object list, and with two boosts and two winds, index 2 is the first
    // past their 0-based lists.
    EmitterLevel() {
        for (int32_t i = 0; i < 3; ++i) {
            Objects.push_back(std::make_unique<TSplineObj>(nullptr));
        }
        for (int32_t i = 0; i < 2; ++i) {
            Boosts.Add();
            Winds.push_back(std::make_unique<TWind>(&Level));
            Bodies.push_back(std::make_unique<TWobbix>(nullptr, i + 1, 9999, 0.0f, 0.0f, nullptr));
            // Bodies owns the characters and this list borrows them. The pointers lead to
            // separately allocated objects, so they remain valid when Bodies grows in a later
            // round of the loop.
            Characters.push_back(Bodies.back().get());
        }
    }
    // The initialisers follow the member order of TDropsRecordLinks: objects, boosts, winds,
    // characters, then two links left null. Swapping lists here would make an index resolve
    // against the wrong one.
    TDropsRecordLinks Links() const { return {Objects, Boosts.Items, Winds, Characters, nullptr, nullptr}; }

    // Declared first because the winds and the particle manager are given its address. Members are
    // destroyed in reverse order, so the level is still there while both of them are torn down.
    TTestLevel Level;
    std::vector<std::unique_ptr<TSplineObj>> Objects;
    TBoosts Boosts;
    std::vector<std::unique_ptr<TWind>> Winds;
    std::vector<std::unique_ptr<TWobbix>> Bodies;
    std::vector<TWobbix*> Characters;
    // Last, so that its systems leave the objects and boosts above while they still exist.
    TParticleSystem_Manager Particles{&Level};
};

// A fresh writer is used for each call, so the result starts with the first byte of the record and
// ends with its last. That is what lets the tests compare the stream's position with its size to
// prove that the reader took exactly one record.
std::vector<uint8_t> Bytes(const ParticleSystemRecord& record) {
    datagen::TypedWriter writer;
    datagen::WriteParticleSystem(writer, record);
    return writer.Take();
}

std::vector<uint8_t> Bytes(const DropEmitterRecord& record) {
    datagen::TypedWriter writer;
    datagen::WriteDropEmitter(writer, record);
    return writer.Take();
}

// The count of 450 is above the 300 drops of the pools used below, so loading has to limit it. The
// other values differ from the defaults that the truncation test expects, such as a colour of
// 0xFFFFFFFF and a drift of 0, so a value that was not read shows up.
ParticleSystemRecord StormRain() {
    ParticleSystemRecord record;
    record.SpawnCount = 450;
    record.RainValues[0] = 1.25f;
    record.RainValues[1] = -7.5f;
    record.FadeStart = 500;
    record.FadeLength = 1000;
    record.Colour = 0x80C0D0E0u;
    // Any non-zero switch brings the material along, and the number itself is kept: the round trip
    // expects 3 in RainHasMaterial, not just true.
    record.MaterialSwitch = 3;
    record.Material = {2, 2, 7, 0, datagen::MaterialTagDirect3D};
    record.Drift = 0.35f;
    record.Slipperiness = 0.8f;
    record.SplashColour = 0xFF102030u;
    return record;
}

// A record with every block and every optional value, each field with its own value.
DropEmitterRecord FullDrops() {
    // End is not set here, so the record has its default form, which reaches through the tail.
    // Tests that want a shorter form set End on their copy. When adding a field, give it a value
    // that differs from its default, or the round trip cannot tell a read value from an untouched
    // one.
    DropEmitterRecord r;
    r.PositionX = 120.5f;
    r.PositionY = -40.25f;
    r.VelocityX = 3.0f;
    r.VelocityY = -9.5f;
    r.MinimumSize = 2.5f;
    r.MaximumSize = 11.0f;
    r.Spread = 0.75f;
    r.SpeedRange = 1.5f;
    r.StartColour = 0x11223344u;
    r.EndColour = 0x55667788u;
    r.WaterCoupling = 3;
    r.Interval = 7;
    r.IntervalRange = 13;
    // Needs more than one byte: a reader that narrowed it to eight bits would deliver 0x34, which
    // is 52, instead of 0x1234, which is 4660.
    r.Lives = 0x1234;
    r.ImpactFactor = 0.002f;
    r.TouchProbability = 0.4f;
    r.MinimumBounceSpeed = 1.0f;
    r.MaximumBounceSpeed = 25.0f;
    r.DissolveAmount = 0.1f;
    r.TextureName = "Effects\\spark.png";
    r.HasMaterial = true;
    r.Material = {2, 1, 4, 0, datagen::MaterialTagDirect3D};
    r.EnergyLoss = 0.45f;
    r.FadeOutStep = 9;
    r.Gravity = 0.01f;
    r.CarryFactor = 0.2f;
    r.DirectionTable = 4;
    r.RenderMode = 2;
    r.SizeX = 30.0f;
    r.SizeY = 15.0f;
    r.Drag = 0.97f;
    r.Burst = 25;
    r.ObjectIndex = 2;
    r.DrawPass = 1;
    r.ReservedSingle = 10.0f;
    r.FadeInStep = 6;
    r.EmissionMode = 5;
    r.RestartWhenShown = true;
    r.RestartWhenHidden = true;
    r.ScaleTable = 3;
    r.BounceFactor = 0.55f;
    r.CarrierWhenUnlit = true;
    r.ObjectWhenLit = true;
    r.RestartOnLightUp = true;
    r.RandomDirectionStart = true;
    r.Layer = 2;
    r.HasBoost = true;
    r.BoostIndex = 1;
    r.BounceSound = "Drops\\bounce.ogg";
    r.WaterSound = "Drops\\water.ogg";
    r.TouchSound = "Drops\\touch.ogg";
    r.NoCollision = true;
    // Set together with a stored wind factor so that the two disagree. The factor of 0.25 wins
    // while it is present; once HasWindFactor is cleared, this switch yields a factor of 1.
    r.PushedByWinds = true;
    r.RestartWithLevel = true;
    r.SizeChange = -0.5f;
    r.HasCycle = true;
    r.CycleOn = true;
    r.StartsOff = true;
    r.OnTime = 40;
    r.OnTimeRange = 5;
    r.OffTime = -1;
    r.OffTimeRange = 8;
    r.CycleSound = "Drops\\cycle.ogg";
    r.HasWind = true;
    r.WindIndex = 1;
    r.HasCharacter = true;
    r.CharacterIndex = 0;
    r.HasWindFactor = true;
    r.WindFactor = 0.25f;
    r.HasZone = true;
    r.ZoneLeft = -10.0f;
    r.ZoneTop = -20.0f;
    r.ZoneRight = 300.0f;
    r.ZoneBottom = 400.0f;
    r.RestartOnDeath = true;
    r.ZoneGusts = true;
    r.ZoneTarget = 17;
    r.Name = "fountain";
    r.OwnWindOnly = true;
    r.CarriedWindsPush = false;
    r.QuestName = "fill the well";
    r.NeedsAnimation = true;
    r.HasLinkedIndex = true;
    // Zero is a real index, the first system of the list. No link is expressed by -1, the value an
    // emitter keeps when its record ends before this field.
    r.LinkedIndex = 0;
    r.RateSwitch = 1;
    r.ReservedPair[0] = 4.0f;
    r.ReservedPair[1] = 5.0f;
    r.CullDistance = 900.0f;
    r.FirstOffTime = 12;
    r.HasSoundIds = true;
    r.BounceSoundId = 3;
    r.WaterSoundId = 4;
    r.TouchSoundId = 5;
    r.CycleSoundId = 6;
    // Byte 0xE9 is é in both Latin-1 and the Western Windows code page, but 0x80 is the euro sign
    // in the latter alone, so the second character tells the two conversions apart. The space
    // between them also ends the first hex escape, which would otherwise swallow any hex digits
    // that follow.
    r.Hint = "Caf\xE9 \x80";
    r.HintHoldTime = 250;
    r.HintColour = 0xFFEEDDCCu;
    r.ShowHint = true;
    r.HasTail = true;
    r.Damping = 0.9f;
    r.CarrierColour = true;
    r.NeedsPickupBlock = true;
    r.TeamColour = 2;
    r.AlwaysTicked = true;
    r.ZoneBounds = true;
    return r;
}

// What a failed read must leave alone.
struct DropsSnapshot {
    // Samples values from early and late parts of the record, the four linked things and one value
    // of the material. The system must have an emitter and a material, as both are dereferenced. A
    // field added to the reader is not covered by the truncation test until it is copied here too.
    explicit DropsSnapshot(const TParticleSystem& s)
        : X(s.Emiter->Position.X), Interval(s.Emiter->Interval), Lives(s.Emiter->Lives), Name(s.Name), Layer(s.Layer),
          Gravity(s.Gravity), LinkedIndex(s.Emiter->LinkedIndex), StartColour(s.Emiter->StartColour),
          Object(s.Emiter->Object), Boost(s.Emiter->Boost), Wind(s.Emiter->Wind), Character(s.Emiter->Character),
          SrcBlend(s.Material->SrcBlend) {}
    // Compares member by member. The links are compared by address, so it matters which object is
    // linked and not what state that object is in. A NaN in one of the floats would make a
    // snapshot differ from itself.
    bool operator==(const DropsSnapshot&) const = default;

    float X;
    int32_t Interval, Lives;
    std::string Name;
    int32_t Layer;
    float Gravity;
    int32_t LinkedIndex;
    uint32_t StartColour;
    const void* Object;
    const void* Boost;
    const void* Wind;
    const void* Character;
    int32_t SrcBlend;
};

// ---- Rain ----

TEST(RainRecordTest, ARoundTripKeepsEveryValueAndStartsTheScheduleFromNothing) {
    TTestLevel level;
    TParticleSystem_Manager particles(&level);
    TParticleSystem* rain = particles.CreateRain(300);
    const ParticleSystemRecord record = StormRain();
    TMassFileStream stream("level.map", Bytes(record));

    ASSERT_TRUE(rain->LoadFromStream(stream));

    EXPECT_EQ(stream.Position(), stream.Size());
    // The record asks for 450 drops; the pool holds 300, and more would only recycle drops.
    EXPECT_EQ(rain->SpawnCount, 300);
    EXPECT_EQ(rain->Capacity, 300);
    // The running schedule is set up by the load itself, without a restart. It grows from 0 to the
    // limited count of 300, not to the stored 450, and its start and length are taken from
    // FadeStart and FadeLength.
    EXPECT_EQ(rain->FadeFrom, 0);
    EXPECT_EQ(rain->FadeTo, 300);
    EXPECT_EQ(rain->RainValues[0], 1.25f);
    EXPECT_EQ(rain->RainValues[1], -7.5f);
    EXPECT_EQ(rain->FadeStart, 500);
    EXPECT_EQ(rain->FadeLength, 1000);
    EXPECT_EQ(rain->FadeStartTick, 500);
    EXPECT_EQ(rain->FadeTicks, 1000);
    EXPECT_EQ(rain->Colour, 0x80C0D0E0u);
    EXPECT_EQ(rain->RainHasMaterial, 3);
    EXPECT_EQ(rain->Material->SrcBlend, 2);
    EXPECT_EQ(rain->Material->DestBlend, 2);
    EXPECT_EQ(rain->Material->ColorOp, 7);
    EXPECT_EQ(rain->Material->Lighting, 0);
    EXPECT_EQ(rain->Drift, 0.35f);
    EXPECT_EQ(rain->Slipperiness, 0.8f);
    EXPECT_EQ(rain->SplashColour, 0xFF102030u);
}

TEST(RainRecordTest, WithoutMaterialTheParticleMaterialStaysAndNothingIsReadForIt) {
    TTestLevel level;
    TParticleSystem_Manager particles(&level);
    TParticleSystem* rain = particles.CreateRain(300);
    // A marker value that is not in the record, whose own blend is 2. If the reader applied a
    // material in spite of the switch being 0, the 9 would be lost.
    rain->Material->SrcBlend = 9;
    ParticleSystemRecord record = StormRain();
    record.MaterialSwitch = 0;
    TMassFileStream stream("level.map", Bytes(record));

    ASSERT_TRUE(rain->LoadFromStream(stream));
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(rain->Material->SrcBlend, 9);
    // Together with the fully consumed stream, the right splash colour shows that the reader
    // stayed aligned and did not take other bytes of the record for a material.
    EXPECT_EQ(rain->SplashColour, 0xFF102030u);
}

TEST(RainRecordTest, EveryTruncationFailsAndChangesNothing) {
    const std::vector<uint8_t> bytes = Bytes(StormRain());
    // Runs from the empty stream to one byte short of the record; the whole length is left out
    // because it loads. The reader may therefore not store values as it goes: with the last byte
    // gone, the spawn count and colour have long been read, yet they must still be at their
    // defaults. A new system for each length keeps one failed read from hiding the effect of
    // another.
    for (size_t length = 0; length < bytes.size(); ++length) {
        TTestLevel level;
        TParticleSystem_Manager particles(&level);
        TParticleSystem* rain = particles.CreateRain(300);
        TMassFileStream stream("level.map", std::vector<uint8_t>(bytes.begin(), bytes.begin() + length));
        EXPECT_FALSE(rain->LoadFromStream(stream)) << length;
        EXPECT_EQ(rain->SpawnCount, 0) << length;
        EXPECT_EQ(rain->FadeStart, 0) << length;
        EXPECT_EQ(rain->Colour, 0xFFFFFFFFu) << length;
        // Compared with a default-constructed TMaterial instead of a number, so the test still
        // holds if the default blend is changed.
        EXPECT_EQ(rain->Material->SrcBlend, TMaterial().SrcBlend) << length;
        EXPECT_EQ(rain->Drift, 0.0f) << length;
    }
}

TEST(RainRecordTest, ARestartSetsTheScheduleBackToNoDropsGrowingToTheCount) {
    TTestLevel level;
    TParticleSystem_Manager particles(&level);
    TParticleSystem* rain = particles.CreateRain(300);
    TMassFileStream stream("level.map", Bytes(StormRain()));
    ASSERT_TRUE(rain->LoadFromStream(stream));
    // The fields from here to HintId are set to values the restart must not keep. The expected
    // results then come from the loaded FadeStart, FadeLength and the limited count: a schedule
    // from 0 to 300 that starts at tick 500 and lasts 1000.
    rain->Clock = 777;
    rain->SetSpawnCount(1000);
    rain->FadeFrom = 40;
    rain->FadeStartTick = 9;
    rain->HintId = 3;

    particles.RestartAll(RestartByLevel);

    EXPECT_EQ(rain->SpawnCount, 300) << "a set count is limited to the maximum";
    EXPECT_EQ(rain->Clock, 0);
    EXPECT_EQ(rain->FadeFrom, 0);
    EXPECT_EQ(rain->FadeTo, 300);
    EXPECT_EQ(rain->FadeStartTick, 500);
    EXPECT_EQ(rain->FadeTicks, 1000);
    EXPECT_EQ(rain->HintId, 0);
}

// ---- Drop emitters ----

TEST(DropEmitterRecordTest, ARoundTripKeepsEveryValueAndLinksWhatTheRecordNames) {
    EmitterLevel world;
    TParticleSystem* system = world.Particles.CreateDrops(false);
    TParticleSystem_Emiter& e = *system->Emiter;
    TMassFileStream stream("level.map", Bytes(FullDrops()));

    ASSERT_TRUE(e.LoadFromStream(stream, world.Links()));
    EXPECT_EQ(stream.Position(), stream.Size());

    EXPECT_EQ(e.Position.X, 120.5f);
    EXPECT_EQ(e.Position.Y, -40.25f);
    EXPECT_EQ(e.Velocity.X, 3.0f);
    EXPECT_EQ(e.Velocity.Y, -9.5f);
    EXPECT_EQ(e.MinimumSize, 2.5f);
    EXPECT_EQ(e.MaximumSize, 11.0f);
    EXPECT_EQ(e.Spread, 0.75f);
    EXPECT_EQ(e.SpeedRange, 1.5f);
    EXPECT_EQ(e.StartColour, 0x11223344u);
    EXPECT_EQ(e.EndColour, 0x55667788u);
    // Derived during the load: the current colour begins at the start colour, and the deltas are
    // the end minus the start per channel. Each byte of 0x55667788 is 0x44 above its counterpart
    // in 0x11223344, for example 0x55 - 0x11 = 0x44.
    EXPECT_EQ(e.CurrentColour, 0x11223344u);
    EXPECT_EQ(e.RedDelta, 0x44);
    EXPECT_EQ(e.AlphaDelta, 0x44);
    EXPECT_EQ(e.WaterCoupling, 3);
    EXPECT_EQ(e.Interval, 7);
    EXPECT_EQ(e.IntervalRange, 13);
    EXPECT_EQ(e.Lives, 0x1234);
    EXPECT_EQ(e.ImpactFactor, 0.002f);
    EXPECT_EQ(e.TouchProbability, 0.4f);
    EXPECT_EQ(e.MinimumBounceSpeed, 1.0f);
    EXPECT_EQ(e.MaximumBounceSpeed, 25.0f);
    EXPECT_EQ(e.DissolveAmount, 0.1f);
    EXPECT_EQ(e.TextureName, "Effects\\spark.png");
    EXPECT_EQ(system->Texture, nullptr) << "no texture registry finds nothing";
    EXPECT_TRUE(e.HasMaterial);
    EXPECT_EQ(system->Material->SrcBlend, 2);
    EXPECT_EQ(system->Material->DestBlend, 1);
    EXPECT_EQ(system->Material->Lighting, 0);
    EXPECT_EQ(e.EnergyLoss, 0.45f);
    EXPECT_EQ(e.FadeOutStep, 9);
    EXPECT_EQ(system->Gravity, 0.01f);
    EXPECT_EQ(e.CarryFactor, 0.2f);
    EXPECT_EQ(e.DirectionTable, 4);
    EXPECT_EQ(e.RenderMode, 2);
    EXPECT_EQ(e.Size.X, 30.0f);
    EXPECT_EQ(e.Size.Y, 15.0f);
    EXPECT_EQ(e.Drag, 0.97f);
    EXPECT_EQ(e.Burst, 25);
    EXPECT_EQ(e.ObjectIndex, 2);
    EXPECT_EQ(e.DrawPass(), 1);
    EXPECT_EQ(e.ReservedSingle, 10.0f);
    EXPECT_EQ(e.FadeInStep, 6);
    EXPECT_EQ(e.EmissionMode, 5);
    EXPECT_TRUE(e.RestartWhenShown());
    EXPECT_TRUE(e.RestartWhenHidden());
    EXPECT_EQ(e.ScaleTable, 3);
    EXPECT_EQ(e.BounceFactor, 0.55f);
    // The record sets two of these four switches, one for the carrier and one for the object, with
    // opposite light conditions. Mixing up either the carrier with the object or lit with unlit
    // would flip an expectation.
    EXPECT_TRUE(e.CarrierWhenUnlit);
    EXPECT_FALSE(e.CarrierWhenLit);
    EXPECT_FALSE(e.ObjectWhenUnlit);
    EXPECT_TRUE(e.ObjectWhenLit);
    EXPECT_TRUE(e.RestartOnLightUp);
    EXPECT_TRUE(e.RandomDirectionStart);
    EXPECT_EQ(system->Layer, 2);
    EXPECT_EQ(system->BounceSound, "Drops\\bounce.ogg");
    EXPECT_EQ(system->WaterSound, "Drops\\water.ogg");
    EXPECT_EQ(system->TouchSound, "Drops\\touch.ogg");
    // Stored in the opposite sense: NoCollision is true in the record and arrives as Collide being
    // false.
    EXPECT_FALSE(e.Collide);
    EXPECT_TRUE(e.RestartWithLevel);
    EXPECT_EQ(e.SizeChange, -0.5f);
    EXPECT_TRUE(e.CycleOn);
    EXPECT_TRUE(e.StartsOff);
    EXPECT_EQ(e.OnTime, 40);
    EXPECT_EQ(e.OnTimeRange, 5);
    EXPECT_EQ(e.OffTime, -1);
    EXPECT_EQ(e.OffTimeRange, 8);
    EXPECT_EQ(system->CycleSound, "Drops\\cycle.ogg");
    EXPECT_EQ(system->WindFactor, 0.25f) << "the stored factor replaces the pushed-by-winds switch";
    EXPECT_EQ(system->Zone.Left, -10.0f);
    EXPECT_EQ(system->Zone.Top, -20.0f);
    EXPECT_EQ(system->Zone.Right, 300.0f);
    EXPECT_EQ(system->Zone.Bottom, 400.0f);
    EXPECT_TRUE(e.RestartOnDeath);
    EXPECT_TRUE(system->ZoneGusts);
    EXPECT_EQ(system->ZoneTarget, 17);
    EXPECT_EQ(system->Name, "fountain");
    EXPECT_TRUE(e.OwnWindOnly);
    EXPECT_FALSE(e.CarriedWindsPush);
    EXPECT_EQ(system->QuestName, "fill the well");
    EXPECT_TRUE(e.NeedsAnimation);
    EXPECT_EQ(e.LinkedIndex, 0);
    EXPECT_EQ(e.RateSwitch, 1);
    EXPECT_EQ(e.ReservedPair[0], 4.0f);
    EXPECT_EQ(e.ReservedPair[1], 5.0f);
    EXPECT_EQ(e.CullDistance, 900.0f);
    EXPECT_EQ(e.FirstOffTime, 12);
    EXPECT_EQ(system->BounceSoundId, 3);
    EXPECT_EQ(system->WaterSoundId, 4);
    EXPECT_EQ(system->TouchSoundId, 5);
    EXPECT_EQ(system->CycleSoundId, 6);
    EXPECT_EQ(system->HintText, u"Caf\u00E9 \u20AC") << "8-bit hints are in the Western code page";
    EXPECT_EQ(system->HintHoldTime, 250);
    EXPECT_EQ(system->HintColour, 0xFFEEDDCCu);
    EXPECT_TRUE(system->ShowHint);
    EXPECT_EQ(e.Damping, 0.9f);
    EXPECT_TRUE(e.CarrierColour);
    EXPECT_TRUE(e.NeedsPickupBlock);
    EXPECT_EQ(e.TeamColour, 2);
    EXPECT_TRUE(system->AdvanceEveryStep);
    EXPECT_TRUE(system->ZoneBounds);

    // 1-based object index; the others 0-based.
    EXPECT_EQ(e.Object, world.Objects[1].get());
    // A link is made on both sides: the object lists the emitter, and the boost below points back
    // to the system. This is why systems have to be gone before the objects and boosts they are
    // linked to.
    ASSERT_EQ(world.Objects[1]->Emitters.size(), 1u);
    EXPECT_EQ(e.Boost, world.Boosts.Items[1].get());
    EXPECT_EQ(world.Boosts.Items[1]->Emitter, system);
    EXPECT_EQ(e.Wind, world.Winds[1].get());
    EXPECT_EQ(e.Character, world.Characters[0]);
    EXPECT_EQ(e.LinkedSystem, nullptr) << "the level links systems once all are read";
}

// The forms are ordered by length, and each flag tells whether the form reaches the block that
// holds the fields checked with it. With AfterLinks, for example, Lives is 0x1234, Layer is 2 and
// the object is linked, but the bounce sound is empty and the wind null. Reading such a short
// record is a success, unlike reading a truncated one.
TEST(DropEmitterRecordTest, ARecordEndsAfterAnyBlockWithTheLaterFieldsAtTheirDefaults) {
    struct Case {
        DropRecordEnd End;
        bool LivesRead, LayerRead, SoundsRead, NameRead;
    };
    const Case cases[] = {
        {DropRecordEnd::AfterBase, false, false, false, false}, {DropRecordEnd::AfterSizes, true, false, false, false},
        {DropRecordEnd::AfterLinks, true, true, false, false},  {DropRecordEnd::AfterZone, true, true, true, false},
        {DropRecordEnd::AfterQuest, true, true, true, true},
    };
    for (const Case& c : cases) {
        EmitterLevel world;
        TParticleSystem* system = world.Particles.CreateDrops(false);
        TParticleSystem_Emiter& e = *system->Emiter;
        DropEmitterRecord record = FullDrops();
        record.End = c.End;
        // Followed by a value of the next record, which must not be swallowed.
        datagen::TypedWriter writer;
        datagen::WriteDropEmitter(writer, record);
        writer.Int32(0x5EA15EA1);
        TMassFileStream stream("level.map", writer.Take());

        ASSERT_TRUE(e.LoadFromStream(stream, world.Links())) << static_cast<int>(c.End);
        EXPECT_EQ(stream.ReadIntegerValue(), 0x5EA15EA1) << static_cast<int>(c.End);
        EXPECT_EQ(e.Position.X, 120.5f);
        EXPECT_EQ(e.Interval, 7);
        // Two lives is what an emitter has when its record stops before that field.
        EXPECT_EQ(e.Lives, c.LivesRead ? 0x1234 : 2) << static_cast<int>(c.End);
        EXPECT_EQ(system->Layer, c.LayerRead ? 2 : 0) << static_cast<int>(c.End);
        EXPECT_EQ(e.Object != nullptr, c.LayerRead) << static_cast<int>(c.End);
        EXPECT_EQ(system->BounceSound.empty(), !c.SoundsRead) << static_cast<int>(c.End);
        EXPECT_EQ(e.Wind != nullptr, c.SoundsRead) << static_cast<int>(c.End);
        EXPECT_EQ(system->Name.empty(), !c.NameRead) << static_cast<int>(c.End);
        EXPECT_EQ(e.LinkedIndex, c.NameRead ? 0 : -1) << static_cast<int>(c.End);
        // Even the longest form listed here, AfterQuest, ends before the cull distance and the
        // always-ticked switch, so both stay at their defaults in all five cases although the
        // record struct has values for them.
        EXPECT_EQ(e.CullDistance, 0.0f) << static_cast<int>(c.End);
        EXPECT_FALSE(system->AdvanceEveryStep) << static_cast<int>(c.End);
    }
}

// Each case alters one thing in the full record and checks what the reader makes of it. The
// lambdas capture nothing, which is what allows them to be stored as plain function pointers.
TEST(DropEmitterRecordTest, OddStoredValuesReadAsTheRecordDefines) {
    struct Case {
        const char* What;
        void (*Change)(DropEmitterRecord&);
        bool (*Holds)(const TParticleSystem&);
    };
    // The size change cases fix the limit: -10000 is still accepted and 20000 is not. NaN needs
    // care, because comparisons such as x > 10000 are false for it; a check that looks for values
    // outside the range would let it through, while one that demands a value inside the range
    // rejects it.
    const Case cases[] = {
        {"drag 0 reads as 1", [](DropEmitterRecord& r) { r.Drag = 0.0f; },
         [](const TParticleSystem& s) { return s.Emiter->Drag == 1.0f; }},
        {"a size change beyond 10000 reads as 0", [](DropEmitterRecord& r) { r.SizeChange = 20000.0f; },
         [](const TParticleSystem& s) { return s.Emiter->SizeChange == 0.0f; }},
        {"a size change of -10000 stays", [](DropEmitterRecord& r) { r.SizeChange = -10000.0f; },
         [](const TParticleSystem& s) { return s.Emiter->SizeChange == -10000.0f; }},
        {"a size change that is no number reads as 0",
         [](DropEmitterRecord& r) { r.SizeChange = std::numeric_limits<float>::quiet_NaN(); },
         [](const TParticleSystem& s) { return s.Emiter->SizeChange == 0.0f; }},
        {"without its marker the bounce factor is 0.3", [](DropEmitterRecord& r) { r.HasBounceFactor = false; },
         [](const TParticleSystem& s) { return s.Emiter->BounceFactor == 0.3f; }},
        {"without a stored wind factor the switch decides", [](DropEmitterRecord& r) { r.HasWindFactor = false; },
         [](const TParticleSystem& s) { return s.WindFactor == 1.0f; }},
        {"the wide hint replaces the 8-bit one",
         [](DropEmitterRecord& r) {
             // The 8-bit hint stays in the record next to the wide one, so this case shows which
             // of the two wins. The text has letters that the Western code page cannot express.
             r.HasWideHint = true;
             r.WideHint = u"\u017Elut\u00FD k\u016F\u0148";
         },
         [](const TParticleSystem& s) { return s.HintText == u"\u017Elut\u00FD k\u016F\u0148"; }},
        {"an empty 8-bit hint has no hold time, colour or switch",
         [](DropEmitterRecord& r) {
             r.Hint.clear();
             // Set in the record struct to show that it does not arrive: without hint text, the
             // system's hold time is 0 and not 99.
             r.HintHoldTime = 99;
         },
         [](const TParticleSystem& s) { return s.HintText.empty() && s.HintHoldTime == 0 && !s.ShowHint; }},
        {"a tail of another version has no damping",
         [](DropEmitterRecord& r) {
             // The damping alone depends on this version: it falls back to 1 instead of the given
             // 0.5, while the team colour of the same tail is still read as 2.
             r.TailVersion = 7;
             r.Damping = 0.5f;
         },
         [](const TParticleSystem& s) { return s.Emiter->Damping == 1.0f && s.Emiter->TeamColour == 2; }},
        {"without sound ids none is set", [](DropEmitterRecord& r) { r.HasSoundIds = false; },
         [](const TParticleSystem& s) { return s.BounceSoundId == 0 && s.CycleSoundId == 0; }},
    };
    for (const Case& c : cases) {
        EmitterLevel world;
        TParticleSystem* system = world.Particles.CreateDrops(false);
        DropEmitterRecord record = FullDrops();
        c.Change(record);
        TMassFileStream stream("level.map", Bytes(record));
        ASSERT_TRUE(system->Emiter->LoadFromStream(stream, world.Links())) << c.What;
        // Replaced or rejected values must still be consumed. A reader that skipped the bytes of a
        // bad value would lose its place in everything after it.
        EXPECT_EQ(stream.Position(), stream.Size()) << c.What;
        EXPECT_TRUE(c.Holds(*system)) << c.What;
    }
}

// A full record cut where a shorter form would end must fail too, although the shorter form itself
// loads. The forms are therefore not plain prefixes of one another, and running out of bytes may
// not be taken for the end of a record.
TEST(DropEmitterRecordTest, EveryTruncationOfEveryRecordFormFailsAndChangesNothing) {
    for (DropRecordEnd end : {DropRecordEnd::AfterBase, DropRecordEnd::AfterSizes, DropRecordEnd::AfterLinks,
                              DropRecordEnd::AfterZone, DropRecordEnd::AfterQuest, DropRecordEnd::Full}) {
        DropEmitterRecord record = FullDrops();
        record.End = end;
        const std::vector<uint8_t> bytes = Bytes(record);
        EmitterLevel world;
        for (size_t length = 0; length < bytes.size(); ++length) {
            TParticleSystem* system = world.Particles.CreateDrops(false);
            // A name that is neither the default nor the record's own, so both a reset to empty
            // and an early store of "fountain" would be noticed by the snapshot.
            system->Name = "kept";
            const DropsSnapshot before(*system);
            TMassFileStream stream("level.map", std::vector<uint8_t>(bytes.begin(), bytes.begin() + length));
            EXPECT_FALSE(system->Emiter->LoadFromStream(stream, world.Links()))
                << static_cast<int>(end) << " " << length;
            EXPECT_TRUE(DropsSnapshot(*system) == before) << static_cast<int>(end) << " " << length;
            // The snapshot covers the emitter's side of a link; this covers the other side. A
            // failed read may not leave the object listing an emitter that does not refer to it.
            EXPECT_TRUE(world.Objects[1]->Emitters.empty());
            // The world is shared by all lengths of one form, so the system is taken out before
            // the next one is made; otherwise one would pile up for each byte of the record.
            world.Particles.Remove(system);
        }
    }
}

// An index that hits nothing is not an error: the record still loads and the link stays null. The
// largest int32_t also guards the bounds check itself, since adding to it before comparing would
// overflow.
TEST(DropEmitterRecordTest, IndexesOutsideTheLevelsListsLinkNothing) {
    struct Case {
        const char* What;
        int32_t Object, Boost, Wind;
    };
    const Case cases[] = {
        {"object 0 is none", 0, -1, -1},
        {"object past the list", 4, 2, 2},
        {"negative indexes", -3, -1, -1},
        {"far outside", 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        EmitterLevel world;
        TParticleSystem* system = world.Particles.CreateDrops(false);
        DropEmitterRecord record = FullDrops();
        record.ObjectIndex = c.Object;
        record.BoostIndex = c.Boost;
        record.WindIndex = c.Wind;
        TMassFileStream stream("level.map", Bytes(record));
        ASSERT_TRUE(system->Emiter->LoadFromStream(stream, world.Links())) << c.What;
        EXPECT_EQ(system->Emiter->Object, nullptr) << c.What;
        EXPECT_EQ(system->Emiter->Boost, nullptr) << c.What;
        EXPECT_EQ(system->Emiter->Wind, nullptr) << c.What;
        // No boost may point back to the system either, which would happen if a bad index were
        // bent to a valid entry.
        for (const auto& boost : world.Boosts.Items) {
            EXPECT_EQ(boost->Emitter, nullptr) << c.What;
        }
    }
}

// Unlike the other indexes, this one is forced to the nearest valid entry. With two characters the
// valid range is 0 to 1, so -5 becomes 0 and 9 becomes 1.
TEST(DropEmitterRecordTest, TheCharacterIndexIsClampedIntoTheRoster) {
    struct Case {
        int32_t Index;
        int32_t Expected;
    };
    for (const Case c : {Case{-5, 0}, Case{1, 1}, Case{9, 1}}) {
        EmitterLevel world;
        TParticleSystem* system = world.Particles.CreateDrops(false);
        DropEmitterRecord record = FullDrops();
        record.CharacterIndex = c.Index;
        TMassFileStream stream("level.map", Bytes(record));
        ASSERT_TRUE(system->Emiter->LoadFromStream(stream, world.Links()));
        EXPECT_EQ(system->Emiter->Character, world.Characters[static_cast<size_t>(c.Expected)]) << c.Index;
    }

    EmitterLevel world;
    TParticleSystem* system = world.Particles.CreateDrops(false);
    TDropsRecordLinks links = world.Links();
    // With no entries there is no valid index to clamp to, as the highest would be -1, so the
    // empty list has to be handled before the clamp.
    links.Characters = {};
    TMassFileStream stream("level.map", Bytes(FullDrops()));
    ASSERT_TRUE(system->Emiter->LoadFromStream(stream, links));
    EXPECT_EQ(system->Emiter->Character, nullptr) << "an empty roster links nobody";
}

TEST(DropEmitterRecordTest, OnlyLinkedIndexesInsideTheListLinkASystem) {
    TTestLevel level;
    TParticleSystem_Manager particles(&level);
    std::vector<TParticleSystem*> list;
    for (int32_t i = 0; i < 4; ++i) {
        list.push_back(particles.CreateDrops(false));
    }
    // Refers to a system further down the list, which is why linking waits until the whole list
    // exists. The next entry's 4 is the first index outside a list of four.
    list[0]->Emiter->LinkedIndex = 2;
    list[1]->Emiter->LinkedIndex = 4;
    list[2]->Emiter->LinkedIndex = 2;
    list[3]->Emiter->LinkedIndex = -1;
    TParticleSystem* stranger = particles.CreateDrops(false);
    // Sets a link by hand to a system that is not in the list, so that it can be told whether an
    // index of -1 clears a link or leaves it.
    list[3]->Emiter->SetLinkedSystem(stranger);

    LinkEmitterSystems(list);

    EXPECT_EQ(list[0]->Emiter->LinkedSystem, list[2]);
    EXPECT_EQ(list[1]->Emiter->LinkedSystem, nullptr);
    EXPECT_EQ(list[2]->Emiter->LinkedSystem, list[2]) << "a system may follow its own particles";
    EXPECT_EQ(list[3]->Emiter->LinkedSystem, stranger) << "no index leaves the link alone";
}

TEST(DropEmitterRecordTest, AResetTakesUpTheRateSwitchAndTheCollisionSetting) {
    EmitterLevel world;
    TParticleSystem* system = world.Particles.CreateDrops(false);
    TParticleSystem_Emiter& e = *system->Emiter;
    TMassFileStream stream("level.map", Bytes(FullDrops()));
    ASSERT_TRUE(e.LoadFromStream(stream, world.Links()));
    // Set against the values expected after the restart. Collision goes back to the loaded
    // setting, which is off, and the emission time, cycle length and clock return to 0.
    e.CollideNow = true;
    e.NextEmission = 55;
    e.CycleLength = 40;
    system->Clock = 90;

    world.Particles.RestartAll(RestartByLevel);

    EXPECT_EQ(system->Clock, 0);
    // The load itself kept the stored 7 and 13, as the round trip shows. It is the restart that
    // acts on the rate switch and turns both into 0, so code that runs between the two still sees
    // the stored interval.
    EXPECT_EQ(e.Interval, 0);
    EXPECT_EQ(e.IntervalRange, 0);
    EXPECT_FALSE(e.CollideNow);
    EXPECT_FALSE(e.On) << "the record starts the cycle off";
    EXPECT_EQ(e.NextEmission, 0);
    EXPECT_EQ(e.CycleLength, 0);
}

} // namespace
} // namespace wx
