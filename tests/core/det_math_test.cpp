/*
 * Checks the deterministic maths functions against the C standard library, against fixed tables of
 * special values and, where the build provides it, against a second compilation of the same
 * functions. Helpers generate large, repeatable argument lists, which are bundled with a tested
 * function and its library counterpart, built once and shared by the tests that loop over them.
 * Results are compared in two ways: by distance in representable doubles where one step of error
 * is allowed, and by raw bits where even the sign of a zero matters. The last tests alter the
 * processor's floating-point control register, so they save it first and restore it before
 * asserting.
 */
#include "core/det_math.h"
#include "platform/fpu.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#if defined(WOBBIX_DET_MATH_V3)
// The same maths compiled for x86-64-v3 (AVX2 and FMA available to the compiler).
namespace wx_det_math_v3 {
// These share their signatures with the wx functions, so both builds fit the same function pointer
// type and can sit side by side in one table. The separate namespace lets the two sets of
// definitions link into one program.
double DetSin(double x);
double DetCos(double x);
double DetTan(double x);
double DetAtan(double x);
double DetAtan2(double y, double x);
double DetExp(double x);
double DetLn(double x);
} // namespace wx_det_math_v3
#endif

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace {

// Halving a double of this size is exact, so Pi / 2.0 is as accurate as Pi itself and can serve as
// a bit-exact expected result.
constexpr double Pi = 3.14159265358979323846;
constexpr double Inf = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Comparing bits separates values that == treats as equal, such as 0.0 and -0.0. Copying through
// memcpy avoids the undefined behaviour of reading a double through an integer pointer.
uint64_t BitsOf(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// Distance in units in the last place; doubles of opposite signs are as far apart as the steps between
// them through zero. NaN against NaN is 0, NaN against a number is the maximum.
uint64_t UlpDistance(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) {
        // The maximum makes a NaN on one side only fail any tolerance.
        return std::isnan(a) && std::isnan(b) ? 0 : UINT64_MAX;
    }
    // Non-negative doubles already sort like their bit patterns; negative ones are mapped to minus
    // their magnitude bits so the order continues below zero. Both zeros map to 0, so their
    // distance is 0 and a wrong zero sign goes unnoticed here. DBL_MAX and infinity are
    // neighbours, at distance 1.
    const auto ordered = [](double x) {
        const uint64_t bits = BitsOf(x);
        return (bits >> 63) != 0 ? static_cast<int64_t>(0) - static_cast<int64_t>(bits & INT64_MAX)
                                 : static_cast<int64_t>(bits);
    };
    const int64_t ia = ordered(a);
    const int64_t ib = ordered(b);
    // The subtraction is unsigned because the gap can exceed INT64_MAX: from -infinity to
    // +infinity it is twice 0x7FF0000000000000, which would overflow a signed result.
    return ia > ib ? static_cast<uint64_t>(ia) - static_cast<uint64_t>(ib)
                   : static_cast<uint64_t>(ib) - static_cast<uint64_t>(ia);
}

// A fixed pseudo-random sequence, so every run sweeps the same points.
struct TSweepRandom {
    // Every instance starts from this same state, so each list that creates its own generator
    // draws from the same sequence.
    uint64_t State = 0x9E3779B97F4A7C15ull;
    double Next() { // in [0, 1)
        // Unsigned arithmetic wraps modulo 2^64, which the generator relies on. The top 53 bits
        // fill a double's significand exactly, so the scaling below does not round and the result
        // stays below 1.
        State = State * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(State >> 11) * 0x1p-53;
    }
};

// Both ends are included, so count must be at least 2; a count of 1 would divide zero by zero. For
// example, -8 to 8 with 200001 points gives steps of 0.00008.
std::vector<double> EvenlySpaced(double from, double to, int count) {
    std::vector<double> values;
    values.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        values.push_back(from + (to - from) * static_cast<double>(i) / static_cast<double>(count - 1));
    }
    return values;
}

// Angles the game uses (within +-1e4 radians), evenly and randomly spread, plus the doubles closest to
// every multiple of pi/2 in that range and their neighbours, where the reduction cancels most.
std::vector<double> GameAngles() {
    std::vector<double> angles = EvenlySpaced(-1e4, 1e4, 400001);
    const std::vector<double> small = EvenlySpaced(-8.0, 8.0, 200001);
    angles.insert(angles.end(), small.begin(), small.end());
    TSweepRandom random;
    for (int i = 0; i < 200000; ++i) {
        angles.push_back((random.Next() * 2.0 - 1.0) * 1e4);
    }
    // 6367 * pi/2 is about 10001.3, so the multiples run just past 1e4 on both sides. At k = 0 the
    // neighbours are the smallest denormals of either sign.
    for (int k = -6367; k <= 6367; ++k) {
        const double multiple = static_cast<double>(k) * (Pi / 2.0);
        double below = multiple;
        double above = multiple;
        angles.push_back(multiple);
        // Pi is rounded and so is the product, so multiple itself may not be the double closest to
        // the true value; stepping three doubles each way covers that error.
        for (int step = 0; step < 3; ++step) {
            below = std::nextafter(below, -Inf);
            above = std::nextafter(above, Inf);
            angles.push_back(below);
            angles.push_back(above);
        }
        angles.push_back(multiple + 1e-7);
        angles.push_back(multiple - 1e-7);
    }
    return angles;
}

// Arguments beyond the medium range: random exponents up to the largest double.
std::vector<double> HugeAngles() {
    std::vector<double> angles = {1647099.0, 1647100.0, 1e22, -1e22, 1e300, DBL_MAX, -DBL_MAX, 0x1p1023};
    TSweepRandom random;
    for (int i = 0; i < 20000; ++i) {
        const double mantissa = 1.0 + random.Next();
        // The random part truncates to 0 through 1001, giving exponents 21 to 1022. The values
        // therefore start at 2^21 = 2097152 and stay finite; the fixed list above supplies
        // DBL_MAX.
        const int exponent = 21 + static_cast<int>(random.Next() * 1002.0);
        angles.push_back(std::ldexp(mantissa, exponent) * (i % 2 == 0 ? 1.0 : -1.0));
    }
    return angles;
}

// Values from 1e-12 to 1e20 on a logarithmic scale, both signs.
std::vector<double> WideValues() {
    std::vector<double> values;
    for (const double exponent : EvenlySpaced(-12.0, 20.0, 200001)) {
        const double value = std::pow(10.0, exponent);
        values.push_back(value);
        values.push_back(-value);
    }
    return values;
}

std::vector<double> LogArguments() {
    // Dense points around 1, where the logarithm passes through zero and a small absolute error
    // becomes many units in the last place.
    std::vector<double> values = EvenlySpaced(0.5, 2.0, 200001);
    TSweepRandom random;
    for (int i = 0; i < 200000; ++i) {
        // The exponent runs from -1074 to 1023, the whole range of doubles. Below -1022 ldexp
        // produces denormals, which a logarithm must handle without an implicit leading one bit.
        values.push_back(std::ldexp(1.0 + random.Next(), static_cast<int>(random.Next() * 2098.0) - 1074));
    }
    values.push_back(std::numeric_limits<double>::denorm_min());
    values.push_back(DBL_MIN);
    values.push_back(DBL_MAX);
    return values;
}

// One function under test with its reference and the arguments to feed both. Each sweep owns its
// list, so the three trigonometric entries hold separate copies.
struct TSweep {
    const char* Name;
    double (*Ours)(double);
    double (*Library)(double);
    std::vector<double> Arguments;
};

std::vector<TSweep> Sweeps() {
    const std::vector<double> angles = GameAngles();
    std::vector<double> trigArguments = angles;
    const std::vector<double> huge = HugeAngles();
    trigArguments.insert(trigArguments.end(), huge.begin(), huge.end());
    // The library functions are overloaded, so each lambda selects the double version; having no
    // captures, it converts to a plain function pointer. The exp range runs slightly past both
    // limits, so it includes results that overflow to infinity and underflow to zero.
    return {
        {"sin", wx::DetSin, [](double x) { return std::sin(x); }, trigArguments},
        {"cos", wx::DetCos, [](double x) { return std::cos(x); }, trigArguments},
        {"tan", wx::DetTan, [](double x) { return std::tan(x); }, trigArguments},
        {"atan", wx::DetAtan, [](double x) { return std::atan(x); }, WideValues()},
        {"exp", wx::DetExp, [](double x) { return std::exp(x); }, EvenlySpaced(-745.2, 709.8, 400001)},
        {"ln", wx::DetLn, [](double x) { return std::log(x); }, LogArguments()},
    };
}

// Built on the first call and kept for the rest of the run, so the tests that use it do not
// regenerate hundreds of thousands of arguments.
const std::vector<TSweep>& SharedSweeps() {
    static const std::vector<TSweep> sweeps = Sweeps();
    return sweeps;
}

// Pairs for atan2 over every quadrant and octant, with small and large ratios.
std::vector<std::pair<double, double>> Atan2Arguments() {
    std::vector<std::pair<double, double>> pairs;
    // The extremes make the ratio itself leave the range of a double: 1e300 / 1e-300 overflows and
    // the reverse underflows to zero, although the angle is still well defined.
    const std::vector<double> coordinates = {1e-300, 1e-20, 1e-5, 0.1, 0.5, 0.9, 1.0, 1.1, 2.0, 7.5, 1e5, 1e20, 1e300};
    for (const double y : coordinates) {
        for (const double x : coordinates) {
            for (const double sy : {1.0, -1.0}) {
                for (const double sx : {1.0, -1.0}) {
                    pairs.emplace_back(sy * y, sx * x);
                }
            }
        }
    }
    // A circle of radius 3, starting and ending beside the negative x axis, where the result jumps
    // between -pi and pi. Pairs are stored as y first, then x, matching the atan2 argument order.
    for (const double angle : EvenlySpaced(-Pi, Pi, 100001)) {
        pairs.emplace_back(std::sin(angle) * 3.0, std::cos(angle) * 3.0);
    }
    return pairs;
}

TEST(DetMath, FunctionsStayWithinOneUlpOfTheCLibraryOnTheSweep) {
    for (const TSweep& sweep : SharedSweeps()) {
        uint64_t worst = 0;
        double worstArgument = 0.0;
        for (const double x : sweep.Arguments) {
            const uint64_t distance = UlpDistance(sweep.Ours(x), sweep.Library(x));
            // The strict comparison keeps the first argument that reached the worst distance,
            // which the failure message then evaluates again.
            if (distance > worst) {
                worst = distance;
                worstArgument = x;
            }
        }
        std::printf("%s: worst %llu ulp over %zu arguments\n", sweep.Name, static_cast<unsigned long long>(worst),
                    sweep.Arguments.size());
        EXPECT_LE(worst, 1u) << sweep.Name << " at " << worstArgument << " gives " << sweep.Ours(worstArgument)
                             << ", the C library " << sweep.Library(worstArgument);
    }
}

TEST(DetMath, Atan2StaysWithinOneUlpOfTheCLibrary) {
    for (const auto& [y, x] : Atan2Arguments()) {
        EXPECT_LE(UlpDistance(wx::DetAtan2(y, x), std::atan2(y, x)), 1u) << "atan2(" << y << ", " << x << ")";
    }
}

TEST(DetMath, NaNInGivesNaNOut) {
    for (const TSweep& sweep : SharedSweeps()) {
        EXPECT_TRUE(std::isnan(sweep.Ours(NaN))) << sweep.Name;
    }
    EXPECT_TRUE(std::isnan(wx::DetAtan2(NaN, 1.0)));
    EXPECT_TRUE(std::isnan(wx::DetAtan2(1.0, NaN)));
    EXPECT_TRUE(std::isnan(wx::DetAtan2(NaN, NaN)));
}

// Expected values are compared by bits, so -0.0 must keep its sign. The exp cases lie just outside
// the finite range: e^710 exceeds DBL_MAX and e^-746 is less than half the smallest denormal.
TEST(DetMath, SpecialValuesFollowTheIeeeConventions) {
    struct TCase {
        const char* Name;
        double Result;
        double Expected;
    };
    const TCase cases[] = {
        {"sin(+inf)", wx::DetSin(Inf), NaN},
        {"sin(-inf)", wx::DetSin(-Inf), NaN},
        {"cos(+inf)", wx::DetCos(Inf), NaN},
        {"cos(-inf)", wx::DetCos(-Inf), NaN},
        {"tan(+inf)", wx::DetTan(Inf), NaN},
        {"sin(-0)", wx::DetSin(-0.0), -0.0},
        {"tan(-0)", wx::DetTan(-0.0), -0.0},
        {"cos(0)", wx::DetCos(0.0), 1.0},
        {"atan(-0)", wx::DetAtan(-0.0), -0.0},
        {"atan(+inf)", wx::DetAtan(Inf), Pi / 2.0},
        {"atan(-inf)", wx::DetAtan(-Inf), -Pi / 2.0},
        {"exp(+inf)", wx::DetExp(Inf), Inf},
        {"exp(-inf)", wx::DetExp(-Inf), 0.0},
        {"exp(0)", wx::DetExp(0.0), 1.0},
        {"exp(710)", wx::DetExp(710.0), Inf},
        {"exp(-746)", wx::DetExp(-746.0), 0.0},
        {"ln(1)", wx::DetLn(1.0), 0.0},
        {"ln(+0)", wx::DetLn(0.0), -Inf},
        {"ln(-0)", wx::DetLn(-0.0), -Inf},
        {"ln(-1)", wx::DetLn(-1.0), NaN},
        {"ln(-inf)", wx::DetLn(-Inf), NaN},
        {"ln(+inf)", wx::DetLn(Inf), Inf},
    };
    for (const TCase& c : cases) {
        if (std::isnan(c.Expected)) {
            // NaN has many bit patterns, so only its being NaN is checked.
            EXPECT_TRUE(std::isnan(c.Result)) << c.Name;
        } else {
            EXPECT_EQ(BitsOf(c.Result), BitsOf(c.Expected)) << c.Name << " gives " << c.Result;
        }
    }
}

// Covers all 36 combinations, where the signs of zeros choose the result: atan2(0.0, -0.0) is pi
// while atan2(0.0, 0.0) is 0. A distance check would not tell 0.0 from -0.0.
TEST(DetMath, Atan2MatchesTheCLibraryBitForBitOnZerosAndInfinities) {
    const double values[] = {0.0, -0.0, 1.0, -1.0, Inf, -Inf};
    for (const double y : values) {
        for (const double x : values) {
            EXPECT_EQ(BitsOf(wx::DetAtan2(y, x)), BitsOf(std::atan2(y, x)))
                << "atan2(" << y << ", " << x << ") gives " << wx::DetAtan2(y, x);
        }
    }
}

#if defined(WOBBIX_DET_MATH_V3)
TEST(DetMath, ABuildForAnotherInstructionSetGivesIdenticalBits) {
    // This must come before any call into the second build, whose instructions may be illegal on
    // an older CPU. GTEST_SKIP also returns from the test.
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) {
        GTEST_SKIP() << "this CPU lacks AVX2 or FMA";
    }
    struct TPair {
        const char* Name;
        double (*Main)(double);
        double (*Other)(double);
    };
    const TPair pairs[] = {
        {"sin", wx::DetSin, wx_det_math_v3::DetSin}, {"cos", wx::DetCos, wx_det_math_v3::DetCos},
        {"tan", wx::DetTan, wx_det_math_v3::DetTan}, {"atan", wx::DetAtan, wx_det_math_v3::DetAtan},
        {"exp", wx::DetExp, wx_det_math_v3::DetExp}, {"ln", wx::DetLn, wx_det_math_v3::DetLn},
    };
    const std::vector<TSweep>& sweeps = SharedSweeps();
    for (const TPair& pair : pairs) {
        // Each function runs over every sweep, not just its own, so ln also receives negative
        // angles and exp receives huge arguments. Bits are compared even for NaN results, so both
        // builds must return the same NaN pattern.
        for (const TSweep& sweep : sweeps) {
            size_t differences = 0;
            double first = 0.0;
            for (const double x : sweep.Arguments) {
                if (BitsOf(pair.Main(x)) != BitsOf(pair.Other(x))) {
                    if (differences++ == 0) {
                        first = x;
                    }
                }
            }
            EXPECT_EQ(differences, 0u) << pair.Name << " on the " << sweep.Name << " sweep, first at " << first;
        }
    }
    for (const auto& [y, x] : Atan2Arguments()) {
        EXPECT_EQ(BitsOf(wx::DetAtan2(y, x)), BitsOf(wx_det_math_v3::DetAtan2(y, x)))
            << "atan2(" << y << ", " << x << ")";
    }
}
#endif

// NaN converts to 0 and out-of-range values stop at the nearest limit. Ties go to the even
// neighbour: 2.5 gives 2 but 3.5 gives 4. 2147483647.5 rounds to 2147483648, which fits 64 bits
// but saturates in 32.
TEST(DetMath, ConversionsSaturateAndRoundHalfToEven) {
    constexpr int32_t Max32 = INT32_MAX;
    constexpr int32_t Min32 = INT32_MIN;
    constexpr int64_t Max64 = INT64_MAX;
    constexpr int64_t Min64 = INT64_MIN;
    struct TCase {
        double Value;
        int32_t Trunc;
        int64_t Trunc64;
        int32_t Round;
        int64_t Round64;
    };
    const TCase cases[] = {
        {NaN, 0, 0, 0, 0},
        {Inf, Max32, Max64, Max32, Max64},
        {-Inf, Min32, Min64, Min32, Min64},
        {2.5, 2, 2, 2, 2},
        {3.5, 3, 3, 4, 4},
        {-2.5, -2, -2, -2, -2},
        {1e20, Max32, Max64, Max32, Max64},
        {-1e20, Min32, Min64, Min32, Min64},
        {2147483647.5, 2147483647, 2147483647, Max32, 2147483648},
        {-2147483648.5, Min32, -2147483648, Min32, -2147483648},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(wx::TruncInt(c.Value), c.Trunc) << "TruncInt(" << c.Value << ")";
        EXPECT_EQ(wx::TruncInt64(c.Value), c.Trunc64) << "TruncInt64(" << c.Value << ")";
        EXPECT_EQ(wx::RoundInt(c.Value), c.Round) << "RoundInt(" << c.Value << ")";
        EXPECT_EQ(wx::RoundInt64(c.Value), c.Round64) << "RoundInt64(" << c.Value << ")";
    }
}

// A fraction beyond the integer limit must still yield the limit, as with 2147483647.9. INT64_MAX
// has no exact double and rounds up to 2^63, so 0x1p63 is the first value too large, while -0x1p63
// is exactly INT64_MIN. The tie at -0.5 goes to the even 0.
TEST(DetMath, ConversionsKeepValuesAtTheEdgesOfTheRange) {
    EXPECT_EQ(wx::TruncInt(2147483647.9), INT32_MAX);
    EXPECT_EQ(wx::TruncInt(-2147483648.9), INT32_MIN);
    EXPECT_EQ(wx::RoundInt(2147483647.4), INT32_MAX);
    EXPECT_EQ(wx::RoundInt(-2147483648.4), INT32_MIN);
    EXPECT_EQ(wx::TruncInt64(0x1p63), INT64_MAX);
    EXPECT_EQ(wx::TruncInt64(-0x1p63), INT64_MIN);
    EXPECT_EQ(wx::RoundInt64(0x1p62), INT64_C(1) << 62);
    EXPECT_EQ(wx::RoundInt64(-0.5), 0);
}

#if defined(__x86_64__)
TEST(FloatingPointMode, ResetRestoresRoundToNearestAndKeepsDenormals) {
    const unsigned int saved = _mm_getcsr();
    // Round towards zero, flush-to-zero and denormals-are-zero on, the invalid-operation exception unmasked.
    _mm_setcsr((saved & ~0x0080u) | 0x6000u | 0x8000u | 0x0040u);
    wx::ResetFloatingPointMode();
    const unsigned int mode = _mm_getcsr();
    // The register is restored before the assertions, so the test framework and later tests run in
    // the original mode whatever the outcome.
    _mm_setcsr(saved);

    EXPECT_EQ(mode & 0x6000u, 0u) << "rounding control";
    EXPECT_EQ(mode & 0x8000u, 0u) << "flush-to-zero";
    EXPECT_EQ(mode & 0x0040u, 0u) << "denormals-are-zero";
    // A set mask bit suppresses the trap for that exception, so all six must be set, including the
    // one cleared above.
    EXPECT_EQ(mode & 0x1F80u, 0x1F80u) << "exception masks";
}

TEST(FloatingPointMode, ArithmeticAfterTheResetKeepsDenormalResults) {
    const unsigned int saved = _mm_getcsr();
    _mm_setcsr(saved | 0x8000u | 0x0040u);
    wx::ResetFloatingPointMode();
    // volatile forces the arithmetic to happen at run time under the reset mode; otherwise the
    // compiler could fold it into constants. DBL_MIN * 0.5 is 2^-1023, a denormal that
    // flush-to-zero would turn into 0.
    volatile double tiny = DBL_MIN;
    volatile double half = 0.5;
    const double product = tiny * half;
    volatile double one = 1.0;
    volatile double three = 3.0;
    const double third = one / three;
    _mm_setcsr(saved);
    EXPECT_GT(product, 0.0);
    EXPECT_EQ(BitsOf(third), BitsOf(1.0 / 3.0));
}
#endif

} // namespace
