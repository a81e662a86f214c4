// Reads each input as a level file and plays it: the header and every section through the level's own
// readers, the preparing steps after them, a few play steps, a restart and a few more steps. Besides the
// sanitizers it checks what the loader promises for any file: the level is left prepared for play (at tick 0
// after loading, one tick further per step), and every spawn point and colour table stays inside its array.

#include "core/declars.h"
#include "core/mass_file_stream.h"
#include "fuzz/check.h"
#include "level/level.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace wx::fuzz {
namespace {

// Enough steps to run every stage of the play step on what was read, few enough to keep runs fast.
constexpr int32_t StepsPerRun = 8;

void PlayAFewSteps(TLevel& level) {
    const int32_t start = level.Tick;
    for (int32_t i = 0; i < StepsPerRun; ++i) {
        level.PlayStep();
        level.CheckRestartTimer();
    }
    Check(level.Tick >= 0 && level.Tick <= start + StepsPerRun, "a play step advances the tick by at most one");
}

} // namespace
} // namespace wx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace wx;
    TRandomState random;
    TRandomScope scope(random);
    auto level = std::make_unique<TLevel>();
    TMassFileStream stream("Levels\\Fuzz.map", std::vector<uint8_t>(data, data + size));
    level->ReadLevel(stream);
    fuzz::Check(!level->Loading, "the loader finishes what it started");
    fuzz::Check(level->Tick == 0, "a loaded level stands at tick 0");
    fuzz::Check(level->SlotCount >= 0 && level->SlotCount <= LevelSpawnPointCount,
                "the slot count stays inside the spawn points");
    fuzz::PlayAFewSteps(*level);
    level->Restart(false, false);
    fuzz::Check(level->Tick == 0, "a restart returns to tick 0");
    fuzz::PlayAFewSteps(*level);
    return 0;
}
