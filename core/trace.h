#pragma once
// The call trace and the error log.
//
// Every function of our own code records a number unique to it as its first statement, so that the
// error log of an unexpected failure lists the last 101 functions entered. Trace is called from the
// main thread and from network worker threads without a lock: the ring holds relaxed atomics, and the
// write index is clamped on every call so that a race can lose an entry but never write out of range.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace wx {

// Trace numbers: each source unit owns the block (unit number × 1000) .. (unit number × 1000 + 999) and
// numbers its functions consecutively from the start of its block, in the order the unit lists them.
enum TraceUnit : int32_t {
    TraceMassFileStream = 1000,
    TraceMassFile = 2000,
    TraceDeclars = 3000,
    TraceGlobalSys = 4000,
};

constexpr int32_t TraceRingSize = 101;

struct TraceState {
    std::atomic<int32_t> Last{0};
    std::atomic<int32_t> WriteIndex{0};
    std::array<std::atomic<int32_t>, TraceRingSize> Ring{};
};

inline TraceState TraceData;

inline void Trace(int32_t number) {
    TraceData.Last.store(number, std::memory_order_relaxed);
    int32_t index = TraceData.WriteIndex.load(std::memory_order_relaxed);
    if (index < 0 || index >= TraceRingSize) {
        index = 0;
    }
    TraceData.Ring[static_cast<size_t>(index)].store(number, std::memory_order_relaxed);
    TraceData.WriteIndex.store(index + 1 >= TraceRingSize ? 0 : index + 1, std::memory_order_relaxed);
}

} // namespace wx
