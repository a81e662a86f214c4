/*
 * Loads written spline animation sections into a TSplineAnimMan and then steps it, checking both
 * the reading and the playing. Frame, Swaying and WithOwnPaths build the records, Bytes writes
 * them, and Load reads them into an AnimLevel, attaching each animation to a spline object by
 * index. The playing tests mostly call ResetAll first and then Update with a time step and a
 * parity that selects which animations deform their objects. Periods and random frames come from a
 * shared generator, so the seed set by AnimLevel decides their results.
 */
#include "world/spline_anim.h"

#include "core/declars.h"
#include "core/mass_file_stream.h"
#include "datagen/spline_anim_writer.h"
#include "datagen/spline_obj_writer.h"
#include "datagen/typed_writer.h"
#include "media/frm_anim.h"
#include "media/level_media.h"
#include "media/lights.h"
#include "media/materials.h"
#include "world/spline_obj.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

using datagen::SplineAnimFrameRecord;
using datagen::SplineAnimRecord;
using datagen::SplineAnimsRecord;

// The base class holds pointers to this object's own members, and two of the members are given its
// address. It must therefore stay where it was built: a copy would still point into the first one.
struct TTestLevel final : TLevelMedia {
    TTestLevel() {
        Materials = &MaterialMan;
        Lights = &LightList;
        FrameAnims = &Animations;
    }
    TMaterialMan MaterialMan;
    TLights LightList{this};
    TFrmAnimMan Animations{this};
};

// Three spline objects with a mesh each, and the level's animation manager.
struct AnimLevel {
    AnimLevel() {
        for (int32_t i = 0; i < 3; ++i) {
            Objects.push_back(std::make_unique<TSplineObj>(&Level));
            Objects.back()->AddMesh();
        }
        // The generator is shared, so building another AnimLevel restarts its sequence. The repeat
        // check in the random order test relies on this.
        CurrentRandom().RandSeed = 100;
    }
    // Declared first so that it outlives the objects, which are created with its address.
    TTestLevel Level;
    std::vector<std::unique_ptr<TSplineObj>> Objects;
    TSplineAnimMan Anims;
};

// The straight ring of a rectangle at (x, y), with paths that differ from the automatic ones.
SplineAnimFrameRecord Frame(float x, float y) {
    SplineAnimFrameRecord frame;
    frame.Shape = datagen::RectSplineRing(x, y, x + 100.0f, y + 50.0f);
    for (size_t j = 0; j < 4; ++j) {
        frame.Shape[j].Width1 = 3.0f + static_cast<float>(j);
        frame.Shape[j].SegmentCount = 7;
        // Paths begin one unit right of the frame's x and have handles that no straight path would
        // get, so a test can tell stored paths from rebuilt ones by a single coordinate.
        frame.Paths[j].P0 = {x + 1.0f, static_cast<float>(j)};
        frame.Paths[j].P1 = {x + 2.0f, static_cast<float>(j)};
        frame.Paths[j].H0 = {5.0f, 6.0f};
        frame.Paths[j].H1 = {-7.0f, -8.0f};
    }
    return frame;
}

// A fixed period of 400 with linear timing and frames in sequence, at x 0, 40 and 80. The range of
// 0 leaves nothing to chance, so tests can work out frame and position for a given step.
SplineAnimRecord Swaying(int32_t objectIndex) {
    SplineAnimRecord record;
    record.ObjectIndex = objectIndex;
    record.MinimumPeriod = 400;
    record.PeriodRange = 0;
    record.Timing = 1;
    record.Order = 0;
    record.Name = "sway";
    record.Frames = {Frame(0.0f, 0.0f), Frame(40.0f, 10.0f), Frame(80.0f, -10.0f)};
    return record;
}

// The contrasting case: paths stored in the record, random order, paused at the start and only two
// frames.
SplineAnimRecord WithOwnPaths(int32_t objectIndex) {
    SplineAnimRecord record = Swaying(objectIndex);
    record.Marker = datagen::SplineAnimStoredPathsMarker;
    record.OwnPaths = true;
    record.StartPaused = true;
    record.Timing = 0;
    record.Order = 1;
    record.Name = "gate";
    record.Frames.resize(2);
    return record;
}

std::vector<uint8_t> Bytes(const SplineAnimsRecord& section) {
    datagen::TypedWriter writer;
    datagen::WriteSplineAnims(writer, section);
    return writer.Take();
}

// For tests that need only the result. The round trip makes its own stream because it also checks
// the position afterwards.
bool Load(AnimLevel& level, std::vector<uint8_t> bytes) {
    TMassFileStream stream("level.map", std::move(bytes));
    return level.Anims.LoadFromStream(stream, level.Objects);
}

TEST(SplineAnimRecordTest, ASectionRoundTripKeepsEveryValueAndAttachesTheNamedObjects) {
    AnimLevel level;
    // The third animation names object 1 again and the fourth names index 3 in a list of three.
    // Both must load as animations and stay without an object.
    const SplineAnimsRecord section{{Swaying(1), WithOwnPaths(2), Swaying(1), Swaying(3)}};
    TMassFileStream stream("level.map", Bytes(section));
    ASSERT_TRUE(level.Anims.LoadFromStream(stream, level.Objects));
    EXPECT_EQ(stream.Position(), stream.Size());
    ASSERT_EQ(level.Anims.Count(), 4);

    const TSplineAnim& sway = *level.Anims.Anims[0];
    EXPECT_EQ(sway.Index, 0);
    EXPECT_EQ(sway.MinimumPeriod, 400);
    EXPECT_EQ(sway.PeriodRange, 0);
    EXPECT_EQ(sway.Timing, 1);
    EXPECT_EQ(sway.Order, 0);
    EXPECT_FALSE(sway.StartPaused);
    EXPECT_EQ(sway.Name, "sway");
    ASSERT_EQ(sway.FrameCount(), 3);
    ASSERT_EQ(sway.LoadedFrames.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const SplineAnimFrameRecord expected = section.Anims[0].Frames[i];
        for (size_t j = 0; j < 4; ++j) {
            const TSpline& spline = sway.Frames[i].Shape[j];
            EXPECT_EQ(spline.P0.X, expected.Shape[j].P0.X);
            EXPECT_EQ(spline.P0.Y, expected.Shape[j].P0.Y);
            EXPECT_EQ(spline.P1.X, expected.Shape[j].P1.X);
            EXPECT_EQ(spline.H0.X, expected.Shape[j].H0.X);
            EXPECT_EQ(spline.H1.Y, expected.Shape[j].H1.Y);
            EXPECT_EQ(spline.Width1, expected.Shape[j].Width1);
            EXPECT_EQ(spline.SegmentCount, 7);
            EXPECT_EQ(sway.LoadedFrames[i].Shape[j].P0.X, expected.Shape[j].P0.X);
        }
        EXPECT_EQ(sway.Frames[i].Shape[0].Next, &sway.Frames[i].Shape[1]) << "each key frame is a ring";
        EXPECT_EQ(sway.Frames[i].Shape[3].Next, &sway.Frames[i].Shape[0]);
    }
    // Without stored paths the paths run straight from each corner to the same corner of the next frame.
    const TSpline& path = sway.Frames[2].Paths[1];
    // Frame 2 is the last, so its paths lead back to frame 0. From x 80 to 0 and y -10 to 0, a
    // straight run has handles of a third of the way: H0.X is -80 / 3, and H1 points backwards, so
    // H1.Y is -10 / 3.
    EXPECT_EQ(path.P0.X, sway.Frames[2].Shape[1].P0.X);
    EXPECT_EQ(path.P1.X, sway.Frames[0].Shape[1].P0.X);
    EXPECT_FLOAT_EQ(path.H0.X, (path.P1.X - path.P0.X) / 3.0f);
    EXPECT_FLOAT_EQ(path.H1.Y, -(path.P1.Y - path.P0.Y) / 3.0f);

    const TSplineAnim& gate = *level.Anims.Anims[1];
    EXPECT_TRUE(gate.StartPaused);
    EXPECT_TRUE(gate.OwnPaths);
    EXPECT_EQ(gate.Order, 1);
    ASSERT_EQ(gate.FrameCount(), 2);
    // The second frame stands at x 40 and Frame starts its paths at x + 1; a rebuilt path would
    // start on the corner instead.
    EXPECT_EQ(gate.Frames[1].Paths[2].P0.X, 41.0f) << "stored paths are kept";
    EXPECT_EQ(gate.Frames[1].Paths[2].H1.Y, -8.0f);

    EXPECT_EQ(level.Objects[1]->SplineAnim, &sway);
    // An attached object stops being solid. Object 0 has no animation and is checked below as
    // still solid.
    EXPECT_FALSE(level.Objects[1]->Solid);
    EXPECT_EQ(level.Objects[2]->SplineAnim, &gate);
    EXPECT_EQ(level.Anims.Anims[2]->Object, nullptr) << "an object keeps its first animation";
    EXPECT_EQ(level.Anims.Anims[3]->Object, nullptr) << "an index past the list attaches nothing";
    EXPECT_TRUE(level.Objects[0]->Solid);
}

TEST(SplineAnimRecordTest, StoredPathsWithoutOwnPathsAreRebuiltStraight) {
    AnimLevel level;
    SplineAnimRecord record = WithOwnPaths(0);
    // The marker stays, so the paths are still in the data and have to be read past, but the flag
    // says not to use them. The stored start at x + 1 must give way to the frame's corner.
    record.OwnPaths = false;
    ASSERT_TRUE(Load(level, Bytes({{record}})));
    const TSplineAnim& anim = *level.Anims.Anims[0];
    const TSpline& path = anim.Frames[0].Paths[0];
    EXPECT_EQ(path.P0.X, anim.Frames[0].Shape[0].P0.X);
    EXPECT_EQ(path.P1.X, anim.Frames[1].Shape[0].P0.X);
    EXPECT_FLOAT_EQ(path.H0.X, (path.P1.X - path.P0.X) / 3.0f);
}

// Unlike a quest section, a damaged animation section keeps what was read before the damage: the
// load reports failure, yet an animation that was complete stays in the list and stays attached.
TEST(SplineAnimRecordTest, EveryTruncationFailsKeepingOnlyTheAnimationsReadWhole) {
    const SplineAnimsRecord section{{Swaying(0), WithOwnPaths(1)}};
    const std::vector<uint8_t> bytes = Bytes(section);
    datagen::TypedWriter first;
    // Writes the first animation alone just to measure it. The section header has the same size
    // for one animation as for two.
    datagen::WriteSplineAnims(first, {{Swaying(0)}});
    // The first animation ends where the one-animation section ends.
    const size_t firstEnds = first.Size();
    for (size_t length = 0; length < bytes.size(); ++length) {
        AnimLevel level;
        EXPECT_FALSE(Load(level, std::vector<uint8_t>(bytes.begin(), bytes.begin() + length))) << length;
        const int32_t kept = length >= firstEnds ? 1 : 0;
        // Below 20 bytes even the section header is incomplete, so no animation can have been
        // started.
        if (length < 20) {
            EXPECT_EQ(level.Anims.Count(), 0) << length;
        } else {
            EXPECT_LE(level.Anims.Count(), kept) << length;
        }
        // The second animation is never whole in this loop, so its object must remain untouched at
        // every length.
        EXPECT_EQ(level.Objects[1]->SplineAnim, nullptr) << length;
        EXPECT_TRUE(level.Objects[1]->Solid) << length;
        // Ties the two results together: object 0 has lost its solidity exactly when the first
        // animation was kept.
        EXPECT_EQ(level.Objects[0]->Solid, level.Anims.Count() == 0) << length;
    }
}

TEST(SplineAnimRecordTest, CountsThatCannotFitTheDataAreRefusedBeforeAnythingIsMade) {
    struct Case {
        const char* What;
        size_t Offset;
        int32_t Value;
    };
    // Offsets: the animation count, and the frame count of the only animation (after the section header,
    // five Int32, three bytes, the name "sway" and 25 reserved bytes).
    const size_t frameCountAt = 20 + 20 + 3 + 4 + 4 + 25;
    // The frame count is at byte 76, where the two fours are the length of the name and its four
    // letters. The record holds three frames, so 4 is the smallest count that asks for more than
    // is there.
    const Case cases[] = {
        {"an animation count far beyond the data", 0, 0x7FFFFFFF},
        {"a frame count far beyond the data", frameCountAt, 0x7FFFFFFF},
        {"a frame count one too many", frameCountAt, 4},
        {"a negative frame count", frameCountAt, -1},
    };
    for (const Case& c : cases) {
        datagen::TypedWriter writer;
        datagen::WriteSplineAnims(writer, {{Swaying(0)}});
        ASSERT_TRUE(writer.PatchInt32(c.Offset, c.Value)) << c.What;
        AnimLevel level;
        EXPECT_FALSE(Load(level, writer.Take())) << c.What;
        EXPECT_EQ(level.Anims.Count(), 0) << c.What;
        EXPECT_TRUE(level.Objects[0]->Solid) << c.What;
    }

    AnimLevel level;
    datagen::TypedWriter writer;
    datagen::WriteSplineAnims(writer, {});
    // A negative animation count is treated differently from a negative frame count: it loads as
    // an empty section and reports success.
    ASSERT_TRUE(writer.PatchInt32(0, -3));
    EXPECT_TRUE(Load(level, writer.Take())) << "a negative animation count reads no animation";
    EXPECT_EQ(level.Anims.Count(), 0);
}

TEST(SplineAnimTest, InSequenceEveryPeriodMovesToTheNextFrameAndWrapsAround) {
    AnimLevel level;
    ASSERT_TRUE(Load(level, Bytes({{Swaying(0)}})));
    TSplineAnim& anim = *level.Anims.Anims[0];
    level.Anims.ResetAll();
    EXPECT_EQ(anim.Period, 400);

    struct Expect {
        int32_t Steps, Current, Next;
    };
    // A frame changes only once the time exceeds the period. After 40 steps of 10 the time is
    // exactly 400 and frame 0 still holds; step 41 makes it 410, which moves to frame 1 and leaves
    // 10. From there 40 steps are enough for each further change.
    const Expect expected[] = {{40, 0, 1}, {1, 1, 2}, {40, 2, 0}, {40, 0, 1}};
    for (const Expect& e : expected) {
        for (int32_t i = 0; i < e.Steps; ++i) {
            // The parity alternates as in play, but it does not slow the clock: every call adds
            // its full 10.
            level.Anims.Update(10, static_cast<uint8_t>(i & 1));
        }
        EXPECT_EQ(anim.CurrentFrame, e.Current);
        EXPECT_EQ(anim.NextFrame, e.Next);
    }
    EXPECT_EQ(anim.Time, 10) << "the time past the period carries over";
}

TEST(SplineAnimTest, RandomOrderNeverRepeatsAFrameAndOneFrameStaysPut) {
    AnimLevel level;
    SplineAnimRecord random = WithOwnPaths(0);
    random.StartPaused = false;
    random.PeriodRange = 100;
    SplineAnimRecord single = Swaying(1);
    // With a single frame there is no other frame to move to, so the next frame has to become
    // frame 0 itself.
    single.Frames.resize(1);
    ASSERT_TRUE(Load(level, Bytes({{random, single}})));
    level.Anims.ResetAll();
    TSplineAnim& two = *level.Anims.Anims[0];
    TSplineAnim& one = *level.Anims.Anims[1];
    std::vector<int32_t> periods;
    for (int32_t step = 0; step < 2000; ++step) {
        const int32_t before = two.CurrentFrame;
        level.Anims.Update(10, static_cast<uint8_t>(step & 1));
        ASSERT_NE(two.CurrentFrame, two.NextFrame) << step;
        // With two frames and no repeats every advance changes the current frame, so this catches
        // each newly drawn period.
        if (two.CurrentFrame != before) {
            periods.push_back(two.Period);
        }
        ASSERT_EQ(one.CurrentFrame, 0);
        // The first period is 400 and ends on the 41st update, so by step 50 it is certainly over.
        if (step > 50) {
            ASSERT_EQ(one.NextFrame, 0) << "once its first period is over";
        }
    }
    ASSERT_GT(periods.size(), 10u);
    for (int32_t period : periods) {
        // A range of 100 adds 0 to 99 to the minimum, so 500 itself is never reached.
        EXPECT_GE(period, 400);
        EXPECT_LT(period, 500);
    }

    // The same seed gives the same periods.
    AnimLevel again;
    // Building the second level has put the seed back to 100, and the same records draw in the
    // same order, so the periods must match one for one.
    ASSERT_TRUE(Load(again, Bytes({{random, single}})));
    again.Anims.ResetAll();
    std::vector<int32_t> repeated;
    for (int32_t step = 0; step < 2000; ++step) {
        const int32_t before = again.Anims.Anims[0]->CurrentFrame;
        again.Anims.Update(10, static_cast<uint8_t>(step & 1));
        if (again.Anims.Anims[0]->CurrentFrame != before) {
            repeated.push_back(again.Anims.Anims[0]->Period);
        }
    }
    EXPECT_EQ(repeated, periods);
}

TEST(SplineAnimTest, ANegativePeriodRangeDrawsFromZeroAndTheGeneratorMovesOnAsForAnyRange) {
    // The same animation with a range of 0 and of -5: every period is the minimum, and the draws leave the
    // generator where a range-0 draw leaves it.
    uint32_t seedAfter[2] = {0, 0};
    const int32_t ranges[2] = {0, -5};
    for (int32_t i = 0; i < 2; ++i) {
        AnimLevel level;
        SplineAnimRecord record = Swaying(0);
        record.PeriodRange = ranges[i];
        ASSERT_TRUE(Load(level, Bytes({{record}})));
        TSplineAnim& anim = *level.Anims.Anims[0];
        level.Anims.ResetAll();
        // Seeded after loading and resetting, so the two runs are compared only by what the
        // updates draw. In 200 steps of 10 the 400 period ends four times, which gives four
        // changes to draw for.
        CurrentRandom().RandSeed = 7;
        for (int32_t step = 0; step < 200; ++step) {
            level.Anims.Update(10, static_cast<uint8_t>(step & 1));
            ASSERT_EQ(anim.Period, anim.MinimumPeriod) << "range " << ranges[i] << ", step " << step;
        }
        seedAfter[i] = CurrentRandom().RandSeed;
    }
    EXPECT_EQ(seedAfter[1], seedAfter[0]);
}

TEST(SplineAnimTest, EvenAndOddAnimationsDeformTheirObjectsOnAlternateSteps) {
    AnimLevel level;
    ASSERT_TRUE(Load(level, Bytes({{Swaying(0), Swaying(1)}})));
    level.Anims.ResetAll();
    TSplineAnim& even = *level.Anims.Anims[0];
    TSplineAnim& odd = *level.Anims.Anims[1];
    const float evenBefore = even.Shape[0].P0.X;
    const float oddBefore = odd.Shape[0].P0.X;

    // Both clocks run to 100, but only the animation at index 0 may reshape its object.
    level.Anims.Update(100, 0);
    EXPECT_NE(even.Shape[0].P0.X, evenBefore) << "even indexes deform on parity 0";
    EXPECT_EQ(odd.Shape[0].P0.X, oddBefore);

    level.Anims.Update(100, 1);
    EXPECT_NE(odd.Shape[0].P0.X, oddBefore) << "odd indexes deform on parity 1";
    // Linear timing: a quarter of the way from frame 0 (x 0) to frame 1 (x 40) after 100 of 400 ms.
    EXPECT_FLOAT_EQ(even.Shape[0].P0.X, 10.0f);
}

TEST(SplineAnimTest, AResetStartsFromTheMinimumPeriodWithTheFramesAsRead) {
    AnimLevel level;
    SplineAnimRecord record = WithOwnPaths(0);
    // A wide range makes it likely that the period in use before the reset differs from the
    // minimum, so that returning to 400 means something.
    record.PeriodRange = 1000;
    ASSERT_TRUE(Load(level, Bytes({{record}})));
    TSplineAnim& anim = *level.Anims.Anims[0];
    // The record starts paused, and without this the updates would leave nothing for the reset to
    // undo.
    anim.Unpause();
    for (int32_t step = 0; step < 500; ++step) {
        level.Anims.Update(10, 0);
    }
    // The second flag marks the move as temporary. Frame 0 goes from x 0 to 25 until the next
    // reset puts it back; the same call with false further down survives a reset.
    anim.TranslateFrames(false, true, 25.0f, 0.0f);
    ASSERT_EQ(anim.Frames[0].Shape[0].P0.X, 25.0f);
    const uint32_t seed = CurrentRandom().RandSeed;

    level.Anims.ResetAll();

    EXPECT_EQ(CurrentRandom().RandSeed, seed) << "a reset draws nothing";
    EXPECT_EQ(anim.Time, 0);
    EXPECT_EQ(anim.Period, 400);
    EXPECT_EQ(anim.CurrentFrame, 0);
    EXPECT_EQ(anim.NextFrame, 1);
    EXPECT_TRUE(anim.Paused);
    EXPECT_EQ(anim.Frames[0].Shape[0].P0.X, 0.0f) << "a temporary move is undone";

    anim.TranslateFrames(false, false, 5.0f, 0.0f);
    level.Anims.ResetAll();
    EXPECT_EQ(anim.Frames[0].Shape[0].P0.X, 5.0f) << "a lasting move is kept";
}

// A step of 10 is past a period of 0 at once, so zero has to be handled as standing still. The
// time must not build up either.
TEST(SplineAnimTest, APeriodOfZeroNeverAdvances) {
    AnimLevel level;
    SplineAnimRecord record = Swaying(0);
    record.MinimumPeriod = 0;
    ASSERT_TRUE(Load(level, Bytes({{record}})));
    level.Anims.ResetAll();
    TSplineAnim& anim = *level.Anims.Anims[0];
    for (int32_t step = 0; step < 10; ++step) {
        level.Anims.Update(10, 0);
    }
    EXPECT_EQ(anim.Time, 0);
    EXPECT_EQ(anim.CurrentFrame, 0);
}

TEST(SplineAnimTest, QuestsUnpauseTheAnimationsOfTheirExactName) {
    AnimLevel level;
    SplineAnimRecord gate = WithOwnPaths(0);
    SplineAnimRecord other = WithOwnPaths(1);
    // Differs only in the case of one letter, which is enough for the quest's name not to match.
    // Both animations start paused, so the one left alone stays that way.
    other.Name = "Gate";
    ASSERT_TRUE(Load(level, Bytes({{gate, other}})));
    level.Anims.ResetAll();
    level.Anims.StartQuestAnims("gate");
    EXPECT_FALSE(level.Anims.Anims[0]->Paused);
    EXPECT_TRUE(level.Anims.Anims[1]->Paused);
}

TEST(SplineAnimTest, AnObjectIsSolidAgainOnceItsAnimationGoesAndAGoneObjectIsForgotten) {
    AnimLevel level;
    ASSERT_TRUE(Load(level, Bytes({{Swaying(0), Swaying(1)}})));
    TSplineAnim* first = level.Anims.Anims[0].get();
    TSplineAnim* second = level.Anims.Anims[1].get();

    EXPECT_TRUE(level.Anims.DeleteAnim(first));
    // The animation is no longer in the list, so a second request finds nothing and says so.
    EXPECT_FALSE(level.Anims.DeleteAnim(first));
    EXPECT_EQ(level.Objects[0]->SplineAnim, nullptr);
    EXPECT_TRUE(level.Objects[0]->Solid);

    // Destroying an object must clear the link from its animation. The update and reset that
    // follow have no expectations of their own; they run the remaining animation with no object to
    // deform.
    level.Objects[1].reset();
    EXPECT_EQ(second->Object, nullptr);
    level.Anims.Update(10, 1);
    level.Anims.ResetAll();
}

} // namespace
} // namespace wx
