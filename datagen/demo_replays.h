#pragma once
// The replays of the demo data set: the run the menu background level plays in a loop behind the menus.
//
// The run is scripted rather than recorded: each player slot holds its own pattern of rolling right,
// rolling left, jumping and resting, so the characters cross the level and meet. The replay's match
// settings hold one present human player per character the level plays with, so that a level restarted in
// replay mode creates exactly the bodies the control bytes steer.

#include "datagen/archive_writer.h"
#include "datagen/replay_writer.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace wx::datagen {

// The name the menu background level stores; the game finds it as "Wzvs\Menu.wzv".
inline constexpr std::string_view MenuReplayName = "Menu";
inline constexpr std::string_view MenuReplayPath = "Wzvs\\Menu.wzv";
// Players of the menu replay and the steps it holds.
inline constexpr int32_t MenuReplayPlayers = 4;
inline constexpr int32_t MenuReplayFrames = 1500;

// The menu replay: its settings record and its scripted frames.
ReplayRecord MenuReplay();

// Adds the menu replay below "Wzvs\".
bool AddDemoReplays(ArchiveWriter& archive);

} // namespace wx::datagen
