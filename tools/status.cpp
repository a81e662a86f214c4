/*
 * Keeps named running counters, each with a ring of its newest values and their mean. AddSample
 * finds or creates a counter by name, stores the value and recomputes the mean at once;
 * AddSampleIfVisible passes a value on only while the window is visible. CountersInUse bounds the
 * searches, so entries past it are never matched.
 */
#include "tools/status.h"

#include "core/trace.h"

namespace wx {

TStatus::TStatus() {
    Trace(TraceStatus + 0);
}

void TStatus::SetFPS(float) {
    Trace(TraceStatus + 1);
}

void TStatus::AddSampleIfVisible(std::string_view name, int32_t value) {
    Trace(TraceStatus + 2);
    if (Visible) {
        AddSample(name, value);
    }
}

void TStatus::AddSample(std::string_view name, int32_t value) {
    Trace(TraceStatus + 3);
    TMyState* counter = nullptr;
    for (int32_t i = 0; i < CountersInUse; ++i) {
        if (Counters[i].Name == name) {
            counter = &Counters[i];
            break;
        }
    }
    if (counter == nullptr) {
        if (CountersInUse >= MaxStatusCounters) {
            return;
        }
        counter = &Counters[CountersInUse];
        counter->Name = std::string(name);
        ++CountersInUse;
    }

    counter->Last = value;
    // The position moves before the write, so a new counter's first value lands in slot 1.
    ++counter->Position;
    if (counter->Position >= StatusRingLength || counter->Position < 0) {
        counter->Position = 0;
    }
    counter->Ring[counter->Position] = value;
    if (counter->Filled < StatusRingLength) {
        ++counter->Filled;
    }

    // Fifty Int32 values can exceed the Int32 range, so they are summed in 64 bits; their mean cannot.
    int64_t sum = 0;
    // Walks backwards from the newest value, wrapping from slot 0 to 49, so a partly filled ring
    // reads only written slots: after 3 samples it visits 3, 2, 1.
    int32_t index = counter->Position;
    for (int32_t i = 0; i < counter->Filled; ++i) {
        sum += counter->Ring[index];
        --index;
        if (index < 0) {
            index += StatusRingLength;
        }
    }
    // Filled is at least 1 here, so the division is defined.
    counter->Mean = static_cast<int32_t>(sum / counter->Filled);
}

int32_t TStatus::CounterCount() const {
    Trace(TraceStatus + 4);
    return CountersInUse;
}

const TMyState* TStatus::FindCounter(std::string_view name) const {
    Trace(TraceStatus + 5);
    for (int32_t i = 0; i < CountersInUse; ++i) {
        if (Counters[i].Name == name) {
            return &Counters[i];
        }
    }
    return nullptr;
}

} // namespace wx
