/*
 * Serialises a section of boosts: a header with the count, the records one after another, then an
 * optional table of sound names. Most values carry no tag, so the order of the calls is the format
 * itself, and optional parts are announced by a marker, flag or count. WriteBoosts calls
 * WriteBoost for each record, and neither changes its input.
 */
#include "datagen/boost_writer.h"

#include <algorithm>
#include <utility>

namespace wx::datagen {

namespace {
constexpr int32_t OldBlockOffset = 4;
constexpr int32_t KindLight = 4;
constexpr int32_t KindStar = 13;

// The block holds colours packed (blue in its lowest byte); streams store colours red first.
void StoreColour(std::array<uint8_t, BoostBlockSize>& block, size_t offset) {
    // Green and alpha stay in place. The packed colour 0xFF112233 lies as 33 22 11 FF and becomes
    // 11 22 33 FF.
    std::swap(block[offset], block[offset + 2]);
}
} // namespace

void WriteBoost(TypedWriter& out, const BoostRecord& record) {
    out.Int32(record.Kind)
        .Int32(record.RespawnDelay)
        .Int32(record.Duration)
        .Int32(record.RespawnCounter)
        .Int32(record.Remaining)
        .Int32(record.Points)
        .Int32(record.ObjectMode);
    out.String(record.TakeVoice).Bool(record.Carried).Color(record.CarriedLightColour);
    out.Int32(record.Light.has_value() ? 1 : 0);
    if (record.Light.has_value()) {
        WriteLightRecord(out, *record.Light);
    }
    out.Int32(record.MaxAppearances).String(record.OwnTakeSound).Int32(record.QuestTakes).Bool(record.StartsHidden);
    out.Color(record.AmbientColour).Single(record.AmbientFactor).String(record.AmbientSound).Int32(record.KeyKind);
    out.String(record.TargetName).Bool(record.AutoTake).Int32(record.MinimumScore);
    if (record.SoundIds.has_value()) {
        out.Int16(BoostSoundIdMarker).Int32(record.SoundIds->first).Int32(record.SoundIds->second);
    } else {
        out.Int16(0);
    }
    // The count is narrowed to an Int16, so a list must not exceed 32767 links if count and
    // entries are to agree.
    out.Int16(static_cast<int16_t>(record.LinkedBoosts.size()));
    for (int32_t link : record.LinkedBoosts) {
        out.Int32(link);
    }
    out.Bool(record.Stealable);
    if (record.Extra.has_value()) {
        const BoostExtraRecord& extra = *record.Extra;
        out.Byte(BoostExtraMarker).Int32(extra.BonusPoints).Int32(extra.BonusPeriod).Bool(extra.LayerFlag);
        out.Int32(extra.LayerKey);
        if (extra.ModeEnables.has_value()) {
            out.Byte(BoostModesMarker);
            // Stored for modes 1, 0, 2, 3.
            for (const size_t mode : {size_t{1}, size_t{0}, size_t{2}, size_t{3}}) {
                out.Bool((*extra.ModeEnables)[mode]);
            }
        } else {
            out.Byte(0);
        }
        out.Bool(extra.Quiet).Int32(extra.Lifetime).Zeros(21);
    } else {
        out.Byte(0).Zeros(2);
    }

    // Works on a copy, because a swap in the record itself would be undone by writing it a second
    // time.
    std::array<uint8_t, BoostBlockSize> block = record.KindBlock;
    if (record.Kind == KindLight) {
        StoreColour(block, 1);
    } else if (record.Kind == KindStar) {
        StoreColour(block, 4);
        StoreColour(block, 8);
    }
    // A negative number counts as none. The size field includes these bytes and the zeros after
    // the block supply them: BlockBytes 8 with ExtraBlockBytes 3 stores size 11, eight block bytes
    // and three zeros.
    const int32_t extra = std::max(0, record.ExtraBlockBytes);
    if (record.BlockFormat != 0) {
        // Negative means the whole block; larger values are capped so that the copy stays inside
        // the array.
        const int32_t bytes = record.BlockBytes < 0 ? BoostBlockSize : std::min(record.BlockBytes, BoostBlockSize);
        out.Byte(record.BlockFormat).Int32(bytes + extra).Bytes(block.data(), static_cast<size_t>(bytes));
    } else {
        // This form leaves out bytes 0 to 3, the kind copy among them, and BlockBytes counts from
        // byte 4: a value of 8 stores bytes 4 to 11.
        const int32_t room = BoostBlockSize - OldBlockOffset;
        const int32_t bytes = record.BlockBytes < 0 ? room : std::min(record.BlockBytes, room);
        // The first size of the old form is replaced by the second one.
        out.Byte(0).Int32(0).Int32(bytes + extra).Bytes(block.data() + OldBlockOffset, static_cast<size_t>(bytes));
    }
    out.Zeros(static_cast<size_t>(extra));
    out.Int32(static_cast<int32_t>(record.ObjectIndexes.size()));
    for (int32_t index : record.ObjectIndexes) {
        out.Int32(index);
    }
}

void WriteBoosts(TypedWriter& out, const BoostSection& section) {
    // The count is masked to the bits below the table flag, which shares the same number. Three
    // boosts with a table give BoostSoundTableBit | 3.
    uint32_t header = static_cast<uint32_t>(section.Boosts.size()) & (BoostSoundTableBit - 1u);
    if (section.SoundTable.has_value()) {
        header |= BoostSoundTableBit;
    }
    out.Cardinal(header);
    for (const BoostRecord& record : section.Boosts) {
        WriteBoost(out, record);
    }
    // Tests presence, not content: an empty table still writes its zero count and the 32 closing
    // bytes.
    if (section.SoundTable.has_value()) {
        out.Int32(static_cast<int32_t>(section.SoundTable->size()));
        for (const std::string& name : *section.SoundTable) {
            out.String(name);
        }
        out.Zeros(32);
    }
}

} // namespace wx::datagen
