#include "level/level.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/main_form.h"
#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "core/trace.h"
#include "level/game_settings.h"
#include "media/mdx.h"

#include <algorithm>
#include <bit>
#include <cctype>

namespace wx {

namespace {

// Every restart and every peer starts its world from this seed.
constexpr uint32_t RestartSeed = 100;
constexpr int32_t CountdownStepsAtFullSpeed = 300;
constexpr int32_t DefaultCountdownLength = 300;
constexpr int32_t DefaultCountdownGo = 75;

} // namespace

void TLevel::PlayStep() {
    Trace(TraceLevel + 3);
    if (MatchSettings != nullptr) {
        GameSpeed = MatchSpeedFactor(MatchSettings->SpeedIndex);
    }
    if (ReplayMode) {
        GameSpeed *= ReplaySpeed;
    }
    if (FinishFlash > 0) {
        FinishFlash -= 1;
    }

    // Until the countdown reaches its "Go" mark the world stands still.
    if (CountdownLeft > 0) {
        CountdownPrev = CountdownLeft;
        CountdownLeft -= 1;
        // The countdown's cues come here: each fires for a value from CountdownLeft up to CountdownPrev.
        CountdownPrev = CountdownLeft;
        if (CountdownLeft > CountdownGo) {
            return;
        }
    } else {
        CountdownLeft = 0;
        CountdownPrev = -1;
    }

    UpdateFade();
    if (FinishHold > 0) {
        FinishHold -= 1;
    }

    Tick += 1;
    CurrentRandom().RandSeed = static_cast<uint32_t>(Tick);
    if (!Running) {
        return;
    }

    CurrentRandom().RandSeed = static_cast<uint32_t>(Tick);
    StageMarker(0);
    StageMarker(1);
    CurrentRandom().RandSeed = static_cast<uint32_t>(Tick);
    StepParity ^= 1;
    SoundStep = Tick % 4 == 0;
    StageMarker(2);
    CurrentRandom().RandSeed = static_cast<uint32_t>(Tick);
    for (int32_t stage = 3; stage <= 6; ++stage) {
        StageMarker(stage);
    }
    // Stage markers 7 to 16 are passed by each character inside its own step.
    for (int32_t stage = 17; stage <= 27; ++stage) {
        StageMarker(stage);
    }
    RestartTimerStep();
    StageMarker(28);
    StageMarker(29);
    SecondStep = FirstStep;
    FirstStep = false;
}

void TLevel::UpdateFade() {
    Trace(TraceLevel + 4);
    if (!Fade.Active) {
        return;
    }
    Fade.Step += 1;
    if (Fade.Step <= Fade.Length) {
        return;
    }
    Fade.Step = Fade.Length;
    // The end colour stays for one more step before the command runs.
    if (!Fade.Hold) {
        Fade.Hold = true;
        return;
    }
    Fade.Active = false;
    RunFadeCommand(Fade.Command);
}

void TLevel::StartFade(uint32_t fromColor, uint32_t toColor, int32_t steps, const std::string& command) {
    Trace(TraceLevel + 5);
    Fade.Active = true;
    Fade.Hold = false;
    Fade.Step = 0;
    Fade.Length = steps;
    Fade.FromColor = fromColor;
    Fade.ToColor = toColor;
    Fade.Command = command;
}

void TLevel::RunFadeCommand(const std::string& command) {
    Trace(TraceLevel + 6);
    if (command == FadeSwapLevels) {
        MainLoopCommand = SwapLevelsCommand;
    } else if (command == FadeQuit) {
        QuitRequested = true;
    }
}

void TLevel::StageMarker(int32_t stage) {
    Trace(TraceLevel + 7);
    float value = static_cast<float>(Random());
    TraceStage(stage, std::bit_cast<int32_t>(value));
}

void TLevel::TraceStage(int32_t stage, int32_t value) {
    Trace(TraceLevel + 8);
    if (stage < 0 || stage >= StageTraceCount || Tick > StageTraceLimit) {
        return;
    }
    StageTrace[static_cast<size_t>(stage)] = value;
}

void TLevel::RestartTimerStep() {
    Trace(TraceLevel + 9);
    CurrentRandom().RandSeed = static_cast<uint32_t>(Tick);
    if (RestartArmed) {
        // The warning at 150 steps left does nothing.
        RestartTicks -= 1;
    }
}

void TLevel::Restart(bool replay, bool keepCheckpoint) {
    Trace(TraceLevel + 10);
    MatchFinished = replay;
    ReplaySpeed = 1.0f;
    if (MatchSettings != nullptr) {
        MatchSettings->ClearScores(replay);
    }
    FirstStep = false;
    SecondStep = false;
    FinishHold = 0;
    ForceOneStep = true;
    RestartArmed = false;
    RestartTicks = 0;
    FinishFlash = 0;
    if (!keepCheckpoint) {
        RestartKeepCheckpoint = false;
    }

    CountdownLeft = 0;
    CountdownPrev = -1;
    CountdownLength = DefaultCountdownLength;
    CountdownGo = DefaultCountdownGo;

    // The block runs twice, identically: the state the first round leaves is what the second resets from.
    for (int32_t round = 0; round < 2; ++round) {
        FirstStep = true;
        SecondStep = false;
        StepParity = 0;
        Tick = 0;
        ResetRandomTable();
        CurrentRandom().RandSeed = RestartSeed;
        if (replay) {
            ReplayMode = true;
        } else {
            RecordedTicks = 0;
            ReplayMode = false;
        }
        // One draw before each of the owned objects' resets fixes the random state each of them starts from.
        for (int32_t& checkValue : CheckValues) {
            int32_t draw = Random(1000);
            checkValue = draw;
        }
    }
}

void TLevel::CheckRestartTimer() {
    Trace(TraceLevel + 11);
    if (RestartArmed && RestartTicks <= 0) {
        Restart(false, true);
    }
}

void TLevel::ArmRestartTimer(int32_t steps, bool keepCheckpoint) {
    Trace(TraceLevel + 12);
    RestartArmed = true;
    RestartTicks = steps;
    RestartKeepCheckpoint = keepCheckpoint;
}

int32_t TLevel::RecordedLength() const {
    Trace(TraceLevel + 13);
    return RecordedTicks;
}

void TLevel::StartCountdown() {
    Trace(TraceLevel + 15);
    CountdownLength = RoundInt(static_cast<double>(GameSpeed) * CountdownStepsAtFullSpeed);
    CountdownGo = CountdownLength / 4;
    CountdownLeft = CountdownLength;
    CountdownPrev = -1;
}

void TLevel::UpdateSounds(int32_t flickerStep) {
    Trace(TraceLevel + 22);
    static_cast<void>(flickerStep);
}

} // namespace wx
