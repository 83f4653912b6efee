// The frame limiter's deadlines: a fixed interval apart whatever each frame's work took, so
// the frame rate holds; a loop that fell far behind starts again from the present instead of
// running frames back to back to catch up.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

#include "engine/core/frame_pacer.h"

namespace {

using engine::FramePacer;
using Clock = FramePacer::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr auto kInterval = microseconds(16667);

struct PaceCase {
  const char* name;
  // How long each frame's work took (the time `Next` is called, after the last deadline).
  microseconds work[4];
  // Each frame's deadline, from the start.
  microseconds deadline[4];
};

void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class FramePacerTest : public ::testing::TestWithParam<PaceCase> {};

TEST_P(FramePacerTest, DeadlinesFollowTheInterval) {
  const Clock::time_point start{milliseconds(5000)};
  FramePacer pacer(kInterval, start);
  Clock::time_point last = start;
  for (int i = 0; i < 4; ++i) {
    const Clock::time_point now = last + GetParam().work[i];
    const Clock::time_point deadline = pacer.Next(now);
    EXPECT_EQ(deadline - start, GetParam().deadline[i]) << "frame " << i;
    EXPECT_EQ(pacer.deadline(), deadline);
    // The next frame begins at the deadline, or at once when the work ran past it.
    last = deadline > now ? deadline : now;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FramePacerTest,
    ::testing::Values(
        PaceCase{"IdleFramesKeepTheInterval",
                 {microseconds(200), microseconds(200), microseconds(200), microseconds(200)},
                 {kInterval, 2 * kInterval, 3 * kInterval, 4 * kInterval}},
        // A frame that ran 20 ms is late; the next one is not: its deadline stays on the grid,
        // so the average rate holds.
        PaceCase{"ALongFrameIsMadeUpByTheNext",
                 {microseconds(200), microseconds(20000), microseconds(200), microseconds(200)},
                 {kInterval, 2 * kInterval, 3 * kInterval, 4 * kInterval}},
        // 100 ms stuck: the grid starts again at the moment the loop came back.
        PaceCase{"FarBehindStartsAgainFromNow",
                 {microseconds(200), microseconds(100000), microseconds(200), microseconds(200)},
                 {kInterval, kInterval + microseconds(100000), 2 * kInterval + microseconds(100000),
                  3 * kInterval + microseconds(100000)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FramePacerSleep, ADeadlineInThePastReturnsAtOnceAndOneAheadIsReached) {
  FramePacer::SleepUntil(Clock::now() - milliseconds(50));
  const Clock::time_point deadline = Clock::now() + milliseconds(2);
  FramePacer::SleepUntil(deadline);
  EXPECT_GE(Clock::now(), deadline) << "woke before its deadline";
}

}  // namespace
