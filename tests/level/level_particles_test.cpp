// The particle systems in a level read from its file and played by the level's own step: rain that falls
// and splashes on the floor, a placed emitter, drops that give their boost to the first character, the
// sparks and sprays the characters make, and frames drawn between the steps that leave the world alone.

#include "level/level.h"

#include "core/declars.h"
#include "core/mass_file_stream.h"
#include "datagen/character_writer.h"
#include "datagen/level_writer.h"
#include "datagen/particle_writer.h"
#include "datagen/typed_writer.h"
#include "level/world_hash.h"
#include "media/mdx.h"
#include "media/mesh.h"
#include "media/picture.h"
#include "media/tex_lib.h"
#include "platform/gfx.h"
#include "support/character_scene.h"
#include "world/boost.h"
#include "world/particle_system.h"
#include "world/wob_figure.h"
#include "world/wobbix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace wx {
namespace {

// The demo floor's top.
constexpr float FloorTop = 900.0f;
constexpr float BodyX = 600.0f;
constexpr float BodyRadius = 30.0f;

std::unique_ptr<TPicture> WhiteSquare() {
    auto picture = std::make_unique<TPicture>();
    picture->Width = 8;
    picture->Height = 8;
    picture->BytesPerPixel = 4;
    picture->Pixels.assign(8 * 8 * 4, 255);
    picture->UncroppedWidth = 8;
    picture->UncroppedHeight = 8;
    return picture;
}

class LevelParticlesTest : public testing::Test {
protected:
    void SetUp() override { ResetGlobals(); }
    void TearDown() override {
        Level.reset();
        ResetGlobals();
        TexLib = nullptr;
        Textures.reset();
        MDX.SetDevice(nullptr);
    }

    // A recording renderer and a registry whose drop, rain and body textures are white squares in memory.
    void UseTextures() {
        auto device = std::make_unique<RecordingDevice>();
        MDX.SetDevice(std::move(device));
        ASSERT_EQ(MDX.CreateDevice(64, 64, nullptr), MdxOk);
        Textures = std::make_unique<TTexLib>(MDX, "/nonexistent-data-root");
        TexLib = Textures.get();
        for (const char* name : {"Effects\\RainDrop.png", "Levels\\kvapka.png", "Body.png"}) {
            TMyTexture* texture = Textures->GetItem(Textures->Register(name));
            texture->Picture = WhiteSquare();
            texture->PictureLoaded = true;
        }
    }

    static void ResetGlobals() {
        CurrentLevel = nullptr;
        CurrentLevelMedia = nullptr;
        MatchSettings = nullptr;
        LobbySettings = nullptr;
    }

    // The demo floor with one character resting on it, the rain of the record and the emitters.
    void Load(const datagen::ParticleSystemRecord& rain, const std::vector<datagen::DropEmitterRecord>& emitters) {
        datagen::LevelFile file = datagen::DemoStyleLevel("Rain", 0);
        for (const datagen::DropEmitterRecord& record : emitters) {
            datagen::TypedWriter bytes;
            datagen::WriteDropEmitter(bytes, record);
            file.DropEmitters.push_back(bytes.Take());
        }
        datagen::TypedWriter rainBytes;
        datagen::WriteParticleSystem(rainBytes, rain);
        file.Rain = rainBytes.Take();
        file.Characters = datagen::OneParticipantSection(BodyX, FloorTop - BodyRadius - 2.0f);
        Level = std::make_unique<TLevel>();
        TMassFileStream stream("Levels\\Rain.map", datagen::WriteLevelFile(file));
        Level->ReadLevel(stream);
        ASSERT_FALSE(Level->Characters.empty());
        ASSERT_EQ(Level->ParticleSystems.size(), emitters.size());
        test::ShapeRoundBody(Body(), 16, BodyRadius, BodyX, FloorTop - BodyRadius - 2.0f);
        // The fan the render mesh is cut into, which drops are tested against.
        Body().Figure->BuildFanTriangles();
    }

    TWobbix& Body() { return *Level->FirstCharacter(); }

    std::unique_ptr<TTexLib> Textures;
    std::unique_ptr<TLevel> Level;
};

// Every particle of every system, in list order, with its clock.
uint64_t ParticleHash(const TLevel& level) {
    TStateHash hash;
    for (const auto& system : level.ParticleManager->Systems) {
        hash.AddInt(system->Clock);
        hash.AddInt(system->LiveCount);
        hash.AddInt(system->Serial);
        for (const TParticle* p = system->LiveHead; p != nullptr; p = p->Next) {
            hash.AddFloat(p->Position.X);
            hash.AddFloat(p->Position.Y);
            hash.AddFloat(p->Velocity.X);
            hash.AddFloat(p->Velocity.Y);
            hash.AddInt(p->Lives);
            hash.AddInt(static_cast<int32_t>(p->Colour));
        }
    }
    return hash.Value();
}

datagen::ParticleSystemRecord Shower() {
    datagen::ParticleSystemRecord rain;
    rain.SpawnCount = 150;
    rain.SplashColour = 0xFF8090A0u;
    return rain;
}

// A fountain over the character that bounces its drops off the floor.
datagen::DropEmitterRecord Fountain() {
    datagen::DropEmitterRecord record;
    record.PositionX = BodyX - 200.0f;
    record.PositionY = FloorTop - 300.0f;
    record.SizeX = 400.0f;
    record.SizeY = 50.0f;
    record.EmissionMode = 7;
    record.VelocityY = 2.0f;
    record.Interval = 2;
    record.IntervalRange = 3;
    record.Lives = 3;
    return record;
}

TEST_F(LevelParticlesTest, FramesDrawnBetweenTheStepsLeaveEveryParticleWhereTheStepPutIt) {
    constexpr int32_t steps = 300;
    UseTextures();

    const auto run = [&](bool drawFrames, int32_t& drawn) {
        Load(Shower(), {Fountain()});
        Level->Restart(false, false);
        drawn = 0;
        for (int32_t step = 0; step < steps; ++step) {
            Level->PlayStep();
            if (drawFrames) {
                Level->RenderFrame(false);
                drawn += Level->RenderOwnParticleSystems() + Level->ParticleSystems[0]->Render(nullptr);
            }
        }
        // The rain fell and splashed on the floor, and the fountain's drops are about.
        EXPECT_GT(Level->Rain->LiveCount, 0);
        EXPECT_GT(Level->EffectParticles->Serial, 0);
        EXPECT_GT(Level->ParticleSystems[0]->LiveCount, 0);
        return std::pair{WorldHash(*Level), ParticleHash(*Level)};
    };
    int32_t drawnPlain = 0;
    int32_t drawnFrames = 0;
    const auto plain = run(false, drawnPlain);
    const auto framed = run(true, drawnFrames);
    EXPECT_GT(drawnFrames, 0);
    EXPECT_EQ(framed.first, plain.first);
    EXPECT_EQ(framed.second, plain.second);
}

TEST_F(LevelParticlesTest, DropsThatReachTheFirstCharacterGiveItTheEmittersBoostAndGo) {
    // Drops that stay where they start, at the character's centre.
    datagen::DropEmitterRecord record;
    record.EmissionMode = 2;
    record.Interval = 5;
    record.IntervalRange = 1;
    UseTextures();
    Load({}, {record});
    TBoost* diamond = Level->Boosts->Add();
    diamond->BoostKind = BoostKindDiamond;
    diamond->Points = 10;
    TParticleSystem& drops = *Level->ParticleSystems[0];
    drops.Emiter->SetBoost(diamond);
    Level->Restart(false, false);
    // The restart puts the character on the level's start point. Its mesh, which drops are tested against,
    // is built over its texture.
    Body().Texture = Textures->GetTexture("Body.png");
    drops.Emiter->Position = {Body().CenterX, Body().CenterY};

    // A drop far from the character stays.
    TParticle* far = drops.Allocate();
    far->Position = {BodyX + 500.0f, FloorTop - 400.0f};
    const int32_t scoreBefore = Body().Score;
    for (int32_t step = 0; step < 40; ++step) {
        Level->PlayStep();
    }
    EXPECT_EQ(diamond->Taker, &Body());
    EXPECT_GT(Body().Score, scoreBefore);
    // Every drop made at the centre was taken in the step it appeared; only the far one is left.
    EXPECT_GT(drops.Serial, 3);
    EXPECT_EQ(drops.LiveCount, 1);
}

TEST_F(LevelParticlesTest, SparksGoIntoTheDustAndSpraysIntoTheSplashesWithTheirSettings) {
    datagen::ParticleSystemRecord rain;
    rain.Colour = 0xC0A0B0D0u;
    Load(rain, {});
    TWobbixWorld& world = Level->World;
    world.SpawnSpark(10.0f, 20.0f, 1.0f, -2.0f, 5.0f);
    world.SpawnRainSpray(30.0f, 40.0f, -1.0f, -3.0f);

    const TParticle* spark = Level->DustParticles->LiveHead;
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->Position.X, 10.0f);
    EXPECT_EQ(spark->Velocity.Y, -2.0f);
    EXPECT_EQ(spark->Size, 5.0f);
    EXPECT_EQ(spark->Colour, PackColor(128, 128, 128, 128));
    EXPECT_EQ(spark->FadeOutStep, 5);
    EXPECT_EQ(spark->NoTouchTicks, 120);
    EXPECT_EQ(spark->Lives, 2);
    EXPECT_FALSE(spark->Touchable);

    const TParticle* spray = Level->EffectParticles->LiveHead;
    ASSERT_NE(spray, nullptr);
    EXPECT_EQ(spray->Position.Y, 40.0f);
    EXPECT_EQ(spray->Size, 7.0f);
    EXPECT_EQ(spray->Colour, 0xC0A0B0D0u);
    EXPECT_EQ(spray->Lives, 2);
}

} // namespace
} // namespace wx
