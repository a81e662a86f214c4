/*
 * Builds the sample library in memory, choosing between two entry layouts record by record. Both
 * layouts share WriteParams, which AppendSampleParams also uses to put the same block into a plain
 * byte vector.
 */
#include "datagen/sample_lib_writer.h"

#include "datagen/typed_writer.h"

#include <limits>

namespace wx::datagen {

namespace {

void WriteParams(TypedWriter& writer, const SampleParamsRecord& params) {
    // Seven 4-byte values, two flags and two zeros: 28 + 2 + 2 = 32 bytes.
    writer.Single(params.InnerRadius)
        .Single(params.OuterRadius)
        .Int32(params.Volume)
        .Single(params.Pitch)
        .Single(params.NearPitch)
        .Single(params.FarPitch)
        .Single(params.Depth)
        .Bool(params.Loop)
        .Bool(params.Flicker)
        .Zeros(2);
}

} // namespace

void AppendSampleParams(std::vector<uint8_t>& out, const SampleParamsRecord& params) {
    TypedWriter writer;
    WriteParams(writer, params);
    const std::vector<uint8_t>& bytes = writer.Data();
    out.insert(out.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> WriteSampleLib(const std::vector<SampleLibRecord>& records) {
    TypedWriter writer;
    writer.Int32(static_cast<int32_t>(records.size()));
    for (const SampleLibRecord& record : records) {
        if (record.OldLayout) {
            // The limit is 32767. A length of 65535 would wrap to -1, the mark of the current
            // layout. One overlong path gives up the whole library, entries already written
            // included.
            if (record.Path.size() > static_cast<size_t>(std::numeric_limits<int16_t>::max())) {
                return {};
            }
            writer.Int16(static_cast<int16_t>(record.Path.size())).Bytes(record.Path.data(), record.Path.size());
            WriteParams(writer, record.Params);
        } else {
            writer.Int16(-1).String(record.Path);
            WriteParams(writer, record.Params);
            writer.Int32(record.CacheCount).Bool(record.FixedPitch).Zeros(15);
        }
    }
    return writer.Take();
}

} // namespace wx::datagen
