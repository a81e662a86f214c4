#pragma once
// The navigation map of the computer players: areas of the level joined by links that tell a steering
// character which way to roll, when to jump and when to brake.
//
// A grid of cells over a rectangle of the main layer gives every cell an area id (0 to 255); every area
// carries its links to neighbour areas, and a stored route table of 256 x 256 entries may give the first
// link and the length of the best route between two areas. The map is made with the level, filled once
// from the navigation block of the level file, and freed with the level. Route planning lives with the
// navigation rules.

#include "core/my_geometry.h"
#include "world/nav_link.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace wx {

class TLevel;
class TMassFileStream;
class TWobbix;

constexpr int32_t NavAreaCount = 256;
// Columns beyond this are not kept.
constexpr int32_t NavMaxColumns = 1000;
// Markers of the navigation block.
constexpr uint8_t NavAreaMarker = 0xDE;
constexpr uint8_t NavUpFlagsMarker = 0xDE;
constexpr int16_t NavRouteTableMarker = 10101;
// Route flags byte: bit 7 = a route is known; the flags of its first link below it.
constexpr uint8_t NavRouteKnown = 0x80;

// A route through the map: the area ids from the start to the target, both included.
struct TNavPath {
    int32_t Count = 0;
    std::array<uint8_t, NavAreaCount> Ids{};
};

struct TAI_Area {
    std::vector<TAI_Link> Links;
    // Left and right are swapped in this area.
    uint8_t RollReversed = 0;
    // The link being edited by editing tools.
    uint8_t EditLink = 0;
    TMyPoint Centre{0.0f, 0.0f};
    // Shown only by editing tools.
    uint32_t Colour = 0;
    // Scratch of the route search.
    int32_t SearchParent = 0;
    int32_t SearchStamp = 0;
    // The way leads up or down a wall here.
    uint8_t UpIsLeft = 0;
    uint8_t UpIsRight = 0;
    // This area's row of the route table.
    std::array<uint8_t, NavAreaCount> RouteFlags{};
    std::array<float, NavAreaCount> RouteLength{};
};

class TAI {
public:
    // An empty map: no grid, no links, no route table; area 0 selected.
    explicit TAI(TLevel* level);
    TAI(const TAI&) = delete;
    TAI& operator=(const TAI&) = delete;

    // The navigation block of the level file (after its marker). False on a cut block; the map is then
    // empty again.
    bool LoadFromStream(TMassFileStream& stream);
    // A fresh grid of zero cells (width limited to NavMaxColumns); areas 1 to 255 lose their links and get
    // random colours from the run-time generator.
    void InitGrid(int32_t width, int32_t height, const TMyRect& bounds);
    // Every link of an area that some cell uses gets the distance between the two area centres as its
    // length; the route table is no longer trusted.
    void ComputeLinkLengths();

    // The cell under the point; false when the point is outside the grid.
    bool CellAt(const TMyPoint& point, int32_t& column, int32_t& row) const;
    // The area under the point; 0 outside the grid or while the map has none.
    uint8_t AreaAt(const TMyPoint& point) const;
    // The id of a cell; the cell must be inside the grid.
    uint8_t Cell(int32_t column, int32_t row) const {
        return Cells[static_cast<std::size_t>(column) * CellRows() + static_cast<std::size_t>(row)];
    }

    // The best route from one area to another; every output is optional. True when a route is known or
    // found (start equal to target included). Without a path output a valid route table answers with the
    // flags of the route's first link (into link) and its length; otherwise a search over the links gives
    // the path, the first link copied whole (link is left alone when none leads to the first hop) and,
    // only when a path is asked for too, the sum of the path's link lengths.
    bool FindRoute(uint8_t start, uint8_t target, TAI_Link* link = nullptr, TNavPath* path = nullptr,
                   float* length = nullptr);
    // The controls from one point toward another: false when either point is outside the grid or no route
    // joins their areas. Inside one area: left or right from InAreaDirection, m set, no jump, no brake.
    bool GetDirections(const TMyPoint& from, const TMyPoint& to, TNavPath* path = nullptr, TAI_Link* link = nullptr);
    // Inside one area: true to roll left toward the point, false to roll right. Radial gravity turns the
    // way so that down is toward the gravity centre.
    bool InAreaDirection(uint8_t area, const TMyPoint& from, const TMyPoint& to) const;
    // Copies into the character's steering link the link of its area whose target has the longest route,
    // by the route table, to any other-team character within 1000 units on both axes (the first of equal
    // links; link 0 with nobody near); nothing in an area without links.
    void ChooseFleeLink(TWobbix& character) const;
    // The route length between two points: 0 when either is outside the grid, -1 when no route is found.
    float PathLength(const TMyPoint& from, const TMyPoint& to);

    TLevel* Level = nullptr;
    int32_t Width = 0;
    int32_t Height = 0;
    TMyRect Bounds{0.0f, 0.0f, 0.0f, 0.0f};
    float BoundsWidth = 0.0f;
    float BoundsHeight = 0.0f;
    // Column after column, Height ids each.
    std::vector<uint8_t> Cells;
    std::array<TAI_Area, NavAreaCount> Areas{};
    uint8_t SelectedAreaId = 0;
    TAI_Area* SelectedArea = nullptr;
    // The distinct area ids of the grid, in grid order.
    std::array<uint8_t, NavAreaCount> IdList{};
    int32_t IdCount = 0;
    int32_t SearchStamp = 0;
    bool RouteTableValid = false;

private:
    // The areas of both points; false when either is outside the grid.
    bool AreasAt(const TMyPoint& from, const TMyPoint& to, uint8_t& fromArea, uint8_t& toArea) const;
    std::size_t CellRows() const { return Height > 0 ? static_cast<size_t>(Height) : 0; }
    // Back to the state of a new map.
    void Clear();
    // No stored length below zero or NaN (damaged files): such a length would win every choice.
    void ClampStoredLengths();
    // The length of the route the search has so far from the start to a visited area.
    float SearchDistance(uint8_t start, uint8_t area);
    // The search came to the area from the parent (for the first time, or by a shorter way).
    void SetSearchParent(uint8_t area, uint8_t parent, bool firstVisit);
    // The way from the start through from and the link of that length is shorter than the one to to.
    bool IsShorterWay(uint8_t start, uint8_t from, float length, uint8_t to);
    // The sum of the first link of each area of the path to the next.
    float PathLinksLength(const TNavPath& path) const;

    // Search scratch beside the areas' parents and stamps, kept small so that a walk up a parent chain
    // stays in the nearest cache: the parents once more, the distance of each visited area as long as no
    // parent changed (DistanceEpoch), the links of each area's parent that lead to it (one or more, and
    // the first one's length), and which areas the next pass list holds.
    std::array<uint8_t, NavAreaCount> ParentOf{};
    std::array<float, NavAreaCount> DistanceCache{};
    std::array<uint64_t, NavAreaCount> DistanceCacheEpoch{};
    uint64_t DistanceEpoch = 0;
    std::array<float, NavAreaCount> ParentLinkLength{};
    std::array<uint8_t, NavAreaCount> ParentLinkCount{};
    std::array<uint64_t, NavAreaCount> PassListMark{};
    uint64_t PassListStamp = 0;
    // The sum in double and the number of the lengths up each visited area's parent chain, and the same
    // of the links from each area's parent; each area's children in a list, so that a changed parent
    // updates the sums below it. Used while every length met in this search is finite and not below
    // zero (SearchSound).
    std::array<double, NavAreaCount> ChainSum{};
    std::array<int32_t, NavAreaCount> ChainTerms{};
    std::array<int16_t, NavAreaCount> FirstChild{};
    std::array<int16_t, NavAreaCount> NextSibling{};
    std::array<int16_t, NavAreaCount> PrevSibling{};
    std::array<double, NavAreaCount> ParentLinkSum{};
    std::array<int32_t, NavAreaCount> ParentLinkTerms{};
    bool SearchSound = false;
};

} // namespace wx
