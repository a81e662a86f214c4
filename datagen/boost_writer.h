#pragma once
// The boost record and the boost section of the level file.
//
// Record: Int32 kind; Int32 respawn delay, duration, respawn counter, remaining, points, object mode; the
// take voice (8-bit string); carried byte; carried light colour; Int32 light flag, not 0 followed by a light
// record; Int32 max appearances; the own take sound (8-bit string); Int32 quest takes; starts-hidden byte;
// ambient colour; Single ambient factor; the ambient sound and (after an Int32 key kind) the target name
// (8-bit strings); auto-take byte; Int32 minimum score; an Int16 marker, 999 followed by the Int32 take and
// ambient sound ids; an Int16 count and that many Int32 linked boost indexes; stealable byte; a marker byte,
// 0xDE followed by the extra block (Int32 bonus points, Int32 bonus period, layer byte, Int32 layer key, a
// marker byte 'o' followed by the enables of game modes 0 to 3, a quiet byte, Int32 lifetime, 21 reserved
// bytes), otherwise 2 reserved bytes; the kind block (a format byte and an Int32 size, then that many
// bytes; format 0 has a second Int32 size and its bytes fill the block from offset 4); an Int32 count and
// that many Int32 object indexes.
//
// Section: a UInt32 header (bits 0..26 the count, bit 27 a sound table follows), the records, then the
// sound table when announced: Int32 count, the names (8-bit strings) and 32 reserved bytes.

#include "datagen/scenery_writer.h"
#include "datagen/typed_writer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wx::datagen {

constexpr int16_t BoostSoundIdMarker = 999;
constexpr uint8_t BoostExtraMarker = 0xDE;
constexpr uint8_t BoostModesMarker = 'o';
constexpr int32_t BoostBlockSize = 68;
constexpr uint32_t BoostSoundTableBit = 1u << 27;

struct BoostExtraRecord {
    int32_t BonusPoints = 0;
    int32_t BonusPeriod = 0;
    bool LayerFlag = false;
    int32_t LayerKey = 0;
    // By game mode 0, 1, 2, 3 (written in the stored order 1, 0, 2, 3) behind the 'o' marker; without them
    // a zero marker.
    std::optional<std::array<bool, 4>> ModeEnables;
    bool Quiet = true;
    int32_t Lifetime = 0;
};

struct BoostRecord {
    int32_t Kind = 0;
    int32_t RespawnDelay = 2200;
    int32_t Duration = 2000;
    int32_t RespawnCounter = 0;
    int32_t Remaining = 0;
    int32_t Points = 50;
    int32_t ObjectMode = 0;
    std::string TakeVoice;
    bool Carried = false;
    uint32_t CarriedLightColour = 0;
    std::optional<LightRecord> Light;
    int32_t MaxAppearances = 0;
    std::string OwnTakeSound;
    int32_t QuestTakes = 0;
    bool StartsHidden = false;
    uint32_t AmbientColour = 0;
    float AmbientFactor = 0.0f;
    std::string AmbientSound;
    int32_t KeyKind = 0;
    std::string TargetName;
    bool AutoTake = false;
    int32_t MinimumScore = 0;
    // Take sound id, ambient sound id; written behind the 999 marker.
    std::optional<std::pair<int32_t, int32_t>> SoundIds;
    std::vector<int32_t> LinkedBoosts;
    bool Stealable = false;
    std::optional<BoostExtraRecord> Extra;
    // Not 0: the block as stored, kind copy first. 0: the old form, which stores the block from offset 4.
    uint8_t BlockFormat = 1;
    // The block as the game holds it: colours packed, so the writer stores them red first.
    std::array<uint8_t, BoostBlockSize> KindBlock{};
    // How many bytes of the block are written (from offset 0, or from offset 4 in the old form); -1: all.
    int32_t BlockBytes = -1;
    // Zero bytes written after the block inside its stated size.
    int32_t ExtraBlockBytes = 0;
    std::vector<int32_t> ObjectIndexes;
};

struct BoostSection {
    std::vector<BoostRecord> Boosts;
    std::optional<std::vector<std::string>> SoundTable;
};

void WriteBoost(TypedWriter& out, const BoostRecord& record);
void WriteBoosts(TypedWriter& out, const BoostSection& section);

} // namespace wx::datagen
