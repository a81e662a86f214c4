// The navigation map's answers.
//
// The route search walks the links pass by pass from the start: a pass expands the areas the previous
// pass reached or improved. An area reached for the first time takes the expanding area as its parent;
// an area reached again takes it only when the way through it is strictly shorter than the one it has,
// and is then expanded once more. The length of an area's way is always the sum of the links met when
// its parent chain is followed back to the start, added in that order in 32-bit floats: stored maps and
// the route tables built from them rely on those exact sums, so the search may only cache them, never
// sum them another way. The cache holds while no parent changes; a changed parent drops it whole. Most
// comparisons are decided without those sums at all: a chain's sum in double, kept up for every area
// below a changed parent, bounds every float sum of the same lengths closely enough (IsShorterWay).
// Every parent walk stops after 256 hops and the search after 256 passes, so that a damaged map cannot
// hang a step.

#include "level/ai.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/mass_file_stream.h"
#include "core/trace.h"
#include "level/level.h"
#include "world/wobbix.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace wx {

namespace {
// A link is stored as its 16 bytes and one reserved byte.
constexpr int64_t StoredLinkSize = 17;
constexpr int64_t RouteTableSize = static_cast<int64_t>(NavAreaCount) * (NavAreaCount + NavAreaCount * 4);
constexpr uint32_t AreaZeroColour = 0x64FFFFFFu;
constexpr uint8_t AreaAlpha = 100;

void ReadLink(TMassFileStream& stream, TAI_Link& link) {
    stream.ReadByte(link.Target);
    stream.ReadByte(link.FlagL);
    stream.ReadByte(link.FlagR);
    stream.ReadByte(link.FlagM);
    stream.ReadByte(link.FlagJ);
    stream.ReadByte(link.FlagB);
    stream.Read(link.Reserved.data(), static_cast<int32_t>(link.Reserved.size()));
    stream.ReadSingle(link.Length);
    stream.ReadInteger(link.Reserved2);
}

// Flags of a route's first link in a route flags byte (J before m, unlike the link record).
constexpr uint8_t RouteFlagL = 0x01;
constexpr uint8_t RouteFlagR = 0x02;
constexpr uint8_t RouteFlagJ = 0x04;
constexpr uint8_t RouteFlagM = 0x08;
constexpr uint8_t RouteFlagB = 0x10;
// Characters farther than this on either axis are not fled from.
constexpr float FleeRange = 1000.0f;
// No area in a list of children.
constexpr int16_t NoArea = -1;

uint8_t FlagOf(uint8_t flags, uint8_t bit) {
    return (flags & bit) != 0 ? 1 : 0;
}

// A length below zero or NaN counts as zero.
float ClampedLength(float length) {
    return length >= 0.0f ? length : 0.0f;
}

// What the loader leaves: finite and not below zero.
bool SoundLength(float length) {
    return length >= 0.0f && length <= std::numeric_limits<float>::max();
}

// A pass list: distinct area ids in the order they were added.
struct TPassList {
    std::array<uint8_t, NavAreaCount> Ids;
    int32_t Count = 0;
};

// Area record: link count, the links each with a reserved byte, the roll switch, the centre, the colour,
// and behind a marker the two wall flags and a reserved byte.
bool ReadArea(TMassFileStream& stream, TAI_Area& area) {
    const uint8_t linkCount = stream.ReadByteValue();
    if (stream.Failed() || linkCount * StoredLinkSize > stream.BytesLeft()) {
        return false;
    }
    area.Links.resize(linkCount);
    for (TAI_Link& link : area.Links) {
        ReadLink(stream, link);
        stream.ReadReserved(1);
    }
    stream.ReadByte(area.RollReversed);
    stream.ReadSingle(area.Centre.X);
    stream.ReadSingle(area.Centre.Y);
    stream.ReadColor(area.Colour);
    if (stream.ReadByteValue() == NavUpFlagsMarker) {
        stream.ReadByte(area.UpIsLeft);
        stream.ReadByte(area.UpIsRight);
        stream.ReadReserved(1);
    }
    return !stream.Failed();
}
} // namespace

TAI::TAI(TLevel* level) : Level(level) {
    Trace(TraceNavigation + 0);
    SelectedArea = &Areas[0];
}

void TAI::Clear() {
    Trace(TraceNavigation + 1);
    Width = 0;
    Height = 0;
    Bounds = {0.0f, 0.0f, 0.0f, 0.0f};
    BoundsWidth = 0.0f;
    BoundsHeight = 0.0f;
    Cells.clear();
    // One area at a time: the whole table is too large for a temporary on the stack.
    for (TAI_Area& area : Areas) {
        area = TAI_Area{};
    }
    SelectedAreaId = 0;
    SelectedArea = &Areas[0];
    IdList.fill(0);
    IdCount = 0;
    SearchStamp = 0;
    RouteTableValid = false;
}

void TAI::InitGrid(int32_t width, int32_t height, const TMyRect& bounds) {
    Trace(TraceNavigation + 2);
    Width = std::min(width, NavMaxColumns);
    Height = height;
    Bounds = bounds;
    BoundsWidth = bounds.Right - bounds.Left;
    BoundsHeight = bounds.Bottom - bounds.Top;
    const size_t columns = Width > 0 ? static_cast<size_t>(Width) : 0;
    Cells.assign(columns * CellRows(), 0);
    Areas[0].Colour = AreaZeroColour;
    for (int32_t id = 1; id < NavAreaCount; ++id) {
        TAI_Area& area = Areas[static_cast<size_t>(id)];
        area.Links.clear();
        area.RollReversed = 0;
        area.EditLink = 0;
        area.Centre = {0.0f, 0.0f};
        area.UpIsLeft = 0;
        area.UpIsRight = 0;
        // The editing colours are drawn blue first, then green, then red.
        const int32_t blue = 30 + Random(130);
        const int32_t green = 30 + Random(130);
        const int32_t red = 30 + Random(130);
        area.Colour =
            PackColor(static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue), AreaAlpha);
    }
}

bool TAI::LoadFromStream(TMassFileStream& stream) {
    Trace(TraceNavigation + 3);
    Clear();
    const int32_t width = stream.ReadIntegerValue();
    const int32_t height = stream.ReadIntegerValue();
    TMyRect bounds{};
    stream.ReadSingle(bounds.Left);
    stream.ReadSingle(bounds.Top);
    stream.ReadSingle(bounds.Right);
    stream.ReadSingle(bounds.Bottom);
    stream.ReadReserved(8);
    // The whole stored grid must be there before a cell of it is allocated.
    const int64_t storedCells =
        width > 0 && height > 0 ? static_cast<int64_t>(width) * static_cast<int64_t>(height) : 0;
    if (stream.Failed() || storedCells > stream.BytesLeft()) {
        Clear();
        return false;
    }
    InitGrid(width, height, bounds);
    stream.Read(Cells.data(), static_cast<int32_t>(Cells.size()));
    // Columns beyond the kept ones are passed over whole, so that the rest of the block stays in step.
    stream.Skip(static_cast<int32_t>(storedCells - static_cast<int64_t>(Cells.size())));

    bool ok = true;
    if (stream.ReadByteValue() == NavAreaMarker) {
        for (int32_t id = 0; ok && id < NavAreaCount; ++id) {
            ok = ReadArea(stream, Areas[static_cast<size_t>(id)]);
        }
    }
    if (ok) {
        ComputeLinkLengths();
        ClampStoredLengths();
        RouteTableValid = false;
        if (stream.ReadSmallIntValue() == NavRouteTableMarker) {
            ok = !stream.Failed() && RouteTableSize <= stream.BytesLeft();
            for (int32_t id = 0; ok && id < NavAreaCount; ++id) {
                TAI_Area& area = Areas[static_cast<size_t>(id)];
                stream.Read(area.RouteFlags.data(), NavAreaCount);
                for (float& length : area.RouteLength) {
                    stream.ReadSingle(length);
                    length = ClampedLength(length);
                }
            }
            RouteTableValid = ok;
        }
        stream.ReadReserved(29);
    }
    if (!ok || stream.Failed()) {
        Trace(TraceNavigation + 4);
        Clear();
        return false;
    }
    return true;
}

void TAI::ComputeLinkLengths() {
    Trace(TraceNavigation + 5);
    std::array<bool, NavAreaCount> seen{};
    IdCount = 0;
    for (const uint8_t id : Cells) {
        if (!seen[id]) {
            seen[id] = true;
            IdList[static_cast<size_t>(IdCount)] = id;
            ++IdCount;
        }
    }
    for (int32_t i = 0; i < IdCount; ++i) {
        TAI_Area& area = Areas[IdList[static_cast<size_t>(i)]];
        for (TAI_Link& link : area.Links) {
            link.Length = Distance(area.Centre, Areas[link.Target].Centre);
        }
    }
    RouteTableValid = false;
}

bool TAI::CellAt(const TMyPoint& point, int32_t& column, int32_t& row) const {
    Trace(TraceNavigation + 6);
    // A rectangle of no width or height has no cells (and nothing to divide by).
    if (Width <= 0 || Height <= 0 || BoundsWidth == 0.0f || BoundsHeight == 0.0f) {
        return false;
    }
    const float columnPosition = (point.X - Bounds.Left) * static_cast<float>(Width) / BoundsWidth;
    const float rowPosition = (point.Y - Bounds.Top) * static_cast<float>(Height) / BoundsHeight;
    // Truncation toward zero: a point less than a cell left of or above the rectangle is in column or row 0.
    column = TruncInt(static_cast<double>(columnPosition));
    row = TruncInt(static_cast<double>(rowPosition));
    return column >= 0 && column < Width && row >= 0 && row < Height;
}

uint8_t TAI::AreaAt(const TMyPoint& point) const {
    Trace(TraceNavigation + 7);
    int32_t column = 0;
    int32_t row = 0;
    if (!CellAt(point, column, row)) {
        return 0;
    }
    return Cell(column, row);
}

void TAI::ClampStoredLengths() {
    Trace(TraceNavigation + 8);
    for (TAI_Area& area : Areas) {
        for (TAI_Link& link : area.Links) {
            link.Length = ClampedLength(link.Length);
        }
    }
}

void TAI::SetSearchParent(uint8_t area, uint8_t parent, bool firstVisit) {
    Trace(TraceNavigation + 9);
    Areas[area].SearchParent = parent;
    const uint8_t oldParent = ParentOf[area];
    ParentOf[area] = parent;
    int32_t count = 0;
    float first = 0.0f;
    double sum = 0.0;
    for (const TAI_Link& link : Areas[parent].Links) {
        if (link.Target == area) {
            if (count == 0) {
                first = link.Length;
            }
            if (!SoundLength(link.Length)) {
                SearchSound = false;
            }
            sum += static_cast<double>(link.Length);
            ++count;
        }
    }
    ParentLinkCount[area] = static_cast<uint8_t>(std::min(count, 2));
    ParentLinkLength[area] = first;
    ParentLinkTerms[area] = count;
    ParentLinkSum[area] = sum;
    if (!SearchSound) {
        // The bounds are not used again in this search.
        return;
    }
    // The area moves into the parent's list of children.
    if (firstVisit) {
        FirstChild[area] = NoArea;
    } else {
        const int16_t before = PrevSibling[area];
        const int16_t after = NextSibling[area];
        if (before == NoArea) {
            FirstChild[oldParent] = after;
        } else {
            NextSibling[static_cast<size_t>(before)] = after;
        }
        if (after != NoArea) {
            PrevSibling[static_cast<size_t>(after)] = before;
        }
    }
    PrevSibling[area] = NoArea;
    NextSibling[area] = FirstChild[parent];
    if (FirstChild[parent] != NoArea) {
        PrevSibling[static_cast<size_t>(FirstChild[parent])] = area;
    }
    FirstChild[parent] = area;
    // The chain sums of the area and of everything below it.
    std::array<uint8_t, NavAreaCount> pending;
    int32_t pendingCount = 0;
    int32_t updated = 0;
    pending[static_cast<size_t>(pendingCount++)] = area;
    while (pendingCount > 0) {
        const uint8_t at = pending[static_cast<size_t>(--pendingCount)];
        if (++updated > NavAreaCount) {
            // More areas below than the map has: the children run in a loop.
            SearchSound = false;
            return;
        }
        const uint8_t above = ParentOf[at];
        ChainSum[at] = ChainSum[above] + ParentLinkSum[at];
        ChainTerms[at] = ChainTerms[above] + ParentLinkTerms[at];
        for (int16_t child = FirstChild[at]; child != NoArea; child = NextSibling[static_cast<size_t>(child)]) {
            if (pendingCount == NavAreaCount) {
                SearchSound = false;
                return;
            }
            pending[static_cast<size_t>(pendingCount++)] = static_cast<uint8_t>(child);
        }
    }
}

float TAI::SearchDistance(uint8_t start, uint8_t area) {
    Trace(TraceNavigation + 10);
    if (area == start) {
        return 0.0f;
    }
    if (DistanceCacheEpoch[area] == DistanceEpoch) {
        return DistanceCache[area];
    }
    float distance = 0.0f;
    uint8_t child = area;
    for (int32_t hops = 0; child != start && hops < NavAreaCount; ++hops) {
        const uint8_t parent = ParentOf[child];
        if (ParentLinkCount[child] == 1) {
            distance += ParentLinkLength[child];
        } else {
            // Several links of the parent lead here: each is added, in stored order.
            for (const TAI_Link& link : Areas[parent].Links) {
                if (link.Target == child) {
                    distance += link.Length;
                }
            }
        }
        child = parent;
    }
    DistanceCache[area] = distance;
    DistanceCacheEpoch[area] = DistanceEpoch;
    return distance;
}

bool TAI::IsShorterWay(uint8_t start, uint8_t from, float length, uint8_t to) {
    Trace(TraceNavigation + 11);
    // A sum of n lengths that are not negative, added in 32-bit floats in any order, lies within
    // (n - 1) float rounding units of its exact value; the chains' sums in double are nearly exact. When
    // those ranges decide the comparison, the float sums need not be made; otherwise they are.
    if (SearchSound && SoundLength(length)) {
        constexpr double Unit = 1.0 / 8388608.0; // twice the float rounding unit
        const double fromSlack = static_cast<double>(ChainTerms[from] + 1) * Unit;
        const double toSlack = static_cast<double>(ChainTerms[to] + 1) * Unit;
        const double through = static_cast<double>(length);
        const double throughHigh = (ChainSum[from] * (1.0 + fromSlack) + through) * (1.0 + Unit);
        const double throughLow = (ChainSum[from] * (1.0 - fromSlack) + through) * (1.0 - Unit);
        const double knownHigh = ChainSum[to] * (1.0 + toSlack);
        const double knownLow = ChainSum[to] * (1.0 - toSlack);
        // Far below the float range, so that no float sum of these can have overflowed.
        if (throughHigh < 1.0e37 && knownHigh < 1.0e37) {
            if (throughHigh < knownLow) {
                return true;
            }
            if (throughLow >= knownHigh) {
                return false;
            }
        }
    }
    return SearchDistance(start, from) + length < SearchDistance(start, to);
}

float TAI::PathLinksLength(const TNavPath& path) const {
    Trace(TraceNavigation + 12);
    float length = 0.0f;
    for (int32_t i = 0; i + 1 < path.Count; ++i) {
        const TAI_Area& from = Areas[path.Ids[static_cast<size_t>(i)]];
        const uint8_t to = path.Ids[static_cast<size_t>(i + 1)];
        for (const TAI_Link& link : from.Links) {
            if (link.Target == to) {
                length += link.Length;
                break;
            }
        }
    }
    return length;
}

bool TAI::FindRoute(uint8_t start, uint8_t target, TAI_Link* link, TNavPath* path, float* length) {
    Trace(TraceNavigation + 13);
    if (length != nullptr) {
        *length = 0.0f;
    }
    if (start == target) {
        if (path != nullptr) {
            path->Count = 0;
        }
        return true;
    }
    // Counted before the table is asked: the stamp tells how many questions the map was asked.
    ++SearchStamp;
    const uint8_t known = Areas[start].RouteFlags[target];
    if (path == nullptr && RouteTableValid && (known & NavRouteKnown) != 0) {
        if (link != nullptr) {
            link->FlagL = FlagOf(known, RouteFlagL);
            link->FlagR = FlagOf(known, RouteFlagR);
            link->FlagJ = FlagOf(known, RouteFlagJ);
            link->FlagM = FlagOf(known, RouteFlagM);
            link->FlagB = FlagOf(known, RouteFlagB);
        }
        if (length != nullptr) {
            *length = Areas[start].RouteLength[target];
        }
        return true;
    }

    ++DistanceEpoch;
    SearchSound = true;
    ChainSum[start] = 0.0;
    ChainTerms[start] = 0;
    FirstChild[start] = NoArea;
    Areas[start].SearchStamp = SearchStamp;
    TPassList lists[2];
    TPassList* current = &lists[0];
    TPassList* next = &lists[1];
    current->Ids[0] = start;
    current->Count = 1;
    // A sound map settles within one pass per area; only damaged lengths could keep improving ways
    // for ever.
    for (int32_t pass = 0; current->Count > 0 && pass < NavAreaCount; ++pass) {
        next->Count = 0;
        ++PassListStamp;
        // The target is reached but never expanded; an area is listed once per pass.
        const auto append = [&](uint8_t id) {
            if (id != target && PassListMark[id] != PassListStamp) {
                PassListMark[id] = PassListStamp;
                next->Ids[static_cast<size_t>(next->Count)] = id;
                ++next->Count;
            }
        };
        for (int32_t i = 0; i < current->Count; ++i) {
            const uint8_t from = current->Ids[static_cast<size_t>(i)];
            const TAI_Area& area = Areas[from];
            for (const TAI_Link& way : area.Links) {
                const uint8_t to = way.Target;
                TAI_Area& reached = Areas[to];
                if (reached.SearchStamp != SearchStamp) {
                    reached.SearchStamp = SearchStamp;
                    SetSearchParent(to, from, true);
                    append(to);
                } else {
                    if (IsShorterWay(start, from, way.Length, to)) {
                        SetSearchParent(to, from, false);
                        // The ways of the area and of every area after it have changed.
                        ++DistanceEpoch;
                        append(to);
                    }
                }
            }
        }
        std::swap(current, next);
    }
    if (Areas[target].SearchStamp != SearchStamp) {
        return false;
    }

    // The parent chain from the target back to the start.
    std::array<uint8_t, NavAreaCount> chain;
    int32_t count = 0;
    uint8_t at = target;
    chain[static_cast<size_t>(count++)] = at;
    while (at != start) {
        if (count == NavAreaCount) {
            // A chain longer than the map has areas runs in a loop: only a damaged map makes one.
            return false;
        }
        at = static_cast<uint8_t>(Areas[at].SearchParent);
        chain[static_cast<size_t>(count++)] = at;
    }
    const uint8_t firstHop = chain[static_cast<size_t>(count - 2)];
    if (path != nullptr) {
        path->Count = count;
        for (int32_t i = 0; i < count; ++i) {
            path->Ids[static_cast<size_t>(i)] = chain[static_cast<size_t>(count - 1 - i)];
        }
        if (length != nullptr) {
            *length = PathLinksLength(*path);
        }
    }
    if (link != nullptr) {
        for (const TAI_Link& way : Areas[start].Links) {
            if (way.Target == firstHop) {
                *link = way;
                break;
            }
        }
    }
    return true;
}

bool TAI::AreasAt(const TMyPoint& from, const TMyPoint& to, uint8_t& fromArea, uint8_t& toArea) const {
    Trace(TraceNavigation + 14);
    int32_t fromColumn = 0;
    int32_t fromRow = 0;
    int32_t toColumn = 0;
    int32_t toRow = 0;
    if (!CellAt(from, fromColumn, fromRow) || !CellAt(to, toColumn, toRow)) {
        return false;
    }
    fromArea = Cell(fromColumn, fromRow);
    toArea = Cell(toColumn, toRow);
    return true;
}

bool TAI::GetDirections(const TMyPoint& from, const TMyPoint& to, TNavPath* path, TAI_Link* link) {
    Trace(TraceNavigation + 15);
    uint8_t fromArea = 0;
    uint8_t toArea = 0;
    if (!AreasAt(from, to, fromArea, toArea)) {
        return false;
    }
    if (fromArea == toArea) {
        if (link != nullptr) {
            const bool left = InAreaDirection(fromArea, from, to);
            link->FlagL = left ? 1 : 0;
            link->FlagR = left ? 0 : 1;
            link->FlagJ = 0;
            link->FlagM = 1;
            link->FlagB = 0;
        }
        if (path != nullptr) {
            path->Count = 0;
        }
        return true;
    }
    return FindRoute(fromArea, toArea, link, path, nullptr);
}

bool TAI::InAreaDirection(uint8_t area, const TMyPoint& from, const TMyPoint& to) const {
    Trace(TraceNavigation + 16);
    float dx = to.X - from.X;
    float dy = to.Y - from.Y;
    if (Level != nullptr && Level->RadialGravity) {
        // Turn the way so that the direction from the gravity centre to the midpoint is straight up.
        const float mx = (from.X + to.X) / 2.0f - Level->GravityCentre.X;
        const float my = (from.Y + to.Y) / 2.0f - Level->GravityCentre.Y;
        const double theta = DetAtan2(-static_cast<double>(my), static_cast<double>(mx));
        const double angle = std::numbers::pi / 2.0 - theta;
        const double c = DetCos(angle);
        const double s = DetSin(angle);
        const double x = static_cast<double>(dx);
        const double y = static_cast<double>(dy);
        dx = static_cast<float>(x * c + y * s);
        dy = static_cast<float>(-x * s + y * c);
    }
    const TAI_Area& here = Areas[area];
    if ((here.UpIsLeft != 0 || here.UpIsRight != 0) && std::fabs(dx) < std::fabs(dy)) {
        const bool up = dy < 0.0f;
        return here.UpIsRight != 0 ? !up : up;
    }
    const bool left = dx < 0.0f;
    return here.RollReversed != 0 ? !left : left;
}

void TAI::ChooseFleeLink(TWobbix& character) const {
    Trace(TraceNavigation + 17);
    const TAI_Area& area = Areas[character.NavArea];
    if (area.Links.empty()) {
        return;
    }
    size_t chosen = 0;
    float chosenFarthest = 0.0f;
    for (size_t k = 0; k < area.Links.size(); ++k) {
        const TAI_Area& beyond = Areas[area.Links[k].Target];
        float farthest = -1.0f;
        if (Level != nullptr) {
            for (const TWobbix* other : Level->Characters) {
                if (other == nullptr || other->Team == character.Team ||
                    std::fabs(other->CenterX - character.CenterX) > FleeRange ||
                    std::fabs(other->CenterY - character.CenterY) > FleeRange) {
                    continue;
                }
                const float length = beyond.RouteLength[other->NavArea];
                farthest = farthest == -1.0f ? length : std::max(farthest, length);
            }
        }
        // Strictly farther: of equal links the first one stays.
        if (k == 0 || farthest > chosenFarthest) {
            chosen = k;
            chosenFarthest = farthest;
        }
    }
    character.BotLink = area.Links[chosen];
}

float TAI::PathLength(const TMyPoint& from, const TMyPoint& to) {
    Trace(TraceNavigation + 18);
    uint8_t fromId = 0;
    uint8_t toArea = 0;
    if (!AreasAt(from, to, fromId, toArea)) {
        return 0.0f;
    }
    const TAI_Area& fromArea = Areas[fromId];
    if (RouteTableValid && (fromArea.RouteFlags[toArea] & NavRouteKnown) != 0) {
        return fromArea.RouteLength[toArea];
    }
    TNavPath path;
    if (!GetDirections(from, to, &path, nullptr)) {
        return -1.0f;
    }
    if (path.Count <= 1) {
        return 0.0f;
    }
    return PathLinksLength(path);
}

} // namespace wx
