/*
 * Serializes the quests of a level into a TypedWriter and builds the fixed-size target blocks that
 * quest records carry. Writing is nested: the section writes its quests and a quest writes its
 * speeches, strictly in file order. Optional parts are announced by a marker, and a zero takes its
 * place when they are absent, so the order of the calls is the format.
 */
#include "datagen/quest_writer.h"

#include <cstring>

namespace wx::datagen {

namespace {
constexpr size_t TargetBlockSize = 24;

// Copies the bytes because offsets such as 1 are not aligned for a float. T decides how many bytes
// are written, and they must fit within the block.
template <typename T> void Put(std::vector<uint8_t>& block, size_t offset, T value) {
    std::memcpy(block.data() + offset, &value, sizeof(T));
}

void PutRect(std::vector<uint8_t>& block, size_t offset, const QuestRect& rect) {
    Put(block, offset, rect.Left);
    Put(block, offset + 4, rect.Top);
    Put(block, offset + 8, rect.Right);
    Put(block, offset + 12, rect.Bottom);
}

// An absent list is only a zero marker and its indexes are ignored. A present but empty list still
// writes the marker and a count of 0.
void WriteBoostList(TypedWriter& out, bool present, const std::vector<int32_t>& indexes) {
    if (!present) {
        out.Int16(0);
        return;
    }
    out.Int16(QuestRecordListMarker).Int32(static_cast<int32_t>(indexes.size()));
    for (const int32_t index : indexes) {
        out.Int32(index);
    }
}
} // namespace

std::vector<uint8_t> QuestTargetKind(uint8_t kind) {
    std::vector<uint8_t> block(TargetBlockSize, 0);
    block[0] = kind;
    return block;
}

std::vector<uint8_t> QuestTargetReachArea(const QuestRect& area) {
    // The rectangle follows the kind byte directly and fills bytes 1 to 16; the rest stays 0.
    std::vector<uint8_t> block = QuestTargetKind(0);
    PutRect(block, 1, area);
    return block;
}

std::vector<uint8_t> QuestTargetTakeBoost(int32_t boostIndex) {
    // The index is at byte 4, so bytes 1 to 3 stay 0.
    std::vector<uint8_t> block = QuestTargetKind(1);
    Put(block, 4, boostIndex);
    return block;
}

std::vector<uint8_t> QuestTargetDeliverBoost(int32_t boostIndex, const QuestRect& target) {
    std::vector<uint8_t> block = QuestTargetKind(3);
    Put(block, 4, boostIndex);
    // Fills bytes 8 to 23, exactly up to the end of the block.
    PutRect(block, 8, target);
    return block;
}

void WriteQuestSpeech(TypedWriter& out, const QuestSpeechRecord& record) {
    out.String(record.AnimationFile);
    if (record.HasObject) {
        out.Byte(QuestRecordSpeechMarker).Int32(record.ObjectIndex);
    } else {
        // The zero byte must be written even without an object, or the fields after it would
        // shift.
        out.Byte(0);
    }
    out.Bool(record.PlayOnQuestStart).Bool(record.PlayOnQuestDone).Byte(record.Reserved).Bool(record.PlayAfterPrevious);
    if (record.HasCharacter) {
        out.Byte(QuestRecordSpeechMarker).Int32(record.CharacterIndex);
    } else {
        out.Byte(0);
    }
    out.String(record.QuestToStart).Zeros(10);
}

void WriteQuest(TypedWriter& out, const QuestRecord& record) {
    out.String(record.Name).Int32(record.GiverIndex);
    // The length is taken from the block itself, so a block of another size is still written
    // consistently.
    out.Int32(static_cast<int32_t>(record.TargetBlock.size())).Bytes(record.TargetBlock);
    out.Bool(record.AutoStart).Bool(record.StartAfterPrerequisites);
    out.Int32(static_cast<int32_t>(record.Prerequisites.size()));
    for (const std::string& name : record.Prerequisites) {
        out.String(name);
    }
    if (record.HasSpeeches) {
        // HasSpeeches alone decides: with an empty list the marker, a count of 0 and the reserved
        // bytes are still written.
        out.Byte(QuestRecordSpeechMarker).Int32(static_cast<int32_t>(record.Speeches.size())).Zeros(16);
        for (const QuestSpeechRecord& speech : record.Speeches) {
            WriteQuestSpeech(out, speech);
        }
    } else {
        out.Byte(0);
    }
    out.Bool(record.CheckAlways);
    WriteBoostList(out, record.HasShowList, record.ShowOnDone);
    out.Bool(record.ArrowAlwaysVisible).Bool(record.Optional).Bool(record.NoArrow);
    // Shifted by one so that -1, no particle, is stored as 0 and index 0 as 1.
    out.Int32(record.ParticleIndex + 1).Zeros(1);
    WriteBoostList(out, record.HasHideList, record.HideOnDone);
    out.Int32(record.Reward);
    out.Bool(record.ProtectGiver).Bool(record.RearmShown).Bool(record.StartOnTouch).Zeros(5);
}

// Without quests only the section header is written, with a count of 0.
void WriteQuests(TypedWriter& out, const QuestsRecord& record) {
    out.Int32(static_cast<int32_t>(record.Quests.size())).Int32(0).Zeros(32);
    for (const QuestRecord& quest : record.Quests) {
        WriteQuest(out, quest);
    }
}

} // namespace wx::datagen
