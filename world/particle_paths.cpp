/*
 * Fills the direction and scale tables that drops later walk one entry at a move. A builder either
 * lays segments end to end until the table is full or sweeps once across it, and marks the entries
 * where a drop may start. Lengths, signs and targets are drawn with Random, so the result depends
 * on the seed and on the order of the builder calls in InitParticlePaths, which installs its own
 * generator first.
 */
#include "world/particle_paths.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/trace.h"

#include <algorithm>
#include <numbers>

namespace wx {

namespace {
constexpr int32_t TracePaths = TraceParticleRecord + 500;
constexpr double TwoPi = 2.0 * std::numbers::pi;

void AddMark(TPSTracker& table, int32_t index) {
    if (table.MarkCount() < PathTableLength) {
        table.Marks.push_back(index);
    }
}

void SetAngle(TPSTracker& table, int32_t index, double angle) {
    table.Entries[static_cast<size_t>(index)] = {static_cast<float>(DetSin(angle)), static_cast<float>(DetCos(angle))};
}

// The segment length: drawn while more than threshold entries remain, else the remainder.
template <typename Draw> int32_t SegmentLength(int32_t filled, int32_t threshold, Draw draw) {
    // The remainder rule makes the last segment end exactly at the table's end: with threshold 50
    // and 1000 entries filled, the last 24 become one segment and nothing is drawn.
    const int32_t remaining = PathTableLength - filled;
    return remaining > threshold ? std::min(draw(), remaining) : remaining;
}

// Direction tables 1 to 5: +angle over the first half of each segment, -angle over the second.
void BuildZigzag(TPSTracker& table, int32_t base, int32_t range, int32_t threshold, double angle, bool oddMarks) {
    int32_t filled = 0;
    while (filled < PathTableLength) {
        // Base and step are even, so the two halves have equal length and their turns cancel: 10
        // entries at 0.02 turn by 0.1 radians one way and then 0.1 back.
        const int32_t length = SegmentLength(filled, threshold, [&] { return base + 2 * Random(range); });
        for (int32_t i = 0; i < length; ++i) {
            SetAngle(table, filled + i, i < length / 2 ? angle : -angle);
            if (oddMarks ? (i % 2) == 1 : i == 0) {
                AddMark(table, filled + i);
            }
        }
        filled += length;
    }
}

void BuildCircles(TPSTracker& table) {
    int32_t filled = 0;
    while (filled < PathTableLength) {
        const int32_t length = SegmentLength(filled, 50, [] { return 10 + 2 * Random(16); });
        // A segment adds up to one full turn: 10 entries turn by about 0.628 radians each.
        double angle = TwoPi / length;
        if (Random(2) == 0) {
            angle = -angle;
        }
        for (int32_t i = 0; i < length; ++i) {
            SetAngle(table, filled + i, angle);
        }
        AddMark(table, filled);
        filled += length;
    }
}

void BuildSweep(TPSTracker& table, double start, double change) {
    for (int32_t i = 0; i < PathTableLength; ++i) {
        // The end value is approached but not reached: table 9 runs from 0.5 to about -1.898 at
        // entry 1023.
        SetAngle(table, i, start + static_cast<double>(i) / PathTableLength * change);
    }
    AddMark(table, 0);
}

// Zigzags and curves: after a curve the next segment always zigzags.
void BuildWander(TPSTracker& table) {
    int32_t filled = 0;
    int32_t counter = 0;
    while (filled < PathTableLength) {
        const int32_t length = SegmentLength(filled, 60, [] { return 20 + 2 * Random(16); });
        // A counter of 0 forces a zigzag without drawing Random(2). Drawing here regardless would
        // shift every later draw.
        const bool zigzag = counter == 0 || Random(2) != 0;
        if (zigzag) {
            counter += 1;
            const double s = Random() * 0.02 + 0.05;
            for (int32_t i = 0; i < length; ++i) {
                SetAngle(table, filled + i, i < length / 2 ? s : -s);
            }
        } else {
            counter = 0;
            // Between 130 and 350 degrees are spread over the segment: 180 degrees over 20 entries
            // give 9 degrees, about 0.157 radians, per entry.
            double angle = (Random() * 220.0 + 130.0) / length * std::numbers::pi / 180.0;
            if (Random(2) == 0) {
                angle = -angle;
            }
            for (int32_t i = 0; i < length; ++i) {
                SetAngle(table, filled + i, angle);
            }
        }
        AddMark(table, filled);
        filled += length;
    }
}

void SetScale(TPSTracker& table, int32_t index, double value) {
    table.Entries[static_cast<size_t>(index)] = {static_cast<float>(value), 0.0f};
}

// Scale tables 1 and 3: up from low to low + rise over the first half, back down over the second.
void BuildPulse(TPSTracker& table, double rise, double low) {
    int32_t filled = 0;
    while (filled < PathTableLength) {
        const int32_t length = SegmentLength(filled, 50, [] { return 10 + 2 * Random(16); });
        for (int32_t i = 0; i < length; ++i) {
            const double t = static_cast<double>(i) / length;
            // With rise 1 and low 0.5, a segment of 10 climbs from 0.5 to 0.9, has 1.0 at i = 5
            // and falls to 0.6 at i = 9, so the next segment's 0.5 follows on smoothly.
            SetScale(table, filled + i, i < length / 2 ? rise * t + low : rise + low - rise * t);
            if ((i % 2) == 1) {
                AddMark(table, filled + i);
            }
        }
        filled += length;
    }
}

void BuildFlicker(TPSTracker& table) {
    int32_t filled = 0;
    bool on = true;
    while (filled < PathTableLength) {
        const int32_t length = on ? SegmentLength(filled, 200, [] { return 100 + Random(80); })
                                  : SegmentLength(filled, 40, [] { return 3 + Random(30); });
        for (int32_t i = 0; i < length; ++i) {
            // A scale of 0 cancels both the gravity and the step of that move, so the drop stands
            // still but keeps its velocity.
            SetScale(table, filled + i, on ? 1.0 : 0.0);
            if ((i % 2) == 1) {
                AddMark(table, filled + i);
            }
        }
        filled += length;
        on = !on;
    }
}

void BuildDrift(TPSTracker& table) {
    int32_t filled = 0;
    double previous = 1.0;
    while (filled < PathTableLength) {
        const int32_t remaining = PathTableLength - filled;
        int32_t length = remaining;
        // The last stretch, of at most 50 entries, leads back to 1.0, where the table starts, so a
        // drop that wraps from entry 1023 to 0 sees no jump.
        double target = 1.0;
        if (remaining > 50) {
            length = std::min(20 + 2 * Random(12), remaining);
            target = Random() * 2.0 + 1.0;
        }
        for (int32_t i = 0; i < length; ++i) {
            SetScale(table, filled + i, previous + (target - previous) * i / length);
        }
        AddMark(table, filled);
        previous = target;
        filled += length;
    }
}
} // namespace

void InitParticlePaths() {
    Trace(TracePaths + 0);
    TRandomState paths;
    paths.RandSeed = 10;
    const TRandomScope scope(paths);
    // The builders append their marks, so the tables are emptied first; otherwise a second call
    // would add to the old marks.
    for (TPSTracker& table : DirectionTables) {
        table = TPSTracker{};
    }
    for (TPSTracker& table : ScaleTables) {
        table = TPSTracker{};
    }
    BuildZigzag(DirectionTables[1], 10, 16, 50, 0.02, true);
    BuildZigzag(DirectionTables[2], 10, 16, 50, 0.05, false);
    BuildZigzag(DirectionTables[3], 10, 5, 26, 0.2, false);
    BuildZigzag(DirectionTables[4], 4, 4, 16, 1.0, false);
    BuildZigzag(DirectionTables[5], 100, 50, 200, 0.05, false);
    BuildCircles(DirectionTables[6]);
    BuildSweep(DirectionTables[7], 0.1, -0.051);
    BuildSweep(DirectionTables[8], -0.2, -0.1);
    BuildSweep(DirectionTables[9], 0.5, -2.4);
    BuildWander(DirectionTables[10]);
    BuildPulse(ScaleTables[1], 1.0, 0.5);
    BuildFlicker(ScaleTables[2]);
    BuildPulse(ScaleTables[3], 3.0, 0.1);
    BuildDrift(ScaleTables[4]);
}

} // namespace wx
