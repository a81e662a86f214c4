#pragma once
// Deterministic maths for the simulation.
//
// The C library's transcendental functions differ between libraries and CPUs, so the simulation uses
// these: fixed polynomials evaluated in double with plain IEEE operations (the build forbids fused
// multiply-add), giving the same bits on every peer. Conversions from floating point to integers go
// through the helpers below, which never invoke undefined behaviour.
//
// Every simulation library includes this header, so the checks below guard them all: float and double
// arithmetic must be evaluated in their own precision (no x87 excess precision) on IEEE formats.

#include <cfloat>
#include <cstdint>
#include <limits>

static_assert(FLT_EVAL_METHOD == 0, "the simulation needs float and double evaluated in their own precision");
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559,
              "the simulation needs IEEE single and double formats");

namespace wx {

// Angles in radians. NaN gives NaN; the sine, cosine and tangent of an infinity are NaN.
double DetSin(double x);
double DetCos(double x);
double DetTan(double x);
double DetAtan(double x);
// Follows the C conventions for signed zeros and infinities (atan2(+0, -0) = +pi and so on).
double DetAtan2(double y, double x);
double DetExp(double x);
// Natural logarithm: ln(0) = -inf, ln of a negative number is NaN.
double DetLn(double x);

// Truncation towards zero; NaN gives 0, values beyond the Int32 range give its nearest limit.
int32_t TruncInt(double x);
int64_t TruncInt64(double x);
// Rounding to the nearest integer, ties to even; NaN and out-of-range values as for TruncInt.
int32_t RoundInt(double x);
int64_t RoundInt64(double x);

} // namespace wx
