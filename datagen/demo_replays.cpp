#include "datagen/demo_replays.h"

#include "datagen/demo_levels.h"
#include "datagen/match_settings_writer.h"

#include <string>

namespace wx::datagen {

namespace {

constexpr uint8_t RollLeft = 0x01;
constexpr uint8_t RollRight = 0x02;
constexpr uint8_t Jump = 0x20;

// One cycle of a slot's script: roll right with a jump on the way, rest, roll left with a jump, rest. The
// slots run the cycle shifted against each other, so the characters pass and bump into each other.
constexpr int32_t CycleSteps = 420;

uint8_t ScriptedControl(int32_t slot, int32_t tick) {
    const int32_t phase = (tick + slot * 97) % CycleSteps;
    if (phase < 160) {
        return static_cast<uint8_t>(RollRight | (phase >= 90 && phase < 105 ? Jump : 0));
    }
    if (phase < 200) {
        return 0;
    }
    if (phase < 380) {
        return static_cast<uint8_t>(RollLeft | (phase >= 300 && phase < 315 ? Jump : 0));
    }
    return phase >= 395 && phase < 405 ? Jump : 0;
}

std::vector<uint8_t> MenuReplaySettings() {
    MatchSettingsRecord settings;
    settings.Level = MenuBackgroundLevelIndex;
    settings.LocalIndex = 0;
    for (int32_t i = 0; i < MenuReplayPlayers; ++i) {
        MatchPlayerRecord player;
        player.Name = u"Player " + std::u16string(1, static_cast<char16_t>(u'1' + i));
        player.Key = i + 1;
        player.TeamId = i;
        player.CharacterIndex = i;
        player.Present = true;
        // Humans: the record's bytes steer them, not the computer steering.
        player.IsBot = false;
        player.IsLocal = i == 0;
        player.Ready = true;
        player.LevelLoaded = true;
        settings.Players.push_back(player);

        MatchTeamRecord team;
        team.TeamId = i;
        team.Members[0] = i;
        team.MemberCount = 1;
        settings.Teams.push_back(team);
    }
    TypedWriter out;
    WriteMatchSettings(out, settings);
    return out.Take();
}

} // namespace

ReplayRecord MenuReplay() {
    ReplayRecord replay;
    replay.SettingsRecord = MenuReplaySettings();
    replay.Frames.resize(static_cast<size_t>(MenuReplayFrames));
    for (int32_t tick = 0; tick < MenuReplayFrames; ++tick) {
        ReplayFrameRecord& frame = replay.Frames[static_cast<size_t>(tick)];
        for (int32_t slot = 0; slot < MenuReplayPlayers; ++slot) {
            frame.Controls[static_cast<size_t>(slot)] = ScriptedControl(slot, tick);
        }
    }
    return replay;
}

bool AddDemoReplays(ArchiveWriter& archive) {
    return archive.AddFile(std::string(MenuReplayPath), WriteReplay(MenuReplay()));
}

} // namespace wx::datagen
