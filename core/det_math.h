#pragma once
// Deterministic maths for the simulation.
//
// The C library's transcendental functions differ between libraries and CPUs, so the simulation uses
// these: fixed polynomials evaluated in double with plain IEEE operations (the build forbids fused
// multiply-add), giving the same bits on every peer. Conversions from floating point to integers go
// through the helpers below, which never invoke undefined behaviour.

#include <cstdint>

namespace wx {

double DetSin(double x);
double DetCos(double x);
double DetTan(double x);
double DetAtan(double x);
double DetAtan2(double y, double x);
double DetExp(double x);
double DetLn(double x);

// Truncation towards zero; NaN gives 0, values beyond the Int32 range give its nearest limit.
int32_t TruncInt(double x);
int64_t TruncInt64(double x);
// Rounding to the nearest integer, ties to even; NaN and out-of-range values as for TruncInt.
int32_t RoundInt(double x);
int64_t RoundInt64(double x);

} // namespace wx
