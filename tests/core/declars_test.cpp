/*
 * Pins down exact results of the random draws, easing, tweens, colours, number and hex texts,
 * wobble points, point arrays and strided copies. Tests built on RandomTest draw through their own
 * state and compare with ReferenceGenerator, a separate calculation of the same sequence; an equal
 * seed afterwards shows that no draw was added, lost or skipped. Most other tests run a table of
 * cases and print the failing input. EaseTable and the trace settings are shared by the whole
 * program, so tests that need them fill or restore them themselves.
 */
#include "core/declars.h"

#include "core/global_sys.h"
#include "core/trace.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <vector>

namespace wx {
namespace {

// The generator as the game defines it, in 64-bit arithmetic: seed := seed × 134775813 + 1 modulo 2^32.
struct ReferenceGenerator {
    // Kept below 2^32 by the mask in Next, so the 64-bit product there cannot overflow.
    uint64_t Seed;

    uint32_t Next() {
        // From 100 the product plus 1 is 13477581301; less 3 × 2^32 that leaves 592679413, the
        // first seed the tests expect.
        Seed = (Seed * 134775813u + 1u) & 0xFFFFFFFFu;
        return static_cast<uint32_t>(Seed);
    }
    // Takes the upper half of a 64-bit product, which scales the draw to 0 .. n - 1. The seed
    // 592679413 with n = 1000 gives 137. With n = 0 the result is 0, but the seed still moves on.
    int32_t Below(uint32_t n) { return static_cast<int32_t>((static_cast<uint64_t>(Next()) * n) >> 32); }
    double Fraction() { return static_cast<double>(Next()) / 4294967296.0; }
};

// Each test draws from a state of its own, so the order the tests run in does not matter.
class RandomTest : public testing::Test {
protected:
    // Declared before Scope, so the state exists before it is made current and is destroyed only
    // after the scope has ended.
    TRandomState State;
    TRandomScope Scope{State};
};

TEST_F(RandomTest, GeneratorFromSeed100GivesTheKnownDraws) {
    State.RandSeed = 100;
    EXPECT_EQ(Random(1000), 137);
    EXPECT_EQ(State.RandSeed, 592679413u);
    EXPECT_EQ(Random(1000), 998);
    EXPECT_EQ(State.RandSeed, 4287376842u);
    // Without an argument the draw is a fraction of 2^32, compared exactly since the division by a
    // power of two loses nothing.
    EXPECT_EQ(Random(), 61410547.0 / 4294967296.0);
    EXPECT_EQ(Random(0), 0);

    State.RandSeed = 100;
    ReferenceGenerator reference{100};
    // Whole-number and fraction draws alternate on one seed, so a draw of either kind that moved
    // the seed by other than one step would upset the ones after it.
    for (uint32_t n : {1u, 2u, 7u, 255u, 1000u, 65536u, 0x7FFFFFFFu}) {
        const int32_t expected = reference.Below(n);
        EXPECT_EQ(Random(static_cast<int32_t>(n)), expected) << "n = " << n;
        const double expectedFraction = reference.Fraction();
        EXPECT_EQ(Random(), expectedFraction);
    }
}

TEST_F(RandomTest, ANegativeRangeDrawsAsItsUnsignedValue) {
    State.RandSeed = 100;
    ReferenceGenerator reference{100};
    // The range -1 is read as 2^32 - 1, so the first draw from seed 100 is 592679412, one less
    // than the seed itself.
    const int32_t expected = reference.Below(0xFFFFFFFFu);
    EXPECT_EQ(Random(-1), expected);
}

TEST_F(RandomTest, ResetFillsTheTableWithFloatDrawsFromSeed100) {
    // A seed and a position that the reset must overwrite; if it carried on from either, the
    // entries or the final position would differ.
    State.RandSeed = 7;
    State.TablePosition = 500;
    ResetRandomTable();

    // The first entries, worked out by hand: 592679413 / 2^32 and so on, rounded to Singles.
    EXPECT_EQ(State.Table[0], 0x1.1a9c9p-3f);
    EXPECT_EQ(State.Table[1], 0x1.ff185cp-1f);
    EXPECT_EQ(State.Table[2], 0x1.d4867ap-7f);
    EXPECT_EQ(State.TablePosition, 0);

    ReferenceGenerator reference{100};
    for (size_t i = 0; i < State.Table.size(); ++i) {
        // The division is done in double and rounded to float once, as the table entries must be;
        // working in float throughout could round differently.
        const float expected = static_cast<float>(reference.Fraction());
        ASSERT_EQ(State.Table[i], expected) << "entry " << i;
    }
    // Filling the table costs one draw for each entry and nothing more.
    EXPECT_EQ(State.RandSeed, reference.Seed);
}

TEST_F(RandomTest, TableIsReadRoundRobinAndWrapsAfterEntry1000) {
    ResetRandomTable();
    for (size_t i = 0; i < State.Table.size(); ++i) {
        ASSERT_EQ(NextRandom(), State.Table[i]) << "entry " << i;
    }
    // The position goes back to 0 right after the last entry is read, not at the next read.
    EXPECT_EQ(State.TablePosition, 0);
    EXPECT_EQ(NextRandom(), State.Table[0]);
    EXPECT_EQ(State.TablePosition, 1);
}

TEST_F(RandomTest, TableReadFromADamagedPositionStartsAtTheFirstEntry) {
    ResetRandomTable();
    // One position below the table, the first one past its end, and one far beyond. Each reads
    // entry 0 and leaves a valid position of 1 behind.
    for (int32_t position : {-1, RandomTableSize, INT_MAX}) {
        State.TablePosition = position;
        EXPECT_EQ(NextRandom(), State.Table[0]) << "position " << position;
        EXPECT_EQ(State.TablePosition, 1);
    }
}

TEST_F(RandomTest, RandomIntScalesTheEntryAndKeepsAnEntryOfOneBelowN) {
    struct Case {
        float Entry;
        int32_t N;
        int32_t Expected;
    };
    // The product is truncated towards zero: 0.25 × 255 = 63.75 gives 63, and 0.5 × -10 gives -5.
    // An entry of exactly 1, which a fraction just below 1 can become when rounded to float,
    // counts as 0.9: 10 gives 9, 255 gives 229 (from 229.5) and 1000000 gives 900000.
    const Case cases[] = {
        {0.0f, 10, 0},    {0.5f, 10, 5},   {0x1.fffffep-1f, 10, 9}, {1.0f, 10, 9}, {1.0f, 255, 229},
        {0.25f, 255, 63}, {0.5f, -10, -5}, {1.0f, 1000000, 900000}, {0.75f, 0, 0}, {0.999f, 1000, 999},
    };
    for (const Case& c : cases) {
        State.Table[0] = c.Entry;
        State.TablePosition = 0;
        EXPECT_EQ(RandomInt(c.N), c.Expected) << "entry " << c.Entry << ", n " << c.N;
        EXPECT_EQ(State.TablePosition, 1);
    }
}

TEST(RandomStates, TwoStatesDrawIndependentlyAndTheScopeRestoresThePrevious) {
    // The state that is current outside any scope; its address and seed are compared at the end to
    // show that the nested scopes left it alone.
    TRandomState& outer = CurrentRandom();
    const uint32_t outerSeed = outer.RandSeed;
    TRandomState first;
    TRandomState second;
    std::vector<float> firstDraws;
    {
        TRandomScope firstScope(first);
        ResetRandomTable();
        firstDraws = {NextRandom(), NextRandom(), NextRandom()};
        {
            TRandomScope secondScope(second);
            EXPECT_EQ(&CurrentRandom(), &second);
            ResetRandomTable();
            // The second state starts from its own first entry although the first has moved on.
            EXPECT_EQ(NextRandom(), firstDraws[0]);
            // Moves only the second seed one step past its table fill, which the last comparison
            // of the test relies on.
            Random(100);
        }
        EXPECT_EQ(&CurrentRandom(), &first);
        // Three reads were made before the inner scope, and the read inside it did not count here.
        EXPECT_EQ(first.TablePosition, 3);
    }
    EXPECT_EQ(&CurrentRandom(), &outer);
    EXPECT_EQ(outer.RandSeed, outerSeed);
    EXPECT_EQ(second.TablePosition, 1);

    ReferenceGenerator reference{100};
    // Steps the reference through one table fill. The first state must stand exactly there, and
    // the second one draw further because of its Random(100).
    for (int32_t i = 0; i < RandomTableSize; ++i) {
        reference.Next();
    }
    EXPECT_EQ(first.RandSeed, reference.Seed) << "the second state's draw left the first alone";
    EXPECT_EQ(second.RandSeed, reference.Next());
}

TEST_F(RandomTest, StartUpSeedsTheGeneratorFromTheClockAndFillsTheEaseTable) {
    InitDeclars(123456789u);
    // The seed is stored unchanged, so filling the ease table must not draw from the generator.
    EXPECT_EQ(State.RandSeed, 123456789u);
    EXPECT_EQ(EaseTable[0], 0.0f);
    EXPECT_EQ(EaseTable[255], 1.0f);
    // Strictly rising: two equal neighbours would fail as well.
    for (size_t k = 1; k < EaseTable.size(); ++k) {
        ASSERT_GT(EaseTable[k], EaseTable[k - 1]) << "entry " << k;
    }
    // Entry k stands for k / 255, so entry 51 is the eased value of 0.2.
    EXPECT_EQ(EaseTable[51], EaseInOut(0.2f));
}

TEST(Easing, EaseInOutFollowsHalfACosineWave) {
    struct Case {
        float X;
        float Expected;
    };
    // (1 - cos(x × 180 degrees)) / 2.
    const Case cases[] = {
        {0.0f, 0.0f}, {0.25f, 0.1464466094f}, {0.5f, 0.5f}, {0.75f, 0.8535533906f}, {1.0f, 1.0f}, {0.1f, 0.0244717419f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(EaseInOut(c.X), c.Expected, 1e-7f) << "x " << c.X;
    }
    // The midpoint must be exact, not just near, since the tween test expects exactly 0.25 halfway
    // to 0.5.
    EXPECT_EQ(EaseInOut(0.5f), 0.5f);
}

TEST(Tween, HoldKeepsTheTargetForTheHoldCountThenEasesToOne) {
    TTween tween;
    TweenInit(tween, 0.0f);
    // Ten steps to 0.5, a hold of five, then ten more steps to 1: the arrival at step 10 is the
    // first of the five held values, so the second ease covers steps 15 to 24.
    TweenStart(tween, false, 10, 0.5f, 1.0f, 5);
    std::vector<float> values;
    for (int step = 1; step <= 24; ++step) {
        ASSERT_TRUE(TweenStep(tween));
        values.push_back(tween.Current);
    }
    // Step 1 is compared with the start value 0, since there is no earlier value to look at. The
    // target itself may not be reached before step 10.
    for (int step = 1; step <= 9; ++step) {
        EXPECT_GT(values[step - 1], step == 1 ? 0.0f : values[step - 2]) << "step " << step;
        EXPECT_LT(values[step - 1], 0.5f) << "step " << step;
    }
    // Halfway through the steps the eased value is halfway.
    EXPECT_EQ(values[4], 0.25f);
    for (int step = 10; step <= 14; ++step) {
        EXPECT_EQ(values[step - 1], 0.5f) << "step " << step;
    }
    for (int step = 15; step <= 23; ++step) {
        EXPECT_GT(values[step - 1], values[step - 2]) << "step " << step;
        EXPECT_LT(values[step - 1], 1.0f) << "step " << step;
    }
    EXPECT_EQ(values[23], 1.0f);
    // Reaching the final value ends the hold phase for good, so the flag must be cleared by then.
    EXPECT_FALSE(tween.Hold);
}

TEST(Tween, RelativeStartAddsToThePreviousTargetAndNegativeStepsMakeItInactive) {
    TTween tween;
    TweenInit(tween, 2.0f);
    // The start is relative, so the target is the previous one plus the given value: 2 + 3 = 5.
    // With one step the tween lands on it at once.
    TweenStart(tween, true, 1, 3.0f, 1.0f, 0);
    EXPECT_EQ(tween.To, 5.0f);
    EXPECT_TRUE(TweenStep(tween));
    EXPECT_EQ(tween.Current, 5.0f);

    // A negative step count switches the tween off: the step reports false and Current keeps the 5
    // it had, not the new target 9.
    TweenStart(tween, false, -1, 9.0f, 1.0f, 0);
    EXPECT_FALSE(TweenStep(tween));
    EXPECT_EQ(tween.Current, 5.0f);

    // Zero steps is not the same as inactive: the next step still runs and jumps straight to the
    // target.
    TweenStart(tween, false, 0, 7.0f, 1.0f, 0);
    EXPECT_TRUE(TweenStep(tween));
    EXPECT_EQ(tween.Current, 7.0f);
}

TEST(Colors, PackingAndSwappingPlaceTheChannels) {
    // The arguments come as red, green, blue, alpha, while the packed value holds alpha in the top
    // byte, then red, green and blue.
    EXPECT_EQ(PackColor(0x11, 0x22, 0x33, 0x44), 0x44112233u);
    // Only the second and the lowest byte change places; alpha and green stay.
    EXPECT_EQ(SwapRedBlue(0x11223344u), 0x11443322u);
    const TColor4f color = Color4f(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(color.R, 0.1f);
    EXPECT_EQ(color.G, 0.2f);
    EXPECT_EQ(color.B, 0.3f);
    EXPECT_EQ(color.A, 0.4f);
    // Takes blue first and red third, so these arguments build the same colour as the call above.
    const TColor4f reversed = Color4fRev(0.3f, 0.2f, 0.1f, 0.4f);
    EXPECT_EQ(reversed.B, 0.3f);
    EXPECT_EQ(reversed.R, 0.1f);
    const TColor4f swapped = Color4fSwapRB(color);
    EXPECT_EQ(swapped.R, 0.3f);
    EXPECT_EQ(swapped.B, 0.1f);
    EXPECT_EQ(swapped.G, 0.2f);
    EXPECT_EQ(swapped.A, 0.4f);
}

TEST(Colors, FloatColourRoundsEachChannelToTheNearestByte) {
    struct Case {
        float Value;
        uint32_t Expected;
    };
    // A Single times 255 is exact, so 0.5 is the only tie (127.5 goes to the even 128); the Singles
    // nearest to (k + 0.5) / 255 lie just above or below their tie and round to that side.
    const Case cases[] = {
        {0.5f, 128}, {0x1.010102p-9f, 1}, {0x1.414142p-7f, 3}, {0x1.fcfcfcp-1f, 253}, {0.0f, 0},
        {1.0f, 255}, {-0.5f, 0},          {7.0f, 255},         {std::nanf(""), 255},
    };
    for (const Case& c : cases) {
        // The value goes to blue while red is fixed at 1, so the expected word is 0x00FF0000 plus
        // the byte; a mix-up of red and blue would show.
        const TColor4f color = Color4fRev(c.Value, 0.0f, 1.0f, 0.0f);
        EXPECT_EQ(Color4fToColor(color), 0x00FF0000u | c.Expected) << "value " << c.Value;
        // The same value is tried as alpha, since the top byte is shifted into place separately.
        const TColor4f alpha = Color4fRev(0.0f, 0.0f, 0.0f, c.Value);
        EXPECT_EQ(Color4fToColor(alpha), c.Expected << 24) << "value " << c.Value;
    }
}

TEST(Colors, PackedColourSurvivesTheRoundTripThroughFloats) {
    for (uint32_t byte = 0; byte < 256; ++byte) {
        // Four different mappings of the same counter, each of which runs through all 256 values,
        // so every byte is tried in every channel and exchanged channels do not cancel out.
        const uint32_t color = byte << 24 | (255 - byte) << 16 | (byte * 7 & 0xFF) << 8 | (byte ^ 0x5A);
        TColor4f floats;
        ColorToColor4f(color, floats);
        ASSERT_EQ(Color4fToColor(floats), color) << std::hex << color;
    }
    TColor4f floats;
    ColorToColor4f(0xFF008040u, floats);
    EXPECT_EQ(floats.A, 1.0f);
    EXPECT_EQ(floats.R, 0.0f);
    EXPECT_EQ(floats.G, 128.0f / 255.0f);
    EXPECT_EQ(floats.B, 64.0f / 255.0f);
}

TEST(Colors, LerpTruncatesEachChannelAndLimitsT) {
    struct Case {
        uint32_t A;
        uint32_t B;
        float T;
        uint32_t Expected;
    };
    // In the first case each channel rises by a quarter of 0x80, so 0x10 becomes 0x30. In the
    // last, alpha goes from 200 to 100: 200 - 33.33 = 166.67 is cut to 166 = 0xA6, where rounding
    // would give 0xA7. T above 1 gives B and T below 0 gives A.
    const Case cases[] = {
        {0x10203040u, 0x90A0B0C0u, 0.25f, 0x30405060u},
        // 255 - 127.5 and 0 + 127.5 both truncate to 127.
        {0xFF000000u, 0x000000FFu, 0.5f, 0x7F00007Fu},
        {0x10203040u, 0x90A0B0C0u, 2.0f, 0x90A0B0C0u},
        {0x10203040u, 0x90A0B0C0u, -1.0f, 0x10203040u},
        {0xC8000000u, 0x64000000u, 0.3333f, 0xA6000000u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LerpColor(c.A, c.B, c.T), c.Expected) << std::hex << c.A << " " << c.B << " " << c.T;
    }
}

TEST_F(RandomTest, RandomBlendDrawsTheColourWeightBeforeTheAlphaWeight) {
    // The two weights differ, so the order of the draws shows in the result: exchanged, alpha
    // would come out as 64 + 63 = 127 and not as 95.
    State.Table[0] = 0.5f;  // colour weight 127
    State.Table[1] = 0.25f; // alpha weight 63
    State.TablePosition = 0;
    // Alpha 64 -> 192 with 63: 64 + 128 × 63 div 256 = 95. Red 255 -> 0 with 127: 0 + 255 × 128 div 256 =
    // 127. Green 16 -> 128: 16 + 112 × 127 div 256 = 71. Blue 0 -> 32: 32 × 127 div 256 = 15.
    EXPECT_EQ(BlendColorRandom(0x40FF1000u, 0xC0008020u), 0x5F7F470Fu);
    // Exactly two entries are used, one weight for the three colour channels together and one for
    // alpha.
    EXPECT_EQ(State.TablePosition, 2);
}

TEST(ClampAndWrap, LimitsAndWrapsWithTheLimitsFirst) {
    struct Case {
        const char* Name;
        std::function<int32_t(int32_t, int32_t, int32_t)> Function;
        int32_t Low, High, Value, Expected;
    };
    const auto wrap = [](int32_t low, int32_t high, int32_t value) { return WrapInt(low, high, value); };
    const auto clamp = [](int32_t low, int32_t high, int32_t value) { return ClampInt(low, high, value); };
    // Wrapping counts both limits as part of the range: 3 to 5 has three values, so 13 is 10 above
    // the low limit, 10 mod 3 = 1, giving 4. From INT_MIN the distance to -10 does not fit its
    // direction in a simple loop, yet the answer must be -10 + 8 = -2 over 21 values. With
    // reversed limits the upper one is tested first: 4 lies above 3 and so gives 8, although it is
    // also below 8. Clamping lets the low limit win instead.
    const Case cases[] = {
        {"wrap above", wrap, 0, 11, 12, 0},
        {"wrap below", wrap, 0, 11, -1, 11},
        {"wrap inside", wrap, 0, 11, 5, 5},
        {"wrap far above", wrap, 3, 5, 13, 4},
        {"wrap far below", wrap, 3, 5, -7, 5},
        {"wrap empty range above", wrap, 5, 5, 9, 5},
        {"wrap empty range below", wrap, 5, 5, 1, 5},
        {"wrap reversed range above", wrap, 8, 3, 4, 8},
        {"wrap reversed range below", wrap, 8, 3, 2, 3},
        {"wrap reversed range between", wrap, 8, 3, 3, 3},
        {"wrap whole Int32 range", wrap, INT_MIN, INT_MAX, 5, 5},
        {"wrap from the lowest Int32", wrap, -10, 10, INT_MIN, -2},
        {"clamp above", clamp, 0, 15, 16, 15},
        {"clamp below", clamp, 0, 15, -1, 0},
        {"clamp inside", clamp, 0, 15, 7, 7},
        {"clamp reversed limits give low", clamp, 10, 5, 7, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.Function(c.Low, c.High, c.Value), c.Expected) << c.Name;
    }
}

TEST(ClampAndWrap, ClampFloatSendsNaNToTheUpperLimit) {
    EXPECT_EQ(ClampFloat(0.0f, 1.0f, 1.5f), 1.0f);
    EXPECT_EQ(ClampFloat(0.0f, 1.0f, -0.5f), 0.0f);
    EXPECT_EQ(ClampFloat(0.0f, 1.0f, 0.25f), 0.25f);
    // Comparisons with NaN are false, so the outcome depends on how the limits are tested; the
    // upper one is the agreed result.
    EXPECT_EQ(ClampFloat(0.0f, 1.0f, std::nanf("")), 1.0f);
}

TEST(NumberTexts, FormatsPaddedGroupedAndTimeTexts) {
    struct Case {
        std::string Actual;
        std::string Expected;
    };
    // Padding is applied before grouping: 5 padded to four digits is 0005, written 0.005.
    // Hundredths turn into minutes without an hours part: 12345 is 123.45 seconds or 2:03.45, and
    // 360000 stays 60:00.00.
    const Case cases[] = {
        {IntToStrZeroPad(7, 3), "007"},
        {IntToStrZeroPad(1234, 2), "1234"},
        {IntToStrZeroPad(0, 0), "0"},
        {IntToStrGrouped(999, 0), "999"},
        {IntToStrGrouped(1000, 0), "1.000"},
        {IntToStrGrouped(5, 4), "0.005"},
        {IntToStrGrouped(123456, 0), "123.456"},
        {IntToStrGrouped(1234567, 0), "1.234.567"},
        {IntToStrGrouped(12345678, 0), "12.345.678"},
        // At most two separators.
        {IntToStrGrouped(1234567890, 0), "1234.567.890"},
        {FormatHundredths(0), "0:00.00"},
        {FormatHundredths(5), "0:00.05"},
        {FormatHundredths(6000), "1:00.00"},
        {FormatHundredths(12345), "2:03.45"},
        {FormatHundredths(359999), "59:59.99"},
        {FormatHundredths(360000), "60:00.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.Actual, c.Expected);
    }
}

TEST(NumberTexts, IsDigitsAcceptsOnlyNonEmptyDecimalDigits) {
    struct Case {
        std::string Text;
        bool Expected;
    };
    // A sign, a blank or a point is refused anywhere, and so is an empty text, which a plain loop
    // over the characters would accept.
    const Case cases[] = {
        {"", false}, {"0123456789", true}, {"7", true}, {"12a", false}, {" 1", false}, {"-1", false}, {"1.5", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsDigits(c.Text), c.Expected) << "'" << c.Text << "'";
    }
}

TEST(HexTexts, DecodesCompleteGroupsOfUpperCaseHexDigits) {
    struct Case {
        std::string Hex;
        std::u16string Expected;
    };
    // Four digits make one unit, and an incomplete group at the end is dropped: 0041004 gives only
    // A. A character that is no upper-case hex digit counts as 0 without spoiling its group, so
    // G041 is read as 0041.
    const Case cases[] = {
        {"00C1", u"\u00C1"},
        // Lower-case letters count as 0.
        {"00c1", u"\u0001"},
        {"004", u""},
        {"", u""},
        {"0041004", u"A"},
        {"FFFF0000", std::u16string{u'\xFFFF', u'\0'}},
        {"G041", u"A"},
        {"123456789ABC", u"\u1234\u5678\u9ABC"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HexToWide(c.Hex), c.Expected) << "'" << c.Hex << "'";
    }
}

TEST(HexTexts, EncodesFourUpperCaseDigitsPerUnitAndRoundTrips) {
    EXPECT_EQ(WideToHex(u""), "");
    EXPECT_EQ(WideToHex(u"A\u00C1\uABCD"), "004100C1ABCD");
    // Built from single units, since the zero would end an ordinary literal. The lone surrogate
    // D800 and FFFF must survive too: units are converted one by one, not as characters.
    const std::u16string text = {u'\0', u'\x7F', u'\xD800', u'\xFFFF', u'W'};
    EXPECT_EQ(WideToHex(text), "0000007FD800FFFF0057");
    EXPECT_EQ(HexToWide(WideToHex(text)), text);
}

TEST(SmallHelpers, RecordTheirTraceNumbersOnlyWhenAsked) {
    struct Case {
        const char* Name;
        std::function<void()> Call;
        int32_t Number;
    };
    const Case cases[] = {
        {"ClampInt", [] { ClampInt(0, 1, 2); }, TraceDeclars + 0},
        {"ClampFloat", [] { ClampFloat(0.0f, 1.0f, 2.0f); }, TraceDeclars + 1},
        {"WrapInt", [] { WrapInt(0, 1, 2); }, TraceDeclars + 2},
        {"WideToHex", [] { WideToHex(u"A"); }, TraceDeclars + 3},
        {"HexToWide", [] { HexToWide("0041"); }, TraceDeclars + 4},
    };
    // The flag is shared by the whole program, so it is put back after the loop for the tests that
    // follow.
    const bool saved = TraceSmallHelpers;
    for (const Case& c : cases) {
        TraceSmallHelpers = false;
        // Sets the last recorded number to -1, so that a value still at -1 after the call shows
        // that nothing was recorded.
        Trace(-1);
        c.Call();
        EXPECT_EQ(TraceData.Last.load(), -1) << c.Name;
        TraceSmallHelpers = true;
        c.Call();
        EXPECT_EQ(TraceData.Last.load(), c.Number) << c.Name;
    }
    TraceSmallHelpers = saved;
    // These two helpers record no number of their own, so the mark must still be -1 after both
    // calls.
    Trace(-1);
    IntToStrGrouped(1234, 0);
    LerpColor(0, 0xFFFFFFFFu, 0.5f);
    EXPECT_EQ(TraceData.Last.load(), -1);
}

// Expected wobble legs from the generator, in the order the points draw: the sign bits, the X fraction,
// the Y fraction, then the period.
struct WobbleLeg {
    float DeltaX, DeltaY;
};

// Gives the distance from the base to a new target. The target itself lies within the range on
// either side of zero, not of the base, so the points do not drift away however many legs they
// run.
WobbleLeg ReferenceLeg(ReferenceGenerator& reference, float baseX, float baseY, float rangeX, float rangeY) {
    // One draw supplies both signs: bit 0 turns X negative and bit 1 turns Y, so a 3 turns both.
    const int32_t signs = reference.Below(4);
    const double e1 = reference.Fraction();
    // Multiplied in double and rounded to float once, which the exact comparisons of the legs
    // depend on.
    float targetX = static_cast<float>(e1 * static_cast<double>(rangeX));
    if (signs & 1) {
        targetX = -targetX;
    }
    const double e2 = reference.Fraction();
    float targetY = static_cast<float>(e2 * static_cast<double>(rangeY));
    if (signs & 2) {
        targetY = -targetY;
    }
    return {targetX - baseX, targetY - baseY};
}

TEST_F(RandomTest, WobblePointsDrawAPeriodAndATargetForEachPoint) {
    State.RandSeed = 4242;
    std::vector<TWobblePoint> points(2);
    WobblePointsInit(points, 10, 20, 3.0f, 5.0f);

    ReferenceGenerator reference{4242};
    // The draws are made point by point. At set-up the period comes before the leg, while a step
    // that starts a new leg draws it last.
    for (size_t i = 0; i < points.size(); ++i) {
        // The limits 10 and 20 give periods from 10 to 19; the upper one is never reached.
        const int32_t period = reference.Below(10) + 10;
        const WobbleLeg leg = ReferenceLeg(reference, 0.0f, 0.0f, 3.0f, 5.0f);
        EXPECT_EQ(points[i].Period, period) << "point " << i;
        EXPECT_EQ(points[i].DeltaX, leg.DeltaX) << "point " << i;
        EXPECT_EQ(points[i].DeltaY, leg.DeltaY) << "point " << i;
        EXPECT_EQ(points[i].BaseX, 0.0f);
        EXPECT_EQ(points[i].Time, 0);
    }
    EXPECT_EQ(State.RandSeed, reference.Seed);
}

TEST_F(RandomTest, WobblePointReachesItsTargetAtThePeriodAndStartsTheNextLeg) {
    State.RandSeed = 99;
    std::vector<TWobblePoint> points(1);
    WobblePointsInit(points, 10, 20, 3.0f, 5.0f);
    const TWobblePoint start = points[0];
    const uint32_t seedAfterInit = State.RandSeed;

    // One unit short of the period, so the point is still on its first leg.
    WobblePointsStep(points, start.Period - 1);
    EXPECT_EQ(points[0].Time, start.Period - 1);
    EXPECT_EQ(State.RandSeed, seedAfterInit) << "no draw before the period ends";

    // Goes past the end: period - 1 + 4 leaves 3 units over, and these must count towards the new
    // leg rather than be lost.
    WobblePointsStep(points, 4);
    ReferenceGenerator reference{seedAfterInit};
    const WobbleLeg leg = ReferenceLeg(reference, start.DeltaX, start.DeltaY, 3.0f, 5.0f);
    const int32_t period = reference.Below(10) + 10;
    EXPECT_EQ(points[0].Time, 3);
    // The first leg started at 0, so its target, and with it the new base, equals the old delta
    // exactly.
    EXPECT_EQ(points[0].BaseX, start.DeltaX);
    EXPECT_EQ(points[0].BaseY, start.DeltaY);
    EXPECT_EQ(points[0].DeltaX, leg.DeltaX);
    EXPECT_EQ(points[0].DeltaY, leg.DeltaY);
    EXPECT_EQ(points[0].Period, period);
    EXPECT_EQ(State.RandSeed, reference.Seed);
}

TEST_F(RandomTest, WobbleStepSpanningSeveralPeriodsRunsEveryLeg) {
    State.RandSeed = 5;
    std::vector<TWobblePoint> points(1);
    // Equal limits leave a range of 0 to draw from, so each period is 0 + 1 = 1 and a step of 3
    // completes three legs.
    WobblePointsInit(points, 1, 1, 1.0f, 1.0f);
    EXPECT_EQ(points[0].Period, 1);
    const uint32_t seedAfterInit = State.RandSeed;
    WobblePointsStep(points, 3);

    ReferenceGenerator reference{seedAfterInit};
    for (int leg = 0; leg < 3; ++leg) {
        // Only the number of draws matters here; the leg's values are dropped, so a base of 0 will
        // do.
        ReferenceLeg(reference, 0.0f, 0.0f, 1.0f, 1.0f);
        // The draw for the period has just one possible result but still moves the seed, and
        // leaving it out would make the seeds differ.
        reference.Below(0);
    }
    EXPECT_EQ(points[0].Time, 0);
    EXPECT_EQ(State.RandSeed, reference.Seed);
}

TEST(WobblePoints, ApplyEasesFromTheBaseToTheTarget) {
    // Fills EaseTable, which the positions are worked out from.
    InitDeclars(1);
    std::vector<TWobblePoint> points(4);
    for (TWobblePoint& point : points) {
        point.BaseX = 1.0f;
        point.BaseY = 2.0f;
        point.DeltaX = 4.0f;
        point.DeltaY = -8.0f;
        point.Period = 100;
    }
    points[1].Time = 50;
    points[2].Time = 1000; // past the period: the table's last entry
    // With a period of 0 there is nothing to divide by; the point has to stay at its base whatever
    // its time is.
    points[3].Period = 0;
    points[3].Time = 50;
    std::vector<TMyPoint> positions(4);
    ASSERT_TRUE(WobblePointsApply(points, positions));
    // Half of the period is 50 × 255 / 100 = 127.5, cut to entry 127, so the value is slightly
    // below one half.
    const float half = EaseTable[127];
    EXPECT_EQ(positions[0].X, 1.0f);
    EXPECT_EQ(positions[0].Y, 2.0f);
    EXPECT_EQ(positions[1].X, static_cast<float>(1.0 + 4.0 * static_cast<double>(half)));
    // The last entry is exactly 1, so the point stands on its target: 1 + 4 = 5 and 2 - 8 = -6.
    EXPECT_EQ(positions[2].X, 5.0f);
    EXPECT_EQ(positions[2].Y, -6.0f);
    EXPECT_EQ(positions[3].X, 1.0f);
    EXPECT_EQ(positions[3].Y, 2.0f);

    // Three places for four points: the call is refused before anything is written, so the marker
    // value 9 is still there.
    std::vector<TMyPoint> tooFew(3, TMyPoint{9.0f, 9.0f});
    EXPECT_FALSE(WobblePointsApply(points, tooFew));
    EXPECT_EQ(tooFew[0].X, 9.0f);
}

TEST(PointArrays, EveryHelperRejectsAnEmptyArrayAndChangesNothing) {
    std::span<TMyPoint> none;
    // Values no call would leave by chance, so that any write to the results shows.
    float x = 7.0f;
    float y = 7.0f;
    TMyRect rect{1.0f, 2.0f, 3.0f, 4.0f};
    EXPECT_FALSE(PointsCentroid(none, x, y));
    EXPECT_FALSE(PointsBounds(none, rect));
    EXPECT_FALSE(PointsReverse(none));
    EXPECT_FALSE(PointsTranslate(none, 1.0f, 1.0f));
    EXPECT_FALSE(PointsScale(none, 2.0f, 2.0f, 0.0f, 0.0f));
    EXPECT_FALSE(PointsRotate(none, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(x, 7.0f);
    EXPECT_EQ(y, 7.0f);
    EXPECT_EQ(rect.Left, 1.0f);
    EXPECT_EQ(rect.Bottom, 4.0f);
}

TEST(PointArrays, TransformsMeasureAndReorderThePoints) {
    std::vector<TMyPoint> points = {{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 2.0f}, {0.0f, 2.0f}};
    float x = 0.0f;
    float y = 0.0f;
    ASSERT_TRUE(PointsCentroid(points, x, y));
    EXPECT_EQ(x, 2.0f);
    EXPECT_EQ(y, 1.0f);

    TMyRect rect{};
    // The four limits come from different points, and the third point touches none of them. Top is
    // the smallest Y, not the largest.
    ASSERT_TRUE(PointsBounds(std::vector<TMyPoint>{{3.0f, -1.0f}, {-2.0f, 5.0f}, {1.0f, 0.0f}}, rect));
    EXPECT_EQ(rect.Left, -2.0f);
    EXPECT_EQ(rect.Top, -1.0f);
    EXPECT_EQ(rect.Right, 3.0f);
    EXPECT_EQ(rect.Bottom, 5.0f);

    // From here on each call works on the result of the one before. Reversed, the points are (0,
    // 2), (4, 2), (4, 0) and (0, 0).
    ASSERT_TRUE(PointsReverse(points));
    EXPECT_EQ(points[0].Y, 2.0f);
    EXPECT_EQ(points[0].X, 0.0f);
    EXPECT_EQ(points[3].X, 0.0f);
    EXPECT_EQ(points[3].Y, 0.0f);

    ASSERT_TRUE(PointsTranslate(points, 1.0f, -1.0f));
    EXPECT_EQ(points[1].X, 5.0f);
    EXPECT_EQ(points[1].Y, 1.0f);

    // Scaling is about (1, 1): the point (5, 1) goes to 1 + 4 × 2 = 9 with Y unchanged, and the
    // last point's Y of -1 goes to 1 - 2 × 3 = -5.
    ASSERT_TRUE(PointsScale(points, 2.0f, 3.0f, 1.0f, 1.0f));
    EXPECT_EQ(points[1].X, 9.0f);
    EXPECT_EQ(points[1].Y, 1.0f);
    EXPECT_EQ(points[0].Y, 1.0f);
    EXPECT_EQ(points[3].Y, -5.0f);
}

TEST(PointArrays, RotateTurnsInTheSenseOfRotateXY) {
    const float quarterTurn = 1.5707963267948966f;
    std::vector<TMyPoint> points = {{2.0f, 1.0f}, {1.0f, 2.0f}};
    ASSERT_TRUE(PointsRotate(points, quarterTurn, 1.0f, 1.0f));
    // About (1, 1): the offset (1, 0) goes to (0, -1) and (0, 1) to (1, 0).
    EXPECT_NEAR(points[0].X, 1.0f, 1e-6f);
    // Compared with a tolerance because the float nearest to a quarter turn has no cosine of
    // exactly 0.
    EXPECT_NEAR(points[0].Y, 0.0f, 1e-6f);
    EXPECT_NEAR(points[1].X, 2.0f, 1e-6f);
    EXPECT_NEAR(points[1].Y, 1.0f, 1e-6f);

    float rx = 1.0f;
    float ry = 0.0f;
    // Turns (1, 0) in place about the origin; PointsRotate about (0, 0) has to agree in direction
    // and amount.
    RotateXY(rx, ry, 0.5f);
    std::vector<TMyPoint> single = {{1.0f, 0.0f}};
    ASSERT_TRUE(PointsRotate(single, 0.5f, 0.0f, 0.0f));
    EXPECT_NEAR(single[0].X, rx, 1e-6f);
    EXPECT_NEAR(single[0].Y, ry, 1e-6f);
}

TEST(Constructors, BuildPointsAndRectangles) {
    const TMyPoint point = Point2f(1.5f, -2.0f);
    EXPECT_EQ(point.X, 1.5f);
    EXPECT_EQ(point.Y, -2.0f);
    // Both builders take left, top, right, bottom; the last two are edges, not a width and a
    // height.
    for (const TIntRect& rect : {Rect4i(1, 2, 3, 4), MakeRect(1, 2, 3, 4)}) {
        EXPECT_EQ(rect.Left, 1);
        EXPECT_EQ(rect.Top, 2);
        EXPECT_EQ(rect.Right, 3);
        EXPECT_EQ(rect.Bottom, 4);
    }
    EXPECT_EQ(Identity(42), 42);
}

TEST(StridedCopy, CopiesEveryStrideThByteAndRefusesToLeaveTheBuffers) {
    const std::vector<std::byte> source = {std::byte{1}, std::byte{2}, std::byte{3}, std::byte{4}, std::byte{5}};
    std::vector<std::byte> target(6, std::byte{0});
    // Reads bytes 0, 2 and 4, the last being (3 - 1) × 2 = 4, the final byte of the source. The
    // skipped places in the target keep their old zeros.
    ASSERT_TRUE(StridedCopy(source, target, 2, 3, 2));
    EXPECT_EQ(target, (std::vector<std::byte>{std::byte{1}, std::byte{0}, std::byte{3}, std::byte{0}, std::byte{5},
                                              std::byte{0}}));

    struct Case {
        const char* Name;
        int32_t SourceStride, Count, TargetStride;
    };
    // Each overrun breaks just one side: stride 2 with four bytes would read source index 6 of 5
    // bytes, and the other case would write target index 6 of 6 bytes while its source fits.
    const Case refused[] = {
        {"no bytes", 1, 0, 1},       {"negative count", 1, -3, 1},  {"source overrun", 2, 4, 1},
        {"target overrun", 1, 4, 2}, {"negative stride", -1, 2, 1},
    };
    for (const Case& c : refused) {
        // Filled with 9, so a copy that began and stopped halfway would be seen.
        std::vector<std::byte> untouched(6, std::byte{9});
        EXPECT_FALSE(StridedCopy(source, untouched, c.SourceStride, c.Count, c.TargetStride)) << c.Name;
        EXPECT_EQ(untouched, std::vector<std::byte>(6, std::byte{9})) << c.Name;
    }
    std::vector<std::byte> target2(2);
    EXPECT_FALSE(StridedCopy({}, target2, 1, 1, 1)) << "no source";
    EXPECT_FALSE(StridedCopy(source, {}, 1, 1, 1)) << "no target";
}

TEST(GlobalSys, TimersMeasureNothingAndAlwaysReadZero) {
    CGlobalSys sys;
    sys.ResetTimers();
    EXPECT_EQ(sys.TimerElapsed("play1"), 0.0);
    sys.StartTimer("play1");
    sys.StartTimer("present render");
    EXPECT_EQ(sys.TimerElapsed("play1"), 0.0);
    // A name that was never started is no error and reads 0 like the rest.
    EXPECT_EQ(sys.TimerElapsed("never started"), 0.0);
    EXPECT_EQ(sys.TimerTotal(), 0.0);
    sys.ResetTimers();
    EXPECT_EQ(sys.TimerTotal(), 0.0);
}

} // namespace
} // namespace wx
