// The world hash sees every change of the simulation state, down to a single bit of a float, and nothing
// that only the view or the way the run was fed changes.

#include "level/world_hash.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/main_form.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "world/wobbix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace wx {
namespace {

// The hash is first pinned to known values byte by byte, then tested on a small level with two
// bodies. The fixture builds that level from a fixed random state, and each table row makes one
// change through a function, after which the level is hashed again and compared with the value
// taken at the start. Rows that touch simulation state must alter the hash, and each is undone
// before the next; rows that touch only the view or the way the run is fed must not, and they are
// left to add up.
TEST(StateHashTest, IsSixtyFourBitFnv1aOverLittleEndianBytes) {
    TStateHash empty;
    // With no bytes added, the value is the start value that 64-bit FNV-1a defines.
    EXPECT_EQ(empty.Value(), 0xcbf29ce484222325ull);
    TStateHash letter;
    letter.AddByte('a');
    EXPECT_EQ(letter.Value(), 0xaf63dc4c8601ec8cull);
    // An integer is its four bytes, lowest first.
    TStateHash bytes;
    for (const uint8_t byte : {0x78, 0x56, 0x34, 0x12}) {
        bytes.AddByte(byte);
    }
    TStateHash word;
    word.AddUInt(0x12345678u);
    EXPECT_EQ(word.Value(), bytes.Value());
    // Floats by their bits: the two zeros differ.
    TStateHash plusZero;
    // The two zeros compare equal as floats and differ only in the sign bit, so a hash that went
    // by value couldn't tell them apart.
    plusZero.AddFloat(0.0f);
    TStateHash minusZero;
    minusZero.AddFloat(-0.0f);
    EXPECT_NE(plusZero.Value(), minusZero.Value());
    EXPECT_EQ(HashText(0xaf63dc4c8601ec8cull), "af63dc4c8601ec8c");
    // The text has sixteen lower-case hex digits at all times, filled with zeros on the left.
    EXPECT_EQ(HashText(1), "0000000000000001");
}

class WorldHashTest : public testing::Test {
protected:
    // The global pointers outlive a fixture, so they are cleared before the new level is made. The
    // random table and seed are set last, so that draws made while building the level and its
    // bodies can't shift the starting state.
    void SetUp() override {
        CurrentLevel = nullptr;
        CurrentLevelMedia = nullptr;
        MatchSettings = nullptr;
        LobbySettings = nullptr;
        Level = std::make_unique<TLevel>();
        AddCharacter(300.0f, 500.0f);
        AddCharacter(500.0f, 500.0f);
        ResetRandomTable();
        CurrentRandom().RandSeed = 100;
    }

    // The order follows the pointers: the roster points at the bodies, and the bodies were built
    // with a pointer to the level's world. So the roster is emptied first, then the bodies go, and
    // the level goes last.
    void TearDown() override {
        Level->Characters.clear();
        Bodies.clear();
        Level.reset();
        CurrentLevel = nullptr;
        CurrentLevelMedia = nullptr;
        ForceOneStep = false;
    }

    // Makes a body from eight points on a circle of radius 20 and enters it in the roster. Bodies
    // are numbered from 1 by how many exist already, so the two made in SetUp get 1 and 2.
    void AddCharacter(float x, float y) {
        auto body = std::make_unique<TWobbix>(&Level->World, static_cast<int32_t>(Bodies.size()) + 1, 0, x, y, nullptr);
        TWobFigure& figure = *body->Figure;
        figure.SetCount(8);
        for (int32_t i = 0; i < 8; ++i) {
            // Evaluated from the left in double, so i / 8 is never an integer division: i = 1
            // gives a quarter of pi and a point near (14.14, 14.14).
            const double a = 2.0 * std::numbers::pi * i / 8;
            figure.Points[static_cast<size_t>(i)].X = static_cast<float>(20.0 * DetCos(a));
            figure.Points[static_cast<size_t>(i)].Y = static_cast<float>(20.0 * DetSin(a));
        }
        figure.BuildSprings();
        body->PlaceAt(true, x, y);
        // The raw pointer has to be taken before the move on the next line empties "body". It
        // stays valid when Bodies grows, since only the owning pointers are moved.
        Level->Characters.push_back(body.get());
        Bodies.push_back(std::move(body));
    }

    std::unique_ptr<TLevel> Level;
    // Owns the bodies, while Level->Characters only points at them. Entries 0 and 1 are the
    // "first" and "second" handed to a ChangeCase.
    std::vector<std::unique_ptr<TWobbix>> Bodies;
};

struct ChangeCase {
    const char* Name;
    std::function<void(TLevel& level, TWobbix& first, TWobbix& second)> Change;
};

TEST_F(WorldHashTest, EveryChangeOfTheSimulationStateChangesTheHash) {
    const ChangeCase cases[] = {
        {"the step number", [](TLevel& level, TWobbix&, TWobbix&) { level.Tick += 1; }},
        {"the random seed", [](TLevel&, TWobbix&, TWobbix&) { CurrentRandom().RandSeed += 1; }},
        {"the table position", [](TLevel&, TWobbix&, TWobbix&) { NextRandom(); }},
        {"a vertex by one bit",
         [](TLevel&, TWobbix&, TWobbix& second) {
             // nextafter gives the neighbouring float, the smallest change the coordinate can
             // hold.
             float& y = second.Vertices[3].Y;
             y = std::nextafter(y, 1.0e9f);
         }},
        {"a velocity", [](TLevel&, TWobbix& first, TWobbix&) { first.Vertices[0].VelX = 0.5f; }},
        {"a force", [](TLevel&, TWobbix& first, TWobbix&) { first.Vertices[7].ForceY = -1.0f; }},
        {"a glue flag", [](TLevel&, TWobbix& first, TWobbix&) { first.Vertices[2].Glued = true; }},
        {"a spring", [](TLevel&, TWobbix&, TWobbix& second) { second.Vertices[1].Springs[5].Stiffness *= 3.0f; }},
        {"the body touched", [](TLevel&, TWobbix& first, TWobbix& second) { first.Vertices[4].ContactBody = &second; }},
        {"a control flag", [](TLevel&, TWobbix&, TWobbix& second) { second.Controls.JumpHeld = true; }},
        {"the dead flag", [](TLevel&, TWobbix& first, TWobbix&) { first.Dead = true; }},
        {"the air left", [](TLevel&, TWobbix& first, TWobbix&) { first.Air -= 1; }},
        {"the idle counter", [](TLevel&, TWobbix& first, TWobbix&) { first.IdleCounter += 1; }},
        {"the roster order",
         [](TLevel& level, TWobbix&, TWobbix&) { std::swap(level.Characters[0], level.Characters[1]); }},
        {"a spline object moved",
         [](TLevel& level, TWobbix&, TWobbix&) { level.AddSplineObj()->Splines[0].P0.X += 1.0f; }},
    };
    const uint64_t before = WorldHash(*Level);
    for (const ChangeCase& row : cases) {
        SCOPED_TRACE(row.Name);
        // Every case starts from the same state: the hash of an unchanged world is the same every time.
        ASSERT_EQ(WorldHash(*Level), before);
        // Only what the rows above touch is saved here. A new row that changes anything else needs
        // its own save and restore, or the check at the start of the following row stops the test.
        const TRandomState savedRandom = CurrentRandom();
        const int32_t savedTick = Level->Tick;
        // A copy of the whole vector, so one assignment restores positions, speeds, forces, glue
        // flags and contacts together.
        std::vector<TWobbixVertex> vertices1 = Bodies[0]->Vertices;
        std::vector<TWobbixVertex> vertices2 = Bodies[1]->Vertices;
        const TWobbix& first = *Bodies[0];
        const bool dead = first.Dead;
        const int32_t air = first.Air;
        const int32_t idle = first.IdleCounter;
        const TControlFlags controls = Bodies[1]->Controls;

        row.Change(*Level, *Bodies[0], *Bodies[1]);
        EXPECT_NE(WorldHash(*Level), before);

        CurrentRandom() = savedRandom;
        Level->Tick = savedTick;
        Bodies[0]->Vertices = vertices1;
        Bodies[1]->Vertices = vertices2;
        Bodies[0]->Dead = dead;
        Bodies[0]->Air = air;
        Bodies[0]->IdleCounter = idle;
        Bodies[1]->Controls = controls;
        // Puts the roster back in its original order, which undoes the swap.
        Level->Characters = {Bodies[0].get(), Bodies[1].get()};
        // The level starts without spline objects, so one found here was added by the row just
        // run. Only one is removed, so a row may add no more than one.
        if (!Level->SplineObjs.empty()) {
            Level->DeleteSplineObjAt(0);
        }
    }
}

TEST_F(WorldHashTest, WhatOnlyTheViewOrTheFeedingOfTheRunChangesLeavesTheHash) {
    const ChangeCase cases[] = {
        {"the camera point",
         [](TLevel&, TWobbix& first, TWobbix&) {
             first.CameraPoint = {1.0f, 2.0f};
         }},
        {"the camera zoom", [](TLevel&, TWobbix& first, TWobbix&) { first.CameraZoom = 2.0f; }},
        {"the detail level", [](TLevel&, TWobbix& first, TWobbix&) { first.DetailLevel = 3; }},
        {"the view fraction",
         [](TLevel&, TWobbix& first, TWobbix&) {
             first.Controls.ViewFraction = {0.5f, 0.5f};
         }},
        {"the info display", [](TLevel&, TWobbix& first, TWobbix&) { first.InfoFade = 12; }},
        {"the recorded length",
         [](TLevel& level, TWobbix&, TWobbix&) { level.InputRecord.RecordControl(ControlRightBit, 0, 0, 500); }},
        {"the replay flag", [](TLevel& level, TWobbix&, TWobbix&) { level.ReplayMode = true; }},
        {"the level camera", [](TLevel& level, TWobbix&, TWobbix&) { level.Camera.Zoom = 3.0f; }},
        {"the jump statistics", [](TLevel& level, TWobbix&, TWobbix&) { level.JumpCount += 5; }},
    };
    const uint64_t before = WorldHash(*Level);
    for (const ChangeCase& row : cases) {
        SCOPED_TRACE(row.Name);
        // Nothing is restored between the rows, so each check covers all the changes made so far.
        // Once a row alters the hash, the rows after it can fail too; the first one reported is
        // the one to look at.
        row.Change(*Level, *Bodies[0], *Bodies[1]);
        EXPECT_EQ(WorldHash(*Level), before);
    }
}

} // namespace
} // namespace wx
