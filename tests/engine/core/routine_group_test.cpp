// Waits on several things at once, waits with a time limit, and named routines.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/testing/runner.h"

namespace {

using engine::GameObject;
using engine::Routine;

struct Host : engine::Behaviour {};

// What one worker routine did: frames it ran, whether it reached its end, whether its frame
// (and so its locals) was destroyed.
struct Trace {
  int ticks = 0;
  bool finished = false;
  bool destroyed = false;
};

struct OnDestroy {
  std::shared_ptr<Trace> trace;
  ~OnDestroy() { trace->destroyed = true; }
};

// Runs `frames` frames, then ends.
Routine Worker(std::shared_ptr<Trace> trace, int frames) {
  OnDestroy guard{trace};
  for (int i = 0; i < frames; ++i) {
    ++trace->ticks;
    co_await engine::NextFrame();
  }
  trace->finished = true;
}

class RoutineGroupTest : public ::testing::Test {
 protected:
  engine::testing::Runner run{engine::testing::RunnerOptions{0.02f}};
  Host* host = GameObject::Create("host")->AddComponent<Host>();
};

struct AnyCase {
  const char* name;
  int framesA, framesB;
  std::size_t winner;
};

class WaitForAnyRoutines : public RoutineGroupTest, public ::testing::WithParamInterface<AnyCase> {};

TEST_P(WaitForAnyRoutines, GoesOnWithTheFirstToEndAndStopsTheOther) {
  const AnyCase& c = GetParam();
  auto a = std::make_shared<Trace>(), b = std::make_shared<Trace>();
  auto result = std::make_shared<std::size_t>(99);
  auto resumedAt = std::make_shared<std::int64_t>(-1);
  auto body = [](std::shared_ptr<Trace> a, std::shared_ptr<Trace> b, int fa, int fb, std::shared_ptr<std::size_t> result,
                 std::shared_ptr<std::int64_t> at) -> Routine {
    *result = co_await engine::WaitForAny(Worker(a, fa), Worker(b, fb));
    *at = engine::Time::frameCount();
  };
  const std::int64_t start = engine::Time::frameCount();
  host->StartCoroutine(body(a, b, c.framesA, c.framesB, result, resumedAt));
  run.Step(12);
  EXPECT_EQ(*result, c.winner);
  const int shortest = std::min(c.framesA, c.framesB);
  EXPECT_EQ(*resumedAt - start, shortest);
  std::shared_ptr<Trace> winner = c.winner == 0 ? a : b, loser = c.winner == 0 ? b : a;
  EXPECT_TRUE(winner->finished);
  if (c.framesA != c.framesB) {
    EXPECT_FALSE(loser->finished);
    EXPECT_TRUE(loser->destroyed) << "the other routine stops when the wait is over";
    // It ran its first step when it started and once in each frame up to the winner's end.
    EXPECT_EQ(loser->ticks, shortest + 1) << "and runs no frame after it";
  }
  EXPECT_EQ(run.app().ActiveRoutineCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Core, WaitForAnyRoutines,
                         ::testing::Values(AnyCase{"FirstEndsFirst", 2, 6, 0}, AnyCase{"SecondEndsFirst", 7, 3, 1},
                                           AnyCase{"TogetherTheLowestIndex", 4, 4, 0},
                                           AnyCase{"OneNeverWaits", 5, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineGroupTest, WaitForAnyOfARoutineAndAConditionReportsTheCondition) {
  auto worker = std::make_shared<Trace>();
  auto open = std::make_shared<bool>(false);
  auto result = std::make_shared<std::size_t>(99);
  auto body = [](std::shared_ptr<Trace> w, std::shared_ptr<bool> open, std::shared_ptr<std::size_t> result) -> Routine {
    auto opened = [open] { return *open; };
    *result = co_await engine::WaitForAny(Worker(w, 100), opened);
  };
  host->StartCoroutine(body(worker, open, result));
  run.Step(3);
  EXPECT_EQ(*result, 99u);
  *open = true;
  run.Step();
  EXPECT_EQ(*result, 1u);
  EXPECT_TRUE(worker->destroyed);
  EXPECT_FALSE(worker->finished);
}

TEST_F(RoutineGroupTest, WaitForAllGoesOnWhenTheLastEndsAndCountsAConditionThatHeldOnce) {
  auto a = std::make_shared<Trace>(), b = std::make_shared<Trace>();
  auto flag = std::make_shared<bool>(false);
  auto resumedAt = std::make_shared<std::int64_t>(-1);
  auto body = [](std::shared_ptr<Trace> a, std::shared_ptr<Trace> b, std::shared_ptr<bool> flag,
                 std::shared_ptr<std::int64_t> at) -> Routine {
    auto raised = [flag] { return *flag; };
    co_await engine::WaitForAll(Worker(a, 2), raised, Worker(b, 6));
    *at = engine::Time::frameCount();
  };
  const std::int64_t start = engine::Time::frameCount();
  host->StartCoroutine(body(a, b, flag, resumedAt));
  run.Step(1);
  *flag = true;  // held for one frame only
  run.Step(1);
  *flag = false;
  run.Step(3);
  EXPECT_EQ(*resumedAt, -1) << "the second routine is still running";
  run.Step(3);
  EXPECT_EQ(*resumedAt - start, 6);
  EXPECT_TRUE(a->finished);
  EXPECT_TRUE(b->finished);
}

TEST_F(RoutineGroupTest, WaitsOfNothingOrOfMetConditionsGoOnAtOnce) {
  auto steps = std::make_shared<int>(0);
  auto body = [](std::shared_ptr<int> steps) -> Routine {
    co_await engine::WaitForAll();
    ++*steps;
    std::size_t first = co_await engine::WaitForAny(std::function<bool()>{}, [] { return true; });
    if (first == 0) ++*steps;
    co_await engine::WaitForAll(engine::WaitUntil([] { return true; }), engine::WaitWhile([] { return false; }));
    ++*steps;
  };
  host->StartCoroutine(body(steps));
  EXPECT_EQ(*steps, 3);
}

struct StopCase {
  const char* name;
  bool any;
  bool destroyOwner;  // else StopCoroutine on the waiting routine
};

class GroupStopped : public RoutineGroupTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(GroupStopped, StoppingTheWaitingRoutineStopsWhatItWaitsOn) {
  const StopCase& c = GetParam();
  auto a = std::make_shared<Trace>(), b = std::make_shared<Trace>();
  auto resumed = std::make_shared<bool>(false);
  auto body = [](bool any, std::shared_ptr<Trace> a, std::shared_ptr<Trace> b, std::shared_ptr<bool> resumed) -> Routine {
    if (any) {
      co_await engine::WaitForAny(Worker(a, 50), Worker(b, 60));
    } else {
      co_await engine::WaitForAll(Worker(a, 50), Worker(b, 60));
    }
    *resumed = true;
  };
  engine::Coroutine waiting = host->StartCoroutine(body(c.any, a, b, resumed));
  run.Step(3);
  ASSERT_EQ(run.app().ActiveRoutineCount(), 3u);
  if (c.destroyOwner) {
    engine::Destroy(&host->gameObject());
  } else {
    host->StopCoroutine(waiting);
  }
  run.Step(5);
  EXPECT_FALSE(*resumed);
  for (const auto& t : {a, b}) {
    EXPECT_TRUE(t->destroyed);
    EXPECT_FALSE(t->finished);
    // A destroyed owner goes at the end of the frame; its routines still run in that frame.
    EXPECT_LE(t->ticks, c.destroyOwner ? 5 : 4);
  }
  EXPECT_EQ(run.app().ActiveRoutineCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Core, GroupStopped,
                         ::testing::Values(StopCase{"AnyStopped", true, false}, StopCase{"AllStopped", false, false},
                                           StopCase{"AnyOwnerDestroyed", true, true},
                                           StopCase{"AllOwnerDestroyed", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineGroupTest, AFailingRoutineIsLoggedWithItsNameAndCountsAsEnded) {
  engine::LogCapture log;
  auto b = std::make_shared<Trace>();
  auto resumed = std::make_shared<bool>(false);
  auto failing = []() -> Routine {
    co_await engine::NextFrame();
    throw std::runtime_error("paw slipped");
  };
  auto body = [](Routine failing, std::shared_ptr<Trace> b, std::shared_ptr<bool> resumed) -> Routine {
    co_await engine::WaitForAll(std::move(failing), Worker(b, 3));
    *resumed = true;
  };
  host->StartCoroutine(body(failing(), b, resumed), "tutorial");
  run.Step(5);
  EXPECT_TRUE(*resumed);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "routine 'tutorial[0]': paw slipped"));
}

TEST_F(RoutineGroupTest, NamedRoutineFaultsCarryTheName) {
  engine::LogCapture log;
  auto throwing = []() -> Routine {
    co_await engine::NextFrame();
    throw std::runtime_error("dialog fault");
  };
  auto badWait = []() -> Routine {
    // The test at the wait itself passes; the per-frame test throws.
    auto calls = std::make_shared<int>(0);
    auto bad = [calls]() -> bool {
      if (++*calls > 1) throw std::runtime_error("bad wait");
      return false;
    };
    co_await engine::WaitUntil(bad);
  };
  host->StartCoroutine(throwing(), "intro-dialog");
  host->StartCoroutine(badWait(), "intro-wait");
  host->StartCoroutine(throwing());
  run.Step(3);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "exception in routine 'intro-dialog' of 'host': dialog fault"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "exception in the wait condition of routine 'intro-wait': bad wait"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "exception in a routine of 'host': dialog fault"));
}

struct TimeoutCase {
  const char* name;
  int trueFromFrame;  // -1: never
  float seconds;
  float timeScale;
  bool realtime;
  engine::WaitOutcome outcome;
  int frames;  // frames from the start to the end of the wait
};

class TimeoutWait : public RoutineGroupTest, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(TimeoutWait, EndsOnTheConditionOrTheTimeAndSaysWhich) {
  const TimeoutCase& c = GetParam();
  engine::Time::timeScale(c.timeScale);
  const std::int64_t start = engine::Time::frameCount();
  auto outcome = std::make_shared<std::optional<engine::WaitOutcome>>();
  auto endedAt = std::make_shared<std::int64_t>(-1);
  auto body = [](TimeoutCase c, std::int64_t start, std::shared_ptr<std::optional<engine::WaitOutcome>> outcome,
                 std::shared_ptr<std::int64_t> at) -> Routine {
    auto ready = [c, start] { return c.trueFromFrame >= 0 && engine::Time::frameCount() - start >= c.trueFromFrame; };
    *outcome = co_await engine::WaitUntilOrTimeout(ready, c.seconds, c.realtime);
    *at = engine::Time::frameCount();
  };
  host->StartCoroutine(body(c, start, outcome, endedAt));
  run.Step(40);
  engine::Time::timeScale(1);
  ASSERT_TRUE(outcome->has_value());
  EXPECT_EQ(**outcome, c.outcome);
  EXPECT_EQ(*endedAt - start, c.frames);
}

INSTANTIATE_TEST_SUITE_P(
    Core, TimeoutWait,
    ::testing::Values(
        TimeoutCase{"HoldsAtOnce", 0, 0.5f, 1, false, engine::WaitOutcome::ConditionMet, 0},
        TimeoutCase{"HoldsBeforeTheTime", 5, 0.5f, 1, false, engine::WaitOutcome::ConditionMet, 5},
        TimeoutCase{"NeverHolds", -1, 0.5f, 1, false, engine::WaitOutcome::TimedOut, 25},
        TimeoutCase{"HoldsInTheLastFrame", 25, 0.5f, 1, false, engine::WaitOutcome::ConditionMet, 25},
        TimeoutCase{"NoTimeAtAll", -1, 0, 1, false, engine::WaitOutcome::TimedOut, 0},
        TimeoutCase{"HalfSpeedScaledTime", -1, 0.2f, 0.5f, false, engine::WaitOutcome::TimedOut, 20},
        TimeoutCase{"PausedRealTime", -1, 0.2f, 0, true, engine::WaitOutcome::TimedOut, 10}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
