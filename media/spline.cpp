// Cubic Bezier segments and the routines on arrays of them.
#include "media/spline.h"

#include "core/det_math.h"
#include "core/trace.h"

#include <array>

namespace wx {

TSpline::TSpline(float p0x, float p0y, float h0x, float h0y, float p1x, float p1y, float h1x, float h1y)
    : P0{p0x, p0y}, P1{p1x, p1y}, H0{h0x, h0y}, H1{h1x, h1y}, Width1(10.0f), Width2(10.0f) {}

void TSpline::SetPoints(const TMyPoint& p0, const TMyPoint& h0, const TMyPoint& h1, const TMyPoint& p1) {
    P0 = p0;
    H0 = h0;
    H1 = h1;
    P1 = p1;
}

TMyPoint TSpline::Evaluate(float t) const {
    // The square and the cube are kept as 32-bit floats; the weights and the weighted sum are taken in
    // double precision, the precision the game computes in, and the point is rounded once at the end. The
    // deformation grid, and the collision edges made from it, depend on these roundings.
    const double a = static_cast<double>(t);
    const float b = static_cast<float>(a * a);
    const float c = static_cast<float>(a * a * a);
    const double wb = static_cast<double>(b);
    const double wc = static_cast<double>(c);
    const double wP0 = 2.0 * wc - 3.0 * wb + 1.0;
    const double wP1 = 3.0 * wb - 2.0 * wc;
    const double wH0 = 3.0 * (a + wc - 2.0 * wb);
    const double wH1 = 3.0 * (wb - wc);
    const auto weighted = [&](float p0, float p1, float h0, float h1) {
        return static_cast<float>(wP0 * static_cast<double>(p0) + wP1 * static_cast<double>(p1) +
                                  wH0 * static_cast<double>(h0) + wH1 * static_cast<double>(h1));
    };
    return {weighted(P0.X, P1.X, H0.X, H1.X), weighted(P0.Y, P1.Y, H0.Y, H1.Y)};
}

void TSpline::Assign(const TSpline& source) {
    P0 = source.P0;
    P1 = source.P1;
    H0 = source.H0;
    H1 = source.H1;
    SegmentCount = source.SegmentCount;
    Flag1 = source.Flag1;
    Flag2 = source.Flag2;
}

void TSpline::LoadFromStream(TMassFileStream& stream) {
    Trace(TraceSpline + 0);
    stream.ReadSingle(P0.X);
    stream.ReadSingle(P0.Y);
    stream.ReadSingle(P1.X);
    stream.ReadSingle(P1.Y);
    stream.ReadSingle(H0.X);
    stream.ReadSingle(H0.Y);
    stream.ReadSingle(H1.X);
    stream.ReadSingle(H1.Y);
    stream.ReadSingle(Width1);
    stream.ReadSingle(Width2);
    stream.ReadInteger(SegmentCount);
    stream.ReadByte(Flag1);
    stream.ReadByte(Flag2);
    // Read rather than skipped, so that a record cut short in its reserved bytes fails the stream.
    std::array<uint8_t, 32> reserved{};
    stream.Read(reserved.data(), static_cast<int32_t>(reserved.size()));
}

void InitSplineRecord(TSpline& spline, float p0x, float p0y, float h0x, float h0y, float p1x, float p1y, float h1x,
                      float h1y) {
    spline.SetPoints({p0x, p0y}, {h0x, h0y}, {h1x, h1y}, {p1x, p1y});
}

namespace {

bool AllPresent(std::span<TSpline* const> splines) {
    if (splines.empty()) {
        return false;
    }
    for (const TSpline* spline : splines) {
        if (spline == nullptr) {
            return false;
        }
    }
    return true;
}

} // namespace

bool LinkSplineRing(std::span<TSpline* const> splines) {
    Trace(TraceSpline + 1);
    if (!AllPresent(splines)) {
        return false;
    }
    const size_t count = splines.size();
    for (size_t i = 0; i < count; ++i) {
        splines[i]->Previous = splines[(i + count - 1) % count];
        splines[i]->Next = splines[(i + 1) % count];
    }
    return true;
}

bool CopySplines(std::span<TSpline* const> source, std::span<TSpline*> target) {
    Trace(TraceSpline + 2);
    if (!AllPresent(source) || target.size() < source.size()) {
        return false;
    }
    for (size_t i = 0; i < source.size(); ++i) {
        if (target[i] == nullptr) {
            target[i] = new TSpline();
        }
        TSpline& to = *target[i];
        const TSpline& from = *source[i];
        to.P0 = from.P0;
        to.P1 = from.P1;
        to.H0 = from.H0;
        to.H1 = from.H1;
        to.Width1 = from.Width1;
        to.Width2 = from.Width2;
        to.SegmentCount = from.SegmentCount;
        to.Flag1 = from.Flag1;
        to.Flag2 = from.Flag2;
    }
    return true;
}

bool TranslateSplines(std::span<TSpline* const> splines, float dx, float dy) {
    Trace(TraceSpline + 3);
    if (!AllPresent(splines)) {
        return false;
    }
    for (TSpline* spline : splines) {
        spline->P0.X += dx;
        spline->P0.Y += dy;
        spline->P1.X += dx;
        spline->P1.Y += dy;
    }
    return true;
}

bool RotateSplines(std::span<TSpline* const> splines, float angle, float cx, float cy) {
    Trace(TraceSpline + 4);
    if (!AllPresent(splines)) {
        return false;
    }
    // The sine and cosine are 32-bit values; the turn itself is taken in double precision, as the game
    // computes, and rounded when stored.
    const double c = static_cast<double>(static_cast<float>(DetCos(static_cast<double>(angle))));
    const double s = static_cast<double>(static_cast<float>(DetSin(static_cast<double>(angle))));
    const double wcx = static_cast<double>(cx);
    const double wcy = static_cast<double>(cy);
    const auto turnPoint = [&](TMyPoint& p) {
        const double x = static_cast<double>(p.X - cx);
        const double y = static_cast<double>(p.Y - cy);
        p.X = static_cast<float>(wcx + c * x + s * y);
        p.Y = static_cast<float>(wcy - s * x + c * y);
    };
    const auto turnHandle = [&](TMyPoint& h) {
        const double x = static_cast<double>(h.X);
        const double y = static_cast<double>(h.Y);
        h.X = static_cast<float>(c * x + s * y);
        h.Y = static_cast<float>(-s * x + c * y);
    };
    for (TSpline* spline : splines) {
        turnPoint(spline->P0);
        turnPoint(spline->P1);
        turnHandle(spline->H0);
        turnHandle(spline->H1);
    }
    return true;
}

} // namespace wx
