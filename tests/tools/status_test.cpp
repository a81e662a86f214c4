/*
 * Checks the named counters of the status window: a sample goes in under a name, lands in that
 * counter's ring of fifty slots and updates its mean, and the test looks the counter up by the
 * same name to read the result. The fixture gives each test a new window, so counters do not carry
 * over between tests.
 */
#include "tools/status.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

class StatusWindow : public ::testing::Test {
protected:
    void AddAll(const char* name, const std::vector<int32_t>& values) {
        for (int32_t value : values) {
            Status->AddSample(name, value);
        }
    }

    std::unique_ptr<TStatus> Status = std::make_unique<TStatus>();
};

// The position moves on before the value is stored, so slot 0 stays at zero until the ring wraps.
TEST_F(StatusWindow, ANewCountersFirstValueLandsInSlotOneAndIsItsMean) {
    Status->AddSample("BackBufferCount", 2);
    const TMyState* counter = Status->FindCounter("BackBufferCount");
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->Position, 1);
    EXPECT_EQ(counter->Ring[1], 2);
    EXPECT_EQ(counter->Ring[0], 0);
    EXPECT_EQ(counter->Last, 2);
    EXPECT_EQ(counter->Filled, 1);
    EXPECT_EQ(counter->Mean, 2);
}

TEST_F(StatusWindow, TheMeanTruncatesTowardZero) {
    struct Case {
        std::vector<int32_t> Values;
        int32_t Mean;
    };
    // The sums are 5, -5 and -1. -5 / 3 is -1.67 and gives -1, and -1 / 2 gives 0; rounding down
    // would give -2 and -1.
    const Case cases[] = {
        {{1, 2, 2}, 1},
        {{-1, -2, -2}, -1},
        {{7, -8}, 0},
    };
    for (const Case& c : cases) {
        // A new window for each row, because the rows share the name "x" and would otherwise add
        // to one mean.
        TStatus status;
        for (int32_t value : c.Values) {
            status.AddSample("x", value);
        }
        const TMyState* counter = status.FindCounter("x");
        ASSERT_NE(counter, nullptr);
        EXPECT_EQ(counter->Mean, c.Mean) << "first value " << c.Values[0];
    }
}

TEST_F(StatusWindow, TheRingKeepsTheLastFiftyValuesAndWrapsToSlotZero) {
    std::vector<int32_t> values;
    for (int32_t i = 1; i <= 60; ++i) {
        values.push_back(i);
    }
    AddAll("frame", {values.begin(), values.begin() + 50});
    const TMyState* counter = Status->FindCounter("frame");
    ASSERT_NE(counter, nullptr);
    // The first value went to slot 1, so the fiftieth wraps round to slot 0.
    EXPECT_EQ(counter->Position, 0);
    EXPECT_EQ(counter->Ring[0], 50);

    AddAll("frame", {values.begin() + 50, values.end()});
    EXPECT_EQ(counter->Position, 10);
    EXPECT_EQ(counter->Filled, 50);
    EXPECT_EQ(counter->Last, 60);
    // The values 11 to 60: 1775 / 50.
    EXPECT_EQ(counter->Mean, 35);
}

// Fifty times the largest value is about 107 billion, so the sum needs more than 32 bits even
// though the mean fits.
TEST_F(StatusWindow, TheMeanOfLargeValuesDoesNotOverflow) {
    constexpr int32_t big = std::numeric_limits<int32_t>::max();
    AddAll("big", std::vector<int32_t>(50, big));
    AddAll("small", std::vector<int32_t>(50, std::numeric_limits<int32_t>::min()));
    EXPECT_EQ(Status->FindCounter("big")->Mean, big);
    EXPECT_EQ(Status->FindCounter("small")->Mean, std::numeric_limits<int32_t>::min());
}

TEST_F(StatusWindow, ANewNameBeyondOneHundredCountersIsIgnored) {
    for (int32_t i = 0; i < MaxStatusCounters; ++i) {
        Status->AddSample("counter " + std::to_string(i), i);
    }
    Status->AddSample("one too many", 5);
    // A full table still takes samples for a name it knows: counter 0 got 0 in the loop and 9
    // here, hence two values filled.
    Status->AddSample("counter 0", 9);

    EXPECT_EQ(Status->CounterCount(), MaxStatusCounters);
    EXPECT_EQ(Status->FindCounter("one too many"), nullptr);
    const TMyState* first = Status->FindCounter("counter 0");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Last, 9);
    EXPECT_EQ(first->Filled, 2);
}

TEST_F(StatusWindow, NamesAreComparedExactly) {
    Status->AddSample("RENDER", 1);
    Status->AddSample("render", 2);
    Status->AddSample("RENDER ", 3);
    EXPECT_EQ(Status->CounterCount(), 3);
    EXPECT_EQ(Status->FindCounter("RENDER")->Last, 1);
}

TEST_F(StatusWindow, TheHiddenWindowRecordsNothingThatOnlyAVisibleWindowWouldShow) {
    Status->AddSampleIfVisible("frame till present", 12);
    Status->SetFPS(60.0f);
    EXPECT_EQ(Status->CounterCount(), 0);
    EXPECT_EQ(Status->FindCounter("frame till present"), nullptr);

    Status->AddSample("BackBufferCount", 1);
    // A counter that already exists is left alone too, so its one value is the one from AddSample.
    Status->AddSampleIfVisible("BackBufferCount", 2);
    EXPECT_EQ(Status->FindCounter("BackBufferCount")->Filled, 1);
}

} // namespace
} // namespace wx
