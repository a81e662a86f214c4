#include "datagen/navigation_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <vector>

namespace wx::datagen {

namespace {

constexpr int32_t NoCell = -1;
constexpr int32_t MaxAreaId = 255;
// The walk along the ground moves this far at a time and looks for the surface this finely.
constexpr float WalkStep = 4.0f;
constexpr float ProbeStep = 1.0f;
constexpr int32_t Bisections = 16;
// A rise or fall of the ground below this part of the radius is rolled over.
constexpr float RollRiseFactor = 0.6f;
// The stretch of ground before a step or ledge from which the character jumps, in radii.
constexpr float ApproachFactor = 3.0f;
// A jump must lift the centre this part of the radius above the ledge it lands on.
constexpr float JumpClearanceFactor = 0.5f;

// What the ground does on the way from one column's centre to the next.
enum class Ground { Goes, Rises, Ends };

// Sides are indexed 0 for left, 1 for right.
constexpr std::array<int32_t, 2> SideStep = {-1, 1};

struct SurfaceCell {
    int32_t Column = 0;
    int32_t Row = 0;
    // The exact top of the ground at the column's centre.
    float Height = 0.0f;
    std::array<Ground, 2> Way{Ground::Rises, Ground::Rises};
    // The surface cell the ground leads to, the one a drop lands on and the one a jump reaches, each side.
    std::array<int32_t, 2> Next{NoCell, NoCell};
    std::array<int32_t, 2> Drop{NoCell, NoCell};
    std::array<int32_t, 2> Jump{NoCell, NoCell};
    int32_t Piece = NoCell;
    int32_t Area = 0;
};

class Builder {
public:
    Builder(const NavigationWorld& world, const NavigationCharacter& character)
        : World(world), Character(character), RollRise(character.Radius * RollRiseFactor) {}

    NavigationRecord Build() {
        NavigationRecord record;
        const float width = World.Right - World.Left;
        const float height = World.Bottom - World.Top;
        if (!World.Solid || !(World.CellSize > 0.0f) || !(width > 0.0f) || !(height > 0.0f)) {
            return record;
        }
        Columns = static_cast<int32_t>(std::ceil(width / World.CellSize));
        ColumnWidth = World.CellSize;
        if (Columns > NavigationMaxColumns) {
            Columns = NavigationMaxColumns;
            ColumnWidth = width / static_cast<float>(Columns);
        }
        Rows = static_cast<int32_t>(std::ceil(height / World.CellSize));
        RowHeight = World.CellSize;
        ClassifyCells();
        FindSurfaces();
        FollowGround();
        FindDropsAndJumps();
        MakeAreas();

        record.Width = Columns;
        record.Height = Rows;
        record.Left = World.Left;
        record.Top = World.Top;
        record.Right = World.Left + static_cast<float>(Columns) * ColumnWidth;
        record.Bottom = World.Top + static_cast<float>(Rows) * RowHeight;
        record.Cells = AreaCells();
        record.HasAreas = true;
        record.Areas = AreaRecords();
        FillNavigationRoutes(record);
        return record;
    }

private:
    float ColumnX(int32_t column) const { return World.Left + (static_cast<float>(column) + 0.5f) * ColumnWidth; }
    float RowY(int32_t row) const { return World.Top + (static_cast<float>(row) + 0.5f) * RowHeight; }
    size_t CellIndex(int32_t column, int32_t row) const {
        return static_cast<size_t>(column) * static_cast<size_t>(Rows) + static_cast<size_t>(row);
    }
    bool Solid(float x, float y) const { return World.Solid(x, y); }

    void ClassifyCells() {
        SolidCells.assign(static_cast<size_t>(Columns) * static_cast<size_t>(Rows), false);
        for (int32_t column = 0; column < Columns; ++column) {
            for (int32_t row = 0; row < Rows; ++row) {
                SolidCells[CellIndex(column, row)] = Solid(ColumnX(column), RowY(row));
            }
        }
    }

    // The top of the ground between an empty point and a solid one below it.
    float SurfaceBetween(float x, float empty, float solid) const {
        for (int32_t i = 0; i < Bisections; ++i) {
            const float middle = 0.5f * (empty + solid);
            (Solid(x, middle) ? solid : empty) = middle;
        }
        return solid;
    }

    void FindSurfaces() {
        ColumnSurfaces.assign(static_cast<size_t>(Columns), {});
        for (int32_t column = 0; column < Columns; ++column) {
            for (int32_t row = 0; row + 1 < Rows; ++row) {
                if (SolidCells[CellIndex(column, row)] || !SolidCells[CellIndex(column, row + 1)]) {
                    continue;
                }
                SurfaceCell cell;
                cell.Column = column;
                cell.Row = row;
                cell.Height = SurfaceBetween(ColumnX(column), RowY(row), RowY(row + 1));
                ColumnSurfaces[static_cast<size_t>(column)].push_back(static_cast<int32_t>(Surfaces.size()));
                Surfaces.push_back(cell);
            }
        }
    }

    // Follows the ground from the cell's column to the next one on the side, in short steps, as a rolling
    // character would: the ground may rise or fall a little at each step, and the character must fit above it.
    Ground Walk(const SurfaceCell& cell, size_t side, float& height) const {
        const auto steps = std::max<int32_t>(1, static_cast<int32_t>(std::ceil(ColumnWidth / WalkStep)));
        const float start = ColumnX(cell.Column);
        const auto direction = static_cast<float>(SideStep[side]);
        float y = cell.Height;
        for (int32_t k = 1; k <= steps; ++k) {
            const float x = start + direction * ColumnWidth * static_cast<float>(k) / static_cast<float>(steps);
            const float probe = y - 0.5f * ProbeStep;
            bool found = false;
            if (Solid(x, probe)) {
                for (float rise = ProbeStep; rise <= RollRise && !found; rise += ProbeStep) {
                    if (!Solid(x, probe - rise)) {
                        y = SurfaceBetween(x, probe - rise, probe - rise + ProbeStep);
                        found = true;
                    }
                }
                if (!found) {
                    return Ground::Rises;
                }
            } else {
                for (float fall = ProbeStep; fall <= RollRise && !found; fall += ProbeStep) {
                    if (Solid(x, probe + fall)) {
                        y = SurfaceBetween(x, probe + fall - ProbeStep, probe + fall);
                        found = true;
                    }
                }
                if (!found) {
                    return Ground::Ends;
                }
            }
            if (Solid(x, y - Character.Radius)) {
                // Too low a gap for the character: as good as a wall.
                return Ground::Rises;
            }
        }
        height = y;
        return Ground::Goes;
    }

    // Whether nothing solid lies on the vertical from just above the ground up to the height top.
    bool OpenAbove(float x, float ground, float top) const {
        for (float y = ground - ProbeStep; y >= top; y -= WalkStep) {
            if (Solid(x, y)) {
                return false;
            }
        }
        return !Solid(x, top);
    }

    bool HasNeighbour(const SurfaceCell& cell, size_t side) const {
        const int32_t column = cell.Column + SideStep[side];
        return column >= 0 && column < Columns;
    }

    const std::vector<int32_t>& SurfacesOf(int32_t column) const { return ColumnSurfaces[static_cast<size_t>(column)]; }

    void FollowGround() {
        for (SurfaceCell& cell : Surfaces) {
            for (size_t side = 0; side < 2; ++side) {
                if (!HasNeighbour(cell, side)) {
                    continue;
                }
                float height = 0.0f;
                cell.Way[side] = Walk(cell, side, height);
                if (cell.Way[side] != Ground::Goes) {
                    continue;
                }
                // The walk ends on one of the next column's surface cells, within a cell of its top.
                int32_t best = NoCell;
                float bestGap = RowHeight;
                for (const int32_t other : SurfacesOf(cell.Column + SideStep[side])) {
                    const float gap = std::abs(Surfaces[static_cast<size_t>(other)].Height - height);
                    if (gap < bestGap) {
                        bestGap = gap;
                        best = other;
                    }
                }
                cell.Next[side] = best;
                if (best == NoCell) {
                    cell.Way[side] = Ground::Rises;
                }
            }
        }
    }

    void FindDropsAndJumps() {
        const float reach = Character.JumpHeight - Character.Radius * JumpClearanceFactor;
        const float body = 2.0f * Character.Radius;
        for (SurfaceCell& cell : Surfaces) {
            for (size_t side = 0; side < 2; ++side) {
                if (!HasNeighbour(cell, side)) {
                    continue;
                }
                const int32_t column = cell.Column + SideStep[side];
                const float x = ColumnX(cell.Column);
                const float nextX = ColumnX(column);
                for (const int32_t other : SurfacesOf(column)) {
                    const SurfaceCell& target = Surfaces[static_cast<size_t>(other)];
                    // Off an edge the character falls onto the first surface below.
                    if (cell.Way[side] == Ground::Ends && target.Height > cell.Height - RollRise &&
                        (cell.Drop[side] == NoCell ||
                         target.Height < Surfaces[static_cast<size_t>(cell.Drop[side])].Height)) {
                        cell.Drop[side] = other;
                    }
                    // Onto the lowest ledge above whose end lies at this border, when the jump reaches it and
                    // the character has room above its take-off and its landing.
                    const float rise = cell.Height - target.Height;
                    if (rise > RollRise && rise <= reach && target.Way[1 - side] == Ground::Ends &&
                        (cell.Jump[side] == NoCell ||
                         target.Height > Surfaces[static_cast<size_t>(cell.Jump[side])].Height) &&
                        OpenAbove(x, cell.Height, target.Height - body) &&
                        OpenAbove(nextX, target.Height, target.Height - body)) {
                        cell.Jump[side] = other;
                    }
                }
            }
        }
    }

    // A surface is the chain of cells the ground leads along; the cells of every surface are cut into pieces
    // at each jump or drop that leaves them, before each jump, and wherever a piece would grow longer than
    // the area width. When
    // that gives more pieces than there are area ids, the pieces grow.
    void MakeAreas() {
        std::vector<std::vector<int32_t>> chains = Chains();
        const float total = static_cast<float>(Columns) * ColumnWidth;
        float areaWidth = std::max(Character.AreaWidth, ColumnWidth);
        int32_t pieces = CutPieces(chains, areaWidth);
        while (pieces > MaxAreaId && areaWidth < total) {
            areaWidth *= 2.0f;
            pieces = CutPieces(chains, areaWidth);
        }
        // Ids in the order of the pieces' first cells, column by column and top to bottom; pieces beyond the
        // last id stay without an area.
        std::vector<int32_t> pieceArea(static_cast<size_t>(pieces), 0);
        int32_t next = 1;
        for (SurfaceCell& cell : Surfaces) {
            int32_t& area = pieceArea[static_cast<size_t>(cell.Piece)];
            if (area == 0 && next <= MaxAreaId) {
                area = next++;
            }
            cell.Area = area;
        }
        AreaCount = next - 1;
    }

    // The surfaces as chains of cells from left to right.
    std::vector<std::vector<int32_t>> Chains() const {
        std::vector<int32_t> root(Surfaces.size());
        std::iota(root.begin(), root.end(), 0);
        const auto find = [&root](int32_t i) {
            while (root[static_cast<size_t>(i)] != i) {
                root[static_cast<size_t>(i)] = root[static_cast<size_t>(root[static_cast<size_t>(i)])];
                i = root[static_cast<size_t>(i)];
            }
            return i;
        };
        for (size_t i = 0; i < Surfaces.size(); ++i) {
            for (const int32_t next : Surfaces[i].Next) {
                if (next != NoCell) {
                    const int32_t a = find(static_cast<int32_t>(i));
                    const int32_t b = find(next);
                    root[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
                }
            }
        }
        std::vector<int32_t> chainOf(Surfaces.size(), NoCell);
        std::vector<std::vector<int32_t>> chains;
        // Cells are listed column by column, so every chain comes out sorted from left to right.
        for (size_t i = 0; i < Surfaces.size(); ++i) {
            const auto r = static_cast<size_t>(find(static_cast<int32_t>(i)));
            if (chainOf[r] == NoCell) {
                chainOf[r] = static_cast<int32_t>(chains.size());
                chains.emplace_back();
            }
            chains[static_cast<size_t>(chainOf[r])].push_back(static_cast<int32_t>(i));
        }
        return chains;
    }

    bool LeavesRight(const SurfaceCell& cell) const { return cell.Drop[1] != NoCell || cell.Jump[1] != NoCell; }
    bool LeavesLeft(const SurfaceCell& cell) const { return cell.Drop[0] != NoCell || cell.Jump[0] != NoCell; }

    void SetPiece(const std::vector<int32_t>& chain, size_t begin, size_t end, int32_t piece) {
        for (size_t k = begin; k < end; ++k) {
            Surfaces[static_cast<size_t>(chain[k])].Piece = piece;
        }
    }

    int32_t CutPieces(const std::vector<std::vector<int32_t>>& chains, float areaWidth) {
        const auto approach = std::max<size_t>(
            1, static_cast<size_t>(std::ceil(Character.Radius * ApproachFactor / ColumnWidth - 1e-4f)));
        int32_t pieces = 0;
        for (const std::vector<int32_t>& chain : chains) {
            size_t begin = 0;
            while (begin < chain.size()) {
                size_t end = begin + 1;
                while (end < chain.size()) {
                    const SurfaceCell& left = Surfaces[static_cast<size_t>(chain[end - 1])];
                    const SurfaceCell& right = Surfaces[static_cast<size_t>(chain[end])];
                    if (right.Column != left.Column + 1 || LeavesRight(left) || LeavesLeft(right)) {
                        break;
                    }
                    ++end;
                }
                // A jump off either end of the stretch [begin, end) gets a short piece of its own, so that the
                // character jumps only near the step or ledge; the rest is cut evenly into pieces no wider than
                // the area width.
                size_t low = begin;
                size_t high = end;
                if (Surfaces[static_cast<size_t>(chain[low])].Jump[0] != NoCell && high - low > approach) {
                    SetPiece(chain, low, low + approach, pieces++);
                    low += approach;
                }
                if (Surfaces[static_cast<size_t>(chain[high - 1])].Jump[1] != NoCell && high - low > approach) {
                    SetPiece(chain, high - approach, high, pieces++);
                    high -= approach;
                }
                const size_t count = high - low;
                const auto parts = std::max<size_t>(
                    1, static_cast<size_t>(std::ceil(static_cast<float>(count) * ColumnWidth / areaWidth - 1e-4f)));
                for (size_t k = 0; k < count; ++k) {
                    Surfaces[static_cast<size_t>(chain[low + k])].Piece =
                        pieces + static_cast<int32_t>(k * parts / count);
                }
                pieces += static_cast<int32_t>(parts);
                begin = end;
            }
        }
        return pieces;
    }

    std::vector<uint8_t> AreaCells() const {
        std::vector<uint8_t> cells(SolidCells.size(), 0);
        std::vector<int32_t> surfaceArea(SolidCells.size(), 0);
        for (const SurfaceCell& cell : Surfaces) {
            surfaceArea[CellIndex(cell.Column, cell.Row)] = cell.Area;
        }
        for (int32_t column = 0; column < Columns; ++column) {
            // An empty cell belongs to the surface it would fall onto: the lowest cell of its empty stretch.
            uint8_t below = 0;
            for (int32_t row = Rows - 1; row >= 0; --row) {
                const size_t index = CellIndex(column, row);
                if (SolidCells[index]) {
                    below = 0;
                    continue;
                }
                if (row + 1 < Rows && SolidCells[CellIndex(column, row + 1)]) {
                    below = static_cast<uint8_t>(surfaceArea[index]);
                }
                cells[index] = below;
            }
            // A solid cell belongs to the area right above it.
            uint8_t above = 0;
            for (int32_t row = 0; row < Rows; ++row) {
                const size_t index = CellIndex(column, row);
                if (SolidCells[index]) {
                    cells[index] = above;
                } else {
                    above = cells[index];
                }
            }
        }
        // Solid cells with nothing above them (walls) take the nearest area of their row, the left one on a
        // tie, so that a character squeezed against a wall still finds its way.
        for (int32_t row = 0; row < Rows; ++row) {
            std::vector<int32_t> nearest(static_cast<size_t>(Columns), NoCell);
            std::vector<int32_t> distance(static_cast<size_t>(Columns), Columns + 1);
            int32_t last = NoCell;
            for (int32_t column = 0; column < Columns; ++column) {
                if (cells[CellIndex(column, row)] != 0) {
                    last = column;
                } else if (last != NoCell) {
                    nearest[static_cast<size_t>(column)] = last;
                    distance[static_cast<size_t>(column)] = column - last;
                }
            }
            last = NoCell;
            for (int32_t column = Columns - 1; column >= 0; --column) {
                if (cells[CellIndex(column, row)] != 0) {
                    last = column;
                } else if (last != NoCell && last - column < distance[static_cast<size_t>(column)]) {
                    nearest[static_cast<size_t>(column)] = last;
                }
            }
            for (int32_t column = 0; column < Columns; ++column) {
                const size_t index = CellIndex(column, row);
                const int32_t from = nearest[static_cast<size_t>(column)];
                if (SolidCells[index] && cells[index] == 0 && from != NoCell) {
                    cells[index] = cells[CellIndex(from, row)];
                }
            }
        }
        return cells;
    }

    std::vector<NavigationAreaRecord> AreaRecords() const {
        std::vector<NavigationAreaRecord> areas(NavigationAreaCount);
        std::vector<std::vector<const SurfaceCell*>> cellsOf(NavigationAreaCount);
        for (const SurfaceCell& cell : Surfaces) {
            if (cell.Area != 0) {
                cellsOf[static_cast<size_t>(cell.Area)].push_back(&cell);
            }
        }
        for (size_t id = 0; id < areas.size(); ++id) {
            NavigationAreaRecord& area = areas[id];
            // Translucent colours for editing tools, different from one area to the next.
            const auto shade = static_cast<uint32_t>((id * 67u) % 130u + 30u);
            area.Colour =
                0x64000000u | (shade << 16) | (((shade * 3u) % 130u + 30u) << 8) | ((shade * 7u) % 130u + 30u);
            const std::vector<const SurfaceCell*>& cells = cellsOf[id];
            if (cells.empty()) {
                continue;
            }
            // The middle of the piece: between its two middle cells when it has an even count.
            const SurfaceCell& a = *cells[(cells.size() - 1) / 2];
            const SurfaceCell& b = *cells[cells.size() / 2];
            area.CentreX = 0.5f * (ColumnX(a.Column) + ColumnX(b.Column));
            area.CentreY = 0.5f * (a.Height + b.Height) - Character.Radius;
        }
        // Links in the order of their cells, left side before right: rolling on to the neighbour along the
        // ground, falling off an edge, jumping up onto a ledge. One link per neighbour, the first found.
        // Out of a stretch too short to take a run-up (a pit between a wall and a rim) the character jumps
        // from standing: braking, so that its spin settles into the window of a standing jump.
        const float runUp = Character.Radius * ApproachFactor;
        for (const SurfaceCell& cell : Surfaces) {
            const auto width = static_cast<float>(cellsOf[static_cast<size_t>(cell.Area)].size()) * ColumnWidth;
            const bool standing = width < runUp - 1e-3f;
            for (size_t side = 0; side < 2; ++side) {
                AddLink(areas, cell, cell.Next[side], side, false, false);
                AddLink(areas, cell, cell.Drop[side], side, false, false);
                AddLink(areas, cell, cell.Jump[side], side, true, standing);
            }
        }
        return areas;
    }

    void AddLink(std::vector<NavigationAreaRecord>& areas, const SurfaceCell& from, int32_t to, size_t side, bool jump,
                 bool brake) const {
        if (to == NoCell) {
            return;
        }
        const int32_t target = Surfaces[static_cast<size_t>(to)].Area;
        if (from.Area == 0 || target == 0 || target == from.Area) {
            return;
        }
        std::vector<NavigationLinkRecord>& links = areas[static_cast<size_t>(from.Area)].Links;
        for (const NavigationLinkRecord& link : links) {
            if (link.Target == target) {
                return;
            }
        }
        NavigationLinkRecord link;
        link.Target = static_cast<uint8_t>(target);
        link.RollLeft = side == 0;
        link.RollRight = side == 1;
        link.Jump = jump;
        link.Brake = jump && brake;
        links.push_back(link);
    }

    const NavigationWorld& World;
    const NavigationCharacter& Character;
    const float RollRise;
    int32_t Columns = 0;
    int32_t Rows = 0;
    float ColumnWidth = 0.0f;
    float RowHeight = 0.0f;
    std::vector<bool> SolidCells;
    std::vector<SurfaceCell> Surfaces;
    std::vector<std::vector<int32_t>> ColumnSurfaces;
    int32_t AreaCount = 0;
};

float CentreDistance(const NavigationAreaRecord& a, const NavigationAreaRecord& b) {
    const double dx = static_cast<double>(a.CentreX) - static_cast<double>(b.CentreX);
    const double dy = static_cast<double>(a.CentreY) - static_cast<double>(b.CentreY);
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

// The game's route search, pass by pass: each pass expands the areas reached or improved by the previous
// one; an area reached again is re-parented only when the way through the new parent is strictly shorter,
// its distance being the sum of the links back along its parents, added from the area toward the start in
// single precision. The target is never expanded. The table must hold exactly what this finds, since the
// game answers from the table instead of searching.
class RouteSearch {
public:
    explicit RouteSearch(const std::vector<NavigationAreaRecord>& areas) : Areas(areas) {}

    // The path from start to target (at least both), or empty when the search does not reach the target.
    std::vector<uint8_t> Find(uint8_t start, uint8_t target) {
        ++Stamp;
        Start = start;
        Visited[start] = Stamp;
        std::vector<uint8_t> current{start};
        while (!current.empty()) {
            std::vector<uint8_t> next;
            const auto append = [&next, target](uint8_t id) {
                if (id != target && next.size() < NavigationAreaCount &&
                    std::find(next.begin(), next.end(), id) == next.end()) {
                    next.push_back(id);
                }
            };
            for (const uint8_t from : current) {
                for (const NavigationLinkRecord& link : Areas[from].Links) {
                    const uint8_t to = link.Target;
                    if (Visited[to] != Stamp) {
                        Visited[to] = Stamp;
                        Parent[to] = from;
                        append(to);
                    } else if (Distance(from) + link.Length < Distance(to)) {
                        Parent[to] = from;
                        append(to);
                    }
                }
            }
            current = std::move(next);
        }
        if (Visited[target] != Stamp) {
            return {};
        }
        std::vector<uint8_t> path{target};
        for (uint8_t at = target; at != start && path.size() <= NavigationAreaCount;) {
            at = Parent[at];
            path.push_back(at);
        }
        std::reverse(path.begin(), path.end());
        return path;
    }

private:
    float Distance(uint8_t area) const {
        float sum = 0.0f;
        for (int32_t hops = 0; area != Start && hops < NavigationAreaCount; ++hops) {
            const uint8_t parent = Parent[area];
            for (const NavigationLinkRecord& link : Areas[parent].Links) {
                if (link.Target == area) {
                    sum += link.Length;
                }
            }
            area = parent;
        }
        return sum;
    }

    const std::vector<NavigationAreaRecord>& Areas;
    std::array<int32_t, NavigationAreaCount> Visited{};
    std::array<uint8_t, NavigationAreaCount> Parent{};
    int32_t Stamp = 0;
    uint8_t Start = 0;
};

const NavigationLinkRecord* FirstLinkTo(const NavigationAreaRecord& area, uint8_t target) {
    for (const NavigationLinkRecord& link : area.Links) {
        if (link.Target == target) {
            return &link;
        }
    }
    return nullptr;
}

} // namespace

NavigationRecord BuildNavigation(const NavigationWorld& world, const NavigationCharacter& character) {
    return Builder(world, character).Build();
}

void FillNavigationRoutes(NavigationRecord& record) {
    record.Areas.resize(NavigationAreaCount);
    // The game recomputes the links of every area some cell uses; the others keep their stored lengths.
    std::array<bool, NavigationAreaCount> used{};
    const size_t cells = static_cast<size_t>(std::max(0, std::min(record.Width, NavigationMaxColumns))) *
                         static_cast<size_t>(std::max(0, record.Height));
    for (size_t i = 0; i < cells && i < record.Cells.size(); ++i) {
        used[record.Cells[i]] = true;
    }
    if (cells > record.Cells.size()) {
        used[0] = true;
    }
    for (size_t id = 0; id < NavigationAreaCount; ++id) {
        if (used[id]) {
            for (NavigationLinkRecord& link : record.Areas[id].Links) {
                link.Length = CentreDistance(record.Areas[id], record.Areas[link.Target]);
            }
        }
    }
    // Only an area some link leads to can be reached, so the search runs only between those.
    std::array<bool, NavigationAreaCount> linkedTo{};
    for (const NavigationAreaRecord& area : record.Areas) {
        for (const NavigationLinkRecord& link : area.Links) {
            linkedTo[link.Target] = true;
        }
    }
    record.HasRouteTable = true;
    record.RouteFlags.assign(static_cast<size_t>(NavigationAreaCount * NavigationAreaCount), 0);
    record.RouteLengths.assign(static_cast<size_t>(NavigationAreaCount * NavigationAreaCount), 0.0f);
    RouteSearch search(record.Areas);
    for (size_t from = 0; from < NavigationAreaCount; ++from) {
        if (record.Areas[from].Links.empty()) {
            continue;
        }
        for (size_t to = 0; to < NavigationAreaCount; ++to) {
            if (to == from || !linkedTo[to]) {
                continue;
            }
            const std::vector<uint8_t> path = search.Find(static_cast<uint8_t>(from), static_cast<uint8_t>(to));
            if (path.size() < 2) {
                continue;
            }
            // The length: the first link of each area of the path to the next, summed from the start.
            float length = 0.0f;
            for (size_t k = 0; k + 1 < path.size(); ++k) {
                const NavigationLinkRecord* link = FirstLinkTo(record.Areas[path[k]], path[k + 1]);
                length += link != nullptr ? link->Length : 0.0f;
            }
            const NavigationLinkRecord* first = FirstLinkTo(record.Areas[from], path[1]);
            const size_t entry = from * NavigationAreaCount + to;
            record.RouteFlags[entry] = first != nullptr ? NavigationRouteFlags(first->RollLeft, first->RollRight,
                                                                               first->Jump, first->M, first->Brake)
                                                        : NavigationRouteFlags(false, false, false, false, false);
            record.RouteLengths[entry] = length;
        }
    }
}

} // namespace wx::datagen
