#pragma once
// The program's system-services object. Its one service is a set of named profiling timers that the
// main loop, the renderer, the sound manager and the play step call around their work and whose
// readings the developer status window shows. The timers measure nothing: every reading is 0.

#include <string_view>

namespace wx {

class CGlobalSys {
public:
    void ResetTimers();
    void StartTimer(std::string_view name);
    // The time since StartTimer(name); always 0.
    double TimerElapsed(std::string_view name);
    // Always 0.
    double TimerTotal();
};

// Created by start-up before the forms and freed at exit; null outside that span.
extern CGlobalSys* GlobalSys;

} // namespace wx
