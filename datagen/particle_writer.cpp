/*
 * Serialises rain and drop-emitter records field by field, in the fixed order and widths of the
 * level format. An emitter goes through a chain of block writers that share one output; each of
 * the first five returns whether the record goes on, and the first false stops the chain. Values
 * carry no names, so a reader finds its place only by position and by the markers written here.
 * Adding, dropping or reordering a call therefore shifts everything after it.
 */
#include "datagen/particle_writer.h"

namespace wx::datagen {

void WriteParticleSystem(TypedWriter& out, const ParticleSystemRecord& record) {
    out.Int32(0)
        .Int32(record.SpawnCount)
        .Single(record.RainValues[0])
        .Single(record.RainValues[1])
        .Int32(record.FadeStart)
        .Int32(record.FadeLength)
        .Color(record.Colour)
        .Int32(record.MaterialSwitch);
    // Tests the same value that was just written as the switch, so the announcement and the
    // material record cannot disagree.
    if (record.MaterialSwitch != 0) {
        WriteMaterial(out, record.Material);
    }
    out.Zeros(16).Single(record.Drift).Single(record.Slipperiness).Color(record.SplashColour).Zeros(20);
}

namespace {

// Each returns false where the record ends.

bool WriteBase(TypedWriter& out, const DropEmitterRecord& r) {
    out.Single(r.PositionX)
        .Single(r.PositionY)
        .Single(r.VelocityX)
        .Single(r.VelocityY)
        .Single(r.MinimumSize)
        .Single(r.MaximumSize)
        .Single(r.Spread)
        .Single(r.SpeedRange)
        .Color(r.StartColour)
        .Color(r.EndColour)
        .Byte(r.WaterCoupling)
        .Int32(r.Interval)
        .Int32(r.IntervalRange);
    // A 0 in place of 'd' ends the record, and 23 reserved bytes follow. Whatever the later fields
    // hold is then not written.
    if (r.End == DropRecordEnd::AfterBase) {
        out.Byte(0).Zeros(23);
        return false;
    }
    out.Byte('d');
    return true;
}

bool WriteSizes(TypedWriter& out, const DropEmitterRecord& r) {
    out.Int32(r.Lives)
        .Single(r.ImpactFactor)
        .Single(r.TouchProbability)
        .Single(r.MinimumBounceSpeed)
        .Single(r.MaximumBounceSpeed)
        .Single(r.DissolveAmount)
        .String(r.TextureName)
        .Bool(r.HasMaterial);
    // Must stay in step with the flag written just before, the only sign that a material follows.
    if (r.HasMaterial) {
        WriteMaterial(out, r.Material);
    }
    out.Single(r.EnergyLoss)
        .Byte(r.FadeOutStep)
        .Single(r.Gravity)
        .Single(r.CarryFactor)
        .Byte(r.DirectionTable)
        .Byte(r.RenderMode)
        .Single(r.SizeX)
        .Single(r.SizeY)
        .Single(r.Drag);
    // Each stopping point has its own padding: 2 bytes here, against 23 after the base, 5 after
    // the links, 1 after the zone and 6 after the quest.
    if (r.End == DropRecordEnd::AfterSizes) {
        out.Byte(0).Zeros(2);
        return false;
    }
    out.Byte(1);
    return true;
}

bool WriteLinks(TypedWriter& out, const DropEmitterRecord& r) {
    out.Int32(r.Burst)
        .Int32(r.ObjectIndex)
        .Byte(r.DrawPass)
        .Single(r.ReservedSingle)
        .Byte(r.FadeInStep)
        .Byte(r.EmissionMode)
        .Bool(r.RestartWhenShown)
        .Bool(r.RestartWhenHidden)
        .Byte(r.ScaleTable);
    // The pattern for optional values: a marker and then the value, or a lone 0. The 0 may not be
    // left out, since the next field would be read as the marker.
    if (r.HasBounceFactor) {
        out.Byte(0xDE).Single(r.BounceFactor);
    } else {
        out.Byte(0);
    }
    out.Bool(r.CarrierWhenUnlit)
        .Bool(r.CarrierWhenLit)
        .Bool(r.ObjectWhenUnlit)
        .Bool(r.ObjectWhenLit)
        .Bool(r.RestartOnLightUp)
        .Bool(r.RandomDirectionStart)
        .Int32(r.Layer);
    // Same pattern with its own marker; BoostIndex is ignored unless HasBoost is set.
    if (r.HasBoost) {
        out.Byte('o').Int32(r.BoostIndex);
    } else {
        out.Byte(0);
    }
    if (r.End == DropRecordEnd::AfterLinks) {
        out.Byte(0).Zeros(5);
        return false;
    }
    out.Byte(0xC7);
    return true;
}

bool WriteZone(TypedWriter& out, const DropEmitterRecord& r) {
    out.String(r.BounceSound)
        .String(r.WaterSound)
        .String(r.TouchSound)
        .Bool(r.NoCollision)
        .Bool(r.PushedByWinds)
        .Bool(r.RestartWithLevel)
        .Single(r.SizeChange);
    if (r.HasCycle) {
        out.Byte(0xA7)
            .Bool(r.CycleOn)
            .Bool(r.StartsOff)
            .Int32(r.OnTime)
            .Int32(r.OnTimeRange)
            .Int32(r.OffTime)
            .Int32(r.OffTimeRange);
    } else {
        out.Byte(0);
    }
    // Outside the branch above: the sound name is written even when there is no cycle.
    out.String(r.CycleSound);
    // This marker is 16 bits wide, so its absence must be a 16-bit 0 too. The same number opens
    // the next block at the end of this function; only the position tells the two apart.
    if (r.HasWind) {
        out.Int16(10101).Int32(r.WindIndex);
    } else {
        out.Int16(0);
    }
    if (r.HasCharacter) {
        out.Byte('{').Int32(r.CharacterIndex);
    } else {
        out.Byte(0);
    }
    if (r.HasWindFactor) {
        out.Byte(0xDE).Single(r.WindFactor);
    } else {
        out.Byte(0);
    }
    // Written unconditionally between the wind factor and the zone marker, so it is not part of
    // either option.
    out.Byte(0);
    if (r.HasZone) {
        out.Byte(0xBF).Single(r.ZoneLeft).Single(r.ZoneTop).Single(r.ZoneRight).Single(r.ZoneBottom);
    } else {
        out.Byte(0);
    }
    out.Byte(0).Bool(r.RestartOnDeath).Bool(r.ZoneGusts).Int32(r.ZoneTarget);
    // From here on blocks are opened by a 16-bit version word, so the stop value is an Int16 as
    // well.
    if (r.End == DropRecordEnd::AfterZone) {
        out.Int16(0).Zeros(1);
        return false;
    }
    out.Int16(10101);
    return true;
}

bool WriteQuest(TypedWriter& out, const DropEmitterRecord& r) {
    // With the defaults, CarriedWindsPush is true and goes out as false.
    out.String(r.Name).Bool(r.OwnWindOnly).Bool(!r.CarriedWindsPush).String(r.QuestName).Bool(r.NeedsAnimation);
    if (r.HasLinkedIndex) {
        out.Byte(0xEA).Int32(r.LinkedIndex);
    } else {
        out.Byte(0);
    }
    if (r.End == DropRecordEnd::AfterQuest) {
        out.Int16(0).Zeros(6);
        return false;
    }
    out.Int16(11011);
    return true;
}

// Returns nothing because no block follows; only the tail can still be left out.
void WriteLast(TypedWriter& out, const DropEmitterRecord& r) {
    out.Byte(r.RateSwitch)
        .Single(r.ReservedPair[0])
        .Single(r.ReservedPair[1])
        .Single(r.CullDistance)
        .Int32(r.FirstOffTime);
    // One marker covers all four ids, so they are written together or not at all.
    if (r.HasSoundIds) {
        out.Int16(999).Int32(r.BounceSoundId).Int32(r.WaterSoundId).Int32(r.TouchSoundId).Int32(r.CycleSoundId);
    } else {
        out.Int16(0);
    }
    out.String(r.Hint);
    // Depends on the 8-bit hint alone: with an empty Hint the hold time, colour and show flag are
    // dropped, even if a wide hint is set.
    if (!r.Hint.empty()) {
        out.Int32(r.HintHoldTime).Color(r.HintColour).Bool(r.ShowHint).Zeros(2);
    }
    if (r.HasWideHint) {
        out.Byte(0xDE).WideString(r.WideHint);
    } else {
        out.Byte(0);
    }
    if (!r.HasTail) {
        out.Byte(0);
        return;
    }
    out.Byte('o').Int32(r.TailVersion);
    // The version goes first because it decides whether Damping follows. Any other version moves
    // straight on to the flags.
    if (r.TailVersion == 1010101) {
        out.Single(r.Damping);
    }
    out.Bool(r.CarrierColour)
        .Bool(r.NeedsPickupBlock)
        .Int32(r.TeamColour)
        .Bool(r.AlwaysTicked)
        .Bool(r.ZoneBounds)
        .Zeros(24);
}

} // namespace

void WriteDropEmitter(TypedWriter& out, const DropEmitterRecord& record) {
    // The order of the && operands is the order of the blocks. With End at AfterSizes, WriteBase
    // returns true, WriteSizes pads and returns false, and the remaining writers are not called.
    if (WriteBase(out, record) && WriteSizes(out, record) && WriteLinks(out, record) && WriteZone(out, record) &&
        WriteQuest(out, record)) {
        WriteLast(out, record);
    }
}

} // namespace wx::datagen
