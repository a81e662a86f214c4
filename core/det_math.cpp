// Deterministic transcendental functions and float-to-integer conversions.
//
// How it works: each function reduces its argument to a small primary range and evaluates a fixed
// polynomial or rational approximation there. Only +, -, *, / and exact bit operations are used, in a
// fixed order, and the build forbids fused multiply-add, so the same bits come out on every compiler and
// CPU.
// - sin, cos, tan: x = n * pi/2 + r with |r| <= pi/4, r kept as a head and a tail. Up to 2^20 * pi/2
//   the reduction subtracts n * pi/2 in three parts (Cody-Waite), each part short enough for its
//   product with n to be exact, and takes a further part only when the previous one cancelled too
//   many bits. Beyond that the fraction of x * 2/pi is computed exactly in integer arithmetic: x's
//   53-bit mantissa times a 224-bit window of the binary expansion of 2/pi, the window starting where
//   the earlier bits only add multiples of 4 (Payne-Hanek). The kernels then evaluate odd or even
//   polynomials in r, folding in the tail.
// - atan: the argument is moved near 0, 0.5, 1, 1.5 or infinity, where atan is known in two parts,
//   and a polynomial in the remainder is added. atan2 sorts out signs, zeros and infinities first.
// - exp: x = k * ln2 + r with |r| <= ln2/2; a rational approximation gives exp(r), scaled by 2^k.
// - ln: x = 2^k * (1 + f) with sqrt(2)/2 <= 1 + f < sqrt(2); ln(1 + f) = 2s + polynomial in s,
//   s = f / (2 + f).
//
// The argument reductions, kernels and coefficients follow fdlibm, which carries this notice:
//   Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//   Developed at SunSoft, a Sun Microsystems, Inc. business.
//   Permission to use, copy, modify, and distribute this software is freely granted, provided that this
//   notice is preserved.
//
// This file is also compiled for other instruction sets beside the main build; it keeps to builtins
// and helpers of its own with internal linkage, so that no out-of-line copy of a header's inline
// function comes from it.

#include "core/det_math.h"

#include <cmath>
#include <cstring>

#ifndef WX_DET_MATH_NAMESPACE
#define WX_DET_MATH_NAMESPACE wx
#endif

namespace WX_DET_MATH_NAMESPACE {

namespace {

uint64_t BitsOf(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

double FromBits(uint64_t bits) {
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// The upper 32 bits: sign, exponent and the top 20 bits of the mantissa, on which the range tests work.
uint32_t HighWord(double x) {
    return static_cast<uint32_t>(BitsOf(x) >> 32);
}

double ClearLowWord(double x) {
    return FromBits(BitsOf(x) & 0xFFFFFFFF00000000ull);
}

// 2^e for a normal result.
double PowerOfTwo(int32_t e) {
    return FromBits(static_cast<uint64_t>(1023 + e) << 52);
}

constexpr double QuietNaN = static_cast<double>(NAN);

// pi/2 in parts of 33 bits each (and the remainder after each), so that n * part is exact for n < 2^20.
constexpr double PiOver2Part1 = 1.57079632673412561417e+00;     // 0x3FF921FB 54400000
constexpr double PiOver2Part1Tail = 6.07710050650619224932e-11; // 0x3DD0B461 1A626331
constexpr double PiOver2Part2 = 6.07710050630396597660e-11;     // 0x3DD0B461 1A600000
constexpr double PiOver2Part2Tail = 2.02226624879595063154e-21; // 0x3BA3198A 2E037073
constexpr double PiOver2Part3 = 2.02226624871116645580e-21;     // 0x3BA3198A 2E000000
constexpr double PiOver2Part3Tail = 8.47842766036889956997e-32; // 0x397B839A 252049C1
constexpr double TwoOverPi = 6.36619772367581382433e-01;        // 0x3FE45F30 6DC9C883
// pi/2 as a double and the rest.
constexpr double PiOver2Hi = 1.57079632679489655800e+00; // 0x3FF921FB 54442D18
constexpr double PiOver2Lo = 6.12323399573676603587e-17; // 0x3C91A626 33145C07

// Binary expansion of 2/pi = 0.b1 b2 b3 ..., 32 bits a word, preceded by two zero words standing for the
// bits b-63 .. b0 so that a window may start before b1. The window of the largest exponent ends at b1193,
// inside the 42 words.
constexpr uint32_t TwoOverPiWords[44] = {
    0x00000000, 0x00000000, 0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041, 0xFE5163AB,
    0xDEBBC561, 0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C, 0xFE1DEB1C, 0xB129A73E, 0xE88235F5, 0x2EBB4484,
    0xE99C7026, 0xB45F7E41, 0x3991D639, 0x835339F4, 0x9C845F8B, 0xBDF9283B, 0x1FF897FF, 0xDE05980F, 0xEF2F118B,
    0x5A0A6D1F, 0x6D367ECF, 0x27CB09B7, 0x4F463F66, 0x9E5FEA2D, 0x7527BAC7, 0xEBE5F17B, 0x3D0739F7, 0x8A5292EA,
    0x6BFB5FB1, 0x1F8D5D08, 0x56033046, 0xFC7B6BAB, 0xF0CFBC20, 0x9AF4361D, 0xA9E39161, 0x5EE61B08,
};

// The 32 bits b(first) .. b(first + 31) of 2/pi; first lies in -33 .. 1162 for every finite double.
uint32_t TwoOverPiBits(int32_t first) {
    const int32_t position = first - 1 + 64;
    const int32_t word = position / 32;
    const int32_t shift = position % 32;
    const uint32_t high = TwoOverPiWords[word] << shift;
    if (shift == 0) {
        return high;
    }
    return high | (TwoOverPiWords[word + 1] >> (32 - shift));
}

// a * b = product + error exactly (Dekker), for |a|, |b| well inside the range.
void TwoProduct(double a, double b, double& product, double& error) {
    constexpr double Splitter = 134217729.0; // 2^27 + 1
    product = a * b;
    const double ca = Splitter * a;
    const double aHi = ca - (ca - a);
    const double aLo = a - aHi;
    const double cb = Splitter * b;
    const double bHi = cb - (cb - b);
    const double bLo = b - bHi;
    error = ((aHi * bHi - product) + aHi * bLo + aLo * bHi) + aLo * bLo;
}

// Reduction of a huge |x| (at least 2^20): returns n mod 4 with t = n * pi/2 + y0 + y1, |y0| <= pi/4.
int32_t ReduceHuge(double t, double& y0, double& y1) {
    const uint64_t bits = BitsOf(t);
    const int32_t exponent = static_cast<int32_t>((bits >> 52) & 0x7FF) - 1075; // t = mantissa * 2^exponent
    const uint64_t mantissa = (bits & 0x000FFFFFFFFFFFFFull) | (1ull << 52);

    // t * 2/pi = sum of mantissa * b(i) * 2^(exponent - i); the terms with i < exponent - 1 are multiples
    // of 4 and drop out. The window holds b(exponent - 1) onwards, least significant word first.
    uint32_t window[7];
    for (int32_t k = 0; k < 7; ++k) {
        window[6 - k] = TwoOverPiBits(exponent - 1 + 32 * k);
    }
    const uint32_t factor[2] = {static_cast<uint32_t>(mantissa), static_cast<uint32_t>(mantissa >> 32)};
    uint32_t product[9] = {};
    for (int32_t i = 0; i < 2; ++i) {
        uint64_t carry = 0;
        for (int32_t j = 0; j < 7; ++j) {
            const uint64_t sum = static_cast<uint64_t>(factor[i]) * window[j] + product[i + j] + carry;
            product[i + j] = static_cast<uint32_t>(sum);
            carry = sum >> 32;
        }
        product[i + 7] = static_cast<uint32_t>(carry);
    }

    // product * 2^-222 is t * 2/pi modulo 4 (bits 222 and 223 the quadrant, below them the fraction);
    // the bits of 2/pi beyond the window change it by less than 2^-169.
    int32_t n = static_cast<int32_t>(product[6] >> 30);
    uint32_t fraction[7] = {
        product[0], product[1], product[2], product[3], product[4], product[5], product[6] & 0x3FFFFFFFu};
    const bool negative = (fraction[6] & 0x20000000u) != 0;
    if (negative) {
        // A fraction of 1/2 or more becomes fraction - 1 of the next quadrant.
        uint64_t carry = 1;
        for (int32_t k = 0; k < 7; ++k) {
            const uint64_t sum = static_cast<uint64_t>(~fraction[k]) + carry;
            fraction[k] = static_cast<uint32_t>(sum);
            carry = sum >> 32;
        }
        fraction[6] &= 0x3FFFFFFFu;
        n = (n + 1) & 3;
    }

    // The fraction as a head and a tail, summing its exact words from the most significant down.
    double hi = 0.0;
    double lo = 0.0;
    for (int32_t k = 6; k >= 0; --k) {
        const double term = static_cast<double>(fraction[k]) * PowerOfTwo(32 * k - 222);
        const double sum = hi + term;
        const double termPart = sum - hi;
        lo += (hi - (sum - termPart)) + (term - termPart);
        hi = sum;
    }
    const double head = hi + lo;
    const double tail = lo - (head - hi);

    double product0;
    double error;
    TwoProduct(head, PiOver2Hi, product0, error);
    error += head * PiOver2Lo + tail * PiOver2Hi;
    y0 = product0 + error;
    y1 = error - (y0 - product0);
    if (negative) {
        y0 = -y0;
        y1 = -y1;
    }
    return n;
}

// x = n * pi/2 + y0 + y1 for |x| above pi/4; n is exact for the medium range and correct modulo 4 beyond.
int32_t ReducePiOver2(double x, double& y0, double& y1) {
    const uint32_t ix = HighWord(x) & 0x7FFFFFFFu;
    const double t = std::fabs(x);
    int32_t n;
    if (ix < 0x413921FBu) { // |x| < 2^20 * pi/2
        n = static_cast<int32_t>(t * TwoOverPi + 0.5);
        const double fn = static_cast<double>(n);
        double r = t - fn * PiOver2Part1;
        double w = fn * PiOver2Part1Tail;
        y0 = r - w;
        // When r - w lost more than 16 bits to cancellation, the next part of pi/2 is needed.
        const int32_t exponentX = static_cast<int32_t>(ix >> 20);
        int32_t lost = exponentX - static_cast<int32_t>((HighWord(y0) >> 20) & 0x7FF);
        if (lost > 16) {
            double previous = r;
            w = fn * PiOver2Part2;
            r = previous - w;
            w = fn * PiOver2Part2Tail - ((previous - r) - w);
            y0 = r - w;
            lost = exponentX - static_cast<int32_t>((HighWord(y0) >> 20) & 0x7FF);
            if (lost > 49) {
                previous = r;
                w = fn * PiOver2Part3;
                r = previous - w;
                w = fn * PiOver2Part3Tail - ((previous - r) - w);
                y0 = r - w;
            }
        }
        y1 = (r - y0) - w;
    } else {
        n = ReduceHuge(t, y0, y1);
    }
    if (x < 0.0) {
        y0 = -y0;
        y1 = -y1;
        return -n;
    }
    return n;
}

// sin(x + y) for |x| <= pi/4, y the tail of x (ignored unless hasTail).
double KernelSin(double x, double y, bool hasTail) {
    constexpr double S1 = -1.66666666666666324348e-01; // 0xBFC55555 55555549
    constexpr double S2 = 8.33333333332248946124e-03;  // 0x3F811111 1110F8A6
    constexpr double S3 = -1.98412698298579493134e-04; // 0xBF2A01A0 19C161D5
    constexpr double S4 = 2.75573137070700676789e-06;  // 0x3EC71DE3 57B1FE7D
    constexpr double S5 = -2.50507602534068634195e-08; // 0xBE5AE5E6 8A2B9CEB
    constexpr double S6 = 1.58969099521155010221e-10;  // 0x3DE5D93A 5ACFD57C
    const double z = x * x;
    const double v = z * x;
    const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
    if (!hasTail) {
        return x + v * (S1 + z * r);
    }
    return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

// cos(x + y) for |x| <= pi/4.
double KernelCos(double x, double y) {
    constexpr double C1 = 4.16666666666666019037e-02;  // 0x3FA55555 5555554C
    constexpr double C2 = -1.38888888888741095749e-03; // 0xBF56C16C 16C15177
    constexpr double C3 = 2.48015872894767294178e-05;  // 0x3EFA01A0 19CB1590
    constexpr double C4 = -2.75573143513906633035e-07; // 0xBE927E4F 809C52AD
    constexpr double C5 = 2.08757232129817482790e-09;  // 0x3E21EE9E BDB4B1C4
    constexpr double C6 = -1.13596475577881948265e-11; // 0xBDA8FAE9 BE8838D4
    const double z = x * x;
    const double w = z * z;
    const double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
    const double halfZ = 0.5 * z;
    const double oneMinusHalfZ = 1.0 - halfZ;
    return oneMinusHalfZ + (((1.0 - oneMinusHalfZ) - halfZ) + (z * r - x * y));
}

// tan(x + y) for |x| <= pi/4 when odd is false, -1 / tan(x + y) when it is true.
double KernelTan(double x, double y, bool odd) {
    constexpr double T[13] = {
        3.33333333333334091986e-01,  // 0x3FD55555 55555563
        1.33333333333201242699e-01,  // 0x3FC11111 1110FE7A
        5.39682539762260521377e-02,  // 0x3FABA1BA 1BB341FE
        2.18694882948595424599e-02,  // 0x3F9664F4 8406D637
        8.86323982359930005737e-03,  // 0x3F8226E3 E96E8493
        3.59207910759131235356e-03,  // 0x3F6D6D22 C9560328
        1.45620945432529025516e-03,  // 0x3F57DBC8 FEE08315
        5.88041240820264096874e-04,  // 0x3F4344D8 F2F26501
        2.46463134818469906812e-04,  // 0x3F3026F7 1A8D1068
        7.81794442939557092300e-05,  // 0x3F147E88 A03792A6
        7.14072491382608190305e-05,  // 0x3F12B80F 32F0A7E9
        -1.85586374855275456654e-05, // 0xBEF375CB DB605373
        2.59073051863633712884e-05,  // 0x3EFB2A70 74BF7AD4
    };
    constexpr double PiOver4 = 7.85398163397448278999e-01;   // 0x3FE921FB 54442D18
    constexpr double PiOver4Lo = 3.06161699786838301793e-17; // 0x3C81A626 33145C07

    const uint32_t hx = HighWord(x);
    const uint32_t ix = hx & 0x7FFFFFFFu;
    if (ix < 0x3E300000u) { // |x| < 2^-28
        if (!odd) {
            return x;
        }
        if (x == 0.0) {
            return 1.0 / std::fabs(x);
        }
        // -1 / (x + y), with the division corrected for its rounding.
        const double w = x + y;
        const double z = ClearLowWord(w);
        const double v = y - (z - x);
        const double a = -1.0 / w;
        const double t = ClearLowWord(a);
        const double s = 1.0 + t * z;
        return t + a * (s + t * v);
    }
    const bool large = ix >= 0x3FE59428u; // |x| >= 0.6744: use tan(pi/4 - x) for accuracy
    const bool negative = (hx & 0x80000000u) != 0;
    if (large) {
        if (negative) {
            x = -x;
            y = -y;
        }
        x = (PiOver4 - x) + (PiOver4Lo - y);
        y = 0.0;
    }
    const double z = x * x;
    double w = z * z;
    // x^5 * (T1 + x^2 T2 + ...) split into its odd and even powers of x^4 for a shorter dependency chain.
    double r = T[1] + w * (T[3] + w * (T[5] + w * (T[7] + w * (T[9] + w * T[11]))));
    double v = z * (T[2] + w * (T[4] + w * (T[6] + w * (T[8] + w * (T[10] + w * T[12])))));
    const double s = z * x;
    r = y + z * (s * (r + v) + y);
    r += T[0] * s;
    w = x + r;
    if (large) {
        v = odd ? -1.0 : 1.0;
        const double sign = negative ? -1.0 : 1.0;
        return sign * (v - 2.0 * (x - (w * w / (w + v) - r)));
    }
    if (!odd) {
        return w;
    }
    // -1 / (x + r), with the division corrected for its rounding.
    const double zw = ClearLowWord(w);
    v = r - (zw - x);
    const double a = -1.0 / w;
    const double t = ClearLowWord(a);
    const double sa = 1.0 + t * zw;
    return t + a * (sa + t * v);
}

} // namespace

double DetSin(double x) {
    const uint32_t ix = HighWord(x) & 0x7FFFFFFFu;
    if (ix <= 0x3FE921FBu) { // |x| ~<= pi/4
        if (ix < 0x3E500000u) {
            return x; // |x| < 2^-26: sin x rounds to x
        }
        return KernelSin(x, 0.0, false);
    }
    if (ix >= 0x7FF00000u) {
        return x != x ? x + x : QuietNaN;
    }
    double y0;
    double y1;
    const int32_t n = ReducePiOver2(x, y0, y1);
    switch (n & 3) {
    case 0:
        return KernelSin(y0, y1, true);
    case 1:
        return KernelCos(y0, y1);
    case 2:
        return -KernelSin(y0, y1, true);
    default:
        return -KernelCos(y0, y1);
    }
}

double DetCos(double x) {
    const uint32_t ix = HighWord(x) & 0x7FFFFFFFu;
    if (ix <= 0x3FE921FBu) {
        if (ix < 0x3E46A09Eu) {
            return 1.0; // |x| < 2^-27 * sqrt(2): cos x rounds to 1
        }
        return KernelCos(x, 0.0);
    }
    if (ix >= 0x7FF00000u) {
        return x != x ? x + x : QuietNaN;
    }
    double y0;
    double y1;
    const int32_t n = ReducePiOver2(x, y0, y1);
    switch (n & 3) {
    case 0:
        return KernelCos(y0, y1);
    case 1:
        return -KernelSin(y0, y1, true);
    case 2:
        return -KernelCos(y0, y1);
    default:
        return KernelSin(y0, y1, true);
    }
}

double DetTan(double x) {
    const uint32_t ix = HighWord(x) & 0x7FFFFFFFu;
    if (ix <= 0x3FE921FBu) {
        if (ix < 0x3E400000u) {
            return x; // |x| < 2^-27
        }
        return KernelTan(x, 0.0, false);
    }
    if (ix >= 0x7FF00000u) {
        return x != x ? x + x : QuietNaN;
    }
    double y0;
    double y1;
    const int32_t n = ReducePiOver2(x, y0, y1);
    return KernelTan(y0, y1, (n & 1) != 0);
}

double DetAtan(double x) {
    constexpr double AtanHi[4] = {
        4.63647609000806093515e-01, // atan(0.5), 0x3FDDAC67 0561BB4F
        7.85398163397448278999e-01, // atan(1.0), 0x3FE921FB 54442D18
        9.82793723247329054082e-01, // atan(1.5), 0x3FEF730B D281F69B
        1.57079632679489655800e+00, // atan(inf), 0x3FF921FB 54442D18
    };
    constexpr double AtanLo[4] = {
        2.26987774529616870924e-17, // 0x3C7A2B7F 222F65E2
        3.06161699786838301793e-17, // 0x3C81A626 33145C07
        1.39033110312309984516e-17, // 0x3C700788 7AF0CBBD
        6.12323399573676603587e-17, // 0x3C91A626 33145C07
    };
    constexpr double AT[11] = {
        3.33333333333329318027e-01,  // 0x3FD55555 5555550D
        -1.99999999998764832476e-01, // 0xBFC99999 9998EBC4
        1.42857142725034663711e-01,  // 0x3FC24924 920083FF
        -1.11111104054623557880e-01, // 0xBFBC71C6 FE231671
        9.09088713343650656196e-02,  // 0x3FB745CD C54C206E
        -7.69187620504482999495e-02, // 0xBFB3B0F2 AF749A6D
        6.66107313738753120669e-02,  // 0x3FB10D66 A0D03D51
        -5.83357013379057348645e-02, // 0xBFADDE2D 52DEFD9A
        4.97687799461593236017e-02,  // 0x3FA97B4B 24760DEB
        -3.65315727442169155270e-02, // 0xBFA2B444 2C6A6C2F
        1.62858201153657823623e-02,  // 0x3F90AD3A E322DA11
    };

    const uint32_t hx = HighWord(x);
    const uint32_t ix = hx & 0x7FFFFFFFu;
    const bool negative = (hx & 0x80000000u) != 0;
    if (ix >= 0x44100000u) { // |x| >= 2^66, NaN or infinite
        if (x != x) {
            return x + x;
        }
        return negative ? -AtanHi[3] - AtanLo[3] : AtanHi[3] + AtanLo[3];
    }
    int32_t id;
    if (ix < 0x3FDC0000u) { // |x| < 0.4375
        if (ix < 0x3E400000u) {
            return x; // |x| < 2^-27
        }
        id = -1;
    } else {
        x = std::fabs(x);
        if (ix < 0x3FF30000u) {     // |x| < 1.1875
            if (ix < 0x3FE60000u) { // 7/16 <= |x| < 11/16
                id = 0;
                x = (2.0 * x - 1.0) / (2.0 + x);
            } else { // 11/16 <= |x| < 19/16
                id = 1;
                x = (x - 1.0) / (x + 1.0);
            }
        } else {
            if (ix < 0x40038000u) { // |x| < 2.4375
                id = 2;
                x = (x - 1.5) / (1.0 + 1.5 * x);
            } else { // 2.4375 <= |x| < 2^66
                id = 3;
                x = -1.0 / x;
            }
        }
    }
    const double z = x * x;
    const double w = z * z;
    // The sum of AT[i] * z^(i + 1) split into its odd and even terms.
    const double s1 = z * (AT[0] + w * (AT[2] + w * (AT[4] + w * (AT[6] + w * (AT[8] + w * AT[10])))));
    const double s2 = w * (AT[1] + w * (AT[3] + w * (AT[5] + w * (AT[7] + w * AT[9]))));
    if (id < 0) {
        return x - x * (s1 + s2);
    }
    const double result = AtanHi[id] - ((x * (s1 + s2) - AtanLo[id]) - x);
    return negative ? -result : result;
}

double DetAtan2(double y, double x) {
    constexpr double PiOver4 = 7.8539816339744827900e-01; // 0x3FE921FB 54442D18
    constexpr double PiOver2 = 1.5707963267948965580e+00; // 0x3FF921FB 54442D18
    constexpr double Pi = 3.1415926535897931160e+00;      // 0x400921FB 54442D18
    constexpr double PiLo = 1.2246467991473531772e-16;    // 0x3CA1A626 33145C07

    if (x != x || y != y) {
        return x + y;
    }
    if (x == 1.0) {
        return DetAtan(y);
    }
    const uint32_t hx = HighWord(x);
    const uint32_t hy = HighWord(y);
    const uint32_t ix = hx & 0x7FFFFFFFu;
    const uint32_t iy = hy & 0x7FFFFFFFu;
    // Quadrant: bit 0 the sign of y, bit 1 the sign of x.
    int32_t m = static_cast<int32_t>(((hy >> 31) & 1) | ((hx >> 30) & 2));

    if (y == 0.0) {
        switch (m) {
        case 0:
        case 1:
            return y; // atan2(+-0, +anything) = +-0
        case 2:
            return Pi; // atan2(+0, -anything) = pi
        default:
            return -Pi; // atan2(-0, -anything) = -pi
        }
    }
    if (x == 0.0) {
        return (hy & 0x80000000u) != 0 ? -PiOver2 : PiOver2;
    }
    if (ix == 0x7FF00000u) { // x infinite
        if (iy == 0x7FF00000u) {
            switch (m) {
            case 0:
                return PiOver4;
            case 1:
                return -PiOver4;
            case 2:
                return 3.0 * PiOver4;
            default:
                return -3.0 * PiOver4;
            }
        }
        switch (m) {
        case 0:
            return 0.0;
        case 1:
            return -0.0;
        case 2:
            return Pi;
        default:
            return -Pi;
        }
    }
    if (iy == 0x7FF00000u) {
        return (hy & 0x80000000u) != 0 ? -PiOver2 : PiOver2;
    }

    // The exponent difference decides whether y / x is safe to form.
    const int32_t k = (static_cast<int32_t>(iy) - static_cast<int32_t>(ix)) >> 20;
    double z;
    if (k > 60) { // |y / x| > 2^60
        z = PiOver2 + 0.5 * PiLo;
        m &= 1;
    } else if ((hx & 0x80000000u) != 0 && k < -60) { // 0 > |y| / x > -2^-60
        z = 0.0;
    } else {
        z = DetAtan(std::fabs(y / x));
    }
    switch (m) {
    case 0:
        return z;
    case 1:
        return -z;
    case 2:
        return Pi - (z - PiLo);
    default:
        return (z - PiLo) - Pi;
    }
}

double DetExp(double x) {
    constexpr double OverflowThreshold = 7.09782712893383973096e+02;   // 0x40862E42 FEFA39EF
    constexpr double UnderflowThreshold = -7.45133219101941108420e+02; // 0xC0874910 D52D3051
    constexpr double Ln2Hi = 6.93147180369123816490e-01;               // 0x3FE62E42 FEE00000
    constexpr double Ln2Lo = 1.90821492927058770002e-10;               // 0x3DEA39EF 35793C76
    constexpr double InvLn2 = 1.44269504088896338700e+00;              // 0x3FF71547 652B82FE
    constexpr double P1 = 1.66666666666666019037e-01;                  // 0x3FC55555 5555553E
    constexpr double P2 = -2.77777777770155933842e-03;                 // 0xBF66C16C 16BEBD93
    constexpr double P3 = 6.61375632143793436117e-05;                  // 0x3F11566A AF25DE2C
    constexpr double P4 = -1.65339022054652515390e-06;                 // 0xBEBBBD41 C5D26BF1
    constexpr double P5 = 4.13813679705723846039e-08;                  // 0x3E663769 72BEA4D0
    constexpr double TwoToMinus1000 = 0x1p-1000;

    const uint32_t hx = HighWord(x);
    const bool negative = (hx & 0x80000000u) != 0;
    const uint32_t ix = hx & 0x7FFFFFFFu;

    if (ix >= 0x40862E42u) { // |x| >= 709.78, NaN or infinite
        if (ix >= 0x7FF00000u) {
            if (x != x) {
                return x + x;
            }
            return negative ? 0.0 : x;
        }
        if (x > OverflowThreshold) {
            return HUGE_VAL;
        }
        if (x < UnderflowThreshold) {
            return 0.0;
        }
    }

    // x = k * ln2 + hi - lo, with |hi - lo| <= ln2 / 2.
    double hi = 0.0;
    double lo = 0.0;
    int32_t k = 0;
    if (ix > 0x3FD62E42u) {     // |x| > ln2 / 2
        if (ix < 0x3FF0A2B2u) { // |x| < 1.5 ln2
            hi = negative ? x + Ln2Hi : x - Ln2Hi;
            lo = negative ? -Ln2Lo : Ln2Lo;
            k = negative ? -1 : 1;
        } else {
            k = static_cast<int32_t>(InvLn2 * x + (negative ? -0.5 : 0.5));
            const double fk = static_cast<double>(k);
            hi = x - fk * Ln2Hi; // exact: Ln2Hi has 32 bits, |k| < 1100
            lo = fk * Ln2Lo;
        }
        x = hi - lo;
    } else if (ix < 0x3E300000u) { // |x| < 2^-28
        return 1.0 + x;
    }

    const double t = x * x;
    const double c = x - t * (P1 + t * (P2 + t * (P3 + t * (P4 + t * P5))));
    if (k == 0) {
        return 1.0 - ((x * c) / (c - 2.0) - x);
    }
    const double y = 1.0 - ((lo - (x * c) / (2.0 - c)) - hi);
    if (k >= -1021) {
        if (k == 1024) {
            return y * 2.0 * 0x1p1023;
        }
        return y * PowerOfTwo(k);
    }
    // A subnormal result: scale in two steps so that 2^k itself stays normal.
    return y * PowerOfTwo(k + 1000) * TwoToMinus1000;
}

double DetLn(double x) {
    constexpr double Ln2Hi = 6.93147180369123816490e-01; // 0x3FE62E42 FEE00000
    constexpr double Ln2Lo = 1.90821492927058770002e-10; // 0x3DEA39EF 35793C76
    constexpr double TwoTo54 = 1.80143985094819840000e+16;
    constexpr double Lg1 = 6.666666666666735130e-01; // 0x3FE55555 55555593
    constexpr double Lg2 = 3.999999999940941908e-01; // 0x3FD99999 9997FA04
    constexpr double Lg3 = 2.857142874366239149e-01; // 0x3FD24924 94229359
    constexpr double Lg4 = 2.222219843214978396e-01; // 0x3FCC71C5 1D8E78AF
    constexpr double Lg5 = 1.818357216161805012e-01; // 0x3FC74664 96CB03DE
    constexpr double Lg6 = 1.531383769920937332e-01; // 0x3FC39A09 D078C69F
    constexpr double Lg7 = 1.479819860511658591e-01; // 0x3FC2F112 DF3E5244

    if (x != x) {
        return x + x;
    }
    if (x == 0.0) {
        return -HUGE_VAL;
    }
    if (x < 0.0) {
        return QuietNaN;
    }
    if (x == HUGE_VAL) {
        return x;
    }
    int32_t k = 0;
    if (x < 0x1p-1022) { // subnormal: scale into the normal range
        k -= 54;
        x *= TwoTo54;
    }
    uint32_t hx = HighWord(x);
    k += static_cast<int32_t>(hx >> 20) - 1023;
    hx &= 0x000FFFFFu;
    // Normalise x or x / 2 so that 1 + f lies in [sqrt(2)/2, sqrt(2)).
    const uint32_t i = (hx + 0x95F64u) & 0x100000u;
    x = FromBits((static_cast<uint64_t>(hx | (i ^ 0x3FF00000u)) << 32) | (BitsOf(x) & 0xFFFFFFFFull));
    k += static_cast<int32_t>(i >> 20);
    const double f = x - 1.0;
    const double dk = static_cast<double>(k);

    if ((0x000FFFFFu & (2 + hx)) < 3) { // -2^-20 <= f < 2^-20
        if (f == 0.0) {
            return k == 0 ? 0.0 : dk * Ln2Hi + dk * Ln2Lo;
        }
        const double r = f * f * (0.5 - 0.33333333333333333 * f);
        if (k == 0) {
            return f - r;
        }
        return dk * Ln2Hi - ((r - dk * Ln2Lo) - f);
    }
    const double s = f / (2.0 + f);
    const double z = s * s;
    const double w = z * z;
    const double t1 = w * (Lg2 + w * (Lg4 + w * Lg6));
    const double t2 = z * (Lg1 + w * (Lg3 + w * (Lg5 + w * Lg7)));
    const double r = t2 + t1;
    // For mantissas between about 1.38 and 1.42 the half-square form is the more accurate one.
    const int32_t above = static_cast<int32_t>(hx) - 0x6147A;
    const int32_t below = 0x6B851 - static_cast<int32_t>(hx);
    if ((above | below) > 0) {
        const double halfSquare = 0.5 * f * f;
        if (k == 0) {
            return f - (halfSquare - s * (halfSquare + r));
        }
        return dk * Ln2Hi - ((halfSquare - (s * (halfSquare + r) + dk * Ln2Lo)) - f);
    }
    if (k == 0) {
        return f - s * (f - r);
    }
    return dk * Ln2Hi - ((s * (f - r) - dk * Ln2Lo) - f);
}

int32_t TruncInt(double x) {
    if (x != x) {
        return 0;
    }
    if (x >= 2147483648.0) {
        return INT32_MAX;
    }
    if (x <= -2147483649.0) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(x);
}

int64_t TruncInt64(double x) {
    if (x != x) {
        return 0;
    }
    if (x >= 0x1p63) {
        return INT64_MAX;
    }
    if (x < -0x1p63) {
        return INT64_MIN;
    }
    return static_cast<int64_t>(x);
}

// The rounding mode is round-to-nearest-even: the main loop resets it every tick.
int32_t RoundInt(double x) {
    if (x != x) {
        return 0;
    }
    if (x >= 2147483647.5) {
        return INT32_MAX;
    }
    if (x <= -2147483648.5) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(std::nearbyint(x));
}

int64_t RoundInt64(double x) {
    if (x != x) {
        return 0;
    }
    // Doubles of 2^52 and more are integers already, so the limits are those of truncation.
    if (x >= 0x1p63) {
        return INT64_MAX;
    }
    if (x < -0x1p63) {
        return INT64_MIN;
    }
    return static_cast<int64_t>(std::nearbyint(x));
}

} // namespace WX_DET_MATH_NAMESPACE
