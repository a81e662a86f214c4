/*
 * Serialises a navigation record in one forward pass over a TypedWriter. WriteNavigation writes
 * the grid, then the areas through WriteArea and WriteLink, then the route table. The area and
 * route tables have fixed dimensions, so short lists are padded and surplus entries dropped, which
 * keeps the fields behind them where a reader expects them.
 */
#include "datagen/navigation_writer.h"

#include <algorithm>

namespace wx::datagen {

namespace {
void WriteLink(TypedWriter& out, const NavigationLinkRecord& link) {
    out.Byte(link.Target)
        .Bool(link.RollLeft)
        .Bool(link.RollRight)
        .Bool(link.M)
        .Bool(link.Jump)
        .Bool(link.Brake)
        .Zeros(2)
        .Single(link.Length)
        .Zeros(4);
}

void WriteArea(TypedWriter& out, const NavigationAreaRecord& area) {
    // The count has to fit one byte, so links past the 255th are dropped; the loop shares the
    // clamped count so that it matches the links written.
    const size_t linkCount = std::min<size_t>(area.Links.size(), 255);
    out.Byte(static_cast<uint8_t>(linkCount));
    for (size_t i = 0; i < linkCount; ++i) {
        WriteLink(out, area.Links[i]);
        out.Zeros(1);
    }
    out.Bool(area.RollReversed).Single(area.CentreX).Single(area.CentreY).Color(area.Colour);
    if (area.HasWallFlags) {
        out.Byte(NavigationWallFlagsMarker).Bool(area.UpIsLeft).Bool(area.UpIsRight).Zeros(1);
    } else {
        out.Byte(0);
    }
}

template <typename T> T EntryOr(const std::vector<T>& list, size_t index, T none) {
    return index < list.size() ? list[index] : none;
}
} // namespace

// Bit 0x80 keeps a known route without controls apart from a missing entry's 0; right plus jump
// gives 0x80 | 0x02 | 0x04 = 0x86. Jump precedes m here, unlike in the link record.
uint8_t NavigationRouteFlags(bool rollLeft, bool rollRight, bool jump, bool m, bool brake) {
    return static_cast<uint8_t>(0x80 | (rollLeft ? 0x01 : 0) | (rollRight ? 0x02 : 0) | (jump ? 0x04 : 0) |
                                (m ? 0x08 : 0) | (brake ? 0x10 : 0));
}

void WriteNavigation(TypedWriter& out, const NavigationRecord& record) {
    // With cells stored by column, clamping drops columns at the right end and leaves the kept
    // indexes unchanged.
    const int32_t width = std::min(record.Width, NavigationMaxColumns);
    out.Int32(width).Int32(record.Height);
    out.Single(record.Left).Single(record.Top).Single(record.Right).Single(record.Bottom).Zeros(8);
    if (width > 0 && record.Height > 0) {
        const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(record.Height);
        for (size_t i = 0; i < cells; ++i) {
            out.Byte(EntryOr<uint8_t>(record.Cells, i, 0));
        }
    }
    if (record.HasAreas) {
        out.Byte(NavigationAreasMarker);
        const NavigationAreaRecord empty;
        for (size_t id = 0; id < NavigationAreaCount; ++id) {
            WriteArea(out, id < record.Areas.size() ? record.Areas[id] : empty);
        }
    } else {
        out.Byte(0);
    }
    if (record.HasRouteTable) {
        out.Int16(NavigationRouteTableMarker);
        // Flags and lengths alternate row by row but share one index: from 2 to 3 is entry 2 * 256
        // + 3 = 515.
        for (size_t from = 0; from < NavigationAreaCount; ++from) {
            for (size_t to = 0; to < NavigationAreaCount; ++to) {
                out.Byte(EntryOr<uint8_t>(record.RouteFlags, from * NavigationAreaCount + to, 0));
            }
            for (size_t to = 0; to < NavigationAreaCount; ++to) {
                out.Single(EntryOr<float>(record.RouteLengths, from * NavigationAreaCount + to, 0.0f));
            }
        }
    } else {
        out.Int16(0);
    }
    out.Zeros(29);
}

} // namespace wx::datagen
