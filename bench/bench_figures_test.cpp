// The figures the benchmarks print are computed right: percentiles, and which paint shows a
// frame when repaints are coalesced. No timing is measured here.
#include "bench/display_latency.h"
#include "bench/statistics.h"

#include <gtest/gtest.h>

namespace {

using bench::FramePaint;
using Clock = std::chrono::steady_clock;

// Counts from the clock's epoch; only differences between two such points matter to the latencies.
Clock::time_point at(int milliseconds) {
    return Clock::time_point(std::chrono::milliseconds(milliseconds));
}

// An even count takes the mean of the middle two: 1, 2, 3, 4 gives 2.5. A percentile is instead
// one of the values, at the rank rounded up: 0.5 % of 100 values is rank 0.5, so the first.
TEST(BenchStatistics, MedianAndNearestRankPercentile) {
    EXPECT_EQ(bench::median({3, 1, 2}), 2);
    EXPECT_EQ(bench::median({4, 1, 3, 2}), 2.5);
    const std::vector<double> hundred = [] {
        std::vector<double> values;
        // Filled from 100 down to 1, so that percentile() cannot pass by relying on sorted input.
        for (int value = 100; value >= 1; --value) {
            values.push_back(value);
        }
        return values;
    }();
    EXPECT_EQ(bench::percentile(hundred, 99), 99);
    EXPECT_EQ(bench::percentile(hundred, 100), 100);
    EXPECT_EQ(bench::percentile(hundred, 0.5), 1);
    EXPECT_EQ(bench::percentile({7}, 99), 7);
}

// One scenario with its expected figures. Each paint pairs a time with the index of the frame it
// showed. `milliseconds` has one entry per frame shown, in departure order; frames never shown are
// only counted.
struct LatencyCase {
    const char* name;
    std::vector<int> departures; // ms, frame k at index k
    std::vector<FramePaint> paints;
    std::vector<double> milliseconds;
    int paintedThemselves;
    int neverShown;
};

class DisplayLatency : public testing::TestWithParam<LatencyCase> {};

TEST_P(DisplayLatency, EachFrameWaitsForTheFirstPaintOfItOrALaterFrame) {
    const LatencyCase& c = GetParam();
    std::vector<Clock::time_point> departures;
    for (const int departure : c.departures) {
        departures.push_back(at(departure));
    }
    const bench::DisplayLatencies latencies = bench::displayLatencies(departures, c.paints);
    // Exact comparison of doubles holds because the expected latencies are whole milliseconds.
    EXPECT_EQ(latencies.milliseconds, c.milliseconds);
    EXPECT_EQ(latencies.framesPaintedThemselves, c.paintedThemselves);
    EXPECT_EQ(latencies.framesNeverShown, c.neverShown);
}

// In the coalesced case, the paint at 5 ms shows frame 2, which also ends the wait of frames 0 and
// 1: 5, 4 and 3 ms. Frame 3 left at 3 and is painted at 9, hence 6. Only frames 2 and 3 were
// painted themselves.
INSTANTIATE_TEST_SUITE_P(
    Paints, DisplayLatency,
    testing::Values(
        LatencyCase{
            "EveryFramePainted", {0, 10, 20}, {{at(2), 0}, {at(13), 1}, {at(21), 2}}, {2, 3, 1}, 3, 0},
        LatencyCase{
            "RepaintsOfOneFrameCountOnce", {0, 10}, {{at(2), 0}, {at(5), 0}, {at(12), 1}}, {2, 2}, 2, 0},
        LatencyCase{
            "CoalescedFramesShownByALaterOne", {0, 1, 2, 3}, {{at(5), 2}, {at(9), 3}}, {5, 4, 3, 6}, 2, 0},
        LatencyCase{"FramesAfterTheLastPaintNeverShown", {0, 1, 2}, {{at(4), 0}}, {4}, 1, 2},
        LatencyCase{"NoPaint", {0, 1}, {}, {}, 0, 2}),
    [](const testing::TestParamInfo<LatencyCase>& info) { return std::string(info.param.name); });

} // namespace
