// wobbix-sim [--data DIR] --level NAME [--replay NAME] --steps N [--input "slot:tick:byte,..."] [--every K]
//            [--mode touch|diamonds|race|flag] [--bots N [--skill S]] [--match] [--events]
// wobbix-sim --help
//
// Plays a level headless, with no window and no sound device, and prints a hash of the whole world at the
// end, so that two builds (compilers, optimisation levels, machines) can be compared by one line. The level
// is read from the archive set below the data root and restarted; with --replay the replay file is read
// from "Wzvs\" and the level plays its input record, otherwise the control bytes come from the script:
// each entry "slot:tick:byte" presses byte (decimal or 0x hex) for the player slot from that tick on, until
// the slot's next entry. Without --input every slot rolls right and then jumps. With --mode the level is
// played as a match of that type by four players (the first a local human, the others computer players
// whose control bytes come from the script too; capture the flag in two teams of two, the others each in
// a team of its own). With --bots the match has N computer players that steer themselves (skill S, 0 to 4,
// 4 by default; the mode is touch-last unless --mode names one): up to 8 of them take the player slots 1
// and up behind the local human of slot 0, and 9 take slot 0 too. Either way the run follows the path of a
// game on a dedicated server, whose computer-player games have no human at all: the script (or the
// replay) is the humans' input, and every peer runs the computer players' steering itself. With --match the
// match runs through the game manager as a player starts one: from the lobby through the countdown, the
// scores and the finish to the results; the person of slot 0 plays live and presses nothing (no script),
// and the run ends when the match has a winner or the steps are over.
//
// Output: every K steps (with --every) one line "step T" followed by "id:x,y" of every character's centre
// in roster order; with --events one line "event T NAME CHARACTER VALUE" per match event as it happens
// (pickups, deliveries, checkpoints, laps, captures, effects, deaths, respawns, steals and position
// exchanges), and one line per cue of the countdown and the match as it happens: "cue T sound NAME" (the
// countdown's sound), "cue T voice NAME" (a voice played at once), "cue T queued NAME" (a narration queued
// for the narrator), "cue T played NAME" (the narrator starts a queued narration; without a sound device
// each one follows the one before on the next step), "cue T whistle NAME" and "cue T message CHARACTER
// TEXT" (a text over the character of that roster index); NAME is the sample name, T the level's step. The
// match cues come in a match only (--match). The quests of the level print "quest T started NAME" and "quest T
// completed NAME" (a quest is told done once, however often it is tested), and each speech that plays prints
// "speech T ANIMATION" with the animation file it shows. On the tutorial --events also prints its story script:
// one line "script T begin N NAME VALUE" as command N (1 to 51) begins, and "script T stop" in the step the
// script ends; "script 0 begin 1 init_wz 1" comes from the restart, and a "play_wob_anim" stays current for as
// long as the instructor's face animation VALUE plays. At the end one line "score SLOT VALUE" per player slot, VALUE
// being what the match type counts (touch-last and diamonds: the character's points, race: its laps, capture
// the flag: its captured flags); with --match one line "rank TEAM RANK" per team (0 = first) and "winner
// TEAM" (-1 for none); then "hash <16 hex digits>" of the level played last. When a gate hands the game over
// to another level, one line "handover T FROM TO" (the two levels' keys) and the run goes on in the new
// level: T and the steps of the run count every step of every level played.
//
// A level is named by its archive path ("Levels\MED1_BacBac.map"), its file name ("MED1_BacBac.map") or its
// bare name ("MED1_BacBac"), a replay likewise ("Wzvs\Menu.wzv", "Menu.wzv" or "Menu").
//
// Exit status: 0 after the run; 1 when the level is not in the archives, or the replay is missing or
// damaged (a damaged level plays what it could read); 2 on a usage error. --help prints the usage and
// exits 0.

#include "core/declars.h"
#include "core/main_form.h"
#include "core/mass_file.h"
#include "core/trace.h"
#include "game/game_man.h"
#include "game/game_parts.h"
#include "game/level_table.h"
#include "game/wobbix_program.h"
#include "level/game_settings.h"
#include "level/input_record.h"
#include "level/level.h"
#include "level/replay.h"
#include "level/story_script.h"
#include "level/world_hash.h"
#include "media/sounds.h"
#include "platform/app.h"
#include "platform/command_line.h"
#include "platform/folders.h"
#include "world/controls.h"
#include "world/game_events.h"
#include "world/wobbix.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace wx;

constexpr int ExitDone = 0;
constexpr int ExitMissing = 1;

constexpr const char* Usage =
    "usage: wobbix-sim [--data DIR] --level NAME [--replay NAME] --steps N [--input \"slot:tick:byte,...\"] "
    "[--every K] [--mode touch|diamonds|race|flag] [--bots N [--skill S]] [--match] [--events]\n"
    "  --data DIR      the data root with the archives (default: the program's folder)\n"
    "  --level NAME    the level to play (Levels\\X.map, X.map or X)\n"
    "  --replay NAME   play this replay's input (Wzvs\\X.wzv, X.wzv or X)\n"
    "  --steps N       the steps to play\n"
    "  --input SCRIPT  from each tick on, the slot presses the control byte (decimal or 0x hex); by default\n"
    "                  every slot rolls right and jumps\n"
    "  --every K       print every character's centre each K steps\n"
    "  --mode TYPE     play a match of four players: touch, diamonds, race or flag\n"
    "  --bots N        play a match with N computer players (1 to 9) that steer themselves: up to 8 in the\n"
    "                  slots 1 and up behind the local human of slot 0, who follows the script; 9 take\n"
    "                  slot 0 too. The run takes the path of a dedicated server's game: the script is the\n"
    "                  humans' input and every peer steers the computer players (touch-last by default)\n"
    "  --skill S       the computer players' skill, 0 to 4 (default 4)\n"
    "  --match         run the match through the game manager, from the lobby to its results (slot 0\n"
    "                  plays live without a script); prints the teams' ranks and the winner\n"
    "  --events        print every match event with its step (\"event T NAME CHARACTER VALUE\"), and every\n"
    "                  cue: \"cue T sound|voice|queued|played|whistle NAME\", \"cue T message CHARACTER TEXT\",\n"
    "                  every quest started and completed (\"quest T started|completed NAME\"), every speech\n"
    "                  played (\"speech T ANIMATION\"); on the tutorial each story-script command as it begins\n"
    "                  (\"script T begin N NAME VALUE\") and the script's end (\"script T stop\")\n";
// A bound on the steps so that a mistyped count ends in a usage error rather than hours of stepping.
constexpr int32_t MaxSteps = 1000000;
// One pass of the main loop moves the clock by one step's time; the start-up is given this many passes.
constexpr int64_t StepMs = 10;
constexpr int64_t MaxStartPasses = 100000;

constexpr int32_t MaxBotSkill = 4;
// The words of the cue lines, in the order of TLevel::TCueKind.
constexpr std::array<const char*, 6> CueWords{"sound", "voice", "queued", "played", "whistle", "message"};

// One entry of the script: from Tick on, Slot presses Control.
struct TScriptEntry {
    int32_t Slot = 0;
    int32_t Tick = 0;
    uint8_t Control = 0;
};

struct TSimOptions {
    std::optional<std::string> DataRoot;
    // The archive paths below the data root.
    std::string LevelName;
    std::optional<std::string> ReplayName;
    int32_t Steps = -1;
    int32_t Every = 0;
    std::vector<TScriptEntry> Script;
    // The match type to play; none: the match settings as the game starts with them.
    std::optional<int32_t> Mode;
    // Computer players that steer themselves, and their skill.
    std::optional<int32_t> Bots;
    int32_t Skill = MaxBotSkill;
    bool Match = false;
    bool Events = false;
};

// The players of a match the simulator sets up; with computer players, at most the slots a match has.
constexpr int32_t MatchPlayers = 4;
constexpr int32_t MaxPlayers = 9;

std::optional<int32_t> ModeByName(std::string_view name) {
    if (name == "touch") {
        return ModeTouchLast;
    }
    if (name == "diamonds") {
        return ModeDiamonds;
    }
    if (name == "race") {
        return ModeRace;
    }
    if (name == "flag") {
        return ModeFlags;
    }
    return std::nullopt;
}

// Roll right from the start, hold jump for ten steps at step 150, then roll on.
constexpr int32_t DefaultJumpTick = 150;
constexpr int32_t DefaultJumpSteps = 10;

std::vector<TScriptEntry> DefaultScript() {
    std::vector<TScriptEntry> script;
    for (int32_t slot = 0; slot < InputSlotCount; ++slot) {
        script.push_back({slot, 0, ControlRightBit});
        script.push_back({slot, DefaultJumpTick, static_cast<uint8_t>(ControlRightBit | ControlJumpBit)});
        script.push_back({slot, DefaultJumpTick + DefaultJumpSteps, ControlRightBit});
    }
    return script;
}

bool ParseNumber(std::string_view text, int32_t low, int32_t high, int32_t& value) {
    Trace(TraceWobbixSim + 10);
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    int32_t parsed = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, parsed, base);
    if (text.empty() || error != std::errc() || stop != end || parsed < low || parsed > high) {
        return false;
    }
    value = parsed;
    return true;
}

// "slot:tick:byte" entries separated by commas; false on any malformed entry.
bool ParseScript(std::string_view text, std::vector<TScriptEntry>& script) {
    Trace(TraceWobbixSim + 11);
    while (!text.empty()) {
        const size_t comma = text.find(',');
        std::string_view entry = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const size_t first = entry.find(':');
        const size_t second = first == std::string_view::npos ? first : entry.find(':', first + 1);
        if (second == std::string_view::npos) {
            return false;
        }
        TScriptEntry parsed;
        int32_t control = 0;
        if (!ParseNumber(entry.substr(0, first), 0, InputSlotCount - 1, parsed.Slot) ||
            !ParseNumber(entry.substr(first + 1, second - first - 1), 0, MaxSteps, parsed.Tick) ||
            !ParseNumber(entry.substr(second + 1), 0, 255, control)) {
            return false;
        }
        parsed.Control = static_cast<uint8_t>(control);
        script.push_back(parsed);
    }
    return !script.empty();
}

std::optional<TSimOptions> ParseOptions(int argc, char** argv) {
    Trace(TraceWobbixSim + 12);
    constexpr std::array<std::string_view, 2> switches{"--events", "--match"};
    const std::optional<std::vector<CommandOption>> pairs = ReadOptions(argc, argv, switches);
    if (!pairs) {
        return std::nullopt;
    }
    TSimOptions options;
    bool scripted = false;
    for (const auto& [name, value] : *pairs) {
        if (name == "--data" && !value.empty()) {
            options.DataRoot = std::string(value);
        } else if (name == "--level" && !value.empty()) {
            options.LevelName = LevelArchivePath(value);
        } else if (name == "--replay" && !value.empty()) {
            options.ReplayName = ReplayArchivePath(value);
        } else if (name == "--steps") {
            if (!ParseNumber(value, 0, MaxSteps, options.Steps)) {
                return std::nullopt;
            }
        } else if (name == "--every") {
            if (!ParseNumber(value, 1, MaxSteps, options.Every)) {
                return std::nullopt;
            }
        } else if (name == "--mode") {
            options.Mode = ModeByName(value);
            if (!options.Mode) {
                return std::nullopt;
            }
        } else if (name == "--bots") {
            int32_t bots = 0;
            if (!ParseNumber(value, 1, MaxPlayers, bots)) {
                return std::nullopt;
            }
            options.Bots = bots;
        } else if (name == "--skill") {
            if (!ParseNumber(value, 0, MaxBotSkill, options.Skill)) {
                return std::nullopt;
            }
        } else if (name == "--events") {
            options.Events = true;
        } else if (name == "--match") {
            options.Match = true;
        } else if (name == "--input") {
            if (!ParseScript(value, options.Script)) {
                return std::nullopt;
            }
            scripted = true;
        } else {
            return std::nullopt;
        }
    }
    if (options.LevelName.empty() || options.Steps < 0) {
        return std::nullopt;
    }
    if ((options.Bots || options.Match) && !options.Mode) {
        options.Mode = ModeTouchLast;
    }
    if (!scripted) {
        options.Script = DefaultScript();
    }
    // Later entries of a slot take over from earlier ones; equal ticks keep their written order.
    std::stable_sort(options.Script.begin(), options.Script.end(),
                     [](const TScriptEntry& a, const TScriptEntry& b) { return a.Tick < b.Tick; });
    return options;
}

int Fail(const std::string& message) {
    Trace(TraceWobbixSim + 13);
    std::fprintf(stderr, "wobbix-sim: %s\n", message.c_str());
    return ExitMissing;
}

// The script written into the input record for the ticks 0 .. steps, as a recorded run would have left it.
// The check bytes stay 0, which means "no check".
void RecordScript(const std::vector<TScriptEntry>& script, int32_t steps, TInputRecordBuffer& record) {
    Trace(TraceWobbixSim + 14);
    record.Clear();
    std::array<uint8_t, InputSlotCount> pressed{};
    size_t next = 0;
    for (int32_t tick = 0; tick <= steps; ++tick) {
        while (next < script.size() && script[next].Tick <= tick) {
            pressed[static_cast<size_t>(script[next].Slot)] = script[next].Control;
            next += 1;
        }
        for (int32_t slot = 0; slot < InputSlotCount; ++slot) {
            record.RecordControl(pressed[static_cast<size_t>(slot)], slot, 0, tick);
        }
    }
}

void PrintEvent(const TGameEvent& event) {
    Trace(TraceWobbixSim + 15);
    std::printf("event %d %s %d %d\n", event.Step, GameEventName(event.Kind), event.Character, event.Value);
}

// Prints the level's match events, cues and story-script commands as they happen.
void ListenTo(TLevel& level) {
    Trace(TraceWobbixSim + 16);
    level.EventListener = PrintEvent;
    level.QuestListener = [&level](TQuestEventKind kind, const std::string& name) {
        if (kind == TQuestEventKind::Speech) {
            std::printf("speech %d %s\n", level.Tick, name.c_str());
        } else {
            std::printf("quest %d %s %s\n", level.Tick, kind == TQuestEventKind::Started ? "started" : "completed",
                        name.c_str());
        }
    };
    level.CueListener = [&level](const TLevel::TCue& cue) {
        const char* word = CueWords[static_cast<size_t>(cue.Kind)];
        if (cue.Kind == TLevel::TCueKind::Message) {
            std::printf("cue %d %s %d %s\n", level.Tick, word, cue.Character, cue.Name.c_str());
        } else {
            std::printf("cue %d %s %s\n", level.Tick, word, cue.Name.c_str());
        }
    };
    // The story script's commands as they begin.
    level.StoryScript->CommandBegun = [&level](int32_t index, const TScriptCommand& command) {
        std::printf("script %d begin %d %s %d\n", level.Tick, index + 1, command.Name.c_str(), command.Value);
    };
}

void PrintTrajectories(const TLevel& level, int32_t step) {
    Trace(TraceWobbixSim + 17);
    std::printf("step %d", step);
    for (const TWobbix* body : level.Characters) {
        std::printf(" %d:%.3f,%.3f", body->Id, static_cast<double>(body->CenterX), static_cast<double>(body->CenterY));
    }
    std::printf("\n");
}

// A match of the mode: slot 0 the local human, the others computer players (MatchPlayers of them in all
// without bots, whose bytes come from the script; with bots, that many steering themselves, slot 0 among
// them when there are nine).
void SetUpMatch(TGameSettings& settings, int32_t mode, std::optional<int32_t> bots, int32_t skill) {
    Trace(TraceWobbixSim + 18);
    settings.Reset();
    settings.Mode = mode;
    const int32_t players = bots ? std::min(*bots + 1, MaxPlayers) : MatchPlayers;
    for (int32_t i = 1; i < players; ++i) {
        if (TMultiPlayer* player = settings.AddPlayer(u"comp", true, 0, true); player != nullptr && bots) {
            player->AISkill = skill;
        }
    }
    if (bots && *bots >= MaxPlayers && settings.PlayerCount > 0) {
        settings.Players[0].IsBot = true;
        settings.Players[0].AISkill = skill;
    }
    for (int32_t i = 0; i < settings.PlayerCount; ++i) {
        settings.Players[static_cast<size_t>(i)].TeamId = mode == ModeFlags ? i % 2 : i;
    }
    settings.RebuildTeams();
}

// What the match type counts for the character of each player slot.
void PrintScores(const TLevel& level) {
    Trace(TraceWobbixSim + 19);
    const TGameSettings& settings = *MatchSettings;
    for (int32_t slot = 0; slot < settings.PlayerCount; ++slot) {
        const int32_t index = settings.Players[static_cast<size_t>(slot)].CharacterIndex;
        const TWobbix* body = index >= 0 && static_cast<size_t>(index) < level.Characters.size()
                                  ? level.Characters[static_cast<size_t>(index)]
                                  : nullptr;
        int32_t value = 0;
        if (body != nullptr) {
            switch (settings.Mode) {
            case ModeRace:
                value = body->Laps;
                break;
            case ModeFlags:
                value = body->FlagCaptures;
                break;
            default:
                value = body->Score;
                break;
            }
        }
        std::printf("score %d %d\n", slot, value);
    }
}

// The game is built by its composition root without a display, on a clock that moves one step's time a pass,
// so that every pass of its main loop runs exactly one step. Once the start-up has run, the game manager loads
// the level into the current slot; its record is the replay's or the script's, and the main loop plays it.
int Simulate(const TSimOptions& options) {
    Trace(TraceWobbixSim + 20);
    VirtualClock clock;
    TProgramOptions programOptions;
    programOptions.DataRoot = options.DataRoot.value_or(ProgramFolder());
    programOptions.TemporaryUserFolder = true;
    programOptions.FirstStartDone = true;
    programOptions.MainClock = &clock;
    TWobbixProgram program(programOptions);
    const std::string path = program.DataRoot() + options.LevelName;
    if (!DataFileExists(path)) {
        return Fail("the level " + options.LevelName + " is not in the archives of " + program.DataRoot());
    }
    program.Show();
    const auto pass = [&] {
        clock.Advance(StepMs);
        program.RunPass(0);
    };
    for (int64_t passes = 0; passes < MaxStartPasses && (StartupPending || GameMan == nullptr); passes++) {
        pass();
    }
    if (GameMan == nullptr || !program.Parts().LoadLevel(path) || CurrentLevel == nullptr) {
        return Fail("the game did not start on the level " + options.LevelName);
    }
    // The run makes no sound at all: a sound playing on the silent driver would end by the wall clock, and
    // the narrator waits for each narration to end, so its cue lines would differ from run to run. Without
    // sounds each queued narration starts on the step after the one before, in every run alike.
    if (SoundMan != nullptr) {
        SoundMan->Enabled = false;
    }
    TLevel* level = CurrentLevel;
    if (options.ReplayName) {
        const TReplayLoad load = level->LoadReplay(*options.ReplayName);
        if (load != TReplayLoad::Loaded) {
            return Fail("the replay " + *options.ReplayName +
                        (load == TReplayLoad::Missing ? " is not in the archives" : " is damaged"));
        }
    } else if (!options.Match) {
        // The script becomes the record, and the level plays it back as it plays a replay.
        RecordScript(options.Script, options.Steps, level->InputRecord);
    }
    if (options.Events) {
        ListenTo(*level);
    }
    // The level's loading played it freely, with the free-play players; the match starts on it now.
    if (options.Match && LobbySettings != nullptr) {
        // As a player starts one: the lobby's settings, then the game manager's start on the loaded level.
        SetUpMatch(*LobbySettings, *options.Mode, options.Bots, options.Skill);
        // The level's place in the built-in level table, so that the match takes its default targets.
        const std::string file = options.LevelName.substr(options.LevelName.find_last_of('\\') + 1);
        if (const int32_t index = NetGameLevelIndex(file); index >= 0) {
            LobbySettings->SetLevel(index);
        }
        GameMan->StartMatch(false);
    } else {
        if (options.Mode && MatchSettings != nullptr) {
            SetUpMatch(*MatchSettings, *options.Mode, options.Bots, options.Skill);
        }
        if (options.Bots) {
            // The computer players decide on every peer; the record carries the humans' bytes only.
            GameMan->ServerMode = true;
        }
        level->Restart(true, false);
    }
    // The steps of the levels a transition has left, so that the run counts every step it played.
    int32_t earlier = 0;
    int32_t printed = 0;
    while (earlier + level->Tick < options.Steps && !program.Closed() && !(options.Match && GameMan->MatchFinished)) {
        const bool scripted = level->StoryScript->IsRunning();
        pass();
        if (options.Events && CurrentLevel == level && scripted && !level->StoryScript->IsRunning()) {
            std::printf("script %d stop\n", level->Tick);
        }
        if (CurrentLevel != level) {
            if (CurrentLevel == nullptr) {
                break;
            }
            // A gate handed the game over to another level: the run goes on there.
            std::printf("handover %d %s %s\n", earlier + level->Tick, level->Key.c_str(), CurrentLevel->Key.c_str());
            earlier += level->Tick;
            level = CurrentLevel;
            if (options.Events) {
                ListenTo(*level);
            }
        }
        const int32_t step = earlier + level->Tick;
        if (options.Every > 0 && step % options.Every == 0 && step != printed) {
            printed = step;
            PrintTrajectories(*level, step);
        }
    }
    if (MatchSettings != nullptr) {
        PrintScores(*level);
    }
    if (options.Match && MatchSettings != nullptr) {
        for (int32_t t = 0; t < MatchSettings->TeamCount; ++t) {
            const TMultiTeam& team = MatchSettings->Teams[static_cast<size_t>(t)];
            std::printf("rank %d %d\n", t, GameMan->MatchFinished ? team.FinalRank : team.Rank);
        }
        std::printf("winner %d\n", GameMan->MatchFinished ? MatchSettings->Winner : -1);
    }
    std::printf("hash %s\n", HashText(WorldHash(*level)).c_str());
    return ExitDone;
}

} // namespace

int main(int argc, char** argv) {
    Trace(TraceWobbixSim + 21);
    if (AsksForHelp(argc, argv)) {
        return ShowUsage(Usage);
    }
    const std::optional<TSimOptions> options = ParseOptions(argc, argv);
    if (!options) {
        return UsageError(Usage);
    }
    // Nothing is shown or heard: no video driver is named that exists, so the game runs headless, and sound
    // goes to the silent driver.
    setenv("SDL_VIDEODRIVER", "none", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return Simulate(*options);
}
