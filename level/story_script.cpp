#include "level/story_script.h"

#include "core/trace.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "world/boost.h"
#include "world/wobbix.h"

#include <cstddef>

namespace wx {

namespace {

constexpr const char* DoNothing = "do_nothing";
constexpr const char* ControlWobbix = "controll_wobbix";
constexpr const char* PlayWobAnim = "play_wob_anim";
constexpr const char* InitWz = "init_wz";
constexpr const char* SetWzNotCp = "set_wz_not_cp";
constexpr const char* SetWzCp = "set_wz_cp";
constexpr const char* SetGameType = "set_game_type";
constexpr const char* Menu = "menu";

// The level's key once the tour is over: the main form then moves on to the tournament menu.
constexpr const char* TutorialDoneKey = "tutorial done...";
constexpr int32_t ScriptBotSkill = 4;

// The keys the script presses.
constexpr uint8_t KeyLeft = 1;
constexpr uint8_t KeyRight = 2;
constexpr uint8_t KeyJump = 32;
constexpr uint8_t KeyBrake = 64;

// The roster character, nullptr outside the roster.
TWobbix* CharacterAt(TLevel& level, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= level.Characters.size()) {
        return nullptr;
    }
    return level.Characters[static_cast<size_t>(index)];
}

} // namespace

TStoryScript::TStoryScript(TLevel& level) : Level(level) {
    Trace(TraceLevelPlay + 43);
    const auto wait = [this](int32_t steps) { Add(DoNothing).Value = steps; };
    const auto keys = [this](uint8_t mask, int32_t steps) {
        TScriptCommand& command = Add(ControlWobbix);
        command.KeyMask = mask;
        command.Value = steps;
    };
    const auto animation = [this](int32_t number) { Add(PlayWobAnim).Value = number; };
    const auto player = [this](int32_t character) { Add(SetWzNotCp).Value = character; };
    const auto computer = [this](int32_t character) { Add(SetWzCp).Value = character; };
    const auto gameType = [this](int32_t mode) { Add(SetGameType).Value = mode; };

    // The player's companion goes to its place on the tutorial level (the demo level keeps a room there),
    // out of the way while the controls are shown.
    TScriptCommand& place = Add(InitWz);
    place.Value = 1;
    place.Position = {25798.0f, 9168.0f};
    player(0);
    player(1);
    wait(70);
    // Rolling, braking and jumping, shown with the player's own character.
    animation(264);
    wait(150);
    keys(KeyLeft, 40);
    keys(KeyBrake, 30);
    keys(KeyJump, 8);
    wait(40);
    keys(KeyRight, 240);
    keys(KeyJump, 8);
    wait(30);
    keys(KeyJump, 8);
    wait(40);
    keys(KeyJump, 8);
    wait(150);
    animation(265);
    wait(100);
    computer(0);
    wait(270);
    computer(1);
    wait(500);
    // Capture the flag, then diamonds, then the race: each introduced while both characters are the
    // player's, then played by both as computer players.
    player(0);
    player(1);
    wait(70);
    animation(266);
    gameType(ModeFlags);
    wait(70);
    computer(0);
    computer(1);
    wait(700);
    player(0);
    player(1);
    wait(30);
    animation(267);
    gameType(ModeDiamonds);
    wait(30);
    computer(0);
    computer(1);
    wait(770);
    player(0);
    player(1);
    wait(30);
    animation(268);
    gameType(ModeRace);
    wait(30);
    computer(0);
    computer(1);
    wait(700);
    Add(Menu);
}

TScriptCommand& TStoryScript::Add(const std::string& name) {
    Trace(TraceLevelPlay + 44);
    TScriptCommand& command = Commands.emplace_back();
    command.Name = name;
    command.OverrideControls = true;
    return command;
}

const TScriptCommand* TStoryScript::CurrentCommand() const {
    Trace(TraceLevelPlay + 45);
    if (Current < 0 || static_cast<size_t>(Current) >= Commands.size()) {
        return nullptr;
    }
    return &Commands[static_cast<size_t>(Current)];
}

void TStoryScript::Start() {
    Trace(TraceLevelPlay + 46);
    Running = true;
    Current = -1;
    Begin(0);
}

void TStoryScript::Step() {
    Trace(TraceLevelPlay + 47);
    if (!Running || CurrentCommand() == nullptr) {
        return;
    }
    // The instructor speaks: no match cue or narration talks over the tour.
    Level.CuesMuted = true;
    if (IsRunning(Commands[static_cast<size_t>(Current)])) {
        return;
    }
    // The next command begins in the step in which the previous one ended; its test runs from the next step.
    if (!Begin(Current + 1)) {
        Running = false;
    }
}

bool TStoryScript::InjectKeys(TControlFlags& flags, bool playerCharacter) {
    Trace(TraceLevelPlay + 48);
    const TScriptCommand* command = Running ? CurrentCommand() : nullptr;
    if (command == nullptr || command->Name == DoNothing || !command->OverrideControls) {
        return false;
    }
    if (playerCharacter) {
        flags.SetControlByte(command->KeyMask);
    } else {
        flags.ClearControls();
    }
    return true;
}

bool TStoryScript::Begin(int32_t index) {
    Trace(TraceLevelPlay + 49);
    if (index < 0 || static_cast<size_t>(index) >= Commands.size()) {
        return false;
    }
    Current = index;
    TScriptCommand& command = Commands[static_cast<size_t>(index)];
    if (CommandBegun) {
        CommandBegun(index, command);
    }
    if (command.Name == DoNothing || command.Name == ControlWobbix) {
        command.Countdown = command.Value;
    } else if (command.Name == PlayWobAnim) {
        // The line is forced over whatever face shows and is not interruptible itself: a take's or a bump's
        // voice would otherwise cut the instructor short, and with it the command.
        if (TWobbix* instructor = CharacterAt(Level, 0)) {
            instructor->PlayAnimation(command.Value, true, true, 0, false);
        }
    }
    return true;
}

bool TStoryScript::IsRunning(TScriptCommand& command) {
    Trace(TraceLevelPlay + 50);
    if (command.Name == DoNothing || command.Name == ControlWobbix) {
        const int32_t before = command.Countdown;
        command.Countdown -= 1;
        return before >= 2;
    }
    if (command.Name == PlayWobAnim) {
        const TWobbix* instructor = CharacterAt(Level, 0);
        return instructor != nullptr && instructor->FacePlaying(command.Value);
    }
    if (command.Name == InitWz) {
        if (command.Value > 0) {
            if (TWobbix* character = CharacterAt(Level, command.Value)) {
                character->PlaceAt(false, command.Position.X, command.Position.Y);
            }
        }
        return false;
    }
    if (command.Name == SetWzNotCp || command.Name == SetWzCp) {
        if (TWobbix* character = CharacterAt(Level, command.Value)) {
            character->Bot = command.Name == SetWzCp;
            if (character->Bot) {
                character->BotSkill = ScriptBotSkill;
            }
            character->Controls.RemoteControlByte = 0;
        }
        return false;
    }
    if (command.Name == SetGameType) {
        if (MatchSettings != nullptr) {
            MatchSettings->Mode = command.Value;
        }
        // The level's boosts show or hide themselves for the new mode, and nobody keeps an effect, a flag or
        // a diamond of the mode before.
        if (Level.Boosts != nullptr) {
            Level.Boosts->ResetAll();
        }
        for (TWobbix* character : Level.Characters) {
            if (character != nullptr && character->Boosts != nullptr) {
                character->Boosts->RemoveAll();
            }
        }
        return false;
    }
    if (command.Name == Menu) {
        // The key changes first: the menu refuses to show on the tutorial's own key, so the tour's menu would
        // never appear.
        Level.Key = TutorialDoneKey;
        if (LevelHooks.ShowTourMenu) {
            LevelHooks.ShowTourMenu();
        }
        return false;
    }
    return false;
}

} // namespace wx
