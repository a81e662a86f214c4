/*
 * Writes a whole level file from a LevelFile and builds small ready-made levels and sections. The
 * header is written field by field, while most other sections arrive as finished bytes that
 * WriteLevelFile places in a fixed order, with a count, a marker or a neutral value where one is
 * needed. The builders in the second half produce such bytes with a TypedWriter of their own.
 * DemoStyleLevel combines them into a complete level, which AddLevelFile can store in an archive.
 */
#include "datagen/level_writer.h"

#include "datagen/material_writer.h"
#include "datagen/mesh_writer.h"
#include "datagen/scenery_writer.h"
#include "datagen/sky_writer.h"
#include "datagen/spline_obj_writer.h"

#include <algorithm>

namespace wx::datagen {

namespace {

constexpr size_t ShortTextLimit = 255;

// The length has to fit in one byte, so longer texts are cut: of 300 characters the first 255 are
// written, and the length byte agrees with them.
void WriteShortText(TypedWriter& writer, std::string_view text) {
    const size_t length = std::min(text.size(), ShortTextLimit);
    writer.Byte(static_cast<uint8_t>(length)).Bytes(text.data(), length);
}

void WritePoint(TypedWriter& writer, const LevelPoint& point) {
    writer.Single(point.X).Single(point.Y);
}

// A marker byte and the value behind it, or a byte that announces nothing.
void WriteMarkedSingle(TypedWriter& writer, const std::optional<float>& value) {
    if (value) {
        writer.Byte(LevelHeaderBlockMarker).Single(*value);
    } else {
        writer.Byte(0);
    }
}

// Both halves are written with the same number of pairs, the shorter one filled up with zero
// pairs. Halves of 3 and 1 pairs give the stored value 6, so 3 pairs each, two of them zeros in
// the second half.
void WriteColourTables(TypedWriter& writer, const LevelColourTables& tables) {
    const size_t larger = std::max(tables.FirstHalf.size(), tables.SecondHalf.size());
    // An explicit stored value also sets how many pairs follow: 2 writes one pair per half and
    // drops the rest, 7 is halved to 3, and a negative value writes no pairs.
    const int32_t stored = tables.StoredValue.value_or(static_cast<int32_t>(2 * larger));
    const int32_t pairs = stored / 2;
    writer.Int32(stored);
    for (const auto* half : {&tables.FirstHalf, &tables.SecondHalf}) {
        for (int32_t i = 0; i < pairs; ++i) {
            const auto index = static_cast<size_t>(i);
            const std::pair<uint32_t, uint32_t> pair = index < half->size() ? (*half)[index] : std::pair{0u, 0u};
            writer.Color(pair.first).Color(pair.second);
        }
    }
}

// No length is written per record, so each must already be complete for a reader to find the start
// of the next.
void WriteRecords(TypedWriter& writer, const std::vector<LevelRecordBytes>& records) {
    writer.Int32(static_cast<int32_t>(records.size()));
    for (const LevelRecordBytes& record : records) {
        writer.Bytes(record);
    }
}

// A section that is present but empty still writes its marker; an absent one writes 0 in the
// marker's place.
void WriteMarked(TypedWriter& writer, int32_t marker, const std::optional<LevelRecordBytes>& section) {
    if (section) {
        writer.Int32(marker).Bytes(*section);
    } else {
        writer.Int32(0);
    }
}

// As WriteMarked, with a marker of one byte instead of four.
void WriteMarkedByte(TypedWriter& writer, uint8_t marker, const std::optional<LevelRecordBytes>& section) {
    if (section) {
        writer.Byte(marker).Bytes(*section);
    } else {
        writer.Byte(0);
    }
}

} // namespace

void WriteLevelHeader(TypedWriter& writer, const LevelHeader& header) {
    WriteShortText(writer, header.Title);
    WriteShortText(writer, header.Description);
    writer.Color(header.SkyColour).Single(header.Version);
    // Any other version gets the short header, which ends after one more Single; the remaining
    // header fields are then ignored.
    if (header.Version != LevelHeaderVersion) {
        writer.Single(0.0f);
        return;
    }
    writer.Single(0.0f).Single(0.0f);
    writer.Int32(header.ExitItemCount).Byte(0).Bool(header.FixedCamera);
    WritePoint(writer, header.FixedCameraCentre);
    // The gravity marker is an Int32, unlike the one-byte markers of the optional blocks further
    // down.
    if (header.GravityFactor) {
        writer.Int32(LevelGravityMarker).Single(*header.GravityFactor);
    } else {
        writer.Int32(0);
    }
    writer.Bool(header.ControlsOff).Bool(header.FaceAnimationsOff).Int32(0);
    writer.String("").String("").Int32(0);
    writer.Bool(header.RadialGravity);
    WritePoint(writer, header.GravityCentre);
    // An empty list that is set differs from no list: it writes the marker and a count of 0.
    if (header.SpawnPoints) {
        writer.Byte(LevelHeaderBlockMarker).Int32(static_cast<int32_t>(header.SpawnPoints->size()));
        for (const LevelPoint& point : *header.SpawnPoints) {
            WritePoint(writer, point);
        }
    } else {
        writer.Byte(0);
    }
    writer.Bool(header.FallOutRestarts);
    WriteMarkedSingle(writer, header.RollForceFactor);
    writer.Bool(header.SeparateBodies).Int32(header.SlotCount);
    if (header.ColourTables) {
        writer.Byte(LevelHeaderBlockMarker);
        WriteColourTables(writer, *header.ColourTables);
    } else {
        writer.Byte(0);
    }
    writer.Bool(header.Presentation).Int32(0).Bool(header.GlueEffectsOff).Bool(header.DustOff);
    WriteMarkedSingle(writer, header.JumpFactor);
    writer.Bool(header.TimeRace).Zeros(5);
}

void WriteLevelFile(TypedWriter& writer, const LevelFile& level) {
    WriteLevelHeader(writer, level.Header);
    // Sky, layers, boosts and fixed materials are copied without a marker or count added here, so
    // their bytes must bring whatever leads the section. When absent, a default sky or layer
    // section or a zero takes their place.
    if (level.Sky) {
        writer.Bytes(*level.Sky);
    } else {
        WriteSky(writer, SkyRecord{});
    }
    if (level.Layers) {
        writer.Bytes(*level.Layers);
    } else {
        WriteLayerSection(writer, LayerSection{});
    }
    WriteRecords(writer, level.SplineObjects);
    WriteRecords(writer, level.Waters);
    writer.Int32(level.ReservedAfterWaters);
    WriteRecords(writer, level.Winds);
    // Ends the file right after the winds, without even zeros for the later sections.
    if (level.EndAfterWinds) {
        return;
    }

    if (level.Boosts) {
        writer.Bytes(*level.Boosts);
    } else {
        writer.Cardinal(0);
    }
    // The markers come from the level itself, so a caller can write a section behind a different
    // value.
    WriteMarked(writer, level.Markers.Lights, level.Lights);
    if (level.FixedMaterials) {
        writer.Bytes(*level.FixedMaterials);
    } else {
        writer.Int32(0);
    }
    WriteMarked(writer, level.Markers.Characters, level.Characters);
    WriteMarked(writer, level.Markers.Rain, level.Rain);
    WriteMarked(writer, level.Markers.SplineAnims, level.SplineAnims);
    WriteMarked(writer, level.Markers.Fog, level.Fog);
    WriteRecords(writer, level.DropEmitters);
    WriteMarked(writer, level.Markers.Quests, level.Quests);
    writer.Int32(level.ReservedAfterQuests);
    if (level.ReservedBlock) {
        const LevelReservedBlock& block = *level.ReservedBlock;
        writer.Int32(level.Markers.ReservedBlock).Byte(block.Flag);
        // The stated length may differ from the data; the data is written whole either way,
        // followed by 16 zeros.
        writer.Int32(block.StoredLength.value_or(static_cast<int32_t>(block.Data.size())));
        writer.Bytes(block.Data).Zeros(16);
    } else {
        writer.Int32(0);
    }
    writer.Zeros(24);
    // These records need both the marker and a count, whereas the drop emitters above are written
    // with a count alone.
    if (level.LevelSounds) {
        writer.Int32(level.Markers.LevelSounds);
        WriteRecords(writer, *level.LevelSounds);
    } else {
        writer.Int32(0);
    }
    writer.String(level.ReplayName).Bool(level.PlayReplayOnLoad);
    WriteMarkedByte(writer, level.Markers.Navigation, level.Navigation);
    WriteMarkedByte(writer, level.Markers.BeatLayers, level.BeatLayers);
    writer.Zeros(25);
    WriteMarked(writer, level.Markers.ObjectGroups, level.ObjectGroups);
}

// Runs the overload above on a fresh writer and returns the bytes.
std::vector<uint8_t> WriteLevelFile(const LevelFile& level) {
    TypedWriter writer;
    WriteLevelFile(writer, level);
    return writer.Take();
}

// Puts the file under the "Levels\" folder of the archive and passes on the result of AddFile.
bool AddLevelFile(ArchiveWriter& archive, std::string_view fileName, const LevelFile& level) {
    std::string path = "Levels\\";
    path.append(fileName);
    return archive.AddFile(path, WriteLevelFile(level));
}

LevelRecordBytes PlainBlockObject(float left, float top, float right, float bottom, std::string_view name, bool solid) {
    SplineObjectRecord record;
    record.Splines = RectSplineRing(left, top, right, bottom);
    record.Name = std::string(name);
    record.Solid = solid;
    // Corners run left-top, right-top, right-bottom, left-bottom. The triangles and the edge ring
    // refer to them by these indices, so a new order here means changing those too.
    const std::array<MeshPoint, 4> outline{MeshPoint{left, top}, MeshPoint{right, top}, MeshPoint{right, bottom},
                                           MeshPoint{left, bottom}};
    // Two triangles over the corners, and the ring of edges around them that the collision edges are made
    // from.
    const std::array<MeshTriangleRecord, 2> triangles{MeshTriangleRecord{0, 1, 2}, MeshTriangleRecord{0, 2, 3}};
    std::array<MeshEdgeRecord, 4> ring{};
    for (int32_t i = 0; i < 4; ++i) {
        // Corner i with its two neighbours, wrapping around the four: corner 0 gets 3 and 1,
        // corner 3 gets 2 and 0. Adding 3 instead of subtracting 1 keeps the remainder from going
        // negative.
        ring[static_cast<size_t>(i)] = {i, (i + 3) % 4, (i + 1) % 4, 0.0f, 0.0f};
    }
    // The same four points serve as source outline, working outline and vertices.
    record.TextureSections.SourceOutline(outline)
        .WorkingOutline(outline)
        .Vertices(outline)
        .Triangles(triangles)
        .EdgeRing(ring)
        .Surface(MeshSurfaceRecord{});
    TypedWriter object;
    WriteSplineObject(object, record);
    return object.Take();
}

LevelRecordBytes OneLampLights(float radius, float x, float y) {
    TypedWriter lights;
    LightSection section;
    LightRecord lamp;
    lamp.Radius = radius;
    lamp.Position = {x, y, 0.0f, 0.0f};
    section.Lights.push_back(lamp);
    WriteLightSection(lights, section);
    return lights.Take();
}

LevelRecordBytes DefaultFixedMaterials() {
    TypedWriter materials;
    // Six default records, so a level can carry the section without choosing any material.
    const std::array<MaterialRecord, 6> fixed{};
    WriteFixedMaterials(materials, fixed);
    return materials.Take();
}

// With a platform count of 0 or less the level has just the floor.
LevelFile DemoStyleLevel(std::string_view title, int32_t platformCount) {
    constexpr float floorLeft = 0.0f;
    constexpr float floorRight = 2400.0f;
    constexpr float floorTop = 900.0f;
    constexpr float floorBottom = 1100.0f;
    constexpr float platformWidth = 300.0f;
    constexpr float platformHeight = 40.0f;

    LevelFile level;
    level.Header.Title = std::string(title);
    level.Header.Description = "A small level of the demo data.";
    level.Header.SkyColour = 0xFF203060u;
    level.Header.GravityFactor = 1.0f;
    level.Header.RollForceFactor = 1.0f;
    level.Header.JumpFactor = 1.0f;
    level.Header.SlotCount = LevelSlotLimit;
    std::vector<LevelPoint> spawns;
    for (int32_t i = 0; i < LevelSlotLimit; ++i) {
        // One point per slot, 220 apart from x = 200 and 60 above the floor's top edge, at y =
        // 840.
        spawns.push_back({200.0f + 220.0f * static_cast<float>(i), floorTop - 60.0f});
    }
    level.Header.SpawnPoints = spawns;

    TypedWriter sky;
    SkyRecord skyRecord;
    // Reads the header's colour, which therefore has to be set before this.
    skyRecord.GradientTop = level.Header.SkyColour;
    skyRecord.GradientBottom = 0xFF101018u;
    WriteSky(sky, skyRecord);
    level.Sky = sky.Take();

    TypedWriter layers;
    LayerSection layerSection;
    layerSection.LowestIndex = -1;
    LayerRecord background;
    background.Depth = 0.5f;
    background.Colour = {0.7f, 0.7f, 0.8f, 1.0f};
    layerSection.Layers = {background, LayerRecord{}};
    WriteLayerSection(layers, layerSection);
    level.Layers = layers.Take();

    // The floor, then the platforms in steps above it.
    auto addBlock = [&level](float left, float top, float right, float bottom, const char* name) {
        level.SplineObjects.push_back(PlainBlockObject(left, top, right, bottom, name, true));
    };
    addBlock(floorLeft, floorTop, floorRight, floorBottom, "Floor");
    for (int32_t i = 0; i < platformCount; ++i) {
        // Four columns 520 apart, the last spanning 1710 to 2010, within the floor's width.
        const float left = 150.0f + 520.0f * static_cast<float>(i % 4);
        // Smaller values are higher up. The height steps by 120 in a cycle of three and by 40 for
        // each full row of four, as i / 4 is an integer division. Platform 5 has left 150 + 520 =
        // 670 and top 900 - 180 - 240 - 40 = 440.
        const float top = floorTop - 180.0f - 120.0f * static_cast<float>(i % 3) - 40.0f * static_cast<float>(i / 4);
        addBlock(left, top, left + platformWidth, top + platformHeight, "Platform");
    }

    level.Lights = OneLampLights(600.0f, 1200.0f, 400.0f);
    level.FixedMaterials = DefaultFixedMaterials();

    TypedWriter fog;
    FogRecord fogRecord;
    // The fog section is still written behind its marker, with its shown value at 0, rather than
    // left out.
    fogRecord.Shown = 0;
    WriteFog(fog, fogRecord);
    level.Fog = fog.Take();
    return level;
}

} // namespace wx::datagen
