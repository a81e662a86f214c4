/*
 * Writes one wind record as a flat run of fields whose order is the file format, so a call must
 * not be moved without changing the layout. Only the two strings and the optional damping make its
 * length vary.
 */
#include "datagen/wind_writer.h"

namespace wx::datagen {

void WriteWind(TypedWriter& out, const WindRecord& record) {
    out.Single(record.StartX).Single(record.StartY).Single(record.EndX).Single(record.EndY);
    out.Single(record.Width).Single(record.Strength).Single(record.InnerRadius).Bool(record.Circular);
    out.Int32(record.EditorValue).Bool(record.PresenceTrigger).Bool(record.WholeBody);
    out.Int32(record.OnDelay).Int32(record.OffDelay);
    if (record.ObjectIndex.has_value()) {
        out.Byte(WindObjectMarker).Int32(*record.ObjectIndex);
    } else {
        // An absent object still fills the index, so this part is five bytes either way.
        out.Byte(0).Int32(-1);
    }
    out.String(record.AnimationName).Bool(record.AnimationGate).Int32(record.FirstFrame).Int32(record.LastFrame);
    out.Bool(record.BoostGate)
        .Bool(record.OffAtReset)
        .Bool(record.PushesParticles)
        .Bool(record.FollowsCarrier)
        .Bool(record.CarriedGate)
        .Bool(record.Passive);
    out.String(record.QuestName);
    if (record.Damping.has_value()) {
        out.Byte(WindDampingMarker).Single(*record.Damping);
    } else {
        // Here the value is left out with its marker: one byte without damping, five with it.
        out.Byte(0);
    }
    out.Zeros(3);
}

} // namespace wx::datagen
