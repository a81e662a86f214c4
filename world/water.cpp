#include "world/water.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/trace.h"
#include "media/level_media.h"
#include "media/mesh.h"

#include <algorithm>
#include <cstddef>
#include <numbers>

namespace wx {

namespace {
constexpr int32_t TraceWater = TraceWaterRecord;

// Every new water is drawn a little behind the one made before it.
float NextDrawDepth = -1.0f;
constexpr float DrawDepthStep = 0.0001f;

// Markers and versions inside the record.
constexpr uint8_t WaterBlockMarker = 0xDE;
constexpr uint8_t WaterAcidMarker = 0xCA;
constexpr uint8_t WaterScrollMarker = 'o';
constexpr uint8_t WaterGravityMarker = 'y';
constexpr int16_t WaterVersion = 10101;
constexpr int32_t WaterReservedBytes = 24;
constexpr int32_t WaterColumnRecordSize = 32;
constexpr int32_t WaterPointRecordSize = 8;
// Position, four settings, the marker and the reserved bytes; the push is optional.
constexpr int32_t SpoutMinRecordSize = 36;
constexpr uint8_t SpoutPushMarker = 0xDE;
constexpr int32_t SpoutReservedBytes = 11;
// The bounds reach this far above the top of the outline.
constexpr float WaterBoundsHeadroom = 50.0f;
// The level material manager's water parents: the water, the drops, the bubbles.
constexpr std::array<int32_t, WaterMaterialSlots> WaterParentSlots{1, 2, 3};

// Skipping past the end does not fail the stream; a record cut inside its reserved bytes is cut all the same.
bool ReadWhole(const TMassFileStream& stream) {
    return !stream.Failed() && stream.Position() <= stream.Size();
}

void ReadSpout(TMassFileStream& stream, TWaterSpout& spout) {
    stream.ReadSingle(spout.Position.X);
    stream.ReadSingle(spout.Position.Y);
    stream.ReadSingle(spout.Rate);
    stream.ReadSingle(spout.Spread);
    stream.ReadSingle(spout.Direction);
    stream.ReadSingle(spout.Speed);
    spout.Push = 0.04f;
    if (stream.ReadByteValue() == SpoutPushMarker) {
        stream.ReadSingle(spout.Push);
    }
    stream.Skip(SpoutReservedBytes);
}

} // namespace

TWater::TWater(TLevelMedia* level) : Level(level) {
    Trace(TraceWater + 0);
    DrawDepth = NextDrawDepth;
    NextDrawDepth -= DrawDepthStep;
    Mesh = std::make_unique<TMesh>(nullptr, level);
    TMaterialMan* manager = level != nullptr ? level->Materials : nullptr;
    for (size_t i = 0; i < Materials.size(); ++i) {
        if (manager != nullptr) {
            Materials[i] =
                manager->NewChildMaterial(&manager->FixedMaterials[static_cast<size_t>(WaterParentSlots[i])]);
        } else {
            OwnMaterials[i] = std::make_unique<TMaterial>();
            Materials[i] = OwnMaterials[i].get();
        }
    }
}

TWater::~TWater() {
    Trace(TraceWater + 1);
}

bool TWater::LoadFromStream(TMassFileStream& stream) {
    Trace(TraceWater + 2);
    // Read into a fresh copy: what the record leaves out keeps the defaults of a new water, and a cut record
    // leaves this water as it was.
    TWaterData data;
    data.Name = Name;
    stream.ReadSingle(data.SeedPoint.X);
    stream.ReadSingle(data.SeedPoint.Y);
    stream.ReadColor(data.TopColour);
    stream.ReadColor(data.BottomColour);
    stream.ReadInteger(data.Layer);
    data.Acid = stream.ReadBoolean();

    const int32_t pointCount = std::max(0, stream.ReadIntegerValue());
    if (stream.Failed() || !stream.CountFits(pointCount, WaterPointRecordSize)) {
        return false;
    }
    data.Outline.resize(static_cast<size_t>(pointCount));
    for (TMyPoint& point : data.Outline) {
        stream.ReadSingle(point.X);
        stream.ReadSingle(point.Y);
    }

    const int32_t columnCount = std::max(0, stream.ReadIntegerValue());
    if (stream.Failed() || !stream.CountFits(columnCount, WaterColumnRecordSize)) {
        return false;
    }
    data.Columns.resize(static_cast<size_t>(columnCount));
    for (TWaterColumn& column : data.Columns) {
        stream.ReadInteger(column.Reserved);
        stream.ReadInteger(column.VertexIndex);
        stream.ReadSingle(column.FrontForce);
        stream.ReadSingle(column.FrontVelocity);
        stream.ReadSingle(column.RiseLimit);
        stream.ReadSingle(column.SinkLimit);
        stream.ReadInteger(column.Left);
        stream.ReadInteger(column.Right);
        // A neighbour outside the columns ends the run there, as the surface rules expect of a run's end.
        if (column.Left < -1 || column.Left >= columnCount) {
            column.Left = -1;
        }
        if (column.Right < -1 || column.Right >= columnCount) {
            column.Right = -1;
        }
    }

    const int32_t spoutCount = std::max(0, stream.ReadIntegerValue());
    if (stream.Failed() || !stream.CountFits(spoutCount, SpoutMinRecordSize)) {
        return false;
    }
    data.Spouts.resize(static_cast<size_t>(spoutCount));
    for (TWaterSpout& spout : data.Spouts) {
        ReadSpout(stream, spout);
    }

    stream.ReadColor(data.SplashStartColour);
    stream.ReadColor(data.BubbleColour);
    // Three slots; further records are skipped so that the rest of the record is read in step.
    const int32_t materialCount = std::max(0, stream.ReadIntegerValue());
    if (stream.Failed() || !stream.CountFits(materialCount, MaterialRecordSize)) {
        return false;
    }
    std::array<TMaterial, WaterMaterialSlots> materials{};
    const int32_t materialsKept = std::min(materialCount, WaterMaterialSlots);
    for (int32_t i = 0; i < materialsKept; ++i) {
        materials[static_cast<size_t>(i)].LoadFromStream(stream);
    }
    stream.Skip((materialCount - materialsKept) * MaterialRecordSize);

    data.SplashEndColour = data.SplashStartColour;
    if (stream.ReadByteValue() == WaterBlockMarker) {
        stream.ReadColor(data.SplashEndColour);
    }
    data.AcidStrength = 1.0f;
    if (stream.ReadByteValue() == WaterAcidMarker) {
        stream.ReadSingle(data.AcidStrength);
    }
    stream.ReadColor(data.StripColour);

    std::unique_ptr<TMesh> mesh;
    if (stream.ReadSmallIntValue() == WaterVersion) {
        stream.ReadSingle(data.FrictionFactor);
        stream.ReadSingle(data.Damping);
        if (stream.ReadSmallIntValue() == WaterVersion) {
            stream.ReadSingle(data.SplashStrengthFactor);
            stream.ReadSingle(data.SplashDropSizeFactor);
            stream.ReadSingle(data.SplashDropSpeedFactor);
        }
        if (stream.ReadByteValue() == WaterBlockMarker) {
            mesh = std::make_unique<TMesh>(nullptr, Level);
            if (!mesh->ReadSections(stream, true)) {
                return false;
            }
        }
        if (stream.ReadByteValue() == WaterBlockMarker) {
            data.Wobble = stream.ReadBoolean();
            stream.ReadInteger(data.WobbleMinPeriod);
            stream.ReadInteger(data.WobbleMaxPeriod);
            stream.ReadSingle(data.WobbleRangeX);
            stream.ReadSingle(data.WobbleRangeY);
        }
        if (stream.ReadByteValue() == WaterBlockMarker) {
            stream.ReadInteger(data.WaveSourceCount);
            stream.ReadInteger(data.WaveWidth);
            stream.ReadSingle(data.WaveAmplitude);
            stream.ReadInteger(data.WavePeriod);
            // The body has twenty wave slots.
            data.WaveSourceCount = std::clamp(data.WaveSourceCount, 0, WaterWaveSourceSlots);
        }
        if (stream.ReadByteValue() == WaterScrollMarker) {
            stream.ReadSingle(data.TextureScrollFactor);
        }
        if (stream.ReadByteValue() == WaterBlockMarker) {
            stream.ReadString(data.ParticleTextureName);
        }
        if (stream.ReadByteValue() == WaterGravityMarker) {
            stream.ReadSingle(data.GravityFactor);
        }
        stream.Skip(WaterReservedBytes);
    }
    if (!ReadWhole(stream)) {
        return false;
    }

    static_cast<TWaterData&>(*this) = std::move(data);
    for (int32_t i = 0; i < materialsKept; ++i) {
        Materials[static_cast<size_t>(i)]->AssignStates(materials[static_cast<size_t>(i)]);
    }
    if (mesh != nullptr) {
        Mesh = std::move(mesh);
    }
    return true;
}

void TWater::Reset() {
    Trace(TraceWater + 3);
    SurfaceCounter = 0;
    for (TWaterColumn& column : Columns) {
        column.FrontForce = 0.0f;
        column.FrontVelocity = 0.0f;
        column.BackForce = 0.0f;
        column.BackVelocity = 0.0f;
        column.BackHeight = SeedPoint.Y;
    }
    for (TWaveSource& source : WaveSources) {
        source.Countdown = 0;
    }
    UpdateBounds();
}

void TWater::UpdateBounds() {
    Trace(TraceWater + 4);
    if (!Valid || Outline.empty()) {
        return;
    }
    TMyRect rect{};
    PointsBounds(Outline, rect);
    rect.Top -= WaterBoundsHeadroom;
    Bounds = rect;
    Depth = Bounds.Bottom - SeedPoint.Y;
}

void TWater::Move(float dx, float dy) {
    Trace(TraceWater + 5);
    if (dx == 0.0f && dy == 0.0f) {
        return;
    }
    PointsTranslate(Outline, dx, dy);
    if (Mesh != nullptr) {
        Mesh->Move(dx, dy);
    }
    OffsetRectF(Bounds, dx, dy);
    SeedPoint.X += dx;
    SeedPoint.Y += dy;
}

bool TWater::GridTriangle(int32_t index, TMyPoint& a, TMyPoint& b, TMyPoint& c) const {
    Trace(TraceWater + 6);
    static_cast<void>(index);
    static_cast<void>(a);
    static_cast<void>(b);
    static_cast<void>(c);
    return false;
}

int32_t TWater::DrawInLayer(TLayer& layer) {
    Trace(TraceWater + 7);
    static_cast<void>(layer);
    return 0;
}

void InitBubbleWobble() {
    Trace(TraceWater + 8);
    for (int32_t i = 0; i < BubbleWobbleCount; ++i) {
        const double angle = static_cast<double>(i) * std::numbers::pi / 16.0;
        BubbleWobble[static_cast<size_t>(i)] = static_cast<float>(0.3 * DetSin(angle));
    }
}

} // namespace wx
