#pragma once
// The level file (".map" below "Levels\"): a header and 24 body sections in a fixed order.
//
// LevelFile holds every header field and one entry per body section. Sections are given as bytes that the
// record writers have already written (WriteSky, WriteLayerSection, WriteSplineObject, ...), so that the
// writer of each world object stays the only one that knows its record; the level writer adds only the
// frame: the counts and markers around the records and the reserved bytes between the sections.
//
// Absent sections: a section with a marker is written with a marker value that announces nothing (0, or 0
// for the marker bytes); a section without a marker is written in its empty form (no layers, no boosts, no
// fixed materials, a default sky record). EndAfterWinds stops the file right after the wind section, which
// the game reads as a complete level with every later section absent.
//
// Usage:
//     LevelFile level;
//     level.Header.Title = "Caves";
//     TypedWriter object;
//     WriteSplineObject(object, SplineObjectRecord{});
//     level.SplineObjects.push_back(object.Take());
//     std::vector<uint8_t> bytes = WriteLevelFile(level);
// or AddLevelFile(archive, "Caves.map", level) to put it below the level folder of an archive.

#include "datagen/archive_writer.h"
#include "datagen/typed_writer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wx::datagen {

// Bytes of one record or section as a record writer wrote them.
using LevelRecordBytes = std::vector<uint8_t>;

// The version value of the current header; any other value writes the old header.
inline constexpr float LevelHeaderVersion = 111111.0f;
inline constexpr int32_t LevelGravityMarker = 12321;
inline constexpr uint8_t LevelHeaderBlockMarker = 0xDE;
inline constexpr int32_t LevelSlotLimit = 9;
inline constexpr int32_t LevelColourTableLength = 9;

struct LevelPoint {
    float X = 0.0f;
    float Y = 0.0f;
};

// The four per-slot colour tables, written as V, then P = V / 2 pairs of the first half, then P pairs of
// the second half.
struct LevelColourTables {
    // Pairs missing up to P are written as zero colours; pairs beyond P are not written.
    std::vector<std::pair<uint32_t, uint32_t>> FirstHalf;
    std::vector<std::pair<uint32_t, uint32_t>> SecondHalf;
    // Written as V when set; else V = 2 x the larger half's pair count.
    std::optional<int32_t> StoredValue;
};

struct LevelHeader {
    // Each written with a one-byte length; longer texts are cut to 255 bytes.
    std::string Title = "Untitled";
    std::string Description;
    // Packed ARGB; the sky record's own base colour replaces it in the game.
    uint32_t SkyColour = 0xFF000000u;
    // Not LevelHeaderVersion: the old header, which ends after one more reserved Single.
    float Version = LevelHeaderVersion;

    int32_t ExitItemCount = 0;
    bool FixedCamera = false;
    LevelPoint FixedCameraCentre;
    // Written behind LevelGravityMarker when set.
    std::optional<float> GravityFactor;
    bool ControlsOff = false;
    bool FaceAnimationsOff = false;
    bool RadialGravity = false;
    LevelPoint GravityCentre;
    // Written behind the block marker with their count when set; more than nine are written as given.
    std::optional<std::vector<LevelPoint>> SpawnPoints;
    bool FallOutRestarts = false;
    // Written behind the block marker when set.
    std::optional<float> RollForceFactor;
    bool SeparateBodies = false;
    // Written as given; the game clamps it to 1..9.
    int32_t SlotCount = 1;
    // Written behind the block marker when set.
    std::optional<LevelColourTables> ColourTables;
    bool Presentation = false;
    bool GlueEffectsOff = false;
    // Stored inverted: the game's dust switch is on when this is false.
    bool DustOff = false;
    // Written behind the block marker when set.
    std::optional<float> JumpFactor;
    bool TimeRace = false;
};

// The marker values written in front of the sections that are present. Tests change them to write a
// marker that the game does not take.
struct LevelMarkers {
    int32_t Lights = 1;
    int32_t Characters = 4444;
    int32_t Rain = 1010;
    int32_t SplineAnims = 1515;
    int32_t Fog = 1212;
    int32_t Quests = 1313;
    int32_t ReservedBlock = 1010102;
    int32_t LevelSounds = 110011;
    uint8_t Navigation = 0xDE;
    uint8_t BeatLayers = 0x6F;
    // Any value other than 0 announces the object groups.
    int32_t ObjectGroups = 1;
};

// The reserved block after marker 1010102: one byte, an Int32 length and the data, 16 reserved bytes.
struct LevelReservedBlock {
    uint8_t Flag = 0;
    std::vector<uint8_t> Data;
    // Written in place of the data's length when set (a length that lies about the data).
    std::optional<int32_t> StoredLength;
};

struct LevelFile {
    LevelHeader Header;
    LevelMarkers Markers;

    // 1. The sky record (WriteSky); unset writes a default SkyRecord.
    std::optional<LevelRecordBytes> Sky;
    // 2. The layer section (WriteLayerSection); unset writes a section without layers.
    std::optional<LevelRecordBytes> Layers;
    // 3. Spline-object records (WriteSplineObject), written behind their count.
    std::vector<LevelRecordBytes> SplineObjects;
    // 4. Water records, behind their count.
    std::vector<LevelRecordBytes> Waters;
    // 5. A reserved Int32.
    int32_t ReservedAfterWaters = 0;
    // 6. Wind records, behind their count.
    std::vector<LevelRecordBytes> Winds;
    // The file ends here; every section below is left out.
    bool EndAfterWinds = false;

    // 7. The boost section (its UInt32 header and records); unset writes the header 0.
    std::optional<LevelRecordBytes> Boosts;
    // 8. The light section (WriteLightSection) behind marker 1.
    std::optional<LevelRecordBytes> Lights;
    // 9. The fixed-materials block (WriteFixedMaterials); unset writes the count 0.
    std::optional<LevelRecordBytes> FixedMaterials;
    // 10. The characters section behind marker 4444.
    std::optional<LevelRecordBytes> Characters;
    // 11. The rain record behind marker 1010.
    std::optional<LevelRecordBytes> Rain;
    // 12. The spline-animation section behind marker 1515.
    std::optional<LevelRecordBytes> SplineAnims;
    // 13. The fog record (WriteFog) behind marker 1212.
    std::optional<LevelRecordBytes> Fog;
    // 14. Drop-emitter records, behind their count.
    std::vector<LevelRecordBytes> DropEmitters;
    // 15. The quest section behind marker 1313.
    std::optional<LevelRecordBytes> Quests;
    // 16. A reserved Int32.
    int32_t ReservedAfterQuests = 0;
    // 17. The reserved block behind marker 1010102.
    std::optional<LevelReservedBlock> ReservedBlock;
    // 18. 24 reserved bytes, then 19. level-sound records (WriteLevelSound) behind marker 110011 and their
    // count; unset writes no marker, an empty list writes the marker and the count 0.
    std::optional<std::vector<LevelRecordBytes>> LevelSounds;
    // 20. The replay to play after loading.
    std::string ReplayName;
    bool PlayReplayOnLoad = false;
    // 21. The navigation block behind the byte 0xDE.
    std::optional<LevelRecordBytes> Navigation;
    // 22. The beat-layer section (WriteBeatLayers) behind the byte 0x6F.
    std::optional<LevelRecordBytes> BeatLayers;
    // 23. 25 reserved bytes, then 24. the object groups behind a non-zero Int32: the current group's
    // section followed by the named groups' section.
    std::optional<LevelRecordBytes> ObjectGroups;
};

// Appends the header alone.
void WriteLevelHeader(TypedWriter& writer, const LevelHeader& header);
// Appends the whole level file.
void WriteLevelFile(TypedWriter& writer, const LevelFile& level);
std::vector<uint8_t> WriteLevelFile(const LevelFile& level);

// Adds the level below the level folder ("Levels\" + fileName). False when the archive refuses the path.
bool AddLevelFile(ArchiveWriter& archive, std::string_view fileName, const LevelFile& level);

// A rectangular spline object that stores its own mesh (its corners, two triangles and the edge ring), so
// that it needs no texture: texture mode without a texture.
LevelRecordBytes PlainBlockObject(float left, float top, float right, float bottom, std::string_view name, bool solid);
// A light section of one lamp of the radius at (x, y).
LevelRecordBytes OneLampLights(float radius, float x, float y);
// The fixed-materials block with its six materials left at their defaults.
LevelRecordBytes DefaultFixedMaterials();

// A complete small level in the style of the demo data: a sky, two layers, a floor and a few platforms of
// spline objects with untextured outlines, lights, fixed materials, a fog and nine spawn points along the
// floor. No characters section: the game adds its default body. Only the level's own writers are used, so
// the level needs no texture or sample files.
LevelFile DemoStyleLevel(std::string_view title, int32_t platformCount = 4);

} // namespace wx::datagen
