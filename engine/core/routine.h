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
// Awaiting another Routine runs that one to its end before going on.
//
// Name a capturing lambda before awaiting with it:
//   auto ready = [door] { return door->open(); };
//   co_await engine::WaitUntil(ready);
// GCC 12 destroys a capturing lambda written inside the co_await expression itself twice,
// which frees its captures (a shared_ptr, a string) one time too many.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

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

}  // namespace engine
