#pragma once
// Frame-stepped routines as C++20 coroutines.
//
//   engine::Routine Blink(engine::Ref<Lamp> lamp) {       // take arguments by value
//     while (true) {
//       lamp->Toggle();
//       co_await engine::WaitForSeconds(0.5f);
//     }
//   }
//   StartCoroutine(Blink(this));
//
// Starting a routine runs it at once up to its first wait. A routine dies with its owner
// being deactivated or destroyed; its frame is destroyed then, so locals' destructors run.
// Awaiting another Routine runs that one to its end before going on. Several at once:
//
//   std::size_t first = co_await engine::WaitForAny(Walk(cat), closed);  // routine, condition
//   co_await engine::WaitForAll(FadeOut(a), FadeOut(b));
//   if (co_await engine::WaitUntilOrTimeout(answered, 5.0f) == engine::WaitOutcome::TimedOut) ...
//
// StartCoroutine(routine, "name") names a routine; its logged faults carry the name.
//
// Name a capturing lambda before awaiting with it:
//   auto ready = [door] { return door->open(); };
//   co_await engine::WaitUntil(ready);
// GCC 12 destroys a capturing lambda written inside the co_await expression itself twice,
// which frees its captures (a shared_ptr, a string) one time too many.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class App;
class Behaviour;
struct RoutineState;

// A custom wait: polled once per frame (after Update) until keepWaiting() is false.
class CustomYieldInstruction {
 public:
  virtual ~CustomYieldInstruction() = default;
  virtual bool keepWaiting() = 0;
};

enum class WaitKind { None, NextFrame, Seconds, SecondsRealtime, Until, EndOfFrame };

namespace detail {
// What the current leaf of a routine waits for. Set by the awaiters, read by the scheduler.
struct Wait {
  WaitKind kind = WaitKind::None;
  double until = 0;                 // Seconds: scaled time; SecondsRealtime: real time
  std::function<bool()> done;       // Until: true when the wait is over
  std::shared_ptr<CustomYieldInstruction> custom;
  std::int64_t frame = 0;           // frame in which the wait began
  // Tested after the frame's other routines have run, so a wait on routines goes on in the
  // frame in which they end.
  bool afterOthers = false;
};
void BeginWait(RoutineState* state, std::coroutine_handle<> leaf, Wait wait);
}  // namespace detail

class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    RoutineState* state = nullptr;
    std::coroutine_handle<> continuation;
    std::exception_ptr exception;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { exception = std::current_exception(); }
  };

  // Awaiting a routine from another routine: the child runs at once, the parent goes on
  // when the child has ended (in the same frame, if the child ends without waiting).
  struct Awaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume();
  };

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  Awaiter operator co_await() && noexcept { return Awaiter{handle_}; }
  Awaiter operator co_await() & noexcept { return Awaiter{handle_}; }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  Handle release() { return std::exchange(handle_, {}); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// The handle StartCoroutine gives back, for StopCoroutine.
struct Coroutine {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const Coroutine&) const = default;
};

// ---- the waits -------------------------------------------------------------------------

template <class Derived>
struct WaitAwaiterBase {
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
  void await_suspend(Routine::Handle h) {
    detail::BeginWait(h.promise().state, h, static_cast<Derived*>(this)->MakeWait());
  }
};

// Resumes in the next frame, after Update.
struct NextFrame : WaitAwaiterBase<NextFrame> {
  detail::Wait MakeWait() const;
};

// Resumes once this many seconds of scaled time have passed (never at time scale 0).
struct WaitForSeconds : WaitAwaiterBase<WaitForSeconds> {
  explicit WaitForSeconds(float s) : seconds(s) {}
  float seconds;
  detail::Wait MakeWait() const;
};

// Resumes once this many seconds of unscaled time have passed.
struct WaitForSecondsRealtime : WaitAwaiterBase<WaitForSecondsRealtime> {
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  float seconds;
  detail::Wait MakeWait() const;
};

// Resumes after the frame has been drawn.
struct WaitForEndOfFrame : WaitAwaiterBase<WaitForEndOfFrame> {
  detail::Wait MakeWait() const;
};

// Tested at once, then once per frame after Update; goes on when the predicate holds.
struct WaitUntil : WaitAwaiterBase<WaitUntil> {
  explicit WaitUntil(std::function<bool()> p) : pred(std::move(p)) {}
  bool await_ready() const { return !pred || pred(); }
  std::function<bool()> pred;
  detail::Wait MakeWait();
};

// Tested at once, then once per frame after Update; goes on when the predicate fails.
struct WaitWhile : WaitAwaiterBase<WaitWhile> {
  explicit WaitWhile(std::function<bool()> p) : pred(std::move(p)) {}
  bool await_ready() const { return !pred || !pred(); }
  std::function<bool()> pred;
  detail::Wait MakeWait();
};

// A custom wait object; `co_await engine::Wait(std::make_shared<MyWait>(...))`.
struct Wait : WaitAwaiterBase<Wait> {
  explicit Wait(std::shared_ptr<CustomYieldInstruction> c) : custom(std::move(c)) {}
  bool await_ready() const { return !custom || !custom->keepWaiting(); }
  std::shared_ptr<CustomYieldInstruction> custom;
  detail::Wait MakeWait();
};

// ---- waits on several things, waits with a time limit ---------------------------------------

// One thing WaitForAny / WaitForAll wait on: a routine, run alongside the others as a routine
// of the waiting routine's owner, or a condition, tested at once and then once per frame
// after Update like WaitUntil. A condition that held once counts as met from then on.
class WaitItem {
 public:
  WaitItem(Routine routine) : routine_(std::move(routine)) {}
  WaitItem(std::function<bool()> condition) : condition_(std::move(condition)) {}
  WaitItem(WaitUntil wait) : condition_(std::move(wait.pred)) {}
  WaitItem(WaitWhile wait);
  WaitItem(Wait wait);

 private:
  friend class WaitGroup;
  Routine routine_;
  std::function<bool()> condition_;
  bool isRoutine() const { return routine_.valid(); }
};

// The shared machinery of WaitForAny and WaitForAll. When the waiting routine goes on, or is
// stopped or destroyed while it waits, the routines it started that are still running stop.
class WaitGroup {
 public:
  enum class Mode { Any, All };
  struct Shared;
  WaitGroup(Mode mode, std::vector<WaitItem> items);
  ~WaitGroup();
  WaitGroup(const WaitGroup&) = delete;
  WaitGroup& operator=(const WaitGroup&) = delete;

  bool await_ready() const noexcept { return false; }
  bool await_suspend(Routine::Handle h);

 protected:
  // The lowest index among the items that have ended or held.
  std::size_t First() const;
  void StopChildren();

 private:
  std::shared_ptr<Shared> shared_;
  std::vector<Routine> pending_;  // by item index; started when the wait begins
  std::vector<Coroutine> children_;
  App* app_ = nullptr;
};

template <class... Items>
std::vector<WaitItem> MakeWaitItems(Items&&... items) {
  std::vector<WaitItem> out;
  out.reserve(sizeof...(Items));
  (out.emplace_back(std::forward<Items>(items)), ...);
  return out;
}

// Goes on as soon as one item has ended or held, and gives its index (the lowest, when several
// end in the same frame); the other routines stop then. With no items it goes on at once.
struct WaitForAny : WaitGroup {
  template <class... Items>
  explicit WaitForAny(Items&&... items) : WaitGroup(Mode::Any, MakeWaitItems(std::forward<Items>(items)...)) {}
  explicit WaitForAny(std::vector<WaitItem> items) : WaitGroup(Mode::Any, std::move(items)) {}
  std::size_t await_resume() {
    StopChildren();
    return First();
  }
};

// Goes on once every item has ended or held.
struct WaitForAll : WaitGroup {
  template <class... Items>
  explicit WaitForAll(Items&&... items) : WaitGroup(Mode::All, MakeWaitItems(std::forward<Items>(items)...)) {}
  explicit WaitForAll(std::vector<WaitItem> items) : WaitGroup(Mode::All, std::move(items)) {}
  void await_resume() {}
};

enum class WaitOutcome { ConditionMet, TimedOut };

// Goes on when the condition holds or the time runs out, and says which (the condition wins
// a frame in which both happen). Scaled time unless `realtime`; no time at all tests the
// condition once.
struct WaitUntilOrTimeout {
  WaitUntilOrTimeout(std::function<bool()> p, float s, bool real = false)
      : pred(std::move(p)), seconds(s), realtime(real) {}
  bool await_ready();
  void await_suspend(Routine::Handle h);
  WaitOutcome await_resume() const { return *outcome; }

  std::function<bool()> pred;
  float seconds;
  bool realtime;
  std::shared_ptr<WaitOutcome> outcome = std::make_shared<WaitOutcome>(WaitOutcome::TimedOut);
};

}  // namespace engine
