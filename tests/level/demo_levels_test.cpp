// The demo data's levels as the game loads them: every level file of the demo archive read through
// TLevel::LoadFromFile, played for a while, and the menu background level's replay played back.

#include "core/main_form.h"
#include "core/mass_file.h"
#include "datagen/boost_kinds.h"
#include "datagen/demo_levels.h"
#include "datagen/demo_replays.h"
#include "datagen/demo_sounds.h"
#include "level/game_settings.h"
#include "level/input_record.h"
#include "level/level.h"
#include "media/effects.h"
#include "media/layers.h"
#include "media/mdx.h"
#include "media/mesh.h"
#include "media/tex_lib.h"
#include "platform/app.h"
#include "support/demo_data.h"
#include "support/gl_frame.h"
#include "support/subprocess.h"
#include "support/temp_folder.h"
#include "world/boost.h"
#include "world/controls.h"
#include "world/particle_system.h"
#include "world/spline_anim.h"
#include "world/spline_obj.h"
#include "world/water.h"
#include "world/wind.h"
#include "world/wobbix.h"
#include "world/wobbixs_man.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace wx {
namespace {

// The box the demo levels are built in: the floor's top and how far above it the walls end.
constexpr float FloorTop = 800.0f;
constexpr float HighestJump = -1500.0f;

// The demo data set as wobbix-mkdata writes it, made once for all the tests: the levels need the figures,
// textures and replays beside them.
class DemoLevelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::DemoDataWritten()) << "the demo data tool failed";
        Archives = std::make_unique<TMassFile>(Root);
        MassFile = Archives.get();
        LobbySettings = &Lobby;
        MatchSettings = &Match;
    }
    void TearDown() override {
        CurrentLevel = nullptr;
        LobbySettings = nullptr;
        MatchSettings = nullptr;
        MassFile = nullptr;
    }

    std::unique_ptr<TLevel> Load(const std::string& file) {
        auto level = std::make_unique<TLevel>();
        EXPECT_TRUE(level->LoadFromFile(Root + "Levels\\" + file, 0)) << file;
        return level;
    }

    static int32_t LevelBodies(const TLevel& level) {
        return static_cast<int32_t>(std::count_if(level.Wobbixs->Items.begin(), level.Wobbixs->Items.end(),
                                                  [](const auto& body) { return body->LevelPlaced; }));
    }

    static std::vector<std::pair<float, float>> Positions(const TLevel& level) {
        std::vector<std::pair<float, float>> positions;
        for (const TWobbix* body : level.Characters) {
            positions.emplace_back(body->CenterX, body->CenterY);
        }
        return positions;
    }

    // The data root with its trailing separator, as the archive set takes it.
    const std::string Root = test::DemoDataRoot().string() + "/";
    std::unique_ptr<TMassFile> Archives;
    TGameSettings Lobby;
    TGameSettings Match;
};

TEST_F(DemoLevelsTest, EveryLevelLoadsWithItsSolidObjectsSpawnPointsAndCharacters) {
    const std::vector<std::string> files = datagen::DemoLevelFiles();
    // The table's 21, the logo, the tutorial, the gate level and the quest level.
    ASSERT_EQ(files.size(), 25u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const datagen::DemoLevel plan = datagen::MakeDemoLevel(file);
        std::unique_ptr<TLevel> level = Load(file);
        ASSERT_EQ(level->SplineObjs.size(), plan.File.SplineObjects.size());
        int32_t solids = 0;
        for (const auto& object : level->SplineObjs) {
            EXPECT_TRUE(object->TextureMode) << object->Name;
            if (!object->Solid) {
                continue;
            }
            solids += 1;
            // A solid object without edges would let the characters fall through it.
            EXPECT_TRUE(std::any_of(level->Edges.begin(), level->Edges.end(), [&object](const TCollisionEdge& edge) {
                return edge.Owner == object.get();
            })) << object->Name;
        }
        // At least the floor and the two walls.
        EXPECT_GE(solids, 3);
        const std::vector<datagen::LevelPoint>& spawns = *plan.File.Header.SpawnPoints;
        ASSERT_EQ(spawns.size(), level->SpawnPoints.size());
        for (size_t i = 0; i < spawns.size(); ++i) {
            EXPECT_FLOAT_EQ(level->SpawnPoints[i].X, spawns[i].X) << i;
            EXPECT_FLOAT_EQ(level->SpawnPoints[i].Y, spawns[i].Y) << i;
        }
        EXPECT_FLOAT_EQ(level->GravityFactor, plan.File.Header.GravityFactor.value_or(1.0f));
        EXPECT_FLOAT_EQ(level->RollForceFactor, plan.File.Header.RollForceFactor.value_or(1.0f));
        EXPECT_EQ(LevelBodies(*level), std::max(plan.CharacterCount, 1));
        // The slot colour tables give every participant an opaque colour: a missing table draws them
        // see-through.
        for (const TWobbix* body : level->Characters) {
            if (body->Participant) {
                EXPECT_EQ(body->BodyColor >> 24, 0xFFu) << body->Id;
                EXPECT_NE(body->BodyColor & 0xFFFFFFu, 0u) << body->Id;
            }
        }
    }
}

TEST_F(DemoLevelsTest, EveryMatchLevelHoldsWhatItsMatchTypesNeedEachBoostOnItsOwnObject) {
    // Kinds and wind shapes seen over the whole set.
    std::set<int32_t> kinds;
    bool outward = false;
    bool inward = false;
    bool fan = false;
    bool straddlingFan = false;
    const std::span<const datagen::BuiltInLevel> table = datagen::BuiltInLevels();
    for (size_t index = 0; index < table.size(); ++index) {
        const std::string file(table[index].MapFile);
        SCOPED_TRACE(file);
        std::unique_ptr<TLevel> level = Load(file);
        const datagen::BoostModes modes = datagen::BuiltInLevelModes(index);
        int32_t diamonds = 0;
        int32_t secrets = 0;
        std::vector<int32_t> checkpointOrders;
        std::set<std::pair<int32_t, bool>> teamFlags;
        std::set<const TSplineObj*> faces;
        for (const auto& boost : level->Boosts->Items) {
            kinds.insert(boost->BoostKind);
            ASSERT_NE(boost->Object, nullptr) << boost->Name;
            EXPECT_FALSE(boost->Object->Solid) << boost->Name;
            EXPECT_TRUE(faces.insert(boost->Object).second) << boost->Name << " shares its object";
            // The diamonds, checkpoints, flags and Secret are used in their own match type only.
            const auto usedOnlyIn = [&boost](datagen::BoostGameMode mode) {
                return boost->ModeEnables == datagen::ModeEnablesByMode(datagen::BoostModes::Only(mode));
            };
            switch (boost->BoostKind) {
            case 14:
                diamonds += 1;
                EXPECT_TRUE(usedOnlyIn(datagen::BoostGameMode::Diamonds));
                break;
            case 21:
                secrets += 1;
                EXPECT_TRUE(boost->Stealable) << "the Secret is the touch-last objective";
                EXPECT_TRUE(usedOnlyIn(datagen::BoostGameMode::TouchLast));
                break;
            case 24:
                checkpointOrders.push_back(boost->CheckpointOrder);
                EXPECT_TRUE(usedOnlyIn(datagen::BoostGameMode::Race));
                break;
            case 20:
                teamFlags.insert({boost->Team, boost->Carried});
                EXPECT_TRUE(usedOnlyIn(datagen::BoostGameMode::Flags));
                break;
            default:
                EXPECT_EQ(boost->ModeEnables, (std::array<bool, 4>{true, true, true, true})) << boost->Name;
                break;
            }
        }
        EXPECT_EQ(diamonds > 0, modes.Diamonds);
        EXPECT_EQ(secrets, modes.TouchLast ? 1 : 0);
        std::sort(checkpointOrders.begin(), checkpointOrders.end());
        const std::vector<int32_t> course = modes.Race ? std::vector<int32_t>{0, 1, 2} : std::vector<int32_t>{};
        EXPECT_EQ(checkpointOrders, course);
        // A base (not carried) and a carried flag for each of the two teams.
        std::set<std::pair<int32_t, bool>> bothTeams;
        if (modes.Flags) {
            bothTeams = {{0, false}, {0, true}, {1, false}, {1, true}};
        }
        EXPECT_EQ(teamFlags, bothTeams);
        for (const auto& wind : level->Winds) {
            outward = outward || (wind->Circular && wind->Strength > 0.0f);
            inward = inward || (wind->Circular && wind->Strength < 0.0f);
            fan = fan || !wind->Circular;
            straddlingFan = straddlingFan || (!wind->Circular && wind->StartAngle < 0.0f && wind->EndAngle > 0.0f &&
                                              wind->Direction > 0.0f);
        }
    }
    // Every kind but the editor's placeholder is somewhere in the set.
    for (int32_t kind = 1; kind < BoostKindCount; ++kind) {
        EXPECT_TRUE(kinds.contains(kind)) << BoostKindNames[static_cast<size_t>(kind)];
    }
    EXPECT_TRUE(outward);
    EXPECT_TRUE(inward);
    EXPECT_TRUE(fan);
    EXPECT_TRUE(straddlingFan);
}

TEST_F(DemoLevelsTest, TheLogoAndTutorialLevelsCarryTheKeysTheRosterKnows) {
    std::unique_ptr<TLevel> logo = Load(std::string(datagen::LogoLevelFile));
    EXPECT_EQ(logo->Key, "LOGO");
    EXPECT_TRUE(logo->Presentation);
    // Free play on the logo level: nine computer players.
    EXPECT_EQ(logo->Characters.size(), 9u);
    std::unique_ptr<TLevel> tutorial = Load(std::string(datagen::TutorialLevelFile));
    EXPECT_EQ(tutorial->Key, "TUTORIAL");
}

TEST_F(DemoLevelsTest, TheLogoIsSkippedOnlyAfterItsFirstTwentyStepsWithAFadeToTheMenuLevel) {
    std::unique_ptr<TLevel> logo = Load(std::string(datagen::LogoLevelFile));
    MainLoopCommand = 0;
    while (logo->Tick < 20) {
        logo->SkipLogo();
        EXPECT_FALSE(logo->Fade.Active) << "step " << logo->Tick;
        logo->PlayStep();
    }
    logo->SkipLogo();
    EXPECT_FALSE(logo->Fade.Active);
    logo->PlayStep();
    logo->SkipLogo();
    ASSERT_TRUE(logo->Fade.Active);
    EXPECT_EQ(logo->Fade.Length, 70);
    EXPECT_EQ(logo->Fade.FromColor, 0x00000000u);
    EXPECT_EQ(logo->Fade.ToColor, 0xFF000000u);
    // A second skip while the fade runs changes nothing.
    logo->PlayStep();
    logo->SkipLogo();
    EXPECT_EQ(logo->Fade.Step, 1);
    for (int32_t step = 1; step < 72 && MainLoopCommand == 0; ++step) {
        logo->PlayStep();
    }
    EXPECT_EQ(MainLoopCommand, SwapLevelsCommand);
    MainLoopCommand = 0;

    // Another level never skips.
    std::unique_ptr<TLevel> tutorial = Load(std::string(datagen::TutorialLevelFile));
    for (int32_t step = 0; step < 30; ++step) {
        tutorial->PlayStep();
    }
    tutorial->SkipLogo();
    EXPECT_FALSE(tutorial->Fade.Active);
}

// Every slot rolls right, jumps, then rolls left and jumps, played back from the input record as a replay
// is: the characters must move and stay in the box, on or above the floor, never through it or over a wall.
TEST_F(DemoLevelsTest, CharactersRollJumpAndLandOnTheFloorsOfEveryLevel) {
    constexpr int32_t steps = 400;
    for (const std::string& file : datagen::DemoLevelFiles()) {
        SCOPED_TRACE(file);
        // The tutorial's story script steers and places its characters itself, whatever the record holds
        // (TheTutorialScriptShowsTheControlsWithThePlayersCharacter).
        if (file == datagen::TutorialLevelFile) {
            continue;
        }
        const datagen::DemoLevel plan = datagen::MakeDemoLevel(file);
        float lastSpawn = 0.0f;
        for (const datagen::LevelPoint& point : *plan.File.Header.SpawnPoints) {
            lastSpawn = std::max(lastSpawn, point.X);
        }
        std::unique_ptr<TLevel> level = Load(file);
        ASSERT_FALSE(level->Characters.empty());
        level->InputRecord.Clear();
        for (int32_t tick = 0; tick <= steps; ++tick) {
            const bool jump = (tick >= 120 && tick < 135) || (tick >= 320 && tick < 335);
            const uint8_t roll = tick < 220 ? ControlRightBit : ControlLeftBit;
            for (int32_t slot = 0; slot < InputSlotCount; ++slot) {
                level->InputRecord.RecordControl(static_cast<uint8_t>(roll | (jump ? ControlJumpBit : 0)), slot, 0,
                                                 tick);
            }
        }
        level->Restart(true, false);
        const std::vector<std::pair<float, float>> start = Positions(*level);
        for (int32_t step = 0; step < steps; ++step) {
            level->PlayStep();
        }
        const std::vector<std::pair<float, float>> end = Positions(*level);
        ASSERT_EQ(end.size(), start.size());
        for (size_t i = 0; i < end.size(); ++i) {
            const auto [x, y] = end[i];
            EXPECT_NE(x, start[i].first) << i;
            EXPECT_LT(y, FloorTop) << i;
            EXPECT_GT(y, HighestJump) << i;
            EXPECT_GT(x, 0.0f) << i;
            // The last spawn point lies half a ninth of the inner width from the right wall.
            EXPECT_LT(x, lastSpawn * 1.2f) << i;
        }
    }
}

// What the levels with weather, waters, emitters or decorations hold, and that none of it takes a level
// away from its players: the pools lie on the floor path above the floor (a character that rolls in floats
// there), no spawn point is under water, and the pictures and samples the effects name are in the archive.
TEST_F(DemoLevelsTest, RainPoolsEmittersAndSwayingDecorationsAreWhereThePlayersRoll) {
    struct EffectCase {
        const char* File;
        bool Rain;
        size_t Waters;
        size_t Emitters;
        bool Decoration;
    };
    const EffectCase cases[] = {
        {"MED2_Swap.map", true, 1, 1, false},       {"TUK3_Poposchodak.map", true, 0, 1, false},
        {"TUK4_Wodnan.map", true, 1, 3, true},      {"KOS2_Gulatik.map", false, 0, 1, false},
        {"KOS3_Asteroider.map", false, 0, 0, true}, {"SUR1_SupSup.map", false, 1, 0, false},
        {"MED1_BacBac.map", false, 0, 0, false},    {"TUK1_TukTuk.map", false, 0, 0, false},
        {"SUR3_Cross.map", false, 0, 0, false},     {"MED5_Sepaw.map", false, 0, 0, false},
        {"Logo.map", false, 0, 0, false},
    };
    constexpr float PathLeft = 180.0f;
    const std::vector<std::string> samples = datagen::DemoEffectSamples();
    const auto textureExists = [this](const std::string& name) { return DataFileExists(Root + "Textures\\" + name); };
    EXPECT_TRUE(textureExists("Effects\\RainDrop.png")) << "every level's rain draws with it";
    for (const EffectCase& c : cases) {
        SCOPED_TRACE(c.File);
        std::unique_ptr<TLevel> level = Load(c.File);
        EXPECT_TRUE(level->DustOn) << "sparks fly on impacts";
        EXPECT_EQ(level->Rain->SpawnCount > 0, c.Rain);
        if (c.Rain) {
            // Enough drops to wet the characters, and slippery.
            EXPECT_GE(level->Rain->SpawnCount, 100);
            EXPECT_GT(level->Rain->Slipperiness, 0.0f);
        }
        ASSERT_EQ(level->Waters.size(), c.Waters);
        for (const auto& water : level->Waters) {
            const float line = water->SeedPoint.Y;
            EXPECT_LT(line, FloorTop) << "floaters stay above the floor";
            EXPECT_FALSE(water->Columns.empty());
            EXPECT_FALSE(water->Spouts.empty());
            EXPECT_GT(water->WaveSourceCount, 0);
            EXPECT_TRUE(textureExists(water->ParticleTextureName)) << water->ParticleTextureName;
            float left = water->Outline.front().X;
            float right = left;
            for (const TMyPoint& point : water->Outline) {
                left = std::min(left, point.X);
                right = std::max(right, point.X);
            }
            EXPECT_GT(left, PathLeft) << "the pool starts on the floor path";
            // The outline is a simple polygon, as the body's rebuild needs: it triangulates into two triangles
            // fewer than it has corners.
            TMesh mesh(nullptr, nullptr);
            mesh.SetOutline(water->Outline, static_cast<int32_t>(water->Outline.size()));
            ASSERT_TRUE(mesh.Triangulate());
            EXPECT_EQ(mesh.DrawTriangles().size(), water->Outline.size() - 2);
            for (const TMyPoint& spawn : level->SpawnPoints) {
                EXPECT_FALSE(spawn.X > left && spawn.X < right && spawn.Y > line) << spawn.X << " is under water";
            }
            for (const auto& spout : water->Spouts) {
                EXPECT_GT(spout.Position.Y, line) << "bubbles start under the surface";
            }
        }
        ASSERT_EQ(level->ParticleSystems.size(), c.Emitters);
        for (const TParticleSystem* system : level->ParticleSystems) {
            EXPECT_TRUE(textureExists(system->Emiter->TextureName)) << system->Emiter->TextureName;
            EXPECT_TRUE(system->MainLayer) << "drops collide and touch in the main layer only";
            for (const std::string* sound : {&system->CycleSound, &system->BounceSound, &system->TouchSound}) {
                EXPECT_TRUE(sound->empty() || std::find(samples.begin(), samples.end(), *sound) != samples.end())
                    << *sound;
            }
        }
        const bool animated = level->SplineAnims->Count() > 0;
        EXPECT_EQ(animated, c.Decoration);
        for (const auto& anim : level->SplineAnims->Anims) {
            ASSERT_NE(anim->Object, nullptr);
            EXPECT_FALSE(anim->Object->Solid) << "a swaying decoration blocks nobody";
            EXPECT_GE(anim->FrameCount(), 2);
        }
    }
}

// The richest level, which the determinism replays and the benchmarks play: rain, a water with waves and
// spouts, emitters of each kind (one carrying a diamond of its own), winds that blow the particles, boosts
// and a swaying decoration, all at once.
TEST_F(DemoLevelsTest, TheRichestLevelHoldsEveryEffectWithWindsAndBoosts) {
    const std::string file(datagen::BuiltInLevels()[datagen::RichestLevelIndex].MapFile);
    EXPECT_EQ(file, "TUK4_Wodnan.map");
    std::unique_ptr<TLevel> level = Load(file);
    EXPECT_GT(level->Rain->SpawnCount, 0);
    ASSERT_FALSE(level->Waters.empty());
    EXPECT_GE(level->Waters.front()->Spouts.size(), 2u);
    EXPECT_GT(level->Waters.front()->WaveSourceCount, 0);
    int32_t cycling = 0;
    int32_t sprays = 0;
    const TBoost* carried = nullptr;
    for (const TParticleSystem* system : level->ParticleSystems) {
        const TParticleSystem_Emiter& emitter = *system->Emiter;
        cycling += emitter.CycleOn ? 1 : 0;
        sprays += emitter.ImpactFactor > 0.0f ? 1 : 0;
        if (emitter.Boost != nullptr) {
            carried = emitter.Boost;
        }
    }
    EXPECT_EQ(cycling, 1) << "the sparks come in bursts";
    EXPECT_EQ(sprays, 1);
    ASSERT_NE(carried, nullptr) << "drops that carry a boost";
    EXPECT_EQ(carried->BoostKind, BoostKindDiamond);
    EXPECT_NE(carried->Object, nullptr);
    EXPECT_GE(level->Winds.size(), 2u);
    EXPECT_TRUE(
        std::any_of(level->Winds.begin(), level->Winds.end(), [](const auto& wind) { return wind->PushesParticles; }));
    EXPECT_TRUE(std::any_of(level->ParticleSystems.begin(), level->ParticleSystems.end(),
                            [](const TParticleSystem* system) { return system->WindFactor > 0.0f; }));
    EXPECT_GT(level->Boosts->Items.size(), 5u);
    ASSERT_EQ(level->SplineAnims->Count(), 1);
    EXPECT_NE(level->SplineAnims->Anims[0]->Object, nullptr);
}

TEST_F(DemoLevelsTest, TheMenuBackgroundLevelPlaysItsReplayTheSameWayTwice) {
    const std::string file(datagen::BuiltInLevels()[datagen::MenuBackgroundLevelIndex].MapFile);
    std::vector<std::vector<std::pair<float, float>>> runs;
    for (int32_t run = 0; run < 2; ++run) {
        std::unique_ptr<TLevel> level = Load(file);
        EXPECT_TRUE(level->PlayReplayOnLoad);
        EXPECT_TRUE(level->ReplayMode);
        EXPECT_EQ(level->RecordedLength(), datagen::MenuReplayFrames);
        EXPECT_EQ(Match.Level, datagen::MenuBackgroundLevelIndex);
        EXPECT_EQ(Match.PlayerCount, datagen::MenuReplayPlayers);
        // One body per player of the replay's settings.
        EXPECT_EQ(level->Characters.size(), static_cast<size_t>(datagen::MenuReplayPlayers));
        const std::vector<std::pair<float, float>> start = Positions(*level);
        for (int32_t step = 0; step < 600; ++step) {
            level->PlayStep();
        }
        runs.push_back(Positions(*level));
        EXPECT_NE(runs.back(), start) << "the replay moves nobody";
        for (const auto& [x, y] : runs.back()) {
            EXPECT_LT(y, FloorTop);
        }
        // A restart in replay mode plays the same run again.
        level->Restart(true, false);
        for (int32_t step = 0; step < 600; ++step) {
            level->PlayStep();
        }
        EXPECT_EQ(Positions(*level), runs.back());
    }
    EXPECT_EQ(runs[0], runs[1]);
}

// A frame of a level as the game draws it, headless: the floor shows under the first character, smooth (a
// texture-mode object stretches its picture once over its ring), and the background layer's hills rise
// over the floor behind it.
TEST_F(DemoLevelsTest, AFrameShowsTheFloorBelowTheFirstCharacterAndTheHillsBehindIt) {
    constexpr int32_t width = 400;
    constexpr int32_t height = 300;
    App window;
    if (const std::string why = test::OpenGlFrame(window, MDX, width, height, "demo level"); !why.empty()) {
        GTEST_SKIP() << why;
    }
    for (const char* file : {"Logo.map", "KOS1_Granon.map"}) {
        SCOPED_TRACE(file);
        // The device exists before the level loads, as in the game: the meshes fill their buffers as they are
        // built.
        auto lib = std::make_unique<TTexLib>(MDX, Archives->DataRoot());
        TexLib = lib.get();
        std::unique_ptr<TLevel> level = Load(file);
        const TWobbix* first = level->FirstCharacter();
        ASSERT_NE(first, nullptr);
        TLayer* background = level->Layers->GetLayer(-1);
        ASSERT_NE(background, nullptr);
        level->SetViewport(width, height, width, height);
        MDX.SetViewport(0, 0, width, height);
        // The sky alone, the whole frame, and the frame without the background layer.
        const auto frame = [&](bool world, bool hills) {
            background->ShownNow = hills;
            EXPECT_TRUE(MDX.BeginScene());
            MDX.BeginView(0, false);
            level->SetCameraTarget(first);
            level->Sky->DrawGradient();
            if (world) {
                level->RenderFrame(false);
            } else {
                int32_t primitives = 0;
                level->Sky->Draw(primitives);
            }
            EXPECT_TRUE(MDX.EndScene());
            return test::ReadFrame(MDX, width, height);
        };
        const std::vector<uint8_t> sky = frame(false, true);
        const std::vector<uint8_t> whole = frame(true, true);
        const std::vector<uint8_t> noHills = frame(true, false);
        background->ShownNow = true;
        const size_t size = static_cast<size_t>(width) * height * 4;
        ASSERT_TRUE(sky.size() == size && whole.size() == size && noHills.size() == size);

        const TMyRect view = level->MainLayer()->ViewRect;
        const auto column = [&](float x) {
            return static_cast<int32_t>((x - view.Left) / (view.Right - view.Left) * static_cast<float>(width));
        };
        const auto row = [&](float y) {
            return static_cast<int32_t>((y - view.Top) / (view.Bottom - view.Top) * static_cast<float>(height));
        };
        const auto channelGap = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int32_t x, int32_t y,
                                   int32_t bx, int32_t by) {
            const size_t at = (static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4;
            const size_t other = (static_cast<size_t>(by) * width + static_cast<size_t>(bx)) * 4;
            int32_t gap = 0;
            for (size_t channel = 0; channel < 3; ++channel) {
                gap = std::max(gap, std::abs(a[at + channel] - b[other + channel]));
            }
            return gap;
        };
        const int32_t floorRow = row(FloorTop + 50.0f);
        const int32_t floorTop = row(FloorTop);
        const int32_t centre = column(first->CenterX);
        ASSERT_GT(floorTop, 20);
        ASSERT_LT(floorRow, height);
        const int32_t left = std::max({0, centre - 60, column(0.0f) + 1});
        const int32_t right = std::min(width - 1, centre + 60);
        ASSERT_LT(left, right);
        int32_t rough = 0;
        for (int32_t x = left; x <= right; ++x) {
            EXPECT_GT(channelGap(whole, sky, x, floorRow, x, floorRow), 20) << "no floor at column " << x;
            rough += x > left && channelGap(whole, whole, x, floorRow, x - 1, floorRow) > 24 ? 1 : 0;
        }
        EXPECT_EQ(rough, 0) << "the floor's picture is not stretched smoothly over it";
        int32_t hillPixels = 0;
        for (int32_t y = floorTop - 20; y < floorTop - 2; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                hillPixels += channelGap(whole, noHills, x, y, x, y) > 8 ? 1 : 0;
            }
        }
        // A tenth of the band just above the floor.
        EXPECT_GT(hillPixels, width * 18 / 10) << "no hills over the floor";
        level.reset();
        TexLib = nullptr;
    }
    MDX.SetDevice(nullptr);
}

} // namespace
} // namespace wx
