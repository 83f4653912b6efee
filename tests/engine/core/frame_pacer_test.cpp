// The frame limiter's deadlines: a fixed interval apart whatever each frame's work took, so
// the frame rate holds; a loop that fell far behind starts again from the present instead of
// running frames back to back to catch up.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <ostream>
#include <sstream>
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

// A still screen: the loop may wait for input across slots only after a second of
// frames that drew nothing, and one frame that draws ends that at once.
TEST(FramePacerStill, OnlyASecondOfUnchangedFramesLetsTheLoopWait) {
  FramePacer pacer(kInterval, Clock::time_point{});
  for (int i = 1; i < FramePacer::kStillFrames; ++i) EXPECT_FALSE(pacer.Still(FramePacer::Shown::kNothing)) << "frame " << i;
  EXPECT_TRUE(pacer.Still(FramePacer::Shown::kNothing));
  EXPECT_TRUE(pacer.Still(FramePacer::Shown::kNothing)) << "the screen is still standing";
  EXPECT_FALSE(pacer.Still(FramePacer::Shown::kChange)) << "a frame that drew";
  for (int i = 1; i < FramePacer::kStillFrames; ++i) EXPECT_FALSE(pacer.Still(FramePacer::Shown::kNothing)) << "again, frame " << i;
  EXPECT_TRUE(pacer.Still(FramePacer::Shown::kNothing));
}

// A run of frames on the window, paced as the renderer's Present paces them. Each frame is
// a letter and a count: n drew nothing, a changed only ambient drawables, c changed
// something else, b changed only ambient ones with a transfer in flight, i as a with input
// early in the wait after it, j as a with input in the first slot a still wait skips, and k,
// l and m as a with input in the second, third and fourth.
struct LoopCase {
  const char* name;
  const char* frames;
  // Slots from each frame's start to the next one's, as a letter-free run: "1x60 2x6".
  const char* gaps;
};

void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

std::string Expand(const char* runs) {
  std::string out;
  std::istringstream in(runs);
  std::string token;
  while (in >> token) {
    const std::size_t x = token.find('x');
    const std::string what = x == std::string::npos ? token.substr(0, 1) : token.substr(0, x);
    const int count = std::stoi(x == std::string::npos ? token.substr(1) : token.substr(x + 1));
    for (int k = 0; k < count; ++k) out += what;
  }
  return out;
}

class FramePacerLoop : public ::testing::TestWithParam<LoopCase> {};

TEST_P(FramePacerLoop, OnlyNonAmbientChangesKeepEverySlot) {
  const Clock::time_point start{milliseconds(5000)};
  FramePacer pacer(kInterval, start);
  Clock::time_point frame = start;
  std::string gaps;
  for (const char kind : Expand(GetParam().frames)) {
    const Clock::time_point now = frame + microseconds(300);
    Clock::time_point deadline = pacer.Next(now);
    const bool drew = kind != 'n';
    const bool ambient_only = kind != 'c';
    if (pacer.Still(FramePacer::ShownBy(drew, ambient_only, kind == 'b'))) {
      // The wait across the still screen's slots, ended by input or run out.
      const Clock::time_point woke = kind == 'i'   ? deadline - kInterval / 2
                                     : kind == 'j' ? deadline + kInterval / 2
                                     : kind == 'k' ? deadline + kInterval + kInterval / 2
                                     : kind == 'l' ? deadline + 2 * kInterval + kInterval / 2
                                     : kind == 'm' ? deadline + 3 * kInterval + kInterval / 2
                                                   : pacer.idleDeadline();
      deadline = pacer.Resume(woke);
    }
    const auto slots = (deadline - frame) / kInterval;
    EXPECT_EQ((deadline - frame) % kInterval, Clock::duration::zero()) << "off the grid at frame " << gaps.size();
    gaps += static_cast<char>('0' + slots);
    frame = deadline;
  }
  EXPECT_EQ(gaps, Expand(GetParam().gaps));
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FramePacerLoop,
    ::testing::Values(
        // A second after the last change, then every fifth slot while only ambient motion goes on.
        LoopCase{"AmbientFramesCountAsStill", "c1 a65", "1x60 5x6"},
        LoopCase{"FramesThatDrawNothingCountAlike", "c1 n65", "1x60 5x6"},
        LoopCase{"AmbientAndNothingMixed", "c1 a30 n30 a5", "1x60 5x6"},
        LoopCase{"TheFirstSecondAfterAChangeKeepsEverySlot", "c1 a59 c1 a59 c1", "1x121"},
        LoopCase{"AChangeBringsBackEverySlot", "a63 c1 a61", "1x59 5x4 1x60 5x2"},
        LoopCase{"ATransferInFlightBringsBackEverySlot", "a60 b1 a60", "1x59 5x1 1x60 5x1"},
        // Input is taken at the first slot after it; motion that stays ambient then goes on
        // every fifth slot.
        LoopCase{"InputInTheFirstSlotIsTakenThere", "a60 i1 a2", "1x59 5x1 1x1 5x2"},
        LoopCase{"InputInTheFirstSkippedSlotIsTakenAtItsEnd", "a60 j1 a2", "1x59 5x1 2x1 5x2"},
        LoopCase{"InputInTheSecondSkippedSlotIsTakenAtItsEnd", "a60 k1 a2", "1x59 5x1 3x1 5x2"},
        LoopCase{"InputInTheThirdSkippedSlotIsTakenAtItsEnd", "a60 l1 a2", "1x59 5x1 4x1 5x2"},
        LoopCase{"InputInTheFourthSkippedSlotIsTakenAtItsEnd", "a60 m1 a2", "1x59 5x1 5x1 5x2"}),
    [](const auto& info) { return std::string(info.param.name); });

struct WakeCase {
  const char* name;
  microseconds woke;        // when the wait ended, after the frame's deadline (negative: before)
  microseconds next_frame;  // when the next frame runs, after the frame's deadline
};

void PrintTo(const WakeCase& c, std::ostream* os) { *os << c.name; }

class FramePacerWake : public ::testing::TestWithParam<WakeCase> {};

// Input that ends the wait is taken at the first slot after it, as a frame at every slot
// would have taken it; the grid holds for the frames after.
TEST_P(FramePacerWake, TheFrameRunsAtTheFirstSlotAfterTheWake) {
  const Clock::time_point start{milliseconds(5000)};
  FramePacer pacer(kInterval, start);
  const Clock::time_point deadline = pacer.Next(start + microseconds(300));
  EXPECT_EQ(pacer.idleDeadline(), deadline + 4 * kInterval);
  const Clock::time_point resumed = pacer.Resume(deadline + GetParam().woke);
  EXPECT_EQ(resumed - deadline, GetParam().next_frame);
  EXPECT_EQ(pacer.deadline(), resumed);
  EXPECT_EQ(pacer.Next(resumed + microseconds(300)), resumed + kInterval) << "the grid goes on";
}

INSTANTIATE_TEST_SUITE_P(
    Waits, FramePacerWake,
    ::testing::Values(WakeCase{"InputInTheFirstSlot", -microseconds(5000), microseconds(0)},
                      WakeCase{"InputRightAtTheDeadline", microseconds(0), microseconds(0)},
                      WakeCase{"InputInTheFirstSkippedSlot", microseconds(1), kInterval},
                      WakeCase{"InputAtTheEndOfTheFirstSkippedSlot", kInterval, kInterval},
                      WakeCase{"InputInTheSecondSkippedSlot", kInterval + microseconds(1), 2 * kInterval},
                      WakeCase{"InputInTheThirdSkippedSlot", 2 * kInterval + microseconds(1), 3 * kInterval},
                      WakeCase{"InputInTheFourthSkippedSlot", 3 * kInterval + microseconds(1), 4 * kInterval},
                      WakeCase{"TheWaitRanOut", 4 * kInterval, 4 * kInterval},
                      WakeCase{"AWakeLateForAll", 4 * kInterval + microseconds(4000), 4 * kInterval}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FramePacerWait, ReadableInputEndsTheWaitAndNoInputWaitsItOut) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_FALSE(FramePacer::WaitReadable(fds[0], -milliseconds(1))) << "no time left";
  const Clock::time_point before = Clock::now();
  EXPECT_FALSE(FramePacer::WaitReadable(fds[0], milliseconds(3))) << "nothing to read";
  EXPECT_GE(Clock::now() - before, milliseconds(3)) << "woke before its time";
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  EXPECT_TRUE(FramePacer::WaitReadable(fds[0], std::chrono::seconds(30))) << "input waiting";
  close(fds[0]);
  close(fds[1]);
}

TEST(FramePacerSleep, ADeadlineInThePastReturnsAtOnceAndOneAheadIsReached) {
  FramePacer::SleepUntil(Clock::now() - milliseconds(50));
  const Clock::time_point deadline = Clock::now() + milliseconds(2);
  FramePacer::SleepUntil(deadline);
  EXPECT_GE(Clock::now(), deadline) << "woke before its deadline";
}

}  // namespace
