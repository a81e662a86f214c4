#pragma once
// A level built in code for the character tests and benchmarks: solid spline objects made straight from
// an outline (no object file, no triangulation) and round characters that live in the level's world.
//
// Every value is computed exactly as the scenes that share this did on their own, so the stored
// determinism hash stays what it is: change the maths here only together with that hash.

#include "core/declars.h"
#include "core/det_math.h"
#include "core/main_form.h"
#include "core/my_geometry.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "media/mesh.h"
#include "round_body.h"
#include "world/spline_obj.h"
#include "world/wob_figure.h"
#include "world/wobbix.h"

#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

namespace wx::test {

// Adds a solid object-mode spline object of the level whose one mesh is the closed outline, with a plain
// edge ring. The outline must run clockwise on the screen (Y down), so that the edge normals point out of
// the object. The collision edges are not rebuilt: call BuildCollisionEdges once every object is in.
inline void AddSolidOutline(TLevel& level, const std::vector<TMyPoint>& outline) {
    TSplineObj* object = level.AddSplineObj();
    TMesh* mesh = object->Meshes->AddMesh();
    mesh->SourceVertices = outline;
    mesh->DeformedVertices = outline;
    mesh->Outline = outline;
    mesh->OutlinePoints.resize(outline.size());
    const auto count = static_cast<int32_t>(outline.size());
    for (int32_t i = 0; i < count; ++i) {
        mesh->EdgeRing.push_back({i, (i + count - 1) % count, (i + 1) % count, 0.0f, 0.0f});
    }
}

// A slab from left to right between top and bottom, its top cut into topEdges equal edges, exactly
// horizontal, as a traced outline makes them.
inline std::vector<TMyPoint> SlabOutline(float left, float right, float top, float bottom, int32_t topEdges) {
    std::vector<TMyPoint> outline;
    for (int32_t i = 0; i <= topEdges; ++i) {
        outline.push_back({left + (right - left) * static_cast<float>(i) / static_cast<float>(topEdges), top});
    }
    outline.push_back({right, bottom});
    outline.push_back({left, bottom});
    return outline;
}

// A floor over the whole scene with a bowl (half a sine) sunk into it, and a wall at either side.
struct TBowlFloor {
    float FloorTop = 800.0f;
    float FloorBottom = 900.0f;
    float BowlLeft = 450.0f;
    float BowlRight = 950.0f;
    float BowlDepth = 60.0f;
    float WallWidth = 60.0f;
    float SceneRight = 1600.0f;
    int32_t FlatSegments = 8;
    int32_t BowlSegments = 10;
};

// Adds the floor and its two walls and builds the collision edges.
inline void AddBowlFloor(TLevel& level, const TBowlFloor& floor) {
    // The floor's top from left to right, then its bottom; the flat parts in short edges.
    std::vector<TMyPoint> ground;
    const auto flatSegments = static_cast<float>(floor.FlatSegments);
    for (int32_t i = 0; i < floor.FlatSegments; ++i) {
        ground.push_back({floor.BowlLeft * static_cast<float>(i) / flatSegments, floor.FloorTop});
    }
    for (int32_t i = 0; i <= floor.BowlSegments; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(floor.BowlSegments);
        const float x = floor.BowlLeft + (floor.BowlRight - floor.BowlLeft) * static_cast<float>(t);
        const double depth = static_cast<double>(floor.BowlDepth) * DetSin(std::numbers::pi * t);
        ground.push_back({x, floor.FloorTop + static_cast<float>(depth)});
    }
    for (int32_t i = 1; i <= floor.FlatSegments; ++i) {
        const float x = floor.BowlRight + (floor.SceneRight - floor.BowlRight) * static_cast<float>(i) / flatSegments;
        ground.push_back({x, floor.FloorTop});
    }
    ground.push_back({floor.SceneRight, floor.FloorBottom});
    ground.push_back({0.0f, floor.FloorBottom});
    AddSolidOutline(level, ground);

    const float wallLeft = floor.SceneRight - floor.WallWidth;
    AddSolidOutline(level,
                    {{0.0f, 0.0f}, {floor.WallWidth, 0.0f}, {floor.WallWidth, floor.FloorTop}, {0.0f, floor.FloorTop}});
    AddSolidOutline(
        level,
        {{wallLeft, 0.0f}, {floor.SceneRight, 0.0f}, {floor.SceneRight, floor.FloorTop}, {wallLeft, floor.FloorTop}});
    level.BuildCollisionEdges();
    ForceOneStep = false;
}

// The player slot of a computer player, not on this machine.
inline TMultiPlayer& ComputerSlot() {
    static TMultiPlayer slot = [] {
        TMultiPlayer made;
        made.IsBot = true;
        return made;
    }();
    return slot;
}

// A level and characters that the scene makes itself rather than the roster: they are in the level's
// character list (so the ray queries meet them) and owned by Bodies, in the same order.
class TCharacterScene {
public:
    TCharacterScene() = default;
    TCharacterScene(const TCharacterScene&) = delete;
    TCharacterScene& operator=(const TCharacterScene&) = delete;
    ~TCharacterScene() { RemoveCharacters(); }

    // A round character centred on (x, y), living in the level, appended to the character list.
    TWobbix& AddCharacter(float x, float y, int32_t n, double radius) {
        auto body = std::make_unique<TWobbix>(&Level->World, static_cast<int32_t>(Bodies.size()) + 1, 0, x, y, nullptr);
        ShapeRoundBody(*body, n, radius, x, y);
        Level->Characters.push_back(body.get());
        Bodies.push_back(std::move(body));
        return *Bodies.back();
    }

    // A round character of 20 vertices and radius 26, a computer player of the match.
    TWobbix& AddComputerPlayer(float x, float y) {
        TWobbix& body = AddCharacter(x, y, 20, 26.0);
        body.Participant = true;
        body.Bot = true;
        body.PlayerSlot = &ComputerSlot();
        return body;
    }

    // The character list emptied before the bodies go, so that it never names a freed body.
    void RemoveCharacters() {
        if (Level != nullptr) {
            Level->Characters.clear();
        }
        Bodies.clear();
    }

    // One step of the characters as the level's step runs them: the step number and the seed move on,
    // then every body, in order, gets prepare(slot, body) and runs its step.
    template <typename Prepare> void Step(Prepare&& prepare) {
        Level->Tick += 1;
        CurrentRandom().RandSeed = static_cast<uint32_t>(Level->Tick);
        for (size_t slot = 0; slot < Bodies.size(); ++slot) {
            prepare(slot, *Bodies[slot]);
            Bodies[slot]->Update();
        }
    }

    void Step() {
        Step([](size_t, TWobbix&) {});
    }

    std::unique_ptr<TLevel> Level = std::make_unique<TLevel>();
    std::vector<std::unique_ptr<TWobbix>> Bodies;
};

} // namespace wx::test
