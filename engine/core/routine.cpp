#include "engine/core/routine.h"

#include "engine/core/app.h"

namespace engine {

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  if (p.continuation) {
    if (p.state != nullptr) p.state->leaf = p.continuation;
    return p.continuation;
  }
  return std::noop_coroutine();
}

std::coroutine_handle<> Routine::Awaiter::await_suspend(Handle parent) noexcept {
  promise_type& cp = child.promise();
  cp.state = parent.promise().state;
  cp.continuation = parent;
  if (cp.state != nullptr) cp.state->leaf = child;
  return child;
}

void Routine::Awaiter::await_resume() {
  if (child && child.promise().exception) std::rethrow_exception(child.promise().exception);
}

namespace detail {

void BeginWait(RoutineState* state, std::coroutine_handle<> leaf, Wait wait) {
  if (state == nullptr) return;  // a routine run outside the scheduler never resumes
  App& app = App::Current();
  wait.frame = app.time().frame;
  state->leaf = leaf;
  state->wait = std::move(wait);
  state->late = app.in_end_of_frame_pass();
}

}  // namespace detail

detail::Wait NextFrame::MakeWait() const { return {WaitKind::NextFrame, 0, {}, {}, 0}; }

detail::Wait WaitForSeconds::MakeWait() const {
  return {WaitKind::Seconds, static_cast<double>(App::Current().time().time) + seconds, {}, {}, 0};
}

detail::Wait WaitForSecondsRealtime::MakeWait() const {
  return {WaitKind::SecondsRealtime, static_cast<double>(App::Current().time().realtime) + seconds,
          {}, {}, 0};
}

detail::Wait WaitForEndOfFrame::MakeWait() const { return {WaitKind::EndOfFrame, 0, {}, {}, 0}; }

detail::Wait WaitUntil::MakeWait() { return {WaitKind::Until, 0, std::move(pred), {}, 0}; }

detail::Wait WaitWhile::MakeWait() {
  auto p = std::move(pred);
  return {WaitKind::Until, 0, [p = std::move(p)] { return !p(); }, {}, 0};
}

detail::Wait Wait::MakeWait() {
  auto c = custom;
  return {WaitKind::Until, 0, [c] { return !c->keepWaiting(); }, custom, 0};
}

}  // namespace engine
