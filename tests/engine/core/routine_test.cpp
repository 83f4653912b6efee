#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/testing/runner.h"

namespace {

using engine::Behaviour;
using engine::GameObject;
using engine::Routine;

struct Host : Behaviour {};

struct Flag {
  bool* flag;
  explicit Flag(bool* f) : flag(f) {}
  Flag(const Flag&) = delete;
  ~Flag() { *flag = true; }
};

Routine WaitHalfSecond(int* frames_done, std::int64_t* finished_at) {
  co_await engine::WaitForSeconds(0.5f);
  *finished_at = engine::Time::frameCount();
  ++*frames_done;
}

class RoutineTest : public ::testing::Test {
 protected:
  engine::testing::Runner run{engine::testing::RunnerOptions{0.02f}};
  Host* host = GameObject::Create("host")->AddComponent<Host>();
};

struct TimeScaleCase {
  float scale;
  bool finishes;
  std::int64_t frame;  // frame in which it resumes (0.5 s at 0.02 s a frame = 25 frames at scale 1)
};

class WaitForSecondsScale : public RoutineTest, public ::testing::WithParamInterface<TimeScaleCase> {};

TEST_P(WaitForSecondsScale, FollowsScaledTime) {
  const auto c = GetParam();
  engine::Time::timeScale(c.scale);
  int done = 0;
  std::int64_t at = -1;
  host->StartCoroutine(WaitHalfSecond(&done, &at));
  run.Step(100);
  EXPECT_EQ(done, c.finishes ? 1 : 0);
  if (c.finishes) {
    EXPECT_EQ(at, c.frame);
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, WaitForSecondsScale,
                         ::testing::Values(TimeScaleCase{0.0f, false, 0}, TimeScaleCase{1.0f, true, 25},
                                           TimeScaleCase{2.0f, true, 13}));

// A timed wait already running counts the scaled time of each frame after the time scale
// has changed: 0.2 s at scale 1 (10 frames), then the rest at the new scale.
struct ScaleChangeCase {
  float scaleAfter;
  bool finishes;
  std::int64_t frame;
};

class WaitForSecondsScaleChange : public RoutineTest, public ::testing::WithParamInterface<ScaleChangeCase> {
 protected:
  void TearDown() override { engine::Time::timeScale(1); }
};

TEST_P(WaitForSecondsScaleChange, CountsTheNewScaleFromTheChangeOn) {
  const auto c = GetParam();
  int done = 0;
  std::int64_t at = -1;
  host->StartCoroutine(WaitHalfSecond(&done, &at));
  run.Step(10);
  ASSERT_EQ(done, 0);
  engine::Time::timeScale(c.scaleAfter);
  run.Step(100);
  EXPECT_EQ(done, c.finishes ? 1 : 0);
  if (c.finishes) {
    EXPECT_EQ(at, c.frame);
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, WaitForSecondsScaleChange,
                         ::testing::Values(ScaleChangeCase{2.0f, true, 18}, ScaleChangeCase{0.5f, true, 40},
                                           ScaleChangeCase{0.0f, false, 0}));

TEST_F(RoutineTest, StartingRunsToTheFirstWaitAtOnce) {
  std::vector<int> steps;
  auto body = [](std::vector<int>* s) -> Routine {
    s->push_back(1);
    co_await engine::NextFrame();
    s->push_back(2);
  };
  host->StartCoroutine(body(&steps));
  EXPECT_EQ(steps, (std::vector<int>{1}));
  run.Step();
  EXPECT_EQ(steps, (std::vector<int>{1, 2}));
}

TEST_F(RoutineTest, DestroyedOwnerNeverResumesAndLocalsAreDestroyed) {
  bool resumed = false, local_gone = false;
  auto body = [](bool* r, bool* gone) -> Routine {
    Flag f(gone);
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    *r = true;
  };
  host->StartCoroutine(body(&resumed, &local_gone));
  engine::Destroy(&host->gameObject());
  run.Step(3);
  EXPECT_FALSE(resumed);
  EXPECT_TRUE(local_gone);
  EXPECT_EQ(run.app().ActiveRoutineCount(), 0u);
}

TEST_F(RoutineTest, DeactivatedOwnerStopsItsRoutines) {
  bool resumed = false, local_gone = false;
  auto body = [](bool* r, bool* gone) -> Routine {
    Flag f(gone);
    co_await engine::NextFrame();
    *r = true;
  };
  host->StartCoroutine(body(&resumed, &local_gone));
  host->gameObject().SetActive(false);
  EXPECT_TRUE(local_gone);
  host->gameObject().SetActive(true);
  run.Step(2);
  EXPECT_FALSE(resumed);
}

TEST_F(RoutineTest, DisablingTheBehaviourKeepsRoutinesRunning) {
  bool resumed = false;
  auto body = [](bool* r) -> Routine {
    co_await engine::NextFrame();
    *r = true;
  };
  host->StartCoroutine(body(&resumed));
  host->enabled(false);
  run.Step();
  EXPECT_TRUE(resumed);
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndBeforeTheParentGoesOn) {
  std::vector<std::string> order;
  struct Bodies {
    static Routine Child(std::vector<std::string>* o) {
      o->push_back("child start");
      co_await engine::NextFrame();
      o->push_back("child end");
    }
    static Routine Parent(std::vector<std::string>* o) {
      o->push_back("parent start");
      co_await Child(o);
      o->push_back("parent after child");
      co_await Child(o);
      o->push_back("parent end");
    }
  };
  host->StartCoroutine(Bodies::Parent(&order));
  EXPECT_EQ(order, (std::vector<std::string>{"parent start", "child start"}));
  run.Step();
  EXPECT_EQ(order, (std::vector<std::string>{"parent start", "child start", "child end",
                                             "parent after child", "child start"}));
  run.Step();
  EXPECT_EQ(order.back(), "parent end");
}

TEST_F(RoutineTest, NestedRoutineThatNeverWaitsContinuesInTheSameFrame) {
  int value = 0;
  struct Bodies {
    static Routine Child(int* v) {
      *v += 1;
      co_return;
    }
    static Routine Parent(int* v) {
      co_await Child(v);
      *v += 10;
    }
  };
  host->StartCoroutine(Bodies::Parent(&value));
  EXPECT_EQ(value, 11);
}

TEST_F(RoutineTest, WaitUntilTestsAtOnceThenEveryFrame) {
  bool gate = true;
  int after = 0;
  auto body = [](bool* g, int* a) -> Routine {
    co_await engine::WaitUntil([g] { return *g; });
    *a = 1;
    *g = false;
    co_await engine::WaitUntil([g] { return *g; });
    *a = 2;
  };
  host->StartCoroutine(body(&gate, &after));
  EXPECT_EQ(after, 1) << "a predicate that holds does not cost a frame";
  run.Step(3);
  EXPECT_EQ(after, 1);
  gate = true;
  run.Step();
  EXPECT_EQ(after, 2);
}

TEST_F(RoutineTest, CustomWaitPolledUntilDone) {
  struct Countdown : engine::CustomYieldInstruction {
    int left = 3;
    bool keepWaiting() override { return --left > 0; }
  };
  bool done = false;
  auto body = [](bool* d) -> Routine {
    co_await engine::Wait(std::make_shared<Countdown>());
    *d = true;
  };
  host->StartCoroutine(body(&done));
  EXPECT_FALSE(done);
  run.Step();
  EXPECT_FALSE(done);
  run.Step();
  EXPECT_TRUE(done);
}

TEST_F(RoutineTest, EndOfFrameResumesAfterLateUpdateOfTheSameFrame) {
  std::vector<std::string> order;
  struct Late : Behaviour {
    std::vector<std::string>* o;
    bool armed = false;
    void LateUpdate() override {
      o->push_back("late");
      if (!armed) {
        armed = true;
        StartCoroutine(Body(o));
      }
    }
    static Routine Body(std::vector<std::string>* o) {
      co_await engine::WaitForEndOfFrame();
      o->push_back("end of frame");
    }
  };
  auto* l = GameObject::Create("l")->AddComponent<Late>();
  l->o = &order;
  run.Step();
  EXPECT_EQ(order, (std::vector<std::string>{"late", "end of frame"}));
}

TEST_F(RoutineTest, StopCoroutineEndsOneRoutine) {
  int ticks = 0;
  auto body = [](int* t) -> Routine {
    while (true) {
      ++*t;
      co_await engine::NextFrame();
    }
  };
  auto c = host->StartCoroutine(body(&ticks));
  run.Step(2);
  host->StopCoroutine(c);
  run.Step(2);
  EXPECT_EQ(ticks, 3);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefused) {
  engine::LogCapture log;
  host->gameObject().SetActive(false);
  auto body = []() -> Routine { co_return; };
  EXPECT_FALSE(host->StartCoroutine(body()));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "inactive"));
}

TEST_F(RoutineTest, ExceptionInARoutineIsLogged) {
  engine::LogCapture log;
  auto body = []() -> Routine {
    co_await engine::NextFrame();
    throw std::runtime_error("routine fault");
  };
  host->StartCoroutine(body());
  run.Step(2);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "routine fault"));
}

TEST_F(RoutineTest, ChildExceptionEndsTheParentWithOneLoggedError) {
  engine::LogCapture log;
  auto parentGoesOn = std::make_shared<bool>(false);
  struct Bodies {
    static Routine Child() {
      co_await engine::NextFrame();
      throw std::runtime_error("child fault");
    }
    static Routine Parent(std::shared_ptr<bool> goesOn) {
      co_await Child();
      *goesOn = true;
      co_await engine::NextFrame();
      *goesOn = true;
    }
  };
  host->StartCoroutine(Bodies::Parent(parentGoesOn));
  EXPECT_NO_THROW(run.Step(3));
  EXPECT_FALSE(*parentGoesOn);
  EXPECT_EQ(run.app().ActiveRoutineCount(), 0u);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "child fault"));
}

TEST_F(RoutineTest, WaitWhileResumesInTheFrameAfterItsConditionTurnsFalse) {
  bool busy = false;
  int after = 0;
  auto body = [](bool* b, int* a) -> Routine {
    co_await engine::WaitWhile([b] { return *b; });
    *a = 1;
    *b = true;
    co_await engine::WaitWhile([b] { return *b; });
    *a = 2;
  };
  host->StartCoroutine(body(&busy, &after));
  EXPECT_EQ(after, 1) << "a condition already false does not cost a frame";
  run.Step(3);
  EXPECT_EQ(after, 1);
  busy = false;
  EXPECT_EQ(after, 1);
  run.Step();
  EXPECT_EQ(after, 2);
}

// A wait condition that throws ends its routine with a logged error, whatever it throws.
struct ThrowingWaitCase {
  const char* name;
  std::function<void()> fault;
};

class RoutineWaitFault : public RoutineTest, public ::testing::WithParamInterface<ThrowingWaitCase> {};

TEST_P(RoutineWaitFault, ThrowingConditionEndsTheRoutineAndTheFrameGoesOn) {
  engine::LogCapture log;
  auto calls = std::make_shared<int>(0);
  auto resumed = std::make_shared<bool>(false);
  auto fault = GetParam().fault;
  auto body = [](std::shared_ptr<int> calls, std::shared_ptr<bool> resumed,
                 std::function<void()> fault) -> Routine {
    // The first test (at the wait itself) passes; the per-frame test throws.
    auto ready = [calls, fault] {
      if (++*calls > 1) fault();
      return false;
    };
    co_await engine::WaitUntil(ready);
    *resumed = true;
  };
  host->StartCoroutine(body(calls, resumed, fault));
  EXPECT_NO_THROW(run.Step(3));
  EXPECT_FALSE(*resumed);
  EXPECT_EQ(*calls, 2) << "a faulty routine is not polled again";
  EXPECT_EQ(run.app().ActiveRoutineCount(), 0u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "wait condition"));
}

INSTANTIATE_TEST_SUITE_P(
    Core, RoutineWaitFault,
    ::testing::Values(ThrowingWaitCase{"StdException", [] { throw std::runtime_error("bad wait"); }},
                      ThrowingWaitCase{"OtherException", [] { throw 42; }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
