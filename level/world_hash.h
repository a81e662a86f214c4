#pragma once
// The world hash: one 64-bit number that sums up the whole simulation state of a level, so that two runs
// (two peers, two compilers, a run and its replay) can be compared by a single line of output.
//
// The hash is 64-bit FNV-1a over a fixed byte sequence: integers little-endian, floats by their exact bits
// (so -0 and +0 differ, and any rounding difference shows), Booleans as one byte, references to other
// objects as their index or number (-1 for none), never as addresses. Everything is visited in stored
// order: the level's step state, the run-time random generator (seed, table position and the table), every
// character in roster order (body state, then every vertex with its spring row), then the world objects
// that move (spline objects, waters, winds, boosts).
//
// Left out on purpose: values that depend on the machine or the view rather than on the inputs (cameras,
// aim and view fractions, detail level, sound timers, the info display), the statistics that outlive a
// restart and feed nothing back (the level's jump counters, a character's largest spring force), and the
// bookkeeping of how the run was fed (the recorded length of the input record and the replay flag), so that
// a recorded run, its replay and a run after a restart hash alike.

#include <cstdint>
#include <string>

namespace wx {

class TLevel;
class TWobbix;

class TStateHash {
public:
    void AddByte(uint8_t value);
    void AddUInt(uint32_t value);
    void AddInt(int32_t value) { AddUInt(static_cast<uint32_t>(value)); }
    void AddBool(bool value) { AddByte(value ? 1 : 0); }
    void AddFloat(float value);

    uint64_t Value() const { return State; }

private:
    static constexpr uint64_t OffsetBasis = 14695981039346656037ull;
    static constexpr uint64_t Prime = 1099511628211ull;
    uint64_t State = OffsetBasis;
};

// One character's physical and match state; other bodies are named by their Id, the level's edges and
// waters by their index in the level (-1 for none, and for a body outside a level).
void HashCharacter(TStateHash& hash, const TWobbix& body, const TLevel* level);

// The whole simulation state of the level.
uint64_t WorldHash(const TLevel& level);

// The hash as 16 lower-case hex digits.
std::string HashText(uint64_t hash);

} // namespace wx
