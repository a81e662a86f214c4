/*
 * Exercises cubic curve segments whose handles are offsets from their end points: evaluation,
 * construction, loading, ring linking, copying and rigid moves. Curve values are compared with an
 * independent double-precision evaluation, and the loader is fed bytes from the datagen writer, so
 * neither is checked against itself. The operations that take a list of spline pointers report
 * refusal through a false result, which the tests provoke with empty lists, null entries or too
 * few targets. Each test builds its own splines, so no state passes between tests.
 */
#include "media/spline.h"

#include "core/mass_file_stream.h"
#include "datagen/mesh_writer.h"
#include "datagen/typed_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace wx {
namespace {

// The cubic Bezier through its four control points, by de Casteljau in double precision.
TMyPoint Casteljau(const TSpline& s, double t) {
    // The handles are relative, so the inner control points are P0 + H0 and P1 + H1. For the bent
    // spline below the X controls are 10, 50, 125 and 110.
    const std::array<double, 4> xs{s.P0.X, s.P0.X + s.H0.X, s.P1.X + s.H1.X, s.P1.X};
    const std::array<double, 4> ys{s.P0.Y, s.P0.Y + s.H0.Y, s.P1.Y + s.H1.Y, s.P1.Y};
    // The array is taken by value because the reduction overwrites it, leaving the caller's
    // control points intact.
    auto reduce = [t](std::array<double, 4> v) {
        for (int level = 3; level > 0; --level) {
            for (int i = 0; i < level; ++i) {
                // Working upwards in place is sound: v[i + 1] still holds the previous level's
                // value when v[i] is replaced. Each level needs one entry fewer, until v[0] is the
                // point on the curve.
                v[i] = v[i] + (v[i + 1] - v[i]) * t;
            }
        }
        return v[0];
    };
    return {static_cast<float>(reduce(xs)), static_cast<float>(reduce(ys))};
}

TEST(SplineTest, EvaluationFollowsTheBezierOfEndPointsAndHandles) {
    const TSpline straight(0.0f, 0.0f, 33.33f, 0.0f, 100.0f, 0.0f, -33.33f, 0.0f);
    const TSpline bent(10.0f, 20.0f, 40.0f, -30.0f, 110.0f, 60.0f, 15.0f, 45.0f);
    struct Case {
        const TSpline* Spline;
        float T;
    };
    // Parameters -0.5 and 1.5 lie outside the segment, so Evaluate must extend the same cubic
    // there and not clamp to the ends.
    const Case cases[] = {{&straight, 0.0f}, {&straight, 0.5f}, {&straight, 1.0f}, {&bent, 0.0f},  {&bent, 0.25f},
                          {&bent, 0.5f},     {&bent, 0.8f},     {&bent, 1.0f},     {&bent, -0.5f}, {&bent, 1.5f}};
    for (const Case& c : cases) {
        const TMyPoint got = c.Spline->Evaluate(c.T);
        const TMyPoint want = Casteljau(*c.Spline, static_cast<double>(c.T));
        EXPECT_NEAR(got.X, want.X, 1e-3) << "t = " << c.T;
        EXPECT_NEAR(got.Y, want.Y, 1e-3) << "t = " << c.T;
    }
    // The ends are met exactly, and the symmetric straight segment has its middle at the middle.
    EXPECT_EQ(bent.Evaluate(0.0f).X, 10.0f);
    EXPECT_EQ(bent.Evaluate(1.0f).Y, 60.0f);
    // The X controls are 0, 33.33, 66.67 and 100, so the middle is (0 + 3 * 33.33 + 3 * 66.67 +
    // 100) / 8 = 50.
    EXPECT_FLOAT_EQ(straight.Evaluate(0.5f).X, 50.0f);
    EXPECT_EQ(straight.Evaluate(0.5f).Y, 0.0f);
}

TEST(SplineTest, TheTwoConstructorsDifferInTheWidthsOnly) {
    const TSpline plain;
    EXPECT_EQ(plain.Width1, 0.0f);
    EXPECT_EQ(plain.Width2, 0.0f);
    EXPECT_EQ(plain.SegmentCount, 10);
    EXPECT_EQ(plain.Previous, nullptr);
    // Eight different values expose any swap in the argument order, which is P0, H0, P1, H1.
    const TSpline given(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f);
    EXPECT_EQ(given.Width1, 10.0f);
    EXPECT_EQ(given.Width2, 10.0f);
    EXPECT_EQ(given.SegmentCount, 10);
    EXPECT_EQ(given.H0.X, 3.0f);
    EXPECT_EQ(given.P1.Y, 6.0f);
    EXPECT_EQ(given.H1.Y, 8.0f);

    TSpline set;
    // InitSplineRecord must leave the widths alone, so a value that neither constructor sets has
    // to survive the call.
    set.Width1 = 4.0f;
    InitSplineRecord(set, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f);
    EXPECT_EQ(set.P0.X, 1.0f);
    EXPECT_EQ(set.H0.Y, 4.0f);
    EXPECT_EQ(set.P1.X, 5.0f);
    EXPECT_EQ(set.H1.X, 7.0f);
    EXPECT_EQ(set.Width1, 4.0f);
}

TEST(SplineTest, TheRecordReadsBackWhatTheWriterWroteAndIs78Bytes) {
    datagen::SplineRecord record;
    record.P0 = {1.5f, -2.5f};
    record.P1 = {100.0f, 200.0f};
    record.H0 = {3.0f, 4.0f};
    record.H1 = {-5.0f, -6.0f};
    record.Width1 = 7.0f;
    record.Width2 = 8.0f;
    record.SegmentCount = 23;
    record.Flag1 = 1;
    // 200 is above 127, so a read through a signed byte would show up as -56.
    record.Flag2 = 200;
    datagen::TypedWriter writer;
    datagen::WriteSpline(writer, record);
    // A marker behind the record: it reads back correctly only if the loader consumes exactly the
    // record's bytes.
    writer.Int32(0x5EC0DE);
    ASSERT_EQ(writer.Size(), datagen::SplineRecordBytes + 4);
    EXPECT_EQ(static_cast<int32_t>(datagen::SplineRecordBytes), SplineRecordSize);

    TMassFileStream stream("spline", writer.Take());
    TSpline spline;
    spline.LoadFromStream(stream);
    EXPECT_FALSE(stream.Failed());
    EXPECT_EQ(stream.Position(), SplineRecordSize);
    EXPECT_EQ(stream.ReadIntegerValue(), 0x5EC0DE);
    EXPECT_EQ(spline.P0.X, 1.5f);
    EXPECT_EQ(spline.P0.Y, -2.5f);
    EXPECT_EQ(spline.P1.Y, 200.0f);
    EXPECT_EQ(spline.H0.X, 3.0f);
    EXPECT_EQ(spline.H1.Y, -6.0f);
    EXPECT_EQ(spline.Width1, 7.0f);
    EXPECT_EQ(spline.Width2, 8.0f);
    EXPECT_EQ(spline.SegmentCount, 23);
    EXPECT_EQ(spline.Flag1, 1);
    EXPECT_EQ(spline.Flag2, 200);

    // A record cut short fails the stream.
    for (size_t cut = 0; cut < datagen::SplineRecordBytes; ++cut) {
        // Tries each length from 0 to one byte short of a full record, so a missing tail in any
        // field has to be noticed.
        datagen::TypedWriter whole;
        datagen::WriteSpline(whole, record);
        std::vector<uint8_t> bytes = whole.Take();
        bytes.resize(cut);
        TMassFileStream shortStream("cut", bytes);
        TSpline cutSpline;
        cutSpline.LoadFromStream(shortStream);
        EXPECT_TRUE(shortStream.Failed()) << cut;
    }
}

TEST(SplineTest, RingsLinkInArrayOrderAndWrap) {
    std::array<TSpline, 4> four;
    std::array<TSpline*, 4> ring{&four[0], &four[1], &four[2], &four[3]};
    ASSERT_TRUE(LinkSplineRing(ring));
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(four[i].Next, &four[(i + 1) % 4]);
        // Adding 3 modulo 4 steps back by one without going below zero: for i = 0 it gives 3, the
        // last spline.
        EXPECT_EQ(four[i].Previous, &four[(i + 3) % 4]);
    }

    TSpline only;
    TSpline* single[] = {&only};
    ASSERT_TRUE(LinkSplineRing(single));
    EXPECT_EQ(only.Next, &only);
    EXPECT_EQ(only.Previous, &only);

    EXPECT_FALSE(LinkSplineRing({}));
    TSpline* holey[] = {&only, nullptr};
    EXPECT_FALSE(LinkSplineRing(holey));
}

TEST(SplineTest, AssignKeepsTheWidthsAndCopySplinesCopiesThem) {
    TSpline source(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f);
    source.Width1 = 11.0f;
    source.Width2 = 12.0f;
    source.SegmentCount = 4;
    source.Flag1 = 1;
    source.Flag2 = 2;
    // A non-null link in the source makes a copied link visible, since the targets start with
    // null.
    source.Next = &source;

    TSpline assigned;
    assigned.Width1 = 99.0f;
    assigned.Assign(source);
    EXPECT_EQ(assigned.Width1, 99.0f);
    // Width2 keeps the default constructor's 0 although the source holds 12.
    EXPECT_EQ(assigned.Width2, 0.0f);
    EXPECT_EQ(assigned.P1.X, 5.0f);
    EXPECT_EQ(assigned.H1.Y, 8.0f);
    EXPECT_EQ(assigned.SegmentCount, 4);
    EXPECT_EQ(assigned.Flag2, 2);
    EXPECT_EQ(assigned.Next, nullptr);

    // A missing target is created; links are not copied.
    TSpline existing;
    TSpline* sources[] = {&source, &source};
    std::array<TSpline*, 2> targets{&existing, nullptr};
    ASSERT_TRUE(CopySplines(sources, targets));
    // The caller owns a spline that CopySplines creates, so it is wrapped at once and released
    // even if a later assertion ends the test.
    std::unique_ptr<TSpline> created(targets[1]);
    ASSERT_NE(created, nullptr);
    for (const TSpline* copy : {&existing, created.get()}) {
        EXPECT_EQ(copy->Width1, 11.0f);
        EXPECT_EQ(copy->Width2, 12.0f);
        EXPECT_EQ(copy->H0.X, 3.0f);
        EXPECT_EQ(copy->SegmentCount, 4);
        EXPECT_EQ(copy->Flag1, 1);
        EXPECT_EQ(copy->Next, nullptr);
    }

    // Two sources do not fit one target slot, so the call is refused.
    std::array<TSpline*, 1> tooFew{&existing};
    EXPECT_FALSE(CopySplines(sources, tooFew));
    EXPECT_FALSE(CopySplines({}, targets));
}

TEST(SplineTest, TranslateMovesEndPointsAndRotateTurnsHandlesToo) {
    TSpline spline(1.0f, 0.0f, 1.0f, 0.0f, 3.0f, 2.0f, 0.0f, 2.0f);
    TSpline* ring[] = {&spline};

    ASSERT_TRUE(TranslateSplines(ring, 10.0f, -5.0f));
    EXPECT_EQ(spline.P0.X, 11.0f);
    EXPECT_EQ(spline.P0.Y, -5.0f);
    EXPECT_EQ(spline.P1.X, 13.0f);
    EXPECT_EQ(spline.H0.X, 1.0f) << "handles are relative";
    // Moves the spline back to its starting place, because the rotation results below are worked
    // out from the original coordinates.
    ASSERT_TRUE(TranslateSplines(ring, -10.0f, 5.0f));

    // A quarter turn about (0, 0) maps (1, 0) to (0, -1), for points and handles alike.
    ASSERT_TRUE(RotateSplines(ring, 1.5707963267948966f, 0.0f, 0.0f));
    EXPECT_NEAR(spline.P0.X, 0.0f, 1e-6);
    EXPECT_NEAR(spline.P0.Y, -1.0f, 1e-6);
    EXPECT_NEAR(spline.H0.X, 0.0f, 1e-6);
    EXPECT_NEAR(spline.H0.Y, -1.0f, 1e-6);
    // The turn maps (x, y) to (y, -x), so P1 goes from (3, 2) to (2, -3) and H1 from (0, 2) to (2,
    // 0).
    EXPECT_NEAR(spline.P1.X, 2.0f, 1e-5);
    EXPECT_NEAR(spline.P1.Y, -3.0f, 1e-5);
    EXPECT_NEAR(spline.H1.X, 2.0f, 1e-6);
    EXPECT_NEAR(spline.H1.Y, 0.0f, 1e-6);

    // About another centre the end points turn around it, the handles as before.
    TSpline off(5.0f, 4.0f, 1.0f, 0.0f, 5.0f, 4.0f, 0.0f, 0.0f);
    TSpline* offRing[] = {&off};
    ASSERT_TRUE(RotateSplines(offRing, 3.14159265358979f, 4.0f, 4.0f));
    // P0 lies at offset (1, 0) from the centre (4, 4), and the half turn makes that (-1, 0),
    // giving (3, 4). The handle turns without the centre; applying it there would give (7, 8) in
    // place of (-1, 0).
    EXPECT_NEAR(off.P0.X, 3.0f, 1e-5);
    EXPECT_NEAR(off.P0.Y, 4.0f, 1e-5);
    EXPECT_NEAR(off.H0.X, -1.0f, 1e-6);

    EXPECT_FALSE(TranslateSplines({}, 1.0f, 1.0f));
    EXPECT_FALSE(RotateSplines({}, 1.0f, 0.0f, 0.0f));
}

} // namespace
} // namespace wx
