#pragma once
// The story script: the fixed list of commands that drives the tutorial level. It plays the instructor's
// animations, moves the player's character with simulated keys to show the controls, hands control to the
// player for set times, switches the second character between player and computer control, changes the
// game mode three times and at the end opens the menu on its "tour" button.
//
// Every level owns one; only the level "TUTORIAL" starts it, at each restart. The play step advances it
// first thing in every step and the characters' input stage asks it whether the keys are overridden, so it
// runs inside the deterministic step: everything it changes, every peer and every replay changes the same
// way at the same step.

#include "core/my_geometry.h"
#include "world/controls.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wx {

class TLevel;

// One command of the script.
struct TScriptCommand {
    std::string Name;
    int32_t Value = 0;
    // While the command is current the characters' own controls are bypassed.
    bool OverrideControls = false;
    // The control byte the player's character gets while the command is current.
    uint8_t KeyMask = 0;
    // Steps left of a timed command.
    int32_t Countdown = 0;
    // Spare counters of a command; the tutorial's commands leave them at zero.
    std::array<int32_t, 4> Counters{};
    // Where "init_wz" places its character.
    TMyPoint Position{0.0f, 0.0f};
};

class TStoryScript final : public TTutorialKeys {
public:
    // Builds the tutorial's commands.
    explicit TStoryScript(TLevel& level);

    // Appends a command with its controls overridden and everything else zero.
    TScriptCommand& Add(const std::string& name);
    // Runs from the first command.
    void Start();
    // One play step: the cues fall silent, the current command's test runs, and when it fails the next
    // command begins in the same step.
    void Step();
    // True while a command other than "do_nothing" is current: the roster's first character then takes the
    // command's key mask, the others are given no controls, and none of them reads its own controls or
    // records a control byte in the step.
    bool InjectKeys(TControlFlags& flags, bool playerCharacter) override;
    // False when the index lies outside the list; otherwise the command becomes current and begins.
    bool Begin(int32_t index);
    // The command's per-step test: true while it stays current. The one-shot commands act here and answer
    // false.
    bool IsRunning(TScriptCommand& command);

    // Whether the script runs.
    bool IsRunning() const { return Running; }
    const TScriptCommand* CurrentCommand() const;
    int32_t CurrentIndex() const { return Current; }

    std::vector<TScriptCommand> Commands;
    // Told of every command as it begins, with its index in Commands (the simulator prints them).
    std::function<void(int32_t index, const TScriptCommand& command)> CommandBegun;

private:
    TLevel& Level;
    bool Running = false;
    // -1 while no command is current.
    int32_t Current = -1;
};

} // namespace wx
