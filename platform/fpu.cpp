#include "platform/fpu.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#else
#include <cfenv>
#endif

namespace wx {

#if defined(__x86_64__) || defined(_M_X64)
namespace {
// All six exception masks set; rounding control 00 (nearest); flush-to-zero (bit 15) and
// denormals-are-zero (bit 6) clear; the sticky exception flags cleared as well.
constexpr unsigned int SimulationMxcsr = 0x1F80u;
} // namespace

void ResetFloatingPointMode() {
    _mm_setcsr(SimulationMxcsr);
}
#else
void ResetFloatingPointMode() {
    std::fesetround(FE_TONEAREST);
}
#endif

} // namespace wx
