#pragma once
// What the record reader tests share: a level's media with the lists a record refers to, and a record
// written to bytes and read back from them up to a sentinel, which shows that the reader took exactly
// the bytes the writer put.

#include "core/mass_file_stream.h"
#include "datagen/typed_writer.h"
#include "media/frm_anim.h"
#include "media/level_media.h"
#include "media/lights.h"
#include "media/materials.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace wx::test {

// Written after a record; a reader that takes too few or too many bytes does not meet it next.
inline constexpr int32_t Sentinel = 0x5EA15EA1;

// A level with materials, lights and frame animations.
struct TRecordLevel final : TLevelMedia {
    TRecordLevel() {
        Materials = &MaterialMan;
        Lights = &LightList;
        FrameAnims = &Animations;
    }
    ~TRecordLevel() = default;

    TMaterialMan MaterialMan;
    TLights LightList{this};
    TFrmAnimMan Animations{this};
};

// The bytes the writer makes of the record, the sentinel after them when asked.
template <typename Record>
std::vector<uint8_t> WrittenBytes(void (*write)(datagen::TypedWriter&, const std::type_identity_t<Record>&),
                                  const Record& record, bool sentinel = true) {
    datagen::TypedWriter writer;
    write(writer, record);
    if (sentinel) {
        writer.Int32(Sentinel);
    }
    return writer.Take();
}

// Reads the bytes with read(stream), which must succeed, and expects the sentinel next.
template <typename Read> void ReadUpToSentinel(std::string name, std::vector<uint8_t> bytes, Read&& read) {
    TMassFileStream stream(std::move(name), std::move(bytes));
    EXPECT_TRUE(read(stream));
    EXPECT_EQ(stream.ReadIntegerValue(), Sentinel);
    EXPECT_FALSE(stream.Failed());
}

} // namespace wx::test
