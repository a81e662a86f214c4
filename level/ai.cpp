#include "level/ai.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/mass_file_stream.h"
#include "core/trace.h"

#include <algorithm>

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
        RouteTableValid = false;
        if (stream.ReadSmallIntValue() == NavRouteTableMarker) {
            ok = !stream.Failed() && RouteTableSize <= stream.BytesLeft();
            for (int32_t id = 0; ok && id < NavAreaCount; ++id) {
                TAI_Area& area = Areas[static_cast<size_t>(id)];
                stream.Read(area.RouteFlags.data(), NavAreaCount);
                for (float& length : area.RouteLength) {
                    stream.ReadSingle(length);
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

} // namespace wx
