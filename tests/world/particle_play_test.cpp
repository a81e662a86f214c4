// The particle systems at run time: the pool, the manager's alternate-step tick, the path tables, the rain's
// count schedule and the drops' bounces off the level's edges.

#include "world/particle_system.h"

#include "core/declars.h"
#include "media/level_media.h"
#include "support/collision_edge_builder.h"
#include "world/fragments.h"
#include "world/particle_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

namespace wx {
namespace {

// A level with one floor at y = 100 and a ceiling at y = 0, from x = 0 to 1000.
struct BoxHost final : TParticleHost {
    BoxHost() : Grid_(nullptr) {
        Edges.push_back(test::MakeEdge({0.0f, 100.0f}, {1000.0f, 100.0f}));
        Edges.push_back(test::MakeEdge({1000.0f, 0.0f}, {0.0f, 0.0f}));
        for (TCollisionEdge& edge : Edges) {
            edge.Angle = std::atan2(edge.Normal.Y, edge.Normal.X);
        }
        Grid_.Build(Edges, {}, {});
    }
    const TFragments* Grid() const override { return &Grid_; }

    std::vector<TCollisionEdge> Edges;
    TFragments Grid_;
};

TEST(ParticlePoolTest, AFullPoolRecyclesItsNewestParticleAndAReleasedOneIsTakenAgain) {
    TParticleSystem_Manager manager(nullptr);
    TParticleSystem* system = manager.CreateDrops(true);
    system->SetCapacity(3);
    TParticle* made[5] = {};
    for (TParticle*& particle : made) {
        particle = system->Allocate();
    }
    EXPECT_EQ(system->LiveCount, 3);
    EXPECT_EQ(system->Serial, 3);
    EXPECT_EQ(made[3], made[2]);
    EXPECT_EQ(made[4], made[2]);
    EXPECT_EQ(system->LiveHead, made[2]);

    // Newest first: releasing the middle one hands back the oldest.
    EXPECT_EQ(system->ReleaseParticle(made[1]), made[0]);
    EXPECT_EQ(system->LiveCount, 2);
    EXPECT_EQ(system->Allocate(), made[1]);
    EXPECT_EQ(system->Serial, 4);

    system->ReleaseAll();
    EXPECT_EQ(system->LiveCount, 0);
    EXPECT_EQ(system->LiveHead, nullptr);
    int32_t again = 0;
    while (system->FreeHead != nullptr && again < 10) {
        system->Allocate();
        again++;
    }
    EXPECT_EQ(again, 3);
}

TEST(ParticleManagerTest, OrdinarySystemsTakeTurnsByIndexAndAlwaysTickedOnesAdvanceEveryStep) {
    struct Case {
        const char* Name;
        int32_t Parity;
        std::vector<int32_t> Clocks;
    };
    // Systems 0 to 3, then the trailing one as index 4; system 3 is always ticked.
    const Case cases[] = {
        {"parity 0: the even indexes", 0, {20, 0, 20, 20, 20}},
        {"parity 1: the odd indexes", 1, {0, 20, 0, 20, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TParticleSystem_Manager manager(nullptr);
        std::vector<TParticleSystem*> systems;
        for (int32_t i = 0; i < 4; ++i) {
            systems.push_back(manager.CreateDrops(false));
        }
        systems[3]->AdvanceEveryStep = true;
        systems.push_back(manager.CreateDrops(true));
        manager.TickAll(20, c.Parity, systems[4]);
        for (size_t i = 0; i < systems.size(); ++i) {
            EXPECT_EQ(systems[i]->Clock, c.Clocks[i]) << "system " << i;
        }
    }
}

// The tables as the generator seeded with 10 makes them; recorded levels and replays move their drops along
// these paths, so the value may never change.
constexpr uint64_t PinnedPathChecksum = 14816717023540702755ull;

uint64_t PathChecksum() {
    uint64_t hash = 1469598103934665603ull;
    const auto add = [&hash](uint32_t word) {
        for (int shift = 0; shift < 32; shift += 8) {
            hash = (hash ^ ((word >> shift) & 0xFFu)) * 1099511628211ull;
        }
    };
    const auto addTable = [&](const TPSTracker& table) {
        for (const auto& entry : table.Entries) {
            for (const float value : entry) {
                uint32_t bits = 0;
                std::memcpy(&bits, &value, sizeof(bits));
                add(bits);
            }
        }
        add(static_cast<uint32_t>(table.MarkCount()));
        for (const int32_t mark : table.Marks) {
            add(static_cast<uint32_t>(mark));
        }
    };
    for (int32_t i = 1; i <= DirectionTableCount; ++i) {
        addTable(DirectionTables[static_cast<size_t>(i)]);
    }
    for (int32_t i = 1; i <= ScaleTableCount; ++i) {
        addTable(ScaleTables[static_cast<size_t>(i)]);
    }
    return hash;
}

TEST(ParticlePathsTest, TheTablesAreTheSameOnEveryMachineAndLeaveTheSimulationGeneratorAlone) {
    CurrentRandom().RandSeed = 12345;
    InitParticlePaths();
    EXPECT_EQ(CurrentRandom().RandSeed, 12345u);
    EXPECT_EQ(PathChecksum(), PinnedPathChecksum);

    // The slow sweep ends just above 0.049 and starts only at entry 0.
    const TPSTracker& sweep = DirectionTables[7];
    EXPECT_FLOAT_EQ(sweep.Entries[1023][0], static_cast<float>(std::sin(0.1 - 1023.0 / 1024.0 * 0.051)));
    EXPECT_EQ(sweep.Marks, std::vector<int32_t>{0});
    // The flicker table is on or off and nothing else.
    for (const auto& entry : ScaleTables[2].Entries) {
        EXPECT_TRUE(entry[0] == 0.0f || entry[0] == 1.0f);
    }
    InitParticlePaths();
    EXPECT_EQ(PathChecksum(), PinnedPathChecksum) << "built twice, the same tables";
}

// ---- Rain ----

TEST(RainTest, TheDropCountFadesInOnItsScheduleAndAFadeTargetStaysWithinThePool) {
    TParticleSystem_Manager manager(nullptr);
    TParticleSystem* rain = manager.CreateRain(300);
    rain->SetSpawnCount(200);
    rain->FadeStart = 500;
    rain->FadeLength = 1000;
    rain->Restart(RestartByLevel);

    rain->Advance(499);
    EXPECT_EQ(rain->LiveCount, 0) << "nothing before the fade starts";
    rain->Advance(501);
    // 200 × (1 − cos 45°) at the middle of the fade.
    EXPECT_EQ(rain->LiveCount, 58);
    rain->ReleaseAll();
    rain->Advance(500);
    EXPECT_EQ(rain->LiveCount, 200) << "the whole count once the fade is over";

    // An unlimited target would overrun the pool.
    rain->SetFade(100000, 0);
    EXPECT_EQ(rain->FadeTo, 300);
    rain->Advance(1);
    EXPECT_EQ(rain->LiveCount, 300);
}

TEST(RainTest, TheWetnessStartsAtTwentyDropsAndIsFullAtTwoHundred) {
    struct Case {
        int32_t Drops;
        float Intensity;
    };
    const Case cases[] = {{0, 0.0f}, {19, 0.0f}, {20, 0.19f}, {100, 0.55f}, {200, 1.0f}, {300, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Drops);
        TParticleSystem_Manager manager(nullptr);
        TParticleSystem* rain = manager.CreateRain(300);
        rain->SetSpawnCount(c.Drops);
        rain->Restart(RestartByLevel);
        rain->Advance(1);
        EXPECT_EQ(rain->LiveCount, c.Drops);
        EXPECT_NEAR(rain->Intensity, c.Intensity, 1e-6f);
    }
}

// ---- Drops ----

TEST(DropsTest, ADropBouncesOffTheLevelUntilItsLivesAreUsedUp) {
    struct Case {
        const char* Name;
        uint8_t Lives;
        // Moves after which the drop is still alive, and the first move it is gone after (0: never).
        int32_t GoneAfter;
    };
    // 10 units a move from y = 50: the floor is hit on the 5th move; the bounce keeps at least 8 of the
    // 10, so the ceiling is hit by the 18th.
    const Case cases[] = {
        {"no lives: gone at the first hit", 0, 5},
        {"one life: bounces off the floor, gone at the ceiling", 1, -1},
        {"unlimited lives never run out", 255, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        BoxHost host;
        TParticleSystem_Manager manager(nullptr);
        manager.Host = &host;
        TParticleSystem* drops = manager.CreateDrops(true);
        drops->Gravity = 0.0f;
        TParticleSystem_Emiter& emitter = *drops->Emiter;
        emitter.EnergyLoss = 0.0f;
        emitter.MinimumBounceSpeed = 0.0f;
        emitter.MaximumBounceSpeed = 30.0f;
        TParticle* drop = drops->Allocate();
        drop->Position = {500.0f, 50.0f};
        drop->Velocity = {0.0f, 10.0f};
        drop->Colour = 0xFFFFFFFFu;
        drop->Lives = c.Lives;
        drop->StartDelay = 0;

        int32_t gone = 0;
        bool bounced = false;
        for (int32_t move = 1; move <= 40 && gone == 0; ++move) {
            drops->Emiter->CollideNow = true;
            TParticleSystem_Player& player = *drops->Player;
            player.Play(20);
            if (drops->LiveCount == 0) {
                gone = move;
            } else {
                EXPECT_GT(drop->Position.Y, 0.0f);
                EXPECT_LT(drop->Position.Y, 100.0f);
                bounced = bounced || drop->Velocity.Y < 0.0f;
            }
        }
        if (c.GoneAfter > 0) {
            EXPECT_EQ(gone, c.GoneAfter);
        } else if (c.GoneAfter < 0) {
            EXPECT_TRUE(bounced);
            EXPECT_GT(gone, 5);
            EXPECT_LE(gone, 18);
        } else {
            EXPECT_EQ(gone, 0);
            EXPECT_EQ(drop->Lives, 255);
        }
    }
}

TEST(DropsTest, ABounceSoundDrawsFromTheTableWhetherOrNotThisMachineMakesTheSound) {
    // No sound manager here: the sound is never made, yet the volume draw is.
    struct Case {
        const char* BounceSound;
        int32_t Draws;
    };
    for (const Case& c : {Case{"", 0}, Case{"Drops\\Bounce.ogg", 1}}) {
        SCOPED_TRACE(c.BounceSound);
        BoxHost host;
        TParticleSystem_Manager manager(nullptr);
        manager.Host = &host;
        TParticleSystem* drops = manager.CreateDrops(true);
        drops->Gravity = 0.0f;
        drops->BounceSound = c.BounceSound;
        TParticle* drop = drops->Allocate();
        drop->Position = {500.0f, 95.0f};
        drop->Velocity = {0.0f, 10.0f};
        drop->Colour = 0xFFFFFFFFu;
        drop->Lives = 5;
        drop->StartDelay = 0;
        const int32_t before = CurrentRandom().TablePosition;
        drops->Player->Play(20);
        ASSERT_EQ(drop->Lives, 4) << "it bounced";
        EXPECT_EQ((CurrentRandom().TablePosition - before + RandomTableSize) % RandomTableSize, c.Draws);
    }
}

TEST(DropsTest, ABurstLargerThanThePoolFillsItOnce) {
    TParticleSystem_Manager manager(nullptr);
    TParticleSystem* drops = manager.CreateDrops(true);
    drops->Emiter->Burst = 5000;
    drops->Restart(RestartByObject);
    EXPECT_EQ(drops->LiveCount, DropSystemCapacity);
    EXPECT_EQ(drops->Spawned, DropSystemCapacity);
}

} // namespace
} // namespace wx
