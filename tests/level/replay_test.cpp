#include "level/replay.h"

#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "datagen/archive_writer.h"
#include "datagen/replay_writer.h"
#include "datagen/typed_writer.h"
#include "level/game_settings.h"
#include "level/input_record.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

// A small stand-in for the match-settings record: the level index, the first player's name and the
// practice flag. The variable-length name makes the frames start at an offset the reader must find.
std::vector<uint8_t> SettingsRecord(int32_t level, const std::u16string& name, bool practice) {
    datagen::TypedWriter out;
    out.Int32(level).WideString(name).Bool(practice);
    return out.Take();
}

bool ReadSettingsRecord(TMassFileStream& stream, TGameSettings& settings) {
    settings.Level = stream.ReadIntegerValue();
    std::u16string name;
    stream.ReadWideString(name);
    settings.Players[0].Name = name;
    settings.PlayerCount = 1;
    settings.Practice = stream.ReadBoolean();
    return !stream.Failed();
}

datagen::ReplayFrameRecord Frame(uint8_t seed) {
    datagen::ReplayFrameRecord frame;
    for (int32_t slot = 0; slot < datagen::ReplaySlotCount; ++slot) {
        frame.Controls[static_cast<size_t>(slot)] = static_cast<uint8_t>(seed + slot);
        frame.Checks[static_cast<size_t>(slot)] = static_cast<uint8_t>(seed * 3 + slot);
    }
    frame.ResendWait = static_cast<uint8_t>(seed / 2);
    frame.Missing = seed & 1;
    frame.Complete = 1;
    return frame;
}

datagen::ReplayRecord ThreeFrameReplay() {
    datagen::ReplayRecord replay;
    replay.SettingsRecord = SettingsRecord(7, u"Wob", true);
    replay.DecidedTick = 250;
    replay.Frames = {Frame(0x10), Frame(0x85), Frame(0xF0)};
    return replay;
}

bool SameFrame(const TInputFrame& read, const datagen::ReplayFrameRecord& written) {
    return read.Controls == written.Controls && read.Checks == written.Checks &&
           read.ResendWait == written.ResendWait && read.Missing == written.Missing &&
           read.Complete == written.Complete;
}

TEST(ReplayPath, AppendsTheExtensionAndTakesTheFileFromTheReplayFolder) {
    MassFile = nullptr;
    struct Case {
        std::string Name;
        std::string Path;
    };
    const std::vector<Case> cases{
        {"menu", "Wzvs\\menu.wzv"},
        {"menu.wzv", "Wzvs\\menu.wzv"},
        {"menu.rec", "Wzvs\\menu.rec"},
        {"menu.r", "Wzvs\\menu.r.wzv"},
        {"menu.replay", "Wzvs\\menu.replay.wzv"},
        {"Levels\\Old\\menu.wzv", "Wzvs\\menu.wzv"},
        {"C:menu", "Wzvs\\menu.wzv"},
        {"some.dir/menu", "Wzvs\\menu.wzv"},
        {"", "Wzvs\\.wzv"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReplayPath(c.Name), c.Path) << c.Name;
    }
}

// A replay archive built per test, and the settings and record a level hands to LoadReplay.
class ReplayLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Folder.Path().empty());
        Root = Folder.Path().string() + "/";
        Lobby.Level = 2;
        Lobby.NextKey = 5;
        Lobby.Winner = 4;
        Match.Practice = false;
        Record.RecordControl(0x11, 0, 0, 3);
    }
    void TearDown() override {
        MassFile = nullptr;
        Archives.reset();
    }

    void Open(const std::string& path, std::vector<uint8_t> bytes) {
        ASSERT_TRUE(Writer.AddFile(path, std::move(bytes)));
        ASSERT_TRUE(Writer.WriteTo(Root + datagen::ArchiveFileName(1)));
        Archives = std::make_unique<TMassFile>(Root);
        MassFile = Archives.get();
    }
    TReplayLoad Load(const std::string& name) {
        return LoadReplay(name, ReadSettingsRecord, Lobby, Match, Record, DecidedTick);
    }
    // The state SetUp made, which a refused file must leave alone.
    void ExpectUnchanged() {
        EXPECT_EQ(Lobby.Level, 2);
        EXPECT_EQ(Lobby.PlayerCount, 0);
        EXPECT_FALSE(Lobby.Practice);
        EXPECT_EQ(Match.Level, 0);
        EXPECT_EQ(DecidedTick, -9);
        EXPECT_EQ(Record.RecordedLength(), 4);
        EXPECT_EQ(Record.GetRecordedControl(3, 0), 0x11);
    }

    test::TempFolder Folder{"replays"};
    std::string Root;
    datagen::ArchiveWriter Writer;
    std::unique_ptr<TMassFile> Archives;
    TGameSettings Lobby;
    TGameSettings Match;
    TInputRecordBuffer Record;
    int32_t DecidedTick = -9;
};

TEST_F(ReplayLoadTest, ARoundTripFillsTheSettingsTheRecordAndTheDecidedTick) {
    const datagen::ReplayRecord written = ThreeFrameReplay();
    Open("Wzvs\\Final.wzv", datagen::WriteReplay(written));
    // Any folder in the name is dropped and the extension added.
    ASSERT_EQ(Load("Replays\\final"), TReplayLoad::Loaded);

    EXPECT_EQ(DecidedTick, 250);
    ASSERT_EQ(Record.RecordedLength(), 3);
    EXPECT_EQ(Record.Capacity(), 3 + 1024);
    for (int32_t tick = 0; tick < 3; ++tick) {
        EXPECT_TRUE(SameFrame(*Record.FrameAt(tick), written.Frames[static_cast<size_t>(tick)])) << tick;
    }
    // Past the last frame the last frame's bytes are pressed.
    EXPECT_EQ(Record.GetRecordedControl(3 + 400, 8), 0xF8);

    EXPECT_EQ(Lobby.Level, 7);
    EXPECT_EQ(Lobby.Players[0].Name, u"Wob");
    EXPECT_TRUE(Lobby.Practice);
    // Fields the record does not carry keep the lobby's values.
    EXPECT_EQ(Lobby.NextKey, 5);
    EXPECT_EQ(Lobby.Winner, 4);
    // The match settings copy the lobby, which leaves their practice flag alone.
    EXPECT_EQ(Match.Level, 7);
    EXPECT_EQ(Match.Players[0].Name, u"Wob");
    EXPECT_EQ(Match.PlayerCount, 1);
    EXPECT_FALSE(Match.Practice);
}

TEST_F(ReplayLoadTest, AReplayWithoutFramesPlaysWithControlBytesZero) {
    datagen::ReplayRecord written = ThreeFrameReplay();
    written.Frames.clear();
    Open("Wzvs\\Empty.rec", datagen::WriteReplay(written));
    ASSERT_EQ(Load("empty.rec"), TReplayLoad::Loaded);
    EXPECT_EQ(Record.RecordedLength(), 0);
    EXPECT_EQ(Record.Capacity(), 1024);
    EXPECT_EQ(Record.GetRecordedControl(0, 0), 0);
    EXPECT_EQ(Lobby.Level, 7);
}

TEST_F(ReplayLoadTest, AMissingFileChangesNothing) {
    Open("Wzvs\\Other.wzv", datagen::WriteReplay(ThreeFrameReplay()));
    EXPECT_EQ(Load("final"), TReplayLoad::Missing);
    ExpectUnchanged();
    // A three-letter extension is kept, so this names another file.
    EXPECT_EQ(Load("other.rec"), TReplayLoad::Missing);
    ExpectUnchanged();
}

TEST_F(ReplayLoadTest, AFileWithADamagedHeaderChangesNothing) {
    std::vector<uint8_t> bytes = datagen::WriteReplay(ThreeFrameReplay());
    // Cut inside the decided tick.
    bytes.resize(SettingsRecord(7, u"Wob", true).size() + 6);
    Open("Wzvs\\Cut.wzv", bytes);
    EXPECT_EQ(Load("cut"), TReplayLoad::Damaged);
    ExpectUnchanged();
}

TEST_F(ReplayLoadTest, ASettingsReaderThatRefusesChangesNothing) {
    Open("Wzvs\\Final.wzv", datagen::WriteReplay(ThreeFrameReplay()));
    const auto refuse = [](TMassFileStream& stream, TGameSettings& settings) {
        settings.Level = stream.ReadIntegerValue();
        settings.PlayerCount = 9;
        return false;
    };
    EXPECT_EQ(LoadReplay("final", refuse, Lobby, Match, Record, DecidedTick), TReplayLoad::Damaged);
    ExpectUnchanged();
    EXPECT_EQ(LoadReplay("final", TSettingsRecordReader{}, Lobby, Match, Record, DecidedTick), TReplayLoad::Damaged);
    ExpectUnchanged();
}

// Every cut of a valid file: inside the settings or the header the file is refused; inside the frames it
// keeps the whole frames it holds; inside the reserved block nothing is lost.
TEST(ReplayRead, EveryTruncationIsRefusedOrKeepsTheWholeFramesItHolds) {
    const datagen::ReplayRecord written = ThreeFrameReplay();
    const std::vector<uint8_t> bytes = datagen::WriteReplay(written);
    const size_t header = written.SettingsRecord.size() + 8;
    for (size_t length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE("length " + std::to_string(length));
        TMassFileStream stream("cut.wzv", std::vector<uint8_t>(bytes.begin(), bytes.begin() + length));
        TGameSettings settings;
        TReplayRecord record;
        record.DecidedTick = -1;
        const bool read = ReadReplay(stream, ReadSettingsRecord, settings, record);
        if (length < header) {
            EXPECT_FALSE(read);
            EXPECT_EQ(record.DecidedTick, -1);
            EXPECT_TRUE(record.Frames.empty());
            continue;
        }
        ASSERT_TRUE(read);
        EXPECT_EQ(record.DecidedTick, 250);
        const size_t held = std::min<size_t>((length - header) / ReplayFrameSize, written.Frames.size());
        ASSERT_EQ(record.Frames.size(), held);
        for (size_t i = 0; i < held; ++i) {
            EXPECT_TRUE(SameFrame(record.Frames[i], written.Frames[i])) << i;
        }
    }
}

TEST(ReplayRead, AStoredFrameCountIsLimitedToWhatTheFileHolds) {
    struct Case {
        int32_t Stored;
        size_t Frames;
    };
    // Three frames and the 32 reserved bytes hold 95 bytes: a count that overstates reads 4 frames, the
    // last made of the zero reserved bytes; nothing is allocated beyond them.
    const std::vector<Case> cases{
        {std::numeric_limits<int32_t>::max(), 4}, {1000, 4}, {2, 2}, {0, 0}, {-5, 0},
        {std::numeric_limits<int32_t>::min(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored count " + std::to_string(c.Stored));
        datagen::ReplayRecord written = ThreeFrameReplay();
        written.StoredFrameCount = c.Stored;
        TMassFileStream stream("lying.wzv", datagen::WriteReplay(written));
        TGameSettings settings;
        TReplayRecord record;
        ASSERT_TRUE(ReadReplay(stream, ReadSettingsRecord, settings, record));
        ASSERT_EQ(record.Frames.size(), c.Frames);
        for (size_t i = 0; i < c.Frames && i < written.Frames.size(); ++i) {
            EXPECT_TRUE(SameFrame(record.Frames[i], written.Frames[i])) << i;
        }
        if (c.Frames > written.Frames.size()) {
            EXPECT_EQ(record.Frames.back(), TInputFrame{});
        }
    }
}

} // namespace
} // namespace wx
