#pragma once
// The navigation block of a level file: the area grid of the computer players, the areas with their links,
// and the route table.
//
// Block (after the level's marker byte 0xDE, which the level writer puts): Int32 width (columns, at most
// 1000), Int32 height (rows), four Singles left, top, right, bottom of the covered rectangle, 8 reserved
// bytes, the grid column after column (height area ids per column); the area marker byte (0xDE: 256 area
// records follow); the Int16 table marker (10101: the route table follows: for every area id its 256 route
// flag bytes, then its 256 route lengths as Singles); 29 reserved bytes.
//
// Area record: link count byte; every link as 16 bytes (target id, the bytes L, R, m, J, B, 2 reserved
// bytes, Single length, 4 reserved bytes) and a reserved byte; the roll-reversed byte; the centre as two
// Singles; the editing colour; a marker byte (0xDE: the bytes up-is-left, up-is-right and a reserved byte
// follow).

#include "datagen/typed_writer.h"

#include <cstdint>
#include <vector>

namespace wx::datagen {

constexpr uint8_t NavigationBlockMarker = 0xDE;
constexpr uint8_t NavigationAreasMarker = 0xDE;
constexpr uint8_t NavigationWallFlagsMarker = 0xDE;
constexpr int16_t NavigationRouteTableMarker = 10101;
constexpr int32_t NavigationAreaCount = 256;
constexpr int32_t NavigationMaxColumns = 1000;

struct NavigationLinkRecord {
    uint8_t Target = 0;
    bool RollLeft = false;
    bool RollRight = false;
    bool M = false;
    bool Jump = false;
    bool Brake = false;
    float Length = 0.0f;
};

struct NavigationAreaRecord {
    std::vector<NavigationLinkRecord> Links;
    bool RollReversed = false;
    float CentreX = 0.0f;
    float CentreY = 0.0f;
    // Packed alpha << 24 | red << 16 | green << 8 | blue.
    uint32_t Colour = 0;
    // Without it the record ends after the marker byte and the wall flags are not stored.
    bool HasWallFlags = true;
    bool UpIsLeft = false;
    bool UpIsRight = false;
};

struct NavigationRecord {
    int32_t Width = 0;
    int32_t Height = 0;
    float Left = 0.0f;
    float Top = 0.0f;
    float Right = 0.0f;
    float Bottom = 0.0f;
    // Column after column; missing ids are written as 0.
    std::vector<uint8_t> Cells;
    bool HasAreas = false;
    // Indexed by area id; areas beyond the list are written without links.
    std::vector<NavigationAreaRecord> Areas;
    bool HasRouteTable = false;
    // Entry from * 256 + to; missing entries are written as 0.
    std::vector<uint8_t> RouteFlags;
    std::vector<float> RouteLengths;
};

// The flags byte of a known route whose first link has these controls.
uint8_t NavigationRouteFlags(bool rollLeft, bool rollRight, bool jump, bool m, bool brake);

// The block without its marker; a width above 1000 columns is written as 1000.
void WriteNavigation(TypedWriter& out, const NavigationRecord& record);

} // namespace wx::datagen
