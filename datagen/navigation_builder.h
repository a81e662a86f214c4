#pragma once
// Builds the navigation map of a level from its solid world, seen from the side (Y grows downwards).
//
// A grid of cells covers the level's rectangle; a cell is solid when its centre is. The walkable surfaces
// are the empty cells right above solid ones. From each of them the builder walks a character's width of
// ground to the next column on either side, following the exact surface of the solid test: where the ground
// goes on within a small rise the two cells lie on one surface; where it ends in a drop the character falls
// onto the first surface below; a surface higher up in the next column whose end lies at that border can be
// jumped onto when the character's jump reaches it and nothing overhead is in the way.
//
// Surfaces are cut into areas at every place where a jump or a drop leaves them, with a short area of its own
// for the run-up to each jump, and wherever they grow longer than a few character widths (at most 255 areas;
// ids from 1, left to right, top to bottom). Every
// empty cell belongs to the surface it would fall onto, every solid cell to the area above it. Each area's
// centre is where a character rolling in its middle has its centre. Links join neighbouring areas of one
// surface (roll toward the neighbour), lead off edges (the direction alone) and up onto steps and ledges
// (the direction and jump; out of a stretch too short for a run-up, a pit between a wall and a rim, also the
// brake, so that the jump is a standing one). The route table holds, for every pair of areas, the answer of the game's
// own route search over those links, so that the game can answer from the table without searching.

#include "datagen/navigation_writer.h"

#include <cstdint>
#include <functional>

namespace wx::datagen {

struct NavigationWorld {
    // The covered rectangle of the main layer; the grid may end up to a cell further right and down.
    float Left = 0.0f;
    float Top = 0.0f;
    float Right = 0.0f;
    float Bottom = 0.0f;
    // The side of a cell; cells grow wider where the rectangle would need more than 1000 columns.
    float CellSize = 20.0f;
    // Whether the point lies inside solid ground.
    std::function<bool(float x, float y)> Solid;
};

struct NavigationCharacter {
    // How far the character's centre lies above the ground it rests on.
    float Radius = 38.0f;
    // How far its centre rises in a jump from rest.
    float JumpHeight = 290.0f;
    // How long an area may grow along its surface before it is cut.
    float AreaWidth = 200.0f;
};

// The block of the level, with its areas, links and route table.
NavigationRecord BuildNavigation(const NavigationWorld& world, const NavigationCharacter& character);

// Recomputes every link's length from the area centres, the way the game does when it reads the block, and
// fills the route table with the routes the game's route search finds over those links.
void FillNavigationRoutes(NavigationRecord& record);

} // namespace wx::datagen
