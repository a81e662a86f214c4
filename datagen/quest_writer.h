#pragma once
// The quests section of a level file and its quest and speech records.
//
// Section (after the level's Int32 marker 1313, which the level writer puts): Int32 quest count, Int32 0,
// 32 reserved bytes, the quest records.
//
// Quest record: name (8-bit string), Int32 giver index, Int32 target block length and the block (24 bytes:
// kind byte; reach area: four Singles left, top, right, bottom from byte 1; take or deliver boost: Int32
// boost index at byte 4; deliver boost: the target rectangle as four Singles from byte 8), the bytes
// auto start and start after prerequisites, Int32 prerequisite count and the names, the speech marker byte
// (0x9B: a speech list follows), the check-always byte, the Int16 show-list marker (10101: Int32 count and
// Int32 boost indexes follow), the bytes arrow always visible, optional and no arrow, Int32 particle index
// plus one, a reserved byte, the Int16 hide-list marker (as the show list), Int32 reward, the bytes protect
// giver, rearm shown and start on touch, 5 reserved bytes.
//
// Speech list: Int32 count, 16 reserved bytes, the speech records. Speech record: animation name (8-bit
// string), object marker byte (0x9B: Int32 spline-object index follows), the bytes play on start, play on
// done, reserved and play after previous, character marker byte (0x9B: Int32 roster index follows), the
// quest to start (8-bit string), 10 reserved bytes.

#include "datagen/typed_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wx::datagen {

constexpr int32_t QuestsSectionMarker = 1313;
constexpr uint8_t QuestRecordSpeechMarker = 0x9B;
constexpr int16_t QuestRecordListMarker = 10101;

struct QuestSpeechRecord {
    std::string AnimationFile;
    bool HasObject = false;
    int32_t ObjectIndex = 0;
    bool PlayOnQuestStart = false;
    bool PlayOnQuestDone = false;
    uint8_t Reserved = 0;
    bool PlayAfterPrevious = false;
    bool HasCharacter = false;
    int32_t CharacterIndex = 0;
    std::string QuestToStart;
};

struct QuestRecord {
    std::string Name;
    int32_t GiverIndex = 0;
    // Written whole with its length; QuestTarget* below build the usual 24-byte block.
    std::vector<uint8_t> TargetBlock = std::vector<uint8_t>(24, 0);
    bool AutoStart = false;
    bool StartAfterPrerequisites = false;
    std::vector<std::string> Prerequisites;
    // Without it no speech list is stored.
    bool HasSpeeches = false;
    std::vector<QuestSpeechRecord> Speeches;
    bool CheckAlways = false;
    bool HasShowList = false;
    std::vector<int32_t> ShowOnDone;
    bool ArrowAlwaysVisible = false;
    bool Optional = false;
    bool NoArrow = false;
    // -1 for none.
    int32_t ParticleIndex = -1;
    bool HasHideList = false;
    std::vector<int32_t> HideOnDone;
    int32_t Reward = 0;
    bool ProtectGiver = false;
    bool RearmShown = false;
    bool StartOnTouch = false;
};

struct QuestRect {
    float Left = 0.0f;
    float Top = 0.0f;
    float Right = 0.0f;
    float Bottom = 0.0f;
};

// Target blocks of the quest kinds: reach area (0), take boost (1), deliver boost (3); the others (light
// stars 2, particles in zone 4, plain 5) carry only their kind.
std::vector<uint8_t> QuestTargetReachArea(const QuestRect& area);
std::vector<uint8_t> QuestTargetTakeBoost(int32_t boostIndex);
std::vector<uint8_t> QuestTargetDeliverBoost(int32_t boostIndex, const QuestRect& target);
std::vector<uint8_t> QuestTargetKind(uint8_t kind);

void WriteQuestSpeech(TypedWriter& out, const QuestSpeechRecord& record);
void WriteQuest(TypedWriter& out, const QuestRecord& record);
struct QuestsRecord {
    std::vector<QuestRecord> Quests;
};

// The section without its marker.
void WriteQuests(TypedWriter& out, const QuestsRecord& record);

} // namespace wx::datagen
