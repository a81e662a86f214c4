// The winds' stage of the play step in a level read from its file: the winds push the characters in
// them, passive winds leave them alone, and a carried wind makes a body slide for the step it pushed in.

#include "level/level.h"

#include "core/declars.h"
#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "datagen/character_writer.h"
#include "datagen/level_writer.h"
#include "datagen/particle_writer.h"
#include "datagen/typed_writer.h"
#include "datagen/wind_writer.h"
#include "level/game_settings.h"
#include "support/character_scene.h"
#include "world/particle_system.h"
#include "world/wind.h"
#include "world/wobbix.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace wx {
namespace {

// The demo floor's top.
constexpr float FloorTop = 900.0f;
constexpr float BodyX = 600.0f;
constexpr float BodyRadius = 30.0f;

class LevelWindTest : public testing::Test {
protected:
    void SetUp() override { ResetGlobals(); }
    void TearDown() override {
        Level.reset();
        ResetGlobals();
    }

    static void ResetGlobals() {
        CurrentLevel = nullptr;
        CurrentLevelMedia = nullptr;
        MatchSettings = nullptr;
        LobbySettings = nullptr;
        MassFile = nullptr;
    }

    // The demo floor with one character standing on it and the given wind, read as a level file; the
    // character is shaped as a round body resting on the floor.
    void Load(const std::optional<datagen::WindRecord>& wind, bool emitter = false) {
        datagen::LevelFile file = datagen::DemoStyleLevel("Wind", 0);
        if (emitter) {
            // A placed emitter whose particles the winds may blow.
            datagen::DropEmitterRecord record;
            record.PushedByWinds = true;
            datagen::TypedWriter bytes;
            datagen::WriteDropEmitter(bytes, record);
            file.DropEmitters.push_back(bytes.Take());
        }
        if (wind) {
            datagen::TypedWriter bytes;
            datagen::WriteWind(bytes, *wind);
            file.Winds.push_back(bytes.Take());
        }
        file.Characters = datagen::OneParticipantSection(BodyX, FloorTop - BodyRadius - 2.0f);
        Level = std::make_unique<TLevel>();
        TMassFileStream stream("Levels\\Wind.map", datagen::WriteLevelFile(file));
        Level->ReadLevel(stream);
        ASSERT_FALSE(Level->Characters.empty());
        ASSERT_EQ(Level->Winds.size(), wind ? 1u : 0u);
        test::ShapeRoundBody(Body(), 16, BodyRadius, BodyX, FloorTop - BodyRadius - 2.0f);
    }

    TWobbix& Body() { return *Level->FirstCharacter(); }

    // The character's centre after the steps.
    float CentreXAfter(int32_t steps) {
        for (int32_t i = 0; i < steps; ++i) {
            Level->PlayStep();
        }
        return Body().CenterX;
    }

    // A fan blowing to the right along the floor, over the character.
    static datagen::WindRecord FloorFan() {
        datagen::WindRecord wind;
        wind.StartX = BodyX - 200.0f;
        wind.StartY = FloorTop - BodyRadius;
        wind.EndX = BodyX + 400.0f;
        wind.EndY = FloorTop - BodyRadius;
        wind.Width = 1.0f;
        wind.Strength = 40.0f;
        return wind;
    }

    std::unique_ptr<TLevel> Level;
};

TEST_F(LevelWindTest, AFanPushesACharacterStandingInItAndAPassiveOneDoesNot) {
    constexpr int32_t steps = 120;
    Load(std::nullopt);
    const float calm = CentreXAfter(steps);
    // It stands on the floor.
    ASSERT_NEAR(calm, BodyX, 5.0f);
    ASSERT_NEAR(Body().CenterY, FloorTop - BodyRadius, 5.0f);

    Load(FloorFan());
    EXPECT_GT(CentreXAfter(steps), calm + 20.0f);
    EXPECT_TRUE(Body().InWind);

    // A wind for the particles only: the character stands exactly as without it.
    datagen::WindRecord particlesOnly = FloorFan();
    particlesOnly.PushesParticles = true;
    particlesOnly.Passive = true;
    Load(particlesOnly);
    EXPECT_EQ(CentreXAfter(steps), calm);
    EXPECT_FALSE(Body().InWind);
}

TEST_F(LevelWindTest, ACarriedWindMakesTheBodySlideOnlyInTheStepsItPushes) {
    datagen::WindRecord carried;
    carried.StartX = BodyX;
    carried.StartY = FloorTop - 200.0f;
    carried.EndX = BodyX;
    carried.EndY = FloorTop + 100.0f;
    carried.Circular = true;
    carried.Strength = 5.0f;
    carried.FollowsCarrier = true;
    Load(carried);
    Level->PlayStep();
    EXPECT_TRUE(Body().ForceSlide);
    Level->PlayStep();
    EXPECT_TRUE(Body().ForceSlide);
    Level->Winds[0]->On = false;
    Level->PlayStep();
    EXPECT_FALSE(Body().ForceSlide);
    EXPECT_FALSE(Body().InWind);
}

TEST_F(LevelWindTest, ARestartPutsAMovedWindBackAndSwitchesItAsItStarts) {
    datagen::WindRecord wind = FloorFan();
    wind.OffAtReset = true;
    Load(wind);
    TWind& fan = *Level->Winds[0];
    EXPECT_FALSE(fan.On);
    fan.On = true;
    fan.MoveBy(300.0f, 0.0f);
    Level->Restart(false, false);
    EXPECT_FALSE(fan.On);
    EXPECT_FLOAT_EQ(fan.Start.X, BodyX - 200.0f);
}

TEST_F(LevelWindTest, WindsBlowThePlacedEmittersOnEveryOtherStepAsTheEmitterAllows) {
    struct TCase {
        const char* Name;
        bool PushesParticles;
        bool FollowsCarrier;
        bool OwnWindOnly;
        bool OwnWind;
        bool CarriedWindsPush;
        bool ZoneGusts;
        bool InZone;
        bool Pushed;
    };
    const TCase cases[] = {
        {"a wind for particles", true, false, false, false, true, false, false, true},
        {"a wind for characters only", false, false, false, false, true, false, false, false},
        {"another wind than the emitter's own", true, false, true, false, true, false, false, false},
        {"the emitter's own wind", true, false, true, true, true, false, false, true},
        {"a carried wind where only the own wind may blow", true, true, true, false, true, false, false, true},
        {"a carried wind the emitter refuses", true, true, false, false, false, false, false, false},
        {"a carried wind in gusts outside the zone", true, true, false, false, true, true, false, true},
        {"a carried wind in gusts spares the zone", true, true, false, false, true, true, true, false},
        {"a free wind blows the zone too", true, false, false, false, true, true, true, true},
    };
    for (const TCase& c : cases) {
        datagen::WindRecord wind = FloorFan();
        wind.PushesParticles = c.PushesParticles;
        wind.FollowsCarrier = c.FollowsCarrier;
        // Far above the character, so that a carried wind does not follow anybody but blows in place.
        wind.StartY = 100.0f;
        wind.EndY = 100.0f;
        Load(wind, true);
        ASSERT_EQ(Level->ParticleSystems.size(), 1u) << c.Name;
        TParticleSystem& system = *Level->ParticleSystems[0];
        ASSERT_EQ(system.WindFactor, 1.0f) << c.Name;
        system.Emiter->OwnWindOnly = c.OwnWindOnly;
        system.Emiter->Wind = c.OwnWind ? Level->Winds[0].get() : nullptr;
        system.Emiter->CarriedWindsPush = c.CarriedWindsPush;
        system.ZoneGusts = c.ZoneGusts;
        system.Zone = c.InZone ? TMyRect{BodyX - 50.0f, 50.0f, BodyX + 50.0f, 150.0f} : TMyRect{0.0f, 0.0f, 1.0f, 1.0f};
        TParticle particle;
        particle.Position = {BodyX, 100.0f};
        system.LiveHead = &particle;
        system.LiveCount = 1;
        // The step after a restart has the parity 1, the next one 0.
        Level->PlayStep();
        const float first = particle.Velocity.X;
        Level->PlayStep();
        EXPECT_EQ(first > 0.0f, c.Pushed) << c.Name;
        EXPECT_EQ(particle.Velocity.X, first) << c.Name;
        system.LiveHead = nullptr;
        system.LiveCount = 0;
    }
}

} // namespace
} // namespace wx
