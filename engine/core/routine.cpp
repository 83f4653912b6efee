#include "engine/core/routine.h"

#include "engine/core/app.h"
#include "engine/core/log.h"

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

// ---- waits on several things, waits with a time limit -------------------------------------

namespace engine {

namespace {

// As the scheduler's own time checks: sums of float steps may fall a hair short.
constexpr double kTimeSlack = 1e-4;

double Now(bool realtime) {
  const AppTime& t = App::Current().time();
  return static_cast<double>(realtime ? t.realtime : t.time);
}

}  // namespace

WaitItem::WaitItem(WaitWhile wait) {
  if (wait.pred) condition_ = [p = std::move(wait.pred)] { return !p(); };
}

WaitItem::WaitItem(Wait wait) {
  if (wait.custom) condition_ = [c = std::move(wait.custom)] { return !c->keepWaiting(); };
}

struct WaitGroup::Shared {
  Mode mode = Mode::Any;
  std::vector<char> done;                        // by item index
  std::vector<std::function<bool()>> conditions;  // empty for routine items

  // Tests the conditions not yet met; true when the wait is over.
  bool Check() {
    for (std::size_t i = 0; i < done.size(); ++i) {
      if (!done[i] && conditions[i] && conditions[i]()) done[i] = 1;
    }
    if (done.empty()) return true;
    bool any = false, all = true;
    for (char d : done) {
      any = any || d;
      all = all && d;
    }
    return mode == Mode::Any ? any : all;
  }
};

namespace {

Routine RunChild(Routine child, std::shared_ptr<WaitGroup::Shared> shared, std::size_t index, std::string name) {
  try {
    co_await std::move(child);
  } catch (const std::exception& e) {
    LogError("exception in routine '" + name + "': " + e.what());
  } catch (...) {
    LogError("unknown exception in routine '" + name + "'");
  }
  // A routine that failed has ended too: nothing waits for ever on it.
  shared->done[index] = 1;
}

}  // namespace

WaitGroup::WaitGroup(Mode mode, std::vector<WaitItem> items) : shared_(std::make_shared<Shared>()) {
  shared_->mode = mode;
  shared_->done.assign(items.size(), 0);
  shared_->conditions.resize(items.size());
  pending_.resize(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].isRoutine()) {
      pending_[i] = std::move(items[i].routine_);
    } else if (items[i].condition_) {
      shared_->conditions[i] = std::move(items[i].condition_);
    } else {
      shared_->done[i] = 1;  // no routine, no condition: nothing to wait for
    }
  }
}

WaitGroup::~WaitGroup() { StopChildren(); }

bool WaitGroup::await_suspend(Routine::Handle h) {
  RoutineState* state = h.promise().state;
  if (state == nullptr || state->owner == nullptr) return true;  // outside the scheduler: never resumes
  app_ = &App::Current();
  const std::string parent = state->name.empty() ? std::string("?") : state->name;
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    if (!pending_[i].valid()) continue;
    const std::string name = parent + "[" + std::to_string(i) + "]";
    Coroutine c = app_->StartRoutine(*state->owner, RunChild(std::move(pending_[i]), shared_, i, name), name);
    if (!c) shared_->done[i] = 1;  // could not start (an owner on its way out)
    children_.push_back(c);
  }
  pending_.clear();
  if (shared_->Check()) return false;
  std::shared_ptr<Shared> shared = shared_;
  detail::BeginWait(state, h, {WaitKind::Until, 0, [shared] { return shared->Check(); }, {}, 0, true});
  return true;
}

std::size_t WaitGroup::First() const {
  for (std::size_t i = 0; i < shared_->done.size(); ++i) {
    if (shared_->done[i]) return i;
  }
  return shared_->done.size();
}

void WaitGroup::StopChildren() {
  if (app_ == nullptr) return;
  for (Coroutine c : children_) app_->StopRoutine(c);
  children_.clear();
}

bool WaitUntilOrTimeout::await_ready() {
  if (!pred || pred()) {
    *outcome = WaitOutcome::ConditionMet;
    return true;
  }
  *outcome = WaitOutcome::TimedOut;
  return seconds <= 0;
}

void WaitUntilOrTimeout::await_suspend(Routine::Handle h) {
  const double deadline = Now(realtime) + static_cast<double>(seconds);
  auto done = [p = std::move(pred), out = outcome, deadline, real = realtime] {
    if (p()) {
      *out = WaitOutcome::ConditionMet;
      return true;
    }
    return Now(real) + kTimeSlack >= deadline;
  };
  detail::BeginWait(h.promise().state, h, {WaitKind::Until, 0, std::move(done), {}, 0});
}

}  // namespace engine
